#pragma once
// The step window of the external-tool wizard: a column of panels (load sequence data, load tree file,
// choose data settings, launch) in which only the current step's controls are active.
#include <QDialog>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QStatusBar;
class QWidget;

namespace kest {

class TAnalysisWizard;

// The larger control set serves screens of 125 % and more.
bool UseLargeWizardImages(double pixelsPerInch, double designPixelsPerInch = 96.0);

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
  QPushButton* LoadSeqDataBtn() const { return FLoadSeqDataBtn; }
  QPushButton* LoadTreeBtn() const { return FLoadTreeBtn; }
  QPushButton* SkipTreeBtn() const { return FSkipTreeBtn; }
  QPushButton* AnalysisOptionsBtn() const { return FAnalysisOptionsBtn; }
  QPushButton* LaunchBtn() const { return FLaunchBtn; }
  QPushButton* ServerBtn() const { return FServerBtn; }
  QPushButton* CancelBtn() const { return FCancelBtn; }
  QPushButton* ResetBtn() const { return FResetBtn; }
  QPushButton* HelpBtn() const { return FHelpBtn; }
  // 0 data, 1 tree, 2 settings, 3 launch.
  QLabel* StepLabel(int i) const { return FLabels.at(static_cast<size_t>(i)); }
  QWidget* StepPanel(int i) const { return FPanels.at(static_cast<size_t>(i)); }

  static constexpr uint32_t ActiveColorBGR = 0x9D9C1F;
  static constexpr uint32_t InactiveColorBGR = 0xC4C4C4;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FormShow();
  void SetTargetTexts();
  void RefreshView();
  void SetPanelActive(int panel, bool active);
  void Guarded(QPushButton* button, const std::function<void()>& action);

  std::unique_ptr<TAnalysisWizard> FWizard;
  int FStep = 1;
  bool FShown = false;
  int FHelpContext = 0;
  QLabel* FHeader = nullptr;
  QStatusBar* FStatus = nullptr;
  QPushButton* FLoadSeqDataBtn = nullptr;
  QPushButton* FLoadDataHelpBtn = nullptr;
  QPushButton* FLoadTreeBtn = nullptr;
  QPushButton* FSkipTreeBtn = nullptr;
  QPushButton* FAnalysisOptionsBtn = nullptr;
  QPushButton* FLaunchBtn = nullptr;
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
