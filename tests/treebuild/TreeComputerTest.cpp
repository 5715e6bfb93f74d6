/*
 * Joins distance matrices into trees with neighbour joining and UPGMA and checks the results
 * across the available kernels. Where two kernels must do the same arithmetic, the node pairs and
 * branch lengths are compared exactly; where rounding or join order may differ, the trees are
 * reduced to unrooted splits and compared with a tolerance. Runs that are compared each start from
 * their own copy of the input, and several tests also require that the matrix holds its input
 * values again afterwards. The remaining tests cover progress and stopping, filling in missing
 * distances, parent labels and edit distances.
 */
#include "treebuild/TreeComputer.h"

#include <gtest/gtest.h>

#include "treebuild/JoinKernels.h"
#include "treebuild/Levenshtein.h"
#include "treebuild/TreeBuildTestUtil.h"

namespace kest {

using test::TMatrix;

namespace {

// Owns the tree, so the result outlives the computer that filled it, which is local to Join.
struct TJoinRun {
  std::unique_ptr<TTreeData> Tree;
  bool Completed = false;
};

// Works on the caller's matrix, so runs to be compared need one copy each. The kernel has to be
// chosen before Compute, and each criterion other than jcNJ runs as UPGMA.
TJoinRun Join(TJoinCriterion c, TMatrix& m, TJoinKernel kernel) {
  TJoinRun run;
  run.Tree = std::make_unique<TTreeData>(m.N, true, false, false);
  if (c == jcNJ) {
    TNJTreeComputer comp(run.Tree.get(), m.Get());
    comp.Kernel = kernel;
    comp.Compute();
    run.Completed = comp.Completed();
  } else {
    TUPGMATreeComputer comp(run.Tree.get(), m.Get());
    comp.Kernel = kernel;
    comp.Compute();
    run.Completed = comp.Completed();
  }
  return run;
}

// Demands the same joins in the same order, with the same child order and bit-equal lengths, so
// even a last-digit rounding difference fails. For n taxa there are n - 1 pairs and 2n - 2
// branches, as the root has none: 3 and 6 for four taxa.
void ExpectSameTree(const TTreeData& a, const TTreeData& b, const std::string& what) {
  const int n = a.NoOfOTUs();
  for (int k = 0; k < n - 1; ++k) {
    EXPECT_EQ(a.GetNode(k).des1, b.GetNode(k).des1) << what << " pair " << k;
    EXPECT_EQ(a.GetNode(k).des2, b.GetNode(k).des2) << what << " pair " << k;
  }
  for (int i = 0; i < 2 * n - 2; ++i) EXPECT_EQ(a.GetBLen(i), b.GetBLen(i)) << what << " branch " << i;
}

}  // namespace

// The usual neighbour-joining length formula divides by n - 2, which is 0 here, so two taxa are an
// edge case: each side gets 0.3 / 2 = 0.15.
TEST(TreeComputerTest, TwoTaxaGiveOneJoinWithHalfTheDistance) {
  for (TJoinCriterion c : {jcNJ, jcUPGMA}) {
    TMatrix m(2, {0, 0.3, 0.3, 0});
    const auto run = Join(c, m, jkAuto);
    EXPECT_EQ(run.Tree->GetNode(0).des1, 0);
    EXPECT_EQ(run.Tree->GetNode(0).des2, 1);
    EXPECT_DOUBLE_EQ(run.Tree->GetBLen(0), 0.15);
    EXPECT_DOUBLE_EQ(run.Tree->GetBLen(1), 0.15);
  }
}

TEST(TreeComputerTest, EqualMinimaJoinTheLastPairOfTheScan) {
  // Four taxa at equal distances: every pair ties, the scan ends on positions (2, 3).
  for (TJoinKernel k : {jkReference, jkScalar, jkAvx2}) {
    TMatrix m(4, {0, 1, 1, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1, 1, 1, 0});
    const auto run = Join(jcNJ, m, k);
    EXPECT_EQ(run.Tree->GetNode(0).des1, 2) << k;
    EXPECT_EQ(run.Tree->GetNode(0).des2, 3) << k;
    // Then the new cluster (node 4, at position 2) ties with (0, 1): the last pair is (1, 2).
    EXPECT_EQ(run.Tree->GetNode(1).des1, 1) << k;
    EXPECT_EQ(run.Tree->GetNode(1).des2, 4) << k;
    // Join k creates node n + k, so the third and last join of four taxa is node 4 + 2 = 6.
    EXPECT_EQ(run.Tree->FindRoot(), 6);
  }
}

TEST(TreeComputerTest, KernelsAgreeBitForBitOnExactArithmetic) {
  // Integer distances keep every sum exact, so the incremental net divergences of the fast kernel equal
  // the recomputed ones and ties (frequent here) must break the same way.
  for (TJoinCriterion c : {jcNJ, jcUPGMA})
    for (int n : {3, 5, 17, 40, 73}) {
      // An AVX2 register holds four doubles. Of these sizes only 40 is a multiple of four, so rows
      // with leftover cells are covered too.
      for (uint64_t seed = 1; seed <= 3; ++seed) {
        const TMatrix input = test::IntegerMatrix(n, seed * 100 + n, c == jcNJ ? 8 : 4);
        TMatrix a(n), b(n), d(n);
        a.CopyFrom(input);
        b.CopyFrom(input);
        d.CopyFrom(input);
        const auto ref = Join(c, a, jkReference);
        const auto scalar = Join(c, b, jkScalar);
        const auto avx = Join(c, d, jkAvx2);
        const std::string what = (c == jcNJ ? "NJ n=" : "UPGMA n=") + std::to_string(n);
        ExpectSameTree(*ref.Tree, *scalar.Tree, what + " scalar");
        ExpectSameTree(*ref.Tree, *avx.Tree, what + " avx2");
        EXPECT_EQ(a.Values(), input.Values()) << what;
        EXPECT_EQ(d.Values(), input.Values()) << what;
      }
    }
}

TEST(TreeComputerTest, FastKernelMatchesReferenceOnRandomMatrices) {
  for (TJoinCriterion c : {jcNJ, jcUPGMA})
    for (int n : {10, 64, 150}) {
      const TMatrix input = test::RandomMatrix(n, 7 * n);
      TMatrix a(n), b(n);
      a.CopyFrom(input);
      b.CopyFrom(input);
      const auto ref = Join(c, a, jkReference);
      const auto fast = Join(c, b, jkAuto);
      // Splits ignore the numbering of joins and the place of the root, which may differ between
      // kernels once sums are rounded. Only the topology must match exactly; lengths may differ by
      // less than 1e-12.
      const auto ea = test::UnrootedEdges(*ref.Tree), eb = test::UnrootedEdges(*fast.Tree);
      EXPECT_EQ(test::RobinsonFoulds(ea, eb), 0) << n;
      EXPECT_LT(test::MaxLengthDifference(ea, eb), 1e-12) << n;
    }
}

// A uniform random matrix in which some taxa copy another taxon's row (exact ties of Q between the
// copies) and a share of cells repeat one value.
TMatrix MatrixWithPlantedTies(int n, uint64_t seed) {
  TMatrix m = test::RandomMatrix(n, seed);
  // A different seed keeps these draws from repeating the stream that filled the matrix.
  TRandomEngine e(seed + 1);
  for (int c = 0; c < n / 8; ++c) {
    const int from = static_cast<int>(RandomIntBelow(e, n)), to = static_cast<int>(RandomIntBelow(e, n));
    if (from == to) continue;
    // Skipping both taxa protects the diagonal: k equal to "to" would write the distance between
    // the two into m[to][to].
    for (int k = 0; k < n; ++k)
      if (k != from && k != to) m[to][k] = m[k][to] = m[from][k];
    // RandomMatrix starts at 0.05 by default, so 0.01 puts the two copies closer together than its
    // own values ever are.
    m[to][from] = m[from][to] = 0.01;
  }
  for (int i = 1; i < n; ++i)
    for (int j = 0; j < i; ++j)
      if (RandomIntBelow(e, 10) == 0) m[i][j] = m[j][i] = 0.5;
  return m;
}

// Uniform random distances, with a few taxa far from all others (their walks reach past the partners
// that the bounded search keeps sorted).
TMatrix MatrixWithOutliers(int n, uint64_t seed) {
  TMatrix m = test::RandomMatrix(n, seed);
  // Every 37th taxon is moved, 9 of them for n = 300 (0, 37, up to 296). A pair of such taxa is
  // visited from both sides and ends up 6 farther apart, not 3.
  for (int o = 0; o < n; o += 37)
    for (int k = 0; k < n; ++k)
      if (k != o) m[o][k] = m[k][o] = m[o][k] + 3.0;
  return m;
}

TEST(TreeComputerTest, BoundedSearchJoinsAsTheFullScan) {
  struct TCase {
    const char* Kind;
    int N;
  } cases[] = {{"random", 3},    {"random", 4},    {"random", 17},    {"random", 64},    {"random", 150},
               {"random", 400},  {"integer", 5},   {"integer", 40},   {"integer", 130},  {"integer", 300},
               {"ties", 20},     {"ties", 100},    {"ties", 257},     {"fixture", 10},   {"fixture", 30},
               {"fixture", 100}, {"fixture", 300}, {"outliers", 300}, {"outliers", 600}, {"additive", 300}};
  // A fixture comes from a file and does not depend on the seed, so one round is enough.
  for (const auto& c : cases)
    for (uint64_t seed = 1; seed <= (std::string(c.Kind) == "fixture" ? 1u : 3u); ++seed) {
      const std::string kind = c.Kind;
      const TMatrix input =
          kind == "random"     ? test::RandomMatrix(c.N, seed * 1000 + c.N)
          : kind == "integer"  ? test::IntegerMatrix(c.N, seed * 1000 + c.N, 6)
          : kind == "ties"     ? MatrixWithPlantedTies(c.N, seed * 1000 + c.N)
          : kind == "outliers" ? MatrixWithOutliers(c.N, seed * 1000 + c.N)
          : kind == "additive"
              ? test::AdditiveMatrix(*test::RandomTree(c.N, seed * 1000 + c.N))
              : test::ReadMatrixFile(test::DataPath("treebuild/join_" + std::to_string(c.N) + ".mat"));
      // An unreadable fixture file gives a matrix of size 0. Stopping here keeps CopyFrom from
      // reading c.N rows out of it.
      ASSERT_EQ(input.N, c.N);
      const std::string what = kind + " n=" + std::to_string(c.N) + " seed " + std::to_string(seed);
      TMatrix a(c.N), b(c.N);
      a.CopyFrom(input);
      b.CopyFrom(input);
      // The full scan is the yardstick, and the comparison is exact, so the bounded search may
      // skip pairs but must settle ties and round just as the scan does.
      const auto scan = Join(jcNJ, a, jkAvx2);
      const auto bounded = Join(jcNJ, b, jkBounded);
      ASSERT_TRUE(bounded.Completed) << what;
      ExpectSameTree(*scan.Tree, *bounded.Tree, what);
      EXPECT_EQ(b.Values(), input.Values()) << what;
    }
}

TEST(TreeComputerTest, NeighbourJoiningRecoversAnAdditiveTree) {
  for (int n : {4, 9, 30}) {
    const auto truth = test::RandomTree(n, 11 + n);
    TMatrix m = test::AdditiveMatrix(*truth);
    const auto run = Join(jcNJ, m, jkAuto);
    // The random tree has a root, but distances say nothing about its place. UnrootedEdges
    // therefore adds the two root branches into one edge before the comparison.
    const auto want = test::UnrootedEdges(*truth), got = test::UnrootedEdges(*run.Tree);
    EXPECT_EQ(test::RobinsonFoulds(want, got), 0) << n;
    EXPECT_LT(test::MaxLengthDifference(want, got), 1e-12) << n;
  }
}

TEST(TreeComputerTest, UPGMAOnAnUltrametricMatrixGivesItsHeights) {
  // ((0:1,1:1):2,(2:2,3:2):1): every leaf at height 3.
  TMatrix m(4, {0, 2, 6, 6, 2, 0, 6, 6, 6, 6, 0, 4, 6, 6, 4, 0});
  const auto run = Join(jcUPGMA, m, jkAuto);
  const TTreeData& t = *run.Tree;
  EXPECT_EQ(t.GetNode(0).des1, 0);
  EXPECT_EQ(t.GetNode(0).des2, 1);
  EXPECT_EQ(t.GetNode(1).des1, 2);
  EXPECT_EQ(t.GetNode(1).des2, 3);
  // Joins happen at half the distance, so at heights 1, 2 and 3. Leaves 0 and 1 get 1, leaves 2
  // and 3 get 2, node 4 gets 3 - 1 = 2 and node 5 gets 3 - 2 = 1.
  const double want[] = {1, 1, 2, 2, 2, 1};
  for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(t.GetBLen(i), want[i]) << i;
}

TEST(TreeComputerTest, NegativeNeighbourJoiningLengthsStay) {
  // Taxon 3 sits closer to 0 and 1 than their own distance allows: its branch comes out negative.
  TMatrix m(4, {0, 1.0, 0.9, 0.05, 1.0, 0, 0.9, 0.05, 0.9, 0.9, 0, 0.9, 0.05, 0.05, 0.9, 0});
  // The row sums of taxa 1 and 3 are 1.95 and 1.0. Joined with 1, taxon 3 gets 0.05 / 2 + (1.0 -
  // 1.95) / 4 = -0.2125, and the same with 0. Clamping lengths at zero would fail this test.
  const auto run = Join(jcNJ, m, jkAuto);
  double lowest = 0;
  for (int i = 0; i < 6; ++i) lowest = std::min(lowest, run.Tree->GetBLen(i));
  EXPECT_LT(lowest, 0);
}

TEST(TreeComputerTest, ProgressStopsTheJoiningAndTheMatrixComesBack) {
  const TMatrix input = test::RandomMatrix(30, 5);
  TMatrix m(30);
  m.CopyFrom(input);
  TTreeData tree(30, true, false, false);
  TNJTreeComputer comp(&tree, m.Get());
  std::vector<int64_t> seen;
  std::vector<std::string> status;
  comp.ProgressCallback = [&](const std::string& s, int32_t unused, int64_t p) {
    EXPECT_EQ(unused, 0);
    status.push_back(s);
    seen.push_back(p);
    // Returning true asks for the stop. The size is 5 only in the fifth call, and the final report
    // makes it 6.
    return seen.size() == 5;
  };
  comp.Compute();
  EXPECT_FALSE(comp.Completed());
  // Five joins, then the final report of the maximum.
  ASSERT_EQ(seen.size(), 6u);
  // Progress after a join is n(n - 1) less the same product for the clusters left: 870 - 812 = 58
  // for the first of 30 taxa.
  EXPECT_EQ(seen[0], 30 * 29 - 29 * 28);
  EXPECT_EQ(seen.back(), comp.MaxProgress());
  EXPECT_EQ(status[0], "Searching NJ Tree");
  // A stopped run must give the matrix back as well, not only a finished one.
  EXPECT_EQ(m.Values(), input.Values());
}

TEST(TreeComputerTest, ShuffledScanStillFindsTheTieFreeTree) {
  const TMatrix input = test::RandomMatrix(25, 3);
  TMatrix a(25), b(25);
  a.CopyFrom(input);
  b.CopyFrom(input);
  TTreeData plain(25, true, false, false), shuffled(25, true, false, false);
  MakeNJTree(plain, a.Get(), false);
  TRandomEngine engine(9);
  MakeNJTree(shuffled, b.Get(), true, &engine);
  // A shuffled scan may meet pairs in another order, so splits are compared and not node numbers.
  // Continuous random distances make ties, where the order would decide, very unlikely.
  const auto ea = test::UnrootedEdges(plain), eb = test::UnrootedEdges(shuffled);
  EXPECT_EQ(test::RobinsonFoulds(ea, eb), 0);
  EXPECT_LT(test::MaxLengthDifference(ea, eb), 1e-12);
  EXPECT_EQ(b.Values(), input.Values());
}

TEST(TreeComputerTest, MissingDistancesComeFromNeighbours) {
  {
    // Nothing missing: nothing changes.
    TMatrix m = test::RandomMatrix(6, 2);
    const auto before = m.Values();
    EstimateMissingDistances(m.Get(), 6);
    EXPECT_EQ(m.Values(), before);
  }
  {
    // d(3,0) missing; taxon 3's nearest neighbour is 1 (0.1), taxon 0's is 2 (0.2): since 0.1 < 0.2 the
    // distance of 3's neighbour to 0 is taken.
    TMatrix m(4, {0, 0.5, 0.2, -1, 0.5, 0, 0.6, 0.1, 0.2, 0.6, 0, 0.7, -1, 0.1, 0.7, 0});
    EstimateMissingDistances(m.Get(), 4);
    // 0.5 is d(1,0). Going through taxon 0's neighbour instead would take d(3,2) = 0.7, so the
    // value shows which side was chosen.
    EXPECT_DOUBLE_EQ(m[3][0], 0.5);
    EXPECT_DOUBLE_EQ(m[0][3], 0.5);
  }
  {
    // A taxon whose every distance is missing or above 10: no usable estimate, the pair becomes 0.
    TMatrix m(3, {0, -1, 20, -1, 0, -1, 20, -1, 0});
    EstimateMissingDistances(m.Get(), 3);
    // The checks ask only that no negative marker stays and that both halves of the matrix agree.
    EXPECT_GE(m[1][0], 0);
    EXPECT_GE(m[2][1], 0);
    EXPECT_EQ(m[0][1], m[1][0]);
    EXPECT_EQ(m[1][2], m[2][1]);
  }
}

// The pairs form nodes 5 to 8. Node 7 has children 5 and 6, printed as 6 and 7, and node 6 keeps
// its stored child order, 4 before 3. A leaf (2) or an index past the root (9) gives an empty
// label.
TEST(TreeComputerTest, ParentLabelsNameTheChildrenOneBased) {
  TTreeData t(5, true, false, false);
  t.SetNode(0, 0, 1);
  t.SetNode(1, 3, 2);
  t.SetNode(2, 5, 6);
  t.SetNode(3, 7, 4);
  EXPECT_EQ(ParentOfLabel(t, 7), "parent_of_6_and_7");
  EXPECT_EQ(ParentOfLabel(t, 6), "parent_of_4_and_3");
  EXPECT_EQ(ParentOfLabel(t, 2), "");
  EXPECT_EQ(ParentOfLabel(t, 9), "");
}

// Distances count bytes and respect letter case: the two-byte "\xc3\xa9" against "e" costs one
// replacement and one deletion. Swapping neighbours is no single step, so "ab" to "ba" costs 2.
TEST(LevenshteinTest, EditDistances) {
  struct TCase {
    const char* s;
    const char* t;
    int32_t want;
  } cases[] = {{"", "", 0},         {"", "abcde", 5},      {"abcde", "", 5}, {"saturday", "sunday", 3},
               {"flaw", "lawn", 2}, {"Human", "human", 1}, {"ab", "ba", 2},  {"kitten", "sitting", 3},
               {"\xc3\xa9", "e", 2}};
  // One object serves all the pairs in turn, long and short, so a result must not depend on the
  // pair before it.
  Tdistance d;
  for (const auto& c : cases) EXPECT_EQ(d.LevenshteinDistance(c.s, c.t), c.want) << c.s << " / " << c.t;
  EXPECT_EQ(Tdistance::Min3(3, 1, 2), 1);
  EXPECT_EQ(Tdistance::Min3(3, 4, 2), 2);
}

}  // namespace kest
