// Divergence times by little bootstraps from the Clocks menu on the clock-like simulation of
// tests/data/mlclock (t06 and t03 the outgroup): the subsampling choice of the RizIvoz likelihood command
// dates the tree of mean branch lengths, opens its node times and the dated tree.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <set>

#include "analysis/AnalysisInfo.h"
#include "analysis/AnalysisPrefDlgCore.h"
#include "analysis/CommandWindows.h"
#include "analysis/LbsSummary.h"
#include "app/KestMainForm.h"
#include "core/AppFlags.h"
#include "core/UIServices.h"
#include "core/ui/QtTestUI.h"
#include "core/ui/RuntimeProgressDlg.h"
#include "divtime/RizIvozComputer.h"
#include "explorers/ui/EditorForm.h"
#include "formats/DataFileOpening.h"
#include "methods/AnalysisInfoPartsImpl.h"
#include "results/ProcessRizIvozCmds.h"
#include "results/ProcessTreeCmds.h"
#include "shell/ActiveData.h"
#include "shell/MultithreadedCalc.h"
#include "shell/SessionTest.h"
#include "shell/WindowFactories.h"
#include "support/Screenshot.h"
#include "support/ScriptedAnalysisOptions.h"
#include "support/TestSupport.h"
#include "tree/TreeList.h"
#include "treedraw/VaduzazeBox.h"
#include "treedraw/ui/TreePictureFiles.h"
#include "treeexplorer/ui/TreeViewForm.h"

namespace kest {
// Named: the test programs compile their sources in batches, where anonymous namespaces merge.
namespace lbs_timing_command_test {

namespace fs = std::filesystem;
using test::RecordingUI;

// Collects what the user was told or asked, leaving out the custom and wait entries. The tests
// print it when a wait fails, so the message that stopped a run can be read.
std::vector<std::string> Texts() {
  std::vector<std::string> texts;
  for (const auto& s : RecordingUI().Log())
    if (s.Kind != "custom" && s.Kind != "wait") texts.push_back(s.Text);
  return texts;
}

// Looks the name up in the first column and returns the text beside it. A missing row, an unset
// cell and an empty value all give an empty string, so callers can poll until the row has a value.
std::string GridValue(const QTableWidget* grid, const std::string& name) {
  for (int r = 0; r < grid->rowCount(); ++r)
    if (grid->item(r, 0) && grid->item(r, 0)->text().toStdString() == name && grid->item(r, 1))
      return grid->item(r, 1)->text().toStdString();
  return "";
}

// Rewrites the PHYLIP fixture in the program's own format so that the outgroup can travel in the
// names: t06 is written as #t06_{outgroup}, while other names stay as they are. Reading by
// whitespace needs each sequence in one unbroken piece after its name.
fs::path Clock8WithOutgroup() {
  std::ifstream in(test::DataPath("mlclock/clock8.phy"));
  int n = 0, m = 0;
  in >> n >> m;
  const fs::path file = test::MakeTempDir("lbs_dating") / "clock8.kst";
  std::ofstream out(file);
  out << "#kest\n!Title clock8;\n!Format DataType=Nucleotide NSeqs=" << n << " NSites=" << m
      << " Identical=. Missing=? Indel=-;\n";
  for (int i = 0; i < n; ++i) {
    std::string name, seq;
    in >> name >> seq;
    out << "#" << name << (name == "t06" || name == "t03" ? "_{outgroup}" : "") << "   " << seq << "\n";
  }
  return file;
}

class LbsTimingCommand : public ::testing::Test {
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
    // Settings go to a file in the temporary folder, apart from those of a normal session.
    Options.SetSettingsFilePath((fs::temp_directory_path() / "kest_lbs_dating_settings.json").string());
    // The shared source and the wizard factory are process-wide, so the previous ones are kept
    // here and put back in TearDown.
    FPrevious = SetSharedAnalysisOptions(&Options);
    FWizard = RegisterCommandWindowFactory(cwVaduzazeWizard, DispatchWithoutWizard);
    // NewExplorer() reports only tree windows absent from this list, so it must be taken before a
    // run starts.
    Before = QApplication::topLevelWidgets();
    SetFixedBootstrapSeed(95);
  }
  void TearDown() override {
    SetIsSubsamplingEnabled(false);
    SetDisplayLogs(false);
    SetFixedBootstrapSeed(std::nullopt);
    RegisterCommandWindowFactory(cwVaduzazeWizard, FWizard);
    SetSharedAnalysisOptions(FPrevious);
    SetSessionTestMode(true);
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w != &Form) w->close();
    SetSessionTestMode(false);
    UnregisterTextEditor();
    ActiveData().CloseActiveData();
    // Closed windows may only be scheduled for deletion. Flushing those events here keeps them
    // from lingering into the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A run must give back its place in the count. After the check the count is forced to zero, so
    // one failure does not spread to later tests.
    EXPECT_EQ(NumSingleThreadedMLAnalyses(), 0);
    SetNumSingleThreadedMLAnalyses(0);
    RecordingUI().Clear();
  }
  // Finds the progress dialog among the visible windows only, as one that is hidden but not yet
  // deleted no longer belongs to a run.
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

  // UI comes first, so it is built before the main form and destroyed after it.
  test::TAnsweringQtUI UI;
  TKestForm Form{QStringList{"kest"}};
  test::TScriptedOptions Options;
  QList<QWidget*> Before;

 private:
  IAnalysisOptionsSource* FPrevious = nullptr;
  TCommandWindowFactory FWizard;
};

TEST_F(LbsTimingCommand, SubsamplingChoiceOfRizIvozDatesTheMeanLengthsAndOpensTheDatedTree) {
  ASSERT_TRUE(DoOpenDataFile(Clock8WithOutgroup().string(), false)) << ::testing::PrintToString(Texts());
  // Drops what opening the file recorded, so a failure prints only the texts of the run.
  RecordingUI().Clear();
  // The subsampling choice is offered behind this switch, so it is set before the command is
  // triggered.
  SetIsSubsamplingEnabled(true);
  SetDisplayLogs(true);
  Options.Choices = {{"Model/Method", "Hasegawa-Kishino-Yano model"},
                     {"Number of Threads", "1"},
                     {"Variance Estimation Method", "Subsampling (fast)"},
                     {"User Tree File", test::DataPath("mlclock/clock8.nwk").string()}};
  Form.Action("RizivozMLMenu2")->trigger();
  std::set<std::string> seen;
  TTreeViewForm* window = nullptr;
  // The poll does two jobs. It notes each status row while the progress dialog is still up, since
  // the dialog cannot be asked once the run is over, and it ends when the new tree window appears.
  ASSERT_TRUE(test::ProcessEventsUntil(
      [&] {
        if (TRuntimeProgressDlg* p = Progress())
          for (const char* row : {"Subsamples", "Replicates/subsample", "Subsample size (%)"})
            if (!GridValue(p->RunStatusStrGrid(), row).empty()) seen.insert(row);
        return (window = NewExplorer()) != nullptr;
      },
      120000))
      << ::testing::PrintToString(Texts());
  // The window can appear before the worker thread has ended, so the checks of the analysis and
  // the counter wait for the thread too.
  ASSERT_TRUE(test::ProcessEventsUntil([] { return TKESTThread::FreeOnTerminateCount() == 0; }, 60000));
  // The set holds each row name once, however many polls saw it, so 3 means that every row had a
  // value at some time.
  EXPECT_EQ(seen.size(), 3u) << ::testing::PrintToString(seen);
  EXPECT_TRUE(StringListIsOpen("Divergence Times"));
  const TAnalysisInfo* info = window->Session().Analysis.get();
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->InitialUsrOperation, dtdoLbsTiming);
  ASSERT_TRUE(info->MyOriTreeList && info->MyOriTreeList->Count() == 2);
  ASSERT_TRUE(info->MyRizIvozComputer.get());
  // 2,000 sites hold too few patterns to subsample: the whole alignment, one subsample, 25 replicates and up.
  ASSERT_TRUE(info->LbsSummary);
  EXPECT_TRUE(info->LbsSummary->FullAlignmentWasForciblyUsed);
  EXPECT_EQ(info->LbsSummary->FinalNumSamples, 1);
  EXPECT_GE(info->LbsSummary->FinalNumReps, 25);
  EXPECT_EQ(NumSingleThreadedMLAnalyses(), 0);
  test::SaveScreenshot(window, "lbs_timing_tree");

  // The replicates' time tree on its own tab, reached by a click; saved and read back with the session.
  EXPECT_TRUE(StringListIsOpen("LBS Site Pattern Coverage"));
  TCustomVaduzazeBox* lbs = window->CustomVaduzazeBox();
  ASSERT_NE(lbs, nullptr);
  ASSERT_NE(lbs->Dating(), nullptr);
  EXPECT_EQ(lbs->NoOfOTUs(), 8);
  QTabBar* tabs = window->TreeTabControl();
  // Stays -1 when no tab has the title, and the assertion then stops the test before a click on a
  // tab that is not there.
  int tab = -1;
  for (int i = 0; i < tabs->count(); ++i)
    if (tabs->tabText(i) == "Divergence Times") tab = i;
  ASSERT_GE(tab, 0);
  // The dated tree must not be the current one yet, otherwise the check after the click would
  // prove nothing.
  EXPECT_NE(window->CurrentTreeBox(), static_cast<TTreeBox*>(lbs));
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tab).center());
  QCoreApplication::processEvents();
  EXPECT_EQ(window->CurrentTreeBox(), static_cast<TTreeBox*>(lbs));
  std::string notes;
  lbs->Dating()->GetCaptionNotes(notes);
  EXPECT_NE(notes.find("each bootstrap replicate produced using bootstrap subsampling"), std::string::npos);
  test::SaveScreenshot(window, "lbs_dated_tree_tab");
  std::string newick, error;
  lbs->GetVaduzazeNewick(newick);
  // Two empty trees would compare equal after the reload, so an empty one ends the test here.
  ASSERT_FALSE(newick.empty());
  const fs::path session = test::MakeTempDir("lbs_time_session") / "dated.kts";
  ASSERT_TRUE(window->SaveSession(session.string(), error)) << error;
  // A second window reads the session from disk, so the equal Newick text must have come through
  // the file and not from the first window's memory.
  TTreeViewForm reopened(nullptr, false, true);
  ASSERT_TRUE(reopened.LoadSession(session.string()));
  ASSERT_NE(reopened.CustomVaduzazeBox(), nullptr);
  std::string again;
  reopened.CustomVaduzazeBox()->GetVaduzazeNewick(again);
  EXPECT_EQ(again, newick);
}

}  // namespace lbs_timing_command_test
}  // namespace kest
