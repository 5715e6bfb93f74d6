#pragma once
// Progress of a job made of several operations: an overall bar with run time and status, and a bar and
// status of the current operation; or one crawling bar while no percent is known. Cancel sets a flag that
// every update reports back to the caller.
#include <QDialog>
#include <functional>
#include <string>

#include "core/ProgressThrottle.h"

class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QTimer;

namespace kest {

class TMultiStageProgressForm : public QDialog {
  Q_OBJECT
 public:
  using TNotifyEvent = std::function<void(QObject* sender)>;

  explicit TMultiStageProgressForm(QWidget* parent = nullptr, TMillisecondClock clock = SteadyMilliseconds);
  ~TMultiStageProgressForm() override;

  // Single level: the current-operation group hidden and the overall bar crawling.
  void Start();
  void ShowBothLevels();
  void StartNewOperation(const std::string& overallStatus, const std::string& currentStatus);
  void SetIdle();
  // False, with nothing changed, once cancelled.
  bool UpdateOverallProgress(int percent);
  bool UpdateCurrentOpProgress(int percent);
  bool UpdateCurrentOpStatus(const std::string& text);
  void CancelButtonClick();
  bool Cancelled() const { return FCancelled; }
  TNotifyEvent OnCancel;

  // Timer handlers (public so that the clock can be driven directly).
  void OverallProgressTimerTimer();
  void MarqueeTimerTimer();

  QGroupBox* GroupBox1() const { return FGroupBox1; }
  QGroupBox* GroupBox2() const { return FGroupBox2; }
  QLabel* OverallProgressLabel() const { return FOverallProgressLabel; }
  QProgressBar* OverallProgressBar() const { return FOverallProgressBar; }
  QTableWidget* OverallProgressGrid() const { return FOverallProgressGrid; }
  QLabel* CurrentOpProgressLabel() const { return FCurrentOpProgressLabel; }
  QProgressBar* CurrentOpProgressBar() const { return FCurrentOpProgressBar; }
  QTableWidget* CurrentOpProgressGrid() const { return FCurrentOpProgressGrid; }
  QPushButton* CancelButton() const { return FCancelButton; }
  QTimer* OverallProgressTimer() const { return FOverallProgressTimer; }
  QTimer* MarqueeTimer() const { return FMarqueeTimer; }
  bool MarqueeMode() const { return FMarqueeMode; }
  int MarqueeCounter() const { return FMarqueeCounter; }

 protected:
  void reject() override;

 private:
  void UpdateClock();
  void SetStatuses(const std::string& overall, const std::string& current);
  void FitHeight();

  TMillisecondClock FClock;
  QGroupBox* FGroupBox1 = nullptr;
  QGroupBox* FGroupBox2 = nullptr;
  QLabel* FOverallProgressLabel = nullptr;
  QProgressBar* FOverallProgressBar = nullptr;
  QTableWidget* FOverallProgressGrid = nullptr;
  QLabel* FCurrentOpProgressLabel = nullptr;
  QProgressBar* FCurrentOpProgressBar = nullptr;
  QTableWidget* FCurrentOpProgressGrid = nullptr;
  QPushButton* FCancelButton = nullptr;
  QTimer* FOverallProgressTimer = nullptr;
  QTimer* FMarqueeTimer = nullptr;
  int64_t FLastTick = 0;
  bool FMarqueeMode = false;
  int FMarqueeCounter = 0;
  int64_t FStartTime = 0;
  int64_t FElapsed = 0;
  bool FCancelled = false;
};

}  // namespace kest
