#pragma once
// The caption of a results matrix: the window asks it for HTML, the exporters for plain lines and set the
// export flags first. The caption engine fills it; until then LeastMatrixCaption gives the title and the
// analysis summary.
#include <memory>
#include <string>
#include <vector>

namespace kest {

class TStringList;

class IMatrixCaption {
 public:
  virtual ~IMatrixCaption() = default;
  // Forgets the flags set for an earlier export.
  virtual void ResetDataConditions() = 0;
  virtual void SetFlag(const std::string& name, const std::string& value) = 0;
  // The caption with its numbered references.
  virtual std::string GenerateLegendAndReferences() = 0;
  virtual std::vector<std::string> PlainTextLines() = 0;
};

// title and summary are copied; summary may be null.
std::unique_ptr<IMatrixCaption> LeastMatrixCaption(const std::string& title, const TStringList* summary);

}  // namespace kest
