#pragma once
// How an analysis that a workflow element requested tells the element that it ended without a result (a
// failure or a stop), and hands it the result window it opened; the workflows install both.
#include <functional>
#include <string>

namespace kest {

class TAnalysisInfo;
class TWorkflowElement;

using TOwnerFailureReport = std::function<void(TWorkflowElement& owner, const std::string& message)>;
// Returns the report installed before.
TOwnerFailureReport SetOwnerFailureReport(TOwnerFailureReport report);
// Does nothing without an owner or an installed report.
void ReportOwnerFailure(TWorkflowElement* owner, const std::string& message);
// For an analysis that a workflow element requested (it has an owner's receiver): tells the element, when it
// is still there, that the analysis ended without a result, and returns true; the caller then hands the
// analysis to nobody. False for an analysis of the user's own.
bool ReportOwnerFailure(TAnalysisInfo& info, const std::string& message);

// form: the window as the window layer hands it out (a QWidget pointer).
using TOwnerFormRegistrar = std::function<void(TWorkflowElement& owner, void* form)>;
TOwnerFormRegistrar SetOwnerFormRegistrar(TOwnerFormRegistrar registrar);
// Does nothing without an owner, a form or an installed registrar.
void RegisterOwnerForm(TWorkflowElement* owner, void* form);

}  // namespace kest
