#pragma once
// The option codes a tree pack holds.
// The ordinals are fixed: session records store them and ranges of them are compared.
#include <string>

namespace kest {

enum TTreeType {
  ttNone,
  ttNJ,
  ttUPGMA,
  ttME,
  ttBioNJ,
  ttMP,
  ttML,
  ttMCL,
  ttInferTree,
  ttUseInitialTree,
  ttUserTree,
  ttBranchBound,
  ttMPMinMini,
  ttRandomAddition,
  ttRzhetskyNei,
  ttMaxMiniSearch,
  ttLeadingTaxon,
  ttFixedSearchFactor,
  ttPropSearchFactor,
  ttDtSearch,
  ttCNI,
  ttNNI,
  ttSPR,
  ttTBR,
  ttSPRFast,
  ttSPRExtensive,
  ttOptimizePreBLens,
  ttUseOLS,
  ttWtParsim,
  ttTvParsim,
  ttNucParsim,
  ttAminoParsim,
  ttBootstrap,
  ttCPTest,
  ttFourCluster,
  ttClock,
  ttClockTest,
  ttModelTest,
  ttBLens,
  ttAncState,
  ttPattern,
  ttTsTvBias,
  ttCodonOmega,
  ttSiteRates,
  ttGamma,
  ttEstimateVar,
  ttPredictLivingSeq,
  ttKeepUserTreeBLens,
  tt46SpeciesTree,
  ttTumorTree,
  ttEpML,
  ttDorirOzodu
};

inline constexpr int TreeTypeCount = 52;

// The enumerator name as the source spells it; empty for a value out of range.
std::string TreeTypeName(int value);

}  // namespace kest
