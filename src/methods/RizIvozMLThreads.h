#pragma once
// Dating runs on a maximum-likelihood fit of the user tree: RizIvoz (relative or tip-dated times) and the
// DeduRoda rate-correlation test. Launchers create a thread, give it the analysis (MLAnalysisInfo or
// SetAnalysisInfo; else the progress window's), set its fields and start it; the done handler reads the
// analysis and the fields below.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/KestConsts.h"
#include "ml/threads/MLTreeThread.h"

namespace kest {

class TCalibrationDensitySampler;
class TCalibrations;
class TCorrelationTest;
class TTreeData;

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
  // Time tree at 0 and ML tree at 1 of the tree list, the time tree's coverage, the analysis's sequence
  // reference cleared (the analyzer owns them).
  TTreeData& PlaceTimeAndMLTrees(bool CopySampleTimes);
  // The clock model inserted first and the model strings written.
  void WriteModelStrings();
  void AddDeduRodaRows(const TCorrelationTest& Test);
  // Runs Work; a stop makes the run cancelled, a failure leaves its class and message.
  void Guarded(const std::function<void()>& Work);
  std::vector<std::string> FLabels;
};

// RizIvoz with calibration constraints (fixed bounds or densities, the analysis's calibrations) on the fit.
class TAnchoredRizIvozMLThread : public TRizIvozMLThread {
 public:
  explicit TAnchoredRizIvozMLThread(TMLTreeAnalyzer* Analyzer);
  ~TAnchoredRizIvozMLThread() override;

  std::string GetThreadName() const override { return "Calibrated Rizivoz"; }
  void Search() override;
  // The arrays per node (leaves first); the launch copies keep what the launcher gave.
  void SetMinTimes(const std::vector<Extended>& Times) { MinTimes = LaunchMinTimes = Times; }
  void SetMaxTimes(const std::vector<Extended>& Times) { MaxTimes = LaunchMaxTimes = Times; }
  // Draws the densities' samples and dates each (UseBLens); true, or raises.
  bool SampleCalibrationDensities(const TTreeData& Tree, TCalibrations& Calibrations,
                                  const TStringList& TaxaNames, Extended MaxRateRatio);

  std::vector<Extended> MinTimes, MaxTimes, LaunchMinTimes, LaunchMaxTimes;
  std::unique_ptr<TCalibrationDensitySampler> Sampler;
  int32_t SamplerPercent = 0;
};

class TDeduRodaMLThread : public TRizIvozMLThread {
 public:
  using TRizIvozMLThread::TRizIvozMLThread;

  std::string GetThreadName() const override { return "DeduRoda"; }
  void Search() override;
};

}  // namespace kest
