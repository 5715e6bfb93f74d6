#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/KestErrors.h"
#include "gamma/GammaExact.h"
#include "gamma/GammaFuncs.h"
#include "ml/MLTreeTestData.h"
#include "ml/models/GTRModel.h"
#include "ml/models/HKYModel.h"
#include "ml/tree/ComputeL0L1Thread.h"
#include "ml/tree/MLTree.h"
#include "tree/TreeData.h"

namespace kest {
// Named: the test programs compile their sources in batches, where anonymous namespaces merge.
namespace ml_tree_likelihood_test {

using test::ManyPatterns;
using test::ReadMLPhylip;
using test::ReadNewick;
using test::TreeFromNewick;

// Parameters of the fixtures (tests/data/ml/make_fixture.py).
constexpr Extended kKappa = 3.2, kAlpha = 0.65, kPinv = 0.18;
constexpr Extended kFreqA = 0.31, kFreqC = 0.19, kFreqG = 0.22, kFreqT = 0.28;

struct TPeerRow {
  std::string Alignment, Model, Peer;
  double LnL;
};

std::vector<TPeerRow> PeerRows() {
  std::ifstream in(test::DataPath("ml/peers.tsv"));
  std::vector<TPeerRow> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#' || line.rfind("alignment", 0) == 0) continue;
    std::istringstream f(line);
    TPeerRow r;
    std::getline(f, r.Alignment, '\t');
    std::getline(f, r.Model, '\t');
    std::getline(f, r.Peer, '\t');
    std::string v;
    std::getline(f, v, '\t');
    r.LnL = std::stod(v);
    rows.push_back(r);
  }
  return rows;
}

// Uses the exact category means while alive (the rates the peers use).
struct TExactGammaRates {
  TGammaCategoryRatesSource Previous;
  TExactGammaRates() : Previous(SetGammaCategoryRatesSource(ExactGammaCategoryRates)) {}
  ~TExactGammaRates() { SetGammaCategoryRatesSource(Previous); }
};

// A model of the family named like the fixture rows ("HKY+I+G") with the fixture's parameters; observed
// frequencies for HKY when asked. Only models with invariant sites need the summary of the data (the constant
// sites).
std::unique_ptr<THKYModel> MakeModel(const std::string& name, const TStringList& seqs, bool observedFreqs) {
  const bool gamma = name.find("+G") != std::string::npos;
  const bool invar = name.find("+I") != std::string::npos;
  const std::string base = name.substr(0, name.find('+'));
  std::unique_ptr<THKYModel> m;
  if (base == "JC")
    m = std::make_unique<TJCModel>(invar, 0, gamma ? 4 : 1);
  else if (base == "K2")
    m = std::make_unique<TK2Model>(invar, 0, gamma ? 4 : 1);
  else
    m = std::make_unique<THKYModel>(invar, 0, gamma ? 4 : 1);
  if (invar) m->InitParamsFromSeqs(seqs);
  if (base == "HKY") {
    m->Kappa = kKappa;
    if (observedFreqs)
      m->SetFreqsFromSeqs(seqs);
    else
      m->SetFreqs(kFreqA, kFreqT, kFreqC, kFreqG);
  } else {
    m->Kappa = base == "K2" ? kKappa : 1.0;
    m->SetFreqs(0.25, 0.25, 0.25, 0.25);
  }
  if (gamma) m->SetGamma(kAlpha);
  m->Invar = invar ? kPinv : 0.0;
  m->ParamsReady = true;
  return m;
}

Extended TreeLogLikelihood(const TMLSeqData& data, const std::string& newick, TGammaRateVariationModel& model,
                           int threads = 1) {
  auto td = TreeFromNewick(newick, data.Names);
  TMLTree tree(data.Seqs, *td, model, false);
  tree.SetNoOfThreads(threads);
  tree.Initialize(false, true);
  return tree.LogLikelihood;
}

TEST(MLTreeLikelihood, EqualsThePeersOnFixedTrees) {
  TExactGammaRates exact;
  int compared = 0;
  for (const TPeerRow& row : PeerRows()) {
    const TMLSeqData data = ReadMLPhylip(row.Alignment);
    const std::string newick =
        ReadNewick(row.Alignment.rfind("sim1000", 0) == 0 ? "sim1000.nwk" : "sim12.nwk");
    auto model = MakeModel(row.Model, data.Seqs, row.Peer != "iqtree2");
    const Extended lnL = TreeLogLikelihood(data, newick, *model);
    EXPECT_NEAR(lnL, row.LnL, 1e-6 * std::fabs(row.LnL))
        << row.Alignment << " " << row.Model << " " << row.Peer;
    // The peers print four or six decimals.
    EXPECT_NEAR(lnL, row.LnL, 1e-3) << row.Alignment << " " << row.Model << " " << row.Peer;
    ++compared;
  }
  EXPECT_EQ(compared, 21);
}

TEST(MLTreeLikelihood, TableRatesAgainstExactMeans) {
  const TMLSeqData data = ReadMLPhylip("sim12.phy");
  const std::string newick = ReadNewick("sim12.nwk");
  auto table = MakeModel("HKY+G", data.Seqs, false);
  const Extended withTable = TreeLogLikelihood(data, newick, *table);
  Extended withExact;
  {
    TExactGammaRates exact;
    auto m = MakeModel("HKY+G", data.Seqs, false);
    withExact = TreeLogLikelihood(data, newick, *m);
  }
  // Recorded in tests/data/ml/README.md: the tabulated rates move this log likelihood by about 0.012.
  EXPECT_NE(withTable, withExact);
  EXPECT_NEAR(withTable, withExact, 0.02);
}

TEST(MLTreeLikelihood, ThousandTaxaNeedScaling) {
  TExactGammaRates exact;
  const TMLSeqData data = ReadMLPhylip("sim1000.phy");
  auto model = MakeModel("HKY+G", data.Seqs, false);
  auto td = TreeFromNewick(ReadNewick("sim1000.nwk"), data.Names);
  TMLTree tree(data.Seqs, *td, *model, false);
  tree.Initialize(false, true);
  // Most sites lie far below the 1e-300 at which unscaled vectors would be floored (the peers' figure for
  // this tree is checked above).
  int below = 0;
  for (int p = 1; p <= tree.GetNoOfPatterns(); ++p) {
    const int32_t scale = tree.Root->L1.Scale()[p];
    Extended sum = 0;
    for (int r = 0; r < 4; ++r)
      for (int k = 0; k < 4; ++k) sum += model->Freq[static_cast<size_t>(k)] * tree.Root->L1.At(r, p)[k];
    below += std::log(sum / 4) - scale * kScaleExponent * std::log(2.0) < std::log(1e-300);
  }
  EXPECT_GT(below, tree.GetNoOfPatterns() / 2);
  EXPECT_TRUE(std::isfinite(tree.LogLikelihood));
}

TEST(MLTreeLikelihood, RootPositionDoesNotMatter) {
  const TMLSeqData data = ReadMLPhylip("sim12amb.phy");
  auto model = MakeModel("HKY+I+G", data.Seqs, false);
  auto td = TreeFromNewick(ReadNewick("sim12.nwk"), data.Names);
  TMLTree tree(data.Seqs, *td, *model, false);
  tree.Initialize(false, true);
  const Extended lnL = tree.LogLikelihood;
  // Along the root branch.
  const Extended total = tree.Root->Des1->BLen + tree.Root->Des2->BLen;
  for (Extended share : {0.0, 0.3, 0.5, 1.0}) {
    tree.Root->Des1->BLen = total * share;
    tree.Root->Des2->BLen = total * (1 - share);
    tree.ComputeAllProb();
    EXPECT_NEAR(tree.ComputeLogLikelihood(), lnL, 1e-9 * std::fabs(lnL)) << share;
  }
  // On other branches, leaves and internal ones.
  for (int v : {3, 7, 14, 18, 20}) {
    tree.MoveRoot(tree.Node[static_cast<size_t>(v)].get());
    EXPECT_FALSE(tree.Initialized);
    tree.Initialize(false, true);
    EXPECT_NEAR(tree.LogLikelihood, lnL, 1e-9 * std::fabs(lnL)) << "root above node " << v;
  }
}

TEST(MLTreeLikelihood, ANewTopologyOnTheSameNodesIsEvaluatedAfresh) {
  const TMLSeqData data = ReadMLPhylip("sim12amb.phy");
  auto model = MakeModel("HKY+G", data.Seqs, false);
  auto first = TreeFromNewick(ReadNewick("sim12.nwk"), data.Names);
  // The cherry (t05, t10) moved next to t04: the same root node with other internal links below it.
  auto second = TreeFromNewick(
      "((t06:0.072060,((t07:0.255743,t11:0.063298):0.024057,t12:0.113719):0.218744):0.210351,"
      "((t02:0.239650,t08:0.214791):0.272738,t09:0.144618):0.262225,"
      "((t04:0.260852,(t05:0.109154,t10:0.015674):0.167093):0.030000,"
      "(t03:0.080142,t01:0.277347):0.058727):0.068326);",
      data.Names);
  TMLTree fresh(data.Seqs, *second, *model, false);
  fresh.Initialize(false, true);
  for (int threads : {1, 3}) {
    TMLTree tree(data.Seqs, *first, *model, false);
    tree.SetNoOfThreads(threads);
    tree.StartL0L1Thread();
    tree.Initialize(false, true);
    const TMLTreeNode* root = tree.Root;
    tree.SetTreeData(*second);
    ASSERT_EQ(tree.Root, root);
    tree.Initialize(false, true);
    EXPECT_EQ(tree.LogLikelihood, fresh.LogLikelihood) << threads << " threads";
    tree.StopL0L1Thread(true);
  }
}

TEST(MLTreeLikelihood, EveryNodeSeesTheSameLikelihood) {
  const TMLSeqData data = ReadMLPhylip("sim12amb.phy");
  auto model = MakeModel("HKY+I+G", data.Seqs, false);
  auto td = TreeFromNewick(ReadNewick("sim12.nwk"), data.Names);
  TMLTree tree(data.Seqs, *td, *model, false);
  tree.Initialize(false, true);
  tree.ComputeAllL0();
  for (int v = 12; v <= 22; ++v)
    EXPECT_NEAR(tree.NodeLogLikelihood(tree.Node[static_cast<size_t>(v)].get(), *model), tree.LogLikelihood,
                1e-9 * std::fabs(tree.LogLikelihood))
        << "node " << v;
  EXPECT_EQ(tree.NodeLogLikelihood(tree.Node[0].get(), *model), 0.0) << "leaves have no L0";
}

// A node whose children are both leaves keeps no L0 vectors after ComputeAllL0; its log likelihood, made
// from vectors for the call, is the one its stored vectors give, to the bit, with and without the pool.
TEST(MLTreeLikelihood, NodesAboveTwoLeavesGiveTheirStoredValueWithoutL0) {
  const TMLSeqData data = ReadMLPhylip("sim1000.phy");
  auto model = MakeModel("HKY+G", data.Seqs, false);
  auto td = TreeFromNewick(ReadNewick("sim1000.nwk"), data.Names);
  for (const int threads : {1, 4}) {
    TMLTree tree(data.Seqs, *td, *model, false);
    tree.SetNoOfThreads(threads);
    tree.Initialize(false, true);
    if (threads > 1) tree.StartL0L1Thread();
    tree.ComputeAllL0();
    int cherries = 0;
    for (int v = tree.NoOfSeqs; v <= 2 * tree.NoOfSeqs - 2; ++v) {
      TMLTreeNode* x = tree.Node[static_cast<size_t>(v)].get();
      if (x == tree.Root || !x->Des1->IsOTU() || !x->Des2->IsOTU()) continue;
      EXPECT_TRUE(x->L0.IsNil()) << "node " << v;
      const Extended made = tree.NodeLogLikelihood(x, *model);
      tree.ComputeL0(x);
      ASSERT_FALSE(x->L0.IsNil());
      EXPECT_EQ(made, tree.NodeLogLikelihood(x, *model)) << "node " << v << ", threads " << threads;
      EXPECT_NEAR(made, tree.LogLikelihood, 1e-9 * std::fabs(tree.LogLikelihood));
      ++cherries;
    }
    if (threads > 1) tree.StopL0L1Thread(true);
    EXPECT_GT(cherries, 100);
  }
}

std::vector<const TLikelihoodKernels*> AllKernels();

// A node's log likelihood, its logarithms taken a block of patterns at a time through scaled products, is the
// sum of one logarithm per pattern: on the thousand-taxon tree (most sites need scale steps), with counted
// and with a replicate's weighted patterns (several drawn twice or more, some not at all), on every kernel.
TEST(MLTreeLikelihood, NodeTermsInBlocksEqualThePerPatternSum) {
  TExactGammaRates exact;
  struct TCase {
    std::string Alignment, Newick, Model;
    bool Weighted;
  };
  // With and without site weights and an invariant class, with scale steps (the thousand taxa) and with
  // ambiguities and gaps, whose constant sites allow several states.
  std::vector<TCase> cases;
  for (const char* model : {"HKY+G", "HKY+I+G"})
    for (const bool weighted : {false, true}) {
      cases.push_back({"sim1000.phy", "sim1000.nwk", model, weighted});
      cases.push_back({"sim12amb.phy", "sim12.nwk", model, weighted});
    }
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Alignment + " " + c.Model + (c.Weighted ? " weighted" : ""));
    const TMLSeqData data = ReadMLPhylip(c.Alignment);
    const int32_t sites = static_cast<int32_t>(data.Seqs[0].size());
    std::vector<int32_t> weights(static_cast<size_t>(sites) + 1, 0);
    std::mt19937 rng(3);
    for (int32_t i = 0; i < sites; ++i) ++weights[1 + rng() % static_cast<uint32_t>(sites)];
    auto model = MakeModel(c.Model, data.Seqs, false);
    if (c.Weighted) model->SetBootTable(&weights);
    auto td = TreeFromNewick(ReadNewick(c.Newick), data.Names);
    TMLTree tree(data.Seqs, *td, *model, false);
    tree.Initialize(false, true);
    tree.ComputeAllL0();
    const int32_t n = tree.NoOfSeqs;
    const int32_t step = std::max(1, (n - 1) / 16);
    int scaled = 0, constant = 0;
    for (int32_t v = n; v <= 2 * n - 2; v += step) {
      TMLTreeNode* x = tree.Node[static_cast<size_t>(v)].get();
      const bool upper = x != tree.Root;
      if (upper && x->L0.IsNil()) tree.ComputeL0(x);
      long double ref = 0;
      for (int32_t i = 1; i <= tree.GetNoOfPatterns(); ++i) {
        const int32_t s = tree.Root->L1Site[static_cast<size_t>(i)];
        const int32_t c1 = x->L1Config[s], c0 = upper ? x->L0Config[s] : 0;
        int32_t scale = x->L1.Scale()[c1] + (upper ? x->L0.Scale()[c0] : 0);
        double sum = 0;
        for (int r = 0; r < 4; ++r)
          for (int k = 0; k < 4; ++k)
            sum +=
                model->Freq[static_cast<size_t>(k)] * (upper ? x->L0.At(r, c0)[k] : 1.0) * x->L1.At(r, c1)[k];
        scaled += scale > 0;
        const int32_t w = (c.Weighted ? tree.PatternWeight : tree.PatternCount)[static_cast<size_t>(i)];
        const long double lnVariable = std::log(static_cast<long double>(sum) * (1 - model->Invar) / 4) -
                                       scale * kScaleExponent * std::log(2.0L);
        const long double invariant = model->InvarSiteFreq(s) * static_cast<long double>(model->Invar);
        constant += invariant > 0;
        ref += w * (invariant > 0 ? std::log(std::exp(lnVariable) + invariant) : lnVariable);
      }
      for (const TLikelihoodKernels* k : AllKernels()) {
        tree.Kernels = k;
        const double got = tree.NodeLogLikelihood(x, *model);
        EXPECT_NEAR(got, static_cast<double>(ref), 1e-9 * std::fabs(static_cast<double>(ref)))
            << "node " << v << " " << k->Name;
      }
      tree.Kernels = &ActiveLikelihoodKernels();
    }
    if (c.Alignment == "sim1000.phy") {
      EXPECT_GT(scaled, 0) << "patterns with scale steps";
    }
    if (model->UseInvar) {
      EXPECT_GT(constant, 0) << "patterns with an invariant part";
    }
  }
}

// A replicate's tree without its weightless sites (fewer configurations at every node, fewer patterns, other
// sums) gives the log likelihood of the tree over every pattern: at the root and at nodes with both sides,
// with scale steps (the thousand-taxon tree), with ambiguities and gaps, and with an invariant class.
TEST(MLTreeLikelihood, AReplicateWithoutItsWeightlessSitesGivesTheFullPatternValue) {
  TExactGammaRates exact;
  struct TCase {
    std::string Alignment, Newick, Model;
  };
  const std::vector<TCase> cases{{"sim1000.phy", "sim1000.nwk", "HKY+G"},
                                 {"sim12amb.phy", "sim12.nwk", "HKY+G"},
                                 {"sim12amb.phy", "sim12.nwk", "HKY+G+I"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Alignment + " " + c.Model);
    const TMLSeqData data = ReadMLPhylip(c.Alignment);
    const int32_t sites = static_cast<int32_t>(data.Seqs[0].size());
    std::vector<int32_t> weights(static_cast<size_t>(sites) + 1, 0);
    std::mt19937 rng(5);
    for (int32_t i = 0; i < sites; ++i) ++weights[1 + rng() % static_cast<uint32_t>(sites)];
    auto full = MakeModel(c.Model, data.Seqs, false), compact = MakeModel(c.Model, data.Seqs, false);
    full->SetBootTable(&weights);
    compact->SetBootTable(&weights);
    compact->SkipWeightlessSites = true;
    auto td = TreeFromNewick(ReadNewick(c.Newick), data.Names);
    TMLTree a(data.Seqs, *td, *full, false), b(data.Seqs, *td, *compact, false);
    a.Initialize(false, true);
    b.Initialize(false, true);
    EXPECT_LT(b.GetNoOfPatterns(), a.GetNoOfPatterns());
    EXPECT_NEAR(b.LogLikelihood, a.LogLikelihood, 1e-9 * std::fabs(a.LogLikelihood));
    a.ComputeAllL0();
    b.ComputeAllL0();
    const int32_t n = a.NoOfSeqs;
    for (int32_t v = n + 1; v <= 2 * n - 2; v += std::max(1, (n - 1) / 8)) {
      const Extended want = a.NodeLogLikelihood(a.Node[static_cast<size_t>(v)].get(), *full);
      for (const TLikelihoodKernels* k : AllKernels()) {
        b.Kernels = k;
        const Extended got = b.NodeLogLikelihood(b.Node[static_cast<size_t>(v)].get(), *compact);
        EXPECT_NEAR(got, want, 1e-9 * std::fabs(want)) << "node " << v << " " << k->Name;
      }
    }
  }
  // A replicate's GTR model estimates its start values through another model that it then takes over.
  const TMLSeqData data = ReadMLPhylip("sim12amb.phy");
  std::vector<int32_t> weights(data.Seqs[0].size() + 1, 0);
  for (size_t s = 1; s < weights.size(); ++s) weights[s] = static_cast<int32_t>(s % 3);
  TGTRModel gtr(false, 0, 4);
  gtr.SetBootTable(&weights);
  gtr.SkipWeightlessSites = true;
  gtr.InitParamsFromSeqs(data.Seqs);
  EXPECT_TRUE(gtr.SkipWeightlessSites);
}

// A search worker's probes of a branch, taken in the model's eigen space from one preparation of its sides,
// give the log likelihood of the tree with the parent's vectors recomputed at each length: on the thousand-
// taxon tree (scale steps) and with an invariant class, at lengths shorter and longer than the branch's.
TEST(MLTreeLikelihood, BranchProbesOnCopiesEqualTheRecomputedValue) {
  TExactGammaRates exact;
  const std::vector<std::pair<std::string, std::string>> cases{
      {"sim1000.phy", "HKY+G"}, {"sim12amb.phy", "HKY+I+G"}, {"sim12amb.phy", "HKY+G"}};
  for (const auto& [alignment, modelName] : cases) {
    const TMLSeqData data = ReadMLPhylip(alignment);
    auto model = MakeModel(modelName, data.Seqs, false);
    auto td =
        TreeFromNewick(ReadNewick(alignment == "sim1000.phy" ? "sim1000.nwk" : "sim12.nwk"), data.Names);
    TMLTree tree(data.Seqs, *td, *model, false);
    tree.Initialize(false, true);
    tree.ComputeAllL0();
    TBranchProbe probe;
    const int32_t nodes = 2 * tree.NoOfSeqs - 1;
    int compared = 0;
    for (int32_t i = 0; i < nodes; i += std::max(1, nodes / 12)) {
      TMLTreeNode* v = tree.Node[static_cast<size_t>(i)].get();
      TMLTreeNode* p = v->Anc;
      if (!p || p->L0.IsNil()) continue;
      const Extended lengths[2] = {0.3 * v->BLen, v->BLen + 0.05};
      Extended y[2];
      tree.ProbeBranchOnCopy(v, *model, probe, lengths, 2, y);
      for (int k = 0; k < 2; ++k) {
        model->ComputeNodeProbOfChange(*v, lengths[k]);
        tree.ComputeL1Range(p, 1, p->NoOfL1Configs);
        const Extended direct = tree.NodeLogLikelihood(p, *model);
        EXPECT_NEAR(y[k], direct, 1e-9 * std::fabs(direct)) << alignment << " " << modelName << " node " << i;
        ++compared;
      }
      model->ComputeNodeProbOfChange(*v, v->BLen);
      tree.ComputeL1Range(p, 1, p->NoOfL1Configs);
    }
    EXPECT_GT(compared, 10) << alignment;
  }
}

// The sim12 tree under HKY+G on one thread and with a pool of the given threads, both initialised.
struct TOneAndPooled {
  TMLSeqData Data;
  std::unique_ptr<THKYModel> Model = MakeModel("HKY+G", Data.Seqs, false);
  std::unique_ptr<TTreeData> Tree = TreeFromNewick(ReadNewick("sim12.nwk"), Data.Names);
  TMLTree One, Pooled;
  explicit TOneAndPooled(int Threads, TMLSeqData Data_ = ReadMLPhylip("sim12amb.phy"))
      : Data(std::move(Data_)),
        One(Data.Seqs, *Tree, *Model, false),
        Pooled(Data.Seqs, *Tree, *Model, false) {
    One.SetNoOfThreads(1);
    Pooled.SetNoOfThreads(Threads);
    One.Initialize(false, true);
    Pooled.Initialize(false, true);
  }
};

// Every branch of each tree times Scale, then its matrices, log likelihood and L0 vectors.
void ScaleAndEvaluate(std::initializer_list<TMLTree*> Trees, Extended Scale) {
  for (TMLTree* t : Trees) {
    for (int i = 0; i < 2 * t->NoOfSeqs - 2; ++i) t->Node[static_cast<size_t>(i)]->BLen *= Scale;
    t->ComputeAllProb();
    t->LogLikelihood = t->ComputeLogLikelihood();
    t->ComputeAllL0();
  }
}

// The internal nodes' L0 (or L1) vectors of two trees over the same data are equal to the bit at every
// site of a pattern (the trees may number their configurations differently).
void ExpectSameVectors(const TMLTree& One, const TMLTree& Other, bool L0) {
  for (int v = One.NoOfSeqs; v <= 2 * One.NoOfSeqs - 2; ++v) {
    const TMLTreeNode &a = *One.Node[static_cast<size_t>(v)], &b = *Other.Node[static_cast<size_t>(v)];
    const TPartialLikelihoods &x = L0 ? a.L0 : a.L1, &y = L0 ? b.L0 : b.L1;
    if (x.IsNil()) continue;
    ASSERT_FALSE(y.IsNil()) << "node " << v;
    for (int s = 1; s <= One.NoOfSites; ++s) {
      if (One.Root->L1Config[s] == 0) continue;
      const int c = (L0 ? a.L0Config : a.L1Config)[s], d = (L0 ? b.L0Config : b.L1Config)[s];
      ASSERT_EQ(x.Scale()[c], y.Scale()[d]) << "node " << v << " site " << s;
      for (int r = 0; r < a.NoOfRates; ++r)
        for (int k = 0; k < a.NoOfStates; ++k)
          ASSERT_EQ(x.At(r, c)[k], y.At(r, d)[k]) << "node " << v << " site " << s;
    }
  }
}

TEST(MLTreeLikelihood, PoolAndSingleThreadAgreeExactly) {
  TOneAndPooled pair(4);
  TMLTree &one = pair.One, &four = pair.Pooled;
  four.StartL0L1Thread();
  one.StartL0L1Thread();
  EXPECT_EQ(one.L0L1Thread, nullptr) << "no pool for one thread";
  ASSERT_NE(four.L0L1Thread, nullptr);
  for (Extended scale : {1.0, 1.7, 0.4}) {
    ScaleAndEvaluate({&one, &four}, scale);
    EXPECT_EQ(one.LogLikelihood, four.LogLikelihood);
    ExpectSameVectors(one, four, true);
  }
  // Single nodes through the pool: a branch step.
  TMLTreeNode* v1 = one.Node[14].get();
  TMLTreeNode* v4 = four.Node[14].get();
  const Extended y1 = one.OptimizeBLen(v1, 0.001, one.LogLikelihood);
  const Extended y4 = four.OptimizeBLen(v4, 0.001, four.LogLikelihood);
  EXPECT_EQ(y1, y4);
  EXPECT_EQ(v1->BLen, v4->BLen);
  four.StopL0L1Thread(true);
  EXPECT_EQ(four.L0L1Thread, nullptr);
}

// Jobs of every kind follow each other on one pool (waves of L1 and L0 vectors, single nodes split into
// parts, blocks of patterns), so that a worker still busy with, or late for, one job meets the next: every
// result stays the single thread's to the bit. The nodes near the root are split into several parts in a
// wave, so that a part runs as soon as the parts it reads are done, while the rest of them still run.
TEST(MLTreeLikelihood, PoolJobsOfEveryKindInTurn) {
  TOneAndPooled pair(8, ManyPatterns(8));
  TMLTree &one = pair.One, &pooled = pair.Pooled;
  ASSERT_TRUE(pooled.NumbersByBlock());
  pooled.StartL0L1Thread();
  ASSERT_NE(pooled.L0L1Thread, nullptr);
  const TMLTreeNode* root = pooled.Root;
  ASSERT_GT(TComputeL0L1Thread::NumberOfParts(root->NoOfRates, root->NoOfL1Configs, false, 8), 2);
  for (const TMLTreeNode* x :
       {root, static_cast<const TMLTreeNode*>(root->Des1->IsOTU() ? root->Des2 : root->Des1)})
    ASSERT_GE(x->NoOfRates * x->NoOfL1Configs / TComputeL0L1Thread::kWaveGrain, 4) << "parts in a wave";
  const Extended scales[] = {1.3, 0.6, 1.1, 0.9};
  for (int round = 0; round < 24; ++round) {
    for (TMLTree* t : {&one, &pooled}) {
      for (int i = 0; i < 22; ++i) t->Node[static_cast<size_t>(i)]->BLen *= scales[round % 4];
      t->ComputeAllProb();
      if (round % 2 == 0) {
        // Node by node: L1 children first, then L0 parents first.
        std::vector<TMLTreeNode*> order;
        std::function<void(TMLTreeNode*)> post = [&](TMLTreeNode* x) {
          if (x->IsOTU()) return;
          post(x->Des1);
          post(x->Des2);
          order.push_back(x);
        };
        post(t->Root);
        for (TMLTreeNode* x : order) t->ComputeL1(x);
        for (auto it = order.rbegin(); it != order.rend(); ++it) t->ComputeL0(*it);
        t->LogLikelihood = t->RootLogLikelihood();
      } else {
        t->LogLikelihood = t->ComputeLogLikelihood();
        t->ComputeAllL0();
      }
    }
    ASSERT_EQ(one.LogLikelihood, pooled.LogLikelihood) << "round " << round;
    SCOPED_TRACE(round);
    ExpectSameVectors(one, pooled, false);
    ExpectSameVectors(one, pooled, true);
  }
  EXPECT_FALSE(pooled.L0L1Thread->Failed());
  pooled.StopL0L1Thread(true);
}

// A thread's share of a node's configurations for a single node's job is the patterns it takes first in a
// job over pattern blocks: the shares cover every configuration once, in order, and where a node has more
// configurations than half the patterns each pattern's inside configuration lies in its own thread's share
// (numbered by block, none serves two blocks), so that the vectors a thread makes are the ones it reads next.
TEST(MLTreeLikelihood, ThreadSharesOfANodeFollowThePatternBlocks) {
  TOneAndPooled pair(8, ManyPatterns(8));
  TMLTree& tree = pair.Pooled;
  ASSERT_TRUE(tree.NumbersByBlock());
  const int32_t patterns = tree.GetNoOfPatterns();
  const int32_t blocks = (patterns + TMLTree::kPatternBlock - 1) / TMLTree::kPatternBlock;
  ASSERT_GE(blocks, 3);
  int32_t large = 0;
  for (int32_t shares : {1, 2, 3, 8}) {
    for (int32_t n = 0; n < 2 * tree.NoOfSeqs - 1; ++n) {
      const TMLTreeNode* v = tree.Node[static_cast<size_t>(n)].get();
      for (bool L0 : {false, true}) {
        if (v->IsOTU() && L0) continue;
        SCOPED_TRACE("node " + std::to_string(v->Index) + (L0 ? " L0" : " L1") + " shares " +
                     std::to_string(shares));
        const int32_t count = L0 ? v->NoOfL0Configs : v->NoOfL1Configs;
        std::vector<int32_t> bound;
        for (int32_t t = 0; t <= shares; ++t) bound.push_back(tree.ShareConfigs(v, L0, t, shares));
        ASSERT_EQ(bound.front(), 0);
        ASSERT_EQ(bound.back(), count);
        ASSERT_TRUE(std::is_sorted(bound.begin(), bound.end()));
        if (L0 || v->IsOTU() || 2 * count <= patterns) continue;
        ++large;
        for (int32_t t = 0; t < shares; ++t) {
          const int32_t first = TMLTree::kPatternBlock * TComputeL0L1Thread::RunBegin(blocks, shares, t);
          const int32_t last = std::min(
              patterns, TMLTree::kPatternBlock * TComputeL0L1Thread::RunBegin(blocks, shares, t + 1));
          for (int32_t i = first + 1; i <= last; ++i) {
            const int32_t c = v->L1Config[static_cast<size_t>(tree.Root->L1Site[static_cast<size_t>(i)])];
            ASSERT_GT(c, bound[static_cast<size_t>(t)]) << "pattern " << i;
            ASSERT_LE(c, bound[static_cast<size_t>(t) + 1]) << "pattern " << i;
          }
        }
      }
    }
  }
  EXPECT_GT(large, 0);
}

// On a pool the configurations are numbered by pattern block and a whole evaluation runs block by block:
// every site's vectors and the log likelihood are the single thread's to the bit, with gamma rates, an
// invariant class, a replicate's weights (with and without the weightless sites) and branches of zero
// length; a cancel asked for during the pass stops it.
TEST(MLTreeLikelihood, BlockByBlockEvaluationGivesTheSingleThreadsNumbers) {
  struct TCase {
    std::string Model;
    int Weights;  // 0 none, 1 a replicate's, 2 the same without its weightless sites
    bool ZeroBranches;
  };
  const TMLSeqData data = ManyPatterns(4);
  const int32_t sites = static_cast<int32_t>(data.Seqs[0].size());
  std::vector<int32_t> weights(static_cast<size_t>(sites) + 1, 0);
  std::mt19937 rng(11);
  for (int32_t i = 0; i < sites; ++i) ++weights[1 + rng() % static_cast<uint32_t>(sites)];
  auto td = TreeFromNewick(ReadNewick("sim12.nwk"), data.Names);
  for (const TCase& c : std::vector<TCase>{{"HKY+G", 0, false},
                                           {"HKY+G+I", 0, false},
                                           {"HKY+G", 1, false},
                                           {"HKY+G+I", 2, false},
                                           {"HKY+G", 0, true}}) {
    SCOPED_TRACE(c.Model + " weights " + std::to_string(c.Weights) + (c.ZeroBranches ? " zero" : ""));
    auto model = MakeModel(c.Model, data.Seqs, false);
    if (c.Weights > 0) model->SetBootTable(&weights);
    model->SkipWeightlessSites = c.Weights == 2;
    TMLTree one(data.Seqs, *td, *model, false), pooled(data.Seqs, *td, *model, false);
    if (c.ZeroBranches)
      for (TMLTree* t : {&one, &pooled})
        for (int v : {0, 1, 5, 13}) t->Node[static_cast<size_t>(v)]->BLen = 0;
    one.SetNoOfThreads(1);
    pooled.SetNoOfThreads(4);
    one.Initialize(false, true);
    pooled.Initialize(false, true);
    EXPECT_FALSE(one.NumbersByBlock());
    ASSERT_TRUE(pooled.NumbersByBlock());
    ASSERT_GT(pooled.GetNoOfPatterns(), 3 * TMLTree::kPatternBlock);
    EXPECT_EQ(one.LogLikelihood, pooled.LogLikelihood);
    pooled.StartL0L1Thread();
    for (Extended scale : {1.6, 0.5}) {
      ScaleAndEvaluate({&one, &pooled}, scale);
      ASSERT_EQ(one.LogLikelihood, pooled.LogLikelihood) << scale;
      ExpectSameVectors(one, pooled, false);
      ExpectSameVectors(one, pooled, true);
    }
    pooled.Cancelled = true;
    EXPECT_THROW(pooled.ComputeLogLikelihood(), EAbort);
    pooled.StopL0L1Thread(false);
  }
}

// A pool serves its caller from the moment it is started: small nodes are computed on the caller's thread,
// which reads the pool's workers at once (a thread-sanitizer build reports any race with the start-up).
TEST(MLTreeLikelihood, FreshPoolServesAtOnce) {
  TOneAndPooled pair(8);
  TMLTree &one = pair.One, &pooled = pair.Pooled;
  for (int round = 0; round < 10; ++round) {
    pooled.StartL0L1Thread();
    ASSERT_NE(pooled.L0L1Thread, nullptr);
    for (int v = 12; v <= 22; ++v) pooled.ComputeL1(pooled.Node[static_cast<size_t>(v)].get());
    EXPECT_FALSE(pooled.L0L1Thread->Failed());
    pooled.StopL0L1Thread(true);
  }
  ExpectSameVectors(one, pooled, false);
}

// Log10 of a stored partial value in true units.
double TrueLog(const TPartialLikelihoods& v, int r, int c, int k) {
  return std::log(v.At(r, c)[k]) - v.Scale()[c] * kScaleExponent * std::log(2.0);
}

void ExpectKernelsAgree(const TMLSeqData& data, const std::string& newick, TGammaRateVariationModel& model) {
  const TLikelihoodKernels* avx2 = Avx2LikelihoodKernels();
  if (!avx2) GTEST_SKIP() << "no AVX2 on this processor";
  auto td = TreeFromNewick(newick, data.Names);
  TMLTree plain(data.Seqs, *td, model, false), fast(data.Seqs, *td, model, false);
  plain.Kernels = &ScalarLikelihoodKernels();
  fast.Kernels = avx2;
  plain.Initialize(false, true);
  fast.Initialize(false, true);
  plain.ComputeAllL0();
  fast.ComputeAllL0();
  EXPECT_NEAR(plain.LogLikelihood, fast.LogLikelihood, 1e-12 * std::fabs(plain.LogLikelihood));
  const int n = data.NoOfSeqs();
  for (int v = n; v <= 2 * n - 2; ++v) {
    const TMLTreeNode &a = *plain.Node[static_cast<size_t>(v)], &b = *fast.Node[static_cast<size_t>(v)];
    for (const auto& [x, y] : {std::pair{&a.L1, &b.L1}, std::pair{&a.L0, &b.L0}}) {
      if (x->IsNil()) continue;
      for (int c = 1; c <= x->Count(); ++c)
        for (int r = 0; r < a.NoOfRates; ++r)
          for (int k = 0; k < a.NoOfStates; ++k) {
            const double p = x->At(r, c)[k], q = y->At(r, c)[k];
            if (p == 0 || q == 0) {
              ASSERT_EQ(p, q);
              continue;
            }
            ASSERT_NEAR(TrueLog(*x, r, c, k), TrueLog(*y, r, c, k),
                        1e-12 * std::max(1.0, std::fabs(TrueLog(*x, r, c, k))))
                << "node " << v << " config " << c;
          }
    }
  }
}

// Six protein rows of Sites residues: one random row, each copy with a quarter of its residues changed (a few
// to X), for the tree below.
TMLSeqData SixProteins(int Sites) {
  TMLSeqData protein;
  std::mt19937_64 rng(3);
  const std::string letters = "ARNDCQEGHILKMFPSTWYV";
  std::string root;
  for (int s = 0; s < Sites; ++s) root += letters[rng() % 20];
  for (int i = 0; i < 6; ++i) {
    std::string seq = root;
    for (char& ch : seq)
      if (rng() % 4 == 0) ch = (rng() % 15 == 0) ? 'X' : letters[rng() % 20];
    protein.Names.Add("p" + std::to_string(i));
    protein.Seqs.Add(seq);
  }
  return protein;
}
constexpr const char* kSixProteinTree =
    "(((p0:0.1,p1:0.2):0.05,p2:0.3):0.1,((p3:0.1,p4:0.02):0.2,p5:0.4):0.1);";

TEST(MLTreeLikelihood, VectorisedKernelsGiveTheReferenceNumbers) {
  const TMLSeqData data = ReadMLPhylip("sim12amb.phy");
  auto model = MakeModel("HKY+G", data.Seqs, false);
  ExpectKernelsAgree(data, ReadNewick("sim12.nwk"), *model);

  const TMLSeqData big = ReadMLPhylip("sim1000.phy");
  auto deep = MakeModel("HKY+G", big.Seqs, false);
  ExpectKernelsAgree(big, ReadNewick("sim1000.nwk"), *deep);

  test::TPoissonTestModel poisson(false, 0.8, 4);
  poisson.SetGamma(0.8);
  poisson.ParamsReady = true;
  ExpectKernelsAgree(SixProteins(150), kSixProteinTree, poisson);
}

// Twenty states split a wave's nodes and a branch's preparation in many more parts than four: the pool still
// gives the single thread's numbers to the bit.
TEST(MLTreeLikelihood, ProteinPoolAgreesExactly) {
  const TMLSeqData data = SixProteins(600);
  test::TPoissonTestModel model(false, 0.8, 4);
  model.SetGamma(0.8);
  model.ParamsReady = true;
  auto td = TreeFromNewick(kSixProteinTree, data.Names);
  TMLTree one(data.Seqs, *td, model, false), pooled(data.Seqs, *td, model, false);
  pooled.SetNoOfThreads(8);
  one.Initialize(false, true);
  pooled.Initialize(false, true);
  ASSERT_TRUE(pooled.NumbersByBlock());
  pooled.StartL0L1Thread();
  ASSERT_NE(pooled.L0L1Thread, nullptr);
  const TMLTreeNode* root = pooled.Root;
  ASSERT_GE(root->NoOfRates * root->NoOfL1Configs * 5 / TComputeL0L1Thread::kWaveGrain, 4)
      << "parts in a wave";
  for (Extended scale : {1.0, 1.4, 0.7}) {
    ScaleAndEvaluate({&one, &pooled}, scale);
    ASSERT_EQ(one.LogLikelihood, pooled.LogLikelihood);
    ExpectSameVectors(one, pooled, false);
    ExpectSameVectors(one, pooled, true);
  }
  // A branch step: its preparation's blocks and probes on the pool.
  const Extended y1 = one.OptimizeBLen(one.Node[7].get(), 0.001, one.LogLikelihood);
  const Extended y8 = pooled.OptimizeBLen(pooled.Node[7].get(), 0.001, pooled.LogLikelihood);
  EXPECT_EQ(y1, y8);
  EXPECT_EQ(one.Node[7]->BLen, pooled.Node[7]->BLen);
  pooled.StopL0L1Thread(true);
}

// A kernel task over hand-made vectors, some tiny enough to be scaled, some zero.
struct TKernelFixture {
  int S, R, C;
  std::vector<double> P1, P2, V1, V2, Out;
  std::vector<int32_t> Scale1, Scale2, OutScale, Site, Config1, Config2;
  TL1Task Task;

  TKernelFixture(int s, int r, int c, uint64_t seed) : S(s), R(r), C(c) {
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> u(0, 1);
    auto fillP = [&](std::vector<double>& P) {
      P.resize(static_cast<size_t>(R * S * S));
      for (double& x : P) x = u(rng);
    };
    fillP(P1);
    fillP(P2);
    auto fillV = [&](std::vector<double>& V, std::vector<int32_t>& sc, bool zeros) {
      V.resize(static_cast<size_t>((C + 1) * R * S));
      sc.assign(static_cast<size_t>(C + 1), 0);
      for (int c = 1; c <= C; ++c) {
        const int kind = static_cast<int>(rng() % 4);
        for (int k = 0; k < R * S; ++k) {
          double x = u(rng);
          if (kind == 1) x *= 1e-150;  // the product needs scaling
          if (kind == 2 && k % S != 0) x = 0;
          V[static_cast<size_t>(c * R * S + k)] = zeros && kind == 3 && c % 7 == 0 ? 0.0 : x;
        }
        sc[static_cast<size_t>(c)] = static_cast<int32_t>(rng() % 3);
      }
    };
    fillV(V1, Scale1, true);
    fillV(V2, Scale2, false);
    Out.assign(static_cast<size_t>((C + 1) * R * S), -1);
    OutScale.assign(static_cast<size_t>(C + 1), -1);
    Site.resize(static_cast<size_t>(C + 1));
    Config1.resize(static_cast<size_t>(C + 1));
    Config2.resize(static_cast<size_t>(C + 1));
    for (int c = 1; c <= C; ++c) {
      Site[static_cast<size_t>(c)] = c;
      Config1[static_cast<size_t>(c)] = 1 + static_cast<int32_t>(rng() % C);
      Config2[static_cast<size_t>(c)] = 1 + static_cast<int32_t>(rng() % C);
    }
    Task.S = S;
    Task.R = R;
    Task.First = 1;
    Task.Last = C;
    Task.Site = Site.data();
    Task.D1 = {P1.data(), V1.data(), R * S, S, C, Scale1.data(), Config1.data()};
    Task.D2 = {P2.data(), V2.data(), R * S, S, C, Scale2.data(), Config2.data()};
    Task.Out = {Out.data(), OutScale.data()};
  }
};

TEST(LikelihoodKernels, ScalingUnderflowAndSingleSites) {
  const TLikelihoodKernels* avx2 = Avx2LikelihoodKernels();
  for (int S : {4, 20, 5})
    for (bool single : {false, true}) {
      TKernelFixture ref(S, 3, 60, 11), fast(S, 3, 60, 11);
      ref.Task.SingleSite = fast.Task.SingleSite = single;
      const bool okRef = ScalarLikelihoodKernels().L1(ref.Task);
      EXPECT_FALSE(okRef) << "some products are zero";
      int scaled = 0;
      for (int c = 1; c <= 60; ++c)
        scaled += ref.OutScale[static_cast<size_t>(c)] >
                  ref.Scale1[static_cast<size_t>(ref.Config1[static_cast<size_t>(c)])] +
                      ref.Scale2[static_cast<size_t>(ref.Config2[static_cast<size_t>(c)])];
      EXPECT_GT(scaled, 0);
      for (int c = 1; c <= 60 && !single; ++c) {
        double m = 0;
        for (int k = 0; k < 3 * S; ++k) m = std::max(m, ref.Out[static_cast<size_t>(c * 3 * S + k)]);
        EXPECT_TRUE(m == 0 || m >= kScaleThreshold) << "scaled up";
      }
      if (single)
        for (int c = 1; c <= 60; ++c)
          for (int r = 0; r < 3; ++r) {
            double sum = 0;
            for (int k = 0; k < S; ++k) sum += ref.Out[static_cast<size_t>((c * 3 + r) * S + k)];
            EXPECT_GT(sum, 0) << "one site never gets an all-zero vector";
          }
      if (!avx2) continue;
      EXPECT_EQ(avx2->L1(fast.Task), okRef);
      EXPECT_EQ(fast.OutScale, ref.OutScale);
      for (size_t i = 0; i < ref.Out.size(); ++i)
        ASSERT_NEAR(fast.Out[i], ref.Out[i], 1e-12 * std::fabs(ref.Out[i])) << "S " << S << " entry " << i;
    }
}

// The kernels that this processor runs: the reference and, where present, the vectorised ones.
std::vector<const TLikelihoodKernels*> AllKernels() {
  std::vector<const TLikelihoodKernels*> all{&ScalarLikelihoodKernels()};
  if (const TLikelihoodKernels* avx2 = Avx2LikelihoodKernels()) all.push_back(avx2);
  return all;
}

TEST(LikelihoodKernels, LogIsWithinAnUlpOfTheLibrary) {
  std::vector<double> x{1.0,
                        std::nextafter(1.0, 2.0),
                        std::nextafter(1.0, 0.0),
                        0.5,
                        2.0,
                        std::sqrt(2.0),
                        std::nextafter(std::sqrt(2.0), 0.0),
                        std::sqrt(0.5),
                        0x1p-256 * 1.3,
                        0x1p-1022,
                        1e-300,
                        1e300,
                        0.25 * 1.0000001,
                        3.0,
                        0.1};
  std::mt19937_64 rng(17);
  std::uniform_real_distribution<double> mantissa(1.0, 2.0);
  std::uniform_int_distribution<int> exponent(-1000, 1000);
  for (int i = 0; i < 2000; ++i) x.push_back(std::ldexp(mantissa(rng), exponent(rng)));
  for (int i = 0; i < 500; ++i) x.push_back(1.0 + (mantissa(rng) - 1.5) * 1e-3);
  // Not positive normal numbers: the library's answer exactly, also in the tail after the last four.
  const std::vector<double> odd{0.0, 1e-310, -1.0, std::numeric_limits<double>::infinity(), 5e-324};
  x.insert(x.end(), odd.begin(), odd.end());
  x.push_back(7.0);
  ASSERT_NE(x.size() % 4, 0u);
  for (const TLikelihoodKernels* k : AllKernels()) {
    std::vector<double> y(x.size());
    k->Log(x.data(), y.data(), static_cast<int32_t>(x.size()));
    for (size_t i = 0; i < x.size(); ++i) {
      const double ref = std::log(x[i]);
      if (!std::isfinite(ref) || x[i] < 0x1p-1022) {
        EXPECT_TRUE(y[i] == ref || (std::isnan(ref) && std::isnan(y[i]))) << k->Name << " x " << x[i];
        continue;
      }
      EXPECT_GE(y[i], std::nextafter(ref, -HUGE_VAL)) << k->Name << " x " << x[i];
      EXPECT_LE(y[i], std::nextafter(ref, HUGE_VAL)) << k->Name << " x " << x[i];
    }
  }
}

// The pattern terms: patterns seen once through the logarithm of their lane's product, counted ones on their
// own, with scale steps; every lane within rounding of the plain sum, and lanes the kernel cannot take
// (zero, subnormal, infinite, the tail after the last four) left to the caller. Runs longer than a block
// (the longest run of mantissas just below 2) must not overflow.
TEST(LikelihoodKernels, PatternTermsAgreeWithThePlainSum) {
  std::mt19937_64 rng(23);
  std::uniform_real_distribution<double> mantissa(1.0, 2.0);
  std::uniform_int_distribution<int> exponent(-300, -1), scaleSteps(0, 3), counts(2, 40);
  std::uniform_int_distribution<int> pick(0, 9);
  for (const int n : {3, 4, 257, 2049}) {
    std::vector<double> sum(static_cast<size_t>(n));
    std::vector<int32_t> scale(sum.size()), count(sum.size());
    for (size_t j = 0; j < sum.size(); ++j) {
      sum[j] = n == 2049 ? std::nextafter(2.0, 1.0) : std::ldexp(mantissa(rng), exponent(rng));
      scale[j] = n == 2049 ? 0 : scaleSteps(rng);
      count[j] = pick(rng) < 2 ? counts(rng) : 1;
    }
    if (n == 257) {
      sum[5] = 0.0;
      sum[40] = 1e-320;
      sum[99] = std::numeric_limits<double>::infinity();
    }
    const double factor = 0.25;
    for (const TLikelihoodKernels* k : AllKernels()) {
      double lanes[4] = {1.5, -2.0, 0.0, 3.0}, ref[4] = {1.5, -2.0, 0.0, 3.0};
      std::vector<uint8_t> general(sum.size(), 9);
      TLogTermsTask t;
      t.Sum = sum.data();
      t.Factor = factor;
      t.Scale = scale.data();
      t.Count = count.data();
      t.N = n;
      t.Lanes = lanes;
      t.General = general.data();
      k->LogTerms(t);
      for (size_t j = 0; j < sum.size(); ++j) {
        const double x = sum[j] * factor;
        const bool normal = x >= 0x1p-1022 && std::isfinite(x);
        ASSERT_LE(general[j], 1) << k->Name << " pattern " << j;
        if (!normal) EXPECT_EQ(general[j], 1) << k->Name << " pattern " << j;
        if (j >= sum.size() / 4 * 4) EXPECT_TRUE(general[j] || std::string(k->Name) == "scalar");
        if (general[j]) continue;
        ref[j & 3] += (std::log(x) - scale[j] * kScaleExponent * std::log(2.0)) * count[j];
      }
      for (int l = 0; l < 4; ++l)
        EXPECT_NEAR(lanes[l], ref[l], 1e-13 * std::max(1.0, std::fabs(ref[l]))) << k->Name << " n " << n;
    }
  }
}

// The site sums of a node's patterns with and without its upper side, a lower side shared by all categories
// (a leaf's codes) or one per category, four states and twenty (a block of four at a time) and five (no
// such block), counts of patterns not a multiple of four: every kernel's sums are the plain sums, its scale
// counts the two sides' added.
TEST(LikelihoodKernels, NodeSumsAreThePlainSums) {
  std::mt19937_64 rng(41);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  const int R = 3, C = 12, patterns = 23, first = 3, count = 18;
  for (int S : {4, 20, 5})
    for (bool upper : {false, true})
      for (bool sharedLower : {false, true}) {
        std::vector<double> freq(static_cast<size_t>(S)), lower(static_cast<size_t>((C + 1) * R * S)),
            up(static_cast<size_t>((C + 1) * R * S));
        for (double& x : freq) x = u(rng);
        for (double& x : lower) x = u(rng);
        for (double& x : up) x = u(rng);
        std::vector<int32_t> site(static_cast<size_t>(patterns) + 1),
            config1(static_cast<size_t>(patterns) + 1), config0(site.size()),
            scale1(static_cast<size_t>(C) + 1), scale0(scale1.size());
        for (int i = 1; i <= patterns; ++i) {
          site[static_cast<size_t>(i)] = patterns + 1 - i;
          config1[static_cast<size_t>(i)] = static_cast<int32_t>(rng() % (C + 1));
          config0[static_cast<size_t>(i)] = static_cast<int32_t>(rng() % (C + 1));
        }
        for (int c = 0; c <= C; ++c) {
          scale1[static_cast<size_t>(c)] = static_cast<int32_t>(rng() % 3);
          scale0[static_cast<size_t>(c)] = static_cast<int32_t>(rng() % 3);
        }
        TNodeSumsTask t;
        t.S = S;
        t.R = R;
        t.First = first;
        t.N = count;
        t.Site = site.data();
        t.Freq = freq.data();
        t.Lower = {nullptr, lower.data(),  sharedLower ? S : R * S, sharedLower ? 0 : S,
                   C,       scale1.data(), config1.data()};
        if (upper) t.Upper = {nullptr, up.data(), R * S, S, C, scale0.data(), config0.data()};
        for (const TLikelihoodKernels* k : AllKernels()) {
          std::vector<double> sums(static_cast<size_t>(count), -1.0);
          std::vector<int32_t> scales(static_cast<size_t>(count), -1);
          t.Sum = sums.data();
          t.Scale = scales.data();
          k->NodeSums(t);
          for (int j = 0; j < count; ++j) {
            const int32_t s = site[static_cast<size_t>(first + j)];
            const int32_t c1 = config1[static_cast<size_t>(s)], c0 = config0[static_cast<size_t>(s)];
            double ref = 0;
            for (int r = 0; r < R; ++r)
              for (int e = 0; e < S; ++e) {
                const double x =
                    lower[static_cast<size_t>(c1 * t.Lower.ConfigStride + r * t.Lower.RateStride + e)];
                const double y = upper ? up[static_cast<size_t>((c0 * R + r) * S + e)] : 1.0;
                ref += freq[static_cast<size_t>(e)] * y * x;
              }
            EXPECT_NEAR(sums[static_cast<size_t>(j)], ref, 1e-14 * ref)
                << k->Name << " S " << S << " pattern " << first + j;
            EXPECT_EQ(scales[static_cast<size_t>(j)],
                      scale1[static_cast<size_t>(c1)] + (upper ? scale0[static_cast<size_t>(c0)] : 0))
                << k->Name << " S " << S << " pattern " << first + j;
          }
        }
      }
}

// Probes at lengths known together read the coefficients once; each sum stays the one of its own probe.
TEST(LikelihoodKernels, ProbesTogetherGiveEachProbeAlone) {
  std::mt19937_64 rng(5);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (int N : {16, 80, 6})
    for (const TLikelihoodKernels* k : AllKernels()) {
      const int patterns = 37, probes = 3;
      std::vector<double> coef(static_cast<size_t>((patterns + 1) * N)), exp(static_cast<size_t>(probes * N));
      for (double& c : coef) c = u(rng);
      for (double& e : exp) e = std::fabs(u(rng));
      std::vector<double> together(static_cast<size_t>(probes * (patterns + 1)), -1.0);
      TBranchTask t;
      t.N = N;
      t.First = 1;
      t.Last = patterns;
      t.Probes = probes;
      t.OutStride = patterns + 1;
      t.Coef = coef.data();
      t.Exp = exp.data();
      t.Out = together.data();
      k->Branch(t);
      for (int p = 0; p < probes; ++p) {
        std::vector<double> alone(static_cast<size_t>(patterns + 1), -1.0);
        TBranchTask a = t;
        a.Probes = 1;
        a.Exp = exp.data() + p * N;
        a.Out = alone.data();
        k->Branch(a);
        for (int i = 1; i <= patterns; ++i)
          ASSERT_EQ(together[static_cast<size_t>(p * (patterns + 1) + i)], alone[static_cast<size_t>(i)])
              << k->Name << " N " << N << " probe " << p << " pattern " << i;
        double sum = 0;
        for (int j = 0; j < N; ++j)
          sum += coef[static_cast<size_t>(5 * N + j)] * exp[static_cast<size_t>(p * N + j)];
        EXPECT_NEAR(alone[5], sum, 1e-13) << k->Name << " N " << N;
      }
    }
}

// Matrices per category or one for all, vectors per category or shared (a leaf's codes), a range that starts
// past configuration 0: every kernel gives the plain product of each configuration, and nothing outside it.
TEST(LikelihoodKernels, TransformMultipliesEachConfigurationInRange) {
  std::mt19937_64 rng(23);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  const int R = 3, C = 9, first = 2, last = 7;
  for (int S : {4, 20, 5})
    for (bool sharedMatrix : {false, true})
      for (bool sharedVectors : {false, true})
        for (const TLikelihoodKernels* k : AllKernels()) {
          std::vector<double> M(static_cast<size_t>(R * S * S)), In(static_cast<size_t>((C + 1) * R * S));
          for (double& x : M) x = u(rng);
          for (double& x : In) x = u(rng);
          std::vector<double> out(static_cast<size_t>((C + 1) * R * S), 99.0);
          TTransformTask t;
          t.S = S;
          t.R = R;
          t.First = first;
          t.Last = last;
          t.M = M.data();
          t.MStride = sharedMatrix ? 0 : S * S;
          t.In = In.data();
          t.InConfigStride = sharedVectors ? S : R * S;
          t.InRateStride = sharedVectors ? 0 : S;
          t.Out = out.data();
          k->Transform(t);
          for (int c = 0; c <= C; ++c)
            for (int r = 0; r < R; ++r)
              for (int i = 0; i < S; ++i) {
                const double got = out[static_cast<size_t>((c * R + r) * S + i)];
                if (c < first || c > last) {
                  ASSERT_EQ(got, 99.0) << k->Name << " config " << c;
                  continue;
                }
                double want = 0;
                for (int l = 0; l < S; ++l)
                  want += M[static_cast<size_t>((sharedMatrix ? 0 : r * S * S) + i * S + l)] *
                          In[static_cast<size_t>(c * t.InConfigStride + r * t.InRateStride + l)];
                ASSERT_NEAR(got, want, 1e-13) << k->Name << " S " << S << " config " << c << " rate " << r;
              }
        }
}

// A branch's coefficients from random sides, with and without the parent's side, and the sum of the three
// sides' scale counts: every kernel agrees with the reference.
TEST(LikelihoodKernels, BranchPreparationAgreesWithTheReference) {
  std::mt19937_64 rng(31);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  const int R = 4, patterns = 45, configs = 12;
  for (int S : {4, 20})
    for (bool upper : {false, true}) {
      const int N = R * S;
      auto fill = [&](int n) {
        std::vector<double> x(static_cast<size_t>(n));
        for (double& y : x) y = u(rng) - 0.3;
        return x;
      };
      const std::vector<double> freq = fill(S), V = fill(S * S), sib = fill((configs + 1) * N),
                                low = fill((configs + 1) * N), up = fill((configs + 1) * N);
      std::vector<int32_t> site(static_cast<size_t>(patterns + 1)), cfg[3], scale[3];
      for (int i = 1; i <= patterns; ++i) site[static_cast<size_t>(i)] = 2 * i;
      for (int k = 0; k < 3; ++k) {
        cfg[k].resize(static_cast<size_t>(2 * patterns + 1));
        for (int32_t& c : cfg[k]) c = 1 + static_cast<int32_t>(rng() % configs);
        scale[k].resize(static_cast<size_t>(configs + 1));
        for (int32_t& c : scale[k]) c = static_cast<int32_t>(rng() % 3);
      }
      TBranchPrepTask t;
      t.S = S;
      t.R = R;
      t.First = 3;
      t.Last = patterns;
      t.Site = site.data();
      t.Freq = freq.data();
      t.V = V.data();
      t.Sibling = sib.data();
      t.SiblingConfig = cfg[0].data();
      t.SiblingScale = scale[0].data();
      t.Lower = low.data();
      t.LowerConfig = cfg[1].data();
      t.LowerScale = scale[1].data();
      if (upper) {
        t.Upper = up.data();
        t.UpperConfigStride = N;
        t.UpperRateStride = S;
        t.UpperConfig = cfg[2].data();
        t.UpperScale = scale[2].data();
      }
      std::vector<double> refCoef(static_cast<size_t>((patterns + 1) * N), -7.0);
      std::vector<int32_t> refScale(static_cast<size_t>(patterns + 1), -1);
      t.Coef = refCoef.data();
      t.Scale = refScale.data();
      ScalarLikelihoodKernels().BranchPrep(t);
      for (int i = 3; i <= patterns; ++i) {
        const int32_t s = site[static_cast<size_t>(i)];
        int32_t want = scale[0][static_cast<size_t>(cfg[0][static_cast<size_t>(s)])] +
                       scale[1][static_cast<size_t>(cfg[1][static_cast<size_t>(s)])];
        if (upper) want += scale[2][static_cast<size_t>(cfg[2][static_cast<size_t>(s)])];
        ASSERT_EQ(refScale[static_cast<size_t>(i)], want) << "pattern " << i;
      }
      for (const TLikelihoodKernels* k : AllKernels()) {
        std::vector<double> coef(refCoef.size(), -7.0);
        std::vector<int32_t> sc(refScale.size(), -1);
        t.Coef = coef.data();
        t.Scale = sc.data();
        k->BranchPrep(t);
        EXPECT_EQ(sc, refScale) << k->Name;
        for (size_t i = 0; i < coef.size(); ++i)
          ASSERT_NEAR(coef[i], refCoef[i], 1e-13) << k->Name << " S " << S << " entry " << i;
      }
    }
}

// Three sequences; the sites in which every sequence has a G get likelihood 0 when G has frequency 0.
TEST(MLTreeLikelihood, ZeroLikelihoodPatternsArePenalisedByTheirWeight) {
  TStringList plain{"ACTTA", "ACTAA", "TCTAC"}, withG{"ACTTAGGG", "ACTAAGGG", "TCTACGGG"};
  TStringList names{"a", "b", "c"};
  const std::string newick = "((a:0.1,b:0.2):0.1,c:0.3);";
  auto run = [&](const TStringList& seqs, const std::vector<int32_t>* weights) {
    THKYModel m(false, 0, 1);
    m.Kappa = 2;
    m.SetFreqs(0.4, 0.3, 0.3, 0.0);
    m.SetBootTable(weights);
    m.ParamsReady = true;
    auto td = TreeFromNewick(newick, names);
    TMLTree tree(seqs, *td, m, false);
    tree.Initialize(false, true);
    return tree.LogLikelihood;
  };
  const Extended base = run(plain, nullptr);
  EXPECT_NEAR(run(withG, nullptr) - base, -706.0 * 3, 1e-9);
  const std::vector<int32_t> weights{0, 1, 1, 1, 1, 1, 2, 2, 1}, baseWeights{0, 1, 1, 1, 1, 1};
  EXPECT_NEAR(run(withG, &weights) - run(plain, &baseWeights), -706.0 * 5, 1e-9)
      << "the weights, not the count";
  const std::vector<int32_t> dropped{0, 1, 0, 1, 1, 1, 0, 0, 0}, droppedBase{0, 1, 0, 1, 1, 1};
  EXPECT_NEAR(run(withG, &dropped), run(plain, &droppedBase), 1e-9) << "weight 0 adds nothing";
}

TEST(MLTreeLikelihood, ConstantSitesGainTheInvariantClass) {
  TStringList seqs{"AAC", "AAT", "AAC"};
  TStringList names{"a", "b", "c"};
  auto td = TreeFromNewick("((a:0.1,b:0.2):0.1,c:0.3);", names);
  auto lnL = [&](Extended invar, int32_t site) {
    THKYModel m(true, 0, 1);
    m.InitParamsFromSeqs(seqs);
    m.SetFreqs(0.3, 0.2, 0.2, 0.3);
    m.Invar = invar;
    m.ParamsReady = true;
    TMLTree tree(seqs, *td, m, false);
    tree.Initialize(false, true);
    const int32_t p = tree.Root->L1Config[site];
    Extended sum = 0;
    for (int k = 0; k < 4; ++k) sum += m.Freq[static_cast<size_t>(k)] * tree.Root->L1.At(0, p)[k];
    return std::pair{tree.LogLikelihood, sum};
  };
  const auto [l0, a0] = lnL(0.0, 1);
  const auto [l1, a1] = lnL(0.25, 1);
  const auto [l2, c1] = lnL(0.25, 3);
  // Sites 1 and 2 (all A) get 0.75 L + 0.3 x 0.25 each; site 3 (variable) only 0.75 L.
  EXPECT_NEAR(l0, 2 * std::log(a0) + std::log(lnL(0.0, 3).second), 1e-12);
  EXPECT_NEAR(l1, 2 * std::log(0.75 * a1 + 0.3 * 0.25) + std::log(0.75 * c1), 1e-12);
  EXPECT_NE(l0, l1);
}

TEST(MLTreeLikelihood, TwoEmptySiblingBranchesAreRescued) {
  TStringList seqs{"ACGTA", "CCGTA", "ACGAA"};
  TStringList names{"a", "b", "c"};
  THKYModel m(false, 0, 1);
  m.ParamsReady = true;
  auto td = TreeFromNewick("((a:0,b:0):0.1,c:0.3);", names);
  TMLTree tree(seqs, *td, m, false);
  tree.Initialize(false, true);
  EXPECT_DOUBLE_EQ(tree.Node[0]->BLen, 0.5 / 5);
  EXPECT_DOUBLE_EQ(tree.Node[1]->BLen, 0.5 / 5);
  EXPECT_TRUE(std::isfinite(tree.LogLikelihood));
  EXPECT_GT(tree.LogLikelihood, -706.0);
}

}  // namespace ml_tree_likelihood_test
}  // namespace kest
