#pragma once
// The label/value rows of the explorer's information pages (tree, focused branch or node, character states
// and rate classes at the current site), built from facts the window gathers from its box and analysis.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kest {

// Rows 0..Last; a step may advance Last without writing, leaving an empty line. The table grows as rows come.
struct TInfoRowTable {
  std::vector<std::string> Labels, Values;
  int Last = 0;
  // The first row goes to 0, each later one to the next index.
  void Add(const std::string& label, const std::string& value);
  // Moves on one row, leaving it empty.
  void Skip();
  bool Started = false;
};

struct TModelFacts {
  std::string Name;  // with its "+G", "+I" and "+F" suffixes
  std::string DataType;
  double LogLikelihood = 0, TsTv = 0, Gamma = 0, Invariant = 0;
  std::vector<double> CategoryRates;
};

struct TTreeTableFacts {
  bool GeneDups = false, Rooted = false;
  int NoOfTrees = 1, TreeIndex = 1, NoOfOTUs = 0;
  bool BranchLengths = false, ParsimonyComputer = false, LbsOperation = false;
  double SBL = 0;
  bool Stats = false, Condensed = false;
  int CondenseValue = 0, ConsensusValue = 0;
  std::optional<TModelFacts> Model;  // a likelihood analyzer is attached
  bool Subsampling = false;
  int ValueDecimals = 0;
  // Without an analyzer: the tree's own values.
  bool HasValue = false, HasValue2 = false, HasFreq = false;
  std::string ValueName, Value2Name, FreqName;
  double Value = 0, Value2 = 0, Freq = 0, TotalFrequency = 0;
  int Value2Decimals = 0, FreqDecimals = 0;
  bool DupsFound = false, UsedSpeciesTree = false, HasSpeciations = false;
  bool FixedRate = false;
  double FixedEvolutionaryRate = 0;
};

TInfoRowTable TreeInfoTable(const TTreeTableFacts& f);

struct TBranchTableFacts {
  bool NodeFocused = false;  // else a branch is
  int Index = 0, AncestorIndex = 0;
  std::string Name;
  // Built only with a non-zero branch length, an analysis that is not UPGMA, and outside the vaduzaze box.
  bool NonZeroBranchLength = false, InVaduzazeBox = false, HasAnalysis = false, UPGMA = false;
  std::vector<std::string> Nearest, Furthest;
  int LeafCount = 0;
  bool IsTip = false;
  // The two dates of the node's cluster, when they could be had.
  bool HasDates = false;
  std::string EarliestDate, LatestDate;
  // Time rows: the box shows a time tree or uses sampling times, and the node is not in the outgroup.
  bool DatedTree = false, InOutgroup = false;
  // Calibrations, or a strict-clock time tree in the vaduzaze box: divergence times as texts.
  bool Calibrated = false;
  std::string DivTimeText, MinTimeText, MaxTimeText;
  bool SamplingTimes = false;
  std::string LatestSampleTimeText;
  std::optional<double> DaysElapsed;  // absent when the count failed
  // Uncalibrated: the interior node's height, with its interval when a computer or the little-bootstrap
  // box supplies one.
  double Height = 0, MinHeight = 0, MaxHeight = 0;
  int DivTimeDecimals = 0;
  bool RizIvozComputer = false, DedurodaComputer = false, InLbsBox = false;
  double DataCoverage = 0;
  bool GeneDups = false, IsGeneDup = false, HasSpeciations = false, IsSpeciation = false;
  // A branch's length (when the tree carries lengths) and support.
  bool BranchLengths = false, SE = false;
  double Length = 0, TotalLength = 0, LengthSE = 0;
  int BLenDecimals = 0;
  // Lengths on a time tree with a likelihood analyzer, or of a branch-length or least-squares dating.
  bool DatedTreeWithAnalyzer = false, BlensOrLsOperation = false, StrictClockShown = false;
  double TimeFactor = 0, VaduzazeTimeFactor = 0, LowerNodeRate = 1;
  bool LbsInference = false;
  double MeanBcl = 0;
  int BranchType = 4;  // 2 to a tip, 3 root branch beside a tip, 4 internal, 5 root branch
  bool Stats = false, StatsRange = false;
  std::string StatsName;
  double Support = 0, SupportSpread = 0, RawFrequency = 0, MaxStats = 0;
  int BootReps = 0;
};

// The taxon-name rows of a node's cluster go with the table, not into it.
TInfoRowTable BranchInfoTable(const TBranchTableFacts& f);
bool LeafListsShown(const TBranchTableFacts& f);

struct TStateProb {
  std::string State;
  double Prob = 0;
};

struct TCharStateFacts {
  bool Likelihood = false, Nucleotide = true;
  int SiteNo = 1;
  bool NodeFocused = false;
  int NodeIndex = 0;
  // Most probable first; absent when the probabilities cannot be obtained.
  std::optional<std::vector<TStateProb>> States;
  std::string ParsimonyStates;
};

TInfoRowTable CharStateInfoTable(const TCharStateFacts& f);

struct TRateFacts {
  bool Invariant = false;
  std::vector<double> CategoryRates;
  // One slot per category, then the invariable class: categories + 1 slots.
  std::vector<double> Posteriors;
};

// Empty without invariant sites or at least two categories.
TInfoRowTable RateInfoTable(const TRateFacts& f);

}  // namespace kest
