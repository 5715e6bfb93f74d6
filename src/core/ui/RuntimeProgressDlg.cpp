/*
 * Shows the progress of a long run: a percent gauge with optional extra bars, and pages for run
 * status, analysis options and command-line output. The owner pushes values in through the
 * setters, and Stop goes back to it through ConfirmStop. One timer refreshes the run time and the
 * activity line each second; the other makes the gauge crawl when no percent is known. Showing and
 * hiding by the program pass through FormShow and FormHide, which set up and clear per-display
 * state. Code that changes rows, pages or panels calls FitHeight afterwards, because the window's
 * height follows its contents.
 */
#include "core/ui/RuntimeProgressDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShowEvent>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>

#include "core/PascalRtl.h"
#include "core/RuntimeProgress.h"
#include "core/VersionInfo.h"
#include "core/ui/KeepAboveOwner.h"
#include "core/ui/QtText.h"

namespace kest {

namespace {

// Text before the first "=" (the whole text when there is none).
std::string NamePart(const std::string& line) {
  const size_t eq = line.find('=');
  return eq == std::string::npos ? line : line.substr(0, eq);
}

const QColor kHeadingColor(0x1F, 0x9D, 0x9C);
// Beyond this height the extra progress bars scroll inside the gauge area.
constexpr int kMaxGaugeAreaHeight = 350;
constexpr int kPanelBarHeight = 14;
// Pages taller than this scroll instead of growing the window off the screen.
constexpr int kMaxPageHeight = 480;

QTableWidget* MakeGrid(QWidget* parent, int rows) {
  auto* grid = new QTableWidget(rows, 2, parent);
  grid->horizontalHeader()->hide();
  grid->verticalHeader()->hide();
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setSelectionMode(QAbstractItemView::NoSelection);
  grid->setFocusPolicy(Qt::NoFocus);
  grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The value column takes what the name column leaves, whatever the grid's width.
  grid->horizontalHeader()->setStretchLastSection(true);
  grid->setWordWrap(false);
  return grid;
}

// Writes a cell only when its text differs; true when it was written.
bool SetCellText(QTableWidget* grid, int row, int col, const QString& text) {
  QTableWidgetItem* item = grid->item(row, col);
  // A missing item counts as a change even when the text is empty, so a new cell is always
  // reported as written.
  if (!item) {
    item = new QTableWidgetItem;
    grid->setItem(row, col, item);
  } else if (item->text() == text) {
    return false;
  }
  item->setText(text);
  return true;
}

// Handed to the caller, while the bar and label belong to the dialog. The QPointers turn null when
// the dialog deletes its widgets, so a view that outlives it does nothing.
class TQtProgressPanelView : public IProgressPanelView {
 public:
  TQtProgressPanelView(QProgressBar* bar, QLabel* label) : FBar(bar), FLabel(label) {}
  void SetBarPosition(int percent) override {
    if (FBar) FBar->setValue(std::clamp(percent, 0, 100));
  }
  void SetLabelText(const std::string& text) override {
    if (FLabel) FLabel->setText(Q(text));
  }
  void RepaintBar() override {
    if (FBar) FBar->update();
  }
  void RepaintLabel() override {
    if (FLabel) FLabel->update();
  }

 private:
  QPointer<QProgressBar> FBar;
  QPointer<QLabel> FLabel;
};

}  // namespace

// Hours are not wrapped into days and may take more than two digits: 3725 gives "01:02:05" and
// 360000 gives "100:00:00". A negative time, as from a clock set back, counts as 0.
std::string ElapsedTimeText(int64_t seconds) {
  if (seconds < 0) seconds = 0;
  char text[48];
  std::snprintf(text, sizeof text, "%.2lld:%.2lld:%.2lld", static_cast<long long>(seconds / 3600),
                static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
  return text;
}

// Turns raw option lines into display lines. A "[fsBold]" or "====" mark makes a heading of the
// text before it; a line with exactly one "=" is rebuilt as name and value; others are only
// trimmed. Headings end up without "=", which is how FillOptionsGrid later recognises them.
TOptionsDisplay BuildOptionsDisplay(const std::vector<std::string>& optionLines) {
  TOptionsDisplay d;
  for (const auto& line : optionLines) {
    std::string out;
    const size_t bold = line.find("[fsBold]");
    if (bold != std::string::npos) {
      out = Trim(line.substr(0, bold));
    } else if (line.find("====") != std::string::npos) {
      out = Trim(NamePart(line));
    } else {
      const size_t eq = line.find('=');
      if (eq != std::string::npos && line.find('=', eq + 1) == std::string::npos)
        out = Format("%-" + IntToStr(d.NameWidth) + "s = %s", Trim(line.substr(0, eq)), line.substr(eq + 1));
      else
        out = Trim(line);
    }
    // Repeated lines are shown once, at their first place; this also leaves at most one blank
    // line.
    if (std::find(d.Lines.begin(), d.Lines.end(), out) == d.Lines.end()) d.Lines.push_back(out);
  }
  for (const auto& line : d.Lines) {
    // Headings do not count towards the name width, nor do lines containing "analysis", whatever
    // the case. "No. of Sites = 10" counts as 12, the length of its trimmed name in bytes.
    if (line.find('=') == std::string::npos) continue;
    if (LowerCase(line).find("analysis") != std::string::npos) continue;
    d.NameWidth = std::max(d.NameWidth, static_cast<int>(Trim(NamePart(line)).size()));
  }
  return d;
}

// The gauge as readers that drive it themselves see it.
class TRuntimeProgressDlg::TGaugeFace : public IProgressGauge {
 public:
  // The bar is not owned. The face is a member of the dialog, so it goes before the child widgets
  // are deleted.
  explicit TGaugeFace(QProgressBar* bar) : FBar(bar) {}
  void SetRange(int min, int max) override { FBar->setRange(min, max); }
  int Min() const override { return FBar->minimum(); }
  int Max() const override { return FBar->maximum(); }
  void SetPosition(int position) override { FBar->setValue(position); }
  int Position() const override { return FBar->value(); }

 private:
  QProgressBar* FBar;
};

TRuntimeProgressDlg::TRuntimeProgressDlg(TRuntimeProgress& owner, QWidget* parent)
    : QDialog(parent), FOwner(owner) {
  setObjectName(QStringLiteral("RuntimeProgressDlg"));
  // In front of its owner only (KeepAboveOwner): a window on top of everything would cover the message
  // that ends its run.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint);
  setModal(false);
  // Must come before the gauge face, which wraps FGauge, and before FitHeight, which measures the
  // pages.
  BuildControls();
  FGaugeFace = std::make_unique<TGaugeFace>(FGauge);
  setWindowTitle(Q(VersionCaptionPrefix() + ": Progress"));
  resize(410, 413);
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
  }
  FitHeight();
}

TRuntimeProgressDlg::~TRuntimeProgressDlg() {
  FRuntimeTimer->stop();
  FStatusUpdateTimer->stop();
  // QDialog's destructor hides the window, but by then the hideEvent override here is no longer
  // reached, so FormHide cannot take the tray entry out.
  RemoveFromTray();
}

void TRuntimeProgressDlg::BuildControls() {
  auto* main = new QVBoxLayout(this);
  main->setContentsMargins(6, 6, 6, 0);
  main->setSpacing(6);

  FGaugeArea = new QScrollArea(this);
  FGaugeArea->setObjectName(QStringLiteral("GaugeArea"));
  FGaugeArea->setFrameShape(QFrame::NoFrame);
  FGaugeArea->setWidgetResizable(true);
  FGaugeArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* inner = new QWidget(FGaugeArea);
  FInnerLayout = new QVBoxLayout(inner);
  FInnerLayout->setContentsMargins(0, 0, 0, 0);
  FInnerLayout->setSpacing(2);
  auto* progressLabel = new QLabel(QStringLiteral("Progress"), inner);
  FGauge = new QProgressBar(inner);
  FGauge->setObjectName(QStringLiteral("PercentGauge"));
  FGauge->setRange(0, 100);
  FGauge->setValue(0);
  FInnerLayout->addWidget(progressLabel);
  FInnerLayout->addWidget(FGauge);
  FInnerLayout->addStretch(1);
  FGaugeArea->setWidget(inner);
  // The running height of the gauge area's contents; AddProgressPanel adds to it for each further
  // bar.
  FGaugeAreaHeight = progressLabel->sizeHint().height() + FGauge->sizeHint().height() + 4;
  FGaugeArea->setFixedHeight(FGaugeAreaHeight);
  main->addWidget(FGaugeArea);

  auto* buttons = new QHBoxLayout;
  FDetailsBtn = new QToolButton(this);
  FDetailsBtn->setObjectName(QStringLiteral("DetailsBtn"));
  FDetailsBtn->setText(QStringLiteral("Details"));
  FDetailsBtn->setCheckable(true);
  FDetailsBtn->setChecked(true);
  FStayInFront = new QCheckBox(QStringLiteral("Stay in Front"), this);
  FStayInFront->setChecked(true);
  FStopBtn = new QPushButton(QStringLiteral("&Stop"), this);
  FStopBtn->setObjectName(QStringLiteral("StopButton"));
  FStopBtn->setAutoDefault(false);
  buttons->addWidget(FDetailsBtn);
  buttons->addWidget(FStayInFront);
  buttons->addStretch(1);
  buttons->addWidget(FStopBtn);
  main->addLayout(buttons);

  FPages = new QTabWidget(this);
  FPages->setObjectName(QStringLiteral("PageControl"));
  FStatusPage = new QWidget(FPages);
  auto* statusLayout = new QVBoxLayout(FStatusPage);
  statusLayout->setContentsMargins(0, 0, 0, 0);
  FRunStatusStrGrid = MakeGrid(FStatusPage, 1);
  FRunStatusStrGrid->setObjectName(QStringLiteral("RunStatusStrGrid"));
  statusLayout->addWidget(FRunStatusStrGrid);
  FPages->addTab(FStatusPage, QStringLiteral("Run Status"));

  FOptionsPage = new QWidget(FPages);
  auto* optionsLayout = new QVBoxLayout(FOptionsPage);
  optionsLayout->setContentsMargins(0, 0, 0, 0);
  FAnalysisOptionsDisplay = MakeGrid(FOptionsPage, 0);
  FAnalysisOptionsDisplay->setObjectName(QStringLiteral("AnalysisOptionsDisplay"));
  optionsLayout->addWidget(FAnalysisOptionsDisplay);
  FPages->addTab(FOptionsPage, QStringLiteral("Analysis Options"));

  FCommandLinePage = new QWidget(FPages);
  auto* cmdLayout = new QVBoxLayout(FCommandLinePage);
  cmdLayout->setContentsMargins(0, 0, 0, 0);
  FStdOutLabel = new QLabel(QString(), FCommandLinePage);
  QFont bold = FStdOutLabel->font();
  bold.setBold(true);
  FStdOutLabel->setFont(bold);
  FStdOutLabel->setAlignment(Qt::AlignCenter);
  FMemo = new QPlainTextEdit(FCommandLinePage);
  FMemo->setReadOnly(true);
  FMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
  FMemo->setFixedHeight(160);
  cmdLayout->addWidget(FStdOutLabel);
  cmdLayout->addWidget(FMemo);
  FPages->addTab(FCommandLinePage, QStringLiteral("Command Line Output"));
  FPages->setTabVisible(FPages->indexOf(FCommandLinePage), false);
  main->addWidget(FPages, 1);

  FStatusBar = new QStatusBar(this);
  FStatusBar->setSizeGripEnabled(false);
  main->addWidget(FStatusBar);

  FRuntimeTimer = new QTimer(this);
  FRuntimeTimer->setInterval(1000);
  connect(FRuntimeTimer, &QTimer::timeout, this, [this] { RuntimeTimerTimer(); });
  // Runs from construction, but its handler does nothing until the first show has marked the start
  // time.
  FRuntimeTimer->start();
  FStatusUpdateTimer = new QTimer(this);
  FStatusUpdateTimer->setInterval(1000);
  connect(FStatusUpdateTimer, &QTimer::timeout, this, [this] { StatusUpdateTimerTimer(); });

  connect(FStopBtn, &QPushButton::clicked, this, [this] { StopBtnClick(); });
  // Uses clicked, not toggled: CollapseDetails and ExpandDetails call setChecked after arranging
  // the pages themselves, and that must not run this handler.
  connect(FDetailsBtn, &QToolButton::clicked, this, [this](bool down) {
    FPages->setVisible(down);
    FitHeight();
    update();
  });
  // Uses toggled, so that SetKeepOnTop takes effect through the check box as well as a click by
  // the user.
  connect(FStayInFront, &QCheckBox::toggled, this,
          [this](bool on) { KeepAboveOwner(this, on, FOwnerWindow); });
  // Connected only once the pages exist, because adding the first tab already emits currentChanged
  // and FitHeight needs every control.
  connect(FPages, &QTabWidget::currentChanged, this, [this] { FitHeight(); });
}

void TRuntimeProgressDlg::Show() {
  // Cleared before the window is shown: FormShow runs inside show() and restarts the run-time
  // timer only when FClosed is false.
  FClosed = false;
  KeepAboveOwner(this, FStayInFront->isChecked(), FOwnerWindow);
  show();
  raise();
  activateWindow();
}

// Like Show, but without raising the window or asking for activation.
void TRuntimeProgressDlg::MakeVisible() {
  FClosed = false;
  KeepAboveOwner(this, FStayInFront->isChecked(), FOwnerWindow);
  setVisible(true);
}

void TRuntimeProgressDlg::Hide() {
  hide();
}

void TRuntimeProgressDlg::Close() {
  // Set before hiding, so that a close event is accepted from now on and the run-time timer stays
  // stopped until Show or MakeVisible.
  FClosed = true;
  FRuntimeTimer->stop();
  FStatusUpdateTimer->stop();
  RemoveFromTray();
  hide();
}

bool TRuntimeProgressDlg::Visible() const {
  return isVisible();
}

void TRuntimeProgressDlg::Repaint() {
  update();
}

void TRuntimeProgressDlg::ProcessMessages() {
  QCoreApplication::processEvents();
}

void TRuntimeProgressDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous events come from the window system, for example on minimise and restore. They are
  // skipped here and in hideEvent; otherwise minimising would clear the output memo and restoring
  // would jump back to the first page.
  if (!event->spontaneous()) FormShow();
}

void TRuntimeProgressDlg::hideEvent(QHideEvent* event) {
  QDialog::hideEvent(event);
  if (!event->spontaneous()) FormHide();
}

void TRuntimeProgressDlg::closeEvent(QCloseEvent* event) {
  // No title-bar close: the run ends through Stop or its launcher.
  if (!FClosed) event->ignore();
}

void TRuntimeProgressDlg::reject() {
  // Escape acts as a press on Stop, and only while Stop is enabled. The base reject is not called,
  // so the dialog stays open.
  if (FStopBtn->isEnabled()) StopBtnClick();
}

void TRuntimeProgressDlg::FormShow() {
  // Only the first show marks the start, so the run time keeps counting across later hides and
  // shows.
  if (!FStartMarked) {
    FStartMarked = true;
    FStartMs = FOwner.Clock()();
  }
  if (!FRuntimeTimer->isActive() && !FClosed) FRuntimeTimer->start();
  // FormHide stops this timer but leaves FStatusTimerWanted alone, so the wanted state can be
  // restored here.
  ApplyStatusTimer();
  FPages->setTabVisible(FPages->indexOf(FCommandLinePage), FExternalProcessMode);
  FPages->setCurrentIndex(0);
  RebuildOptionsDisplay();
  if (FRunStatusStrGrid->rowCount() < 2) FStatusBar->setVisible(true);
  FitHeight();
  update();
  AddToTray();
}

void TRuntimeProgressDlg::FormHide() {
  FStatusUpdateTimer->stop();
  FMemo->clear();
  // Goes with clearing the memo. If the flag stayed set, the next output or tick would treat an
  // ordinary last line as the activity line and replace it.
  FActivityLineShown = false;
  RemoveFromTray();
}

void TRuntimeProgressDlg::AddToTray() {
  if (!FShowInTray || FInTray) return;
  WindowTray().AddWindowToTray(this, false);
  FInTray = true;
}

void TRuntimeProgressDlg::RemoveFromTray() {
  // Makes repeated calls harmless: Close removes the entry and then hides, which comes here again
  // through FormHide.
  if (!FInTray) return;
  WindowTray().RemoveWindowFromTray(this);
  FInTray = false;
}

void TRuntimeProgressDlg::SetGaugePosition(int percent) {
  // The gauge's range may have been changed through GetPercentGauge, so the clamp follows the
  // actual limits. In marquee mode the range is 0..0 and any percent becomes 0, which leaves the
  // marquee running. The inner max keeps the upper limit from falling below the lower, as
  // std::clamp requires.
  FGauge->setValue(std::clamp(percent, FGauge->minimum(), std::max(FGauge->minimum(), FGauge->maximum())));
  FGauge->update();
}

bool TRuntimeProgressDlg::StatusPageInFront() const {
  // isVisible is false both with the details collapsed and with the whole dialog hidden. Changes
  // made then skip FitHeight; FormShow or opening the details catches up.
  return FPages->isVisible() && FPages->currentWidget() == FStatusPage;
}

bool TRuntimeProgressDlg::CommandLinePageInFront() const {
  return FPages->currentWidget() == FCommandLinePage;
}

void TRuntimeProgressDlg::UpdateStatusRow(int row, const std::string& name, const std::string& value) {
  if (row < 0) return;
  // The grid grows to reach the row: writing row 4 of a one-row grid makes five rows, and those
  // between stay empty.
  if (FRunStatusStrGrid->rowCount() <= row) {
    FRunStatusStrGrid->setRowCount(row + 1);
    if (StatusPageInFront()) FitHeight();
  }
  // The column is measured again only when the name changed, so the frequent value updates stay
  // cheap.
  if (SetCellText(FRunStatusStrGrid, row, 0, Q(name))) FitNameColumn(name);
  SetCellText(FRunStatusStrGrid, row, 1, Q(value));
  FRunStatusStrGrid->viewport()->update();
}

void TRuntimeProgressDlg::FitNameColumn(const std::string& name) {
  const QFontMetrics fm(FRunStatusStrGrid->font());
  const int width = fm.horizontalAdvance(Q(name));
  // The new name is already in the grid. If another is wider the column stays as it is; otherwise
  // this name sets the width, with 10 pixels to spare.
  for (int r = 0; r < FRunStatusStrGrid->rowCount(); ++r) {
    const QTableWidgetItem* item = FRunStatusStrGrid->item(r, 0);
    if (item && fm.horizontalAdvance(item->text()) > width) return;
  }
  FRunStatusStrGrid->setColumnWidth(0, width + 10);
}

void TRuntimeProgressDlg::ClearStatusGrid() {
  // One row always remains, and setRowCount would leave its text, so the cells are emptied first.
  FRunStatusStrGrid->clearContents();
  FRunStatusStrGrid->setRowCount(1);
  if (StatusPageInFront()) FitHeight();
}

void TRuntimeProgressDlg::ShrinkStatusGrid(int rows) {
  // Rows go from the bottom and the first one stays: 5 rows less 2 leaves 3, 3 less 7 leaves 1.
  FRunStatusStrGrid->setRowCount(std::max(1, FRunStatusStrGrid->rowCount() - rows));
  if (StatusPageInFront()) FitHeight();
}

void TRuntimeProgressDlg::SetAnalysisOptions(const std::vector<std::string>& lines) {
  // The raw lines are kept because every rebuild starts from them. Counts written over the display
  // lines therefore never pile up.
  FOptionLines = lines;
  RebuildOptionsDisplay();
}

void TRuntimeProgressDlg::RebuildOptionsDisplay() {
  const TOptionsDisplay d = BuildOptionsDisplay(FOptionLines);
  FOptionsDisplay = d.Lines;
  FNameWidth = d.NameWidth;
  ApplyDataCounts();
  FillOptionsGrid();
}

// Lays the known counts over the option lines. A line with the same name is replaced where it
// stands; a missing one is inserted at the top. Because of that the calls run in reverse: when all
// four are missing, the display reads Taxa, Sites, Groups, Threads. A count of 0 or less is left
// out.
void TRuntimeProgressDlg::ApplyDataCounts() {
  auto put = [this](const std::string& name, const std::string& line) {
    for (auto& shown : FOptionsDisplay) {
      if (Trim(NamePart(shown)) == name) {
        shown = line;
        return;
      }
    }
    FOptionsDisplay.insert(FOptionsDisplay.begin(), line);
  };
  if (FThreads > 0) put("No. of Threads", Format("No. of Threads=%d", FThreads));
  if (FGroups > 0) put("No. of Groups", Format("No. of Groups=%.0n", static_cast<double>(FGroups)));
  if (FSites > 0) put("No. of Sites", Format("No. of Sites=%.0n", static_cast<double>(FSites)));
  if (FTaxa > 0) put("No. of Taxa", Format("No. of Taxa=%.0n", static_cast<double>(FTaxa)));
}

void TRuntimeProgressDlg::FillOptionsGrid() {
  QTableWidget* grid = FAnalysisOptionsDisplay;
  // Spans belong to row numbers, not to items. One left from an earlier heading would cover the
  // value of an option now in that row.
  grid->clearSpans();
  grid->clearContents();
  grid->setRowCount(static_cast<int>(FOptionsDisplay.size()));
  const QColor fixed = palette().color(QPalette::Button);
  const QColor text = FRunStatusStrGrid->palette().color(QPalette::Text);
  for (int r = 0; r < grid->rowCount(); ++r) {
    const std::string& line = FOptionsDisplay[static_cast<size_t>(r)];
    auto* name = new QTableWidgetItem;
    auto* value = new QTableWidgetItem;
    name->setBackground(fixed);
    value->setBackground(Qt::white);
    // The first "=" divides the cells, so any later one stays in the value: "a=b=c" shows "a" and
    // "b=c".
    const size_t eq = line.find('=');
    if (eq == std::string::npos) {
      QFont bold = grid->font();
      bold.setBold(true);
      name->setText(Q(Trim(line)));
      name->setFont(bold);
      name->setForeground(kHeadingColor);
      name->setTextAlignment(Qt::AlignCenter);
    } else {
      name->setText(Q(Trim(line.substr(0, eq))));
      value->setText(Q(Trim(line.substr(eq + 1))));
      name->setForeground(text);
      value->setForeground(text);
      name->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
      value->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    grid->setItem(r, 0, name);
    grid->setItem(r, 1, value);
    // A heading may be wider than the name column: it runs on over the empty value cell.
    if (eq == std::string::npos && !line.empty()) grid->setSpan(r, 0, 1, 2);
  }
  // Estimated from the width of "n" and the longest name plus one character. Both grids get the
  // same width, so their value columns line up when the user changes pages.
  const int nameColumn = QFontMetrics(grid->font()).horizontalAdvance(QLatin1Char('n')) * (FNameWidth + 1);
  FRunStatusStrGrid->setColumnWidth(0, nameColumn);
  grid->setColumnWidth(0, nameColumn);
  grid->viewport()->update();
}

void TRuntimeProgressDlg::CollapseDetails() {
  FPages->setVisible(false);
  FDetailsBtn->setChecked(false);
  FitHeight();
  update();
}

void TRuntimeProgressDlg::ExpandDetails() {
  FPages->setVisible(true);
  RebuildOptionsDisplay();
  // Decided after the rebuild, since only then is the row count current; an empty options page
  // gets no tab.
  FPages->setTabVisible(FPages->indexOf(FOptionsPage), FAnalysisOptionsDisplay->rowCount() > 0);
  FDetailsBtn->setChecked(true);
  FitHeight();
  update();
}

void TRuntimeProgressDlg::UpdateDataCounts(int taxa, int sites, int threads, int groups) {
  FTaxa = taxa;
  FSites = sites;
  FThreads = threads;
  FGroups = groups;
  RebuildOptionsDisplay();
}

// Fits the window's height to the page in front and leaves the width alone. A height set through
// SetHeight lasts only until the next call.
void TRuntimeProgressDlg::FitHeight() {
  auto rowsHeight = [](QTableWidget* grid, int gridLine) {
    const int rowHeight = grid->verticalHeader()->defaultSectionSize();
    // One spare row is allowed for, up to the cap: with 24-pixel rows and a 1-pixel grid line, 3
    // rows give 4 * 25 = 100, while 30 rows would give 775 and are held at 480.
    return std::min((grid->rowCount() + 1) * (rowHeight + gridLine), kMaxPageHeight);
  };
  int page;
  QWidget* front = FPages->currentWidget();
  if (front == FStatusPage)
    page = rowsHeight(FRunStatusStrGrid, FRunStatusStrGrid->showGrid() ? 1 : 0);
  else if (front == FOptionsPage)
    page = rowsHeight(FAnalysisOptionsDisplay, 0);
  else
    page = FStdOutLabel->sizeHint().height() + FMemo->height();
  FPages->setFixedHeight(FPages->tabBar()->sizeHint().height() + page + 4);
  // Makes the layout take in the new fixed heights and hidden pages; otherwise sizeHint could
  // still give the old size.
  layout()->activate();
  resize(width(), sizeHint().height());
}

void TRuntimeProgressDlg::SetKeepOnTop(bool on) {
  FStayInFront->setChecked(on);
}

void TRuntimeProgressDlg::ApplyStatusTimer() {
  if (FStatusTimerWanted && !FStatusUpdateTimer->isActive())
    FStatusUpdateTimer->start();
  else if (!FStatusTimerWanted && FStatusUpdateTimer->isActive())
    FStatusUpdateTimer->stop();
}

void TRuntimeProgressDlg::SetStatusUpdateTimerEnabled(bool on) {
  if (on == FStatusTimerWanted) return;
  FStatusTimerWanted = on;
  ApplyStatusTimer();
}

void TRuntimeProgressDlg::SetStatusUpdateInterval(int ms) {
  FStatusUpdateTimer->setInterval(ms);
}

void TRuntimeProgressDlg::SetMarqueeMode(bool on) {
  if (on == FMarqueeMode) return;
  FMarqueeMode = on;
  if (on) {
    // A 0..0 range makes QProgressBar show its busy animation. A position above 0 falls outside
    // that range and is reset, so the earlier percent does not return when the mode is switched
    // off.
    FGauge->setRange(0, 0);
    FStatusUpdateTimer->start();
  } else {
    FStatusUpdateTimer->stop();
    FGauge->setRange(0, 100);
    FRunStatusStrGrid->viewport()->update();
  }
}

void TRuntimeProgressDlg::StatusUpdateTimerTimer() {
  if (FMarqueeMode) return;  // an indeterminate gauge animates itself
  // The crawl runs from 1 to 96 and starts over: 95 goes to 96, then 96 goes to 0 and at once to
  // 1. It never reaches 100 by itself, so it does not look finished.
  if (FGauge->value() >= 96) FGauge->setValue(0);
  FGauge->setValue(FGauge->value() + 1);
}

void TRuntimeProgressDlg::ShowCommandLinePage() {
  FPages->setTabVisible(FPages->indexOf(FCommandLinePage), true);
  // The tab must be visible before it can be brought to the front. The page change runs FitHeight
  // through currentChanged.
  FPages->setCurrentWidget(FCommandLinePage);
  update();
}

void TRuntimeProgressDlg::AddCommandLineOutput(const std::string& line) {
  if (FActivityLineShown) {
    // The activity line stays last: taken out here, written again at the next tick.
    QTextCursor cursor(FMemo->document()->lastBlock());
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    // With a line above, the selection starts at the end of that line, so the line break is
    // removed together with the activity text. Selecting the block alone would leave an empty line
    // before the new output.
    if (cursor.block().previous().isValid()) {
      cursor.movePosition(QTextCursor::StartOfBlock);
      cursor.movePosition(QTextCursor::PreviousCharacter);
      cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    }
    cursor.removeSelectedText();
    FActivityLineShown = false;
  }
  FMemo->appendPlainText(Q(line));
}

void TRuntimeProgressDlg::SetStdOutText(const std::string& text) {
  FStdOutLabel->setText(Q(text));
}

void TRuntimeProgressDlg::SetRunningActivity(const std::string& text) {
  if (text != FActivity) FActivity = text;
}

void TRuntimeProgressDlg::AnimateActivity(const std::string& elapsed) {
  // The dots are kept in FActivity itself and grow by one each tick: "Running", "Running.",
  // "Running..", "Running...", then "Running" again.
  if (FActivity.size() >= 3 && FActivity.compare(FActivity.size() - 3, 3, "...") == 0)
    FActivity.resize(FActivity.size() - 3);
  else
    FActivity += ".";
  const QString text = Q(elapsed + " - " + FActivity);
  if (FActivityLineShown) {
    QTextCursor cursor(FMemo->document()->lastBlock());
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    // Inserting over the selection replaces the old activity line in place, so the memo does not
    // gain a line every second.
    cursor.insertText(text);
  } else {
    FMemo->appendPlainText(text);
    FActivityLineShown = true;
  }
  FMemo->viewport()->update();
}

void TRuntimeProgressDlg::SetExternalProcessMode(bool on) {
  // Remembered because FormShow sets the tab's visibility again from this flag.
  FExternalProcessMode = on;
  FPages->setTabVisible(FPages->indexOf(FCommandLinePage), on);
}

void TRuntimeProgressDlg::SetShowInTray(bool on) {
  // Takes effect at the next FormShow; an entry already in the tray stays until the window is
  // hidden or closed.
  FShowInTray = on;
}

void TRuntimeProgressDlg::SetDialogCaption(const std::string& text) {
  setWindowTitle(Q(text));
}

int TRuntimeProgressDlg::GetWidth() const {
  return width();
}
int TRuntimeProgressDlg::GetHeight() const {
  return height();
}
void TRuntimeProgressDlg::SetWidth(int w) {
  resize(w, height());
}
void TRuntimeProgressDlg::SetHeight(int h) {
  resize(width(), h);
}

void TRuntimeProgressDlg::SetStatusBarText(const std::string& text) {
  FStatusBar->showMessage(Q(text));
}

void TRuntimeProgressDlg::SetStopEnabled(bool on) {
  FStopBtn->setEnabled(on);
}

std::unique_ptr<IProgressPanelView> TRuntimeProgressDlg::AddProgressPanel(const std::string& caption,
                                                                          int position) {
  auto* holder = new QWidget(FGaugeArea->widget());
  auto* layout = new QVBoxLayout(holder);
  layout->setContentsMargins(30, 0, 0, 0);
  layout->setSpacing(2);
  auto* label = new QLabel(Q(caption), holder);
  auto* bar = new QProgressBar(holder);
  bar->setRange(0, 100);
  bar->setValue(std::clamp(position, 0, 100));
  bar->setTextVisible(true);
  bar->setFixedHeight(kPanelBarHeight);
  layout->addWidget(label);
  layout->addWidget(bar);
  // Before the stretch that keeps the bars at the top.
  FInnerLayout->insertWidget(FInnerLayout->count() - 1, holder);
  // Adds the bar, its label and spacing, with 4 more for the first panel: a 16-pixel label gives
  // 14 + 16 + 12 + 4 = 46, then 42 for each later one. The total goes on growing past the cap,
  // which applies only to the visible area.
  FGaugeAreaHeight += kPanelBarHeight + label->sizeHint().height() + 12 + (FPanelCount == 0 ? 4 : 0);
  ++FPanelCount;
  FGaugeArea->setFixedHeight(std::min(FGaugeAreaHeight, kMaxGaugeAreaHeight));
  FitHeight();
  update();
  // Lets the new bar appear at once. Other waiting events, such as timer ticks or a click on Stop,
  // are handled here too, before the caller gets its view.
  QCoreApplication::processEvents();
  return std::make_unique<TQtProgressPanelView>(bar, label);
}

IProgressGauge* TRuntimeProgressDlg::GetPercentGauge() {
  return FGaugeFace.get();
}

std::string TRuntimeProgressDlg::GetTrayCaption() const {
  // A gauge at 45 gives "45% ", followed by the statistical method when the owner's options name
  // one.
  std::string caption = Format("%d%% ", FGauge->value());
  const TStringList options = FOwner.AnalysisOptions();
  if (options.IndexOfName("Statistical Method") >= 0) caption += options.Values("Statistical Method");
  return caption;
}

void TRuntimeProgressDlg::StopBtnClick() {
  // Only passes the request on; the window stays open and the owner decides what follows.
  FOwner.ConfirmStop();
}

void TRuntimeProgressDlg::RuntimeTimerTimer() {
  if (!FStartMarked) return;
  const std::string elapsed = ElapsedTimeText((FOwner.Clock()() - FStartMs) / 1000);
  // The call below may add the run-time row, so the count is compared afterwards and the window
  // fitted only when it changed, not every second.
  const int rows = FRunStatusStrGrid->rowCount();
  FOwner.UpdateRunStatusInfo("Operation Run Time", elapsed);
  if (FRunStatusStrGrid->rowCount() != rows) FitHeight();
  if (StatusPageInFront()) FRunStatusStrGrid->viewport()->update();
  // The dots advance only while the command-line page is the current one, and an empty activity
  // writes no line.
  if (!FActivity.empty() && CommandLinePageInFront()) AnimateActivity(elapsed);
}

}  // namespace kest
