#pragma once
// How an analysis that a workflow element requested tells the element that it ended without a result (a
// failure or a stop); the workflows install the report.
#include <functional>
#include <string>

namespace kest {

class TWorkflowElement;

using TOwnerFailureReport = std::function<void(TWorkflowElement& owner, const std::string& message)>;
// Returns the report installed before.
TOwnerFailureReport SetOwnerFailureReport(TOwnerFailureReport report);
// Does nothing without an owner or an installed report.
void ReportOwnerFailure(TWorkflowElement* owner, const std::string& message);

}  // namespace kest
