/*
 * Shows the active distance matrix as a lower-triangle grid and runs the commands on it: choosing,
 * sorting and moving taxa, searching names, precision, group means, export and session saving.
 * OpenExplorer creates the window, hands its ownership to the active data and either restores a
 * session's view or initializes a new one. Commands change the data or view through rule
 * functions, then resize or repaint the grid, whose DrawCell reads everything back.
 * SelectionChanged and DisplayChanged collect what the user altered and reach the active data
 * through a hook. Display indexes are 0-based, while grid row and column 0 hold the labels.
 */
#include "explorers/ui/DistDataExplorer.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "analysis/AnalysisLaunchers.h"
#include "core/AnalysisCodes.h"
#include "core/AppFlags.h"
#include "core/ErrorReporting.h"
#include "core/ExcelWrite.h"
#include "core/HelpFiles.h"
#include "core/PascalRtl.h"
#include "core/PleaseWait.h"
#include "core/ProgramPaths.h"
#include "core/SearchQuery.h"
#include "core/UIServices.h"
#include "core/VersionInfo.h"
#include "core/ui/DrawMenuItems.h"
#include "core/ui/QtText.h"
#include "data/D_InputDistData.h"
#include "data/DistExportOptions.h"
#include "explorers/DistExplorerRules.h"
#include "explorers/ui/DistDataGrid.h"
#include "formats/DataActivation.h"
#include "formats/ui/TaxaGpsDlg.h"
#include "results/D_DisplayMatrix.h"
#include "results/ui/CaptionWindow.h"
#include "results/ui/DisplayMatrixDlg.h"
#include "results/ui/OutputMatrixDlg.h"
#include "shell/ActiveData.h"
#include "shell/ResultFileQuestion.h"
#include "shell/WindowFactories.h"
#include "shell/ui/WindowsMenu.h"

namespace kest {

namespace {

constexpr int kHelpWindow = 3538;
constexpr int kHelpFileMenu = 3539;
constexpr int kHelpDisplayMenu = 3540;
constexpr int kHelpAverageMenu = 3541;
constexpr int kHelpExport = 3537;
constexpr int kHelpTaxaGroups = 3012;
constexpr int kHelpGroupMeans = 4523;

const QColor kAqua(0, 255, 255);
const QColor kNavy(0, 0, 128);
const QColor kGrey(128, 128, 128);
const QColor kRed(255, 0, 0);

QFont ToQFont(const TVS_Font& f) {
  // A stored size of 0 or less would be no valid point size, so 10 stands in.
  QFont font(Q(f.Name), f.Size > 0 ? f.Size : 10);
  font.setBold(f.Bold);
  font.setItalic(f.Italic);
  font.setUnderline(f.Underline);
  font.setStrikeOut(f.StrikeThrough);
  return font;
}

TVS_Font FromQFont(const QFont& font) {
  TVS_Font f;
  f.Name = font.family().toStdString();
  // Qt reports -1 as the point size of a font that was set in pixels; such a font is stored as 10
  // points.
  f.Size = font.pointSize() > 0 ? font.pointSize() : 10;
  f.Bold = font.bold();
  f.Italic = font.italic();
  f.Underline = font.underline();
  f.StrikeThrough = font.strikeOut();
  // Style repeats the four flags as bits: bold and underline give 1 + 4 = 5. Both forms have to
  // agree.
  f.Style = (f.Bold ? 1 : 0) | (f.Italic ? 2 : 0) | (f.Underline ? 4 : 0) | (f.StrikeThrough ? 8 : 0);
  return f;
}

void DrawCheckImage(QPainter& p, const QRect& box, bool checked) {
  // The caller goes on drawing with the same painter, so pen and brush are put back at the end.
  p.save();
  p.setPen(QColor(64, 64, 64));
  p.setBrush(Qt::white);
  p.drawRect(box.adjusted(1, 1, -2, -2));
  if (checked) {
    p.setPen(QPen(QColor(0, 128, 0), 2));
    p.drawLine(box.left() + 4, box.center().y(), box.left() + 7, box.bottom() - 4);
    p.drawLine(box.left() + 7, box.bottom() - 4, box.right() - 3, box.top() + 4);
  }
  p.restore();
}

// Not owned. OpenExplorer sets it and the destructor clears it, but only while it still points to
// the window being destroyed.
TV_DistDataExplorer* gExplorer = nullptr;

}  // namespace

TV_DistDataExplorer::TV_DistDataExplorer(QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("V_DistDataExplorer"));
  // The active data owns the window, so Qt must not delete it on closing; that would free it
  // twice.
  setAttribute(Qt::WA_DeleteOnClose, false);
  setWindowTitle(Q(VersionCaptionPrefix() + ": Distance Data Explorer (" +
                   ExtractFileName(GetActiveDataFileName()) + ")"));
  DataGrid = new TDistDataGrid(this);
  DataGrid->DrawCell = [this](QPainter& p, int c, int r, const QRect& rect, bool focused) {
    DrawCell(p, c, r, rect, focused);
  };
  DataGrid->LabelClicked = [this](int row, const QPoint& at) { LabelClicked(row, at); };
  DataGrid->RowMoved = [this](int from, int to) { MoveRow(from, to); };
  DataGrid->RightClicked = [this](int col, int row, const QPoint& global) {
    // The cell is recorded before the menu opens, because the menu's move commands work on
    // ClickedRow.
    SetClickedCell(col, row);
    if (col == 0) NamesColumnPopupMenu->popup(global);
  };
  DataGrid->LabelColumnResized = [this] { DisplayChanged = true; };
  DataGrid->FocusChanged = [this] {
    // Taxon indexes are one less than grid positions: focus on row 3, column 1 names the taxa at 2
    // and 0. Header cells are passed over.
    const int r = DataGrid->FocusRow(), c = DataGrid->FocusCol();
    if (r < 1 || c < 1 || !Data()) return;
    std::string a, b;
    Data()->GetDisplayedTaxonName(r - 1, a);
    Data()->GetDisplayedTaxonName(c - 1, b);
    StatusBar->showMessage(Q(a + "-" + b));
  };
  // The actions must exist first: the menus add them, and the search panel connects its buttons to
  // them and copies their tool tips.
  BuildActions();
  BuildMenus();
  BuildToolBar();
  BuildSearchPanel();
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(SearchPanel);
  layout->addWidget(DataGrid, 1);
  setCentralWidget(central);
  StatusBar = new QStatusBar(this);
  setStatusBar(StatusBar);
  SearchPanel->hide();
  resize(760, 520);
  setProperty("helpContext", kHelpWindow);
  // Serves the help key while the window has the keyboard; open menus receive the key themselves
  // and are handled in eventFilter.
  auto* help = new QShortcut(QKeySequence::HelpContents, this);
  connect(help, &QShortcut::activated, this, [this] { ShowContextHelp(); });
  // Needs the grid, whose font it sets, and so comes after the grid is built.
  LoadStoredProperties();
  if (!IsPrototyperMode()) NotifyWindowOpened(this);
  OwnerDrawWindowMenus(this);
}

TV_DistDataExplorer::~TV_DistDataExplorer() {
  StoreProperties();
  NotifyWindowClosed(this);
  // A newer explorer may already have taken the pointer, and it must stay reachable.
  if (gExplorer == this) gExplorer = nullptr;
}

// Looked up at each use instead of being kept, so the window holds no pointer that could outlive
// the data. It may be null, which the callers test.
TD_InputDistdata* TV_DistDataExplorer::Data() const {
  return D_InputDistData();
}

TVS_DistDataExplorer* TV_DistDataExplorer::View() const {
  return VS_DistDataExplorer();
}

void TV_DistDataExplorer::BuildActions() {
  const auto make = [this](const char* caption, auto handler) {
    auto* a = new QAction(QString::fromUtf8(caption), this);
    connect(a, &QAction::triggered, this, handler);
    return a;
  };
  EditTaxaGroupsItem = make("Select && Edit Taxa/Gps", [this] { EditTaxaGroups(); });
  // The zero timer lets the menu's handler return before the modal file dialog starts its own
  // event loop. With this as context the call is dropped if the window is gone by then.
  SaveSessionItem = make("Save Session", [this] { QTimer::singleShot(0, this, [this] { SaveSession(); }); });
  ExportItem = make("&Export/Print Distances", [this] { FileSaveToFileItemClick(ExportItem); });
  QuitItem = make("&Quit Viewer", [this] { close(); });
  ShowSelTaxaItem = make("Show &only Selected Taxa", [this] { ShowSelectedTaxaToggled(); });
  ShowSelTaxaItem->setCheckable(true);
  InputOrderItem = make("&Input Data Order", [this] { Sort(dtoInput, true); });
  ByNameItem = make("&By Name", [this] { Sort(dtoName, true); });
  ByGroupNameItem = make("By &Group Name", [this] { Sort(dtoGroup, true); });
  ShowGpNamesItem = make("Show &Group Names", [this] { GroupNamesToggled(); });
  ShowGpNamesItem->setCheckable(true);
  ChangeFontItem = make("Change &Font", [this] { ChangeFont(); });
  FindFirstAction = make("Find &First", [this] { FindFirst(); });
  FindFirstAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
  FindFirstAction->setToolTip(QStringLiteral("Search taxa names forward from the first row"));
  FindPreviousAction = make("Find &Previous", [this] { FindPrevious(); });
  FindPreviousAction->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3));
  FindPreviousAction->setToolTip(QStringLiteral("Search taxa names backwards from the selected row"));
  FindNextAction = make("Find &Next", [this] { FindNext(); });
  FindNextAction->setShortcut(QKeySequence(Qt::Key_F3));
  FindNextAction->setToolTip(
      QStringLiteral("Search taxa names in the forward direction from the selected row"));
  ToggleSearchAction =
      make("&Display Search Toolbar", [this] { SearchPanel->setVisible(ToggleSearchAction->isChecked()); });
  ToggleSearchAction->setCheckable(true);
  ToggleSearchAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
  ToggleSearchAction->setToolTip(QStringLiteral("Toggle the search toolbar"));
  CloseSearchAction = make("&Close", [this] {
    // Escape is a shortcut of the whole window, so it also arrives while the panel is hidden.
    if (!SearchPanel->isVisible()) return;
    SearchPanel->hide();
    // Keeps the menu's mark in step with the panel. setChecked does not emit triggered, so the
    // toggle handler does not run again.
    ToggleSearchAction->setChecked(false);
  });
  CloseSearchAction->setShortcut(QKeySequence(Qt::Key_Escape));
  CloseSearchAction->setToolTip(QStringLiteral("Hide the search toolbar"));
  // This action is in no menu, and a shortcut works only for an action that has been added to a
  // widget.
  addAction(CloseSearchAction);
  OverallItem = make("&Overall", [this] { ShowOverallAverage(); });
  WithinGpsItem = make("&Within Groups", [this] { ShowDistDataGroupMeans(gdWithinGroupMean); });
  BetweenGpsItem = make("Between Groups", [this] { ShowDistDataGroupMeans(gdBetweenGroupMean); });
  NetGpsItem = make("&Net Between Groups", [this] { ShowDistDataGroupMeans(gdNetGroupMean); });
  HelpContentsItem = make("&Contents", [] { ShowHelpPage(HelpTopicForContext(kHelpWindow)); });
  AskAssistantItem = make("Ask &Kest Assistant", [] { OpenKestAssistant(); });
  MoveToTopAction = make("Move to &Top", [this] {
    // Row 0 is the header and row 1 is already the top, so only rows from 2 on can move up.
    if (ClickedRow > 1) MoveRow(ClickedRow, 1);
  });
  MoveToTopAction->setToolTip(QStringLiteral("Move the selected taxon to the top of the display"));
  MoveToBottomAction = make("Move to &Bottom", [this] {
    // The last row is RowCount() - 1: 5 taxa make 6 rows, and a taxon in row 5 is already at the
    // bottom.
    if (ClickedRow >= 1 && ClickedRow < DataGrid->RowCount() - 1)
      MoveRow(ClickedRow, DataGrid->RowCount() - 1);
  });
  MoveToBottomAction->setToolTip(QStringLiteral("Move the selected taxon to the bottom of the display"));
  RestoreInputOrderAction = make("Restore &Input Data Order", [this] { Sort(dtoInput, true); });
  SortByNameAction = make("By &Name", [this] { Sort(dtoName, true); });
  SortByNameAction->setToolTip(QStringLiteral("Sort alphabetically by taxa names"));
  SortByGroupAction = make("By &Group", [this] { Sort(dtoGroup, true); });
  SortByGroupAction->setToolTip(QStringLiteral("Sort alphabetcally by group names"));
  SortByDistAction = make("By &Distance to First Taxon", [this] { Sort(dtoDistanceToFirst, false); });
  SortByDistAction->setToolTip(QStringLiteral("Sort taxa by distance to first taxon in the display"));
  SortByInputOrderAction = make("By &Input Data Order", [this] { Sort(dtoInput, true); });
  SortByInputOrderAction->setToolTip(QStringLiteral("Order taxa according to the original input order"));
}

void TV_DistDataExplorer::BuildMenus() {
  QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
  file->addAction(EditTaxaGroupsItem);
  file->addAction(SaveSessionItem);
  file->addAction(ExportItem);
  file->addSeparator();
  file->addAction(QuitItem);
  QMenu* display = menuBar()->addMenu(QStringLiteral("&Display"));
  display->addAction(ShowSelTaxaItem);
  QMenu* sort = display->addMenu(QStringLiteral("&Sort Taxa"));
  sort->addAction(InputOrderItem);
  sort->addAction(ByNameItem);
  sort->addAction(ByGroupNameItem);
  display->addAction(ShowGpNamesItem);
  display->addAction(ChangeFontItem);
  QMenu* search = menuBar()->addMenu(QStringLiteral("&Search"));
  search->addAction(FindFirstAction);
  search->addAction(FindPreviousAction);
  search->addAction(FindNextAction);
  search->addAction(ToggleSearchAction);
  AverageMenu = menuBar()->addMenu(QStringLiteral("&Average"));
  AverageMenu->addAction(OverallItem);
  AverageMenu->addAction(WithinGpsItem);
  AverageMenu->addAction(BetweenGpsItem);
  AverageMenu->addAction(NetGpsItem);
  // Stays hidden until a matrix is in place; Initialize or the session branch of OpenExplorer
  // shows it.
  AverageMenu->menuAction()->setVisible(false);
  WindowsMenu = menuBar()->addMenu(QStringLiteral("&Windows"));
  WindowsMenu->setObjectName(QStringLiteral("WindowsMenu"));
  FollowOpenWindows(WindowsMenu, this);
  QMenu* help = menuBar()->addMenu(QStringLiteral("&Help "));
  help->addAction(HelpContentsItem);
  help->addAction(AskAssistantItem);
  NamesColumnPopupMenu = new QMenu(this);
  NamesColumnPopupMenu->addAction(MoveToTopAction);
  NamesColumnPopupMenu->addAction(MoveToBottomAction);
  NamesColumnPopupMenu->addAction(RestoreInputOrderAction);
  QMenu* popupSort = NamesColumnPopupMenu->addMenu(QStringLiteral("&Sort"));
  popupSort->addAction(SortByNameAction);
  popupSort->addAction(SortByGroupAction);
  popupSort->addAction(SortByDistAction);
  popupSort->addAction(SortByInputOrderAction);
  // HelpContextOf reads this property. An item without its own takes the one of a menu that holds
  // it, so only the exceptions are set on items.
  file->setProperty("helpContext", kHelpFileMenu);
  EditTaxaGroupsItem->setProperty("helpContext", kHelpTaxaGroups);
  display->setProperty("helpContext", kHelpDisplayMenu);
  sort->setProperty("helpContext", kHelpDisplayMenu);
  AverageMenu->setProperty("helpContext", kHelpAverageMenu);
  // An open popup menu takes the keyboard, so F1 pressed on a highlighted item has to be caught
  // through a filter on each menu.
  for (QMenu* m :
       {file, display, sort, search, AverageMenu, WindowsMenu, help, NamesColumnPopupMenu, popupSort})
    m->installEventFilter(this);
}

void TV_DistDataExplorer::BuildToolBar() {
  MainToolBar = addToolBar(QStringLiteral("MainToolBar"));
  MainToolBar->setObjectName(QStringLiteral("MainToolBar"));
  // Returns the button because the export handlers pass theirs as sender. They read the member
  // pointer at the click, when the assignment below has long been made.
  const auto button = [this](const char* name, const char* text, const char* tip, auto handler) {
    auto* b = new QToolButton(MainToolBar);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QString::fromUtf8(text));
    if (tip) b->setToolTip(QString::fromUtf8(tip));
    connect(b, &QToolButton::clicked, this, handler);
    MainToolBar->addWidget(b);
    return b;
  };
  EditTaxaGroupsSBtn =
      button("EditTaxaGroupsSBtn", "Taxa/Gps", "Select & Edit Taxa/Gps", [this] { EditTaxaGroups(); });
  MainToolBar->addSeparator();
  ExportDataSBtn = button("ExportDataSBtn", "Export", "Export/Print Distances",
                          [this] { FileSaveToFileItemClick(ExportDataSBtn); });
  ExportXLTBtn = button("ExportXLTBtn", "XL", "Export data in Excel format",
                        [this] { FileSaveToFileItemClick(ExportXLTBtn); });
  ExportCSVTBtn = button("ExportCSVTBtn", "CSV", "Export data as Comma Seperated Values",
                         [this] { FileSaveToFileItemClick(ExportCSVTBtn); });
  ExportKestTBtn = button("ExportKestTBtn", "Kest", "Export data in Kest format",
                          [this] { FileSaveToFileItemClick(ExportKestTBtn); });
  ExportTextTBtn = button("ExportTextTBtn", "Text", "Export data as plain text",
                          [this] { FileSaveToFileItemClick(ExportTextTBtn); });
  MainToolBar->addSeparator();
  DecPrecisionSBtn =
      button("DecPrecisionSBtn", ".0-", "Decrease precision", [this] { ChangePrecision(false); });
  IncPrecisionSBtn =
      button("IncPrecisionSBtn", ".0+", "Increase precision", [this] { ChangePrecision(true); });
}

void TV_DistDataExplorer::BuildSearchPanel() {
  SearchPanel = new QWidget(this);
  SearchPanel->setObjectName(QStringLiteral("SearchPanel"));
  auto* row = new QHBoxLayout(SearchPanel);
  row->setContentsMargins(4, 2, 4, 2);
  row->addWidget(new QLabel(QStringLiteral("Search"), SearchPanel));
  SearchEdit = new QLineEdit(SearchPanel);
  SearchEdit->setObjectName(QStringLiteral("SearchEdit"));
  row->addWidget(SearchEdit, 1);
  const auto add = [&](const QString& text, const QString& tip, QAction* action) {
    auto* b = new QPushButton(text, SearchPanel);
    b->setToolTip(tip);
    // The buttons trigger the menu's actions, so menu, shortcut and button share one path.
    connect(b, &QPushButton::clicked, action, &QAction::trigger);
    row->addWidget(b);
  };
  add(QStringLiteral("Find previous"), QStringLiteral("Find previous"), FindPreviousAction);
  add(QStringLiteral("Find next"), QStringLiteral("Find next"), FindNextAction);
  add(QStringLiteral("Find first"), FindFirstAction->toolTip(), FindFirstAction);
  add(QStringLiteral("Hide"), CloseSearchAction->toolTip(), CloseSearchAction);
  connect(SearchEdit, &QLineEdit::returnPressed, this, [this] {
    // With an empty box Enter does nothing, instead of clearing the highlight through FindFirst.
    if (!SearchEdit->text().isEmpty()) FindFirst();
  });
  connect(SearchEdit, &QLineEdit::textChanged, this, [this] {
    // The highlight belongs to the old query, so the first edit removes it. Later keystrokes find
    // -1 and spare the repaint.
    if (FoundRow < 0) return;
    FoundRow = -1;
    DataGrid->viewport()->update();
  });
}

// Sets up a view that comes from no session. Without data or view state it does nothing, and the
// Average menu then stays hidden.
void TV_DistDataExplorer::Initialize() {
  TVS_DistDataExplorer* vs = View();
  if (!vs || !Data()) return;
  vs->Precision = kDistSetUpPrecision;
  // Both copies are set: ShownPrecision prefers the view's value and falls back to the window's
  // while the view's is negative.
  Precision = kDistSetUpPrecision;
  {
    // While this flag is set, ShowSelectedTaxaToggled and GroupNamesToggled return at once, so
    // setting the marks from code changes neither the data nor DisplayChanged.
    FUpdatingChecks = true;
    ShowSelTaxaItem->setChecked(false);
    ShowGpNamesItem->setChecked(true);
    FUpdatingChecks = false;
  }
  vs->DispGroupNames = true;
  // The row count must be right before AutoSizeColumns, which passes it on to measure the name
  // column.
  SizeGridToData();
  AutoSizeColumns();
  ShowGpNamesItem->setVisible(true);
  ByGroupNameItem->setVisible(true);
  vs->DigitWidth = ComputeDigitWidth(Data()->MaxD, DataGrid->fontMetrics().horizontalAdvance('0'));
  OverallItem->setEnabled(true);
  DataGrid->SetLeftCol(1);
  DataGrid->SetTopRow(0);
  AverageMenu->menuAction()->setVisible(true);
  UpdatePrecisionButtons();
}

void TV_DistDataExplorer::SizeGridToData() {
  const int n = DisplayedTaxaCount();
  // One more than the taxa for the labels: 3 taxa make a grid of 4 by 4.
  DataGrid->SetCounts(n + 1, n + 1);
  DataGrid->SetDefaultRowHeight(RowHeight());
}

void TV_DistDataExplorer::RefreshSelection() {
  TD_InputDistdata* d = Data();
  TVS_DistDataExplorer* vs = View();
  // Works only while the taxa list is marked dirty. The callers clear the mark afterwards;
  // clearing it earlier would turn this call into nothing.
  if (!d || !vs || !d->OtuInfos || !d->OtuInfos->IsDirty) return;
  SelectionChanged = true;
  DisplayChanged = true;
  // The id is read before the displayed list is rebuilt, since the row number may belong to
  // another taxon afterwards.
  const int foundId = FoundTaxonId();
  RefreshDistSelection(*d, *vs);
  SizeGridToData();
  RelocateFound(foundId);
  AutoSizeColumns();
  DataGrid->viewport()->update();
}

int TV_DistDataExplorer::DisplayedTaxaCount() const {
  const TD_InputDistdata* d = Data();
  return d && d->DispTaxaList ? d->DispTaxaList->Count() : 0;
}

void TV_DistDataExplorer::ClearSearchHighlight() {
  FoundRow = -1;
  DataGrid->viewport()->update();
}

int TV_DistDataExplorer::ShownPrecision() const {
  // A negative precision in the view state means not set yet.
  const TVS_DistDataExplorer* vs = View();
  return vs && vs->Precision >= 0 ? vs->Precision : Precision;
}

TTextMeasure TV_DistDataExplorer::GridMeasure() const {
  // The font metrics are copied into the function, so it measures with the font of this moment.
  // After a font change a new one has to be made.
  return [m = DataGrid->fontMetrics()](const std::string& s) { return m.horizontalAdvance(Q(s)); };
}

// Run after anything that changes text widths, such as font, precision or selection. It resets the
// distance columns, row height and label column together, so a label width the user dragged is
// lost unless the caller restores it.
void TV_DistDataExplorer::AutoSizeColumns() {
  const TD_InputDistdata* d = Data();
  TVS_DistDataExplorer* vs = View();
  if (!d || !vs) return;
  DataGrid->SetDefaultColWidth(DistColumnWidth(*d, ShownPrecision(), GridMeasure()));
  DataGrid->SetDefaultRowHeight(RowHeight());
  UpdateNameColumnWidth();
  DataGrid->viewport()->update();
}

void TV_DistDataExplorer::UpdateNameColumnWidth() {
  const TD_InputDistdata* d = Data();
  TVS_DistDataExplorer* vs = View();
  if (!d || !vs) return;
  // The qualification is needed: the method of the same name would hide the free function.
  DataGrid->SetLabelColWidth(kest::UpdateNameColumnWidth(*d, *vs, DataGrid->RowCount(), FCheckImageSize,
                                                         ShowGpNamesItem->isChecked(), GridMeasure()));
}

std::string TV_DistDataExplorer::RowLabel(int gridRow) {
  // Also supplies the text that Search compares, so a search sees the same label as the user,
  // built with the group setting in force.
  const TD_InputDistdata* d = Data();
  if (!d) return {};
  std::string name, group;
  d->GetDisplayedTaxonName(gridRow - 1, name);
  d->GetDisplayedGroupName(gridRow - 1, group);
  return DistRowLabel(LabelBuilder, gridRow, name, group, ShowGpNamesItem->isChecked());
}

// Paints one cell, starting with the corner, then row labels, column numbers and distances. Only
// cells with col less than row show a value: row 3 has distances in columns 1 and 2, and the rest
// of the row stays blank.
void TV_DistDataExplorer::DrawCell(QPainter& p, int col, int row, const QRect& r, bool focused) {
  const TD_InputDistdata* d = Data();
  TVS_DistDataExplorer* vs = View();
  if (!isVisible() || !d || !vs || col >= DataGrid->ColCount() || row >= DataGrid->RowCount()) return;
  // Cleared for each cell, so that the text of the last distance does not linger when a label or
  // blank cell is drawn.
  vs->CellText.clear();
  const QColor fixed = palette().color(QPalette::Button);
  p.setFont(DataGrid->font());
  if (col == 0 && row == 0) {
    p.fillRect(r, fixed);
    return;
  }
  if (col == 0) {
    p.fillRect(r, row - 1 == FoundRow ? kAqua : fixed);
    // LabelClicked tests clicks against this same box, 1 pixel from the left and centred in the
    // row. Moving it here means moving it there.
    const QRect box(r.left() + 1, r.top() + (r.height() - FCheckImageSize) / 2, FCheckImageSize,
                    FCheckImageSize);
    DrawCheckImage(p, box, d->IsDisplayedTaxonUsed(row - 1));
    p.setPen(Qt::black);
    p.drawText(r.adjusted(FCheckImageSize + 3, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, Q(RowLabel(row)));
    return;
  }
  if (row == 0) {
    p.fillRect(r, col - 1 == FoundRow ? kAqua : fixed);
    p.setPen(Qt::black);
    p.drawText(r, Qt::AlignCenter, QString::number(col));
    return;
  }
  bool missing = false;
  const double value = d->GetDisplayedDistance(row - 1, col - 1, missing);
  // One unused taxon of the pair is enough to grey the distance.
  QColor text = d->IsDisplayedTaxonUsed(row - 1) && d->IsDisplayedTaxonUsed(col - 1) ? Qt::black : kGrey;
  if (focused) {
    p.fillRect(r, kNavy);
    text = Qt::white;
  } else {
    // A found taxon is marked along its row and its column, within the triangle only. FoundRow 2
    // colours row 3 in columns 1 and 2, and column 3 from row 4 down.
    p.fillRect(r, col < row && (row - 1 == FoundRow || col - 1 == FoundRow) ? kAqua : QColor(Qt::white));
  }
  // Leaves the upper triangle and the diagonal after their background is painted, so old content
  // and the focus colour are still handled there.
  if (col >= row) return;
  vs->CellText = DistCellText(value, missing, ShownPrecision());
  if (missing) {
    p.setPen(kRed);
    p.drawText(r, Qt::AlignCenter, Q(vs->CellText));
  } else {
    p.setPen(text);
    p.drawText(r.adjusted(0, 2, 0, 0), Qt::AlignRight | Qt::AlignTop, Q(vs->CellText));
  }
}

void TV_DistDataExplorer::LabelClicked(int row, const QPoint& inCell) {
  TD_InputDistdata* d = Data();
  if (!d || row < 1) return;
  const int x = inCell.x() - 1;
  // The same offset as in DrawCell: a row of 20 pixels and an image of 16 give 2, so a click at
  // height 10 is 8 pixels into the box.
  const int top = (DataGrid->DefaultRowHeight() - FCheckImageSize) / 2;
  const int y = inCell.y() - top;
  if (x < 0 || x > FCheckImageSize || y < 0 || y > FCheckImageSize) return;
  if (ToggleDistTaxonUse(*d, row - 1)) {
    RefreshSelection();
    // Must follow RefreshSelection, which returns early unless the list is dirty.
    d->OtuInfos->IsDirty = false;
  }
  DataGrid->viewport()->update();
}

// Turns the highlighted row into a taxon id, which survives sorting, moving and filtering. Take it
// before such a change and give it to RelocateFound afterwards.
int TV_DistDataExplorer::FoundTaxonId() const {
  return Data() ? DisplayedTaxonId(*Data(), FoundRow) : -1;
}

void TV_DistDataExplorer::RelocateFound(int taxonId) {
  FoundRow = Data() ? DisplayIndexOfTaxon(*Data(), taxonId) : -1;
}

void TV_DistDataExplorer::MoveRow(int fromGridRow, int toGridRow) {
  TD_InputDistdata* d = Data();
  if (!d) return;
  const int foundId = FoundTaxonId();
  // The id is read one line above because this sets FoundRow to -1.
  ClearSearchHighlight();
  if (!MoveDistTaxonRow(*d, fromGridRow, toGridRow)) return;
  RelocateFound(foundId);
  DataGrid->viewport()->update();
  DisplayChanged = true;
}

void TV_DistDataExplorer::Sort(int order, bool setsDisplayChanged) {
  TD_InputDistdata* d = Data();
  if (!d) return;
  const int foundId = FoundTaxonId();
  // The found taxon's id is taken before and its row looked up after, so the highlight follows the
  // taxon to its new place.
  SortDistTaxa(*d, static_cast<TDistTaxaOrder>(order));
  RelocateFound(foundId);
  if (setsDisplayChanged) DisplayChanged = true;
  DataGrid->viewport()->update();
}

void TV_DistDataExplorer::ShowSelectedTaxaToggled() {
  if (FUpdatingChecks) return;
  TD_InputDistdata* d = Data();
  TVS_DistDataExplorer* vs = View();
  if (!d || !vs) return;
  const int foundId = FoundTaxonId();
  SetShowOnlySelected(*d, *vs, ShowSelTaxaItem->isChecked());
  // The displayed list now holds just the selected taxa, so its length is their number. The export
  // dialog takes its row and column counts from this value.
  if (ShowSelTaxaItem->isChecked()) vs->NoOfSelTaxa = DisplayedTaxaCount();
  SizeGridToData();
  RelocateFound(foundId);
  DataGrid->viewport()->update();
  DisplayChanged = true;
}

void TV_DistDataExplorer::GroupNamesToggled() {
  if (FUpdatingChecks) return;
  if (TVS_DistDataExplorer* vs = View()) vs->DispGroupNames = ShowGpNamesItem->isChecked();
  // The labels grow or shrink with the group names, so the column is measured again.
  UpdateNameColumnWidth();
  DataGrid->viewport()->update();
  DisplayChanged = true;
}

bool TV_DistDataExplorer::ShowOnlySelectedChecked() const {
  return ShowSelTaxaItem->isChecked();
}

bool TV_DistDataExplorer::ShowGroupNamesChecked() const {
  return ShowGpNamesItem->isChecked();
}

void TV_DistDataExplorer::ClickShowOnlySelected() {
  // trigger flips the mark and runs the handler as a click does; setChecked alone would change the
  // mark but not the displayed taxa.
  ShowSelTaxaItem->trigger();
}

void TV_DistDataExplorer::ClickShowGroupNames() {
  ShowGpNamesItem->trigger();
}

TVS_Font TV_DistDataExplorer::DrawingFont() const {
  return FromQFont(DataGrid->font());
}

void TV_DistDataExplorer::SetDrawingFont(const TVS_Font& font) {
  // Only the font changes here. Widths and row height still fit the old one until AutoSizeColumns
  // runs.
  DataGrid->setFont(ToQFont(font));
  DataGrid->viewport()->update();
}

std::string TV_DistDataExplorer::GetTrayCaption() const {
  // The n format takes a floating-point value, hence the cast, and groups thousands: 1234 taxa
  // read 1,234 where the comma is the separator.
  return Format("Distance Data Explorer (%.0n)", static_cast<double>(DisplayedTaxaCount()));
}

void TV_DistDataExplorer::UpdatePrecisionButtons() {
  const int p = ShownPrecision();
  DecPrecisionSBtn->setEnabled(CanDecreaseDistPrecision(p));
  IncPrecisionSBtn->setEnabled(CanIncreaseDistPrecision(p));
}

void TV_DistDataExplorer::ChangePrecision(bool up) {
  TVS_DistDataExplorer* vs = View();
  if (!vs) return;
  const int next = SteppedDistPrecision(vs->Precision, up);
  // An unchanged value means the limit is reached, so DisplayChanged stays as it is.
  if (next == vs->Precision) return;
  vs->Precision = next;
  Precision = next;
  UpdatePrecisionButtons();
  DisplayChanged = true;
  if (up) {
    AutoSizeColumns();
  } else {
    // A decrease keeps the label column as wide as it is.
    const int label = DataGrid->LabelColWidth();
    // AutoSizeColumns also resets the label column, so its width is read before and put back
    // after.
    AutoSizeColumns();
    DataGrid->SetLabelColWidth(label);
  }
  DataGrid->viewport()->update();
}

void TV_DistDataExplorer::ChangeFont() {
  QFontDialog dlg(DataGrid->font(), this);
  // Cancelling leaves the grid, the view state and the stored settings as they were.
  if (dlg.exec() != QDialog::Accepted) return;
  FFontDialogFont = dlg.selectedFont();
  DataGrid->setFont(dlg.selectedFont());
  if (TVS_DistDataExplorer* vs = View()) vs->GridFont = FromQFont(dlg.selectedFont());
  // Stores the font at once instead of waiting for the destructor.
  StoreProperties();
  // Needs the new font already set on the grid, since all widths are measured with it.
  AutoSizeColumns();
  DisplayChanged = true;
  DataGrid->viewport()->update();
}

void TV_DistDataExplorer::UpdateGroupCommands() {
  const TD_InputDistdata* d = Data();
  const bool groups = d && d->OtuInfos && d->OtuInfos->HasGroupNames();
  for (QAction* a :
       {SortByGroupAction, WithinGpsItem, BetweenGpsItem, NetGpsItem, ShowGpNamesItem, ByGroupNameItem})
    a->setEnabled(groups);
  // Without groups the mark is removed as well, so labels and view state agree with the disabled
  // item. When groups appear later the item is enabled again but stays unmarked until the user
  // sets it.
  if (!groups && ShowGpNamesItem->isChecked()) {
    FUpdatingChecks = true;
    ShowGpNamesItem->setChecked(false);
    FUpdatingChecks = false;
    if (TVS_DistDataExplorer* vs = View()) vs->DispGroupNames = false;
  }
}

bool TV_DistDataExplorer::PrepareSearch(std::string& query) {
  ClearSearchHighlight();
  // Read before the panel is shown, because SearchQueryGiven needs to know whether the user could
  // already see the search box.
  const bool wasVisible = SearchPanel->isVisible();
  if (!wasVisible) {
    ToggleSearchAction->setChecked(true);
    SearchPanel->show();
  }
  query = SearchEdit->text().toStdString();
  // Puts the cursor where the missing text has to be typed.
  if (query.empty()) SearchEdit->setFocus();
  return SearchQueryGiven(query, wasVisible);
}

void TV_DistDataExplorer::Search(const std::string& query, int start, bool forward) {
  FoundRow = SearchTaxa(
      DisplayedTaxaCount(), [this](int i) { return RowLabel(i + 1); }, query, start, forward);
  // Focus moves only on a hit and keeps its column; a miss leaves it in place, with FoundRow at -1
  // and no highlight.
  if (FoundRow >= 0) DataGrid->SetFocusCell(DataGrid->FocusCol(), FoundRow + 1);
  DataGrid->viewport()->update();
}

void TV_DistDataExplorer::FindFirst() {
  std::string q;
  if (PrepareSearch(q)) Search(q, 0, true);
}

void TV_DistDataExplorer::FindNext() {
  std::string q;
  if (!PrepareSearch(q)) return;
  const int start = FindNextStart(DataGrid->FocusRow(), DisplayedTaxaCount());
  // A negative start means no row is left after the focus, so the user is asked before the search
  // wraps round to the top.
  if (start >= 0) {
    Search(q, start, true);
  } else if (AskYesNo("", "Already at the last row. Do you want to search from the beginning?")) {
    Search(q, 0, true);
  }
}

void TV_DistDataExplorer::FindPrevious() {
  std::string q;
  if (!PrepareSearch(q)) return;
  const int start = FindPreviousStart(DataGrid->FocusRow(), DisplayedTaxaCount());
  if (start >= 0) {
    Search(q, start, false);
  } else if (AskYesNo("", "Already at the first row. Do you want to search from the end?")) {
    // Wrapping backwards starts at the last taxon, whose index is one less than the count.
    Search(q, DisplayedTaxaCount() - 1, false);
  }
}

void TV_DistDataExplorer::ShowOverallAverage() {
  const TD_InputDistdata* d = Data();
  const TVS_DistDataExplorer* vs = View();
  if (!d || !vs) return;
  UI().MessageDlg("", OverallAverageText(d->AverageDistance(), ShownPrecision()), mtInformation, {mbOK},
                  mbOK);
}

void TV_DistDataExplorer::ShowDistDataGroupMeans(TDistType kind) {
  // Any other kind is ignored before data is touched.
  if (kind != gdWithinGroupMean && kind != gdBetweenGroupMean && kind != gdNetGroupMean) return;
  // Declared outside the try so that the handler can remove a window that was only partly set up.
  TDisplayMatrixDlg* window = nullptr;
  try {
    const TD_InputDistdata* d = Data();
    if (!d) return;
    std::unique_ptr<TResultsWindowSetupOptions> means = d->ComputeGroupAverages(kind);
    auto m = std::make_unique<TD_DisplayMatrix>();
    m->Title = "Input data was averaged";
    m->ValueCaption = "Avg.";
    m->MethodText = "Average distances from Input distance data";
    m->ComputeType = kind;
    const int g = means->NoOfGroups;
    m->SetNoOfGps(g);
    for (int k = 0; k < g; ++k) m->SetName(k, (*means->GroupNames)[k]);
    // Within groups there is one mean per group; the other two kinds have one per pair of groups
    // and need a matrix.
    if (kind == gdWithinGroupMean) {
      m->Values = means->WithinMeans;
    } else {
      PDistanceMatrix between = NewDistMatrix(g, false);
      // Fills the lower triangle only: 3 groups give the pairs 1-0, 2-0 and 2-1.
      for (int a = 1; a < g; ++a)
        for (int b = 0; b < a; ++b)
          between[a][b] = means->BetweenMeans[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)];
      m->SetDistMatrix(between);
    }
    // Comes after the names and values are in place, and before the matrix is moved into the
    // window and m becomes null.
    m->Initialize();
    window = new TDisplayMatrixDlg(parentWidget());
    // Nothing here keeps the result window, so it frees itself on closing, unlike the explorer.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->SetVS_DisplayMatrix(std::make_unique<TVS_DisplayMatrix>());
    window->SetD_DisplayMatrix(std::move(m));
    window->setWindowTitle(Q(means->Caption));
    window->ShowCaptionAction->setVisible(false);
    window->show();
  } catch (const std::exception& e) {
    if (window) {
      // Hidden at once, but freed from the event loop by deleteLater, so that events still pending
      // do not meet a deleted window.
      window->hide();
      window->deleteLater();
    }
    // An exception with an empty text ends the command without a message.
    if (std::string(e.what()).empty()) return;
    ShowErrorMessage(e.what(), kHelpGroupMeans);
  }
}

void TV_DistDataExplorer::FileSaveToFileItemClick(QObject* sender) {
  const TD_InputDistdata* d = Data();
  const TVS_DistDataExplorer* vs = View();
  if (!d || !vs) return;
  try {
    TOutputMatrixDlg dlg(this);
    // A negative count in the view means none was stored, and the taxa list is counted instead.
    const int n = vs->NoOfSelTaxa >= 0 ? vs->NoOfSelTaxa : d->OtuInfos->NoOfSelOtus();
    dlg.NoOfRows = n;
    dlg.NoOfColumns = n;
    dlg.SetHasStdErr(false);
    dlg.AllowKestFormat = true;
    dlg.Precision = ShownPrecision();
    dlg.setProperty("helpContext", kHelpExport);
    // The sender only preselects a format. The menu item and the general Export button match none
    // and leave the dialog's own choice.
    if (sender == ExportKestTBtn)
      dlg.SelectKestFormat();
    else if (sender == ExportXLTBtn)
      dlg.SelectXlsxFormat();
    else if (sender == ExportCSVTBtn)
      dlg.SelectCsvFormat();
    else if (sender == ExportTextTBtn)
      dlg.SelectTextFormat();
    if (dlg.exec() != QDialog::Accepted) return;
    std::unique_ptr<TDistExportOptions> options = dlg.GetExportOptions();
    // A data file written in the program's own format keeps the title it was read with.
    if (options->Title.empty()) options->Title = ActiveData().DataTitle();
    // A workbook is opened by another program, so it goes where the user says; CSV is shown here.
    const bool workbook = options->ExportFormat <= defOds && options->ExportFormat != defCsv;
    // Must come before the export, which gets the chosen path through options->FileName. Refusing
    // the question ends the command with nothing exported.
    if (workbook && !AskResultFileName(ChangeFileExt(ExtractFileName(GetActiveDataFileName()), ""),
                                       SpreadsheetFormatExtension(options->ExportFormat), options->FileName))
      return;
    std::unique_ptr<TStringList> lines = d->ExportDistances(*options);
    if (!workbook)
      OpenStringListInEditor(lines.get(), "Distance Data");
    else if (FileExists(options->FileName))
      OpenFileWithDefaultApp(options->FileName);
  } catch (const std::exception& e) {
    UI().ShowMessage(std::string("Application error when exporting distance data: ") + e.what());
  }
}

bool TV_DistDataExplorer::SaveSession() {
  const TD_InputDistdata* d = Data();
  if (!d) return false;
  QFileDialog dlg(this, QStringLiteral("Please Choose a name for your Kest Data Session file"),
                  Q(DialogInitialDir(FSaveFolder.toStdString())));
  dlg.setObjectName(QStringLiteral("SaveDialog"));
  dlg.setOption(QFileDialog::DontUseNativeDialog);
  dlg.setAcceptMode(QFileDialog::AcceptSave);
  dlg.setNameFilter(QStringLiteral("Kest Session file (*.kdsx *.kst)"));
  dlg.selectFile(QStringLiteral("*.kdsx"));
  // Cancelling returns false, the same answer as a failed save, so a caller can tell that no
  // session was written.
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return false;
  const std::string file = DistSessionFileName(dlg.selectedFiles().first().toStdString());
  // Kept as soon as the name is chosen, so the next dialog starts in this folder even if the save
  // fails.
  FSaveFolder = Q(ExtractFilePath(file));
  StoreProperties();
  TPleaseWait wait;
  wait.SetCaption("Please Wait .... ");
  wait.SetAction("Saving Distance Data Session File");
  wait.Show();
  const bool saved = d->SaveSession(file);
  wait.Hide();
  return saved;
}

void TV_DistDataExplorer::EditTaxaGroups() {
  TD_InputDistdata* d = Data();
  if (!d) return;
  auto* dlg = ActiveData().ObjectAs<TTaxaGpsDlg>(adoTaxaGpsDlg);
  // Modal: the user's edits are finished when this returns, and the dirty mark tells whether there
  // were any.
  if (dlg) dlg->exec();
  if (d->OtuInfos && d->OtuInfos->IsDirty) {
    try {
      RefreshSelection();
    } catch (const std::exception& e) {
      UI().ShowMessage(e.what());
    }
    // Reached after a failed refresh too, since the exception is shown and swallowed above; the
    // same change is not refreshed a second time.
    d->OtuInfos->IsDirty = false;
  }
  DataGrid->viewport()->update();
  // The dialog may have added the first group or removed the last one.
  UpdateGroupCommands();
}

void TV_DistDataExplorer::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  if (const QScreen* s = screen()) ChooseCheckImages(s->logicalDotsPerInch());
  TVS_DistDataExplorer* vs = View();
  // Fills a view state whose precision is still negative from the window's current settings.
  // Initialize sets the precision before a new window is shown.
  if (vs && vs->Precision < 0) {
    vs->Precision = Precision;
    vs->DispGroupNames = ShowGpNamesItem->isChecked();
    vs->ShowOnlySelected = ShowSelTaxaItem->isChecked();
    UpdatePrecisionButtons();
    DataGrid->SetDefaultColWidth(4 * DataGrid->fontMetrics().horizontalAdvance('W') + 2);
    DataGrid->SetDefaultRowHeight(RowHeight());
    UpdateNameColumnWidth();
  }
  Activated();
}

void TV_DistDataExplorer::changeEvent(QEvent* e) {
  QMainWindow::changeEvent(e);
  // The event also comes when the window loses activation, so the state has to be tested.
  if (e->type() == QEvent::ActivationChange && isActiveWindow()) Activated();
}

void TV_DistDataExplorer::Activated() {
  TVS_DistDataExplorer* vs = View();
  // Columns are sized at the first activation only, so widths set by the user survive switching
  // between windows.
  if (vs && !vs->ColumnWidthsDone) {
    AutoSizeColumns();
    vs->ColumnWidthsDone = true;
  }
  RebuildWindowsMenu(WindowsMenu, this);
  UpdateGroupCommands();
  DataGrid->viewport()->update();
}

void TV_DistDataExplorer::ChooseCheckImages(double screenPixelsPerInch) {
  const int size = DistCheckImageSize(screenPixelsPerInch);
  // An unchanged size skips the measuring; showEvent calls this at every showing.
  if (size == FCheckImageSize) return;
  FCheckImageSize = size;
  DataGrid->SetDefaultRowHeight(RowHeight());
  UpdateNameColumnWidth();
  DataGrid->viewport()->update();
}

int TV_DistDataExplorer::RowHeight() const {
  // The text height of "W" + 4, with room for the check image.
  return std::max(DataGrid->fontMetrics().height() + 4, FCheckImageSize + 2);
}

// Takes the item's own context, else that of the first menu holding it, else the window's. By
// &Name in the popup has none and neither has its menu, so it gives the window's page; By &Group
// Name in the Display menu gives the display page. 0 stands for not set.
int TV_DistDataExplorer::HelpContextOf(const QAction* item) const {
  const auto contextOf = [](const QObject* o) { return o ? o->property("helpContext").toInt() : 0; };
  if (const int own = contextOf(item)) return own;
  if (item)
    for (const QObject* holder : item->associatedObjects())
      if (qobject_cast<const QMenu*>(holder))
        if (const int menu = contextOf(holder)) return menu;
  return kHelpWindow;
}

void TV_DistDataExplorer::ShowContextHelp() {
  const auto* menu = qobject_cast<const QMenu*>(QApplication::activePopupWidget());
  // With no menu open, or no item highlighted in it, the null item leads to the window's page.
  ShowHelpPage(HelpTopicForContext(HelpContextOf(menu ? menu->activeAction() : nullptr)));
}

bool TV_DistDataExplorer::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F1 &&
      qobject_cast<QMenu*>(watched)) {
    ShowContextHelp();
    // Stops the key here, so the menu does not handle it as well.
    return true;
  }
  return QMainWindow::eventFilter(watched, e);
}

void TV_DistDataExplorer::LoadStoredProperties() {
  const TIniPropStorage& ini = FStoredProperties;
  // Returns false for a missing key or a text Qt cannot read, and the caller then keeps the font
  // it has.
  const auto storedFont = [&ini](const char* key, QFont& font) {
    const QString text = Q(ini.ReadString(key, ""));
    return !text.isEmpty() && font.fromString(text);
  };
  QFont grid;
  if (storedFont("DataGrid.Font", grid)) DataGrid->setFont(grid);
  // The dialog font starts as the grid's and is replaced below only if one of its own was stored.
  FFontDialogFont = DataGrid->font();
  QFont dialog;
  if (storedFont("FontDialog.Font", dialog)) FFontDialogFont = dialog;
  FSaveFolder = Q(ini.ReadString("SaveDialog.InitialDir", ""));
}

void TV_DistDataExplorer::StoreProperties() {
  // Groups the three writes into one update; every BeginUpdate needs its EndUpdate.
  FStoredProperties.BeginUpdate();
  FStoredProperties.WriteString("DataGrid.Font", DataGrid->font().toString().toStdString());
  FStoredProperties.WriteString("FontDialog.Font", FFontDialogFont.toString().toStdString());
  FStoredProperties.WriteString("SaveDialog.InitialDir", FSaveFolder.toStdString());
  FStoredProperties.EndUpdate();
}

void TV_DistDataExplorer::closeEvent(QCloseEvent* e) {
  // Closing only hides the window. It keeps its state and stays owned by the active data, which
  // decides when it is destroyed.
  e->ignore();
  hide();
}

// Null while no explorer exists; callers must test it.
TV_DistDataExplorer* ActiveDistDataExplorer() {
  return gExplorer;
}

namespace {

void OpenExplorer(bool fromSession) {
  TActiveData& active = ActiveData();
  TD_InputDistdata* data = D_InputDistData();
  TVS_DistDataExplorer* view = VS_DistDataExplorer();
  if (!data || !view) return;
  auto window = std::make_unique<TV_DistDataExplorer>();
  // The unique_ptr is moved away two lines on, so the rest of the function works through this
  // plain pointer.
  TV_DistDataExplorer* explorer = window.get();
  // Set before SetObject: if that destroys an earlier explorer, the destructor finds another
  // window here and leaves the pointer alone.
  gExplorer = explorer;
  active.SetObject(adoDistDataExplorer, MakeActiveDataObject(std::move(window)));
  if (fromSession) {
    explorer->show();
    explorer->SizeGridToData();
    // A session without a stored precision keeps the window's own.
    explorer->Precision = view->Precision >= 0 ? view->Precision : explorer->Precision;
    view->ApplyToExplorer(*explorer);
    explorer->AverageMenu->menuAction()->setVisible(true);
    // Comes after ApplyToExplorer, so the widths are measured with the restored settings.
    explorer->AutoSizeColumns();
    // Restoring the session's view is no change of the user's: closing must not offer to save it.
    explorer->DisplayChanged = false;
  } else {
    // Records the untouched window's settings first; Initialize then sets its own starting values
    // over them.
    view->CaptureFromExplorer(*explorer);
    explorer->Initialize();
    explorer->show();
  }
  active.Hooks.ExplorerChanges = [] {
    TDataExplorerChanges changes;
    // Looked up at each call instead of captured, so the hook stays valid after the window is gone
    // and then returns the default changes.
    if (const TV_DistDataExplorer* e = ActiveDistDataExplorer()) {
      changes.SubsetChanged = e->SelectionChanged;
      changes.ViewChanged = e->DisplayChanged;
    }
    return changes;
  };
  // data is captured as a plain pointer, so the hook must not be called after the data is freed.
  // With throughExplorer the user picks the file and fileName is not used.
  active.Hooks.SaveSession = [data](bool throughExplorer, const std::string& fileName) {
    if (TV_DistDataExplorer* e = ActiveDistDataExplorer(); e && throughExplorer) {
      return e->SaveSession();
    }
    return data->SaveSession(fileName);
  };
}

}  // namespace

void RegisterDistDataExplorer() {
  RegisterDistExplorerOpener(&OpenExplorer);
  RegisterAnalysisLauncher(lkDistDataGroupMeans, [](TDistTreeDlgOption operation, TProcessPack&) {
    // Without an open explorer the launch does nothing.
    if (TV_DistDataExplorer* e = ActiveDistDataExplorer())
      e->ShowDistDataGroupMeans(DistDataGroupMeanCode(operation));
  });
}

}  // namespace kest
