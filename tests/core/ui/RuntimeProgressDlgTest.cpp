/*
 * Runs the progress window against real worker threads and a real event loop, covering the stop
 * questions, run-time clock, status and options grids, command-line page, extra bars, tray button
 * and queued calls. A test talks to a TRuntimeProgress and reaches the Qt window behind it through
 * Dlg(). Workers report through the same object and learn from the return value that they should
 * stop. Questions are normally answered from the recording services, so an answer has to be queued
 * before the click that asks. Results that come from a worker are awaited by processing events,
 * because the GUI thread has to apply them.
 */
#include "core/ui/RuntimeProgressDlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <atomic>
#include <cstdlib>
#include <thread>

#include "analysis/AnalysisInfo.h"
#include "core/KESTThread.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/RuntimeProgress.h"
#include "core/VersionInfo.h"
#include "core/ui/QtTestUI.h"

namespace kest {

namespace {

// A bootstrap search that reports until stopped, with a settable number of completed replicates.
class TRunningBootstrapThread : public TKESTThread {
 public:
  TRunningBootstrapThread(TRuntimeProgress* progress, int32_t reps) : Reps(reps), FProgress(progress) {}
  // The thread must be finished here, while this class's members still exist, because Execute()
  // uses them. It also ends the endless loop when a failed assertion leaves a test early.
  ~TRunningBootstrapThread() override {
    Terminate();
    WaitFor();
  }
  // Goes up after a report has returned, so a test that sees it grow knows the run is moving and
  // not held inside a report.
  std::atomic<int> Reports{0};
  std::atomic<int32_t> Reps;
  // Keeps what the window passed on from the user's answer, for the test to compare.
  std::atomic<bool> UseCompleted{false};
  int32_t CompletedReplicates() const override { return Reps.load(); }
  void SetUseCompletedReplicates(bool use) override { UseCompleted = use; }

 protected:
  void Execute() override {
    // The loop has no end of its own; the exception below is the way out. The remainder keeps the
    // percent between 0 and 99.
    for (int i = 0;; ++i) {
      if (FProgress->ProgressAndStatusCheckCancel(i % 100, "Replicate", IntToStr(Reps.load())))
        throw EAbort();
      ++Reports;
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
  }

 private:
  TRuntimeProgress* FProgress;
};

// A run that reports until told to go quiet, then ends when released, with no report in between.
class TQuietEndThread : public TKESTThread {
 public:
  explicit TQuietEndThread(TRuntimeProgress* progress) : FProgress(progress) {}
  // The second loop of Execute() looks at Release alone, so Terminate() would not end it and
  // WaitFor() would block for ever without the flag.
  ~TQuietEndThread() override {
    Terminate();
    Release = true;
    WaitFor();
  }
  std::atomic<int> Reports{0};
  // A handshake: the test sets Quiet, the thread answers with PastReports, and the test sets
  // Release to let it end.
  std::atomic<bool> Quiet{false}, PastReports{false}, Release{false};

 protected:
  void Execute() override {
    while (!Quiet.load()) {
      if (FProgress->ProgressCheckCancel(Reports.load() % 100)) throw EAbort();
      ++Reports;
      std::this_thread::yield();
    }
    // Set after the last report has returned. Whoever sees it true knows that no later report can
    // notice a stop request.
    PastReports = true;
    while (!Release.load()) std::this_thread::yield();
  }

 private:
  TRuntimeProgress* FProgress;
};

// Questions asked in the program's own message boxes, which the test answers by clicking them.
class TRealQuestionsUI : public test::TScriptedQtUI {
 public:
  int MessageDlg(const std::string& caption, const std::string& msg, TMsgDlgType type,
                 const TMsgDlgButtons& buttons, TMsgDlgBtn defaultButton, int helpContext = 0) override {
    // The qualified name passes over the recording override in the parent class, so a real message
    // box opens.
    return TQtUIServices::MessageDlg(caption, msg, type, buttons, defaultButton, helpContext);
  }
};

TRuntimeProgressDlg& Dlg(TRuntimeProgress& progress) {
  // Window() is typed as something more general than the Qt dialog. A mismatch throws, which fails
  // the test with a message instead of crashing on a null pointer.
  auto* dlg = dynamic_cast<TRuntimeProgressDlg*>(&progress.Window());
  if (!dlg) throw std::runtime_error("the progress window is not the Qt window");
  return *dlg;
}

// The grid's rows as name=value.
std::vector<std::string> GridRows(const QTableWidget* grid) {
  std::vector<std::string> rows;
  for (int r = 0; r < grid->rowCount(); ++r) {
    auto text = [&](int c) {
      // A cell without an item reads as empty text, so a half-filled row still gives "name=".
      return grid->item(r, c) ? grid->item(r, c)->text().toStdString() : std::string();
    };
    rows.push_back(text(0) + "=" + text(1));
  }
  return rows;
}

// Gives the value of the first row with that name. "(missing)" keeps an absent row apart from one
// whose value is empty, and lets callers poll until a row turns up.
std::string GridValue(const QTableWidget* grid, const std::string& name) {
  for (int r = 0; r < grid->rowCount(); ++r)
    if (grid->item(r, 0) && grid->item(r, 0)->text().toStdString() == name && grid->item(r, 1))
      return grid->item(r, 1)->text().toStdString();
  return "(missing)";
}

class RecordingTray : public IKestWindowTray {
 public:
  // A null window is logged under its own word, so it cannot pass for a proper call when the lists
  // are compared.
  void AddWindowToTray(QWidget* w, bool) override { Calls.push_back(w ? "add" : "add null"); }
  void RemoveWindowFromTray(QWidget* w) override { Calls.push_back(w ? "remove" : "remove null"); }
  std::vector<std::string> Calls;
};

class RuntimeProgressDlg : public ::testing::Test {
 protected:
  // The recording services are shared between tests, so the log is emptied before a test counts
  // its entries.
  void SetUp() override { test::RecordingUI().Clear(); }
  test::TScriptedQtUI Ui;
};

}  // namespace

TEST_F(RuntimeProgressDlg, StopOnABootstrapSearchAsksByTheCompletedReplicatesAndKeepsDeclinedRunsGoing) {
  const std::string kAbort = "Do you want to abort the process?";
  const std::string kReps50 = "50 reps completed. Use only completed reps for bootstrap tree construction?";
  struct TCase {
    int32_t Reps;
    int Answer;
    std::string Question;
    TMsgDlgButtons Buttons;
    bool Stopped;
    bool UseCompleted;
  };
  // The question changes between 49 and 50 completed replicates. Below, No means carry on; from 50
  // on, No means stop without using the replicates, and Cancel is the answer that carries on.
  const std::vector<TCase> cases = {
      {49, mrYes, kAbort, {mbYes, mbNo}, true, false},
      {49, mrNo, kAbort, {mbYes, mbNo}, false, false},
      {50, mrYes, kReps50, {mbYes, mbNo, mbCancel}, true, true},
      {50, mrNo, kReps50, {mbYes, mbNo, mbCancel}, true, false},
      {50, mrCancel, kReps50, {mbYes, mbNo, mbCancel}, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Reps) + " reps, answer " + std::to_string(c.Answer));
    test::RecordingUI().Clear();
    TAnalysisInfo info;
    info.MyTreePack = std::make_unique<TTreePack>();
    info.MyTreePack->BootReps = 500;
    TRuntimeProgress progress;
    progress.SetAnalysisInfo(&info);
    TRuntimeProgressDlg& dlg = Dlg(progress);
    TRunningBootstrapThread t(&progress, c.Reps);
    // Without a thread, Stop would hide the window and ask nothing.
    progress.SetThread(&t);
    progress.Show();
    ASSERT_TRUE(t.Start());
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return t.Reports.load() > 3; }));

    // The question is asked and answered inside click(), so the answer has to be waiting already.
    test::RecordingUI().QueueAnswer(c.Answer);
    dlg.StopButton()->click();
    auto log = test::RecordingUI().Log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].Kind, "dialog");
    EXPECT_EQ(log[0].Text, c.Question);
    EXPECT_EQ(log[0].Buttons, c.Buttons);
    // Compares two truth values: the termination message must be there when the run was stopped
    // and absent when it was not.
    EXPECT_EQ(dlg.StatusBar()->currentMessage().toStdString() ==
                  "Please wait while calculation threads terminate...",
              c.Stopped);
    EXPECT_EQ(t.UseCompleted.load(), c.UseCompleted);
    // Accepting the completed replicates lowers the analysis's own count from 500 to 50. With the
    // other answers it stays at 500.
    EXPECT_EQ(info.MyTreePack->BootReps, c.UseCompleted ? 50 : 500);

    if (!c.Stopped) {
      // The run goes on, and Stop works again.
      EXPECT_TRUE(dlg.isVisible());
      EXPECT_TRUE(dlg.StopButton()->isEnabled());
      EXPECT_FALSE(t.Terminated());
      EXPECT_FALSE(progress.StopRequested());
      // Reports beyond this count prove that the worker is running again after the declined
      // question.
      const int before = t.Reports.load();
      ASSERT_TRUE(test::ProcessEventsUntil([&] { return t.Reports.load() > before + 3; }));
      test::RecordingUI().QueueAnswer(mrNo);  // 49: decline again; 50: stop without the replicates
      dlg.StopButton()->click();
      // With 49 replicates the second No has declined again, so a third click with Yes is needed.
      // With 50 it has already stopped the run. Either way the worker is ending before WaitFor()
      // below.
      if (c.Reps < 50) {
        EXPECT_FALSE(t.Terminated());
        EXPECT_TRUE(dlg.StopButton()->isEnabled());
        test::RecordingUI().QueueAnswer(mrYes);
        dlg.StopButton()->click();
      }
      log = test::RecordingUI().Log();
      EXPECT_EQ(log.back().Text, c.Question);
    }
    t.WaitFor();
    EXPECT_TRUE(t.StoppedByUser());
    EXPECT_TRUE(t.Cancelled());
    EXPECT_FALSE(t.Success());
    // The EAbort thrown by the worker is kept as this one message and does not count as success.
    EXPECT_EQ(t.Messages(), (std::vector<std::string>{"user cancelled"}));
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_FALSE(dlg.StopButton()->isEnabled());
  }
}

// Completion destroys the window, and here the run ends while the window's own Stop click is still
// waiting for its answer. The thread is therefore held at a pause point until the question is
// closed, so that the window is not destroyed in the middle of its click.
TEST_F(RuntimeProgressDlg, ARunThatEndsWhileStopAsksCompletesOnlyAfterTheAnswer) {
  struct TCase {
    QMessageBox::StandardButton Answer;
    bool Stopped;
  };
  for (const TCase& c : {TCase{QMessageBox::Yes, true}, TCase{QMessageBox::No, false}}) {
    SCOPED_TRACE(c.Stopped ? "stop confirmed" : "stop declined");
    // Takes the place of the fixture's scripted services for one pass and puts them back when it
    // goes out of scope.
    TRealQuestionsUI questions;
    auto progress = std::make_unique<TRuntimeProgress>();
    // Declared after the progress object so that it is destroyed first: its destructor waits for
    // the thread, which holds a bare pointer to that object.
    TQuietEndThread t(progress.get());
    std::atomic<bool> ended{false};
    // As a launcher's completion does: the window, with anything it owns, goes with the run.
    t.OnTerminate = [&](TKESTThread&) {
      ended = true;
      progress.reset();
    };
    progress->SetThread(&t);
    progress->Show();
    ASSERT_TRUE(t.Start());
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return t.Reports.load() > 3; }));
    t.Quiet = true;
    // From here on the worker can no longer find out about a stop through a report, so what
    // follows depends on how its end is handled.
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return t.PastReports.load(); }));
    std::string question;
    bool endedMeanwhile = true, boxOpen = false;
    // Has to be scheduled before the click, because click() returns only after the question is
    // answered. The callback then runs inside the message box's own event loop.
    QTimer::singleShot(0, [&] {
      // Becomes null by itself if the box is destroyed, which the checks after the wait rely on.
      QPointer<QMessageBox> box;
      if (!test::ProcessEventsUntil([&] {
            return (box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) != nullptr;
          }))
        return;
      question = box->text().toStdString();
      // The run ends while the question is open.
      t.Release = true;
      // Waits for either outcome, so that a completion that came too early is recorded at once and
      // does not run into the timeout.
      test::ProcessEventsUntil([&] { return t.WaitingAtPausePoint() || ended.load(); });
      // Read before the box is answered, since after the answer the completion is free to run.
      endedMeanwhile = ended.load();
      boxOpen = box && box->isVisible();
      if (box) QTest::mouseClick(box->button(c.Answer), Qt::LeftButton);
    });
    Dlg(*progress).StopButton()->click();
    EXPECT_EQ(question, "Do you want to abort the process?");
    EXPECT_FALSE(endedMeanwhile) << "the run's completion waits for the answer";
    EXPECT_TRUE(boxOpen);
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return ended.load(); }));
    t.WaitFor();
    EXPECT_FALSE(progress);
    // The answer decides how the run is recorded, although its work had already ended by itself in
    // both cases.
    EXPECT_EQ(t.StoppedByUser(), c.Stopped);
  }
}

TEST_F(RuntimeProgressDlg, StopWithoutAThreadSetsTheStopRequestAndHidesWithoutAsking) {
  TRuntimeProgress progress;
  TRuntimeProgressDlg& dlg = Dlg(progress);
  progress.Show();
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_FALSE(progress.GetStopButton().Down());
  dlg.StopButton()->click();
  EXPECT_TRUE(test::RecordingUI().Log().empty());
  EXPECT_TRUE(progress.GetStopButton().Down());
  // With no thread to terminate, this return value is how work learns of the click.
  EXPECT_TRUE(progress.ProgressCheckCancel(10));
  EXPECT_FALSE(dlg.isVisible());
}

TEST_F(RuntimeProgressDlg, TheRunTimeRowCountsWholeHoursBeyondADay) {
  int64_t now = 5000;
  TRuntimeProgress progress([&] { return now; });
  TRuntimeProgressDlg& dlg = Dlg(progress);
  dlg.RuntimeTimerTimer();  // not shown yet: no clock
  // -1 means there is no such row: without a start time the handler adds none.
  EXPECT_EQ(progress.RunStatus().IndexOfName("Operation Run Time"), -1);
  progress.Show();
  dlg.RuntimeTimerTimer();
  EXPECT_EQ(GridValue(dlg.RunStatusStrGrid(), "Operation Run Time"), "00:00:00");
  struct TCase {
    int64_t Seconds;
    const char* Text;
  };
  // Hours are not cut at 24: 360005 s is 100 times 3600 plus 5, shown with three digits.
  for (const TCase& c : {TCase{3725, "01:02:05"}, TCase{360005, "100:00:05"}, TCase{59, "00:00:59"}}) {
    // The 999 ms are the largest remainder that must still be dropped.
    now = 5000 + c.Seconds * 1000 + 999;
    dlg.RuntimeTimerTimer();
    EXPECT_EQ(progress.RunStatus().Values("Operation Run Time"), c.Text);
    EXPECT_EQ(GridValue(dlg.RunStatusStrGrid(), "Operation Run Time"), c.Text);
  }
  // Hiding and showing again keeps the first start time.
  progress.Hide();
  progress.Show();
  // The second Show() came at 64999, from the 59 s case. Had it restarted the clock, the row would
  // read 01:01:05 rather than 01:02:05.
  now = 5000 + 3725 * 1000;
  dlg.RuntimeTimerTimer();
  EXPECT_EQ(GridValue(dlg.RunStatusStrGrid(), "Operation Run Time"), "01:02:05");
  // A negative span, as from a clock set back, is shown as zero.
  EXPECT_EQ(ElapsedTimeText(-3), "00:00:00");
}

TEST_F(RuntimeProgressDlg, StatusRowsFollowTheProgressObject) {
  TRuntimeProgress progress;
  TRuntimeProgressDlg& dlg = Dlg(progress);
  progress.AddRunStatusInfo("Status", "Preparing data");
  // Updating a name that has no row yet adds one.
  progress.UpdateRunStatusInfo("Replicate", "3");
  // This name gets no row in the status grid: the three rows are the start time, the status and
  // the replicate.
  progress.UpdateRunStatusInfo("No. of Taxa", "12");
  auto rows = GridRows(dlg.RunStatusStrGrid());
  ASSERT_EQ(rows.size(), 3u);
  // Only the name is compared, because the time itself differs from run to run.
  EXPECT_EQ(rows[0].substr(0, 11), "Start time=");
  EXPECT_EQ(rows[1], "Status=Preparing data");
  EXPECT_EQ(rows[2], "Replicate=3");
  // The longest name sets the name column.
  const QFontMetrics fm(dlg.RunStatusStrGrid()->font());
  EXPECT_EQ(dlg.RunStatusStrGrid()->columnWidth(0), fm.horizontalAdvance("Start time") + 10);
  progress.AddRunStatusInfo("A much longer status name", "x");
  EXPECT_EQ(dlg.RunStatusStrGrid()->columnWidth(0), fm.horizontalAdvance("A much longer status name") + 10);

  progress.RemoveRunStatusInfo("Status");
  rows = GridRows(dlg.RunStatusStrGrid());
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1], "Replicate=3");
  // The three remaining rows are all named here, along with two names that match nothing and are
  // passed over. The grid is still expected to report one row, not zero.
  progress.RemoveRunStatusInfos(
      {"Replicate", "A much longer status name", "Start time", "gone", "also gone"});
  EXPECT_EQ(dlg.RunStatusStrGrid()->rowCount(), 1);

  // A worker's rows arrive through the GUI thread's events.
  std::thread worker([&] { progress.StatusCheckCancel(40, "Searching"); });
  // The GUI thread processes no events while it joins, so this works only because the worker's
  // call posts its update and returns without waiting.
  worker.join();
  ASSERT_TRUE(
      test::ProcessEventsUntil([&] { return GridValue(dlg.RunStatusStrGrid(), "Status") == "Searching"; }));
  EXPECT_EQ(dlg.Gauge()->value(), 40);
}

TEST_F(RuntimeProgressDlg, TheOptionsDisplayPadsNamesDropsRepeatsAndPutsTheCountsOnTop) {
  // Each entry tries one rule: a section line turns into a blank line but is not repeated for the
  // second section, the second Model line is dropped, the bracketed tag is cut off, and a line
  // with two equals signs is left as it is. Spaces around a name are trimmed before it is padded.
  const TOptionsDisplay d = BuildOptionsDisplay(
      {"Using the following analysis options:", "====Data====", "Model=Kimura 2-parameter", "====Tree====",
       "Model=Kimura 2-parameter", "Rates[fsBold]", "a=b=c", "Substitutions to Include  =d: Transitions"});
  const std::vector<std::string> expected = {
      "Using the following analysis options:",
      "",
      "Model           = Kimura 2-parameter",
      "Rates",
      "a=b=c",
      "Substitutions to Include = d: Transitions",
  };
  EXPECT_EQ(d.Lines, expected);
  // Counts the characters of the longest name, not the padded width: the short name Model has its
  // equals sign much further left than column 24.
  EXPECT_EQ(d.NameWidth, 24);  // "Substitutions to Include"

  TRuntimeProgress progress;
  TRuntimeProgressDlg& dlg = Dlg(progress);
  progress.AddAnalysisOptions(
      {"====Data====", "Model=Kimura 2-parameter", "Statistical Method=Neighbor-joining"});
  TAnalysisInfo info;
  // Twelve null entries are enough, because the taxa count comes from the size of the list.
  info.MyUsedOtuInfos = std::make_unique<std::vector<TOtuInfo*>>(12, nullptr);
  info.NoOfSites = 12345;
  info.NoOfGps = 3;
  info.NumberOfThreads = 4;
  progress.SetAnalysisInfo(&info);
  progress.Show();
  // The counts come first, with thousands separated, so 12345 reads 12,345. The opening sentence
  // of the options is there although this test did not pass it in.
  const std::vector<std::string> shown = {
      "No. of Taxa=12",
      "No. of Sites=12,345",
      "No. of Groups=3",
      "No. of Threads=4",
      "Using the following analysis options:",
      "",
      "Model           = Kimura 2-parameter",
      "Statistical Method = Neighbor-joining",
  };
  EXPECT_EQ(dlg.OptionsDisplayLines(), shown);
  QTableWidget* grid = dlg.AnalysisOptionsDisplay();
  ASSERT_EQ(grid->rowCount(), 8);
  // Grid rows match the lines by index. The line is split at its equals sign and the padding
  // removed again, so the cell holds the bare name.
  EXPECT_EQ(grid->item(6, 0)->text().toStdString(), "Model");
  EXPECT_EQ(grid->item(6, 1)->text().toStdString(), "Kimura 2-parameter");
  // Headings: bold, centred, teal, running on over the empty value cell.
  EXPECT_EQ(grid->item(4, 0)->text().toStdString(), "Using the following analysis options:");
  EXPECT_TRUE(grid->item(4, 0)->font().bold());
  EXPECT_EQ(grid->item(4, 0)->foreground().color(), QColor(0x1F, 0x9D, 0x9C));
  EXPECT_TRUE(grid->item(4, 1)->text().isEmpty());
  EXPECT_EQ(grid->columnSpan(4, 0), 2);
  EXPECT_EQ(grid->columnSpan(6, 0), 1);
  EXPECT_TRUE(grid->item(5, 0)->text().isEmpty());
  EXPECT_FALSE(grid->item(6, 0)->font().bold());
  const int n = QFontMetrics(grid->font()).horizontalAdvance(QLatin1Char('n'));
  // The name column is measured in widths of the letter n: 18 for the characters of the longest
  // name and one to spare.
  EXPECT_EQ(grid->columnWidth(0), n * (18 + 1));  // "Statistical Method"

  // A count that changes replaces its line.
  info.NoOfSites = 2000000;
  // Adding a status row makes the window read the analysis's counts again; the test only changed
  // the field.
  progress.AddRunStatusInfo("Status", "x");
  EXPECT_EQ(dlg.OptionsDisplayLines()[1], "No. of Sites=2,000,000");
  EXPECT_EQ(dlg.OptionsDisplayLines().size(), 8u);
  dlg.Gauge()->setValue(37);
  // The caption is put together from the gauge's percent and the value of the Statistical Method
  // option.
  EXPECT_EQ(dlg.GetTrayCaption(), "37% Neighbor-joining");
}

TEST_F(RuntimeProgressDlg, DetailsPagesAndTheCommandLinePage) {
  // The clock stands still at 0, so the time in the activity line below stays 00:00:00 however
  // long the test takes.
  TRuntimeProgress progress([] { return int64_t{0}; });
  TRuntimeProgressDlg& dlg = Dlg(progress);
  EXPECT_EQ(dlg.windowTitle().toStdString(), VersionCaptionPrefix() + ": Progress");
  EXPECT_TRUE(dlg.DetailsButton()->isChecked());
  EXPECT_TRUE(dlg.StayInFrontBox()->isChecked());
  // In front of the window it reports for, not of every window: messages and menus must come above it.
  EXPECT_FALSE(dlg.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_FALSE(dlg.windowFlags().testFlag(Qt::WindowCloseButtonHint));
  QMainWindow owner;
  owner.show();
  owner.activateWindow();
  // The window attaches itself to the window that is active when it is shown, so the owner has to
  // be active before Show().
  ASSERT_TRUE(QTest::qWaitForWindowActive(&owner));
  progress.Show();
  // A widget has a native window handle only once it has been created for showing, and the lines
  // below use it directly.
  ASSERT_NE(dlg.windowHandle(), nullptr);
  EXPECT_EQ(dlg.windowHandle()->transientParent(), owner.windowHandle());
  const int expanded = dlg.height();
  progress.CollapseDetails();
  EXPECT_FALSE(dlg.Pages()->isVisible());
  EXPECT_FALSE(dlg.DetailsButton()->isChecked());
  EXPECT_LT(dlg.height(), expanded);
  dlg.DetailsButton()->click();
  EXPECT_TRUE(dlg.Pages()->isVisible());
  progress.SetKeepOnTop(false);
  EXPECT_EQ(dlg.windowHandle()->transientParent(), nullptr);
  // Qt hides a widget when its parent or window flags are changed, so this makes sure that letting
  // go of the owner leaves the dialog on screen.
  EXPECT_TRUE(dlg.isVisible());
  progress.SetKeepOnTop(true);
  EXPECT_EQ(dlg.windowHandle()->transientParent(), owner.windowHandle());

  // The command-line page: offered only in external-process mode; the activity line stays last.
  EXPECT_FALSE(dlg.Pages()->isTabVisible(2));
  progress.SetExternalProcessMode(true);
  progress.SetStdOutText("MUSCLE output:");
  progress.Hide();
  progress.Show();
  EXPECT_TRUE(dlg.Pages()->isTabVisible(2));
  EXPECT_EQ(dlg.StdOutLabel()->text().toStdString(), "MUSCLE output:");
  progress.ShowCommandLinePage();
  progress.SetRunningActivity("Aligning");
  progress.AddCommandLineOutput("line 1");
  // Each tick adds one dot, so two ticks give two. The activity line is rewritten in place,
  // otherwise the memo would hold it twice.
  dlg.RuntimeTimerTimer();
  dlg.RuntimeTimerTimer();
  EXPECT_EQ(dlg.CommandLineMemo()->toPlainText().toStdString(), "line 1\n00:00:00 - Aligning..");
  // New output goes in above the activity line, and the dots carry on from two to three.
  progress.AddCommandLineOutput("line 2");
  dlg.RuntimeTimerTimer();
  EXPECT_EQ(dlg.CommandLineMemo()->toPlainText().toStdString(), "line 1\nline 2\n00:00:00 - Aligning...");
  dlg.RuntimeTimerTimer();
  // Gives back the text as it was set, without the time and dots of the display.
  EXPECT_EQ(dlg.RunningActivity(), "Aligning");
  // Hiding clears the output.
  progress.Hide();
  EXPECT_TRUE(dlg.CommandLineMemo()->toPlainText().isEmpty());
}

TEST_F(RuntimeProgressDlg, ExtraProgressBarsStopWithTheRunAndTheGaugeAreaStaysBounded) {
  TRuntimeProgress progress;
  TRuntimeProgressDlg& dlg = Dlg(progress);
  progress.Show();
  const int area = dlg.GaugeArea()->height();
  TProgressPanel* first = progress.AddProgressPanel("Initializing", 0);
  EXPECT_GT(dlg.GaugeArea()->height(), area);
  for (int i = 0; i < 40; ++i) progress.AddProgressPanel("Thread " + IntToStr(i), 0);
  // Forty-one panels would make the area far taller than the first one did; its height stops at
  // 350.
  EXPECT_EQ(dlg.GaugeArea()->height(), 350);
  const auto bars = dlg.GaugeArea()->widget()->findChildren<QProgressBar*>();
  // findChildren() returns the children in order, so index 0 is the gauge and index 1 the bar of
  // the first panel.
  ASSERT_EQ(bars.size(), 42);  // the gauge and 41 panels
  QProgressBar* bar = bars[1];
  EXPECT_EQ(bar->height(), 14);
  EXPECT_TRUE(bar->isTextVisible());

  auto callback = first->ProgressCallback();
  // False tells the caller to go on working.
  EXPECT_FALSE(callback(30, "Building the initial tree"));
  EXPECT_EQ(bar->value(), 30);
  // A finished phase puts the bar back to 0 for the next one. Called from a worker, the bar moves
  // only when the GUI thread processes events, hence the wait.
  std::thread worker([&] { callback(100, "Building the initial tree"); });
  worker.join();
  ASSERT_TRUE(test::ProcessEventsUntil([&] { return bar->value() == 0; }));
  EXPECT_EQ(first->BarPosition(), 0);

  // Stop marks every panel stopped; their callbacks then answer true without moving the bars.
  TRunningBootstrapThread t(&progress, 0);
  // This thread is never started. It is set so that Stop asks its question, and with 0 replicates
  // that is the plain one, where Yes stops.
  progress.SetThread(&t);
  test::RecordingUI().QueueAnswer(mrYes);
  dlg.StopButton()->click();
  EXPECT_TRUE(first->Stopped());
  EXPECT_TRUE(callback(70, "late"));
  EXPECT_EQ(bar->value(), 0);
}

TEST_F(RuntimeProgressDlg, TheGaugeAndStopButtonAreHandedToReaders) {
  TRuntimeProgress progress;
  TRuntimeProgressDlg& dlg = Dlg(progress);
  IProgressGauge* gauge = progress.GetPercentGauge();
  ASSERT_NE(gauge, nullptr);
  // The gauge is handed over in raw units: 250 of 1000 reaches the bar as 250, not as 25 percent.
  gauge->SetRange(0, 1000);
  gauge->SetPosition(250);
  EXPECT_EQ(dlg.Gauge()->maximum(), 1000);
  EXPECT_EQ(dlg.Gauge()->value(), 250);
  EXPECT_EQ(gauge->Position(), 250);
  TStopButton& stop = progress.GetStopButton();
  EXPECT_FALSE(stop.Down());
  // The button's down state and the stop request are one and the same, so a change on either side
  // shows on the other.
  progress.SetStopRequested(true);
  EXPECT_TRUE(stop.Down());
  stop.SetDown(false);
  EXPECT_FALSE(progress.StopRequested());
}

TEST_F(RuntimeProgressDlg, MarqueeModeAndTheCrawlingGauge) {
  TRuntimeProgress progress;
  TRuntimeProgressDlg& dlg = Dlg(progress);
  progress.SetMarqueeMode(true);
  EXPECT_EQ(dlg.Gauge()->maximum(), 0);
  EXPECT_TRUE(dlg.StatusUpdateTimer()->isActive());
  progress.SetMarqueeMode(false);
  EXPECT_EQ(dlg.Gauge()->maximum(), 100);
  EXPECT_FALSE(dlg.StatusUpdateTimer()->isActive());
  // The crawl goes from 95 to 96 and then starts again at 1, so it does not reach 100 and look
  // finished.
  dlg.Gauge()->setValue(95);
  dlg.StatusUpdateTimerTimer();
  EXPECT_EQ(dlg.Gauge()->value(), 96);
  dlg.StatusUpdateTimerTimer();
  EXPECT_EQ(dlg.Gauge()->value(), 1);
  // The requested timer state is applied when shown and stopped when hidden.
  progress.SetStatusUpdateTimerEnabled(true);
  progress.Show();
  EXPECT_TRUE(dlg.StatusUpdateTimer()->isActive());
  progress.Hide();
  EXPECT_FALSE(dlg.StatusUpdateTimer()->isActive());
}

TEST_F(RuntimeProgressDlg, TheTrayButtonComesWithShowAndGoesWithHideAndClose) {
  RecordingTray tray;
  // The tray is global and this one is local, so the previous tray must be back before the test
  // returns.
  IKestWindowTray* previous = SetWindowTray(&tray);
  {
    // The inner scope destroys the window while the recording tray is still installed, so any call
    // made on destruction would be in the list too.
    TRuntimeProgress progress;
    TRuntimeProgressDlg& dlg = Dlg(progress);
    progress.Show();
    // Showing a window that is already shown must not add a second button.
    progress.Show();
    EXPECT_TRUE(dlg.InTray());
    progress.Hide();
    EXPECT_FALSE(dlg.InTray());
    progress.Show();
    progress.Close();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_FALSE(dlg.RuntimeTimer()->isActive());
    progress.SetShowInTray(false);
    progress.Show();
    EXPECT_FALSE(dlg.InTray());
  }
  SetWindowTray(previous);
  // One pair comes from Show() and Hide(), the other from Show() and Close(). The last Show(),
  // with the tray turned off, adds nothing.
  EXPECT_EQ(tray.Calls, (std::vector<std::string>{"add", "remove", "add", "remove"}));
}

TEST_F(RuntimeProgressDlg, WaitForOnTheGuiThreadLetsTheWorkersSynchronisedCallsRun) {
  class TSyncThread : public TKESTThread {
   public:
    std::atomic<int> Runs{0};

   protected:
    void Execute() override {
      // The worker waits in each call until the GUI thread has run it, so all twenty have to be
      // served before the thread can finish.
      for (int i = 0; i < 20; ++i) Synchronize([this] { ++Runs; });
    }
  };
  {
    TSyncThread t;
    ASSERT_TRUE(t.Start());
    // The GUI thread's queued-call pump alone must let every synchronised call through.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The deadline turns a pump that lets nothing through into a failed test instead of an endless
    // one.
    while (!t.Finished() && std::chrono::steady_clock::now() < deadline) {
      UI().ProcessQueuedCalls();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Read before the full event loop below, which could free a stuck worker and so hide that the
    // pump alone had not been enough.
    const bool finished = t.Finished();
    test::ProcessEventsUntil([&] { return t.Finished(); });  // never leave the worker blocked
    EXPECT_TRUE(finished);
    t.WaitFor();
    EXPECT_EQ(t.Runs.load(), 20);
  }
  {
    TSyncThread t;
    std::atomic<bool> terminated{false};
    t.OnTerminate = [&](TKESTThread&) { terminated = true; };
    ASSERT_TRUE(t.Start());
    t.WaitFor();  // would never return while the worker waits in Synchronize
    EXPECT_EQ(t.Runs.load(), 20);
    // The completion handler has run by the time WaitFor() returns on the GUI thread.
    EXPECT_TRUE(terminated.load());
  }
  // From a worker, the pump does nothing.
  std::atomic<int> fromWorker{-1};
  std::thread([&] { fromWorker = UI().ProcessQueuedCalls(); }).join();
  EXPECT_EQ(fromWorker.load(), 0);
}

TEST_F(RuntimeProgressDlg, TheQueuedCallPumpCountsTheCallsItRan) {
  std::atomic<int> ran{0};
  std::thread([&] {
    // The final false queues the call without waiting for it. If it waited, the worker and the GUI
    // thread, which is in join(), would block each other.
    for (int i = 0; i < 3; ++i) UI().RunOnGuiThread([&] { ++ran; }, false);
  }).join();
  EXPECT_EQ(UI().ProcessQueuedCalls(), 3);
  EXPECT_EQ(ran.load(), 3);
  // Calls that have run are gone from the queue, so a second pump finds none.
  EXPECT_EQ(UI().ProcessQueuedCalls(), 0);
}

// The window of a running analysis, saved as an image: set KEST_SCREENSHOT to keep it.
TEST_F(RuntimeProgressDlg, PictureOfARunningAnalysis) {
  TRuntimeProgress progress;
  TRuntimeProgressDlg& dlg = Dlg(progress);
  progress.SetDialogCaption("K12: Bootstrap test of phylogeny (Neighbor-joining)");
  progress.AddAnalysisOptions({"====Phylogeny Reconstruction====", "Statistical Method=Neighbor-joining",
                               "Test of Phylogeny=Bootstrap method", "No. of Bootstrap Replications=500",
                               "====Substitution Model====", "Model/Method=Kimura 2-parameter model"});
  TAnalysisInfo info;
  info.MyUsedOtuInfos = std::make_unique<std::vector<TOtuInfo*>>(48, nullptr);
  info.NoOfSites = 1482;
  info.NumberOfThreads = 4;
  progress.SetAnalysisInfo(&info);
  progress.AddRunStatusInfo("Status", "Bootstrapping");
  progress.Show();
  TProgressPanel* panel = progress.AddProgressPanel("Initial tree", 0);
  TRunningBootstrapThread t(&progress, 137);
  progress.SetThread(&t);
  ASSERT_TRUE(t.Start());
  ASSERT_TRUE(test::ProcessEventsUntil([&] { return t.Reports.load() > 40; }));
  // Called on the GUI thread, so the extra bar has its value before the picture is taken.
  panel->UpdateProgress(64, "Optimizing branch lengths");
  dlg.RuntimeTimerTimer();
  // The predicate never holds, so this simply processes events for 150 ms and its false result is
  // ignored.
  test::ProcessEventsUntil([] { return false; }, 150);
  const QImage image = dlg.grab().toImage();
  ASSERT_FALSE(image.isNull());
  // The picture is measured in device pixels and the dialog in logical ones, so they differ by the
  // ratio on a scaled screen.
  EXPECT_EQ(image.size(), dlg.size() * dlg.devicePixelRatioF());
  const char* keep = std::getenv("KEST_SCREENSHOT");
  const std::filesystem::path file =
      keep ? std::filesystem::path(keep) : test::MakeTempDir() / "progress.png";
  ASSERT_TRUE(image.save(QString::fromStdString(file.string())));
  // Reading the file back shows that it holds an image that can be decoded, which a successful
  // save alone does not.
  EXPECT_FALSE(QImage(QString::fromStdString(file.string())).isNull());
  // The options page beside it.
  dlg.Pages()->setCurrentIndex(1);
  test::ProcessEventsUntil([] { return false; }, 50);
  std::filesystem::path options = file;
  // The second picture lands beside the first: progress.png gives progress-options.png.
  options.replace_filename(file.stem().string() + "-options" + file.extension().string());
  EXPECT_TRUE(dlg.grab().save(QString::fromStdString(options.string())));
  // Ends the run directly, without the Stop button, so that no question needs an answer.
  t.Terminate();
  t.WaitFor();
}

}  // namespace kest
