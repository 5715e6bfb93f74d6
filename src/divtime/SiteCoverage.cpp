#include "divtime/SiteCoverage.h"

#include <mutex>

namespace kest {

namespace {
std::mutex gLock;
TSiteCoverageComputation& Computation() {
  static TSiteCoverageComputation computation;
  return computation;
}
}  // namespace

void SetSiteCoverageComputation(TSiteCoverageComputation computation) {
  std::lock_guard<std::mutex> lock(gLock);
  Computation() = std::move(computation);
}

bool ComputeSiteCoverage(TAnalysisInfo* analysis) {
  TSiteCoverageComputation computation;
  {
    std::lock_guard<std::mutex> lock(gLock);
    computation = Computation();
  }
  if (!analysis || !computation) return true;
  return computation(*analysis);
}

}  // namespace kest
