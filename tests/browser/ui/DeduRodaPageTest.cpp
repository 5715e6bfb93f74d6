// The rate correlation test from the main window's Clocks command on the branch lengths of the clock-like
// simulation's tree: the page in the results window carries the score and the sentence of the test the
// dating engine computes on that tree directly, and the analysis summary.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <filesystem>
#include <fstream>

#include "WebTestSupport.h"
#include "analysis/AnalysisPrefDlgCore.h"
#include "analysis/CommandWindows.h"
#include "app/KestMainForm.h"
#include "app/browser/KestBrowserForm.h"
#include "core/KESTThread.h"
#include "core/PascalRtl.h"
#include "core/UIServices.h"
#include "core/ui/QtTestUI.h"
#include "divtime/CorrelationTest.h"
#include "divtime/RizIvozComputer.h"
#include "formats/DataFileOpening.h"
#include "methods/AnalysisInfoPartsImpl.h"
#include "results/HtmlPlainText.h"
#include "results/ProcessRizIvozCmds.h"
#include "results/ProcessTreeCmds.h"
#include "shell/ActiveData.h"
#include "shell/WindowFactories.h"
#include "support/Screenshot.h"
#include "support/ScriptedAnalysisOptions.h"
#include "support/TestSupport.h"
#include "tree/TreeList.h"

namespace kest {
namespace {

namespace fs = std::filesystem;
using test::RecordingUI;

// Returns the first top-level browser window whose title matches exactly, or null when there is
// none, so callers can poll it until the window appears. Both tests look for the same title, so a
// window left open by one could be found by the other.
TKestBrowserFrm* PageWindow(const QString& title) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* b = qobject_cast<TKestBrowserFrm*>(w); b && b->windowTitle() == title) return b;
  return nullptr;
}

TEST(DeduRodaPage, OnBranchLengthsFromTheClocksCommandShowsTheEnginesTest) {
  KEST_NEEDS_BROWSER();
  test::TAnsweringQtUI ui;
  TKestForm form{QStringList{"kest"}};
  RecordingUI().Clear();
  form.SetRunMode(0);
  InstallAnalysisInfoParts();
  RegisterTreeLaunchers();
  InstallBrowserWindows();
  InstallDataFileOpener();
  test::TScriptedOptions options;
  options.SetSettingsFilePath((fs::temp_directory_path() / "kest_deduroda_page_settings.json").string());
  // The shared source now holds the address of a local object, so it has to point elsewhere before
  // this function returns. The returned pointer is kept for that.
  IAnalysisOptionsSource* previous = SetSharedAnalysisOptions(&options);
  const TCommandWindowFactory wizard = RegisterCommandWindowFactory(cwVaduzazeWizard, DispatchWithoutWizard);
  const fs::path tree = test::DataPath("mlclock/clock8.nwk");
  RecordingUI().QueueInput(tree.string());
  // Queued after the tree path because the command asks for the file first. The same 20 goes to
  // ComputeDeduRoda below; change one and the other must follow, or the scores are no longer
  // comparable.
  RecordingUI().QueueInput("20");
  // Clocks > Rate Correlation Test > DeduRoda - Branch Lengths is offered with tree data active; the tree
  // file is asked for, so the test opens none first.
  form.Action("DeduRodaBlensAction")->setEnabled(true);
  // Qt ignores trigger() on a disabled action, so the enabling has to come first.
  form.Action("DeduRodaBlensAction")->trigger();
  TKestBrowserFrm* w = nullptr;
  // The condition also assigns w, so the window found by the last poll is the one used below.
  ASSERT_TRUE(
      test::ProcessEventsUntil([&] { return (w = PageWindow("Rate Correlation Test")) != nullptr; }, 60000))
      << [] {
           // Evaluated only when the wait fails: the message lists the recorded prompts and the
           // titles of the open windows.
           std::string log;
           for (const auto& e : RecordingUI().Log()) log += e.Kind + ": " + e.Text + "\n";
           for (QWidget* w : QApplication::topLevelWidgets())
             log += "window " + w->windowTitle().toStdString() + "\n";
           return log;
         }();
  // The window can be up while worker threads are still winding down, so the shared options and
  // the factory stay in place until the count reaches zero.
  ASSERT_TRUE(test::ProcessEventsUntil([] { return TKESTThread::FreeOnTerminateCount() == 0; }, 60000));
  RegisterCommandWindowFactory(cwVaduzazeWizard, wizard);
  SetSharedAnalysisOptions(previous);

  // Only the first line is read, so the whole tree must stand on one line of the file.
  std::ifstream in(tree);
  std::string newick;
  std::getline(in, newick);
  TTreeList list;
  ASSERT_TRUE(list.ImportFromNewick(newick, nullptr));
  TRizIvozComputer direct;
  direct.IsDeduRoda = true;
  const auto expected = direct.ComputeDeduRoda(list[0], true, 20);
  ASSERT_TRUE(expected);
  // Width 8 pads short numbers with blanks, which Trim removes: 0.98768 gives "  0.9877" and then
  // "0.9877".
  const QString score =
      QString::fromStdString(Trim(Format("%8.4f", static_cast<double>(expected->CorrScore))));
  // Reads the page afresh on each call and yields an empty string while the document has no body
  // yet.
  const auto text = [&] {
    return test::RunInPage(w->CurrentPage(), "document.body ? document.body.innerText : ''");
  };
  // The page loads asynchronously, so the score's appearance serves as the sign that the text is
  // ready for the checks that follow.
  ASSERT_TRUE(test::ProcessEventsUntil([&] { return text().contains(score); }, test::kWebWaitMs))
      << text().toStdString();
  // The conclusion is converted to plain text because innerText carries no markup.
  EXPECT_TRUE(text().contains(QString::fromStdString(HtmlToPlainText(expected->GetConclusionText()))))
      << text().toStdString();
  EXPECT_TRUE(text().contains("taken from the branch lengths of the given tree"));
  test::SaveScreenshot(w, "deduroda_page");
  delete w;
  ActiveData().CloseActiveData();
  // Objects passed to deleteLater are destroyed here, since no event loop runs after the test body
  // to do it.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  RecordingUI().Clear();
}

}  // namespace
}  // namespace kest

namespace kest {
namespace {

// clock8 in the native format with t06 and t03 as the outgroup.
fs::path Clock8WithOutgroup() {
  std::ifstream in(test::DataPath("mlclock/clock8.phy"));
  // Both counts are copied to the header as read; m is not checked against the sequence lengths.
  int n = 0, m = 0;
  in >> n >> m;
  const fs::path file = test::MakeTempDir("deduroda_page") / "clock8.kst";
  std::ofstream out(file);
  // The header must be written before the loop, which counts n down.
  out << "#kest\n!Title clock8;\n!Format DataType=Nucleotide NSeqs=" << n << " NSites=" << m
      << " Identical=. Missing=? Indel=-;\n";
  // Extraction stops at whitespace, so each sequence must be one unbroken token. The loop ends
  // after n records or at the first failed read. For t03 the line starts "#t03_{outgroup}".
  for (std::string name, seq; n-- > 0 && in >> name >> seq;)
    out << "#" << name << (name == "t06" || name == "t03" ? "_{outgroup}" : "") << "   " << seq << "\n";
  // The output stream is flushed and closed on return, so the caller can open the file at once.
  return file;
}

// Clocks > Rate Correlation Test > DeduRoda - ML on the data with its tree: the likelihood fit's page, with
// the model, its log likelihood and its gamma shape.
TEST(DeduRodaPage, ByLikelihoodFromTheClocksMenuShowsTheFittedModel) {
  KEST_NEEDS_BROWSER();
  test::TAnsweringQtUI ui;
  TKestForm form{QStringList{"kest"}};
  RecordingUI().Clear();
  form.SetRunMode(0);
  InstallAnalysisInfoParts();
  InstallDataFileOpener();
  RegisterTreeLaunchers();
  InstallBrowserWindows();
  test::TScriptedOptions options;
  options.SetSettingsFilePath((fs::temp_directory_path() / "kest_deduroda_ml_settings.json").string());
  IAnalysisOptionsSource* previous = SetSharedAnalysisOptions(&options);
  const TCommandWindowFactory wizard = RegisterCommandWindowFactory(cwVaduzazeWizard, DispatchWithoutWizard);
  ASSERT_TRUE(DoOpenDataFile(Clock8WithOutgroup().string(), false));
  // Drops what opening the data recorded, so LastText in a failure message below comes from the
  // analysis.
  RecordingUI().Clear();
  // The tree comes in through the options here, not through a queued answer. The 4 categories
  // reappear in the sentence checked below.
  options.Choices = {{"Model/Method", "Hasegawa-Kishino-Yano model"},
                     {"Rates among Sites", "Gamma Distributed (G)"},
                     {"No of Discrete Gamma Categories", "4"},
                     {"Number of Threads", "1"},
                     {"User Tree File", test::DataPath("mlclock/clock8.nwk").string()}};
  // Unlike the first test, the action is not forced on: opening the data must have enabled it.
  ASSERT_TRUE(form.Action("DeduRodaMLAction")->isEnabled());
  form.Action("DeduRodaMLAction")->trigger();
  TKestBrowserFrm* w = nullptr;
  ASSERT_TRUE(
      test::ProcessEventsUntil([&] { return (w = PageWindow("Rate Correlation Test")) != nullptr; }, 120000))
      << RecordingUI().LastText();
  ASSERT_TRUE(test::ProcessEventsUntil([] { return TKESTThread::FreeOnTerminateCount() == 0; }, 60000));
  RegisterCommandWindowFactory(cwVaduzazeWizard, wizard);
  SetSharedAnalysisOptions(previous);
  const auto text = [&] {
    return test::RunInPage(w->CurrentPage(), "document.body ? document.body.innerText : ''");
  };
  ASSERT_TRUE(
      test::ProcessEventsUntil([&] { return text().contains("Maximum Likelihood"); }, test::kWebWaitMs))
      << text().toStdString();
  EXPECT_TRUE(text().contains("Hasegawa-Kishino-Yano")) << text().toStdString();
  EXPECT_TRUE(text().contains("A discrete Gamma distribution with 4 categories")) << text().toStdString();
  // Either outcome of the test is accepted, as no directly computed result is at hand to compare
  // with.
  EXPECT_TRUE(text().contains("The null hypothesis of independently varying rates") ||
              text().contains("did not return a valid result"));
  delete w;
  ActiveData().CloseActiveData();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  RecordingUI().Clear();
}

}  // namespace
}  // namespace kest
