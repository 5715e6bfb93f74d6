#include "explorers/ui/SeqDataExplorer.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QColorDialog>
#include <QFontDialog>
#include <QGridLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>

#include "core/KestErrors.h"
#include "core/ResidueColors.h"
#include "core/RuntimeProgress.h"
#include "core/UIServices.h"
#include "core/VersionInfo.h"
#include "core/ui/ActionLookup.h"
#include "core/ui/DrawMenuItems.h"
#include "core/ui/HelpKey.h"
#include "core/ui/QtText.h"
#include "data/D_InputSeqData.h"
#include "formats/ui/SelectGeneticCodeDlg.h"
#include "results/ui/CaptionWindow.h"
#include "shell/WindowFactories.h"

namespace kest {

namespace {

TV_SeqDataExplorer* FExplorer = nullptr;

// 0xBBGGRR colours.
QColor Bgr(uint32_t c) {
  return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                static_cast<int>((c >> 16) & 0xFF));
}
const QColor kFixed(0xF0, 0xF0, 0xF0);
const QColor kAqua = Bgr(0xFFFF00);
const QColor kNavy = Bgr(0x800000);
const QColor kSilver = Bgr(0xC0C0C0);
const QColor kGrey = Bgr(0x808080);

const struct {
  const char* Action;
  const char* Button;
  const char* Caption;
  const char* Key;
  TSeqHighlightSender Sender;
} kHighlights[] = {
    {"ActionHighlightConserved", "ConservedBtn", "&Conserved Sites", "C", hsConserved},
    {"ActionHighlightVariableSites", "VariableBtn", "&Variable Sites", "V", hsVariable},
    {"ActionHighlightParsimInfoSites", "ParsimInfoBtn", "&Parsim-Info Sites", "P", hsParsimInfo},
    {"ActionHighlightSingletonSites", "SingletonBtn", "&Singleton Sites", "S", hsSingleton},
    {"ActionHighlightLabelledSites", "LabelledSitesBtn", "Labelled Sites", "L", hsLabelled},
    {"ActionHighlight0FoldDegenSites", "ZeroFoldBtn", "&0-fold Degenerate Sites", "0", hsZeroFold},
    {"ActionHighlight2FoldDegenSites", "TwoFoldBtn", "&2-fold Degenerate Sites", "2", hsTwoFold},
    {"ActionHighlight4FoldDegenSites", "FourFoldBtn", "4-fold Degenerate Sites", "4", hsFourFold},
};

const char* ActionOfSender(TSeqHighlightSender s) {
  for (const auto& h : kHighlights)
    if (h.Sender == s) return h.Action;
  if (s == hsCoverage) return "ActionCoverage";
  if (s == hsCpG) return "ActionCpG";
  return nullptr;
}

}  // namespace

// The grid: paints only the cells in view and holds nothing per cell.
class TSeqDataGrid : public QWidget {
 public:
  explicit TSeqDataGrid(TV_SeqDataExplorer* owner) : QWidget(owner), E(owner) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
  }
  // Left edge of a visible column; -1 when it is out of view.
  int ColumnLeft(int col) const {
    const TSeqGridMetrics& m = E->Metrics();
    int x = 0;
    for (int c = 0; c < m.FixedCols; ++c) {
      if (c == col) return x;
      x += E->ColumnWidth(c);
    }
    if (col < m.LeftCol) return -1;
    x += (col - m.LeftCol) * E->ColumnWidth(m.FixedCols);
    return x < width() ? x : -1;
  }
  int RowTop(int row) const {
    const TSeqGridMetrics& m = E->Metrics();
    if (row < m.FixedRows) return row * E->RowHeight();
    if (row < m.TopRow) return -1;
    const int y = (m.FixedRows + row - m.TopRow) * E->RowHeight();
    return y < height() ? y : -1;
  }
  QRect CellRect(int col, int row) const {
    const int x = ColumnLeft(col), y = RowTop(row);
    if (x < 0 || y < 0) return {};
    return QRect(x, y, E->ColumnWidth(col), E->RowHeight());
  }
  // The cell under a point: (col, row), -1 for none.
  std::pair<int, int> CellAt(const QPoint& p) const {
    const TSeqGridMetrics& m = E->Metrics();
    int col = -1, x = 0;
    for (int c = 0; c < m.FixedCols && col < 0; ++c) {
      if (p.x() < x + E->ColumnWidth(c)) col = c;
      x += E->ColumnWidth(c);
    }
    if (col < 0) {
      const int w = std::max(1, E->ColumnWidth(m.FixedCols));
      col = m.LeftCol + (p.x() - x) / w;
      if (col >= m.ColCount) col = -1;
    }
    int row = p.y() / std::max(1, E->RowHeight());
    if (row >= m.FixedRows) row = m.TopRow + row - m.FixedRows;
    if (row >= m.RowCount) row = -1;
    return {col, row};
  }
  int FittingCols() const {
    int x = 0;
    for (int c = 0; c < E->Metrics().FixedCols; ++c) x += E->ColumnWidth(c);
    return std::max(1, (width() - x) / std::max(1, E->ColumnWidth(E->Metrics().FixedCols)));
  }
  int FittingRows() const { return std::max(1, height() / std::max(1, E->RowHeight()) - 1); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    const TSeqGridMetrics& m = E->Metrics();
    std::vector<int> cols, rows;
    for (int c = 0; c < std::min(m.FixedCols, m.ColCount); ++c) cols.push_back(c);
    for (int c = m.LeftCol; c < m.ColCount && ColumnLeft(c) >= 0; ++c) cols.push_back(c);
    for (int r = 0; r < std::min(m.FixedRows, m.RowCount); ++r) rows.push_back(r);
    for (int r = m.TopRow; r < m.RowCount && RowTop(r) >= 0; ++r) rows.push_back(r);
    p.setFont(font());
    for (int r : rows)
      for (int c : cols) E->DrawCell(p, c, r, CellRect(c, r));
    const int bottom = static_cast<int>(rows.size()) * E->RowHeight() - 1;
    for (int c : cols)
      if (c >= E->LeadCount()) E->DrawDomainBoundary(p, c, CellRect(c, 0), bottom);
  }
  void mousePressEvent(QMouseEvent* e) override {
    setFocus();
    if (E->GridMousePress(e->position().toPoint(), e->button())) return;
    const auto [col, row] = CellAt(e->position().toPoint());
    if (col < 0 || row < 0) return;
    const QRect r = CellRect(col, row);
    const QPoint in = e->position().toPoint() - r.topLeft();
    if (row == 0 && col < E->LeadCount() && e->button() == Qt::LeftButton) {
      E->HeaderPressed(col, in);
      return;
    }
    E->CellClicked(col, row, in, e->button(), e->modifiers());
  }
  void mouseMoveEvent(QMouseEvent* e) override { E->GridMouseMove(e->position().toPoint(), e->buttons()); }
  void leaveEvent(QEvent*) override { E->GridMouseLeave(); }
  bool event(QEvent* e) override {
    if (e->type() != QEvent::ToolTip) return QWidget::event(e);
    auto* help = static_cast<QHelpEvent*>(e);
    const auto [col, row] = CellAt(help->pos());
    const QString hint = col >= 0 && row >= 0 ? E->CellHint(col, row) : QString();
    if (hint.isEmpty())
      QToolTip::hideText();
    else
      QToolTip::showText(help->globalPos(), hint, this);
    return true;
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (E->GridMouseRelease(e->position().toPoint(), e->button())) return;
    const auto [col, row] = CellAt(e->position().toPoint());
    if (col < 0 || row != 0 || col >= E->LeadCount() || e->button() != Qt::LeftButton) return;
    const QRect r = CellRect(col, row);
    E->CellClicked(col, row, e->position().toPoint() - r.topLeft(), e->button(), e->modifiers());
  }
  void keyPressEvent(QKeyEvent* e) override { E->GridKey(e->key(), e->modifiers()); }
  void wheelEvent(QWheelEvent* e) override {
    QScrollBar* bar = (e->modifiers() & Qt::ShiftModifier) ? E->HorizScrollbar() : E->VertScrollbar();
    bar->setValue(bar->value() - e->angleDelta().y() / 40);
  }
  void resizeEvent(QResizeEvent*) override { E->UpdateScrollBars(false); }

 private:
  TV_SeqDataExplorer* E;
};

// The bird's-eye strip: one box per run of sites of one gene or domain, and the box of the view.
class TSeqBirdStrip : public QWidget {
 public:
  explicit TSeqBirdStrip(TV_SeqDataExplorer* owner) : QWidget(owner), E(owner) {
    setFixedHeight(36);
    setMouseTracking(true);
  }
  struct TRun {
    int32_t From, To;
    const TDomainInfo* Record;
  };
  std::vector<TRun> Runs;
  bool Dragging = false;
  int DragOffset = 0;
  TStripBox Box() const {
    const TSeqGridMetrics& m = E->Metrics();
    return StripGeometry(width(), m.ColCount, m.VisibleCols, m.LeftCol, m.FixedCols, m.Col);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    const int sites = std::max(1, E->DisplayedSites());
    const int h = height() / 2;
    for (const TRun& r : Runs) {
      const int x0 = static_cast<int>(static_cast<int64_t>(r.From) * width() / sites);
      const int x1 = static_cast<int>(static_cast<int64_t>(r.To + 1) * width() / sites);
      if (!r.Record) continue;
      for (int row = 0; row < 2; ++row) {
        const bool named = row == 1 ? r.Record->IsDomain() : !r.Record->GeneName.empty();
        const QColor back = !r.Record->IsUsed ? QColor(Qt::white) : named ? kGrey : kSilver;
        const QRect cell(x0, row * h, x1 - x0, h);
        p.fillRect(cell, back);
        const std::string text = row == 0 ? r.Record->GeneName : (r.Record->IsDomain() ? r.Record->Name : "");
        QString t = Q(text);
        if (p.fontMetrics().horizontalAdvance(t) > cell.width()) t = "*";
        p.setPen(named && r.Record->IsUsed ? Qt::white : Qt::black);  // an unused record's box is white
        p.drawText(cell, Qt::AlignHCenter | Qt::AlignTop, t);
        p.fillRect(QRect(x1 - 2, row * h, 2, h), Qt::white);
      }
    }
    const TStripBox b = Box();
    p.setPen(QPen(Bgr(0xFF0000), 1));
    p.drawRect(b.ViewLeft, 0, b.ViewWidth - 1, height() - 1);
    p.drawLine(b.Tick, 0, b.Tick, 5);
    p.drawLine(b.Tick, height() - 6, b.Tick, height() - 1);
  }
  void mousePressEvent(QMouseEvent* e) override {
    const int x = static_cast<int>(e->position().x());
    const TStripBox b = Box();
    const TSeqGridMetrics& m = E->Metrics();
    Dragging = x >= b.ViewLeft && x <= b.ViewRight;
    DragOffset = x - StripDragOrigin(width(), m.ColCount, m.LeftCol, m.Col);
    E->JumpFromSummaryStrip(x);
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    const int x = static_cast<int>(e->position().x());
    const int sites = std::max(1, E->DisplayedSites());
    const int site =
        static_cast<int>(static_cast<int64_t>(std::clamp(x, 0, width() - 1)) * sites / std::max(1, width()));
    QString hint;
    for (const TRun& r : Runs)
      if (r.Record && site >= r.From && site <= r.To)
        hint = e->position().y() >= height() / 2.0
                   ? (r.Record->IsDomain() ? "Domain: " + Q(r.Record->Name) : QString())
                   : "Gene: " + Q(r.Record->GeneName);
    setToolTip(hint);
    if (Dragging && (e->buttons() & Qt::LeftButton)) E->JumpFromSummaryStrip(x - DragOffset);
  }
  void mouseReleaseEvent(QMouseEvent*) override { Dragging = false; }

 private:
  TV_SeqDataExplorer* E;
};

QWidget* TV_SeqDataExplorer::Grid() const {
  return FGrid;
}

QWidget* TV_SeqDataExplorer::Strip() const {
  return FStrip;
}

QRect TV_SeqDataExplorer::GridCellRect(int32_t col, int32_t row) const {
  return FGrid->CellRect(col, row);
}

std::pair<int32_t, int32_t> TV_SeqDataExplorer::GridCellAt(const QPoint& p) const {
  return FGrid->CellAt(p);
}

TV_SeqDataExplorer* SeqDataExplorer() {
  return FExplorer;
}

TV_SeqDataExplorer::TV_SeqDataExplorer(TD_InputSeqData* data, TVS_SeqDataExplorer* view, QWidget* parent)
    : QMainWindow(parent), D(data), VS(view), FColumns([] {}) {
  setObjectName("V_SeqDataExplorer");
  FExplorer = this;
  setWindowTitle(Q(VersionCaptionPrefix() + ": Sequence Data Explorer (" + data->DataFileName + ")"));
  FColumns.Add("Name");
  FColumns.Add("Group");
  auto* central = new QWidget(this);
  auto* layout = new QGridLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  FGrid = new TSeqDataGrid(this);
  FGrid->setObjectName("DataGrid");
  FHorizScrollbar = new QScrollBar(Qt::Horizontal, central);
  FHorizScrollbar->setObjectName("HorizScrollbar");
  FVertScrollbar = new QScrollBar(Qt::Vertical, central);
  FVertScrollbar->setObjectName("VertScrollbar");
  FStrip = new TSeqBirdStrip(this);
  FStrip->setObjectName("bird");
  FStrip->hide();
  layout->addWidget(FGrid, 0, 0);
  layout->addWidget(FVertScrollbar, 0, 1);
  layout->addWidget(FHorizScrollbar, 1, 0);
  layout->addWidget(FStrip, 2, 0, 1, 2);
  layout->setColumnStretch(0, 1);
  layout->setRowStretch(0, 1);
  setCentralWidget(central);
  connect(FHorizScrollbar, &QScrollBar::valueChanged, this, [this] { ScrollBarMoved(); });
  connect(FVertScrollbar, &QScrollBar::valueChanged, this, [this] { ScrollBarMoved(); });
  // The last panel takes what the site box and the first three leave, so a narrow window never stacks them.
  for (int i = 0; i < 4; ++i) {
    FStatus[static_cast<std::size_t>(i)] = new QLabel(this);
    if (i < 3) FStatus[static_cast<std::size_t>(i)]->setMinimumWidth(200);
    statusBar()->addWidget(FStatus[static_cast<std::size_t>(i)], i == 3 ? 1 : 0);
  }
  FStatus[1]->setText("Highlighted:");
  FHintTimer = new QTimer(this);
  FHintTimer->setInterval(1500);
  FHintRelease = new QTimer(this);
  FHintRelease->setInterval(4000);
  connect(FHintTimer, &QTimer::timeout, this, [this] { HintTimerTimer(); });
  connect(FHintRelease, &QTimer::timeout, this, [this] { HintTimerTimer(); });
  BuildActionsAndMenus();
  VS->OnStatusTextsChanged = [this] { UpdateStatusBar(); };
  VS->DispTaxaNames = true;
  SetFont(QFont(Q(VS->GridFont.Name), VS->GridFont.Size));
  resize(900, 500);
  OwnerDrawWindowMenus(this);
}

TV_SeqDataExplorer::~TV_SeqDataExplorer() {
  FClosing = true;
  if (FSearchType) StoreSearchType();
  if (FMotifStop) *FMotifStop = true;
  if (VS) VS->OnStatusTextsChanged = nullptr;
  if (FExplorer == this) FExplorer = nullptr;
}

QAction* TV_SeqDataExplorer::MakeAction(const char* name, const QString& caption, const QKeySequence& key,
                                        bool checkable, std::function<void()> run) {
  auto* a = new QAction(caption, this);
  a->setObjectName(name);
  a->setShortcut(key);
  a->setShortcutContext(Qt::WindowShortcut);
  a->setCheckable(checkable);
  connect(a, &QAction::triggered, this, [run = std::move(run)] { run(); });
  addAction(a);
  return a;
}

QAction* TV_SeqDataExplorer::FindAction(const char* name) const {
  return findChild<QAction*>(QString::fromLatin1(name));
}

QAction* TV_SeqDataExplorer::Action(const char* name) const {
  return ExpectAction(FindAction(name), *this, QString::fromLatin1(name));
}

void TV_SeqDataExplorer::BuildActionsAndMenus() {
  FToolbar = addToolBar("MainToolbar");
  FToolbar->setObjectName("MainToolbar");
  QMenu* dataMenu = menuBar()->addMenu("&Data");
  QMenu* display = menuBar()->addMenu("D&isplay");
  QMenu* search = menuBar()->addMenu("&Search");
  QMenu* groups = menuBar()->addMenu("&Groups");
  QMenu* highlight = menuBar()->addMenu("&Highlight");
  QMenu* statistics = menuBar()->addMenu("S&tatistics");
  QMenu* help = menuBar()->addMenu("&Help");

  QAction* translate = MakeAction("ActionTranslate", "&Translate Sequences", QKeySequence("T"), true,
                                  [this] { ActionTranslateExecute(); });
  dataMenu->addAction(translate);
  dataMenu->addAction(MakeAction("ActionSelectCodeTable", "Se&lect Code Table...", {}, false,
                                 [this] { ActionSelectCodeTableExecute(); }));
  BuildDomainMenus(dataMenu, display);
  dataMenu->addSeparator();
  dataMenu->addAction(
      MakeAction("ActionQuit", "&Quit Data Explorer", QKeySequence("Alt+F4"), false, [this] { close(); }));

  QAction* identical = MakeAction("ActionUseIdenticalSymbol", "Use &Identical Symbol", QKeySequence("Ctrl+I"),
                                  true, [this] { ActionUseIdenticalSymbolExecute(); });
  display->addAction(identical);
  display->addAction(
      MakeAction("ActionColorCells", "&Color Cells", {}, true, [this] { ActionColorCellsExecute(); }));
  display->addAction(MakeAction("ActionSelectHighlightColor", "S&elect Highlight Color...", {}, false,
                                [this] { ActionSelectHighlightColorExecute(); }));
  display->addSeparator();
  display->addAction(MakeAction("ActionDispTaxaNames", "Show Sequence &Names", {}, true,
                                [this] { ActionDispTaxaNamesExecute(); }));
  display->addAction(MakeAction("ActionDispGroupNames", "Show &Group Names", {}, true,
                                [this] { ActionDispGroupNamesExecute(); }));
  QAction* sizes =
      MakeAction("ActionDisplayGroupCounts", "Show Group Size", {}, true, [this] { FGrid->update(); });
  sizes->setChecked(true);
  display->addAction(sizes);
  display->addAction(MakeAction("ActionDispBirdsEyeView", "Show Summary &View", {}, true,
                                [this] { ActionDispBirdsEyeViewExecute(); }));
  display->addAction(
      MakeAction("ActionChangeFont", "Change &Font", {}, false, [this] { ActionChangeFontExecute(); }));

  for (const auto& h : kHighlights) {
    const TSeqHighlightSender s = h.Sender;
    QAction* a = MakeAction(h.Action, h.Caption, QKeySequence(h.Key), true, [this, s, name = h.Action] {
      if (s == hsLabelled && VS->IsTranslated) {
        Action(name)->setChecked(false);
        return;
      }
      HighlightSitesClick(s);
      Action(name)->setChecked(VS->HighlightFlag(s));
    });
    highlight->addAction(a);
  }
  highlight->addSeparator();
  QAction* coverage =
      MakeAction("ActionCoverage", "Cove&rage...", {}, true, [this] { HighlightSitesClick(hsCoverage); });
  QAction* cpg =
      MakeAction("ActionCpG", "Percent C&onservation...", {}, true, [this] { HighlightSitesClick(hsCpG); });
  highlight->addAction(coverage);
  highlight->addAction(cpg);
  QAction* next = MakeAction("ActionNextHighlight", "Next Highlighted Site", QKeySequence("Ctrl+G"), false,
                             [this] { ActionNextHighlightExecute(); });
  QAction* previous =
      MakeAction("ActionPreviousHighlight", "Previous Highlighted Site", QKeySequence("Shift+Ctrl+G"), false,
                 [this] { ActionPreviousHighlightExecute(); });
  next->setEnabled(false);
  previous->setEnabled(false);
  search->addAction(next);
  search->addAction(previous);
  QAction* all = MakeAction("ActionAllSelectedSites", "&Use All Selected Sites", {}, true,
                            [this] { ActionSitesChoiceExecute(false); });
  QAction* only = MakeAction("ActionHighlightedSites", "Use Only &Highlighted Sites", {}, true,
                             [this] { ActionSitesChoiceExecute(true); });
  all->setChecked(true);
  only->setEnabled(false);
  help->addAction(
      MakeAction("AskKestAssistantAction", "Ask &Kest Assistant", {}, false, [] { OpenKestAssistant(); }));

  FToolbar->addAction(identical);
  FToolbar->addSeparator();
  for (const auto& h : kHighlights) {
    if (h.Sender == hsLabelled) continue;
    FToolbar->addAction(Action(h.Action));
    FToolbar->widgetForAction(Action(h.Action))->setObjectName(h.Button);
  }
  FToolbar->addAction(translate);
  FToolbar->widgetForAction(translate)->setObjectName("TranslateBtn");
  FSpecialButton = new QToolButton(FToolbar);
  FSpecialButton->setObjectName("SpecialButton");
  FSpecialButton->setText("Special");
  FSpecialButton->setCheckable(true);
  auto* special = new QMenu(FSpecialButton);
  special->setObjectName("SpecialMenu");
  special->addAction(coverage);
  special->addAction(cpg);
  FSpecialButton->setMenu(special);
  FSpecialButton->setPopupMode(QToolButton::InstantPopup);
  FToolbar->addWidget(FSpecialButton);
  FToolbar->addAction(previous);
  FToolbar->addAction(next);
  FToolbar->addAction(Action("ActionHighlightLabelledSites"));
  FToolbar->widgetForAction(Action("ActionHighlightLabelledSites"))->setObjectName("LabelledSitesBtn");
  // The site number stands before the first status panel, which carries only "/" and the site count.
  auto* siteLabel = new QLabel("Site# ", statusBar());
  FSiteNum = new QSpinBox(statusBar());
  FSiteNum->setObjectName("SiteNumSpinEdit");
  FSiteNum->setRange(1, 9999999);
  FSiteNum->setAlignment(Qt::AlignRight);
  statusBar()->insertWidget(0, siteLabel);
  statusBar()->insertWidget(1, FSiteNum);
  connect(FSiteNum, &QSpinBox::valueChanged, this, [this](int v) { SiteNumChanged(v); });
  BuildGroupMenus(display, groups);
  BuildSearchPanel(search);
  BuildWorkCommands(dataMenu, statistics, groups);
  BuildDeveloperMenu();
  display->addAction(Action("ActionShowDomainBoundaries"));
  // F1 on the window, or on a menu item, opens the item's page; the window's own context has no page of its
  // own, so the explorer's page is its keyword.
  AssignHelpContextsByCaption(this, {{"&Export Data...", 3501},
                                     {"&Translate Sequences", 3502},
                                     {"Select && Edit Genes/&Domains...", 3503},
                                     {"Se&lect Code Table...", 3504},
                                     {"Select && Edit Taxa/&Groups...", 3505},
                                     {"&Quit Data Explorer", 3506},
                                     {"&Show Only Selected Sequences", 3507},
                                     {"Use &Identical Symbol", 3508},
                                     {"&Color Cells", 3509},
                                     {"Sort Sequences", 3510},
                                     {"By Sequence Names", 3511},
                                     {"By Group Names", 3512},
                                     {"By Group and Sequence Names", 3513},
                                     {"As Per Taxa/Groups Organizer", 3514},
                                     {"&Restore Input Order", 3515},
                                     {"Show Sequence &Names", 3516},
                                     {"Show &Group Names", 3517},
                                     {"Change &Font", 3518},
                                     {"&Conserved Sites", 3519},
                                     {"&Variable Sites", 3520},
                                     {"&Parsim-Info Sites", 3521},
                                     {"&Singleton Sites", 3522},
                                     {"&0-fold Degenerate Sites", 3523},
                                     {"4-fold Degenerate Sites", 3524},
                                     {"&2-fold Degenerate Sites", 3525},
                                     {"&Nucleotide Composition", 3526},
                                     {"Nucleotide &Pair Frequencies", 3527},
                                     {"&Codon Usage", 3528},
                                     {"&Amino Acid Composition", 3529},
                                     {"&Use All Selected Sites", 3530},
                                     {"Use Only &Highlighted Sites", 3531},
                                     {"&Data", 3532},
                                     {"D&isplay", 3533},
                                     {"&Highlight", 3534},
                                     {"S&tatistics", 3535},
                                     {"Group Source", 3099},
                                     {"Set Group Tag", 3099}});
  InstallHelpKey(this, 3500, "Sequence_Data_Explorer.htm");
}

int32_t TV_SeqDataExplorer::DisplayedSites() const {
  return D ? std::max(D->NoOfSites, 0) : 0;
}

int32_t TV_SeqDataExplorer::NameColumnCount() const {
  return kest::NameColumnCount(VS->DispTaxaNames, VS->DispGroupNames);
}

int32_t TV_SeqDataExplorer::ColumnWidth(int32_t col) const {
  if (col < FM.FixedCols) {
    const TCol* c = FColumns.GetVisibleItem(col);
    if (!c) return FDefaultColWidth;
    return c->Caption == "Name" ? FLeadWidths[0] : FLeadWidths[1];
  }
  return FDefaultColWidth;
}

int32_t TV_SeqDataExplorer::SiteToCodonIndex(int32_t site) const {
  if (!D->CodonSites1 || !D->CodonSites2 || !D->CodonSites3) return 0;
  return kest::SiteToCodonIndex(site, *D->CodonSites1, *D->CodonSites2, *D->CodonSites3);
}

void TV_SeqDataExplorer::SetFont(const QFont& font) {
  FGrid->setFont(font);
  VS->GridFont.Name = font.family().toStdString();
  VS->GridFont.Size = font.pointSize() > 0 ? font.pointSize() : VS->GridFont.Size;
  VS->GridFont.Bold = font.bold();
  VS->GridFont.Italic = font.italic();
  InitGridMetrics();
}

// Site letters are drawn from pictures made once per letter, colour and cell size: laying a letter out
// costs far more than copying its picture, and a screen holds thousands of site cells.
const QPixmap& TV_SeqDataExplorer::Glyph(char c, const QColor& colour, const QSize& size) {
  const uint64_t key = static_cast<uint64_t>(static_cast<unsigned char>(c)) |
                       (static_cast<uint64_t>(colour.rgb() & 0xFFFFFF) << 8) |
                       (static_cast<uint64_t>(size.width() & 0xFFF) << 32) |
                       (static_cast<uint64_t>(size.height() & 0xFFF) << 44);
  auto it = FGlyphs.find(key);
  if (it != FGlyphs.end()) return it->second;
  const qreal scale = FGrid->devicePixelRatioF();
  QPixmap glyph(size * scale);
  glyph.setDevicePixelRatio(scale);
  glyph.fill(Qt::transparent);
  QPainter g(&glyph);
  g.setFont(FGrid->font());
  g.setPen(colour);
  g.drawText(QRect(QPoint(0, 2), QSize(size.width(), size.height() - 2)), Qt::AlignHCenter | Qt::AlignTop,
             QString(QChar(c)));
  g.end();
  return FGlyphs.emplace(key, std::move(glyph)).first->second;
}

void TV_SeqDataExplorer::InitGridMetrics() {
  FGlyphs.clear();
  const QFontMetrics fm(FGrid->font());
  int charWidth = fm.horizontalAdvance('W');
  if (!(D->IsAmino || D->IsCoding)) {
    charWidth = 0;
    for (char c : {'A', 'T', 'C', 'U', 'G'}) charWidth = std::max(charWidth, fm.horizontalAdvance(QChar(c)));
  }
  FDefaultColWidth = DefaultColumnWidth(charWidth, D->NoOfTaxa);
  FRowHeight = fm.height() + 4;
  AdjustColumnWidths();
}

void TV_SeqDataExplorer::AdjustColumnWidths() {
  // Hiding names hides the model's Name column, so the leading columns and NameColumnCount agree.
  FColumns.GetItems(0)->SetVisible(VS->DispTaxaNames);
  FColumns.GetItems(1)->SetVisible(VS->DispGroupNames);
  const QFontMetrics fm(FGrid->font());
  int nameWidth = 0, longest = 0, groupWidth = fm.horizontalAdvance("Group"), groupLen = 0;
  const bool sizes = Action("ActionDisplayGroupCounts")->isChecked();
  for (const auto& o : D->OtuInfos->OtuList) {
    if (!o || !o->IsUsed) continue;
    nameWidth = std::max(nameWidth, fm.horizontalAdvance(Q(o->Name)));
    longest = std::max(longest, static_cast<int>(o->Name.size()));
    QString g = Q(o->GetGpName());
    groupLen = std::max(groupLen, static_cast<int>(g.size()));
    if (sizes && !g.isEmpty()) g += QString(" (%1 taxa)").arg(D->NoOfTaxa / 4);
    groupWidth = std::max(groupWidth, fm.horizontalAdvance(g));
  }
  D->MaxTaxonNameLen = longest;
  D->MaxGroupNameLen = groupLen;
  const int rowsText = fm.horizontalAdvance(QString::number(FM.RowCount) + ". ");
  if (!FLeadWidthsSet[0])
    FLeadWidths[0] = std::min(nameWidth + rowsText + CheckBoxSize() + 4 + 15, std::max(width() * 3 / 4, 60));
  if (!FLeadWidthsSet[1]) FLeadWidths[1] = std::max(groupWidth + 20, fm.horizontalAdvance("Group") + 7);
  VS->NameColumnTextWidth = nameWidth;
  VS->GroupColumnTextWidth = groupWidth;
  UpdateScrollBars(false);
  FGrid->update();
}

void TV_SeqDataExplorer::RebuildGrid() {
  const int32_t fixed = NameColumnCount();
  const int32_t site = std::max(FM.Col - FM.FixedCols, 0);
  const int32_t leftSite = std::max(FM.LeftCol - FM.FixedCols, 0);
  FM.FixedCols = fixed;
  FM.ColCount = fixed + DisplayedSites();
  FM.RowCount = (D->DispTaxaList ? D->DispTaxaList->Count() : 0) + 1;
  FM.Col = std::clamp(fixed + site, fixed, std::max(FM.ColCount - 1, fixed));
  FM.LeftCol = std::clamp(fixed + leftSite, fixed, MaxLeftCol(FM));
  FM.Row = std::clamp(FM.Row, 1, std::max(FM.RowCount - 1, 1));
  FM.TopRow = std::clamp(FM.TopRow, 1, MaxTopRow(FM));
  AdjustColumnWidths();
}

void TV_SeqDataExplorer::Initialize() {
  FHighlightCursor = -1;
  Action("ActionDispTaxaNames")->setChecked(true);
  Action("ActionDispGroupNames")->setChecked(false);
  Action("ActionUseIdenticalSymbol")->setChecked(true);
  VS->DispTaxaNames = true;
  VS->DispGroupNames = false;
  VS->UseIdenticalSymbol = true;
  VS->IsTranslated = D->IsTranslatedDisplay();
  Action("ActionTranslate")->setChecked(VS->IsTranslated);
  const bool wait = NeedsInitPleaseWait(D->NoOfTaxa, DisplayedSites());
  if (wait) UI().PleaseWaitBegin("Initializing Data Grid (This may take a long time)");
  if (!D->DispTaxaList) D->UpdateDispTaxaList();
  FM = TSeqGridMetrics{};
  RebuildGrid();
  FM.Col = FM.FixedCols;
  FM.LeftCol = FM.FixedCols;
  if (wait) UI().PleaseWaitEnd();
  {
    QSignalBlocker block(FSiteNum);
    FSiteNum->setMaximum(std::max(DisplayedSites(), 1));
    FSiteNum->setValue(1);
  }
  UpdateScrollBars(true);
  VS->Initialize(*D);
  VS->SetStatusText(0, "/" + std::to_string(DisplayedSites()));
  VS->SetStatusText(1, "Highlighted: None");
  int domains = 0;
  const TDomainInfo* last = nullptr;
  for (int32_t s = 0; s < D->NoOfNucSites && D->DomainMarks && domains < 2; ++s)
    if (const TDomainInfo* d = D->DomainMarks->GetDomainMark(s); d != last) {
      last = d;
      ++domains;
    }
  VS->DispBirdsEyeView = domains >= 2;
  Action("ActionDispBirdsEyeView")->setChecked(VS->DispBirdsEyeView);
  FStrip->setVisible(VS->DispBirdsEyeView);
  RebuildDomainStrip();
  UpdateActionStates();
  Action("ActionShowOnlySelected")->setChecked(VS->ShowOnlySelected);
  RebuildGroupSizes();
  UpdateGroupTagItems();
  SetCurrentCell(1, FM.FixedCols);
  // Setting up the grid applies the view through the users' own commands: only the user's later changes
  // are worth a session question.
  FChanges.ViewChanged = false;
}

TSeqViewSnapshot TV_SeqDataExplorer::Snapshot(const TVS_SeqDataExplorer& v) {
  TSeqViewSnapshot s;
  s.IsTranslated = v.IsTranslated;
  s.UseIdenticalSymbol = v.UseIdenticalSymbol;
  s.DispGroupNames = v.DispGroupNames;
  s.DispBirdsEyeView = v.DispBirdsEyeView;
  s.ColorCells = v.ColorCells;
  const TSeqHighlightSender order[] = {hsConserved, hsVariable, hsLabelled, hsParsimInfo,
                                       hsSingleton, hsZeroFold, hsTwoFold,  hsFourFold};
  for (TSeqHighlightSender k : order)
    if (v.HighlightFlag(k)) {
      s.Highlight = k;
      break;
    }
  s.LastSite = v.LastSite;
  s.LastRow = v.LastRow;
  s.Font = v.GridFont;
  return s;
}

void TV_SeqDataExplorer::ApplyToExplorer(const TSeqViewSnapshot& saved) {
  // The commands flip both the check and the flag: each runs only where the check differs from the state.
  VS->Restoring = true;
  if (Action("ActionTranslate")->isChecked() != saved.IsTranslated) ActionTranslateExecute();
  if (Action("ActionUseIdenticalSymbol")->isChecked() != saved.UseIdenticalSymbol)
    ActionUseIdenticalSymbolExecute();
  if (Action("ActionDispGroupNames")->isChecked() != saved.DispGroupNames) ActionDispGroupNamesExecute();
  if (Action("ActionDispBirdsEyeView")->isChecked() != saved.DispBirdsEyeView)
    ActionDispBirdsEyeViewExecute();
  if (Action("ActionColorCells")->isChecked() != saved.ColorCells) ActionColorCellsExecute();
  VS->Restoring = false;
  VS->ClearHighlightFlags();
  VS->HighlightLabelledSites = false;
  if (saved.Highlight != hsNone) {
    HighlightSitesClick(saved.Highlight);
    Action(ActionOfSender(saved.Highlight))->setChecked(VS->HighlightFlag(saved.Highlight));
  }
  VS->GridFont = saved.Font;
  SetFont(QFont(Q(saved.Font.Name), saved.Font.Size));
  if (saved.LastSite >= 0 && saved.LastSite < DisplayedSites())
    SetCurrentCell(std::max(saved.LastRow, 1), LeadCount() + saved.LastSite);
  FChanges = {};
  FGrid->update();
}

void TV_SeqDataExplorer::ApplyDataChanges() {
  if (FClosing || !D) return;
  ApplyDomainMarkChanges();
  const bool taxaModified = D->OtuInfos->IsDirty;
  if (taxaModified) D->ClearCountedAttrs();
  if (taxaModified || FAttributeRefresh) {
    if (!FAttributeRefresh) {
      D->UpdateDispTaxaList();
      RebuildGrid();
    }
    VS->NoOfSelTaxa = D->OtuInfos->NoOfSelOtus();
    if (D->IsNuc) {
      D->SetPending(puNucSiteAttrs);
      if (D->IsCoding) D->SetPending(puCodonDegeneracy);
    } else {
      D->SetPending(puAminoSiteAttrs);
    }
    if (D->IsNuc && D->IsCoding && VS->IsTranslated) D->SetPending(puAminoSiteAttrs);
    D->SetPending(puRecount);
    D->OtuInfos->IsDirty = false;
    FChanges.SubsetChanged = FChanges.SubsetChanged || taxaModified;
  }
  FGrid->update();
}

void TV_SeqDataExplorer::UpdateActionStates() {
  if (FClosing || !D) return;
  const bool coding = D->IsNuc && D->IsCoding;
  const bool translated = VS->IsTranslated;
  bool groups = false;
  for (const auto& o : D->OtuInfos->OtuList) groups = groups || (o && o->IsUsed && !o->GetGpName().empty());
  Action("ActionDisplayGroupCounts")->setEnabled(VS->DispGroupNames);
  Action("ActionTranslate")->setEnabled(coding);
  Action("ActionSelectCodeTable")->setEnabled(coding);
  for (const char* a :
       {"ActionHighlight0FoldDegenSites", "ActionHighlight2FoldDegenSites", "ActionHighlight4FoldDegenSites"})
    Action(a)->setEnabled(coding && !translated);
  Action("ActionHighlightLabelledSites")->setEnabled(D->HasSiteLabels() && !translated);
  Action("ActionDispGroupNames")->setEnabled(true);
  UpdateIdleActionStates();
  HighlightSitesClick(VS->CurAttrIndex == 0 ? hsNone : VS->LastHighlightSender);
}

bool TV_SeqDataExplorer::AskCoverage(int32_t& percent) {
  for (;;) {
    std::string answer = "100";
    if (!UI().InputQuery("Coverage Percentage", "Percentage 1-100", answer)) return false;
    try {
      std::size_t used = 0;
      const int v = std::stoi(answer, &used);
      if (used == answer.size() && v >= 1 && v <= 100) {
        percent = v;
        return true;
      }
    } catch (const std::exception&) {
    }
  }
}

void TV_SeqDataExplorer::HighlightSitesClick(TSeqHighlightSender sender) {
  if (FClosing || !D) return;
  Action("ActionCoverage")->setChecked(false);
  Action("ActionCpG")->setChecked(false);
  FSpecialButton->setChecked(false);
  for (const auto& h : kHighlights) Action(h.Action)->setChecked(false);
  VS->LastHighlightSender = sender;
  int32_t kind = 0;
  const bool special = sender == hsCoverage || sender == hsCpG;
  if (special) {
    VS->SetHighlightSpecial(true);
    kind = sender;
  } else if (sender != hsNone) {
    VS->SetHighlightFlag(sender, !VS->HighlightFlag(sender));
    if (VS->HighlightFlag(sender)) kind = sender;
  } else {
    VS->ClearHighlightFlags();
  }
  if (special) {
    FSpecialButton->setChecked(true);
    D->SetPending(puCoverageAttrs);
    int32_t p = VS->CoveragePercent;
    if (!AskCoverage(p)) return;
    Action("ActionCoverage")->setText(QString("Coverage (%1%)").arg(p));
    VS->CoveragePercent = p;
    Action(ActionOfSender(sender))->setChecked(true);
  }
  VS->CurAttrIndex = kind;
  ApplyAttributeDataChanges();
  QAction* only = Action("ActionHighlightedSites");
  if (kind) {
    D->RefreshSiteAttributes(false);
    only->setEnabled(true);
  } else {
    Action("ActionAllSelectedSites")->setChecked(true);
    only->setChecked(false);
    only->setEnabled(false);
  }
  VS->StatsOnHighlightedSites = only->isChecked();
  VS->StatsOnAllSelectedSites = Action("ActionAllSelectedSites")->isChecked();
  const bool codingTotal = kind == hsZeroFold || kind == hsTwoFold || kind == hsFourFold || kind == hsCpG;
  const int32_t n = kind ? D->NoOfSitesOfAttr[static_cast<std::size_t>(kind)] : 0;
  VS->SetStatusText(1, HighlightStatusText(kind, n, codingTotal ? D->NoOfUsedCodingSites : D->NoOfUsedSites,
                                           VS->CoveragePercent));
  FGrid->update();
  if (kind && n < 1) {
    HighlightSitesClick(hsNone);
    return;
  }
  SyncHighlightButtons();
  Action("ActionNextHighlight")->setEnabled(kind > 0);
  Action("ActionPreviousHighlight")->setEnabled(kind > 0);
  FHighlightCursor = -1;
  D->HidePleaseWait();
  FChanges.ViewChanged = true;
}

void TV_SeqDataExplorer::SyncHighlightButtons() {
  for (const auto& h : kHighlights)
    Action(h.Action)->setChecked(VS->HighlightFlag(h.Sender) && h.Sender != hsNone);
  if (VS->HighlightSpecial && (VS->LastHighlightSender == hsCoverage || VS->LastHighlightSender == hsCpG))
    Action(ActionOfSender(VS->LastHighlightSender))->setChecked(true);
}

void TV_SeqDataExplorer::MoveToSiteColumn(int32_t col, int32_t leftCol) {
  FM.Col = ClampGridCol(FM, col);
  FM.LeftCol = std::clamp(leftCol, FM.FixedCols, MaxLeftCol(FM));
  {
    QSignalBlocker b(FHorizScrollbar);
    FHorizScrollbar->setValue(FM.LeftCol - FM.FixedCols + 1);
  }
  SetCurrentCell(FM.Row, FM.Col);
}

void TV_SeqDataExplorer::ActionNextHighlightExecute() {
  if (VS->CurAttrIndex == 0) return;
  const int32_t F = NameColumnCount(), sites = DisplayedSites();
  if (FM.Col < F + sites && FHighlightCursor >= 0) FHighlightCursor = FM.Col - F;
  const int32_t hit = NextHighlightedSite(static_cast<int32_t>(FHighlightCursor), sites,
                                          [this](int32_t s) { return VS->SiteIsHighlighted(*D, s); });
  if (hit >= 0) {
    FHighlightCursor = hit;
    MoveToSiteColumn(F + hit, HighlightLeftCol(F + hit, F, FM.VisibleCols));
    return;
  }
  if (UI().MessageDlg("Continue from beginning?",
                      "No more highlighted sites found in this direction. Resume search from the beginning?",
                      mtConfirmation, {mbYes, mbNo}, mbYes) == mrYes) {
    FM.Col = F;
    FHighlightCursor = -1;
    ActionNextHighlightExecute();
  }
}

void TV_SeqDataExplorer::ActionPreviousHighlightExecute() {
  if (VS->CurAttrIndex == 0) return;
  const int32_t F = NameColumnCount(), sites = DisplayedSites();
  if (FM.Col > F && FHighlightCursor != sites)
    FHighlightCursor = FM.Col - F;
  else if (FHighlightCursor < 0)
    FHighlightCursor = sites;
  const int32_t hit = PreviousHighlightedSite(static_cast<int32_t>(FHighlightCursor),
                                              [this](int32_t s) { return VS->SiteIsHighlighted(*D, s); });
  if (hit >= 0) {
    FHighlightCursor = hit;
    MoveToSiteColumn(F + hit, HighlightLeftCol(F + hit, F, FM.VisibleCols));
    return;
  }
  if (UI().MessageDlg("Continue search?",
                      "No more highlighted sites found in this direction. Resume search from the end?",
                      mtConfirmation, {mbYes, mbNo}, mbYes) == mrYes) {
    FM.Col = F + sites - 1;
    FHighlightCursor = sites;
    ActionPreviousHighlightExecute();
  }
}

void TV_SeqDataExplorer::ActionTranslateExecute() {
  D->ClearCountedAttrs();
  QAction* a = Action("ActionTranslate");
  const bool on = !VS->IsTranslated;
  a->setChecked(on);
  if (on) {
    FSavedNucCol = FM.Col - FM.FixedCols;
    D->SetPending(puTranslate);
    if (VS->HighlightLabelledSites) VS->HighlightLabelledSites = false;
    try {
      D->Translate();
    } catch (const std::exception& e) {
      a->setChecked(false);
      VS->IsTranslated = false;
      UI().ShowErrorMessage(e.what());
      return;
    }
    a->setText("Display nucleotides");
    const int32_t codon = SiteToCodonIndex(FM.Col - FM.FixedCols);
    RebuildGrid();
    FM.Col = ClampGridCol(FM, FM.FixedCols + codon);
    if (D->DomainMarks) D->CurDomain = D->DomainMarks->GetDomainMark(codon);
  } else {
    a->setText("Translate Sequences");
    D->ShowNucleotides();
    RebuildGrid();
    FM.Col = ClampGridCol(FM, FM.FixedCols + FSavedNucCol);
  }
  FM.LeftCol = std::clamp(FM.Col - FM.VisibleCols / 2, FM.FixedCols, MaxLeftCol(FM));
  HighlightSitesClick(hsNone);
  {
    QSignalBlocker b(FSiteNum);
    FSiteNum->setValue(FM.Col - NameColumnCount() + 1);
  }
  VS->SetStatusText(0, "/" + std::to_string(DisplayedSites()));
  VS->SetStatusText(3, "");
  UpdateActionStates();
  UpdateScrollBars(false);
  SetCurrentCell(FM.Row, FM.Col);
  FChanges.ViewChanged = true;
  if (isVisible()) FGrid->setFocus();
}

void TV_SeqDataExplorer::ActionUseIdenticalSymbolExecute() {
  VS->UseIdenticalSymbol = !VS->UseIdenticalSymbol;
  Action("ActionUseIdenticalSymbol")->setChecked(VS->UseIdenticalSymbol);
  FChanges.ViewChanged = true;
  FGrid->update();
}

void TV_SeqDataExplorer::ActionColorCellsExecute() {
  VS->ColorCells = !VS->ColorCells;
  Action("ActionColorCells")->setChecked(VS->ColorCells);
  FChanges.ViewChanged = true;
  FGrid->update();
}

void TV_SeqDataExplorer::ActionDispTaxaNamesExecute() {
  VS->DispTaxaNames = !VS->DispTaxaNames;
  Action("ActionDispTaxaNames")->setChecked(VS->DispTaxaNames);
  RebuildGrid();
}

void TV_SeqDataExplorer::ActionDispGroupNamesExecute() {
  VS->DispGroupNames = !VS->DispGroupNames;
  Action("ActionDispGroupNames")->setChecked(VS->DispGroupNames);
  Action("ActionDisplayGroupCounts")->setEnabled(VS->DispGroupNames);
  RebuildGrid();
}

void TV_SeqDataExplorer::ActionDispBirdsEyeViewExecute() {
  VS->DispBirdsEyeView = !VS->DispBirdsEyeView;
  Action("ActionDispBirdsEyeView")->setChecked(VS->DispBirdsEyeView);
  FStrip->setVisible(VS->DispBirdsEyeView);
  if (VS->DispBirdsEyeView) RebuildDomainStrip();
}

void TV_SeqDataExplorer::ActionChangeFontExecute() {
  bool ok = false;
  const QFont font = QFontDialog::getFont(&ok, FGrid->font(), this);
  if (!ok) return;
  SetFont(font);
  FChanges.ViewChanged = true;
}

void TV_SeqDataExplorer::ActionSelectHighlightColorExecute() {
  const QColor c = QColorDialog::getColor(Bgr(VS->HighlightColor), this);
  if (!c.isValid()) return;
  VS->HighlightColor = static_cast<uint32_t>(c.red()) | (static_cast<uint32_t>(c.green()) << 8) |
                       (static_cast<uint32_t>(c.blue()) << 16);
  FChanges.ViewChanged = true;
  FGrid->update();
}

void TV_SeqDataExplorer::ActionSelectCodeTableExecute() {
  TSelectGeneticCodeDlg dlg(this);
  if (!D->CodeTableName.empty()) dlg.SetCodeTableName(D->CodeTableName);
  if (dlg.exec() != QDialog::Accepted) return;
  D->ChangeCodeTable(dlg.GetCodeTableName(), dlg.GetCodeTable());
  ActiveData().SetCodeTableName(D->CodeTableName);
  ActiveData().SetCodeTable(D->CodeTable);
  VS->CurAttrIndex = 0;
  if (VS->IsTranslated) D->Translate();
  HighlightSitesClick(hsNone);
  FGrid->update();
}

void TV_SeqDataExplorer::SetCurrentCell(int32_t row, int32_t col) {
  FM.Row = ClampGridRow(FM, row);
  FM.Col = std::clamp(col, 0, std::max(FM.ColCount - 1, 0));
  VS->LastCol = FM.Col;
  VS->LastRow = FM.Row;
  VS->LastSite = FM.Col - LeadCount();
  if (!FSettingSiteNum) {
    FSettingSiteNum = true;
    {
      QSignalBlocker b(FSiteNum);
      FSiteNum->setValue(FM.Col - NameColumnCount() + 1);
    }
    if (!IsColVisible(FM, FM.Col))
      FM.LeftCol = std::clamp(FM.Col < FM.LeftCol ? FM.Col : FM.Col - FM.VisibleCols + 1, FM.FixedCols,
                              MaxLeftCol(FM));
    if (!IsRowVisible(FM, FM.Row))
      FM.TopRow = std::clamp(FM.Row < FM.TopRow ? FM.Row : FM.Row - FM.VisibleRows + 1, 1, MaxTopRow(FM));
    UpdateScrollBars(false);
    FSettingSiteNum = false;
  }
  ShowSiteInfo(FM.Col);
  FStrip->update();
  FGrid->update();
}

void TV_SeqDataExplorer::GoToSite(int32_t site) {
  SetCurrentCell(FM.Row, site + LeadCount() - 1);
  VS->CurrentSite = site;
}

void TV_SeqDataExplorer::JumpFromSummaryStrip(int32_t x) {
  const TStripJump j =
      kest::JumpFromSummaryStrip(x, FStrip->width(), FM.ColCount, FM.VisibleCols, LeadCount());
  FM.LeftCol = std::clamp(j.LeftCol, FM.FixedCols, MaxLeftCol(FM));
  FSyncingScrollbars = true;
  FM.Col = j.Col;
  SetCurrentCell(FM.Row, j.Col);
  FSyncingScrollbars = false;
}

void TV_SeqDataExplorer::UpdateScrollBars(bool reset) {
  if (!FGrid) return;
  FM.VisibleCols = FGrid->FittingCols();
  FM.VisibleRows = FGrid->FittingRows();
  FM.LeftCol = std::clamp(FM.LeftCol, FM.FixedCols, MaxLeftCol(FM));
  FM.TopRow = std::clamp(FM.TopRow, 1, MaxTopRow(FM));
  FSyncingScrollbars = true;
  const auto apply = [](QScrollBar* bar, const TScrollBarSetup& s) {
    QSignalBlocker b(bar);
    bar->setVisible(s.Visible);
    bar->setRange(s.Min, std::max(s.Min, s.Max - s.PageSize + 1));
    bar->setSingleStep(s.SmallChange);
    bar->setPageStep(s.LargeChange);
    bar->setValue(s.Position);
  };
  const TScrollBarSetup h =
      ScrollBarSetup(FM.ColCount, FM.VisibleCols, FM.FixedCols, FM.LeftCol - FM.FixedCols + 1, reset);
  const TScrollBarSetup v = ScrollBarSetup(FM.RowCount, FM.VisibleRows, FM.FixedRows, FM.TopRow, reset);
  apply(FHorizScrollbar, h);
  apply(FVertScrollbar, v);
  if (reset) {
    FM.LeftCol = FM.FixedCols;
    FM.TopRow = 1;
  }
  FSyncingScrollbars = false;
  FStrip->update();
}

void TV_SeqDataExplorer::ScrollBarMoved() {
  if (FSyncingScrollbars) return;
  FM.LeftCol = std::clamp(FM.FixedCols + FHorizScrollbar->value() - 1, FM.FixedCols, MaxLeftCol(FM));
  FM.TopRow = std::clamp(FVertScrollbar->value(), 1, MaxTopRow(FM));
  FStrip->update();
  FGrid->update();
}

void TV_SeqDataExplorer::SiteNumChanged(int value) {
  if (FSettingSiteNum) return;
  FSettingSiteNum = true;
  const int32_t col = value + NameColumnCount() - 1;
  if (col < FM.ColCount) {
    FM.Col = col;
    if (!IsColVisible(FM, col))
      FM.LeftCol = std::clamp(col - FM.VisibleCols / 2, FM.FixedCols, MaxLeftCol(FM));
    SetCurrentCell(FM.Row, col);
    UpdateScrollBars(false);
  }
  FSettingSiteNum = false;
}

void TV_SeqDataExplorer::GridKey(int key, Qt::KeyboardModifiers mods) {
  FSyncingScrollbars = true;
  const bool page = mods & (Qt::ShiftModifier | Qt::ControlModifier);
  TSeqGridMetrics m = FM;
  switch (key) {
    case Qt::Key_Left:
      m = page ? PageMove(FM, pkLeft, std::max(1, FM.VisibleCols)) : m;
      if (!page) m.Col = ClampGridCol(m, m.Col - 1);
      break;
    case Qt::Key_Right:
      m = page ? PageMove(FM, pkRight, std::max(1, FM.VisibleCols)) : m;
      if (!page) m.Col = ClampGridCol(m, m.Col + 1);
      break;
    case Qt::Key_Up:
      m = page ? PageMove(FM, pkUp, std::max(1, FM.VisibleRows)) : m;
      if (!page) m.Row = ClampGridRow(m, m.Row - 1);
      break;
    case Qt::Key_Down:
      m = page ? PageMove(FM, pkDown, std::max(1, FM.VisibleRows)) : m;
      if (!page) m.Row = ClampGridRow(m, m.Row + 1);
      break;
    case Qt::Key_PageDown:
      m = PageMove(FM, pkDown, std::max(1, FM.VisibleRows));
      break;
    case Qt::Key_PageUp:
      m = PageMove(FM, pkUp, std::max(1, FM.VisibleRows));
      break;
    default:
      FSyncingScrollbars = false;
      return;
  }
  FM.LeftCol = m.LeftCol;
  FM.TopRow = m.TopRow;
  FSyncingScrollbars = false;
  SetCurrentCell(m.Row, m.Col);
}

bool TV_SeqDataExplorer::RowIsSelected(int32_t row) const {
  return VS->FirstSelectedRow <= row && row <= VS->LastSelectedRow;
}

void TV_SeqDataExplorer::HeaderPressed(int32_t col, const QPoint& inCell) {
  TCol* c = FColumns.GetVisibleItem(col);
  if (!c) return;
  if (c->Caption != "Name" || inCell.x() >= CheckBoxSize() + 2)
    c->Pressed = true;
  else
    VS->SelectAllPressed = true;
  FGrid->update();
}

void TV_SeqDataExplorer::SelectAllClicked() {
  if (VS->ShowOnlySelected) {
    UI().ShowWarning(
        "The \"Select All\" option is not available when \"Show Only Selected Sequences\" is turned on.");
    return;
  }
  VS->SelectAllPressed = false;
  const bool select = D->OtuInfos->NoOfSelOtus() != D->OtuInfos->Count();
  for (int32_t r = 0; r < D->DispTaxaList->Count(); ++r)
    if (TOtuInfo* o = D->OtuInfos->GetInfo(D->DispTaxaList->GetValue(r))) o->IsUsed = r == 0 || select;
  D->OtuInfos->IsDirty = true;
  FAttributeRefresh = true;
  ApplyDataChanges();
  FAttributeRefresh = false;
  HighlightSitesClick(VS->CurAttrIndex ? VS->LastHighlightSender : hsNone);
  UpdateStatusBar();
}

void TV_SeqDataExplorer::SortByColumn(int32_t col) {
  TCol* c = FColumns.GetVisibleItem(col);
  if (!c) return;
  c->CycleSortState();
  for (int32_t i = 0; i < FColumns.Count(); ++i)
    if (FColumns.GetItems(i) != c) FColumns.GetItems(i)->SortState = 0;
  if (c->Caption == "Name") {
    if (c->SortState == 1)
      D->OtuInfos->SortByNameAsc();
    else
      D->OtuInfos->SortByNameDesc();
  } else if (c->SortState == 1) {
    D->OtuInfos->SortByGroupAsc();
  } else {
    D->OtuInfos->SortByGroupDesc();
  }
  TaxaOrderChanged();
}

void TV_SeqDataExplorer::ToggleTaxon(int32_t row) {
  TOtuInfo* o = D->OtuInfos->GetInfo(D->DispTaxaList->GetValue(row - 1));
  if (!o) return;
  if (VS->NoOfSelTaxa == 1 && o->IsUsed) {
    UI().ShowMessage("Sorry, you cannot unselect all sequences");
    return;
  }
  o->IsUsed = !o->IsUsed;
  D->OtuInfos->IsDirty = true;
  const TSeqHighlightSender sender = VS->CurAttrIndex ? VS->LastHighlightSender : hsNone;
  FAttributeRefresh = true;
  ApplyDataChanges();
  FAttributeRefresh = false;
  // The counts change with the taxa: the kind shown is counted again.
  if (sender != hsNone) {
    VS->ClearHighlightFlags();
    HighlightSitesClick(sender);
  } else {
    HighlightSitesClick(hsNone);
  }
  UpdateStatusBar();
}

void TV_SeqDataExplorer::CellClicked(int32_t col, int32_t row, const QPoint& inCell, Qt::MouseButton button,
                                     Qt::KeyboardModifiers mods) {
  const TCol* c = col < LeadCount() ? FColumns.GetVisibleItem(col) : nullptr;
  if (row == 0 && c && button == Qt::LeftButton) {
    if (c->Caption == "Name" && VS->SelectAllPressed && inCell.x() < CheckBoxSize() + 2) {
      SelectAllClicked();
    } else if (c->Pressed) {
      SortByColumn(col);
    }
    for (int32_t i = 0; i < FColumns.Count(); ++i) FColumns.GetItems(i)->Pressed = false;
    VS->SelectAllPressed = false;
    FGrid->update();
    return;
  }
  if (!c && button == Qt::RightButton) {
    if (QMenu* menu = AddEditGeneDomainsPopup(col))
      menu->popup(FGrid->mapToGlobal(GridCellRect(col, row).topLeft() + inCell));
    return;
  }
  if (row < 1) return;
  if (c && c->Caption == "Name" && button == Qt::LeftButton && inCell.x() <= CheckBoxSize() + 5) {
    ToggleTaxon(row);
    return;
  }
  if (c && button == Qt::LeftButton) {
    if (row == VS->FirstSelectedRow && !(mods & Qt::ShiftModifier)) {
      VS->FirstSelectedRow = VS->LastSelectedRow = -1;
    } else if (mods & Qt::ShiftModifier) {
      const int32_t first = VS->FirstSelectedRow < 1 ? 1 : VS->FirstSelectedRow;
      if (row < first) {
        VS->FirstSelectedRow = row;
        VS->LastSelectedRow = first;
      } else {
        VS->FirstSelectedRow = first;
        VS->LastSelectedRow = row;
      }
    } else {
      VS->FirstSelectedRow = VS->LastSelectedRow = row;
    }
    FGrid->update();
    return;
  }
  if (c && button == Qt::RightButton) {
    QMenu* menu = c->Caption == "Name" ? NamesColumnPopup(row) : EditGroupPopup(row);
    menu->popup(FGrid->mapToGlobal(GridCellRect(col, row).topLeft() + inCell));
    return;
  }
  if (!c) SetCurrentCell(row, col);
}

QString TV_SeqDataExplorer::LeadCellText(int32_t col, int32_t row) const {
  const TOtuInfo* o = TaxonAtRow(row);
  if (!o || col < 0 || col >= LeadCount()) return {};
  if (LeadSlot(col) == 0)
    return QString::number(row) + ". " + (VS->DispTaxaNames ? Q(o->Name) : QString(" "));
  QString g = Q(o->GetGpName());
  if (!g.isEmpty() && Action("ActionDisplayGroupCounts")->isChecked()) {
    int n = 0;
    for (const auto& t : D->OtuInfos->OtuList) n += (t && t->GetGpName() == o->GetGpName()) ? 1 : 0;
    g = n == 1 ? QString("%1 (1 taxon)").arg(g) : QString("%1 (%2 taxa)").arg(g).arg(n);
  }
  return g;
}

void TV_SeqDataExplorer::DrawCell(QPainter& p, int32_t col, int32_t row, const QRect& r) {
  const int32_t lead = LeadCount();
  const int32_t sites = DisplayedSites();
  if (col < 0 || col >= lead + sites || row > D->DispTaxaList->Count() || r.isEmpty()) return;
  const int box = CheckBoxSize();
  const auto checkBox = [&](int x, bool checked) {
    const QRect b(x, r.top() + (r.height() - box) / 2, box, box);
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawRect(b.adjusted(0, 0, -1, -1));
    if (checked) {
      p.setPen(QPen(Qt::black, 2));
      p.drawLine(b.left() + 3, b.center().y(), b.center().x() - 1, b.bottom() - 3);
      p.drawLine(b.center().x() - 1, b.bottom() - 3, b.right() - 3, b.top() + 3);
    }
    p.setBrush(Qt::NoBrush);
  };
  if (col < lead) {
    const TCol* c = FColumns.GetVisibleItem(col);
    const bool isName = c && c->Caption == "Name";
    if (row == 0) {
      p.fillRect(r, kFixed);
      p.setPen(Qt::black);
      if (isName) {
        checkBox(r.left() + 1, D->OtuInfos->NoOfSelOtus() == D->OtuInfos->Count());
        p.drawText(r.adjusted(1 + box + 2, 1, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, Q(c->Caption));
      } else if (c) {
        p.drawText(r.adjusted(4, 1, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, Q(c->Caption));
      }
      if (c && c->SortState) {
        p.setBrush(Qt::black);
        const QPolygon up({QPoint(r.right() - 14, r.bottom() - 6), QPoint(r.right() - 6, r.bottom() - 6),
                           QPoint(r.right() - 10, r.top() + 6)});
        const QPolygon down({QPoint(r.right() - 14, r.top() + 6), QPoint(r.right() - 6, r.top() + 6),
                             QPoint(r.right() - 10, r.bottom() - 6)});
        p.drawPolygon(c->SortState == 1 ? up : down);
        p.setBrush(Qt::NoBrush);
      }
      p.setPen(QPen(c && c->Pressed ? kSilver : QColor(Qt::white), 2));
      p.drawLine(r.left() + 1, r.top(), r.right() - 1, r.top());
      if (!(c && c->Pressed)) {
        p.setPen(QPen(kSilver, 2));
        p.drawLine(r.left(), r.bottom() - 1, r.right() - 1, r.bottom() - 1);
        p.drawLine(r.right() - 1, r.top(), r.right() - 1, r.bottom() - 1);
      }
    } else {
      const int32_t taxon = D->DispTaxaList->GetValue(row - 1);
      const TOtuInfo* o = D->OtuInfos->GetInfo(taxon);
      p.fillRect(r, RowIsSelected(row) ? kAqua : kFixed);
      p.setPen(Qt::black);
      if (isName && o) {
        checkBox(r.left() + 1, o->IsUsed);
        QFont f = p.font();
        const QFont plain = f;
        f.setBold(!FFoundTaxonName.empty() && o->Name == FFoundTaxonName);
        p.setFont(f);
        p.drawText(r.adjusted(1 + box + 2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   LeadCellText(col, row));
        p.setFont(plain);
      } else if (o) {
        p.drawText(r.adjusted(1, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, LeadCellText(col, row));
      }
    }
    p.setPen(kSilver);
    p.drawLine(r.right(), r.top(), r.right(), r.bottom());
    p.drawLine(r.left(), r.bottom(), r.right() - 1, r.bottom());
    return;
  }
  const int32_t s = col - lead;
  const char ref = D->FirstDispSeq && s < sites ? D->FirstDispSeq[s] : ' ';
  const bool identical = VS->UseIdenticalSymbol;
  const bool translated = VS->IsTranslated;
  if (row == 0) {
    p.fillRect(r, kFixed);
    p.setPen(Qt::black);
    p.drawText(r, Qt::AlignHCenter | Qt::AlignVCenter, identical ? QString(QChar(ref)) : QString(" "));
    if (D->IsNuc && D->IsCoding && !translated) {
      if (D->SiteHasAttr(s, saFirstPos)) {
        p.setPen(kSilver);
        p.drawPolyline(QPolygon({QPoint(r.right(), r.bottom() - 2), QPoint(r.left() + 2, r.bottom() - 2),
                                 QPoint(r.left() + 2, r.top() + 1), QPoint(r.right(), r.top() + 1)}));
      } else if (D->SiteHasAttr(s, saSecondPos)) {
        p.setPen(kGrey);
        p.drawLine(r.left(), r.bottom() - 2, r.right(), r.bottom() - 2);
        p.drawLine(r.left(), r.top() + 1, r.right(), r.top() + 1);
      } else if (D->SiteHasAttr(s, saThirdPos)) {
        p.setPen(kSilver);
        p.drawPolyline(QPolygon({QPoint(r.left(), r.bottom() - 2), QPoint(r.right() - 2, r.bottom() - 2),
                                 QPoint(r.right() - 2, r.top() + 1), QPoint(r.left(), r.top() + 1)}));
      }
    }
    return;
  }
  const int32_t taxon = D->DispTaxaList->GetValue(row - 1);
  const TOtuInfo* o = D->OtuInfos->GetInfo(taxon);
  const char* seq = D->GetSequence(row - 1);
  char c = seq ? seq[s] : ' ';
  const char own = c;
  c = DisplayedChar(c, ref, identical, D->GapSym, D->MissSym, D->IdenSym);
  QColor font = kGrey, back = Qt::white;
  const bool coloured = o && o->IsUsed && D->IsDisplaySiteUsed(s);
  if (coloured) {
    font = Qt::black;
    if (VS->CurAttrIndex > 0) {
      if (VS->SiteIsHighlighted(*D, s)) back = Bgr(VS->HighlightColor);
    } else if (VS->ColorCells) {
      const char letter = c == D->IdenSym ? ref : own;
      back = Bgr((D->IsAmino || translated) ? AminoAcidColor(letter) : NucleotideColor(letter));
    } else if (RowIsSelected(row) || s + 1 == VS->CurrentSite) {
      back = kAqua;
    }
  }
  const bool focused = col == FM.Col && row == FM.Row;
  if (focused) {
    back = kNavy;
    font = Qt::white;
  } else if (coloured && !VS->HideMotifResults && FSearchPanel->isVisible() && IsMotifCell(row - 1, s + 1)) {
    back = back == QColor(Qt::red) ? QColor(Qt::magenta) : QColor(0, back.green(), 0);
    font = Qt::black;
  }
  p.fillRect(r, back);
  p.setPen(font);
  p.drawPixmap(r.topLeft(), Glyph(c, font, r.size()));
  if (col == FM.Col && col >= NameColumnCount()) {
    p.setPen(Qt::black);
    p.drawLine(r.left(), r.top(), r.left(), r.bottom());
    p.drawLine(r.right(), r.top(), r.right(), r.bottom());
    if (row == 1) p.drawLine(r.left(), r.top(), r.right(), r.top());
    if (row == D->DispTaxaList->Count()) p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
  }
}

void TV_SeqDataExplorer::UpdateStatusBar() {
  if (FClosing) return;
  FStatus[0]->setText(Q(VS->StatusText(0)));
  FStatus[1]->setText(Q(VS->StatusText(1)));
  FStatus[3]->setText(Q(VS->StatusText(3)));
  int groups = 0;
  std::vector<std::string> seen;
  for (const auto& o : D->OtuInfos->OtuList)
    if (o && o->IsUsed && !o->GetGpName().empty() &&
        std::find(seen.begin(), seen.end(), o->GetGpName()) == seen.end()) {
      seen.push_back(o->GetGpName());
      ++groups;
    }
  FStatus[2]->setText(Q(SelectionStatusText(D->OtuInfos->NoOfSelOtus(), groups)));
}

QString TV_SeqDataExplorer::StatusPanelText(int panel) const {
  return panel >= 0 && panel < 4 ? FStatus[static_cast<std::size_t>(panel)]->text() : QString();
}

void TV_SeqDataExplorer::ShowSiteInfo(int32_t col) {
  if (!D->DomainMarks) return;
  const int32_t site = col - LeadCount();
  if (site < 0) return;
  std::string line0 = "/" + std::to_string(DisplayedSites());
  const TDomainInfo* record = nullptr;
  if (D->IsNuc && D->IsCoding && VS->IsTranslated) {
    if (D->CodonSites1 && site < D->NoOfCodons()) {
      line0 = TranslatedSiteInfo(D->CodonSites1->GetValue(site), D->CodonSites2->GetValue(site),
                                 D->CodonSites3->GetValue(site), site, DisplayedSites());
      record = D->DomainMarks->GetDomainMark(D->CodonSites1->GetValue(site));
    }
  } else {
    record = D->DomainMarks->GetDomainMark(site);
  }
  VS->SetStatusText(0, line0);
  VS->SetStatusText(3, record ? DomainStatusText(true, record->IsGene ? record->GeneName : record->Name,
                                                 record->IsGene ? "" : record->GeneName)
                              : DomainStatusText(false, "", ""));
}

void TV_SeqDataExplorer::RebuildDomainStrip() {
  FStrip->Runs.clear();
  if (!D->DomainMarks) return;
  const int32_t n = DisplayedSites();
  for (int32_t s = 0; s < n; ++s) {
    const int32_t nuc =
        (VS->IsTranslated && D->CodonSites1 && s < D->NoOfCodons()) ? D->CodonSites1->GetValue(s) : s;
    const TDomainInfo* d = D->DomainMarks->GetDomainMark(nuc);
    if (FStrip->Runs.empty() || FStrip->Runs.back().Record != d)
      FStrip->Runs.push_back({s, s, d});
    else
      FStrip->Runs.back().To = s;
  }
  FStrip->update();
}

bool TV_SeqDataExplorer::SaveSession(const std::string& fileName) {
  const bool saved = D->SaveSession(fileName);
  if (saved) FChanges = {};
  return saved;
}

void TV_SeqDataExplorer::closeEvent(QCloseEvent* event) {
  // Closing hides: the window lives as long as the data.
  event->ignore();
  StoreSearchType();
  hide();
}

void TV_SeqDataExplorer::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  if (FClosing) return;
  UpdateScrollBars(false);
  RebuildDomainStrip();
}

void RegisterSeqDataExplorer() {
  RegisterDataWindowFactory(adoSeqDataExplorer, [] {
    auto* data = ActiveData().ObjectAs<TD_InputSeqData>(adoSeqData);
    auto* view = ActiveData().ObjectAs<TVS_SeqDataExplorer>(adoSeqDataExplorerViewState);
    if (!data || !view) return TActiveDataObject();
    const bool fromSession = view->FromSession;
    view->FromSession = false;
    const TSeqViewSnapshot saved = TV_SeqDataExplorer::Snapshot(*view);
    auto explorer = std::make_unique<TV_SeqDataExplorer>(data, view);
    TV_SeqDataExplorer* e = explorer.get();
    e->Initialize();
    if (fromSession) e->ApplyToExplorer(saved);
    e->show();
    TActiveDataHooks& hooks = ActiveData().Hooks;
    hooks.ExplorerChanges = [e] { return e->Changes(); };
    // A new session is named by the user; only an open session file is written back in place.
    hooks.SaveSession = [e](bool throughExplorer, const std::string& fileName) {
      return throughExplorer ? e->DoSaveSession() : e->SaveSession(fileName);
    };
    hooks.ToggleTranslation = [e] { e->ActionTranslateExecute(); };
    return MakeActiveDataObject(std::move(explorer));
  });
}

}  // namespace kest
