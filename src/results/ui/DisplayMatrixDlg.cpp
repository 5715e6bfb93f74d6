/*
 * Shows a results matrix in a table window where rows can be reordered, searched, averaged by
 * group, captioned and exported. The window holds the matrix with its row order and a view state
 * with precision and widths, and the delegate paints each cell from what the model returns. Both
 * must be set before the window is shown, because showEvent runs InitializeDisplay, which prepares
 * menus, precision and widths once. Commands change the matrix or view state first and then call
 * Repaint. The search hit is a display row, so commands that reorder rows turn it into an input
 * index and back.
 */
#include "results/ui/DisplayMatrixDlg.h"

#include "analysis/AnalysisInfo.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>
#include <cmath>
#include <filesystem>
#include <tuple>

#include "core/AnalysisCodes.h"
#include "core/ErrorReporting.h"
#include "core/ExcelWrite.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/SafeText.h"
#include "core/SearchQuery.h"
#include "core/UIServices.h"
#include "core/VersionInfo.h"
#include "core/ui/DrawMenuItems.h"
#include "core/ui/DrawingStylesQt.h"
#include "core/ui/HelpKey.h"
#include "core/ui/KestWindowInfo.h"
#include "core/ui/QtText.h"
#include "core/ui/SharedIcons.h"
#include "results/ui/CaptionWindow.h"
#include "results/ui/DisplayMatrixModel.h"
#include "results/ui/OutputMatrixDlg.h"
#include "shell/RememberedFolder.h"
#include "shell/ResultFileQuestion.h"
#include "shell/WindowFactories.h"
#include "shell/ui/WindowsMenu.h"

namespace kest {

// Shared by the windows of one program run: closeEvent stores the choice made for a matrix with
// groups, and InitializeDisplay applies it to the next such matrix.
bool TDisplayMatrixDlg::LastShowGroupNames = false;

namespace {

// Colours of the grid.
const QColor kAqua = ToQColor(0xFFFF00);
// The numbers hold blue in the high byte and red in the low one, as Pascal colours do, so 0x00FFFF
// is yellow and 0x0000FF below is red.
const QColor kYellow = ToQColor(0x00FFFF);
const QColor kSilver = ToQColor(0xC0C0C0);
const QColor kNavy = ToQColor(0x800000);
const QColor kRed = ToQColor(0x0000FF);
const QColor kBlue = ToQColor(0xFF0000);

// A failure must not leave a slot: it is shown and the window stays usable.
void Guarded(const std::function<void()>& command) {
  // An exception that IsQuietStop recognizes ends the command without a message.
  try {
    command();
  } catch (const std::exception& e) {
    if (!IsQuietStop(e)) UI().ShowErrorMessage(e.what());
  }
}

// The fixed row and column: painted here so the found row's name and column number can turn aqua.
class TMatrixHeader : public QHeaderView {
 public:
  TMatrixHeader(Qt::Orientation o, TDisplayMatrixDlg* dlg) : QHeaderView(o, dlg), FDlg(dlg) {}

 protected:
  void paintSection(QPainter* p, const QRect& rect, int section) const override {
    if (!rect.isValid()) return;
    // Both headers compare their section with the hit row, so with hit 3 the fourth row name and
    // the fourth column number are painted aqua together.
    const bool hit = section == FDlg->SearchHitRow();
    p->save();
    p->fillRect(rect, hit ? kAqua : palette().color(QPalette::Button));
    p->setPen(palette().color(QPalette::Mid));
    // QPainter draws an outline one pixel beyond the right and bottom of the rectangle, so it is
    // shrunk by one to stay inside the section.
    p->drawRect(rect.adjusted(0, 0, -1, -1));
    p->setPen(Qt::black);
    const QString text = model()->headerData(section, orientation(), Qt::DisplayRole).toString();
    if (orientation() == Qt::Vertical)
      p->drawText(rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
    else
      p->drawText(rect, Qt::AlignCenter, text);
    p->restore();
  }

 private:
  TDisplayMatrixDlg* FDlg;
};

}  // namespace

// Paints a cell in layers, each covering the one before: background, colour for a small test value
// or an invalid one, text, and last the focus frame. The model supplies the text and the facts
// about the value, and this class only picks colours and alignment.
class TDisplayMatrixDelegate : public QStyledItemDelegate {
 public:
  TDisplayMatrixDelegate(TDisplayMatrixDlg* dlg, TDisplayMatrixModel* model)
      : QStyledItemDelegate(dlg), D(dlg), M(model) {}

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const TD_DisplayMatrix& m = *D->FMatrix;
    const int row = index.row();
    const int col = index.column();
    const bool selected = option.state & QStyle::State_Selected;
    const bool focused = option.state & QStyle::State_HasFocus;
    QColor back = Qt::white;
    const int hit = D->FSearchHitRow;
    // In a square matrix only the half that holds the values is tinted for a hit. With lower-left
    // data, row 4 column 1 qualifies and row 1 column 4 does not, and the diagonal belongs to
    // neither half. In a matrix that is not square every cell qualifies.
    const bool valueSide = !m.IsSquare() || (m.isDataLowerLeft ? col < row : col > row);
    if (selected)
      back = option.palette.color(QPalette::Highlight);
    else if (hit >= 0 && (row == hit || col == hit) && valueSide)
      back = kAqua;
    p->save();
    p->fillRect(option.rect, back);
    bool invalid = false, se = false;
    double value = 0;
    // The last three arguments are filled by the call. They are used only when there is text, so a
    // blank cell keeps the background painted above.
    const QString text = M->CellText(row, col, invalid, se, value);
    if (!text.isEmpty()) {
      // Valid test values of at most 0.05 in size stand out, and this colour covers the aqua of a
      // hit: 0.03 turns yellow, -0.03 silver, 0.05 still counts and 0.051 does not. Selected cells
      // and standard errors are left out.
      if (m.IsTestResult && !invalid && !selected && !se && std::fabs(value) <= 0.05) {
        back = value < 0 ? kSilver : kYellow;
        p->fillRect(option.rect, back);
      }
      QColor font = Qt::black;
      if (selected || focused)
        font = Qt::white;
      else if (se)
        font = kNavy;
      // An invalid cell is filled anew over everything so far, and its text is centred, while
      // numbers are aligned right.
      if (invalid) {
        p->fillRect(option.rect, selected ? kBlue : kRed);
        p->setPen(Qt::white);
        p->drawText(option.rect, Qt::AlignCenter, text);
      } else {
        p->setPen(font);
        p->drawText(option.rect.adjusted(0, 0, -2, 0), Qt::AlignRight | Qt::AlignVCenter, text);
      }
    }
    if (focused) {
      p->setPen(QPen(Qt::black, 1, Qt::DotLine));
      p->drawRect(option.rect.adjusted(0, 0, -1, -1));
    }
    p->restore();
  }

 private:
  TDisplayMatrixDlg* D;
  TDisplayMatrixModel* M;
};

TDisplayMatrixDlg::TDisplayMatrixDlg(QWidget* parent) : QMainWindow(parent) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(Q(VersionCaptionPrefix() + ": Distance Explorer"));
  resize(656, 376);
  setMinimumSize(375, 203);
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // The actions come first because the tool bar, the search bar and the menus all take the same
  // QAction objects.
  BuildActions();
  BuildToolbar();
  BuildSearchBar();
  layout->addWidget(SearchBar);
  FGrid = new QTableView(central);
  // Matrix and view state are still empty here; their setters fill them later. Row labels come
  // through a callback, so the model shows the same text that searching and sorting use.
  FModel = new TDisplayMatrixModel(this, FMatrix, FViewState,
                                   [this](int r, bool withNumber) { return GetRowLabel(r, withNumber); });
  FGrid->setVerticalHeader(new TMatrixHeader(Qt::Vertical, this));
  FGrid->setHorizontalHeader(new TMatrixHeader(Qt::Horizontal, this));
  FGrid->setModel(FModel);
  FGrid->setItemDelegate(new TDisplayMatrixDelegate(this, FModel));
  FGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FGrid->setShowGrid(true);
  FGrid->verticalHeader()->setSectionsMovable(true);
  FGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  FGrid->verticalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
  // The filter on the grid catches the paging keys. The one on the header's viewport catches the
  // mouse, because the viewport, not the header, receives those events. Tracking is needed to get
  // moves without a pressed button, which change the cursor near the border.
  FGrid->installEventFilter(this);
  FGrid->verticalHeader()->viewport()->installEventFilter(this);
  FGrid->verticalHeader()->viewport()->setMouseTracking(true);
  layout->addWidget(FGrid);
  setCentralWidget(central);
  FStatus1 = new QLabel(QStringLiteral(" "), this);
  FStatus1->setFixedWidth(50);
  FStatus2 = new QLabel(QStringLiteral(" "), this);
  FStatus2->setMinimumWidth(500);
  statusBar()->addWidget(FStatus1);
  statusBar()->addWidget(FStatus2, 1);
  BuildMenus();
  AssignHelpContextsByCaption(this, {{"&File", 3545}, {"&Display", 3544}, {"&Average", 3543}});
  InstallHelpKey(this, 3542);
  // The selection model exists only once setModel has run, so this connection must come after it.
  // Setting another model later would bring a new selection model without this connection.
  connect(FGrid->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { UpdateStatus(); });
  connect(FGrid->verticalHeader(), &QHeaderView::sectionMoved, this, [this](int, int from, int to) {
    // The header only reports the drag; the matrix keeps the order, so the header goes back to identity.
    QHeaderView* h = FGrid->verticalHeader();
    // Without the blocker, moving the section back would emit sectionMoved and run this handler
    // again.
    const QSignalBlocker block(h);
    h->moveSection(to, from);
    // The hit is kept as an input index while the rows shift. With RowOrder {2, 0, 1} and the hit
    // on display row 0 the index is 2; after that row is dragged to the end the order is {0, 1,
    // 2}, and the hit returns on display row 2.
    const int hitInput = FSearchHitRow >= 0 ? FMatrix->RowOrder[FSearchHitRow] : -1;
    // Qt counts sections from 0 and MoveRow counts rows from 1, so a drag from section 0 to
    // section 2 becomes MoveRow(1, 3).
    FMatrix->MoveRow(from + 1, to + 1);
    RestoreHit(hitInput);
  });
  connect(FGrid->verticalHeader(), &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    // Below the last row logicalIndexAt returns -1, which makes this 0, a value MovePopupRow turns
    // away.
    FPopupRow = FGrid->verticalHeader()->logicalIndexAt(at) + 1;
    FPopupCol = 0;
    NamesPopup->popup(FGrid->verticalHeader()->mapToGlobal(at));
  });
  LoadStoredProperties();
  OwnerDrawWindowMenus(this);
}

// A font setting that is missing or that QFont cannot read leaves the font in use unchanged. The
// dialog's font starts as the grid's font and is replaced only by a stored one of its own, so the
// grid has to be handled first.
void TDisplayMatrixDlg::LoadStoredProperties() {
  const auto storedFont = [this](const char* key, QFont& font) {
    const QString text = Q(FStoredProperties.ReadString(key, ""));
    return !text.isEmpty() && font.fromString(text);
  };
  QFont grid;
  if (storedFont("DataGrid.Font", grid)) FGrid->setFont(grid);
  FFontDialogFont = FGrid->font();
  QFont dialog;
  if (storedFont("FontDialog.Font", dialog)) FFontDialogFont = dialog;
  FSaveFolder = FStoredProperties.ReadString("SaveDialog.InitialDir", "");
  FSaveFileName = FStoredProperties.ReadString("SaveDialog.FileName", "");
}

void TDisplayMatrixDlg::StoreProperties() {
  FStoredProperties.BeginUpdate();
  FStoredProperties.WriteString("DataGrid.Font", FGrid->font().toString().toStdString());
  FStoredProperties.WriteString("FontDialog.Font", FFontDialogFont.toString().toStdString());
  FStoredProperties.WriteString("SaveDialog.InitialDir", FSaveFolder);
  FStoredProperties.WriteString("SaveDialog.FileName", FSaveFileName);
  FStoredProperties.EndUpdate();
}

TDisplayMatrixDlg::~TDisplayMatrixDlg() {
  // Counterpart of AddWindowToTray in InitializeDisplay: the tray must not keep a pointer to a
  // deleted window.
  WindowTray().RemoveWindowFromTray(this);
}

// Builds each action once. Menus, tool bar and search buttons then share the object, so its
// enabled, checked and visible states agree wherever it appears.
void TDisplayMatrixDlg::BuildActions() {
  const auto make = [this](const char* caption, const char* hint, QKeySequence key = {}) {
    auto* a = new QAction(QString::fromUtf8(caption), this);
    a->setToolTip(QString::fromUtf8(hint));
    a->setStatusTip(QString::fromUtf8(hint));
    if (!key.isEmpty()) a->setShortcut(key);
    return a;
  };
  LowerLeftAction = make("LowerLeftAction", "Distances in lower left");
  UpperRightAction = make("UpperRightAction", "Distances in upper right");
  LowerLeftAction->setCheckable(true);
  UpperRightAction->setCheckable(true);
  ShowPairNamesAction = make("ShowPairNamesAction", "Show pair of taxa names");
  ShowPairNamesAction->setCheckable(true);
  IncPrecisionAction = make("&Increment Precision", "Increment the precision of distances");
  DecPrecisionAction = make("&Decrement Precision", "Decrease the precision of distances");
  ExportDataAction = make("ExportDataAction", "Export distances to a file");
  ExportExcelAction = make("&Excel", "Export distances to an Excel file");
  ExportToCsvAction = make("&CSV (comma separated values)", "Export distances to a CSV file");
  ExportToKestAction = make("&Kest", "Export distances to a Kest file");
  ExportTextAction = make("ExportTextAction", "Export distances to a text file");
  ShowCaptionAction = make("&Show Caption", "Display the Caption Builder window");
  ShowAnalysisSummaryAction = make("Show Analysis Summary", "Display analysis summary data");
  FindFirstAction =
      make("Find &First", "Search taxa names from the first row", QKeySequence(Qt::CTRL | Qt::Key_F));
  FindNextAction =
      make("Find &Next", "Search taxa names forward from the selected row", QKeySequence(Qt::Key_F3));
  FIndPreviousAction = make("Find &Previous", "Search taxa names backwards from the selected row",
                            QKeySequence(Qt::SHIFT | Qt::Key_F3));
  ActionToggleSearchTools = make("&Display Search Toolbar", "Toggle the display of the search toolbar",
                                 QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F3));
  ActionToggleSearchTools->setCheckable(true);
  HideSearchToolsAction = make("&Hide", "Hide the search toolbar");
  ActionSortByGroup = make("By &Group", "Sort taxa by group names");
  ActionSortAlphabetical = make("By &Name", "Sort taxa alphabetically by name");
  ActionMoveToBottom = make("Move to &Bottom", "Move the selected taxon to bottom");
  ActionMoveToTop = make("Move to &Top", "Move the selected taxon to the top");
  ActionSortByDistToFocalOtu =
      make("By &Distance to First Taxon", "Sort taxa by distance to the first taxon in the display");
  ActionRestoreInputOrder = make("By &Input Data Order", "Sort taxa by the original input data order");
  // Added to the window itself so that the search shortcuts do not depend on the search bar being
  // open.
  for (QAction* a : {FindFirstAction, FindNextAction, FIndPreviousAction, ActionToggleSearchTools})
    addAction(a);

  // Connected to triggered, which setChecked does not emit. InitializeDisplay can therefore set
  // the check marks without running SetLowerLeft.
  connect(LowerLeftAction, &QAction::triggered, this, [this] { SetLowerLeft(true); });
  connect(UpperRightAction, &QAction::triggered, this, [this] { SetLowerLeft(false); });
  // Toggled also fires on setChecked, so the menu item follows whichever control was used. The
  // item is tested for null because BuildMenus creates it later. The item itself reports back
  // through triggered, so the two do not call each other in a circle.
  connect(ShowPairNamesAction, &QAction::toggled, this, [this](bool on) {
    if (ShowPairNameItem) ShowPairNameItem->setChecked(on);
    UpdateStatus();
  });
  connect(IncPrecisionAction, &QAction::triggered, this, [this] { ChangePrecision(1); });
  connect(DecPrecisionAction, &QAction::triggered, this, [this] { ChangePrecision(-1); });
  connect(ExportDataAction, &QAction::triggered, this,
          [this] { ExportMatrix("XLSX: MS Excel workbook (2007+)"); });
  connect(ExportExcelAction, &QAction::triggered, this,
          [this] { ExportMatrix("XLSX: MS Excel workbook (2007+)"); });
  connect(ExportToCsvAction, &QAction::triggered, this,
          [this] { ExportMatrix("CSV: Comma-Separated-Values"); });
  connect(ExportToKestAction, &QAction::triggered, this, [this] { ExportMatrix("Kest format"); });
  connect(ExportTextAction, &QAction::triggered, this, [this] { ExportMatrix("Unformatted text"); });
  connect(ShowCaptionAction, &QAction::triggered, this, [this] { ShowCaption(); });
  connect(ShowAnalysisSummaryAction, &QAction::triggered, this, [this] {
    if (FMatrix && FMatrix->AnalysisSummary)
      OpenInEditor(*FMatrix->AnalysisSummary, "Analysis Summary");
    else
      UI().ShowMessage("Application Error: analysis summary is missing");
  });
  connect(FindFirstAction, &QAction::triggered, this, [this] { FindFirst(); });
  connect(FindNextAction, &QAction::triggered, this, [this] { FindNext(); });
  connect(FIndPreviousAction, &QAction::triggered, this, [this] { FindPrevious(); });
  // The checked state of this action is the one switch for the search bar: Hide and PrepareSearch
  // change that state rather than the widget, which keeps the check mark true to what is shown.
  connect(ActionToggleSearchTools, &QAction::toggled, this, [this](bool on) {
    SearchBar->setVisible(on);
    Repaint();
  });
  connect(HideSearchToolsAction, &QAction::triggered, this, [this] {
    if (SearchBar->isVisible()) ActionToggleSearchTools->setChecked(false);
  });
  connect(ActionSortByGroup, &QAction::triggered, this, [this] { SortRows(msByGroup); });
  connect(ActionSortAlphabetical, &QAction::triggered, this, [this] { SortRows(msByName); });
  connect(ActionSortByDistToFocalOtu, &QAction::triggered, this, [this] { SortRows(msByDistToFirst); });
  connect(ActionRestoreInputOrder, &QAction::triggered, this, [this] { SortRows(msInputOrder); });
  connect(ActionMoveToTop, &QAction::triggered, this, [this] { MovePopupRow(1); });
  // Rows count from 1 here, so NoOfRows is the last place. It is read when the action runs,
  // because no matrix is attached while the actions are built.
  connect(ActionMoveToBottom, &QAction::triggered, this, [this] { MovePopupRow(FMatrix->NoOfRows); });
}

void TDisplayMatrixDlg::BuildToolbar() {
  ToolBar = addToolBar(QStringLiteral("Matrix"));
  ToolBar->setIconSize(QSize(24, 24));
  ToolBar->setMovable(false);
  ToolBar->addAction(LowerLeftAction);
  ToolBar->addAction(UpperRightAction);
  ToolBar->addAction(ShowPairNamesAction);
  ToolBar->addSeparator();
  ToolBar->addAction(DecPrecisionAction);
  ToolBar->addAction(IncPrecisionAction);
  ToolBar->addSeparator();
  ToolBar->addAction(ExportDataAction);
  FExcelSeparator = ToolBar->addSeparator();
  ToolBar->addAction(ExportExcelAction);
  ToolBar->addAction(ExportToCsvAction);
  FNativeButton = ExportToKestAction;
  ToolBar->addAction(ExportToKestAction);
  ToolBar->addAction(ExportTextAction);
  ToolBar->addAction(ShowCaptionAction);
  ToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
  // The buttons show pictures (their hints say what they do); the actions keep their captions for the
  // menus and short texts for a toolbar shown with texts.
  const std::tuple<QAction*, const char*, const char*> buttons[] = {
      {LowerLeftAction, "LL", "matrix_lower_left"},
      {UpperRightAction, "UR", "matrix_upper_right"},
      {ShowPairNamesAction, "A-B", "matrix_pair_names"},
      {DecPrecisionAction, ".0-", "matrix_dec_precision"},
      {IncPrecisionAction, ".0+", "matrix_inc_precision"},
      {ExportDataAction, "Export", "matrix_export"},
      {ExportExcelAction, "XLSX", "matrix_xlsx"},
      {ExportToCsvAction, "CSV", "matrix_csv"},
      {ExportToKestAction, "Kest", "matrix_kest"},
      {ExportTextAction, "TXT", "matrix_text"},
      {ShowCaptionAction, "Caption", "matrix_caption"}};
  for (const auto& [action, text, picture] : buttons) {
    action->setIconText(QString::fromLatin1(text));
    QIcon icon;
    // The 24 pixel picture matches the tool bar's icon size, and the 48 pixel one lets QIcon stay
    // sharp on a screen with doubled pixels.
    for (const int side : {24, 48})
      icon.addPixmap(RenderResourceImage(QString::fromLatin1(picture), QSize(side, side)));
    action->setIcon(icon);
  }
}

void TDisplayMatrixDlg::BuildSearchBar() {
  SearchBar = new QWidget(this);
  auto* l = new QHBoxLayout(SearchBar);
  l->setContentsMargins(4, 2, 4, 2);
  l->addWidget(new QLabel(QStringLiteral("Search"), SearchBar));
  SearchEdit = new QLineEdit(SearchBar);
  l->addWidget(SearchEdit, 1);
  const std::pair<const char*, QAction*> buttons[] = {{"Find First", FindFirstAction},
                                                      {"Find Previous", FIndPreviousAction},
                                                      {"Find Next", FindNextAction},
                                                      {"&Hide", HideSearchToolsAction}};
  for (const auto& [text, action] : buttons) {
    auto* b = new QPushButton(QString::fromLatin1(text), SearchBar);
    // The object name is the caption without its shortcut mark, so "&Hide" becomes "Hide".
    b->setObjectName(QString::fromLatin1(text).remove(QLatin1Char('&')));
    // A button triggers the action instead of calling a method, so button, menu entry and shortcut
    // run the same code.
    connect(b, &QPushButton::clicked, action, &QAction::trigger);
    l->addWidget(b);
  }
  // The hit belonged to the previous text, so each edit clears it and takes its aqua off the grid.
  connect(SearchEdit, &QLineEdit::textChanged, this, [this] {
    FSearchHitRow = -1;
    Repaint();
  });
  connect(SearchEdit, &QLineEdit::returnPressed, this, [this] {
    if (!SearchEdit->text().isEmpty()) FindFirst();
  });
  SearchBar->hide();
}

void TDisplayMatrixDlg::BuildMenus() {
  QMenuBar* bar = menuBar();
  QMenu* file = bar->addMenu(QStringLiteral("&File"));
  ShowTitleItem = file->addAction(QStringLiteral("Show Input Data &Title"), this, [this] {
    UI().MessageDlg("", "Title: " + FMatrix->Title, mtInformation, {mbOK}, mbOK);
  });
  ShowDescriptionItem = file->addAction(QStringLiteral("Show Analysis &Description"), this, [this] {
    // Only the marker goes: the text of the line stays whole.
    for (int i = 0; i < FMatrix->Description.Count(); ++i) {
      // The marker is 8 characters long, so "[fsBold] Options" becomes "Options". The line is a
      // reference into the matrix's own Description, so the marker is gone for later uses of it as
      // well. One marker per line is removed.
      std::string& line = FMatrix->Description[i];
      const auto at = line.find("[fsBold]");
      if (at != std::string::npos) line = Trim(line.erase(at, 8));
    }
    OpenInEditor(FMatrix->Description, "Analysis options");
  });
  file->addAction(ShowAnalysisSummaryAction);
  FSaveSeparator = file->addSeparator();
  // The empty preset means that no format is chosen for the user before the dialog opens.
  SaveToFileItem =
      file->addAction(QStringLiteral("&Export/Print Distances. . ."), this, [this] { ExportMatrix(""); });
  file->addSeparator();
  ShowInvalidPairsItem = file->addAction(QStringLiteral("Show Invalid Distance Pairs List"), this,
                                         [this] { Guarded([this] { ShowInvalidPairs(); }); });
  file->addSeparator();
  QuitItem = file->addAction(QStringLiteral("&Quit Viewer"), this, [this] { close(); });

  QMenu* display = bar->addMenu(QStringLiteral("&Display"));
  ShowPairNameItem = display->addAction(QStringLiteral("Show &Pair Name"));
  ShowPairNameItem->setCheckable(true);
  connect(ShowPairNameItem, &QAction::triggered, this,
          [this](bool on) { ShowPairNamesAction->setChecked(on); });
  display->addSeparator();
  QMenu* sort = display->addMenu(QStringLiteral("&Sort Taxa"));
  sort->addAction(QStringLiteral("&Restore Input Order"), this, [this] { SortRows(msInputOrder); });
  sort->addAction(QStringLiteral("By &Name"), this, [this] { SortRows(msByName); });
  SortByGroupNameItem =
      sort->addAction(QStringLiteral("By &Group Name"), this, [this] { SortRows(msByGroup); });
  sort->addAction(ActionSortByDistToFocalOtu);
  display->addSeparator();
  ShowTaxaNamesItem = display->addAction(QStringLiteral("Show Names"));
  ShowGpNamesItem = display->addAction(QStringLiteral("Show &Group Names"));
  // Either choice changes the length of the row labels, so the names column is measured again
  // before the repaint; the value columns keep their width.
  for (QAction* a : {ShowTaxaNamesItem, ShowGpNamesItem}) {
    a->setCheckable(true);
    connect(a, &QAction::triggered, this, [this] {
      AdjustColumnWidths(true, false);
      Repaint();
    });
  }
  display->addSeparator();
  FontItem = display->addAction(QStringLiteral("Change &Font"), this, [this] {
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, FGrid->font(), this);
    if (!ok) return;
    FGrid->setFont(f);
    FFontDialogFont = f;
    // A new font changes the width of both names and numbers, so both are measured again.
    AdjustColumnWidths(true, true);
    Repaint();
  });

  QMenu* search = bar->addMenu(QStringLiteral("&Search"));
  search->addAction(FindFirstAction);
  search->addAction(FindNextAction);
  search->addAction(FIndPreviousAction);
  search->addAction(ActionToggleSearchTools);

  AverageMenu = bar->addMenu(QStringLiteral("&Average"));
  AvgAllItem = AverageMenu->addAction(QStringLiteral("&Overall"), this, [this] { ShowOverallAverage(); });
  FGroupItemsSeparator = AverageMenu->addSeparator();
  WithinGpsItem = AverageMenu->addAction(QStringLiteral("&Within Groups"));
  BetweenGpsItem = AverageMenu->addAction(QStringLiteral("Between Groups"));
  NetGpsItem = AverageMenu->addAction(QStringLiteral("&Net Between Groups"));
  for (QAction* a : {WithinGpsItem, BetweenGpsItem, NetGpsItem})
    connect(a, &QAction::triggered, this, [this, a] { Guarded([this, a] { GpsAvgItemClick(a); }); });

  CaptionItem = bar->addAction(QStringLiteral("Caption"));
  connect(CaptionItem, &QAction::triggered, this, [this] { ShowCaption(); });
  QMenu* windows = bar->addMenu(QStringLiteral("&Windows"));
  windows->setObjectName(QStringLiteral("WindowsMenu"));
  FollowOpenWindows(windows, this);
  QMenu* help = bar->addMenu(QStringLiteral("&Help "));
  help->addAction(QStringLiteral("&Contents"), this, [this] { ShowWindowHelp(this); });
  AskAssistantItem =
      help->addAction(QStringLiteral("Ask &Kest Assistant"), this, [] { OpenKestAssistant(); });

  NamesPopup = new QMenu(this);
  NamesPopup->addAction(ActionMoveToTop);
  NamesPopup->addAction(ActionMoveToBottom);
  NamesPopup->addAction(QStringLiteral("Restore &Input Data Order"), this,
                        [this] { SortRows(msInputOrder); });
  QMenu* popupSort = NamesPopup->addMenu(QStringLiteral("&Sort"));
  popupSort->addAction(ActionSortAlphabetical);
  popupSort->addAction(ActionSortByGroup);
  popupSort->addAction(ActionSortByDistToFocalOtu);
  popupSort->addAction(ActionRestoreInputOrder);
}

// The two setters can be called in either order: whichever comes second finds both objects and
// links the view state to the matrix. Both calls belong before the window is shown.
void TDisplayMatrixDlg::SetD_DisplayMatrix(std::unique_ptr<TD_DisplayMatrix> matrix) {
  FMatrix = std::move(matrix);
  if (FMatrix && FViewState) FMatrix->SetVS_DisplayMatrix(FViewState.get());
}

void TDisplayMatrixDlg::SetVS_DisplayMatrix(std::unique_ptr<TVS_DisplayMatrix> viewState) {
  FViewState = std::move(viewState);
  if (FMatrix && FViewState) FMatrix->SetVS_DisplayMatrix(FViewState.get());
}

// Call this after SetD_DisplayMatrix. The summary is stored in the matrix, and without one the
// lines are freed on return.
void TDisplayMatrixDlg::SetAnalysisSummary(std::unique_ptr<TStringList> lines) {
  if (FMatrix) FMatrix->AnalysisSummary = std::move(lines);
}

void TDisplayMatrixDlg::SetAnalysisInfo(std::unique_ptr<TAnalysisInfo> info) {
  FAnalysisInfo = std::move(info);
}

// The value is a mask with one bit per format; kExportCsv | kExportText, for example, leaves just
// the CSV and text actions. The general export entries disappear for any mask. InitializeDisplay
// may still hide the native format for a matrix too small for it, but does not bring a hidden one
// back.
void TDisplayMatrixDlg::SetAvailableExports(int bits) {
  FAvailableExports = bits;
  SaveToFileItem->setVisible(false);
  FSaveSeparator->setVisible(false);
  ExportDataAction->setVisible(false);
  FExcelSeparator->setVisible(false);
  ExportToKestAction->setVisible(bits & kExportNative);
  ExportToCsvAction->setVisible(bits & kExportCsv);
  ExportExcelAction->setVisible(bits & kExportExcel);
  ExportTextAction->setVisible(bits & kExportText);
}

bool TDisplayMatrixDlg::ShowNames() const {
  return ShowTaxaNamesItem->isChecked();
}
bool TDisplayMatrixDlg::ShowGroupNames() const {
  return ShowGpNamesItem->isChecked();
}
bool TDisplayMatrixDlg::ShowPairNames() const {
  // InitializeDisplay checks this action for all matrices and disables it for one that is not
  // square, so the checked state alone is not enough.
  return ShowPairNamesAction->isEnabled() && ShowPairNamesAction->isChecked();
}

std::string TDisplayMatrixDlg::GetTrayCaption() const {
  // The counts are held as doubles because Pascal's %n is a floating-point format; %.0n writes
  // them without decimals and with the thousands grouped.
  const double taxa = GetNoOfTaxa(), groups = GetNoOfGps();
  if (taxa > 0 && groups > 0) return Format("Matrix Display (%.0n taxa with %.0n groups)", taxa, groups);
  if (taxa > 0) return Format("Matrix Display (%.0n taxa)", taxa);
  if (groups > 0) return Format("Matrix Display (%.0n groups)", groups);
  return windowTitle().toStdString();
}

// Builds the text that display, search, sorting and width measuring share. Here r counts display
// rows from 1, while the matrix takes them from 0. Row 3 with name Human and group Apes gives "3.
// Human {Apes}" with both choices on, "3. Apes" with groups alone, and "3. " with neither.
std::string TDisplayMatrixDlg::GetRowLabel(int r, bool withNumber) const {
  std::string label = withNumber ? IntToStr(r) + ". " : "";
  const std::string name = FMatrix->GetRowName(r - 1);
  const std::string group = FMatrix->GetGroupName(r - 1);
  const bool names = ShowNames();
  // For a matrix without groups the menu item may be checked but is hidden, so its visibility is
  // tested as well.
  const bool groups = ShowGroupNames() && ShowGpNamesItem->isVisible();
  if (names && groups)
    label += name + (group.empty() ? "" : " {" + group + "}");
  else if (names)
    label += name;
  else if (groups)
    label += group;
  return label;
}

QString TDisplayMatrixDlg::StatusText(int panel) const {
  return panel == 0 ? FStatus1->text() : FStatus2->text();
}

void TDisplayMatrixDlg::AddFormObserver(IFormObserver* observer) {
  // The list does not own the observers, and a repeated registration is ignored, so each one hears
  // of a close once.
  if (std::find(FFormObservers.begin(), FFormObservers.end(), observer) == FFormObservers.end())
    FFormObservers.push_back(observer);
}

void TDisplayMatrixDlg::showEvent(QShowEvent* e) {
  // Runs ahead of the base class so that the window is complete when the event is handled. Show
  // events can come again; the Initialized flag makes the later calls return at once.
  InitializeDisplay();
  QMainWindow::showEvent(e);
}

void TDisplayMatrixDlg::InitializeDisplay() {
  if (!FMatrix || !FViewState || FViewState->Initialized) return;
  TD_DisplayMatrix& m = *FMatrix;
  const TDistType kind = m.ComputeType;
  const bool pairwise = kind == gdPairwise;
  const bool groupSquare = kind == gdBetweenGroupMean || kind == gdNetGroupMean;
  // The native format is offered only for a square matrix of at least three taxa or groups:
  // pairwise distances of 2 taxa hide the action, 3 keep it. ExportMatrix applies the same rule to
  // its dialog, so the two must be changed together.
  if ((pairwise && m.NoOfTaxa < 3) || kind == gdWithinGroupMean || kind == gdAvgDiversityWithinSubPops ||
      (groupSquare && m.NoOfGps < 3))
    FNativeButton->setVisible(false);
  ShowGpNamesItem->setChecked(true);
  ShowTaxaNamesItem->setChecked(true);
  ShowPairNamesAction->setChecked(true);
  if (!m.IsSquare())
    for (QAction* a : {ShowPairNamesAction, ShowPairNameItem, LowerLeftAction, UpperRightAction})
      a->setEnabled(false);
  // Averages need pairwise distances of three or more taxa; the values of a test are not averaged.
  AverageMenu->menuAction()->setVisible(pairwise && m.NoOfTaxa >= 3 && !m.IsTestResult);
  if (m.IsTestResult) {
    LowerLeftAction->setToolTip(Q(m.ValueCaption + " in lower left"));
    UpperRightAction->setToolTip(Q(m.ValueCaption + " in upper right"));
  }
  const bool hasGroups = m.HasGroups();
  ShowGpNamesItem->setVisible(hasGroups);
  SortByGroupNameItem->setVisible(hasGroups);
  // Counts distinct names and skips taxa without a group: "A", "", "A", "B" makes two groups, the
  // fewest for which the group averages are offered.
  std::set<std::string> groups;
  if (pairwise)
    for (int i = 0; i < m.GroupNames.Count(); ++i)
      if (!m.GroupNames[i].empty()) groups.insert(m.GroupNames[i]);
  const bool groupItems = pairwise && groups.size() >= 2;
  for (QAction* a : {WithinGpsItem, BetweenGpsItem, NetGpsItem, FGroupItemsSeparator})
    a->setVisible(groupItems);
  AvgAllItem->setEnabled(pairwise);
  LowerLeftAction->setChecked(m.isDataLowerLeft);
  UpperRightAction->setChecked(!m.isDataLowerLeft);
  // The number of decimals follows the smallest value: it is k + 2 for the first limit that v
  // passes. A value of 3 passes the first limit and gets 2 decimals; 0.05 passes 0.01 at k = 2 and
  // gets 4. Exactly 1 passes its limit, but exactly 0.1 does not and moves on to 4 decimals. A
  // value that passes none, such as 0, keeps 10.
  const double v = m.MinAbsValue;
  int p = 10;
  const double limits[] = {1,       0.1,      0.01,      0.001,      0.0001,
                           0.00001, 0.000001, 0.0000001, 0.00000001, 0.000000001};
  for (int k = 0; k < 10; ++k)
    if (k == 0 ? v >= limits[0] : v > limits[k]) {
      p = k + 2;
      break;
    }
  FViewState->Precision = p;
  FDisplayPrecision = p;
  DecPrecisionAction->setEnabled(p > 0);
  IncPrecisionAction->setEnabled(p < 10);
  // Replaces the check mark set above with the last choice made for a grouped matrix.
  if (hasGroups) ShowGpNamesItem->setChecked(LastShowGroupNames);
  FViewState->StatusTexts[1] = m.MethodText;
  FStatus2->setText(Q(m.MethodText));
  // Must be set before the current cell is chosen below: that runs UpdateStatus, which returns
  // early while this is false.
  FViewState->Initialized = true;
  FModel->Reset();
  AdjustColumnWidths(true, true);
  const int rowHeight = FGrid->fontMetrics().height() + 4;
  FGrid->verticalHeader()->setDefaultSectionSize(rowHeight);
  // Starts on the second row of the first column, which is the first cell with a value when the
  // data are in the lower left. With a single row the minimum gives row 0.
  if (FGrid->model()->rowCount() > 0) FGrid->setCurrentIndex(FModel->index(std::min(1, m.NoOfRows - 1), 0));
  WindowTray().AddWindowToTray(this, false);
  NotifyWindowOpened(this);
}

void TDisplayMatrixDlg::AdjustColumnWidths(bool names, bool values) {
  if (!FMatrix || !FViewState) return;
  const QFontMetrics fm(FGrid->font());
  if (values) {
    // The columns are sized for the largest absolute value with one decimal more than is shown:
    // 12.5 at precision 2 is measured as "12.500". The spare digit and the 14 pixels leave room
    // around shorter texts.
    const QString widest = QString::number(FMatrix->MaxAbsValue, 'f', FViewState->Precision + 1);
    FGrid->horizontalHeader()->setDefaultSectionSize(fm.horizontalAdvance(widest) + 6 + 8);
  }
  if (names) {
    int widest = 0;
    // Measures every label with its row number, so the cost grows with the number of rows. The
    // result replaces a width the user set by dragging the border.
    for (int r = 1; r <= FMatrix->NoOfRows; ++r)
      widest = std::max(widest, fm.horizontalAdvance(Q(GetRowLabel(r, true))));
    FViewState->NamesColumnWidth = widest + 12;
    FGrid->verticalHeader()->setFixedWidth(FViewState->NamesColumnWidth);
  }
}

// The refresh to call after a change to the matrix, the view state or the hit row. Grid and
// headers have viewports of their own, and updating one does not repaint the others.
void TDisplayMatrixDlg::Repaint() {
  FModel->Refresh();
  FGrid->viewport()->update();
  FGrid->verticalHeader()->viewport()->update();
  FGrid->horizontalHeader()->viewport()->update();
  UpdateStatus();
}

void TDisplayMatrixDlg::UpdateStatus() {
  if (!FMatrix || !FViewState || !FViewState->Initialized) return;
  const QModelIndex at = FGrid->currentIndex();
  std::string caption;
  std::string pair = " ";
  if (at.isValid()) {
    bool invalid = false, se = false;
    // A cell of a square matrix is blank on the diagonal and, when there are no standard errors,
    // in the half opposite the values. With lower-left data and no errors, row 1 column 4 is
    // blank; with errors that half holds them and the caption becomes StdErrCaption.
    const bool blank = FMatrix->IsSquare()
                           ? at.row() == at.column() ||
                                 (FMatrix->NoStdErr && (FMatrix->isDataLowerLeft ? at.column() > at.row()
                                                                                 : at.column() < at.row()))
                           : false;
    // Called for what it writes into se; the value itself is not needed for the status line.
    FMatrix->GetValue(at.row() + 1, at.column() + 1, invalid, se);
    if (!blank) caption = se ? FMatrix->StdErrCaption : FMatrix->ValueCaption;
    const int r = at.row() + 1;
    const int c = at.column() + 1;
    // Row and column are shown counting from 1, for example "[3,1] (Human-Mouse) / " followed by
    // the method text.
    pair = "[" + IntToStr(r) + "," + IntToStr(c) + "]";
    if (ShowPairNames() && FMatrix->IsSquare())
      pair += " (" + FMatrix->GetRowName(r - 1) + "-" + FMatrix->GetRowName(c - 1) + ")";
    pair += " / " + FMatrix->MethodText;
  }
  FViewState->StatusTexts[0] = caption;
  FViewState->StatusTexts[1] = pair;
  FStatus1->setText(Q(caption));
  FStatus2->setText(Q(pair));
}

// The view state holds the precision and the rest follows from it. An increment at 10 leaves the
// number alone but still refreshes. InitializeDisplay can start at 11, for a smallest value just
// above 0.000000001; from there an increment returns at once and a decrement works as usual.
void TDisplayMatrixDlg::ChangePrecision(int delta) {
  if (delta < 0)
    FViewState->DecPrecision();
  else if (FViewState->Precision < 10)
    FViewState->IncPrecision();
  else if (FViewState->Precision > 10)
    return;
  DecPrecisionAction->setEnabled(FViewState->Precision > 0);
  IncPrecisionAction->setEnabled(FViewState->Precision < 10);
  AdjustColumnWidths(false, true);
  FDisplayPrecision = FViewState->Precision;
  Repaint();
}

void TDisplayMatrixDlg::SetLowerLeft(bool lowerLeft) {
  // The two checkable actions are not in an exclusive group, so both marks are set by hand. This
  // comes before the early return because a click on the side already in use has just unchecked
  // its button.
  LowerLeftAction->setChecked(lowerLeft);
  UpperRightAction->setChecked(!lowerLeft);
  if (FMatrix->isDataLowerLeft == lowerLeft) return;
  FMatrix->isDataLowerLeft = lowerLeft;
  const QModelIndex at = FGrid->currentIndex();
  // Row and column trade places so that the same pair stays current: row 4 column 1 becomes row 1
  // column 4.
  if (at.isValid()) FGrid->setCurrentIndex(FModel->index(at.column(), at.row()));
  Repaint();
}

// Second half of a reordering: the caller saved the hit as an input index, and this finds the row
// where it now stands. An index of -1 means there was no hit. It repaints in both cases, so
// callers need no repaint of their own.
void TDisplayMatrixDlg::RestoreHit(int inputIndex) {
  FSearchHitRow = inputIndex >= 0 ? FMatrix->RowOrderIndexOf(inputIndex) : -1;
  Repaint();
}

void TDisplayMatrixDlg::SortRows(TMatrixSort how) {
  const int hitInput = FSearchHitRow >= 0 ? FMatrix->RowOrder[FSearchHitRow] : -1;
  try {
    // The labels are collected in the present display order and as the user sees them, but without
    // row numbers, which would otherwise lead the text.
    std::vector<std::string> labels;
    for (int r = 1; r <= FMatrix->NoOfRows; ++r) labels.push_back(GetRowLabel(r, false));
    FMatrix->SortRows(how, labels);
  } catch (const std::exception& e) {
    UI().ShowMessage(std::string("Application error when sorting items: ") + e.what());
  }
  // Also reached after a failed sort, so the hit is found again in whatever order the matrix then
  // has.
  RestoreHit(hitInput);
}

void TDisplayMatrixDlg::MovePopupRow(int to) {
  // FPopupRow is set when the names menu opens and counts from 1. A click below the last row left
  // 0 in it, and then nothing moves.
  if (FPopupRow < 1 || FPopupRow > FMatrix->NoOfRows) return;
  const int hitInput = FSearchHitRow >= 0 ? FMatrix->RowOrder[FSearchHitRow] : -1;
  FMatrix->MoveRow(FPopupRow, to);
  RestoreHit(hitInput);
}

// Looks for the query anywhere in the labels, ignoring case and beginning with the start row
// itself. The labels include the row number, so "12" finds row 12 as well as a name containing 12.
// A start outside the rows gives -1, which also covers an empty matrix.
int TDisplayMatrixDlg::SearchRows(const std::string& query, int start, bool forward) const {
  const int n = FMatrix->NoOfRows;
  if (start >= n || start < 0) return -1;
  const std::string q = UpperCase(query);
  for (int r = start; forward ? r < n : r >= 0; r += forward ? 1 : -1)
    if (UpperCase(GetRowLabel(r + 1, true)).find(q) != std::string::npos) return r;
  return -1;
}

int TDisplayMatrixDlg::FindQuery(const std::string& query, int start, bool forward) {
  int r = SearchRows(query, start, forward);
  const int last = FMatrix->NoOfRows - 1;
  if (r < 0) {
    bool asked = false;
    // A search that began at the very end of its direction has already seen every row, so no
    // second pass is offered and the caller gets -1 without a message. Otherwise the user is
    // asked, and "not found" appears after a fruitless second pass and after a refusal.
    if (forward && start != 0) {
      asked = true;
      if (AskYesNo("", "Query \"" + query + "\" not found. Do you want to go to the top and search again?"))
        r = SearchRows(query, 0, true);
    } else if (!forward && start != last) {
      asked = true;
      if (AskYesNo("",
                   "Query \"" + query + "\" not found. Do you want to go to the bottom and search again?"))
        r = SearchRows(query, last, false);
    }
    if (asked && r < 0) UI().ShowMessage("Query \"" + query + "\" not found.");
  }
  if (r >= 0) {
    // The hit is set before the row gets the focus, and the repaint afterwards colours it in grid
    // and headers.
    FSearchHitRow = r;
    FocusRow(r);
    Repaint();
  }
  return r;
}

bool TDisplayMatrixDlg::PrepareSearch(std::string& query) {
  // The old hit is dropped even if the search then does not take place.
  FSearchHitRow = -1;
  // Read before the bar is opened, so that SearchQueryGiven gets the state the user had when
  // giving the command.
  const bool wasVisible = SearchBar->isVisible();
  if (!wasVisible) ActionToggleSearchTools->setChecked(true);
  query = SearchEdit->text().toStdString();
  if (query.empty()) SearchEdit->setFocus();
  return SearchQueryGiven(query, wasVisible);
}

int TDisplayMatrixDlg::FocusedRow() const {
  const QModelIndex at = FGrid->currentIndex();
  return at.isValid() ? at.row() : -1;
}

void TDisplayMatrixDlg::FocusRow(int row) {
  const QModelIndex at = FGrid->currentIndex();
  // The column stays as it was; without a current cell the first one is taken.
  FGrid->setCurrentIndex(FModel->index(row, at.isValid() ? at.column() : 0));
}

void TDisplayMatrixDlg::FindFirst() {
  std::string q;
  if (!PrepareSearch(q)) return;
  // A forward search from row 0 never offers a second pass, so FindQuery stays silent and the
  // message comes from here.
  if (FindQuery(q, 0, true) < 0) UI().ShowMessage("Query \"" + q + "\" not found");
}

void TDisplayMatrixDlg::FindNext() {
  std::string q;
  if (!PrepareSearch(q)) return;
  const int last = FMatrix->NoOfRows - 1;
  const int focused = FocusedRow();
  // On the last row nothing is left below, so the question comes first and the search starts at
  // the top only after a yes.
  if (focused == last) {
    if (AskYesNo("", "Already at the last row. Do you want to search from the beginning?"))
      FindQuery(q, 0, true);
    return;
  }
  // Begins one row past the focus so the row just found is not found again: with 10 rows and row 4
  // focused the search starts at 5. Without a current cell, FocusedRow gives -1 and the search
  // starts at 0.
  FindQuery(q, focused < 0 ? 0 : std::min(focused + 1, last), true);
}

void TDisplayMatrixDlg::FindPrevious() {
  std::string q;
  if (!PrepareSearch(q)) return;
  const int last = FMatrix->NoOfRows - 1;
  const int focused = FocusedRow();
  if (focused == 0) {
    if (AskYesNo("", "Already at the first row. Do you want to search from the end?"))
      FindQuery(q, last, false);
    return;
  }
  // Mirror of FindNext: row 4 starts at 3, and without a current cell the search starts at the
  // last row.
  FindQuery(q, focused < 0 ? last : focused - 1, false);
}

void TDisplayMatrixDlg::ShowOverallAverage() {
  const double mean = FMatrix->OverallMean();
  // A mean that could not be calculated is reported as "n/c"; a valid one is written with the
  // decimals the grid shows at the moment.
  const std::string text = IsInvalidDist(mean)
                               ? std::string("n/c")
                               : QString::number(mean, 'f', FViewState->Precision).toStdString();
  UI().MessageDlg("", "The overall average is " + text, mtInformation, {mbOK}, mbOK);
}

void TDisplayMatrixDlg::GpsAvgItemClick(QObject* sender) {
  auto* action = qobject_cast<QAction*>(sender);
  if (!action) RaiseErrorMessage(kHelpContextNoPage, "Application Error: failed to detect computation type");
  const QString caption = action->text();
  // The caption decides the kind of average, so the menu texts are part of the logic. "Net Between
  // Groups" contains "Between Groups" and must be tested first, or net averages would open as
  // plain ones. An ampersand placed inside these words would stop them from matching.
  if (caption.contains(QLatin1String("Within Groups")))
    OpenGroupAverages(gdWithinGroupMean);
  else if (caption.contains(QLatin1String("Net Between Groups")))
    OpenGroupAverages(gdNetGroupMean);
  else if (caption.contains(QLatin1String("Between Groups")))
    OpenGroupAverages(gdBetweenGroupMean);
  else
    RaiseErrorMessage(kHelpContextNoPage, "Application Error: invalid call to GpsAvgItemClick");
}

// Computes group averages and opens them in a second window with a matrix of its own. The groups
// take the place of the taxa there: within-group averages fill a column of values, and the two
// between-group kinds fill a square matrix.
TDisplayMatrixDlg* TDisplayMatrixDlg::OpenGroupAverages(TDistType kind) {
  std::vector<std::string> groups;
  std::vector<double> within;
  PDistanceMatrix between = nullptr;
  FMatrix->ComputeGroupAverages(kind, groups, within, between);
  auto m = std::make_unique<TD_DisplayMatrix>();
  m->Title = FMatrix->Title;
  m->Description = FMatrix->Description;
  m->ValueCaption = FMatrix->ValueCaption;
  m->StdErrCaption = FMatrix->StdErrCaption;
  m->MethodText = FMatrix->MethodText;
  m->ComputeType = kind;
  m->SetNoOfGps(static_cast<int32_t>(groups.size()));
  for (std::size_t g = 0; g < groups.size(); ++g) m->SetName(static_cast<int32_t>(g), groups[g]);
  if (kind == gdWithinGroupMean)
    m->Values = within;
  else
    m->SetDistMatrix(between);
  // Names and values are in place before this call, and the window takes the matrix only when it
  // is complete.
  m->Initialize();
  auto* w = new TDisplayMatrixDlg(parentWidget());
  // Both setters must run before show, because the show event prepares the display from them.
  w->SetVS_DisplayMatrix(std::make_unique<TVS_DisplayMatrix>());
  w->SetD_DisplayMatrix(std::move(m));
  const char* title = kind == gdWithinGroupMean    ? ": Avg. within groups"
                      : kind == gdBetweenGroupMean ? ": Avg. Between groups"
                                                   : ": Net distance between groups (from Pairwise display)";
  w->setWindowTitle(Q(VersionCaptionPrefix() + title));
  // The new matrix was given no LegendGenerator, so the caption commands would have nothing to
  // show and are taken away.
  w->ShowCaptionAction->setVisible(false);
  w->ShowCaptionAction->setEnabled(false);
  w->CaptionItem->setVisible(false);
  w->AverageMenu->menuAction()->setVisible(false);
  w->show();
  w->AverageMenu->menuAction()->setVisible(false);
  return w;
}

void TDisplayMatrixDlg::ShowInvalidPairs() {
  TStringList list;
  std::vector<int32_t> counts;
  bool more = false;
  int32_t start = 1;
  try {
    // The first batch comes without a question, and each further one needs the user's consent. The
    // variables live outside the loop, so the list grows from round to round.
    do {
      FMatrix->ListInvalidPairs(more, start, list, counts);
    } while (more && list.Count() > 0 &&
             AskYesNo("", "Already found " + IntToStr(list.Count()) + " pairs. Would you like to see more?"));
  } catch (const std::exception&) {
    RaiseErrorMessage(kHelpContextNoPage, "Unable to show list of invalid distances", true);
  }
  if (list.Count() == 0) {
    UI().ShowMessage("No invalid distances detected");
    return;
  }
  // Added after the test for an empty list, because the summary puts lines of its own into it.
  FMatrix->AddInvalidCountsSummary(counts, list);
  OpenInEditor(list, "List of Invalid Distances");
}

void TDisplayMatrixDlg::ShowCaption() {
  std::string html;
  // A failing caption engine and a missing one end alike: the text is empty and the user sees the
  // same message.
  try {
    html = GenerateMatrixCaption(*FMatrix, windowTitle().toStdString());
  } catch (const std::exception&) {
    html.clear();
  }
  if (html.empty()) {
    UI().ShowMessage("Sorry. A caption has not been generated for this analysis :(");
    return;
  }
  // The caption window gets this window's parent, not this window, so it stays open when the
  // matrix is closed.
  ShowCaptionWindow(html, parentWidget());
}

// The preset picks the format the dialog starts with. The dialog is told what this matrix allows
// and returns the options, and Export turns these into a file for spreadsheets or into lines for
// the text editor. Exceptions from any of these steps end as one message.
void TDisplayMatrixDlg::ExportMatrix(const std::string& preset) {
  try {
    TD_DisplayMatrix& m = *FMatrix;
    const TDistType kind = m.ComputeType;
    const bool groupSquare = kind == gdBetweenGroupMean || kind == gdNetGroupMean;
    const bool column = kind == gdWithinGroupMean || kind == gdAvgDiversityWithinSubPops;
    TOutputMatrixDlg dlg(this);
    dlg.NoOfRows = m.NoOfRows;
    dlg.NoOfColumns = m.NoOfCols;
    dlg.SetHasStdErr(!m.NoStdErr);
    // Same rule as for the native button in InitializeDisplay, with the single-column results left
    // out as well.
    dlg.AllowKestFormat =
        !((kind == gdPairwise && m.NoOfTaxa < 3) || column || (groupSquare && m.NoOfGps < 3));
    dlg.IsColumnarData = column;
    dlg.AllowNegative = m.AllowNegative;
    dlg.Precision = FViewState->Precision;
    if (preset == "XLSX: MS Excel workbook (2007+)")
      dlg.SelectXlsxFormat();
    else if (!preset.empty())
      dlg.SelectFormat(preset);
    if (dlg.exec() != QDialog::Accepted) return;
    std::unique_ptr<TDistExportOptions> o = dlg.GetExportOptions();
    o->Title = m.Title;
    o->ValueColumnHeader = m.ValueCaption;
    o->StdErrColumnHeader = m.StdErrCaption;
    // A file in the private temporary folder would be lost when no application opens it.
    if (o->IsSpreadsheet() && !AskExportFileName(*o)) return;
    std::unique_ptr<TStringList> lines = m.Export(*o);
    // The matrix flags a failed export itself; stopping here keeps an incomplete result from being
    // opened.
    if (m.LastExportFailed) return;
    if (o->IsSpreadsheet()) {
      // Saved is what was asked for: an application to show the file is a help, its absence no error.
      std::string error;
      // The result only changes the wording in the status bar, because the file has been written
      // by then.
      const bool shown = TryOpenFileWithDefaultApp(o->FileName, error);
      statusBar()->showMessage(QString::fromStdString(
          "Saved as " + o->FileName + (shown ? std::string() : " (no application opened it)")));
    } else
      OpenInEditor(*lines, "Distance Data");
  } catch (const std::exception& e) {
    UI().ShowMessage(std::string("Application error when exporting results: ") + e.what());
  }
}

bool TDisplayMatrixDlg::AskExportFileName(TDistExportOptions& options) {
  // Beside the data file and named after it, unless the user saved elsewhere already.
  const std::string& data = FMatrix->DataFileName;
  // The data file "primates.dat" suggests "primates"; without a data file the trimmed title is
  // used, and "Distance Data" when that is empty too.
  const std::string title = !data.empty() ? ChangeFileExt(ExtractFileName(data), "") : Trim(FMatrix->Title);
  // With an error code, is_directory answers false for a folder that is gone or unreadable instead
  // of throwing, and the next choice is tried. An empty result names no folder.
  std::error_code ec;
  const std::string folder =
      !FSaveFolder.empty() && std::filesystem::is_directory(FSaveFolder, ec)      ? FSaveFolder
      : !data.empty() && std::filesystem::is_directory(ExtractFilePath(data), ec) ? ExtractFilePath(data)
                                                                                  : "";
  if (!AskResultFileName(title.empty() ? std::string("Distance Data") : title,
                         SpreadsheetFormatExtension(options.ExportFormat), options.FileName, folder))
    return false;
  // Remembered only once the question was answered. StoreProperties writes both on closing, so a
  // later window starts from this folder.
  FSaveFileName = options.FileName;
  FSaveFolder = ExtractFilePath(options.FileName);
  return true;
}

void TDisplayMatrixDlg::OpenInEditor(const TStringList& lines, const std::string& caption) {
  OpenStringListInEditor(&lines, caption);
}

// Settings are read from the widgets while these still exist, since the window is deleted after it
// closes. The choice of group names is kept only for a matrix with groups, so one without them
// does not overwrite it. Observers are told before the base class handles the event.
void TDisplayMatrixDlg::closeEvent(QCloseEvent* e) {
  StoreProperties();
  if (FMatrix && FMatrix->HasGroups()) LastShowGroupNames = ShowGpNamesItem->isChecked();
  NotifyWindowClosed(this);
  for (IFormObserver* o : FFormObservers) o->FormClosed(this);
  QMainWindow::closeEvent(e);
}

bool TDisplayMatrixDlg::eventFilter(QObject* watched, QEvent* e) {
  QHeaderView* names = FGrid->verticalHeader();
  const bool mouse = e->type() == QEvent::MouseMove || e->type() == QEvent::MouseButtonPress ||
                     e->type() == QEvent::MouseButtonRelease;
  if (mouse && watched == names->viewport() && FViewState) {
    // Within 5 pixels of the names column's border the mouse resizes the column instead of dragging rows.
    const auto* m = static_cast<QMouseEvent*>(e);
    // With a names column 120 pixels wide, an x from 115 to 125 counts as the border.
    const auto nearBorder = [&] { return std::abs(m->position().toPoint().x() - names->width()) <= 5; };
    switch (e->type()) {
      case QEvent::MouseMove:
        if (FViewState->ResizingNamesColumn) {
          const int x = m->position().toPoint().x();
          // Positions up to 15 are ignored, so the column keeps a width that can still be grabbed.
          if (x > 15) {
            FViewState->NamesColumnWidth = x;
            names->setFixedWidth(x);
          }
          return true;
        }
        names->viewport()->setCursor(nearBorder() ? Qt::SplitHCursor : Qt::ArrowCursor);
        // Row dragging is switched off near the border, or a press there would start to move a row
        // instead of the border.
        names->setSectionsMovable(!nearBorder());
        break;
      case QEvent::MouseButtonPress:
        if (m->button() == Qt::LeftButton && nearBorder()) {
          FViewState->ResizingNamesColumn = true;
          // Returning true keeps the press from the header, which would otherwise begin a
          // selection or a drag.
          return true;
        }
        break;
      case QEvent::MouseButtonRelease:
        if (FViewState->ResizingNamesColumn) {
          FViewState->ResizingNamesColumn = false;
          // The end of a drag refreshes the whole display for the new width.
          Repaint();
          return true;
        }
        break;
      default:
        break;
    }
  }
  if (watched == FGrid && e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    const bool paging = k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
    const QModelIndex at = FGrid->currentIndex();
    if (paging && at.isValid()) {
      // Shift or Ctrl with an arrow moves by a screenful: a 300 pixel viewport with rows of 20
      // gives 15 rows. The inner maximum prevents a division by zero when there is no row to
      // measure, and the outer one makes the step at least one row.
      const int rows = std::max(1, FGrid->viewport()->height() / std::max(1, FGrid->rowHeight(0)));
      const int cols = std::max(1, FGrid->viewport()->width() / std::max(1, FGrid->columnWidth(0)));
      int r = at.row();
      int c = at.column();
      switch (k->key()) {
        case Qt::Key_Left:
          c -= cols;
          break;
        case Qt::Key_Right:
          c += cols;
          break;
        case Qt::Key_Up:
          r -= rows;
          break;
        case Qt::Key_Down:
          r += rows;
          break;
        default:
          // Other keys with Shift or Ctrl go on to the grid unchanged.
          return QMainWindow::eventFilter(watched, e);
      }
      // A step past the edge stops at the edge: from row 4, going up 15 rows gives -11, which
      // becomes row 0.
      r = std::clamp(r, 0, FModel->rowCount() - 1);
      c = std::clamp(c, 0, FModel->columnCount() - 1);
      FGrid->setCurrentIndex(FModel->index(r, c));
      FGrid->scrollTo(FModel->index(r, c));
      // The key is used up here; passed on, it would make the grid move the current cell once
      // more.
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, e);
}

}  // namespace kest
