/*
 * Runs the branch length averaging on a worker thread and connects its callbacks to the progress
 * object and the window thread. Execute hands the calculation a control built on this thread;
 * status rows go straight to the progress object, while questions run as closures on the window
 * thread. Those closures write into locals of the worker, so the calls have to block until they
 * finish.
 */
#include "treebuild/AvgBranchLengthsThread.h"

#include "core/RuntimeProgress.h"
#include "core/UIServices.h"
#include "treebuild/EvoPathsPrompt.h"

namespace kest {

namespace {

// A stop request is the progress window's Stop button (asked about first) or the thread's cancel token
// (no question: the caller has already decided).
class TWorkerControl : public TAvgBranchLengthsControl {
 public:
  TWorkerControl(TKESTThread& thread, TRuntimeProgress* progress) : FThread(thread), FProgress(progress) {}

  void SetStatus(const std::string& name, const std::string& value) override {
    if (FProgress) FProgress->UpdateRunStatusInfo(name, value);
  }
  void SetPercent(int32_t percent) override {
    if (FProgress) FProgress->UpdatePercentProgress(percent);
  }
  bool StopRequested() override { return FThread.Terminated() || (FProgress && FProgress->StopRequested()); }
  void ClearStopRequest() override {
    if (FProgress) FProgress->SetStopRequested(false);
  }
  bool Confirm(const std::string& question) override {
    // Yes lets a cancelled calculation leave its loop at once, without a question.
    if (FThread.Terminated()) return true;
    bool yes = false;
    UI().RunOnGuiThread([&] { yes = AskYesNo("Maximum Parsimony Analysis", question, mbNo); }, true);
    return yes;
  }
  void ShowMessage(const std::string& text) override {
    UI().RunOnGuiThread([text] { UI().ShowMessage(text); }, true);
  }
  int32_t AskPathLimit(int64_t& numPaths, bool& askAgain) override {
    // Zero leaves the path limit as it is; the calculation then goes on to its next stop check,
    // where Confirm returns true.
    if (FThread.Terminated()) return 0;
    int32_t answer = 0;
    UI().RunOnGuiThread(
        [&] {
          auto prompt = CreateEvoPathsPrompt();
          if (!prompt) return;
          prompt->SetNumPaths(numPaths);
          answer = prompt->ShowModal();
          if (answer == 1 || answer == 3) {
            numPaths = prompt->NumPaths();
            askAgain = prompt->AskAgain();
          }
        },
        true);
    return answer;
  }

 private:
  TKESTThread& FThread;
  TRuntimeProgress* FProgress;
};

}  // namespace

TAvgBranchLengthsThread::TAvgBranchLengthsThread(TComputeParsimInfo& info, TRuntimeProgress* progress)
    : FInfo(info), FProgress(progress) {}

void TAvgBranchLengthsThread::Execute() {
  TWorkerControl control(*this, FProgress);
  FInfo.ComputeAverageBranchLengths(Result, control);
}

}  // namespace kest
