/*
 * Opens real tree windows on small trees, fires their menu commands and checks what comes out:
 * files, editor tabs, matrix windows, clipboard contents and recorded messages. The fixture gives
 * a test its own folder and swaps in an editor factory that records what would have opened. Where
 * a command asks something, the answer is queued on the recording UI or armed with WhenModal
 * before the click, since a modal dialog holds the click until it closes. Exported trees are
 * reduced to maps from a set of tips to a length and a support, and compared with tables that
 * other phylogenetics tools wrote from a stored copy of the same export. Those tables hold only
 * while the export matches the stored copy byte for byte, so that comparison comes first.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImageReader>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QTextBrowser>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "analysis/AnalysisInfo.h"
#include "analysis/ui/NewickExportOptionsForm.h"
#include "core/AppFlags.h"
#include "core/ExportType.h"
#include "core/KestConsts.h"
#include "core/PascalRtl.h"
#include "core/ui/FindDlg.h"
#include "core/ui/QtTestUI.h"
#include "results/TreeExplorerWindow.h"
#include "results/ui/DisplayMatrixDlg.h"
#include "results/ui/WriteOutputDlg.h"
#include "shell/RememberedFolder.h"
#include "shell/SessionTest.h"
#include "shell/WindowFactories.h"
#include "support/MenuClicks.h"
#include "support/ModalDriver.h"
#include "support/Screenshot.h"
#include "support/TestSupport.h"
#include "tree/PartitionList.h"
#include "tree/TreeData.h"
#include "tree/TreeList.h"
#include "treebuild/GeneDuplicationWizard.h"
#include "treebuild/ui/GeneDuplicationWizardForm.h"
#include "treedraw/TreeBox.h"
#include "treedraw/ui/TreePictureFiles.h"
#include "treedraw/ui/TreePictureWidget.h"
#include "treeexplorer/TreeSessionFile.h"
#include "treeexplorer/VelmoraLaunch.h"
#include "treeexplorer/ui/CaptionPanel.h"
#include "treeexplorer/ui/TreeViewForm.h"

// The explorer's search, label, export, picture, print and copy commands, driven through its menus.
namespace kest {
// Named: the test programs compile their sources in batches, where anonymous namespaces merge.
namespace tree_view_form_exports_test {

namespace fs = std::filesystem;

// The comma expression runs the installation while the program's globals are being initialised,
// before a test can start. The constant holds true and exists to give that call a place to run.
const bool kPictureServices = (InstallTreePictureServices(), true);

using TEdges = std::map<std::string, std::pair<double, std::string>>;

// Collects tip names by recursion: a tip gives its own name and an inner node the union of its two
// children. An inner node must have both des1 and des2 set, as neither is tested for null. The box
// is just passed along.
std::set<std::string> TipsBelow(const TTreeBox& b, const TNode* v) {
  if (v->otu) return {v->name};
  std::set<std::string> s = TipsBelow(b, v->des1), t = TipsBelow(b, v->des2);
  s.insert(t.begin(), t.end());
  return s;
}

// A split as the peers' scripts write it: the side without the greatest name, sorted, joined by "|".
std::string SplitKey(std::set<std::string> side, const std::set<std::string>& all) {
  // A branch can be described from either of its two sides, so one side is chosen to get one key.
  // With tips A to E, the side {D, E} holds the greatest name E and is swapped for {A, B, C}; the
  // side {A, B, C} stays as it is. Both give "A|B|C". The full set must not be empty, because its
  // last element is read.
  if (side.count(*all.rbegin())) {
    std::set<std::string> other;
    for (const auto& n : all)
      if (!side.count(n)) other.insert(n);
    side = other;
  }
  std::string key;
  for (const auto& n : side) key += (key.empty() ? "" : "|") + n;
  return key;
}

// The box's edges by split: length, and support ("-" for tips), the two root edges joined.
TEdges ShownEdges(const TTreeBox& b) {
  // The whole tip set is needed first, since SplitKey can pick a side only when it knows the
  // greatest name. Tips are nodes 1 to NoOfOTUs.
  std::set<std::string> all;
  for (int i = 1; i <= b.NoOfOTUs(); ++i) all.insert(b.Node(i)->name);
  TEdges out;
  for (int k = 1; k <= b.GetNoOfNodes(); ++k) {
    const TNode* v = b.Node(k);
    if (v == b.Root) continue;
    // The two children of the root lie on opposite sides of the same split and so reach the same
    // entry, where += joins their lengths: 0.2 on one side and 0.3 on the other become a single
    // edge of 0.5, as in a tree without a root.
    auto& e = out[SplitKey(TipsBelow(b, v), all)];
    e.first += v->blen;
    // The support of an inner node directly below the root is left out, so the joined root edge
    // ends up with "-" like a tip. A comparison that needs the support of that branch has to read
    // the nodes itself.
    if (!v->otu && v->anc != b.Root) e.second = std::to_string(v->stats);
    if (e.second.empty()) e.second = "-";
  }
  return out;
}

// Reads rows of key, length and label parted by tabs, the label running to the end of the line.
// Reading stops at the first row that lacks a part, which also ends it cleanly after the last
// newline. A repeated key replaces the earlier row and is not added to it, and a length that is
// not a number throws.
TEdges PeerEdges(const std::string& relative) {
  TEdges out;
  std::istringstream in(test::ReadFileBytes(test::DataPath(relative)));
  std::string key, len, label;
  while (std::getline(in, key, '\t') && std::getline(in, len, '\t') && std::getline(in, label))
    out[key] = {std::stod(len), label};
  return out;
}

// Asks the pdfinfo tool and takes the number after the six characters of "Pages:". The result is
// -1 when no such line is printed, which includes the case that the tool cannot be started, so a
// missing tool shows up as a wrong page count and not as a crash.
int PdfPages(const std::string& file) {
  QProcess p;
  p.start("pdfinfo", {QString::fromStdString(file)});
  p.waitForFinished(30000);
  for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n'))
    if (line.startsWith("Pages:")) return line.mid(6).trimmed().toInt();
  return -1;
}

// The screen with the dialog over its window when the platform has one (Xvfb), else the two side by side.
void ShotOverWindow(QWidget* dialog, QWidget* window, const char* name) {
  const char* keep = std::getenv("KEST_SCREENSHOT_DIR");
  // Without the variable nothing is grabbed, so an ordinary run leaves no pictures behind.
  if (!keep) return;
  // Pending paint and layout events are handled first, so that the picture shows the widgets as
  // they are now.
  QCoreApplication::processEvents();
  QPixmap shot;
  if (QScreen* screen = QGuiApplication::primaryScreen()) shot = screen->grabWindow(0);
  // With nothing usable from the screen, both widgets are drawn side by side: 800 and 300 pixels
  // wide give a picture of 1100, as high as the taller one, with grey filling the space under the
  // other. The painter lives inside this block, so painting has ended before the picture is saved.
  if (shot.isNull() || QGuiApplication::platformName() == "offscreen") {
    const QPixmap a = window->grab(), b = dialog->grab();
    shot = QPixmap(a.width() + b.width(), std::max(a.height(), b.height()));
    shot.fill(Qt::gray);
    QPainter p(&shot);
    p.drawPixmap(0, 0, a);
    p.drawPixmap(a.width(), 0, b);
  }
  shot.save(QDir(QString::fromLocal8Bit(keep)).filePath(QString::fromLatin1(name) + ".png"));
}

// Developer mode for the life of the object; off again afterwards, as the program starts.
struct TDeveloperMode {
  // Tied to a scope because a failed ASSERT returns from the test at once; the destructor still
  // runs then, and the program-wide flag does not stay on for the tests that follow.
  explicit TDeveloperMode(bool on) { SetIsDeveloper(on); }
  ~TDeveloperMode() { SetIsDeveloper(false); }
};

// Shared ground for the tests: a temporary folder that is also the program's remembered folder, a
// record of the editor tabs, and helpers to open windows and click menus. What SetUp replaces in
// the program is kept in the private fields and put back by TearDown.
class ExplorerCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    test::RecordingUI().Clear();
    dir = test::MakeTempDir("explorer_commands");
    // The registration hands back the factory it replaces, kept for TearDown. The new one shows
    // nothing: it stores caption and lines and reports success. It captures this, so it must not
    // stay registered once the fixture is gone.
    FEditor =
        RegisterStringListEditorFactory([this](const TStringList& lines, const std::string& caption, bool) {
          Opened.push_back({caption, lines});
          return true;
        });
    RegisterExplorerGeneDupsWindows();
    // The old folder has to be read before it is overwritten, or TearDown would restore the
    // temporary one. Names that the save dialogs propose are then expected inside dir.
    FFolder = RememberedFolder();
    SetRememberedFolder(dir.string() + "/");
  }
  void TearDown() override {
    RegisterStringListEditorFactory(FEditor);
    SetRememberedFolder(FFolder);
    // Windows are made without a parent and tests do not close them as a rule, so whatever is
    // still open is found among the top-level widgets. The list is a copy, so closing a window
    // does not disturb the loop. Session test mode is on just around the close and is off again
    // for the next test.
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* t = qobject_cast<TTreeViewForm*>(w)) {
        SetSessionTestMode(true);
        t->close();
        SetSessionTestMode(false);
      } else if (qobject_cast<TDisplayMatrixDlg*>(w)) {
        w->deleteLater();
      }
    }
    // deleteLater only posts an event, which would otherwise wait for an event loop to run it.
    // Sending the deferred deletions here destroys the matrix windows before the next test looks
    // at the top-level widgets.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  TTreeViewForm* Open(const std::string& newick) {
    const fs::path file = dir / "tree.nwk";
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before the window reads it. Each call writes the same tree.nwk again; a second window opened
    // in one test replaces the file of the first.
    std::ofstream(file) << newick;
    return OpenFile(file.string());
  }
  // The checks are EXPECT and not ASSERT because ASSERT cannot be used in a function that returns
  // a value. A window whose import failed is therefore still returned, with the failure recorded.
  TTreeViewForm* OpenFile(const std::string& file) {
    auto* w = new TTreeViewForm(nullptr, false, true);
    w->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
    EXPECT_TRUE(w->ImportNewickFile(file, false));
    return w;
  }
  // The content written as a session file and opened in a new window; null when it does not load.
  TTreeViewForm* OpenSession(TTreeSessionContent& content, const std::string& name) {
    const fs::path session = dir / name;
    {
      // The inner scope closes the stream, and with it flushes the session to disk, before
      // LoadSession opens the file. If loading fails the caller gets null, but the window is
      // already shown and is left for TearDown to close.
      std::ofstream out(session, std::ios::binary);
      WriteTreeSession(out, content);
    }
    auto* w = new TTreeViewForm(nullptr, false, true);
    w->show();
    return w->LoadSession(session.string()) ? w : nullptr;
  }
  // Returns after the command's handler has run. For a command that opens a modal dialog that
  // means after the dialog has closed, so its answer must be armed before this call.
  void Click(TTreeViewForm* w, const char* menu, const char* item) {
    test::ClickThrough(w->menuBar(), menu, {item});
  }
  // The matrix window that opened since `before`, once the event loop has run the queued work; null if none.
  static TDisplayMatrixDlg* NewMatrixWindow(const QWidgetList& before) {
    // The caller takes the list of windows before the click, so a matrix window left from an
    // earlier step is not mistaken for the new one. Events are processed until one appears; when
    // the wait runs out the pointer is still null.
    TDisplayMatrixDlg* m = nullptr;
    test::ProcessEventsUntil([&] {
      for (QWidget* t : QApplication::topLevelWidgets())
        if (!before.contains(t) && qobject_cast<TDisplayMatrixDlg*>(t))
          m = qobject_cast<TDisplayMatrixDlg*>(t);
      return m != nullptr;
    });
    return m;
  }
  // Log entries for please-wait notices and for input prompts are skipped, so a test can compare
  // the rest, in order, with the exact messages it expects.
  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    for (const auto& s : test::RecordingUI().Log())
      if (s.Kind != "wait" && s.Kind != "input") out.push_back(s.Text);
    return out;
  }
  // Accepts the next file dialog with a file name (typed into its name field) and optionally a filter.
  static void AcceptFileDialog(const std::string& file, const QString& filter = {},
                               std::function<void(QFileDialog*)> look = {}) {
    // The arguments are captured by value because the callback runs later, when this function has
    // long returned.
    test::WhenModal<QFileDialog>([file, filter, look](QFileDialog* d) {
      // The look comes before anything is changed, so it sees the name, folder and filters the
      // program proposed and not the ones set below.
      if (look) look(d);
      if (!filter.isEmpty()) d->selectNameFilter(filter);
      d->selectFile(QString::fromStdString(file));
      // accept is a protected slot of QFileDialog, so it is reached by name through the
      // meta-object. Queued, it runs from the dialog's event loop after this callback has ended.
      QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
    });
  }
  fs::path dir;
  // Caption and lines of the editor tabs in the order they were opened. An empty list is how a
  // test shows that a command opened no tab.
  std::vector<std::pair<std::string, TStringList>> Opened;

 private:
  TStringListEditorFactory FEditor;
  std::string FFolder;
};

// The support tree re-rooted on T06 and one cluster flipped, exported through the options dialog; DendroPy
// and ape read the file (tests/data/treeexplorer/make_export_fixtures.sh runs this test with
// KEST_EXPLORER_EXPORT_DIR set and the peers on what it writes) and find the splits, lengths and supports
// the window shows.
TEST_F(ExplorerCommands, CurrentTreeNewickThroughTheOptionsDialogReadsBackInPeers) {
  TTreeViewForm* w = OpenFile(test::DataPath("treebox/support.tree").string());
  TTreeBox& b = w->OriTreeBox();
  // Rooting and flipping both act on what has the focus, so each is preceded by its own focus
  // call. The common ancestor is looked up after the root has moved, because which node is the
  // ancestor of two tips depends on the root.
  b.FocusOnBranch(b.IndexOfOTUName("T06"));
  b.MoveRoot();
  b.FocusOnNode(b.FindMrcaOfTaxa({"T03", "T09"}));
  b.FlipCluster();
  b.BuildTree();

  // All four start as false, so a dialog that never opened fails the check on lengths and supports
  // below.
  bool offered[4] = {};
  test::WhenModal<TNewickExportOptionsForm>([&](TNewickExportOptionsForm* f) {
    offered[0] = f->BranchLengthsCheckbox()->isEnabled();
    offered[1] = f->BootstrapValuesCheckbox()->isEnabled();
    offered[2] = f->RelativeTimesBtn()->isEnabled();
    offered[3] = f->AbsoluteTimesBtn()->isEnabled();
    ShotOverWindow(f, w, "newick_export_options");
    // Only boxes that are not yet ticked are clicked, since a click on a ticked one would clear
    // it. The point 8 pixels from the left edge falls on the box itself; in a widget stretched
    // wider than its label the middle may not react.
    for (QCheckBox* c : {f->BranchLengthsCheckbox(), f->BootstrapValuesCheckbox()})
      if (!c->isChecked()) QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(8, c->height() / 2));
    f->SaveAction()->trigger();
  });
  // The export asks where to save, as the NEXUS export does, and says where it went.
  const fs::path saved = dir / "current.nwk";
  // The log is emptied before the click so that its first entry is the save prompt, whose text is
  // the proposed file name, and its last the notice of where the file went.
  test::RecordingUI().Clear();
  test::RecordingUI().QueueSaveFile(saved.string());
  Click(w, "File", "Export Current Tree (Newick)");
  EXPECT_TRUE(offered[0] && offered[1]) << "lengths and supports";
  EXPECT_FALSE(offered[2] || offered[3]) << "no times for an ordinary tree";
  EXPECT_TRUE(Opened.empty()) << "no unsaved editor tab";
  ASSERT_TRUE(fs::exists(saved)) << test::RecordingUI().LastText();
  EXPECT_EQ(test::RecordingUI().Log().front().Text, (dir / "Newick Export.nwk").string());
  EXPECT_EQ(test::RecordingUI().LastText(), "The Newick tree file was saved as " + saved.string());
  const std::string text = test::ReadFileBytes(saved);
  // Written before the comparison below, so a run that renews the stored fixture gets the new file
  // even though the old one no longer matches.
  if (const char* keep = std::getenv("KEST_EXPLORER_EXPORT_DIR"))
    test::WriteFileBytes(fs::path(keep) / "export_current.nwk", text);
  ASSERT_EQ(text, test::ReadFileBytes(test::DataPath("treeexplorer/export_current.nwk")))
      << "the peers read an older export: run tests/data/treeexplorer/make_export_fixtures.sh";
  // Rooted by hand on T06, the export keeps that root.
  TTreeList back;
  ASSERT_TRUE(back.ImportFromNewick(text, nullptr));
  EXPECT_TRUE(back.isRooted) << text;
  const TEdges mine = ShownEdges(b);
  for (const char* peer : {"dendropy", "ape"}) {
    SCOPED_TRACE(peer);
    const TEdges read = PeerEdges(std::string("treeexplorer/export_current_") + peer + ".txt");
    // Equal sizes together with every peer key being found in the window's map prove that the two
    // sets of splits are the same; a lookup alone would miss a split the peer dropped.
    ASSERT_EQ(read.size(), mine.size());
    for (const auto& [key, edge] : read) {
      ASSERT_TRUE(mine.count(key)) << key;
      EXPECT_NEAR(edge.first, mine.at(key).first, 1e-9) << key;
      // Peers may print a support as a decimal, so it is read as a number and rounded: "97.0"
      // counts as 97. Rows with "-" are passed over because a tip, or the joined root edge in
      // ShownEdges, has no support to compare.
      if (edge.second != "-")
        EXPECT_EQ(std::lround(std::stod(edge.second)), std::stoi(mine.at(key).second)) << key;
    }
  }
}

// The shown tree as a NEXUS file where the user asks; DendroPy reads the taxa from its TAXA block and
// translate table and finds the splits, lengths and supports the window shows
// (tests/data/treeexplorer/make_nexus_export_fixture.sh runs this test with KEST_EXPLORER_EXPORT_DIR set
// and DendroPy on what it writes).
TEST_F(ExplorerCommands, CurrentTreeNexusReadsBackInDendroPy) {
  TTreeViewForm* w = OpenFile(test::DataPath("treebox/support.tree").string());
  TTreeBox& b = w->OriTreeBox();
  // An empty name stands for a cancelled save. The tree was opened from the test data and not
  // through Open, so dir holds nothing yet and must still be empty afterwards.
  test::RecordingUI().QueueSaveFile("");
  Click(w, "File", "Export Current Tree (NEXUS)");
  EXPECT_TRUE(fs::is_empty(dir)) << "cancelled";

  const fs::path file = dir / "tree.nex";
  test::RecordingUI().Clear();
  test::RecordingUI().QueueSaveFile(file.string());
  Click(w, "File", "Export Current Tree (NEXUS)");
  ASSERT_TRUE(fs::exists(file)) << test::RecordingUI().LastText();
  EXPECT_EQ(test::RecordingUI().Log().front().Text, (dir / "NEXUS Export.nex").string());
  EXPECT_EQ(test::RecordingUI().LastText(), "The NEXUS tree file was saved as " + file.string());
  const std::string text = test::ReadFileBytes(file);
  if (const char* keep = std::getenv("KEST_EXPLORER_EXPORT_DIR"))
    test::WriteFileBytes(fs::path(keep) / "export_current.nex", text);
  ASSERT_EQ(text, test::ReadFileBytes(test::DataPath("treeexplorer/export_current.nex")))
      << "DendroPy read an older export: run tests/data/treeexplorer/make_nexus_export_fixture.sh";
  const TEdges mine = ShownEdges(b);
  const TEdges read = PeerEdges("treeexplorer/export_current_nex_dendropy.txt");
  ASSERT_EQ(read.size(), mine.size());
  for (const auto& [key, edge] : read) {
    ASSERT_TRUE(mine.count(key)) << key;
    EXPECT_NEAR(edge.first, mine.at(key).first, 1e-10) << key;
    // Here the supports are compared as text, so the peer's label has to be the same whole number
    // that ShownEdges writes, with "-" matching "-".
    EXPECT_EQ(edge.second, mine.at(key).second) << key;
  }
}

// Rooted with the Root Tree tool on an inner branch, the export is a rooted tree ([&R]) whose clades, lengths
// and supports are those drawn, the support of the root's branch on both its sides
// (tests/data/treeexplorer/make_nexus_export_fixture.sh; DendroPy reads it by nexus_rooted_clades.py).
TEST_F(ExplorerCommands, TreeRootedByTheRootToolExportsToNexusAsRooted) {
  TTreeViewForm* w = OpenFile(test::DataPath("treebox/support.tree").string());
  TTreeBox& b = w->OriTreeBox();
  auto* bar = w->findChild<QToolBar*>(QStringLiteral("ToolBar1"));
  ASSERT_NE(bar, nullptr);
  // The tool is switched on through its toolbar button, as a user would; the later click in the
  // picture then roots the tree instead of selecting something.
  QTest::mouseClick(bar->widgetForAction(w->Action("ActionRootOnBranch")), Qt::LeftButton);
  auto* view = static_cast<TTreePictureWidget*>(w->CurrentTreeView());
  const int inner = b.FindMrcaOfTaxa({"T03", "T09", "T05"});
  QPoint at(-1, -1);
  // Looks row by row, in steps of two pixels across, for a point the box assigns to this branch
  // but to no node, so that the click is a click on the branch. The negative x marks "not found
  // yet": break leaves the inner loop and the outer condition then stops the search.
  for (int y = 0; y < view->viewport()->height() && at.x() < 0; ++y)
    for (int x = 0; x < view->viewport()->width(); x += 2)
      if (b.GetBranchAtPoint(x, y) == inner && b.GetNodeAtPoint(x, y) == 0) {
        at = {x, y};
        break;
      }
  ASSERT_GE(at.x(), 0) << "no point on the branch";
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
  // Rooting on a branch puts the new root in the middle of it, so the node at its lower end must
  // now be a direct child of the root.
  ASSERT_EQ(b.Root->des1 == b.Node(inner) || b.Root->des2 == b.Node(inner), true) << "rooted on the branch";

  const fs::path file = dir / "rooted.nex";
  test::RecordingUI().QueueSaveFile(file.string());
  Click(w, "File", "Export Current Tree (NEXUS)");
  ASSERT_TRUE(fs::exists(file)) << test::RecordingUI().LastText();
  const std::string text = test::ReadFileBytes(file);
  if (const char* keep = std::getenv("KEST_EXPLORER_EXPORT_DIR"))
    test::WriteFileBytes(fs::path(keep) / "export_rooted.nex", text);
  ASSERT_EQ(text, test::ReadFileBytes(test::DataPath("treeexplorer/export_rooted.nex")))
      << "DendroPy read an older export: run tests/data/treeexplorer/make_nexus_export_fixture.sh";

  // A rooted tree is compared by clades and not by splits: the key is simply the tips below a
  // node, never swapped for the other side. The two children of the root therefore keep separate
  // entries, each with its own length and support, which ShownEdges would merge.
  std::map<std::string, std::pair<double, std::string>> drawn;
  for (int k = 1; k <= b.GetNoOfNodes(); ++k) {
    const TNode* v = b.Node(k);
    if (v == b.Root) continue;
    std::string key;
    for (const auto& name : TipsBelow(b, v)) key += (key.empty() ? "" : "|") + name;
    drawn[key] = {v->blen, v->otu ? "-" : std::to_string(v->stats)};
  }
  std::istringstream peer(test::ReadFileBytes(test::DataPath("treeexplorer/export_rooted_dendropy.txt")));
  std::string line;
  // The first line of the peer's table tells whether it read the tree as rooted; the clade rows
  // begin after it.
  ASSERT_TRUE(std::getline(peer, line));
  EXPECT_EQ(line, "rooted\tTrue");
  size_t rows = 0;
  for (std::string key, len, label;
       std::getline(peer, key, '\t') && std::getline(peer, len, '\t') && std::getline(peer, label); ++rows) {
    ASSERT_TRUE(drawn.count(key)) << key;
    EXPECT_NEAR(std::stod(len), drawn.at(key).first, 1e-10) << key;
    EXPECT_EQ(label, drawn.at(key).second) << key;
  }
  // Each row was found among the drawn clades; the equal count shows that no drawn clade is
  // missing from the peer's table.
  EXPECT_EQ(rows, drawn.size());
}

// A new 60-taxon tree with branches of 0.01 to 0.09 fills the window it opens in and follows it until the
// user sizes the tree; its lengths show the digits they need, not "0.0" and "0.1" for all.
TEST_F(ExplorerCommands, ANewTreeFillsItsWindowAndShowsItsLengthsReadably) {
  std::vector<std::string> parts;
  // Two digits are made from the number so that lengths differ in the third decimal. For T1 they
  // are 1 + 7 % 9 = 8 and 1 % 10 = 1, giving 0.081; for T9 they are 1 + 63 % 9 = 1 and 9, giving
  // 0.019.
  for (int i = 1; i <= 60; ++i)
    parts.push_back("T" + std::to_string(i) + ":0.0" + std::to_string(1 + (i * 7) % 9) +
                    std::to_string(i % 10));
  // Joins the two parts at the front and puts the result at the back, so subtrees grow evenly and
  // the tree does not become a ladder. Each pass shortens the list by one: 57 passes take 60 parts
  // down to the three that form the top level.
  for (int k = 0; parts.size() > 3; ++k) {
    const std::string joined = "(" + parts[0] + "," + parts[1] + "):0.0" + std::to_string(1 + k % 9);
    parts.erase(parts.begin(), parts.begin() + 2);
    parts.push_back(joined);
  }
  TTreeViewForm* w = Open("(" + parts[0] + "," + parts[1] + "," + parts[2] + ");\n");
  TTreeBox& b = w->OriTreeBox();
  w->resize(1800, 1000);
  QCoreApplication::processEvents();
  EXPECT_GT(b.TreeWidth(), 1000) << "the tree follows its window";
  // From here on the width counts as the user's choice, so the resize that follows must leave 700
  // as it is, where the earlier resize changed the width.
  b.SetTreeWidth(700);
  w->resize(1700, 1000);
  QCoreApplication::processEvents();
  EXPECT_EQ(b.TreeWidth(), 700) << "a tree the user sized keeps its width";
  // Two lengths such as 0.012 and 0.019 are told apart by their third decimal; with a single
  // decimal both would read 0.0.
  EXPECT_GE(b.BLenDecimals, 3);
  EXPECT_NE(FloatToStrF(0.012, ffFixed, 15, b.BLenDecimals), FloatToStrF(0.019, ffFixed, 15, b.BLenDecimals));
}

// Find on a taxon inside a collapsed clade focuses the clade's triangle, which shows its size.
TEST_F(ExplorerCommands, FindingATaxonInACollapsedCladeFocusesTheClade) {
  TTreeViewForm* w = Open("((a:1,b:1):1,(c:1,d:1):1,e:1);\n");
  TTreeBox& b = w->OriTreeBox();
  const int clade = b.FindMrcaOfTaxa({"a", "b"});
  b.FocusOnNode(clade);
  w->Action("ActionCompress")->trigger();
  ASSERT_TRUE(b.Node(clade)->compressed);
  // The width of the label stands in for its text: with the size added, the clade's label must be
  // wider than that of the one-letter tip.
  EXPECT_GT(b.Node(clade)->nameWidth, b.Node(b.IndexOfOTUName("a"))->nameWidth)
      << "\" (2 taxa)\" is its label";
  int focused = 0;
  // The tip is still found and counted once although it is not drawn; what moves is the focus,
  // which goes to the collapsed node above it.
  EXPECT_EQ(b.FindTaxonName("a", false, focused, true, false), 1);
  EXPECT_TRUE(b.NodeFocused);
  EXPECT_EQ(b.FocusIndex, clade) << "the clade that holds the match, not the hidden tip";
}

// Two trees without branch lengths go through each way of not saving: the options dialog cancelled
// for both commands, then the file name cancelled. A last export that is carried through shows
// that the same steps do write a file.
TEST_F(ExplorerCommands, NewickOptionsWithoutLengthsAndCancelledExportsWriteNothing) {
  TTreeViewForm* w = Open("((a,b),(c,d),(e,f));\n((a,c),(b,d),(e,f));\n");
  // Starts as true, so a dialog that never opened would fail the check that lengths are not
  // offered.
  bool lengthsOffered = true;
  for (const char* item : {"Export Current Tree (Newick)", "Export All Trees (Newick)"}) {
    SCOPED_TRACE(item);
    test::WhenModal<TNewickExportOptionsForm>([&](TNewickExportOptionsForm* f) {
      lengthsOffered = f->BranchLengthsCheckbox()->isEnabled();
      f->CancelAction()->trigger();
    });
    Click(w, "File", item);
    EXPECT_FALSE(lengthsOffered);
    EXPECT_TRUE(Opened.empty());
  }
  test::WhenModal<TNewickExportOptionsForm>([](TNewickExportOptionsForm* f) { f->SaveAction()->trigger(); });
  test::RecordingUI().QueueSaveFile("");
  // Counts the entries of dir. It is compared before and after because Open has already put
  // tree.nwk there, so the folder is never empty in this test.
  const auto files = [this] { return std::distance(fs::directory_iterator(dir), fs::directory_iterator()); };
  const auto before = files();
  Click(w, "File", "Export All Trees (Newick)");
  EXPECT_EQ(files(), before) << "the save was cancelled";
  test::WhenModal<TNewickExportOptionsForm>([](TNewickExportOptionsForm* f) { f->SaveAction()->trigger(); });
  const fs::path saved = dir / "all.nwk";
  test::RecordingUI().QueueSaveFile(saved.string());
  Click(w, "File", "Export All Trees (Newick)");
  EXPECT_TRUE(Opened.empty());
  TStringList lines;
  lines.LoadFromFile(saved.string());
  // One line for each tree. Each line must load by itself with all six tips, and the absence of
  // any colon shows that no lengths were made up for a tree that has none.
  ASSERT_EQ(lines.Count(), 2);
  for (int i = 0; i < 2; ++i) {
    TTreeList back;
    ASSERT_TRUE(back.ImportFromNewick(lines[i], nullptr)) << lines[i];
    EXPECT_EQ(back.GetNoOfOTUs(), 6);
    EXPECT_EQ(lines[i].find(':'), std::string::npos) << "no lengths: " << lines[i];
  }
}

// The path lengths between tips of the first five of ape's random trees (tests/data/splits/ape_fixture.R)
// equal cophenetic.phylo.
// The node table of the re-rooted, flipped support tree describes the tree DendroPy reads from the file
// (tests/data/treebox/peer_edges.txt): the same splits with the same lengths.
TEST_F(ExplorerCommands, NodeTableAndTaxaNamesOpenInTheEditor) {
  TTreeViewForm* w = OpenFile(test::DataPath("treebox/support.tree").string());
  TTreeBox& b = w->OriTreeBox();
  b.FocusOnBranch(b.IndexOfOTUName("T04"));
  b.MoveRoot();
  b.FocusOnNode(b.FindMrcaOfTaxa({"T01", "T10"}));
  b.FlipCluster();
  Click(w, "File", "Write Tree in a Table Format");
  Click(w, "File", "Export Taxa Names");
  ASSERT_EQ(Opened.size(), 2u);
  EXPECT_EQ(Opened[0].first, "Export Table");
  const TStringList& table = Opened[0].second;
  // A binary tree of 10 tips has 9 inner nodes; with the heading that makes 10 lines, the same
  // number as the tips.
  ASSERT_EQ(table.Count(), b.NoOfOTUs());
  EXPECT_EQ(table[0], "AncId, Desc1, Desc2, Branch Length 1, Branch Length 2");
  struct TRow {
    std::string child[2];
    double length[2];
  };
  std::map<std::string, TRow> rows;
  std::set<std::string> tips, children;
  for (int i = 1; i < table.Count(); ++i) {
    std::istringstream in(table[i]);
    std::string id, a, c, la, lc;
    std::getline(in, id, ',');
    std::getline(in, a, ',');
    std::getline(in, c, ',');
    std::getline(in, la, ',');
    std::getline(in, lc);
    // Child names are trimmed because the columns are parted by a comma and a space; untrimmed
    // they would not match the ids used as keys.
    TRow r{{Trim(a), Trim(c)}, {std::stod(la), std::stod(lc)}};
    rows[id] = r;
    for (const auto& x : r.child) children.insert(x);
  }
  // An inner node has a row of its own, so a child without a row is a tip. The table does not mark
  // tips in any other way.
  for (const auto& x : children)
    if (!rows.count(x)) tips.insert(x);
  // The tips below an entry, found by following the rows down, in the same way as TipsBelow does
  // on the nodes. It is a std::function because the lambda has to call itself.
  std::function<std::set<std::string>(const std::string&)> below = [&](const std::string& id) {
    if (!rows.count(id)) return std::set<std::string>{id};
    std::set<std::string> s = below(rows.at(id).child[0]), t = below(rows.at(id).child[1]);
    s.insert(t.begin(), t.end());
    return s;
  };
  std::map<std::string, double> edges;
  // As in ShownEdges, the two branches at the root fall on one key and their lengths add up, which
  // lets a rooted table be compared with the peer's unrooted edges.
  for (const auto& [id, r] : rows)
    for (int k = 0; k < 2; ++k) edges[SplitKey(below(r.child[k]), tips)] += r.length[k];
  const TEdges peer = PeerEdges("treebox/peer_edges.txt");
  ASSERT_EQ(edges.size(), peer.size());
  for (const auto& [key, edge] : peer) {
    ASSERT_TRUE(edges.count(key)) << key;
    EXPECT_NEAR(edges.at(key), edge.first, 1e-9) << key;
  }
  EXPECT_EQ(Opened[1].first, "Tree Taxa Names");
  EXPECT_EQ(Opened[1].second.Text(), b.GetOTUNames().Text());
  EXPECT_EQ(Opened[1].second.Count(), 10);
}

// Bootstrap partitions of a session: each split listed with its share of the four trees.
TEST_F(ExplorerCommands, PartitionListGivesEachSplitItsShareOfTheTrees) {
  TTreeSessionContent c;
  c.OriBox = std::make_unique<TTreeBox>(0);
  auto trees = std::make_unique<TTreeList>();
  ASSERT_TRUE(trees->ImportFromNewick(
      "(((A,B),C),(D,E));\n(((A,B),D),(C,E));\n(((A,B),C),(D,E));\n(((A,C),B),(D,E));\n", nullptr));
  ASSERT_EQ(trees->GetCount(), 4);
  // Each box takes over the list it is given, so the original box gets a copy and the bootstrap
  // box the list itself.
  auto copy = std::make_unique<TTreeList>();
  copy->Assign(*trees);
  ASSERT_TRUE(c.OriBox->SetTreeList(std::move(copy), false));
  c.BootBox = std::make_unique<TTreeBox>(1);
  ASSERT_TRUE(c.BootBox->SetTreeList(std::move(trees), false));
  c.CurrentBox = 1;
  TTreeViewForm* w = OpenSession(c, "boot.ktsx");
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->CurrentTreeBox(), &w->BootTreeBox());
  // Sessions keep the trees, not the partitions: the shown box is given them as a bootstrap run does.
  auto p = std::make_unique<TPartitionList>(5, 0, false);
  TTreeList again;
  w->OriTreeBox().CopyTreeListTo(again);
  p->OTUNames = again.OTUNames;
  p->AddTreeList(again, false);
  w->BootTreeBox().SetPartitionList(std::move(p));
  Click(w, "File", "Export Partition List");
  ASSERT_EQ(Opened.size(), 1u);
  EXPECT_EQ(Opened[0].first, "Partions List");
  // A multiset, because two splits with the same share must count twice; a plain set would merge
  // the two "75%" into one and hide a missing split.
  std::multiset<std::string> shares;
  for (int i = 0; i < Opened[0].second.Count(); ++i) {
    const std::string& line = Opened[0].second[i];
    // The share is what follows the last tab of a line. Lines without a tab carry none and are
    // passed over.
    if (const size_t tab = line.rfind('\t'); tab != std::string::npos) shares.insert(line.substr(tab + 1));
  }
  // Unrooted splits: AB|CDE in trees 1-3, ABC|DE in 1, 3 and 4, ABD|CE and AC|BDE in one each; the
  // consensus cut-off of 50% keeps the first two.
  EXPECT_EQ(shares, (std::multiset<std::string>{"75%", "75%"})) << Opened[0].second.Text();
}

// The elapsed-times table is a developer's command: elsewhere the File menu neither shows nor offers it,
// whatever tree is shown.
TEST_F(ExplorerCommands, ElapsedTimesAreADeveloperCommand) {
  for (const bool developer : {false, true}) {
    SCOPED_TRACE(developer);
    // Set before the window opens, and lasts to the end of this pass. The window is closed within
    // the pass too, so it does not outlive the mode it was opened in.
    const TDeveloperMode mode(developer);
    TTreeViewForm* w = Open("((a:1,b:2):1,(c:1,d:3):2);");
    QMenu* file = w->menuBar()->findChild<QMenu*>("FileMenu");
    ASSERT_NE(file, nullptr);
    // Popping the menu up lets the form bring its items up to date as it would for a user. popup
    // returns at once, unlike exec, so the test can go on and read the items.
    file->popup(QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(file));
    QAction* item = nullptr;
    // The ampersand that marks the shortcut letter is part of an action's text and has to be
    // removed before comparing.
    for (QAction* a : file->actions())
      if (a->text().remove('&') == "Export Vaduzaze (Elapsed Times)") item = a;
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->isVisible(), developer);
    if (!developer) EXPECT_FALSE(item->isEnabled());
    file->hide();
    SetSessionTestMode(true);
    w->close();
    SetSessionTestMode(false);
  }
}

// The elapsed-times table of a time tree is a workbook: the format question offers no text kinds.
TEST_F(ExplorerCommands, ElapsedTimesOfferSpreadsheetFormatsOnly) {
  // The command is hidden from ordinary users, so developer mode must be on for the click to reach
  // it.
  const TDeveloperMode mode(true);
  TTreeSessionContent c;
  c.OriBox = std::make_unique<TTreeBox>(0);
  c.BootBox = std::make_unique<TTreeBox>(1);
  c.VaduzazeBox = std::make_unique<TTreeBox>(2);
  for (TTreeBox* box : {c.OriBox.get(), c.VaduzazeBox.get()}) {
    auto trees = std::make_unique<TTreeList>();
    ASSERT_TRUE(trees->ImportFromNewick("(((A:1,B:1):1,C:2):1,(D:1,E:1):2);", nullptr));
    ASSERT_TRUE(box->SetTreeList(std::move(trees), false));
  }
  // The session opens on the third box, the one made with index 2. The bootstrap box is present
  // but has no trees.
  c.CurrentBox = 2;
  TTreeViewForm* w = OpenSession(c, "time.ktsx");
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->CurrentTreeBox(), w->RizIvozTreeBox());
  QStringList offered;
  test::WhenModal<TWriteOutputDlg>([&](TWriteOutputDlg* d) {
    for (int i = 0; i < d->SelectOutputCBx->count(); ++i) offered << d->SelectOutputCBx->itemText(i);
    // The dialog is turned down once its entries are read; the file count taken before the click
    // must then be unchanged. A count is needed because dir already holds the session file.
    QMetaObject::invokeMethod(d, "reject", Qt::QueuedConnection);
  });
  const auto files = std::distance(fs::directory_iterator(dir), fs::directory_iterator());
  Click(w, "File", "Export Vaduzaze (Elapsed Times)");
  EXPECT_TRUE(offered.contains(QString::fromStdString(ExportTypeEntryText(EXXlsxDisp))))
      << offered.join(" | ").toStdString();
  EXPECT_FALSE(offered.contains(QString::fromStdString(ExportTypeEntryText(EXText))))
      << offered.join(" | ").toStdString();
  EXPECT_EQ(offered.size(), 4) << offered.join(" | ").toStdString();
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), files) << "cancelled";
  EXPECT_TRUE(Opened.empty());
}

// Compares the matrix window with distances computed by ape, pair by pair, on several trees, and
// then checks that a tree without lengths is refused with a message and no window.
TEST_F(ExplorerCommands, PairwiseDistancesEqualApeCophenetic) {
  std::map<std::pair<int, std::string>, double> ape;
  {
    // Each entry is a tree number, two names and a distance, parted by white space. The names are
    // put in order inside the key, so "b a" and "a b" are the same pair and the lookup below need
    // not know which way ape listed it.
    std::istringstream in(test::ReadFileBytes(test::DataPath("splits/ape_cophenetic.txt")));
    int k;
    std::string a, b, v;
    while (in >> k >> a >> b >> v) ape[{k, a < b ? a + "|" + b : b + "|" + a}] = std::stod(v);
  }
  // One tree a line, each with its own taxa.
  std::istringstream trees(test::ReadFileBytes(test::DataPath("splits/ape_trees.nwk")));
  std::string line;
  for (int k = 0; k < 5 && std::getline(trees, line); ++k) {
    SCOPED_TRACE(k);
    TTreeViewForm* w = Open(line);
    TTreeBox& box = w->OriTreeBox();
    // Path lengths do not depend on where the root is drawn.
    if (k % 2) {
      box.FocusOnBranch(2);
      box.MoveRoot();
    }
    const auto before = QApplication::topLevelWidgets();
    Click(w, "File", "Export Pairwise Distances");
    TDisplayMatrixDlg* m = NewMatrixWindow(before);
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->windowTitle().endsWith(": Patristic Distances")) << m->windowTitle().toStdString();
    const TD_DisplayMatrix& d = *m->Matrix();
    ASSERT_EQ(d.NoOfTaxa, box.NoOfOTUs());
    int pairs = 0;
    // Walks the lower triangle, i greater than j, so each pair comes up once. Values are addressed
    // from 1 and names from 0, hence the i - 1 and j - 1. For 5 taxa this makes 5 * 4 / 2 = 10
    // pairs.
    for (int i = 2; i <= d.NoOfTaxa; ++i)
      for (int j = 1; j < i; ++j) {
        const std::string a = d.GetTaxonNameAt(i - 1), b = d.GetTaxonNameAt(j - 1);
        bool invalid = false, se = false;
        const double got = d.GetValue(i, j, invalid, se);
        EXPECT_FALSE(invalid);
        EXPECT_NEAR(got, ape.at({k, a < b ? a + "|" + b : b + "|" + a}), 1e-9) << a << " " << b;
        ++pairs;
      }
    EXPECT_EQ(pairs, d.NoOfTaxa * (d.NoOfTaxa - 1) / 2);
  }
  TTreeViewForm* bare = Open("((a,b),(c,d));");
  // Counted after the window for this tree has opened, so only a window made by the command could
  // change the number.
  const auto before = QApplication::topLevelWidgets().size();
  test::RecordingUI().Clear();
  Click(bare, "File", "Export Pairwise Distances");
  EXPECT_EQ(Messages(), std::vector<std::string>{"Cannot compute pairwise distances because the active tree "
                                                 "does not have branch lengths."});
  EXPECT_EQ(QApplication::topLevelWidgets().size(), before);
}

// The matrix of a large tree takes seconds: the menu has gone and the window answers the event loop before
// the work starts under a please-wait.
TEST_F(ExplorerCommands, PairwiseDistancesStartOnceTheMenuHasClosed) {
  TTreeViewForm* w = Open("((a:1,b:2):1,(c:1,d:3):2);");
  const auto before = QApplication::topLevelWidgets();
  test::RecordingUI().Clear();
  Click(w, "File", "Export Pairwise Distances");
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  // Click has returned but the event loop has not run since, so an empty log means that the work
  // was merely queued.
  EXPECT_TRUE(test::RecordingUI().Log().empty()) << "began inside the menu's click";
  for (QWidget* t : QApplication::topLevelWidgets())
    EXPECT_FALSE(!before.contains(t) && qobject_cast<TDisplayMatrixDlg*>(t))
        << "shown inside the menu's click";
  // Waiting for the window runs the event loop, which is what lets the queued computation start.
  ASSERT_NE(NewMatrixWindow(before), nullptr);
  const auto log = test::RecordingUI().Log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].Kind, "wait");
  EXPECT_EQ(log[0].Text, "Computing pairwise distances");
  // Zero means that the please-wait was closed as often as it was opened; otherwise it would stay
  // over the window.
  EXPECT_EQ(test::RecordingUI().PleaseWaitDepth(), 0);
}

// A round trip: groups are read from a hand-written file, exported, and read into a second window
// on the same tree, which must show the same groups. Exporting before any group exists gives a
// message and no tab.
TEST_F(ExplorerCommands, GroupNamesExportedAndImportedBackGiveTheSameGroups) {
  const std::string tree = "(('Homo sapiens':1,'Pan paniscus':1):1,('Mus musculus':1,Rattus:1):1);";
  TTreeViewForm* w = Open(tree);
  test::RecordingUI().Clear();
  Click(w, "File", "Export Group Names");
  EXPECT_EQ(Messages(), std::vector<std::string>{"No groups have been defined. Nothing to export"});
  const fs::path groups = dir / "groups.txt";
  // The lines vary on purpose: underscores or spaces in taxon and group names, with and without
  // spaces around the equals sign. Both apes must end in the one group "Great apes", and Rattus,
  // which has no line, in none.
  std::ofstream(groups) << "Homo_sapiens=Great apes\nPan paniscus = Great_apes\nMus musculus=Rodents\n";
  AcceptFileDialog(groups.string(), {}, [](QFileDialog* d) {
    EXPECT_EQ(d->windowTitle(), "Select a Group Names File");
    EXPECT_EQ(d->nameFilters(), QStringList{"Text File (*.txt)"});
  });
  Click(w, "File", "Import Group Names");
  auto groupsOf = [](TTreeBox& b) {
    std::map<std::string, std::string> g;
    for (int i = 1; i <= b.NoOfOTUs(); ++i) g[b.Node(i)->name] = b.GetGroupName(i);
    return g;
  };
  const std::map<std::string, std::string> expected{{"Homo sapiens", "Great apes"},
                                                    {"Pan paniscus", "Great apes"},
                                                    {"Mus musculus", "Rodents"},
                                                    {"Rattus", ""}};
  EXPECT_EQ(groupsOf(w->OriTreeBox()), expected);
  Click(w, "File", "Export Group Names");
  ASSERT_EQ(Opened.size(), 1u);
  EXPECT_EQ(Opened[0].first, "group_names.txt");
  const std::string exported = Opened[0].second.Text();
  EXPECT_NE(exported.find("Homo_sapiens=Great_apes"), std::string::npos) << exported;
  // The export writes underscores for the spaces in names, so its text holds no space at all. The
  // second import must turn them back, or the groups would differ from the expected ones.
  EXPECT_EQ(exported.find(' '), std::string::npos) << exported;
  const fs::path again = dir / "again.txt";
  test::WriteFileBytes(again, exported);
  TTreeViewForm* other = Open(tree);
  AcceptFileDialog(again.string());
  Click(other, "File", "Import Group Names");
  EXPECT_EQ(groupsOf(other->OriTreeBox()), expected);
}

// Runs two translation files on one window. The order matters: the first matches no taxon and
// leaves the tree unchanged, so the second still finds a and c to replace.
TEST_F(ExplorerCommands, NameTranslationsSayWhatTheyReplaced) {
  TTreeViewForm* w = Open("((a:1,b:1):1,(c:1,d:1):1);");
  const struct {
    const char* lines;
    const char* message;
    const char* firstTip;
  } cases[] = {
      {"x=y\nq=r\n",
       "No names were replaced. Please make sure that the name translations file has key=value pairs in the "
       "format:\r\n\told_name=new_name",
       "a"},
      {"a=Alpha\nc=Gamma\nz=none\n", "2 taxa name(s) were replaced", "Alpha"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines);
    const fs::path file = dir / "names.txt";
    std::ofstream(file) << c.lines;
    test::RecordingUI().Clear();
    AcceptFileDialog(file.string());
    Click(w, "File", "Import Name Translations");
    EXPECT_EQ(Messages(), std::vector<std::string>{c.message});
    EXPECT_EQ(w->OriTreeBox().Node(1)->name, c.firstTip);
  }
}

// Every save writes the format of the filter chosen in the dialog; the name proposed without session or
// data file is Kest_tree_image with the command's extension.
TEST_F(ExplorerCommands, PicturesAreWrittenInTheChosenFilterFormat) {
  TTreeViewForm* w = Open("(((a:1,b:2):1,c:3):1,(d:1,e:2):2);");
  // Tells the kind from the content, because the files are all named .png here. A PDF begins with
  // "%PDF" and must have one page, else the answer is "pdf?" and the check fails; an EMF has "
  // EMF" at byte 40 of its header. The remaining kinds are left to QImageReader.
  auto kind = [](const std::string& file) -> std::string {
    const std::string bytes = test::ReadFileBytes(file);
    if (bytes.rfind("%PDF", 0) == 0) return PdfPages(file) == 1 ? "pdf" : "pdf?";
    if (bytes.find("<svg") != std::string::npos) return "svg";
    if (bytes.size() > 44 && bytes.compare(40, 4, " EMF") == 0) return "emf";
    return QImageReader(QString::fromStdString(file)).format().toStdString();
  };
  const struct {
    const char* item;
    const char* proposed;
    const char* filter;  // the filter left chosen; empty: the preselected one
    const char* written;
  } cases[] = {
      {"Save as PNG file", "Kest_tree_image.png", "", "png"},
      {"Save as BMP file", "Kest_tree_image.bmp", "", "bmp"},
      {"Save as TIFF File", "Kest_tree_image.tif", "", "tiff"},
      {"Save as PDF file", "Kest_tree_image.pdf", "", "pdf"},
      {"Save as EMF File", "Kest_tree_image.emf", "", "emf"},
      {"Save as SVG file", "Kest_tree_image.svg", "", "svg"},
      {"Save as PNG file", "Kest_tree_image.png", "Scalable Vector Graphics (.svg) (*.svg)", "svg"},
  };
  int k = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.item) + " " + c.filter);
    // The ending is .png whatever is to be written, so a right result can only come from the
    // chosen filter. A new number for each case avoids writing over an earlier picture.
    const std::string file = (dir / ("picture" + std::to_string(k++) + ".png")).string();
    std::string proposed, folder;
    AcceptFileDialog(file, c.filter, [&](QFileDialog* d) {
      // value(0) gives an empty string if the dialog proposes nothing, which then fails the name
      // check and does not crash the test.
      proposed = d->selectedFiles().value(0).toStdString();
      folder = d->directory().absolutePath().toStdString();
    });
    test::RecordingUI().Clear();
    Click(w, "Image", c.item);
    EXPECT_EQ(fs::path(proposed).filename().string(), c.proposed);
    EXPECT_EQ(fs::path(folder), fs::path(dir)) << "the remembered folder";
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(kind(file), c.written);
    EXPECT_EQ(test::RecordingUI().LastText(), "The tree image was saved as " + file);
  }

  // Cancelling writes nothing.
  test::WhenModal<QFileDialog>(
      [](QFileDialog* d) { QMetaObject::invokeMethod(d, "reject", Qt::QueuedConnection); });
  const auto files = std::distance(fs::directory_iterator(dir), fs::directory_iterator());
  Click(w, "Image", "Save as PNG file");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), files);
}

// Prints a tree larger than a page through both print commands. How many pages it takes is not
// fixed in the test but measured on a second printer with the same settings.
TEST_F(ExplorerCommands, PrintsOnManyPagesOrOneSheet) {
  std::string big = "(t1:0.2,t2:0.2)";
  // Wraps the tree in one more pair with each pass, which gives a ladder of 40 tips.
  for (int i = 3; i <= 40; ++i) big = "(" + big + ":0.05,t" + std::to_string(i) + ":0.2)";
  TTreeViewForm* w = Open(big + ";");
  TTreeBox& b = w->OriTreeBox();
  // At 40 pixels a tip the tree is about 1600 pixels high, and 1500 wide. An A4 page at 96 dots
  // per inch is about 794 by 1123, so the tree needs several pages.
  b.SetPixelsPerOTU(40);
  b.SetTreeWidth(1500);
  b.BuildTree();
  QPrinter& printer = w->Printer();
  // Screen resolution keeps the pages small to draw.
  QPrinter reference(QPrinter::ScreenResolution);
  for (QPrinter* p : {&printer, &reference}) {
    p->setOutputFormat(QPrinter::PdfFormat);
    p->setResolution(96);
    p->setPageSize(QPageSize(QPageSize::A4));
  }
  reference.setOutputFileName(QString::fromStdString((dir / "reference.pdf").string()));
  ASSERT_TRUE(w->CurrentView()->PrintTree(reference));
  const int expected = PdfPages((dir / "reference.pdf").string());
  // With a reference of one page, printing on many pages and printing in one sheet could not be
  // told apart.
  ASSERT_GT(expected, 1);
  for (auto [item, file, pages] :
       {std::tuple{"Print Tree", "many.pdf", expected}, {"Print in a Sheet", "one.pdf", 1}}) {
    SCOPED_TRACE(item);
    const std::string out = (dir / file).string();
    // The command prints with the window's own printer, so setting its output file beforehand
    // sends the result to a PDF that can be counted. The print dialog is then just accepted.
    printer.setOutputFileName(QString::fromStdString(out));
    test::WhenModal<QPrintDialog>(
        [](QPrintDialog* d) { QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection); });
    Click(w, "File", item);
    EXPECT_EQ(PdfPages(out), pages);
  }
}

// The same command is used twice and only the focus differs between the two.
TEST_F(ExplorerCommands, CopyTakesTheCaptionWhenItHasTheFocusElseThePicture) {
  TTreeViewForm* w = Open("((a:1,b:1):1,(c:1,d:1):1);");
  w->CaptionDock()->show();
  w->CaptionPanel()->SetHtml("<p>Caption of the tree</p>");
  // Emptied first, so that text found afterwards was put there by the command and not left from an
  // earlier use of the clipboard.
  QApplication::clipboard()->clear();
  w->CaptionPanel()->Viewer()->setFocus();
  Click(w, "Image", "Copy to Clipboard");
  EXPECT_EQ(QApplication::clipboard()->text(), "Caption of the tree");
  w->CurrentView()->setFocus();
  Click(w, "Image", "Copy to Clipboard");
  const QMimeData* data = QApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  EXPECT_TRUE(data->hasFormat("image/png")) << data->formats().join(",").toStdString();
}

// Both commands take typed text. A bad name for the ancestor search ends in one error message,
// while a bad node number brings the question back until the answer is valid or cancelled.
TEST_F(ExplorerCommands, FindMrcaAndGoToNodeAskAgainUntilValid) {
  TTreeViewForm* w = Open("(((t1:1,t2:1):1,(t3:1,t4:1):1):1,(t5:1,t6:1):1);");
  TTreeBox& b = w->OriTreeBox();
  // The spaces around the names must not matter: the focus has to land on the ancestor of t3 and
  // t4.
  test::RecordingUI().QueueInput("  t3 ,t4  ");
  Click(w, "Search", "Find Most Recent Common Ancestor");
  EXPECT_TRUE(b.NodeFocused);
  EXPECT_EQ(b.FocusIndex, b.FindMrcaOfTaxa({"t3", "t4"}));
  test::RecordingUI().Clear();
  test::RecordingUI().QueueInput("t1, nobody");
  Click(w, "Search", "Find Most Recent Common Ancestor");
  ASSERT_EQ(Messages().size(), 1u);
  // rfind with start position 0 tests whether the message begins with this text; the detail after
  // it is left open.
  EXPECT_EQ(Messages()[0].rfind("Application error when navigating to MRCA of taxa group: ", 0), 0u)
      << Messages()[0];

  const int nodes = b.GetNoOfNodes();
  test::RecordingUI().Clear();
  // Four answers are queued for one click. 0 lies below the range, 99 above it and abc is no
  // number, so each is refused with the same message, and the 5 that follows is taken.
  for (const char* typed : {"0", "99", "abc"}) test::RecordingUI().QueueInput(typed);
  test::RecordingUI().QueueInput("5");
  Click(w, "Search", "Go To Node\\Branch...");
  const std::string refusal = "Node ID value must be between 1 and " + std::to_string(nodes) + ".";
  EXPECT_EQ(Messages(), (std::vector<std::string>{refusal, refusal, refusal}));
  EXPECT_TRUE(b.NodeFocused);
  EXPECT_EQ(b.FocusIndex, 5);
  EXPECT_TRUE(b.Node(5)->highlighted);
  // The second argument marks the input as cancelled, so the typed 3 must not be used and the
  // focus stays on node 5.
  test::RecordingUI().QueueInput("3", false);
  Click(w, "Search", "Go To Node\\Branch...");
  EXPECT_EQ(b.FocusIndex, 5) << "cancel changes nothing";
  bool asked = false;
  for (const auto& s : test::RecordingUI().Log())
    if (s.Kind == "input")
      asked = asked || (s.Caption == "Go To Node\\Branch" &&
                        s.Text == "Node or Branch number [1-" + std::to_string(nodes) + "]");
  EXPECT_TRUE(asked);
}

// One command, three outcomes: with nothing selected it gives a message, on an inner node it asks
// in a dialog, and on a tip it opens the editor in the picture.
TEST_F(ExplorerCommands, LabelsAreEditedInTheDialogOrInPlaceAndExported) {
  TTreeViewForm* w = Open("(((t1:1,t2:1):1,(t3:1,t4:1):1):1,(t5:1,t6:1):1);");
  TTreeBox& b = w->OriTreeBox();
  test::RecordingUI().Clear();
  Click(w, "Search", "Edit Node Label");
  EXPECT_EQ(Messages(), std::vector<std::string>{"To edit a node label, you must first select a node"});
  const int clade = b.FindMrcaOfTaxa({"t3", "t4"});
  b.FocusOnNode(clade);
  test::RecordingUI().QueueInput("CladeB");
  Click(w, "Search", "Edit Node Label");
  EXPECT_EQ(b.Node(clade)->name, "CladeB");
  // Giving a node a name also turns on the display of such names, without which the new label
  // would not be seen.
  EXPECT_TRUE(b.ShowInternalNodeNames);
  test::SaveScreenshot(w, "explorer_node_label");
  bool labelOffered = false;
  test::WhenModal<TNewickExportOptionsForm>([&](TNewickExportOptionsForm* f) {
    labelOffered = f->NodeLabelsCheckbox()->isEnabled();
    // The label is written to the file only if this option is ticked, so it is set here whatever
    // state the dialog opens in.
    if (!f->NodeLabelsCheckbox()->isChecked()) f->NodeLabelsCheckbox()->setChecked(true);
    f->SaveAction()->trigger();
  });
  const fs::path saved = dir / "labels.nwk";
  test::RecordingUI().QueueSaveFile(saved.string());
  Click(w, "File", "Export Current Tree (Newick)");
  EXPECT_TRUE(labelOffered);
  const std::string exported = test::ReadFileBytes(saved);
  EXPECT_NE(exported.find("CladeB"), std::string::npos) << exported;

  b.FocusOnNode(b.IndexOfOTUName("t2"));
  Click(w, "Search", "Edit Node Label");
  EXPECT_TRUE(w->CurrentView()->EditorVisible()) << "a tip's label opens the in-place editor";
  w->CurrentView()->Editor()->setText("t2 renamed");
  // The Return key is what commits the text; the tip must then be found under its new name.
  QTest::keyClick(w->CurrentView()->Editor(), Qt::Key_Return);
  EXPECT_EQ(b.Node(b.IndexOfOTUName("t2 renamed"))->name, "t2 renamed");
}

// Both commands use one find window and switch what it searches. The tree has one labelled inner
// node, and part of its name, "Ap" for Apes, is enough for a match.
TEST_F(ExplorerCommands, FindWindowSwitchesBetweenTaxaAndLabelledNodes) {
  TTreeViewForm* w = Open("(((t1:1,t2:1)Apes:1,(t3:1,t4:1):1):1,(t5:1,t6:1):1);");
  Click(w, "Search", "Find Taxon Name");
  ASSERT_NE(w->FindDlg(), nullptr);
  EXPECT_TRUE(w->FindDlg()->isVisible());
  EXPECT_EQ(w->FindDlg()->windowTitle(), "Find Taxon Name");
  w->FindDlg()->Search("t5");
  EXPECT_EQ(w->FindDlg()->MatchCount, 1);
  Click(w, "Search", "Find Labelled Node");
  EXPECT_EQ(w->FindDlg()->windowTitle(), "Find Labelled Node");
  w->FindDlg()->Search("Ap");
  EXPECT_EQ(w->FindDlg()->MatchCount, 1);
}

TEST_F(ExplorerCommands, TaxonPicturesLoadFromAFolderBitmapFirst) {
  TTreeViewForm* w = Open("(('Homo sapiens':1,'Pan paniscus':1):1,('Mus musculus':1,Rattus:1):1);");
  const fs::path pics = dir / "pictures";
  fs::create_directories(pics);
  // Writes a small picture of 12 by 8 pixels. The width of 12 is checked at the end to show that
  // the file's own picture was loaded.
  auto save = [&](const char* file, Qt::GlobalColor colour, const char* format) {
    QImage image(12, 8, QImage::Format_RGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(QString::fromStdString((pics / file).string()), format)) << file;
  };
  // An underscore in a file name stands for the space in the taxon name. Pan paniscus has a bitmap
  // and a JPEG, and the expected result is the bitmap; Mus musculus has only the JPEG, and Rattus
  // has no file.
  save("Homo_sapiens.bmp", Qt::red, "BMP");
  save("Pan paniscus.bmp", Qt::green, "BMP");
  save("Pan paniscus.jpg", Qt::blue, "JPG");
  save("Mus musculus.jpg", Qt::blue, "JPG");
  // The dialog asks for a folder, so the folder is set both as the current directory and as the
  // selection before it is accepted.
  test::WhenModal<QFileDialog>([pics](QFileDialog* d) {
    EXPECT_EQ(d->fileMode(), QFileDialog::Directory);
    d->setDirectory(QString::fromStdString(pics.string()));
    d->selectFile(QString::fromStdString(pics.string()));
    QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
  });
  Click(w, "Image", "Load Taxon Images from a Folder");
  TTreeBox& b = w->OriTreeBox();
  const struct {
    const char* taxon;
    bool picture, jpeg;
  } cases[] = {{"Homo sapiens", true, false},
               {"Pan paniscus", true, false},
               {"Mus musculus", true, true},
               {"Rattus", false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.taxon);
    TNodeAttrib a;
    const bool own = b.GetSubtreeAttrib(a, b.IndexOfOTUName(c.taxon));
    EXPECT_EQ(own, c.picture);
    EXPECT_EQ(a.HasImage(), c.picture);
    EXPECT_EQ(a.IsJpeg, c.jpeg);
    if (c.picture) {
      EXPECT_EQ(a.Bitmap.Width, 12);
      EXPECT_TRUE(a.ShowImage);
    }
  }
}

TEST_F(ExplorerCommands, VelmoraGoesAheadOnCladesOfThreeTipsAndLeavesNoLabel) {
  test::TAnsweringQtUI ui;
  std::vector<TVelmoraRequest> launched;
  // The registration returns the launcher it replaces, which is put back at the end. This one only
  // stores the request, so nothing is started, and it refers to the local list above.
  const TVelmoraLauncher previous =
      RegisterVelmoraLauncher([&](const TVelmoraRequest& r) { launched.push_back(r); });
  TTreeViewForm* w = Open("((('Homo sapiens':1,t2:1):1,t3:1):1,t4:1,(t5:1,t6:1):1);");
  TTreeBox& b = w->OriTreeBox();
  // The clade three holds Homo sapiens, t2 and t3 and is just large enough; two, inside it, holds
  // Homo sapiens and t2 and is one tip short.
  const int three = b.FindMrcaOfTaxa({"Homo sapiens", "t3"}), two = b.FindMrcaOfTaxa({"Homo sapiens", "t2"});
  // Kept in a string of its own because the table below stores a bare pointer to its text, which
  // has to stay valid while the cases run.
  const std::string sizeMessage =
      "The Velmora analysis requires a clade with at least 3 tips. Please select an internal node with at "
      "least "
      "3 tips before launching Velmora.";
  // Each case sets the focus by its own function and names the refusal it must get. A branch above
  // a tip is refused with the same words as the tip itself.
  const struct {
    const char* what;
    std::function<void()> focus;
    const char* refusal;
  } refused[] = {
      {"nothing focused", [&] { b.ClearFocus(); },
       "No node in the tree is selected. Please select a node before launching Velmora."},
      {"a tip", [&] { b.FocusOnNode(b.IndexOfOTUName("t4")); },
       "The Velmora analysis is only available for internal nodes. It cannot be applied to tip nodes in the "
       "tree. "
       "Please select in internal node to launch Velmora."},
      {"the branch above a tip", [&] { b.FocusOnBranch(b.IndexOfOTUName("t4")); },
       "The Velmora analysis is only available for internal nodes. It cannot be applied to tip nodes in the "
       "tree. "
       "Please select in internal node to launch Velmora."},
      {"the root", [&] { b.FocusOnRoot(); },
       "Velmora cannot be applied to the root node in the tree. Please selected an internal node that is not "
       "the "
       "root before launching Velmora."},
      {"two tips", [&] { b.FocusOnNode(two); }, sizeMessage.c_str()},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.what);
    c.focus();
    test::RecordingUI().Clear();
    Click(w, "Search", "Launch Velmora");
    EXPECT_EQ(Messages(), std::vector<std::string>{c.refusal});
  }
  EXPECT_TRUE(launched.empty());

  // The tree is not forced rooted: rooting it first is offered.
  b.FocusOnNode(three);
  test::RecordingUI().Clear();
  test::RecordingUI().QueueAnswer(mrNo);
  Click(w, "Search", "Launch Velmora");
  EXPECT_TRUE(launched.empty());
  EXPECT_FALSE(b.NodeFocused) << "the focus is cleared for the rooting tool";

  // The refusal above cleared the focus, so the clade has to be selected again before the second
  // try.
  b.FocusOnNode(three);
  test::RecordingUI().QueueAnswer(mrYes);
  Click(w, "Search", "Launch Velmora");
  ASSERT_EQ(launched.size(), 1u);
  const TVelmoraRequest& r = launched[0];
  EXPECT_EQ(r.CladeTips, 3);
  EXPECT_EQ(r.TreeTaxa, 6);
  // The label marks the chosen clade in the exported text, so it must not be empty and must occur
  // there. Spaces in taxon names are written as underscores, which leaves the text without any
  // space.
  EXPECT_FALSE(r.TargetLabel.empty());
  EXPECT_NE(r.Newick.find(r.TargetLabel), std::string::npos) << r.Newick;
  EXPECT_EQ(r.Newick.find(' '), std::string::npos) << r.Newick;
  EXPECT_NE(r.Newick.find("Homo_sapiens"), std::string::npos) << r.Newick;
  EXPECT_EQ(r.DataType, "unknown");
  EXPECT_FALSE(r.HasSequenceData);
  // The temporary label is gone from the node and from what the tree exports.
  EXPECT_EQ(b.Node(three)->name, "");
  // Exported again after the launch to show that the label was put on the tree for the request
  // only.
  std::string plain;
  b.GetNewickTree(false, plain);
  EXPECT_EQ(plain.find(r.TargetLabel), std::string::npos) << plain;
  RegisterVelmoraLauncher(previous);
}

// The explorer as the wizard's rooting window: the tree comes back as the user rooted it, or nothing when
// the window is closed.
TEST_F(ExplorerCommands, RootingWindowHandsTheRootedTreeBack) {
  TTreeList trees;
  ASSERT_TRUE(trees.ImportFromNewick("((a:1,b:1):1,(c:1,(d:1,e:1):1):1);", nullptr));
  for (const bool finish : {true, false}) {
    SCOPED_TRACE(finish ? "finished" : "closed");
    TGeneDupsRootingRequest request;
    request.Trees = &trees;
    bool wizardMode = false;
    // OpenGeneDupsRootingWindow does not return until its window is done, so the window is driven
    // from this callback, armed beforehand. Locals are captured by reference, which is fine
    // because the call ends within their scope.
    test::WhenModal<TTreeViewForm>([&](TTreeViewForm* w) {
      wizardMode = w->WizardMode();
      TTreeBox& b = w->OriTreeBox();
      b.FocusOnBranch(b.IndexOfOTUName("e"));
      b.MoveRoot();
      // In this mode the command for gene duplications ends the rooting and hands the tree back;
      // closing the window gives false and leaves Rooted null.
      if (finish)
        test::ClickThrough(w->menuBar(), "Search", {"Find Gene Duplications"});
      else
        w->close();
    });
    const bool rooted = OpenGeneDupsRootingWindow(request);
    EXPECT_TRUE(wizardMode);
    EXPECT_EQ(rooted, finish);
    if (!finish) {
      EXPECT_EQ(request.Rooted, nullptr);
      continue;
    }
    ASSERT_NE(request.Rooted, nullptr);
    const TTreeData& t = *request.Rooted;
    ASSERT_EQ(t.NoOfOTUs(), 5);
    // A binary tree of 5 tips has 2 * 5 - 1 = 9 nodes, and the root carries the last number.
    // GetNode counts inner nodes from 0, so the same root is the entry 5 - 2 = 3, the last of
    // four.
    EXPECT_EQ(request.ChosenRootNodeNo, 9);
    // The root's children: the tip e and the rest.
    const TNodeInfo root = t.GetNode(t.NoOfOTUs() - 2);
    const int e = trees.OTUNames.IndexOf("e");
    EXPECT_TRUE(root.des1 == e || root.des2 == e) << root.des1 << " " << root.des2;
  }
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// A search on the shown tree of an analysis window tells the window's analysis what it found: the gene
// tree was rooted, no species tree was used, one duplication and no speciation.
TEST_F(ExplorerCommands, GeneDuplicationsFoundOnAnAnalysisTreeReachItsAnalysis) {
  test::TAnsweringQtUI ui;
  auto list = std::make_unique<TTreeList>();
  ASSERT_TRUE(list->ImportFromNewick("((h1:1,h2:1):1,m1:1);", nullptr));
  auto info = std::make_unique<TAnalysisInfo>();
  info->InitialUsrOperation = dtdoNJTree;
  // Names and their count are taken from the list before it is moved into the analysis below;
  // after the move the pointer is null.
  info->MyOtuNames = list->OTUNames;
  info->NoOfSeqs = list->OTUNames.Count();
  info->SetMyOriTreeList(std::move(list));
  auto* w = new TTreeViewForm(nullptr, false, true);
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  w->SetAnalysisInfo(std::move(info));
  TTreeBox& b = w->OriTreeBox();
  b.isRooted = true;
  ASSERT_TRUE(b.SetSpeciesNames(TStringList{"h1=Homo", "h2=Homo", "m1=Mus"}));
  // A plain pointer to the analysis the session owns. It is null-checked here, and its
  // GeneDupsInfo must still be empty, so that what is found there later can only come from the
  // search.
  const TAnalysisInfo* a = w->Session().Analysis.get();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->GeneDupsInfo, nullptr);
  Click(w, "Search", "Find Gene Duplications");
  // A QPointer turns null by itself if the wizard is destroyed meanwhile, so the delete at the end
  // cannot free it twice.
  QPointer<TGDWizardForm> wizard = w->GeneDupWizardForm;
  ASSERT_NE(wizard, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(wizard));
  QTest::mouseClick(wizard->SkipSpTreeBtn, Qt::LeftButton);
  ASSERT_EQ(wizard->Step(), 5);
  QTest::mouseClick(wizard->LaunchAnalysisBtn, Qt::LeftButton);
  // The result arrives through the event loop, so events are processed until the tree carries a
  // duplication, for at most 10 seconds.
  ASSERT_TRUE(test::ProcessEventsUntil([&] { return b.GetNumGeneDups() > 0; }, 10000)) << Messages().size();
  ASSERT_NE(a->GeneDupsInfo, nullptr);
  EXPECT_TRUE(a->GeneDupsInfo->GeneTreeRooted);
  EXPECT_FALSE(a->GeneDupsInfo->UsedSpeciesTree);
  EXPECT_FALSE(a->GeneDupsInfo->SpeciesTreeRooted);
  // h1 and h2 both belong to Homo, so the node joining them is the one duplication.
  EXPECT_EQ(a->GeneDupsInfo->NumGeneDups, 1);
  EXPECT_EQ(a->GeneDupsInfo->NumSpeciations, 0);
  delete wizard.data();
}

// The search on the shown tree: the wizard opens on it with the species it has, and the flagged tree comes
// back into the window.
TEST_F(ExplorerCommands, GeneDuplicationsOfTheShownTreeComeBackIntoTheWindow) {
  test::TAnsweringQtUI ui;
  TTreeViewForm* w = Open("((h1:1,h2:1):1,m1:1);");
  TTreeBox& b = w->OriTreeBox();
  b.isRooted = true;
  ASSERT_TRUE(b.SetSpeciesNames(TStringList{"h1=Homo", "h2=Homo", "m1=Mus"}));
  Click(w, "Search", "Find Gene Duplications");
  QPointer<TGDWizardForm> wizard = w->GeneDupWizardForm;
  ASSERT_NE(wizard, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(wizard));
  EXPECT_EQ(wizard->Step(), 1) << "species known: the species tree is asked for next";
  ASSERT_NE(wizard->Wizard().GeneTreeList, nullptr);
  EXPECT_EQ(wizard->Wizard().GeneTreeList->GetNoOfOTUs(), 3);
  QTest::mouseClick(wizard->SkipSpTreeBtn, Qt::LeftButton);
  // Without a species tree the wizard goes straight from step 1 to step 5, where the search can be
  // launched.
  ASSERT_EQ(wizard->Step(), 5);
  QTest::mouseClick(wizard->LaunchAnalysisBtn, Qt::LeftButton);
  ASSERT_TRUE(test::ProcessEventsUntil([&] { return b.GetNumGeneDups() > 0; }, 10000)) << Messages().size();
  EXPECT_EQ(b.GetNumGeneDups(), 1);
  EXPECT_TRUE(b.Node(b.FindMrcaOfTaxa({"h1", "h2"}))->isGeneDup);
  EXPECT_TRUE(b.ShowGeneDupMarkers);
  delete wizard.data();

  // A search on a tree the wizard rooted itself shows its result in a new window.
  auto info = std::make_unique<TAnalysisInfo>();
  auto list = std::make_unique<TTreeList>();
  ASSERT_TRUE(list->ImportFromNewick("(m1:1,(h2:1,h1:1):1);", nullptr));
  TTreeData& flagged = *list->GetItems(0);
  // Marks the node that joins two tips. With 3 tips the inner nodes are numbers 3 and 4; GetNode
  // wants them counted from 0, while SetIsGeneDupEvent takes the full number. Only the pair of h2
  // and h1 has both children below 3, so exactly one node is flagged.
  for (int j = flagged.NoOfOTUs(); j < 2 * flagged.NoOfOTUs() - 1; ++j) {
    const TNodeInfo n = flagged.GetNode(j - flagged.NoOfOTUs());
    if (n.des1 < flagged.NoOfOTUs() && n.des2 < flagged.NoOfOTUs()) flagged.SetIsGeneDupEvent(j, true);
  }
  info->SetMyOriTreeList(std::move(list));
  // The first window is still open, so the one that shows the result is recognised by not being in
  // this list.
  const auto before = QApplication::topLevelWidgets();
  // The result goes through the tree display set-up, which makes its window as the program does.
  const TTreeExplorerFactory factory =
      SetTreeExplorerFactory([]() -> ITreeExplorerWindow* { return &(new TTreeViewForm())->Explorer(); });
  ShowGeneDupsTree(std::move(info));
  // The former factory is put back as soon as the window is made, so later code does not create
  // its windows through this test's lambda.
  SetTreeExplorerFactory(factory);
  TTreeViewForm* shown = nullptr;
  for (QWidget* t : QApplication::topLevelWidgets())
    if (auto* f = qobject_cast<TTreeViewForm*>(t); f && !before.contains(t)) shown = f;
  ASSERT_NE(shown, nullptr);
  TTreeBox& r = shown->OriTreeBox();
  EXPECT_EQ(r.GetNumGeneDups(), 1);
  EXPECT_TRUE(r.Node(r.FindMrcaOfTaxa({"h1", "h2"}))->isGeneDup);
}

}  // namespace tree_view_form_exports_test
}  // namespace kest
