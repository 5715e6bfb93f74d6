/*
 * Runs one window in two modes: mapping the tip names of a Newick tree to the active data names,
 * and editing a tree's topology. FBox holds the tree, FModel keeps the name mapping and session
 * logic on top of it, and FView paints what FBox holds; user input goes into FModel or FBox, after
 * which the form rebuilds and refreshes. Commands are actions looked up by object name, and a
 * timer picks up edits made inside the box itself. The first show opens the preset file or asks
 * where the tree comes from, so mode, names and file have to be set before it. OpenTopologyEditor
 * opens the editing mode as a free window, while the callback set in InstallTreeInputForm runs the
 * mapping mode modally and hands back the mapped tree.
 */
#include "treeexplorer/ui/TreeInputForm.h"

#include "core/AtomicFile.h"
#include "core/DataFileFormats.h"
#include "core/ui/ActionLookup.h"
#include "core/ui/QtText.h"
#include "shell/WindowFactories.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "analysis/UserTreeEditor.h"
#include "core/AppFlags.h"
#include "core/HelpFiles.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/PrivateFolder.h"
#include "core/ProgramPaths.h"
#include "core/StringList.h"
#include "core/UIServices.h"
#include "core/VersionInfo.h"
#include "core/ui/FindDlg.h"
#include "shell/ActiveData.h"
#include "tree/TreeData.h"
#include "treedraw/TreeEditBox.h"
#include "treedraw/ui/TreePictureWidget.h"
#include "treedraw/ui/TreeQtCanvas.h"
#include "treeexplorer/ExplorerViewRules.h"
#include "treeexplorer/NewickFileThreads.h"
#include "treeexplorer/RandomTree.h"

namespace kest {

namespace {

// Doubles as a tag: the code that moves the selection clears highlights of exactly this colour, so
// highlights in another colour survive a change of selection.
constexpr TColor kSelectedColour = 0xFF0000;
constexpr int kHelpContext = 5515;
const char* const kRecentTreesFile = "Private/Ini/TreeEditorMruFiles.txt";
const char* const kSettingsFile = "Private/Ini/KestSessionFile.ini";

// "Name|*.a;*.b|Other|*.*" as the file dialog's filters.
QStringList DialogFilters(const std::string& filter) {
  // "Newick|*.nwk; *.tre|All|*.*" splits into four parts and gives "Newick (*.nwk *.tre)" and "All
  // (*.*)". Blanks inside the patterns are removed first because Qt separates patterns by blanks.
  // A last part without a partner is dropped by the i + 1 test.
  QStringList parts = Q(filter).split('|'), out;
  for (int i = 0; i + 1 < parts.size(); i += 2)
    out << parts[i] + " (" + parts[i + 1].split(';', Qt::SkipEmptyParts).replaceInStrings(" ", "").join(' ') +
               ")";
  return out;
}

// Adds one line end to the text. The result is true whenever the function returns, so an error can
// reach the caller only as an exception; SaveNewick catches those.
bool WriteTextFile(const std::string& fileName, const std::string& text) {
  WriteFileAtomically(fileName, text + '\n');
  return true;
}

}  // namespace

// The members build on each other: FBox draws through FCanvas and FModel works on FBox. In the
// body the order matters too: BuildActions looks up the toolbar made by BuildControls, the recent
// entries need FRecentMenu, and RestoreSettings can fire check box handlers that use FModel, FBox
// and FView.
TTreeInputForm::TTreeInputForm(QWidget* parent)
    : QMainWindow(parent),
      FCanvas(std::make_unique<TQtTreeCanvas>()),
      FBox(std::make_unique<TTreeEditBox>(FCanvas.get())),
      FModel(std::make_unique<TTreeInputModel>(*FBox)),
      FRandom(static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count())) {
  // Right for the free window, which nobody owns; ExecModal switches it off again for a form that
  // its caller owns.
  setAttribute(Qt::WA_DeleteOnClose);
  setAcceptDrops(true);
  // Both timers must run before their first elapsed() call, which ShowProgress and
  // UpdateActionStates use to limit how often they work.
  FLastActionUpdate.start();
  FLastProgressUpdate.start();
  // The tree editor's picture: mapped names first, the tree name beside them.
  FBox->BoxKind = 3;
  FBox->DefaultHighlightColor = 0xF0CAA6;
  FBox->SetOTUFont(TTreeFont{"Arial", 12, 0, 0});
  FModel->OnProgress = [this](const std::string& text, int percent) { ShowProgress(text, percent); };
  BuildControls();
  BuildActions();
  // A list that cannot be loaded counts as an empty one, so the window still opens; entries read
  // before the failure are dropped as well.
  try {
    FRecent.LoadFromFile(GetPrivateFilePath(kRecentTreesFile));
  } catch (const std::exception&) {
    FRecent.Entries.clear();
  }
  for (const TNamePair& e : FRecent.Entries) AddRecentMenuItem(e.Name);
  RestoreSettings();
  setWindowTitle(Q(VersionCaptionPrefix() + ": Tree Input Dialog"));
  resize(900, 640);
}

TTreeInputForm::~TTreeInputForm() {
  // The callback goes first so that the box cannot call out while the view is being torn down.
  FBox->OnInvalidate = nullptr;
  // The picture reads the box as it goes, and Qt deletes children only after the box is gone.
  delete FView;
  FView = nullptr;
}

void TTreeInputForm::BuildControls() {
  auto* central = new QWidget(this);
  auto* outer = new QVBoxLayout(central);
  outer->setContentsMargins(2, 2, 2, 2);
  auto* split = new QSplitter(Qt::Horizontal, central);

  FLeftPanel = new QWidget(split);
  auto* left = new QVBoxLayout(FLeftPanel);
  left->setContentsMargins(0, 0, 0, 0);
  FHistoryPanel = new QWidget(FLeftPanel);
  auto* history = new QVBoxLayout(FHistoryPanel);
  history->setContentsMargins(0, 0, 0, 0);
  history->addWidget(
      new QLabel(QStringLiteral("Current Tree Edit History (most recent at top)"), FHistoryPanel));
  FEditHistory = new QListWidget(FHistoryPanel);
  FEditHistory->setObjectName(QStringLiteral("EditHistory"));
  history->addWidget(FEditHistory);
  FHistoryPanel->hide();
  connect(FEditHistory, &QListWidget::itemDoubleClicked, this, [this] { RestoreFromHistory(); });
  left->addWidget(FHistoryPanel);
  FNameMapLabel = new QLabel(QStringLiteral("Match Active Data and Tree Labels"), FLeftPanel);
  left->addWidget(FNameMapLabel);
  FNameMap = new QTreeWidget(FLeftPanel);
  FNameMap->setObjectName(QStringLiteral("NameMapListView"));
  FNameMap->setColumnCount(2);
  FNameMap->setHeaderLabels({QStringLiteral("Active Data Names"), QStringLiteral("Map to User Tree Name")});
  FNameMap->setColumnWidth(0, 115);
  FNameMap->setColumnWidth(1, 230);
  FNameMap->header()->setStretchLastSection(true);
  FNameMap->setRootIsDecorated(false);
  // Rows must stay in the order of FModel->Rows, because ShowMatchList passes the row number of
  // the clicked item straight to the model.
  FNameMap->setSortingEnabled(false);
  FNameMap->setSelectionBehavior(QAbstractItemView::SelectRows);
  FNameMap->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Rows are dragged onto the tree picture; eventFilter recognises them by their source, FNameMap.
  FNameMap->setDragEnabled(true);
  left->addWidget(FNameMap);
  // The check list floats over the name list as a child of its viewport, so ShowMatchList can
  // place it in the same coordinates that visualItemRect returns.
  FMatchList = new QListWidget(FNameMap->viewport());
  FMatchList->setObjectName(QStringLiteral("TreeToActiveMatchLbx"));
  FMatchList->hide();
  connect(FNameMap, &QTreeWidget::itemClicked, this,
          [this](QTreeWidgetItem* item, int column) { NameMapClicked(item, column); });
  // Moves the selection highlight to the tip mapped to the chosen row. The old highlight is
  // cleared first and the new one set after MarkUnmappedTaxa, so that call cannot overwrite it. A
  // row without a tree name gives tip 0, which clears the highlight and sets none. The flag test
  // keeps list rebuilding from running this.
  connect(FNameMap, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item, QTreeWidgetItem*) {
    if (FIsUpdatingLists || !item) return;
    const std::string tree = item->text(1).toStdString();
    const int tip = tree.empty() ? 0 : FModel->TipOfTreeName(tree);
    for (int i = 1; i <= FBox->NoOfOTUs(); ++i)
      if (FBox->Node(i)->highlighted && FBox->Node(i)->highlightColor == kSelectedColour)
        FBox->Node(i)->highlighted = false;
    FModel->MarkUnmappedTaxa();
    if (tip > 0) {
      FBox->HighlightNode(tip, true, kSelectedColour);
      FLastHighlightedName = tree;
      FBox->ScrollToTaxon(tree);
    }
    FView->Refresh();
  });
  connect(FMatchList, &QListWidget::itemChanged, this,
          [this](QListWidgetItem* item) { ChangeMatchCheck(item); });

  auto* right = new QWidget(split);
  auto* rightLayout = new QHBoxLayout(right);
  rightLayout->setContentsMargins(0, 0, 0, 0);
  auto* toolbar = new QToolBar(QStringLiteral("TreeToolBar"), right);
  toolbar->setObjectName(QStringLiteral("TreeToolBar"));
  toolbar->setOrientation(Qt::Vertical);
  toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  rightLayout->addWidget(toolbar);
  FView = new TTreePictureWidget(*FBox, right);
  FView->setObjectName(QStringLiteral("TreeEditBox"));
  // A scroll area receives mouse, wheel and drag events on its viewport, so the filter has to sit
  // there and not on FView itself. Drops also have to be accepted on the viewport, or no drag
  // events arrive.
  FView->viewport()->installEventFilter(this);
  FView->viewport()->setAcceptDrops(true);
  rightLayout->addWidget(FView, 1);
  split->addWidget(FLeftPanel);
  split->addWidget(right);
  split->setStretchFactor(1, 1);
  split->setSizes({360, 640});
  outer->addWidget(split, 1);

  auto* bottom = new QWidget(central);
  bottom->setObjectName(QStringLiteral("OKCancelPanel"));
  auto* row = new QHBoxLayout(bottom);
  row->setContentsMargins(0, 0, 0, 0);
  FOnlyUnmapped = new QCheckBox(QStringLiteral("Show Only Unmapped Taxa"), bottom);
  FHideMapped = new QCheckBox(QStringLiteral("Hide Mapped Tree Names"), bottom);
  // Set before the toggled signal is connected, so no rebuild runs while the window is still being
  // put together.
  FHideMapped->setChecked(true);
  row->addWidget(FOnlyUnmapped);
  row->addWidget(FHideMapped);
  row->addStretch(1);
  auto* help = new QPushButton(QStringLiteral("Help"), bottom);
  FCancelBtn = new QPushButton(QStringLiteral("Cancel"), bottom);
  FOkBtn = new QPushButton(QStringLiteral("OK"), bottom);
  row->addWidget(help);
  row->addWidget(FCancelBtn);
  row->addWidget(FOkBtn);
  outer->addWidget(bottom);
  setCentralWidget(central);
  connect(FOnlyUnmapped, &QCheckBox::toggled, this, [this](bool on) {
    FModel->OnlyUnmapped = on;
    FModel->RefreshNameMapFilter();
    RefreshNameMapView();
  });
  // The check box says "hide" and the box's flag says "show", hence the negation here and in
  // RestoreSettings.
  connect(FHideMapped, &QCheckBox::toggled, this, [this](bool on) {
    FBox->ShowMappedTreeNames = !on;
    FBox->BuildTree();
    FView->Refresh();
  });
  connect(help, &QPushButton::clicked, this, [] { ShowHelpPage(HelpTopicForContext(kHelpContext)); });
  connect(FCancelBtn, &QPushButton::clicked, this, [this] { FinishWith(false); });
  // The button has two meanings: the topology editor just finishes, while the mapping mode first
  // has to pass the checks in OKBtnClick. OkAction branches the same way; keep the two in step.
  connect(FOkBtn, &QPushButton::clicked, this, [this] {
    if (IsTopologyEditor())
      DoneEditing();
    else
      OKBtnClick();
  });

  // The third label alone gets a stretch factor, so the tree's file name takes the width that the
  // fixed panels leave.
  for (int i = 0; i < 3; ++i) {
    FStatus[i] = new QLabel(this);
    statusBar()->addWidget(FStatus[i], i == 2 ? 1 : 0);
  }
  FStatus[0]->setMinimumWidth(200);
  FStatus[1]->setMinimumWidth(200);
  FProgressBar = new QProgressBar(this);
  FProgressBar->setRange(0, 100);
  FProgressBar->setValue(0);
  FProgressBar->setMaximumWidth(150);
  FProgressLabel = new QLabel(QStringLiteral("Ready"), this);
  statusBar()->addPermanentWidget(FProgressBar);
  statusBar()->addPermanentWidget(FProgressLabel);

  FRecentMenu = new QMenu(this);
  FRecentMenu->setObjectName(QStringLiteral("RecentMenu"));
  // A disabled heading that counts as an action: UpdateActionStates enables the Recent button only
  // when the menu holds more than this one.
  FRecentMenu->addAction(QStringLiteral("&Recent Trees"))->setEnabled(false);
  FRecentBtn = new QToolButton(this);
  FRecentBtn->setObjectName(QStringLiteral("RecentTreesBtn"));
  FRecentBtn->setText(QStringLiteral("Recent"));
  FRecentBtn->setToolTip(QStringLiteral("Open recently edited trees"));
  FRecentBtn->setMenu(FRecentMenu);
  FRecentBtn->setPopupMode(QToolButton::InstantPopup);
}

// Searches by object name among the form's children, so a misspelt name yields null here and shows
// up only at run time.
QAction* TTreeInputForm::FindAction(const char* name) const {
  return findChild<QAction*>(QLatin1String(name));
}

// Takes the name given to make() in BuildActions. The lookup result, null included, goes to
// ExpectAction together with the name.
QAction* TTreeInputForm::Action(const char* name) const {
  return ExpectAction(FindAction(name), *this, QLatin1String(name));
}

void TTreeInputForm::BuildActions() {
  // Builds one command: the name becomes the object name that Action() searches for and also
  // appears in the error text. It is captured as a bare pointer, so pass string literals only. The
  // action is a child of the form and is freed with it.
  const auto make = [this](const char* name, const char* caption, const char* hint, QKeySequence key,
                           std::function<void()> run) {
    auto* a = new QAction(QString::fromUtf8(caption), this);
    a->setObjectName(QLatin1String(name));
    if (*hint) a->setToolTip(QString::fromUtf8(hint));
    if (!key.isEmpty()) a->setShortcut(key);
    a->setShortcutContext(Qt::WindowShortcut);
    connect(a, &QAction::triggered, this, [this, name, run = std::move(run)] {
      // Exceptions must not travel through Qt's signal delivery, so a failing command ends here in
      // a message box.
      try {
        run();
      } catch (const std::exception& e) {
        HandleError(std::string("Application error in ") + name + ": ", e);
      }
      // Runs after failures too, so the buttons match whatever state the command left. After a
      // command that closed the window the form still exists here, because WA_DeleteOnClose
      // deletes through deleteLater.
      UpdateActionStates(true);
    });
    // Attaching the action to the window makes its shortcut work throughout the window, whether or
    // not a menu or toolbar shows it.
    addAction(a);
    return a;
  };
  make("ActionUpload", "&Open...", "Open a tree file", QKeySequence(Qt::CTRL | Qt::Key_O),
       [this] { SelectTreeFile(); });
  make("ActionNewTree", "&New", "Generate a new tree", QKeySequence(Qt::CTRL | Qt::Key_N),
       [this] { GenerateRandomTree(0); });
  make("ActionSave", "&Save...", "Save the current tree to disk", QKeySequence(Qt::CTRL | Qt::Key_S),
       [this] { SaveNewick(); });
  make("ActionFont", "&Font...", "Edit the tree font", {}, [this] { FontCommand(); });
  make("ActionFind", "&Find Taxon Name", "Search for taxa by name", QKeySequence(Qt::CTRL | Qt::Key_F),
       [this] { FindCommand(); });
  make("ActionCopy", "&Copy", "Copy the tree image to the clipboard", QKeySequence(Qt::CTRL | Qt::Key_C),
       [this] { FView->CopyToClipboard(); });
  make("ActionUndo", "&Undo", "Undo the last completed action", QKeySequence(Qt::CTRL | Qt::Key_Z), [this] {
    if (FModel->Undo()) AfterTreeChange(false);
  });
  make("ActionAddOTU", "&Add OTU", "Insert the selected taxon into the selected subtree.",
       QKeySequence(Qt::KeypadModifier | Qt::Key_Plus), [this] {
         // Logged before the change because the entry stores the whole session: restoring it
         // brings back the tree as it was before the taxon was added. The other logged commands
         // keep this order too.
         LogEditOperation(3);
         if (FModel->AddOTU()) AfterTreeChange();
       });
  make("ActionRemoveOTU", "Remove OTU", "Remove the selected taxon", QKeySequence(Qt::Key_Delete), [this] {
    // Tested ahead of the log call, so a refused removal leaves no entry in the history.
    if (!FModel->CanRemoveOTU()) return;
    LogEditOperation(2);
    if (FModel->RemoveOTU()) AfterTreeChange();
  });
  make("ActionRoot", "&Root", "Move the selected subtree to the root", {}, [this] {
    LogEditOperation(0);
    if (FModel->Root()) AfterTreeChange();
  });
  make("ActionFlip", "&Flip", "Flip the selected subtree", {}, [this] {
    LogEditOperation(1);
    if (FModel->Flip()) AfterTreeChange(false);
  });
  make("ActionAutosize", "&Autosize", "Toggle automatic resizing of tree", {}, [this] { AutoSizeTree(); });
  QAction* resize = make("ActionResize", "&Manual Resize", "Manually resize the tree", {}, [this] {
    if (IsManualResizeMode())
      LeaveManualResizeMode();
    else
      EnterManualResizeMode();
  });
  resize->setCheckable(true);
  // The action's data is the mode flag: 152 means normal, 151 means manual resizing.
  // IsManualResizeMode reads it, and the check mark merely follows.
  resize->setData(152);
  QAction* history = make("ActionToggleHistory", "&History", "Toggle the history log", {}, [this] {
    // isVisibleTo asks whether the panel would show if FLeftPanel were shown. The topology editor
    // hides FLeftPanel, so isVisible would stay false there and the following line could never
    // open the history.
    FHistoryPanel->setVisible(!FHistoryPanel->isVisibleTo(FLeftPanel));
    // The topology editor's left side holds the history alone.
    if (IsTopologyEditor()) FLeftPanel->setVisible(FHistoryPanel->isVisibleTo(FLeftPanel));
  });
  // Evaluated again in FormActivate, so developer mode may also be switched on after construction.
  history->setVisible(FDeveloperMode);
  QAction* blen =
      make("ActionBLenEditMode", "Toggle editing of node ages", "Toggle editing of node ages", {}, [this] {
        // In the topology editor the command swaps two displays: with lengths shown, toLengths is
        // false, so lengths go off and node ages come on, and the next call reverses that. In the
        // mapping mode it just shows or hides the lengths.
        if (IsTopologyEditor()) {
          const bool toLengths = !FBox->ShowBLen();
          FBox->SetShowBLen(toLengths);
          FBox->ShowDivergenceTimes = !toLengths;
          Action("ActionBLenEditMode")
              ->setToolTip(toLengths ? QStringLiteral("Toggle editing of branch lengths")
                                     : QStringLiteral("Toggle editing of node ages"));
        } else {
          FBox->SetShowBLen(!FBox->ShowBLen());
        }
        // Triggering a checkable action has already flipped its check mark, so the mark is set
        // again from the box, which holds the real state.
        Action("ActionBLenEditMode")->setChecked(FBox->ShowBLen());
        FBox->BuildTree();
        FView->Refresh();
      });
  blen->setCheckable(true);
  make("ActionToggleTopology", "Displaying tree topology only", "Toggle topology-only display", {}, [this] {
    FBox->SetShowTopologyOnly(!FBox->ShowTopologyOnly());
    FBox->BuildTree();
    FView->Refresh();
  })->setCheckable(true);
  // Only the flag changes and the picture is repainted; no node is moved. SaveNewick reads the
  // same flag to decide whether to ask about rooting.
  make("ActionToggleRoot", "Treating as rooted tree", "Currently treating as rooted tree", {}, [this] {
    FBox->isRooted = !FBox->isRooted;
    FView->Refresh();
  })->setCheckable(true);
  // Ctrl+S is Save's; two equal shortcuts would fire neither.
  make("OkAction", "&Save Changes and Close Editor", "", QKeySequence(Qt::CTRL | Qt::Key_Return), [this] {
    if (IsTopologyEditor())
      DoneEditing();
    else
      OKBtnClick();
  });
  make("CancelAction", "&Quit Without Saving", "", {}, [this] { FinishWith(false); });
  make("HelpAction", "&Help Contents", "", QKeySequence(Qt::Key_F1), [this] {
    try {
      ShowHelpPage(HelpTopicForContext(kHelpContext));
    } catch (const std::exception& e) {
      UI().ShowErrorMessage(std::string("Application Error - failed to initialize the help browser: ") +
                            e.what());
    }
  });
  make("DoneEditingAction", "&Quit", "", QKeySequence(Qt::CTRL | Qt::Key_Q), [this] { DoneEditing(); });

  QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
  // Action() looks commands up by name, so the menus and toolbar can be filled only after the
  // make() calls above. Here and in the popup menu below, an empty name stands for a separator.
  for (const char* n : {"ActionUpload", "ActionSave", "ActionNewTree", "DoneEditingAction", "CancelAction"})
    file->addAction(Action(n));
  QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
  for (const char* n : {"ActionCopy", "", "ActionAutosize", "ActionResize", "", "ActionAddOTU",
                        "ActionRemoveOTU", "ActionFlip", "ActionUndo", "", "ActionFont"})
    if (*n)
      edit->addAction(Action(n));
    else
      edit->addSeparator();
  menuBar()->addMenu(QStringLiteral("&Search"))->addAction(Action("ActionFind"));
  menuBar()->addMenu(QStringLiteral("&Help"))->addAction(Action("HelpAction"));

  auto* toolbar = findChild<QToolBar*>(QStringLiteral("TreeToolBar"));
  toolbar->addAction(Action("ActionUpload"));
  toolbar->addWidget(FRecentBtn);
  for (const char* n :
       {"ActionNewTree", "ActionSave", "ActionFont", "ActionFind", "ActionCopy", "ActionUndo", "ActionAddOTU",
        "ActionRemoveOTU", "ActionRoot", "ActionFlip", "ActionAutosize", "ActionResize",
        "ActionToggleHistory", "ActionBLenEditMode", "ActionToggleTopology", "ActionToggleRoot"})
    toolbar->addAction(Action(n));

  FTreeRightClick = new QMenu(this);
  for (const char* n : {"ActionAddOTU", "ActionRemoveOTU", "ActionRoot", "ActionFlip", "", "ActionFind",
                        "ActionAutosize", "ActionUndo", "ActionFont"})
    if (*n)
      FTreeRightClick->addAction(Action(n));
    else
      FTreeRightClick->addSeparator();

  // The focus changes with every click in the tree; the commands follow it.
  auto* timer = new QTimer(this);
  // The box handles clicks and in-place edits itself, so the form polls it for new operations and
  // for a changed focus.
  connect(timer, &QTimer::timeout, this, [this] {
    NoticeBoxEdits();
    UpdateActionStates();
  });
  timer->start(300);
}

// Call this before the first show: RunStartChoice reads the mode once to hide the mapping controls
// and to enable editing, and a later switch does not repeat that. Setting the mode it already has
// does nothing.
void TTreeInputForm::SetTopologyEditorMode(bool on) {
  if (FModel->IsTopologyEditor == on) return;
  FModel->IsTopologyEditor = on;
  if (!on) {
    FBox->SetShowBLen(false);
    Action("ActionBLenEditMode")->setChecked(false);
  }
  setWindowTitle(Q(VersionCaptionPrefix() + (on ? ": Tree Topology Editor" : ": Tree Input Dialog")));
}

// The model rebuilds its rows from the names, and the list view is then refilled from those rows;
// the view keeps no data of its own.
void TTreeInputForm::SetActiveDataNames(const std::vector<std::string>& names) {
  FModel->SetActiveDataNames(names);
  RefreshNameMapView();
}

// A false result is reported here and the caller carries on; an exception passes through to
// OpenTreeFile, which restores the view. The stored name is preselected in the next open dialog
// and goes along when a session is restored.
void TTreeInputForm::OpenNewickFile(const std::string& fileName) {
  if (!FModel->OpenNewickFile(fileName))
    UI().ShowErrorMessage(
        "There was an error reading in the newick tree.  Please inspect the input tree file.");
  FOpenDialogFile = fileName;
}

// Does nothing in the topology editor or while there is no tree. Marks and list are refreshed
// after a refusal as well, so they show the part that was mapped.
void TTreeInputForm::MapTaxaNames() {
  if (IsTopologyEditor() || FBox->NoOfOTUs() == 0) return;
  // A refused mapping keeps what was mapped before it; the user finishes it by hand or cancels.
  try {
    FModel->MapTaxaNames();
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(e.what());
  }
  FModel->MarkUnmappedTaxa();
  RefreshNameMapView();
}

int TTreeInputForm::GetNoOfOTUs() const {
  return FBox->NoOfOTUs();
}

// The %n format takes a floating-point value, which is why the count is cast to double.
std::string TTreeInputForm::GetTrayCaption() const {
  return Format("Tree Input Form (%.0n)", static_cast<double>(GetNoOfOTUs()));
}

// An index outside 0 to 2 gives an empty string, so callers need no range check.
QString TTreeInputForm::StatusPanel(int i) const {
  return i >= 0 && i < 3 ? FStatus[i]->text() : QString();
}

// ---- Start, opening and generating trees ----

void TTreeInputForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Show events come again when a hidden window is shown once more; the start question must appear
  // a single time.
  if (FShown) return;
  FShown = true;
  // Deferred so that the show event finishes first and the dialogs open from the event loop, over
  // a window that is already up.
  QTimer::singleShot(0, this, [this] { RunStartChoice(); });
}

// A file set beforehand skips all questions. Otherwise the topology editor first offers the
// recovery file if one exists, and skipping that leads on to the general question. Cancelling the
// general question or the file dialog closes the window; every other path goes on to set up the
// controls below.
void TTreeInputForm::RunStartChoice() {
  FLastActionUpdate.restart();
  if (!FTreeFileToOpen.empty()) {
    try {
      OpenTreeFile(FTreeFileToOpen);
    } catch (const std::exception& e) {
      UI().ShowErrorMessage(std::string("Error opening tree file: ") + e.what());
    }
  } else {
    int choice = 0;
    if (IsTopologyEditor() && std::filesystem::exists(RecoveryFilePath()))
      choice = UI().QuestionDlg(
          "Tree Editor",
          "A previous tree editing session can be restored. Would you like to open that "
          "tree for editing?",
          mtConfirmation, {{mrRestore, "Restore Previous Session"}, {mrStartCancel, "Skip"}}, mrStartCancel);
    if (choice != mrRestore)
      choice = UI().QuestionDlg("Tree Editor", "How would you like to edit a tree:", mtConfirmation,
                                {{mrFromFile, "From a File"},
                                 {mrFromScratch, "From Scratch"},
                                 {mrRandom, "Random Tree From Active Data"},
                                 {mrStartCancel, "Cancel"}},
                                mrStartCancel);
    bool end = false;
    switch (choice) {
      case mrRestore:
        try {
          OpenTreeFile(RecoveryFilePath());
        } catch (const std::exception& e) {
          UI().ShowErrorMessage(std::string("Error opening tree file: ") + e.what());
        }
        break;
      case mrFromFile:
        // SelectTreeFile returns false just for a cancelled dialog. A file that failed to open
        // returns true, so the window stays and another tree can be tried.
        end = !SelectTreeFile();
        break;
      case mrFromScratch:
        NewTreeFromScratch();
        break;
      case mrRandom:
        GenerateRandomTree(0);
        break;
      default:
        end = true;
    }
    if (end) {
      // Set ahead of FinishWith, because this path returns before the assignment at the end of the
      // method.
      FStartDone = true;
      FinishWith(false);
      return;
    }
  }
  FModel->MarkUnmappedTaxa();
  // The mapping controls are hidden one by one as well as through FLeftPanel: ActionToggleHistory
  // shows that panel again for the history, and they must not come back with it.
  if (IsTopologyEditor()) {
    FBox->ShowDivergenceTimes = false;
    FLeftPanel->hide();
    FNameMapLabel->hide();
    FNameMap->hide();
    FOnlyUnmapped->hide();
    FHideMapped->hide();
    FCancelBtn->hide();
    Action("CancelAction")->setVisible(false);
    Action("ActionBLenEditMode")->setVisible(false);
    // In-place editing is switched on after the tree has been loaded, and just in this mode.
    FBox->EditEnabled = true;
    FBox->EditNamesAllowed = true;
    FBox->EditValuesAllowed = true;
    FBox->isRooted = true;
  }
  FBox->BuildTree();
  FView->Refresh();
  UpdateStatusBar();
  UpdateActionStates(true);
  FStartDone = true;
}

// The old mapping is dropped before the new tree is read, since it refers to the old tips.
// Mapping, sizing and the list follow in that order because each uses the result of the one
// before. Errors are left to the callers, which word the message.
void TTreeInputForm::OpenTreeFile(const std::string& fileName) {
  FModel->ResetNameMap();
  // The view paints straight from the box, and ShowProgress lets paint events through during long
  // work. Hiding the view keeps it from painting a half-read tree; both ways out have to show it
  // again.
  FView->hide();
  try {
    OpenNewickFile(fileName);
  } catch (const std::exception&) {
    FView->show();
    RefreshNameMapView();
    throw;
  }
  MapTaxaNames();
  FModel->TreeTitle = fileName;
  FModel->MarkUnmappedTaxa();
  AutoSizeTree();
  FView->show();
  RefreshNameMapView();
  UpdateStatusBar();
}

// Returns false when the user cancels. A failure while opening is reported here and returns true,
// so a caller must not read true as "a tree was loaded".
bool TTreeInputForm::SelectTreeFile() {
  try {
    QFileDialog dialog(this, QStringLiteral("Open"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(DialogFilters(NewickFileFilter()));
    // A remembered folder may have been removed since, so it is used only if it still exists.
    if (std::filesystem::is_directory(FOpenDialogDir)) dialog.setDirectory(Q(FOpenDialogDir));
    if (!FOpenDialogFile.empty()) dialog.selectFile(Q(ExtractFileName(FOpenDialogFile)));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    // Stored before opening, so the dialog returns to this folder even when the file turns out to
    // be unreadable.
    FOpenDialogDir =
        std::filesystem::path(dialog.selectedFiles().first().toStdString()).parent_path().string();
    OpenTreeFile(dialog.selectedFiles().first().toStdString());
    return true;
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(std::string("Error opening tree file: ") + e.what());
    return true;
  }
}

// In the mapping mode with preset 0 the active names are used as they are, without a question. The
// topology editor, or a preset of 1 and more, needs a count: a preset within the limit is taken
// silently, anything else leads to the prompt.
void TTreeInputForm::GenerateRandomTree(int preset) {
  try {
    FModel->IsModified = false;
    // The title is the data file's name if that file exists, otherwise a fixed text; the status
    // bar shows it.
    FModel->TreeTitle = std::filesystem::exists(FModel->ActiveDataFile)
                            ? ExtractFileName(FModel->ActiveDataFile)
                            : std::string("Randomly Generated Tree");
    std::vector<std::string> names;
    const std::vector<std::string> active = FModel->ActiveNameList();
    if (!IsTopologyEditor() && preset < 1) {
      names = active;
    } else {
      int n = preset;
      std::string answer = active.empty() ? std::string() : std::to_string(active.size());
      const std::string prompt = Format("How many taxa would you like in this random tree? (max is %.0n)",
                                        double(kMaxRandomTreeTaxa));
      // With 12 active names and preset 0, n starts at 0 and the prompt proposes "12". Text that
      // is no number becomes 0 and a count above the limit also stays in the loop, so both ask
      // again; cancelling leaves the method.
      while (n < 1 || n > kMaxRandomTreeTaxa) {
        if (!UI().InputQuery("Number of taxa needed", prompt, answer)) return;
        n = StrToIntDef(Trim(answer), 0);
      }
      names = RandomTreeNames(active, n);
    }
    FModel->GenerateRandomTree(std::move(names), FRandom);
    AutoSizeTree();
    RefreshNameMapView();
    UpdateStatusBar();
    HideProgress();
  } catch (const std::exception& e) {
    // The error path has to clear the progress display itself, since the exception skipped the
    // call above.
    HideProgress();
    UI().ShowErrorMessage(std::string("Application Error in GenerateRandomTree: ") + e.what());
  }
}

// ---- Views of the state ----

void TTreeInputForm::AutoSizeTree() {
  FView->ScrollTo(0, 0);
  const int n = FBox->NoOfOTUs();
  // An empty tree stops here, before the division by n below.
  if (n == 0) return;
  const int viewHeight = FView->viewport()->height();
  const int blank = FCanvas->FontHeight(FBox->OTUFont);
  // Shares the view height among the taxa but never goes below the font height. With a height of
  // 621 and 20 taxa a row gets 600 / 20 = 30 pixels. With 100 taxa the share is 6, so a font
  // height of 18 wins and the tree becomes taller than the view.
  const int row = std::max(std::max(1, (viewHeight - 21) / n), blank);
  FBox->SetPixelsPerOTU(row);
  int widest = 0;
  for (int i = 1; i <= n; ++i) {
    FCanvas->SetFont(FBox->OTUFont);
    // Measures the text as displayed: the mapped name, or the tree name if there is none, then two
    // blanks and the tree name.
    const std::string& shown =
        FBox->Node(i)->mappedName.empty() ? FBox->Node(i)->name : FBox->Node(i)->mappedName.str();
    widest = std::max(widest, FCanvas->TextWidth(shown + "  " + FBox->Node(i)->name));
  }
  // The width left beside the names, at least 100. A 900 pixel view with names 250 wide gives 900
  // - 2 - 15 - 250 - 100 = 533; a 400 pixel view would leave 33 and gets 100.
  FBox->SetTreeWidth(std::max(100, FView->viewport()->width() - 2 - 15 - widest - 100));
  FBox->ApplyNodeAttributes();
  FBox->BuildTree();
  FView->Refresh();
}

// Detects edits by comparing the undo stack's top entry and depth with those seen last. Going from
// depth 1 to 2 is an edit; so is an undo from 3 to 2, because the top entry differs. A depth of 1
// or less is taken as a fresh tree and marks nothing as modified.
void TTreeInputForm::NoticeBoxEdits() {
  const TTreeEditOperation* top = FBox->TopOperation();
  const int depth = FBox->UndoDepth();
  if (top == FSeenTop && depth == FSeenDepth) return;
  // A new history (a tree read or made) is no edit.
  const bool edited = depth > 1 && (depth > FSeenDepth || top != FSeenTop);
  // Stored before the early return, so a freshly read tree becomes the baseline for the next
  // comparison.
  FSeenTop = top;
  FSeenDepth = depth;
  if (!edited) return;
  FModel->IsModified = true;
  FModel->SaveRecoveryFile();
  UpdateStatusBar();
}

// Common ending for commands that changed the tree or the mapping: the marks are renewed before
// the repaint so that it shows them. Undo and Flip pass false and skip the BuildTree call here.
void TTreeInputForm::AfterTreeChange(bool rebuild) {
  if (rebuild) FBox->BuildTree();
  FModel->MarkUnmappedTaxa();
  RefreshNameMapView();
  FView->Refresh();
  UpdateStatusBar();
}

// Refills the list from FModel->Rows. clear() and setCurrentItem both emit currentItemChanged, and
// the flag keeps that handler from moving the highlight meanwhile. The current row is found again
// by its active name and not by number, since the filter can shift rows; a row that was filtered
// out leaves no selection.
void TTreeInputForm::RefreshNameMapView() {
  FIsUpdatingLists = true;
  const QString current = FNameMap->currentItem() ? FNameMap->currentItem()->text(0) : QString();
  FNameMap->clear();
  for (const TNamePair& r : FModel->Rows) {
    auto* item = new QTreeWidgetItem(FNameMap, {Q(r.Name), Q(r.Value)});
    QFont bold = item->font(0);
    bold.setBold(true);
    item->setFont(0, bold);
    if (item->text(0) == current) FNameMap->setCurrentItem(item);
  }
  FIsUpdatingLists = false;
}

void TTreeInputForm::UpdateStatusBar() {
  FStatus[0]->setText(IsTopologyEditor() ? QStringLiteral("Editing topology")
                                         : QStringLiteral("Mapping taxa names"));
  FStatus[1]->setText(Q(Format("%.0n taxa", static_cast<double>(FBox->NoOfOTUs()))));
  // A full path is cut to the file name; a title without folders is shown unchanged.
  FStatus[2]->setText(Q(ExtractFileName(FModel->TreeTitle)));
}

void TTreeInputForm::ShowProgress(const std::string& text, int percent) {
  // Calls within 100 ms of the last update are dropped, not queued, so tight loops may report each
  // step cheaply.
  if (FLastProgressUpdate.elapsed() < 100) return;
  percent = std::min(percent, 100);
  if (FProgressBar->value() != percent) FProgressBar->setValue(percent);
  if (FProgressLabel->text() != Q(text)) FProgressLabel->setText(Q(text));
  // Lets the window repaint during long work. User input is held back so that no command can start
  // on a half-finished tree, but timers and other events still run.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  FLastProgressUpdate.restart();
}

// Not limited in time, unlike ShowProgress, so the display is cleared even right after an update.
void TTreeInputForm::HideProgress() {
  if (FProgressBar->value() != 0) FProgressBar->setValue(0);
  if (!FProgressLabel->text().isEmpty()) FProgressLabel->clear();
}

void TTreeInputForm::UpdateActionStates(bool force) {
  // A timer tick shortly after a forced update is skipped: forced at 200 ms, the tick at 300 ms
  // sees 100 ms elapsed and leaves the work to the next one. Commands pass true because their
  // effect has to show at once.
  if (!force && FLastActionUpdate.elapsed() < 300) return;
  FLastActionUpdate.restart();
  TTreeEditBox& b = *FBox;
  Action("ActionToggleTopology")->setChecked(b.ShowTopologyOnly());
  Action("ActionToggleRoot")->setChecked(b.isRooted);
  Action("ActionAutosize")->setChecked(false);
  Action("ActionResize")->setChecked(IsManualResizeMode());
  Action("ActionToggleRoot")
      ->setToolTip(b.isRooted
                       ? QStringLiteral("Currently treating as rooted tree. Will export rooted Newick files "
                                        "and automatically adjust branch lengths when rearranging nodes.")
                       : QStringLiteral("Currently treating as unrooted tree. Will export unrooted Newick "
                                        "files and leave branch lengths as-is when rearranging nodes."));
  // While a line edit has the focus, keys such as Delete, Ctrl+C and Ctrl+Z belong to its text.
  // Disabling the tree commands frees those shortcuts for it.
  const bool editingText = qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr;
  const bool hasTree = b.NoOfOTUs() > 0;
  Action("ActionCopy")->setEnabled(!editingText && hasTree);
  Action("ActionRoot")->setEnabled(!editingText && hasTree && b.FocusIndex > 0);
  // Tips are numbered 1 to NoOfOTUs and inner nodes come after them. With 10 taxa, a focus on node
  // 7 allows Root but not Flip, which has nothing to swap at a tip; a focus on node 12 allows
  // both.
  Action("ActionFlip")->setEnabled(!editingText && hasTree && b.FocusIndex > b.NoOfOTUs());
  Action("ActionUndo")->setEnabled(!editingText && b.CanUndo());
  Action("ActionAddOTU")->setEnabled(!editingText && FModel->CanAddOTU());
  Action("ActionRemoveOTU")->setEnabled(!editingText && FModel->CanRemoveOTU());
  Action("ActionAutosize")->setEnabled(!editingText);
  // TopOperation may be null, so it is tested before its Kind is read. With nothing to undo, the
  // caption is just "Undo".
  const std::string undo =
      b.TopOperation() && b.CanUndo() ? EditOperationHintText(b.TopOperation()->Kind) : "";
  Action("ActionUndo")->setToolTip(Q("Undo " + undo));
  Action("ActionUndo")->setText(Q("&Undo " + undo));
  FRecentBtn->setEnabled(FRecentMenu->actions().size() > 1);
}

// ---- The name list and its check list ----

void TTreeInputForm::NameMapClicked(QTreeWidgetItem* item, int column) {
  // Any click in the list closes an open check list first, so it never stays beside a row it does
  // not belong to.
  FMatchList->hide();
  if (!item || IsTopologyEditor()) return;
  // Just the second column opens the check list, and not for rows whose text starts with
  // kUserAddedName.
  if (column == 1 && !item->text(1).startsWith(QLatin1String(kUserAddedName)))
    ShowMatchList(FNameMap->indexOfTopLevelItem(item));
}

// Fills and places the check list for one row. FMatchRow remembers that row for ChangeMatchCheck,
// which gets only the changed item.
void TTreeInputForm::ShowMatchList(int row) {
  QTreeWidgetItem* item = FNameMap->topLevelItem(row);
  if (!item) return;
  FMatchRow = row;
  // Items join the list before their check state is set, so each setCheckState emits itemChanged;
  // the flag keeps ChangeMatchCheck from taking this for a user's choice.
  FIsUpdatingLists = true;
  FMatchList->clear();
  const std::vector<std::string> items = FModel->MatchListItems();
  const std::vector<int> states = FModel->MatchListStates(items, row);
  for (size_t i = 0; i < items.size(); ++i) {
    auto* it = new QListWidgetItem(Q(items[i]), FMatchList);
    it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
    // The states run parallel to the items: 1 is checked, 2 partially checked and anything else
    // unchecked. SaveCheckStates writes the same code.
    it->setCheckState(states[i] == 1 ? Qt::Checked : states[i] == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
  }
  const QRect r = FNameMap->visualItemRect(item);
  const int itemHeight = FMatchList->fontMetrics().height() + 2;
  // Height is limited by the room below the row but is at least two lines. With lines of 18 pixels
  // and 245 pixels of room, 5 names take 94, 40 names are cut from 724 to 245 and scroll, and a
  // row at the bottom edge still gets 36.
  const int room = FNameMap->viewport()->height() - (r.top() + 15);
  FMatchList->setGeometry(
      FNameMap->columnWidth(0), r.top() + 15, FNameMap->columnWidth(1),
      std::max(itemHeight * 2, std::min(itemHeight * static_cast<int>(items.size()) + 4, room)));
  // The baseline for telling real changes apart; taken after all states are set and before signals
  // count again.
  SaveCheckStates();
  FIsUpdatingLists = false;
  FMatchList->show();
  FMatchList->raise();
}

void TTreeInputForm::SaveCheckStates() {
  FCheckStates.clear();
  for (int i = 0; i < FMatchList->count(); ++i) {
    const Qt::CheckState s = FMatchList->item(i)->checkState();
    FCheckStates.push_back(s == Qt::Checked ? 1 : s == Qt::PartiallyChecked ? 2 : 0);
  }
}

// Applies one tick or untick to the mapping. itemChanged also fires for changes other than the
// check mark, so the new state is compared with the saved one, and an equal state ends the call.
void TTreeInputForm::ChangeMatchCheck(QListWidgetItem* changed) {
  if (FIsUpdatingLists || !changed) return;
  const int i = FMatchList->row(changed);
  if (i < 0 || static_cast<size_t>(i) >= FCheckStates.size()) return;
  const Qt::CheckState now = changed->checkState();
  const int saved = FCheckStates[static_cast<size_t>(i)];
  const int state = now == Qt::Checked ? 1 : now == Qt::PartiallyChecked ? 2 : 0;
  if (state == saved) return;
  const std::string treeName = changed->text().toStdString();
  QTreeWidgetItem* row = FNameMap->topLevelItem(FMatchRow);
  const int tip = FModel->TipOfTreeName(treeName);
  // Puts the old mark back after a refusal. The flag stops the resulting itemChanged from entering
  // this method again.
  const auto restore = [&] {
    FIsUpdatingLists = true;
    changed->setCheckState(saved == 1 ? Qt::Checked : saved == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
    FIsUpdatingLists = false;
  };
  if (tip == 0 || !row) {
    UI().ShowErrorMessage(
        "Kest has encountered an error; TreeIndexOfChecked not defined:please send a bug report for this "
        "issue");
    restore();
    return;
  }
  // Going from 0 to 1, from 2 to 1 or from 0 to 2 assigns the name to the row; the remaining
  // changes, such as 1 to 0, remove the mapping. Before a name is taken over from an existing
  // mapping the user has to agree; an empty name or kUnmappedName counts as no mapping.
  if (state == 1 || (state == 2 && saved == 0)) {
    const std::string& shown = FBox->Node(tip)->mappedName;
    if (!shown.empty() && shown != kUnmappedName &&
        UI().MessageDlg(
            "Warning",
            "This tree name is already associated with another Kest name, would you like to change "
            "the name association?",
            mtWarning, {mbYes, mbNo}, mbNo) != mrYes) {
      restore();
      return;
    }
    FModel->AssignTreeName(row->text(0).toStdString(), treeName);
  } else {
    FModel->UnmapTreeName(treeName);
  }
  FModel->MarkUnmappedTaxa();
  FModel->IsModified = true;
  // The list closes after one change, so the saved states need no update: ShowMatchList reads them
  // afresh the next time.
  FMatchList->hide();
  FBox->BuildTree();
  FView->Refresh();
  RefreshNameMapView();
  UpdateActionStates(true);
}

// ---- Mouse on the tree, drops ----

bool TTreeInputForm::eventFilter(QObject* watched, QEvent* event) {
  // Sees the picture's events before the view does. Returning true keeps an event from the view;
  // falling through to the base class lets the view handle it as well.
  if (watched != FView->viewport()) return QMainWindow::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove: {
      auto* m = static_cast<QMouseEvent*>(event);
      // Only the left button can start a resize drag; other presses go on to the view.
      if (event->type() == QEvent::MouseButtonPress && m->button() != Qt::LeftButton) break;
      if (ResizeDrag(event->type(), m->position().toPoint())) return true;
      break;
    }
    case QEvent::Wheel:
      ScrollByWheel(static_cast<QWheelEvent*>(event)->angleDelta().y());
      return true;
    case QEvent::MouseButtonRelease: {
      if (ResizeDrag(event->type(), static_cast<QMouseEvent*>(event)->position().toPoint())) return true;
      // The filter runs before the view has handled the release, so both the edit check here and
      // TreeClicked below are queued to run once the box has reacted.
      QTimer::singleShot(0, this, [this] { NoticeBoxEdits(); });
      auto* m = static_cast<QMouseEvent*>(event);
      if (m->button() == Qt::RightButton) {
        // A name under the pointer takes precedence; the branch test runs only if no name was hit.
        // The calls matter for the focus they set, not for their result.
        FBox->NameHitTest(m->position().toPoint().x(), m->position().toPoint().y()) ||
            FBox->FocusOnBranchAtPoint(m->position().toPoint().x(), m->position().toPoint().y());
        // The popup menu shares these actions, so they must match the new focus before it opens.
        UpdateActionStates(true);
        FTreeRightClick->popup(m->globalPosition().toPoint());
        return true;
      }
      QTimer::singleShot(0, this, [this] { TreeClicked(); });
      break;
    }
    // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both. The focus follows the
    // pointer during the drag, which shows the target and leaves it in the box for the drop to
    // read.
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* d = static_cast<QDragMoveEvent*>(event);
      if (d->source() != FNameMap || IsTopologyEditor()) return false;
      const QPoint p = d->position().toPoint();
      FBox->ClearFocus();
      if (!FBox->NameHitTest(p.x(), p.y())) FBox->FocusOnBranchAtPoint(p.x(), p.y());
      if (FBox->FocusIndex > 0 || FBox->IsNameFocused())
        d->acceptProposedAction();
      else
        d->ignore();
      return true;
    }
    case QEvent::Drop: {
      auto* d = static_cast<QDropEvent*>(event);
      QTreeWidgetItem* row = FNameMap->currentItem();
      if (d->source() != FNameMap || !row) return false;
      const std::string active = row->text(0).toStdString();
      // A drop on a branch inserts a taxon and is therefore logged, again before the change. A
      // drop on a name only maps it.
      if (!FBox->IsNameFocused() && FBox->FocusIndex > 0) LogEditOperation(3);
      // Over the name of tip 4 the model gets 4 as the name index; over a branch it gets 0 there
      // and works from FocusIndex. An empty answer means that the drop was carried out, otherwise
      // it is the text to show.
      const std::string refusal = FModel->DropActiveName(
          active, FBox->IsNameFocused() ? FBox->FocusedNameIndex : 0, FBox->FocusIndex);
      if (!refusal.empty()) UI().ShowWarning(refusal);
      d->acceptProposedAction();
      AfterTreeChange();
      return true;
    }
    default:
      break;
  }
  return QMainWindow::eventFilter(watched, event);
}

// Follows one drag from press to release and returns true for events it used up. A press starts a
// drag only in manual resize mode; moves and releases without a drag in progress are left to the
// view.
bool TTreeInputForm::ResizeDrag(QEvent::Type type, QPoint p) {
  if (type == QEvent::MouseButtonPress) {
    if (!IsManualResizeMode() || FResizeDragging) return false;
    FResizeDragging = true;
    FResizeFrom = FResizeLast = p;
    FSavedPixelsPerOTU = FBox->PixelsPerOTU();
    FSavedTreeWidth = FBox->TreeWidth();
    return true;
  }
  if (!FResizeDragging) return false;
  if (type == QEvent::MouseMove) {
    // The dead zone is measured from the last applied point, while the sizes below are computed
    // from the starting point and the saved sizes, so skipped small moves do not add up to an
    // error.
    if (InDragDeadZone({FResizeLast.x(), FResizeLast.y()}, {p.x(), p.y()})) return true;
    FResizeLast = p;
    FBox->SetPixelsPerOTU(
        DragPixelsPerTaxon(FBox->PixelsPerOTU(), FSavedPixelsPerOTU, p.y() - FResizeFrom.y()));
    // With a saved width of 400 and a drag from x = 300 to x = 250 the width becomes 350. It never
    // falls below 1.
    FBox->SetTreeWidth(std::max(1, FSavedTreeWidth + p.x() - FResizeFrom.x()));
    // Where DragRebuildsAtEnd says so for the taxon count, the layout waits for the release, when
    // LeaveManualResizeMode rebuilds it.
    if (!DragRebuildsAtEnd(FBox->NoOfOTUs())) FBox->BuildTree();
    FView->Refresh();
    return true;
  }
  // Reached on the release. One drag ends the mode, so another resize needs the command again.
  FResizeDragging = false;
  LeaveManualResizeMode();
  return true;
}

bool TTreeInputForm::IsManualResizeMode() const {
  return Action("ActionResize")->data().toInt() == 151;
}

// Call it only outside the mode: it stores EditEnabled for the way back, and a second call would
// store the false set here. Editing is off so that a drag is not taken for an edit of the tree.
void TTreeInputForm::EnterManualResizeMode() {
  FBox->BeginResizeMode();
  Action("ActionResize")->setData(151);
  Action("ActionResize")->setChecked(true);
  FView->viewport()->setCursor(Qt::SizeFDiagCursor);
  FEditEnabledBeforeResize = FBox->EditEnabled;
  FBox->EditEnabled = false;
}

// Undoes EnterManualResizeMode and gives EditEnabled the value stored there, so it needs a
// preceding call to it. The rebuild also covers trees that were not laid out again during the
// drag.
void TTreeInputForm::LeaveManualResizeMode() {
  FBox->EndResizeMode();
  Action("ActionResize")->setData(152);
  Action("ActionResize")->setChecked(false);
  FView->viewport()->unsetCursor();
  FBox->EditEnabled = FEditEnabledBeforeResize;
  FBox->ApplyNodeAttributes();
  FBox->BuildTree();
  FView->Refresh();
}

// A usual wheel notch is 120, which gives -15. Multiplying before dividing keeps parts of a notch:
// 40 gives -600 / 120 = -5, where dividing first would give 0. A delta under 8 still rounds to 0.
void TTreeInputForm::ScrollByWheel(int delta) {
  FView->ScrollBox().ScrollBy(0, delta * -15 / 120);
}

// Catches wheel events that no child took, so the tree scrolls from other places in the window
// too.
void TTreeInputForm::wheelEvent(QWheelEvent* event) {
  ScrollByWheel(event->angleDelta().y());
  event->accept();
}

void TTreeInputForm::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // ActivationChange comes when the window gains and when it loses the focus; just the first case
  // refreshes.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

void TTreeInputForm::FormActivate() {
  QAction* blen = Action("ActionBLenEditMode");
  if (!IsTopologyEditor())
    blen->setToolTip(QStringLiteral("Toggle display of branch lengths"));
  else if (FBox->ShowBLen())
    blen->setToolTip(QStringLiteral("Toggle editing of branch lengths"));
  else if (FBox->ShowDivergenceTimes)
    blen->setToolTip(QStringLiteral("Toggle editing of node ages"));
  Action("ActionToggleHistory")->setVisible(FDeveloperMode);
  UpdateStatusBar();
}

// Runs after the box has handled the click and carries the choice over to the name list. The flag
// keeps the list's own handler quiet, since the highlight is set here from the clicked tip; this
// way a tip without a matching row is highlighted too.
void TTreeInputForm::TreeClicked() {
  UpdateActionStates(true);
  FMatchList->hide();
  if (IsTopologyEditor() || !FBox->IsNameFocused()) return;
  const int tip = FBox->FocusedNameIndex;
  const QString shown = Q(FBox->Node(tip)->mappedName);
  FIsUpdatingLists = true;
  for (int i = 0; i < FNameMap->topLevelItemCount(); ++i)
    if (FNameMap->topLevelItem(i)->text(0) == shown) FNameMap->setCurrentItem(FNameMap->topLevelItem(i));
  FIsUpdatingLists = false;
  for (int i = 1; i <= FBox->NoOfOTUs(); ++i)
    if (FBox->Node(i)->highlighted && FBox->Node(i)->highlightColor == kSelectedColour)
      FBox->Node(i)->highlighted = false;
  FBox->HighlightNode(tip, true, kSelectedColour);
  FLastHighlightedName = FBox->Node(tip)->name;
  FView->Refresh();
}

void TTreeInputForm::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

// Several files are refused as a whole, because the window holds one tree. A drop without a file
// address does nothing.
void TTreeInputForm::dropEvent(QDropEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  if (urls.size() > 1) {
    UI().ShowMessage("You may only drag and drop 1 tree file at a time.");
    return;
  }
  if (urls.size() == 1) {
    try {
      OpenTreeFile(urls.first().toLocalFile().toStdString());
    } catch (const std::exception& e) {
      UI().ShowErrorMessage(std::string("Error opening tree file: ") + e.what());
    }
  }
}

// ---- Commands ----

void TTreeInputForm::LogEditOperation(int kind) {
  // Each entry copies a whole session, a cost taken on only in developer mode.
  if (!FDeveloperMode) return;
  static const char* const texts[] = {"A root was placed", "A node was flipped", "A taxon was deleted",
                                      "A taxon was added"};
  if (kind < 0 || kind > 3) return;
  // Line i of FEditHistory belongs to FHistorySessions[i], so both must grow and shrink together.
  // The session is taken first: if that throws, neither list has changed.
  auto session = std::make_unique<TTreeInputSession>(FModel->FillSession());
  const QTime t = QTime::currentTime();
  FEditHistory->addItem(Q(Format("%s at %d:%d:%d", texts[kind], t.hour(), t.minute(), t.second())));
  FHistorySessions.push_back(std::move(session));
}

void TTreeInputForm::RestoreFromHistory() {
  int line = -1;
  for (int i = 0; i < FEditHistory->count(); ++i)
    if (FEditHistory->item(i)->isSelected()) line = i;
  if (line < 0 || static_cast<size_t>(line) >= FHistorySessions.size()) return;
  FModel->RestoreSession(*FHistorySessions[static_cast<size_t>(line)], FOpenDialogFile);
  AutoSizeTree();
  while (FEditHistory->count() > line) delete FEditHistory->takeItem(line);
  // Has to follow RestoreSession, which still reads the session being dropped here. The resize
  // also frees the sessions, just as the loop above deletes the items that takeItem handed over.
  FHistorySessions.resize(static_cast<size_t>(line));
  AfterTreeChange();
  UpdateActionStates(true);
}

void TTreeInputForm::FontCommand() {
  bool ok = false;
  const QFont chosen = QFontDialog::getFont(&ok, TreeDialogFont(FBox->OTUFont), this);
  if (!ok) return;
  // Starts from the current font, so fields other than name and size keep their values whatever
  // the dialog returned.
  TTreeFont f = FBox->OTUFont;
  f.Name = chosen.family().toStdString();
  f.Size = TreeFontFromDialog(chosen, f).Size;
  FBox->SetOTUFont(f);
  FBox->BuildTree();
  FView->Refresh();
}

void TTreeInputForm::FindCommand() {
  // Created on first use and then kept, as a child of the form. It works on the box through a
  // plain pointer, and OnSearch repaints the view when a search has changed the highlighted taxa.
  if (!FFindDlg) {
    FFindDlg = new TFindDlg(this);
    FFindDlg->SetSearchNodeLabels(false);
    FFindDlg->setWindowTitle(QStringLiteral("Find Taxon Name"));
    FFindDlg->Tree = FBox.get();
    FBox->OnSearch = [this] { FView->Refresh(); };
  }
  FFindDlg->show();
}

// The topology editor writes one file. The mapping mode writes the displayed names and then offers
// a second file with the tree's own names. Cancelling a file dialog ends the command without a
// message.
void TTreeInputForm::SaveNewick() {
  try {
    if (FBox->NoOfOTUs() == 0) return;
    if (!FBox->isRooted &&
        UI().MessageDlg(
            "Confirm",
            "Your tree is currently set as an unrooted tree.  Some branch length information at the "
            "root may be lost if you attempt to save it as unrooted.  Would you like to change it to "
            "a rooted tree before saving?",
            mtConfirmation, {mbYes, mbNo}, mbNo) == mrYes) {
      // The flag stays set after saving, so the picture is repainted to match.
      FBox->isRooted = true;
      FView->Refresh();
    }
    // Asks for one file name; both saves use it. It returns false on cancel and leaves `chosen`
    // alone, and on success it remembers the folder, so the second dialog opens where the first
    // one ended.
    const auto ask = [this](const std::string& proposed, std::string& chosen) {
      QFileDialog dialog(this, QStringLiteral("Save"));
      dialog.setAcceptMode(QFileDialog::AcceptSave);
      dialog.setNameFilters(DialogFilters(NewickFileFilter()));
      dialog.setDefaultSuffix(QStringLiteral("nwk"));
      if (std::filesystem::is_directory(FSaveDialogDir)) dialog.setDirectory(Q(FSaveDialogDir));
      dialog.selectFile(Q(proposed));
      if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
      chosen = dialog.selectedFiles().first().toStdString();
      FSaveDialogDir = std::filesystem::path(chosen).parent_path().string();
      return true;
    };
    std::string file;
    if (!ask(ExtractFileName(FSaveDialogFile), file)) return;
    FSaveDialogFile = file;
    if (IsTopologyEditor()) {
      WriteTextFile(file, FBox->GetNewickTree());
      return;
    }
    WriteTextFile(file, FBox->GetNewickTreeDisplayNames());
    if (UI().MessageDlg("Confirm",
                        "Would you like to save a copy of the tree with the original tree names also?",
                        mtConfirmation, {mbYes, mbNo}, mbNo) != mrYes)
      return;
    // For "plants.nwk" the proposal is "plants_orig.nwk", changed by NextAvailableFileName if
    // necessary. FSaveDialogFile keeps the first name, so the next save proposes that one and not
    // the copy.
    const std::string orig = NextAvailableFileName(ChangeFileExt(file, "_orig.nwk"));
    if (ask(orig, file)) WriteTextFile(file, FBox->GetNewickTree());
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(std::string("Application error when trying to save the newick tree to a file: ") +
                          e.what());
  }
}

// CheckAccept decides and supplies the text. A refusal keeps the window open, and so does
// answering No to the question. The names to drop are collected only after a Yes; the caller of
// the modal form later reads them as the removed taxa.
void TTreeInputForm::OKBtnClick() {
  std::string text;
  switch (FModel->CheckAccept(text)) {
    case TTreeInputModel::asRefuse:
      UI().ShowMessage(text);
      return;
    case TTreeInputModel::asAsk:
      if (UI().MessageDlg("Confirm", text, mtConfirmation, {mbYes, mbNo}, mbNo) != mrYes) return;
      FModel->CollectNamesToDrop();
      break;
    case TTreeInputModel::asAccept:
      break;
  }
  RecordRecentTree(false);
  FinishWith(true);
}

// Closes as not accepted on purpose of the result: the tree is kept in the recent list, and
// ExecModal returns false, so no tree is handed to a caller.
void TTreeInputForm::DoneEditing() {
  RecordRecentTree(true);
  FinishWith(false);
}

// A failure to write the list is reported but not passed on, so the window can still close.
void TTreeInputForm::RecordRecentTree(bool done) {
  AddRecentMenuItem(FModel->AddRecentEntry(FRecent, done));
  try {
    FRecent.SaveToFile(GetPrivateFilePath(kRecentTreesFile));
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(std::string("Application error when saving the recently edited trees list: ") +
                          e.what());
  }
}

void TTreeInputForm::AddRecentMenuItem(const std::string& name) {
  QAction* a = FRecentMenu->addAction(Q(name));
  // The entry's name is copied into the handler and looked up at the click. A stored index could
  // point to another entry once the list has changed.
  connect(a, &QAction::triggered, this, [this, entry = name] {
    try {
      RecentTreeMenuItemClick(entry);
    } catch (const std::exception& e) {
      UI().ShowErrorMessage(e.what());
    }
  });
}

void TTreeInputForm::RecentTreeMenuItemClick(const std::string& entryName) {
  const int i = FRecent.IndexOf(entryName);
  if (i < 0) {
    UI().ShowMessage("Kest was unable to locate the saved tree session");
    return;
  }
  TTreeInputSession session;
  // An entry's value is the whole session as text, so a recent tree comes back without its
  // original file.
  session.LoadFromString(FRecent.Entries[static_cast<size_t>(i)].Value);
  ShowProgress("Mapping Names...", 1);
  FModel->RestoreSession(session, FOpenDialogFile);
  // Set after RestoreSession, so the title is the entry's name whatever the session brought along.
  FModel->TreeTitle = entryName;
  AutoSizeTree();
  HideProgress();
  AfterTreeChange();
  UpdateActionStates(true);
}

void TTreeInputForm::HandleError(const std::string& prefix, const std::exception& e) {
  UI().ShowErrorMessage(prefix + e.what());
}

// ---- Ending ----

bool TTreeInputForm::ExecModal() {
  FModal = true;
  // The caller owns the form, in this document as a local variable, so closing must not delete it;
  // its model is still read afterwards.
  setAttribute(Qt::WA_DeleteOnClose, false);
  setWindowModality(Qt::ApplicationModal);
  QEventLoop loop;
  FLoop = &loop;
  show();
  // If the window was already closed during show(), the quit came before the loop ran and would
  // have no effect; exec() would then wait forever.
  if (!FClosing) loop.exec();
  // The loop is a local variable, so the pointer must not outlive this call.
  FLoop = nullptr;
  return FAccepted;
}

// The result is stored before close(), because closeEvent ends the modal loop and ExecModal then
// returns it.
void TTreeInputForm::FinishWith(bool accepted) {
  FAccepted = accepted;
  close();
}

void TTreeInputForm::closeEvent(QCloseEvent* event) {
  FClosing = true;
  SaveSettings();
  // A file left at this path makes the next topology editor offer to restore a session, so an
  // orderly close deletes it.
  if (IsTopologyEditor()) DeleteNewickFile(RecoveryFilePath());
  NotifyWindowClosed(this);
  if (FFindDlg) FFindDlg->hide();
  event->accept();
  // Comes last, so that settings are saved and the tray is told before ExecModal returns to its
  // caller.
  if (FLoop) FLoop->quit();
}

void TTreeInputForm::RestoreSettings() {
  QSettings s(Q(GetPrivateFilePath(kSettingsFile)), QSettings::IniFormat);
  s.beginGroup(QStringLiteral("TTreeInputForm"));
  FOnlyUnmapped->setChecked(s.value(QStringLiteral("OnlyUnMappedChk"), false).toBool());
  FHideMapped->setChecked(s.value(QStringLiteral("HideMappedTreeNamesChk"), true).toBool());
  // Set directly because toggled is not emitted when the saved value equals the one the check box
  // already has.
  FBox->ShowMappedTreeNames = !FHideMapped->isChecked();
  FOpenDialogFile = s.value(QStringLiteral("OpenDlg.FileName")).toString().toStdString();
  FSaveDialogFile = s.value(QStringLiteral("SaveDialog1.FileName")).toString().toStdString();
  FOpenDialogDir = s.value(QStringLiteral("OpenDlg.InitialDir")).toString().toStdString();
  FSaveDialogDir = s.value(QStringLiteral("SaveDialog1.InitialDir")).toString().toStdString();
  const QString family = s.value(QStringLiteral("FontDialog1.Font.Name")).toString();
  // Without a saved family the font chosen in the constructor stays. A missing size falls back to
  // that font's size.
  if (!family.isEmpty()) {
    TTreeFont f = FBox->OTUFont;
    f.Name = family.toStdString();
    f.Size = s.value(QStringLiteral("FontDialog1.Font.Size"), f.Size).toInt();
    FBox->SetOTUFont(f);
  }
}

// Group and keys must match those in RestoreSettings, or a value silently returns to its default.
// QSettings writes pending changes when it goes out of scope.
void TTreeInputForm::SaveSettings() {
  QSettings s(Q(GetPrivateFilePath(kSettingsFile)), QSettings::IniFormat);
  s.beginGroup(QStringLiteral("TTreeInputForm"));
  s.setValue(QStringLiteral("OnlyUnMappedChk"), FOnlyUnmapped->isChecked());
  s.setValue(QStringLiteral("HideMappedTreeNamesChk"), FHideMapped->isChecked());
  s.setValue(QStringLiteral("OpenDlg.FileName"), Q(FOpenDialogFile));
  s.setValue(QStringLiteral("SaveDialog1.FileName"), Q(FSaveDialogFile));
  s.setValue(QStringLiteral("OpenDlg.InitialDir"), Q(FOpenDialogDir));
  s.setValue(QStringLiteral("SaveDialog1.InitialDir"), Q(FSaveDialogDir));
  s.setValue(QStringLiteral("FontDialog1.Font.Name"), Q(FBox->OTUFont.Name));
  s.setValue(QStringLiteral("FontDialog1.Font.Size"), FBox->OTUFont.Size);
}

// ---- Openers ----

TTreeInputForm* OpenTopologyEditor(QWidget* owner) {
  TStringList names;
  if (ActiveData().HasActiveData()) ActiveData().GetSelectedTaxonNames(&names);
  // A window of its own that goes with its owner: as the owner's child it would be destroyed while the
  // owner's tray still listens to it.
  auto* form = new TTreeInputForm(nullptr);
  // The form is the connection's context object, so the connection vanishes if the form is closed
  // first. deleteLater puts the deletion off until the owner's own destruction is over.
  if (owner) QObject::connect(owner, &QObject::destroyed, form, &QObject::deleteLater);
  // Mode, names and data file all come before show(), since the first show starts RunStartChoice,
  // which uses them.
  form->SetTopologyEditorMode(true);
  std::vector<std::string> list;
  for (int i = 0; i < names.Count(); ++i) list.push_back(names[i]);
  form->SetActiveDataNames(list);
  const std::string data = ActiveData().HasActiveData() ? ActiveData().DataFileName() : std::string();
  if (!data.empty() && std::filesystem::exists(data)) form->SetActiveDataFile(data);
  form->show();
  WindowTray().AddWindowToTray(form, true);
  return form;
}

// Registers two ways in: the shell's tool window opens the topology editor, and the analysis
// callback runs a modal mapping form. The callback builds a new form for each request, so no
// mapping carries over from one to the next.
void InstallTreeInputForm() {
  // Windows that open the editor through the shell (no main window to follow: it closes on its own).
  RegisterToolWindowFactory(twTreeInput, [] { return OpenTopologyEditor(nullptr) != nullptr; });
  SetUserTreeEditor([](const TUserTreeEditRequest& request) {
    TUserTreeEditResult result;
    TTreeInputForm form;
    std::vector<std::string> names;
    for (int i = 0; i < request.TaxonNames.Count(); ++i) names.push_back(request.TaxonNames[i]);
    form.SetActiveDataNames(names);
    // A file that does not exist is passed over, and the form then asks the user for a source
    // instead.
    if (!request.TreeFile.empty() && std::filesystem::exists(request.TreeFile)) {
      form.SetTreeFileToOpen(request.TreeFile);
    }
    // Any ending other than an accepted OK returns the result untouched, with no file written.
    if (!form.ExecModal()) return result;
    TTreeInputModel& m = form.Model();
    // Brings the model's list up to date before the results are read from it.
    m.RefreshNameMapList();
    result.Accepted = true;
    result.Newick = m.GetMappedNewick();
    result.Rooted = m.FileIsRooted;
    result.RemovedTaxa = m.NamesToDrop;
    result.NamesChanged = m.TaxaRemoved || m.IsModified;
    // The analysis reads the tree it runs on from a file: the mapped tree, not the user's original.
    const std::string file =
        GetTempDirectory() + "user_tree_" + std::to_string(reinterpret_cast<uintptr_t>(&form)) + ".nwk";
    // The form's address in the name keeps forms that are open at the same time in this process
    // from sharing a file. An address can come up again later, and the file of that name is then
    // written anew.
    WriteTextFile(file, result.Newick);
    result.SavedTreeFile = file;
    return result;
  });
}

}  // namespace kest
