/*
 * Starts outside programs through the application's own launch functions and checks what the
 * progress window shows and what is left once a run ends. The test thread is also the Qt thread,
 * so waiting is done by pumping events until a condition holds or a limit in milliseconds passes.
 * A run reports back through a callback that fills locals of the test, which are read after its
 * finished flag is set. The thread count taken before a launch must be reached again at the end,
 * and the stop tests also require the process tree to vanish.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>

#include <unistd.h>

#include "core/KESTThread.h"
#include "core/ProgramPaths.h"
#include "core/RuntimeProgress.h"
#include "core/UIServices.h"
#include "core/ui/QtTestUI.h"
#include "core/ui/RuntimeProgressDlg.h"
#include "external/ChildProcess.h"
#include "external/IQTreeLink.h"
#include "external/MuscleLink.h"
#include "support/ModalDriver.h"
#include "support/TestSupport.h"

namespace kest {
namespace {
using namespace kest::test;
namespace fs = std::filesystem;

// Gives null while no progress window is visible, which lets callers poll it inside a wait. Hidden
// windows of the same class are passed over.
TRuntimeProgressDlg* ShownProgress() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* p = qobject_cast<TRuntimeProgressDlg*>(w); p && p->isVisible()) return p;
  return nullptr;
}

// Sets an environment variable for the life of the object.
class TEnv {
 public:
  // Keeps the pointer and not a copy of the name, so the name must outlive the object, as a string
  // literal does.
  TEnv(const char* name, const std::string& value) : FName(name) {
    // The old value is copied before setenv, which may invalidate the pointer from getenv. FHad
    // tells a variable that was set to empty text from one that was not set.
    if (const char* v = std::getenv(name)) FOld = v, FHad = true;
    setenv(name, value.c_str(), 1);
  }
  ~TEnv() {
    if (FHad)
      setenv(FName, FOld.c_str(), 1);
    else
      unsetenv(FName);
  }

 private:
  const char* FName;
  std::string FOld;
  bool FHad = false;
};

bool AllGoneWithin(const std::vector<pid_t>& pids, int ms) {
  return ProcessEventsUntil(
      [&] {
        for (pid_t p : pids)
          if (ProcessAlive(p)) return false;
        return true;
      },
      ms);
}

// A run's thread hands its end to the services installed when it ends: it is gone before a test's own
// services go, or it waits on a queue nobody runs and stays counted in the later tests of the program.
bool RunsEnded(int32_t before) {
  // Uses "at most" because threads already counted in before may end during the test too.
  return ProcessEventsUntil([&] { return TKESTThread::FreeOnTerminateCount() <= before; }, 20000);
}

// Starts an alignment, waits for the program and wanted descendants, clicks Stop and confirms.
void StopAlignment(const std::vector<std::string>& rows, size_t descendants) {
  TScriptedQtUI ui;
  const int32_t threads = TKESTThread::FreeOnTerminateCount();
  RecordingUI().Clear();
  // Processes left by earlier tests of this program are not the run's.
  const std::vector<pid_t> earlier = DescendantProcesses(getpid());
  const auto runs = [&] {
    std::vector<pid_t> out;
    for (pid_t p : DescendantProcesses(getpid()))
      if (std::find(earlier.begin(), earlier.end(), p) == earlier.end()) out.push_back(p);
    return out;
  };
  bool finished = false;
  TMuscleAlignment result;
  std::string error;
  ASSERT_TRUE(AlignRowsWithMuscle(
      rows, {}, true, false,
      [&](const TMuscleAlignment& r) {
        result = r;
        finished = true;
      },
      error))
      << error;
  TRuntimeProgressDlg* progress = nullptr;
  std::vector<pid_t> tree;
  ASSERT_TRUE(ProcessEventsUntil(
      [&] {
        progress = ShownProgress();
        tree = runs();
        // The started program is itself in the tree, hence "greater than": 2 descendants need at
        // least three processes, and 0 needs just the program.
        return progress && tree.size() > descendants;
      },
      10000));
  // The answer must be waiting before the click, since the click brings up the confirmation.
  RecordingUI().QueueAnswer(mrYes);
  QTest::mouseClick(progress->StopButton(), Qt::LeftButton);
  EXPECT_TRUE(AllGoneWithin(tree, 2000));
  ASSERT_TRUE(ProcessEventsUntil([&] { return finished; }, 5000));
  EXPECT_TRUE(result.Cancelled);
  EXPECT_EQ(result.ExitCode, kAbortExitCode);
  EXPECT_TRUE(result.Messages.empty()) << result.Messages.front();
  EXPECT_FALSE(result.Success);
  const auto log = RecordingUI().Log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].Text, "Do you want to abort the process?");
  EXPECT_TRUE(RunsEnded(threads));
}

TEST(ExternalRuns, StopEndsASlowProgramAndTheChildThatLeftItsGroup) {
  TEnv exe("KEST_MUSCLE_PATH", DataPath("external/fake_tool.sh").string());
  TEnv mode("FAKE_TOOL_MODE", "slow");
  StopAlignment({"ACGT", "ACGA"}, 2);
}

TEST(ExternalRuns, StopEndsARealMuscleRun) {
  if (GetMuscleExePath().empty()) GTEST_SKIP() << "muscle is not installed";
  // The fixed seed gives the same 300 rows of 300 letters on each run, enough work for Stop to
  // arrive while muscle is busy.
  std::mt19937 random(87);
  std::vector<std::string> rows;
  for (int i = 0; i < 300; ++i) {
    std::string s;
    for (int k = 0; k < 300; ++k) s += "ACGT"[random() % 4];
    rows.push_back(s);
  }
  StopAlignment(rows, 0);
}

TEST(ExternalRuns, TheCommandLinePageShowsAnIqtreeRun) {
  if (GetIQTreeExePath().empty()) GTEST_SKIP() << "iqtree2 is not installed";
  TScriptedQtUI ui;
  const int32_t threads = TKESTThread::FreeOnTerminateCount();
  auto link = std::make_unique<TIQTreeLink>();
  fs::copy_file(DataPath("external/iqtree12.nex"), link->InputAlignment,
                fs::copy_options::overwrite_existing);
  link->Options = {"-bsflag=-bb", "-bsrep=1000", "-seed=1", "-nt=1", "-m=HKY+G"};
  TRuntimeProgress progress;
  bool finished = false;
  std::unique_ptr<TIQTreeLink> done;
  std::string error;
  ASSERT_TRUE(LaunchIQTreeThread(
      std::move(link), progress,
      [&](TIQTreeLinkThread& t) {
        progress.SetThread(nullptr);
        // Takes the link out of the thread, so its exit code can still be read after the callback
        // returns.
        done = t.ReleaseLink();
        finished = true;
      },
      error))
      << error;
  TRuntimeProgressDlg* dlg = nullptr;
  ASSERT_TRUE(ProcessEventsUntil(
      [&] {
        dlg = ShownProgress();
        return dlg && dlg->CommandLineMemo()->toPlainText().contains(
                          QStringLiteral("samples for ultrafast bootstrap"));
      },
      20000));
  EXPECT_EQ(dlg->Pages()->tabText(dlg->Pages()->currentIndex()), QStringLiteral("Command Line Output"));
  const auto shot = Screenshot(*dlg, "iqtree_command_line_page.png");
  EXPECT_TRUE(fs::exists(shot));
  ASSERT_TRUE(ProcessEventsUntil([&] { return finished; }, 30000));
  ASSERT_TRUE(done);
  EXPECT_EQ(done->ExitCode.load(), 0);
  const QString page = dlg->CommandLineMemo()->toPlainText();
  EXPECT_TRUE(page.contains(QStringLiteral("IQ-TREE multicore version")));
  // A missing "Kernel:" gives index -1 and fails here as well, because the first text is known to
  // be present.
  EXPECT_LT(page.indexOf(QStringLiteral("IQ-TREE multicore version")),
            page.indexOf(QStringLiteral("Kernel:")));
  EXPECT_TRUE(RunsEnded(threads));
}

}  // namespace
}  // namespace kest
