/*
 * Runs the options dialog's logic without needing a window: it builds the layout rows, checks the
 * choices, and passes them on to the packs, the loaded data's genetic code, the remembered
 * settings and the analysis-options text. A run goes from FormActivate through either the OK
 * handler or the save handler to FormClose, and the row-based queries read the same FModel those
 * handlers use. Remembered settings live in FModel and are mirrored to a JSON file: FormClose
 * writes it and cancelling reads it back. Both file accesses hold AnalysisSettingsLock, while the
 * shared dialog pointer and the tumour-clone prompt are plain globals without a lock.
 */
#include "analysis/AnalysisPrefDlgCore.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "analysis/AnalysisOptionsFile.h"
#include "analysis/DistPack.h"
#include "analysis/OptionCaptions.h"
#include "analysis/ProcessPack.h"
#include "analysis/TreePack.h"
#include "core/AtomicFile.h"
#include "core/GeneticCodeTables.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/PrivateFolder.h"
#include "core/SequenceCharCodes.h"
#include "core/UIServices.h"
#include "shell/ActiveData.h"
#include "shell/GlobalLocks.h"
#include "shell/MainFormFacts.h"

namespace kest {

namespace {

// A borrowed pointer: whoever installs a dialog has to remove or replace it here before destroying
// it, or later callers would follow a dangling pointer.
IAnalysisOptionsSource* GShared = nullptr;
TOstrivaneOptionsPrompt GOstrivanePrompt;

// Shared by the tree-file checks in OkBtnClick and the table in GetMLInitialTreeMethod, so both
// match exactly the same row text.
const char* const kUseTreeFromFile = "Use tree from file";

}  // namespace

IAnalysisOptionsSource* SharedAnalysisOptions() {
  return GShared;
}

IAnalysisOptionsSource* SetSharedAnalysisOptions(IAnalysisOptionsSource* source) {
  IAnalysisOptionsSource* previous = GShared;
  GShared = source;
  return previous;
}

// After the swap the by-value parameter holds the former prompt, which is what the caller gets
// back and can reinstall later. An empty function uninstalls the prompt.
TOstrivaneOptionsPrompt SetOstrivaneOptionsPrompt(TOstrivaneOptionsPrompt prompt) {
  std::swap(GOstrivanePrompt, prompt);
  return prompt;
}

TPrefModalResult ShowOstrivaneOptionsPrompt() {
  // Calling an empty std::function would raise std::bad_function_call; testing first gives the
  // user a readable message instead.
  if (!GOstrivanePrompt) throw EKestError("the tumour-clone options dialog is not available");
  return GOstrivanePrompt();
}

TAnalysisPrefDlgCore::TAnalysisPrefDlgCore() = default;
TAnalysisPrefDlgCore::~TAnalysisPrefDlgCore() = default;

// Sequence data take precedence over distances, and snNoToken stands for neither. The coding flag
// is reset first because only the sequence branch sets it; otherwise a value from earlier coding
// data would survive a switch to distances.
void TAnalysisPrefDlgCore::TakeDataKindFromMainForm() {
  IMainFormFacts& facts = MainFormFacts();
  ContainsCodingNuc = false;
  if (facts.HasSequenceDataSet()) {
    DataKind = facts.IsNucleotideData() ? snNucleotide : snProtein;
    ContainsCodingNuc = facts.IsNucleotideData() && facts.IsCodingData();
  } else if (facts.HasDistanceDataSet()) {
    DataKind = snDistance;
  } else {
    DataKind = snNoToken;
  }
}

// ---- running without a window

TPrefModalResult TAnalysisPrefDlgCore::ShowModalOptions() {
  return AcceptAtOnce() ? pmrOk : pmrCancel;
}

// FormClose runs after a refusal as well, so the remembered settings are written and wizard mode
// ends either way. On a refusal OkBtnClick has not reached RememberAllSettings, so the rejected
// rows are not added to that store.
bool TAnalysisPrefDlgCore::AcceptAtOnce() {
  FormActivate();
  const bool accepted = OkBtnClick();
  FormClose();
  return accepted;
}

// Turns the save handler's action into a modal result. A retry is reported to the caller rather
// than looped here, and ssaFailed leaves pmrNone. Cancelling reloads the remembered settings
// before FormClose writes them out again, so the file keeps its earlier choices.
TPrefModalResult TAnalysisPrefDlgCore::SaveSettingsAtOnce() {
  FormActivate();
  TPrefModalResult result = pmrNone;
  switch (SaveSettingsBtnClick()) {
    case ssaRetry:
      result = pmrRetry;
      break;
    case ssaCancel:
      CancelBtnClick();
      result = pmrCancel;
      break;
    case ssaIgnore:
      result = pmrIgnore;
      break;
    case ssaOk:
      result = pmrOk;
      break;
    case ssaQueueSave:
      // The save counts as done even when the user declines a file name, so that also ends as
      // pmrCancel. A failure while writing yields false and leaves pmrNone.
      if (SaveAnalysisOptionsFile()) result = pmrCancel;
      break;
    case ssaFailed:
      break;
  }
  FormClose();
  return result;
}

// ---- the dialog's life

void TAnalysisPrefDlgCore::FormActivate() {
  FModel.BuildOptionRows();
}

// Wizard mode lasts for one run; whoever wants it again has to set it before the next one.
void TAnalysisPrefDlgCore::FormClose() {
  SaveAnalysisSettingsJson();
  FModel.ToolWizardMode = false;
}

// The order matters: panel values go into the rows, the rows into the packs, and then the checks
// read both. The genetic code is changed and the settings are remembered after the last check, so
// a refusal leaves those two untouched, although the packs have already been updated by then.
bool TAnalysisPrefDlgCore::OkBtnClick() {
  if (AppOptionsShowing && AppOptionsValidator) {
    std::string message;
    if (!AppOptionsValidator(message)) {
      UI().ShowMessage(message);
      return false;
    }
  }
  // Has to precede UpdatePacksFromRows, which would otherwise work from rows that lack the latest
  // values of the bootstrap panels.
  if (FModel.HasRow(SubsampleSizePercentCaption)) FModel.PanelValuesIntoRows();
  FModel.UpdatePacksFromRows();
  const TTreePack& tree = FModel.TreePack;
  if (tree.DoesContain(ttUserTree) && (FModel.RowValueIs(TreeToUseCaption, kUseTreeFromFile) ||
                                       FModel.RowValueIs(InitialTreeForMLCaption, kUseTreeFromFile))) {
    if (Trim(tree.TreeFile).empty()) {
      UI().ShowMessage("You must specify a tree file in order to continue.");
      return false;
    }
    std::error_code ec;
    // For dtdoMLIQTree a path that does not exist is let through, but the test above still demands
    // a name. The error_code overload keeps a file system error from being thrown out of the
    // handler.
    if (!std::filesystem::exists(tree.TreeFile, ec) && FModel.Operation != dtdoMLIQTree) {
      UI().ShowMessage("The tree file you specified does not exist.");
      return false;
    }
  }
  if (FModel.HasRow(InitialTreeForMLCaption) && FModel.HasRow(TestOfPhylogenyCaption) &&
      FModel.RowValueIs(InitialTreeForMLCaption,
                        "Make multiple initial trees automatically (Maximum Parsimony)") &&
      FModel.RowValueIn(TestOfPhylogenyCaption,
                        {"Little Bootstraps (fast)", "Standard Bootstrap (slow)",
                         "Adaptive Bootstrap (medium)", "Adaptive Bootstrap (fast)"})) {
    UI().ShowMessage(
        "Using multiple inital trees in tandem with bootstrapping is not yet supported. Please modify the "
        "selected settings to continue the anlaysis");
    return false;
  }
  // Asked last among the checks, so the user is not questioned about the code for a run that
  // another check would refuse anyway.
  if (!ConfirmCodeTheServiceLacks()) return false;
  ApplyChosenGeneticCode();
  FModel.RememberAllSettings();
  FModel.TreeFileEditText.clear();
  return true;
}

// The service offers fewer codes than the program: data under one it lacks would run, and go on, under
// the code chosen here, so the user agrees to that first.
bool TAnalysisPrefDlgCore::ConfirmCodeTheServiceLacks() const {
  // The question arises for codon-omega runs on active sequence data with an applicable code row.
  // A nonnegative CodonOmegaEntryOf means the service has an entry for the data's code, and then
  // no consent is needed. Any answer other than Yes refuses the run.
  if (FModel.Operation != dtdoMLCodonOmega || !ActiveData().HasActiveSequenceData()) return true;
  const TAnalysisSetting* row = FModel.FindRow(GeneticCodeTableCaption);
  const std::string data = ActiveData().CodeTableName();
  if (!row || !row->IsApplicable() || CodonOmegaEntryOf(data) >= 0) return true;
  return UI().MessageDlg("Confirm",
                         "The Datamonkey service offers no genetic code like the data's \"" + data +
                             "\".\r\nRun the analysis under \"" + row->GetStringValue() +
                             "\", which then becomes the data's code?",
                         mtConfirmation, {mbYes, mbNo}, mbNo) == mrYes;
}

// Changes the code of the active data, not just a setting of this run. Nothing happens without
// active sequence data, without an applicable code row, or when the chosen name has no table.
void TAnalysisPrefDlgCore::ApplyChosenGeneticCode() const {
  const TAnalysisSetting* row = FModel.FindRow(GeneticCodeTableCaption);
  if (!ActiveData().HasActiveSequenceData() || !row || !row->IsApplicable()) return;
  const std::string value = row->GetStringValue();
  // The data keep their code when it is one of those the codon-omega entry stands for.
  if (FModel.Operation == dtdoMLCodonOmega &&
      CodonOmegaEntryOf(value) == CodonOmegaEntryOf(ActiveData().CodeTableName()))
    return;
  const std::string name = ChosenCodeName(value);
  const int index = FindCodeTable(name);
  // Skips the change when the data already use this code, compared with SameCodeTableName rather
  // than by plain string equality. A negative index must not reach CodeTableAt.
  if (index < 0 || SameCodeTableName(name, ActiveData().CodeTableName())) return;
  ActiveData().ChangeGeneticCode(CodeTableNameAt(index), CodeTableAt(index));
}

// In a codon-omega run the row names a service entry, which is translated into the program's own
// code name; in other operations the row's text is that name already. ApplyChosenGeneticCode and
// GetGeneticCodeString both go through here, so the data and the options file agree on the table.
std::string TAnalysisPrefDlgCore::ChosenCodeName(const std::string& value) const {
  if (FModel.Operation != dtdoMLCodonOmega) return value;
  return CodonOmegaEntryCode(CodonOmegaEntryOf(value));
}

// Validates first, then picks the outcome by precedence: a settings-only request, save-settings
// mode, the application options, and last a file to save. Writing that file is left to the caller,
// which gets ssaQueueSave. Exceptions from the second part are shown and become ssaFailed.
TSaveSettingsAction TAnalysisPrefDlgCore::SaveSettingsBtnClick() {
  if (FModel.HasRow(SubsampleSizePercentCaption)) FModel.PanelValuesIntoRows();
  // An empty symbol becomes a zero character, which IsValidSpecialSymbol refuses, so a blank field
  // is reported instead of indexing an empty string.
  auto first = [](const std::string& s) { return s.empty() ? '\0' : s[0]; };
  const std::string symbols =
      ValidateSpecialSymbols(first(GapSymbol), first(MissingSymbol), first(IdenticalSymbol));
  if (!Trim(symbols).empty()) {
    if (ShowDataSettingsPage) ShowDataSettingsPage();
    UI().ShowMessage(symbols);
    return ssaRetry;
  }
  if (!ValidateSiteLabels()) return ssaRetry;
  try {
    // The request receives the options text directly. Returning ssaCancel makes SaveSettingsAtOnce
    // drop unsaved changes to the remembered settings, while the request keeps its lines.
    if (FModel.ProcessPack && FModel.ProcessPack->SettingsOnly) {
      FModel.ProcessPack->Settings = GetAnalysisOptionsLines();
      return ssaCancel;
    }
    if (SaveSettingsMode) {
      FModel.RememberAllSettings();
      return ssaIgnore;
    }
    if (AppOptionsShowing) return ssaOk;
    return ssaQueueSave;
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(std::string("Unable to save Analysis Preferences file Error: ") + e.what());
    return ssaFailed;
  }
}

// Undoes changes to the remembered settings by going back to the file's last state. The store is
// emptied first, because loading returns early when there is no file and would leave the old
// entries in place.
void TAnalysisPrefDlgCore::CancelBtnClick() {
  FModel.ClearRememberedSettings();
  LoadAnalysisSettingsJson();
}

// ---- remembered settings file

std::string TAnalysisPrefDlgCore::SettingsFilePath() const {
  return FSettingsFile.empty() ? GetPrivateFilePath("Private/json/AnalysisSettings.json") : FSettingsFile;
}

// Writes a count followed by numbered entries: two settings give "numSettings" 2, "settings-0" and
// "settings-1". LoadAnalysisSettingsJson relies on the numbering having no gaps. The error text is
// kept until the inner block ends, so the message is shown after the lock is released and an open
// box does not block other users of the file.
void TAnalysisPrefDlgCore::SaveAnalysisSettingsJson() {
  std::string error;
  {
    std::lock_guard<std::mutex> lock(AnalysisSettingsLock());
    try {
      nlohmann::ordered_json j;
      j["numSettings"] = FModel.FRememberedSettings.size();
      for (size_t i = 0; i < FModel.FRememberedSettings.size(); ++i)
        j["settings-" + std::to_string(i)] = FModel.FRememberedSettings[i]->ToJson();
      WriteFileAtomically(SettingsFilePath(), j.dump(2));
    } catch (const std::exception& e) {
      error = e.what();
    }
  }
  if (!error.empty())
    UI().ShowErrorMessage("Failed to save state of analysis settings for future use: " + error);
}

// Replaces the remembered settings with those of the file. A missing or blank file, or a count of
// zero, leaves the store as it is. Any failure, even at a late entry, empties the store so that no
// half-loaded set stays behind.
void TAnalysisPrefDlgCore::LoadAnalysisSettingsJson() {
  const std::string path = SettingsFilePath();
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return;
  std::string error;
  {
    std::lock_guard<std::mutex> lock(AnalysisSettingsLock());
    try {
      std::ifstream in(path, std::ios::binary);
      if (!in) throw EKestError("unable to read " + path);
      std::ostringstream text;
      text << in.rdbuf();
      if (Trim(text.str()).empty()) return;
      // With exceptions turned off, the parser reports bad text as a discarded value, which is
      // then raised with the path in the message.
      const nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, false);
      if (j.is_discarded() || !j.is_object())
        throw EKestError("corrupt analysis settings json file: " + path);
      const auto count = j.find("numSettings");
      if (count == j.end() || !count->is_number_integer()) throw EKestError("failed to parse JSON settings");
      const int64_t n = count->get<int64_t>();
      if (n > 0) {
        FModel.ClearRememberedSettings();
        for (int64_t i = 0; i < n; ++i) {
          const auto entry = j.find("settings-" + std::to_string(i));
          if (entry == j.end() || !entry->is_object()) throw EKestError("failed to parse JSON settings");
          std::unique_ptr<TAnalysisSetting> setting = CreateSettingFromJson(entry->dump());
          if (!setting) throw EKestError("Failed to load analysis setting from JSON");
          FModel.RememberSetting(*setting);
        }
      }
    } catch (const std::exception& e) {
      error = e.what();
      FModel.ClearRememberedSettings();
    }
  }
  if (!error.empty())
    UI().ShowErrorMessage("Failed to load saved analysis settings - restoring default settings: " + error);
}

// ---- queries

std::string TAnalysisPrefDlgCore::GetPickListValue(const std::string& name) const {
  // dynamic_cast passes null through, so a missing row and a row of another type both give an
  // empty string.
  const auto* pick = dynamic_cast<const TPickListAnalysisSetting*>(FModel.FindRow(name));
  return pick ? pick->FValue : std::string();
}

// The result is -1 when the row is missing or not an integer setting; the type test is what makes
// the static_cast valid. GetFloatSettingValue works the same way with -1.0.
int TAnalysisPrefDlgCore::GetIntegerSettingValue(const std::string& name) const {
  const TAnalysisSetting* row = FModel.FindRow(name);
  return row && row->SettingType() == stInteger ? static_cast<const TIntegerAnalysisSetting*>(row)->FValue
                                                : -1;
}

double TAnalysisPrefDlgCore::GetFloatSettingValue(const std::string& name) const {
  const TAnalysisSetting* row = FModel.FindRow(name);
  return row && row->SettingType() == stFloat ? static_cast<const TFloatAnalysisSetting*>(row)->FValue : -1.0;
}

// Case is ignored, so "YES" and "True" both count as true. A missing row or one of another type
// reads as false, but a pick list with any other text, even an empty one, raises.
bool TAnalysisPrefDlgCore::GetBooleanPickListValue(const std::string& name) const {
  const auto* pick = dynamic_cast<const TPickListAnalysisSetting*>(FModel.FindRow(name));
  if (!pick) return false;
  if (SameText(pick->FValue, "yes") || SameText(pick->FValue, "true")) return true;
  if (SameText(pick->FValue, "no") || SameText(pick->FValue, "false")) return false;
  throw EKestError(Format("invalid boolean pick list setting: \"%s\"", pick->FValue));
}

bool TAnalysisPrefDlgCore::IsCompleteDeletion() const {
  return FModel.RowValueIs(GapsMissingDataCaption, "Complete deletion");
}

bool TAnalysisPrefDlgCore::IsPartialDeletion() const {
  return FModel.RowValueIs(GapsMissingDataCaption, "Partial deletion");
}

bool TAnalysisPrefDlgCore::IsPairwiseDeletion() const {
  return FModel.RowValueIs(GapsMissingDataCaption, "Pairwise deletion");
}

// Gives -1 unless partial deletion is chosen, since the cutoff row has no bearing otherwise. Under
// partial deletion "95" gives 95, and text that is no integer gives -1 again.
int TAnalysisPrefDlgCore::GetSiteCoverageCutoff() const {
  if (!IsPartialDeletion()) return -1;
  int32_t cutoff = -1;
  return TryStrToInt(FModel.GetRowValue(SiteCoverageCutoffPercentCaption), cutoff) ? cutoff : -1;
}

int TAnalysisPrefDlgCore::GetCodonPositions() const {
  if (!FModel.HasRow(SelectCodonPositionsCaption)) return 0;
  int bits = 0;
  // Flag i sets bit i: first and second positions give 1 + 2 = 3, and adding noncoding gives 3 + 8
  // = 11.
  for (int i = 0; i < 4; ++i)
    if (FModel.CodonPositions[i]) bits |= 1 << i;
  return bits;
}

bool TAnalysisPrefDlgCore::IsSitesWithSelectedLabels() const {
  return FModel.HasRow(LabelsToIncludeCaption) &&
         FModel.RowValueIs(LabelledSitesCaption, "Sites with Selected Labels");
}

bool TAnalysisPrefDlgCore::IsUnlabelledSites() const {
  return FModel.HasRow(LabelsToIncludeCaption) && FModel.RowValueIs(LabelledSitesCaption, "Unlabelled Sites");
}

bool TAnalysisPrefDlgCore::IsRecodeBases() const {
  return FModel.HasRow(RecodeBasesCaption) &&
         !FModel.RowValueIn(RecodeBasesCaption, {"None", NotApplicableStr});
}

std::string TAnalysisPrefDlgCore::GetRecodeScheme() const {
  return IsRecodeBases() ? FModel.GetRowValue(RecodeBasesCaption) : std::string();
}

// Falls back to one thread without the row and when the row is blank, not applicable or
// restricted. Other text must be a number, because it goes straight to StrToInt.
int TAnalysisPrefDlgCore::GetNumberOfThreads() const {
  if (!FModel.HasRow(NumberOfThreadsCaption)) return 1;
  const std::string value = Trim(FModel.GetRowValue(NumberOfThreadsCaption));
  if (value.empty() || value == NotApplicableStr || value == MultithreadRestrictedStr) return 1;
  return StrToInt(value);
}

// The texts must match the pick list's wording exactly, apart from surrounding blanks. Without the
// row, or with a text not in the table, the result is 4; a reworded choice would therefore
// silently turn into 4.
int TAnalysisPrefDlgCore::GetMLInitialTreeMethod() const {
  if (!FModel.HasRow(InitialTreeForMLCaption)) return 4;
  static const std::pair<const char*, int> methods[] = {
      {"Make initial tree automatically (Neighbor Joining)", 0},
      {"Make initial tree automatically (BioNJ)", 1},
      {"Make initial tree automatically (Maximum Parsimony)", 3},
      {kUseTreeFromFile, 5},
      {"Make multiple initial trees automatically (Maximum Parsimony)", 6}};
  const std::string value = Trim(FModel.GetRowValue(InitialTreeForMLCaption));
  for (const auto& [text, code] : methods)
    if (value == text) return code;
  return 4;
}

// The plain stringency row wins when both rows exist. The text is compared untrimmed, and an
// unlisted value gives clUnknown, just like having neither row.
TClockLevel TAnalysisPrefDlgCore::GetClockLevel() const {
  std::string value;
  if (FModel.HasRow(ClockStringencyCaption))
    value = FModel.GetRowValue(ClockStringencyCaption);
  else if (FModel.HasRow(ClockStringencyTypeCaption))
    value = FModel.GetRowValue(ClockStringencyTypeCaption);
  else
    return clUnknown;
  static const std::pair<const char*, TClockLevel> levels[] = {
      {"All clocks (do not merge clock rates)", clNoStdErr},
      {"Many clocks (merge clock rates on 1 StdError)", clOneStdErr},
      {"Few clocks (merge clock rates on 2 StdErrors)", clTwoStdErr},
      {"Fewer clocks (merge clock rates on 3 StdErrors)", clThreeStdErr}};
  for (const auto& [text, level] : levels)
    if (value == text) return level;
  return clUnknown;
}

// Without the row the result is -1.0. Unlike the initial-tree and clock lookups, an unlisted text
// raises here instead of falling back to a default.
double TAnalysisPrefDlgCore::GetBranchSwapFilter() const {
  if (!FModel.HasRow(BranchSwapFilterCaption)) return -1.0;
  static const std::pair<const char*, double> filters[] = {
      {"None", 1.000000000001}, {"Strong", 0.5}, {"Moderate", 0.7}, {"Weak", 0.9}};
  const std::string value = FModel.GetRowValue(BranchSwapFilterCaption);
  for (const auto& [text, level] : filters)
    if (value == text) return level;
  throw EKestError("Invalid Branch length filter selected");
}

TStringList TAnalysisPrefDlgCore::GetOptionsSummary() const {
  // The column width is the longest indented name among the applicable shown rows plus 10: a
  // longest name of 30 characters gives 40. The lines themselves come from FAllSettings, so
  // applicable settings that are not shown are listed too.
  int width = 0;
  for (const TAnalysisSetting* s : FModel.FShownSettings)
    if (s->IsApplicable()) width = std::max(width, static_cast<int>(s->GetIndentedDisplayName().size()));
  width += 10;
  TStringList lines;
  lines.Add("Analysis ====================");
  for (const auto& s : FModel.FAllSettings)
    if (s->IsApplicable()) lines.Add("  " + s->FormatSummaryLine(width));
  return lines;
}

TNamedSettings TAnalysisPrefDlgCore::TransferSettings() {
  // Clones: the rows mirror value settings of the dialog's store, which outlives nothing handed out.
  TNamedSettings out;
  for (const auto& s : FModel.FAllSettings) out.emplace_back(s->Name(), s->Clone());
  // The plain pointers go before the list of all settings, so none is left pointing at a dropped
  // row. Both lists are empty afterwards, so the summary and the options text have to be taken
  // before this call.
  FModel.FShownSettings.clear();
  FModel.FAllSettings.clear();
  FModel.PlaceEditorPanels();
  return out;
}

// ---- analysis-options file

int TAnalysisPrefDlgCore::AnalysisOptionsKeyWidth() const {
  // Leaves five characters after the longest name, with a minimum of 10: a longest name of 20
  // gives 25, while one of 3 would give 8 and is raised to 10.
  return std::max(MaxSettingNameLength(FModel.FAllSettings) + 5, 10);
}

std::string TAnalysisPrefDlgCore::CodonPositionsText() const {
  // The separators belong to the names, so the first and third positions give "1st, 3rd, " with
  // the trailing comma and blank.
  std::string text;
  const char* names[4] = {"1st, ", "2nd, ", "3rd, ", "Non-Coding"};
  for (int i = 0; i < 4; ++i)
    if (FModel.CodonPositions[i]) text += names[i];
  return text;
}

// Appends the sections in file order: data settings, process types, analysis settings. The special
// symbols and site labels are left out for tree data. Rows come from the shown list and must also
// be visible; the analysis name, genetic code and time limit are skipped in that loop because they
// are written separately.
bool TAnalysisPrefDlgCore::WriteAnalysisOptions(TStringList& lines) const {
  const int w = AnalysisOptionsKeyWidth();
  auto line = [&](const std::string& key, const std::string& value) { lines.Add(KaoLine(key, value, w)); };
  BeginKaoText(lines, w);
  lines.Add("[ DataSettings ]");
  AddKaoDataType(lines, w, DataKind, ContainsCodingNuc);
  if (DataKind != snTree) {
    line("MissingBaseSymbol", MissingSymbol);
    line("IdenticalBaseSymbol", IdenticalSymbol);
    line("GapSymbol", GapSymbol);
    line(LabelledSitesCaption, LabelledSitesChoice);
    line(LabelsToIncludeCaption, Trim(LabelsToUse));
  }
  lines.Add("[ ProcessTypes ]");
  if (const TProcessPack* request = FModel.ProcessPack)
    // Every used slot: a request that fills all of them keeps its codes too.
    for (int i = 0; i < TProcessPack::MaxProcessTypes && request->At(i) != ppNone; ++i)
      line(ProcessTypeName(request->At(i)), "true");
  lines.Add("[ AnalysisSettings ]");
  line(AnalysisCaption, OperationTypeString(FModel.Operation));
  for (const TAnalysisSetting* row : FModel.FShownSettings) {
    if (!row->FIsVisible) continue;
    const std::string& name = row->Name();
    if (name == MaximumExecutionTimeCaption || name == GeneticCodeTableCaption || name == AnalysisCaption)
      continue;
    if (name == SelectCodonPositionsCaption) {
      line(name, CodonPositionsText());
    } else if ((name == SubsamplesCaption && FModel.NumSamples.ChoiceIndex == 0) ||
               (name == ReplicatesSubsampleCaption && FModel.NumReplicates.ChoiceIndex == 0) ||
               (name == SubsampleSizePercentCaption && FModel.PercentSites.ChoiceIndex == 0)) {
      line(name, "Adaptive");
    } else if (name == NumberOfThreadsCaption) {
      int32_t n = 0;
      // Text that is not a number, such as the restricted notice, is written as "1", in line with
      // the single thread GetNumberOfThreads returns for it.
      line(name, TryStrToInt(row->GetStringValue(), n) ? row->GetStringValue() : std::string("1"));
    } else {
      line(name, row->GetStringValue());
    }
  }
  if (FModel.HasRow(GeneticCodeTableCaption)) {
    line(GeneticCodeTableCaption, FModel.GetRowValue(GeneticCodeTableCaption));
    line("Genetic Code", GetGeneticCodeString());
  }
  line("Has Time Limit", KaoBool(FModel.GiveUpAfter));
  // With a limit of 1.5 hours the value is "1.50"; without a limit it is "-1", next to a false
  // "Has Time Limit".
  line(MaximumExecutionTimeCaption, FModel.GiveUpAfter ? Format("%.2f", FModel.MaxExecutionHours) : "-1");
  return true;
}

// Returns the code table itself rather than its name, or the not-applicable text when the row is
// missing or does not apply.
std::string TAnalysisPrefDlgCore::GetGeneticCodeString() const {
  const TAnalysisSetting* row = FModel.FindRow(GeneticCodeTableCaption);
  if (!row || !row->IsApplicable()) return NotApplicableStr;
  return CodeTableOfName(ChosenCodeName(row->GetStringValue()));
}

// Proposes a name in the current folder, or a bare name when that folder cannot be determined.
// False means no file should be written: no chooser is installed, the user cancelled, or
// overwriting was declined. In the last case fileName has already been set, so callers must go by
// the result.
bool TAnalysisPrefDlgCore::PromptAnalysisOptionsFileName(std::string& fileName) const {
  TProcessPack none;
  const TProcessPack& request = FModel.ProcessPack ? *FModel.ProcessPack : none;
  const std::string proposed = request.ResultFileName(FModel.GetRowValue(SubstitutionsTypeCaption)) + ".kao";
  std::error_code ec;
  const std::filesystem::path cwd = std::filesystem::current_path(ec);
  const std::string initial =
      !ec && std::filesystem::is_directory(cwd) ? (cwd / proposed).string() : proposed;
  std::string chosen;
  if (!ChooseKaoFileName || !ChooseKaoFileName(initial, chosen) || chosen.empty()) return false;
  // The length test comes first because size() - 4 would wrap around for a shorter name and
  // compare would throw. "run" becomes "run.kao", and the overwrite question below then concerns
  // the name that is really written.
  if (chosen.size() < 4 || chosen.compare(chosen.size() - 4, 4, ".kao") != 0) chosen += ".kao";
  fileName = chosen;
  if (std::filesystem::exists(chosen, ec))
    return UI().MessageDlg("Confirm",
                           "A file by this name already exists.\r\nWould you like to overwrite it?",
                           mtConfirmation, {mbYes, mbNo}, mbNo) == mrYes;
  return true;
}

// True means there was no error, including when the user backed out. The file is written before
// the remembered settings are touched, so a failed write leaves them as they were.
bool TAnalysisPrefDlgCore::SaveAnalysisOptionsFile() {
  try {
    std::string fileName;
    if (PromptAnalysisOptionsFileName(fileName)) {
      WriteFileAtomically(fileName, GetAnalysisOptionsLines().Text());
      // Has to come before RememberAllSettings: it empties the store and reloads the file, so in
      // the reverse order the rows just saved would be lost from it.
      CancelBtnClick();
      FModel.RememberAllSettings();
    } else {
      CancelBtnClick();
    }
    return true;
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(std::string("An error occurred when saving the kao file: ") + e.what());
    return false;
  }
}

// The three punctuation marks are accepted for every data kind; otherwise only letters qualify,
// regardless of case. A zero character from an empty field fails the letter test. The casts to
// unsigned char are needed because isalpha and toupper are undefined for negative values.
bool TAnalysisPrefDlgCore::IsValidSpecialSymbol(char symbol) const {
  if (symbol == '-' || symbol == '.' || symbol == '?') return true;
  if (!std::isalpha(static_cast<unsigned char>(symbol))) return false;
  const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(symbol)));
  if (DataKind == snNucleotide || DataKind == snProtein)
    return std::string("EFIJLNOPQXZ").find(upper) != std::string::npos;
  return std::string("JOUX").find(upper) == std::string::npos;
}

// Collects every problem into one message, and an empty result means the symbols are accepted.
// With gap '-', missing '-' and identical '.', each symbol passes on its own and just the "must be
// different" line is returned.
std::string TAnalysisPrefDlgCore::ValidateSpecialSymbols(char gap, char missing, char identical) const {
  auto text = [](char c) { return c ? std::string(1, c) : std::string(); };
  std::string message;
  if (!IsValidSpecialSymbol(missing)) message += "Invalid Missing data symbol: " + text(missing) + "\r\n";
  if (!IsValidSpecialSymbol(identical)) message += "Invalid identical symbol: " + text(identical) + "\r\n";
  if (!IsValidSpecialSymbol(gap)) message += "Invalid alignment gap symbol: " + text(gap) + "\r\n";
  if (missing == gap || identical == gap || identical == missing)
    message += "Three symbols must be different. Found: Missing(" + text(missing) + "),Identical(" +
               text(identical) + "),Gap(" + text(gap) + ")\r\n";
  return message;
}

// Checks the labels when the choice equals LabelledSitesCaption; any other choice passes
// unchecked. On a problem the data settings page is brought up, if a hook for it is set, before
// the message appears, and SaveSettingsBtnClick turns the false into a retry.
bool TAnalysisPrefDlgCore::ValidateSiteLabels() const {
  if (LabelledSitesChoice != LabelledSitesCaption) return true;
  const std::string labels = Trim(LabelsToUse);
  const char* problem = nullptr;
  if (labels.empty())
    problem = "Please provide valid site labels to use or select \"Use All Sites\"";
  else if (!std::all_of(labels.begin(), labels.end(), [](char c) { return IsValidSiteLabelChar(c); }))
    problem =
        "Only letters, numbers, and the \"*\", \"+\", \"-\", and \"_\" characters can be used as site labels";
  if (!problem) return true;
  if (ShowDataSettingsPage) ShowDataSettingsPage();
  UI().ShowMessage(problem);
  return false;
}

}  // namespace kest
