#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "core/AnalysisCodes.h"
#include "core/KestErrors.h"
#include "core/RuntimeProgress.h"
#include "gamma/GammaExact.h"
#include "gamma/GammaFuncs.h"
#include "ml/MLTreeTestData.h"
#include "ml/analyzer/MLTreeAnalyzer.h"
#include "ml/models/GTRModel.h"
#include "ml/models/HKYModel.h"
#include "ml/models/ModelInfo.h"
#include "ml/models/ProteinMatrixModel.h"
#include "ml/tree/MLTree.h"
#include "tree/TreeList.h"
#include "treebuild/MPTree.h"

namespace kest {
namespace {

using test::ReadMLPhylip;
using test::ReadNewick;
using test::TreeFromNewick;

struct TFit {
  double LnL = 0, Alpha = 0, PInv = 0, AICc = 0, BIC = 0;
  int K = 0;
};

// peer -> model -> fit, from tests/data/mlanalyzer/fits.tsv.
std::map<std::string, std::map<std::string, TFit>> Fits() {
  std::ifstream in(test::DataPath("mlanalyzer/fits.tsv"));
  std::map<std::string, std::map<std::string, TFit>> fits;
  std::string line;
  std::getline(in, line);
  auto num = [](const std::string& s) { return s == "NA" ? 0.0 : std::stod(s); };
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string f[8];
    for (auto& x : f) std::getline(s, x, '\t');
    fits[f[0]][f[1]] = {num(f[2]), num(f[3]), num(f[4]), num(f[6]), num(f[7]), static_cast<int>(num(f[5]))};
  }
  return fits;
}

struct TExactGammaRates {
  TExactGammaRates() : Saved(SetGammaCategoryRatesSource(ExactGammaCategoryRates)) {}
  ~TExactGammaRates() { SetGammaCategoryRatesSource(Saved); }
  TGammaCategoryRatesSource Saved;
};

std::unique_ptr<TGammaRateVariationModel> MakeModel(const std::string& name) {
  if (name == "HKY+I+G") return std::make_unique<THKYModel>(true, 0, 4);
  if (name == "GTR+G") return std::make_unique<TGTRModel>(false, 0, 4);
  return std::make_unique<TLGModel>(false, 0, false, 4);
}

std::unique_ptr<TMLTreeAnalyzer> MakeAnalyzer(const std::string& model) {
  const bool protein = model == "LG+G";
  TMLSeqData data = ReadMLPhylip(protein ? "../mlmodels/prot10.phy" : "sim12.phy");
  auto tree = TreeFromNewick(ReadNewick(protein ? "../mlmodels/prot10.nwk" : "sim12.nwk"), data.Names);
  auto seqs = std::make_unique<TStringList>(data.Seqs);
  auto a = std::make_unique<TMLTreeAnalyzer>(std::move(seqs), std::move(tree), MakeModel(model));
  a->SetNoOfThreads(1);
  return a;
}

TEST(MLTreeAnalyzer, FixedTopologyFitsAgreeWithThePeers) {
  TExactGammaRates exact;
  const auto fits = Fits();
  for (const char* name : {"HKY+I+G", "GTR+G", "LG+G"}) {
    SCOPED_TRACE(name);
    const TFit& iq = fits.at("iqtree2").at(name);
    const TFit& ph = fits.at("phangorn").at(name);
    auto a = MakeAnalyzer(name);
    a->Optimize();
    const double lnL = static_cast<double>(a->GetLogLikelihood());
    std::printf("%s: Kest %.4f, IQ-TREE %.4f, phangorn %.4f; alpha %.4f (%.4f, %.4f)\n", name, lnL, iq.LnL,
                ph.LnL, static_cast<double>(a->GetModel()->Gamma), iq.Alpha, ph.Alpha);
    EXPECT_NEAR(lnL, iq.LnL, 0.05);
    EXPECT_NEAR(lnL, ph.LnL, 0.05);
    EXPECT_NEAR(static_cast<double>(a->GetModel()->Gamma), iq.Alpha, 0.03 * iq.Alpha);
    TModelInfo info;
    a->GetModelInfo(info);
    EXPECT_EQ(info.NoOfParams, iq.K) << "the peer counts the same free parameters";
    // With the same k and n the criteria differ from the peer's by twice the log-likelihood difference.
    EXPECT_NEAR(info.AICc - iq.AICc, -2 * (lnL - iq.LnL), 0.01);
    EXPECT_NEAR(info.BIC - iq.BIC, -2 * (lnL - iq.LnL), 0.01);
  }
}

// model -> IQ-TREE's fit, and the frequencies (A, T, C, G) given to it, from tests/data/mlgaps/fits.tsv.
struct TGapFits {
  std::map<std::string, TFit> Fits;
  std::map<std::string, int> ConstantSites;
  std::array<double, 4> Freq{};
};

TGapFits GapFits() {
  std::ifstream in(test::DataPath("mlgaps/fits.tsv"));
  TGapFits out;
  std::string line;
  std::getline(in, line);
  std::istringstream head(line.substr(line.find("A C G T") + 7));
  double acgt[4];
  for (double& x : acgt) head >> x;
  out.Freq = {acgt[0], acgt[3], acgt[1], acgt[2]};
  std::getline(in, line);
  auto num = [](const std::string& x) { return x == "NA" ? 0.0 : std::stod(x); };
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string f[5];
    for (auto& x : f) std::getline(s, x, '\t');
    out.Fits[f[0]] = {num(f[1]), num(f[3]), num(f[2])};
    out.ConstantSites[f[0]] = std::stoi(f[4]);
  }
  return out;
}

TEST(MLTreeAnalyzer, InvariantSitesOfAGappyAlignmentReachThePeersOptimum) {
  // Two sites in five lie below the coverage cut-off; many of them are constant and the likelihood gives
  // them the invariant class, so the proportion may rise above the share of covered constant sites.
  TExactGammaRates exact;
  const TGapFits peer = GapFits();
  TMLSeqData data = ReadMLPhylip("../mlgaps/gaps16.phy");
  const std::string newick = ReadNewick("../mlgaps/gaps16.nwk");
  struct Case {
    std::string name;
    std::function<std::unique_ptr<TGammaRateVariationModel>()> make;
  };
  const std::vector<Case> cases = {
      {"JC+I", [] { return std::make_unique<TJCModel>(true, 0, 1); }},
      {"K2+I", [] { return std::make_unique<TK2Model>(true, 0, 1); }},
      {"HKY+I", [] { return std::make_unique<THKYModel>(true, 0, 1); }},
      {"GTR+I", [] { return std::make_unique<TGTRModel>(true, 0, 1); }},
      {"HKY+G+I", [] { return std::make_unique<THKYModel>(true, 0, 4); }},
  };
  ASSERT_EQ(peer.Fits.size(), cases.size());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TFit& iq = peer.Fits.at(c.name);
    TMLTreeAnalyzer a(std::make_unique<TStringList>(data.Seqs), TreeFromNewick(newick, data.Names), c.make());
    a.SetNoOfThreads(1);
    a.Optimize();
    const TGammaRateVariationModel& m = *a.GetModel();
    if (c.name.rfind("HKY", 0) == 0 || c.name.rfind("GTR", 0) == 0)
      for (int i = 0; i < 4; ++i)
        ASSERT_NEAR(m.Freq[static_cast<size_t>(i)], peer.Freq[static_cast<size_t>(i)], 1e-9);
    // The peer counts constant sites as the likelihood's invariant class does.
    EXPECT_DOUBLE_EQ(m.InvarClassShare(), peer.ConstantSites.at(c.name) / static_cast<double>(m.NoOfSites));
    const double covered = static_cast<double>(m.NoOfInvarSites) / static_cast<double>(m.NoOfSites);
    const double lnL = static_cast<double>(a.GetLogLikelihood()), pinv = static_cast<double>(m.Invar);
    std::printf("%s: Kest %.4f p-inv %.4f, IQ-TREE %.4f p-inv %.4f; covered constant share %.4f\n",
                c.name.c_str(), lnL, pinv, iq.LnL, iq.PInv, covered);
    EXPECT_NEAR(lnL, iq.LnL, 0.01);
    EXPECT_NEAR(pinv, iq.PInv, 0.002);
    EXPECT_GT(pinv, covered + 0.005) << "held at the covered constant sites' share";
    if (iq.Alpha > 0) EXPECT_NEAR(static_cast<double>(m.Gamma), iq.Alpha, 0.01 * iq.Alpha);
  }
}

// tests/data/mlambig/fits.tsv: IQ-TREE's log likelihoods of invariant-site models on a four-taxon alignment
// with ambiguity codes and columns without an unambiguous base. The invariant class gives a site the
// frequencies of the states that all its characters allow: none where a code rules the constant state out,
// all four at a column of gaps, A and G at a column of R.
TEST(MLTreeAnalyzer, InvariantClassReadsAmbiguityCodesAsSetsOfStates) {
  TExactGammaRates exact;
  std::ifstream in(test::DataPath("mlambig/fits.tsv"));
  std::string line;
  std::getline(in, line);
  std::istringstream head(line.substr(line.find("A C G T") + 7));
  double acgt[4];
  for (double& x : acgt) head >> x;
  std::getline(in, line);
  const TMLSeqData data = ReadMLPhylip("../mlambig/amb4.phy");
  const std::string newick = ReadNewick("../mlambig/amb4.nwk");
  int rows = 0;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string f[5];
    for (auto& x : f) std::getline(s, x, '\t');
    SCOPED_TRACE(f[0] + " " + f[1]);
    const double peer = std::stod(f[2]);
    std::unique_ptr<THKYModel> model;
    if (f[1] == "JC+I") model = std::make_unique<TJCModel>(true, 0, 1);
    if (f[1] == "K2+I") model = std::make_unique<TK2Model>(true, 0, 1);
    if (f[1] == "HKY+I") model = std::make_unique<THKYModel>(true, 0, 1);
    if (f[1] == "HKY+G+I") model = std::make_unique<THKYModel>(true, 0, 4);
    ASSERT_TRUE(model);
    ++rows;
    if (f[0] == "fixed") {
      model->InitParamsFromSeqs(data.Seqs);
      if (f[1] == "HKY+G+I") {
        const double engine[4] = {acgt[0], acgt[3], acgt[1], acgt[2]};
        for (int i = 0; i < 4; ++i) ASSERT_NEAR(model->Freq[static_cast<size_t>(i)], engine[i], 1e-9);
        model->Kappa = 2.5;
        model->SetGamma(std::stod(f[4]));
      }
      model->Invar = std::stod(f[3]);
      model->ParamsReady = true;
      auto td = TreeFromNewick(newick, data.Names);
      TMLTree tree(data.Seqs, *td, *model, false);
      tree.Initialize(false, true);
      EXPECT_NEAR(tree.LogLikelihood, peer, 1e-6 * std::fabs(peer));
      continue;
    }
    TMLTreeAnalyzer a(std::make_unique<TStringList>(data.Seqs), TreeFromNewick(newick, data.Names),
                      std::move(model));
    a.SetNoOfThreads(1);
    a.Optimize();
    EXPECT_NEAR(a.GetLogLikelihood(), peer, 0.01);
    EXPECT_NEAR(a.GetModel()->Invar, std::stod(f[3]), 0.005);
  }
  EXPECT_EQ(rows, 5);
}

// tests/data/mloptim/fits.tsv: IQ-TREE's fits where the likelihood is not concave at the start values:
// branches whose best length is zero far below the tree's (an identical sequence far away on the tree), and
// a gamma shape whose moment estimate lies far above its best, GTR rates whose best values are near zero. A
// Newton step there points downhill; the fit must still climb to the peer's maximum.
TEST(MLTreeAnalyzer, FitsClimbWhereTheLikelihoodIsNotConcave) {
  TExactGammaRates exact;
  std::ifstream in(test::DataPath("mloptim/fits.tsv"));
  std::string line;
  std::getline(in, line);
  int rows = 0;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string f[4];
    for (auto& x : f) std::getline(s, x, '\t');
    SCOPED_TRACE(f[0] + " " + f[1]);
    std::unique_ptr<TGammaRateVariationModel> model;
    if (f[1] == "JC") model = std::make_unique<TJCModel>(false, 0, 1);
    if (f[1] == "HKY") model = std::make_unique<THKYModel>(false, 0, 1);
    if (f[1] == "Dayhoff") model = std::make_unique<TDayhoffModel>(false, 0, false, 4);
    if (f[1] == "WAG") model = std::make_unique<TWAGModel>(false, 0, false, 4);
    if (f[1] == "mtREV") model = std::make_unique<TmtREV24Model>(false, 0, false, 4);
    if (f[1] == "GTR") model = std::make_unique<TGTRModel>(false, 0, 1);
    ASSERT_TRUE(model);
    ++rows;
    const TMLSeqData data = ReadMLPhylip("../mloptim/" + f[0] + ".phy");
    TMLTreeAnalyzer a(std::make_unique<TStringList>(data.Seqs),
                      TreeFromNewick(ReadNewick("../mloptim/" + f[0] + ".nwk"), data.Names),
                      std::move(model));
    a.SetNoOfThreads(1);
    a.Optimize();
    // The peers' bounds (branches of 1e-6 at least, rates of e^10 at most) may hold them a little lower.
    const double peer = std::stod(f[2]);
    EXPECT_GT(a.GetLogLikelihood(), peer - 0.01);
    EXPECT_LT(a.GetLogLikelihood(), peer + 0.02);
    if (f[3] != "NA") EXPECT_NEAR(a.GetModel()->Gamma, std::stod(f[3]), 0.02 * std::stod(f[3]));
  }
  EXPECT_EQ(rows, 6);
}

TEST(MLTreeAnalyzer, WithoutATreeNothingHappens) {
  TMLSeqData data = ReadMLPhylip("sim12.phy");
  TMLTreeAnalyzer a(std::make_unique<TStringList>(data.Seqs), nullptr,
                    std::make_unique<TJCModel>(false, 0, 1));
  EXPECT_FALSE(a.HasInitialTree());
  EXPECT_FALSE(a.GetIsUserTree());
  a.Initialize();
  a.Optimize();
  a.OptimizeBLens();
  a.OptimizeParams();
  EXPECT_EQ(a.GetLogLikelihood(), 0);
  EXPECT_EQ(a.MLTree, nullptr);
  EXPECT_EQ(a.NoOfSites(), 600);
  a.SetTotalNoOfSites(true, 5000);
  EXPECT_EQ(a.NoOfSites(), 5000);
}

TEST(MLTreeAnalyzer, ThreadCountIsCappedByTheProcessors) {
  SetNumberOfCoresQuery([] { return 4; });
  TMLSeqData data = ReadMLPhylip("sim12.phy");
  TMLTreeAnalyzer a(std::make_unique<TStringList>(data.Seqs), nullptr,
                    std::make_unique<TJCModel>(false, 0, 1));
  EXPECT_EQ(a.GetNoOfThreads(), 4);
  a.SetNoOfThreads(64);
  EXPECT_EQ(a.GetNoOfThreads(), 4);
  a.SetNoOfThreads(2);
  EXPECT_EQ(a.GetNoOfThreads(), 2);
  SetNumberOfCoresQuery(nullptr);
}

TEST(MLTreeAnalyzer, ModelSummaryCountsParametersAndNormalisesTheMatrix) {
  auto a = MakeAnalyzer("HKY+I+G");
  a->Initialize();
  TModelInfo info;
  a->GetModelInfo(info);
  TModelInfo own;
  a->GetModel()->GetInfo(&own);
  EXPECT_EQ(info.NoOfParams, 2 * 12 - 3 + own.NoOfParams + 2);
  double off = 0;
  for (int i = 0; i < 4; ++i) {
    double row = 0;
    for (int j = 0; j < 4; ++j) {
      row += info.Matrix[i][j];
      if (i != j) off += info.Matrix[i][j];
    }
    EXPECT_NEAR(row, 0, 1e-12);
  }
  EXPECT_NEAR(off, 1, 1e-12);

  // A +F protein model has 19 frequencies more to count; AICc is not applicable without enough sites.
  TMLSeqData few;
  for (int i = 0; i < 4; ++i) {
    few.Names.Add("t" + std::to_string(i));
    few.Seqs.Add(std::string("ARNDCQEGHILK").substr(static_cast<size_t>(i), 6));
  }
  auto tree = TreeFromNewick("((t0,t1),(t2,t3));", few.Names);
  TMLTreeAnalyzer p(std::make_unique<TStringList>(few.Seqs), std::move(tree),
                    std::make_unique<TLGModel>(false, 0, true, 1));
  p.SetNoOfThreads(1);
  p.Initialize();
  TModelInfo pinfo, pown;
  p.GetModel()->GetInfo(&pown);
  p.GetModelInfo(pinfo);
  EXPECT_EQ(pinfo.NoOfParams, 2 * 4 - 3 + pown.NoOfParams + 19);
  EXPECT_TRUE(std::isnan(pinfo.AICc));
  EXPECT_NE(pinfo.ToStringList().Text().find("n/a"), std::string::npos);
}

TEST(MLTreeAnalyzer, CopyKeepsTheModelsClassAndComputesAgain) {
  auto a = MakeAnalyzer("GTR+G");
  a->Optimize();
  TMLSeqData data = ReadMLPhylip("sim12.phy");
  TMLTreeAnalyzer copy(std::make_unique<TStringList>(), nullptr, std::make_unique<TJCModel>(false, 0, 1));
  copy.Assign(*a);
  ASSERT_NE(dynamic_cast<TGTRModel*>(copy.GetModel()), nullptr);
  EXPECT_NEAR(copy.GetLogLikelihood(), a->GetLogLikelihood(), 1e-6);
  copy.OptimizeBLens();
  EXPECT_GE(copy.GetLogLikelihood(), a->GetLogLikelihood() - 1e-6);
}

TEST(MLTreeAnalyzer, ProgressWindowReachesTheModelOnlyWhileTheAnalyzerLives) {
  TRuntimeProgress progress;
  {
    auto a = MakeAnalyzer("HKY+I+G");
    a->RuntimeProgress = &progress;
    a->Initialize();
    EXPECT_EQ(progress.Cancellables().Count(), 1);
  }
  EXPECT_EQ(progress.Cancellables().Count(), 0) << "a stop must not reach a freed model";
}

TEST(MLTreeAnalyzer, StopRequestRaisesTheQuietAbort) {
  auto a = MakeAnalyzer("HKY+I+G");
  a->CheckCancelEvent = [](int32_t p, const std::string&) { return p == -999; };
  EXPECT_THROW(a->Optimize(), EAbort);
  EXPECT_TRUE(a->Cancelled);
  a->CheckCancelEvent = nullptr;
  EXPECT_THROW(a->CheckCancel(), EAbort) << "a stop stays set";
}

TEST(MLTreeAnalyzer, InitialTrees) {
  auto a = MakeAnalyzer("HKY+I+G");
  EXPECT_THROW(a->MakeInitialTree(5), EKestError);
  EXPECT_THROW(a->MakeInitialTree(6), EKestError);
  a->ResetBLens(0);
  EXPECT_EQ(a->InitialBLensMethod, 0) << "nothing to reset before any initial lengths";

  // Least squares never leaves a negative branch.
  a->ComputeInitialBLens(2);
  EXPECT_EQ(a->InitialBLensMethod, 2);
  for (int j = 0; j <= 2 * 12 - 3; ++j) EXPECT_GE(a->InitTree->GetBLen(j), 0);

  // The better of NJ and MP is a complete tree; the same seed gives the same tree.
  std::string first, second;
  for (std::string* text : {&first, &second}) {
    auto b = MakeAnalyzer("HKY+I+G");
    b->MakeInitialTree(4);
    ASSERT_TRUE(b->InitTree);
    TTreeList list;
    list.OTUNames = ReadMLPhylip("sim12.phy").Names;
    list.Add(b->InitTree->Clone());
    list.OutputNewickTree(0, false, false, 0, *text);
  }
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(first, second);

  // The parsimony start trees use the threads the user set: one is the caller's alone, more give the same
  // tree.
  std::string one, eight;
  for (const auto& [threads, text] : {std::pair{1, &one}, std::pair{8, &eight}}) {
    auto b = MakeAnalyzer("HKY+I+G");
    b->SetNoOfThreads(threads);
    std::mutex lock;
    std::set<std::thread::id> callers;
    b->CheckCancelEvent = [&](int32_t, const std::string&) {
      std::lock_guard<std::mutex> hold(lock);
      callers.insert(std::this_thread::get_id());
      return false;
    };
    b->MakeInitialTree(4);
    if (threads == 1) EXPECT_EQ(callers, std::set<std::thread::id>{std::this_thread::get_id()});
    TTreeList list;
    list.OTUNames = ReadMLPhylip("sim12.phy").Names;
    list.Add(b->InitTree->Clone());
    list.OutputNewickTree(0, false, false, 0, *text);
  }
  EXPECT_EQ(one, eight);
  EXPECT_EQ(one, first);

  auto c = MakeAnalyzer("HKY+I+G");
  EXPECT_TRUE(c->PrepareInitialTree(true));
  EXPECT_LT(c->GetLogLikelihood(), 0);
}

// The consistency of each round's tree is scored by one parsimony tree kept while the rows stay: a parsimony
// tree that has scored one tree scores the next as one made afresh does.
TEST(MLTreeAnalyzer, AParsimonyTreeScoresConsistencyAgainAsAFreshOne) {
  const TMLSeqData data = ReadMLPhylip("sim12.phy");
  const int32_t n = data.Names.Count();
  auto row = [&](int32_t i) -> const std::string& { return data.Seqs[i]; };
  std::string caterpillar = "(" + data.Names[0] + "," + data.Names[1] + ")";
  for (int i = 2; i < n; ++i) caterpillar = "(" + caterpillar + "," + data.Names[i] + ")";
  auto stats = [n](TMPTree& mp, const std::string& newick, const TStringList& names) {
    auto t = TreeFromNewick(newick, names);
    t->SetIsStats(true);
    mp.ComputeConsistency(*t);
    std::vector<double> v;
    for (int32_t j = 0; j <= 2 * n - 3; ++j) v.push_back(t->GetStats(j));
    return v;
  };
  TMPTree kept(n, row, 8);
  const std::vector<double> first = stats(kept, ReadNewick("sim12.nwk"), data.Names);
  TMPTree fresh(n, row, 8);
  const std::vector<double> second = stats(fresh, caterpillar + ";", data.Names);
  EXPECT_EQ(stats(kept, caterpillar + ";", data.Names), second);
  EXPECT_NE(first, second);
}

// Each internal node of the likelihood tree carries the parsimony consistency of its own clade, which the
// search's swap filter reads; the root's is 0.
TEST(MLTreeAnalyzer, InternalNodesCarryTheirCladesConsistency) {
  auto a = MakeAnalyzer("HKY+I+G");
  ASSERT_TRUE(a->PrepareInitialTree(true));
  const TMLSeqData data = ReadMLPhylip("sim12.phy");
  const int32_t n = data.Names.Count();
  TTreeData tree(n, true, false, true);
  a->MLTree->GetTreeData(tree);
  TMPTree mp(
      n, [&](int32_t i) -> const std::string& { return data.Seqs[i]; }, 8);
  mp.ComputeConsistency(tree);
  int32_t positive = 0;
  for (int32_t v = n; v <= 2 * n - 2; ++v) {
    const TMLTreeNode& node = *a->MLTree->Node[static_cast<size_t>(v)];
    if (&node == a->MLTree->Root) {
      EXPECT_EQ(node.Stats, 0.0);
      continue;
    }
    EXPECT_DOUBLE_EQ(node.Stats, tree.GetStats(v - n)) << "node " << v;
    positive += node.Stats > 0;
  }
  EXPECT_GE(positive, n - 3) << "every clade of the fitted tree is compatible with some site";
}

// A coarse start fit leaves the full tolerances to the search that follows; beside another start tree the
// fit is the full one, value for value.
TEST(MLTreeAnalyzer, ACoarseStartFitHandsOnTheFullTolerances) {
  const struct {
    TMLTreeAnalyzer::TStartFit fit;
    bool coarse;
  } cases[] = {{{false, false, false}, false}, {{true, false, false}, true}, {{true, true, false}, false}};
  auto full = MakeAnalyzer("GTR+G");
  full->InitTree.reset();
  ASSERT_TRUE(full->PrepareInitialTree(true));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.coarse);
    auto a = MakeAnalyzer("GTR+G");
    a->InitTree.reset();
    const Extended modelDelta = a->GetModel()->Delta;
    ASSERT_TRUE(a->PrepareInitialTree(true, c.fit));
    ASSERT_TRUE(a->OtherInitTree);
    EXPECT_EQ(a->StartFitWasCoarse(), c.coarse);
    TMLTree& t = *a->MLTree;
    EXPECT_EQ(a->GetModel()->Delta, modelDelta);
    EXPECT_EQ(t.Precision, full->MLTree->Precision);
    if (c.coarse) {
      EXPECT_EQ(t.Delta, TMLTree::ToleranceFromPrecision(t.LogLikelihood, t.Precision));
      EXPECT_NEAR(
          t.LogLikelihood, full->GetLogLikelihood(),
          2 * TMLTree::ToleranceFromPrecision(t.LogLikelihood, TMLTreeAnalyzer::kCoarseStartPrecision));
    } else {
      EXPECT_EQ(t.LogLikelihood, full->GetLogLikelihood());
      EXPECT_EQ(t.Delta, full->MLTree->Delta);
    }
  }
}

TEST(MLTreeAnalyzer, AStopDuringTheInitialTreeEndsItAndLeavesTheAnalyzerReusable) {
  auto newick = [](TMLTreeAnalyzer& a) {
    TTreeList list;
    list.OTUNames = ReadMLPhylip("sim12.phy").Names;
    list.Add(a.InitTree->Clone());
    std::string text;
    list.OutputNewickTree(0, false, false, 0, text);
    return text;
  };
  auto whole = MakeAnalyzer("HKY+I+G");
  whole->MakeInitialTree(4);
  const std::string expected = newick(*whole);
  // The stop comes as the window sends it, at each step's progress report; 15 falls between the
  // optimisations of the two candidate trees.
  const std::vector<std::pair<int32_t, std::string>> steps = {{0, "Making initial MP trees"},
                                                              {10, "Making initial NJ tree"},
                                                              {10, "Comparing NJ and MP for initial tree"},
                                                              {15, "Comparing NJ and MP for initial tree"}};
  for (const auto& [percent, status] : steps) {
    SCOPED_TRACE(status + " " + std::to_string(percent));
    auto a = MakeAnalyzer("HKY+I+G");
    a->OnProgress = [&step = status, at = percent, analyzer = a.get()](int32_t p, const std::string& s) {
      if (p == at && s == step) analyzer->SetCancelled(true);
      return false;
    };
    EXPECT_THROW(a->MakeInitialTree(4), EAbort);
    a->OnProgress = nullptr;
    a->SetCancelled(false);
    a->MakeInitialTree(4);
    EXPECT_EQ(newick(*a), expected);
  }
}

// On more than one thread the fits of the parsimony and the neighbour-joining tree run side by side, each
// on its own tree, the neighbour-joining one beside the parsimony searches: both come out as fitted one
// after the other, and a stop ends both.
TEST(MLTreeAnalyzer, TheStartFitsSideBySideAreTheFitsOneAfterTheOther) {
  auto table = [](const TTreeData& t) {
    std::vector<double> v;
    for (int32_t i = 0; i < t.NoOfOTUs() - 1; ++i) {
      v.push_back(t.GetNode(i).des1);
      v.push_back(t.GetNode(i).des2);
    }
    for (int32_t i = 0; i <= 2 * t.NoOfOTUs() - 3; ++i) v.push_back(t.GetBLen(i));
    return v;
  };
  // Four threads fit both trees after the searches; on eight the searches make as many waves on seven, and
  // the neighbour-joining tree's fit runs beside them.
  std::vector<double> start, other;
  int32_t method = 0;
  for (const int32_t threads : {1, 4, 8}) {
    SCOPED_TRACE(threads);
    auto a = MakeAnalyzer("HKY+I+G");
    a->SetNoOfThreads(threads);
    a->MakeInitialTree(4);
    ASSERT_TRUE(a->InitTree && a->OtherInitTree);
    if (threads == 1) {
      start = table(*a->InitTree);
      other = table(*a->OtherInitTree);
      method = a->InitialBLensMethod;
      continue;
    }
    EXPECT_EQ(table(*a->InitTree), start);
    EXPECT_EQ(table(*a->OtherInitTree), other);
    EXPECT_EQ(a->InitialBLensMethod, method);
  }

  // A stop while the parsimony searches run, and one between the fits, end both fits.
  for (const auto& [threads, duringSearches] :
       {std::pair{4, true}, std::pair{4, false}, std::pair{8, true}, std::pair{8, false}}) {
    SCOPED_TRACE(testing::Message() << threads << " threads, during the searches " << duringSearches);
    auto a = MakeAnalyzer("HKY+I+G");
    a->SetNoOfThreads(threads);
    auto stopAt = [analyzer = a.get()](const char* Status) {
      return [analyzer, Status](int32_t, const std::string& s) {
        if (s == Status) analyzer->SetCancelled(true);
        return false;
      };
    };
    if (duringSearches)
      a->CheckCancelEvent = stopAt("Making MP trees...");
    else
      a->OnProgress = stopAt("Comparing NJ and MP for initial tree");
    EXPECT_THROW(a->MakeInitialTree(4), EAbort);
    a->OnProgress = nullptr;
    a->CheckCancelEvent = nullptr;
    a->SetCancelled(false);
    a->MakeInitialTree(4);
    EXPECT_EQ(table(*a->InitTree), start);
    EXPECT_EQ(table(*a->OtherInitTree), other);
  }
}

TEST(MLTreeAnalyzer, BetterOfBothKeepsNeighbourJoiningOnATie) {
  // Identical sequences: every topology has zero length and the same log likelihood.
  TMLSeqData data;
  for (int i = 0; i < 5; ++i) {
    data.Names.Add("t" + std::to_string(i));
    data.Seqs.Add("ACGTTGCAACGTACGTAGCT");
  }
  TMLTreeAnalyzer a(std::make_unique<TStringList>(data.Seqs), nullptr,
                    std::make_unique<TJCModel>(false, 0, 1));
  a.SetNoOfThreads(1);
  a.MakeInitialTree(4);
  ASSERT_TRUE(a.InitTree);
  EXPECT_EQ(a.InitialBLensMethod, 2) << "the neighbour-joining tree is kept";
}

TEST(MLTreeAnalyzer, ParsimonyStartTreesStopForTheirReasons) {
  // Four taxa with one informative site pattern: every search finds the same topology.
  TMLSeqData data;
  const char* rows[] = {"AAAAAAAAAACCCCC", "AAAAAAAAAACCCCT", "GGGGGAAAAACCCCC", "GGGGGAAAAACCCCT"};
  for (int i = 0; i < 4; ++i) {
    data.Names.Add("t" + std::to_string(i));
    data.Seqs.Add(rows[i]);
  }
  auto tree = TreeFromNewick("((t0,t1),(t2,t3));", data.Names);
  TMLTreeAnalyzer a(std::make_unique<TStringList>(data.Seqs), std::move(tree),
                    std::make_unique<TJCModel>(false, 0, 1));
  a.SetNoOfThreads(1);
  TTreeList trees;
  TStringList log;
  std::string summary;
  a.MakeParsimonyTrees(5, trees, log, summary);
  EXPECT_EQ(trees.Count(), 1);
  EXPECT_NE(log.Text().find("skipping duplicate tree"), std::string::npos)
      << "a candidate equal to the first kept tree is a duplicate";
  EXPECT_NE(log.Text().find("5 searches produced identical trees"), std::string::npos) << log.Text();
  EXPECT_EQ(summary, "1 random order MP trees were generated.");
}

}  // namespace
}  // namespace kest
