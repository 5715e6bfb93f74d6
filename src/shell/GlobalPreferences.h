#pragma once
// The named yes/no preferences any window may read and set ("do not ask again", "remember my answer"), kept
// in "Private/Ini/Settings.ini" and shown as the check items of the main window's preferences menu; and the
// files that record the user's answer about usage data and the user type.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kest {

class TKestIniFile;

constexpr const char* kSettingsIniFile = "Private/Ini/Settings.ini";
constexpr const char* kSettingsSection = "settings";
constexpr const char* kCheckedSection = "checked";
constexpr const char* kDataCollectPrefsFile = "KestDataCollectPrefs.txt";
constexpr const char* kUserTypeFile = "userType.txt";

constexpr const char* kPrefDontAskToExit = "Main Form: Don't ask for confirmation that I want to exit.";
constexpr const char* kPrefRememberReuseData = "Main Form: Remember to reuse currently active data.";
constexpr const char* kPrefPrototyperNotice =
    "Prototyper: Do not display a Prototyper mode notification again.";
constexpr const char* kPrefUsageData = "Global: Allow Kest to collect anonymous usage data.";
constexpr const char* kPrefMPBranchLengths = "Tree Explorer: Do not prompt to compute MP branch lengths.";
constexpr const char* kPrefCloseTextEditor = "Always close Text Editor without warning.";
constexpr const char* kPrefAlignmentGeneticCode =
    "Alignment Explorer: Do not prompt to use currently selected genetic code.";

// One check item of the preferences menu.
struct TPreferenceItem {
  std::string Caption;
  bool Checked = false;
  bool AutoCheck = true;
  bool Enabled = true;
};

// The items of the preferences menu in menu order. The main window's menu mirrors them: it rebuilds itself
// when told of a change and hands clicks to Click.
class TPreferencesMenu {
 public:
  using TChanged = std::function<void()>;

  void Clear();
  int Count() const { return static_cast<int>(FItems.size()); }
  const TPreferenceItem& Item(int index) const { return FItems.at(index); }
  // The item whose caption equals name exactly; -1 when none.
  int IndexOfCaption(const std::string& name) const;
  int Add(const std::string& caption, bool checked);
  void SetChecked(int index, bool checked);
  void SetEnabled(int index, bool enabled);
  // A click on an item: the usage-data item opens the consent settings with its mark unchanged; every other
  // item flips its mark (automatic checking) and enables all items.
  void Click(int index);
  // Called after every change of the items; one listener (the main window's menu).
  void SetOnChanged(TChanged onChanged) { FOnChanged = std::move(onChanged); }

 private:
  void Changed();
  std::vector<TPreferenceItem> FItems;
  TChanged FOnChanged;
};

// The program-wide preferences menu (always there; empty until LoadPreferences).
TPreferencesMenu& PreferencesMenu();
// The open settings store; nullptr before LoadPreferences and after ClosePreferences.
TKestIniFile* PreferencesStore();

// Opens the store on the file and builds the items from it.
void LoadPreferences(const std::string& fileName);
// LoadPreferences on "Private/Ini/Settings.ini", written from the resources when missing.
void LoadPreferencesFromPrivateFolder();
// Appends one item per key of section "checked" when both sections exist.
void BuildPreferenceItems();
// Sets (or adds) the item's mark and writes the value text under the name in section "settings".
void SetGlobalPreference(const std::string& name, bool checked, const std::string& valueText);
// False when no item has that caption or no store is open; then the out values stay as they are.
bool GetGlobalPreference(const std::string& name, bool& checked, std::string& valueText);
// Writes every item's mark to section "checked" under its caption without its first "&". Section
// "settings" keeps the remembered answers already stored there; keys without one get the mark.
void SaveSettingsToIni();
// Saves and closes the store; a failure is shown ("Application Error when saving preferences: ").
void ClosePreferences();

// The user's recorded answer about usage data.
enum TDataCollectAnswer { dcaNone, dcaAllowed, dcaDisallowed };
// Only "allowed" or "disallowed" in "KestDataCollectPrefs.txt" are answers; a missing file or any other
// text ("not specified") is none.
TDataCollectAnswer RecordedDataCollectAnswer();
// True only when the usage-data item is checked and the user's recorded answer allows it: the default
// check mark of the settings file alone never does.
bool GetUsageDataPreference();
// The mark of the prototyper-notice item (false when missing); enables the item.
bool GetPrototyperNoticePreference();
// Records the user's answer; errors are ignored.
void SaveDataCollectPref(bool allowed);
void SaveUserType(const std::string& userType);
// "Unknown" at first; read from "userType.txt" ("Other" when missing).
std::string GetUserType();

// The consent settings dialog (built with the external tools); shown modally, preset with the given state.
using TDataCollectionSettingsDialog = std::function<void(bool presetAllowUsageData)>;
TDataCollectionSettingsDialog SetDataCollectionSettingsDialog(TDataCollectionSettingsDialog dialog);

bool GetConsentAsked();
void SetConsentAsked(bool asked);
// Once per run: asks for consent unless the user's answer is recorded; sets ConsentAsked.
void CheckDataCollectionConsent();
// The usage-data item was clicked: the consent settings open; without the dialog the item's mark flips and
// is recorded as the user's answer.
void EditDataCollectionConsent();

}  // namespace kest
