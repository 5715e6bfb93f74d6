/*
 * Pairs a TAdaptiveModelTest, which decides what to fit, with a batch fitter, which fits it in
 * child threads. The fitter hands a child to SetChild, so a stop asked of the run also reaches the
 * fit in progress. The adaptive run makes one test over the full data, while the DorirOzodu run
 * gives TDorirOzodu a callback that builds a fresh test on a subsample for a request. Both Search
 * methods then copy models, logs, counts and messages into the analysis and the thread.
 */
#include "methods/ModelSelectionThreads.h"

#include <algorithm>
#include <random>

#include "analysis/AnalysisInfo.h"
#include "analysis/AnalysisSummary.h"
#include "analysis/OptionCaptions.h"
#include "core/AppFlags.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/RuntimeProgress.h"
#include "core/StringList.h"
#include "methods/AdaptiveModelTest.h"
#include "methods/DorirOzodu.h"
#include "ml/analyzer/MLTreeAnalyzer.h"

namespace kest {

// The lock covers both storing the pointer and checking for a stop. RequestStop calls the base
// before it takes the same lock, so a stop that comes while a child is being set is either seen
// here or passed on there. A null child is accepted and leaves RequestStop nothing to forward to.
void TChildModelTestThread::SetChild(TKESTThread* child) {
  std::lock_guard<std::mutex> lock(FChildLock);
  FChild = child;
  // The child reports its fits ("Thread-%d", its status and percent) in this run's progress window.
  if (auto* search = dynamic_cast<TTreeSearchThread*>(child)) search->SetProgressDlg(ProgressDlg);
  // A stop asked before this child existed stops it too.
  if (child && (Terminated() || StoppedByUser())) child->RequestStop();
}

void TChildModelTestThread::RemoveThreadRows() {
  if (!ProgressDlg) return;
  std::vector<std::string> names;
  // The larger of the two thread counts decides, so that no row is left behind: with 8 in the
  // analysis and 1 in this object, Thread-1 to Thread-8 are removed.
  const int32_t n = MLAnalysisInfo ? std::max(MLAnalysisInfo->NumberOfThreads, NoOfThreads) : NoOfThreads;
  for (int32_t i = 1; i <= n; ++i) names.push_back(Format("Thread-%d", i));
  ProgressDlg->RemoveRunStatusInfos(names);
}

void TChildModelTestThread::RequestStop() {
  TModelTestThread::RequestStop();
  std::lock_guard<std::mutex> lock(FChildLock);
  if (FChild) FChild->RequestStop();
}

void TAdaptiveModelTestThread::Search() {
  SearchStartTime = Now();
  if (!MLAnalysisInfo) throw EKestError("Failed to initialize TAdaptiveModelTestThread");
  TAnalysisInfo& info = *MLAnalysisInfo;
  // BootTable and TotalNoOfSites stand where the DorirOzodu run passes the weights and site total
  // of its subsample.
  const auto engine = EngineBatchFitter(info, NoOfThreads, BootTable, TotalNoOfSites,
                                        [this](TKESTThread* child) { SetChild(child); });
  TAdaptiveModelTest test(
      !info.isAminoAcid(),
      [this, engine](const std::vector<const TModelCandidate*>& batch, const std::string& caption) {
        // Checked before a batch starts, so a stop that falls between two children opens no new
        // fit.
        if (Terminated()) throw EAbort("model selection analysis cancelled");
        UpdateRunStatusInfo("Status", caption);
        return engine(batch, caption);
      });
  test.BicThreshold = info.GetIntegerSetting(BICThresholdCaption);
  test.AiccThreshold = info.GetIntegerSetting(AICcThresholdCaption);
  test.OnStatus = [this](const std::string& name, const std::string& value) {
    UpdateRunStatusInfo(name, value);
  };
  test.OnVariantStage = [this] { RemoveThreadRows(); };
  TModelInfoList results;
  const bool ok = test.Execute(results);
  // Log, counts and models are handed over before the result is looked at, so a failed or
  // cancelled test still leaves what it found.
  for (const std::string& line : test.RunLog) Log.Add(line);
  NumModelsEvaluated = test.NumModelsEvaluated;
  ModelsAnalysed = test.NumModelsWithResults;
  if (info.MyMLAnalyzer) info.MyMLAnalyzer->ModelInfoList = results;
  info.ModelSelectionCaption = test.ModelSelectionCaption;
  if (!ok) {
    SetSuccess(false);
    if (test.IsCancelled) SetIsCancelled(true);
    for (const std::string& m : test.Messages) AddMessage(m);
  }
}

// The name follows the smart-filter setting, and without an analysis it is "Dorir Ozodu".
std::string TDorirOzoduThread::GetThreadName() const {
  return MLAnalysisInfo && MLAnalysisInfo->UseSmartFiltersForModelTest ? "Adaptive Model Selection"
                                                                       : "Dorir Ozodu";
}

void TDorirOzoduThread::Search() {
  SearchStartTime = Now();
  if (!MLAnalysisInfo) throw EKestError("Failed to initialize TDorirOzoduThread");
  TAnalysisInfo& info = *MLAnalysisInfo;
  const TStringList* full = info.MySeqStrings;
  if (!full || full->Count() == 0) throw EKestError("the analysis holds no sequences");
  // The run works on this copy, so swapping info.MySeqStrings during a test leaves its data
  // untouched.
  const TSeqList fullSeqs(full->begin(), full->end());
  const TSeqList names(info.MyOtuNames.begin(), info.MyOtuNames.end());
  const bool amino = info.isAminoAcid();
  const int bic = info.GetIntegerSetting(BICThresholdCaption);
  const int aicc = info.GetIntegerSetting(AICcThresholdCaption);
  // The child tests write into the run's log, which exists once the run does.
  TDorirOzodu* current = nullptr;
  // Runs one model test for the request. Failure is reported by exception, not by a return value:
  // EAbort for a stop, EKestError for the rest.
  const auto tester = [&](const TDorirModelTestRequest& r, TModelInfoList& results, int32_t& evaluated) {
    TStringList seqs;
    for (const std::string& s : *r.Seqs) seqs.Add(s);
    // The child tests read the subsample; the full data come back however the test ends.
    struct TRestore {
      TAnalysisInfo& Info;
      const TStringList* Full;
      ~TRestore() { Info.MySeqStrings = Full; }
    } restore{info, full};
    // seqs lives only for this call. restore is declared after it and is therefore destroyed
    // first, so the analysis is never left pointing at a dead list.
    info.MySeqStrings = &seqs;
    const auto fitter = EngineBatchFitter(info, NoOfThreads, r.Weights, r.TotalSites,
                                          [this](TKESTThread* child) { SetChild(child); });
    TAdaptiveModelTest test(
        !amino, [this, fitter](const std::vector<const TModelCandidate*>& batch, const std::string& caption) {
          if (Terminated()) throw EAbort("dorir ozodu analysis cancelled");
          return fitter(batch, caption);
        });
    test.NumGammaCats = NumGammaCats;
    test.BaseModelsOnly = r.BaseModelsOnly;
    if (r.Presets) test.SetPresetModels(*r.Presets);
    test.BicThreshold = bic;
    test.AiccThreshold = aicc;
    // tester is an argument of the run's constructor and so must exist before the run. The pointer
    // is captured by reference to see the value assigned later; captured by value it would stay
    // null.
    test.OnLogMessage = [&current](const std::string& line) {
      if (current) current->Log(line);
    };
    test.OnStatus = [this](const std::string& name, const std::string& value) {
      // The best model of a single test is held back here; the run reports its own rows through
      // run.OnStatus, which is not filtered.
      if (name != "Current best model") UpdateRunStatusInfo(name, value);
    };
    test.OnVariantStage = [this] { RemoveThreadRows(); };
    const bool ok = test.Execute(results);
    evaluated = test.NumModelsEvaluated;
    if (!ok) {
      if (test.IsCancelled) throw EAbort("dorir ozodu analysis cancelled");
      std::string text;
      for (const std::string& m : test.Messages) text += (text.empty() ? "" : "\n") + m;
      throw EKestError(text);
    }
  };
  // A given seed is used as it is, even 0. Otherwise two draws are joined: the shifted one has 32
  // zero low bits, which the XOR fills with the other, so draws 1 and 2 give 0x100000002.
  const uint64_t seed =
      Seed ? *Seed : (static_cast<uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}();
  TDorirOzodu run(fullSeqs, names, amino, tester, seed);
  current = &run;
  run.BicThreshold = bic;
  run.AiccThreshold = aicc;
  run.UseAdaptivePercentage = info.UseAdaptivePercentageOfSites;
  run.PercentSitesPerSubSample = info.PercentSitesPerSubSample;
  run.DoDoubleCheck = info.DoLbsDoubleCheck;
  run.UseSmartFilters = info.UseSmartFiltersForModelTest;
  run.DisplayLogs = DisplayLogs();
  run.OnStatus = [this](const std::string& name, const std::string& value) {
    UpdateRunStatusInfo(name, value);
  };
  run.Terminated = [this] { return Terminated(); };
  const bool ok = run.Execute();
  info.MySeqStrings = full;
  for (const std::string& line : run.RunLog) Log.Add(line);
  NumModelsEvaluated = run.NumModelsEvaluated;
  CoverageReport = run.CoverageReport;
  // A run that ended early but has partial results delivers them like a finished one. The block
  // for !ok below still runs then and marks the thread as not successful.
  if (ok || run.HasPartialResults()) {
    if (info.MyMLAnalyzer) info.MyMLAnalyzer->ModelInfoList = run.FinalModels;
    ModelsAnalysed = run.FinalModels.Count();
    info.DorirOzoduCaption = run.Caption;
    // An empty caption leaves the one the analysis already has.
    if (!run.ModelSelectionCaption.empty()) info.ModelSelectionCaption = run.ModelSelectionCaption;
    info.NumSitesPerSubSample = run.SitesPerSample;
    info.NumSitePatternsUsed = run.PatternsSampled;
    // The results display opens it as the run's own log.
    if (!run.RunLog.empty()) {
      info.LbsRunLog = std::make_unique<TStringList>();
      for (const std::string& line : run.RunLog) info.LbsRunLog->Add(line);
    }
    if (info.AnalysisSummary)
      for (const auto& [name, value] : run.SummaryRows) info.AnalysisSummary->AddCalculatedValue(name, value);
  }
  if (!ok) {
    SetSuccess(false);
    if (run.IsCancelled) SetIsCancelled(true);
    for (const std::string& m : run.Messages) AddMessage(m);
  }
}

}  // namespace kest
