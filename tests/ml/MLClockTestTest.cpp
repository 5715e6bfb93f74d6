// The molecular clock test and the likelihood tree's hand-over to its RizIvoz computer. Peer values are in
// tests/data/mlclock/ beside the scripts that made them (simulate.R, make_peers.sh, make_pvalues.R).
#include "ml/threads/MLClockTestThread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/AnalysisInfo.h"
#include "analysis/AnalysisSummary.h"
#include "core/KestErrors.h"
#include "core/NumberUtils.h"
#include "core/PascalRtl.h"
#include "core/RuntimeProgress.h"
#include "divtime/RizIvozComputer.h"
#include "ml/MLTreeTestData.h"
#include "ml/analyzer/MLTreeAnalyzer.h"
#include "ml/models/HKYModel.h"
#include "ml/models/ModelInfo.h"
#include "ml/tree/MLTree.h"
#include "support/TestSupport.h"
#include "support/TreeClades.h"
#include "tree/TreeList.h"

namespace kest {
// Named: the test programs compile their sources in batches, where anonymous namespaces merge.
namespace ml_clock_test_test {

// The header's second number is read only to step past it. The first drives the loop, so a file
// that can't be opened leaves n at 0 and data.Check() gets an empty set.
TMLSeqData ReadClockData(const std::string& name) {
  std::ifstream in(test::DataPath("mlclock/" + name + ".phy"));
  int n = 0, m = 0;
  in >> n >> m;
  TMLSeqData data;
  for (int i = 0; i < n; ++i) {
    std::string taxon, seq;
    in >> taxon >> seq;
    // Names and sequences grow together, so index i is the same taxon in both lists; trees built
    // with these names number their leaves the same way.
    data.Names.Add(taxon);
    data.Seqs.Add(seq);
  }
  data.Check();
  return data;
}

// Trailing CR and LF are stripped so that the text can be handed on as a bare Newick string.
// empty() is tested first because back() on an empty string is undefined, and a file that can't be
// opened gives just that.
std::string ReadText(const std::string& file) {
  std::ifstream in(test::DataPath("mlclock/" + file));
  std::stringstream s;
  s << in.rdbuf();
  std::string t = s.str();
  while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
  return t;
}

// A peer's log likelihood of a data set: baseml with ("1") or without ("0") the clock, or "iqtree".
double PeerLnL(const std::string& data, const std::string& peer) {
  // The table is scanned again on each call and the first row matching both data set and key wins.
  // Blank lines and those starting with # are skipped.
  std::ifstream in(test::DataPath("mlclock/peers.txt"));
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream row(line);
    std::string name, key;
    double lnl = 0;
    row >> name >> key >> lnl;
    if (name == data && key == peer) return lnl;
  }
  // ADD_FAILURE marks the test as failed without leaving it, so the 0 below still goes into the
  // caller's comparison.
  ADD_FAILURE() << "no peer value for " << data << " " << peer;
  return 0;
}

// The clades of a tree, each as its taxa (a rooted tree's root split shows in them).
std::set<std::string> Clades(const TTreeData& t, const TStringList& names) {
  std::set<std::string> clades;
  // Internal nodes are numbered after the leaves: with 8 taxa, k runs from 0 to 6 and names nodes
  // 8 to 14. Collecting the keys in a set makes two trees comparable whatever the order of their
  // nodes.
  for (int32_t k = 0; k < t.NoOfOTUs() - 1; ++k) clades.insert(test::CladeKey(t, t.NoOfOTUs() + k, names));
  return clades;
}

// Root-to-tip length of every leaf.
std::vector<double> TipDepths(const TTreeData& t) {
  const int32_t n = t.NoOfOTUs();
  // One slot for each of the 2n-1 nodes, 15 for 8 taxa. After the loop only the root still has -1,
  // which ends the climb from each leaf; the root's own length is therefore never added.
  std::vector<int32_t> parent(static_cast<size_t>(2 * n - 1), -1);
  for (int32_t k = 0; k < n - 1; ++k)
    for (int32_t d : {t.GetNode(k).des1, t.GetNode(k).des2}) parent[static_cast<size_t>(d)] = n + k;
  std::vector<double> depths;
  for (int32_t i = 0; i < n; ++i) {
    double d = 0;
    for (int32_t v = i; parent[static_cast<size_t>(v)] >= 0; v = parent[static_cast<size_t>(v)])
      d += t.GetBLen(v);
    depths.push_back(d);
  }
  return depths;
}

// Sets up a clock test without a user interface. Info keeps the address of Data.Seqs and the
// thread keeps the address of Info, so neither may move while the run exists.
struct TClockRun {
  explicit TClockRun(const std::string& dataName, bool withTree = true) : Data(ReadClockData(dataName)) {
    Info.MyDistPack = std::make_unique<TDistPack>();
    Info.MyDistPack->AddType(gdOneNuc);
    Info.MyDistPack->AddType(gdHKY);
    Info.MyDistPack->AddType(gdGamma);
    Info.MyDistPack->NoOfGammaCats = 4;
    Info.MyTreePack = std::make_unique<TTreePack>();
    // Without this entry the tree pack asks for no user tree, although the Newick text is filled
    // in either way. FailuresAndStops uses that to provoke the missing-tree error.
    if (withTree) Info.MyTreePack->AddType(ttUserTree);
    Info.MyUserNewickTree = ReadText("clock8.nwk");
    Info.MySeqStrings = &Data.Seqs;
    Info.MyOtuNames.Assign(Data.Names);
    Info.NoOfSeqs = Data.Seqs.Count();
    Info.NoOfSites = static_cast<int32_t>(Data.Seqs[0].size());
    Info.NumberOfThreads = 1;
    Info.MLSearchFilter = -1;
    Info.AnalysisSummary = std::make_unique<TAnalysisSummary>();
    Thread = std::make_unique<TMLClockTestThread>(nullptr);
    Thread->MLAnalysisInfo = &Info;
    Thread->DoOptimizeParams = true;
    Thread->ComputeDataCoverage = false;
  }
  // Waiting here lets the tests read Info and the thread's flags without racing against the
  // worker.
  void Run() {
    Thread->Start();
    Thread->WaitFor();
  }
  TMLSeqData Data;
  TAnalysisInfo Info;
  // Declared last and so destroyed first, while the Info it points to and the sequences Info
  // points to still exist.
  std::unique_ptr<TMLClockTestThread> Thread;
};

// The free fit and then the clock fit, each counting from zero: the gauge runs forward only, to its end.
TEST(MLClockTest, TheGaugeNeverRunsBack) {
  using TRecording = test::TGaugeRecording<TMLClockTestThread>;
  TClockRun run("clock8");
  // The recording thread takes the place of the one the constructor made, so the settings made
  // there are repeated on it. The reference stays valid after the move below, since moving a
  // unique_ptr leaves the object where it is.
  auto recording = std::make_unique<TRecording>(nullptr);
  TRecording& thread = *recording;
  thread.MLAnalysisInfo = &run.Info;
  thread.DoOptimizeParams = true;
  thread.ComputeDataCoverage = false;
  run.Thread = std::move(recording);
  TRuntimeProgress progress;
  thread.SetProgressDlg(&progress);
  run.Run();
  ASSERT_TRUE(thread.Success()) << thread.GetMessagesText();
  // An empty or one-element list counts as sorted, so a minimum number of reports is demanded
  // before the order means anything. Equal neighbours pass; only a step back fails.
  ASSERT_GT(thread.Seen.size(), 4u);
  EXPECT_TRUE(std::is_sorted(thread.Seen.begin(), thread.Seen.end()))
      << ::testing::PrintToString(thread.Seen);
}

TEST(MLClockTest, PValuesAreRsChiSquareTail) {
  std::ifstream in(test::DataPath("mlclock/pvalues.txt"));
  std::string line;
  int rows = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream row(line);
    double S = 0, P = 0;
    int df = 0;
    row >> S >> df >> P;
    // The tolerance is relative down to P = 1e-12 and fixed below that: P = 0.05 allows 5e-11,
    // while a P of 1e-30 still allows 1e-21.
    EXPECT_NEAR(ClockTestPValue(S, df), P, 1e-9 * std::max(P, 1e-12)) << "S " << S << " df " << df;
    ++rows;
  }
  // If the table could not be opened, the loop would check nothing and pass; the row count rules
  // that out.
  EXPECT_EQ(rows, 28);
}

TEST(MLClockTest, StatisticRules) {
  // The free fit comes first and the clock fit second: -7063.2 - (-7065.7) = 2.5.
  EXPECT_DOUBLE_EQ(ClockTestStatistic(-7063.2, -7065.7), 2.5);
  // A clock fit slightly above the free one is rounding: no evidence against the clock.
  EXPECT_EQ(ClockTestStatistic(-100.0, -99.5), 0.0);
  EXPECT_EQ(ClockTestPValue(0.0, 6), 1.0);
  try {
    // Here the clock fit is better by 50, far beyond the half unit forgiven above, so the call
    // must raise. The failure on the next line is reached only if it returns.
    ClockTestStatistic(-100.0, -50.0);
    ADD_FAILURE() << "no error";
  } catch (const EKestError& e) {
    EXPECT_STREQ(e.what(), "Calculation error: Test statistic cannot be negative (was -50.000)");
  }
}

// Both fits against baseml with and without the clock, on a clock-like simulation and on one with drifting
// rates; the topology stays the user tree's and the clock tree is ultrametric about the user's root.
TEST(MLClockTest, FitsMatchBasemlAndTheResultStringsFollowThem) {
  // These names label the trees of both data sets, so drift8 must list the same taxa in the same
  // order as clock8, or the clade comparison would mix them up.
  const TStringList names = ReadClockData("clock8").Names;
  TTreeList user;
  ASSERT_TRUE(user.ImportFromNewick(ReadText("clock8.nwk"), &names));
  for (const std::string data : {"clock8", "drift8"}) {
    SCOPED_TRACE(data);
    TClockRun run(data);
    run.Run();
    ASSERT_TRUE(run.Thread->Success()) << run.Thread->GetMessagesText();
    ASSERT_TRUE(run.Thread->TestDone);
    const TAnalysisInfo& info = run.Info;
    ASSERT_TRUE(info.MyMLAnalyzer);
    const TModelInfoList& fits = info.MyMLAnalyzer->ModelInfoList;
    ASSERT_EQ(fits.Count(), 2);
    // The free fit is entry 0 and the clock fit entry 1, and the tree list below keeps the same
    // order.
    const double free = fits[0].LnL, clock = fits[1].LnL;
    EXPECT_NEAR(free, PeerLnL(data, "0"), 0.05);
    EXPECT_NEAR(clock, PeerLnL(data, "1"), 0.05);
    EXPECT_EQ(info.LogLikelihoodWithoutClock, Format("%.3f", free));
    EXPECT_EQ(info.LogLikelihoodWithClock, Format("%.3f", clock));
    EXPECT_EQ(info.GammaWithClock, FloatToStrF(fits[1].Gamma, ffFixed, 12, 3));
    EXPECT_EQ(info.InvarWithoutClock, "0.00");
    EXPECT_EQ(info.FullModelName, fits[0].FullName);
    // With 8 taxa the unrooted tree has 2*8-3 = 13 free branch lengths and the clock tree 8-1 = 7
    // node heights, which leaves 6.
    EXPECT_EQ(info.DegreesOfFreedom, "6");
    const double S = free - clock;
    EXPECT_EQ(info.MolecularClockTest, PValueText(ClockTestPValue(S, 6)));
    // The peers' P value only goes into the failure messages; the bounds are checked on the P
    // value of this program's own fits.
    const double peerP = ClockTestPValue(PeerLnL(data, "0") - PeerLnL(data, "1"), 6);
    if (data == "clock8")
      EXPECT_GT(ClockTestPValue(S, 6), 0.05) << peerP;
    else
      EXPECT_LT(ClockTestPValue(S, 6), 1e-20) << peerP;

    ASSERT_EQ(info.MyOriTreeList->Count(), 2);
    const TTreeData& clockTree = (*info.MyOriTreeList)[1];
    // Clades are taken below each node of the rooted tree, so a root moved to another branch would
    // change the set even if the unrooted topology stayed the same.
    EXPECT_EQ(Clades(clockTree, names), Clades(user[0], names));
    const std::vector<double> depths = TipDepths(clockTree);
    for (double d : depths) EXPECT_NEAR(d, depths[0], 1e-9);
    ASSERT_TRUE(info.MyNodeTimesLines);
    EXPECT_GT(info.MyNodeTimesLines->Count(), 0);
  }
}

TEST(MLClockTest, FailuresAndStops) {
  {
    TClockRun run("clock8", false);
    run.Run();
    EXPECT_FALSE(run.Thread->Success());
    EXPECT_FALSE(run.Thread->TestDone);
    EXPECT_EQ(run.Thread->GetMessagesText().find("required tree for molecular clock test is missing") ==
                  std::string::npos,
              false)
        << run.Thread->GetMessagesText();
  }
  {
    TClockRun run("clock8");
    int calls = 0;
    // The first two polls let the run go on and the third stops it, so the cancel arrives after
    // work has begun. The counter is captured by reference and has to live until Run returns.
    run.Thread->ExternalCheckCancel = [&calls](int32_t, const std::string&) { return ++calls > 2; };
    run.Run();
    EXPECT_TRUE(run.Thread->IsCancelled());
    // A cancel is no error: Success stays true, and only TestDone tells that there is no result to
    // use.
    EXPECT_TRUE(run.Thread->Success()) << run.Thread->GetMessagesText();
    EXPECT_FALSE(run.Thread->TestDone);
  }
}

// ---- the hand-over ----

const TMLSeqData& Sim12() {
  // Read at the first call and shared from then on; the analyzers get copies of the sequences.
  static const TMLSeqData data = test::ReadMLPhylip("sim12.phy");
  return data;
}

// Counts its parameter fits and the clock cycles seen by then.
class TCountingHKY : public THKYModel {
 public:
  using THKYModel::THKYModel;
  void OptimizeParameters(TMLTree& Tree, const TModelProgressEvent& Progress) override {
    // Recorded before the base class does the fit, so each entry is the number of cycles reported
    // when that fit began. While Cycles is null, as during the first optimisation in FittedSim12,
    // nothing is recorded.
    if (Cycles) FitCycles.push_back(*Cycles);
    THKYModel::OptimizeParameters(Tree, Progress);
  }
  const int* Cycles = nullptr;
  std::vector<int> FitCycles;
};

// Takes over the given model, or makes an HKY model if there is none, and returns the analyzer
// after its ordinary fit without a clock.
std::unique_ptr<TMLTreeAnalyzer> FittedSim12(std::unique_ptr<TGammaRateVariationModel> model = nullptr) {
  const TMLSeqData& data = Sim12();
  if (!model) model = std::make_unique<THKYModel>(false, 0, 4);
  auto a = std::make_unique<TMLTreeAnalyzer>(std::make_unique<TStringList>(data.Seqs),
                                             test::TreeFromNewick(test::ReadNewick("sim12.nwk"), data.Names),
                                             std::move(model));
  a->SetNoOfThreads(1);
  a->Initialize();
  a->Optimize();
  return a;
}

TEST(MLTreeRizIvozHandOver, WithoutReoptimisationTheTreeTakesTheComputersHeights) {
  auto a = FittedSim12();
  TTreeData fitted(12, true, true, false);
  a->MLTree->GetTreeData(fitted);
  // A separate computer run on the same fitted tree gives the reference, so the test checks the
  // hand-over and not the method itself.
  TRizIvozComputer peer;
  auto expected = peer.ComputeRizIvozBLens(fitted, 20.0);
  ASSERT_TRUE(expected);

  TTreeData tree(12, true, false, false);
  a->MLTree->GetTreeData(tree);
  a->ComputeRizIvozs(tree, Sim12().Names, 20.0);
  // With OptimizeClockTree off no cycles are run and the result stays 0; the cycling test below
  // gets 12.
  EXPECT_EQ(a->RizIvozResult, 0);
  for (int32_t k = 0; k < 11; ++k) {
    EXPECT_EQ(tree.GetNode(k).des1, expected->GetNode(k).des1);
    EXPECT_EQ(tree.GetNode(k).des2, expected->GetNode(k).des2);
  }
  const TRizIvozComputer& c = *a->MLTree->RizIvozComputer;
  for (int32_t i = 0; i < 23; ++i) {
    const TRizIvozTreeNode* v = c.GetNode(i);
    // Of the 2*12-1 = 23 nodes the root alone has no ancestor, and so no branch to compare.
    if (!v->anc) continue;
    EXPECT_NEAR(tree.GetBLen(i), expected->GetBLen(i), 1e-12) << i;
    EXPECT_NEAR(tree.GetBLen(i), v->anc->height() - v->height(), 1e-12) << i;
    EXPECT_NEAR(tree.GetSE(i), std::sqrt(v->Vh()), 1e-12) << i;
  }
  // The likelihood tree now holds the clock lengths, and the value is their log likelihood.
  TTreeData now(12, true, true, false);
  a->MLTree->GetTreeData(now);
  EXPECT_NEAR(tree.Value(), now.Value(), 1e-9);
  // The clock lengths are a restricted choice, so they must score below the freely fitted ones.
  EXPECT_LT(tree.Value(), fitted.Value());
  ASSERT_TRUE(a->SavedTree);
  // The tree as it was before the clock lengths went in is kept in SavedTree, so the free fit can
  // still be reached.
  EXPECT_TRUE(a->SavedTree->IsSameTree(fitted));
  ASSERT_EQ(a->RizIvozNodeValues.size(), 23u);
  EXPECT_EQ(a->RizIvozNodeValues[5][4], c.GetNode(5)->height());
}

TEST(MLTreeRizIvozHandOver, ClockCyclesRunTheirLimitAndFitParametersEveryFourth) {
  int cycles = 0;
  auto model = std::make_unique<TCountingHKY>(false, 0, 4);
  TCountingHKY* counting = model.get();
  auto a = FittedSim12(std::move(model));
  a->MLTree->MaxIter = 2;
  a->MLTree->Delta = -1;  // never converged: every cycle runs
  // Set only now, after the ordinary fit, so that just the parameter fits of the clock cycles are
  // counted.
  counting->Cycles = &cycles;
  std::vector<int32_t> progress;
  std::vector<double> lnls;
  a->OnProgress = [&](int32_t p, const std::string& status) {
    EXPECT_EQ(status, "Optimizing ML tree");
    progress.push_back(p);
    lnls.push_back(a->MLTree->LogLikelihood);
    ++cycles;
    return false;
  };
  a->OptimizeClockTree = true;
  const double free = a->GetLogLikelihood();
  TTreeData tree(12, true, false, false);
  a->MLTree->GetTreeData(tree);
  a->ComputeRizIvozs(tree, Sim12().Names, 20.0);
  EXPECT_EQ(a->RizIvozResult, 12);
  // The handler is gone after the call, so a caller who wants progress from a second run has to
  // set it again.
  EXPECT_FALSE(a->OnProgress);
  // Twenty cycles report 5, 10 and so on up to 100, and a closing report gives 100 once more.
  ASSERT_EQ(progress.size(), 21u);
  for (int j = 1; j <= 20; ++j) EXPECT_EQ(progress[static_cast<size_t>(j - 1)], 5 * j);
  EXPECT_EQ(progress.back(), 100);
  // One fit comes before the first report and then one after every fourth cycle, the last of them
  // after cycle 20.
  EXPECT_EQ(counting->FitCycles, (std::vector<int>{0, 4, 8, 12, 16, 20}));
  EXPECT_LT(a->GetLogLikelihood(), free);
  // Each cycle's steps are judged on current vectors: no cycle loses likelihood.
  for (size_t j = 1; j < lnls.size(); ++j) EXPECT_GE(lnls[j], lnls[j - 1] - 1e-7) << j;
  const std::vector<double> depths = TipDepths(tree);
  for (double d : depths) EXPECT_NEAR(d, depths[0], 1e-9);
}

// Without an outgroup the clock tree keeps the root of the tree it is given, not the one the likelihood
// tree parks on its longest leaf branch.
TEST(MLTreeRizIvozHandOver, TheClockFitKeepsTheGivenRoot) {
  auto a = FittedSim12();
  a->MLTree->MaxIter = 1;
  a->OptimizeClockTree = true;
  const TStringList& names = Sim12().Names;
  auto given = test::TreeFromNewick(
      "((t06:0.07,t05:0.1):0.1,(((t02:0.24,t08:0.21):0.27,t09:0.14):0.26,((((t07:0.26,t11:0.06):0.02,t12:0."
      "11)"
      ":0.03,t10:0.02):0.22,(t04:0.26,(t03:0.08,t01:0.28):0.06):0.07)):0.1);",
      names);
  TTreeData tree(12, true, false, false);
  // ComputeRizIvozs overwrites the tree it gets, so it works on a copy and the given tree stays as
  // the reference. Its root parts t05 and t06 from the other ten taxa, which is the split that
  // must survive.
  tree.Assign(*given);
  a->ComputeRizIvozs(tree, names, 20.0);
  const std::set<std::string> expected = Clades(*given, names), got = Clades(tree, names);
  EXPECT_EQ(got, expected);
  const std::vector<double> depths = TipDepths(tree);
  for (double d : depths) EXPECT_NEAR(d, depths[0], 1e-9);
}

TEST(MLTreeRizIvozHandOver, AFailedRunRaisesWithTheLogAndRestoresTheOutgroupFlag) {
  auto a = FittedSim12();
  TTreeData tree(12, true, false, false);
  a->MLTree->GetTreeData(tree);
  a->SampleTimes.assign(11, 2000.0);  // one taxon short
  // Set to false beforehand, so that finding true at the end shows that the failed run itself put
  // the flag back.
  a->MLTree->RizIvozComputer->RerootOnOutgroup = false;
  try {
    a->ComputeRizIvozs(tree, Sim12().Names, 20.0);
    ADD_FAILURE() << "no error";
  } catch (const EKestError& e) {
    // rfind with position 0 tests only whether the message starts with this text; the log that
    // follows may vary.
    EXPECT_EQ(std::string(e.what()).rfind("Rizivoz analysis failed: Error when computing Rizivoz tree: ", 0),
              0u)
        << e.what();
  }
  EXPECT_TRUE(a->MLTree->RizIvozComputer->RerootOnOutgroup);
}

}  // namespace ml_clock_test_test
}  // namespace kest
