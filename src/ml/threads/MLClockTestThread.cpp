/*
 * Tests the molecular clock on a user-supplied tree by fitting it twice with one analyzer, first
 * with free branch lengths, then under the clock, and comparing the two log likelihoods. Search
 * calls Initialize, which reads and roots the tree and hands the analyzer to the analysis; this
 * thread keeps only a raw pointer to it. The model's values are copied after each fit, because the
 * second fit reuses the same analyzer. The two free functions turn the likelihoods into a
 * statistic and a P value, which end as text in the analysis info.
 */
#include "ml/threads/MLClockTestThread.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "analysis/AnalysisInfo.h"
#include "core/AppFlags.h"
#include "core/KestErrors.h"
#include "core/NumberUtils.h"
#include "core/PascalRtl.h"
#include "core/RuntimeProgress.h"
#include "core/SpecialFunctions.h"
#include "ml/analyzer/MLTreeAnalyzer.h"
#include "ml/models/ModelInfo.h"
#include "ml/models/SubstitutionModelFactory.h"
#include "shell/MultithreadedCalc.h"
#include "tree/SimpleTreeDataAdapter.h"
#include "tree/TreeData.h"
#include "tree/TreeList.h"

namespace kest {

// The free model contains the clock model, so the difference should not be negative. An optimizer
// can still stop slightly short: -1000.5 free against -1000.0 with the clock gives -0.5, which is
// within 3 percent and counts as 0. A larger negative gap throws.
Extended ClockTestStatistic(Extended FreeLnL, Extended ClockLnL) {
  Extended S = FreeLnL - ClockLnL;
  if (S < 0 && PercentDifference(FreeLnL, ClockLnL) < 3.0) S = 0;
  if (S < 0)
    throw EKestError("Calculation error: Test statistic cannot be negative (was " + Format("%.3f", S) + ")");
  return S;
}

// S is the plain log likelihood difference, not twice it. The chi-square tail of 2S with df
// degrees is the upper gamma ratio at df/2 and 2S/2, so S goes in undoubled. Below one degree of
// freedom there is nothing to test and the result is 1.
Extended ClockTestPValue(Extended S, int32_t DegreesOfFreedom) {
  if (DegreesOfFreedom < 1) return 1.0;
  return UpperIncompleteGammaRatio(0.5 * DegreesOfFreedom, S);
}

TMLClockTestThread::TMLClockTestThread(TMLTreeAnalyzer* AAnalyzer) : TMLTreeThread(AAnalyzer) {}

TMLClockTestThread::~TMLClockTestThread() {
  // The analysis keeps the analyzer.
  UnhookAnalyzer(SavedOnProgress);
}

bool TMLClockTestThread::Initialize() {
  // The progress window's analysis replaces one set beforehand; with neither, the thread cannot
  // start.
  if (TAnalysisInfo* info = ProgressAnalysisInfo()) MLAnalysisInfo = info;
  if (!MLAnalysisInfo) return false;
  TAnalysisInfo& info = *MLAnalysisInfo;
  auto model = CreateSubstitutionModel(
      info, [this](int32_t Progress, const std::string& S) { return SearchCheckCancel(Progress, S); });
  info.SetMyOriTreeList(std::make_unique<TTreeList>());
  if (!info.MyTreePack || !info.MyTreePack->DoesContain(ttUserTree))
    throw EKestError("required tree for molecular clock test is missing");
  TTreeList& trees = *info.MyOriTreeList;
  if (!ImportNewickAsking(trees, info.MyUserNewickTree, &info.MyOtuNames) || trees.Count() == 0)
    throw EKestError("failed to load the newick string: " + info.MyUserNewickTree);
  // A rooted tree's smaller root clade is its outgroup. The clock tree is rooted on the outgroup either
  // way: left unrooted, the likelihood tree would fit the clock about a root on its longest leaf branch.
  if (trees.isRooted) {
    TSimpleTreeDataAdapter adapter;
    adapter.SetDefaultOutgroup(trees[0]);
  } else {
    info.GroupInfo().ApplyOutgroupToTreeList();
  }
  if (!trees[0].isBLen()) trees[0].SetIsBLen(true);
  // The analyzer owns this copy, while trees[0] stays in the list for its labels and flags.
  auto initial = std::make_unique<TTreeData>(info.NoOfSeqs, true, false, true);
  initial->Assign(trees[0]);
  auto analyzer = std::make_unique<TMLTreeAnalyzer>(AnalysisSeqs(info), std::move(initial), std::move(model));
  Analyzer = analyzer.get();
  HookAnalyzer(SavedOnProgress);
  if (ProgressDlg) ProgressDlg->RegisterCancellable(Analyzer);
  Analyzer->SetNoOfThreads(info.NumberOfThreads);
  if (info.MLSearchFilter > -1) Analyzer->MLSearchFilter = info.MLSearchFilter;
  Analyzer->OtuNames = &info.MyOtuNames;
  Analyzer->OptimizeClockTree = true;
  info.IsClockTree = true;
  info.MyMLAnalyzer = MakeOwnedPart(std::move(analyzer));
  Analyzer->SetIsRooted(true);
  if (info.NumberOfThreads < 2)
    SetNumSingleThreadedMLAnalyses(NumSingleThreadedMLAnalyses() + 1);
  else
    SetMultithreadedCalcIsRunning(true);
  return true;
}

void TMLClockTestThread::Search() {
  SearchStartTime = Now();
  if (!Initialize()) throw EKestError("Failed to initialize MLClockTestThread");
  TAnalysisInfo& info = *MLAnalysisInfo;
  TTreeList& trees = *info.MyOriTreeList;
  Analyzer->InitTree->SetIsSE(true);
  Analyzer->InitTree->SetIsStats(false);
  trees.SetIsSE(true);
  trees.SetIsStats(false);
  Status = "Optimizing user tree";
  OnProgress(ProgressPercent);
  Analyzer->StatusText = Status;

  // The free fit fills the first half of the gauge and the clock fit the second: each counts from zero.
  const TMLProgressEvent bridge = Analyzer->OnProgress;
  // Both bands wrap the saved bridge, so the second replaces the first instead of nesting in it.
  // In the band 50 to 100, 40 becomes 50 + 40 * 50 / 100 = 70; negative values pass through
  // unscaled.
  const auto band = [this, bridge](int32_t low, int32_t high) {
    Analyzer->OnProgress = [bridge, low, high](int32_t p, const std::string& s) {
      return bridge(p < 0 ? p : low + std::clamp(p, 0, 100) * (high - low) / 100, s);
    };
  };
  band(0, 50);
  Analyzer->ComputeInitialBLens(2);
  Analyzer->Initialize();
  if (DoOptimizeParams)
    Analyzer->Optimize();
  else
    Analyzer->OptimizeBLens();
  trees.ValueName = "LogL";
  TStringList labels;
  if (const auto* l = trees.GetInternalNodeLbls(0))
    for (const std::string& s : *l) labels.Add(s);

  auto free = std::make_unique<TModelInfo>();
  // Must be read before the clock fit, after which the same call reports the clock's values.
  Analyzer->GetModelInfo(*free);
  const TModelInfo& info0 = *free;
  Analyzer->ModelInfoList.Add(std::move(free));

  Analyzer->RuntimeProgress = ProgressDlg;
  UpdateRunStatusInfo("status", "Constructing clock tree");
  const TTreeData& first = trees[0];
  auto clockTree = std::make_unique<TTreeData>(info.NoOfSeqs, first.isBLen(), first.isSE(), first.isStats());
  Analyzer->MLTree->GetTreeData(*clockTree);
  auto results = std::make_unique<TStringList>();
  band(50, 100);
  const Extended ratio = info.RizIvozRateRatio();
  Analyzer->ComputeRizIvozsAndExport(*clockTree, *results, info.MyOtuNames, labels, ratio);
  info.MyNodeTimesLines = std::move(results);
  trees.Add(std::move(clockTree));

  auto clock = std::make_unique<TModelInfo>();
  Analyzer->GetModelInfo(*clock);
  const TModelInfo& info1 = *clock;
  Analyzer->ModelInfoList.Add(std::move(clock));

  info.LogLikelihoodWithClock = Format("%.3f", info1.LnL);
  info.LogLikelihoodWithoutClock = Format("%.3f", info0.LnL);
  info.InvarWithClock = FloatToStrF(info1.PropOfInvar, ffFixed, 12, 2);
  info.GammaWithClock = FloatToStrF(info1.Gamma, ffFixed, 12, 3);
  info.InvarWithoutClock = FloatToStrF(info0.PropOfInvar, ffFixed, 12, 2);
  info.GammaWithoutClock = FloatToStrF(info0.Gamma, ffFixed, 12, 2);
  info.FullModelName = info0.FullName;
  // When both fits report the same parameter count, this leaves n - 2: with 10 sequences and 20
  // parameters each, |20 - (20 - 8)| = 8.
  const int32_t df = std::abs(info0.NoOfParams - (info1.NoOfParams - (Analyzer->NoOfSeqs() - 2)));
  info.DegreesOfFreedom = IntToStr(df);

  // If this throws, the likelihood texts above are already stored, but the P value and TestDone
  // are not set.
  const Extended S = ClockTestStatistic(info0.LnL, info1.LnL);
  // The statistic's degrees of freedom are the ones shown (the clock fixes n - 2 heights).
  info.MolecularClockTest = PValueText(ClockTestPValue(S, df));
  TestDone = true;
  ReturnValue = 0;
}

}  // namespace kest
