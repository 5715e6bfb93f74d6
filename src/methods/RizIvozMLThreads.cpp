/*
 * Fits the user's tree by maximum likelihood, then dates it or tests its rates for correlation.
 * The Search methods share one path inside Guarded: Initialize builds the analyzer, FitUserTree
 * optimizes and records a first model, the tree list gets the fitted tree, the times or the test
 * are computed, and WriteModelStrings records a second model. That order matters, because
 * WriteModelStrings expects the entry of FitUserTree to be in the analyzer's model list. Results
 * go to the analysis and DeduRodaResult, while failures are kept in the thread's fields.
 */
#include "methods/RizIvozMLThreads.h"

#include "analysis/AnalysisInfo.h"
#include "analysis/AnalysisSummary.h"
#include "core/AppFlags.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/RuntimeProgress.h"
#include "divtime/CalibrationSampler.h"
#include "divtime/CorrelationTest.h"
#include "divtime/RizIvozComputer.h"
#include "divtime/SiteCoverage.h"
#include "ml/analyzer/MLTreeAnalyzer.h"
#include "ml/models/ModelInfo.h"
#include "ml/models/SubstitutionModelFactory.h"
#include "tree/Calibrations.h"
#include "tree/TreeData.h"
#include "tree/TreeList.h"

namespace kest {

namespace {

Extended RizIvozRatio(const TAnalysisInfo& info) {
  return info.RizIvozRateRatio();
}
Extended DeduRodaRatio(const TAnalysisInfo& info) {
  return info.DeduRodaRateRatio();
}

}  // namespace

TRizIvozMLThread::TRizIvozMLThread(TMLTreeAnalyzer* AAnalyzer) : TMLTreeThread(AAnalyzer) {}

// The analyzer can outlive this thread, so the progress callback set aside by HookAnalyzer is
// handed to UnhookAnalyzer here.
TRizIvozMLThread::~TRizIvozMLThread() {
  // The analysis keeps the analyzer.
  UnhookAnalyzer(SavedAnalyzerProgress);
}

// The analysis is looked for in three places, in order: the one already set, AnalysisInfo(), then
// the progress window's. With none the result is false, which the Search methods turn into an
// error; a missing tree raises at once.
bool TRizIvozMLThread::Initialize() {
  if (!MLAnalysisInfo) MLAnalysisInfo = dynamic_cast<TAnalysisInfo*>(AnalysisInfo());
  if (!MLAnalysisInfo) MLAnalysisInfo = ProgressAnalysisInfo();
  if (!MLAnalysisInfo) return false;
  TAnalysisInfo& info = *MLAnalysisInfo;
  auto model = CreateSubstitutionModel(
      info, [this](int32_t Progress, const std::string& S) { return SearchCheckCancel(Progress, S); });
  // The user's tree is imported only when the list is empty. The count is tested again afterwards
  // because the import may have brought nothing.
  if (!info.MyOriTreeList || info.MyOriTreeList->Count() == 0) ImportUserTree(info);
  if (!info.MyOriTreeList || info.MyOriTreeList->Count() == 0)
    throw EKestError("required tree for the divergence time analysis is missing");
  TTreeData& first = (*info.MyOriTreeList)[0];
  first.SetIsSE(true);
  if (!first.isBLen()) first.SetIsBLen(true);
  // The analyzer gets a tree object of its own; the one in the list stays there until the fit is
  // done and the Search method replaces it.
  auto initial = std::make_unique<TTreeData>(info.NoOfSeqs, true, true, false);
  initial->Assign(first);
  auto analyzer = std::make_unique<TMLTreeAnalyzer>(AnalysisSeqs(info), std::move(initial), std::move(model));
  // The raw pointer is taken before the move empties the unique_ptr. From then on the analysis
  // owns the analyzer, and Analyzer is valid only as long as info.MyMLAnalyzer keeps it.
  Analyzer = analyzer.get();
  info.MyMLAnalyzer = MakeOwnedPart(std::move(analyzer));
  Analyzer->SetNoOfThreads(info.NumberOfThreads);
  Analyzer->KeepRoot = true;
  // An outgroup roots the dating: left at the user tree's root, the computer would date only the first
  // clade below it.
  if (info.MyOriTreeList->NumOutgroupMembers(0) > 0) Analyzer->SetIsRooted(true);
  // A pointer to the analysis's list, not a copy, so the names must stay in place while the
  // analyzer uses them.
  Analyzer->OtuNames = &info.MyOtuNames;
  HookAnalyzer(SavedAnalyzerProgress);
  if (ProgressDlg) ProgressDlg->RegisterCancellable(Analyzer);
  // Only these three levels are passed on, as their enum numbers; with another level the analyzer
  // keeps its own setting.
  if (info.ClockLevel == clOneStdErr || info.ClockLevel == clTwoStdErr || info.ClockLevel == clThreeStdErr)
    Analyzer->ClockTestLevel = static_cast<int32_t>(info.ClockLevel);
  if (info.MLSearchFilter > 0) Analyzer->MLSearchFilter = info.MLSearchFilter;
  return true;
}

// Optimizes either the model parameters together with the branch lengths or the branch lengths
// alone, as OptimizeParams says. Needs the analyzer and tree list that Initialize sets up.
bool TRizIvozMLThread::FitUserTree(bool KeepLabels) {
  TAnalysisInfo& info = *MLAnalysisInfo;
  TTreeList& trees = *info.MyOriTreeList;
  // The labels are copied out now because PlaceTimeAndMLTrees deletes the tree that holds them.
  // Without KeepLabels the list stays empty.
  FLabels.clear();
  if (KeepLabels)
    if (const auto* l = trees.GetInternalNodeLbls(0)) FLabels = *l;
  Analyzer->InitTree->SetIsSE(true);
  Analyzer->InitTree->SetIsStats(false);
  trees.SetIsSE(true);
  trees.SetIsStats(false);
  Status = "Optimizing user tree";
  Analyzer->StatusText = Status;
  OnProgress(ProgressPercent);
  // The thread's value replaces the one in the analysis.
  info.MergeRates = MergeRates;
  Analyzer->Initialize();
  if (OptimizeParams)
    Analyzer->Optimize();
  else
    Analyzer->OptimizeBLens();
  // On false the Search methods return before they replace trees, so the list still holds the
  // user's tree and no model is recorded.
  if (Terminated() || IsCancelled()) return false;
  trees.ValueName = "LogL";
  // Recorded before any times are computed, so this entry describes the fit without a clock.
  auto free = std::make_unique<TModelInfo>();
  Analyzer->GetModelInfo(*free);
  Analyzer->ModelInfoList.Add(std::move(free));
  return true;
}

// EAbort is caught ahead of the general case, so a stop sets only the cancelled mark and leaves
// ExceptionName empty. Other exceptions end here too, and callers must look at the fields to learn
// of them.
void TRizIvozMLThread::Guarded(const std::function<void()>& Work) {
  try {
    Work();
  } catch (const EAbort&) {
    SetIsCancelled(true);
  } catch (const std::exception& e) {
    ExceptionName = MLThreadExceptionName(e);
    ExceptionMessage = e.what();
    SetSuccess(false);
    AddMessage(ExceptionName);
    AddMessage(ExceptionMessage);
  }
}

void TRizIvozMLThread::AddDeduRodaRows(const TCorrelationTest& Test) {
  if (!MLAnalysisInfo->AnalysisSummary) return;
  MLAnalysisInfo->AnalysisSummary->AddCalculatedValue("DeduRoda Score", Format("%.3e", Test.CorrScore));
  MLAnalysisInfo->AnalysisSummary->AddCalculatedValue("DeduRoda P-value", Test.GetPValueString());
}

// Call once, after FitUserTree: inserting at 0 pushes the entry made there to index 1, and the
// strings are read from these two positions.
void TRizIvozMLThread::WriteModelStrings() {
  TAnalysisInfo& info = *MLAnalysisInfo;
  auto clock = std::make_unique<TModelInfo>();
  Analyzer->GetModelInfo(*clock);
  Analyzer->ModelInfoList.Insert(0, std::move(clock));
  // Both references are taken after the insertion, which shifts the entries.
  const TModelInfo& withClock = Analyzer->ModelInfoList[0];
  const TModelInfo& without = Analyzer->ModelInfoList[1];
  // Likelihoods get three decimals and the other values two, so -1234.5678 becomes -1234.568.
  info.LogLikelihoodWithClock = FloatToStrF(withClock.LnL, ffFixed, 12, 3);
  info.LogLikelihoodWithoutClock = FloatToStrF(without.LnL, ffFixed, 12, 3);
  info.InvarWithClock = FloatToStrF(withClock.PropOfInvar, ffFixed, 12, 2);
  info.GammaWithClock = FloatToStrF(withClock.Gamma, ffFixed, 12, 2);
  info.InvarWithoutClock = FloatToStrF(without.PropOfInvar, ffFixed, 12, 2);
  info.GammaWithoutClock = FloatToStrF(without.Gamma, ffFixed, 12, 2);
  info.FullModelName = withClock.FullName;
}

// Draws two copies of the fitted tree, one to be dated and one to keep the fitted branch lengths.
// Returns the first, by then owned by the tree list, so that the caller can date it in place.
TTreeData& TRizIvozMLThread::PlaceTimeAndMLTrees(bool CopySampleTimes) {
  TAnalysisInfo& info = *MLAnalysisInfo;
  const int32_t n = Analyzer->NoOfSeqs();
  auto datedTree = std::make_unique<TTreeData>(n, true, true, true);
  auto mlTree = std::make_unique<TTreeData>(n, true, true, false);
  Analyzer->MLTree->GetTreeData(*datedTree);
  Analyzer->MLTree->GetTreeData(*mlTree);
  // Labels go back only when there are as many as the new tree has places for; a list left empty
  // by FitUserTree(false) therefore does not wipe a tree's labels.
  for (TTreeData* t : {datedTree.get(), mlTree.get()})
    if (FLabels.size() == t->GetInternalNodeLbls().size()) t->GetInternalNodeLbls() = FLabels;
  TTreeList& trees = *info.MyOriTreeList;
  trees.DeleteTree(0);
  // With 10 taxa, 10 dates are copied; 9 or none leave the analyzer's own SampleTimes as they are.
  if (CopySampleTimes && static_cast<int32_t>(SampleTimes.size()) == n) Analyzer->SampleTimes = SampleTimes;
  // The references are taken while the unique_ptrs still own the trees, since the moves below
  // leave them null.
  TTreeData& time = *datedTree;
  TTreeData& ml = *mlTree;
  // The second insertion at 0 pushes the ML tree to index 1.
  trees.Insert(0, std::move(mlTree));
  trees.Insert(0, std::move(datedTree));
  RunSiteCoverage(info, time);
  // Coverage is computed once and copied, as both trees come from the same Analyzer->MLTree.
  ml.AssignDataCoverage(time);
  UpdateRunStatusInfo("Status", "Constructing vaduzaze");
  if (ProgressDlg) ProgressDlg->SetPercentDone(1);
  // Cleared only after RunSiteCoverage has worked on the analysis.
  info.MySeqStrings = nullptr;
  return time;
}

void TRizIvozMLThread::Search() {
  Guarded([this] {
    if (!Initialize()) throw EKestError("Failed to initialize TRizIvozMLThread");
    TAnalysisInfo& info = *MLAnalysisInfo;
    if (!FitUserTree(true)) return;
    UpdateRunStatusInfo("status",
                        info.MyBootReps > 0 ? "Constructing bootstrap vaduzazes" : "Constructing vaduzaze");
    TTreeData& time = PlaceTimeAndMLTrees(true);
    TStringList labels;
    for (const std::string& s : FLabels) labels.Add(s);
    auto lines = std::make_unique<TStringList>();
    Analyzer->ComputeRizIvozsAndExport(time, *lines, info.MyOtuNames, labels, RizIvozRatio(info));
    // Uses the computer that has just dated the tree, so it has to follow the call above.
    DeduRodaResult = Analyzer->MLTree->RizIvozComputer->ComputeDeduRodaOnResult(DeduRodaRatio(info));
    if (DeduRodaResult) AddDeduRodaRows(*DeduRodaResult);
    info.MyNodeTimesLines = std::move(lines);
    info.NexusExport = std::make_unique<TStringList>();
    info.NexusExport->SetText(Analyzer->GenerateRizIvozNexus(info.MyOtuNames, false));
    WriteModelStrings();
    ProgressPercent = 100;
    if (ProgressDlg) ProgressDlg->SetPercentDone(100);
    // Set last, so a stop or an exception on the way leaves ReturnValue as it was.
    ReturnValue = 0;
  });
}

TAnchoredRizIvozMLThread::TAnchoredRizIvozMLThread(TMLTreeAnalyzer* AAnalyzer)
    : TRizIvozMLThread(AAnalyzer) {}

TAnchoredRizIvozMLThread::~TAnchoredRizIvozMLThread() = default;

bool TAnchoredRizIvozMLThread::SampleCalibrationDensities(const TTreeData& Tree, TCalibrations& Calibrations,
                                                          const TStringList& TaxaNames,
                                                          Extended MaxRateRatio) {
  // A member rather than a local, so the samples can still be read after the run.
  Sampler = std::make_unique<TCalibrationDensitySampler>(Calibrations, Tree, TaxaNames, true);
  Sampler->NumThreads = std::max(1, MLAnalysisInfo->NumberOfThreads);
  if (TRuntimeProgress* progress = ProgressDlg) {
    // The returned value tells the sampler whether the run was cancelled; the percent is also kept
    // in SamplerPercent.
    Sampler->ProgressProc = [this, progress](int32_t percent, const std::string& key, const std::string&) {
      SamplerPercent = percent;
      progress->ProgressAndStatusCheckCancel(percent, key,
                                             Format("Computing Calibration Density Trees %d%%", percent));
      return IsCancelled();
    };
  }
  const bool result = Sampler->DrawSamples();
  Sampler->ComputeDensityTrees(Tree, MaxRateRatio);
  return result;
}

void TAnchoredRizIvozMLThread::Search() {
  Guarded([this] {
    if (!Initialize()) throw EKestError("Failed to initialize TAnchoredRizivozMLThread");
    TAnalysisInfo& info = *MLAnalysisInfo;
    if (!info.MyCalibrations) throw EKestError("the calibrated analysis has no calibrations");
    TCalibrations& calibrations = *info.MyCalibrations;
    if (!FitUserTree(false)) return;
    UpdateRunStatusInfo("status",
                        info.MyBootReps > 0 ? "Constructing  bootstrap vaduzazes" : "Constructing vaduzaze");
    TTreeData& time = PlaceTimeAndMLTrees(false);
    if (calibrations.HasDensities())
      SampleCalibrationDensities(time, calibrations, info.MyOtuNames, info.MaxRateRatio);
    // MinTimes and MaxTimes are handed over to be filled from the calibrations, which is why the
    // launcher's values are kept apart. The table below takes those launch copies unless
    // IsDeveloper() holds.
    calibrations.GetMinMaxTimesArrays(MinTimes, MaxTimes, time.NoOfOTUs(), false, nullptr, true);
    const bool developer = IsDeveloper();
    if (developer) Analyzer->MLTree->SetCheckTimeConstraints(info.DoMinMax);
    IsSuccess = Analyzer->AnchorRizIvozs(&time, MinTimes, MaxTimes, info.RizIvozRateRatio());
    auto lines = std::make_unique<TStringList>();
    TStringList labels;
    Analyzer->GenerateCalibratedNodeTimesTable(*lines, info.MyOtuNames, &labels,
                                               developer ? MinTimes : LaunchMinTimes,
                                               developer ? MaxTimes : LaunchMaxTimes);
    DeduRodaResult = Analyzer->MLTree->RizIvozComputer->ComputeDeduRodaOnResult(info.MaxRateRatio);
    if (DeduRodaResult) AddDeduRodaRows(*DeduRodaResult);
    info.NexusExport = std::make_unique<TStringList>();
    info.NexusExport->SetText(Analyzer->GenerateRizIvozNexus(info.MyOtuNames, true));
    info.MyNodeTimesLines = std::move(lines);
    WriteModelStrings();
    ProgressPercent = 100;
    if (ProgressDlg) ProgressDlg->SetPercentDone(100);
    ReturnValue = 0;
  });
  // IsSuccess starts as true, so an exception thrown before AnchorRizIvozs assigns it would
  // otherwise look like a success.
  if (!ExceptionName.empty() || IsCancelled()) IsSuccess = false;
}

// Dates nothing: the fitted tree replaces the user's tree at index 0 and the test runs on it
// directly.
void TDeduRodaMLThread::Search() {
  Guarded([this] {
    if (!Initialize()) throw EKestError("Failed to initialize TDeduRodaMLThread");
    TAnalysisInfo& info = *MLAnalysisInfo;
    if (!FitUserTree(false)) return;
    UpdateRunStatusInfo("status", "Running DeduRoda");
    auto tree = std::make_unique<TTreeData>(Analyzer->NoOfSeqs(), true, true, false);
    Analyzer->MLTree->GetTreeData(*tree);
    TTreeList& trees = *info.MyOriTreeList;
    trees.DeleteTree(0);
    trees.Insert(0, std::move(tree));
    // A local computer is enough, since the result is owned by DeduRodaResult and outlives it.
    TRizIvozComputer computer;
    DeduRodaResult = computer.ComputeDeduRoda(trees[0], true, DeduRodaRatio(info));
    if (DeduRodaResult) AddDeduRodaRows(*DeduRodaResult);
    WriteModelStrings();
    ProgressPercent = 100;
    if (ProgressDlg) ProgressDlg->SetPercentDone(100);
    ReturnValue = 0;
  });
}

}  // namespace kest
