/*
 * Writes the legend of a maximum likelihood tree as HTML text from the analysis, the display
 * settings of the tree box and the analyzer, which may be null. GenerateCaption fixes the order:
 * method and topology, branch lengths, supports, subsampling, initial tree, rates, clock, coverage
 * and gene duplications, data subset. Sentences are joined without a separator, so a text needs
 * its own leading space; GenerateCaption adds it for the initial-tree and subset texts. Citations
 * stay in the text as marker and key pairs.
 */
#include "results/MLTreeCaption.h"

#include "analysis/AnalysisInfo.h"
#include "core/PascalRtl.h"
#include "core/SafeText.h"
#include "data/KestStringBuilder.h"
#include "ml/analyzer/MLTreeAnalyzer.h"
#include "ml/models/ModelInfo.h"
#include "results/DataSubsetCaption.h"
#include "results/MLRatesAndPatternsCaption.h"

namespace kest {

namespace {

constexpr const char* kPPC = "POST_PROCESS_CITATION";

std::string PositionText(TBranchInfoPosition p) {
  return p == bipAboveBranch   ? "above the branches"
         : p == bipBelowBranch ? "below the branches"
                               : "next to the branches";
}

}  // namespace

// Empty unless the tree has the traditional style and supports are both present and switched on,
// as values or as ranges; callers put the result into their own wording.
std::string TMLTreeCaption::StatsPositionPhrase() const {
  if (FBox.TreeStyle != tsTraditional || !FBox.IsStats || !(FBox.ShowStats || FBox.ShowStatsRange)) return "";
  return PositionText(FBox.StatsPosition);
}

// Unlike the support phrase this one brings its own parentheses, as in (shown below the branches),
// so it fits straight into a sentence.
std::string TMLTreeCaption::BLenPositionPhrase() const {
  if (FBox.TreeStyle != tsTraditional || !FBox.IsBranchLength || !FBox.ShowBLen) return "";
  return "(shown " + PositionText(FBox.BLenPosition) + ")";
}

std::string GeneDupsSentences(const TAnalysisInfo& info, const TCaptionTreeBox& box) {
  TKestStringBuilder b;
  if (info.InitialUsrOperation == dtdoGeneDupInference)
    b.Add(" The evolutionary history shown is from a user-provided tree.");
  // Missing GeneDupsInfo counts as no species tree and, further down, as an unrooted gene tree, so
  // the text then has the overlap wording plus the root-search sentence.
  const bool speciesTree = info.GeneDupsInfo && info.GeneDupsInfo->UsedSpeciesTree;
  if (speciesTree)
    b.Add(Format(" Gene duplications were inferred using the method described in [{%s:GeneDupsCitation}].",
                 kPPC));
  else
    b.Add(
        " Gene duplications were identified by searching for all branching points in the topology with at "
        "least "
        "one species that is present in both subtrees of the branching point.");
  if (!(info.GeneDupsInfo && info.GeneDupsInfo->GeneTreeRooted))
    b.Add(
        " An unrooted gene tree was used for the analysis such that the search for duplication events was "
        "performed by finding the placement of the root on a branch or branches that produced the minimum "
        "number "
        "of duplication events.");
  b.Add(" " + box.NumDupsBreakdown);
  return b.GenerateString();
}

std::string CoverageAndGeneDupsSentences(const TAnalysisInfo& info, const TCaptionTreeBox& box) {
  std::string text;
  if (box.ShowDataCoverage)
    text +=
        " The proportion of sites where at least 1 unambiguous base is present in at least 1 sequence for "
        "each descendent clade is shown next to each internal node in the tree.";
  if (box.IsGeneDups) text += GeneDupsSentences(info, box);
  return text;
}

// text is cleared first and stays empty when there is no MyTreePack or the method string matches
// none of the names, which are compared exactly, case included.
void MLInitialTreeSentence(const TAnalysisInfo& info, std::string& text) {
  text.clear();
  if (!info.MyTreePack) return;
  TModelInfo model;
  const bool hasModel = CaptionModelOf(info, model);
  const std::string name = hasModel ? HtmlEscape(model.BaseFullName()) : std::string();
  const std::string key = info.MyDistPack ? info.MyDistPack->MethodCitation() : std::string();
  const std::string method = info.MyTreePack->MLInitialTreeMethodStr();
  if (method == "nj") {
    text = Format(
        "Initial tree(s) for the heuristic search were obtained by applying the Neighbor-Joining "
        "[{%s:NJCitation}] "
        "method to a matrix of pairwise distances estimated using %s [{%s:%s}].",
        kPPC, name, kPPC, key);
  } else if (method == "bionj") {
    text = Format(
        "Initial tree(s) for the heuristic search were obtained by applying the BioNJ [{%s:BIONJCitation}] "
        "method "
        "to a matrix of pairwise distances estimated using %s [{%s:%s}].",
        kPPC, name, kPPC, key);
  } else if (method == "mp") {
    text =
        "Initial tree(s) for the heuristic search were obtained automatically by applying the Maximum "
        "Parsimony "
        "method.";
  } else if (method == "userTree") {
    text = "The initial tree for the heuristic search was provided by the user.";
  } else if (method == "default") {
    const TMLTreeAnalyzer* analyzer = CaptionAnalyzerOf(info);
    // A subsampling run takes the code from the analysis, others from the analyzer, and 0 serves
    // when there is none. Code 4 gives the text on choosing between NJ and MP; 3 or less, so also
    // 0, gives the NJ and BioNJ text.
    const int code = info.IsSubsampling ? info.MLInitialTreeOption
                     : analyzer         ? analyzer->InitialTreeMethod
                                        : 0;
    if (code > 3)
      text =
          "The initial tree for the heuristic search was selected by choosing the tree with the superior" +
          Format(
              " log-likelihood between a Neighbor-Joining (NJ) tree [{%s:NJCitation}] and a Maximum "
              "Parsimony (MP)",
              kPPC) +
          Format(
              " tree. The NJ tree was generated using a matrix of pairwise distances computed using the %s "
              "[{%s:%s}].",
              name, kPPC, key) +
          " The MP tree had the shortest length among 10 MP tree searches, each performed with a randomly "
          "generated starting tree.";
    else
      text = Format(
          "Initial tree(s) for the heuristic search were obtained automatically by applying Neighbor-Joining "
          "[{%s:NJCitation}] and BioNJ [{%s:BIONJCitation}] algorithms to a matrix of pairwise distances "
          "estimated "
          "using the Maximum Composite Likelihood (MCL) [{%s:MCLCitation}] approach, and then selecting the "
          "topology with superior log likelihood value.",
          kPPC, kPPC, kPPC);
  }
}

std::string TMLTreeCaption::GenerateCaption() const {
  const TAnalysisInfo& a = FInfo;
  const TCaptionTreeBox& box = FBox;
  const TDistTreeDlgOption op = a.InitialUsrOperation;
  // u marks two operations on a tree the user supplied; a timing run is not among them, so the
  // tests that cover it too name it separately.
  const bool u = op == dtdoMLComputeUserTreeBLens || op == dtdoLbsAnalyzeTree;
  const bool s = a.IsSubsampling;
  const double l = FAnalyzer ? static_cast<double>(FAnalyzer->GetLogLikelihood()) : 0.0;
  const std::string w = DataWord(a);
  const int32_t r = a.MyBootReps;
  TModelInfo model;
  CaptionModelOf(a, model);
  const std::string methodName = a.MyTreePack ? a.MyTreePack->TreeMethodName() : std::string();
  const std::string key = a.MyDistPack ? a.MyDistPack->MethodCitation() : std::string();
  TKestStringBuilder b;
  // A consensus tree gets no opening on method, likelihood or branch lengths; its legend starts
  // with the supports part.
  if (!box.isConsensus) {
    b.Add(u || op == dtdoLbsTiming ? "The user-specified tree topology was analyzed"
                                   : "The phylogeny was inferred");
    b.Add(Format(" using the %s method and %s [{%s:%s}] of %s substitutions", methodName,
                 HtmlEscape(model.BaseFullName()), kPPC, key, w));
    // The sentence before is still open, and exactly one of these endings closes it. Computing
    // branch lengths on a user tree is asked first because it states its likelihood, while the
    // other user-tree operation and subsampling runs get a bare full stop.
    if (op == dtdoMLComputeUserTreeBLens)
      b.Add(Format(" and the log likelihood of the tree is %.2n.", l));
    else if (s || u)
      b.Add(".");
    else
      b.Add(Format(" and the tree with the highest log likelihood (%.2n) is shown.", l));
    // With one subsample of every site the run was an ordinary bootstrap of the whole alignment.
    const bool wholeAlignment = a.NumSubSamples == 1 && a.PercentSitesPerSubSample >= 100 - 1e-9;
    // The whole-alignment case is a special form of the inference case and must be tested before
    // it. One subsample at 100% takes this wording, ten subsamples at 100% take the Little
    // Bootstraps one; the margin of 1e-9 absorbs rounding in the percentage.
    if (s && op == dtdoLbsInference && wholeAlignment)
      b.Add(Format(
          " The bootstrap confidence limits%s were computed from %.0n bootstrap replicates of the whole "
          "alignment [{%s:BootstrapTestCitation}]%s.",
          box.ShowStats || box.ShowStatsRange ? Format(" (shown %s)", StatsPositionPhrase()) : "",
          static_cast<double>(r), kPPC,
          a.LbsSummary && a.LbsSummary->FullAlignmentWasForciblyUsed
              ? ", as it held too few site patterns to subsample"
              : ""));
    else if (s && op == dtdoLbsInference)
      b.Add(Format(
          " The Little Bootstraps approach [{%s:LittleBootstrapsCitation}] was used to generate the "
          "bootstrap confidence limits%s and consensus phylogeny.",
          kPPC, box.ShowStats || box.ShowStatsRange ? Format(" (shown %s)", StatsPositionPhrase()) : ""));
    // d and p fill one phrase, such as: drawn to scale with branch lengths (shown above the
    // branches) derived from. A topology-only view drops the words on scale.
    if (box.ShowBLen) {
      const std::string d = box.ShowTopologyOnly ? "" : "to scale ";
      const std::string p = BLenPositionPhrase();
      if (s && (op == dtdoLbsInference || op == dtdoLbsTiming))
        b.Add(
            Format(" The tree is drawn %swith branch lengths %s derived from bootstrap replicate trees "
                   "[{%s:KestCitation}] and measured in the number of substitutions per site.",
                   d, p, kPPC));
      else if (s)
        b.Add(Format(
            " The tree is drawn %swith branch lengths %s derived from subsample data [{%s:KestCitation}] "
            "and measured in the number of substitutions per site.",
            d, p, kPPC));
      else
        b.Add(
            Format(" The tree is drawn %swith branch lengths %s computed using the Maximum Likelihood method "
                   "[{%s:MLCitation}] and measured in the number of substitutions per site.",
                   d, p, kPPC));
    }
  }
  // Consensus and condensed trees have separate cutoffs, and only one is named, the consensus one
  // first. That sentence is written in two parts, the first without a full stop.
  if (box.IsStats) {
    if (box.isConsensus) {
      b.Add(Format(
          " The bootstrap consensus tree inferred from %.0n replicates [{%s:BootstrapTestCitation}] is "
          "taken to represent the evolutionary history of the taxa analyzed",
          static_cast<double>(r), kPPC));
      b.Add(Format(
          " where branches corresponding to partitions reproduced in less than %d%% of replicate trees are "
          "collapsed%s.",
          box.ConsensusValue, ""));
    } else if (box.IsCondensed) {
      b.Add(
          Format(" Branches corresponding to partitions reproduced in less than %d%% of replicate trees are "
                 "collapsed.",
                 box.CondenseValue));
    }
    // Subsampling runs are left out, since for inference the wording above already says where
    // their limits are shown.
    if ((box.ShowStats || box.ShowStatsRange) && !s) {
      b.Add(" The percentage of replicate trees in which the associated taxa clustered together");
      if (a.UseAdaptiveRepsPerSample && op == dtdoMLTree)
        b.Add(Format(
            ", where the number of replicates (%.0n) was determined adaptively [{%s:Kest12Citation}], is "
            "shown %s.",
            static_cast<double>(r), kPPC, StatsPositionPhrase()));
      else
        b.Add(Format(" (%.0n replicates) is shown %s [{%s:BootstrapTestCitation}].", static_cast<double>(r),
                     StatsPositionPhrase(), kPPC));
    }
  }
  if (s) {
    const std::string lbs = LittleBootstrapsCaption(a);
    if (!lbs.empty()) b.Add(lbs);
  }
  // No topology search applies to a supplied tree, so there is no initial tree to describe.
  if (!u && op != dtdoLbsTiming) {
    std::string initial;
    MLInitialTreeSentence(a, initial);
    b.Add(Format(" %s", initial));
  }
  // This test differs from the one before: computing branch lengths on a user tree still reports
  // its rate model, while dtdoLbsAnalyzeTree and dtdoLbsTiming do not.
  if (op != dtdoLbsAnalyzeTree && op != dtdoLbsTiming) b.Add(AppendedRatesSentence(a, FAnalyzer));
  // The calibration sentence depends on the clock sentence: it appears only for a linearized tree
  // that is not shown as topology only and can carry a time scale.
  if (box.IsLinearized && !box.ShowTopologyOnly) {
    b.Add(
        " The phylogenetic tree was linearized by conducting ML analysis under the assumption of equal "
        "evolutionary rates in all lineages (molecular clock).");
    if (box.CanShowTimeScale)
      b.Add(Format(" The clock calibration used to convert node heights to time was %.4f (time/node height).",
                   box.TimeFactor));
  }
  b.Add(CoverageAndGeneDupsSentences(a, box));
  std::string subset;
  GenerateDataSubsetCaption(a, subset);
  if (!subset.empty()) b.Add(" " + subset);
  return b.GenerateString();
}

void GenerateMLTreeCaption(const TAnalysisInfo& info, const TMLTreeAnalyzer* analyzer,
                           const TCaptionTreeBox& box, std::string& text) {
  text = TMLTreeCaption(info, box, analyzer).GenerateCaption();
}

}  // namespace kest
