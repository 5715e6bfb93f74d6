#pragma once
// The operation codes with which requests, launchers, the options dialog and the analysis info name an
// analysis. Session records store the ordinals, so new codes go at the end. Where callers test a run of
// consecutive codes as one group, the run is named below with all its members.
#include <cstddef>
#include <string>

namespace kest {

// Takes the likelihood options: substitution model, rates and the likelihood engine's threads.
inline constexpr unsigned kOpML = 1;

// Each code once with its flags; the enum, its count, its names and the flag tests are made from this list.
#define KEST_OPERATIONS(X)                      \
  X(dtdoPairwiseDist, 0)                        \
  X(dtdoOverallMean, 0)                         \
  X(dtdoWithinGroupMean, 0)                     \
  X(dtdoBetweenGroupMean, 0)                    \
  X(dtdoNetGroupMean, 0)                        \
  X(dtdoMetagenomicDist, 0)                     \
  X(dtdoAvgDiversityWithinSubPops, 0)           \
  X(dtdoAvgDiversityForEntirePop, 0)            \
  X(dtdoInterPopDiversity, 0)                   \
  X(dtdoPropOfInterPopDiversity, 0)             \
  X(dtdoSelectionExactTest, 0)                  \
  X(dtdoSelectionZGpTest, 0)                    \
  X(dtdoSelectionZTest, 0)                      \
  X(dtdoTajimaNeutralityTest, 0)                \
  X(dtdoTajimaClockTest, 0)                     \
  X(dtdoMLClockTest, kOpML)                     \
  X(dtdoMLClockTestLocal, kOpML)                \
  X(dtdoMLModelTest, kOpML)                     \
  X(dtdoCompositionDistance, 0)                 \
  X(dtdoDisparityIndex, 0)                      \
  X(dtdoDisparityIndexTest, 0)                  \
  X(dtdoMCLComputePattern, 0)                   \
  X(dtdoMCLTsTvBias, 0)                         \
  X(dtdoNJTree, 0)                              \
  X(dtdoMETree, 0)                              \
  X(dtdoMPTree, 0)                              \
  X(dtdoUPGMATree, 0)                           \
  X(dtdoMLTree, kOpML)                          \
  X(dtdoOLSInteriorBranchTest, 0)               \
  X(dtdoMPInferAncSeq, 0)                       \
  X(dtdoMLInferAncSeq, kOpML)                   \
  X(dtdoMPPredictLivingSeq, 0)                  \
  X(dtdoMLPredictLivingSeq, kOpML)              \
  X(dtdoMLComputePattern, kOpML)                \
  X(dtdoMLTsTvBias, kOpML)                      \
  X(dtdoMLGammRates, kOpML)                     \
  X(dtdoMLInferSiteBySiteRates, kOpML)          \
  X(dtdoMLCodonOmega, 0)                        \
  X(dtdoMPComputeUserTreeBLens, 0)              \
  X(dtdoOLSComputeUserTreeBLens, 0)             \
  X(dtdoMLComputeUserTreeBLens, kOpML)          \
  X(dtdoRizIvozML, kOpML)                       \
  X(dtdoRizIvozBLens, 0)                        \
  X(dtdoRizIvozLS, 0)                           \
  X(dtdoPhyloQ, 0)                              \
  X(dtdoOLSComputeUserTreeBLensMetagenomics, 0) \
  X(dtdoAlign, 0)                               \
  X(dtdoMPInferAncSeqVorel, 0)                  \
  X(dtdoMLInferAncSeqVorel, kOpML)              \
  X(dtdoUnknown, 0)                             \
  X(dtdoGeneDupInference, 0)                    \
  X(dtdoCalTest, 0)                             \
  X(dtdoFindClones, 0)                          \
  X(dtdoBuildTumorTree, 0)                      \
  X(dtdoDeduRodaBlens, 0)                       \
  X(dtdoDeduRodaML, kOpML)                      \
  X(dtdoEpML, kOpML)                            \
  X(dtdoMLIQTree, kOpML)                        \
  X(dtdoRidtML, kOpML)                          \
  X(dtdoRidtLS, 0)                              \
  X(dtdoRidtBlens, 0)                           \
  X(dtdoZEZI, kOpML)                            \
  X(dtdoSiteCoverage, 0)                        \
  X(dtdoMLModelTestIQTree, kOpML)               \
  X(dtdoMLDorirOzodu, kOpML)                    \
  X(dtdoLbsInference, kOpML)                    \
  X(dtdoLbsAnalyzeTree, kOpML)                  \
  X(dtdoLbsTiming, kOpML)                       \
  X(dtdoLbsGamma, 0)                            \
  X(dtdoLbsTsTvBias, 0)                         \
  X(dtdoRizIvozCalibrations, 0)

#define KEST_OPERATION_ENUMERATOR(name, flags) name,
enum TDistTreeDlgOption { KEST_OPERATIONS(KEST_OPERATION_ENUMERATOR) };
#undef KEST_OPERATION_ENUMERATOR

#define KEST_OPERATION_ONE(name, flags) +1
inline constexpr int DistTreeDlgOptionCount = 0 KEST_OPERATIONS(KEST_OPERATION_ONE);
#undef KEST_OPERATION_ONE
static_assert(dtdoRizIvozCalibrations == 70, "sessions store these codes: a new one goes at the end");
static_assert(DistTreeDlgOptionCount <= 256, "session records store a code in one byte");

// The enumerator name; empty for a value out of range.
std::string DistTreeDlgOptionName(int value);

namespace detail {
#define KEST_OPERATION_FLAGS(name, flags) flags,
inline constexpr unsigned kOperationFlags[] = {KEST_OPERATIONS(KEST_OPERATION_FLAGS)};
#undef KEST_OPERATION_FLAGS
}  // namespace detail

constexpr bool IsMLOperation(TDistTreeDlgOption op) {
  return op >= 0 && op < DistTreeDlgOptionCount && (detail::kOperationFlags[op] & kOpML) != 0;
}

// Named runs of consecutive codes. A run lists every member so that a code inserted inside it stops the
// build instead of silently joining the group.
template <std::size_t N>
constexpr bool IsConsecutive(const TDistTreeDlgOption (&run)[N]) {
  for (std::size_t i = 1; i < N; ++i)
    if (run[i] != run[i - 1] + 1) return false;
  return true;
}
template <std::size_t N>
constexpr bool InRun(TDistTreeDlgOption op, const TDistTreeDlgOption (&run)[N]) {
  return op >= run[0] && op <= run[N - 1];
}

inline constexpr TDistTreeDlgOption kDistanceEstimationOps[] = {
    dtdoPairwiseDist, dtdoOverallMean, dtdoWithinGroupMean, dtdoBetweenGroupMean, dtdoNetGroupMean};
inline constexpr TDistTreeDlgOption kDiversityOps[] = {dtdoAvgDiversityWithinSubPops,
                                                       dtdoAvgDiversityForEntirePop, dtdoInterPopDiversity,
                                                       dtdoPropOfInterPopDiversity};
// The selection tests and Tajima's tests.
inline constexpr TDistTreeDlgOption kSequenceTestOps[] = {dtdoSelectionExactTest, dtdoSelectionZGpTest,
                                                          dtdoSelectionZTest, dtdoTajimaNeutralityTest,
                                                          dtdoTajimaClockTest};
inline constexpr TDistTreeDlgOption kCompositionOps[] = {dtdoCompositionDistance, dtdoDisparityIndex,
                                                         dtdoDisparityIndexTest};
inline constexpr TDistTreeDlgOption kMCLOps[] = {dtdoMCLComputePattern, dtdoMCLTsTvBias};
inline constexpr TDistTreeDlgOption kUserTreeBLensOps[] = {
    dtdoMPComputeUserTreeBLens, dtdoOLSComputeUserTreeBLens, dtdoMLComputeUserTreeBLens};
inline constexpr TDistTreeDlgOption kRizIvozOps[] = {dtdoRizIvozML, dtdoRizIvozBLens, dtdoRizIvozLS};
inline constexpr TDistTreeDlgOption kRidtOps[] = {dtdoRidtML, dtdoRidtLS, dtdoRidtBlens};
inline constexpr TDistTreeDlgOption kLittleBootstrapOps[] = {dtdoLbsInference, dtdoLbsAnalyzeTree,
                                                             dtdoLbsTiming, dtdoLbsGamma, dtdoLbsTsTvBias};
// Model selection by subsampling and the little bootstraps.
inline constexpr TDistTreeDlgOption kSubsamplingOps[] = {
    dtdoMLDorirOzodu, dtdoLbsInference, dtdoLbsAnalyzeTree, dtdoLbsTiming, dtdoLbsGamma, dtdoLbsTsTvBias};
static_assert(IsConsecutive(kDistanceEstimationOps) && IsConsecutive(kDiversityOps) &&
              IsConsecutive(kSequenceTestOps) && IsConsecutive(kCompositionOps) && IsConsecutive(kMCLOps) &&
              IsConsecutive(kUserTreeBLensOps) && IsConsecutive(kRizIvozOps) && IsConsecutive(kRidtOps) &&
              IsConsecutive(kLittleBootstrapOps) && IsConsecutive(kSubsamplingOps));

// A tree caption names the likelihood model of the analysis (the tree window's IsMLStr): the operations of
// the likelihood options but the imputation, the IQ-TREE model test and the little bootstraps, whose results
// are reported by pages of their own, and the codon selection, which the external program fits by likelihood.
constexpr bool ReportsLikelihoodModel(TDistTreeDlgOption op) {
  if (op == dtdoMLCodonOmega) return true;
  return IsMLOperation(op) && op != dtdoZEZI && op != dtdoMLModelTestIQTree &&
         !InRun(op, kLittleBootstrapOps);
}

}  // namespace kest
