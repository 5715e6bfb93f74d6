// The bootstrap and the model test started as a launcher starts them, with the program's progress window:
// a real click on Stop ends each cancelled and keeps what was done.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QString>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "analysis/AnalysisInfo.h"
#include "analysis/AnalysisSettings.h"
#include "analysis/AnalysisSummary.h"
#include "core/RuntimeProgress.h"
#include "core/ui/QtTestUI.h"
#include "core/ui/RuntimeProgressDlg.h"
#include "ml/MLTreeTestData.h"
#include "ml/ModelTestThread.h"
#include "ml/analyzer/MLTreeAnalyzer.h"
#include "ml/threads/BootstrapMLThread.h"
#include "tree/PartitionList.h"
#include "tree/TreeData.h"
#include "tree/TreeList.h"

namespace kest {
namespace {

// A missing row or value gives an empty string, so callers can poll for a row before the window
// has added it.
std::string GridValue(const QTableWidget* grid, const std::string& name) {
  for (int r = 0; r < grid->rowCount(); ++r)
    if (grid->item(r, 0) && grid->item(r, 0)->text().toStdString() == name && grid->item(r, 1))
      return grid->item(r, 1)->text().toStdString();
  return "";
}

// The 12-taxon fixture under HKY, shown in the progress window; the thread is the window's.
struct TLaunch {
  // Info points into Data and the completion handler captures this, so the struct must stay in
  // place until the run has ended. The tests create the thread first, because only a reference to
  // it is kept here.
  explicit TLaunch(TTreeSearchThread& thread) : Thread(thread) {
    Data = test::ReadMLPhylip("sim12.phy");
    Info.MyDistPack = std::make_unique<TDistPack>();
    for (TDistType c : {gdOneNuc, gdHKY}) Info.MyDistPack->AddType(c);
    Info.MyTreePack = std::make_unique<TTreePack>();
    Info.MySeqStrings = &Data.Seqs;
    Info.MyOtuNames.Assign(Data.Names);
    Info.NoOfSeqs = Data.Seqs.Count();
    Info.NoOfSites = static_cast<int32_t>(Data.Seqs[0].size());
    Info.NumberOfThreads = 2;
    Info.MLSearchFilter = -1;
    Info.AnalysisSummary = std::make_unique<TAnalysisSummary>();
    Progress->SetAnalysisInfo(&Info);
    Progress->Show();
    Thread.SetProgressDlg(Progress.get());
    Progress->SetThread(&Thread);
    Thread.OnTerminate = [this](TKESTThread&) { Ended = true; };
  }
  // Progress must still hold the window. The cast to a reference throws std::bad_cast if the
  // window is of another type.
  TRuntimeProgressDlg& Dlg() { return dynamic_cast<TRuntimeProgressDlg&>(Progress->Window()); }
  std::string Row(const std::string& name) { return GridValue(Dlg().RunStatusStrGrid(), name); }
  void ClickStopAndWait() {
    // The answer is queued first because the click itself raises the question.
    test::RecordingUI().QueueAnswer(mrYes);
    Dlg().StopButton()->click();
    // Events go on being processed until the handler has set Ended, and WaitFor then joins the
    // thread. A failed ASSERT leaves only this function, not the calling test.
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return Ended.load(); }));
    Thread.WaitFor();
  }

  TTreeSearchThread& Thread;
  TMLSeqData Data;
  TAnalysisInfo Info;
  // Held by pointer so that a completion handler can drop the window while the rest of the struct
  // lives on.
  std::unique_ptr<TRuntimeProgress> Progress = std::make_unique<TRuntimeProgress>();
  std::atomic<bool> Ended{false};
};

// Questions asked in the program's own message boxes, which the test answers by clicking them.
class TRealQuestionsUI : public test::TScriptedQtUI {
 public:
  int MessageDlg(const std::string& caption, const std::string& msg, TMsgDlgType type,
                 const TMsgDlgButtons& buttons, TMsgDlgBtn defaultButton, int helpContext = 0) override {
    // The qualified call bypasses the scripted answers of TScriptedQtUI, so that a real box opens.
    return TQtUIServices::MessageDlg(caption, msg, type, buttons, defaultButton, helpContext);
  }
};

// What the window showed while its Stop question was open.
struct TAsked {
  // The defaults stand if no box appears, and the empty Question then fails the caller's length
  // check.
  std::string Question;
  std::string StatusBar;
  bool Held = false;
  bool EndedMeanwhile = false;
  int32_t Completed = -1;
};

// Clicks Stop; in the question's own event loop waits until held() or the run's end, notes what the
// window showed, then clicks answer on the box.
TAsked StopAndAnswer(TLaunch& run, QMessageBox::StandardButton answer, const std::function<bool()>& held) {
  TAsked seen;
  // Queued before the click, because click() does not return until the question is answered; the
  // timer fires inside the box's event loop.
  QTimer::singleShot(0, [&] {
    // QPointer turns null if the box is destroyed during the wait, which the check before the
    // mouse click relies on.
    QPointer<QMessageBox> box;
    if (!test::ProcessEventsUntil(
            [&] { return (box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) != nullptr; }))
      return;
    seen.Question = box->text().toStdString();
    seen.StatusBar = run.Dlg().StatusBar()->currentMessage().toStdString();
    test::ProcessEventsUntil([&] { return held() || run.Ended.load(); }, 120000);
    seen.EndedMeanwhile = run.Ended.load();
    // A run that finished by itself is not counted as held, even if the condition is true.
    seen.Held = held() && !seen.EndedMeanwhile;
    // Taken before the answer is given, as the baseline for the counts after the run.
    seen.Completed = run.Thread.CompletedReplicates();
    if (box) QTest::mouseClick(box->button(answer), Qt::LeftButton);
  });
  run.Dlg().StopButton()->click();
  return seen;
}

class MLBootstrapModelTestWindow : public ::testing::Test {
 protected:
  void SetUp() override { test::RecordingUI().Clear(); }
  test::TScriptedQtUI Ui;
};

TEST_F(MLBootstrapModelTestWindow, StopDuringTheReplicatesKeepsTheSupportsSoFar) {
  TBootstrapMLThread thread(nullptr);
  TLaunch run(thread);
  TPartitionList partitions(run.Info.NoOfSeqs, 1000, false);
  thread.NoOfBootReps = 500;
  // The thread gets a bare pointer, so the list has to outlive the run.
  thread.PartitionList = &partitions;
  thread.ComputeDataCoverage = false;
  ASSERT_TRUE(thread.Start());
  ASSERT_TRUE(test::ProcessEventsUntil([&] {
    const std::string r = run.Row("Replicate No.  ");
    // The length and suffix checks come first: substr would throw on a shorter row, and std::stoi
    // on text without a leading number. From "4 of 500" stoi reads 4.
    return r.size() > 7 && r.substr(r.size() - 7) == " of 500" && std::stoi(r) >= 4;
  }));
  // Under a display, KEST_SCREENSHOT_DIR keeps a picture of the window during the replicates.
  if (const char* dir = std::getenv("KEST_SCREENSHOT_DIR"))
    run.Dlg().grab().save(QString::fromLocal8Bit(dir) + "/ml_bootstrap_progress.png");
  run.ClickStopAndWait();
  EXPECT_TRUE(thread.IsCancelled());
  EXPECT_TRUE(thread.Success()) << thread.GetMessagesText();
  const int32_t done = thread.CompletedReplicates();
  // The number in the row may be one ahead of the completed count, so a 4 seen there is taken to
  // promise only 3 here.
  EXPECT_GE(done, 3);
  EXPECT_LT(done, 500);
  EXPECT_EQ(run.Info.MyBootReps, done);
  ASSERT_TRUE(run.Info.MyOriTreeList);
  ASSERT_EQ(run.Info.MyOriTreeList->Count(), 1);
  const TTreeData& tree = (*run.Info.MyOriTreeList)[0];
  const int32_t n = tree.NoOfOTUs();
  double most = 0;
  // Supports are compared as replicate counts, not percentages. With 12 taxa the nodes run from 12
  // to 21; after 7 replicates none may exceed 7, and the best must equal 7.
  for (int32_t i = n; i <= 2 * n - 3; ++i) {
    EXPECT_LE(tree.GetStats(i), done);
    most = std::max(most, tree.GetStats(i));
  }
  EXPECT_EQ(most, done) << "some branch is in every replicate tree";
}

TEST_F(MLBootstrapModelTestWindow, StopHoldsTheReplicatesWhileAskingAndOffersThoseCompleted) {
  const std::string kTail = " reps completed. Use only completed reps for bootstrap tree construction?";
  const std::string kWait = "Please wait while calculation threads terminate...";
  struct TCase {
    QMessageBox::StandardButton Answer;
    bool Keeps;
  };
  for (const TCase& c : {TCase{QMessageBox::Yes, true}, TCase{QMessageBox::No, false}}) {
    SCOPED_TRACE(c.Keeps ? "keep the completed replicates" : "decline them");
    TRealQuestionsUI questions;
    TBootstrapMLThread thread(nullptr);
    TLaunch run(thread);
    TPartitionList partitions(run.Info.NoOfSeqs, 2000, false);
    thread.NoOfBootReps = 2000;
    thread.PartitionList = &partitions;
    thread.ComputeDataCoverage = false;
    // Has to agree with the 2 paused threads that the wait below asks for.
    thread.ReplicatesAtOnce = 2;
    // As a launcher's completion does: the run's window goes with the run.
    thread.OnTerminate = [&](TKESTThread&) {
      thread.Analyzer = nullptr;  // the analysis keeps it
      // This handler replaces the one set by TLaunch, so it must set Ended itself.
      run.Ended = true;
      // From here on Dlg() and Row() have no window to reach.
      run.Progress.reset();
    };
    ASSERT_TRUE(thread.Start());
    ASSERT_TRUE(test::ProcessEventsUntil(
        [&] {
          const std::string r = run.Row("Replicate No.  ");
          return !r.empty() && std::stoi(r) > 60;
        },
        120000));
    const TAsked seen = StopAndAnswer(run, c.Answer, [&] { return thread.ThreadsAtPausePoint() == 2; });
    EXPECT_TRUE(seen.Held) << "both replicate workers wait while the question is open";
    EXPECT_FALSE(seen.EndedMeanwhile);
    ASSERT_GT(seen.Question.size(), kTail.size()) << seen.Question;
    EXPECT_EQ(seen.Question.substr(seen.Question.size() - kTail.size()), kTail);
    // atoi stops at the first character that is not a digit: "75 reps completed." gives 75.
    const int offered = std::atoi(seen.Question.c_str());
    EXPECT_GE(offered, 60);
    // A worker may finish its replicate after the question was worded and before it pauses, so the
    // number offered can be lower than the later count.
    EXPECT_LE(offered, seen.Completed);
    EXPECT_NE(seen.StatusBar, kWait) << "the wait text comes with the answer";
    // Checked before events are processed again, since the handler above drops the window when the
    // run ends.
    ASSERT_TRUE(run.Progress) << "the window lives until its run ends";
    EXPECT_EQ(run.Dlg().StatusBar()->currentMessage().toStdString(), kWait);
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return run.Ended.load(); }, 120000));
    thread.WaitFor();
    EXPECT_TRUE(thread.IsCancelled());
    EXPECT_EQ(thread.KeepsCompletedReplicates(), c.Keeps);
    // Nothing ran while the question was open, nor after the answer.
    EXPECT_EQ(thread.CompletedReplicates(), seen.Completed);
    // Declining does not reset the count: after either answer MyBootReps is the completed number,
    // and KeepsCompletedReplicates tells the two apart.
    EXPECT_EQ(run.Info.MyBootReps, seen.Completed);
  }
}

TEST_F(MLBootstrapModelTestWindow, StopDuringAModelTestKeepsTheFittedRecords) {
  TModelTestThread thread(nullptr, 1);
  TLaunch run(thread);
  run.Info.MyTreePack->AddType(ttModelTest);
  thread.ModelTestStatus = "Testing DNA models";
  thread.ComputeDataCoverage = false;
  ASSERT_TRUE(thread.Start());
  // The fifth model (TN93) handed out: the four GTR models are fitted.
  ASSERT_TRUE(
      test::ProcessEventsUntil([&] { return run.Row("Thread-1").find("TN93") != std::string::npos; }));
  EXPECT_EQ(run.Row("Status"), "Testing DNA models");
  run.ClickStopAndWait();
  EXPECT_TRUE(thread.IsCancelled());
  EXPECT_TRUE(thread.HasPartialResults());
  ASSERT_TRUE(run.Info.MyMLAnalyzer);
  TMLTreeAnalyzer& a = *run.Info.MyMLAnalyzer;
  EXPECT_EQ(a.ModelInfoList.Count(), 24);
  // The list still has 24 records after the stop, fitted or not. The fitted ones are counted here,
  // before RemoveUntestedModels cuts the list down to them.
  const int32_t fitted = a.NoOfTestedModels();
  EXPECT_GE(fitted, 4);
  EXPECT_LT(fitted, 24);
  EXPECT_EQ(thread.ModelsAnalysed, fitted);
  EXPECT_EQ(thread.Messages().back(), "Model test cancelled by user");
  a.RemoveUntestedModels();
  EXPECT_EQ(a.ModelInfoList.Count(), fitted);
  EXPECT_EQ(a.ModelInfoList[0].ModelName, "GTR");
}

}  // namespace
}  // namespace kest
