// ZEZI from the main window's Diagnose menu on simulated single cells: the options, the imputation thread,
// the final tree in the tree explorer and the results workbook read back by openpyxl.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <cstdio>
#include <filesystem>

#include "analysis/AnalysisInfo.h"
#include "app/KestMainForm.h"
#include "core/ExportType.h"
#include "core/ui/QtTestUI.h"
#include "core/ui/RuntimeProgressDlg.h"
#include "formats/DataFileOpening.h"
#include "methods/AnalysisInfoPartsImpl.h"
#include "results/ProcessDiagnoseCmds.h"
#include "results/ProcessTreeCmds.h"
#include "shell/ActiveData.h"
#include "shell/MultithreadedCalc.h"
#include "shell/OpenDataFile.h"
#include "shell/SessionTest.h"
#include "shell/WindowFactories.h"
#include "support/Screenshot.h"
#include "support/ScriptedAnalysisOptions.h"
#include "support/TestSupport.h"
#include "tree/TreeList.h"
#include "treedraw/TreeBox.h"
#include "treedraw/ui/TreePictureFiles.h"
#include "treeexplorer/ui/TreeViewForm.h"
#include "tumour/zezi/ZeziThread.h"

namespace kest {
// Named: the test programs compile their sources in batches, where anonymous namespaces merge.
namespace zezi_command_test {

namespace fs = std::filesystem;
using test::RecordingUI;

// Returns the first visible tree explorer that is not in the before list, or null when there is
// none yet. The tests call it again and again while waiting, so a form that has been created but
// not shown does not count.
TTreeViewForm* NewExplorer(const QList<QWidget*>& before) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* t = qobject_cast<TTreeViewForm*>(w); t && !before.contains(w) && t->isVisible()) return t;
  return nullptr;
}

// Joins the logged messages into one text, leaving out the "custom" and "wait" entries. An empty
// result therefore means that no other kind of entry was logged, and the waits below use that to
// give up early.
std::string Messages() {
  std::string text;
  for (const auto& s : RecordingUI().Log())
    if (s.Kind != "custom" && s.Kind != "wait") text += s.Kind + ": " + s.Text + "\n";
  return text;
}

class ZeziCommand : public ::testing::Test {
 protected:
  // Installs the services that the menu command reaches through global hooks. What is replaced
  // here must be put back in TearDown, because the hooks outlive the fixture.
  void SetUp() override {
    RecordingUI().Clear();
    Form.SetRunMode(0);
    InstallAnalysisInfoParts();
    InstallDataFileOpener();
    InstallTreePictureServices();
    RegisterTreeExplorer();
    RegisterTreeLaunchers();
    InstallZeziThreadStarter();
    Options.SetSettingsFilePath((fs::temp_directory_path() / "kest_zezi_command_settings.json").string());
    // The setter hands back the source that was installed before. Options is a member, so its
    // address must not stay installed once the fixture is gone.
    FPrevious = SetSharedAnalysisOptions(&Options);
    Workbook = (test::MakeTempDir("zezi_command") / "zezi.xlsx").string();
    // Answers the output question with the workbook path and the xlsx type, so no dialog waits for
    // input. The lambda captures this and is valid only until TearDown restores the earlier
    // prompt.
    FPrompt = SetWriteOutputPrompt([this](std::string& fileName, bool, TExportType) {
      fileName = Workbook;
      return EXXlsxSave;
    });
    // Taken last, when Form already exists, so that NewExplorer counts only windows opened by the
    // test itself.
    Before = QApplication::topLevelWidgets();
  }
  void TearDown() override {
    SetWriteOutputPrompt(FPrompt);
    SetZeziThreadStarter({});
    SetSharedAnalysisOptions(FPrevious);
    // Closed without the save-session question.
    SetSessionTestMode(true);
    // The call returns a copy of the list, so closing windows does not disturb the loop. Form is
    // left out because it is a member and is destroyed with the fixture.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w != &Form) w->close();
    SetSessionTestMode(false);
    ActiveData().CloseActiveData();
    // Deletions requested with deleteLater stay queued until the event loop delivers them. Sending
    // them here destroys the closed windows while Form and UI still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // These two are program-wide state. A test that stops at a failed assertion could otherwise
    // leave a running calculation on record for the next one.
    SetMultithreadedCalcIsRunning(false);
    SetNumSingleThreadedMLAnalyses(0);
    RecordingUI().Clear();
  }
  void OpenCells() {
    // The answers are used in the order they are queued, so they must match the order of the
    // questions.
    RecordingUI().QueueAnswer(mrYes);  // nucleotide
    RecordingUI().QueueAnswer(mrNo);   // not coding
    ASSERT_TRUE(DoOpenDataFile(test::DataPath("tumour/cells.fas").string(), false));
    RecordingUI().Clear();
  }
  // The Diagnose button's menu, Detect Clones, ZEZI: clicked as a user does.
  void ClickZezi() {
    auto* button = Form.findChild<QToolButton*>("DiagnoseBtn");
    ASSERT_NE(button, nullptr);
    QMenu* menu = button->menu();
    ASSERT_NE(menu, nullptr);
    QMenu* clones = nullptr;
    // Action texts can carry an & that marks the shortcut letter; it is removed so that "&ZEZI"
    // and "ZEZI" compare equal.
    for (QAction* a : menu->actions())
      if (a->text().remove('&') == "Detect Clones") clones = a->menu();
    ASSERT_NE(clones, nullptr);
    QAction* zezi = nullptr;
    for (QAction* a : clones->actions())
      if (a->text().remove('&') == "ZEZI") zezi = a;
    ASSERT_NE(zezi, nullptr);
    ASSERT_TRUE(zezi->isEnabled());
    // popup returns at once, whereas exec would block before the click could be sent. The click
    // waits until the menu is exposed, and its point comes from the laid-out action.
    clones->popup(QPoint(20, 20));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(clones));
    QTest::mouseClick(clones, Qt::LeftButton, {}, clones->actionGeometry(zezi).center());
  }

  // Members are built in this order and destroyed in reverse, so UI, which answers the dialogs,
  // exists before Form and outlives it.
  test::TAnsweringQtUI UI;
  TKestForm Form{QStringList{"kest"}};
  test::TScriptedOptions Options;
  QList<QWidget*> Before;
  std::string Workbook;

 private:
  IAnalysisOptionsSource* FPrevious = nullptr;
  TWriteOutputPrompt FPrompt;
};

TEST_F(ZeziCommand, ImputedTreeOpensInTheExplorerAndTheWorkbookReadsBack) {
  OpenCells();
  Options.Choices = {{"Number of Threads", "1"}};
  ClickZezi();
  TTreeViewForm* window = nullptr;
  // The wait ends with a window or with a logged message, so a run that fails with an error does
  // not use up the whole 120 seconds. The next assertion tells the two cases apart.
  ASSERT_TRUE(test::ProcessEventsUntil(
      [&] { return (window = NewExplorer(Before)) != nullptr || !Messages().empty(); }, 120000));
  ASSERT_NE(window, nullptr) << Messages() << "row: [" << Options.GetRowText("% SNVs for Identical sequences")
                             << "]";
  // The window can be there before the thread object has been freed, so the thread count is waited
  // for separately.
  ASSERT_TRUE(test::ProcessEventsUntil([] { return TKESTThread::FreeOnTerminateCount() == 0; }, 20000));
  ASSERT_NE(window->CurrentTreeBox(), nullptr);
  std::string newick;
  window->CurrentTreeBox()->GetNewickTree(false, newick);
  // The normal sequence must not be in the final tree, while the cells, here the one named cell40,
  // must be.
  EXPECT_EQ(newick.find("normal"), std::string::npos) << newick;
  EXPECT_NE(newick.find("cell40"), std::string::npos) << newick;
  // The imputed states are labelled beside the cells, not at the inner nodes.
  EXPECT_TRUE(window->CurrentTreeBox()->GetShowCharState());
  EXPECT_TRUE(window->CurrentTreeBox()->ShowTipStatesOnly);
  EXPECT_EQ(NumSingleThreadedMLAnalyses(), 0);
  test::SaveScreenshot(window, "zezi_tree");

  ASSERT_TRUE(fs::exists(Workbook)) << Messages();
  const std::string command =
      "/usr/bin/python3 " + test::DataPath("tumour/read_zezi_sheet.py").string() + " " + Workbook;
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  char buffer[512];
  while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
  // The output is read to its end first, since a script facing a full pipe would never exit. The
  // status is 0 only if the script ended normally with exit code 0.
  ASSERT_EQ(pclose(pipe), 0) << out;
  EXPECT_NE(out.find("sheet ZEZI Results"), std::string::npos) << out;
  EXPECT_NE(out.find("title Imputed Data for 40 cell sequences"), std::string::npos) << out;
  EXPECT_NE(out.find("calls ok"), std::string::npos) << out;
  EXPECT_NE(out.find("legend FP = False Positive|FN = False Negative|MB = Missing Base/Info|- = No Change"),
            std::string::npos)
      << out;
}

// The progress window's Stop button, clicked while the first search runs: the run ends without a message
// and without a window.
TEST_F(ZeziCommand, StopEndsTheRunQuietly) {
  OpenCells();
  Options.Choices = {{"Number of Threads", "1"}};
  ClickZezi();
  TRuntimeProgressDlg* progress = nullptr;
  ASSERT_TRUE(test::ProcessEventsUntil(
      [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
          if (auto* p = qobject_cast<TRuntimeProgressDlg*>(w); p && p->isVisible()) progress = p;
        return progress != nullptr;
      },
      20000))
      << Messages();
  // Drops what was logged up to here, so the count below covers only what follows the click on
  // Stop.
  RecordingUI().Clear();
  RecordingUI().QueueAnswer(mrYes);  // abort
  QTest::mouseClick(progress->StopButton(), Qt::LeftButton);
  ASSERT_TRUE(test::ProcessEventsUntil([] { return TKESTThread::FreeOnTerminateCount() == 0; }, 60000));
  // A window of the stopped run would come in what its end queued.
  QCoreApplication::processEvents();
  EXPECT_EQ(NewExplorer(Before), nullptr);
  int asked = 0;
  for (const auto& s : RecordingUI().Log())
    if (s.Kind != "custom" && s.Kind != "wait") {
      EXPECT_EQ(s.Text, "Do you want to abort the process?") << Messages();
      ++asked;
    }
  // Exactly one question may appear, and the loop above requires every counted entry to be that
  // question. An error message at the end of the run would fail both checks.
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(fs::exists(Workbook));
  EXPECT_EQ(NumSingleThreadedMLAnalyses(), 0);
}

}  // namespace zezi_command_test
}  // namespace kest
