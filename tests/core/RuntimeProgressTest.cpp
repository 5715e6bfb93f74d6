/*
 * Drives a progress object against a recording window and checks what reaches it: gauge values,
 * status rows, option lines, output and cancel answers. Constructing a TRuntimeProgress also
 * creates its view, so a test fetches LastProgressView right after that. RunScript supplies a
 * clock of its own, which makes the throttling times exact. Calls from worker threads wait in the
 * recording UI's queue, and the test thread has to process that queue before it looks at the view.
 */
#include "core/RuntimeProgress.h"

#include <gtest/gtest.h>

#include <atomic>
#include <sstream>
#include <thread>

#include "analysis/AnalysisInfo.h"
#include "core/PascalRtl.h"
#include "support/TestSupport.h"

namespace kest {

namespace {

class RuntimeProgress : public ::testing::Test {
 protected:
  // The recording UI is shared by the tests, so old views and log entries are cleared before each
  // one.
  void SetUp() override { test::RecordingUI().Clear(); }
};

std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> parts;
  std::stringstream in(s);
  std::string part;
  while (std::getline(in, part, sep)) parts.push_back(part);
  return parts;
}

// Runs a script of "ms:percent" (UpdatePercentProgress), "ms:show", "ms:set:percent" (SetPercentDone)
// and "ms:percent:name:value" (ProgressAndStatusCheckCancel) steps against a fake clock.
std::shared_ptr<test::TRecordedProgressView> RunScript(const std::vector<std::string>& script,
                                                       TStringList* status = nullptr) {
  // One test runs many scripts, so the clearing in SetUp is not enough.
  test::RecordingUI().Clear();
  int64_t now = 0;
  // The clock reads now by reference; setting now before a step is what moves time on.
  TRuntimeProgress progress([&] { return now; });
  auto view = test::RecordingUI().LastProgressView();
  for (const auto& step : script) {
    // The number of parts tells the steps apart: "5:11" has two, "1:set:5" three and
    // "5:11:Status:b" four. A status value therefore can't contain a colon.
    const auto part = Split(step, ':');
    now = std::stoll(part[0]);
    if (part[1] == "show")
      progress.Show();
    else if (part[1] == "set")
      progress.SetPercentDone(std::stoi(part[2]));
    else if (part.size() == 4)
      progress.ProgressAndStatusCheckCancel(std::stoi(part[1]), part[2], part[3]);
    else
      progress.UpdatePercentProgress(std::stoi(part[1]));
  }
  // The status is copied out before progress is destroyed on return; the shared pointer keeps the
  // view alive for the caller.
  if (status) *status = progress.RunStatus();
  return view;
}

}  // namespace

TEST_F(RuntimeProgress, PercentUpdatesAreThrottled) {
  struct TCase {
    const char* Name;
    std::vector<std::string> Script;
    std::vector<int> Shown;
  };
  // Times count from the last accepted change. After 10 at 0 ms, 11 at 49 ms is dropped and 12 at
  // 50 ms is shown. A fall has to wait 1000 ms, so after 80 at 0 ms the 30 at 999 ms is lost and
  // the 20 at 1000 ms appears. A final 100 skips the wait, but not once a negative percent has
  // switched updates off.
  const std::vector<TCase> cases = {
      {"updates within 10 ms show the first; 100 goes through", {"0:10", "3:11", "6:12", "9:100"}, {10, 100}},
      {"one accepted change per 50 ms", {"0:10", "49:11", "50:12"}, {10, 12}},
      {"a fall within a second is dropped, later shown", {"0:80", "500:20", "999:30", "1000:20"}, {80, 20}},
      {"a restart at 0 waits a second too", {"0:50", "500:0", "1000:5"}, {50, 5}},
      {"after 100 a lower value is shown at once", {"0:100", "60:30"}, {100, 30}},
      {"above 100 shows 100", {"0:150"}, {100}},
      {"an unchanged value shows nothing", {"0:10", "2000:10"}, {10}},
      {"after Show the next update is never held back", {"0:10", "10:show", "20:11"}, {10, 11}},
      {"a negative percent switches updates off", {"0:10", "1000:-1", "3000:50", "5000:100"}, {10, -1}},
      {"SetPercentDone is not throttled", {"0:10", "1:set:5", "2:set:150"}, {10, 5, 100}},
      {"status updates follow the same rules",
       {"0:10:Status:a", "5:11:Status:b", "60:12:Status:c"},
       {10, 12}},
      {"a status name with Thread is never held back by time",
       {"0:10:Status:a", "5:11:Thread 1:b", "8:12:Thread 2:c", "9:5:Thread 1:d"},
       {10, 11, 12, 5}},
      {"a status without a percent change is not recorded", {"0:10:Status:a", "500:10:Status:b"}, {10}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(RunScript(c.Script)->Gauges(), c.Shown);
  }
}

TEST_F(RuntimeProgress, StatusCallbacksWriteTheirRows) {
  // At 8 ms "c" is held back, being 3 ms after the accepted Thread step, so Status goes from "a"
  // straight to "d". It is rewritten in place and stays ahead of the Thread 1 row, which was added
  // later.
  TStringList status;
  auto view = RunScript({"0:10:Status:a", "5:11:Thread 1:b", "8:12:Status:c", "70:13:Status:d"}, &status);
  EXPECT_EQ(status.Count(), 3);
  EXPECT_EQ(status.Names(0), "Start time");
  EXPECT_EQ(status[1], "Status=d");
  EXPECT_EQ(status[2], "Thread 1=b");
  const auto rows = view->Rows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1], "Status=d");
  EXPECT_EQ(rows[2], "Thread 1=b");
}

TEST_F(RuntimeProgress, CountsFromTheAnalysisInfoAreNotStatusRows) {
  TRuntimeProgress progress;
  auto view = test::RecordingUI().LastProgressView();
  // The count names match in any letter case and make no row through either method. The skip value
  // makes none either, which leaves the start time as the one row.
  progress.UpdateRunStatusInfo("No. of Taxa", "12");
  progress.UpdateRunStatusInfo("no. of seqs", "12");
  progress.SetRunStatus("NO. OF SITES", "300");
  progress.UpdateRunStatusInfo("Status", "skip-status-update");
  EXPECT_EQ(progress.RunStatus().Count(), 1);
  EXPECT_EQ(view->Rows().size(), 1u);

  progress.UpdateRunStatusInfo("Status", "Building tree");
  // With a Status row present, the skip value leaves its text as it was.
  progress.UpdateRunStatusInfo("Status", "skip-status-update");
  EXPECT_EQ(progress.RunStatus().Values("Status"), "Building tree");
  const size_t calls = view->Calls().size();
  progress.UpdateRunStatusInfo("Status", "Building tree");  // unchanged: nothing reaches the window
  EXPECT_EQ(view->Calls().size(), calls);
  progress.UpdateRunStatusInfo("Status", "Bootstrapping");
  EXPECT_EQ(view->Rows().back(), "Status=Bootstrapping");

  TAnalysisInfo info;
  info.MyUsedOtuInfos = std::make_unique<std::vector<TOtuInfo*>>(12, nullptr);
  info.NoOfSites = 300;
  // A group count of 0 is expected to show as -1, as is the count for a missing OTU list further
  // down.
  info.NoOfGps = 0;
  info.NumberOfThreads = 4;
  progress.SetAnalysisInfo(&info);
  progress.Show();
  EXPECT_TRUE(view->Visible());
  EXPECT_EQ(view->Calls().back(), "show");
  EXPECT_TRUE(view->Called("counts 12 300 4 -1"));
  // The info is read again through the stored pointer, so a change made after SetAnalysisInfo
  // shows in the next counts sent. The info has to outlive such calls.
  info.MyUsedOtuInfos.reset();
  progress.AddRunStatusInfo("Replicate", "1");
  EXPECT_TRUE(view->Called("counts -1 300 4 -1"));
}

TEST_F(RuntimeProgress, RemovingRowsRewritesTheGrid) {
  TRuntimeProgress progress;
  auto view = test::RecordingUI().LastProgressView();
  for (const char* name : {"A", "B", "C"}) progress.AddRunStatusInfo(name, "1");
  progress.RemoveRunStatusInfo("B");
  progress.RemoveRunStatusInfo("missing");
  auto rows = view->Rows();
  // The start time row comes first, followed by A and C; removing an unknown name changes nothing.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1], "A=1");
  EXPECT_EQ(rows[2], "C=1");
  progress.RemoveRunStatusInfos({"A", "C", "Z", "Y"});
  // Four names were asked for but two were present, and the window is told the number really
  // removed.
  EXPECT_TRUE(view->Called("shrink-status 2"));
  rows = view->Rows();
  ASSERT_EQ(rows.size(), 1u);
  // The time itself differs from run to run, so just the name and "=" are compared.
  EXPECT_EQ(rows[0].substr(0, 11), "Start time=");
  EXPECT_EQ(progress.RunStatus().Count(), 1);
}

TEST_F(RuntimeProgress, AnalysisOptionsReplaceNamedLinesAndKeepOthers) {
  TRuntimeProgress progress;
  auto view = test::RecordingUI().LastProgressView();
  progress.AddAnalysisOptions({"====Data====", "Model=Kimura 2-parameter", "Gaps=", "Statistical Method=NJ"});
  // "model=" replaces the "Model=" line where it stands, since names match in any case. The
  // section heading is added at the end, and so is "Gaps=  ", whose blank value does not replace
  // the earlier "Gaps=" line.
  progress.AddAnalysisOptions({"====Phylogeny Test====", "model=Tamura-Nei", "Gaps=  "}, true);
  const std::vector<std::string> expected = {
      "Using the following analysis options:",
      "====Data====",
      "model=Tamura-Nei",
      "Gaps=",
      "Statistical Method=NJ",
      "====Phylogeny Test====",
      "Gaps=  ",
  };
  EXPECT_EQ(progress.AnalysisOptions().ToVector(), expected);
  EXPECT_EQ(view->Options(), expected);
  EXPECT_EQ(view->Calls().back(), "expand");
}

TEST_F(RuntimeProgress, StopWithoutAThreadSetsTheRequestAndHides) {
  TRuntimeProgress progress;
  auto view = test::RecordingUI().LastProgressView();
  progress.Show();
  EXPECT_FALSE(progress.ProgressCheckCancel(5));
  // With no thread to stop, the request is set at once. From then on each check answers true, yet
  // the output line passed with one of them still reaches the window.
  EXPECT_TRUE(progress.ConfirmStop());
  EXPECT_TRUE(test::RecordingUI().Log().empty());  // nothing is asked
  EXPECT_TRUE(progress.StopRequested());
  EXPECT_FALSE(view->Visible());
  EXPECT_TRUE(progress.ProgressCheckCancel(6));
  EXPECT_TRUE(progress.StatusCheckCancel(7, "x"));
  EXPECT_TRUE(progress.CommandLineOutputCheckCancel("line"));
  EXPECT_TRUE(view->Called("output line"));
}

TEST_F(RuntimeProgress, WorkersReportFromTheirThreadAndTheWindowIsTouchedOnlyOnTheGuiThread) {
  TRuntimeProgress progress;
  auto view = test::RecordingUI().LastProgressView();
  std::atomic<bool> done{false};
  std::thread worker([&] {
    for (int i = 1; i <= 2000; ++i) {
      // The remainder runs from 0 to 100, so the gauge repeatedly finishes and starts over while
      // the second thread reports percentages too.
      progress.StatusCheckCancel(i % 101, "step " + IntToStr(i));
      progress.UpdateRunStatusInfo("Replicate", IntToStr(i));
      if (i % 100 == 0) progress.CommandLineOutputCheckCancel("line " + IntToStr(i));
    }
    done = true;
  });
  std::thread second([&] {
    for (int i = 0; i < 500; ++i) progress.UpdatePercentProgress(i % 100);
  });
  // This thread plays the GUI thread and must keep processing the queue while the workers run.
  ASSERT_TRUE(test::RecordingUI().Queue().ProcessUntil([&] { return done.load(); }, 10000));
  worker.join();
  second.join();
  // Calls may have been queued after done was seen, as the second thread does not set it; with
  // both joined, this pass gets the rest.
  test::RecordingUI().Queue().ProcessPending();
  EXPECT_EQ(view->CallsOffGuiThread(), 0);
  EXPECT_EQ(progress.RunStatus().Values("Replicate"), "2000");
  const auto rows = view->Rows();
  const TStringList status = progress.RunStatus();
  ASSERT_EQ(rows.size(), static_cast<size_t>(status.Count()));
  // After the queue has drained, the grid has to match the status list row by row.
  for (int i = 0; i < status.Count(); ++i) EXPECT_EQ(rows[i], status[i]);
  EXPECT_TRUE(view->Called("output line 2000"));
}

TEST_F(RuntimeProgress, CallsQueuedForAFreedProgressAreDropped) {
  auto progress = std::make_unique<TRuntimeProgress>();
  auto view = test::RecordingUI().LastProgressView();
  // The line is queued from the worker but not run yet, because this thread has not processed the
  // queue.
  std::thread worker([&] { progress->AddCommandLineOutput("late"); });
  worker.join();
  progress.reset();
  // The progress is gone by now; the queued call has to notice that and not touch it. The view is
  // still held here, so it can be asked.
  test::RecordingUI().Queue().ProcessPending();
  EXPECT_FALSE(view->Called("output late"));
}

}  // namespace kest
