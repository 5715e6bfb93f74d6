#pragma once
// The operation codes with which requests, launchers, the options dialog and the analysis info name an
// analysis. Session records store the ordinals, so new codes go at the end. Where callers test a run of
// consecutive codes as one group, the run is named below with all its members.
#include <cstddef>
#include <string>

namespace kest {

// The flags of an operation's record: the groups callers test.
// Takes the likelihood options: substitution model, rates and the likelihood engine's threads.
inline constexpr unsigned kOpML = 1u << 0;
// Runs on a tree the user gives.
inline constexpr unsigned kOpUserTree = 1u << 1;
// Runs on a tree the program makes for it first.
inline constexpr unsigned kOpAutomaticTree = 1u << 2;
// A tree from distances, or branch lengths fitted to distances by least squares.
inline constexpr unsigned kOpDistanceTree = 1u << 3;
inline constexpr unsigned kOpParsimony = 1u << 4;
// Takes the taxa's groups or populations.
inline constexpr unsigned kOpGroups = 1u << 5;
// Estimates divergence times.
inline constexpr unsigned kOpDating = 1u << 6;
// Divergence times from the tree's branch lengths alone.
inline constexpr unsigned kOpBlensOnly = 1u << 7;

// Each code once with its flags; the enum, its count, its names and the flag tests are made from this list.
#define KEST_OPERATIONS(X)                                      \
  X(dtdoPairwiseDist, 0)                                        \
  X(dtdoOverallMean, 0)                                         \
  X(dtdoWithinGroupMean, kOpGroups)                             \
  X(dtdoBetweenGroupMean, kOpGroups)                            \
  X(dtdoNetGroupMean, kOpGroups)                                \
  X(dtdoMetagenomicDist, 0)                                     \
  X(dtdoAvgDiversityWithinSubPops, kOpGroups)                   \
  X(dtdoAvgDiversityForEntirePop, kOpGroups)                    \
  X(dtdoInterPopDiversity, kOpGroups)                           \
  X(dtdoPropOfInterPopDiversity, kOpGroups)                     \
  X(dtdoSelectionExactTest, 0)                                  \
  X(dtdoSelectionZGpTest, kOpGroups)                            \
  X(dtdoSelectionZTest, 0)                                      \
  X(dtdoTajimaNeutralityTest, 0)                                \
  X(dtdoTajimaClockTest, 0)                                     \
  X(dtdoMLClockTest, kOpML | kOpUserTree)                       \
  X(dtdoMLClockTestLocal, kOpML | kOpUserTree)                  \
  X(dtdoMLModelTest, kOpML | kOpAutomaticTree)                  \
  X(dtdoCompositionDistance, 0)                                 \
  X(dtdoDisparityIndex, 0)                                      \
  X(dtdoDisparityIndexTest, 0)                                  \
  X(dtdoMCLComputePattern, 0)                                   \
  X(dtdoMCLTsTvBias, 0)                                         \
  X(dtdoNJTree, kOpDistanceTree)                                \
  X(dtdoMETree, kOpDistanceTree)                                \
  X(dtdoMPTree, kOpParsimony)                                   \
  X(dtdoUPGMATree, kOpDistanceTree)                             \
  X(dtdoMLTree, kOpML)                                          \
  X(dtdoOLSInteriorBranchTest, kOpUserTree | kOpDistanceTree)   \
  X(dtdoMPInferAncSeq, kOpUserTree | kOpParsimony)              \
  X(dtdoMLInferAncSeq, kOpML | kOpUserTree)                     \
  X(dtdoMPPredictLivingSeq, kOpUserTree)                        \
  X(dtdoMLPredictLivingSeq, kOpML | kOpUserTree)                \
  X(dtdoMLComputePattern, kOpML | kOpAutomaticTree)             \
  X(dtdoMLTsTvBias, kOpML | kOpAutomaticTree)                   \
  X(dtdoMLGammRates, kOpML | kOpAutomaticTree)                  \
  X(dtdoMLInferSiteBySiteRates, kOpML | kOpAutomaticTree)       \
  X(dtdoMLCodonOmega, 0)                                        \
  X(dtdoMPComputeUserTreeBLens, kOpUserTree | kOpParsimony)     \
  X(dtdoOLSComputeUserTreeBLens, kOpUserTree | kOpDistanceTree) \
  X(dtdoMLComputeUserTreeBLens, kOpML | kOpUserTree)            \
  X(dtdoRizIvozML, kOpML | kOpUserTree | kOpDating)             \
  X(dtdoRizIvozBLens, kOpUserTree | kOpDating | kOpBlensOnly)   \
  X(dtdoRizIvozLS, kOpUserTree | kOpDistanceTree | kOpDating)   \
  X(dtdoPhyloQ, 0)                                              \
  X(dtdoOLSComputeUserTreeBLensMetagenomics, 0)                 \
  X(dtdoAlign, 0)                                               \
  X(dtdoMPInferAncSeqVorel, kOpParsimony)                       \
  X(dtdoMLInferAncSeqVorel, kOpML)                              \
  X(dtdoUnknown, 0)                                             \
  X(dtdoGeneDupInference, 0)                                    \
  X(dtdoCalTest, 0)                                             \
  X(dtdoFindClones, 0)                                          \
  X(dtdoBuildTumorTree, 0)                                      \
  X(dtdoDeduRodaBlens, kOpUserTree | kOpDating | kOpBlensOnly)  \
  X(dtdoDeduRodaML, kOpML | kOpUserTree | kOpDating)            \
  X(dtdoEpML, kOpML | kOpUserTree)                              \
  X(dtdoMLIQTree, kOpML)                                        \
  X(dtdoRidtML, kOpML | kOpUserTree | kOpDating)                \
  X(dtdoRidtLS, kOpUserTree | kOpDistanceTree | kOpDating)      \
  X(dtdoRidtBlens, kOpUserTree | kOpDating | kOpBlensOnly)      \
  X(dtdoZEZI, kOpML)                                            \
  X(dtdoSiteCoverage, 0)                                        \
  X(dtdoMLModelTestIQTree, kOpML)                               \
  X(dtdoMLDorirOzodu, kOpML | kOpAutomaticTree)                 \
  X(dtdoLbsInference, kOpML)                                    \
  X(dtdoLbsAnalyzeTree, kOpML | kOpUserTree)                    \
  X(dtdoLbsTiming, kOpML | kOpUserTree | kOpDating)             \
  X(dtdoLbsGamma, 0)                                            \
  X(dtdoLbsTsTvBias, 0)                                         \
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

// Whether the operation's record has every one of these flags.
constexpr bool HasOperationFlags(TDistTreeDlgOption op, unsigned flags) {
  return op >= 0 && op < DistTreeDlgOptionCount && (detail::kOperationFlags[op] & flags) == flags;
}

constexpr bool IsMLOperation(TDistTreeDlgOption op) {
  return HasOperationFlags(op, kOpML);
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
inline constexpr TDistTreeDlgOption kDeduRodaOps[] = {dtdoDeduRodaBlens, dtdoDeduRodaML};
inline constexpr TDistTreeDlgOption kLittleBootstrapOps[] = {dtdoLbsInference, dtdoLbsAnalyzeTree,
                                                             dtdoLbsTiming, dtdoLbsGamma, dtdoLbsTsTvBias};
// Model selection by subsampling and the little bootstraps.
inline constexpr TDistTreeDlgOption kSubsamplingOps[] = {
    dtdoMLDorirOzodu, dtdoLbsInference, dtdoLbsAnalyzeTree, dtdoLbsTiming, dtdoLbsGamma, dtdoLbsTsTvBias};
static_assert(IsConsecutive(kDistanceEstimationOps) && IsConsecutive(kDiversityOps) &&
              IsConsecutive(kSequenceTestOps) && IsConsecutive(kCompositionOps) && IsConsecutive(kMCLOps) &&
              IsConsecutive(kUserTreeBLensOps) && IsConsecutive(kRizIvozOps) && IsConsecutive(kRidtOps) &&
              IsConsecutive(kDeduRodaOps) && IsConsecutive(kLittleBootstrapOps) &&
              IsConsecutive(kSubsamplingOps));

// A tree caption names the likelihood model of the analysis (the tree window's IsMLStr): the operations of
// the likelihood options but the imputation, the IQ-TREE model test and the little bootstraps, whose results
// are reported by pages of their own, and the codon selection, which the external program fits by likelihood.
constexpr bool ReportsLikelihoodModel(TDistTreeDlgOption op) {
  if (op == dtdoMLCodonOmega) return true;
  return IsMLOperation(op) && op != dtdoZEZI && op != dtdoMLModelTestIQTree &&
         !InRun(op, kLittleBootstrapOps);
}

}  // namespace kest
