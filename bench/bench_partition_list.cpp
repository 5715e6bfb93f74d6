// Counting the splits and topologies of 100 random trees of 2,000 taxa (the worst case: almost every split
// is new), the support of one tree's branches and the greedy consensus. With KEST_BENCH_SPLITS_OUT set, the
// trees are also written to that file, so that a peer can count the same splits
// (bench/splits_vs_dendropy.sh).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tree/PartitionList.h"
#include "tree/TreeList.h"

namespace {

constexpr int kTaxa = 2000;
constexpr int kTrees = 100;

// Starts from 2,000 leaves and joins two random parts per pass until three remain, which takes
// 1,997 joins. Those three meet at the top, giving an unrooted tree with 1,997 interior branches.
std::string RandomTree(std::mt19937_64& rng) {
  std::uniform_real_distribution<double> len(0.001, 0.2);
  std::vector<std::string> parts;
  for (int i = 0; i < kTaxa; ++i)
    parts.push_back("taxon_" + std::to_string(i) + ":" + std::to_string(len(rng)));
  while (parts.size() > 3) {
    const size_t a = std::uniform_int_distribution<size_t>(0, parts.size() - 1)(rng);
    std::string first = parts[a];
    parts.erase(parts.begin() + static_cast<std::ptrdiff_t>(a));
    // b is drawn after the erase, from the shortened list, so a part never joins itself. From A,
    // B, C, D with a = 1 and b = 1, B is removed and then joined to C.
    const size_t b = std::uniform_int_distribution<size_t>(0, parts.size() - 1)(rng);
    parts[b] = "(" + first + "," + parts[b] + "):" + std::to_string(len(rng));
  }
  return "(" + parts[0] + "," + parts[1] + "," + parts[2] + ");";
}

const kest::TTreeList& Trees() {
  // Built on the first call and then shared, so the benchmarks work on the same trees and the
  // optional file is written once.
  static const std::unique_ptr<kest::TTreeList> list = [] {
    std::mt19937_64 rng(20251215);
    std::string text;
    for (int i = 0; i < kTrees; ++i) text += RandomTree(rng) + "\n";
    if (const char* out = std::getenv("KEST_BENCH_SPLITS_OUT")) std::ofstream(out, std::ios::binary) << text;
    auto l = std::make_unique<kest::TTreeList>();
    l->ImportFromNewick(text, nullptr);
    return l;
  }();
  return *list;
}

void BM_AddTreeList(benchmark::State& state) {
  const auto& trees = Trees();
  for (auto _ : state) {
    // A new list each pass, so that counting starts from empty every time.
    kest::TPartitionList list(kTaxa, kTrees, false);
    list.AddTreeList(trees, false);
    benchmark::DoNotOptimize(list.GetNoOfPartitions());
  }
  // 100 * 1,997 = 199,700 splits go in, repeats included; the distinct number may be lower.
  state.counters["splits"] = static_cast<double>(kTrees) * (kTaxa - 3);
}
BENCHMARK(BM_AddTreeList)->Unit(benchmark::kMillisecond);

void BM_GetBranchFrequencies(benchmark::State& state) {
  const auto& trees = Trees();
  // Filled before the loop, so that only the lookup is timed. The nodes come from a tree that was
  // itself added to the list.
  kest::TPartitionList list(kTaxa, kTrees, false);
  list.AddTreeList(trees, false);
  const kest::TNodeArray nodes = kest::NodeArrayOf(trees[0]);
  std::vector<double> out;
  for (auto _ : state) benchmark::DoNotOptimize(list.GetBranchFrequencies(nodes, &out));
}
BENCHMARK(BM_GetBranchFrequencies)->Unit(benchmark::kMillisecond);

void BM_BuildTreeFromPartitions(benchmark::State& state) {
  const auto& trees = Trees();
  kest::TPartitionList list(kTaxa, kTrees, false);
  list.AddTreeList(trees, false);
  for (auto _ : state) {
    // The build writes into the tree, so each pass gets a new one; its construction and GetStats
    // are timed too.
    kest::TTreeData tree(kTaxa, true, false, true);
    list.BuildTreeFromPartitions(tree);
    benchmark::DoNotOptimize(tree.GetStats(kTaxa));
  }
}
BENCHMARK(BM_BuildTreeFromPartitions)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
