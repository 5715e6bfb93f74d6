// A tree result opened from the main window's menu shows its legend in the tree explorer's caption panel:
// the title of its template, the sentences of the distance legend with this run's numbers, the numbered
// references and the disclaimer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDockWidget>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "app/KestMainForm.h"
#include "core/PascalRtl.h"
#include "core/ui/QtTestUI.h"
#include "formats/DataFileOpening.h"
#include "methods/AnalysisInfoPartsImpl.h"
#include "ml/analyzer/MLTreeAnalyzer.h"
#include "ml/models/ModelInfo.h"
#include "results/ProcessTreeCmds.h"
#include "shell/ActiveData.h"
#include "shell/MultithreadedCalc.h"
#include "shell/SessionTest.h"
#include "support/MenuClicks.h"
#include "support/Screenshot.h"
#include "support/ScriptedAnalysisOptions.h"
#include "treebuild/DistBootstrapThreads.h"
#include "treedraw/TreeBox.h"
#include "treedraw/ui/TreePictureFiles.h"
#include "treeexplorer/ui/CaptionPanel.h"
#include "treeexplorer/ui/TreeViewForm.h"

namespace kest {
namespace {

namespace fs = std::filesystem;

// Drives the tree commands through menu clicks and compares the caption text of the explorer that
// opens with expected sentences. SetUp registers the launchers and the explorer, puts the scripted
// Options in place of the shared option source and remembers the windows already open. Each test
// then queues answers for the questions asked while a file opens, sets Options.Choices, clicks the
// menu and lets OpenedExplorer run the event loop until a new explorer exists. Expected fragments
// are searched in order, some built from the values of the opened window. TearDown undoes the
// shared state, because it outlives the fixture.
class TreeCaptionFromMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    test::RecordingUI().Clear();
    Form.SetRunMode(0);
    InstallAnalysisInfoParts();
    InstallDataFileOpener();
    InstallTreePictureServices();
    RegisterTreeExplorer();
    RegisterTreeLaunchers();
    Options.SetSettingsFilePath((fs::temp_directory_path() / "kest_tree_caption_settings.json").string());
    // The earlier source is kept so that TearDown can put it back; otherwise the shared pointer
    // would still lead to Options after this fixture is destroyed.
    FPrevious = SetSharedAnalysisOptions(&Options);
    // Form is a member and exists by now, so it and older windows are in this list and cannot be
    // taken for the window a command opens.
    Before = QApplication::topLevelWidgets();
  }
  void TearDown() override {
    // Cleanup stands here and not at the end of a test because a failed ASSERT leaves the test
    // body early, while TearDown still runs.
    SetFixedBootstrapSeed(std::nullopt);
    SetSharedAnalysisOptions(FPrevious);
    SetSessionTestMode(true);
    // Form is skipped because it is a member and is destroyed with the fixture.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w != &Form) w->close();
    SetSessionTestMode(false);
    ActiveData().CloseActiveData();
    // Qt holds back objects passed to deleteLater until their event is delivered. Delivering these
    // events here destroys such objects while Form and Options still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SetMultithreadedCalcIsRunning(false);
    SetNumSingleThreadedMLAnalyses(0);
    test::RecordingUI().Clear();
  }
  // Runs the event loop until an explorer appears that is not in Before, or the limit passes. It
  // then returns null, so callers assert on the result before using it.
  TTreeViewForm* OpenedExplorer() {
    TTreeViewForm* found = nullptr;
    test::ProcessEventsUntil(
        [&] {
          for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* t = qobject_cast<TTreeViewForm*>(w); t && !Before.contains(w)) found = t;
          return found != nullptr;
        },
        30000);
    return found;
  }

  test::TAnsweringQtUI UI;
  TKestForm Form{QStringList{"kest"}};
  test::TScriptedOptions Options;
  QList<QWidget*> Before;

 private:
  IAnalysisOptionsSource* FPrevious = nullptr;
};

TEST_F(TreeCaptionFromMenu, AnNJBootstrapTreeShowsItsLegend) {
  // Answers are taken in the order they are queued, so they must match the order of the questions
  // and be queued before the file is opened.
  test::RecordingUI().QueueAnswer(mrYes);  // nucleotide
  test::RecordingUI().QueueAnswer(mrNo);   // not coding
  ASSERT_TRUE(DoOpenDataFile(test::DataPath("distance/fixture_alignment.fasta").string(), false));
  SetFixedBootstrapSeed(20261216);
  // Each pair is an option's label and the value to choose. The 50 chosen here comes back in the
  // legend as "50 replicates".
  Options.Choices = {{"Model/Method", "Kimura 2-parameter model"},
                     {"Gaps/Missing Data", "Pairwise deletion"},
                     {"Test of Phylogeny", "Bootstrap method"},
                     {"Bootstrap Replicates", "50"}};
  test::ClickThrough(Form.menuBar(), "Analysis", {"Phylogeny", "Construct/Test Neighbor-Joining Tree..."});
  TTreeViewForm* w = OpenedExplorer();
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->CaptionDock()->isVisible());
  const std::string text = w->CaptionPanel()->PlainText();
  // The sum is read from the tree box of the same window, so the expected sentence follows the
  // tree that was built and needs no fixed number.
  const double sbl = w->OriTreeBox().GetSBL(1);
  // The order is part of the test. Short entries such as "2. " could match in many places, but
  // here they count only after the first reference has been found.
  const std::vector<std::string> fragments = {
      "Evolutionary relationships of the taxa",
      "The evolutionary history was inferred using the Neighbor-Joining method [1].",
      Format("The optimal tree with the sum of branch length = %.3f is shown.", sbl),
      "in the bootstrap test (50 replicates) are shown next to the branches [2].",
      "The evolutionary distances were computed using the Kimura 2-parameter",
      "The pairwise deletion option was applied to all ambiguous positions for each sequence pair",
      "Evolutionary analyses were conducted in Kest 12 [4]",
      "1. Saitou N. and Nei M. (1987)",
      "2. ",
      "3. ",
      "4. ",
      "Disclaimer"};
  std::size_t at = 0;
  // Each search starts behind the previous match: a fragment of 5 characters found at 10 moves the
  // start to 15. A sentence that is present but out of order therefore fails too.
  for (const std::string& p : fragments) {
    const std::size_t found = text.find(p, at);
    ASSERT_NE(found, std::string::npos) << p << "\nin\n" << text;
    at = found + p.size();
  }
  // The ordered search passes over whatever lies between two fragments, so an unwanted phrase
  // needs its own search of the whole text.
  EXPECT_EQ(text.find("not part of this build"), std::string::npos);
  w->resize(1000, 760);
  test::SaveScreenshot(w, "tree_caption_nj_bootstrap");

  // The same legend in a window of its own, and the consensus tab's legend in the dock.
  w->Action("CaptionShowInNewWindowAction")->trigger();
  QWidget* own = w->CaptionWindowOf(&w->OriTreeBox());
  ASSERT_NE(own, nullptr);
  EXPECT_TRUE(own->isVisible());
  test::SaveScreenshot(own, "tree_caption_window");
  w->Action("CaptionDockInTEAction")->trigger();
  // The legend was docked again just before, since the text is read from the dock's panel. The
  // events are processed first so that the panel can follow the tab change.
  w->TreeTabControl()->setCurrentIndex(1);
  QApplication::processEvents();
  const std::string consensus = w->CaptionPanel()->PlainText();
  EXPECT_NE(
      consensus.find("The bootstrap consensus tree inferred from 50 replicates [2] is taken to represent the "
                     "evolutionary history of the taxa analyzed [2]."),
      std::string::npos)
      << consensus;
}

// The parsimony legend reads the length and the indices of the shown tree from the explorer's tree box; the
// fixture's figures are phangorn's (tests/data/pars/s20.phangorn.txt: length 1028, CI 0.8016, RI 0.8734).
TEST_F(TreeCaptionFromMenu, AParsimonyTreeShowsItsLengthAndIndices) {
  const fs::path file = fs::temp_directory_path() / "kest_caption_s20.fas";
  {
    // The inner block closes both streams, so the FASTA file is completely written before
    // DoOpenDataFile reads it.
    std::ifstream in(test::DataPath("pars/s20.phy"));
    std::ofstream out(file);
    std::string line;
    // Drops the line with the counts. What follows is read as pairs separated by white space, so
    // each sequence must be one unbroken word.
    std::getline(in, line);
    for (std::string name, seq; in >> name >> seq;) out << ">" << name << "\n" << seq << "\n";
  }
  test::RecordingUI().QueueAnswer(mrYes);  // nucleotide
  test::RecordingUI().QueueAnswer(mrNo);   // not coding
  ASSERT_TRUE(DoOpenDataFile(file.string(), false));
  Options.Choices = {{"MP Search Method", "Tree-Bisection-Reconnection (TBR)"},
                     {"No. of Initial Trees (random addition)", "3"}};
  test::ClickThrough(Form.menuBar(), "Analysis", {"Phylogeny", "Construct/Test Maximum Parsimony Tree(s)"});
  TTreeViewForm* w = OpenedExplorer();
  ASSERT_NE(w, nullptr);
  const std::string text = w->CaptionPanel()->PlainText();
  // The legend writes the length with a thousands separator and the indices with six decimals. It
  // also says "Regrafting" where the option value says "Reconnection", so the two strings are not
  // interchangeable.
  const std::vector<std::string> fragments = {
      "Phylogenetic analysis by the Maximum Parsimony method",
      "The evolutionary history was inferred using the Maximum Parsimony method.",
      "length = 1,028",
      "The consistency index is 0.801556",
      "the retention index is 0.873371",
      "The MP tree was obtained using the Tree-Bisection-Regrafting (TBR) algorithm",
      "(3 replicates).",
      "encompassed 20 nucleotide sequences with 600 positions",
      "Disclaimer"};
  std::size_t at = 0;
  for (const std::string& p : fragments) {
    const std::size_t found = text.find(p, at);
    ASSERT_NE(found, std::string::npos) << p << "\nin\n" << text;
    at = found + p.size();
  }
  w->resize(1000, 760);
  test::SaveScreenshot(w, "tree_caption_mp");
  fs::remove(file);
}

// The likelihood legend of a search with gamma rates: the model, the tree's log likelihood and the gamma
// shape of the explorer's analyzer, and the initial-tree sentence.
TEST_F(TreeCaptionFromMenu, ALikelihoodTreeShowsItsModelLikelihoodAndGammaShape) {
  const fs::path file = fs::temp_directory_path() / "kest_caption_sim12.fas";
  {
    std::ifstream in(test::DataPath("ml/sim12.phy"));
    std::ofstream out(file);
    std::string line;
    std::getline(in, line);
    for (std::string name, seq; in >> name >> seq;) out << ">" << name << "\n" << seq << "\n";
  }
  test::RecordingUI().QueueAnswer(mrYes);  // nucleotide
  test::RecordingUI().QueueAnswer(mrNo);   // not coding
  ASSERT_TRUE(DoOpenDataFile(file.string(), false));
  Options.Choices = {{"Model/Method", "Hasegawa-Kishino-Yano model"},
                     {"Rates among Sites", "Gamma Distributed (G)"},
                     {"No of Discrete Gamma Categories", "4"},
                     {"Number of Threads", "1"}};
  test::ClickThrough(Form.menuBar(), "Analysis", {"Phylogeny", "Construct/Test Maximum Likelihood Tree..."});
  TTreeViewForm* w = OpenedExplorer();
  ASSERT_NE(w, nullptr);
  // A borrowed pointer: the explorer's session owns the analyzer, so it may be used only while the
  // window lives.
  const TMLTreeAnalyzer* analyzer = w->Session().Analyzer.get();
  ASSERT_NE(analyzer, nullptr);
  TModelInfo model;
  analyzer->GetModelInfo(model);
  const std::string text = w->CaptionPanel()->PlainText();
  // The likelihood and the gamma shape are results of the fit, so they are formatted from the
  // analyzer. %.2n groups thousands and keeps two decimals, as in -1,234.50.
  const std::vector<std::string> fragments = {
      "Phylogenetic analysis by the Maximum Likelihood method",
      "The phylogeny was inferred using the Maximum Likelihood method and Hasegawa-Kishino-Yano",
      Format("the tree with the highest log likelihood (%.2n) is shown.",
             static_cast<double>(analyzer->GetLogLikelihood())),
      "The initial tree for the heuristic search was selected by choosing the tree with the superior",
      Format("discrete Gamma distribution across 4 categories (+G, parameter = %.4f).", model.Gamma),
      "encompassed 12 nucleotide sequences",
      "Disclaimer"};
  std::size_t at = 0;
  for (const std::string& p : fragments) {
    const std::size_t found = text.find(p, at);
    ASSERT_NE(found, std::string::npos) << p << "\nin\n" << text;
    at = found + p.size();
  }
  // The expected sentence and the legend draw on the same analyzer and would agree even on a
  // meaningless value; this bound checks the number itself.
  EXPECT_LT(analyzer->GetLogLikelihood(), -1000);
  w->resize(1000, 760);
  test::SaveScreenshot(w, "tree_caption_ml");
  fs::remove(file);
}

}  // namespace
}  // namespace kest
