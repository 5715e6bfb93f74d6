/*
 * Runs a task on its own thread and ties its end to the GUI thread. Start launches ThreadProc,
 * which calls Execute, turns exceptions into messages and ends in Finish; Finish runs OnTerminate
 * on the GUI thread and only then marks the thread finished. Pausing, stopping and waiting share
 * one lock and one condition variable, while Execute has to cooperate by calling PausePoint or
 * checking for termination. Threads without an owner sit in a shared list until a queued call
 * releases them.
 */
#include "core/KESTThread.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <system_error>

#include "core/AnalysisRunRecord.h"
#include "core/DateTime.h"
#include "core/ErrorReporting.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/StringUtils.h"
#include "core/SystemMemory.h"
#include "core/UIServices.h"

namespace kest {

namespace {

// Threads that nobody keeps, each freed on the GUI thread after its termination handler.
struct TRunningThreads {
  std::mutex Lock;
  std::vector<std::unique_ptr<TKESTThread>> Items;
};

TRunningThreads& Running() {
  // Never freed: a thread still running at exit must not be joined by a static destructor.
  static auto* running = new TRunningThreads;
  return *running;
}

void ReleaseRunning(TKESTThread* thread) {
  // Declared outside the locked block so that the thread is destroyed after the lock is released.
  // Its destructor waits and may run queued calls, which can need the same lock.
  std::unique_ptr<TKESTThread> released;
  {
    std::lock_guard<std::mutex> lock(Running().Lock);
    auto& items = Running().Items;
    auto it = std::find_if(items.begin(), items.end(), [&](const auto& p) { return p.get() == thread; });
    // StopRunning may already have taken the thread out; it then owns and frees it.
    if (it == items.end()) return;
    released = std::move(*it);
    items.erase(it);
  }
}

// Worker threads get stacks of at least 4 MiB (deep recursions over large trees). std::thread takes the
// process's default thread attributes, so the default is raised once where it is smaller.
constexpr size_t kWorkerStackBytes = 4194304;

void EnsureWorkerStackSize() {
  static std::once_flag once;
  std::call_once(once, [] {
    pthread_attr_t attr;
    if (pthread_getattr_default_np(&attr) != 0) return;
    size_t size = 0;
    if (pthread_attr_getstacksize(&attr, &size) == 0 && size < kWorkerStackBytes &&
        pthread_attr_setstacksize(&attr, kWorkerStackBytes) == 0)
      pthread_setattr_default_np(&attr);
    pthread_attr_destroy(&attr);
  });
}

// The local date and time as the statistics rows show them.
std::string DateTimeText(double t) {
  return DateToStr(t) + " " + FormatDateTime("hh:nn:ss", t);
}

}  // namespace

double MemoryInUseMB() {
  const int64_t bytes = CurrentProcessMemoryBytes();
  // A negative count means the size is unknown and becomes 0, which AddRunStatistics treats as no
  // measurement. 2097152 bytes give 2.0.
  return bytes < 0 ? 0 : static_cast<double>(bytes) / 1048576.0;
}

void ReportThreadCreationFailure(const std::string& reason) {
  const std::string msg = "Oh no! An error has occurred: " + reason;
  if (UI().IsGuiThread())
    UI().ShowErrorMessage(msg);
  else
    UI().RunOnGuiThread([msg] { UI().ShowErrorMessage(msg); }, false);
}

TKESTThread::TKESTThread() = default;

TKESTThread::~TKESTThread() {
  if (!FStarted.load()) return;
  if (std::this_thread::get_id() == FThread.get_id()) {
    // A thread cannot join itself, and destroying a std::thread that is still joinable would end
    // the program.
    FThread.detach();
    return;
  }
  if (!FFinished.load()) Terminate();
  WaitFor();
}

bool TKESTThread::Start() {
  // The exchange lets just the first call through, so an object runs at most once.
  if (FStarted.exchange(true)) return false;
  EnsureWorkerStackSize();
  try {
    FThread = std::thread([this] { ThreadProc(); });
    return true;
  } catch (const std::system_error& e) {
    FSuccess = false;
    FMessages.push_back(std::string("Oh no! An error has occurred: ") + e.what());
    // A thread that could not be created still goes through Finish, so its handler runs and
    // waiters are released just as after a failed run.
    Finish();
    return false;
  }
}

bool TKESTThread::StartFreeOnTerminate(std::unique_ptr<TKESTThread> thread) {
  TKESTThread* t = thread.get();
  if (!t) return false;
  t->FFreeOnTerminate = true;
  {
    // Listed before it starts, so that the release queued by a very short run finds it.
    std::lock_guard<std::mutex> lock(Running().Lock);
    Running().Items.push_back(std::move(thread));
  }
  return t->Start();
}

int32_t TKESTThread::FreeOnTerminateCount() {
  std::lock_guard<std::mutex> lock(Running().Lock);
  return static_cast<int32_t>(Running().Items.size());
}

int32_t TKESTThread::StopRunning(const std::function<bool(const TKESTThread&)>& filter) {
  int32_t stopped = 0;
  for (;;) {
    // Taken out of the list first: the release it queues then finds nothing, so the thread cannot be freed
    // inside WaitFor while WaitFor still uses it.
    std::unique_ptr<TKESTThread> next;
    {
      std::lock_guard<std::mutex> lock(Running().Lock);
      auto& items = Running().Items;
      auto it =
          std::find_if(items.begin(), items.end(), [&](const auto& p) { return !filter || filter(*p); });
      // An empty filter matches every thread, so the loop ends when the list is empty.
      if (it == items.end()) break;
      next = std::move(*it);
      items.erase(it);
    }
    ++stopped;
    next->RequestStop();
    // Its handler runs meanwhile, and so does the release it queued, before WaitFor returns.
    next->WaitFor();
  }
  return stopped;
}

void TKESTThread::ThreadProc() {
  try {
    Execute();
  } catch (const std::exception& e) {
    RecordFailure(e);
  } catch (...) {
    FSuccess = false;
    FMessages.push_back("Application Error: an unknown failure ended the thread");
  }
  Finish();
}

void TKESTThread::Finish() {
  const bool freeOnTerminate = FFreeOnTerminate;
  // A run that ends while the user is asked whether to stop it waits for the answer: its handler may free
  // the window that owns the open question.
  PausePoint();
  if (OnTerminate) {
    UI().RunOnGuiThread(
        [this] {
          try {
            OnTerminate(*this);
          } catch (const std::exception& e) {
            ShowExceptionMessage(e);
          } catch (...) {
          }
        },
        true);
  }
  {
    std::lock_guard<std::mutex> lock(FLock);
    // Set under the lock, so a waiter between its test and its sleep cannot miss the signal. It
    // comes after OnTerminate, so a finished thread has had its handler run.
    FFinished = true;
    FChanged.notify_all();
  }
  if (freeOnTerminate) UI().RunOnGuiThread([this] { ReleaseRunning(this); }, false);
}

void TKESTThread::Terminate() {
  {
    std::lock_guard<std::mutex> lock(FLock);
    FTerminated = true;
    FChanged.notify_all();
  }
  TerminatedSet();
}

void TKESTThread::WaitFor() {
  if (!FStarted.load()) return;
  if (std::this_thread::get_id() == FThread.get_id()) return;
  const bool gui = UI().IsGuiThread();
  {
    std::unique_lock<std::mutex> lock(FLock);
    while (!FFinished.load()) {
      // The GUI thread must not simply block: the worker may itself be waiting for a Synchronize
      // call or for OnTerminate to run here. It therefore alternates between queued calls and
      // waits of 2 ms.
      if (gui) {
        // Queued calls may use Resume or Terminate on this thread, and both take FLock.
        lock.unlock();
        UI().ProcessQueuedCalls();
        lock.lock();
        FChanged.wait_for(lock, std::chrono::milliseconds(2), [&] { return FFinished.load(); });
      } else {
        FChanged.wait(lock, [&] { return FFinished.load(); });
      }
    }
  }
  if (FThread.joinable()) FThread.join();
  // Calls the thread queued before it ended still refer to it.
  if (gui) UI().ProcessQueuedCalls();
}

void TKESTThread::RequestStop() {
  // Set before the worker is woken, so that Cancelled already holds when it looks.
  FStoppedByUser = true;
  Resume();
  Terminate();
}

void TKESTThread::Suspend() {
  // Takes effect only when the worker next reaches PausePoint.
  FPauseRequested = true;
}

void TKESTThread::Resume() {
  std::lock_guard<std::mutex> lock(FLock);
  FPauseRequested = false;
  FChanged.notify_all();
}

bool TKESTThread::PausePoint() {
  // The GUI thread passes straight through, since a wait here would stop the calls that could
  // resume it.
  if (!FPauseRequested.load() || UI().IsGuiThread()) return Terminated();
  std::unique_lock<std::mutex> lock(FLock);
  ++FWaitingAtPause;
  FChanged.wait(lock, [&] { return !FPauseRequested.load() || FTerminated.load(); });
  --FWaitingAtPause;
  return Terminated();
}

void TKESTThread::Synchronize(std::function<void()> call) {
  // Holds an exception from the GUI thread so that it can be thrown again on the calling thread.
  // Capturing by reference works because the call is waited for.
  std::exception_ptr failure;
  UI().RunOnGuiThread(
      [&] {
        try {
          call();
        } catch (...) {
          failure = std::current_exception();
        }
      },
      true);
  if (failure) std::rethrow_exception(failure);
}

void TKESTThread::Queue(std::function<void()> call) {
  UI().RunOnGuiThread(
      [call = std::move(call)] {
        try {
          call();
        } catch (const std::exception& e) {
          // Nobody waits for a queued call, so its error is shown instead of being thrown back.
          ShowExceptionMessage(e);
        } catch (...) {
        }
      },
      false);
}

std::string TKESTThread::GetMessagesText() const {
  std::string text;
  for (size_t i = 0; i < FMessages.size(); ++i) {
    if (i > 0) text += '\n';
    text += FMessages[i];
  }
  return text;
}

void TKESTThread::MarkStartTime() {
  // The first mark stands; later calls change nothing.
  if (FStartTime != kStartTimeNotMarked) return;
  FStartTime = Now();
  FStartMemory = MemoryInUseMB();
}

void TKESTThread::MarkEndTime() {
  FEndTime = Now();
  FEndMemory = MemoryInUseMB();
}

std::string TKESTThread::GetThreadName() const {
  return "Kest Thread";
}

void TKESTThread::AddRunStatistics() {
  if (FSkipRunStatistics) return;
  if (!FAnalysisInfo) return;
  IAnalysisRunRecord& summary = *FAnalysisInfo;
  const std::string name = GetThreadName();
  summary.AddRunStatistic(name + " Start Time", DateTimeText(FStartTime));
  summary.AddRunStatistic(name + " End Time", DateTimeText(FEndTime));
  // Times are in days: a difference of 0.001 is 86.4 seconds.
  const double seconds = std::abs(FEndTime - FStartTime) * 86400.0;
  summary.AddRunStatistic(name + " Execution Time", FloatToFixedWidthStr(seconds, 3, 8) + " (seconds)");
  if (FStartMemory > 0 && FEndMemory > 0) {
    const double used = FEndMemory - FStartMemory;
    // Memory that stayed level or shrank is shown as N/A.
    summary.AddRunStatistic(name + " Memory Used",
                            used > 1e-12 ? FloatToFixedWidthStr(used, 3, 8) + " (MB)" : std::string("N/A"));
  }
}

bool TKESTThread::Cancelled() const {
  return FStoppedByUser.load() || FTerminated.load() || FAborted.load();
}

void TKESTThread::RaiseIfFailed() const {
  if (FSuccess) return;
  // A cancelled run raises EAbort, so callers can tell a stop from a real error.
  if (Cancelled()) throw EAbort(GetMessagesText());
  throw EKestError(GetMessagesText());
}

void TKESTThread::RecordFailure(const std::exception& e) {
  FSuccess = false;
  FMessages.push_back(e.what());
  // Lets RaiseIfFailed treat a quiet stop raised inside Execute as a cancellation.
  if (IsQuietStop(e)) FAborted = true;
}

}  // namespace kest
