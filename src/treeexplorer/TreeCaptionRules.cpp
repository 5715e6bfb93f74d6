/*
 * Builds the texts that describe a tree window and the paths of files that belong to groups and
 * taxa. The functions keep no state: each works from its arguments, and only the picture search
 * touches the disk. Captions are chosen by operation, flag or mode, with an empty string where
 * nothing applies. The status line is put together piece by piece from values that arrive already
 * formatted, with separators added on the way and a leading one removed at the end.
 */
#include "treeexplorer/TreeCaptionRules.h"

#include <algorithm>

#include "analysis/TreePack.h"
#include "core/PascalRtl.h"
#include "core/SafeText.h"

namespace kest {

std::string TrayCaptionSuffix(TDistTreeDlgOption op) {
  switch (op) {
    case dtdoNJTree:
      return " - NJ Tree";
    case dtdoMETree:
      return " - ME Tree";
    case dtdoMPTree:
      return " - MP Tree";
    case dtdoUPGMATree:
      return " - UPGMA Tree";
    case dtdoMLTree:
      return " - ML Tree";
    case dtdoMPInferAncSeq:
      return "- MP Ancestral Seqs";
    case dtdoMLInferAncSeq:
      return " - ML Ancestral Seqs";
    case dtdoMPPredictLivingSeq:
      return " - MP Living Seqs";
    case dtdoMLPredictLivingSeq:
      return " - ML Living Seqs";
    case dtdoMPComputeUserTreeBLens:
      return " - MP Branch Lengths";
    case dtdoOLSComputeUserTreeBLens:
      return " - OLS Branch Lengths";
    case dtdoMLComputeUserTreeBLens:
      return " - ML Branch Lengths";
    case dtdoRizIvozML:
      return " - Rizivoz ML";
    case dtdoRizIvozBLens:
      return " - Rizivoz Branch Lengths";
    case dtdoRizIvozLS:
      return " - Rizivoz Least Squares";
    case dtdoGeneDupInference:
      return " - Gene Duplications";
    case dtdoRidtML:
      return " - RIDT ML";
    case dtdoRidtLS:
      return " - RIDT OLS";
    case dtdoRidtBlens:
      return " - RIDT Branch Lengths";
    case dtdoSiteCoverage:
      return " - Site Coverage";
    case dtdoLbsInference:
      return " - LBS Tree";
    case dtdoLbsAnalyzeTree:
      return " - LBS Branch Lengths";
    case dtdoLbsTiming:
      return " - Rizivoz LBS";
    default:
      return "";
  }
}

std::string TrayCaption(bool hasAnalysis, TDistTreeDlgOption op, int32_t noOfSeqs, int32_t shownTaxa) {
  // An analysis without sequences counts as none here, and a negative number of shown taxa becomes
  // 0.
  const int32_t n = hasAnalysis && noOfSeqs > 0 ? noOfSeqs : std::max(shownTaxa, 0);
  const std::string caption = Format("Tree Explorer (%.0n taxa)", static_cast<double>(n));
  // Trimming removes the leading blank of the suffix and the next line puts exactly one back, so
  // every suffix joins alike: "Tree Explorer (12 taxa) - NJ Tree". An unlisted operation leaves
  // the caption without a trailing blank.
  const std::string suffix = hasAnalysis ? Trim(TrayCaptionSuffix(op)) : std::string();
  return suffix.empty() ? caption : caption + " " + suffix;
}

std::string AnalysisTypeName(TDistTreeDlgOption op) {
  switch (op) {
    case dtdoNJTree:
      return "Neighbor Joining";
    case dtdoMETree:
      return "Minimum Evolution";
    case dtdoMPTree:
      return "Maximum Parsimony";
    case dtdoUPGMATree:
      return "UPGMA";
    case dtdoMLTree:
      return "Maximum Likelihood";
    case dtdoOLSInteriorBranchTest:
      return "Interior Branch Test";
    case dtdoMPInferAncSeq:
    case dtdoMPInferAncSeqVorel:
      return "Infer Ancestral Sequences with (MP)";
    case dtdoMLInferAncSeq:
    case dtdoMLInferAncSeqVorel:
      return "Infer Ancestral Sequences (ML)";
    case dtdoMLPredictLivingSeq:
      return "Predict Living Sequences by Inferring Ancestral Sequences (ML)";
    case dtdoMPComputeUserTreeBLens:
      return "Analyze User Tree by Maximum Parsimony";
    case dtdoOLSComputeUserTreeBLens:
      return "Analyze User Tree by Least Squares";
    case dtdoMLComputeUserTreeBLens:
      return "Analyze User Tree by Maximum Likelihood";
    case dtdoPhyloQ:
      return "PhyloQ Method";
    case dtdoEpML:
      return "Evolutionary Probabilities (ML)";
    case dtdoZEZI:
      return "Bayesian Evolutionary-Aware Method";
    default:
      return "";
  }
}

// The order of the tests decides when several flags are set: strict clocks win over the other
// kinds, so flags 5 (1 + 4) give "tttStrictClocksMain". The custom flag has no test, so 16 alone
// gives "tttNone".
std::string QuarvestTypeStr(int32_t flags) {
  if (flags & vfStrictClocksMain) return "tttStrictClocksMain";
  if (flags & vfStrictClocksLocal) return "tttStrictClocksLocal";
  if (flags & vfRizIvozLocal) return "tttRizivozLocal";
  if (flags & vfRizIvozMain) return "tttRizivozMain";
  return "tttNone";
}

std::string TreeCaptionTemplate(const TCaptionTemplateFacts& f) {
  return TreeTemplateName(f);
}

// Positions 1 and 2 have their own wording; any other number, 0 included, reads as next to the
// branches.
std::string ValuePositionCaption(bool traditionalStyle, bool shown, int32_t position) {
  if (!traditionalStyle || !shown) return "";
  return position == 1 ? "above the branches" : position == 2 ? "below the branches" : "next to the branches";
}

// Both first conditions must hold, or there is no sentence at all. After that zezi overrides the
// mode under either method. With likelihood the wording about extended codes follows the mode and
// extendedChecked is ignored; with parsimony it is the other way round, and extendedChecked counts
// only while all states are shown.
std::string AncStateCaption(bool traditionalStyle, bool showsStates, bool likelihood, bool zezi,
                            TAncStateMode mode, bool extendedChecked) {
  if (!traditionalStyle || !showsStates) return "";
  if (likelihood) {
    if (zezi) return "For each node only the most probable state is shown.";
    switch (mode) {
      case asmShowAll:
        return "The set of states at each node is ordered from most likely to least likely, excluding states "
               "with probabilities below 5%.";
      case asmMostProbable:
        return "For each node only the most probable state is shown.";
      case asmHideAmbiguous:
        return "Ambiguous states are not shown.";
      case asmExtended:
        return "  Ambiguous states are shown using extended IUPAC codes.";
      case asmShowNone:
        break;
    }
    return "";
  }
  if (zezi) return "For each node only the most parsimonious state is shown.";
  if (mode == asmShowAll)
    return extendedChecked ? " Ambiguous states are shown using extended IUPAC codes." : "";
  if (mode == asmHideAmbiguous) return "Ambiguous states are not shown.";
  return "";
}

// A negative number of decimals is raised to 0 before formatting.
std::string FormatTreeValue(double value, int32_t decimals) {
  return FloatToStrF(value, ffFixed, 18, std::max(0, decimals));
}

// The editor pane and the bootstrap tab are settled first and ignore all other facts. Otherwise
// the heights box and the ordinary tree build their text in separate branches, and only the
// ordinary one can add frequency and branch length sum.
std::string TreeStatusLine(const TTreeStatusFacts& f) {
  if (f.EditorPane) return "Displaying Tree to Root";
  if (f.BootstrapTab) return "";
  std::string s;
  // Puts the separator in front of a piece only when some text is already there, so optional
  // pieces can be skipped freely.
  const auto add = [&](const std::string& piece) {
    if (!s.empty()) s += "; ";
    s += piece;
  };
  if (f.HeightsBox) {
    // A strict clock takes precedence over calibrated nodes. Without divergence times the text
    // stays empty, and the pieces below then begin with a semicolon that the last step removes.
    if (f.ShowsDivergenceTimes)
      s = f.StrictClock          ? "Vaduzaze (Strict Clock) "
          : f.HasCalibratedNodes ? "Vaduzaze (Exact Times) "
                                 : "Vaduzaze (Relative Times) ";
    if (f.RizIvozLocal) {
      if (f.HasValue) s += "; " + f.ValueName + " = " + f.Value;
      if (f.HasValue2) s += "; " + f.Value2Name + " = " + f.Value2;
    } else if (f.HasAnalyzer && !f.IsLbsBox) {
      s += "; " + f.ValueName + " = " + f.SecondValue;
    }
  } else {
    // With an analyzer exactly one value is written, either the original tree's score or the named
    // value; the second value appears only without an analyzer.
    if (f.HasAnalyzer) {
      if (f.VaduzazeWindow)
        s = f.Subsampling ? "Original Tree (SBL = " + f.SBL + ")" : "Original Tree (LogL = " + f.LogL + ")";
      else
        s = f.ValueName + " = " + f.Value;
    } else {
      if (f.HasValue) s = f.ValueName + " = " + f.Value;
      if (f.HasValue2) add(f.Value2Name + " = " + f.Value2);
    }
    if (f.HasFreq) {
      add("Freq = " + f.Freq);
      // The total is joined to the frequency itself, not added as a new piece: 87 of 100 reads
      // "Freq = 87/ 100".
      if (f.FreqWholeNumbers) s += "/ " + f.TotalFreq;
    }
    // The sum is left out when the text already speaks of SBL, for instance because the tree's
    // value has that name. Comparing in upper case finds it in any spelling.
    if (f.BranchLengths && !f.HasParsimony && !f.HasAnalyzer && UpperCase(s).find("SBL") == std::string::npos)
      s += "; SBL = " + f.SBLFull;
  }
  s = Trim(s);
  // Pieces appended with a fixed separator leave a semicolon in front when nothing preceded them.
  if (s.size() > 1 && s[0] == ';') s.erase(0, 1);
  return s;
}

// Only a count of exactly 1 hides the item; with 0 or 2 files it stays. The other items keep their
// order.
std::vector<std::string> IQTreeMenuCaptions(const std::vector<std::string>& items, int32_t treeFilesPresent) {
  std::vector<std::string> out;
  for (const std::string& item : items)
    if (!(item == "Inferred ML Tree" && treeFilesPresent == 1)) out.push_back(item);
  return out;
}

std::filesystem::path GroupAttribFile(const std::filesystem::path& privateFolder, const std::string& group) {
  return privateFolder / "Group" / (SanitizeFileName(group) + ".dat");
}

// Names with a separator or ".." are turned down before the disk is touched. All file checks use
// the error code form, so a missing file or folder leads to an empty path instead of an exception.
std::filesystem::path FindTaxonPicture(const std::filesystem::path& folder, const std::string& name) {
  namespace fs = std::filesystem;
  if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
      name.find("..") != std::string::npos)
    return {};
  std::string underscored = name;
  std::replace(underscored.begin(), underscored.end(), ' ', '_');
  std::error_code ec;
  // The folder is resolved so that it can be compared with the resolved parent of each candidate;
  // the unresolved folder could differ in spelling from the same place.
  const fs::path root = fs::weakly_canonical(folder, ec);
  // The extension is the outer loop, so for "Homo sapiens" both .bmp spellings, with blank and
  // with underscore, are tried before the first .jpg.
  for (const char* ext : {".bmp", ".jpg"})
    for (const std::string& n : {name, underscored}) {
      const fs::path p = folder / (n + ext);
      if (!fs::is_regular_file(p, ec)) continue;
      // A link may point anywhere: only a file that really lies in the folder counts.
      const fs::path real = fs::weakly_canonical(p, ec);
      // The path returned is the one built from the folder as given, not the resolved one.
      if (!ec && real.parent_path() == root) return p;
    }
  return {};
}

}  // namespace kest
