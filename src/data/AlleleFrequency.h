#pragma once
// The state counts of one site with its major and minor alleles. Declared here with its fields; the
// allele-frequency computation completes it.
#include <cstdint>
#include <vector>

namespace kest {

class TAlleleFrequency {
 public:
  uint8_t MajorState = 0;
  bool HasReference = false;
  uint8_t MinorState = 0;
  std::vector<int32_t> Counts;  // 6 slots for nucleotides, 21 for amino acids
  bool CountsCurrent = false;
  int32_t SequenceCount = 0;
  int32_t SiteCount = 0;
  bool IsAminoAcid = false;
};

}  // namespace kest
