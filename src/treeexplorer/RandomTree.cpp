/*
 * Builds a tree from the tips up by drawing pairs from a list of nodes until one is left.
 * RandomTopology checks the size, makes the tree and lists the tips, and PairNodesAtRandom fills
 * in the internal nodes level by level. RandomTreeNames makes labels on its own and touches no
 * tree.
 */
#include "treeexplorer/RandomTree.h"

#include "core/KestErrors.h"
#include "tree/TreeData.h"

namespace kest {

void PairNodesAtRandom(std::vector<int32_t> nodes, int32_t m, int32_t offset, TTreeData& tree,
                       std::mt19937& random) {
  // Levels halve, so the loop runs about log2(m) times.
  for (;;) {
    // With m = 5 the first level forms nodes 5 and 6 and leaves one tip over, the second forms 7,
    // and the third forms the root 8. The list must not be empty, since the range 0 to L - 1 would
    // then be invalid.
    const int32_t L = static_cast<int32_t>(nodes.size());
    const int32_t k = L / 2;
    std::vector<int32_t> next(static_cast<size_t>(k));
    std::uniform_int_distribution<int32_t> pick(0, L - 1);
    // A taken slot becomes -1, which is no node number, and hitting one means drawing again. At
    // most L draws are asked for, so a free slot remains for each.
    const auto draw = [&] {
      for (;;) {
        int32_t& slot = nodes[static_cast<size_t>(pick(random))];
        if (slot == -1) continue;
        const int32_t v = slot;
        slot = -1;
        return v;
      }
    };
    for (int32_t i = 0; i < k; ++i) {
      const int32_t first = draw();
      const int32_t second = draw();
      tree.SetNode(offset + i, first, second);
      next[static_cast<size_t>(i)] = m + offset + i;
    }
    if (L % 2 == 1)
      for (int32_t v : nodes)
        if (v != -1) next.push_back(v);
    if (next.size() <= 1) return;
    nodes = std::move(next);
    offset += k;
  }
}

std::unique_ptr<TTreeData> RandomTopology(int32_t m, std::mt19937& random) {
  if (m < 2 || m > kMaxRandomTreeTaxa) throw EKestError("invalid number of taxa for a random tree");
  auto tree = std::make_unique<TTreeData>(m, false, false, false);
  std::vector<int32_t> tips(static_cast<size_t>(m));
  for (int32_t i = 0; i < m; ++i) tips[static_cast<size_t>(i)] = i;
  PairNodesAtRandom(std::move(tips), m, 0, *tree, random);
  return tree;
}

std::vector<std::string> RandomTreeNames(const std::vector<std::string>& activeNames, int32_t n) {
  std::vector<std::string> names;
  names.reserve(static_cast<size_t>(n));
  for (int32_t i = 1; i <= n; ++i)
    names.push_back(static_cast<size_t>(i) <= activeNames.size() ? activeNames[static_cast<size_t>(i - 1)]
                                                                 : "Taxon " + std::to_string(i));
  return names;
}

}  // namespace kest
