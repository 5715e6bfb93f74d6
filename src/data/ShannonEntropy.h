#pragma once
// The Shannon entropy of one sequence's residue composition over a set of sites. Declared here with its
// fields; the identical-sequence search completes it.
#include <cstdint>
#include <vector>

#include "core/KestConsts.h"

namespace kest {

class TShannonEntropy {
 public:
  std::vector<int32_t> Indices;  // 0-based sites, a copy of the caller's
  bool IsAminoAcid = false;
  const char* Data = nullptr;  // the sequence, not owned
  std::vector<int32_t> Counts;
  Extended Entropy = 0;
  int32_t SiteCount = 0;
};

}  // namespace kest
