/*
 * Runs the main window that shows phylogenetic trees in several boxes behind a tab bar, and loads,
 * saves, clones and closes their sessions. FState owns the boxes, FHosted pairs each hosted box
 * with its view, and FCurrent points at the box on show. A tree source fills a box or a whole
 * TTreeSessionContent, SetupTreeTabs then derives the tabs and display defaults, and
 * RefreshCurrentBox lays out and draws. Closing is asynchronous: closeEvent refuses, queues a
 * question, and the answer calls close() again. Boxes draw on FCanvas, so canvas and boxes are
 * replaced together.
 */
#include "treeexplorer/ui/TreeViewForm.h"
#include "core/ui/ActionLookup.h"
#include "core/ui/QtText.h"
#include "treeexplorer/ui/TreeViewFormAncestors.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QEventLoop>
#include <QFileDialog>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPrinter>
#include <QProgressDialog>
#include <QScreen>
#include <QShortcut>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <deque>
#include <filesystem>
#include <fstream>
#include <thread>

#include "analysis/AnalysisInfo.h"
#include "core/AtomicFile.h"
#include "core/DataFileFormats.h"
#include "core/DrawingStyles.h"
#include "core/HelpFiles.h"
#include "core/IniPropStorage.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/PrivateFolder.h"
#include "core/ReadErrors.h"
#include "core/TextRoutines.h"
#include "core/UIServices.h"
#include "core/ui/AboutBox.h"
#include "core/ui/ButtonPictures.h"
#include "core/ui/KestWindowInfo.h"
#include "divtime/RizIvozComputer.h"
#include "external/IQTreeLink.h"
#include "results/LegendGenerator.h"
#include "results/TreeExplorerOpeners.h"
#include "results/ui/CaptionWindow.h"
#include "results/ui/DistResultWindow.h"
#include "shell/SessionTest.h"
#include "shell/WindowFactories.h"
#include "shell/ui/WindowsMenu.h"
#include "tree/Calibrations.h"
#include "tree/SimpleTreeDataAdapter.h"
#include "tree/TreeData.h"
#include "tree/TreeList.h"
#include "treebuild/ComputeParsimInfo.h"
#include "treedraw/TreeBox.h"
#include "treedraw/VaduzazeBox.h"
#include "treedraw/ui/TreePictureWidget.h"
#include "treedraw/ui/TreeQtCanvas.h"
#include "treeexplorer/ui/CalibrationDlg.h"
#include "treeexplorer/ui/TreeViewFormCaptionSource.h"
#include "treeexplorer/ui/TreeViewFormExplorer.h"
#include "treeexplorer/ui/TreeViewFormSideToolbar.h"

namespace kest {

namespace {

// The one place the tree control's view is hosted: the window knows it only as a widget.
QWidget* HostTreeBox(TTreeBox& box, QWidget* parent) {
  return new TTreePictureWidget(box, parent);
}
// The cast holds because FHosted is filled solely from HostTreeBox, which makes this widget type.
// A different view type there needs the same change here.
void RefreshHostedBox(QWidget* view) {
  static_cast<TTreePictureWidget*>(view)->Refresh();
}

// The patterns are joined with spaces because a Qt name filter expects them so inside its
// parentheses.
QString SessionFilter() {
  return QString::fromStdString("KEST Tree Sessions (" + DataFilePatterns({dffTreeSession}, " ") + ")");
}

TFontRecord ToRecord(const TTreeFont& f) {
  return {f.Name, f.Size, f.Style};
}

// Writes back name, size and style alone, so whatever else the target font holds stays as it was.
void FromRecord(TTreeFont& f, const TFontRecord& r) {
  f.Name = r.Name;
  f.Size = r.Size;
  f.Style = r.Style;
}

}  // namespace

// The order of the steps matters. The canvas exists before the boxes that keep a pointer to it,
// actions exist before the menus that look them up by name, and FCurrent is set before HostBoxes,
// which ends by showing it. Stored settings come last because they are written into the boxes.
TTreeViewForm::TTreeViewForm(QWidget* parent, bool wizardMode, bool noStoredSettings)
    : QMainWindow(parent),
      FCanvas(std::make_unique<TQtTreeCanvas>()),
      FWizardMode(wizardMode),
      FNoStoredSettings(noStoredSettings) {
  setObjectName(QStringLiteral("TTreeViewForm"));
  WatchButtonPictures(this);
  // Qt deletes the window once a close is accepted, so code that opens one with new does not
  // delete it afterwards.
  setAttribute(Qt::WA_DeleteOnClose);
  FState.OriBox = std::make_unique<TTreeBox>(0, FCanvas.get());
  FState.BootBox = std::make_unique<TTreeBox>(1, FCanvas.get());
  FState.VaduzazeBox = std::make_unique<TTreeBox>(2, FCanvas.get());
  FStatsFont.Size = FTimesFont.Size = FBLensFont.Size = FScaleFont.Size = 10;

  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  FTabs = new QTabBar(central);
  FTabs->setObjectName(QStringLiteral("TreeTabControl"));
  FTabs->setExpanding(false);
  // With no tabs the bar is only a thin strip; SetupTreeTabs gives it its real height once there
  // is something to choose between.
  FTabs->setFixedHeight(3);
  FPages = new QStackedWidget(central);
  layout->addWidget(FTabs);
  layout->addWidget(FPages, 1);
  setCentralWidget(central);
  FStatusLabel = new QLabel(this);
  FStatusLabel->setObjectName(QStringLiteral("TreeStatusBar"));
  statusBar()->addWidget(FStatusLabel, 1);
  connect(FTabs, &QTabBar::currentChanged, this, [this] { TreeTabControlChange(); });

  BuildActions();
  BuildMenusAndToolbar();
  FAncestors = new TTreeViewFormAncestors(*this);
  SetHelpContexts();
  // A menu shows its commands as they stand now, not as the last timed update left them.
  for (QMenu* menu : menuBar()->findChildren<QMenu*>())
    connect(menu, &QMenu::aboutToShow, this, [this] {
      FActionUpdateRan = false;
      TreeActionListUpdate();
    });
  FCurrent = FState.OriBox.get();
  HostBoxes();
  FSideToolbar = std::make_unique<TTreeViewFormSideToolbar>(*this);
  if (FWizardMode) ApplyWizardMode();
  RestoreProperties();
  resize(900, 640);
  setWindowTitle(Q(FormatWindowCaption("Tree Explorer")));
}

TTreeViewForm::~TTreeViewForm() {
  // The views go before the boxes they show.
  for (auto& [box, view] : FHosted) {
    // The window stops listening before the view goes, so a change in the box no longer reaches a
    // window that is being destroyed. The boxes themselves belong to FState, which is destroyed
    // after this body.
    box->Unsubscribe(this);
    delete view;
  }
  FHosted.clear();
}

// Gives null when no child action bears the name, so a caller has to test the result. Action() is
// for names that are expected to exist.
QAction* TTreeViewForm::FindAction(const char* name) const {
  return findChild<QAction*>(QString::fromLatin1(name));
}

QAction* TTreeViewForm::Action(const char* name) const {
  return ExpectAction(FindAction(name), *this, QString::fromLatin1(name));
}

// The names given here are the keys by which menus, toolbar and state checks find the actions
// again through Action(). Renaming one means changing each lookup, and the compiler will not point
// them out.
void TTreeViewForm::BuildActions() {
  auto make = [this](const char* name, const char* caption, std::function<void()> run) {
    return MakeAction(name, caption, std::move(run));
  };
  make("ActionSaveSession", "&Save Current Session", [this] { ActionSaveSessionExecute(); });
  make("ActionCloneSession", "&Clone Session to New Window", [this] { ActionCloneSessionExecute(); });
  make("ActionQuit", "&Quit Tree Explorer", [this] { close(); });
  make("ActionAutoSize", "&Autosize", [this] { AutoSizeTree(true); });
  make("ActionDisplaySeparately", "Display Subtree &Separately", [this] { DisplaySubtreeSeparately(); });
  make("ActionHelp", "Tree Explorer Help", [] { ShowHelpPage(HelpTopicForContext(5500)); });
  make("ActionAbout", "About KEST", [this] { ShowAboutBox(this, {}); });
  make("ActionAskAssistant", "Ask &KEST Assistant", [] { OpenKestAssistant(); });
  BuildSearchAndExportActions();
  BuildViewActions();
  BuildCaptionActions();
  BuildOptionPageActions();
}

void TTreeViewForm::BuildMenusAndToolbar() {
  QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
  file->setObjectName(QStringLiteral("FileMenu"));
  file->addAction(Action("ActionSaveSession"));
  file->addAction(Action("ActionCloneSession"));
  AddExportItems(file);
  file->addSeparator();
  file->addAction(Action("ActionQuit"));
  QMenu* subtree = menuBar()->addMenu(QStringLiteral("S&ubtree"));
  subtree->setObjectName(QStringLiteral("SubtreeMenu"));
  subtree->addAction(Action("ActionDisplaySeparately"));
  QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
  view->setObjectName(QStringLiteral("ViewMenu"));
  view->addAction(Action("ActionAutoSize"));
  AddSearchAndImageMenus();
  BuildCaptionMenu();
  QMenu* windows = menuBar()->addMenu(QStringLiteral("&Windows"));
  windows->setObjectName(QStringLiteral("WindowsMenuItem"));
  FollowOpenWindows(windows, this);
  QMenu* help = menuBar()->addMenu(QStringLiteral("&Help "));
  help->setObjectName(QStringLiteral("HelpMenu"));
  help->addAction(Action("ActionHelp"));
  help->addAction(Action("ActionAbout"));
  help->addAction(Action("ActionAskAssistant"));
  QToolBar* bar = addToolBar(QStringLiteral("ToolBar1"));
  bar->setObjectName(QStringLiteral("ToolBar1"));
  bar->addAction(Action("ActionSaveSession"));
  bar->addAction(Action("ActionAutoSize"));
  BuildViewMenus(subtree, view, bar);
  BuildOptionPageMenus(subtree, view, bar);
}

// ---- Help ----

namespace {

// F1 while a menu is open asks for that menu's help page.
class THelpKeyFilter : public QObject {
 public:
  THelpKeyFilter(QObject* parent, std::function<void(QObject*)> help)
      : QObject(parent), FHelp(std::move(help)) {}
  // F1 is consumed by returning true, so the open menu does not handle the same key press as well.
  // Other events go on to the base class.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
      FHelp(watched);
      return true;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void(QObject*)> FHelp;
};

}  // namespace

// Has to run after the menus are built, since it finds them by object name and skips a name it
// does not find. Submenus get the filter but no context of their own here.
void TTreeViewForm::SetHelpContexts() {
  setProperty("HelpContext", 5500);
  const std::pair<const char*, int> menus[] = {{"FileMenu", 5502},
                                               {"ImageMenu", 5503},
                                               {"SubtreeMenu", 5504},
                                               {"ViewMenu", 5505},
                                               {"ComputeMenu", 5506}};
  auto* filter = new THelpKeyFilter(this, [this](QObject* menu) { FormHelp(HelpContextOf(menu)); });
  for (const auto& [name, context] : menus) {
    auto* menu = findChild<QMenu*>(QString::fromLatin1(name));
    if (!menu) continue;
    menu->setProperty("HelpContext", context);
    menu->installEventFilter(filter);
    for (QMenu* sub : menu->findChildren<QMenu*>()) sub->installEventFilter(filter);
  }
  // Covers F1 while no menu is open; the filter above handles the key inside the menus listed.
  auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
  connect(f1, &QShortcut::activated, this, [this] { FormHelp(5500); });
}

// Climbs the parents until one carries a context, stopping at the window. A submenu of ViewMenu
// with no context of its own thus gives 5505, and an object with none on the way up, or a null
// one, gives 5500.
int TTreeViewForm::HelpContextOf(const QObject* o) const {
  for (; o && o != this; o = o->parent())
    if (const QVariant v = o->property("HelpContext"); v.isValid()) return v.toInt();
  return 5500;
}

void TTreeViewForm::FormHelp(int context) {
  try {
    std::string topic = Trim(HelpTopicForContext(context));
    // A context with no topic, or one of blanks only, falls back to the page of the window as a
    // whole.
    if (topic.empty()) topic = HelpTopicForContext(5500);
    ShowHelpPage(topic);
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(std::string("Oh no! Failed to initialize the help browser: ") + e.what());
  }
}

// ---- Fonts and stored settings ----

void TTreeViewForm::ApplyFonts() {
  // Boxes hold copies of the window's fonts, so a changed window font has no effect on them until
  // this runs. It does not lay out or redraw; the caller refreshes.
  for (TTreeBox* box : {FState.OriBox.get(), FState.BootBox.get(), FState.VaduzazeBox.get()}) {
    if (!box) continue;
    box->OTUFont = FOtuFont;
    box->StatsFont = FStatsFont;
    box->BLenFont = FBLensFont;
    box->TimesFont = FTimesFont;
    box->ScaleFont = FScaleFont;
    box->CharStateFont = FCharStateFont;
    box->CaptionFont = FCaptionFont;
    box->Font = FPrivateFont;
  }
}

// Pairs each stored key with the member it belongs to, so that restoring and saving go through the
// same list and cannot drift apart. The pointers are into this window and last as long as it does.
// Changing a key makes the font stored under the old one go unread.
std::vector<std::pair<const char*, TTreeFont*>> TTreeViewForm::FontKeys() {
  return {{"otu_font", &FOtuFont},         {"blens_font", &FBLensFont},
          {"stats_font", &FStatsFont},     {"times_font", &FTimesFont},
          {"scale_font", &FScaleFont},     {"charstate_font", &FCharStateFont},
          {"caption_font", &FCaptionFont}, {"private_font", &FPrivateFont}};
}

// Lists the boxes that exist, leaving out null ones. The order is also the order in which
// HostBoxes adds the pages.
std::vector<TTreeBox*> TTreeViewForm::Boxes() const {
  std::vector<TTreeBox*> boxes;
  for (TTreeBox* box : {FState.OriBox.get(), FState.BootBox.get(), FState.VaduzazeBox.get(),
                        static_cast<TTreeBox*>(FState.LbsBox.get())})
    if (box) boxes.push_back(box);
  return boxes;
}

void TTreeViewForm::RestoreProperties() {
  if (FNoStoredSettings) return;
  try {
    TIniPropStorage ini("TTreeViewForm");
    for (const auto& [key, font] : FontKeys()) {
      // Parsing works on a copy, so an entry that is missing or cannot be read leaves the font at
      // its present value.
      TFontRecord r = ToRecord(*font);
      const std::string css = ini.ReadString(key, "");
      if (!css.empty() && CssToFont(r, css)) FromRecord(*font, r);
    }
    ApplyFonts();
    // Box settings are read after the window's fonts have been applied, so what a box's own file
    // says has the last word.
    for (TTreeBox* box : Boxes()) RestoreBoxSettings(*box, BoxSettingsFile(box->BoxKind));
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(
        Format("Application Error when restoring tree viewer properties: %s. Some "
               "preferences may be reset to defaults",
               e.what()));
  }
}

void TTreeViewForm::SaveProperties() {
  // A wizard window reads the stored preferences but does not write them, so its special setup
  // does not become the default of ordinary windows.
  if (FNoStoredSettings || FWizardMode) return;
  try {
    TIniPropStorage ini("TTreeViewForm");
    ini.BeginUpdate();
    for (const auto& [key, font] : FontKeys()) ini.WriteString(key, FontToCss(ToRecord(*font)));
    ini.EndUpdate();
    // A box without trees is passed over, so its untouched defaults do not replace the settings
    // stored for its kind earlier.
    for (TTreeBox* box : Boxes())
      if (box->NoOfTrees() > 0) box->SaveDisplaySettingsToFile(BoxSettingsFile(box->BoxKind));
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(Format("Application Error when saving tree viewer preferences: %s", e.what()));
  }
}

// ---- Boxes, tabs and the display ----

void TTreeViewForm::HostBoxes() {
  // Makes a fresh view for each box, so it can be called again after the boxes have changed.
  // Deleting a view also takes its page out of FPages. When the old boxes are going away, their
  // views must already be gone, which TakeOver sees to.
  for (auto& [box, view] : FHosted) delete view;
  FHosted.clear();
  for (TTreeBox* box : Boxes()) {
    QWidget* view = HostTreeBox(*box, FPages);
    FPages->addWidget(view);
    FHosted.emplace_back(box, view);
    InstallBoxHandlers(*box, view);
  }
  ShowCurrentBox();
}

void TTreeViewForm::ShowCurrentBox() {
  for (auto& [box, view] : FHosted)
    if (box == FCurrent) FPages->setCurrentWidget(view);
}

// The layout is rebuilt before the view is refreshed, because the view draws what BuildTree worked
// out. Call this after changing a box's options; with no box or no taxa it does nothing, not even
// the status line.
void TTreeViewForm::RefreshCurrentBox() {
  if (!FCurrent || FCurrent->NoOfOTUs() == 0) return;
  FCurrent->BuildTree();
  for (auto& [box, view] : FHosted)
    if (box == FCurrent) RefreshHostedBox(view);
  UpdateStatusBar();
  FCurrent->Changed(TBoxChange::Options);
}

void TTreeViewForm::SelectBox(TTreeBox* box) {
  FCurrent = box;
  ShowCurrentBox();
}

// Gives the index of the first tab of this kind, or -99 when there is none, a value no tab index
// can have.
int TTreeViewForm::TabOf(TTreeTabKind kind) const {
  for (size_t i = 0; i < FTabBoxes.size(); ++i)
    if (FTabBoxes[i].first == kind) return static_cast<int>(i);
  return -99;
}

// Puts the window back to empty boxes before a new tree is read. If no tree was shown yet, the
// boxes are still the ones made before and are kept. Otherwise the whole session content goes, the
// analysis with it, not just the trees.
void TTreeViewForm::ForgetTree() {
  FTreeStates.clear();
  // A negative width turns fitting to the window off until ShowNewTree sets it to 0 again.
  FFittedWidth = -1;
  if (!FHasTree) return;
  FHasTree = false;
  TTreeSessionContent fresh;
  fresh.OriBox = std::make_unique<TTreeBox>(0, FCanvas.get());
  fresh.BootBox = std::make_unique<TTreeBox>(1, FCanvas.get());
  fresh.VaduzazeBox = std::make_unique<TTreeBox>(2, FCanvas.get());
  // The new boxes already point at this canvas object. Moving the unique_ptr changes its owner but
  // not its address, so those pointers stay good while TakeOver hands it back to FCanvas.
  auto canvas = std::move(FCanvas);
  TakeOver(std::move(fresh), std::move(canvas));
  // Newly made boxes know nothing of the user's fonts, so these are copied in again.
  ApplyFonts();
  setWindowTitle(Q(FormatWindowCaption("TreeExplorer")));
}

// The order protects raw pointers. Views go first because they refer to boxes, then the old boxes
// are replaced while the canvas they draw on is still alive, and only then is the old canvas
// released. FCurrent is null in between, so nothing follows it to a deleted box.
void TTreeViewForm::TakeOver(TTreeSessionContent&& content, std::unique_ptr<TQtTreeCanvas> canvas) {
  for (auto& [box, view] : FHosted) delete view;
  FHosted.clear();
  FCurrent = nullptr;
  FState = std::move(content);
  FCanvas = std::move(canvas);
  if (!FState.VaduzazeBox) FState.VaduzazeBox = std::make_unique<TTreeBox>(2, FCanvas.get());
  // CurrentBox uses the numbering written by SaveSession. If that box is absent, the original box
  // is shown instead.
  FCurrent = FState.Box(FState.CurrentBox);
  if (!FCurrent) FCurrent = FState.OriBox.get();
  HostBoxes();
}

// Rooting comes before sorting, as it changes the shape the sort works on. If both order actions
// are checked the balanced one wins, and with neither the order is left alone.
void TTreeViewForm::ApplyArrangement() {
  if (!FCurrent || FCurrent->NoOfOTUs() == 0) return;
  if (Action("ActionRootOnMidpoint")->isChecked()) FCurrent->MakeRootOnMidPoint();
  if (Action("ActionBalancedTree")->isChecked())
    FCurrent->SortBalanced();
  else if (Action("ActionInputOrderTree")->isChecked())
    FCurrent->SortInInputOrder();
}

void TTreeViewForm::SetupTreeTabs() {
  // Removing and adding tabs makes QTabBar emit currentChanged. Unblocked, TreeTabControlChange
  // would run while FTabBoxes does not match the tabs, and would switch boxes by itself.
  const QSignalBlocker block(FTabs);
  while (FTabs->count() > 0) FTabs->removeTab(FTabs->count() - 1);
  FTabBoxes.clear();
  TTreeSessionContent& s = FState;
  TTreeTabsFacts facts;
  facts.OriHasTrees = s.OriBox->NoOfTrees() > 0;
  facts.BootHasTrees = s.BootBox->NoOfTrees() > 0;
  facts.BootIsConsensus = s.BootBox->isConsensus();
  facts.VaduzazeHasTrees = s.VaduzazeBox && s.VaduzazeBox->NoOfTrees() > 0;
  facts.DivTimesHasTrees = s.LbsBox && s.LbsBox->NoOfTrees() > 0;
  // FTabBoxes is filled in step with the tab bar, so entry i belongs to tab i.
  // TreeTabControlChange, TabOf and UpdateStatusBar depend on this.
  for (TTreeTabKind kind : TreeTabsFor(facts)) {
    TTreeBox* box = kind == ttkOriginal || kind == ttkConsensus             ? s.OriBox.get()
                    : kind == ttkBootstrap || kind == ttkBootstrapConsensus ? s.BootBox.get()
                    : kind == ttkVaduzaze                                   ? s.VaduzazeBox.get()
                                                                            : s.LbsBox.get();
    FTabBoxes.emplace_back(kind, box);
    FTabs->addTab(QString::fromLatin1(TreeTabCaption(kind)));
  }
  // A new result opens on this box when it has trees, whichever box was current before. A loaded
  // session keeps the box it was saved on.
  if (facts.VaduzazeHasTrees && !FLoadedFromSession) SelectBox(s.VaduzazeBox.get());
  if (FTabs->count() == 0) {
    FTabs->setFixedHeight(3);
  } else {
    FTabs->setMinimumHeight(0);
    FTabs->setMaximumHeight(QWIDGETSIZE_MAX);
    FTabs->setFixedHeight(FTabs->sizeHint().height());
    for (size_t i = 0; i < FTabBoxes.size(); ++i)
      if (FTabBoxes[i].second == FCurrent) {
        // The signal is still blocked, so this only marks the tab; the box is brought up by
        // ShowCurrentBox below.
        FTabs->setCurrentIndex(static_cast<int>(i));
        break;
      }
  }
  // A new tree's decimals are only those its depth suggests (the box raises them so); the mean length tells
  // what its branches need.
  if (FCurrent && FCurrent->isBranchLength() && !FLoadedFromSession && FCurrent->NoOfOTUs() > 0 &&
      FCurrent->BLenDecimals <= FCurrent->GetSuggestedBLenDecimals()) {
    // The GetSBL value of the shown tree is divided by the number of taxa: 0.5 over 10 taxa passes
    // a mean of 0.05. The test for taxa above keeps the divisor from being zero, and a result of 0
    // or less leaves the decimals as they are.
    const int32_t d = BLenDecimalsForMean(FCurrent->GetSBL(FCurrent->TreeIndex()) / FCurrent->NoOfOTUs());
    if (d > 0)
      for (TTreeBox* box : {FCurrent, s.BootBox.get(), s.VaduzazeBox.get()})
        if (box) box->BLenDecimals = d;
  }
  // A new result shows plain supports unless its analysis gives them as ranges; a session keeps its choice.
  if (FCurrent && FCurrent->GetIsStats() && FState.Analysis && !FLoadedFromSession) {
    if (AnalysisShowsStatsRanges())
      FCurrent->SetShowStatsRange(true);
    else
      FCurrent->SetShowStats(true);
    // The actions are set from what the box now reports, so the menu marks agree with the display.
    Action("ActionBranchInfoDisplay")->setChecked(FCurrent->ShowStats());
    Action("ActionStatsRangeDisplay")->setChecked(FCurrent->ShowStatsRange());
  }
  // Order and root are settled before the refresh, which then lays out and draws the final
  // arrangement.
  ApplyArrangement();
  ShowCurrentBox();
  RefreshCurrentBox();
  UpdateStatusBar();
  if (FSideToolbar) FSideToolbar->TreesLoaded();
}

// True for dtdoLbsInference, or for dtdoMLTree with at least one replicate and an adaptive number
// of them. An ML tree with MyBootReps 0 gives false, and so does a window without an analysis.
// SetupTreeTabs and LoadSession both ask here, so new and loaded results follow one rule.
bool TTreeViewForm::AnalysisShowsStatsRanges() const {
  const TAnalysisInfo* a = FState.Analysis.get();
  return a && (a->InitialUsrOperation == dtdoLbsInference ||
               (a->InitialUsrOperation == dtdoMLTree && a->MyBootReps >= 1 && a->UseAdaptiveRepsPerSample));
}

// Switches to the box of the chosen tab. The index is -1 when the bar has no tabs, hence the range
// check. Observers are told last, when the new box is arranged and drawn.
void TTreeViewForm::TreeTabControlChange() {
  const int i = FTabs->currentIndex();
  if (i < 0 || i >= static_cast<int>(FTabBoxes.size())) return;
  const auto [kind, box] = FTabBoxes[static_cast<size_t>(i)];
  // The tree index of the box being left is noted while FCurrent still points at it. SaveSession
  // relies on these two fields for boxes that are not on show.
  if (FCurrent == FState.OriBox.get()) FOriTreeIndex = FCurrent->TreeIndex();
  if (FCurrent == FState.BootBox.get()) FBootTreeIndex = FCurrent->TreeIndex();
  SelectBox(box);
  if (kind == ttkBootstrap || kind == ttkBootstrapConsensus) box->SetShowTopologyOnly(true);
  ApplyArrangement();
  RefreshCurrentBox();
  UpdateCaption();
  NotifyCurrentBoxChanged();
}

QString TTreeViewForm::StatusText() const {
  return FStatusLabel->text();
}

// The current index can be -1, so it is checked against FTabBoxes before use. Without a current
// box the line is emptied.
void TTreeViewForm::UpdateStatusBar() {
  const int tab = FTabs->currentIndex();
  const bool bootTab = tab >= 0 && tab < static_cast<int>(FTabBoxes.size()) &&
                       (FTabBoxes[static_cast<size_t>(tab)].first == ttkBootstrap ||
                        FTabBoxes[static_cast<size_t>(tab)].first == ttkBootstrapConsensus);
  FStatusLabel->setText(FCurrent ? Q(StatusLineText(bootTab)) : QString());
}

// Fits taxon spacing and tree width to the page area. With rebuild false only the two sizes are
// set, and the caller has to call RefreshCurrentBox for them to show.
void TTreeViewForm::AutoSizeTree(bool rebuild) {
  TTreeBox* b = FCurrent;
  if (!b || b->NoOfOTUs() <= 0) return;
  // The tree's height and margins read below come from the layout, so it has to be up to date
  // first.
  b->BuildTree();
  const QFontMetrics metrics(TreeQFont(b->OTUFont));
  // Width in pixels of the longest taxon name in the box's own taxon font; the names have to fit
  // beside the tree. Taxa are numbered from 1.
  int longest = 0;
  for (int i = 1; i <= b->NoOfOTUs(); ++i)
    longest = std::max(longest, metrics.horizontalAdvance(Q(b->GetOTUName(i))));
  // Room for a scale below the tree, taken as three heights of its font, or nothing when no scale
  // is shown.
  const int scale = b->ShowScale || b->ShowTimeScale ? TreeFontPixels(b->ScaleFont) * 3 : 0;
  const TAutoSize fit = AutoSizeFor(b->NoOfOTUs(), FPages->height(), FPages->width(), b->PictureHeight * 4,
                                    b->PictureWidth * 4, b->GetTreeHeight(), b->GetTopMargin(), scale,
                                    style()->pixelMetric(QStyle::PM_ScrollBarExtent), b->GetLeftMargin(),
                                    longest, b->PixelsPerOTU());
  // A size of 0 or less means no change to that dimension.
  if (fit.PixelsPerOTU > 0) b->SetPixelsPerOTU(fit.PixelsPerOTU);
  if (fit.TreeWidth > 0) b->SetTreeWidth(fit.TreeWidth);
  if (rebuild) RefreshCurrentBox();
}

// ---- Entries ----

bool TTreeViewForm::ImportNewickFile(const std::string& fileName, bool unroot) {
  // The former tree is dropped before the file is read, so after a failed import the window is
  // empty rather than showing the old tree. Errors are reported here and the caller only gets
  // false.
  ForgetTree();
  bool result = false;
  try {
    auto list = std::make_unique<TTreeList>();
    if (!ImportNewickFileAsking(*list, fileName, nullptr))
      throw EKestError(list->LastNewickError.empty()
                           ? ReadErrorText(fileName, 0, "the file holds no readable tree")
                           : list->LastNewickError);
    if (unroot && list->isRooted) list->isRooted = false;
    if (!FState.OriBox->SetTreeList(std::move(list), false)) throw EKestError("the file holds no tree");
    ShowNewTree("TreeExplorer (" + ExtractFileName(fileName) + ")", false);
    result = true;
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(std::string("Oh no! Failed to import the newick tree: ") + e.what());
    setWindowTitle(Q(FormatWindowCaption("TreeExplorer")));
    FCaptionSet = true;
    SetupTreeTabs();
  }
  RefreshCurrentBox();
  return result;
}

bool TTreeViewForm::ShowTreeList(std::unique_ptr<TTreeList> list, bool fullLayout,
                                 const std::string& fileName) {
  ForgetTree();
  try {
    if (!list || list->GetCount() == 0) throw EKestError("the list holds no tree");
    // These facts have to be read before the list is moved into the box, after which the pointer
    // is null.
    const bool stats = list->GetIsStats();
    // Branch lengths start switched on only for trees of up to 1000 taxa: 1000 shows them, 1001
    // does not. The user can still turn them on where the tree has them.
    const bool lengths = list->GetIsBLen() && list->GetNoOfOTUs() <= 1000;
    if (!FState.OriBox->SetTreeList(std::move(list), false)) throw EKestError("the list holds no tree");
    TTreeBox& box = *FState.OriBox;
    if (!stats) box.SetShowStats(false);
    box.SetShowBLen(lengths);
    ShowNewTree("TreeExplorer (" + ExtractFileName(fileName) + ")", true);
    // The spacing of 24 is the starting point handed to AutoSizeTree, which replaces it if its own
    // calculation gives a positive value. It runs after the sort and does the redraw.
    if (fullLayout) {
      box.SetShowDataCoverage(false);
      box.SetPixelsPerOTU(24);
      box.SortBalanced();
      AutoSizeTree(true);
    }
    return true;
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(std::string("Oh no! Failed to import the newick tree: ") + e.what());
    return false;
  }
}

// A tree file that does not exist is skipped without an error, as is an empty consensus name. One
// that exists but cannot be imported throws, and unlike the other entries this one leaves the
// exception to its caller.
void TTreeViewForm::ShowIQTreeResults(const std::string& treeFile, const std::string& consensusFile) {
  ForgetTree();
  std::error_code ec;
  if (std::filesystem::exists(treeFile, ec) && !FState.OriBox->ImportFromNewickStandard(treeFile, false))
    throw EKestError("failed to import Newick file from IQ-TREE2");
  if (!consensusFile.empty() && std::filesystem::exists(consensusFile, ec) &&
      !FState.BootBox->ImportFromNewickStandard(consensusFile, false))
    throw EKestError("failed to import Newick consensus tree file from IQ-TREE2");
  ShowNewTree("Tree Explorer (IQ-TREE2 Results)", false);
}

// A newly read tree in the original box: shown under the caption with the layout of its input order when
// asked, else with no layout chosen; the window holds a tree not saved yet.
void TTreeViewForm::ShowNewTree(const std::string& caption, bool inputOrder) {
  // The fit to the window reads the laid-out tree's margins.
  FState.OriBox->BuildTree();
  SelectBox(FState.OriBox.get());
  setWindowTitle(Q(FormatWindowCaption(caption)));
  FCaptionSet = true;
  // The three actions are set before SetupTreeTabs because that calls ApplyArrangement, which
  // reads them. Otherwise the new tree would be arranged by choices made for the one before.
  Action("ActionRootOnMidpoint")->setChecked(false);
  Action("ActionBalancedTree")->setChecked(false);
  Action("ActionInputOrderTree")->setChecked(inputOrder);
  SetupTreeTabs();
  FHasTree = true;
  FSessionSaved = false;
  FRizIvozLocked = true;
  // Zero asks for a fit that has not been done yet. In a window that is not visible the call below
  // returns at once, and showEvent does the fit later.
  FFittedWidth = 0;
  FitNewTreeToWindow();
}

// A new tree is as wide as the window leaves room for beside its longest name, never below the default.
void TTreeViewForm::FitNewTreeToWindow() {
  // FFittedWidth has three meanings: negative is hands off, 0 is a fit still to be made, and a
  // positive value is the width this method last set. Only the last allows it to notice that
  // someone else changed the width.
  TTreeBox* b = FCurrent;
  if (FFittedWidth < 0 || !b || b->NoOfOTUs() <= 0 || !isVisible()) return;
  // If the last fit gave 700 and the box now says 850, the width was chosen by hand. Fitting stops
  // for this tree, so a later resize does not undo the choice.
  if (FFittedWidth > 0 && b->TreeWidth() != FFittedWidth) {
    FFittedWidth = -1;  // the user has sized the tree
    return;
  }
  const QFontMetrics metrics(TreeQFont(b->OTUFont));
  int longest = 0;
  for (int i = 1; i <= b->NoOfOTUs(); ++i)
    longest = std::max(longest, metrics.horizontalAdvance(Q(b->GetOTUName(i))));
  // With a page 1000 wide, a scroll bar of 16, a left margin of 10, a longest name of 120 and a
  // font of 14 pixels, the room is 1000 - 16 - 10 - 15 - 120 - 28 = 811. At a page width of 500 it
  // would be 311, and the tree gets 400.
  const int room = FPages->width() - style()->pixelMetric(QStyle::PM_ScrollBarExtent) - b->GetLeftMargin() -
                   15 - longest - 2 * TreeFontPixels(b->OTUFont);
  const int32_t width = std::max(400, room);
  if (width != b->TreeWidth()) {
    b->SetTreeWidth(width);
    b->BuildTree();
  }
  // The width is read back from the box, not taken from the calculation. Should the box adjust the
  // value it was given, the difference is not mistaken for a change by the user.
  FFittedWidth = b->TreeWidth();
}

// Opens the focused subtree in a window of its own. Taxa have the numbers from 1 to NoOfOTUs, so
// with 10 taxa a focus on 10 is a single taxon and gives null, while 11 is the first that is
// accepted. The new window is returned, already shown.
TTreeViewForm* TTreeViewForm::DisplaySubtreeSeparately() {
  TTreeBox* b = FCurrent;
  if (!b || !(b->NodeFocused || b->BranchFocused) || b->FocusIndex <= b->NoOfOTUs() ||
      b->FocusIndex > b->GetNoOfNodes())
    return nullptr;
  // The new window is a child of this one, so Qt destroys it when this one is destroyed.
  auto* w = new TTreeViewForm(this);
  b->GetSubtree(*w->FState.OriBox);
  TTreeBox& sub = *w->FState.OriBox;
  // The subtree keeps the width of the tree it came from, while its spacing is worked out anew for
  // the smaller number of taxa.
  sub.SetTreeWidth(b->TreeWidth());
  sub.SetPixelsPerOTU(SubtreePixelsPerTaxon(sub.NoOfOTUs(), TreeFontPixels(b->OTUFont), b->PixelsPerOTU()));
  w->SelectBox(&sub);
  w->Action("ActionSaveSession")->setText(QStringLiteral("Save this subtree"));
  w->Action("ActionExportCurrentTree")->setText(QStringLiteral("Export this subtree"));
  w->FHasTree = true;
  w->FRizIvozLocked = true;
  w->setWindowTitle(Q(SubtreeCaption(windowTitle().toStdString())));
  w->FCaptionSet = true;
  w->SetupTreeTabs();
  w->SideToolbar().DisableComputeFrame();
  w->show();
  return w;
}

// ---- Sessions ----

bool TTreeViewForm::SaveSession(const std::string& fileName, std::string& error) {
  try {
    FState.CollectMarkersAndOutgroup();
    // The numbers 0 to 3 are stored and turned back into a box by FState.Box in TakeOver, so both
    // sides have to agree. FCurrent is tested first for the last two because those boxes may be
    // null, and a null FCurrent would otherwise match them.
    FState.CurrentBox = FCurrent == FState.BootBox.get()                                      ? 1
                        : FCurrent && FCurrent == FState.VaduzazeBox.get()                    ? 2
                        : FCurrent && FCurrent == static_cast<TTreeBox*>(FState.LbsBox.get()) ? 3
                                                                                              : 0;
    // The box on show may have moved to another tree since the last tab change, so its index is
    // taken fresh. The index of the other box was noted when its tab was left.
    if (FCurrent == FState.OriBox.get()) FOriTreeIndex = FCurrent->TreeIndex();
    if (FCurrent == FState.BootBox.get()) FBootTreeIndex = FCurrent->TreeIndex();
    FState.OriTreeIndex = FOriTreeIndex;
    FState.BootTreeIndex = FBootTreeIndex;
    // One bit for each choice: 1 for midpoint root, 2 for balanced, 4 for input order. Midpoint
    // with balanced gives 3. Bit 4 is added only without bit 2, as ApplyArrangement lets balanced
    // win anyway. LoadSession reads the same bits back.
    FState.Arrangement = (Action("ActionRootOnMidpoint")->isChecked() ? 1 : 0) |
                         (Action("ActionBalancedTree")->isChecked() ? 2 : 0);
    if (!(FState.Arrangement & 2) && Action("ActionInputOrderTree")->isChecked()) FState.Arrangement |= 4;
    StoreParsimonySequences();
    SaveReplacing(fileName, [&](const std::filesystem::path& temp) {
      std::ofstream out(temp, std::ios::binary | std::ios::trunc);
      if (!out) throw EKestError("cannot create " + temp.string());
      WriteTreeSession(out, FState);
      // The stream buffers its output, so a full disk may show only when the rest is flushed.
      // Closing before the test brings such a failure out as an exception, while the data is still
      // in the temporary file.
      out.close();
      if (!out) throw EKestError("cannot write " + temp.string());
    });
    FSessionFileName = fileName;
    FSessionSaved = true;
    return true;
  } catch (const std::exception& e) {
    error = e.what();
    // The name is kept after a failure too, so the next save dialog can start from it.
    // FSessionSaved is left as it was.
    FSessionFileName = fileName;
    return false;
  }
}

// Reads a session and returns whether it is now shown. Until TakeOver nothing in the window has
// been touched, so a missing, foreign, outdated or damaged file leaves the present tree in place.
bool TTreeViewForm::LoadSession(const std::string& fileName) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(fileName, ec)) {
    UI().ShowMessage("The specified tree session file does not exist: " + fileName);
    return false;
  }
  std::ifstream in(fileName, std::ios::binary);
  if (!in) {
    UI().ShowErrorMessage("Error when opening the session file: cannot open " + fileName);
    return false;
  }
  auto content = std::make_unique<TTreeSessionContent>();
  // The content is read against a canvas of its own, since its boxes keep pointers to it. The two
  // are handed to TakeOver as a pair.
  auto canvas = std::make_unique<TQtTreeCanvas>();
  TSessionReadResult result = TSessionReadResult::NotASession;
  std::string error;
  bool done = false;
  {
    // Read on a worker behind the progress window; the window takes the content over only when whole.
    QProgressDialog progress(QStringLiteral("Retrieving tree session..."), QString(), 0, 0, this);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    QEventLoop loop;
    // The worker uses local variables by reference, so the join below must come before they go out
    // of scope. An exception must not leave a thread function, as that would end the program; it
    // is carried over as text instead.
    std::thread reader([&] {
      try {
        result = ReadTreeSession(in, *content, fileName, canvas.get());
      } catch (const std::exception& e) {
        error = e.what();
      }
      // The call is queued to the thread of the loop and runs there once events are processed. A
      // worker that finishes before exec starts is therefore not missed: its call waits in the
      // queue and ends the loop at once.
      QMetaObject::invokeMethod(
          &loop,
          [&] {
            done = true;
            loop.quit();
          },
          Qt::QueuedConnection);
    });
    // User input is held back while the file is read, so the window cannot be closed or given
    // another tree in the meantime. Painting and the progress window go on.
    if (!done) loop.exec(QEventLoop::ExcludeUserInputEvents);
    reader.join();
  }
  if (!error.empty()) {
    // In a session test the error is thrown to the caller instead of waiting in a message box.
    if (SessionTestMode()) throw EKestError(error);
    UI().ShowErrorMessage("An application error occurred when reading the tree session file: " + error);
    return false;
  }
  if (result == TSessionReadResult::NotASession) {
    UI().ShowErrorMessage("Not a tree session file: " + fileName);
    return false;
  }
  if (result == TSessionReadResult::TooOld) {
    UI().ShowMessage(OldSessionMessage(content->Version, OldVersionDownloadAddress()));
    return false;
  }
  // The counterpart of CollectMarkersAndOutgroup in SaveSession, done while the content is still
  // separate from the window.
  content->ApplyMarkersAndOutgroup();
  // Set before SetupTreeTabs, which otherwise would choose the box, decimals and support display
  // as for a new result and override what was saved.
  FLoadedFromSession = true;
  TakeOver(std::move(*content), std::move(canvas));
  // An open calibration editor was tied to the former box, which TakeOver has deleted, so it is
  // bound to the new one before anything uses it.
  if (FCalibrationDlg) {
    FCalibrationDlg->SetTreeViewForm(this, &OriTreeBox());
    BindCalibrationEditor();
  }
  FHasStatsRanges = OriTreeBox().NoOfTrees() > 0 && OriTreeBox().CurrentTreeHasStdDev();
  RestoreParsimonySequences();
  if (FState.RizIvoz && !FState.RizIvoz->IsEmpty() && FState.VaduzazeBox->NoOfTrees() > 0)
    InstallVaduzazeHooks();
  InstallMLTreeHooks();
  FOriTreeIndex = FState.OriTreeIndex;
  FBootTreeIndex = FState.BootTreeIndex;
  // The stored bits go into the actions before SetupTreeTabs, since ApplyArrangement takes its
  // orders from there.
  Action("ActionRootOnMidpoint")->setChecked(FState.Arrangement & 1);
  Action("ActionBalancedTree")->setChecked(FState.Arrangement & 2);
  Action("ActionInputOrderTree")->setChecked(FState.Arrangement & 4);
  SetupTreeTabs();
  FHasTree = true;
  FSessionSaved = true;
  FSessionFileName = fileName;
  setWindowTitle(Q(FormatWindowCaption("TreeExplorer (" + ExtractFileName(fileName) + ")")));
  FCaptionSet = true;
  ShowParsimonyTreeLength();
  FAncestors->SessionLoaded();
  // Nor does it keep support shown as ranges: a tree with support values, saved showing none of the node
  // values, shows its support as the analysis first did.
  const bool ranges = AnalysisShowsStatsRanges();
  for (TTreeBox* box : {FState.OriBox.get(), FState.BootBox.get()})
    if (box && box->NoOfTrees() > 0 && box->GetIsStats() && !box->ShowStats() && !box->ShowStatsRange() &&
        !box->ShowDataCoverage() && !box->ShowNodeIds()) {
      if (ranges)
        box->SetShowStatsRange(true);
      else
        box->SetShowStats(true);
    }
  RefreshCurrentBox();
  // The file does not keep the caption's place: it comes back docked, as a new result shows it.
  if (FCaptionDock->isHidden() && !FWizardMode) {
    CaptionDockInTEActionExecute();
  }
  return true;
}

void TTreeViewForm::ShowParsimonyTreeLength() {
  if (!FParsimInfo || !FCurrent || !FCurrent->GetIsValue()) return;
  // The pointer returned below may refer to a tree held by this variable, so it has to live as
  // long as the pointer is used.
  std::unique_ptr<TTreeData> copy;
  const TTreeData* tree = FCurrent->GetCurrentTree(copy);
  // The parsimony data covers a fixed set of taxa. A tree with a different number of them cannot
  // be measured with it and is left without a new value.
  if (!tree || tree->NoOfOTUs() != FParsimInfo->NoOfOTUs()) return;
  FParsimInfo->SetTreeData(*tree);
  const int32_t length = FParsimInfo->ComputeTreeLength();
  FCurrent->SetTreeValue(FCurrent->TreeIndex(), static_cast<double>(length));
  // The ancestral procedures read the computer as set for the original box's tree.
  if (FCurrent != FState.OriBox.get()) {
    std::unique_ptr<TTreeData> oriCopy;
    if (const TTreeData* ori = OriTreeBox().GetCurrentTree(oriCopy)) FParsimInfo->SetTreeData(*ori);
  }
  UpdateStatusBar();
}

// The name is both the proposal and the result. It is changed only when the dialog is accepted
// with a file, so after a cancel the caller still has its own name.
bool TTreeViewForm::ExecuteSessionSaveDialog(std::string& fileName) {
  QFileDialog dialog(this, QStringLiteral("Save Tree Session"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilter(SessionFilter());
  dialog.setDefaultSuffix(QStringLiteral("ktsx"));
  dialog.selectFile(Q(fileName));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  fileName = dialog.selectedFiles().first().toStdString();
  return true;
}

void TTreeViewForm::ActionSaveSessionExecute() {
  std::string name =
      ProposedSessionFileName(FSessionFileName, FState.Analysis ? FState.Analysis->DataFilename : "", "", "");
  if (!ExecuteSessionSaveDialog(name)) return;
  std::string error;
  if (!SaveSession(name, error)) UI().ShowErrorMessage("Failed to save tree session: " + error);
}

// Copies the window by writing a session to a temporary file and loading that into a new window,
// so the copy holds what a session file holds and shares no boxes with this one.
void TTreeViewForm::ActionCloneSessionExecute() {
  // The address of the window is part of the name, so two windows of this program do not write to
  // the same temporary file.
  const std::string temp =
      GetTempDirectory() + "KEST" + std::to_string(reinterpret_cast<uintptr_t>(this)) + ".ktsx";
  TTreeViewForm* clone = nullptr;
  try {
    std::string error;
    // SaveSession records its file as this window's session and marks it saved. Both are put back,
    // also after a failure, or the window would later close without asking although the user has
    // saved nothing.
    const std::string previous = FSessionFileName;
    const bool wasSaved = FSessionSaved;
    const bool written = SaveSession(temp, error);
    FSessionFileName = previous;
    FSessionSaved = wasSaved;
    if (!written) throw EKestError(error);
    clone = new TTreeViewForm(parentWidget());
    clone->show();
    if (!clone->LoadSession(temp)) throw EKestError("failed to load temporary session file");
    // The clone must not propose the temporary file, which is removed below, as its session name.
    clone->FSessionFileName.clear();
    clone->FSessionSaved = false;  // its file was a temporary one
    clone->setWindowTitle(windowTitle());
    // Offset from where it opened, but never past the screen's top or left edge, where its title bar
    // could not be reached.
    QPoint at = clone->pos() - QPoint(40, 40);
    if (const QScreen* screen = clone->screen()) {
      const QRect room = screen->availableGeometry();
      // A clone opening at (20, 100) on a screen whose free area starts at (0, 0) would go to
      // (-20, 60); the limit moves it to (0, 60).
      at = QPoint(std::max(at.x(), room.left()), std::max(at.y(), room.top()));
    }
    clone->move(at);
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(std::string("Application error when cloning tree session: ") + e.what());
    if (clone) {
      clone->FForceClose = true;
      delete clone;
    }
  }
  std::error_code ec;
  // Runs after success and failure alike. The error code form does not throw, so a file that was
  // never written or cannot be removed is passed over quietly.
  std::filesystem::remove(temp, ec);
}

// Applies one change to each of the window's fonts and copies the result into the boxes. The
// display is not refreshed here.
void TTreeViewForm::ChangeWindowFonts(const std::function<void(TTreeFont&)>& change) {
  for (TTreeFont* f : {&FOtuFont, &FCaptionFont, &FPrivateFont, &FStatsFont, &FBLensFont, &FTimesFont,
                       &FScaleFont, &FCharStateFont})
    change(*f);
  ApplyFonts();
}

// ---- Life cycle ----

void TTreeViewForm::SubscribeBoxes(ITreeBoxObserver& observer) {
  // Only the address is kept, so an observer has to unsubscribe before it is destroyed.
  FBoxObservers.push_back(&observer);
}

void TTreeViewForm::UnsubscribeBoxes(ITreeBoxObserver& observer) {
  std::erase(FBoxObservers, &observer);
}

void TTreeViewForm::NotifyCurrentBoxChanged() {
  // Goes over a copy of the list, because an observer that subscribes or unsubscribes from within
  // its callback would invalidate the iteration over the original.
  for (ITreeBoxObserver* o : std::vector<ITreeBoxObserver*>(FBoxObservers)) o->CurrentBoxChanged(FCurrent);
}

IAncestralStatesView& TTreeViewForm::AncestralStates() const {
  return *FAncestors;
}

// Marking the caption as set keeps showEvent from replacing it with the general one.
void TTreeViewForm::SetFixedCaption(const QString& caption) {
  setWindowTitle(caption);
  FCaptionSet = true;
}

void TTreeViewForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (!FCaptionSet) setWindowTitle(Q(FormatWindowCaption("Tree Explorer")));
  // Every explorer has its button and Windows-menu entry, however it got its trees.
  WindowTray().AddWindowToTray(this, false);
  // A tree loaded before the window was shown could not be fitted then, because the page area had
  // no final size. This is where that fit is made up for.
  FitNewTreeToWindow();
  RefreshCurrentBox();
}

void TTreeViewForm::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  if (!isVisible()) return;
  UpdateStatusBar();
  // Only a tree whose width came from the fit follows the window. One the user has sized, or one
  // for which no fit was made, keeps its width.
  if (FFittedWidth > 0) {
    FitNewTreeToWindow();
    RefreshCurrentBox();
  }
}

namespace {
// Windows whose save question waits, in the order their close was asked for. Quitting asks every window to
// close at once; the questions still come one after another, each once the one before is answered.
std::deque<QPointer<TTreeViewForm>>& SavePromptQueue() {
  static std::deque<QPointer<TTreeViewForm>> queue;
  return queue;
}
// The question runs an event loop of its own, in which a timer for the next prompt can fire. This
// flag makes that call return, so questions do not stack up on each other.
bool gSavePromptShowing = false;
}  // namespace

// Shows the question of the first waiting window that still exists. Windows destroyed while they
// waited have become null in their QPointer and are dropped.
void TTreeViewForm::RunNextSavePrompt() {
  if (gSavePromptShowing) return;
  auto& queue = SavePromptQueue();
  while (!queue.empty() && queue.front().isNull()) queue.pop_front();
  if (queue.empty()) return;
  QPointer<TTreeViewForm> next = queue.front();
  queue.pop_front();
  // The destructor resets the flag even if the prompt throws; left set, it would block the
  // questions of all windows from then on.
  struct TShowing {
    TShowing() { gSavePromptShowing = true; }
    ~TShowing() { gSavePromptShowing = false; }
  };
  {
    TShowing showing;
    next->ShowSavePrompt();
  }
  // The next question is started from the event loop rather than from here, so the handling of the
  // answered window can finish first.
  if (!queue.empty()) QTimer::singleShot(0, qApp, &TTreeViewForm::RunNextSavePrompt);
}

void TTreeViewForm::closeEvent(QCloseEvent* event) {
  // The first close is refused and only queues the question. Once it is answered with a save or a
  // discard, ShowSavePrompt calls close() again, and with FForceClose set this test no longer
  // holds.
  if (WouldAskBeforeClosing()) {
    event->ignore();
    // Repeated attempts to close while the question waits do not add the window to the queue a
    // second time.
    if (!FPromptQueued) {
      FPromptQueued = true;
      SetCloseQuestionPending(this, true);
      SavePromptQueue().push_back(this);
      QTimer::singleShot(0, qApp, &TTreeViewForm::RunNextSavePrompt);
    }
    return;
  }
  SaveProperties();
  event->accept();
}

// One of these conditions is enough to close without a question. ShowNewTree clears FSessionSaved,
// so a newly read tree asks, while a loaded or saved session does not.
bool TTreeViewForm::WouldAskBeforeClosing() const {
  return !(SessionTestMode() || FForceClose || FWizardMode || FCloseConfirmed || FSessionSaved);
}

// Withdraws an answer already given, so that the next close asks again unless another condition
// lets it pass.
void TTreeViewForm::KeepAfterAll() {
  FForceClose = false;
  FCloseConfirmed = false;
}

void TTreeViewForm::ShowSavePrompt() {
  // Cleared before asking, so that after a cancel a later close can queue the question again.
  FPromptQueued = false;
  // Clears the pending mark on each way out, after the close below. The window still exists at
  // that point, because WA_DeleteOnClose deletes it later from the event loop.
  struct TAnswered {
    QWidget* Window;
    ~TAnswered() { SetCloseQuestionPending(Window, false); }
  } answered{this};
  // The question is about this window: it comes forward, out of the task bar if need be.
  if (isMinimized()) showNormal();
  raise();
  activateWindow();
  if (AskBeforeClosing()) close();
}

// Returns true only when the window may go, and then FForceClose is set. Each path that returns
// false clears FCloseConfirmed, or the next close would pass without a question and lose the
// results.
bool TTreeViewForm::AskBeforeClosing() {
  const int answer = UI().QuestionDlg(
      "Save Session?",
      "Closing \"" + windowTitle().toStdString() +
          "\" will discard its results. Save this session to store information for the future?",
      mtConfirmation, {{mrYes, "Save Session..."}, {mrNo, "Discard Results"}, {mrCancel, "Cancel"}}, mrYes);
  FCloseConfirmed = true;
  if (answer == mrYes) {
    std::string name = ProposedSessionFileName(FSessionFileName,
                                               FState.Analysis ? FState.Analysis->DataFilename : "", "", "");
    std::string error;
    // The results are kept unless they were saved: a cancelled or failed save leaves the window open.
    if (!ExecuteSessionSaveDialog(name)) {
      FCloseConfirmed = false;
      return false;
    }
    if (!SaveSession(name, error)) {
      UI().ShowErrorMessage("Failed to save tree session: " + error);
      FCloseConfirmed = false;
      return false;
    }
    FForceClose = true;
    return true;
  }
  if (answer == mrNo) {
    FForceClose = true;
    return true;
  }
  FForceClose = false;
  FCloseConfirmed = false;
  return false;
}

// Connects the tree window to factories, so that other parts of the program can open one without
// knowing its class. It has to run before any of them is asked for such a window.
void RegisterTreeExplorer() {
  RegisterExplorerGeneDupsWindows();
  SetTreeExplorerFactory([]() -> ITreeExplorerWindow* { return &(new TTreeViewForm())->Explorer(); });
  SetTreeWindowWorkflowRegistrar([](TWorkflowElement& owner, ITreeExplorerWindow& window) {
    // The interface may belong to another kind of window, for which Of gives null; such a window
    // is not registered.
    if (TTreeViewForm* form = TTreeViewForm::Of(&window)) RegisterFormWithWorkflow(owner, *form);
  });
  RegisterTreeWindowFactory([](std::shared_ptr<TTreeList> trees, const std::string& fileName) {
    // The list is handed over whole; the shared owner gives up its copy.
    auto list = std::make_unique<TTreeList>();
    // The shared list may have other holders, so the window gets a separate list filled from it
    // instead of the shared one.
    list->Assign(*trees);
    if (list->Count() > 0) return ShowTreeListInExplorer(std::move(list), fileName) != nullptr;
    // A file that held no tree: the window says why.
    auto* w = new TTreeViewForm();
    w->show();
    // An empty list makes ShowTreeList throw and catch its own error, which gives the message and
    // returns false to the factory's caller.
    return w->ShowTreeList(std::move(list), true, fileName);
  });
  RegisterFileWindowFactory(
      fwTreeSession, [](const std::string& fileName) { return OpenTreeFileInExplorer(fileName) != nullptr; });
  RegisterFileWindowFactory(fwNewickTree, [](const std::string& fileName) {
    // A file that cannot be read leaves no empty window behind its message.
    auto* w = new TTreeViewForm();
    // The file is read before the window is shown, so a failed import needs only the deletion; the
    // window has not appeared on screen.
    if (!w->ImportNewickFile(fileName, false)) {
      w->deleteLater();
      return false;
    }
    w->show();
    return true;
  });
}

}  // namespace kest
