#pragma once
// What the tree explorer says about the analysis it shows: its entry in the main window's window list, the
// analysis-type text and the caption template of the caption engine, the caption's position sentences, the
// status line of likelihood and time trees, and where group attributes and taxon pictures are found.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/DistTreeDlgOption.h"
#include "core/KestConsts.h"
#include "results/TemplateHelper.h"
#include "treeexplorer/AncStateMode.h"

namespace kest {

class TTreePack;

// " - NJ Tree" ... by operation; empty for others.
std::string TrayCaptionSuffix(TDistTreeDlgOption operation);
// "Tree Explorer (%.0n taxa)" and the analysis: the analysis's sequences when there are any, else the shown
// taxa.
std::string TrayCaption(bool hasAnalysis, TDistTreeDlgOption operation, int32_t noOfSeqs, int32_t shownTaxa);
// "Neighbor Joining" ... by operation; empty for others.
std::string AnalysisTypeName(TDistTreeDlgOption operation);

// The vaduzaze flags of a window.
enum TVaduzazeFlag : int32_t {
  vfRizIvozMain = 1,
  vfRizIvozLocal = 2,
  vfStrictClocksMain = 4,
  vfStrictClocksLocal = 8,
  vfCustomVaduzaze = 16
};
std::string QuarvestTypeStr(int32_t vaduzazeFlags);

// The caption template's rule lives with the caption builders.
using TCaptionTemplateFacts = TTreeTemplateFacts;
std::string TreeCaptionTemplate(const TCaptionTemplateFacts& facts);

// "above the branches", "below the branches", "next to the branches"; empty unless a rectangular tree
// writes the values.
std::string ValuePositionCaption(bool traditionalStyle, bool shown, int32_t position);

std::string AncStateCaption(bool traditionalStyle, bool showsStates, bool likelihood, bool zezi,
                            TAncStateMode mode, bool extendedChecked);

// The status line of the displayed tree in the order of its pieces; values already formatted.
struct TTreeStatusFacts {
  bool EditorPane = false;
  bool BootstrapTab = false;
  bool HeightsBox = false;  // the vaduzaze or little-bootstrap box
  bool ShowsDivergenceTimes = false, StrictClock = false, HasCalibratedNodes = false;
  bool RizIvozLocal = false;
  bool HasAnalyzer = false, IsLbsBox = false, VaduzazeWindow = false, Subsampling = false;
  bool HasValue = false, HasValue2 = false;
  std::string ValueName, Value, Value2Name, Value2, SecondValue;  // SecondValue: the tree's second value
  std::string SBL, LogL;
  bool HasFreq = false;
  std::string Freq, TotalFreq;
  bool FreqWholeNumbers = false;
  bool BranchLengths = false, HasParsimony = false;
  std::string SBLFull;  // with 8 decimals
};
std::string TreeStatusLine(const TTreeStatusFacts& f);
// Fixed notation with the given decimals (precision 18).
std::string FormatTreeValue(double value, int32_t decimals);

// The IQ-TREE results menu: every item the run offers, "Inferred ML Tree" left out when the run left
// exactly one result tree file.
std::vector<std::string> IQTreeMenuCaptions(const std::vector<std::string>& items, int32_t treeFilesPresent);

// The file of a group's drawing attributes: "<group>.dat" in the "Group" folder, the name made safe.
std::filesystem::path GroupAttribFile(const std::filesystem::path& privateFolder, const std::string& group);
// The picture of a taxon in folder: name.bmp, else with blanks as underscores, then the same as .jpg;
// empty when none, or for a name that could leave the folder.
std::filesystem::path FindTaxonPicture(const std::filesystem::path& folder, const std::string& name);

}  // namespace kest
