#include "divtime/RizIvozBLenThreads.h"

#include "analysis/AnalysisInfo.h"
#include "analysis/AnalysisSummary.h"
#include "core/AppFlags.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/RuntimeProgress.h"
#include "divtime/CalibrationSampler.h"
#include "divtime/CorrelationTest.h"
#include "divtime/RizivozComputer.h"
#include "tree/Calibrations.h"
#include "tree/TreeData.h"
#include "tree/TreeList.h"

namespace kest {

namespace {

std::string ClassName(const std::exception& e) {
  if (dynamic_cast<const EKestError*>(&e)) return "EKestError";
  if (dynamic_cast<const std::bad_alloc*>(&e)) return "EOutOfMemory";
  return "Exception";
}

void AddDeduRodaRows(TAnalysisInfo& info, const TCorrelationTest& test) {
  if (!info.AnalysisSummary) return;
  info.AnalysisSummary->AddCalculatedValue("DeduRoda Score", Format("%.3e", test.CorrScore));
  info.AnalysisSummary->AddCalculatedValue("DeduRoda P-value", test.GetPValueString());
}

TTreeList& FirstTrees(TAnalysisInfo& info) {
  if (!info.MyOriTreeList || info.MyOriTreeList->Count() == 0)
    throw EKestError("required tree for the divergence time analysis is missing");
  return *info.MyOriTreeList;
}

}  // namespace

TRizIvozBLenThread::TRizIvozBLenThread() = default;
TRizIvozBLenThread::~TRizIvozBLenThread() = default;

void TRizIvozBLenThread::Execute() {
  Search();
}

void TRizIvozBLenThread::Search() {
  try {
    if (!Info) throw EKestError("the divergence time analysis has no analysis");
    TAnalysisInfo& info = *Info;
    const Extended ratio = IsDeveloper() ? info.MaxRateRatio : 20.0;
    if (info.AnalysisSummary) info.AnalysisSummary->DataType = snTree;
    TTreeList& trees = FirstTrees(info);
    const TStringList& names = trees.OTUNames.Count() > 0 ? trees.OTUNames : info.MyOtuNames;
    auto lines = std::make_unique<TStringList>();
    auto owned = std::make_unique<TRizivozComputer>();
    TRizivozComputer& c = *owned;
    c.IsDeduRoda = true;
    c.ProgressProc = [this](int percent) { OnProgress(percent); };
    info.MyRizIvozComputer = MakeOwnedPart(std::move(owned));
    UpdateRunStatusInfo("Status", "Computing RizIvoz divergence times");
    TCalibrations* calibrations = info.MyCalibrations;
    const bool calibrated = info.HasCalibrations() && calibrations && calibrations->Count() > 0;
    const TTreeData& tree = trees[0];
    std::unique_ptr<TTreeData> result;
    if (calibrated) {
      c.SetCheckConstraints(info.DoMinMax);
      if (calibrations->IsSampleTimes()) {
        TArrayOfExt times;
        calibrations->GetSampleTimesArray(times, names);
        result = c.ComputeRizIvozTree(tree, times, ratio, &names);
        if (result) {
          TStringList labels;
          for (const std::string& s : result->GetInternalNodeLbls()) labels.Add(s);
          c.GenerateNodeTimesTable(*lines, names, &labels, times);
        }
      } else {
        if (calibrations->HasDensities()) {
          Sampler = std::make_unique<TCalibrationDensitySampler>(*calibrations, tree, names, true);
          Sampler->NumThreads = std::max(1, info.NumberOfThreads);
          if (TRuntimeProgress* progress = ProgressDlg)
            Sampler->ProgressProc = [this, progress](int32_t percent, const std::string& key,
                                                     const std::string&) {
              SamplerPercent = percent;
              progress->ProgressAndStatusCheckCancel(percent, key, "Computing Calibration Density Trees");
              return IsCancelled();
            };
          SamplerPercent = 0;
          Sampler->DrawSamples();
          Sampler->ComputeDensityTrees(tree, ratio);
        }
        result = c.ComputeCalibratedRizIvozBLens(tree, *lines, names, *calibrations, ratio);
      }
    } else {
      TStringList labels;
      for (const std::string& s : tree.GetInternalNodeLbls()) labels.Add(s);
      result = c.ComputeRizIvozBLensAndExport(tree, *lines, names, &labels, ratio);
    }
    if (!result)
      throw EKestError(c.Log.Count() > 0 ? c.Log.Text() : "Rizivoz computation failed with an unknown error");
    if (auto test = c.ComputeDeduRodaOnResult(ratio)) AddDeduRodaRows(info, *test);
    if (info.AnalysisSummary) info.AnalysisSummary->NumTaxa = result->NoOfOTUs();
    info.MyNodeTimesLines = std::move(lines);
    info.NexusExport = c.GenerateNexusExport(names, calibrated, true, false);
    trees.Insert(0, std::move(result));
    UpdateRunStatusInfo("Status", "Preparing results");
    OnProgress(100);
    ProgressPercent = 100;
  } catch (const EAbort&) {
    SetIsCancelled(true);
  } catch (const std::exception& e) {
    ExceptionName = ClassName(e);
    ExceptionMessage = e.what();
  }
}

TDeduRodaBlenThread::TDeduRodaBlenThread() = default;
TDeduRodaBlenThread::~TDeduRodaBlenThread() = default;

void TDeduRodaBlenThread::Execute() {
  Search();
}

void TDeduRodaBlenThread::Search() {
  try {
    if (!Info) throw EKestError("the rate correlation test has no analysis");
    TAnalysisInfo& info = *Info;
    const Extended ratio = IsDeveloper() && info.MaxRateRatio > 0 ? info.MaxRateRatio : 20.0;
    if (info.AnalysisSummary) info.AnalysisSummary->DataType = snTree;
    TTreeList& trees = FirstTrees(info);
    TRizivozComputer c;
    c.IsDeduRoda = true;
    c.ProgressProc = [this](int percent) { OnProgress(percent); };
    UpdateRunStatusInfo("Status", "Computing DeduRoda");
    DeduRodaResult = c.ComputeDeduRoda(trees[0], true, ratio);
    if (!DeduRodaResult)
      throw EKestError(c.Log.Count() > 0 ? c.Log.Text()
                                         : "DeduRoda computation failed with an unknown error");
    AddDeduRodaRows(info, *DeduRodaResult);
    if (info.AnalysisSummary) info.AnalysisSummary->NumTaxa = trees[0].NoOfOTUs();
    UpdateRunStatusInfo("Status", "Preparing results");
    OnProgress(100);
    ProgressPercent = 100;
  } catch (const EAbort&) {
    SetIsCancelled(true);
  } catch (const std::exception& e) {
    // The class and message reach the done handler (not a stand-in text that hides the cause).
    ExceptionName = ClassName(e);
    ExceptionMessage = e.what();
  }
}

}  // namespace kest
