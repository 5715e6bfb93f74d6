#pragma once
// The options dialog's rules without its window: OK, save settings and cancel with their checks, the
// remembered settings file, the analysis-options (.kao) text and the queries of the analysis info. Used
// headless as it is (session self-test, settings-only replays, tests); the window derives from it.
#include <functional>
#include <string>

#include "analysis/AnalysisOptionsSource.h"
#include "analysis/AnalysisPrefModel.h"
#include "analysis/OptionCaptions.h"
#include "core/SnTokenCode.h"

namespace kest {

// What the save-settings handler leaves to do.
enum TSaveSettingsAction {
  ssaRetry,      // a check failed: close with "retry"
  ssaCancel,     // the request took the lines: close as Cancel does
  ssaIgnore,     // save-settings mode: settings remembered, close with "ignore"
  ssaOk,         // the application-options sheet is showing: close with OK
  ssaQueueSave,  // run SaveAnalysisOptionsFile after the handler
  ssaFailed      // the guard caught an error (shown); the dialog stays
};

class TAnalysisPrefDlgCore : public IAnalysisOptionsSource {
 public:
  TAnalysisPrefDlgCore();
  ~TAnalysisPrefDlgCore() override;

  // --- IAnalysisOptionsSource
  TAnalysisPrefModel& Layout() override { return FModel; }
  void SetRequest(TProcessPack* request) override { FModel.ProcessPack = request; }
  // Headless: accepted at once (OK when the checks pass, else cancel).
  TPrefModalResult ShowModalOptions() override;
  bool AcceptAtOnce() override;
  TPrefModalResult SaveSettingsAtOnce() override;
  bool IsToolWizardMode() const override { return FModel.ToolWizardMode; }
  TDistTreeDlgOption Operation() const override { return FModel.Operation; }
  void SetOperation(TDistTreeDlgOption op) override { FModel.Operation = op; }
  const TDistPack& DistPack() const override { return FModel.DistPack; }
  const TTreePack& TreePack() const override { return FModel.TreePack; }
  bool HasRow(const std::string& name) const override { return FModel.HasRow(name); }
  std::string GetRowText(const std::string& name) const override { return FModel.GetRowValue(name); }
  std::string GetPickListValue(const std::string& name) const override;
  int GetIntegerSettingValue(const std::string& name) const override;
  double GetFloatSettingValue(const std::string& name) const override;
  bool GetBooleanPickListValue(const std::string& name) const override;
  bool IsCompleteDeletion() const override;
  bool IsPartialDeletion() const override;
  bool IsPairwiseDeletion() const override;
  int GetSiteCoverageCutoff() const override;
  int GetCodonPositions() const override;
  bool HasSiteLabelsRow() const override { return FModel.HasRow(LabelsToIncludeCaption); }
  bool IsSitesWithSelectedLabels() const override;
  bool IsUnlabelledSites() const override;
  bool IsLabelChecked(char label) const override { return FModel.IsLabelChecked(label); }
  bool IsRecodeBases() const override;
  std::string GetRecodeScheme() const override;
  bool IsTransposeData() const override { return FModel.TransposeData; }
  int GetNumberOfThreads() const override;
  int GetMLInitialTreeMethod() const override;
  TClockLevel GetClockLevel() const override;
  double GetMaxRelativeRateRatio() const override { return FModel.GetMaxRelativeRateRatio(); }
  double GetBranchSwapFilter() const override;
  std::string NumSamplesChoice() const override { return ChoiceText(FModel.NumSamples); }
  std::string NumReplicatesChoice() const override { return ChoiceText(FModel.NumReplicates); }
  std::string PercentSitesChoice() const override { return ChoiceText(FModel.PercentSites); }
  TStringList GetOptionsSummary() const override;
  TNamedSettings TransferSettings() override;

  // --- the dialog's life
  // Reads the remembered settings file.
  void FormCreate() { LoadAnalysisSettingsJson(); }
  // Builds the layout of the current operation.
  void FormActivate();
  // Writes the remembered settings file; the tool-wizard mode ends.
  void FormClose();
  // True when the dialog may close with OK; refusals are shown.
  bool OkBtnClick();
  TSaveSettingsAction SaveSettingsBtnClick();
  // Forgets the edits: the remembered settings are read again from their file.
  void CancelBtnClick();

  // --- remembered settings file
  std::string SettingsFilePath() const;
  void SetSettingsFilePath(const std::string& path) { FSettingsFile = path; }
  void SaveAnalysisSettingsJson();
  void LoadAnalysisSettingsJson();

  // --- analysis-options file
  int AnalysisOptionsKeyWidth() const;
  bool WriteAnalysisOptions(TStringList& lines) const;
  TStringList GetAnalysisOptionsLines() const {
    TStringList l;
    WriteAnalysisOptions(l);
    return l;
  }
  std::string GetGeneticCodeString() const;
  // The code list's name of the genetic-code row's value (a codon-omega entry names the code it stands for).
  std::string ChosenCodeName(const std::string& value) const;
  // The analyses read the data's genetic code: another code chosen in the options becomes the data's code.
  bool ConfirmCodeTheServiceLacks() const;
  void ApplyChosenGeneticCode() const;
  // The proposed name, the file dialog (ChooseKaoFileName), the ".kao" suffix and the overwrite question.
  bool PromptAnalysisOptionsFileName(std::string& fileName) const;
  // The save flow: the file is written, the edits are forgotten as by Cancel, then the rows are remembered.
  // False when an error was shown: the dialog then stays open.
  bool SaveAnalysisOptionsFile();
  std::string ValidateSpecialSymbols(char gap, char missing, char identical) const;
  bool IsValidSpecialSymbol(char symbol) const;
  bool ValidateSiteLabels() const;

  // The file dialog of the save flow: false when the user cancels. Without one the save is cancelled.
  std::function<bool(const std::string& proposedName, std::string& chosen)> ChooseKaoFileName;
  // Called when the data-settings page should come to the front (a symbol or label check failed).
  std::function<void()> ShowDataSettingsPage;
  // The application-options frame's check while its sheet is showing; none: nothing to check.
  std::function<bool(std::string& message)> AppOptionsValidator;
  bool AppOptionsShowing = false;
  bool SaveSettingsMode = false;

  // The data-settings page (prototype mode).
  std::string MissingSymbol = "?";
  std::string IdenticalSymbol = ".";
  std::string GapSymbol = "-";
  // "All Sites", "Labelled Sites" or "Unlabelled Sites".
  std::string LabelledSitesChoice = "All Sites";
  std::string LabelsToUse;
  // The main window's data kind and coding flag as the options file names them.
  TSnTokenCode DataKind = snNucleotide;
  bool ContainsCodingNuc = false;
  // Takes the data kind and coding flag from the main window's facts.
  void TakeDataKindFromMainForm();

 protected:
  TAnalysisPrefModel FModel;

 private:
  static std::string ChoiceText(const TSubsampleChoice& c) {
    return c.ChoiceIndex == 0 ? "Adaptive" : "User-defined";
  }
  std::string CodonPositionsText() const;
  std::string FSettingsFile;
};

}  // namespace kest
