/*
 * Checks how the Preferences menu, the settings file in the private folder and the recorded
 * usage-data answer stay in step. Loading turns the file's keys into menu items, setting an item
 * writes through to the open store, and saving copies the menu's marks back to the file. The menu,
 * the open store and the consent flag are shared by the whole process, so the fixture resets them
 * around each test. Usage reporting depends on two things together: the mark in the menu and an
 * answer recorded in a file of its own.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/CustomIniFile.h"
#include "core/KestErrors.h"
#include "core/PrivateFolder.h"
#include "shell/GlobalPreferences.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

namespace fs = std::filesystem;
using test::RecordingUI;

class GlobalPreferencesTest : public ::testing::Test {
 protected:
  // The store is closed before the menu is cleared and the files are deleted, so each test begins
  // as a first start does: no store, no items, no files. The error_code overload of remove keeps a
  // file-system error from throwing out of the set-up.
  void SetUp() override {
    RecordingUI().Clear();
    ClosePreferences();
    PreferencesMenu().Clear();
    std::error_code ec;
    fs::remove(GetPrivateFilePath(kSettingsIniFile), ec);
    fs::remove(GetPrivateDir() + kDataCollectPrefsFile, ec);
    fs::remove(GetPrivateDir() + kUserTypeFile, ec);
    // The consent question comes once per run, and all tests of this program share one run.
    // Without this reset a test that had asked it would silence the question in the next.
    SetConsentAsked(false);
    SetDataCollectionSettingsDialog({});
  }
  void TearDown() override {
    ClosePreferences();
    PreferencesMenu().Clear();
    SetDataCollectionSettingsDialog({});
  }
  std::vector<std::string> Captions() const {
    std::vector<std::string> c;
    for (int i = 0; i < PreferencesMenu().Count(); ++i) c.push_back(PreferencesMenu().Item(i).Caption);
    return c;
  }
  static std::string Settings(const std::string& section, const std::string& key) {
    TKestIniFile ini(GetPrivateFilePath(kSettingsIniFile));
    return ini.ReadString(section, key, "<none>");
  }
};

TEST_F(GlobalPreferencesTest, FirstStartCreatesTheSettingsFromTheResources) {
  ASSERT_FALSE(fs::exists(GetPrivateFilePath(kSettingsIniFile)));
  LoadPreferencesFromPrivateFolder();
  EXPECT_TRUE(fs::exists(GetPrivateFilePath(kSettingsIniFile)));
  // The start-up registers the prototyper notice after the file's own keys.
  SetGlobalPreference(kPrefPrototyperNotice, GetPrototyperNoticePreference(), "False");
  // The order counts as well as the texts: seven items come from the file and the notice set above
  // follows as the eighth. The checks below use these positions, 0 for the exit question and 6 for
  // the usage data.
  const std::vector<std::string> want = {
      "Main Form: Don't ask for confirmation that I want to exit.",
      "Main Form: Remember to reuse currently active data.",
      "Prototyper: Do not display a warning when using Kest Prototyper.",
      "Alignment Explorer: Do not prompt to use currently selected genetic code.",
      "Text Editor: Do not display a warning when closing the text editor with open files.",
      "Tree Explorer: Do not prompt to compute MP branch lengths.",
      "Global: Allow Kest to collect anonymous usage data.",
      "Prototyper: Do not display a Prototyper mode notification again.",
  };
  EXPECT_EQ(Captions(), want);
  EXPECT_TRUE(PreferencesMenu().Item(6).Checked);
  EXPECT_FALSE(PreferencesMenu().Item(0).Checked);
  // Written through at once.
  EXPECT_EQ(Settings("settings", kPrefPrototyperNotice), "False");
}

TEST_F(GlobalPreferencesTest, ItemsFromTheFileAndMissingKeys) {
  const auto file = test::MakeTempDir("prefs") / "Settings.ini";
  // The [settings] section gives an item's value and [checked] its mark. C stands only under
  // [checked] and still becomes an item, and its 1 counts as true like B's lower-case true.
  test::WriteFileBytes(file,
                       "[settings]\r\nA=x\r\nB=True\r\n\r\n[checked]\r\nA=yes please\r\nB=true\r\nC=1\r\n");
  LoadPreferences(file.string());
  ASSERT_EQ(Captions(), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_FALSE(PreferencesMenu().Item(0).Checked);  // not a Boolean
  EXPECT_TRUE(PreferencesMenu().Item(1).Checked);
  EXPECT_TRUE(PreferencesMenu().Item(2).Checked);
  // Both outputs start with values that differ from A's. The lookup of Z returns false and must
  // leave them as they are; the lookup of A then replaces them with false and "x".
  bool checked = true;
  std::string value = "kept";
  EXPECT_FALSE(GetGlobalPreference("Z", checked, value));
  EXPECT_TRUE(checked);
  EXPECT_EQ(value, "kept");
  EXPECT_TRUE(GetGlobalPreference("A", checked, value));
  EXPECT_FALSE(checked);
  EXPECT_EQ(value, "x");
  // A file lacking a section gives no items.
  ClosePreferences();
  PreferencesMenu().Clear();
  // Here [settings] is the section left out, so the mark of A alone makes no item.
  test::WriteFileBytes(file, "[checked]\r\nA=True\r\n");
  LoadPreferences(file.string());
  EXPECT_EQ(PreferencesMenu().Count(), 0);
  // Without a store nothing is read, and setting changes only the menu.
  ClosePreferences();
  SetGlobalPreference("Q", true, "True");
  EXPECT_EQ(PreferencesMenu().Count(), 1);
  EXPECT_FALSE(GetGlobalPreference("Q", checked, value));
}

TEST_F(GlobalPreferencesTest, SavingKeepsRememberedAnswersAndDropsTheAccelerator) {
  LoadPreferencesFromPrivateFolder();
  // The user chose "use another file" and asked to be remembered: check on, value "False".
  SetGlobalPreference(kPrefRememberReuseData, true, "False");
  PreferencesMenu().Add("&Shortcut item", true);
  // A click in the menu flips the mark only.
  const int exitItem = PreferencesMenu().IndexOfCaption(kPrefDontAskToExit);
  // The exit item was unchecked at the first start, so one click checks it. The file is read only
  // after SaveSettingsToIni, which carries the new mark to it.
  PreferencesMenu().Click(exitItem);
  SaveSettingsToIni();
  EXPECT_EQ(Settings("checked", kPrefRememberReuseData), "True");
  EXPECT_EQ(Settings("settings", kPrefRememberReuseData), "False");
  EXPECT_EQ(Settings("checked", kPrefDontAskToExit), "True");
  // The ampersand of the caption is gone from the key, so the item is found again under "Shortcut
  // item" in both sections.
  EXPECT_EQ(Settings("checked", "Shortcut item"), "True");
  EXPECT_EQ(Settings("settings", "Shortcut item"), "True");
  ClosePreferences();
  // Saving needs an open store; after ClosePreferences it raises instead of dropping the marks
  // silently.
  EXPECT_THROW(SaveSettingsToIni(), EKestError);
  // The next start reads the same.
  PreferencesMenu().Clear();
  // The menu was emptied first, so what the lookup finds below can come only from the saved file.
  // Mark and value are kept apart: true with "False" comes back as that pair.
  LoadPreferencesFromPrivateFolder();
  bool checked = false;
  std::string value;
  ASSERT_TRUE(GetGlobalPreference(kPrefRememberReuseData, checked, value));
  EXPECT_TRUE(checked);
  EXPECT_EQ(value, "False");
}

TEST_F(GlobalPreferencesTest, UsageDataNeedsTheUsersRecordedAnswer) {
  LoadPreferencesFromPrivateFolder();
  // The settings resource checks the item, yet no answer is recorded.
  ASSERT_TRUE(PreferencesMenu().Item(PreferencesMenu().IndexOfCaption(kPrefUsageData)).Checked);
  // The mark alone is not consent: the item is checked, but with no recorded answer the preference
  // stays false.
  EXPECT_FALSE(GetUsageDataPreference());
  // The consent file of the resources is never extracted, and its text is no answer anyway.
  EXPECT_FALSE(fs::exists(GetPrivateDir() + kDataCollectPrefsFile));
  test::WriteFileBytes(GetPrivateDir() + kDataCollectPrefsFile, "not specified\r\n");
  EXPECT_EQ(RecordedDataCollectAnswer(), dcaNone);
  EXPECT_FALSE(GetUsageDataPreference());
  // Without an answer the consent question is asked once per run.
  int asked = 0;
  // Does what a real answer has to do: sets the item in the menu and records the answer in the
  // file. The counter shows how often the question came.
  SetDataCollectionSettingsDialog([&asked](bool) {
    ++asked;
    SetGlobalPreference(kPrefUsageData, true, "True");
    SaveDataCollectPref(true);
  });
  CheckDataCollectionConsent();
  CheckDataCollectionConsent();
  // The second call finds the question already asked and leaves the dialog alone.
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(GetConsentAsked());
  EXPECT_EQ(RecordedDataCollectAnswer(), dcaAllowed);
  EXPECT_TRUE(GetUsageDataPreference());
  // Unchecking the item in the menu turns reporting off.
  SetGlobalPreference(kPrefUsageData, false, "False");
  // The recorded answer is still "allowed" here, yet the unchecked item is enough to give false.
  // Both must agree before reporting is on.
  EXPECT_FALSE(GetUsageDataPreference());
}

TEST_F(GlobalPreferencesTest, UsageItemClickedWithoutTheDialogRecordsTheNewMark) {
  LoadPreferencesFromPrivateFolder();
  const int usage = PreferencesMenu().IndexOfCaption(kPrefUsageData);
  PreferencesMenu().Click(usage);  // checked -> unchecked: the user's no
  // No dialog is set in this test, so the click itself records the answer: unchecked gives
  // dcaDisallowed, and the next click gives dcaAllowed.
  EXPECT_EQ(RecordedDataCollectAnswer(), dcaDisallowed);
  EXPECT_FALSE(GetUsageDataPreference());
  PreferencesMenu().Click(usage);
  EXPECT_EQ(RecordedDataCollectAnswer(), dcaAllowed);
  EXPECT_TRUE(GetUsageDataPreference());
  // Without the dialog a run records no answer by itself.
  fs::remove(GetPrivateDir() + kDataCollectPrefsFile);
  // Lets the check run as in a new run. It marks the question as asked even though no dialog could
  // put it.
  SetConsentAsked(false);
  CheckDataCollectionConsent();
  EXPECT_TRUE(GetConsentAsked());
  EXPECT_EQ(RecordedDataCollectAnswer(), dcaNone);
}

TEST_F(GlobalPreferencesTest, UserTypeFile) {
  // Text after "Other =" is trimmed and returned. A bare "Other", or a line with a second equals
  // sign such as "Other=a=b", gives plain "Other", and a line without the sign is returned as it
  // stands.
  const struct {
    const char* Content;
    const char* Want;
  } rows[] = {
      {"Other =  a field biologist  \r\n", "a field biologist"},
      {"Other\r\n", "Other"},
      {"Other=a=b\n", "Other"},
      {"Student\n", "Student"},
  };
  for (const auto& r : rows) {
    test::WriteFileBytes(GetPrivateDir() + kUserTypeFile, r.Content);
    EXPECT_EQ(GetUserType(), r.Want) << r.Content;
  }
  fs::remove(GetPrivateDir() + kUserTypeFile);
  EXPECT_EQ(GetUserType(), "Other");
  SaveUserType("Teacher");
  EXPECT_EQ(GetUserType(), "Teacher");
}

TEST_F(GlobalPreferencesTest, PrototyperNoticePreference) {
  // No item exists yet, and a missing item reads as false.
  EXPECT_FALSE(GetPrototyperNoticePreference());
  LoadPreferencesFromPrivateFolder();
  SetGlobalPreference(kPrefPrototyperNotice, true, "True");
  const int i = PreferencesMenu().IndexOfCaption(kPrefPrototyperNotice);
  // Reading the preference has a side effect: it enables the disabled item again, which the last
  // check confirms.
  PreferencesMenu().SetEnabled(i, false);
  EXPECT_TRUE(GetPrototyperNoticePreference());
  EXPECT_TRUE(PreferencesMenu().Item(i).Enabled);
}

// The misspelt item of earlier settings files keeps its mark under the item's right name.
TEST_F(GlobalPreferencesTest, EarlierMisspeltPrototyperItemKeepsItsMark) {
  const auto file = test::MakeTempDir("prefs_old") / "Settings.ini";
  test::WriteFileBytes(
      file,
      "[settings]\r\nProtoyper: Do not display a Protoyper mode notification again.=True\r\n"
      "\r\n[checked]\r\nProtoyper: Do not display a Protoyper mode notification again.=True\r\n");
  LoadPreferences(file.string());
  // One item and not two: the old key is replaced by the right name rather than kept beside it.
  ASSERT_EQ(Captions(), (std::vector<std::string>{kPrefPrototyperNotice}));
  EXPECT_TRUE(GetPrototyperNoticePreference());
}

}  // namespace
}  // namespace kest
