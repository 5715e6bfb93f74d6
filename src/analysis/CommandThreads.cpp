/*
 * Holds the replaceable callbacks through which finished commands reach their windows, and ties
 * the worker threads' lifetimes to the results they write. Each setter swaps one callback and
 * returns the old one, so a caller can restore it. A thread owns its analysis from AdoptInfo until
 * ReleaseInfo.
 */
#include "analysis/CommandThreads.h"

#include "analysis/AnalysisInfo.h"
#include "core/KestErrors.h"
#include "core/RuntimeProgress.h"
#include "core/StringList.h"

namespace kest {

namespace {
TKESTThread::TNotifyEvent& DoneHandler() {
  static TKESTThread::TNotifyEvent handler;
  return handler;
}
TDistCommandFinalizer& Finalizer() {
  static TDistCommandFinalizer finalizer;
  return finalizer;
}
TModelTestResultsDisplay& ModelTestDisplay() {
  static TModelTestResultsDisplay display;
  return display;
}
}  // namespace

TDistCommandThread::TDistCommandThread() = default;

TDistCommandThread::~TDistCommandThread() {
  // The thread must have ended before its results go: the worker writes them.
  WaitFor();
  // ResultRows must still be the row count the matrices were made with, as it is passed along to
  // free them.
  FreeDistMatrix(D, ResultRows);
  FreeDistMatrix(V, ResultRows);
}

void TDistCommandThread::AdoptInfo(std::unique_ptr<TAnalysisInfo> info) {
  FInfo = std::move(info);
  SetAnalysisInfo(FInfo.get());
}

std::unique_ptr<TAnalysisInfo> TDistCommandThread::ReleaseInfo() {
  // The thread's pointer is cleared before ownership leaves, so it does not go on pointing at an
  // analysis that the new owner may destroy.
  SetAnalysisInfo(nullptr);
  return std::move(FInfo);
}

TMclCommandThread::TMclCommandThread() = default;

TMclCommandThread::~TMclCommandThread() {
  // The base destructor waits too, but only after ResultLines and Title are gone, so the wait has
  // to happen here as well.
  WaitFor();
}

std::unique_ptr<TStringList> TMclCommandThread::GetResultLines() const {
  auto lines = std::make_unique<TStringList>();
  if (ResultLines) lines->AddStrings(*ResultLines);
  return lines;
}

TKESTThread::TNotifyEvent SetDistCommandDoneHandler(TKESTThread::TNotifyEvent handler) {
  TKESTThread::TNotifyEvent old = std::move(DoneHandler());
  DoneHandler() = std::move(handler);
  return old;
}

const TKESTThread::TNotifyEvent& DistCommandDoneHandler() {
  return DoneHandler();
}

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

// Unlike ShowModelTestResults, a missing callback is reported by false and a message, not by an
// exception.
bool TDistCommandFinalize(TDistCommandThread& thread, std::string& messages) {
  if (!Finalizer()) {
    messages = "the distance results window is not available in this build";
    return false;
  }
  return Finalizer()(thread, messages);
}

}  // namespace kest
