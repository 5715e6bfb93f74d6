/*
 * Loads a tool's settings from JSON, serves them to a grid and writes them out in several text
 * forms. Settings owns the objects; Rows holds plain pointers to the ones on show, so Rows has to
 * be rebuilt or cleared whenever Settings or the visibility rules change. Loading fills Settings,
 * lets OnSettingsLoaded adjust them and then builds Rows. Grid calls go through Rows by row
 * number, whereas the text writers walk Settings and so can include settings the grid does not
 * show.
 */
#include "analysis/OptionsGridModel.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "analysis/AnalysisOptionsFile.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/StringUtils.h"
#include "core/UIServices.h"

namespace kest {

namespace {

bool IsBlank(const std::string& s) {
  return Trim(s).empty();
}

}  // namespace

// Rows goes first because its pointers refer to objects that Settings.clear() destroys.
// FShowAdvanced is kept, so the next load shows or hides advanced rows as before.
void TOptionsGridModel::ClearSettings() {
  Rows.clear();
  Settings.clear();
  FHasAdvanced = false;
}

// The old settings are dropped before the file is checked, so a failed load does not bring them
// back; Rows also stays empty then, since it is filled only at the end.
bool TOptionsGridModel::LoadSettingsFromJsonFile(const std::string& fileName, TSnTokenCode dataType) {
  DataType = dataType;
  ClearSettings();
  std::error_code ec;
  if (!std::filesystem::exists(fileName, ec)) throw EKestError("Missing JSON file: " + fileName);
  std::ifstream in(fileName, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // The last argument turns off parse exceptions: bad text gives a discarded value, which is
  // tested next.
  const nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) throw EKestError("Failed to parse JSON file");
  const auto count = j.find("Count");
  if (count == j.end() || !count->is_number_integer()) throw EKestError("failed to parse JSON settings");
  // Entries are numbered from zero: a Count of 2 needs FSettings-0 and FSettings-1, a missing one
  // raises, and further entries are ignored.
  for (int64_t i = 0; i < count->get<int64_t>(); ++i) {
    const auto entry = j.find("FSettings-" + std::to_string(i));
    if (entry == j.end() || !entry->is_object()) throw EKestError("failed to parse JSON settings");
    std::unique_ptr<TAnalysisSetting> setting = CreateSettingFromJson(entry->dump());
    if (!setting) throw EKestError("Failed to load analysis setting from JSON");
    // These two replace whatever the file holds, even with an empty text, so InputFileName and
    // StartingTreeFile must be set before loading.
    if (setting->GetLongCmdFlag() == "input.infile_") setting->SetStringValue(InputFileName);
    if (setting->GetLongCmdFlag() == "input.starting_tree_") setting->SetStringValue(StartingTreeFile);
    Settings.push_back(std::move(setting));
  }
  // Runs before the advanced flag and the rows are worked out, so changes the callback makes to
  // visibility show up in both.
  if (OnSettingsLoaded) OnSettingsLoaded(Settings);
  FHasAdvanced = false;
  for (const auto& s : Settings) FHasAdvanced = FHasAdvanced || s->FIsAdvancedSetting;
  RebuildRows();
  return true;
}

void TOptionsGridModel::RebuildRows() {
  Rows.clear();
  for (const auto& s : Settings)
    if (s->FIsVisible && (!s->FIsAdvancedSetting || FShowAdvanced)) Rows.push_back(s.get());
}

void TOptionsGridModel::SetShowAdvanced(bool value) {
  FShowAdvanced = value;
  RebuildRows();
}

nlohmann::ordered_json TOptionsGridModel::ToJson() const {
  nlohmann::ordered_json j;
  j["Count"] = Settings.size();
  for (size_t i = 0; i < Settings.size(); ++i) j["FSettings-" + std::to_string(i)] = Settings[i]->ToJson();
  return j;
}

TAnalysisSetting* TOptionsGridModel::FindSetting(const std::string& name) const {
  for (const auto& s : Settings)
    if (s->Name() == name) return s.get();
  return nullptr;
}

// Row 1 maps to Rows[0]. With three rows, 0 and 4 are out of range and give null, which covers the
// header and the switch row.
TAnalysisSetting* TOptionsGridModel::SettingAt(int gridRow) const {
  if (gridRow < 1 || gridRow > static_cast<int>(Rows.size())) return nullptr;
  return Rows[static_cast<size_t>(gridRow - 1)];
}

void TOptionsGridModel::GetCommandLineArgs(TStringList& lines) const {
  for (const auto& s : Settings) {
    if (!s->IsApplicable() || s->FIsReadOnly) continue;
    const auto* pick = dynamic_cast<const TPickListAnalysisSetting*>(s.get());
    const std::string cmd = pick ? pick->GetCmdLineValue() : std::string();
    // A pick list with a blank command-line value falls through to its string value under the long
    // flag.
    if (pick && !IsBlank(cmd))
      lines.Add((s->SettingType() == stMultiPickList ? s->GetShortCmdFlag() : s->GetLongCmdFlag()) + "=" +
                cmd);
    else if (!IsBlank(s->GetStringValue()))
      lines.Add(s->GetLongCmdFlag() + "=" + s->GetStringValue());
  }
}

// Unlike the argument lines, these use the short flag throughout, keep read-only settings, and
// drop a pick list whose command-line value is blank.
void TOptionsGridModel::GetValidationPairs(TStringList& lines) const {
  for (const auto& s : Settings) {
    if (!s->IsApplicable() || s->GetStringValue() == SectionHeaderValue) continue;
    if (const auto* pick = dynamic_cast<const TPickListAnalysisSetting*>(s.get())) {
      if (!IsBlank(pick->GetCmdLineValue())) lines.Add(s->GetShortCmdFlag() + "=" + pick->GetCmdLineValue());
    } else if (!IsBlank(s->GetStringValue())) {
      lines.Add(s->GetShortCmdFlag() + "=" + s->GetStringValue());
    }
  }
}

void TOptionsGridModel::GetDisplayPairs(TStringList& lines) const {
  for (const auto& s : Settings)
    if (s->IsApplicable() && !s->FIsReadOnly)
      lines.Add(s->GetIndentedDisplayName() + "=" + s->GetStringValue());
}

bool TOptionsGridModel::ValidateSettings(std::string& message) const {
  if (!OnValidate) return true;
  TStringList pairs;
  GetValidationPairs(pairs);
  return OnValidate(pairs, message);
}

bool TOptionsGridModel::WriteAnalysisOptions(TStringList& lines,
                                             const std::vector<TProcessType>& processTypes) const {
  const int w = MaxSettingNameLength(Settings);
  BeginKaoText(lines, w);
  lines.Add("[ DataSettings ]");
  // Coding data is written as nucleotide data, with the coding flag passed separately.
  const bool coding = DataType == snCoding || DataType == snCodingDna;
  AddKaoDataType(lines, w, coding ? snNucleotide : DataType, coding);
  lines.Add(KaoLine("missingBaseSymbol", "?", w));
  lines.Add(KaoLine("identicalBaseSymbol", ".", w));
  lines.Add(KaoLine("gapSymbol", "-", w));
  lines.Add("[ ProcessTypes ]");
  for (TProcessType code : processTypes) lines.Add(KaoLine(ProcessTypeName(code), "true", w));
  lines.Add("[ AnalysisSettings ]");
  for (const auto& s : Settings) lines.Add(KaoLine(s->Name(), s->GetStringValue(), w));
  if (HasSetting("Genetic Code")) lines.Add(KaoLine("GeneticCodeTable", GetGeneticCodeTable(), w));
  return true;
}

std::string TOptionsGridModel::GetGeneticCodeTable() const {
  const TAnalysisSetting* code = FindSetting("Genetic Code");
  if (!code) return std::string();
  if (!code->IsApplicable()) return NotApplicableStr;
  return CodeTableOfName(code->GetStringValue());
}

std::string TOptionsGridModel::DisplayValue(const TAnalysisSetting& setting) const {
  std::string value = setting.GetStringValue();
  if (ShowNotSelected && value == NotApplicableStr) value = "Not Selected";
  // A value of 40 bytes is drawn whole and one of 41 is shortened; only this copy changes, not the
  // setting.
  if (static_cast<int>(value.size()) > GridValueDisplayLength)
    value = AbbreviateMiddle(value, GridValueDisplayLength);
  return value;
}

void TOptionsGridModel::CheckColumnClicked(int gridRow) {
  if (IsSwitchRow(gridRow)) {
    SetShowAdvanced(!FShowAdvanced);
  } else if (TAnalysisSetting* s = SettingAt(gridRow)) {
    if (s->FIsOptional) s->FIsChecked = !s->FIsChecked;
  }
}

TGridEditorKind TOptionsGridModel::EditorFor(int gridRow, int column) const {
  const TAnalysisSetting* s = column == 2 ? SettingAt(gridRow) : nullptr;
  // An optional setting has to be checked before its value can be edited.
  if (!s || s->FIsReadOnly || (s->FIsOptional && !s->FIsChecked)) return gekNone;
  switch (s->SettingType()) {
    case stInteger:
      return gekInteger;
    case stFloat:
      return gekFloat;
    case stString:
      return s->Name() == "Partition File" || s->Name() == "Cluster File" ? gekFileName : gekString;
    case stPicklist:
      return gekPickList;
    case stMultiPickList:
      return gekMultiPickList;
    default:
      return gekNone;
  }
}

bool TOptionsGridModel::AcceptFileName(TAnalysisSetting& setting, const std::string& fileName) {
  std::error_code ec;
  auto* text = dynamic_cast<TStringAnalysisSetting*>(&setting);
  // With the error code, a path that cannot be examined counts as not found instead of throwing; a
  // directory is refused too.
  if (!text || fileName.empty() || !std::filesystem::is_regular_file(fileName, ec)) {
    UI().ShowMessage("The specified input file was not found");
    return false;
  }
  text->SetValue(fileName);
  setting.SetReadOnlyAndApplicable(true, true);
  return true;
}

}  // namespace kest
