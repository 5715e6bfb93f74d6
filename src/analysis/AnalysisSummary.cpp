#include "analysis/AnalysisSummary.h"

#include <algorithm>

#include "core/PascalRtl.h"
#include "core/StringUtils.h"

namespace kest {

void TAnalysisSummary::AddCalculatedValue(const std::string& name, const std::string& value) {
  if (!FCalculatedValueNames) {
    FCalculatedValueNames = std::make_unique<std::vector<std::string>>();
    FCalculatedValues = std::make_unique<std::vector<std::string>>();
  }
  std::string line = ReplaceComparisonWords(name);
  if (line.size() < 40) line.append(40 - line.size(), ' ');
  line += "= " + value;
  for (size_t i = 0; i < FCalculatedValueNames->size(); ++i) {
    if (SameText((*FCalculatedValueNames)[i], name)) {
      (*FCalculatedValues)[i] = line;
      return;
    }
  }
  FCalculatedValueNames->push_back(name);
  FCalculatedValues->push_back(line);
}

std::vector<std::string> TAnalysisSummary::CalculatedValues() const {
  return FCalculatedValues ? *FCalculatedValues : std::vector<std::string>{};
}

void TAnalysisSummary::AddImportantMessage(const std::string& text) {
  if (std::find(FImportantMessages.begin(), FImportantMessages.end(), text) == FImportantMessages.end())
    FImportantMessages.push_back(text);
}

}  // namespace kest
