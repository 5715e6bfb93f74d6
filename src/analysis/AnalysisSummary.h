#pragma once
// The summary of one analysis: the calculated values (and, later, the rest) printed with its results.
#include <memory>
#include <string>
#include <vector>

namespace kest {

class TAnalysisSummary {
 public:
  // Records "name" (comparison words rewritten, padded to 40) "= value"; a name given before, compared
  // ignoring case, has its line replaced in place.
  void AddCalculatedValue(const std::string& name, const std::string& value);
  // The lines of the calculated values, in order; empty before the first value.
  std::vector<std::string> CalculatedValues() const;
  // Adds the message once to those printed at the end of the summary.
  void AddImportantMessage(const std::string& text);
  const std::vector<std::string>& ImportantMessages() const { return FImportantMessages; }

 private:
  std::unique_ptr<std::vector<std::string>> FCalculatedValueNames;
  std::unique_ptr<std::vector<std::string>> FCalculatedValues;
  std::vector<std::string> FImportantMessages;
};

}  // namespace kest
