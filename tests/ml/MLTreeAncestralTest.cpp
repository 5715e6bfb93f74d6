#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <vector>

#include "gamma/GammaExact.h"
#include "gamma/GammaFuncs.h"
#include "ml/MLTreeTestData.h"
#include "ml/analyzer/MLTreeAnalyzer.h"
#include "ml/models/GTRModel.h"
#include "ml/models/HKYModel.h"
#include "ml/tree/MLTree.h"
#include "tree/TreeData.h"

namespace kest {
// Named: the test programs compile their sources in batches, where anonymous namespaces merge.
namespace ml_tree_ancestral_test {

using test::ReadMLPhylip;
using test::ReadNewick;
using test::TreeFromNewick;

// IQ-TREE prints five decimals.
constexpr double kPeerDigits = 6e-6;

struct TExactGammaRates {
  TGammaCategoryRatesSource Previous;
  TExactGammaRates() : Previous(SetGammaCategoryRatesSource(ExactGammaCategoryRates)) {}
  ~TExactGammaRates() { SetGammaCategoryRatesSource(Previous); }
};

// The parameters of tests/data/mlanc/make_fixture.sh, frequencies in the engine's order A, T, C, G.
std::unique_ptr<TGammaRateVariationModel> PeerModel(const std::string& name, const TStringList& seqs) {
  const bool invar = name.find("+I") != std::string::npos;
  std::unique_ptr<TGammaRateVariationModel> model;
  // The data's summary (the constant sites) first: the estimates it makes are replaced below.
  if (name.rfind("GTR", 0) == 0) {
    auto m = std::make_unique<TGTRModel>(invar, 0, 4);
    if (invar) m->InitParamsFromSeqs(seqs);
    m->SetFreqs(0.31, 0.28, 0.19, 0.22);
    // The peer's order A-C, A-G, A-T, C-G, C-T, G-T is 1.3, 3.9, 0.7, 1.1, 4.4, 1.0.
    m->SubstRate = {3.9, 4.4, 0.7, 1.3, 1.0, 1.1};
    m->SetRates(3.9, 4.4, 0.7, 1.3, 1.0, 1.1);
    model = std::move(m);
  } else {
    auto m = std::make_unique<THKYModel>(invar, 0, 4);
    if (invar) m->InitParamsFromSeqs(seqs);
    m->Kappa = 3.2;
    m->SetFreqs(0.31, 0.28, 0.19, 0.22);
    model = std::move(m);
  }
  model->Invar = invar ? 0.18 : 0.0;
  model->SetGamma(0.65);
  model->ParamsReady = true;
  return model;
}

// Each non-root internal node by the taxa of its three sides, as the fixture keys them.
std::map<std::string, int> NodesBySides(const TMLTree& Tree, const TStringList& Names) {
  const int n = Tree.NoOfSeqs;
  std::vector<std::set<std::string>> below(static_cast<size_t>(2 * n - 1));
  std::function<const std::set<std::string>&(const TMLTreeNode*)> fill =
      [&](const TMLTreeNode* v) -> const std::set<std::string>& {
    auto& s = below[static_cast<size_t>(v->Index)];
    if (v->IsOTU()) {
      s = {Names[v->Index]};
    } else {
      for (const TMLTreeNode* d : {v->Des1, v->Des2})
        for (const auto& x : fill(d)) s.insert(x);
    }
    return s;
  };
  fill(Tree.Root);
  std::map<std::string, int> result;
  for (int v = n; v <= 2 * n - 2; ++v) {
    const TMLTreeNode* node = Tree.Node[static_cast<size_t>(v)].get();
    if (node == Tree.Root) continue;
    std::set<std::string> rest = below[static_cast<size_t>(Tree.Root->Index)];
    for (const auto& x : below[static_cast<size_t>(v)]) rest.erase(x);
    std::vector<std::string> sides;
    for (const auto* s : {&below[static_cast<size_t>(node->Des1->Index)],
                          &below[static_cast<size_t>(node->Des2->Index)], &rest}) {
      std::string text;
      for (const auto& x : *s) text += (text.empty() ? "" : ",") + x;
      sides.push_back(text);
    }
    std::sort(sides.begin(), sides.end());
    result[sides[0] + "|" + sides[1] + "|" + sides[2]] = v;
  }
  return result;
}

// The first 120 sites of a fixture alignment, with the tree of the fixtures (t05's branch 0 when asked).
struct TPeerCase {
  TMLSeqData Data;
  std::unique_ptr<TGammaRateVariationModel> Model;
  std::unique_ptr<TMLTree> Tree;
  TPeerCase(const std::string& alignment, const std::string& model, bool zeroT05 = false) {
    Data = ReadMLPhylip(alignment);
    for (int i = 0; i < Data.Seqs.Count(); ++i) Data.Seqs.SetStrings(i, Data.Seqs[i].substr(0, 120));
    Model = PeerModel(model, Data.Seqs);
    std::string newick = ReadNewick("sim12.nwk");
    if (zeroT05) newick.replace(newick.find("t05:0.109154"), 12, "t05:0.0");
    auto td = TreeFromNewick(newick, Data.Names);
    Tree = std::make_unique<TMLTree>(Data.Seqs, *td, *Model, false);
    Tree->SetNoOfThreads(1);
    Tree->Initialize(false, true);
  }
  int Leaf(const std::string& name) const { return Data.Names.IndexOf(name); }
  std::map<std::string, int> NodesBySides() const {
    return ml_tree_ancestral_test::NodesBySides(*Tree, Data.Names);
  }
};

struct TStateRow {
  std::string Sides, State;
  int Site = 0;
  double P[4] = {0, 0, 0, 0};
};

// The peer's files; phangorn's have no State column.
std::vector<TStateRow> StateRows(const std::string& file, bool withState = true) {
  std::ifstream in(test::DataPath("mlanc/" + file));
  std::vector<TStateRow> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream f(line);
    TStateRow r;
    f >> r.Sides >> r.Site;
    if (withState) f >> r.State;
    f >> r.P[0] >> r.P[1] >> r.P[2] >> r.P[3];
    rows.push_back(r);
  }
  return rows;
}

std::vector<std::pair<int, double>> RateRows(const std::string& file) {
  std::ifstream in(test::DataPath("mlanc/" + file));
  std::vector<std::pair<int, double>> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream f(line);
    int site = 0;
    double rate = 0;
    f >> site >> rate;
    rows.emplace_back(site, rate);
  }
  return rows;
}

// IQ-TREE on HKY+G and on GTR+G with ambiguous characters (five decimals); phangorn on HKY+G to 1e-9.
TEST(MLTreeAncestral, StateProbabilitiesEqualThePeers) {
  TExactGammaRates exact;
  const struct {
    const char *Fixture, *Alignment, *Model;
    bool WithState;
    size_t Rows;
    double Tolerance;
  } cases[] = {{"hkyg.state.tsv", "sim12.phy", "HKY+G", true, 1200, kPeerDigits},
               {"gtrg.state.tsv", "sim12amb.phy", "GTR+G", true, 1200, kPeerDigits},
               {"hkyg.phangorn.tsv", "sim12.phy", "HKY+G", false, 400, 1e-9}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Fixture);
    TPeerCase p(c.Alignment, c.Model);
    const auto nodes = p.NodesBySides();
    ASSERT_EQ(nodes.size(), 10u);
    const auto rows = StateRows(c.Fixture, c.WithState);
    ASSERT_EQ(rows.size(), c.Rows);
    TAncStateRecArray recs;
    for (const TStateRow& r : rows) {
      ASSERT_TRUE(nodes.count(r.Sides)) << r.Sides;
      ASSERT_TRUE(p.Tree->ComputeAncStateProb(nodes.at(r.Sides), r.Site, recs)) << r.Sides << " " << r.Site;
      ASSERT_EQ(recs.size(), 4u);
      int best = 0;
      for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(recs[static_cast<size_t>(k)].Name, std::string(1, "ATCG"[k]));
        EXPECT_NEAR(recs[static_cast<size_t>(k)].Prob, r.P[k], c.Tolerance) << r.Sides << " " << r.Site;
        if (recs[static_cast<size_t>(k)].Prob > recs[static_cast<size_t>(best)].Prob) best = k;
      }
      if (c.WithState) EXPECT_EQ(std::string(1, "ATCG"[best]), r.State) << r.Sides << " " << r.Site;
    }
  }
}

// The peer's states at t05's parent with t05's branch at 0 and its characters unknown are what the rest of
// the tree predicts for t05.
TEST(MLTreeAncestral, ExpectedLeafStatesEqualThePeerAtTheParent) {
  TExactGammaRates exact;
  TPeerCase p("sim12.phy", "HKY+G", true);
  const int leaf = p.Leaf("t05");
  int compared = 0;
  TAncStateRecArray recs;
  for (const TStateRow& r : StateRows("blank05.state.tsv")) {
    if (r.Site == 120) continue;  // the peer kept t05's own character there
    ASSERT_TRUE(p.Tree->ComputeExpectedStateProb(leaf, r.Site, recs));
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(recs[static_cast<size_t>(k)].Prob, r.P[k], 1e-5) << r.Site;
    ++compared;
  }
  EXPECT_EQ(compared, 119);
  // The leaf's own character does not enter its prediction; through ComputeAncStateProb it is certain.
  ASSERT_TRUE(p.Tree->ComputeAncStateProb(leaf, 1, recs));
  const int own = std::string("ATCG").find(p.Data.Seqs[leaf][0]);
  EXPECT_DOUBLE_EQ(recs[static_cast<size_t>(own)].Prob, 1.0);
}

// The most probable sequences of the analyzer's report are the peer's State column.
TEST(MLTreeAncestral, MostProbableSequencesEqualThePeer) {
  TExactGammaRates exact;
  TPeerCase p("sim12.phy", "HKY+G");
  TMLTreeAnalyzer a(std::make_unique<TStringList>(p.Data.Seqs),
                    TreeFromNewick(ReadNewick("sim12.nwk"), p.Data.Names), PeerModel("HKY+G", p.Data.Seqs));
  a.MLTree = std::make_unique<TMLTree>(*a.Seqs, *a.InitTree, *a.Model, false);
  a.MLTree->SetNoOfThreads(1);
  a.MLTree->Initialize(false, true);
  std::map<int, std::string> peer;
  const auto nodes = NodesBySides(*a.MLTree, p.Data.Names);
  for (const TStateRow& r : StateRows("hkyg.state.tsv")) peer[nodes.at(r.Sides)] += r.State;
  std::vector<std::unique_ptr<TAncestralSeq>> seqs;
  a.GetAncestralSeqs(seqs);
  ASSERT_EQ(seqs.size(), 12u);
  int compared = 0;
  for (const auto& s : seqs) {
    if (!s || !peer.count(s->NodeIndex)) continue;
    EXPECT_EQ(s->Seq, peer[s->NodeIndex]) << s->NodeIndex;
    ++compared;
  }
  EXPECT_EQ(compared, 10);
}

TEST(MLTreeAncestral, PosteriorMeanRatesEqualThePeer) {
  TExactGammaRates exact;
  const struct {
    const char *Fixture, *Alignment, *Model;
  } cases[] = {{"hkyg.rate.tsv", "sim12.phy", "HKY+G"},
               {"gtrg.rate.tsv", "sim12amb.phy", "GTR+G"},
               {"hkyig.rate.tsv", "sim12.phy", "HKY+I+G"}};
  for (const auto& c : cases) {
    TPeerCase p(c.Alignment, c.Model);
    const TGammaRateVariationModel& m = *p.Model;
    const auto rows = RateRows(c.Fixture);
    ASSERT_EQ(rows.size(), 120u);
    std::vector<Extended> probs;
    for (const auto& [site, rate] : rows) {
      ASSERT_TRUE(p.Tree->GetProbOfRateCategoryAtSite(site, probs)) << site;
      ASSERT_EQ(probs.size(), 5u);
      Extended mean = 0, sum = 0;
      for (int r = 0; r < 4; ++r) {
        mean += probs[static_cast<size_t>(r)] * m.Rate[static_cast<size_t>(r)] / (1.0 - m.Invar);
        sum += probs[static_cast<size_t>(r)];
      }
      EXPECT_NEAR(mean, rate, kPeerDigits) << c.Model << " site " << site;
      // The invariant class takes its share of a constant site and nothing of a variable one.
      const Extended inv = probs[4];
      EXPECT_GE(inv, 0.0);
      EXPECT_LE(inv, 1.0);
      EXPECT_NEAR(sum + inv, 1.0, 1e-12);
      if (!m.UseInvar || m.SiteStates[static_cast<size_t>(site)] < 0) EXPECT_EQ(inv, 0.0) << site;
    }
  }
}

// tests/data/mlambig: the invariant class's share of a site with ambiguity codes is that of the states all
// its characters allow (none at A A Y, A and G at a column of R), as in IQ-TREE's site rates.
TEST(MLTreeAncestral, PosteriorMeanRatesOfAmbiguousSitesEqualThePeer) {
  TExactGammaRates exact;
  const TMLSeqData data = ReadMLPhylip("../mlambig/amb4.phy");
  THKYModel m(true, 0, 4);
  m.InitParamsFromSeqs(data.Seqs);
  m.Kappa = 2.5;
  m.SetGamma(0.7);
  m.Invar = 0.2;
  m.ParamsReady = true;
  auto td = TreeFromNewick(ReadNewick("../mlambig/amb4.nwk"), data.Names);
  TMLTree tree(data.Seqs, *td, m, false);
  tree.SetNoOfThreads(1);
  tree.Initialize(false, true);
  std::ifstream in(test::DataPath("mlambig/amb4.rate.tsv"));
  std::string line;
  int compared = 0;
  std::vector<Extended> probs;
  while (std::getline(in, line)) {
    std::istringstream f(line);
    int site = 0;
    double rate = 0;
    if (!(f >> site >> rate)) continue;
    // Columns without an unambiguous pair of characters around any node have no answer here; the peer gives
    // them the prior mean.
    if (!tree.GetProbOfRateCategoryAtSite(site, probs)) continue;
    Extended mean = 0;
    for (int r = 0; r < 4; ++r)
      mean += probs[static_cast<size_t>(r)] * m.Rate[static_cast<size_t>(r)] / (1 - m.Invar);
    EXPECT_NEAR(mean, rate, kPeerDigits) << "site " << site;
    ++compared;
  }
  EXPECT_GE(compared, 300);
}

// Over compressed patterns standing for many more sites, the invariant entry still weighs the site's own
// likelihoods.
TEST(MLTreeAncestral, InvariantShareOfPatternsStaysAProbability) {
  TExactGammaRates exact;
  TMLSeqData data = ReadMLPhylip("sim12.phy");
  auto model = PeerModel("HKY+I+G", data.Seqs);
  auto td = TreeFromNewick(ReadNewick("sim12.nwk"), data.Names);
  TMLTree tree(600 * 50, data.Seqs, *td, *model, false);
  tree.SetNoOfThreads(1);
  tree.Initialize(false, true);
  std::vector<Extended> probs;
  int constant = 0;
  for (int s = 1; s <= 600; ++s) {
    ASSERT_TRUE(tree.GetProbOfRateCategoryAtSite(s, probs));
    Extended sum = 0;
    for (int r = 0; r < 4; ++r) {
      EXPECT_GE(probs[static_cast<size_t>(r)], 0.0);
      sum += probs[static_cast<size_t>(r)];
    }
    EXPECT_GE(probs[4], 0.0);
    EXPECT_LE(probs[4], 1.0);
    EXPECT_NEAR(sum + probs[4], 1.0, 1e-12);
    if (probs[4] > 0) ++constant;
  }
  EXPECT_GT(constant, 100);
}

// A small tree of four taxa: ((a,b),(c,d)) with sites chosen for the edge cases.
struct TSmallTree {
  TStringList Names, Seqs;
  std::unique_ptr<THKYModel> Model;
  std::unique_ptr<TMLTree> Tree;
  TSmallTree(const std::vector<std::string>& seqs, int rates, bool invar) {
    for (const char* n : {"a", "b", "c", "d"}) Names.Add(n);
    for (const auto& s : seqs) Seqs.Add(s);
    Model = std::make_unique<THKYModel>(invar, 0, rates);
    Model->Kappa = 2.0;
    Model->SetFreqs(0.3, 0.2, 0.2, 0.3);
    if (invar) {
      Model->InitParamsFromSeqs(Seqs);
      Model->Invar = 0.2;
    }
    if (rates > 1) Model->SetGamma(0.5);
    Model->ParamsReady = true;
    auto td = TreeFromNewick("((a:0.1,b:0.2):0.05,(c:0.15,d:0.12):0.3);", Names);
    Tree = std::make_unique<TMLTree>(Seqs, *td, *Model, false);
    Tree->SetNoOfThreads(1);
    Tree->Initialize(false, true);
  }
};

TEST(MLTreeAncestral, EdgeCasesOfTheAnswers) {
  //                      site 1234
  TSmallTree t({"ACG-A", "ANG-C", "ATG-G", "ACG-T"}, 4, false);
  const int n = 4, root = 2 * n - 2;
  TAncStateRecArray recs(4, TAncStateRec{"x", 7.0});
  // The root answers false and leaves the records alone.
  EXPECT_FALSE(t.Tree->ComputeAncStateProb(root, 1, recs));
  EXPECT_EQ(recs[0].Name, "x");
  EXPECT_EQ(recs[0].Prob, 7.0);
  EXPECT_FALSE(t.Tree->ComputeExpectedStateProb(root, 1, recs));
  // A known leaf is certain of its own state; a fully ambiguous one knows nothing.
  ASSERT_TRUE(t.Tree->ComputeAncStateProb(0, 2, recs));
  EXPECT_DOUBLE_EQ(recs[2].Prob, 1.0);
  EXPECT_FALSE(t.Tree->ComputeAncStateProb(1, 2, recs));
  for (const auto& r : recs) EXPECT_EQ(r.Prob, 0.0);
  // Records come in the order A, T, C, G, never sorted.
  for (int node = n; node < root; ++node) {
    if (t.Tree->Node[static_cast<size_t>(node)].get() == t.Tree->Root) continue;
    ASSERT_TRUE(t.Tree->ComputeAncStateProb(node, 3, recs));
    EXPECT_EQ(recs[0].Name + recs[1].Name + recs[2].Name + recs[3].Name, "ATCG");
    EXPECT_GT(recs[3].Prob, 0.9);
    // A gap everywhere: no node has data around it.
    EXPECT_FALSE(t.Tree->ComputeAncStateProb(node, 4, recs)) << node;
    for (const auto& r : recs) EXPECT_EQ(r.Prob, 0.0);
  }
  // A site of gaps only has no rate posterior.
  std::vector<Extended> probs;
  EXPECT_FALSE(t.Tree->GetProbOfRateCategoryAtSite(4, probs));
  for (int r = 0; r < 4; ++r) EXPECT_EQ(probs[static_cast<size_t>(r)], 0.0);
}

TEST(MLTreeAncestral, OneCategoryHasTheWholePosterior) {
  TSmallTree t({"ACGA", "ATGC", "ATGG", "ACGT"}, 1, false);
  std::vector<Extended> probs;
  for (int s = 1; s <= 4; ++s) {
    ASSERT_TRUE(t.Tree->GetProbOfRateCategoryAtSite(s, probs));
    EXPECT_DOUBLE_EQ(probs[0], 1.0);
    EXPECT_EQ(probs[1], 0.0);
  }
}

// Leaf vectors multiply to far below the smallest double on a thousand taxa: the answers still sum to 1.
TEST(MLTreeAncestral, DeepTreesDoNotUnderflow) {
  TExactGammaRates exact;
  const TMLSeqData data = ReadMLPhylip("sim1000.phy");
  THKYModel model(false, 0, 4);
  model.Kappa = 3.2;
  model.SetFreqs(0.31, 0.28, 0.19, 0.22);
  model.SetGamma(0.65);
  model.ParamsReady = true;
  auto td = TreeFromNewick(ReadNewick("sim1000.nwk"), data.Names);
  TMLTree tree(data.Seqs, *td, model, false);
  tree.Initialize(false, true);
  TAncStateRecArray recs;
  std::vector<Extended> probs;
  for (int s : {1, 50, 100}) {
    for (int v = 1000; v < 1999; v += 97) {
      if (tree.Node[static_cast<size_t>(v)].get() == tree.Root) continue;
      ASSERT_TRUE(tree.ComputeAncStateProb(v, s, recs));
      double sum = 0;
      for (const auto& r : recs) sum += r.Prob;
      EXPECT_NEAR(sum, 1.0, 1e-12) << v << " " << s;
    }
    ASSERT_TRUE(tree.GetProbOfRateCategoryAtSite(s, probs));
    EXPECT_NEAR(probs[0] + probs[1] + probs[2] + probs[3], 1.0, 1e-12);
  }
}

TEST(MLTreeAncestral, CopyAnswersAsItsSourceAndComputesAgain) {
  TExactGammaRates exact;
  TPeerCase p("sim12.phy", "HKY+G");
  std::unique_ptr<TMLTree> copy = TMLTree::CreateCopy(*p.Tree);
  ASSERT_NE(copy->Model, p.Tree->Model);
  EXPECT_NE(dynamic_cast<THKYModel*>(copy->Model), nullptr);
  TAncStateRecArray a, b;
  for (int v = 0; v < 23; ++v)
    for (int s : {1, 7, 120}) {
      ASSERT_EQ(p.Tree->ComputeAncStateProb(v, s, a), copy->ComputeAncStateProb(v, s, b));
      for (size_t k = 0; k < a.size(); ++k) EXPECT_EQ(a[k].Prob, b[k].Prob);
    }
  // The copy's model computes transition probabilities of its own.
  copy->ComputeAllProb();
  EXPECT_NEAR(copy->ComputeLogLikelihood(), p.Tree->LogLikelihood, 1e-9);
}

}  // namespace ml_tree_ancestral_test
}  // namespace kest
