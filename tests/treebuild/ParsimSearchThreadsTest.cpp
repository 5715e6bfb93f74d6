/*
 * Runs parsimony searches on small alignments and holds their trees and lengths against reference
 * results read from data files. Branch and bound is compared with those first and then serves as
 * the yardstick for the heuristics and the bootstrap's result trees. A search runs on its own
 * thread over rows passed by address, and its list is read after WaitFor. Topologies are compared
 * as sets of taxon bit masks. To score a tree without a search, Prepare comes first, then
 * LoadTree, then ComputeTreeLength, and ConstSteps is added for the full length.
 */
#include "treebuild/ParsimSearchThreads.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

#include "tree/PartitionList.h"
#include "tree/TreeData.h"
#include "tree/TreeList.h"
#include "treebuild/ComputeParsimInfo.h"
#include "treebuild/MPTree.h"
#include "treebuild/ParsimonyTestUtil.h"

namespace kest::test {
// Named: the test programs compile their sources in batches, where anonymous namespaces merge.
namespace parsim_search_threads_test {

using TSplits = std::set<uint32_t>;

// Reads whitespace-separated tokens, two counts and then a label and a sequence per taxon, so
// neither may contain blanks. m is read merely to step past it.
TAlignment ReadExact(const std::string& name) {
  std::ifstream in(DataPath("exactpars/" + name + ".phy"));
  TAlignment a;
  int n = 0, m = 0;
  in >> n >> m;
  for (int i = 0; i < n; ++i) {
    std::string label, seq;
    in >> label >> seq;
    a.Names.push_back(label);
    a.Seqs.push_back(seq);
  }
  return a;
}

// The key ends at the first space and the rest of the line is the value: "trees 3" stores "3"
// under "trees". Lines without a space are skipped, and a repeated key keeps its last value.
std::map<std::string, std::string> ReadValues(const std::string& file) {
  std::map<std::string, std::string> values;
  std::ifstream in(DataPath("exactpars/" + file));
  std::string line;
  while (std::getline(in, line)) {
    const auto sp = line.find(' ');
    if (sp != std::string::npos) values[line.substr(0, sp)] = line.substr(sp + 1);
  }
  return values;
}

// The nontrivial splits of a tree, each as the taxon set without taxon 0.
TSplits SplitsOf(const TTreeData& tree) {
  // Masks have one bit per taxon, which limits this to 32 taxa. Shifting a 32-bit value by 32 is
  // undefined, so the full set is written as ~0u there.
  const int32_t n = tree.NoOfOTUs();
  const uint32_t all = (n >= 32 ? ~0u : (1u << n) - 1);
  // Zero marks a node not yet visited; a visited one holds at least one leaf bit. The recursion
  // does not need children to have lower ids than their parent.
  std::vector<uint32_t> below(static_cast<size_t>(2 * n - 1), 0);
  std::function<uint32_t(int32_t)> leaves = [&](int32_t v) -> uint32_t {
    if (v < n) return 1u << v;
    if (below[static_cast<size_t>(v)]) return below[static_cast<size_t>(v)];
    const TNodeInfo node = tree.GetNode(v - n);
    return below[static_cast<size_t>(v)] = leaves(node.des1) | leaves(node.des2);
  };
  TSplits splits;
  for (int32_t v = n; v < 2 * n - 1; ++v) {
    uint32_t s = leaves(v);
    // Taking the side without taxon 0 gives both sides of a branch one value. For ((0,1),(2,3))
    // node 4 has 0011 and turns into 1100, which is also node 5's mask, so the set holds one
    // split.
    if (s & 1u) s = all & ~s;
    // A split with fewer than two taxa on one side says nothing about topology. The root drops out
    // as well: its mask is full, so it is complemented to 0.
    if (__builtin_popcount(s) >= 2 && __builtin_popcount(s) <= n - 2) splits.insert(s);
  }
  return splits;
}

std::set<TSplits> TopologiesOf(const TTreeList& list) {
  std::set<TSplits> out;
  for (int i = 0; i < list.Count(); ++i) out.insert(SplitsOf(list[i]));
  return out;
}

std::set<TSplits> PeerTopologies(const std::string& file, const TAlignment& a) {
  std::set<TSplits> out;
  std::ifstream in(DataPath("exactpars/" + file));
  std::string line;
  // Leaves are matched by name to the alignment's order, so a taxon has the same bit here as in
  // the searched trees. SplitsOf reads two descendants per interior node, hence the call to
  // ResolveBasalTrifurcation before the import.
  const TStringList names = a.NameList();
  while (std::getline(in, line)) {
    if (line.find(';') == std::string::npos) continue;
    TTreeList list;
    EXPECT_TRUE(list.ImportFromNewick(ResolveBasalTrifurcation(line), &names)) << line;
    if (list.Count() > 0) out.insert(SplitsOf(list[0]));
  }
  return out;
}

// Members are initialised in declaration order and Rows is built from A, so A has to stay above
// it. Searches take the address of Rows, so a TData must outlive them.
struct TData {
  explicit TData(const std::string& name) : Name(name), A(ReadExact(name)), Rows(NucRows(A.Seqs)) {
    Sites = static_cast<int32_t>(A.Seqs[0].size());
  }
  std::string Name;
  TAlignment A;
  TParsimRows Rows;
  int32_t Sites = 0;
};

// Runs a search on its own thread and expects it to succeed.
void RunSearch(TParsimSearchThread& thread) {
  // A failed ASSERT_TRUE returns from this helper but not from the calling test, which goes on to
  // its own expectations.
  thread.Start();
  thread.WaitFor();
  ASSERT_TRUE(thread.Success()) << thread.GetMessagesText();
  EXPECT_EQ(thread.ExceptionName, "none");
}

const char* const kFixtures[] = {"bb4", "bb6", "bb8", "bb9", "bb10", "bb12"};

TEST(BranchBoundSearch, FindsExactlyTheMostParsimoniousTreesOfThePeer) {
  for (const char* name : kFixtures) {
    SCOPED_TRACE(name);
    TData d(name);
    TTreeList list;
    TBranchBoundSearchThread bb(&list, &d.Rows, d.Sites, 8);
    RunSearch(bb);
    const auto peer = ReadValues(d.Name + ".dnapenny.txt");
    EXPECT_EQ(bb.GetReportedTreeLength(), static_cast<int32_t>(std::stod(peer.at("steps"))));
    const std::set<TSplits> ours = TopologiesOf(list);
    // TopologiesOf merges repeats, so comparing sets alone would miss a tree listed twice. The
    // list's count is therefore compared with both the set's size and the peer's number.
    EXPECT_EQ(static_cast<int>(ours.size()), list.Count()) << "a topology is listed twice";
    EXPECT_EQ(ours, PeerTopologies(d.Name + ".dnapenny.tre", d.A));
    EXPECT_EQ(std::stoi(peer.at("trees")), list.Count());
    for (int i = 0; i < list.Count(); ++i) {
      EXPECT_EQ(list[i].Value(), bb.GetReportedTreeLength());
      EXPECT_DOUBLE_EQ(list[i].Freq(), 1.0);
    }
    // phangorn's bab may miss trees, or all of them; what it returns must be among ours.
    const auto bab = ReadValues(d.Name + ".bab.txt");
    if (std::stoi(bab.at("trees")) > 0) {
      EXPECT_EQ(std::stoi(bab.at("steps")), bb.GetReportedTreeLength());
      for (const TSplits& t : PeerTopologies(d.Name + ".bab.tre", d.A)) EXPECT_TRUE(ours.count(t));
    }
  }
}

TEST(BranchBoundSearch, FourTaxaExamineThreeTrees) {
  TData d("bb4");
  TBranchBoundSearchThread bb(nullptr, &d.Rows, d.Sites, 8);
  RunSearch(bb);
  // Four taxa have three unrooted topologies. With a null list the result is read from the
  // thread's own TreeList.
  EXPECT_EQ(bb.TreesExamined, 3);
  EXPECT_EQ(bb.TreeList->Count(), 1);
}

TEST(BranchBoundSearch, TreeLimitAndIdenticalSequences) {
  TData d("bb9");
  TTreeList list;
  TBranchBoundSearchThread one(&list, &d.Rows, d.Sites, 8);
  one.MaxNoOfTrees = 1;
  RunSearch(one);
  EXPECT_EQ(list.Count(), 1);
  // Five identical sequences and one other: every one of the 105 unrooted trees has length 0.
  TParsimRows same = NucRows({"ACGTAC", "ACGTAC", "ACGTAC", "ACGTAC", "ACGTAC", "ACGTAA"});
  TTreeList all;
  TBranchBoundSearchThread bb(&all, &same, 6, 8);
  RunSearch(bb);
  // The last column alone varies, C five times and A once, and costs one step on any tree. That
  // step goes to ConstSteps instead of being scored, so the reported length is 0 + 1. Six taxa
  // have 3 * 5 * 7 = 105 unrooted trees.
  EXPECT_EQ(bb.NoOfInfoSites, 0);
  EXPECT_EQ(bb.ConstSteps, 1);
  EXPECT_EQ(bb.GetReportedTreeLength(), 1);
  EXPECT_EQ(TopologiesOf(all).size(), 105u);
  EXPECT_EQ(all.Count(), 105);
}

TEST(BranchBoundSearch, AminoAcidRowsGiveTheSameTrees) {
  TData d("bb8");
  TParsimRows amino = AminoRows(d.A.Seqs);
  TTreeList nuc, aa;
  TBranchBoundSearchThread a(&nuc, &d.Rows, d.Sites, 8), b(&aa, &amino, d.Sites, 32);
  RunSearch(a);
  RunSearch(b);
  EXPECT_EQ(a.GetReportedTreeLength(), b.GetReportedTreeLength());
  EXPECT_EQ(TopologiesOf(nuc), TopologiesOf(aa));
}

TEST(BranchBoundSearch, FewerThanFourTaxaFail) {
  TParsimRows rows = NucRows({"ACGT", "ACGA", "TCGA"});
  TBranchBoundSearchThread bb(nullptr, &rows, 4, 8);
  // RunSearch would demand success, so the thread is driven by hand. The failure is recorded in
  // the thread and read after WaitFor, not thrown at the caller.
  bb.Start();
  bb.WaitFor();
  EXPECT_FALSE(bb.Success());
  EXPECT_EQ(bb.ExceptionName, "HandledException");
}

TEST(ParsimSearchSites, ConstantStepsAndInformativeSites) {
  struct TCase {
    std::vector<std::string> Seqs;
    int32_t Info;
    int32_t Const;
  };
  const TCase cases[] = {
      {{"A", "C", "G", "T"}, 0, 3},       // every taxon its own code: k - 1
      {{"A", "A", "C", "G", "T"}, 0, 3},  // one repeated code and three singletons
      {{"A", "A", "C", "C", "T"}, 1, 0},  // two repeated codes: informative
      {{"-", "-", "-", "-"}, 0, 0},       // all missing
      {{"G", "G", "G", "G"}, 0, 0},       // constant
      {{"A", "-", "C", "-"}, 0, 1},       // two taxa with data, each its own code
      {{"R", "R", "A", "A"}, 1, 0},       // an ambiguity code is a state of its own
      // Ambiguity codes seen once: R can be A, so only C and G cost a step; the other two sites cost one or
      // two steps by the tree (A, C, C or C, C, A beside Y, Y), so they are scored.
      {{"R", "A", "G", "C"}, 0, 2},
      {{"A", "A", "C", "R"}, 0, 1},
      {{"A", "R", "Y", "Y"}, 1, 0},
      {{"A", "C", "C", "R", "R"}, 1, 0},
  };
  // A case is a single column, and Prepare classifies it without a search. An informative column
  // leaves all its steps to the tree scoring: in A, A, C, C, T the lone T adds nothing to
  // ConstSteps.
  for (const TCase& c : cases) {
    TParsimRows rows = NucRows(c.Seqs);
    TBranchBoundSearchThread t(nullptr, &rows, 1, 8);
    t.Prepare();
    EXPECT_EQ(t.NoOfInfoSites, c.Info) << c.Seqs[0] << c.Seqs[1] << c.Seqs[2];
    EXPECT_EQ(t.ConstSteps, c.Const) << c.Seqs[0] << c.Seqs[1] << c.Seqs[2];
  }
}

TEST(ParsimSearchSites, ZeroWeightsAddNoCostAndAmbiguityDoesNotPruneTheBest) {
  TData d("bb8");
  TBranchBoundSearchThread t(nullptr, &d.Rows, d.Sites, 8);
  t.Prepare();
  // SiteWeights has one entry per informative site, so its size is known after Prepare and not
  // before. A change is followed by ApplySiteWeights and a newly made tree before the length is
  // read.
  t.SiteWeights.assign(static_cast<size_t>(t.NoOfInfoSites), 0);
  t.ApplySiteWeights();
  t.MakeThreeTaxonTree();
  EXPECT_EQ(t.ComputeTreeLength(), 0);
  t.SiteWeights.assign(static_cast<size_t>(t.NoOfInfoSites), 2);
  t.ApplySiteWeights();
  t.MakeThreeTaxonTree();
  const int32_t doubled = t.ComputeTreeLength();
  // Empty weights count as one per site, so the length under weight 2 must be exactly twice this
  // one. ConstSteps is in neither figure.
  t.SiteWeights.clear();
  t.ApplySiteWeights();
  t.MakeThreeTaxonTree();
  EXPECT_EQ(doubled, 2 * t.ComputeTreeLength());
  // R (A or G) costs nothing beside A and G: a bound counting it as a third state would cut the best tree.
  TParsimRows rows = NucRows({"AAAA", "AAAA", "RGGG", "GGGG", "GCCC", "CCCC"});
  TTreeList list;
  TBranchBoundSearchThread bb(&list, &rows, 4, 8);
  RunSearch(bb);
  for (int i = 0; i < list.Count(); ++i) {
    TBranchBoundSearchThread check(nullptr, &rows, 4, 8);
    check.Prepare();
    check.LoadTree(list[i]);
    EXPECT_EQ(check.ComputeTreeLength(), bb.MinTreeLength);
  }
  EXPECT_EQ(bb.GetReportedTreeLength(), 8);
}

// Alignments with gaps and ambiguity codes, nucleotide and protein (tests/data/pars/make_ambiguity.R): the
// length of a given tree by every scorer, and the best length of the exact and the heuristic searches,
// equal phangorn's Fitch length and its best over all trees.
TEST(ParsimonyPeers, GapsAndAmbiguityCodesScoreAndSearchLikePhangorn) {
  std::istringstream in(ReadText("ambiguity.phangorn.txt"));
  std::string line;
  std::getline(in, line);
  int cases = 0;
  while (std::getline(in, line)) {
    std::istringstream f(line);
    std::string name, type, key;
    int32_t length = 0, best = 0;
    double ci = 0, ri = 0;
    // After name and type a row alternates labels and values; key takes up the labels, which are
    // not used.
    f >> name >> type >> key >> length >> key >> ci >> key >> ri >> key >> best;
    ++cases;
    const bool amino = type == "AA";
    const TAlignment a = ReadPhylip(name + ".phy");
    auto tree = ReadPeerTree(name + ".tre", a);
    ASSERT_TRUE(tree) << name;
    const TParsimRows rows = amino ? AminoRows(a.Seqs) : NucRows(a.Seqs);
    const auto sites = static_cast<int32_t>(a.Seqs[0].size());
    const int32_t bits = amino ? 32 : 8;

    TComputeParsimInfo info;
    info.SetTreeData(*tree);
    info.SetSeqs(rows);
    info.SetIsNucData(!amino);
    info.NoOfSites = sites;
    EXPECT_EQ(info.ComputeTreeLength(), length) << name;
    if (name == "gap6") {
      // The indices count an ambiguity code as missing, where phangorn keeps its states: only a gapped
      // alignment without ambiguity codes compares.
      const TParsimTreeIndices r = info.ComputeTreeIndices();
      EXPECT_NEAR(r.CI, ci, 1e-9);
      EXPECT_NEAR(r.RI, ri, 1e-9);
    }

    auto engine = TMPTree::CreateFromCodes(rows, sites, bits);
    EXPECT_EQ(engine->GetTreeLengthOf(*tree), length) << name;
    engine->SetNoOfInitialTrees(10);
    engine->UseTBR = true;
    engine->RandomAddition = true;
    // The heuristic is required to hit the best length over all trees, so a fixed seed keeps the
    // outcome repeatable.
    engine->RandomGenerator.seed(3);
    ASSERT_TRUE(engine->Search());
    EXPECT_EQ(engine->GetTreeLength(), best) << name;

    TTreeList list;
    TBranchBoundSearchThread bb(&list, &rows, sites, bits);
    RunSearch(bb);
    EXPECT_EQ(bb.GetReportedTreeLength(), best) << name;
    TBranchBoundSearchThread check(nullptr, &rows, sites, bits);
    check.Prepare();
    check.LoadTree(*tree);
    EXPECT_EQ(check.ComputeTreeLength() + check.ConstSteps, length) << name;
  }
  // Without this count a table with no rows would pass, as the loop would test nothing.
  EXPECT_EQ(cases, 4);
}

TEST(MiniMiniSearch, VeryLargeFactorEqualsBranchAndBound) {
  for (const char* name : kFixtures) {
    SCOPED_TRACE(name);
    TData d(name);
    TTreeList exact, mm;
    TBranchBoundSearchThread bb(&exact, &d.Rows, d.Sites, 8);
    // The last two arguments are the interchange level, 0 for none, and the factor. At 1000000 the
    // search must return the exact set of trees, not just the right length.
    TMiniMini_CNISearchThread m(&mm, &d.Rows, d.Sites, 8, 0, 1000000);
    RunSearch(bb);
    RunSearch(m);
    EXPECT_EQ(m.GetReportedTreeLength(), bb.GetReportedTreeLength());
    EXPECT_EQ(TopologiesOf(mm), TopologiesOf(exact));
    EXPECT_EQ(mm.Count(), exact.Count());
  }
}

// Every tree a heuristic returns has the length it reports, never below the exact one.
void ExpectHonestResult(const TData& d, const TTreeList& list, int32_t reported, int32_t exact) {
  // A new thread rescores the trees one by one, so an error in the search's own running lengths
  // cannot hide. A heuristic may report more than the exact length, but less would mean a wrong
  // score.
  ASSERT_GT(list.Count(), 0);
  EXPECT_GE(reported, exact);
  EXPECT_EQ(static_cast<int>(TopologiesOf(list).size()), list.Count());
  for (int i = 0; i < list.Count(); ++i) {
    TBranchBoundSearchThread check(nullptr, &d.Rows, d.Sites, 8);
    check.Prepare();
    check.LoadTree(list[i]);
    EXPECT_EQ(check.ComputeTreeLength() + check.ConstSteps, reported);
    EXPECT_EQ(list[i].Value(), reported);
  }
}

TEST(HeuristicParsimSearches, ReachTheExactLengthOnSmallData) {
  int reachedCni = 0, reachedRba = 0, runs = 0;
  for (const char* name : kFixtures) {
    TData d(name);
    TTreeList exact;
    TBranchBoundSearchThread bb(&exact, &d.Rows, d.Sites, 8);
    RunSearch(bb);
    const int32_t best = bb.GetReportedTreeLength();
    for (uint64_t seed = 1; seed <= 5; ++seed) {
      SCOPED_TRACE(std::string(name) + " seed " + std::to_string(seed));
      ++runs;
      TTreeList one;
      // One random tree with level 3 here, ten random trees with level 0 below. Both are reseeded
      // per run, so the 6 * 5 = 30 runs repeat exactly.
      TRBA_CNISearchThread single(&one, &d.Rows, d.Sites, 8, 3, 1);
      single.RandomGenerator.seed(seed);
      RunSearch(single);
      ExpectHonestResult(d, one, single.GetReportedTreeLength(), best);
      reachedCni += single.GetReportedTreeLength() == best;
      TTreeList ten;
      TRBA_CNISearchThread rba(&ten, &d.Rows, d.Sites, 8, 0, 10);
      rba.RandomGenerator.seed(seed);
      RunSearch(rba);
      EXPECT_EQ(ten.Count(), 1);
      ExpectHonestResult(d, ten, rba.GetReportedTreeLength(), best);
      reachedRba += rba.GetReportedTreeLength() == best;
    }
  }
  std::printf(
      "exact length reached: one random tree + CNI level 3 %d of %d, 10 random trees alone %d of %d\n",
      reachedCni, runs, reachedRba, runs);
  // A heuristic may miss in a single run, so one hit among all runs is enough for the interchange
  // variant; the other count is merely printed.
  EXPECT_GT(reachedCni, 0);
}

TEST(CNISearch, FourTaxaEvaluateTheTwoOtherTrees) {
  TData d("bb4");
  TTreeList list;
  TBranchBoundSearchThread bb(&list, &d.Rows, d.Sites, 8);
  RunSearch(bb);
  const std::set<TSplits> best = TopologiesOf(list);
  // The list is both input and output: the interchanges start from the trees branch and bound left
  // there. Four taxa have one inner branch with two other arrangements, so 1 + 2 trees are scored.
  TCNISearchThread cni(&list, &d.Rows, d.Sites, 8, 3);
  RunSearch(cni);
  // The start tree and its two neighbours; no move of levels 2 and 3 applies.
  EXPECT_EQ(cni.TreesExamined, 3);
  EXPECT_EQ(TopologiesOf(list), best);
  EXPECT_EQ(cni.GetReportedTreeLength(), bb.GetReportedTreeLength());
}

TEST(CNISearch, ImprovesAPoorStartingTree) {
  TData d("bb12");
  TTreeList exact;
  TBranchBoundSearchThread bb(&exact, &d.Rows, d.Sites, 8);
  RunSearch(bb);
  // A caterpillar in input order is far from the best tree.
  const int32_t n = static_cast<int32_t>(d.A.Seqs.size());
  auto start = std::make_unique<TTreeData>(n, false, false, false);
  start->SetNode(0, 0, 1);
  // Node i joins the node made just before it, id n + i - 1, to leaf i + 1. With n = 12 the last
  // step, i = 10, joins node 21 and leaf 11 under root 22.
  for (int32_t i = 1; i < n - 1; ++i) start->SetNode(i, n + i - 1, i + 1);
  TTreeList list;
  list.Add(std::move(start));
  for (int32_t level = 1; level <= 3; ++level) {
    SCOPED_TRACE(level);
    TTreeList copy;
    // The search puts its result into the list it is given, so a clone keeps the poor tree as the
    // common start for all three levels.
    copy.Add(list[0].Clone());
    TCNISearchThread cni(&copy, &d.Rows, d.Sites, 8, level);
    cni.Prepare();
    cni.LoadTree(list[0]);
    const int32_t before = cni.ComputeTreeLength() + cni.ConstSteps;
    RunSearch(cni);
    EXPECT_LT(cni.GetReportedTreeLength(), before);
    ExpectHonestResult(d, copy, cni.GetReportedTreeLength(), bb.GetReportedTreeLength());
  }
}

TEST(CNISearch, LevelsKeepEveryEqualTopologyOnce) {
  for (int32_t level = 1; level <= 3; ++level) {
    SCOPED_TRACE(level);
    TData d("bb9");
    TTreeList exact;
    TBranchBoundSearchThread bb(&exact, &d.Rows, d.Sites, 8);
    RunSearch(bb);
    TTreeList list;
    TMiniMini_CNISearchThread m(&list, &d.Rows, d.Sites, 8, level, 1000000);
    RunSearch(m);
    // Starting from every most parsimonious tree, the interchanges add no other tree of that length.
    EXPECT_EQ(TopologiesOf(list), TopologiesOf(exact));
    EXPECT_EQ(static_cast<int>(TopologiesOf(list).size()), list.Count());
  }
}

TEST(RandomAdditionSearch, NoReplicatesGiveNoTree) {
  TData d("bb6");
  TTreeList list;
  // Zero replicates is a valid request: the run must succeed and leave the list empty.
  TRBA_CNISearchThread rba(&list, &d.Rows, d.Sites, 8, 2, 0);
  RunSearch(rba);
  EXPECT_EQ(list.Count(), 0);
}

struct TSupport {
  std::vector<std::vector<double>> Values;
  std::set<TSplits> Trees;
};

TSupport SupportOf(const TTreeList& list) {
  TSupport s;
  for (int i = 0; i < list.Count(); ++i) {
    const TTreeData& t = list[i];
    std::vector<double> v;
    // Interior ids run from n to 2n - 2, and the last is the root, which has no branch above it to
    // support.
    for (int32_t j = t.NoOfOTUs(); j <= 2 * t.NoOfOTUs() - 3; ++j) v.push_back(t.GetStats(j));
    s.Values.push_back(v);
    s.Trees.insert(SplitsOf(t));
  }
  return s;
}

// Values are compared by position, so both lists must hold their trees in the same order. The
// tolerance covers rounding when fractions from tied trees are added in a different order.
void ExpectSameSupport(const TSupport& a, const TSupport& b) {
  EXPECT_EQ(a.Trees, b.Trees);
  ASSERT_EQ(a.Values.size(), b.Values.size());
  for (size_t i = 0; i < a.Values.size(); ++i)
    for (size_t j = 0; j < a.Values[i].size(); ++j) EXPECT_NEAR(a.Values[i][j], b.Values[i][j], 1e-9);
}

TEST(ParsimBootstrap, BranchBoundSupportDoesNotDependOnTheThreadCount) {
  TData d("bb9");
  const auto n = static_cast<int32_t>(d.A.Seqs.size());
  std::vector<TSupport> results;
  for (int32_t threads : {1, 3}) {
    TTreeList list;
    TPartitionList splits(n, 1000, false);
    auto t = std::make_unique<TBootstrapBranchBoundSearchThread>(&list, &d.Rows, d.Sites, 8, 20, 50);
    // Partitions and master seed are set before the start. With the seed fixed, the supports from
    // one and three threads must agree.
    t->State.BootPartitions = &splits;
    t->State.MasterSeed = 99;
    t->NoOfThreads = threads;
    RunSearch(*t);
    EXPECT_EQ(t->CompletedReplicates(), 20);
    ASSERT_GT(list.Count(), 0);
    for (int i = 0; i < list.Count(); ++i)
      for (int32_t j = n; j <= 2 * n - 3; ++j) {
        // Support is a count of replicates, not a percentage, so 20 replicates bound it at 20.
        EXPECT_GE(list[i].GetStats(j), 0.0);
        EXPECT_LE(list[i].GetStats(j), 20.0 + 1e-9);
      }
    results.push_back(SupportOf(list));
  }
  ExpectSameSupport(results[0], results[1]);
  // The result trees are the data's most parsimonious trees.
  TTreeList exact;
  TBranchBoundSearchThread bb(&exact, &d.Rows, d.Sites, 8);
  RunSearch(bb);
  EXPECT_EQ(results[0].Trees, TopologiesOf(exact));
}

TEST(ParsimBootstrap, MiniMiniSupportDoesNotDependOnTheThreadCount) {
  TData d("bb10");
  const auto n = static_cast<int32_t>(d.A.Seqs.size());
  std::vector<TSupport> results;
  for (int32_t threads : {1, 4}) {
    TTreeList list;
    TPartitionList splits(n, 1000, false);
    TBootstrapMiniMini_CNISearchThread t(&list, &d.Rows, d.Sites, 8, 1, 2, 16, 50);
    t.State.BootPartitions = &splits;
    t.State.MasterSeed = 5;
    t.NoOfThreads = threads;
    t.MaxNoOfTrees = 10;
    RunSearch(t);
    EXPECT_EQ(t.CompletedReplicates(), 16);
    results.push_back(SupportOf(list));
  }
  ExpectSameSupport(results[0], results[1]);
}

TEST(ParsimBootstrap, RandomAdditionIsReproducibleAndNoReplicatesGiveZeroSupport) {
  TData d("bb8");
  const auto n = static_cast<int32_t>(d.A.Seqs.size());
  std::vector<TSupport> results;
  for (int run = 0; run < 2; ++run) {
    TTreeList list;
    TPartitionList splits(n, 1000, false);
    TBootstrapRBA_CNISearchThread t(&list, &d.Rows, d.Sites, 8, 1, 3, 12);
    t.State.BootPartitions = &splits;
    t.State.MasterSeed = 17;
    RunSearch(t);
    EXPECT_EQ(t.CompletedReplicates(), 12);
    results.push_back(SupportOf(list));
  }
  ExpectSameSupport(results[0], results[1]);
  double total = 0;
  // Two results with zeros throughout would also agree, so the sum shows that support was
  // recorded.
  for (const auto& v : results[0].Values)
    for (double x : v) total += x;
  EXPECT_GT(total, 0);
  TTreeList list;
  TPartitionList splits(n, 1000, false);
  // With no replicates the search still has to return trees for the data itself, and their support
  // must read 0.
  TBootstrapBranchBoundSearchThread none(&list, &d.Rows, d.Sites, 8, 0, 50);
  none.State.BootPartitions = &splits;
  RunSearch(none);
  ASSERT_GT(list.Count(), 0);
  for (int32_t j = n; j <= 2 * n - 3; ++j) EXPECT_EQ(list[0].GetStats(j), 0.0);
}

TEST(ParsimBootstrap, ThreeEqualTreesShareAReplicate) {
  // Three taxa pairs tied: one replicate's trees each carry a third of its unit.
  TParsimBootstrapState state;
  TPartitionList splits(5, 1000, false);
  state.BootPartitions = &splits;
  state.NoOfBootReps = 1;
  TTreeList trees;
  for (const char* nwk : {"((a,b),(c,(d,e)));", "((a,c),(b,(d,e)));", "((b,c),(a,(d,e)));"}) {
    TTreeList one;
    TStringList names;
    for (const char* s : {"a", "b", "c", "d", "e"}) names.Add(s);
    ASSERT_TRUE(one.ImportFromNewick(nwk, &names));
    trees.Add(one.ExtractTree(0));
  }
  // Replicates are numbered from 1, and -1 means that none is left. The three trees are added in
  // one call and so count as one replicate, not three.
  EXPECT_EQ(state.GetNextReplicate(false), 1);
  state.AddReplicateTrees(trees);
  EXPECT_EQ(state.GetNextReplicate(false), -1);
  TTreeList result;
  result.Add(trees.ExtractTree(0));
  state.WriteSupport(result);
  std::vector<double> s;
  for (int32_t j = 5; j <= 7; ++j) s.push_back(result[0].GetStats(j));
  // Nodes (a,b) and (c,(d,e)) lie on the two sides of one split, so the middle value is that
  // split's third and the last is the full unit of de.
  std::sort(s.begin(), s.end());
  EXPECT_NEAR(s[s.size() - 2], 1.0 / 3, 1e-9);  // the split ab
  EXPECT_NEAR(s.back(), 1.0, 1e-9);             // the split de, in every tree
}

TEST(ParsimBootstrap, SupportAfterACancelCountsTheFinishedReplicates) {
  TParsimBootstrapState state;
  TPartitionList splits(5, 1000, false);
  state.BootPartitions = &splits;
  state.NoOfBootReps = 4;
  TStringList names;
  for (const char* s : {"a", "b", "c", "d", "e"}) names.Add(s);
  for (int r = 1; r <= 2; ++r) {
    EXPECT_EQ(state.GetNextReplicate(false), r);
    TTreeList one;
    ASSERT_TRUE(one.ImportFromNewick("((a,b),(c,(d,e)));", &names));
    state.AddReplicateTrees(one);
  }
  // Passing true reports a cancel: no replicate is handed out although two of the four are still
  // open.
  EXPECT_EQ(state.GetNextReplicate(true), -1);
  TTreeList result;
  ASSERT_TRUE(result.ImportFromNewick("((a,b),(c,(d,e)));", &names));
  state.WriteSupport(result);
  EXPECT_EQ(state.ReplicatesFinished(), 2);
  // The percentage refers to the replicates finished, 2 / 2 = 100%; against the 4 planned it would
  // be 50%. The values on the nodes remain plain counts.
  EXPECT_NE(splits.GetSummaryCopy()->Text().find("100%"), std::string::npos);
  for (int32_t j = 5; j <= 7; ++j) EXPECT_NEAR(result[0].GetStats(j), 2.0, 1e-9);
}

// Asks itself to stop at its third progress report.
class TStoppingBranchBound : public TBranchBoundSearchThread {
 public:
  using TBranchBoundSearchThread::TBranchBoundSearchThread;
  // The stop is requested before the base method handles the third report, so it is already
  // pending when control returns to the search.
  void OnProgress(int32_t percent) override {
    if (++Calls == 3) RequestStop();
    TBranchBoundSearchThread::OnProgress(percent);
  }
  int Calls = 0;
};

TEST(BranchBoundSearch, CancelKeepsTheTreesFoundSoFar) {
  TData d("bb12");
  TTreeList list;
  TStoppingBranchBound bb(&list, &d.Rows, d.Sites, 8);
  // RunSearch would also require success, so a run that is meant to be cancelled is started and
  // awaited directly.
  bb.Start();
  bb.WaitFor();
  EXPECT_TRUE(bb.IsCancelled());
  EXPECT_GT(list.Count(), 0);
}

// Stops once a number of replicates is merged.
class TStoppingBootstrap : public TBootstrapBranchBoundSearchThread {
 public:
  using TBootstrapBranchBoundSearchThread::TBootstrapBranchBoundSearchThread;
  void OnProgress(int32_t percent) override {
    if (State.ReplicatesFinished() >= 3) RequestStop();
    TBootstrapBranchBoundSearchThread::OnProgress(percent);
  }
};

TEST(ParsimBootstrap, CancelledBootstrapKeepsTheResultTreesWithTheFinishedSupport) {
  TData d("bb10");
  const auto n = static_cast<int32_t>(d.A.Seqs.size());
  TTreeList list;
  TPartitionList splits(n, 1000, false);
  TStoppingBootstrap t(&list, &d.Rows, d.Sites, 8, 50, 50);
  t.State.BootPartitions = &splits;
  t.State.MasterSeed = 3;
  t.NoOfThreads = 1;
  t.Start();
  t.WaitFor();
  EXPECT_TRUE(t.IsCancelled());
  const int32_t finished = t.CompletedReplicates();
  // The upper bound shows that the stop took effect before the 50 planned replicates were through.
  // Support is then held against the finished number, not against 50.
  EXPECT_GE(finished, 3);
  EXPECT_LT(finished, 50);
  ASSERT_GT(list.Count(), 0);
  for (int i = 0; i < list.Count(); ++i)
    for (int32_t j = n; j <= 2 * n - 3; ++j) EXPECT_LE(list[i].GetStats(j), finished + 1e-9);
}

TEST(ParsimBootstrap, AReplicateWithoutInformativeSitesCountsWithoutSplits) {
  // One informative site among 300 constant ones: about a third of the replicates draw none of it.
  std::vector<std::string> seqs(6, std::string(300, 'C'));
  const char site[] = "AAGGGG";
  for (int t = 0; t < 6; ++t) seqs[static_cast<size_t>(t)] += site[t];
  TParsimRows rows = NucRows(seqs);
  TTreeList list;
  TPartitionList splits(6, 1000, false);
  TBootstrapBranchBoundSearchThread t(&list, &rows, 301, 8, 30, 50);
  t.State.BootPartitions = &splits;
  t.State.MasterSeed = 11;
  t.NoOfThreads = 2;
  RunSearch(t);
  EXPECT_EQ(t.CompletedReplicates(), 30);
  ASSERT_GT(list.Count(), 0);
  // The branch of the split {0, 1} (on either side of it) carries the support of every informative
  // replicate in full, and nothing from the others.
  const TTreeData& tree = list[0];
  std::vector<uint32_t> below(11, 0);
  for (int32_t v = 0; v < 6; ++v) below[static_cast<size_t>(v)] = 1u << v;
  bool found = false;
  // A pass joins the children's masks into their parents. Children may have higher ids than their
  // parent and a chain can be five interior nodes deep, so five passes settle the masks under any
  // numbering.
  for (int32_t pass = 0; pass < 5; ++pass)
    for (int32_t j = 6; j <= 10; ++j) {
      const TNodeInfo node = tree.GetNode(j - 6);
      below[static_cast<size_t>(j)] =
          below[static_cast<size_t>(node.des1)] | below[static_cast<size_t>(node.des2)];
    }
  for (int32_t j = 6; j <= 9; ++j) {
    // 0x03 is taxa 0 and 1, and 0x3C is the other four, the same split seen from its other side.
    // The root, id 10, is outside the loop.
    if (below[static_cast<size_t>(j)] != 0x03u && below[static_cast<size_t>(j)] != 0x3Cu) continue;
    found = true;
    const double s = tree.GetStats(j);
    // The best trees of an informative replicate all have this split, so their shares add up to a
    // full unit and the sum is a whole number. It stays below 30 because some replicates lack the
    // column.
    EXPECT_NEAR(s, std::round(s), 1e-9);
    EXPECT_GT(s, 0);
    EXPECT_LT(s, 30);
  }
  // Without a matching branch the loop would skip all nodes and the test would pass unnoticed.
  EXPECT_TRUE(found);
}

TEST(ParsimBootstrap, ThreadCountFollowsProcessorsAndMemory) {
  // With ample memory the processor count decides: eight give seven threads, one fewer than there
  // are, and one still gives one. The smaller memory figure cuts eight processors down to 3
  // threads, and zero memory leaves one instead of none.
  EXPECT_EQ(ParsimBootstrapThreadCount(1, int64_t{1} << 34, 50, 100000), 1);
  EXPECT_EQ(ParsimBootstrapThreadCount(8, int64_t{1} << 34, 50, 100000), 7);
  EXPECT_EQ(ParsimBootstrapThreadCount(8, 600000, 50, 100000), 3);
  EXPECT_EQ(ParsimBootstrapThreadCount(8, 0, 50, 100000), 1);
}

}  // namespace parsim_search_threads_test
}  // namespace kest::test
