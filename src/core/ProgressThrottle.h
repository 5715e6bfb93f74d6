#pragma once
// The percent throttle of a progress object: workers report far more often than a window can repaint, so
// updates are dropped unless enough time has passed. The clock is injectable for tests.
#include <cstdint>
#include <functional>

namespace kest {

// Milliseconds of a monotonic clock.
using TMillisecondClock = std::function<int64_t()>;
int64_t SteadyMilliseconds();

class TProgressThrottle {
 public:
  explicit TProgressThrottle(TMillisecondClock clock = SteadyMilliseconds);

  int Percent() const { return FPercent; }
  // Sets the percent without throttling (never above 100; a negative value switches updates off).
  void SetPercent(int percent);
  // The throttled percent update: true when p is taken (stored as at most 100, the update time moved).
  bool AcceptPercent(int p);
  // The status callback's rule: as AcceptPercent but the update time stays, and with untimed set only the
  // equal-value and switched-off checks apply.
  bool AcceptStatusPercent(int p, bool untimed);
  // The next update is never held back by time (the update time goes 1000 days back).
  void ResetTime();
  // True, and the update time moved to now, when at least 50 ms have passed since the last update.
  bool RefreshDue();
  // Moves the update time to now when more than 50 ms have passed.
  void TouchAfterInterval();

  static constexpr int64_t kMinIntervalMs = 50;
  static constexpr int64_t kFallIntervalMs = 1000;

 private:
  bool TimeAllows(int p, int64_t elapsed) const;
  TMillisecondClock FClock;
  int FPercent = 0;
  int64_t FLastUpdate;
};

}  // namespace kest
