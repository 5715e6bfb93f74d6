/*
 * Builds the legend text for a tree with ancestral states, one sentence after another in a string
 * builder. The free function at the end makes a short-lived caption object and stores its result
 * in the caller's string. Whether the text speaks of likelihood or of parsimony depends on one
 * test, made once at the start: whether an analyzer can be found for the analysis. The tree box
 * decides what is said about the states, and the analysis decides what is said about the initial
 * tree.
 */
#include "results/AncestralStatesCaption.h"

#include "analysis/AnalysisInfo.h"
#include "core/PascalRtl.h"
#include "core/SafeText.h"
#include "data/KestStringBuilder.h"
#include "ml/models/ModelInfo.h"
#include "results/DataSubsetCaption.h"
#include "results/MLRatesAndPatternsCaption.h"
#include "results/MLTreeCaption.h"

namespace kest {

namespace {
constexpr const char* kPPC = "POST_PROCESS_CITATION";
}

std::string TAncestralSeqsCaption::GenerateCaption() const {
  const TAnalysisInfo& a = FInfo;
  const TTreePack* tp = a.MyTreePack.get();
  TModelInfo model;
  // The analyzer is asked for first because CaptionModelOf alone would also accept a stored model
  // summary; with an analyzer it returns true, so m means "there is an analyzer".
  const bool m = CaptionAnalyzerOf(a) && CaptionModelOf(a, model);
  const bool zezi = a.InitialUsrOperation == dtdoZEZI;
  TKestStringBuilder b;
  b.Add(Format("Ancestral states were inferred using the %s method [{%s:%s}]", tp ? tp->TreeMethodName() : "",
               kPPC, tp ? tp->TreeMethodCitation() : ""));
  if (m)
    b.Add(Format(" and %s model [{%s:%s}].", HtmlEscape(model.BaseModelName()), kPPC,
                 a.MyDistPack ? a.MyDistPack->MethodCitation() : ""));
  else
    b.Add(".");
  if (FBox.ShowCharState) {
    b.Add(Format(" The tree shows a set of possible %s (states) at each ancestral node",
                 CaptionIsAmino(a) ? "amino acids" : "nucleotides"));
    if (m) b.Add(" based on their inferred likelihood");
    b.Add(Format(" at site %s.", FBox.SiteIndexForCaption));
  }
  // How states are listed is described only for the traditional style. The operation tested by
  // zezi outranks FMode, so "Show All" has no effect on the text then.
  if (FBox.TreeStyle == tsTraditional && FBox.ShowCharState) {
    if (m) {
      if (zezi || FMode == "Show Most Probable")
        b.Add(" For each node only the most probable state is shown.");
      else if (FMode == "Show All")
        b.Add(
            " The set of states at each node is ordered from most likely to least likely, excluding states "
            "with "
            "probabilities below 5%.");
      else if (FMode == "Hide Ambiguous")
        b.Add(" Ambiguous states are not shown.");
    } else if (zezi) {
      b.Add(" For each node only the most parsimonious state is shown.");
    } else if (FMode == "Hide Ambiguous") {
      // Extended IUPAC codes are mentioned only without an analyzer and in "Show All" mode; other
      // modes add no sentence here.
      b.Add(" Ambiguous states are not shown.");
    } else if (FMode == "Show All" && FUseExtendedIupac) {
      b.Add(" Ambiguous states are shown using extended IUPAC codes.");
    }
  }
  // At most one source of the tree is named, and the order ranks them: a Vorel analysis hides a
  // user tree file, which in turn hides the initial tree of a likelihood or parsimony search.
  if (a.IsVorelAnalysis) {
    b.Add(Format(" The tree shown was obtained from the UCSC resource [{%s:%s}].", kPPC,
                 tp ? tp->VorelTreeMethodCitation() : ""));
  } else if (!a.UserTreeFile.empty()) {
    b.Add(Format(" The initial tree was inferred using a pre-computed tree file (%s).",
                 HtmlEscape(a.UserTreeFileNameOnly())));
  } else if (m) {
    std::string initial;
    MLInitialTreeSentence(a, initial);
    b.Add(" " + initial);
  } else if (tp) {
    // Search names other than these three add nothing.
    const std::string search = tp->MPSearchName();
    if (search == "SPR" || search == "TBR") {
      b.Add(Format(" The initial trees were obtained by the random addition of sequences (%.0n replicates).",
                   static_cast<double>(tp->RandomAddReps)));
    } else if (search == "CNI") {
      b.Add(" The initial trees were obtained with");
      if (tp->MPInitialTreesMethod() == "Min-Mini")
        b.Add(Format(" the Min-mini heuristic algorithm (search factor = %d).",
                     static_cast<int64_t>(tp->SearchFactor)));
      else
        b.Add(Format(" the random addition of sequences (%.0n replicates).",
                     static_cast<double>(tp->RandomAddReps)));
    }
  }
  if (m) b.Add(AppendedRatesSentence(a, CaptionAnalyzerOf(a)));
  std::string subset;
  GenerateDataSubsetCaption(a, subset);
  b.Add(" " + subset);
  return b.GenerateString();
}

void GenerateAncestralStatesCaption(const TAnalysisInfo& info, const std::string& mode, bool useExtendedIupac,
                                    std::string& text, const TCaptionTreeBox& box) {
  text = TAncestralSeqsCaption(info, box, mode, useExtendedIupac).GenerateCaption();
}

}  // namespace kest
