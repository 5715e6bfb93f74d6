#pragma once
// The caption sentence that says how a little-bootstrap analysis subsampled its sites.
#include <string>

namespace kest {

class TAnalysisInfo;
class TLittleBootstrapsSummary;

class TSubsamplingCaption {
 public:
  explicit TSubsamplingCaption(const TAnalysisInfo& info);
  // Empty unless the run really subsampled and its operation has a sentence.
  std::string GenerateCaption() const;
  static void GetCaption(const TAnalysisInfo& info, std::string& text);

  const TLittleBootstrapsSummary* Summary = nullptr;  // not owned
  const TAnalysisInfo* AnalysisInfo = nullptr;        // not owned
};

}  // namespace kest
