// Layouts of a five-taxon tree worked out by hand (tests/data/treedraw/five_taxon_layout.md and .py).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>

#include "TreeDrawTestUtil.h"

namespace kest {
namespace {

using test::TFixedControl;

// Expected layout for one style. x and y leave out the margins, and index i - 1 belongs to node i,
// since nodes are numbered from 1. setup runs on a loaded control before BuildTree, so it may
// assign plain fields as well as call setters.
struct TLayoutCase {
  const char* name;
  std::function<void(TTreeCustomControl&)> setup;
  // Nodes 1..9: A B C D E, then 6 7 8 and the root 9.
  std::array<int, 9> x, y;
  int leftMargin, topMargin, extentWidth, extentHeight, lowestTipY;
};

// In the rectangular rows a tip's y is 36 + 72 * k and an inner node lies halfway between its
// children: node 8 at (180 + 288) / 2 = 234, the root at (72 + 234) / 2 = 153. Topology x counts
// levels up from the tips in steps of 399 / 3 = 133, so nodes 6 and 7 get 266. The straight
// topology goes by clade size instead: two tips give 399 - 399 / 4, rounded to 299. Equal steps
// add 32 per level down from the root.
const TLayoutCase kLayouts[] = {
    {"rectangular",
     [](TTreeCustomControl&) {},
     {300, 300, 400, 400, 400, 200, 300, 100, 0},
     {36, 108, 180, 252, 324, 72, 288, 234, 153},
     65,
     17,
     519,
     501,
     324},
    {"curved",
     [](TTreeCustomControl& c) { c.BranchStyle = bsCurved; },
     {300, 300, 400, 400, 400, 200, 300, 100, 0},
     {36, 108, 180, 252, 324, 72, 288, 216, 144},
     65,
     17,
     519,
     501,
     324},
    {"straight",
     [](TTreeCustomControl& c) { c.BranchStyle = bsStraight; },
     {300, 300, 400, 400, 400, 200, 300, 100, 0},
     {36, 108, 180, 252, 324, 72, 288, 216, 144},
     65,
     17,
     519,
     501,
     324},
    {"rectangular topology",
     [](TTreeCustomControl& c) { c.SetShowTopologyOnly(true); },
     {399, 399, 399, 399, 399, 266, 266, 133, 0},
     {36, 108, 180, 252, 324, 72, 288, 234, 153},
     65,
     17,
     518,
     357,
     324},
    {"straight topology",
     [](TTreeCustomControl& c) {
       c.SetShowTopologyOnly(true);
       c.BranchStyle = bsStraight;
     },
     {399, 399, 399, 399, 399, 299, 299, 200, 0},
     {36, 108, 180, 252, 324, 72, 288, 252, 180},
     65,
     17,
     518,
     357,
     324},
    {"curved topology",
     [](TTreeCustomControl& c) {
       c.SetShowTopologyOnly(true);
       c.BranchStyle = bsCurved;
     },
     {399, 399, 399, 399, 399, 203, 233, 155, 0},
     {36, 108, 180, 252, 324, 72, 288, 234, 153},
     65,
     17,
     518,
     357,
     324},
    {"equal steps",
     [](TTreeCustomControl& c) { c.EqualBranchLengths = true; },
     {64, 64, 64, 96, 96, 32, 64, 32, 0},
     {36, 108, 180, 252, 324, 72, 288, 234, 153},
     65,
     17,
     215,
     501,
     324},
    {"circle",
     [](TTreeCustomControl& c) { c.SetTreeStyle(tsCircle); },
     {310, 538, 486, 134, 25, 416, 82, 273, 363},
     {26, 192, 509, 509, 173, 120, 340, 380, 293},
     12,
     12,
     587,
     554,
     243},
    {"radiation",
     [](TTreeCustomControl& c) { c.SetTreeStyle(tsRadiation); },
     {227, 276, 384, 322, 248, 176, 225, 85, 0},
     {22, 114, 279, 423, 495, 108, 398, 255, 202},
     12,
     12,
     434,
     544,
     293},
};

TEST(TreeLayout, FiveTaxaInEveryStyle) {
  for (const TLayoutCase& k : kLayouts) {
    SCOPED_TRACE(k.name);
    // A fresh control for each case keeps one case's style and switches from leaking into the
    // next.
    TFixedControl f;
    f.Load(test::FiveTaxa(), true);
    ASSERT_TRUE(f.c.Ready);
    k.setup(f.c);
    // The layout has to be rebuilt after setup, because a field such as BranchStyle is assigned
    // directly.
    f.c.BuildTree();
    for (int i = 1; i <= 9; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(f.c.Node(i)->x, k.x[i - 1]);
      EXPECT_EQ(f.c.Node(i)->y, k.y[i - 1]);
      EXPECT_FALSE(f.c.Node(i)->hidden);
    }
    EXPECT_EQ(f.c.LeftMargin, k.leftMargin);
    EXPECT_EQ(f.c.TopMargin, k.topMargin);
    EXPECT_EQ(f.c.ExtentWidth, k.extentWidth);
    EXPECT_EQ(f.c.ExtentHeight, k.extentHeight);
    // Integer division: an extent of 519 gives a picture width of 129.
    EXPECT_EQ(f.c.PictureWidth, k.extentWidth / 4);
    EXPECT_EQ(f.c.PictureHeight, k.extentHeight / 4);
    EXPECT_EQ(f.c.LowestTipY, k.lowestTipY);
  }
}

// A height is the distance still left to the level of the farthest tip, which fixes x as
// (MaxDistance - height) * XScale. Node 6 with height 2 lands at (4 - 2) * 100 = 200, as in the
// rectangular layout. A one-letter name measures 12 because a leading blank is counted with it,
// two characters of 6.
TEST(TreeLayout, PreparationHeightsAndScale) {
  TFixedControl f;
  f.Load(test::FiveTaxa(), true);
  const double heights[9] = {1, 1, 0, 0, 0, 2, 1, 3, 4};
  for (int i = 1; i <= 9; ++i) EXPECT_DOUBLE_EQ(f.c.Node(i)->height, heights[i - 1]) << i;
  EXPECT_DOUBLE_EQ(f.c.MaxDistance, 4);
  EXPECT_DOUBLE_EQ(f.c.XScale, 100);
  EXPECT_DOUBLE_EQ(f.c.SBL, 12);
  EXPECT_DOUBLE_EQ(f.c.ScaleTick, 1);
  EXPECT_EQ(f.c.ScaleText, "1.00");
  EXPECT_EQ(f.c.PixelsPerOTU(), 72);
  EXPECT_EQ(f.c.Node(1)->nameWidth, 12);
  EXPECT_EQ(f.c.NameColumnX, 0);
}

// Names are measured in their attribute's font, whichever font the canvas was left with (bold is wider
// here): the preparation gives the canvas each font once for the whole pass.
TEST(TreeLayout, NamesMeasuredInTheirFontWhateverTheCanvasHeld) {
  for (const bool bold : {false, true}) {
    TFixedMetricCanvas canvas(6, 12, 2);
    TTreeCustomControl c(0, &canvas);
    c.SubtreeAttribList().Items(0)->Font.Style = bold ? fsBold : 0;
    TTreeFont held;
    // The canvas is left in the opposite weight on purpose: measuring with that font would give 12
    // for bold names instead of 16, and 16 for plain ones instead of 12.
    held.Style = bold ? 0 : fsBold;
    canvas.SetFont(held);
    const test::TPairTree t = test::FiveTaxa();
    auto tree = test::MakeTreeData(t);
    c.LoadTreeData(*tree, t.names);
    c.isRooted = true;
    c.PrepareTree();
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(c.Node(i)->nameWidth, (bold ? 8 : 6) * 2) << bold << " " << i;
  }
}

// With the names not drawn, the picture's width still makes room for the widest name, measured in the
// name's font even where the canvas holds another: bold names (two pixels wider here) widen it by two.
TEST(TreeLayout, PictureWidthMeasuresNamesInTheirFont) {
  int width[2] = {0, 0};
  for (const bool bold : {false, true}) {
    TFixedMetricCanvas canvas(6, 12, 2);
    TTreeCustomControl c(0, &canvas);
    c.SubtreeAttribList().Items(0)->Font.Style = bold ? fsBold : 0;
    const test::TPairTree t = test::FiveTaxa();
    auto tree = test::MakeTreeData(t);
    c.LoadTreeData(*tree, t.names);
    c.isRooted = true;
    c.PrepareTree();
    c.SetShowOTUName(false);
    TTreeFont other;
    other.Style = bold ? 0 : fsBold;
    // The font is changed after PrepareTree and before BuildTree, so the width has to be measured
    // anew in the right font during the layout itself.
    canvas.SetFont(other);
    c.BuildTree();
    width[bold] = c.ExtentWidth;
  }
  // The difference is one character's widening, not the 4 by which nameWidth differs (16 against
  // 12).
  EXPECT_EQ(width[1] - width[0], 2);
}

// Circle tips are 360 / 5 = 72 degrees apart, starting at 90, and angles are not folded into one
// turn, so tip 5 keeps -198. Inner nodes take the mean of their children: node 6 is (90 + 18) / 2
// = 54. The radius is 60 plus 60 per unit of distance from the root. In the radiation style a tip
// turns from its ancestor by its own sector: 0.4903 + 0.5487 = 1.0390 for tip 1.
TEST(TreeLayout, RadialAnglesAndRadii) {
  const double deg = 3.14159265358979323846 / 180;
  struct TRadial {
    TTreeStyle style;
    int node;
    double angle, radius, sector;
  } cases[] = {
      {tsCircle, 1, 90 * deg, 240, 0},
      {tsCircle, 2, 18 * deg, 240, 0},
      {tsCircle, 5, -198 * deg, 300, 0},
      {tsCircle, 6, 54 * deg, 180, 0},
      {tsCircle, 8, -108 * deg, 120, 0},
      {tsCircle, 9, -27 * deg, 60, 0},
      {tsRadiation, 6, 0.49027885351477063, 3.12, 0.49027885351477063},
      {tsRadiation, 8, -0.5569186976818269, 4.12, 0.5569186976818269},
      {tsRadiation, 1, 1.0390009715381812, 1.12, 0.5487221180234104},
      {tsRadiation, 7, -0.7959593988066649, 3.12, 0.4780814022496762},
      {tsRadiation, 5, -1.3351287893942252, 1.12, 0.5391693905875604},
  };
  for (const TRadial& k : cases) {
    SCOPED_TRACE(k.node);
    TFixedControl f;
    f.Load(test::FiveTaxa(), true);
    f.c.SetTreeStyle(k.style);
    f.c.BuildTree();
    EXPECT_NEAR(f.c.Node(k.node)->angle, k.angle, 1e-12);
    EXPECT_NEAR(f.c.Node(k.node)->radius, k.radius, 1e-12);
    // The zero sectors in the circle rows are fillers and are not compared.
    if (k.style == tsRadiation) EXPECT_NEAR(f.c.Node(k.node)->sector, k.sector, 1e-12);
  }
}

}  // namespace
}  // namespace kest
