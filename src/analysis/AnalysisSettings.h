#pragma once
// Typed analysis options: one setting per option-grid row, with its limits, state flags, indentation, hint
// and command-line flags, a JSON form and a factory that rebuilds a setting from that form.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace kest {

enum TSettingType { stInteger, stFloat, stString, stPicklist, stPickListValue, stMultiPickList, stNone };

std::string SettingTypeName(TSettingType type);
// False for a text that names no kind.
bool SettingTypeFromName(const std::string& name, TSettingType& type);

inline constexpr const char* NotApplicableStr = "Not Applicable";
inline constexpr const char* MultithreadRestrictedStr = "Multithreading restricted to single ML analysis";
inline constexpr const char* SectionHeaderValue = "====================";

class TAnalysisSetting {
 public:
  explicit TAnalysisSetting(int indentLevel);
  virtual ~TAnalysisSetting() = default;
  TAnalysisSetting(const TAnalysisSetting&) = delete;
  TAnalysisSetting& operator=(const TAnalysisSetting&) = delete;

  virtual std::string GetLongCmdFlag() const { return FLongCmdFlag; }
  virtual std::string GetShortCmdFlag() const { return FShortCmdFlag; }
  virtual std::string GetStringValue() const = 0;
  virtual std::unique_ptr<TAnalysisSetting> Clone() const = 0;
  virtual bool SetStringValue(const std::string& value) = 0;
  virtual std::string GetRawValueString() const = 0;
  virtual nlohmann::ordered_json ToJson() const;
  // Raises with the message of the missing or mistyped key.
  virtual bool LoadFromJson(const std::string& json);
  // Raises "invalid setting type" for another kind.
  virtual void Assign(const TAnalysisSetting& other);

  void SetName(const std::string& name);
  // Applicable, and checked when optional.
  bool IsApplicable() const;
  void SetReadOnlyAndApplicable(bool readOnly, bool applicable);
  std::string GetIndentedDisplayName() const;
  std::string GetNameValueText() const;
  std::string FormatNameAndValue(const std::string& pattern) const;
  std::string FormatSummaryLine(int width) const;

  TSettingType SettingType() const { return FSettingType; }
  const std::string& Name() const { return FName; }

  bool FIsAdaptive = false;
  std::string FHint;
  bool FIsVisible = true;
  bool FIsAdvancedSetting = false;
  bool FIsApplicable = true;
  bool FIsReadOnly = false;
  bool FIsChecked = false;
  bool FIsOptional = false;
  int FIndentLevel = 0;
  // Pick lists copy the chosen item's flags into these when asked for them.
  mutable std::string FShortCmdFlag;
  mutable std::string FLongCmdFlag;
  std::string FDescription;
  std::string FDisplayName;

 protected:
  TAnalysisSetting(int indentLevel, TSettingType type);
  void AssignBase(const TAnalysisSetting& other);
  void WriteBaseJson(nlohmann::ordered_json& j) const;

  TSettingType FSettingType;
  std::string FName;
};

using TSettingList = std::vector<std::unique_ptr<TAnalysisSetting>>;

class TStringAnalysisSetting : public TAnalysisSetting {
 public:
  explicit TStringAnalysisSetting(int indentLevel) : TAnalysisSetting(indentLevel, stString) {}
  std::string GetStringValue() const override;
  std::unique_ptr<TAnalysisSetting> Clone() const override;
  bool SetStringValue(const std::string& value) override;
  std::string GetRawValueString() const override { return FStringValue; }
  nlohmann::ordered_json ToJson() const override;
  bool LoadFromJson(const std::string& json) override;
  void Assign(const TAnalysisSetting& other) override;

  void SetValue(const std::string& value) { FStringValue = value; }
  void InitStringSetting(const std::string& name, const std::string& value);
  void UpdateFrom(const TAnalysisSetting& other);

  std::string FStringValue;

 protected:
  TStringAnalysisSetting(int indentLevel, TSettingType type) : TAnalysisSetting(indentLevel, type) {}
};

// Mirrors the chosen item of a pick list; the remembered ones carry a list's last choice by its list name.
class TPickListValueSetting : public TStringAnalysisSetting {
 public:
  explicit TPickListValueSetting(int indentLevel) : TStringAnalysisSetting(indentLevel, stPickListValue) {}
  std::unique_ptr<TAnalysisSetting> Clone() const override;
};

class TIntegerAnalysisSetting : public TAnalysisSetting {
 public:
  explicit TIntegerAnalysisSetting(int indentLevel) : TAnalysisSetting(indentLevel, stInteger) {}
  std::string GetStringValue() const override;
  std::unique_ptr<TAnalysisSetting> Clone() const override;
  bool SetStringValue(const std::string& value) override;
  std::string GetRawValueString() const override { return std::to_string(FValue); }
  nlohmann::ordered_json ToJson() const override;
  bool LoadFromJson(const std::string& json) override;
  void Assign(const TAnalysisSetting& other) override;

  bool IsValidValue(int value) const { return value >= FMin && value <= FMax; }
  void UpdateValueFrom(const TIntegerAnalysisSetting& other);

  std::string FText;
  int FValue = 0;
  int FIncrement = 1;
  int FMax = 100;
  int FMin = 0;
};

class TFloatAnalysisSetting : public TAnalysisSetting {
 public:
  explicit TFloatAnalysisSetting(int indentLevel) : TAnalysisSetting(indentLevel, stFloat) {}
  std::string GetStringValue() const override;
  std::unique_ptr<TAnalysisSetting> Clone() const override;
  bool SetStringValue(const std::string& value) override;
  std::string GetRawValueString() const override;
  nlohmann::ordered_json ToJson() const override;
  bool LoadFromJson(const std::string& json) override;
  void Assign(const TAnalysisSetting& other) override;

  // The minimum allows a rounding slack of 1e-12; the maximum is exact.
  bool IsValidValue(double value) const { return value >= FMin - 1e-12 && value <= FMax; }
  void UpdateValueFrom(const TFloatAnalysisSetting& other);

  double FIncrement = 1.0;
  double FMax = 100.0;
  double FMin = 0.0;
  int FPrecision = 2;
  double FValue = 0.0;
};

class TPickListAnalysisSetting : public TAnalysisSetting {
 public:
  TPickListAnalysisSetting(int indentLevel, const std::string& pickListName);
  std::string GetLongCmdFlag() const override;
  std::string GetShortCmdFlag() const override;
  std::string GetStringValue() const override;
  std::unique_ptr<TAnalysisSetting> Clone() const override;
  bool SetStringValue(const std::string& value) override;
  std::string GetRawValueString() const override { return FValue; }
  nlohmann::ordered_json ToJson() const override;
  bool LoadFromJson(const std::string& json) override;
  void Assign(const TAnalysisSetting& other) override;
  virtual void SetPickListString(const std::string& text);
  virtual std::string GetCmdLineValue() const;

  // Items taken whole: names holding commas or double quotes keep one item each.
  void SetPickListItems(const std::vector<std::string>& items);
  void SetValue(const std::string& value);
  void SetItemIndex(int index);
  void SetLongCmdFlagPickList(const std::string& text);
  void SetShortCmdFlagPickList(const std::string& text);
  // Attaches a value setting owned elsewhere (nullptr detaches).
  void SetValueSetting(TPickListValueSetting* setting);
  TPickListValueSetting* ValueSetting() const { return FValueSetting; }
  void InitPickList(const std::string& name, const std::string& pickListString);
  std::vector<std::string> GetItems() const;
  bool HasItem(const std::string& text) const;
  void RemoveItem(const std::string& text);
  std::string DefaultPickListItem() const;
  const std::vector<std::string>& PickList() const { return FPickList; }

  int FItemIndex = 0;
  std::string FPickListName;
  std::string FPickListString;
  std::string FShortCmdFlagPickList;
  std::string FLongCmdFlagPickList;
  std::string FValue;
  // The item a list of models opens on, as its records flag it; empty: the rules for other lists.
  std::string FDefaultItem;

 protected:
  TPickListAnalysisSetting(int indentLevel, const std::string& pickListName, TSettingType type);
  void AssignPickList(const TPickListAnalysisSetting& other);
  void RebuildItems();

  std::vector<std::string> FPickList;
  std::vector<std::string> FShortCmdFlags;
  std::vector<std::string> FLongCmdFlags;
  TPickListValueSetting* FValueSetting = nullptr;
  std::unique_ptr<TPickListValueSetting> FOwnedValueSetting;
  // Set by SetPickListItems: the list is kept whole instead of being split from the joined text.
  bool FWholeItems = false;
  std::vector<std::string> FWholeItemList;
};

class TMultiPickListSetting : public TPickListAnalysisSetting {
 public:
  TMultiPickListSetting(int indentLevel, const std::string& pickListName);
  std::string GetLongCmdFlag() const override;
  std::string GetStringValue() const override;
  std::unique_ptr<TAnalysisSetting> Clone() const override;
  bool LoadFromJson(const std::string& json) override;
  void SetPickListString(const std::string& text) override;
  std::string GetCmdLineValue() const override;

  bool IsItemChecked(int index) const;
  void SetItemChecked(int index, bool checked);

 private:
  std::string CheckedItemsText() const;
  std::vector<bool> FCheckedItems;
};

// The caller owns the setting; raises with the factory's messages.
std::unique_ptr<TAnalysisSetting> CreateSettingFromJson(const std::string& json);
// The longest name in the list; 0 for an empty list.
int MaxSettingNameLength(const TSettingList& list);

}  // namespace kest
