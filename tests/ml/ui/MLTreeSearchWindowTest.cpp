// The tree search started as a launcher starts it: suspended, with the program's progress window and the
// analysis, then started with a completion handler; its rows, a real click on Stop, and a failure.
#include <gtest/gtest.h>

#include <QImage>
#include <QPushButton>
#include <QTableWidget>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "analysis/AnalysisInfo.h"
#include "core/RuntimeProgress.h"
#include "core/ui/QtTestUI.h"
#include "core/ui/RuntimeProgressDlg.h"
#include "ml/MLTreeTestData.h"
#include "ml/threads/MLTreeSearchThread.h"

namespace kest {
// Named: the test programs compile their sources in batches, where anonymous namespaces merge.
namespace ml_tree_search_window_test {

std::string GridValue(const QTableWidget* grid, const std::string& name) {
  for (int r = 0; r < grid->rowCount(); ++r)
    if (grid->item(r, 0) && grid->item(r, 0)->text().toStdString() == name && grid->item(r, 1))
      return grid->item(r, 1)->text().toStdString();
  return "";
}

// A search of the 12-taxon fixture from a caterpillar user tree (long enough to be stopped).
struct TLaunch {
  explicit TLaunch(const std::string& newick) {
    Data = test::ReadMLPhylip("sim12.phy");
    Info.MyDistPack = std::make_unique<TDistPack>();
    for (TDistType c : {gdOneNuc, gdHKY, gdGamma}) Info.MyDistPack->AddType(c);
    Info.MyDistPack->NoOfGammaCats = 4;
    Info.MyTreePack = std::make_unique<TTreePack>();
    Info.MyTreePack->AddType(ttUserTree);
    Info.MyTreePack->AddType(ttSPRExtensive);
    Info.MyUserNewickTree = newick;
    Info.MySeqStrings = &Data.Seqs;
    Info.MyOtuNames.Assign(Data.Names);
    Info.NoOfSeqs = Data.Seqs.Count();
    Info.NoOfSites = static_cast<int32_t>(Data.Seqs[0].size());
    Info.NumberOfThreads = 2;
    Info.MLSearchFilter = -1;
    Progress.SetAnalysisInfo(&Info);
    Progress.Show();
    Thread.SetProgressDlg(&Progress);
    Progress.SetThread(&Thread);
    Thread.OnTerminate = [this](TKESTThread&) { Ended = true; };
  }
  TRuntimeProgressDlg& Dlg() { return dynamic_cast<TRuntimeProgressDlg&>(Progress.Window()); }
  std::string Row(const std::string& name) { return GridValue(Dlg().RunStatusStrGrid(), name); }

  TMLSeqData Data;
  TAnalysisInfo Info;
  TRuntimeProgress Progress;
  TMLTreeSearchThread Thread{nullptr};
  std::atomic<bool> Ended{false};
};

std::string Caterpillar(const TStringList& names) {
  std::string s = "(" + names[0] + "," + names[1] + ")";
  for (int i = 2; i < names.Count(); ++i) s = "(" + s + "," + names[i] + ")";
  return s + ";";
}

class MLTreeSearchWindow : public ::testing::Test {
 protected:
  void SetUp() override { test::RecordingUI().Clear(); }
  test::TScriptedQtUI Ui;
};

TEST_F(MLTreeSearchWindow, RowsShowAndARealStopEndsTheSearchQuietly) {
  TLaunch run(Caterpillar(test::ReadMLPhylip("sim12.phy").Names));
  // Every progress step of the search then waits for the window, so that on a loaded machine the search
  // cannot run to its end between the first rows and the stop.
  run.Thread.ExternalCheckCancel = [](int32_t, const std::string&) { return false; };
  ASSERT_TRUE(run.Thread.Start());
  ASSERT_TRUE(test::ProcessEventsUntil([&] {
    const std::string lnL = run.Row("Log Likelihood");
    return !lnL.empty() && lnL != "Calculating..." && !run.Row("Status").empty();
  }));
  EXPECT_EQ(run.Row("Log Likelihood").front(), '-');
  const QImage image = run.Dlg().grab().toImage();
  ASSERT_FALSE(image.isNull());
  const char* keep = std::getenv("KEST_SCREENSHOT");
  const std::filesystem::path file =
      keep ? std::filesystem::path(keep) : test::MakeTempDir() / "mlsearch.png";
  EXPECT_TRUE(image.save(QString::fromStdString(file.string())));

  test::RecordingUI().QueueAnswer(mrYes);
  run.Dlg().StopButton()->click();
  ASSERT_TRUE(test::ProcessEventsUntil([&] { return run.Ended.load(); }));
  run.Thread.WaitFor();
  EXPECT_TRUE(run.Thread.IsCancelled());
  EXPECT_TRUE(run.Thread.Success());
  EXPECT_EQ(run.Thread.Messages().back(), "calculation aborted by user");
  // The stop question and nothing else: no error shown.
  const auto log = test::RecordingUI().Log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].Kind, "dialog");
}

TEST_F(MLTreeSearchWindow, AFailureEndsWithItsMessageAndTheSuccessFlagCleared) {
  TLaunch run("((t01,t02),(t03");
  ASSERT_TRUE(run.Thread.Start());
  ASSERT_TRUE(test::ProcessEventsUntil([&] { return run.Ended.load(); }));
  run.Thread.WaitFor();
  EXPECT_FALSE(run.Thread.Success());
  EXPECT_FALSE(run.Thread.IsCancelled());
  EXPECT_EQ(run.Thread.Messages().back(), "failed to load the newick string: ((t01,t02),(t03");
}

}  // namespace ml_tree_search_window_test
}  // namespace kest
