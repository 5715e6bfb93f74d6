#pragma once
// The caption of the substitution matrix estimated by maximum likelihood.
#include <string>

namespace kest {

class TAnalysisInfo;
class TModelInfo;

class TMLSubstitutionPatternCaption {
 public:
  TMLSubstitutionPatternCaption(const TAnalysisInfo& info, const TModelInfo& model)
      : FInfo(info), FModel(model) {}
  std::string GenerateCaption() const;

 private:
  const TAnalysisInfo& FInfo;
  const TModelInfo& FModel;
};

void GenerateSubstitutionPatternCaption(const TAnalysisInfo& info, const TModelInfo& model,
                                        std::string& text);

}  // namespace kest
