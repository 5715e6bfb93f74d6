/*
 * Builds real TKestForm windows, drives them through clicks, dropped files and close requests, and
 * reads back the widgets, the active data and the private files that changed. Questions go to
 * RecordingUI, where a test queues its answer before the action and reads the log after it, while
 * TFakeOpener replaces the loading of data files. Active data, preferences, developer switches and
 * the recent-files list belong to the process rather than to one window, so several tests reset
 * them first or put them back at the end. Some effects arrive through the event loop, which
 * ProcessUntil pumps for a bounded number of rounds.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <filesystem>
#include <functional>
#include <thread>

#include "analysis/ui/DeveloperSettingsDlg.h"
#include "analysis/ui/DisplaySettingsForm.h"
#include "app/KestMainForm.h"
#include "app/ProgramMain.h"
#include "core/AnalysisCodes.h"
#include "core/AppFlags.h"
#include "core/KESTThread.h"
#include "core/PrivateFolder.h"
#include "core/RecentlyUsedFiles.h"
#include "core/RuntimeProgress.h"
#include "core/VersionInfo.h"
#include "core/WebDialogFiles.h"
#include "core/ui/DlgToolbar.h"
#include "core/ui/KestCustomMsgDlg.h"
#include "core/ui/KestWindowInfo.h"
#include "core/ui/QtTestUI.h"
#include "core/ui/RuntimeProgressDlg.h"
#include "shell/ActiveData.h"
#include "shell/GlobalPreferences.h"
#include "shell/OpenDataFile.h"
#include "shell/WindowFactories.h"
#include "support/Screenshot.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

namespace fs = std::filesystem;
using test::RecordingUI;

// Turns the log into "kind: caption" strings, so a custom question captioned Closing Kest reads
// "custom: Closing Kest". Entries of kind "wait" are dropped, since they would upset the exact
// comparisons and the checks for an empty list.
std::vector<std::string> ShownTexts() {
  std::vector<std::string> texts;
  for (const auto& s : RecordingUI().Log())
    if (s.Kind != "wait") texts.push_back(s.Kind + ": " + s.Caption);
  return texts;
}

// Data files open as a tiny stand-in data set.
class TFakeOpener {
 public:
  // Installs itself as the process-wide opener and keeps the one it replaced. The lambda captures
  // this, so the object has to stay where it is for as long as files may be opened; the tests hold
  // it as a local, and the destructor puts the former opener back.
  TFakeOpener()
      : FPrevious(SetDataFileOpener([this](const std::string& name, bool, const TDataFileInfoEvent&) {
          Opened.push_back(name);
          // The former data go first, so a second open replaces the data set instead of adding to
          // it.
          ActiveData().CloseActiveData();
          // The payload is a bare int, because these tests ask whether data are active and not
          // what they hold.
          ActiveData().SetObject(adoSeqData, MakeActiveDataObject(std::make_unique<int>(1)));
          ActiveData().SetActiveDataInfo(name, "title", "", snNucleotide);
          return true;
        })) {}
  ~TFakeOpener() { SetDataFileOpener(FPrevious); }
  // The names exactly as the opener received them, in order of opening, so a test can compare
  // whole paths and counts.
  std::vector<std::string> Opened;

 private:
  TDataFileOpener FPrevious;
};

// Runs the event loop until done() holds or 200 rounds have passed. The 10 ms limit caps the work
// of one round and is no waiting time: with an empty queue a round returns early. Giving up is not
// reported, so a caller checks the awaited state again afterwards. If done() holds at the start,
// no events are processed at all.
void ProcessUntil(const std::function<bool()>& done) {
  for (int i = 0; i < 200 && !done(); ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Writes a one-line file into a temporary directory made from the hint. TFakeOpener does not read
// the content, so the file has to exist but need not hold usable data.
std::filesystem::path DataFile(const char* hint) {
  const auto file = test::MakeTempDir(hint) / "data.kst";
  test::WriteFileBytes(file, "#kest\n");
  return file;
}

TEST(MainForm, FirstStartCreatesTheSettingsAndListsThePreferences) {
  std::error_code ec;
  // The settings must be missing before the window is built, or the check below would pass on a
  // file left by an earlier run. The error_code overload keeps an already missing file from
  // throwing.
  fs::remove(GetPrivateFilePath("Private/Ini/Settings.ini"), ec);
  TKestForm form(QStringList{"kest"});
  EXPECT_TRUE(fs::exists(GetPrivateFilePath("Private/Ini/Settings.ini")));
  QStringList captions;
  for (QAction* a : form.PreferencesPopupMenu()->actions()) {
    EXPECT_TRUE(a->isCheckable());
    captions << a->text();
  }
  // The order is part of the check: another test reaches the reuse preference by its position,
  // index 1.
  const QStringList want = {
      "Main Form: Don't ask for confirmation that I want to exit.",
      "Main Form: Remember to reuse currently active data.",
      "Prototyper: Do not display a warning when using Kest Prototyper.",
      "Alignment Explorer: Do not prompt to use currently selected genetic code.",
      "Text Editor: Do not display a warning when closing the text editor with open files.",
      "Tree Explorer: Do not prompt to compute MP branch lengths.",
      "Global: Allow Kest to collect anonymous usage data.",
      "Prototyper: Do not display a Prototyper mode notification again.",
  };
  EXPECT_EQ(captions, want);
  QStringList menus;
  for (QAction* a : form.menuBar()->actions()) menus << a->text();
  // The texts are compared exactly, with the ampersands that mark the keyboard shortcuts and the
  // trailing space of the help entry.
  EXPECT_EQ(menus, (QStringList{"&File", "Anal&ysis", "&Windows", "&Help "}));
  EXPECT_EQ(form.windowTitle(), QString::fromStdString(ProductLongName()));
  // A prefix check, so whatever follows the build string in the panel is left open.
  EXPECT_TRUE(form.StatusPanelText(0).startsWith("Build #" + QString::fromStdString(GetBuildString())));
  // It starts in prototyper mode on the nucleotide placeholder data, without the recent-files menu.
  EXPECT_TRUE(IsPrototyperMode());
  EXPECT_EQ(ActiveData().DataType(), snNucleotide);
  EXPECT_EQ(form.StatusPanelText(1), "Nucleotide (Non-coding) data specified");
  // The menu entry is hidden rather than removed; switching to analyze mode brings it back, as
  // AnalyzeModeWithDataAsksBeforeClosing shows.
  EXPECT_FALSE(form.RecentFilesMenu()->menuAction()->isVisible());
  // Analysis commands run; those whose analysis is not built are present but disabled.
  ASSERT_NE(form.Action("PairwiseDistanceAction"), nullptr);
  EXPECT_TRUE(form.Action("PairwiseDistanceAction")->isEnabled());
  EXPECT_EQ(form.Action("PairwiseDistanceAction")->text(), "Compute Pairwise Distances...");
  // The prototyper's align commands save the aligners' options.
  ASSERT_NE(form.Action("AlignDnaMuscleAction"), nullptr);
  EXPECT_TRUE(form.Action("AlignDnaMuscleAction")->isEnabled());
}

// Pages unpacked by an older version: one page the program now carries is missing, one is an old text and
// the user's own file lies beside them. Starting the program brings the pages up to date and keeps the file.
TEST(MainForm, StartUpAddsMissingOptionPagesAndRenewsOldOnes) {
  const fs::path pages = GetPrivateFilePath(kWebDialogsFolder);
  {
    // A first manager unpacks the full set of pages, so that the damage done below starts from a
    // complete folder. Its scope ends before the window is built.
    TWebDialogFilesManager first;
    ASSERT_TRUE(first.CheckWebDialogFiles()) << first.LastError;
  }
  fs::remove(pages / "align_edit_welcome.html");
  test::WriteFileBytes(pages / "tree_options_tree.html", "<html>old</html>");
  test::WriteFileBytes(pages / "notes.txt", "mine");
  // The stamp is overwritten as well, so the folder no longer carries the one that the first
  // manager left.
  test::WriteFileBytes(GetPrivateFilePath(kWebDialogsStampFile), "an older archive");
  {
    TKestForm form(QStringList{"kest"});
    // Lets the window's background checks finish while it still exists; otherwise the file checks
    // below could run ahead of them.
    form.WaitForBackgroundChecks();
  }
  EXPECT_TRUE(fs::exists(pages / "align_edit_welcome.html"));
  // Compares with the old text alone, so the page's real content may change without touching this
  // test.
  EXPECT_NE(test::ReadFileBytes(pages / "tree_options_tree.html"), "<html>old</html>");
  EXPECT_EQ(test::ReadFileBytes(pages / "notes.txt"), "mine");
}

// The first panel keeps 275 pixels and the second takes the rest, less a margin of under 60. At a
// width of 900 the second may measure 566 to 625 pixels, at 620 it may measure 286 to 345.
TEST(MainForm, StatusBarPanelsFollowTheWindowWidth) {
  TKestForm form(QStringList{"kest"});
  form.show();
  // The widths go down and then up, so the second panel has to shrink as well as grow.
  for (int w : {900, 620, 1200}) {
    form.resize(w, 500);
    QApplication::processEvents();
    // If a minimum size kept the window from taking the width, the sums below would be worked out
    // from the wrong number, so the test stops here.
    ASSERT_EQ(form.width(), w);
    EXPECT_EQ(form.findChild<QLabel*>("StatusPanel0")->width(), 275);
    const int second = form.findChild<QLabel*>("StatusPanel1")->width();
    EXPECT_LE(second, w - 275);
    EXPECT_GT(second, w - 275 - 60);
  }
}

TEST(MainForm, ClickingAPreferenceFlipsIt) {
  TKestForm form(QStringList{"kest"});
  QAction* remember = form.PreferencesPopupMenu()->actions().at(1);
  // The entry is fetched by position; this makes sure it is the wanted preference before it is
  // triggered.
  ASSERT_EQ(remember->text(), kPrefRememberReuseData);
  // The click flips the value, so the test needs to start from off. A value left on by another
  // test would be switched off instead.
  ASSERT_FALSE(PreferencesMenu().Item(1).Checked);
  remember->trigger();
  // The flip may be handled after trigger() has returned, hence the pumping before the value is
  // read.
  ProcessUntil([] { return PreferencesMenu().Item(1).Checked; });
  EXPECT_TRUE(PreferencesMenu().Item(1).Checked);
  // Looks the entry up again instead of using the old pointer, so the check also holds if the menu
  // was rebuilt by the flip.
  EXPECT_TRUE(form.PreferencesPopupMenu()->actions().at(1)->isChecked());
  // Preferences outlive the window. Without this reset, later tests would start with the
  // preference on.
  SetGlobalPreference(kPrefRememberReuseData, false, "False");
}

TEST(MainForm, ClosingInPrototyperModeAsksNothing) {
  TKestForm form(QStringList{"kest"});
  form.show();
  // Cleared after the window is up, so that messages from start-up do not count as questions about
  // closing.
  RecordingUI().Clear();
  // Here the close goes through at once. With data in analyze mode the same call returns false and
  // the question follows from the event loop.
  EXPECT_TRUE(form.close());
  // One more round, so that a question put off to the event loop would still reach the log before
  // it is checked.
  QCoreApplication::processEvents();
  EXPECT_TRUE(ShownTexts().empty());
}

TEST(MainForm, AnalyzeModeWithDataAsksBeforeClosing) {
  TKestForm form(QStringList{"kest"});
  form.show();
  form.AnalyzeBtnClick();
  EXPECT_FALSE(IsPrototyperMode());
  // Leaving prototyper mode drops the placeholder data, so the test has to open a file to have
  // something the window would ask about.
  EXPECT_FALSE(ActiveData().HasActiveData());
  EXPECT_TRUE(form.RecentFilesMenu()->menuAction()->isVisible());
  TFakeOpener opener;
  ASSERT_TRUE(ActiveData().OpenFileByExtension(DataFile("close").string()));
  ASSERT_TRUE(ActiveData().HasActiveData());

  // No: the program stays, with its data.
  RecordingUI().Clear();
  // The answer is queued before the close, because the question takes it from the queue when it
  // comes up.
  RecordingUI().QueueAnswer(mrNo);
  // The return value says that this close request was refused, not what the user answered. The
  // question comes later, and close() returns false for the Yes below too.
  EXPECT_FALSE(form.close());
  ProcessUntil([] { return !RecordingUI().Log().empty(); });
  // A further round lets the window act on the answer. The log fills when the question is asked,
  // which is before the answer has had its effect.
  QCoreApplication::processEvents();
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(ShownTexts(), std::vector<std::string>{"custom: Closing Kest"});
  EXPECT_TRUE(ActiveData().HasActiveData());

  // Yes: the data close and so does the window.
  RecordingUI().Clear();
  RecordingUI().QueueAnswer(mrYes);
  EXPECT_FALSE(form.close());
  // After a Yes the window closes by itself from the event loop, so the test waits for it to
  // vanish instead of calling close() again.
  ProcessUntil([&form] { return !form.isVisible(); });
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(ShownTexts(), std::vector<std::string>{"custom: Closing Kest"});
  EXPECT_FALSE(ActiveData().HasActiveData());
}

TEST(MainForm, RememberedExitAnswerClosesWithoutAsking) {
  TKestForm form(QStringList{"kest"});
  form.show();
  form.AnalyzeBtnClick();
  TFakeOpener opener;
  ASSERT_TRUE(ActiveData().OpenFileByExtension(DataFile("close2").string()));
  // With this preference on, the window closes with active data and no question. No answer is
  // queued, as none should be needed.
  SetGlobalPreference(kPrefDontAskToExit, true, "True");
  RecordingUI().Clear();
  // The result is left unchecked: whether the window closes at once or from the event loop is open
  // here, and what counts is that it goes without a message.
  form.close();
  ProcessUntil([&form] { return !form.isVisible(); });
  EXPECT_FALSE(form.isVisible());
  EXPECT_TRUE(ShownTexts().empty());
  // Back to asking; otherwise the later tests that expect the closing question would see none.
  SetGlobalPreference(kPrefDontAskToExit, false, "False");
}

TEST(MainForm, CloseIsRefusedWhileACalculationRuns) {
  TKestForm form(QStringList{"kest"});
  form.show();
  form.AnalyzeBtnClick();
  // Setting the public counter makes the window see one running calculation without starting a
  // thread or a progress window.
  form.RunningProgressCount = 1;
  RecordingUI().Clear();
  RecordingUI().QueueAnswer(mrNo);
  EXPECT_FALSE(form.close());
  ProcessUntil([] { return !RecordingUI().Log().empty(); });
  EXPECT_TRUE(form.isVisible());
  // This question is logged with the kind "dialog", while the question about active data is a
  // "custom" one. No file was opened here, so that second question does not come up.
  EXPECT_EQ(ShownTexts(), std::vector<std::string>{"dialog: Confirm cancel calculation"});
  // Asked once: the next close goes through.
  EXPECT_TRUE(form.close());
}

// A run's completion handler refers to the main window: the window's services go only once every run has
// ended with its handler, while the window is still there.
TEST(MainForm, ItsServicesGoOnlyAfterEveryRunHasEnded) {
  // Spins until it is told to terminate and has no end of its own. Its handler therefore runs only
  // if something stops the thread, which here must be ReleaseMainWindowServices.
  class TRun : public TKESTThread {
   protected:
    void Execute() override {
      while (!Terminated()) std::this_thread::yield();
    }
  };
  // The count covers the whole process, so the test compares with its value at the start instead
  // of with zero.
  const int32_t before = TKESTThread::FreeOnTerminateCount();
  bool ended = false;
  {
    TKestForm form(QStringList{"kest"});
    QPointer<TKestForm> alive(&form);
    auto run = std::make_unique<TRun>();
    // The QPointer turns null once the window is destroyed. So ended becomes true only if the
    // handler ran and the window still existed at that moment; either failure leaves it false.
    run->OnTerminate = [&ended, alive](TKESTThread&) { ended = !alive.isNull(); };
    ASSERT_TRUE(TKESTThread::StartFreeOnTerminate(std::move(run)));
    ReleaseMainWindowServices();
    // Checked without pumping events in between: the release has to wait for the thread and its
    // handler before it returns.
    EXPECT_TRUE(ended);
    EXPECT_EQ(TKESTThread::FreeOnTerminateCount(), before);
    // A run left behind would outlive this test's locals.
    TKESTThread::StopRunning();
  }
}

TEST(MainForm, DroppedFilesOpenOnlyTheFirst) {
  // Earlier tests of this program may have remembered files of their own.
  std::filesystem::remove(GetPrivateFilePath(kMainMruFile));
  TKestForm form(QStringList{"kest"});
  form.AnalyzeBtnClick();
  TFakeOpener opener;
  const auto dir = test::MakeTempDir("drop");
  test::WriteFileBytes(dir / "a.kst", "#kest\n");
  test::WriteFileBytes(dir / "b.kst", "#kest\n");
  form.FormDropFiles(
      {QString::fromStdString((dir / "a.kst").string()), QString::fromStdString((dir / "b.kst").string())});
  // Two paths were dropped, and the opener must have seen the first one alone, with its full path.
  EXPECT_EQ(opener.Opened, std::vector<std::string>{(dir / "a.kst").string()});
  // The opened file is remembered in the recent files menu.
  ASSERT_EQ(form.RecentFilesMenu()->actions().size(), 1);
  EXPECT_EQ(form.RecentFilesMenu()->actions().at(0)->text().toStdString(), (dir / "a.kst").string());
  form.FormDropFiles({QString::fromStdString((dir / "missing.kst").string())});
  // The count stays at one because a path without a file does not reach the opener.
  EXPECT_EQ(opener.Opened.size(), 1u);
}

TEST(MainForm, TheRecentFilesAreSavedAsTheyChange) {
  const std::string storage = GetPrivateFilePath(kMainMruFile);
  std::filesystem::remove(storage);
  TKestForm form(QStringList{"kest"});
  form.AnalyzeBtnClick();
  TFakeOpener opener;
  const auto dir = test::MakeTempDir("recent");
  const std::string a = (dir / "a.kst").string(), b = (dir / "b.kst").string();
  test::WriteFileBytes(a, "#kest\n");
  test::WriteFileBytes(b, "#kest\n");
  // Written while the window lives: a crash before the exit keeps them.
  form.FormDropFiles({QString::fromStdString(a)});
  form.FormDropFiles({QString::fromStdString(b)});
  // The bytes are compared as stored: oldest file first, with a carriage return and line feed
  // after each path, the last one included.
  EXPECT_EQ(test::ReadFileBytes(storage), a + "\r\n" + b + "\r\n");
  // A missing file leaves the menu and the stored list at once.
  std::filesystem::remove(a);
  ASSERT_EQ(form.RecentFilesMenu()->actions().size(), 2);
  // Entry 0 is the first file, as the menu follows the stored order. Choosing it after its file
  // has gone drops the entry instead of opening anything.
  form.RecentFilesMenu()->actions().at(0)->trigger();
  EXPECT_EQ(test::ReadFileBytes(storage), b + "\r\n");
  std::filesystem::remove(b);
  // The menu now holds one entry, so the second file has moved up to position 0.
  form.RecentFilesMenu()->actions().at(0)->trigger();
  // When the last entry goes, the storage file is deleted; an empty file is not left behind.
  EXPECT_FALSE(std::filesystem::exists(storage));
}

TEST(MainForm, DefaultFonts) {
  QWidget window;
  // Shown before the fonts are applied, so the test covers a window that already exists at that
  // time.
  window.show();
  ApplyDefaultFonts();
  EXPECT_EQ(window.font().pointSize(), 9);
  EXPECT_EQ(window.palette().color(QPalette::WindowText), QColor(0x33, 0x33, 0x33));
  // Menus have a font of their own, registered under the class name, so it is asked for separately
  // from the window's.
  const QFont menu = QApplication::font("QMenu");
  EXPECT_EQ(menu.pointSize(), 10);
  EXPECT_TRUE(menu.bold());
}

}  // namespace
}  // namespace kest

namespace kest {
namespace {

TEST(MainFormTray, WindowsJoinAndLeaveTheTrayAndTheWindowsMenu) {
  TKestForm form(QStringList{"kest"});
  auto result = std::make_unique<QWidget>();
  result->setWindowTitle("Results of a run");
  // The notice is a free function that does not name the main window; the form built above has to
  // pick it up by itself.
  NotifyWindowOpened(result.get());
  ASSERT_NE(form.FindTrayButton(result.get()), nullptr);
  // An ordinary result window goes to the pinups toolbar, while progress windows go to the tray
  // toolbar.
  EXPECT_EQ(form.FindTrayButton(result.get())->parentWidget(), static_cast<QWidget*>(form.PinupsToolbar()));
  QStringList items;
  for (QAction* a : form.WindowsMenu()->actions()) items << a->text();
  EXPECT_EQ(items, QStringList{"Results of a run"});
  // A second notice only refreshes the text.
  result->setWindowTitle("Results, renamed");
  NotifyWindowOpened(result.get());
  EXPECT_EQ(form.FindTrayButton(result.get())->text(), "Results, renamed");
  NotifyWindowClosed(result.get());
  EXPECT_EQ(form.FindTrayButton(result.get()), nullptr);
  EXPECT_TRUE(form.WindowsMenu()->actions().isEmpty());
  // A window without a title gets no button; a destroyed window loses its own.
  QWidget untitled;
  NotifyWindowOpened(&untitled);
  EXPECT_EQ(form.FindTrayButton(&untitled), nullptr);
  NotifyWindowOpened(result.get());
  // Destroyed without a closing notice. The pointer can no longer be looked up, so the empty
  // Windows menu has to show that the entry went.
  result.reset();
  EXPECT_TRUE(form.WindowsMenu()->actions().isEmpty());
}

TEST(MainFormTray, ProgressWindowsCountAsRunningCalculations) {
  TKestForm form(QStringList{"kest"});
  // Declared before the dialogs that refer to them, so they are destroyed after them.
  TRuntimeProgress first, second;
  auto a = std::make_unique<TRuntimeProgressDlg>(first);
  auto b = std::make_unique<TRuntimeProgressDlg>(second);
  WindowTray().AddWindowToTray(a.get(), false);
  WindowTray().AddWindowToTray(b.get(), false);
  // Adding a progress window raises the same counter that makes the main window refuse to close.
  EXPECT_EQ(form.RunningProgressCount, 2);
  EXPECT_EQ(form.FindTrayButton(a.get())->parentWidget(), static_cast<QWidget*>(form.TrayToolbar()));
  WindowTray().RemoveWindowFromTray(a.get());
  EXPECT_EQ(form.RunningProgressCount, 1);
  // Removing it again changes nothing; a window that goes without notice still stops counting.
  WindowTray().RemoveWindowFromTray(a.get());
  EXPECT_EQ(form.RunningProgressCount, 1);
  // Deleting the dialog must lower the counter as well, or the main window would go on treating a
  // calculation as running.
  b.reset();
  EXPECT_EQ(form.RunningProgressCount, 0);
}

}  // namespace
}  // namespace kest

namespace kest {
namespace {

// The Qt services with the real custom question dialog; other messages are recorded.
class TRealQuestionUI : public test::TScriptedQtUI {
 public:
  int CustomMessageDlg(TCustomMsgRequest& request) override {
    // Naming the base class passes over the scripted override, so the real dialog comes up for
    // this one kind of message.
    return TQtUIServices::CustomMessageDlg(request);
  }
};

// Once the dialog is up, looks at it and clicks the button of the action.
void ClickWhenShown(QDialog* dlg, QToolBar* toolbar, QAction* action, std::function<void()> look) {
  // Has to be called before the action that opens the dialog, as the test cannot click while the
  // dialog is up. The timer belongs to the dialog and fires every 5 ms until it sees the dialog on
  // screen.
  auto* timer = new QTimer(dlg);
  // Captures by value, because this function has returned by the time the timer fires. What look
  // itself captures by reference is the caller's to keep alive until the dialog is done.
  QObject::connect(timer, &QTimer::timeout, dlg, [=] {
    if (!dlg->isVisible()) return;
    // Stopped before look and the click, since either may process events, and a second firing
    // would click twice.
    timer->stop();
    timer->deleteLater();
    if (look) look();
    // Clicks the widget that the toolbar made for the action instead of triggering the action, so
    // the button itself is tested.
    QTest::mouseClick(toolbar->widgetForAction(action), Qt::LeftButton);
  });
  timer->start(5);
}

TEST(MainFormWindows, TheCloseQuestionIsTheSharedDialog) {
  TRealQuestionUI ui;
  TKestForm form(QStringList{"kest"});
  form.show();
  form.AnalyzeBtnClick();
  TFakeOpener opener;
  ASSERT_TRUE(ActiveData().OpenFileByExtension(DataFile("close_dialog").string()));
  TKestCustomMsgDlg* dlg = form.CustomMsgDlg();
  ASSERT_NE(dlg, nullptr);
  // The window's dialog and the globally reachable one are the same object, so other callers show
  // this dialog too.
  EXPECT_EQ(KestCustomMsgDlg(), dlg);
  EXPECT_EQ(dlg->parentWidget(), &form);

  // Cancel: the window stays, with its data.
  QString label;
  // Start at -1 because two of the expected values are 0: with zeros here the checks would pass
  // even if the dialog had never been seen.
  int okPicture = -1, cancelPicture = -1, icon = -1;
  // The values are taken while the dialog is up and checked after it has closed.
  ClickWhenShown(dlg, dlg->ToolBar1(), dlg->CancelAction(), [&] {
    label = dlg->MsgLabel()->text();
    okPicture = DlgImageIndex(dlg->OkAction());
    cancelPicture = DlgImageIndex(dlg->CancelAction());
    icon = dlg->IconIndex();
    test::SaveScreenshot(dlg, "close_question");
  });
  EXPECT_FALSE(form.close());
  // Both conditions are needed: the label is filled shortly before the click, and the dialog is
  // also invisible before it first appears.
  ProcessUntil([&] { return !label.isEmpty() && !dlg->isVisible(); });
  QCoreApplication::processEvents();
  // The dialog puts a space in front of the question's text.
  EXPECT_EQ(label, QString(" ") + kCloseQuestion);
  EXPECT_EQ(okPicture, 11);
  EXPECT_EQ(cancelPicture, 0);
  EXPECT_EQ(icon, 0);
  EXPECT_EQ(dlg->windowTitle(), "Closing Kest");
  EXPECT_TRUE(form.isVisible());
  EXPECT_TRUE(ActiveData().HasActiveData());

  // OK: the data close and so does the window.
  ClickWhenShown(dlg, dlg->ToolBar1(), dlg->OkAction(), nullptr);
  EXPECT_FALSE(form.close());
  ProcessUntil([&form] { return !form.isVisible(); });
  EXPECT_FALSE(form.isVisible());
  EXPECT_FALSE(ActiveData().HasActiveData());
}

// Searches by object name, so a changed caption does not matter, and returns null if no entry
// matches. The File menu itself has to exist, as its pointer is used unchecked.
QAction* FileMenuAction(TKestForm& form, const QString& name) {
  for (QAction* a : form.findChild<QMenu*>(QStringLiteral("FileMenu"))->actions())
    if (a->objectName() == name) return a;
  return nullptr;
}

TEST(MainFormWindows, DeveloperSettingsFromTheFileMenu) {
  // The switches belong to the process. They are set to their defaults here and again at the end,
  // so neither earlier nor later tests are affected.
  SetDeveloperSwitches(TDeveloperSwitches{});
  TKestForm form(QStringList{"kest"});
  form.show();
  EXPECT_FALSE(form.DeveloperLabel()->isVisible());
  EXPECT_FALSE(form.IQTreeBtn()->isVisible());
  EXPECT_FALSE(form.Action("TobrelAction")->isVisible());
  QAction* open = FileMenuAction(form, "DevSettingsAction");
  ASSERT_NE(open, nullptr);
  ASSERT_TRUE(open->isEnabled());
  open->trigger();
  TDeveloperSettingsDlg* dlg = form.DeveloperSettingsWindow();
  ASSERT_NE(dlg, nullptr);
  ASSERT_TRUE(dlg->isVisible());
  EXPECT_EQ(dlg->parentWidget(), &form);
  EXPECT_EQ(dlg->findChildren<QGroupBox*>().size(), 2);
  // Showing it changes nothing.
  const TDeveloperSwitches shown = DeveloperSwitches();
  // At the defaults three of these switches are off and UseMeanBcl is on; opening the window must
  // leave all four alone.
  EXPECT_FALSE(shown.Developer || shown.IQTreeEnabled || shown.Subsampling || !shown.UseMeanBcl);
  EXPECT_FALSE(form.DeveloperLabel()->isVisible());

  // A choice in the combo box takes effect at once, with no confirming button.
  test::ChooseWithKeys(dlg->IsDeveloperComboBx(), "True");
  EXPECT_TRUE(IsDeveloper());
  EXPECT_TRUE(form.DeveloperLabel()->isVisible());
  EXPECT_TRUE(form.SetIsDeveloperBtn()->isVisible());
  // This button turns developer mode off but leaves the label on screen with the text for OFF. The
  // choice of False in the combo box further down is what hides both the label and the button.
  QTest::mouseClick(form.SetIsDeveloperBtn(), Qt::LeftButton);
  EXPECT_FALSE(IsDeveloper());
  EXPECT_TRUE(form.DeveloperLabel()->text().endsWith("Dev mode OFF"));
  EXPECT_EQ(form.DeveloperLabel()->alignment(), Qt::AlignCenter);
  EXPECT_EQ(form.DeveloperLabel()->styleSheet(), "color: #800000;");
  test::ChooseWithKeys(dlg->IsDeveloperComboBx(), "False");
  EXPECT_FALSE(form.DeveloperLabel()->isVisible());
  EXPECT_FALSE(form.SetIsDeveloperBtn()->isVisible());

  test::ChooseWithKeys(dlg->TobrelComboBx(), "True");
  EXPECT_TRUE(form.Action("TobrelAction")->isVisible());
  test::ChooseWithKeys(dlg->IQTreeComboBox(), "True");
  EXPECT_TRUE(IsIQTreeEnabled());
  // The switch is already on, yet the main window's button appears only after the dialog has been
  // closed. The Tobrel action above shows up right away.
  EXPECT_FALSE(form.IQTreeBtn()->isVisible());
  QTest::mouseClick(dlg->ToolBar1()->widgetForAction(dlg->CloseAction()), Qt::LeftButton);
  EXPECT_TRUE(form.IQTreeBtn()->isVisible());
  EXPECT_TRUE(form.IQTreeBtn()->isEnabled());
  // One window per run.
  open->trigger();
  EXPECT_EQ(form.DeveloperSettingsWindow(), dlg);
  EXPECT_EQ(dlg->IQTreeComboBox()->currentText(), "True");
  SetDeveloperSwitches(TDeveloperSwitches{});
}

TEST(MainFormWindows, DisplaySettingsFromTheFileMenu) {
  TKestForm form(QStringList{"kest"});
  // Made with the shared windows at start-up.
  EXPECT_EQ(form.DisplaySettingsWindow(), nullptr);
  const std::vector<std::string> made = CreateSharedWindows();
  EXPECT_NE(std::find(made.begin(), made.end(), "TDisplaySettingsForm"), made.end());
  ASSERT_NE(form.DisplaySettingsWindow(), nullptr);
  form.show();
  EXPECT_FALSE(form.UseLargeIconSize());
  EXPECT_TRUE(form.StretchIcons());
  EXPECT_TRUE(form.ProportionalIcons());
  QAction* open = FileMenuAction(form, "DisplaySettingsAction");
  ASSERT_NE(open, nullptr);
  open->trigger();
  TDisplaySettingsForm* settings = form.DisplaySettingsWindow();
  ASSERT_TRUE(settings->isVisible());
  EXPECT_TRUE(settings->DefaultImagesBtn()->isChecked());

  // Large comes first and the default second, so the second round also proves that everything
  // returns. Pinup buttons go from 120 to 60, tray buttons from 94 to 47 and the top icons from 48
  // to 32.
  const struct {
    QRadioButton* Button;
    bool Large;
    int Pinups, Tray, TopIcon;
  } clicks[] = {{settings->LargeImagesBtn(), true, 120, 94, 48},
                {settings->DefaultImagesBtn(), false, 60, 47, 32}};
  for (const auto& c : clicks) {
    SCOPED_TRACE(c.Button->text().toStdString());
    test::ClickMark(c.Button);
    EXPECT_EQ(form.UseLargeIconSize(), c.Large);
    // The two main toolbars keep a button width of 72 in both sizes; only their pictures change.
    EXPECT_EQ(TKestForm::ToolbarButtonWidth(form.MainToolbar()), 72);
    EXPECT_EQ(TKestForm::ToolbarButtonWidth(form.BottomToolbar()), 72);
    EXPECT_EQ(TKestForm::ToolbarButtonWidth(form.PinupsToolbar()), c.Pinups);
    EXPECT_EQ(TKestForm::ToolbarButtonWidth(form.TrayToolbar()), c.Tray);
    EXPECT_EQ(form.MainToolbar()->iconSize().width(), c.TopIcon);
    EXPECT_GE(form.MainToolbar()->findChild<QToolButton*>(QStringLiteral("AlignBtn"))->minimumWidth(), 72);
    // Each button shows its picture from the named list of the chosen size, and its hovered one from the
    // hover list.
    const auto list = [&](const char* name) -> const TImageList& { return form.Images().List(name); };
    const struct {
      const char* Button;
      const char* Normal;
      const char* Hover;
      int Index, Side;
    } pictures[] = {
        {"AlignBtn", c.Large ? "TopToolbarLarge" : "TopToolbarImages",
         c.Large ? "TopToolbarHoverLarge" : "TopToolbarHoverImages", 0, c.Large ? 48 : 32},
        {"DiagnoseBtn", c.Large ? "TopToolbarLarge" : "TopToolbarImages",
         c.Large ? "TopToolbarHoverLarge" : "TopToolbarHoverImages", 11, c.Large ? 48 : 32},
        {"HelpBtn", c.Large ? "BottomToolbarLargeImages" : "BottomToolbarDefaultImages",
         c.Large ? "BottomToolbarLargeHoverImages" : "BottomToolbarHoverImages", 0, c.Large ? 36 : 24},
        {"PreferencesBtn", c.Large ? "BottomToolbarLargeImages" : "BottomToolbarDefaultImages",
         c.Large ? "BottomToolbarLargeHoverImages" : "BottomToolbarHoverImages", 7, c.Large ? 36 : 24},
    };
    for (const auto& p : pictures) {
      SCOPED_TRACE(p.Button);
      auto* b = form.findChild<QToolButton*>(QString::fromLatin1(p.Button));
      ASSERT_NE(b, nullptr);
      const QSize size(p.Side, p.Side);
      EXPECT_EQ(list(p.Normal).Size(), size);
      EXPECT_EQ(b->iconSize(), size);
      // Asked for at the list's own size, so no scaling gets in the way and the images can be
      // compared pixel by pixel.
      EXPECT_EQ(b->icon().pixmap(size).toImage(), list(p.Normal).Image(p.Index).toImage());
      EXPECT_EQ(b->icon().pixmap(size, QIcon::Active).toImage(), list(p.Hover).Image(p.Index).toImage());
      // Were the two lists alike, the hover check above would prove nothing.
      EXPECT_NE(list(p.Normal).Image(p.Index).toImage(), list(p.Hover).Image(p.Index).toImage());
    }
    auto* analyze = form.findChild<QPushButton*>(QStringLiteral("AnalyzeBtn"));
    const TImageList& modes = list(c.Large ? "RunModeImages2" : "RunModeImages");
    EXPECT_EQ(analyze->iconSize(), modes.Size());
    // The window is in prototype mode: the Analyze button rests on its idle picture.
    EXPECT_EQ(analyze->icon().pixmap(modes.Size()).toImage(), modes.Image(rmAnalyzeIdle).toImage());
    auto* quarvest = form.findChild<QToolButton*>(QStringLiteral("QuarvestBtn"));
    EXPECT_EQ(quarvest->iconSize(), list(c.Large ? "ThirdPartyIcons2" : "ThirdPartyIcons").Size());
  }
  // The Scaled flag reaches the eleven toolbar lists and no other.
  form.SetScaledImages(true);
  int scaled = 0;
  // IsScaled gives a bool, which adds 0 or 1 to the sum.
  for (const QString& name : form.Images().Names()) scaled += form.Images().IsScaled(name);
  EXPECT_EQ(scaled, 11);
  EXPECT_TRUE(form.Images().IsScaled("PinupImagesHot"));
  EXPECT_FALSE(form.Images().IsScaled("TrayIconHot"));
  form.SetScaledImages(false);
  // Up to here the pinup buttons had their own width of 60. With the proportional option off they
  // take the common width, so after one step down both that width and the pinup buttons measure
  // 71.
  test::ClickMark(settings->ProportionalCbox());
  EXPECT_FALSE(form.ProportionalIcons());
  settings->SpinEdit1()->setFocus();
  QTest::keyClick(settings->SpinEdit1(), Qt::Key_Down);
  EXPECT_EQ(form.ButtonWidth(), 71);
  EXPECT_EQ(TKestForm::ToolbarButtonWidth(form.PinupsToolbar()), 71);
  QTest::mouseClick(settings->Button1(), Qt::LeftButton);
  EXPECT_FALSE(settings->isVisible());
}

}  // namespace
}  // namespace kest
