// The display settings files of the tree display: one compact JSON object per kind of box.
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>

#include "core/AtomicFile.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "shell/GlobalLocks.h"
#include "treedraw/TreeBox.h"
#include "treedraw/TreeCustomControl.h"

namespace kest {

namespace {

using json = nlohmann::ordered_json;

// A name's place in each table is its enum number, since the converters below cast between the two
// directly. Reordering a table, or adding a name anywhere but where its enum value stands, would
// change what saved files mean.
constexpr const char* kTreeStyles[] = {"traditional", "radiation", "circle"};
constexpr const char* kBranchStyles[] = {"rectangular", "curved", "straight"};
constexpr const char* kPositions[] = {"automatic", "aboveBranch", "belowBranch"};

// Indexes the table by the enum number, so with kBranchStyles 1 gives "curved". A number outside
// the table, such as -1 or 3 here, gives an empty string instead of reading past the array.
template <size_t N>
std::string EnumText(const char* const (&texts)[N], int value) {
  return value >= 0 && value < static_cast<int>(N) ? texts[value] : "";
}

// Searches the table for an exact, case-sensitive match and returns its index, the inverse of
// EnumText. With kBranchStyles "straight" gives 2, while "Straight" throws EKestError with the
// text "invalid branch style: Straight".
template <size_t N>
int EnumValue(const char* const (&texts)[N], const std::string& text, const char* what) {
  for (size_t i = 0; i < N; ++i)
    if (text == texts[i]) return static_cast<int>(i);
  throw EKestError(std::string(what) + text);
}

// Sets or clears one flag and leaves the other style bits alone, so the four font keys can be
// applied one by one in any order.
void SetStyle(TTreeFont& f, int bit, bool on) {
  f.Style = on ? (f.Style | bit) : (f.Style & ~bit);
}

// Calls apply with the member's value when it is there with the expected JSON type.
template <class F>
void IfBool(const json& o, const char* key, F apply) {
  // A key that is absent or holds another type, such as 1 or "true", is passed over and the
  // setting keeps its current value.
  if (auto it = o.find(key); it != o.end() && it->is_boolean()) apply(it->get<bool>());
}
template <class F>
void IfNumber(const json& o, const char* key, F apply) {
  // Takes both JSON number forms. A fraction is cut toward zero, so 12.9 arrives as 12 and -1.5 as
  // -1.
  if (auto it = o.find(key); it != o.end() && it->is_number())
    apply(it->is_number_float() ? static_cast<int32_t>(it->get<double>()) : it->get<int32_t>());
}
template <class F>
void IfString(const json& o, const char* key, F apply) {
  // An empty string is still a string and is handed on; it is up to apply to accept or refuse it.
  if (auto it = o.find(key); it != o.end() && it->is_string()) apply(it->get<std::string>());
}

}  // namespace

std::string TreeStyleToString(TTreeStyle style) {
  return EnumText(kTreeStyles, style);
}
// Text that is not in the table throws through this function. During a file load that exception
// ends the load, see LoadDisplaySettings.
TTreeStyle StringToTreeStyle(const std::string& text) {
  return static_cast<TTreeStyle>(EnumValue(kTreeStyles, text, "invalid tree style: "));
}
std::string BranchStyleToString(TBranchStyle style) {
  return EnumText(kBranchStyles, style);
}
TBranchStyle StringToBranchStyle(const std::string& text) {
  return static_cast<TBranchStyle>(EnumValue(kBranchStyles, text, "invalid branch style: "));
}
std::string BranchInfoPositionToString(TBranchInfoPosition position) {
  return EnumText(kPositions, position);
}
TBranchInfoPosition StringToBranchInfoPosition(const std::string& text) {
  return static_cast<TBranchInfoPosition>(EnumValue(kPositions, text, "invalid branch info position: "));
}

// Writes each setting under a fixed key that LoadDisplaySettings looks up by the same spelling, so
// a key renamed here must be renamed there too. The ordered JSON type keeps the keys in the order
// they are first assigned. Keys already in the object that are not named here stay as they are.
void TTreeCustomControl::SaveDisplaySettings(json& o) const {
  o["DivTimeDecimals"] = DivTimeDecimals;
  o["DataCoverageDecimals"] = DataCoverageDecimals;
  o["ShowGeneDupMarkers"] = ShowGeneDupMarkers;
  o["ShowSpeciationMarkers"] = ShowSpeciationMarkers;
  o["Radius"] = Radius;
  o["StartAngle"] = StartAngle;
  o["CenterMargin"] = FCenterMargin;
  // Styles and positions go out as words rather than numbers, which keeps the files readable and
  // ties them to the tables above.
  o["TreeStyle"] = TreeStyleToString(FTreeStyle);
  o["BranchStyle"] = BranchStyleToString(BranchStyle);
  o["FillSubtreeDelta"] = FillSubtreeDelta;
  o["StatsPosition"] = BranchInfoPositionToString(StatsPosition);
  o["TimesPosition"] = BranchInfoPositionToString(TimesPosition);
  o["BLenPosition"] = BranchInfoPositionToString(BLenPosition);
  o["BLenDecimals"] = BLenDecimals;
  o["ShowOTUName"] = ShowOTUName();
  o["ShowSpeciesName"] = ShowSpeciesName();
  o["ShowOTUMarker"] = ShowOTUMarker();
  o["ShowStats"] = FShowStats;
  o["ShowStatsRange"] = FShowStatsRange;
  o["ShowDataCoverage"] = FShowDataCoverage;
  o["ShowDivergenceTimes"] = ShowDivergenceTimes;
  o["ShowNodeIds"] = FShowNodeIds;
  o["ShowBLen"] = ShowBLen();
  o["ShowScale"] = ShowScale;
  o["ShowTimeScale"] = ShowTimeScale;
  o["ShowSamplingTimeScale"] = ShowSamplingTimeScale;
  o["ShowCharState"] = GetShowCharState();
  o["ShowCompressedClusterSize"] = ShowCompressedClusterSize;
  o["ShowHeightErrBar"] = ShowHeightErrBar;
  o["ShowTopologyOnly"] = ShowTopologyOnly();
  o["HorzTaxonName"] = HorzTaxonName;
  o["AlignCaption"] = AlignCaption;
  o["FontName"] = Font.Name;
  o["FontSize"] = Font.Size;
  // The style bits are split into one boolean per flag, and SetStyle puts them together again on
  // loading.
  o["FontBold"] = (Font.Style & fsBold) != 0;
  o["FontItalic"] = (Font.Style & fsItalic) != 0;
  o["FontUnderline"] = (Font.Style & fsUnderline) != 0;
  o["FontStrikeOut"] = (Font.Style & fsStrikeOut) != 0;
}

// Applies the keys one after another with no rollback. A missing or mistyped key is skipped, but
// an unknown style or position word throws and ends the call there. With a bad BranchStyle, for
// example, Radius and TreeStyle have already changed, while StatsPosition and everything after it
// keep their old values.
void TTreeCustomControl::LoadDisplaySettings(const json& o) {
  IfNumber(o, "DivTimeDecimals", [&](int32_t v) { DivTimeDecimals = v; });
  IfNumber(o, "DataCoverageDecimals", [&](int32_t v) { DataCoverageDecimals = v; });
  IfBool(o, "ShowGeneDupMarkers", [&](bool v) { ShowGeneDupMarkers = v; });
  IfBool(o, "ShowSpeciationMarkers", [&](bool v) { ShowSpeciationMarkers = v; });
  IfNumber(o, "Radius", [&](int32_t v) { Radius = v; });
  IfNumber(o, "StartAngle", [&](int32_t v) { StartAngle = v; });
  IfNumber(o, "CenterMargin", [&](int32_t v) { FCenterMargin = v; });
  // Goes through the setter, as do several of the switches below, while plain members are assigned
  // directly. Keep a setter where one is used, so that whatever it does besides storing the value
  // still happens.
  IfString(o, "TreeStyle", [&](const std::string& s) { SetTreeStyle(StringToTreeStyle(s)); });
  IfString(o, "BranchStyle", [&](const std::string& s) { BranchStyle = StringToBranchStyle(s); });
  IfBool(o, "FillSubtreeDelta", [&](bool v) { FillSubtreeDelta = v; });
  IfString(o, "StatsPosition", [&](const std::string& s) { StatsPosition = StringToBranchInfoPosition(s); });
  IfString(o, "TimesPosition", [&](const std::string& s) { TimesPosition = StringToBranchInfoPosition(s); });
  IfString(o, "BLenPosition", [&](const std::string& s) { BLenPosition = StringToBranchInfoPosition(s); });
  IfNumber(o, "BLenDecimals", [&](int32_t v) { BLenDecimals = v; });
  IfBool(o, "ShowOTUName", [&](bool v) { SetShowOTUName(v); });
  IfBool(o, "ShowSpeciesName", [&](bool v) { SetShowSpeciesName(v); });
  IfBool(o, "ShowOTUMarker", [&](bool v) { SetShowOTUMarker(v); });
  IfBool(o, "ShowStats", [&](bool v) { SetShowStats(v); });
  IfBool(o, "ShowStatsRange", [&](bool v) { SetShowStatsRange(v); });
  IfBool(o, "ShowDataCoverage", [&](bool v) { SetShowDataCoverage(v); });
  IfBool(o, "ShowDivergenceTimes", [&](bool v) { ShowDivergenceTimes = v; });
  IfBool(o, "ShowNodeIds", [&](bool v) { SetShowNodeIds(v); });
  IfBool(o, "ShowBLen", [&](bool v) { SetShowBLen(v); });
  IfBool(o, "ShowScale", [&](bool v) { ShowScale = v; });
  IfBool(o, "ShowTimeScale", [&](bool v) { ShowTimeScale = v; });
  IfBool(o, "ShowSamplingTimeScale", [&](bool v) { ShowSamplingTimeScale = v; });
  IfBool(o, "ShowCharState", [&](bool v) { FShowCharState = v; });
  IfBool(o, "ShowCompressedClusterSize", [&](bool v) { ShowCompressedClusterSize = v; });
  IfBool(o, "ShowHeightErrBar", [&](bool v) { ShowHeightErrBar = v; });
  IfBool(o, "ShowTopologyOnly", [&](bool v) { SetShowTopologyOnly(v); });
  IfBool(o, "HorzTaxonName", [&](bool v) { HorzTaxonName = v; });
  IfBool(o, "AlignCaption", [&](bool v) { AlignCaption = v; });
  // One saved name feeds several fonts: the main font, the node label font and the caption font.
  // The size and style keys below reach the main font alone.
  IfString(o, "FontName", [&](const std::string& s) {
    Font.Name = NodeLabelFont.Name = CaptionFont.Name = s;
    // The first attribute entry has its own two fonts that must follow the name. The count is
    // tested first because the list may be empty.
    if (FAttribList.Count() > 0) FAttribList.Items(0)->Font.Name = FAttribList.Items(0)->CaptionFont.Name = s;
  });
  IfNumber(o, "FontSize", [&](int32_t v) { Font.Size = v; });
  IfBool(o, "FontBold", [&](bool v) { SetStyle(Font, fsBold, v); });
  IfBool(o, "FontItalic", [&](bool v) { SetStyle(Font, fsItalic, v); });
  IfBool(o, "FontUnderline", [&](bool v) { SetStyle(Font, fsUnderline, v); });
  IfBool(o, "FontStrikeOut", [&](bool v) { SetStyle(Font, fsStrikeOut, v); });
}

void TTreeCustomControl::SaveDisplaySettingsToFile(const std::string& fileName) const {
  try {
    // Held from building the object until the file is written, so saves and loads in this process
    // take turns. The mutex is not recursive: nothing called under it may call either of the file
    // functions again.
    std::lock_guard<std::mutex> lock(TreeDisplayJsonLock());
    json o = json::object();
    SaveDisplaySettings(o);
    // dump without an indent gives a single line. It throws when a string, such as the font name,
    // is not valid UTF-8, and the handler below then leaves the save undone.
    WriteFileAtomically(fileName, o.dump() + "\n");
  } catch (const std::exception&) {
    // Settings are a convenience: a file that cannot be written is skipped without a word.
  }
}

void TTreeCustomControl::LoadDisplaySettingsFromFile(const std::string& fileName) {
  std::error_code ec;
  // The overload with an error code does not throw, which matters because this test stands outside
  // the try block. A path that cannot be examined counts as absent.
  if (!std::filesystem::exists(fileName, ec)) return;
  try {
    std::lock_guard<std::mutex> lock(TreeDisplayJsonLock());
    std::ifstream in(fileName, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string trimmed = Trim(text.str());
    // A file with nothing but white space is treated like a missing one, and the current settings
    // stand.
    if (trimmed.empty()) return;
    // With exceptions turned off, malformed text yields a discarded value, which is not an object.
    // The one test below therefore catches both broken JSON and valid JSON of another kind, such
    // as an array.
    json o = json::parse(trimmed, nullptr, false);
    if (!o.is_object()) throw EKestError("invalid json data");
    LoadDisplaySettings(o);
  } catch (const std::exception&) {
    // What was applied before the failure stays applied.
  }
}

// Adds its own key after the common ones, so FreqDecimals comes last when the object starts out
// empty.
void TTreeBox::SaveDisplaySettings(json& o) const {
  TTreeCustomControl::SaveDisplaySettings(o);
  o["FreqDecimals"] = FreqDecimals;
}

// The common settings are read first. If one of them throws, FreqDecimals is not reached and keeps
// its value.
void TTreeBox::LoadDisplaySettings(const json& o) {
  TTreeCustomControl::LoadDisplaySettings(o);
  IfNumber(o, "FreqDecimals", [&](int32_t v) { FreqDecimals = v; });
}

}  // namespace kest
