#pragma once
// A fixed clock and peak working set for the summary and usage-report tests.
#include <functional>

#include "analysis/AnalysisSummary.h"
#include "core/DateTime.h"

namespace kest::test {

// Functions, not constants: the date routines' own tables are not ready during static initialisation.
inline TDateTime StartTime() {
  return EncodeDate(2026, 3, 4) + EncodeTime(10, 0, 0, 0);
}
inline TDateTime EndTime() {
  return StartTime() + 90.25 / 86400.0;
}

// The summaries read the given time and a peak working set of 50 MiB while the object lives.
class TFixedMachine {
 public:
  explicit TFixedMachine(TDateTime now)
      : FClock(SetSummaryClock([now] { return now; })),
        FPeak(SetPeakWorkingSetQuery([] { return 50 << 20; })) {}
  ~TFixedMachine() {
    SetSummaryClock(FClock);
    SetPeakWorkingSetQuery(FPeak);
  }
  TFixedMachine(const TFixedMachine&) = delete;
  TFixedMachine& operator=(const TFixedMachine&) = delete;

 private:
  std::function<TDateTime()> FClock;
  std::function<int64_t()> FPeak;
};

}  // namespace kest::test
