/*
 * Decides which progress reports are worth showing, from the last percent taken and the time of
 * the last update. AcceptPercent and AcceptStatusPercent share the rules of TimeAllows, but only
 * the first moves the time. The fields carry no lock, so calls on one object must not overlap.
 */
#include "core/ProgressThrottle.h"

#include <algorithm>
#include <chrono>

namespace kest {

namespace {
constexpr int64_t kThousandDaysMs = 1000LL * 86400LL * 1000LL;
}

int64_t SteadyMilliseconds() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

TProgressThrottle::TProgressThrottle(TMillisecondClock clock)
    : FClock(std::move(clock)), FLastUpdate(FClock() - kThousandDaysMs) {}

void TProgressThrottle::SetPercent(int percent) {
  FPercent = std::min(percent, 100);
}

bool TProgressThrottle::TimeAllows(int p, int64_t elapsed) const {
  // From 40, a report of 41 is refused after 30 ms and taken after 50 ms.
  if (p != 0 && p != 100 && elapsed < kMinIntervalMs) return false;
  // A falling percent (a restart at 0 included) waits a second; after 100 any lower value is shown at once.
  if (FPercent != 100 && p < FPercent && elapsed < kFallIntervalMs) return false;
  return true;
}

bool TProgressThrottle::AcceptPercent(int p) {
  if (p == FPercent || FPercent < 0) return false;
  const int64_t now = FClock();
  if (!TimeAllows(p, now - FLastUpdate)) return false;
  FPercent = std::min(p, 100);
  FLastUpdate = now;
  return true;
}

bool TProgressThrottle::AcceptStatusPercent(int p, bool untimed) {
  if (p == FPercent || FPercent < 0) return false;
  // As the time stays put, 41 and 42 can both pass in quick succession once 50 ms have gone by.
  if (!untimed && !TimeAllows(p, FClock() - FLastUpdate)) return false;
  FPercent = std::min(p, 100);
  return true;
}

void TProgressThrottle::ResetTime() {
  FLastUpdate = FClock() - kThousandDaysMs;
}

bool TProgressThrottle::RefreshDue() {
  const int64_t now = FClock();
  if (now - FLastUpdate < kMinIntervalMs) return false;
  FLastUpdate = now;
  return true;
}

void TProgressThrottle::TouchAfterInterval() {
  const int64_t now = FClock();
  // At exactly 50 ms the time is left alone, whereas RefreshDue already moves it.
  if (now - FLastUpdate > kMinIntervalMs) FLastUpdate = now;
}

}  // namespace kest
