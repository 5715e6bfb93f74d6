#pragma once
// The window of a run-time progress object: the percent gauge with extra bars, the Stop button, and the
// run status, analysis options and command-line output pages.
#include <QDialog>
#include <QPointer>
#include <memory>
#include <string>
#include <vector>

#include "core/RuntimeProgressView.h"
#include "core/ui/KestWindowInfo.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QStatusBar;
class QTabWidget;
class QTableWidget;
class QTimer;
class QToolButton;
class QVBoxLayout;

namespace kest {

class TRuntimeProgress;

// "%.2d:%.2d:%.2d" of whole hours (not limited to two digits), minutes and seconds.
std::string ElapsedTimeText(int64_t seconds);

// The options display: one line per option line (headings and separators trimmed, name=value lines padded
// to the name-column width), without repeats; and the name-column width in characters it needs.
struct TOptionsDisplay {
  std::vector<std::string> Lines;
  int NameWidth = 15;
};
TOptionsDisplay BuildOptionsDisplay(const std::vector<std::string>& optionLines);

class TRuntimeProgressDlg : public QDialog, public IRuntimeProgressView, public ITrayCaption {
  Q_OBJECT
 public:
  explicit TRuntimeProgressDlg(TRuntimeProgress& owner, QWidget* parent = nullptr);
  ~TRuntimeProgressDlg() override;

  // IRuntimeProgressView
  void Show() override;
  void MakeVisible() override;
  void Hide() override;
  void Close() override;
  bool Visible() const override;
  void Repaint() override;
  void ProcessMessages() override;
  void SetGaugePosition(int percent) override;
  void UpdateStatusRow(int row, const std::string& name, const std::string& value) override;
  void ClearStatusGrid() override;
  void ShrinkStatusGrid(int rows) override;
  void SetAnalysisOptions(const std::vector<std::string>& lines) override;
  void CollapseDetails() override;
  void ExpandDetails() override;
  void UpdateDataCounts(int taxa, int sites, int threads, int groups) override;
  void SetKeepOnTop(bool on) override;
  void SetStatusUpdateTimerEnabled(bool on) override;
  void SetStatusUpdateInterval(int ms) override;
  void SetMarqueeMode(bool on) override;
  void ShowCommandLinePage() override;
  void AddCommandLineOutput(const std::string& line) override;
  void SetStdOutText(const std::string& text) override;
  void SetRunningActivity(const std::string& text) override;
  void SetExternalProcessMode(bool on) override;
  void SetShowInTray(bool on) override;
  void SetDialogCaption(const std::string& text) override;
  void SetDataFileName(const std::string& text) override { FDataFileName = text; }
  void SetDataTitle(const std::string& text) override { FDataTitle = text; }
  int GetWidth() const override;
  int GetHeight() const override;
  void SetWidth(int w) override;
  void SetHeight(int h) override;
  void SetStatusBarText(const std::string& text) override;
  void SetStopEnabled(bool on) override;
  void StopProgressPanels() override {}
  std::unique_ptr<IProgressPanelView> AddProgressPanel(const std::string& caption, int position) override;
  IProgressGauge* GetPercentGauge() override;

  // The gauge's percent and the "Statistical Method" option, for the main window's tray button.
  std::string GetTrayCaption() const override;

  // Handlers (public so that the timers' work can be driven directly).
  void StopBtnClick();
  void RuntimeTimerTimer();
  void StatusUpdateTimerTimer();

  // What the window shows.
  QProgressBar* Gauge() const { return FGauge; }
  QPushButton* StopButton() const { return FStopBtn; }
  QToolButton* DetailsButton() const { return FDetailsBtn; }
  QCheckBox* StayInFrontBox() const { return FStayInFront; }
  QTableWidget* RunStatusStrGrid() const { return FRunStatusStrGrid; }
  QTableWidget* AnalysisOptionsDisplay() const { return FAnalysisOptionsDisplay; }
  QPlainTextEdit* CommandLineMemo() const { return FMemo; }
  QLabel* StdOutLabel() const { return FStdOutLabel; }
  QTabWidget* Pages() const { return FPages; }
  QScrollArea* GaugeArea() const { return FGaugeArea; }
  QStatusBar* StatusBar() const { return FStatusBar; }
  QTimer* RuntimeTimer() const { return FRuntimeTimer; }
  QTimer* StatusUpdateTimer() const { return FStatusUpdateTimer; }
  const std::vector<std::string>& OptionsDisplayLines() const { return FOptionsDisplay; }
  bool InTray() const { return FInTray; }
  bool MarqueeMode() const { return FMarqueeMode; }
  bool StartTimeMarked() const { return FStartMarked; }
  const std::string& RunningActivity() const { return FActivity; }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  // Escape presses Stop; the window never closes itself.
  void reject() override;

 private:
  // The window it is kept in front of (not owned).
  QPointer<QWidget> FOwnerWindow;
  class TGaugeFace;

  void BuildControls();
  void FormShow();
  void FormHide();
  void RebuildOptionsDisplay();
  void ApplyDataCounts();
  void FillOptionsGrid();
  void FitNameColumn(const std::string& name);
  void FitHeight();
  void ApplyStatusTimer();
  void AddToTray();
  void RemoveFromTray();
  void AnimateActivity(const std::string& elapsed);
  bool StatusPageInFront() const;
  bool CommandLinePageInFront() const;

  TRuntimeProgress& FOwner;
  QVBoxLayout* FInnerLayout = nullptr;
  QScrollArea* FGaugeArea = nullptr;
  QProgressBar* FGauge = nullptr;
  QToolButton* FDetailsBtn = nullptr;
  QCheckBox* FStayInFront = nullptr;
  QPushButton* FStopBtn = nullptr;
  QTabWidget* FPages = nullptr;
  QWidget* FStatusPage = nullptr;
  QWidget* FOptionsPage = nullptr;
  QWidget* FCommandLinePage = nullptr;
  QTableWidget* FRunStatusStrGrid = nullptr;
  QTableWidget* FAnalysisOptionsDisplay = nullptr;
  QLabel* FStdOutLabel = nullptr;
  QPlainTextEdit* FMemo = nullptr;
  QStatusBar* FStatusBar = nullptr;
  QTimer* FRuntimeTimer = nullptr;
  QTimer* FStatusUpdateTimer = nullptr;
  std::unique_ptr<TGaugeFace> FGaugeFace;

  std::string FActivity;
  bool FActivityLineShown = false;
  bool FShowInTray = true;
  bool FInTray = false;
  bool FStartMarked = false;
  int64_t FStartMs = 0;
  bool FMarqueeMode = false;
  bool FStatusTimerWanted = false;
  bool FExternalProcessMode = false;
  bool FClosed = false;
  int FGaugeAreaHeight = 0;
  int FPanelCount = 0;
  int FNameWidth = 15;
  std::vector<std::string> FOptionLines;
  std::vector<std::string> FOptionsDisplay;
  int FTaxa = -1, FSites = -1, FThreads = -1, FGroups = -1;
  std::string FDataFileName;
  std::string FDataTitle;
};

}  // namespace kest
