/*
 * Averages a split's support over the subsamples that hold it and scales a list's total support by
 * its taxon count.
 */
#include "methods/NbsPartitionList.h"

#include <cmath>

namespace kest {

TMeanBclPartitionList::TMeanBclPartitionList(int32_t numTaxa, int32_t maxNumTrees, int32_t maxFrequency)
    : TMedianPartitionList(numTaxa, maxNumTrees), MaxFrequency(maxFrequency) {}

// With MaxFrequency 100, frequencies 80 and 60 and one list lacking the split give 70.
Extended TMeanBclPartitionList::PartitionFrequency(const std::string& splitString) {
  Extended sum = 0;
  int32_t count = 0;
  for (const TPartitionList* list : SampleLists) {
    Extended f = 0;
    if (!FrequencyIn(*list, splitString, f)) continue;
    sum += MaxFrequency != 0 ? f / MaxFrequency : f;
    ++count;
  }
  if (count < 1) return 0;
  return MaxFrequency != 0 ? sum / count * MaxFrequency : sum / count;
}

// Up to three taxa return 0, which keeps the divisor positive.
double TMeanBclPartitionList::GetTotalFrequency() const {
  if (NoOfOTUs() <= 3) return 0;
  double sum = 0;
  for (int32_t i = 0; i < GetNoOfPartitions(); ++i)
    sum += std::fabs(GetPartition(i)->Freq) / (NoOfOTUs() - 3);
  return sum;
}

}  // namespace kest
