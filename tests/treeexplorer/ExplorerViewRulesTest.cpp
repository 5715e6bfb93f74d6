/*
 * Tests the rules that turn facts about the displayed tree into the state of the explorer's
 * commands, along with the small numeric rules for drawing and dragging. The command tests start
 * from one set of baseline facts, change a few of them, run a rule function and look up the
 * resulting rule by its action name. Two rule functions are covered, one for the general command
 * states and one for what depends on the kind of tree, and their tables treat -1 differently. The
 * remaining tests pin thresholds, clamps and image numbers at and around their limits.
 */
#include <gtest/gtest.h>

#include <map>

#include "treeexplorer/ExplorerViewRules.h"

namespace kest {
namespace {

// Indexes the rules by action name for lookup. If a name were reported twice, the later rule would
// replace the earlier one here.
std::map<std::string, TActionStateRule> States(const TExplorerFacts& f) {
  std::map<std::string, TActionStateRule> m;
  for (const TActionStateRule& r : ExplorerActionStates(f)) m[r.Name] = r;
  return m;
}

// The baseline for the command tables: the original tree, single, with branch lengths and
// supports, in the default style, with no analysis, session, wizard or time tree. Changing a value
// here shifts the meaning of each case that does not set that fact itself.
TExplorerFacts TraditionalWithLengthsAndSupports() {
  TExplorerFacts f;
  f.HasBox = f.IsOri = true;
  f.BranchLengths = f.NonZeroBranchLength = f.IsStats = true;
  f.NoOfTrees = 1;
  f.TreeIndex = 1;
  return f;
}

// Each case applies its change to a fresh baseline and looks at one action. In the enabled and
// checked columns 1 is on and 0 is off; -1 under checked means that the check mark is not
// compared.
TEST(ExplorerViewRules, ActionsFollowTheBoxAndTheAnalysis) {
  const struct {
    const char* name;
    std::function<void(TExplorerFacts&)> change;
    const char* action;
    int8_t enabled, checked;
  } cases[] = {
      {"radiation needs branch lengths", [](TExplorerFacts& f) { f.BranchLengths = false; }, "ActionRadial",
       0, 0},
      {"radiation offered with lengths", [](TExplorerFacts&) {}, "ActionRadial", 1, 0},
      {"time-tree tables need a time tree", [](TExplorerFacts&) {}, "ActionExportCurrentTreeClock", 0, -1},
      {"time-tree tables of a dated tree", [](TExplorerFacts& f) { f.DatedTree = true; },
       "ActionExportCurrentTreeClock", 1, -1},
      {"NEXUS time tree of a RizIvoz kind", [](TExplorerFacts& f) { f.VaduzazeKinds = 2; },
       "ActionExportVaduzazeNexus", 1, -1},
      {"not of the little-bootstrap time tree",
       [](TExplorerFacts& f) {
         f.DatedTree = true;
         // A dated tree alone is not enough to tell these cases apart, so the custom flag is set
         // with it: that flag withdraws the export.
         f.IsCustomVaduzaze = true;
       },
       "ActionExportVaduzazeNexus", 0, -1},
      {"radiation checked", [](TExplorerFacts& f) { f.Style = tsRadiation; }, "ActionRadial", 1, 1},
      {"no radiation in a wizard", [](TExplorerFacts& f) { f.WizardMode = true; }, "ActionRadial", 0, 0},
      {"node ids not in a circle", [](TExplorerFacts& f) { f.Style = tsCircle; }, "ActionNodeIdsDisplay", 0,
       0},
      {"supports on a traditional tree", [](TExplorerFacts& f) { f.ShowStats = true; },
       "ActionBranchInfoDisplay", 1, 1},
      {"supports not checked while not offered",
       [](TExplorerFacts& f) {
         // The display is still switched on, but a circle tree does not offer it. The check mark
         // must go with the offer, or the menu would show a ticked command that cannot be used.
         f.ShowStats = true;
         f.Style = tsCircle;
       },
       "ActionBranchInfoDisplay", 0, 0},
      {"ranges of a bootstrap analysis",
       [](TExplorerFacts& f) {
         // With an analysis present, bootstrap replicates are what make ranges available. Without
         // an analysis, the standard deviations of the current tree do, as a later case shows.
         f.HasAnalysis = true;
         f.BootReps = 100;
       },
       "ActionStatsRangeDisplay", 1, -1},
      {"no ranges for a CP test",
       [](TExplorerFacts& f) {
         f.HasAnalysis = true;
         f.BootReps = 100;
         // Same analysis and replicates as in the case before, so this flag alone turns the ranges
         // off.
         f.CPTest = true;
       },
       "ActionStatsRangeDisplay", 0, -1},
      {"ranges of a plain tree need deviations", [](TExplorerFacts& f) { f.CurrentTreeHasStdDev = true; },
       "ActionStatsRangeDisplay", 1, -1},
      {"no topology toggle on the bootstrap box", [](TExplorerFacts& f) { f.IsBoot = true; },
       "ActionTopology", 0, 0},
      {"topology toggle checked", [](TExplorerFacts& f) { f.TopologyOnly = true; }, "ActionTopology", 1, 1},
      {"no branch lengths in a wizard", [](TExplorerFacts& f) { f.WizardMode = true; },
       "ActionBranchLengthDisplay", 0, 0},
      {"parsimony lengths not computed yet", [](TExplorerFacts& f) { f.HasParsimInfo = true; },
       "ActionBranchLengthDisplay", 0, 0},
      {"no rooting of UPGMA trees",
       [](TExplorerFacts& f) {
         f.HasAnalysis = true;
         // Rooting is refused because of the method: the analysis is present and everything else
         // is as in the baseline.
         f.UPGMA = true;
       },
       "ActionRootOnBranch", 0, -1},
      {"no rooting of time trees", [](TExplorerFacts& f) { f.DatedTree = true; }, "ActionRootOnBranch", 0,
       -1},
      {"a time tree is offered once", [](TExplorerFacts&) {}, "ActionRizivoz", 1, 0},
      {"not again after it was refused", [](TExplorerFacts& f) { f.VaduzazeDone = true; }, "ActionRizivoz", 0,
       0},
      {"not from a session", [](TExplorerFacts& f) { f.LoadedFromSession = true; }, "ActionRizivoz", 0, 0},
      {"not while the window is locked", [](TExplorerFacts& f) { f.RizIvozLocked = true; }, "ActionRizivoz",
       0, 0},
      {"recalibration of a time tree computed here",
       [](TExplorerFacts& f) {
         // Recalibration needs several facts at once: the time-tree box and tab, a held tree, a
         // computer that is not empty, and a suitable kind. The next two cases each change one of
         // them, so each shows a single reason for refusal.
         f.IsRizIvoz = f.DatedTreeTabSelected = f.RizIvozHoldsTree = true;
         f.RizIvozComputerEmpty = false;
         f.VaduzazeKinds = 2;
       },
       "ActionRecalibrateVaduzaze", 1, -1},
      {"not of a time tree of the main window's run",
       [](TExplorerFacts& f) {
         f.IsRizIvoz = f.DatedTreeTabSelected = f.RizIvozHoldsTree = true;
         f.RizIvozComputerEmpty = false;
         // The kind is 1 where the accepted case has 2; the other facts are the same.
         f.VaduzazeKinds = 1;
       },
       "ActionRecalibrateVaduzaze", 0, -1},
      {"not while recalibrating",
       [](TExplorerFacts& f) {
         // Recalibrating is the one difference from the accepted case. It keeps a second run from
         // being started while the first is under way.
         f.IsRizIvoz = f.DatedTreeTabSelected = f.RizIvozHoldsTree = f.Recalibrating = true;
         f.RizIvozComputerEmpty = false;
         f.VaduzazeKinds = 2;
       },
       "ActionRecalibrateVaduzaze", 0, -1},
      {"calibrations on the original tree", [](TExplorerFacts&) {}, "ActionAddCalibration", 1, -1},
      {"gene duplications on a tree read from a file", [](TExplorerFacts&) {}, "ActionLaunchGeneDupsSearch",
       1, -1},
      {"the rooting window finishes by the search",
       [](TExplorerFacts& f) {
         // Wizard mode reverses the effect of GeneDupAnalysis: together they offer the search, as
         // the step that finishes the rooting window, while the analysis flag without the wizard
         // turns it off in the next case.
         f.WizardMode = true;
         f.GeneDupAnalysis = true;
       },
       "ActionLaunchGeneDupsSearch", 1, -1},
      {"no second search on a gene-duplication result", [](TExplorerFacts& f) { f.GeneDupAnalysis = true; },
       "ActionLaunchGeneDupsSearch", 0, -1},
      {"no search on the bootstrap tree", [](TExplorerFacts& f) { f.IsOri = false; },
       "ActionLaunchGeneDupsSearch", 0, -1},
      {"no calibrations on a radiation tree", [](TExplorerFacts& f) { f.Style = tsRadiation; },
       "ActionAddCalibration", 0, -1},
      {"no calibrations on the bootstrap tab", [](TExplorerFacts& f) { f.BootTabSelected = true; },
       "ActionAddCalibration", 0, -1},
      {"consensus needs a consensus", [](TExplorerFacts& f) { f.IsConsensus = true; }, "ActionConsensus", 1,
       -1},
      {"no consensus in radiation",
       [](TExplorerFacts& f) {
         f.IsConsensus = true;
         f.Style = tsRadiation;
       },
       "ActionConsensus", 0, -1},
      {"subtree attributes need two", [](TExplorerFacts& f) { f.SubtreeAttribs = 1; }, "UseSubtreeAttribItem",
       0, 0},
      {"data coverage needs sequence data",
       [](TExplorerFacts& f) {
         // Unlike the supports, data coverage keeps its check mark while it is disabled: without
         // sequence data the expected state is off but still ticked.
         f.HasAnalysis = true;
         f.ShowDataCoverage = true;
       },
       "ActionDataCoverageDisplay", 0, 1},
      {"data coverage with sequence data", [](TExplorerFacts& f) { f.HasAnalysis = f.MainHasSeqData = true; },
       "ActionDataCoverageDisplay", 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TExplorerFacts f = TraditionalWithLengthsAndSupports();
    c.change(f);
    const auto states = States(f);
    // Stops the case with the action's name when no rule exists for it. Otherwise the lookup with
    // at() would throw and say less about the cause.
    ASSERT_TRUE(states.count(c.action)) << c.action;
    const TActionStateRule& r = states.at(c.action);
    EXPECT_EQ(r.Enabled, c.enabled);
    // A -1 skips the comparison here, so a case can leave the check mark open.
    if (c.checked >= 0) EXPECT_EQ(r.Checked, c.checked);
  }
}

// The facts build up through this test: the later steps keep what the earlier ones set, so their
// order is part of each expectation.
TEST(ExplorerViewRules, DatedTreeDisplaysShowOnlyForADatedTree) {
  TExplorerFacts f = TraditionalWithLengthsAndSupports();
  // Not const, because operator[] is used below. It inserts a default rule for an unknown name, so
  // a misspelt action is compared as a default instead of being reported as missing.
  auto s = States(f);
  EXPECT_EQ(s["ActionDisplayDivergenceTimes"].Visible, 0);
  EXPECT_EQ(s["ToggleTimescaleAction"].Visible, 0);
  EXPECT_EQ(s["ActionCondensed"].Visible, 1);
  // Moves the view from the original tree to a time tree held in its own box. IsOri has to be
  // cleared with it, since the baseline sets it.
  f.RizIvozHoldsTree = f.IsRizIvoz = true;
  f.IsOri = false;
  f.TimeFactor = 2;
  f.RizIvozComputerEmpty = false;
  s = States(f);
  EXPECT_EQ(s["ActionDisplayDivergenceTimes"].Visible, 1);
  EXPECT_EQ(s["ActionDisplayDivergenceTimes"].Enabled, 1);
  EXPECT_EQ(s["ActionDisplayErrorBars"].Enabled, 1);
  EXPECT_EQ(s["ActionHideOverlappingDivTimes"].Enabled, 1);
  // Changes just the branch shape, so the loss of the error bars is due to that.
  f.Branches = bsCurved;
  EXPECT_EQ(States(f)["ActionDisplayErrorBars"].Enabled, 0) << "error bars only on rectangular branches";
  f.WizardMode = true;
  EXPECT_EQ(States(f)["ActionCondensed"].Visible, 0);
}

// What follows the kind of tree: gene-duplication commands only on such a tree, rooting by outgroup only
// where an outgroup can be used, the midpoint root unchecked once it is withdrawn, fonts that fit the tree.
TEST(ExplorerViewRules, TreeKindDecidesWhatIsOffered) {
  // Same indexing as States, but over the rules that depend on the kind of tree.
  auto kind = [](const TExplorerFacts& f) {
    std::map<std::string, TActionStateRule> m;
    for (const TActionStateRule& r : TreeKindActionStates(f)) m[r.Name] = r;
    return m;
  };
  // Here -1 is an expected value and is compared like the others. It stands for a property the
  // rule leaves alone, so the markers on a gene-duplication tree are made visible while their
  // enabling stays as it was.
  const struct {
    const char* name;
    std::function<void(TExplorerFacts&)> change;
    const char* action;
    int8_t enabled, checked, visible;
  } cases[] = {
      {"gene-dup search shown on its tree", [](TExplorerFacts& f) { f.GeneDupTree = true; },
       "ActionSearchGeneDups", 1, -1, 1},
      {"gene-dup search hidden elsewhere", [](TExplorerFacts&) {}, "ActionSearchGeneDups", 0, -1, 0},
      {"no new search on a gene-dup tree", [](TExplorerFacts& f) { f.GeneDupTree = true; },
       "ActionLaunchGeneDupsSearch", 0, -1, -1},
      {"markers keep their enabling on a gene-dup tree", [](TExplorerFacts& f) { f.GeneDupTree = true; },
       "ActionDisplayGeneDupMarkers", -1, -1, 1},
      {"markers hidden elsewhere", [](TExplorerFacts&) {}, "ActionDisplaySpeciationMarkers", 0, -1, 0},
      {"species names need names", [](TExplorerFacts&) {}, "ActionDisplaySpeciesNames", 0, -1, 0},
      {"species names offered", [](TExplorerFacts& f) { f.HasSpeciesNames = true; },
       "ActionDisplaySpeciesNames", 1, -1, 1},
      {"outgroup rooting needs an outgroup", [](TExplorerFacts&) {}, "ActionRootByOutgroup", 0, -1, 1},
      {"outgroup rooting offered", [](TExplorerFacts& f) { f.HasOutgroup = true; }, "ActionRootByOutgroup", 1,
       -1, 1},
      {"not on a forced root",
       [](TExplorerFacts& f) {
         // An outgroup is present, so the forced root is the reason for the refusal. The command
         // stays visible: it is disabled, not hidden.
         f.HasOutgroup = true;
         f.ForcedRoot = true;
       },
       "ActionRootByOutgroup", 0, -1, 1},
      {"not in a wizard",
       [](TExplorerFacts& f) {
         f.HasOutgroup = true;
         // The same outgroup as in the accepted case, withdrawn this time by wizard mode.
         f.WizardMode = true;
       },
       "ActionRootByOutgroup", 0, -1, 1},
      {"rooting hidden when not allowed", [](TExplorerFacts& f) { f.RootingAllowed = false; },
       "ActionRootOnBranch", -1, -1, 0},
      {"midpoint with lengths", [](TExplorerFacts&) {}, "ActionRootOnMidpoint", 1, -1, 1},
      {"midpoint withdrawn and unchecked without lengths", [](TExplorerFacts& f) { f.BranchLengths = false; },
       "ActionRootOnMidpoint", 0, 0, 1},
      {"midpoint withdrawn on a time tree", [](TExplorerFacts& f) { f.DatedTree = true; },
       "ActionRootOnMidpoint", 0, 0, 1},
      {"summary of an analysis",
       [](TExplorerFacts& f) {
         f.HasAnalysis = true;
         // The summary needs an analysis that holds sequences. The next case has the same five and
         // is refused for coming from a session.
         f.AnalysisSeqs = 5;
       },
       "ActionExportAnalysisSummary", 1, -1, -1},
      {"no summary from a session",
       [](TExplorerFacts& f) {
         f.HasAnalysis = true;
         f.AnalysisSeqs = 5;
         f.LoadedFromSession = true;
       },
       "ActionExportAnalysisSummary", 0, -1, -1},
      {"no summary of a tree file", [](TExplorerFacts&) {}, "ActionExportAnalysisSummary", 0, -1, -1},
      {"mean BCL values need a subsampling session with ranges",
       [](TExplorerFacts& f) { f.Subsampling = true; }, "DisplayNetBootstrapAction", 0, -1, -1},
      {"mean BCL values offered",
       [](TExplorerFacts& f) {
         f.Subsampling = true;
         // Subsampling without ranges is refused in the case before; this adds the second
         // condition.
         f.HasStatsRanges = true;
       },
       "DisplayNetBootstrapAction", 1, -1, -1},
      {"marker separator on a gene-dup tree", [](TExplorerFacts& f) { f.GeneDupTree = true; }, "N2", -1, -1,
       1},
      {"marker separator hidden elsewhere", [](TExplorerFacts&) {}, "N2", -1, -1, 0},
      {"calibrations export hidden without calibrations", [](TExplorerFacts&) {},
       "ActionExportCurrentTreeCalibrations", 0, -1, 0},
      {"calibrations export offered", [](TExplorerFacts& f) { f.CalibrationsHeld = true; },
       "ActionExportCurrentTreeCalibrations", 1, -1, 1},
      {"calibrations export shown but off on a strict-clock time tree",
       [](TExplorerFacts& f) {
         f.CalibrationsHeld = true;
         f.IsRizIvoz = true;
         // Calibrations are held, so the command is shown, but this kind of time tree cannot
         // export them. Visible and enabled are therefore decided separately.
         f.VaduzazeKinds = 4;
       },
       "ActionExportCurrentTreeCalibrations", 0, -1, 1},
      {"scale bar font needs lengths", [](TExplorerFacts& f) { f.BranchLengths = false; },
       "ActionScaleBarFont", 0, -1, -1},
      {"support font for supports alone", [](TExplorerFacts& f) { f.BranchLengths = false; },
       "ActionBranchInfoFont", 1, -1, -1},
      {"times font on a time box", [](TExplorerFacts& f) { f.IsRizIvoz = true; }, "ActionTimesFont", 1, -1,
       -1},
      {"no times font on the original tree", [](TExplorerFacts&) {}, "ActionTimesFont", 0, -1, -1},
  };
  for (const auto& c : cases) {
    TExplorerFacts f = TraditionalWithLengthsAndSupports();
    c.change(f);
    const auto m = kind(f);
    ASSERT_TRUE(m.count(c.action)) << c.name;
    const TActionStateRule& r = m.at(c.action);
    EXPECT_EQ(r.Enabled, c.enabled) << c.name;
    // All three properties are compared without exception, so a rule that starts to set a property
    // it used to leave at -1 fails here.
    EXPECT_EQ(r.Checked, c.checked) << c.name;
    EXPECT_EQ(r.Visible, c.visible) << c.name;
  }
}

// For the traditional style the image depends on the branch shape: 147, 139 and 140 for the three
// shapes. The numbers index an image list, so they must change together with it.
TEST(ExplorerViewRules, StyleImages) {
  EXPECT_EQ(TreeStyleImage(tsTraditional, bsRectangular), 147);
  EXPECT_EQ(TreeStyleImage(tsTraditional, bsStraight), 139);
  EXPECT_EQ(TreeStyleImage(tsTraditional, bsCurved), 140);
  EXPECT_EQ(TreeStyleImage(tsRadiation, bsCurved), 146);
  EXPECT_EQ(TreeStyleImage(tsCircle, bsStraight), 153);
}

// The pairs sit on both sides of each limit. Actions are suspended above 100 taxa, so 100 itself
// is not enough, while progress starts at exactly 50000.
TEST(ExplorerViewRules, DrawingFeedbackThresholds) {
  for (const auto& [taxa, suspends, progress] : std::vector<std::tuple<int, bool, bool>>{
           {100, false, false}, {101, true, false}, {49999, true, false}, {50000, true, true}}) {
    EXPECT_EQ(DrawingSuspendsActions(taxa), suspends) << taxa;
    EXPECT_EQ(DrawingShowsProgress(taxa), progress) << taxa;
  }
  // This limit includes its own value: at 10000 taxa the tree is rebuilt once the drag ends, at
  // 9999 it is not.
  EXPECT_FALSE(DragRebuildsAtEnd(9999));
  EXPECT_TRUE(DragRebuildsAtEnd(10000));
}

// The step from 24 to 48 pixels comes at a scale of 1.25 with a tiny tolerance. A value 1e-13
// below counts as 1.25, which absorbs rounding in a computed scale, while 1.2499 is plainly below
// and stays at 24.
TEST(ExplorerViewRules, WizardPixelsPerTaxonByScreenScale) {
  for (const auto& [scale, pixels] : std::vector<std::pair<double, int>>{
           {1.0, 24}, {1.2499, 24}, {1.25 - 1e-13, 48}, {1.25, 48}, {2.0, 48}})
    EXPECT_EQ(WizardPixelsPerTaxon(scale), pixels) << scale;
}

TEST(ExplorerViewRules, DragSteps) {
  // The dead zone is 4 pixels on both axes around the last applied point.
  for (const auto& [dx, dy, inside] : std::vector<std::tuple<int, int, bool>>{
           {0, 0, true}, {4, -4, true}, {-4, 4, true}, {5, 0, false}, {0, -5, false}, {3, 9, false}})
    EXPECT_EQ(InDragDeadZone({100, 50}, {100 + dx, 50 + dy}), inside) << dx << "," << dy;
  // The target is the size saved at the start of the drag plus dy, and the current size moves
  // towards it by at most 4. From 24 with a saved 20 and dy 10 the target is 30, so the step gives
  // 28. From 3 with a target of -80 the step would reach -1, and the floor lifts it to 1.
  const struct {
    int current, saved, dy, expected;
  } steps[] = {
      {20, 20, 10, 24},   // at most 4 up
      {20, 20, 2, 22},    // reaches a near target
      {20, 20, -10, 16},  // at most 4 down
      {3, 20, -100, 1},   // never below 1
      {1, 20, -100, 1},  {24, 20, 10, 28},
  };
  for (const auto& s : steps)
    EXPECT_EQ(DragPixelsPerTaxon(s.current, s.saved, s.dy), s.expected) << s.current << " " << s.dy;
  // Dragging far upwards in many steps ends at 1, never below.
  int p = 40;
  // Each result is fed back in as the current size while the saved 40 stays fixed. The size falls
  // by 4 a step to 4 after nine steps and reaches 1 on the tenth; the remaining rounds show that
  // it stays there.
  for (int i = 0; i < 30; ++i) {
    const int next = DragPixelsPerTaxon(p, 40, -1000);
    // Limits the fall of each single step, which the final value alone would not reveal.
    EXPECT_LE(p - next, 4);
    EXPECT_GE(next, 1);
    p = next;
  }
  EXPECT_EQ(p, 1);
  // The first argument is the current radius and the second the one saved at the start; the new
  // radius is the saved one plus both offsets, here 300 + 20 + 5 = 325. If the sum is not
  // positive, the current radius is returned: 300 - 200 - 150 gives -50, so 150 stays. The
  // smallest accepted result is 1, from 300 - 200 - 99.
  EXPECT_EQ(DragCircleRadius(300, 300, 20, 5), 325);
  EXPECT_EQ(DragCircleRadius(300, 300, -200, -100), 300) << "a radius of 0 is refused";
  EXPECT_EQ(DragCircleRadius(150, 300, -200, -150), 150) << "so is a negative one";
  EXPECT_EQ(DragCircleRadius(150, 300, -200, -99), 1);
}

}  // namespace
}  // namespace kest
