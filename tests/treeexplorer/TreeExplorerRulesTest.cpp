/*
 * Pins down the explorer's display rules as pure functions: which tabs appear, how large the tree
 * is drawn and which session name is proposed. Each function gets all its facts as arguments, so
 * the tests share no state and can run in any order. Most expectations sit in tables whose row
 * name is printed on failure.
 */
#include <gtest/gtest.h>

#include "treeexplorer/TreeExplorerRules.h"

namespace kest {
namespace {

TEST(TreeExplorerRules, TabsFollowWhatTheBoxesHold) {
  using V = std::vector<TTreeTabKind>;
  // A single original tree gets no tabs at all. When the second and third flags are both set,
  // ttkBootstrap is shown and the consensus tab is not; the last flag leaves ttkDivTimes alone.
  const struct {
    const char* name;
    TTreeTabsFacts facts;
    V tabs;
  } cases[] = {
      {"one original tree", {true, false, false, false, false}, {}},
      {"bootstrap consensus", {true, false, true, false, false}, {ttkOriginal, ttkBootstrapConsensus}},
      {"bootstrap trees", {true, true, true, false, false}, {ttkOriginal, ttkBootstrap}},
      {"consensus only", {false, false, true, false, false}, {ttkConsensus, ttkBootstrapConsensus}},
      {"time tree", {true, false, false, true, false}, {ttkOriginal, ttkVaduzaze}},
      {"time tree and bootstrap", {true, true, false, true, false}, {ttkOriginal, ttkBootstrap, ttkVaduzaze}},
      {"divergence times", {true, false, false, false, true}, {ttkDivTimes}},
  };
  for (const auto& c : cases) EXPECT_EQ(TreeTabsFor(c.facts), c.tabs) << c.name;
  EXPECT_STREQ(TreeTabCaption(ttkBootstrapConsensus), "Bootstrap Consensus Tree");
  EXPECT_STREQ(TreeTabCaption(ttkDivTimes), "Divergence Times");
}

TEST(TreeExplorerRules, NumbersOfTheDisplay) {
  for (const auto& [mean, decimals] :
       std::vector<std::pair<double, int>>{{0.05, 5}, {2.5, 4}, {15, 3}, {1e-13, 0}, {0, 0}, {-1, 0}})
    EXPECT_EQ(BLenDecimalsForMean(mean), decimals) << mean;
  // n, tab height and width, drawn height and width, tree height, top margin, scale, scroll bar, left margin,
  // longest name, current pixels per taxon.
  const struct {
    const char* name;
    int32_t n, H, W, dh, dw, th, current;
    // A TreeWidth of 0 stands for no new width. For ten taxa (600 - 20 - 30) / 10 is 55 and the
    // expected value is the next even number, 56; for three taxa 183 becomes 184 in the same way.
    TAutoSize expected;
  } sizes[] = {
      {"1500 taxa larger than the view", 1500, 500, 1000, 40000, 1200, 40000, 10, {24, 0}},
      {"1500 taxa that fit", 1500, 500, 1000, 400, 600, 400, 10, {24, 485}},
      {"few taxa: the height fills the view", 10, 600, 1000, 300, 300, 100, 30, {56, 485}},
      {"a narrow view keeps the width", 10, 600, 800, 300, 300, 100, 30, {56, 0}},
      {"more than 100 per taxon stays", 3, 600, 1000, 300, 300, 100, 30, {184, 485}},
      {"never below 24", 200, 600, 1000, 300, 300, 100, 10, {24, 485}},
  };
  for (const auto& s : sizes) {
    const TAutoSize r = AutoSizeFor(s.n, s.H, s.W, s.dh, s.dw, s.th, 20, 30, 15, 20, 465, s.current);
    EXPECT_EQ(r.PixelsPerOTU, s.expected.PixelsPerOTU) << s.name;
    EXPECT_EQ(r.TreeWidth, s.expected.TreeWidth) << s.name;
  }
  // With 12 as the second argument, a first argument of 20 doubles it, 30 gives one and a half
  // times and 41 leaves it. The third argument is a lower limit, which lifts 18 to 30.
  EXPECT_EQ(SubtreePixelsPerTaxon(30, 12, 10), 18);
  EXPECT_EQ(SubtreePixelsPerTaxon(30, 12, 30), 30);
  EXPECT_EQ(SubtreePixelsPerTaxon(41, 12, 0), 12);
  EXPECT_EQ(SubtreePixelsPerTaxon(20, 12, 0), 24);
  EXPECT_EQ(SubtreeCaption("Kest: TreeExplorer (a.nwk)"), "Kest: TreeExplorer (a.nwk-subtree)");
}

TEST(TreeExplorerRules, ProposedSessionNames) {
  // An existing session keeps its folder and only changes extension. Names taken from the other
  // files lose their folder.
  EXPECT_EQ(ProposedSessionFileName("/d/s.kts", "/e/data.kdsx", "", ""), "/d/s.ktsx");
  EXPECT_EQ(ProposedSessionFileName("", "/e/data.kdsx", "/f/main.fas", ""), "data.ktsx");
  EXPECT_EQ(ProposedSessionFileName("", "", "/f/main.fas", "/g/u.nwk"), "main.ktsx");
  EXPECT_EQ(ProposedSessionFileName("", "", "", "/g/u.nwk"), "u.ktsx");
  EXPECT_EQ(ProposedSessionFileName("", "", "", ""), "KEST_tree_session.ktsx");
}

}  // namespace
}  // namespace kest
