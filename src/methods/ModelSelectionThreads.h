#pragma once
// The model selections by subsampling (adaptive and DorirOzodu) as their completion handlers read them.
#include <cstdint>
#include <string>

#include "ml/ModelTestThread.h"

namespace kest {

// The filtered model test on the worker: base models first, then the variants of those that pass, each
// batch fitted by a child model test; a stop takes effect before the next batch.
class TAdaptiveModelTestThread : public TModelTestThread {
 public:
  explicit TAdaptiveModelTestThread(int32_t noOfThreads = 1) : TModelTestThread(nullptr, noOfThreads) {}
  std::string GetThreadName() const override { return "Filtered Model Test"; }
  void Search() override;
  int32_t NumModelsEvaluated = 0;
};

class TDorirOzoduThread : public TModelTestThread {};

}  // namespace kest
