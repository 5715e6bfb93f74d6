#pragma once
// The time-tree wizard's window: a column of step panels (tree, data, outgroup, calibrations, settings,
// launch) of which only the current one is active. Its controller performs the steps and moves it on;
// the window supplies the controller's dialogs and adapts its captions and panels to the wizard's kind.
#include <QMainWindow>
#include <QPointer>
#include <array>
#include <functional>
#include <memory>
#include <string>

class QAction;
class QFrame;
class QLabel;
class QToolButton;

namespace kest {

class TCalibrationDlg;
class TStringList;
class TTaxaGpsDlg;
class TTreeViewForm;
class TVaduzazeWizard;
struct TCommandWindowRequest;

class TVaduzazeWizardForm : public QMainWindow {
  Q_OBJECT
 public:
  explicit TVaduzazeWizardForm(QWidget* parent = nullptr);
  ~TVaduzazeWizardForm() override;

  // The window owns its controller; the controller's steps come back through SetWizardStep.
  void SetWizard(std::unique_ptr<TVaduzazeWizard> wizard);
  TVaduzazeWizard& Wizard() const { return *FWizard; }
  void SetWizardStep(int step);
  int CurrentStep() const { return FCurrentStep; }

  void UpdateView();
  void ResetView();
  void ApplyKindCaptions();
  void ApplySystemLayout();

  void LoadTreeActionExecute();
  void LoadSeqDataActionExecute();
  void SpecifyOutgroupTaxaActionExecute();
  void SpecifyOutgroupTEActionExecute();
  void SpecifyCalibrationsActionExecute();
  void AnalysisPreferencesActionExecute();
  void LaunchAnalysisActionExecute();
  void SkipActionExecute();
  void QuitActionExecute();
  void ResetActionExecute();
  void HelpActionExecute();
  int HelpContext() const { return FHelpContext; }

  // Tree-explorer mode: called instead of launching, and when the user quits.
  std::function<void()> OnHostLaunch, OnHostQuit;
  // The tree file to open; the default shows a file dialog (tests answer it).
  std::function<std::string(const std::string& title, const std::string& folder)> ChooseTreeFile;
  // The calibration editor of the calibration step, while it is open.
  TCalibrationDlg* CalibrationEditor() const;
  TTreeViewForm* CalibrationExplorer() const;

  QLabel *HeaderLabel, *LoadTreeLabel, *LoadSeqDataLabel, *SpecifyOutgroupLabel, *SpecifyCalibrationsLabel,
      *ChooseSettingsLabel;
  QLabel *LoadTreeHelpBtn, *LoadDataHelpBtn, *SpecifyOutgroupHelpBtn, *SpecifyCalibrationsHelpBtn,
      *SettingsHelpBtn;
  QLabel *Check, *Check1, *Check2, *Check3, *Check4;
  QFrame *HeaderPanel, *LoadTreePanel, *LoadSeqDataPanel, *OutgroupPanel, *CalibrationsPanel,
      *AnalysisSettingsPanel, *LaunchPanel;
  QToolButton *LoadTreeBtn, *LoadSeqDataBtn, *SpecifyOutgroupBtn, *SpecifyOutgroupTEBtn,
      *SpecifyCalibrationsBtn, *SkipBtn, *AnalysisOptionsBtn, *LaunchBtn;
  QToolButton *CancelLabel, *ResetLabel, *HelpLabel;
  QAction *LoadTreeAction, *LoadSeqDataAction, *SpecifyOutgroupTaxaAction, *SpecifyCalibrationsAction,
      *AnalysisPreferencesAction, *LaunchAnalysisAction, *SkipAction, *QuitAction, *SpecifyOutgroupTEAction,
      *ResetAction, *HelpAction;

  static constexpr const char* kActiveColor = "#1F9C9D";
  static constexpr const char* kInactiveColor = "#C4C4C4";

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildControls();
  void InstallDialogs();
  void OpenCalibrationEditor(const TStringList& sampleTimeLines);
  void CloseCalibrationEditor();
  void Guard(const char* prefix, const std::function<void()>& step);
  void SetChecked(QLabel* box, bool ticked);
  void SetLabelActive(QLabel* label, bool active);

  std::unique_ptr<TVaduzazeWizard> FWizard;
  int FCurrentStep = 0;
  bool FStepSkipped = false;
  bool FShown = false;
  int FHelpContext = 3093;
  std::array<QLabel*, 5> FStepLabels{};
  std::array<QAction*, 8> FStepActions{};
  TTaxaGpsDlg* FTaxaGpsDlg = nullptr;
  // The calibration step's editor and tree explorer (their types are not needed here).
  QPointer<QMainWindow> FTreeExplorer, FCalibrationDlg;
};

// The main window's divergence-time commands open the wizard through the command-window table.
void OpenVaduzazeWizard(TCommandWindowRequest& request);
// Both roads: the command window and the tree explorer's seam.
void RegisterVaduzazeWizard();
void InstallVaduzazeWizardInExplorer();

}  // namespace kest
