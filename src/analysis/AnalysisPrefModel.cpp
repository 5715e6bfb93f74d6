/*
 * Builds and maintains the list of option rows that the options dialog shows for the current
 * analysis. BuildOptionRows clears the rows, adds them section by section and then lets the Update
 * and Restore methods settle lists, values and states; OnOptionValueChanged later reruns the part
 * that an edit touches. Rows live in FAllSettings, FShownSettings points at the visible ones, and
 * copies in FRememberedSettings outlast a rebuild so that the next layout can open with earlier
 * choices. Row texts are gathered into FSettingsText, from which DistPack and TreePack load, and
 * DistPack's answers in turn decide which lists fit. Operation, data kind, taxa and site count
 * must be set before a build, because limits, defaults and lists are worked out from them.
 */
#include "analysis/AnalysisPrefModel.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "analysis/AminoDistModels.h"
#include "analysis/NucDistModels.h"
#include "analysis/OptionCaptions.h"
#include "analysis/SynNonsynMethods.h"
#include "core/AnalysisCodes.h"
#include "core/AppFlags.h"
#include "core/DistTreeDlgOption.h"
#include "core/GeneticCodeTables.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/UIServices.h"
#include "shell/MainFormFacts.h"
#include "shell/MultithreadedCalc.h"

namespace kest {

namespace {

using TItems = std::vector<std::string>;

bool In(TDistTreeDlgOption op, std::initializer_list<TDistTreeDlgOption> ops) {
  return std::find(ops.begin(), ops.end(), op) != ops.end();
}

// Gives the comma-separated text that the pick-list rows are initialised from: {"No", "Yes"}
// becomes "No,Yes" and an empty list becomes an empty text. Commas are not quoted, so lists of
// free text such as taxa names go through the wholeItems way of AddPickListRow instead.
std::string Join(const TItems& items) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + items[i];
  return out;
}

bool Contains(const TItems& items, const std::string& text) {
  return std::find(items.begin(), items.end(), text) != items.end();
}

// Pick lists of the layouts.
const TItems kSubstTypesCoding = {"Nucleotide", "Syn-Nonsynonymous", "Amino acid"};
const TItems kSubstTypesML = {"Nucleotide", "Amino acid"};
const TItems kSubstTypesCodon = {"Nucleotide", "Amino acid", "Codon"};
const TItems kDistNuc = NucDistPickList();
const TItems kDistAmino = AminoDistPickList();
const TItems kDistSynNonsyn = SynNonsynDistPickList();
const TItems kFisherSelTest = SynNonsynFisherPickList();
const TItems kZSelTest = SynNonsynZTestPickList();
const TItems kMLNuc = NucMLPickList();
// Jukes-Cantor has no transition/transversion ratio to estimate; this list opens on its first item.
const TItems kMLNucTsTv(kMLNuc.begin() + 1, kMLNuc.end());
const TItems kMLAmino = AminoMLPickList();
const TItems kGeneticCodes = {"Standard",
                              "Vertebrate Mitochondrial",
                              "Invertebrate Mitochondrial",
                              "Yeast Mitochondrial",
                              "Mold Mitochondrial",
                              "Protozoan Mitochondrial",
                              "Coelenterate Mitochondrial",
                              "Mycoplasma",
                              "Spiroplasma",
                              "Ciliate Nuclear",
                              "Dasycladacean Nuclear",
                              "Hexamita Nuclear",
                              "Echinoderm Mitochondrial",
                              "Euplotid Nuclear",
                              "Bacterial Plastid",
                              "Plant Plastid",
                              "Alternative Yeast Nuclear",
                              "Ascidian Mitochondrial",
                              "Flatworm Mitochondrial",
                              "Blepharisma Macronuclear",
                              "Chlorophycean Mitochondrial",
                              "Trematode Mitochondrial",
                              "Scenedesmus obliquus Mitochondrial",
                              "Thraustochytrium Mitochondrial"};
// Position i here belongs to position i of kGeneticCodesOmegaCodes, and CodonOmegaEntryOf hands
// out that position. An entry that is added, moved or removed has to change in both lists
// together.
const TItems kGeneticCodesOmega = {"Universal code",
                                   "Vertebrate mitochondrial DNA code",
                                   "Invertebrate mitochondrial DNA code",
                                   "Yeast mitochondrial DNA code",
                                   "Mold, Protozoan and Coelenterate mt; Mycloplasma/Spiroplasma",
                                   "Ciliate, Dasycladacean and Hexamita Nuclear code",
                                   "Echinoderm mitochondrial DNA code",
                                   "Euplotid Nuclear code",
                                   "Alternative Yeast Nuclear code",
                                   "Ascidian mitochondrial DNA code",
                                   "Flatworm mitochondrial DNA code",
                                   "Blepharisma Nuclear code"};
// The code of the code list each entry above stands for (with the same table as its other codes).
const TItems kGeneticCodesOmegaCodes = {"Standard",
                                        "Vertebrate Mitochondrial",
                                        "Invertebrate Mitochondrial",
                                        "Yeast Mitochondrial",
                                        "Mold Mitochondrial",
                                        "Ciliate Nuclear",
                                        "Echinoderm Mitochondrial",
                                        "Euplotid Nuclear",
                                        "Alternative Yeast Nuclear",
                                        "Ascidian Mitochondrial",
                                        "Flatworm Mitochondrial",
                                        "Blepharisma Macronuclear"};
const TItems kRatesDist = {"Uniform Rates", "Gamma Distributed (G)"};
const TItems kRatesML = {"Uniform Rates", "Gamma Distributed (G)", "Has Invariant Sites (I)",
                         "Gamma Distributed With Invariant Sites (G+I)"};
// Built from kRatesML without its first item, for the analyses that estimate rate variation and so
// cannot offer uniform rates. It copies at start-up, so it must stay below kRatesML in this file,
// and "Uniform Rates" must stay first there.
const TItems kRatesMLNoUniform(kRatesML.begin() + 1, kRatesML.end());
const TItems kRatesUniformOnly = {"Uniform Rates"};
const TItems kPatterns = {"Same (Homogeneous)", "Different (Heterogeneous)"};
const TItems kPatternsHomo = {"Same (Homogeneous)"};
const TItems kAllSubst = {"All"};
const TItems kTajimaClockTsTv = {"All", "s: Transitions only", "v: Transversions only",
                                 "Use s and v separately"};
const TItems kTsTv = {"d: Transitions + Transversions", "s: Transitions only", "v: Transversions only",
                      "R = s/v"};
// The first three entries of kTsTv: the ratio "R = s/v" is left out for tree building. The copy
// goes by position, so a new entry in kTsTv must not be put before the ratio unless trees should
// offer it too.
const TItems kTsTvTree(kTsTv.begin(), kTsTv.begin() + 3);
const TItems kNGNoOfDiff = {"s: Synonymous only", "n: Nonsynonymous only"};
const TItems kNG = {"s: Synonymous only", "n: Nonsynonymous only", "Difference (s - n)",
                    "Difference (n - s)"};
const TItems kLwl = {"s: Synonymous only",
                     "n: Nonsynonymous only",
                     "At 4-fold degenerate sites only",
                     "At 0-fold degenerate sites only",
                     "Difference (s - n)",
                     "Difference (n - s)"};
// The first four entries of kLwl, which leaves out the two differences (s - n) and (n - s). As
// with kTsTvTree, the order of the longer list decides what trees offer.
const TItems kLwlTree(kLwl.begin(), kLwl.begin() + 4);
const TItems kGapsPairwise = {"Complete deletion", "Pairwise deletion", "Partial deletion"};
const TItems kGapsAllSites = {"Complete deletion", "Use all sites", "Partial deletion"};
const TItems kGapsCompleteOnly = {"Complete deletion"};
const TItems kGapsAllSitesOnly = {"Use all sites"};
const TItems kLabelledSites = {"All Sites", "Sites with Selected Labels", "Unlabelled Sites"};
const TItems kMolClock = {"No", "Yes"};
const TItems kYesNo = {"No", "Yes"};
const TItems kMPSearch = {"Subtree-Pruning-Regrafting (SPR)", "Tree-Bisection-Reconnection (TBR)",
                          "Min-Mini Heuristic", "Max-mini Branch-&-bound"};
const TItems kMLSearch = {"Nearest-Neighbor-Interchange (NNI)",
                          "Subtree-Pruning-Regrafting - Fast (SPR level 3)",
                          "Subtree-Pruning-Regrafting - Extensive (SPR level 5)"};
const TItems kSearchFilter = {"None", "Weak", "Moderate", "Strong"};

const char* const kSampleSizeFactorHint =
    "Specifies sub-sample size as a fractional power of the total number of sites. Must be a value between "
    "0.5 "
    "and 1.0 (inclusive). Using this option, sub-sample size is calculated as "
    "ceiling(alignment_length^Sample "
    "Size Factor).";
const char* const kTargetPrecisionHint =
    "Little Bootstraps will check if the standard deviation of computed precision is greater than 2 times "
    "the "
    "value specified and increase the number of replicates per sub-sample if so";
const char* const kSkipReplicateCheckHint =
    "Speed up the calculation by skipping the step to compare replicate trees within a sub-sample for best "
    "fit "
    "to data";
const char* const kMaxSitesDynamicHint =
    "Defines the maximum number of sites to sample (without replacement) for each sub-sample as the number "
    "of "
    "sites is increased dynamically";
const char* const kThreadCapHint = "For this analysis, the maximum number of threads that can be used is 8.";

// Operations whose thread count is capped at 8 on machines with more processors.
bool HasEightThreadCap(TDistTreeDlgOption op) {
  return In(op, {dtdoMLClockTest, dtdoMLClockTestLocal, dtdoMLInferAncSeq, dtdoMLPredictLivingSeq,
                 dtdoMLComputePattern, dtdoMLTsTvBias, dtdoMLGammRates, dtdoMLInferSiteBySiteRates,
                 dtdoMLComputeUserTreeBLens, dtdoRizIvozML, dtdoMLInferAncSeqVorel, dtdoEpML, dtdoRidtML});
}

// Rounds n to the given power up to a whole number: 10000 sites with power 0.9 give 3981.07 and so
// 3982. Zero sites give 0, so callers that divide by the site count check it themselves.
int CeilPow(int n, double power) {
  return static_cast<int>(std::ceil(std::pow(static_cast<double>(n), power)));
}

}  // namespace

// Finds the codon-omega entry for a code name in two steps. A text of the codon-omega list itself
// matches directly; another name is looked up among the code tables and matched by the table's
// content. So "Mycoplasma", which has the same table as "Mold Mitochondrial", lands on entry 4.
// The result is -1 for an unknown name and for a code whose table no entry has.
int CodonOmegaEntryOf(const std::string& name) {
  const int count = static_cast<int>(kGeneticCodesOmega.size());
  for (int i = 0; i < count; ++i)
    if (kGeneticCodesOmega[static_cast<size_t>(i)] == name) return i;
  const int code = FindCodeTable(name);
  if (code < 0) return -1;
  const std::string table = CodeTableAt(code);
  // Names cannot be compared here, because several codes share one table and the list names just
  // one of them. If two entries had equal tables, the first would win.
  for (int i = 0; i < count; ++i)
    if (CodeTableAt(FindCodeTable(CodonOmegaEntryCode(i))) == table) return i;
  return -1;
}

// The inverse direction of CodonOmegaEntryOf. An index outside the list, including the -1 which
// that function returns for "none", gives an empty text.
std::string CodonOmegaEntryCode(int entry) {
  return entry >= 0 && static_cast<size_t>(entry) < kGeneticCodesOmegaCodes.size()
             ? kGeneticCodesOmegaCodes[static_cast<size_t>(entry)]
             : std::string();
}

// ---- operation groups

bool IsDistanceOperation(TDistTreeDlgOption op) {
  return InRun(op, kDistanceEstimationOps) || InRun(op, kDiversityOps);
}

bool IsDistanceTreeOperation(TDistTreeDlgOption op) {
  return HasOperationFlags(op, kOpDistanceTree);
}

bool IsSelectionTestOperation(TDistTreeDlgOption op) {
  return op == dtdoSelectionExactTest || op == dtdoSelectionZTest;
}

bool IsCompositionOperation(TDistTreeDlgOption op) {
  return InRun(op, kCompositionOps);
}

bool IsParsimonyOperation(TDistTreeDlgOption op) {
  return HasOperationFlags(op, kOpParsimony);
}

// The indent is looked up by caption, not passed by the callers, so a row gets the same indent in
// whatever layout it appears. Section headers are at level 0, rows that depend on another row,
// such as BootstrapReplicatesCaption, at level 2, and a caption in neither list at level 1. A new
// header therefore needs an entry in level0.
int IndentLevelOf(const std::string& caption) {
  static const TItems level0 = {"Rizivoz Settings",
                                "Choose Taxa Triplet",
                                "Data Subset to Use",
                                "Distance Estimation",
                                EstimateVarianceCaption,
                                SubstitutionModelCaption,
                                RatesAndPatternsCaption,
                                PhylogenyTestCaption,
                                TreeInferenceOptionsCaption,
                                AnalysisCaption,
                                MaxSequenceSimilarityCutoffCaption,
                                ScopeCaption,
                                "Advanced Settings",
                                SystemResourceUsageCaption};
  static const TItems level2 = {
      GeneticCodeTableCaption,          BootstrapReplicatesCaption,  NoOfDiscreteGammaCategoriesCaption,
      SiteCoverageCutoffPercentCaption, InitialTreeFileCaption,      GammaParameterCaption,
      LabelsToIncludeCaption,           MaxRelativeRateRatioCaption, UserTreeFileCaption};
  if (Contains(level0, caption)) return 0;
  if (Contains(level2, caption)) return 2;
  return 1;
}

// ---- model

TAnalysisPrefModel::TAnalysisPrefModel() {
  // Indexed by the panel kind: Panels[rpCodonPositions], Panels[rpLabels] and the rest are
  // addressed by that number elsewhere, so this order has to follow the enumeration.
  // PlaceEditorPanels finds the row of a panel by comparing this caption with the row names.
  const char* captions[RowPanelCount] = {SelectCodonPositionsCaption, LabelsToIncludeCaption,
                                         MaximumExecutionTimeCaption, "Data Orientation",
                                         SubsamplesCaption,           ReplicatesSubsampleCaption,
                                         SubsampleSizePercentCaption};
  for (int i = 0; i < RowPanelCount; ++i) Panels[i].Caption = captions[i];
}

// FShownSettings holds bare pointers into FAllSettings, so it is emptied before the rows it points
// at are destroyed. FRememberedSettings goes after this body, with the other members.
TAnalysisPrefModel::~TAnalysisPrefModel() {
  // Rows may refer to remembered value settings: let the rows go first.
  FShownSettings.clear();
  FAllSettings.clear();
}

void TAnalysisPrefModel::SetIsNucleotide(bool value) {
  IsNucData = value;
  IsAminoData = !value;
}

void TAnalysisPrefModel::SetIsAmino(bool value) {
  IsAminoData = value;
  IsNucData = !value;
}

// Coding is accepted for nucleotide data alone and is judged by the data kind at the time of the
// call. The kind must therefore be set first: on a model whose IsNucData is still false,
// SetIsCoding(true) leaves the flag false, and a later SetIsNucleotide(true) does not bring it
// back.
void TAnalysisPrefModel::SetIsCoding(bool value) {
  IsCodingData = value && IsNucData;
}

// Distance data is neither nucleotide nor amino acid, so both flags are cleared and
// BuildOptionRows then finds no sequence data. Passing false clears the distance flag without
// choosing a sequence kind; the caller sets that separately.
void TAnalysisPrefModel::SetIsDistanceData(bool value) {
  IsDistData = value;
  if (value) {
    IsNucData = false;
    IsAminoData = false;
  }
}

// Also empties the label boxes, so the labels of the new data are added with AddLabelCheckBox
// after this call. AddDataSubsetRows shows the label rows when the flag is set and at least one
// label was added.
void TAnalysisPrefModel::SetHasSiteLabels(bool value) {
  FHasSiteLabels = value;
  LabelChecks.clear();
}

// Turns "name=group" entries into the texts of the taxa pick lists. "Cat=Felids" becomes "Cat
// {Felids}", "Cat=" becomes "Cat", and an entry without an equals sign or starting with one is
// taken whole. The first equals sign splits, so a further one belongs to the group. In prototype
// mode the list stays empty.
void TAnalysisPrefModel::SetTaxaNames(const TStringList& taxa) {
  FTaxaNames.clear();
  for (int i = 0; i < taxa.Count(); ++i) {
    const std::string& entry = taxa[i];
    const size_t eq = entry.find('=');
    if (IsPrototyperMode()) continue;
    if (eq == std::string::npos || eq == 0) {
      FTaxaNames.push_back(entry);
      continue;
    }
    const std::string name = entry.substr(0, eq), group = entry.substr(eq + 1);
    FTaxaNames.push_back(group.empty() ? name : name + " {" + group + "}");
  }
}

// A new label starts checked, so the data set uses the sites of each added label until the user
// unchecks one.
void TAnalysisPrefModel::AddLabelCheckBox(char label) {
  LabelChecks.push_back({label, true});
}

bool TAnalysisPrefModel::IsLabelChecked(char label) const {
  for (const TLabelCheck& c : LabelChecks)
    if (c.Label == label) return c.Checked;
  return false;
}

// ---- rows

TAnalysisSetting* TAnalysisPrefModel::FindRow(const std::string& name) const {
  // The pointer belongs to FAllSettings. It is null for a row that the layout does not have, and
  // it is invalid once AddPickListRow or ChangePickList has replaced the row or the layout is
  // rebuilt, so it should not be held across those calls.
  for (const auto& row : FAllSettings)
    if (row->Name() == name) return row.get();
  return nullptr;
}

bool TAnalysisPrefModel::FindRowIndex(const std::string& name, int& index) const {
  for (size_t i = 0; i < FAllSettings.size(); ++i)
    if (FAllSettings[i]->Name() == name) {
      index = static_cast<int>(i);
      return true;
    }
  return false;
}

// A missing row and a row with an empty text look the same here. Callers that must tell them apart
// ask HasRow first.
std::string TAnalysisPrefModel::GetRowValue(const std::string& name) const {
  const TAnalysisSetting* row = FindRow(name);
  return row ? row->GetStringValue() : std::string();
}

// A missing row counts as "not this text". The negated test is therefore true for missing rows as
// well, which is why callers that negate it, such as UpdateClockRows, check HasRow beforehand.
bool TAnalysisPrefModel::RowValueIs(const std::string& name, const std::string& text) const {
  const TAnalysisSetting* row = FindRow(name);
  return row && row->GetStringValue() == text;
}

bool TAnalysisPrefModel::RowValueIn(const std::string& name, std::initializer_list<const char*> texts) const {
  const TAnalysisSetting* row = FindRow(name);
  if (!row) return false;
  const std::string v = row->GetStringValue();
  for (const char* t : texts)
    if (v == t) return true;
  return false;
}

bool TAnalysisPrefModel::RowApplicable(const std::string& name) const {
  const TAnalysisSetting* row = FindRow(name);
  return row && row->IsApplicable();
}

void TAnalysisPrefModel::SetRowValue(const std::string& name, const std::string& value,
                                     const std::string& items) {
  TAnalysisSetting* row = FindRow(name);
  if (!row) return;
  // The copy is taken before the change, so it holds what the row showed until now. When a row is
  // switched to NotApplicableStr, the earlier value can thus still be found by GetRememberedValue.
  RememberSetting(*row);
  // A non-blank list replaces the items and ends the call: value is then not used, and a row that
  // is no pick list stays as it was.
  if (!Trim(items).empty()) {
    if (auto* pick = dynamic_cast<TPickListAnalysisSetting*>(row)) pick->SetPickListString(items);
    return;
  }
  // A pick list keeps its choice when handed a text that is none of its items (an empty remembered value,
  // or a choice of a list it no longer has): it could not show such a value.
  if (auto* pick = dynamic_cast<TPickListAnalysisSetting*>(row))
    if (value != NotApplicableStr && !pick->HasItem(value)) return;
  row->SetStringValue(value);
}

// Does nothing for a missing row, so callers may name optional rows without asking first. The two
// flags are independent: read-only and applicable shows a locked row, while RefreshShownRows
// leaves out a row that is not applicable.
void TAnalysisPrefModel::SetRowState(const std::string& name, bool readOnly, bool applicable) {
  if (TAnalysisSetting* row = FindRow(name)) row->SetReadOnlyAndApplicable(readOnly, applicable);
}
void TAnalysisPrefModel::SetRowOn(const std::string& name) {
  SetRowState(name, false, true);
}
void TAnalysisPrefModel::SetRowOff(const std::string& name) {
  SetRowState(name, true, false);
}

// Takes ownership. The row is remembered before the move, since the local pointer is empty
// afterwards. The returned pointer survives later additions, because the vector moves its
// unique_ptr elements and not the rows themselves.
TAnalysisSetting* TAnalysisPrefModel::AddRow(std::unique_ptr<TAnalysisSetting> row) {
  RememberSetting(*row);
  FAllSettings.push_back(std::move(row));
  return FAllSettings.back().get();
}

TAnalysisSetting* TAnalysisPrefModel::AddStringRow(const std::string& name, const std::string& value,
                                                   bool readOnly, bool applicable, const std::string& hint) {
  auto row = std::make_unique<TStringAnalysisSetting>(IndentLevelOf(name));
  row->InitStringSetting(name, value);
  row->SetReadOnlyAndApplicable(readOnly, applicable);
  const TAnalysisSetting* remembered = FindRememberedSetting(name, stString);
  // A remembered text replaces the given one for editable rows alone, so headers and fixed texts
  // keep what the caller passed. The statistical method is excluded because it follows from the
  // operation: otherwise an earlier "Neighbor-joining" could appear in a layout that passes
  // "UPGMA".
  if (remembered && !readOnly && name != StatisticalMethodCaption) {
    row->UpdateFrom(*remembered);
    // The tree file shown comes from the dialog's current path and not from the remembered text.
    // In tool-wizard mode the row starts as not applicable.
    if (name == UserTreeFileCaption)
      row->SetValue(ToolWizardMode ? std::string(NotApplicableStr) : TreeFileEditText);
  }
  row->FHint = hint;
  return AddRow(std::move(row));
}

void TAnalysisPrefModel::AddHeaderRow(const std::string& name) {
  AddStringRow(name, SectionHeaderValue, true, true);
}

TIntegerAnalysisSetting* TAnalysisPrefModel::AddIntegerRow(const std::string& name, bool readOnly,
                                                           bool applicable, const std::string& hint) {
  auto row = std::make_unique<TIntegerAnalysisSetting>(IndentLevelOf(name));
  row->SetName(name);
  row->SetReadOnlyAndApplicable(readOnly, applicable);
  // Limits are read when the row is made and some depend on Operation, NoOfSites or other rows, so
  // these must be in place before the row is added.
  row->FMin = static_cast<int>(std::lround(GetSettingMin(name)));
  // The upper limit is computed as a double and is cut to INT_MAX before rounding, because a
  // larger value would not fit the int field.
  row->FMax = static_cast<int>(std::lround(std::min(GetSettingMax(name), static_cast<double>(INT_MAX))));
  row->FIncrement = static_cast<int>(std::lround(GetSettingIncrement(name)));
  // A remembered value goes before the default. It is looked up as an integer setting, so a copy
  // of the same name but another type is not taken over. With neither a copy nor a default the row
  // keeps the value it was constructed with.
  if (const auto* remembered =
          dynamic_cast<const TIntegerAnalysisSetting*>(FindRememberedSetting(name, stInteger)))
    row->UpdateValueFrom(*remembered);
  else if (HasSettingDefault(name, std::string()))
    row->SetStringValue(GetSettingDefault(name, std::string()));
  row->FHint = hint;
  auto* added = static_cast<TIntegerAnalysisSetting*>(AddRow(std::move(row)));
  // The two subsampling editors keep their own number beside the row. It is copied here so that
  // editor and row start equal; PanelValuesIntoRows carries it back.
  if (name == SubsamplesCaption) NumSamples.Value = added->FValue;
  if (name == ReplicatesSubsampleCaption) NumReplicates.Value = added->FValue;
  return added;
}

TFloatAnalysisSetting* TAnalysisPrefModel::AddFloatRow(const std::string& name, bool readOnly,
                                                       bool applicable, const std::string& hint) {
  auto row = std::make_unique<TFloatAnalysisSetting>(IndentLevelOf(name));
  row->SetName(name);
  // For a caption with a range the value is settled in steps: the default text, or the lower limit
  // when there is no default, and after that a remembered value over either. A caption without a
  // range keeps the limits that the row was constructed with.
  if (HasSettingRange(name)) {
    row->FMin = GetSettingMin(name);
    row->FMax = GetSettingMax(name);
    row->FIncrement = GetSettingIncrement(name);
    if (HasSettingDefault(name, std::string()))
      row->SetStringValue(GetSettingDefault(name, std::string()));
    else
      row->FValue = row->FMin;
  }
  if (const auto* remembered =
          dynamic_cast<const TFloatAnalysisSetting*>(FindRememberedSetting(name, stFloat)))
    row->UpdateValueFrom(*remembered);
  // The state is set after the value: a default would otherwise switch a row on that was asked for off.
  row->SetReadOnlyAndApplicable(readOnly, applicable);
  row->FHint = hint;
  auto* added = static_cast<TFloatAnalysisSetting*>(AddRow(std::move(row)));
  if (name == SubsampleSizePercentCaption) PercentSites.Value = added->FValue;
  return added;
}

// Choices are kept per pick list, not per row: they are stored among the remembered settings under
// the list's name. The type check separates them from a row copy that happens to have the same
// name. Rows that use one list name, such as "YesNoPickList", therefore share one remembered
// choice.
TPickListValueSetting* TAnalysisPrefModel::RememberedValueSetting(const std::string& pickListName) const {
  for (const auto& s : FRememberedSettings)
    if (s->Name() == pickListName && s->SettingType() == stPickListValue)
      return static_cast<TPickListValueSetting*>(s.get());
  return nullptr;
}

TPickListValueSetting* TAnalysisPrefModel::EnsureRememberedValueSetting(const std::string& pickListName,
                                                                        int indent,
                                                                        const std::string& value) {
  // An existing setting is changed in place and not replaced, because rows and remembered copies
  // may hold a pointer to it.
  if (TPickListValueSetting* existing = RememberedValueSetting(pickListName)) {
    existing->SetValue(value);
    return existing;
  }
  // Remembered names are meant to be unique, so an entry of another type under this name goes
  // before the value setting is added. The returned pointer is owned by FRememberedSettings and is
  // valid until that entry is forgotten.
  ForgetRememberedSetting(pickListName);
  auto setting = std::make_unique<TPickListValueSetting>(indent);
  setting->InitStringSetting(pickListName, value);
  FRememberedSettings.push_back(std::move(setting));
  return static_cast<TPickListValueSetting*>(FRememberedSettings.back().get());
}

TPickListAnalysisSetting* TAnalysisPrefModel::AddPickListRow(const std::string& name, const TItems& items,
                                                             const std::string& pickListName,
                                                             const std::string& hint, bool wholeItems,
                                                             const std::string& defaultItem) {
  // Adding a row whose caption exists replaces it, and the new row goes to the end of the list,
  // not to the old place. ChangePickList is the way to keep the position.
  int old = -1;
  if (FindRowIndex(name, old)) {
    DetachValueSetting(FAllSettings[static_cast<size_t>(old)].get());
    FAllSettings.erase(FAllSettings.begin() + old);
  }
  const int indent = IndentLevelOf(name);
  auto row = std::make_unique<TPickListAnalysisSetting>(indent, pickListName);
  row->FDefaultItem = defaultItem;
  // With wholeItems the list is handed over item by item and not joined with commas, so that a
  // taxon name containing a comma stays one choice.
  if (wholeItems) {
    row->SetName(name);
    row->SetPickListItems(items);
    row->SetValue(row->DefaultPickListItem());
  } else {
    row->InitPickList(name, Join(items));
  }
  // Attaching the list's value setting makes the stored choice follow the row. When the list has
  // no stored choice yet, one is created from the row's default item. Captions that are not to be
  // remembered get no such setting.
  if (!pickListName.empty() && !IsNotRemembered(name)) {
    TPickListValueSetting* valueSetting = RememberedValueSetting(pickListName);
    if (!valueSetting)
      valueSetting = EnsureRememberedValueSetting(pickListName, indent, row->DefaultPickListItem());
    row->SetValueSetting(valueSetting);
  }
  if (FindRememberedSetting(name, stNone)) ForgetRememberedSetting(name);
  const TPickListValueSetting* valueSetting = row->ValueSetting();
  // The starting choice is the remembered one if this list still has it, then the default for this
  // caption and list, and otherwise the item the list was initialised with. For
  // GapsMissingDataCaption with "CompPairwisePartialDelPickList" and nothing remembered, the
  // default is "Pairwise deletion".
  if (valueSetting && Contains(row->PickList(), valueSetting->FStringValue)) {
    row->SetValue(valueSetting->FStringValue);
  } else if (HasSettingDefault(name, pickListName)) {
    const std::string def = GetSettingDefault(name, pickListName);
    if (Contains(row->PickList(), def)) row->SetValue(def);
  }
  row->FHint = hint;
  return static_cast<TPickListAnalysisSetting*>(AddRow(std::move(row)));
}

void TAnalysisPrefModel::ChangePickList(const std::string& name, const TItems& items,
                                        const std::string& pickListName, const std::string& defaultItem) {
  int index = -1;
  if (!FindRowIndex(name, index)) return;
  TPickListAnalysisSetting* row =
      dynamic_cast<TPickListAnalysisSetting*>(FAllSettings[static_cast<size_t>(index)].get());
  // The last choice made from the new list, so that switching lists back and forth keeps it.
  const TPickListValueSetting* previous = RememberedValueSetting(pickListName);
  // Copied as text, because forgetting the list's setting further down destroys the object that
  // previous points to.
  const std::string previousChoice = previous ? previous->FStringValue : std::string();
  if (row) {
    row->FDefaultItem = defaultItem;
    row->SetPickListString(Join(items));
    row->FPickListName = pickListName;
    const TAnalysisSetting* own = FindRememberedSetting(name, stNone);
    if (own && own->SettingType() == stString) {
      RememberSetting(*row);
      ForgetRememberedSetting(name);
      return;
    }
    ForgetRememberedSetting(name);
    ForgetRememberedSetting(pickListName);
  } else {
    // A text row becomes a pick list of the new items; its text stays chosen when it is one of them.
    const std::string oldValue = FAllSettings[static_cast<size_t>(index)]->GetStringValue();
    auto created = std::make_unique<TPickListAnalysisSetting>(IndentLevelOf(name), pickListName);
    created->FDefaultItem = defaultItem;
    created->InitPickList(name, Join(items));
    if (Contains(items, oldValue)) created->SetValue(oldValue);
    // The hint is taken from the old row before the next line destroys it. The new row takes over
    // the old index, so its place in the dialog stays; entries of FShownSettings that pointed at
    // the old row are renewed by RefreshShownRows.
    created->FHint = FAllSettings[static_cast<size_t>(index)]->FHint;
    FAllSettings[static_cast<size_t>(index)] = std::move(created);
    row = static_cast<TPickListAnalysisSetting*>(FAllSettings[static_cast<size_t>(index)].get());
    ForgetRememberedSetting(name);
  }
  // The last choice from this list wins over what the row shows after the switch. If "s:
  // Transitions only" is stored under "TsTvPickList", it is chosen again when the row returns from
  // "AllStr" to that list.
  if (Contains(items, previousChoice)) row->SetValue(previousChoice);
  // The value setting is created or updated from the row's final value and attached afterwards.
  // The remembered copy of the row is attached to the same setting below, so that the copy, the
  // row and the stored choice stay together.
  TPickListValueSetting* valueSetting =
      EnsureRememberedValueSetting(pickListName, row->FIndentLevel, row->FValue);
  row->SetValueSetting(valueSetting);
  RememberSetting(*row);
  if (auto* copy = dynamic_cast<TPickListAnalysisSetting*>(FindRememberedSetting(name, stPicklist)))
    copy->SetValueSetting(valueSetting);
}

// ---- remembered settings

bool TAnalysisPrefModel::IsNotRemembered(const std::string& name) {
  return name == MaxNoOfSitesPerSampleCaption || name == FocalSequenceCaption;
}

// Passing stNone as the kind accepts a setting of any type. The pointer is owned by
// FRememberedSettings and ends with ForgetRememberedSetting or ClearRememberedSettings.
TAnalysisSetting* TAnalysisPrefModel::FindRememberedSetting(const std::string& name,
                                                            TSettingType kind) const {
  if (IsNotRemembered(name)) return nullptr;
  for (const auto& s : FRememberedSettings) {
    if (s->Name() != name || (kind != stNone && s->SettingType() != kind)) continue;
    if (auto* pick = dynamic_cast<TPickListAnalysisSetting*>(s.get())) {
      const TPickListValueSetting* v = RememberedValueSetting(pick->FPickListName);
      if (v && v->FStringValue == pick->FPickListName) pick->SetValue(v->FStringValue);
    }
    return s.get();
  }
  return nullptr;
}

// Keeps the choice under the list's name in addition to the copy of the row. A row without a list
// name has nowhere to store it, so nothing happens.
void TAnalysisPrefModel::StorePickListChoice(const TPickListAnalysisSetting& row) {
  if (row.FPickListName.empty()) return;
  TPickListValueSetting* v = RememberedValueSetting(row.FPickListName);
  if (v == row.ValueSetting() && v) return;  // attached: it follows the row already
  EnsureRememberedValueSetting(row.FPickListName, row.FIndentLevel, row.FValue);
}

// Keeps one entry per name. A copy of the same type is updated in place, which leaves pointers to
// it valid; a copy of another type is dropped and replaced by a clone. That second case arises
// when a caption is a text row in one layout and a pick list in another.
void TAnalysisPrefModel::RememberSetting(const TAnalysisSetting& row) {
  for (auto it = FRememberedSettings.begin(); it != FRememberedSettings.end(); ++it) {
    if ((*it)->Name() != row.Name()) continue;
    if ((*it)->SettingType() == row.SettingType()) {
      // The row may itself be the remembered entry, and then there is nothing to copy.
      if (it->get() == &row) return;
      (*it)->Assign(row);
      if (auto* pick = dynamic_cast<const TPickListAnalysisSetting*>(&row)) StorePickListChoice(*pick);
      return;
    }
    // This erases the element that the iterator stands on, so the loop has to be left at once; the
    // clone is added below.
    ForgetRememberedSetting(row.Name());
    break;
  }
  FRememberedSettings.push_back(row.Clone());
  if (auto* pick = dynamic_cast<const TPickListAnalysisSetting*>(&row)) StorePickListChoice(*pick);
}

void TAnalysisPrefModel::RememberAllSettings() {
  for (const auto& row : FAllSettings) RememberSetting(*row);
}

// Clears the bare pointers to a setting that is about to be destroyed. Both lists are walked
// because rows and remembered copies can each be attached. The comparison is by address, so
// passing a setting that nobody is attached to changes nothing.
void TAnalysisPrefModel::DetachValueSetting(const TAnalysisSetting* setting) {
  for (TSettingList* list : {&FAllSettings, &FRememberedSettings})
    for (const auto& s : *list)
      if (auto* pick = dynamic_cast<TPickListAnalysisSetting*>(s.get()))
        if (pick->ValueSetting() == setting) pick->SetValueSetting(nullptr);
}

// Detaching comes before erasing, or attached pick lists would be left with a dangling pointer.
// The return after the erase is needed because the iterator is no longer valid. An unknown name is
// ignored.
void TAnalysisPrefModel::ForgetRememberedSetting(const std::string& name) {
  for (auto it = FRememberedSettings.begin(); it != FRememberedSettings.end(); ++it)
    if ((*it)->Name() == name) {
      DetachValueSetting(it->get());
      FRememberedSettings.erase(it);
      return;
    }
}

// The rows stay and must let go of the value settings before these are destroyed. The remembered
// pick-list copies need no such step, since they are destroyed in the same clear.
void TAnalysisPrefModel::ClearRememberedSettings() {
  for (const auto& row : FAllSettings)
    if (auto* pick = dynamic_cast<TPickListAnalysisSetting*>(row.get())) pick->SetValueSetting(nullptr);
  FRememberedSettings.clear();
}

// For a pick list the value comes from the choice stored under its list name, not from the copy
// itself, and it counts only while the copy's list has that item. In all other pick-list cases,
// and when nothing is remembered, the result is empty, which callers treat as "no earlier value".
std::string TAnalysisPrefModel::GetRememberedValue(const std::string& name) {
  TAnalysisSetting* copy = FindRememberedSetting(name, stNone);
  if (!copy) return std::string();
  if (auto* pick = dynamic_cast<TPickListAnalysisSetting*>(copy)) {
    const TPickListValueSetting* v = RememberedValueSetting(pick->FPickListName);
    if (!v || !pick->HasItem(v->FStringValue)) return std::string();
    const std::string choice = v->FStringValue;
    pick->SetValue(choice);
    return choice;
  }
  return copy->GetRawValueString();
}

// Drops a remembered row that no longer fits a new list of items, for example a taxon of another
// data file. True means that nothing has to be dropped, including the case where nothing was
// remembered. The choice stored under the pick list's name is not touched here.
bool TAnalysisPrefModel::KeepRememberedPickValue(const std::string& name, const TItems& items) {
  const TAnalysisSetting* copy = FindRememberedSetting(name, stNone);
  if (!copy) return true;
  if (copy->SettingType() == stPicklist && Contains(items, copy->GetRawValueString())) return true;
  ForgetRememberedSetting(name);
  return false;
}

// Changes the remembered copy and not the row. A read-only copy is left alone, so a locked setting
// is not altered by the editor beside it.
void TAnalysisPrefModel::SetRememberedValue(const std::string& name, const std::string& value) {
  TAnalysisSetting* copy = FindRememberedSetting(name, stNone);
  if (copy && !copy->FIsReadOnly) copy->SetStringValue(value);
}

// ---- defaults and limits

std::string TAnalysisPrefModel::GetSettingDefault(const std::string& name,
                                                  const std::string& pickListName) const {
  // Defaults are searched in order: by caption, then those worked out from the operation or the
  // data, then by caption together with the list name. An empty result means "no default", which
  // is how HasSettingDefault tests for it; an entry with an empty text would therefore have no
  // effect.
  struct TDefault {
    const char* Name;
    const char* Value;
  };
  static const TDefault fixed[] = {{SelectCodonPositionsCaption, "True"},
                                   {LabelsToIncludeCaption, "True"},
                                   {SiteCoverageCutoffPercentCaption, "95"},
                                   {GammaParameterCaption, "1"},
                                   {NoOfDiscreteGammaCategoriesCaption, "5"},
                                   {BootstrapReplicatesCaption, "500"},
                                   {NoOfMonteCarloReplicationsCaption, "500"},
                                   {FixedTransitionTransversionRatioCaption, "2"},
                                   {"Search Factor (Min-mini)", "0"},
                                   {MESearchLevelCaption, "1"},
                                   {MPSearchLevelCaption, "1"},
                                   {NoOfInitialTreesRandomAdditionCaption, "10"},
                                   {MaxNoOfTreesToRetainCaption, "100"},
                                   {TreeToUseCaption, "Click here to pick a tree file"},
                                   {InitialTreeFileCaption, "Click here to pick a tree file"},
                                   {MaximumExecutionTimeCaption, "-1"},
                                   {MaxRelativeRateRatioCaption, "20"},
                                   {SampleSizeFactorCaption, "0.9"},
                                   {SubsamplesCaption, "10"},
                                   {ReplicatesSubsampleCaption, "20"},
                                   {TargetPrecisionCaption, "2.5"},
                                   {VerifyResultCaption, "No (faster)"},
                                   {SkipOptimalReplicateCheckCaption, "No"},
                                   {PercentSNVsForIdenticalSequencesCaption, "2"},
                                   {NoOfInitialTreesCaption, "10"},
                                   {AICcThresholdCaption, "5"},
                                   {BICThresholdCaption, "5"},
                                   {ThresholdCaption, "5"}};
  for (const TDefault& d : fixed)
    if (name == d.Name) return d.Value;
  if (name == NumberOfThreadsCaption) return std::to_string(MaxThreadsForOperation(Operation));
  if (name == MaxNoOfSitesPerSampleCaption) return std::to_string(NoOfSites);
  // The larger the data, the smaller the share that is sampled. The bounds are exclusive: 12000
  // sites give "10.0", 10000 give "20.0" and 5000 give "50.0".
  if (name == SubsampleSizePercentCaption) {
    if (NoOfSites > 1000000) return "0.1";
    if (NoOfSites > 100000) return "1.0";
    if (NoOfSites > 10000) return "10.0";
    if (NoOfSites > 5000) return "20.0";
    return "50.0";
  }
  static const TDefault byList[] = {{"DistNucPickList", "Maximum Composite Likelihood"},
                                    {"DistAminoPickList", "Poisson model"},
                                    {"MLNucPickList", "Tamura-Nei model"},
                                    {"DistSynNonsynPickList", "Nei-Gojobori method (Jukes-Cantor)"},
                                    {"DistFisherSelTestModelPickList", "Nei-Gojobori method (Proportion)"},
                                    {"MLAminoPickList", "Jones-Taylor-Thornton (JTT) model"}};
  // The model caption is shared by several lists, so its default needs the list name as well. For
  // a list that is not in this table the row keeps the default item it was given by
  // UpdateModelMethodRow.
  if (name == ModelMethodCaption)
    for (const TDefault& d : byList)
      if (pickListName == d.Name) return d.Value;
  if (name == GapsMissingDataCaption) {
    if (pickListName == "CompPairwisePartialDelPickList") return "Pairwise deletion";
    if (pickListName == "CompAllPartialDelPickList") return "Use all sites";
  }
  return std::string();
}

bool TAnalysisPrefModel::HasSettingDefault(const std::string& name, const std::string& pickListName) const {
  return !GetSettingDefault(name, pickListName).empty();
}

namespace {

struct TLimits {
  const char* Name;
  double Min, Max, Increment;
};

// Minimum, maximum and step by caption. Some figures are not read, because the getters below
// answer first: the maximum of the thread and MP search level rows, the step of
// SubsampleSizePercentCaption and the whole entry of MaxNoOfSitesPerSampleCaption. Changing those
// means changing the getters.
const TLimits kLimits[] = {{GammaParameterCaption, 0.05, 999, 0.1},
                           {NoOfDiscreteGammaCategoriesCaption, 2, 16, 1},
                           {FixedTransitionTransversionRatioCaption, 0.05, 100, 1},
                           {SiteCoverageCutoffPercentCaption, 5, 100, 5},
                           {BootstrapReplicatesCaption, 1, 10000, 100},
                           {NoOfMonteCarloReplicationsCaption, 50, 10000, 100},
                           {MaxNoOfTreesToRetainCaption, 1, 10000, 100},
                           {"Search Factor (Min-mini)", 0, 100, 1},
                           {MESearchLevelCaption, 1, 2, 1},
                           {MPSearchLevelCaption, 1, 3, 1},
                           {NoOfInitialTreesRandomAdditionCaption, 1, 100000, 1},
                           {MaximumExecutionTimeCaption, -1, 2147483647, 1},
                           {NumberOfThreadsCaption, 1, 0, 1},
                           {MaxRelativeRateRatioCaption, 5, 100, 5},
                           {PercentSNVsForIdenticalSequencesCaption, 0, 100, 1},
                           {"Max No. of Bootstrap Sample Sites", 1, 2147483647, 100},
                           {ReplicatesSubsampleCaption, 1, 2147483647, 1},
                           {SubsamplesCaption, 1, 2147483647, 1},
                           {SampleSizeFactorCaption, 0.5, 1, 0.1},
                           {SubsampleSizePercentCaption, 0.1, 100, 0},
                           {MaxNoOfSitesPerSampleCaption, 0, 0, 0},
                           {TargetPrecisionCaption, 0, 2147483647, 2.5},
                           {NoOfInitialTreesCaption, 1, 100, 10},
                           {BICThresholdCaption, 1, 2147483647, 1},
                           {AICcThresholdCaption, 1, 2147483647, 1},
                           {ThresholdCaption, 0, 100, 0.5}};

// Null stands for a caption without limits; the getters then fall back to very wide bounds and a
// step of 1.
const TLimits* LimitsOf(const std::string& name) {
  for (const TLimits& l : kLimits)
    if (name == l.Name) return &l;
  return nullptr;
}

}  // namespace

double TAnalysisPrefModel::GetSettingMin(const std::string& name) const {
  // The least number of sites per sample grows with the square root of the data: 10000 sites give
  // 100, and 10001 give 101 because of the rounding up.
  if (name == MaxNoOfSitesPerSampleCaption) return std::ceil(std::sqrt(static_cast<double>(NoOfSites)));
  const TLimits* l = LimitsOf(name);
  return l ? l->Min : -9999999;
}

double TAnalysisPrefModel::GetSettingMax(const std::string& name) const {
  // The limit depends on the search method row, so that row has to be added before the level row,
  // as AddTreeInferenceRows does. Without the method row the limit is 3.
  if (name == MPSearchLevelCaption)
    return RowValueIn(MPSearchMethodCaption,
                      {"Subtree-Pruning-Regrafting (SPR)", "Tree-Bisection-Reconnection (TBR)"})
               ? 5
               : 3;
  if (name == MaxNoOfSitesPerSampleCaption) return IsPrototyperMode() ? 2147483647 : NoOfSites;
  if (name == NumberOfThreadsCaption) {
    if (IsPrototyperMode()) return 1000000;
    // At least one thread is allowed even if no processor count is reported. With 16 processors a
    // capped operation gets 8 and the others 16; with 4 processors both get 4.
    const int p = std::max(1, GetNumberOfCores());
    return HasEightThreadCap(Operation) ? std::min(p, 8) : p;
  }
  const TLimits* l = LimitsOf(name);
  return l ? l->Max : 2147483647;
}

double TAnalysisPrefModel::GetSettingIncrement(const std::string& name) const {
  if (name == SubsampleSizePercentCaption || name == MaxNoOfSitesPerSampleCaption)
    return CeilPow(NoOfSites, 0.9);
  const TLimits* l = LimitsOf(name);
  return l ? l->Increment : 1;
}

// Says whether AddFloatRow takes limits and a starting value for the caption. The excluded
// captions have limits in the table, so the integer rows still get them from the getters.
bool TAnalysisPrefModel::HasSettingRange(const std::string& name) {
  return LimitsOf(name) && name != MaximumExecutionTimeCaption && name != TargetPrecisionCaption &&
         name != NoOfInitialTreesCaption && name != "Max No. of Bootstrap Sample Sites";
}

// ---- values read by the analysis info

double TAnalysisPrefModel::GetMaxPercentSnvDiff() const {
  Extended v = 0;
  // A missing row reads as an empty text, which is no number, so asking for this value in a layout
  // without the row raises the error too.
  if (!TryStrToFloat(GetRowValue(PercentSNVsForIdenticalSequencesCaption), v))
    throw EKestError("failed to retrieve MaxPercentSnvDiffForIdentSeqs value");
  return v;
}

double TAnalysisPrefModel::GetMaxRelativeRateRatio() const {
  Extended v = 0;
  if (!TryStrToFloat(GetRowValue(MaxRelativeRateRatioCaption), v))
    throw EKestError("Invalid value for Max Relative Rate Ratio. Must be a numeric value");
  return v;
}

// Takes the rows as they are at this moment. DistPack and TreePack load from this text and not
// from the rows, so it has to be rebuilt after a row change before either of them is asked
// anything.
void TAnalysisPrefModel::RebuildSettingsText() {
  FSettingsText.Clear();
  for (const auto& row : FAllSettings) FSettingsText.Add(row->GetNameValueText());
}

// Brings both packs up to date with the rows in one step. The text must be rebuilt first, since
// both loads read it.
void TAnalysisPrefModel::UpdatePacksFromRows() {
  RebuildSettingsText();
  DistPack.LoadFromSettings(Operation, FSettingsText, IsCodingData);
  TreePack.LoadFromSettings(Operation, FSettingsText);
}

// ---- building

void TAnalysisPrefModel::BuildOptionRows() {
  ++FUpdateDepth;
  try {
    // The shown list goes first because it points into the rows. The remembered settings are left
    // alone: the Add methods below take their starting values from them.
    FShownSettings.clear();
    FAllSettings.clear();
    DistPack.Clear();
    Panels[rpCodonPositions].Enabled = true;
    HasSeqData = IsNucData || IsAminoData;

    // The order of these calls is the order of the rows in the dialog, and some sections read rows
    // of earlier ones. AddSystemResourceRows, for instance, looks at the bootstrap row to decide
    // about threads, and AddDataSubsetRows looks at the chosen phylogeny test.
    AddAnalysisRows();
    AddScopeRows();
    AddPhylogenyTestRows();
    AddVarianceRows();
    AddSubstitutionModelRows();
    if (HasSeqData) AddDataSubsetRows();
    AddTreeInferenceRows();
    AddSimilarityCutoffRows();
    AddSystemResourceRows();

    // The second pass starts when the rows of all sections exist, since states depend on rows from
    // other sections. UpdateThreadRows comes late because it follows the bootstrap row, whose
    // state is settled by the calls before it.
    UpdateScopeRows();
    UpdatePhylogenyTestRows();
    RestoreVarianceRows();
    UpdateDataSubsetRows();
    UpdateSubstitutionRows(SubstitutionsTypeCaption);
    UpdateTreeInferenceRows();
    UpdateClockRows();
    RestoreSimilarityCutoff();
    UpdateThreadRows();
    RefreshShownRows();
    PlaceEditorPanels();
    SetHelpContextForOperation();

    // The Z-test's variance method depends on the scope, which DistPack knows only after loading
    // the settled rows. The pack is therefore loaded again before UpdateVarianceRows asks it.
    if (Operation == dtdoSelectionZTest) {
      RebuildSettingsText();
      DistPack.LoadFromSettings(Operation, FSettingsText, IsCodingData);
      UpdateVarianceRows();
    }
  } catch (const std::exception& e) {
    // An error ends the build but not the dialog: it is shown, and the rows made so far are still
    // laid out below.
    UI().ShowErrorMessage(std::string("Oh no! An error  occurred when setting up the options dialog: ") +
                          e.what());
  }
  // Set to zero and not counted down, because an exception inside UpdateSubstitutionRows skips
  // that method's own decrement. The rows are then refreshed once more, so that changes made after
  // the first refresh, or before an error, are seen.
  FUpdateDepth = 0;
  RefreshShownRows();
  PlaceEditorPanels();
}

// Must run after rows were added, replaced or switched, since the list holds bare pointers and
// visibility is decided here. A row is shown when it is both visible and applicable; being
// read-only does not hide it.
void TAnalysisPrefModel::RefreshShownRows() {
  FShownSettings.clear();
  for (const auto& row : FAllSettings)
    if (row->FIsVisible && row->IsApplicable()) FShownSettings.push_back(row.get());
}

// Ties each editor panel to the row with its caption by position in FShownSettings, so
// RefreshShownRows has to run first. A panel without a shown row gets -1 and is hidden, which also
// overrides the visibility set by UpdateSubsamplePanel.
void TAnalysisPrefModel::PlaceEditorPanels() {
  for (TRowPanel& panel : Panels) {
    panel.ShownRow = -1;
    for (size_t i = 0; i < FShownSettings.size(); ++i)
      if (FShownSettings[i]->Name() == panel.Caption) panel.ShownRow = static_cast<int>(i);
    panel.Visible = panel.ShownRow >= 0;
  }
}

// The groups are tested from top to bottom and the first match counts. An operation that no branch
// names gets the last number, so a new analysis needs an entry here to open its own help topic.
void TAnalysisPrefModel::SetHelpContextForOperation() {
  const TDistTreeDlgOption op = Operation;
  if (IsDistanceOperation(op) ||
      In(op, {dtdoMCLTsTvBias, dtdoOLSComputeUserTreeBLens, dtdoRizIvozLS, dtdoRidtLS}))
    FHelpContext = 2502;
  else if (op == dtdoSelectionExactTest)
    FHelpContext = 2505;
  else if (op == dtdoSelectionZTest)
    FHelpContext = 2506;
  else if (op == dtdoTajimaNeutralityTest)
    FHelpContext = 3040;
  else if (op == dtdoTajimaClockTest)
    FHelpContext = 3038;
  else if (IsCompositionOperation(op))
    FHelpContext = 2507;
  else if (op == dtdoNJTree || op == dtdoUPGMATree)
    FHelpContext = 2503;
  else if (op == dtdoMETree)
    FHelpContext = 2504;
  else if (In(op, {dtdoMPTree, dtdoMPInferAncSeq, dtdoMPComputeUserTreeBLens}))
    FHelpContext = 2501;
  else if (In(op, {dtdoMLClockTest, dtdoMLModelTest, dtdoMLDorirOzodu, dtdoMLTree, dtdoMLIQTree,
                   dtdoMLInferAncSeq, dtdoMLInferAncSeqVorel, dtdoMLTsTvBias, dtdoMLGammRates,
                   dtdoMLInferSiteBySiteRates, dtdoMLComputeUserTreeBLens, dtdoRizIvozML, dtdoDeduRodaML,
                   dtdoRidtML}))
    FHelpContext = 2585;
  else if (op == dtdoMLCodonOmega)
    FHelpContext = 2588;
  else
    FHelpContext = 6010;
}

// Reacts to an edit by updating the rows that depend on the caption. Calls before the rows exist,
// with an empty caption or for a row outside the layout are ignored. The shown list and the panels
// are renewed at the end, because nearly any branch can switch rows on or off.
void TAnalysisPrefModel::OnOptionValueChanged(const std::string& caption) {
  if (FAllSettings.empty() || caption.empty() || !HasRow(caption)) return;
  ++FUpdateDepth;
  try {
    if (caption == GapsMissingDataCaption) {
      const bool partial = RowValueIs(GapsMissingDataCaption, "Partial deletion");
      SetRowState(SiteCoverageCutoffPercentCaption, !partial, partial);
    } else if (caption == RatesAmongSitesCaption) {
      OnRatesAmongSitesChanged();
    } else if (caption == TestOfPhylogenyCaption || caption == VarianceEstimationMethodCaption ||
               caption == ApproachCaption) {
      OnTestOfPhylogenyChanged(caption);
    } else if (caption == SubstitutionsTypeCaption) {
      // The data subset rows and the genetic code follow the substitution type first;
      // UpdateSubstitutionRows then reloads DistPack and settles the model, rates and variance
      // from it.
      UpdateDataSubsetRows();
      UpdateGeneticCodeRow();
      UpdateSubstitutionRows(caption);
    } else if (caption == ModelMethodCaption || caption == SubstitutionsToIncludeCaption) {
      UpdateSubstitutionRows(caption);
    } else if (caption == MEHeuristicMethodCaption || caption == MPSearchMethodCaption ||
               caption == MLHeuristicMethodCaption) {
      UpdateTreeInferenceRows();
    } else if (caption == InitialTreeForMLCaption) {
      const bool fromFile = RowValueIs(InitialTreeForMLCaption, "Use tree from file");
      SetRowState(InitialTreeFileCaption, !fromFile, fromFile);
      UpdateInitialTreeRows();
    } else if (caption == TreeToUseCaption) {
      UpdateScopeRows();
    } else if (caption == ScopeCaption) {
      // A new scope can change whether an analytical variance is available, and that answer comes
      // from DistPack, so the pack is reloaded before the variance rows are updated.
      RebuildSettingsText();
      DistPack.LoadFromSettings(Operation, FSettingsText, IsCodingData);
      UpdateVarianceRows();
    } else if (caption == AssumeMolecularClockCaption) {
      UpdateClockRows();
    } else if (caption == LabelledSitesCaption) {
      OnLabelledSitesChanged();
    }
    if (Operation == dtdoMLModelTest) UpdateModelSelectionRows();
    RefreshShownRows();
    PlaceEditorPanels();
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(std::string("Oh no! An error occurred when updating settings: ") + e.what());
  }
  --FUpdateDepth;
}

// ---- analysis, scope, tree and RizIvoz rows

void TAnalysisPrefModel::AddAnalysisRows() {
  FSummaryCaption = OperationTypeString(Operation);
  AddHeaderRow(AnalysisCaption);
  // These analyses state their method at the top. Operations that are not listed here can get a
  // method row from AddPhylogenyTestRows, so both places have to be looked at when the method text
  // of an analysis changes.
  if (In(Operation, {dtdoMLClockTest, dtdoMLModelTest, dtdoMLInferAncSeq, dtdoMLGammRates,
                     dtdoMLInferSiteBySiteRates, dtdoMLComputeUserTreeBLens, dtdoRizIvozML,
                     dtdoMLInferAncSeqVorel, dtdoDeduRodaML, dtdoEpML, dtdoRidtML}))
    AddStringRow(StatisticalMethodCaption, "Maximum Likelihood");
}

void TAnalysisPrefModel::AddScopeRows() {
  // Operations with a fixed scope are answered from this table and leave the method there. What
  // follows handles the ones with a choice of scope or a tree; an operation that fits none of it
  // gets no scope row.
  struct TScope {
    TDistTreeDlgOption Op;
    const char* Scope;
  };
  static const TScope scopes[] = {{dtdoPairwiseDist, "Pairs of taxa"},
                                  {dtdoOverallMean, "Overall Mean"},
                                  {dtdoWithinGroupMean, "Within group average"},
                                  {dtdoBetweenGroupMean, "Between group average"},
                                  {dtdoNetGroupMean, "Net between group average"},
                                  {dtdoAvgDiversityWithinSubPops, "Average within subpopulation"},
                                  {dtdoAvgDiversityForEntirePop, "Average for overall population"},
                                  {dtdoInterPopDiversity, "Interpopulation diversity"},
                                  {dtdoPropOfInterPopDiversity, "Proportion of Interpopulation diversity"},
                                  {dtdoSelectionExactTest, "In Sequence Pairs"},
                                  {dtdoCompositionDistance, "In Sequence Pairs"},
                                  {dtdoDisparityIndex, "In Sequence Pairs"},
                                  {dtdoDisparityIndexTest, "In Sequence Pairs"},
                                  {dtdoTajimaNeutralityTest, "All Selected Taxa"},
                                  {dtdoMCLComputePattern, "All Selected Taxa"},
                                  {dtdoMCLTsTvBias, "All Selected Taxa"},
                                  {dtdoNJTree, "All Selected Taxa"},
                                  {dtdoMETree, "All Selected Taxa"},
                                  {dtdoUPGMATree, "All Selected Taxa"}};
  for (const TScope& s : scopes)
    if (s.Op == Operation) {
      AddStringRow(ScopeCaption, s.Scope);
      return;
    }
  if (Operation == dtdoSelectionZTest) {
    // Averaging within groups is offered when the data has groups. The two lists have different
    // names, so the choice made with groups does not replace the one made without.
    if (HasSelectionGroups)
      AddPickListRow(ScopeCaption, {"In Sequence Pairs", "Average within Groups", "Overall Average"},
                     "SelWithGpPickList");
    else
      AddPickListRow(ScopeCaption, {"In Sequence Pairs", "Overall Average"}, "SelWithNoGpPickList");
    AddPickListRow(TestHypothesisHAAlternativeCaption,
                   {"Neutrality (HA: dN =/= dS)", "Positive selection (HA: dN  > dS)",
                    "Purifying selection (HA: dN < dS)"},
                   "SelTestHypoPickList");
  } else if (Operation == dtdoTajimaClockTest) {
    AddStringRow(ScopeCaption, "For 3 chosen sequences");
    AddHeaderRow("Choose Taxa Triplet");
    AddTaxonRows();
  } else if (Operation == dtdoSiteCoverage) {
    AddStringRow(ScopeCaption, "All Selected Taxa");
    AddStringRow(TreeToUseCaption, "Use tree from file");
    AddStringRow(UserTreeFileCaption, UserTreeFile, false, true, UserTreeFile);
  } else if (HasOperationFlags(Operation, kOpAutomaticTree)) {
    AddAutomaticTreeRows();
  } else if (HasOperationFlags(Operation, kOpUserTree)) {
    AddUserTreeRows();
  }
}

void TAnalysisPrefModel::AddTaxonRows() {
  if (IsPrototyperMode()) {
    AddStringRow(TaxonACaption, "Ingroup - first sequence in data file");
    AddStringRow(TaxonBCaption, "Ingroup - second sequence in data file");
    AddStringRow(OutgroupCaption, "Outgroup - third sequence in data file");
    return;
  }
  const char* const rows[3][2] = {{TaxonACaption, "TaxaNamesPickListA"},
                                  {TaxonBCaption, "TaxaNamesPickListB"},
                                  {OutgroupCaption, "TaxaNamesPickListC"}};
  // Taxa remembered from other data are dropped before the rows are made, since AddPickListRow and
  // UpdateTajimaTaxa work from the remembered choices.
  for (const auto& r : rows) KeepRememberedPickValue(r[0], FTaxaNames);
  for (int i = 0; i < 3; ++i) {
    // Has to be asked before AddPickListRow, which creates the value setting when there is none
    // and would make the answer true each time.
    const bool hadChoice = RememberedValueSetting(rows[i][1]) != nullptr;
    TPickListAnalysisSetting* row = AddPickListRow(rows[i][0], FTaxaNames, rows[i][1], std::string(), true);
    // The starting taxa become the remembered choices only when there were none; earlier choices stay for
    // the taxa update that follows.
    TPickListValueSetting* mirror = row->ValueSetting();
    // While detached, the row can be set to its starting taxon without overwriting the stored
    // choice. It is attached again two lines below, so that later edits are stored. The rows start
    // on taxa 0, 1 and 2; with fewer taxa a row keeps its first value.
    if (hadChoice) row->SetValueSetting(nullptr);
    if (i < static_cast<int>(FTaxaNames.size())) row->SetValue(FTaxaNames[static_cast<size_t>(i)]);
    row->SetValueSetting(mirror);
  }
}

void TAnalysisPrefModel::AddAutomaticTreeRows() {
  if (IsPrototyperMode()) {
    AddPickListRow(TreeToUseCaption, {"Automatic (Neighbor-joining tree)", "Use tree from file"},
                   "TreeToUsePickList");
  } else {
    AddPickListRow(TreeToUseCaption,
                   {"Automatic (Neighbor-joining tree)", "Use tree from file", "Use Topology Editor"},
                   "TreeToUsePickList");
    if (Operation == dtdoMLInferSiteBySiteRates)
      AddPickListRow(TreeContainsTimesCaption, kYesNo, "YesNoPickList",
                     "If times are given, they will be used to calculate absolute site-by-site rates");
  }
  // The file row starts switched off because the first choice is the automatic tree.
  // UpdateScopeRows turns it on when "Use tree from file" is chosen.
  AddStringRow(UserTreeFileCaption, NotApplicableStr, true, false);
}

void TAnalysisPrefModel::AddUserTreeRows() {
  const bool prototype = IsPrototyperMode();
  if (prototype)
    AddStringRow(TreeToUseCaption, "Use tree from file");
  else if (In(Operation, {dtdoRizIvozML, dtdoRizIvozLS, dtdoDeduRodaML, dtdoEpML, dtdoRidtML, dtdoRidtLS}))
    AddStringRow(TreeToUseCaption, UserTreeEdited ? "Use Topology Editor" : "Use tree from file");
  else
    AddPickListRow(TreeToUseCaption, {"Use tree from file", "Use Topology Editor"}, "Use tree from file");
  if (!prototype) AddStringRow(UserTreeFileCaption, NotApplicableStr, UserTreeEdited, !UserTreeEdited);
  if (IsDeveloper() && Operation != dtdoEpML)
    AddPickListRow(KeepUserTreeBranchLengthsCaption, {"Yes", "No"}, "KeepUserTreeBLensPickList");
  if (Operation == dtdoEpML) {
    // Times can be read from a tree file only, so the row is left out when the tree was edited.
    // UpdateScopeRows makes the same test before it restores the row.
    if (!UserTreeEdited)
      AddPickListRow(
          UseTimesFromTreeFileCaption, kYesNo, "YesNoPickList",
          "If a rooted ultra-metric tree with times is provided, those times can be used for weighting "
          "mean posterior probabilities");
    // The taxa are passed as whole items, and the caption is one that IsNotRemembered names, so
    // the focal sequence starts afresh with the data of each build.
    AddPickListRow(FocalSequenceCaption, FTaxaNames, "FTaxaPickList",
                   "The focal species or sequence for which evolutionary probabilities are to be computed",
                   true);
  }
  AddRizIvozRows();
}

void TAnalysisPrefModel::AddRizIvozRows() {
  const TDistTreeDlgOption op = Operation;
  if (In(op, {dtdoMLClockTest, dtdoMLClockTestLocal, dtdoRizIvozML, dtdoRizIvozBLens, dtdoRizIvozLS,
              dtdoDeduRodaBlens, dtdoDeduRodaML, dtdoEpML, dtdoRidtML, dtdoRidtLS, dtdoRidtBlens}))
    AddHeaderRow("Rizivoz Settings");
  if (op == dtdoMLClockTest) {
    AddStringRow(ClockTypeCaption, "Global clocks");
  } else if (op == dtdoRizIvozML) {
    AddStringRow(ClockTypeCaption, "Relative Rates");
    // With subsampling the variance method is a choice and brings its own rows; without it the
    // analytical method is stated as fixed text. UpdateClockRows relies on the same caption in
    // both cases.
    if (IsSubsamplingEnabled()) {
      AddRizIvozSubsamplingRows();
    } else {
      AddStringRow(VarianceEstimationMethodCaption, "Analytical method");
      AddStringRow(StatisticalMethodCaption, "Maximum Likelihood");
    }
  } else if (op == dtdoRizIvozLS || op == dtdoRidtLS) {
    AddStringRow(ClockTypeCaption, "Relative Rates");
  } else if (op == dtdoDeduRodaML) {
    AddStringRow(ClockTypeCaption, "Relative Rate Framework");
  } else if (op == dtdoRidtML) {
    AddStringRow(ClockTypeCaption, "Relative Rates");
    AddStringRow(VarianceEstimationMethodCaption, "Analytical method");
  }
  if (IsDeveloper() || IsPrototyperMode()) AddIntegerRow(MaxRelativeRateRatioCaption);
}

void TAnalysisPrefModel::AddRizIvozSubsamplingRows() {
  const bool prototype = IsPrototyperMode();
  AddPickListRow(
      VarianceEstimationMethodCaption, {"Analytical method", "Subsampling (fast)"}, "StdErrLbsAnalPickList",
      "Node height variance can be estimated using either the analytical method or using the Little "
      "Bootstraps sub-sampling method");
  AddIntegerRow(
      SubsamplesCaption, false, true,
      "Defines the maximum number of sub-samples that will be used. The starting number of sub-samples is 5");
  AddIntegerRow(ReplicatesSubsampleCaption, false, true,
                "Defines the maximum number of replicates to use for each sub-sample. The starting number of "
                "replicates is 10");
  // The percentage depends on real data, so in prototype mode the row is read-only and not
  // applicable.
  AddFloatRow(
      SubsampleSizePercentCaption, prototype, !prototype,
      "Defines the percentage of sites to sample (without replacement) for each sub-sample. Alternatively, "
      "you can use \"Sample Size Factor\" instead");
  if (IsDeveloper()) {
    AddIntegerRow(MaxNoOfSitesPerSampleCaption, prototype, !prototype, kMaxSitesDynamicHint);
    AddFloatRow(SampleSizeFactorCaption, false, true, kSampleSizeFactorHint);
    AddPickListRow(TargetPrecisionCaption, {"1", "2.5"}, "TargetPrecStdDevPickList", kTargetPrecisionHint);
    AddPickListRow(SkipOptimalReplicateCheckCaption, kYesNo, "YesNoPickList", kSkipReplicateCheckHint);
  }
  AddPickListRow(
      VerifyResultCaption, {"No (faster)", "Yes (more accurate)"}, "YesNoFastSlowPickList",
      "After the calculation is complete, double the number of sites used and recalculate results");
  // Needs both the percentage row and the factor row, so it comes after them. The factor row
  // exists in developer mode alone, and there the percentage is derived from it.
  if (IsDeveloper()) SyncSubsampleSizeFromFactor();
}

void TAnalysisPrefModel::UpdateScopeRows() {
  // Lets one update run at a time: a call that arrives while rows are being set here returns at
  // once. The counter is taken back at the end.
  if (FScopeUpdates > 0) return;
  ++FScopeUpdates;
  const TDistTreeDlgOption op = Operation;
  const bool prototype = IsPrototyperMode();
  if (op == dtdoSelectionZTest) {
    RestoreRow(ScopeCaption);
    RestoreRow(TestHypothesisHAAlternativeCaption);
  } else if (op == dtdoTajimaClockTest) {
    UpdateTajimaTaxa();
  } else if (HasOperationFlags(op, kOpUserTree) || op == dtdoSiteCoverage) {
    // For these operations the tree file was chosen before the dialog opened, so the row shows
    // UserTreeFile and not a remembered path.
    const bool fixedFile =
        In(op, {dtdoRizIvozML, dtdoRizIvozBLens, dtdoRizIvozLS, dtdoDeduRodaBlens, dtdoDeduRodaML, dtdoRidtML,
                dtdoRidtLS, dtdoRidtBlens, dtdoLbsTiming, dtdoEpML, dtdoSiteCoverage, dtdoLbsAnalyzeTree});
    if (fixedFile && !prototype && !UserTreeEdited) {
      SetRowValue(UserTreeFileCaption, UserTreeFile);
    } else if (RowValueIs(TreeToUseCaption, "Use tree from file") && !prototype) {
      // A remembered path counts only while the file exists. Otherwise the row becomes empty, so
      // that the user has to pick a file and does not start with one that is gone.
      const std::string remembered = GetRememberedValue(UserTreeFileCaption);
      SetRowValue(UserTreeFileCaption, FileExists(remembered) ? remembered : std::string());
      if (IsDeveloper() && op != dtdoEpML) RestoreRow(KeepUserTreeBranchLengthsCaption);
      if (op == dtdoEpML && !UserTreeEdited) RestoreRow(UseTimesFromTreeFileCaption);
    } else if (!RowValueIs(TreeToUseCaption, "Use tree from file")) {
      SetRowValue(UserTreeFileCaption, NotApplicableStr);
      if (IsDeveloper() && op != dtdoEpML) SetRowValue(KeepUserTreeBranchLengthsCaption, NotApplicableStr);
    }
  } else if (HasOperationFlags(op, kOpAutomaticTree)) {
    // In prototype mode the times row is on whatever the tree choice is, while the file row is
    // left alone. In normal use the file row shows UserTreeFile if that file exists, and both rows
    // go off again for the automatic tree and the editor.
    if (RowValueIs(TreeToUseCaption, "Use tree from file") || prototype) {
      SetRowOn(TreeContainsTimesCaption);
      if (!prototype) {
        SetRowValue(UserTreeFileCaption, FileExists(UserTreeFile) ? UserTreeFile : std::string());
        SetRowOn(UserTreeFileCaption);
      }
    } else {
      SetRowValue(UserTreeFileCaption, NotApplicableStr);
      SetRowOff(UserTreeFileCaption);
      SetRowOff(TreeContainsTimesCaption);
    }
  } else if (In(op, {dtdoNJTree, dtdoMETree, dtdoUPGMATree})) {
    RestoreRow(ScopeCaption);
  }
  --FScopeUpdates;
}

// Picks three different taxa from the remembered names. A name that is not in the data counts as
// -1, and the gaps are filled with the lowest free positions. Prototype mode has no taxa and
// writes fixed texts instead.
void TAnalysisPrefModel::UpdateTajimaTaxa() {
  if (IsPrototyperMode()) {
    SetRowValue(TaxonACaption, "Ingroup - first sequence in data file");
    SetRowValue(TaxonBCaption, "Ingroup - second sequence in data file");
    SetRowValue(OutgroupCaption, "Outgroup - third sequence in data file");
    return;
  }
  auto indexOf = [this](const std::string& name) {
    auto it = std::find(FTaxaNames.begin(), FTaxaNames.end(), name);
    return name.empty() || it == FTaxaNames.end() ? -1 : static_cast<int>(it - FTaxaNames.begin());
  };
  int a = indexOf(GetRememberedValue(TaxonACaption));
  int b = indexOf(GetRememberedValue(TaxonBCaption));
  int c = indexOf(GetRememberedValue(OutgroupCaption));
  // Nothing usable is remembered: the first three taxa are taken, with the third as the outgroup.
  if (a == -1 && b == -1 && c == -1) {
    a = 0;
    b = 1;
    c = 2;
  }
  // Two rows with the same taxon are both cleared and chosen anew, while the third keeps its
  // taxon. With A and B on 3 and the outgroup on 0, A and B become -1; A then gets 1, the lowest
  // position besides 0, and B gets 2.
  if (a == b)
    a = b = -1;
  else if (b == c)
    b = c = -1;
  else if (a == c)
    a = c = -1;
  // The search has to skip two positions at most, so it ends at 0, 1 or 2. A partner that is still
  // -1 blocks nothing.
  auto smallestNotIn = [](int x, int y) {
    int i = 0;
    while (i == x || i == y) ++i;
    return i;
  };
  if (a == -1) a = smallestNotIn(b, c);
  if (b == -1) b = smallestNotIn(a, c);
  if (c == -1) c = smallestNotIn(a, b);
  const int n = static_cast<int>(FTaxaNames.size());
  // The size check covers data with fewer than three taxa: a row whose position does not exist
  // keeps its text.
  if (a < n) SetRowValue(TaxonACaption, FTaxaNames[static_cast<size_t>(a)]);
  if (b < n) SetRowValue(TaxonBCaption, FTaxaNames[static_cast<size_t>(b)]);
  if (c < n) SetRowValue(OutgroupCaption, FTaxaNames[static_cast<size_t>(c)]);
}

void TAnalysisPrefModel::UpdateClockRows() {
  // The clock type is locked in either case; the molecular clock choice decides just whether it
  // applies. HasRow comes first because the negated test would also be true in a layout without
  // these rows.
  if (HasRow(ClockStringencyTypeCaption))
    SetRowState(ClockStringencyTypeCaption, true, !RowValueIs(AssumeMolecularClockCaption, "No"));
  if (In(Operation, {dtdoRizIvozML, dtdoDeduRodaML, dtdoRidtML}) && HasRow(VarianceEstimationMethodCaption)) {
    RestoreRow(VarianceEstimationMethodCaption);
    // "Bootstrap method" belongs to the distance analyses and can come in through the value
    // remembered under the same caption. These analyses do not offer it, so the row goes back to
    // the analytical method.
    if (RowValueIs(VarianceEstimationMethodCaption, "Bootstrap method") &&
        HasRow(BootstrapReplicatesCaption)) {
      SetRowValue(VarianceEstimationMethodCaption, "Analytical method");
      RestoreRow(BootstrapReplicatesCaption);
    }
    if (Operation == dtdoRizIvozML) UpdateSubsamplingRows();
  }
  if (IsDeveloper() || IsPrototyperMode()) RestoreRow(MaxRelativeRateRatioCaption);
}

// ---- phylogeny test, variance and subsampling rows

void TAnalysisPrefModel::AddPhylogenyTestRows() {
  const TDistTreeDlgOption op = Operation;
  // The replicate count starts switched off because the first test is "None".
  // UpdatePhylogenyTestRows turns it on when the restored choice needs it.
  auto bootstrapRows = [this](const TItems& tests, const char* list) {
    AddHeaderRow(PhylogenyTestCaption);
    AddPickListRow(TestOfPhylogenyCaption, tests, list);
    AddIntegerRow(BootstrapReplicatesCaption, true, false);
  };
  const TItems njTests = {"None", "Bootstrap method", "Interior-branch test"};
  const TItems bootTests = {"None", "Bootstrap method"};
  switch (op) {
    case dtdoNJTree:
    case dtdoMETree:
      AddStringRow(StatisticalMethodCaption,
                   op == dtdoNJTree ? "Neighbor-joining" : "Minimum Evolution method");
      // The tests work on sites of the alignment, so a distance matrix gets the method row without
      // them.
      if (HasSeqData) bootstrapRows(njTests, "TestBootIntBranchPickList");
      break;
    case dtdoUPGMATree:
      AddStringRow(StatisticalMethodCaption, "UPGMA");
      if (HasSeqData) bootstrapRows(bootTests, "TestBootPickList");
      break;
    case dtdoMPTree:
      AddStringRow(StatisticalMethodCaption, "Maximum Parsimony");
      bootstrapRows(bootTests, "TestBootPickList");
      break;
    case dtdoMPInferAncSeq:
    case dtdoMPComputeUserTreeBLens:
    case dtdoMPInferAncSeqVorel:
      AddStringRow(StatisticalMethodCaption, "Maximum Parsimony");
      break;
    case dtdoMLIQTree:
      AddStringRow(StatisticalMethodCaption, "Maximum Likelihood");
      AddHeaderRow(PhylogenyTestCaption);
      break;
    case dtdoMLTree:
    case dtdoLbsInference:
      AddStringRow(StatisticalMethodCaption, "Maximum Likelihood");
      AddHeaderRow(PhylogenyTestCaption);
      AddMLTestRows();
      break;
    case dtdoOLSInteriorBranchTest:
      AddStringRow(StatisticalMethodCaption, "Ordinary Least Squares");
      AddHeaderRow(PhylogenyTestCaption);
      AddStringRow(TestOfPhylogenyCaption, "Interior-branch test", false, true);
      AddIntegerRow(BootstrapReplicatesCaption, true, true);
      break;
    case dtdoMCLComputePattern:
    case dtdoMCLTsTvBias:
      AddStringRow(StatisticalMethodCaption, "Maximum Composite Likelihood");
      break;
    case dtdoOLSComputeUserTreeBLens:
    case dtdoRizIvozLS:
    case dtdoRidtLS:
      AddStringRow(StatisticalMethodCaption, "Ordinary Least Squares");
      break;
    case dtdoDeduRodaML:
      AddStringRow(StatisticalMethodCaption, "Deduroda (ML)");
      break;
    case dtdoEpML:
      AddStringRow(StatisticalMethodCaption, "Bayesian/Rizivoz");
      break;
    case dtdoMLModelTest:
      AddModelSelectionRows();
      break;
    case dtdoMLTsTvBias:
    case dtdoMLGammRates:
    case dtdoMLComputeUserTreeBLens:
      // Without subsampling these analyses have nothing to choose here and get no approach row.
      if (IsSubsamplingEnabled()) AddUserTreeSubsamplingRows();
      break;
    default:
      break;
  }
}

void TAnalysisPrefModel::AddMLTestRows() {
  const bool prototype = IsPrototyperMode();
  // The two lists call adaptive bootstrap "(medium)" and "(fast)". Other methods compare these
  // texts literally, among them UpdatePhylogenyTestRows, OnTestOfPhylogenyChanged and
  // UpdateSubsamplingRows, so rewording a choice means changing it there as well.
  if (IsSubsamplingEnabled()) {
    AddPickListRow(
        TestOfPhylogenyCaption,
        {"None", "Standard Bootstrap (slow)", "Adaptive Bootstrap (medium)", "Little Bootstraps (fast)"},
        "LittleBootPickList");
    AddIntegerRow(BootstrapReplicatesCaption, true, false);
    AddIntegerRow(
        SubsamplesCaption, false, true,
        "Defines the maximum number of sub-samples that will be used (default is 10). The starting number "
        "of sub-samples is 3");
    AddIntegerRow(
        ReplicatesSubsampleCaption, false, true,
        "Defines the maximum number of replicates to use for each sub-sample (default is 10). The starting "
        "number of replicates is 3");
    AddFloatRow(SubsampleSizePercentCaption, prototype, !prototype,
                "Defines the target percentage of site patterns to include in each sub-sample");
    if (IsDeveloper()) {
      AddIntegerRow(
          MaxNoOfSitesPerSampleCaption, prototype, !prototype,
          "Defines the maximum number of sites to sample (without replacement) for each sub-sample");
      AddFloatRow(SampleSizeFactorCaption, true, false, kSampleSizeFactorHint);
      AddPickListRow(TargetPrecisionCaption, {"1", "2.5"}, "TargetPrecStdDevPickList", kTargetPrecisionHint);
      AddPickListRow(SkipOptimalReplicateCheckCaption, kYesNo, "YesNoPickList", kSkipReplicateCheckHint);
    }
    AddPickListRow(
        VerifyResultCaption, {"No (faster)", "Yes (more accurate)"}, "YesNoFastSlowPickList",
        "After the calculation is complete, double the number of sites used and recalculate results to "
        "check the effect of increasing site coverage");
    if (IsDeveloper()) SyncSubsampleSizeFromFactor();
  } else {
    AddPickListRow(TestOfPhylogenyCaption, {"None", "Standard Bootstrap (slow)", "Adaptive Bootstrap (fast)"},
                   "StdAdaptiveBootPickList");
    AddIntegerRow(BootstrapReplicatesCaption, false, true);
  }
  // Made in both layouts, since either offers an adaptive bootstrap. UpdateSubsamplingRows
  // switches it off when another test is chosen.
  AddFloatRow(ThresholdCaption, false, true,
              "Target precision for all bootstrap values when using adaptive bootstrap");
}

void TAnalysisPrefModel::AddModelSelectionRows() {
  const bool prototype = IsPrototyperMode();
  AddHeaderRow(ScopeCaption);
  // The approach texts are matched word for word by UpdateModelSelectionRows, which raises an
  // error for one it does not know when subsampling is enabled. The separate list names keep the
  // remembered choices of the two layouts apart.
  if (IsSubsamplingEnabled()) {
    AddPickListRow(
        ApproachCaption, {"DorirOzodu (fast)", "Filtered (medium)", "Full (slow)"},
        "opsModelSelectionApproachPickList",
        "Use the full sequence alignment data or subsamples of the data (for alignments with large numbers "
        "of sites");
    AddFloatRow(SubsampleSizePercentCaption, prototype, !prototype,
                "Defines the target percentage of site patterns to sample for each sub-sample");
    AddPickListRow(
        VerifyResultCaption, {"No (faster)", "Yes (more accurate)"}, "YesNoFastSlowPickList",
        "Iteratively increase the number of site patterns used and redo model selection until results have "
        "coalesced");
  } else {
    AddPickListRow(ApproachCaption, {"Full (slow)", "Filtered (fast)"},
                   "opsModelSelectionApproachPickListKest12",
                   "Analyze all available models or adaptively filter sub-optimal derivative models.");
  }
  AddIntegerRow(
      BICThresholdCaption, false, true,
      "Models whose difference in BIC value from the best model is greater than this value are discarded");
  AddIntegerRow(
      AICcThresholdCaption, false, true,
      "Models whose difference in AICc value from the best model is greater than this value are discarded");
}

void TAnalysisPrefModel::AddUserTreeSubsamplingRows() {
  const bool prototype = IsPrototyperMode();
  AddHeaderRow(ScopeCaption);
  AddPickListRow(ApproachCaption, {"Standard (slow)", "Subsampling (fast)"}, "LittleBootUserTreePickList");
  // Sub-sample and replicate counts are offered for branch lengths alone. That is why
  // OnTestOfPhylogenyChanged has a branch of its own for the other analyses that come through
  // here.
  if (Operation == dtdoMLComputeUserTreeBLens) {
    AddIntegerRow(
        SubsamplesCaption, false, true,
        Format("Defines the maximum number of sub-samples that will be used. The starting number of "
               "sub-samples is %d",
               3));
    AddIntegerRow(
        ReplicatesSubsampleCaption, false, true,
        Format("Defines the maximum number of replicates to use for each sub-sample. The starting number of "
               "replicates is %d",
               5));
  }
  AddFloatRow(SubsampleSizePercentCaption, prototype, !prototype,
              "Defines the percentage of sites to sample (without replacement) for each sub-sample.");
  if (IsDeveloper()) {
    AddIntegerRow(MaxNoOfSitesPerSampleCaption, prototype, !prototype, kMaxSitesDynamicHint);
    AddFloatRow(SampleSizeFactorCaption, false, true, kSampleSizeFactorHint);
    AddPickListRow(TargetPrecisionCaption, {"1", "2.5"}, "TargetPrecStdDevPickList", kTargetPrecisionHint);
    AddPickListRow(SkipOptimalReplicateCheckCaption, kYesNo, "YesNoPickList", kSkipReplicateCheckHint);
    SyncSubsampleSizeFromFactor();
  }
}

void TAnalysisPrefModel::AddVarianceRows() {
  if (IsDistanceOperation(Operation)) {
    AddHeaderRow(EstimateVarianceCaption);
    AddPickListRow(VarianceEstimationMethodCaption, {"None", "Bootstrap method"}, "StdErrBootPickList");
    AddIntegerRow(BootstrapReplicatesCaption, true, true);
  } else if (Operation == dtdoSelectionZTest) {
    // The method is a text and not a list because the user does not choose it: UpdateVarianceRows
    // sets the analytical or the bootstrap method from the scope.
    AddHeaderRow(EstimateVarianceCaption);
    AddStringRow(VarianceEstimationMethodCaption, "Analytical method");
    AddIntegerRow(BootstrapReplicatesCaption, true, false);
  } else if (Operation == dtdoDisparityIndexTest) {
    AddIntegerRow(NoOfMonteCarloReplicationsCaption);
  }
}

void TAnalysisPrefModel::UpdatePhylogenyTestRows() {
  const TDistTreeDlgOption op = Operation;
  if (In(op, {dtdoMLComputePattern, dtdoMLTsTvBias, dtdoMLGammRates})) {
    UpdateSubsamplingRows();
  } else if (HasRow(TestOfPhylogenyCaption)) {
    if (RowValueIn(TestOfPhylogenyCaption,
                   {"None", "Adaptive Bootstrap (medium)", "Adaptive Bootstrap (fast)"})) {
      // Only the applicable flag is cleared here, which is enough to hide the row. The read-only
      // flag stays as it was until SetRowOn or SetRowOff sets both.
      if (TAnalysisSetting* reps = FindRow(BootstrapReplicatesCaption)) reps->FIsApplicable = false;
    } else if (RowValueIn(TestOfPhylogenyCaption,
                          {"Bootstrap method", "Interior-branch test", "Standard Bootstrap (slow)"})) {
      SetRowOn(BootstrapReplicatesCaption);
    }
    UpdateSubsamplingRows();
  } else if (HasRow(ApproachCaption)) {
    UpdateSubsamplingRows();
  }
  if (op == dtdoMLModelTest) UpdateModelSelectionRows();
}

// Serves three captions: the phylogeny test, the variance method and the approach. RowValueIs is
// false for a row that the layout lacks, so each condition can name captions from different
// layouts without further checks.
void TAnalysisPrefModel::OnTestOfPhylogenyChanged(const std::string& caption) {
  if (HasRow(BootstrapReplicatesCaption) || HasRow(SubsamplesCaption)) {
    if (RowValueIn(TestOfPhylogenyCaption, {"None", "Little Bootstraps (fast)"}) ||
        RowValueIs(VarianceEstimationMethodCaption, "None"))
      SetRowOff(BootstrapReplicatesCaption);
    else if (RowValueIn(TestOfPhylogenyCaption,
                        {"Adaptive Bootstrap (medium)", "Adaptive Bootstrap (fast)"}) ||
             RowValueIs(VarianceEstimationMethodCaption, "Analytical method"))
      SetRowOff(BootstrapReplicatesCaption);
    else
      SetRowOn(BootstrapReplicatesCaption);
    if (HasRow(NumberOfThreadsCaption)) {
      // Without a test a distance or parsimony tree has no replicates to share out, so the thread
      // row is switched off. Likelihood analyses use threads in any case and keep it.
      if (RowValueIs(TestOfPhylogenyCaption, "None") && !IsMLOperation(Operation))
        SetRowOff(NumberOfThreadsCaption);
      else
        SetRowOn(NumberOfThreadsCaption);
      if (RowValueIs(TestOfPhylogenyCaption, "Little Bootstraps (fast)") ||
          RowValueIs(VarianceEstimationMethodCaption, "Little Bootstraps (fast)") ||
          HasRow(SubsamplesCaption) || HasRow(ThresholdCaption))
        UpdateSubsamplingRows();
      // The section header follows the thread row, so that no empty section is left when the row
      // is hidden.
      SetRowState(SystemResourceUsageCaption, true, RowApplicable(NumberOfThreadsCaption));
    } else if (In(Operation, {dtdoMLComputePattern, dtdoMLTsTvBias, dtdoMLGammRates})) {
      UpdateSubsamplingRows();
    }
  } else if (caption == ApproachCaption && In(Operation, {dtdoMLTsTvBias, dtdoMLGammRates})) {
    UpdateSubsamplingRows();
  }
  // Has the last word: in a layout with a variance row, the replicate count applies to the
  // bootstrap method alone, whatever was decided above.
  if (RowValueIn(VarianceEstimationMethodCaption, {"None", "Analytical method"}) &&
      HasRow(BootstrapReplicatesCaption))
    SetRowOff(BootstrapReplicatesCaption);
}

bool TAnalysisPrefModel::IsLittleBootstrapsChosen() const {
  // The first of the three rows that exists decides, even when it answers no. The order matters if
  // a layout should get more than one of them.
  if (HasRow(TestOfPhylogenyCaption)) return RowValueIs(TestOfPhylogenyCaption, "Little Bootstraps (fast)");
  if (HasRow(VarianceEstimationMethodCaption))
    return RowValueIs(VarianceEstimationMethodCaption, "Subsampling (fast)");
  if (HasRow(ApproachCaption)) return RowValueIs(ApproachCaption, "Subsampling (fast)");
  return false;
}

TSubsampleChoice& TAnalysisPrefModel::ChoiceOf(TRowPanelKind panel) {
  // Any kind other than the first two ends at PercentSites, so callers must pass a subsampling
  // panel; OnSubsampleChoiceChanged filters for that.
  return panel == rpNumSamples ? NumSamples : panel == rpNumReplicates ? NumReplicates : PercentSites;
}

// Choice 0 is "Adaptive": the number editor is hidden and the row is marked as adaptive. With
// another choice the user enters the number. A missing row hides the panel but still updates the
// choice.
void TAnalysisPrefModel::UpdateSubsamplePanel(TRowPanelKind panel, const std::string& caption) {
  TAnalysisSetting* row = FindRow(caption);
  TSubsampleChoice& choice = ChoiceOf(panel);
  Panels[panel].Visible = row && row->IsApplicable();
  choice.SpinVisible = choice.ChoiceIndex != 0;
  if (row) row->FIsAdaptive = !choice.SpinVisible;
}

void TAnalysisPrefModel::UpdateSubsamplingRows() {
  const TDistTreeDlgOption op = Operation;
  // Handled before the early return, because adaptive bootstrap and its threshold also exist when
  // subsampling is not enabled.
  if (HasRow(ThresholdCaption)) {
    const bool adaptive =
        RowValueIn(TestOfPhylogenyCaption, {"Adaptive Bootstrap (medium)", "Adaptive Bootstrap (fast)"});
    SetRowState(ThresholdCaption, !adaptive, adaptive);
  }
  // Model selection is not in this list on purpose of its own rules: UpdateModelSelectionRows
  // switches its percentage and verify rows.
  if (!IsSubsamplingEnabled() ||
      !In(op, {dtdoMLTree, dtdoMLTsTvBias, dtdoMLGammRates, dtdoMLComputeUserTreeBLens, dtdoRizIvozML}))
    return;
  const bool chosen = IsLittleBootstrapsChosen();
  // One decision drives the group: each subsampling row is editable and applicable when
  // subsampling is chosen and off otherwise. Captions that the layout lacks are passed over by
  // SetRowState.
  auto follow = [&](const char* caption) { SetRowState(caption, !chosen, chosen); };
  follow(SubsamplesCaption);
  if (!In(op, {dtdoMLTsTvBias, dtdoMLGammRates})) follow(ReplicatesSubsampleCaption);
  follow(SubsampleSizePercentCaption);
  UpdateSubsamplePanel(rpNumSamples, SubsamplesCaption);
  UpdateSubsamplePanel(rpNumReplicates, ReplicatesSubsampleCaption);
  UpdateSubsamplePanel(rpPercentSites, SubsampleSizePercentCaption);
  if (op == dtdoRizIvozML) {
    const bool verify = RowValueIs(VarianceEstimationMethodCaption, "Subsampling (fast)");
    SetRowState(VerifyResultCaption, !verify, verify);
  }
  if (IsDeveloper()) {
    if (IsPrototyperMode())
      SetRowOff(MaxNoOfSitesPerSampleCaption);
    else
      follow(MaxNoOfSitesPerSampleCaption);
    follow(SampleSizeFactorCaption);
    follow(TargetPrecisionCaption);
    follow(SkipOptimalReplicateCheckCaption);
  }
  if (op == dtdoMLTree) follow(VerifyResultCaption);
}

// Derives the percentage from the size factor. With 10000 sites and a factor of 0.9, k is 3982 and
// the percentage 39.82. The test for zero sites also guards the division, and a layout without the
// factor row is left alone.
void TAnalysisPrefModel::SyncSubsampleSizeFromFactor() {
  if (IsPrototyperMode() || NoOfSites <= 0) return;
  const auto* factor = dynamic_cast<const TFloatAnalysisSetting*>(FindRow(SampleSizeFactorCaption));
  if (!factor) return;
  const int k = CeilPow(NoOfSites, factor->FValue);
  if (auto* size = dynamic_cast<TFloatAnalysisSetting*>(FindRow(SubsampleSizePercentCaption))) {
    size->FValue = static_cast<double>(k) / NoOfSites * 100.0;
    // The editor keeps its own number, and PanelValuesIntoRows would later write an old one back
    // over the row if it were not set here too.
    PercentSites.Value = size->FValue;
  }
  // The site limit is raised to hold the new sample size but is not lowered when the factor
  // shrinks.
  if (auto* maxSites = dynamic_cast<TIntegerAnalysisSetting*>(FindRow(MaxNoOfSitesPerSampleCaption)))
    if (k > maxSites->FValue) maxSites->FValue = k;
}

void TAnalysisPrefModel::UpdateModelSelectionRows() {
  if (Operation != dtdoMLModelTest || !HasRow(ScopeCaption)) return;
  const std::string approach = GetRowValue(ApproachCaption);
  // Both threshold rows serve to discard models, so they apply to the approaches that filter and
  // not to the full one.
  if (approach == "Filtered (medium)" || approach == "Filtered (fast)" || approach == "DorirOzodu (fast)") {
    SetRowOn(BICThresholdCaption);
    SetRowOn(AICcThresholdCaption);
  } else if (approach == "Full (slow)") {
    SetRowOff(BICThresholdCaption);
    SetRowOff(AICcThresholdCaption);
  }
  if (!IsSubsamplingEnabled()) return;
  if (approach == "DorirOzodu (fast)") {
    SetRowOn(SubsampleSizePercentCaption);
    SetRowOn(VerifyResultCaption);
  } else if (approach == "Full (slow)" || approach == "Filtered (medium)" || approach == "Filtered (fast)") {
    SetRowOff(SubsampleSizePercentCaption);
    SetRowOff(VerifyResultCaption);
  } else {
    // Signals that the choices in AddModelSelectionRows and the texts compared here have drifted
    // apart. During a build or an option change the error is caught there and shown to the user.
    throw EKestError(
        Format("Application error: unexpected value for %s setting. Got %s but expected %s or %s",
               std::string(ApproachCaption), approach, std::string("Standard (slow)"),
               std::string("DorirOzodu (fast)")));
  }
  UpdateSubsamplePanel(rpPercentSites, SubsampleSizePercentCaption);
}

void TAnalysisPrefModel::RestoreVarianceRows() {
  if (IsDistanceOperation(Operation) || Operation == dtdoSelectionZTest) {
    RestoreRow(VarianceEstimationMethodCaption);
    RestoreRow(BootstrapReplicatesCaption);
  } else if (Operation == dtdoDisparityIndexTest) {
    RestoreRow(NoOfMonteCarloReplicationsCaption);
  }
}

void TAnalysisPrefModel::UpdateVarianceRows() {
  // These three use the variance caption with choices of their own, which UpdateClockRows looks
  // after, so the distance rules must not touch them.
  if (!HasRow(VarianceEstimationMethodCaption) || In(Operation, {dtdoRizIvozML, dtdoDeduRodaML, dtdoRidtML}))
    return;
  // The rest relies on DistPack, so the pack has to be loaded from the current rows before this
  // call. When it reports that the result is no distance value, both rows are marked not
  // applicable.
  if (!DistPack.IsDistanceValue()) {
    SetRowValue(VarianceEstimationMethodCaption, NotApplicableStr);
    SetRowValue(BootstrapReplicatesCaption, NotApplicableStr);
    return;
  }
  if (Operation != dtdoSelectionZTest) {
    // The analytical method is offered for pairwise distances when the model has it. Its list has
    // a name of its own, so a remembered "Analytical method" does not enter the shorter list,
    // where the item is missing.
    if (Operation == dtdoPairwiseDist && DistPack.AnalyticalVarianceAvailable())
      ChangePickList(VarianceEstimationMethodCaption, {"None", "Bootstrap method", "Analytical method"},
                     "StdErrBootAnalPickList");
    else
      ChangePickList(VarianceEstimationMethodCaption, {"None", "Bootstrap method"}, "StdErrBootPickList");
    RestoreRow(VarianceEstimationMethodCaption);
  } else if (DistPack.DoesContain(gdPairwise) && DistPack.AnalyticalVarianceAvailable()) {
    SetRowValue(VarianceEstimationMethodCaption, "Analytical method");
    SetRowOff(BootstrapReplicatesCaption);
  } else {
    SetRowValue(VarianceEstimationMethodCaption, "Bootstrap method");
    SetRowOn(BootstrapReplicatesCaption);
  }
  // The replicate count follows the final method, including one that was just restored or replaced
  // by a list change.
  if (RowValueIn(VarianceEstimationMethodCaption, {"None", "Analytical method"}))
    SetRowOff(BootstrapReplicatesCaption);
  else
    SetRowOn(BootstrapReplicatesCaption);
}

// ---- substitution model, rates and data subset rows

void TAnalysisPrefModel::AddSubstitutionsTypeRow() {
  // A remembered type that the current data cannot have is forgotten before the row is made.
  // Otherwise "Nucleotide" kept from a DNA file could be taken over when a protein file is open.
  const TAnalysisSetting* remembered = FindRememberedSetting(SubstitutionsTypeCaption, stNone);
  if (remembered) {
    const std::string v = remembered->GetRawValueString();
    if ((IsNucData && !IsCodingData && v == "Amino acid") || (IsAminoData && v != "Amino acid"))
      ForgetRememberedSetting(SubstitutionsTypeCaption);
  }
  // Coding nucleotide data is the only kind with a choice, since it can be translated; the IQTree
  // operations add codons to it. The other kinds get a fixed text, and data of neither kind gets
  // no row.
  if (IsNucData && IsCodingData) {
    if (In(Operation, {dtdoMLIQTree, dtdoMLModelTestIQTree}))
      AddPickListRow(SubstitutionsTypeCaption, kSubstTypesCodon, "NucAminoCodonPickList");
    else
      AddPickListRow(SubstitutionsTypeCaption, kSubstTypesML, "NucAminoPickList");
  } else if (IsNucData) {
    AddStringRow(SubstitutionsTypeCaption, "Nucleotide");
  } else if (IsAminoData) {
    AddStringRow(SubstitutionsTypeCaption, "Amino acid");
  }
}

void TAnalysisPrefModel::AddGeneticCodeRow() {
  if (!(IsNucData && IsCodingData)) return;
  if (Operation == dtdoMLCodonOmega) {
    AddPickListRow(GeneticCodeTableCaption, kGeneticCodesOmega, "GeneticCodeTableCodonOmegaList");
    // The data's code is named as in the general list, so it is translated into this list's own
    // texts. An entry of -1 means that no text stands for the code, and the row keeps its starting
    // choice.
    const int entry = CodonOmegaEntryOf(MainFormFacts().GeneticCodeTableName());
    if (entry >= 0) SetRowValue(GeneticCodeTableCaption, kGeneticCodesOmega[static_cast<size_t>(entry)]);
  } else {
    AddPickListRow(GeneticCodeTableCaption, kGeneticCodes, "GeneticCodeTablePickList");
    // The row opens on the data's own code, not on a choice made for other data.
    const std::string current = MainFormFacts().GeneticCodeTableName();
    for (const std::string& name : kGeneticCodes)
      if (SameCodeTableName(name, current)) SetRowValue(GeneticCodeTableCaption, name);
  }
  // Nucleotide analysis does not translate, so the code has no effect. UpdateGeneticCodeRow turns
  // the row on again when the type changes.
  if (RowValueIs(SubstitutionsTypeCaption, "Nucleotide")) SetRowOff(GeneticCodeTableCaption);
}

void TAnalysisPrefModel::UpdateGeneticCodeRow() {
  if (!HasRow(SubstitutionsTypeCaption) || !HasRow(GeneticCodeTableCaption)) return;
  if (Operation == dtdoMLCodonOmega ||
      RowValueIn(SubstitutionsTypeCaption, {"Amino acid", "Syn-Nonsynonymous"}))
    SetRowOn(GeneticCodeTableCaption);
  else
    SetRowOff(GeneticCodeTableCaption);
}

void TAnalysisPrefModel::AddSubstitutionModelRows() {
  // Distance data is already computed, so there is no model to choose.
  if (IsDistData) return;
  const TDistTreeDlgOption op = Operation;
  const bool coding = IsNucData && IsCodingData;
  auto rateRows = [this](const TItems& rates, const char* list) {
    AddHeaderRow(RatesAndPatternsCaption);
    AddPickListRow(RatesAmongSitesCaption, rates, list);
    AddIntegerRow(NoOfDiscreteGammaCategoriesCaption, true, false);
  };
  if (IsDistanceOperation(op) || IsDistanceTreeOperation(op)) {
    AddHeaderRow(SubstitutionModelCaption);
    if (coding) {
      AddPickListRow(SubstitutionsTypeCaption, kSubstTypesCoding, "NucSynAminoPickList");
      // The order matters beyond the display: AddGeneticCodeRow and UpdateModelMethodRow both read
      // the type row made just before, and the latter returns without a row if the type is
      // missing.
      AddGeneticCodeRow();
      UpdateModelMethodRow();
      AddFloatRow(FixedTransitionTransversionRatioCaption, true, true);
      // Starts as an empty text because the choices depend on the model.
      // UpdateSubstitutionsToIncludeRow turns it into a pick list through ChangePickList, which
      // keeps its place under the model.
      AddStringRow(SubstitutionsToIncludeCaption, "", false, true);
    } else if (IsNucData) {
      AddStringRow(SubstitutionsTypeCaption, "Nucleotide");
      UpdateModelMethodRow();
      AddStringRow(SubstitutionsToIncludeCaption, "", false, true);
    } else if (IsAminoData) {
      AddStringRow(SubstitutionsTypeCaption, "Amino acid");
      UpdateModelMethodRow();
    }
    AddHeaderRow(RatesAndPatternsCaption);
    AddPickListRow(RatesAmongSitesCaption, kRatesDist, "RateAmongSitesPickList");
    AddFloatRow(GammaParameterCaption, true, false);
    AddPickListRow(PatternAmongLineagesCaption, kPatterns, "PatternAmongLineagePickList");
  } else if (op == dtdoMLCodonOmega) {
    AddHeaderRow(SubstitutionModelCaption);
    AddStringRow(SubstitutionsTypeCaption, "Syn-Nonsynonymous");
    AddGeneticCodeRow();
  } else if (op == dtdoMLTsTvBias) {
    AddHeaderRow(SubstitutionModelCaption);
    AddStringRow(SubstitutionsTypeCaption, "Nucleotide");
    AddGeneticCodeRow();
    UpdateModelMethodRow();
    rateRows(kRatesML, "RateAmongSitesGammaPickList");
  } else if (op == dtdoMLIQTree) {
    AddSubstitutionsTypeRow();
    AddGeneticCodeRow();
  } else if (op == dtdoZEZI) {
    AddHeaderRow(SubstitutionModelCaption);
    AddStringRow(SubstitutionsTypeCaption, "SNV");
    AddHeaderRow(RatesAndPatternsCaption);
    AddStringRow(RatesAmongSitesCaption, "Gamma Distributed (G)");
    AddIntegerRow(NoOfDiscreteGammaCategoriesCaption);
  } else if (IsMLOperation(op)) {
    AddHeaderRow(SubstitutionModelCaption);
    AddSubstitutionsTypeRow();
    AddGeneticCodeRow();
    // These operations search for the model themselves, so the layout has neither a model nor rate
    // rows.
    if (!In(op, {dtdoMLModelTest, dtdoMLModelTestIQTree, dtdoMLDorirOzodu})) {
      UpdateModelMethodRow();
      if (In(op, {dtdoMLGammRates, dtdoMLInferSiteBySiteRates}))
        rateRows(kRatesMLNoUniform, "RateAmongSitesNoUniformPickList");
      else
        rateRows(kRatesML, "RateAmongSitesGammaPickList");
      if (op == dtdoMLComputeUserTreeBLens) {
        AddPickListRow(AssumeMolecularClockCaption, kMolClock, "MolClockPickList");
        AddStringRow(ClockStringencyTypeCaption, "Global clocks");
      }
    }
  } else if (IsParsimonyOperation(op) || IsCompositionOperation(op) || op == dtdoSiteCoverage) {
    AddHeaderRow(SubstitutionModelCaption);
    AddSubstitutionsTypeRow();
    AddGeneticCodeRow();
  } else if (IsSelectionTestOperation(op)) {
    AddHeaderRow(SubstitutionModelCaption);
    AddStringRow(SubstitutionsTypeCaption, "Syn-Nonsynonymous");
    UpdateModelMethodRow();
    AddFloatRow(FixedTransitionTransversionRatioCaption, true, true);
  } else if (op == dtdoTajimaNeutralityTest) {
    AddHeaderRow(SubstitutionModelCaption);
    AddSubstitutionsTypeRow();
  } else if (op == dtdoTajimaClockTest) {
    AddHeaderRow(SubstitutionModelCaption);
    AddSubstitutionsTypeRow();
    AddGeneticCodeRow();
    if (RowValueIs(SubstitutionsTypeCaption, "Nucleotide"))
      AddPickListRow(SubstitutionsToIncludeCaption, kTajimaClockTsTv, "TajimaClockTsTvPickList");
    else
      AddPickListRow(SubstitutionsToIncludeCaption, kAllSubst, "AllStr");
  } else if (op == dtdoMCLComputePattern || op == dtdoMCLTsTvBias) {
    AddHeaderRow(SubstitutionModelCaption);
    AddStringRow(SubstitutionsTypeCaption, "Nucleotide");
    AddGeneticCodeRow();
    UpdateModelMethodRow();
  }
}

// Serves both the first build and later changes: the model row is added when it is missing and
// gets another list when it exists. The type row must be there first; without it the result is
// false. A type that the operation has no models for leaves the row as it is.
bool TAnalysisPrefModel::UpdateModelMethodRow() {
  if (!HasRow(SubstitutionsTypeCaption)) return false;
  const TDistTreeDlgOption op = Operation;
  const std::string type = GetRowValue(SubstitutionsTypeCaption);
  auto modelList = [this](const TItems& items, const std::string& defaultItem, const char* list) {
    if (HasRow(ModelMethodCaption))
      ChangePickList(ModelMethodCaption, items, list, defaultItem);
    else
      AddPickListRow(ModelMethodCaption, items, list, std::string(), false, defaultItem);
  };
  if (IsDistanceOperation(op) || IsDistanceTreeOperation(op)) {
    if (type == "Nucleotide")
      modelList(kDistNuc, NucDistDefaultLabel(), "DistNucPickList");
    else if (type == "Syn-Nonsynonymous")
      modelList(kDistSynNonsyn, SynNonsynDistDefaultLabel(), "DistSynNonsynPickList");
    else if (type == "Amino acid")
      modelList(kDistAmino, AminoDistDefaultLabel(), "DistAminoPickList");
  } else if (op == dtdoSelectionExactTest) {
    modelList(kFisherSelTest, SynNonsynFisherDefaultLabel(), "DistFisherSelTestModelPickList");
  } else if (op == dtdoSelectionZTest) {
    modelList(kZSelTest, SynNonsynZTestDefaultLabel(), "DistSelTestModelPickList");
  } else if (op == dtdoMCLComputePattern || op == dtdoMCLTsTvBias) {
    if (HasRow(ModelMethodCaption))
      SetRowValue(ModelMethodCaption, "Tamura-Nei model");
    else
      AddStringRow(ModelMethodCaption, "Tamura-Nei model");
  } else if (op == dtdoZEZI) {
    if (!HasRow(ModelMethodCaption)) AddStringRow(ModelMethodCaption, "Jukes-Cantor model");
  } else if (IsMLOperation(op) &&
             !In(op, {dtdoMLModelTest, dtdoMLIQTree, dtdoMLModelTestIQTree, dtdoMLDorirOzodu})) {
    // The Ts/Tv analysis uses the list without its first model and passes no default item, so the
    // row opens on the first entry of the shortened list.
    if (type == "Amino acid")
      modelList(kMLAmino, AminoMLDefaultLabel(), "MLAminoPickList");
    else if (type == "Nucleotide" && op == dtdoMLTsTvBias)
      modelList(kMLNucTsTv, std::string(), "MLNucTsTvPickList");
    else if (type == "Nucleotide")
      modelList(kMLNuc, NucMLDefaultLabel(), "MLNucPickList");
  }
  return true;
}

void TAnalysisPrefModel::UpdateSubstitutionsToIncludeRow() {
  if (!HasRow(SubstitutionsToIncludeCaption)) return;
  const std::string type = GetRowValue(SubstitutionsTypeCaption);
  // Relies on DistPack being loaded from the current rows, since the model decides the list.
  // UpdateSubstitutionRows takes care of that. An empty type leaves the row unchanged.
  if (type.empty()) return;
  const TDistTreeDlgOption op = Operation;
  if (op == dtdoTajimaClockTest) {
    if (type == "Nucleotide")
      ChangePickList(SubstitutionsToIncludeCaption, kTajimaClockTsTv, "TajimaClockTsTvPickList");
    else if (type == "Amino acid")
      SetRowValue(SubstitutionsToIncludeCaption, NotApplicableStr);
  } else if (IsDistanceOperation(op)) {
    if (type == "Syn-Nonsynonymous") {
      // The methods that know degenerate sites get the longer list. For the others, plain numbers
      // of differences offer s and n, while proportions and corrected distances also offer the two
      // differences between them.
      if (DistPack.IsNotLWLPBLComeron())
        ChangePickList(SubstitutionsToIncludeCaption, DistPack.DoesContain(gdNoOfDiff) ? kNGNoOfDiff : kNG,
                       DistPack.DoesContain(gdNoOfDiff) ? "NG_NoOfDiffPickList" : "NGPickList");
      else
        ChangePickList(SubstitutionsToIncludeCaption, kLwl, "LwlPickList");
    } else if (type == "Amino acid") {
      ChangePickList(SubstitutionsToIncludeCaption, kAllSubst, "AllStr");
    } else if (type == "Nucleotide") {
      if (DistPack.IsModelOtherThanTajimaNeiJCLogDet())
        ChangePickList(SubstitutionsToIncludeCaption, kTsTv, "TsTvPickList");
      else
        ChangePickList(SubstitutionsToIncludeCaption, kAllSubst, "AllStr");
    }
  } else if (IsDistanceTreeOperation(op)) {
    if (type == "Syn-Nonsynonymous") {
      if (DistPack.IsNotLWLPBLComeron())
        ChangePickList(SubstitutionsToIncludeCaption, kNGNoOfDiff, "NGTreePickList");
      else
        ChangePickList(SubstitutionsToIncludeCaption, kLwlTree, "LwlTreePickList");
    } else if (type == "Amino acid") {
      ChangePickList(SubstitutionsToIncludeCaption, kAllSubst, "AllStr");
    } else if (type == "Nucleotide") {
      if (DistPack.IsModelOtherThanTajimaNeiJCLogDet())
        ChangePickList(SubstitutionsToIncludeCaption, kTsTvTree, "TsTvTreePickList");
      else
        ChangePickList(SubstitutionsToIncludeCaption, kAllSubst, "AllStr");
    }
  }
}

void TAnalysisPrefModel::UpdateSubstitutionRows(const std::string& changed) {
  // Loaded before the checks, so that DistPack matches the rows even when this method returns
  // early because the changed row is missing or empty.
  RebuildSettingsText();
  DistPack.LoadFromSettings(Operation, FSettingsText, IsCodingData);
  if (!HasRow(changed) || GetRowValue(changed).empty()) return;
  ++FUpdateDepth;
  // Works from cause to effect: the type decides the genetic code and the model list, the model
  // decides the substitutions to include, and both decide rates and variance. Another order would
  // work with the answers of the old model.
  if (changed == SubstitutionsTypeCaption) {
    UpdateGeneticCodeRow();
    UpdateModelMethodRow();
  }
  if (changed == SubstitutionsTypeCaption || changed == ModelMethodCaption) {
    const bool modified = RowValueIn(ModelMethodCaption, {"Modified Nei-Gojobori method (Proportion)",
                                                          "Modified Nei-Gojobori method (Jukes-Cantor)"});
    SetRowState(FixedTransitionTransversionRatioCaption, !modified, modified);
  }
  // The model row may just have received a new list and value, so the pack loaded at the top is
  // out of date and is loaded again before the dependent rows ask it.
  RebuildSettingsText();
  DistPack.LoadFromSettings(Operation, FSettingsText, IsCodingData);
  UpdateSubstitutionsToIncludeRow();
  UpdateRatesRows();
  if (HasRow(AssumeMolecularClockCaption)) {
    RestoreRow(AssumeMolecularClockCaption);
    UpdateClockRows();
  }
  --FUpdateDepth;
}

void TAnalysisPrefModel::UpdateRatesRows() {
  const TDistTreeDlgOption op = Operation;
  RestoreRow(SubstitutionsToIncludeCaption);
  if (HasRow(RatesAmongSitesCaption) && op != dtdoZEZI) {
    const bool noUniform = In(op, {dtdoMLGammRates, dtdoMLInferSiteBySiteRates});
    // Three lists are possible. Likelihood analyses that allow gamma rates get the list with
    // invariant sites, without uniform rates where the rates are what is estimated. Where DistPack
    // rules out invariant sites the short distance list is used, and otherwise the long one. The
    // fixed rate text of dtdoZEZI is left out above.
    if (IsMLOperation(op) &&
        !In(op, {dtdoMLModelTestIQTree, dtdoLbsInference, dtdoLbsAnalyzeTree, dtdoLbsTiming}) &&
        DistPack.GammaApplicable()) {
      ChangePickList(RatesAmongSitesCaption, noUniform ? kRatesMLNoUniform : kRatesML,
                     noUniform ? "RateAmongSitesNoUniformPickList" : "RateAmongSitesGammaPickList");
      RestoreRow(RatesAmongSitesCaption);
    } else if (DistPack.NoInvariantSitesOption()) {
      ChangePickList(RatesAmongSitesCaption, kRatesDist, "RateAmongSitesPickList");
      RestoreRow(RatesAmongSitesCaption);
    } else {
      ChangePickList(RatesAmongSitesCaption, kRatesML, "RateAmongSitesPickList1");
    }
  }
  if (HasRow(GammaParameterCaption)) {
    // The lookup gives null for a name that is no nucleotide distance model, and such a model is
    // not held back here. Models without gamma rates, and synonymous-nonsynonymous distances, are
    // reduced to uniform rates.
    const TNucDistModel* nucModel = FindNucDistModel(GetRowValue(ModelMethodCaption));
    const bool noGammaModel = nucModel && !nucModel->Gamma;
    const bool synNonsyn = RowValueIs(SubstitutionsTypeCaption, "Syn-Nonsynonymous");
    if (noGammaModel || synNonsyn)
      ChangePickList(RatesAmongSitesCaption, kRatesUniformOnly, "RateAmonSitesUniformOnlyPickList");
    if (RowValueIn(RatesAmongSitesCaption, {"Uniform Rates", "Has Invariant Sites (I)"}) || synNonsyn ||
        noGammaModel) {
      SetRowValue(GammaParameterCaption, NotApplicableStr);
    } else {
      SetRowState(GammaParameterCaption, false, FindRow(GammaParameterCaption)->FIsApplicable);
      RestoreRow(GammaParameterCaption);
    }
  }
  if (HasRow(NoOfDiscreteGammaCategoriesCaption)) {
    if (RowValueIn(RatesAmongSitesCaption, {"Uniform Rates", "Has Invariant Sites (I)"})) {
      SetRowValue(NoOfDiscreteGammaCategoriesCaption, NotApplicableStr);
    } else {
      // The remembered count is itself not applicable after a uniform rate, because SetRowValue
      // remembers the row's text before each change. In that case, or when nothing is remembered,
      // the default of 5 is used.
      const std::string remembered = GetRememberedValue(NoOfDiscreteGammaCategoriesCaption);
      SetRowOn(NoOfDiscreteGammaCategoriesCaption);
      SetRowValue(NoOfDiscreteGammaCategoriesCaption,
                  remembered == NotApplicableStr || remembered.empty()
                      ? GetSettingDefault(NoOfDiscreteGammaCategoriesCaption, std::string())
                      : remembered);
    }
  }
  if (HasRow(PatternAmongLineagesCaption)) {
    if (DistPack.HeterogeneityApplicable()) {
      ChangePickList(PatternAmongLineagesCaption, kPatterns, "PatternAmongLineagePickList");
      RestoreRow(PatternAmongLineagesCaption);
    } else {
      ChangePickList(PatternAmongLineagesCaption, kPatternsHomo, "HomoPatternPickStr");
    }
  }
  if (HasRow(FixedTransitionTransversionRatioCaption)) {
    // This is the final decision about the ratio row. UpdateSubstitutionRows sets a first state
    // from the model's name, and the loaded pack replaces it here.
    const bool fixed = DistPack.UsesFixedTsTvRatio();
    SetRowState(FixedTransitionTransversionRatioCaption, !fixed, fixed);
  }
  if (HasRow(SelectCodonPositionsCaption)) {
    // Codon positions can be chosen for nucleotides alone, since translating needs whole codons.
    // Here the text is set before the row is switched off, so it reads as not applicable if it is
    // still looked at.
    if (RowValueIs(SubstitutionsTypeCaption, "Nucleotide")) {
      SetRowOn(SelectCodonPositionsCaption);
      SetRowValue(SelectCodonPositionsCaption, "1st,2nd,3rd,Non-Coding");
    } else {
      SetRowValue(SelectCodonPositionsCaption, NotApplicableStr);
      SetRowOff(SelectCodonPositionsCaption);
    }
  }
  // Comes last because the available variance methods depend on the model and the pack that the
  // rows above belong to.
  UpdateVarianceRows();
}

void TAnalysisPrefModel::OnRatesAmongSitesChanged() {
  const bool on = !RowValueIn(RatesAmongSitesCaption, {"Uniform Rates", "Has Invariant Sites (I)"});
  // Layouts have one of these rows or the other: distance analyses ask for the gamma parameter,
  // likelihood analyses for the number of categories. The missing one is skipped.
  for (const char* caption : {GammaParameterCaption, NoOfDiscreteGammaCategoriesCaption}) {
    TAnalysisSetting* row = FindRow(caption);
    if (!row) continue;
    row->SetReadOnlyAndApplicable(!on, on);
    if (!on) continue;
    const std::string fallback = HasSettingDefault(caption, std::string())
                                     ? GetSettingDefault(caption, std::string())
                                     : FloatToStr(GetSettingMin(caption));
    if (auto* f = dynamic_cast<TFloatAnalysisSetting*>(row)) {
      // Switching on keeps a number that is within the limits and replaces just one that is not.
      // The fallback is "1" for the gamma parameter and "5" for the categories.
      if (!f->IsValidValue(f->FValue)) f->SetStringValue(fallback);
    } else if (auto* i = dynamic_cast<TIntegerAnalysisSetting*>(row)) {
      if (!i->IsValidValue(i->FValue)) i->SetStringValue(fallback);
    }
  }
}

void TAnalysisPrefModel::AddDataSubsetRows() {
  const TDistTreeDlgOption op = Operation;
  if (IsBlensOperation(op)) return;
  const bool coding = IsNucData && IsCodingData;
  // Operations that no section names get no header either.
  const bool handled = op == dtdoSiteCoverage || IsDistanceOperation(op) || IsDistanceTreeOperation(op) ||
                       op == dtdoMCLComputePattern || op == dtdoMCLTsTvBias || IsSelectionTestOperation(op) ||
                       op == dtdoTajimaNeutralityTest || op == dtdoTajimaClockTest || IsMLOperation(op) ||
                       op == dtdoMLCodonOmega || IsParsimonyOperation(op) || IsCompositionOperation(op);
  if (!handled) return;
  AddHeaderRow("Data Subset to Use");
  if (op == dtdoSiteCoverage) {
    AddStringRow(GapsMissingDataCaption, "Use all sites");
    if (coding) {
      AddStringRow(SelectCodonPositionsCaption, "1st,2nd,3rd,Non-Coding");
      // Coverage counts all positions, so the boxes are locked. BuildOptionRows unlocks them at
      // the start of each build.
      Panels[rpCodonPositions].Enabled = false;
    }
  } else if (IsDistanceOperation(op) || IsDistanceTreeOperation(op) || op == dtdoMCLComputePattern ||
             op == dtdoMCLTsTvBias || IsSelectionTestOperation(op) || op == dtdoTajimaNeutralityTest) {
    AddPickListRow(GapsMissingDataCaption, kGapsPairwise, "CompPairwisePartialDelPickList");
    // Starts switched off; UpdateDataSubsetRows turns it on when "Partial deletion" is the
    // restored choice.
    AddIntegerRow(SiteCoverageCutoffPercentCaption, true, false);
    if (coding && !IsSelectionTestOperation(op)) {
      if (op == dtdoTajimaNeutralityTest)
        AddStringRow(SelectCodonPositionsCaption, NotApplicableStr, true, false);
      else
        AddStringRow(SelectCodonPositionsCaption, "", false, true);
    }
  } else if (op == dtdoTajimaClockTest) {
    AddPickListRow(GapsMissingDataCaption, kGapsCompleteOnly, "CompleteDeletionPickList");
    if (coding) AddStringRow(SelectCodonPositionsCaption, "", true, false);
  } else if (op == dtdoMLCodonOmega) {
    AddPickListRow(GapsMissingDataCaption, kGapsAllSites, "CompAllPartialDelPickList");
    AddIntegerRow(SiteCoverageCutoffPercentCaption, true, true);
  } else if (op == dtdoZEZI) {
    AddStringRow(GapsMissingDataCaption, "Use all sites");
  } else if (IsMLOperation(op) || IsParsimonyOperation(op) || IsCompositionOperation(op)) {
    // These two work on each site of the alignment, so the list has one entry. It has its own
    // name, which keeps the gap choice of other analyses unchanged.
    if (op == dtdoMPInferAncSeqVorel || op == dtdoMLInferAncSeqVorel)
      AddPickListRow(GapsMissingDataCaption, kGapsAllSitesOnly, "UseAllSitesPickList");
    else
      AddPickListRow(GapsMissingDataCaption, kGapsAllSites, "CompAllPartialDelPickList");
    AddIntegerRow(SiteCoverageCutoffPercentCaption, true, true);
    if (coding) AddStringRow(SelectCodonPositionsCaption, "", true, false);
    if (IsDeveloper() && IsMLOperation(op) && !RowValueIs(TestOfPhylogenyCaption, "Little Bootstraps (fast)"))
      AddStringRow("Data Orientation", "false", false, true);
  }
  if (FHasSiteLabels && !LabelChecks.empty()) {
    AddPickListRow(LabelledSitesCaption, kLabelledSites, "LabelledSitesPickList");
    AddStringRow(LabelsToIncludeCaption, NotApplicableStr, true, false);
  }
}

void TAnalysisPrefModel::UpdateDataSubsetRows() {
  if (HasRow(SiteCoverageCutoffPercentCaption) && HasRow(GapsMissingDataCaption)) {
    const bool partial = RowValueIs(GapsMissingDataCaption, "Partial deletion");
    SetRowState(SiteCoverageCutoffPercentCaption, !partial, partial);
  }
  if (HasRow(LabelledSitesCaption)) {
    const bool selected = RowValueIs(LabelledSitesCaption, "Sites with Selected Labels");
    // The labels row stays applicable in both cases, so it is shown, locked and marked not
    // applicable when no labels are to be picked. The panel with the boxes is enabled together
    // with it.
    SetRowState(LabelsToIncludeCaption, !selected, true);
    Panels[rpLabels].Enabled = selected;
    if (selected)
      SetRowValue(LabelsToIncludeCaption, "");
    else
      SetRowValue(LabelsToIncludeCaption, NotApplicableStr);
  }
}

void TAnalysisPrefModel::OnLabelledSitesChanged() {
  const bool selected = RowValueIs(LabelledSitesCaption, "Sites with Selected Labels");
  SetRowState(LabelsToIncludeCaption, !selected, true);
  SetRowValue(LabelsToIncludeCaption, selected ? std::string() : std::string(NotApplicableStr));
  Panels[rpLabels].Enabled = selected;
}

// ---- tree search, resource and similarity rows

void TAnalysisPrefModel::AddTreeInferenceRows() {
  const TDistTreeDlgOption op = Operation;
  if (op == dtdoMETree) {
    AddHeaderRow(TreeInferenceOptionsCaption);
    AddStringRow(MEHeuristicMethodCaption, "Close-Neighbor-Interchange (CNI)");
    AddStringRow("Initial Tree for ME", "Obtain initial tree by Neighbor-Joining");
    AddIntegerRow(MESearchLevelCaption);
  } else if (op == dtdoMPTree) {
    AddHeaderRow(TreeInferenceOptionsCaption);
    // Must come before the search level row, whose upper limit is read from the method chosen
    // here: 5 for SPR and TBR, 3 for the other two.
    AddPickListRow(MPSearchMethodCaption, kMPSearch, "MPSearchPickList");
    AddIntegerRow(NoOfInitialTreesRandomAdditionCaption);
    AddIntegerRow(MPSearchLevelCaption);
    AddIntegerRow(MaxNoOfTreesToRetainCaption);
  } else if (op == dtdoMLTree || op == dtdoLbsInference) {
    AddHeaderRow(TreeInferenceOptionsCaption);
    AddPickListRow(MLHeuristicMethodCaption, kMLSearch, "MLSearchPickList");
    TItems initial = {"Make initial tree automatically (Default - NJ/MP)",
                      "Make initial tree automatically (Maximum Parsimony)",
                      "Make multiple initial trees automatically (Maximum Parsimony)",
                      "Make initial tree automatically (Neighbor Joining)", "Use tree from file"};
    if (!IsPrototyperMode()) initial.push_back("Use Topology Editor");
    AddPickListRow(InitialTreeForMLCaption, initial, "MLInitialTreesPickList");
    // Starts locked; UpdateInitialTreeRows frees it when several initial trees are chosen.
    if (op == dtdoMLTree)
      AddIntegerRow(NoOfInitialTreesCaption, true, true,
                    "Number of random addition parsimony trees to search");
    if (!IsPrototyperMode()) AddStringRow(InitialTreeFileCaption, NotApplicableStr, true, false);
  }
  if (In(op, {dtdoMLModelTest, dtdoMLTree, dtdoMLComputePattern, dtdoMLTsTvBias, dtdoMLGammRates,
              dtdoMLInferSiteBySiteRates, dtdoMLDorirOzodu, dtdoLbsInference}))
    AddPickListRow(BranchSwapFilterCaption, kSearchFilter, "SearchFilterPickList");
}

void TAnalysisPrefModel::UpdateTreeInferenceRows() {
  if (HasRow(MEHeuristicMethodCaption)) {
    RestoreRow(MEHeuristicMethodCaption);
    RestoreRow(MESearchLevelCaption);
  } else if (HasRow(MPSearchMethodCaption)) {
    const std::string method = GetRowValue(MPSearchMethodCaption);
    // Branch-and-bound is an exact search, so neither a level nor random starting trees apply.
    // Min-Mini takes a level but no random trees, and the two rearrangement searches take both.
    if (method == "Max-mini Branch-&-bound") {
      SetRowValue(MPSearchLevelCaption, NotApplicableStr);
      SetRowValue(NoOfInitialTreesRandomAdditionCaption, NotApplicableStr);
    } else if (method == "Min-Mini Heuristic") {
      RestoreRow(MPSearchLevelCaption);
      SetRowValue(NoOfInitialTreesRandomAdditionCaption, NotApplicableStr);
    } else if (method == "Subtree-Pruning-Regrafting (SPR)" ||
               method == "Tree-Bisection-Reconnection (TBR)") {
      RestoreRow(MPSearchLevelCaption);
      RestoreRow(NoOfInitialTreesRandomAdditionCaption);
      // Restoring brings back the value; the rows are switched on explicitly because another
      // method may have left them not applicable.
      SetRowOn(MPSearchLevelCaption);
      SetRowOn(NoOfInitialTreesRandomAdditionCaption);
    }
    RestoreRow(MaxNoOfTreesToRetainCaption);
  } else if (HasRow(MLHeuristicMethodCaption)) {
    RestoreRow(InitialTreeForMLCaption);
    UpdateInitialTreeRows();
  }
  if (HasRow(BranchSwapFilterCaption)) RestoreRow(BranchSwapFilterCaption);
}

void TAnalysisPrefModel::UpdateInitialTreeRows() {
  const bool prototype = IsPrototyperMode();
  const std::string initial = GetRowValue(InitialTreeForMLCaption);
  const char* multiple = "Make multiple initial trees automatically (Maximum Parsimony)";
  // Three cases: a tree file makes the file row editable, several initial trees free the number of
  // trees, and any other choice marks the file as not applicable. The last line locks the number
  // again for each choice but the multiple one.
  if (initial != "Use tree from file") {
    if (initial == multiple)
      SetRowOn(NoOfInitialTreesCaption);
    else if (!prototype)
      SetRowValue(InitialTreeFileCaption, NotApplicableStr);
  } else if (!prototype) {
    // As with the user tree, a remembered path whose file no longer exists is replaced by an empty
    // text.
    const std::string remembered = GetRememberedValue(InitialTreeFileCaption);
    SetRowValue(InitialTreeFileCaption, FileExists(remembered) ? remembered : std::string());
    SetRowOn(InitialTreeFileCaption);
  }
  if (initial != multiple && HasRow(NoOfInitialTreesCaption)) SetRowOff(NoOfInitialTreesCaption);
}

void TAnalysisPrefModel::AddSimilarityCutoffRows() {
  if (Operation != dtdoZEZI) return;
  AddHeaderRow(MaxSequenceSimilarityCutoffCaption);
  AddFloatRow(PercentSNVsForIdenticalSequencesCaption);
}

void TAnalysisPrefModel::RestoreSimilarityCutoff() {
  if (Operation != dtdoZEZI) return;
  auto* row = dynamic_cast<TFloatAnalysisSetting*>(FindRow(PercentSNVsForIdenticalSequencesCaption));
  const auto* remembered = dynamic_cast<const TFloatAnalysisSetting*>(
      FindRememberedSetting(PercentSNVsForIdenticalSequencesCaption, stFloat));
  if (row && remembered) row->FValue = remembered->FValue;
}

void TAnalysisPrefModel::AddSystemResourceRows() {
  const TDistTreeDlgOption op = Operation;
  const int processors = GetNumberOfCores();
  // FRunning may be null, for instance when nobody reports running analyses; that counts as
  // nothing running.
  const bool multiRunning = FRunning && FRunning->MultithreadedCalcRunning();
  if (In(op, {dtdoMLClockTest,
              dtdoMLClockTestLocal,
              dtdoMLModelTest,
              dtdoMLTree,
              dtdoMLInferAncSeq,
              dtdoRizIvozML,
              dtdoMLInferAncSeqVorel,
              dtdoDeduRodaML,
              dtdoEpML,
              dtdoRidtML,
              dtdoZEZI,
              dtdoMLComputeUserTreeBLens,
              dtdoMLComputePattern,
              dtdoMLTsTvBias,
              dtdoMLGammRates,
              dtdoMLInferSiteBySiteRates,
              dtdoMLDorirOzodu,
              dtdoLbsInference,
              dtdoLbsAnalyzeTree,
              dtdoLbsTiming})) {
    AddHeaderRow(SystemResourceUsageCaption);
    // The row is shown but locked when there is a single processor or another multithreaded
    // calculation is running.
    AddIntegerRow(NumberOfThreadsCaption, processors < 2 || multiRunning, true);
  } else if (In(op, {dtdoNJTree, dtdoMETree, dtdoMPTree, dtdoUPGMATree})) {
    AddHeaderRow(SystemResourceUsageCaption);
    // Threads help these trees when there are replicates to compute, so the row follows the
    // bootstrap row, which AddPhylogenyTestRows has added earlier.
    if (RowApplicable(BootstrapReplicatesCaption))
      AddIntegerRow(NumberOfThreadsCaption, processors<2, processors> 1);
    else
      AddIntegerRow(NumberOfThreadsCaption, true, false);
  }
  if (TAnalysisSetting* threads = FindRow(NumberOfThreadsCaption))
    if (HasEightThreadCap(op) && !IsPrototyperMode()) threads->FHint = kThreadCapHint;
  if (IsPrototyperMode() && op == dtdoMPTree) AddIntegerRow(MaximumExecutionTimeCaption);
}

void TAnalysisPrefModel::UpdateThreadRows() {
  TAnalysisSetting* threads = FindRow(NumberOfThreadsCaption);
  const bool prototype = IsPrototyperMode();
  if (threads) {
    const int processors = GetNumberOfCores();
    // With one processor there is nothing to choose, and the row is marked not applicable below.
    // Prototype mode skips this, because the options may be meant for another machine.
    if (processors != 1 || prototype) {
      const bool restricted =
          (IsMLOperation(Operation) && FRunning && FRunning->NumSingleThreadMLRuns() > 0) ||
          (FRunning && FRunning->MultithreadedCalcRunning());
      if (restricted) {
        // Shown read-only with the reason, so it stays applicable (the text alone would hide the row).
        SetRowValue(NumberOfThreadsCaption, MultithreadRestrictedStr);
        threads->SetReadOnlyAndApplicable(true, true);
      } else {
        // A layout without a bootstrap row leaves the state as AddSystemResourceRows set it. With
        // one, the row is freed if replicates are computed or the analysis is a likelihood one,
        // and locked otherwise.
        if (HasRow(BootstrapReplicatesCaption)) {
          if (RowApplicable(BootstrapReplicatesCaption) ||
              (IsMLOperation(Operation) && Operation != dtdoMLIQTree))
            SetRowOn(NumberOfThreadsCaption);
          else
            threads->FIsReadOnly = true;
        }
        // The remembered count is brought back only for a row the user may edit, so a locked row
        // does not show a number that would not be used.
        if (threads->IsApplicable() && !threads->FIsReadOnly) RestoreRow(NumberOfThreadsCaption);
      }
    } else {
      SetRowValue(NumberOfThreadsCaption, NotApplicableStr);
      threads->FIsReadOnly = true;
    }
    SetRowState(SystemResourceUsageCaption, true, threads->IsApplicable());
  }
  if (prototype && HasRow(MaximumExecutionTimeCaption)) MaxExecutionTimeEnabled = GiveUpAfter;
}

// ---- edits forwarded by the window

void TAnalysisPrefModel::OnPickListChosen(const std::string& name, int index) {
  auto* row = dynamic_cast<TPickListAnalysisSetting*>(FindRow(name));
  if (!row || index < 0) return;
  row->SetItemIndex(index);
  if (auto* copy = dynamic_cast<TPickListAnalysisSetting*>(FindRememberedSetting(name, stPicklist)))
    copy->SetItemIndex(index);
  OnOptionValueChanged(name);
}

// Stores the number in the row and in its remembered copy, so a rebuild opens with it. Limits are
// not checked here; no other row depends on an integer, so nothing else is updated.
void TAnalysisPrefModel::OnIntegerEdited(const std::string& name, int value) {
  auto* row = dynamic_cast<TIntegerAnalysisSetting*>(FindRow(name));
  if (!row) return;
  row->FValue = value;
  if (auto* copy = dynamic_cast<TIntegerAnalysisSetting*>(FindRememberedSetting(name, stInteger)))
    copy->FValue = value;
}

void TAnalysisPrefModel::OnFloatEdited(const std::string& name, double value) {
  auto* row = dynamic_cast<TFloatAnalysisSetting*>(FindRow(name));
  if (!row) return;
  row->FValue = value;
  if (auto* copy = dynamic_cast<TFloatAnalysisSetting*>(FindRememberedSetting(name, stFloat)))
    copy->FValue = value;
  // The percentage is derived from the factor, so it is computed again as soon as the factor
  // changes.
  if (name == SampleSizeFactorCaption && HasRow(SubsampleSizePercentCaption)) SyncSubsampleSizeFromFactor();
}

// Positions 0 to 3 are the first, second and third codon position and the non-coding sites. One
// box must stay checked: if 2 is the last one and is cleared, it is set again, the user is warned
// and the result is false, which tells the window to show the box as checked.
bool TAnalysisPrefModel::OnCodonPositionClicked(int position, bool checked) {
  if (position < 0 || position > 3) return false;
  CodonPositions[position] = checked;
  if (!(CodonPositions[0] || CodonPositions[1] || CodonPositions[2] || CodonPositions[3])) {
    CodonPositions[position] = true;
    UI().ShowWarning("Please select at least one type of position.");
    return false;
  }
  // Remembers the state of the box that was clicked last, not the whole set; the set itself is in
  // CodonPositions.
  SetRememberedValue(SelectCodonPositionsCaption, checked ? "True" : "False");
  return true;
}

// Same rule as for the codon positions: at least one label stays checked. With labels A and B,
// clearing A works, and clearing B after that is undone with a message. An index outside the list
// gives false without a message.
bool TAnalysisPrefModel::OnLabelCheckClicked(int index, bool checked) {
  if (index < 0 || index >= static_cast<int>(LabelChecks.size())) return false;
  LabelChecks[static_cast<size_t>(index)].Checked = checked;
  const bool any =
      std::any_of(LabelChecks.begin(), LabelChecks.end(), [](const TLabelCheck& c) { return c.Checked; });
  if (!any) {
    LabelChecks[static_cast<size_t>(index)].Checked = true;
    UI().ShowMessage(
        "Unchecking all Labels will result in an empty dataset. Please select at least one label");
    return false;
  }
  SetRememberedValue(LabelsToIncludeCaption, checked ? "True" : "False");
  return true;
}

void TAnalysisPrefModel::OnSubsampleChoiceChanged(TRowPanelKind panel, int choiceIndex) {
  // Must stay ahead of ChoiceOf, which would treat any other panel as the percentage.
  if (panel != rpNumSamples && panel != rpNumReplicates && panel != rpPercentSites) return;
  ChoiceOf(panel).ChoiceIndex = choiceIndex;
  UpdateSubsamplingRows();
  // Model selection is passed over by UpdateSubsamplingRows, so its percentage panel is updated by
  // its own method.
  if (panel == rpPercentSites && Operation == dtdoMLModelTest) UpdateModelSelectionRows();
}

void TAnalysisPrefModel::OnMaxRuntimeChecked(bool checked) {
  GiveUpAfter = checked;
  MaxExecutionTimeEnabled = checked;
}

// Carries the numbers of the subsampling editors into the rows, the opposite direction of
// AddIntegerRow and AddFloatRow. It has to run before the rows are read for an analysis. Counts
// are rounded to the nearest whole number, so 9.6 becomes 10; the percentage keeps its fraction.
void TAnalysisPrefModel::PanelValuesIntoRows() {
  if (auto* row = dynamic_cast<TIntegerAnalysisSetting*>(FindRow(SubsamplesCaption)))
    row->FValue = static_cast<int>(std::lround(NumSamples.Value));
  if (auto* row = dynamic_cast<TIntegerAnalysisSetting*>(FindRow(ReplicatesSubsampleCaption)))
    row->FValue = static_cast<int>(std::lround(NumReplicates.Value));
  if (auto* row = dynamic_cast<TFloatAnalysisSetting*>(FindRow(SubsampleSizePercentCaption)))
    row->FValue = PercentSites.Value;
}

// Gives the one object that reports the program's own running calculations. It is created on the
// first call and lives until the program ends, so the reference may be kept. Nothing is cached:
// each question is passed on when it is asked.
IRunningAnalyses& ProgramRunningAnalyses() {
  class TProgramRunning : public IRunningAnalyses {
   public:
    bool MultithreadedCalcRunning() const override { return MultithreadedCalcIsRunning(); }
    int NumSingleThreadMLRuns() const override { return NumSingleThreadedMLAnalyses(); }
  };
  static TProgramRunning running;
  return running;
}

}  // namespace kest
