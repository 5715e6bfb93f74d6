/*
 * Keeps the named preferences in two places: the marks live in the menu items in memory, the value
 * texts in the ini store. Loading opens the store and fills the menu from it; setting a preference
 * changes the item and the store's text, but the marks reach the store only through
 * SaveSettingsToIni, which closing calls. The usage-data answer and the user type are kept apart,
 * in small one-line files, and the consent functions join that answer to its menu item.
 */
#include "shell/GlobalPreferences.h"

#include <filesystem>
#include <fstream>
#include <mutex>

#include "core/CustomIniFile.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/PrivateFolder.h"
#include "core/StringList.h"
#include "core/UIServices.h"
#include "shell/GlobalLocks.h"

namespace kest {

namespace {

std::unique_ptr<TKestIniFile> FStore;
std::string FUserType = "Unknown";
bool FConsentAsked = false;
TDataCollectionSettingsDialog FConsentDialog;

std::string PrivateDirFile(const char* name) {
  const std::string dir = GetPrivateDir();
  // No separator is added, so the folder text has to end with one. An empty folder gives an empty
  // path, which the callers treat as no file.
  return dir.empty() ? std::string() : dir + name;
}

// Writes one line; errors are ignored.
void WriteOneLine(const std::string& path, const std::string& line) {
  if (path.empty()) return;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << line << "\n";
}

std::string FirstLine(std::istream& in) {
  std::string line;
  std::getline(in, line);
  // The files are opened in binary mode, so a line ended by CR LF still carries its CR here.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// Text that is no boolean counts as false, so a damaged entry loads as an unchecked item.
bool ParseBool(const std::string& text) {
  bool value = false;
  return TryStrToBool(Trim(text), value) && value;
}

std::string CaptionWithoutAccelerator(const std::string& caption) {
  std::string name = caption;
  // Only the first mark goes: "E&xit" becomes "Exit", and a later "&" stays in the key.
  const auto amp = name.find('&');
  if (amp != std::string::npos) name.erase(amp, 1);
  return name;
}

}  // namespace

void TPreferencesMenu::Clear() {
  FItems.clear();
  Changed();
}

// With duplicate captions the first item is the one found, and so the one read and changed.
int TPreferencesMenu::IndexOfCaption(const std::string& name) const {
  for (int i = 0; i < Count(); ++i)
    if (FItems[i].Caption == name) return i;
  return -1;
}

int TPreferencesMenu::Add(const std::string& caption, bool checked) {
  FItems.push_back({caption, checked, true, true});
  Changed();
  return Count() - 1;
}

void TPreferencesMenu::SetChecked(int index, bool checked) {
  FItems.at(index).Checked = checked;
  Changed();
}

void TPreferencesMenu::SetEnabled(int index, bool enabled) {
  FItems.at(index).Enabled = enabled;
  Changed();
}

void TPreferencesMenu::Click(int index) {
  TPreferenceItem& item = FItems.at(index);
  // Recognised by caption, because an item's position depends on the order of keys in the settings
  // file.
  if (item.Caption == kPrefUsageData) {
    // The consent changes only when the window's choice is saved; the menu shows the mark as it was.
    Changed();
    EditDataCollectionConsent();
    return;
  }
  if (item.AutoCheck) item.Checked = !item.Checked;
  for (auto& i : FItems) i.Enabled = true;
  Changed();
}

void TPreferencesMenu::Changed() {
  if (FOnChanged) FOnChanged();
}

TPreferencesMenu& PreferencesMenu() {
  static TPreferencesMenu menu;
  return menu;
}

TKestIniFile* PreferencesStore() {
  return FStore.get();
}

void LoadPreferences(const std::string& fileName) {
  // The items built next are appended to those already in the menu, so a repeated load needs Clear
  // before it.
  FStore = std::make_unique<TKestIniFile>(fileName);
  BuildPreferenceItems();
}

void LoadPreferencesFromPrivateFolder() {
  LoadPreferences(GetPrivateFile(kSettingsIniFile, true));
}

void BuildPreferenceItems() {
  if (!FStore || !FStore->SectionExists(kSettingsSection) || !FStore->SectionExists(kCheckedSection)) return;
  TStringList checked;
  FStore->ReadSectionPairs(kCheckedSection, checked);
  for (int i = 0; i < checked.Count(); ++i) {
    // Settings files of earlier versions spell the prototyper's items "Protoyper".
    const std::string name = StringReplace(checked.Names(i), "Protoyper", "Prototyper", rfReplaceAll);
    if (name.empty()) continue;
    PreferencesMenu().Add(name, ParseBool(checked.ValueFromIndex(i)));
  }
}

// The mark and the text are independent: a caller may store an answer such as "no" with a checked
// item. Without a store only the menu changes, and GetGlobalPreference then reports false.
void SetGlobalPreference(const std::string& name, bool checked, const std::string& valueText) {
  TPreferencesMenu& menu = PreferencesMenu();
  const int index = menu.IndexOfCaption(name);
  if (index >= 0)
    menu.SetChecked(index, checked);
  else
    menu.Add(name, checked);
  if (FStore) FStore->WriteString(kSettingsSection, name, valueText);
}

bool GetGlobalPreference(const std::string& name, bool& checked, std::string& valueText) {
  const int index = PreferencesMenu().IndexOfCaption(name);
  if (index < 0 || !FStore) return false;
  checked = PreferencesMenu().Item(index).Checked;
  // The caller's text is passed as the default, so a name missing from the section leaves it as it
  // was.
  valueText = FStore->ReadString(kSettingsSection, name, valueText);
  return true;
}

void SaveSettingsToIni() {
  if (!FStore) throw EKestError("Application Error: invalid call to SaveSettingsToIni - write is nil");
  const TPreferencesMenu& menu = PreferencesMenu();
  FStore->DeferWrites = true;
  for (int i = 0; i < menu.Count(); ++i) {
    const std::string name = CaptionWithoutAccelerator(menu.Item(i).Caption);
    const std::string state = BoolToStr(menu.Item(i).Checked, true);
    FStore->WriteString(kCheckedSection, name, state);
    // If "settings" holds "no" for a checked item, "checked" receives the mark and "no" survives;
    // overwriting it would lose the remembered answer.
    if (!FStore->ValueExists(kSettingsSection, name)) FStore->WriteString(kSettingsSection, name, state);
  }
  FStore->DeferWrites = false;
  FStore->UpdateFile();
}

void ClosePreferences() {
  if (!FStore) return;
  // A failed save is shown instead of passed on, so the store is still released below.
  try {
    SaveSettingsToIni();
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(std::string("Application Error when saving preferences: ") + e.what());
  }
  FStore.reset();
}

TDataCollectAnswer RecordedDataCollectAnswer() {
  const std::string path = PrivateDirFile(kDataCollectPrefsFile);
  if (path.empty()) return dcaNone;
  std::ifstream in(path, std::ios::binary);
  if (!in) return dcaNone;
  // Blanks around the word are ignored but case counts: "Allowed" is no answer.
  const std::string answer = Trim(FirstLine(in));
  if (answer == "allowed") return dcaAllowed;
  if (answer == "disallowed") return dcaDisallowed;
  return dcaNone;
}

bool GetUsageDataPreference() {
  const int index = PreferencesMenu().IndexOfCaption(kPrefUsageData);
  // The mark is tested first, so the answer file is read only for a checked item.
  if (index < 0 || !PreferencesMenu().Item(index).Checked) return false;
  return RecordedDataCollectAnswer() == dcaAllowed;
}

bool GetPrototyperNoticePreference() {
  const int index = PreferencesMenu().IndexOfCaption(kPrefPrototyperNotice);
  if (index < 0) return false;
  // Enabling reports a change, so even this query makes the menu's listener run.
  PreferencesMenu().SetEnabled(index, true);
  return PreferencesMenu().Item(index).Checked;
}

void SaveDataCollectPref(bool allowed) {
  WriteOneLine(PrivateDirFile(kDataCollectPrefsFile), allowed ? "allowed" : "disallowed");
}

void SaveUserType(const std::string& userType) {
  WriteOneLine(PrivateDirFile(kUserTypeFile), userType);
}

std::string GetUserType() {
  const std::string path = PrivateDirFile(kUserTypeFile);
  std::error_code ec;
  if (path.empty() || !std::filesystem::exists(path, ec)) {
    // The result is also remembered, and is what a later call returns if the file exists but
    // cannot be opened.
    FUserType = "Other";
    return FUserType;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return FUserType;
  std::string line = FirstLine(in);
  if (line.size() > 255) line.resize(255);
  if (line.rfind("Other", 0) == 0) {
    // "Other=Teacher" gives "Teacher"; a line with no "=" or with two, such as "Other=a=b", gives
    // plain "Other".
    const auto eq = line.find('=');
    if (eq != std::string::npos && line.find('=', eq + 1) == std::string::npos)
      FUserType = Trim(line.substr(eq + 1));
    else
      FUserType = "Other";
  } else {
    FUserType = line;
  }
  return FUserType;
}

TDataCollectionSettingsDialog SetDataCollectionSettingsDialog(TDataCollectionSettingsDialog dialog) {
  std::swap(FConsentDialog, dialog);
  return dialog;
}

// The lock covers only the flag's read or write, never the dialog, so code run by the dialog may
// call these two functions without deadlock.
bool GetConsentAsked() {
  std::lock_guard<std::mutex> lock(ConsentFlagLock());
  return FConsentAsked;
}

void SetConsentAsked(bool asked) {
  std::lock_guard<std::mutex> lock(ConsentFlagLock());
  FConsentAsked = asked;
}

void CheckDataCollectionConsent() {
  if (GetConsentAsked()) return;
  try {
    // The flag is set after the dialog returns. If the dialog throws, it stays unset and a later
    // call asks again; a recorded answer sets it without any window.
    if (RecordedDataCollectAnswer() == dcaNone && FConsentDialog) FConsentDialog(false);
    SetConsentAsked(true);
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(std::string("Application error when checking data collection preferences: ") +
                          e.what());
  }
}

void EditDataCollectionConsent() {
  try {
    if (!FConsentDialog) {
      // Without the window the click itself is the user's choice.
      TPreferencesMenu& menu = PreferencesMenu();
      const int index = menu.IndexOfCaption(kPrefUsageData);
      if (index >= 0) {
        // Mark and file change together, because GetUsageDataPreference needs both: an unchecked
        // item becomes checked and "allowed" is written.
        const bool allowed = !menu.Item(index).Checked;
        menu.SetChecked(index, allowed);
        SaveDataCollectPref(allowed);
      }
      SetConsentAsked(true);
      return;
    }
    // A recorded answer can be edited at any time, starting from the state in force. Without one
    // the click leads to the once-per-run question.
    if (RecordedDataCollectAnswer() != dcaNone)
      FConsentDialog(GetUsageDataPreference());
    else
      CheckDataCollectionConsent();
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(std::string("Application error when updating data collection preferences: ") +
                          e.what());
  }
}

}  // namespace kest
