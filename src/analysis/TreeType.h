#pragma once
// The option codes a tree pack holds.
// Session records store the ordinals as bytes, so new codes go at the end.
#include <string>

namespace kest {

// Each code once; the enum, its count and its names are made from this list.
#define KEST_TREE_TYPES(X) \
  X(ttNone)                \
  X(ttNJ)                  \
  X(ttUPGMA)               \
  X(ttME)                  \
  X(ttBioNJ)               \
  X(ttMP)                  \
  X(ttML)                  \
  X(ttMCL)                 \
  X(ttInferTree)           \
  X(ttUseInitialTree)      \
  X(ttUserTree)            \
  X(ttBranchBound)         \
  X(ttMPMinMini)           \
  X(ttRandomAddition)      \
  X(ttRzhetskyNei)         \
  X(ttMaxMiniSearch)       \
  X(ttLeadingTaxon)        \
  X(ttFixedSearchFactor)   \
  X(ttPropSearchFactor)    \
  X(ttDtSearch)            \
  X(ttCNI)                 \
  X(ttNNI)                 \
  X(ttSPR)                 \
  X(ttTBR)                 \
  X(ttSPRFast)             \
  X(ttSPRExtensive)        \
  X(ttOptimizePreBLens)    \
  X(ttUseOLS)              \
  X(ttWtParsim)            \
  X(ttTvParsim)            \
  X(ttNucParsim)           \
  X(ttAminoParsim)         \
  X(ttBootstrap)           \
  X(ttCPTest)              \
  X(ttFourCluster)         \
  X(ttClock)               \
  X(ttClockTest)           \
  X(ttModelTest)           \
  X(ttBLens)               \
  X(ttAncState)            \
  X(ttPattern)             \
  X(ttTsTvBias)            \
  X(ttCodonOmega)          \
  X(ttSiteRates)           \
  X(ttGamma)               \
  X(ttEstimateVar)         \
  X(ttPredictLivingSeq)    \
  X(ttKeepUserTreeBLens)   \
  X(tt46SpeciesTree)       \
  X(ttTumorTree)           \
  X(ttEpML)                \
  X(ttDorirOzodu)

#define KEST_TREE_TYPE_ENUMERATOR(name) name,
enum TTreeType { KEST_TREE_TYPES(KEST_TREE_TYPE_ENUMERATOR) };
#undef KEST_TREE_TYPE_ENUMERATOR

#define KEST_TREE_TYPE_ONE(name) +1
inline constexpr int TreeTypeCount = 0 KEST_TREE_TYPES(KEST_TREE_TYPE_ONE);
#undef KEST_TREE_TYPE_ONE
static_assert(ttDorirOzodu == 51, "sessions store these codes: a new one goes at the end");
static_assert(TreeTypeCount <= 256, "session records store a code in one byte");

// The enumerator name as the source spells it; empty for a value out of range.
std::string TreeTypeName(int value);

}  // namespace kest
