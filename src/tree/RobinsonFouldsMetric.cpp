/*
 * Reduces each tree to its set of splits and counts, in both directions, those that one set has
 * and the other lacks. Splits are matched by their text, so a shared split must read the same from
 * both trees. Both sets stay in the object after a call.
 */
#include "tree/RobinsonFouldsMetric.h"

#include <unordered_set>

#include "core/PascalRtl.h"
#include "tree/PartitionList.h"

namespace kest {

std::vector<std::unique_ptr<TPartition>> TRobinsonFouldsMetric::PartitionsOf(const TTreeData& tree) {
  // The temporary list needs at least 3 taxa; the clones outlive it.
  TPartitionList list(tree.NoOfOTUs(), 1, false, false);
  list.AddTreeNodes(NodeArrayOf(tree), 0);
  auto out = list.ClonePartitions();
  Log(Format("found %d partitions in tree", static_cast<int64_t>(out.size())));
  return out;
}

double TRobinsonFouldsMetric::Unmatched(const std::vector<std::unique_ptr<TPartition>>& x,
                                        const std::vector<std::unique_ptr<TPartition>>& y) {
  if (x.empty()) return static_cast<double>(y.size());
  if (y.empty()) return 0;
  std::unordered_set<std::string> known;
  for (const auto& p : x) known.insert(p->AsString());
  int64_t count = 0;
  for (const auto& p : y)
    if (!known.count(p->AsString())) ++count;
  Log(Format("Found %d unmatched partitions", count));
  return static_cast<double>(count);
}

double TRobinsonFouldsMetric::ComputeDistance(const TTreeData& treeA, const TTreeData& treeB) {
  try {
    Log("Preparing to compute Robinson-Foulds distance");
    PartitionsA.clear();
    PartitionsB.clear();
    PartitionsA = PartitionsOf(treeA);
    PartitionsB = PartitionsOf(treeB);
    // With 3 splits in each tree and 2 shared, 1 + 1 gives 2, or 1 when halved.
    double d = Unmatched(PartitionsA, PartitionsB) + Unmatched(PartitionsB, PartitionsA);
    if (HalveDistance) d *= 0.5;
    return d;
  } catch (const std::exception& e) {
    Log(std::string("Error when computing the RF distance: ") + e.what());
    throw;
  }
}

}  // namespace kest
