#include "results/MLAncStateSource.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "ml/MLTreeTestData.h"
#include "ml/analyzer/MLTreeAnalyzer.h"
#include "ml/models/HKYModel.h"
#include "results/FastaRecords.h"
#include "tree/TreeData.h"

namespace kest::test {
namespace {

// The engine's own marginal probabilities on the seeded 6-taxon fixture (tests/data/ancml: JC69, branch
// lengths as given) go through the likelihood exporter: they equal phangorn's, and the most probable
// sequences equal PAML baseml's marginal reconstruction, nodes matched by the taxa around them.
TEST(MLAnalyzerAncStateSource, EngineStatesThroughTheExporterEqualThePeers) {
  std::ifstream phy(DataPath("ancml/ml6.phy"));
  int n = 0, sites = 0;
  phy >> n >> sites;
  TStringList names, seqs;
  for (int i = 0; i < n; ++i) {
    std::string name, seq;
    phy >> name >> seq;
    names.Add(name);
    seqs.Add(seq);
  }
  std::ifstream tre(DataPath("ancml/ml6.tre"));
  std::string newick;
  std::getline(tre, newick);
  auto model = std::make_unique<TJCModel>(false, 0, 1);
  model->InitParamsFromSeqs(seqs);
  model->ParamsReady = true;
  TMLTreeAnalyzer a(std::make_unique<TStringList>(seqs), TreeFromNewick(newick, names), std::move(model));
  a.MLTree = std::make_unique<TMLTree>(*a.Seqs, *a.InitTree, *a.Model, false);
  a.MLTree->SetNoOfThreads(1);
  a.MLTree->Initialize(false, true);

  std::vector<std::string> nameList;
  for (int i = 0; i < n; ++i) nameList.push_back(names[i]);
  TMLAnalyzerAncStateSource source(a, nameList);
  const auto tree = source.TreeData();
  const TTreeDataAncView view(*tree, nameList);
  TMLAncestralStatesExporter e(source, view, "");

  // The taxa below each node of the engine's tree, and which node a peer's key (the taxa below the node
  // in the peer's rooting) stands for: the one that has the key's complement on one side.
  std::vector<std::set<std::string>> below(static_cast<size_t>(2 * n - 1));
  for (int i = 0; i < n; ++i) below[static_cast<size_t>(i)] = {names[i]};
  for (int k = 0; k < n - 1; ++k) {
    const TNodeInfo p = tree->GetNode(k);
    auto& s = below[static_cast<size_t>(n + k)];
    s = below[static_cast<size_t>(p.des1)];
    s.insert(below[static_cast<size_t>(p.des2)].begin(), below[static_cast<size_t>(p.des2)].end());
  }
  const int root = 2 * n - 2;
  auto nodeOfKey = [&](const std::string& key) {
    std::set<std::string> inKey, rest;
    std::stringstream in(key);
    for (std::string t; std::getline(in, t, ',');) inKey.insert(t);
    for (int i = 0; i < n; ++i)
      if (!inKey.count(names[i])) rest.insert(names[i]);
    for (int v = n; v < root; ++v) {
      const TNodeInfo p = tree->GetNode(v - n);
      std::set<std::string> up = below[static_cast<size_t>(root)];
      for (const auto& x : below[static_cast<size_t>(v)]) up.erase(x);
      if (!rest.empty() && (below[static_cast<size_t>(p.des1)] == rest ||
                            below[static_cast<size_t>(p.des2)] == rest || up == rest))
        return v;
    }
    return -1;
  };
  struct TRow {
    std::string Key;
    int Site;
    double P[4];
  };
  std::vector<TRow> rows;
  std::ifstream probs(DataPath("ancml/ml6.phangorn.prob.txt"));
  for (TRow r; probs >> r.Key >> r.Site >> r.P[0] >> r.P[1] >> r.P[2] >> r.P[3];) rows.push_back(r);
  std::map<std::string, int> nodeOf;
  std::set<int> used;
  for (const TRow& r : rows)
    if (!nodeOf.count(r.Key) && (nodeOf[r.Key] = nodeOfKey(r.Key)) >= 0) used.insert(nodeOf[r.Key]);
  // The peer's base node: the one internal node (not the root) that no other key names.
  for (auto& [k, v] : nodeOf)
    for (int u = n; u < root && v < 0; ++u)
      if (!used.count(u)) v = u;
  ASSERT_EQ(nodeOf.size(), 4u);
  int compared = 0;
  for (const TRow& r : rows) {
    const int v = nodeOf.at(r.Key);
    ASSERT_GE(v, 0) << r.Key;
    ASSERT_TRUE(e.LoadStates(r.Site, v)) << r.Key;
    const std::map<std::string, double> peer{{"A", r.P[0]}, {"C", r.P[1]}, {"G", r.P[2]}, {"T", r.P[3]}};
    ASSERT_EQ(e.States().size(), 4u);
    for (const auto& x : e.States()) EXPECT_NEAR(x.Prob, peer.at(x.Name), 1e-9) << r.Key << " " << r.Site;
    ++compared;
  }
  EXPECT_EQ(compared, 4 * sites);

  const auto lines = e.GetFastaStrings(false);
  auto records = FastaRecords(*lines);
  std::ifstream baseml(DataPath("ancml/ml6.baseml.txt"));
  int sequences = 0;
  for (std::string clade, seq; baseml >> clade >> seq; ++sequences) {
    const int v = nodeOf.at(clade);
    const std::string name = "Node_" + std::to_string(v + 1) + "_" + source.ParentOfLabel(v);
    ASSERT_TRUE(records.count(name)) << name;
    EXPECT_EQ(records[name], seq) << clade;
  }
  EXPECT_EQ(sequences, 4);
}

}  // namespace
}  // namespace kest::test
