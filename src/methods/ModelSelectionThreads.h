#pragma once
// The model selections by subsampling (adaptive and DorirOzodu) as their completion handlers read them.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "ml/ModelTestThread.h"

namespace kest {

// A model selection that fits its batches in child model tests, one at a time: a stop reaches the running
// child as well.
class TChildModelTestThread : public TModelTestThread {
 public:
  explicit TChildModelTestThread(int32_t noOfThreads) : TModelTestThread(nullptr, noOfThreads) {}
  void RequestStop() override;

 protected:
  void SetChild(TKESTThread* child);
  // The per-thread rows ("Thread-1" ...) the children's fits leave in the progress window.
  void RemoveThreadRows();

 private:
  std::mutex FChildLock;
  TKESTThread* FChild = nullptr;
};

// The filtered model test on the worker: base models first, then the variants of those that pass, each
// batch fitted by a child model test.
class TAdaptiveModelTestThread : public TChildModelTestThread {
 public:
  explicit TAdaptiveModelTestThread(int32_t noOfThreads = 1) : TChildModelTestThread(noOfThreads) {}
  std::string GetThreadName() const override { return "Filtered Model Test"; }
  void Search() override;
  int32_t NumModelsEvaluated = 0;
};

// The best model chosen on growing weighted subsamples of the site patterns; each iteration is a filtered
// model test of the base models on the subsample, the variants are tested once at the end.
class TDorirOzoduThread : public TChildModelTestThread {
 public:
  explicit TDorirOzoduThread(int32_t noOfThreads = 1) : TChildModelTestThread(noOfThreads) {}
  std::string GetThreadName() const override;
  void Search() override;
  // Drawn from the system when unset; the run log names it.
  std::optional<uint64_t> Seed;
  // Of the +G candidates.
  int32_t NumGammaCats = 5;
  int32_t NumModelsEvaluated = 0;
  // The site-pattern coverage of the sequences when the sample size came from the data; empty otherwise.
  std::vector<std::string> CoverageReport;
};

}  // namespace kest
