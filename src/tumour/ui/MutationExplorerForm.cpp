/*
 * Builds the mutation explorer window and runs its gene search. A search starts a worker thread
 * that shares RequestState with the window; a polling timer takes the reply out under a lock, and
 * a single-shot timer ends the wait if none comes. Genes found go to GeneEntries, which the grid
 * is painted from, and a click in the link column opens the gene's alignment in the detail window.
 * The constructor builds actions, then menus, then pages, since each step uses what the earlier
 * ones made. Closing only hides the window, so its data lasts until it is destroyed.
 */
#include "tumour/ui/MutationExplorerForm.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>
#include <filesystem>

#include "analysis/CommandWindows.h"
#include "core/HelpFiles.h"
#include "core/IniPropStorage.h"
#include "core/PascalRtl.h"
#include "core/UIServices.h"
#include "core/VersionInfo.h"
#include "core/ui/AboutBox.h"
#include "core/ui/ActionLookup.h"
#include "core/ui/DrawMenuItems.h"
#include "core/ui/GridColumnResizer.h"
#include "core/ui/MultiStageProgressForm.h"
#include "core/ui/QtText.h"
#include "explorers/ui/SeqDataExplorer.h"
#include "shell/ActiveData.h"
#include "shell/ui/WindowsMenu.h"
#include "tumour/ui/MutationDetailViewForm.h"
#include "tumour/ui/MutationDialogs.h"

namespace kest {

namespace {

// Set by the constructor and cleared by the destructor, so it points to a living window or is
// null.
TMutationExplorerForm* gExplorer = nullptr;

const QColor kOddRowColor(233, 233, 233);
const QColor kEvenRowColor(248, 248, 247);
const QColor kFocusRowColor(23, 133, 166);

}  // namespace

// The host is built on first use with empty members, so callers test its functions before calling
// them. RegisterMutationExplorer fills it and has to run before the explorer is created, or the
// window gets no owner.
TMutationExplorerHost& MutationExplorerHost() {
  static TMutationExplorerHost host;
  return host;
}

TMutationExplorerForm* MutationExplorerForm() {
  return gExplorer;
}

TMutationExplorerForm* EnsureMutationExplorerForm() {
  // The result of new is not kept here because the constructor stores itself in gExplorer. With an
  // owner, the Qt parent deletes the window.
  if (!gExplorer) new TMutationExplorerForm(MutationExplorerHost().MainWindow);
  return gExplorer;
}

TMutationExplorerForm::TMutationExplorerForm(QWidget* owner) : QMainWindow(owner) {
  gExplorer = this;
  // Closing must only hide the window: the genes and predictions stay, and
  // EnsureMutationExplorerForm hands out the same object again.
  setAttribute(Qt::WA_DeleteOnClose, false);
  // A widget with a parent would otherwise be able to sit inside it; the flag keeps this one a
  // top-level window.
  if (owner) setWindowFlag(Qt::Window, true);
  setWindowTitle(QStringLiteral("Mutation Explorer"));
  resize(1019, 664);
  // The user's size of the last run.
  const int storedHeight = FSizeStore.ReadInteger("Height", 0);
  const int storedWidth = FSizeStore.ReadInteger("Width", 0);
  // Both values must be positive. A missing one reads as 0, so a stored height of 800 without a
  // width leaves the size at 1019 x 664.
  if (storedHeight > 0 && storedWidth > 0) resize(storedWidth, storedHeight);
  // The actions come first because BuildMenus looks them up by name, and Action does not accept a
  // name that is not registered yet.
  BuildActions();
  BuildMenus();
  BuildPages();
  auto* status = statusBar();
  FStatus0 = new QLabel(QStringLiteral("Ready"));
  FStatus0->setMinimumWidth(400);
  FStatus1 = new QLabel(QStringLiteral("Displaying 0 Predictions"));
  FStatus1->setMinimumWidth(50);
  status->addWidget(FStatus0);
  status->addWidget(FStatus1, 1);

  // The poll timer repeats until it is stopped, while the timeout timer fires once. Neither runs
  // yet; StartGeneSearchWait starts them as a pair.
  GeneSearchTimer = new QTimer(this);
  GeneSearchTimer->setInterval(VorelPollMs());
  connect(GeneSearchTimer, &QTimer::timeout, this, [this] { GeneSearchTimerTimer(); });
  GeneSearchTimeoutTimer = new QTimer(this);
  GeneSearchTimeoutTimer->setSingleShot(true);
  GeneSearchTimeoutTimer->setInterval(VorelTimeoutMs());
  connect(GeneSearchTimeoutTimer, &QTimer::timeout, this, [this] { GeneSearchTimeOutTimerTimer(); });
  ResponseQueueTimer = new QTimer(this);
  ResponseQueueTimer->setInterval(250);
  connect(ResponseQueueTimer, &QTimer::timeout, this, [this] { ResponseQueueTimerTimer(); });
  ResultsQueueTimeoutTimer = new QTimer(this);
  ResultsQueueTimeoutTimer->setSingleShot(true);
  // No interval is set here, so whoever starts this timer has to give one.
  connect(ResultsQueueTimeoutTimer, &QTimer::timeout, this, [this] { ResultsQueueTimeoutTimerTimer(); });

  PageControl->setCurrentWidget(GeneSearchPage);
  UpdateStatus("Idle");
  EnsureDetailView();
  ProgressWindow = new TMultiStageProgressForm(this);
  ProgressWindow->hide();
  FindDialog = new TVorelSearchDlg(this);
  // Shared ownership lets a worker finish with the state after this window is gone. It must exist
  // before the first search and is locked unconditionally in the destructor.
  RequestState = std::make_shared<TVorelRequestState>();
  UpdateActionStates();
  if (owner) {
    const QRect o = owner->frameGeometry();
    // Centres the window on its owner. For an owner frame of 1200 x 800 at (0, 0) the centre is
    // (599, 399), and a window of 1019 x 664 moves to (90, 67).
    move(o.center() - QPoint(width() / 2, height() / 2));
  }
  WindowTray().AddWindowToTray(this, false);
  OwnerDrawWindowMenus(this);
}

void TMutationExplorerForm::StoreSize() {
  // The two writes are bracketed as one update, so height and width are stored as a pair.
  FSizeStore.BeginUpdate();
  FSizeStore.WriteInteger("Height", height());
  FSizeStore.WriteInteger("Width", width());
  FSizeStore.EndUpdate();
}

TMutationExplorerForm::~TMutationExplorerForm() {
  if (gExplorer == this) gExplorer = nullptr;
  // A hidden window stored its size in hideEvent already. One still visible must do it here,
  // because the base class destructors no longer reach this class's hideEvent.
  if (isVisible()) StoreSize();
  WindowTray().RemoveWindowFromTray(this);
  // The detail window goes first, while the members of this form still exist.
  if (MutationDetailViewForm()) delete MutationDetailViewForm();
  for (const std::string& f : FilesToDelete) {
    // The error_code overload does not throw for a file that is gone or locked, so one failed
    // removal neither stops the others nor lets an exception leave the destructor.
    std::error_code ec;
    std::filesystem::remove(f, ec);
  }
  // Workers still running keep the request state alive; what they hand over now is dropped.
  {
    std::lock_guard<std::mutex> lock(RequestState->VorelUploadLock);
    RequestState->VorelUploadStopped = true;
  }
  // The upload lock was released at the end of its block, so the two locks are never held together
  // here. The flag and the clearing share one lock, so no result can slip in between them.
  std::lock_guard<std::mutex> lock(RequestState->VorelGeneSearchLock);
  RequestState->VorelGeneSearchDiscarded = true;
  RequestState->VorelGeneSearchResults.clear();
}

std::string TMutationExplorerForm::GetTrayCaption() const {
  // The count is read at each call, so three predictions give "Mutation Explorer - 3
  // prediction(s)".
  return Format("Mutation Explorer - %d prediction(s)", static_cast<int64_t>(PredictionCount()));
}

// Creates the action as a child of the window and files it under its name, which is also its
// object name. Names must be unique: a second use would replace the map entry while the first
// action lives on. An empty key sets no shortcut and an empty handler connects nothing.
QAction* TMutationExplorerForm::AddAction(const char* name, const char* caption, const char* hint,
                                          const QKeySequence& key, std::function<void()> handler) {
  auto* a = new QAction(QString::fromUtf8(caption), this);
  a->setObjectName(QString::fromLatin1(name));
  a->setToolTip(QString::fromUtf8(hint));
  a->setStatusTip(QString::fromUtf8(hint));
  if (!key.isEmpty()) {
    a->setShortcut(key);
    a->setShortcutContext(Qt::WindowShortcut);
  }
  if (handler) connect(a, &QAction::triggered, this, [handler] { handler(); });
  FActions[name] = a;
  // A shortcut works only for an action that belongs to a widget, so adding it to the window keeps
  // the key alive whether or not a menu shows the action.
  addAction(a);
  return a;
}

// Returns null for an unknown name. The assistant item of the Help menu is not found here either,
// since BuildMenus creates it without AddAction.
QAction* TMutationExplorerForm::FindAction(const char* name) const {
  const auto it = FActions.find(name);
  return it == FActions.end() ? nullptr : it->second;
}

QAction* TMutationExplorerForm::Action(const char* name) const {
  return ExpectAction(FindAction(name), *this, QString::fromLatin1(name));
}

void TMutationExplorerForm::BuildActions() {
  AddAction("ImportQueryDataFileAction", "&Import Query Data From File",
            "Import query mutation data from a text file", {},
            [this] { ImportQueryDataFileActionExecute(); });
  AddAction("GeneSearchAction", "&Search for a Gene", "Display the gene search form", {},
            [this] { GeneSearchActionExecute(); });
  AddAction("ExportExcelAction", "Export Table to &Excel File", "Export all records to an Excel file", {},
            [this] { ExportExcelActionExecute(); });
  AddAction("ExportCsvAction", "Export Table to a CSV File", "Export all records to a CSV file", {},
            [this] { ExportCSVActionExecute(); });
  // Quit closes this window only; the program goes on and the explorer is kept hidden.
  AddAction("QuitAction", "&Quit", "Quit the mutation diagnosis", {}, [this] { close(); });
  AddAction("CopyAction", "&Copy to Clipboard", "Copy selected data to the clipboard", QKeySequence("Ctrl+C"),
            [this] { CopyActionExecute(); });
  AddAction("SelectAllAction", "Select &All", "Select all data in the grid", QKeySequence("Ctrl+A"),
            [this] { SelectAllActionExecute(); });
  AddAction("ClearTableAction", "&Clear Table", "Clear all data from the table", {},
            [this] { ClearTableActionExecute(); });
  AddAction("ShowDetailViewAction", "Show &Details View", "Display the detail view window", {},
            [this] { ShowDetailViewActionExecute(); });
  AddAction("ShowSDEAction", "Sequence Data &Explorer",
            "Display the Sequence Data Explorer if a sequence alignment has been activated", {},
            [this] { ShowSDEActionExecute(); });
  AddAction("IncreasePrecisionAction", "&Increase Precision", "Increase the number of decimals displayed", {},
            [this] { IncreasePrecisionActionExecute(); });
  AddAction("DecreasePrecisionAction", "&Decrease Precision", "Decrease the number of decimals displayed", {},
            [this] { DecreasePrecisionActionExecute(); });
  AddAction("BestFitColsAction", "&Resize Columns to Best-fit", "Resize all columns for best fit", {},
            [this] { BestFitColsActionExecute(); });
  AddAction("FindAction", "&Find...", "Search by keyword", QKeySequence("Ctrl+F"),
            [this] { FindActionExecute(); });
  AddAction("FindNextAction", "Find &Next", "Find the next item matching the current search query keyword",
            QKeySequence(Qt::Key_F3), [this] { FindNextActionExecute(); });
  // Qt flips a checkable action before it emits triggered, so the handlers of both toggles read
  // the new state from isChecked.
  AddAction("ToggleDetailsOnTopAction", "&Keep Detail View On Top",
            "Toggle between keeping the detail view always on top or not", {},
            [this] { ToggleDetailsOnTopActionExecute(); })
      ->setCheckable(true);
  AddAction("ShowToolbarAction", "&Show Toolbar", "Toggle the display of the toolbar", {}, [this] {
    ShowToolbar1Click();
  })->setCheckable(true);
  AddAction("HelpAction", "&Contents", "Display user documentation", QKeySequence(Qt::Key_F1),
            [] { ShowHelpPage("Mutation_Explorer.htm"); });
  AddAction("AboutAction", "&About", "Display the about window", {}, [this] { AboutItemClick(); });
}

void TMutationExplorerForm::BuildMenus() {
  QMenuBar* bar = menuBar();
  // An empty name stands for a separator. The same QAction object is added to several menus and
  // the tool bar, so one setEnabled call changes each place it is shown.
  const auto add = [this](QMenu* m, std::initializer_list<const char*> names) {
    for (const char* n : names) {
      if (!*n)
        m->addSeparator();
      else
        m->addAction(Action(n));
    }
  };
  add(bar->addMenu(QStringLiteral("&File")), {"ImportQueryDataFileAction", "GeneSearchAction",
                                              "ExportExcelAction", "ExportCsvAction", "", "QuitAction"});
  add(bar->addMenu(QStringLiteral("&Edit ")), {"CopyAction", "SelectAllAction", "ClearTableAction"});
  add(bar->addMenu(QStringLiteral("&View")), {"GeneSearchAction", "ShowDetailViewAction", "ShowSDEAction"});
  add(bar->addMenu(QStringLiteral("&Format")),
      {"IncreasePrecisionAction", "DecreasePrecisionAction", "BestFitColsAction"});
  add(bar->addMenu(QStringLiteral("&Search")), {"FindAction", "FindNextAction"});
  add(bar->addMenu(QStringLiteral("&Options")), {"ToggleDetailsOnTopAction", "ShowToolbarAction"});
  FWindowsMenu = bar->addMenu(QStringLiteral("&Windows"));
  FWindowsMenu->setObjectName(QStringLiteral("WindowsMenuItem"));
  FollowOpenWindows(FWindowsMenu, this);
  QMenu* help = bar->addMenu(QStringLiteral("&Help "));
  add(help, {"HelpAction", "AboutAction"});
  QAction* assistant = help->addAction(QStringLiteral("Ask &Kest Assistant"));
  assistant->setObjectName(QStringLiteral("MenuItem23"));
  connect(assistant, &QAction::triggered, this, [this] { MenuItem23Click(); });

  ToolBar1 = addToolBar(QStringLiteral("ToolBar1"));
  ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  for (const char* n : {"ImportQueryDataFileAction",
                        "ExportExcelAction",
                        "ExportCsvAction",
                        "",
                        "CopyAction",
                        "SelectAllAction",
                        "",
                        "IncreasePrecisionAction",
                        "DecreasePrecisionAction",
                        "ClearTableAction",
                        "BestFitColsAction",
                        "",
                        "FindAction",
                        "FindNextAction",
                        "",
                        "GeneSearchAction",
                        "HelpAction",
                        "",
                        "ToggleDetailsOnTopAction",
                        "ShowDetailViewAction",
                        "ShowSDEAction"}) {
    if (!*n)
      ToolBar1->addSeparator();
    else
      ToolBar1->addAction(Action(n));
  }
}

void TMutationExplorerForm::BuildPages() {
  PageControl = new QTabWidget(this);
  PageControl->setObjectName(QStringLiteral("PageControl"));
  setCentralWidget(PageControl);

  GeneSearchPage = new QWidget;
  GeneSearchPage->setObjectName(QStringLiteral("GeneSearchPage"));
  auto* gl = new QVBoxLayout(GeneSearchPage);
  auto* panel = new QWidget;
  panel->setObjectName(QStringLiteral("Panel1"));
  auto* pl = new QHBoxLayout(panel);
  // The label, edit field and button share one row above the grid; the edit field alone stretches
  // with the window.
  auto* label = new QLabel(
      QStringLiteral("Search By  Gene Name, Gene  Product, or RefSeq ID ( mRNA ID or  Peptide ID) "));
  label->setObjectName(QStringLiteral("Label1"));
  Edit1 = new QLineEdit;
  Edit1->setObjectName(QStringLiteral("Edit1"));
  SearchBtn = new QPushButton(QStringLiteral("&Search"));
  SearchBtn->setObjectName(QStringLiteral("SearchBtn"));
  SearchBtn->setDefault(true);
  pl->addWidget(label);
  pl->addWidget(Edit1, 1);
  pl->addWidget(SearchBtn);
  gl->addWidget(panel);
  // Starts without rows. Column 3 carries the "Diagnose Variant" link and column 4 stays blank;
  // the painting, hover and click code all rely on the link being at index 3.
  GeneSearchDrawGrid = new QTableWidget(0, 5);
  GeneSearchDrawGrid->setObjectName(QStringLiteral("GeneSearchDrawGrid"));
  GeneSearchDrawGrid->setHorizontalHeaderLabels({"Gene Name", "Peptide ID", "Gene Product", "", ""});
  GeneSearchDrawGrid->verticalHeader()->hide();
  GeneSearchDrawGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  GeneSearchDrawGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  GeneSearchDrawGrid->setSelectionBehavior(QAbstractItemView::SelectItems);
  // Without tracking, move events would arrive only while a button is pressed. The filter sits on
  // the viewport because that is the widget that receives the grid's mouse events.
  GeneSearchDrawGrid->setMouseTracking(true);
  GeneSearchDrawGrid->viewport()->installEventFilter(this);
  QPalette pal = GeneSearchDrawGrid->palette();
  // The base colour fills the area below the last row, so the empty part of the grid matches the
  // odd rows.
  pal.setColor(QPalette::Base, kOddRowColor);
  GeneSearchDrawGrid->setPalette(pal);
  gl->addWidget(GeneSearchDrawGrid, 1);
  PageControl->addTab(GeneSearchPage, QStringLiteral("Gene Search"));

  PredictionDataPage = new QWidget;
  PredictionDataPage->setObjectName(QStringLiteral("PredictionDataPage"));
  auto* ppl = new QVBoxLayout(PredictionDataPage);
  BuildPredictionsGrid();
  ppl->addWidget(PredictionsDrawGrid);
  PageControl->addTab(PredictionDataPage, QStringLiteral("Predictions"));

  connect(SearchBtn, &QPushButton::clicked, this, [this] { SearchBtnClick(); });
  // Enter follows the same path as the button. The test keeps it from starting a second search
  // while one is waiting, as StartGeneSearchWait disables the button.
  connect(Edit1, &QLineEdit::returnPressed, this, [this] {
    if (SearchBtn->isEnabled()) SearchBtnClick();
  });
  connect(GeneSearchDrawGrid, &QTableWidget::cellClicked, this,
          [this](int row, int col) { GeneSearchDrawGridClick(row, col); });
  connect(GeneSearchDrawGrid, &QTableWidget::currentCellChanged, this, [this] { PaintGeneRows(); });
  // Connected only after both tabs exist: adding the first tab already changes the current page,
  // and the handler writes to FStatus1, which the constructor makes after this method.
  connect(PageControl, &QTabWidget::currentChanged, this, [this] { PageControlChange(); });
}

QString TMutationExplorerForm::StatusPanelText(int panel) const {
  // Any panel number other than 0 gives the second label.
  return panel == 0 ? FStatus0->text() : FStatus1->text();
}

void TMutationExplorerForm::UpdateStatus(const std::string& text) {
  // Two spaces are put in front as a margin, so StatusPanelText(0) returns "  Idle" after
  // UpdateStatus("Idle").
  FStatus0->setText(Q("  " + text));
}

// Locks the commands that would change or read the table while a query file is processed. The find
// commands and the two toggles are left as they are.
void TMutationExplorerForm::DisableActions() {
  for (const char* n :
       {"DecreasePrecisionAction", "IncreasePrecisionAction", "ExportExcelAction", "ExportCsvAction",
        "ClearTableAction", "ImportQueryDataFileAction", "GeneSearchAction", "BestFitColsAction"})
    Action(n)->setEnabled(false);
  // Selected rows count from 1 and no selection gives -1, so a value above 0 means there is
  // something to copy.
  Action("CopyAction")->setEnabled(SelectionTop() > 0);
  Action("SelectAllAction")->setEnabled(false);
}

void TMutationExplorerForm::EnableActions() {
  for (const char* n :
       {"DecreasePrecisionAction", "IncreasePrecisionAction", "ExportExcelAction", "ExportCsvAction",
        "ClearTableAction", "ImportQueryDataFileAction", "ToggleDetailsOnTopAction", "ShowToolbarAction",
        "FindAction", "FindNextAction", "BestFitColsAction", "GeneSearchAction"})
    Action(n)->setEnabled(true);
  Action("CopyAction")->setEnabled(SelectionTop() > 0);
  Action("SelectAllAction")->setEnabled(true);
  // Runs last on purpose: it turns the table commands off again when the gene page is in front, so
  // the loop above decides only for the predictions page.
  UpdateActionStates();
}

// Matches the commands to the page in front and to the data at hand. The export actions appear in
// both loops and the second one decides, so they end up enabled on the predictions page only.
// GeneSearchAction is not touched here.
void TMutationExplorerForm::UpdateActionStates() {
  for (const char* n :
       {"DecreasePrecisionAction", "IncreasePrecisionAction", "ExportExcelAction", "ExportCsvAction",
        "ImportQueryDataFileAction", "ToggleDetailsOnTopAction", "ShowToolbarAction"})
    Action(n)->setEnabled(true);
  const bool predictions = PageControl->currentWidget() == PredictionDataPage;
  for (const char* n : {"FindAction", "FindNextAction", "ClearTableAction", "BestFitColsAction",
                        "SelectAllAction", "ExportExcelAction", "ExportCsvAction"})
    Action(n)->setEnabled(predictions);
  // Copying is only switched off here. On the predictions page its state is kept, since it depends
  // on the selection and not on the page.
  if (!predictions) Action("CopyAction")->setEnabled(false);
  Action("ShowDetailViewAction")->setEnabled(true);
  TMutationDetailViewForm* detail = MutationDetailViewForm();
  // Either loaded data or an alignment opened through the detail window is enough. Tested for null
  // first, because this also runs at times when no detail window exists.
  Action("ShowSDEAction")->setEnabled(detail && (ActiveData().HasActiveData() || detail->AlignmentOpened));
}

void TMutationExplorerForm::EnsureDetailView() {
  // Calling this again is harmless: an existing window keeps its place and state. Callers use
  // MutationDetailViewForm() right afterwards without a null test.
  if (MutationDetailViewForm()) return;
  auto* detail = new TMutationDetailViewForm(this);
  // A detail window made late starts with the number of decimals already chosen in the explorer.
  detail->Precision = Precision;
  const QRect screen = QApplication::primaryScreen() ? QApplication::primaryScreen()->availableGeometry()
                                                     : QRect(0, 0, 1920, 1080);
  // Places the window to the right of the explorer, or over it if it would pass the screen edge.
  // With the explorer at 0 and 1019 wide, right() is 1018 and left becomes 1028; a 400 wide detail
  // window ends at 1428, which fits 1920 but not 1366, where left becomes 10.
  int left = frameGeometry().right() + 10;
  if (left + detail->width() > screen.width()) left = frameGeometry().left() + 10;
  detail->move(left, 20);
  detail->hide();
}

void TMutationExplorerForm::SetGeneTabVisible(bool visible) {
  PageControl->setTabVisible(PageControl->indexOf(GeneSearchPage), visible);
}

void TMutationExplorerForm::GeneSearchActionExecute() {
  SetGeneTabVisible(true);
  PageControl->setCurrentWidget(GeneSearchPage);
  // Needed even though PageControlChange does the same: no change signal comes when the gene page
  // is already in front.
  UpdateActionStates();
}

void TMutationExplorerForm::ImportQueryDataFileActionExecute() {
  // The count of finished replies starts again before a file is chosen, so it is reset even if the
  // user cancels.
  RepliesDone = 0;
  std::string fileName;
  // An installed chooser replaces the built-in dialog. Both report a cancelled choice as an empty
  // name, which ends the command below.
  if (MutationExplorerHost().ChooseQueryFile) {
    fileName = MutationExplorerHost().ChooseQueryFile();
  } else {
    QFileDialog dialog(this, QStringLiteral("Please select a text file with coordinate info"),
                       QDir::currentPath());
    dialog.setObjectName(QStringLiteral("QueryFileDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
      fileName = dialog.selectedFiles().first().toStdString();
  }
  if (fileName.empty()) return;
  // Checked before DisableActions, so a rejected file leaves the commands as they were.
  if (!ValidateQueryFile(fileName)) return;
  try {
    DisableActions();
    StartCaching(fileName, true);
  } catch (const std::exception& e) {
    UI().ShowMessage("Error encountered during POST: " + std::string(e.what()));
  }
}

void TMutationExplorerForm::ShowDetailViewActionExecute() {
  EnsureDetailView();
  TMutationDetailViewForm* detail = MutationDetailViewForm();
  // show() alone would leave a minimised window minimised.
  if (detail->isMinimized()) detail->showNormal();
  detail->show();
}

void TMutationExplorerForm::ShowSDEActionExecute() {
  QWidget* sde = SeqDataExplorer();
  // The action can be enabled by an opened alignment alone, so the window and the active data are
  // tested again here; without either, nothing happens.
  if (!sde || !ActiveData().HasActiveData()) return;
  if (sde->isMinimized()) sde->showNormal();
  sde->show();
  sde->raise();
  sde->activateWindow();
}

void TMutationExplorerForm::ToggleDetailsOnTopActionExecute() {
  TMutationDetailViewForm* detail = MutationDetailViewForm();
  if (!detail) return;
  const bool onTop = Action("ToggleDetailsOnTopAction")->isChecked();
  // Changing a window flag hides the window in Qt. Its visibility is therefore read before and
  // restored after, and a hidden detail window stays hidden.
  const bool shown = detail->isVisible();
  detail->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
  if (shown) detail->show();
  // With the flag gone, the explorer is brought back in front of the detail window.
  if (!onTop) raise();
}

void TMutationExplorerForm::ShowToolbar1Click() {
  // Both toggles start unchecked while the tool bar starts visible: the first use keeps it shown.
  ToolBar1->setVisible(Action("ShowToolbarAction")->isChecked());
}

void TMutationExplorerForm::AboutItemClick() {
  TAboutBox box(this, {});
  box.setWindowTitle(Q("About Kest-MD (Build#: " + GetBuildString() + ")"));
  box.exec();
}

void TMutationExplorerForm::MenuItem23Click() {
  const std::string url = VorelAssistantUrl();
  // An empty address means the setting is missing, so the user is told its name and no browser is
  // opened.
  if (url.empty()) {
    UI().ShowMessage("The address of the Kest assistant is not set (setting KEST_VOREL_ASSISTANT_URL)");
    return;
  }
  QDesktopServices::openUrl(QUrl(Q(url)));
}

void TMutationExplorerForm::PageControlChange() {
  if (PageControl->currentWidget() == GeneSearchPage) {
    // Focus is moved only in a visible window; page changes made while it is hidden leave the
    // focus alone.
    if (isVisible()) Edit1->setFocus();
    FStatus1->setText(QStringLiteral("Displaying %1 query result(s)   ").arg(GeneSearchDrawGrid->rowCount()));
  } else {
    FStatus1->setText(QStringLiteral("Displaying %1 prediction(s)   ").arg(Predictions.size()));
  }
  UpdateActionStates();
}

void TMutationExplorerForm::closeEvent(QCloseEvent* event) {
  // The detail window is a window of its own and would stay on the screen without its explorer.
  if (TMutationDetailViewForm* detail = MutationDetailViewForm()) detail->hide();
  QMainWindow::closeEvent(event);
}

// Runs for every way of hiding, closing included, so the size is stored here and not in
// closeEvent.
void TMutationExplorerForm::hideEvent(QHideEvent* event) {
  if (TMutationDetailViewForm* detail = MutationDetailViewForm()) detail->hide();
  StoreSize();
  QMainWindow::hideEvent(event);
}

bool TMutationExplorerForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == GeneSearchDrawGrid->viewport() && event->type() == QEvent::MouseMove) {
    const auto* me = static_cast<QMouseEvent*>(event);
    const QModelIndex idx = GeneSearchDrawGrid->indexAt(me->position().toPoint());
    // The row is compared with GeneEntries because a new search empties that list while the old
    // rows stay in the grid. With five rows and no entries, row 2 shows the plain arrow.
    const bool link = idx.isValid() && idx.column() == 3 && idx.row() < static_cast<int>(GeneEntries.size());
    GeneSearchDrawGrid->viewport()->setCursor(link ? Qt::PointingHandCursor : Qt::ArrowCursor);
  }
  // The event is passed on, so the filter changes the cursor without taking the move away from the
  // grid.
  return QMainWindow::eventFilter(watched, event);
}

// Gene search.

void TMutationExplorerForm::SearchBtnClick() {
  // Only the copy used for the query is changed: " brca1 " is sent as "BRCA1", and the edit field
  // keeps what was typed.
  const std::string term = UpperCase(Trim(Edit1->text().toStdString()));
  if (term.empty()) {
    UI().ShowMessage("Please enter a valid search term");
    UpdateStatus("Idle");
    return;
  }
  try {
    // The old genes go at once, before the term is classified. Links of the previous result stop
    // working from here on, since hover and click test against this list.
    GeneEntries.clear();
    UpdateStatus("Sending request to server...");
    std::string value;
    // The kind picks the query and value receives the text to send. gskNone means the term cannot
    // be searched; the repaint then blanks the rows whose genes were just cleared.
    const TGeneSearchKind kind = GeneSearchKindOf(term, value);
    if (kind == gskNone) {
      PaintGeneRows();
      UI().ShowMessage("Search term must have at least 4 characters");
      UpdateStatus("Idle");
      return;
    }
    const std::string url = VorelGeneSearchUrl(kind, value);
    ProgressWindow->Start();
    ProgressWindow->StartNewOperation("Sending request to the server", "");
    ProgressWindow->show();
    {
      // The shared state is reset before the worker starts. An old result would otherwise be taken
      // for the answer to this search, and the discard flag left by a timeout would still be set.
      std::lock_guard<std::mutex> lock(RequestState->VorelGeneSearchLock);
      RequestState->VorelGeneSearchDiscarded = false;
      RequestState->VorelGeneSearchResults.clear();
      RequestState->VorelGeneSearchFailures.clear();
    }
    // The wait begins before the thread, so the timeout also covers its start. If a later step
    // throws, the handler below undoes it.
    StartGeneSearchWait();
    auto thread = std::make_unique<TGeneSearchThread>(RequestState);
    // The address must be set before Start, which takes ownership: thread is empty after the move.
    thread->Url = url;
    UpdateStatus("Sending request to the server");
    TGeneSearchThread::Start(std::move(thread));
  } catch (const std::exception& e) {
    // Works also when the exception came before the wait began, since stopping an idle timer does
    // nothing.
    StopGeneSearchWait();
    ProgressWindow->SetIdle();
    ProgressWindow->hide();
    PaintGeneRows();
    UI().ShowMessage("An error occurred when querying the server: " + std::string(e.what()));
    UpdateStatus("Idle");
  }
}

void TMutationExplorerForm::StartGeneSearchWait() {
  // Both intervals are read anew for each search, so the values set in the constructor are only
  // the first ones.
  GeneSearchTimer->setInterval(VorelPollMs());
  GeneSearchTimeoutTimer->setInterval(VorelTimeoutMs());
  GeneSearchTimer->start();
  GeneSearchTimeoutTimer->start();
  SearchBtn->setEnabled(false);
  // A query file cannot be imported while a gene search is waiting; StopGeneSearchWait gives the
  // command back.
  Action("ImportQueryDataFileAction")->setEnabled(false);
}

// Common end of a search, reached after a result, a failure, a timeout or an exception. It may be
// called twice without harm.
void TMutationExplorerForm::StopGeneSearchWait() {
  GeneSearchTimer->stop();
  GeneSearchTimeoutTimer->stop();
  SearchBtn->setEnabled(true);
  SearchBtn->setDefault(true);
  // With predictions loaded the status text is left alone, as it may belong to them.
  if (Predictions.empty()) UpdateStatus("Idle");
  Action("ImportQueryDataFileAction")->setEnabled(true);
}

// Looks for a reply at each tick. Data is only moved out under the lock; windows are opened after
// it is released. A message window runs its own event loop, in which the timeout handler could ask
// for the same mutex on the same thread.
void TMutationExplorerForm::GeneSearchTimerTimer() {
  std::unique_ptr<TEzidSearchResult> result;
  std::vector<std::string> failures;
  {
    std::lock_guard<std::mutex> lock(RequestState->VorelGeneSearchLock);
    if (!RequestState->VorelGeneSearchResults.empty()) {
      // The first result is used and any others are dropped with the clear.
      result = std::move(RequestState->VorelGeneSearchResults.front());
      RequestState->VorelGeneSearchResults.clear();
      RequestState->VorelGeneSearchDiscarded = false;
    }
    // The swap empties the shared list, so a failure is seen by one tick only.
    failures.swap(RequestState->VorelGeneSearchFailures);
  }
  // A result wins over failures found in the same tick, and of several failures the first is
  // shown. With neither, the next tick looks again.
  if (result) {
    ProgressWindow->SetIdle();
    ProgressWindow->hide();
    ShowGeneSearchResults(*result);
  } else if (!failures.empty()) {
    GeneSearchFailed(failures.front());
  }
}

void TMutationExplorerForm::GeneSearchTimeOutTimerTimer() {
  {
    std::lock_guard<std::mutex> lock(RequestState->VorelGeneSearchLock);
    // The flag tells the shared state that nobody waits any more, so a late reply is not kept for
    // the next search. SearchBtnClick clears it again.
    RequestState->VorelGeneSearchDiscarded = true;
    RequestState->VorelGeneSearchResults.clear();
  }
  StopGeneSearchWait();
  ProgressWindow->SetIdle();
  ProgressWindow->hide();
  // The message comes last, after the timers are stopped and the button is enabled, so no further
  // tick arrives while it is open.
  UI().ShowMessage("Gene search timed Out: the server has not responded");
}

// Fills the grid from a reply. GeneEntries is expected to be empty, which SearchBtnClick has seen
// to; the entries are appended and not replaced.
void TMutationExplorerForm::ShowGeneSearchResults(const TEzidSearchResult& result) {
  // A reply's damaged elements are told once, by the handler that ends the search.
  if (!result.ParseMessages().empty()) {
    std::string text;
    // Several messages are joined by line breaks into one window, with no break before the first.
    for (const std::string& m : result.ParseMessages()) text += (text.empty() ? "" : "\n") + m;
    UI().ShowMessage(text);
  }
  if (result.numResults() == 0) {
    StopGeneSearchWait();
    UpdateStatus("Idle");
    UI().ShowMessage("No results were found for the given query");
    return;
  }
  // The entries are copied because the poll handler owns the result and frees it when it returns.
  for (int i = 0; i < result.numResults(); ++i) GeneEntries.push_back(*result.GetEntry(i));
  // The rows must exist before painting, as PaintGeneRows goes by the row count of the grid and
  // not by the number of genes.
  GeneSearchDrawGrid->setRowCount(result.numResults());
  PaintGeneRows();
  FitGeneColumns();
  FStatus1->setText(QStringLiteral("Displaying %1 result(s)  ").arg(result.numResults()));
  UpdateStatus("Idle");
  UpdateActionStates();
  StopGeneSearchWait();
}

void TMutationExplorerForm::GeneSearchFailed(const std::string& message) {
  // The text is also kept in GeneSearchError, so it can still be read after the message window is
  // closed.
  GeneSearchError = "Oops! An error occurred when querying the server: " + message;
  UI().ShowMessage(GeneSearchError);
  UpdateStatus("Idle");
  StopGeneSearchWait();
  ProgressWindow->SetIdle();
  ProgressWindow->hide();
}

// Writes text, colours and font of each cell from GeneEntries and the current cell. It can be
// called at any time: missing items are created, existing ones reused, and rows beyond the genes
// become blank.
void TMutationExplorerForm::PaintGeneRows() {
  QTableWidget* g = GeneSearchDrawGrid;
  // Without a current cell the row is -1, which matches no row, so nothing is highlighted.
  const int current = g->currentRow(), currentCol = g->currentColumn();
  // Keeps the grid's own change signals quiet while up to five items per row are rewritten; the
  // viewport update at the end redraws them together.
  g->blockSignals(true);
  for (int r = 0; r < g->rowCount(); ++r) {
    const bool has = r < static_cast<int>(GeneEntries.size());
    // With cell (2, 1) current the whole of row 2 is highlighted; with the link cell (2, 3)
    // current the row keeps its normal colour.
    const bool focus = r == current && currentCol != 3;
    for (int c = 0; c < 5; ++c) {
      QString text;
      if (has) {
        const TGeneEntry& e = GeneEntries[static_cast<size_t>(r)];
        if (c == 0) text = Q(e.GeneName);
        if (c == 1) text = Q(e.NpId);
        if (c == 2) text = Q(e.Product);
        if (c == 3) text = QStringLiteral("Diagnose Variant");
      }
      QTableWidgetItem* item = g->item(r, c);
      if (!item) {
        item = new QTableWidgetItem;
        // The table owns the item from here on and deletes it.
        g->setItem(r, c, item);
      }
      item->setText(text);
      // Grid rows count from 1 below the header: odd rows take the even colour here.
      item->setBackground(focus ? kFocusRowColor : ((r + 1) % 2 ? kEvenRowColor : kOddRowColor));
      QFont f = g->font();
      f.setBold(focus && c == currentCol);
      // The link is blue and underlined, but turns white in the highlighted row, where blue would
      // be hard to read.
      if (c == 3 && has) {
        f.setUnderline(true);
        item->setForeground(focus ? QColor(Qt::white) : QColor(0, 0, 255));
      } else {
        item->setForeground(focus ? QColor(Qt::white) : QColor(Qt::black));
      }
      item->setFont(f);
    }
  }
  g->blockSignals(false);
  g->viewport()->update();
}

void TMutationExplorerForm::FitGeneColumns() {
  // One sample per column sets its width. Starting from the header texts keeps a column from
  // becoming narrower than its title: "TP53" with 4 characters does not replace "Gene Name" with
  // 9, a name of 12 does. Lengths are counted in bytes.
  std::vector<std::string> samples = {"Gene Name", "Peptide ID", "Gene Product", "Diagnose Variant", ""};
  for (const TGeneEntry& e : GeneEntries) {
    if (e.GeneName.size() > samples[0].size()) samples[0] = e.GeneName;
    if (e.NpId.size() > samples[1].size()) samples[1] = e.NpId;
    if (e.Product.size() > samples[2].size()) samples[2] = e.Product;
  }
  TGridColumnResizer resizer;
  resizer.AutoSizeColumns(GeneSearchDrawGrid, samples);
}

void TMutationExplorerForm::GeneSearchDrawGridClick(int row, int col) {
  PaintGeneRows();
  // Clicks outside the link column, and on rows without a gene behind them, only repaint.
  if (col != 3 || row < 0 || row >= static_cast<int>(GeneEntries.size())) return;
  // A copy, so the two IDs stay valid if GeneEntries changes while the alignment is being opened.
  const TGeneEntry entry = GeneEntries[static_cast<size_t>(row)];
  try {
    EnsureDetailView();
    MutationDetailViewForm()->OpenGeneAlignment(entry.NmId, entry.NpId);
    UpdateActionStates();
  } catch (const std::exception& e) {
    UI().ShowMessage("An error occurred when activating the specified alignment: " + std::string(e.what()));
  }
  // Reached after success and after an error alike, so an override cursor set while opening does
  // not remain. Without one, the call does nothing.
  QApplication::restoreOverrideCursor();
}

void RegisterMutationExplorer(const TMutationExplorerHost& host) {
  // The host is copied and the factory reads it when the command runs, so a later registration
  // takes effect for the next window opened.
  MutationExplorerHost() = host;
  RegisterCommandWindowFactory(cwMutationDiagnosis, [](TCommandWindowRequest&) {
    TMdWelcomeForm welcome(MutationExplorerHost().MainWindow);
    // exec() blocks until the form is closed, so the form can live on the stack.
    welcome.exec();
  });
}

}  // namespace kest
