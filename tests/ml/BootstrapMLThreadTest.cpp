// The likelihood bootstrap: replicate weights, supports beside IQ-TREE's, thread counts, the replicate rows,
// the adaptive cap and a stop after some replicates.
#include "ml/threads/BootstrapMLThread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <numeric>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/AnalysisInfo.h"
#include "analysis/AnalysisSettings.h"
#include "analysis/AnalysisSummary.h"
#include "core/PascalRtl.h"
#include "ml/MLTreeTestData.h"
#include "ml/analyzer/MLTreeAnalyzer.h"
#include "ml/tree/MLTree.h"
#include "tree/PartitionList.h"
#include "tree/TreeData.h"
#include "tree/TreeList.h"

namespace kest {
namespace {

using test::ReadMLPhylip;

// The models of the runs: HKY for speed, GTR+G4 beside IQ-TREE's run on simulated data, and the likelihood
// dialog's default (Tamura-Nei, uniform rates) beside the peers on real data.
enum class TBootModel { HKY, GTRGamma, TamuraNei };

// An analysis of the first taxa and sites of a fixture.
struct TBootRun {
  TBootRun(const std::string& file, int32_t taxa, int32_t sites, int32_t threads,
           TBootModel model = TBootModel::HKY) {
    const TMLSeqData all = ReadMLPhylip(file);
    for (int i = 0; i < std::min(taxa, all.Seqs.Count()); ++i) {
      Data.Names.Add(all.Names[i]);
      Data.Seqs.Add(sites > 0 ? all.Seqs[i].substr(0, static_cast<size_t>(sites)) : all.Seqs[i]);
    }
    Info.MyDistPack = std::make_unique<TDistPack>();
    const bool gtr = model == TBootModel::GTRGamma;
    Info.MyDistPack->AddType(gdOneNuc);
    Info.MyDistPack->AddType(gtr ? gdREV : model == TBootModel::TamuraNei ? gdTamuraNei : gdHKY);
    if (gtr) {
      Info.MyDistPack->AddType(gdGamma);
      Info.MyDistPack->NoOfGammaCats = 4;
    }
    Info.MyTreePack = std::make_unique<TTreePack>();
    Info.MySeqStrings = &Data.Seqs;
    Info.MyOtuNames.Assign(Data.Names);
    Info.NoOfSeqs = Data.Seqs.Count();
    Info.NoOfSites = static_cast<int32_t>(Data.Seqs[0].size());
    Info.NumberOfThreads = threads;
    Info.MLSearchFilter = -1;
    Info.AnalysisSummary = std::make_unique<TAnalysisSummary>();
    auto threshold = std::make_unique<TFloatAnalysisSetting>(0);
    threshold->FValue = 0;
    Info.MySettings.emplace_back("Threshold", std::move(threshold));
    Partitions = std::make_unique<TPartitionList>(Info.NoOfSeqs, 1000, false);
  }
  template <class TThread>
  void Run(TThread& thread, int32_t reps, bool adaptive = false) {
    thread.MLAnalysisInfo = &Info;
    thread.ComputeDataCoverage = false;
    thread.Seed = 1;
    thread.NoOfBootReps = reps;
    thread.Adaptive = adaptive;
    thread.PartitionList = Partitions.get();
    ASSERT_TRUE(thread.Start());
    thread.WaitFor();
    ASSERT_TRUE(thread.Success()) << thread.GetMessagesText();
  }
  const TTreeData& Result() const { return (*Info.MyOriTreeList)[0]; }
  // Support count and standard deviation of every branch of the result, by split.
  std::map<std::string, std::pair<double, double>> Supports() const {
    std::map<std::string, std::pair<double, double>> s;
    const TTreeData& t = Result();
    const int32_t n = t.NoOfOTUs();
    for (int32_t i = n; i <= 2 * n - 3; ++i) s[Split(t, i)] = {t.GetStats(i), t.GetStdDev(i)};
    return s;
  }
  // The taxa on the side of node i's branch that lacks the first taxon, sorted, comma-separated.
  std::string Split(const TTreeData& t, int32_t i) const {
    std::set<std::string> below;
    Collect(t, i, below);
    std::set<std::string> side;
    if (below.count(Data.Names[0])) {
      for (int k = 0; k < Data.Names.Count(); ++k)
        if (!below.count(Data.Names[k])) side.insert(Data.Names[k]);
    } else {
      side = below;
    }
    std::string text;
    for (const auto& x : side) text += (text.empty() ? "" : ",") + x;
    return text;
  }
  void Collect(const TTreeData& t, int32_t i, std::set<std::string>& out) const {
    const int32_t n = t.NoOfOTUs();
    if (i < n) {
      out.insert(Data.Names[i]);
      return;
    }
    Collect(t, t.GetNode(i - n).des1, out);
    Collect(t, t.GetNode(i - n).des2, out);
  }

  TMLSeqData Data;
  TAnalysisInfo Info;
  std::unique_ptr<TPartitionList> Partitions;
};

// Records every status row; stops the run when the replicate row reaches a given text.
class TWatchedBootstrap : public TBootstrapMLThread {
 public:
  TWatchedBootstrap() : TBootstrapMLThread(nullptr) {}
  void UpdateRunStatusInfo(const std::string& name, const std::string& value) override {
    if (name == "Replicate No.  ") {
      Replicates.push_back(value);
      if (value == StopAt) Terminate();
    }
    TBootstrapMLThread::UpdateRunStatusInfo(name, value);
  }
  std::vector<std::string> Replicates;
  std::string StopAt;
};

// Copies the original tree's L1 vectors and log likelihood as the replicates are about to start, and
// notes whether they are still held at the first replicate.
class TOriginalWatch : public TBootstrapMLThread {
 public:
  TOriginalWatch() : TBootstrapMLThread(nullptr) {}
  void UpdateRunStatusInfo(const std::string& name, const std::string& value) override {
    const TMLTree* t = Analyzer ? Analyzer->MLTree.get() : nullptr;
    if (t && value == "Bootstrapping ML tree") {
      LnL = t->LogLikelihood;
      Vectors = InternalL1(*t);
    }
    if (t && name == "Replicate No.  " && Replicates++ == 0)
      for (const auto& v : t->Node) HeldAtFirst = HeldAtFirst || (v && !v->IsOTU() && !v->L1.IsNil());
    TBootstrapMLThread::UpdateRunStatusInfo(name, value);
  }
  static std::vector<std::vector<double>> InternalL1(const TMLTree& t) {
    std::vector<std::vector<double>> all;
    for (const auto& v : t.Node) {
      if (!v || v->IsOTU() || v->L1.IsNil()) continue;
      const double* d = v->L1.At(0, 0);
      all.emplace_back(d, d + (v->L1.Count() + 1) * v->L1.ConfigStride());
    }
    return all;
  }
  Extended LnL = 0;
  std::vector<std::vector<double>> Vectors;
  int32_t Replicates = 0;
  bool HeldAtFirst = false;
};

// The replicates need only the original's sequences and model: its tree's vectors are freed while they run
// and made again after, as they were.
TEST(BootstrapML, TheOriginalTreeHoldsNoVectorsWhileTheReplicatesRunAndTheSameAfter) {
  // One after another on one thread; side by side on four.
  for (int32_t threads : {1, 4}) {
    SCOPED_TRACE(threads);
    TBootRun run("sim12.phy", 10, 300, threads);
    TOriginalWatch thread;
    run.Run(thread, 4);
    ASSERT_FALSE(thread.Vectors.empty());
    EXPECT_GT(thread.Replicates, 0);
    EXPECT_FALSE(thread.HeldAtFirst);
    const TMLTree& t = *thread.Analyzer->MLTree;
    EXPECT_EQ(t.LogLikelihood, thread.LnL);
    EXPECT_EQ(TOriginalWatch::InternalL1(t), thread.Vectors);
  }
}

TEST(BootstrapML, EveryReplicatesWeightsSumToTheSites) {
  std::vector<int32_t> a, b;
  for (int32_t sites : {1, 7, 1000}) {
    for (int32_t k : {0, 1, 499}) {
      SCOPED_TRACE(sites * 1000 + k);
      TBootstrapMLThread::DrawWeights(42, k, sites, a);
      ASSERT_EQ(a.size(), static_cast<size_t>(sites) + 1);
      EXPECT_EQ(a[0], 0);
      EXPECT_EQ(std::accumulate(a.begin(), a.end(), 0), sites);
      TBootstrapMLThread::DrawWeights(42, k, sites, b);
      EXPECT_EQ(a, b) << "a replicate's weights follow from the seed and its number alone";
    }
  }
  TBootstrapMLThread::DrawWeights(42, 0, 1000, a);
  TBootstrapMLThread::DrawWeights(42, 1, 1000, b);
  EXPECT_NE(a, b);
  TBootstrapMLThread::DrawWeights(43, 0, 1000, b);
  EXPECT_NE(a, b);
}

TEST(BootstrapML, TheSameSupportsWithOneOrEightThreads) {
  std::vector<std::map<std::string, std::pair<double, double>>> runs;
  for (int32_t threads : {1, 8}) {
    TBootRun run("sim12.phy", 10, 300, threads);
    run.Info.MyTreePack->AddType(ttSPRFast);
    TBootstrapMLThread thread(nullptr);
    run.Run(thread, 12);
    EXPECT_EQ(thread.CompletedReplicates(), 12);
    runs.push_back(run.Supports());
  }
  EXPECT_EQ(runs[0], runs[1]);
  // Not every branch is certain on 300 sites: the runs carry information.
  EXPECT_TRUE(std::any_of(runs[0].begin(), runs[0].end(), [](const auto& s) { return s.second.first < 12; }));
}

// Counted apart from the partition list: each branch of the result shows how many replicate trees hold its
// split. The root's child beside a taxon stands for no split (its side is the taxon alone) and shows 0.
TEST(BootstrapML, EachSupportCountsTheReplicateTreesWithItsSplit) {
  TBootRun run("sim12.phy", 12, 200, 4);
  TBootstrapMLThread thread(nullptr);
  run.Run(thread, 12);
  const TTreeData& r = run.Result();
  const int32_t n = r.NoOfOTUs();
  std::map<std::string, int32_t> held;
  for (const auto& t : thread.ReplicateTrees) {
    std::set<std::string> splits;
    for (int32_t i = n; i <= 2 * n - 3; ++i) splits.insert(run.Split(*t, i));
    for (const auto& s : splits) ++held[s];
  }
  const TNodeInfo root = r.GetNode(n - 2);
  int32_t uncertain = 0, besideTaxon = 0;
  for (int32_t i = n; i <= 2 * n - 3; ++i) {
    const std::string split = run.Split(r, i);
    SCOPED_TRACE(split);
    const bool rootChild = root.des1 == i || root.des2 == i;
    if (rootChild && std::min(root.des1, root.des2) < n) {
      ++besideTaxon;
      EXPECT_EQ(r.GetStats(i), 0);
      continue;
    }
    EXPECT_EQ(r.GetStats(i), held[split]);
    uncertain += held[split] < 12;
  }
  EXPECT_GT(uncertain, 0) << "some splits are not in every replicate: a swap of supports would show";
  EXPECT_EQ(besideTaxon, 1) << "the fixture's root sits beside a taxon";
}

// Every replicate tree by split, with its branch lengths (the leaves' too).
std::map<std::string, double> TreeBySplits(const TBootRun& run, const TTreeData& t) {
  std::map<std::string, double> s;
  for (int32_t i = 0; i <= 2 * t.NoOfOTUs() - 3; ++i) s[run.Split(t, i)] += t.GetBLen(i);
  return s;
}

TEST(BootstrapML, ReplicatesSearchedSideBySideEndOnTheTreesOfOneAfterAnother) {
  std::vector<std::vector<std::map<std::string, double>>> runs;
  // One after another on all threads; three at once on one thread each, a queue of ten.
  for (int32_t atOnce : {1, 3}) {
    TBootRun run("sim12.phy", 10, 300, 3);
    run.Info.MyTreePack->AddType(ttSPRFast);
    TBootstrapMLThread thread(nullptr);
    thread.ReplicatesAtOnce = atOnce;
    run.Run(thread, 10);
    ASSERT_EQ(thread.ReplicateTrees.size(), 10u);
    runs.emplace_back();
    for (const auto& t : thread.ReplicateTrees) runs.back().push_back(TreeBySplits(run, *t));
  }
  for (size_t k = 0; k < runs[0].size(); ++k) {
    SCOPED_TRACE(k);
    ASSERT_EQ(runs[0][k].size(), runs[1][k].size());
    for (auto a = runs[0][k].begin(), b = runs[1][k].begin(); a != runs[0][k].end(); ++a, ++b) {
      ASSERT_EQ(a->first, b->first);
      EXPECT_NEAR(a->second, b->second, 1e-9) << a->first;
    }
  }
  EXPECT_NE(runs[0][0], runs[0][1]) << "replicates differ from each other";
}

// Beside IQ-TREE's 100 replicates (tests/data/mlboot/run_iqtree.sh) on 20 taxa x 1,000 sites, with the
// dialog's start (NJ and parsimony): from NJ alone the replicates' searches end lower and two splits lose a
// quarter of their support. Each support is a count of 100 in both programs, so they may differ by three
// standard deviations of the difference of two such counts. Kept out of the suite: bench/ml_boot_vs_iqtree.sh
// runs it and keeps the table.
TEST(BootstrapML, DISABLED_SupportsBesideIQTree) {
  TBootRun run("../mlboot/boot20.phy", 20, 0, 8, TBootModel::GTRGamma);
  run.Info.MyTreePack->AddType(ttSPRFast);
  run.Info.MLInitialTreeOption = 4;
  TBootstrapMLThread thread(nullptr);
  run.Run(thread, 100);
  const auto supports = run.Supports();
  std::ifstream in(test::DataPath("mlboot/iqtree_supports.tsv"));
  std::string line;
  int compared = 0;
  std::printf("%-60s %8s %8s\n", "split", "IQ-TREE", "ours");
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const size_t tab = line.find('\t');
    const auto it = supports.find(line.substr(0, tab));
    const double peer = std::stod(line.substr(tab + 1));
    if (it == supports.end()) {
      std::printf("%-60s %8.0f %8s\n", line.substr(0, tab).c_str(), peer, "-");
      continue;
    }
    ++compared;
    std::printf("%-60s %8.0f %8.0f +- %.1f\n", it->first.c_str(), peer, it->second.first, it->second.second);
    const double p = peer / 100;
    EXPECT_NEAR(it->second.first, peer, std::max(2.0, 300 * std::sqrt(2 * p * (1 - p) / 100))) << it->first;
  }
  EXPECT_GE(compared, 12);
}

// A peer's replicate frequency of every split it saw (tests/data/mlboot/run_laurasiatherian.sh), in percent,
// and the splits of its own ML tree.
struct TPeerSupports {
  std::map<std::string, double> Percent;
  std::set<std::string> Own;
};

TPeerSupports ReadPeerSupports(const std::string& file) {
  TPeerSupports peer;
  std::ifstream in(test::DataPath(file));
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream row(line);
    std::string split;
    double percent = 0;
    int own = 0;
    row >> split >> percent >> own;
    peer.Percent[split] = percent;
    if (own) peer.Own.insert(split);
  }
  return peer;
}

// Laurasiatherian (47 x 3,179, from r-cran-phangorn) with the likelihood dialog's defaults (Tamura-Nei,
// uniform rates, the NJ/MP start, NNI) and 100 replicates, beside IQ-TREE 2's `-b 100` and phangorn's
// bootstrap.pml(optNni = TRUE) under the same model. Each support of our tree lies within three standard
// deviations of a difference of two counts of 100 of each peer's count of that split, and every split a
// peer's own tree holds with 70 or more is in ours. IQ-TREE's `-b 100 -fast` is printed beside them.
// Minutes long: BOOT_THREADS sets the threads (8).
TEST(BootstrapML, DISABLED_LaurasiatherianBesideIQTreeAndPhangorn) {
  const char* env = std::getenv("BOOT_THREADS");
  TBootRun run("../mlreal/laurasiatherian.phy", 47, 0, env ? std::atoi(env) : 8, TBootModel::TamuraNei);
  run.Info.MyTreePack->AddType(ttNNI);
  run.Info.MLInitialTreeOption = 4;
  TBootstrapMLThread thread(nullptr);
  run.Run(thread, 100);
  const auto ours = run.Supports();
  const TPeerSupports iq = ReadPeerSupports("mlboot/laurasiatherian_iqtree.tsv");
  const TPeerSupports ph = ReadPeerSupports("mlboot/laurasiatherian_phangorn.tsv");
  const TPeerSupports fast = ReadPeerSupports("mlboot/laurasiatherian_iqtree_fast.tsv");
  ASSERT_FALSE(iq.Own.empty());
  ASSERT_FALSE(ph.Own.empty());
  std::set<std::string> splits(iq.Own.begin(), iq.Own.end());
  splits.insert(ph.Own.begin(), ph.Own.end());
  for (const auto& kv : ours) splits.insert(kv.first);
  // A peer's frequency, starred where its own tree holds the split.
  auto cell = [](const TPeerSupports& p, const std::string& s) {
    const auto it = p.Percent.find(s);
    return Format("%5.0f%s", it == p.Percent.end() ? 0.0 : it->second, p.Own.count(s) ? "*" : " ");
  };
  std::printf("%-8s %-8s %-8s %-8s split (* in the peer's own tree)\n", "Kest", "IQ-TREE", "phangorn",
              "-fast");
  for (const auto& s : splits) {
    const auto it = ours.find(s);
    std::printf("%-8s %-8s %-8s %-8s %s\n",
                it == ours.end() ? "    -" : Format("%5.0f", it->second.first).c_str(), cell(iq, s).c_str(),
                cell(ph, s).c_str(), cell(fast, s).c_str(), s.c_str());
  }
  for (const TPeerSupports* peer : {&iq, &ph}) {
    SCOPED_TRACE(peer == &iq ? "IQ-TREE" : "phangorn");
    for (const auto& [split, s] : ours) {
      const auto it = peer->Percent.find(split);
      const double p = (it == peer->Percent.end() ? 0.0 : it->second) / 100;
      EXPECT_NEAR(s.first, 100 * p, std::max(2.0, 300 * std::sqrt(2 * p * (1 - p) / 100))) << split;
    }
    for (const auto& split : peer->Own)
      if (peer->Percent.at(split) >= 70) EXPECT_TRUE(ours.count(split)) << split << " is missing from ours";
  }
}

TEST(BootstrapML, AHundredReplicatesCountFromOneToAHundred) {
  // One after another, and four side by side.
  for (int32_t threads : {1, 4}) {
    SCOPED_TRACE(threads);
    TBootRun run("sim12.phy", 6, 120, threads);
    // A fixed number of replicates needs no stability threshold.
    run.Info.MySettings.clear();
    TWatchedBootstrap thread;
    run.Run(thread, 100);
    ASSERT_EQ(thread.Replicates.size(), 100u);
    EXPECT_EQ(thread.Replicates.front(), "1 of 100");
    EXPECT_EQ(thread.Replicates[41], "42 of 100");
    EXPECT_EQ(thread.Replicates.back(), "100 of 100");
    EXPECT_FALSE(thread.IsCancelled());
    EXPECT_NEAR(run.Partitions->GetTotalFrequency(), 100, 1e-9);
    // Counts of replicate trees (0..100) and the standard deviations of their truncated percentages.
    for (const auto& [split, s] : run.Supports()) {
      SCOPED_TRACE(split);
      EXPECT_GE(s.first, 0);
      EXPECT_LE(s.first, 100);
      EXPECT_NEAR(s.second, std::sqrt(s.first * (100 - s.first) / 100), 1e-9);
    }
  }
}

TEST(BootstrapML, AnAdaptiveRunThatNeverSettlesEndsAfter501Replicates) {
  // Four taxa of random letters: no branch is stable within a threshold of 0.
  TMLSeqData random;
  std::mt19937 g(5);
  const char* letters = "ATCG";
  for (int i = 0; i < 4; ++i) {
    std::string s;
    for (int j = 0; j < 24; ++j) s += letters[g() % 4];
    random.Names.Add("r" + std::to_string(i));
    random.Seqs.Add(s);
  }
  TBootRun run("sim12.phy", 4, 24, 1);
  run.Data = random;
  run.Info.MyOtuNames.Assign(random.Names);
  TWatchedBootstrap thread;
  run.Run(thread, TBootstrapMLThread::kAdaptiveStartReps, true);
  ASSERT_EQ(thread.Replicates.size(), 501u);
  EXPECT_EQ(thread.Replicates[24], "25 of 25");
  EXPECT_EQ(thread.Replicates[25], "25 - adaptive");
  EXPECT_EQ(thread.Replicates.back(), "500 - adaptive");
  EXPECT_EQ(thread.NoOfBootReps, 501);
  EXPECT_EQ(run.Info.MyBootReps, 501);
  EXPECT_EQ(thread.CompletedReplicates(), 501);
  const auto values = run.Info.AnalysisSummary->CalculatedValues();
  ASSERT_EQ(values.size(), 1u);
  EXPECT_NE(values[0].find("No. of Replicates"), std::string::npos);
  EXPECT_NE(values[0].find("501"), std::string::npos);
}

TEST(BootstrapML, AStopAfterSomeReplicatesGivesSupportsOutOfThose) {
  // One after another the stop comes before the eighth; side by side the three running may end first.
  for (int32_t threads : {1, 4}) {
    SCOPED_TRACE(threads);
    TBootRun run("sim12.phy", 8, 200, threads);
    TWatchedBootstrap thread;
    thread.StopAt = "8 of 20";
    run.Run(thread, 20);
    EXPECT_TRUE(thread.IsCancelled());
    const int32_t done = thread.CompletedReplicates();
    if (threads == 1) EXPECT_EQ(done, 7);
    EXPECT_GE(done, 7);
    EXPECT_LE(done, 10);
    EXPECT_EQ(run.Info.MyBootReps, done);
    EXPECT_NEAR(run.Partitions->GetTotalFrequency(), done, 1e-9);
    double most = 0;
    for (const auto& [split, s] : run.Supports()) {
      EXPECT_LE(s.first, done);
      most = std::max(most, s.first);
      const double p = std::trunc(100 * s.first / done);
      EXPECT_NEAR(s.second, std::sqrt(p * (100 - p) / done), 1e-9) << split;
    }
    EXPECT_EQ(most, done);
    const auto values = run.Info.AnalysisSummary->CalculatedValues();
    ASSERT_EQ(values.size(), 1u);
    EXPECT_NE(values[0].find(std::to_string(done)), std::string::npos);
  }
}

}  // namespace
}  // namespace kest
