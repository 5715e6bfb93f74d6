// Result displays reached from the main window and shown in the real tree explorer.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "analysis/AnalysisInfo.h"
#include "analysis/AnalysisPrefDlgCore.h"
#include "app/KestMainForm.h"
#include "core/KESTThread.h"
#include "core/UIServices.h"
#include "core/ui/QtTestUI.h"
#include "formats/DataFileOpening.h"
#include "methods/AnalysisInfoPartsImpl.h"
#include "results/ProcessDiagnoseCmds.h"
#include "results/ProcessTreeCmds.h"
#include "shell/ActiveData.h"
#include "shell/SessionTest.h"
#include "support/Screenshot.h"
#include "support/ScriptedAnalysisOptions.h"
#include "support/TestSupport.h"
#include "support/TreeClades.h"
#include "tree/TreeData.h"
#include "tree/TreeList.h"
#include "treedraw/TreeBox.h"
#include "treedraw/ui/TreePictureFiles.h"
#include "treeexplorer/ui/TreeViewForm.h"

namespace kest {
namespace {

namespace fs = std::filesystem;
using test::RecordingUI;

// clock8 (tests/data/mlclock) in the native format with t06's first 500 of 2,000 sites missing.
fs::path Clock8WithAGap() {
  // The file starts with the number of sequences and of sites, followed by pairs of name and
  // sequence. Both numbers are carried over into the new header.
  std::ifstream in(test::DataPath("mlclock/clock8.phy"));
  int n = 0, m = 0;
  in >> n >> m;
  const fs::path file = test::MakeTempDir("result_displays") / "clock8_gap.kst";
  std::ofstream out(file);
  out << "#kest\n!Title clock8;\n!Format DataType=Nucleotide NSeqs=" << n << " NSites=" << m
      << " Identical=. Missing=? Indel=-;\n";
  for (std::string name, seq; n-- > 0 && in >> name >> seq;) {
    // 500 characters are replaced by 500 gaps, so the sequence keeps the length stated as NSites.
    if (name == "t06") seq.replace(0, 500, std::string(500, '-'));
    out << "#" << name << "   " << seq << "\n";
  }
  // The output stream is flushed and closed as the function returns, before the caller opens the
  // file.
  return file;
}

// Compute Site Coverage from the User Tree menu ends in an explorer that shows the coverage of the user
// tree's nodes: the (t03, t06) split holds t06's gap, so 0.75 of the sites; the root all of them.
TEST(ResultDisplays, SiteCoverageFromTheMenuShowsTheCoverageOnTheUserTree) {
  test::TAnsweringQtUI ui;
  TKestForm form{QStringList{"kest"}};
  RecordingUI().Clear();
  form.SetRunMode(0);
  InstallAnalysisInfoParts();
  InstallDataFileOpener();
  InstallTreePictureServices();
  RegisterTreeExplorer();
  RegisterTreeLaunchers();
  // The handler refers to the local form, so it is removed further down before the form is
  // destroyed. The shared options pointer is put back for the same reason.
  SetSiteCoverageDoneHandler([&form](TKESTThread& t) { form.SiteCoverageDone(t); });
  test::TScriptedOptions options;
  options.SetSettingsFilePath((fs::temp_directory_path() / "kest_result_displays_settings.json").string());
  IAnalysisOptionsSource* previous = SetSharedAnalysisOptions(&options);
  // The windows that exist already are noted, so that the search below can only accept a tree
  // window opened by this run.
  const QList<QWidget*> before = QApplication::topLevelWidgets();
  ASSERT_TRUE(DoOpenDataFile(Clock8WithAGap().string(), false));
  // The answer for the tree file has to be in place before the action is triggered, as the options
  // are asked for while it runs.
  options.Choices = {{"User Tree File", test::DataPath("mlclock/clock8.nwk").string()}};
  form.Action("SiteCoverageAction")->trigger();
  TTreeViewForm* window = nullptr;
  // The analysis runs in a thread and reports through events, so they are processed here for up to
  // 60 seconds. Waiting for the window alone is not enough: threads that free themselves must be
  // gone too before the handlers are removed.
  ASSERT_TRUE(test::ProcessEventsUntil(
      [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
          if (auto* t = qobject_cast<TTreeViewForm*>(w); t && !before.contains(w)) window = t;
        return window != nullptr && TKESTThread::FreeOnTerminateCount() == 0;
      },
      60000))
      << RecordingUI().LastText();
  SetSiteCoverageDoneHandler(nullptr);
  SetSharedAnalysisOptions(previous);
  ASSERT_NE(window->CurrentTreeBox(), nullptr);
  EXPECT_TRUE(window->CurrentTreeBox()->ShowDataCoverage());
  EXPECT_TRUE(window->Action("ActionDataCoverageDisplay")->isChecked());
  const TAnalysisInfo* info = window->Session().Analysis.get();
  ASSERT_NE(info, nullptr) << "the analysis went to the window";
  ASSERT_TRUE(info->MyOriTreeList);
  const TTreeData& tree = (*info->MyOriTreeList)[0];
  std::map<std::string, double> coverage;
  // A rooted tree of 8 taxa has 7 inner nodes, numbered from 8 on, while the coverage is indexed
  // from 0. With k = 0 the clade comes from node 8 and the coverage from entry 0. Keying by the
  // taxa below a node makes the checks independent of the node order.
  for (int32_t k = 0; k < tree.NoOfOTUs() - 1; ++k)
    coverage[test::CladeKey(tree, tree.NoOfOTUs() + k, info->MyOtuNames)] = tree.GetDataCoverage(k);
  // t06 lacks 500 of the 2,000 sites, which leaves 1,500 / 2,000 = 0.75.
  EXPECT_DOUBLE_EQ(coverage.at("t03,t06"), 0.75);
  EXPECT_DOUBLE_EQ(coverage.at("t01,t02,t03,t04,t05,t06,t07,t08"), 1.0);
  test::SaveScreenshot(window, "site_coverage_tree");
  // Closing without the session-save question.
  SetSessionTestMode(true);
  window->close();
  ActiveData().CloseActiveData();
  SetSessionTestMode(false);
  // No event loop runs after this point, so pending deletions are carried out here, while the form
  // and the scripted UI still exist.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  RecordingUI().Clear();
}

}  // namespace
}  // namespace kest
