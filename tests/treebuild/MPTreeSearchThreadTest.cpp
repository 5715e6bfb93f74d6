/*
 * Runs the parsimony search threads on sample alignments and checks the trees, lengths and states
 * they leave behind. Plain searches are held against results stored from PHYLIP dnapars and
 * phangorn, then cancelled or made to fail in a late step. Bootstrap runs are repeated with
 * different worker counts and stopped midway. A test configures its thread before Start and reads
 * results after WaitFor; the polled replicate count is the exception. The tree list belongs to the
 * test and is declared before the thread that holds a pointer to it.
 */
#include "treebuild/MPTreeSearchThread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <new>
#include <sstream>
#include <thread>

#include "analysis/AnalysisInfo.h"
#include "core/KestErrors.h"
#include "core/RuntimeProgress.h"
#include "shell/MultithreadedCalc.h"
#include "tree/PartitionList.h"
#include "tree/TreeData.h"
#include "tree/TreeList.h"
#include "treebuild/ParsimonyTestUtil.h"
#include "treebuild/TreeBuildTestUtil.h"

namespace kest::test {
namespace {

// One sample set with the step count dnapars reported for it. A must stay declared before Rows,
// since members are initialised in declaration order and Rows is built from A.Seqs. The alignment
// needs at least one sequence, because Sites is the length of the first.
struct TData {
  explicit TData(const std::string& name) : A(ReadPhylip(name + ".phy")), Rows(NucRows(A.Seqs)) {
    Sites = static_cast<int32_t>(A.Seqs[0].size());
    Steps = static_cast<int32_t>(std::stod(ReadPeerValues(name + ".dnapars.txt").at("steps")));
  }
  TAlignment A;
  TParsimRows Rows;
  int32_t Sites = 0;
  int32_t Steps = 0;
};

TEST(MPTreeSearchThread, SearchFillsTheTreeListAndReportsRows) {
  TData d("s20");
  TTreeList list;
  TRuntimeProgress progress;
  TMPTreeSearchThread thread(&list, d.Rows, d.Sites, 8);
  thread.SetProgressDlg(&progress);
  thread.SetNoOfInitialTrees(5);
  thread.SetMaxNoOfTrees(10);
  thread.SetSearchLevel(3);
  thread.SetUseTBR(true);
  thread.Start();
  thread.WaitFor();
  ASSERT_TRUE(thread.Success()) << thread.GetMessagesText();
  EXPECT_FALSE(thread.IsCancelled());
  ASSERT_GE(list.Count(), 1);
  EXPECT_EQ(thread.GetTreeLength(), d.Steps);
  // The length is stored with the tree as its value too, so a reader of the list needs no access
  // to the thread.
  EXPECT_EQ(static_cast<int32_t>(list.GetItems(0)->Value()), d.Steps);
  EXPECT_GT(thread.GetNoOfTreesSearched(), 0);
  EXPECT_EQ(thread.GetNoOfSites(), 600);
  EXPECT_EQ(thread.ExceptionName, "none");
  const TStringList rows = progress.RunStatus();
  EXPECT_GE(rows.IndexOfName("Tree Length"), 0);
  EXPECT_GE(rows.IndexOfName("Parsimony Trees"), 0);
}

// The search as an analysis runs it with the dialog's defaults (SPR at level 1 from 10 starting trees, up
// to 100 trees kept) reaches the peers' best length and keeps every tree of that length they found:
// phangorn's pratchet (every tree, five seeds) and PHYLIP dnapars (ten jumbles) on phangorn's
// Laurasiatherian and on a simulated set with several equally short trees (make_peer_ties.R).
TEST(MPTreeSearchThread, DefaultSearchKeepsEveryShortestTreeOfThePeers) {
  for (const std::string name : {"laura", "tie50"}) {
    SCOPED_TRACE(name);
    TData d(name);
    TTreeList list;
    TMPTreeSearchThread thread(&list, d.Rows, d.Sites, 8);
    thread.SetUseTBR(false);
    thread.SetNoOfInitialTrees(10);
    thread.SetSearchLevel(1);
    thread.SetMaxNoOfTrees(100);
    thread.Start();
    thread.WaitFor();
    ASSERT_TRUE(thread.Success()) << thread.GetMessagesText();
    const int32_t pratchet = std::stoi(ReadPeerValues(name + ".pratchet.txt").at("length"));
    // Either peer may have found the shorter tree, so the smaller length is the target.
    const int32_t best = std::min(pratchet, d.Steps);
    EXPECT_EQ(thread.GetTreeLength(), best);
    // A full list could have dropped a tree for lack of room, and a peer tree missing from it
    // would then prove nothing.
    ASSERT_LT(list.Count(), 100) << "the kept trees are not all there are";
    std::vector<std::map<std::string, double>> ours;
    for (int i = 0; i < list.Count(); ++i) ours.push_back(UnrootedEdges(*list.GetItems(i)));
    // The peers' trees are scored here; the shortest ones must be among ours.
    auto scorer = TMPTree::CreateFromCodes(d.Rows, d.Sites, 8);
    int shortest = 0;
    for (const std::string file : {name + ".pratchet.tre", name + ".dnapars.all.tre"}) {
      std::istringstream lines(ReadText(file));
      for (std::string line; std::getline(lines, line);) {
        if (line.empty()) continue;
        TTreeList peer;
        const TStringList names = d.A.NameList();
        // The names tie each leaf to its row in the alignment, whatever order the peer wrote the
        // taxa in. Without them the scorer could read the wrong sequence for a leaf.
        ASSERT_TRUE(peer.ImportFromNewick(ResolveBasalTrifurcation(line), &names)) << line;
        // Longer peer trees are passed over, since only those of the best length have to be among
        // the kept ones.
        if (scorer->GetTreeLengthOf(*peer.GetItems(0)) != best) continue;
        ++shortest;
        const auto edges = UnrootedEdges(*peer.GetItems(0));
        // A Robinson-Foulds distance of 0 means the same unrooted branching, so neither the root
        // position nor the branch lengths can cause a mismatch.
        EXPECT_TRUE(std::any_of(ours.begin(), ours.end(),
                                [&](const auto& e) { return RobinsonFoulds(e, edges) == 0; }))
            << file << ": " << line;
      }
    }
    // Without this the loop could pass by comparing nothing at all.
    EXPECT_GE(shortest, 1);
    std::cout << name << ": length " << thread.GetTreeLength() << ", " << list.Count() << " trees kept, "
              << shortest << " shortest peer trees\n";
  }
}

TEST(MPTreeSearchThread, CancelledSearchLeavesTheListUnfilled) {
  TData d("s40");
  TTreeList list;
  TMPTreeSearchThread thread(&list, d.Rows, d.Sites, 8);
  // Stop at the first progress report.
  thread.MPTree->ProgressCallback = [&](int32_t, const std::string&) {
    thread.Terminate();
    return true;
  };
  thread.Start();
  thread.WaitFor();
  EXPECT_TRUE(thread.IsCancelled());
  EXPECT_EQ(list.Count(), 0);
}

// Replaces the site coverage step with one that always fails. Throw picks the kind of failure,
// std::bad_alloc when true and EKestError when false, and has to be set before Start because the
// step reads it during the run.
class TOutOfMemoryCoverage : public TMPTreeSearchThread {
 public:
  using TMPTreeSearchThread::TMPTreeSearchThread;
  bool Throw = true;

 protected:
  void ComputeResultSiteCoverage() override {
    if (Throw) throw std::bad_alloc();
    throw EKestError("coverage failed");
  }
};

TEST(MPTreeSearchThread, SiteCoverageFailuresAreRecorded) {
  TData d("small");
  TAnalysisInfo info;
  {
    TTreeList list;
    TOutOfMemoryCoverage thread(&list, d.Rows, d.Sites, 8);
    thread.SetAnalysisInfo(&info);
    thread.Start();
    thread.WaitFor();
    // Running out of memory in the coverage step does not spoil the search: the run still counts
    // as a success and its tree stays in the list, with only the exception name recording the
    // event.
    EXPECT_TRUE(thread.Success());
    EXPECT_EQ(thread.ExceptionName, "EOutOfMemory");
    EXPECT_EQ(list.Count(), 1);
  }
  {
    TTreeList list;
    TOutOfMemoryCoverage thread(&list, d.Rows, d.Sites, 8);
    thread.Throw = false;
    thread.SetAnalysisInfo(&info);
    thread.Start();
    thread.WaitFor();
    // An EKestError from the same step makes the whole run fail. The recorded name and message are
    // fixed texts, while the real cause is found in the thread's messages.
    EXPECT_FALSE(thread.Success());
    EXPECT_EQ(thread.ExceptionName, "HandledException");
    EXPECT_EQ(thread.ExceptionMessage, "Already taken care of.");
    EXPECT_NE(thread.GetMessagesText().find("coverage failed"), std::string::npos);
  }
}

struct TBootResult {
  std::vector<double> Support;
  int32_t Completed = 0;
  int32_t Counter = 0;
  std::string Summary;
};

// Runs one bootstrap search with a fixed master seed and copies out what the caller compares,
// since the list, the partitions and the thread all end with this function.
TBootResult RunBootstrap(const TData& d, int32_t threads, int32_t replicates, bool tbr) {
  TTreeList list;
  TPartitionList splits(static_cast<int32_t>(d.A.Seqs.size()), 1000, false);
  TBootstrapMPTreeSearchThread thread(&list, d.Rows, d.Sites, 8, threads, 50);
  thread.MasterSeed = 42;
  thread.BootPartitions = &splits;
  thread.NoOfReplicates = replicates;
  thread.SetUseTBR(tbr);
  thread.SetNoOfInitialTrees(3);
  thread.SetMaxNoOfTrees(5);
  EXPECT_EQ(thread.NoOfThreads, threads);
  thread.Start();
  thread.WaitFor();
  EXPECT_TRUE(thread.Success()) << thread.GetMessagesText();
  TBootResult r;
  EXPECT_GE(list.Count(), 1);
  // The ASSERT macros of GoogleTest cannot be used in a function that returns a value, so an empty
  // list is handled by returning early, before its first item is dereferenced.
  if (list.Count() == 0) return r;
  const TTreeData& tree = *list.GetItems(0);
  EXPECT_TRUE(tree.isStats());
  // For 20 taxa the index runs from 20 to 2 * 20 - 3 = 37, which gives the 18 support values the
  // caller expects.
  for (int32_t i = tree.NoOfOTUs(); i <= 2 * tree.NoOfOTUs() - 3; ++i) r.Support.push_back(tree.GetStats(i));
  r.Completed = thread.CompletedReplicates();
  r.Counter = thread.GetReplicateCounter();
  r.Summary = splits.Summary.Text();
  // The user's settings come back after the replicates.
  EXPECT_EQ(thread.MPTree->NoOfInitialTrees(), 3);
  EXPECT_EQ(thread.MPTree->MaxNoOfTrees(), 5);
  EXPECT_FALSE(thread.MPTree->RandomAddition);
  return r;
}

// Each replicate comes from its own stream, so support does not depend on how many workers share them.
TEST(BootstrapMPTreeSearchThread, SupportDoesNotDependOnTheThreadCount) {
  TData d("s20");
  const TBootResult one = RunBootstrap(d, 1, 24, false);
  EXPECT_FALSE(MultithreadedCalcIsRunning());
  const TBootResult three = RunBootstrap(d, 3, 24, false);
  EXPECT_FALSE(MultithreadedCalcIsRunning());
  EXPECT_EQ(one.Completed, 24);
  EXPECT_EQ(three.Completed, 24);
  // Every worker's last request counts too.
  EXPECT_GT(one.Counter, 24);
  EXPECT_GE(three.Counter, 24 + 3);
  ASSERT_EQ(one.Support.size(), 18u);
  // Exact comparison of doubles is intended here: the same replicates must give the same support
  // to the last bit, whichever worker computed them.
  EXPECT_EQ(one.Support, three.Support);
  EXPECT_EQ(one.Summary, three.Summary);
  for (double s : one.Support) {
    EXPECT_GE(s, 0);
    EXPECT_LE(s, 24);
  }
  // The simulated tree is well resolved: most branches are found in most replicates.
  int strong = 0;
  // The comparison adds 1 or 0. A branch is strong from 18 of 24 replicates, or 75 percent, and 10
  // of the 18 branches must get there.
  for (double s : one.Support) strong += s >= 18;
  EXPECT_GE(strong, 10);
}

TEST(BootstrapMPTreeSearchThread, StopKeepsTheMergedReplicates) {
  TData d("s40");
  TTreeList list;
  TPartitionList splits(40, 1000, false);
  TBootstrapMPTreeSearchThread thread(&list, d.Rows, d.Sites, 8, 2, 50);
  thread.MasterSeed = 7;
  thread.BootPartitions = &splits;
  // The number is far more than the run can finish before it is stopped, so the test really meets
  // a search in progress.
  thread.NoOfReplicates = 100000;
  thread.Start();
  while (thread.CompletedReplicates() < 4) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  thread.Terminate();
  thread.WaitFor();
  EXPECT_TRUE(thread.IsCancelled());
  // Read again after WaitFor, because workers may have merged further replicates between the
  // polling loop and the stop.
  const int32_t merged = thread.CompletedReplicates();
  EXPECT_GE(merged, 4);
  EXPECT_LT(merged, 100000);
  // Unlike the plain search, which leaves its list empty when cancelled, a stopped bootstrap still
  // delivers its tree.
  ASSERT_EQ(list.Count(), 1);
  const TTreeData& tree = *list.GetItems(0);
  ASSERT_TRUE(tree.isStats());
  // Support is a count of replicates, so no branch can exceed the number merged. The range is
  // again n to 2n - 3, here with n = 40.
  for (int32_t i = 40; i <= 77; ++i) EXPECT_LE(tree.GetStats(i), merged);
  EXPECT_FALSE(MultithreadedCalcIsRunning());
}

}  // namespace
}  // namespace kest::test
