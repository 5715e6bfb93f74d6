#pragma once
// The gene-duplication wizard: a column of steps worked through in order, each enabled once the one
// before it is done; every step calls the wizard controller, which the window owns.
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class QAction;
class QFrame;
class QLabel;
class QToolButton;

namespace kest {

class TAnalysisInfo;
class TGeneDuplicationsWizard;
class TTreeData;

class TGDWizardForm : public QWidget {
  Q_OBJECT
 public:
  explicit TGDWizardForm(QWidget* parent = nullptr);
  ~TGDWizardForm() override;

  static constexpr QRgb kActiveColour = 0x1F9C9D;  // red 31, green 156, blue 157
  static constexpr QRgb kInactiveColour = 0xC4C4C4;

  QFrame* HeaderPanel = nullptr;
  QLabel* HeaderLabel = nullptr;
  QFrame *LoadGeneTreePanel, *MapSpeciesNamesPanel, *LoadSpeciesTreePanel, *RootGeneTreePanel,
      *RootSpeciesTreePanel, *LaunchAnalysisPanel;
  QLabel *LoadGeneTreeLabel, *MapSpeciesNamesLabel, *LoadSpeciesTreeLabel, *RootGeneTreeLabel,
      *RootSpeciesTreeLabel;
  QToolButton *LoadGeneTreeBtn, *MapSpeciesNamesBtn, *LoadSpeciesTreeBtn, *RootGeneTreeBtn,
      *RootSpeciesTreeBtn, *LaunchAnalysisBtn, *SkipSpTreeBtn, *SkipRootGeneTreeBtn, *SkipRootSpTreeBtn;
  QLabel *Step1Img, *Step2Img, *Step3Img, *Step4Img, *Step5Img;
  QLabel *CancelLabel, *HelpLabel;
  QAction *LoadGeneTreeAction, *LoadSpeciesTreeAction, *MapSpeciesAction, *InferGeneDupsAction,
      *RootGeneTreeAction, *RootSpeciesTreeAction, *CancelAction, *HelpAction;

  std::function<void()> OnCancelWizard;

  int Step() const { return FStep; }
  void SetStep(int step);
  TGeneDuplicationsWizard& Wizard() { return *FWizard; }
  // Opened by a tree explorer window on its own tree (see TGeneDuplicationsWizard::SetFromTreeExplorer); the
  // opener sets the step.
  void InitFromTreeExplorer(std::unique_ptr<TAnalysisInfo> info,
                            std::function<void(const TTreeData& tree)> onResult);

  void LoadGeneTreeActionExecute();
  void MapSpeciesActionExecute();
  void LoadSpeciesTreeActionExecute();
  void RootGeneTreeActionExecute();
  void RootSpeciesTreeActionExecute();
  void InferGeneDupsActionExecute();
  void CancelActionExecute();
  void SkipSpTreeBtnClick();
  void SkipRootGeneTreeBtnClick();
  void SkipRootSpTreeBtnClick();

 private:
  std::unique_ptr<TGeneDuplicationsWizard> FWizard;
  int FStep = 0;
  std::array<QFrame*, 6> FPanels{};
  std::array<QLabel*, 6> FLabels{};  // by step value; none for the launch step
  std::array<QAction*, 6> FActions{};
  std::array<QToolButton*, 6> FSkips{};
  void ResetView();
  void UpdateView();
  // Runs one step's work with its action disabled meanwhile; failures are shown and the step stays.
  void RunStep(QAction* action, const std::function<void()>& work);
  int StepAfterGeneRoot() const;
};

// Installs the wizard as the window of the main window's "Find Gene Duplications" command, and the file
// dialogs and clipboard of the wizard and its dialogs where none are installed yet.
void RegisterGeneDupsWizard();

}  // namespace kest
