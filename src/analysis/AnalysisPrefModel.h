#pragma once
// The analysis options dialog without its window: the rows of the current operation's layout, the remembered
// values of earlier analyses, the option packs and the editor panels laid over rows. The window draws
// FShownSettings and the panels and forwards the user's edits here.
#include <memory>
#include <string>
#include <vector>

#include "analysis/AnalysisSettings.h"
#include "analysis/DistPack.h"
#include "analysis/OptionCaptions.h"
#include "analysis/TreePack.h"
#include "core/DistTreeDlgOption.h"
#include "core/StringList.h"

namespace kest {

class TProcessPack;

// What the layouts read of the main window's running likelihood analyses.
class IRunningAnalyses {
 public:
  virtual ~IRunningAnalyses() = default;
  virtual bool MultithreadedCalcRunning() const = 0;
  virtual int NumSingleThreadMLRuns() const = 0;
};
// The program's own counts, kept by the launchers and done handlers.
IRunningAnalyses& ProgramRunningAnalyses();

// The seven panels that edit a row in place of the grid's editors, in the dialog's order.
enum TRowPanelKind {
  rpCodonPositions,
  rpLabels,
  rpMaxExecutionTime,
  rpTransposeData,
  rpNumSamples,
  rpNumReplicates,
  rpPercentSites
};
inline constexpr int RowPanelCount = 7;

struct TRowPanel {
  std::string Caption;  // the row it edits
  bool Visible = false;
  bool Enabled = true;
  int ShownRow = -1;  // index in FShownSettings while placed
};

// The "Adaptive"/"User-defined" choice and spin value of a subsampling panel.
struct TSubsampleChoice {
  int ChoiceIndex = 0;  // 0 "Adaptive", 1 "User-defined"
  double Value = 0.0;
  bool SpinVisible = false;
};

struct TLabelCheck {
  char Label;
  bool Checked;
};

bool IsDistanceOperation(TDistTreeDlgOption op);
bool IsDistanceTreeOperation(TDistTreeDlgOption op);
bool IsSelectionTestOperation(TDistTreeDlgOption op);
bool IsCompositionOperation(TDistTreeDlgOption op);
bool IsParsimonyOperation(TDistTreeDlgOption op);

// Indentation, defaults and limits by caption.
int IndentLevelOf(const std::string& caption);

// The codon-omega job's list of genetic codes numbers its entries its own way, and one entry may stand for
// several codes of one table. The entry of an entry's name, or of a code of the code list by its table; -1
// for none.
int CodonOmegaEntryOf(const std::string& name);
// The code of the code list that an entry stands for.
std::string CodonOmegaEntryCode(int entry);

class TAnalysisPrefModel {
 public:
  TAnalysisPrefModel();
  ~TAnalysisPrefModel();

  // Inputs set by the analysis info before the dialog is shown.
  TDistTreeDlgOption Operation = dtdoPairwiseDist;
  int NoOfSites = 0;
  int NoOfTaxa = 0;
  bool IsNucData = false;
  bool IsAminoData = false;
  bool IsCodingData = false;
  bool IsDistData = false;
  bool HasSeqData = false;
  bool HasSelectionGroups = false;
  bool UserTreeEdited = false;
  std::string UserTreeFile;
  bool ToolWizardMode = false;
  TProcessPack* ProcessPack = nullptr;
  // The text of the tree-file editor; a restored "User Tree File" row takes it.
  std::string TreeFileEditText;

  void SetIsNucleotide(bool value);
  void SetIsAmino(bool value);
  void SetIsCoding(bool value);
  void SetIsDistanceData(bool value);
  void SetUseGroups(bool value) { HasSelectionGroups = value; }
  void SetHasSiteLabels(bool value);
  bool HasSiteLabels() const { return FHasSiteLabels; }
  // Names, or name=group entries; outside prototype mode shown as "name {group}".
  void SetTaxaNames(const TStringList& taxa);
  const std::vector<std::string>& TaxaNames() const { return FTaxaNames; }
  void AddLabelCheckBox(char label);
  bool IsLabelChecked(char label) const;
  // Not owned; without one nothing is running.
  void SetRunningAnalyses(const IRunningAnalyses* facts) { FRunning = facts; }

  // Layout.
  void BuildOptionRows();
  void OnOptionValueChanged(const std::string& caption);
  void RefreshShownRows();
  void PlaceEditorPanels();
  void SetHelpContextForOperation();
  // True while a layout is built or updated: the window draws nothing meanwhile.
  bool IsUpdating() const { return FUpdateDepth > 0; }
  int HelpContext() const { return FHelpContext; }
  const std::string& SummaryCaption() const { return FSummaryCaption; }

  // Rows.
  TAnalysisSetting* FindRow(const std::string& name) const;
  bool HasRow(const std::string& name) const { return FindRow(name) != nullptr; }
  bool FindRowIndex(const std::string& name, int& index) const;
  std::string GetRowValue(const std::string& name) const;
  bool RowValueIs(const std::string& name, const std::string& text) const;
  bool RowValueIn(const std::string& name, std::initializer_list<const char*> texts) const;
  void SetRowValue(const std::string& name, const std::string& value,
                   const std::string& items = std::string());
  // A list of models names its default; other lists leave it empty.
  void ChangePickList(const std::string& name, const std::vector<std::string>& items,
                      const std::string& pickListName, const std::string& defaultItem = std::string());

  // Remembered settings.
  TAnalysisSetting* FindRememberedSetting(const std::string& name, TSettingType kind) const;
  void RememberSetting(const TAnalysisSetting& row);
  void RememberAllSettings();
  void ForgetRememberedSetting(const std::string& name);
  // Empties the store; rows let go of the remembered value settings they mirror.
  void ClearRememberedSettings();
  std::string GetRememberedValue(const std::string& name);
  static bool IsNotRemembered(const std::string& name);
  bool KeepRememberedPickValue(const std::string& name, const std::vector<std::string>& items);
  void SetRememberedValue(const std::string& name, const std::string& value);

  // Defaults and limits by caption, for this model's operation, sites and machine.
  std::string GetSettingDefault(const std::string& name, const std::string& pickListName) const;
  bool HasSettingDefault(const std::string& name, const std::string& pickListName) const;
  double GetSettingMin(const std::string& name) const;
  double GetSettingMax(const std::string& name) const;
  double GetSettingIncrement(const std::string& name) const;
  static bool HasSettingRange(const std::string& name);

  // Values read by the analysis info.
  double GetMaxPercentSnvDiff() const;
  double GetMaxRelativeRateRatio() const;
  bool IsLittleBootstrapsTest() const {
    return RowValueIs(TestOfPhylogenyCaption, "Little Bootstraps (fast)");
  }
  // "name=value" of every row, then both packs rebuilt from them.
  void RebuildSettingsText();
  void UpdatePacksFromRows();

  // Edits forwarded by the window.
  void OnPickListChosen(const std::string& name, int index);
  void OnIntegerEdited(const std::string& name, int value);
  void OnFloatEdited(const std::string& name, double value);
  // False, with the warning shown, when the click would leave no position checked.
  bool OnCodonPositionClicked(int position, bool checked);
  bool OnLabelCheckClicked(int index, bool checked);
  void OnSubsampleChoiceChanged(TRowPanelKind panel, int choiceIndex);
  void OnMaxRuntimeChecked(bool checked);
  // The panels' spin values into their rows, before the checks of OK and save.
  void PanelValuesIntoRows();

  TSettingList FAllSettings;
  std::vector<TAnalysisSetting*> FShownSettings;
  TSettingList FRememberedSettings;
  TStringList FSettingsText;
  TDistPack DistPack;
  TTreePack TreePack;

  // Editor panels.
  TRowPanel Panels[RowPanelCount];
  bool CodonPositions[4] = {true, true, true, true};  // 1st, 2nd, 3rd, noncoding
  std::vector<TLabelCheck> LabelChecks;
  bool GiveUpAfter = false;
  bool MaxExecutionTimeEnabled = false;
  double MaxExecutionHours = 0.0;
  bool TransposeData = false;
  TSubsampleChoice NumSamples, NumReplicates, PercentSites;

 private:
  TAnalysisSetting* AddRow(std::unique_ptr<TAnalysisSetting> row);
  TAnalysisSetting* AddStringRow(const std::string& name, const std::string& value, bool readOnly = true,
                                 bool applicable = true, const std::string& hint = std::string());
  void AddHeaderRow(const std::string& name);
  TIntegerAnalysisSetting* AddIntegerRow(const std::string& name, bool readOnly = false,
                                         bool applicable = true, const std::string& hint = std::string());
  TFloatAnalysisSetting* AddFloatRow(const std::string& name, bool readOnly = false, bool applicable = true,
                                     const std::string& hint = std::string());
  TPickListAnalysisSetting* AddPickListRow(const std::string& name, const std::vector<std::string>& items,
                                           const std::string& pickListName,
                                           const std::string& hint = std::string(), bool wholeItems = false,
                                           const std::string& defaultItem = std::string());
  void SetRowOn(const std::string& name);
  void SetRowOff(const std::string& name);
  void SetRowState(const std::string& name, bool readOnly, bool applicable);
  void RestoreRow(const std::string& name) { SetRowValue(name, GetRememberedValue(name)); }
  bool RowApplicable(const std::string& name) const;
  TPickListValueSetting* RememberedValueSetting(const std::string& pickListName) const;
  TPickListValueSetting* EnsureRememberedValueSetting(const std::string& pickListName, int indent,
                                                      const std::string& value);
  void StorePickListChoice(const TPickListAnalysisSetting& row);
  void DetachValueSetting(const TAnalysisSetting* setting);
  std::string TaxaPickListText() const;
  TSubsampleChoice& ChoiceOf(TRowPanelKind panel);

  // Section builders and their updaters.
  void AddAnalysisRows();
  void AddScopeRows();
  void AddTaxonRows();
  void AddAutomaticTreeRows();
  void AddUserTreeRows();
  void AddRizIvozRows();
  void AddRizIvozSubsamplingRows();
  void AddPhylogenyTestRows();
  void AddMLTestRows();
  void AddModelSelectionRows();
  void AddUserTreeSubsamplingRows();
  void AddVarianceRows();
  void AddSubstitutionModelRows();
  void AddSubstitutionsTypeRow();
  void AddGeneticCodeRow();
  void AddDataSubsetRows();
  void AddTreeInferenceRows();
  void AddSimilarityCutoffRows();
  void AddSystemResourceRows();

  void UpdateScopeRows();
  void UpdateTajimaTaxa();
  void UpdateClockRows();
  void UpdatePhylogenyTestRows();
  void OnTestOfPhylogenyChanged(const std::string& caption);
  bool IsLittleBootstrapsChosen() const;
  void UpdateSubsamplingRows();
  void UpdateSubsamplePanel(TRowPanelKind panel, const std::string& caption);
  void SyncSubsampleSizeFromFactor();
  void UpdateModelSelectionRows();
  void RestoreVarianceRows();
  void UpdateVarianceRows();
  void UpdateGeneticCodeRow();
  bool UpdateModelMethodRow();
  void UpdateSubstitutionsToIncludeRow();
  void UpdateSubstitutionRows(const std::string& changed);
  void UpdateRatesRows();
  void OnRatesAmongSitesChanged();
  void UpdateDataSubsetRows();
  void OnLabelledSitesChanged();
  void UpdateTreeInferenceRows();
  void UpdateInitialTreeRows();
  void RestoreSimilarityCutoff();
  void UpdateThreadRows();

  bool FHasSiteLabels = false;
  std::vector<std::string> FTaxaNames;
  const IRunningAnalyses* FRunning = nullptr;
  int FHelpContext = 0;
  std::string FSummaryCaption;
  int FUpdateDepth = 0;
  int FScopeUpdates = 0;
};

}  // namespace kest
