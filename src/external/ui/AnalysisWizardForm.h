#pragma once
// The step window of the external-tool wizard: a column of panels (load sequence data, load tree file,
// choose data settings, launch) in which only the current step's controls are active; its image buttons
// and labels change on hover.
#include <QDialog>
#include <QPixmap>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class QAbstractButton;
class QLabel;
class QPushButton;
class QStatusBar;
class QToolButton;
class QWidget;

namespace kest {

class TAnalysisWizard;

// The larger control set serves screens of 125 % and more.
bool UseLargeWizardImages(double pixelsPerInch, double designPixelsPerInch = 96.0);

// The wizard's pictures: the step buttons', the skip button's and the help button's, each in a normal,
// hover and disabled state; the larger set is 1.25 times the size.
enum TWizardImageKind : int { wiStep = 0, wiSkip = 1, wiHelp = 2 };
enum TWizardImageState : int { wisNormal = 0, wisHover = 1, wisDisabled = 2 };
struct TWizardImageList {
  int Size = 0;
  std::array<std::array<QPixmap, 3>, 3> Images;  // [kind][state]
  const QPixmap& Image(TWizardImageKind kind, TWizardImageState state) const {
    return Images.at(static_cast<size_t>(kind)).at(static_cast<size_t>(state));
  }
};
TWizardImageList MakeWizardImages(bool large);

class TAnalysisWizardForm : public QDialog {
  Q_OBJECT
 public:
  explicit TAnalysisWizardForm(std::unique_ptr<TAnalysisWizard> wizard, QWidget* parent = nullptr);
  ~TAnalysisWizardForm() override;

  TAnalysisWizard& Wizard() const { return *FWizard; }
  void SetStep(int step);
  int Step() const { return FStep; }

  void LoadSeqDataActionExecute();
  void LoadTreeActionExecute();
  void SkipTreeActionExecute();
  void AnalysisPreferencesActionExecute();
  void LocalIQTreeActionExecute();
  void ServerIQTreeActionExecute();
  void LaunchAnalysisActionExecute();
  void SkipActionExecute();
  void QuitActionExecute();
  void ResetActionExecute();
  void HelpActionExecute();

  // The owner's handlers of an embedded wizard.
  std::function<void()> OnEmbeddedLaunch;
  std::function<void()> OnEmbeddedQuit;

  QLabel* HeaderLabel() const { return FHeader; }
  QStatusBar* StatusBar1() const { return FStatus; }
  QToolButton* LoadSeqDataBtn() const { return FLoadSeqDataBtn; }
  QToolButton* LoadDataHelpBtn() const { return FLoadDataHelpBtn; }
  QToolButton* LoadTreeBtn() const { return FLoadTreeBtn; }
  QToolButton* SkipTreeBtn() const { return FSkipTreeBtn; }
  QToolButton* AnalysisOptionsBtn() const { return FAnalysisOptionsBtn; }
  QToolButton* LaunchBtn() const { return FLaunchBtn; }
  QPushButton* ServerBtn() const { return FServerBtn; }
  QPushButton* CancelBtn() const { return FCancelBtn; }
  QPushButton* ResetBtn() const { return FResetBtn; }
  QPushButton* HelpBtn() const { return FHelpBtn; }
  // 0 data, 1 tree, 2 settings, 3 launch.
  QLabel* StepLabel(int i) const { return FLabels.at(static_cast<size_t>(i)); }
  QWidget* StepPanel(int i) const { return FPanels.at(static_cast<size_t>(i)); }

  static constexpr uint32_t ActiveColorBGR = 0x9D9C1F;
  static constexpr uint32_t InactiveColorBGR = 0xC4C4C4;
  // The set the window chose for its screen.
  const TWizardImageList& Images() const { return FImages; }
  // The image a button shows now (its hover image while the mouse is over it).
  TWizardImageState ShownState(const QAbstractButton* button) const;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormShow();
  void SetTargetTexts();
  void RefreshView();
  void SetPanelActive(int panel, bool active);
  void Guarded(QAbstractButton* button, const std::function<void()>& action);
  QToolButton* MakeImageButton(QWidget* parent, const char* name, const char* caption, const char* hint,
                               TWizardImageKind kind);
  void ShowImage(QToolButton* button, bool hover);
  void LeaveTray();

  std::unique_ptr<TAnalysisWizard> FWizard;
  int FStep = 1;
  bool FShown = false;
  int FHelpContext = 0;
  QLabel* FHeader = nullptr;
  QStatusBar* FStatus = nullptr;
  TWizardImageList FImages;
  QToolButton* FLoadSeqDataBtn = nullptr;
  QToolButton* FLoadDataHelpBtn = nullptr;
  QToolButton* FLoadTreeBtn = nullptr;
  QToolButton* FSkipTreeBtn = nullptr;
  QToolButton* FAnalysisOptionsBtn = nullptr;
  QToolButton* FLaunchBtn = nullptr;
  QPushButton* FServerBtn = nullptr;
  QPushButton* FCancelBtn = nullptr;
  QPushButton* FResetBtn = nullptr;
  QPushButton* FHelpBtn = nullptr;
  std::array<QLabel*, 4> FLabels{};
  std::array<QWidget*, 4> FPanels{};
};

// Installs the wizard as the window of the main window's three external-tool commands.
void RegisterAnalysisWizard();

}  // namespace kest
