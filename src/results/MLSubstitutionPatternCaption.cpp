/*
 * Composes the legend of an estimated substitution matrix, choosing its sentences from the model's
 * rate settings and from whether the data are amino acids. The wording on the model and on the
 * frequencies comes from helpers shared with the gamma legend. Sentences are simply concatenated,
 * so their order in GenerateCaption is the reading order.
 */
#include "results/MLSubstitutionPatternCaption.h"

#include "analysis/AnalysisInfo.h"
#include "core/PascalRtl.h"
#include "data/KestStringBuilder.h"
#include "ml/models/ModelInfo.h"
#include "results/CaptionSources.h"
#include "results/MLGammaParamCaption.h"

namespace kest {

std::string TMLSubstitutionPatternCaption::GenerateCaption() const {
  const TAnalysisInfo& a = FInfo;
  const TModelInfo& m = FModel;
  const bool amino = CaptionIsAmino(a);
  TKestStringBuilder b;
  b.Add(SubstitutionRatesSentence(a, m,
                                  " Substitution pattern and rates were estimated under the %s [{%s:%s}]."));
  // A single rate category means no variation among sites, so the sentence needs at least two.
  if (m.NoOfRates > 1)
    b.Add(Format(
        " A discrete Gamma distribution was used to model evolutionary rate differences among sites (%d "
        "categories, [+G], parameter = %.4f).",
        m.NoOfRates, m.Gamma));
  // The fraction is shown as a whole percentage: 0.256 becomes 25.6 and prints as 26%.
  if (m.UseInvar)
    b.Add(
        Format(" The rate variation model allowed for some sites to be evolutionarily invariable ([+I], %d%% "
               "sites).",
               static_cast<int64_t>(Round(m.PropOfInvar * 100))));
  // Transitions and transversions are classes of nucleotide changes, so protein captions leave the
  // typeface key out.
  if (!amino)
    b.Add(
        " Rates of different transitional substitutions are shown in <b>bold</b> and those of "
        "transversionsal "
        "substitutions are shown in <i>italics</i>.");
  b.Add(" Relative values of instantaneous <i>r</i> should be considered when evaluating them.");
  b.Add(" For simplicity, sum of <i>r</i> values is made equal to 100.");
  std::string freqs;
  ModelFrequenciesSentence(amino, m, freqs);
  b.Add(freqs);
  b.Add(" For estimating ML values, a tree topology was automatically computed.");
  b.Add(Format(" The maximum Log likelihood for this computation was %.3f", m.LnL));
  return b.GenerateString();
}

void GenerateSubstitutionPatternCaption(const TAnalysisInfo& info, const TModelInfo& model,
                                        std::string& text) {
  text = TMLSubstitutionPatternCaption(info, model).GenerateCaption();
}

}  // namespace kest
