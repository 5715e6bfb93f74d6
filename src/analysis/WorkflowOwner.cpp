#include "analysis/WorkflowOwner.h"

namespace kest {

namespace {
TOwnerFailureReport& Report() {
  static TOwnerFailureReport report;
  return report;
}
}  // namespace

TOwnerFailureReport SetOwnerFailureReport(TOwnerFailureReport report) {
  TOwnerFailureReport old = std::move(Report());
  Report() = std::move(report);
  return old;
}

void ReportOwnerFailure(TWorkflowElement* owner, const std::string& message) {
  if (owner && Report()) Report()(*owner, message);
}

}  // namespace kest
