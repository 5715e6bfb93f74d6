#pragma once
// The likelihood-ratio test of the molecular clock on a user tree: the tree fitted with free branch lengths
// and again under a strict clock, the two log likelihoods compared and the results written into the
// analysis.
#include <cstdint>
#include <string>

#include "core/KestConsts.h"
#include "ml/threads/MLTreeThread.h"

namespace kest {

// The free fit's log likelihood minus the clock fit's; a clock fit above the free one by less than 3 percent
// counts as equal (0), a larger one raises.
Extended ClockTestStatistic(Extended FreeLnL, Extended ClockLnL);
// The upper tail of the chi-square distribution of 2 S on DegreesOfFreedom (1 for no freedom at all).
Extended ClockTestPValue(Extended S, int32_t DegreesOfFreedom);

class TMLClockTestThread : public TMLTreeThread {
 public:
  explicit TMLClockTestThread(TMLTreeAnalyzer* Analyzer);
  ~TMLClockTestThread() override;

  std::string GetThreadName() const override { return "ML Clock Test"; }
  bool Initialize() override;
  void Search() override;

  TMLCheckCancelEvent SavedOnProgress;
  // Fit the model parameters with the free branch lengths too; the launcher sets it.
  bool DoOptimizeParams = false;
  // The statistic and the P value were written.
  bool TestDone = false;
};

}  // namespace kest
