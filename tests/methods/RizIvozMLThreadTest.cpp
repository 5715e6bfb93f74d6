// The dating threads on a likelihood fit, run as a launcher runs them, on the clock-like alignment that
// phangorn simulated on a seeded tree (tests/data/mlclock/simulate.R; IQ-TREE's fit in peers.txt).
#include "methods/RizIvozMLThreads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/AnalysisInfo.h"
#include "analysis/AnalysisSummary.h"
#include "core/PascalRtl.h"
#include "divtime/CalibrationSampler.h"
#include "divtime/CorrelationTest.h"
#include "divtime/RizIvozComputer.h"
#include "ml/MLSeqData.h"
#include "ml/analyzer/MLTreeAnalyzer.h"
#include "ml/models/ModelInfo.h"
#include "support/TestSupport.h"
#include "support/TreeClades.h"
#include "tree/CalibrationDensity.h"
#include "tree/Calibrations.h"
#include "tree/TreeData.h"
#include "tree/TreeList.h"

namespace kest {
namespace {

// Trailing line ends are stripped so the text can be handed on as one value. A file that cannot be
// opened yields an empty string, since the stream state is not checked.
std::string ReadText(const std::string& file) {
  std::ifstream in(test::DataPath("mlclock/" + file));
  std::stringstream s;
  s << in.rdbuf();
  std::string t = s.str();
  while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
  return t;
}

// Rows have the form dataset, program, value; the first row for clock8 and iqtree wins. Reaching
// the end marks the test as failed, so the returned 0 cannot pass for a real likelihood.
double IqTreeLnL() {
  std::istringstream in(ReadText("peers.txt"));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream row(line);
    std::string data, key;
    double lnl = 0;
    row >> data >> key >> lnl;
    if (data == "clock8" && key == "iqtree") return lnl;
  }
  ADD_FAILURE() << "no IQ-TREE value";
  return 0;
}

// Clade (sorted taxa, comma-joined) -> height above its leaves, for trees whose leaves all end level.
std::map<std::string, double> CladeHeights(const TTreeData& t, const TStringList& names) {
  // Leaves are numbered 0 to n - 1 and internal nodes from n up, so n - 1 internal nodes cover a
  // rooted binary tree; eight taxa give nodes 8 to 14.
  const int32_t n = t.NoOfOTUs();
  std::map<std::string, double> heights;
  for (int32_t k = 0; k < n - 1; ++k) {
    // The path down the first children to a leaf.
    double h = 0;
    for (int32_t v = n + k; v >= n;) {
      // GetNode takes the offset among internal nodes, whereas GetBLen below takes the full node
      // number. Mixing the two would read another node's data.
      const int32_t d = t.GetNode(v - n).des1;
      h += t.GetBLen(d);
      v = d;
    }
    const std::string key = test::CladeKey(t, n + k, names);
    heights[key] = h;
  }
  return heights;
}

// Sorts the indices by value and then inverts that order: {5, 1, 3} sorts as indices 1, 2, 0 and
// yields ranks 2, 0, 1. Equal values get different ranks in no fixed order, so the input should
// hold distinct values.
std::vector<double> Ranks(const std::vector<double>& x) {
  std::vector<size_t> order(x.size());
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return x[a] < x[b]; });
  std::vector<double> r(x.size());
  for (size_t i = 0; i < order.size(); ++i) r[order[i]] = static_cast<double>(i);
  return r;
}

// Pearson's correlation applied to ranks. It needs at least two values of equal count in both
// vectors; a single value would give 0 / 0.
double Spearman(const std::vector<double>& a, const std::vector<double>& b) {
  const std::vector<double> x = Ranks(a), y = Ranks(b);
  const double mx = std::accumulate(x.begin(), x.end(), 0.0) / x.size();
  const double my = std::accumulate(y.begin(), y.end(), 0.0) / y.size();
  double sxy = 0, sxx = 0, syy = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    sxy += (x[i] - mx) * (y[i] - my);
    sxx += (x[i] - mx) * (x[i] - mx);
    syy += (y[i] - my) * (y[i] - my);
  }
  return sxy / std::sqrt(sxx * syy);
}

// Returns the text after "= " in the first summary line that starts with the name, or an empty
// string when none does, which callers use to test for presence.
std::string Calculated(const TAnalysisInfo& info, const std::string& name) {
  for (const std::string& line : info.AnalysisSummary->CalculatedValues())
    if (line.rfind(name, 0) == 0 && line.find("= ") != std::string::npos)
      return line.substr(line.find("= ") + 2);
  return "";
}

// Holds the input of one analysis and keeps it alive while a thread works on it. Info stores a
// pointer to Seqs, so a run must stay in place, neither copied nor moved, and must outlive the
// thread's use of it. Seqs is declared before Info and is therefore destroyed after it.
struct TRun {
  explicit TRun(bool withTree = true) {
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
    Info.MyDistPack->AddType(gdGamma);
    Info.MyDistPack->NoOfGammaCats = 4;
    Info.MyTreePack = std::make_unique<TTreePack>();
    // Without a tree, neither this type nor the tree list below is set, which gives the failure
    // test its missing tree.
    if (withTree) Info.MyTreePack->AddType(ttUserTree);
    Info.MyUserNewickTree = ReadText("clock8.nwk");
    Info.MySeqStrings = &Seqs;
    Info.MyOtuNames.Assign(Names);
    Info.NoOfSeqs = n;
    Info.NoOfSites = m;
    Info.NumberOfThreads = 1;
    Info.MLSearchFilter = -1;
    Info.AnalysisSummary = std::make_unique<TAnalysisSummary>();
    // The launcher reads the user tree with the analysis's outgroup marked.
    if (withTree) {
      auto trees = std::make_unique<TTreeList>();
      // Passing the names ties the leaves to the order of the sequences.
      if (!trees->ImportFromNewick(Info.MyUserNewickTree, &Names)) ADD_FAILURE() << "unreadable tree";
      trees->MarkOutgroupOtu("t06");
      trees->MarkOutgroupOtu("t03");
      Info.SetMyOriTreeList(std::move(trees));
    }
  }
  // Info and options must be in place before Start, and results may be read once WaitFor has
  // returned. Settings specific to a thread, such as tip dates or bounds, are set by the test
  // before this call.
  template <class T>
  void Run(T& thread) {
    thread.SetAnalysisInfo(&Info);
    thread.OptimizeParams = true;
    thread.Start();
    thread.WaitFor();
  }
  TStringList Names, Seqs;
  TAnalysisInfo Info;
};

TEST(RizIvozMLThread, RelativeTimesAreTheComputersOnTheFittedTreeAndFollowTheTrueAges) {
  TRun run;
  TRizIvozMLThread thread(nullptr);
  run.Run(thread);
  ASSERT_TRUE(thread.Success()) << thread.GetMessagesText();
  EXPECT_FALSE(thread.IsCancelled());
  EXPECT_EQ(thread.ExceptionName, "");
  EXPECT_EQ(thread.ExceptionMessage, "");
  EXPECT_EQ(thread.ProgressPercent, 100);
  const TAnalysisInfo& info = run.Info;
  ASSERT_EQ(info.MyOriTreeList->Count(), 2);
  // After the run the list holds the time tree first and the fitted likelihood tree second.
  const TTreeData& time = (*info.MyOriTreeList)[0];
  const TTreeData& ml = (*info.MyOriTreeList)[1];
  // The free fit is IQ-TREE's on the same topology.
  const TModelInfoList& models = info.MyMLAnalyzer->ModelInfoList;
  // Model 0 is the fit with a clock and model 1 the free one, as the two likelihood strings below
  // confirm.
  ASSERT_EQ(models.Count(), 2);
  EXPECT_NEAR(models[1].LnL, IqTreeLnL(), 0.05);
  EXPECT_EQ(info.LogLikelihoodWithoutClock, FloatToStrF(models[1].LnL, ffFixed, 12, 3));
  EXPECT_EQ(info.LogLikelihoodWithClock, FloatToStrF(models[0].LnL, ffFixed, 12, 3));

  // A separate computer, given the fitted tree, must produce the same table line by line. This
  // checks that the thread passes on the right tree and settings, not the method itself.
  TRizIvozComputer peer;
  TStringList lines, noLabels;
  ASSERT_TRUE(peer.ComputeRizIvozBLensAndExport(ml, lines, run.Names, &noLabels, 20.0));
  ASSERT_TRUE(info.MyNodeTimesLines);
  EXPECT_EQ(std::vector<std::string>(info.MyNodeTimesLines->begin(), info.MyNodeTimesLines->end()),
            std::vector<std::string>(lines.begin(), lines.end()));
  ASSERT_TRUE(info.NexusExport);
  EXPECT_GT(info.NexusExport->Count(), 0);

  // A gap-free alignment covers every node fully.
  for (int32_t k = 0; k < 7; ++k) EXPECT_EQ(time.GetDataCoverage(k), 1.0) << k;
  // The ingroup's ages, as fractions of its root's, follow the true ones.
  TTreeList truth;
  ASSERT_TRUE(truth.ImportFromNewick(ReadText("clock8.nwk"), &run.Names));
  const auto expected = CladeHeights(truth[0], run.Names), got = CladeHeights(time, run.Names);
  // The key must be sorted and comma-joined exactly as CladeKey writes it, or the lookup below
  // finds nothing.
  const std::string ingroup = "t01,t02,t04,t05,t07,t08";
  ASSERT_TRUE(got.count(ingroup));
  std::vector<double> a, b;
  for (const auto& [clade, h] : expected) {
    if (clade.find("t06") != std::string::npos || clade.find("t03") != std::string::npos) continue;
    ASSERT_TRUE(got.count(clade)) << clade;
    // Ages are divided by the ingroup root's age because relative times and simulated branch
    // lengths have different scales. The ingroup root itself enters as 1 on both sides.
    a.push_back(h / expected.at(ingroup));
    b.push_back(got.at(clade) / got.at(ingroup));
    EXPECT_NEAR(b.back(), a.back(), 0.05) << clade;
  }
  // Six ingroup leaves have five internal nodes when resolved; the count also guards against a
  // loop that skipped too many clades.
  EXPECT_EQ(a.size(), 5u);
  // With five values, swapping two neighbouring ranks already lowers the coefficient to 1 - 6 * 2
  // / 120 = 0.9, so this bound demands the exact order.
  EXPECT_GT(Spearman(a, b), 0.95);
  EXPECT_FALSE(Calculated(info, "DeduRoda Score").empty());
}

TEST(RizIvozMLThread, TipDatesGiveTheSampleTimeTable) {
  TRun run;
  TRizIvozMLThread thread(nullptr);
  // One date per taxon, in sequence order, from 2000 to 2021 in steps of 3. They must be set
  // before the thread starts.
  for (int i = 0; i < 8; ++i) thread.SampleTimes.push_back(2000.0 + 3 * i);
  run.Run(thread);
  ASSERT_TRUE(thread.Success()) << thread.GetMessagesText();
  const TTreeData& ml = (*run.Info.MyOriTreeList)[1];
  TRizIvozComputer peer;
  // This call leaves the times in the computer, and the table is then generated from them, so the
  // order matters.
  ASSERT_TRUE(peer.ComputeRizIvozTree(ml, thread.SampleTimes, 20.0, &run.Names));
  TStringList lines, noLabels;
  peer.GenerateNodeTimesTable(lines, run.Names, &noLabels, thread.SampleTimes);
  EXPECT_EQ(std::vector<std::string>(run.Info.MyNodeTimesLines->begin(), run.Info.MyNodeTimesLines->end()),
            std::vector<std::string>(lines.begin(), lines.end()));
}

// The ingroup root calibrated by a normal density: its samples are dated first, then the fit is anchored
// to the sampled bounds.
TEST(RizIvozMLThread, AnchoredTimesFollowTheSampledBoundsOfADensity) {
  TRun run;
  const TTreeData& user = (*run.Info.MyOriTreeList)[0];
  // Eight leaves and seven internal nodes make 15 entries; the root of the whole tree keeps -1.
  std::vector<int32_t> parent(15, -1);
  for (int32_t k = 0; k < 7; ++k)
    for (int32_t d : {user.GetNode(k).des1, user.GetNode(k).des2}) parent[static_cast<size_t>(d)] = 8 + k;
  // The leaf t08 hangs directly from the ingroup root, so its parent is the node to calibrate.
  const int32_t root = parent[static_cast<size_t>(run.Names.IndexOf("t08"))];
  TCalibrations calibrations;
  auto c = std::make_unique<TCalibrationTime>(false);
  c->NumTaxa = 8;
  // A calibration names its node by the offset among internal nodes, while the bounds arrays and
  // GetDivTime use the full number in root.
  c->NodeId = root - 8;
  c->CalibrationName = "ingroup";
  c->SetDensity(TCalibrationDensity::CreateNormal(100, 10));
  // Moving the pointer changes the owner but not the object's address, so this reference still
  // sees the bounds written during the run.
  TCalibrationTime& cal = *c;
  calibrations.Add(std::move(c));
  run.Info.MyCalibrations = &calibrations;
  TAnchoredRizIvozMLThread thread(nullptr);
  std::vector<Extended> launchMin, launchMax;
  // These are the bounds known before sampling. Local copies are kept because the thread replaces
  // its working arrays with the sampled bounds.
  calibrations.GetMinMaxTimesArrays(launchMin, launchMax, 8, false, nullptr, true);
  thread.SetMinTimes(launchMin);
  thread.SetMaxTimes(launchMax);
  run.Run(thread);
  ASSERT_TRUE(thread.Success()) << thread.GetMessagesText();
  EXPECT_TRUE(thread.IsSuccess);
  EXPECT_EQ(thread.ExceptionName, "");
  ASSERT_TRUE(thread.Sampler);
  // The bounds are the density's sampled ones, and the node sits midway between them.
  EXPECT_NEAR(cal.GetMinTime(), 100 - 13.86, 0.6);
  EXPECT_NEAR(cal.GetMaxTime(), 100 + 13.86, 0.6);
  EXPECT_EQ(thread.MinTimes[static_cast<size_t>(root)], cal.GetMinTime());
  EXPECT_EQ(thread.MaxTimes[static_cast<size_t>(root)], cal.GetMaxTime());
  EXPECT_EQ(thread.LaunchMinTimes, launchMin);
  const TRizIvozComputer& used = *run.Info.MyMLAnalyzer->MLTree->RizIvozComputer;
  EXPECT_NEAR(used.GetDivTime(root), (cal.GetMinTime() + cal.GetMaxTime()) / 2, 1e-9);

  TRizIvozComputer peer;
  // The anchoring uses the sampled bounds, but the table below is printed with the launch bounds.
  // Swapping the two sets would change the expected lines.
  ASSERT_TRUE(peer.AnchorRizIvozBLens((*run.Info.MyOriTreeList)[1], thread.MinTimes, 20.0, thread.MaxTimes));
  TStringList lines, noLabels;
  peer.GenerateCalibratedNodeTimesTable(lines, run.Names, &noLabels, launchMin, launchMax);
  EXPECT_EQ(std::vector<std::string>(run.Info.MyNodeTimesLines->begin(), run.Info.MyNodeTimesLines->end()),
            std::vector<std::string>(lines.begin(), lines.end()));
}

TEST(RizIvozMLThread, DeduRodaScoresTheFittedTree) {
  TRun run;
  TDeduRodaMLThread thread(nullptr);
  run.Run(thread);
  ASSERT_TRUE(thread.Success()) << thread.GetMessagesText();
  ASSERT_TRUE(thread.DeduRodaResult);
  TRizIvozComputer peer;
  // For this thread the tree to score is at index 0 after the run, unlike the dating runs, whose
  // likelihood tree is at index 1.
  const auto expected = peer.ComputeDeduRoda((*run.Info.MyOriTreeList)[0], true, 20.0);
  ASSERT_TRUE(expected);
  // The same computation on the same tree must give the same bits, so no tolerance is used.
  EXPECT_EQ(thread.DeduRodaResult->CorrScore, expected->CorrScore);
  EXPECT_EQ(Calculated(run.Info, "DeduRoda Score"), Format("%.3e", expected->CorrScore));
  EXPECT_EQ(Calculated(run.Info, "DeduRoda P-value"), expected->GetPValueString());
}

TEST(RizIvozMLThread, AStopIsACancelAndAFailureKeepsItsCause) {
  {
    TRun run;
    TRizIvozMLThread thread(nullptr);
    // The callback asks for a stop the first time it is consulted. A stop is reported through
    // IsCancelled and must leave the exception name empty.
    thread.ExternalCheckCancel = [](int32_t, const std::string&) { return true; };
    run.Run(thread);
    EXPECT_TRUE(thread.IsCancelled());
    EXPECT_EQ(thread.ExceptionName, "");
  }
  {
    // The missing tree raises an error inside the thread. It does not escape from WaitFor but is
    // kept as class name and message, and it must not look like a cancel.
    TRun run(false);
    TDeduRodaMLThread thread(nullptr);
    run.Run(thread);
    EXPECT_FALSE(thread.IsCancelled());
    EXPECT_EQ(thread.ExceptionName, "EKestError");
    EXPECT_EQ(thread.ExceptionMessage, "required tree for the divergence time analysis is missing");
  }
}

}  // namespace
}  // namespace kest
