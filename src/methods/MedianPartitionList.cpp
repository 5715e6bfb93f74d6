/*
 * Merges the partitions of several sample lists into one list, giving each the median of its
 * frequencies across the samples, and builds a tree from them on demand.
 */
#include "methods/MedianPartitionList.h"

#include "core/KestErrors.h"

namespace kest {

TMedianPartitionList::TMedianPartitionList(int32_t numTaxa, int32_t maxNumTrees)
    : TPartitionList(numTaxa, maxNumTrees, false, false) {}

bool TMedianPartitionList::FrequencyIn(const TPartitionList& list, const std::string& splitString,
                                       Extended& freq) {
  for (const char c : splitString)
    if (c != '0' && c != '1') throw EKestError("invalid partition string");
  const TPartition* p = list.FindPartition(splitString);
  if (!p) return false;
  freq = p->Freq;
  return true;
}

Extended TMedianPartitionList::PartitionFrequency(const std::string& splitString) {
  Values.Clear();
  for (const TPartitionList* list : SampleLists) {
    Extended f = 0;
    // A sample that lacks the partition counts as 0 and is not left out: 0.9, absent and 0.8 give
    // a median of 0.8.
    if (!FrequencyIn(*list, splitString, f)) f = 0;
    Values.Add(f);
  }
  return Values.Median();
}

// Keeps borrowed pointers to the list and its partitions, so the list must outlive
// CollectPartitions. A null list or one with another taxon count is ignored.
void TMedianPartitionList::AddPartitionList(const TPartitionList* list) {
  if (!list || list->NoOfOTUs() != NoOfOTUs()) return;
  SampleLists.push_back(list);
  for (int32_t i = 0; i < list->GetNoOfPartitions(); ++i) {
    const TPartition* p = list->GetPartition(i);
    if (AllPartitions.emplace(p->AsString(), p).second) FOrder.push_back(p->AsString());
  }
}

void TMedianPartitionList::CollectPartitions() {
  for (const std::string& key : FOrder) {
    auto copy = AllPartitions.at(key)->Clone();
    copy->Freq = PartitionFrequency(key);
    if (IndexOfSame(*copy) < 0) AppendPartition(std::move(copy));
  }
  IsCollected = true;
}

void TMedianPartitionList::BuildTreeFromPartitions(TTreeData& tree) {
  if (!IsCollected) CollectPartitions();
  TPartitionList::BuildTreeFromPartitions(tree);
}

}  // namespace kest
