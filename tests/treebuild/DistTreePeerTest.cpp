// Distance trees beside peers (fixtures made by tests/data/treebuild/make_fixture.R): neighbour joining
// beside ape nj and quicktree, UPGMA beside phangorn upgma and quicktree, OLS lengths beside an exact
// least-squares fit, minimum evolution beside the best of all topologies and beside fastme.ols.
#include <gtest/gtest.h>

#include <cstdio>

#include "treebuild/METreeComputer.h"
#include "treebuild/OLSBranchLengths.h"
#include "treebuild/TreeBuildTestUtil.h"
#include "treebuild/TreeComputer.h"

namespace kest {

using test::TMatrix;

namespace {

std::string Fixture(const std::string& name) {
  return test::DataPath("treebuild/" + name);
}

std::unique_ptr<TTreeData> PeerTree(const std::string& name, int n) {
  auto t = test::TreeFromNewick(test::ReadTextFile(Fixture(name)), n);
  EXPECT_TRUE(t) << name;
  return t;
}

std::unique_ptr<TTreeData> Build(TJoinCriterion c, const TMatrix& m) {
  auto tree = std::make_unique<TTreeData>(m.N, true, false, false);
  if (c == jcNJ) {
    TNJTreeComputer comp(tree.get(), m.Get());
    comp.Compute();
  } else {
    TUPGMATreeComputer comp(tree.get(), m.Get());
    comp.Compute();
  }
  return tree;
}

// quicktree writes a negative length of a joined pair as 0 and adds it to the other member of the pair.
std::map<std::string, double> AsQuicktreePrints(const TTreeData& tree) {
  auto t = tree.Clone();
  const int n = t->NoOfOTUs();
  for (int k = 0; k < n - 2; ++k) {
    const TNodeInfo p = t->GetNode(k);
    const double a = t->GetBLen(p.des1), b = t->GetBLen(p.des2);
    if (a < 0) {
      t->SetBLen(p.des1, 0);
      t->SetBLen(p.des2, b + a);
    } else if (b < 0) {
      t->SetBLen(p.des2, 0);
      t->SetBLen(p.des1, a + b);
    }
  }
  return test::UnrootedEdges(*t);
}

}  // namespace

TEST(DistTreePeerTest, JoiningMatchesApePhangornAndQuicktree) {
  for (int n : {10, 30, 100, 300}) {
    const std::string base = "join_" + std::to_string(n);
    const TMatrix m = test::ReadMatrixFile(Fixture(base + ".mat"));
    ASSERT_EQ(m.N, n);
    struct TPeer {
      TJoinCriterion Criterion;
      const char* File;
      bool Quicktree;
    } peers[] = {{jcNJ, ".nj.ape.nwk", false},
                 {jcNJ, ".nj.quicktree.nwk", true},
                 {jcUPGMA, ".upgma.phangorn.nwk", false},
                 {jcUPGMA, ".upgma.quicktree.nwk", true}};
    for (const auto& p : peers) {
      const auto ours = Build(p.Criterion, m);
      const auto peer = PeerTree(base + p.File, n);
      ASSERT_TRUE(peer);
      const auto mine =
          p.Quicktree && p.Criterion == jcNJ ? AsQuicktreePrints(*ours) : test::UnrootedEdges(*ours);
      const auto theirs = test::UnrootedEdges(*peer);
      EXPECT_EQ(test::RobinsonFoulds(mine, theirs), 0) << base << p.File;
      // Five printed decimals; the two branches at a root add two roundings.
      EXPECT_LT(test::MaxLengthDifference(mine, theirs), p.Quicktree ? 1.01e-5 : 1e-9) << base << p.File;
    }
  }
}

TEST(DistTreePeerTest, OLSLengthsEqualAnExactLeastSquaresFit) {
  for (int k = 1; k <= 5; ++k) {
    const std::string base = "ols_" + std::to_string(k);
    TMatrix m = test::ReadMatrixFile(Fixture(base + ".mat"));
    const auto peer = PeerTree(base + ".nwk", m.N);
    ASSERT_TRUE(peer);
    auto tree = peer->Clone();
    tree->ClearBLens();
    const double length = ComputeOLSBLens(*tree, m.Get());
    const auto want = test::UnrootedEdges(*peer), got = test::UnrootedEdges(*tree);
    EXPECT_EQ(test::RobinsonFoulds(want, got), 0) << base;
    EXPECT_LT(test::MaxLengthDifference(want, got), 1e-9) << base;
    double total = 0;
    for (const auto& [split, len] : want) total += len;
    EXPECT_NEAR(length, total, 1e-9) << base;
  }
}

TEST(DistTreePeerTest, MinimumEvolutionNeverBeatsTheBestTopologyAndMostlyReachesIt) {
  std::ifstream in(Fixture("me_alltrees.txt"));
  ASSERT_TRUE(in.good());
  std::string line;
  std::getline(in, line);
  int cases = 0, reached = 0;
  std::map<int, std::pair<int, int>> byN;
  for (int n; in >> n;) {
    double best = 0;
    in >> best;
    TMatrix m = test::ReadLowerTriangle(in, n);
    TTreeList list;
    list.Add(std::make_unique<TTreeData>(n, true, false, false));
    TMETreeComputer me(&list, m.Get());
    me.Compute();
    const double length = list[0].Value();
    EXPECT_GE(length, best - 1e-12) << "case " << cases;
    const bool hit = length <= best + 1e-9;
    ++cases;
    reached += hit;
    byN[n].first += hit;
    byN[n].second += 1;
  }
  ASSERT_GT(cases, 0);
  for (const auto& [n, c] : byN)
    std::printf("ME reached the best of all trees: n=%d %d/%d\n", n, c.first, c.second);
  // The search is a heuristic; most small cases must still end at the optimum.
  EXPECT_GE(reached * 10, cases * 8) << reached << "/" << cases;
}

// On 50 to 200 taxa the search is reported beside the OLS length of the peer's balanced minimum-evolution
// tree with NNI; on these nearly tree-like matrices it reaches that length or a shorter one.
TEST(DistTreePeerTest, MinimumEvolutionBesideThePeerOnLargerMatrices) {
  std::ifstream in(Fixture("me_fastme.txt"));
  ASSERT_TRUE(in.good());
  std::string line;
  std::getline(in, line);
  int cases = 0;
  for (int n; in >> n;) {
    double peer = 0;
    std::string file;
    in >> peer >> file;
    TMatrix m = test::ReadMatrixFile(Fixture(file));
    ASSERT_EQ(m.N, n);
    TTreeList list;
    list.Add(std::make_unique<TTreeData>(n, true, false, false));
    TMETreeComputer me(&list, m.Get());
    me.Compute();
    const double length = list[0].Value();
    std::printf("ME n=%d: %.9f, peer %.9f, ratio %.6f\n", n, length, peer, length / peer);
    EXPECT_LE(length, peer * (1 + 1e-9)) << file;
    ++cases;
  }
  EXPECT_EQ(cases, 3);
}

}  // namespace kest
