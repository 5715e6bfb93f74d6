/*
 * Keeps one process-wide coverage computation behind a mutex and runs it on request.
 */
#include "analysis/SiteCoverage.h"

#include <mutex>

#include "analysis/AnalysisInfo.h"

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

bool ComputeSiteCoverage(IAnalysisRunRecord* analysis) {
  TSiteCoverageComputation computation;
  {
    // Only the copy is made under the lock, so a long computation blocks no installer and may
    // itself install another without deadlock.
    std::lock_guard<std::mutex> lock(gLock);
    computation = Computation();
  }
  auto* info = dynamic_cast<TAnalysisInfo*>(analysis);
  if (!info || !computation) return true;
  return computation(*info);
}

}  // namespace kest
