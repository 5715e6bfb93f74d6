#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/KestErrors.h"
#include "gamma/GammaExact.h"
#include "gamma/GammaFuncs.h"
#include "ml/MLTestModels.h"
#include "ml/MLTreeTestData.h"
#include "ml/analyzer/MLTreeAnalyzer.h"
#include "ml/models/GTRModel.h"
#include "ml/models/HKYModel.h"
#include "ml/tree/MLTree.h"
#include "tree/TreeData.h"

namespace kest {
// Named: the test programs compile their sources in batches, where anonymous namespaces merge.
namespace ml_tree_optimize_test {

using test::ManyPatterns;
using test::ReadMLPhylip;
using test::ReadNewick;
using test::TJCTestModel;
using test::TreeFromNewick;

struct TPeerRow {
  double LnL = 0, Alpha = 0, PInv = 0;
};

std::map<std::string, TPeerRow> OptimizePeers() {
  std::ifstream in(test::DataPath("ml/optimize_peers.tsv"));
  std::map<std::string, TPeerRow> rows;
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string model, lnl, alpha, pinv;
    std::getline(s, model, '\t');
    std::getline(s, lnl, '\t');
    std::getline(s, alpha, '\t');
    std::getline(s, pinv, '\t');
    rows[model] = {std::stod(lnl), alpha == "NA" ? 0 : std::stod(alpha), pinv == "NA" ? 0 : std::stod(pinv)};
  }
  return rows;
}

struct TFixture {
  TMLSeqData Data = ReadMLPhylip("sim12.phy");
  std::unique_ptr<TTreeData> Tree = TreeFromNewick(ReadNewick("sim12.nwk"), Data.Names);
  TJCModel Model;

  TFixture(bool invar, int rates) : Model(invar, 0, rates) {
    // The summary of the data gives the start values of the rate parameters (and observed frequencies,
    // which Jukes-Cantor does not have).
    if (rates > 1 || invar) Model.InitParamsFromSeqs(Data.Seqs);
    Model.Kappa = 1;
    Model.SetFreqs(0.25, 0.25, 0.25, 0.25);
    Model.ParamsReady = true;
  }
  std::unique_ptr<TMLTree> Make(int threads = 1) {
    auto t = std::make_unique<TMLTree>(Data.Seqs, *Tree, Model, false);
    t->SetNoOfThreads(threads);
    t->Precision = 7;
    t->Initialize(false, true);
    return t;
  }
};

// Exact category means, as the peer uses; restored afterwards.
struct TExactGammaRates {
  TExactGammaRates() : Saved(SetGammaCategoryRatesSource(ExactGammaCategoryRates)) {}
  ~TExactGammaRates() { SetGammaCategoryRatesSource(Saved); }
  TGammaCategoryRatesSource Saved;
};

Extended TreeLength(const TMLTree& t) {
  Extended s = 0;
  for (int v = 0; v < 2 * t.NoOfSeqs - 2; ++v) s += t.Node[static_cast<size_t>(v)]->BLen;
  return s;
}

TEST(MLTreeOptimize, FixedTopologyReachesThePeersMaximum) {
  TExactGammaRates exact;
  const auto peers = OptimizePeers();
  struct TCase {
    const char* Name;
    bool Invar;
    int Rates;
  };
  for (const TCase c : {TCase{"JC", false, 1}, TCase{"JC+G", false, 4}, TCase{"JC+I+G", true, 4}}) {
    SCOPED_TRACE(c.Name);
    ASSERT_TRUE(peers.count(c.Name));
    const TPeerRow& peer = peers.at(c.Name);
    TFixture f(c.Invar, c.Rates);
    auto tree = f.Make();
    const Extended start = tree->LogLikelihood;
    ASSERT_TRUE(tree->Optimize(nullptr, "", true));
    EXPECT_GT(tree->LogLikelihood, start);
    EXPECT_NEAR(tree->LogLikelihood, peer.LnL, 0.05);
    tree->ComputeAllProb();
    EXPECT_NEAR(tree->ComputeLogLikelihood(), tree->LogLikelihood, 1e-6) << "the stored value is the tree's";
    if (c.Rates > 1) EXPECT_NEAR(f.Model.Gamma, peer.Alpha, 0.02 * peer.Alpha);
    if (c.Invar) EXPECT_NEAR(f.Model.Invar, peer.PInv, 0.02);
  }
}

// A row of tests/data/mlreal/fit_peers.tsv: the peer's GTR+G4 on a fixed tree.
struct TGTRPeerRow {
  double LnL = 0, Rates[6] = {}, Freqs[4] = {}, Alpha = 0;  // rates A-C A-G A-T C-G C-T G-T; A C G T
};

TGTRPeerRow GTRPeerRow(const std::string& set, const std::string& peer) {
  std::ifstream in(test::DataPath("mlreal/fit_peers.tsv"));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string field[3];
    for (auto& f : field) std::getline(s, f, '\t');
    if (field[0] != set || field[1] != "iqtree" || field[2] != peer) continue;
    TGTRPeerRow r;
    s >> r.LnL;
    for (double& x : r.Rates) s >> x;
    for (double& x : r.Freqs) s >> x;
    s >> r.Alpha;
    return r;
  }
  throw std::runtime_error("no row " + set + " " + peer);
}

// Real data with gaps, missing ends and ambiguity letters (a part of the Hymenoptera matrix, 23 x 1,500, a
// quarter of its sites below the coverage cut-off): on the peer's tree the fit reaches phangorn's maximum for
// the same frequencies, those counted over the well-covered sites, at its rates and shape; the frequencies
// of all sites, as the other peer counts them, are not ours.
TEST(MLTreeOptimize, GTRFitOnRealDataReachesThePeersMaximumForTheSameFrequencies) {
  const TMLSeqData data = ReadMLPhylip("../mlreal/hymenoptera_sub.phy");
  TMLTreeAnalyzer analyzer(std::make_unique<TStringList>(data.Seqs),
                           TreeFromNewick(ReadNewick("../mlreal/hymenoptera_sub.iqtree.nwk"), data.Names),
                           std::make_unique<TGTRModel>(false, 0, 4));
  analyzer.SetNoOfThreads(2);
  analyzer.Initialize();
  analyzer.Optimize();
  const auto& m = dynamic_cast<const TGTRModel&>(*analyzer.MLTree->Model);
  const TGTRPeerRow peer = GTRPeerRow("hymenoptera_sub", "phangorn (covered)");
  const TGTRPeerRow all = GTRPeerRow("hymenoptera_sub", "phangorn (all)");
  const double lnl = static_cast<double>(analyzer.GetLogLikelihood());
  EXPECT_GT(lnl, peer.LnL - 0.01);
  EXPECT_LT(lnl, peer.LnL + 0.05) << "a higher maximum is another model";
  const Extended ours[4] = {m.FreqA, m.FreqC, m.FreqG, m.FreqT};
  double apart = 0;
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(ours[i], peer.Freqs[i], 1e-5) << i;
    apart = std::max(apart, std::fabs(static_cast<double>(ours[i]) - all.Freqs[i]));
  }
  EXPECT_GT(apart, 2e-3);
  // Pairs A-C A-G A-T C-G C-T over G-T, in the model's own order.
  const int pair[5] = {3, 0, 2, 5, 1};
  for (int i = 0; i < 5; ++i)
    EXPECT_NEAR(m.SubstRate[pair[i]] / m.SubstRate[4], peer.Rates[i], 0.02 * peer.Rates[i]) << i;
  EXPECT_NEAR(m.Gamma, peer.Alpha, 0.02 * peer.Alpha);
}

// A leaf beside a sibling with four fifths of its sites missing (Sceloporus' lineatulus, in a 26-taxon part
// of the set): the data fix the sum of the leaf's branch and the branch above the pair far better than
// either, and passes branch by branch creep along that ridge. Two passes a cycle still reach phangorn's
// maximum for the same model, as the default five do, and the climb is the same to the bit on a pool.
TEST(MLTreeOptimize, FewPassesClimbTheRidgeBesideAMostlyMissingSibling) {
  const TMLSeqData data = ReadMLPhylip("../mlreal/sceloporus_sub.phy");
  const TGTRPeerRow peer = GTRPeerRow("sceloporus_sub", "phangorn (covered)");
  const struct {
    int Passes, Threads;
    double Within;
  } cases[] = {{5, 1, 0.002}, {5, 3, 0.002}, {2, 1, 0.01}};
  std::vector<Extended> oneThread;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Passes << " passes, " << c.Threads << " threads");
    TMLTreeAnalyzer a(std::make_unique<TStringList>(data.Seqs),
                      TreeFromNewick(ReadNewick("../mlreal/sceloporus_sub.iqtree.nwk"), data.Names),
                      std::make_unique<TGTRModel>(false, 0, 4));
    a.SetNoOfThreads(c.Threads);
    a.Initialize();
    ASSERT_GT(a.MLTree->GetNoOfPatterns(), TMLTree::kPatternBlock);
    a.SetMaxIter(c.Passes);
    a.Optimize();
    EXPECT_NEAR(static_cast<double>(a.GetLogLikelihood()), peer.LnL, c.Within);
    if (c.Passes != 5) continue;
    std::vector<Extended> result{a.GetLogLikelihood()};
    for (int v = 0; v < 2 * a.MLTree->NoOfSeqs - 1; ++v)
      result.push_back(a.MLTree->Node[static_cast<size_t>(v)]->BLen);
    if (oneThread.empty())
      oneThread = result;
    else
      EXPECT_EQ(result, oneThread);
  }
}

TEST(MLTreeOptimize, WorkerPoolGivesTheSameTree) {
  TFixture f1(false, 1), f4(false, 1);
  auto one = f1.Make(1), four = f4.Make(2);
  ASSERT_TRUE(one->Optimize(nullptr, "", true));
  ASSERT_TRUE(four->Optimize(nullptr, "", true));
  EXPECT_NEAR(one->LogLikelihood, four->LogLikelihood, 1e-6);
  EXPECT_NEAR(TreeLength(*one), TreeLength(*four), 1e-6);
  EXPECT_EQ(four->L0L1Thread, nullptr) << "the pool ends with the call";
}

// Enough site patterns for several pattern blocks and configuration parts: sim12 twice over, each copy with
// a fifth of its characters redrawn (fixed seed).
TEST(MLTreeOptimize, WholeFitIsTheSameToTheBitForAnyThreadCount) {
  const TMLSeqData data = ManyPatterns();
  auto td = TreeFromNewick(ReadNewick("sim12.nwk"), data.Names);
  std::vector<Extended> reference;
  for (int threads : {1, 3}) {
    SCOPED_TRACE(threads);
    THKYModel model(false, 0, 4);
    TMLTree tree(data.Seqs, *td, model, false);
    tree.SetNoOfThreads(threads);
    tree.MaxIter = 1;
    tree.Initialize(true, true);
    ASSERT_GT(tree.GetNoOfPatterns(), 3 * TMLTree::kPatternBlock);
    ASSERT_TRUE(tree.Optimize(nullptr, "", true));
    std::vector<Extended> result{tree.LogLikelihood, model.Kappa, model.Gamma};
    for (int v = 0; v < 2 * tree.NoOfSeqs - 1; ++v) result.push_back(tree.Node[static_cast<size_t>(v)]->BLen);
    if (reference.empty())
      reference = result;
    else
      EXPECT_EQ(result, reference);
  }
}

// A fit that a full one follows takes shortcuts: lengths fitted under the model as it stands skip the first
// cycle's branch passes, and small parameter steps after converged passes end the fit. It ends within its
// tolerance of the fit without them; where one pass a cycle leaves the branches short of converged, the fit
// goes on as without them.
TEST(MLTreeOptimize, AFitsShortcutsEndWithinItsTolerance) {
  const struct {
    const char* Name;
    int Rates;
    bool LengthsFitted;
    int Passes;
    Extended Scale;
  } cases[] = {{"lengths fitted first", 4, true, 5, 1},
               {"lengths from the true tree", 4, false, 5, 1},
               {"one pass a cycle from long branches", 1, false, 1, 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Extended lnL[2] = {0, 0};
    for (int shortcuts = 0; shortcuts < 2; ++shortcuts) {
      TFixture f(false, c.Rates);
      auto t = f.Make();
      for (int v = 0; v < 2 * t->NoOfSeqs - 1; ++v) t->Node[static_cast<size_t>(v)]->BLen *= c.Scale;
      t->Precision = 5;
      t->MaxIter = c.Passes;
      t->Initialize(false, false);
      t->Delta = TMLTree::ToleranceFromPrecision(t->LogLikelihood, t->Precision);
      if (c.LengthsFitted) t->OptimizeBLens(nullptr, 0, "");
      if (shortcuts) t->Shortcuts = {c.LengthsFitted, true};
      ASSERT_TRUE(t->Optimize(nullptr, "", true));
      lnL[shortcuts] = t->LogLikelihood;
      if (!shortcuts) continue;
      EXPECT_NEAR(lnL[1], lnL[0], 2 * t->Delta);
      if (c.Passes == 1) EXPECT_EQ(lnL[1], lnL[0]);
    }
  }
}

TEST(MLTreeOptimize, CallbackStopsAndReportsTheCancel) {
  TFixture f(false, 1);
  auto tree = f.Make();
  const Extended start = tree->LogLikelihood, length = TreeLength(*tree);
  int calls = 0;
  EXPECT_FALSE(tree->Optimize([&](int32_t, const std::string&) { return ++calls, true; }, "", true));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(tree->LogLikelihood, start);
  EXPECT_EQ(TreeLength(*tree), length) << "an immediate stop leaves the tree alone";

  // Stopping after the first branch-length pass: the texts sent and the tree reached so far are kept.
  auto second = f.Make();
  std::vector<std::string> texts;
  const bool done = second->Optimize(
      [&](int32_t p, const std::string& s) {
        texts.push_back(s);
        return p > 2;
      },
      "ML", true);
  EXPECT_FALSE(done);
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.back(), "Canceling tree optimization");
  EXPECT_GT(second->LogLikelihood, start);

  // A stop asked through the progress event raises the quiet abort.
  auto third = f.Make();
  third->OnProgress = [](int32_t, const std::string&) { return true; };
  EXPECT_THROW(third->Optimize(nullptr, "", true), EAbort);
}

TEST(MLTreeOptimize, ToleranceFollowsTheLogLikelihoodWithinItsLimits) {
  EXPECT_DOUBLE_EQ(TMLTree::ToleranceFromPrecision(-5000, 8), 0.0001);
  EXPECT_DOUBLE_EQ(TMLTree::ToleranceFromPrecision(-1e9, 8), 1);
  EXPECT_DOUBLE_EQ(TMLTree::ToleranceFromPrecision(-5000, 7), 0.0005);
  EXPECT_DOUBLE_EQ(TMLTree::ToleranceFromPrecision(-5000, 0), 1);
}

TEST(MLTreeOptimize, EqualRootBranchesFixTheFirstChild) {
  TFixture f(false, 1);
  auto tree = f.Make();
  tree->Root->Des1->BLen = tree->Root->Des2->BLen = 0.05;
  int calls = 0;
  // Stop at the second question, right after the fixed flag is set.
  tree->Optimize([&](int32_t, const std::string&) { return ++calls == 2; }, "", true);
  EXPECT_TRUE(tree->Root->Des1->FixedBLen);
  EXPECT_FALSE(tree->Root->Des2->FixedBLen);
}

TEST(MLTreeOptimize, VariancesAreLimitedToHalfTheBranchBelowTheRootBranches) {
  TFixture f(false, 1);
  auto tree = f.Make();
  TMLTreeNode* inner = nullptr;
  for (int v = tree->NoOfSeqs; v < 2 * tree->NoOfSeqs - 2 && !inner; ++v)
    if (tree->Node[static_cast<size_t>(v)]->Anc != tree->Root)
      inner = tree->Node[static_cast<size_t>(v)].get();
  ASSERT_NE(inner, nullptr);
  inner->BLen = 0.2;
  inner->BLenVar = -1;
  TMLTreeNode* leaf = inner->Des1;
  leaf->BLen = 0.1;
  leaf->BLenVar = 0.001;  // SE 0.032 is within half the length: kept
  TMLTreeNode* rootChild = tree->Root->Des2;
  rootChild->BLenVar = -3;
  tree->AdjustBLenVar(tree->Root);
  EXPECT_DOUBLE_EQ(inner->BLenVar, 0.01);
  EXPECT_DOUBLE_EQ(leaf->BLenVar, 0.001);
  EXPECT_EQ(rootChild->BLenVar, -3) << "a child of the root keeps its variance";
  leaf->BLenVar = 0.01;  // SE 0.1 exceeds half of 0.1
  tree->AdjustBLenVar(tree->Root);
  EXPECT_DOUBLE_EQ(leaf->BLenVar, 0.0025);
}

// Root placement on a small tree: ((a:1,b:1):1,(c:1,(d:1,e:3):1):0); names index the leaves.
struct TRootFixture {
  TMLSeqData Data;
  std::unique_ptr<TTreeData> Tree;
  TJCTestModel Model{false, 1.0, 1};
  std::unique_ptr<TMLTree> T;

  explicit TRootFixture(const std::string& newick = "((a:1,b:1):1,(c:1,(d:1,e:3):1):0);") {
    for (const char* n : {"a", "b", "c", "d", "e"}) {
      Data.Names.Add(n);
      Data.Seqs.Add("ACGTACGTAA");
    }
    Tree = TreeFromNewick(newick, Data.Names);
    T = std::make_unique<TMLTree>(Data.Seqs, *Tree, Model, false);
    // Loading roots the tree on a branch of its own choice: put the root back between ab and cde.
    T->MoveRoot(Find("ab"));
  }
  TMLTreeNode* Leaf(const std::string& name) {
    return T->Node[static_cast<size_t>(Data.Names.IndexOf(name))].get();
  }
  // The node whose branch separates the given leaves from the others, whichever side the root is on.
  TMLTreeNode* Find(const std::string& side) {
    std::string rest;
    for (int i = 0; i < Data.Names.Count(); ++i)
      if (side.find(Data.Names[i]) == std::string::npos) rest += Data.Names[i];
    for (auto& v : T->Node)
      if (v && v.get() != T->Root && (Clade(v.get()) == side || Clade(v.get()) == rest)) return v.get();
    return nullptr;
  }
  // Leaf names below a node, sorted.
  std::string Clade(const TMLTreeNode* v) const {
    if (v->IsOTU()) return Data.Names[v->Index];
    std::string a = Clade(v->Des1), b = Clade(v->Des2);
    return a < b ? a + b : b + a;
  }
  std::string RootSplit() const {
    std::string a = Clade(T->Root->Des1), b = Clade(T->Root->Des2);
    return a.size() < b.size() || (a.size() == b.size() && a < b) ? a + "|" + b : b + "|" + a;
  }
  Extended Length() const { return TreeLength(*T); }
};

TEST(MLTreeOptimize, RootMovesKeepTheTreeLengthAndBalanceTheRootBranch) {
  TRootFixture f;
  ASSERT_EQ(f.RootSplit(), "ab|cde");
  const Extended length = f.Length();
  const std::string before = f.RootSplit();
  f.T->MoveRoot(f.T->Root);
  EXPECT_EQ(f.RootSplit(), before) << "moving onto the root does nothing";

  f.T->MoveRootBalanced(f.Leaf("e"));
  EXPECT_EQ(f.RootSplit(), "e|abcd");
  EXPECT_NEAR(f.Length(), length, 1e-12);
  // Below the root, e reaches 0 and the other side 3 (through c's node to a or b): e takes the whole branch.
  const TMLTreeNode* e = f.Leaf("e");
  EXPECT_NEAR(e->BLen, 3, 1e-12);

  // On a child of the root only the split of the root branch changes: ab reaches 1 below, cde 2, so of the
  // branch of 5 ab gets 3 and both sides reach 4.
  TRootFixture g("((a:1,b:1):5,(c:1,(d:1,e:1):1):0);");
  ASSERT_EQ(g.RootSplit(), "ab|cde");
  TMLTreeNode* ab = g.Clade(g.T->Root->Des1) == "ab" ? g.T->Root->Des1 : g.T->Root->Des2;
  TMLTreeNode* cde = ab == g.T->Root->Des1 ? g.T->Root->Des2 : g.T->Root->Des1;
  ab->BLen = 5;
  cde->BLen = 0;
  const Extended glength = g.Length();
  g.T->MoveRootBalanced(g.T->Root->Des1);
  EXPECT_EQ(g.RootSplit(), "ab|cde");
  EXPECT_NEAR(g.Length(), glength, 1e-12);
  EXPECT_NEAR(ab->BLen, 3, 1e-12);

  // A side that already reaches further than the other can with the whole branch gets none of it (and the
  // root branch keeps its length whichever child comes first).
  for (bool abFirst : {true, false}) {
    TRootFixture h("((a:5,b:5):0,(c:1,(d:1,e:1):1):2);");
    TMLTreeNode* hab = h.Clade(h.T->Root->Des1) == "ab" ? h.T->Root->Des1 : h.T->Root->Des2;
    TMLTreeNode* hcde = hab == h.T->Root->Des1 ? h.T->Root->Des2 : h.T->Root->Des1;
    if (abFirst != (hab == h.T->Root->Des1)) std::swap(h.T->Root->Des1, h.T->Root->Des2);
    hab->BLen = 0;
    hcde->BLen = 2;
    h.T->MoveRootBalanced(hab);
    EXPECT_NEAR(hab->BLen, 0, 1e-12);
    EXPECT_NEAR(hcde->BLen, 2, 1e-12);
  }
}

TEST(MLTreeOptimize, OutgroupRooting) {
  {
    TRootFixture f;
    f.Leaf("d")->IsOutgroupMember = true;
    f.Leaf("e")->IsOutgroupMember = true;
    EXPECT_EQ(f.T->MarkOutgroupClade(), 2);
    f.T->MakeRootByOutgroup();
    EXPECT_EQ(f.RootSplit(), "de|abc") << "on the branch above the outgroup's ancestor";
  }
  {
    TRootFixture f;
    const std::string before = f.RootSplit();
    EXPECT_EQ(f.T->MarkOutgroupClade(), 0);
    f.T->MakeRootByOutgroup();
    EXPECT_EQ(f.RootSplit(), before) << "no outgroup: nothing moves";
  }
  {
    // The outgroup straddles the root: the largest clade without outgroup leaves gets the root.
    TRootFixture f;
    f.Leaf("a")->IsOutgroupMember = true;
    f.Leaf("e")->IsOutgroupMember = true;
    f.T->MakeRootByOutgroup();
    EXPECT_EQ(f.RootSplit(), "b|acde");
  }
}

}  // namespace ml_tree_optimize_test
}  // namespace kest
