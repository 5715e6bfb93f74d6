/*
 * Drives worker threads through start, pause, stop, failure and release, with a recording user
 * interface in place of real windows. The test's own thread plays the GUI thread, so it has to
 * process the queue or call WaitFor for the workers' handlers and synchronized calls to run. An
 * answer to a question is queued before the call that asks it, and the log is read afterwards.
 * Small thread classes reach the protected parts of the base class or imitate an analysis.
 */
#include "core/KESTThread.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "analysis/AnalysisInfo.h"
#include "core/Cancellable.h"
#include "core/DateTime.h"
#include "core/KestErrors.h"
#include "core/RuntimeProgress.h"
#include "support/TestSupport.h"

namespace kest {

namespace {

constexpr int kWaitMs = 5000;

// Runs the queued GUI calls on the test's thread while it waits; a plain sleep would leave the
// workers' handlers in the queue. Callers wrap it in ASSERT_TRUE, so a state that does not come
// within the time limit fails the test instead of hanging it.
bool ProcessUntil(const std::function<bool()>& done) {
  return test::RecordingUI().Queue().ProcessUntil(done, kWaitMs);
}

// A thread whose run times and memory are set as a finished run left them.
class TTimedThread : public TKESTThread {
 public:
  std::string Name = "Kest Thread";
  // Writes the protected fields directly, so a test has exact times and memory without a real run.
  void SetRun(double start, double end, double startMemory, double endMemory) {
    FStartTime = start;
    FEndTime = end;
    FStartMemory = startMemory;
    FEndMemory = endMemory;
  }
  std::string GetThreadName() const override { return Name; }
};

// Reports progress until told to stop, then ends with the user's abort, as analysis loops do.
class TLoopThread : public TKESTThread {
 public:
  explicit TLoopThread(TRuntimeProgress* progress) : FProgress(progress) {}
  // Atomic because the test's thread reads the count while the worker is still adding to it.
  std::atomic<int> Reports{0};
  std::atomic<bool> ChildEnded{false};
  // Like an external-program thread: ends its child before the common stop.
  void RequestStop() override {
    ChildEnded = true;
    TKESTThread::RequestStop();
  }

 protected:
  void Execute() override {
    MarkStartTime();
    for (int i = 0;; ++i) {
      // The loop has no other way out than this exception. A paused worker also waits inside this
      // call, so Reports stands still during a pause. The remainder keeps the reported value
      // between 0 and 99.
      if (FProgress->ProgressCheckCancel(i % 100)) throw EAbort();
      ++Reports;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }

 private:
  TRuntimeProgress* FProgress;
};

// Stands in for a bootstrap search when a stop is confirmed: it gives a chosen count of completed
// replicates and records whether they are to be used. The tests never start it.
class TFakeBootstrapThread : public TKESTThread {
 public:
  explicit TFakeBootstrapThread(int32_t reps) : Reps(reps) {}
  std::atomic<int32_t> Reps;
  std::atomic<bool> UseCompleted{false};
  int32_t CompletedReplicates() const override { return Reps.load(); }
  void SetUseCompletedReplicates(bool use) override { UseCompleted = use; }
};

class TRecordingCancellable : public TCancellable {
 public:
  TRecordingCancellable(int id, std::vector<int>* order) : FId(id), FOrder(order) {}
  // Only a call with true is noted, so the vector holds the cancellations in the order they came.
  // The vector belongs to the test and has no lock, so calls must not come from two threads at
  // once.
  void SetCancelled(bool cancelled) override {
    if (cancelled) FOrder->push_back(FId);
  }

 private:
  int FId;
  std::vector<int>* FOrder;
};

class KESTThread : public ::testing::Test {
 protected:
  // The recorder is shared by the tests, so entries and answers of an earlier one have to go
  // first.
  void SetUp() override { test::RecordingUI().Clear(); }
};

// Pads the name to 40 columns: "Kest Thread Start Time" has 22 characters and gets 18 blanks
// before the equals sign. A name of more than 40 characters would be cut.
std::string Row(const std::string& name, const std::string& value) {
  std::string line = name;
  line.resize(40, ' ');
  return line + "= " + value;
}

}  // namespace

TEST_F(KESTThread, RunStatisticsRows) {
  const double start = EncodeDate(2024, 3, 5) + EncodeTime(9, 30, 0, 0);
  // Times are in days, so 1.5 seconds is 1.5 / 86400. The end falls on 09:30:01.5 and is expected
  // as 09:30:01, cut and not rounded, while the execution time row keeps the milliseconds.
  const double end = start + 1.5 / 86400.0;
  const std::string startText = "2024-03-05 09:30:00";
  const std::string endText = "2024-03-05 09:30:01";
  const std::string time = "   1.500 (seconds)";
  struct TCase {
    const char* Name;
    double StartMemory, EndMemory;
    bool Skip;
    std::vector<std::string> Rows;
  };
  // Memory from 100 to 100.5 gives 0.500 (MB), and memory that stays equal or falls gives N/A. A
  // start of -1.0 drops the memory row alone, and the skip flag drops all rows.
  const std::vector<TCase> cases = {
      {"Kest Thread",
       100,
       100.5,
       false,
       {Row("Kest Thread Start Time", startText), Row("Kest Thread End Time", endText),
        Row("Kest Thread Execution Time", time), Row("Kest Thread Memory Used", "   0.500 (MB)")}},
      {"Kest Thread",
       100,
       100,
       false,
       {Row("Kest Thread Start Time", startText), Row("Kest Thread End Time", endText),
        Row("Kest Thread Execution Time", time), Row("Kest Thread Memory Used", "N/A")}},
      {"ML Search",
       100,
       90,
       false,
       {Row("ML Search Start Time", startText), Row("ML Search End Time", endText),
        Row("ML Search Execution Time", time), Row("ML Search Memory Used", "N/A")}},
      // start never marked: no memory row
      {"Kest Thread",
       -1.0,
       100,
       false,
       {Row("Kest Thread Start Time", startText), Row("Kest Thread End Time", endText),
        Row("Kest Thread Execution Time", time)}},
      {"Kest Thread", 100, 200, true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Name) + " " + std::to_string(c.StartMemory) + " " +
                 std::to_string(c.EndMemory));
    TAnalysisInfo info;
    info.AnalysisSummary = std::make_unique<TAnalysisSummary>();
    TTimedThread t;
    t.Name = c.Name;
    t.SetAnalysisInfo(&info);
    t.SetSkipRunStatistics(c.Skip);
    t.SetRun(start, end, c.StartMemory, c.EndMemory);
    t.AddRunStatistics();
    EXPECT_EQ(info.AnalysisSummary->CalculatedValues(), c.Rows);
  }
  // A thread that never marked its start still writes its three time rows.
  TAnalysisInfo unmarkedInfo;
  unmarkedInfo.AnalysisSummary = std::make_unique<TAnalysisSummary>();
  TTimedThread unmarked;
  unmarked.SetAnalysisInfo(&unmarkedInfo);
  unmarked.MarkEndTime();
  unmarked.AddRunStatistics();
  const auto rows = unmarkedInfo.AnalysisSummary->CalculatedValues();
  ASSERT_EQ(rows.size(), 3u);
  // Only the 26 characters of the row's name are compared, because the value depends on the clock.
  EXPECT_EQ(rows[2].substr(0, 26), "Kest Thread Execution Time");
  // Without an analysis info, or one without a summary, nothing is written and nothing fails.
  TTimedThread orphan;
  orphan.AddRunStatistics();
  TAnalysisInfo bare;
  bare.AnalysisSummary.reset();
  orphan.SetAnalysisInfo(&bare);
  orphan.AddRunStatistics();
  EXPECT_EQ(bare.AnalysisSummary, nullptr);
}

TEST_F(KESTThread, StartIsMarkedOnceAndTheEndEveryTime) {
  TTimedThread t;
  EXPECT_EQ(t.StartTime(), kStartTimeNotMarked);
  EXPECT_EQ(t.StartMemory(), -1.0);
  t.MarkStartTime();
  // The tolerance is one second, written as a fraction of a day.
  EXPECT_NEAR(t.StartTime(), Now(), 1.0 / 86400.0);
  EXPECT_GT(t.StartMemory(), 0.0);  // the resident memory of this process
  // Known values replace the marks, so a second MarkStartTime that wrote again would be noticed.
  t.SetRun(45000.25, 0, 12.0, 0);
  t.MarkStartTime();
  EXPECT_EQ(t.StartTime(), 45000.25);
  EXPECT_EQ(t.StartMemory(), 12.0);
  t.MarkEndTime();
  const double firstEnd = t.EndTime();
  EXPECT_NEAR(firstEnd, Now(), 1.0 / 86400.0);
  // The end is set far back, so only a fresh mark can bring it up to firstEnd. The check allows
  // equality because two readings of the clock may be the same.
  t.SetRun(45000.25, 1.0, 12.0, 0);
  t.MarkEndTime();
  EXPECT_GE(t.EndTime(), firstEnd);
}

TEST_F(KESTThread, AFailingWorkerEndsUnsuccessfulAndItsHandlerReportsTheMessage) {
  class TFailingThread : public TKESTThread {
   protected:
    void Execute() override {
      MarkStartTime();
      throw EKestError("Oh no! The distance could not be computed for the pair 3, 7");
    }
  };
  TFailingThread t;
  std::atomic<bool> handled{false};
  bool onGui = false;
  t.OnTerminate = [&](TKESTThread& thread) {
    onGui = UI().IsGuiThread();
    // Set before RaiseIfFailed, which leaves the handler by an exception when the worker failed; a
    // line after it would not run.
    handled = true;
    thread.RaiseIfFailed();
  };
  ASSERT_TRUE(t.Start());
  ASSERT_TRUE(ProcessUntil([&] { return handled.load(); }));
  t.WaitFor();
  EXPECT_TRUE(onGui);
  EXPECT_FALSE(t.Success());
  EXPECT_FALSE(t.Cancelled());
  EXPECT_EQ(t.GetMessagesText(), "Oh no! The distance could not be computed for the pair 3, 7");
  const auto log = test::RecordingUI().Log();
  // Exactly one entry: the failure may not be reported a second time beside the handler.
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].Text, "Oh no! The distance could not be computed for the pair 3, 7");
}

TEST_F(KESTThread, AWorkerStoppedByTheUserEndsQuietly) {
  TRuntimeProgress progress;
  // This fetches the view made last, so it has to come before another progress object is created.
  auto view = test::RecordingUI().LastProgressView();
  TLoopThread t(&progress);
  progress.SetThread(&t);
  std::atomic<bool> handled{false};
  t.OnTerminate = [&](TKESTThread& thread) {
    handled = true;
    thread.RaiseIfFailed();
  };
  ASSERT_TRUE(t.Start());
  // Waits for the first report, so the stop below meets a loop that is really running.
  ASSERT_TRUE(ProcessUntil([&] { return t.Reports.load() > 0; }));

  // Declining keeps it running and Stop usable.
  test::RecordingUI().QueueAnswer(mrNo);
  EXPECT_FALSE(progress.ConfirmStop());
  EXPECT_EQ(view->Calls().back(), "stop-enabled 1");
  EXPECT_FALSE(t.Terminated());
  EXPECT_FALSE(t.Suspended());
  const int before = t.Reports.load();
  // The count must rise past the value read after the refusal, which shows that the worker is not
  // still held by the question.
  ASSERT_TRUE(ProcessUntil([&] { return t.Reports.load() > before; }));

  test::RecordingUI().QueueAnswer(mrYes);
  EXPECT_TRUE(progress.ConfirmStop());
  ASSERT_TRUE(ProcessUntil([&] { return handled.load(); }));
  t.WaitFor();
  EXPECT_FALSE(t.Success());
  EXPECT_TRUE(t.StoppedByUser());
  EXPECT_TRUE(t.Cancelled());
  EXPECT_TRUE(t.ChildEnded);  // the thread's own stop operation ran
  EXPECT_EQ(t.Messages(), (std::vector<std::string>{"user cancelled"}));
  // The two questions and nothing else: no error for a user's stop.
  const auto log = test::RecordingUI().Log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].Text, "Do you want to abort the process?");
  EXPECT_EQ(log[1].Text, "Do you want to abort the process?");
  EXPECT_TRUE(view->Called("status-bar Please wait while calculation threads terminate..."));
  EXPECT_TRUE(view->Called("panels-stopped"));
  EXPECT_FALSE(view->Visible());
  // The worker reports from its own thread, yet the view may be touched on the GUI thread only.
  EXPECT_EQ(view->CallsOffGuiThread(), 0);
}

TEST_F(KESTThread, APausedWorkerWaitsAtItsNextReportUntilResumed) {
  TRuntimeProgress progress;
  TLoopThread t(&progress);
  progress.SetThread(&t);
  ASSERT_TRUE(t.Start());
  t.Suspend();
  // Suspend only asks for the pause, and the worker stops at its next report. Reading the count
  // before it waits there could catch a number that still grows.
  ASSERT_TRUE(ProcessUntil([&] { return t.WaitingAtPausePoint(); }));
  const int paused = t.Reports.load();
  t.Resume();
  ASSERT_TRUE(ProcessUntil([&] { return t.Reports.load() > paused; }));
  // A terminate request wakes a paused worker too.
  t.Suspend();
  ASSERT_TRUE(ProcessUntil([&] { return t.WaitingAtPausePoint(); }));
  // No Resume comes first: if the request did not wake the worker, WaitFor would not return.
  t.Terminate();
  t.WaitFor();
  EXPECT_EQ(t.Messages(), (std::vector<std::string>{"user cancelled"}));
  EXPECT_TRUE(t.Cancelled());
  // A bare Terminate counts as cancelled but not as stopped by the user; the confirmed stop in the
  // test above sets both.
  EXPECT_FALSE(t.StoppedByUser());
}

TEST_F(KESTThread, StopOfABootstrapSearchOffersTheCompletedReplicatesFromFifty) {
  struct TCase {
    int32_t Reps;
    int Answer;
    const char* Question;
    bool Stopped;
    bool UseCompleted;
  };
  const char* kAbort = "Do you want to abort the process?";
  // From 50 replicates on the question has three answers: Yes stops and keeps the completed ones,
  // No stops without them, and Cancel lets the run go on. With 49, or with -1, the plain question
  // is asked and the replicates are not used.
  const std::vector<TCase> cases = {
      {49, mrYes, kAbort, true, false},
      {49, mrNo, kAbort, false, false},
      {50, mrYes, "50 reps completed. Use only completed reps for bootstrap tree construction?", true, true},
      {50, mrNo, "50 reps completed. Use only completed reps for bootstrap tree construction?", true, false},
      {50, mrCancel, "50 reps completed. Use only completed reps for bootstrap tree construction?", false,
       false},
      {-1, mrYes, kAbort, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Reps) + " answer " + std::to_string(c.Answer));
    test::RecordingUI().Clear();
    TRuntimeProgress progress;
    auto view = test::RecordingUI().LastProgressView();
    TFakeBootstrapThread t(c.Reps);
    progress.SetThread(&t);
    test::RecordingUI().QueueAnswer(c.Answer);
    EXPECT_EQ(progress.ConfirmStop(), c.Stopped);
    const auto log = test::RecordingUI().Log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].Text, c.Question);
    EXPECT_EQ(t.Terminated(), c.Stopped);
    EXPECT_EQ(t.UseCompleted.load(), c.UseCompleted);
    EXPECT_FALSE(t.Suspended());
    EXPECT_EQ(view->Called("stop-enabled 1"), !c.Stopped);
    // Holds for every row: a confirmed stop shows as Terminated on the thread, while this flag
    // stays false.
    EXPECT_FALSE(progress.StopRequested());
  }
}

TEST_F(KESTThread, StopCancelsTheRegisteredComputationsLastFirst) {
  TRuntimeProgress progress;
  TFakeBootstrapThread t(-1);
  progress.SetThread(&t);
  std::vector<int> order;
  TRecordingCancellable a(1, &order), b(2, &order), c(3, &order);
  // Registering happens on another thread, as it would in a computation. That thread is joined
  // before the stop, so the list and the order vector are not in use on two threads at once.
  std::thread worker([&] {
    progress.RegisterCancellable(&a);
    progress.RegisterCancellable(&b);
    progress.RegisterCancellable(&b);
    progress.RegisterCancellable(&c);
    progress.UnregisterCancellable(&b);
  });
  worker.join();
  // The second computation was registered twice and removed once, and is gone entirely: the first
  // and the third remain.
  EXPECT_EQ(progress.Cancellables().Count(), 2);
  test::RecordingUI().QueueAnswer(mrYes);
  ASSERT_TRUE(progress.ConfirmStop());
  EXPECT_EQ(order, (std::vector<int>{3, 1}));
  EXPECT_EQ(progress.Cancellables().Count(), 0);
}

TEST_F(KESTThread, AFreeOnTerminateThreadIsFreedAfterItsHandler) {
  // Static, so a note can still be written when the thread object is destroyed at a moment the
  // test does not control. The list is cleared below because it would keep its entries if the test
  // ran again in the same process.
  static std::mutex lock;
  static std::vector<std::string> events;
  auto note = [](const std::string& e) {
    std::lock_guard<std::mutex> g(lock);
    events.push_back(e);
  };
  auto count = [] {
    std::lock_guard<std::mutex> g(lock);
    return events.size();
  };
  events.clear();
  class TCountedThread : public TKESTThread {
   public:
    explicit TCountedThread(std::function<void(const std::string&)> note) : Note(std::move(note)) {}
    // Members are destroyed after the destructor's body, so Note can still be called here.
    ~TCountedThread() override { Note("freed"); }
    std::function<void(const std::string&)> Note;

   protected:
    void Execute() override { Note("executed"); }
  };
  auto t = std::make_unique<TCountedThread>(note);
  t->OnTerminate = [note](TKESTThread& thread) { note(thread.Success() ? "handled ok" : "handled failed"); };
  // Ownership passes to the call and t is empty afterwards, so the test can only wait for the
  // three notes and not for the thread itself.
  ASSERT_TRUE(TKESTThread::StartFreeOnTerminate(std::move(t)));
  ASSERT_TRUE(ProcessUntil([&] { return count() == 3; }));
  EXPECT_EQ(events, (std::vector<std::string>{"executed", "handled ok", "freed"}));
}

TEST_F(KESTThread, AThreadWhoseConstructorFailsIsReportedAndNotCreated) {
  class TBadThread : public TKESTThread {
   public:
    explicit TBadThread(int sites) {
      if (sites > 0) throw std::runtime_error("no memory for the site buffers");
    }
  };
  // The exception does not reach the caller: it gets a null pointer, and the error is shown with a
  // lead sentence before the exception's text.
  EXPECT_EQ(CreateKESTThread<TBadThread>(10), nullptr);
  const auto log = test::RecordingUI().Log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].Kind, "error");
  EXPECT_EQ(log[0].Text, "Oh no! An error has occurred: no memory for the site buffers");
  EXPECT_NE(CreateKESTThread<TBadThread>(0), nullptr);
  EXPECT_EQ(test::RecordingUI().Log().size(), 1u);
}

TEST_F(KESTThread, SynchronizedCallsRunOnTheGuiThreadAndPassTheirFailureBack) {
  class TSyncThread : public TKESTThread {
   public:
    std::atomic<bool> SyncOnGui{false}, QueuedOnGui{false}, QueuedRan{false};

   protected:
    void Execute() override {
      Queue([this] {
        QueuedOnGui = UI().IsGuiThread();
        QueuedRan = true;
      });
      Synchronize([this] { SyncOnGui = UI().IsGuiThread(); });
      // The exception is thrown on the GUI thread and comes out of Synchronize in the worker, so
      // the line after it is not run and the text becomes the thread's only message.
      Synchronize([] { throw EKestError("Oh no! The window could not take the result"); });
      AddMessage("not reached");
    }
  };
  TSyncThread t;
  ASSERT_TRUE(t.Start());
  t.WaitFor();  // runs the GUI thread's calls while it waits
  EXPECT_TRUE(t.QueuedRan);
  EXPECT_TRUE(t.QueuedOnGui);
  EXPECT_TRUE(t.SyncOnGui);
  EXPECT_FALSE(t.Success());
  EXPECT_EQ(t.Messages(), (std::vector<std::string>{"Oh no! The window could not take the result"}));
}

TEST_F(KESTThread, WorkersRunOnStacksOfAtLeastFourMiB) {
  class TStackThread : public TKESTThread {
   public:
    size_t Stack = 0;

   protected:
    void Execute() override {
      pthread_attr_t attr;
      // Asks for the attributes of the running thread itself. A failed assertion returns from
      // Execute with Stack still 0, so the check at the end fails as well.
      ASSERT_EQ(pthread_getattr_np(pthread_self(), &attr), 0);
      pthread_attr_getstacksize(&attr, &Stack);
      pthread_attr_destroy(&attr);
    }
  };
  TStackThread t;
  ASSERT_TRUE(t.Start());
  t.WaitFor();
  // 4194304 is 4 * 1024 * 1024 bytes. Stack is a plain member and may be read only after WaitFor,
  // when the worker has ended.
  EXPECT_GE(t.Stack, 4194304u);
}

}  // namespace kest
