#pragma once
// The caption of a results matrix: the window asks it for HTML, the exporters for plain lines and set the
// export flags first.
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kest {

class IPropertySource;
class TD_DisplayMatrix;
class TStringList;

// Template variables a caller fixes for the caption's life, as name and value.
using TCaptionFlags = std::vector<std::pair<std::string, std::string>>;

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

// title and summary are copied; summary may be null. For results that have no caption template.
std::unique_ptr<IMatrixCaption> LeastMatrixCaption(const std::string& title, const TStringList* summary);

// The caption of the named template in the private folder, filled from the analysis record (may be null) and
// the matrix, both borrowed for the caption's life, and the caller's fixed flags. Falls back to the least
// caption when the template cannot be read (the engine has said why).
std::unique_ptr<IMatrixCaption> TemplateMatrixCaption(const std::string& templateName,
                                                      const std::string& title, const IPropertySource* info,
                                                      const TD_DisplayMatrix* matrix,
                                                      TCaptionFlags fixedFlags = {});

}  // namespace kest
