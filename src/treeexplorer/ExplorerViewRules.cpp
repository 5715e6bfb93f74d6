/*
 * Turns a snapshot of the explorer's state into lists of action rules, and works out the steps of
 * a resize drag. The three rule builders read the same facts and change nothing themselves; the
 * caller applies their lists in turn. A part set to -1 leaves what an earlier rule decided, so
 * general rules come first, those for the kind of tree refine them, and the wizard's restrictions
 * come last. Reordering the passes would let a general rule switch a restricted command back on.
 * The remaining functions are plain calculations on taxon counts, pixels and screen scale.
 */
#include "treeexplorer/ExplorerViewRules.h"

#include <algorithm>
#include <cmath>

namespace kest {

// The branch style matters only once radiation and circle are ruled out; 147 serves whatever is
// neither straight nor curved.
int32_t TreeStyleImage(TTreeStyle style, TBranchStyle branches) {
  if (style == tsRadiation) return 146;
  if (style == tsCircle) return 153;
  return branches == bsStraight ? 139 : branches == bsCurved ? 140 : 147;
}

namespace {

// Gives only 0 or 1, never the -1 that means unchanged, so a part computed through it always
// overrides the action's present state.
int8_t B(bool v) {
  return v ? 1 : 0;
}

// Shared by the root-on-branch rule of the general pass and the midpoint rule of the tree-kind
// pass, so both commands are refused for the same kinds of tree.
bool RootOnBranchAllowed(const TExplorerFacts& f) {
  return !f.UPGMA && !f.IsRizIvoz && !f.Vorel && !f.DatedTree;
}

}  // namespace

// Each call of set appends one rule, and parts not passed stay at -1. Conditions used by several
// actions are worked out once as locals, so a change to one of them reaches each action that uses
// it.
std::vector<TActionStateRule> ExplorerActionStates(const TExplorerFacts& f) {
  const bool trad = f.Style == tsTraditional;
  const bool radiation = f.Style == tsRadiation;
  const bool radOrCircle = radiation || f.Style == tsCircle;
  const bool bootTab = f.BootTabSelected || f.BootConsTabSelected;
  const bool timed = f.TimeFactor > 0 || f.LatestTime > 0;
  // Feeds three actions: hiding overlapping times, showing divergence times and showing error
  // bars. A tree without a positive time factor or latest time fails it, whatever its style.
  const bool overlapTimes = f.RizIvozHoldsTree && trad && f.IsRizIvoz && timed;
  std::vector<TActionStateRule> r;
  auto set = [&r](const char* name, int8_t enabled, int8_t checked = -1, int8_t visible = -1) {
    r.push_back({name, enabled, checked, visible});
  };
  set("ActionDisplayGeneDupMarkers", B(f.GeneDupNodes && trad), B(f.ShowGeneDupMarkers));
  set("ActionDisplaySpeciationMarkers", B(f.Speciations && trad), B(f.ShowSpeciationMarkers));
  // A tree read from a file has no analysis, yet the search builds its input from the shown tree; the
  // wizard's rooting window has no other way forward.
  set("ActionLaunchGeneDupsSearch", B(f.IsOri && (f.WizardMode || !f.GeneDupAnalysis)));
  set("ActionExportAllTrees", B(f.NoOfTrees >= 2 && f.TreeIndex >= 1));
  set("ActionExportPartitionList", B(f.HasPartitions));
  // VaduzazeKinds is a set of bits, and the mask asks whether at least one of the two lowest is
  // set: a value of 2 passes, while 4 gives 4 & 3 = 0 and fails unless the tree is dated. Other
  // rules here test bit 2 alone.
  const bool datedTables = !f.IsCustomVaduzaze && (f.DatedTree || (f.VaduzazeKinds & 3));
  set("ActionExportCurrentTreeClock", B(datedTables));
  set("ActionExportVaduzazeNexus", B(datedTables));
  set("ActionSubtreeOption", B(!f.WizardMode && f.RootingAllowed && f.Focused && !f.RootFocused));
  set("ActionRootOnBranch", B(RootOnBranchAllowed(f)));
  set("ActionAutoSize", B(trad));
  set("ActionHorizAutoSize", B(trad));
  set("ActionVertAutoSize", B(trad));
  set("ActionTopology",
      B((f.BranchLengths || f.HasBLenFunc || f.LinearizedWithMatrix) && !f.IsBoot && !f.Condensed &&
        !f.WizardMode && !f.BootConsTabSelected),
      B(f.TopologyOnly));
  set("ActionAlignTaxaNames", B(trad && !f.TopologyOnly));
  set("ActionRadial", B(f.BranchLengths && !f.DatedTree && !f.WizardMode && f.RootingAllowed && !f.Condensed),
      B(radiation));
  set("ActionCircular", -1, B(f.Style == tsCircle));
  set("ActionRectangular", -1, B(trad && f.Branches == bsRectangular));
  set("ActionSlanted", -1, B(trad && f.Branches == bsStraight));
  set("ActionCurved", -1, B(trad && f.Branches == bsCurved));
  set("DisplayTaxaNamesAction", -1, B(f.ShowOTUName));
  set("ActionMarkerDisplay", -1, B(f.ShowOTUMarker));
  // Used for both enabled and checked, so the action loses its check mark whenever it is disabled,
  // even if ShowStats is still on.
  const bool stats = f.IsStats && trad && !f.IsRizIvoz;
  set("ActionBranchInfoDisplay", B(stats), B(stats && f.ShowStats));
  set("ActionStatsRangeDisplay",
      B(f.HasAnalysis ? f.BootReps >= 1 && !f.CPTest && trad && !f.IsRizIvoz && !f.IsCustomVaduzaze
                      : f.CurrentTreeHasStdDev));
  // On the bootstrap consensus tab lengths need an ML analyzer, and with parsimony information
  // they must have been computed already. For example, TabsPresent and BootConsTabSelected without
  // HasMLAnalyzer give false, which also clears the check mark.
  const bool lengths = f.BranchLengths && !f.WizardMode && !f.Recalibrating && trad &&
                       (!f.TabsPresent || !f.BootConsTabSelected || f.HasMLAnalyzer) &&
                       !(f.HasParsimInfo && !f.ParsimBLensComputed);
  set("ActionBranchLengthDisplay", B(lengths), B(lengths && f.ShowBLen));
  set("ActionNodeIdsDisplay", B(!radOrCircle), B(f.ShowNodeIds));
  set("ActionCondensed", B(f.IsStats && !radiation), -1, B(!f.WizardMode));
  set("ActionRecalibrateVaduzaze", B(f.IsRizIvoz && f.DatedTreeTabSelected && f.RizIvozHoldsTree &&
                                     !f.RizIvozComputerEmpty && (f.VaduzazeKinds & 2) && !f.Recalibrating));
  set("ActionLinearized", B(f.IsRizIvoz && f.RizIvozHoldsTree && (f.VaduzazeKinds & 2)), B(f.DatedTree));
  set("ActionMLLinearized", B(f.IsRizIvoz && f.RizIvozHoldsTree && f.HasMLAnalyzer && (f.VaduzazeKinds & 2)));
  // A tree opened from a file has no analysis; its calibrations are still made on the original tree.
  set("ActionAddCalibration",
      B((f.IsOri && f.NoOfTrees > 0 && !radiation && !f.Condensed && !bootTab && !f.WizardMode) ||
        f.Recalibrating));
  set("DedurodaAction", B(f.IsRizIvoz));
  set("ActionHideOverlappingDivTimes", B(overlapTimes));
  set("ActionDataCoverageDisplay",
      B(!radOrCircle && !f.IsBoot && f.HasAnalysis && !f.Subsampling && !f.DeduRodaComputer &&
        f.MainHasSeqData),
      B(f.ShowDataCoverage));
  set("ActionDisplayDivergenceTimes", B(overlapTimes || (f.IsRizIvoz && (f.VaduzazeKinds & 2))),
      B(f.ShowDivergenceTimes), B(f.RizIvozHoldsTree));
  set("ActionDisplayErrorBars", B(overlapTimes && !f.TopologyOnly && f.Branches == bsRectangular),
      B(f.ShowHeightErrBar), B(f.RizIvozHoldsTree && !f.RizIvozComputerEmpty));
  set("ActionRizivoz",
      B(!f.VaduzazeDone && !f.RizIvozLocked && !f.WizardMode && !f.LoadedFromSession && !f.GeneDupAnalysis &&
        !f.IsRizIvoz && !f.IsBoot && f.NonZeroBranchLength),
      B(f.DatedTree && !f.IsCustomVaduzaze));
  // Visibility is the weaker condition and is part of the enabling one, so the action can be shown
  // but disabled, for instance on a bootstrap tab or when the time factor is within 1e-12 of zero.
  const bool timescaleVisible = f.RizIvozAnalysis || (f.VaduzazeKinds & 2) || f.LoadedVaduzaze;
  set("ToggleTimescaleAction",
      B(f.BranchLengths && !radiation && !f.Condensed && timescaleVisible && f.DatedTreeTabSelected &&
        !bootTab && std::fabs(f.TimeFactor) > 1e-12),
      B(f.ShowTimeScale), B(timescaleVisible));
  set("ActionConsensus", B(f.IsConsensus && !radiation && f.NoOfTrees > 0));
  set("ActionScaleBarDisplay", -1, B(f.ShowScale));
  set("UseSubtreeAttribItem", B(f.SubtreeAttribs >= 2), B(f.UseSubtreeAttribs));
  set("UseGroupAttribItem", B(f.GroupAttribs >= 1), B(f.UseGroupAttribs));
  set("FormatCuttoffItem", B((f.IsStats && !radiation) || (f.IsConsensus && !radiation && f.NoOfTrees > 0)));
  return r;
}

// Several names repeat those of the general pass on purpose: a rule here replaces only the parts
// it sets. The scale bar, for example, gets its enabled state here and keeps the check mark set
// earlier.
std::vector<TActionStateRule> TreeKindActionStates(const TExplorerFacts& f) {
  std::vector<TActionStateRule> r;
  auto set = [&r](const char* name, int8_t enabled, int8_t checked = -1, int8_t visible = -1) {
    r.push_back({name, enabled, checked, visible});
  };
  const bool dups = f.GeneDupTree;
  set("ActionDisplaySpeciesNames", B(dups || f.HasSpeciesNames), -1, B(dups || f.HasSpeciesNames));
  // Added only for a gene duplication tree. For other trees no rule is made, so the general pass's
  // answer on the search stands.
  if (dups) set("ActionLaunchGeneDupsSearch", 0);
  // The markers' enabling stays with the general update; here only whether they are offered.
  set("ActionDisplayGeneDupMarkers", dups ? -1 : 0, -1, B(dups));
  set("ActionDisplaySpeciationMarkers", dups ? -1 : 0, -1, B(dups));
  set("ActionSearchGeneDups", B(dups), -1, B(dups));
  set("N2", -1, -1, B(dups));
  // Enabled without any condition; the general pass gives those of these names that it also lists
  // only a check mark and leaves their enabled part at -1.
  for (const char* name : {"ActionExportCurrentTree", "ActionPrint", "ActionCopy", "ActionSaveImageToPdf",
                           "ActionSaveImageToTIFF", "ActionFlip", "ActionHideOverlappingTaxa",
                           "ActionFindTaxaName", "ActionResize", "ActionRectangular", "ActionSlanted",
                           "ActionCurved", "ActionMarkerDisplay", "ActionTaxonFont"})
    set(name, 1);
  set("ActionExportAnalysisSummary", B(f.HasAnalysis && f.AnalysisSeqs > 0 && !f.LoadedFromSession));
  set("ActionExportCurrentTreeCalibrations",
      B(f.CalibrationsHeld && !(f.IsRizIvoz && (f.VaduzazeKinds & 12))), -1, B(f.CalibrationsHeld));
  // Shows or hides the branch, outgroup and midpoint commands together. The branch command gets
  // nothing else here, so its enabled state from the general pass survives.
  const int8_t rooting = B(f.RootingAllowed);
  set("ActionRootOnBranch", -1, -1, rooting);
  set("ActionRootByOutgroup", B(f.HasOutgroup && !f.ForcedRoot && !f.IsRizIvoz && !f.WizardMode), -1,
      rooting);
  // When midpoint rooting is impossible the check mark is cleared too; when it is possible the
  // mark is left alone, since these facts do not say whether it was applied.
  const bool midpoint = f.BranchLengths && RootOnBranchAllowed(f) && !f.WizardMode;
  set("ActionRootOnMidpoint", B(midpoint), midpoint ? -1 : 0, rooting);
  set("ActionScaleBarDisplay", B(f.BranchLengths));
  set("ActionScaleBarFont", B(f.BranchLengths));
  set("ActionBranchInfoFont", B(f.BranchLengths || f.IsStats));
  set("ActionTimesFont", B(f.IsRizIvoz || f.IsCustomVaduzaze));
  set("DisplayNetBootstrapAction", B(f.Subsampling && f.HasStatsRanges));
  return r;
}

bool DrawingSuspendsActions(int32_t taxa) {
  return taxa > 100;
}

bool DrawingShowsProgress(int32_t taxa) {
  return taxa >= 50000;
}

// Both axes must be inside, limits included: from (100, 100) the point (104, 96) is ignored, while
// (105, 100) counts as a move.
bool InDragDeadZone(TDragPoint last, TDragPoint p) {
  return p.X >= last.X - 4 && p.X <= last.X + 4 && p.Y >= last.Y - 4 && p.Y <= last.Y + 4;
}

// The target comes from the saved size and the whole dy, so repeated calls approach it without
// overshooting. With current 20, saved 18 and dy 10 the target is 28 and the calls give 24, then
// 28. With current 3 and a target of 1 the step would reach -1, and max holds it at 1.
int32_t DragPixelsPerTaxon(int32_t current, int32_t saved, int32_t dy) {
  const int32_t target = std::max(1, saved + dy);
  return current > target ? std::max(current - 4, target) : std::min(current + 4, target);
}

// Both axes add up, so a move right or down enlarges the circle. With saved 100, dx -70 and dy -40
// the sum is -10, and the current radius is kept rather than a size that cannot be drawn.
int32_t DragCircleRadius(int32_t current, int32_t saved, int32_t dx, int32_t dy) {
  const int32_t r = saved + dx + dy;
  return r > 0 ? r : current;
}

bool DragRebuildsAtEnd(int32_t taxa) {
  return taxa >= 10000;
}

// The small tolerance keeps a scale that rounding left just under 1.25 on the 48 side; 1.0 gives
// 24 and 1.5 gives 48.
int32_t WizardPixelsPerTaxon(double screenScale) {
  return screenScale < 1.25 - 1e-12 ? 24 : 48;
}

// These rules only disable or hide and never switch anything on. With neither a wizard nor a
// rooting ban the list is empty.
std::vector<TActionStateRule> WizardModeActionStates(const TExplorerFacts& f) {
  std::vector<TActionStateRule> rules;
  const bool open = !f.WizardMode && f.RootingAllowed;
  // Covers the wizard as well as a plain window in which rooting is not allowed; the latter gets
  // this group alone and nothing is hidden.
  if (!open)
    for (const char* name :
         {"ActionSaveSession", "ActionBalancedTree", "ActionDisplaySeparately", "ActionCircular",
          "ActionInputOrderTree", "ActionExportGpNames", "ActionImportGpNames"})
      rules.push_back({name, 0, -1, -1});
  // Some names get two rules, one disabling and one hiding. Because each leaves the other's part
  // at -1 they add up: ActionSwap ends both disabled and invisible, while ActionInfo is disabled
  // but keeps its visibility.
  if (f.WizardMode) {
    for (const char* name : {"ActionFormattingTools", "ActionInfo", "ActionPoint", "ActionSwap",
                             "ActionCompress", "DisplayTaxaNamesAction"})
      rules.push_back({name, 0, -1, -1});
    for (const char* name : {"ActionLoadImages", "ActionFormattingTools", "ActionPoint", "ActionSwap",
                             "ActionCompress", "ActionSubtreeOption", "ActionDisplaySeparately",
                             "ActionTopology", "ActionRadial", "ActionCircular", "ActionConsensus"})
      rules.push_back({name, -1, -1, 0});
  }
  return rules;
}

}  // namespace kest
