#pragma once
// The options that say which sites and which unit of data an analysis takes from the active sequence data
// set, carried as one 32-bit word, and the site-coverage rule of partial deletion.
#include <cstdint>
#include <string>
#include <vector>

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
  dsoDistance = 0x2000,
  dsoIndexCodes = 0x4000,
  dsoParsimony = 0x8000,
  dsoMaxLikelihood = 0x10000,
  dsoTvParsimony = 0x20000,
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

// One chosen taxon's prepared values: one per included site and one spare at the end.
using TSeqBlock = std::vector<uint8_t>;
using TSeqBlockList = std::vector<TSeqBlock>;

// One taxon's parsimony columns: bytes, or 32-bit words when amino acids are stored as bit codes.
struct TParsimRow {
  std::vector<uint8_t> Bytes;
  std::vector<uint32_t> Words;
  bool IsWords() const { return !Words.empty(); }
};
using TParsimRows = std::vector<TParsimRow>;

// The first sites values of each block as a text (index-coded nucleotides give the distance state codes).
std::vector<std::string> BlocksAsTexts(const TSeqBlockList& blocks, int32_t sites);

}  // namespace kest
