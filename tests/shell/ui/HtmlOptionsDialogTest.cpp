// The HTML options window driven by real clicks on its buttons, with the program's option pages in Qt
// WebEngine.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTcpServer>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "WebTestSupport.h"
#include "app/ImageForm.h"
#include "core/HelpBrowser.h"
#include "core/HelpFiles.h"
#include "core/KestErrors.h"
#include "core/OptionsPageScript.h"
#include "core/SafeText.h"
#include "core/ui/DlgToolbar.h"
#include "core/ui/PleaseWaitDlg.h"
#include "shell/WindowFactories.h"
#include "shell/ui/web/HtmlOptionsDialog.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

namespace fs = std::filesystem;
using test::RunInPage;

constexpr const char* kTreePage = "Private/OptionsDialogs/kest_web_dialogs/tree_options_tree.html";

// Gives each test its own window and an emptied message record. Most tests load a page, wait for
// its copy to finish loading, click a toolbar button and wait for the page's replies, which arrive
// asynchronously.
class HtmlOptionsDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KEST_NEEDS_BROWSER();
    Folder = test::WebDialogsFolder();
    test::RecordingUI().Clear();
    Dialog = std::make_unique<THtmlOptionsDialog>();
  }
  // Destroying the window also deletes the page copies it wrote. A test that has already reset the
  // pointer loses nothing here.
  void TearDown() override { Dialog.reset(); }

  // Waits until the window shows the copy loaded last, with its scripts run.
  bool WaitForCopy() {
    return test::PumpUntil([&] {
      QWebEngineView* view = Dialog->Chromium1();
      if (!view || Dialog->TempFiles.empty()) return false;
      // The address is compared first because the page loaded before may still be on show with its
      // state already complete; on its own, that state would end the wait too early.
      return view->url().toLocalFile().toStdString() == Dialog->TempFiles.back() &&
             RunInPage(view->page(), QStringLiteral("document.readyState")) == QLatin1String("complete");
    });
  }
  QString InPage(const QString& script) { return RunInPage(Dialog->Chromium1()->page(), script); }
  // Clicks the button that the toolbar made for the action instead of triggering the action, so a
  // hidden or disabled button would be noticed. The assertion leaves only this helper, not the
  // test that called it.
  void Click(QAction* action) {
    QWidget* button = Dialog->ToolBar1()->widgetForAction(action);
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
  }
  // Waits for the window to handle n more replies of the page.
  bool WaitForReplies(QSignalSpy& spy, int n) {
    // The count runs from the creation of the spy, so callers pass a running total: a test that
    // has waited for 1 reply and expects two more asks for 3.
    return test::PumpUntil([&] { return spy.count() >= n; });
  }
  // Sets the procedure name that OK will need, loads the page with the given script and returns
  // once its scripts have run. The last three arguments are the width, the height and the help
  // context.
  void LoadTreePage(const std::string& script) {
    Dialog->DomProcedureName = "visitdomproc-treeoptions";
    Dialog->LoadHtmlPage(kTreePage, script, "Tree Drawing Options", 350, 580, 5508);
    ASSERT_TRUE(WaitForCopy());
  }

  std::string Folder;
  std::unique_ptr<THtmlOptionsDialog> Dialog;
};

TEST_F(HtmlOptionsDialogTest, EachLoadWritesACopyBesideThePageAndTheWindowDeletesThemAll) {
  const std::string script = TOptionsPageScript().Val("tree_options_rect_width", "777").Text();
  LoadTreePage(script);
  EXPECT_EQ(InPage(QStringLiteral("document.getElementById('tree_options_rect_width').value")), "777");
  EXPECT_TRUE(Dialog->isVisible());
  EXPECT_EQ(Dialog->windowTitle(), "Tree Drawing Options");
  EXPECT_EQ(Dialog->OptionsDlgStatusBar()->currentMessage(), "Ready");
  // The second load does not replace the first file: both copies stay on disk until the window is
  // destroyed.
  LoadTreePage(TOptionsPageScript().Val("tree_options_rect_width", "888").Text());
  EXPECT_EQ(InPage(QStringLiteral("document.getElementById('tree_options_rect_width').value")), "888");
  // Numbered past the copies that other windows of the program still show.
  const std::vector<std::string> copies = Dialog->TempFiles;
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_NE(copies[0], copies[1]);
  for (const auto& c : copies) {
    EXPECT_EQ(c.rfind(Folder + "tree_options_tree-", 0), 0u) << c;
    EXPECT_EQ(fs::path(c).extension(), ".html") << c;
    EXPECT_TRUE(fs::exists(c)) << c;
  }
  // The script is written into the file itself. The start of the first script is sought in the
  // second copy, so the 20 characters must end before the value, which differs between the two.
  EXPECT_NE(test::ReadFileBytes(copies[1]).find(script.substr(0, 20)), std::string::npos);
  // A copy that cannot be deleted (here a folder with a file in it) is passed over.
  const fs::path stuck = fs::path(Folder) / "stuck";
  fs::create_directories(stuck);
  test::WriteFileBytes(stuck / "f", "x");
  // Placed ahead of the real copies, so that a front-to-back deletion giving up at the first
  // failure would leave them behind and fail the checks below.
  Dialog->TempFiles.insert(Dialog->TempFiles.begin(), stuck.string());
  Dialog.reset();
  for (const auto& c : copies) EXPECT_FALSE(fs::exists(c)) << c;
  EXPECT_TRUE(fs::exists(stuck));
  fs::remove_all(stuck);
  // Only the copies go; the page they were made from must remain for the next load.
  EXPECT_TRUE(fs::exists(Folder + "tree_options_tree.html"));
}

TEST_F(HtmlOptionsDialogTest, TheScriptTakesTheFirstPlaceholderInAnyLetterCase) {
  const std::string page = "Private/OptionsDialogs/kest_web_dialogs/placeholders.html";
  // Each placeholder is a JavaScript comment, so the one left in place does nothing. The counter
  // starts at 0 above the first one and shows how often the script was inserted and run.
  test::WriteFileBytes(Folder + "placeholders.html",
                       "<html><body><script>window.kestRuns = 0;\n//kest_js_template_placeholder\n</script>"
                       "<script>\n//KEST_JS_TEMPLATE_PLACEHOLDER\n</script></body></html>");
  Dialog->LoadHtmlPage(page, "window.kestRuns += 1;", "P", 300, 300, 0);
  ASSERT_TRUE(WaitForCopy());
  // A result of 2 would mean that both placeholders were replaced, 0 that neither was.
  EXPECT_EQ(InPage(QStringLiteral("String(window.kestRuns)")), "1");
  const std::string copy = test::ReadFileBytes(Dialog->TempFiles.back());
  EXPECT_EQ(copy.find("//kest_js_template_placeholder"), std::string::npos);
  EXPECT_NE(copy.find("//KEST_JS_TEMPLATE_PLACEHOLDER"), std::string::npos);
}

TEST_F(HtmlOptionsDialogTest, OkOnAnInvalidFormKeepsTheWindowThenHandsTheValuesOver) {
  // Taxon separation must be at least 1.
  LoadTreePage(TOptionsPageScript().Val("tree_options_rect_taxon_separation", "0").Text());
  std::vector<std::string> calls;
  TProcessMessage received;
  // This single callback gets the page's values, while the handler lists below can take several
  // entries. The shared vector records the order in which they all run.
  Dialog->OnOptionsReceived = [&](QWebEngineView* browser, const TProcessMessage& m, bool&) {
    EXPECT_EQ(browser, Dialog->Chromium1());
    received = m;
    calls.push_back("options");
  };
  Dialog->AddOptionsHandlers([&](QObject*) { calls.push_back("cancel"); },
                             [&](QObject*) { calls.push_back("h1"); });
  // A null cancel callback is accepted, so a caller may ask for the values alone.
  Dialog->AddOptionsHandlers(nullptr, [&](QObject*) { calls.push_back("h2"); });
  QSignalSpy replies(Dialog.get(), &THtmlOptionsDialog::ProcessMessageHandled);
  Click(Dialog->OkAction());
  ASSERT_TRUE(WaitForReplies(replies, 1));
  // OK first asks the page whether its form is valid. With a separation of 0 the exchange ends
  // after that one reply, and no values are requested.
  EXPECT_EQ(replies.at(0).at(0).toString(), "visitdomproc-check-form-validated-complete");
  EXPECT_FALSE(Dialog->FormValidated);
  EXPECT_TRUE(Dialog->isVisible());
  EXPECT_TRUE(calls.empty());
  // The user corrects the value; the next OK goes through.
  InPage(QStringLiteral("$('#tree_options_rect_taxon_separation').val('25')"));
  Click(Dialog->OkAction());
  // One reply from the first OK plus two from the second: the validation, then the values.
  ASSERT_TRUE(WaitForReplies(replies, 3));
  EXPECT_TRUE(Dialog->FormValidated);
  EXPECT_EQ(received.Name, "visitdomproc-treeoptions-complete");
  // All values arrive as strings, in an order fixed by the page; the first is the corrected
  // separation.
  EXPECT_EQ(received.Arguments,
            (std::vector<std::string>{"25", "400", "true", "0", "250", "10", "true", "30", "0"}));
  // OnOptionsReceived runs before the handlers, and these run in the order they were added.
  EXPECT_EQ(calls, (std::vector<std::string>{"options", "h1", "h2"}));
  // Both lists are emptied, so the cancel callback that was not used cannot run for a later page.
  EXPECT_TRUE(Dialog->OptionsHandlers.empty());
  EXPECT_TRUE(Dialog->CancelHandlers.empty());
  // Hiding is the caller's; OnOptionsReceived stays set.
  EXPECT_TRUE(Dialog->isVisible());
  EXPECT_TRUE(static_cast<bool>(Dialog->OnOptionsReceived));
}

TEST_F(HtmlOptionsDialogTest, CancelRunsTheCancelCallbacksOnceAndTheNextPageStartsWithEmptyLists) {
  LoadTreePage("");
  int cancelled = 0, cancelHandler = 0, optionsHandler = 0;
  Dialog->OnCancelled = [&](QObject*) { ++cancelled; };
  Dialog->AddOptionsHandlers([&](QObject*) { ++cancelHandler; }, [&](QObject*) { ++optionsHandler; });
  Click(Dialog->CancelAction());
  EXPECT_FALSE(Dialog->isVisible());
  EXPECT_EQ(cancelled, 1);
  EXPECT_EQ(cancelHandler, 1);
  // The Cancel button clears OnCancelled together with both lists, which is why the second page
  // starts without any of them.
  EXPECT_FALSE(static_cast<bool>(Dialog->OnCancelled));
  EXPECT_TRUE(Dialog->CancelHandlers.empty());
  EXPECT_TRUE(Dialog->OptionsHandlers.empty());
  // The next page: its OK runs none of the earlier callbacks, and Esc cancels it without them too.
  LoadTreePage("");
  QSignalSpy replies(Dialog.get(), &THtmlOptionsDialog::ProcessMessageHandled);
  Click(Dialog->OkAction());
  // An unchanged form is valid, so this OK brings both replies even though nobody is waiting for
  // the values.
  ASSERT_TRUE(WaitForReplies(replies, 2));
  EXPECT_TRUE(Dialog->FormValidated);
  QTest::keyClick(Dialog.get(), Qt::Key_Escape);
  EXPECT_FALSE(Dialog->isVisible());
  // The first cancel accounts for 1 + 1; the OK and the Esc on the second page add nothing.
  EXPECT_EQ(cancelled + cancelHandler + optionsHandler, 2);
}

TEST_F(HtmlOptionsDialogTest, AFailedOrUnreadableValidationReplyIsShownAndHidesTheWindow) {
  // One reply carries an error text from the page's process, the other a word that is neither true
  // nor false. Both are shown with the same prefix.
  const struct {
    std::string Argument;
    std::string Shown;
  } cases[] = {
      {"RENDER_PROCESS_ERROR: missing element is_validated",
       "Application Error: An error has occurred: RENDER_PROCESS_ERROR: missing element is_validated"},
      {"maybe", "Application Error: An error has occurred: \"maybe\" is not a valid boolean value"},
  };
  for (const auto& c : cases) {
    // The caller waiting for values hears that none will come (its window would stay disabled).
    int cancelled = 0;
    // Set in every round, because the callback refers to the counter of that round.
    Dialog->OnCancelled = [&](QObject*) { ++cancelled; };
    Dialog->show();
    test::RecordingUI().Clear();
    // The reply is handed straight to the handler, so this test needs no loaded page.
    Dialog->Chromium1ProcessMessageReceived({"visitdomproc-check-form-validated-complete", {c.Argument}});
    EXPECT_EQ(test::RecordingUI().LastText(), c.Shown);
    EXPECT_FALSE(Dialog->isVisible());
    EXPECT_FALSE(Dialog->FormValidated);
    EXPECT_EQ(cancelled, 1) << c.Argument;
  }
}

TEST_F(HtmlOptionsDialogTest, ClosingWithoutValidValuesTellsTheCanceller) {
  int cancelled = 0;
  Dialog->OnCancelled = [&](QObject* sender) {
    // The callback receives the window itself as its sender.
    EXPECT_EQ(sender, Dialog.get());
    ++cancelled;
  };
  Dialog->show();
  Dialog->close();
  EXPECT_FALSE(Dialog->isVisible());
  EXPECT_EQ(cancelled, 1);
  // Closing the window keeps the callback, unlike the Cancel button, so it is still set for the
  // second close.
  EXPECT_TRUE(static_cast<bool>(Dialog->OnCancelled));
  Dialog->show();
  // Stands for values already accepted: closing the window is then no cancellation, and the
  // counter stays at 1.
  Dialog->FormValidated = true;
  Dialog->close();
  EXPECT_EQ(cancelled, 1);
}

TEST_F(HtmlOptionsDialogTest, AMissingPageOrProcedureIsReported) {
  try {
    Dialog->LoadHtmlPage("Private/OptionsDialogs/kest_web_dialogs/nosuch.html", "", "Nothing", 390, 200,
                         2014);
    FAIL() << "no error";
  } catch (const EKestError& e) {
    EXPECT_STREQ(
        e.what(),
        "Oh no! An options settings file (Private/OptionsDialogs/kest_web_dialogs/nosuch.html) is missing "
        "from your computer. Please restart Kest to try and resolve this issue");
  }
  // By then the window is shown, sized and captioned.
  EXPECT_TRUE(Dialog->isVisible());
  EXPECT_EQ(Dialog->windowTitle(), "Nothing");
  EXPECT_EQ(Dialog->size(), QSize(390, 200));
  LoadTreePage("");
  // A name of blanks counts as not set. The message is there as soon as the click returns, so
  // there is no reply to wait for.
  Dialog->DomProcedureName = "  ";
  test::RecordingUI().Clear();
  Click(Dialog->OkAction());
  EXPECT_EQ(test::RecordingUI().LastText(), "DOM procedure not set. This is a bug in the Kest software");
}

TEST_F(HtmlOptionsDialogTest, HelpOpensTheTopicOfTheWindowsHelpContext) {
  std::vector<std::string> opened;
  // The opener is shared by the whole program, and its setter returns the previous one. It is put
  // back before the first assertion that could end the test, since the replacement refers to a
  // local vector.
  const THelpBrowserOpener old =
      SetHelpBrowserOpener([&](const std::string& path) { opened.push_back(path); });
  LoadTreePage("");
  Click(Dialog->HelpAction());
  QTest::keyClick(Dialog.get(), Qt::Key_F1);
  SetHelpBrowserOpener(old);
  ASSERT_EQ(opened.size(), 2u);
  const std::string topic = "#t=" + HelpTopicForContext(5508);
  // If the context's topic were the default one, a window that lost its help context would still
  // pass.
  EXPECT_NE(HelpTopicForContext(5508), kDefaultHelpTopic);
  // Only the end of the address is compared, because the part before the topic depends on where
  // the help files are.
  for (const auto& p : opened) EXPECT_EQ(p.substr(p.size() - topic.size()), topic) << p;
}

TEST_F(HtmlOptionsDialogTest, ACallersValuesComeBackUnchangedAndRunNothing) {
  // The text holds characters that could end a JavaScript string, a script element or an HTML
  // text, so it comes back whole only if it is escaped for each place it passes through.
  const std::string evil =
      "a\"b\\c</script>d\");alert(1);window.kestInjected=1;//<img src=x onerror=alert(2)><!--<script>";
  TOptionsPageScript script;
  // Val takes the raw text as a value, while Append takes markup, so the caller has to escape the
  // text before putting it inside the label.
  script.Val("seqdata_export_title", evil)
      .Append("options_form", "<label id=\"note\">" + HtmlEscape(evil) + "</label>");
  // An element id or attribute name with unsuitable characters is refused with an error instead of
  // being escaped as a value is.
  EXPECT_THROW(script.Val("x\");alert(3);//", "v"), EKestError);
  EXPECT_THROW(script.Attr("seqdata_export_title", "a b", "v"), EKestError);
  Dialog->DomProcedureName = "visitdomproc-seqdataexportoptions";
  Dialog->LoadHtmlPage("Private/OptionsDialogs/kest_web_dialogs/seqdata_export.html", script.Text(), "Export",
                       400, 500, 0);
  ASSERT_TRUE(WaitForCopy());
  TProcessMessage received;
  Dialog->OnOptionsReceived = [&](QWebEngineView*, const TProcessMessage& m, bool&) { received = m; };
  QSignalSpy replies(Dialog.get(), &THtmlOptionsDialog::ProcessMessageHandled);
  Click(Dialog->OkAction());
  ASSERT_TRUE(WaitForReplies(replies, 2));
  EXPECT_EQ(received.GetString(0), evil);
  // Reading textContent undoes the HTML escapes, so equality shows that the label holds the text
  // and not elements made from it.
  EXPECT_EQ(InPage(QStringLiteral("document.getElementById('note').textContent")).toStdString(), evil);
  EXPECT_EQ(InPage(QStringLiteral("typeof window.kestInjected")), "undefined");
  for (const auto& shown : test::RecordingUI().Log()) EXPECT_EQ(shown.Text.find("alert"), std::string::npos);
  EXPECT_TRUE(test::RecordingUI().Log().empty());
}

TEST_F(HtmlOptionsDialogTest, LocalPagesReachNoOtherAddress) {
  QTcpServer server;
  // Without a port argument the system picks a free one, which the address then takes from the
  // server.
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
  const std::string address = "http://127.0.0.1:" + std::to_string(server.serverPort());
  // The image, the script and the frame each try the server on their own while the page loads; the
  // fetch below adds a request made by a running script.
  test::WriteFileBytes(Folder + "remote.html",
                       "<html><body><img src=\"" + address + "/a.png\"><script src=\"" + address +
                           "/a.js\"></script><iframe src=\"" + address + "/f.html\"></iframe></body></html>");
  Dialog->LoadHtmlPage("Private/OptionsDialogs/kest_web_dialogs/remote.html", "", "Remote", 300, 300, 0);
  ASSERT_TRUE(WaitForCopy());
  // The closing 1 makes the script's result a plain number instead of the promise that fetch
  // returns. The outcome is stored in the window and polled below.
  InPage(QStringLiteral(
             "window.kestRefused = false; fetch('%1/x').catch(function () { window.kestRefused = true; }); 1")
             .arg(QString::fromStdString(address)));
  // The stand-in never answers: only a refusal ends the fetch.
  EXPECT_TRUE(
      test::PumpUntil([&] { return InPage(QStringLiteral("String(window.kestRefused)")) == "true"; }));
  // Takes in a connection the system may already hold for the server.
  server.waitForNewConnection(0);
  EXPECT_FALSE(server.hasPendingConnections());
}

TEST_F(HtmlOptionsDialogTest, TheWaitInterludeHidesTheWindowForElevenTicks) {
  // Has to be set before the page is loaded; the window clears it itself once the interlude has
  // begun, so a later load does not repeat it.
  Dialog->WaitOnActivate = true;
  Dialog->DomProcedureName = "visitdomproc-treeoptions";
  Dialog->LoadHtmlPage(kTreePage, "", "Tree Drawing Options", 350, 580, 5508);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Dialog->WaitWindow != nullptr; }, 10000));
  EXPECT_FALSE(Dialog->isVisible());
  EXPECT_FALSE(Dialog->WaitOnActivate);
  int ticks = 0, shownDuring = 0;
  // Qt calls slots in the order they were connected, so this one sees the window after earlier
  // handlers have dealt with the same tick.
  QObject::connect(Dialog->WaitWindow->Timer1(), &QTimer::timeout, [&] {
    ++ticks;
    shownDuring += Dialog->isVisible();
  });
  EXPECT_TRUE(QTest::qWaitFor([&] { return Dialog->WaitWindow == nullptr; }, 10000));
  EXPECT_EQ(ticks, 11);
  // The window is visible at just one of the eleven ticks.
  EXPECT_EQ(shownDuring, 1);
  EXPECT_TRUE(Dialog->isVisible());
  EXPECT_TRUE(WaitForCopy());
}

TEST_F(HtmlOptionsDialogTest, IsOneOfTheSharedWindowsOfStartUp) {
  // Registration comes first: the start-up call creates the windows whose factories are known by
  // then, and returns their names.
  RegisterHtmlOptionsDialog();
  const std::vector<std::string> made = CreateSharedWindows();
  EXPECT_NE(std::find(made.begin(), made.end(), "THtmlOptionsDialog"), made.end());
  ASSERT_NE(HtmlOptionsDialog(), nullptr);
  // The shared window is made hidden and appears only when a page is loaded into it. Releasing it
  // sets the accessor back to null.
  EXPECT_FALSE(HtmlOptionsDialog()->isVisible());
  ReleaseHtmlOptionsDialog();
  EXPECT_EQ(HtmlOptionsDialog(), nullptr);
}

// The tree layout page with the caller's values and the buttons centred below; saved as a picture when
// KEST_SCREENSHOT_DIR names a folder.
TEST_F(HtmlOptionsDialogTest, TreeOptionsPageWithCentredButtons) {
  // The program's button pictures, as the main window installs them.
  const TDlgButtonPicturesSource old = SetDlgButtonPicturesSource(DlgButtonPicturesOfScreen);
  LoadTreePage(TOptionsPageScript()
                   .Val("tree_options_rect_taxon_separation", "24")
                   .Val("tree_options_rect_width", "640")
                   .AccordionActive(0)
                   .Text());
  QToolBar* bar = Dialog->ToolBar1();
  // The pictures widen the bar, which the panel then centres again.
  const auto margin = [&] { return Dialog->ButtonsPanel()->width() - bar->x() - bar->width(); };
  // The first condition rules out a bar at the very edge, where 0 on both sides would also pass as
  // centred. One pixel of difference is allowed because an odd remainder cannot be halved: 149
  // splits into 74 and 75.
  EXPECT_TRUE(QTest::qWaitFor([&] { return bar->x() > 0 && std::abs(bar->x() - margin()) <= 1; }, 5000));
  const int left = bar->x();
  const int right = Dialog->ButtonsPanel()->width() - bar->x() - bar->width();
  EXPECT_LE(std::abs(left - right), 1);
  EXPECT_GT(left, 0);
  const QImage shot = Dialog->grab().toImage();
  EXPECT_EQ(shot.size(), QSize(350, 580));
  if (const char* dir = std::getenv("KEST_SCREENSHOT_DIR"))
    EXPECT_TRUE(shot.save(QString::fromUtf8(dir) + QStringLiteral("/tree_options_tree.png")));
  SetDlgButtonPicturesSource(old);
}

// Qt takes the font resolution from the environment when the application starts, so this process
// cannot switch to it. It runs its own executable again with the variable set and judges the child
// by its exit code and output.
TEST(HtmlOptionsDialogDpi, APageAt144DotsPerInchGetsOneAndAHalfTimesItsSize) {
  KEST_NEEDS_BROWSER();
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_FONT_DPI"), QStringLiteral("144"));
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  // The inner test is disabled so that an ordinary run passes it over; the first flag enables it
  // and the filter selects it alone.
  child.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_also_run_disabled_tests"),
               QStringLiteral("--gtest_filter=HtmlOptionsDialogDpi.DISABLED_ClientAreaInDevicePixels")});
  ASSERT_TRUE(child.waitForFinished(60000));
  const QString out = QString::fromUtf8(child.readAll());
  EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
  // The exit code is not enough, because a run whose filter matches no test also ends with 0.
  EXPECT_TRUE(out.contains(QStringLiteral("[  PASSED  ] 1 test"))) << out.toStdString();
}

// Run by the test above in a process of its own, started with QT_FONT_DPI=144.
TEST(HtmlOptionsDialogDpi, DISABLED_ClientAreaInDevicePixels) {
  // Stops at once if the test was started without its parent's environment, where the sizes below
  // would not apply.
  ASSERT_EQ(qgetenv("QT_FONT_DPI"), "144");
  test::WebDialogsFolder();
  THtmlOptionsDialog dialog;
  dialog.LoadHtmlPage(kTreePage, "", "Tree Drawing Options", 350, 580, 5508);
  const double ratio = dialog.devicePixelRatioF();
  // 144 / 96 is 1.5, so 350 becomes 525 and 580 becomes 870. Multiplying by the ratio gives device
  // pixels, whether Qt scales the window itself or the window asks for a larger size.
  EXPECT_EQ(std::lround(dialog.width() * ratio), 525);
  EXPECT_EQ(std::lround(dialog.height() * ratio), 870);
  EXPECT_EQ(dialog.grab().toImage().size(), QSize(525, 870));
}

}  // namespace
}  // namespace kest
