/*
 * Tests of a tree explorer window, run as a user would work it: a Newick, NEXUS or session file is
 * opened, then menu items, tool buttons or points of the tree are clicked and the state of the
 * window and its tree boxes is read back. Two fixtures, one for the commands and one for opening
 * NEXUS files, clear the recorded messages before a test and close the leftover explorer windows
 * after it. Topologies are compared through Parse, which turns Newick text into sets of sorted
 * taxon names, so that drawing order does not matter and output files of other programs can serve
 * as the expected result. Tests that depend on the timed refresh of the actions replace the
 * window's clock with a counter of their own.
 */
#include <gtest/gtest.h>

#include <random>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QFontDialog>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "analysis/AnalysisInfo.h"
#include "analysis/TreePack.h"
#include "core/AppFlags.h"
#include "core/DataFileFormats.h"
#include "core/PrivateFolder.h"
#include "core/StringList.h"
#include "shell/ActiveData.h"
#include "shell/DataFileKind.h"
#include "shell/SessionTest.h"
#include "shell/WindowFactories.h"
#include "support/MenuClicks.h"
#include "support/ModalDriver.h"
#include "support/Screenshot.h"
#include "support/TestSupport.h"
#include "tree/PartitionList.h"
#include "tree/TreeList.h"
#include "treedraw/TreeBox.h"
#include "treedraw/ui/TreePictureFiles.h"
#include "treedraw/ui/TreePictureWidget.h"
#include "treedraw/ui/TreeQtCanvas.h"
#include "treeexplorer/TreeSessionFile.h"
#include "treeexplorer/ui/BootstrapFrame.h"
#include "treeexplorer/ui/TreeViewForm.h"
#include "treeexplorer/ui/TreeViewFormSideToolbar.h"

// The explorer's View, Subtree and Compute commands, its tools and the mouse, driven by clicks on its menus,
// tool bar and tree.
namespace kest {
// Named: the test programs compile their sources in batches, where anonymous namespaces merge.
namespace tree_view_form_view_test {

namespace fs = std::filesystem;

// The comma operator runs the installation while the program's static objects are initialized,
// before a test body starts. The constant exists only to have an initializer to hang the call on.
const bool kPictureServices = (InstallTreePictureServices(), true);

fs::path Rooting(const char* name) {
  return test::DataPath("treeexplorer/rooting") / name;
}

// Every rooted cluster of a Newick tree (2 .. n-1 taxa, sorted names joined by ","), with the length of
// the branch above it; tips are keyed by their name.
struct TParsed {
  // Holds tips as well as clusters: a tip is keyed by its name, a cluster by its joined names. A
  // branch written without a length has no entry.
  std::map<std::string, double> Lengths;
  std::set<std::string> Clusters;
};

// Walks the text once, keeping a stack of open parentheses. "((a:1,b:2):3,c:4);" gives the lengths
// a=1, b=2, "a,b"=3 and c=4 and the one cluster "a,b"; the outermost pair adds none. Tips must
// stand inside parentheses, since a name is put into the innermost open list.
TParsed Parse(const std::string& newick) {
  TParsed out;
  size_t i = 0;
  // One list of taxon names for each parenthesis not yet closed, the innermost at the back.
  std::vector<std::vector<std::string>> open;
  std::vector<std::string> last;
  // Reads the length that may follow a name or a closing parenthesis and leaves i behind it.
  // Without a ":" nothing is stored and i stays at the delimiter.
  auto length = [&](const std::string& key) {
    // Steps over a label between ")" and ":", such as a support value, which would otherwise be
    // read as a taxon name by the main loop.
    while (i < newick.size() && newick[i] != ':' && newick[i] != ',' && newick[i] != ')' && newick[i] != ';')
      ++i;
    if (i < newick.size() && newick[i] == ':') {
      size_t used = 0;
      out.Lengths[key] = std::stod(newick.substr(i + 1), &used);
      // stod reports how many characters it used: for ":0.25," that is 4, so i moves 5 on, past
      // the colon and the number, to the comma.
      i += 1 + used;
    }
  };
  // Takes the names by value, so sorting does not disturb the caller's list. Sorting makes the key
  // the same however the cluster is drawn: (b,a) and (a,b) both give "a,b".
  auto joined = [](std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    std::string s;
    for (const auto& n : names) s += (s.empty() ? "" : ",") + n;
    return s;
  };
  // Counted for the last loop, which drops a cluster holding the whole tree. "((a,b));" produces
  // the key "a,b"; its one comma plus 1 equals the 2 taxa, so it is erased.
  size_t taxa = 0;
  std::vector<std::string> all;
  while (i < newick.size() && newick[i] != ';') {
    const char c = newick[i];
    if (c == '(') {
      open.emplace_back();
      ++i;
    } else if (c == ',') {
      ++i;
    } else if (c == ')') {
      std::vector<std::string> names = open.back();
      open.pop_back();
      ++i;
      const std::string key = joined(names);
      // When the list just closed was the outermost one, there is no enclosing list to pass the
      // names to, and the group is the whole tree rather than a cluster.
      if (!open.empty()) {
        open.back().insert(open.back().end(), names.begin(), names.end());
        out.Clusters.insert(key);
      }
      length(key);
    } else {
      // A name runs up to the next of the five delimiters; quotes have no special meaning here, so
      // the fixtures need plain names.
      size_t j = i;
      while (j < newick.size() && std::string(":,();").find(newick[j]) == std::string::npos) ++j;
      const std::string name = newick.substr(i, j - i);
      i = j;
      open.back().push_back(name);
      all.push_back(name);
      ++taxa;
      length(name);
    }
  }
  // A tip's "cluster" and the whole tree are no clusters.
  for (auto it = out.Clusters.begin(); it != out.Clusters.end();)
    it = std::count(it->begin(), it->end(), ',') + 1 >= static_cast<long>(taxa) ? out.Clusters.erase(it)
                                                                                : std::next(it);
  return out;
}

// The peers' rooted clusters, one set per tree.
std::vector<std::set<std::string>> PeerClusters(const char* file) {
  std::ifstream in(Rooting(file));
  // Starts with one empty set, because a "//" line ends a tree rather than beginning one.
  std::vector<std::set<std::string>> trees(1);
  for (std::string line; std::getline(in, line);) {
    if (line == "//")
      trees.emplace_back();
    else if (!line.empty())
      trees.back().insert(line);
  }
  // The "//" after the last tree has opened one more set, which is removed here. A file must
  // therefore close its last tree with "//" too, or that tree would be the one removed.
  trees.pop_back();
  return trees;
}

// The rooted Newick export of the shown tree.
std::string Newick(TTreeBox& box) {
  std::string text;
  box.GetRootedNewickTreeNoBCL(text);
  return text;
}

// The bootstrap trees as partitions that keep their topologies, named as the original tree.
std::unique_ptr<TPartitionList> BootPartitions(const TTreeBox& ori) {
  std::ifstream in(Rooting("boot.nwk"));
  std::stringstream text;
  text << in.rdbuf();
  TTreeList trees;
  const TStringList names = ori.GetOTUNames();
  // The original tree's names go into the import with the text. A failed import is recorded by
  // EXPECT_TRUE, which lets the function run on, as ASSERT_TRUE cannot be used where a value is
  // returned.
  EXPECT_TRUE(ImportNewickAsking(trees, text.str(), &names));
  // Sized by the original tree's number of taxa, so the bootstrap file has to cover the same taxa.
  // The caller takes ownership and hands the list on to the bootstrap box.
  auto p = std::make_unique<TPartitionList>(ori.NoOfOTUs(), 10, false);
  p->OTUNames = trees.OTUNames;
  p->AddTreeList(trees, false);
  return p;
}

// (((t1,t2),t3),...,tn) with unit branch lengths.
std::string Caterpillar(int n) {
  // Each round wraps the text so far and adds one tip: n = 4 gives
  // "(((t1:1,t2:1):1,t3:1):1,t4:1);". With n below 3 the loop does not run and the two-taxon tree
  // comes back.
  std::string s = "(t1:1,t2:1)";
  for (int i = 3; i <= n; ++i) s = "(" + s + ":1,t" + std::to_string(i) + ":1)";
  return s + ";";
}

// The cast is unchecked, so it relies on the current view being a TTreePictureWidget. Callers need
// its viewport, the widget that receives the mouse events.
TTreePictureWidget* View(TTreeViewForm& w) {
  return static_cast<TTreePictureWidget*>(w.CurrentTreeView());
}

// A point of the view on node n's branch and on no node.
QPoint BranchPoint(TTreeViewForm& w, int n) {
  // Finds the point by asking the box's own hit test, row by row in viewport coordinates, instead
  // of computing it from the layout. Points that also hit a node are passed over, so the click is
  // sure to mean the branch.
  TTreeBox& b = *w.CurrentTreeBox();
  QWidget* vp = View(w)->viewport();
  for (int y = 0; y < vp->height(); ++y)
    for (int x = 0; x < vp->width(); x += 2)
      if (b.GetBranchAtPoint(x, y) == n && b.GetNodeAtPoint(x, y) == 0) return {x, y};
  // Records the failure without stopping the test; the caller then goes on with the point (0, 0).
  ADD_FAILURE() << "no point on branch " << n;
  return {};
}

// A point of the view on node n.
QPoint NodePoint(TTreeViewForm& w, int n) {
  // The same search as for a branch, but trying every column. The node must lie inside the visible
  // part of the picture, as nothing is scrolled to reach it.
  TTreeBox& b = *w.CurrentTreeBox();
  QWidget* vp = View(w)->viewport();
  for (int y = 0; y < vp->height(); ++y)
    for (int x = 0; x < vp->width(); ++x)
      if (b.GetNodeAtPoint(x, y) == n) return {x, y};
  // The message gives what is needed to see why nothing was hit. A node is expected at its own
  // position plus the margin minus the scroll offset, and the last number tells what the plain
  // scan finds at just that point.
  ADD_FAILURE() << "no point on node " << n << " at " << b.Node(n)->x << "," << b.Node(n)->y << " margins "
                << b.LeftMargin << "," << b.TopMargin << " scroll " << b.ScrollPos().x << ","
                << b.ScrollPos().y << " view " << vp->width() << "x" << vp->height() << " scan "
                << b.GetNodeAtPointByScan(b.Node(n)->x + b.LeftMargin - b.ScrollPos().x,
                                          b.Node(n)->y + b.TopMargin - b.ScrollPos().y);
  return {};
}

// Clicks the real button instead of triggering the action, so the button's presence and enabled
// state are tested too. It returns void because the ASSERT macros need that; a failed one leaves
// only this helper, and the calling test runs on.
void ClickToolbar(TTreeViewForm& w, const char* action) {
  auto* bar = w.findChild<QToolBar*>(QStringLiteral("ToolBar1"));
  ASSERT_NE(bar, nullptr);
  QWidget* button = bar->widgetForAction(w.Action(action));
  ASSERT_NE(button, nullptr) << action;
  ASSERT_TRUE(button->isEnabled()) << action;
  QTest::mouseClick(button, Qt::LeftButton);
}

// These items are toggles: a second call undoes the first. Tests that need a display switched on
// therefore look at its state before calling.
void Show(TTreeViewForm& w, const char* item) {
  test::ClickThrough(w.menuBar(), "View", {"Show/Hide", item});
}

// Opened windows belong to no test variable. They stay among the application's top-level widgets,
// where TearDown finds and closes them, so a test may open several and simply return.
class ExplorerViewCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    test::RecordingUI().Clear();
    // With an error code, remove_all reports a failure through ec instead of throwing, and the
    // result is deliberately not looked at: a folder that is not there is no reason to fail.
    std::error_code ec;
    // Settings kept by an earlier test's window would carry its styles and fonts over.
    fs::remove_all(GetPrivateFilePath("Private/Ini/"), ec);
    RegisterTreeExplorer();
  }
  void TearDown() override {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* t = qobject_cast<TTreeViewForm*>(w)) {
        // Session test mode is switched on just around the close and off again at once, so neither
        // the next window nor the next test starts in it.
        SetSessionTestMode(true);
        t->close();
        SetSessionTestMode(false);
      }
    // Objects given to deleteLater go away only when their DeferredDelete event is delivered.
    // Sending those events here removes them now, before the next test looks through the top-level
    // widgets.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // A Newick file opened as the main window's "Display Newick Trees" does.
  TTreeViewForm& Open(const fs::path& file) {
    // The windows present beforehand are remembered because opening returns only success, not the
    // window. The new explorer is the one absent from this set, which also works when the test
    // already has another one open.
    std::set<QWidget*> before;
    for (QWidget* w : QApplication::topLevelWidgets()) before.insert(w);
    EXPECT_TRUE(OpenInFileWindow(fwNewickTree, file.string()));
    TTreeViewForm* opened = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (!before.count(w) && qobject_cast<TTreeViewForm*>(w)) opened = static_cast<TTreeViewForm*>(w);
    EXPECT_NE(opened, nullptr);
    // A fixed size gives the hit searches and the size checks the same viewport to work in,
    // whatever size the window opened with.
    opened->resize(900, 700);
    // Synthetic clicks need a window that is on screen, so the call waits until it is exposed.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(opened));
    // Refreshes the actions at once, so their enabled and checked states fit the new tree before
    // the first click.
    opened->TreeActionListUpdate();
    return *opened;
  }
  TTreeViewForm& OpenText(const std::string& newick) {
    const fs::path file = test::MakeTempDir("explorer_cmds") / "tree.nwk";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before Open reads it.
    std::ofstream(file) << newick << "\n";
    return Open(file);
  }
  // The NJ tree with its bootstrap trees on a second tab.
  TTreeViewForm& OpenBootstrapWindow() {
    TTreeViewForm& w = Open(Rooting("nj.nwk"));
    // The partitions must be in the bootstrap box before the tabs are set up, since the second tab
    // is there for them.
    w.BootTreeBox().SetPartitionList(BootPartitions(w.OriTreeBox()));
    w.SetupTreeTabs();
    // The five trees, together with the original, make up the six cluster sets that the rooting
    // test reads from the peers' files.
    EXPECT_EQ(w.BootTreeBox().NoOfTrees(), 5);
    EXPECT_EQ(w.TreeTabControl()->count(), 2);
    return w;
  }
};

// The kinds of SVG elements and path commands a picture is made of.
std::multiset<std::string> SvgKinds(TTreeBox& box, const fs::path& file) {
  // The picture is written to a file and read back, so what is compared is the real SVG output.
  EXPECT_TRUE(box.SaveAsSVG(file.string()));
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  const QString svg = QString::fromStdString(s.str());
  // A multiset keeps the counts: two pictures made of the same kinds of elements still differ if
  // one has more lines than the other.
  std::multiset<std::string> kinds;
  static const QRegularExpression element(
      QStringLiteral("<(line|polyline|path|ellipse|circle|rect|polygon)\\b"));
  for (auto it = element.globalMatch(svg); it.hasNext();) kinds.insert(it.next().captured(1).toStdString());
  // Takes the d attribute of a path and counts its letters, so d="M0 0 L5 5" adds "path M" and
  // "path L" while the coordinates are ignored.
  static const QRegularExpression commands(QStringLiteral(" d=\"([^\"]*)\""));
  for (auto it = commands.globalMatch(svg); it.hasNext();)
    for (QChar c : it.next().captured(1))
      if (c.isLetter()) kinds.insert(std::string("path ") + c.toLatin1());
  return kinds;
}

TEST_F(ExplorerViewCommands, EachStyleDrawsItsOwnPictureAndRadiationNeedsLengths) {
  TTreeViewForm& w = Open(Rooting("nj.nwk"));
  TTreeBox& b = w.OriTreeBox();
  const fs::path dir = test::MakeTempDir("explorer_svg");
  // One row per style: the menu item to click, the action that must end up checked and the values
  // the box and the style button must then show. The order matters, because a later check picks
  // the curved picture by its index.
  const struct {
    const char* item;
    const char* action;
    TTreeStyle style;
    TBranchStyle branches;
    int image;
  } styles[] = {{"Straight", "ActionSlanted", tsTraditional, bsStraight, 139},
                {"Curved", "ActionCurved", tsTraditional, bsCurved, 140},
                {"Radiation", "ActionRadial", tsRadiation, bsCurved, 146},
                {"Circle", "ActionCircular", tsCircle, bsCurved, 153},
                {"Rectangular", "ActionRectangular", tsTraditional, bsRectangular, 147}};
  std::vector<std::multiset<std::string>> pictures;
  for (const auto& s : styles) {
    SCOPED_TRACE(s.item);
    test::ClickThrough(w.menuBar(), "View", {"Tree/Branch Style", s.item});
    EXPECT_EQ(b.TreeStyle(), s.style);
    // The branch style is compared only for the traditional tree; for radiation and circle the
    // table's value is a mere filler.
    if (s.style == tsTraditional) EXPECT_EQ(b.BranchStyle, s.branches);
    EXPECT_EQ(w.TreeStyleButtonImage(), s.image);
    EXPECT_TRUE(w.Action(s.action)->isChecked());
    pictures.push_back(SvgKinds(b, dir / (std::string(s.item) + ".svg")));
    EXPECT_FALSE(pictures.back().empty());
  }
  // Compares each picture with the later ones, 10 pairs for 5 styles. Equal multisets would mean
  // that two commands drew the same kinds of shapes in the same numbers.
  for (size_t i = 0; i < pictures.size(); ++i)
    for (size_t j = i + 1; j < pictures.size(); ++j)
      EXPECT_NE(pictures[i], pictures[j]) << styles[i].item << " and " << styles[j].item << " draw alike";
  EXPECT_TRUE(pictures[1].count("path C")) << "curved branches are Bezier curves";
  // Each style has a key of its own in the menu.
  QMenu* menu = w.findChild<QMenu*>(QStringLiteral("TreeStyleMenu"));
  ASSERT_NE(menu, nullptr);
  std::map<QChar, QString> keys;
  for (QAction* a : menu->actions()) {
    // The accelerator is the character after "&": in "Cur&ved" the index is 3 and the key is "v".
    // An item without one fails the test here.
    const int amp = a->text().indexOf('&');
    ASSERT_GE(amp, 0) << a->text().toStdString();
    const QChar key = a->text().at(amp + 1).toLower();
    // emplace refuses a key already present and keeps the first text, so the message can name both
    // items.
    EXPECT_TRUE(keys.emplace(key, a->text()).second)
        << a->text().toStdString() << " shares its key with " << keys[key].toStdString();
  }

  // Topology only returns a radiation tree to the rectangular style.
  test::ClickThrough(w.menuBar(), "View", {"Tree/Branch Style", "Radiation"});
  // Makes sure the tree really is a radiation tree, or the return to the rectangular style below
  // would prove nothing.
  ASSERT_EQ(b.TreeStyle(), tsRadiation);
  test::ClickThrough(w.menuBar(), "View", {"Toggle Scaling of Tree"});
  EXPECT_TRUE(b.ShowTopologyOnly());
  EXPECT_EQ(b.TreeStyle(), tsTraditional);
  EXPECT_EQ(b.BranchStyle, bsRectangular);

  // Without branch lengths radiation is not offered, and the command changes nothing.
  TTreeViewForm& bare = OpenText("((a,b),(c,d),(e,f));");
  EXPECT_FALSE(bare.Action("ActionRadial")->isEnabled());
  // Triggers the action directly, as no click could reach a disabled menu item; the style must
  // stay as it was even so.
  bare.Action("ActionRadial")->trigger();
  EXPECT_EQ(bare.OriTreeBox().TreeStyle(), tsTraditional);
}

// Alt and a letter picks one item of an open menu: no two items of one menu of the explorer underline the
// same letter.
TEST_F(ExplorerViewCommands, NoTwoItemsOfOneMenuShareTheirAcceleratorLetter) {
  TTreeViewForm& w = Open(Rooting("nj.nwk"));
  std::vector<std::string> clashes;
  // A std::function, because the lambda calls itself for the submenus and needs a name it can
  // capture by reference.
  std::function<void(QMenu*, const QString&)> walk = [&](QMenu* menu, const QString& path) {
    // A new map for each menu: the same letter may be used again in a submenu, since only one
    // menu's items compete for a key.
    std::map<QChar, QString> letters;
    for (QAction* a : menu->actions()) {
      // Separators and hidden items cannot be picked, so they take no letter away from the others.
      if (a->isSeparator() || !a->isVisible()) continue;
      const QString text = a->text();
      const int at = text.indexOf('&');
      // "&&" stands for a literal ampersand and underlines nothing, and an "&" at the very end has
      // no letter after it. Only the first "&" of a text is looked at.
      if (at >= 0 && at + 1 < text.size() && text[at + 1] != '&') {
        // Letters are compared in lower case, as the keyboard choice does not distinguish "&Save"
        // from "&sort".
        auto [it, fresh] = letters.emplace(text[at + 1].toLower(), text);
        if (!fresh) clashes.push_back((path + ": " + it->second + " / " + text).toStdString());
      }
      if (a->menu()) walk(a->menu(), path + " > " + QString(text).remove('&'));
    }
  };
  for (QAction* top : w.menuBar()->actions())
    if (top->menu()) walk(top->menu(), QString(top->text()).remove('&'));
  // Comparing with an empty list, rather than failing at the first clash, makes one run print all
  // the clashing pairs with their menu paths.
  const std::vector<std::string> none;
  EXPECT_EQ(clashes, none);
}

TEST_F(ExplorerViewCommands, NodeIdsAndSupportsExcludeEachOther) {
  TTreeViewForm& w = Open(Rooting("nj.nwk"));
  TTreeBox& b = w.OriTreeBox();
  // Clicks only if the supports are hidden, because the toggle would otherwise switch them off and
  // the test would start from the wrong state.
  if (!b.ShowStats()) Show(w, "Toggle Display of Node Stats");
  ASSERT_TRUE(b.ShowStats());
  Show(w, "Toggle Display of Node IDs");
  EXPECT_TRUE(b.ShowNodeIds());
  EXPECT_FALSE(b.ShowStats());
  EXPECT_FALSE(w.Action("ActionBranchInfoDisplay")->isChecked());
  // The clock stands still at 0, so from here on no 500 ms pass between two updates of the
  // actions.
  w.SetActionUpdateClock([] { return int64_t{0}; });
  Show(w, "Toggle Display of Node Stats");
  EXPECT_TRUE(b.ShowStats());
  EXPECT_FALSE(b.ShowNodeIds());
  EXPECT_FALSE(w.Action("ActionNodeIdsDisplay")->isChecked());
  Show(w, "Toggle Display of Branch Lengths");
  EXPECT_TRUE(b.ShowBLen());
  EXPECT_TRUE(b.ShowStats()) << "branch lengths are no node information";
}

// The Developer menu's mean-BCL display: shown only in developer mode; turning it on shows supports as values
// (negative ones too), leaves the range display and picks "Frequency" in the bootstrap frame.
TEST_F(ExplorerViewCommands, MeanBclValuesReplaceTheSupportRanges) {
  // The flag is on only while the window is opened and is reset right after it, so later tests are
  // not affected. The menu has to stay visible although the flag is off again by the time it is
  // checked.
  SetIsDeveloper(true);
  TTreeViewForm& w = Open(Rooting("nj.nwk"));
  SetIsDeveloper(false);
  TTreeBox& b = w.OriTreeBox();
  QAction* developer = nullptr;
  // Looked up by object name, which does not depend on the menu's visible text.
  for (QAction* a : w.menuBar()->actions())
    if (a->menu() && a->menu()->objectName() == QLatin1String("DeveloperMenu")) developer = a;
  ASSERT_NE(developer, nullptr);
  EXPECT_TRUE(developer->isVisible());
  // Switched on first, so that finding the range display off later shows that the command did it.
  b.SetShowStatsRange(true);
  QAction* mean = w.Action("DisplayNetBootstrapAction");
  ASSERT_NE(mean, nullptr);
  // Enabled only for a subsampling session with ranges (the rule table's case); the command itself here.
  mean->setEnabled(true);
  test::ClickThrough(w.menuBar(), "Developer", {"Show Mean BCL Values"});
  EXPECT_TRUE(mean->isChecked());
  EXPECT_TRUE(b.DisplayNetBootstrap());
  EXPECT_TRUE(b.AllowNegativeStats);
  EXPECT_TRUE(w.Action("AllowNegativeStatsAction")->isChecked());
  EXPECT_FALSE(b.ShowStatsRange());
  EXPECT_TRUE(b.ShowStats());
  EXPECT_EQ(w.SideToolbar().BootstrapFrame->StatTypeComboBox->currentText(), "Frequency");
  test::ClickThrough(w.menuBar(), "Developer", {"Show Mean BCL Values"});
  EXPECT_FALSE(b.DisplayNetBootstrap());
  EXPECT_TRUE(b.ShowStats()) << "turning it off leaves the supports";
}

TEST_F(ExplorerViewCommands, ToolsArmWithoutAFocusAndTheSameCommandDisarms) {
  TTreeViewForm& w = Open(Rooting("nj.nwk"));
  TTreeBox& b = w.OriTreeBox();
  // The tools are armed with nothing focused, so the click has no branch or node at hand to act
  // on.
  b.ClearFocus();
  const struct {
    const char* action;
    // The value ToolCursorIndex must report while the tool is armed; 0 stands for the plain
    // pointer.
    int cursor;
  } tools[] = {{"ActionFlip", 3}, {"ActionSwap", 2}, {"ActionCompress", 1}, {"ActionRootOnBranch", 4}};
  for (const auto& t : tools) {
    SCOPED_TRACE(t.action);
    ClickToolbar(w, t.action);
    EXPECT_EQ(w.ToolCursorIndex(), t.cursor);
    EXPECT_EQ(w.CurrentToolAction(), w.Action(t.action));
    EXPECT_TRUE(w.Action(t.action)->isChecked());
    EXPECT_FALSE(w.Action("ActionPoint")->isChecked());
    // A cursor made from a picture reports the shape BitmapCursor, so this shows that the viewport
    // itself took the tool's cursor.
    EXPECT_EQ(View(w)->viewport()->cursor().shape(), Qt::BitmapCursor);
    ClickToolbar(w, t.action);
    EXPECT_EQ(w.ToolCursorIndex(), 0);
    EXPECT_EQ(w.CurrentToolAction(), w.Action("ActionPoint"));
    EXPECT_TRUE(w.Action("ActionPoint")->isChecked());
    EXPECT_FALSE(w.Action(t.action)->isChecked());
  }
  // An armed flip tool mirrors the clicked cluster and stays armed.
  const std::string before = Newick(b);
  ClickToolbar(w, "ActionFlip");
  // The order of two tips is read from their positions in the Newick text. A flip of their common
  // node must reverse it, whichever came first.
  const bool t3First = before.find("t3") < before.find("t4");
  QTest::mouseClick(View(w)->viewport(), Qt::LeftButton, {}, NodePoint(w, b.FindMrcaOfNames("t3", "t4")));
  const std::string after = Newick(b);
  EXPECT_EQ(after.find("t3") < after.find("t4"), !t3First) << after;
  // Parse sorts the names within a cluster, so the sets of a mirrored tree are equal, while a
  // changed grouping would differ.
  EXPECT_EQ(Parse(after).Clusters, Parse(before).Clusters) << "a flip keeps the topology";
  EXPECT_EQ(w.CurrentToolAction(), w.Action("ActionFlip"));
  // The compress tool compresses the clicked cluster.
  b.ClearFocus();
  ClickToolbar(w, "ActionCompress");
  ASSERT_EQ(w.CurrentToolAction(), w.Action("ActionCompress"));
  // The node is looked up before the click, and the same index is used for the check after it.
  const int pair = b.FindMrcaOfNames("t5", "t6");
  QTest::mouseClick(View(w)->viewport(), Qt::LeftButton, {}, NodePoint(w, pair));
  EXPECT_TRUE(b.Node(pair)->compressed);
}

// n tips joined at random (fixed seed) with lengths 0.05 .. 0.5, as Newick.
std::string RandomJoinsNewick(int n, unsigned seed) {
  // A fixed seed repeats the tree from run to run. The results of shuffle and of the distribution
  // are left to the standard library, so another library may build a different tree from the same
  // seed.
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> len(0.05, 0.5);
  std::vector<std::string> open;
  for (int i = 1; i <= n; ++i) open.push_back("t" + std::to_string(i));
  auto withLength = [&](const std::string& s) { return s + ":" + std::to_string(len(rng)); };
  // Each round replaces two open groups by one: 150 tips take 148 rounds. The last two groups are
  // joined after the loop, because the root has no branch above it and gets no length. At least 2
  // tips are needed.
  while (open.size() > 2) {
    std::shuffle(open.begin(), open.end(), rng);
    const std::string a = open.back();
    open.pop_back();
    // The right side is built completely before the assignment, so the old last group is still
    // read when it becomes part of the new one.
    open.back() = "(" + withLength(a) + "," + withLength(open.back()) + ")";
  }
  return "(" + withLength(open[0]) + "," + withLength(open[1]) + ");";
}

// In the radiation and circle pictures a click on an inner branch focuses that branch, found among the few
// branches near the click: far fewer tried than the walk over every node tries for the same point.
TEST_F(ExplorerViewCommands, ClicksOnRadiationAndCircleBranchesFocusThemFromTheIndex) {
  TTreeViewForm& w = OpenText(RandomJoinsNewick(150, 3));
  TTreeBox& b = w.OriTreeBox();
  for (const char* item : {"Radiation", "Circle"}) {
    SCOPED_TRACE(item);
    test::ClickThrough(w.menuBar(), "View", {"Tree/Branch Style", item});
    QWidget* vp = View(w)->viewport();
    int clicked = 0;
    // Looks for three inner branches on a coarse grid. Both loops also test the counter, so the
    // search ends as soon as the third one is clicked.
    for (int y = 2; y < vp->height() && clicked < 3; y += 7)
      for (int x = 2; x < vp->width() && clicked < 3; x += 3) {
        // The plain walk over the nodes gives the expected answer, against which the lookup made
        // by the click is judged.
        const int n = b.GetBranchAtPointByScan(x, y);
        // 0 and the tips' numbers are skipped, so only inner branches are left, and so are points
        // on a node, where a click would mean the node.
        if (n <= b.NoOfOTUs() || b.GetNodeAtPointByScan(x, y) != 0) continue;
        // Must be read before the click, whose own lookup replaces the count.
        const int walked = b.BranchTestsOfLastHit();
        QTest::mouseClick(vp, Qt::LeftButton, {}, QPoint(x, y));
        EXPECT_TRUE(b.BranchFocused) << x << "," << y;
        EXPECT_EQ(b.FocusIndex, n) << x << "," << y;
        // The click may use less than a quarter of the walk's tests: if the walk made 298, at most
        // 74 are allowed.
        EXPECT_LT(4 * b.BranchTestsOfLastHit(), walked) << x << "," << y;
        ++clicked;
        // Together with the loop's step of 7 the next search starts 67 pixels lower, so the three
        // clicks are spread over the picture.
        y += 60;
        break;
      }
    // Without this count the test would pass even if no branch had been found to click on.
    EXPECT_EQ(clicked, 3);
  }
}

TEST_F(ExplorerViewCommands, BalancedOrderSwitchedOffKeepsTheOrder) {
  // The input order puts the subtree of five taxa between two single tips, so sorting by shape
  // changes the text and the two orders can be told apart.
  TTreeViewForm& w = OpenText("(a:1,((b:1,c:1):1,(d:1,(e:1,f:1):1):1):1,g:1);");
  TTreeBox& b = w.OriTreeBox();
  test::ClickThrough(w.menuBar(), "View", {"Sort Tree for Balanced Shape"});
  EXPECT_TRUE(w.Action("ActionBalancedTree")->isChecked());
  EXPECT_FALSE(w.Action("ActionInputOrderTree")->isChecked());
  const std::string balanced = Newick(b);
  test::ClickThrough(w.menuBar(), "View", {"Sort Tree by Input Order"});
  EXPECT_FALSE(w.Action("ActionBalancedTree")->isChecked());
  const std::string input = Newick(b);
  EXPECT_NE(input, balanced);
  test::ClickThrough(w.menuBar(), "View", {"Sort Tree for Balanced Shape"});
  EXPECT_EQ(Newick(b), balanced);
  // This is the second click in a row on the same item: it takes the check away but does not bring
  // the input order back.
  test::ClickThrough(w.menuBar(), "View", {"Sort Tree for Balanced Shape"});
  EXPECT_FALSE(w.Action("ActionBalancedTree")->isChecked());
  EXPECT_EQ(Newick(b), balanced) << "switching the order off leaves the tree as it is";
}

TEST_F(ExplorerViewCommands, TaxonFontsKeepIndividualSubtreeFontsAndCancelChangesNothing) {
  TTreeViewForm& w = Open(Rooting("nj.nwk"));
  TTreeBox& b = w.OriTreeBox();
  // A copy taken before the changes, to compare with after the cancelled dialog.
  const TTreeFont start = b.OTUFont;
  TNodeAttrib own;
  own.Name = "own";
  own.Font = {"Courier", 17, 0x0000FF, fsItalic};
  const int ownNode = b.FindMrcaOfNames("t5", "t6");
  b.SetSubtreeAttrib(own, ownNode);
  TNodeAttrib follows;
  follows.Name = "follows";
  // Equal to the taxon font at this moment; this equality is all that sets the subtree apart from
  // the one with a font of its own.
  follows.Font = b.OTUFont;
  const int followNode = b.FindMrcaOfNames("t3", "t4");
  b.SetSubtreeAttrib(follows, followNode);

  // Has to be set up before the click: the command opens a modal dialog and does not return until
  // the dialog is closed.
  test::WhenModal<QFontDialog>([](QFontDialog* d) { d->reject(); });
  test::ClickThrough(w.menuBar(), "View", {"Fonts", "Taxon Name Font"});
  EXPECT_EQ(b.OTUFont, start) << "a cancelled dialog changes nothing";

  test::WhenModal<QFontDialog>([](QFontDialog* d) {
    QFont f = d->currentFont();
    f.setPointSize(21);
    d->setCurrentFont(f);
    d->accept();
  });
  test::ClickThrough(w.menuBar(), "View", {"Fonts", "Taxon Name Font"});
  EXPECT_EQ(b.OTUFont.Size, 21);
  TNodeAttrib got;
  ASSERT_TRUE(b.GetSubtreeAttrib(got, ownNode));
  EXPECT_EQ(got.Font, own.Font) << "a font set on its own stays";
  ASSERT_TRUE(b.GetSubtreeAttrib(got, followNode));
  EXPECT_EQ(got.Font, b.OTUFont) << "a font that followed the taxon font follows it";
  // Entry 0 of the list follows the taxon font, so it is not the "own" attribute, although that
  // one was set first.
  EXPECT_EQ(b.SubtreeAttribList().Items(0)->Font, b.OTUFont);
}

// Whatever font the canvas last held, the picture fits the long name in the taxon font, and no more.
TEST_F(ExplorerViewCommands, ThePictureIsAsWideAsTheLongestNameInItsOwnFont) {
  TTreeViewForm& w = OpenText("(a_taxon_with_a_rather_long_name:1,b:1,(c:1,d:1):1);");
  TTreeBox& b = w.OriTreeBox();
  auto choose = [&](const char* item, int size) {
    // The size is captured by value, so the callback keeps its own copy and needs nothing of the
    // lambda's frame when the dialog appears.
    test::WhenModal<QFontDialog>([size](QFontDialog* d) {
      QFont f = d->currentFont();
      f.setPointSize(size);
      d->setCurrentFont(f);
      d->accept();
    });
    test::ClickThrough(w.menuBar(), "View", {"Fonts", item});
  };
  choose("Taxon Name Font", 24);
  // Drawing the scale bar leaves its large font on the canvas; the support font then lays the tree out.
  choose("Scale Bar Font", 48);
  choose("Branch Information Font", 10);
  const TNode* v = b.Node(1);
  ASSERT_EQ(b.GetNodeAttrib(v)->Font.Size, 24);
  // A fresh canvas does the measuring, so no font left behind by drawing can influence the
  // expected width.
  TQtTreeCanvas own;
  own.SetFont(b.GetNodeAttrib(v)->Font);
  // The name starts one space after the tip, so its right end is the left margin plus the tip's x
  // plus the width of the space and the name.
  const int nameEnd = b.LeftMargin + v->x + own.TextWidth(" " + v->name);
  EXPECT_GE(b.ExtentWidth, nameEnd);
  // The extent has to lie between the name's end and 50 more: with the end at 700, from 700 to
  // 750. Measuring in the 48 point font would overshoot, in the 10 point font fall short.
  EXPECT_LE(b.ExtentWidth, nameEnd + 50) << "a right margin of 40 and the branch's end";
}

TEST_F(ExplorerViewCommands, TheActionUpdateRunsAtMostOncePer500Milliseconds) {
  TTreeViewForm& w = Open(Rooting("nj.nwk"));
  int64_t now = 10000;
  w.SetActionUpdateClock([&now] { return now; });
  TTreeBox& b = w.OriTreeBox();
  // Runs at 10000 on the test's clock and so starts the interval measured below.
  w.TreeActionListUpdate();
  ASSERT_FALSE(w.Action("ActionTopology")->isChecked());
  // Set on the box itself, not by the command, so the action's check can change only through an
  // update.
  b.SetShowTopologyOnly(true);
  // 10499 is 499 ms after the last update and must be refused; one more millisecond makes it 500,
  // which is let through. The refused call must not restart the interval.
  now += 499;
  w.TreeActionListUpdate();
  EXPECT_FALSE(w.Action("ActionTopology")->isChecked()) << "no second update within 500 ms";
  now += 1;
  w.TreeActionListUpdate();
  EXPECT_TRUE(w.Action("ActionTopology")->isChecked());
  // The time-tree commands whose engines are missing stay disabled.
  for (const char* name : {"ActionRecalibrateVaduzaze", "DedurodaAction"})
    EXPECT_FALSE(w.Action(name)->isEnabled()) << name;
}

TEST_F(ExplorerViewCommands, DrawingLargeTreesSuspendsTheActionsFrom101Taxa) {
  // The two sizes on either side of the limit: 100 taxa leave the actions running, 101 suspend
  // them.
  for (const auto& [taxa, suspended] : std::vector<std::pair<int, bool>>{{100, false}, {101, true}}) {
    TTreeViewForm& w = OpenText(Caterpillar(taxa));
    int64_t now = 0;
    w.SetActionUpdateClock([&now] { return now; });
    w.TreeActionListUpdate();
    ASSERT_FALSE(w.ActionListSuspended());
    // Laying out the tree is what suspends the actions; the assertion above shows they were
    // running before.
    w.OriTreeBox().BuildTree();
    EXPECT_EQ(w.ActionListSuspended(), suspended) << taxa;
    EXPECT_FALSE(w.DrawingFlag()) << "the flag lasts one drawing";
    // Progress is shown only for the largest trees.
    w.OriTreeBox().OnProgress(60);
    // A progress of 60 is reported, but the bar stays at 0, as both sizes are far below the one
    // from which progress is shown.
    EXPECT_EQ(w.DrawProgressBar()->value(), 0);
    // Moves the clock on by a full interval; an earlier update would be refused and the actions
    // would stay suspended.
    now += 500;
    w.TreeActionListUpdate();
    EXPECT_FALSE(w.ActionListSuspended()) << "the next update resumes the actions";
  }
}

// Rooted on a tip's branch the bootstrap trees are rooted on that tip's branch; rooted on an inner branch
// they are rooted on the taxa of the root's side; trees shown later by number are rooted the same way.
TEST_F(ExplorerViewCommands, TheRootToolRootsTheTreeAndTheBootstrapTreesAsThePeersDo) {
  const struct {
    const char* fixture;
    // The taxa on the clicked branch's side of the root, which must also come back as the
    // outgroup.
    std::vector<std::string> side;
  } cases[] = {{"dendropy_rooted_tip.txt", {"t4"}}, {"dendropy_rooted_inner.txt", {"t5", "t6"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    TTreeViewForm& w = OpenBootstrapWindow();
    TTreeBox& ori = w.OriTreeBox();
    ClickToolbar(w, "ActionRootOnBranch");
    ASSERT_EQ(w.ToolCursorIndex(), 4);
    // A single taxon is a tip and is found by its name; for several taxa the branch is the one
    // above their most recent common ancestor.
    const int node = c.side.size() == 1 ? ori.IndexOfOTUName(c.side[0]) : ori.FindMrcaOfTaxa(c.side);
    QTest::mouseClick(View(w)->viewport(), Qt::LeftButton, {}, BranchPoint(w, node));
    EXPECT_EQ(w.CurrentToolAction(), w.Action("ActionPoint")) << "one rooting, then the pointer";
    const auto expected = PeerClusters(c.fixture);
    // Entry 0 is the original tree and entries 1 to 5 are the bootstrap trees, so the tree numbers
    // below serve directly as indices.
    ASSERT_EQ(expected.size(), 6u);
    EXPECT_EQ(Parse(Newick(ori)).Clusters, expected[0]) << Newick(ori);
    EXPECT_EQ(w.OutgroupNames(), c.side);
    // The bootstrap tree on show was rooted with the original.
    EXPECT_EQ(Parse(Newick(w.BootTreeBox())).Clusters, expected[1]);
    w.TreeTabControl()->setCurrentIndex(1);
    ASSERT_EQ(w.CurrentTreeBox(), &w.BootTreeBox());
    // Counts down from 5 so that the first tree shown is not the one already on display when the
    // root was set; it has to be rooted as it is loaded.
    for (int i = 5; i >= 1; --i) {
      SCOPED_TRACE(i);
      w.ShowTreeNumber(i);
      EXPECT_EQ(Parse(Newick(w.BootTreeBox())).Clusters, expected[static_cast<size_t>(i)]);
    }
  }
}

TEST_F(ExplorerViewCommands, MidpointRootingEqualsThePeersAndTurningItOffKeepsIt) {
  TTreeViewForm& w = Open(Rooting("nj.nwk"));
  TTreeBox& b = w.OriTreeBox();
  test::ClickThrough(w.menuBar(), "View", {"Root on Midpoint"});
  ASSERT_TRUE(w.Action("ActionRootOnMidpoint")->isChecked());
  std::ifstream in(Rooting("phangorn_midpoint.nwk"));
  std::string peerText;
  // Only the first line of the file is read, so the peer's tree must stand on one line.
  std::getline(in, peerText);
  const TParsed peer = Parse(peerText), ours = Parse(Newick(b));
  EXPECT_EQ(ours.Clusters, peer.Clusters) << Newick(b);
  // With equal sizes, finding each of the peer's keys in our map below proves that both hold the
  // same branches.
  ASSERT_EQ(ours.Lengths.size(), peer.Lengths.size());
  for (const auto& [key, length] : peer.Lengths) {
    ASSERT_TRUE(ours.Lengths.count(key)) << key;
    // The lengths are sums and halves of decimal fractions, printed and read again, so they are
    // compared with a tolerance instead of exactly.
    EXPECT_NEAR(ours.Lengths.at(key), length, 1e-9) << key;
  }
  const std::string rooted = Newick(b);
  test::ClickThrough(w.menuBar(), "View", {"Root on Midpoint"});
  EXPECT_FALSE(w.Action("ActionRootOnMidpoint")->isChecked());
  EXPECT_EQ(Newick(b), rooted) << "turning midpoint rooting off keeps the rooting";
}

TEST_F(ExplorerViewCommands, DragToResizeStepsAndItsLimits) {
  TTreeViewForm& w = OpenText(Caterpillar(20));
  TTreeBox& b = w.OriTreeBox();
  ClickToolbar(w, "ActionResize");
  ASSERT_TRUE(w.IsResizeMode());
  QWidget* vp = View(w)->viewport();
  const int start = b.PixelsPerOTU();
  const QPoint press(300, 300);
  QTest::mousePress(vp, Qt::LeftButton, {}, press);
  // A move event is caused by no button, hence NoButton, but has to list the left button as held
  // for it to count as a drag. sendEvent delivers it at once, so the result can be read on the
  // next line.
  auto move = [vp](QPoint p) {
    QMouseEvent e(QEvent::MouseMove, p, vp->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(vp, &e);
  };
  // 3 across and 4 down is a distance of 5 pixels from the press.
  move(press + QPoint(3, 4));
  EXPECT_EQ(b.PixelsPerOTU(), start) << "within the dead zone";
  // 30 pixels down would allow far more, but a single move adds no more than 4 pixels per taxon.
  move(press + QPoint(0, 30));
  EXPECT_EQ(b.PixelsPerOTU(), start + 4) << "at most 4 a step";
  int last = b.PixelsPerOTU();
  // Drags upwards in 69 moves of 10 pixels, beyond the viewport's upper edge. The spacing must
  // shrink by no more than 4 at a time and stop at 1.
  for (int y = 290; y > -400; y -= 10) {
    move(QPoint(300, y));
    EXPECT_LE(std::abs(b.PixelsPerOTU() - last), 4);
    EXPECT_GE(b.PixelsPerOTU(), 1);
    last = b.PixelsPerOTU();
  }
  EXPECT_EQ(b.PixelsPerOTU(), 1);
  EXPECT_GT(w.DragRebuilds(), 10) << "a small tree is laid out at every step";
  QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(300, -400));
  EXPECT_FALSE(w.IsResizeMode()) << "the end of the drag ends resize mode";
  EXPECT_EQ(w.CurrentToolAction(), w.Action("ActionPoint"));

  // A circle's radius never drops to 0 or below.
  test::ClickThrough(w.menuBar(), "View", {"Tree/Branch Style", "Circle"});
  ClickToolbar(w, "ActionResize");
  const int radius = b.Radius;
  QTest::mousePress(vp, Qt::LeftButton, {}, press);
  // A move by the whole radius would leave nothing of the circle, so it is ignored and the radius
  // stays.
  move(press - QPoint(radius, radius));
  EXPECT_EQ(b.Radius, radius);
  move(press - QPoint(radius / 2, 0));
  // The refused move did not count, so the half radius is taken off the starting value. The
  // expression allows for odd numbers: 101 / 2 is 50, which leaves 51.
  EXPECT_EQ(b.Radius, radius - radius / 2);
  QTest::mouseRelease(vp, Qt::LeftButton, {}, press);
}

TEST_F(ExplorerViewCommands, ALargeTreeIsLaidOutOnceAtTheEndOfTheDrag) {
  // 10,000 taxa in pairs of pairs, so the tree is shallow.
  std::vector<std::string> level;
  for (int i = 1; i <= 10000; ++i) level.push_back("t" + std::to_string(i) + ":1");
  // Joins neighbours level by level: 10000, 5000, 2500, 1250, 625, 313 and so on, down to one
  // after 14 rounds. A caterpillar of this size would be nested nearly 10,000 deep.
  while (level.size() > 1) {
    std::vector<std::string> up;
    for (size_t i = 0; i + 1 < level.size(); i += 2)
      up.push_back("(" + level[i] + "," + level[i + 1] + "):1");
    // With an odd number the last group has no partner and moves up unchanged; dropping it would
    // lose its taxa.
    if (level.size() % 2) up.push_back(level.back());
    level = up;
  }
  TTreeViewForm& w = OpenText(level[0] + ";");
  ClickToolbar(w, "ActionResize");
  QWidget* vp = View(w)->viewport();
  QTest::mousePress(vp, Qt::LeftButton, {}, QPoint(100, 100));
  for (int y = 110; y < 200; y += 10) {
    QMouseEvent e(QEvent::MouseMove, QPoint(100, y), vp->mapToGlobal(QPoint(100, y)), Qt::NoButton,
                  Qt::LeftButton, {});
    QApplication::sendEvent(vp, &e);
  }
  // Nine moves have been sent, from y = 110 to 190, and none of them may lay the tree out; the
  // release below does it once.
  EXPECT_EQ(w.DragRebuilds(), 0);
  QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(100, 200));
  EXPECT_EQ(w.DragRebuilds(), 1);
}

TEST_F(ExplorerViewCommands, ARightClickOnANameEnablesRenamingAndThePopupActs) {
  TTreeViewForm& w = Open(Rooting("nj.nwk"));
  TTreeBox& b = w.OriTreeBox();
  const int t2 = b.IndexOfOTUName("t2");
  const TRect at = b.GetNamePosition(t2);
  QPoint name;
  // Tries points around the reported position, from 2 pixels above it to 14 below and up to 20 to
  // the right, until the box itself says that the name is hit. This keeps the test independent of
  // the font's exact height.
  for (int dy = -2; dy <= 14 && name.isNull(); ++dy)
    for (int dx = 0; dx <= 20 && name.isNull(); ++dx)
      if (b.NameHitTest(at.Left + dx, at.Top + dy)) name = QPoint(at.Left + dx, at.Top + dy);
  ASSERT_FALSE(name.isNull());
  // Clears the focus first, so the name focus checked below can only come from the right click.
  b.ClearFocus();
  QWidget* vp = View(w)->viewport();
  auto* popup = w.findChild<QMenu*>(QStringLiteral("TreePopupMenu"));
  ASSERT_NE(popup, nullptr);
  QTest::mouseClick(vp, Qt::RightButton, {}, name);
  EXPECT_TRUE(b.IsNameFocused());
  EXPECT_TRUE(w.Action("ActionEditTaxonName")->isEnabled());
  EXPECT_TRUE(popup->isVisible());
  // Hidden before the second click, so that seeing it visible afterwards means it was opened
  // again.
  popup->hide();
  QTest::mouseClick(vp, Qt::RightButton, {}, BranchPoint(w, b.FindMrcaOfNames("t5", "t6")));
  // The click on a branch takes the focus away from the name, and renaming has to be disabled with
  // it.
  EXPECT_FALSE(w.Action("ActionEditTaxonName")->isEnabled());
  ASSERT_TRUE(popup->isVisible());
  // The deprecated clock command fails with its message.
  QAction* clock = w.Action("ActionMolecularClock");
  // Clicks the item's own rectangle within the popup, so the command runs the way a user's choice
  // would run it.
  QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(clock).center());
  EXPECT_EQ(test::RecordingUI().LastText(), "The molecular clock action is deprecated");
}

// A tree read from a Newick file is locked against timing in the window: the wizard is the way there.
TEST_F(ExplorerViewCommands, ATreeFromANewickFileOffersNoDatedTree) {
  TTreeViewForm& w = Open(Rooting("nj.nwk"));
  // The clock moves on by 1000 ms at each reading, so no update is refused for coming too early
  // and the disabled state is not merely an outdated one.
  w.SetActionUpdateClock([t = int64_t(0)]() mutable { return t += 1000; });
  w.TreeActionListUpdate();
  EXPECT_TRUE(w.RizIvozLocked());
  EXPECT_FALSE(w.Action("ActionRizivoz")->isEnabled());
  QMenu* compute = nullptr;
  for (QAction* a : w.menuBar()->actions())
    if (a->text().remove('&') == "Compute") compute = a->menu();
  ASSERT_NE(compute, nullptr);
  // popup() returns at once, unlike exec(), so the test can go on and click in the open menu.
  compute->popup(QPoint(10, 10));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(compute));
  QTest::mouseClick(compute, Qt::LeftButton, {}, compute->actionGeometry(w.Action("ActionRizivoz")).center());
  compute->close();
  // An empty log shows that the click on the disabled item brought up neither a message nor a
  // question. It relies on SetUp having cleared the log.
  EXPECT_TRUE(test::RecordingUI().Log().empty()) << test::RecordingUI().LastText();
  EXPECT_TRUE(w.RizIvozLocked());
}

TEST_F(ExplorerViewCommands, TheSubtreeMenusSortItemsRunTheOrdersAndShowTheirChecks) {
  TTreeViewForm& w = OpenText("(a:1,((b:1,c:1):1,(d:1,(e:1,f:1):1):1):1,g:1);");
  TTreeBox& b = w.OriTreeBox();
  // The Subtree menu has items of its own beside the View menu's actions, so both pairs of checks
  // are followed through the test.
  QAction* shape = w.Action("SortClusterShapeItem");
  QAction* order = w.Action("SortClusterOrderItem");
  ASSERT_TRUE(shape && order);
  test::ClickThrough(w.menuBar(), "Subtree", {"Sort Tree for Balanced Shape"});
  EXPECT_TRUE(w.Action("ActionBalancedTree")->isChecked());
  EXPECT_TRUE(shape->isChecked());
  EXPECT_FALSE(order->isChecked());
  const std::string balanced = Newick(b);
  test::ClickThrough(w.menuBar(), "Subtree", {"Sort Tree by Input Order"});
  EXPECT_TRUE(w.Action("ActionInputOrderTree")->isChecked());
  EXPECT_FALSE(w.Action("ActionBalancedTree")->isChecked());
  EXPECT_FALSE(shape->isChecked());
  EXPECT_TRUE(order->isChecked());
  EXPECT_NE(Newick(b), balanced);
  // The View menu's command moves the Subtree menu's checks too.
  test::ClickThrough(w.menuBar(), "View", {"Sort Tree for Balanced Shape"});
  EXPECT_TRUE(shape->isChecked());
  EXPECT_FALSE(order->isChecked());
  EXPECT_EQ(Newick(b), balanced);
  test::ClickThrough(w.menuBar(), "Subtree", {"Sort Tree for Balanced Shape"});
  EXPECT_FALSE(shape->isChecked());
  EXPECT_FALSE(w.Action("ActionBalancedTree")->isChecked());
  EXPECT_EQ(Newick(b), balanced) << "switching the order off leaves the tree as it is";
}

TEST_F(ExplorerViewCommands, CircleWithSupportsAndACompressedCluster) {
  TTreeViewForm& w = Open(Rooting("nj.nwk"));
  TTreeBox& b = w.OriTreeBox();
  if (!b.ShowStats()) Show(w, "Toggle Display of Node Stats");
  // The Subtree command works on the focused node, so the cluster gets the focus before the menu
  // is used.
  b.FocusOnNode(b.FindMrcaOfNames("t7", "t8"));
  test::ClickThrough(w.menuBar(), "Subtree", {"Compress/Expand Subtree"});
  EXPECT_TRUE(b.Node(b.FindMrcaOfNames("t7", "t8"))->compressed);
  test::ClickThrough(w.menuBar(), "View", {"Tree/Branch Style", "Circle"});
  EXPECT_EQ(b.TreeStyle(), tsCircle);
  test::SaveScreenshot(&w, "tree_explorer_circle_supports_compressed");
}

}  // namespace tree_view_form_view_test
}  // namespace kest

namespace kest {
namespace tree_view_form_view_test {

TEST_F(ExplorerViewCommands, SearchHighlightsOneTaxonAtATimeAndJumpsFocus) {
  TTreeViewForm& w = Open(Rooting("nj.nwk"));
  TTreeBox& b = w.OriTreeBox();
  EXPECT_FALSE(w.ClearSearchHighlight()) << "nothing searched yet";
  w.SearchTaxon("t3", true);
  const int t3 = b.IndexOfOTUName("t3"), t6 = b.IndexOfOTUName("t6");
  EXPECT_TRUE(b.Node(t3)->highlighted);
  EXPECT_EQ(b.Node(t3)->highlightColor, 0xFF0000u);
  // The search also moves the name focus to the taxon found, besides colouring it.
  EXPECT_EQ(b.FocusedNameIndex, t3);
  w.SearchTaxon("t6", true);
  EXPECT_FALSE(b.Node(t3)->highlighted) << "a new name clears the last one";
  EXPECT_TRUE(b.Node(t6)->highlighted);
  EXPECT_TRUE(w.ClearSearchHighlight());
  EXPECT_FALSE(b.Node(t6)->highlighted);
  const int pair = b.FindMrcaOfNames("t7", "t8");
  // Going to a node uses the same single highlight, but focuses the node rather than a name.
  w.GoToNode(pair, true);
  EXPECT_TRUE(b.NodeFocused);
  EXPECT_EQ(b.FocusIndex, pair);
  EXPECT_TRUE(b.Node(pair)->highlighted);
  w.GoToNode(-1, true);
  EXPECT_EQ(b.FocusIndex, pair) << "-1 goes nowhere";
  w.ScrollToNode(t6);
  EXPECT_EQ(b.FocusIndex, t6) << "a tree that fits is focused, not scrolled";
}

TEST_F(ExplorerViewCommands, TheWizardsRootingPromptAsksBeforeItFinishes) {
  TTreeViewForm& w = Open(Rooting("nj.nwk"));
  w.ShowRootOnBranchPrompt(0);
  auto* label = w.findChild<QLabel*>(QStringLiteral("RootPromptLabel"));
  ASSERT_NE(label, nullptr);
  EXPECT_TRUE(label->isVisible());
  EXPECT_EQ(label->text(), "  Click on a branch or node in the tree to set the root at that position.  ");
  auto* finish = w.findChild<QPushButton*>(QStringLiteral("RootPromptFinishButton"));
  ASSERT_NE(finish, nullptr);
  // The answer has to be queued before the click, because the question is asked and answered while
  // the click is being handled.
  test::RecordingUI().QueueAnswer(mrNo);
  QTest::mouseClick(finish, Qt::LeftButton);
  EXPECT_NE(test::RecordingUI().LastText().find("the tree is correctly rooted"), std::string::npos);
  EXPECT_TRUE(w.isVisible()) << "No leaves the window open";
  // A QPointer turns null when the window is deleted, so the last check works whether the window
  // was destroyed or only hidden; the reference w could not tell.
  QPointer<TTreeViewForm> alive(&w);
  SetSessionTestMode(true);
  test::RecordingUI().QueueAnswer(mrYes);
  QTest::mouseClick(finish, Qt::LeftButton);
  SetSessionTestMode(false);
  ASSERT_TRUE(alive.isNull() || !alive->isVisible());
}

TEST_F(ExplorerViewCommands, TheBootstrapBoxTakesTheRectangularStyleOfTheOriginal) {
  TTreeViewForm& w = OpenBootstrapWindow();
  test::ClickThrough(w.menuBar(), "View", {"Tree/Branch Style", "Circle"});
  EXPECT_EQ(w.BootTreeBox().TreeStyle(), tsCircle);
  test::ClickThrough(w.menuBar(), "View", {"Tree/Branch Style", "Radiation"});
  // The circle of the step before is still there: the original changed to radiation and the
  // bootstrap box kept what it had.
  EXPECT_EQ(w.BootTreeBox().TreeStyle(), tsCircle) << "radiation is not copied to the bootstrap trees";
  test::ClickThrough(w.menuBar(), "View", {"Tree/Branch Style", "Rectangular"});
  EXPECT_EQ(w.BootTreeBox().TreeStyle(), tsTraditional);
  EXPECT_EQ(w.BootTreeBox().BranchStyle, bsRectangular);
}

}  // namespace tree_view_form_view_test
}  // namespace kest

namespace kest {
namespace tree_view_form_view_test {

// The box reports its drawing through the window's callbacks; a box only counted at the sizes keeps the
// test fast (laying out 50,000 taxa takes seconds).
TEST_F(ExplorerViewCommands, DrawingProgressAndStagesShowFrom50000Taxa) {
  // Made directly and without a file, so the box is empty. Like the others, the window is closed
  // by TearDown.
  auto* w = new TTreeViewForm(nullptr, false, true);
  w->show();
  TTreeBox& box = w->OriTreeBox();
  for (const auto& [taxa, shown] : std::vector<std::pair<int, bool>>{{49999, false}, {50000, true}}) {
    SCOPED_TRACE(taxa);
    // Sets the number of taxa alone, with no tree behind it; the callbacks below decide by this
    // number.
    box.SetNoOfOTUs(taxa);
    // Removes any message left from before, so an empty status bar later means that the state
    // reported none.
    w->statusBar()->clearMessage();
    box.OnProgress(140);
    EXPECT_EQ(w->DrawProgressBar()->value(), shown ? 100 : 0) << "at most 100";
    EXPECT_EQ(w->DrawProgressBar()->isVisible(), shown);
    box.OnDrawingState(4);
    EXPECT_EQ(w->statusBar()->currentMessage().isEmpty(), !shown);
    box.OnDrawingState(0);
    EXPECT_EQ(w->DrawProgressBar()->value(), 0) << "idle resets the progress";
  }
  // Takes the pretended number back, as the box has no 50,000 nodes to go with it.
  box.SetNoOfOTUs(0);
}

}  // namespace tree_view_form_view_test
}  // namespace kest

namespace kest {
namespace tree_view_form_view_test {

TEST_F(ExplorerViewCommands, DockingTheCalibrationEditorTurnsRadiationTraditionalAndRestoresTheCaption) {
  TTreeViewForm& w = Open(Rooting("nj.nwk"));
  TTreeBox& b = w.OriTreeBox();
  QWidget* caption = w.CaptionDock();
  ASSERT_NE(caption, nullptr);
  // Runs with the caption shown and hidden, because undocking must restore the earlier state and
  // not simply show it.
  for (const bool visibleBefore : {true, false}) {
    SCOPED_TRACE(visibleBefore);
    caption->setVisible(visibleBefore);
    // Set in each pass, since docking in the pass before has left the tree traditional.
    test::ClickThrough(w.menuBar(), "View", {"Tree/Branch Style", "Radiation"});
    ASSERT_EQ(b.TreeStyle(), tsRadiation);
    w.DockCalibrationEditor();
    EXPECT_EQ(b.TreeStyle(), tsTraditional);
    // The same picture number as the rectangular style has in the table of styles above.
    EXPECT_EQ(w.TreeStyleButtonImage(), 147);
    EXPECT_FALSE(caption->isVisible());
    EXPECT_FALSE(w.Action("ActionSaveSession")->isEnabled()) << "no saving while docked";
    w.UndockCalibrationEditor();
    EXPECT_EQ(b.TreeStyle(), tsTraditional) << "undocking keeps the traditional style";
    EXPECT_EQ(caption->isVisible(), visibleBefore);
    EXPECT_TRUE(w.Action("ActionSaveSession")->isEnabled());
  }
}

TEST_F(ExplorerViewCommands, AWizardPaneShowsTheTopologyAndWaitsForTheRootingClick) {
  TTreeViewForm& w = Open(Rooting("nj.nwk"));
  TTreeBox& b = w.OriTreeBox();
  b.ClearFocus();
  w.InitForWizard();
  EXPECT_TRUE(w.WizardMode());
  EXPECT_TRUE(b.ShowTopologyOnly());
  EXPECT_FALSE(b.ShowBLen());
  EXPECT_FALSE(b.ShowScale);
  EXPECT_TRUE(w.Action("ActionBalancedTree")->isChecked());
  EXPECT_EQ(w.ToolCursorIndex(), 4) << "the rooting tool is armed";
  // Rooting in a wizard marks the root's second cluster as the outgroup.
  QTest::mouseClick(View(w)->viewport(), Qt::LeftButton, {}, BranchPoint(w, b.IndexOfOTUName("t4")));
  EXPECT_EQ(w.OutgroupNames(), std::vector<std::string>{"t4"});
  EXPECT_TRUE(b.Node(b.IndexOfOTUName("t4"))->outgroup);
  EXPECT_FALSE(b.Node(b.IndexOfOTUName("t1"))->outgroup);

  // A tree taller than the window keeps the wizard's spacing (the offscreen screen is not scaled).
  TTreeViewForm& tall = OpenText(Caterpillar(40));
  tall.InitForWizard();
  // 40 taxa at 24 pixels need 960, more than the window's height of 700, and the spacing must not
  // be squeezed to fit.
  EXPECT_EQ(tall.OriTreeBox().PixelsPerOTU(), 24);
}

}  // namespace tree_view_form_view_test
}  // namespace kest

namespace kest {
namespace tree_view_form_view_test {

// A session of the NJ tree whose analysis ran 100 replicates of a bootstrap or of a CP test.
TEST_F(ExplorerViewCommands, SupportRangesAreNotOfferedForACPTest) {
  // Both rows build the same session and differ only in the kind of test recorded, so a difference
  // in the action must come from that.
  for (const auto& [test, offered] :
       std::vector<std::pair<TTreeType, bool>>{{ttBootstrap, true}, {ttCPTest, false}}) {
    SCOPED_TRACE(offered);
    TTreeSessionContent c;
    c.OriBox = std::make_unique<TTreeBox>(0);
    auto list = std::make_unique<TTreeList>();
    ASSERT_TRUE(list->ImportFromNewickFile(Rooting("nj.nwk").string(), nullptr));
    // The box takes over the list through the move, and list must not be used after this line.
    ASSERT_TRUE(c.OriBox->SetTreeList(std::move(list), false));
    c.BootBox = std::make_unique<TTreeBox>(1);
    c.Analysis = std::make_unique<TAnalysisInfo>();
    c.Analysis->MyBootReps = 100;
    c.Analysis->MyTreePack = std::make_unique<TTreePack>();
    c.Analysis->MyTreePack->AddType(ttInferTree);
    c.Analysis->MyTreePack->AddType(test);
    const fs::path file = test::MakeTempDir("explorer_cp") / "nj.ktsx";
    {
      // The inner block ends the stream's life, so the file is complete and closed before the
      // window loads it.
      std::ofstream out(file, std::ios::binary);
      WriteTreeSession(out, c);
    }
    auto* w = new TTreeViewForm(nullptr, false, true);
    w->show();
    ASSERT_TRUE(w->LoadSession(file.string()));
    int64_t now = 0;
    w->SetActionUpdateClock([&now] { return now; });
    // The action's state is worked out in an update, so one is run after loading, before the state
    // is read.
    w->TreeActionListUpdate();
    EXPECT_EQ(w->Action("ActionStatsRangeDisplay")->isEnabled(), offered);
  }
}

}  // namespace tree_view_form_view_test
}  // namespace kest

namespace kest {
namespace tree_view_form_view_test {

TEST_F(ExplorerViewCommands, DefaultFontsResetEveryLabelAndAutoSizeFitsOneDirection) {
  TTreeViewForm& w = OpenText(Caterpillar(20));
  TTreeBox& b = w.OriTreeBox();
  // Taken from the newly opened window, so these are the fonts the command has to bring back.
  const TTreeFont defaults = b.OTUFont;
  TNodeAttrib own;
  own.Font = {"Courier", 17, 0x0000FF, fsItalic};
  const int node = b.FindMrcaOfNames("t1", "t2");
  // A subtree font that differs from the taxon font would survive an ordinary change of that font;
  // resetting to the defaults has to replace it as well.
  b.SetSubtreeAttrib(own, node);
  b.SetOTUFont({"Courier", 19, 0, 0});
  b.StatsFont.Size = 30;
  test::ClickThrough(w.menuBar(), "View", {"Fonts", "Use Default Fonts"});
  EXPECT_EQ(b.OTUFont, defaults);
  EXPECT_EQ(b.StatsFont.Size, 10);
  TNodeAttrib got;
  ASSERT_TRUE(b.GetSubtreeAttrib(got, node));
  EXPECT_EQ(got.Font, defaults) << "subtree fonts are reset too";

  // A small picture in a large window grows to it, one direction at a time.
  b.SetPixelsPerOTU(10);
  b.SetTreeWidth(200);
  b.BuildTree();
  test::ClickThrough(w.menuBar(), "View", {"Auto-size Tree Horizontally"});
  EXPECT_EQ(b.PixelsPerOTU(), 10) << "the height stays";
  EXPECT_GT(b.TreeWidth(), 400);
  const int width = b.TreeWidth();
  test::ClickThrough(w.menuBar(), "View", {"Auto-size Tree Vertically"});
  EXPECT_EQ(b.TreeWidth(), width) << "the width stays";
  // 20 taxa at 24 pixels are 480, which still fits the height of the window.
  EXPECT_GE(b.PixelsPerOTU(), 24);
}

}  // namespace tree_view_form_view_test
}  // namespace kest

namespace kest {
namespace tree_view_form_view_test {

TEST_F(ExplorerViewCommands, TheConsensusOfTheBootstrapTreesComesAndGoesWithItsTab) {
  TTreeViewForm& w = OpenBootstrapWindow();
  w.TreeTabControl()->setCurrentIndex(1);
  TTreeBox& boot = w.BootTreeBox();
  ASSERT_EQ(w.CurrentTreeBox(), &boot);
  // Shows a tree other than the first, so that returning to number 3 cannot be mistaken for a
  // reset.
  w.ShowTreeNumber(3);
  int64_t now = 0;
  w.SetActionUpdateClock([&now] { return now; });
  w.TreeActionListUpdate();
  test::ClickThrough(w.menuBar(), "Compute", {"Compute Consensus Tree"});
  // Index 0 is the consensus; the single bootstrap trees are numbered from 1.
  EXPECT_EQ(boot.TreeIndex(), 0);
  EXPECT_EQ(w.TreeTabControl()->tabText(1), "Bootstrap Consensus Tree");
  EXPECT_EQ(w.TreeTabControl()->tabText(0), "Original Tree");
  // A full interval has to pass, or the next update would be refused and the actions would still
  // reflect the state before the consensus.
  now += 500;
  w.TreeActionListUpdate();
  test::ClickThrough(w.menuBar(), "Compute", {"Compute Consensus Tree"});
  EXPECT_EQ(boot.TreeIndex(), 3) << "back to the tree shown before";
  EXPECT_EQ(w.TreeTabControl()->tabText(1), "Bootstrap Tree");
  // The condensed tree comes and goes on the original.
  w.TreeTabControl()->setCurrentIndex(0);
  now += 500;
  w.TreeActionListUpdate();
  test::ClickThrough(w.menuBar(), "Compute", {"Compute Condensed Tree"});
  EXPECT_TRUE(w.OriTreeBox().isCondensed);
  test::ClickThrough(w.menuBar(), "Compute", {"Compute Condensed Tree"});
  EXPECT_FALSE(w.OriTreeBox().isCondensed);
}

}  // namespace tree_view_form_view_test
}  // namespace kest

// NEXUS tree files of DendroPy (with and without a TRANSLATE table, [&R] and [&U]), of this program's
// "Export Current Tree (NEXUS)" and IQ-TREE's consensus tree open from File > Open in a tree explorer with
// their names, rooting and supports; a file that cannot be read leaves no window and names itself.
namespace kest {
namespace nexus_tree_files_test {

namespace fs = std::filesystem;

// Collects the names recursively: a tip returns its own, an inner node the union of both children,
// so an inner node must have two. The set's order makes the names ready for use as a key.
std::set<std::string> Below(const TNode* v) {
  if (v->otu) return {v->name};
  std::set<std::string> s = Below(v->des1), t = Below(v->des2);
  s.insert(t.begin(), t.end());
  return s;
}

// What the peer program read from one file. The keys of Splits are the taxa below a node, sorted
// and joined by "|".
struct TPeerTree {
  bool Rooted = false;
  std::map<std::string, std::pair<long, double>>
      Splits;  // key -> support, length (the peer's, below the node)
};

// Opens files through the application's general open command instead of straight into an explorer
// window, so recognising the format is tested as well. Windows are found by comparing the
// explorers before and after.
class NexusTreeFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    test::RecordingUI().Clear();
    RegisterTreeExplorer();
  }
  void TearDown() override {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* t = qobject_cast<TTreeViewForm*>(w)) {
        SetSessionTestMode(true);
        t->close();
        SetSessionTestMode(false);
      }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  std::set<TTreeViewForm*> Explorers() {
    // Windows already waiting to be deleted are removed first, or they would be counted as open
    // explorers.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    std::set<TTreeViewForm*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* t = qobject_cast<TTreeViewForm*>(w)) out.insert(t);
    return out;
  }
  // Opens the file as File > Open does and returns the tree explorer it opened.
  TTreeViewForm* OpenFromFileMenu(const fs::path& file) {
    const std::set<TTreeViewForm*> before = Explorers();
    ActiveData().OpenFileByExtension(file.string());
    for (TTreeViewForm* t : Explorers())
      if (!before.count(t)) return t;
    // Null means that no explorer was added; callers then print the last message shown to the
    // user, which holds the reason.
    return nullptr;
  }
};

// Reads tab-separated lines of file, kind and values; blank lines and those starting with "#" are
// skipped. A "rooted" line carries yes or no, and any other kind a split with its support and
// length: the values "A|B", "90" and "0.5" give Splits["A|B"] = {90, 0.5}.
std::map<std::string, TPeerTree> DendroPyRead() {
  std::map<std::string, TPeerTree> out;
  std::ifstream in(test::DataPath("nexustrees/dendropy_read.txt"));
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream ls(line);
    std::string file, kind, a, b, c;
    std::getline(ls, file, '\t');
    std::getline(ls, kind, '\t');
    std::getline(ls, a, '\t');
    if (kind == "rooted") {
      // A file's entry is created by whichever of its lines comes first, so the order of the lines
      // does not matter.
      out[file].Rooted = a == "yes";
      continue;
    }
    std::getline(ls, b, '\t');
    std::getline(ls, c);
    out[file].Splits[a] = {std::stol(b), std::stod(c)};
  }
  return out;
}

TEST_F(NexusTreeFiles, DendroPyFilesOpenWithTheirNamesRootingAndSupports) {
  const std::map<std::string, TPeerTree> peer = DendroPyRead();
  ASSERT_EQ(peer.size(), 2u);
  for (const auto& [name, expected] : peer) {
    SCOPED_TRACE(name);
    const fs::path file = test::DataPath("nexustrees/" + name);
    EXPECT_EQ(DataFileFormatForOpening(file.string()), dffNewick) << "a NEXUS file of trees opens as trees";
    TTreeViewForm* w = OpenFromFileMenu(file);
    ASSERT_NE(w, nullptr) << test::RecordingUI().LastText();
    TTreeBox& b = w->OriTreeBox();
    std::set<std::string> all;
    // Nodes 1 to NoOfOTUs are the tips; the inner nodes follow them and are walked in the loop
    // further down.
    for (int i = 1; i <= b.NoOfOTUs(); ++i) all.insert(b.Node(i)->name);
    EXPECT_EQ(all,
              (std::set<std::string>{"Homo sapiens", "O'Brien", "Mus (Cuvier, 1800)", "a_b", "T5", "T6"}));
    EXPECT_EQ(b.isRooted, expected.Rooted);
    std::map<std::string, long> supports;
    for (int k = b.NoOfOTUs() + 1; k <= b.GetNoOfNodes(); ++k) {
      const TNode* v = b.Node(k);
      // The two edges at the root are one edge of the unrooted tree: the box gives both one support.
      if (v == b.Root || v->anc == b.Root) continue;
      // The taxa below the node as the file roots the tree, as DendroPy names its splits.
      std::string key;
      // Joined in the set's sorted order, the same form as the keys in the peer's file.
      for (const std::string& n : Below(v)) key += (key.empty() ? "" : "|") + n;
      // The support is a floating-point number in the node and a whole number in the peer's file,
      // so it is rounded before the comparison.
      supports[key] = std::lround(v->stats);
    }
    int matched = 0;
    for (const auto& [key, value] : expected.Splits) {
      if (!supports.count(key)) continue;  // a root edge
      EXPECT_EQ(supports[key], value.first) << key;
      ++matched;
    }
    // Peer splits with no counterpart are skipped above, so this count keeps the loop from passing
    // with nothing compared.
    EXPECT_EQ(matched, 2) << "the two splits below the root's children";
  }
}

// This program's own NEXUS export (the tree explorer's fixture, which DendroPy read) and IQ-TREE's
// consensus tree with its bootstrap supports open from File > Open as well, a byte-order mark or not.
TEST_F(NexusTreeFiles, OwnExportAndIqtreeTreesOpenFromTheFileMenu) {
  const fs::path dir = test::MakeTempDir("nexustrees");
  const std::string own = test::ReadFileBytes(test::DataPath("treeexplorer/export_current.nex"));
  // Puts the three bytes of the UTF-8 byte-order mark in front of the same text, so a difference
  // in opening can only come from the mark.
  test::WriteFileBytes(dir / "own_bom.nex", "\xEF\xBB\xBF" + own);
  for (const fs::path& file : {test::DataPath("treeexplorer/export_current.nex"), dir / "own_bom.nex"}) {
    SCOPED_TRACE(file.string());
    TTreeViewForm* w = OpenFromFileMenu(file);
    ASSERT_NE(w, nullptr) << test::RecordingUI().LastText();
    EXPECT_EQ(w->OriTreeBox().NoOfOTUs(), 10);
  }
  TTreeViewForm* w = OpenFromFileMenu(test::DataPath("nexustrees/iqtree.contree"));
  ASSERT_NE(w, nullptr) << test::RecordingUI().LastText();
  TTreeBox& b = w->OriTreeBox();
  std::set<std::string> all;
  for (int i = 1; i <= b.NoOfOTUs(); ++i) all.insert(b.Node(i)->name);
  EXPECT_EQ(all.size(), 8u);
  bool anySupport = false;
  // One support above 0 is enough; the values themselves are not compared here.
  for (int k = b.NoOfOTUs() + 1; k <= b.GetNoOfNodes(); ++k) anySupport |= b.Node(k)->stats > 0;
  EXPECT_TRUE(anySupport) << "the bootstrap supports were read";
}

TEST_F(NexusTreeFiles, AFileThatCannotBeReadLeavesNoWindowAndNamesItself) {
  const fs::path dir = test::MakeTempDir("nexustrees_bad");
  const struct {
    const char* Name;
    const char* Text;
    std::string Message;  // after the file's name
  } rows[] = {
      {"cut.nwk", "((a:1,b:2):1,(c:1", ""},
      {"cut.nex", "#NEXUS\nbegin trees;\n  translate 1 a, 2 b, 3 c;\n  tree t = [&R] ((1,2),3);\n",
       ", line 5: the file ends inside the TREES block, before its END;"},
      {"unclosed.nex", "#NEXUS\nbegin trees;\n  tree t = ((a,b),c\n",
       ", line 4: the file ends inside a tree, before its \";\""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Name);
    const fs::path file = dir / r.Name;
    test::WriteFileBytes(file, r.Text);
    // Cleared for each row, so the text checked below cannot be the message of the file before.
    test::RecordingUI().Clear();
    const std::set<TTreeViewForm*> before = Explorers();
    ActiveData().OpenFileByExtension(file.string());
    EXPECT_EQ(Explorers(), before) << "no empty tree explorer stays behind";
    const std::string shown = test::RecordingUI().LastText();
    EXPECT_NE(shown.find(file.string()), std::string::npos) << shown;
    // The expected text must follow the name directly, so the place of the error is tied to the
    // file it belongs to.
    if (!r.Message.empty()) EXPECT_NE(shown.find(file.string() + r.Message), std::string::npos) << shown;
  }
}

}  // namespace nexus_tree_files_test
}  // namespace kest
