/*
 * Runs three analyses: dating a tree from its own branch lengths, dating it after a least-squares
 * fit to distances, and testing rate correlation alone. The Search methods share RunDatingSearch,
 * which turns stops and failures into state on the thread. The two dating searches choose between
 * sample times, calibrations and no calibration, sample densities first where there are any, and
 * end in KeepDatedTree, which stores the results. They meet in the analysis object, whose first
 * tree is the input and moves to second place when the time tree is inserted.
 */
#include "divtime/RizIvozBLenThreads.h"

#include <functional>

#include "analysis/AnalysisInfo.h"
#include "analysis/AnalysisSummary.h"
#include "analysis/DistPack.h"
#include "analysis/SiteCoverage.h"
#include "core/AppFlags.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/RuntimeProgress.h"
#include "distance/DistCommand.h"
#include "distance/SeqDistBase.h"
#include "divtime/CalibrationSampler.h"
#include "divtime/CorrelationTest.h"
#include "divtime/RizIvozComputer.h"
#include "tree/Calibrations.h"
#include "tree/FpNodeTreeDataAdapter.h"
#include "tree/TreeData.h"
#include "tree/TreeList.h"

namespace kest {

namespace {

// A class derived from one of these is reported under the base's name, and the last name covers
// whatever matches neither. A user's stop has its own handler in RunDatingSearch.
std::string ClassName(const std::exception& e) {
  if (dynamic_cast<const EKestError*>(&e)) return "EKestError";
  if (dynamic_cast<const std::bad_alloc*>(&e)) return "EOutOfMemory";
  return "Exception";
}

// An analysis without a summary is left as it is. A score of 0.9234 is written as 9.234e-01.
void AddDeduRodaRows(TAnalysisInfo& info, const TCorrelationTest& test) {
  if (!info.AnalysisSummary) return;
  info.AnalysisSummary->AddCalculatedValue("DeduRoda Score", Format("%.3e", test.CorrScore));
  info.AnalysisSummary->AddCalculatedValue("DeduRoda P-value", test.GetPValueString());
}

// Callers index trees[0] without a check of their own, so an absent or empty list has to end here.
TTreeList& FirstTrees(TAnalysisInfo& info) {
  if (!info.MyOriTreeList || info.MyOriTreeList->Count() == 0)
    throw EKestError("required tree for the divergence time analysis is missing");
  return *info.MyOriTreeList;
}

// The calibrations' densities sampled on the tree before the anchoring; the branch-length copy says so
// without a percent, the least-squares one with it.
void SampleDensities(const TTreeSearchThread& thread, std::unique_ptr<TCalibrationDensitySampler>& sampler,
                     int32_t& lastPercent, TCalibrations& calibrations, const TTreeData& tree,
                     const TStringList& names, Extended ratio, const TAnalysisInfo& info, bool useBLens) {
  // The sampler goes into the caller's pointer, replacing an earlier one. Its callback holds
  // references to the thread and to lastPercent, so both must outlive the sampling. No seed is set
  // here, hence the sampler's default applies.
  sampler = std::make_unique<TCalibrationDensitySampler>(calibrations, tree, names, useBLens);
  sampler->NumThreads = std::max(1, info.NumberOfThreads);
  if (TRuntimeProgress* progress = thread.ProgressDlg)
    sampler->ProgressProc = [&thread, &lastPercent, progress, useBLens](
                                int32_t percent, const std::string& key, const std::string&) {
      lastPercent = percent;
      progress->ProgressAndStatusCheckCancel(
          percent, key,
          useBLens ? std::string("Computing Calibration Density Trees")
                   : Format("Computing Calibration Density Trees %d%%", percent));
      return thread.IsCancelled();
    };
  lastPercent = 0;
  // The order matters: the dating runs read the times drawn here, and the second call finishes by
  // updating the calibrations' bounds for the computation that follows.
  sampler->DrawSamples();
  sampler->ComputeDensityTrees(tree, ratio);
}

// Every dating road ends alike: the computer's own failure text, the rate-correlation rows, the node-time
// table and the NEXUS export; the time tree goes first in the list.
void KeepDatedTree(TRizIvozComputer& c, std::unique_ptr<TTreeData> result, std::unique_ptr<TStringList> lines,
                   TAnalysisInfo& info, const TStringList& names, bool calibrated, bool nexusCoverage,
                   Extended ratio, TTreeList& trees) {
  // Checked before anything is stored, so a missing result adds no rows, table or tree.
  if (!result)
    throw EKestError(c.Log.Count() > 0 ? c.Log.Text() : "Rizivoz computation failed with an unknown error");
  if (auto test = c.ComputeDeduRodaOnResult(ratio)) AddDeduRodaRows(info, *test);
  if (info.AnalysisSummary) info.AnalysisSummary->NumTaxa = result->NoOfOTUs();
  info.MyNodeTimesLines = std::move(lines);
  info.NexusExport = c.GenerateNexusExport(names, calibrated, true, nexusCoverage);
  // The insert comes last because result is empty after the move, and because it shifts the input
  // tree to index 1.
  trees.Insert(0, std::move(result));
}

// The computer of a dating run, reporting its progress through the thread and owned by the analysis.
TRizIvozComputer& OwnComputer(TTreeSearchThread& thread, TAnalysisInfo& info) {
  // The analysis takes ownership while the caller works on through the reference; moving the
  // unique_ptr does not move the computer itself. The callback refers to the thread, so it may be
  // called only while the thread exists.
  auto owned = std::make_unique<TRizIvozComputer>();
  TRizIvozComputer& c = *owned;
  c.ProgressProc = [&thread](int percent) { thread.OnProgress(percent); };
  info.MyRizIvozComputer = MakeOwnedPart(std::move(owned));
  return c;
}

// The tree dated by the calibrations' sample times, with its node-time table; without labels the table
// takes the dated tree's internal node labels.
std::unique_ptr<TTreeData> DateBySampleTimes(TRizIvozComputer& c, const TTreeData& tree,
                                             TCalibrations& calibrations, const TStringList& names,
                                             Extended ratio, TStringList& lines, const TStringList* labels) {
  TArrayOfExt times;
  calibrations.GetSampleTimesArray(times, names);
  std::unique_ptr<TTreeData> result = c.ComputeRizIvozTree(tree, times, ratio, &names);
  if (!result) return result;
  // Declared outside the branch because labels may point to it until the table has been written.
  TStringList own;
  if (!labels) {
    for (const std::string& s : result->GetInternalNodeLbls()) own.Add(s);
    labels = &own;
  }
  c.GenerateNodeTimesTable(lines, names, labels, times);
  return result;
}

// Runs a dating search: after body the last status and percent; a user's stop cancels the thread, any
// other failure keeps its class and message, followed by what detail adds, for the done handler.
template <class TThread, class TBody>
void RunDatingSearch(TThread& thread, int32_t lastPercent, TBody&& body,
                     const std::function<std::string()>& detail = {}) {
  // Exceptions derived from std::exception end here, so a caller learns of a failure from
  // ExceptionName and ExceptionMessage, and of a stop from the cancel flag. detail is called at
  // the time of failure and can thus report what body has logged so far.
  try {
    body();
    thread.UpdateRunStatusInfo("Status", "Preparing results");
    thread.OnProgress(lastPercent);
    thread.ProgressPercent = lastPercent;
  } catch (const EAbort&) {
    thread.SetIsCancelled(true);
  } catch (const std::exception& e) {
    // The class and message reach the done handler (not a stand-in text that hides the cause).
    thread.ExceptionName = ClassName(e);
    thread.ExceptionMessage = e.what();
    if (detail) thread.ExceptionMessage += detail();
  }
}

}  // namespace

TRizIvozBLenThread::TRizIvozBLenThread() = default;
TRizIvozBLenThread::~TRizIvozBLenThread() = default;

void TRizIvozBLenThread::Execute() {
  Search();
}

void TRizIvozBLenThread::Search() {
  RunDatingSearch(*this, 100, [this] {
    if (!Info) throw EKestError("the divergence time analysis has no analysis");
    TAnalysisInfo& info = *Info;
    const Extended ratio = info.RizIvozRateRatio();
    if (info.AnalysisSummary) info.AnalysisSummary->DataType = snTree;
    TTreeList& trees = FirstTrees(info);
    // The names of the tree list are preferred here and those of the analysis fill in; the
    // least-squares search asks in the opposite order.
    const TStringList& names = trees.OTUNames.Count() > 0 ? trees.OTUNames : info.MyOtuNames;
    auto lines = std::make_unique<TStringList>();
    TRizIvozComputer& c = OwnComputer(*this, info);
    c.IsDeduRoda = true;
    UpdateRunStatusInfo("Status", "Computing RizIvoz divergence times");
    TCalibrations* calibrations = info.MyCalibrations;
    // An empty calibration list counts as uncalibrated, and the pointer is tested before Count is
    // called on it.
    const bool calibrated = info.HasCalibrations() && calibrations && calibrations->Count() > 0;
    const TTreeData& tree = trees[0];
    std::unique_ptr<TTreeData> result;
    if (calibrated) {
      c.SetCheckConstraints(info.DoMinMax);
      if (calibrations->IsSampleTimes()) {
        result = DateBySampleTimes(c, tree, *calibrations, names, ratio, *lines, nullptr);
      } else {
        // Sampling has to come first: it updates the density bounds in the calibrations, which the
        // computation then receives.
        if (calibrations->HasDensities())
          SampleDensities(*this, Sampler, SamplerPercent, *calibrations, tree, names, ratio, info, true);
        result = c.ComputeCalibratedRizIvozBLens(tree, *lines, names, *calibrations, ratio);
      }
    } else {
      TStringList labels;
      for (const std::string& s : tree.GetInternalNodeLbls()) labels.Add(s);
      result = c.ComputeRizIvozBLensAndExport(tree, *lines, names, &labels, ratio);
    }
    KeepDatedTree(c, std::move(result), std::move(lines), info, names, calibrated, false, ratio, trees);
  });
}

TRizIvozLSThread::TRizIvozLSThread() = default;
TRizIvozLSThread::~TRizIvozLSThread() = default;

void TRizIvozLSThread::Execute() {
  Search();
}

void TRizIvozLSThread::RequestStop() {
  TTreeSearchThread::RequestStop();
  // Search sits waiting while the fit runs, so the stop has to be passed on to the child.
  if (TTreeSearchThread* child = FChild.load()) child->RequestStop();
}

// The full symmetric matrix of the prepared sequences; a failure of the estimator goes to the log.
bool TRizIvozLSThread::ComputeDistances() {
  // Gives false for a failed estimate, with the cause in Log where an exception was caught, and
  // stores neither matrix in that case. A stop leaves as EAbort instead.
  TAnalysisInfo& info = *Info;
  const int n = info.NoOfSeqs;
  // Distance data come with their matrix.
  if (!info.MySeqStrings && n > 0 && info.MyOriDistMat.Size() == n) {
    info.MyDistMat.CopyFrom(info.MyOriDistMat);
    UpdateRunStatusInfo("Status", "Computing LS tree");
    return true;
  }
  if (!info.MyDistPack) throw EKestError("the least-squares dating run has no distance options");
  TSquareDistMatrix d;
  d.Reset(n);
  try {
    std::unique_ptr<TSeqDistBase> c = NewDistComputer(*info.MyDistPack, ProgressDlg);
    TDistSeqList seqs = info.MySeqStrings ? info.MySeqStrings->ToVector() : TDistSeqList();
    // The computer gets pointers to seqs and to the cells of d, so both must stay in place until
    // RunDistComputerFor returns.
    c->SetSequences(&seqs, info.NoOfSites);
    c->FailOnIncalculable = true;
    c->D = d.Get();
    c->NoOfSites = info.NoOfSites;
    UpdateRunStatusInfo("Status", "Computing distances");
    if (!RunDistComputerFor(*c, *info.MyDistPack)) {
      // A false answer can also follow a stop; raising EAbort keeps it from being reported as a
      // failed estimate.
      if (IsCancelled() || Terminated()) throw EAbort();
      return false;
    }
  } catch (const EAbort&) {
    throw;
  } catch (const std::exception& e) {
    Log.Add(e.what());
    return false;
  }
  // The lower triangle is mirrored, d[2][0] going to d[0][2], and the diagonal is set to 0, so
  // later steps can read the matrix in either order.
  for (int i = 0; i < n; ++i) {
    d[i][i] = 0;
    for (int j = 0; j < i; ++j) d[j][i] = d[i][j];
  }
  info.MyDistMat.CopyFrom(d);
  UpdateRunStatusInfo("Status", "Computing LS tree");
  // d gives up its contents in this move, so the copy into MyDistMat has to come before it.
  info.MyOriDistMat = std::move(d);
  return true;
}

void TRizIvozLSThread::Search() {
  RunDatingSearch(
      *this, 99,
      [this] {
        if (!Info) throw EKestError("the least-squares dating run has no analysis");
        TAnalysisInfo& info = *Info;
        const Extended ratio = info.RizIvozRateRatio();
        TTreeList& trees = FirstTrees(info);
        TStringList labels;
        if (const auto* l = trees.GetInternalNodeLbls(0))
          for (const std::string& s : *l) labels.Add(s);
        if (!ComputeDistances()) throw EKestError("failed to compute distances");
        // The fit may re-root the tree: the user tree's outgroup goes back on it afterwards.
        std::vector<bool> outgroup;
        for (int32_t i = 0; i < trees[0].NoOfOTUs(); ++i) outgroup.push_back(trees[0].GetIsOutgroupMember(i));
        trees.SetIsBLen(true);
        {
          TOLSBLenThread ols(&trees, info.MyOriDistMat.Get());
          ols.SetMakeInitialNJTree(false);
          ols.SetSearchLevel(1);
          ols.SetProgressDlg(ProgressDlg);
          ols.ShowProgress = true;
          // ols is a local object, so FChild is set once it is configured and cleared after the
          // wait, before the object goes out of scope.
          FChild = &ols;
          const bool started = ols.Start();
          ols.WaitFor();
          FChild = nullptr;
          // Tested ahead of the fit's own result, as a stopped fit could otherwise be reported as
          // an unknown error.
          if (IsCancelled()) throw EAbort();
          if (!started || !ols.Success()) throw EKestError("Unknown error in TOLSThread");
        }
        TTreeData& tree = trees[0];
        // The saved flags are matched to leaves by index and must be back before the rooting,
        // which works from the outgroup.
        for (int32_t i = 0; i < tree.NoOfOTUs(); ++i)
          tree.SetIsOutgroupMember(i, outgroup[static_cast<size_t>(i)]);
        RootTreeDataOnOutgroup(tree);
        const TStringList& names = info.MyOtuNames.Count() > 0 ? info.MyOtuNames : trees.OTUNames;
        auto lines = std::make_unique<TStringList>();
        TRizIvozComputer& c = OwnComputer(*this, info);
        c.SetCheckConstraints(info.DoMinMax);
        ComputeSiteCoverage(&info);
        UpdateRunStatusInfo("Status", "Computing RizIvoz divergence times");
        TCalibrations* calibrations = info.MyCalibrations;
        const bool calibrated = calibrations && calibrations->Count() > 0;
        std::unique_ptr<TTreeData> result;
        if (calibrated && calibrations->IsSampleTimes()) {
          result = DateBySampleTimes(c, tree, *calibrations, names, ratio, *lines, &labels);
        } else if (calibrated) {
          if (calibrations->HasDensities())
            SampleDensities(*this, Sampler, SamplerPercent, *calibrations, tree, names, ratio, info, false);
          result = c.ComputeCalibratedRizIvozLS(tree, *lines, names, &labels, *calibrations, ratio);
        } else {
          result = c.ComputeRizIvozBLensAndExport(tree, *lines, names, &labels, ratio);
        }
        KeepDatedTree(c, std::move(result), std::move(lines), info, names, calibrated, true, ratio, trees);
        // KeepDatedTree put the time tree at index 0, so index 1 is the fitted tree. Both are
        // fetched anew rather than through tree, which was bound before the insert.
        trees[1].AssignDataCoverage(trees[0]);
      },
      [this] { return Log.Count() > 0 ? ": " + GetLogText() : std::string(); });
}

TDeduRodaBlenThread::TDeduRodaBlenThread() = default;
TDeduRodaBlenThread::~TDeduRodaBlenThread() = default;

void TDeduRodaBlenThread::Execute() {
  Search();
}

void TDeduRodaBlenThread::Search() {
  RunDatingSearch(*this, 100, [this] {
    if (!Info) throw EKestError("the rate correlation test has no analysis");
    TAnalysisInfo& info = *Info;
    const Extended ratio = info.DeduRodaRateRatio();
    if (info.AnalysisSummary) info.AnalysisSummary->DataType = snTree;
    TTreeList& trees = FirstTrees(info);
    // The computer is local because nothing is dated here: no tree is added to the list, and the
    // outcome is kept in DeduRodaResult beyond the run.
    TRizIvozComputer c;
    c.IsDeduRoda = true;
    c.ProgressProc = [this](int percent) { OnProgress(percent); };
    UpdateRunStatusInfo("Status", "Computing DeduRoda");
    DeduRodaResult = c.ComputeDeduRoda(trees[0], true, ratio);
    if (!DeduRodaResult)
      throw EKestError(c.Log.Count() > 0 ? c.Log.Text()
                                         : "DeduRoda computation failed with an unknown error");
    AddDeduRodaRows(info, *DeduRodaResult);
    if (info.AnalysisSummary) info.AnalysisSummary->NumTaxa = trees[0].NoOfOTUs();
  });
}

}  // namespace kest
