/*
 * Gathers the facts of one analysis run and renders them as text in two layouts, a sectioned one
 * with a citation header and a plainer table. The constructor stamps the start time and picks a
 * data type, ReadAnalysisInfo stamps the end time and takes over counts and tree length, and the
 * Add methods collect settings, values, captions and messages in between. Both renderers are const
 * and build their lines from that state through the same helpers. The clock and the peak memory
 * query are process-wide hooks behind one mutex, shared by all summaries.
 */
#include "analysis/AnalysisSummary.h"

#include <algorithm>
#include <mutex>

#include "analysis/AnalysisInfo.h"
#include "core/AppFlags.h"
#include "core/DateTime.h"
#include "core/PascalRtl.h"
#include "core/ProgramCitation.h"
#include "core/StringUtils.h"
#include "core/SystemMemory.h"
#include "core/TextRoutines.h"
#include "core/VersionInfo.h"
#include "shell/ActiveData.h"
#include "shell/MainFormFacts.h"
#include "tree/TreeList.h"

namespace kest {

namespace {

// One lock serves both hooks below. As function-local statics, the lock and the hooks are built on
// first use, so they also work when called during static initialization.
std::mutex& QueryMutex() {
  static std::mutex m;
  return m;
}
// Touch the returned reference only with QueryMutex held. An empty function means the system
// clock.
std::function<TDateTime()>& ClockQuery() {
  static std::function<TDateTime()> clock;
  return clock;
}
// Same locking rule as ClockQuery; empty means the process's own peak memory is asked for.
std::function<int64_t()>& PeakQuery() {
  static std::function<int64_t()> query;
  return query;
}

constexpr int kPad = 40;
const std::string kTab = "\t";
const std::string kAsterisks = "; " + std::string(76, '*');

// Padding the name to a common column lines up the equals signs of successive rows.
std::string ValueLine(const std::string& name, const std::string& value) {
  return PadWithSpaces(name, kPad) + "= " + value;
}

// Pascal-style format: digit grouping, no decimals, at least eight characters wide, so small
// counts align on the right.
std::string CountText(int64_t n) {
  return Format("%8.0n", static_cast<double>(n));
}

// In these Pascal patterns mm is the month and nn the minutes.
std::string TimeText(TDateTime t) {
  return FormatDateTime("yyyy-mm-dd hh:nn:ss", t);
}

// A TDateTime counts days, so the difference is scaled by 86400 seconds a day: 0.0005 days become
// 43.2 seconds.
std::string Seconds(TDateTime from, TDateTime to) {
  return FloatToFixedWidthStr((to - from) * 86400.0, 3, 8);
}

// Decides whether a setting text is cut at a dash or at an equals sign. A dash counts as the
// separator unless the text holds one of the known hyphenated terms: "Gaps - Complete" is cut at
// the dash, "Model = Tamura-Nei" at the equals sign. A new hyphenated term used in setting texts
// needs an entry here. "Neighbor-joining" is matched in this exact case, the words in the list in
// any case, which is why they must be written in lower case.
bool SplitsAtDash(const std::string& text) {
  if (text.find('-') == std::string::npos || text.find("Neighbor-joining") != std::string::npos) return false;
  const std::string lower = LowerCase(text);
  static const char* const words[] = {
      "non-coding",      "sub-sample", "tamura-nei", "tree-bisection-reconnection",
      "subtree-pruning", "min-mini",   "max-mini",   "user-defined"};
  return std::none_of(std::begin(words), std::end(words),
                      [&](const char* w) { return lower.find(w) != std::string::npos; });
}

using TEntry = TPropertyTable<TAnalysisSummary>::TEntry;
using S = TAnalysisSummary;

// Maps property names to readers for PropertyNames and GetProperty. The readers capture nothing
// and get the summary as an argument, so one table, built once, serves all instances. Object
// properties tell only whether the object exists; CalculatedValues is reported as present even
// when no value has been added.
const TPropertyTable<S>& SummaryProperties() {
  static const TPropertyTable<S> table(std::vector<TEntry>{
      {"BootstrapSites", [](const S& s) { return IntegerProperty(s.BootstrapSites); }},
      {"DataSourceIsExternal", [](const S& s) { return BooleanProperty(s.DataSourceIsExternal); }},
      {"Method", [](const S& s) { return StringProperty(s.Method); }},
      {"NumSitePatterns", [](const S& s) { return IntegerProperty(s.NumSitePatterns, true); }},
      {"StartTime", [](const S& s) { return FloatProperty(s.StartTime); }},
      {"EndTime", [](const S& s) { return FloatProperty(s.EndTime); }},
      {"NumTaxa", [](const S& s) { return IntegerProperty(s.NumTaxa); }},
      {"NumSites", [](const S& s) { return IntegerProperty(s.NumSites); }},
      {"AnalysisName", [](const S& s) { return StringProperty(s.AnalysisName); }},
      {"DataFileName", [](const S& s) { return StringProperty(s.DataFileName); }},
      {"SettingsFileName", [](const S& s) { return StringProperty(s.SettingsFileName); }},
      {"CommandLineString", [](const S& s) { return StringProperty(s.CommandLineString); }},
      {"DataType", [](const S& s) { return EnumProperty(s.DataType, TokenCodeToString(s.DataType)); }},
      {"ExecutionTime", [](const S& s) { return FloatProperty(s.ExecutionTime); }},
      {"ModelInfoList", [](const S& s) { return ObjectProperty(s.ModelInfoList != nullptr); }},
      {"ModelInfoListWithClock",
       [](const S& s) { return ObjectProperty(s.ModelInfoListWithClock != nullptr); }},
      {"SumOfBranchLengths", [](const S& s) { return FloatProperty(s.SumOfBranchLengths); }},
      {"ParsimonyInfo", [](const S& s) { return ObjectProperty(s.ParsimonyInfo != nullptr); }},
      {"CalculatedValues", [](const S&) { return ObjectProperty(true); }},
      {"CaptionStrings", [](const S& s) { return ObjectProperty(s.CaptionStrings != nullptr); }},
      {"LikelihoodWithClock", [](const S& s) { return FloatProperty(s.LikelihoodWithClock); }},
      {"LikelihoodWithOutClock", [](const S& s) { return FloatProperty(s.LikelihoodWithOutClock); }},
      {"EstimatedMemUsage", [](const S& s) { return IntegerProperty(s.EstimatedMemUsage, true); }},
  });
  return table;
}

}  // namespace

// Installs a clock and hands back the previous one, so a caller can restore it later. Passing an
// empty function returns to the system clock.
std::function<TDateTime()> SetSummaryClock(std::function<TDateTime()> clock) {
  std::lock_guard<std::mutex> lock(QueryMutex());
  std::swap(ClockQuery(), clock);
  return clock;
}

// Works like SetSummaryClock: the swap leaves the former query in the parameter, which is then
// returned.
std::function<int64_t()> SetPeakWorkingSetQuery(std::function<int64_t()> query) {
  std::lock_guard<std::mutex> lock(QueryMutex());
  std::swap(PeakQuery(), query);
  return query;
}

// The hook is copied under the lock but called after its release. A clock that itself calls
// SetSummaryClock would otherwise deadlock on the non-recursive mutex. The price is that a
// replaced clock may still be running when SetSummaryClock returns.
TDateTime SummaryNow() {
  std::function<TDateTime()> clock;
  {
    std::lock_guard<std::mutex> lock(QueryMutex());
    clock = ClockQuery();
  }
  return clock ? clock() : Now();
}

// Copies the hook under the lock and calls it outside, for the same reason as SummaryNow.
int64_t PeakWorkingSetBytes() {
  std::function<int64_t()> query;
  {
    std::lock_guard<std::mutex> lock(QueryMutex());
    query = PeakQuery();
  }
  if (query) return query();
  return PeakProcessMemoryBytes();
}

std::string DataTypeString(TSnTokenCode code) {
  switch (code) {
    case snNucleotide:
      return "nucleotide (non-coding)";
    case snProtein:
      return "amino acid";
    case snDistance:
      return "distance matrix";
    case snTree:
      return "Newick tree";
    case snCoding:
      return "nucleotide (coding)";
    // GetSummaryTableStrings tests for this same word to leave out its data type row, so keep the
    // two in step.
    default:
      return "unknown";
  }
}

std::vector<std::string> GetCitationHeader() {
  const TProgramReference& r = ProgramReference();
  // Adds a closing period only where the text lacks one; an empty text becomes a lone period.
  auto sentence = [](const std::string& s) { return !s.empty() && s.back() == '.' ? s : s + "."; };
  return {";   " + ProductNameWithVersion() + " (" + ProductLongName() + ")",
          ";",
          ";   Suggested Citation for " + ProductNameWithVersion() + ":",
          ";",
          ";   " + sentence(r.Authors),
          ";   " + sentence(r.Title),
          Format(";   %s (%s) %s", r.Journal, r.Year, r.Pages)};
}

// Start time is the moment of construction, so create the summary when the work begins.
TAnalysisSummary::TAnalysisSummary() : StartTime(SummaryNow()) {
  const IMainFormFacts& facts = MainFormFacts();
  if (facts.HasActiveData()) DataType = ActiveData().DataType();
  // A loaded data set overrides the type taken from the active data. Sequences are asked for
  // before distances, and amino acids before coding data; when neither set is loaded, the earlier
  // value stays.
  if (facts.HasSequenceDataSet()) {
    if (facts.IsAminoAcidData())
      DataType = snProtein;
    else if (facts.IsCodingData())
      DataType = snCoding;
    else
      DataType = snNucleotide;
  } else if (facts.HasDistanceDataSet()) {
    DataType = snDistance;
  }
}

std::vector<std::string> TAnalysisSummary::PropertyNames() const {
  return SummaryProperties().Names();
}

bool TAnalysisSummary::GetProperty(std::string_view name, TPropertyValue& value) const {
  return SummaryProperties().Get(*this, name, value);
}

// Call this once the work is done: every call with an info moves the end time to now. A null info
// changes nothing, the end time included. A taxa count that is already positive is kept, while the
// site count is overwritten.
void TAnalysisSummary::ReadAnalysisInfo(const TAnalysisInfo* info) {
  if (!info) return;
  EndTime = SummaryNow();
  if (NumTaxa < 1) NumTaxa = info->NoOfSeqs;
  // The original site count wins when it is positive; otherwise NoOfSites is used.
  NumSites = info->OrigNumSites() > 0 ? info->OrigNumSites() : info->NoOfSites;
  const TTreeList* trees = info->MyOriTreeList.get();
  if (!trees || trees->Count() == 0) return;
  // Subsampling reads the last tree of the list, other runs the first: with five trees, index 4 or
  // 0. The empty list was ruled out above, so both indexes are valid.
  const TTreeData& tree = (*trees)[info->IsSubsampling ? trees->Count() - 1 : 0];
  const TDistTreeDlgOption op = info->InitialUsrOperation;
  // Without branch lengths, or for these three operations, SumOfBranchLengths keeps the value it
  // had.
  if (tree.isBLen() && op != dtdoMLDorirOzodu && op != dtdoLbsGamma && op != dtdoLbsTsTvBias)
    SumOfBranchLengths = tree.SBL();
}

// Stores the setting as name=value, the form that Names and ValueFromIndex take apart again when
// rendering. A text that does not yield exactly two pieces is dropped silently.
void TAnalysisSummary::AddAnalysisSetting(const std::string& text) {
  const TStringList pieces = SplitOnChar(text, SplitsAtDash(text) ? '-' : '=', true);
  if (pieces.Count() == 2) FAnalysisSettings.Add(Trim(pieces[0]) + "=" + Trim(pieces[1]));
}

// Adds a row or replaces the one with the same name, ignoring case: "LogL" followed by "logl"
// leaves one row, at its first position, with the newer text. Names are compared as passed in,
// before ReplaceComparisonWords alters the displayed form. The name and line vectors run in
// parallel and must grow together.
void TAnalysisSummary::AddCalculatedValue(const std::string& name, const std::string& value) {
  const std::string line = ValueLine(ReplaceComparisonWords(name), value);
  for (std::size_t i = 0; i < FCalculatedValueNames.size(); ++i)
    if (SameText(FCalculatedValueNames[i], name)) {
      FCalculatedValues[i] = line;
      return;
    }
  FCalculatedValueNames.push_back(name);
  FCalculatedValues.push_back(line);
}

// The list is created on first use, so a null pointer means that no parsimony row was added.
// Repeated names are not merged here, unlike calculated values.
void TAnalysisSummary::AddParsimonyInfo(const std::string& name, const std::string& value) {
  if (!ParsimonyInfo) ParsimonyInfo = std::make_unique<TStringList>();
  ParsimonyInfo->Add(ValueLine(name, value));
}

void TAnalysisSummary::AddCaptionStrings(const std::vector<std::string>& lines) {
  // The heading is written only once; later calls append below it. Even an empty set of lines
  // creates the heading.
  if (!CaptionStrings) {
    CaptionStrings = std::make_unique<TStringList>(
        TStringList{"; Note: The caption below pertains to the results generated for this analysis.", ";",
                    "; Caption:", ";"});
  }
  for (const std::string& line : lines) CaptionStrings->Add("; " + line);
}

void TAnalysisSummary::AddImportantMessage(const std::string& text) {
  // Compares the exact text, so a repeated warning appears once, in order of first arrival.
  if (std::find(FImportantMessages.begin(), FImportantMessages.end(), text) == FImportantMessages.end())
    FImportantMessages.push_back(text);
}

std::vector<std::string> TAnalysisSummary::ApplicationInfoLines() const {
  return {ValueLine("Version", MajorVersionStr() + MinorVersionSuffix()),
          ValueLine("Build", GetBuildString()), ValueLine("User Interface", UserInterfaceName()),
          ValueLine("Operating System", PlatformName())};
}

// Start, end, execution time and peak memory; a failure ends the block quietly.
std::vector<std::string> TAnalysisSummary::TimeLines() const {
  std::vector<std::string> lines;
  // Rows finished before an exception stay in the result; only the remaining ones are missing.
  try {
    lines.push_back(ValueLine("Start Time", TimeText(StartTime)));
    lines.push_back(ValueLine("End Time", TimeText(EndTime)));
    lines.push_back(ValueLine("Execution Time", Seconds(StartTime, EndTime) + " (seconds)"));
    // Bytes to units of 1024 * 1024: 268435456 bytes give 256.
    const double peakMiB = static_cast<double>(PeakWorkingSetBytes()) / 1048576.0;
    lines.push_back(
        ValueLine("Peak Memory Used(Working Set)", FloatToFixedWidthStr(peakMiB, 3, 8) + " (MB)"));
    if (IsDeveloper() && EstimatedMemUsage > 0)
      lines.push_back(ValueLine("Memory Required for ML",
                                FloatToFixedWidthStr(EstimatedMemUsage / 1048576.0, 3, 8) + " (MB)"));
  } catch (const std::exception&) {
  }
  return lines;
}

// With a clock list, both variants get a heading and the clock one comes first. Without it, the
// plain model rows appear with no heading. Parsimony rows follow in either case.
std::vector<std::string> TAnalysisSummary::ModelLines() const {
  std::vector<std::string> lines;
  if (ModelInfoListWithClock) {
    lines.push_back("Model Information (*** With Clock ***)");
    for (const std::string& l : *ModelInfoListWithClock) lines.push_back(kTab + l);
    lines.push_back("Model Information (*** Without Clock ***)");
  }
  if (ModelInfoList)
    for (const std::string& l : *ModelInfoList) lines.push_back(kTab + l);
  if (ParsimonyInfo)
    for (const std::string& l : *ParsimonyInfo) lines.push_back(kTab + l);
  return lines;
}

std::vector<std::string> TAnalysisSummary::GetSummaryStrings() const {
  std::vector<std::string> out = GetCitationHeader();
  auto add = [&](std::initializer_list<std::string> lines) { out.insert(out.end(), lines); };
  auto addTabbed = [&](const std::vector<std::string>& lines) {
    for (const std::string& l : lines) out.push_back(kTab + l);
  };
  // Taken once so that the notice at the top and the message block at the bottom appear together
  // or not at all.
  const bool messages = !FImportantMessages.empty();
  if (messages)
    add({"", "", kAsterisks, ";        Please see the important message(s) at the bottom of this file ",
         kAsterisks});
  add({"", "[Application Info]", ""});
  addTabbed(ApplicationInfoLines());
  add({"", "[General Info]", ""});
  out.push_back(kTab + ValueLine("Data Type", GetDataTypeString()));
  out.push_back(kTab + ValueLine("No. of Taxa", CountText(NumTaxa)));
  if (NumSites > 0) out.push_back(kTab + ValueLine("No. of Sites", CountText(NumSites)));
  out.push_back(kTab + ValueLine("Data File", DataFileName));
  if (!FAnalysisSettings.IsEmpty()) {
    add({"", "[Analysis Settings]", ""});
    for (int i = 0; i < FAnalysisSettings.Count(); ++i) {
      const std::string name = Trim(FAnalysisSettings.Names(i));
      const std::string value = Trim(FAnalysisSettings.ValueFromIndex(i));
      // A setting whose value is kSettingsDivider is a subheading within the section: its name is
      // printed without an equals sign or value.
      out.push_back(kTab + (value == kSettingsDivider ? PadWithSpaces(name, kPad) : ValueLine(name, value)));
    }
  }
  add({"", "[Analysis Statistics]", ""});
  addTabbed(TimeLines());
  addTabbed(FCalculatedValues);
  // A sum of zero or less counts as not available and gets no row.
  if (SumOfBranchLengths > 0)
    out.push_back(kTab + ValueLine("Sum of branch lengths", FloatToFixedWidthStr(SumOfBranchLengths, 3, 8)));
  const std::vector<std::string> models = ModelLines();
  out.insert(out.end(), models.begin(), models.end());
  if (CaptionStrings) {
    add({"", ""});
    out.insert(out.end(), CaptionStrings->begin(), CaptionStrings->end());
  }
  if (messages) {
    add({"", "", kAsterisks, ";                 Please note the following important messages:", kAsterisks});
    for (const std::string& m : FImportantMessages) out.push_back(";" + kTab + m);
  }
  return out;
}

// Differs from GetSummaryStrings in more than the missing citation, captions and messages: its own
// rows carry no leading tab, unknown data types and empty file names are skipped, site patterns
// are shown, and calculated values come after the model rows.
std::vector<std::string> TAnalysisSummary::GetSummaryTableStrings() const {
  std::vector<std::string> out{"Application Information"};
  const std::vector<std::string> app = ApplicationInfoLines();
  out.insert(out.end(), app.begin(), app.end());
  out.push_back("Data Information");
  if (GetDataTypeString() != "unknown") out.push_back(ValueLine("Data Type", GetDataTypeString()));
  out.push_back(ValueLine("No. of Taxa", CountText(NumTaxa)));
  if (NumSites > 0) out.push_back(ValueLine("No. of Sites", CountText(NumSites)));
  if (NumSitePatterns > 0) out.push_back(ValueLine("No. of Site Patterns", CountText(NumSitePatterns)));
  if (!DataFileName.empty()) out.push_back(ValueLine("Data File", DataFileName));
  if (!FAnalysisSettings.IsEmpty()) {
    out.push_back("Analysis Settings");
    for (int i = 0; i < FAnalysisSettings.Count(); ++i)
      out.push_back(ValueLine(Trim(FAnalysisSettings.Names(i)), Trim(FAnalysisSettings.ValueFromIndex(i))));
  }
  out.push_back("Analysis Statistics");
  // Until the end time is set, the time rows are held back, so an unfinished run can be shown. The
  // memory estimate is then added here for developers; otherwise TimeLines already includes it,
  // and the else keeps it from appearing twice.
  if (EndTime != kSummaryTimeNotSet) {
    std::vector<std::string> times = TimeLines();
    out.insert(out.end(), times.begin(), times.end());
  } else if (IsDeveloper() && EstimatedMemUsage > 0) {
    out.push_back(ValueLine("Memory Required for ML",
                            FloatToFixedWidthStr(EstimatedMemUsage / 1048576.0, 3, 8) + " (MB)"));
  }
  if (SumOfBranchLengths > 0)
    out.push_back(ValueLine("Sum of branch lengths", FloatToFixedWidthStr(SumOfBranchLengths, 3, 8)));
  const std::vector<std::string> models = ModelLines();
  out.insert(out.end(), models.begin(), models.end());
  out.insert(out.end(), FCalculatedValues.begin(), FCalculatedValues.end());
  // Removes trailing blanks, such as the space left after the equals sign when a value is empty.
  for (std::string& line : out) line = TrimRight(line);
  return out;
}

}  // namespace kest
