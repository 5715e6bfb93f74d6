/*
 * Tests how calls from a worker thread reach the GUI thread, and how the recording dialogs answer.
 * The thread running the test plays the GUI thread: it creates the queue and must keep processing
 * it, or a worker waiting for its call would never return.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "core/UIServices.h"
#include "support/TestSupport.h"

namespace kest {

TEST(GuiCallQueue, WorkerCallsRunOnTheGuiThreadInOrder) {
  TGuiCallQueue q;
  std::vector<int> order;
  std::atomic<bool> done{false};
  const auto gui = std::this_thread::get_id();
  // A plain bool is enough, since the queued calls change it on this thread and it is read after
  // the join.
  bool allOnGui = true;
  std::thread worker([&] {
    q.Run(
        [&] {
          order.push_back(1);
          allOnGui &= std::this_thread::get_id() == gui;
        },
        false);
    q.Run(
        [&] {
          order.push_back(2);
          allOnGui &= std::this_thread::get_id() == gui;
        },
        true);           // blocks until run
    order.push_back(3);  // safe: the GUI thread is done with the vector once the waiting call returned
    done = true;
  });
  // The queue has to be processed before the join. Joining first would deadlock, because the
  // worker waits for its second call to run here.
  EXPECT_TRUE(q.ProcessUntil([&] { return done.load(); }, 5000));
  worker.join();
  EXPECT_TRUE(allOnGui);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  int direct = 0;
  // Nobody is processing the queue now, so a waiting call would hang if it were queued instead of
  // run directly.
  q.Run([&] { direct = 7; }, true);  // on the GUI thread: runs at once
  EXPECT_EQ(direct, 7);
}

TEST(GuiCallQueue, AThrowingCallStillReleasesItsWaitingWorker) {
  TGuiCallQueue q;
  std::atomic<bool> returned{false};
  std::thread worker([&] {
    q.Run([] { throw std::runtime_error("boom"); }, true);
    returned = true;
  });
  bool threw = false;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // The worker may not have queued its call yet, so processing is repeated until the exception
  // arrives or five seconds pass.
  while (!threw && std::chrono::steady_clock::now() < deadline) {
    try {
      q.ProcessPending();
    } catch (const std::runtime_error&) {
      threw = true;
    }
  }
  worker.join();
  EXPECT_TRUE(threw);
  EXPECT_TRUE(returned);
}

TEST(RecordingUI, AnswersFromItsScriptThenWithTheDefault) {
  auto& ui = test::RecordingUI();
  // The recorder is shared, so answers and log entries left from earlier use are removed first.
  ui.Clear();
  // With one answer queued, the first question gets No and the second falls back to Yes.
  ui.QueueAnswer(mrNo);
  EXPECT_FALSE(AskYesNo("Q", "first?"));
  EXPECT_TRUE(AskYesNo("Q", "second?"));
  ASSERT_EQ(ui.Log().size(), 2u);
  EXPECT_EQ(ui.Log()[0].Text, "first?");
  TCustomMsgRequest r;
  r.OptionSwitch = true;
  ui.SetCustomCheckResult(true);
  EXPECT_EQ(UI().CustomMessageDlg(r), mrYes);
  EXPECT_TRUE(r.Checked);
}

}  // namespace kest
