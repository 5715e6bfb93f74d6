#pragma once
// The "ClustalW Progress" window of a ClustalW component: the pairwise and multiple bars read from the
// running thread's counters, the elapsed time and Cancel. With a progress receiver it stays hidden and the
// receiver gets the percentages.
#include <QDateTime>
#include <QDialog>

#include "alignment/clustalw/ClustalW.h"

class QAction;
class QLabel;
class QProgressBar;
class QTimer;
class QToolBar;

namespace kest {

class TClustalWProgressDlg : public QDialog, public TClustalWProgress {
  Q_OBJECT

 public:
  explicit TClustalWProgressDlg(QWidget* owner = nullptr);

  QProgressBar* PairwiseProgressBar() const { return FPairwise; }
  QProgressBar* MultipleProgressBar() const { return FMultiple; }
  QLabel* TimeLabel() const { return FTimeLabel; }
  QAction* CancelAction() const { return FCancel; }
  QTimer* Timer1() const { return FTimer; }
  bool Closed() const { return FClosed; }

  void CancelBtnClick();
  void Timer1Timer();
  void HideWindow() override;

 protected:
  void BarsReady() override;
  void PositionsChanged() override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  // Escape cancels the run rather than only closing the window.
  void reject() override;

 private:
  void Stop();

  QProgressBar* FPairwise = nullptr;
  QProgressBar* FMultiple = nullptr;
  QLabel* FTimeLabel = nullptr;
  QToolBar* FToolBar = nullptr;
  QAction* FCancel = nullptr;
  QTimer* FTimer = nullptr;
  // Reads the thread's counters while the run goes on (the bars of the worker are counters only).
  QTimer* FPoll = nullptr;
  QDateTime FStartTime;
  bool FClosed = false;
};

// The time label's text for a number of elapsed seconds.
QString ClustalWElapsedCaption(qint64 seconds);

// Makes the progress window the components' and the topology editor their guide-tree matcher.
void InstallClustalWWindows();

}  // namespace kest
