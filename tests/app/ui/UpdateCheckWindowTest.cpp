// The Updates button of the main window against a loopback release server, and the notice it opens.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDesktopServices>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <filesystem>
#include <memory>

#include "app/KestMainForm.h"
#include "core/CustomIniFile.h"
#include "core/PrivateFolder.h"
#include "core/StringList.h"
#include "core/VersionInfo.h"
#include "external/UpdateCheck.h"
#include "external/ui/UpdatesDlg.h"
#include "support/HttpsStandIn.h"
#include "support/ModalDriver.h"
#include "support/TestSupport.h"

namespace kest {

// Clicks the Updates button of a real main window and follows the check to the notice or message
// it ends in, with releases served locally and web addresses caught instead of opened. The fixture
// prepares the environment, the URL handler and the ignore file before it builds the form.
// ClickUpdates arms an answer, clicks, and waits for either outcome, so a test serves its releases
// first and reads messages and caught addresses afterwards. Two further tests, on the citation
// page and on temporary result files, need no window.
class TUrlCatcher : public QObject {
  Q_OBJECT
 public:
  std::vector<QString> Opened;
  // Qt calls the handler by its method name, the "open" given to setUrlHandler, so the method has
  // to be invokable and keep that name.
  Q_INVOKABLE void open(const QUrl& url) { Opened.push_back(url.toString()); }
};

namespace {

using test::RecordingUI;

// Builds one JSON object without a trailing comma; callers join several with "," and ServeReleases
// adds the brackets. The message carries markup so that a notice that rendered it would show.
std::string Entry(int build, const std::string& type, const std::string& cpu = "64") {
  return R"({"major":12,"minor":1,"release":4,"build_code":)" + std::to_string(build) +
         R"(,"operating_system":"linux","cpu_arch":")" + cpu + R"(","app_name":"Kest 12","release_type":")" +
         type + R"(","message":"Faster <b>trees</b>"})";
}

class UpdatesButton : public ::testing::Test {
 protected:
  void SetUp() override {
    // A build ignored in an earlier run would otherwise stay hidden and change which release is
    // offered.
    std::filesystem::remove(GetPrivateFilePath(kIgnoreUpdatesIniFile));
    setenv("KEST_WEBSITE_URL", "https://kest.test", 1);
    RecordingUI().Clear();
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &Catcher, "open");
    Form = std::make_unique<TKestForm>(QStringList{"kest"});
    Form->show();
  }
  void TearDown() override {
    // The form goes first, while the handler and the address still stand; the handler goes before
    // Catcher, to which Qt keeps only a pointer.
    Form.reset();
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    unsetenv("KEST_WEBSITE_URL");
    // A release left on offer would open its notice over a later test's main window, which no one answers.
    server.Reset();
  }
  void ServeReleases(const std::string& entries) {
    server.Serve("current_release/index", "[" + entries + "]");
  }
  // Clicks Updates; the action runs in the notice when one opens. False when none opened.
  bool ClickUpdates(std::function<void(TUpdatesDlg*)> inNotice) {
    // The watcher outlives a click that showed no notice: it then leaves a later click's notice alone.
    auto shown = std::make_shared<bool>(false);
    // Shared pointers, because the callback can still run after this method has returned and its
    // locals are gone.
    auto live = std::make_shared<bool>(true);
    // The count is compared, not the text, so a message equal to the previous one still ends the
    // wait.
    const size_t before = RecordingUI().Log().size();
    test::WhenModal<TUpdatesDlg>(
        [shown, live, inNotice](TUpdatesDlg* dlg) {
          if (!*live) return;
          *shown = true;
          inNotice(dlg);
        },
        30000);
    QTest::mouseClick(Form->findChild<QToolButton*>(QStringLiteral("UpdatesBtn")), Qt::LeftButton);
    // Done when the notice was answered or a message was shown.
    EXPECT_TRUE(QTest::qWaitFor([&] { return *shown || RecordingUI().Log().size() != before; }, 30000))
        << "neither a notice nor a message";
    // shown turns true before inNotice has answered, so the notice must also be seen to close
    // before the next click.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Form->UpdatesDlg()->isVisible(); }, 5000));
    *live = false;
    return *shown;
  }
  static void Click(TUpdatesDlg* dlg, QAction* action) {
    QTest::mouseClick(dlg->ToolBar1->widgetForAction(action), Qt::LeftButton);
  }

  // Tests serve builds as offsets from this number, which keeps them above the running build
  // whatever its value.
  const int self = BuildNumberFromDate();
  test::THttpsStandIn& server = test::THttpsStandIn::Shared();
  TUrlCatcher Catcher;
  std::unique_ptr<TKestForm> Form;
};

TEST_F(UpdatesButton, OffersTheNewestStableBuildAndDownloadOpensTheSite) {
  // With self at 100 the list is 101, 107 for 32-bit and 102, and 102 must win: neither the first
  // entry nor the highest number.
  ServeReleases(Entry(self + 1, "stable") + "," + Entry(self + 7, "stable", "32") + "," +
                Entry(self + 2, "stable"));
  const bool shown = ClickUpdates([&](TUpdatesDlg* dlg) {
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Kest Update Check"));
    EXPECT_EQ(dlg->HeaderLbl->text().toStdString(),
              "Update 12.1.4 (" + std::to_string(self + 2) + ") is now available");
    EXPECT_EQ(
        dlg->MessagesMemo->toPlainText().toStdString(),
        "   It can be downloaded at: \n   \thttps://kest.test\n   using your web browser or by clicking the "
        "button below.\n    \n   Notes:\n   \tFaster <b>trees</b>");
    EXPECT_FALSE(dlg->IgnoreUpdateCheckBox->isChecked());
    const auto shot = test::Screenshot(*dlg, "update_notice.png");
    EXPECT_TRUE(std::filesystem::exists(shot));
    Click(dlg, dlg->DownloadAction);
  });
  ASSERT_TRUE(shown);
  EXPECT_EQ(Catcher.Opened, std::vector<QString>{QStringLiteral("https://kest.test")});
  EXPECT_EQ(Form->UpdateDownloadAddress(), "https://kest.test");
  // Download is not a refusal: the build stays on offer.
  EXPECT_TRUE(ClickUpdates([](TUpdatesDlg* dlg) { dlg->CancelBtnClick(); }));
}

TEST_F(UpdatesButton, IgnoringABuildHidesItUntilAHigherOne) {
  ServeReleases(Entry(self + 3, "stable"));
  ASSERT_TRUE(ClickUpdates([](TUpdatesDlg* dlg) {
    QCheckBox* box = dlg->IgnoreUpdateCheckBox;
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));  // on its square
    EXPECT_TRUE(box->isChecked());
    Click(dlg, dlg->CancelAction);
  }));
  EXPECT_EQ(TKestIniFile(GetPrivateFilePath(kIgnoreUpdatesIniFile))
                .ReadString("builds_to_ignore", std::to_string(self + 3), ""),
            "1");
  // The same release is still served, so only the stored choice can keep the notice away.
  EXPECT_FALSE(ClickUpdates([](TUpdatesDlg* dlg) { dlg->CancelBtnClick(); }));
  EXPECT_EQ(RecordingUI().LastText(),
            "You are using the latest available version of Kest: 12.1.4 build - " + std::to_string(self));
  ServeReleases(Entry(self + 4, "stable"));
  EXPECT_TRUE(ClickUpdates([](TUpdatesDlg* dlg) { dlg->CancelBtnClick(); }));
  // A newer beta is never offered to this stable build.
  ServeReleases(Entry(self + 9, "beta"));
  EXPECT_FALSE(ClickUpdates([](TUpdatesDlg* dlg) { dlg->CancelBtnClick(); }));
}

TEST_F(UpdatesButton, NoServerIsReportedOnlyToTheUser) {
  test::THttpsStandIn::Unreachable();
  EXPECT_FALSE(ClickUpdates([](TUpdatesDlg* dlg) { dlg->CancelBtnClick(); }));
  // The user is told that the server was not reached, and where it was looked for.
  const std::string said = RecordingUI().LastText();
  // rfind from position 0 can match only at the start, so this is a prefix test; the error text
  // after the colon is left open.
  EXPECT_EQ(said.rfind("No updates are available at this time. The release server " + ReleaseEndpointUrl() +
                           " could not be reached: ",
                       0),
            0u)
      << said;
  RecordingUI().Clear();
  Form->StartUpdateCheck(false);
  // Without this, an empty log could mean merely that no check had started.
  ASSERT_TRUE(Form->UpdateCheckRunning());
  QTRY_VERIFY_WITH_TIMEOUT(!Form->UpdateCheckRunning(), 20000);
  // What the check's end queued runs before the look.
  QCoreApplication::processEvents();
  EXPECT_TRUE(RecordingUI().Log().empty());
  EXPECT_FALSE(Form->UpdatesDlg()->isVisible());
  server.Reset();
}

TEST(CitationPage, MatchesTheStoredPage) {
  setenv("KEST_WEBSITE_URL", "https://kest.test", 1);
  TStringList page;
  page.LineBreak = "\n";
  TKestForm::BuildCitationHtml(page);
  unsetenv("KEST_WEBSITE_URL");
  EXPECT_EQ(page.Text(), test::ReadFileBytes(test::DataPath("external/citation_page.html")));
}

TEST(TempSpreadsheets, OnlyThisRunsResultsAreDeleted) {
  const std::string mine = GetTempDirectory();
  // The gap at 1 shows that deletion does not stop at the first missing number; notes.xlsx has the
  // extension but not the name.
  for (const char* name : {"Kest-result0.xlsx", "Kest-result2.xls", "notes.xlsx"})
    test::WriteFileBytes(mine + name, "x");
  const auto shared = std::filesystem::temp_directory_path() / "Kest-result0.xlsx";
  // A file already there is neither overwritten nor removed; the test cleans up only what it made.
  const bool sharedExisted = std::filesystem::exists(shared);
  if (!sharedExisted) test::WriteFileBytes(shared, "someone else's");
  EXPECT_EQ(TKestForm::DeleteTempSpreadsheetFiles(), 2);
  EXPECT_FALSE(std::filesystem::exists(mine + "Kest-result0.xlsx"));
  EXPECT_FALSE(std::filesystem::exists(mine + "Kest-result2.xls"));
  EXPECT_TRUE(std::filesystem::exists(mine + "notes.xlsx"));
  EXPECT_TRUE(std::filesystem::exists(shared));
  if (!sharedExisted) std::filesystem::remove(shared);
}

}  // namespace
}  // namespace kest

#include "UpdateCheckWindowTest.moc"
