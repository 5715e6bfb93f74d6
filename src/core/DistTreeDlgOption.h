#pragma once
// The operation codes with which requests, launchers, the options dialog and the analysis info name an
// analysis. The ordinals are fixed: session records store them and ranges of them are compared.
#include <string>

namespace kest {

enum TDistTreeDlgOption {
  dtdoPairwiseDist,
  dtdoOverallMean,
  dtdoWithinGroupMean,
  dtdoBetweenGroupMean,
  dtdoNetGroupMean,
  dtdoMetagenomicDist,
  dtdoAvgDiversityWithinSubPops,
  dtdoAvgDiversityForEntirePop,
  dtdoInterPopDiversity,
  dtdoPropOfInterPopDiversity,
  dtdoSelectionExactTest,
  dtdoSelectionZGpTest,
  dtdoSelectionZTest,
  dtdoTajimaNeutralityTest,
  dtdoTajimaClockTest,
  dtdoMLClockTest,
  dtdoMLClockTestLocal,
  dtdoMLModelTest,
  dtdoCompositionDistance,
  dtdoDisparityIndex,
  dtdoDisparityIndexTest,
  dtdoMCLComputePattern,
  dtdoMCLTsTvBias,
  dtdoNJTree,
  dtdoMETree,
  dtdoMPTree,
  dtdoUPGMATree,
  dtdoMLTree,
  dtdoOLSInteriorBranchTest,
  dtdoMPInferAncSeq,
  dtdoMLInferAncSeq,
  dtdoMPPredictLivingSeq,
  dtdoMLPredictLivingSeq,
  dtdoMLComputePattern,
  dtdoMLTsTvBias,
  dtdoMLGammRates,
  dtdoMLInferSiteBySiteRates,
  dtdoMLCodonOmega,
  dtdoMPComputeUserTreeBLens,
  dtdoOLSComputeUserTreeBLens,
  dtdoMLComputeUserTreeBLens,
  dtdoRizIvozML,
  dtdoRizIvozBLens,
  dtdoRizIvozLS,
  dtdoPhyloQ,
  dtdoOLSComputeUserTreeBLensMetagenomics,
  dtdoAlign,
  dtdoMPInferAncSeqVorel,
  dtdoMLInferAncSeqVorel,
  dtdoUnknown,
  dtdoGeneDupInference,
  dtdoCalTest,
  dtdoFindClones,
  dtdoBuildTumorTree,
  dtdoDeduRodaBlens,
  dtdoDeduRodaML,
  dtdoEpML,
  dtdoMLIQTree,
  dtdoRidtML,
  dtdoRidtLS,
  dtdoRidtBlens,
  dtdoZEZI,
  dtdoSiteCoverage,
  dtdoMLModelTestIQTree,
  dtdoMLDorirOzodu,
  dtdoLbsInference,
  dtdoLbsAnalyzeTree,
  dtdoLbsTiming,
  dtdoLbsGamma,
  dtdoLbsTsTvBias,
  dtdoRizIvozCalibrations
};

inline constexpr int DistTreeDlgOptionCount = 71;

// The enumerator name as the source spells it; empty for a value out of range.
std::string DistTreeDlgOptionName(int value);

}  // namespace kest
