/*
 * Keeps the installed implementation in one atomic pointer that the three functions share. The
 * object is only pointed to, so it must outlive its use.
 */
#include "analysis/AnalysisInfoParts.h"

#include <atomic>

#include "core/KestErrors.h"

namespace kest {

namespace {
std::atomic<const IAnalysisInfoParts*> gParts{nullptr};
}

const IAnalysisInfoParts& AnalysisInfoParts() {
  // Loaded once, so the pointer tested is the one returned.
  const IAnalysisInfoParts* parts = gParts.load();
  if (!parts) throw EKestError("Application Error: the parts of analysis records are not installed");
  return *parts;
}

bool HasAnalysisInfoParts() {
  return gParts.load() != nullptr;
}

const IAnalysisInfoParts* SetAnalysisInfoParts(const IAnalysisInfoParts* parts) {
  return gParts.exchange(parts);
}

}  // namespace kest
