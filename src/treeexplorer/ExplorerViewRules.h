#pragma once
// The tree explorer's command rules that need no window: which actions are enabled, checked and shown for
// the state of the window and its current box, the tool-bar image of a tree style, the drag-to-resize
// steps, and when drawing suspends the actions or reports progress.
#include <cstdint>
#include <string>
#include <vector>

#include "core/KestConsts.h"

namespace kest {

// The tree-style button's image after a style command.
int32_t TreeStyleImage(TTreeStyle style, TBranchStyle branches);

// What the action update reads of the window and its current box.
struct TExplorerFacts {
  bool HasBox = false;
  TTreeStyle Style = tsTraditional;
  TBranchStyle Branches = bsRectangular;
  bool IsOri = false, IsBoot = false, IsRizIvoz = false, IsCustomVaduzaze = false;
  bool BranchLengths = false, HasBLenFunc = false, LinearizedWithMatrix = false, NonZeroBranchLength = false;
  bool DatedTree = false, Linearized = false, Condensed = false, TopologyOnly = false;
  bool IsStats = false, IsConsensus = false, HasPartitions = false, CurrentTreeHasStdDev = false;
  int32_t NoOfTrees = 0, TreeIndex = 0;
  bool WizardMode = false, RootingAllowed = true, Recalibrating = false, CalibrationStep = false;
  bool LoadedFromSession = false, LoadedVaduzaze = false, VaduzazeDone = false;
  bool TabsPresent = false, BootTabSelected = false, BootConsTabSelected = false,
       DatedTreeTabSelected = false;
  // The analysis attached, if any.
  bool HasAnalysis = false, UPGMA = false, Vorel = false, CPTest = false, Subsampling = false,
       GeneDupAnalysis = false, RizIvozAnalysis = false;
  int32_t BootReps = 0;
  bool HasMLAnalyzer = false, HasParsimInfo = false, ParsimBLensComputed = false;
  bool DeduRodaComputer = false, RizIvozComputerEmpty = true, MainHasSeqData = false;
  bool RizIvozHoldsTree = false;
  // The calibration editor holds at least one calibration.
  bool CalibrationsHeld = false;
  // A session whose original tree carries statistic ranges was loaded.
  bool HasStatsRanges = false;
  // The RizIvoz command may not start (a wizard runs, a time tree is shown, or the window forbids it).
  bool RizIvozLocked = false;
  double TimeFactor = 0, LatestTime = 0;
  int32_t VaduzazeKinds = 0;
  bool GeneDupNodes = false, Speciations = false;
  int32_t SubtreeAttribs = 0, GroupAttribs = 0;
  bool Focused = false, RootFocused = false;
  // What kind of tree the box shows.
  bool GeneDupTree = false, HasSpeciesNames = false, HasOutgroup = false, ForcedRoot = false;
  int32_t AnalysisSeqs = 0;
  // Current switches of the box.
  bool ShowStats = false, ShowNodeIds = false, ShowDataCoverage = false, ShowBLen = false, ShowScale = false,
       ShowOTUName = false, ShowOTUMarker = false, ShowDivergenceTimes = false, ShowHeightErrBar = false,
       ShowTimeScale = false, ShowGeneDupMarkers = false, ShowSpeciationMarkers = false,
       UseSubtreeAttribs = false, UseGroupAttribs = false;
};

// One action's new state; a part left unset keeps the action's own.
struct TActionStateRule {
  std::string Name;
  int8_t Enabled = -1, Checked = -1, Visible = -1;  // -1 unchanged, 0 off, 1 on
};
// In the order of the update; the time-tree commands whose engines are missing stay disabled.
std::vector<TActionStateRule> ExplorerActionStates(const TExplorerFacts& f);
// The actions that follow the kind of tree shown (gene duplications, outgroup, lengths, times); applied
// after ExplorerActionStates.
std::vector<TActionStateRule> TreeKindActionStates(const TExplorerFacts& f);
// What a wizard window takes away (applied last): hidden formatting and editing commands, and the session,
// sorting and group commands off while the window serves the wizard or rooting is not allowed.
std::vector<TActionStateRule> WizardModeActionStates(const TExplorerFacts& f);

// Drawing feedback: the actions wait while a tree of more than 100 taxa is drawn; progress and stages are
// shown from 50,000 taxa on.
bool DrawingSuspendsActions(int32_t taxa);
bool DrawingShowsProgress(int32_t taxa);

// Drag-to-resize.
struct TDragPoint {
  int32_t X = 0, Y = 0;
};
// A point within 4 pixels of the last applied one on both axes changes nothing.
bool InDragDeadZone(TDragPoint last, TDragPoint p);
// The rectangular style's new pixels per taxon: towards saved + dy (never below 1), at most 4 per step.
int32_t DragPixelsPerTaxon(int32_t current, int32_t saved, int32_t dy);
// The circle's radius: saved + dx + dy when above 0, else the current one.
int32_t DragCircleRadius(int32_t current, int32_t saved, int32_t dx, int32_t dy);
// Trees this large are laid out once, at the end of the drag.
bool DragRebuildsAtEnd(int32_t taxa);

// A rooting wizard's pixels per taxon: 24 below a screen scale of 1.25 (within 1e-12 counts as 1.25),
// else 48.
int32_t WizardPixelsPerTaxon(double screenScale);

}  // namespace kest
