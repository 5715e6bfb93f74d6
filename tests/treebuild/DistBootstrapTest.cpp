#include "treebuild/DistBootstrapThreads.h"

#include <gtest/gtest.h>

#include "core/RuntimeProgress.h"
#include "distance/DistTestSupport.h"
#include "shell/MultithreadedCalc.h"
#include "tree/PartitionList.h"
#include "treebuild/OLSBranchLengths.h"
#include "treebuild/TreeBuildTestUtil.h"

namespace kest {

using test::TMatrix;

namespace {

// Sequences evolved along a random tree (each site changes on a branch with probability
// 1 - exp(-0.3 length), which keeps deep pairs within reach of the Jukes-Cantor correction).
std::vector<std::string> EvolvedSequences(const TTreeData& tree, int sites, uint64_t seed) {
  const int n = tree.NoOfOTUs();
  TRandomEngine e(seed);
  std::uniform_real_distribution<double> u(0, 1);
  const char bases[] = "ACGT";
  // One slot per node: 0 to n - 1 are the leaves, n to 2n - 2 the internal nodes, and internal
  // node v is read as GetNode(v - n).
  std::vector<std::string> seq(2 * n - 1);
  const int root = tree.FindRoot();
  seq[root].resize(sites);
  for (char& c : seq[root]) c = bases[RandomIntBelow(e, 4)];
  // A node is pushed only once its own sequence is filled, so a parent is complete before its
  // children copy it.
  std::vector<int> stack{root};
  while (!stack.empty()) {
    const int v = stack.back();
    stack.pop_back();
    if (v < n) continue;
    for (int c : {tree.GetNode(v - n).des1, tree.GetNode(v - n).des2}) {
      seq[c] = seq[v];
      // A hit site is redrawn from all four bases, so a quarter of the hits change nothing. For
      // length 1, p = 1 - exp(-0.3) = 0.26 and about 0.19 of the sites end up different.
      const double p = 1 - std::exp(-0.3 * tree.GetBLen(c));
      for (char& ch : seq[c])
        if (u(e) < p) ch = bases[RandomIntBelow(e, 4)];
      stack.push_back(c);
    }
  }
  // The leaves come first, so this drops the ancestral sequences.
  return {seq.begin(), seq.begin() + n};
}

struct TBootstrapData {
  explicit TBootstrapData(int n, int sites = 400, uint64_t seed = 5)
      : Truth(test::RandomTree(n, seed)),
        Run({gdJukesCantor}, EvolvedSequences(*Truth, sites, seed)),
        Matrix(n) {
    EXPECT_TRUE(Run.Run());
    // Run.D is read below the diagonal only and mirrored, which gives the threads a full symmetric
    // matrix.
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < i; ++j) Matrix[i][j] = Matrix[j][i] = (*Run.D)[i][j];
  }
  // Members are initialized in the order declared here. Run evolves its sequences along *Truth, so
  // Truth has to stay ahead of it.
  std::unique_ptr<TTreeData> Truth;
  test::TNucRun Run;
  TMatrix Matrix;
};

// Distances that fail for replicates whose first site weight is odd; otherwise the full-data matrix.
class TFlakyDistances : public TReplicateDistances {
 public:
  TFlakyDistances(const TMatrix& m, int sites) : FM(m.N), FSites(sites) { FM.CopyFrom(m); }
  int32_t NoOfSites() const override { return FSites; }
  std::unique_ptr<TReplicateDistances> Clone() const override {
    return std::make_unique<TFlakyDistances>(FM, FSites);
  }
  bool Compute(const TArrayOfInteger& w, PDistanceMatrix D) override {
    if (MultithreadedCalcIsRunning()) SawMultithreaded = true;
    // Weights 0 and 2 pass, 1 and 3 fail. The outcome depends on the weights alone, so a replicate
    // fails or passes whichever clone computes it.
    if (w[0] % 2 == 1) return false;
    for (int i = 0; i < FM.N; ++i)
      for (int j = 0; j < i; ++j) D[i][j] = FM[i][j];
    return true;
  }
  // Static, because the test holds no pointer to the clones and has to see what any of them met;
  // atomic, because several workers may set it at once.
  static inline std::atomic<bool> SawMultithreaded{false};

 private:
  TMatrix FM;
  int FSites;
};

struct TSupport {
  std::vector<double> Stats, StdDev;
  int32_t Done = 0;
};

// Each call builds its own tree and partition list, so runs share nothing but the data. The thread
// holds pointers to these locals, hence the wait before they are read or go out of scope.
TSupport RunNJBootstrap(TBootstrapData& data, int workers, int reps, uint64_t seed) {
  const int n = data.Matrix.N;
  TTreeData tree(n, true, false, false);
  TPartitionList splits(n, 0, false);
  TBootstrapNJThread thread(&tree, data.Matrix.Get());
  thread.SetDistEstimator(data.Run.Dist, false);
  thread.SetNumThreads(workers);
  thread.NoOfReplicates = reps;
  thread.PartitionList = &splits;
  thread.MasterSeed = seed;
  thread.Start();
  thread.WaitFor();
  EXPECT_TRUE(thread.Success()) << thread.GetMessagesText();
  TSupport s;
  // Internal nodes without the root, which is node 2n - 2. For 14 taxa these are nodes 14 to 25,
  // twelve values.
  for (int i = n; i <= 2 * n - 3; ++i) {
    s.Stats.push_back(tree.GetStats(i));
    s.StdDev.push_back(tree.GetStdDev(i));
  }
  s.Done = thread.ReplicatesDone;
  return s;
}

}  // namespace

TEST(DistBootstrapTest, SeededSupportDoesNotDependOnTheWorkerCount) {
  // Only 25 sites, so support varies between replicates. With a strong signal every run would
  // report full support and the comparisons between seeds would show nothing.
  TBootstrapData data(14, 25);
  const auto before = data.Matrix.Values();
  const auto one = RunNJBootstrap(data, 1, 40, 12345);
  const auto two = RunNJBootstrap(data, 2, 40, 12345);
  const auto four = RunNJBootstrap(data, 4, 40, 12345);
  EXPECT_EQ(one.Done, 40);
  EXPECT_EQ(one.Stats, two.Stats);
  EXPECT_EQ(one.Stats, four.Stats);
  EXPECT_EQ(one.StdDev, four.StdDev);
  // Another master seed draws other replicates.
  const auto other = RunNJBootstrap(data, 4, 40, 999);
  EXPECT_NE(one.Stats, other.Stats);
  // The analysis's matrix and estimator are as they were.
  EXPECT_EQ(data.Matrix.Values(), before);
  EXPECT_TRUE(data.Run.Dist.FreqTable.empty());
  EXPECT_FALSE(MultithreadedCalcIsRunning());
}

TEST(DistBootstrapTest, SupportCountsReplicatesAndItsStandardError) {
  // Strong signal: every clade of a tree with long sequences is found in every replicate.
  TBootstrapData data(8, 3000, 21);
  const auto s = RunNJBootstrap(data, 2, 30, 7);
  for (size_t k = 0; k < s.Stats.size(); ++k) {
    EXPECT_GE(s.Stats[k], 0);
    EXPECT_LE(s.Stats[k], 30);
    // Stats holds replicate counts, and the error is worked out from the percentage cut to a whole
    // number. For 29 of 30 that is 96, giving sqrt(96 x 4 / 30) = 3.58; for 30 of 30 it is 0.
    const double percent = std::trunc(s.Stats[k] / 30 * 100);
    EXPECT_NEAR(s.StdDev[k], std::sqrt(percent * (100 - percent) / 30), 1e-12) << k;
  }
  EXPECT_EQ(*std::max_element(s.Stats.begin(), s.Stats.end()), 30);
}

TEST(DistBootstrapTest, FailedReplicatesAreLeftOutAndEveryNumberIsHandedOutOnce) {
  TBootstrapData data(9, 200, 3);
  for (int workers : {1, 4}) {
    TTreeList list;
    list.Add(std::make_unique<TTreeData>(9, true, false, false));
    TPartitionList splits(9, 0, false);
    TBootstrapMEThread thread(&list, data.Matrix.Get());
    thread.SetReplicateDistances(std::make_unique<TFlakyDistances>(data.Matrix, 200));
    thread.SetNumThreads(workers);
    thread.NoOfReplicates = 100;
    thread.PartitionList = &splits;
    thread.MasterSeed = 42;
    // The flag is shared by both passes of the loop, so it is cleared before each start.
    TFlakyDistances::SawMultithreaded = false;
    thread.Start();
    thread.WaitFor();
    ASSERT_TRUE(thread.Success()) << thread.GetMessagesText();
    // Wide bounds on purpose: when 200 sites are drawn with replacement, a given site has an odd
    // weight in about 43% of the draws.
    EXPECT_GT(thread.ReplicatesDone, 10);
    EXPECT_LT(thread.ReplicatesDone, 90);
    EXPECT_GE(thread.ReplicatesHandedOut, 100);
    // Each counted replicate adds 1 to the total in the partition list, and a failed one must add
    // nothing.
    EXPECT_NEAR(splits.GetTotalFrequency(), thread.ReplicatesDone, 1e-9);
    // Every counted replicate is the full-data matrix: every branch is supported by all of them.
    // The root's second child carries the last taxon's edge, which is no interior branch.
    const TTreeData& t = list[0];
    // With 9 taxa the root is node 9 + 7 = 16, so the loop runs over the other internal nodes, 9
    // to 15.
    const TNodeInfo top = t.GetNode(7);
    for (int i = 9; i <= 15; ++i)
      if (i != top.des1 && i != top.des2) EXPECT_EQ(t.GetStats(i), thread.ReplicatesDone) << i;
    EXPECT_EQ(TFlakyDistances::SawMultithreaded.load(), workers > 1);
  }
}

TEST(DistBootstrapTest, StopEndsTheReplicatesAndKeepsWhatWasCounted) {
  TBootstrapData data(30, 500, 8);
  TTreeData tree(30, true, false, false);
  TPartitionList splits(30, 0, false);
  TBootstrapUPGMAThread thread(&tree, data.Matrix.Get());
  EXPECT_EQ(thread.GetThreadName(), "UPGMA Bootstrap");
  thread.SetDistEstimator(data.Run.Dist, false);
  thread.SetNumThreads(2);
  // Far more replicates than can finish before the stop, which is requested once five have been
  // counted.
  thread.NoOfReplicates = 100000;
  thread.PartitionList = &splits;
  thread.Start();
  while (thread.CompletedReplicates() < 5) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  thread.RequestStop();
  thread.WaitFor();
  EXPECT_TRUE(thread.IsCancelled());
  EXPECT_LT(thread.ReplicatesDone, 100000);
  // The list and the counter must agree after a stop too: a replicate cut short may not appear in
  // just one of them.
  EXPECT_NEAR(splits.GetTotalFrequency(), thread.ReplicatesDone, 1e-9);
  EXPECT_FALSE(MultithreadedCalcIsRunning());
}

TEST(DistBootstrapTest, TheReplicateRowShowsTheRemainingTimeOnceThereIsOne) {
  TBootstrapData data(6, 50, 3);
  TTreeData tree(6, true, false, false);
  TBootstrapUPGMAThread thread(&tree, data.Matrix.Get());
  TRuntimeProgress progress;
  thread.SetProgressDlg(&progress);
  thread.NoOfReplicates = 500;
  const struct {
    const char* Remaining;
    int32_t Done;
    const char* Row;
  } cases[] = {{"", 0, "0/500"}, {"00:01:23", 12, "12/500 [00:01:23 remaining]"}};
  // The thread is never started here; the row is written by calling SetBootstrapProgress directly.
  for (const auto& c : cases) {
    thread.TimeRemaining = c.Remaining;
    thread.SetBootstrapProgress(0, c.Done);
    EXPECT_EQ(progress.RunStatus().Values("Bootstrap Rep #"), c.Row);
  }
}

TEST(InteriorBranchTest, BranchStatisticsWorkedCases) {
  struct TCase {
    double Length, Mean, MeanSq;
    int Count;
    double Se, Support;
  } cases[] = {
      // The same length in every replicate.
      {0.2, 0.2, 0.04, 10, 0, 99.99},
      {0.0, 0.0, 0.0, 10, 0, 0},
      // A branch that is not positive on the full data.
      {-0.01, 0.0, 0.0004, 5, std::sqrt(0.0004 * 5 / 4), 0},
      // Long and stable: length / se beyond the table's 3.62.
      {1.0, 1.0, 1.0 + 0.01 * 0.01 * 0.8, 5, 0.01, 99.98},
      // length / se = 1.96: 100 - 200 x (1 - 0.9750).
      {0.196, 0.196, 0.196 * 0.196 + 0.01 * 0.8, 5, 0.1, 95.0},
  };
  for (const auto& c : cases) {
    // Preset to -1, which no case expects, so an output left unwritten fails. In doubles 0.2 x 0.2
    // lies just above 0.04, so the first case also demands an error of 0 from a variance a hair
    // below zero.
    double se = -1, support = -1;
    TBootstrapUserTreeDistThread::BranchStatistics(c.Length, c.Mean, c.MeanSq, c.Count, se, support);
    EXPECT_NEAR(se, c.Se, 1e-9) << c.Length;
    EXPECT_NEAR(support, c.Support, 1e-6) << c.Length;
  }
}

TEST(InteriorBranchTest, GivenTopologyGetsErrorsAndConfidences) {
  TBootstrapData data(10, 600, 13);
  // A topology drawn from another seed than the data, so it need not fit them and some fitted
  // lengths may be zero or negative.
  auto given = test::RandomTree(10, 99);
  TTreeList list;
  list.Add(given->Clone());
  TBootstrapUserTreeDistThread thread(&list, data.Matrix.Get());
  thread.SetDistEstimator(data.Run.Dist, false);
  thread.NoOfReplicates = 50;
  thread.MasterSeed = 1;
  thread.Start();
  thread.WaitFor();
  ASSERT_TRUE(thread.Success()) << thread.GetMessagesText();
  const TTreeData& t = list[0];
  EXPECT_EQ(test::RobinsonFoulds(test::UnrootedEdges(t), test::UnrootedEdges(*given)), 0);
  // The reference: the same topology fitted once to the full matrix. The bootstrap may add errors
  // and confidences but must leave these lengths alone.
  auto refit = given->Clone();
  EXPECT_NEAR(t.Value(), ComputeOLSBLens(*refit, data.Matrix.Get()), 1e-12);
  // The 2 x 10 - 2 nodes below the root; node 18 is the root and has no branch.
  for (int i = 0; i < 18; ++i) {
    EXPECT_NEAR(t.GetBLen(i), refit->GetBLen(i), 1e-12) << i;
    EXPECT_GE(t.GetSE(i), 0) << i;
    EXPECT_GE(t.GetStats(i), 0) << i;
    EXPECT_LE(t.GetStats(i), 99.99) << i;
    if (t.GetBLen(i) <= 0) EXPECT_EQ(t.GetStats(i), 0) << i;
  }
  // The root's two branches are one branch of the unrooted tree, so they must share one error and
  // one confidence.
  const TNodeInfo top = t.GetNode(8);
  EXPECT_EQ(t.GetSE(top.des1), t.GetSE(top.des2));
  EXPECT_EQ(t.GetStats(top.des1), t.GetStats(top.des2));
  EXPECT_EQ(list.MaxStats, 100);
}

TEST(InteriorBranchTest, FailedReplicatesLeaveTheDivisorAndTooFewAreRefused) {
  TBootstrapData data(3, 100, 2);
  {
    // Three taxa: no interior branch, every counted replicate equals the full data: no spread.
    TTreeList list;
    list.Add(std::make_unique<TTreeData>(3, true, false, false));
    TBootstrapUserTreeDistThread thread(&list, data.Matrix.Get());
    thread.TreeSource = 1;
    thread.SetReplicateDistances(std::make_unique<TFlakyDistances>(data.Matrix, 100));
    thread.NoOfReplicates = 40;
    thread.MasterSeed = 3;
    thread.Start();
    thread.WaitFor();
    ASSERT_TRUE(thread.Success()) << thread.GetMessagesText();
    for (int i = 0; i < 4; ++i) {
      // If failed replicates stayed in the divisor, the mean would drop below the full-data length
      // and the error would no longer be 0.
      EXPECT_EQ(list[0].GetSE(i), 0) << i;
      EXPECT_EQ(list[0].GetStats(i), list[0].GetBLen(i) != 0 ? 99.99 : 0) << i;
    }
  }
  {
    TTreeList list;
    list.Add(std::make_unique<TTreeData>(3, true, false, false));
    TBootstrapUserTreeDistThread thread(&list, data.Matrix.Get());
    thread.TreeSource = 1;
    thread.SetDistEstimator(data.Run.Dist, false);
    // The spread is divided by count - 1, which is 0 for a single replicate, so the run has to end
    // with a message instead of a result.
    thread.NoOfReplicates = 1;
    thread.Start();
    thread.WaitFor();
    EXPECT_FALSE(thread.Success());
    EXPECT_NE(thread.GetMessagesText().find("at least two"), std::string::npos);
  }
}

}  // namespace kest
