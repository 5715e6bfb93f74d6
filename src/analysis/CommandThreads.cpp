#include "analysis/CommandThreads.h"

#include "core/KestErrors.h"

namespace kest {

namespace {
TDistCommandFinalizer& Finalizer() {
  static TDistCommandFinalizer finalizer;
  return finalizer;
}
TModelTestResultsDisplay& ModelTestDisplay() {
  static TModelTestResultsDisplay display;
  return display;
}
}  // namespace

TModelTestResultsDisplay SetModelTestResultsDisplay(TModelTestResultsDisplay display) {
  TModelTestResultsDisplay old = std::move(ModelTestDisplay());
  ModelTestDisplay() = std::move(display);
  return old;
}

void ShowModelTestResults(IAnalysisRunRecord* analysis) {
  if (!ModelTestDisplay())
    throw EKestError("The model selection results window is not available in this build");
  ModelTestDisplay()(analysis);
}

TDistCommandFinalizer SetDistCommandFinalizer(TDistCommandFinalizer finalizer) {
  TDistCommandFinalizer old = std::move(Finalizer());
  Finalizer() = std::move(finalizer);
  return old;
}

bool TDistCommandFinalize(TDistCommandThread& thread, std::string& messages) {
  if (!Finalizer()) {
    messages = "the distance results window is not available in this build";
    return false;
  }
  return Finalizer()(thread, messages);
}

}  // namespace kest
