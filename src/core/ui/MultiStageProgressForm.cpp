/*
 * Shows the progress of a long run in one of two layouts: a single bar that keeps moving while no
 * percentage is known, or an overall bar above one for the current operation. Start and
 * ShowBothLevels switch the layout, while StartNewOperation and SetIdle reset the cancel state,
 * start time and bars. Cancelling only sets a flag and calls the callback; the update methods then
 * return false, which is how the running work learns that it should stop. Two timers refresh the
 * run time, one for each layout.
 */
#include "core/ui/MultiStageProgressForm.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include "core/ui/QtText.h"

namespace kest {

namespace {

QTableWidget* MakeGrid(QWidget* parent, int rows) {
  auto* grid = new QTableWidget(rows, 2, parent);
  grid->horizontalHeader()->hide();
  grid->verticalHeader()->hide();
  grid->horizontalHeader()->setStretchLastSection(true);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setSelectionMode(QAbstractItemView::NoSelection);
  grid->setFocusPolicy(Qt::NoFocus);
  grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  const QColor label = grid->palette().color(QPalette::Button);
  const QColor value = grid->palette().color(QPalette::Base);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < 2; ++c) {
      auto* item = new QTableWidgetItem;
      item->setBackground(c == 0 ? label : value);
      // Every cell gets its item here, because SetCell writes through item() without a null check.
      grid->setItem(r, c, item);
    }
  }
  // Both scroll bars are off, so the height has to hold all rows plus the frame at top and bottom.
  grid->setFixedHeight(rows * grid->verticalHeader()->defaultSectionSize() + 2 * grid->frameWidth());
  return grid;
}

void SetCell(QTableWidget* grid, int row, int col, const std::string& text) {
  grid->item(row, col)->setText(Q(text));
}

// The run time as the time of day that the span represents (it wraps after 24 hours).
std::string ClockText(int64_t ms) {
  // Negative spans count as zero. For example, 90061000 ms is 90061 s, which leaves 3661 after the
  // wrap and reads 01:01:01.
  const int64_t seconds = (ms < 0 ? 0 : ms / 1000) % 86400;
  char text[16];
  std::snprintf(text, sizeof text, "%.2d:%.2d:%.2d", static_cast<int>(seconds / 3600),
                static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
  return text;
}

}  // namespace

// The clock must be callable: the constructor already reads it for the start time.
TMultiStageProgressForm::TMultiStageProgressForm(QWidget* parent, TMillisecondClock clock)
    : QDialog(parent), FClock(std::move(clock)) {
  setObjectName(QStringLiteral("MultiStageProgressForm"));
  setWindowTitle(QStringLiteral("Progress"));
  // Customised hints with only the title requested leave out the frame's close button, so the way
  // to stop is the cancel button or Escape.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  auto* main = new QVBoxLayout(this);
  main->setSpacing(2);

  FGroupBox1 = new QGroupBox(QStringLiteral("Overall"), this);
  auto* overall = new QVBoxLayout(FGroupBox1);
  FOverallProgressLabel = new QLabel(QStringLiteral("0%"), FGroupBox1);
  FOverallProgressLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  FOverallProgressBar = new QProgressBar(FGroupBox1);
  FOverallProgressBar->setRange(0, 100);
  FOverallProgressBar->setValue(0);
  FOverallProgressBar->setTextVisible(false);
  FOverallProgressGrid = MakeGrid(FGroupBox1, 2);
  overall->addWidget(FOverallProgressLabel);
  overall->addWidget(FOverallProgressBar);
  overall->addWidget(FOverallProgressGrid);
  main->addWidget(FGroupBox1);

  FGroupBox2 = new QGroupBox(QStringLiteral("Current Operation"), this);
  auto* current = new QVBoxLayout(FGroupBox2);
  FCurrentOpProgressLabel = new QLabel(QStringLiteral("0%"), FGroupBox2);
  FCurrentOpProgressLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  FCurrentOpProgressBar = new QProgressBar(FGroupBox2);
  FCurrentOpProgressBar->setRange(0, 100);
  FCurrentOpProgressBar->setValue(0);
  FCurrentOpProgressBar->setTextVisible(false);
  FCurrentOpProgressGrid = MakeGrid(FGroupBox2, 1);
  current->addWidget(FCurrentOpProgressLabel);
  current->addWidget(FCurrentOpProgressBar);
  current->addWidget(FCurrentOpProgressGrid);
  main->addWidget(FGroupBox2);

  auto* buttons = new QHBoxLayout;
  FCancelButton = new QPushButton(QStringLiteral("CANCEL"), this);
  // Otherwise QDialog could make this its default button, and Enter would cancel the run.
  FCancelButton->setAutoDefault(false);
  buttons->addStretch(1);
  buttons->addWidget(FCancelButton);
  main->addLayout(buttons);
  connect(FCancelButton, &QPushButton::clicked, this, [this] { CancelButtonClick(); });

  SetCell(FOverallProgressGrid, 0, 0, "Run Time");
  SetCell(FOverallProgressGrid, 0, 1, "00:00:00");
  SetCell(FOverallProgressGrid, 1, 0, "Status");
  SetCell(FCurrentOpProgressGrid, 0, 0, "Status");
  SetStatuses("Idle", "Idle");

  FOverallProgressTimer = new QTimer(this);
  FOverallProgressTimer->setInterval(1000);
  connect(FOverallProgressTimer, &QTimer::timeout, this, [this] { OverallProgressTimerTimer(); });
  FMarqueeTimer = new QTimer(this);
  FMarqueeTimer->setInterval(100);
  connect(FMarqueeTimer, &QTimer::timeout, this, [this] { MarqueeTimerTimer(); });
  FStartTime = FClock();
  FOverallProgressTimer->start();

  resize(619, 251);
  // Keeps the width of 619 but replaces the height with what the layout needs; centring comes
  // afterwards because it uses the final size.
  FitHeight();
  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

TMultiStageProgressForm::~TMultiStageProgressForm() {
  if (FOverallProgressTimer->isActive()) FOverallProgressTimer->stop();
  if (FMarqueeTimer->isActive()) FMarqueeTimer->stop();
}

void TMultiStageProgressForm::FitHeight() {
  // Activating the layout first makes the size hint reflect a group box that was just shown or
  // hidden.
  layout()->activate();
  resize(width(), sizeHint().height());
}

void TMultiStageProgressForm::SetStatuses(const std::string& overall, const std::string& current) {
  SetCell(FOverallProgressGrid, 1, 1, overall);
  SetCell(FCurrentOpProgressGrid, 0, 1, current);
  FOverallProgressGrid->viewport()->update();
  FCurrentOpProgressGrid->viewport()->update();
}

// Switches to the single moving bar. The cancel flag and the start time stay as they are;
// StartNewOperation and SetIdle reset those.
void TMultiStageProgressForm::Start() {
  FMarqueeCounter = 0;
  FMarqueeMode = true;
  FOverallProgressLabel->setText(QString());
  // Tests isHidden rather than isVisible, since a child of a form not yet shown is not visible
  // even though nobody hid it.
  if (!FGroupBox2->isHidden()) {
    FGroupBox2->hide();
    FGroupBox1->setTitle(QString());
    FitHeight();
  }
  FOverallProgressBar->setRange(0, 100);
  FOverallProgressBar->setValue(0);
  FMarqueeTimer->start();
  // The marquee tick refreshes the run time itself, so the one-second timer is not needed in this
  // layout.
  FOverallProgressTimer->stop();
  FLastTick = FClock();
  FOverallProgressBar->setEnabled(true);
}

// Returns to the two-bar layout. The start time is untouched, so the run time carries on across
// the switch.
void TMultiStageProgressForm::ShowBothLevels() {
  FMarqueeMode = false;
  FGroupBox1->setTitle(QStringLiteral("Overall"));
  if (FGroupBox2->isHidden()) {
    FGroupBox2->setTitle(QStringLiteral("Current Operation"));
    FGroupBox2->show();
    FitHeight();
  }
  FOverallProgressBar->setRange(0, 100);
  FOverallProgressLabel->setText(QStringLiteral("0%"));
  FOverallProgressTimer->start();
  FMarqueeTimer->stop();
}

void TMultiStageProgressForm::StartNewOperation(const std::string& overallStatus,
                                                const std::string& currentStatus) {
  FOverallProgressTimer->start();
  FCancelled = false;
  FCancelButton->setEnabled(true);
  FStartTime = FClock();
  FOverallProgressBar->setValue(0);
  FCurrentOpProgressBar->setValue(0);
  SetStatuses(overallStatus, currentStatus);
}

// With both timers stopped, the run time cell keeps its last text until a timer runs again.
void TMultiStageProgressForm::SetIdle() {
  FOverallProgressTimer->stop();
  FMarqueeTimer->stop();
  FCancelled = false;
  FCancelButton->setEnabled(true);
  FStartTime = FClock();
  FOverallProgressBar->setValue(0);
  FCurrentOpProgressBar->setValue(0);
  SetStatuses("Idle", "Idle");
}

// False means the run was cancelled and nothing was drawn; the caller should end its work.
bool TMultiStageProgressForm::UpdateOverallProgress(int percent) {
  if (FCancelled) return false;
  if (percent > 99) percent = 100;
  // QProgressBar ignores a value outside its range, so without the limits the bar would stay at
  // its old position. A percent of 130 was already cut to 100 above.
  FOverallProgressBar->setValue(std::max(percent, 0));
  FOverallProgressLabel->setText(QString::number(percent) + QLatin1Char('%'));
  return true;
}

bool TMultiStageProgressForm::UpdateCurrentOpProgress(int percent) {
  if (FCancelled) return false;
  if (percent > 99) percent = 100;
  FCurrentOpProgressBar->setValue(std::max(percent, 0));
  FCurrentOpProgressLabel->setText(QString::number(percent) + QLatin1Char('%'));
  return true;
}

bool TMultiStageProgressForm::UpdateCurrentOpStatus(const std::string& text) {
  if (!FCancelled) {
    SetCell(FCurrentOpProgressGrid, 0, 1, text);
    // A new status begins a new step, so its bar starts from zero.
    FCurrentOpProgressBar->setValue(0);
    FCurrentOpProgressGrid->viewport()->update();
  }
  return !FCancelled;
}

void TMultiStageProgressForm::CancelButtonClick() {
  // Set before the callback runs, so that progress calls made from inside it are already refused.
  // The form stays open until its user closes or hides it.
  FCancelled = true;
  FCancelButton->setEnabled(false);
  SetCell(FOverallProgressGrid, 1, 1, "Cancelling, please wait...");
  if (OnCancel) OnCancel(FCancelButton);
}

// Escape asks for a cancel instead of closing the dialog, as the base method is not called. A
// disabled button means that a cancel is already under way, so OnCancel is not called again.
void TMultiStageProgressForm::reject() {
  if (FCancelButton->isEnabled()) CancelButtonClick();
}

void TMultiStageProgressForm::UpdateClock() {
  FElapsed = FClock() - FStartTime;
  SetCell(FOverallProgressGrid, 0, 1, ClockText(FElapsed));
}

void TMultiStageProgressForm::OverallProgressTimerTimer() {
  // StartNewOperation starts this timer in either layout; while the marquee runs, its own tick
  // does this work.
  if (FMarqueeMode) return;
  UpdateClock();
  FOverallProgressGrid->viewport()->update();
}

void TMultiStageProgressForm::MarqueeTimerTimer() {
  // Counts from 0 to 99 and wraps: at 99 the next value would be 100, so it becomes 0. At 100 ms a
  // tick, one sweep takes about ten seconds.
  FMarqueeCounter = FMarqueeCounter + 1 >= 100 ? 0 : FMarqueeCounter + 1;
  FOverallProgressBar->setValue(FMarqueeCounter);
  FLastTick = FClock();
  UpdateClock();
  FOverallProgressGrid->viewport()->update();
  FOverallProgressBar->update();
}

}  // namespace kest
