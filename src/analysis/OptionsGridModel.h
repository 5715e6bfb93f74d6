#pragma once
// The settings of an external tool as the options grid edits them: loaded from the tool's settings file,
// shown as rows (advanced ones on request), and turned into argument lines, check pairs, display pairs and
// an analysis-options text.
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "analysis/AnalysisSettings.h"
#include "analysis/ProcessPack.h"
#include "core/SnTokenCode.h"
#include "core/StringList.h"

namespace kest {

// The editor a value cell gets.
enum TGridEditorKind { gekNone, gekInteger, gekFloat, gekString, gekFileName, gekPickList, gekMultiPickList };

inline constexpr const char* ShowAdvancedCaption = "Show Advanced Settings ";
// Values longer than this are drawn shortened in the middle.
inline constexpr int GridValueDisplayLength = 40;

class TOptionsGridModel {
 public:
  // True on success; raises with the loader's messages. After a failure the settings read so far stay.
  bool LoadSettingsFromJsonFile(const std::string& fileName, TSnTokenCode dataType);
  nlohmann::ordered_json ToJson() const;
  void ClearSettings();

  // Each appends "key=value" lines; a tool gets the argument lines as separate arguments, never as one text.
  void GetCommandLineArgs(TStringList& lines) const;
  void GetValidationPairs(TStringList& lines) const;
  void GetDisplayPairs(TStringList& lines) const;
  bool ValidateSettings(std::string& message) const;
  bool WriteAnalysisOptions(TStringList& lines, const std::vector<TProcessType>& processTypes) const;
  std::string GetGeneticCodeTable() const;

  bool HasSetting(const std::string& name) const { return FindSetting(name) != nullptr; }
  TAnalysisSetting* FindSetting(const std::string& name) const;

  // Grid rows: 0 the header, 1..Rows the settings, then the advanced switch when there are advanced settings.
  int RowCount() const { return static_cast<int>(Rows.size()) + 1 + (FHasAdvanced ? 1 : 0); }
  bool IsSwitchRow(int gridRow) const { return FHasAdvanced && gridRow == RowCount() - 1; }
  TAnalysisSetting* SettingAt(int gridRow) const;
  bool HasAdvancedSettings() const { return FHasAdvanced; }
  bool ShowAdvanced() const { return FShowAdvanced; }
  void SetShowAdvanced(bool value);
  // The value as drawn: "Not Selected" for a not-applicable value when asked, long values shortened.
  std::string DisplayValue(const TAnalysisSetting& setting) const;
  static bool IsHeaderValue(const TAnalysisSetting& setting) {
    return setting.GetStringValue() == SectionHeaderValue;
  }

  // A click on the check-mark column: toggles an optional setting, or the advanced switch.
  void CheckColumnClicked(int gridRow);
  TGridEditorKind EditorFor(int gridRow, int column) const;
  // A file chosen for a file-name setting: an existing file is taken and the setting becomes read-only;
  // otherwise "The specified input file was not found" and nothing changes.
  bool AcceptFileName(TAnalysisSetting& setting, const std::string& fileName);

  TSnTokenCode DataType = snNoToken;
  std::string ToolName;
  std::string HelpAddress;
  bool ShowNotSelected = false;
  // What "input.infile_" and "input.starting_tree_" settings take while loading.
  std::string InputFileName;
  std::string StartingTreeFile;
  std::function<void(const TSettingList& settings)> OnSettingsLoaded;
  std::function<bool(const TStringList& pairs, std::string& message)> OnValidate;

  TSettingList Settings;
  std::vector<TAnalysisSetting*> Rows;

 private:
  void RebuildRows();
  bool FHasAdvanced = false;
  bool FShowAdvanced = false;
};

}  // namespace kest
