#pragma once
// What one analysis ran on which data, with which settings, how long it took and what it computed; shown
// with its results as commented text or plain lines and read by the usage report.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/DateTime.h"
#include "core/PropertySource.h"
#include "core/SnTokenCode.h"
#include "core/StringList.h"

namespace kest {

class TAnalysisInfo;

// EndTime before the analysis finished.
constexpr TDateTime kSummaryTimeNotSet = -693593.0;
// The value of a settings entry that stands for a sub-heading.
constexpr const char* kSettingsDivider = "Divider:Background";

// The clock and the process's peak working set (bytes) the summaries read; tests install fixed ones.
// Each setter returns the previous query; an empty one restores the system's.
std::function<TDateTime()> SetSummaryClock(std::function<TDateTime()> clock);
std::function<int64_t()> SetPeakWorkingSetQuery(std::function<int64_t()> query);
TDateTime SummaryNow();
// The process's peak resident memory (VmHWM), in bytes.
int64_t PeakWorkingSetBytes();

std::string DataTypeString(TSnTokenCode code);

class TAnalysisSummary : public IPropertySource {
 public:
  TAnalysisSummary();

  void ReadAnalysisInfo(const TAnalysisInfo* info);
  // "name-value" or "name=value"; one entry only when the text splits into exactly two pieces.
  void AddAnalysisSetting(const std::string& text);
  // Records "name" (comparison words rewritten, padded to 40) "= value"; a name given before, compared
  // ignoring case, has its line replaced in place.
  void AddCalculatedValue(const std::string& name, const std::string& value);
  void AddParsimonyInfo(const std::string& name, const std::string& value);
  void AddCaptionStrings(const std::vector<std::string>& lines);
  // Adds the message once to those printed at the end of the summary.
  void AddImportantMessage(const std::string& text);
  std::string GetDataTypeString() const { return DataTypeString(DataType); }
  std::vector<std::string> GetSummaryStrings() const;
  std::vector<std::string> GetSummaryTableStrings() const;

  // The lines of the calculated values, in order; empty before the first value.
  std::vector<std::string> CalculatedValues() const { return FCalculatedValues; }
  const std::vector<std::string>& ImportantMessages() const { return FImportantMessages; }
  // Entries "name=value", in the order given.
  const TStringList& AnalysisSettings() const { return FAnalysisSettings; }
  // Settings an analysis hands over as a list, for the summary to own.
  void SetModelInfoList(std::unique_ptr<TStringList> list) { ModelInfoList = std::move(list); }
  void SetModelInfoListWithClock(std::unique_ptr<TStringList> list) {
    ModelInfoListWithClock = std::move(list);
  }

  std::string PropertyClassName() const override { return "TAnalysisSummary"; }
  std::vector<std::string> PropertyNames() const override;
  bool GetProperty(std::string_view name, TPropertyValue& value) const override;

  int32_t BootstrapSites = -1;
  bool DataSourceIsExternal = false;
  std::string Method;
  int64_t NumSitePatterns = 0;
  TDateTime StartTime;
  TDateTime EndTime = kSummaryTimeNotSet;
  int32_t NumTaxa = 0;
  int32_t NumSites = 0;
  std::string AnalysisName;
  std::string DataFileName;
  std::string SettingsFileName;
  std::string CommandLineString;
  TSnTokenCode DataType = snNoToken;
  double ExecutionTime = 0;
  std::unique_ptr<TStringList> ModelInfoList;
  std::unique_ptr<TStringList> ModelInfoListWithClock;
  double SumOfBranchLengths = -1;
  std::unique_ptr<TStringList> ParsimonyInfo;
  std::unique_ptr<TStringList> CaptionStrings;
  double LikelihoodWithClock = 0;
  double LikelihoodWithOutClock = 0;
  int64_t EstimatedMemUsage = -1;

 private:
  std::vector<std::string> ApplicationInfoLines() const;
  std::vector<std::string> TimeLines() const;
  std::vector<std::string> ModelLines() const;

  TStringList FAnalysisSettings;
  std::vector<std::string> FCalculatedValueNames;
  std::vector<std::string> FCalculatedValues;
  std::vector<std::string> FImportantMessages;
};

// The seven comment lines that ask users to cite the program.
std::vector<std::string> GetCitationHeader();

}  // namespace kest
