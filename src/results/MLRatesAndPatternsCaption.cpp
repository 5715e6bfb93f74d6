/*
 * Words the sentence on rate variation among sites, with "N/A" standing for nothing to say;
 * AppendedRatesSentence turns that marker into an empty string, so legends can append the result
 * without a test of their own.
 */
#include "results/MLRatesAndPatternsCaption.h"

#include "analysis/AnalysisInfo.h"
#include "core/PascalRtl.h"
#include "ml/analyzer/MLTreeAnalyzer.h"
#include "ml/models/ModelInfo.h"
#include "results/CaptionSources.h"

namespace kest {

std::string TMLRatesAndPatternsCaption::GenerateCaption() const {
  if (!FAnalyzer || !FInfo.MyDistPack) return "N/A";
  TModelInfo m;
  AnalyzerModelInfo(*FAnalyzer, m);
  const TDistPack& pack = *FInfo.MyDistPack;
  const std::string gamma = Format(
      "The evolutionary rate differences among sites were modeled using a discrete Gamma distribution across "
      "%d "
      "categories (<i>+G</i>, parameter = %.4f)",
      m.NoOfRates, m.Gamma);
  // The combined option is asked first because its sentence extends the gamma text with a comma
  // instead of closing it; an invariant fraction of 0.125 prints as 12.50%.
  if (pack.ComputeGammaAndInvarParameters())
    return gamma + "," +
           Format(" with %.2f%% of sites deemed evolutionarily invariant (<i>+I</i>).", m.PropOfInvar * 100);
  if (pack.ComputeGammaParameter()) return gamma + ".";
  if (pack.ComputeInvarParameter())
    return Format("The rate model allowed for %.2f%% of sites to be evolutionarily invariable (<i>I</i>).",
                  m.PropOfInvar * 100);
  return "N/A";
}

void GenerateMLRatesCaption(const TAnalysisInfo& info, const TMLTreeAnalyzer* analyzer, std::string& text) {
  text = TMLRatesAndPatternsCaption(info, analyzer).GenerateCaption();
}

std::string AppendedRatesSentence(const TAnalysisInfo& info, const TMLTreeAnalyzer* analyzer) {
  std::string s;
  GenerateMLRatesCaption(info, analyzer, s);
  return s.empty() || SameText(s, "n/a") ? std::string() : " " + s;
}

}  // namespace kest
