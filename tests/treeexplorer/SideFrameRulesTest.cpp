// The side-panel frames' rules without windows: toolbar rows, kind lists, site stepping, export types,
// the search line, and the event navigator over a tree with gene duplications and speciations.
#include <gtest/gtest.h>

#include "core/KestErrors.h"
#include "treedraw/TreeDrawTestUtil.h"
#include "treeexplorer/GeneDupNavigation.h"
#include "treeexplorer/SideFrameRules.h"
#include "treeexplorer/SubtreeFrameRules.h"

namespace kest {
namespace {

// One table drives the whole row layout, with the inputs on the first struct line and the expected
// numbers on the second. The expected values fit these sums: a button is the height less 2, the
// toolbar is the button count times the height, and the label starts half a margin after the
// toolbar, as in 16 + 66 + 10 = 92.
TEST(SideFrameRules, ToolbarRowGeometry) {
  struct Case {
    int height, margin, spacing, body, buttons, placement, label;
    int buttonW, barW, left, top, row, labelLeft, labelTop;
  };
  // The last row shows which offsets do not scale. With height 33, margin 30 and spacing 6, the
  // left edge is 30 - 4 = 26 and the row is 33 + 4 = 37, so the 4 there is fixed, while the top
  // follows the spacing as 6 / 2 = 3. Its label top, (33 - 20) / 2 = 6.5, goes to the even 6.
  const Case cases[] = {
      // The design sizes: three buttons left-placed.
      {22, 20, 4, 250, 3, tpLeft, 14, 20, 66, 16, 2, 26, 92, 4},
      // Right-placed: the margin from the right edge; one button.
      {22, 20, 4, 250, 1, tpRight, 14, 20, 22, 208, 2, 26, 240, 4},
      // Centred five buttons: (250 - 110) / 2 = 70.
      {22, 20, 4, 250, 5, tpCenter, 13, 20, 110, 70, 2, 26, 190, 4},
      // Centred with a half: (251 - 22) * 0.5 = 114.5 rounds to the even 114; the label (22 - 15) / 2 = 3.5
      // to 4.
      {22, 20, 4, 251, 1, tpCenter, 15, 20, 22, 114, 2, 26, 146, 4},
      // Scaled by 1.5: 33, 30, 6.
      {33, 30, 6, 375, 3, tpLeft, 20, 31, 99, 26, 3, 37, 140, 6},
  };
  for (const Case& c : cases) {
    const TToolbarRowGeometry g =
        ToolbarRowGeometry(c.height, c.margin, c.spacing, c.body, c.buttons, c.placement, c.label);
    SCOPED_TRACE(testing::Message() << "body " << c.body << " buttons " << c.buttons);
    EXPECT_EQ(g.ButtonWidth, c.buttonW);
    // Buttons are square, so the height is checked against the expected width.
    EXPECT_EQ(g.ButtonHeight, c.buttonW);
    EXPECT_EQ(g.ToolbarWidth, c.barW);
    EXPECT_EQ(g.ToolbarLeft, c.left);
    EXPECT_EQ(g.ToolbarTop, c.top);
    EXPECT_EQ(g.RowHeight, c.row);
    EXPECT_EQ(g.LabelLeft, c.labelLeft);
    EXPECT_EQ(g.LabelTop, c.labelTop);
  }
  // Another placement keeps where the toolbar was put.
  EXPECT_EQ(ToolbarRowGeometry(22, 20, 4, 250, 2, 7, 0, 33).ToolbarLeft, 33);
}

TEST(SideFrameRules, ScaledMetricsGrowOnlyAboveOne) {
  EXPECT_EQ(ScaledFrameMetric(22, 1.0), 22);
  // A factor a rounding error above 1 must leave the design size as it is.
  EXPECT_EQ(ScaledFrameMetric(22, 1.0 + 1e-13), 22);
  EXPECT_EQ(ScaledFrameMetric(22, 1.25), 28);  // 27.5 to even
  EXPECT_EQ(ScaledFrameMetric(4, 1.5), 6);
  // Factors below 1 are ignored: 20 * 0.8 would give 16, but the metric stays 20.
  EXPECT_EQ(ScaledFrameMetric(20, 0.8), 20);
}

// The selection is an index, so removing an entry before it must lower it for the same name to
// stay selected. If the selected entry itself goes, index 0 takes over, or -1 once the list is
// empty.
TEST(SideFrameRules, KindListsKeepTheSelectionOnItsName) {
  struct Case {
    std::vector<std::string> items;
    int selected;
    std::string removed;
    std::vector<std::string> after;
    int selectedAfter;
  };
  const Case cases[] = {
      {{"Frequency", "Range"}, 1, "Range", {"Frequency"}, 0},  // the selected one goes: the first
      {{"Frequency", "Range"}, 0, "Range", {"Frequency"}, 0},  // another goes: stays
      {{"Site Coverage", "Node IDs"}, 1, "Site Coverage", {"Node IDs"}, 0},  // same name, new position
      {{"Site Coverage", "Node IDs"}, 1, "Frequency", {"Site Coverage", "Node IDs"}, 1},  // absent
      {{"A", "B", "C"}, -1, "B", {"A", "C"}, -1},  // nothing selected stays so
      {{"A"}, 0, "A", {}, -1},
  };
  for (const Case& c : cases) {
    // RemoveKind changes both the list and the index in place, so each case works on copies of its
    // constant row.
    std::vector<std::string> items = c.items;
    int selected = c.selected;
    RemoveKind(items, selected, c.removed);
    EXPECT_EQ(items, c.after) << c.removed;
    EXPECT_EQ(selected, c.selectedAfter) << c.removed;
  }
  std::vector<std::string> items{"Site Coverage", "Node IDs"};
  // Adding a name already in the list changes nothing, while a new one goes to the end.
  AddKind(items, "Node IDs");
  AddKind(items, "Range");
  EXPECT_EQ(items, (std::vector<std::string>{"Site Coverage", "Node IDs", "Range"}));
}

// A typed number that is in the list selects its own index, however far away. Otherwise the step
// is one place up or down from the current site: at index 1 (site 7), 8 leads to index 2 and 5 to
// index 0, although neither is a listed site.
TEST(SideFrameRules, StepToSiteMovesToTheNeighbourInTheDirectionOfTheChange) {
  const std::vector<int> sites{3, 7, 12};
  struct Case {
    int index, number, expected;
  };
  // The ends hold: 20 typed at the last site stays at index 2, and 1 typed at the first stays at
  // 0.
  const Case cases[] = {{1, 8, 2}, {1, 5, 0},  {1, 7, 1}, {2, 20, 2},
                        {0, 1, 0}, {0, 12, 2}, {2, 3, 0}, {0, 4, 1}};
  for (const Case& c : cases)
    EXPECT_EQ(StepToSiteIndex(sites, c.index, c.number), c.expected) << c.index << " " << c.number;
  // With no sites there is nowhere to step, so the index comes back unchanged.
  EXPECT_EQ(StepToSiteIndex({}, 4, 9), 4);
}

TEST(SideFrameRules, SiteIndexOutOfRange) {
  // The second argument is a count, so with 3 sites the valid indices are 0 to 2.
  EXPECT_NO_THROW(CheckSiteIndex(2, 3));
  struct Case {
    int index;
    const char* message;
  };
  for (const Case& c :
       {Case{3, "invalid site index. Got 3 but max is 3"}, Case{7, "invalid site index. Got 7 but max is 3"},
        Case{-1, "invalid site index. Got -1 but min is 0"}}) {
    try {
      CheckSiteIndex(c.index, 3);
      // Reached only if no exception came, which would otherwise let the case pass unnoticed.
      ADD_FAILURE() << c.index;
    } catch (const EKestError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

TEST(SideFrameRules, ExportTypes) {
  EXPECT_EQ(AncStatesExportTexts(true),
            (std::vector<std::string>{"Current Site Ancestors", "All Site Ancestors", "Changes List"}));
  EXPECT_EQ(AncStatesExportTexts(false), (std::vector<std::string>{"Most Probable", "Current Site Ancestors",
                                                                   "Changes List", "Detailed Text Export"}));
  EXPECT_EQ(AncStatesExportTypeOf("Detailed Text Export"), asetDetailedText);
  EXPECT_EQ(AncStatesExportTypeOf("All Site Ancestors"), asetAllSites);
  // The lookup is case-sensitive: "most probable" differs from the listed "Most Probable" only in
  // its capitals. The inner handler checks the message and throws again, because EXPECT_THROW must
  // still see the exception.
  EXPECT_THROW(
      {
        try {
          AncStatesExportTypeOf("most probable");
        } catch (const EKestError& e) {
          EXPECT_STREQ(e.what(), "Application Error: missing ancestral states export type");
          throw;
        }
      },
      EKestError);
}

// The first argument is the number of matches, the second the ordinal of the focused one. Zero or
// negative counts give no text, a single match leaves out the ordinal, and the count is grouped by
// thousands.
TEST(SideFrameRules, SearchResultsText) {
  EXPECT_EQ(SearchResultsText(0, 0), "");
  EXPECT_EQ(SearchResultsText(-3, 1), "");
  EXPECT_EQ(SearchResultsText(1, 1), "1 match found");
  EXPECT_EQ(SearchResultsText(1500, 7), "Focused on #7 of 1,500 matches found");
  EXPECT_EQ(SearchResultsText(2, 2), "Focused on #2 of 2 matches found");
}

TEST(SubtreeFrameRules, ItemsAndAttributeValues) {
  const TFPBrushStyle fills[] = {bsSolid, bsClear,     bsBDiagonal,  bsFDiagonal,
                                 bsCross, bsDiagCross, bsHorizontal, bsVertical};
  // Checking both directions for each item keeps the two mappings inverse to one another; a style
  // without an item gives -1.
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(BrushStyleOfFillItem(i), fills[i]);
    EXPECT_EQ(FillItemOfBrushStyle(fills[i]), i);
  }
  EXPECT_EQ(FillItemOfBrushStyle(bsImage), -1);
  EXPECT_EQ(LineStyleItemOfPenStyle(psDot), 2);
  EXPECT_EQ(LineStyleItemOfPenStyle(psDashDot), -1);
  EXPECT_EQ(PenStyleOfLineStyleItem(1), psDash);
  const TGraphicAlign aligns[] = {gaRight, gaLeft, gaTop, gaBottom};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(AlignOfImagePositionItem(i), aligns[i]);
    EXPECT_EQ(ImagePositionItemOfAlign(aligns[i]), i);
  }
  // Dashed and dotted lines stay one point wide; widths other than one point force solid lines.
  EXPECT_EQ(WidthItemAfterStyleChange(1, 4), 1);
  EXPECT_EQ(WidthItemAfterStyleChange(2, 7), 1);
  EXPECT_EQ(WidthItemAfterStyleChange(0, 4), 4);
  // Here the width item comes first and the style item second, the reverse of the calls above.
  // Width item 1 is the one-point line, so 0 forces the solid style just as 4 does.
  EXPECT_EQ(StyleItemAfterWidthChange(4, 2), 0);
  EXPECT_EQ(StyleItemAfterWidthChange(0, 1), 0);
  EXPECT_EQ(StyleItemAfterWidthChange(1, 2), 2);
}

// Six taxa, internal nodes 7 to 11 (11 the root): duplications at 7, 9 and 10, speciation at 8.
class GeneDupNavigation : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so marks and focus changed in one test do not
  // reach the next.
  void SetUp() override {
    f.Load(test::Caterpillar(6, 1.0), true);
    for (int i : {7, 9, 10}) f.c.Node(i)->isGeneDup = true;
    f.c.Node(8)->isSpeciation = true;
  }
  test::TFixedControl f;
};

TEST_F(GeneDupNavigation, ForwardWrapsFromTheThirdToTheFirst) {
  f.c.FocusOnNode(9);
  EXPECT_EQ(FocusedEventOrdinal(f.c, tekGeneDup), 2);
  TFoundEvent e = FindEventNode(f.c, tekGeneDup, true);
  EXPECT_TRUE(e.Found);
  EXPECT_EQ(e.Index, 10);
  EXPECT_EQ(e.Ordinal, 3);
  // The search focuses what it finds, so this call goes on from node 10. Node 11 is no
  // duplication, and the search wraps to 7.
  e = FindEventNode(f.c, tekGeneDup, true);
  EXPECT_EQ(e.Index, 7);
  EXPECT_EQ(e.Ordinal, 1);
  EXPECT_TRUE(f.c.NodeFocused);
  EXPECT_EQ(f.c.FocusIndex, 7);
}

TEST_F(GeneDupNavigation, BackwardAndFromNoFocus) {
  TFoundEvent e_;
  e_ = FindEventNode(f.c, tekGeneDup, false);  // nothing focused: from the last node down
  EXPECT_EQ(e_.Index, 10);
  e_ = FindEventNode(f.c, tekGeneDup, false);
  EXPECT_EQ(e_.Index, 9);
  e_ = FindEventNode(f.c, tekGeneDup, false);
  EXPECT_EQ(e_.Index, 7);
  e_ = FindEventNode(f.c, tekGeneDup, false);  // wraps to the last
  EXPECT_EQ(e_.Index, 10);
  f.c.FocusOnNode(11);  // the root: backward starts below it
  // Nodes 10 and 9 are passed over on the way down because they are duplications, not speciations.
  EXPECT_EQ(FindEventNode(f.c, tekSpeciation, false).Index, 8);
  f.c.FocusOnNode(2);  // a tip: its ordinal is 0 and forward starts at the first internal node
  EXPECT_EQ(FocusedEventOrdinal(f.c, tekGeneDup), 0);
  EXPECT_EQ(FindEventNode(f.c, tekGeneDup, true).Index, 7);
}

TEST_F(GeneDupNavigation, NothingOfTheKindClearsTheFocus) {
  // This was the only speciation. The duplication marks stay, so the search has events of the
  // other kind to ignore, and the earlier focus on node 9 must not survive the failure.
  f.c.Node(8)->isSpeciation = false;
  f.c.FocusOnNode(9);
  const TFoundEvent e = FindEventNode(f.c, tekSpeciation, true);
  EXPECT_FALSE(e.Found);
  EXPECT_FALSE(f.c.NodeFocused);
}

}  // namespace
}  // namespace kest
