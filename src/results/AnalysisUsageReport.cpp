/*
 * Builds a JSON account of one analysis and passes it to StartUsageReport. The two Report
 * functions gather facts about the active data and the system, hand them to a builder and swallow
 * whatever is thrown on the way, so a failed report never reaches the caller. The builders take
 * those facts as arguments instead of reading the active data themselves, and they do throw.
 * Sections keep the order in which they are added, since the JSON type is the ordered one.
 */
#include "results/AnalysisUsageReport.h"

#include <nlohmann/json.hpp>

#include "analysis/AnalysisSummary.h"
#include "analysis/OptionCaptions.h"
#include "core/DateTime.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/StringList.h"
#include "data/D_InputDistData.h"
#include "data/D_InputSeqData.h"
#include "data/OtuInfo.h"
#include "shell/ActiveData.h"
#include "shell/UsageReporter.h"

namespace kest {

namespace {

using TJson = nlohmann::ordered_json;

bool IsSequenceType(TSnTokenCode t) {
  return t == snNucleotide || t == snProtein || t == snCoding;
}

std::string TimeText(TDateTime t) {
  return FormatDateTime("yyyy-mm-dd hh:nn:ss", t);
}

}  // namespace

// The sequence and distance parts are filled independently, so both flags can be set at once; the
// builders choose by data type.
TUsageDataFacts ActiveUsageDataFacts() {
  TUsageDataFacts f;
  if (const TD_InputSeqData* seq = D_InputSeqData()) {
    f.HasSequenceData = true;
    f.SeqTaxa = seq->NoOfTaxa;
    f.SeqSites = seq->NoOfSites;
    f.SeqGroups = seq->OtuInfos ? seq->OtuInfos->NoOfSelGroups() : 0;
    f.SeqDomains = seq->NoOfDomains();
    f.CodeTable = ActiveData().CodeTableName();
  }
  if (const TD_InputDistdata* dist = D_InputDistData()) {
    f.HasDistanceData = true;
    f.DistTaxa = dist->NoOfTaxa;
    f.DistGroups = dist->OtuInfos ? dist->OtuInfos->NoOfSelGroups() : 0;
  }
  return f;
}

// The summary is not const because a missing end time is filled in here. Technical info that is
// not valid JSON throws before anything else is built.
std::string AnalysisUsageJson(TAnalysisSummary& s, const TUsageDataFacts& facts,
                              const std::string& technicalInfo) {
  TJson doc;
  doc["[Technical Info]"] = TJson::parse(technicalInfo);
  TJson general;
  general["Data Type"] = s.GetDataTypeString();
  // Groups, domains and code table come from the active data, so they are left out when the
  // analysis read its data from elsewhere. Taxa and sites below come from the summary in either
  // case.
  if (IsSequenceType(s.DataType) && facts.HasSequenceData && !s.DataSourceIsExternal) {
    if (facts.SeqGroups > 0) general["No. of Groups"] = facts.SeqGroups;
    if (facts.SeqDomains > 1) general["No. of Domains"] = facts.SeqDomains;
    if (!facts.CodeTable.empty()) general["Code Table"] = facts.CodeTable;
  } else if (s.DataType == snDistance && facts.HasDistanceData && facts.DistGroups > 0) {
    general["No. of Groups"] = facts.DistGroups;
  }
  general["No. of Taxa"] = s.NumTaxa;
  if (s.NumSites > 0) general["No. of Sites"] = s.NumSites;
  doc["[General Info]"] = general;

  TJson settings;
  settings["Analysis"] = s.AnalysisName.empty() ? "NOT DEFINED" : s.AnalysisName;
  const TStringList& entries = s.AnalysisSettings();
  for (int i = 0; i < entries.Count(); ++i) {
    const std::string name = Trim(entries.Names(i));
    const std::string value = Trim(entries.ValueFromIndex(i));
    // The first entry of a name wins: after "Model=A", a later " Model =B" is dropped, because
    // names are trimmed before the test.
    if (name == UserTreeFileCaption || name == InitialTreeFileCaption || name == AnalysisCaption ||
        value == kSettingsDivider || settings.contains(name))
      continue;
    settings[name] = value;
  }
  doc["[Analysis Settings]"] = settings;

  TJson stats;
  // An exception here costs only the remaining statistics; with none written, the section is
  // dumped as null.
  try {
    // Stored in the summary, so a second report on it repeats this end time.
    if (s.EndTime == kSummaryTimeNotSet) s.EndTime = SummaryNow();
    stats["Start Time"] = TimeText(s.StartTime);
    stats["End Time"] = TimeText(s.EndTime);
    // Times count in days: a difference of 0.001 gives 86.4 seconds.
    stats["Execution Time (seconds)"] = Format("%.4n", (s.EndTime - s.StartTime) * 86400.0);
  } catch (const std::exception&) {
  }
  doc["[Analysis Statistics]"] = stats;
  return doc.dump();
}

std::string SimpleAnalysisUsageJson(const std::string& analysisName, TSnTokenCode dataType,
                                    const TStringList& settings, const TUsageDataFacts& facts,
                                    const std::string& technicalInfo) {
  TJson doc;
  doc["[Technical Info]"] = TJson::parse(technicalInfo);
  TJson general;
  if (IsSequenceType(dataType)) {
    if (!facts.HasSequenceData) throw EKestError("Developer error - invalid data type (sequence data)");
    general["Data Type"] = DataTypeString(dataType);
    general["No. of Taxa"] = facts.SeqTaxa;
    general["No. of Sites"] = facts.SeqSites;
  } else if (dataType == snDistance) {
    if (!facts.HasDistanceData) throw EKestError("Developer error - invalid data type (distance data)");
    general["Data Type"] = DataTypeString(dataType);
    general["No. of Taxa"] = facts.DistTaxa;
  } else {
    throw EKestError("invalid data type specified for simple command: " + DataTypeString(dataType));
  }
  doc["[General Info]"] = general;
  TJson members;
  members["Analysis"] = analysisName;
  // Here the last entry of a name wins, and one called "Analysis" replaces the name set above.
  for (int i = 0; i < settings.Count(); ++i) members[settings.Names(i)] = settings.ValueFromIndex(i);
  doc["[Analysis Settings]"] = members;
  return doc.dump();
}

void ReportAnalysisUsage(TAnalysisSummary* summary) {
  if (!summary) return;
  try {
    StartUsageReport(AnalysisUsageJson(*summary, ActiveUsageDataFacts(), SystemInfoToJson()));
  } catch (...) {
  }
}

// A data type without matching active data makes the builder throw, so no report is started and
// the caller is not told.
void ReportSimpleAnalysisUsage(const std::string& analysisName, TSnTokenCode dataType,
                               const TStringList& settings) {
  try {
    StartUsageReport(SimpleAnalysisUsageJson(analysisName, dataType, settings, ActiveUsageDataFacts(),
                                             SystemInfoToJson()));
  } catch (...) {
  }
}

}  // namespace kest
