// The control's rules: layout cases, setters and their clamps, scales, queries and the search state.
#include <gtest/gtest.h>

#include <cmath>

#include "TreeDrawTestUtil.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/StringList.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

using test::Caterpillar;
using test::TFixedControl;
using test::TPairTree;

constexpr double kPi = 3.14159265358979323846;

// (A:h,B:h) rooted as read: a root of height h.
TPairTree Cherry(double h) {
  // Both branches are h, so MaxDistance is h while the path from tip to tip is 2h. Tests that
  // think in the longest path pass half of it.
  return {{"A", "B"}, {{0, 1}}, {h, h}, {}};
}

TEST(TreeLayoutCases, TopologyScaleCircleStepsAndStartAngles) {
  {
    TFixedControl f;  // six-tip caterpillar without lengths: five steps deep
    // The default width of 400 pixels is shared by five steps, so one step is 400 / 5 = 80.
    f.Load(Caterpillar(6, 0), true);
    EXPECT_TRUE(f.c.TopologyOnly);
    EXPECT_EQ(f.c.MaxDepthSteps, 5);
    EXPECT_DOUBLE_EQ(f.c.XScale, 80);
  }
  // 18 tips step by 2 pi / 18, or 20 degrees, so their 17 gaps span 340 degrees. With 19 tips the
  // 18 gaps still span 340, about 18.9 degrees each, which keeps a 20-degree opening between last
  // and first tip. StartAngle 3 turns the first tip from pi / 2 to 0 without changing the step.
  struct {
    int tips, startAngle;
    double step, firstAngle;
  } cases[] = {
      {18, 0, 2 * kPi / 18, kPi / 2},
      {19, 0, (17.0 / 9.0) * kPi / 18, kPi / 2},
      {18, 3, 2 * kPi / 18, 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.tips);
    TFixedControl f;
    f.Load(Caterpillar(k.tips, 1), true);
    f.c.SetTreeStyle(tsCircle);
    // A plain field, so the angles follow it only once BuildTree has run.
    f.c.StartAngle = k.startAngle;
    f.c.BuildTree();
    // Tips run clockwise in drawing order t1, t2, ...
    EXPECT_NEAR(f.c.Node(1)->angle, k.firstAngle, 1e-12);
    for (int i = 2; i <= k.tips; ++i) EXPECT_NEAR(f.c.Node(i - 1)->angle - f.c.Node(i)->angle, k.step, 1e-12);
    EXPECT_DOUBLE_EQ(f.c.Root->radius, 60);  // CenterMargin 20 of Radius 300
  }
}

TEST(TreeLayoutCases, RadiationRootBranchesOpenAtAThirdOfTheirSectors) {
  for (bool rooted : {true, false}) {
    TFixedControl f;
    f.Load(test::FiveTaxa(), true);
    // Both passes load the same rooted data and change just this flag, so any difference in angles
    // comes from the layout and not from another root position.
    f.c.isRooted = rooted;
    f.c.SetTreeStyle(tsRadiation);
    f.c.BuildTree();
    const TNode* a = f.c.Root->des1;
    const TNode* b = f.c.Root->des2;
    if (rooted) {
      // The first branch turns by its own sector to one side of 0 and the second by its own to the
      // other, so the two stand pi / 3 apart however the tips are divided between them.
      EXPECT_NEAR(a->sector + b->sector, kPi / 3, 1e-12);
      EXPECT_DOUBLE_EQ(a->angle, a->sector);
      EXPECT_DOUBLE_EQ(b->angle, -b->sector);
    } else {
      // Without a root the sectors fill pi and the two branches point in opposite directions, pi
      // apart, so they draw as one straight line through the root.
      EXPECT_NEAR(a->sector + b->sector, kPi, 1e-12);
      EXPECT_DOUBLE_EQ(a->angle, kPi / 2);
      EXPECT_DOUBLE_EQ(b->angle, 1.5 * kPi);
    }
  }
}

TEST(TreeLayoutCases, FixedScaleNegativeAndZeroBranches) {
  {
    TFixedControl f;
    f.Load(test::FiveTaxa(), true);
    // The fixed scale replaces the fitted one, which would be 400 / 4 = 100 pixels per unit, so
    // the width follows the scale and drops to half.
    f.c.SetBLenScale(50);
    f.c.BuildTree();
    EXPECT_DOUBLE_EQ(f.c.XScale, 50);
    EXPECT_EQ(f.c.TreeWidth(), 200);  // round(50 x MaxDistance 4)
    // Node 3 is C, at 1 + 3 = 4 from the root and thus one of the farthest tips, so it ends at the
    // full width.
    EXPECT_EQ(f.c.Node(3)->x, 200);
  }
  // B's branch is negative, the branch above (D,E) is 0.
  TPairTree t = test::FiveTaxa();
  // The five tips come first, then nodes 6, 7 and 8, so index 1 is B and index 6 is node 7.
  t.blens = {1, -0.5, 3, 1, 1, 2, 0, 1};
  for (TBranchStyle style : {bsRectangular, bsCurved, bsStraight}) {
    SCOPED_TRACE(style);
    TFixedControl f;
    f.Load(t, true);
    f.c.BranchStyle = style;
    f.c.BuildTree();
    // A negative branch is drawn with no length: B sits at its parent's x and not to the left of
    // it.
    EXPECT_EQ(f.c.Node(2)->x, f.c.Node(6)->x);
    // The zero branch hides node 7 and puts it at its parent's x. In the curved and straight
    // styles the two must share y as well, or a slanted line would show for a branch that has no
    // length.
    EXPECT_TRUE(f.c.Node(7)->hidden);
    EXPECT_EQ(f.c.Node(7)->x, f.c.Node(8)->x);
    if (style != bsRectangular) EXPECT_EQ(f.c.Node(7)->y, f.c.Node(8)->y);
  }
}

TEST(TreeLayoutCases, LeftMarginOfRootAndSupportLabels) {
  // ((A:1,B:1):b,(C:1,D:1):b) with supports s on both inner branches, drawn at 100 units per length.
  auto margin = [](bool rooted, double b, double s) {
    TPairTree t{{"A", "B", "C", "D"}, {{0, 1}, {2, 3}, {4, 5}}, {1, 1, 1, 1, b, b}, {0, 0, 0, 0, s, s}};
    TFixedControl f;
    // Set ahead of Load, because loading is where an unrooted tree would otherwise be given its
    // midpoint root.
    f.c.KeepRoot = true;
    f.Load(t, rooted);
    f.c.SetBLenScale(100);
    f.c.BuildTree();
    return f.c.LeftMargin;
  };
  EXPECT_EQ(margin(true, 0.3, 100), 65);
  // The branch is 0.3 x 100 = 30 pixels, exactly what the label and its spacing take, so nothing
  // is added to the margin of 40.
  EXPECT_EQ(margin(false, 0.3, 100), 40);   // m = 30 - 18 - 2 - 10 = 0
  // A branch of 5 pixels is 25 too short for the label, and the margin grows by that amount: 40 +
  // 25 = 65.
  EXPECT_EQ(margin(false, 0.05, 100), 65);  // m = 5 - 18 - 2 - 10 = -25
}

TEST(TreeScales, TickTimeFactorAndDates) {
  // A fifth of each height is 0.074, 0.08 and 0.024, and the expected ticks are nearby steps of
  // the 1-2-5 series. 0.37 and 0.40 lie on either side of the change from 0.05 to 0.1.
  struct {
    double height, tick;
  } ticks[] = {{0.37, 0.05}, {0.40, 0.1}, {0.12, 0.02}};
  for (const auto& k : ticks) {
    TFixedControl f;
    f.Load(Cherry(k.height), true);
    EXPECT_NEAR(f.c.ScaleTick, k.tick, 1e-15) << k.height;
  }
  TFixedControl f;
  f.Load(Cherry(0.37), true);
  ASSERT_NEAR(f.c.ScaleTick, 0.05, 1e-15);
  // The time tick is the scale tick times the factor, 0.05 x -2 = -0.1, and the sign is kept in
  // the text too.
  f.c.SetTimeFactor(-2);
  EXPECT_NEAR(f.c.TimeTick, -0.1, 1e-15);
  EXPECT_EQ(f.c.TimeText, "-0.10");
  f.c.SetTimeFactor(0);
  EXPECT_EQ(f.c.TimeTick, 0);
  // A negative date is shown as a whole number cut toward zero; rounding would have given -4.
  EXPECT_EQ(f.c.FormatSampleDate(-3.7), "-3");
  // 2020 is a leap year, so January to June hold 182 days and Jul 01 is day 183, half of 366.
  EXPECT_EQ(f.c.FormatSampleDate(2020.5), "Jul 01, 2020");
  EXPECT_EQ(f.c.GetTimeText(false, 12.345), "12.35");

  // A tree of height 0 keeps its scale; a topology-only tree has unit 1 and no logarithm of 0.
  TFixedControl flat;
  flat.Load(Cherry(0), true);
  EXPECT_EQ(flat.c.ScaleTick, 0);
  EXPECT_EQ(flat.c.GetScaleUnit(), 1);
  // With unit 1 the width in units and the width in pixels are the same number.
  EXPECT_EQ(flat.c.GetTreeWidthInUnits(), flat.c.TreeWidth());
}

// The layout's rounding gives Round's value everywhere: halves to even, both signs, the 32-bit edges, and
// values past them or not numbers, which take Round's saturation.
TEST(TreeScales, LayoutRoundingIsRounds) {
  // The ties 0.5, 1.5 and 2.5 go to 0, 2 and 2. Near the edges, 2147483647.4 still rounds into the
  // 32-bit range, while -2147483648.6 rounds to one below it and belongs with the saturating
  // values.
  const double values[] = {0.0,    -0.0,         0.5,           1.5,          2.5,           -0.5,
                           -1.5,   -2.5,         0.49999999999, 2.50000001,   -7.25,         12345.5,
                           1e-300, 2147483646.5, 2147483647.0,  2147483647.4, -2147483648.0, -2147483648.6,
                           3e9,    -3e9,         1e300,         -1e300,       INFINITY,      NAN};
  // Round's result is narrowed before the comparison, so the two have to agree on the final 32-bit
  // value, also for infinity and NAN.
  for (double v : values) EXPECT_EQ(RoundLayoutUnit(v), static_cast<int32_t>(Round(v))) << v;
}

TEST(TreeScales, ScaleInfoAndMinDecimals) {
  // The decimals argument is a minimum: 0.125 keeps its third place although 2 were asked for. The
  // minimum itself is held between 2 and 8, so 0 still gives "3.00" and 10 gives eight places.
  struct {
    double value;
    int decimals;
    const char* text;
  } texts[] = {{0.5, 2, "0.50"}, {0.125, 2, "0.125"}, {3, 0, "3.00"}, {0.5, 10, "0.50000000"}};
  for (const auto& k : texts) EXPECT_EQ(FormatMinDecimals(k.value, k.decimals), k.text);

  TFixedControl g;
  g.Load(Cherry(2), true);  // MaxDistance 2, XScale 200, width 400
  g.c.SetBLenScale(250);    // width 500
  ASSERT_EQ(g.c.TreeWidth(), 500);
  int position = 0;
  std::string text;
  // 500 pixels over a MaxDistance of 2 make 250 pixels for one unit of length. The return value
  // carries that number, and the text names the unit it counts for.
  EXPECT_EQ(g.c.GetScaleInfo(position, text), 250);
  EXPECT_EQ(position, 4095);
  EXPECT_EQ(text, "Pixels / 1");
}

TEST(TreeRules, SettersClampAndExclude) {
  // With no tree loaded the setter has no effect and the default width stays.
  TFixedControl before;
  before.c.SetTreeWidth(50);
  EXPECT_EQ(before.c.TreeWidth(), 400);

  TFixedControl f;
  f.Load(test::FiveTaxa(), true);
  // Once a tree is loaded, a width out of range is moved to the nearest limit, 80 or 32767, and
  // not refused.
  struct {
    int set, expect;
  } widths[] = {{50, 80}, {40000, 32767}};
  for (const auto& k : widths) {
    f.c.SetTreeWidth(k.set);
    EXPECT_EQ(f.c.TreeWidth(), k.expect) << k.set;
  }
  // The rows run in order on one control, so a refused value leaves whatever an earlier row set.
  // CenterMargin shows it: 81 leaves 20, 80 is taken, 19 leaves 80, and 20 is taken, which makes
  // the range 20 to 80 with both ends included. Moving a row changes what the later rows should
  // expect.
  struct {
    void (TTreeCustomControl::*set)(int32_t);
    int32_t (TTreeCustomControl::*get)() const;
    int value, expect;
  } clamps[] = {
      {&TTreeCustomControl::SetPixelsPerOTU, &TTreeCustomControl::PixelsPerOTU, 2048, 72},
      {&TTreeCustomControl::SetPixelsPerOTU, &TTreeCustomControl::PixelsPerOTU, 0, 0},
      {&TTreeCustomControl::SetPixelsPerGroupMember, &TTreeCustomControl::PixelsPerGroupMember, 0, 1},
      {&TTreeCustomControl::SetPixelsPerGroupMember, &TTreeCustomControl::PixelsPerGroupMember, 8192, 1},
      {&TTreeCustomControl::SetCenterMargin, &TTreeCustomControl::CenterMargin, 81, 20},
      {&TTreeCustomControl::SetCenterMargin, &TTreeCustomControl::CenterMargin, 80, 80},
      {&TTreeCustomControl::SetCenterMargin, &TTreeCustomControl::CenterMargin, 19, 80},
      {&TTreeCustomControl::SetCenterMargin, &TTreeCustomControl::CenterMargin, 20, 20},
      {&TTreeCustomControl::SetStatsCutoff, &TTreeCustomControl::StatsCutoff, 101, 0},
      {&TTreeCustomControl::SetStatsCutoff, &TTreeCustomControl::StatsCutoff, 70, 70},
  };
  for (const auto& k : clamps) {
    (f.c.*k.set)(k.value);
    EXPECT_EQ((f.c.*k.get)(), k.expect) << k.value;
  }

  TFixedControl bare;
  // Radiation needs branch lengths, so on this tree the request is dropped and the earlier style
  // stays. The circle style can be drawn from topology alone and is accepted.
  bare.Load(Caterpillar(4, 0), true);
  bare.c.SetTreeStyle(tsRadiation);
  EXPECT_EQ(bare.c.TreeStyle(), tsTraditional);
  bare.c.SetTreeStyle(tsCircle);
  EXPECT_EQ(bare.c.TreeStyle(), tsCircle);

  // Node ids share their place with the support values, the support range and the data coverage,
  // so turning them on turns those three off.
  f.c.SetShowNodeIds(true);
  EXPECT_FALSE(f.c.ShowStats());
  EXPECT_FALSE(f.c.ShowStatsRange());
  EXPECT_FALSE(f.c.ShowDataCoverage());
  f.c.SetShowStats(true);
  EXPECT_FALSE(f.c.ShowNodeIds());
  // Turning the support values off does not bring back the node ids they had displaced.
  f.c.SetShowStats(false);
  EXPECT_FALSE(f.c.ShowNodeIds());
  EXPECT_FALSE(f.c.ShowStatsRange());
  // The range and the net bootstrap exclude each other in both directions: the one set last wins.
  f.c.SetShowStatsRange(true);
  f.c.SetDisplayNetBootstrap(true);
  EXPECT_FALSE(f.c.ShowStatsRange());
  f.c.SetShowStatsRange(true);
  EXPECT_FALSE(f.c.DisplayNetBootstrap());

  // The circle style only suppresses branch lengths. The wish is remembered, so going back to the
  // traditional style shows them again without another call.
  f.c.SetShowBLen(true);
  f.c.SetTreeStyle(tsCircle);
  EXPECT_FALSE(f.c.ShowBLen());
  f.c.SetTreeStyle(tsTraditional);
  EXPECT_TRUE(f.c.ShowBLen());

  TFixedControl s;
  TPairTree supported = test::FiveTaxa();
  supported.stats = {0, 0, 0, 0, 0, 90, 40, 80};
  s.Load(supported, true);
  // Condensing forces topology-only drawing, and asking for branch lengths again ends the
  // condensing. The flags must change together, since a condensed tree is not drawn to scale.
  s.c.SetIsCondensed(true);
  EXPECT_TRUE(s.c.ShowTopologyOnly());
  EXPECT_TRUE(s.c.TopologyOnly);
  s.c.SetShowTopologyOnly(false);
  EXPECT_FALSE(s.c.isCondensed);
  EXPECT_FALSE(s.c.TopologyOnly);
}

TEST(TreeRules, KeysMoveTheFocus) {
  TFixedControl f;
  f.Load(test::FiveTaxa(), true);
  // The return value tells whether the key was used up; false leaves it to the caller.
  EXPECT_FALSE(f.c.KeyDown(TTreeCustomControl::VK_UP, false));  // nothing focused: the scroll box's
  // Each row sets its own focus, so the rows don't depend on one another. In this tree 6 is (A,B),
  // 7 is (D,E), 8 is (C,7) and 9 the root. Climbing one level takes two presses of left: from a
  // node to its branch, then from that branch to the node above.
  struct {
    bool branch;
    int focus, key, expectFocus;
    bool expectBranch;
  } cases[] = {
      {false, 9, TTreeCustomControl::VK_LEFT, 9, false},  // the root has no branch
      {false, 1, TTreeCustomControl::VK_UP, 1, false},    // a tip has no children
      {false, 8, TTreeCustomControl::VK_UP, 3, true},     // first child's branch
      {false, 8, TTreeCustomControl::VK_DOWN, 7, true},   // second child's branch
      {true, 7, TTreeCustomControl::VK_LEFT, 8, false},   // branch to the node above
      {true, 7, TTreeCustomControl::VK_RIGHT, 7, false},  // branch to its lower node
      {false, 6, TTreeCustomControl::VK_LEFT, 6, true},   // node to its branch
      {false, 4, TTreeCustomControl::VK_HOME, 9, false},  // the root
      {false, 4, 65, 4, false},                           // any other key is swallowed
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.key);
    if (k.branch)
      f.c.FocusOnBranch(k.focus);
    else
      f.c.FocusOnNode(k.focus);
    // The key counts as handled even where the focus can't move, as with left on the root or up on
    // a tip.
    EXPECT_TRUE(f.c.KeyDown(k.key, false));
    EXPECT_EQ(f.c.FocusIndex, k.expectFocus);
    EXPECT_EQ(f.c.BranchFocused, k.expectBranch);
    EXPECT_EQ(f.c.NodeFocused, !k.expectBranch);
  }
  f.c.FocusOnNode(8);
  // With the second argument true the same key is passed on and the focus stays, although node 8
  // has a child to go to.
  EXPECT_FALSE(f.c.KeyDown(TTreeCustomControl::VK_UP, true));
  EXPECT_EQ(f.c.FocusIndex, 8);
}

TEST(TreeQueries, NamesDecimalsAndCounts) {
  TFixedControl f;
  f.Load(test::FiveTaxa(), true);
  // The text is made from the two children and not from all tips below: C is a tip and gives its
  // name, 7 is an inner node and gives its number.
  EXPECT_EQ(f.c.GetClusterText(8), "(C . 7)");
  EXPECT_EQ(f.c.GetClusterNumbers(9), "(6 . 8)");
  std::vector<std::string> tips;
  f.c.AddTipNames(9, tips);
  EXPECT_EQ(tips, (std::vector<std::string>{"A", "B", "C", "D", "E"}));
  EXPECT_EQ(f.c.IndexOfOTUName("D"), 4);
  EXPECT_EQ(f.c.IndexOfOTUName("d"), -1);
  EXPECT_EQ(f.c.GetNoOfVisibleTips(), 5);
  f.c.CompressCluster(8);
  // Compressing twice must not take the hidden tips off twice. A, B and the collapsed cluster
  // remain, so the count is 3 after either call.
  f.c.CompressCluster(8);
  EXPECT_EQ(f.c.GetNoOfVisibleTips(), 3);
  EXPECT_TRUE(f.c.Node(7)->hidden);
  // Nodes are numbered from 1, so 0 stands for no single node; here it reopens the cluster
  // compressed at 8.
  f.c.UncompressCluster(0);
  EXPECT_FALSE(f.c.Node(7)->hidden);
  EXPECT_FALSE(f.c.Node(8)->compressed);
  EXPECT_EQ(f.c.GetNoOfVisibleTips(), 5);
  // D and E lie 1 below node 7.
  std::vector<TNode*> nearest = f.c.GetNearestTips(7);
  ASSERT_EQ(nearest.size(), 2u);
  EXPECT_EQ(f.c.GetFarthestTips(9).size(), 3u);  // C, D, E at 4 from the root

  // The decimals are those that show two significant digits of the longest path: 0.35, 4.2, 12,
  // 1.0 and 0.010.
  struct {
    double longest;
    int decimals;
  } decimals[] = {{0.35, 2}, {4.2, 1}, {12, 0}, {1, 1}, {0.01, 3}};
  for (const auto& k : decimals) {
    TFixedControl d;
    d.Load(Cherry(k.longest / 2), true);
    EXPECT_EQ(d.c.GetSuggestedBLenDecimals(), k.decimals) << k.longest;
  }

  struct {
    int tips;
    double progressStep;
  } steps[] = {{150, 3}, {2, 1}};
  for (const auto& k : steps) {
    TFixedControl p;
    p.Load(Caterpillar(k.tips, 1), true);
    p.c.BuildTree();
    EXPECT_EQ(p.c.ProgressStep, k.progressStep);
  }

  struct {
    int tips, node;
    const char* label;
  } labels[] = {{10, 11, "011"}, {150, 151, "0151"}, {600, 601, "0601"}};
  for (const auto& k : labels) {
    TFixedControl p;
    p.Load(Caterpillar(k.tips, 1), true);
    // A node that already has a label keeps it, so numbering fills in just the unnamed ones. The
    // first inner node of the caterpillar is tips + 1, and the next one is chosen here since it is
    // not the root, which gets its own name.
    p.c.SetInternalNodeLabel(k.node + 1, "kept");
    p.c.NumberInternalNodes();
    EXPECT_EQ(p.c.Node(k.node)->name, k.label);
    EXPECT_EQ(p.c.Node(k.node + 1)->name, "kept");
    EXPECT_EQ(p.c.Root->name, "root");
  }

  TFixedControl dups;
  dups.Load(Caterpillar(1300, 0), true);
  EXPECT_EQ(dups.c.NumDupsBreakdown(), "");
  // Inner nodes of 1300 tips run from 1301 to 2599, so 1200 of them can be marked, enough to need
  // the thousands separator.
  for (int k = 1301; k < 1301 + 1200; ++k) dups.c.Node(k)->isGeneDup = true;
  EXPECT_EQ(dups.c.NumDupsBreakdown(), "1,200 gene duplications were found in the tree.");
  // 0 is below the first node number, and the setter throws where a lookup by name would return
  // -1.
  EXPECT_THROW(dups.c.SetMappedName(0, "x"), EKestError);
}

TEST(TreeQueries, RootRecordMovesToTheLastNode) {
  // The root pair comes first in the data: the root is node 4 and (A,B) node 5, whose branch the
  // records carry (node-pair trees keep no slot for it).
  TPairTree t{{"A", "B", "C"}, {{4, 2}, {0, 1}}, {0.5, 0.5, 2, 0}, {}};
  TFixedControl f;
  auto tree = test::MakeTreeData(t);
  // Loaded in separate steps because node 5's branch has to be set after the records exist and
  // before PrepareTree moves them.
  f.c.LoadTreeData(*tree, t.names);
  f.c.Node(5)->blen = 1;
  f.c.PrepareTree();
  EXPECT_TRUE(f.c.isRooted);
  EXPECT_EQ(f.c.Root, f.c.Node(5));
  EXPECT_EQ(f.c.Root->anc, nullptr);
  ASSERT_EQ(f.c.Node(4)->anc, f.c.Root);
  EXPECT_EQ(f.c.Node(4)->des1, f.c.Node(1));
  EXPECT_DOUBLE_EQ(f.c.Node(4)->blen, 1);  // the branch block moved with the record
  // C at 2 is the farthest tip; A and B lie at 0.5 + 1 = 1.5, which also shows that the moved
  // branch is counted.
  EXPECT_DOUBLE_EQ(f.c.Root->height, 2);
}

TEST(TreeQueries, DatedTreeDataInTimeUnits) {
  TFixedControl f;
  f.Load(test::FiveTaxa(), true);
  f.c.HeightsAreTimes = true;
  f.c.isSE = true;
  f.c.TimeFactor = 10;
  TTreeData out(5, true, true, false);
  // Each branch comes out as the parent's height less the node's own, times TimeFactor. The
  // heights are 4 for the root, 3 for node 8, 2 for node 6, 1 for A and 0 for C. Standard errors
  // are not carried into time units, so the copy reports none although the control had the flag
  // set.
  f.c.GetTreeData(out, true);
  EXPECT_FALSE(out.isSE());
  EXPECT_DOUBLE_EQ(out.GetBLen(2), 30);  // C: (3 - 0) x 10
  EXPECT_DOUBLE_EQ(out.GetBLen(5), 20);  // node 6: (4 - 2) x 10
  EXPECT_DOUBLE_EQ(out.GetBLen(0), 10);  // A: (2 - 1) x 10
}

TEST(TreeSearchState, MatchesAndStepping) {
  const std::vector<TNodeDisplayInfo> infos{
      {false, 11, 1, "Homo sapiens"}, {false, 12, 2, "Homo erectus"}, {false, 13, 3, "Pan troglodytes"}};
  TTaxaNamesSearch s;
  // A search stops on its first match at once, so NextMatch is called for the second one and not
  // for the first.
  EXPECT_EQ(s.Search("hom", infos, true), 2);
  EXPECT_EQ(s.CurrentNodeIndex(), 11);
  EXPECT_EQ(s.CurrentMatchNumber(), 1);
  EXPECT_EQ(s.NextMatch(), 12);
  EXPECT_EQ(s.CurrentMatchNumber(), 2);
  EXPECT_FALSE(s.HasMoreMatches());
  // Stepping past the last match returns -1 and leaves the position where it was, so the match
  // number still reads 2.
  EXPECT_EQ(s.NextMatch(), -1);
  EXPECT_EQ(s.CurrentMatchNumber(), 2);
  // Starting with the query refers to the whole label: "trog" begins the second word of "Pan
  // troglodytes" and matches only when found anywhere. The current index counts labels from 0,
  // unlike the match number, which counts from 1.
  struct {
    const char* query;
    bool startsWith;
    int matches, current;
  } cases[] = {{"trog", false, 1, 2}, {"trog", true, 0, -1}, {"SAP", false, 1, 0}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.query);
    EXPECT_EQ(s.Search(k.query, infos, k.startsWith), k.matches);
    EXPECT_EQ(s.CurrentIndex(), k.current);
    EXPECT_EQ(s.RecordCount(), 3);
    // Each search has to clear the marks of the one before. When nothing matches, current is -1
    // and this expects all three records unmarked.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(s.GetRecord(i)->Matched, i == k.current);
  }
  EXPECT_EQ(s.GetRecord(3), nullptr);
}

TEST(TreeSearchState, FindStepsAndItsMessages) {
  const std::vector<TNodeDisplayInfo> infos{
      {false, 11, 1, "Homo sapiens"}, {false, 12, 2, "Pan homo"}, {false, 13, 3, "homo erectus"}};
  TTaxaNamesSearch s;
  // The recorder is shared between tests, so old messages would spoil the checks on an empty log
  // and on its size.
  test::RecordingUI().Clear();
  int focused = 0;
  EXPECT_EQ(s.Find(infos, "HOMO", false, focused, true, "tip labels"), 2) << "starts with, any case";
  EXPECT_EQ(focused, 1);
  EXPECT_EQ(s.CurrentNodeIndex(), 11);
  EXPECT_EQ(s.Find(infos, "homo", false, focused, false, "tip labels"), 2) << "a case change walks on";
  // The number handed back is that of the match and not of the label: "homo erectus" is the third
  // label but the second match, as "Pan homo" doesn't start with the query.
  EXPECT_EQ(focused, 2);
  EXPECT_EQ(s.CurrentNodeIndex(), 13);
  EXPECT_TRUE(test::RecordingUI().Log().empty());
  // When the matches run out the result is -1 and not 0, which is kept for a query that was never
  // found. The focused match stays, so the view need not move.
  EXPECT_EQ(s.Find(infos, "homo", false, focused, false, "tip labels"), -1);
  EXPECT_EQ(focused, 2);
  EXPECT_EQ(test::RecordingUI().LastText(), "No more matches found for \"homo\" among tip labels");
  EXPECT_EQ(s.Find(infos, "homo", true, focused, true, "node labels"), 3) << "anywhere";
  EXPECT_EQ(focused, 1);
  EXPECT_EQ(s.Find(infos, "gorilla", true, focused, true, "node labels"), 0);
  EXPECT_EQ(test::RecordingUI().LastText(), "Search query \"gorilla\" not found among node labels");
  const size_t shown = test::RecordingUI().Log().size();
  EXPECT_EQ(s.Find(infos, "", true, focused, true, "node labels"), 0);
  EXPECT_EQ(s.MatchCount(), 0);
  EXPECT_EQ(test::RecordingUI().Log().size(), shown) << "an empty query says nothing";
}

TEST(TreeSearchState, ResizeModeSavesLabelsOfLargeTrees) {
  // 200 is the last size that keeps its labels while resizing; 201 is the first that hides them.
  for (int tips : {150, 200, 201}) {
    SCOPED_TRACE(tips);
    TFixedControl f;
    f.Load(Caterpillar(tips, 1), true);
    f.c.SetShowBLen(true);
    // Switched off beforehand to tell restoring from switching on: EndResizeMode must bring back
    // what was saved, so this one has to stay off.
    f.c.ShowDivergenceTimes = false;
    f.c.BeginResizeMode();
    EXPECT_FALSE(f.c.AutoSize);
    EXPECT_TRUE(f.c.NoProgress);
    EXPECT_EQ(f.c.ShowBLen(), tips <= 200);
    EXPECT_EQ(f.c.ShowStats(), tips <= 200);
    EXPECT_EQ(f.c.ShowScale, tips <= 200);
    f.c.EndResizeMode();
    EXPECT_TRUE(f.c.AutoSize);
    EXPECT_TRUE(f.c.ShowBLen());
    EXPECT_TRUE(f.c.ShowStats());
    EXPECT_TRUE(f.c.ShowScale);
    EXPECT_FALSE(f.c.ShowDivergenceTimes);
  }
}

}  // namespace
}  // namespace kest
