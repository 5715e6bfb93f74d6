/*
 * Runs the ClustalW worker thread on small sets of rows while the test thread stands in for the
 * window thread. RunToEnd starts the worker, serves its queued window calls until it has finished,
 * then joins it. The progress bars and the guide tree request reach the test on the window thread
 * through that queue. The tests then read the caller's list, which the worker got by pointer, and
 * the positions and messages left on the thread object. Recorded dialogs are shared between tests,
 * so the fixture clears them before each one.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>

#include "alignment/ClustalTestRows.h"
#include "alignment/clustalw/AlnThread.h"
#include "core/KestErrors.h"
#include "support/TestSupport.h"
#include "tree/TreeData.h"

namespace kest::test {
namespace {

class TBars : public IClustalWProgressView {
 public:
  void BarsInitialised(int32_t pairwiseMax, int32_t multipleMax) override {
    PairwiseMax = pairwiseMax;
    MultipleMax = multipleMax;
    OnGuiThread = UI().IsGuiThread();
  }
  // The -1 start values tell "never called" from a maximum of zero.
  int32_t PairwiseMax = -1;
  int32_t MultipleMax = -1;
  bool OnGuiThread = false;
};

// The test thread is the window thread: it answers the worker's calls until the worker ends; stopAt, when
// given, is polled meanwhile and terminates the thread once true.
void RunToEnd(TClustalWThread& thread, const std::function<bool()>& stopAt = {}) {
  ASSERT_TRUE(thread.Start());
  // The join has to wait for this loop: a worker blocked on a window call would otherwise never
  // get its answer.
  while (!thread.Finished()) {
    UI().ProcessQueuedCalls();
    if (stopAt && stopAt()) thread.Terminate();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  thread.WaitFor();
  // Takes the calls queued between the loop's last pass and the worker's end.
  UI().ProcessQueuedCalls();
}

class ClustalWThread : public ::testing::Test {
 protected:
  void SetUp() override { RecordingUI().Clear(); }
};

TEST_F(ClustalWThread, AlignsIntoTheCallersListInUpperCaseWithBarMaxima) {
  struct Case {
    int32_t N;
    int32_t PairwiseMax;
    int32_t MultipleMax;
  };
  // Five rows make 10 pairs, so 240 is 24 steps a pair; twelve rows make 66 pairs, so 198 is 3 a
  // pair. The second maximum divides evenly by the number of rows less one: 192 = 4 * 48 and 176 =
  // 11 * 16.
  for (const Case& c : {Case{5, 240, 192}, Case{12, 198, 176}}) {
    SCOPED_TRACE(c.N);
    std::vector<std::string> list = RandomRows(c.N, 40, "acgt", c.N);
    const std::vector<std::string> given = list;
    TClustalWThread thread;
    TBars bars;
    thread.SetSequences(&list);
    thread.SetProgressDlg(&bars);
    RunToEnd(thread);
    ASSERT_FALSE(thread.Failed()) << thread.GetMessagesText();
    EXPECT_TRUE(thread.Success());
    EXPECT_TRUE(bars.OnGuiThread);
    EXPECT_EQ(bars.PairwiseMax, c.PairwiseMax);
    EXPECT_EQ(bars.MultipleMax, c.MultipleMax);
    // The pairwise bar must end exactly at its maximum; the multiple bar only has to move and stay
    // within its own.
    EXPECT_EQ(thread.PairwisePosition(), c.PairwiseMax);
    EXPECT_GT(thread.MultiplePosition(), 0);
    EXPECT_LE(thread.MultiplePosition(), c.MultipleMax);
    ASSERT_EQ(list.size(), given.size());
    for (size_t i = 0; i < list.size(); ++i) {
      // Without its gaps, row i must be input row i in upper case, which shows that neither order
      // nor residues changed.
      std::string residues;
      for (char ch : list[i])
        if (ch != '-') residues += ch;
      std::string upper = given[i];
      for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      EXPECT_EQ(residues, upper);
      EXPECT_EQ(list[i].size(), list[0].size());
    }
  }
}

TEST_F(ClustalWThread, AFirstRowWithAnAmbiguityCodeMakesAProteinRun) {
  // The rows differ only in the first one: R there makes the run protein, while N leaves it
  // nucleotide.
  for (auto [first, nucleotide] : {std::pair{"ACGTRACGTA", false}, {"ACGTNACGTA", true}}) {
    std::vector<std::string> list = {first, "ACGTTACGTA", "ACGTAACGTC"};
    TClustalWThread thread;
    thread.SetSequences(&list);
    RunToEnd(thread);
    ASSERT_FALSE(thread.Failed());
    EXPECT_EQ(thread.Run()->Settings().IsNucleotide, nucleotide) << first;
  }
}

TEST_F(ClustalWThread, AUserGuideTreeReplacesThePairwiseStageOnlyWithTheRightTaxonCount) {
  // There are four rows, so the tree of four taxa fits and the one of five is passed over.
  for (auto [taxa, pairwiseRuns] : {std::pair{4, false}, {5, true}}) {
    std::vector<std::string> list = RandomRows(4, 30, "ACGT", 11);
    TClustalWThread thread;
    TBars bars;
    thread.SetSequences(&list);
    thread.SetProgressDlg(&bars);
    bool onGui = false;
    auto tree = Caterpillar(taxa, 0.05);
    thread.OnGuideTreeRequest = [&](TClustalWThread& t) {
      onGui = UI().IsGuiThread();
      t.SetGuideTree(*tree);
    };
    RunToEnd(thread);
    ASSERT_FALSE(thread.Failed());
    EXPECT_TRUE(onGui);
    EXPECT_EQ(thread.PairwisePosition() > 0, pairwiseRuns) << taxa;
  }
}

TEST_F(ClustalWThread, StopDuringThePairwiseStageLeavesTheListAsGiven) {
  // Long rows and a single worker keep the 66 pairs going long enough for the polled stop to land
  // before the last one.
  std::vector<std::string> list = RandomRows(12, 700, "ACGT", 5);
  const std::vector<std::string> given = list;
  TClustalWThread thread;
  TBars bars;
  thread.PairwiseWorkers = 1;
  thread.SetSequences(&list);
  thread.SetProgressDlg(&bars);
  RunToEnd(thread, [&] { return thread.PairwisePosition() > 0; });
  EXPECT_TRUE(thread.Failed());
  EXPECT_FALSE(thread.Success());
  EXPECT_LT(thread.PairwisePosition(), thread.PairwiseMax());
  EXPECT_EQ(thread.MultiplePosition(), 0);
  EXPECT_EQ(list, given);
  EXPECT_TRUE(RecordingUI().Log().empty());
}

TEST_F(ClustalWThread, TheDivergenceQuestionEndsTheRunOnAbortAndGoesOnWithIgnore) {
  for (int answer : {mrAbort, mrIgnore}) {
    RecordingUI().Clear();
    std::vector<std::string> list = {"ACGTACGTAA", "TTGTACGTAA", "ACGTAGGTAC"};
    const std::vector<std::string> given = list;
    TClustalWThread thread;
    thread.SetSequences(&list);
    auto tree = Caterpillar(3, 0.8);
    thread.OnGuideTreeRequest = [&](TClustalWThread& t) { t.SetGuideTree(*tree); };
    // Queued before the run, because the question comes up while RunToEnd is serving calls.
    RecordingUI().QueueAnswer(answer);
    RunToEnd(thread);
    const auto log = RecordingUI().Log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].Text, "Some sequences are too divergent to be aligned.");
    EXPECT_EQ(log[0].Buttons, (TMsgDlgButtons{mbAbort, mbIgnore}));
    EXPECT_EQ(thread.Failed(), answer == mrAbort);
    if (answer == mrAbort) EXPECT_EQ(list, given);
  }
}

TEST_F(ClustalWThread, FailuresKeepTheirMessageAndTooFewRowsFail) {
  std::vector<std::string> list = {"ACGT", "ACGA"};
  TClustalWThread thread;
  thread.SetSequences(&list);
  // Thrown inside the handler, the error must become the thread's message and not escape from
  // RunToEnd.
  thread.OnGuideTreeRequest = [](TClustalWThread&) { throw EKestError("no tree file"); };
  RunToEnd(thread);
  EXPECT_TRUE(thread.Failed());
  EXPECT_EQ(thread.GetMessagesText().find("no tree file") != std::string::npos, true);
  std::vector<std::string> one = {"ACGT"};
  TClustalWThread single;
  single.SetSequences(&one);
  RunToEnd(single);
  EXPECT_TRUE(single.Failed());
  EXPECT_EQ(one, std::vector<std::string>{"ACGT"});
  TClustalWThread stopped;
  stopped.SetSequences(&list);
  // Terminated before its start, the thread still starts, then ends as failed with return value 1.
  stopped.Terminate();
  RunToEnd(stopped);
  EXPECT_TRUE(stopped.Failed());
  EXPECT_EQ(stopped.ReturnValue(), 1);
}

}  // namespace
}  // namespace kest::test

namespace kest::test {
namespace {

TEST(ClustalWThreadSettings, MatrixChoicesBecomeTheirNames) {
  TClustalWThread thread;
  EXPECT_EQ(thread.Settings.DNAMatrix, "iub");
  EXPECT_EQ(thread.Settings.ProteinMatrix, "gonnet");
  // Moves away from the default first, so that setting iub afterwards shows a real change.
  thread.SetDNAMatrix(clustalw);
  EXPECT_EQ(thread.Settings.DNAMatrix, "clustalw");
  thread.SetDNAMatrix(iub);
  EXPECT_EQ(thread.Settings.DNAMatrix, "iub");
  const std::pair<TProteinMatrix, const char*> names[] = {
      {blosum, "blosum"}, {pam, "pam"}, {gonnet, "gonnet"}, {identity, "id"}};
  for (auto [m, name] : names) {
    thread.SetProteinMatrix(m);
    EXPECT_EQ(thread.Settings.ProteinMatrix, name);
  }
}

}  // namespace
}  // namespace kest::test
