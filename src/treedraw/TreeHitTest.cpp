// What lies under a point of the tree picture, the focus it gives, the find operations and the in-place
// editor's placement and commit.
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/UIServices.h"
#include "tree/Calibrations.h"
#include "treedraw/NodeWalk.h"
#include "treedraw/TreeCustomControl.h"

namespace kest {

// Buckets of node positions and label boxes, so that a hover asks a few cells instead of every node.
// Node positions are in layout units, boxes in picture units; built on first use after a layout.
struct TTreeHitIndex {
  static constexpr int kCell = 64;
  using TCells = std::unordered_map<int64_t, std::vector<int>>;
  // Each half keeps 32 bits: cx fills the upper half, and cy is cast to unsigned first so that a
  // negative cy does not spread sign bits over cx.
  static int64_t Key(int cx, int cy) { return (static_cast<int64_t>(cx) << 32) ^ static_cast<uint32_t>(cy); }
  // Divides rounding down, also below zero. Plain division would give -1 and 1 the same cell 0;
  // here -1 and -64 fall in cell -1 and -65 in cell -2.
  static int Cell(int v) { return v >= 0 ? v / kCell : -((-v + kCell - 1) / kCell); }
  // Inner node numbers under the one cell that holds the node's position, ascending because they
  // are filed in number order.
  TCells Nodes;
  bool NodesBuilt = false;
  // Rectangular branches' boxes (layout units), for the traditional rectangular picture only.
  TCells Branches;
  bool BranchesBuilt = false;
  // Straight branches (slanted, radiation, circle) in smaller cells along each segment, for the style and
  // width they were filed for.
  static constexpr int kStraightCell = 24;
  // A node number appears under many cells here, but at most once in each.
  TCells Straight;
  bool StraightBuilt = false;
  TTreeStyle StraightStyle = tsTraditional;
  int StraightD = 0;
  // Label boxes: names in search order, then the editable values; each cell holds box numbers ascending.
  std::vector<TRect> Boxes;
  // Runs parallel to Boxes. It decides the edge rule at lookup: the border of a name box counts as
  // a hit, the border of a value box does not.
  std::vector<bool> BoxIsName;
  TCells BoxCells;
  bool BoxesBuilt = false;
  // What the boxes were built for: switching any of these builds them again.
  int32_t Left = 0, Top = 0;
  bool Names = false, Values = false, Lengths = false;

  // Files the box under every cell it touches, so a lookup needs just the one cell of the point. A
  // box from x 60 to 130 goes under columns 0, 1 and 2. Numbers grow with each call, which keeps
  // the cell lists ascending.
  void AddBox(const TRect& r, bool isName) {
    const int k = static_cast<int>(Boxes.size());
    Boxes.push_back(r);
    BoxIsName.push_back(isName);
    for (int cx = Cell(r.Left); cx <= Cell(r.Right); ++cx)
      for (int cy = Cell(r.Top); cy <= Cell(r.Bottom); ++cy) BoxCells[Key(cx, cy)].push_back(k);
  }
  // Returns null where no box touches the cell. The pointer leads into BoxCells and is good only
  // until the boxes are rebuilt.
  const std::vector<int>* BoxesAt(int x, int y) const {
    const auto it = BoxCells.find(Key(Cell(x), Cell(y)));
    return it == BoxCells.end() ? nullptr : &it->second;
  }
};

namespace {

// The border belongs to the box, so even a box of zero width can be hit along its line.
bool Inside(const TRect& r, int x, int y) {
  return r.Left <= x && x <= r.Right && r.Top <= y && y <= r.Bottom;
}
// The border is outside, so a box of zero width or height is never hit.
bool StrictlyInside(const TRect& r, int x, int y) {
  return r.Left < x && x < r.Right && r.Top < y && y < r.Bottom;
}
// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
int Rnd(double v) {
  return static_cast<int>(std::lround(v));
}
// Within w horizontally and h vertically of the centre.
bool InBox(int px, int py, int cx, int cy, int w, int h) {
  return std::abs(px - cx) <= w && std::abs(py - cy) <= h;
}

}  // namespace

// Drops all buckets at once. The next HitIndex call makes an empty index whose Built flags are
// false, and each query then refills just the part it needs.
void TTreeCustomControl::InvalidateHitIndex() {
  FHitIndex.reset();
}

// Label boxes have the margins added in, so a changed margin makes them stale. Nodes and branches
// are filed without margins and stay valid, which is why only BoxesBuilt is cleared. The index is
// held by the control, so the reference must not be kept past InvalidateHitIndex.
TTreeHitIndex& TTreeCustomControl::HitIndex() {
  if (FHitIndex && (FHitIndex->Left != LeftMargin || FHitIndex->Top != TopMargin))
    FHitIndex->BoxesBuilt = false;
  if (!FHitIndex) FHitIndex = std::make_shared<TTreeHitIndex>();
  return *FHitIndex;
}

// ---- Nodes and branches under a point ----

namespace {

// The root, hidden nodes and inner nodes drawn on their ancestor's line have no branch of their own to hit.
bool HasNoBranchToHit(const TNode* v, const TNode* root, TTreeStyle style) {
  // The test for a missing ancestor must come before the comparisons that read a. Tips are exempt
  // from those comparisons, so a tip with a branch of zero length can still be hit.
  const TNode* a = v->anc;
  return v == root || !a || v->hidden || (style == tsTraditional && !v->otu && v->x == a->x) ||
         (style == tsCircle && !v->otu && v->radius == a->radius);
}

// Internal nodes drawn on their ancestor cannot be told apart from it.
bool NodeHittable(const TTreeCustomControl& c, const TNode* v) {
  if (v->hidden) return false;
  // The root has no ancestor to coincide with, and this return also protects the dereference
  // below. In the circle style the radius is compared, since there it is the radius that tells a
  // node's depth from its ancestor's.
  if (!v->anc) return true;
  return c.TreeStyle() == tsCircle ? v->radius != v->anc->radius : v->x != v->anc->x;
}

// Straight segments: slanted and radiation branches, circle rays. The circle's ray starts on the
// ancestor's circle.
TTreePoint StraightBranchStart(const TNode* v, TTreeStyle style) {
  // The circle's start uses the descendant's angle with the ancestor's radius, so the ray runs
  // straight outwards. The sine is negated because picture y grows downwards: radius 100 at a
  // quarter turn gives (0, -100).
  const TNode* a = v->anc;
  if (style != tsCircle) return {a->x, a->y};
  return {static_cast<int32_t>(std::lround(std::cos(v->angle) * a->radius)),
          -static_cast<int32_t>(std::lround(std::sin(v->angle) * a->radius))};
}

// A clearly slanted segment is tested by the point's foot on it, a nearly level or upright one by
// a box round it. With d = 5, a segment from (0,0) to (100,50) and the point (42,18), t is 5100 /
// 12500 = 0.408, the foot is (41,20), and the offsets 1 and 2 are within 5, so it is a hit.
bool StraightBranchHolds(const TNode* v, TTreeStyle style, int d, int px, int py) {
  const TTreePoint from = StraightBranchStart(v, style);
  const int dx = v->x - from.x, dy = v->y - from.y;
  const int mx = (from.x + v->x) / 2, my = (from.y + v->y) / 2;
  if (std::abs(dx) > 2 * d && std::abs(dy) > 2 * d) {
    // For a point outside the segment's widened box the foot stays at the node's own end. That end
    // is then too far away for the last test, so it ends as a miss without a projection.
    int cx = v->x, cy = v->y;
    if (InBox(px, py, mx, my, d + Rnd(std::abs(dx) / 2.0), d + Rnd(std::abs(dy) / 2.0))) {
      // Cannot be zero, as both extents exceed 2 * d here. The products are formed in double so
      // that long branches do not overflow int.
      const double len2 = static_cast<double>(dx) * dx + static_cast<double>(dy) * dy;
      const double t =
          ((px - from.x) * static_cast<double>(dx) + (py - from.y) * static_cast<double>(dy)) / len2;
      cx = Rnd(from.x + t * dx);
      cy = Rnd(from.y + t * dy);
    }
    return InBox(px, py, cx, cy, d, d);
  }
  // When both extents are small this level form is the one taken. Neither form reaches past the
  // segment's ends along its length.
  if (std::abs(dy) <= 2 * d) return InBox(px, py, mx, my, Rnd(std::abs(dx) / 2.0), d);
  return InBox(px, py, mx, my, d, Rnd(std::abs(dy) / 2.0));
}

}  // namespace

// Answers as GetNodeAtPoint does but without the index: the lowest-numbered inner node in reach
// wins. The two must keep the same radius and the same NodeHittable filter to agree.
int TTreeCustomControl::GetNodeAtPointByScan(int x, int y) const {
  if (!Root) return 0;
  const TTreePoint s = ScrollPos();
  // Window coordinates plus the scroll give picture units; taking off the margins gives the layout
  // units of the nodes.
  const int px = x + s.x - LeftMargin, py = y + s.y - TopMargin;
  const int r = BranchPen.Width / 2 + 7;
  for (int i = FNoOfOTUs + 1; i <= GetNoOfNodes(); ++i) {
    const TNode* v = Node(i);
    if (NodeHittable(*this, v) && std::hypot(px - v->x, py - v->y) < r) return i;
  }
  return 0;
}

// Looks through the cells round the point and keeps the lowest number found, which is the node a
// scan in number order would meet first. Returns 0 when no node is in reach or there is no tree.
int TTreeCustomControl::GetNodeAtPoint(int x, int y) {
  if (!Root) return 0;
  TTreeHitIndex& h = HitIndex();
  // Scroll and margins are applied to the point and not to the buckets, so neither calls for a
  // rebuild. Whatever moves nodes or changes which of them can be hit has to go through
  // InvalidateHitIndex.
  if (!h.NodesBuilt) {
    h.Nodes.clear();
    for (int i = FNoOfOTUs + 1; i <= GetNoOfNodes(); ++i) {
      const TNode* v = Node(i);
      if (NodeHittable(*this, v)) h.Nodes[TTreeHitIndex::Key(h.Cell(v->x), h.Cell(v->y))].push_back(i);
    }
    h.NodesBuilt = true;
  }
  const TTreePoint s = ScrollPos();
  const int px = x + s.x - LeftMargin, py = y + s.y - TopMargin;
  const int r = BranchPen.Width / 2 + 7;
  int best = 0;
  // A node is filed under a single cell, so the neighbours within r must be asked too. With px =
  // 60 and r = 8 the range 52 to 68 takes in columns 0 and 1.
  for (int cx = h.Cell(px - r); cx <= h.Cell(px + r); ++cx)
    for (int cy = h.Cell(py - r); cy <= h.Cell(py + r); ++cy) {
      const auto it = h.Nodes.find(TTreeHitIndex::Key(cx, cy));
      if (it == h.Nodes.end()) continue;
      for (int i : it->second) {
        // The list is ascending, so once a number is not below best, nothing later in this cell
        // can improve on it.
        if (best != 0 && i >= best) break;
        if (std::hypot(px - Node(i)->x, py - Node(i)->y) < r) best = i;
      }
    }
  return best;
}

// Tests the branches in number order and returns the first hit, with one test for each way of
// drawing. GetBranchAtPoint relies on it for the curved style; for the other styles the bucketed
// searches follow the same tests and the same order.
int TTreeCustomControl::GetBranchAtPointByScan(int x, int y) const {
  if (!Root) return 0;
  const TTreePoint s = ScrollPos();
  const int px = x + s.x - LeftMargin, py = y + s.y - TopMargin;
  const int d = BranchPen.Width / 2 + 5;
  const TTreeStyle style = TreeStyle();
  FBranchTests = 0;
  for (int i = 1; i <= GetNoOfNodes(); ++i) {
    const TNode* v = Node(i);
    if (HasNoBranchToHit(v, Root, style)) continue;
    const TNode* a = v->anc;
    if (style == tsTraditional && BranchStyle == bsRectangular) {
      // The half-width is at least d so that very short branches can still be hit. From x 100 to
      // 104 with d = 6 the half-width of 2 becomes 6, and the box runs from 96 to 108.
      if (InBox(px, py, (a->x + v->x) / 2, v->y, std::max(Rnd((v->x - a->x) / 2.0), d), d)) return i;
      continue;
    }
    if (style == tsTraditional && BranchStyle == bsCurved) {
      const int dx = v->x - a->x, dy = v->y - a->y;
      // A nearly upright curve is taken as one box over its whole height. This also catches a dx
      // of zero, so the divisions by dx further down never meet it.
      if (dx < 2 * d) {
        if (InBox(px, py, (a->x + v->x) / 2, (a->y + v->y) / 2, d, std::max(Rnd(std::abs(dy) / 2.0), d)))
          return i;
        continue;
      }
      if (px < a->x || px > v->x) continue;
      // The curve's y at px, from its Bezier segments.
      const std::vector<TTreePoint> pts = const_cast<TTreeCustomControl*>(this)->BranchCurve(i);
      // Used when no segment spans px: the curve is then taken to be at the node's own height.
      double cy = v->y;
      for (size_t k = 0; k + 3 < pts.size(); k += 3) {
        const TTreePoint &p0 = pts[k], &p3 = pts[k + 3];
        if (px + LeftMargin < std::min(p0.x, p3.x) || px + LeftMargin > std::max(p0.x, p3.x)) continue;
        double prevX = p0.x, prevY = p0.y;
        // The segment is followed as 16 chords. A product of zero or less means that px lies
        // between the two ends of a chord, whichever way it runs, and y is interpolated there. A
        // chord with no width takes its end's y, which avoids a division by zero.
        for (int t = 1; t <= 16; ++t) {
          const double u = t / 16.0, m = 1 - u;
          const double bx = m * m * m * p0.x + 3 * m * m * u * pts[k + 1].x + 3 * m * u * u * pts[k + 2].x +
                            u * u * u * p3.x;
          const double by = m * m * m * p0.y + 3 * m * m * u * pts[k + 1].y + 3 * m * u * u * pts[k + 2].y +
                            u * u * u * p3.y;
          if ((px + LeftMargin - prevX) * (px + LeftMargin - bx) <= 0) {
            cy = bx == prevX ? by : prevY + (by - prevY) * (px + LeftMargin - prevX) / (bx - prevX);
            cy -= TopMargin;
            break;
          }
          prevX = bx;
          prevY = by;
        }
        break;
      }
      int h = d;
      // On a steep curve a small step in x moves y a lot, so the height tolerance grows with the
      // slope but stops at the branch's ends. With d = 5, dx = 10, y from 0 to 80 and cy = 30, h
      // is 5 * 80 / 10 = 40 and is cut to 30.
      if (std::abs(dy) / dx >= 5) {
        h = d * std::abs(dy) / dx;
        const int lo = std::min(a->y, v->y), hi = std::max(a->y, v->y);
        h = std::min({h, Rnd(cy) - lo, hi - Rnd(cy)});
        h = std::max(h, 0);
      }
      if (InBox(px, py, (a->x + v->x) / 2, Rnd(cy), std::max(Rnd(dx / 2.0), d), h)) return i;
      continue;
    }
    // Only the tests of straight branches are counted, as in GetStraightBranchAtPoint, so the work
    // of the two searches can be compared.
    ++FBranchTests;
    if (StraightBranchHolds(v, style, d, px, py)) return i;
  }
  return 0;
}

// Sends each style to its search: curved branches to the scan, straight ones to their own buckets,
// and rectangular ones to the buckets built here. Returns the lowest-numbered branch hit, or 0.
int TTreeCustomControl::GetBranchAtPoint(int x, int y) {
  if (!Root) return 0;
  const TTreeStyle style = TreeStyle();
  if (style == tsTraditional && BranchStyle == bsCurved) return GetBranchAtPointByScan(x, y);
  if (style != tsTraditional || BranchStyle != bsRectangular) return GetStraightBranchAtPoint(x, y);
  TTreeHitIndex& h = HitIndex();
  const int d = BranchPen.Width / 2 + 5;
  // The same area that the scan tests for a rectangular branch. It serves both for filing and for
  // the final test, so a branch is always looked for where it was filed.
  auto box = [&](const TNode* v) {
    const TNode* a = v->anc;
    const int w = std::max(Rnd((v->x - a->x) / 2.0), d), cx = (a->x + v->x) / 2;
    return TRect{cx - w, v->y - d, cx + w, v->y + d};
  };
  if (!h.BranchesBuilt) {
    h.Branches.clear();
    for (int i = 1; i <= GetNoOfNodes(); ++i) {
      const TNode* v = Node(i);
      // The rule of HasNoBranchToHit, written out for the traditional style, the only one that
      // gets here.
      if (v == Root || !v->anc || v->hidden || (!v->otu && v->x == v->anc->x)) continue;
      const TRect r = box(v);
      for (int cx = h.Cell(r.Left); cx <= h.Cell(r.Right); ++cx)
        for (int cy = h.Cell(r.Top); cy <= h.Cell(r.Bottom); ++cy)
          h.Branches[TTreeHitIndex::Key(cx, cy)].push_back(i);
    }
    h.BranchesBuilt = true;
  }
  const TTreePoint s = ScrollPos();
  const int px = x + s.x - LeftMargin, py = y + s.y - TopMargin;
  // One cell is enough, because a box is filed under every cell it touches. The cell itself proves
  // nothing, so the exact box is tested below, and the first hit has the lowest number.
  const auto it = h.Branches.find(TTreeHitIndex::Key(h.Cell(px), h.Cell(py)));
  if (it == h.Branches.end()) return 0;
  for (int i : it->second)
    if (Inside(box(Node(i)), px, py)) return i;
  return 0;
}

// Finds the candidates in the cell of the point and lets StraightBranchHolds decide, so the
// buckets may be generous but must never leave out a branch that would be hit.
int TTreeCustomControl::GetStraightBranchAtPoint(int x, int y) {
  TTreeHitIndex& h = HitIndex();
  const TTreeStyle style = TreeStyle();
  const int d = BranchPen.Width / 2 + 5;
  constexpr int kCell = TTreeHitIndex::kStraightCell;
  // Rounds down as TTreeHitIndex::Cell does, but with the smaller cell; the two kinds of cell
  // number must not be mixed.
  auto cell = [](int v) { return v >= 0 ? v / kCell : -((-v + kCell - 1) / kCell); };
  // The ray's start depends on the style and the padding on d, so a change of either files all
  // branches again.
  if (!h.StraightBuilt || h.StraightStyle != style || h.StraightD != d) {
    h.Straight.clear();
    // Every point the test takes lies within pad of the segment (a little past its ends included): the
    // segment is walked in steps of at most a cell, and each step files the node under the cells its
    // widened square touches, in number order. Long slanted rays so touch only the cells along them.
    const int pad = 2 * d + 4, reach = pad + kCell / 2 + 2;
    for (int i = 1; i <= GetNoOfNodes(); ++i) {
      const TNode* v = Node(i);
      if (HasNoBranchToHit(v, Root, style)) continue;
      const TTreePoint from = StraightBranchStart(v, style);
      const double len = std::hypot(v->x - from.x, v->y - from.y);
      // At least one step, so that a branch of zero length does not divide by zero below. A length
      // of 240 gives 10 steps and 11 samples.
      const int steps = std::max(1, static_cast<int>(std::ceil(len / kCell)));
      for (int k = 0; k <= steps; ++k) {
        const double t = static_cast<double>(k) / steps;
        const int sx = Rnd(from.x + t * (v->x - from.x)), sy = Rnd(from.y + t * (v->y - from.y));
        for (int cx = cell(sx - reach); cx <= cell(sx + reach); ++cx)
          for (int cy = cell(sy - reach); cy <= cell(sy + reach); ++cy) {
            std::vector<int>& at = h.Straight[TTreeHitIndex::Key(cx, cy)];
            // The squares of neighbouring samples overlap. Nodes are filed one after another, so a
            // repeat can only be the last entry, and looking at that one is enough.
            if (at.empty() || at.back() != i) at.push_back(i);
          }
      }
    }
    h.StraightBuilt = true;
    h.StraightStyle = style;
    h.StraightD = d;
  }
  FBranchTests = 0;
  const TTreePoint s = ScrollPos();
  const int px = x + s.x - LeftMargin, py = y + s.y - TopMargin;
  const auto it = h.Straight.find(TTreeHitIndex::Key(cell(px), cell(py)));
  if (it == h.Straight.end()) return 0;
  for (int i : it->second) {
    ++FBranchTests;
    if (StraightBranchHolds(Node(i), style, d, px, py)) return i;
  }
  return 0;
}

// A point with neither coordinate above zero means no point at all: the focus is cleared and the
// callbacks below are skipped. Otherwise the result is the focus state that FocusOnNode leaves,
// and a miss is passed to it as 0.
bool TTreeCustomControl::FocusOnNodeAtPoint(int x, int y) {
  if (x <= 0 && y <= 0) {
    ClearFocus();
    return false;
  }
  FocusOnNode(GetNodeAtPoint(x, y));
  if (OnHideEditor) OnHideEditor();
  if (NodeFocused && OnInvalidate) OnInvalidate();
  return NodeFocused;
}

bool TTreeCustomControl::FocusOnBranchAtPoint(int x, int y) {
  if (x <= 0 && y <= 0) {
    ClearFocus();
    return false;
  }
  const int n = GetBranchAtPoint(x, y);
  FocusOnBranch(n);
  if (OnHideEditor) OnHideEditor();
  // The clicked spot is kept only when the focus really landed on the branch found. It is stored
  // in layout units, so it stays on the branch when the picture scrolls.
  if (BranchFocused && FocusIndex == n) {
    const TTreePoint s = ScrollPos();
    FocusPoint = {x + s.x - LeftMargin, y + s.y - TopMargin};
    if (OnInvalidate) OnInvalidate();
  }
  return BranchFocused;
}

void TTreeCustomControl::FocusOnName(int n) {
  // A name that already has the focus keeps it and no callbacks run. Any other number clears the
  // old focus first, so an invalid number or the root ends with nothing focused, unlike in
  // FocusOnValue.
  if (FocusedNameIndex == n && n > 0) return;
  ClearFocus();
  if (n < 1 || n > GetNoOfNodes() || Node(n) == Root) return;
  FocusedNameIndex = FocusIndex = n;
  BranchFocused = true;
  if (OnChange) OnChange();
  Changed(TBoxChange::Info);
}

void TTreeCustomControl::FocusOnValue(int n) {
  // An invalid number, 0 included, returns before ClearFocus and so leaves the present focus as it
  // is.
  if (n < 1 || n > GetNoOfNodes() || Node(n) == Root) return;
  if (ValueFocused && ValueIndex == n) return;
  // Must come before the assignments, or it would wipe the new focus. A focused value counts as a
  // focused branch as well, so both flags are set.
  ClearFocus();
  ValueIndex = FocusIndex = n;
  ValueFocused = BranchFocused = true;
  if (OnChange) OnChange();
  Changed(TBoxChange::Info);
}

// ---- Common ancestors and cluster edges ----

int TTreeCustomControl::FindTaxonIndex(const std::string& name) const {
  // CompareText ignores case, and the first tip that matches wins. Inner node names are not looked
  // at.
  for (int i = 1; i <= FNoOfOTUs; ++i)
    if (CompareText(Node(i)->name, name) == 0) return i;
  return -1;
}

// Collects the ancestors of j, then climbs from i, so the first one shared is the most recent.
// Both climbs start above the given node: for i equal to j the result is their parent, and if
// either is the root it is -1.
int TTreeCustomControl::FindMrca(int i, int j) const {
  if (i < 1 || j < 1 || i > GetNoOfNodes() || j > GetNoOfNodes()) return -1;
  std::vector<const TNode*> up;
  for (const TNode* a = Node(j)->anc; a; a = a->anc) up.push_back(a);
  for (const TNode* a = Node(i)->anc; a; a = a->anc)
    if (std::find(up.begin(), up.end(), a) != up.end()) return a->index;
  return -1;
}

int TTreeCustomControl::FindMrcaOfNames(const std::string& a, const std::string& b) const {
  const int i = FindTaxonIndex(a), j = FindTaxonIndex(b);
  return i < 0 || j < 0 ? -1 : FindMrca(i, j);
}

// Marks the named tips with 1 and adds the counts up the tree; descendants come before ancestors,
// so the first node to hold all marks is the lowest. For A, B and C in ((A,B),C) the inner node of
// A and B gets 2 and the next one 3, which is returned. A single name returns its own tip. Throws
// when a name is not in the tree.
int TTreeCustomControl::FindMrcaOfTaxa(const std::vector<std::string>& names) const {
  std::vector<int> count(static_cast<size_t>(GetNoOfNodes()) + 1, 0);
  for (const std::string& raw : names) {
    const std::string name = Trim(raw);
    const int k = FindTaxonIndex(name);
    if (k < 0) throw EKestError("failed to find " + name + " in the tree");
    count[static_cast<size_t>(k)] = 1;
  }
  if (!Root) return -1;
  const int want = static_cast<int>(names.size());
  for (TNode* v : NodesPostOrder(Root)) {
    if (!v->otu)
      count[static_cast<size_t>(v->index)] +=
          count[static_cast<size_t>(v->des1->index)] + count[static_cast<size_t>(v->des2->index)];
    if (count[static_cast<size_t>(v->index)] == want) return v->index;
  }
  return -1;
}

int TTreeCustomControl::FindMrcaOfCalibration(const TCalibrationTime& calibration) const {
  if (calibration.TaxonA.empty() || calibration.TaxonB.empty())
    throw EKestError("missing taxa names for finding mrca");
  return FindMrcaOfNames(calibration.TaxonA, calibration.TaxonB);
}

bool TTreeCustomControl::GetClusterEdgeTips(int n, int& first, int& last) const {
  // Follows des1 to one edge of the clade and des2 to the other. For a tip both edges are the tip
  // itself; for a number out of range both stay 0.
  first = last = 0;
  if (n < 1 || n > GetNoOfNodes()) return false;
  const TNode* a = Node(n);
  const TNode* b = a;
  while (a->des1) a = a->des1;
  while (b->des2) b = b->des2;
  first = a->index;
  last = b->index;
  return a->otu && b->otu;
}

bool TTreeCustomControl::GetClusterEdgeNames(int n, std::string& first, std::string& last) const {
  int a = 0, b = 0;
  const bool ok = GetClusterEdgeTips(n, a, b);
  // The names are filled in for whatever edges were found, even when the result is false; an edge
  // of 0 gives an empty name.
  first = a > 0 ? Node(a)->name : std::string();
  last = b > 0 ? Node(b)->name : std::string();
  return ok;
}

void TTreeCustomControl::GetFocusedNodeLabel(bool fromCluster, std::string& text) const {
  text.clear();
  if (!(NodeFocused || BranchFocused) || FocusIndex < 1 || FocusIndex > GetNoOfNodes()) return;
  const TNode* v = Node(FocusIndex);
  // A tip's own name is not taken here; with fromCluster it goes on to the name made from the
  // edges.
  if (!v->otu) text = v->name;
  if (!text.empty() || !fromCluster) return;
  std::string a, b;
  GetClusterEdgeNames(FocusIndex, a, b);
  // Each part is cut to 20 bytes and spaces become underscores: "Homo sapiens" and "Pan
  // troglodytes" give "Homo_sapiens-Pan_troglodytes".
  text = a.substr(0, 20) + "-" + b.substr(0, 20);
  std::replace(text.begin(), text.end(), ' ', '_');
}

// ---- Label search ----

std::vector<TNodeDisplayInfo> TTreeCustomControl::GetTipDisplayInfos(int n) const {
  std::vector<TNodeDisplayInfo> list;
  if (n < 1 || n > GetNoOfNodes()) return list;
  for (TNode* v : NodesPreOrder(Node(n)))
    if (v->otu) {
      TNodeDisplayInfo r;
      r.NodeIndex = v->index;
      // Taken before the entry is added, hence the 1: positions count from 1 among the tips alone,
      // in walking order.
      r.Position = static_cast<int>(list.size()) + 1;
      r.Name = GetOTUName(v->index);
      list.push_back(r);
    }
  return list;
}

std::vector<TNodeDisplayInfo> TTreeCustomControl::GetInternalDisplayInfos(int n) const {
  std::vector<TNodeDisplayInfo> list;
  if (n < 1 || n > GetNoOfNodes()) return list;
  for (TNode* v : NodesPreOrder(Node(n)))
    if (!v->otu) {
      TNodeDisplayInfo r;
      r.NodeIndex = v->index;
      r.Position = static_cast<int>(list.size()) + 1;
      r.Name = v->name;
      list.push_back(r);
    }
  return list;
}

// Inner nodes are reset only while their names are shown.
void TTreeCustomControl::ClearSearchHighlights() {
  for (int i = 1; i <= FNoOfOTUs; ++i) HighlightNode(i, false, 0xFFFFFF);
  if (ShowInternalNodeNames)
    for (int i = FNoOfOTUs + 1; i <= GetNoOfNodes(); ++i) HighlightNode(i, false, 0xFFFFFF);
}

namespace {

// The common step of the tip and the node-label search; kind names the labels in the messages.
int SearchNodeNames(TTreeCustomControl& c, const std::vector<TNodeDisplayInfo>& infos,
                    const std::string& query, bool anywhere, int& focused, bool newSearch, bool highlightAll,
                    const std::string& kind) {
  // Starts a search when asked to or when the query differs from the last one, and otherwise steps
  // to the next match. Returns the number of matches, 0 for none, and -1 for an empty query or
  // when the matches are used up. TaxaNamesSearch serves both tips and node labels, so a caller
  // going from one to the other with the same query must pass newSearch.
  const std::string q = "\"" + query + "\"";
  if (query.empty()) {
    c.ClearSearchHighlights();
    if (c.OnInvalidate) c.OnInvalidate();
    return -1;
  }
  TTaxaNamesSearch& s = c.TaxaNamesSearch;
  int result;
  if (newSearch || s.Query() != query) {
    c.ClearSearchHighlights();
    result = s.Search(query, infos, !anywhere);
  } else {
    result = s.MatchCount();
    // Checked before anything is cleared, so reaching the end leaves the last match focused and
    // highlighted.
    if (!s.HasMoreMatches()) {
      UI().ShowMessage("No more matches found for " + q + " among " + kind);
      return -1;
    }
    s.NextMatch();
  }
  // Done before the outcome is known, so a query without matches leaves no focus behind.
  c.ClearFocus();
  if (highlightAll)
    for (int i = 0; i < s.RecordCount(); ++i)
      if (s.GetRecord(i)->Matched) c.HighlightNode(s.GetRecord(i)->NodeIndex, true, 0xFF00FF);
  if (result == 0) {
    UI().ShowMessage("Search query " + q + " not found among " + kind);
  } else {
    // Written only on a hit; with no match the caller's number stays as it was.
    focused = s.CurrentMatchNumber();
    int n = s.CurrentNodeIndex();
    // A match inside a collapsed clade focuses the triangle that stands for it.
    if (c.Node(n)->hidden)
      for (const TNode* a = c.Node(n)->anc; a; a = a->anc)
        if (a->compressed && !a->hidden) {
          n = a->index;
          break;
        }
    c.FocusOnNode(n);
    const TNode* v = c.Node(n);
    if (!c.IsNodeInView(n) && c.OnScrollRequest) {
      const TRect view = c.VisibleRect();
      // Puts the node in the middle of the view and leaves the horizontal scroll alone. With y =
      // 1000, a top margin of 20 and a view 600 high, top is 1020 - 300 = 720; near the upper end
      // it is held at 0.
      const int top = v->y + c.TopMargin - (view.Bottom - view.Top) / 2;
      c.OnScrollRequest(c.ScrollPos().x, std::max(0, top));
    }
    // Holds the node that got the focus, which for a match in a collapsed clade is the triangle
    // and not the match itself.
    c.LastFoundIndex = n;
  }
  if (c.OnSearch) c.OnSearch();
  if (c.OnInvalidate) c.OnInvalidate();
  return result;
}

}  // namespace

int TTreeCustomControl::FindTaxonName(const std::string& query, bool anywhere, int& focused, bool newSearch,
                                      bool highlightAll) {
  if (!Root) return -1;
  return SearchNodeNames(*this, GetTipDisplayInfos(Root->index), query, anywhere, focused, newSearch,
                         highlightAll, "tip labels");
}

int TTreeCustomControl::FindNodeLabel(const std::string& query, bool anywhere, int& focused, bool newSearch,
                                      bool highlightAll) {
  if (!Root) return -1;
  return SearchNodeNames(*this, GetInternalDisplayInfos(Root->index), query, anywhere, focused, newSearch,
                         highlightAll, "node labels");
}

// ---- Label boxes ----

bool TTreeCustomControl::NameBox(const TNode* v, TRect& box) {
  // The box is in picture units: margins are added, the scroll is not. Callers must therefore add
  // the scroll to a window point before comparing.
  const TNodeAttrib* a = GetNodeAttrib(v);
  const int csh = std::abs(FontHeight(CharStateFont));
  int left = v->x + LeftMargin, right = v->x + v->nameWidth + LeftMargin + csh / 2;
  if (ShowOTUMarker() && a->ShowTaxonMarker && v->marker.Shape != msNone) {
    // A shown marker widens the box by five font heights on both sides.
    const int f = std::abs(FontHeight(a->Font));
    left -= 5 * f;
    right += 5 * f;
  }
  if (GetShowCharState()) {
    const int w = TextWidth(CharStateFont, v->charState);
    // Widens the box for the state letter. With csh = 12 and a letter 10 wide, the left edge moves
    // out by 4 and the right edge by 16.
    left += csh / 2 - w;
    right += w + csh / 2;
  }
  const int th = std::abs(FontHeight(CharStateFont)) / 2;
  box = {left, v->y + TopMargin - th, right, v->y + TopMargin + th};
  return true;
}

namespace {

// The tips whose names the name hit test reaches, in the order it tries them.
std::vector<TNode*> NameSearchOrder(const TTreeCustomControl& c) {
  std::vector<TNode*> tips;
  // The tree must have a root here; both callers make sure of it before they ask.
  std::vector<TNode*> stack{c.Root};
  while (!stack.empty()) {
    TNode* v = stack.back();
    stack.pop_back();
    // Leaves out the whole subtree and not just this node, since its descendants are never pushed.
    // A collapsed clade is left out in the same way.
    if (!c.GetNodeAttrib(v)->ShowTaxonName) continue;
    if (!v->otu && v->compressed) continue;
    if (v->otu) {
      tips.push_back(v);
    } else {
      // The stack returns the last node pushed first, so des2 goes in before des1 to have des1's
      // tips tried first.
      stack.push_back(v->des2);
      stack.push_back(v->des1);
    }
  }
  return tips;
}

}  // namespace

// Takes picture units. It writes FocusedNameIndex, 0 on a miss, so a caller that is only asking
// must save and restore it. Where boxes overlap, the first tip in search order wins.
bool TTreeCustomControl::PointInName(int px, int py) {
  FocusedNameIndex = 0;
  for (TNode* v : NameSearchOrder(*this)) {
    TRect box;
    NameBox(v, box);
    if (Inside(box, px, py)) {
      FocusedNameIndex = v->index;
      return true;
    }
  }
  return false;
}

bool TTreeCustomControl::NameHitTest(int x, int y) {
  if (!Ready || !Root || !ShowOTUName() || TreeStyle() != tsTraditional) return false;
  const TTreePoint s = ScrollPos();
  // The old focus goes and OnChange runs before the test, so a miss also ends with nothing
  // focused.
  ClearFocus();
  if (OnChange) OnChange();
  bool hit = false;
  if (x > 0 || y > 0) hit = PointInName(x + s.x, y + s.y);
  if (!hit) {
    if (OnHideEditor) OnHideEditor();
    return false;
  }
  // Kept in a local because the callback and FocusOnNode run before it is used again. Afterwards
  // the focused name is set from the focus that FocusOnNode settled on.
  const int n = FocusedNameIndex;
  FocusIndex = n;
  if (OnNameClick) OnNameClick();
  FocusOnNode(n);
  FocusedNameIndex = FocusIndex;
  if (OnInvalidate) OnInvalidate();
  return true;
}

TRect TTreeCustomControl::BranchLengthLabelRect(int n) {
  const std::string text = FloatToStrF(Node(n)->blen, ffFixed, 15, BLenDecimals);
  const int w = TextWidth(BLenFont, text), h = std::abs(FontHeight(BLenFont));
  // The label's place depends on its width, so the text has to be formatted and measured first.
  // The rectangle is in picture units, as name boxes are.
  const TTreePoint p = BranchLengthPosition(n, w);
  return {p.x + LeftMargin, p.y + TopMargin, p.x + LeftMargin + w, p.y + TopMargin + h};
}

TRect TTreeCustomControl::TimeLabelRect(int n) {
  const std::string text =
      FloatToStrF(Node(n)->height, static_cast<TFloatFormat>(NumberFormat), 8, DivTimeDecimals);
  const int w = TextWidth(TimesFont, text), h = std::abs(FontHeight(TimesFont));
  const TTreePoint p = NodeLabelPosition(n);
  return {p.x + LeftMargin, p.y + TopMargin, p.x + LeftMargin + w, p.y + TopMargin + h};
}

// Takes window coordinates and adds the scroll itself. The lowest-numbered label round the point
// wins, and 0 means none.
int TTreeCustomControl::BranchLengthLabelAt(int x, int y) {
  if (!Root) return 0;
  const TTreePoint s = ScrollPos();
  for (int i = 1; i <= GetNoOfNodes(); ++i) {
    const TNode* v = Node(i);
    if (v == Root || !v->anc || v->hidden) continue;
    if (StrictlyInside(BranchLengthLabelRect(i), x + s.x, y + s.y)) return i;
  }
  return 0;
}

int TTreeCustomControl::TimeLabelAt(int x, int y) {
  if (!Root) return 0;
  const TTreePoint s = ScrollPos();
  // Starts after the tips, which are not searched for times; the root is left out as well, just as
  // FocusOnValue refuses it.
  for (int i = FNoOfOTUs + 1; i <= GetNoOfNodes(); ++i) {
    const TNode* v = Node(i);
    if (v == Root || v->hidden) continue;
    if (StrictlyInside(TimeLabelRect(i), x + s.x, y + s.y)) return i;
  }
  return 0;
}

bool TTreeCustomControl::BranchValueHitTest(int x, int y) {
  if (!Root) return false;
  if (x <= 0 && y <= 0) {
    ClearFocus();
    return false;
  }
  // Branch lengths go before times when both are shown; the editor's placement and commit use the
  // same order. A miss passes 0, which FocusOnValue ignores, so an earlier focus stays and is what
  // the result reports.
  const int n = ShowBLen() ? BranchLengthLabelAt(x, y) : ShowDivergenceTimes ? TimeLabelAt(x, y) : 0;
  FocusOnValue(n);
  if (n > 0 && OnHideEditor) OnHideEditor();
  if (ValueFocused && OnInvalidate) OnInvalidate();
  return ValueFocused;
}

// ---- Hover: is an editable label near? ----

namespace {

// The conditions of NameHitTest plus the permission to edit, so the hover reports a name only
// where a click could reach it.
bool NamesEditable(const TTreeCustomControl& c) {
  return c.EditNamesAllowed && c.Ready && c.Root && c.ShowOTUName() && c.TreeStyle() == tsTraditional;
}
bool ValuesEditable(const TTreeCustomControl& c) {
  return c.EditValuesAllowed && c.Root && (c.ShowBLen() || c.ShowDivergenceTimes);
}

}  // namespace

bool TTreeCustomControl::PointOnValueLabel(int px, int py) {
  const TTreePoint s = ScrollPos();
  // The label searches add the scroll themselves, so it is taken off here first.
  return (ShowBLen() ? BranchLengthLabelAt(px - s.x, py - s.y) : TimeLabelAt(px - s.x, py - s.y)) > 0;
}

bool TTreeCustomControl::IsOverLabelByScan(int x, int y) {
  const TTreePoint s = ScrollPos();
  const int px = x + s.x, py = y + s.y;
  if (NamesEditable(*this)) {
    // PointInName overwrites the focused name, and a mere hover must not change the focus, so it
    // is put back on a hit and on a miss.
    const int keep = FocusedNameIndex;
    const bool hit = PointInName(px, py);
    FocusedNameIndex = keep;
    if (hit) return true;
  }
  return ValuesEditable(*this) && PointOnValueLabel(px, py);
}

bool TTreeCustomControl::IsOverLabel(int x, int y) {
  if (!Root) return false;
  TTreeHitIndex& h = HitIndex();
  const bool names = NamesEditable(*this), values = ValuesEditable(*this), lengths = ShowBLen();
  // Besides the margins, which HitIndex compares, a switch in what can be edited or in which value
  // is shown changes the set of boxes, so any difference builds them again.
  if (!h.BoxesBuilt || h.Names != names || h.Values != values || h.Lengths != lengths) {
    h.Boxes.clear();
    h.BoxIsName.clear();
    h.BoxCells.clear();
    // Recorded for HitIndex, which compares them with the current margins on the next call.
    h.Left = LeftMargin;
    h.Top = TopMargin;
    h.Names = names;
    h.Values = values;
    h.Lengths = lengths;
    if (names)
      for (TNode* v : NameSearchOrder(*this)) {
        TRect box;
        NameBox(v, box);
        h.AddBox(box, true);
      }
    if (values) {
      const bool blen = lengths;
      // Branch lengths belong to tips and inner nodes alike, times here to inner nodes only, hence
      // the different start.
      for (int i = blen ? 1 : FNoOfOTUs + 1; i <= GetNoOfNodes(); ++i) {
        const TNode* v = Node(i);
        if (v == Root || !v->anc || v->hidden) continue;
        h.AddBox(blen ? BranchLengthLabelRect(i) : TimeLabelRect(i), false);
      }
    }
    h.BoxesBuilt = true;
  }
  // The boxes hold no scroll; it is added to the point instead, so scrolling costs no rebuild.
  const TTreePoint s = ScrollPos();
  const int px = x + s.x, py = y + s.y;
  if (const std::vector<int>* cell = h.BoxesAt(px, py))
    for (int k : *cell) {
      const TRect& r = h.Boxes[static_cast<size_t>(k)];
      if (h.BoxIsName[static_cast<size_t>(k)] ? Inside(r, px, py) : StrictlyInside(r, px, py)) return true;
    }
  return false;
}

// Tries the point itself first and then rings of growing distance up to radius, stopping at the
// first label. A ring can take 361 lookups, which is why it asks the indexed IsOverLabel and not
// the scan.
bool TTreeCustomControl::IsNearLabel(int x, int y, int radius) {
  int lastX = 0, lastY = 0;
  bool any = false;
  for (int d = 0; d <= radius; ++d)
    for (int i = 0; i <= 360; ++i) {
      const int ox = static_cast<int>(std::floor(std::cos(i) * d)),
                oy = static_cast<int>(std::floor(std::sin(i) * d));
      // Rounding down makes many probes land on the same pixel, and one equal to the last is
      // skipped. At d = 0 all offsets are (0,0), so a single lookup is made.
      if (any && ox == lastX && oy == lastY) continue;
      any = true;
      lastX = ox;
      lastY = oy;
      if (IsOverLabel(x + ox, y + oy)) return true;
    }
  return false;
}

// Gives the starting point of the name as a rectangle without size, in picture units. An invalid
// number gives an empty rectangle.
TRect TTreeCustomControl::GetNamePosition(int n) {
  if (n < 1 || n > GetNoOfNodes()) return {};
  const TNode* v = Node(n);
  const TNodeAttrib* a = GetNodeAttrib(v);
  const bool cluster = !v->otu && v->compressed;
  int x = (cluster ? v->des1->x : v->x) + LeftMargin + TextWidth(a->Font, " ") + a->LinePen.Width / 2;
  if (GetShownMarker(v).Shape != msNone) x += std::abs(5 * FontHeight(a->Font));
  if (GetShowCharState())
    x += TextWidth(CharStateFont, v->charState) + std::abs(FontHeight(CharStateFont)) / 2;
  // A collapsed clade's name sits midway between its two children. With a top margin of 20 and
  // children at y 100 and 140 this is (40 + 240) / 2 = 140, before half the font height is taken
  // off.
  const int y = (cluster ? (2 * TopMargin + v->des1->y + v->des2->y) / 2 : v->y + TopMargin) -
                std::abs(FontHeight(OTUFont) / 2);
  return {x, y, x, y};
}

void TTreeCustomControl::ScrollToTaxon(const std::string& name) {
  const int i = IndexOfOTUName(name);
  if (i < 1) return;
  const TRect r = GetNamePosition(i);
  const TRect view = VisibleRect();
  const TTreePoint s = ScrollPos();
  int x = r.Left, y = r.Top;
  // A direction in which the name is already visible keeps its present scroll, so the picture
  // moves only where it has to.
  if (view.Left <= x && x <= view.Right) x = s.x;
  if (view.Top <= y && y <= view.Bottom) y = s.y;
  if (!(view.Left <= x && x < view.Right && view.Top <= y && y < view.Bottom) && OnScrollRequest)
    OnScrollRequest(x, y);
  if (OnInvalidate) OnInvalidate();
}

std::vector<std::string> TTreeCustomControl::GetNodeTable() const {
  const bool lengths = GetIsBranchLength();
  std::vector<std::string> table{lengths ? "AncId, Desc1, Desc2, Branch Length 1, Branch Length 2"
                                         : "AncId, Desc1, Desc2"};
  // Tips appear by name and inner nodes by number, so a row reads like "7, Human, 6", and the 6
  // can be looked up as the first column of another row.
  auto child = [](const TNode* c) { return c->otu ? c->name : std::to_string(c->index); };
  for (int i = FNoOfOTUs + 1; i <= GetNoOfNodes(); ++i) {
    const TNode* v = Node(i);
    std::string line = std::to_string(i) + ", " + child(v->des1) + ", " + child(v->des2);
    // The table goes to a file whose columns a comma parts: the lengths keep the point in any locale.
    if (lengths) line += ", " + CFixedText(v->des1->blen, 10) + ", " + CFixedText(v->des2->blen, 10);
    table.push_back(line);
  }
  return table;
}

// ---- In-place editing ----

bool TTreeCustomControl::GetNameEditorPlace(TEditorPlace& place) {
  // A refusal leaves place untouched, so callers must look at the result before using it.
  if (FocusedNameIndex <= 0 || FocusedNameIndex > GetNoOfNodes() || !EditNamesAllowed) return false;
  const TNode* v = Node(FocusedNameIndex);
  const TNodeAttrib* a = GetNodeAttrib(v);
  place.Font = a->Font;
  if (v->highlighted) place.Font.Color = DefaultHighlightColor;
  // An empty name is given to the editor as one space.
  place.Text = v->name.empty() ? " " : v->name;
  const bool cluster = !v->otu && v->compressed;
  const int fh = std::abs(FontHeight(place.Font));
  int left = (cluster ? v->des1->x : v->x) + LeftMargin + TextWidth(place.Font, " ") + a->LinePen.Width / 2;
  if (GetShownMarker(v).Shape != msNone) left += 5 * fh;
  if (GetShowCharState())
    left += TextWidth(CharStateFont, v->charState) + std::abs(FontHeight(CharStateFont));
  const int top = (cluster ? (v->des1->y + v->des2->y) / 2 : v->y) + TopMargin - fh / 2;
  const TTreePoint s = ScrollPos();
  const TRect view = VisibleRect();
  // The editor sits in the window and not in the picture, so the scroll is taken off here.
  const int cl = left - s.x, ct = top - s.y;
  // The editor may not reach past the right edge of the view: with a view 800 wide and cl = 700, a
  // name needing 150 gets 100.
  const int width = std::min(v->nameWidth + v->nameHeight, (view.Right - view.Left) - cl);
  place.Rect = {cl, ct, cl + width, ct + fh + 6};
  return true;
}

bool TTreeCustomControl::GetValueEditorPlace(TEditorPlace& place) {
  if (ValueIndex <= 0 || ValueIndex > GetNoOfNodes() || !EditValuesAllowed) return false;
  const TNode* v = Node(ValueIndex);
  TTreePoint p;
  if (ShowBLen()) {
    place.Font = BLenFont;
    place.Text = FloatToStrF(v->blen, ffFixed, 15, BLenDecimals);
    // The position needs the width of the text, so the text is made first, with the same format as
    // in BranchLengthLabelRect, and the editor comes up on its label.
    p = BranchLengthPosition(ValueIndex, TextWidth(BLenFont, place.Text));
  } else if (ShowDivergenceTimes) {
    place.Font = TimesFont;
    place.Text = FloatToStrF(v->height, ffFixed, 15, DivTimeDecimals);
    p = NodeLabelPosition(ValueIndex);
  } else {
    return false;
  }
  const TTreePoint s = ScrollPos();
  const TRect view = VisibleRect();
  const int cl = p.x + LeftMargin - s.x, ct = p.y + TopMargin - 5 - s.y;
  // The added "9.9" leaves room to type a few more characters before the editor has to grow.
  const int width = std::min(TextWidth(place.Font, place.Text + "9.9"), (view.Right - view.Left) - cl);
  place.Rect = {cl, ct, cl + width, ct + std::abs(FontHeight(place.Font)) + 6};
  return true;
}

int TTreeCustomControl::EditorGrowWidth(const TEditorPlace& place, const std::string& text, int& left,
                                        bool forValue) {
  // The two zeros keep room for the next characters typed.
  const int want = TextWidth(place.Font, text + "00");
  const int now = place.Rect.Right - place.Rect.Left;
  const TRect view = VisibleRect();
  const int client = view.Right - view.Left;
  left = place.Rect.Left;
  if (forValue) {
    // A value editor follows its text both ways and stays centred: from 40 to 60 wide at left 100
    // it moves to 90. A move that would reach 0 or less is dropped.
    const int moved = left - (want - now) / 2;
    if (moved > 0) left = moved;
    return want;
  }
  // A name editor never shrinks and keeps its left edge; it grows to the right until the view
  // ends.
  if (want <= now) return now;
  return std::min(want, client - left);
}

void TTreeCustomControl::EndNameEdit(const std::string& text) {
  // Only tips are renamed; for an inner node the text is dropped. The steps after it run in either
  // case, and ClearFocus comes after the index has been used.
  if (FocusedNameIndex > 0 && FocusedNameIndex <= FNoOfOTUs) SetTaxonName(FocusedNameIndex, text);
  ApplyNodeAttributes();
  if (OnHideEditor) OnHideEditor();
  ClearFocus();
  if (OnInvalidate) OnInvalidate();
}

void TTreeCustomControl::EndValueEdit(const std::string& text) {
  if (ValueIndex > 0 && ValueIndex <= GetNoOfNodes()) {
    Extended x = 0;
    // Text that is not a number leaves the old value in place, and the editor closes all the same.
    if (TryStrToFloat(Trim(text), x)) {
      if (ShowBLen())
        SetBranchLength(ValueIndex, x);
      else if (ShowDivergenceTimes)
        Node(ValueIndex)->height = x;
    }
  }
  ApplyNodeAttributes();
  if (OnHideEditor) OnHideEditor();
  ClearFocus();
  if (OnInvalidate) OnInvalidate();
}

}  // namespace kest
