#pragma once
// Base of every worker thread: the analysis it works for, time and memory accounting for the analysis
// summary, a success flag with failure messages, cooperative stop and pause, and a termination handler
// that runs on the GUI thread.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace kest {

class IAnalysisRunRecord;

// The start time of a thread that has not marked it yet (the earliest date the date type represents).
constexpr double kStartTimeNotMarked = -693593.99999999;

// Resident memory of this process in MB (2^20 bytes); 0 when it cannot be read.
double MemoryInUseMB();

class TKESTThread {
 public:
  using TNotifyEvent = std::function<void(TKESTThread& thread)>;

  // Always created suspended: a thread starts only once its descendant is fully built and configured.
  TKESTThread();
  // An owner must let the thread end (WaitFor) before it destroys a descendant; the base only joins.
  virtual ~TKESTThread();
  TKESTThread(const TKESTThread&) = delete;
  TKESTThread& operator=(const TKESTThread&) = delete;

  // Runs Execute on a new thread. False when the platform could not create one: the thread is then marked
  // failed with the reason and its termination handler runs at once, so launchers see an ordinary failure.
  bool Start();
  // Starts a thread that nobody keeps: it is freed on the GUI thread after its termination handler ran.
  static bool StartFreeOnTerminate(std::unique_ptr<TKESTThread> thread);
  // Threads started free-on-terminate that have not been freed (joined) yet.
  static int32_t FreeOnTerminateCount();
  // On the GUI thread: stops the free-on-terminate threads that pass the filter (every one without a
  // filter), waits for each to end with its termination handler run, and frees it. What such a thread or
  // its handler refers to (a window, the active data) may go once this returns. The count stopped.
  static int32_t StopRunning(const std::function<bool(const TKESTThread&)>& filter = {});

  // The run reads the active data in place: closing the data stops it first.
  void SetUsesActiveData(bool on) { FUsesActiveData = on; }
  bool UsesActiveData() const { return FUsesActiveData; }

  // The terminate request that Execute polls through Terminated.
  void Terminate();
  bool Terminated() const { return FTerminated.load(); }
  // Blocks until the thread has ended, running the GUI thread's queued calls meanwhile when called there
  // (the worker may be waiting for them).
  void WaitFor();
  bool Started() const { return FStarted.load(); }
  bool Finished() const { return FFinished.load(); }

  // The user's stop. The base requests termination; families that stop differently (an external program
  // ends its child process, likelihood searches set their cancelled flag) override it and call the base.
  virtual void RequestStop();
  bool StoppedByUser() const { return FStoppedByUser.load(); }
  // Bootstrap searches that can build their result from the replicates completed so far return that count
  // (read from the GUI thread while the search runs); -1 for every other thread.
  virtual int32_t CompletedReplicates() const { return -1; }
  // The user chose to keep the completed replicates when stopping.
  virtual void SetUseCompletedReplicates(bool /*use*/) {}

  // Cooperative pause in place of suspending: the worker blocks at its next pause point (its next progress
  // report) until resumed or terminated.
  void Suspend();
  void Resume();
  bool Suspended() const { return FPauseRequested.load(); }
  // Worker side: waits while a pause is requested; returns Terminated. Never blocks the GUI thread.
  bool PausePoint();
  // True while the worker waits at a pause point.
  bool WaitingAtPausePoint() const { return FWaitingAtPause.load() > 0; }
  // How many threads wait at this thread's pause points (a run's own workers may pause there too).
  int32_t ThreadsAtPausePoint() const { return FWaitingAtPause.load(); }

  // Run a call on the GUI thread and wait for it / without waiting. An exception of a synchronised call is
  // raised again in the caller; one of a queued call goes to the GUI's error reporting.
  void Synchronize(std::function<void()> call);
  void Queue(std::function<void()> call);

  // Runs on the GUI thread after Execute returned; an exception it raises is reported there (quietly for a
  // user's stop).
  TNotifyEvent OnTerminate;

  IAnalysisRunRecord* AnalysisInfo() const { return FAnalysisInfo; }
  void SetAnalysisInfo(IAnalysisRunRecord* info) { FAnalysisInfo = info; }
  bool Success() const { return FSuccess; }
  const std::vector<std::string>& Messages() const { return FMessages; }
  std::string GetMessagesText() const;
  bool SkipRunStatistics() const { return FSkipRunStatistics; }
  void SetSkipRunStatistics(bool skip) { FSkipRunStatistics = skip; }
  double StartTime() const { return FStartTime; }
  double EndTime() const { return FEndTime; }
  double StartMemory() const { return FStartMemory; }
  double EndMemory() const { return FEndMemory; }

  virtual void MarkStartTime();
  virtual void MarkEndTime();
  virtual std::string GetThreadName() const;
  virtual void AddRunStatistics();

  // True when the run ended by a stop: the user's, a terminate request, or an abort raised in Execute.
  bool Cancelled() const;
  // The termination handler's check: when the run failed, raises its messages, as a quiet abort when it
  // was cancelled and as an error otherwise.
  void RaiseIfFailed() const;

 protected:
  // The work; the base does nothing. An exception that leaves it marks the run failed with its message.
  virtual void Execute() {}
  // Runs on the requesting thread when termination is requested.
  virtual void TerminatedSet() {}
  // Marks the run failed with the exception's message (what Execute does with a failure it catches).
  void RecordFailure(const std::exception& e);
  void AddMessage(const std::string& msg) { FMessages.push_back(msg); }
  void SetSuccess(bool ok) { FSuccess = ok; }

  IAnalysisRunRecord* FAnalysisInfo = nullptr;
  double FStartTime = kStartTimeNotMarked;
  double FEndTime = 0;
  double FStartMemory = -1.0;
  double FEndMemory = 0;
  bool FSuccess = true;
  bool FSkipRunStatistics = false;
  std::vector<std::string> FMessages;

 private:
  void ThreadProc();
  // The end of a run: the termination handler on the GUI thread, then the finished state.
  void Finish();

  std::thread FThread;
  std::atomic<bool> FStarted{false};
  std::atomic<bool> FFinished{false};
  std::atomic<bool> FTerminated{false};
  std::atomic<bool> FStoppedByUser{false};
  std::atomic<bool> FAborted{false};
  std::atomic<bool> FPauseRequested{false};
  std::atomic<int32_t> FWaitingAtPause{0};
  bool FFreeOnTerminate = false;
  bool FUsesActiveData = false;
  std::mutex FLock;
  std::condition_variable FChanged;
};

// Reports a thread that could not be created ("Oh no! An error has occurred: " and the reason).
void ReportThreadCreationFailure(const std::string& reason);

// Creates a thread; when its constructor fails, reports the failure and returns null, so that nothing
// half-built is started.
template <class T, class... A>
std::unique_ptr<T> CreateKESTThread(A&&... args) {
  try {
    return std::make_unique<T>(std::forward<A>(args)...);
  } catch (const std::exception& e) {
    ReportThreadCreationFailure(e.what());
  }
  return nullptr;
}

}  // namespace kest
