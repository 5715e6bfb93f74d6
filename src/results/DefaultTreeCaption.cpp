/*
 * Writes the HTML legend of a tree window from the analysis facts, the window state and the tree
 * box. GenerateCaption first hands site-coverage runs and gene-duplication trees to their own
 * methods. Otherwise it appends, in order, an opening chosen by the active tab, the branch lengths
 * and scale, the distances, the tree search, and the coverage and data-subset sentences. Many
 * citations are written as markers that pair a common prefix with a key. All three routes end with
 * the closing div, so a new route has to add it too.
 */
#include "results/DefaultTreeCaption.h"

#include "analysis/AnalysisInfo.h"
#include "core/PascalRtl.h"
#include "core/SafeText.h"
#include "data/KestStringBuilder.h"
#include "ml/models/ModelInfo.h"
#include "results/DataSubsetCaption.h"
#include "results/MLTreeCaption.h"

namespace kest {

namespace {

// Prefix of the citation markers: with the key NJCitation the text holds
// {POST_PROCESS_CITATION:NJCitation}. The outer square brackets belong to the format strings.
constexpr const char* kPPC = "POST_PROCESS_CITATION";
// The blanks this legend puts before sentences are "&#32;": without the ";" the caption view shows the entity
// as text.

std::string SubsetSentences(const TAnalysisInfo& info) {
  // The blank goes in front only when there is text, so an empty subset adds nothing to the
  // legend.
  std::string subset;
  GenerateDataSubsetCaption(info, subset);
  return subset.empty() ? subset : " " + subset;
}

}  // namespace

std::string TDefaultTreeCaption::SiteCoverageCaption() const {
  TKestStringBuilder b;
  b.Add(
      "The user-specified tree topology was analyzed to determine site coverage for each internal node in "
      "the "
      "tree. ");
  if (FBox.ShowDataCoverage) {
    b.Add("The proportion of sites where at least 1 unambiguous base is present in at least 1 sequence for ");
    b.Add("each descendant clade is shown next to each internal node in the tree. ");
  }
  const std::string& blen = FWindow.BLenCaption;
  // Without a scale the legend speaks of branch lengths just when the window shows some, that is,
  // when BLenCaption is not empty. A tree drawn to scale gets its sentence either way, and the
  // caption is then an optional insert.
  if (FBox.ShowTopologyOnly) {
    if (!blen.empty())
      b.Add(Format(" Branch lengths taken from the user-provided tree are shown &#32;(%s). ", blen));
  } else {
    b.Add(" &#32; The tree is drawn to scale, with branch lengths");
    if (!blen.empty()) b.Add(Format(" &#32;(%s)", blen));
    b.Add(" &#32; taken from the user-provided tree.");
  }
  b.Add(SubsetSentences(FInfo));
  b.Add(" </div>");
  return b.GenerateString();
}

// A gene tree read from a file: no method made it and no distances measure it, so the legend keeps to the
// duplications, the tree's own branch lengths and the data.
std::string TDefaultTreeCaption::GeneDupsCaption() const {
  std::string dups = GeneDupsSentences(FInfo, FBox);
  // The sentences may start with a blank meant to part them from earlier text. Here they open the
  // legend, so it is removed; the check for empty text keeps dups[0] from being read when there is
  // none.
  if (!dups.empty() && dups[0] == ' ') dups.erase(0, 1);
  TKestStringBuilder b;
  b.Add(dups);
  // A tree whose branch lengths sum to 0 has no scale to speak of, so the sentence needs a
  // positive sum as well as a drawing that shows lengths.
  if (!FBox.ShowTopologyOnly && FBox.GetSBL(FBox.TreeIndex) > 0) {
    b.Add(" The tree is drawn to scale, with branch lengths");
    if (!FWindow.BLenCaption.empty()) b.Add(Format(" &#32;(%s)", FWindow.BLenCaption));
    b.Add(" taken from the user-provided tree.");
  }
  b.Add(SubsetSentences(FInfo));
  b.Add(" </div>");
  return b.GenerateString();
}

// Chooses the wording by the test that was run: ttCPTest reports a confidence probability, and any
// other test, or a missing tree pack, gets the bootstrap percentage. The text opens with its own
// blank, so it can be appended straight after a full stop.
std::string TDefaultTreeCaption::BootstrapTestSentence(int32_t reps) const {
  const std::string& p = FWindow.StatPosCaption;
  if (FInfo.MyTreePack && FInfo.MyTreePack->TestType() == ttCPTest)
    return Format(
        " &#32; The confidence probability (multiplied by 100) that the interior branch length is greater "
        "than 0, as estimated using the bootstrap test (%.0n replicates is shown %s "
        "[{%s:DopazoCPTestCitation}, {%s:RzhNeiCPTestCitation}].",
        static_cast<double>(reps), p, kPPC, kPPC);
  return Format(
      " &#32; The percentage of replicate trees in which the associated taxa clustered together in the "
      "bootstrap test (%.0n replicates) are shown %s [{%s:BootstrapTestCitation}].",
      static_cast<double>(reps), p, kPPC);
}

std::string TDefaultTreeCaption::GenerateCaption() const {
  const TAnalysisInfo& a = FInfo;
  if (a.InitialUsrOperation == dtdoSiteCoverage) return SiteCoverageCaption();
  // Both conditions are needed: a gene-duplication run whose box is not marked IsGeneDups goes on
  // to the general legend.
  if (a.InitialUsrOperation == dtdoGeneDupInference && FBox.IsGeneDups) return GeneDupsCaption();
  const TCaptionTreeBox& box = FBox;
  const TTreePack* tp = a.MyTreePack.get();
  const TDistPack* dp = a.MyDistPack.get();
  // The tree pack may be absent, so values taken from it fall back to 0 or an empty string here,
  // and later uses test tp again.
  const int32_t reps = tp ? tp->BootReps : 0;
  const double sbl = box.GetSBL(box.TreeIndex);
  const std::string& p = FWindow.StatPosCaption;
  const std::string& tab = FWindow.ActiveTabName;
  // A pack that contains both ttUserTree and ttInferTree counts as inferred, so the wording about
  // a user-specified topology needs the first without the second.
  const bool userTree = tp && tp->DoesContain(ttUserTree) && !tp->DoesContain(ttInferTree);
  const std::string methodName = tp ? tp->TreeMethodName() : std::string();
  const std::string methodKey = tp ? tp->TreeMethodCitation() : std::string();
  TKestStringBuilder b;
  // The order of the tests below matters. The two named consensus tabs come first, then TreeIndex
  // 0, which stands for a consensus in any other tab, then a single tree, and last one tree out of
  // several.
  if (tab != "Vaduzaze") {
    b.Add(userTree ? "The user-specified tree topology was analyzed"
                   : "The evolutionary history was inferred");
    b.Add(Format(" using the %s method [{%s:%s}].", methodName, kPPC, methodKey));
    if (tab == "Consensus tree") {
      b.Add(Format(" The consensus tree inferred from %d optimal trees", box.NoOfTrees));
      // The sum is left out when it is not positive, so a tree without branch lengths does not
      // claim a sum of 0.
      if (sbl > 0) b.Add(Format(" (sum of branch lengths = %.3f)", sbl));
      b.Add(" is shown. Branches corresponding to partitions reproduced in less");
      b.Add(Format(" than %d%% trees are collapsed.", box.ConsensusValue));
      // With no position caption no statistics are described, as the sentence would have nothing
      // to end on.
      if (!p.empty())
        b.Add(Format(
            " The percentage of optimal trees in which the associated taxa clustered together are shown %s.",
            p));
    } else if (tab == "Bootstrap Consensus Tree") {
      b.Add(Format(" The bootstrap consensus tree inferred from %.0n", static_cast<double>(reps)));
      b.Add(Format(" replicates [{%s:BootstrapTestCitation}] is", kPPC));
      b.Add(" taken to represent the evolutionary history of the taxa");
      b.Add(Format(" analyzed [{%s:BootstrapTestCitation}].", kPPC));
      b.Add(" Branches corresponding to partitions reproduced in less");
      b.Add(Format(" than %d%% bootstrap replicates are collapsed.", box.ConsensusValue));
      if (!p.empty())
        b.Add(Format(
            " The percentage of replicate trees in which the associated taxa clustered together in the "
            "bootstrap test (%.0n replicates) are shown %s [{%s:BootstrapTestCitation}].",
            static_cast<double>(reps), p, kPPC));
    } else if (box.TreeIndex == 0) {
      b.Add(
          Format(" The consensus tree inferred from %.0n optimal trees", static_cast<double>(box.NoOfTrees)));
      if (box.GetSBL(0) > 0) b.Add(Format(" (sum of branch length = %.3f)", box.GetSBL(0)));
      b.Add(" is shown. Branches corresponding to partitions reproduced in less");
      b.Add(Format(" than %d%% trees are collapsed.", box.ConsensusValue));
      if (!p.empty())
        b.Add(Format(
            " The percentage of parsimonious trees in which the associated taxa clustered together are "
            "shown %s.",
            p));
    } else if (box.NoOfTrees < 2) {
      // A user tree was not searched for, so it is called the displayed tree and not the optimal
      // one, and its sum is given even when it is 0.
      if (userTree) {
        b.Add(Format(" The sum of branch lengths = %.3f for the displayed tree.", sbl));
      } else {
        b.Add(" The optimal tree");
        if (sbl > 0) b.Add(Format(" &#32;with the sum of branch length = %.3f", sbl));
        b.Add(" is shown.");
      }
      if (reps > 0) b.Add(BootstrapTestSentence(reps));
    } else {
      // Index 0 was taken by the consensus above, so TreeIndex is printed as it is: 2 with five
      // trees gives "Tree #2 out of 5".
      b.Add(
          Format(box.IsGeneDups ? " Tree #%d out of %d trees" : " Tree #%d out of %d minimum evolution trees",
                 box.TreeIndex, box.NoOfTrees));
      if (sbl > 0) b.Add(Format(" &#32;(sum of branch length = %.3f)", sbl));
      b.Add("&#32;is shown.");
      if (reps > 0) b.Add(BootstrapTestSentence(reps));
    }
  } else if (FWindow.QuarvestTypeStr == "tttStrictClocksLocal" ||
             FWindow.QuarvestTypeStr == "tttStrictClocksMain") {
    b.Add("A vaduzaze inferred using the strict-clock method");
    // IsMLStr is text, and just the exact string "true" selects the model wording; any other
    // value, even "True", gives the method wording. The missing distance pack is allowed for by
    // passing an empty citation.
    if (FWindow.IsMLStr != "true")
      b.Add(Format(" and estimates of branch lengths inferred using the %s method [{%s:%s}].", methodName,
                   kPPC, methodKey));
    else
      b.Add(Format(" and the %s model [%s].", HtmlEscape(a.DistModelName()),
                   MethodCitationMarkers(dp ? dp->MethodCitation() : std::string())));
    // The clock is set in one of two ways: a known time at one node, from which the rate is
    // derived, or a rate given directly. The legend names the one that was used.
    if (FWindow.TimeGiven)
      b.Add(Format(
          " A user-provided divergence time (%.2f for node %d) was used to derive a global clock rate for "
          "computing divergence times throughout the tree.",
          FWindow.DivTime, FWindow.DivTimeNode));
    else
      b.Add(Format(
          " A user-provide global clock rate (%.2f) was used to compute divergence times throughout the "
          "tree.",
          FWindow.ClockRate));
  }
  // Other vaduzaze tabs get no sentence here: the RizIvoz legend describes those boxes.
  const std::string& blen = FWindow.BLenCaption;
  if (box.ShowTopologyOnly) {
    if (!blen.empty()) b.Add(Format(" &#32;(%s).", blen));
  } else {
    // Linearizing is mentioned only for a tree drawn with branch lengths, and the calibration only
    // when a time scale can be shown, since TimeFactor has a meaning just there.
    if (box.IsLinearized) {
      b.Add(Format(
          " &#32; The phylogenetic tree was linearized assuming equal evolutionary rates in all lineages "
          "[{%s:LinearizedCitation}].",
          kPPC));
      if (box.CanShowTimeScale)
        b.Add(Format(" &#32; The clock calibration to convert distance to time was %.4f (time/node height).",
                     box.TimeFactor));
    }
    b.Add(" &#32; The tree is drawn to scale, with branch lengths");
    if (!blen.empty()) b.Add(Format(" &#32;(%s)", blen));
    b.Add(
        " &#32;in the same units as those of the evolutionary distances used to infer the phylogenetic "
        "tree.");
  }
  // Distances read from a matrix have no sites: the pack's model did not make them.
  const bool computedDistances = a.HasDistPack() && a.NoOfSites > 0;
  // HasDistPack(), part of this flag, is what permits the unchecked uses of dp in this block. The
  // other branch covers distances that were read in, and so names no model.
  if (computedDistances) {
    std::string modelText;
    TModelInfo model;
    // The lookup in CaptionModelOf is tried only if CaptionAnalyzerOf accepts the analysis.
    // Otherwise two simple measures are named by hand. The text found here is used only if
    // DistModelName() is empty.
    if (CaptionAnalyzerOf(a) && CaptionModelOf(a, model))
      modelText = model.ModelName;
    else if (dp->DistModel() == gdNoOfDiff)
      modelText = "number of differences";
    else if (dp->DistModel() == gdPropDist)
      modelText = "p-distance";
    const std::string name = a.DistModelName();
    if (!name.empty())
      b.Add(
          Format(" &#32; The evolutionary distances were computed using the %s method [%s] and are in the "
                 "units of the %s.",
                 HtmlEscape(name), MethodCitationMarkers(dp->MethodCitation()), a.DistUnitCaption()));
    else
      b.Add(
          Format(" The evolutionary distances were computed using the %s method [%s] and are in the units "
                 "of the %s.",
                 HtmlEscape(modelText), MethodCitationMarkers(dp->MethodCitation()), a.DistUnitCaption()));
    if (!a.DistGammaParaCaption().empty())
      b.Add(Format(" &#32; %s (shape parameter =  %.2f).", a.DistGammaParaCaption(), dp->GammaParameter));
  } else {
    b.Add(" The evolutionary distances were provided by the user.");
  }
  // The flag is tested again because the pattern describes how distances were computed and would
  // be wrong beside distances given by the user.
  if (computedDistances && !a.DistHeteroPatternCaption().empty())
    b.Add(Format(" &#32; %s [{%s:HeteroPatternDistCitation}].", a.DistHeteroPatternCaption(), kPPC));
  // The search sentence belongs to minimum evolution alone, told by the acronym "ME", and reads
  // the search level from the same tree pack.
  if (tp && tp->NameAcronym() == "ME")
    b.Add(Format(
        " &#32; The ME tree was searched using the Close-Neighbor-Interchange (CNI) algorithm "
        "[{%s:KestBook}] "
        "at a search level of %.0n.  The Neighbor-joining algorithm [{%s:NJCitation}] was used to generate "
        "the initial tree.",
        kPPC, tp->SearchFactor, kPPC));
  // The data-subset sentences come after all the method sentences, and the closing div must stay
  // last.
  b.Add(CoverageAndGeneDupsSentences(a, box));
  b.Add(SubsetSentences(a));
  b.Add(" </div>");
  return b.GenerateString();
}

void GenerateDefaultTreeCaption(const TAnalysisInfo& info, const TCaptionTreeWindow& window,
                                const TCaptionTreeBox* box, std::string& text) {
  text = TDefaultTreeCaption(info, window, box).GenerateCaption();
}

}  // namespace kest
