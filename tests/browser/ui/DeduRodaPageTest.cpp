// The rate correlation test from the main window's Clocks menu on the branch lengths of the clock-like
// simulation's tree: the page in the results window carries the score and the sentence of the test the
// dating engine computes on that tree directly, and the analysis summary.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <filesystem>
#include <fstream>

#include "WebTestSupport.h"
#include "analysis/CommandWindows.h"
#include "app/KestMainForm.h"
#include "app/browser/KestBrowserForm.h"
#include "core/KESTThread.h"
#include "core/PascalRtl.h"
#include "core/UIServices.h"
#include "core/ui/QtTestUI.h"
#include "divtime/CorrelationTest.h"
#include "divtime/RizivozComputer.h"
#include "methods/AnalysisInfoPartsImpl.h"
#include "results/HtmlPlainText.h"
#include "results/ProcessRizIvozCmds.h"
#include "results/ProcessTreeCmds.h"
#include "shell/WindowFactories.h"
#include "support/Screenshot.h"
#include "support/TestSupport.h"
#include "tree/TreeList.h"

namespace kest {
namespace {

namespace fs = std::filesystem;
using test::RecordingUI;

TKestBrowserFrm* PageWindow(const QString& title) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* b = qobject_cast<TKestBrowserFrm*>(w); b && b->windowTitle() == title) return b;
  return nullptr;
}

TEST(DeduRodaPage, FromTheClocksMenuOnBranchLengthsShowsTheEnginesTest) {
  KEST_NEEDS_BROWSER();
  test::TAnsweringQtUI ui;
  TKestForm form{QStringList{"kest"}};
  RecordingUI().Clear();
  form.SetRunMode(0);
  InstallAnalysisInfoParts();
  RegisterTreeLaunchers();
  InstallBrowserWindows();
  const TCommandWindowFactory wizard = RegisterCommandWindowFactory(cwVaduZazeWizard, DispatchWithoutWizard);
  const fs::path tree = test::DataPath("mlclock/clock8.nwk");
  RecordingUI().QueueInput(tree.string());
  RecordingUI().QueueInput("20");
  form.Action("DeduRodaBlensAction")->trigger();
  TKestBrowserFrm* w = nullptr;
  ASSERT_TRUE(test::ProcessEventsUntil([&] { return (w = PageWindow("Rate Correlation Test")) != nullptr; },
                                       60000))
      << RecordingUI().LastText();
  ASSERT_TRUE(test::ProcessEventsUntil([] { return TKESTThread::FreeOnTerminateCount() == 0; }, 60000));
  RegisterCommandWindowFactory(cwVaduZazeWizard, wizard);

  std::ifstream in(tree);
  std::string newick;
  std::getline(in, newick);
  TTreeList list;
  ASSERT_TRUE(list.ImportFromNewick(newick, nullptr));
  TRizivozComputer direct;
  direct.IsDeduRoda = true;
  const auto expected = direct.ComputeDeduRoda(list[0], true, 20);
  ASSERT_TRUE(expected);
  const QString score = QString::fromStdString(Trim(Format("%8.4f", static_cast<double>(expected->CorrScore))));
  const auto text = [&] { return test::RunInPage(w->CurrentPage(), "document.body ? document.body.innerText : ''"); };
  ASSERT_TRUE(test::ProcessEventsUntil([&] { return text().contains(score); }, test::kWebWaitMs)) << text().toStdString();
  EXPECT_TRUE(text().contains(QString::fromStdString(HtmlToPlainText(expected->GetConclusionText()))))
      << text().toStdString();
  EXPECT_TRUE(text().contains("taken from the branch lengths of the given tree"));
  test::SaveScreenshot(w, "deduroda_page");
  delete w;
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  RecordingUI().Clear();
}

}  // namespace
}  // namespace kest
