#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QRadioButton>
#include <QTest>
#include <QToolBar>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "app/KestMainForm.h"
#include "core/CustomIniFile.h"
#include "core/PrivateFolder.h"
#include "core/ui/QtTestUI.h"
#include "external/ui/DataCollectionSettingsForm.h"
#include "shell/GlobalPreferences.h"
#include "shell/UsageReporter.h"
#include "support/HttpsStandIn.h"
#include "support/ModalDriver.h"
#include "support/Screenshot.h"
#include "support/TestSupport.h"

// The usage-data consent window on a fresh private folder: shown on the main window's first activation,
// reopened from the preferences menu, and the files and reports each answer leaves.
namespace kest {
namespace {

namespace fs = std::filesystem;

std::string Private(const char* name) {
  const std::string path = GetPrivateDir() + name;
  return fs::exists(path) ? test::ReadFileBytes(path) : "<none>";
}

void Tick(TDataCollectionSettingsForm* f, std::initializer_list<const char*> keys) {
  for (const char* k : keys) test::ClickMark(f->Box(k));
}

void Save(TDataCollectionSettingsForm* f) {
  QTest::mouseClick(f->ToolBar->widgetForAction(f->SaveAction), Qt::LeftButton);
}

// The window's Cancel, when it offers one.
QAction* Cancel(TDataCollectionSettingsForm* f) {
  QAction* a = f->findChild<QAction*>(QStringLiteral("CancelAction"));
  return a && a->isVisible() ? a : nullptr;
}

class ConsentWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    test::RecordingUI().Clear();
    for (const char* f : {"KestDataCollectPrefs.txt", "userType.txt", "demographics.json", "optedIn.txt",
                          "optedOut.txt", "prefsSaved.txt"})
      fs::remove(GetPrivateDir() + f);
    fs::remove_all(GetPrivateFilePath("Private/Ini/"));
    server.Serve("current_release/updateDataCollectPrefs.php", "ok");
    server.Serve("current_release/uploadDemographics.php", "ok");
    SetConsentAsked(false);
    InstallDataCollectionSettingsForm(nullptr);
  }
  void TearDown() override {
    Form.reset();
    SetDataCollectionSettingsDialog({});
    SetConsentAsked(true);
  }
  std::vector<std::string> Paths() const {
    std::vector<std::string> out;
    for (const auto& r : server.Requests()) out.push_back(r["path"].get<std::string>());
    return out;
  }
  // Background reports: waits until n requests arrived (or a while when none should come).
  void AwaitRequests(size_t n) {
    for (int i = 0; i < 300 && server.Requests().size() < n; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  }
  void AwaitFile(const char* name) {
    for (int i = 0; i < 300 && Private(name) == "<none>"; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // The preferences menu's usage-data item, clicked; act answers the window it opens.
  void FromPreferencesMenu(std::function<void(TDataCollectionSettingsForm*)> act) {
    bool seen = false;
    test::WhenModal<TDataCollectionSettingsForm>([&, act](TDataCollectionSettingsForm* f) {
      seen = true;
      act(f);
    });
    auto* menu = Form->findChild<QMenu*>(QStringLiteral("PreferencesPopupMenu"));
    ASSERT_NE(menu, nullptr);
    QAction* item = nullptr;
    for (QAction* a : menu->actions())
      if (a->text() == QString::fromLatin1(kPrefUsageData)) item = a;
    ASSERT_NE(item, nullptr);
    item->trigger();
    EXPECT_TRUE(test::ProcessEventsUntil([&] { return seen && !QApplication::activeModalWidget(); }, 8000));
  }
  test::TAnsweringQtUI UI;
  // A stand-in of the suite's own: the external-run tests of this program count its child processes.
  static void SetUpTestSuite() { Server = std::make_unique<test::THttpsStandIn>(); }
  static void TearDownTestSuite() { Server.reset(); }
  static inline std::unique_ptr<test::THttpsStandIn> Server;
  test::THttpsStandIn& server = (Server->Reset(), *Server);
  std::unique_ptr<TKestForm> Form;
};

TEST_F(ConsentWindow, FirstStartAndThePreferencesMenu) {
  bool shown = false;
  test::WhenModal<TDataCollectionSettingsForm>([&](TDataCollectionSettingsForm* f) {
    shown = true;
    EXPECT_FALSE(f->windowFlags() & Qt::WindowCloseButtonHint) << "no close button";
    EXPECT_TRUE(f->windowTitle().endsWith(": Data Collection Settings"));
    EXPECT_TRUE(f->NoRadio->isChecked()) << "the default answer shares nothing";
    EXPECT_FALSE(f->YesRadio->isChecked());
    EXPECT_FALSE(f->HasDemographicsChoice());
    EXPECT_EQ(Cancel(f), nullptr) << "the first start has only Save";
    test::SaveScreenshot(f, "consent_window");
    f->close();
    EXPECT_TRUE(f->isVisible()) << "only Save closes it";
    test::RecordingUI().Clear();
    // A yes asks who the user is.
    test::ClickMark(f->YesRadio);
    Save(f);
    EXPECT_EQ(test::RecordingUI().LastText(), "Please select at least 1 \"Demographics\" item");
    EXPECT_TRUE(f->isVisible());
    // The user type follows the boxes.
    Tick(f, {"declined"});
    EXPECT_EQ(f->GetUserType(), "OTHER_UNDEFINED");
    Tick(f, {"declined", "instructor_college", "student_doctoral"});
    EXPECT_EQ(f->GetUserType(), "Student");
    Tick(f, {"researcher_government"});
    EXPECT_EQ(f->GetUserType(), "Researcher");
    test::ClickMark(f->NoRadio);
    EXPECT_EQ(f->GetUserType(), "OTHER_UNDEFINED");
    test::ClickMark(f->YesRadio);
    Save(f);
  });
  Form = std::make_unique<TKestForm>(QStringList{"kest"});
  Form->show();
  Form->activateWindow();
  ASSERT_TRUE(test::ProcessEventsUntil([&] { return shown && !QApplication::activeModalWidget(); }, 10000));

  EXPECT_EQ(Private("KestDataCollectPrefs.txt"), "allowed\n");
  EXPECT_EQ(Private("userType.txt"), "Researcher\n");
  AwaitFile("prefsSaved.txt");
  AwaitRequests(2);
  EXPECT_EQ(Private("optedIn.txt"), "ok to collect anonymous usage data\n");
  const std::string json = Private("demographics.json");
  ASSERT_EQ(json.back(), '\n');
  const auto demographics = nlohmann::ordered_json::parse(json);
  std::vector<std::string> keys;
  for (const auto& [k, v] : demographics.items()) keys.push_back(k);
  std::vector<std::string> expected{"guid"};
  for (const auto& k : DemographicsKeys()) expected.push_back(k);
  EXPECT_EQ(keys, expected);
  EXPECT_EQ(demographics["guid"], GetUserGuid());
  EXPECT_TRUE(demographics["researcher_government"].get<bool>());
  EXPECT_FALSE(demographics["declined"].get<bool>()) << "ticked twice";
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u) << ::testing::PrintToString(Paths());
  int optIns = 0;
  for (const auto& r : requests) {
    const std::string path = r["path"];
    if (path.rfind("/current_release/updateDataCollectPrefs.php?pref=optin", 0) == 0) ++optIns;
    if (path == "/current_release/uploadDemographics.php")
      EXPECT_EQ(test::THttpsStandIn::Body(r) + "\n", json);
  }
  EXPECT_EQ(optIns, 1);
  bool checked = false;
  std::string value;
  ASSERT_TRUE(GetGlobalPreference(kPrefUsageData, checked, value));
  EXPECT_TRUE(checked);

  // Later from the preferences menu: the saved choice is loaded; No writes the files and sends nothing.
  server.Reset();
  FromPreferencesMenu([](TDataCollectionSettingsForm* f) {
    EXPECT_TRUE(f->YesRadio->isChecked());
    EXPECT_TRUE(f->Box("researcher_government")->isChecked());
    EXPECT_TRUE(f->Box("student_doctoral")->isChecked());
    EXPECT_FALSE(f->Box("declined")->isChecked());
    test::ClickMark(f->NoRadio);
    Save(f);
  });
  AwaitFile("optedOut.txt");
  AwaitRequests(1);
  EXPECT_EQ(Private("KestDataCollectPrefs.txt"), "disallowed\n");
  EXPECT_EQ(Private("userType.txt"), "OTHER_UNDEFINED\n");
  EXPECT_EQ(Private("optedIn.txt"), "<none>");
  EXPECT_EQ(Private("optedOut.txt"), "not ok to collect anonymous usage data\n");
  EXPECT_NE(Private("demographics.json"), "<none>") << "written whatever the choice";
  EXPECT_TRUE(server.Requests().empty()) << ::testing::PrintToString(Paths());
  ASSERT_TRUE(GetGlobalPreference(kPrefUsageData, checked, value));
  EXPECT_FALSE(checked);

  // No, then Yes: the opt-out marker and the saved mark go, and the choice is reported again.
  FromPreferencesMenu([](TDataCollectionSettingsForm* f) {
    EXPECT_TRUE(f->NoRadio->isChecked());
    test::ClickMark(f->YesRadio);
    Save(f);
  });
  AwaitFile("prefsSaved.txt");
  AwaitRequests(2);
  EXPECT_EQ(Private("optedOut.txt"), "<none>");
  EXPECT_EQ(Private("optedIn.txt"), "ok to collect anonymous usage data\n");
  EXPECT_EQ(Paths().size(), 2u) << ::testing::PrintToString(Paths());

  // Yes again: the markers stay as they are and no opt-in is sent.
  const std::string saved = Private("prefsSaved.txt");
  server.Reset();
  FromPreferencesMenu([](TDataCollectionSettingsForm* f) { Save(f); });
  AwaitRequests(1);
  EXPECT_EQ(Private("prefsSaved.txt"), saved);
  EXPECT_EQ(Paths(), std::vector<std::string>{"/current_release/uploadDemographics.php"});
}

// "No" closes the first start's window with nothing more; later the preferences command changes nothing
// while its window is open, and Cancel leaves the answer as it was.
TEST_F(ConsentWindow, NoNeedsNothingMoreAndOnlyASavedChoiceChangesConsent) {
  bool shown = false;
  test::WhenModal<TDataCollectionSettingsForm>([&](TDataCollectionSettingsForm* f) {
    shown = true;
    EXPECT_TRUE(f->NoRadio->isChecked());
    Save(f);
    if (f->isVisible()) {
      ADD_FAILURE() << "No did not close the window: " << test::RecordingUI().LastText();
      f->done(QDialog::Rejected);
    }
  });
  Form = std::make_unique<TKestForm>(QStringList{"kest"});
  Form->show();
  Form->activateWindow();
  ASSERT_TRUE(test::ProcessEventsUntil([&] { return shown && !QApplication::activeModalWidget(); }, 10000));
  EXPECT_EQ(Private("KestDataCollectPrefs.txt"), "disallowed\n");
  EXPECT_EQ(Private("userType.txt"), "OTHER_UNDEFINED\n");
  // The stored check mark says No at once: a program that ends without its exit save (killed, crashed)
  // must not start again with usage data allowed.
  EXPECT_EQ(TKestIniFile(GetPrivateFilePath(kSettingsIniFile)).ReadString("checked", kPrefUsageData, ""),
            "False");
  AwaitFile("optedOut.txt");
  AwaitRequests(1);
  EXPECT_TRUE(server.Requests().empty()) << ::testing::PrintToString(Paths());

  const auto usageMark = [this] {
    bool checked = false;
    std::string value;
    EXPECT_TRUE(GetGlobalPreference(kPrefUsageData, checked, value));
    auto* menu = Form->findChild<QMenu*>(QStringLiteral("PreferencesPopupMenu"));
    for (QAction* a : menu->actions())
      if (a->text() == QString::fromLatin1(kPrefUsageData)) EXPECT_EQ(a->isChecked(), checked);
    return checked;
  };
  const auto cancel = [](TDataCollectionSettingsForm* f) {
    QAction* a = Cancel(f);
    if (!a) {
      ADD_FAILURE() << "no Cancel";
      f->done(QDialog::Rejected);
      return;
    }
    QTest::mouseClick(f->ToolBar->widgetForAction(a), Qt::LeftButton);
  };
  struct TStep {
    const char* Name;
    bool Before;  // the mark while the window is open
    bool Yes;     // the choice made in the window
    bool Saved;   // Save (else Cancel)
    const char* Recorded;
  };
  for (const TStep& step : {TStep{"yes, cancelled", false, true, false, "disallowed\n"},
                            TStep{"yes, saved", false, true, true, "allowed\n"},
                            TStep{"no, cancelled", true, false, false, "allowed\n"}}) {
    SCOPED_TRACE(step.Name);
    FromPreferencesMenu([&](TDataCollectionSettingsForm* f) {
      EXPECT_EQ(usageMark(), step.Before) << "changed before the window's choice";
      EXPECT_EQ(RecordedDataCollectAnswer(), step.Before ? dcaAllowed : dcaDisallowed);
      test::ClickMark(step.Yes ? f->YesRadio : f->NoRadio);
      if (step.Yes && !f->HasDemographicsChoice()) Tick(f, {"declined"});
      if (step.Saved)
        Save(f);
      else
        cancel(f);
      EXPECT_FALSE(f->isVisible());
    });
    // A saved yes reports the opt-in and the demographics in the background: both are in before the test
    // ends, or a late one lands among the next test's requests.
    if (step.Yes && step.Saved)
      EXPECT_TRUE(test::ProcessEventsUntil([&] { return server.Requests().size() >= 2; }, 20000))
          << ::testing::PrintToString(Paths());
    EXPECT_EQ(Private("KestDataCollectPrefs.txt"), step.Recorded);
    EXPECT_EQ(usageMark(), std::string(step.Recorded) == "allowed\n");
  }
}

TEST_F(ConsentWindow, ADemographicsFileMissingAKeyLoadsTheBoxesReadBeforeIt) {
  nlohmann::ordered_json j;
  j["guid"] = "x";
  for (const auto& k : DemographicsKeys())
    if (k != "student_masters") j[k] = true;
  std::ofstream(GetPrivateDir() + "demographics.json") << j.dump() << "\n";
  TDataCollectionSettingsForm f;
  f.SetCollectionAllowed(false);
  EXPECT_TRUE(f.NoRadio->isChecked());
  std::vector<std::string> ticked;
  for (const auto& k : DemographicsKeys())
    if (f.Box(k)->isChecked()) ticked.push_back(k);
  EXPECT_EQ(ticked, (std::vector<std::string>{"researcher_academia", "researcher_industry",
                                              "researcher_government", "researcher_postdoc",
                                              "instructor_1_12", "instructor_college", "student_doctoral"}));
  EXPECT_FALSE(f.LastError.empty());
  EXPECT_FALSE(f.LoadDemographicsFromJson("{\"researcher_academia\": tru"));
  EXPECT_EQ(f.LastError, "corrupt demographics json");
}

}  // namespace
}  // namespace kest
