#pragma once
// The caption of the gamma-rates result of a likelihood analysis, and the model's frequency sentence that
// other legends share.
#include <string>

namespace kest {

class TAnalysisInfo;
class TModelInfo;

class TGammaParameterCaption {
 public:
  TGammaParameterCaption(const TAnalysisInfo& info, const TModelInfo& model) : FInfo(info), FModel(model) {}
  std::string GenerateCaption() const;

 private:
  const TAnalysisInfo& FInfo;
  const TModelInfo& FModel;
};

void GenerateGammaParameterCaption(const TAnalysisInfo& info, const TModelInfo& model, std::string& text);
void ModelFrequenciesSentence(bool isAminoAcid, const TModelInfo& model, std::string& text);

// Shared by the parameter captions: the topology sentence and the closing sentence (little bootstraps or
// the log likelihood, none for the operations in noLikelihoodFor).
std::string MLTopologySentence(const TAnalysisInfo& info);
std::string MLParameterClosingSentence(const TAnalysisInfo& info, const TModelInfo& model,
                                       bool skipLikelihood);
// " Substitution rates were estimated under the ..." with the model's full name and the method's citation.
std::string SubstitutionRatesSentence(const TAnalysisInfo& info, const TModelInfo& model, const char* lead);
// The discrete-gamma sentence with the model's mean rates.
std::string DiscreteGammaSentence(const TModelInfo& model);

}  // namespace kest
