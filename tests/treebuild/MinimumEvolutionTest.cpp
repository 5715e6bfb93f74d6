/*
 * Fits least-squares branch lengths to fixed topologies, then runs the minimum evolution search on
 * distance matrices and holds its trees against a fresh fit. A search gets a list with one tree
 * and the matrix data, and leaves its result in that same list with the tree length as the value.
 * Comparisons go through unrooted edges, so the position of the root does not matter. Random input
 * comes from fixed seeds, which keeps the runs repeatable.
 */
#include <gtest/gtest.h>
#include <set>

#include "core/KestErrors.h"
#include "treebuild/METreeComputer.h"
#include "treebuild/OLSBranchLengths.h"
#include "treebuild/TreeBuildTestUtil.h"

namespace kest {

using test::TMatrix;

namespace {

// ((0,1),(2,3)) with the given five lengths on 0, 1, 2, 3 and the inner edge (split between the root's
// two branches).
std::unique_ptr<TTreeData> Quartet(double a, double b, double c, double d, double inner) {
  // Interior node k has the id n + k, so the three SetNode calls fill nodes 4, 5 and 6, with 6 as
  // the root. A length belongs to the lower end of its branch, which leaves ids 0 to 5 and none
  // for the root.
  auto t = std::make_unique<TTreeData>(4, true, false, false);
  t->SetNode(0, 0, 1);
  t->SetNode(1, 2, 3);
  t->SetNode(2, 4, 5);
  const double lens[] = {a, b, c, d, inner / 2, inner / 2};
  for (int i = 0; i < 6; ++i) t->SetBLen(i, lens[i]);
  return t;
}

std::unique_ptr<TTreeList> ListWith(std::unique_ptr<TTreeData> tree) {
  auto list = std::make_unique<TTreeList>();
  list->Add(std::move(tree));
  return list;
}

// A tree-like matrix: path lengths of a random tree, each pair scaled by up to +-noise.
TMatrix NoisyAdditive(int n, uint64_t seed, double noise) {
  // One factor is drawn per pair and written to both halves, so the matrix stays symmetric and the
  // diagonal is untouched.
  const auto truth = test::RandomTree(n, seed);
  TMatrix m = test::AdditiveMatrix(*truth);
  TRandomEngine e(seed + 1);
  std::uniform_real_distribution<double> u(1 - noise, 1 + noise);
  for (int i = 1; i < n; ++i)
    for (int j = 0; j < i; ++j) m[i][j] = m[j][i] = m[i][j] * u(e);
  return m;
}

double Sum(const std::map<std::string, double>& edges) {
  double s = 0;
  for (const auto& [k, v] : edges) s += v;
  return s;
}

}  // namespace

TEST(OLSBranchLengthsTest, AdditiveQuartetGivesItsOwnLengths) {
  const auto truth = Quartet(0.1, 0.2, 0.3, 0.4, 0.25);
  TMatrix m = test::AdditiveMatrix(*truth);
  auto tree = truth->Clone();
  // Without clearing, a fit that did nothing would pass on the cloned lengths. The expected total
  // is 0.1 + 0.2 + 0.3 + 0.4 + 0.25 = 1.25.
  tree->ClearBLens();
  const double length = ComputeOLSBLens(*tree, m.Get());
  EXPECT_NEAR(length, 1.25, 1e-12);
  const auto got = test::UnrootedEdges(*tree);
  EXPECT_LT(test::MaxLengthDifference(got, test::UnrootedEdges(*truth)), 1e-12);
  // Leaf 3's parent (node 5) is not the root: the root's child towards leaf 3 gets 0 and the other carries
  // the inner edge.
  EXPECT_DOUBLE_EQ(tree->GetBLen(5), 0.0);
  EXPECT_NEAR(tree->GetBLen(4), 0.25, 1e-12);
}

TEST(OLSBranchLengthsTest, RootAboveTheLastTaxonKeepsItsBranches) {
  // (((0,1),2),3): leaf 3 hangs from the root; its branch gets 0, its sibling carries the edge.
  auto tree = std::make_unique<TTreeData>(4, true, false, false);
  tree->SetNode(0, 0, 1);
  tree->SetNode(1, 4, 2);
  tree->SetNode(2, 5, 3);
  TMatrix m = test::RandomMatrix(4, 31);
  const double length = ComputeOLSBLens(*tree, m.Get());
  EXPECT_DOUBLE_EQ(tree->GetBLen(3), 0.0);
  EXPECT_NEAR(Sum(test::UnrootedEdges(*tree)), length, 1e-12);
}

TEST(OLSBranchLengthsTest, DiagonalCountsAsZeroAndNegativeLengthsStay) {
  TMatrix m = test::RandomMatrix(7, 8);
  TMatrix withDiagonal(7);
  withDiagonal.CopyFrom(m);
  // The diagonal must not enter the fit. ComputeOLSBLens is expected to write zeros over it in the
  // caller's matrix, so these values are gone after the call.
  for (int i = 0; i < 7; ++i) withDiagonal[i][i] = 0.5;
  const auto topology = test::RandomTree(7, 4);
  auto a = topology->Clone(), b = topology->Clone();
  const double la = ComputeOLSBLens(*a, m.Get());
  const double lb = ComputeOLSBLens(*b, withDiagonal.Get());
  EXPECT_DOUBLE_EQ(la, lb);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(withDiagonal[i][i], 0.0);
  // Random distances on a fixed random topology: some fitted lengths are negative and all count.
  double lowest = 0;
  // Seven taxa give ids 0 to 12, and 12 is the root without a branch, hence 12 lengths.
  for (int i = 0; i < 12; ++i) lowest = std::min(lowest, a->GetBLen(i));
  EXPECT_LT(lowest, 0);
  EXPECT_NEAR(Sum(test::UnrootedEdges(*a)), la, 1e-12);
}

TEST(MinimumEvolutionTest, AdditiveMatrixKeepsTheStartTree) {
  // On exact path lengths neighbour joining already finds the true tree, so an accepted move would
  // mean that rounding noise was taken for a gain.
  for (int n : {3, 8, 40}) {
    const auto truth = test::RandomTree(n, 100 + n);
    TMatrix m = test::AdditiveMatrix(*truth);
    auto list = ListWith(std::make_unique<TTreeData>(n, true, false, false));
    TMETreeComputer me(list.get(), m.Get());
    me.Compute();
    EXPECT_EQ(me.Improvements(), 0) << n;
    ASSERT_EQ(list->Count(), 1);
    const auto got = test::UnrootedEdges((*list)[0]), want = test::UnrootedEdges(*truth);
    EXPECT_EQ(test::RobinsonFoulds(got, want), 0) << n;
    EXPECT_LT(test::MaxLengthDifference(got, want), 1e-10) << n;
    EXPECT_NEAR((*list)[0].Value(), Sum(want), 1e-10) << n;
  }
}

TEST(MinimumEvolutionTest, SearchedTreeCarriesItsOwnLeastSquaresLengths) {
  // The search tracks the tree length by local sums: refitting the final topology from scratch must give
  // the same lengths and the same total, and the search must not end longer than its start.
  for (uint64_t seed = 1; seed <= 6; ++seed) {
    // Sizes run from 17 to 52 in steps of 7. Odd seeds give nearly tree-like distances, even ones
    // unstructured distances, where the search has to improve on its start.
    const int n = 10 + static_cast<int>(seed) * 7;
    TMatrix m = seed % 2 ? NoisyAdditive(n, seed, 0.4) : test::RandomMatrix(n, seed);
    auto list = ListWith(std::make_unique<TTreeData>(n, true, false, false));
    TMETreeComputer me(list.get(), m.Get());
    me.Compute();
    ASSERT_TRUE(me.Completed());
    const TTreeData& best = (*list)[0];
    auto refit = best.Clone();
    const double length = ComputeOLSBLens(*refit, m.Get());
    EXPECT_NEAR(best.Value(), length, 1e-9) << seed;
    EXPECT_LT(test::MaxLengthDifference(test::UnrootedEdges(best), test::UnrootedEdges(*refit)), 1e-9)
        << seed;

    auto start = std::make_unique<TTreeData>(n, true, false, false);
    TMatrix copy(n);
    copy.CopyFrom(m);
    // The start topology is refitted by least squares so that both totals follow the same rule.
    // That fit reads the copy again, so MakeNJTree must leave its distances intact.
    MakeNJTree(*start, copy.Get(), false);
    EXPECT_LE(best.Value(), ComputeOLSBLens(*start, copy.Get()) + 1e-12) << seed;
    if (seed % 2 == 0) EXPECT_GT(me.Improvements(), 0) << seed;
  }
}

TEST(MinimumEvolutionTest, KeptTreesStayWithinToleranceAndSorted) {
  for (int keep : {1, 3}) {
    TMatrix m = test::IntegerMatrix(9, 77, 2);
    auto list = ListWith(std::make_unique<TTreeData>(9, true, false, false));
    TMETreeComputer me(list.get(), m.Get());
    me.MaxNoOfTrees = keep;
    me.Compute();
    ASSERT_GE(list->Count(), 1);
    EXPECT_LE(list->Count(), keep);
    const double best = (*list)[0].Value();
    for (int i = 1; i < list->Count(); ++i) {
      EXPECT_LE((*list)[i - 1].Value(), (*list)[i].Value());
      // Tolerance is relative to the shortest tree: with a best length of 10 and a tolerance of
      // 0.01, trees up to 10.1 could stay.
      EXPECT_LE((*list)[i].Value(), best * (1 + me.Tolerance));
      auto refit = (*list)[i].Clone();
      EXPECT_NEAR(ComputeOLSBLens(*refit, m.Get()), (*list)[i].Value(), 1e-9);
    }
    if (keep == 3) EXPECT_GT(list->Count(), 1) << "integer distances give equally short trees";
  }
}

TEST(MinimumEvolutionTest, LastTaxonIsPlacedOnEveryBranch) {
  const auto truth = test::RandomTree(5, 12);
  TMatrix m = test::AdditiveMatrix(*truth);
  auto list = ListWith(std::make_unique<TTreeData>(5, true, false, false));
  TMETreeComputer me(list.get(), m.Get());
  me.MakeInitialNJTree = true;
  me.Compute();
  // A second computer works on the list the first one filled. Without taxon 4 the tree has four
  // taxa and 2 * 4 - 3 = 5 branches, so five placements come back; the 5 is not the taxon count.
  TMETreeComputer placer(list.get(), m.Get());
  placer.SearchLastOTUPosition();
  ASSERT_EQ(list->Count(), 5);
  std::set<std::string> topologies;
  for (int i = 0; i < 5; ++i) {
    if (i > 0) EXPECT_LE((*list)[i - 1].Value(), (*list)[i].Value());
    std::string key;
    // Splits come out of the map in sorted order, so equal topologies build equal keys whatever
    // their lengths.
    for (const auto& [split, len] : test::UnrootedEdges((*list)[i])) key += split + ";";
    topologies.insert(key);
  }
  EXPECT_EQ(topologies.size(), 5u);
  // The additive matrix's own tree is the best placement.
  EXPECT_EQ(test::RobinsonFoulds(test::UnrootedEdges((*list)[0]), test::UnrootedEdges(*truth)), 0);
}

TEST(MinimumEvolutionTest, FailuresAreReportedAsMETreeMakingFailed) {
  // A start tree whose root is not the last node cannot be searched without building one first.
  auto tree = std::make_unique<TTreeData>(4, true, false, false);
  tree->SetNode(0, 0, 1);
  tree->SetNode(1, 2, 3);
  tree->SetNode(2, 4, 5);
  // Node 4 now joins node 6 and leaf 1 while node 6 still lists 4 as a child, so the last node has
  // a parent and cannot serve as the root.
  tree->SetNode(0, 6, 1);
  auto list = ListWith(std::move(tree));
  TMatrix m = test::RandomMatrix(4, 3);
  TMETreeComputer me(list.get(), m.Get());
  me.MakeInitialNJTree = false;
  try {
    me.Compute();
    FAIL() << "no failure";
  } catch (const EKestError& e) {
    EXPECT_STREQ(e.what(), "ME tree making failed.");
  }
}

TEST(MinimumEvolutionTest, CancelKeepsTheBestTreeSoFar) {
  TMatrix m = test::RandomMatrix(40, 2);
  auto list = ListWith(std::make_unique<TTreeData>(40, true, false, false));
  TMETreeComputer me(list.get(), m.Get());
  int calls = 0;
  std::string status;
  // Returning true asks the search to stop, which the first call does. The count must still be 1
  // afterwards, so no report may follow a cancel.
  me.ProgressCallback = [&](const std::string& s, int32_t, int64_t) {
    status = s;
    return ++calls == 1;
  };
  me.Compute();
  EXPECT_FALSE(me.Completed());
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(status, "Searching ME Tree");
  ASSERT_EQ(list->Count(), 1);
  // Even after a cancel, the stored value must be the least-squares length of the stored topology.
  auto refit = (*list)[0].Clone();
  EXPECT_NEAR(ComputeOLSBLens(*refit, m.Get()), (*list)[0].Value(), 1e-9);
}

}  // namespace kest
