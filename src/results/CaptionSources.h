#pragma once
// What the tree legends read of the displayed tree box, of the tree explorer window, of the calibrations and
// of the little bootstraps. The explorer fills these values from its own objects (they sit in folders above
// this one); tests fill them by hand.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/KestConsts.h"

namespace kest {

class TAnalysisInfo;
class TCalibrations;
class TMLTreeAnalyzer;
class TModelInfo;

// The values of the shown tree box; the defaults are those of a legend written without a box.
struct TCaptionTreeBox {
  int32_t BoxKind =
      0;  // 0 inferred, 1 bootstrap consensus, 2 vaduzaze, 3 edited, 4 little-bootstraps vaduzaze
  bool isConsensus = false;
  bool isAncState = false;
  bool IsStats = false;
  bool IsBranchLength = false;
  bool ShowCharState = false;
  bool ShowStats = false;
  bool ShowStatsRange = false;
  bool ShowBLen = false;
  bool ShowTopologyOnly = false;
  bool IsCondensed = false;
  bool CanShowTimeScale = false;
  bool ShowDataCoverage = false;
  bool ShowDivergenceTimes = false;
  bool ShowHeightErrBar = false;
  bool IsGeneDups = false;
  bool IsLinearized = false;
  TTreeStyle TreeStyle = tsTraditional;
  TBranchInfoPosition StatsPosition = bipAutomatic;
  TBranchInfoPosition BLenPosition = bipAutomatic;
  int32_t ConsensusValue = 50;
  int32_t CondenseValue = 50;
  int32_t NoOfTrees = 1;
  int32_t TreeIndex = 1;
  // Sums of branch lengths by tree index (0 the consensus); an index outside gives 0.
  std::vector<double> SBLs;
  double TimeFactor = 1;  // the clock calibration: time per unit of node height
  std::string NumDupsBreakdown;
  std::string SiteIndexForCaption;
  std::string TreeCI, TreeRI, TreeRCI, TreeCI_infosites, TreeRI_infosites, TreeRCI_infosites;

  double GetSBL(int32_t index) const {
    return index >= 0 && index < static_cast<int32_t>(SBLs.size()) ? SBLs[static_cast<size_t>(index)] : 0.0;
  }
};

// The values of the tree explorer window.
struct TCaptionTreeWindow {
  std::string ActiveTabName;
  std::string BLenCaption;
  std::string StatPosCaption;
  std::string IsMLStr = "false";
  std::string QuarvestTypeStr = "tttNone";
  double MolecularClockTest = -1.0;
  bool HasCalibrations = false;
  // The strict-clock calibration: a divergence time at a node when TimeGiven, else a clock rate.
  bool TimeGiven = false;
  double ClockRate = 0;
  double DivTime = 0;
  int32_t DivTimeNode = 0;
  int32_t ParsimonyTreeLength = 0;  // of the tree-information window
};

// The calibration counts that the RizIvoz legend reads.
struct TCaptionCalibrations {
  int32_t Used = 0;
  int32_t FromQuarvest = 0;
  bool HasDensities = false;
};
TCaptionCalibrations CaptionCalibrationsOf(const TCalibrations* list);

// True when a subsampling analysis's little-bootstrap settings really subsample: more than one subsample,
// more than one replicate per subsample, or less than 100 % of the sites (within 1e-12).
bool IsLittleBootstrapRun(const TAnalysisInfo& info);
// The little-bootstraps sentences of an analysis; empty until a source is installed.
using TLittleBootstrapsCaptionSource = std::function<std::string(const TAnalysisInfo&)>;
TLittleBootstrapsCaptionSource SetLittleBootstrapsCaptionSource(TLittleBootstrapsCaptionSource source);
std::string LittleBootstrapsCaption(const TAnalysisInfo& info);

// "[{POST_PROCESS_CITATION:key}]", the marker the caption engine numbers.
std::string CitationMarker(const std::string& key);
// What goes between the brackets for a distance method's key: one marker, or two for a codon method, whose
// key "Model (Correction)" names two references.
std::string MethodCitationMarkers(const std::string& key);
// Whether the analysis is of amino acids; false when its packs do not tell.
bool CaptionIsAmino(const TAnalysisInfo& info);
// "amino acid" or "nucleotide".
std::string DataWord(const TAnalysisInfo& info);
// The analysis's likelihood analyzer: its own, else the one a window took over from it (see the scope).
const TMLTreeAnalyzer* CaptionAnalyzerOf(const TAnalysisInfo& info);
// While it lives, legends of info read analyzer as the analysis's own (a tree explorer keeps the analyzer
// apart from the analysis it shows).
class TCaptionAnalyzerScope {
 public:
  TCaptionAnalyzerScope(const TAnalysisInfo& info, const TMLTreeAnalyzer* analyzer);
  ~TCaptionAnalyzerScope();
  TCaptionAnalyzerScope(const TCaptionAnalyzerScope&) = delete;
  TCaptionAnalyzerScope& operator=(const TCaptionAnalyzerScope&) = delete;

 private:
  const TAnalysisInfo* FPreviousInfo;
  const TMLTreeAnalyzer* FPreviousAnalyzer;
};
// The analyzer's fitted model; an analyzer restored without its model gives its first stored summary.
void AnalyzerModelInfo(const TMLTreeAnalyzer& analyzer, TModelInfo& model);
// The fitted model of the analysis: its analyzer's, else the summary it stores; false when it has neither.
bool CaptionModelOf(const TAnalysisInfo& info, TModelInfo& model);
// The closing sentence that names this release; empty when the analysis records no version.
std::string VersionSentence(int32_t versionNumber);

}  // namespace kest
