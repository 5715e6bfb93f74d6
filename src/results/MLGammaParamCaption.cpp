/*
 * Composes the legend for the estimated gamma shape of a likelihood analysis, and the sentences
 * that other parameter legends reuse. GenerateCaption adds them in reading order to a string
 * builder; those after the first bring their own leading space, so they are joined without
 * separators. The analysis and the model are held by reference and must outlive the caption
 * object.
 */
#include "results/MLGammaParamCaption.h"

#include "analysis/AnalysisInfo.h"
#include "core/PascalRtl.h"
#include "core/SafeText.h"
#include "data/KestStringBuilder.h"
#include "ml/analyzer/MLTreeAnalyzer.h"
#include "ml/models/ModelInfo.h"
#include "results/CaptionSources.h"

namespace kest {

std::string MLTopologySentence(const TAnalysisInfo& info) {
  if (const TMLTreeAnalyzer* analyzer = CaptionAnalyzerOf(info); analyzer && analyzer->GetIsUserTree())
    return " For estimating ML values, a user-specified topology was used.";
  return Format(" For estimating ML values, a tree topology was automatically computed [{%s:KestCitation}].",
                "POST_PROCESS_CITATION");
}

// A little-bootstraps run gets its own caption before skipLikelihood is looked at, so the flag
// matters for other runs only.
std::string MLParameterClosingSentence(const TAnalysisInfo& info, const TModelInfo& model,
                                       bool skipLikelihood) {
  if (IsLittleBootstrapRun(info)) return LittleBootstrapsCaption(info);
  if (skipLikelihood) return "";
  return Format(" The maximum Log likelihood for this computation was %.3n.", model.LnL);
}

// lead must hold three %s slots, filled in order with the model name, the citation marker and the
// method key; the name is escaped because the caption is HTML. Without MyDistPack the key is
// empty.
std::string SubstitutionRatesSentence(const TAnalysisInfo& info, const TModelInfo& model, const char* lead) {
  const std::string key = info.MyDistPack ? info.MyDistPack->MethodCitation() : std::string();
  return Format(lead, HtmlEscape(model.BaseFullName()), "POST_PROCESS_CITATION", key);
}

// The rates text is appended after formatting, so a percent sign in it is not read as a format
// slot.
std::string DiscreteGammaSentence(const TModelInfo& model) {
  std::string rates;
  model.GammaRatesCaption(rates);
  return Format(
             " A discrete Gamma distribution was used to model evolutionary rate differences among sites (%d "
             "categories, [+<i>G</i>]) ",
             model.NoOfRates) +
         rates;
}

void ModelFrequenciesSentence(bool isAminoAcid, const TModelInfo& model, std::string& text) {
  // The model's own sentence picks the alphabet by its data type; here the analysis decides.
  TModelInfo m = model;
  m.DataType = isAminoAcid ? "Protein" : "DNA";
  m.FrequenciesCaption(text);
}

std::string TGammaParameterCaption::GenerateCaption() const {
  const TAnalysisInfo& a = FInfo;
  const TModelInfo& m = FModel;
  TKestStringBuilder b;
  b.Add(Format("The estimated value of the shape parameter for the Gamma Distribution is %.2f.", m.Gamma));
  // PropOfInvar is a fraction: 0.25 prints as 25.00%.
  if (a.MyDistPack && a.MyDistPack->DoesContain(gdInvar))
    b.Add(Format(" The proportion of sites estimated to be invariant is %.2f%%.", m.PropOfInvar * 100));
  b.Add(SubstitutionRatesSentence(a, m, " Substitution rates were estimated under the %s [{%s:%s}]."));
  b.Add(DiscreteGammaSentence(m));
  std::string freqs;
  ModelFrequenciesSentence(CaptionIsAmino(a), m, freqs);
  b.Add(freqs);
  b.Add(MLTopologySentence(a));
  const TDistTreeDlgOption op = a.InitialUsrOperation;
  b.Add(MLParameterClosingSentence(a, m, op == dtdoLbsGamma || op == dtdoLbsTsTvBias));
  return b.GenerateString();
}

void GenerateGammaParameterCaption(const TAnalysisInfo& info, const TModelInfo& model, std::string& text) {
  text = TGammaParameterCaption(info, model).GenerateCaption();
}

}  // namespace kest
