// The external-tool wizard from the main window: IQ-TREE 2 runs here (real iqtree2) or on the gateway
// (loopback stand-in), the codon-selection upload (stand-in), the tree loader and the web tools window, all
// driven by clicks on the real controls.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include <unistd.h>

#include "analysis/AnalysisInfo.h"
#include "analysis/ProcessPack.h"
#include "analysis/ui/AnalysisPrefDlg.h"
#include "analysis/ui/OptionsGridFrame.h"
#include "app/KestMainForm.h"
#include "core/AppFlags.h"
#include "core/CustomIniFile.h"
#include "core/PascalRtl.h"
#include "core/ProgramPaths.h"
#include "core/RuntimeProgress.h"
#include "core/StringList.h"
#include "core/ui/InnerForm.h"
#include "core/ui/QtTestUI.h"
#include "core/ui/SynMemo.h"
#include "explorers/ui/EditorForm.h"
#include "external/AnalysisWizardFiles.h"
#include "external/ChildProcess.h"
#include "external/IQTreeLink.h"
#include "external/WorkflowOptionsReader.h"
#include "external/ui/AnalysisWizard.h"
#include "external/ui/AnalysisWizardForm.h"
#include "external/ui/IQTreeResultsMenu.h"
#include "external/ui/ThirdPartyToolsDlg.h"
#include "external/ui/TreeLoaders.h"
#include "formats/DataFileOpening.h"
#include "formats/ui/InputDataOptionsDlg.h"
#include "methods/AnalysisInfoPartsImpl.h"
#include "shell/ActiveData.h"
#include "shell/WindowFactories.h"
#include "shell/ui/BrowserWindows.h"
#include "support/HttpsStandIn.h"
#include "support/ModalDriver.h"
#include "support/Screenshot.h"
#include "support/TestSupport.h"
#include "treedraw/ui/TreePictureFiles.h"
#include "treeexplorer/ui/TreeViewForm.h"

namespace kest {
namespace {

namespace fs = std::filesystem;
using namespace kest::test;

// Opens the menu that the button drops down (its own, or the one it pops up beside itself) and clicks the
// item, once the menu is up.
void ClickMenuOf(QAbstractButton* button, const QString& caption, QMenu* known = nullptr) {
  // The flag is set inside the timer's handler and read after the click, so the helper can tell an
  // item that was clicked from a menu that never showed.
  bool clicked = false;
  auto* timer = new QTimer();
  // A click that drops a menu down can stay inside the menu's own event loop until the menu
  // closes, so the item has to be clicked from a timer that is already running when the button is
  // pressed.
  QObject::connect(timer, &QTimer::timeout, [&, timer, known, button] {
    auto* tool = qobject_cast<QToolButton*>(button);
    // A menu given by the caller comes first, then the one set on a tool button, and last whatever
    // pop-up is active. With none of them up the tick does nothing and the next one looks again.
    QMenu* menu = known                  ? known
                  : tool && tool->menu() ? tool->menu()
                                         : qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu || !menu->isVisible()) return;
    // Stopped before the item is clicked: the click may open a modal dialog whose event loop would
    // otherwise keep firing this timer and click the item again.
    timer->stop();
    timer->deleteLater();
    for (QAction* a : menu->actions())
      if (a->text() == caption) {
        // Set before the click, which may return only after the dialog that the item opens has
        // closed.
        clicked = true;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
        return;
      }
    // No action has exactly this text. Closing the menu ends its event loop, and the flag stays
    // false, so the expectation at the end names the caption that was looked for.
    menu->close();
  });
  timer->start(20);
  QTest::mouseClick(button, Qt::LeftButton);
  // The wait covers a menu that comes up only after the click has returned. When the click held
  // control until the item was chosen, the flag is already set and there is nothing to wait for.
  ProcessEventsUntil([&] { return clicked; }, 3000);
  EXPECT_TRUE(clicked) << caption.toStdString();
}

// True once the IQ-TREE program runs under this process.
bool IqtreeRuns() {
  std::error_code ec;
  // The error-code overload gives an empty path for a program that is not there instead of
  // throwing. Resolving links here matters because the kernel's exe link names the real file.
  const fs::path exe = fs::canonical(GetIQTreeExePath(), ec);
  if (exe.empty()) return false;
  // Compares the file each descendant executes, not its name. A process that ends in between
  // yields an empty path, which cannot equal the non-empty one looked for.
  for (pid_t p : DescendantProcesses(getpid()))
    if (fs::read_symlink("/proc/" + std::to_string(p) + "/exe", ec) == exe) return true;
  return false;
}

// Sets an environment variable for the length of a scope. The destructor unsets it whatever it
// held before, and only the pointer to the name is kept, so the name must outlive the object, as a
// string literal does.
class TEnvSetting {
 public:
  TEnvSetting(const char* name, const std::string& value) : FName(name) { setenv(name, value.c_str(), 1); }
  ~TEnvSetting() { unsetenv(FName); }

 private:
  const char* FName;
};

// What the wizard handed the main window, recorded before the window takes it.
struct TRecordedRun {
  // These are copies of the link's fields, because the link itself is moved on to the main window
  // and can't be read by the test afterwards.
  std::string CommandLine, TreeFile, ReportFile, InputAlignment, Prefix;
  std::vector<std::string> Options;
  bool TreeSearch = false;
};

// Builds a whole main window for each test and wraps the wizard host's result callback, so a
// finished run lands both in Runs and in the window. Questions are answered from the recording
// UI's queue, and what was shown is read back from its log through Shown and Told.
class AnalysisWizard : public ::testing::Test {
 protected:
  // The hosts, openers and the tree explorer are registered before the main form is created and
  // shown; the editor and the settings dialog need the form and follow it. The wait policy is set
  // without overwriting, so a value already in the environment wins.
  void SetUp() override {
    // IQ-TREE's idle threads spin by default: on a machine shared by other jobs a 12-taxon run then takes
    // minutes instead of a second.
    setenv("OMP_WAIT_POLICY", "PASSIVE", 0);
    RecordingUI().Clear();
    TDeveloperSwitches on;
    on.IQTreeEnabled = true;
    on.Developer = true;
    SetDeveloperSwitches(on);
    SetIsPrototyperMode(false);
    InstallIQTreeResultsHost();
    InstallDataFileOpener();
    InstallAnalysisInfoParts();
    InstallTreePictureServices();
    // The program registers the explorer at start-up; results reach it through the display set-up.
    RegisterTreeExplorer();
    Form = std::make_unique<TKestForm>(QStringList{"kest"});
    RegisterTextEditor(Form.get());
    RegisterAnalysisPrefDlg(Form.get());
    CreateSharedWindows();
    RegisterAnalysisWizard();
    RegisterWebToolsWindow();
    // The window starts in prototype mode; the runs need the analyze mode.
    if (IsPrototyperMode()) Form->AnalyzeBtnClick();
    Form->UpdateIQTreeButton(true);
    Form->resize(1100, 650);
    Form->show();
    // The main window's host, with the runs noted on their way in.
    TWizardHost host = WizardHost();
    auto add = host.AddIqTreeResult;
    // Everything the tests need is read from the link before the last line moves it into the
    // window's own callback. After that move the pointer is empty, so a new recorded field has to
    // be copied above it.
    host.AddIqTreeResult = [this, add](std::unique_ptr<TIQTreeLink> link) {
      TRecordedRun run;
      run.CommandLine = link->CommandLine;
      run.TreeFile = link->TreeFile;
      run.ReportFile = link->ReportFile;
      run.InputAlignment = link->InputAlignment;
      run.Options = link->Options;
      run.TreeSearch = link->IsTreeSearch;
      run.Prefix = link->ResultsPrefix();
      Runs.push_back(run);
      add(std::move(link));
    };
    FOldHost = SetWizardHost(host);
  }
  // Result windows go first, while the form and its hosts still exist, then the editor, the active
  // data and the form itself. The switches and the message log are reset last, so the next test
  // starts without leftovers.
  void TearDown() override {
    // A results window asks whether to save its session on closing: the results are discarded.
    QList<QPointer<TTreeViewForm>> trees;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* t = qobject_cast<TTreeViewForm*>(w); t && t->isVisible()) trees << t;
    for (const QPointer<TTreeViewForm>& t : trees) {
      if (!t) continue;
      // Cleared for each window so that an answer left over from the test, or from the window
      // before, is not taken for this window's question.
      RecordingUI().Clear();
      RecordingUI().QueueAnswer(mrNo);
      t->close();
      ProcessEventsUntil([&] { return !t || !t->isVisible(); }, 5000);
    }
    QCoreApplication::processEvents();
    if (TEditorForm* e = EditorForm()) e->close();
    UnregisterTextEditor();
    ActiveData().CloseActiveData();
    Form.reset();
    SetIQTreeResultsHost(nullptr);
    SetDeveloperSwitches(TDeveloperSwitches{});
    RecordingUI().Clear();
  }

  void OpenData(const std::string& fixture, bool coding) {
    // The answers are queued before the file is opened, in the order the questions come: two for
    // non-coding data, three for coding data, where the genetic code is asked for as well.
    RecordingUI().QueueAnswer(mrYes);                  // nucleotide
    RecordingUI().QueueAnswer(coding ? mrYes : mrNo);  // coding
    if (coding) RecordingUI().QueueAnswer(mrOk);       // the standard code
    ASSERT_TRUE(DoOpenDataFile(DataPath(fixture).string(), false));
    // The opening's questions are not the runs' messages.
    RecordingUI().Clear();
    ASSERT_TRUE(ActiveData().HasActiveSequenceData());
  }

  // Clicks the side button and then the item of the menu it pops up. The main window is made active
  // first, as the user's click makes it: offscreen, a pop-up opening while no window is active turns the
  // application active, and that change closes every open pop-up at once.
  void ClickSideMenu(QToolButton* button, const QString& caption) {
    ASSERT_TRUE(button->isVisible() && button->isEnabled());
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    ClickMenuOf(button, caption);
  }

  // Returns every recorded text in order, questions included. Told leaves the questions out, which
  // lets a wait end on a real message without being ended by a question the test has already
  // answered.
  std::vector<std::string> Shown() const {
    std::vector<std::string> out;
    for (const auto& s : RecordingUI().Log()) out.push_back(s.Text);
    return out;
  }

  // What the runs told the user (the questions left out).
  std::vector<std::string> Told() const {
    std::vector<std::string> out;
    for (const auto& s : RecordingUI().Log())
      if (s.Kind == "message" || s.Kind == "error" || s.Kind == "warning") out.push_back(s.Text);
    return out;
  }

  // Returns the first visible tree window whose title carries the IQ-TREE results caption, or
  // null. Waits call it repeatedly to see whether the result has arrived.
  TTreeViewForm* ResultWindow() const {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* t = qobject_cast<TTreeViewForm*>(w);
          t && t->isVisible() &&
          t->windowTitle().contains(QStringLiteral("Tree Explorer (IQ-TREE2 Results)")))
        return t;
    return nullptr;
  }

  // The main window's tray buttons with the caption.
  int TrayButtons(const QString& caption) const {
    // The object name picks out tray entries from other tool buttons, and the caption then picks
    // the window. The wizard counts as 1 while it holds a tray entry and 0 once it has left.
    int n = 0;
    for (QToolButton* b : Form->TrayToolbar()->findChildren<QToolButton*>(QStringLiteral("TrayButton")))
      if (b->text() == caption) ++n;
    return n;
  }

  QList<QToolButton*> ResultButtons() const {
    return Form->PinupsToolbar()->findChildren<QToolButton*>(QStringLiteral("IQTreeResultButton"));
  }

  // Declared first, so it is constructed before the other members and destroyed after them.
  TAnsweringQtUI UI_;
  std::unique_ptr<TKestForm> Form;
  // Filled by the callback installed in SetUp, one entry per result handed over. It stays empty
  // when a run fails, is stopped or is never launched.
  std::vector<TRecordedRun> Runs;
  TWizardHost FOldHost;
};

// Reads the file byte for byte, without translating line ends. A file that can't be opened gives
// an empty string, so a caller sees it as a failed text comparison.
std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Runs iqtree2 with the wizard's arguments under another prefix; the new tree file.
std::string DirectRun(const TRecordedRun& run) {
  // This link is never launched. It only turns the recorded options into command-line entries the
  // way the wizard's link does, so the two runs differ in their output prefix alone.
  TIQTreeLink link;
  link.InputAlignment = run.InputAlignment;
  std::vector<std::string> entries;
  EXPECT_TRUE(link.GetCommandLineArgs(&run.Options, entries));
  const fs::path dir = MakeTempDir("direct");
  std::vector<std::string> argv;
  for (const std::string& e : entries) {
    std::vector<std::string> parts;
    TAppLink::AppendParameters(e, parts);
    // An entry can hold a flag together with its value, so it is split first and recognised by its
    // first part. Replacing the prefix sends this run's files to the temporary directory;
    // otherwise it would write over the files of the run it is compared with.
    if (!parts.empty() && parts[0] == "-pre") parts = {"-pre", (dir / "direct").string()};
    argv.insert(argv.end(), parts.begin(), parts.end());
  }
  TChildProcess p;
  p.Start(GetIQTreeExePath(), argv, dir.string());
  char buf[4096];
  // The output is read to its end and thrown away before waiting, because a child whose output
  // nobody reads can stall on a full pipe.
  while (p.Read(buf, sizeof buf) > 0) {
  }
  EXPECT_EQ(p.Wait().Code, 0);
  // IQ-TREE adds .treefile to the prefix, so the prefix "direct" gives direct.treefile.
  return (dir / "direct.treefile").string();
}

bool SameTree(const std::string& a, const std::string& b, std::string& why) {
  // The comparison is left to a Python script: exit code 0 means the trees agree. Whatever the
  // script prints is appended to the caller's text, which serves as the failure message.
  TChildProcess p;
  p.Start("/usr/bin/python3", {DataPath("external/same_tree.py").string(), a, b}, "");
  char buf[512];
  for (size_t n; (n = p.Read(buf, sizeof buf)) > 0;) why.append(buf, n);
  return p.Wait().Code == 0;
}

// Gives -1 both for a name that is not in the grid and for a setting that is not an integer. The
// callers also start from -1, so a settings grid that was not found fails the same checks.
int IntegerSetting(TOptionsGridFrame* frame, const std::string& name) {
  for (const auto& s : frame->Model().Settings)
    if (s->Name() == name)
      if (auto* i = dynamic_cast<TIntegerAnalysisSetting*>(s.get())) return i->FValue;
  return -1;
}

// Opens the editor of a row's value in the settings grid with a click and a double-click, as a user does, and
// answers the editor of type T that shows (null when the row or its editor is missing).
template <class T>
T* OpenInGrid(TOptionsGridFrame* frame, const QString& row, QModelIndex& cell) {
  // Column 0 of the model holds the row's name and column 2 its value. The name is trimmed before
  // comparing, and the cell is reset first, so the caller gets an invalid index when no row
  // matches.
  QTableView* grid = frame->Grid();
  cell = QModelIndex();
  for (int r = 0; r < grid->model()->rowCount(); ++r)
    if (grid->model()->index(r, 0).data().toString().trimmed() == row) cell = grid->model()->index(r, 2);
  if (!cell.isValid()) return nullptr;
  // Without scrolling, the cell of a row further down has no place inside the viewport and both
  // clicks would miss it.
  grid->scrollTo(cell);
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
  T* editor = nullptr;
  ProcessEventsUntil(
      [&] {
        for (T* e : grid->findChildren<T*>())
          if (e->isVisible()) editor = e;
        return editor != nullptr;
      },
      2000);
  return editor;
}

// Picks the value of a pick-list row in the settings grid with the cell's own editor.
void PickInGrid(TOptionsGridFrame* frame, const QString& row, const QString& value) {
  QModelIndex cell;
  QComboBox* box = OpenInGrid<QComboBox>(frame, row, cell);
  ASSERT_NE(box, nullptr) << row.toStdString();
  // A value that is not in the list gives index -1, which clears the box; the comparison at the
  // end then fails instead of leaving the old choice unnoticed.
  box->setCurrentIndex(box->findText(value));
  // Tab makes the grid's delegate commit the editor's value to the model and close the editor.
  // Without it the model would still hold the old value when it is read back.
  QTest::keyClick(box, Qt::Key_Tab);
  EXPECT_EQ(frame->Grid()->model()->index(cell.row(), 2).data().toString(), value);
}

// Types a number into an integer row of the settings grid with the cell's own spin box.
void TypeInGrid(TOptionsGridFrame* frame, const QString& row, int value) {
  QModelIndex cell;
  QSpinBox* spin = OpenInGrid<QSpinBox>(frame, row, cell);
  ASSERT_NE(spin, nullptr) << row.toStdString();
  // Selecting the whole text makes the typed digits replace the old number. Otherwise typing 1
  // after a 16 would give 161.
  QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(spin, QString::number(value));
  QTest::keyClick(spin, Qt::Key_Tab);
  EXPECT_EQ(frame->Grid()->model()->index(cell.row(), 2).data().toString(), QString::number(value));
}

// Walks one tree inference from the menu to the tree window. What the wizard shows is noted while
// it is open and checked after it has closed; the run is then compared with a direct IQ-TREE run
// on the same alignment and options.
TEST_F(AnalysisWizard, TreeInferenceFromTheSideButtonRunsIqtreeIntoTheTreeExplorer) {
  if (GetIQTreeExePath().empty()) GTEST_SKIP() << "iqtree2 is not installed";
  OpenData("external/wizard12.fas", false);
  RecordingUI().QueueAnswer(mrYes);  // use the active data
  // The starting values differ from the expected ones, for example true where false is expected,
  // so a wizard that never opened can't pass the checks below.
  std::string title, header, firstStatus, settingsStatus, sheet;
  bool treeBtn = false, skipBtn = false, optionsBtnBefore = true, launchBefore = true;
  int threads = -1, quartets = -1;
  QString activeColour, idleColour;
  int trayWhileOpen = -1;
  // The handler has to be in place before the menu is clicked, because the wizard is modal and
  // control comes back only when it closes. The settings dialog is handled the same way, one level
  // further in.
  WhenModal<TAnalysisWizardForm>([&](TAnalysisWizardForm* w) {
    trayWhileOpen = TrayButtons(QStringLiteral("Analysis Wizard"));
    title = w->windowTitle().toStdString();
    header = w->HeaderLabel()->text().toStdString();
    firstStatus = w->StatusBar1()->currentMessage().toStdString();
    treeBtn = w->LoadTreeBtn()->isEnabled();
    skipBtn = w->SkipTreeBtn()->isEnabled();
    optionsBtnBefore = w->AnalysisOptionsBtn()->isEnabled();
    QTest::mouseClick(w->SkipTreeBtn(), Qt::LeftButton);
    settingsStatus = w->StatusBar1()->currentMessage().toStdString();
    launchBefore = w->LaunchBtn()->isEnabled();
    activeColour = w->StepLabel(2)->styleSheet();
    idleColour = w->StepLabel(1)->styleSheet();
    SaveScreenshot(w, "wizard_settings_step");
    WhenModal<TAnalysisPrefDlg>([&](TAnalysisPrefDlg* dlg) {
      sheet = dlg->Pages()->tabText(0).toStdString();
      if (auto* frame = dlg->findChild<TOptionsGridFrame*>()) {
        // Read before the thread count is changed below, so the later check sees the default and
        // not the 1 typed in for speed.
        threads = IntegerSetting(frame, "Number of Threads");
        quartets = IntegerSetting(frame, "Number of Quartets");
        // On a dozen sequences IQ-TREE's threads mostly wait for each other, which a loaded shared machine
        // stretches from seconds to minutes: one thread keeps the run (and the direct run beside it) short.
        TypeInGrid(frame, QStringLiteral("Number of Threads"), 1);
      }
      SaveScreenshot(dlg, "wizard_iqtree_settings");
      QTest::mouseClick(dlg->OkButton(), Qt::LeftButton);
    });
    QTest::mouseClick(w->AnalysisOptionsBtn(), Qt::LeftButton);
    // If the settings were not accepted the launch button stays disabled and clicking it would do
    // nothing. Rejecting the wizard ends its modal loop, so the test fails with the recorded
    // messages instead of hanging.
    if (!w->LaunchBtn()->isEnabled()) {
      ADD_FAILURE() << ::testing::PrintToString(Shown());
      return w->reject();
    }
    QTest::mouseClick(w->LaunchBtn(), Qt::LeftButton);
  });
  ClickSideMenu(Form->IQTreeBtn(), QStringLiteral("Tree Inference"));
  EXPECT_EQ(trayWhileOpen, 1);
  ProcessEventsUntil([&] { return TrayButtons(QStringLiteral("Analysis Wizard")) == 0; }, 2000);
  EXPECT_EQ(TrayButtons(QStringLiteral("Analysis Wizard")), 0) << "Execute leaves the tray";
  EXPECT_NE(title.find(": IQ-TREE2"), std::string::npos) << title;
  EXPECT_EQ(header, "Kest -> IQ-TREE2");
  EXPECT_EQ(firstStatus, "Ready to load a tree file");
  EXPECT_TRUE(treeBtn);
  EXPECT_TRUE(skipBtn);
  EXPECT_FALSE(optionsBtnBefore);
  EXPECT_EQ(settingsStatus, "Ready to select analysis settings");
  EXPECT_FALSE(launchBefore);
  EXPECT_EQ(activeColour, QStringLiteral("color: #1f9c9d;"));
  EXPECT_EQ(idleColour, QStringLiteral("color: #c4c4c4;"));
  EXPECT_EQ(sheet, "IQ-TREE2 Settings");
  // The expected default is half the cores above three, otherwise one: 8 cores give 4, 4 give 2,
  // and 3 give 1. A count of 0, which the library returns when it can't tell, also gives 1.
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  EXPECT_EQ(threads, cores > 3 ? cores / 2 : 1);
  EXPECT_EQ(quartets, 25 * 12) << "25 quartets per sequence for the likelihood map";

  // The wait also ends on any message, so a failed run is reported at once with its text and not
  // after two minutes.
  ASSERT_TRUE(ProcessEventsUntil([&] { return ResultWindow() != nullptr || !Told().empty(); }, 120000))
      << ::testing::PrintToString(Shown());
  ASSERT_EQ(Runs.size(), 1u);
  const TRecordedRun& run = Runs[0];
  EXPECT_TRUE(run.TreeSearch);
  // The blank after the 1 matters: without it "-nt 16" would match as well, and the thread count
  // typed into the grid would not be proved.
  EXPECT_NE(run.CommandLine.find("-nt 1 "), std::string::npos) << run.CommandLine;
  EXPECT_EQ(fs::path(run.TreeFile).extension(), ".nwk");
  EXPECT_TRUE(fs::exists(run.TreeFile));
  SaveScreenshot(ResultWindow(), "wizard_iqtree_tree");
  std::string why;
  EXPECT_TRUE(SameTree(run.TreeFile, DirectRun(run), why)) << why << run.CommandLine;

  ASSERT_EQ(ResultButtons().size(), 1);
  const QString caption = ResultButtons()[0]->text();
  EXPECT_TRUE(caption.startsWith(QString::fromStdString(run.Prefix) + QStringLiteral("(Tree Search) 20")))
      << caption.toStdString();
  // Searching backwards from position 0 can only match at the very start, so this tests for a
  // prefix.
  EXPECT_EQ(run.Prefix.rfind("IQTree-2-result", 0), 0u) << run.Prefix;
  // A click on the tray entry brings up its menu.
  QToolButton* entry = ResultButtons()[0];
  ASSERT_NE(entry->menu(), nullptr);
  Form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
  bool menuUp = false;
  // The menu is seen and closed from a timer because the click on the entry may not return while
  // its menu is open.
  auto* poll = new QTimer();
  QObject::connect(poll, &QTimer::timeout, [&, poll, entry] {
    if (!entry->menu()->isVisible()) return;
    menuUp = true;
    poll->stop();
    poll->deleteLater();
    entry->menu()->close();
  });
  poll->start(20);
  QTest::mouseClick(entry, Qt::LeftButton);
  ProcessEventsUntil([&] { return menuUp; }, 3000);
  EXPECT_TRUE(menuUp);
  QStringList items;
  for (QAction* a : ResultButtons()[0]->menu()->actions()) items << a->text();
  EXPECT_TRUE(items.contains(QStringLiteral("Inferred ML Tree"))) << items.join(',').toStdString();
  for (const std::string& s : Shown())
    EXPECT_TRUE(s.find("IQ-TREE2") == std::string::npos && s.rfind("Error", 0) != 0) << s;
}

// Runs a model selection through the same wizard path and expects a text report in the editor
// where the tree inference gave a tree window.
TEST_F(AnalysisWizard, ModelSelectionOpensTheReportAtLineTwenty) {
  if (GetIQTreeExePath().empty()) GTEST_SKIP() << "iqtree2 is not installed";
  OpenData("external/wizard12.fas", false);
  RecordingUI().QueueAnswer(mrYes);
  WhenModal<TAnalysisWizardForm>([&](TAnalysisWizardForm* w) {
    QTest::mouseClick(w->SkipTreeBtn(), Qt::LeftButton);
    WhenModal<TAnalysisPrefDlg>([&](TAnalysisPrefDlg* dlg) {
      // A tree search for each model takes minutes on a busy machine: the models on the starting tree, on one
      // thread (as above).
      if (auto* frame = dlg->findChild<TOptionsGridFrame*>()) {
        PickInGrid(frame, QStringLiteral("Use Full Tree Search"), QStringLiteral("Disabled"));
        TypeInGrid(frame, QStringLiteral("Number of Threads"), 1);
      } else
        ADD_FAILURE() << "no settings grid";
      QTest::mouseClick(dlg->OkButton(), Qt::LeftButton);
    });
    QTest::mouseClick(w->AnalysisOptionsBtn(), Qt::LeftButton);
    if (!w->LaunchBtn()->isEnabled()) {
      ADD_FAILURE() << ::testing::PrintToString(Shown());
      return w->reject();
    }
    QTest::mouseClick(w->LaunchBtn(), Qt::LeftButton);
  });
  ClickSideMenu(Form->IQTreeBtn(), QStringLiteral("Model Selection"));
  ASSERT_TRUE(ProcessEventsUntil(
      [&] { return EditorForm() && EditorForm()->PageCount() > 0 && !Runs.empty(); }, 180000))
      << ::testing::PrintToString(Shown());
  const TRecordedRun& run = Runs[0];
  EXPECT_FALSE(run.TreeSearch);
  // With the full tree search disabled in the grid, the command must ask for a test of the models
  // only. These two checks show that the picked value reached IQ-TREE and not just the grid.
  EXPECT_EQ(run.CommandLine.find("-mtree"), std::string::npos) << run.CommandLine;
  EXPECT_NE(run.CommandLine.find("TESTONLY"), std::string::npos) << run.CommandLine;
  const int page = EditorForm()->IndexOfFile(run.ReportFile);
  ASSERT_GE(page, 0);
  TInnerForm* inner = EditorForm()->InnerFormOfPage(page);
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->SynMemo1->textCursor().blockNumber() + 1, 20);
  ASSERT_EQ(ResultButtons().size(), 1);
  EXPECT_TRUE(ResultButtons()[0]->text().contains(QStringLiteral("(Model Test) ")));
}

// Launches the link directly, without the wizard, once with an option that makes IQ-TREE fail and
// once with a long run that is stopped. The first must leave one message and a log, the second
// nothing but the question about stopping.
TEST_F(AnalysisWizard, AFailedRunWritesTheStandInLogAndAStopEndsSilently) {
  if (GetIQTreeExePath().empty()) GTEST_SKIP() << "iqtree2 is not installed";
  for (bool stop : {false, true}) {
    SCOPED_TRACE(stop);
    RecordingUI().Clear();
    auto link = std::make_unique<TIQTreeLink>();
    // The link chooses its own alignment path when it is created, so the fixture is copied there
    // for IQ-TREE to read.
    fs::copy_file(DataPath("external/iqtree12.nex"), link->InputAlignment,
                  fs::copy_options::overwrite_existing);
    // An option IQ-TREE refuses before it writes anything, or a long run that the user stops.
    link->Options = stop ? std::vector<std::string>{"-bsflag=-b", "-bsrep=1000", "-nt=1", "-m=GTR+G"}
                         : std::vector<std::string>{"-nosuchoption=1", "-nt=1"};
    // Copied now, because the link is moved into the thread below and the log is read only after
    // the run.
    const std::string logFile = link->LogFile;
    auto progress = std::make_unique<TRuntimeProgress>();
    // The reference stays valid when the owning pointer is moved, as the object itself doesn't
    // move. It is needed for the launch call and for the stop further down.
    TRuntimeProgress& p = *progress;
    // The completion callback must own the progress object until the run is done. Capturing the
    // unique pointer itself would make the lambda impossible to copy, so it sits inside a shared
    // one and is moved out when the callback runs.
    auto shared = std::make_shared<std::unique_ptr<TRuntimeProgress>>(std::move(progress));
    bool done = false;
    std::string error;
    ASSERT_TRUE(LaunchIQTreeThread(
        std::move(link), p,
        [&, shared](TIQTreeLinkThread& t) {
          IQTreeRunDone(t, std::move(*shared));
          done = true;
        },
        error))
        << error;
    if (stop) {
      // Waits until the program is really running, so that the stop ends a live process and not a
      // launch that has yet to start one.
      ASSERT_TRUE(QTest::qWaitFor(IqtreeRuns, 20000));
      RecordingUI().QueueAnswer(mrYes);
      p.ConfirmStop();
    }
    ASSERT_TRUE(ProcessEventsUntil([&] { return done; }, 60000));
    if (stop) {
      EXPECT_EQ(Shown(), std::vector<std::string>{"Do you want to abort the process?"});
    } else {
      ASSERT_EQ(Shown().size(), 1u);
      EXPECT_TRUE(Shown()[0].rfind("Error", 0) == 0 || Shown()[0].rfind("IQ-TREE2 analysis failed", 0) == 0)
          << Shown()[0];
      // The stand-in log, kept for the user, names the command line and what IQ-TREE said.
      const std::string log = ReadText(logFile);
      EXPECT_EQ(log.rfind("IQ-TREE2 did not produce a result.", 0), 0u) << log;
      EXPECT_NE(log.find("The command-line given to IQ-TREE2 was:"), std::string::npos) << log;
      EXPECT_NE(log.find("-nosuchoption"), std::string::npos) << log;
      EXPECT_NE(log.find("IQ-TREE2 standard out was:"), std::string::npos) << log;
      // The file with the log's name and the extension .nex must be gone after the failure: for a
      // log named a/run.log that would be a/run.nex. Only the log is kept.
      EXPECT_FALSE(fs::exists(fs::path(logFile).replace_extension(".nex")));
    }
    EXPECT_TRUE(Runs.empty());
  }
}

TEST_F(AnalysisWizard, TreeLoaderRefusesAMissingFileAndPrunesASupersetTree) {
  OpenData("external/wizard12.fas", false);
  TStringList names;
  // Makes twelve names, T00 to T11, padded to two digits so that 9 becomes T09.
  for (int i = 0; i < 12; ++i) names.Add(Format("T%.2d", i));
  TAnalysisInfo info;
  TGuiTreeLoader loader(names);
  EXPECT_FALSE(loader.LoadTreeFile(info, "/no/such/tree.nwk"));
  EXPECT_EQ(loader.GetErrorText(), "Oh no! An error has occurred: The specified tree file does not exist\n");
  ASSERT_TRUE(loader.LoadTreeFile(info, DataPath("external/wizard_superset.nwk").string()));
  EXPECT_EQ(
      loader.GetErrorText(),
      "Note - Unused taxa were pruned from the tree. During this process, all internal node labels in the "
      "tree were lost\n");
  // Pruning must drop X99, which is not among the names, and keep T00. The tree file recorded in
  // the info then has to be an existing file other than the fixture that was given.
  EXPECT_TRUE(info.UserTreePruned);
  EXPECT_EQ(info.MyUserNewickTree.find("X99"), std::string::npos);
  EXPECT_NE(info.MyUserNewickTree.find("T00"), std::string::npos);
  EXPECT_TRUE(fs::exists(info.UserTreeFile));
  EXPECT_NE(info.UserTreeFile, DataPath("external/wizard_superset.nwk").string());
  // A tree without some of the data's taxa is refused.
  names.Add("T12");
  EXPECT_FALSE(loader.LoadTreeFile(info, DataPath("external/iqtree12_direct.treefile").string()));
  EXPECT_NE(loader.GetErrorText().find("taxa names match those in the sequence data"), std::string::npos);
  // The dialog's cancel.
  auto old = SetTreeFileChooser([](const std::string& title, const std::string& ext) {
    EXPECT_EQ(title, "Please select the newick tree file to load");
    EXPECT_EQ(ext, "NWK");
    return std::string();
  });
  EXPECT_FALSE(loader.LoadTree(info));
  EXPECT_EQ(loader.GetErrorText(), "No tree file specified\n");
  // Puts the earlier chooser back, since the replacement is installed for the whole program and
  // would reach later tests.
  SetTreeFileChooser(old);
}

// Moves the mouse over the window to the middle of the control, as the platform reports a move.
void MoveMouseTo(QWidget* window, QWidget* control) {
  // The move is sent to the native window in its own coordinates, so Qt works out itself which
  // control the mouse enters and which it leaves. The hover pictures depend on those enter and
  // leave events.
  QTest::mouseMove(window->windowHandle(), control->mapTo(window, control->rect().center()));
}

// The picture of the button's icon as it is drawn now (its disabled picture when it is disabled).
QImage IconNow(const QToolButton* b) {
  // Converted to an image because images compare pixel by pixel, which lets the tests match it
  // against the wizard's picture list.
  return b->icon().pixmap(b->iconSize(), b->isEnabled() ? QIcon::Normal : QIcon::Disabled).toImage();
}

// Hovers over a picture button and over the Cancel label, noting state and picture before, during
// and after, and then cancels. Each start value is the wrong one for its check, so a step that was
// skipped shows up.
TEST_F(AnalysisWizard, ImageButtonsAndLabelsChangeUnderTheMouseAndCancelLeavesTheTray) {
  OpenData("external/wizard12.fas", false);
  RecordingUI().QueueAnswer(mrYes);  // use the active data
  int trayWhileOpen = -1, iconSize = -1;
  TWizardImageState before = wisHover, over = wisNormal, after = wisHover, dataBtn = wisNormal;
  bool hoverPicture = false, normalPicture = false, disabledPicture = false, skipPicture = false;
  bool distinct = false;
  QString labelIdle, labelLit, labelLeft;
  WhenModal<TAnalysisWizardForm>([&](TAnalysisWizardForm* w) {
    trayWhileOpen = TrayButtons(QStringLiteral("Analysis Wizard"));
    const TWizardImageList& images = w->Images();
    QToolButton* tree = w->LoadTreeBtn();
    iconSize = tree->iconSize().width();
    // The pictures must differ from one another first; otherwise a button showing the wrong
    // picture would pass the comparisons that follow.
    distinct = images.Image(wiStep, wisNormal).toImage() != images.Image(wiStep, wisHover).toImage() &&
               images.Image(wiStep, wisNormal).toImage() != images.Image(wiSkip, wisNormal).toImage() &&
               !images.Image(wiHelp, wisDisabled).isNull();
    before = w->ShownState(tree);
    // The mouse comes into the window over the header, then goes on to the button.
    MoveMouseTo(w, w->HeaderLabel());
    MoveMouseTo(w, tree);
    ProcessEventsUntil([&] { return w->ShownState(tree) == wisHover; }, 2000);
    over = w->ShownState(tree);
    hoverPicture = IconNow(tree) == images.Image(wiStep, wisHover).toImage();
    SaveScreenshot(w, "wizard_hover");
    MoveMouseTo(w, w->HeaderLabel());
    ProcessEventsUntil([&] { return w->ShownState(tree) == wisNormal; }, 2000);
    after = w->ShownState(tree);
    normalPicture = IconNow(tree) == images.Image(wiStep, wisNormal).toImage();
    // The data step is done: its button shows the disabled picture.
    dataBtn = w->ShownState(w->LoadSeqDataBtn());
    disabledPicture = IconNow(w->LoadSeqDataBtn()) == images.Image(wiStep, wisDisabled).toImage();
    skipPicture = IconNow(w->SkipTreeBtn()) == images.Image(wiSkip, wisNormal).toImage();
    QPushButton* cancel = w->CancelBtn();
    labelIdle = cancel->styleSheet();
    MoveMouseTo(w, cancel);
    // The lit style is recognised only as a change from the idle one, so the idle style has to be
    // read before the mouse moves to the label.
    ProcessEventsUntil([&] { return cancel->styleSheet() != labelIdle; }, 2000);
    labelLit = cancel->styleSheet();
    MoveMouseTo(w, w->HeaderLabel());
    ProcessEventsUntil([&] { return cancel->styleSheet() == labelIdle; }, 2000);
    labelLeft = cancel->styleSheet();
    QTest::mouseClick(cancel, Qt::LeftButton);
  });
  ClickSideMenu(Form->IQTreeBtn(), QStringLiteral("Tree Inference"));
  EXPECT_EQ(trayWhileOpen, 1);
  ProcessEventsUntil([&] { return TrayButtons(QStringLiteral("Analysis Wizard")) == 0; }, 2000);
  EXPECT_EQ(TrayButtons(QStringLiteral("Analysis Wizard")), 0) << "Cancel leaves the tray";
  EXPECT_EQ(iconSize, 32) << "a 96-dpi screen takes the normal set";
  EXPECT_TRUE(distinct);
  EXPECT_EQ(before, wisNormal);
  EXPECT_EQ(over, wisHover);
  EXPECT_TRUE(hoverPicture);
  EXPECT_EQ(after, wisNormal);
  EXPECT_TRUE(normalPicture);
  EXPECT_EQ(dataBtn, wisDisabled);
  EXPECT_TRUE(disabledPicture);
  EXPECT_TRUE(skipPicture);
  EXPECT_TRUE(labelLit.contains(QStringLiteral("#1f9c9d")) && labelLit.contains(QStringLiteral("underline")))
      << labelLit.toStdString();
  EXPECT_FALSE(labelIdle.contains(QStringLiteral("underline")));
  EXPECT_EQ(labelLeft, labelIdle);
  EXPECT_TRUE(Runs.empty());
  // The larger set is 40 pixels wide against 32 in the normal one, a factor of 1.25, the same
  // ratio at which the larger set is chosen.
  EXPECT_EQ(MakeWizardImages(true).Size, 40);
  EXPECT_EQ(MakeWizardImages(true).Image(wiStep, wisHover).width(), 40);
}

// The lines of the section (its name framed by blanks, as the options writer writes it).
TStringList SectionLines(const std::string& text, const std::string& section) {
  // Section names are compared trimmed, but the lines are fetched with the name exactly as the
  // file has it, blanks included. A section that is not there gives an empty list.
  std::istringstream stream(text);
  const std::unique_ptr<TKestIniFile> ini = TKestIniFile::CreateFromStream(stream);
  TStringList names, lines;
  ini->ReadSectionNames(names);
  for (int i = 0; i < names.Count(); ++i)
    if (Trim(names[i]) == section) ini->ReadSectionLines(names[i], lines);
  return lines;
}

// In prototype mode the IQ-TREE commands save settings to a file and launch nothing. Both commands
// are run in turn, and the saved file is read back once as a general request and once for its
// IQ-TREE section.
TEST_F(AnalysisWizard, PrototypeIqtreeCommandsSaveTheirSettingsWithTheIqtreeEntriesIntoAKaoThatReadsBack) {
  WhenModal<TProtoDataTypeDlg>([](TProtoDataTypeDlg* d) {
    d->DataTypeComboBox->setCurrentIndex(0);  // non-coding nucleotides
    QTest::mouseClick(d->OkBtn, Qt::LeftButton);
  });
  Form->PrototypeBtnClick();
  ASSERT_TRUE(IsPrototyperMode());
  // A prototype tree inference never shows the wizard, so it takes no tray entry; a model selection does.
  const struct {
    const char* Item;
    const char* File;
    int Tray;
    TProcessType Type;
  } cases[] = {{"Tree Inference", "tree_inference", 0, ppMLIQTree},
               {"Model Selection", "model_selection", 1, ppModelSelIQTree}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Item);
    RecordingUI().Clear();
    const fs::path dir = MakeTempDir("iqkao");
    const fs::path file = dir / (std::string(c.File) + ".kao");
    int trayWhileOpen = -1;
    std::string okText, sheet;
    std::vector<std::string> entries;
    // The watch for a wizard that must not show outlives this case: once the case ends it leaves alone a
    // wizard that a later case or test opens.
    struct TWatch {
      // Both flags are shared with the handler, which may still be waiting after this loop pass
      // has ended; references to local variables would dangle by then. The destructor clears Live,
      // and from then on the handler leaves any wizard alone.
      std::shared_ptr<bool> Live = std::make_shared<bool>(true);
      std::shared_ptr<bool> Shown = std::make_shared<bool>(false);
      ~TWatch() { *Live = false; }
    } watch;
    WhenModal<TAnalysisWizardForm>(
        [live = watch.Live, shown = watch.Shown](TAnalysisWizardForm* w) {
          if (!*live) return;
          *shown = true;
          w->reject();
        },
        3000);
    WhenModal<TAnalysisPrefDlg>([&](TAnalysisPrefDlg* dlg) {
      trayWhileOpen = TrayButtons(QStringLiteral("Analysis Wizard"));
      okText = dlg->OkButton()->text().toStdString();
      sheet = dlg->Pages()->tabText(0).toStdString();
      if (auto* frame = dlg->findChild<TOptionsGridFrame*>())
        entries = IQTreeOptionEntries(frame->Model().Settings);
      // Prepared before the OK click, because that click opens the file dialog modally and returns
      // only after it has closed.
      WhenModal<QFileDialog>([&](QFileDialog* d) {
        d->selectFile(QString::fromStdString(file.string()));
        // The dialog's accept is a protected slot, so it is called by name. Queuing it lets this
        // handler return first and the dialog close from its own event loop.
        QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
      });
      QTest::mouseClick(dlg->OkButton(), Qt::LeftButton);
    });
    ClickSideMenu(Form->IQTreeBtn(), QString::fromLatin1(c.Item));
    ASSERT_TRUE(ProcessEventsUntil([&] { return fs::exists(file); }, 10000))
        << ::testing::PrintToString(Shown());
    EXPECT_FALSE(*watch.Shown) << "the prototype command shows only the settings";
    EXPECT_EQ(trayWhileOpen, c.Tray);
    ProcessEventsUntil([&] { return TrayButtons(QStringLiteral("Analysis Wizard")) == 0; }, 2000);
    EXPECT_EQ(TrayButtons(QStringLiteral("Analysis Wizard")), 0);
    EXPECT_EQ(okText, "&Save Settings");
    EXPECT_EQ(sheet, "IQ-TREE2 Settings");
    ASSERT_FALSE(entries.empty());
    const std::string text = ReadText(file);
    // The dialog's own text reads back as a request ...
    TStringList lines;
    lines.SetText(text);
    TProcessPack pack;
    // Starts as true so that the later check for false proves the reader set it.
    bool coding = true;
    bool readBack = false;
    try {
      readBack = ReadAnalysisOptions(lines, pack, coding);
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what() << "\n" << text;
    }
    ASSERT_TRUE(readBack);
    EXPECT_TRUE(pack.HasProcessType(c.Type));
    EXPECT_FALSE(coding);
    // ... and the IQ-TREE entries follow under their section, every one as the settings window gave it.
    const TStringList section = SectionLines(text, "IQTreeOptions");
    std::vector<std::string> read;
    for (int i = 0; i < section.Count(); ++i) read.push_back(section[i]);
    // Compares the whole lists, so an entry lost, added or moved between the settings window and
    // the file fails the test.
    EXPECT_EQ(read, entries);
    // The thread entry follows the same default as in the tree inference test: 8 cores give -nt=4,
    // and 2 cores give -nt=1.
    EXPECT_NE(std::find(read.begin(), read.end(),
                        "-nt=" + std::to_string(std::thread::hardware_concurrency() > 3
                                                    ? std::thread::hardware_concurrency() / 2
                                                    : 1)),
              read.end())
        << ::testing::PrintToString(read);
    // The first place where the section header occurs must also hold the last opening bracket in
    // the text, which proves that no other section follows it.
    EXPECT_EQ(text.find(kIQTreeOptionsSection), text.rfind('[')) << "the section comes last";
    EXPECT_TRUE(Runs.empty());
    EXPECT_TRUE(Told().empty()) << ::testing::PrintToString(Told());
  }
}

// An embedded wizard reports to callbacks instead of launching a run itself. The test drives one
// outside prototype mode and one inside it, and checks where skipping the tree leads and that
// quitting destroys the window.
TEST_F(AnalysisWizard, AnEmbeddedWizardHandsLaunchAndQuitToItsOwner) {
  OpenData("external/wizard12.fas", false);
  for (bool prototype : {false, true}) {
    SCOPED_TRACE(prototype);
    auto wizard = std::make_unique<TAnalysisWizard>();
    wizard->SetExternalApp(1);
    wizard->SetOperation(dtdoMLIQTree);
    wizard->Embedded = true;
    wizard->PresetData = true;
    // The form takes over the wizard and, through the delete-on-close attribute, frees itself when
    // it closes. The guarded pointer is therefore the way to see afterwards whether it is gone.
    auto* form = new TAnalysisWizardForm(std::move(wizard));
    form->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<TAnalysisWizardForm> alive(form);
    int launched = 0, quit = 0;
    form->OnEmbeddedLaunch = [&] { ++launched; };
    form->OnEmbeddedQuit = [&] { ++quit; };
    form->show();
    form->SetStep(wsLoadTree);
    // The mode is switched on only around the click, since the step that follows a skipped tree is
    // chosen while the click is handled. It is switched off again before any check can leave the
    // test.
    SetIsPrototyperMode(prototype);
    QTest::mouseClick(form->SkipTreeBtn(), Qt::LeftButton);
    SetIsPrototyperMode(false);
    // Skipping the tree goes straight to the launch, unless prototyping.
    EXPECT_EQ(form->Step(), prototype ? wsSettings : wsLaunch);
    if (!prototype) {
      QTest::mouseClick(form->LaunchBtn(), Qt::LeftButton);
      EXPECT_EQ(launched, 1);
      EXPECT_TRUE(form->isVisible()) << "the owner decides what a launch does";
      EXPECT_TRUE(Runs.empty());
    }
    QTest::mouseClick(form->CancelBtn(), Qt::LeftButton);
    EXPECT_EQ(quit, 1);
    // Deletion on close is deferred to the event loop, so events must be processed before the
    // pointer turns null.
    ProcessEventsUntil([&] { return alive.isNull(); }, 2000);
    EXPECT_TRUE(alive.isNull()) << "quitting closes the window";
  }
}

// The limit is a ratio of 1.25 and belongs to the larger set: 120 / 96 is exactly 1.25 and takes
// it, while 119.04 / 96 is 1.24 and does not.
TEST(WizardImages, TheLargerSetServesScreensOfAQuarterMore) {
  EXPECT_TRUE(UseLargeWizardImages(120.0, 96.0));
  EXPECT_FALSE(UseLargeWizardImages(119.04, 96.0));
  EXPECT_TRUE(UseLargeWizardImages(192.0, 96.0));
  EXPECT_FALSE(UseLargeWizardImages(96.0, 96.0));
}

TEST_F(AnalysisWizard, WebToolsFromTheMainWindowInstallAndCheckTheConnection) {
  THttpsStandIn& server = THttpsStandIn::Shared();
  // The page mixes both quote styles, an upper-case tag and attribute, a relative link, a mail
  // link and an anchor without a target. Only the two absolute web links are expected in the memo,
  // in the order of the page.
  server.Serve("check/index",
               "<html><body><a href=\"https://kest.example/a\">a</a><A HREF=\"/relative/b\">b</A>"
               "<a href='http://kest.example/c?x=1'>c</a><a href=\"mailto:x@y\">m</a>"
               "<a name=\"top\"></a></body></html>");
  // Points the connection check at the local server until the test ends. It must be set before the
  // window's check is run.
  TEnvSetting check("KEST_WEBTOOLS_CHECK_URL", server.Url + "check/");
  QStringList installed, memo;
  std::string slacText;
  WhenModal<TThirdPartyForm>([&](TThirdPartyForm* w) {
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Kest Web Tools Manager"));
    EXPECT_EQ(w->CheckCell(1), "0");
    EXPECT_EQ(w->CheckCell(2), "0");
    QTest::mouseClick(w->InstallBtn(), Qt::LeftButton);
    installed << QString::fromStdString(w->InstalledCell(1)) << QString::fromStdString(w->InstalledCell(2));
    // Clicking the third column of the second row is expected to put that tool's description in
    // the memo. The text is noted at once, because the check that follows replaces it with the
    // links.
    const QRect cell = w->Grid()->visualItemRect(w->Grid()->item(1, 2));
    QTest::mouseClick(w->Grid()->viewport(), Qt::LeftButton, {}, cell.center());
    slacText = w->Memo()->toPlainText().toStdString();
    QTest::mouseClick(w->ExecuteBtn(), Qt::LeftButton);
    memo = w->Memo()->toPlainText().split('\n');
    SaveScreenshot(w, "web_tools");
    w->close();
  });
  QAction* open = Form->Action(QStringLiteral("ThirdPartyToolsAction"));
  ASSERT_NE(open, nullptr);
  ASSERT_TRUE(open->isEnabled());
  // The trigger returns only when the handler above has closed the window, so the values compared
  // below have been gathered by then.
  open->trigger();
  EXPECT_EQ(installed, (QStringList{"False", "False"}));
  EXPECT_EQ(slacText.rfind("SLAC (Single-Likelihood Ancestor Counting)", 0), 0u);
  EXPECT_EQ(memo, (QStringList{"https://kest.example/a", "http://kest.example/c?x=1"}));
}

}  // namespace
}  // namespace kest
