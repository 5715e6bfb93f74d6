#pragma once
// The progress and status object of one running analysis or long operation: the run-status and options
// lists, the throttled percent, the stop request, the worker to stop, and the window it drives.
//
// The launcher creates, configures, shows and frees it on the GUI thread. Workers call the operations
// marked "any thread" directly: throttling happens on their side under this object's lock, and only what
// passes is handed to the window on the GUI thread (without waiting). A worker that reports while the user
// is asked whether to stop waits in that report until the answer is given.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/ProgressPanel.h"
#include "core/ProgressThrottle.h"
#include "core/StringList.h"

namespace kest {

class IAnalysisRunRecord;
class TCancellable;
class TKESTThread;
class IProgressGauge;
class IRuntimeProgressView;

// Callbacks handed to workers: they report progress and answer whether to stop (true: stop).
using TProgressCheckCancelFunc = std::function<bool(int percent)>;
using TProgressAndStatusCheckCancel =
    std::function<bool(int percent, const std::string& name, const std::string& value)>;
using TStatusCheckCancel = std::function<bool(int percent, const std::string& status)>;
using TCommandLineOutputCheckCancel = std::function<bool(const std::string& line)>;

// The computations that Stop cancels. Worker threads register and unregister them while the GUI thread
// may cancel them, so the list has its own lock.
class TCancellableRegistry {
 public:
  void Register(TCancellable* c);  // listed once
  void Unregister(TCancellable* c);
  // SetCancelled(true) on each, from the last to the first, removing each. Runs under the lock, so that
  // nothing is unregistered and freed meanwhile: SetCancelled must not call back into the registry.
  void CancelAll();
  int Count() const;

 private:
  mutable std::mutex FLock;
  std::vector<TCancellable*> FItems;
};

// The hidden stop button handed to readers that poll the stop request themselves: its pressed state is
// the progress object's stop request.
class TStopButton {
 public:
  explicit TStopButton(std::atomic<bool>& down) : FDown(down) {}
  bool Down() const { return FDown.load(); }
  void SetDown(bool on) { FDown = on; }

 private:
  std::atomic<bool>& FDown;
};

class TRuntimeProgress {
 public:
  explicit TRuntimeProgress(TMillisecondClock clock = SteadyMilliseconds);
  ~TRuntimeProgress();
  TRuntimeProgress(const TRuntimeProgress&) = delete;
  TRuntimeProgress& operator=(const TRuntimeProgress&) = delete;

  // Status rows (any thread).
  void AddRunStatusInfo(const std::string& name, const std::string& value);
  void UpdateRunStatusInfo(const std::string& name, const std::string& value);
  void SetRunStatus(const std::string& name, const std::string& value, bool ignored = false);
  // Status rows (GUI thread).
  void RemoveRunStatusInfo(const std::string& name);
  void RemoveRunStatusInfos(const std::vector<std::string>& names);
  TStringList RunStatus() const;

  // Percent and stop (any thread).
  void UpdatePercentProgress(int percent);
  void SetPercentDone(int percent);
  int Percent() const;
  // The stop request of work without a thread (the window's hidden stop button).
  bool StopRequested() const { return FStopRequested.load(); }
  void SetStopRequested(bool on) { FStopRequested = on; }
  TStopButton& GetStopButton() { return FStopButton; }
  // The callbacks answer true when a stop was requested here or the attached thread was asked to end.
  bool ProgressCheckCancel(int percent);
  bool ProgressAndStatusCheckCancel(int percent, const std::string& name, const std::string& value);
  bool StatusCheckCancel(int percent, const std::string& status);
  bool CommandLineOutputCheckCancel(const std::string& line);
  TProgressCheckCancelFunc ProgressCheckCancelFunc();
  TProgressAndStatusCheckCancel ProgressAndStatusCheckCancelFunc();
  TStatusCheckCancel StatusCheckCancelFunc();
  TCommandLineOutputCheckCancel CommandLineOutputCheckCancelFunc();

  // The worker that Stop acts on (not owned).
  void SetThread(TKESTThread* thread) { FThread = thread; }
  TKESTThread* GetThread() const { return FThread.load(); }
  // Any thread.
  void RegisterCancellable(TCancellable* c) { FCancellables.Register(c); }
  void UnregisterCancellable(TCancellable* c) { FCancellables.Unregister(c); }
  TCancellableRegistry& Cancellables() { return FCancellables; }

  // What the window's Stop button does (GUI thread). Without a thread: the stop request is set and the
  // window hidden. With one: the thread pauses at its next report while the user is asked (one that ends
  // meanwhile runs its completion only after the answer); declining resumes it and enables Stop again;
  // confirming shows the wait text, stops it through its own stop operation, stops the extra progress
  // bars, cancels every registered computation and hides the window. True when the run was stopped.
  bool ConfirmStop();

  // The analysis whose data counts the window shows (not owned; GUI thread).
  void SetAnalysisInfo(IAnalysisRunRecord* info) { FAnalysisInfo = info; }
  IAnalysisRunRecord* AnalysisInfo() const { return FAnalysisInfo; }

  // Analysis options (GUI thread).
  void AddAnalysisOptions(const std::vector<std::string>& lines, bool expand = false);
  TStringList AnalysisOptions() const;
  void CollapseDetails();
  void ExpandDetails();

  // Window control (GUI thread, except AddCommandLineOutput and Refresh).
  void Show();
  void AfterShow() {}
  void MakeVisible();
  void Hide();
  void Close();
  bool Visible() const;
  void Refresh();
  void ProcessMessages();
  void SetKeepOnTop(bool on);
  void SetStatusUpdateTimerEnabled(bool on);
  void SetStatusUpdateInterval(int ms);
  void SetMarqueeMode(bool on);
  void ShowCommandLinePage();
  void AddCommandLineOutput(const std::string& line);
  void SetStdOutText(const std::string& text);
  void SetRunningActivity(const std::string& text);
  void SetExternalProcessMode(bool on);
  void SetShowInTray(bool on);
  void SetDialogCaption(const std::string& text);
  void SetDataFileName(const std::string& text);
  void SetDataTitle(const std::string& text);
  const std::string& DataFileName() const { return FDataFileName; }
  const std::string& DataTitle() const { return FDataTitle; }
  int GetWidth() const;
  int GetHeight() const;
  void SetWidth(int w);
  void SetHeight(int h);
  IRuntimeProgressView& Window() { return *FWindow; }
  // The window's gauge; null when it has none (GUI thread).
  IProgressGauge* GetPercentGauge();
  // A labelled extra progress bar; the panel lives as long as this object (GUI thread).
  TProgressPanel* AddProgressPanel(const std::string& caption, int position = 0);
  // The clock of the throttle, also the window's run-time clock.
  const TMillisecondClock& Clock() const { return FClock; }

  // Counts that come from the analysis info instead of status rows.
  static bool IsIgnoredStatus(const std::string& name, const std::string& value);

 private:
  // Runs the call with the window on the GUI thread: at once there, else queued; dropped when this object
  // is gone by then. Errors of the window are swallowed.
  void OnGui(std::function<void(IRuntimeProgressView&)> call);
  // GUI side: writes the row of that name as the list holds it now.
  void WriteStatusRow(const std::string& name);
  void RewriteStatusGrid(int removedRows);
  void UpdateDataCounts();
  bool StopState() const;
  void PauseIfAsked();

  TMillisecondClock FClock;
  std::unique_ptr<IRuntimeProgressView> FWindow;
  std::shared_ptr<char> FAlive;
  mutable std::mutex FLock;  // the lists and the throttle
  TProgressThrottle FThrottle;
  TStringList FRunStatus;
  TStringList FAnalysisOptions;
  std::atomic<TKESTThread*> FThread{nullptr};
  std::atomic<bool> FStopRequested{false};
  TStopButton FStopButton{FStopRequested};
  std::vector<std::unique_ptr<TProgressPanel>> FPanels;
  IAnalysisRunRecord* FAnalysisInfo = nullptr;
  TCancellableRegistry FCancellables;
  std::string FDataFileName;
  std::string FDataTitle;
};

// Status notes of windowless callers (the batch aligner); they do nothing.
void NoteRunStatus(const std::string& key, const std::string& text);
void NoteProgressTick();

}  // namespace kest
