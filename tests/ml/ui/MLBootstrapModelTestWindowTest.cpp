// The bootstrap and the model test started as a launcher starts them, with the program's progress window:
// a real click on Stop ends each cancelled and keeps what was done.
#include <gtest/gtest.h>

#include <QPixmap>
#include <QPushButton>
#include <QString>
#include <QTableWidget>
#include <atomic>
#include <cstdlib>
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

std::string GridValue(const QTableWidget* grid, const std::string& name) {
  for (int r = 0; r < grid->rowCount(); ++r)
    if (grid->item(r, 0) && grid->item(r, 0)->text().toStdString() == name && grid->item(r, 1))
      return grid->item(r, 1)->text().toStdString();
  return "";
}

// The 12-taxon fixture under HKY, shown in the progress window; the thread is the window's.
struct TLaunch {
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
    Progress.SetAnalysisInfo(&Info);
    Progress.Show();
    Thread.SetProgressDlg(&Progress);
    Progress.SetThread(&Thread);
    Thread.OnTerminate = [this](TKESTThread&) { Ended = true; };
  }
  TRuntimeProgressDlg& Dlg() { return dynamic_cast<TRuntimeProgressDlg&>(Progress.Window()); }
  std::string Row(const std::string& name) { return GridValue(Dlg().RunStatusStrGrid(), name); }
  void ClickStopAndWait() {
    test::RecordingUI().QueueAnswer(mrYes);
    Dlg().StopButton()->click();
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return Ended.load(); }));
    Thread.WaitFor();
  }

  TTreeSearchThread& Thread;
  TMLSeqData Data;
  TAnalysisInfo Info;
  TRuntimeProgress Progress;
  std::atomic<bool> Ended{false};
};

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
  thread.PartitionList = &partitions;
  thread.ComputeDataCoverage = false;
  ASSERT_TRUE(thread.Start());
  ASSERT_TRUE(test::ProcessEventsUntil([&] {
    const std::string r = run.Row("Replicate No.  ");
    return r.size() > 7 && r.substr(r.size() - 7) == " of 500" && std::stoi(r) >= 4;
  }));
  // Under a display, KEST_SCREENSHOT_DIR keeps a picture of the window during the replicates.
  if (const char* dir = std::getenv("KEST_SCREENSHOT_DIR"))
    run.Dlg().grab().save(QString::fromLocal8Bit(dir) + "/ml_bootstrap_progress.png");
  run.ClickStopAndWait();
  EXPECT_TRUE(thread.IsCancelled());
  EXPECT_TRUE(thread.Success()) << thread.GetMessagesText();
  const int32_t done = thread.CompletedReplicates();
  EXPECT_GE(done, 3);
  EXPECT_LT(done, 500);
  EXPECT_EQ(run.Info.MyBootReps, done);
  ASSERT_TRUE(run.Info.MyOriTreeList);
  ASSERT_EQ(run.Info.MyOriTreeList->Count(), 1);
  const TTreeData& tree = (*run.Info.MyOriTreeList)[0];
  const int32_t n = tree.NoOfOTUs();
  double most = 0;
  for (int32_t i = n; i <= 2 * n - 3; ++i) {
    EXPECT_LE(tree.GetStats(i), done);
    most = std::max(most, tree.GetStats(i));
  }
  EXPECT_EQ(most, done) << "some branch is in every replicate tree";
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
