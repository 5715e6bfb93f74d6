#pragma once
// Robinson-Foulds distance between two trees over the same taxa: the splits found in one tree only.
#include <memory>
#include <string>
#include <vector>

#include "tree/Partition.h"

namespace kest {

class TTreeData;

class TRobinsonFouldsMetric {
 public:
  explicit TRobinsonFouldsMetric(bool halveDistance = false) : HalveDistance(halveDistance) {}
  virtual ~TRobinsonFouldsMetric() = default;

  std::vector<std::unique_ptr<TPartition>> PartitionsA;
  std::vector<std::unique_ptr<TPartition>> PartitionsB;
  bool HalveDistance = false;

  double ComputeDistance(const TTreeData& treeA, const TTreeData& treeB);
  virtual void Log(const std::string&) {}

 private:
  std::vector<std::unique_ptr<TPartition>> PartitionsOf(const TTreeData& tree);
  double Unmatched(const std::vector<std::unique_ptr<TPartition>>& x,
                   const std::vector<std::unique_ptr<TPartition>>& y);
};

}  // namespace kest
