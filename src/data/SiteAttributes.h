#pragma once
// Numbers of the per-site attributes of the active sequence data set, and the mask that holds a site's
// set of them (numbers 0 to 63; the data set uses 2 to 34).
#include <cstdint>

namespace kest {

using TSiteAttrMask = uint64_t;

enum TSiteAttr : int32_t {
  saNonCoding = 2,
  saFirstPos = 3,
  saSecondPos = 4,
  saThirdPos = 5,
  saGap = 6,
  saMissing = 7,
  saConserved = 8,
  saVariable = 9,
  saParsimInfo = 10,
  saSingleton = 11,
  saLabelled = 12,
  saZeroFold = 13,
  saTwoFold = 14,
  saFourFold = 15,
  saSiteCoverage = 16,
  saCpG = 17,
  saAminoConstant = 18,
  saAminoVariable = 19,
  saAminoParsimInfo = 20,
  saAminoSingleton = 21,
  saAminoLabelled = 22,
  saAminoGap = 23,
  saAminoMissing = 24,
  saNucConstant = 25,
  saNucGap = 26,
  saNucMissing = 27,
  saNucVariable = 28,
  saNucParsimInfo = 29,
  saNucSingleton = 30,
  saNucLabelled = 31,
  saZeroFoldPos = 32,
  saTwoFoldPos = 33,
  saFourFoldPos = 34
};

constexpr int32_t kMaxSiteAttr = 63;

constexpr TSiteAttrMask SiteAttrBit(int32_t attr) {
  return (attr >= 0 && attr <= kMaxSiteAttr) ? (TSiteAttrMask{1} << attr) : 0;
}
constexpr bool HasSiteAttr(TSiteAttrMask set, int32_t attr) {
  return (set & SiteAttrBit(attr)) != 0;
}

}  // namespace kest
