/*
 * Turns a short ordered list of process type codes into an analysis to run. The first code picks
 * the analysis, and the second and third refine it. GetOperation maps the list to an operation
 * without looking at the loaded data, while ResolveDispatch goes through the codes again, checks
 * the data through MainFormFacts and also picks the launcher. Dispatch carries out the resulting
 * route and applies the changes to the pack that the route asks for. Tables indexed by code serve
 * name lookup, error messages and result file names, and the code sets group codes by kinds of
 * input and output.
 */
#include "analysis/ProcessPack.h"

#include <cstdio>
#include <cstdlib>

#include "analysis/OptionCaptions.h"
#include "core/AppFlags.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/UIServices.h"
#include "core/VersionInfo.h"
#include "shell/MainFormFacts.h"

namespace kest {

namespace {

// Indexed by the numeric value of TProcessType, so the entries must stay in enum order; a shifted
// entry would make ProcessTypeFromName return a neighbouring code. The compiler rejects more than
// ProcessTypeCount entries but accepts fewer, and the remaining ones would be null pointers, which
// ProcessTypeName cannot turn into a string. Changing a spelling here changes both the names that
// AddProcessTypeByName accepts and the error texts.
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

// Keeps the order of FNames: entry 2 is "ppNJ" there and "NJ" here. ResultFileName builds file
// names from these words, so changing one renames results. The words are not unique, since
// ppAncSeq and ppVorelAncestInfer both give "ancestral_seqs", so a word cannot be mapped back to
// one code.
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

}  // namespace

// Each code sets its own bit, so the order of the list has no effect and a code listed twice
// counts once.
TProcessTypeSet::TProcessTypeSet(std::initializer_list<TProcessType> members) {
  for (TProcessType m : members) FBits.set(m);
}

bool TProcessTypeSet::Contains(TProcessType code) const {
  // The range is tested first, so a number outside the enum that was cast to TProcessType answers
  // false and never reaches FBits.
  return code >= 0 && code < ProcessTypeCount && FBits.test(code);
}

// ppMLClockLocal, ppModelSelIQTree and ppEstimateSelectionCodons join the sequence-input set: their
// dispatch rows need sequence data, which the set gates.
const TProcessTypeSet SequenceInputTypes = {ppInfer,
                                            ppEstimateSelectionCodons,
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

// RequiresTree does not read this set. It decides from the operation and the settings, so a code
// added here has no effect on its answer.
const TProcessTypeSet TreeInputTypes = {
    ppMLClock,         ppRizIvozML,        ppRizIvozBLens,     ppRizIvozLS,     ppAncSeq,
    ppAnalyzeUserTree, ppPredictLivingSeq, ppVorelAncestInfer, ppInferGeneDups, ppCalcBlens,
    ppCalTest,         ppDeduRodaBlens,    ppDeduRodaML,       ppEpML,          ppRidtMl,
    ppRidtLs,          ppRidtBlens,        ppTreeExplorer,     ppLbsAnalyzeTree};

// Among the scopes of a ppDistEst request, the group and subpopulation ones are members, while
// ppPairTaxa and ppOverallMean are not.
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

// ppNJ, ppME and ppUPGMA stand second in a request, behind ppInfer. A test of the first code alone
// would therefore miss them, and the set has to be checked against the whole pack, as
// ContainsAnyOf does.
const TProcessTypeSet DistMatrixInputTypes = {ppNJ, ppME, ppUPGMA, ppDistanceMatrixExplorer};

// The ppRizIvoz and ppRidt codes are listed in all their variants here, and ppLbsTiming is the one
// member from outside those two groups.
const TProcessTypeSet CalibrationInputTypes = {ppRizIvozML, ppRizIvozBLens, ppRizIvozLS, ppRidtMl,
                                               ppRidtLs,    ppRidtBlens,    ppLbsTiming};

const TProcessTypeSet AlignmentOutputTypes = {
    ppAlign,          ppProfileAlignment,    ppClustalW, ppMuscle, ppKestAlignment,
    ppFastaAlignment, ppSequenceFileIterator};

// ppML is not a member by itself. A {ppInfer, ppML} pack still matches, through ppInfer, whereas
// {ppAncSeq, ppML} does not match at all.
const TProcessTypeSet TreeOutputTypes = {
    ppInfer,          ppNJ,           ppME,        ppUPGMA,           ppMP,        ppMLIQTree,
    ppRizIvozML,      ppRizIvozBLens, ppRizIvozLS, ppAnalyzeUserTree, ppCalcBlens, ppCalTest,
    ppBuildTumorTree, ppRidtMl,       ppRidtLs,    ppRidtBlens,       ppNewickIn,  ppTreeFileIterator,
    ppLbsInference};

// ppPairTaxa and ppOverallMean are left out, but a request for them starts with ppDistEst, which
// is a member, so the pack as a whole matches.
const TProcessTypeSet DistMatrixOutputTypes = {
    ppDistTestPatternHomo,   ppEstCompDist,  ppEstDispIndex,    ppDistEst,
    ppWithinGpAvg,           ppBetweenGpAvg, ppNetBetweenGpAvg, ppDistanceMatrixExplorer,
    ppDistMatrixFileIterator};

const TProcessTypeSet CalibrationOutputTypes = {ppCalibrationConstraints};

const TProcessTypeSet GroupsOutputTypes = {ppTaxaGroups};

// The output sets overlap, so a pack can match several of them: ppDistEst is both here and in
// DistMatrixOutputTypes, and ppRizIvozML is both here and in TreeOutputTypes. A caller must not
// treat a match in one set as ruling out the others.
const TProcessTypeSet SpreadsheetOutputTypes = {
    ppZtest,           ppFisherExact,      ppTajimaNeutrality,    ppTajimaRelativeRate,
    ppMLClock,         ppMLClockLocal,     ppRizIvozML,           ppRizIvozBLens,
    ppRizIvozLS,       ppAncSeq,           ppModelSelML,          ppSubPatternEstML,
    ppTsTvML,          ppEstRateBySite,    ppDistTestPatternHomo, ppEstCompDist,
    ppEstDispIndex,    ppDistEst,          ppWithinGpAvg,         ppBetweenGpAvg,
    ppNetBetweenGpAvg, ppPredictLivingSeq, ppVorelAncestInfer,    ppEpML,
    ppRidtMl,          ppRidtLs,           ppRidtBlens,           ppDistanceMatrixExplorer};

// Takes a plain int and accepts numbers that are no code: below 0, or from ProcessTypeCount on,
// the result is an empty string instead of a read outside FNames.
std::string ProcessTypeName(int code) {
  if (code < 0 || code >= ProcessTypeCount) return std::string();
  return FNames[code];
}

// Scans FNames from the start and ignores case, so "ppnj" matches entry 2 and sets code to ppNJ.
// When nothing matches, code keeps whatever it held, so callers must test the result before they
// use it.
bool ProcessTypeFromName(const std::string& name, TProcessType& code) {
  for (int i = 0; i < ProcessTypeCount; ++i)
    if (SameText(name, FNames[i])) {
      code = static_cast<TProcessType>(i);
      return true;
    }
  return false;
}

// The result is a word for display and file names and does not work as input to
// ProcessTypeFromName, which searches FNames: "infer" is not found there, while "ppInfer" is.
std::string ProcessTypeToText(TProcessType code) {
  if (code < 0 || code >= ProcessTypeCount) return std::string();
  return FTexts[code];
}

// Adds the codes one by one in list order, so {ppInfer, ppNJ} puts the analysis before its method.
// A list longer than MaxProcessTypes throws from AddProcessType.
TProcessPack::TProcessPack(std::initializer_list<TProcessType> codes) {
  for (TProcessType c : codes) AddProcessType(c);
}

// Appends the code in the next slot. The order of calls matters, because GetOperation and
// ResolveDispatch read slot 0 as the analysis and slots 1 and 2 as its refinements. A duplicate is
// kept and uses a slot of its own. The check for a full pack comes before the write, so a throw
// leaves the pack as it was.
void TProcessPack::AddProcessType(TProcessType code) {
  if (Count >= MaxProcessTypes)
    throw EKestError("Application Error: an analysis request holds at most " +
                     std::to_string(MaxProcessTypes) + " process types");
  ProcessTypes[Count++] = code;
}

bool TProcessPack::AddProcessTypeByName(const std::string& name) {
  TProcessType code;
  // code is not initialised and gets a value only when the lookup succeeds, so this test must stay
  // ahead of its use. An unknown name returns false and adds nothing, while a known name on a full
  // pack throws.
  if (!ProcessTypeFromName(name, code)) return false;
  AddProcessType(code);
  return true;
}

// Stops at Count, so only codes that were added are found. ContainsProcessType differs in this.
bool TProcessPack::HasProcessType(TProcessType code) const {
  for (int i = 0; i < Count; ++i)
    if (ProcessTypes[i] == code) return true;
  return false;
}

// Reads the whole array, including the slots from Count on, so whatever a free slot holds is
// matched as well. Use HasProcessType when only the added codes should count.
bool TProcessPack::ContainsProcessType(TProcessType code) const {
  for (TProcessType c : ProcessTypes)
    if (c == code) return true;
  return false;
}

// One match in any filled slot is enough. {ppInfer, ppNJ} matches SequenceInputTypes through
// ppInfer and DistMatrixInputTypes through ppNJ.
bool TProcessPack::ContainsAnyOf(const TProcessTypeSet& set) const {
  for (int i = 0; i < Count; ++i)
    if (set.Contains(ProcessTypes[i])) return true;
  return false;
}

// The index of the first ppNone equals the number of codes in front of it: ppInfer, ppNJ, ppNone
// gives 2. Count is not consulted, so a ppNone that was added on purpose ends the counting there,
// even with further codes behind it.
int TProcessPack::CodeCountBeforeNone() const {
  for (int i = 0; i < MaxProcessTypes; ++i)
    if (ProcessTypes[i] == ppNone) return i;
  return 0;
}

// The index is checked against the size of the array and not against Count. Callers can thus ask
// for a second or third code that was not added: a free slot returns what it holds, and an index
// outside the array returns ppNone.
TProcessType TProcessPack::At(int index) const {
  if (index < 0 || index >= MaxProcessTypes) return ppNone;
  return ProcessTypes[index];
}

// The callback is moved into a local and the member cleared before the call, so it runs at most
// once and is not destroyed while it runs. The pack's members still exist at that point, because
// they are destroyed after the destructor body, but Owner is already null. A callback must not
// throw, since an exception leaving a destructor ends the program by default.
TProcessPack::~TProcessPack() {
  Owner = nullptr;
  if (OnFreed) {
    auto notify = std::move(OnFreed);
    OnFreed = nullptr;
    notify(*this);
  }
}

// Two conditions must hold: a code of the pack is in SequenceInputTypes, and sequences are loaded.
// A pack with only ppRizIvozBLens answers false even with sequences loaded, as that code is not in
// the set. The same would happen to a new analysis that uses needSeq in ResolveDispatch: unless
// one of its codes joins the set, it ends in the "Sequence" error whatever is loaded.
bool TProcessPack::HasSequenceData() const {
  return ContainsAnyOf(SequenceInputTypes) && MainFormFacts().HasSequenceDataSet();
}

// Looks at the loaded data alone. Unlike HasSequenceData it does not ask whether the pack's codes
// can use that data, so callers decide that themselves.
bool TProcessPack::HasDistanceData() const {
  return MainFormFacts().HasDistanceDataSet();
}

bool TProcessPack::HasNucleotideData() const {
  return HasSequenceData() && MainFormFacts().IsNucleotideData();
}

// Coding is a property of nucleotide data here, so both facts are required. HasSequenceData comes
// first, which makes the answer false for a pack with no sequence-input code.
bool TProcessPack::HasCodingData() const {
  return HasSequenceData() && MainFormFacts().IsNucleotideData() && MainFormFacts().IsCodingData();
}

bool TProcessPack::HasAminoOrCodingData() const {
  if (!HasSequenceData()) return false;
  const IMainFormFacts& f = MainFormFacts();
  // Amino acid data qualifies by itself, nucleotide data only when it is coding. Noncoding
  // nucleotide sequences give false.
  return f.IsAminoAcidData() || (f.IsNucleotideData() && f.IsCodingData());
}

// kind goes into the text unchanged, so "Coding" gives "Kest needs Coding data to perform this
// analysis". Callers count on this call not returning: in ResolveDispatch the ppRizIvozLS case
// would otherwise run on into the ppAncSeq case.
void TProcessPack::RaiseNeedsDataError(const std::string& kind) {
  throw EKestError("Kest needs " + kind + " data to perform this analysis");
}

// The flag alone is not enough. Outside prototyper mode the answer is false even for a pack with
// SettingsOnly set.
bool TProcessPack::IsSettingsOnly() const {
  return SettingsOnly && IsPrototyperMode();
}

// A setting that exists is overwritten in its place and keeps its position in the list; a new one
// goes to the end. Setting the same name twice thus leaves one line with the later value. The name
// must not contain "=", because the name part of a line ends at the first one and the lookup would
// then not find the line again.
void TProcessPack::SetSetting(const std::string& name, const std::string& value) {
  int i = Settings.IndexOfName(name);
  if (i < 0)
    Settings.Add(name + "=" + value);
  else
    Settings.SetStrings(i, name + "=" + value);
}

std::string TProcessPack::ResultFileName(const std::string& suffix) const {
  // Three codes decide the name by themselves, in this order of precedence and from any filled
  // slot. ppZEZI gives "impute_missing_data_SNV" and ppFindClones "find_clones_SNV", both without
  // using the suffix; ppEpML gives "evolutionary_probabilities_" followed by it. As they return
  // here, the data kind word and the replacement of spaces further down do not apply to them.
  if (HasProcessType(ppZEZI)) return ProcessTypeToText(ppZEZI) + "_SNV";
  if (HasProcessType(ppFindClones)) return ProcessTypeToText(ppFindClones) + "_SNV";
  if (HasProcessType(ppEpML)) return ProcessTypeToText(ppEpML) + "_" + suffix;
  std::string name;
  const int n = CodeCountBeforeNone();
  if (n == 0) {
    name = "Kest_result";
  } else {
    // The words are joined in pack order with the separator placed before each one but the first,
    // so {ppAncSeq, ppML} gives "ancestral_seqs_ML".
    for (int i = 0; i < n; ++i) {
      if (i > 0) name += "_";
      name += ProcessTypeToText(ProcessTypes[i]);
    }
  }
  // A suffix of blanks counts as none, and the data kind word takes its place if data is active. A
  // suffix with text is appended untrimmed, so "run 1" extends the name to "ancestral_seqs_ML_run
  // 1", which the loop below turns into "ancestral_seqs_ML_run_1".
  if (!Trim(suffix).empty())
    name += "_" + suffix;
  else if (MainFormFacts().HasActiveData())
    name += "_" + MainFormFacts().DataKindWord();
  // Runs last so that spaces from the suffix and the data kind word are replaced too. Other
  // characters stay as they are.
  for (char& c : name)
    if (c == ' ') c = '_';
  return name;
}

namespace {

// Being marked as not returning, this call can close a case in the switches below with no return
// or break after it. The text ends in the name of the second code: {ppInfer, ppAlign} gives "...
// to perform a ppAlign".
[[noreturn]] void RaiseMethodError(const std::string& lead, TProcessType second) {
  throw EKestError(lead + ProcessTypeName(second));
}

// RaiseMethodError appends the code name directly, so each of these texts must keep its trailing
// space.
const char* const KPerformA = "Unable to determine what Statistical Method to use to perform a ";
const char* const KPerformAn = "Unable to determine what Statistical Method to use to perform an ";
const char* const KScope = "Unable to determine what Scope to use to perform a ";
const char* const KWhich = "Unable to determine which Statistical Method to use to ";

// The scope of a ppDistEst request; false when the second code names none.
bool DistEstOperation(TProcessType second, TDistTreeDlgOption& op) {
  // op is written only on the paths that return true. Both callers pass an uninitialised variable
  // and raise the scope error on false, so op must not be read in that case.
  switch (second) {
    case ppPairTaxa:
      op = dtdoPairwiseDist;
      return true;
    case ppWithinGpAvg:
      op = dtdoWithinGroupMean;
      return true;
    case ppBetweenGpAvg:
      op = dtdoBetweenGroupMean;
      return true;
    case ppNetBetweenGpAvg:
      op = dtdoNetGroupMean;
      return true;
    case ppOverallMean:
      op = dtdoOverallMean;
      return true;
    case ppAvgInSubPops:
      op = dtdoAvgDiversityWithinSubPops;
      return true;
    case ppAvgOverallPops:
      op = dtdoAvgDiversityForEntirePop;
      return true;
    case ppInterPopDiversity:
      op = dtdoInterPopDiversity;
      return true;
    case ppPorportionInterDiversity:
      op = dtdoPropOfInterPopDiversity;
      return true;
    default:
      return false;
  }
}

}  // namespace

// Depends on the codes alone, so the answer is the same whether or not data is loaded.
// ResolveDispatch has its own mapping, and the two can name different operations: {ppAncSeq, ppML,
// ppVorelAncestInfer} gives dtdoMLInferAncSeq here and dtdoMLInferAncSeqVorel there. A new
// analysis needs a case in both methods before both recognise it.
TDistTreeDlgOption TProcessPack::GetOperation() const {
  const TProcessType first = At(0), second = At(1), third = At(2);
  switch (first) {
    case ppInfer:
      // Each inner case returns and the default throws, so control cannot run on into ppZtest.
      switch (second) {
        case ppNJ:
          return dtdoNJTree;
        case ppME:
          return dtdoMETree;
        case ppUPGMA:
          return dtdoUPGMATree;
        case ppMP:
          return dtdoMPTree;
        case ppML:
          return dtdoMLTree;
        case ppMLIQTree:
          return dtdoMLIQTree;
        default:
          RaiseMethodError(KPerformA, second);
      }
    case ppZtest:
      return dtdoSelectionZTest;
    case ppFisherExact:
      return dtdoSelectionExactTest;
    case ppTajimaNeutrality:
      return dtdoTajimaNeutralityTest;
    case ppEstimateSelectionCodons:
      return dtdoMLCodonOmega;
    case ppTajimaRelativeRate:
      return dtdoTajimaClockTest;
    case ppMLClock:
      return dtdoMLClockTest;
    case ppMLClockLocal:
      return dtdoMLClockTestLocal;
    case ppRizIvozML:
      return dtdoRizIvozML;
    case ppRizIvozBLens:
      return dtdoRizIvozBLens;
    case ppRizIvozLS:
      return dtdoRizIvozLS;
    case ppAncSeq:
      // The third code narrows the request. {ppAncSeq, ppML, ppEpML} gives dtdoEpML, and a third
      // code that is not tested falls back to the plain ancestral operation. Behind ppMP only
      // ppPredictLivingSeq is tested, so ppEpML there still gives dtdoMPInferAncSeq.
      if (second == ppMP) return third == ppPredictLivingSeq ? dtdoMPPredictLivingSeq : dtdoMPInferAncSeq;
      if (second == ppML) {
        if (third == ppPredictLivingSeq) return dtdoMLPredictLivingSeq;
        if (third == ppEpML) return dtdoEpML;
        return dtdoMLInferAncSeq;
      }
      RaiseMethodError(KPerformAn, second);
    case ppModelSelML:
      return dtdoMLModelTest;
    case ppSubPatternEstML:
      return dtdoMLComputePattern;
    case ppTsTvML:
      return dtdoMLTsTvBias;
    case ppEstRateVarAmongSitesML:
      return dtdoMLGammRates;
    case ppSubPatternEstMCL:
      return dtdoMCLComputePattern;
    case ppTsTvMCL:
      return dtdoMCLTsTvBias;
    case ppEstRateBySite:
      return dtdoMLInferSiteBySiteRates;
    case ppDistTestPatternHomo:
      return dtdoDisparityIndexTest;
    case ppEstCompDist:
      return dtdoCompositionDistance;
    case ppEstDispIndex:
      return dtdoDisparityIndex;
    case ppDistEst: {
      TDistTreeDlgOption op;
      if (DistEstOperation(second, op)) return op;
      RaiseMethodError(KScope, second);
    }
    case ppAnalyzeUserTree:
      // ppPhyloQ counts only as the third code, and only behind some second codes: ppMP, ppML,
      // ppMLIQTree and ppLbsAnalyzeTree return before it is looked at. ppML and ppMLIQTree share
      // one operation here, whereas ResolveDispatch tells them apart.
      switch (second) {
        case ppMP:
          return dtdoMPComputeUserTreeBLens;
        case ppML:
          return dtdoMLComputeUserTreeBLens;
        case ppMLIQTree:
          return dtdoMLComputeUserTreeBLens;
        case ppLeastSquares:
        case ppMuscle:
          return third == ppPhyloQ ? dtdoPhyloQ : dtdoOLSComputeUserTreeBLens;
        case ppLbsAnalyzeTree:
          return dtdoLbsAnalyzeTree;
        default:
          if (third == ppPhyloQ) return dtdoPhyloQ;
          RaiseMethodError(KWhich, second);
      }
    case ppOLSInteriorBranchTest:
      return dtdoOLSInteriorBranchTest;
    case ppAlign:
    case ppMuscle:
      return dtdoAlign;
    case ppDeduRodaBlens:
      return dtdoDeduRodaBlens;
    case ppDeduRodaML:
      return dtdoDeduRodaML;
    case ppRidtMl:
      return dtdoRidtML;
    case ppRidtLs:
      return dtdoRidtLS;
    case ppRidtBlens:
      return dtdoRidtBlens;
    case ppZEZI:
      return dtdoZEZI;
    case ppSiteCoverage:
      return dtdoSiteCoverage;
    case ppModelSelIQTree:
      return dtdoMLModelTestIQTree;
    case ppDorirOzoduML:
      return dtdoMLDorirOzodu;
    case ppLbsInference:
      return dtdoLbsInference;
    case ppLbsAnalyzeTree:
      return dtdoLbsAnalyzeTree;
    case ppLbsTiming:
      return dtdoLbsTiming;
    default:
      // Methods are recognised only behind their analysis, so a pack that starts with ppNJ instead
      // of ppInfer ends here.
      throw EKestError(
          "Unable to recognize type of Analysis.  Please check that your Analysis Preferences has not been "
          "corrupted");
  }
}

// Answers in two steps. The operations listed need a tree whatever the settings say; for the
// others the settings decide. Because GetOperation throws on a pack it does not recognise, this
// method does so too, and it cannot serve as a quiet test on an arbitrary pack.
bool TProcessPack::RequiresTree() const {
  switch (GetOperation()) {
    case dtdoMLClockTest:
    case dtdoOLSInteriorBranchTest:
    case dtdoMPInferAncSeq:
    case dtdoMLInferAncSeq:
    case dtdoMLPredictLivingSeq:
    case dtdoMPComputeUserTreeBLens:
    case dtdoOLSComputeUserTreeBLens:
    case dtdoMLComputeUserTreeBLens:
    case dtdoRizIvozML:
    case dtdoRizIvozBLens:
    case dtdoRizIvozLS:
    case dtdoPhyloQ:
    case dtdoDeduRodaBlens:
    case dtdoDeduRodaML:
    case dtdoEpML:
    case dtdoRidtML:
    case dtdoRidtLS:
    case dtdoRidtBlens:
      return true;
    default:
      break;
  }
  // Either setting is enough, and a setting that is missing counts as no. The value must equal the
  // text exactly, case included. {ppInfer, ppML}, for instance, gives dtdoMLTree, which is not in
  // the list above, so it needs a tree only when one of these two settings says so.
  for (const char* name : {TreeToUseCaption, InitialTreeForMLCaption}) {
    int i = Settings.IndexOfName(name);
    if (i >= 0 && Settings.ValueFromIndex(i) == "Use tree from file") return true;
  }
  return false;
}

// Has three outcomes: a route to run, an exception with a message for the user, or a default
// route. It is const and leaves the pack alone; changes that an analysis needs are only marked in
// the route, and Dispatch applies them.
TDispatchRoute TProcessPack::ResolveDispatch() const {
  const TProcessType first = At(0), second = At(1), third = At(2);
  auto route = [](TAnalysisLauncherKind launcher, TDistTreeDlgOption op) {
    TDispatchRoute r;
    r.Launcher = launcher;
    r.Operation = op;
    return r;
  };
  // Stands for a request that is understood but lacks its data, where no message is raised.
  // Dispatch returns without calling a launcher when it sees lkNone.
  const TDispatchRoute nothing;
  // Rows whose only condition is sequence data (else the "Sequence" message).
  auto needSeq = [&](TAnalysisLauncherKind launcher, TDistTreeDlgOption op) {
    if (!HasSequenceData()) RaiseNeedsDataError("Sequence");
    return route(launcher, op);
  };
  // The caller evaluates the condition, and kind serves only the message. The text names that kind
  // even when no sequences are loaded at all, as HasCodingData and HasNucleotideData are false
  // then too.
  auto needKind = [&](bool has, const char* kind, TAnalysisLauncherKind launcher, TDistTreeDlgOption op) {
    if (!has) RaiseNeedsDataError(kind);
    return route(launcher, op);
  };
  // Rows that run on sequence data or else on a distance matrix, and do nothing without either.
  auto seqOrDist = [&](TAnalysisLauncherKind onSeqs, TAnalysisLauncherKind onDists, TDistTreeDlgOption op) {
    // Sequences win when both kinds of data are loaded; the distance matrix is only the fallback.
    if (HasSequenceData()) return route(onSeqs, op);
    if (HasDistanceData()) return route(onDists, op);
    return nothing;
  };

  switch (first) {
    case ppInfer:
      if (second == ppNJ || second == ppME || second == ppUPGMA) {
        // The enclosing test admits just three codes, so when neither ppNJ nor ppME matches, the
        // last branch can only mean ppUPGMA.
        const TDistTreeDlgOption op =
            second == ppNJ ? dtdoNJTree : (second == ppME ? dtdoMETree : dtdoUPGMATree);
        return seqOrDist(lkDistanceTree, lkDistMatrixTree, op);
      }
      // Must stay ahead of the plain ppMP row, which would match these packs as well and send them
      // to the ordinary tree launcher. ppFindClones is accepted in any filled slot, not just the
      // third. GetOperation makes no such distinction and gives dtdoMPTree for both.
      if (second == ppMP && HasProcessType(ppFindClones)) return route(lkTumourClones, dtdoFindClones);
      if (second == ppMP) return HasSequenceData() ? route(lkMP, dtdoMPTree) : nothing;
      if (second == ppML) return route(lkML, dtdoMLTree);
      if (second == ppMLIQTree) return route(lkML, dtdoMLIQTree);
      RaiseMethodError(KPerformA, second);
    case ppZtest:
      return needKind(HasCodingData(), "Coding", lkDistanceCommand, dtdoSelectionZTest);
    case ppFisherExact:
      return needKind(HasCodingData(), "Coding", lkDistanceCommand, dtdoSelectionExactTest);
    case ppTajimaNeutrality:
      return needSeq(lkTajimaNeutralityTest, dtdoTajimaNeutralityTest);
    case ppEstimateSelectionCodons:
      return needKind(HasCodingData(), "Coding", lkCodonSelection, dtdoMLCodonOmega);
    case ppTajimaRelativeRate:
      return needSeq(lkTajimaClockTest, dtdoTajimaClockTest);
    case ppMLClock:
      return needSeq(lkML, dtdoMLClockTest);
    case ppMLClockLocal:
      return needSeq(lkML, dtdoMLClockTestLocal);
    case ppRizIvozML:
      return needSeq(lkRizIvozML, dtdoRizIvozML);
    case ppRizIvozBLens:
      return route(lkRizIvozBLens, dtdoRizIvozBLens);
    case ppRizIvozLS:
    case ppRidtLs: {
      // Both codes use the same launchers and differ only in the operation. The order of
      // preference is that of seqOrDist, but this case does not use that helper, because having
      // neither kind of data is an error here and not a silent end.
      const TDistTreeDlgOption op = first == ppRizIvozLS ? dtdoRizIvozLS : dtdoRidtLS;
      if (HasSequenceData()) return route(lkRizIvozLS, op);
      if (HasDistanceData()) return route(lkDistMatrixTree, op);
      RaiseNeedsDataError("Sequence");
    }
    case ppAncSeq:
      if (second == ppMP) {
        if (!HasSequenceData()) RaiseNeedsDataError("Sequence");
        // The third slot is tested before the search through the whole pack, so ppPredictLivingSeq
        // in that slot wins over a ppVorelAncestInfer elsewhere.
        if (third == ppPredictLivingSeq) return route(lkMP, dtdoMPPredictLivingSeq);
        if (HasProcessType(ppVorelAncestInfer)) return route(lkMP, dtdoMPInferAncSeqVorel);
        return route(lkMP, dtdoMPInferAncSeq);
      }
      if (second == ppML) {
        if (!HasSequenceData()) RaiseNeedsDataError("Sequence");
        // The order of these tests sets the precedence: ppPredictLivingSeq or ppEpML in the third
        // slot, then ppVorelAncestInfer in any slot, then the plain operation. Moving the
        // ppVorelAncestInfer test up would change the result for packs that hold it next to one of
        // the other two.
        if (third == ppPredictLivingSeq) return route(lkML, dtdoMLPredictLivingSeq);
        if (third == ppEpML) return route(lkML, dtdoEpML);
        if (HasProcessType(ppVorelAncestInfer)) return route(lkML, dtdoMLInferAncSeqVorel);
        return route(lkML, dtdoMLInferAncSeq);
      }
      RaiseMethodError(KPerformAn, second);
    case ppModelSelML:
      return needSeq(lkML, dtdoMLModelTest);
    case ppSubPatternEstML:
      return needSeq(lkML, dtdoMLComputePattern);
    case ppTsTvML:
      return needKind(HasNucleotideData(), "Nucleotide", lkML, dtdoMLTsTvBias);
    case ppEstRateVarAmongSitesML:
      // Accepts nucleotide or amino acid data and otherwise ends without a message, unlike the
      // rows around it. Coding data adds nothing new to the condition, since it already counts as
      // nucleotide data.
      return (HasNucleotideData() || HasAminoOrCodingData()) ? route(lkML, dtdoMLGammRates) : nothing;
    case ppSubPatternEstMCL:
      return needKind(HasNucleotideData(), "Nucleotide", lkMCLCommand, dtdoMCLComputePattern);
    case ppTsTvMCL:
      return needKind(HasNucleotideData(), "Nucleotide", lkMCLCommand, dtdoMCLTsTvBias);
    case ppEstRateBySite:
      return needSeq(lkML, dtdoMLInferSiteBySiteRates);
    case ppDistTestPatternHomo:
      return needSeq(lkDistTestCommand, dtdoDisparityIndexTest);
    case ppEstCompDist:
      return needSeq(lkDistTestCommand, dtdoCompositionDistance);
    case ppEstDispIndex:
      return needSeq(lkDistTestCommand, dtdoDisparityIndex);
    case ppDistEst: {
      TDistTreeDlgOption op;
      // The scope is checked before the data, so an unknown second code reports the scope error
      // even when nothing is loaded.
      if (!DistEstOperation(second, op)) RaiseMethodError(KScope, second);
      // Group means and the overall mean can also be taken from a distance matrix, each through
      // its own launcher, and end silently without any data. The remaining scopes, such as
      // ppPairTaxa, need sequences and raise the "Sequence" error without them.
      switch (second) {
        case ppWithinGpAvg:
        case ppBetweenGpAvg:
        case ppNetBetweenGpAvg:
          return seqOrDist(lkDistanceCommand, lkDistDataGroupMeans, op);
        case ppOverallMean:
          return seqOrDist(lkDistanceCommand, lkDistDataOverallMean, op);
        default:
          return needSeq(lkDistanceCommand, op);
      }
    }
    case ppAnalyzeUserTree:
      switch (second) {
        case ppMP: {
          // This is the one row that sets AppendCalcBlens. It makes Dispatch add ppCalcBlens to
          // the pack before the launcher receives it.
          TDispatchRoute r = route(lkMP, dtdoMPComputeUserTreeBLens);
          r.AppendCalcBlens = true;
          return r;
        }
        case ppML:
          return needSeq(lkML, dtdoMLComputeUserTreeBLens);
        case ppMLIQTree:
          return needSeq(lkIQTreeUserTree, dtdoMLIQTree);
        case ppLeastSquares:
          return seqOrDist(lkDistanceTree, lkDistMatrixTree, dtdoOLSComputeUserTreeBLens);
        case ppLbsAnalyzeTree:
          return needSeq(lkML, dtdoLbsAnalyzeTree);
        default:
          // Reached only when the second code has no case of its own above. Missing sequences
          // raise a message of their own here, not the one from RaiseNeedsDataError. The placement
          // flag travels in the route because this method cannot change the pack.
          if (third == ppPhyloQ) {
            if (!HasSequenceData()) throw EKestError("PhyloQ analysis requires sequence data.");
            TDispatchRoute r = route(lkPhyloQ, dtdoPhyloQ);
            r.PhyloQPlacement = true;
            return r;
          }
          RaiseMethodError(KWhich, second);
      }
    case ppOLSInteriorBranchTest:
      return needSeq(lkDistanceTree, dtdoOLSInteriorBranchTest);
    case ppAlign:
      return route(lkBatchAlignment, dtdoAlign);
    case ppDeduRodaBlens:
      return route(lkRizIvozBLens, dtdoDeduRodaBlens);
    case ppDeduRodaML:
      return needSeq(lkRizIvozML, dtdoDeduRodaML);
    case ppRidtMl:
      return needSeq(lkRizIvozML, dtdoRidtML);
    case ppRidtBlens:
      return route(lkRizIvozBLens, dtdoRidtBlens);
    case ppZEZI:
      return route(lkZezi, dtdoZEZI);
    case ppSiteCoverage:
      return needSeq(lkSiteCoverage, dtdoSiteCoverage);
    case ppModelSelIQTree:
      return needSeq(lkML, dtdoMLModelTestIQTree);
    case ppDorirOzoduML:
      return needSeq(lkML, dtdoMLDorirOzodu);
    default:
      // Dispatch calls this method and not GetOperation, so this is the text it raises for an
      // unknown first code.
      throw EKestError("Unable to recognize type of Analysis. Please report this bug at " +
                       ProductWebsiteUrl());
  }
}

// Resolves the route first and touches the pack only afterwards, so a request that fails a data
// check leaves the pack unchanged. A route without a launcher is a normal, silent return and not
// an error.
void TProcessPack::Dispatch() {
  try {
    const TDispatchRoute r = ResolveDispatch();
    if (r.Launcher == lkNone) return;
    // Both changes must come before the launcher call, since the launcher is handed this pack. The
    // code stays in the pack afterwards, so a second Dispatch appends another ppCalcBlens, and on
    // a full pack the append throws before anything is launched.
    if (r.AppendCalcBlens) AddProcessType(ppCalcBlens);
    if (r.PhyloQPlacement) PhyloQPlacement = true;
    // This route has no launcher call: the mean comes straight from the loaded distances and is
    // shown with ten decimals, so 0.25 appears as 0.2500000000.
    if (r.Launcher == lkDistDataOverallMean) {
      UI().MessageDlg("Information",
                      "The overall average is " + Format("%.10f", MainFormFacts().DistanceDataOverallMean()),
                      mtInformation, {mbOK}, mbOK);
      return;
    }
    CallAnalysisLauncher(r.Launcher, r.Operation, *this);
  } catch (const std::exception& e) {
    // Gets the errors of the routing, the append and the launcher alike. In session test mode the
    // message goes to standard output and the process ends here. std::exit does not unwind the
    // stack, so destructors of local objects do not run, nor does OnFreed of a pack that lives on
    // the stack.
    if (MainFormFacts().IsSessionTestMode()) {
      std::printf("session test failed: %s\n", e.what());
      std::fflush(stdout);
      std::exit(500);
    }
    // Rethrows the same exception object, so a caller can still catch it by its own type.
    throw;
  }
}

// One match in any slot is enough, and ContainsProcessType searches the whole array instead of
// stopping at Count. {ppInfer, ppRizIvozLS} belongs to the family just as {ppRizIvozLS} does.
bool IsRizIvozFamilyPack(const TProcessPack& pack) {
  for (TProcessType t : {ppRizIvozML, ppRizIvozBLens, ppRizIvozLS, ppRidtMl, ppRidtBlens, ppRidtLs,
                         ppLbsTiming, ppDeduRodaML, ppDeduRodaBlens})
    if (pack.ContainsProcessType(t)) return true;
  return false;
}

}  // namespace kest
