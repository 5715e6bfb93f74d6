// The substitution models against the peers' stored figures (tests/data/mlmodels/peers.tsv, made by
// make_fixture.py there): fixed-parameter log likelihoods beside IQ-TREE 2, the HKY kappa beside baseml with
// fixed branch lengths, and pairwise distances beside phangorn's dist.ml; and the protein models' fits to
// real data beside IQ-TREE 2's (chloroplast_peers.tsv, made by chloroplast_peers.sh there).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/DistanceMatrix.h"
#include "gamma/GammaExact.h"
#include "gamma/GammaFuncs.h"
#include "ml/MLTreeTestData.h"
#include "ml/models/GTRModel.h"
#include "ml/models/HKYModel.h"
#include "ml/models/ProteinMatrixModel.h"
#include "ml/models/SubstitutionModelFactory.h"
#include "ml/models/TN93Model.h"
#include "ml/tree/MLTree.h"

namespace kest {
namespace {

using test::ReadMLPhylip;
using test::ReadNewick;
using test::TreeFromNewick;

struct TPeerRow {
  std::string Kind, Alignment, Model, Value;
};

std::vector<TPeerRow> PeerRows() {
  std::ifstream in(test::DataPath("mlmodels/peers.tsv"));
  std::vector<TPeerRow> rows;
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::stringstream s(line);
    TPeerRow r;
    std::getline(s, r.Kind, '\t');
    std::getline(s, r.Alignment, '\t');
    std::getline(s, r.Model, '\t');
    std::getline(s, r.Value, '\t');
    rows.push_back(r);
  }
  return rows;
}

// The fixture's parameters (make_fixture.py).
constexpr Extended kFreq[4] = {0.30, 0.25, 0.20, 0.25};  // A, T, C, G

TMLSeqData ReadAlignment(const std::string& name) {
  if (name == "sim12.phy") return ReadMLPhylip(name);
  // The protein alignment lives beside this suite's other fixtures.
  std::ifstream in(test::DataPath("mlmodels/" + name));
  int n = 0, m = 0;
  in >> n >> m;
  TMLSeqData data;
  for (int i = 0; i < n; ++i) {
    std::string a, b;
    in >> a >> b;
    data.Names.Add(a);
    data.Seqs.Add(b);
  }
  data.Check();
  return data;
}

std::string TreeFor(const std::string& alignment) {
  if (alignment == "sim12.phy") return ReadNewick("sim12.nwk");
  std::ifstream in(test::DataPath("mlmodels/prot10.nwk"));
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::unique_ptr<TProteinMatrixModel> ProteinModel(const std::string& name, bool useFreq, int rates = 1) {
  if (name == "Dayhoff") return std::make_unique<TDayhoffModel>(false, 0, useFreq, rates);
  if (name == "JTT") return std::make_unique<TJTTModel>(false, 0, useFreq, rates);
  if (name == "mtREV24") return std::make_unique<TmtREV24Model>(false, 0, useFreq, rates);
  if (name == "cpREV") return std::make_unique<TcpREVModel>(false, 0, useFreq, rates);
  if (name == "rtREV") return std::make_unique<TrtREVModel>(false, 0, useFreq, rates);
  if (name == "WAG") return std::make_unique<TWAGModel>(false, 0, useFreq, rates);
  if (name == "LG") return std::make_unique<TLGModel>(false, 0, useFreq, rates);
  if (name == "Poisson") return std::make_unique<TPoissonModel>(false, 0, useFreq, rates);
  return nullptr;
}

// The model of a row with the fixture's parameters; protein +F models count their frequencies from the data.
std::unique_ptr<TGammaRateVariationModel> RowModel(const std::string& name, const TStringList& seqs) {
  if (name == "TN93") {
    auto m = std::make_unique<TTN93Model>(false, 0, 1);
    m->SetFreqs(kFreq[0], kFreq[1], kFreq[2], kFreq[3]);
    m->Kappa1 = 4.1;
    m->Kappa2 = 2.3;
    return m;
  }
  if (name == "GTR" || name == "GTR+I") {
    const bool invar = name == "GTR+I";
    auto m = std::make_unique<TGTRModel>(invar, 0, 1);
    if (invar) m->InitParamsFromSeqs(seqs);
    m->SetFreqs(kFreq[0], kFreq[1], kFreq[2], kFreq[3]);
    m->SubstRate = {3.5, 4.2, 0.8, 1.3, 0.6, 1.0};
    m->SetRates(3.5, 4.2, 0.8, 1.3, 0.6, 1.0);
    m->Invar = invar ? 0.15 : 0.0;
    return m;
  }
  const bool plusF = name.size() > 2 && name.compare(name.size() - 2, 2, "+F") == 0;
  auto m = ProteinModel(plusF ? name.substr(0, name.size() - 2) : name, plusF);
  if (plusF) m->InitParamsFromSeqs(seqs);
  return m;
}

Extended LogLikelihoodOnTree(const TMLSeqData& data, const std::string& newick,
                             TGammaRateVariationModel& model) {
  model.ParamsReady = true;
  auto td = TreeFromNewick(newick, data.Names);
  TMLTree tree(data.Seqs, *td, model, false);
  tree.Initialize(false, true);
  return tree.LogLikelihood;
}

TEST(SubstitutionModelPeers, FixedParameterLogLikelihoodsEqualIQTree) {
  int compared = 0;
  for (const TPeerRow& row : PeerRows()) {
    if (row.Kind != "lnl" || row.Model == "HKY-optimised-kappa") continue;
    const TMLSeqData data = ReadAlignment(row.Alignment);
    auto model = RowModel(row.Model, data.Seqs);
    ASSERT_TRUE(model) << row.Model;
    const Extended lnL = LogLikelihoodOnTree(data, TreeFor(row.Alignment), *model);
    const double peer = std::stod(row.Value);
    EXPECT_NEAR(lnL, peer, 1e-6 * std::fabs(peer)) << row.Model;
    ++compared;
  }
  // TN93, GTR, GTR+I and the eight protein models plain and +F.
  EXPECT_EQ(compared, 19);
}

TEST(SubstitutionModelPeers, OptimisedKappaOnAFixedTreeAgreesWithBaseml) {
  double peerKappa = 0, peerLnL = 0;
  for (const TPeerRow& row : PeerRows()) {
    if (row.Kind == "kappa") peerKappa = std::stod(row.Value);
    if (row.Model == "HKY-optimised-kappa") peerLnL = std::stod(row.Value);
  }
  ASSERT_GT(peerKappa, 0);
  const TMLSeqData data = ReadMLPhylip("sim12.phy");
  // From the data's start value, and from far above the best ratio, where the likelihood is convex in it.
  for (const Extended start : {0.0, 30.0}) {
    SCOPED_TRACE(start);
    THKYModel model(false, 0, 1);
    auto td = TreeFromNewick(ReadNewick("sim12.nwk"), data.Names);
    TMLTree tree(data.Seqs, *td, model, false);
    tree.Initialize(true, true);
    if (start > 0) {
      model.Kappa = start;
      tree.ComputeAllProb();
      tree.SetLogLikelihood(tree.ComputeLogLikelihood());
    }
    model.OptimizeParameters(tree, nullptr);
    EXPECT_NEAR(model.Kappa, peerKappa, 5e-4 * peerKappa);
    EXPECT_NEAR(tree.LogLikelihood, peerLnL, 1e-6 * std::fabs(peerLnL));
  }
}

TEST(SubstitutionModelPeers, PairwiseDistancesEqualPhangorn) {
  std::map<std::string, std::vector<TPeerRow>> byModel;
  for (const TPeerRow& row : PeerRows())
    if (row.Kind == "dist") byModel[row.Alignment + " " + row.Model].push_back(row);
  ASSERT_EQ(byModel.size(), 8u);  // JC on DNA and seven protein models
  for (const auto& [key, rows] : byModel) {
    const TMLSeqData data = ReadAlignment(rows[0].Alignment);
    std::unique_ptr<TGammaRateVariationModel> model;
    if (rows[0].Model == "JC")
      model = std::make_unique<TJCModel>(false, 0, 1);
    else
      model = ProteinModel(rows[0].Model, false);
    const int n = data.Seqs.Count();
    TDistMatrixGuard D(n, true);
    ASSERT_TRUE(model->ComputeDistMatrix(data.Seqs, D.Get(), false)) << key;
    for (const TPeerRow& row : rows) {
      std::stringstream s(row.Value);
      std::string a, b, v;
      std::getline(s, a, ':');
      std::getline(s, b, ':');
      std::getline(s, v, ':');
      const int i = data.Names.IndexOf(a), j = data.Names.IndexOf(b);
      ASSERT_TRUE(i >= 0 && j >= 0) << row.Value;
      const double peer = std::stod(v);
      EXPECT_EQ(D[i][j], D[j][i]);
      if (std::fabs(D[i][j] - peer) <= 1e-4 * peer) continue;
      // Where the pair likelihood is flat (mtREV24 beyond 3 substitutions per site) the peer's line search
      // stops within its own tolerance: there the engine's distance must be the better maximum.
      TExtMatrix F(model->NoOfStates);
      model->CountPairFreqs(data.Seqs, i, j, F);
      EXPECT_GE(model->PairLogLikelihood(F, false, D[i][j]), model->PairLogLikelihood(F, false, peer))
          << key << " " << a << " " << b;
      EXPECT_NEAR(D[i][j], peer, 1e-3 * peer) << key << " " << a << " " << b;
    }
  }
}

// phangorn's chloroplast proteins (19 x 5,144, r-cran-phangorn) on a fixed topology: every protein model,
// with and without four gamma categories, reaches IQ-TREE's maximum (at most 0.001 below it) and its gamma
// shape. The peer's category rates are the exact means, injected here in place of the tabulated ones.
TEST(SubstitutionModelPeers, ProteinModelFitsToRealDataEqualIQTree) {
  struct TExactRates {
    TExactRates() : Saved(SetGammaCategoryRatesSource(ExactGammaCategoryRates)) {}
    ~TExactRates() { SetGammaCategoryRatesSource(Saved); }
    TGammaCategoryRatesSource Saved;
  } exact;
  const TMLSeqData data = ReadMLPhylip("../mlmodels/chloroplast.phy");
  const auto td = TreeFromNewick(ReadNewick("../mlmodels/chloroplast.nwk"), data.Names);
  std::ifstream in(test::DataPath("mlmodels/chloroplast_peers.tsv"));
  std::string line;
  std::getline(in, line);
  int compared = 0;
  while (std::getline(in, line)) {
    std::stringstream s(line);
    std::string name, lnl, alpha;
    std::getline(s, name, '\t');
    std::getline(s, lnl, '\t');
    std::getline(s, alpha, '\t');
    SCOPED_TRACE(name);
    const bool gamma = name.size() > 3 && name.compare(name.size() - 3, 3, "+G4") == 0;
    std::string base = gamma ? name.substr(0, name.size() - 3) : name;
    if (base == "mtREV") base = "mtREV24";
    auto model = ProteinModel(base, false, gamma ? 4 : 1);
    ASSERT_TRUE(model);
    TMLTree tree(data.Seqs, *td, *model, false);
    tree.SetNoOfThreads(4);
    tree.Initialize(true, true);
    ASSERT_TRUE(tree.Optimize(nullptr, "", true));
    const double peer = std::stod(lnl);
    EXPECT_NEAR(tree.LogLikelihood, peer, 0.01);
    // The fit climbs the ridge of the gamma shape and the tree's scale to the top, not to a few thousandths
    // below it.
    EXPECT_GT(tree.LogLikelihood, peer - 0.001);
    if (gamma) EXPECT_NEAR(model->Gamma, std::stod(alpha), 1e-3);
    ++compared;
  }
  EXPECT_EQ(compared, 16);
}

}  // namespace
}  // namespace kest
