#pragma once
// The worker threads of the distance, distance-tree and MCL commands as their completion handlers read
// them, and the display of a finished distance command. The commands fill them in; until then a run of
// them does nothing and the display says it is not available.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/DistTreeDlgOption.h"
#include "core/DistanceMatrix.h"
#include "core/KESTThread.h"

namespace kest {

class IAnalysisRunRecord;
class TAnalysisInfo;
class TRuntimeProgress;
class TStringList;

class TDistCommandThread : public TKESTThread {
 public:
  TDistCommandThread();
  ~TDistCommandThread() override;

  // Negative: an internal failure; positive: the computation's own error number.
  int ErrorCode = 0;
  TDistTreeDlgOption Operation = dtdoPairwiseDist;
  bool IsCompositionTest = false;
  bool IsSelectionTest = false;

  // The results the hand-over takes: lower triangles of ResultRows rows (pairs of taxa or of groups), the
  // within-group or overall values, and their variances (test statistics after a selection test).
  int ResultRows = 0;
  PDistanceMatrix D = nullptr;
  PDistanceMatrix V = nullptr;
  std::vector<double> Means;
  std::vector<double> MeanVars;
  double OverallMean = 0;
  double OverallMeanVar = 0;

  // The analysis the thread owns until the hand-over takes it; AnalysisInfo() points at it.
  void AdoptInfo(std::unique_ptr<TAnalysisInfo> info);
  std::unique_ptr<TAnalysisInfo> ReleaseInfo();
  TAnalysisInfo* Info() const { return FInfo.get(); }
  // The run's progress window, which the hand-over closes.
  std::unique_ptr<TRuntimeProgress> Progress;

 private:
  std::unique_ptr<TAnalysisInfo> FInfo;
};

// The main window's handler of a finished distance command, installed by the main window; launchers set it
// as the thread's termination handler.
TKESTThread::TNotifyEvent SetDistCommandDoneHandler(TKESTThread::TNotifyEvent handler);
const TKESTThread::TNotifyEvent& DistCommandDoneHandler();

// The distance matrix of a distance-tree analysis, then the hand-over to the tree or bootstrap threads.
class TDistTreeSearchThread : public TKESTThread {
 public:
  // The matrix took more than 5 s (the bootstrap then reports each replicate).
  bool LongComputation = false;
};

// The composite-likelihood substitution pattern and transition/transversion bias: a distance command whose
// run also turns the estimates into the result page.
class TMclCommandThread : public TDistCommandThread {
 public:
  TMclCommandThread();
  ~TMclCommandThread() override;
  // The finished page, null until it is built.
  std::unique_ptr<TStringList> ResultLines;
  // A copy of ResultLines, empty when there is none.
  std::unique_ptr<TStringList> GetResultLines() const;
  std::string Title;  // the result's name, the caption of its window
};

// Builds the results window of a finished distance command; false with the reason in messages.
using TDistCommandFinalizer = std::function<bool(TDistCommandThread& thread, std::string& messages)>;
TDistCommandFinalizer SetDistCommandFinalizer(TDistCommandFinalizer finalizer);
bool TDistCommandFinalize(TDistCommandThread& thread, std::string& messages);

// Shows the result of a model selection (also a partial one).
using TModelTestResultsDisplay = std::function<void(IAnalysisRunRecord* analysis)>;
TModelTestResultsDisplay SetModelTestResultsDisplay(TModelTestResultsDisplay display);
// Without a display raises "The model selection results window is not available in this build".
void ShowModelTestResults(IAnalysisRunRecord* analysis);

}  // namespace kest
