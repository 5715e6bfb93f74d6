// Little-bootstrap likelihood trees from the main window's menu: the progress rows of the run, the tree
// explorer with its supports, the run log page, and a stop before enough replicates ran.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "analysis/AnalysisInfo.h"
#include "analysis/LbsSummary.h"
#include "app/KestMainForm.h"
#include "core/AppFlags.h"
#include "core/UIServices.h"
#include "core/ui/QtTestUI.h"
#include "core/ui/RuntimeProgressDlg.h"
#include "explorers/ui/EditorForm.h"
#include "formats/DataFileOpening.h"
#include "methods/AnalysisInfoPartsImpl.h"
#include "ml/models/ModelInfo.h"
#include "results/ProcessMLTreeCmds.h"
#include "results/ProcessTreeCmds.h"
#include "shell/ActiveData.h"
#include "shell/MultithreadedCalc.h"
#include "shell/SessionTest.h"
#include "shell/WindowFactories.h"
#include "support/MenuClicks.h"
#include "support/Screenshot.h"
#include "support/ScriptedAnalysisOptions.h"
#include "tree/TreeData.h"
#include "tree/TreeList.h"
#include "treedraw/TreeBox.h"
#include "treedraw/ui/TreePictureFiles.h"
#include "treeexplorer/ui/TreeViewForm.h"

namespace kest {
// Named: the test programs compile their sources in batches, where anonymous namespaces merge.
namespace little_bootstrap_command_test {

namespace fs = std::filesystem;
using test::RecordingUI;

// Keeps the recorded messages and questions in order, without the custom and wait entries, so that
// a test can count them exactly.
std::vector<std::string> Texts() {
  std::vector<std::string> texts;
  for (const auto& s : RecordingUI().Log())
    if (s.Kind != "custom" && s.Kind != "wait") texts.push_back(s.Text);
  return texts;
}

// Looks for a part of a message, which lets tests leave out numbers that vary from run to run.
bool Shown(const std::string& text) {
  for (const auto& t : Texts())
    if (t.find(text) != std::string::npos) return true;
  return false;
}

// Gives an empty string when the row is missing, its cell is unset or its text is empty. The polls
// below read all three as not there yet.
std::string GridValue(const QTableWidget* grid, const std::string& name) {
  for (int r = 0; r < grid->rowCount(); ++r)
    if (grid->item(r, 0) && grid->item(r, 0)->text().toStdString() == name && grid->item(r, 1))
      return grid->item(r, 1)->text().toStdString();
  return "";
}

// The 12-taxon likelihood fixture (tests/data/ml/make_fixture.py) as FASTA, each row repeated.
fs::path Fixture(int copies = 1) {
  // The number of copies is part of the file name: 9 copies give sim12x9.fas.
  const fs::path file = test::MakeTempDir("lbs_menu") / ("sim12x" + std::to_string(copies) + ".fas");
  std::ifstream in(test::DataPath("ml/sim12.phy"));
  std::ofstream out(file);
  std::string line;
  // Skips the PHYLIP header with its counts. FASTA needs none, and read as a pair it would pass
  // for a name and a sequence.
  std::getline(in, line);
  for (std::string name, seq; in >> name >> seq;) {
    out << ">" << name << "\n";
    // Repeating a row lengthens the alignment without adding new site patterns: 600 sites times 9
    // copies give 5,400.
    for (int k = 0; k < copies; ++k) out << seq;
    out << "\n";
  }
  return file;
}

// Searches labels at any depth for the exact text. Hidden labels count too.
bool HasLabel(QWidget* window, const QString& text) {
  for (QLabel* l : window->findChildren<QLabel*>())
    if (l->text() == text) return true;
  return false;
}

class LittleBootstrapCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    RecordingUI().Clear();
    Form.SetRunMode(0);
    InstallAnalysisInfoParts();
    InstallDataFileOpener();
    InstallTreePictureServices();
    RegisterTreeExplorer();
    RegisterTreeLaunchers();
    RegisterTextEditor(&Form);
    Options.SetSettingsFilePath((fs::temp_directory_path() / "kest_lbs_command_settings.json").string());
    FPrevious = SetSharedAnalysisOptions(&Options);
    // Taken before any run, so that NewExplorer() can tell a run's tree window from windows that
    // were already there.
    Before = QApplication::topLevelWidgets();
    SetFixedBootstrapSeed(95);
    // Opening a FASTA file asks these questions inside DoOpenDataFile, so both answers must be
    // queued beforehand and in this order.
    RecordingUI().QueueAnswer(mrYes);  // nucleotide
    RecordingUI().QueueAnswer(mrNo);   // not coding
    // A failure here skips the test body, but TearDown still runs and puts the shared state back.
    ASSERT_TRUE(DoOpenDataFile(Fixture().string(), false));
    RecordingUI().Clear();
    // Options are chosen by their visible captions, so a renamed option or value in the dialog has
    // to be changed here as well.
    Options.Choices = {{"Model/Method", "Hasegawa-Kishino-Yano model"},
                       {"Test of Phylogeny", "Little Bootstraps (fast)"},
                       {"Initial Tree for ML", "Make initial tree automatically (Neighbor Joining)"},
                       {"Number of Threads", "1"}};
  }
  void TearDown() override {
    SetDisplayLogs(false);
    SetIsSubsamplingEnabled(false);
    // The gamma test installs an opener that refers to its own local variable. It has to be gone
    // before another test finishes a run.
    ResetTreeResultOpeners();
    SetFixedBootstrapSeed(std::nullopt);
    SetSharedAnalysisOptions(FPrevious);
    SetSessionTestMode(true);
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w != &Form) w->close();
    SetSessionTestMode(false);
    UnregisterTextEditor();
    ActiveData().CloseActiveData();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(NumSingleThreadedMLAnalyses(), 0);
    // Resets the count even when the check above failed, so that the next test starts from zero.
    SetNumSingleThreadedMLAnalyses(0);
    RecordingUI().Clear();
  }
  // Returns null before the dialog is shown and again once it is hidden, so the polls call it anew
  // each time and don't hold on to an old pointer.
  TRuntimeProgressDlg* Progress() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* p = qobject_cast<TRuntimeProgressDlg*>(w); p && p->isVisible()) return p;
    return nullptr;
  }
  TTreeViewForm* NewExplorer() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* t = qobject_cast<TTreeViewForm*>(w); t && !Before.contains(w)) return t;
    return nullptr;
  }
  // Waits until no self-deleting worker thread is left. It returns false when the time runs out,
  // so callers assert on it.
  bool WaitForThreads() {
    return test::ProcessEventsUntil([] { return TKESTThread::FreeOnTerminateCount() == 0; }, 60000);
  }

  // UI is built before the main form and outlives it, as members are destroyed in reverse order.
  test::TAnsweringQtUI UI;
  TKestForm Form{QStringList{"kest"}};
  test::TScriptedOptions Options;
  QList<QWidget*> Before;

 private:
  IAnalysisOptionsSource* FPrevious = nullptr;
};

TEST_F(LittleBootstrapCommands, MenuRunShowsItsRowsThenTheSupportedTreeAndItsLog) {
  SetDisplayLogs(true);
  SetIsDeveloper(true);
  // This test goes through the real menus by clicks, while the others trigger the action directly.
  test::ClickThrough(Form.menuBar(), "Analysis", {"Phylogeny", "Construct/Test Maximum Likelihood Tree..."});
  // The run is counted as soon as the launch returns, before any events are processed.
  EXPECT_EQ(NumSingleThreadedMLAnalyses(), 1);
  // The rows of the run, once its first supports are in.
  TRuntimeProgressDlg* progress = nullptr;
  std::set<std::string> seen;
  // The wait ends in one of two ways: all three rows were seen and the average holds a value, or
  // the tree window is already open. Without the second way, a run that finishes between two polls
  // would keep the test waiting until the time limit.
  ASSERT_TRUE(test::ProcessEventsUntil(
      [&] {
        if (TRuntimeProgressDlg* p = Progress()) {
          progress = p;
          for (const char* row : {"Subsamples", "Replicates/subsample", "Avg BCL"})
            if (!GridValue(p->RunStatusStrGrid(), row).empty()) seen.insert(row);
          // The average row first reads "calculating...", so having text is not enough. The
          // screenshot waits for a real value.
          if (seen.size() == 3 && GridValue(p->RunStatusStrGrid(), "Avg BCL") != "calculating...") {
            test::SaveScreenshot(p, "lbs_progress_rows");
            return true;
          }
        }
        return NewExplorer() != nullptr;
      },
      60000))
      << ::testing::PrintToString(Texts());
  EXPECT_EQ(seen.size(), 3u) << ::testing::PrintToString(seen);
  TTreeViewForm* window = nullptr;
  // The first wait usually ends while the run is still going, so the tree window needs a wait of
  // its own.
  ASSERT_TRUE(test::ProcessEventsUntil([&] { return (window = NewExplorer()) != nullptr; }, 60000))
      << ::testing::PrintToString(Texts());
  ASSERT_TRUE(WaitForThreads());
  ASSERT_TRUE(window->CurrentTreeBox());
  test::SaveScreenshot(window, "lbs_supported_tree");
  // Supports out of the replicates per subsample: every internal branch of the 12-taxon tree has one.
  TTreeData tree(12, true, false, true);
  window->CurrentTreeBox()->GetTreeData(tree);
  ASSERT_TRUE(tree.isStats());
  int supported = 0;
  // Leaves take the indices 0 to 11, so the loop covers the ten inner entries 12 to 21. An
  // unrooted tree of 12 taxa has 12 - 3 = 9 internal branches, so one of the ten may go without
  // support.
  for (int j = 12; j <= 2 * 12 - 3; ++j) supported += tree.GetStats(j) > 0;
  EXPECT_GE(supported, 12 - 3);
  // The little-bootstrap display: median supports, the replicate count, its report and the run log.
  SetIsDeveloper(false);
  const TAnalysisInfo* info = window->Session().Analysis.get();
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->MyOriTreeList->StatsName, "Median BCL");
  // The line is built from the replicate count stored in the analysis, so the two must agree
  // whatever the run ended with.
  EXPECT_GE(
      info->MyOriTreeList->Information.IndexOf("No Of Bootstrap Reps = " + std::to_string(info->MyBootReps)),
      0);
  EXPECT_TRUE(StringListIsOpen("Little-Bootstraps-Tree"));
  EXPECT_TRUE(StringListIsOpen("Sample Replicates"));
  EXPECT_TRUE(StringListIsOpen("LBS Run Log"));
  EXPECT_FALSE(StringListIsOpen("LBS Log")) << "the failed run's log";
  EXPECT_EQ(NumSingleThreadedMLAnalyses(), 0);
}

TEST_F(LittleBootstrapCommands, EarlyStopShowsOnlyTheMinimumMessage) {
  Form.Action("ConstructMLTreeAction")->trigger();
  TRuntimeProgressDlg* progress = nullptr;
  ASSERT_TRUE(test::ProcessEventsUntil(
      [&] {
        progress = Progress();
        // The text must begin with this, so the stop comes after replicates have started but well
        // short of the ten required per sample.
        return progress && GridValue(progress->RunStatusStrGrid(), "Progress").find("Replicate No. 3") == 0;
      },
      60000))
      << ::testing::PrintToString(Texts());
  // Clears earlier texts so that exactly two remain to be counted: the question and the notice.
  RecordingUI().Clear();
  // Queued before the click, because the question is asked while the click on Stop is being
  // handled.
  RecordingUI().QueueAnswer(mrYes);  // abort
  QTest::mouseClick(progress->StopButton(), Qt::LeftButton);
  ASSERT_TRUE(WaitForThreads());
  // A window of the stopped run would come in what its end queued.
  QCoreApplication::processEvents();
  EXPECT_EQ(NewExplorer(), nullptr);
  const std::vector<std::string> texts = Texts();
  ASSERT_EQ(texts.size(), 2u) << ::testing::PrintToString(texts);
  EXPECT_EQ(texts[0], "Do you want to abort the process?");
  // Only the start is compared, as the number that follows depends on when the stop took hold.
  EXPECT_EQ(texts[1].find("The analysis was cancelled with only "), 0u) << texts[1];
  EXPECT_NE(texts[1].find("but the analysis requires a minimum of 5 samples with 10 replicates so no results "
                          "will be produced"),
            std::string::npos)
      << texts[1];
}

// Large data (12 x 5,400 sites) get the "Initializing" panel, the fixture's 12 x 600 none; a stop before any
// replicate keeps nothing.
TEST_F(LittleBootstrapCommands, InitializingPanelOnlyForLargeData) {
  for (int copies : {1, 9}) {
    // SetUp has already opened the small fixture, and the second pass follows the first, so each
    // pass closes the current data before opening its own.
    ActiveData().CloseActiveData();
    RecordingUI().QueueAnswer(mrYes);
    RecordingUI().QueueAnswer(mrNo);
    ASSERT_TRUE(DoOpenDataFile(Fixture(copies).string(), false));
    RecordingUI().Clear();
    Form.Action("ConstructMLTreeAction")->trigger();
    TRuntimeProgressDlg* progress = nullptr;
    ASSERT_TRUE(test::ProcessEventsUntil(
        [&] {
          progress = Progress();
          // Any progress text will do, so the stop comes as early as possible and the panel is
          // looked for while the run is still starting.
          return progress && !GridValue(progress->RunStatusStrGrid(), "Progress").empty();
        },
        60000))
        << ::testing::PrintToString(Texts());
    EXPECT_EQ(HasLabel(progress, "Initializing"), copies > 1) << copies;
    RecordingUI().QueueAnswer(mrYes);
    QTest::mouseClick(progress->StopButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitForThreads());
    EXPECT_TRUE(Shown("The analysis was cancelled with only ")) << ::testing::PrintToString(Texts());
    // A stop this early must not leave a tree window behind.
    EXPECT_EQ(NewExplorer(), nullptr);
  }
}

// The gamma shape by subsampling from its menu command: one fixed tree, its iterations, the parameters page.
TEST_F(LittleBootstrapCommands, GammaBySubsamplingReachesTheParametersPage) {
  std::unique_ptr<TAnalysisInfo> opened;
  // Takes the place of the opener that would show the result and keeps the analysis in the test,
  // where its fields can be read. The wait below ends when it has been handed over.
  TreeResultOpeners().SubstitutionPattern = [&](std::unique_ptr<TAnalysisInfo> info) {
    opened = std::move(info);
  };
  // The fixed-tree subsampling choices are offered behind their switch.
  SetIsSubsamplingEnabled(true);
  // Replaces the whole list from SetUp, so the model has to be named again.
  Options.Choices = {{"Model/Method", "Hasegawa-Kishino-Yano model"}, {"Approach", "Subsampling (fast)"}};
  Form.Action("GammaParameterMLAction")->trigger();
  ASSERT_TRUE(test::ProcessEventsUntil([&] { return opened != nullptr; }, 60000))
      << ::testing::PrintToString(Texts());
  ASSERT_TRUE(WaitForThreads());
  SetIsSubsamplingEnabled(false);
  EXPECT_EQ(opened->InitialUsrOperation, dtdoLbsGamma);
  ASSERT_TRUE(opened->LbsSummary);
  // 600 sites hold too few patterns to subsample: the full data in one iteration.
  EXPECT_TRUE(opened->LbsSummary->FullAlignmentWasForciblyUsed);
  EXPECT_EQ(opened->LbsSummary->FinalNumSamples, 1);
  ASSERT_TRUE(opened->ModelInfo.get());
  EXPECT_GT(opened->ModelInfo.get()->Gamma, 0);
}

// Launch checks on three usable sequences (the fourth all gaps goes when the data are prepared): the
// parsimony start tree and the bootstrap each refuse with their message, and nothing stays counted.
TEST_F(LittleBootstrapCommands, LaunchChecksOnThreeSequences) {
  struct TCase {
    std::string InitialTree;
    std::string Message;
  };
  // Both cases use the same file and differ only in the initial tree. With parsimony the start
  // tree is refused first; with neighbor joining the launch gets as far as the bootstrap check.
  const std::vector<TCase> cases = {
      {"Make initial tree automatically (Maximum Parsimony)",
       "At least 4 taxa are needed to use MP for creating the initial tree. Try setting the \"Initial Tree "
       "for "
       "ML\" setting to \"Make initial tree automatically (Neighbor Joining)\""},
      {"Make initial tree automatically (Neighbor Joining)",
       "At least four taxa are needed for bootstrapping."},
  };
  const fs::path file = test::MakeTempDir("lbs_three") / "four.fas";
  {
    // The streams live only in this block, so the output is flushed and closed before the file is
    // opened as data.
    std::ifstream in(test::DataPath("ml/sim12.phy"));
    std::ofstream out(file);
    std::string line;
    std::getline(in, line);
    int k = 0;
    // The count is tested before reading, so only four rows are taken. The fourth, at k == 3,
    // becomes gaps of the same length, which keeps the alignment rectangular while leaving three
    // sequences with data.
    for (std::string name, seq; k < 4 && in >> name >> seq; ++k)
      out << ">" << name << "\n" << (k == 3 ? std::string(seq.size(), '-') : seq) << "\n";
  }
  for (const TCase& c : cases) {
    ActiveData().CloseActiveData();
    RecordingUI().QueueAnswer(mrYes);
    RecordingUI().QueueAnswer(mrNo);
    ASSERT_TRUE(DoOpenDataFile(file.string(), false));
    RecordingUI().Clear();
    // This question comes from the launch and not from opening the file, so its answer is queued
    // after the other two have been used.
    RecordingUI().QueueAnswer(mrYes);  // leave out the empty sequence
    Options.Choices = {{"Model/Method", "Hasegawa-Kishino-Yano model"},
                       {"Test of Phylogeny", "Little Bootstraps (fast)"},
                       {"Initial Tree for ML", c.InitialTree},
                       {"Number of Threads", "1"}};
    Form.Action("ConstructMLTreeAction")->trigger();
    // A refused launch may start no thread at all, in which case the wait ends at once.
    ASSERT_TRUE(WaitForThreads());
    EXPECT_TRUE(Shown(c.Message)) << c.Message << ::testing::PrintToString(Texts());
    EXPECT_EQ(NewExplorer(), nullptr);
    // A refusal has to give back its place in the count too.
    EXPECT_EQ(NumSingleThreadedMLAnalyses(), 0);
  }
}

}  // namespace little_bootstrap_command_test
}  // namespace kest
