// Hit tests, focus, find and in-place edits on the five-taxon layout of TreeLayoutTest (rectangular:
// nodes 1..9 at x 300 300 400 400 400 200 300 100 0, y 36 108 180 252 324 72 288 234 153; margins 65, 17).
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "TreeDrawTestUtil.h"
#include "core/KestErrors.h"
#include "support/TestSupport.h"
#include "tree/Calibrations.h"

namespace kest {
namespace {

using test::RecordingUI;
using test::TFixedControl;

// Only canvas points carry these margins; node records, and the FocusPoint checked below, are in
// layout units. The first test asserts that the control has the same margins, so a changed margin
// fails there by name instead of as a row of missed hits.
constexpr int kLeft = 65, kTop = 17;

struct TLaidOut : TFixedControl {
  explicit TLaidOut(const test::TPairTree& t = test::FiveTaxa()) {
    Load(t, true);
    c.BuildTree();
  }
  // The canvas point of a picture point in layout units.
  int X(int lx) const { return lx + kLeft; }
  int Y(int ly) const { return ly + kTop; }
};

TEST(TreeHitTest, NodesBranchesAndNamesUnderTheMouse) {
  TLaidOut f;
  TTreeCustomControl& c = f.c;
  ASSERT_EQ(c.LeftMargin, kLeft);
  ASSERT_EQ(c.TopMargin, kTop);
  // The pick radius around a node grows with the pen: the integer division gives 0 + 7 = 7 for a
  // pen of 1 and 3 + 7 = 10 for a pen of 6. The cases at r - 1 and r pin the comparison as strict,
  // so a point exactly r away misses.
  const int r = c.BranchPen.Width / 2 + 7;
  struct TCase {
    const char* what;
    int x, y;  // canvas point
    int node, branch;
  };
  // Node and branch are separate answers for one point. Node 6 at (200, 72) is also the end of its
  // own branch, so both give 6; a few units to the right the node still answers but the branch has
  // ended. The point r below lies between the rows of A and B, where neither of their branches
  // runs.
  const TCase cases[] = {
      {"on node 6, the end of its branch", f.X(200), f.Y(72), 6, 6},
      {"just inside the node radius", f.X(200 + r - 1), f.Y(72), 6, 0},
      {"on the node radius", f.X(200), f.Y(72 + r), 0, 0},
      {"a tip is never a node", f.X(300), f.Y(36), 0, 1},
      {"middle of A's branch", f.X(250), f.Y(36), 0, 1},
      {"middle of the root's upper branch", f.X(150), f.Y(72), 0, 6},
      {"far from everything", f.X(30), f.Y(330), 0, 0},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.what);
    EXPECT_EQ(c.GetNodeAtPoint(k.x, k.y), k.node);
    EXPECT_EQ(c.GetNodeAtPointByScan(k.x, k.y), k.node);
    EXPECT_EQ(c.GetBranchAtPoint(k.x, k.y), k.branch);
  }
  EXPECT_TRUE(c.FocusOnNodeAtPoint(f.X(200), f.Y(72)));
  EXPECT_TRUE(c.NodeFocused);
  EXPECT_EQ(c.FocusIndex, 6);
  // Canvas (325, 55) less the margins is (260, 38), two units below A's branch at y 36, so a near
  // miss still takes the branch. The focus keeps the point in layout units.
  EXPECT_TRUE(c.FocusOnBranchAtPoint(f.X(260), f.Y(38)));
  EXPECT_EQ(c.FocusIndex, 1);
  EXPECT_EQ(c.FocusPoint, (TTreePoint{260, 38}));
  // A miss is not neutral: it drops the focus left by the call before, index and both flags.
  EXPECT_FALSE(c.FocusOnNodeAtPoint(0, 0));
  EXPECT_EQ(c.FocusIndex, 0);
  EXPECT_FALSE(c.NodeFocused || c.BranchFocused);

  // A name box: borders inclusive.
  const TNode* a = c.Node(1);
  // The box starts at the tip's x, is 6 wider than the stored name width, and reaches 6 above and
  // below the tip's row.
  const int left = f.X(300), right = f.X(300) + a->nameWidth + 6, top = f.Y(36) - 6, bottom = f.Y(36) + 6;
  for (auto [x, y, hit] :
       {std::tuple{left, top, true}, std::tuple{right, bottom, true}, std::tuple{left - 1, f.Y(36), false},
        std::tuple{right + 1, f.Y(36), false}, std::tuple{left + 2, top - 1, false}}) {
    SCOPED_TRACE(testing::Message() << x << "," << y);
    EXPECT_EQ(c.NameHitTest(x, y), hit);
    EXPECT_EQ(c.IsOverLabel(x, y), hit);
    EXPECT_EQ(c.IsOverLabelByScan(x, y), hit);
    // NameHitTest moves the focus to the name it finds, so these two checks depend on the call
    // above having hit.
    if (hit) {
      EXPECT_EQ(c.FocusedNameIndex, 1);
      EXPECT_TRUE(c.NodeFocused);
    }
  }
  // The tolerance is inclusive: 3 units left of the box is near with a tolerance of 3 and not with
  // 2.
  EXPECT_TRUE(c.IsNearLabel(left - 3, f.Y(36), 3));
  EXPECT_FALSE(c.IsNearLabel(left - 3, f.Y(36), 2));
}

TEST(TreeHitTest, NamesAreNotHitInRadialStylesHiddenOrCompressed) {
  const std::vector<std::pair<const char*, std::function<void(TTreeCustomControl&)>>> setups = {
      {"radiation", [](TTreeCustomControl& c) { c.SetTreeStyle(tsRadiation); }},
      {"circle", [](TTreeCustomControl& c) { c.SetTreeStyle(tsCircle); }},
      {"names hidden", [](TTreeCustomControl& c) { c.SetShowOTUName(false); }},
      {"compressed", [](TTreeCustomControl& c) { c.CompressCluster(6); }},
  };
  for (const auto& [what, setup] : setups) {
    SCOPED_TRACE(what);
    TLaidOut f;
    // A point one unit inside A's name box in the plain rectangular layout. Only Left and Top are
    // used.
    const TRect before = {f.X(300) + 1, f.Y(36), 0, 0};
    setup(f.c);
    f.c.BuildTree();
    EXPECT_FALSE(f.c.NameHitTest(before.Left, before.Top));
    bool any = false;
    // A step of 3 cannot jump over a name box, which is 12 units high. The order of the &&
    // matters, since NameHitTest sets the FocusedNameIndex read after it. Only indices up to 2
    // count, because compressing cluster 6 hides just A and B while C, D and E may still be hit.
    for (int x = 0; x < 600 && !any; x += 3)
      for (int y = 0; y < 400 && !any; y += 3)
        any = f.c.IsOverLabel(x, y) && f.c.NameHitTest(x, y) && f.c.FocusedNameIndex <= 2;
    EXPECT_FALSE(any) << "a name of the hidden or radial picture was hit";
  }
}

// The indexed answers equal a walk over every node on points scattered over the picture.
TEST(TreeHitTest, IndexAnswersAsTheScan) {
  for (TTreeStyle style : {tsTraditional, tsRadiation, tsCircle}) {
    TLaidOut f(test::Caterpillar(40, 0.5));
    f.c.SetTreeStyle(style);
    f.c.BuildTree();
    std::mt19937 rng(7);
    // The range runs 20 past zero on the low side, so points off the picture are compared too.
    std::uniform_int_distribution<int> px(-20, f.c.PictureWidth * 4 + 20),
        py(-20, f.c.PictureHeight * 4 + 20);
    int nodeHits = 0, labelHits = 0, branchHits = 0;
    for (int k = 0; k < 4000; ++k) {
      const int x = px(rng), y = py(rng);
      const int n = f.c.GetNodeAtPoint(x, y);
      // An ASSERT ends the test at the first difference and prints the point, where EXPECT could
      // repeat the failure thousands of times.
      ASSERT_EQ(n, f.c.GetNodeAtPointByScan(x, y)) << x << "," << y;
      ASSERT_EQ(f.c.IsOverLabel(x, y), f.c.IsOverLabelByScan(x, y)) << x << "," << y;
      ASSERT_EQ(f.c.GetBranchAtPoint(x, y), f.c.GetBranchAtPointByScan(x, y)) << x << "," << y;
      branchHits += f.c.GetBranchAtPoint(x, y) > 0;
      nodeHits += n > 0;
      labelHits += f.c.IsOverLabel(x, y);
    }
    // Names are not hit in the radial styles, so label hits can be demanded only here. These
    // counts keep the comparison from passing on points that all miss.
    if (style == tsTraditional) EXPECT_GT(labelHits, 0);
    EXPECT_GT(branchHits, 0);
    // Exact node points, so that every style is tried on hits too.
    for (int i = 41; i <= 79; ++i) {
      const TNode* v = f.c.Node(i);
      const int x = v->x + f.c.LeftMargin, y = v->y + f.c.TopMargin;
      ASSERT_EQ(f.c.GetNodeAtPoint(x, y), f.c.GetNodeAtPointByScan(x, y));
      nodeHits += f.c.GetNodeAtPoint(x, y) > 0;
    }
    EXPECT_GT(nodeHits, 0);
  }
}

// n tips joined at random (fixed seed), lengths 0.05 .. 0.5.
test::TPairTree ScatteredJoins(int n, unsigned seed) {
  // Tips are numbered 0 to n - 1 and the k-th join becomes n + k. With n = 3 the first pair makes
  // 3, and the second joins 3 with the tip left over. The standard does not fix the results of
  // std::shuffle or the distributions, so another library may build another tree from the same
  // seed; use this only where both answers come from the same run.
  test::TPairTree t;
  std::mt19937 rng(seed);
  std::vector<int> open;
  for (int i = 0; i < n; ++i) {
    t.names.push_back("t" + std::to_string(i + 1));
    open.push_back(i);
  }
  for (int k = 0; k < n - 1; ++k) {
    std::shuffle(open.begin(), open.end(), rng);
    const int a = open.back();
    open.pop_back();
    const int b = open.back();
    // The new cluster takes the place of its second child, so the list shrinks by one each round
    // and ends with the root alone.
    open.back() = n + k;
    t.pairs.push_back({a, b});
  }
  std::uniform_real_distribution<double> len(0.05, 0.5);
  // One length for each node but the root: 2n - 1 nodes, so 598 lengths for 300 tips.
  for (int j = 0; j < 2 * n - 2; ++j) t.blens.push_back(len(rng));
  return t;
}

// Straight branches (radiation, circle, slanted) are looked up through the index: the same answers as the
// walk over every node, on points scattered over the picture and on every branch's middle, while each
// query tests only the few branches near the point.
TEST(TreeHitTest, StraightBranchesAnswerAsTheScanFromTheIndex) {
  struct TCase {
    const char* what;
    TTreeStyle style;
    TBranchStyle branches;
    int penWidth;
  };
  const TCase cases[] = {
      {"radiation", tsRadiation, bsRectangular, 1},
      {"radiation, wide pen", tsRadiation, bsRectangular, 6},
      {"circle", tsCircle, bsRectangular, 1},
      {"slanted", tsTraditional, bsStraight, 1},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.what);
    TLaidOut f(ScatteredJoins(300, 11));
    TTreeCustomControl& c = f.c;
    c.SetTreeStyle(k.style);
    c.BranchStyle = k.branches;
    c.BranchPen.Width = k.penWidth;
    c.BuildTree();
    const int nodes = c.GetNoOfNodes();
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> px(-20, c.PictureWidth * 4 + 20), py(-20, c.PictureHeight * 4 + 20);
    std::vector<std::pair<int, int>> points;
    for (int n = 0; n < 3000; ++n) points.push_back({px(rng), py(rng)});
    for (int i = 1; i <= nodes; ++i) {
      const TNode* v = c.Node(i);
      // The root has no ancestor and so no branch with a middle.
      if (!v->anc) continue;
      points.push_back({(v->x + v->anc->x) / 2 + c.LeftMargin, (v->y + v->anc->y) / 2 + c.TopMargin});
    }
    int hits = 0, tests = 0, queries = 0;
    for (auto [x, y] : points) {
      const int indexed = c.GetBranchAtPoint(x, y);
      // Read before the scan below runs, so that the count belongs to the indexed query.
      tests += c.BranchTestsOfLastHit();
      ++queries;
      ASSERT_EQ(indexed, c.GetBranchAtPointByScan(x, y)) << x << "," << y;
      hits += indexed > 0;
    }
    EXPECT_GT(hits, nodes / 2);
    // With 599 nodes and 3000 + 598 queries the bound is 215520 tests, under 60 a query on
    // average, where a full walk would look at all 599 nodes.
    EXPECT_LT(tests, queries * nodes / 10) << "the index leaves a few branches per query";
  }
}

TEST(TreeHitTest, ScrollPositionIsAddedToCanvasPoints) {
  TLaidOut f;
  f.c.SetScrollPos(100, 50);
  // Node 6 stands at canvas (265, 89), so after the scroll it is found at (165, 39). The unshifted
  // point now means layout (300, 122), where no node lies.
  EXPECT_EQ(f.c.GetNodeAtPoint(f.X(200) - 100, f.Y(72) - 50), 6);
  EXPECT_EQ(f.c.GetNodeAtPoint(f.X(200), f.Y(72)), 0);
}

TEST(TreeHitTest, CommonAncestors) {
  TLaidOut f;
  TTreeCustomControl& c = f.c;
  // A node paired with itself gives its ancestor, not itself, and the root has none, hence -1.
  // FindMrcaOfTaxa differs: a single taxon gives its own tip, 3 for C.
  EXPECT_EQ(c.FindMrca(6, 6), 9);
  EXPECT_EQ(c.FindMrca(1, 1), 6);
  EXPECT_EQ(c.FindMrca(1, 2), 6);
  EXPECT_EQ(c.FindMrca(4, 3), 8);
  EXPECT_EQ(c.FindMrca(9, 9), -1);
  // Names match without regard to case, and FindMrcaOfTaxa also trims blanks. An unknown name
  // gives -1 here but throws there, with the name in the message.
  EXPECT_EQ(c.FindMrcaOfNames("a", "E"), 9);
  EXPECT_EQ(c.FindMrcaOfNames("A", "nobody"), -1);
  EXPECT_EQ(c.FindMrcaOfTaxa({"C"}), 3);
  EXPECT_EQ(c.FindMrcaOfTaxa({" D", "E "}), 7);
  EXPECT_EQ(c.FindMrcaOfTaxa({"C", "D"}), 8);
  try {
    c.FindMrcaOfTaxa({"A", "Zed"});
    ADD_FAILURE() << "no error";
  } catch (const EKestError& e) {
    EXPECT_STREQ(e.what(), "failed to find Zed in the tree");
  }
  TCalibrationTime calibration(false);
  calibration.TaxonA = "D";
  calibration.TaxonB = "c";
  EXPECT_EQ(c.FindMrcaOfCalibration(calibration), 8);
  calibration.TaxonB.clear();
  EXPECT_THROW(c.FindMrcaOfCalibration(calibration), EKestError);
  int first = 0, last = 0;
  EXPECT_TRUE(c.GetClusterEdgeTips(8, first, last));
  EXPECT_EQ(first, 3);
  EXPECT_EQ(last, 5);
}

test::TPairTree Primates() {
  test::TPairTree t = test::FiveTaxa();
  t.names = {"Homo sapiens", "Pan homo", "Gorilla", "Mus musculus domesticus extra", "Rattus"};
  return t;
}

TEST(TreeHitTest, FindTaxaAndFocusedLabel) {
  TLaidOut f(Primates());
  TTreeCustomControl& c = f.c;
  // The recorder is shared between tests; without clearing it, the check for an empty log below
  // could see older messages.
  RecordingUI().Clear();
  int at = 0;
  EXPECT_EQ(c.FindTaxonName("homo", false, at, true, true), 1);
  EXPECT_EQ(c.FocusIndex, 1);
  EXPECT_EQ(c.LastFoundIndex, 1);
  EXPECT_TRUE(c.Node(1)->highlighted);
  EXPECT_FALSE(c.Node(2)->highlighted);
  // Two matches are returned while `at` holds 1, the first tip found. The calls depend on their
  // order: the next one passes false to go on from `at` and moves to tip 2, and the one after
  // finds nothing, reports it and leaves the focus there.
  EXPECT_EQ(c.FindTaxonName("homo", true, at, true, true), 2);
  EXPECT_EQ(at, 1);
  EXPECT_TRUE(c.Node(2)->highlighted);
  EXPECT_EQ(c.Node(2)->highlightColor, 0xFF00FFu);
  EXPECT_EQ(c.FindTaxonName("homo", true, at, false, true), 2);
  EXPECT_EQ(at, 2);
  EXPECT_EQ(c.FocusIndex, 2);
  EXPECT_TRUE(RecordingUI().Log().empty());
  EXPECT_EQ(c.FindTaxonName("homo", true, at, false, true), -1);
  EXPECT_EQ(RecordingUI().LastText(), "No more matches found for \"homo\" among tip labels");
  EXPECT_EQ(c.FocusIndex, 2);
  EXPECT_EQ(c.FindTaxonName("zebra", true, at, true, true), 0);
  EXPECT_EQ(RecordingUI().LastText(), "Search query \"zebra\" not found among tip labels");
  // An empty query finds nothing but still removes the highlights of the last search.
  EXPECT_EQ(c.FindTaxonName("", true, at, true, true), -1);
  EXPECT_FALSE(c.Node(1)->highlighted);

  // The cluster from Homo sapiens to the long mouse name: node 8 holds Gorilla..Rattus, so take the root.
  c.FocusOnNode(9);
  std::string label;
  c.GetFocusedNodeLabel(true, label);
  EXPECT_EQ(label, "Homo_sapiens-Rattus");
  c.FocusOnBranch(6);
  c.GetFocusedNodeLabel(false, label);
  EXPECT_EQ(label, "");
  c.ClearFocus();
  c.GetFocusedNodeLabel(true, label);
  EXPECT_EQ(label, "");
}

TEST(TreeHitTest, FocusedLabelCutsEachNameAndJoinsThem) {
  test::TPairTree t = Primates();
  t.names = {"Homo sapiens", "Pan", "Gorilla", "Rattus", "Mus musculus domesticus extra"};
  TLaidOut f(t);
  f.c.FocusOnNode(9);
  std::string label;
  f.c.GetFocusedNodeLabel(true, label);
  // Each name is cut to 20 characters before joining, blanks becoming underscores:
  // "Mus_musculus_domesti" is exactly 20, while "Homo_sapiens" fits whole. A label set on the node
  // itself replaces the joined one.
  EXPECT_EQ(label, "Homo_sapiens-Mus_musculus_domesti");
  f.c.SetInternalNodeLabel(9, "Mammals");
  f.c.GetFocusedNodeLabel(true, label);
  EXPECT_EQ(label, "Mammals");
}

TEST(TreeHitTest, NodeTableWithAndWithoutLengths) {
  TLaidOut lengths;
  // One row per inner node in index order, so element 1 is node 6. Tips appear by name and inner
  // nodes by number.
  EXPECT_EQ(lengths.c.GetNodeTable(),
            (std::vector<std::string>{
                "AncId, Desc1, Desc2, Branch Length 1, Branch Length 2",
                "6, A, B, 1.0000000000, 1.0000000000", "7, D, E, 1.0000000000, 1.0000000000",
                "8, C, 7, 3.0000000000, 2.0000000000", "9, 6, 8, 2.0000000000, 1.0000000000"}));
  test::TPairTree t = test::FiveTaxa();
  t.blens = {0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1};
  TLaidOut tenth(t);
  EXPECT_EQ(tenth.c.GetNodeTable()[1], "6, A, B, 0.1000000000, 0.1000000000");
  {
    // The table's columns are parted by commas: a decimal comma of the user's locale would split lengths.
    test::TGermanNumbers german;
    // The check runs only where the German locale could be set.
    if (german.Active()) EXPECT_EQ(tenth.c.GetNodeTable()[1], "6, A, B, 0.1000000000, 0.1000000000");
  }
  t.blens.clear();
  TLaidOut none(t);
  EXPECT_EQ(none.c.GetNodeTable(),
            (std::vector<std::string>{"AncId, Desc1, Desc2", "6, A, B", "7, D, E", "8, C, 7", "9, 6, 8"}));
}

TEST(TreeHitTest, BranchValuesStrictBordersAndEdits) {
  TLaidOut f;
  TTreeCustomControl& c = f.c;
  c.SetShowBLen(true);
  c.EditValuesAllowed = true;
  c.BuildTree();
  const TRect r = c.BranchLengthLabelRect(3);
  ASSERT_GT(r.Right, r.Left);
  // Value labels exclude their borders, unlike name boxes: a point on the left or top edge misses,
  // one unit inside both hits.
  EXPECT_EQ(c.BranchLengthLabelAt(r.Left, (r.Top + r.Bottom) / 2), 0);
  EXPECT_EQ(c.BranchLengthLabelAt((r.Left + r.Right) / 2, r.Top), 0);
  EXPECT_EQ(c.BranchLengthLabelAt(r.Left + 1, r.Top + 1), 3);
  EXPECT_FALSE(c.IsOverLabel(r.Left, r.Top + 1));
  EXPECT_TRUE(c.IsOverLabel(r.Left + 1, r.Top + 1));
  c.EditValuesAllowed = false;  // no layout in between: the index follows the switch
  EXPECT_FALSE(c.IsOverLabel(r.Left + 1, r.Top + 1));
  c.EditValuesAllowed = true;
  EXPECT_FALSE(c.BranchValueHitTest(0, 0));
  ASSERT_TRUE(c.BranchValueHitTest(r.Left + 1, r.Top + 1));
  EXPECT_EQ(c.ValueIndex, 3);
  TTreeCustomControl::TEditorPlace place;
  ASSERT_TRUE(c.GetValueEditorPlace(place));
  EXPECT_EQ(place.Text, "3.0");
  // Text that is no number leaves the length at 3 but still ends the edit and drops the focus, so
  // each further edit needs a new hit first.
  c.EndValueEdit("abc");
  EXPECT_DOUBLE_EQ(c.Node(3)->blen, 3);
  EXPECT_EQ(c.FocusIndex, 0);
  ASSERT_TRUE(c.BranchValueHitTest(r.Left + 1, r.Top + 1));
  c.EndValueEdit("0.5");
  EXPECT_DOUBLE_EQ(c.Node(3)->blen, 0.5);
  EXPECT_DOUBLE_EQ(c.Node(3)->downDistance, 0.5);
  // Both shown: the length is edited.
  c.ShowDivergenceTimes = true;
  ASSERT_TRUE(c.BranchValueHitTest(r.Left + 1, r.Top + 1));
  c.EndValueEdit("0.25");
  EXPECT_DOUBLE_EQ(c.Node(3)->blen, 0.25);
}

TEST(TreeHitTest, NameEditorPlaceAndCommit) {
  TLaidOut f;
  TTreeCustomControl& c = f.c;
  c.SetVisibleRect({0, 0, 400, 400});
  ASSERT_TRUE(c.NameHitTest(f.X(300) + 2, f.Y(36)));
  TTreeCustomControl::TEditorPlace place;
  ASSERT_TRUE(c.GetNameEditorPlace(place));
  EXPECT_EQ(place.Text, "A");
  EXPECT_EQ(place.Rect.Left, f.X(300) + 6);
  EXPECT_EQ(place.Rect.Top, f.Y(36) - 6);
  // The editor grows with its text up to the view's right edge.
  int left = 0;
  // The text is far wider than the space left, so the width stops at 400 - 371 = 29.
  EXPECT_EQ(c.EditorGrowWidth(place, std::string(100, 'x'), left, false), 400 - place.Rect.Left);
  c.EditNamesAllowed = false;
  EXPECT_FALSE(c.GetNameEditorPlace(place));
  c.EditNamesAllowed = true;
  // The commit goes to the name focused by NameHitTest above, then clears that focus.
  c.EndNameEdit("Alpha");
  EXPECT_EQ(c.Node(1)->name, "Alpha");
  EXPECT_EQ(c.Node(1)->nameWidth, 6 * 6);
  EXPECT_EQ(c.FocusIndex, 0);
  EXPECT_TRUE(c.NamesAreChanged);
  // The index follows the new width.
  EXPECT_TRUE(c.IsOverLabel(f.X(300) + 6 * 6, f.Y(36)));
}

TEST(TreeHitTest, NamePositionAndScrollToTaxon) {
  TLaidOut f;
  TTreeCustomControl& c = f.c;
  // The rectangle has no size; it marks the name's top left corner, (471, 263) for D. Index 0
  // gives an empty one.
  EXPECT_EQ(c.GetNamePosition(4), (TRect{f.X(400) + 6, f.Y(252) - 6, f.X(400) + 6, f.Y(252) - 6}));
  EXPECT_EQ(c.GetNamePosition(0), TRect{});
  std::vector<std::pair<int, int>> asked;
  c.OnScrollRequest = [&](int x, int y) { asked.emplace_back(x, y); };
  c.SetVisibleRect({0, 0, 500, 100});
  // D's top at 263 lies below a view 100 high, so a scroll is asked for; x stays 0 because 471 is
  // within the 500 shown. A, at 47, is in view already and an unknown name has no place, so
  // neither asks.
  c.ScrollToTaxon("D");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], std::make_pair(0, f.Y(252) - 6));
  c.ScrollToTaxon("A");
  c.ScrollToTaxon("nobody");
  EXPECT_EQ(asked.size(), 1u);
}

}  // namespace
}  // namespace kest
