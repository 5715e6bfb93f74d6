#pragma once
// The anonymous usage report of an analysis, built from its summary and handed to the shell's reporter,
// which sends it only with the user's consent. Building is a pure function of its inputs.
#include <cstdint>
#include <string>

#include "core/SnTokenCode.h"

namespace kest {

class TAnalysisSummary;
class TStringList;

// What the report tells of the active data.
struct TUsageDataFacts {
  bool HasSequenceData = false;
  int32_t SeqTaxa = 0;
  int32_t SeqSites = 0;
  int32_t SeqGroups = 0;
  int32_t SeqDomains = 0;
  std::string CodeTable;
  bool HasDistanceData = false;
  int32_t DistTaxa = 0;
  int32_t DistGroups = 0;
};
TUsageDataFacts ActiveUsageDataFacts();

// Compact JSON; technicalInfo is the system-information object. An unset EndTime becomes now.
std::string AnalysisUsageJson(TAnalysisSummary& summary, const TUsageDataFacts& facts,
                              const std::string& technicalInfo);
// Raises when the data set of the type is missing or the type is not one a simple command runs on.
std::string SimpleAnalysisUsageJson(const std::string& analysisName, TSnTokenCode dataType,
                                    const TStringList& settings, const TUsageDataFacts& facts,
                                    const std::string& technicalInfo);

// Never raise: a failure only means that no report goes out.
void ReportAnalysisUsage(TAnalysisSummary* summary);
void ReportSimpleAnalysisUsage(const std::string& analysisName, TSnTokenCode dataType,
                               const TStringList& settings);

}  // namespace kest
