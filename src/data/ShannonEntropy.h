#pragma once
// The Shannon entropy (bits) of one sequence's residue composition over a set of sites: sequences whose
// entropies differ cannot be identical there, a cheap test before comparing them site by site.
#include <cstdint>
#include <vector>

#include "core/KestConsts.h"

namespace kest {

class TShannonEntropy {
 public:
  // Nucleotide states A, T (and U), C, G and N for anything else; amino acids in the order
  // ACDEFGHIKLMNPQRSTVWY and X for anything else. data must hold every index.
  TShannonEntropy(const char* data, bool isAminoAcid, const std::vector<int32_t>& indices);

  std::vector<int32_t> Indices;  // 0-based sites, a copy of the caller's
  bool IsAminoAcid = false;
  const char* Data = nullptr;  // the sequence, not owned
  std::vector<int32_t> Counts;
  Extended Entropy = 0;
  int32_t SiteCount = 0;
};

// Callers treat entropies within this distance as equal.
constexpr Extended kEntropyTolerance = 1e-12;

}  // namespace kest
