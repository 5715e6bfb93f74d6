// Results of the landed engines reach the real tree explorer through the one-call openers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDockWidget>
#include <QFileDialog>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>
#include <filesystem>

#include "core/PrivateFolder.h"
#include "core/TextRoutines.h"
#include "ml/analyzer/MLTreeAnalyzer.h"
#include "results/TreeExplorerOpeners.h"
#include "results/TreeResultInfos.h"
#include "shell/GlobalPreferences.h"
#include "shell/SessionTest.h"
#include "support/ModalDriver.h"
#include "support/Screenshot.h"
#include "support/TestSupport.h"
#include "tree/PartitionList.h"
#include "treebuild/ComputeParsimInfo.h"
#include "treebuild/EvoPathsPrompt.h"
#include "treebuild/OLSBranchLengths.h"
#include "treedraw/NodeAttrib.h"
#include "treedraw/TreeBox.h"
#include "treedraw/ui/TreePictureFiles.h"
#include "treeexplorer/TreeExplorerRules.h"
#include "treeexplorer/TreeOptionPages.h"
#include "treeexplorer/ui/CommonlyUsedToolsFrame.h"
#include "treeexplorer/ui/MultiTreesFrame.h"
#include "treeexplorer/ui/TreeViewForm.h"
#include "treeexplorer/ui/TreeViewFormSideToolbar.h"

namespace kest {
namespace {

namespace fs = std::filesystem;
using test::RecordingUI;

// Gives an empty list when the window has no tabs, which is how the distance test below recognises
// a tree opened without a bootstrap.
QStringList TabTexts(const TTreeViewForm& w) {
  QStringList t;
  for (int i = 0; i < w.TreeTabControl()->count(); ++i) t << w.TreeTabControl()->tabText(i);
  return t;
}

// The openers used here mostly return nothing, so the fixture finds their windows by comparison:
// SetUp notes the top-level widgets, a test calls an opener, and Opened() picks out the explorer
// that was not there before. TearDown closes the explorers that are left, so one test's windows do
// not stay for the next.
class TreeDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallTreePictureServices();
    RegisterTreeExplorer();
    RecordingUI().Clear();
    // The snapshot has to be taken before the test calls an opener, since anything already listed
    // here is never reported by Opened().
    Before = QApplication::topLevelWidgets();
  }
  void TearDown() override {
    // Session test mode is on only while the windows close and is switched off again, so the next
    // test starts with it off.
    SetSessionTestMode(true);
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* t = qobject_cast<TTreeViewForm*>(w)) t->close();
    SetSessionTestMode(false);
    // A window closed under WA_DeleteOnClose is destroyed by a deferred-delete event. No event
    // loop runs between tests, so the events are delivered by hand; otherwise the closed forms
    // would still exist in the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // The explorer the last opener made.
  TTreeViewForm* Opened() {
    // Stays null when no new explorer exists, so callers check the result with ASSERT_NE before
    // using it. With several new ones the last in the list wins.
    TTreeViewForm* found = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* t = qobject_cast<TTreeViewForm*>(w); t && !Before.contains(w)) found = t;
    // Moving the baseline forward lets a test open several windows in turn: each call reports only
    // what came after the previous call. The old pointers are compared, never dereferenced.
    Before = QApplication::topLevelWidgets();
    return found;
  }
  // Saves the window as a session and reopens it in a new window.
  std::unique_ptr<TTreeViewForm> Reopened(TTreeViewForm& w, const std::string& name) {
    const std::string file = (test::MakeTempDir("display") / (name + ".ktsx")).string();
    std::string error;
    // EXPECT is used here because the ASSERT macros return without a value and so cannot stand in
    // a function that returns one. After a failed save the load is still tried.
    EXPECT_TRUE(w.SaveSession(file, error)) << error;
    auto back = std::make_unique<TTreeViewForm>(nullptr, false, true);
    // The unique_ptr owns the reopened window. If the window also deleted itself on close, it
    // would be destroyed twice.
    back->setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_TRUE(back->LoadSession(file));
    return back;
  }
  QList<QWidget*> Before;
};

TEST_F(TreeDisplayTest, DistanceTreesOpenUnrootedOrRootedAndSurviveASession) {
  for (bool upgma : {false, true}) {
    SCOPED_TRACE(upgma ? "UPGMA" : "NJ");
    ShowDistTree(test::DistTreeInfo(upgma));
    TTreeViewForm* w = Opened();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    TTreeBox& ori = w->OriTreeBox();
    EXPECT_EQ(ori.NoOfOTUs(), 12);
    // The two methods differ in both flags: the UPGMA tree is rooted and linearized, the NJ tree
    // neither. Comparing with the loop variable covers both directions.
    EXPECT_EQ(ori.isRooted, upgma);
    EXPECT_EQ(ori.isLinearized, upgma);
    EXPECT_TRUE(TabTexts(*w).isEmpty());
    EXPECT_EQ(w->windowTitle().toStdString(), FormatWindowCaption("TreeExplorer (fixture.fasta)"));
    ASSERT_NE(w->Session().Analysis, nullptr);
    ASSERT_NE(w->Session().Analysis->MyOriTreeList, nullptr) << "the analysis keeps a copy of its trees";
    // One entry per taxon, so the 12-taxon fixture gives 12.
    EXPECT_EQ(w->Session().Distances.size(), 12u);
    auto back = Reopened(*w, upgma ? "upgma" : "nj");
    EXPECT_EQ(back->OriTreeBox().NoOfOTUs(), 12);
    EXPECT_EQ(back->OriTreeBox().isRooted, upgma);
    // Trees are numbered from 1, so this compares the total branch length of the first and only
    // shown tree before and after the session file.
    EXPECT_NEAR(back->OriTreeBox().GetSBL(1), ori.GetSBL(1), 1e-9);
    ASSERT_NE(back->Session().Analysis, nullptr);
    EXPECT_EQ(back->Session().Analysis->InitialUsrOperation, upgma ? dtdoUPGMATree : dtdoNJTree);
  }
}

TEST_F(TreeDisplayTest, BootstrapTreesShowBothTabsAndUpgmaKeepsTheOriginalRoot) {
  ShowDistBootstrapTree(test::DistTreeInfo(false, 100));
  TTreeViewForm* nj = Opened();
  ASSERT_NE(nj, nullptr);
  ASSERT_EQ(TabTexts(*nj).size(), 2);
  EXPECT_EQ(TabTexts(*nj)[0], "Original Tree");
  EXPECT_TRUE(nj->BootTreeBox().HasPartitions());
  // The shown tree gives its supports as plain percentages, not as their binomial ranges.
  EXPECT_TRUE(nj->OriTreeBox().ShowStats());
  EXPECT_FALSE(nj->OriTreeBox().ShowStatsRange());
  EXPECT_TRUE(nj->Action("ActionBranchInfoDisplay")->isChecked());
  // The caption shows beside the new tree, and the quick tools say so once the opening's events have run.
  ASSERT_NE(nj->CaptionDock(), nullptr);
  EXPECT_FALSE(nj->CaptionDock()->isHidden());
  QApplication::processEvents();
  // The frame pointer is followed only once the toolbar is built. A missing toolbar is recorded as
  // a failure without ending the test, so the consensus and UPGMA checks still run.
  if (nj->SideToolbar().Built())
    EXPECT_TRUE(nj->SideToolbar().CommonlyUsedToolsFrame->CaptionChbox->isChecked());
  else
    ADD_FAILURE() << "no side toolbar";
  EXPECT_TRUE(nj->BootTreeBox().ShowStatsRange());
  EXPECT_TRUE(static_cast<bool>(nj->BootTreeBox().BLenFunc)) << "replicate trees get least-squares lengths";
  test::SaveScreenshot(nj, "nj_bootstrap_original");
  // The consensus: supports are the replicates' split frequencies, lengths the least-squares fit.
  nj->TreeTabControl()->setCurrentIndex(1);
  test::SaveScreenshot(nj, "nj_bootstrap_consensus");
  TTreeBox& consensus = nj->BootTreeBox();
  consensus.SetShowStats(true);
  consensus.SetShowTopologyOnly(false);
  // GetCurrentTree can place a tree in this pointer, so it is declared outside the call and has to
  // live as long as the raw pointer taken from it.
  std::unique_ptr<TTreeData> copy;
  TTreeData* tree = consensus.GetCurrentTree(copy);
  ASSERT_NE(tree, nullptr);
  ASSERT_TRUE(tree->isBLen());
  ASSERT_NE(consensus.DistMatrix(), nullptr);
  // The expected total is worked out independently: the consensus is copied for its topology, its
  // lengths are cleared, and the least-squares fit is run again on the box's own distance matrix.
  // Clearing must follow Assign, which would otherwise bring the displayed lengths back.
  TTreeData refit(12, true, false, false);
  refit.Assign(*tree);
  refit.ClearBLens();
  const double ols = static_cast<double>(ComputeOLSBLens(refit, consensus.DistMatrix()->Get()));
  EXPECT_GT(tree->SBL(), 0);
  EXPECT_NEAR(tree->SBL(), ols, 1e-9);
  std::vector<double> frequencies;
  consensus.GetPartitionList()->GetBranchFrequencies(NodeArrayOf(*tree), &frequencies);
  ASSERT_EQ(frequencies.size(), 10u);
  // Taxa take node indexes 0 to 11, so internal nodes start at 12 and frequencies[0] belongs to
  // node 12. An unrooted tree of 12 taxa has 12 - 3 = 9 internal branches, so nodes 12 to 20 are
  // compared and the tenth frequency is left out.
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(tree->GetStats(12 + i), frequencies[i], 1e-9) << "node " << 12 + i;

  ShowDistBootstrapTree(test::DistTreeInfo(true, 50));
  TTreeViewForm* up = Opened();
  ASSERT_NE(up, nullptr);
  TTreeBox& ori = up->OriTreeBox();
  TTreeBox& boot = up->BootTreeBox();
  EXPECT_FALSE(ori.ShowRoot) << "the root is not drawn beside a bootstrap";
  EXPECT_TRUE(boot.isLinearized);
  EXPECT_FALSE(static_cast<bool>(boot.BLenFunc));
  // Both trees are built before their root clusters are read, because the comparison below asks
  // each box on which side of its root a taxon lies.
  ori.BuildTree();
  boot.BuildTree();
  // The consensus is rooted on the original tree's root split.
  bool same = true, flipped = true;
  // Which side of a root counts as the second is arbitrary, so two trees share a root split when
  // all taxa agree or all disagree. If the original has taxa 1 to 4 on its second side, the
  // consensus may have either 1 to 4 or 5 to 12 there; a mixture clears both flags.
  for (int i = 1; i <= 12; ++i) {
    same = same && ori.InSecondRootCluster(i) == boot.InSecondRootCluster(i);
    flipped = flipped && ori.InSecondRootCluster(i) != boot.InSecondRootCluster(i);
  }
  EXPECT_TRUE(same || flipped);
  // Rooting the consensus on that split must not leave taxa marked as outgroup members.
  for (int i = 1; i <= 12; ++i) EXPECT_FALSE(boot.GetOutgroupMember(i));
}

TEST_F(TreeDisplayTest, ParsimonyTreesOpenAsTopologyAndTheBranchLengthQuestionObeysItsPreference) {
  struct TCase {
    const char* Name;
    bool NotAgain;
    int Answer;
    bool SelfTest;
    bool Asked, Lengths;
  };
  // Columns after the name are the preference, the queued answer, the self-test mode, whether the
  // question appears, and whether lengths result. In the last two rows the queued answer is the
  // opposite of the expected result: Yes with no lengths, No with lengths. A question that wrongly
  // appeared and was obeyed would therefore show in the tree too.
  const TCase cases[] = {
      {"asked, no", false, mrNo, false, true, false},
      {"asked, yes", false, mrYes, false, true, true},
      {"do not prompt", true, mrYes, false, false, false},
      {"self-test", false, mrNo, true, false, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The log is searched for a question further down, so the entry left by the first two rows
    // must be gone before the third, which expects none.
    RecordingUI().Clear();
    LoadPreferencesFromPrivateFolder();
    // Set after the preferences are loaded, so that the load cannot replace the value this case
    // needs.
    SetGlobalPreference("Tree Explorer: Do not prompt to compute MP branch lengths.", c.NotAgain, "False");
    RecordingUI().QueueAnswer(c.Answer);
    // The mode surrounds the opener alone, because the question, if any, is settled while the
    // window is being opened.
    SetSessionTestMode(c.SelfTest);
    ShowParsimonyTree(test::ParsimonyInfo("s20"));
    SetSessionTestMode(false);
    TTreeViewForm* w = Opened();
    ASSERT_NE(w, nullptr);
    TTreeBox& ori = w->OriTreeBox();
    EXPECT_EQ(ori.ValueDecimals, 0);
    EXPECT_EQ(ori.MaxSiteIndex(), 599);
    EXPECT_NE(w->ParsimInfo(), nullptr);
    EXPECT_EQ(ori.GetTreeValue(1), 1028) << "the rounded tree length";
    bool asked = false;
    for (const auto& s : RecordingUI().Log()) asked = asked || s.Kind == "custom";
    EXPECT_EQ(asked, c.Asked);
    // Without lengths the tree is drawn as topology only, so the flag is the exact opposite of the
    // expected Lengths value.
    EXPECT_EQ(ori.TopologyOnly, !c.Lengths);
    if (c.Lengths) EXPECT_GT(ori.GetSBL(1), 0);
    if (c.Lengths) test::SaveScreenshot(w, "parsimony_with_lengths");
  }
}

// The path-limit prompt of the averaging, answered "Go To Next Site" after pressing Stop on the progress
// window that is up meanwhile.
class TStopPressingPrompt : public IEvoPathsPrompt {
 public:
  // The factory hands each prompt away in a unique_ptr, so the test cannot look at it afterwards.
  // What it saw is written through references to variables of the test, which must outlive the
  // prompt.
  explicit TStopPressingPrompt(int& shown, bool& sawProgress) : FShown(shown), FSawProgress(sawProgress) {}
  void SetNumPaths(int64_t n) override { FPaths = n; }
  int32_t ShowModal() override {
    ++FShown;
    // The view may be null when no progress window was made. In that case nothing is pressed and
    // FSawProgress stays false, which the test reports.
    const auto view = RecordingUI().LastProgressView();
    if (view && view->Visible()) {
      FSawProgress = true;
      view->PressStop();
    }
    return 3;
  }
  int64_t NumPaths() const override { return FPaths; }
  // The prompt keeps agreeing to be asked again, so a count of one showing means that the stop
  // ended the run and not the prompt's own setting.
  bool AskAgain() const override { return true; }

 private:
  int& FShown;
  bool& FSawProgress;
  int64_t FPaths = 0;
};

// The same answers given without a window: the next site after the prompt is stopped.
class TStopAfterPrompt : public TAvgBranchLengthsControl {
 public:
  // False until the prompt has been answered, so the sites before it are averaged as usual and the
  // stop takes effect at the same place as the pressed button.
  bool StopRequested() override { return FStop; }
  // The two reference parameters are left as they came in: neither the path limit nor the
  // ask-again flag is changed by this answer.
  int32_t AskPathLimit(int64_t&, bool&) override {
    FStop = true;
    return 3;
  }

 private:
  bool FStop = false;
};

// Averaging branch lengths runs on a worker behind a progress window whose Stop ends it: the tree keeps the
// averages of the sites finished before the stop.
TEST_F(TreeDisplayTest, AStopOnTheParsimonyBranchLengthsProgressKeepsTheFinishedSites) {
  SetSessionTestMode(true);  // no branch-length question
  ShowParsimonyTree(test::ParsimonyInfo("s20"));
  SetSessionTestMode(false);
  TTreeViewForm* w = Opened();
  ASSERT_NE(w, nullptr);
  TComputeParsimInfo* parsim = w->ParsimInfo();
  ASSERT_NE(parsim, nullptr);
  w->OriTreeBox().SetShowTopologyOnly(true);
  TTreeBox& ori = w->OriTreeBox();
  std::unique_ptr<TTreeData> consensus;
  TTreeData& tree = *ori.GetCurrentTree(consensus);
  // Opening in self-test mode has already computed lengths, as the last row of the parsimony cases
  // shows. They are wiped so that a positive total afterwards can only come from the stopped run.
  // A tree of n taxa has 2n - 2 branches here: 38 for 20 taxa, indexes 0 to 37.
  for (int i = 0; i < 2 * tree.NoOfOTUs() - 2; ++i) tree.SetBLen(i, 0);
  // One path per site before the prompt: it opens at the first site that varies.
  parsim->InitialMaxPathsPerSite = 1;
  parsim->AskAgain = true;
  int shown = 0;
  bool sawProgress = false;
  // The lambda refers to local variables, so the earlier factory is kept and put back right after
  // the run. No ASSERT stands between the two calls, because its early return would leave the
  // global factory with references to dead locals.
  TEvoPathsPromptFactory before =
      SetEvoPathsPromptFactory([&] { return std::make_unique<TStopPressingPrompt>(shown, sawProgress); });
  RecordingUI().Clear();
  RecordingUI().QueueAnswer(mrYes);  // "Do you want to cancel calculation of average branch lengths?"
  w->ShowBranchLengthsOfParsimonyTrees();
  SetEvoPathsPromptFactory(before);
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(sawProgress) << "the progress window was up while the worker asked";
  // The message names a number of sites that depends on the data, so only its fixed beginning is
  // matched.
  std::string said;
  for (const auto& m : RecordingUI().Log())
    if (m.Text.rfind("Only estimates from the first ", 0) == 0) said = m.Text;
  EXPECT_FALSE(said.empty());
  const auto view = RecordingUI().LastProgressView();
  ASSERT_NE(view, nullptr);
  EXPECT_FALSE(view->Visible());
  EXPECT_TRUE(view->Called("caption Maximum Parsimony Analysis"));
  // The averaging runs on a worker, while widgets may be touched only from the GUI thread. The
  // recorder counts calls to the view from other threads, and there must be none.
  EXPECT_EQ(view->CallsOffGuiThread(), 0);

  std::vector<double> expected;
  // The reference result is computed directly, without worker or window, on the same tree and with
  // a control that stops at the same prompt. Its summed averages must equal the length the window
  // kept.
  TStopAfterPrompt control;
  parsim->SetTreeData(tree);
  parsim->ComputeAverageBranchLengths(expected, control);
  double sum = 0;
  for (double v : expected) sum += v;
  // A total of zero on both sides would make the comparison below pass without proving anything.
  ASSERT_GT(sum, 0);
  EXPECT_NEAR(ori.GetSBL(ori.TreeIndex()), sum, 1e-9);
}

// A parsimony search of the first sites of the 20-taxon fixture: too few sites to tell several trees apart.
std::unique_ptr<TAnalysisInfo> TiedParsimonyInfo(int sites) {
  test::TAlignment a = test::ReadPhylip("s20.phy");
  // The length must not exceed that of the sequences, since resize would then pad them with null
  // characters instead of cutting them.
  for (std::string& seq : a.Seqs) seq.resize(static_cast<size_t>(sites));
  auto info = test::NewResultInfo(dtdoMPTree, {ttMP}, a.NameList());
  info->MyMappedData = test::NucRows(a.Seqs);
  info->NoOfSites = sites;
  auto list = std::make_unique<TTreeList>();
  // The search writes into the list through a raw pointer, so the list stays owned here until
  // WaitFor returns and is handed to the analysis only then.
  TMPTreeSearchThread thread(list.get(), info->MyMappedData, info->NoOfSites, 8);
  thread.SetNoOfInitialTrees(5);
  thread.SetMaxNoOfTrees(5);
  thread.SetSearchLevel(3);
  thread.SetUseTBR(true);
  thread.Start();
  thread.WaitFor();
  EXPECT_TRUE(thread.Success()) << thread.GetMessagesText();
  // The names are added before the move, after which the local pointer is null.
  list->OTUNames = a.NameList();
  info->SetMyOriTreeList(std::move(list));
  return info;
}

// Equally parsimonious trees each keep their own display: node ids and the focused node set on the first
// tree stay with it while the second is shown through the tree-number box, and come back with it.
TEST_F(TreeDisplayTest, EachParsimonyTreeKeepsItsDisplayState) {
  SetSessionTestMode(true);  // no branch-length question
  ShowParsimonyTree(TiedParsimonyInfo(30));
  SetSessionTestMode(false);
  TTreeViewForm* w = Opened();
  ASSERT_NE(w, nullptr);
  TTreeBox& ori = w->OriTreeBox();
  const int trees = ori.NoOfTrees();
  // Everything below needs a second tree to switch to, so the test ends here if the short
  // alignment gave a single one.
  ASSERT_GT(trees, 1) << "several equally short trees";
  ASSERT_EQ(w->TreeDisplayStates().size(), static_cast<size_t>(trees));
  for (const TRizIvozTreeState& s : w->TreeDisplayStates()) {
    EXPECT_TRUE(s.Saved);
    EXPECT_FALSE(s.IsVaduzaze);
    EXPECT_FALSE(s.ShowNodeIds);
  }
  w->show();
  // The clicks and keys below go to real widgets, so the window has to be on screen first.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  // The toolbar may not have been built by the opening, and the next line follows its frame
  // pointer, so the build is set off by hand when needed.
  if (!w->SideToolbar().Built()) w->SideToolbar().TreesLoaded();
  TMultiTreesFrame& f = *w->SideToolbar().MultiTreesFrame;
  QSpinBox* number = f.TreeNumSEdit;
  ASSERT_EQ(number->value(), 1);
  ASSERT_EQ(ori.TreeIndex(), 1);

  w->TreeActionListUpdate();
  w->Action("ActionNodeIdsDisplay")->trigger();
  ASSERT_TRUE(ori.ShowNodeIds());
  // Nodes are numbered from 1 with the taxa first, so with 20 taxa this is node 23, an internal
  // node.
  const int focused = ori.NoOfOTUs() + 3;
  ori.FocusOnNode(focused);
  if (!f.IsExpanded()) {
    // The frame is opened by a click on its header panel, 40 pixels from the left and at half
    // height. An already expanded frame is left alone, as the click would fold it.
    QTest::mouseClick(f.Panel1, Qt::LeftButton, {}, QPoint(40, f.Panel1->height() / 2));
    QApplication::processEvents();
  }
  number->setFocus();
  // The arrow key steps the box from 1 to 2, so the tree changes the way a user changes it and not
  // through a direct call on the tree box.
  QTest::keyClick(number, Qt::Key_Up);
  ASSERT_EQ(ori.TreeIndex(), 2);
  EXPECT_FALSE(ori.ShowNodeIds()) << "the second tree's own display";
  EXPECT_FALSE(w->Action("ActionNodeIdsDisplay")->isChecked());
  // The focus belongs to the display state as well: the second tree was never given one, so none
  // may carry over from the first.
  EXPECT_FALSE(ori.NodeFocused);
  EXPECT_TRUE(number->isEnabled());
  number->setFocus();
  QTest::keyClick(number, Qt::Key_Down);
  ASSERT_EQ(ori.TreeIndex(), 1);
  EXPECT_TRUE(ori.ShowNodeIds()) << "the first tree's display came back";
  EXPECT_TRUE(w->Action("ActionNodeIdsDisplay")->isChecked());
  EXPECT_TRUE(ori.NodeFocused);
  EXPECT_EQ(ori.FocusIndex, focused);
}

// One tree has no display states to keep.
// A parsimony session keeps its sequences: the reopened window has one display state per tree again and
// computes the same averaged branch lengths.
TEST_F(TreeDisplayTest, AParsimonySessionKeepsItsSequencesAndTreeStates) {
  SetSessionTestMode(true);  // no branch-length question
  ShowParsimonyTree(TiedParsimonyInfo(30));
  SetSessionTestMode(false);
  TTreeViewForm* w = Opened();
  ASSERT_NE(w, nullptr);
  ASSERT_NE(w->ParsimInfo(), nullptr);
  const int trees = w->OriTreeBox().NoOfTrees();
  ASSERT_GT(trees, 1);
  std::unique_ptr<TTreeViewForm> back = Reopened(*w, "parsimony");
  ASSERT_NE(back->ParsimInfo(), nullptr) << "the sequences came back";
  EXPECT_EQ(back->ParsimInfo()->NoOfSites, 30);
  EXPECT_TRUE(back->ParsimInfo()->IsNucData());
  EXPECT_EQ(back->ParsimInfo()->Seqs().size(), static_cast<size_t>(w->OriTreeBox().NoOfOTUs()));
  EXPECT_EQ(back->TreeDisplayStates().size(), static_cast<size_t>(trees));
  // Both windows compute their lengths afresh, the reopened one from the sequences it read back.
  // Equal totals therefore show that the data, not just stored lengths, survived the session.
  w->ShowBranchLengthsOfParsimonyTrees();
  back->ShowBranchLengthsOfParsimonyTrees();
  TTreeBox& a = w->OriTreeBox();
  TTreeBox& b = back->OriTreeBox();
  ASSERT_EQ(a.NoOfOTUs(), b.NoOfOTUs());
  EXPECT_GT(b.GetSBL(b.TreeIndex()), 0);
  EXPECT_NEAR(a.GetSBL(a.TreeIndex()), b.GetSBL(b.TreeIndex()), 1e-9);
}

// A distance bootstrap's session marks its consensus for least-squares lengths: the reopened window fits the
// same lengths on the matrix it read back.
TEST_F(TreeDisplayTest, ADistanceBootstrapSessionFitsItsConsensusLengthsAgain) {
  ShowDistBootstrapTree(test::DistTreeInfo(false, 20));
  TTreeViewForm* w = Opened();
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->BootTreeBox().BLenFunc);
  std::unique_ptr<TTreeViewForm> back = Reopened(*w, "distance_bootstrap");
  TTreeBox& b = back->BootTreeBox();
  ASSERT_TRUE(b.BLenFunc) << "the consensus gets its least-squares lengths again; kind "
                          << w->Session().ParsimonyKind << " distances " << w->Session().Distances.size()
                          << " read " << back->Session().ParsimonyKind << " "
                          << back->Session().Distances.size();
  b.BuildTree();
  // Both copies come from the reopened consensus, so the two fits start from the same topology and
  // differ only in the window whose function does the work. Each fit has its own copy so that the
  // first cannot influence the second.
  TTreeData mine(b.NoOfOTUs(), true, false, true), theirs(b.NoOfOTUs(), true, false, true);
  b.GetTreeData(mine);
  b.GetTreeData(theirs);
  const double fitted = b.BLenFunc(mine);
  EXPECT_GT(fitted, 0);
  EXPECT_NEAR(fitted, w->BootTreeBox().BLenFunc(theirs), 1e-9);
}

// With one tree there is nothing to switch between, so the list of states stays empty. Code that
// indexes it by tree number must check for that.
TEST_F(TreeDisplayTest, ASingleParsimonyTreeKeepsNoStates) {
  SetSessionTestMode(true);
  ShowParsimonyTree(test::ParsimonyInfo("s20", 1));
  SetSessionTestMode(false);
  TTreeViewForm* w = Opened();
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->OriTreeBox().NoOfTrees(), 1);
  EXPECT_TRUE(w->TreeDisplayStates().empty());
}

// The analysis's groups reach the bootstrap consensus as the original tree draws them: a group's stored
// defaults (a filled red square for its taxa) go to both trees, a group without stored defaults keeps its
// plain drawing in both.
TEST_F(TreeDisplayTest, GroupsAndTheirStoredMarkersReachTheBootstrapTree) {
  TNodeAttrib stored;
  stored.GroupName = stored.Name = "Alpha";
  // The colour holds red in its lowest byte, so 0x0000FF is red and not blue.
  stored.Marker = {msFilledSquare, 0x0000FF};
  // The defaults must be on disk before the explorer opens, since the markers checked below come
  // from them and not from the analysis.
  SaveGroupDefaults(GetPrivateDir(), stored);
  auto info = test::DistTreeInfo(false, 20);
  TStringList groups;
  for (int i = 0; i < info->MyOtuNames.Count(); ++i)
    groups.Add(info->MyOtuNames[i] + "=" + (i < 4 ? "Alpha" : "Beta"));
  info->SetMyGpNames(groups);
  // Copied before info is moved into the opener, which leaves the local pointer null.
  const TStringList names = info->MyOtuNames;
  ShowDistBootstrapTree(std::move(info));
  TTreeViewForm* w = Opened();
  ASSERT_NE(w, nullptr);
  for (TTreeBox* b : {&w->OriTreeBox(), &w->BootTreeBox()}) {
    SCOPED_TRACE(b == &w->OriTreeBox() ? "original" : "bootstrap");
    ASSERT_EQ(b->NoOfOTUs(), 12);
    TNodeAttrib alpha, beta;
    b->GetGroupAttrib(alpha, "Alpha");
    b->GetGroupAttrib(beta, "Beta");
    // The name is filled in by the lookup, so this confirms that the group was found before its
    // marker is judged.
    ASSERT_EQ(alpha.Name, "Alpha");
    EXPECT_EQ(alpha.Marker, (TNodeMarker{msFilledSquare, 0x0000FF}));
    EXPECT_EQ(beta.Marker.Shape, msNone);
    for (int i = 1; i <= b->NoOfOTUs(); ++i) {
      // The taxon is looked up by name because the tree's order need not be that of the analysis.
      // List positions 0 to 3 were put in Alpha.
      const bool inAlpha = names.IndexOf(b->GetOTUName(i)) < 4;
      EXPECT_EQ(b->GetTaxonMarker(i).Shape, inAlpha ? msFilledSquare : msNone) << b->GetOTUName(i);
    }
  }
}

TEST_F(TreeDisplayTest, ALikelihoodFitKeepsItsAnalyzerAndDecimals) {
  ShowMLTree(test::MLUserTreeInfo());
  TTreeViewForm* w = Opened();
  ASSERT_NE(w, nullptr);
  ASSERT_NE(w->Session().Analyzer, nullptr) << "the window took the analyzer its analysis owned";
  // Ownership has moved and is not shared: the analysis gives up its pointer, so the analyzer has
  // a single owner.
  EXPECT_EQ(w->Session().Analysis->MyMLAnalyzer, nullptr);
  TTreeBox& ori = w->OriTreeBox();
  EXPECT_EQ(ori.ValueDecimals, 2);
  // The number of decimals for branch lengths follows from the mean, here the total length divided
  // by the number of taxa.
  const double mean = ori.GetSBL(1) / ori.NoOfOTUs();
  EXPECT_EQ(ori.BLenDecimals, BLenDecimalsForMean(mean));
  auto back = Reopened(*w, "ml");
  ASSERT_NE(back->Session().Analyzer, nullptr);
  EXPECT_NEAR(static_cast<double>(back->Session().Analyzer->GetLogLikelihood()),
              static_cast<double>(w->Session().Analyzer->GetLogLikelihood()), 1e-6);
}

TEST_F(TreeDisplayTest, TheFileOpenersUseTheRealWindow) {
  ITreeExplorerWindow* w = OpenTreeFileInExplorer(test::DataPath("tree/corpus/iqtree_ufboot.nwk").string());
  ASSERT_NE(w, nullptr);
  TTreeViewForm* form = Opened();
  ASSERT_NE(form, nullptr);
  // The opener returns the interface and not the form, so the test checks that both lead to the
  // same window.
  EXPECT_EQ(&form->Explorer(), w);
  EXPECT_EQ(form->OriTreeBox().NoOfOTUs(), 12);

  // A cancelled dialog leaves no window.
  test::WhenModal<QFileDialog>(
      [](QFileDialog* d) { QMetaObject::invokeMethod(d, "reject", Qt::QueuedConnection); });
  // An empty path makes the opener ask for a file, and the dialog blocks inside this call. That is
  // why the driver is armed beforehand, and why its reject is queued to run once the dialog's own
  // event loop is turning.
  EXPECT_EQ(OpenTreeFileInExplorer(""), nullptr);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // The earlier Opened() call already took the first form into the baseline, so null here means
  // the cancelled opening added no window.
  EXPECT_EQ(Opened(), nullptr);
}

}  // namespace
}  // namespace kest
