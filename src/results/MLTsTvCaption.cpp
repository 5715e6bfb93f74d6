/*
 * Builds the caption for a likelihood estimate of transition/transversion bias, adding one
 * sentence after another to a string builder in reading order. Which of the rate sentences appear
 * depends on the options of the analysis, while the numbers come from the model.
 */
#include "results/MLTsTvCaption.h"

#include <cmath>

#include "analysis/AnalysisInfo.h"
#include "core/PascalRtl.h"
#include "data/KestStringBuilder.h"
#include "ml/models/ModelInfo.h"
#include "results/MLGammaParamCaption.h"

namespace kest {

std::string TMLTsTvCaption::GenerateCaption() const {
  const TAnalysisInfo& a = FInfo;
  const TModelInfo& m = FModel;
  // Without a distribution pack both tests are false, so the gamma and invariant-sites sentences
  // drop out.
  const bool gamma = a.MyDistPack && a.MyDistPack->DoesContain(gdGamma);
  const bool invar = a.MyDistPack && a.MyDistPack->DoesContain(gdInvar);
  TKestStringBuilder b;
  // A model that does not estimate the bias reports 0.5.
  if (std::fabs(m.SVR - 0.5) > 1e-12)
    b.Add(Format("The estimated Transition/Transversion bias (<i>R</i>) is %.2f.", m.SVR));
  else
    b.Add(Format("The assumed Transition/Transversion bias (<i>R</i>) is %.2f.", m.SVR));
  if (gamma)
    b.Add(Format(" The estimated value for the Gamma Distribution shape parameter is %.2f.", m.Gamma));
  // The model holds a fraction, so 0.25 prints as 25.00%; the doubled percent sign yields one
  // literal sign.
  if (invar)
    b.Add(Format(" The proportion of sites estimated to be invariant is %.2f%%.", m.PropOfInvar * 100));
  b.Add(SubstitutionRatesSentence(a, m, " Substitution rates were estimated under the %s [{%s:%s}]."));
  if (gamma) b.Add(DiscreteGammaSentence(m));
  std::string freqs;
  m.FrequenciesCaption(freqs);
  b.Add(freqs);
  b.Add(MLTopologySentence(a));
  b.Add(MLParameterClosingSentence(a, m, a.InitialUsrOperation == dtdoLbsTsTvBias));
  return b.GenerateString();
}

// Replaces whatever text held before.
void GenerateMLTsTvCaption(const TAnalysisInfo& info, const TModelInfo& model, std::string& text) {
  text = TMLTsTvCaption(info, model).GenerateCaption();
}

}  // namespace kest
