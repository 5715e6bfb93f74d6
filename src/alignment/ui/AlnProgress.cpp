/*
 * Shows how far a ClustalW run has got and lets the user cancel it. BarsReady prepares a run by
 * setting both bars to zero and starting the poll timer, and PositionsChanged draws the positions
 * reached. A second timer, started when the window is shown, keeps the elapsed time current.
 * Cancel, closing and HideWindow stop both timers through Stop.
 */
#include "alignment/ui/AlnProgress.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <filesystem>

#include "core/ui/DlgToolbar.h"
#include "treeexplorer/TreeInputModel.h"
#include "treeexplorer/ui/TreeInputForm.h"

namespace kest {

namespace {
constexpr int kPollMs = 50;
}

// Hours are not wrapped into days. 3725 seconds give 1 hour, 62 % 60 = 2 minutes and 5 seconds,
// shown as 01:02:05.
QString ClustalWElapsedCaption(qint64 seconds) {
  return QString::asprintf("Alignment by ClustalW (%.2d:%.2d:%.2d)", static_cast<int>(seconds / 3600),
                           static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
}

TClustalWProgressDlg::TClustalWProgressDlg(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(QStringLiteral("ClustalWProgressDlg"));
  setWindowTitle(QStringLiteral("ClustalW Progress"));
  auto* layout = new QVBoxLayout(this);
  auto bar = [&](const char* name, const char* caption) {
    auto* label = new QLabel(QString::fromLatin1(caption), this);
    layout->addWidget(label);
    auto* b = new QProgressBar(this);
    b->setObjectName(QString::fromLatin1(name));
    b->setTextVisible(false);
    b->setRange(0, 1);
    b->setValue(0);
    b->setMinimumWidth(320);
    layout->addWidget(b);
    return b;
  };
  FPairwise = bar("PairwiseProgressBar", "Pairwise Alignment");
  FMultiple = bar("MultipleProgressBar", "Multiple Alignment");
  FTimeLabel = new QLabel(ClustalWElapsedCaption(0), this);
  FTimeLabel->setObjectName(QStringLiteral("TimeLabel"));
  layout->addWidget(FTimeLabel);
  auto* panel = new QWidget(this);
  panel->setObjectName(QStringLiteral("ButtonPanel"));
  FToolBar = new QToolBar(panel);
  FToolBar->setObjectName(QStringLiteral("ToolBar1"));
  FCancel = FToolBar->addAction(QStringLiteral("&Cancel"));
  FCancel->setObjectName(QStringLiteral("CancelAction"));
  SetDlgImageIndex(FCancel, kDlgImageCancel);
  KeepToolbarCentred(FToolBar, 10);
  layout->addWidget(panel);
  connect(FCancel, &QAction::triggered, this, &TClustalWProgressDlg::CancelBtnClick);
  FTimer = new QTimer(this);
  FTimer->setObjectName(QStringLiteral("Timer1"));
  FTimer->setInterval(1000);
  connect(FTimer, &QTimer::timeout, this, &TClustalWProgressDlg::Timer1Timer);
  FPoll = new QTimer(this);
  FPoll->setInterval(kPollMs);
  connect(FPoll, &QTimer::timeout, this, [this] { PollCounters(); });
}

void TClustalWProgressDlg::BarsReady() {
  FClosed = false;
  // A range of 0 to 0 would turn the Qt bar into a busy indicator, so the maximum is at least 1.
  FPairwise->setRange(0, std::max(1, FPairwiseMax));
  FMultiple->setRange(0, std::max(1, FMultipleMax));
  FPairwise->setValue(0);
  FMultiple->setValue(0);
  FTimeLabel->setText(ClustalWElapsedCaption(0));
  // Started before the return below, because a receiver needs the counters polled although the
  // window stays hidden.
  FPoll->start();
  if (HasProgressReceiver()) return;
  // Centred on the window that started the run; the component owns this window, so it has no Qt parent.
  if (QWidget* owner = QApplication::activeWindow(); owner && owner != this)
    move(owner->geometry().center() - rect().center());
  setWindowModality(Qt::ApplicationModal);
  show();
}

void TClustalWProgressDlg::PositionsChanged() {
  // QProgressBar ignores a value above its maximum, so the position is capped: 12 with a maximum
  // of 10 shows a full bar.
  FPairwise->setValue(std::min(FPairwisePos, FPairwise->maximum()));
  FMultiple->setValue(std::min(FMultiplePos, FMultiple->maximum()));
}

void TClustalWProgressDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The elapsed time counts from the moment the window appears, not from BarsReady.
  FStartTime = QDateTime::currentDateTime();
  FTimer->start();
  ApplyDlgButtonPictures(FToolBar);
}

void TClustalWProgressDlg::Timer1Timer() {
  if (FClosed) return;
  FTimeLabel->setText(ClustalWElapsedCaption(FStartTime.secsTo(QDateTime::currentDateTime())));
}

void TClustalWProgressDlg::Stop() {
  FTimer->stop();
  FPoll->stop();
}

void TClustalWProgressDlg::CancelBtnClick() {
  Stop();
  // There is no thread before a run has been attached, and then Cancel only stops the timers. The
  // window is not hidden here; HideWindow does that.
  if (FThread) FThread->Terminate();
}

void TClustalWProgressDlg::reject() {
  // QDialog::reject() is deliberately not reached, since it would hide the window.
  CancelBtnClick();
}

void TClustalWProgressDlg::closeEvent(QCloseEvent* event) {
  FClosed = true;
  Stop();
  // The base handler calls reject() on a visible dialog, so closing the window also terminates the
  // thread.
  QDialog::closeEvent(event);
}

void TClustalWProgressDlg::HideWindow() {
  FClosed = true;
  Stop();
  hide();
}

void InstallClustalWWindows() {
  SetClustalWProgressFactory([] { return std::make_unique<TClustalWProgressDlg>(); });
  SetGuideTreeMatcher([](const std::vector<std::string>& names, const std::string& treeFile) {
    TTreeInputForm form;
    form.SetActiveDataNames(names);
    // With an error code, exists() reports an unreadable path as false instead of throwing, and
    // the form then opens without a tree.
    std::error_code ec;
    if (std::filesystem::exists(treeFile, ec)) form.SetTreeFileToOpen(treeFile);
    // An empty string tells the caller that the user left the form without a mapped tree.
    if (!form.ExecModal()) return std::string();
    return form.Model().GetMappedNewick();
  });
}

}  // namespace kest
