/*
 * Keeps one list of text lines per tab and shows each through a grid whose model supplies the row
 * count and whose delegate draws the cells by calling back into the frame. The setters turn their
 * input into lines and hand them to Fill, which stores them, sets the row count and refreshes the
 * shown tab. CreateLists has to run before any data is set, since Fill ignores a tab without a
 * list. While Paused is set, new data is dropped rather than queued, and drawing and sizing stop
 * too. Grid row 0 is a header, so grid row r shows line r - 1.
 */
#include "treeexplorer/ui/TreeInfoFrame.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <climits>

#include "core/PascalRtl.h"
#include "core/UIServices.h"
#include "treeexplorer/TreeInfoRules.h"
#include "treeexplorer/ui/InfoGridModel.h"

namespace kest {

namespace {

const QColor kHeadingColor(31, 157, 156);
const QColor kHeaderBackground(231, 231, 231);
// Captions and grid names share one index with the tab, grid, model and list arrays; a new or
// moved tab must change at the same position in all of them.
const char* const kTabCaptions[] = {"GENERAL", "TREE", "BRANCH", "CHARACTER STATES", "RATES", "SUMMARY"};
const char* const kGridNames[] = {"GeneralInfoGrid",     "TreeInfoGrid",       "BranchInfoGrid",
                                  "AncestralStatesGrid", "AncestralRatesGrid", "AnalysisSummaryGrid"};

}  // namespace

namespace {

// Hands each cell to the frame's GridDrawCell. The painter is saved and restored around the call
// because that method changes its font and pen.
class TInfoCellDelegate : public QStyledItemDelegate {
 public:
  TInfoCellDelegate(TTreeInfoFrame* frame, QTableView* grid)
      : QStyledItemDelegate(grid), FFrame(frame), FGrid(grid) {}
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    p->save();
    FFrame->GridDrawCell(*p, FGrid, index.column(), index.row(), option.rect,
                         option.state & QStyle::State_Selected);
    p->restore();
  }

 private:
  TTreeInfoFrame* FFrame;
  QTableView* FGrid;
};

}  // namespace

// Creates the tabs, grids, models and actions; the lists stay null until CreateLists.
TTreeInfoFrame::TTreeInfoFrame(QWidget* owner)
    : TCollapsibleFrame(owner, QStringLiteral("Information"), 30, false) {
  setObjectName(QStringLiteral("TreeInfoFrame"));
  // The message label is the frame's own title label, so an information message replaces the title
  // text.
  MessageLabel = TitleLabel;
  MessageLabel->setObjectName(QStringLiteral("MessageLabel"));
  QPalette pal = MessageLabel->palette();
  pal.setColor(QPalette::WindowText, Qt::red);
  MessageLabel->setPalette(pal);
  PageControl = new QTabWidget(Panel2);
  PageControl->setObjectName(QStringLiteral("PageControl"));
  // These arrays hold the addresses of the public members, which lets one loop fill the named
  // members and the indexed arrays alike.
  QWidget** tabs[] = {&GeneralInfoTab, &TreeInfoTab, &BranchInfoTab,
                      &AncStateTab,    &AncRateTab,  &AnalysisSummaryTab};
  QTableView** grids[] = {&GeneralInfoGrid,     &TreeInfoGrid,       &BranchInfoGrid,
                          &AncestralStatesGrid, &AncestralRatesGrid, &AnalysisSummaryGrid};
  for (int i = 0; i < 6; ++i) {
    *tabs[i] = new QWidget(PageControl);
    auto* l = new QVBoxLayout(*tabs[i]);
    l->setContentsMargins(0, 0, 0, 0);
    auto* grid = new QTableView(*tabs[i]);
    grid->setObjectName(QString::fromLatin1(kGridNames[i]));
    *grids[i] = grid;
    FGrids[i] = grid;
    // The model asks for its list through this function instead of keeping a pointer, so
    // CreateLists and FreeLists can replace the lists without touching the models.
    FModels[i] = new TInfoGridModel([this, i] { return FLists[i].get(); }, this);
    grid->setModel(FModels[i]);
    // A view does not own its delegate; the grid deletes this one because it is passed as the
    // parent.
    grid->setItemDelegate(new TInfoCellDelegate(this, grid));
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    grid->setShowGrid(true);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    if (i == 0) grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    l->addWidget(grid);
    PageControl->addTab(*tabs[i], QString::fromLatin1(kTabCaptions[i]));
  }
  PageControl->setCurrentWidget(AnalysisSummaryTab);
  BodyLayout()->addWidget(PageControl, 1);
  SelectAllAction = new QAction(QStringLiteral("Select All"), this);
  SelectAllAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+A")));
  // Limits the shortcut to when the focus is in this frame, so that Ctrl+A and Ctrl+C elsewhere in
  // the window keep their own meaning. It takes effect through the addAction calls below.
  SelectAllAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  CopyAction = new QAction(QStringLiteral("Copy"), this);
  CopyAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+C")));
  CopyAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  addAction(SelectAllAction);
  addAction(CopyAction);
  connect(SelectAllAction, &QAction::triggered, this, &TTreeInfoFrame::SelectAllActionExecute);
  connect(CopyAction, &QAction::triggered, this, &TTreeInfoFrame::CopyActionExecute);
  // Connected after the tabs are added and the first page is chosen, so building the frame
  // triggers no refresh.
  connect(PageControl, &QTabWidget::currentChanged, this, [this] { RefreshActiveGrid(); });
  setMinimumHeight(0);
  setMaximumHeight(QWIDGETSIZE_MAX);
  resize(kDesignWidth * 2, 300);
}

TTreeInfoFrame::~TTreeInfoFrame() = default;

// Moves the frame to another parent and appends it to that parent's layout if it is a box layout.
// Setting a parent hides a widget, hence the final show.
void TTreeInfoFrame::SetFrameParent(QWidget* parent) {
  setParent(parent);
  if (parent)
    if (auto* box = qobject_cast<QBoxLayout*>(parent->layout())) box->addWidget(this);
  show();
}

// Gives every tab a new empty list and lifts the pause. Pointers obtained earlier from LinesOf or
// GetActiveList are invalid afterwards.
void TTreeInfoFrame::CreateLists() {
  for (auto& list : FLists) list = std::make_unique<std::vector<std::string>>();
  FNameColor = QColor(248, 248, 247);
  Paused = false;
}

// Leaves the lists null, which turns later Fill calls into no-ops and makes cells draw without
// text.
void TTreeInfoFrame::FreeLists() {
  for (auto& list : FLists) list.reset();
}

int TTreeInfoFrame::IndexOf(const QTableView* grid) const {
  for (int i = 0; i < 6; ++i)
    if (FGrids[i] == grid) return i;
  return -1;
}

const std::vector<std::string>* TTreeInfoFrame::LinesOf(const QTableView* grid) const {
  const int i = IndexOf(grid);
  return i >= 0 ? FLists[i].get() : nullptr;
}

// Finds the grid by comparing its parent with the shown page, so each grid must remain a direct
// child of its tab.
QTableView* TTreeInfoFrame::GetActiveGrid() const {
  QWidget* shown = PageControl->currentWidget();
  for (int i = 0; i < 6; ++i)
    if (FGrids[i]->parentWidget() == shown) return FGrids[i];
  return nullptr;
}

const std::vector<std::string>* TTreeInfoFrame::GetActiveList() const {
  return LinesOf(GetActiveGrid());
}

int TTreeInfoFrame::RowCount(const QTableView* grid) const {
  const int i = IndexOf(grid);
  return i >= 0 ? FModels[i]->rowCount() : 0;
}

// The grid must be one of the frame's own, as its index is used unchecked. The lines are stored
// before the row count is set, so the model never announces rows for the old lines. rowCount
// includes the header row.
void TTreeInfoFrame::Fill(QTableView* grid, std::vector<std::string> lines, int rowCount) {
  const int i = IndexOf(grid);
  if (!FLists[i]) return;
  *FLists[i] = std::move(lines);
  FModels[i]->SetRows(rowCount);
  RefreshActiveGrid();
}

void TTreeInfoFrame::SetGeneralInfo(const std::vector<std::string>& lines) {
  if (Paused || !FLists[0]) return;
  std::vector<std::string> copy = lines;
  // Cleaning edits the lines in place, so it works on a copy; the row count is taken afterwards
  // and before the copy is moved away. Five lines left give 6 rows.
  CleanGeneralInfo(copy);
  const int rows = static_cast<int>(copy.size()) + 1;
  // Brings the general tab to the front, unlike the other setters, which leave the shown tab
  // alone.
  PageControl->setCurrentWidget(GeneralInfoTab);
  Fill(GeneralInfoGrid, std::move(copy), rows);
}

void TTreeInfoFrame::SetAnalysisSummary(const std::vector<std::string>& lines) {
  if (Paused) return;
  Fill(AnalysisSummaryGrid, lines, static_cast<int>(lines.size()) + 1);
}

// Pairs run from 0 to lastIndex, and the header adds a row: lastIndex 3 gives 5 rows, and -1
// leaves the header alone.
void TTreeInfoFrame::SetTreeInfo(const std::vector<std::string>& names,
                                 const std::vector<std::string>& values, int lastIndex) {
  if (Paused) return;
  Fill(TreeInfoGrid, InfoPairLines(names, values, lastIndex), lastIndex + 2);
}

void TTreeInfoFrame::SetBranchInfo(const std::vector<std::string>& names,
                                   const std::vector<std::string>& values, int lastIndex,
                                   const std::vector<std::string>& taxa) {
  if (Paused) return;
  // With taxa there is one row beyond the pairs, the taxa and the header: lastIndex 3 with 4 taxa
  // gives 10 rows, without taxa 5.
  const int rows = taxa.empty() ? lastIndex + 2 : lastIndex + static_cast<int>(taxa.size()) + 3;
  Fill(BranchInfoGrid, BranchInfoLines(names, values, lastIndex, taxa), rows);
}

void TTreeInfoFrame::SetCharStateInfo(const std::vector<std::string>& names,
                                      const std::vector<std::string>& values, int lastIndex) {
  if (Paused) return;
  std::vector<std::string> lines = StateInfoLines(names, values, lastIndex);
  // Read before the call, because the order in which arguments are evaluated is unspecified and
  // the move could empty the lines first.
  const int rows = static_cast<int>(lines.size()) + 1;
  Fill(AncestralStatesGrid, std::move(lines), rows);
}

void TTreeInfoFrame::SetRateInfo(const std::vector<std::string>& names,
                                 const std::vector<std::string>& values, int lastIndex) {
  if (Paused) return;
  std::vector<std::string> lines = StateInfoLines(names, values, lastIndex);
  const int rows = static_cast<int>(lines.size()) + 1;
  Fill(AncestralRatesGrid, std::move(lines), rows);
}

void TTreeInfoFrame::SetSummaryTabVisible(bool visible) {
  PageControl->setTabVisible(PageControl->indexOf(AnalysisSummaryTab), visible);
}

// Reduces the selection to its bounding rectangle in grid coordinates, header row included, and
// returns the text of that block. Without a selection or a list the result is empty.
std::string TTreeInfoFrame::GetSelectedText() const {
  QTableView* grid = GetActiveGrid();
  const std::vector<std::string>* lines = GetActiveList();
  if (!grid || !lines || !grid->selectionModel()) return {};
  const QItemSelection selection = grid->selectionModel()->selection();
  if (selection.isEmpty()) return {};
  int top = INT_MAX, left = INT_MAX, bottom = -1, right = -1;
  for (const QItemSelectionRange& r : selection) {
    top = std::min(top, r.top());
    left = std::min(left, r.left());
    bottom = std::max(bottom, r.bottom());
    right = std::max(right, r.right());
  }
  return InfoSelectedText(*lines, top, left, bottom, right);
}

void TTreeInfoFrame::AutoSizeColumns() {
  if (Paused) return;
  QTableView* grid = GetActiveGrid();
  const std::vector<std::string>* lines = GetActiveList();
  if (!grid || !lines) return;
  if (!lines->empty()) {
    // Names are drawn bold, so the width is measured in bold, with six spaces as margin.
    QFont bold = grid->font();
    bold.setBold(true);
    const int w = QFontMetrics(bold).horizontalAdvance(QString::fromStdString(LongestInfoName(*lines)) +
                                                       QStringLiteral("      "));
    grid->setColumnWidth(0, w);
    // Values get the remaining width but at least 40 pixels: a 300 pixel viewport with 120 for
    // names leaves 180, while 280 for names still gives 40.
    grid->setColumnWidth(1, std::max(grid->viewport()->width() - w, 40));
  }
  grid->viewport()->update();
}

void TTreeInfoFrame::RefreshActiveGrid() {
  if (Paused) return;
  AutoSizeColumns();
  QTableView* grid = GetActiveGrid();
  // One row or fewer means that the branch grid has only its header, so a hint is shown instead;
  // any other state of the shown tab takes the message bar away.
  if (grid == BranchInfoGrid && RowCount(grid) <= 1)
    ShowInfoMessage(QStringLiteral("Select a branch in the Tree Explorer to see info."));
  else if (!Panel1->isHidden())
    HideInfoMessage();
  if (grid) {
    FModels[IndexOf(grid)]->Changed();
    grid->viewport()->update();
  }
}

void TTreeInfoFrame::ShowInfoMessage(const QString& text) {
  MessageLabel->setText(text);
  MessageLabel->adjustSize();
  Panel1->show();
}

void TTreeInfoFrame::HideInfoMessage() {
  Panel1->hide();
}

void TTreeInfoFrame::SelectAllActionExecute() {
  QTableView* grid = GetActiveGrid();
  if (!grid) return;
  const int rows = RowCount(grid);
  // Starts at row 1 to leave out the header: with 6 rows, rows 1 to 5 are selected in both
  // columns.
  if (rows > 1)
    grid->selectionModel()->select(
        QItemSelection(grid->model()->index(1, 0), grid->model()->index(rows - 1, 1)),
        QItemSelectionModel::ClearAndSelect);
  grid->viewport()->update();
}

void TTreeInfoFrame::CopyActionExecute() {
  QApplication::clipboard()->setText(QString::fromStdString(GetSelectedText()));
}

void TTreeInfoFrame::ToggleCollapsed() {
  if (Paused) return;
  const bool wasVisible = IsExpanded();
  // The body's height is remembered before it is hidden, so that expanding can restore it: a 30
  // pixel title and a 270 pixel body give 300 again.
  if (wasVisible) FBodyHeight = Panel2->height();
  Panel2->setVisible(!wasVisible);
  if (!wasVisible) {
    setFixedHeight(Panel1->height() + FBodyHeight);
    if (QTableView* grid = GetActiveGrid()) grid->viewport()->update();
  } else {
    setFixedHeight(Panel1->height());
  }
}

// Chooses a cell's look in layers: header row, name column, value column, and then the selection,
// which overrides the colours but not the bold or centring.
TInfoCellStyle TTreeInfoFrame::CellStyle(const QTableView* grid, int col, int row, bool selected) const {
  TInfoCellStyle s;
  s.Font = Qt::black;
  s.Centred = row == 0;
  s.Bold = col == 0 || row == 0;
  const std::vector<std::string>* lines = LinesOf(grid);
  if (row == 0) {
    s.Font = kHeadingColor;
    s.Background = kHeaderBackground;
  } else if (col == 0) {
    if (lines && row - 1 < static_cast<int>(lines->size()) &&
        IsInfoHeading((*lines)[static_cast<size_t>(row - 1)])) {
      s.Font = kHeadingColor;
      s.Centred = true;
    }
    s.Background = FNameColor.isValid() ? FNameColor : QColor(248, 248, 247);
  } else {
    s.Background = Qt::white;
  }
  // The header row never appears selected.
  if (selected && row > 0) {
    s.Background = QApplication::palette().color(QPalette::Highlight);
    s.Font = Qt::white;
  }
  return s;
}

void TTreeInfoFrame::GridDrawCell(QPainter& p, const QTableView* grid, int col, int row, const QRect& rect,
                                  bool selected) {
  if (Paused) return;
  QTableView* active = GetActiveGrid();
  if (!active) {
    UI().ShowMessage("Application Error: missing display grid");
    return;
  }
  if (!active->isVisible()) return;
  const std::vector<std::string>* lines = LinesOf(grid);
  const std::string text = lines ? InfoCellText(*lines, col, row) : std::string();
  const TInfoCellStyle s = CellStyle(grid, col, row, selected);
  p.fillRect(rect, s.Background);
  QFont f = grid->font();
  f.setBold(s.Bold);
  p.setFont(f);
  p.setPen(s.Font);
  // The background is already painted here, so a cell with this text shows up blank rather than
  // unpainted.
  if (text == "TIP_NAME") return;
  p.drawText(rect.adjusted(4, 0, 0, 0), Qt::AlignVCenter | (s.Centred ? Qt::AlignHCenter : Qt::AlignLeft),
             QString::fromStdString(Trim(text)));
}

}  // namespace kest
