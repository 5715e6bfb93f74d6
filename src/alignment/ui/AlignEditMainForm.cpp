/*
 * Builds and runs the alignment editor window: a sequence grid, a page with its translation, and
 * the menus, tool bars and site box around them. Commands bound in BuildMenus run through a
 * wrapper that shows errors and then refreshes the grid and the command states; FCurrent is the
 * grid of the page in front. FASTA files load on a background thread and finish in a callback,
 * while the other formats finish before their loader returns. FSyncing, FSiteBoxGuard and
 * FClosingOrBusy keep signals, timer ticks and nested event loops out of half-done work. The entry
 * points at the end share one window, made on demand.
 */
#include "alignment/ui/AlignEditMainForm.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "alignment/AlignEditRules.h"
#include "alignment/AlignGridFiles.h"
#include "alignment/AlignGridSession.h"
#include "alignment/SiteHeader.h"
#include "alignment/clustalw/ClustalW.h"
#include "alignment/ui/AlignEditState.h"
#include "alignment/ui/AlignEditWelcomeDlg.h"
#include "alignment/ui/AlignGrid.h"
#include "alignment/ui/AlignGridFont.h"
#include "alignment/ui/TraceEditForm.h"
#include "core/DataFileFormats.h"
#include "core/IniPropStorage.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/PrivateFolder.h"
#include "core/ProgramPaths.h"
#include "core/RecentlyUsedFiles.h"
#include "core/RuntimeProgress.h"
#include "core/TextRoutines.h"
#include "core/UIServices.h"
#include "core/VersionInfo.h"
#include "core/WebDialogFiles.h"
#include "core/ui/ActionLookup.h"
#include "core/ui/ButtonPictures.h"
#include "core/ui/DrawMenuItems.h"
#include "core/ui/KestWindowInfo.h"
#include "core/ui/QtText.h"
#include "core/ui/SharedIcons.h"
#include "data/RawFastaLoader.h"
#include "formats/FormatConvertToKest.h"
#include "formats/KestAlignmentFileLoader.h"
#include "shell/ActiveData.h"
#include "shell/GlobalPreferences.h"
#include "shell/OptionsPageOpener.h"
#include "shell/SessionTest.h"
#include "shell/WindowFactories.h"
#include "shell/ui/ComponentState.h"
#include "shell/ui/WindowsMenu.h"

namespace kest {

namespace {

namespace fs = std::filesystem;

// Becomes null when the window is destroyed, which WA_DeleteOnClose brings about on closing.
// GetAlignEditMainForm then makes a new window instead of using a dead pointer.
QPointer<TAlignEditMainForm> GWindow;
// A writer's failure is shown and gives false.
bool Shown(const std::function<void()>& job) {
  try {
    job();
    return true;
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(e.what());
    return false;
  }
}

// The grid's files and sessions. The session keeps the aligner's settings as the user left them; a restored
// session's settings become the user's, as the editor's aligner would keep them.
TAlignEditFileHooks FileHooks() {
  // The hooks take the grid core and not the widget. The font is therefore read or applied only
  // when the core turns out to be a TAlignGrid; for another core the save uses a default font and
  // the restore drops the one it read. The three writers go through Shown, which turns a thrown
  // error into a message and false.
  TAlignEditFileHooks h;
  h.SaveSession = [](TAlignGridCore& grid, const std::string& fileName) {
    TClustalW clustal;
    clustal.LoadSettingsFromFile(ClustalSettingsPath());
    const auto* widget = dynamic_cast<const TAlignGrid*>(&grid);
    const TGridFont font = widget ? GridFontOf(*widget) : TGridFont();
    return SaveAlignmentSession(grid, font, clustal, fileName);
  };
  h.RestoreSession = [](TAlignGridCore& grid, const std::string& fileName) {
    TClustalW clustal;
    // The user's present settings are loaded first and handed to the restore. They are written
    // back only after it succeeds, so a failed restore leaves the settings file as it was. True
    // needs both: the session read and the settings written.
    clustal.LoadSettingsFromFile(ClustalSettingsPath());
    TGridFont font;
    if (!RestoreAlignmentSession(grid, font, clustal, fileName)) return false;
    if (auto* widget = dynamic_cast<TAlignGrid*>(&grid)) ApplyGridFont(*widget, font);
    return Shown([&] { clustal.SaveSettingsToFile(ClustalSettingsPath()); });
  };
  h.WriteNative = [](TAlignGridCore& grid, const std::string& f) {
    return Shown([&] { grid.WriteDataFile(f); });
  };
  h.WriteFasta = [](TAlignGridCore& grid, const std::string& f) {
    return Shown([&] { grid.WriteFastaFile(f); });
  };
  h.WriteNexus = [](TAlignGridCore& grid, const std::string& f) {
    return Shown([&] { grid.WriteNexusFile(f); });
  };
  return h;
}

TAlignEditFileHooks& Hooks() {
  // Made on the first call and kept for the rest of the run. The commands test a hook before they
  // call it.
  static TAlignEditFileHooks hooks = FileHooks();
  return hooks;
}

std::string SessionFilter() {
  return DataFileFilter({dffAlignmentSession});
}
std::string SequenceFilter() {
  return DataFileFilter(fkAlignmentOpen) + "|All (*.*)|*.*";
}
std::string InsertFilter() {
  return DataFileFilter(fkAlignmentInsert) + "|" + SequenceFilter();
}
constexpr const char* kAligningOpenMessage =
    "A sequence alignment is currently in progress. You must cancel that alignment or wait for it to "
    "complete "
    "before opening another alignment file";

// "Name (*.a;*.b)|*.a;*.b|..." as the toolkit's "Name (*.a *.b);;...".
QString QtFilter(const std::string& filter) {
  // Names and patterns alternate between the bars, so the loop steps in twos and drops a last name
  // that has no patterns. The name is cut at its first bracket because the patterns are added
  // again from the second part: "FASTA (*.fas;*.fa)|*.fas;*.fa" becomes "FASTA (*.fas *.fa)".
  const QStringList parts = Q(filter).split('|');
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString name = parts[i];
    const int open = name.indexOf('(');
    if (open >= 0) name = name.left(open).trimmed();
    QStringList patterns = parts[i + 1].split(';', Qt::SkipEmptyParts);
    out << name + " (" + patterns.join(' ') + ")";
  }
  return out.join(";;");
}

// The entry of a toolkit filter at a 1-based index; empty outside the list.
QString FilterAt(const QString& filters, int index) {
  // The remembered indexes are shared by dialogs whose lists differ in length, so an index can lie
  // past the end. The empty string then leaves the choice of the entry to the dialog.
  const QStringList entries = filters.split(QStringLiteral(";;"));
  return index >= 1 && index <= entries.size() ? entries[index - 1] : QString();
}

// The 1-based index of the chosen entry, or keep when it is none of the list.
int FilterIndexOf(const QString& filters, const QString& chosen, int keep) {
  // The whole text of the entry has to match. The first entry is found at 0 and gives 1; a text
  // outside the list is found at -1 and gives keep, the index used until now.
  const int at = filters.split(QStringLiteral(";;")).indexOf(chosen);
  return at >= 0 ? at + 1 : keep;
}

// The folder with the remembered name in it, to preselect that name.
QString WithName(const QString& folder, const std::string& fileName) {
  return fileName.empty() ? folder : folder + "/" + Q(ExtractFileName(fileName));
}

bool ExtIs(const std::string& fileName, const char* ext) {
  return SameText(ExtractFileExt(fileName), ext);
}

// The visible tool bars side by side from the left, one pixel apart; a bar that would pass the right edge
// starts a new row, so that no command hides behind a bar's extension button.
class TToolBarRowLayout : public QLayout {
 public:
  explicit TToolBarRowLayout(QWidget* parent) : QLayout(parent) {
    setContentsMargins(0, 0, 0, 0);
    setSpacing(1);
  }
  // Deletes the layout items only. The bars are child widgets of the panel and go with it.
  ~TToolBarRowLayout() override {
    while (QLayoutItem* item = takeAt(0)) delete item;
  }
  void addItem(QLayoutItem* item) override { FItems.append(item); }
  int count() const override { return FItems.size(); }
  // value() gives null past the end, which is how Qt's layout code notices that there are no more
  // items.
  QLayoutItem* itemAt(int i) const override { return FItems.value(i); }
  QLayoutItem* takeAt(int i) override { return i >= 0 && i < FItems.size() ? FItems.takeAt(i) : nullptr; }
  Qt::Orientations expandingDirections() const override { return {}; }
  bool hasHeightForWidth() const override { return true; }
  // A dry run of the placement that setGeometry does, so the height reported for a width is the
  // height really used. Qt asks for it only because hasHeightForWidth is true.
  int heightForWidth(int width) const override { return Arrange(QRect(0, 0, width, 0), false); }
  QSize sizeHint() const override { return minimumSize(); }
  QSize minimumSize() const override {
    QSize size;
    // The largest minimum width and height among the items, not their sum, as a narrow window can
    // stack the bars one to a row.
    for (const QLayoutItem* item : FItems) size = size.expandedTo(item->minimumSize());
    return size;
  }
  void setGeometry(const QRect& r) override {
    QLayout::setGeometry(r);
    Arrange(r, true);
  }

 private:
  // Walks the items from left to right and returns the height used; they are moved only when place
  // is set. With a width of 300, a spacing of 1 and bars 120, 100 and 90 wide and 24 high, the
  // first two land at x 0 and 121. The third would reach from 222 to 312, so it starts a new row
  // at y 25, and the result is 49.
  int Arrange(const QRect& r, bool place) const {
    int x = r.x(), y = r.y(), rowHeight = 0;
    for (QLayoutItem* item : FItems) {
      // The item of a hidden bar counts as empty, so switching a bar off closes its gap.
      if (item->isEmpty()) continue;
      const QSize size = item->sizeHint();
      // A bar at the start of a row is not wrapped again, however wide it is. QRect::right() is
      // the last pixel inside the rectangle, hence the + 1.
      if (x > r.x() && x + size.width() > r.right() + 1) {
        x = r.x();
        y += rowHeight + spacing();
        rowHeight = 0;
      }
      if (place) item->setGeometry(QRect(QPoint(x, y), size));
      x += size.width() + spacing();
      rowHeight = std::max(rowHeight, size.height());
    }
    return y + rowHeight - r.y();
  }
  QList<QLayoutItem*> FItems;
};

int64_t NowMs() {
  return QDateTime::currentMSecsSinceEpoch();
}

std::string DataTypeName(bool dna) {
  return dna ? "DNA" : "Protein";
}

}  // namespace

// Puts a whole new set in place and hands back the previous one, so that a caller can restore it
// later. The sets are not merged: a hook left empty turns its command into a "not available"
// message.
TAlignEditFileHooks SetAlignEditFileHooks(TAlignEditFileHooks hooks) {
  std::swap(Hooks(), hooks);
  return hooks;
}

// The order of the steps matters. The grids come first, because the menus and settings refer to
// them. The command menus come before the tool bars, which look up actions and buttons by name.
// The recent files need FReopenMenu from BuildMenus, and the stored settings need the check items
// that BuildToolBars makes.
TAlignEditMainForm::TAlignEditMainForm(QWidget* parent)
    : QMainWindow(parent), FState(std::make_unique<TAlignEditState>()) {
  setObjectName(QStringLiteral("AlignEditMainForm"));
  WatchButtonPictures(this);
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(Q(VersionCaptionPrefix() + ": Alignment Explorer"));
  resize(900, 560);

  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* panel = new QWidget(central);
  panel->setObjectName(QStringLiteral("Panel1"));
  auto* panelLayout = new TToolBarRowLayout(panel);
  FFileBar = new QToolBar(QStringLiteral("File Tools"), panel);
  FFileBar->setObjectName(QStringLiteral("FileToolBar"));
  FEditBar = new QToolBar(QStringLiteral("Edit Tools"), panel);
  FEditBar->setObjectName(QStringLiteral("EditToolbar"));
  FSearchBar = new QToolBar(QStringLiteral("Search Tools"), panel);
  FSearchBar->setObjectName(QStringLiteral("SearchToolbar"));
  for (QToolBar* b : {FFileBar, FEditBar, FSearchBar}) panelLayout->addWidget(b);
  layout->addWidget(panel);

  FPages = new QTabWidget(central);
  FPages->setObjectName(QStringLiteral("PageControl1"));
  layout->addWidget(FPages, 1);
  for (int page = 0; page < 2; ++page) {
    auto* sheet = new QWidget(FPages);
    sheet->setObjectName(page == 0 ? QStringLiteral("DataTabSheet") : QStringLiteral("ProteinTabSheet"));
    auto* g = new QGridLayout(sheet);
    g->setContentsMargins(0, 0, 0, 0);
    g->setSpacing(0);
    auto* grid = new TAlignGrid(sheet);
    grid->setObjectName(page == 0 ? QStringLiteral("AlignGrid1") : QStringLiteral("AlignGrid2"));
    FHoriz[page] = new QScrollBar(Qt::Horizontal, sheet);
    FVert[page] = new QScrollBar(Qt::Vertical, sheet);
    FHoriz[page]->setObjectName(page == 0 ? QStringLiteral("HorizScrollbar")
                                          : QStringLiteral("HorizScrollbar2"));
    FVert[page]->setObjectName(page == 0 ? QStringLiteral("VertScrollbar")
                                         : QStringLiteral("VertScrollbar2"));
    g->addWidget(grid, 0, 0);
    g->addWidget(FVert[page], 0, 1);
    g->addWidget(FHoriz[page], 1, 0);
    FPages->addTab(
        sheet, page == 0 ? QStringLiteral("DNA Sequences") : QStringLiteral("Translated Protein Sequences"));
    (page == 0 ? FDnaGrid : FProteinGrid) = grid;
    // Called only when the grid and the page's two bars are in their members: it ends in
    // SyncScrollBars, which reads them from there.
    SetupGrid(grid, page);
  }
  FProteinGrid->RowsLocked = true;
  FProteinGrid->EditEnabled = false;
  FProteinGrid->PaintLimitA = 0xFF00FF;
  FProteinGrid->PaintLimitB = 0xFFFFFF;
  FCurrent = FDnaGrid;

  auto* status = new QWidget(central);
  status->setObjectName(QStringLiteral("StatusBar"));
  auto* sl = new QHBoxLayout(status);
  sl->setContentsMargins(4, 2, 4, 2);
  FSiteLabel = new QLabel(QStringLiteral("Site #"), status);
  FSiteLabel->setObjectName(QStringLiteral("SiteIndexLabel"));
  FSiteBox = new QSpinBox(status);
  FSiteBox->setObjectName(QStringLiteral("SiteIndexNSEdit"));
  FSiteBox->setRange(1, 1);
  FSiteBox->setMinimumWidth(90);
  FWithGaps = new QRadioButton(QStringLiteral("with"), status);
  FWithGaps->setObjectName(QStringLiteral("WGapRBtn"));
  FWithGaps->setChecked(true);
  FWithoutGaps = new QRadioButton(QStringLiteral("w/o gaps"), status);
  FWithoutGaps->setObjectName(QStringLiteral("WOGapRBtn"));
  FStatusLabel = new QLabel(status);
  FStatusLabel->setObjectName(QStringLiteral("StatusBarLabel"));
  FCodeLabel = new QLabel(QStringLiteral("Editing Non-coding Data"), status);
  FCodeLabel->setObjectName(QStringLiteral("GeneticCodeLabel"));
  FCodeLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  sl->addWidget(FSiteLabel);
  sl->addWidget(FSiteBox);
  sl->addWidget(FWithGaps);
  sl->addWidget(FWithoutGaps);
  sl->addWidget(FStatusLabel, 1);
  sl->addWidget(FCodeLabel);
  layout->addWidget(status);
  setCentralWidget(central);

  connect(FSiteBox, qOverload<int>(&QSpinBox::valueChanged), this, &TAlignEditMainForm::SiteBoxChanged);
  // When editing ends, the box goes back to the site where the cursor really is, as a typed number
  // may have been refused. The guard keeps this setValue from being taken for user input.
  connect(FSiteBox, &QSpinBox::editingFinished, this, [this] {
    FSiteBoxGuard = true;
    FSiteBox->setValue(FCurrent->CurrentSiteNumber(FWithGaps->isChecked()));
    FSiteBoxGuard = false;
    // Still focused: the user pressed Enter, which hands the keys back to the grid.
    if (FSiteBox->hasFocus() && FCurrent->isEnabled()) FCurrent->setFocus();
  });
  for (QRadioButton* b : {FWithGaps, FWithoutGaps})
    connect(b, &QRadioButton::clicked, this, [this] {
      if (isVisible() && FCurrent->isEnabled()) FCurrent->setFocus();
      // Zero makes the last update look long past, so the next timer tick can renumber the site
      // for the new gap mode without waiting out the 300 ms.
      FLastUpdateMs = 0;
    });
  // Connected only now because adding the first tab already emits currentChanged, at a moment when
  // the grid members were not set and the handler would have used a null grid.
  connect(FPages, &QTabWidget::currentChanged, this, [this](int page) {
    FCurrent = page == 1 ? FProteinGrid : FDnaGrid;
    SyncScrollBars(page, false);
    FCurrent->setFocus();
  });

  BuildMenus();
  BuildAlignerMenus(menuBar()->findChild<QMenu*>(QStringLiteral("AlignmentMenu")));
  BuildCommandMenus();
  BuildToolBars();
  setAcceptDrops(true);
  setProperty("helpContext", 2000);
  // The callback makes the menu entry for a list item. item.MenuItem ties the two together, so
  // that RecentFileClick can remove the item by its action. The full path travels in the action's
  // data, since the caption holds only the display name.
  FRecentFiles = std::make_unique<TRecentlyUsedFilesList>(
      GetPrivateFilePath(kAlignmentExplorerMruFile), [this](TRecentlyUsedItem& item) {
        QAction* a = FReopenMenu->addAction(Q(item.DisplayName));
        a->setData(Q(item.FileName));
        item.MenuItem = a;
        connect(a, &QAction::triggered, this, [this, a] { RecentFileClick(a); });
      });
  RestoreWindowSettings();
  NotifyWindowOpened(this);
  // Command states are polled, so changes in the grids need not be announced to the form. Ticks
  // come every 100 ms, but UpdateActions lets through only those at least 300 ms after the last
  // update.
  auto* idle = new QTimer(this);
  connect(idle, &QTimer::timeout, this, [this] { UpdateActions(false); });
  idle->start(100);
  FPages->setVisible(false);
  // Forced, because the window is not visible yet and an unforced update would return at once.
  UpdateActions(true);
  OwnerDrawWindowMenus(this);
}

// Stops the threads that could still call into the form. OnTerminate is cleared first so that no
// callback reaches a form being destroyed. The waits come before the members go, because the FASTA
// loader was given a plain pointer to FFastaProgress.
TAlignEditMainForm::~TAlignEditMainForm() {
  FClosingOrBusy = true;
  NotifyWindowClosed(this);
  if (FFastaThread) {
    FFastaThread->OnTerminate = nullptr;
    FFastaThread->Terminate();
    FFastaThread->WaitFor();
  }
  if (FState->Muscle) {
    FState->Muscle->OnTerminate = nullptr;
    FState->Muscle->RequestStop();
    FState->Muscle->WaitFor();
  }
  FDnaGrid->StopHeaderThread();
  FProteinGrid->StopHeaderThread();
}

// Column 1 is the group name, the second column that SetupGrid adds, so both columns must exist
// before this is called. The flag is set first and then applied to the grid.
void TAlignEditMainForm::ShowGroupColumn(TAlignGrid* grid, bool show) {
  grid->Columns.GetItems(1)->SetVisible(show);
  grid->ApplyColumnVisibility(1);
}

// Gives both grids the same columns and look, and links each to the bars of its page. Signals run
// both ways, from the grid's hidden bars to GridMoved and from the page's bars to ScrollBarMoved;
// FSyncing stops one from answering the other. The page number is captured by value, as the
// handlers serve either page.
void TAlignEditMainForm::SetupGrid(TAlignGrid* grid, int page) {
  grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid->Columns.Add("Species/Abbrv", true);
  grid->Columns.Add("Group Name", true);
  ShowGroupColumn(grid, false);
  grid->SetHeaderLock(FHeaderLock);
  grid->ShowBGColor = true;
  grid->ShowColor = true;
  grid->HighlightSearchBox = true;
  // The flag starts on for the first page only. Auto-Fill Gaps later toggles it for whichever grid
  // is in front.
  grid->ForceAlignment = page == 0;
  // The grid keeps its own (hidden) bars in step with its first visible cell; the page bars follow them.
  connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this, page] { GridMoved(page); });
  connect(grid->verticalScrollBar(), &QScrollBar::valueChanged, this, [this, page] { GridMoved(page); });
  connect(FHoriz[page], &QScrollBar::valueChanged, this,
          [this, page](int v) { ScrollBarMoved(page, true, v); });
  connect(FVert[page], &QScrollBar::valueChanged, this,
          [this, page](int v) { ScrollBarMoved(page, false, v); });
  SyncScrollBars(page, true);
}

// Makes the action, appends it to the menu and files it in FActions, but connects nothing: the
// behaviour comes from bind or a connect. The name is the key by which FindAction, the command
// states and the tool bars find it, so adding a name twice replaces the earlier entry. A shortcut
// works in the whole window, not just in the menu.
QAction* TAlignEditMainForm::AddAction(QMenu* menu, const char* name, const char* caption,
                                       const QKeySequence& key) {
  auto* a = new QAction(QString::fromUtf8(caption), this);
  a->setObjectName(QString::fromUtf8(name));
  if (!key.isEmpty()) {
    a->setShortcut(key);
    a->setShortcutContext(Qt::WindowShortcut);
  }
  menu->addAction(a);
  FActions[name] = a;
  return a;
}

QAction* TAlignEditMainForm::FindAction(const std::string& name) const {
  auto it = FActions.find(name);
  return it == FActions.end() ? nullptr : it->second;
}

// For names that are expected to exist. Where an unknown name is normal, as in UpdateActions,
// FindAction is the one to use, since it simply gives null.
QAction* TAlignEditMainForm::Action(const std::string& name) const {
  return ExpectAction(FindAction(name), *this, QString::fromStdString(name));
}

void TAlignEditMainForm::BuildMenus() {
  QMenuBar* bar = menuBar();
  // Evaluated at each trigger, so a command bound once acts on the page that is in front by then.
  auto grid = [this] { return FCurrent; };
  auto after = [this] {
    FCurrent->Refresh();
    SyncScrollBars(FPages->currentIndex(), false);
    UpdateActions(true);
  };
  // Wraps a command so that an exception ends in a message and does not pass through Qt's signal
  // code, which does not support that. The refresh in after() runs whether the command succeeded,
  // failed or was cancelled, so a command need not refresh on each of its exits.
  auto bind = [this, after](QAction* a, std::function<void()> f) {
    connect(a, &QAction::triggered, this, [f = std::move(f), after] {
      try {
        f();
      } catch (const std::exception& e) {
        UI().ShowErrorMessage(std::string("Oh no! An error has occurred: ") + e.what());
      }
      after();
    });
  };

  QMenu* data = bar->addMenu(QStringLiteral("&Data"));
  data->setObjectName(QStringLiteral("DataMenu"));
  bind(AddAction(data, "ActionNewFile", "Create &New", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_N)),
       [this] { ActionNewFileExecute(); });
  QMenu* open = data->addMenu(QStringLiteral("&Open"));
  FActions["OpenMenu"] = open->menuAction();
  bind(AddAction(open, "OpenAlignmentSessionItem", "&Saved Alignment Session",
                 QKeySequence(Qt::CTRL | Qt::Key_O)),
       [this] { ActionOpenFileExecute(osSession); });
  bind(AddAction(open, "ImportFromFileItem", "&Retrieve Sequences From File"),
       [this] { ActionOpenFileExecute(osSequenceFile); });
  // The open action without a menu item of its own: the tool button's.
  auto* openAction = new QAction(QStringLiteral("&Open"), this);
  openAction->setObjectName(QStringLiteral("ActionOpenFile"));
  FActions["ActionOpenFile"] = openAction;
  bind(openAction, [this] { ActionOpenFileExecute(osMenu); });
  FReopenMenu = data->addMenu(QStringLiteral("Open a Recently Used File"));
  FReopenMenu->setObjectName(QStringLiteral("DataRecentlyUsedFilesSessionsItem"));
  bind(AddAction(data, "ActionSaveSession", "&Save Session", QKeySequence(Qt::CTRL | Qt::Key_S)),
       [this] { ActionSaveSessionExecute(); });
  bind(AddAction(data, "ActionClose", "C&lose"), [this] { ActionCloseExecute(); });
  data->addSeparator();
  bind(AddAction(data, "ActionAddFromFile", "&Insert Sequence From File", QKeySequence(Qt::CTRL | Qt::Key_I)),
       [this] { ActionAddFromFileExecute(); });
  QMenu* exportMenu = data->addMenu(QStringLiteral("E&xport Alignment"));
  FActions["ExportAlignmentItem"] = exportMenu->menuAction();
  bind(AddAction(exportMenu, "ActionExportKest", "&Kest Format"), [this] { ActionExportExecute("kst"); });
  bind(AddAction(exportMenu, "ActionExportFASTA", "&FASTA Format"), [this] { ActionExportExecute("fas"); });
  bind(AddAction(exportMenu, "ActionExportPaup", "&NEXUS/PAUP Format"),
       [this] { ActionExportExecute("nexus"); });
  bind(AddAction(data, "ActionAnalyze", "Phylogenetic &Analysis"), [this] { ActionAnalyzeExecute(); });
  data->addSeparator();
  // Connected directly and not through bind, so no refresh follows the close.
  connect(AddAction(data, "ActionExit", "&Quit", QKeySequence(Qt::ALT | Qt::Key_F4)), &QAction::triggered,
          this, [this] { close(); });

  QMenu* edit = bar->addMenu(QStringLiteral("&Edit "));
  edit->setObjectName(QStringLiteral("EditMenu"));
  bind(AddAction(edit, "ActionUndo", "&Undo", QKeySequence(Qt::CTRL | Qt::Key_Z)),
       [grid] { grid()->Undo(); });
  edit->addSeparator();
  bind(AddAction(edit, "ActionCopy", "&Copy", QKeySequence(Qt::CTRL | Qt::Key_C)),
       [grid] { grid()->CopyToClipboard(); });
  bind(AddAction(edit, "ActionCut", "Cu&t", QKeySequence(Qt::CTRL | Qt::Key_X)),
       [grid] { grid()->CutToClipboard(); });
  bind(AddAction(edit, "ActionPaste", "&Paste", QKeySequence(Qt::CTRL | Qt::Key_V)),
       [grid] { grid()->PasteFromClipboard(); });
  bind(AddAction(edit, "ActionDelete", "&Delete"), [grid] { grid()->DeleteSelection(); });
  bind(AddAction(edit, "ActionDelGap", "Delete &Gaps", QKeySequence(Qt::CTRL | Qt::Key_Delete)),
       [grid] { grid()->DeleteGaps(); });
  edit->addSeparator();
  bind(AddAction(edit, "ActionAddSeq", "&Insert Blank Sequence", QKeySequence(Qt::CTRL | Qt::Key_N)),
       [grid] { grid()->AddBlankSequence(); });
  bind(AddAction(edit, "ActionAddClipbrd", "Insert Sequence From Clipboard",
                 QKeySequence(Qt::CTRL | Qt::Key_B)),
       [grid] { grid()->InsertFastaFromClipboard(); });
  bind(AddAction(edit, "ActionDelSeq", "Delete Se&quence", QKeySequence(Qt::SHIFT | Qt::Key_Delete)),
       [grid] { grid()->DeleteSelectedSequences(); });
  edit->addSeparator();
  bind(AddAction(edit, "ActionSelectSite", "Select &Site(s)"), [grid] { grid()->SelectSites(); });
  bind(AddAction(edit, "ActionSelectSeq", "Se&lect Sequence(s)"), [grid] { grid()->SelectSequences(); });
  bind(AddAction(edit, "ActionSelectAll", "Select &All", QKeySequence(Qt::CTRL | Qt::Key_A)),
       [grid] { grid()->SelectAll(); });
  edit->addSeparator();
  bind(AddAction(edit, "ActionEditEnabled", "Allow Base &Editing"), [this, grid] {
    // The translation stays read-only.
    if (grid() != FDnaGrid) return;
    grid()->EditEnabled = !grid()->EditEnabled;
    FStatusLabel->setText(grid()->EditEnabled ? QStringLiteral("Editing enabled")
                                              : QStringLiteral("Editing disabled."));
  });
  AddAction(edit, "ActionEditSeqName", "Edit Sequence Na&me");
  AddAction(edit, "ActionEditGrpName", "Edit Gr&oup Name");
  AddAction(edit, "ActionToUpper", "Modify All &Bases To Upper Case");
  edit->addSeparator();
  // The data type belongs to the first page's grid. ResetPages has to follow each change of it: it
  // renames the tab, decides whether the translation tab shows and goes back to the first page.
  bind(AddAction(edit, "ActionDataType", "&Toggle DNA/Protein"), [this] {
    FDnaGrid->SetIsDNA(!FDnaGrid->IsDNA());
    ResetPages();
  });
  bind(AddAction(edit, "DNAMenuItem", "D&NA"), [this] {
    FDnaGrid->SetIsDNA(true);
    ResetPages();
  });
  bind(AddAction(edit, "ProteinMenuItem", "P&rotein"), [this] {
    FDnaGrid->SetIsDNA(false);
    ResetPages();
  });

  QMenu* search = bar->addMenu(QStringLiteral("&Search"));
  search->setObjectName(QStringLiteral("SearchMenu"));
  AddAction(search, "ActionFind", "&Find Motif", QKeySequence(Qt::CTRL | Qt::Key_F));
  AddAction(search, "ActionFindNext", "Find &Next", QKeySequence(Qt::Key_F3));
  AddAction(search, "ActionFindPrevious", "Find &Previous", QKeySequence(Qt::SHIFT | Qt::Key_F3));
  AddAction(search, "ActionHighlightMotif", "&Highlight Motif");
  search->addSeparator();
  AddAction(search, "ActionFindMark", "Find M&arked Site", QKeySequence(Qt::Key_F4));
  bind(AddAction(search, "ActionMarkSite", "Ma&rk/Unmark Site", QKeySequence(Qt::CTRL | Qt::Key_M)),
       [grid] { grid()->ToggleMarkedSite(); });
  AddAction(search, "ActionUnmarkSite", "&Unmark All Sites");

  QMenu* align = bar->addMenu(QStringLiteral("&Alignment"));
  align->setObjectName(QStringLiteral("AlignmentMenu"));
  AddAction(align, "ActionClustalAlign", "Align by &ClustalW");
  AddAction(align, "ActionClustalAlignCodons", "Align by C&lustalW (Codons)");
  AddAction(align, "ActionMuscleAlign", "Align by &MUSCLE");
  AddAction(align, "ActionMuscleAlignCodons", "Align by M&USCLE (Codons)");
  AddAction(align, "ActionAlignMarkedSites", "&Align Marked Sites", QKeySequence(Qt::CTRL | Qt::Key_L));
  align->addSeparator();
  AddAction(align, "ActionDelGapOnlySites", "Delete Gap-&Only Sites");
  bind(AddAction(align, "ActionFillEnd", "Auto-&Fill Gaps"),
       [grid] { grid()->ForceAlignment = !grid()->ForceAlignment; });
  AddAction(align, "ActionMoveLeft", "Move L&eft");
  AddAction(align, "ActionMoveRight", "Move R&ight");
  align->addSeparator();
  AddAction(align, "ActionTranslate", "&Translate/Untranslate");
  AddAction(align, "ActionGeneticCode", "&Genetic Code");
  AddAction(align, "ActionRevComp", "&Reverse Complement");
  AddAction(align, "ActionRev", "Re&verse");
  AddAction(align, "ActionComp", "Com&plement");

  QMenu* web = bar->addMenu(QStringLiteral("&Web"));
  web->setObjectName(QStringLiteral("WebMenu"));
  AddAction(web, "ActionReferToGenbank", "Refer to Genbank");
  QMenu* seqr = bar->addMenu(QStringLiteral("Se&quencer"));
  seqr->setObjectName(QStringLiteral("SequencerMenu"));
  AddAction(seqr, "ActionTraceEdit", "&Edit Sequencer File");

  QMenu* display = bar->addMenu(QStringLiteral("D&isplay"));
  display->setObjectName(QStringLiteral("DisplayMenu"));
  bind(AddAction(display, "ActionUseColor", "&Use Color"),
       [grid] { grid()->ShowColor = !grid()->ShowColor; });
  bind(AddAction(display, "ActionShowBgColor", "&Background Color"),
       [grid] { grid()->ShowBGColor = !grid()->ShowBGColor; });
  AddAction(display, "ActionSpeciesVisible", "&Show Species/Abbr");
  AddAction(display, "ActionGroupNameVisible", "Show &Group");
  AddAction(display, "ActionFontSetup", "&Font");
  QMenu* conserved = display->addMenu(QStringLiteral("T&oggle Conserved Sites"));
  FActions["ToggleConservedItem"] = conserved->menuAction();
  for (int level : {50, 60, 70, 80, 90, 100}) {
    const std::string caption = "at &" + std::to_string(level) + "% Level";
    QAction* a = AddAction(conserved, "", caption.c_str());
    a->setObjectName(Q(ConservedLevelItemName(level)));
    // The action was filed under the empty name because its real one comes from
    // ConservedLevelItemName. That entry is taken out and the action filed again, or a lookup of
    // the empty name would find the last level made.
    FActions.erase("");
    FActions[ConservedLevelItemName(level)] = a;
    // Both grids get the level, so the highlighting stays the same when the page changes. Choosing
    // a level also switches the highlighting on, while None only switches it off and leaves the
    // level as it was.
    bind(a, [this, level] {
      for (TAlignGrid* g : {FDnaGrid, FProteinGrid}) {
        g->ConservedLevel = level;
        g->HighlightConserved = true;
      }
    });
  }
  bind(AddAction(conserved, "ConservedNoneItem", "&None"), [this] {
    for (TAlignGrid* g : {FDnaGrid, FProteinGrid}) g->HighlightConserved = false;
  });

  bar->addMenu(QStringLiteral("&Windows"))->setObjectName(QStringLiteral("WindowsMenu"));
  QMenu* help = bar->addMenu(QStringLiteral("&Help "));
  help->setObjectName(QStringLiteral("HelpMenu"));
  AddAction(help, "ActionShowHelp", "&Contents", QKeySequence(Qt::CTRL | Qt::Key_H));
}

// Runs after the menus and the command menus are built. fill passes over a name that is neither an
// action nor a button, but the loops for labels and pictures use what they look up straight away,
// so the names listed there must exist by now.
void TAlignEditMainForm::BuildToolBars() {
  auto fill = [this](QToolBar* bar, std::initializer_list<const char*> names) {
    // A bar holds actions and tool buttons alike: a name that is no action is a button's.
    for (const char* n : names) {
      if (QAction* a = FindAction(n))
        bar->addAction(a);
      else if (auto* button = findChild<QToolButton*>(QString::fromLatin1(n)))
        bar->addWidget(button);
    }
  };
  fill(FFileBar, {"ActionNewFile", "ActionOpenFile", "ActionSaveSession", "ActionTranslate", "ActionBlast",
                  "ActionQuery", "ActionTraceEdit", "ClustalBtn", "ToolButton13", "ActionMarkSite",
                  "ActionAlignMarkedSites"});
  fill(FEditBar, {"ActionUndo", "ActionCopy", "ActionCut", "ActionPaste", "ActionDelete", "ActionDelGap",
                  "ActionAddSeq", "ActionAddFromFile", "ActionMoveLeft", "ActionMoveRight"});
  fill(FSearchBar, {"ActionFind", "ActionFindPrevious", "ActionFindNext", "ActionFindMark"});
  // Short labels on the bars (the menus keep the captions, the tips show them).
  for (const auto& [name, label] :
       {std::pair{"ActionNewFile", "New"}, std::pair{"ActionSaveSession", "Save"},
        std::pair{"ActionTranslate", "Translate"}, std::pair{"ActionBlast", "BLAST"},
        std::pair{"ActionQuery", "Query"}, std::pair{"ActionTraceEdit", "Trace"},
        std::pair{"ActionMarkSite", "Mark"}, std::pair{"ActionAlignMarkedSites", "Align Marks"},
        std::pair{"ActionDelGap", "Gaps"}, std::pair{"ActionAddSeq", "Blank"},
        std::pair{"ActionAddFromFile", "Insert"}, std::pair{"ActionMoveLeft", "Left"},
        std::pair{"ActionMoveRight", "Right"}, std::pair{"ActionFind", "Find"},
        std::pair{"ActionFindPrevious", "Previous"}, std::pair{"ActionFindNext", "Next"},
        std::pair{"ActionFindMark", "Marked"}}) {
    QAction* a = Action(name);
    // text() returns a copy, so the ampersand is removed from the tip only and the menu entry
    // keeps its access key.
    a->setToolTip(a->text().remove('&'));
    a->setIconText(QString::fromLatin1(label));
  }
  for (const auto& [name, label] : {std::pair{"ClustalBtn", "ClustalW"}, std::pair{"ToolButton13", "MUSCLE"}})
    findChild<QToolButton*>(QString::fromLatin1(name))->setText(QString::fromLatin1(label));
  // The program's shared pictures where it has one for the command.
  for (const auto& [name, image] :
       {std::pair{"ActionOpenFile", 0}, std::pair{"ActionSaveSession", 1}, std::pair{"ActionExit", 3},
        std::pair{"ActionShowHelp", 4}, std::pair{"ActionClustalAlign", 6}, std::pair{"ActionBlast", 23}})
    Action(name)->setProperty("imageIndex", image);
  ApplySharedIcons(this);

  QMenu* display = menuBar()->findChild<QMenu*>(QStringLiteral("DisplayMenu"));
  QMenu* bars = display->addMenu(QStringLiteral("&Toolbars"));
  for (const auto& [name, caption, bar] : {std::tuple{"FileToolsItem", "&File Tools", FFileBar},
                                           std::tuple{"EditToolsItem", "&Edit Tools", FEditBar},
                                           std::tuple{"SearchToolsItem", "&Search Tools", FSearchBar}}) {
    QAction* item = AddAction(bars, name, caption);
    item->setCheckable(true);
    item->setChecked(true);
    // The bar follows its check item, which makes the check mark the one state to set.
    // RestoreWindowSettings shows and hides the bars through it.
    connect(item, &QAction::toggled, bar, &QToolBar::setVisible);
  }
}

// A file already in the list is left alone: opening it again neither moves it nor writes the
// storage file.
void TAlignEditMainForm::AddToRecentFiles(const std::string& fileName) {
  if (FRecentFiles->Contains(fileName)) return;
  if (FRecentFiles->Add(fileName)) FRecentFiles->SaveToFile();
}

// Runs inside the item's own triggered signal. That is why the action leaves the menu at once but
// is deleted through deleteLater: deleting it here would destroy the sender while its signal is
// still being delivered. A file that is gone is taken out of the stored list as well as the menu.
void TAlignEditMainForm::RecentFileClick(QAction* item) {
  const std::string fileName = item->data().toString().toStdString();
  if (fs::is_regular_file(fileName)) {
    if (OpenAlignmentFile(fileName)) show();
    return;
  }
  UI().ShowMessage("Uh oh! Cannot find the file specified: " + fileName);
  FRecentFiles->RemoveByMenuItem(item);
  // An empty list writes nothing, which would keep the gone file stored.
  std::error_code ec;
  if (FRecentFiles->Count() == 0) fs::remove(FRecentFiles->StorageFile(), ec);
  FRecentFiles->SaveToFile();
  FReopenMenu->removeAction(item);
  item->deleteLater();
}

void TAlignEditMainForm::NotAvailable(const std::string& what) {
  UI().ShowMessage(what + " is not available in this build.");
}

// ---- command states, scroll bars, site box ----

void TAlignEditMainForm::UpdateActions(bool force) {
  // force skips the tests for visibility and time, but not this one. While an alignment runs,
  // SetAligningState has switched the window off and nothing may switch commands on again; during
  // an insert or on closing, the grid is not in a settled state.
  if (FClosingOrBusy || FAligning) return;
  // With the last update at 1000 ms, ticks at 1100 and 1200 are dropped and the one at 1300 goes
  // through, since 300 is not less than 300.
  if (!force && (!isVisible() || NowMs() - FLastUpdateMs < 300)) return;
  const bool proteinPage = FPages->currentIndex() == 1;
  FCurrent = proteinPage ? FProteinGrid : FDnaGrid;
  TAlignEditView view;
  view.Current = FCurrent;
  view.Dna = FDnaGrid;
  view.DnaPageCurrent = !proteinPage;
  view.HandOffRunning = FHandOffRunning;
  // Grid rows include the fixed ones: with one fixed row, grid row 3 is sequence 2. On a fixed row
  // the result is negative, and the range test below then keeps SequenceAt from being called.
  const int32_t row = FCurrent->Row() - FCurrent->FixedRows();
  view.CurrentRowHasAccession =
      row >= 0 && row < FCurrent->NoOfSeqs() && !FCurrent->SequenceAt(row)->Accession.empty();
  // The rules take the view and answer with a state for each name; this loop only carries the
  // answers to the widgets. A new command therefore needs its entry in the rules under the same
  // name that AddAction was given.
  for (const auto& [name, state] : AlignEditCommandStates(view)) {
    if (name == "SiteIndexLabel") FSiteLabel->setEnabled(state.Enabled);
    if (name == "SiteIndexNSEdit") FSiteBox->setEnabled(state.Enabled);
    if (name == "WGapRBtn") FWithGaps->setEnabled(state.Enabled);
    if (name == "WOGapRBtn") FWithoutGaps->setEnabled(state.Enabled);
    // The rules name the site box and its buttons beside the actions.
    QAction* a = FindAction(name);
    if (!a) continue;
    a->setEnabled(state.Enabled);
    if (state.Checkable) {
      a->setCheckable(true);
      a->setChecked(state.Checked);
    }
  }
  // Set after the loop so that it has the last word over the rules: group names can be edited on
  // the first page only. The same goes for Delete Gaps below, which needs a gap in the selection.
  Action("ActionEditGrpName")->setEnabled(!proteinPage);
  const bool data = FCurrent->NoOfSeqs() > 0;
  // Follows the DNA grid's selection.
  if (!proteinPage) Action("ActionDelGap")->setEnabled(data && FDnaGrid->SelectionHasGap());
  // At least 1, because the box counts from 1 and an empty grid may have length 0.
  FSiteBox->setMaximum(std::max<int32_t>(1, FCurrent->MaxSeqLength()));
  // The box is left alone while it has the focus, or a tick would overwrite a number the user is
  // still typing.
  if (data && FSearchBar->isVisible() && !FSiteBox->hasFocus()) {
    const int site = FCurrent->CurrentSiteNumber(FWithGaps->isChecked());
    if (FSiteBox->value() != site) {
      FSiteBoxGuard = true;
      FSiteBox->setValue(site);
      FSiteBoxGuard = false;
    }
  }
  FLastUpdateMs = NowMs();
}

// Sets the two bars of a page from its grid, or hides a bar when everything fits. FSyncing is held
// throughout because setRange and setValue emit valueChanged, which would arrive in ScrollBarMoved
// and scroll the grid in turn. With reset the bars go to the first scrolling cell; otherwise they
// show where the grid is now.
void TAlignEditMainForm::SyncScrollBars(int page, bool reset) {
  TAlignGrid* g = page == 0 ? FDnaGrid : FProteinGrid;
  if (!g || FSyncing) return;
  FSyncing = true;
  g->Refresh();
  struct Axis {
    QScrollBar* Bar;
    int32_t Fixed, Count, Visible, First;
  };
  for (const Axis& a :
       {Axis{FHoriz[page], g->FixedCols(), g->ColCount(), g->VisibleColCount(), g->LeftCol()},
        Axis{FVert[page], g->FixedRows(), g->RowCount(), g->VisibleRowCount(), g->TopRow()}}) {
    const int32_t visible = std::max<int32_t>(1, a.Visible);
    // With 1 fixed column, 101 columns in all and 20 visible, 21 is less than 101, so the bar is
    // shown with the range 1 to 81. At 81 the view holds columns 81 to 100, the last one. With 21
    // columns in all the bar would be hidden.
    if (a.Fixed + a.Visible >= a.Count) {
      a.Bar->setVisible(false);
      continue;
    }
    a.Bar->setVisible(true);
    // Positions are the first visible column (row): from the first scrolling one to the last that still
    // fills the view.
    a.Bar->setRange(a.Fixed, std::max(a.Fixed, a.Count - visible));
    a.Bar->setPageStep(visible);
    a.Bar->setSingleStep(1);
    a.Bar->setValue(reset ? a.Fixed : a.First);
  }
  FSyncing = false;
}

// The grid has scrolled, for instance after its cursor moved, and the page's bars and the site box
// follow. Bars on a page that is not in front are not visible and are skipped; switching to that
// page runs SyncScrollBars, which brings them up to date.
void TAlignEditMainForm::GridMoved(int page) {
  TAlignGrid* g = page == 0 ? FDnaGrid : FProteinGrid;
  if (FSyncing || !g) return;
  FSyncing = true;
  if (FHoriz[page]->isVisible()) FHoriz[page]->setValue(g->LeftCol());
  if (FVert[page]->isVisible()) FVert[page]->setValue(g->TopRow());
  FSyncing = false;
  if (g == FCurrent && g->NoOfSeqs() > 0 && !FSiteBox->hasFocus()) {
    FSiteBoxGuard = true;
    FSiteBox->setValue(g->CurrentSiteNumber(FWithGaps->isChecked()));
    FSiteBoxGuard = false;
  }
}

// The opposite of GridMoved: a page bar was moved and the grid follows. The limits are worked out
// from the grid again, as it may have changed since the bar got its range. A value outside them is
// dropped, not clamped, so the grid stays where it is.
void TAlignEditMainForm::ScrollBarMoved(int page, bool horizontal, int value) {
  TAlignGrid* g = page == 0 ? FDnaGrid : FProteinGrid;
  if (FSyncing || !g) return;
  FSyncing = true;
  if (horizontal) {
    const int32_t last = std::max(g->FixedCols(), g->ColCount() - g->VisibleColCount());
    if (value >= g->FixedCols() && value <= last) g->SetLeftCol(value);
  } else {
    const int32_t last = std::max(g->FixedRows(), g->RowCount() - g->VisibleRowCount());
    if (value >= g->FixedRows() && value <= last) g->SetTopRow(value);
  }
  g->Refresh();
  FSyncing = false;
}

// Moves the cursor only for a number that the user enters. Code that sets the box raises
// FSiteBoxGuard first, and a change while the box lacks the focus, such as setMaximum cutting the
// value, is ignored. The guard is also held here, because putting the old number back emits the
// same signal again.
void TAlignEditMainForm::SiteBoxChanged(int value) {
  if (FSiteBoxGuard || !FSiteBox->hasFocus() || FCurrent->NoOfSeqs() == 0) return;
  FSiteBoxGuard = true;
  // A site past the end of the cursor's row moves nothing: the box then names the cursor's site again.
  if (!FCurrent->GoToSite(value, FWithGaps->isChecked()))
    FSiteBox->setValue(FCurrent->CurrentSiteNumber(FWithGaps->isChecked()));
  FCurrent->Refresh();
  FSiteBoxGuard = false;
}

// The text of the first tab tells whether the data is protein, so ResetPages, which sets that
// text, has to run first. Changing the wording of the tab in one place only would break this test.
void TAlignEditMainForm::UpdateGeneticCodeLabel() {
  if (FPages->tabText(0) != QStringLiteral("Protein Sequences")) {
    if (!FCurrent->CodeTableName.empty())
      FCodeLabel->setText(Q("Selected genetic code: " + FCurrent->CodeTableName));
    else if (FCurrent == FProteinGrid)
      FCodeLabel->setText(QStringLiteral(" "));
    else
      FCodeLabel->setText(QStringLiteral("No genetic code selected"));
  } else {
    FCodeLabel->clear();
  }
}

// FAligning makes UpdateActions return at once, so the idle timer cannot switch commands on during
// the run. When it ends, the bars and menus come back with the states they had before, until the
// next update.
void TAlignEditMainForm::SetAligningState(bool aligning) {
  for (QWidget* w : std::initializer_list<QWidget*>{FDnaGrid, FProteinGrid, FFileBar, FEditBar, FSearchBar})
    w->setEnabled(!aligning);
  menuBar()->setEnabled(!aligning);
  FAligning = aligning;
}

std::string TAlignEditMainForm::GetTrayCaption() const {
  // The Pascal format %n takes a floating-point value, hence the cast; .0 leaves out the decimals.
  return Format("Alignment Editor (%.0n sequences)",
                static_cast<double>(FDnaGrid ? FDnaGrid->NoOfSeqs() : 0));
}

// ---- pages and set-up after loads ----

void TAlignEditMainForm::ResetPages() {
  // Brings the pages in line with the first grid's data type and coding flag, so both must be set
  // before the call. The translation tab shows only for coding data. The window is shown too, and
  // the first page ends up in front with the bars of both pages worked out again.
  FPages->setTabText(
      0, FDnaGrid->IsDNA() ? QStringLiteral("DNA Sequences") : QStringLiteral("Protein Sequences"));
  show();
  FPages->setTabVisible(1, FDnaGrid->IsCoding());
  for (TAlignGrid* g : {FDnaGrid, FProteinGrid}) {
    g->AdjustLayout();
    ShowGroupColumn(g, g->Columns.GetItems(1)->Visible());
  }
  FPages->setCurrentIndex(0);
  FPages->setVisible(true);
  SyncScrollBars(0, false);
  SyncScrollBars(1, false);
}

void TAlignEditMainForm::SetCaption(const std::string& fileName) {
  setWindowTitle(Q(FormatWindowCaption(
      fileName.empty() ? "Alignment Explorer" : "Alignment Explorer (" + ExtractFileName(fileName) + ")")));
}

// Keeps long names from pushing the residues out of view. In a window 900 pixels wide the name
// column may take 900 * 65 / 100 = 585; a narrower column is left as it is.
void TAlignEditMainForm::LimitNameColumn() {
  const int32_t limit = width() * 65 / 100;
  for (TAlignGrid* g : {FDnaGrid, FProteinGrid})
    if (g && g->ColCount() > 0 && g->ColWidths(0) > limit) g->SetColWidths(0, limit);
}

// The common last step of a successful open, called when the grid already holds the data. The
// session name is derived from the file, so after genes.fas the next save offers genes.kas. A
// FASTA load arrives here from FastaLoadDone with its progress window, the other formats from
// OpenFile without one.
void TAlignEditMainForm::SetupLoadedAlignment(const std::string& fileName, TRuntimeProgress* progress) {
  FSessionFileName = ChangeFileExt(fileName, ".kas");
  FLoadedFileName = fileName;
  AddToRecentFiles(fileName);
  FOpenFolder = ExtractFilePath(fileName);
  if (progress)
    progress->UpdateRunStatusInfo("Status", "initializing data grid...This may take some time...");
  ResetPages();
  FPages->setCurrentIndex(0);
  FPages->setVisible(true);
  LimitNameColumn();
  FDnaGrid->Refresh();
  FDnaGrid->setFocus();
  // Data without any residues leaves the former caption in place.
  if (FDnaGrid->MaxSeqLength() > 0) SetCaption(fileName);
  UpdateGeneticCodeLabel();
  UpdateActions(true);
}

// ---- file commands ----

void TAlignEditMainForm::ActionNewFileExecute() {
  if (FAligning) {
    UI().ShowMessage(
        "A sequence alignment is currently in progress. You must cancel that alignment before creating a new "
        "file");
    return;
  }
  // Two questions can follow each other: whether to replace a grid that is not empty, and whether
  // to save its changes. Cancel in either one leaves the grid untouched.
  if (!FDnaGrid->IsEmpty() && UI().MessageDlg("", "Are you creating a new data set?", mtConfirmation,
                                              {mbYes, mbCancel}, mbYes) != mrYes)
    return;
  if (FDnaGrid->Modified) {
    const int answer = UI().MessageDlg("", "Save the current alignment session to file (recommended)?",
                                       mtConfirmation, {mbYes, mbNo, mbCancel}, mbYes);
    if (answer == mrCancel) return;
    if (answer == mrYes) ActionSaveSessionExecute();
  }
  const int type =
      UI().QuestionDlg("Data Type for Alignment", "Are you building a DNA or protein sequence alignment?",
                       mtConfirmation, {{mrYes, "&DNA"}, {mrNo, "&Protein"}, {mrCancel, "&Cancel"}}, mrYes);
  if (type != mrYes && type != mrNo) {
    close();
    return;
  }
  FDnaGrid->Clear();
  FProteinGrid->Clear();
  // Type and coding flag are set before ResetPages, which reads both for the tab text and the
  // translation tab.
  FDnaGrid->SetIsDNA(type == mrYes);
  FDnaGrid->SetIsCoding(true);
  FInUse = true;
  ResetPages();
  FDnaGrid->AddBlankSequence();
  // Reset after the blank row is added, so that closing a new alignment nobody has touched raises
  // no save question.
  FDnaGrid->Modified = false;
  FDnaGrid->Refresh();
  FDnaGrid->setFocus();
  SetCaption("");
  FSessionFileName.clear();
  FLoadedFileName.clear();
  FExportedDataFileName.clear();
  UpdateActions(true);
}

void TAlignEditMainForm::ActionOpenFileExecute(TOpenSender sender) {
  if (FAligning) {
    UI().ShowMessage(
        "A sequence alignment is currently in progress. To open another file, you must cancel that alignment "
        "or "
        "wait for it to finish");
    return;
  }
  if (FDnaGrid->Modified && !FDnaGrid->IsEmpty()) {
    const int answer = UI().MessageDlg("", "Save the current alignment session to file?", mtConfirmation,
                                       {mbYes, mbNo, mbCancel}, mbYes);
    if (answer == mrCancel) return;
    if (answer == mrYes) {
      ActionSaveSessionExecute();
      // Whether the save worked is read from Modified. If it is still set, the changes count as
      // unsaved and the open is given up, so that leaving the save dialog does not cost the user
      // the edits.
      if (FDnaGrid->Modified) return;
    }
  }
  // The two menu entries limit the list to sessions or to sequence files, while the tool button
  // offers both kinds in one list. All three share FOpenFilterIndex, so the index kept from the
  // long list can be too high for a shorter one.
  const std::string filter = sender == osSession        ? SessionFilter()
                             : sender == osSequenceFile ? SequenceFilter()
                                                        : SequenceFilter() + "|" + SessionFilter();
  const QString folder = Q(DialogInitialDir(FOpenFolder.empty() ? fs::current_path().string() : FOpenFolder));
  const QString filters = QtFilter(filter);
  QString selected = FilterAt(filters, FOpenFilterIndex);
  const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Open a File"),
                                                    WithName(folder, FOpenDlgFileName), filters, &selected);
  if (file.isEmpty()) return;
  FOpenFilterIndex = FilterIndexOf(filters, selected, FOpenFilterIndex);
  FOpenDlgFileName = file.toStdString();
  FOpenFolder = ExtractFilePath(file.toStdString());
  FOpenFileName = file.toStdString();
  FSessionFileName = ChangeFileExt(file.toStdString(), ".kas");
  AddToRecentFiles(file.toStdString());
  OpenAlignmentFile(file.toStdString());
  UpdateGeneticCodeLabel();
}

// True means that the editor is now empty, false that the user kept the data; OpenFile depends on
// this answer before it loads anything. The pages are hidden at the end, so whatever fills the
// grid next has to show them again, as ResetPages does.
bool TAlignEditMainForm::ActionCloseExecute() {
  if (FDnaGrid->Modified && !FDnaGrid->IsEmpty()) {
    const int answer = UI().MessageDlg("", "Save the current alignment session to file?", mtConfirmation,
                                       {mbYes, mbNo, mbCancel}, mbYes);
    if (answer == mrCancel) return false;
    if (answer == mrYes) {
      ActionSaveSessionExecute();
      if (FDnaGrid->Modified) return false;
    }
  }
  FProteinGrid->Clear();
  FDnaGrid->Clear();
  FPages->setCurrentIndex(0);
  FPages->setVisible(false);
  SetCaption("");
  SetGlobalPreference(kPrefAlignmentGeneticCode, false, "false");
  UpdateActions(true);
  return true;
}

void TAlignEditMainForm::ActionSaveSessionExecute() {
  if (!Hooks().SaveSession) {
    NotAvailable("Saving alignment sessions");
    return;
  }
  // The first name that is known wins: the session, the exported file, the opened file, then the
  // last name used in a save dialog. Only the base name is taken, as the folder is joined on
  // separately. With no session and an export to /a/genes.kst, the dialog proposes genes.kas.
  std::string preset = !FSessionFileName.empty() ? ExtractFileName(FSessionFileName)
                       : !FExportedDataFileName.empty()
                           ? ChangeFileExt(ExtractFileName(FExportedDataFileName), ".kas")
                       : !FOpenFileName.empty() ? ChangeFileExt(ExtractFileName(FOpenFileName), ".kas")
                                                : ExtractFileName(FSaveDlgFileName);
  const QString folder = Q(DialogInitialDir(FSaveFolder.empty() ? FOpenFolder : FSaveFolder));
  const QString filters = QtFilter(SessionFilter());
  QString selected = FilterAt(filters, FSaveFilterIndex);
  const QString chosen = QFileDialog::getSaveFileName(this, QStringLiteral("Save Alignment Session"),
                                                      folder + "/" + Q(preset), filters, &selected);
  if (chosen.isEmpty()) return;
  FSaveFilterIndex = FilterIndexOf(filters, selected, FSaveFilterIndex);
  FSaveDlgFileName = chosen.toStdString();
  if (FPages->currentIndex() == 1) FPages->setCurrentIndex(0);
  // A session gets the extension .kas whatever was typed: genes.txt is written as genes.kas.
  const std::string target = ChangeFileExt(chosen.toStdString(), ".kas");
  // Session name, caption and recent files change only after a successful write. The folder below
  // is remembered either way, as the user did choose it.
  if (Hooks().SaveSession(*FDnaGrid, target)) {
    FSessionFileName = target;
    SetCaption(target);
    AddToRecentFiles(target);
  }
  FSaveFolder = ExtractFilePath(chosen.toStdString());
}

void TAlignEditMainForm::ActionExportExecute(const std::string& which) {
  const auto& hooks = Hooks();
  // which serves both as the switch and as the file extension. kst and fas have writers of their
  // own, and any other value is taken as NEXUS.
  const auto& writer = which == "kst"   ? hooks.WriteNative
                       : which == "fas" ? hooks.WriteFasta
                                        : hooks.WriteNexus;
  if (!writer) {
    NotAvailable(which == "kst"   ? "Exporting in the Kest format"
                 : which == "fas" ? "Exporting FASTA"
                                  : "Exporting NEXUS");
    return;
  }
  // Only an export from the first page gets a proposed name and, after the write, changes the
  // remembered names and the caption. Exporting the translation thus does not rename the alignment
  // itself.
  const bool dnaGrid = FCurrent == FDnaGrid;
  std::string preset;
  if (dnaGrid && which == "kst")
    preset = !FExportedDataFileName.empty() ? FExportedDataFileName
             : !FSessionFileName.empty()    ? ChangeFileExt(FSessionFileName, ".kst")
             : !FOpenFileName.empty()       ? ChangeFileExt(FOpenFileName, ".kst")
                                            : std::string();
  else if (dnaGrid && !FOpenFileName.empty())
    preset = ChangeFileExt(FOpenFileName, "." + which);
  const std::string filter = (which == "kst"   ? "Kest Files|*.kst"
                              : which == "fas" ? DataFileFilterEntry("FASTA Files", {dffFasta})
                                               : DataFileFilterEntry("Nexus Files", {dffNexus})) +
                             "|All Files|*.*";
  const QString folder = Q(DialogInitialDir(FSaveFolder.empty() ? FOpenFolder : FSaveFolder));
  const QString filters = QtFilter(filter);
  QString selected = FilterAt(filters, FSaveFilterIndex);
  const QString chosen = QFileDialog::getSaveFileName(
      this, QStringLiteral("Export Alignment"),
      preset.empty() ? folder : folder + "/" + Q(ExtractFileName(preset)), filters, &selected);
  if (chosen.isEmpty()) return;
  FSaveFilterIndex = FilterIndexOf(filters, selected, FSaveFilterIndex);
  FSaveDlgFileName = chosen.toStdString();
  if (which == "kst") {
    std::string title = FCurrent->DataTitle();
    // Cancelling the title box keeps the old title, and the export goes on.
    if (UI().InputQuery("Title", "Input title of the data", title)) FCurrent->SetDataTitle(title);
    if (FCurrent->IsDNA() && !SessionTestMode())
      FCurrent->SetIsCoding(AskYesNo("", "Protein-coding nucleotide sequence data?"));
  }
  // The name as typed: the default extension only completes a name that has none.
  const std::string target = ExtractFileExt(chosen.toStdString()).size() <= 1
                                 ? ChangeFileExt(chosen.toStdString(), "." + which)
                                 : chosen.toStdString();
  // The flag is switched on for the write and the user's choice is put back afterwards. It is the
  // first grid's flag even when the translation is what gets exported.
  const bool force = FDnaGrid->ForceAlignment;
  FDnaGrid->ForceAlignment = true;
  const bool ok = writer(*FCurrent, target);
  FDnaGrid->ForceAlignment = force;
  if (ok && dnaGrid) {
    if (which == "kst") {
      FExportedDataFileName = target;
      FSessionFileName = ChangeFileExt(target, ".kas");
    }
    if (which == "nexus")
      setWindowTitle(Q(FormatWindowCaption("Alignment Explorer (" + target + ")")));
    else
      SetCaption(target);
  }
  FSaveFolder = ExtractFilePath(target);
}

// Hands the alignment in front to the main program by way of a temporary file: write it, ask to
// close the active data, open the file there, then delete it. Each step depends on the one before,
// so nothing is handed over if the write fails or the user keeps the active data.
void TAlignEditMainForm::ActionAnalyzeExecute() {
  TAlignGrid* g = FCurrent;
  if (g->IsEmpty() || g->MaxSeqLength() == 0) {
    UI().ShowMessage("Cannot perform phylogenetic analysis on an empty data set");
    return;
  }
  if (!Hooks().WriteNative) {
    NotAvailable("Writing the alignment in the Kest format");
    return;
  }
  // The questions below run event loops of their own, in which the idle timer goes on calling
  // UpdateActions. The flag goes into the view made there, so the state rules know that a hand-off
  // is under way.
  FHandOffRunning = true;
  Action("ActionAnalyze")->setEnabled(false);
  try {
    const bool force = FDnaGrid->ForceAlignment;
    FDnaGrid->ForceAlignment = true;
    g->SetDataTitle("Phylogenetic Analysis");
    if (g->IsDNA()) g->SetIsCoding(AskYesNo("", "Protein-coding nucleotide sequence data?"));
    // The program's own temporary folder: a name in the shared one could be taken by another account first.
    FExportedDataFileName = NextAvailableFileName(GetTempDirectory() + "PhyloAnalysis.kst");
    const bool written = Hooks().WriteNative(*g, FExportedDataFileName);
    FDnaGrid->ForceAlignment = force;
    // The answer to the question is not enough: the active data must really be gone before the new
    // file is opened in its place.
    if (written && ActiveData().AskToCloseActiveData(false) && !ActiveData().HasActiveData()) {
      ActiveData().OpenDataFileWithPrompt(FExportedDataFileName, ".kst", 0);
      // The hand-off file is private and gone in a moment: titles and captions name the user's file.
      if (ActiveData().HasActiveData() && ActiveData().DataFileName() == FExportedDataFileName)
        ActiveData().SetDataFileName(!FLoadedFileName.empty() ? FLoadedFileName
                                                              : ExtractFileName(FExportedDataFileName));
      std::error_code ec;
      fs::remove(FExportedDataFileName, ec);
      if (QWidget* main = parentWidget() ? parentWidget()->window() : nullptr) main->activateWindow();
    }
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(std::string("Oh no! An error has occurred: ") + e.what());
  }
  // Reached on success and after a caught error alike; a flag left on would tell the state rules
  // of a hand-off that is over.
  FHandOffRunning = false;
  UpdateActions(true);
}

void TAlignEditMainForm::ActionAddFromFileExecute() {
  const QString filters = QtFilter(InsertFilter());
  QString selected = FilterAt(filters, FInsertFilterIndex);
  const QStringList files = QFileDialog::getOpenFileNames(
      this, QStringLiteral("Insert Sequence From File"),
      Q(DialogInitialDir(FInsertFolder.empty() ? FOpenFolder : FInsertFolder)), filters, &selected);
  if (files.isEmpty()) return;
  FInsertFilterIndex = FilterIndexOf(filters, selected, FInsertFilterIndex);
  std::vector<std::string> names;
  for (const QString& f : files) names.push_back(f.toStdString());
  InsertFiles(names);
}

// Adds the rows of each file to the present alignment and then selects what is new. Events are
// processed between files, so FClosingOrBusy keeps timer ticks and window activation from acting
// on the grid meanwhile. It is cleared on the error path too, or the command states would stop
// updating.
void TAlignEditMainForm::InsertFiles(const std::vector<std::string>& files) {
  // Row addresses, to be compared later but not followed. They tell new rows from old ones even
  // when an insert lands in the middle: with rows A, B, C and two more placed after A, the rows at
  // 1 and 2 are not in this list, so first is 1 and last is 2.
  std::vector<const TSequence*> before;
  for (int32_t i = 0; i < FDnaGrid->NoOfSeqs(); ++i) before.push_back(FDnaGrid->SequenceAt(i));
  FClosingOrBusy = true;
  try {
    for (const std::string& file : files) {
      const std::string ext = LowerCase(ExtractFileExt(file));
      if (ext == ".kst" || ext == ".kdsx" || ext == ".kest") {
        LoadNativeAlignment(file, false);
      } else if (ext == ".abi" || ext == ".ab1" || ext == ".scf" || ext == ".txt" || ext == ".seq") {
        FDnaGrid->ImportSequenceFile(file);
      } else if (ext == ".kas") {
        UI().ShowMessage(
            "Inserting sequences from session files is not yet implemented. You can open session files by "
            "clicking "
            "Data->Open->Saved Alignment Session");
      } else {
        // The result is not used, because false can also mean that a FASTA load has just begun.
        // FFastaRunning tells which it was.
        LoadSequenceFile(file, false);
        // One file at a time: the next file's rows go after this one's.
        while (FFastaRunning) {
          // Events and queued calls are served instead of joining the thread, so that the
          // OnTerminate callback, which clears FFastaRunning and fills the grid, can run in the
          // meantime.
          QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
          UI().ProcessQueuedCalls();
        }
      }
      QCoreApplication::processEvents();
    }
  } catch (...) {
    FClosingOrBusy = false;
    throw;
  }
  // Every row that was not there before, wherever the inserts placed it.
  int32_t first = -1, last = -1;
  for (int32_t i = 0; i < FDnaGrid->NoOfSeqs(); ++i)
    if (std::find(before.begin(), before.end(), FDnaGrid->SequenceAt(i)) == before.end()) {
      if (first < 0) first = i;
      last = i;
    }
  if (first >= 0) {
    // Adding FixedRows turns sequence numbers into grid rows. The block covers the column of site
    // 1 from the first to the last new row, and SelectSequences then works from that block.
    FDnaGrid->SelectBlock(FDnaGrid->SiteToCol(1), first + FDnaGrid->FixedRows(), last + FDnaGrid->FixedRows(),
                          FDnaGrid->SiteToCol(1));
    FDnaGrid->SelectSequences();
  }
  FDnaGrid->Refresh();
  if (!files.empty()) FInsertFolder = ExtractFilePath(files.back());
  FClosingOrBusy = false;
  UpdateActions(true);
}

// ---- opening files ----

bool TAlignEditMainForm::OpenFile(const std::string& fileName) {
  // The loader is picked by extension, and a name that matches none goes to LoadSequenceFile,
  // which looks at the content instead. Data already in the grid is closed first.
  FInUse = true;
  // True here means that there is no failure to report: the user chose to keep the data. False is
  // for a file that was not loaded, which callers such as OpenDroppedFiles turn into an error
  // message.
  if (!ActionCloseExecute() || !FDnaGrid->IsEmpty()) return true;
  if (ExtIs(fileName, ".kas") || ExtIs(fileName, ".kasx")) {
    if (!Hooks().RestoreSession) {
      NotAvailable("Restoring alignment sessions");
      return false;
    }
    const bool ok = Hooks().RestoreSession(*FDnaGrid, fileName);
    // In a session test a failed restore is thrown as an exception; in normal use it only gives
    // false.
    if (!ok && SessionTestMode())
      throw EKestError("session test failed for alignment session file: " + fileName);
    if (!ok) return false;
    FSessionFileName = fileName;
    if (SessionTestMode()) NotifySessionTestDone();
    // The page set-up below lays the grid out afresh: the session's view and cursor go back after it.
    const TGridRect selection = FDnaGrid->Selection();
    const int32_t col = FDnaGrid->Col(), row = FDnaGrid->Row();
    const int32_t left = FDnaGrid->LeftCol(), top = FDnaGrid->TopRow();
    SetupLoadedAlignment(fileName);
    FDnaGrid->SetLeftCol(left);
    FDnaGrid->SetTopRow(top);
    FDnaGrid->SetCol(col);
    FDnaGrid->SetRow(row);
    FDnaGrid->SetSelection(selection);
    // ResetPages merely applies the column's former visibility again, so whether this session has
    // group names to show is decided here, after the set-up.
    ShowGroupColumn(FDnaGrid, FDnaGrid->HasGroupNames());
    SyncScrollBars(0, false);
    SyncScrollBars(1, false);
    return true;
  } else if (ExtIs(fileName, ".kst")) {
    if (!LoadNativeAlignment(fileName, true)) return false;
    FSessionFileName = ChangeFileExt(fileName, ".kas");
  } else if (ExtIs(fileName, ".kdsx")) {
    UI().ShowMessage(
        "Opening .kdsx files for the Alignment Explorer is not supported. Please open it from the main form "
        "(Data->Open a File/Session)");
    return false;
  } else if (ExtIs(fileName, ".blast")) {
    std::ifstream in(fileName);
    std::string line;
    if (!std::getline(in, line)) return false;
    return true;
  } else {
    const bool loaded = LoadSequenceFile(fileName, true);
    // A FASTA file by its content but not by its name still loads in the background: no failure.
    if (!loaded && FFastaRunning) return true;
    if (!loaded) {
      if (!IsFastaFileName(fileName))
        UI().ShowMessage("Failed to load sequence data file. Please check that the file format is correct");
      return false;
    }
    FSessionFileName = ChangeFileExt(fileName, ".kas");
  }
  if (!FFastaRunning) SetupLoadedAlignment(fileName);
  SyncScrollBars(0, false);
  SyncScrollBars(1, false);
  return true;
}

// Settles the coding flag before the list reaches the grid: it is true for protein data and in a
// session test, otherwise the user's answer. When rows are inserted, a list of the other data type
// goes in only if the user picks Ignore; on Cancel the grid stays as it was. ReleaseAll hands over
// the ownership of the rows.
void TAlignEditMainForm::TakeSequenceList(TSequenceList& list, bool replace) {
  list.IsProteinCoding = true;
  if (list.IsDNA && !SessionTestMode())
    list.IsProteinCoding = AskYesNo("", "Protein-coding nucleotide sequence data?");
  if (replace) {
    FDnaGrid->AssignSequences(list);
  } else {
    if (list.IsDNA != FDnaGrid->IsDNA()) {
      const std::string text = "Incompatible data type. Grid expects " + DataTypeName(FDnaGrid->IsDNA()) +
                               " data but file has " + DataTypeName(list.IsDNA) + " data";
      if (UI().MessageDlg("", text, mtWarning, {mbCancel, mbIgnore}, mbCancel) != mrIgnore) return;
    }
    TSequenceOwners owners = list.ReleaseAll();
    FDnaGrid->InsertSequences(owners);
  }
  ShowGroupColumn(FDnaGrid, FDnaGrid->HasGroupNames());
  FDnaGrid->Refresh();
}

// Reads the native format on the calling thread and passes a copy of the rows on. Reader errors
// are shown here and give false; a file without sequences gives false and no message. An insert
// that the user declines in TakeSequenceList still gives true, as the file itself was read.
bool TAlignEditMainForm::LoadNativeAlignment(const std::string& fileName, bool replace) {
  try {
    TKestAlignmentFileLoader loader(fileName, false);
    if (!loader.LoadFile()) throw EKestError(loader.GetMessagesText());
    std::unique_ptr<TSequenceList> list = loader.CopySequences();
    if (!list || list->Count() == 0) return false;
    TakeSequenceList(*list, replace);
    return true;
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(std::string("Oh no! An error has occurred: ") + e.what());
    return false;
  }
}

// Reads a file by its content, not its name. False has two meanings: the load failed, or the file
// is FASTA and its thread has been started; callers tell them apart by FFastaRunning. The other
// formats are converted at once, and their rows are in the grid when true comes back.
bool TAlignEditMainForm::LoadSequenceFile(const std::string& fileName, bool replace) {
  try {
    TFormatConvertToKest converter(fileName);
    converter.DetectFormat(true);
    if (converter.ImportFormat == gm_FASTA) {
      StartFastaLoad(fileName, replace);
      return false;
    }
    if (!converter.Convert()) return false;
    TSequenceList list;
    for (int i = 0; i < converter.Sequences.Count(); ++i) {
      const std::string& line = converter.Sequences[i];
      // The first equals sign ends the name, and blanks and tabs among the residues are dropped:
      // "Human=ACG T" gives the sequence Human with ACGT. Lines without the sign are skipped.
      const auto eq = line.find('=');
      if (eq == std::string::npos) continue;
      std::string residues;
      for (char c : line.substr(eq + 1))
        if (c != ' ' && c != '\t') residues += c;
      auto s = std::make_unique<TSequence>();
      s->SeqName = line.substr(0, eq);
      s->SetSeqData(residues);
      list.Add(std::move(s));
    }
    if (list.Count() == 0) return false;
    list.IsDNA = list.IsNucleotideData();
    // The grid is disabled while its rows are exchanged. Each way out from here enables it again,
    // the declined question and the catch block included; a new return would have to do the same.
    FDnaGrid->setEnabled(false);
    if (replace) {
      FDnaGrid->AssignSequences(list);
    } else {
      if (list.IsDNA != FDnaGrid->IsDNA()) {
        const char* text = FDnaGrid->IsDNA() ? "You may insert protein sequences in DNA data. Continue?"
                                             : "You may insert DNA sequences in protein data. Continue?";
        if (UI().MessageDlg("", text, mtWarning, {mbCancel, mbIgnore}, mbCancel) != mrIgnore) {
          FDnaGrid->setEnabled(true);
          return false;
        }
      }
      TSequenceOwners owners = list.ReleaseAll();
      FDnaGrid->InsertSequences(owners);
    }
    FDnaGrid->setEnabled(true);
    ShowGroupColumn(FDnaGrid, false);
    return true;
  } catch (const std::exception& e) {
    FDnaGrid->setEnabled(true);
    UI().ShowErrorMessage(std::string("Oh no! An error occurred when loading the sequence data file: ") +
                          e.what());
    return false;
  }
}

// Starts the load and returns without waiting; the rest happens in OnTerminate and FastaLoadDone.
// An earlier thread is joined and deleted before FFastaProgress is replaced, because that thread
// was given a plain pointer to the progress window.
void TAlignEditMainForm::StartFastaLoad(const std::string& fileName, bool replace) {
  try {
    if (FFastaThread) FFastaThread->WaitFor();
    FFastaThread.reset();
    FFastaProgress = std::make_unique<TRuntimeProgress>();
    FFastaProgress->SetMarqueeMode(true);
    FFastaProgress->Show();
    FFastaFileName = fileName;
    FFastaThread =
        std::make_unique<TRawFastaLoaderThread>(fileName, FFastaProgress.get(), replace, '-', '.', '?');
    FFastaThread->SiteHeaderComputation = MakeSiteHeaderComputation(FDnaGrid->FixedRowStyle);
    // An error thrown by FastaLoadDone ends here as a message. The lines after the catch run in
    // either case, which lets FastaLoadDone return early, for instance on a declined insert, while
    // the grid is still disabled.
    FFastaThread->OnTerminate = [this](TKESTThread& t) {
      // The thread object is kept until the next load or the window ends: it is still running this call.
      try {
        FastaLoadDone(static_cast<TRawFastaLoaderThread&>(t));
      } catch (const std::exception& e) {
        UI().ShowErrorMessage(std::string("Application Error: ") + e.what());
      }
      FDnaGrid->setEnabled(true);
      if (FFastaProgress) FFastaProgress->Hide();
      FFastaRunning = false;
      // Put off to a later turn of the event loop, when this callback has returned and the thread
      // can be joined. A new load may have begun by then; FFastaRunning is true in that case and
      // the objects belong to the new load. The thread is deleted before the progress window it
      // points to.
      QTimer::singleShot(0, this, [this] {
        if (FFastaThread && !FFastaRunning) {
          FFastaThread->WaitFor();
          FFastaThread.reset();
          FFastaProgress.reset();
        }
        UpdateActions(true);
      });
    };
    // Set before Start: a short file could otherwise finish and clear the flag first, and setting
    // it afterwards would leave it on with nothing running.
    FFastaRunning = true;
    if (!FFastaThread->Start()) throw EKestError(FFastaThread->GetMessagesText());
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(std::string("Application Error: ") + e.what());
    FFastaProgress.reset();
  }
}

// Moves a finished load into the grid. A cancelled load gives a plain message, while a failure or
// an empty file throws, for the callback in StartFastaLoad to show. New data sets the grid's type
// and replaces its rows; otherwise the rows are inserted, after a question if the types differ.
void TAlignEditMainForm::FastaLoadDone(TRawFastaLoaderThread& t) {
  if (t.Cancelled()) {
    UI().ShowMessage("Loading of FASTA file was cancelled");
    return;
  }
  if (!t.LoadSucceeded()) throw EKestError("failed to load fasta file: " + t.GetMessagesText());
  std::unique_ptr<TSequenceList> list = t.TakeLoadedSequences();
  if (!list || list->Count() == 0) throw EKestError("no sequences found in FASTA file");
  FDnaGrid->setEnabled(false);
  if (t.AsNewData()) {
    list->IsDNA = t.IsNucleotide();
    FDnaGrid->AdoptSequences(*list);
  } else {
    if (t.IsNucleotide() != FDnaGrid->IsDNA()) {
      const char* text =
          FDnaGrid->IsDNA()
              ? "You may be inserting protein sequences in DNA data. Are you sure you wish to continue?"
              : "You may be inserting DNA sequences in protein data. Are you sure you wish to continue?";
      if (UI().MessageDlg("", text, mtWarning, {mbCancel, mbIgnore}, mbCancel) != mrIgnore) return;
    }
    TSequenceOwners owners = list->ReleaseAll();
    FDnaGrid->InsertSequences(owners);
  }
  FDnaGrid->SetHeaderString(t.HeaderString());
  // Enabled again before SetupLoadedAlignment, which gives the grid the focus: a disabled widget
  // cannot take it.
  FDnaGrid->setEnabled(true);
  ShowGroupColumn(FDnaGrid, false);
  // Inserted rows join the alignment under its own name.
  if (t.AsNewData()) SetupLoadedAlignment(FFastaFileName, FFastaProgress.get());
  if (!t.RenamedWarning().empty()) UI().ShowWarning(t.RenamedWarning());
}

// ---- welcome, keys, closing ----

void TAlignEditMainForm::ShowWelcome() {
  // The question comes in one of three ways: a shared dialog if there is one, else the HTML page
  // if an opener is registered, else a dialog made here and deleted on return. The dialogs are
  // answered before this method ends, while the HTML page answers later through its callbacks.
  TWelcomeForm* shared = WelcomeForm();
  std::unique_ptr<TWelcomeForm> own;
  if (!shared && HasOptionsPageOpener()) {
    ShowHtmlWelcome();
    return;
  }
  if (!shared) {
    own = std::make_unique<TWelcomeForm>(this);
    shared = own.get();
  }
  // 1 is QDialog's Accepted. Any other result closes the editor window.
  if (shared->exec() == 1) {
    if (shared->NewAlignmentBtn()->isChecked())
      ActionNewFileExecute();
    else if (shared->OpenSessionBtn()->isChecked())
      ActionOpenFileExecute(osSession);
    else if (shared->OpenFileBtn()->isChecked())
      ActionOpenFileExecute(osSequenceFile);
    else
      UI().ShowMessage("Application Error: missing welcome form handler");
  } else {
    close();
  }
}

void TAlignEditMainForm::ShowHtmlWelcome() {
  TOptionsPageRequest request;
  request.File = std::string(kWebDialogsFolder) + "align_edit_welcome.html";
  request.Caption = "Alignment Explorer";
  request.ClientWidth = 420;
  request.ClientHeight = 220;
  request.DomProcedure = "visitdomproc-align-edit-welcome-options";
  // The reply can come after the window has been closed. The guarded pointer is null by then, and
  // the callbacks do nothing instead of calling a deleted form.
  QPointer<TAlignEditMainForm> self(this);
  request.OnReply = [self](const std::vector<std::string>& reply) {
    if (self) self->ProcessEditAlignWelcomeMessage(reply);
  };
  request.OnClosed = [self] {
    if (self) self->EditAlignWelcomeMessageCancelled();
  };
  try {
    OpenOptionsPage(request);
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(std::string("Oh no! An error has occurred: ") + e.what());
  }
}

// The reply has one flag for each choice in a fixed order: new alignment, open session, open file.
// The first that reads "true" wins. value() gives an empty string for a missing entry, so a short
// reply ends in the error branch and does not read outside the vector. The first entry can instead
// carry an error text from the page.
void TAlignEditMainForm::ProcessEditAlignWelcomeMessage(const std::vector<std::string>& reply) {
  HideOptionsPage();
  const auto value = [&reply](size_t i) { return i < reply.size() ? reply[i] : std::string(); };
  try {
    if (value(0).find("RENDER_PROCESS_ERROR") != std::string::npos) throw EKestError(value(0));
    show();
    if (value(0) == "true")
      ActionNewFileExecute();
    else if (value(1) == "true")
      ActionOpenFileExecute(osSession);
    else if (value(2) == "true")
      ActionOpenFileExecute(osSequenceFile);
    else
      throw EKestError("BUG! invalid alignment command");
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(std::string("Oh no! An error has occurred: ") + e.what());
  }
}

void TAlignEditMainForm::EditAlignWelcomeMessageCancelled() {
  NotifyWindowClosed(this);
}

// While the alignment is empty its pages may be hidden and cannot take keys, so the form does it.
// Typing A shows the pages, adds a blank row and puts the letter at site 1 of row 0; the grid then
// gets the focus and with it the keys that follow. Keys without printable text, such as the
// arrows, take the usual way.
void TAlignEditMainForm::keyPressEvent(QKeyEvent* e) {
  const QString text = e->text();
  if (FDnaGrid->IsEmpty() && FDnaGrid->EditEnabled && text.size() == 1 && text[0].isPrint()) {
    FPages->setVisible(true);
    FDnaGrid->AddBlankSequence();
    FDnaGrid->InsertResidues(0, 1, text.toStdString());
    FDnaGrid->Refresh();
    FDnaGrid->setFocus();
    UpdateActions(true);
    return;
  }
  QMainWindow::keyPressEvent(e);
}

// A new size changes how many rows and columns fit, and with that the range of the bars and
// whether they are needed. Both pages are done, as either can come to the front later.
void TAlignEditMainForm::resizeEvent(QResizeEvent* e) {
  QMainWindow::resizeEvent(e);
  SyncScrollBars(0, false);
  SyncScrollBars(1, false);
}

void TAlignEditMainForm::changeEvent(QEvent* e) {
  QMainWindow::changeEvent(e);
  // Goes on only when the window has just become active, and not while files are being inserted or
  // the form is closing.
  if (e->type() != QEvent::ActivationChange || !isActiveWindow() || FClosingOrBusy) return;
  if (FDnaGrid->CodeTableName.empty()) EnsureGeneticCode();
  // The translation uses the genetic code of the first page. Name and table are copied together,
  // so that the label cannot name one code while the other is in use.
  FProteinGrid->CodeTableName = FDnaGrid->CodeTableName;
  FProteinGrid->CodeTable = FDnaGrid->CodeTable;
  FDnaGrid->Refresh();
  FProteinGrid->Refresh();
  UpdateGeneticCodeLabel();
  RebuildWindowsMenu(menuBar()->findChild<QMenu*>(QStringLiteral("WindowsMenu")), this);
}

void TAlignEditMainForm::dragEnterEvent(QDragEnterEvent* e) {
  if (e->mimeData()->hasUrls()) e->acceptProposedAction();
}

void TAlignEditMainForm::dropEvent(QDropEvent* e) {
  std::vector<std::string> files;
  // dragEnterEvent accepts any drag that has URLs; those that are not local files are left out
  // here.
  for (const QUrl& url : e->mimeData()->urls())
    if (url.isLocalFile()) files.push_back(url.toLocalFile().toStdString());
  e->acceptProposedAction();
  OpenDroppedFiles(files);
}

// Opens the files one after another and stops at the first that fails, so a single drop shows at
// most one of these messages.
void TAlignEditMainForm::OpenDroppedFiles(const std::vector<std::string>& files) {
  for (const std::string& file : files) {
    std::string failure;
    if (!fs::is_regular_file(file))
      failure = "file not found";
    else if (!OpenAlignmentFile(file))
      failure = "The file could not be retrieved in Alignment Explorer.";
    if (failure.empty()) continue;
    UI().ShowErrorMessage("An error occurred when loading the alignment file -" + ExtractFileName(file) +
                          "- : " + failure);
    return;
  }
}

// Runs near the end of the constructor, because it needs both grids and the check items of the
// tool bars. Unchecking an item hides its bar through the toggled signal. Keys not stored yet give
// empty names, the first filter and visible bars.
void TAlignEditMainForm::RestoreWindowSettings() {
  RestoreComponentState(this, kAlignEditMainFormStateFile);
  // The store knows one grid (the first the page control holds); the other page looks the same, but for
  // the search-hit colours of its own that the translation page keeps.
  auto* stored = qobject_cast<TAlignGrid*>(FirstEligibleComponent(this));
  TAlignGrid* other = stored == FDnaGrid ? FProteinGrid : FDnaGrid;
  if (stored)
    for (const char* name : {"ShowColor", "ShowBGColor", "HighlightSearchBox", "ShowLabels", "GridFont"})
      other->setProperty(name, stored->property(name));
  const TIniPropStorage ini("TAlignEditMainForm");
  std::error_code ec;
  for (auto [key, folder] :
       {std::pair{"FileOpenDlg.InitialDir", &FOpenFolder}, std::pair{"FileSaveDlg.InitialDir", &FSaveFolder},
        std::pair{"InsertFileDlg.InitialDir", &FInsertFolder}}) {
    const std::string dir = ini.ReadString(key, "");
    // A stored folder that no longer exists is passed over, and the dialogs fall back as if none
    // had been stored. The form with an error code gives false for an unreachable path where the
    // other would throw.
    if (!dir.empty() && fs::is_directory(dir, ec)) *folder = dir;
  }
  FOpenDlgFileName = ini.ReadString("FileOpenDlg.FileName", "");
  FSaveDlgFileName = ini.ReadString("FileSaveDlg.FileName", "");
  FOpenFilterIndex = ini.ReadInteger("FileOpenDlg.FilterIndex", 1);
  FSaveFilterIndex = ini.ReadInteger("FileSaveDlg.FilterIndex", 1);
  FInsertFilterIndex = ini.ReadInteger("InsertFileDlg.FilterIndex", 1);
  for (const auto& [bar, item] :
       {std::pair{"FileToolBar", "FileToolsItem"}, std::pair{"EditToolbar", "EditToolsItem"},
        std::pair{"SearchToolbar", "SearchToolsItem"}})
    Action(item)->setChecked(ini.ReadBool(std::string(bar) + ".Visible", true));
}

// Called from closeEvent once closing is certain. The keys have to stay the same as those in
// RestoreWindowSettings, or a setting falls back to its default at the next start.
void TAlignEditMainForm::SaveWindowSettings() {
  SaveComponentState(this, kAlignEditMainFormStateFile);
  TIniPropStorage ini("TAlignEditMainForm");
  ini.BeginUpdate();
  ini.WriteString("FileOpenDlg.InitialDir", FOpenFolder);
  ini.WriteString("FileSaveDlg.InitialDir", FSaveFolder);
  ini.WriteString("InsertFileDlg.InitialDir", FInsertFolder);
  ini.WriteString("FileOpenDlg.FileName", FOpenDlgFileName);
  ini.WriteString("FileSaveDlg.FileName", FSaveDlgFileName);
  ini.WriteInteger("FileOpenDlg.FilterIndex", FOpenFilterIndex);
  ini.WriteInteger("FileSaveDlg.FilterIndex", FSaveFilterIndex);
  ini.WriteInteger("InsertFileDlg.FilterIndex", FInsertFilterIndex);
  for (const auto& [bar, item] :
       {std::pair{"FileToolBar", "FileToolsItem"}, std::pair{"EditToolbar", "EditToolsItem"},
        std::pair{"SearchToolbar", "SearchToolsItem"}}) {
    // The check mark is stored and not the bar's isVisible(), which is also false whenever the
    // window itself is hidden.
    const bool shown = Action(item)->isChecked();
    ini.WriteBool(std::string(bar) + ".Visible", shown);
    ini.WriteBool(std::string(item) + ".Checked", shown);
  }
  ini.EndUpdate();
}

// Closing with unsaved rows takes two passes. The first refuses the event and queues the question.
// If the user agrees, AskBeforeClosing sets FCloseConfirmed and close() is called again; that
// second event finds nothing left to ask, saves the settings and lets the window go.
void TAlignEditMainForm::closeEvent(QCloseEvent* e) {
  if (!WouldAskBeforeClosing()) {
    // From here on, timer updates and activation changes do nothing while the window waits to be
    // deleted.
    FClosingOrBusy = true;
    SaveWindowSettings();
    SetGlobalPreference(kPrefAlignmentGeneticCode, false, "false");
    e->accept();
    return;
  }
  e->ignore();
  // A further close request while the question is waiting or open is refused without a second
  // question.
  if (CloseQuestionPending(this)) return;
  SetCloseQuestionPending(this, true);
  // Asked after the close event: a dialog inside it would run a nested loop in the middle of closing.
  QTimer::singleShot(0, this, [this] {
    const bool go = AskBeforeClosing();
    SetCloseQuestionPending(this, false);
    if (go) close();
  });
}

bool TAlignEditMainForm::WouldAskBeforeClosing() const {
  // There is something to ask only if the grid has rows, these were changed and the user has not
  // yet agreed to close.
  return !(FCloseConfirmed || !FDnaGrid->Modified || FDnaGrid->IsEmpty());
}

// Yes alone does not allow the close: if Modified is still set after the save, the window stays
// open. Discard Changes leaves Modified set, so it is FCloseConfirmed that lets the second close
// event through.
bool TAlignEditMainForm::AskBeforeClosing() {
  const int answer = UI().QuestionDlg(
      "Save Changes?",
      "Closing Alignment Explorer. Would you like to save the current alignment session to file?",
      mtConfirmation, {{mrYes, "Save Session..."}, {mrNo, "Discard Changes"}, {mrCancel, "Cancel"}},
      mrCancel);
  if (answer == mrYes) ActionSaveSessionExecute();
  if (answer == mrCancel || (answer == mrYes && FDnaGrid->Modified)) return false;
  FCloseConfirmed = true;
  return true;
}

// ---- entry points ----

TAlignEditMainForm* GetAlignEditMainForm(bool show) {
  // Made without a parent and deleted by its own closing. Callers should not delete it, and should
  // ask again here instead of keeping the plain pointer.
  if (!GWindow) GWindow = new TAlignEditMainForm();
  if (show) {
    // show() alone would leave a minimised window minimised.
    if (GWindow->isMinimized()) GWindow->showNormal();
    GWindow->show();
    GWindow->raise();
  }
  return GWindow;
}

// Loads into the one shared window, but not while an alignment runs. The window also comes back
// when the user chose to keep the old data or when a FASTA load has only begun, so a result other
// than null does not promise that the rows are there.
TAlignEditMainForm* OpenAlignmentFile(const std::string& fileName) {
  TAlignEditMainForm* w = GetAlignEditMainForm(false);
  if (w->Aligning()) {
    UI().ShowMessage(kAligningOpenMessage);
    return nullptr;
  }
  return w->OpenFile(fileName) ? w : nullptr;
}

// Ties the editor to the program's factories for tool windows and files, and to the command that
// appends a trace. Both file kinds share one function, since OpenFile tells sessions from
// alignments by extension. That function brings the window to the front only after a successful
// open.
void RegisterAlignEditMainForm() {
  RegisterToolWindowFactory(twBuildAlignment, [] {
    GetAlignEditMainForm(true)->ShowWelcome();
    return true;
  });
  RegisterToolWindowFactory(twAlignmentSession, [] {
    GetAlignEditMainForm(true)->ActionOpenFileExecute(TAlignEditMainForm::osSession);
    return true;
  });
  auto open = [](const std::string& fileName) {
    TAlignEditMainForm* w = OpenAlignmentFile(fileName);
    if (w) GetAlignEditMainForm(true);
    return w != nullptr;
  };
  RegisterFileWindowFactory(fwAlignmentEditor, open);
  RegisterFileWindowFactory(fwAlignmentSession, open);
  SetAlignmentAppender([](const TTraceSequence& trace) {
    return GetAlignEditMainForm(true)->AppendTraceSequence(trace.Name, trace.Residues, trace.SourceFile);
  });
}

// Adds the trace as a new row and returns false only if the user declines to put DNA into protein
// data. An empty grid is set to DNA first, so that case raises no question, whatever type the grid
// had before.
bool TAlignEditMainForm::AppendTraceSequence(const std::string& name, const std::string& residues,
                                             const std::string& sourceFile) {
  // Back to the nucleotides through the page command, which carries the protein page's edits over.
  if (FPages->isVisible() && FPages->currentIndex() == 1) ActionTranslateExecute();
  FPages->setCurrentIndex(0);
  FPages->setVisible(true);
  if (FDnaGrid->IsEmpty()) {
    FDnaGrid->SetIsDNA(true);
  } else if (!FDnaGrid->IsDNA()) {
    if (UI().MessageDlg("", "You are inserting DNA data in protein data.", mtWarning, {mbIgnore, mbCancel},
                        mbCancel) != mrIgnore)
      return false;
  }
  auto row = std::make_unique<TSequence>();
  row->SeqName = name;
  row->SetSeqData(residues);
  row->SourceFile = sourceFile;
  FDnaGrid->AppendSequence(std::move(row));
  FDnaGrid->Refresh();
  UpdateActions(true);
  if (isMinimized()) showNormal();
  return true;
}

}  // namespace kest
