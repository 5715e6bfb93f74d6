/*
 * Holds a flag and a count in two independent atomics, so threads read and write each without a
 * lock but never both as one step.
 */
#include "shell/MultithreadedCalc.h"

#include <atomic>

namespace kest {

namespace {
std::atomic<bool> gRunning{false};
std::atomic<int> gSingleThreaded{0};
}  // namespace

bool MultithreadedCalcIsRunning() {
  return gRunning.load();
}

void SetMultithreadedCalcIsRunning(bool on) {
  gRunning = on;
}

}  // namespace kest

namespace kest {

int NumSingleThreadedMLAnalyses() {
  return gSingleThreaded.load();
}

void SetNumSingleThreadedMLAnalyses(int count) {
  gSingleThreaded = count;
}

}  // namespace kest
