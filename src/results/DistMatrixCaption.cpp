/*
 * Turns the settings of a distance analysis into the sentences and flags that fill a distance
 * matrix's caption. DistanceMethodSentences appends to one builder in reading order, and each
 * optional sentence brings its own leading space, so a part that does not apply leaves no gap.
 * DistanceMatrixCaptionFlags passes the finished text on with the unit.
 */
#include "results/DistMatrixCaption.h"

#include "analysis/AnalysisInfo.h"
#include "analysis/DistPack.h"
#include "core/PascalRtl.h"
#include "data/KestStringBuilder.h"
#include "results/CaptionSources.h"

namespace kest {

namespace {

// The method's references; none for a method that has none.
std::string MethodCitations(const TDistPack& pack) {
  const std::string key = pack.MethodCitation();
  // An empty key must stop here, or the sentence would end in an empty pair of brackets.
  if (key.empty() || key == "None") return {};
  return " [" + MethodCitationMarkers(key) + "]";
}

}  // namespace

std::string DistanceMethodSentences(const TAnalysisInfo& a) {
  const TDistPack* dp = a.MyDistPack.get();
  if (!dp || a.NoOfSeqs <= 0) return {};
  TKestStringBuilder b;
  std::string model = a.DistModelName();
  // These two fallbacks apply when the analysis supplies no model name. If the name is still empty
  // after them, the whole method sentence is left out, references included.
  if (model.empty() && dp->DistModel() == gdNoOfDiff) model = "number of differences";
  if (model.empty() && dp->DistModel() == gdPropDist) model = "p-distance";
  if (!model.empty())
    b.Add("Analyses were conducted using the " + model + " method" + MethodCitations(*dp) + ".");
  if (!a.DistGammaParaCaption().empty())
    b.Add(Format(" %s (shape parameter = %.2f).", a.DistGammaParaCaption(), dp->GammaParameter));
  if (!a.DistHeteroPatternCaption().empty())
    b.Add(" " + a.DistHeteroPatternCaption() + " " + CitationMarker("HeteroPatternDistCitation") + ".");
  // The n format takes a floating-point value, hence the cast of the replicate count.
  if (dp->VarType() == gdBootstrapVar)
    b.Add(Format(" Standard errors were obtained by a bootstrap procedure (%.0n replicates) %s.",
                 static_cast<double>(dp->BootReps), CitationMarker("BootstrapResampleCitation")));
  else if (dp->VarType() == gdAnalyticalVar)
    b.Add(" Standard errors were obtained analytically.");
  if (dp->DoesContain(gdMonteCarloTest))
    b.Add(Format(" The Monte Carlo test used %.0n replicates.", static_cast<double>(dp->BootReps)));
  return b.GenerateString();
}

TCaptionFlags DistanceMatrixCaptionFlags(const TAnalysisInfo& info) {
  const std::string unit = info.DistUnitCaption();
  return {{"DistMethodCaption", DistanceMethodSentences(info)},
          {"DistUnit", unit.empty() ? "number of base substitutions per site" : unit}};
}

}  // namespace kest
