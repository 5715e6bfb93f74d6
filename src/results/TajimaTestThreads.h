#pragma once
// Tajima's neutrality and clock tests as the main window reads them when they end: the result page, the
// values for the analysis summary and the run-time progress shown meanwhile.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/AnalysisRunRecord.h"
#include "core/KESTThread.h"
#include "core/RuntimeProgress.h"

namespace kest {

class TTajimaTestThread : public TKESTThread {
 public:
  std::string Html;
  // name and value of each result, for the analysis summary
  std::vector<std::pair<std::string, std::string>> Results;
  std::unique_ptr<TRuntimeProgress> Progress;
  // Hands the results to the analysis summary of the run.
  void AddResultsToSummary() const {
    if (!AnalysisInfo()) return;
    for (const auto& [name, value] : Results) AnalysisInfo()->AddRunStatistic(name, value);
  }
};

class TTajimaNeutralityTestThread : public TTajimaTestThread {};

class TTajimaClockTestThread : public TTajimaTestThread {};

}  // namespace kest
