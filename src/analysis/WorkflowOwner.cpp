/*
 * Holds two replaceable callbacks, one for failures and one for result windows, and forwards to
 * them only when owner and callback are both there. The setters hand back the previous callback,
 * so a caller can reinstall it later.
 */
#include "analysis/WorkflowOwner.h"

#include "analysis/AnalysisInfo.h"
#include "analysis/ProcessPack.h"

namespace kest {

namespace {
TOwnerFailureReport& Report() {
  static TOwnerFailureReport report;
  return report;
}
TOwnerFormRegistrar& Registrar() {
  static TOwnerFormRegistrar registrar;
  return registrar;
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

bool ReportOwnerFailure(TAnalysisInfo& info, const std::string& message) {
  if (!info.OwnerCallback) return false;
  // The request goes with its element: without it there is nobody left to tell.
  if (TProcessPack* request = info.MyProcessPack()) ReportOwnerFailure(request->Owner, message);
  // True even when the request is gone and no message went out: the answer says who asked for the
  // analysis.
  return true;
}

TOwnerFormRegistrar SetOwnerFormRegistrar(TOwnerFormRegistrar registrar) {
  TOwnerFormRegistrar old = std::move(Registrar());
  Registrar() = std::move(registrar);
  return old;
}

void RegisterOwnerForm(TWorkflowElement* owner, void* form) {
  if (owner && form && Registrar()) Registrar()(*owner, form);
}

}  // namespace kest
