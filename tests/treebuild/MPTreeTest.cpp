/*
 * Checks the parsimony engine directly, without threads, from the sorting of sites through scoring
 * and searching to branch lengths and consistency values. Small alignments carry results that can
 * be worked out by hand, while larger ones are compared with stored PHYLIP dnapars and phangorn
 * results. Many tests compare two engines that must agree: text against coded rows, scalar against
 * vector kernels, weights against repeated columns, a twin against a new engine. Trees to be
 * scored come from random seeds, peer files or explicit nodes. Searches that draw random numbers
 * are seeded first, so that a run can be repeated.
 */
#include "treebuild/MPTree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "core/KestErrors.h"
#include "core/RandomNumbers.h"
#include "tree/PartitionList.h"
#include "tree/TreeData.h"
#include "tree/TreeList.h"
#include "treebuild/ParsimonyTestUtil.h"
#include "treebuild/TreeBuildTestUtil.h"

namespace kest::test {
namespace {

// Builds an engine from coded nucleotide rows. The tests pass 8 with nucleotides and 32 with amino
// acids. The first sequence sets the number of sites, so the alignment must not be empty.
std::unique_ptr<TMPTree> EngineOf(const TAlignment& a) {
  return TMPTree::CreateFromCodes(NucRows(a.Seqs), static_cast<int32_t>(a.Seqs[0].size()), 8);
}

int32_t PeerSteps(const std::string& name) {
  return static_cast<int32_t>(std::stod(ReadPeerValues(name + ".dnapars.txt").at("steps")));
}

// The key is an offset and a stride. The order starts at the offset and steps by the stride; past
// the end it goes on with the next remainder, wrapping round to 0. With offset 1 and stride 3 the
// taxa counted from 0 come as 1, 4, then 2, then 0, 3, which is 2, 5, 3, 1, 4 in the table.
TEST(MPTree, AdditionOrdersOfFiveSequences) {
  const std::vector<std::pair<std::pair<int, int>, std::vector<int32_t>>> cases = {
      {{0, 1}, {1, 2, 3, 4, 5}}, {{0, 2}, {1, 3, 5, 2, 4}}, {{1, 2}, {2, 4, 1, 3, 5}},
      {{0, 3}, {1, 4, 2, 5, 3}}, {{1, 3}, {2, 5, 3, 1, 4}}, {{2, 3}, {3, 1, 4, 2, 5}}};
  for (const auto& [key, oneBased] : cases) {
    std::vector<int32_t> expected;
    // The table counts taxa from 1, the engine from 0.
    for (int32_t v : oneBased) expected.push_back(v - 1);
    EXPECT_EQ(TMPTree::AdditionOrder(5, key.first, key.second), expected)
        << "offset " << key.first << " stride " << key.second;
  }
}

TEST(MPTree, SitePreparationCountsInformativeAndUninformativeChanges) {
  // Sites: informative (AAGG.), one singleton (AAAAG), all different but one missing (ACGT-),
  // constant, and an informative site whose ambiguous cell does not count (AARGG).
  const std::vector<std::string> seqs = {"AAAAA", "AACAA", "GAGAR", "GATAG", "AGNAG"};
  TMPTree tree(seqs, 8);
  EXPECT_EQ(tree.NoOfSites(), 5);
  // Site 1: A x3, G x1 -> one singleton; site 2: A, C, G, T, N -> four of their own, m = 0 -> 3.
  EXPECT_TRUE(tree.IsInfoSite(0));
  EXPECT_FALSE(tree.IsInfoSite(1));
  EXPECT_FALSE(tree.IsInfoSite(2));
  EXPECT_FALSE(tree.IsInfoSite(3));
  EXPECT_TRUE(tree.IsInfoSite(4));
  EXPECT_EQ(tree.NoOfInfoSites(), 2);
  // These four steps are the same on every tree. They are part of the length GetTreeLengthOf
  // returns, which is why the tests with weights subtract them before comparing.
  EXPECT_EQ(tree.UninformativeChanges(), 1 + 3);
  // Taxon 4 holds the lone G of site 1, taxa 0 to 3 one letter each of site 2.
  for (int32_t t = 0; t < 5; ++t) EXPECT_EQ(tree.UniqueStateCount(t), 1) << t;
}

// Ambiguity codes do not count as letters of their own, yet they decide whether a site's steps depend on the
// tree: R, R beside Y, Y costs one step or two, R beside A, G, C always two.
TEST(MPTree, SitesWithAmbiguityCodesAreScoredUnlessTheirStepsAreFixed) {
  // Column holds one letter per taxon, so each case is an alignment with a single site. Info tells
  // whether the site must be scored on the tree, and Changes gives its steps when they are fixed.
  // In A, A, C, R the R can be read as A, so only the C costs a step and the site is settled with
  // 1. In R, R, -, A all cells can be A, which costs nothing.
  struct TCase {
    std::vector<std::string> Column;
    int32_t Info;
    int32_t Changes;
  };
  const TCase cases[] = {
      {{"A", "C", "C", "R", "R"}, 1, 0}, {{"R", "R", "Y", "Y"}, 1, 0}, {{"A", "R", "Y", "Y"}, 1, 0},
      {{"R", "A", "G", "C"}, 0, 2},      {{"A", "A", "C", "R"}, 0, 1}, {{"R", "R", "-", "A"}, 0, 0},
  };
  for (const TCase& c : cases) {
    TMPTree text(c.Column, 8);
    auto coded = TMPTree::CreateFromCodes(NucRows(c.Column), 1, 8);
    // Both ways of building an engine must sort the site alike, because text and codes take
    // different constructors.
    for (const TMPTree* tree : {&text, coded.get()}) {
      EXPECT_EQ(tree->NoOfInfoSites(), c.Info) << c.Column[0] << c.Column[1] << c.Column[2] << c.Column[3];
      EXPECT_EQ(tree->UninformativeChanges(), c.Changes) << c.Column[0] << c.Column[1] << c.Column[2];
    }
  }
}

TEST(MPTree, WithoutInformativeSitesEveryTreeHasTheUninformativeLength) {
  // Each column has one taxon that differs from the other four: T in the first, G in the second, C
  // in the third, A in the fourth. That is one step per column and 4 in all, whatever the tree.
  const std::vector<std::string> seqs = {"ACGT", "ACGA", "ACCT", "TCGT", "AGGT"};
  TMPTree tree(seqs, 8);
  ASSERT_EQ(tree.NoOfInfoSites(), 0);
  ASSERT_TRUE(tree.Search());
  EXPECT_EQ(tree.GetTreeLength(), 4);
  for (uint64_t seed = 1; seed <= 3; ++seed) EXPECT_EQ(tree.GetTreeLengthOf(*RandomTree(5, seed)), 4);
}

TEST(MPTree, StartingTreesAreCappedAndDistinct) {
  const std::vector<std::string> seqs = {"AACCGGTTAA", "AACCGGTTGG", "GGCCAATTGG", "GGTTAACCAA",
                                         "AATTGGCCAA"};
  TMPTree tree(seqs, 8);
  tree.SetNoOfInitialTrees(100);
  tree.SetMaxNoOfTrees(100);
  ASSERT_TRUE(tree.Search());
  // Of the 100 starting trees asked for, the engine allows 10 with five sequences. Fewer may
  // remain, as different addition orders can lead to the same tree.
  EXPECT_EQ(tree.NoOfInitialTrees(), 10);
  EXPECT_LE(tree.InitialTrees().Count(), 10);
  // The partition list serves as a set of trees here: adding one that it already holds returns
  // false.
  TPartitionList seen(5, 100, false);
  for (int i = 0; i < tree.InitialTrees().Count(); ++i)
    EXPECT_TRUE(seen.AddTreeData(*tree.InitialTrees().GetItems(i), false)) << "duplicate starting tree " << i;
}

TEST(MPTree, ThreeSequencesGiveOneTreeAndConsistencyRefuses) {
  TMPTree tree({"AACG", "AATG", "GACC"}, 8);
  ASSERT_TRUE(tree.Search());
  EXPECT_EQ(tree.NoOfTrees(), 1);
  TTreeList list;
  tree.GetTreeList(list, true);
  ASSERT_EQ(list.Count(), 1);
  // An unrooted tree of three taxa has no internal branch to judge, and the call throws instead of
  // returning a number.
  EXPECT_THROW(tree.ComputeConsistency(*list.GetItems(0)), EKestError);
}

// Fitch length of the peer's best tree equals the step count PHYLIP dnapars reports and phangorn's score.
TEST(MPTree, LengthOfDnaparsTreesMatchesPeers) {
  for (const std::string name : {"small", "s20", "s40", "s60"}) {
    const TAlignment a = ReadPhylip(name + ".phy");
    auto engine = EngineOf(a);
    auto tree = ReadPeerTree(name + ".dnapars.tre", a);
    ASSERT_TRUE(tree) << name;
    const int32_t steps = PeerSteps(name);
    EXPECT_EQ(engine->GetTreeLengthOf(*tree), steps) << name;
    EXPECT_EQ(std::stoi(ReadPeerValues(name + ".phangorn.txt").at("parsimony_of_dnapars_tree")), steps)
        << name;
    // The text rows give the same.
    TMPTree fromText(a.Seqs, 8);
    EXPECT_EQ(fromText.GetTreeLengthOf(*tree), steps) << name;
  }
}

TEST(MPTree, ScalarAndVectorKernelsAgreeWithWeights) {
  const TAlignment a = ReadPhylip("s40.phy");
  auto engine = EngineOf(a);
  TRandomEngine e(5);
  // There is one weight per informative site, not per alignment column, so the size must come from
  // the engine after it has sorted its sites.
  engine->SiteWeights.resize(static_cast<size_t>(engine->NoOfInfoSites()));
  // Weights below 4 include 0, so the kernels are also compared on sites that drop out.
  for (auto& w : engine->SiteWeights) w = static_cast<int32_t>(RandomIntBelow(e, 4));
  for (uint64_t seed = 1; seed <= 4; ++seed) {
    auto t = RandomTree(40, seed);
    engine->SetVectorised(false);
    const int32_t scalar = engine->GetTreeLengthOf(*t);
    engine->SetVectorised(true);
    EXPECT_EQ(engine->GetTreeLengthOf(*t), scalar);
  }
}

// One engine whose weights change and change back scores at every step as the columns repeated by the
// weights do, and its searches find what a new engine's find.
TEST(MPTree, AnEngineWhoseWeightsChangeBackAndForthScoresAsRepeatedColumns) {
  const TAlignment a = ReadPhylip("s40.phy");
  auto engine = EngineOf(a);
  // Maps the position of a weight to its alignment column: weight k belongs to column
  // infoSites[k].
  std::vector<int32_t> infoSites;
  for (int32_t s = 0; s < engine->NoOfSites(); ++s)
    if (engine->IsInfoSite(s)) infoSites.push_back(s);
  // Writes the informative columns out as often as their weights say: a weight of 2 puts the
  // column in twice, 0 leaves it out. An empty vector stands for a weight of 1 everywhere, as it
  // does in the engine.
  const auto repeated = [&](const std::vector<int32_t>& weights) {
    std::vector<std::string> rows(a.Seqs.size());
    for (size_t k = 0; k < infoSites.size(); ++k)
      for (size_t t = 0; t < a.Seqs.size(); ++t)
        rows[t] += std::string(weights.empty() ? 1 : static_cast<size_t>(weights[k]),
                               a.Seqs[t][static_cast<size_t>(infoSites[k])]);
    return std::make_unique<TMPTree>(rows, 8);
  };
  TRandomEngine e(3);
  std::vector<int32_t> w1(infoSites.size()), w2(infoSites.size());
  for (auto& w : w1) w = static_cast<int32_t>(RandomIntBelow(e, 4));
  for (auto& w : w2) w = static_cast<int32_t>(RandomIntBelow(e, 3));
  const std::vector<int32_t> none;
  // The order goes from no weights to w1 and back, then from w1 to w2 and back. Anything the
  // engine keeps from earlier weights would show up as a wrong score at one of these changes.
  const std::vector<const std::vector<int32_t>*> steps = {&none, &w1, &none, &w1, &w2, &w1};
  for (size_t step = 0; step < steps.size(); ++step) {
    SCOPED_TRACE(step);
    auto plain = repeated(*steps[step]);
    engine->SiteWeights = *steps[step];
    auto t = RandomTree(40, step + 1);
    // The repeated rows hold informative columns only, so the two engines have different fixed
    // steps. Each subtracts its own before the lengths are compared.
    EXPECT_EQ(engine->GetTreeLengthOf(*t) - engine->UninformativeChanges(),
              plain->GetTreeLengthOf(*t) - plain->UninformativeChanges());
    // ComputeConsistency writes its values into the tree it is given, so each engine needs a copy
    // of its own.
    TTreeData x(40, true, false, true), y(40, true, false, true);
    x.Assign(*t);
    y.Assign(*t);
    EXPECT_EQ(engine->ComputeConsistency(x), plain->ComputeConsistency(y));
    for (int32_t i = 0; i < 40 - 1; ++i) EXPECT_EQ(x.GetStats(i), y.GetStats(i)) << i;
    auto fresh = EngineOf(a);
    fresh->SiteWeights = *steps[step];
    // Both generators start from the same seed, so a difference in the lengths can only come from
    // state left in the used engine.
    engine->RandomGenerator.seed(step);
    fresh->RandomGenerator.seed(step);
    ASSERT_TRUE(engine->Search());
    ASSERT_TRUE(fresh->Search());
    EXPECT_EQ(engine->GetTreeLength(), fresh->GetTreeLength());
  }
}

// A twin of an engine that has searched and scored searches and scores as a new engine of the same rows and
// weights does.
TEST(MPTree, ATwinOfAUsedEngineWorksAsANewEngine) {
  const TAlignment a = ReadPhylip("s40.phy");
  const std::vector<std::string> amino = {"ACDEFGHIKLMN", "ACDEYGHIKLMN", "WCDEYGHMKLPN",
                                          "WCNEFGHMKLPQ", "WCNEFGHIKXPQ", "ACNEFGHMKLMQ"};
  std::vector<int32_t> weights;
  TRandomEngine e(5);
  for (int32_t k = 0; k < EngineOf(a)->NoOfInfoSites(); ++k)
    weights.push_back(static_cast<int32_t>(RandomIntBelow(e, 3)));
  struct TCase {
    std::string Name;
    std::function<std::unique_ptr<TMPTree>()> Make;
    std::vector<int32_t> Weights;
  };
  // The functions capture the alignment and the amino acid rows by reference, which holds because
  // both outlive this table.
  const std::vector<TCase> cases = {
      {"nucleotide codes", [&] { return EngineOf(a); }, {}},
      {"nucleotide codes, weighted", [&] { return EngineOf(a); }, weights},
      {"amino acid text", [&] { return std::make_unique<TMPTree>(amino, 32); }, {}}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto used = c.Make();
    used->SiteWeights = c.Weights;
    const int32_t n = used->NoOfOTUs();
    // The engine is made to score and search first, so that it has working state of both kinds
    // when the twin is taken. Its tree limit of 4 also differs from the 5 set later.
    TTreeData scored(n, true, false, true);
    scored.Assign(*RandomTree(n, 2));
    used->ComputeConsistency(scored);
    used->SetMaxNoOfTrees(4);
    ASSERT_TRUE(used->Search());
    auto twin = used->Twin();
    auto fresh = c.Make();
    // Only the new engine is given weights here. The twin has to bring them along from the used
    // engine, or the weighted case would differ.
    fresh->SiteWeights = c.Weights;
    // All search settings and the seed are set on both engines, so the comparison does not rest on
    // which settings a twin takes over.
    for (TMPTree* m : {twin.get(), fresh.get()}) {
      m->SearchLevel = 5;
      m->RandomAddition = true;
      m->RandomGenerator.seed(7);
      m->SetNoOfInitialTrees(3);
      m->SetMaxNoOfTrees(5);
      ASSERT_TRUE(m->Search());
    }
    EXPECT_EQ(twin->GetTreeLength(), fresh->GetTreeLength());
    // The loop below indexes both engines by the same number, so unequal counts must end the test
    // here. Trees are compared in the order they were kept, not as a set.
    ASSERT_EQ(twin->NoOfTrees(), fresh->NoOfTrees());
    for (int32_t i = 0; i < fresh->NoOfTrees(); ++i) {
      TTreeData x(n, true, false, false), y(n, true, false, false);
      twin->GetTreeData(i, x);
      fresh->GetTreeData(i, y);
      EXPECT_EQ(UnrootedEdges(x), UnrootedEdges(y)) << i;
    }
    auto t = RandomTree(n, 3);
    TTreeData x(n, true, false, true), y(n, true, false, true);
    x.Assign(*t);
    y.Assign(*t);
    // The branch lengths go into x and y, so the edge maps compared next check each branch and not
    // just the returned sums.
    EXPECT_EQ(twin->ComputeMPBLens(x), fresh->ComputeMPBLens(y));
    EXPECT_EQ(UnrootedEdges(x), UnrootedEdges(y));
    EXPECT_EQ(twin->ComputeConsistency(x), fresh->ComputeConsistency(y));
    EXPECT_EQ(twin->GetTreeLengthOf(*t), fresh->GetTreeLengthOf(*t));
  }
}

// Weights act like repeated columns; a weight of 0 removes a site.
TEST(MPTree, SiteWeightsCountLikeRepeatedColumns) {
  const TAlignment a = ReadPhylip("small.phy");
  auto engine = EngineOf(a);
  std::vector<int32_t> infoSites;
  for (int32_t s = 0; s < engine->NoOfSites(); ++s)
    if (engine->IsInfoSite(s)) infoSites.push_back(s);
  TRandomEngine e(9);
  std::vector<int32_t> weights(infoSites.size());
  // Draws 0, 1 or 2, so that dropped, single and doubled sites all can occur.
  for (auto& w : weights) w = static_cast<int32_t>(RandomIntBelow(e, 3));
  std::vector<std::string> repeated(a.Seqs.size());
  for (size_t k = 0; k < infoSites.size(); ++k)
    for (size_t t = 0; t < a.Seqs.size(); ++t)
      repeated[t] +=
          std::string(static_cast<size_t>(weights[k]), a.Seqs[t][static_cast<size_t>(infoSites[k])]);
  TMPTree plain(repeated, 8);
  engine->SiteWeights = weights;
  for (uint64_t seed = 1; seed <= 3; ++seed) {
    auto t = RandomTree(12, seed);
    EXPECT_EQ(engine->GetTreeLengthOf(*t) - engine->UninformativeChanges(),
              plain.GetTreeLengthOf(*t) - plain.UninformativeChanges());
  }
  int64_t total = 0;
  for (int32_t w : weights) total += w;
  // With weights set, GetNoOfInfoSites returns their sum and not the number of different columns:
  // weights 2, 0 and 1 on three sites would give 3, and weights 2, 0 and 0 would give 2.
  EXPECT_EQ(engine->GetNoOfInfoSites(), total);
}

// One sample set with the search settings under which it has to match dnapars. Name is the start
// of the file names, and the other fields are copied to the engine before the search.
struct TSearchCase {
  std::string Name;
  int32_t InitialTrees;
  int32_t Level;
  bool TBR;
  bool Random;
};

// The search reaches trees as short as dnapars' best (with jumbling) under the settings named here; the
// lengths found by phangorn's parsimony ratchet are printed beside them.
TEST(MPTree, SearchIsNoWorseThanDnapars) {
  // The effort grows with the data: the small set manages with one starting tree and no random
  // addition, the two largest use ten starts, a higher level, TBR and random addition.
  const std::vector<TSearchCase> cases = {{"small", 1, 3, false, false},
                                          {"s20", 5, 3, false, true},
                                          {"s40", 10, 5, true, true},
                                          {"s60", 10, 5, true, true}};
  for (const auto& c : cases) {
    const TAlignment a = ReadPhylip(c.Name + ".phy");
    auto engine = EngineOf(a);
    engine->SetNoOfInitialTrees(c.InitialTrees);
    engine->SearchLevel = c.Level;
    engine->UseTBR = c.TBR;
    engine->RandomAddition = c.Random;
    engine->RandomGenerator.seed(3);
    ASSERT_TRUE(engine->Search());
    const int32_t found = engine->GetTreeLength();
    const auto peer = ReadPeerValues(c.Name + ".phangorn.txt");
    std::cout << c.Name << ": search " << found << ", dnapars " << PeerSteps(c.Name) << ", pratchet "
              << (peer.count("pratchet_length") ? peer.at("pratchet_length") : "-") << "\n";
    // A shorter tree than the peer's is welcome, so this is an upper limit and not an equality.
    EXPECT_LE(found, PeerSteps(c.Name)) << c.Name;
    // Every kept tree has the length the search recorded.
    TTreeList list;
    engine->GetTreeList(list, true);
    ASSERT_GE(list.Count(), 1);
    for (int i = 0; i < list.Count(); ++i) EXPECT_EQ(engine->GetTreeLengthOf(*list.GetItems(i)), found);
  }
}

TEST(MPTree, OneKeptTreeStaysTheFirstOfItsLength) {
  // Every site uninformative: all trees tie, so only the first is kept.
  TMPTree tree({"ACGT", "ACGA", "ACCT", "TCGT", "AGGT", "CCGT"}, 8);
  tree.SetNoOfInitialTrees(5);
  ASSERT_TRUE(tree.Search());
  EXPECT_EQ(tree.NoOfTrees(), 1);
  TTreeList list;
  tree.GetTreeList(list, true);
  // Later trees of equal length must not replace the one already kept, so the result still
  // branches like the first starting tree.
  EXPECT_EQ(RobinsonFoulds(UnrootedEdges(*list.GetItems(0)), UnrootedEdges(*tree.InitialTrees().GetItems(0))),
            0);
}

TEST(MPTree, CancelledSearchReturnsFalse) {
  const TAlignment a = ReadPhylip("s20.phy");
  auto engine = EngineOf(a);
  int calls = 0;
  engine->ProgressCallback = [&](int32_t percent, const std::string& status) {
    EXPECT_EQ(status, "Searching MP tree");
    EXPECT_GE(percent, 0);
    EXPECT_LE(percent, 100);
    // Returning true asks the search to stop. The first five reports let it go on and the sixth
    // ends it, late enough for a tree to be there.
    return ++calls > 5;
  };
  EXPECT_FALSE(engine->Search());
  EXPECT_GE(engine->NoOfTrees(), 1);
}

TEST(MPTree, BranchLengthsPutTheRootChangeOnTheFirstChild) {
  // Four taxa ((0,1),(2,3)); site 0 separates the root's two sides, site 1 is unique to taxon 3.
  TMPTree engine({"AAA", "AAA", "GGA", "GGC"}, 8);
  auto tree = std::make_unique<TTreeData>(4, false, false, false);
  // Leaves are nodes 0 to 3, and the inner node set at index k has the number 4 + k. Index 0 is
  // therefore node 4 with taxa 0 and 1, index 1 is node 5, and index 2 joins both as the root.
  tree->SetNode(0, 0, 1);
  tree->SetNode(1, 2, 3);
  tree->SetNode(2, 4, 5);
  const double sum = engine.ComputeMPBLens(*tree);
  ASSERT_TRUE(tree->isBLen());
  // Lengths are changes per site, and there are three sites. The two changes across the root could
  // lie on either side; all of them go to node 4 and node 5 gets 0.
  EXPECT_DOUBLE_EQ(tree->GetBLen(4), 2.0 / 3);  // two informative changes on the root's first child
  EXPECT_DOUBLE_EQ(tree->GetBLen(5), 0.0);
  EXPECT_DOUBLE_EQ(tree->GetBLen(3), 1.0 / 3);  // the C of taxon 3
  EXPECT_DOUBLE_EQ(tree->GetBLen(0), 0.0);
  EXPECT_DOUBLE_EQ(sum, 1.0);
  // The value of the tree counts the two informative steps only. The single C of taxon 3 adds 1/3
  // to the branch lengths, which thus sum to 2/3 + 1/3 = 1, but not to this number.
  EXPECT_DOUBLE_EQ(tree->Value(), 2.0);
}

TEST(MPTree, ConsistencyOfFourTaxaIsDividedByOne) {
  // Two informative sites: one fits the split {0,1}|{2,3}, one conflicts with it.
  TMPTree engine({"AA", "AG", "GA", "GG"}, 8);
  auto tree = std::make_unique<TTreeData>(4, false, false, false);
  tree->SetNode(0, 0, 1);
  tree->SetNode(1, 2, 3);
  tree->SetNode(2, 4, 5);
  const double average = engine.ComputeConsistency(*tree);
  EXPECT_DOUBLE_EQ(tree->GetStats(0), 0.5);
  EXPECT_DOUBLE_EQ(tree->GetStats(1), 0.5);
  EXPECT_DOUBLE_EQ(tree->GetStats(2), 0.0);
  // The three values add up to 0.5 + 0.5 + 0 = 1, and the result equals that sum, so with four
  // taxa the divisor is 1 and not the number of nodes.
  EXPECT_DOUBLE_EQ(average, 1.0);
}

TEST(MPTree, AminoAcidRowsScoreLikeTheirText) {
  // The X in the last row is an unknown residue, so both forms of input also have to treat an
  // ambiguous cell alike.
  const std::vector<std::string> seqs = {"ACDEFGHIKL", "ACDEYGHIKL", "WCDEYGHMKL", "WCNEFGHMKL",
                                         "WCNEFGHIKX"};
  auto coded = TMPTree::CreateFromCodes(AminoRows(seqs), 10, 32);
  TMPTree text(seqs, 32);
  EXPECT_EQ(coded->NoOfInfoSites(), text.NoOfInfoSites());
  for (uint64_t seed = 1; seed <= 3; ++seed) {
    auto t = RandomTree(5, seed);
    EXPECT_EQ(coded->GetTreeLengthOf(*t), text.GetTreeLengthOf(*t));
  }
  ASSERT_TRUE(coded->Search());
  EXPECT_GT(coded->GetTreeLength(), 0);
}

}  // namespace
}  // namespace kest::test
