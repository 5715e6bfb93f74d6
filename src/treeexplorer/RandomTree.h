#pragma once
// Random bifurcating topologies without branch lengths: every level pairs the current roots at random, an
// odd one waits for the next level, and internal nodes are numbered in the order they form (the last is the
// root).
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace kest {

class TTreeData;

// The largest tree the editor builds: far more taxa than it can draw, and checked before anything is made.
constexpr int32_t kMaxRandomTreeTaxa = 100000;

// One pairing level (and the ones above it) over the given nodes; fills entries offset.. of the node array.
void PairNodesAtRandom(std::vector<int32_t> nodes, int32_t m, int32_t offset, TTreeData& tree,
                       std::mt19937& random);
// A tree of m >= 2 tips 0..m-1.
std::unique_ptr<TTreeData> RandomTopology(int32_t m, std::mt19937& random);
// Name i (1-based) is the i-th active name while there are enough, else "Taxon i".
std::vector<std::string> RandomTreeNames(const std::vector<std::string>& activeNames, int32_t n);

}  // namespace kest
