/*
 * Runs the averaging of parsimony branch lengths on a worker thread while the test thread plays
 * the window thread. The worker's questions are queued for the window thread, so RunToEnd has to
 * keep emptying the queue or a waiting worker would never finish. The tests cover the path limit
 * prompt, a stop request that is confirmed by dialog, and a termination that asks nothing.
 */
#include "treebuild/AvgBranchLengthsThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "core/RuntimeProgress.h"
#include "tree/TreeData.h"
#include "treebuild/EvoPathsPrompt.h"
#include "treebuild/ParsimonyTestUtil.h"

namespace kest::test {
namespace {

// Answers like a user and notes on which thread it was asked.
class TFakePrompt : public IEvoPathsPrompt {
 public:
  // The factory creates the prompts and the tests never hold one, so the counts are static. They
  // are atomic because a prompt shown on the wrong thread would write them there.
  static inline std::atomic<int> Shown{0};
  static inline std::atomic<int> OffGuiThread{0};
  // SetUp does not reset this, so a test that depends on the answer sets it before the worker
  // starts.
  static inline int Answer = 3;
  void SetNumPaths(int64_t n) override { FPaths = n; }
  int32_t ShowModal() override {
    ++Shown;
    if (!UI().IsGuiThread()) ++OffGuiThread;
    return Answer;
  }
  int64_t NumPaths() const override { return FPaths; }
  bool AskAgain() const override { return true; }

 private:
  int64_t FPaths = 0;
};

class AvgBranchLengthsThread : public ::testing::Test {
 protected:
  void SetUp() override {
    RecordingUI().Clear();
    TFakePrompt::Shown = 0;
    TFakePrompt::OffGuiThread = 0;
    FPrevious = SetEvoPathsPromptFactory([] { return std::make_unique<TFakePrompt>(); });
    Tree = std::make_unique<TTreeData>(5, false, false, false);
    Tree->SetNode(0, 0, 1);
    Tree->SetNode(1, 5, 2);
    Tree->SetNode(2, 3, 4);
    Tree->SetNode(3, 6, 7);
    Info.SetTreeData(*Tree);
    // Two sites, each with two equally parsimonious reconstructions.
    Info.SetSeqs(NucRows({"AA", "AA", "??", "CC", "CC"}));
    Info.NoOfSites = 2;
  }
  void TearDown() override { SetEvoPathsPromptFactory(FPrevious); }
  // The test thread is the window thread: it runs the worker's calls until the worker ends.
  static void RunToEnd(TAvgBranchLengthsThread& thread) {
    thread.Start();
    while (!thread.Finished()) {
      UI().ProcessQueuedCalls();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    thread.WaitFor();
    // Calls queued between the last pass of the loop and the worker's end are still run.
    UI().ProcessQueuedCalls();
  }
  std::unique_ptr<TTreeData> Tree;
  TComputeParsimInfo Info;

 private:
  TEvoPathsPromptFactory FPrevious;
};

TEST_F(AvgBranchLengthsThread, PromptIsAskedOnTheWindowThreadWhileTheWorkerWaits) {
  // Each site has two reconstructions, so a limit of one path brings up the prompt once per site,
  // twice in all. Answer 3 moves on with the first reconstruction, whose single change falls on
  // branch 5 or 6, giving 1 + 1 = 2.
  Info.InitialMaxPathsPerSite = 1;
  TFakePrompt::Answer = 3;
  TRuntimeProgress progress;
  TAvgBranchLengthsThread thread(Info, &progress);
  RunToEnd(thread);
  ASSERT_TRUE(thread.Success()) << thread.GetMessagesText();
  EXPECT_EQ(TFakePrompt::Shown.load(), 2);
  EXPECT_EQ(TFakePrompt::OffGuiThread.load(), 0);
  ASSERT_EQ(thread.Result.size(), 8u);
  EXPECT_DOUBLE_EQ(thread.Result[5] + thread.Result[6], 2.0);
  const TStringList rows = progress.RunStatus();
  EXPECT_EQ(rows.Values("Status"), "Computing average branch lengths");
}

TEST_F(AvgBranchLengthsThread, StopButtonAsksAndKeepsFinishedSites) {
  TRuntimeProgress progress;
  // The request is made before the start, so no site is finished and the message reports 0.
  progress.SetStopRequested(true);
  RecordingUI().QueueAnswer(mrYes);
  TAvgBranchLengthsThread thread(Info, &progress);
  RunToEnd(thread);
  ASSERT_TRUE(thread.Success());
  const auto log = RecordingUI().Log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].Text, "Do you want to cancel calculation of average branch lengths?");
  EXPECT_EQ(log[1].Text, "Only estimates from the first 0 sites will be used");
  EXPECT_DOUBLE_EQ(thread.Result[5] + thread.Result[6], 0.0);
}

TEST_F(AvgBranchLengthsThread, CancelTokenStopsWithoutAsking) {
  TAvgBranchLengthsThread thread(Info, nullptr);
  // Terminating before the start means no site gets as far as a prompt.
  thread.Terminate();
  RunToEnd(thread);
  for (const auto& shown : RecordingUI().Log()) EXPECT_NE(shown.Kind, "dialog");
  EXPECT_EQ(TFakePrompt::Shown.load(), 0);
}

}  // namespace
}  // namespace kest::test
