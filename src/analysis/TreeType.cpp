#include "analysis/TreeType.h"

namespace kest {

namespace {
const char* const FNames[TreeTypeCount] = {"ttNone",
                                           "ttNJ",
                                           "ttUPGMA",
                                           "ttME",
                                           "ttBioNJ",
                                           "ttMP",
                                           "ttML",
                                           "ttMCL",
                                           "ttInferTree",
                                           "ttUseInitialTree",
                                           "ttUserTree",
                                           "ttBranchBound",
                                           "ttMPMinMini",
                                           "ttRandomAddition",
                                           "ttRzhetskyNei",
                                           "ttMaxMiniSearch",
                                           "ttLeadingTaxon",
                                           "ttFixedSearchFactor",
                                           "ttPropSearchFactor",
                                           "ttDtSearch",
                                           "ttCNI",
                                           "ttNNI",
                                           "ttSPR",
                                           "ttTBR",
                                           "ttSPRFast",
                                           "ttSPRExtensive",
                                           "ttOptimizePreBLens",
                                           "ttUseOLS",
                                           "ttWtParsim",
                                           "ttTvParsim",
                                           "ttNucParsim",
                                           "ttAminoParsim",
                                           "ttBootstrap",
                                           "ttCPTest",
                                           "ttFourCluster",
                                           "ttClock",
                                           "ttClockTest",
                                           "ttModelTest",
                                           "ttBLens",
                                           "ttAncState",
                                           "ttPattern",
                                           "ttTsTvBias",
                                           "ttCodonOmega",
                                           "ttSiteRates",
                                           "ttGamma",
                                           "ttEstimateVar",
                                           "ttPredictLivingSeq",
                                           "ttKeepUserTreeBLens",
                                           "tt46SpeciesTree",
                                           "ttTumorTree",
                                           "ttEpML",
                                           "ttDorirOzodu"};
}  // namespace

std::string TreeTypeName(int value) {
  if (value < 0 || value >= TreeTypeCount) return std::string();
  return FNames[value];
}

}  // namespace kest
