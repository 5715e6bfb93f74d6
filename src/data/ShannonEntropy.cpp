/*
 * Tallies the residue states at the chosen sites and sums -p*log2(p) over the states that occur,
 * so two states at equal frequency give 1 bit and an empty site list leaves 0.
 */
#include "data/ShannonEntropy.h"

#include <cmath>

#include "data/AlleleFrequency.h"

namespace kest {

TShannonEntropy::TShannonEntropy(const char* data, bool isAminoAcid, const std::vector<int32_t>& indices)
    : Indices(indices),
      IsAminoAcid(isAminoAcid),
      Data(data),
      Counts(isAminoAcid ? 21 : 5, 0),
      SiteCount(static_cast<int32_t>(indices.size())) {
  for (int32_t i : Indices) ++Counts[TAlleleFrequency::StateOfChar(Data[i], isAminoAcid)];
  if (SiteCount == 0) return;
  for (int32_t c : Counts) {
    if (c <= 0) continue;
    const Extended p = static_cast<Extended>(c) / SiteCount;
    Entropy -= p * std::log2(p);
  }
}

}  // namespace kest
