/*
 * Holds one analysis option per object, as text, number or list choice, and moves it between text,
 * JSON and copies of itself. Derived classes load and assign in layers: the base part goes first
 * and checks the type or the required keys, then the class adds its own fields.
 * CreateSettingFromJson picks the class from the stored type name and lets that object load the
 * same text again. A pick list keeps its text, split items, value and index in step through its
 * setters, and may mirror its value into a linked value setting. Malformed JSON ends in
 * EKestError.
 */
#include "analysis/AnalysisSettings.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>

#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/StringUtils.h"

namespace kest {

using nlohmann::ordered_json;

namespace {

// Indexed directly by TSettingType, so the order must follow the enumerators. The same texts are
// written to JSON and matched exactly on loading, so a renamed entry would no longer be recognised
// in saved settings.
const char* const kSettingTypeNames[] = {"stInteger",       "stFloat",         "stString", "stPicklist",
                                         "stPickListValue", "stMultiPickList", "stNone"};

// Turns the library's parse exception into EKestError with the caller's message. Valid JSON that
// is no object, such as [1,2], is refused too, because the readers below look values up by key.
ordered_json ParseObject(const std::string& json, const char* message) {
  ordered_json j;
  try {
    j = ordered_json::parse(json);
  } catch (const nlohmann::json::exception&) {
    throw EKestError(message);
  }
  if (!j.is_object()) throw EKestError(message);
  return j;
}

// The last parameter is a type test of ordered_json, so a null or a value of another kind counts
// as missing. The result refers into j and must not outlive it.
const ordered_json& Required(const ordered_json& j, const char* key, const char* message,
                             bool (ordered_json::*isKind)() const noexcept) {
  auto it = j.find(key);
  if (it == j.end() || !((*it).*isKind)()) throw EKestError(message);
  return *it;
}

std::string RequiredString(const ordered_json& j, const char* key, const char* message) {
  return Required(j, key, message, &ordered_json::is_string).get<std::string>();
}
bool RequiredBool(const ordered_json& j, const char* key, const char* message) {
  return Required(j, key, message, &ordered_json::is_boolean).get<bool>();
}
// A whole number in the range of int, or a finite number in it (its fraction dropped); a number outside
// the range would convert to no int at all.
bool JsonToInt(const ordered_json& v, int& out) {
  constexpr auto lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
  // Must come before the signed case: the library's is_number_integer is also true for unsigned
  // values, and one above the int64_t range would not survive being read as int64_t.
  if (v.is_number_unsigned()) {
    const auto u = v.get<uint64_t>();
    if (u > static_cast<uint64_t>(hi)) return false;
    out = static_cast<int>(u);
    return true;
  }
  if (v.is_number_integer()) {
    const auto i = v.get<int64_t>();
    if (i < lo || i > hi) return false;
    out = static_cast<int>(i);
    return true;
  }
  if (!v.is_number()) return false;
  const double d = v.get<double>();
  // The cast drops the fraction, so 2147483647.9 still fits and gives 2147483647, while
  // 2147483648.0 is refused. Written as a negated test so that NaN fails as well; out is untouched
  // on failure.
  if (!(d > lo - 1.0 && d < hi + 1.0)) return false;
  out = static_cast<int>(d);
  return true;
}

// Takes only numbers stored as integers: 3.0 fails the kind test and gets the "missing" message.
// An integer beyond int gets its own message with the key and the number found.
int RequiredInt(const ordered_json& j, const char* key, const char* message) {
  int value = 0;
  if (!JsonToInt(Required(j, key, message, &ordered_json::is_number_integer), value))
    throw EKestError(std::string(key) + " is out of range: " + j.at(key).dump());
  return value;
}
double RequiredNumber(const ordered_json& j, const char* key, const char* message) {
  return Required(j, key, message, &ordered_json::is_number).get<double>();
}
// A missing key or a value of another type is no error: the field keeps what it had, which for a
// new setting is its initial value.
void OptionalBool(const ordered_json& j, const char* key, bool& value) {
  auto it = j.find(key);
  if (it != j.end() && it->is_boolean()) value = it->get<bool>();
}
void OptionalString(const ordered_json& j, const char* key, std::string& value) {
  auto it = j.find(key);
  if (it != j.end() && it->is_string()) value = it->get<std::string>();
}

std::vector<std::string> SplitAtCommas(const std::string& text) {
  TStringList parts;
  SplitOnDelimiter(text, ',', parts, false);
  std::vector<std::string> out;
  for (int i = 0; i < parts.Count(); ++i) out.push_back(parts[i]);
  return out;
}

// Commas inside an item are not escaped: the single item "A,B" joins to "A,B", which SplitAtCommas
// cuts into two. Lists with such items have to be kept through SetPickListItems.
std::string JoinWithCommas(const std::vector<std::string>& items) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + items[i];
  return out;
}

// Exact, case-sensitive match; the first of equal items wins, and -1 means none.
int IndexIn(const std::vector<std::string>& items, const std::string& text) {
  auto it = std::find(items.begin(), items.end(), text);
  return it == items.end() ? -1 : static_cast<int>(it - items.begin());
}

std::string WithoutQuotes(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != '"') out += c;
  return out;
}

// The qualified call bypasses virtual dispatch. The derived LoadFromJson methods come through here
// for the base fields, and a plain call would lead back into them without end.
void BaseLoadOrFail(TAnalysisSetting& setting, const std::string& json) {
  if (!setting.TAnalysisSetting::LoadFromJson(json))
    throw EKestError("failed to load JSON for TAnalysisSetting");
}

// Known item lists, other than the lists of models, whose default is not their first item.
struct TDefaultRule {
  // Compared as a whole list, so the number, the order and the spelling of the items must all
  // match for the rule to apply.
  std::vector<std::string> Items;
  std::string Default;
};

const std::vector<TDefaultRule>& DefaultRules() {
  static const std::vector<TDefaultRule> rules = {
      {{"Complete deletion", "Pairwise deletion", "Partial deletion"}, "Pairwise deletion"},
      {{"Complete deletion", "Use all sites", "Partial deletion"}, "Use all sites"},
      {{"Yes (faster)", "No (slower)"}, "No (slower)"},
  };
  return rules;
}

}  // namespace

std::string SettingTypeName(TSettingType type) {
  return kSettingTypeNames[type];
}

// On an unknown name the type argument keeps its old value; "stNone" counts as a known name.
bool SettingTypeFromName(const std::string& name, TSettingType& type) {
  for (int i = stInteger; i <= stNone; ++i)
    if (name == kSettingTypeNames[i]) {
      type = static_cast<TSettingType>(i);
      return true;
    }
  return false;
}

// ---- base

TAnalysisSetting::TAnalysisSetting(int indentLevel) : TAnalysisSetting(indentLevel, stNone) {}

TAnalysisSetting::TAnalysisSetting(int indentLevel, TSettingType type)
    : FIndentLevel(indentLevel), FSettingType(type) {}

// The display name follows only while it is empty: naming a new setting "A" sets both, and
// renaming it to "B" leaves "A" on display.
void TAnalysisSetting::SetName(const std::string& name) {
  if (name == FName) return;
  FName = name;
  if (FDisplayName.empty()) FDisplayName = FName;
}

// An optional setting that is unchecked is never applicable, whatever FIsApplicable says; for one
// that is not optional FIsChecked plays no part.
bool TAnalysisSetting::IsApplicable() const {
  return FIsOptional && !FIsChecked ? false : FIsApplicable;
}

void TAnalysisSetting::SetReadOnlyAndApplicable(bool readOnly, bool applicable) {
  FIsReadOnly = readOnly;
  FIsApplicable = applicable;
}

// Level 2 gives six blanks. A negative level counts as 0, since it would otherwise turn into a
// huge size_t.
std::string TAnalysisSetting::GetIndentedDisplayName() const {
  // Deeper levels than the layouts use keep three blanks per level.
  return std::string(static_cast<size_t>(3 * std::max(0, FIndentLevel)), ' ') + FDisplayName;
}

std::string TAnalysisSetting::GetNameValueText() const {
  return FName + "=" + GetStringValue();
}

std::string TAnalysisSetting::FormatNameAndValue(const std::string& pattern) const {
  return Format(pattern, FName, GetStringValue());
}

// The width becomes part of the format: 20 gives "%-20s". The indentation counts towards it, and a
// longer name is not cut but pushes its value to the right. An adaptive setting shows "Adaptive"
// in place of its stored value.
std::string TAnalysisSetting::FormatSummaryLine(int width) const {
  const std::string head = "%-" + std::to_string(width);
  if (FIsAdaptive) return Format(head + "s = %s", GetIndentedDisplayName(), std::string("Adaptive"));
  return Format(head + "s  = %s", GetIndentedDisplayName(), GetStringValue());
}

// Stores the raw FIsApplicable, not IsApplicable(), so an unchecked optional setting gets its own
// flag back on loading. The command flags come from their getters, which for a pick list depend on
// the chosen item. A blank hint is left out.
void TAnalysisSetting::WriteBaseJson(ordered_json& j) const {
  j["FName"] = FName;
  j["FDisplayName"] = FDisplayName;
  j["FSettingType"] = SettingTypeName(FSettingType);
  j["FIsReadOnly"] = FIsReadOnly;
  j["FIsApplicable"] = FIsApplicable;
  j["FIsChecked"] = FIsChecked;
  j["FIsOptional"] = FIsOptional;
  j["FIndentLevel"] = FIndentLevel;
  j["FShortCmdFlag"] = GetShortCmdFlag();
  j["FLongCmdFlag"] = GetLongCmdFlag();
  j["FIsAdvancedSetting"] = FIsAdvancedSetting;
  j["FIsVisible"] = FIsVisible;
  if (!Trim(FHint).empty()) j["FHint"] = FHint;
}

// Derived versions start from this object and append their keys; ordered_json keeps the order of
// insertion, so the base keys come first.
ordered_json TAnalysisSetting::ToJson() const {
  ordered_json j = ordered_json::object();
  WriteBaseJson(j);
  return j;
}

// Throws on the first required key that is absent or of the wrong kind; fields read before it keep
// their new values. The stored type name must be present but is not applied, as the constructor
// has already fixed FSettingType.
bool TAnalysisSetting::LoadFromJson(const std::string& json) {
  const ordered_json j = ParseObject(json, "failed to parse JSON data");
  SetName(RequiredString(j, "FName", "missing setting name"));
  FDisplayName = RequiredString(j, "FDisplayName", "missing setting display name");
  RequiredString(j, "FSettingType", "missing setting type");
  FIsReadOnly = RequiredBool(j, "FIsReadOnly", "missing FIsReadOnly");
  FIsApplicable = RequiredBool(j, "FIsApplicable", "missing FIsApplicable");
  OptionalBool(j, "FIsChecked", FIsChecked);
  OptionalBool(j, "FIsOptional", FIsOptional);
  FIndentLevel = RequiredInt(j, "FIndentLevel", "missing indent level");
  FShortCmdFlag = RequiredString(j, "FShortCmdFlag", "missing short command flag");
  FLongCmdFlag = RequiredString(j, "FLongCmdFlag", "missing long command flag");
  OptionalBool(j, "FIsAdvancedSetting", FIsAdvancedSetting);
  OptionalBool(j, "FIsVisible", FIsVisible);
  OptionalString(j, "FHint", FHint);
  return true;
}

// The type check comes first because the derived Assign methods cast the source to their own class
// right after this call. The copy takes the effective applicability, so an unchecked optional
// source passes on false. Hint, visibility and command flags are not copied, and the display name
// is filled only through SetName.
void TAnalysisSetting::AssignBase(const TAnalysisSetting& other) {
  if (other.FSettingType != FSettingType) throw EKestError("invalid setting type");
  FIndentLevel = other.FIndentLevel;
  SetName(other.FName);
  FIsReadOnly = other.FIsReadOnly;
  FIsApplicable = other.IsApplicable();
  FIsChecked = other.FIsChecked;
  FIsOptional = other.FIsOptional;
}

void TAnalysisSetting::Assign(const TAnalysisSetting& other) {
  AssignBase(other);
}

// ---- strings

std::string TStringAnalysisSetting::GetStringValue() const {
  return FIsApplicable ? FStringValue : NotApplicableStr;
}

// Goes through Assign, so the copy carries what Assign transfers and keeps its constructor's
// values for the rest.
std::unique_ptr<TAnalysisSetting> TStringAnalysisSetting::Clone() const {
  auto copy = std::make_unique<TStringAnalysisSetting>(FIndentLevel);
  copy->Assign(*this);
  return copy;
}

bool TStringAnalysisSetting::SetStringValue(const std::string& value) {
  SetValue(value);
  return true;
}

ordered_json TStringAnalysisSetting::ToJson() const {
  ordered_json j = TAnalysisSetting::ToJson();
  j["FStringValue"] = FStringValue;
  return j;
}

bool TStringAnalysisSetting::LoadFromJson(const std::string& json) {
  BaseLoadOrFail(*this, json);
  FStringValue =
      RequiredString(ParseObject(json, "failed to parse JSON data"), "FStringValue", "missing stringValue");
  return true;
}

void TStringAnalysisSetting::Assign(const TAnalysisSetting& other) {
  AssignBase(other);
  FStringValue = other.GetStringValue();
}

void TStringAnalysisSetting::InitStringSetting(const std::string& name, const std::string& value) {
  SetName(name);
  SetValue(value);
}

// Takes just the value text and the name, without the type check of Assign, so the source may be a
// setting of another kind. Indentation and state flags stay as they are.
void TStringAnalysisSetting::UpdateFrom(const TAnalysisSetting& other) {
  SetValue(other.GetStringValue());
  SetName(other.Name());
}

// Needs its own override: the inherited one would create a TStringAnalysisSetting, and AssignBase
// throws when the types differ.
std::unique_ptr<TAnalysisSetting> TPickListValueSetting::Clone() const {
  auto copy = std::make_unique<TPickListValueSetting>(FIndentLevel);
  copy->Assign(*this);
  return copy;
}

// ---- integers

std::string TIntegerAnalysisSetting::GetStringValue() const {
  // Tested before applicability because SetStringValue also marks the setting not applicable when
  // it stores this text; in the other order NotApplicableStr would hide it.
  if (FText == MultithreadRestrictedStr) return MultithreadRestrictedStr;
  if (!IsApplicable()) return NotApplicableStr;
  return std::to_string(FValue);
}

std::unique_ptr<TAnalysisSetting> TIntegerAnalysisSetting::Clone() const {
  auto copy = std::make_unique<TIntegerAnalysisSetting>(FIndentLevel);
  copy->Assign(*this);
  return copy;
}

// The text is kept before it is checked, so any later text replaces the multithread notice that
// GetStringValue looks for. The two special texts lock the setting and count as success. A number
// that does not parse or is out of range returns false and leaves FValue alone; a valid one does
// not change FIsApplicable.
bool TIntegerAnalysisSetting::SetStringValue(const std::string& value) {
  FText = value;
  if (value == NotApplicableStr || value == MultithreadRestrictedStr) {
    SetReadOnlyAndApplicable(true, false);
    return true;
  }
  int32_t v = 0;
  if (!TryStrToInt(value, v) || !IsValidValue(v)) return false;
  FValue = v;
  return true;
}

ordered_json TIntegerAnalysisSetting::ToJson() const {
  ordered_json j = TAnalysisSetting::ToJson();
  j["FValue"] = FValue;
  j["FIncrement"] = FIncrement;
  j["FMax"] = FMax;
  j["FMin"] = FMin;
  return j;
}

bool TIntegerAnalysisSetting::LoadFromJson(const std::string& json) {
  BaseLoadOrFail(*this, json);
  const ordered_json j = ParseObject(json, "failed to parse JSON data");
  FValue = RequiredInt(j, "FValue", "missing FValue");
  FIncrement = RequiredInt(j, "FIncrement", "missing increment");
  FMax = RequiredInt(j, "FMax", "missing max value");
  FMin = RequiredInt(j, "FMin", "missing min value");
  return true;
}

// The limits are copied before the value so that it is tested against the new range. With old
// limits 1 to 10 and a source of 50 within 1 to 100, testing first would drop the 50.
void TIntegerAnalysisSetting::Assign(const TAnalysisSetting& other) {
  AssignBase(other);
  const auto& o = static_cast<const TIntegerAnalysisSetting&>(other);
  FMin = o.FMin;
  FMax = o.FMax;
  FIncrement = o.FIncrement;
  if (IsValidValue(o.FValue)) FValue = o.FValue;
}

// Keeps this setting's own limits and pulls the value into them, where Assign would take over the
// source's limits: with 1 to 10, a source of 50 becomes 10 and one of 0 becomes 1.
void TIntegerAnalysisSetting::UpdateValueFrom(const TIntegerAnalysisSetting& other) {
  if (IsValidValue(other.FValue))
    FValue = other.FValue;
  else
    FValue = other.FValue < FMin ? FMin : FMax;
  SetName(other.Name());
}

// ---- floats

std::string TFloatAnalysisSetting::GetRawValueString() const {
  // A precision of 2 builds "%.2f", so 0.5 reads "0.50". Applicability is ignored here;
  // GetStringValue checks it.
  return Format("%." + std::to_string(FPrecision) + "f", FValue);
}

std::string TFloatAnalysisSetting::GetStringValue() const {
  return IsApplicable() ? GetRawValueString() : NotApplicableStr;
}

std::unique_ptr<TAnalysisSetting> TFloatAnalysisSetting::Clone() const {
  auto copy = std::make_unique<TFloatAnalysisSetting>(FIndentLevel);
  copy->Assign(*this);
  return copy;
}

// NotApplicableStr locks the setting but keeps FValue. A number within the limits, both ends
// included, makes it applicable again without touching FIsReadOnly; other text returns false and
// changes nothing.
bool TFloatAnalysisSetting::SetStringValue(const std::string& value) {
  if (value == NotApplicableStr) {
    SetReadOnlyAndApplicable(true, false);
    return true;
  }
  Extended v = 0;
  if (!TryStrToFloat(value, v) || v < FMin || v > FMax) return false;
  FIsApplicable = true;
  FValue = v;
  return true;
}

ordered_json TFloatAnalysisSetting::ToJson() const {
  ordered_json j = TAnalysisSetting::ToJson();
  j["FIncrement"] = FIncrement;
  j["FMax"] = FMax;
  j["FMin"] = FMin;
  j["FPrecision"] = FPrecision;
  j["FValue"] = FValue;
  return j;
}

bool TFloatAnalysisSetting::LoadFromJson(const std::string& json) {
  BaseLoadOrFail(*this, json);
  const ordered_json j = ParseObject(json, "failed to parse JSON data");
  FIncrement = RequiredNumber(j, "FIncrement", "missing increment");
  FMax = RequiredNumber(j, "FMax", "missing max value");
  FMin = RequiredNumber(j, "FMin", "missing min value");
  FPrecision = RequiredInt(j, "FPrecision", "missing precision value");
  FValue = RequiredNumber(j, "FValue", "missing FValue");
  return true;
}

// As with integers, the limits must be in place before the value is tested; a source value outside
// them leaves the present one.
void TFloatAnalysisSetting::Assign(const TAnalysisSetting& other) {
  AssignBase(other);
  const auto& o = static_cast<const TFloatAnalysisSetting&>(other);
  FMin = o.FMin;
  FMax = o.FMax;
  if (o.FValue >= FMin && o.FValue <= FMax) FValue = o.FValue;
  FIncrement = o.FIncrement;
  FPrecision = o.FPrecision;
}

void TFloatAnalysisSetting::UpdateValueFrom(const TFloatAnalysisSetting& other) {
  if (IsValidValue(other.FValue))
    FValue = other.FValue;
  else
    FValue = other.FValue < FMin ? FMin : FMax;
  SetName(other.Name());
}

// ---- pick lists

TPickListAnalysisSetting::TPickListAnalysisSetting(int indentLevel, const std::string& pickListName)
    : TPickListAnalysisSetting(indentLevel, pickListName, stPicklist) {}

TPickListAnalysisSetting::TPickListAnalysisSetting(int indentLevel, const std::string& pickListName,
                                                   TSettingType type)
    : TAnalysisSetting(indentLevel, type), FPickListName(pickListName) {}

// The items come from one of two sources: the list given whole, or the comma text split anew on
// each call. FPickList is a stored copy of this result and must be rebuilt whenever either source
// or FWholeItems changes.
std::vector<std::string> TPickListAnalysisSetting::GetItems() const {
  return FWholeItems ? FWholeItemList : SplitAtCommas(FPickListString);
}

void TPickListAnalysisSetting::RebuildItems() {
  FPickList = GetItems();
}

bool TPickListAnalysisSetting::HasItem(const std::string& text) const {
  return IndexIn(GetItems(), text) >= 0;
}

// The named default wins if the list still has it, then a rule for exactly this list, then the
// first item. "Complete deletion,Use all sites,Partial deletion" gives "Use all sites"; the same
// items in another order match no rule and give their first.
std::string TPickListAnalysisSetting::DefaultPickListItem() const {
  if (FPickListString.empty()) return std::string();
  const std::vector<std::string> items = GetItems();
  if (!FDefaultItem.empty() && IndexIn(items, FDefaultItem) >= 0) return FDefaultItem;
  for (const TDefaultRule& rule : DefaultRules())
    if (rule.Items == items) return rule.Default;
  return items.empty() ? std::string() : items.front();
}

// FWholeItems is cleared first because RebuildItems reads it. A value still in the new list
// survives: "B" stays with "A,B" at index 1, but with "A,C" it gives way to the default "A" at
// index 0. A list of one item leaves nothing to choose and becomes read-only; any other length
// clears that flag.
void TPickListAnalysisSetting::SetPickListString(const std::string& text) {
  FWholeItems = false;
  FPickListString = WithoutQuotes(text);
  RebuildItems();
  if (IndexIn(FPickList, FValue) < 0) FValue = DefaultPickListItem();
  FItemIndex = IndexIn(FPickList, FValue);
  FIsReadOnly = FPickList.size() == 1;
}

void TPickListAnalysisSetting::SetPickListItems(const std::vector<std::string>& items) {
  // The joined text stays for display and the JSON form; the items themselves are kept as given.
  std::vector<std::string> unquoted;
  for (const std::string& item : items) unquoted.push_back(WithoutQuotes(item));
  SetPickListString(JoinWithCommas(unquoted));
  // Set only after SetPickListString, which clears it. The steps that follow repeat the work on
  // whole items, as index and count can differ: "A,B" and "C" split into three pieces with "C" at
  // index 2, but form two items with "C" at index 1.
  FWholeItems = true;
  // The argument may be FWholeItemList itself, as when SetValue rebuilds the list; nothing before
  // this line changes that member.
  FWholeItemList = items;
  RebuildItems();
  if (IndexIn(FPickList, FValue) < 0) FValue = DefaultPickListItem();
  FItemIndex = IndexIn(FPickList, FValue);
  FIsReadOnly = FPickList.size() == 1;
}

// NotApplicableStr only locks the list; value and index stay, so the earlier choice is not lost.
void TPickListAnalysisSetting::SetValue(const std::string& value) {
  if (value == NotApplicableStr) {
    FIsReadOnly = true;
    return;
  }
  // FPickList can lag behind its text, for example after LoadFromJson, so it is rebuilt before the
  // value is looked up.
  if (IndexIn(FPickList, value) < 0 && !FPickListString.empty()) {
    if (FWholeItems)
      SetPickListItems(FWholeItemList);
    else
      SetPickListString(FPickListString);
  }
  // A text that is in no list is still stored, with index -1, and GetStringValue then returns it
  // from FValue. Setting the current value again does nothing, so the linked value setting is not
  // refreshed either.
  if (value != FValue) {
    FValue = value;
    FItemIndex = IndexIn(FPickList, value);
    if (FValueSetting && FValueSetting->GetStringValue() != value) FValueSetting->SetValue(value);
  }
}

// Any text other than NotApplicableStr makes the list applicable again. The result is true even
// for a text the list does not have.
bool TPickListAnalysisSetting::SetStringValue(const std::string& value) {
  SetValue(value);
  if (value != NotApplicableStr) FIsApplicable = true;
  return true;
}

// An index outside the list, such as -1, is stored but leaves FValue alone. For a valid one
// SetValue receives a reference into FPickList; it finds the text there and so does not rebuild
// the list under that reference.
void TPickListAnalysisSetting::SetItemIndex(int index) {
  RebuildItems();
  FItemIndex = index;
  if (index >= 0 && index < static_cast<int>(FPickList.size()))
    SetValue(FPickList[static_cast<size_t>(index)]);
}

std::string TPickListAnalysisSetting::GetStringValue() const {
  if (!IsApplicable()) return NotApplicableStr;
  // The item at the index takes precedence over FValue, which serves when the index points at no
  // item.
  if (FItemIndex >= 0 && FItemIndex < static_cast<int>(FPickList.size()))
    return FPickList[static_cast<size_t>(FItemIndex)];
  return FValue;
}

void TPickListAnalysisSetting::SetLongCmdFlagPickList(const std::string& text) {
  if (text == FLongCmdFlagPickList) return;
  FLongCmdFlagPickList = text;
  FLongCmdFlags = SplitAtCommas(text);
}

void TPickListAnalysisSetting::SetShortCmdFlagPickList(const std::string& text) {
  if (text == FShortCmdFlagPickList) return;
  FShortCmdFlagPickList = text;
  FShortCmdFlags = SplitAtCommas(text);
}

// Flags pair with items by position, so the flag text must list them in the order of the items.
// The flag found is also stored in FLongCmdFlag, and that last one is returned when the index has
// no flag of its own.
std::string TPickListAnalysisSetting::GetLongCmdFlag() const {
  if (FItemIndex >= 0 && FItemIndex < static_cast<int>(FLongCmdFlags.size()))
    FLongCmdFlag = FLongCmdFlags[static_cast<size_t>(FItemIndex)];
  return FLongCmdFlag;
}

std::string TPickListAnalysisSetting::GetShortCmdFlag() const {
  if (FItemIndex >= 0 && FItemIndex < static_cast<int>(FShortCmdFlags.size()))
    FShortCmdFlag = FShortCmdFlags[static_cast<size_t>(FItemIndex)];
  return FShortCmdFlag;
}

// Gives the flag text of the chosen item, not the item itself, and an empty string when the list
// is not applicable or the item has no flag.
std::string TPickListAnalysisSetting::GetCmdLineValue() const {
  if (IsApplicable() && FItemIndex >= 0 && FItemIndex < static_cast<int>(FLongCmdFlags.size()))
    return FLongCmdFlags[static_cast<size_t>(FItemIndex)];
  return std::string();
}

// A setting passed in is not owned and must outlive this link or be detached with nullptr. A copy
// that AssignPickList made is freed once another setting or nullptr takes its place; passing that
// same copy keeps it.
void TPickListAnalysisSetting::SetValueSetting(TPickListValueSetting* setting) {
  if (FOwnedValueSetting && FOwnedValueSetting.get() != setting) FOwnedValueSetting.reset();
  FValueSetting = setting;
}

// SetPickListString would keep an earlier value that is also in the new list, so the default is
// set explicitly afterwards.
void TPickListAnalysisSetting::InitPickList(const std::string& name, const std::string& pickListString) {
  SetName(name);
  SetPickListString(pickListString);
  SetValue(DefaultPickListItem());
}

// If the current value is the one removed, the default of the shorter list replaces it. Taking a
// chosen "Partial deletion" out of "Complete deletion,Use all sites,Partial deletion" leaves two
// items that match no rule, so without a named default "Complete deletion" is chosen.
void TPickListAnalysisSetting::RemoveItem(const std::string& text) {
  std::vector<std::string> items = GetItems();
  const int i = IndexIn(items, text);
  if (i < 0) return;
  items.erase(items.begin() + i);
  if (FWholeItems)
    SetPickListItems(items);
  else
    SetPickListString(JoinWithCommas(items));
}

std::unique_ptr<TAnalysisSetting> TPickListAnalysisSetting::Clone() const {
  auto copy = std::make_unique<TPickListAnalysisSetting>(FIndentLevel, FPickListName);
  copy->Assign(*this);
  return copy;
}

void TPickListAnalysisSetting::AssignPickList(const TPickListAnalysisSetting& other) {
  // Needed before the list is set, since that step may already have to choose a default.
  FDefaultItem = other.FDefaultItem;
  FPickList = other.FPickList;
  if (other.FWholeItems)
    SetPickListItems(other.FWholeItemList);
  else
    SetPickListString(other.FPickListString);
  FPickListName = other.FPickListName;
  if (other.FValueSetting) {
    // A list without a value setting gets one of its own, so that copy and source do not share an
    // object; one already linked is kept and overwritten.
    if (!FValueSetting) {
      FOwnedValueSetting = std::make_unique<TPickListValueSetting>(FIndentLevel);
      FValueSetting = FOwnedValueSetting.get();
    }
    FValueSetting->Assign(*other.FValueSetting);
  } else {
    FOwnedValueSetting.reset();
    FValueSetting = nullptr;
  }
  // Comes last: setting the list may have put a default in FValue, and this brings back the
  // source's value and passes a change on to the value setting.
  SetValue(other.FValue);
}

void TPickListAnalysisSetting::Assign(const TAnalysisSetting& other) {
  AssignBase(other);
  AssignPickList(static_cast<const TPickListAnalysisSetting&>(other));
}

ordered_json TPickListAnalysisSetting::ToJson() const {
  ordered_json j = TAnalysisSetting::ToJson();
  j["FItemIndex"] = FItemIndex;
  j["FPickListString"] = FPickListString;
  j["FShortCmdFlagPickList"] = FShortCmdFlagPickList;
  j["FLongCmdFlagPickList"] = FLongCmdFlagPickList;
  j["FValue"] = FValue;
  j["FPickListName"] = FPickListName;
  return j;
}

bool TPickListAnalysisSetting::LoadFromJson(const std::string& json) {
  BaseLoadOrFail(*this, json);
  const ordered_json j = ParseObject(json, "failed to parse JSON data");
  FItemIndex = RequiredInt(j, "FItemIndex", "missing item index");
  // The JSON holds only the joined text, so a loaded list is always split at commas. FPickList is
  // not rebuilt here; in a new setting it is empty, and GetStringValue returns FValue until a
  // setter rebuilds the items.
  FWholeItems = false;
  FPickListString = RequiredString(j, "FPickListString", "missing picklist string");
  SetShortCmdFlagPickList(RequiredString(j, "FShortCmdFlagPickList", "missing short cmd picklist string"));
  SetLongCmdFlagPickList(RequiredString(j, "FLongCmdFlagPickList", "missing long cmd picklist string"));
  FValue = RequiredString(j, "FValue", "missing FValue");
  OptionalString(j, "FPickListName", FPickListName);
  return true;
}

// ---- multi pick lists

TMultiPickListSetting::TMultiPickListSetting(int indentLevel, const std::string& pickListName)
    : TPickListAnalysisSetting(indentLevel, pickListName, stMultiPickList) {}

std::unique_ptr<TAnalysisSetting> TMultiPickListSetting::Clone() const {
  auto copy = std::make_unique<TMultiPickListSetting>(FIndentLevel, FPickListName);
  copy->Assign(*this);
  return copy;
}

// FCheckedItems runs parallel to FPickList. With A, B and C and marks on the first and last, the
// text is "A,C"; with no marks it is empty.
std::string TMultiPickListSetting::CheckedItemsText() const {
  std::vector<std::string> checked;
  for (size_t i = 0; i < FPickList.size() && i < FCheckedItems.size(); ++i)
    if (FCheckedItems[i]) checked.push_back(FPickList[i]);
  return JoinWithCommas(checked);
}

std::string TMultiPickListSetting::GetStringValue() const {
  return IsApplicable() ? CheckedItemsText() : NotApplicableStr;
}

std::string TMultiPickListSetting::GetLongCmdFlag() const {
  return CheckedItemsText();
}

std::string TMultiPickListSetting::GetCmdLineValue() const {
  return CheckedItemsText();
}

// A new list starts with every item unchecked, even items that were checked before, so marks must
// be set after the list.
void TMultiPickListSetting::SetPickListString(const std::string& text) {
  TPickListAnalysisSetting::SetPickListString(text);
  FCheckedItems.assign(FPickList.size(), false);
}

// The base loader stores only the text; setting it again builds the items and sizes the marks to
// match. Nothing is checked after a load.
bool TMultiPickListSetting::LoadFromJson(const std::string& json) {
  TPickListAnalysisSetting::LoadFromJson(json);
  SetPickListString(FPickListString);
  return true;
}

bool TMultiPickListSetting::IsItemChecked(int index) const {
  return index >= 0 && index < static_cast<int>(FCheckedItems.size()) &&
         FCheckedItems[static_cast<size_t>(index)];
}

// Throws for an index outside the list, where IsItemChecked just answers false.
void TMultiPickListSetting::SetItemChecked(int index, bool checked) {
  if (index < 0 || index >= static_cast<int>(FCheckedItems.size()))
    throw EKestError(Format("Application error: index (%d) out of bounds", index));
  FCheckedItems[static_cast<size_t>(index)] = checked;
}

// ---- factory

std::unique_ptr<TAnalysisSetting> CreateSettingFromJson(const std::string& json) {
  const ordered_json j = ParseObject(json, "Failed to parse JSON file");
  auto type = j.find("FSettingType");
  auto indent = j.find("FIndentLevel");
  if (type == j.end() || !type->is_string() || indent == j.end() || !indent->is_number())
    throw EKestError("failed to parse JSON settings");
  TSettingType kind = stNone;
  // An unknown type name gives nullptr, as does "stNone" below, while malformed JSON throws;
  // callers have to handle both outcomes.
  if (!SettingTypeFromName(type->get<std::string>(), kind)) return nullptr;
  int level = 0;
  if (!JsonToInt(*indent, level)) throw EKestError("FIndentLevel is out of range: " + indent->dump());
  std::unique_ptr<TAnalysisSetting> setting;
  switch (kind) {
    case stInteger:
      setting = std::make_unique<TIntegerAnalysisSetting>(level);
      break;
    case stFloat:
      setting = std::make_unique<TFloatAnalysisSetting>(level);
      break;
    case stString:
      setting = std::make_unique<TStringAnalysisSetting>(level);
      break;
    case stPicklist:
      // The list name starts empty and is filled by LoadFromJson if the JSON has one.
      setting = std::make_unique<TPickListAnalysisSetting>(level, std::string());
      break;
    case stPickListValue:
      setting = std::make_unique<TPickListValueSetting>(level);
      break;
    case stMultiPickList:
      setting = std::make_unique<TMultiPickListSetting>(level, std::string());
      break;
    case stNone:
      return nullptr;
  }
  if (!setting->LoadFromJson(json)) throw EKestError("Failed to load analysis setting from JSON");
  return setting;
}

// Measures Name() in bytes, without indentation or display name; an empty list gives 0.
int MaxSettingNameLength(const TSettingList& list) {
  int n = 0;
  for (const auto& s : list) n = std::max(n, static_cast<int>(s->Name().size()));
  return n;
}

}  // namespace kest
