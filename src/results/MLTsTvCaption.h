#pragma once
// The caption of the transition/transversion bias result of a likelihood analysis.
#include <string>

namespace kest {

class TAnalysisInfo;
class TModelInfo;

class TMLTsTvCaption {
 public:
  TMLTsTvCaption(const TAnalysisInfo& info, const TModelInfo& model) : FInfo(info), FModel(model) {}
  std::string GenerateCaption() const;

 private:
  const TAnalysisInfo& FInfo;
  const TModelInfo& FModel;
};

void GenerateMLTsTvCaption(const TAnalysisInfo& info, const TModelInfo& model, std::string& text);

}  // namespace kest
