#pragma once
// Dating runs on the branch lengths a tree already has: RizIvoz (relative, tip-dated or calibrated, with
// densities sampled first) and the DeduRoda rate-correlation test. The launcher gives the thread its
// analysis (the user tree first in its tree list), the progress window and starts it; the done handler
// reads the analysis and the failure fields.
#include <memory>
#include <string>

#include "treebuild/TreeSearchThread.h"

namespace kest {

class TAnalysisInfo;
class TCalibrationDensitySampler;
class TCorrelationTest;

class TRizIvozBLenThread : public TTreeSearchThread {
 public:
  TRizIvozBLenThread();
  ~TRizIvozBLenThread() override;

  std::string GetThreadName() const override { return "Rizivoz(branch lengths)"; }
  void Search() override;

  // The thread's until the done handler takes it.
  std::unique_ptr<TAnalysisInfo> Info;
  std::unique_ptr<TCalibrationDensitySampler> Sampler;
  int32_t SamplerPercent = 0;
  // "none" after a clean run.
  std::string ExceptionName = "none", ExceptionMessage = "none";

 protected:
  void Execute() override;
};

class TDeduRodaBlenThread : public TTreeSearchThread {
 public:
  TDeduRodaBlenThread();
  ~TDeduRodaBlenThread() override;

  std::string GetThreadName() const override { return "DeduRoda(branch lengths)"; }
  void Search() override;
  // Borrowed.
  void SetAnalysisInfo(TAnalysisInfo* AInfo) { Info = AInfo; }

  TAnalysisInfo* Info = nullptr;
  std::unique_ptr<TCorrelationTest> DeduRodaResult;
  // Empty after a clean run; a failure keeps its class and message.
  std::string ExceptionName, ExceptionMessage;

 protected:
  void Execute() override;
};

}  // namespace kest
