#pragma once
// A consensus partition list over subsample partition lists, each split's support the median of its
// frequencies in the subsamples.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/ExtendedList.h"
#include "tree/PartitionList.h"

namespace kest {

class TMedianPartitionList : public TPartitionList {
 public:
  TMedianPartitionList(int32_t numTaxa, int32_t maxNumTrees);

  bool IsCollected = false;
  TExtendedList Values;
  // Split string to the first split seen with it; the subsample lists own them.
  std::unordered_map<std::string, const TPartition*> AllPartitions;
  // Not owned; they must outlive this list.
  std::vector<const TPartitionList*> SampleLists;

  // The frequency of the split in every subsample (in either orientation, 0 when absent), reduced to one
  // value.
  virtual Extended PartitionFrequency(const std::string& splitString);
  // Keeps the subsample list; a list over another number of taxa is ignored.
  virtual void AddPartitionList(const TPartitionList* list);
  void BuildTreeFromPartitions(TTreeData& tree) override;

 protected:
  // The split's frequency in one subsample list, found by its string or its complement; false when absent.
  static bool FrequencyIn(const TPartitionList& list, const std::string& splitString, Extended& freq);

 private:
  std::vector<std::string> FOrder;
  void CollectPartitions();
};

}  // namespace kest
