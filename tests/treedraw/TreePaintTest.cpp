// The tree painter drawn into a recording renderer: branch geometry, culling, labels, markers and scales.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <set>

#include "RecordingRenderer.h"
#include "TreeDrawTestUtil.h"
#include "core/KestErrors.h"
#include "support/TestSupport.h"
#include "tree/TreeList.h"
#include "treedraw/TreeBox.h"

namespace kest {
namespace {

using test::TFixedControl;
using test::TRecordingRenderer;

// Colours hold blue in the high byte and red in the low one, the reverse of the #RRGGBB order that
// the SVG output uses.
constexpr TColor kBlue = 0xFF0000, kRed = 0x0000FF, kWhite = 0xFFFFFF;

// Installs a recorder as the bitmap renderer. The control takes ownership, so the returned
// reference is good only while the control keeps that renderer. The recorder is given the
// control's own draw state, from which it can note pen, brush and font at each call.
TRecordingRenderer& Record(TTreeCustomControl& c) {
  auto r = std::make_unique<TRecordingRenderer>(&c.DrawState());
  TRecordingRenderer& ref = *r;
  c.SetRenderer(dtBitmap, std::move(r));
  return ref;
}

// Node coordinates leave out the margins while recorded calls include them, so expectations about
// drawn points go through this shift. It needs a finished layout, as it reads both the node and
// the margins.
TRenderPoint Pt(const TTreeCustomControl& c, const TNode* v) {
  return {v->x + c.LeftMargin, v->y + c.TopMargin};
}

// Cherries (t1,t2),(t3,t4)... joined one after the other, so that each tip's ancestor sits next to it.
test::TPairTree Cherries(int n) {
  // Pairs are written with indices from 0: tips are 0 to n - 1, and the node made by pair p is n +
  // p.
  test::TPairTree t;
  for (int i = 0; i < n; ++i) t.names.push_back("t" + std::to_string(i + 1));
  const int pairs = n / 2;
  for (int k = 0; k < pairs; ++k) t.pairs.push_back({2 * k, 2 * k + 1});
  int last = n;  // first cherry, internal node index n + 0
  // Chains the cherries into one backbone. For n = 4 the cherries are nodes 4 and 5, the pair {4,
  // 5} is added third, and last becomes 4 + 3 - 1 = 6. For n = 5 the left-over tip 4 is then
  // joined to 6.
  for (int k = 1; k < pairs; ++k) {
    t.pairs.push_back({last, n + k});
    last = n + static_cast<int>(t.pairs.size()) - 1;
  }
  if (n % 2) t.pairs.push_back({last, n - 1});  // an odd tip joins last
  // A rooted binary tree of n tips has 2n - 1 nodes, and each one but the root has a branch
  // length.
  t.blens.assign(static_cast<size_t>(2 * n - 2), 1.0);
  return t;
}

int NamesDrawn(const TRecordingRenderer& r) {
  // Tip labels are drawn with a leading blank, so the prefix " t" picks out the names made by
  // Cherries and passes over scale figures and other texts.
  int k = 0;
  for (const auto& call : r.Of("text"))
    if (call.text.rfind(" t", 0) == 0) ++k;
  return k;
}

TEST(TreePaint, DrawingTargetsAndSizeCheck) {
  TFixedControl f;
  EXPECT_THROW(
      {
        try {
          // The inner handler checks the message and then rethrows, so that EXPECT_THROW can still
          // check the type.
          f.c.SetDrawingTarget(4);
        } catch (const EKestError& e) {
          EXPECT_STREQ(e.what(), "invalid tree drawing target");
          throw;
        }
      },
      EKestError);
  // The refused call must leave the former target in place.
  EXPECT_EQ(f.c.DrawingTarget(), dtBitmap);
  f.c.SetDrawingTarget(dtSvg);
  EXPECT_EQ(f.c.DrawingTarget(), dtSvg);
  EXPECT_NE(dynamic_cast<TSvgTreeRenderer*>(&f.c.Renderer()), nullptr);

  // Sizes the platform refuses, checked without allocating.
  auto refuse = [](int64_t, int64_t) { return false; };
  // With the platform refusing, the code returned depends on the size: sides of 5000, 30000 and
  // 40000 give 7, 5 and 3. An accepted size gives 0, and the two larger sides below raise an error
  // instead of returning a code.
  struct {
    int64_t side;
    int code;
  } const sizes[] = {{5000, 7}, {30000, 5}, {40000, 3}};
  for (const auto& s : sizes)
    EXPECT_EQ(TTreeCustomControl::CheckImageSize(s.side, s.side, refuse), s.code) << s.side;
  EXPECT_EQ(TTreeCustomControl::CheckImageSize(100, 100, [](int64_t, int64_t) { return true; }), 0);
  for (int64_t side : {50000, 70000}) {
    try {
      TTreeCustomControl::CheckImageSize(side, side, refuse);
      // Reached only if the call returned normally, which would otherwise let the case pass
      // unnoticed.
      ADD_FAILURE() << side;
    } catch (const EKestError& e) {
      EXPECT_STREQ(e.what(), "The memory required to draw the image exceeds the 2GB image limit");
    }
  }
}

TEST(TreePaint, CurvedBranchPointCounts) {
  TFixedControl f;
  f.Load(test::FiveTaxa(), true);
  f.c.BranchStyle = bsCurved;
  // The tree is made this wide so that some branches exceed 1791 units and reach the upper limit
  // on curve pieces. Relayout has to follow, since the expectations are computed from the node
  // positions.
  f.c.SetTreeWidth(6000);
  f.c.Relayout();
  auto& r = Record(f.c);
  f.c.DrawTree();
  int long601 = 0;
  for (int i = 1; i <= f.c.GetNoOfNodes(); ++i) {
    TNode* v = f.c.Node(i);
    if (v == f.c.Root) continue;
    const TRenderPoint a = Pt(f.c, v->anc), b = Pt(f.c, v);
    const int dx = v->x - v->anc->x;
    const auto bez = r.Of("bezier");
    auto it = std::find_if(bez.begin(), bez.end(),
                           [&](const auto& c) { return c.points.front() == a && c.points.back() == b; });
    // A branch with less than 8 units of run or rise is expected as a plain line, so no Bezier may
    // join its two ends.
    if (dx < 8 || std::abs(v->y - v->anc->y) < 8) {
      EXPECT_EQ(it, bez.end()) << "node " << i << " is drawn straight";
      continue;
    }
    ASSERT_NE(it, bez.end()) << "node " << i;
    // One cubic piece per 9 units of run, rounded up and held between 3 and 200. Neighbouring
    // pieces share an end point, hence 3n + 1 points: a run of 100 gives 12 pieces and 37 points.
    const int n = std::clamp(static_cast<int>(std::ceil(dx / 9.0)), 3, 200);
    EXPECT_EQ(static_cast<int>(it->points.size()), 3 * n + 1) << "node " << i;
    // 1791 is 9 * 199, so a longer run needs at least 200 pieces and meets the limit: 3 * 200 + 1
    // = 601 points.
    if (dx > 1791) {
      EXPECT_EQ(it->points.size(), 601u);
      ++long601;
    }
    // The curve leaves the ancestor level and arrives level with the node.
    EXPECT_EQ(it->points[1].y, a.y);
    // The second-last point is the last piece's inner control point. Its sharing the node's y is
    // what makes the curve end horizontally.
    EXPECT_EQ(it->points[it->points.size() - 2].y, b.y);
  }
  // Makes sure that the limit was really exercised, since the check inside the loop is skipped for
  // shorter branches.
  EXPECT_GT(long601, 0);
}

TEST(TreePaint, LabelsOfLargeTreesAreCulledOutsideTheView) {
  // The two sizes lie on either side of the limit at which culling starts.
  for (int n : {499, 500}) {
    TFixedControl f;
    f.Load(Cherries(n), true);
    auto& r = Record(f.c);
    // The first tip of a cherry 201 units below the view's bottom, its ancestor further down.
    const TNode* probe = f.c.Node(n / 2 + 1);
    // Labels are kept up to 200 units below the view, so 201 puts the probe one unit beyond that
    // band. Its ancestor is lower still and cannot bring it back.
    const int bottom = probe->y - 201;
    f.c.SetVisibleRect({0, 0, 2000, bottom});
    f.c.DrawTree();
    const int drawn = NamesDrawn(r);
    const bool probeDrawn = r.Text(" " + probe->name) != nullptr;
    // The smaller tree draws the probe's label too, although it lies outside the same kind of
    // view.
    if (n < 500) {
      EXPECT_EQ(drawn, n) << "every label of a tree below 500 tips";
      EXPECT_TRUE(probeDrawn);
    } else {
      EXPECT_FALSE(probeDrawn);
      EXPECT_TRUE(r.Text(" " + f.c.Node(n / 2 - 1)->name) != nullptr) << "129 units below the view";
      int expected = 0;
      for (int i = 1; i <= n; ++i) {
        const TNode* t = f.c.Node(i);
        // A label is expected if either its tip or the tip's ancestor lies within the band. A
        // second tip of a cherry just past the edge can therefore still be drawn because of its
        // ancestor. The view starts at 0, so only the bottom edge matters here.
        if (t->y <= bottom + 200 || t->anc->y <= bottom + 200) ++expected;
      }
      EXPECT_EQ(drawn, expected);
      // The recorder keeps adding calls, so the culled pass has to be dropped before the second
      // one is counted.
      r.calls.clear();
      f.c.SetWholePicture(true);
      f.c.DrawTree();
      EXPECT_EQ(NamesDrawn(r), n) << "the whole picture draws every label";
    }
  }
}

TEST(TreePaint, SupportRangesAndBranchLengthColours) {
  TFixedControl f;
  auto t = test::FiveTaxa();
  t.stats.assign(8, 50);
  // Lengths go by node number less one: node 2 gets the zero length, node 3 gets 3 and node 4 the
  // negative one.
  t.blens = {1, 0, 3, -0.5, 1, 2, 2, 1};
  f.Load(t, true);
  f.c.SetShowStats(false);
  f.c.SetShowStatsRange(true);
  // Nodes 6, 7, 8: 95 +- 7.4 and 100 +- 0.3, and one without a deviation.
  struct {
    int node, stats;
    double sd;
    const char* text;
  } const cases[] = {{6, 95, 7.4, "88-100"}, {7, 100, 0.3, "100"}, {8, 60, 0, "60"}};
  // The range is support minus and plus the deviation, rounded and held at 100: 95 - 7.4 = 87.6
  // gives 88, and 102.4 becomes 100. When both ends round to the same figure, as 99.7 and 100.3
  // do, a single number is written; a deviation of 0 does the same.
  for (const auto& k : cases) {
    f.c.Node(k.node)->stats = k.stats;
    f.c.Node(k.node)->stdDev = k.sd;
  }
  f.c.SetShowBLen(true);
  // Two decimals fix the exact strings searched for below, such as "0.00" for the zero length.
  f.c.BLenDecimals = 2;
  auto& r = Record(f.c);
  f.c.DrawTree();
  for (const auto& k : cases) EXPECT_NE(r.Text(k.text), nullptr) << k.text;
  // Branch lengths: zero in the grey text colour, negative in blue, others in the font's colour.
  ASSERT_NE(r.Text("0.00"), nullptr);
  EXPECT_EQ(r.Text("0.00")->font.Color, clGrayText);
  ASSERT_NE(r.Text("-0.50"), nullptr);
  EXPECT_EQ(r.Text("-0.50")->font.Color, kBlue);
  ASSERT_NE(r.Text("3.00"), nullptr);
  EXPECT_EQ(r.Text("3.00")->font.Color, f.c.BLenFont.Color);
  // The default cut-off hides nothing, negative lengths included, and says so (the shortest branch);
  // "Hide if Shorter Than 0" hides the negative length and keeps the zero one.
  EXPECT_LE(f.c.BLenCutoff(), f.c.GetMinBranchLength());
  f.c.SetBLenCutoff(0);
  // The cut-off is now 0 and the shortest branch is -0.5. A branch is hidden when its length is
  // below the cut-off, not when it equals it, so the zero length stays.
  EXPECT_GT(f.c.BLenCutoff(), f.c.GetMinBranchLength()) << "the box shows hiding on";
  r.calls.clear();
  f.c.DrawTree();
  EXPECT_EQ(r.Text("-0.50"), nullptr);
  EXPECT_NE(r.Text("0.00"), nullptr);
  EXPECT_NE(r.Text("3.00"), nullptr);
  // Switched off again, the cut-off goes back to the shortest branch, below zero.
  f.c.SetBLenCutoff(f.c.GetMinBranchLength());
  // Old calls must go first, or the "-0.50" from an earlier pass could satisfy the check.
  r.calls.clear();
  f.c.DrawTree();
  EXPECT_NE(r.Text("-0.50"), nullptr);
}

// IQ-TREE's branch labels of two supports ("80.3/79", tests/data/newick/iqtree) are shown as written, not as
// the first support rounded.
TEST(TreePaint, SupportsJoinedInALabelAreShownAsWritten) {
  TFixedMetricCanvas canvas(6, 12);
  TTreeBox box(0, &canvas);
  auto list = std::make_unique<TTreeList>();
  ASSERT_TRUE(list->ImportFromNewickFile(test::DataPath("newick/iqtree/alrt_bb.treefile"), nullptr));
  // The box takes over the list, so the test reads the tree through the box from here on.
  ASSERT_TRUE(box.SetTreeList(std::move(list), false));
  box.SetShowStats(true);
  auto& r = Record(box);
  box.DrawTree();
  int joined = 0;
  // Inner nodes are numbered after the tips. The tips are left out because their names are not
  // support labels.
  for (int i = box.NoOfOTUs() + 1; i < box.GetNoOfNodes(); ++i) {
    const TNode* v = box.Node(i);
    if (v->anc == box.Root) continue;  // the root's two sides are one branch, drawn once
    // The label is kept whole in the node's name, and that string is what must appear in the
    // drawing.
    ASSERT_NE(v->name.find('/'), std::string::npos) << i;
    EXPECT_NE(r.Text(v->name), nullptr) << v->name;
    ++joined;
  }
  // Guards against the loop passing without having compared anything.
  EXPECT_GE(joined, 5);
  // A label such as "80.3/79" cut down to its first support would appear as "80", a text of digits
  // alone. Scale figures with a decimal point do not match this test.
  for (const auto& call : r.Of("text"))
    EXPECT_FALSE(!call.text.empty() && std::all_of(call.text.begin(), call.text.end(), ::isdigit))
        << "a support drawn as a lone number: " << call.text;
}

TEST(TreePaint, CalibrationTimeTexts) {
  TFixedControl f;
  f.Load(test::FiveTaxa(), true);
  f.c.ShowCalibrationTimes = true;
  // The callback is asked for a node number and fills in the two bounds. A bound of -1 counts as
  // absent: a lower bound alone is written with the "at least" sign, an upper bound alone with the
  // "at most" sign, and two equal bounds as one plain number.
  f.c.TimeRangeFunc = [](int n, double& lo, double& hi, bool& on) {
    on = true;
    switch (n) {
      case 6:
        lo = 10, hi = -1;
        break;
      case 7:
        lo = -1, hi = 4.5;
        break;
      case 8:
        lo = 2.5, hi = 2.5;
        break;
      default:
        lo = -1, hi = -1;
    }
  };
  auto& r = Record(f.c);
  f.c.DrawTree();
  EXPECT_NE(r.Text("\u2265 10"), nullptr);
  EXPECT_NE(r.Text("\u2264 4.5"), nullptr);
  EXPECT_NE(r.Text("2.5"), nullptr);
}

TEST(TreePaint, DuplicationAndSpeciationDiamonds) {
  // Both passes mark the same nodes, and only the duplication switch differs. The speciation
  // diamond must therefore appear in both, which shows that the two switches work apart from each
  // other.
  for (bool dupsOn : {true, false}) {
    TFixedControl f;
    f.Load(test::FiveTaxa(), true);
    f.c.IsGeneDups = true;
    f.c.ShowGeneDupMarkers = dupsOn;
    f.c.ShowSpeciationMarkers = true;
    f.c.Node(6)->isGeneDup = true;
    f.c.Node(7)->isSpeciation = true;
    auto& r = Record(f.c);
    f.c.DrawTree();
    // Finds a four-cornered polygon centred on the node. The corner sums are compared with four
    // times the centre to avoid a division: offsets (0, -7), (7, 0), (0, 7) and (-7, 0) add up to
    // zero. The last condition turns away upright squares whose first side is horizontal.
    auto diamondAt = [&](const TNode* v) -> const test::TRecordedCall* {
      const TRenderPoint p = Pt(f.c, v);
      for (const auto& c : r.calls) {
        if (c.kind != "polygon" || c.points.size() != 4) continue;
        int cx = 0, cy = 0;
        for (auto q : c.points) cx += q.x, cy += q.y;
        if (cx == 4 * p.x && cy == 4 * p.y && c.points[0].y != c.points[1].y) return &c;
      }
      return nullptr;
    };
    const auto* dup = diamondAt(f.c.Node(6));
    const auto* speciation = diamondAt(f.c.Node(7));
    ASSERT_NE(speciation, nullptr);
    EXPECT_EQ(speciation->pen.Color, kRed);
    EXPECT_EQ(speciation->brush.Color, kWhite);
    // 12-unit caption font: 12 / 9 + 1 doubled.
    EXPECT_EQ(speciation->pen.Width, 4);
    // Half side round(12 / sqrt 6) = 5: corners 5 * sqrt 2 = 7 from the centre along the axes.
    EXPECT_EQ(speciation->points[0].x - Pt(f.c, f.c.Node(7)).x, 0);
    EXPECT_EQ(std::abs(speciation->points[0].y - Pt(f.c, f.c.Node(7)).y), 7);
    // A duplication is filled solid blue with a pen of 2, half the speciation outline's 4. With
    // its switch off nothing may be drawn at node 6, even though the node is still flagged as a
    // duplication.
    if (dupsOn) {
      ASSERT_NE(dup, nullptr);
      EXPECT_EQ(dup->brush.Color, kBlue);
      EXPECT_EQ(dup->brush.Style, bsSolid);
      EXPECT_EQ(dup->pen.Width, 2);
    } else {
      EXPECT_EQ(dup, nullptr);
    }
    EXPECT_EQ(f.c.Node(6)->marker.Shape, msNone) << "the marker is reset after drawing";
    EXPECT_EQ(f.c.Node(7)->marker.Shape, msNone);
  }
}

TEST(TreePaint, MarkerSizes) {
  TFixedControl f;
  // The taller canvas is put in place before loading, so that preparation and layout already
  // measure with a text height of 16.
  f.canvas = TFixedMetricCanvas(6, 16);
  f.Load(test::FiveTaxa(), true);
  struct {
    int tip;
    TMarkerShape shape;
  } const marks[] = {
      {1, msOpenCircle}, {2, msFilledUpTriangle}, {3, msOpenDownTriangle}, {4, msFilledSquare}};
  for (const auto& m : marks) f.c.SetTaxonMarker(m.tip, {m.shape, kRed});
  auto& r = Record(f.c);
  f.c.DrawTree();
  const int b = 16, lw = f.c.GetLineWidth(f.c.Node(1));
  // A tip marker is centred to the right of the branch end, by two line widths plus one text
  // height. One line width, that of node 1, serves for the four tips.
  auto centre = [&](int tip) {
    const TRenderPoint p = Pt(f.c, f.c.Node(tip));
    return TRenderPoint{p.x + 2 * lw + b, p.y};
  };
  // Circle: radius 16 / 4 + 4.
  auto ell = r.Of("ellipse");
  ASSERT_EQ(ell.size(), 1u);
  const TRenderPoint c1 = centre(1);
  // The radius of 8 gives a box 16 units wide and high around the centre. An open shape is filled
  // with white and takes the marker's colour for its outline.
  EXPECT_EQ(ell[0].rect, (TRect{c1.x - 8, c1.y - 8, c1.x + 8, c1.y + 8}));
  EXPECT_EQ(ell[0].brush.Color, kWhite);
  EXPECT_EQ(ell[0].pen.Color, kRed);
  // Integer division gives a pen of 1 for a text height of 16.
  EXPECT_EQ(ell[0].pen.Width, 16 / 9);
  // Triangles: centred round(16 / 6) = 3 lower (up) or higher (down); the apex 4/3 * 8 from the centre.
  auto tri = r.Of("polygon");
  // The first corner is searched for within 20 units of the marker's centre in both directions, so
  // the checks do not rely on which corner is listed first.
  auto triangleNear = [&](int tip) -> const test::TRecordedCall* {
    for (const auto& c : tri)
      if (c.points.size() == 3 && std::abs(c.points[0].x - centre(tip).x) < 20 &&
          std::abs(c.points[0].y - centre(tip).y) < 20)
        return &c;
    return nullptr;
  };
  const auto* up = triangleNear(2);
  const auto* down = triangleNear(3);
  ASSERT_NE(up, nullptr);
  ASSERT_NE(down, nullptr);
  // With y growing downwards the smallest y is the upper apex: 3 below the centre, less 11, is 8
  // above it. The downward triangle mirrors this with its largest y.
  const int upTop = std::min({up->points[0].y, up->points[1].y, up->points[2].y});
  EXPECT_EQ(upTop, centre(2).y + 3 - 11);  // round(4/3 * 8) = 11
  EXPECT_EQ(up->brush.Color, kRed);
  const int downBottom = std::max({down->points[0].y, down->points[1].y, down->points[2].y});
  EXPECT_EQ(downBottom, centre(3).y - 3 + 11);
  // Square: half side 8, corners 8 sqrt 2 rounded along the diagonals.
  bool square = false;
  // The square's first corner is expected at the upper right, 8 units along each axis from the
  // centre.
  for (const auto& c : tri)
    if (c.points.size() == 4 && c.points[0] == TRenderPoint{centre(4).x + 8, centre(4).y - 8}) square = true;
  EXPECT_TRUE(square);
}

TEST(TreePaint, RootBranchAndScaleBar) {
  for (bool showRoot : {true, false}) {
    TFixedControl f;
    f.Load(test::FiveTaxa(), true);
    f.c.ShowRoot = showRoot;
    // A tick of 1 at a scale of 100 units per distance makes the bar 100 units long.
    f.c.ScaleTick = 1;
    auto& r = Record(f.c);
    f.c.DrawTree();
    const TRenderPoint root = Pt(f.c, f.c.Root);
    bool rootLine = false;
    // The root branch starts 25 units left of the root. LeftMargin alone stands for the root's x
    // here, because the root is laid out at x 0.
    for (const auto& c : r.Of("polyline"))
      if (c.points.size() == 2 && c.points[0] == TRenderPoint{f.c.LeftMargin - 25, root.y}) rootLine = true;
    EXPECT_EQ(rootLine, showRoot);
    // The first child's connector starts one line width lower without the root branch.
    const TNode* d1 = f.c.Root->des1;
    const int w = f.c.BranchPen.Width;
    bool found = false;
    // The connector has three points: it starts at the root's height, runs vertically and then
    // turns into the child. Without a root branch its start moves by one pen width.
    for (const auto& c : r.Of("polyline"))
      if (c.points.size() == 3 && c.points[2] == Pt(f.c, d1)) {
        found = true;
        EXPECT_EQ(c.points[0].y, root.y + (showRoot ? 0 : w));
      }
    EXPECT_TRUE(found);
    // Scale bar from x 160 for a rooted picture, else 60, below the lowest tip.
    const int x0 = showRoot ? 160 : 60;
    // Two text heights of 12 plus 24 below LowestTipY. That value leaves out the top margin, so
    // for the usual 324 the bar is drawn at 372, while the lowest tip itself is drawn at 324 plus
    // the margin.
    const int y = f.c.LowestTipY + 2 * 12 + 24;
    const int L = static_cast<int>(std::lround(f.c.XScale * f.c.ScaleTick));
    bool bar = false;
    for (const auto& c : r.Of("polyline"))
      if (c.points.size() == 2 && c.points[0] == TRenderPoint{x0, y} &&
          c.points[1] == TRenderPoint{x0 + L, y})
        bar = true;
    EXPECT_TRUE(bar) << showRoot;
  }
}

TEST(TreePaint, ClusterBranchOptions) {
  // Cluster (D, E) = node 7 under 8 in red; which branches take the red pen.
  struct TCase {
    TBranchOption option;
    bool into7, inside, connector7;
  } const cases[] = {
      {boFullBranch, true, true, true},
      {boHalfBranch, true, true, false},
      {boNoBranch, false, true, false},
      {boBranchOnly, true, false, false},
  };
  // The full branch colours the vertical part, the horizontal line into node 7 and the branches
  // inside. The half branch leaves out the vertical part. No branch keeps just the inside, and
  // branch only colours just the horizontal line into node 7.
  for (const auto& k : cases) {
    TFixedControl f;
    f.Load(test::FiveTaxa(), true);
    auto a = std::make_unique<TNodeAttrib>();
    a->NodeIndex = 7;
    a->SetLineColor(kRed);
    a->BranchOption = k.option;
    f.c.SubtreeAttribList().Add(std::move(a));
    f.c.ApplyNodeAttributes();
    // The list already holds an entry 0 with the default attributes, so the added cluster gets
    // index 1. Nodes learn their index from ApplyNodeAttributes, which therefore has to come
    // before drawing.
    ASSERT_EQ(f.c.Node(7)->attribIndex, 1);
    auto& r = Record(f.c);
    f.c.DrawTree();
    // The colour of the line that ends at a node's y, right of its ancestor.
    auto colourInto = [&](int n) -> TColor {
      const TNode* v = f.c.Node(n);
      // Takes the first line that ends at the node's height, right of its ancestor, and starts no
      // further right than one unit past the ancestor.
      for (const auto& c : r.Of("polyline"))
        if (c.points.back().y == Pt(f.c, v).y && c.points.back().x > Pt(f.c, v->anc).x &&
            c.points.front().x <= Pt(f.c, v->anc).x + 1)
          return c.pen.Color;
      // A colour that no branch uses here, so a line that was not found counts as not red instead
      // of matching by chance.
      return 0x123456;
    };
    EXPECT_EQ(colourInto(7) == kRed, k.into7) << k.option;
    EXPECT_EQ(colourInto(4) == kRed, k.inside) << k.option;
    // The vertical part at node 8's x leading down to 7 is red only with the full branch or no branch.
    const TNode* v7 = f.c.Node(7);
    // Looks segment by segment for a vertical piece at the ancestor's x that reaches down to node
    // 7, allowing one unit for where the connector stops.
    bool redVertical = false;
    for (const auto& c : r.Of("polyline"))
      for (size_t i = 1; i < c.points.size(); ++i)
        if (c.points[i].x == c.points[i - 1].x && c.points[i].x == Pt(f.c, v7->anc).x &&
            std::max(c.points[i].y, c.points[i - 1].y) >= Pt(f.c, v7).y - 1 && c.pen.Color == kRed)
          redVertical = true;
    EXPECT_EQ(redVertical, k.connector7) << k.option;
  }
}

TEST(TreePaint, FocusAndBusyGuard) {
  TFixedControl f;
  f.Load(test::FiveTaxa(), true);
  auto& r = Record(f.c);
  f.c.FocusOnNode(3);
  int nested = 0;
  // Starts a second DrawTree from inside the running one and counts what it adds to the recording.
  // Nested output would mix a second picture into the first and leave the pen and brush changed
  // under the outer pass.
  f.c.OnDrawingState = [&](int stage) {
    if (stage == 4) {
      const size_t before = r.calls.size();
      f.c.DrawTree();  // re-entry draws nothing
      nested += static_cast<int>(r.calls.size() - before);
    }
  };
  f.c.PaintTree();
  EXPECT_EQ(nested, 0);
  ASSERT_FALSE(r.calls.empty());
  // The focus mark has to come after the whole tree, so it is the last recorded call.
  const auto& last = r.calls.back();
  EXPECT_EQ(last.kind, "polygon");
  // Drawing in this mode twice restores the pixels beneath, so the mark can be removed without
  // painting the tree again.
  EXPECT_EQ(last.mode, pmNotXor);
  const TRenderPoint p = Pt(f.c, f.c.Node(3));
  // Half the pen width plus 7 is the clear distance from the node. The diamond's corners lie one
  // unit further out.
  const int c = f.c.BranchPen.Width / 2 + 7;
  EXPECT_EQ(last.points[0], (TRenderPoint{p.x, p.y - c - 1}));
  EXPECT_EQ(last.points[1], (TRenderPoint{p.x + c + 1, p.y}));
  // No focus mark in a picture file's target.
  r.calls.clear();
  f.c.SetDrawingTarget(dtSvg);
  f.c.DrawFocus();
  f.c.SetDrawingTarget(dtBitmap);
  EXPECT_TRUE(r.calls.empty());
}

TEST(TreePaint, RadiationScaleFindsAFreePlace) {
  TFixedControl f;
  f.Load(test::FiveTaxa(), true);
  f.c.SetTreeStyle(tsRadiation);
  ASSERT_EQ(f.c.TreeStyle(), tsRadiation);
  f.c.ScaleTick = 1;
  f.c.ScaleText = "1";
  auto& r = Record(f.c);
  f.c.DrawTree();
  // The bar: a two-point horizontal line of the tick's length with end ticks 8 high.
  const int L = static_cast<int>(std::lround(f.c.XScale * f.c.ScaleTick));
  const test::TRecordedCall* bar = nullptr;
  const auto lines = r.Of("polyline");
  // The bar is recognised by shape alone: two points, level, and exactly one tick long.
  for (const auto& c : lines)
    if (c.points.size() == 2 && c.points[0].y == c.points[1].y && c.points[1].x - c.points[0].x == L)
      bar = &c;
  ASSERT_NE(bar, nullptr);
  // It meets no branch: every branch's box stays clear of the bar's row.
  for (int i = 1; i <= f.c.GetNoOfNodes(); ++i) {
    const TNode* v = f.c.Node(i);
    // The root has no ancestor and so no branch to compare with.
    if (!v->anc) continue;
    const TRenderPoint a = Pt(f.c, v->anc), b = Pt(f.c, v);
    // Comparing with the branch's bounding box is stricter than a true line crossing: a slanting
    // branch counts as met when the bar merely enters the box's corner. Passing therefore proves
    // that the bar is clear.
    const bool rowInside = bar->points[0].y >= std::min(a.y, b.y) && bar->points[0].y <= std::max(a.y, b.y);
    const bool colsOverlap = bar->points[0].x <= std::max(a.x, b.x) && bar->points[1].x >= std::min(a.x, b.x);
    EXPECT_FALSE(rowInside && colsOverlap) << "branch to node " << i;
  }
}

// Renderer arithmetic and the SVG element templates.
// Modes 0-3 centre the run in the rectangle: the box the turned run covers (turned about the corner handed
// to the renderer, counter-clockwise with the y axis down) has the rectangle's centre and the run's extent,
// swapped for the quarter turns. Mode 4 writes at the corner, turned by the angle given.
TEST(TreePaint, DrawTextInRectCentresTheTurnedRun) {
  TFixedControl f;
  f.Load(test::FiveTaxa(), true);
  f.c.BuildTree();
  TRecordingRenderer& r = Record(f.c);
  const std::string text = "Kestrel";
  // The font has to be set before measuring, so that the expected width and height belong to the
  // run that is drawn.
  f.c.DrawState().Font = f.c.OTUFont;
  const int w = f.c.DrawState().TextWidth(text), h = f.c.DrawState().TextHeight();
  // The two sides must differ, or a quarter turn could not be told from no turn. Seven letters of
  // 6 units give 42 against a height of 12.
  ASSERT_GT(w, h);
  const struct {
    int mode, givenAngle, angle;
    bool swapped;
  } cases[] = {{0, 450, 0, false}, {1, 450, 900, true}, {2, 450, -900, true}, {3, 450, 1800, false}};
  // The second rectangle is 81 by 13, too low for the run when it stands upright, so the run has
  // to stick out equally at both ends. The odd sides also put the centre on half units.
  for (const TRect& rect : {TRect{100, 200, 160, 300}, TRect{-40, 10, 41, 23}}) {
    for (const auto& k : cases) {
      SCOPED_TRACE(testing::Message() << "mode " << k.mode << " in " << rect.Left << "," << rect.Top);
      r.calls.clear();
      // The given angle of 450 must be ignored in modes 0 to 3, which set their own angle in
      // tenths of a degree.
      f.c.DrawTextInRect(rect, text, k.givenAngle, k.mode);
      ASSERT_EQ(r.Of("text").size(), 1u);
      const test::TRecordedCall call = r.Of("text")[0];
      EXPECT_EQ(call.text, text);
      EXPECT_EQ(call.angle, k.angle);
      const double a = call.angle / 10.0 * std::numbers::pi / 180;
      double l = 1e9, t = 1e9, rr = -1e9, b = -1e9;
      // Turns the run's four corners about the drawing point and collects their bounds. At 90
      // degrees the corner (42, 0) goes to 42 above the point and (0, 12) to 12 right of it, which
      // gives a box 12 wide and 42 high.
      for (auto [u, v] : {std::pair{0, 0}, std::pair{w, 0}, std::pair{0, h}, std::pair{w, h}}) {
        const double x = call.points[0].x + u * std::cos(a) + v * std::sin(a);
        const double y = call.points[0].y - u * std::sin(a) + v * std::cos(a);
        l = std::min(l, x), t = std::min(t, y), rr = std::max(rr, x), b = std::max(b, y);
      }
      EXPECT_NEAR(rr - l, k.swapped ? h : w, 1e-9);
      EXPECT_NEAR(b - t, k.swapped ? w : h, 1e-9);
      // Drawing points are whole units while a centre may fall on a half, so one unit of
      // difference is accepted.
      EXPECT_NEAR((l + rr) / 2, (rect.Left + rect.Right) / 2.0, 1.0);
      EXPECT_NEAR((t + b) / 2, (rect.Top + rect.Bottom) / 2.0, 1.0);
    }
  }
  r.calls.clear();
  f.c.DrawTextInRect({100, 200, 160, 300}, text, 450, 4);
  ASSERT_EQ(r.Of("text").size(), 1u);
  EXPECT_EQ(r.Of("text")[0].points[0], (TRenderPoint{100, 200}));
  EXPECT_EQ(r.Of("text")[0].angle, 450);
}

TEST(TreeRenderer, AngleToDegrees) {
  TTreeDrawState s;
  TSvgTreeRenderer r(&s);
  // Input is in tenths of a degree. Anything beyond a full turn is folded back, while exactly 3600
  // stays 360: 4500 gives 90, and 3601 leaves 0.1, which rounds to 0. The sign is kept, so -3700
  // gives -10. Halves go to the even number: 90.5 to 90 and 91.5 to 92.
  const std::pair<int, int> cases[] = {{0, 0},    {900, 90},    {4500, 90}, {-900, -90}, {3600, 360},
                                       {3601, 0}, {-3700, -10}, {905, 90},  {915, 92}};
  for (auto [in, out] : cases) EXPECT_EQ(r.AngleToDegrees(in), out) << in;
}

TEST(TreeRenderer, ArcSegments) {
  // Arc angles are in sixteenths of a degree. A full turn is 360 * 16 = 5760 and is cut into
  // pieces of 45 degrees, so it takes eight and a quarter turn of 1440 takes two.
  EXPECT_EQ(TAbstractTreeRenderer::BuildArcSegments(0, 0, 100, 100, 0, 5760).size(), 8u);
  EXPECT_TRUE(TAbstractTreeRenderer::BuildArcSegments(0, 0, 100, 100, 0, 0).empty());
  const auto quarter = TAbstractTreeRenderer::BuildArcSegments(0, 0, 100, 100, 0, 1440);
  ASSERT_EQ(quarter.size(), 2u);
  // Counter-clockwise from 3 o'clock on screen: the mirrored start is 270 degrees, ending at 0.
  EXPECT_EQ(quarter[0].P[0], (TRenderPoint{50, 0}));
  // The pieces are ordered from the top of the circle to its right side, so the last control point
  // of the second piece closes the quarter.
  EXPECT_EQ(quarter[1].P[3], (TRenderPoint{100, 50}));
}

// Runs one drawing into a small SVG document and returns the elements between header and closing
// tag. State, canvas and renderer are new for each run, so a pen or brush set by one case does not
// carry over to the next.
class SvgFile : public ::testing::Test {
 protected:
  std::string Write(const std::function<void(TSvgTreeRenderer&, TTreeDrawState&)>& draw) {
    const std::string path = ::testing::TempDir() + "/renderer_case.svg";
    TTreeDrawState s;
    TFixedMetricCanvas canvas(6, 12);
    // Text elements need a measuring canvas for their size and baseline. State and canvas are
    // declared before the renderer because it refers to them.
    s.Measure = &canvas;
    TSvgTreeRenderer r(&s);
    r.BeginDocument(path, 40, 30);
    draw(r, s);
    // The document has to be ended before the file is read, as this writes the closing tag that
    // the search below relies on.
    r.EndDocument();
    std::ifstream in(path, std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), {});
    // The lines after the two header lines and before the closing tag.
    const auto first = all.find('\n', all.find('\n') + 1) + 1;
    // The body starts after the second line break and stops where the closing tag begins. A
    // drawing that writes nothing therefore gives an empty string.
    return all.substr(first, all.rfind("</svg>") - first);
  }
};

TEST_F(SvgFile, ElementTemplates) {
  // Polyline and Polygon take the index of the last point, not the number of points: two points go
  // with 1 and three with 2. PolyBezier takes both, 6 and 7 for the seven points.
  const TRenderPoint two[] = {{1, 2}, {3, 4}}, three[] = {{1, 2}, {3, 4}, {5, 6}};
  const TRenderPoint seven[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}};
  struct TCase {
    const char* name;
    std::function<void(TSvgTreeRenderer&, TTreeDrawState&)> draw;
    std::string expected;
  } const cases[] = {
      {"two-point polyline", [&](auto& r, auto&) { r.Polyline(two, 1); },
       "<line x1=\"1\" y1=\"2\" x2=\"3\" y2=\"4\" stroke=\"#000000\" stroke-width=\"1\" "
       "stroke-linecap=\"square\"/>\n"},
      {"three-point polyline", [&](auto& r, auto&) { r.Polyline(three, 2); },
       "<polyline points=\"1,2 3,4 5,6\" fill=\"none\" stroke=\"#000000\" stroke-width=\"1\" "
       "stroke-linecap=\"square\"/>\n"},
      {"dashed line",
       [&](auto& r, auto& s) {
         // The colour 0x0000FF comes out as #FF0000 because the byte order is turned round.
         s.Pen = {0x0000FF, 2, psDashDot};
         r.Polyline(two, 1);
       },
       "<line x1=\"1\" y1=\"2\" x2=\"3\" y2=\"4\" stroke-dasharray=\"4 2\" stroke=\"#FF0000\" "
       "stroke-width=\"2\" "
       "stroke-linecap=\"square\"/>\n"},
      {"clear pen is solid",
       [&](auto& r, auto& s) {
         // A clear pen still writes a solid black line, so it cannot be used to hide a line in the
         // SVG output.
         s.Pen.Style = psClear;
         r.Polyline(two, 1);
       },
       "<line x1=\"1\" y1=\"2\" x2=\"3\" y2=\"4\" stroke=\"#000000\" stroke-width=\"1\" "
       "stroke-linecap=\"square\"/>\n"},
      {"escaped text", [&](auto& r, auto&) { r.TextOut(10, 20, "<&\"", 0); },
       "<text x=\"13\" y=\"32\" fill=\"#000000\" font-size=\"12\" font-family=\"Arial\" "
       ">&lt;&amp;&quot;</text>\n"},
      {"turned text", [&](auto& r, auto&) { r.TextOut(10, 20, "a", 900); },
       "<text x=\"10\" y=\"20\" transform=\"rotate(270 10,20)\" fill=\"#000000\" font-size=\"12\" "
       "font-family=\"Arial\" >a</text>\n"},
      {"clear polygon is white",
       [&](auto& r, auto& s) {
         s.Brush.Style = bsClear;
         r.Polygon(three, 2);
       },
       "<polygon points=\"1,2 3,4 5,6\" fill=\"white\" stroke=\"#000000\" stroke-width=\"1\" "
       "stroke-linecap=\"square\"/>\n"},
      {"clear ellipse is white",
       [&](auto& r, auto& s) {
         // Centre and radii are whole-number halves of the rectangle: 9 / 2 = 4 and 4 / 2 = 2. A
         // Bezier chain likewise writes whole pieces only, so six points give one path and leave
         // the last two unused.
         s.Brush.Style = bsClear;
         r.Ellipse({0, 0, 9, 4});
       },
       "<ellipse cx=\"4\" cy=\"2\" rx=\"4\" ry=\"2\" fill=\"white\" stroke=\"#000000\" />\n"},
      {"bezier chain of 7", [&](auto& r, auto&) { r.PolyBezier(seven, 6, 7, false, true); },
       "<path fill=\"none\" stroke=\"#000000\" stroke-width=\"1\" d=\"M0,0 C1,1 2,2 3,3\" />\n"
       "<path fill=\"none\" stroke=\"#000000\" stroke-width=\"1\" d=\"M3,3 C4,4 5,5 6,6\" />\n"},
      {"bezier chain of 6", [&](auto& r, auto&) { r.PolyBezier(seven, 5, 6, false, true); },
       "<path fill=\"none\" stroke=\"#000000\" stroke-width=\"1\" d=\"M0,0 C1,1 2,2 3,3\" />\n"},
      {"grey text colour",
       [&](auto& r, auto& s) {
         s.Font.Color = clGrayText;
         // Level text is moved 3 to the right and down by the text height of 12, because SVG
         // places text by its baseline. Turned text keeps the given point, which is also the
         // centre of its rotation.
         r.TextOut(0, 0, "g", 0);
       },
       "<text x=\"3\" y=\"12\" fill=\"#808080\" font-size=\"12\" font-family=\"Arial\" >g</text>\n"},
      {"pictures are not written",
       [&](auto& r, auto&) {
         r.Draw(1, 1, TAttribImage{{1, 2, 3}, 1, 1});
       },
       ""},
      // Turned texts carry 360 less the angle in whole degrees (905 ties to the even 90).
      {"angle 3600", [&](auto& r, auto&) { r.TextOut(0, 0, "a", 3600); },
       "<text x=\"0\" y=\"0\" transform=\"rotate(0 0,0)\" fill=\"#000000\" font-size=\"12\" "
       "font-family=\"Arial\" >a</text>\n"},
      {"angle 3601", [&](auto& r, auto&) { r.TextOut(0, 0, "a", 3601); },
       "<text x=\"0\" y=\"0\" transform=\"rotate(360 0,0)\" fill=\"#000000\" font-size=\"12\" "
       "font-family=\"Arial\" >a</text>\n"},
      {"angle -3700", [&](auto& r, auto&) { r.TextOut(0, 0, "a", -3700); },
       "<text x=\"0\" y=\"0\" transform=\"rotate(370 0,0)\" fill=\"#000000\" font-size=\"12\" "
       "font-family=\"Arial\" >a</text>\n"},
      {"angle 905", [&](auto& r, auto&) { r.TextOut(0, 0, "a", 905); },
       "<text x=\"0\" y=\"0\" transform=\"rotate(270 0,0)\" fill=\"#000000\" font-size=\"12\" "
       "font-family=\"Arial\" >a</text>\n"},
      {"angle 915", [&](auto& r, auto&) { r.TextOut(0, 0, "a", 915); },
       "<text x=\"0\" y=\"0\" transform=\"rotate(268 0,0)\" fill=\"#000000\" font-size=\"12\" "
       "font-family=\"Arial\" >a</text>\n"},
      {"full circle: eight segments", [&](auto& r, auto&) { r.Arc(0, 0, 100, 100, 0, 5760); },
       [] {
         std::string all;
         // The expected paths are built from the same segment function, so this case checks the
         // path template, while the segments' geometry has its own test.
         for (const TArcData& a : TAbstractTreeRenderer::BuildArcSegments(0, 0, 100, 100, 0, 5760)) {
           all += "<path fill=\"none\" stroke=\"#000000\" stroke-width=\"1\" d=\"M";
           // The first point follows the M directly, the second is led in by the curve command,
           // and the other two by a blank.
           for (int i = 0; i < 4; ++i)
             all += std::string(i == 1 ? " C"
                                : i    ? " "
                                       : "") +
                    std::to_string(a.P[i].x) + "," + std::to_string(a.P[i].y);
           all += "\" />\n";
         }
         return all;
       }()},
  };
  // The case name is printed on failure because the strings alone do not tell which template
  // broke.
  for (const auto& k : cases) EXPECT_EQ(Write(k.draw), k.expected) << k.name;
}

TEST_F(SvgFile, HeaderAndInactiveWriter) {
  const std::string path = ::testing::TempDir() + "/header.svg";
  TTreeDrawState s;
  TSvgTreeRenderer r(&s);
  const TRenderPoint two[] = {{1, 2}, {3, 4}};
  r.Polyline(two, 1);  // before the document: nothing, no crash
  r.BeginDocument(path, 40, 30);
  r.EndDocument();
  std::ifstream in(path, std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), {});
  // An empty document consists of the header, a white background and the closing tag. The name
  // attribute carries the file name without its folder, and the background outline returns to its
  // first corner.
  EXPECT_EQ(all,
            "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
            "version=\"1.1\" "
            "width=\"40\" height=\"30\" name=\"header.svg\" y=\"0\" viewBox=\"0 0 40 30\">\n"
            "<polyline points=\"40,30 0,30 0,0 40,0 40,30\" fill=\"white\" />\n</svg>\n");
  // A file that cannot be opened raises an error at once. The same renderer may be given another
  // document after the first was ended.
  EXPECT_THROW(r.BeginDocument("/nonexistent-folder/x.svg", 1, 1), EKestError);
}

}  // namespace
}  // namespace kest

namespace kest {
namespace {

TEST(TreePaint, CoverageCharStatesAndLeaders) {
  test::TFixedControl f;
  f.Load(test::FiveTaxa(), true);
  f.c.SetShowDataCoverage(true);
  f.c.DataCoverageDecimals = 1;
  // Coverage is stored as a fraction and written as a percentage: 0.875 with one decimal gives
  // "87.5%".
  f.c.Node(7)->dataCoverage = 0.875;
  f.c.SetShowCharState(true);
  f.c.Node(3)->charState = "A";
  f.c.AlignNames = true;
  auto r = std::make_unique<test::TRecordingRenderer>(&f.c.DrawState());
  auto& rec = *r;
  f.c.SetRenderer(dtBitmap, std::move(r));
  f.c.DrawTree();
  ASSERT_NE(rec.Text("87.5%"), nullptr);
  const TNode* v7 = f.c.Node(7);
  // Left of node 7 by the text, the offset and the branch width; below it, as it lies below its ancestor.
  EXPECT_EQ(rec.Text("87.5%")->points[0].y, v7->y + f.c.TopMargin + f.c.GetLineWidth(v7) + 4);
  ASSERT_NE(rec.Text("A"), nullptr);
  // The state label starts 4 + 1 units right of the tip and half the text height of 12 above it,
  // which centres it on the branch.
  EXPECT_EQ(rec.Text("A")->points[0],
            (TRenderPoint{f.c.Node(3)->x + 4 + 1 + f.c.LeftMargin, f.c.Node(3)->y - 6 + f.c.TopMargin}));
  // Dotted silver leaders from every tip to the name column.
  int leaders = 0;
  // The name column stands at the farthest tip's level, 4 * 100 plus the left margin.
  const int column = static_cast<int>(std::lround(f.c.XScale * f.c.MaxDistance)) + f.c.LeftMargin;
  for (const auto& c : rec.Of("polyline"))
    if (c.pen.Style == psDot && c.pen.Color == 0xC0C0C0 && c.points.back().x == column) ++leaders;
  // The tips of height 0 already lie at the column's level and are still expected to have a
  // leader, so the count equals the number of tips.
  EXPECT_EQ(leaders, f.c.NoOfOTUs());
}

}  // namespace
}  // namespace kest

namespace kest {
namespace {

TEST(TreePaint, DistanceAndTimeAxes) {
  test::TFixedControl f;
  f.Load(test::FiveTaxa(), true);
  f.c.HeightsAreTimes = true;
  f.c.ScaleTick = 1;
  f.c.MinorScaleTick = 0.5;
  f.c.TimeFactor = 10;
  // One distance unit is ten time units, so a time tick of 10 falls on the same positions as a
  // distance tick of 1.
  f.c.TimeTick = 10;
  f.c.LatestTime = 2000;
  auto r = std::make_unique<test::TRecordingRenderer>(&f.c.DrawState());
  auto& rec = *r;
  f.c.SetRenderer(dtBitmap, std::move(r));
  f.c.DrawTree();
  TTreeCustomControl& c = f.c;
  // The axis lies three text heights below the lowest tip, and x1 is its right end at the farthest
  // tip. Tick and label positions are worked out from these two.
  const int y0 = c.LowestTipY + c.TopMargin + 3 * 12;
  const int x1 = c.Root->x + c.LeftMargin + static_cast<int>(std::lround(c.XScale * c.MaxDistance));
  int down = 0, up = 0, minor = 0;
  // Sorts the vertical strokes by direction and length: major distance ticks go 6 down from the
  // axis, minor ones 2 down, and time ticks come 6 down onto it from above.
  for (const auto& k : rec.Of("polyline")) {
    if (k.points.size() != 2 || k.points[0].x != k.points[1].x) continue;
    if (k.points[0].y == y0 && k.points[1].y == y0 + 6) ++down;
    if (k.points[0].y == y0 - 6 && k.points[1].y == y0) ++up;
    if (k.points[0].y == y0 && k.points[1].y == y0 + 2) ++minor;
  }
  // MaxDistance 4: distance ticks 0..4 pointing down; two minor ticks after each (the second on the next
  // major one), none past the end.
  EXPECT_EQ(down, 5);
  // Four intervals with two minor ticks each. Since 2 * 0.5 equals the major step, the second of
  // each pair falls on the next major tick.
  EXPECT_EQ(minor, 8);
  // Time ticks every 10 time units = 1 distance unit, up to the root's first child.
  EXPECT_GE(up, 3);
  // Time labels above the axis, starting at the latest time at the tips.
  const auto* latest = rec.Text("2000.00");
  ASSERT_NE(latest, nullptr);
  // Above the axis come the tick of 6, a gap of 5 and the text height of 12. The label is centred
  // on its tick: seven characters of 6 units make 42, so it starts 21 to the left.
  EXPECT_EQ(latest->points[0].y, y0 - 6 - 12 - 5);
  EXPECT_EQ(latest->points[0].x, x1 - 6 * 7 / 2);
  ASSERT_NE(rec.Text("2010.00"), nullptr);
  EXPECT_EQ(rec.Text("2010.00")->points[0].x, x1 - static_cast<int>(std::lround(c.XScale)) - 21);

  // Tip dates (a negative tick): the dates fall from the latest sample towards the root.
  c.TimeFactor = c.TimeTick = -10;
  // The second pass gets its own recorder, so a "2010.00" left from the first pass cannot be taken
  // for a label of this one.
  auto dated = std::make_unique<test::TRecordingRenderer>(&c.DrawState());
  auto& back = *dated;
  c.SetRenderer(dtBitmap, std::move(dated));
  c.DrawTree();
  ASSERT_NE(back.Text("2000.00"), nullptr);
  EXPECT_EQ(back.Text("2010.00"), nullptr);
  ASSERT_NE(back.Text("1990.00"), nullptr);
  // One tick towards the root now reads 2000 - 10 = 1990 and stands where 2010 stood before, so
  // the sign changes the dates and not the positions.
  EXPECT_EQ(back.Text("1990.00")->points[0].x, x1 - static_cast<int>(std::lround(c.XScale)) - 21);
}

}  // namespace
}  // namespace kest

namespace kest {
namespace {

TEST(TreePaint, TimeLabelOverlapReadsDrawnPixels) {
  test::TFixedControl f;
  f.Load(test::FiveTaxa(), true);
  f.c.DrawState().Font = f.c.TimesFont;
  std::set<std::pair<int, int>> drawn;
  // The set is captured by reference, so filling it anew for a case changes what the label test
  // sees without setting the function again.
  f.c.PixelDrawnAt = [&](int x, int y, int, int) { return drawn.count({x, y}) > 0; };
  const TNode* inner = f.c.Node(7);
  struct {
    const char* text;  // 6 units a character, 12 high
    int dx, dy;
    bool overlaps;
  } const cases[] = {
      {"abcd", 5, 5, true},                            // on the diagonal
      {"abcd", 5, 6, false},                           // inside the box, off the walk
      {"abcd", 20, 0, true},                           // top line after the diagonal left through the bottom
      {"abcd", 20, 12, true},                          // bottom line
      {"abcd", 20, 6, false}, {"abcd", 24, 0, false},  // right of the box
      {"a", 3, 3, true},      {"a", 7, 7, false},      // the walk left through the right edge
  };
  // One pixel is lit for each case, counted from the label's corner at (100, 50). The text "abcd"
  // covers 24 by 12 units. The test walks the diagonal from the upper left corner until it leaves
  // the box, then the top and bottom lines, so a pixel inside but off these paths, like (5, 6),
  // goes unseen. Row 12 still counts as the bottom line, whereas column 24 is already outside.
  for (const auto& k : cases) {
    drawn = {{100 + k.dx, 50 + k.dy}};
    EXPECT_EQ(f.c.TimeLabelOverlaps(inner, 100, 50, k.text), k.overlaps)
        << k.text << " " << k.dx << "," << k.dy;
  }
  // The same pixel that overlaps for an inner node in the first case, so the result below depends
  // on the node being a tip.
  drawn = {{105, 55}};
  EXPECT_FALSE(f.c.TimeLabelOverlaps(f.c.Node(1), 100, 50, "abcd")) << "tips never overlap";
}

TEST(TreePaint, CompressedClusterSizeAndBracket) {
  test::TFixedControl f;
  f.Load(Cherries(1240), true);
  TTreeCustomControl& c = f.c;
  int big = 0;
  // The backbone of Cherries(1240) grows by two tips at each join, so exactly one clade has 1234
  // tips. The size is above a thousand in order to show the separator in the label.
  for (int i = c.NoOfOTUs() + 1; i <= c.GetNoOfNodes(); ++i)
    if (c.Node(i)->size == 1234) big = i;
  ASSERT_GT(big, 0);
  auto a = std::make_unique<TNodeAttrib>();
  a->NodeIndex = big;
  a->Name = "Big";
  a->ManualCompressed = true;
  c.SubtreeAttribList().Add(std::move(a));
  // Attributes have to reach the nodes before Relayout, because a collapsed clade takes up other
  // room than an open one.
  c.ApplyNodeAttributes();
  c.Relayout();
  c.ShowCompressedClusterSize = true;
  auto r = std::make_unique<test::TRecordingRenderer>(&c.DrawState());
  auto& rec = *r;
  c.SetRenderer(dtBitmap, std::move(r));
  // The tree is far above the size at which labels outside the view are left out, so the whole
  // picture is asked for.
  c.SetWholePicture(true);
  c.DrawTree();
  EXPECT_NE(rec.Text(" Big (1,234 taxa)"), nullptr);
  // A collapsed clade without a name is labelled by its size rather than left a bare triangle.
  c.SubtreeAttribList().Items(c.SubtreeAttribList().Count() - 1)->Name.clear();
  // The size display is switched off here, so the label below can only come from the rule for
  // clades without a name.
  c.ShowCompressedClusterSize = false;
  c.ApplyNodeAttributes();
  c.Relayout();
  rec.calls.clear();
  c.DrawTree();
  EXPECT_NE(rec.Text(" (1,234 taxa)"), nullptr);

  // A square bracket opening towards the names, arms a third of the caption height long.
  test::TFixedControl g;
  g.Load(test::FiveTaxa(), true);
  auto b = std::make_unique<TNodeAttrib>();
  b->NodeIndex = 7;
  b->ShowBracket = true;
  b->BracketStyle = brsSquare;
  b->BracketPen.Width = 2;
  g.c.SubtreeAttribList().Add(std::move(b));
  g.c.ApplyNodeAttributes();
  g.c.Relayout();
  auto r2 = std::make_unique<test::TRecordingRenderer>(&g.c.DrawState());
  auto& rec2 = *r2;
  g.c.SetRenderer(dtBitmap, std::move(r2));
  g.c.DrawTree();
  const TNode* v = g.c.Node(7);
  // The bracket is drawn 2 units right of the stored bracketX, which like the other node
  // coordinates leaves out the margins. The arms are 12 / 3 = 4 long.
  const int x0 = v->bracketX + 2 + g.c.LeftMargin, top = v->bracketTop + g.c.TopMargin,
            bottom = v->bracketBottom + g.c.TopMargin;
  const std::vector<TRenderPoint> want = {{x0, top}, {x0 + 4, top}, {x0 + 4, bottom}, {x0, bottom}};
  bool found = false;
  for (const auto& k : rec2.Of("polyline"))
    if (k.points == want) {
      found = true;
      EXPECT_EQ(k.pen.Width, 2);
    }
  EXPECT_TRUE(found);
  // The expected points come from the node itself, so a bracket without height would also match
  // them. This check rules that out.
  EXPECT_GT(bottom, top);
}

}  // namespace
}  // namespace kest

namespace kest {
namespace {

TEST(TreePaint, CircleScaleAndNodeLabels) {
  test::TFixedControl f;
  f.Load(test::FiveTaxa(), true);
  f.c.SetTreeStyle(tsCircle);
  ASSERT_EQ(f.c.TreeStyle(), tsCircle);
  TTreeCustomControl& c = f.c;
  c.ScaleTick = 1;
  c.ScaleText = "1.0";
  auto r = std::make_unique<test::TRecordingRenderer>(&c.DrawState());
  auto& rec = *r;
  c.SetRenderer(dtBitmap, std::move(r));
  c.DrawTree();
  // A bar of one tick beside the tip reached by first descendants, 12 (the name font) to its side.
  const TNode* t = c.Root;
  while (!t->otu) t = t->des1;
  // StartAngle counts in steps of 30 degrees clockwise from the top: 0 gives 90 degrees and 3
  // gives 0. The second angle is a quarter turn further and points across the radius.
  const double phi = (0.5 - c.StartAngle / 6.0) * std::numbers::pi, side = phi + std::numbers::pi / 2;
  const double L = c.ScaleTick * c.XScale;
  // Goes l units from the tip back towards the centre and k units sideways. With phi at 90
  // degrees, q(l, 12) lies 12 left of the tip and l below it, as y grows downwards.
  auto q = [&](double l, double k) {
    return TRenderPoint{
        t->x + c.LeftMargin - static_cast<int>(std::lround(l * std::cos(phi) - k * std::cos(side))),
        t->y + c.TopMargin + static_cast<int>(std::lround(l * std::sin(phi) - k * std::sin(side)))};
  };
  bool bar = false;
  for (const auto& k : rec.Of("polyline"))
    if (k.points.size() == 2 && k.points[0] == q(0, 12) && k.points[1] == q(L, 12)) bar = true;
  EXPECT_TRUE(bar);
  EXPECT_NE(rec.Text("1.0"), nullptr) << "the label has the scale text's decimals";

  // Internal node labels beside their nodes in the traditional style.
  test::TFixedControl g;
  g.Load(test::FiveTaxa(), true);
  g.c.SetInternalNodeLabel(7, "clade DE");
  g.c.ShowInternalNodeNames = true;
  auto r2 = std::make_unique<test::TRecordingRenderer>(&g.c.DrawState());
  auto& rec2 = *r2;
  g.c.SetRenderer(dtBitmap, std::move(r2));
  g.c.DrawTree();
  const auto* label = rec2.Text("clade DE");
  ASSERT_NE(label, nullptr);
  const TNode* v = g.c.Node(7);
  // The label stands right of the node by two branch widths and 6 units, and is raised by half the
  // text height of 12.
  EXPECT_EQ(label->points[0], (TRenderPoint{v->x + g.c.LeftMargin + 2 * g.c.GetBranchWidth(v->des2) + 6,
                                            v->y + g.c.TopMargin - 6}));
}

}  // namespace
}  // namespace kest

namespace kest {
namespace {

TEST(TreePaint, MappedNamesInTwoRuns) {
  struct {
    uint8_t kind;
    const char* mapped;
    bool showMapped;
    const char* first;
    const char* second;  // empty: no second run
    TColor secondColour;
  } const cases[] = {
      {3, "<unmapped>", false, "<unmapped>", " C", 0xC0C0C0},
      {3, "Homo sapiens", false, "Homo sapiens", "", 0},
      {3, "Homo sapiens", true, "Homo sapiens", " C", 0xC0C0C0},
      {0, "Homo sapiens", true, " C", "Homo sapiens", 0x3232CB},
  };
  // With kind 3 the mapped name leads, and the tree's own name follows in silver if the switch is
  // on or the name is unmapped. With kind 0 the own name leads and the mapped one follows in its
  // own colour.
  for (const auto& k : cases) {
    test::TFixedControl f(k.kind);
    f.Load(test::FiveTaxa(), true);
    f.c.SetMappedName(3, k.mapped);
    f.c.ShowMappedTreeNames = k.showMapped;
    auto r = std::make_unique<test::TRecordingRenderer>(&f.c.DrawState());
    auto& rec = *r;
    f.c.SetRenderer(dtBitmap, std::move(r));
    f.c.DrawTree();
    const auto* one = rec.Text(k.first);
    ASSERT_NE(one, nullptr) << k.mapped;
    const std::string second = k.second;
    // For a single run the own name must be absent altogether, and there is no second position to
    // compare.
    if (second.empty()) {
      EXPECT_EQ(rec.Text(" C"), nullptr) << k.mapped;
      continue;
    }
    const auto* two = rec.Text(second);
    ASSERT_NE(two, nullptr) << k.mapped;
    EXPECT_EQ(two->font.Color, k.secondColour);
    EXPECT_EQ(two->points[0].y, one->points[0].y);
    // After the first run's text and a blank in bold (6 units a character on this canvas).
    const std::string lead = k.kind == 3 ? k.mapped : "C";
    // "Homo sapiens" has 12 characters, so the second run starts (12 + 1) * 6 = 78 units after the
    // first. For the lead "C" the distance is 12.
    EXPECT_EQ(two->points[0].x - one->points[0].x, 6 * static_cast<int>(lead.size() + 1)) << k.mapped;
  }
}

}  // namespace
}  // namespace kest

namespace kest {
namespace {

TEST(TreePaint, FocusBandsAroundBranches) {
  for (TBranchStyle style : {bsRectangular, bsCurved, bsStraight}) {
    test::TFixedControl f;
    f.Load(test::FiveTaxa(), true);
    f.c.BranchStyle = style;
    // The branch style also moves inner nodes, so the positions must be laid out again before the
    // band is compared with them.
    f.c.Relayout();
    auto r = std::make_unique<test::TRecordingRenderer>(&f.c.DrawState());
    auto& rec = *r;
    f.c.SetRenderer(dtBitmap, std::move(r));
    f.c.FocusOnBranch(4);
    ASSERT_TRUE(f.c.BranchFocused);
    // Drops whatever setting the focus may have drawn, so that the calls counted below come from
    // DrawFocus alone.
    rec.calls.clear();
    f.c.DrawFocus();
    const TNode* v = f.c.Node(4);
    const TRenderPoint a = Pt(f.c, v->anc), n = Pt(f.c, v);
    const int c = f.c.BranchPen.Width / 2 + 7;
    for (const auto& k : rec.calls) EXPECT_EQ(k.mode, pmNotXor);
    if (style == bsRectangular) {
      ASSERT_EQ(rec.calls.size(), 1u);
      // The band is the horizontal branch widened by c on each side, with the two listed corners
      // lying opposite each other.
      EXPECT_EQ(rec.calls[0].points[0], (TRenderPoint{a.x - c, n.y - c}));
      EXPECT_EQ(rec.calls[0].points[2], (TRenderPoint{n.x + c, n.y + c}));
    } else if (style == bsCurved) {
      // Node 4 lies 100 right of its ancestor: n = ceil(300 / 25) = 12, so 37 points on each side.
      const auto bez = rec.Of("bezier");
      ASSERT_EQ(bez.size(), 2u);
      EXPECT_EQ(bez[0].points.size(), 37u);
      // The offsets are the branch's direction turned by a quarter and scaled to c. Node 4 lies
      // 100 right of its ancestor and 36 above it, so ox is c * -36 / 106 and oy is c * 100 / 106.
      // One edge is shifted by this amount and the other by its opposite, which keeps the band
      // equally wide along a slanting branch.
      const double len = std::hypot(n.x - a.x, n.y - a.y);
      const int ox = static_cast<int>(std::lround(c * (n.y - a.y) / len)),
                oy = static_cast<int>(std::lround(c * (n.x - a.x) / len));
      EXPECT_EQ(bez[0].points.front(), (TRenderPoint{a.x - ox, a.y + oy}));
      EXPECT_EQ(bez[1].points.back(), (TRenderPoint{n.x + ox, n.y - oy}));
      EXPECT_EQ(rec.Of("polyline").size(), 2u) << "the two closing lines";
    } else {
      // A straight branch needs no curve, so its band is a single closed polygon of four corners.
      ASSERT_EQ(rec.Of("polygon").size(), 1u);
      EXPECT_EQ(rec.Of("polygon")[0].points.size(), 4u);
    }
  }
}

}  // namespace
}  // namespace kest

namespace kest {
namespace {

// The root's band, which the branch hit test gives: its connector in the traditional style, two arcs closed
// at the children's angles around an unrooted circle root, the root branch of a rooted one; all scaled on a
// high-density screen.
TEST(TreePaint, FocusBandsAroundTheRoot) {
  struct Case {
    TTreeStyle style;
    bool rooted, showRoot;
    double scale;
  };
  for (const Case k : {Case{tsTraditional, false, true, 1.0}, Case{tsTraditional, false, true, 1.5},
                       Case{tsCircle, false, true, 1.0}, Case{tsCircle, true, true, 1.0}}) {
    test::TFixedControl f;
    f.Load(test::FiveTaxa(), k.rooted);
    f.c.SetTreeStyle(k.style);
    f.c.BranchStyle = bsRectangular;
    f.c.ShowRoot = k.showRoot;
    f.c.BranchPen.Width = 3;
    f.c.ScreenScale = k.scale;
    f.c.Relayout();
    auto& rec = Record(f.c);
    // The focus fields are set by hand, in the state that a hit on the root's branch leaves
    // behind.
    f.c.FocusIndex = f.c.Root->index;
    f.c.NodeFocused = false;
    f.c.BranchFocused = true;
    f.c.DrawFocus();
    const TNode* v = f.c.Root;
    const TRenderPoint n = Pt(f.c, v);
    // 3 / 2 + 7 = 8, times 1.5 is 12.
    const int c = k.scale == 1.0 ? 8 : 12;
    for (const auto& call : rec.calls) {
      // The outline scales with the screen as well: 1.5 is rounded to a pen of 2.
      EXPECT_EQ(call.pen.Width, k.scale == 1.0 ? 1 : 2);
      EXPECT_EQ(call.mode, pmNotXor);
    }
    SCOPED_TRACE(testing::Message() << "style " << int(k.style) << " rooted " << k.rooted << " scale "
                                    << k.scale);
    if (k.style == tsTraditional) {
      // Follows the first descendants while they share the root's x. A child on a branch of no
      // length lies on the same vertical line, so the connector reaches on to that child's own
      // children. The lower end is found in the same way through the second descendants.
      const TNode* top = v->des1;
      while (!top->otu && top->x == v->x) top = top->des1;
      const TNode* bottom = v->des2;
      while (!bottom->otu && bottom->x == v->x) bottom = bottom->des2;
      const auto poly = rec.Of("polygon");
      ASSERT_EQ(poly.size(), 1u);
      EXPECT_EQ(poly[0].points[0], (TRenderPoint{n.x - c, Pt(f.c, top).y - c}));
      EXPECT_EQ(poly[0].points[2], (TRenderPoint{n.x + c, Pt(f.c, bottom).y + c}));
    } else if (!k.rooted) {
      const auto arcs = rec.Of("arc");
      ASSERT_EQ(arcs.size(), 2u);
      // The band around the root's arc lies between two circles, c outside and c inside its
      // radius, with the outer one drawn first.
      const int rad = static_cast<int>(std::lround(v->radius));
      EXPECT_EQ(arcs[0].rect.Right - arcs[0].rect.Left, 2 * (rad + c));
      EXPECT_EQ(arcs[1].rect.Right - arcs[1].rect.Left, 2 * (rad - c));
      // A recorded arc keeps its start angle in the x of its first point, in sixteenths of a
      // degree: radians times 180 / pi times 16.
      EXPECT_EQ(arcs[0].points[0].x,
                static_cast<int>(std::lround(v->des1->angle * 16 * 180 / std::numbers::pi)));
      const auto closing = rec.Of("polyline");
      ASSERT_EQ(closing.size(), 2u);
      EXPECT_EQ(closing[0].points.size(), 4u);
    } else {
      // Around the 100-unit root branch.
      const auto poly = rec.Of("polygon");
      ASSERT_EQ(poly.size(), 1u);
      // The root has no ancestor, so the branch's start is worked out by going 100 units back
      // along the root's angle. The y term is added because screen y grows downwards.
      const TRenderPoint a{n.x - static_cast<int>(std::lround(100 * std::cos(v->angle))),
                           n.y + static_cast<int>(std::lround(100 * std::sin(v->angle)))};
      const double len = std::hypot(n.x - a.x, n.y - a.y);
      const int ox = static_cast<int>(std::lround(c * (n.y - a.y) / len)),
                oy = static_cast<int>(std::lround(c * (n.x - a.x) / len));
      // The corner is moved across the branch by (ox, -oy) and back along it by (-oy, -ox). At the
      // circle layout's -27 degrees the start lies 89 left of the root and 45 above it. With c = 8
      // this gives ox = 4 and oy = 7, so the corner is at a.x - 3 and a.y - 11.
      EXPECT_EQ(poly[0].points[0], (TRenderPoint{a.x + ox - oy, a.y - oy - ox}));
    }
  }
}

}  // namespace
}  // namespace kest

namespace kest {
namespace {

struct TTextBox {
  std::string text;
  TRect r;
};

// The boxes of all drawn texts, as the fixed-metric canvas measures them.
std::vector<TTextBox> TextBoxes(const test::TRecordingRenderer& rec, int charWidth, int height) {
  std::vector<TTextBox> out;
  for (const auto& call : rec.Of("text")) {
    const std::string t = call.text;
    const size_t lead = t.find_first_not_of(' ');
    if (lead == std::string::npos) continue;
    // A leading blank paints nothing, so the box begins at the first visible character, while its
    // right end still counts from the drawing point. " Alpha" drawn at 100 covers 106 to 136.
    const int x = call.points[0].x + charWidth * static_cast<int>(lead);
    out.push_back({t,
                   {x, call.points[0].y, call.points[0].x + charWidth * static_cast<int>(t.size()),
                    call.points[0].y + height}});
  }
  return out;
}

bool Intersect(const TRect& a, const TRect& b) {
  // Boxes that merely touch do not intersect: 0 to 10 and 10 to 20 share an edge but no pixel.
  return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

// Short terminal branches beside supported clusters: branch lengths, supports and tip names must all be
// readable, whichever place the branch lengths are given.
TEST(TreePaint, BranchLengthsSupportsAndNamesDoNotOverlap) {
  test::TPairTree t{{"Alpha", "Beta", "Gamma", "Delta", "Epsilon"},
                    {{0, 1}, {3, 4}, {2, 6}, {5, 7}},
                    {0.02, 0.01, 0.01, 0.02, 0.015, 0.3, 0.25, 0.2},
                    {95, 95, 95, 95, 95, 95, 88, 72}};
  struct {
    TBranchInfoPosition place;
    bool stats;
    // At 20 units per tip and a text height of 12, just 8 units are left between the names of
    // neighbouring tips, so labels have to be placed with care.
    int ppo;
  } const cases[] = {{bipAutomatic, true, 20},
                     {bipAutomatic, false, 20},
                     {bipAboveBranch, true, 20},
                     {bipBelowBranch, true, 20},
                     {bipAutomatic, true, 30}};
  for (const auto& k : cases) {
    SCOPED_TRACE(::testing::Message() << "place " << k.place << " stats " << k.stats << " ppo " << k.ppo);
    test::TFixedControl f;
    f.Load(t, true);
    f.c.SetPixelsPerOTU(k.ppo);
    f.c.SetShowBLen(true);
    f.c.BLenDecimals = 3;
    f.c.SetShowStats(k.stats);
    f.c.BLenPosition = k.place;
    auto& rec = Record(f.c);
    f.c.DrawTree();
    const auto boxes = TextBoxes(rec, 6, 12);
    // Every name, branch length and support is written, and the scale bar's figure.
    EXPECT_EQ(boxes.size(), 5u + 8u + (k.stats ? 3u : 0u) + 1u);
    // Each pair of boxes is compared once. The count above keeps this honest, since labels that
    // were simply left out would not overlap either.
    for (size_t i = 0; i < boxes.size(); ++i)
      for (size_t j = i + 1; j < boxes.size(); ++j)
        EXPECT_FALSE(Intersect(boxes[i].r, boxes[j].r))
            << '"' << boxes[i].text << "\" and \"" << boxes[j].text << '"';
  }
}

// A clade of near-zero inner branches between long tips, as a neighbour-joining tree of close relatives
// gives: the inner branches are far shorter than their labels, which must then move or stay unwritten
// rather than lie across a vertical branch line or another label.
TEST(TreePaint, BranchLengthsInDenseCladesKeepClearOfBranchLines) {
  // ((((t1,t2),(t3,t4)),((t5,t6),(t7,t8))),t9)
  test::TPairTree t{{"t1", "t2", "t3", "t4", "t5", "t6", "t7", "t8", "t9"},
                    {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {9, 10}, {11, 12}, {13, 14}, {15, 8}},
                    {0.05, 0.04, 0.06, 0.05, 0.045, 0.055, 0.05, 0.06, 0.3, 0.0008, 0.0006, 0.0009, 0.0007,
                     0.0011, 0.0013, 0.0010},
                    {}};
  for (const TBranchInfoPosition place : {bipAutomatic, bipAboveBranch, bipBelowBranch}) {
    SCOPED_TRACE(::testing::Message() << "place " << place);
    test::TFixedControl f;
    f.Load(t, true);
    // Tips are 14 units apart for a text height of 12, and six decimals make a length such as
    // 0.000800 eight characters or 48 units wide, far more than the inner branches offer.
    f.c.SetPixelsPerOTU(14);
    f.c.SetShowBLen(true);
    f.c.BLenDecimals = 6;
    f.c.BLenPosition = place;
    auto& rec = Record(f.c);
    f.c.DrawTree();
    std::vector<std::array<int, 3>> verticals;
    for (const auto& call : rec.Of("polyline"))
      for (size_t i = 0; i + 1 < call.points.size(); ++i) {
        const TRenderPoint a = call.points[i], b = call.points[i + 1];
        // Gathers the vertical pieces of the connectors with their upper and lower ends in order,
        // so the crossing test below need not know which way a line was drawn.
        if (a.x == b.x && a.y != b.y) verticals.push_back({a.x, std::min(a.y, b.y), std::max(a.y, b.y)});
      }
    // Eight joins give eight connectors. With fewer lines found, the crossing test would have too
    // little to compare with.
    ASSERT_GE(verticals.size(), 8u);
    const auto boxes = TextBoxes(rec, 6, 12);
    int lengths = 0;
    for (size_t i = 0; i < boxes.size(); ++i) {
      // Picks the figures that begin with "0.0". The length 0.3 of t9 is written 0.300000 and does
      // not match.
      if (boxes[i].text.rfind("0.0", 0) != 0) continue;
      ++lengths;
      const TRect& r = boxes[i].r;
      // A line counts as crossing when its x lies within the label and their vertical extents
      // overlap. A line exactly at the label's right edge or one that ends at its top is still
      // clear.
      for (const auto& [x, top, bottom] : verticals)
        EXPECT_FALSE(r.Left <= x && x < r.Right && top < r.Bottom && r.Top < bottom)
            << '"' << boxes[i].text << "\" at " << r.Left << ',' << r.Top << " crosses the line at x = " << x;
      for (size_t j = i + 1; j < boxes.size(); ++j)
        EXPECT_FALSE(Intersect(r, boxes[j].r)) << '"' << boxes[i].text << "\" and \"" << boxes[j].text << '"';
    }
    // The tips' long branches keep their lengths.
    EXPECT_GE(lengths, 9);
  }
}

}  // namespace
}  // namespace kest

namespace kest {
namespace {

// State labels beside every node, or beside the tips alone.
TEST(TreePaint, CharStatesAtInnerNodesOnlyWhenNotTipsOnly) {
  for (const bool tipsOnly : {false, true}) {
    test::TFixedControl f;
    f.Load(test::FiveTaxa(), true);
    f.c.SetShowCharState(true);
    f.c.ShowTipStatesOnly = tipsOnly;
    f.c.Node(3)->charState = "A";
    f.c.Node(7)->charState = "G";
    auto r = std::make_unique<test::TRecordingRenderer>(&f.c.DrawState());
    auto& rec = *r;
    f.c.SetRenderer(dtBitmap, std::move(r));
    f.c.DrawTree();
    EXPECT_NE(rec.Text("A"), nullptr) << tipsOnly;
    // Node 7 is an inner node, so its state is expected only while the tips-only switch is off.
    // The state of tip 3 is drawn either way.
    EXPECT_EQ(rec.Text("G") != nullptr, !tipsOnly) << tipsOnly;
  }
}

}  // namespace
}  // namespace kest
