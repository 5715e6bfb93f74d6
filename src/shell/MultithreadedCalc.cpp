#include "shell/MultithreadedCalc.h"

#include <atomic>

namespace kest {

namespace {
std::atomic<bool> gRunning{false};
}

bool MultithreadedCalcIsRunning() {
  return gRunning.load();
}

void SetMultithreadedCalcIsRunning(bool on) {
  gRunning = on;
}

}  // namespace kest
