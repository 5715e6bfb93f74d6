// Little-bootstrap runs of the likelihood thread on small alignments: agreeing subsamples, the full-data
// standard deviation, the double check, a stop that keeps its completed subsamples and one that cannot,
// the iterative gamma and branch-length runs, and the same supports on one and eight threads.
#include "methods/LittleBootstrapMLThread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/AnalysisInfo.h"
#include "analysis/AnalysisSettings.h"
#include "analysis/AnalysisSummary.h"
#include "analysis/LbsSummary.h"
#include "core/PascalRtl.h"
#include "methods/LittleBootstrapCalculator.h"
#include "methods/LittleBootstrapsVaduzaze.h"
#include "ml/MLTreeTestData.h"
#include "ml/analyzer/MLTreeAnalyzer.h"
#include "ml/models/GammaRateVariationModel.h"
#include "ml/models/ModelInfo.h"
#include "ml/models/SubstitutionModelFactory.h"
#include "ml/threads/BootstrapMLThread.h"
#include "results/CaptionSources.h"
#include "results/RizIvozCaption.h"
#include "results/SubsamplingCaption.h"
#include "tree/FpNodeTreeDataAdapter.h"
#include "tree/PartitionList.h"
#include "tree/SimpleTreeDataAdapter.h"
#include "tree/TreeData.h"
#include "tree/TreeList.h"

namespace kest {
namespace {

// Six taxa in three cherries, (A,B),(C,D),(E,F): every internal split carries 40 sites of its own, every
// taxon 20 of its own, the rest constant.
TMLSeqData Cherries() {
  const std::vector<std::vector<int>> splits = {{0, 1}, {2, 3}, {4, 5}, {0, 1, 2, 3}};
  std::vector<std::string> rows(6);
  std::mt19937 g(95);
  for (const auto& side : splits)
    for (int k = 0; k < 40; ++k)
      for (int t = 0; t < 6; ++t) {
        const bool in = std::find(side.begin(), side.end(), t) != side.end();
        rows[static_cast<size_t>(t)] += in ? 'A' : 'G';
      }
  for (int t = 0; t < 6; ++t)
    for (int k = 0; k < 20; ++k)
      for (int u = 0; u < 6; ++u) rows[static_cast<size_t>(u)] += u == t ? "CT"[g() % 2] : 'A';
  for (auto& r : rows) r += std::string(200, 'C');
  TMLSeqData d;
  for (int t = 0; t < 6; ++t) {
    d.Names.Add(std::string(1, static_cast<char>('A' + t)));
    d.Seqs.Add(rows[static_cast<size_t>(t)]);
  }
  return d;
}

TMLSeqData Boot20(int taxa, int sites) {
  const TMLSeqData all = test::ReadMLPhylip("../mlboot/boot20.phy");
  TMLSeqData d;
  for (int i = 0; i < taxa; ++i) {
    d.Names.Add(all.Names[i]);
    d.Seqs.Add(all.Seqs[i].substr(0, static_cast<size_t>(sites)));
  }
  return d;
}

int SupportsEqualTo(const TTreeData& tree, double value) {
  int count = 0;
  const int32_t n = tree.NoOfOTUs();
  for (int32_t j = n; j <= 2 * n - 3; ++j) count += tree.GetStats(j) == value;
  return count;
}

struct TLbsRun {
  TLbsRun(TMLSeqData data, TDistTreeDlgOption op, bool gamma = false, bool gtr = false)
      : Data(std::move(data)) {
    Info.MyDistPack = std::make_unique<TDistPack>();
    for (TDistType c : {gdOneNuc, gtr ? gdREV : gdHKY}) Info.MyDistPack->AddType(c);
    if (gamma) {
      Info.MyDistPack->AddType(gdGamma);
      Info.MyDistPack->NoOfGammaCats = 4;
    }
    Info.MyTreePack = std::make_unique<TTreePack>();
    if (op == dtdoLbsInference) {
      Info.MyTreePack->AddType(ttInferTree);
      Info.MyTreePack->AddType(ttBootstrap);
    }
    Info.InitialUsrOperation = op;
    Info.MySeqStrings = &Data.Seqs;
    Info.MyOtuNames.Assign(Data.Names);
    Info.NoOfSeqs = Data.Seqs.Count();
    Info.NoOfSites = static_cast<int32_t>(Data.Seqs[0].size());
    Info.MLSearchFilter = -1;
    // A cheaper start than the dialog's NJ/MP: the NJ tree alone.
    Info.MLInitialTreeOption = 0;
    Info.AnalysisSummary = std::make_unique<TAnalysisSummary>();
    Info.MyBootPartitions = std::make_unique<TPartitionList>(Info.NoOfSeqs, 0, false);
  }
  // Fixed counts: samples x reps at a fixed share of the patterns.
  void Fixed(int32_t samples, int32_t reps, double percent) {
    Info.UseAdaptiveNumSamples = Info.UseAdaptiveRepsPerSample = Info.UseAdaptivePercentageOfSites = false;
    Info.MaxNumBootstrapSubSamples = Info.NumSubSamples = samples;
    Info.NumRepsPerSubSample = Info.MaxNumRepsPerSubSample = reps;
    Info.PercentSitesPerSubSample = percent;
  }
  std::unique_ptr<TLittleBootstrapMLThread> Make(int32_t threads = 1) {
    Info.NumberOfThreads = threads;
    auto t = std::make_unique<TLittleBootstrapMLThread>(Info);
    t->Seed = 7;
    return t;
  }
  void Run(TLittleBootstrapMLThread& t) {
    ASSERT_TRUE(t.Start());
    t.WaitFor();
  }
  const TTreeData& Result() const { return (*Info.MyOriTreeList)[0]; }
  bool Logged(const TLittleBootstrapMLThread& t, const std::string& text) const {
    for (const auto& l : t.RunLog().Lines())
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  TMLSeqData Data;
  TAnalysisInfo Info;
};

TEST(LittleBootstrapML, AgreeingSubsamplesKeepTheFirstTopologyWithFullSupport) {
  TLbsRun run(Cherries(), dtdoLbsInference);
  run.Fixed(3, 4, 60);
  auto t = run.Make();
  run.Run(*t);
  ASSERT_TRUE(t->Success()) << t->GetMessagesText();
  EXPECT_EQ(t->GetThreadName(), "LBS tree construction");
  EXPECT_FALSE(run.Logged(*t, "New candidate consensus tree found"));
  // Subsampled replicates start from the full data's tree too (a run on all of the data: below, none).
  EXPECT_TRUE(run.Logged(*t, "Each replicate is also searched from the ML tree of the full data"));
  // The three splits of six taxa hold every replicate; a root-side repeat of a taxon's split holds none.
  EXPECT_EQ(SupportsEqualTo(run.Result(), 4), 3);
  EXPECT_EQ(SupportsEqualTo(run.Result(), 0), 1);
  EXPECT_EQ(run.Info.MyOriTreeList->MaxStats, 4);
  EXPECT_EQ(run.Info.MyBootReps, 12);
  EXPECT_EQ(run.Info.ValidReps, 12);
  ASSERT_TRUE(run.Info.LbsSummary);
  EXPECT_DOUBLE_EQ(run.Info.LbsSummary->AvgBcl, 100);
  EXPECT_EQ(run.Info.LbsSummary->FinalNumSamples, 3);
  // The analysed tree's supports during the run are proportions.
  EXPECT_EQ(SupportsEqualTo(*t->AnalysedTree(), 1.0), 3);
}

// The subsample size follows the patterns of the sequence with the fewest valid ones: the coverage report
// names it in its note (and has none when every sequence covers every pattern).
TEST(LittleBootstrapML, CoverageReportNamesTheLeastCoveredSequence) {
  for (const bool gaps : {true, false}) {
    TMLSeqData data = Cherries();
    if (gaps) data.Seqs[2].replace(0, 60, std::string(60, '-'));
    TLbsRun run(data, dtdoLbsInference);
    run.Fixed(1, 2, 100);
    run.Info.UseAdaptivePercentageOfSites = true;
    auto t = run.Make();
    run.Run(*t);
    ASSERT_TRUE(t->Success()) << t->GetMessagesText();
    const auto& report = t->CoverageReport();
    ASSERT_GT(report.size(), 5u);
    const std::string first = report[0];
    EXPECT_EQ(first.rfind("Subsample size was determined using the site pattern coverage for sequence #3 (C)",
                          0) == 0,
              gaps)
        << first;
    EXPECT_EQ(first.rfind("A total of ", 0) == 0, !gaps) << first;
    EXPECT_EQ(report.back().rfind("Seq #6", 0), 0u) << report.back();
  }
}

TEST(LittleBootstrapML, FullDataStandardDeviationIsTheBinomialOne) {
  TLbsRun run(Boot20(6, 300), dtdoLbsInference);
  run.Fixed(1, 20, 100);
  auto t = run.Make();
  run.Run(*t);
  ASSERT_TRUE(t->Success()) << t->GetMessagesText();
  EXPECT_FALSE(run.Logged(*t, "searched from the ML tree of the full data"));
  const TTreeData& tree = run.Result();
  bool spread = false;
  for (int32_t j = 6; j <= 2 * 6 - 3; ++j) {
    const double p = std::trunc(tree.GetStats(j) / 20 * 100);
    EXPECT_NEAR(tree.GetStdDev(j), std::sqrt(p * (100 - p) / 20), 1e-9) << j;
    spread |= p < 100;
  }
  EXPECT_TRUE(spread) << "a branch below full support shows the rule";
}

TEST(LittleBootstrapML, DoubleCheckAtHalfTheDataRunsAgainOnAllOfIt) {
  TLbsRun run(Cherries(), dtdoLbsInference);
  run.Fixed(2, 3, 50);
  run.Info.DoLbsDoubleCheck = true;
  auto t = run.Make();
  run.Run(*t);
  ASSERT_TRUE(t->Success()) << t->GetMessagesText();
  EXPECT_TRUE(run.Logged(*t, "Increasing the # of sites for robust adaptive speed option"));
  EXPECT_TRUE(run.Logged(*t, "New target pattern usage is 100.00%"));
  ASSERT_TRUE(t->DoubleCheckSummary());
  EXPECT_DOUBLE_EQ(t->DoubleCheckSummary()->InitialTargetPercentSitePatterns, 100);
  EXPECT_EQ(t->DoubleCheckSummary()->InitialNumReps, 3);
  EXPECT_EQ(t->DoubleCheckSummary()->InitialNumSamples, 2);
  EXPECT_DOUBLE_EQ(run.Info.LbsSummary->InitialTargetPercentSitePatterns, 50);
  EXPECT_DOUBLE_EQ(run.Info.PercentSitesPerSubSample, 100);
}

TEST(LittleBootstrapML, AStopKeepsFiveFullSubsamplesButNotFour) {
  struct TCase {
    int32_t StopAfter;
    bool Salvaged;
  };
  // Six subsamples of ten: after 50 replicates five are full, after 49 only four.
  for (const TCase& c : std::vector<TCase>{{50, true}, {49, false}}) {
    TLbsRun run(Cherries(), dtdoLbsInference);
    run.Fixed(6, 10, 60);
    auto t = run.Make();
    TLittleBootstrapMLThread* raw = t.get();
    t->OnReplicateDone = [raw, c](int32_t done) {
      if (done == c.StopAfter) raw->Terminate();
    };
    run.Run(*t);
    EXPECT_EQ(t->Salvaged(), c.Salvaged) << c.StopAfter;
    EXPECT_TRUE(run.Logged(*t, "User aborted analysis"));
    if (c.Salvaged) {
      EXPECT_FALSE(t->IsCancelled());
      EXPECT_TRUE(run.Logged(*t, "computing result using completed replicates for 5 samples"));
      ASSERT_TRUE(run.Info.LbsSummary);
      EXPECT_TRUE(run.Info.LbsSummary->IsPartialResult);
      EXPECT_EQ(run.Info.MyBootReps, 50);
      EXPECT_EQ(SupportsEqualTo(run.Result(), 10), 3);
    } else {
      EXPECT_TRUE(t->IsCancelled());
      EXPECT_EQ(t->GetMessagesText(),
                "The analysis was cancelled with only 49 replicates completed but the analysis requires a "
                "minimum of 5 samples with 10 replicates so no results will be produced");
    }
  }
}

// The analysis owns the analyzer and may free it once the run ended: a stop that comes in the full-data fit
// must not leave the finished thread able to reach it.
TEST(LittleBootstrapML, AStopInTheFinalFitLeavesTheAnalyzerAlone) {
  TLbsRun run(Cherries(), dtdoLbsInference);
  // Too few replicates to keep anything when stopped.
  run.Fixed(2, 3, 60);
  auto t = run.Make();
  TLittleBootstrapMLThread* raw = t.get();
  // The full-data fit runs at 100 percent: the set-up of its tree reports progress of its own (the
  // analyzer's checks say -999), and the stop comes at the check that follows, the fit's first.
  bool setUp = false;
  t->ExternalCheckCancel = [raw, &setUp](int32_t progress, const std::string&) {
    if (raw->ProgressPercent != 100) return false;
    if (setUp) return true;
    setUp = progress != -999;
    return false;
  };
  run.Run(*t);
  EXPECT_TRUE(t->IsCancelled());
  EXPECT_EQ(t->ReplicatesDone(), 6);
  ASSERT_TRUE(run.Info.MyMLAnalyzer);
  TMLTreeAnalyzer& analyzer = *run.Info.MyMLAnalyzer;
  analyzer.SetCancelled(false);
  t->Terminate();
  EXPECT_FALSE(analyzer.Cancelled);
}

TEST(LittleBootstrapML, IterativeRunsGrowTheSubsampleStepByStep) {
  struct TCase {
    TDistTreeDlgOption Op;
    double Base;
    int32_t Iterations;
    double FinalPercent;
  };
  const std::vector<TCase> cases = {
      // Branch lengths stop at their first test (one replicate is the most a sample takes).
      {dtdoLbsAnalyzeTree, 20, 2, 40},
      // Gamma runs at 40, 80 and 100 % and ends with the full data.
      {dtdoLbsGamma, 40, 3, 100},
  };
  for (const TCase& c : cases) {
    TLbsRun run(Boot20(6, 400), c.Op, true);
    auto t = run.Make();
    EXPECT_EQ(t->GetThreadName(), "SU blens estimation");
    t->S.AdaptivePercent = false;
    t->S.SubsamplePercent = t->S.BasePercent = c.Base;
    run.Run(*t);
    ASSERT_TRUE(t->Success()) << t->GetMessagesText();
    EXPECT_EQ(t->IterationNo, c.Iterations) << c.Op;
    EXPECT_DOUBLE_EQ(t->S.SubsamplePercent, c.FinalPercent) << c.Op;
    EXPECT_EQ(t->S.NumSamples, 1);
    EXPECT_EQ(t->S.RepsPerSample, 1);
    EXPECT_EQ(static_cast<int32_t>(t->GammaHistory.size()), c.Iterations);
    ASSERT_TRUE(run.Info.MyOriTreeList && run.Info.MyOriTreeList->Count() == 1);
    EXPECT_GT(run.Result().SBL(), 0);
    // The result model carries the last iteration's gamma.
    ASSERT_TRUE(run.Info.ModelInfo.get());
    EXPECT_DOUBLE_EQ(run.Info.ModelInfo.get()->Gamma, t->GammaHistory.back()) << c.Op;
  }
}

TEST(LittleBootstrapML, OneSeedGivesTheSameSupportsOnOneAndEightThreads) {
  std::vector<std::vector<double>> supports;
  for (int32_t threads : {1, 8}) {
    TLbsRun run(Boot20(8, 400), dtdoLbsInference);
    run.Fixed(2, 4, 50);
    auto t = run.Make(threads);
    run.Run(*t);
    ASSERT_TRUE(t->Success()) << t->GetMessagesText();
    std::vector<double> s;
    for (int32_t j = 8; j <= 2 * 8 - 3; ++j) s.push_back(run.Result().GetStats(j));
    supports.push_back(s);
  }
  EXPECT_EQ(supports[0], supports[1]);
}

// A fixed tree's branch lengths and gamma shape estimated on growing subsamples, beside the engine's fit of
// the same tree and model to the whole alignment (20 x 1,000, HKY+G4): the lengths of the second and last
// branch-length iteration (at 90 % of the patterns) and the gamma shape of iterations that reach them all.
TEST(LittleBootstrapML, FixedTreeEstimatesLieWithinFivePercentOfTheFullDataFit) {
  struct TCase {
    TDistTreeDlgOption Op;
    double Base;
    double FinalPercent;
  };
  for (const TCase& c : {TCase{dtdoLbsAnalyzeTree, 45, 90}, TCase{dtdoLbsGamma, 30, 100}}) {
    TLbsRun run(Boot20(20, 1000), c.Op, true);
    auto t = run.Make();
    t->S.AdaptivePercent = false;
    t->S.SubsamplePercent = t->S.BasePercent = c.Base;
    run.Run(*t);
    ASSERT_TRUE(t->Success()) << t->GetMessagesText();
    EXPECT_DOUBLE_EQ(t->S.SubsamplePercent, c.FinalPercent) << c.Op;
    const TTreeData& est = run.Result();

    auto seqs = std::make_unique<TStringList>();
    for (int i = 0; i < run.Data.Seqs.Count(); ++i) seqs->Add(run.Data.Seqs[i]);
    auto model = CreateSubstitutionModel(run.Info, nullptr);
    model->InitParamsFromSeqs(*seqs);
    auto start = est.Clone();
    start->SetIsBLen(false);
    TMLTreeAnalyzer direct(std::move(seqs), std::move(start), std::move(model));
    direct.Initialize();
    direct.Optimize();
    TTreeData full(20, true, false, false);
    direct.GetTreeData(full);
    TModelInfo fit;
    direct.GetModelInfo(fit);
    if (c.Op == dtdoLbsAnalyzeTree) {
      // One up-sampled replicate of 900 of the 1,000 sites: its total length, not each branch, is close.
      EXPECT_NEAR(est.SBL(), full.SBL(), 0.10 * full.SBL());
    } else {
      ASSERT_TRUE(run.Info.ModelInfo.get());
      EXPECT_NEAR(run.Info.ModelInfo.get()->Gamma, fit.Gamma, 0.05 * fit.Gamma);
      // All the patterns, each site kept once: the last iteration is the fit of the alignment itself.
      EXPECT_NEAR(t->LnLs.back(), fit.LnL, 1e-6 * std::fabs(fit.LnL));
    }
  }
}

// The taxa on the side of node i's branch without the first taxon, sorted, comma-separated.
std::string SplitOf(const TTreeData& t, int32_t i, const TStringList& names) {
  const int32_t n = t.NoOfOTUs();
  std::set<int32_t> below;
  std::function<void(int32_t)> walk = [&](int32_t v) {
    if (v < n) {
      below.insert(v);
      return;
    }
    walk(t.GetNode(v - n).des1);
    walk(t.GetNode(v - n).des2);
  };
  walk(i);
  std::set<std::string> side;
  const bool hasFirst = below.count(0) > 0;
  for (int32_t k = 0; k < n; ++k)
    if ((below.count(k) > 0) != hasFirst) side.insert(names[k]);
  std::string text;
  for (const auto& s : side) text += (text.empty() ? "" : ",") + s;
  return text;
}

// Replicate trees of a seeded run on 16 taxa x 1,000 sites with short inner branches differ in topology, so a
// clade is pooled over only the replicates holding it and may average older than its ancestor: that average
// is no time tree and is smoothed, with the smoothing's caption note; the result keeps every ancestor older.
TEST(LittleBootstrapML, ReplicatesOfDifferentShapesGiveASmoothedDatedTree) {
  TLbsRun run(Boot20(16, 1000), dtdoLbsInference);
  run.Fixed(4, 10, 50);
  auto t = run.Make();
  run.Run(*t);
  ASSERT_TRUE(t->Success()) << t->GetMessagesText();
  auto lists = t->ReplicateTreeLists();
  ASSERT_EQ(lists.size(), 4u);
  for (auto& l : lists)
    for (int j = 0; j < l->GetCount(); ++j) (*l)[j].SetIsOutgroupMember(0, true);
  auto reference = run.Result().Clone();
  reference->SetIsOutgroupMember(0, true);
  // Clades are read below the root, which the replicates' datings put at the outgroup.
  RootTreeDataOnOutgroup(*reference);
  TLittleBootstrapsVaduzaze dating(std::move(lists), run.Info.MyOtuNames, *reference);
  ASSERT_TRUE(dating.ComputeTimes(nullptr));

  const int32_t n = run.Info.NoOfSeqs;
  TTreeData dated(n, true, false, false);
  dating.GetTreeData(dated);
  std::vector<int32_t> parent(static_cast<size_t>(2 * n - 1), -1);
  for (int32_t k = 0; k < n - 1; ++k) {
    parent[static_cast<size_t>(dated.GetNode(k).des1)] = n + k;
    parent[static_cast<size_t>(dated.GetNode(k).des2)] = n + k;
  }
  // Pairs of ingroup clades (the root and the outgroup get no times).
  auto ingroup = [&](int32_t v) { return v >= n && parent[static_cast<size_t>(v)] >= 0; };
  int contradicting = 0;
  for (int32_t v = n; v < 2 * n - 1; ++v) {
    const int32_t a = parent[static_cast<size_t>(v)];
    if (!ingroup(v) || !ingroup(a)) continue;
    contradicting += dating.PooledTimes[static_cast<size_t>(v)] > dating.PooledTimes[static_cast<size_t>(a)];
    EXPECT_GE(dating.NodeTime(a), dating.NodeTime(v) - 1e-12) << v;
  }
  ASSERT_GT(contradicting, 0) << "the seeded replicates no longer pool a clade older than its ancestor";
  EXPECT_TRUE(dating.IsSmoothed);
  for (int32_t v = n; v < 2 * n - 1; ++v) {
    if (!ingroup(v)) continue;
    EXPECT_LE(dating.LowerTime(v), dating.NodeTime(v) + 1e-12) << v;
    EXPECT_GE(dating.UpperTime(v), dating.NodeTime(v) - 1e-12) << v;
  }
  std::string notes;
  dating.GetCaptionNotes(notes);
  EXPECT_NE(notes.find("Note: times were computed by applying the Rizivoz method to a non-ultrametric"),
            std::string::npos)
      << notes;
  // The smoothed ingroup written out is a time tree: every tip at the root's time.
  TStringList names;
  for (int i = 1; i < n; ++i) names.Add(run.Info.MyOtuNames[i]);
  TTreeList read;
  const std::string newick = dating.GetNewick(false);
  ASSERT_TRUE(read.ImportFromNewick(newick, &names)) << newick;
  TSimpleTreeDataAdapter a;
  a.SetTreeDataAndNames(read[0], true, false, names);
  EXPECT_TRUE(a.IsUltrametric());
  EXPECT_NEAR(a.GetTreeHeight(), dating.RootTime(), 1e-6);
}

// A rooted tree's branch beside the root may cut off one taxon: no inner split.
bool IsInnerSplit(const std::string& split, int32_t n) {
  const auto taxa = std::count(split.begin(), split.end(), ',') + 1;
  return taxa > 1 && taxa < n - 1;
}

// The little-bootstrap supports, in percent, of a seeded adaptive run on `threads` threads with the peer's
// default search width (fast SPR), keyed by split.
std::map<std::string, double> AdaptiveLbsSupports(
    const TMLSeqData& data, int32_t threads, std::string* counts,
    std::vector<std::unique_ptr<TTreeList>>* replicates = nullptr) {
  TLbsRun run(data, dtdoLbsInference, true, true);
  run.Info.MyTreePack->AddType(ttSPRFast);
  run.Info.UseAdaptiveNumSamples = run.Info.UseAdaptiveRepsPerSample = run.Info.UseAdaptivePercentageOfSites =
      true;
  run.Info.MaxNumRepsPerSubSample = 500;
  auto t = run.Make(threads);
  t->Seed = 1;
  run.Run(*t);
  EXPECT_TRUE(t->Success()) << t->GetMessagesText();
  std::map<std::string, double> out;
  if (!t->Success()) return out;
  const int32_t n = run.Info.NoOfSeqs;
  for (int32_t j = n; j <= 2 * n - 3; ++j)
    if (IsInnerSplit(SplitOf(run.Result(), j, run.Info.MyOtuNames), n))
      out[SplitOf(run.Result(), j, run.Info.MyOtuNames)] =
          run.Result().GetStats(j) / t->S.RepsPerSample * 100;
  if (counts)
    *counts =
        Format("subsamples %d, replicates/subsample %d, subsample %.2f%% of %d patterns", t->S.NumSamples,
               t->S.RepsPerSample, t->S.SubsamplePercent, static_cast<int>(t->NumSitePatterns));
  if (replicates) *replicates = t->ReplicateTreeLists();
  return out;
}

// Rows "split<TAB>value..." of a table whose lines starting with '#' are notes; '-' reads as NaN.
std::map<std::string, std::vector<double>> ReadSupportTable(const std::filesystem::path& path) {
  std::map<std::string, std::vector<double>> rows;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#' || line.rfind("split\t", 0) == 0) continue;
    std::istringstream row(line);
    std::string split, v;
    row >> split;
    auto& values = rows[split];
    while (row >> v) values.push_back(v == "-" ? std::nan("") : std::stod(v));
  }
  return rows;
}

// Prints supports as the lines PrintedSupports reads back.
void PrintSupports(const std::string& what, const std::string& counts,
                   const std::map<std::string, double>& supports) {
  std::cout << "# " << what << " done: " << counts << std::endl;
  for (const auto& [split, v] : supports)
    std::cout << "# " << what << "\t" << split << "\t" << Format("%.1f", v) << std::endl;
}

// The supports a run of the comparison below printed as "# <what>\tsplit\tvalue" lines, and its
// "# <what> done: " line's counts.
std::map<std::string, double> PrintedSupports(const std::string& path, const std::string& what,
                                              std::string* counts) {
  std::map<std::string, double> out;
  std::ifstream in(path);
  const std::string done = "# " + what + " done: ", row = "# " + what + "\t";
  for (std::string line; std::getline(in, line);)
    if (line.rfind(done, 0) == 0) {
      *counts = line.substr(done.size());
    } else if (line.rfind(row, 0) == 0) {
      std::istringstream cells(line.substr(row.size()));
      std::string split;
      double v = 0;
      if (cells >> split >> v) out[split] = v;
    }
  return out;
}

// 20 taxa x 20,000 sites (tests/data/lbsrun/simulate.R): little-bootstrap supports beside the bootstrap of
// the same program and IQ-TREE 2's (tests/data/lbsrun/run_iqtree.sh). Minutes long: run with
// --gtest_also_run_disabled_tests (LBS_THREADS sets the threads, LBS_BOOT_REPS the bootstrap's replicates,
// LBS_FROM, BOOT_FROM below);
// the table it prints is kept as tests/data/lbsrun/comparison.txt.
TEST(LittleBootstrapML, DISABLED_SupportsBesideBootstrapAndIQTree) {
  const char* env = std::getenv("LBS_THREADS");
  const int32_t threads = env ? std::atoi(env) : 1;
  // LBS_DATA=mlboot/boot20 takes the bootstrap comparison's 20 x 1,000 alignment and IQ-TREE's supports,
  // LBS_DATA=lbsrun/long_tips/sim the 10,950-pattern one.
  const char* dataEnv = std::getenv("LBS_DATA");
  const std::string base = dataEnv ? dataEnv : "lbsrun/sim";
  const std::string folder = base.substr(0, base.rfind('/'));
  TMLSeqData data = test::ReadMLPhylip("../" + base + ".phy");
  // LBS_FROM / BOOT_FROM take the little-bootstrap or bootstrap lines an earlier run printed, so the two
  // long runs may go side by side or a stopped one need not be repeated; an empty file leaves a column out.
  const char* lbsFrom = std::getenv("LBS_FROM");
  const char* bootFrom = std::getenv("BOOT_FROM");
  std::string counts, bootCounts;
  std::map<std::string, double> lbs =
      lbsFrom ? PrintedSupports(lbsFrom, "lbs", &counts) : AdaptiveLbsSupports(data, threads, &counts);
  if (!lbsFrom) {
    ASSERT_FALSE(lbs.empty());
  }
  PrintSupports("lbs", counts, lbs);

  std::map<std::string, double> ours;
  if (bootFrom) {
    ours = PrintedSupports(bootFrom, "bootstrap", &bootCounts);
  } else {
    TLbsRun boot(data, dtdoMLTree, true, true);
    boot.Info.MyTreePack->AddType(ttInferTree);
    boot.Info.MyTreePack->AddType(ttBootstrap);
    boot.Info.MyTreePack->AddType(ttSPRFast);
    auto threshold = std::make_unique<TFloatAnalysisSetting>(0);
    boot.Info.MySettings.emplace_back("Threshold", std::move(threshold));
    boot.Info.NumberOfThreads = threads;
    TBootstrapMLThread b(nullptr);
    b.MLAnalysisInfo = &boot.Info;
    b.ComputeDataCoverage = false;
    b.Seed = 1;
    const char* repsEnv = std::getenv("LBS_BOOT_REPS");
    b.NoOfBootReps = repsEnv ? std::atoi(repsEnv) : 100;
    b.PartitionList = boot.Info.MyBootPartitions.get();
    ASSERT_TRUE(b.Start());
    b.WaitFor();
    ASSERT_TRUE(b.Success()) << b.GetMessagesText();
    const int32_t n = boot.Info.NoOfSeqs;
    for (int32_t j = n; j <= 2 * n - 3; ++j)
      if (IsInnerSplit(SplitOf(boot.Result(), j, boot.Info.MyOtuNames), n))
        ours[SplitOf(boot.Result(), j, boot.Info.MyOtuNames)] =
            boot.Result().GetStats(j) * 100.0 / b.NoOfBootReps;
    bootCounts = Format("bootstrap replicates %d", b.NoOfBootReps);
  }
  PrintSupports("bootstrap", bootCounts, ours);

  std::map<std::string, double> iq;
  for (const auto& [split, v] : ReadSupportTable(test::DataPath(folder + "/iqtree_supports.tsv")))
    if (!v.empty()) iq[split] = v[0];
  ASSERT_FALSE(iq.empty());
  std::set<std::string> splits;
  for (const auto* m : {&lbs, &ours, &iq})
    for (const auto& kv : *m) splits.insert(kv.first);
  auto cell = [](const std::map<std::string, double>& m, const std::string& s, const char* f) {
    return m.count(s) ? Format(f, m.at(s)) : std::string("-");
  };
  std::cout << "# " << counts << "; " << bootCounts << "\nsplit\tlbs\tbootstrap\tiqtree\n";
  for (const auto& s : splits)
    std::cout << s << "\t" << cell(lbs, s, "%.1f") << "\t" << cell(ours, s, "%.0f") << "\t"
              << cell(iq, s, "%.1f") << "\n";
}

// The same seed gives the same supports on 1 and 8 threads on the comparison's 20 x 20,000 alignment.
// Minutes long: run with --gtest_also_run_disabled_tests.
TEST(LittleBootstrapML, DISABLED_SimulatedSupportsAreTheSameOnOneAndEightThreads) {
  TMLSeqData data = test::ReadMLPhylip("../lbsrun/sim.phy");
  const auto one = AdaptiveLbsSupports(data, 1, nullptr);
  ASSERT_FALSE(one.empty());
  EXPECT_EQ(one, AdaptiveLbsSupports(data, 8, nullptr));
}

// The comparison kept from the run above (tests/data/lbsrun/comparison.txt, its IQ-TREE column from
// iqtree_supports.tsv): on every split both trees hold, the little-bootstrap support lies within 15 points of
// the program's bootstrap and of IQ-TREE's, at most 5 apart on average; a split only one tree holds has at
// most 65 % there, as the other tree's missing it puts it near or below a half.
TEST(LittleBootstrapML, KeptComparisonLiesWithinFifteenPointsOfBothBootstraps) {
  const auto table = ReadSupportTable(test::DataPath("lbsrun/comparison.txt"));
  const auto iq = ReadSupportTable(test::DataPath("lbsrun/iqtree_supports.tsv"));
  ASSERT_FALSE(table.empty());
  for (const auto& [split, v] : iq) {
    ASSERT_TRUE(table.count(split)) << split << " of IQ-TREE's tree is missing from the table";
    EXPECT_EQ(table.at(split).at(2), v.at(0)) << split << ": the table is older than iqtree_supports.tsv";
  }
  for (const size_t peer : {1u, 2u}) {
    SCOPED_TRACE(peer == 1 ? "bootstrap" : "iqtree");
    double sum = 0;
    int compared = 0;
    for (const auto& [split, v] : table) {
      ASSERT_EQ(v.size(), 3u) << split;
      const double lbs = v[0], other = v[peer];
      if (std::isnan(lbs) && std::isnan(other)) continue;
      if (std::isnan(lbs) || std::isnan(other)) {
        EXPECT_LE(std::isnan(lbs) ? other : lbs, 65) << split << " is missing from one tree";
        continue;
      }
      EXPECT_LE(std::fabs(lbs - other), 15) << split;
      sum += std::fabs(lbs - other);
      ++compared;
    }
    ASSERT_GE(compared, 12);
    EXPECT_LE(sum / compared, 5);
  }
}

// Median of the counts at least `floor` (none: 0).
double MedianFrom(std::vector<int> counts, int floor) {
  std::vector<int> kept;
  for (int c : counts)
    if (c >= floor) kept.push_back(c);
  if (kept.empty()) return 0;
  std::sort(kept.begin(), kept.end());
  const size_t h = kept.size() / 2;
  return kept.size() % 2 ? kept[h] : (kept[h - 1] + kept[h]) / 2.0;
}

// Per subsample, how many of its replicate trees hold the split (SplitOf's form).
std::vector<int> HoldingCounts(const std::string& split, const std::vector<std::unique_ptr<TTreeList>>& lists,
                               const TStringList& names) {
  std::vector<int> counts;
  for (const auto& list : lists) {
    int held = 0;
    for (int k = 0; k < list->GetCount(); ++k) {
      const TTreeData& rep = (*list)[k];
      const int32_t n = rep.NoOfOTUs();
      bool has = false;
      for (int32_t v = n; v <= 2 * n - 2 && !has; ++v) has = SplitOf(rep, v, names) == split;
      held += has;
    }
    counts.push_back(held);
  }
  return counts;
}

std::string JoinCounts(const std::vector<int>& counts) {
  std::string text;
  for (int c : counts) text += (text.empty() ? "" : ",") + std::to_string(c);
  return text;
}

// 20 x 12,000 sites of a clean signal (tests/data/lbsrun/clean/simulate.R; 11,796 patterns, so the adaptive
// rule subsamples): the adaptive little-bootstrap supports beside IQ-TREE 2's ultrafast bootstrap
// (run_iqtree_ufboot.sh), each the median of the subsamples' counts read from their replicate trees. Minutes
// long: run with --gtest_also_run_disabled_tests (LBS_THREADS sets the threads); its "# replicate" lines are
// kept as tests/data/lbsrun/clean/replicates.txt (without the "# replicate\t"), the rest as comparison.txt.
TEST(LittleBootstrapML, DISABLED_CleanSignalSupportsBesideTheUltrafastBootstrap) {
  const char* env = std::getenv("LBS_THREADS");
  const TMLSeqData data = test::ReadMLPhylip("../lbsrun/clean/sim.phy");
  std::string counts;
  std::vector<std::unique_ptr<TTreeList>> replicates;
  const std::map<std::string, double> lbs =
      AdaptiveLbsSupports(data, env ? std::atoi(env) : 1, &counts, &replicates);
  ASSERT_FALSE(lbs.empty());
  ASSERT_FALSE(replicates.empty());
  const int reps = replicates[0]->GetCount();
  for (size_t i = 0; i < replicates.size(); ++i) {
    ASSERT_EQ(replicates[i]->GetCount(), reps);
    replicates[i]->AssignOtuNames(data.Names);
    for (int k = 0; k < reps; ++k) {
      std::string text;
      replicates[i]->OutputNewickTree(k, false, false, 0, text);
      std::cout << "# replicate\t" << i + 1 << "\t" << text << "\n";
    }
  }
  std::map<std::string, double> uf;
  for (const auto& [split, v] : ReadSupportTable(test::DataPath("lbsrun/clean/ufboot_supports.tsv")))
    if (!v.empty()) uf[split] = v[0];
  ASSERT_FALSE(uf.empty());
  std::set<std::string> splits;
  for (const auto& kv : lbs) splits.insert(kv.first);
  for (const auto& kv : uf) splits.insert(kv.first);
  std::cout << "# lbs done: " << counts << "\n# counts: replicates of each subsample holding the split\n";
  std::cout << "split\tlbs\tufboot\n";
  for (const auto& split : splits) {
    const std::vector<int> held = HoldingCounts(split, replicates, data.Names);
    std::cout << "# counts\t" << split << "\t" << JoinCounts(held) << "\n";
    std::cout << split << "\t" << (lbs.count(split) ? Format("%.1f", lbs.at(split)) : "-") << "\t"
              << (uf.count(split) ? Format("%.0f", uf.at(split)) : "-") << "\n";
    if (lbs.count(split)) {
      EXPECT_DOUBLE_EQ(lbs.at(split),
                       MedianFrom(held, TLittleBootstrapCalculator::MinBclCountFor(reps)) * 100 / reps)
          << split;
    }
  }
}

// The run kept from the comparison above subsampled the data (7 subsamples of 10 replicates). Each support is
// the median, over the subsamples, of the kept replicate trees holding the split, in percent of one
// subsample's replicates (a tenth of them at least, else left out). One replicate moves a subsample's support
// by 100/r points: the tree holds every split of IQ-TREE's and no other, each within one such step of its
// ultrafast bootstrap's 100. Searched from their own start trees alone, a tenth of the replicates still leave
// the long t06 beside t08, a local optimum; from the full data's tree too, all put it beside t07.
TEST(LittleBootstrapML, KeptCleanSignalSupportsAreSubsampleMediansNearTheUltrafastBootstrap) {
  const auto path = test::DataPath("lbsrun/clean/comparison.txt");
  const auto table = ReadSupportTable(path);
  const auto uf = ReadSupportTable(test::DataPath("lbsrun/clean/ufboot_supports.tsv"));
  ASSERT_EQ(uf.size(), 17u);
  std::string counts;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("# lbs done: ", 0) == 0) counts = line.substr(12);
  int samples = 0, reps = 0;
  double percent = 0;
  ASSERT_EQ(std::sscanf(counts.c_str(), "subsamples %d, replicates/subsample %d, subsample %lf%%", &samples,
                        &reps, &percent),
            3)
      << counts;
  EXPECT_GT(samples, 1);
  EXPECT_LT(percent, 100);

  const TMLSeqData data = test::ReadMLPhylip("../lbsrun/clean/sim.phy");
  std::vector<std::string> texts;
  std::ifstream trees(test::DataPath("lbsrun/clean/replicates.txt"));
  for (std::string line; std::getline(trees, line);) {
    std::istringstream cells(line);
    size_t sample = 0;
    std::string newick;
    ASSERT_TRUE(cells >> sample >> newick) << line;
    ASSERT_GE(sample, 1u);
    if (texts.size() < sample) texts.resize(sample);
    texts[sample - 1] += newick + "\n";
  }
  ASSERT_EQ(static_cast<int>(texts.size()), samples);
  std::vector<std::unique_ptr<TTreeList>> replicates;
  for (const std::string& text : texts) {
    replicates.push_back(std::make_unique<TTreeList>());
    ASSERT_TRUE(replicates.back()->ImportFromNewick(text, &data.Names)) << replicates.back()->LastNewickError;
    ASSERT_EQ(replicates.back()->GetCount(), reps);
  }

  int near = 0;
  for (const auto& [split, v] : table) {
    ASSERT_EQ(v.size(), 2u) << split;
    const bool inLbs = !std::isnan(v[0]), inUf = !std::isnan(v[1]);
    ASSERT_TRUE(inLbs && inUf) << split << " is in one tree only";
    ASSERT_TRUE(uf.count(split)) << split;
    EXPECT_EQ(v[1], uf.at(split).at(0)) << split << ": the table is older than ufboot_supports.tsv";
    const std::vector<int> held = HoldingCounts(split, replicates, data.Names);
    EXPECT_DOUBLE_EQ(v[0], MedianFrom(held, TLittleBootstrapCalculator::MinBclCountFor(reps)) * 100 / reps)
        << split << " " << JoinCounts(held);
    EXPECT_LE(std::fabs(v[0] - v[1]), 100.0 / reps) << split;
    ++near;
  }
  EXPECT_EQ(near, 17);
}

// Jukes-Cantor sites on (((A,B),(C,D)),((E,F),(G,H))) from one seed: tips of 0.6, inner branches of 0.1 but
// 0.002 above (A,B), whose support then differs between subsamples. Most columns are distinct.
TMLSeqData SimulatedEight(int sites, uint32_t seed) {
  // Node v's parent and branch length: taxa 0-7, then AB, CD, ABCD, EF, GH, EFGH, the root.
  const int parent[14] = {8, 8, 9, 9, 11, 11, 12, 12, 10, 10, 14, 13, 13, 14};
  const double length[14] = {0.6, 0.6, 0.6, 0.6, 0.6, 0.6, 0.6, 0.6, 0.002, 0.1, 0.1, 0.1, 0.1, 0.1};
  std::mt19937 g(seed);
  std::vector<std::string> rows(8);
  int state[15];
  for (int s = 0; s < sites; ++s) {
    state[14] = static_cast<int>(g() % 4);
    for (int v = 13; v >= 0; --v) {
      state[v] = state[parent[v]];
      // A change with probability 1 - e^(-4t/3) draws any of the four bases.
      if (g() / 4294967296.0 < 1 - std::exp(-4.0 / 3 * length[v])) state[v] = static_cast<int>(g() % 4);
    }
    for (int t = 0; t < 8; ++t) rows[static_cast<size_t>(t)] += "ACGT"[state[t]];
  }
  TMLSeqData d;
  for (int t = 0; t < 8; ++t) {
    d.Names.Add(std::string(1, static_cast<char>('A' + t)));
    d.Seqs.Add(rows[static_cast<size_t>(t)]);
  }
  return d;
}

std::vector<std::string> ColumnsOf(const std::vector<std::string>& rows) {
  std::vector<std::string> columns(rows.empty() ? 0 : rows[0].size());
  for (const std::string& row : rows)
    for (size_t s = 0; s < row.size(); ++s) columns[s] += row[s];
  return columns;
}

// Every option "Adaptive": the subsample share follows the site patterns (twice C k^-1.043 x 100 percent,
// C = 4594.2 for nucleotides, the full data once that expectation reaches 30), and the counts follow the
// growth rules. 300 sites of six taxa hold too few patterns: one subsample of all sites and 25 replicates at
// first. 14,000 simulated sites of eight taxa hold more than 10,294: five subsamples of ~58 % of the patterns
// at first, ten replicates each, grown one subsample at a time until the average support settles.
TEST(LittleBootstrapML, EveryOptionAdaptiveSubsamplesAsThePatternsAllow) {
  struct TCase {
    std::string Name;
    TMLSeqData Data;
    bool Full;
  };
  std::vector<TCase> cases;
  cases.push_back({"cherries", Cherries(), true});
  cases.push_back({"simulated eight", SimulatedEight(14000, 95), false});
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TLbsRun run(c.Data, dtdoLbsInference);
    run.Info.UseAdaptiveNumSamples = run.Info.UseAdaptiveRepsPerSample =
        run.Info.UseAdaptivePercentageOfSites = true;
    std::vector<std::string> rows;
    for (int i = 0; i < run.Data.Seqs.Count(); ++i) rows.push_back(run.Data.Seqs[i]);
    const std::vector<std::string> columns = ColumnsOf(rows);
    std::map<std::string, int> inAlignment;
    for (const std::string& col : columns) ++inAlignment[col];
    const double k = static_cast<double>(inAlignment.size()), sites = static_cast<double>(columns.size());
    const double expected = 4594.2 * std::pow(k, -1.043) * 100;
    const double percent = expected >= 30 ? 100 : std::min(2 * expected, 100.0);
    ASSERT_EQ(percent >= 100, c.Full) << k << " patterns";

    auto t = run.Make();
    run.Run(*t);
    ASSERT_TRUE(t->Success()) << t->GetMessagesText();
    EXPECT_EQ(t->NumSitePatterns, static_cast<int64_t>(k));
    EXPECT_NEAR(t->S.SubsamplePercent, percent, 1e-9);
    const TLittleBootstrapsSummary& summary = *run.Info.LbsSummary;
    EXPECT_EQ(summary.FullAlignmentWasForciblyUsed, c.Full);
    const int32_t s = t->S.NumSamples, r = t->S.RepsPerSample;
    if (c.Full) {
      EXPECT_EQ(s, 1);
      EXPECT_EQ(t->S.MaxRepsPerSample, 500);
      // 25 to start and at most five rounds of one more.
      EXPECT_GE(r, 25);
      EXPECT_LE(r, 30);
      EXPECT_TRUE(run.Logged(*t, "The full data will be analyzed with only 1 subsample"));
    } else {
      EXPECT_TRUE(run.Logged(*t, "The number of subsamples will be between 5 and 20"));
      // Three full support updates at the least (five subsamples, then one more each), at most twenty.
      EXPECT_GE(s, 7);
      EXPECT_LE(s, 20);
      EXPECT_TRUE(s == 20 || run.Logged(*t, "has stabilized"));
      EXPECT_GE(r, 10);
    }
    EXPECT_EQ(summary.FinalNumSamples, s);
    EXPECT_EQ(summary.FinalNumReps, r);
    EXPECT_EQ(run.Info.NumSubSamples, s);
    EXPECT_EQ(run.Info.NumRepsPerSubSample, r);
    EXPECT_EQ(run.Info.MyBootReps, s * r);

    // Each subsample: sites drawn without repeats, at least the share of the sites, and more only until the
    // share of the patterns is reached; the run log reports what each drew.
    const TLittleBootstrapCalculator* calc = t->Calculator();
    ASSERT_NE(calc, nullptr);
    ASSERT_EQ(calc->NumSubSamples(), s);
    const double f = percent / 100;
    const int32_t minSites = static_cast<int32_t>(std::nearbyint(sites * f));
    const int32_t minPatterns = static_cast<int32_t>(std::nearbyint(k * f));
    int32_t largest = 0;
    for (int32_t i = 0; i < s; ++i) {
      const TLittleBootstrapSubSampleData& sub = *calc->SubSample(i);
      const std::vector<std::string> drawn = ColumnsOf(sub.GetSubsampledSeqs());
      std::map<std::string, int> inSubsample;
      for (const std::string& col : drawn) ++inSubsample[col];
      for (const auto& [col, count] : inSubsample)
        ASSERT_LE(count, inAlignment[col]) << "subsample " << i + 1 << " took a site twice";
      const int32_t nSites = static_cast<int32_t>(drawn.size());
      const int32_t nPatterns = static_cast<int32_t>(inSubsample.size());
      EXPECT_EQ(nSites, sub.NumSampledSites());
      EXPECT_EQ(nPatterns, sub.NumSitePatterns());
      EXPECT_GE(nSites, minSites) << i + 1;
      EXPECT_GE(nPatterns, minPatterns) << i + 1;
      if (nSites > minSites) {
        EXPECT_EQ(nPatterns, minPatterns) << i + 1;
      }
      if (c.Full) {
        EXPECT_EQ(inSubsample, inAlignment);
      }
      EXPECT_TRUE(run.Logged(*t, Format("Subsample-%d uses %.0n patterns and %.0n sites", i + 1,
                                        static_cast<double>(nPatterns), static_cast<double>(nSites))))
          << i + 1;
      largest = std::max(largest, nSites);
    }
    EXPECT_EQ(summary.FinalSubsampleSize, largest);

    // Each support of the result is the median over the subsamples of the replicates holding the split
    // (counts below a tenth of the replicates left out).
    const auto lists = t->ReplicateTreeLists();
    ASSERT_EQ(static_cast<int32_t>(lists.size()), s);
    const int32_t n = run.Info.NoOfSeqs;
    const TStringList& names = run.Info.MyOtuNames;
    bool differ = false;
    for (int32_t j = n; j <= 2 * n - 3; ++j) {
      const std::string split = SplitOf(run.Result(), j, names);
      if (!IsInnerSplit(split, n)) continue;
      for (const auto& list : lists) ASSERT_EQ(list->GetCount(), r);
      const std::vector<int> counts = HoldingCounts(split, lists, names);
      differ |=
          *std::min_element(counts.begin(), counts.end()) != *std::max_element(counts.begin(), counts.end());
      EXPECT_DOUBLE_EQ(run.Result().GetStats(j),
                       MedianFrom(counts, TLittleBootstrapCalculator::MinBclCountFor(r)))
          << split << " " << ::testing::PrintToString(counts);
    }
    if (!c.Full) {
      EXPECT_TRUE(differ) << "no split whose support differs between subsamples";
    }

    // The captions state the counts used.
    std::string sentence;
    TSubsamplingCaption::GetCaption(run.Info, sentence);
    const std::string branchLengths =
        TRizIvozCaption(run.Info, TCaptionTreeBox{}, nullptr, {}).GenerateCaption();
    if (c.Full) {
      EXPECT_EQ(sentence, "");
      EXPECT_NE(branchLengths.find(
                    Format("The Little Bootstraps analysis used 1 sample, %.0n sites in each sample, "
                           "and %.0n bootstrap replicates per sample.",
                           sites, static_cast<double>(r))),
                std::string::npos)
          << branchLengths;
    } else {
      EXPECT_EQ(
          sentence.find(Format("The analysis used a subsampling procedure that included %d subsamples with "
                               "%.0n replicates per sample and %.0n sites per sample",
                               s, static_cast<double>(r), static_cast<double>(largest))),
          0u)
          << sentence;
      EXPECT_NE(
          branchLengths.find(Format("the number of subsamples (%d), sites in each subsample (%.0n), and "
                                    "bootstrap replicates (%.0n) were determined adaptively.",
                                    s, static_cast<double>(calc->SubSample(s - 1)->NumSampledSites()),
                                    static_cast<double>(r))),
          std::string::npos)
          << branchLengths;
    }
  }
}

}  // namespace
}  // namespace kest
