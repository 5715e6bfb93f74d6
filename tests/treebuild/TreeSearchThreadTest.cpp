/*
 * Runs the tree search threads on small generated distance matrices and checks what each leaves
 * behind: the tree or tree list it was given, its status texts, and the rows in the analysis
 * summary. The usual path is to construct a thread on a caller-owned tree or list and a matrix,
 * call Start and then WaitFor, and read results after that. Results are read after WaitFor because
 * the search writes to the same tree or list while it runs. Other tests cover cancelling, hidden
 * progress, and a search that throws.
 */
#include "treebuild/TreeSearchThread.h"

#include <gtest/gtest.h>

#include "analysis/AnalysisInfo.h"
#include "analysis/SiteCoverage.h"
#include "core/KestErrors.h"
#include "core/RuntimeProgress.h"
#include "treebuild/METreeComputer.h"
#include "treebuild/OLSBranchLengths.h"
#include "treebuild/TreeBuildTestUtil.h"

namespace kest {

using test::TMatrix;

namespace {

// Reads through AnalysisSummary without a check, so the caller must have set one.
std::vector<std::string> SummaryRows(const TAnalysisInfo& info) {
  return info.AnalysisSummary->CalculatedValues();
}

// The ME and OLS threads work on a list instead of a single tree. This one starts with a single
// blank tree of n taxa, and the caller must keep it alive until the thread is done.
std::unique_ptr<TTreeList> ListOf(int n) {
  auto list = std::make_unique<TTreeList>();
  list->Add(std::make_unique<TTreeData>(n, true, false, false));
  return list;
}

// Throws from inside Search, so the exception has to be caught by the thread's own run code and
// turned into a message.
class TFailingSearch : public TTreeSearchThread {
 public:
  void Search() override { throw EKestError("Oh no! the search broke"); }
};

}  // namespace

// The estimate is elapsed * (100 - percent) / percent plus one second: 60 s at 50% leaves 60 + 1
// s, and 3600 s at 1% leaves 99 hours and 1 s. At 0% there is nothing to divide by, and 5 s
// elapsed also yields no text.
TEST(TreeSearchThreadTest, RemainingTimeText) {
  EXPECT_EQ(TTreeSearchThread::TimeRemainingText(50, 60), "00:01:01");
  EXPECT_EQ(TTreeSearchThread::TimeRemainingText(1, 3600), "99:00:01");
  EXPECT_EQ(TTreeSearchThread::TimeRemainingText(0, 600), "");
  EXPECT_EQ(TTreeSearchThread::TimeRemainingText(40, 5), "");
  EXPECT_EQ(TTreeSearchThread::TimeRemainingText(99, 99), "00:00:02");
}

TEST(TreeSearchThreadTest, TerminatedBeforeStartSearchesNothing) {
  TMatrix m = test::RandomMatrix(6, 1);
  TTreeData tree(6, true, false, false);
  TAnalysisInfo info;
  info.AnalysisSummary = std::make_unique<TAnalysisSummary>();
  TNJTreeSearchThread thread(&tree, m.Get());
  thread.SetAnalysisInfo(&info);
  // Terminate comes before Start, so the thread still runs through to its end and sets EndTime,
  // but leaves the tree's nodes at 0 and writes no summary rows.
  thread.Terminate();
  thread.Start();
  thread.WaitFor();
  EXPECT_TRUE(thread.IsCancelled());
  EXPECT_NE(thread.EndTime(), 0);
  EXPECT_EQ(tree.GetNode(0).des1, 0);
  EXPECT_EQ(tree.GetNode(0).des2, 0);
  EXPECT_TRUE(SummaryRows(info).empty());
}

TEST(TreeSearchThreadTest, HeadlessThreadsComputeAndRecordTheirRun) {
  TMatrix m = test::RandomMatrix(12, 2);
  TAnalysisInfo info;
  info.AnalysisSummary = std::make_unique<TAnalysisSummary>();
  int coverageCalls = 0;
  // The callback captures locals of this test by reference, so it has to be removed again before
  // they go out of scope.
  SetSiteCoverageComputation([&](TAnalysisInfo& a) {
    EXPECT_EQ(&a, &info);
    ++coverageCalls;
    return true;
  });
  struct TCase {
    // One signature serves all three kinds: each maker uses either the tree or the list and
    // ignores the other.
    std::function<std::unique_ptr<TCustomTreeSearchThread>(TTreeData*, TTreeList*)> Make;
    const char* Name;
    const char* Status;
  } cases[] = {
      {[&](TTreeData* t, TTreeList*) { return std::make_unique<TUPGMATreeSearchThread>(t, m.Get()); },
       "UPGMA Tree Search", "Searching UPGMA Tree"},
      {[&](TTreeData* t, TTreeList*) { return std::make_unique<TNJTreeSearchThread>(t, m.Get()); },
       "NJ Tree Search", "Searching NJ Tree"},
      {[&](TTreeData*, TTreeList* l) { return std::make_unique<TMETreeSearchThread>(l, m.Get()); },
       "ME Tree Search", "Searching ME Tree"},
  };
  for (const auto& c : cases) {
    TTreeData tree(12, false, false, false);
    auto list = ListOf(12);
    // Declared after the tree and the list, so the thread is destroyed before the data it points
    // to.
    auto thread = c.Make(&tree, list.get());
    EXPECT_EQ(thread->Status, c.Status);
    EXPECT_EQ(thread->GetThreadName(), c.Name);
    thread->SetAnalysisInfo(&info);
    thread->Start();
    thread->WaitFor();
    EXPECT_TRUE(thread->Success()) << thread->GetMessagesText();
    EXPECT_FALSE(thread->IsCancelled());
    EXPECT_EQ(thread->ReturnValue, 0);
    EXPECT_EQ(thread->TimeRemaining, "estimating time");
    ASSERT_TRUE(thread->Tree);
    EXPECT_TRUE(thread->Tree->isBLen());
    // With 12 taxa the leaves are nodes 0 to 11 and the inner nodes 12 to 22, so a rooted tree has
    // its root at 2 * 12 - 2 = 22.
    EXPECT_EQ(thread->Tree->FindRoot(), 22) << c.Name;
    const auto rows = SummaryRows(info);
    const std::string start = std::string(c.Name) + " Start Time";
    // Compares the start of the row, since the time that follows differs on each run.
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](const std::string& r) {
      return r.rfind(start, 0) == 0;
    })) << c.Name;
  }
  // One coverage computation per thread, three in total.
  EXPECT_EQ(coverageCalls, 3);
  SetSiteCoverageComputation(nullptr);
}

TEST(TreeSearchThreadTest, ProgressReachesTheProgressObjectUnlessHidden) {
  for (bool show : {true, false}) {
    test::RecordingUI().Clear();
    TRuntimeProgress progress;
    TMatrix m = test::RandomMatrix(60, 3);
    TTreeData tree(60, true, false, false);
    TNJTreeSearchThread thread(&tree, m.Get());
    thread.SetProgressDlg(&progress);
    thread.ShowProgress = show;
    thread.Start();
    thread.WaitFor();
    // The thread's own percentage reaches 100 either way; ShowProgress decides just whether the
    // progress object hears of it.
    EXPECT_EQ(thread.ProgressPercent, 100);
    EXPECT_EQ(progress.Percent(), show ? 100 : 0) << show;
  }
}

TEST(TreeSearchThreadTest, FailureEndsTheThreadWithItsMessage) {
  test::RecordingUI().Clear();
  TFailingSearch thread;
  bool terminated = false;
  // OnTerminate must fire after a failed search too, or an owner waiting for it would hang.
  thread.OnTerminate = [&](TKESTThread&) { terminated = true; };
  thread.Start();
  thread.WaitFor();
  EXPECT_TRUE(terminated);
  EXPECT_FALSE(thread.Success());
  EXPECT_EQ(thread.GetMessagesText(), "Oh no! the search broke");
  struct {
    void (TTreeSearchThread::*Hook)();
    const char* Message;
  } hooks[] = {{&TTreeSearchThread::clearDistCalcPerc, "clearDistCalcPerc is deprecated"},
               {&TTreeSearchThread::DistCalcFinishedProc, "DistCalcFinishedProc is deprecated"},
               {&TTreeSearchThread::clearTreeSearchPerc, "clearTreeSearchPerc is deprecated"},
               {&TTreeSearchThread::TreeSearchFinishedProc, "TreeSearchFinishedProc is deprecated"}};
  for (const auto& h : hooks) {
    try {
      (thread.*h.Hook)();
      // Reached when a hook returns normally, which would mean it no longer refuses the call.
      ADD_FAILURE() << h.Message;
    } catch (const EKestError& e) {
      EXPECT_STREQ(e.what(), h.Message);
    }
  }
}

TEST(TreeSearchThreadTest, SearchLevelActsOnMinimumEvolutionOnly) {
  TMatrix m = test::IntegerMatrix(9, 77, 2);
  TTreeData tree(9, true, false, false);
  TNJTreeSearchThread nj(&tree, m.Get());
  // Both setters are accepted on an NJ thread, but its computer is not a TMETreeComputer, so there
  // is no tree limit to set.
  nj.SetSearchLevel(5);
  nj.SetMakeInitialNJTree(false);
  EXPECT_EQ(dynamic_cast<TMETreeComputer*>(nj.TreeComputer.get()), nullptr);

  auto list = ListOf(9);
  TMETreeSearchThread me(list.get(), m.Get());
  me.SetSearchLevel(3);
  me.Start();
  me.WaitFor();
  auto* computer = dynamic_cast<TMETreeComputer*>(me.TreeComputer.get());
  ASSERT_TRUE(computer);
  EXPECT_EQ(computer->MaxNoOfTrees, 3);
  // The list began with one tree, so more than one shows that the search added some, while level 3
  // caps the count at 3.
  EXPECT_GT(list->Count(), 1);
  EXPECT_LE(list->Count(), 3);
  EXPECT_EQ(me.Tree, list->GetItems(0));
}

TEST(TreeSearchThreadTest, OLSAndPlacementThreadsKeepTheGivenTopology) {
  TMatrix m = test::RandomMatrix(8, 5);
  auto given = test::RandomTree(8, 6);
  {
    auto list = std::make_unique<TTreeList>();
    list->Add(given->Clone());
    TOLSBLenThread thread(list.get(), m.Get());
    EXPECT_EQ(thread.GetThreadName(), "OLS tree analysis");
    thread.Start();
    thread.WaitFor();
    ASSERT_TRUE(thread.Success()) << thread.GetMessagesText();
    ASSERT_EQ(list->Count(), 1);
    // A second copy is fitted by calling the routine directly; the thread's tree must have the
    // same total length.
    auto refit = given->Clone();
    const double length = ComputeOLSBLens(*refit, m.Get());
    EXPECT_NEAR((*list)[0].Value(), length, 1e-12);
    EXPECT_EQ(test::RobinsonFoulds(test::UnrootedEdges((*list)[0]), test::UnrootedEdges(*given)), 0);
  }
  {
    auto list = std::make_unique<TTreeList>();
    list->Add(given->Clone());
    TOLSSearchLastOTUPositionThread thread(list.get(), m.Get());
    thread.Start();
    thread.WaitFor();
    ASSERT_TRUE(thread.Success()) << thread.GetMessagesText();
    // The other 7 taxa form an unrooted tree with 2 * 7 - 3 = 11 branches, and the last taxon can
    // be attached to each, which gives 2 * 8 - 5 = 11 trees.
    EXPECT_EQ(list->Count(), 2 * 8 - 5);
    EXPECT_EQ(thread.Tree, list->GetItems(0));
  }
}

}  // namespace kest
