#pragma once
// The sentence on rate variation among sites of a likelihood analysis.
#include <string>

namespace kest {

class TAnalysisInfo;
class TMLTreeAnalyzer;

class TMLRatesAndPatternsCaption {
 public:
  TMLRatesAndPatternsCaption(const TAnalysisInfo& info, const TMLTreeAnalyzer* analyzer)
      : FInfo(info), FAnalyzer(analyzer) {}
  // "N/A" without an analyzer or a rate option.
  std::string GenerateCaption() const;

 private:
  const TAnalysisInfo& FInfo;
  const TMLTreeAnalyzer* FAnalyzer;
};

void GenerateMLRatesCaption(const TAnalysisInfo& info, const TMLTreeAnalyzer* analyzer, std::string& text);
// " " + the rates sentence, or empty when it is empty or "N/A" (any case): how legends append it.
std::string AppendedRatesSentence(const TAnalysisInfo& info, const TMLTreeAnalyzer* analyzer);

}  // namespace kest
