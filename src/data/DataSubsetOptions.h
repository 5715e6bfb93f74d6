#pragma once
// The options that say which sites and which unit of data an analysis takes from the active sequence data
// set, carried as one 32-bit word, and the site-coverage rule of partial deletion.
#include <cstdint>

namespace kest {

enum TDataSubsetOption : uint32_t {
  dsoUseNuc = 0x1,
  dsoUseAmino = 0x2,
  dsoUseCodon = 0x4,
  dsoCompleteDeletion = 0x8,
  dsoPairwiseDeletion = 0x10,
  dsoPartialDeletion = 0x20,
  dsoLabelledSites = 0x40,
  dsoUnlabelledSites = 0x80,
  dsoNonCoding = 0x100,
  dsoFirstPos = 0x200,
  dsoSecondPos = 0x400,
  dsoThirdPos = 0x800,
  dsoParsimBitCodes = 0x1000,
  dsoIndexCodes = 0x4000,
  dsoRecode = 0x40000
};

using TDataSubsetOptions = uint32_t;

inline bool HasOption(TDataSubsetOptions options, TDataSubsetOption member) {
  return (options & member) != 0;
}

// The least number of taxa that must have data at a site kept by partial deletion: the ceiling of
// (coverage / 100) x taxa as 64-bit-significand arithmetic rounds it (division first), at least 1. Computed
// exactly in integers, so every host gives the same counts (15 % of 100 taxa requires 16, 7 % of 100
// requires 7).
int32_t SiteCoverageMinTaxa(int32_t coverage, int32_t taxa);

}  // namespace kest
