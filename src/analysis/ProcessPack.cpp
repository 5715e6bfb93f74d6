#include "analysis/ProcessPack.h"

#include "core/KestErrors.h"

#include <cctype>

namespace kest {

namespace {

const char* const FNames[ProcessTypeCount] = {"ppNone",
                                              "ppInfer",
                                              "ppNJ",
                                              "ppME",
                                              "ppUPGMA",
                                              "ppMP",
                                              "ppML",
                                              "ppZtest",
                                              "ppFisherExact",
                                              "ppTajimaNeutrality",
                                              "ppEstimateSelectionCodons",
                                              "ppTajimaRelativeRate",
                                              "ppMLClock",
                                              "ppMLClockLocal",
                                              "ppMLIQTree",
                                              "ppRizIvozML",
                                              "ppRizIvozBLens",
                                              "ppRizIvozLS",
                                              "ppAncSeq",
                                              "ppModelSelML",
                                              "ppSubPatternEstML",
                                              "ppTsTvML",
                                              "ppEstRateVarAmongSitesML",
                                              "ppSubPatternEstMCL",
                                              "ppTsTvMCL",
                                              "ppEstRateBySite",
                                              "ppDistTestPatternHomo",
                                              "ppEstCompDist",
                                              "ppEstDispIndex",
                                              "ppDistEst",
                                              "ppPairTaxa",
                                              "ppWithinGpAvg",
                                              "ppBetweenGpAvg",
                                              "ppNetBetweenGpAvg",
                                              "ppOverallMean",
                                              "ppAvgInSubPops",
                                              "ppAvgOverallPops",
                                              "ppPhyloQ",
                                              "ppInterPopDiversity",
                                              "ppPorportionInterDiversity",
                                              "ppAnalyzeUserTree",
                                              "ppLeastSquares",
                                              "ppOLSInteriorBranchTest",
                                              "ppAlign",
                                              "ppProfileAlignment",
                                              "ppClustalW",
                                              "ppMuscle",
                                              "ppPredictLivingSeq",
                                              "ppVorelAncestInfer",
                                              "ppInferGeneDups",
                                              "ppCalcBlens",
                                              "ppCalTest",
                                              "ppFindClones",
                                              "ppBuildTumorTree",
                                              "ppDeduRodaBlens",
                                              "ppDeduRodaML",
                                              "ppSkipMinMax",
                                              "ppEpML",
                                              "ppRidtMl",
                                              "ppRidtLs",
                                              "ppRidtBlens",
                                              "ppZEZI",
                                              "ppKestAlignment",
                                              "ppFastaAlignment",
                                              "ppAlignmentExplorer",
                                              "ppDistanceMatrixExplorer",
                                              "ppTreeExplorer",
                                              "ppExcelSpreadsheet",
                                              "ppCaptionExpert",
                                              "ppNewickOut",
                                              "ppNewickIn",
                                              "ppCalibrationConstraints",
                                              "ppTaxaGroups",
                                              "ppOutputName",
                                              "ppSiteCoverage",
                                              "ppModelSelIQTree",
                                              "ppSequenceFileIterator",
                                              "ppTreeFileIterator",
                                              "ppDistMatrixFileIterator",
                                              "ppDorirOzoduML",
                                              "ppLbsInference",
                                              "ppLbsTiming",
                                              "ppLbsAnalyzeTree",
                                              "ppVelmora"};

const char* const FTexts[ProcessTypeCount] = {"none",
                                              "infer",
                                              "NJ",
                                              "ME",
                                              "UPGMA",
                                              "MP",
                                              "ML",
                                              "zTest",
                                              "fisher_exact_test",
                                              "tajima_neutrality_test",
                                              "estimate_selection_codons",
                                              "tajima_rel_rate_test",
                                              "ML_clock_test",
                                              "local_clocks",
                                              "ML_IQTree",
                                              "rizivoz_ml",
                                              "rizivoz_blens",
                                              "rizivoz",
                                              "ancestral_seqs",
                                              "model_sel_ml",
                                              "substitution_pattern_ml",
                                              "R_ratio_ml",
                                              "rate_var_among_sites_ml",
                                              "est_substitute_pattern_mcl",
                                              "R_ratio_MCL",
                                              "site_by_site_rates",
                                              "pattern_homogeneity_test",
                                              "composition_distance",
                                              "est_disparity_index",
                                              "distance_estimation",
                                              "pairwise",
                                              "within_grp_avg",
                                              "between_grp_avg",
                                              "net_between_grp_avg",
                                              "overall_mean",
                                              "avg_in_sub_pops",
                                              "avg_overall_pops",
                                              "phyloq",
                                              "inter_pop_diversity",
                                              "proportion_inter_pop_diversity",
                                              "analyze_user_tree",
                                              "least_squares",
                                              "ols_interior_branch_test",
                                              "align",
                                              "profile_alignment",
                                              "clustal",
                                              "muscle",
                                              "living_sequence_prediction",
                                              "ancestral_seqs",
                                              "gene_dup_inference",
                                              "",
                                              "",
                                              "find_clones",
                                              "",
                                              "rate_correlation_test_blens",
                                              "rate_correlation_test_ml",
                                              "",
                                              "evolutionary_probabilities",
                                              "ridt_ml",
                                              "ridt_ls",
                                              "ridt_blens",
                                              "impute_missing_data",
                                              "",
                                              "",
                                              "",
                                              "",
                                              "",
                                              "",
                                              "",
                                              "",
                                              "",
                                              "",
                                              "",
                                              "",
                                              "site_coverage",
                                              "model_test_IQTree",
                                              "",
                                              "",
                                              "",
                                              "dorir_ozodu_ml",
                                              "lbs_infer",
                                              "lbs_timing",
                                              "lbs_analyze_tree",
                                              ""};

bool SameTextAscii(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return i == a.size() && b[i] == '\0';
}

}  // namespace

TProcessTypeSet::TProcessTypeSet(std::initializer_list<TProcessType> members) {
  for (TProcessType m : members) FBits.set(m);
}

bool TProcessTypeSet::Contains(TProcessType code) const {
  return code >= 0 && code < ProcessTypeCount && FBits.test(code);
}

// ppMLClockLocal and ppModelSelIQTree join the sequence-input set: their dispatch rows need sequence data.
const TProcessTypeSet SequenceInputTypes = {ppInfer,
                                            ppMLClockLocal,
                                            ppModelSelIQTree,
                                            ppMP,
                                            ppML,
                                            ppZtest,
                                            ppFisherExact,
                                            ppTajimaNeutrality,
                                            ppTajimaRelativeRate,
                                            ppMLClock,
                                            ppMLIQTree,
                                            ppRizIvozML,
                                            ppRizIvozLS,
                                            ppAncSeq,
                                            ppModelSelML,
                                            ppSubPatternEstML,
                                            ppTsTvML,
                                            ppEstRateVarAmongSitesML,
                                            ppSubPatternEstMCL,
                                            ppTsTvMCL,
                                            ppEstRateBySite,
                                            ppDistTestPatternHomo,
                                            ppEstCompDist,
                                            ppEstDispIndex,
                                            ppDistEst,
                                            ppWithinGpAvg,
                                            ppBetweenGpAvg,
                                            ppNetBetweenGpAvg,
                                            ppOverallMean,
                                            ppAvgInSubPops,
                                            ppAvgOverallPops,
                                            ppInterPopDiversity,
                                            ppPorportionInterDiversity,
                                            ppAnalyzeUserTree,
                                            ppLeastSquares,
                                            ppOLSInteriorBranchTest,
                                            ppClustalW,
                                            ppMuscle,
                                            ppPredictLivingSeq,
                                            ppVorelAncestInfer,
                                            ppInferGeneDups,
                                            ppCalcBlens,
                                            ppCalTest,
                                            ppFindClones,
                                            ppBuildTumorTree,
                                            ppDeduRodaML,
                                            ppEpML,
                                            ppRidtMl,
                                            ppRidtLs,
                                            ppZEZI,
                                            ppAlignmentExplorer,
                                            ppSiteCoverage,
                                            ppDorirOzoduML,
                                            ppLbsInference,
                                            ppLbsTiming,
                                            ppLbsAnalyzeTree};

const TProcessTypeSet TreeInputTypes = {
    ppMLClock,         ppRizIvozML,        ppRizIvozBLens,     ppRizIvozLS,     ppAncSeq,
    ppAnalyzeUserTree, ppPredictLivingSeq, ppVorelAncestInfer, ppInferGeneDups, ppCalcBlens,
    ppCalTest,         ppDeduRodaBlens,    ppDeduRodaML,       ppEpML,          ppRidtMl,
    ppRidtLs,          ppRidtBlens,        ppTreeExplorer,     ppLbsAnalyzeTree};

const TProcessTypeSet GroupsInputTypes = {ppMLClock,
                                          ppRizIvozML,
                                          ppRizIvozBLens,
                                          ppRizIvozLS,
                                          ppWithinGpAvg,
                                          ppBetweenGpAvg,
                                          ppNetBetweenGpAvg,
                                          ppAvgInSubPops,
                                          ppAvgOverallPops,
                                          ppInterPopDiversity,
                                          ppPorportionInterDiversity,
                                          ppCalTest,
                                          ppDeduRodaBlens,
                                          ppDeduRodaML,
                                          ppEpML,
                                          ppRidtMl,
                                          ppRidtLs,
                                          ppRidtBlens};

const TProcessTypeSet DistMatrixInputTypes = {ppNJ, ppME, ppUPGMA, ppDistanceMatrixExplorer};

const TProcessTypeSet CalibrationInputTypes = {ppRizIvozML, ppRizIvozBLens, ppRizIvozLS, ppRidtMl,
                                               ppRidtLs,    ppRidtBlens,    ppLbsTiming};

const TProcessTypeSet AlignmentOutputTypes = {
    ppAlign,          ppProfileAlignment,    ppClustalW, ppMuscle, ppKestAlignment,
    ppFastaAlignment, ppSequenceFileIterator};

const TProcessTypeSet TreeOutputTypes = {
    ppInfer,          ppNJ,           ppME,        ppUPGMA,           ppMP,        ppMLIQTree,
    ppRizIvozML,      ppRizIvozBLens, ppRizIvozLS, ppAnalyzeUserTree, ppCalcBlens, ppCalTest,
    ppBuildTumorTree, ppRidtMl,       ppRidtLs,    ppRidtBlens,       ppNewickIn,  ppTreeFileIterator,
    ppLbsInference};

const TProcessTypeSet DistMatrixOutputTypes = {
    ppDistTestPatternHomo,   ppEstCompDist,  ppEstDispIndex,    ppDistEst,
    ppWithinGpAvg,           ppBetweenGpAvg, ppNetBetweenGpAvg, ppDistanceMatrixExplorer,
    ppDistMatrixFileIterator};

const TProcessTypeSet CalibrationOutputTypes = {ppCalibrationConstraints};

const TProcessTypeSet GroupsOutputTypes = {ppTaxaGroups};

const TProcessTypeSet SpreadsheetOutputTypes = {
    ppZtest,           ppFisherExact,      ppTajimaNeutrality,    ppTajimaRelativeRate,
    ppMLClock,         ppMLClockLocal,     ppRizIvozML,           ppRizIvozBLens,
    ppRizIvozLS,       ppAncSeq,           ppModelSelML,          ppSubPatternEstML,
    ppTsTvML,          ppEstRateBySite,    ppDistTestPatternHomo, ppEstCompDist,
    ppEstDispIndex,    ppDistEst,          ppWithinGpAvg,         ppBetweenGpAvg,
    ppNetBetweenGpAvg, ppPredictLivingSeq, ppVorelAncestInfer,    ppEpML,
    ppRidtMl,          ppRidtLs,           ppRidtBlens,           ppDistanceMatrixExplorer};

std::string ProcessTypeName(int code) {
  if (code < 0 || code >= ProcessTypeCount) return std::string();
  return FNames[code];
}

bool ProcessTypeFromName(const std::string& name, TProcessType& code) {
  for (int i = 0; i < ProcessTypeCount; ++i)
    if (SameTextAscii(name, FNames[i])) {
      code = static_cast<TProcessType>(i);
      return true;
    }
  return false;
}

std::string ProcessTypeToText(TProcessType code) {
  if (code < 0 || code >= ProcessTypeCount) return std::string();
  return FTexts[code];
}

TProcessPack::TProcessPack(std::initializer_list<TProcessType> codes) : TProcessPack() {
  for (TProcessType c : codes) AddProcessType(c);
}

void TProcessPack::AddProcessType(TProcessType code) {
  if (Count >= MaxProcessTypes)
    throw EKestError("Application Error: an analysis request holds at most " +
                     std::to_string(MaxProcessTypes) + " process types");
  ProcessTypes[Count++] = code;
}

bool TProcessPack::AddProcessTypeByName(const std::string& name) {
  TProcessType code;
  if (!ProcessTypeFromName(name, code)) return false;
  AddProcessType(code);
  return true;
}

bool TProcessPack::HasProcessType(TProcessType code) const {
  for (int i = 0; i < Count; ++i)
    if (ProcessTypes[i] == code) return true;
  return false;
}

bool TProcessPack::ContainsProcessType(TProcessType code) const {
  for (TProcessType c : ProcessTypes)
    if (c == code) return true;
  return false;
}

bool TProcessPack::ContainsAnyOf(const TProcessTypeSet& set) const {
  for (int i = 0; i < Count; ++i)
    if (set.Contains(ProcessTypes[i])) return true;
  return false;
}

int TProcessPack::CodeCountBeforeNone() const {
  for (int i = 0; i < MaxProcessTypes; ++i)
    if (ProcessTypes[i] == ppNone) return i;
  return 0;
}

TProcessType TProcessPack::At(int index) const {
  if (index < 0 || index >= MaxProcessTypes) return ppNone;
  return ProcessTypes[index];
}

}  // namespace kest
