/*
 * Builds the enum, its count and, in DistType.cpp, its name table by expanding one macro list with
 * a different helper macro each time, so the three can't drift apart. The list puts nothing
 * between its entries, so the helper has to supply the separator itself: a comma for enumerators
 * and names, a plus sign for the count. An entry's place in the list is its stored value, which
 * the two assertions below guard in part. KEST_DIST_TYPES stays defined after this header because
 * DistType.cpp expands it again.
 */
#pragma once
// The option codes a distance pack holds; a results matrix also records its kind as one of them.
// The ordinals are fixed: session records store them as bytes, so new codes go at the end.
#include <string>

namespace kest {

// Each code once; the enum, its count and its names are made from this list.
#define KEST_DIST_TYPES(X)       \
  X(gdNone)                      \
  X(gdOneNuc)                    \
  X(gdThreeNuc)                  \
  X(gdAmino)                     \
  X(gdSynNonSyn)                 \
  X(gdNeiGojobori)               \
  X(gdIna)                       \
  X(gdLWL)                       \
  X(gdPBL)                       \
  X(gdModifiedComeron)           \
  X(gdGamma)                     \
  X(gdInvar)                     \
  X(gdHetero)                    \
  X(gdNoOfDiff)                  \
  X(gdPropDist)                  \
  X(gdJukesCantor)               \
  X(gdTajimaNei)                 \
  X(gdFelsenstein81)             \
  X(gdKimura2para)               \
  X(gdTamura)                    \
  X(gdHKY)                       \
  X(gdREV)                       \
  X(gdTamuraNei)                 \
  X(gdLogDet)                    \
  X(gdMCL)                       \
  X(gdGlobalPara)                \
  X(gdEmbryoWhole)               \
  X(gdEmbryoExpression)          \
  X(gdEmbryoWtd)                 \
  X(gdModel)                     \
  X(gdPoisson)                   \
  X(gdEqualInput)                \
  X(gdJones)                     \
  X(gdJonesPi)                   \
  X(gdDayhoff)                   \
  X(gdDayhoffPi)                 \
  X(gdMtRev24)                   \
  X(gdMtRev24Pi)                 \
  X(gdCpRev)                     \
  X(gdCpRevPi)                   \
  X(gdRtRev)                     \
  X(gdRtRevPi)                   \
  X(gdWAG)                       \
  X(gdWAGPi)                     \
  X(gdLG)                        \
  X(gdLGPi)                      \
  X(gdModelAAFreq)               \
  X(gdDataAAFreq)                \
  X(gdNJ)                        \
  X(gdUserSpecified)             \
  X(gdAll)                       \
  X(gdNucTsOnly)                 \
  X(gdNucTvOnly)                 \
  X(gdNucRatioTsTv)              \
  X(gdNucSeparateTsTv)           \
  X(gdCommonSites)               \
  X(gdTestRandom)                \
  X(gdSynOnly)                   \
  X(gdNonsynOnly)                \
  X(gdRatioSynNonsyn)            \
  X(gdRatioNonsynSyn)            \
  X(gdDiffSynNonsyn)             \
  X(gdDiffNonsynSyn)             \
  X(gdNoOfSynSites)              \
  X(gdNoOfNonsynSites)           \
  X(gdNonsyn0Fold)               \
  X(gdSyn4Fold)                  \
  X(gdNoOf0FoldSites)            \
  X(gdNoOf4FoldSites)            \
  X(gdAlleleFreqDist)            \
  X(gdBhattacharyaDist)          \
  X(gdManhattanDist)             \
  X(gdProvostiDist)              \
  X(gdRogersDist)                \
  X(gdNei1983Dist)               \
  X(gdCountCompositionDist)      \
  X(gdCountDisparityDist)        \
  X(gdChordDist)                 \
  X(gdFstDist)                   \
  X(gdNei1972Dist)               \
  X(gdDeltaMuSqrDist)            \
  X(gdPairwise)                  \
  X(gdOverallMean)               \
  X(gdUpdate)                    \
  X(gdWithinGroupMean)           \
  X(gdBetweenGroupMean)          \
  X(gdNetGroupMean)              \
  X(gdAvgDiversityWithinSubPops) \
  X(gdAvgDiversityForEntirePop)  \
  X(gdInterPopDiversity)         \
  X(gdPropOfInterPopDiversity)   \
  X(gdAnalyticalVar)             \
  X(gdBootstrapVar)              \
  X(gdJacknifeVar)               \
  X(gdMonteCarloTest)            \
  X(gdExactTest)                 \
  X(gdZSelectionTest)            \
  X(gdMcdonaldKreitmanTest)      \
  X(gdNeutralEvolTest)           \
  X(gdPosSelTest)                \
  X(gdPurifySelTest)             \
  X(gdChiSqrTajimaClockTest)     \
  X(gdBinomialSelectionTest)     \
  X(gdChiSqrSelectionTest)       \
  X(gdTajimaNeutralityTest)      \
  X(gdTajimaClockTest)           \
  X(gdDisparityIndexTest)        \
  X(gdCompositionDistance)       \
  X(gdDisparityIndex)            \
  X(gdMCLComputePattern)         \
  X(gdMCLTsTvBias)

#define KEST_DIST_TYPE_ENUMERATOR(name) name,
// Ordinals run from 0 in list order: gdNone is 0, gdOneNuc 1, gdGamma 10. gdNone has to stay
// first, because TDistPack value-initialises its Codes array and relies on zero meaning a free
// slot.
enum TDistType { KEST_DIST_TYPES(KEST_DIST_TYPE_ENUMERATOR) };
#undef KEST_DIST_TYPE_ENUMERATOR

#define KEST_DIST_TYPE_ONE(name) +1
// The list expands to 0 +1 +1 and so on, one term per entry, which gives 111, one more than the
// last ordinal. Being a constant expression, it can be used in the assertions here and in the one
// that checks the name table's length.
inline constexpr int DistTypeCount = 0 KEST_DIST_TYPES(KEST_DIST_TYPE_ONE);
#undef KEST_DIST_TYPE_ONE
// An entry inserted or removed ahead of gdMCLTsTvBias shifts it away from 110 and stops the build,
// while one appended after it passes. Swapping two earlier entries leaves 110 intact, so their
// order has to be kept by hand.
static_assert(gdMCLTsTvBias == 110, "sessions store these codes: a new one goes at the end");
// With 256 entries the highest ordinal is 255, the largest value a byte holds; one more would not
// fit in a stored code.
static_assert(DistTypeCount <= 256, "session records store a code in one byte");

// The enumerator name as the source spells it; empty for a value out of range.
std::string DistTypeName(int value);

}  // namespace kest
