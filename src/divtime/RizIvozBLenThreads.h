#pragma once
// Dating runs on the branch lengths a tree already has, or on the ordinary-least-squares lengths fitted to
// the data's distances first: RizIvoz (relative, tip-dated or calibrated, with densities sampled first)
// and the DeduRoda rate-correlation test. The launcher gives the thread its
// analysis (the user tree first in its tree list), the progress window and starts it; the done handler
// reads the analysis and the failure fields.
#include <atomic>
#include <memory>
#include <string>

#include "core/StringList.h"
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

// RizIvoz on the user tree (first in the analysis's list, outgroup marked) with branch lengths fitted by
// least squares to the distances of the prepared sequences. On success the time tree is first, the fitted
// tree second, and the analysis holds the matrix, the computer, the node-times lines and the NEXUS text.
class TRizIvozLSThread : public TTreeSearchThread {
 public:
  TRizIvozLSThread();
  ~TRizIvozLSThread() override;

  std::string GetThreadName() const override { return "Rizivoz(OLS)"; }
  void Search() override;
  // The user's stop also reaches the least-squares fit while it runs.
  void RequestStop() override;
  // Borrowed.
  void SetAnalysisInfo(TAnalysisInfo* AInfo) { Info = AInfo; }
  bool ComputeDistances();
  std::string GetLogText() const { return Log.Text(); }

  TAnalysisInfo* Info = nullptr;
  TStringList Log;
  std::unique_ptr<TCalibrationDensitySampler> Sampler;
  int32_t SamplerPercent = 0;
  // Empty after a clean run; "EOutOfMemory" tells memory apart.
  std::string ExceptionName, ExceptionMessage;

 protected:
  void Execute() override;

 private:
  std::atomic<TTreeSearchThread*> FChild{nullptr};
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
