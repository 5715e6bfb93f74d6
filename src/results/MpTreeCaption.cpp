/*
 * Composes the legend of a parsimony result as one string, sentence by sentence, from the
 * analysis, the window's state and the tree box. The active tab first splits the text in two:
 * tree, indices, search and branch lengths on one side, divergence times on the other. Both paths
 * end with the data-subset sentences. Most fragments begin with a blank so that they can be
 * appended directly, and references are written as markers rather than finished citations.
 */
#include "results/MpTreeCaption.h"

#include "analysis/AnalysisInfo.h"
#include "core/PascalRtl.h"
#include "core/PrivateFolder.h"
#include "core/ProgramCitation.h"
#include "core/StringList.h"
#include "data/KestStringBuilder.h"
#include "results/DataSubsetCaption.h"

namespace kest {

namespace {

// Fills the %s of the citation markers, so "[{%s:KestBook}]" becomes
// "[{POST_PROCESS_CITATION:KestBook}]".
constexpr const char* kPPC = "POST_PROCESS_CITATION";

// The author-and-year text that the RizIvoz citation page keeps in its "author-year" meta element.
std::string RizIvozAuthorYear() {
  // The author text is optional: an unreadable page, a missing tag or a missing closing quote all
  // end in an empty string, and the caption is still produced.
  try {
    const std::string path = GetPrivateFile("Private/Citations/Rizivoz_Reference.htm", true);
    TStringList page;
    page.LoadFromFile(path);
    const std::string text = page.Text();
    // Matched literally, so the page must have the name attribute directly before content, with
    // one blank and double quotes. The value runs from the end of this tag to the next double
    // quote.
    const std::string tag = "name=\"author-year\" content=\"";
    const std::size_t at = text.find(tag);
    if (at == std::string::npos) return "";
    const std::size_t start = at + tag.size();
    const std::size_t end = text.find('"', start);
    return end == std::string::npos ? "" : ExpandProgramCitationWords(text.substr(start, end - start));
  } catch (const std::exception&) {
    return "";
  }
}

}  // namespace

std::string RizIvozConfidenceSentence() {
  const std::string authorYear = RizIvozAuthorYear();
  return " Bars around each node represent 95% confidence intervals which were computed using the method "
         "described "
         "in" +
         (authorYear.empty() ? std::string() : " " + authorYear + " ") +
         Format("[{%s:RizivozCitation}].", kPPC);
}

// Each pair gives the value for all sites first and the one for parsimony-informative sites in
// parentheses; the closing words explain that order, so the two must not be swapped.
std::string TMpTreeCaption::IndexSentences() const {
  const TCaptionTreeBox& x = FBox;
  return Format(" The consistency index is %s (%s),", x.TreeCI, x.TreeCI_infosites) +
         Format(" the retention index is %s (%s), and", x.TreeRI, x.TreeRI_infosites) +
         Format(" the composite index is %s (%s) for", x.TreeRCI, x.TreeRCI_infosites) +
         " all sites and parsimony-informative sites (in parentheses).";
}

std::string TMpTreeCaption::GenerateCaption() const {
  const TAnalysisInfo& a = FInfo;
  const TCaptionTreeBox& box = FBox;
  // May be null. The method name is then left empty, and the search name further down is empty
  // too.
  const TTreePack* tp = a.MyTreePack.get();
  const bool userTree = a.InitialUsrOperation == dtdoMPComputeUserTreeBLens;
  const double l = FWindow.ParsimonyTreeLength;
  const std::string& p = FWindow.StatPosCaption;
  const std::string& tab = FWindow.ActiveTabName;
  TKestStringBuilder b;
  // Where the window shows them, the shares of the most parsimonious trees that hold each clade.
  const auto cladeShares = [&] {
    if (!p.empty())
      b.Add(
          Format(" The percentage of parsimonious trees in which the associated taxa clustered together are "
                 "shown %s.",
                 p));
  };
  b.Add(userTree ? "The user-specified tree topology was analyzed" : "The evolutionary history was inferred");
  b.Add(Format(" using the %s method.", tp ? tp->TreeMethodName() : std::string()));
  // The tab is recognised by its exact title, so renaming a tab in the window without changing
  // these strings sends the caption down another branch.
  if (tab != "Vaduzaze") {
    // Tree index 0 stands for the consensus whatever the tab says, so the branches after this one
    // see a nonzero index.
    if (tab == "Consensus tree" || box.TreeIndex == 0) {
      // The n format groups thousands and takes a floating-point argument, hence the cast: 1234
      // trees print as 1,234 where the comma is the separator.
      b.Add(Format(" The consensus tree inferred from %.0n most parsimonious trees",
                   static_cast<double>(box.NoOfTrees)));
      // The length is left out when it is not positive, and the sentence still reads on into "is
      // shown".
      if (l > 0) b.Add(Format(" (length = %.0n)", l));
      // The doubled percent sign prints one: a ConsensusValue of 50 reads "less than 50% trees".
      b.Add(Format(
          " is shown. Branches corresponding to partitions reproduced in less than %d%% trees are collapsed.",
          box.ConsensusValue));
      b.Add(IndexSentences());
      cladeShares();
    } else if (tab == "Bootstrap Consensus Tree") {
      b.Add(Format(" The bootstrap consensus tree inferred from %.0n", static_cast<double>(a.MyBootReps)));
      b.Add(" replicates is taken to represent the evolutionary history of the taxa");
      b.Add(Format(" analyzed [{%s:BootstrapTestCitation}].", kPPC));
      b.Add(Format(
          " Branches corresponding to partitions reproduced in less than %d%% bootstrap replicates are "
          "collapsed.",
          box.ConsensusValue));
      if (!p.empty())
        b.Add(Format(
            " The percentage of replicate trees in which the associated taxa clustered together in the "
            "bootstrap test (%d replicates) are shown %s [{%s:BootstrapTestCitation}].",
            a.MyBootReps, p, kPPC));
    } else if (box.NoOfTrees < 2) {
      // A user-specified topology was given rather than searched for, so only its length is stated
      // and it is not called most parsimonious.
      if (userTree)
        b.Add(Format(" The tree length is %.0n.", l));
      else
        b.Add(Format(" The most parsimonious tree with length = %.0n is shown.", l));
      b.Add(IndexSentences());
      // Bootstrap wording needs both displayed values and a positive replicate count; displayed
      // values without replicates get the neutral sentence that names no test.
      if (!p.empty() && a.MyBootReps > 0)
        b.Add(Format(
            " The percentage of replicate trees in which the associated taxa clustered together in the "
            "bootstrap test (%.0n replicates) are shown %s [{%s:BootstrapTestCitation}].",
            static_cast<double>(a.MyBootReps), p, kPPC));
      else if (!p.empty())
        b.Add(
            Format(" The percentage of replicate trees in which the associated taxa clustered together are "
                   "shown %s.",
                   p));
    } else {
      // The index is printed as it stands, so index 2 among 5 trees reads "Tree #2 out of 5".
      b.Add(Format(" Tree #%d out of %.0n most parsimonious trees (length = %.0n) is shown.", box.TreeIndex,
                   static_cast<double>(box.NoOfTrees), l));
      b.Add(IndexSentences());
      cladeShares();
    }
    // A null pack yields an empty name that matches no search below, which is why those branches
    // use tp without checking it. An unlisted search name likewise adds no sentence.
    const std::string search = tp ? tp->MPSearchName() : std::string();
    const double randomReps = tp ? tp->RandomAddReps : 0;
    if (search == "Branch-&-Bound") {
      b.Add(" The MP tree was obtained using the Max-mini branch-and-bound algorithm");
      b.Add(Format(" (pg. 122 in ref. [{%s:KestBook}]).", kPPC));
      b.Add(Format(
          " This search guarantees to find all optimal topologies and resulted in %.0n parsimony tree(s).",
          static_cast<double>(box.NoOfTrees)));
    } else if (search == "Min-Mini") {
      b.Add(
          Format(" The MP tree was obtained using the Min-mini heuristic algorithm (pg. 128 in ref. "
                 "[{%s:KestBook}]) "
                 "with a search factor of %.0n.",
                 kPPC, tp->SearchFactor));
    } else if (search == "SPR" || search == "TBR") {
      const char* name =
          search == "SPR" ? "Subtree-Pruning-Regrafting (SPR)" : "Tree-Bisection-Regrafting (TBR)";
      b.Add(Format(
          " The MP tree was obtained using the %s algorithm (pg. 126 in ref. [{%s:KestBook}]) with search "
          "level %s in which the initial trees were obtained by the random addition of sequences (%.0n "
          "replicates).",
          name, kPPC, std::to_string(tp->SearchLevel), randomReps));
    } else if (search == "CNI") {
      // This sentence is left open at "obtained with"; exactly one of the two fragments below
      // completes it, depending on how the initial trees were made.
      b.Add(
          Format(" The MP tree was obtained using the Close-Neighbor-Interchange algorithm (pg. 128 in ref. "
                 "[{%s:KestBook}]) with search level %d in which the initial trees were obtained with",
                 kPPC, tp->SearchLevel));
      if (tp->MPInitialTreesMethod() == "Min-Mini")
        b.Add(Format(" the Min-mini heuristic algorithm (search factor =  %.2f).", tp->SearchFactor));
      else
        b.Add(Format(" the random addition of sequences (%.0n replicates).", randomReps));
    }
    // Naming where the lengths are shown takes precedence. Without such a position the scale
    // remark is added, unless only the topology is drawn, where branch lengths have no meaning.
    if (!FWindow.BLenCaption.empty())
      b.Add(Format(
          " Branch lengths were calculated using the average pathway method [see pg. 132 in ref. "
          "{%s:KestBook}] and are in the units of the number of changes over the whole sequence. They are "
          "shown %s.",
          kPPC, FWindow.BLenCaption));
    else if (!box.ShowTopologyOnly)
      b.Add(" The tree is drawn to scale.");
  } else {
    b.Add(" Divergence times for all branching points in the topology were calculated with the");
    b.Add(Format(
        " RizIvoz method [{%s:RizivozCitation}] using the branch lengths contained in the inferred tree.",
        kPPC));
    b.Add(
        Format(" Those branch lengths were calculated using the average pathway method [see pg. 132 in ref. "
               "{%s:KestBook}] and",
               kPPC));
    b.Add(" are in the units of the number of changes over the whole sequence.");
    // Absolute times are mentioned only if calibrations exist and the times are actually
    // displayed, since the sentence says they are shown next to the branching points.
    if (FWindow.HasCalibrations && box.ShowDivergenceTimes) {
      b.Add(
          " Relative node times were optimized and converted to absolute divergence times (shown next to "
          "branching "
          "points) based");
      b.Add(" on the user-supplied calibration constraints.");
    }
    if (box.ShowHeightErrBar) b.Add(RizIvozConfidenceSentence());
  }
  // Filled through the reference parameter and appended on both paths, behind a blank that
  // separates it from the last sentence.
  std::string subset;
  GenerateDataSubsetCaption(a, subset);
  b.Add(" " + subset);
  return b.GenerateString();
}

// Replaces whatever text held. The caption object keeps only references, and it lives just for
// this statement, so the three arguments need not outlast the call.
void GenerateMpTreeCaption(const TAnalysisInfo& info, const TCaptionTreeWindow& window,
                           const TCaptionTreeBox& box, std::string& text) {
  text = TMpTreeCaption(info, window, box).GenerateCaption();
}

}  // namespace kest
