#pragma once
// Dating runs on a maximum-likelihood fit of the user tree: RizIvoz (relative or tip-dated times) and the
// DeduRoda rate-correlation test. Launchers create a thread, set its fields and the progress window and
// start it; the done handler reads the analysis and the fields below.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/KestConsts.h"
#include "ml/threads/MLTreeThread.h"

namespace kest {

class TCorrelationTest;

class TRizIvozMLThread : public TMLTreeThread {
 public:
  explicit TRizIvozMLThread(TMLTreeAnalyzer* Analyzer);
  ~TRizIvozMLThread() override;

  std::string GetThreadName() const override { return "Rizivoz"; }
  bool Initialize() override;
  void Search() override;
  void SetMergeRates(bool Value) { MergeRates = Value; }

  std::unique_ptr<TCorrelationTest> DeduRodaResult;
  TMLCheckCancelEvent SavedAnalyzerProgress;
  // Fit the model parameters with the branch lengths; every launcher sets it.
  bool OptimizeParams = false;
  // Borrowed; the progress window's analysis when not set.
  TAnalysisInfo* AnalysisInfo = nullptr;
  bool MergeRates = false;
  bool IsSuccess = true;
  // One tip date per taxon for a tip-dated run; any other length dates relative times.
  std::vector<Extended> SampleTimes;
  // Empty after a clean run; a failure leaves its class and message.
  std::string ExceptionName, ExceptionMessage;

 protected:
  // Steps shared with the DeduRoda thread: the user tree fitted, the model without clock recorded. False
  // when a stop came during the fit.
  bool FitUserTree(bool KeepLabels);
  // The clock model inserted first and the model strings written.
  void WriteModelStrings();
  void AddDeduRodaRows(const TCorrelationTest& Test);
  // Runs Work; a stop makes the run cancelled, a failure leaves its class and message.
  void Guarded(const std::function<void()>& Work);
  std::vector<std::string> FLabels;
};

class TDeduRodaMLThread : public TRizIvozMLThread {
 public:
  using TRizIvozMLThread::TRizIvozMLThread;

  std::string GetThreadName() const override { return "DeduRoda"; }
  void Search() override;
};

}  // namespace kest
