/*
 * Builds explorer windows from short Newick strings or test data, works them through calls, menus
 * and dialogs, then reads back boxes, tabs, captions and messages. The base fixture clears the
 * shared message log and makes a folder before each test, and afterwards closes leftover windows
 * in session test mode so that no question blocks it. The prompt fixture swaps in the Qt services
 * so that real dialogs appear; there an answer must be armed before the step that raises its
 * dialog. Windows delete themselves once closed, which QPointers are used to observe.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/KestMainForm.h"
#include "core/KestErrors.h"
#include "core/PrivateFolder.h"
#include "core/TextRoutines.h"
#include "core/ui/QtTestUI.h"
#include "core/ui/UIServicesQt.h"
#include "results/ui/CaptionWindow.h"
#include "shell/SessionTest.h"
#include "support/MenuClicks.h"
#include "support/ModalDriver.h"
#include "support/ScopedSetting.h"
#include "support/Screenshot.h"
#include "support/TestSupport.h"
#include "tree/TreeList.h"
#include "treedraw/TreeBox.h"
#include "treedraw/ui/TreePictureFiles.h"
#include "treeexplorer/TreeExplorerRules.h"
#include "treeexplorer/ui/TreeViewForm.h"

// The tree explorer window driven offscreen: entries, tabs, sessions, the close prompt and the settings
// it keeps between runs.
namespace kest {
namespace {

namespace fs = std::filesystem;

// Runs the installation during static initialisation, ahead of the tests; the value itself is not
// read.
const bool kPictureServices = (InstallTreePictureServices(), true);

// (((t1,t2),t3),...,tn) without the closing ";".
std::string Clade(int n, bool lengths, const std::string& prefix = "t") {
  // The outermost clade gets no length of its own, so a caller can add one, as in Clade(30, true)
  // + ":1".
  const std::string tip = lengths ? ":0.2" : "", inner = lengths ? ":0.05" : "";
  std::string s = "(" + prefix + "1" + tip + "," + prefix + "2" + tip + ")";
  // Each round wraps what is there and adds one tip: n = 3 with lengths gives
  // "((t1:0.2,t2:0.2):0.05,t3:0.2)". An n below 2 still gives the two first tips.
  for (int i = 3; i <= n; ++i) s = "(" + s + inner + "," + prefix + std::to_string(i) + tip + ")";
  return s;
}

std::string Caterpillar(int n, bool lengths) {
  return Clade(n, lengths) + ";";
}

// A failed import marks the test as failed but still returns the list, so the caller never gets
// null.
std::unique_ptr<TTreeList> ListOf(const std::string& newick) {
  auto l = std::make_unique<TTreeList>();
  EXPECT_TRUE(ImportNewickAsking(*l, newick, nullptr));
  return l;
}

// Captions in tab order, and an empty list when the control has no tabs, so one comparison checks
// both number and order.
QStringList Tabs(const TTreeViewForm& w) {
  QStringList t;
  for (int i = 0; i < w.TreeTabControl()->count(); ++i) t << w.TreeTabControl()->tabText(i);
  return t;
}

// Joins the recorded messages into one text, to be added to a failed check so that the reason the
// window gave can be read.
std::string Errors() {
  std::string all;
  for (const auto& s : test::RecordingUI().Log()) all += s.Kind + ": " + s.Text + "\n";
  return all;
}

class TreeExplorer : public ::testing::Test {
 protected:
  // The recorder is shared by the tests, so messages of an earlier one would otherwise turn up in
  // LastText or in the count.
  void SetUp() override {
    test::RecordingUI().Clear();
    dir = test::MakeTempDir("explorer");
  }
  // topLevelWidgets gives a list of its own, so windows may close during the loop. The posted
  // deletions are then run by hand, since no event loop may follow before the next test looks at
  // the open windows.
  void TearDown() override {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* t = qobject_cast<TTreeViewForm*>(w)) {
        SetSessionTestMode(true);
        t->close();
        SetSessionTestMode(false);
      }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  fs::path dir;
};

TEST_F(TreeExplorer, NewickFilesOpenWithoutTabsAndFailuresLeaveNoTree) {
  auto* w = new TTreeViewForm(nullptr, false, true);
  w->show();
  ASSERT_TRUE(w->ImportNewickFile(test::DataPath("tree/corpus/iqtree_ufboot.nwk").string(), false));
  EXPECT_EQ(w->windowTitle().toStdString(), FormatWindowCaption("TreeExplorer (iqtree_ufboot.nwk)"));
  EXPECT_EQ(w->TreeTabControl()->count(), 0);
  // With no tabs the control is not hidden but shrunk to a strip of 3 pixels.
  EXPECT_EQ(w->TreeTabControl()->height(), 3);
  EXPECT_EQ(w->OriTreeBox().NoOfOTUs(), 12);
  EXPECT_TRUE(w->StatusText().contains("SBL = ")) << w->StatusText().toStdString();
  const fs::path bad = dir / "bad.nwk";
  // The text stops inside an open clade. The temporary stream closes at the end of this statement,
  // so the file is complete on disk before it is imported.
  std::ofstream(bad) << "((A,B),(C,";
  EXPECT_FALSE(w->ImportNewickFile(bad.string(), false));
  const std::string shown = test::RecordingUI().LastText();
  const std::string lead = "Oh no! Failed to import the newick tree: ";
  // rfind with position 0 only looks at the start, so this tests for a prefix without searching
  // the rest.
  ASSERT_EQ(shown.rfind(lead, 0), 0u) << shown;
  EXPECT_GT(shown.size(), lead.size()) << "with the reason";
  // A failed import also takes away the tree and the caption of the file opened before. A failed
  // session load, tested further down, leaves both.
  EXPECT_EQ(w->OriTreeBox().NoOfTrees(), 0);
  EXPECT_EQ(w->windowTitle().toStdString(), FormatWindowCaption("TreeExplorer"));
}

// Both lists carry branch lengths, so what differs is the size alone: 1500 taxa are drawn without
// lengths, 30 with them. The caption takes the last part of the path only.
TEST_F(TreeExplorer, TreeListsChooseLengthsAndSizeBySize) {
  const struct {
    int taxa;
    bool lengthsShown;
  } cases[] = {{1500, false}, {30, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.taxa);
    auto* w = new TTreeViewForm(nullptr, false, true);
    w->show();
    ASSERT_TRUE(w->ShowTreeList(ListOf(Caterpillar(c.taxa, true)), true, "/x/list.nwk"));
    EXPECT_EQ(w->OriTreeBox().ShowBLen(), c.lengthsShown);
    EXPECT_EQ(w->windowTitle().toStdString(), FormatWindowCaption("TreeExplorer (list.nwk)"));
    // The large tree gets exactly the smallest spacing, while the small one may be given more
    // room.
    if (c.taxa >= 1000) EXPECT_EQ(w->OriTreeBox().PixelsPerOTU(), 24);
    EXPECT_GE(w->OriTreeBox().PixelsPerOTU(), 24);
  }
}

TEST_F(TreeExplorer, SubtreesOpenInTheirOwnWindow) {
  // 30 taxa on either side of the root; a 9-point font is 12 pixels high.
  const std::string pair = "(" + Clade(30, true) + ":1," + Clade(30, true, "s") + ":1);";
  // The expected 18 is one and a half times the 12-pixel font. A source spacing of 10 lies below
  // that and is raised to 18; 30 lies above it and is kept.
  const struct {
    int sourcePixels;
    int expected;
  } cases[] = {{10, 18}, {30, 30}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sourcePixels);
    auto* w = new TTreeViewForm(nullptr, false, true);
    w->show();
    ASSERT_TRUE(w->ShowTreeList(ListOf(pair), false, "/x/pair.nwk"));
    TTreeBox& box = w->OriTreeBox();
    box.OTUFont.Size = 9;
    box.SetPixelsPerOTU(c.sourcePixels);
    box.BuildTree();
    // The climb starts at a tip of the second half and stops at the child of the root, which is
    // the node holding all 30 "s" taxa. Had it gone on to the root, the subtree would have been
    // the whole tree of 60.
    const int tip = box.IndexOfOTUName("s1");
    TNode* v = box.Node(tip);
    while (v->anc && v->anc != box.Root) v = v->anc;
    // The focus is set by hand, index and flag together, in place of a click on the node;
    // DisplaySubtreeSeparately takes its node from there.
    box.FocusIndex = v->index;
    box.NodeFocused = true;
    TTreeViewForm* sub = w->DisplaySubtreeSeparately();
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->OriTreeBox().NoOfOTUs(), 30);
    EXPECT_EQ(sub->OriTreeBox().PixelsPerOTU(), c.expected);
    EXPECT_EQ(sub->windowTitle().toStdString(), FormatWindowCaption("TreeExplorer (pair.nwk-subtree)"));
    // The commands are renamed in the subtree's window, so the user can see that only this part
    // will be saved or exported.
    EXPECT_EQ(sub->Action("ActionSaveSession")->text(), "Save this subtree");
    EXPECT_EQ(sub->Action("ActionExportCurrentTree")->text(), "Export this subtree");
    EXPECT_TRUE(sub->RizIvozLocked());
  }
  auto* w = new TTreeViewForm(nullptr, false, true);
  ASSERT_TRUE(w->ShowTreeList(ListOf(Caterpillar(5, true)), false, "c.nwk"));
  // In a tree of five taxa index 2 is one of the tips, so there is a focus but nothing below it to
  // show, and the answer is null instead of a window.
  w->OriTreeBox().FocusIndex = 2;
  w->OriTreeBox().NodeFocused = true;
  EXPECT_EQ(w->DisplaySubtreeSeparately(), nullptr) << "a tip is no subtree";
}

TEST_F(TreeExplorer, IQTreeResultsOpenAsTreeAndConsensusTabs) {
  const fs::path d = test::DataPath("treeexplorer/iqtree_results");
  auto* w = new TTreeViewForm(nullptr, false, true);
  w->show();
  w->ShowIQTreeResults((d / "aln.phy.treefile").string(), (d / "aln.phy.contree").string());
  EXPECT_EQ(Tabs(*w), (QStringList{"Original Tree", "Bootstrap Tree"}));
  EXPECT_EQ(w->OriTreeBox().NoOfOTUs(), 12);
  EXPECT_EQ(w->BootTreeBox().NoOfOTUs(), 12);
  EXPECT_EQ(w->windowTitle().toStdString(), FormatWindowCaption("Tree Explorer (IQ-TREE2 Results)"));
  EXPECT_TRUE(w->RizIvozLocked());
  // The ";" before the sum goes, the blank after it stays.
  EXPECT_TRUE(w->StatusText().startsWith(" SBL = ")) << w->StatusText().toStdString();
  test::SaveScreenshot(w, "tree_explorer_original_tab");
  // Index 1 is the second caption checked above, so the current box must change over to the
  // bootstrap one.
  w->TreeTabControl()->setCurrentIndex(1);
  EXPECT_EQ(w->CurrentTreeBox(), &w->BootTreeBox());
  EXPECT_TRUE(w->StatusText().isEmpty()) << "no status line on a bootstrap tab";
  test::SaveScreenshot(w, "tree_explorer_two_tabs");
  // The same window is filled again, now without a consensus file: both tabs of the first call
  // must go, since a single tree needs none.
  w->ShowIQTreeResults((d / "aln.phy.treefile").string(), "");
  EXPECT_TRUE(Tabs(*w).isEmpty());
  // A file that holds no tree is reported by an exception to the caller, unlike ImportNewickFile,
  // which shows a message and returns false.
  EXPECT_THROW(w->ShowIQTreeResults((d / "version.txt").string(), ""), EKestError);
}

// Records what a panel subscribed to the boxes is told.
class TBoxRecorder : public ITreeBoxObserver {
 public:
  // Keeps the pointers in the order they come and owns none of them; they are compared with the
  // window's boxes while that window is still open.
  void CurrentBoxChanged(TTreeBox* box) override { Shown.push_back(box); }
  void BoxChanged(TTreeBox& box, TBoxChange what) override { Changed.emplace_back(&box, what); }
  std::vector<TTreeBox*> Shown;
  std::vector<std::pair<TTreeBox*, TBoxChange>> Changed;
};

TEST_F(TreeExplorer, SubscribedPanelsHearOfTheBoxShownUntilTheyUnsubscribe) {
  const fs::path d = test::DataPath("treeexplorer/iqtree_results");
  auto* w = new TTreeViewForm(nullptr, false, true);
  w->show();
  w->ShowIQTreeResults((d / "aln.phy.treefile").string(), (d / "aln.phy.contree").string());
  TBoxRecorder panel;
  // Subscribed after the results are loaded, so the recorder holds what the two tab changes cause
  // and nothing of the loading.
  w->SubscribeBoxes(panel);
  w->TreeTabControl()->setCurrentIndex(1);
  w->TreeTabControl()->setCurrentIndex(0);
  // Tab 1 and then tab 0 give the bootstrap box and then the original one, each told once.
  EXPECT_EQ(panel.Shown, (std::vector<TTreeBox*>{&w->BootTreeBox(), &w->OriTreeBox()}));
  // A box shown is drawn again, and tells so.
  ASSERT_FALSE(panel.Changed.empty());
  for (const auto& [box, what] : panel.Changed)
    EXPECT_TRUE(box == &w->BootTreeBox() || box == &w->OriTreeBox());
  // The panel is a local and is destroyed before TearDown closes the window, so it has to leave
  // the subscription here. The two steps after it, a tab change and a new focus, must add nothing
  // to either list.
  w->UnsubscribeBoxes(panel);
  const size_t heard = panel.Changed.size();
  w->TreeTabControl()->setCurrentIndex(1);
  w->OriTreeBox().FocusOnNode(1);
  EXPECT_EQ(panel.Shown.size(), 2u);
  EXPECT_EQ(panel.Changed.size(), heard);
}

// A window with something of everything a session keeps: three trees, a bootstrap consensus, rooting
// choices, compressed clusters, a subtree format and markers.
TTreeViewForm* DressedWindow() {
  auto* w = new TTreeViewForm(nullptr, false, true);
  w->show();
  // The three trees group the same five taxa differently, so the tree that is shown can be told
  // from the others after a reload.
  auto list = ListOf(
      "((A:1,B:1):1,(C:2,(D:1,E:1):1):1);((A:1,C:1):1,(B:2,(D:1,E:1):1):1);((A:1,D:1):1,(B:2,(C:1,E:1):1):1)"
      ";");
  EXPECT_TRUE(w->ShowTreeList(std::move(list), false, "three.nwk"));
  auto p = std::make_unique<TPartitionList>(5, 0, false);  // no topologies kept: the consensus alone
  // Two of the three trees join D with E and one joins C with E, while A and B are together in all
  // of them, so the consensus has both certain and divided support to show.
  auto boot = ListOf("((A,B),(C,(D,E)));((A,B),(D,(C,E)));((A,B),(C,(D,E)));");
  p->OTUNames = boot->OTUNames;
  p->AddTreeList(*boot, false);
  w->BootTreeBox().SetPartitionList(std::move(p));
  w->BootTreeBox().SetTreeIndex(0);
  TTreeBox& ori = w->OriTreeBox();
  // Index 2 is the last of the three trees. A reader that lost the choice and fell back on the
  // first would be noticed.
  ori.SetTreeIndex(2);
  ori.SetTaxonMarker(ori.IndexOfOTUName("C"), {msFilledDiamond, 0x0000FF});
  // The boxes share their outgroup, as the reader restores it.
  ori.SetOutgroupMember(ori.IndexOfOTUName("E"), true);
  w->BootTreeBox().SetOutgroupMember(w->BootTreeBox().IndexOfOTUName("E"), true);
  TNodeAttrib a;
  a.Name = "clade";
  a.LinePen = {0x00AA00, 3, psDash};
  // The format belongs to an inner node, which has no name to be found by. It is reached as the
  // parent of tip D, and the session check takes the same way to find it again.
  ori.SetSubtreeAttrib(a, ori.Node(ori.IndexOfOTUName("D"))->anc->index);
  ori.AutoCompressClusters(2);
  w->Action("ActionBalancedTree")->setChecked(true);
  // The bootstrap box was filled directly, after ShowTreeList had returned, so the tabs are set up
  // once more to take it in.
  w->SetupTreeTabs();
  return w;
}

TEST_F(TreeExplorer, SessionsSavedReopenedAndClonedRestoreTheWindow) {
  TTreeViewForm* w = DressedWindow();
  EXPECT_EQ(Tabs(*w), (QStringList{"Original Tree", "Bootstrap Consensus Tree"}));
  const std::string file = (dir / "s.ktsx").string();
  std::string error;
  ASSERT_TRUE(w->SaveSession(file, error)) << error;
  EXPECT_EQ(w->SessionFileName(), file);
  // The same checks serve the reopened window and the clone, so both ways of restoring must keep
  // the same things.
  auto check = [](TTreeViewForm& r) {
    EXPECT_EQ(Tabs(r), (QStringList{"Original Tree", "Bootstrap Consensus Tree"}));
    TTreeBox& ori = r.OriTreeBox();
    EXPECT_EQ(ori.NoOfTrees(), 3);
    EXPECT_EQ(ori.TreeIndex(), 2);
    EXPECT_EQ(ori.GetTaxonMarker(ori.IndexOfOTUName("C")), (TNodeMarker{msFilledDiamond, 0x0000FF}));
    EXPECT_TRUE(ori.GetOutgroupMember(ori.IndexOfOTUName("E")));
    EXPECT_TRUE(ori.ClustersAreAutoCompressed());
    bool isGroup = false;
    EXPECT_GE(ori.GetSubtreeAttribIndex(ori.Node(ori.IndexOfOTUName("D"))->anc->index, isGroup), 1);
    EXPECT_TRUE(r.Action("ActionBalancedTree")->isChecked());
    // Rooting was set to the balanced tree; a second rooting choice must not come back checked
    // beside it.
    EXPECT_FALSE(r.Action("ActionRootOnMidpoint")->isChecked());
    EXPECT_TRUE(r.BootTreeBox().isConsensus());
    EXPECT_EQ(r.CurrentTreeBox(), &ori);
  };
  auto* r = new TTreeViewForm(nullptr, false, true);
  r->show();
  ASSERT_TRUE(r->LoadSession(file)) << Errors();
  check(*r);
  EXPECT_EQ(r->windowTitle().toStdString(), FormatWindowCaption("TreeExplorer (s.ktsx)"));
  // Saved again, the file is the same.
  const std::string again = (dir / "again.ktsx").string();
  ASSERT_TRUE(r->SaveSession(again, error)) << error;
  // Comparing bytes catches what the checks above do not ask about: anything lost, reordered or
  // changed by one round of reading and writing makes the files differ. The position is worked out
  // only on failure, and giving both ends keeps the search inside the shorter file.
  const std::string first = test::ReadFileBytes(file), second = test::ReadFileBytes(again);
  EXPECT_EQ(first.size(), second.size());
  EXPECT_TRUE(first == second)
      << "first difference at "
      << std::mismatch(first.begin(), first.end(), second.begin(), second.end()).first - first.begin();
  // The clone goes through a temporary file of the program's own temporary folder, removed after.
  const QList<QWidget*> before = QApplication::topLevelWidgets();
  test::ClickThrough(r->menuBar(), "File", {"Clone Session to New Window"});
  // The command returns no window, so the clone is found as the explorer that was not among the
  // top-level widgets before the click.
  TTreeViewForm* clone = nullptr;
  for (QWidget* t : QApplication::topLevelWidgets())
    if (!before.contains(t) && qobject_cast<TTreeViewForm*>(t)) clone = qobject_cast<TTreeViewForm*>(t);
  ASSERT_NE(clone, nullptr) << Errors();
  check(*clone);
  // The clone belongs to no file, although it was read from one: the temporary session is already
  // gone, and its name must not be taken for the user's own.
  EXPECT_TRUE(clone->SessionFileName().empty());
  for (const auto& e : fs::directory_iterator(GetTempDirectory()))
    EXPECT_NE(e.path().extension(), ".ktsx") << e.path();
}

TEST_F(TreeExplorer, DamagedSessionsShowOneMessageAndLeaveTheWindowAsItWas) {
  TTreeViewForm* w = DressedWindow();
  const std::string file = (dir / "s.ktsx").string();
  std::string error;
  ASSERT_TRUE(w->SaveSession(file, error)) << error;
  const std::string whole = test::ReadFileBytes(file);
  auto* target = new TTreeViewForm(nullptr, false, true);
  target->show();
  ASSERT_TRUE(target->ImportNewickFile(test::DataPath("tree/corpus/iqtree_ufboot.nwk").string(), false));
  // Three kinds of damage: a file cut in half, one whose first four bytes are replaced, and one
  // with its own first four bytes followed by another four. The last string is given its length
  // because the literal holds zero bytes, at which it would otherwise end.
  const struct {
    std::string bytes;
    std::string lead;
  } cases[] = {
      {whole.substr(0, whole.size() / 2),
       "An application error occurred when reading the tree session file: "},
      {"#KDS" + whole.substr(4), "Not a tree session file: "},
      {whole.substr(0, 4) + std::string("\x5B\x02\0\0", 4), "This session file was created with Kest 6"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lead);
    // Cleared for each case, so that the count of one below means one message per failed load.
    test::RecordingUI().Clear();
    const fs::path damaged = dir / "damaged.ktsx";
    test::WriteFileBytes(damaged, c.bytes);
    EXPECT_FALSE(target->LoadSession(damaged.string()));
    ASSERT_EQ(test::RecordingUI().Log().size(), 1u) << Errors();
    EXPECT_EQ(test::RecordingUI().LastText().rfind(c.lead, 0), 0u) << test::RecordingUI().LastText();
    EXPECT_EQ(target->OriTreeBox().NoOfOTUs(), 12) << "the earlier tree stays";
    EXPECT_EQ(target->windowTitle().toStdString(), FormatWindowCaption("TreeExplorer (iqtree_ufboot.nwk)"));
  }
  // Where old releases come from is the user's setting; unset, the message names no address.
  const fs::path old = dir / "damaged.ktsx";
  // The log still holds the message of the last case, and damaged.ktsx still holds its bytes, so
  // the same file serves for the second load with an address set.
  EXPECT_EQ(test::RecordingUI().LastText().find("downloaded"), std::string::npos)
      << test::RecordingUI().LastText();
  test::TScopedSetting address("OldVersions/DownloadAddress", "https://old.example.org/kest6");
  EXPECT_FALSE(target->LoadSession(old.string()));
  const std::string text = test::RecordingUI().LastText(),
                    tail = "Kest 6 can be downloaded from https://old.example.org/kest6";
  // Guards the subtraction below: sizes are unsigned, so a text shorter than the tail would give a
  // huge position and substr would throw.
  ASSERT_GT(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << text;
}

// The prompt and the dialogs on the screen, answered by clicks.
class ClosePrompt : public TreeExplorer {
 protected:
  // The base comes first because it clears the recorder; then the real services take its place, so
  // questions appear as boxes that can be clicked.
  void SetUp() override {
    TreeExplorer::SetUp();
    SetUIServices(&qt);
  }
  // The recorder goes back before the base closes the windows, and before qt, a member of this
  // fixture, is destroyed.
  void TearDown() override {
    SetUIServices(&test::RecordingUI());
    TreeExplorer::TearDown();
  }
  // A caption may carry "&" as the mark of its shortcut key, so it is taken out before comparing.
  // The loop ends with the click, since the box may be closing by then and its buttons should not
  // be touched again.
  static void Click(QMessageBox* box, const QString& caption) {
    for (QAbstractButton* b : box->buttons())
      if (QString(b->text()).remove('&') == caption) {
        QTest::mouseClick(b, Qt::LeftButton);
        return;
      }
    ADD_FAILURE() << "no button " << caption.toStdString();
  }
  // Asks to close and answers the prompt with the button; the flag turns true once it has.
  static std::shared_ptr<bool> CloseAnswering(TTreeViewForm* w, const QString& button,
                                              std::function<void()> after = {}) {
    // The flag is shared because the callback runs after this function has returned; for the same
    // reason the lambda takes copies of everything it uses.
    auto answered = std::make_shared<bool>(false);
    const QString title = w->windowTitle();
    test::WhenModal<QMessageBox>([button, after, answered, title](QMessageBox* box) {
      EXPECT_EQ(box->windowTitle(), "Save Session?");
      EXPECT_EQ(box->text(),
                "Closing \"" + title +
                    "\" will discard its results. Save this session to store information for the "
                    "future?");
      // Arms whatever the answer will bring up, such as the file dialog after a save, before the
      // click that raises it.
      if (after) after();
      Click(box, button);
      *answered = true;
    });
    w->close();
    return answered;
  }
  // The prompt comes after the close returns; the answer's own work is done when the flag is seen.
  static bool Answered(const std::shared_ptr<bool>& answered) {
    // Waits up to 10 seconds. The posted deletions are then run, so a QPointer that is still set
    // means the window stayed and is not merely waiting to be deleted.
    const bool seen = QTest::qWaitFor([&] { return *answered; }, 10000);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return seen;
  }
  TQtUIServices qt;
};

TEST_F(ClosePrompt, CancelKeepsDiscardClosesAndSaveClosesOnlyWhenSaved) {
  QPointer<TTreeViewForm> w = DressedWindow();
  ASSERT_TRUE(Answered(CloseAnswering(w, "Cancel")));
  ASSERT_FALSE(w.isNull());
  EXPECT_TRUE(w->isVisible());
  // Save into a place that cannot be written: the reason is shown and the window stays.
  // A folder that is a plain file stops even root, and the dialog never lists a special folder.
  const fs::path blocker = dir / "blocker";
  std::ofstream(blocker) << "x";
  const QString unwritable = QString::fromStdString((blocker / "s.ktsx").string());
  // Each step arms the next from inside: the prompt arms the file dialog, and the file dialog arms
  // the error message. The accepts are queued, so every callback returns before its own dialog
  // closes.
  const auto failed = CloseAnswering(w, "Save Session...", [unwritable] {
    test::WhenModal<QFileDialog>([unwritable](QFileDialog* d) {
      d->selectFile(unwritable);
      test::WhenModal<QMessageBox>([](QMessageBox* m) {
        EXPECT_EQ(m->text().toStdString().rfind("Failed to save tree session: ", 0), 0u)
            << m->text().toStdString();
        QMetaObject::invokeMethod(m, "accept", Qt::QueuedConnection);
      });
      QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
    });
  });
  ASSERT_TRUE(Answered(failed));
  ASSERT_FALSE(w.isNull());
  EXPECT_TRUE(w->isVisible());
  const fs::path good = dir / "kept.ktsx";
  // The returned flag is left alone here: the window going away is the sign looked for, and the
  // file must then exist.
  CloseAnswering(w, "Save Session...", [good] {
    test::WhenModal<QFileDialog>([good](QFileDialog* d) {
      d->selectFile(QString::fromStdString(good.string()));
      QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
    });
  });
  EXPECT_TRUE(test::ProcessEventsUntil([&] { return w.isNull(); }));
  EXPECT_TRUE(fs::exists(good));
  QPointer<TTreeViewForm> d = DressedWindow();
  CloseAnswering(d, "Discard Results");
  EXPECT_TRUE(test::ProcessEventsUntil([&] { return d.isNull(); }));
}

// Quitting asks every window to close at once: the questions come one at a time, in the order the windows
// were asked, each after the one before is answered.
TEST_F(ClosePrompt, WindowsClosedTogetherAskOneAtATimeInOrder) {
  QPointer<TTreeViewForm> first = DressedWindow(), second = DressedWindow();
  std::vector<int> boxesOnScreen;
  std::vector<bool> firstOpen, secondOpen;
  std::vector<QString> named, active;
  first->setWindowTitle("TreeExplorer (first.nwk)");
  second->setWindowTitle("TreeExplorer (second.nwk)");
  second->showMinimized();
  int answered = 0;
  // Arms itself again before it clicks, because answering the first question is what lets the
  // second one appear. It stops after two, so no callback is left waiting.
  std::function<void()> answerNext = [&] {
    test::WhenModal<QMessageBox>([&](QMessageBox* box) {
      // Takes the text between the first and the second quotation mark: from Closing "TreeExplorer
      // (first.nwk)" it keeps TreeExplorer (first.nwk).
      named.push_back(box->text().section('"', 1, 1));
      active.push_back(!second.isNull() && !second->isMinimized() ? "second shown" : "second minimised");
      int boxes = 0;
      for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMessageBox*>(w) && w->isVisible()) ++boxes;
      boxesOnScreen.push_back(boxes);
      // Runs the deletion of a window already answered for, so that firstOpen shows at the second
      // question that the first window is really gone.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      firstOpen.push_back(!first.isNull() && first->isVisible());
      secondOpen.push_back(!second.isNull() && second->isVisible());
      if (++answered < 2) answerNext();
      Click(box, "Discard Results");
    });
  };
  answerNext();
  // Both closes come before either question is answered, which is what makes the second one wait
  // for its turn.
  first->close();
  second->close();
  ASSERT_TRUE(test::ProcessEventsUntil([&] { return answered == 2 && first.isNull() && second.isNull(); }));
  EXPECT_EQ(boxesOnScreen, (std::vector<int>{1, 1}));
  // What was still open when each question came: the first window is asked about first.
  EXPECT_EQ(firstOpen, (std::vector<bool>{true, false}));
  EXPECT_EQ(secondOpen, (std::vector<bool>{true, true}));
  // Each question names its window, and a minimised window comes back for its question.
  EXPECT_EQ(named, (std::vector<QString>{"TreeExplorer (first.nwk)", "TreeExplorer (second.nwk)"}));
  // The second window stays minimised through the first question and is brought back only when its
  // own comes.
  EXPECT_EQ(active, (std::vector<QString>{"second minimised", "second shown"}));
}

// Quitting asks every explorer before any closes: a Cancel keeps the program and every explorer, the one
// let go before it too, which asks again; once each lets its results go, the program goes too.
TEST_F(ClosePrompt, QuittingGoesOnlyWhenEveryExplorerLetsItsResultsGo) {
  // The main form is a local and is not deleted by closing, so whether the program has gone is
  // read from its visibility.
  TKestForm main(QStringList{"kest"});
  main.show();
  main.AnalyzeBtnClick();
  QPointer<TTreeViewForm> first = DressedWindow(), second = DressedWindow();
  const auto quitAnswering = [&](std::vector<QString> buttons) {
    auto answered = std::make_shared<size_t>(0);
    std::function<void()> answerNext = [&, answered, buttons] {
      test::WhenModal<QMessageBox>([&, answered, buttons](QMessageBox* box) {
        // The count picks the button and moves on in one step. With {"Discard Results", "Cancel"}
        // it reads 0, becomes 1 and arms again; then it reads 1, becomes 2 and arms nothing more.
        const QString button = buttons[(*answered)++];
        if (*answered < buttons.size()) answerNext();
        Click(box, button);
      });
    };
    answerNext();
    main.close();
    // All the answers must have been used and no box may be left on the screen; one question too
    // few or too many ends in a timeout and a false result.
    return test::ProcessEventsUntil([&, answered, buttons] {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      return *answered == buttons.size() && QApplication::activeModalWidget() == nullptr;
    });
  };
  ASSERT_TRUE(quitAnswering({"Discard Results", "Cancel"}));
  // The condition is never true, so this just lets events run for 300 milliseconds, time enough
  // for a window that was wrongly let go to disappear before the checks.
  test::ProcessEventsUntil([] { return false; }, 300);
  EXPECT_TRUE(main.isVisible());
  for (const QPointer<TTreeViewForm>& w : {first, second}) {
    ASSERT_FALSE(w.isNull());
    EXPECT_TRUE(w->isVisible());
  }

  // Two answers are needed again: the first window was let go in the earlier round, but that
  // answer fell with the Cancel.
  ASSERT_TRUE(quitAnswering({"Discard Results", "Discard Results"}));
  EXPECT_TRUE(test::ProcessEventsUntil([&] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return first.isNull() && second.isNull() && !main.isVisible();
  }));
}

TEST_F(ClosePrompt, WizardAndSelfTestWindowsCloseWithoutAsking) {
  QPointer<TTreeViewForm> wizard = new TTreeViewForm(nullptr, true, true);
  wizard->show();
  wizard->close();
  EXPECT_TRUE(test::ProcessEventsUntil([&] { return wizard.isNull(); }));
  QPointer<TTreeViewForm> selfTest = DressedWindow();
  // The mode is on just around the call and off again before the wait, so whether to ask is
  // settled inside close().
  SetSessionTestMode(true);
  selfTest->close();
  SetSessionTestMode(false);
  EXPECT_TRUE(test::ProcessEventsUntil([&] { return selfTest.isNull(); }));
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Closing loses nothing once the trees shown are those of a session saved or opened; new trees ask again.
TEST_F(ClosePrompt, ASavedOrOpenedSessionClosesWithoutAsking) {
  QPointer<TTreeViewForm> w = DressedWindow();
  const fs::path file = dir / "saved.ktsx";
  test::WhenModal<QFileDialog>([file](QFileDialog* d) {
    d->selectFile(QString::fromStdString(file.string()));
    QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
  });
  test::ClickThrough(w->menuBar(), "File", {"Save Current Session"});
  // The file appearing is the sign that the dialog was answered and the save has run.
  ASSERT_TRUE(test::ProcessEventsUntil([&] { return fs::exists(file); }));
  EXPECT_TRUE(w->SessionSaved());
  // A question, should one come, is counted and answered, so that the window still goes.
  auto closeCountingQuestions = [](QPointer<TTreeViewForm> window) {
    // The box is expected not to come, so its callback may still be waiting when this lambda
    // returns. Count and switch are therefore shared, and turning the switch off makes a late
    // callback leave the box alone.
    auto asked = std::make_shared<int>(0);
    auto armed = std::make_shared<bool>(true);
    test::WhenModal<QMessageBox>([asked, armed](QMessageBox* box) {
      if (!*armed) return;
      ++*asked;
      Click(box, "Discard Results");
    });
    window->close();
    EXPECT_TRUE(test::ProcessEventsUntil([&] { return window.isNull(); }));
    *armed = false;
    return *asked;
  };
  EXPECT_EQ(closeCountingQuestions(w), 0);
  QPointer<TTreeViewForm> opened = new TTreeViewForm(nullptr, false, true);
  opened->show();
  ASSERT_TRUE(opened->LoadSession(file.string()));
  EXPECT_EQ(closeCountingQuestions(opened), 0);
  // Another tree after the save: its results are not in the file, so the question comes.
  QPointer<TTreeViewForm> changed = new TTreeViewForm(nullptr, false, true);
  changed->show();
  ASSERT_TRUE(changed->LoadSession(file.string()));
  ASSERT_TRUE(changed->ImportNewickFile(test::DataPath("tree/corpus/iqtree_ufboot.nwk").string(), false));
  EXPECT_FALSE(changed->SessionSaved());
  ASSERT_TRUE(Answered(CloseAnswering(changed, "Discard Results")));
  EXPECT_TRUE(test::ProcessEventsUntil([&] { return changed.isNull(); }));
}

TEST_F(TreeExplorer, DisplaySettingsAreKeptBetweenWindowsAndUnreadableFilesDeleted) {
  // Two round trips through this file: a style set in one window is found by the next, and a
  // broken file falls back on the default style.
  const std::string settings = BoxSettingsFile(0);
  std::error_code ec;
  // Windows of earlier tests in this program may have left any of the boxes' files.
  for (int kind : {0, 1, 2, 4}) fs::remove(BoxSettingsFile(kind), ec);
  {
    QPointer<TTreeViewForm> w = new TTreeViewForm();
    w->show();
    ASSERT_TRUE(w->ImportNewickFile(test::DataPath("tree/corpus/iqtree_ufboot.nwk").string(), false));
    w->OriTreeBox().SetTreeStyle(tsCircle);
    // Closing in session test mode skips the question but still writes the settings, as the check
    // for the file shows.
    SetSessionTestMode(true);
    w->close();
    SetSessionTestMode(false);
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return w.isNull(); }));
  }
  ASSERT_TRUE(fs::exists(settings));
  EXPECT_FALSE(fs::exists(BoxSettingsFile(1))) << "a box without trees writes no file";
  auto* next = new TTreeViewForm();
  // No tree has been loaded here, so the style is read while the window is being built.
  EXPECT_EQ(next->OriTreeBox().TreeStyle(), tsCircle);
  // Text that breaks off and is no valid JSON. Nothing of it may be taken over, not even the style
  // value that stands before the break.
  test::WriteFileBytes(settings, "{\"treeStyle\": 12, broken");
  auto* fresh = new TTreeViewForm();
  EXPECT_EQ(fresh->OriTreeBox().TreeStyle(), tsTraditional);
  EXPECT_FALSE(fs::exists(settings)) << "the unreadable file is deleted";
  // These two were never shown or closed, so they are deleted by hand and leave nothing for
  // TearDown.
  delete next;
  delete fresh;
}

}  // namespace
}  // namespace kest
