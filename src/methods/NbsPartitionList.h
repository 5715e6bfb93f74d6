#pragma once
// A consensus partition list whose split support is the mean over the subsamples that hold the split.
#include <cstdint>

#include "methods/MedianPartitionList.h"

namespace kest {

class TMeanBclPartitionList : public TMedianPartitionList {
 public:
  // maxFrequency: the frequency that means 100 % support in each subsample list.
  TMeanBclPartitionList(int32_t numTaxa, int32_t maxNumTrees, int32_t maxFrequency);

  int32_t MaxFrequency = 0;

  Extended PartitionFrequency(const std::string& splitString) override;
  double GetTotalFrequency() const override;
};

}  // namespace kest
