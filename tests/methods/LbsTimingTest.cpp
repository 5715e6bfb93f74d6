// Divergence times by little bootstraps on the clock-like alignment that phangorn simulated on a seeded
// tree (tests/data/mlclock/simulate.R): replicates fitted by the likelihood engine to up-sampled weights of
// subsamples, dated once on their mean branch lengths and one by one into the time tree, beside a
// full-data RizIvoz likelihood run of the same tree.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "analysis/AnalysisInfo.h"
#include "analysis/AnalysisSummary.h"
#include "divtime/RizIvozComputer.h"
#include "methods/LittleBootstrapMLThread.h"
#include "methods/LittleBootstrapsVaduzaze.h"
#include "methods/RizIvozMLThreads.h"
#include "ml/analyzer/MLTreeAnalyzer.h"
#include "ml/tree/MLTree.h"
#include "support/TestSupport.h"
#include "support/TreeClades.h"
#include "tree/TreeData.h"
#include "tree/TreeList.h"

namespace kest {
namespace {

std::string ReadText(const std::string& file) {
  std::ifstream in(test::DataPath(file));
  std::stringstream s;
  s << in.rdbuf();
  std::string t = s.str();
  while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
  return t;
}

// clock8 under HKY with t06 and t03 as the outgroup, as the dating launcher hands it over.
struct TClockRun {
  explicit TClockRun(TDistTreeDlgOption op) {
    std::ifstream in(test::DataPath("mlclock/clock8.phy"));
    int n = 0, m = 0;
    in >> n >> m;
    for (int i = 0; i < n; ++i) {
      std::string name, seq;
      in >> name >> seq;
      Names.Add(name);
      Seqs.Add(seq);
    }
    Info.MyDistPack = std::make_unique<TDistPack>();
    Info.MyDistPack->AddType(gdOneNuc);
    Info.MyDistPack->AddType(gdHKY);
    Info.MyTreePack = std::make_unique<TTreePack>();
    Info.MyTreePack->AddType(ttUserTree);
    Info.MyUserNewickTree = ReadText("mlclock/clock8.nwk");
    Info.InitialUsrOperation = op;
    Info.MySeqStrings = &Seqs;
    Info.MyOtuNames.Assign(Names);
    Info.NoOfSeqs = n;
    Info.NoOfSites = m;
    Info.NumberOfThreads = 1;
    Info.MLSearchFilter = -1;
    Info.AnalysisSummary = std::make_unique<TAnalysisSummary>();
    auto trees = std::make_unique<TTreeList>();
    if (!trees->ImportFromNewick(Info.MyUserNewickTree, &Names)) ADD_FAILURE() << "unreadable tree";
    trees->MarkOutgroupOtu("t06");
    trees->MarkOutgroupOtu("t03");
    Info.SetMyOriTreeList(std::move(trees));
  }
  TStringList Names, Seqs;
  TAnalysisInfo Info;
};

bool InOutgroup(const std::string& clade) {
  return clade.find("t06") != std::string::npos || clade.find("t03") != std::string::npos;
}

// Clade key -> node index of a computer's work tree, ingroup clades only.
std::map<std::string, int32_t> IngroupNodes(const TRizIvozComputer& c, const TStringList& names) {
  std::map<std::string, int32_t> nodes;
  const int32_t n = c.WorkTree->NoOfOTUs();
  for (int32_t k = n; k < 2 * n - 1; ++k) {
    const std::string key = test::CladeKey(*c.WorkTree, k, names);
    if (!InOutgroup(key)) nodes[key] = k;
  }
  return nodes;
}

nlohmann::json DendroPyAges(const std::string& newick) {
  const auto file = test::MakeTempDir("lbsnwk") / "time.nwk";
  std::ofstream(file) << newick << "\n";
  const std::string python = std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
  const std::string cmd =
      python + " '" + test::DataPath("lbs/read_newick_ages.py").string() + "' '" + file.string() + "' 2>&1";
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return nlohmann::json();
  char buf[4096];
  for (size_t k; (k = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, k);
  if (pclose(p) != 0) {
    ADD_FAILURE() << "DendroPy failed (python3-dendropy of scripts/deps.txt): " << out;
    return nlohmann::json();
  }
  return nlohmann::json::parse(out);
}

TEST(LbsTiming, MeanLengthsAndReplicatesDateInsideTheFullDataIntervals) {
  // The full-data RizIvoz likelihood run: its intervals are the yardstick.
  TClockRun full(dtdoRizIvozML);
  TRizIvozMLThread reference(nullptr);
  reference.SetAnalysisInfo(&full.Info);
  reference.OptimizeParams = true;
  reference.Start();
  reference.WaitFor();
  ASSERT_TRUE(reference.Success()) << reference.GetMessagesText();
  ASSERT_TRUE(full.Info.MyMLAnalyzer && full.Info.MyMLAnalyzer->MLTree &&
              full.Info.MyMLAnalyzer->MLTree->RizIvozComputer);
  const TRizIvozComputer& peer = *full.Info.MyMLAnalyzer->MLTree->RizIvozComputer;
  const auto peerNodes = IngroupNodes(peer, full.Names);
  ASSERT_EQ(peerNodes.size(), 5u);

  TClockRun run(dtdoLbsTiming);
  TAnalysisInfo& info = run.Info;
  info.IsSubsampling = true;
  info.UseAdaptiveNumSamples = info.UseAdaptiveRepsPerSample = info.UseAdaptivePercentageOfSites = false;
  info.MaxNumBootstrapSubSamples = info.NumSubSamples = 4;
  info.NumRepsPerSubSample = info.MaxNumRepsPerSubSample = 10;
  info.PercentSitesPerSubSample = 50;
  TLittleBootstrapMLThread t(info);
  t.Seed = 11;
  EXPECT_EQ(t.GetThreadName(), "SU timing estimation");
  ASSERT_TRUE(t.Start());
  t.WaitFor();
  ASSERT_TRUE(t.Success()) << t.GetMessagesText();
  EXPECT_EQ(t.ReplicatesDone(), 40);
  EXPECT_EQ(t.BlenVarianceHistory.size(), 4u);
  bool logged = false;
  for (const auto& l : t.RunLog().Lines())
    logged |= l.find("Calculating mean variance for sample 4") != std::string::npos;
  EXPECT_TRUE(logged);

  // The time tree of the mean branch lengths first, the tree of mean lengths with their errors behind it.
  ASSERT_TRUE(info.MyOriTreeList && info.MyOriTreeList->Count() == 2);
  const TTreeData& lengths = (*info.MyOriTreeList)[1];
  EXPECT_TRUE(lengths.isSE());
  int withError = 0;
  for (int32_t j = 0; j < 2 * 8 - 2; ++j) withError += lengths.GetSE(j) > 0;
  EXPECT_GE(withError, 10);
  ASSERT_TRUE(info.MyRizIvozComputer.get());
  ASSERT_TRUE(info.MyNodeTimesLines && info.MyNodeTimesLines->Count() > 0);
  ASSERT_TRUE(info.NexusExport && info.NexusExport->Count() > 0);
  const TRizIvozComputer& dated = *info.MyRizIvozComputer.get();
  const auto datedNodes = IngroupNodes(dated, run.Names);
  ASSERT_EQ(datedNodes.size(), 5u);
  for (const auto& [clade, k] : datedNodes) {
    const int32_t w = peerNodes.at(clade);
    const double h = dated.GetNodeHeight(k);
    EXPECT_GE(h, peer.GetNodeMinHeight(w)) << clade;
    EXPECT_LE(h, peer.GetNodeMaxHeight(w)) << clade;
    EXPECT_LE(dated.GetNodeMinHeight(k), h + 1e-12) << clade;
    EXPECT_GE(dated.GetNodeMaxHeight(k), h - 1e-12) << clade;
  }

  // Every replicate dated on its own: pooled times inside their intervals and the full-data ones.
  const TLittleBootstrapsVaduzaze* datedTree = t.DatedTree();
  ASSERT_TRUE(datedTree);
  EXPECT_EQ(datedTree->ReplicateVaduzazes.size(), 4u);
  for (const auto& list : datedTree->ReplicateVaduzazes) EXPECT_EQ(list->GetCount(), 10);
  // One tree shape pools every clade over the same replicates: no ancestor averages younger, nothing is
  // smoothed, the times are the pooled ones and the caption says so.
  EXPECT_FALSE(datedTree->IsSmoothed);
  std::string notes;
  datedTree->GetCaptionNotes(notes);
  EXPECT_NE(notes.find("Note: times and confidence intervals were estimated by applying the Rizivoz"),
            std::string::npos)
      << notes;
  const TTreeData& timeRef = (*info.MyOriTreeList)[0];
  std::map<std::string, double> times;
  for (int32_t v = 8; v < 2 * 8 - 1; ++v) {
    const std::string clade = test::CladeKey(timeRef, v, run.Names);
    if (InOutgroup(clade)) continue;
    const double mean = datedTree->NodeTime(v);
    times[clade] = mean;
    EXPECT_DOUBLE_EQ(mean, datedTree->PooledTimes[static_cast<size_t>(v)]) << clade;
    EXPECT_LE(datedTree->LowerTime(v), mean + 1e-12) << clade;
    EXPECT_GE(datedTree->UpperTime(v), mean - 1e-12) << clade;
    const int32_t w = peerNodes.at(clade);
    EXPECT_GE(mean, peer.GetNodeMinHeight(w)) << clade;
    EXPECT_LE(mean, peer.GetNodeMaxHeight(w)) << clade;
  }
  ASSERT_EQ(times.size(), 5u);

  // Its Newick text, read by DendroPy, has these times as node ages.
  const nlohmann::json ages = DendroPyAges(datedTree->GetNewick(false));
  ASSERT_EQ(ages.size(), times.size()) << datedTree->GetNewick(false);
  for (const auto& node : ages) {
    const std::string clade = node["clade"].get<std::string>();
    ASSERT_TRUE(times.count(clade)) << clade;
    // Lengths go out with seven decimals.
    EXPECT_NEAR(node["age"].get<double>(), times.at(clade), 5e-7) << clade;
  }
}

}  // namespace
}  // namespace kest
