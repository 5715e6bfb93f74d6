// The painter of the tree display: the full redraw through the current renderer (branches in every style,
// names, branch information, markers, brackets and captions, scales, the focus mark) and the picture files.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <unordered_map>
#include <vector>

#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/StringUtils.h"
#include "tree/TreeList.h"
#include "treedraw/TreeCustomControl.h"
#include "treedraw/TreeRenderer.h"

namespace kest {

namespace {
// Colours are packed with blue in the high byte and red in the low one, so 0x0000FF is red.
constexpr TColor clBlue = 0xFF0000, clRed = 0x0000FF, clSilver = 0xC0C0C0, clLime = 0x00FF00,
                 clWhite = 0xFFFFFF;
constexpr double kPi = std::numbers::pi;
int32_t R(double v) {
  return static_cast<int32_t>(Round(v));
}
}  // namespace

// Painting state that outlives a single redraw. TPainter objects are short-lived and borrow it,
// and each renderer made here is given the address of State, so the structure must stay where it
// is for as long as its renderers exist.
struct TTreePaintData {
  TTreeDrawState State;
  std::unique_ptr<TAbstractTreeRenderer> Renderers[4];
  // Kept apart from the pointers so that a factory that returned null is not asked again at each
  // call.
  bool Made[4] = {false, false, false, false};
  uint8_t Target = dtBitmap;
  TTreePoint Scroll;
  TRect Visible{0, 0, 0, 0};
  bool Whole = false;
  // Set while DrawTree runs, so that a callback asking for another drawing in the middle of one
  // does nothing.
  bool Busy = false;
  // One redraw's bookkeeping.
  int32_t NameBottom = 0;
  // The last name written in a radial or circle layout; NameBottom serves the traditional layout
  // the same way. Both exist for hiding names that would overlap.
  TRect LastName{0, 0, 0, 0};
  // True while the names of the current sector are turned by half a circle so that they do not
  // read upside down.
  bool Flip = false;
  const TNodeAttrib* Current = nullptr;
  const TNodeAttrib* NodeAttr = nullptr;
  // Attribute index whose pen draws a branch that its own cluster leaves uncoloured. DrawBranches
  // sets it for each node just before drawing that node.
  int Inherited = 0;
  // Boxes of the texts written so far, in canvas units and bucketed by rows, kept while branch lengths
  // are shown so that their labels can keep clear of names and supports.
  bool KeepBoxes = false;
  std::unordered_map<int, std::vector<TRect>> Boxes;
  // The vertical branch lines drawn, as {x, top, bottom} in canvas units bucketed by columns, so that
  // branch-length labels do not lie across them.
  std::unordered_map<int, std::vector<std::array<int, 3>>> Verticals;
  // Where each branch-length label went when it had to leave its usual place, in layout units.
  std::unordered_map<int, TTreePoint> BLenMoved;
  // The node times written by the last drawing and the calibration markers beside them, by node, in canvas
  // units.
  std::vector<std::pair<int, TRect>> TimeLabels, CalibrationMarkers;
};

// Creates the state at first use. The const readers below cannot do that and answer with defaults
// until something has called this.
TTreePaintData& TTreeCustomControl::Paint() {
  if (!FPaint) {
    FPaint = std::make_shared<TTreePaintData>();
    FPaint->State.Measure = FCanvas;
  }
  return *FPaint;
}

TTreeDrawState& TTreeCustomControl::DrawState() {
  return Paint().State;
}

void TTreeCustomControl::DrawTextInRect(const TRect& r, const std::string& text, int angle, int mode) {
  TTreeDrawState& s = DrawState();
  // In a box 100 wide and 80 high, a text of 60 by 10 starts at (20, 35) upright, at (45, 70)
  // running up, at (55, 10) running down and at (80, 45) upside down. Angles are in tenths of a
  // degree. The angle argument counts just for modes other than 0 to 3, and those are not centred.
  const int w = s.TextWidth(text), h = s.TextHeight();
  const int rw = r.Right - r.Left, rh = r.Bottom - r.Top;
  // The renderers turn a run about its top-left corner (counter-clockwise, the y axis down), so the corner
  // that centres the turned box moves with the turn.
  switch (mode) {
    case 0:
      Renderer().TextOut(r.Left + (rw - w) / 2, r.Top + (rh - h) / 2, text, 0);
      break;
    case 1:
      Renderer().TextOut(r.Left + (rw - h) / 2, r.Top + (rh + w) / 2, text, 900);
      break;
    case 2:
      Renderer().TextOut(r.Left + (rw + h) / 2, r.Top + (rh - w) / 2, text, -900);
      break;
    case 3:
      Renderer().TextOut(r.Left + (rw + w) / 2, r.Top + (rh + h) / 2, text, 1800);
      break;
    default:
      Renderer().TextOut(r.Left, r.Top, text, angle);
      break;
  }
}

void TTreeCustomControl::SetDrawingTarget(int target) {
  if (target < 0 || target > 3) throw EKestError("invalid tree drawing target");
  Paint().Target = static_cast<uint8_t>(target);
}

uint8_t TTreeCustomControl::DrawingTarget() const {
  return FPaint ? FPaint->Target : static_cast<uint8_t>(dtBitmap);
}

// Makes the renderer of the current target when it is first needed and keeps it. The target must
// therefore be set before this is called.
TAbstractTreeRenderer& TTreeCustomControl::Renderer() {
  TTreePaintData& d = Paint();
  const int t = d.Target;
  if (!d.Made[t]) {
    d.Renderers[t] = MakeTreeRenderer(static_cast<TTreeDrawingTarget>(t), &d.State);
    d.Made[t] = true;
  }
  if (!d.Renderers[t]) throw EKestError("no renderer for tree drawing target " + std::to_string(t));
  return *d.Renderers[t];
}

// Takes ownership, and marks the slot as made so that Renderer does not replace the given object
// with one of its own.
void TTreeCustomControl::SetRenderer(int target, std::unique_ptr<TAbstractTreeRenderer> renderer) {
  if (target < 0 || target > 3) throw EKestError("invalid tree drawing target");
  TTreePaintData& d = Paint();
  d.Renderers[target] = std::move(renderer);
  d.Made[target] = true;
}

void TTreeCustomControl::SetScrollPos(int x, int y) {
  Paint().Scroll = {x, y};
}
TTreePoint TTreeCustomControl::ScrollPos() const {
  return FPaint ? FPaint->Scroll : TTreePoint{};
}
void TTreeCustomControl::SetVisibleRect(const TRect& r) {
  Paint().Visible = r;
}
TRect TTreeCustomControl::VisibleRect() const {
  return FPaint ? FPaint->Visible : TRect{};
}
bool TTreeCustomControl::WholePicture() const {
  return FPaint && FPaint->Whole;
}
void TTreeCustomControl::SetWholePicture(bool on) {
  Paint().Whole = on;
}

int TTreeCustomControl::CheckImageSize(int64_t width, int64_t height,
                                       const std::function<bool(int64_t, int64_t)>& canAllocate) {
  // A positive answer from the callback settles the matter, and the arithmetic below is not
  // consulted.
  if (canAllocate && canAllocate(width, height)) return 0;
  const int64_t p = width * height;
  const int64_t limit = 2147483647;
  // The result tells how many bytes a pixel may take under the limit. A picture of 30000 by 20000
  // has 600 million pixels: four bytes each make 2.4 billion, too many, but three make 1.8
  // billion, so the answer is 6. The products are 64-bit because they pass the 32-bit range in
  // just such cases.
  if (4 * p < limit) return 7;
  if (3 * p < limit) return 6;
  if (2 * p < limit) return 5;
  if (p < limit) return 3;
  throw EKestError("The memory required to draw the image exceeds the 2GB image limit");
}

// ---- Visible area ----

bool TTreeCustomControl::PointNearView(int x, int y) const {
  const TRect v = VisibleRect();
  // The margin of 200 keeps lines and names that begin slightly outside the view. The lower bounds
  // stop at 0, so with the view's left edge at 100 a point at -20 is refused although it lies
  // within 200.
  return x >= std::max(0, v.Left - 200) && x <= v.Right + 200 && y >= std::max(0, v.Top - 200) &&
         y <= v.Bottom + 200;
}

// Catches vertical lines that pass right through the view while both ends lie outside it. With a
// view from 1000 to 1400, a node at 1500 with a child at 900 crosses it. Columns are not compared,
// so the test may keep a node whose line is off to one side, which costs time but loses nothing.
bool TTreeCustomControl::NodeCrossesView(const TNode* node) const {
  if (node->otu || !node->des1) return false;
  const TRect v = VisibleRect();
  const int T = v.Top, B = v.Bottom;
  if (node->y >= B && (T >= node->des1->y || T >= node->des2->y)) return true;
  if (T >= node->y && (node->des1->y >= B || node->des2->y >= B)) return true;
  if (!node->anc) return false;
  const int d = node->anc->y;
  return (d >= B && T >= node->y) || (T >= d && node->y >= B);
}

bool TTreeCustomControl::IsNodeVisible(const TNode* node) const {
  // Culling is for large trees on screen. A picture file needs every node, and below 500 tips the
  // test is skipped.
  if (WholePicture() || NoOfOTUs() < 500) return true;
  auto near = [&](const TNode* v) { return v && PointNearView(v->x, v->y); };
  if (near(node) || near(node->anc)) return true;
  // Looks down to the grandchildren, since parts of a node's drawing reach as far as its
  // children's connectors.
  for (const TNode* c : {node->des1, node->des2}) {
    if (!c) continue;
    if (near(c) || near(c->des1) || near(c->des2)) return true;
  }
  return !node->otu && NodeCrossesView(node);
}

// The strict test, without the margin of PointNearView: the node's own point has to be inside. The
// caller must not pass a number beyond the last node.
bool TTreeCustomControl::IsNodeInView(int n) const {
  if (n <= 0) return false;
  const TRect v = VisibleRect();
  const TNode* p = Node(n);
  return p->x >= v.Left && p->x <= v.Right && p->y >= v.Top && p->y <= v.Bottom;
}

bool TTreeCustomControl::TimeLabelOverlaps(const TNode* node, int x, int y, const std::string& text) {
  if (node->otu || !PixelDrawnAt) return false;
  TTreeDrawState& s = DrawState();
  // Samples points instead of reading the whole area. A text of 40 by 12 is probed at 12 points
  // along the diagonal and then at the top and bottom of the other 28 columns.
  const int w = s.TextWidth(text), h = s.TextHeight();
  // The diagonal and then the top and bottom lines of the remaining columns.
  int i = 0;
  for (; i < w && i < h; ++i)
    if (PixelDrawnAt(x + i, y + i, 1, 1)) return true;
  // A text no wider than it is high was covered by the diagonal.
  if (i >= w) return false;
  for (; i < w; ++i)
    if (PixelDrawnAt(x + i, y, 1, 1) || PixelDrawnAt(x + i, y + h, 1, 1)) return true;
  return false;
}

// ---- The painter ----

namespace {

using P = TRenderPoint;

// Draws one picture and is then thrown away; all it holds are references. Drawing works by side
// effect: the pen, brush, font and mode are set in s, which the renderer shares, and the next
// renderer call uses them. A method that changes them must leave them fit for the one that
// follows, so most end by clearing the brush and selecting the pen again.
class TPainter {
 public:
  TPainter(TTreeCustomControl& c, TTreePaintData& d, TAbstractTreeRenderer& r)
      : c(c), d(d), r(r), s(d.State) {}

  void Redraw();
  void DrawFocus();
  void DrawEditFocus();
  void DrawCalibrationMarkers();
  void DrawScale();
  void DrawBranchLengths();
  TTreePoint GetNodeLabelPosition(TNode* v);
  TTreePoint GetBranchLengthPosition(TNode* v, int w);
  void PlaceBranchLength(TNode* v, const std::string& text);
  // The curve's 3n + 1 points from v's ancestor to v, in canvas units.
  std::vector<P> CurvePoints(TNode* v, int n) const;

 private:
  TTreeCustomControl& c;
  TTreePaintData& d;
  TAbstractTreeRenderer& r;
  TTreeDrawState& s;

  bool Traditional() const { return c.TreeStyle() == tsTraditional; }
  // Layout units to canvas units.
  P At(int x, int y) const { return {x + c.LeftMargin - d.Scroll.x, y + c.TopMargin - d.Scroll.y}; }
  P At(const TNode* v) const { return At(v->x, v->y); }
  // Picture units to canvas units.
  P Pic(int x, int y) const { return {x - d.Scroll.x, y - d.Scroll.y}; }
  void Line(P a, P b) {
    const P pts[2] = {a, b};
    Polyline(pts, 1);
  }
  // The second argument is the index of the last point, not the number of points, so a single line
  // passes 1. While boxes are kept, vertical pieces are noted for CrossesVertical; slanted and
  // horizontal ones are not.
  void Polyline(const P* pts, int high) {
    r.Polyline(pts, high);
    if (!d.KeepBoxes) return;
    for (int i = 0; i < high; ++i)
      if (pts[i].x == pts[i + 1].x && pts[i].y != pts[i + 1].y)
        d.Verticals[FloorDiv(pts[i].x, kBoxRow)].push_back(
            {pts[i].x, std::min(pts[i].y, pts[i + 1].y), std::max(pts[i].y, pts[i + 1].y)});
  }
  void Text(P p, const std::string& text, int angle = 0) {
    r.TextOut(p.x, p.y, text, angle);
    // Turned text is left out because its area is not the upright rectangle computed here.
    if (d.KeepBoxes && angle == 0) KeepBox({p.x, p.y, p.x + s.TextWidth(text), p.y + s.TextHeight()});
  }
  // Bucket size for both maps: a test looks at the few buckets its box touches instead of at
  // everything drawn.
  static constexpr int kBoxRow = 32;
  void KeepBox(const TRect& b) {
    // Bottom is exclusive, hence the - 1. A box from 30 to 45 goes into rows 0 and 1, and one from
    // 0 to 32 into row 0 alone.
    for (int k = FloorDiv(b.Top, kBoxRow); k <= FloorDiv(b.Bottom - 1, kBoxRow); ++k) d.Boxes[k].push_back(b);
  }
  // Boxes that merely touch count as free, because all four comparisons are strict.
  bool BoxIsFree(const TRect& b) const {
    for (int k = FloorDiv(b.Top, kBoxRow); k <= FloorDiv(b.Bottom - 1, kBoxRow); ++k) {
      const auto it = d.Boxes.find(k);
      if (it == d.Boxes.end()) continue;
      for (const TRect& o : it->second)
        if (b.Left < o.Right && o.Left < b.Right && b.Top < o.Bottom && o.Top < b.Bottom) return false;
    }
    return true;
  }
  bool CrossesVertical(const TRect& b) const {
    // Half the pen's width, rounded up, is added on both sides, since the stored x is the middle
    // of the line: a pen of 4 gives 2.
    const int hw = (c.BranchPen.Width + 1) / 2;
    for (int k = FloorDiv(b.Left - hw, kBoxRow); k <= FloorDiv(b.Right + hw - 1, kBoxRow); ++k) {
      const auto it = d.Verticals.find(k);
      if (it == d.Verticals.end()) continue;
      for (const auto& [x, top, bottom] : it->second)
        if (b.Left - hw <= x && x < b.Right + hw && top < b.Bottom && b.Top < bottom) return true;
    }
    return false;
  }
  // Rounds towards minus infinity. Scrolling makes canvas positions negative, and plain division
  // would put -1 and 1 into the same bucket 0, while this gives -1 for the former.
  static int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
  int FH(const TTreeFont& f) const { return std::abs(c.MeasureCanvas().FontHeight(f)); }
  int TW(const TTreeFont& f, const std::string& text) {
    c.MeasureCanvas().SetFont(f);
    return c.MeasureCanvas().TextWidth(text);
  }
  // Clears the brush too, so that text is written without a filled background.
  void UseFont(const TTreeFont& f) {
    s.Font = f;
    s.Brush.Style = bsClear;
  }

  const TNodeAttrib* AttribAt(int idx) const {
    // Indexes from 0 up name subtree attributes and negative ones group attributes, with -1 as
    // group 0 and -2 as group 1. An index that neither list holds falls back to subtree attribute
    // 0, which must therefore exist.
    if (idx >= 0 && idx < c.SubtreeAttribList().Count()) return c.SubtreeAttribList().Items(idx);
    const int g = -1 - idx;
    if (idx < 0 && g < c.GroupAttribList().Count()) return c.GroupAttribList().Items(g);
    return c.SubtreeAttribList().Items(0);
  }
  // A cluster compressed automatically draws with its own attribute, which may colour it apart.
  const TNodeAttrib* ClusterAttrib(const TNode* v) const {
    if (v->compressed && !v->otu && v->autoAttribIndex >= 0) return c.GetNodeAttrib(v);
    return AttribAt(v->attribIndex);
  }
  void SelectNodeAttrib(int idx) { SelectAttrib(AttribAt(idx)); }
  void SelectAttrib(const TNodeAttrib* a);
  // SelectAttrib changes BranchPen but not the drawing pen, so this has to follow it before a line
  // is drawn, and again after any text, marker or scale that set a pen of its own.
  void SelectPen() { s.Pen = c.BranchPen; }
  // True for the topmost node of a run that shares an attribute. The root has no ancestor and does
  // not count.
  bool HeadsCluster(const TNode* v) const { return v->anc && v->attribIndex != v->anc->attribIndex; }
  int InheritedIndex(const TNode* v) const;

  void DrawBranches(TNode* root);
  void DrawNodeBranch(TNode* v);
  void DrawRootBranch(TNode* v);
  void DrawRectBranch(TNode* v);
  void DrawConnectors(TNode* v);
  void DrawCurvedBranch(TNode* v);
  void DrawCircleBranch(TNode* v);
  void DrawClusterShape(TNode* v);
  void DrawTaxonName(TNode* v);
  void DrawTurnedTaxonName(TNode* v);
  void DrawGroupCaption(TNode* v, const TNodeAttrib& a);
  void DrawGroupImage(TNode* v, const TNodeAttrib& a);
  void DrawHeightErrBar(TNode* v);

  void DrawMarkers();
  void DrawRadialMarkers();
  void DrawGeneDupMarkers();
  void SetMarkerPens(const TNodeMarker& m, int b, bool bold);
  void DrawShape(TMarkerShape shape, P centre, double theta, int b);
  void DrawStats();
  // The support shown on a branch: its whole label when that holds several supports, so that none of them
  // is dropped for the rounded first one.
  static std::string SupportText(const TNode* v) {
    return !v->otu && IsJoinedSupportLabel(v->name) ? v->name : std::to_string(v->stats);
  }
  void DrawNodeIds();
  void DrawDataCoverage();
  void DrawCharStates();
  void DrawNameLeaders();
  int NameColumn() const { return c.EqualBranchLengths ? c.NameColumnX : R(c.XScale * c.MaxDistance); }
  void DrawCalibrationTimes();
  void DrawNodeTimes();
  void DrawRadialStats(TNode* v);
  TTreePoint GetStatsPosition(TNode* v, int w);
  bool BranchLengthGoesRight(TNode* v) const;
  bool StatsShown() const {
    return c.GetIsStats() && (c.ShowStats() || c.ShowNodeIds() || c.ShowDivergenceTimes);
  }
  void DrawScaleBar();
  void DrawTimeAxis();
  void DrawRadiationScale();
  void DrawCircleScale();
  void DrawNodeLabels();
  std::vector<TNode*> PostOrder() const;
};

// Children come before their parent, so a parent's marker is painted over those below it. The
// explicit stack keeps a very deep tree from exhausting the call stack.
std::vector<TNode*> TPainter::PostOrder() const {
  std::vector<TNode*> out;
  std::vector<std::pair<TNode*, bool>> st{{c.Root, false}};
  while (!st.empty()) {
    auto [v, done] = st.back();
    st.pop_back();
    if (done || v->otu || !v->des1) {
      out.push_back(v);
      continue;
    }
    st.push_back({v, true});
    // des2 goes on first so that des1 comes off first.
    st.push_back({v->des2, false});
    st.push_back({v->des1, false});
  }
  return out;
}

void TPainter::SelectAttrib(const TNodeAttrib* a) {
  d.Current = d.NodeAttr = a;
  // A dashed or dotted pen is held to width 1, whatever the attribute says.
  const int width = a->LinePen.Style != psSolid ? 1 : a->LinePen.Width;
  c.BranchPen = {a->LinePen.Color, width, a->LinePen.Style};
  c.EdgePen = c.BranchPen;
  // Slanted lines get round ends, which join at any angle; the right-angled styles get square
  // ones, which fill the corners.
  const bool roundCap = (Traditional() && c.BranchStyle == bsStraight) || c.TreeStyle() == tsRadiation;
  s.Cap = roundCap ? pcRound : pcSquare;
}

// Finds the attribute that colours the stem of a cluster whose own colour stops short of it. For
// boNoBranch and boBranchOnly it climbs from the ancestor past hidden nodes and past other
// boBranchOnly clusters; for the remaining options the node's own attribute stands.
int TPainter::InheritedIndex(const TNode* v) const {
  if (v == c.Root || !v->anc) return 0;
  const TBranchOption o = AttribAt(v->attribIndex)->BranchOption;
  if (o != boNoBranch && o != boBranchOnly) return v->attribIndex;
  const TNode* a = v->anc;
  while (a != c.Root && (a->hidden || AttribAt(a->attribIndex)->BranchOption == boBranchOnly)) a = a->anc;
  return a->attribIndex;
}

// The order of the steps is also the order of overlap: background, branches with names, markers,
// then texts. Branch lengths come after names and supports because they are the labels that give
// way, and they can do so only when the others are already recorded.
void TPainter::Redraw() {
  d.NameBottom = 0;
  d.LastName = {0, 0, 0, 0};
  d.Boxes.clear();
  d.Verticals.clear();
  d.BLenMoved.clear();
  // Collision records are kept just when branch lengths will be written in the traditional layout.
  // Otherwise Text and Polyline skip the bookkeeping.
  d.KeepBoxes = !c.isCondensed && c.GetIsBranchLength() && c.ShowBLen() && Traditional();
  d.Flip = false;
  if (c.OnDrawingState) c.OnDrawingState(4);
  // Background.
  s.Brush = c.OpenBrush;
  // A clear pen, so that the background has no outline. The polygon is drawn for bitmaps and
  // metafiles; the SVG and PDF targets get none.
  s.Pen = {clWhite, 1, psClear};
  {
    const int w = c.PictureWidth * 4, h = c.PictureHeight * 4;
    const P bg[4] = {Pic(0, 0), Pic(w, 0), Pic(w, h), Pic(0, h)};
    if (c.DrawingTarget() == dtBitmap || c.DrawingTarget() == dtMetafile) r.Polygon(bg, 3);
  }
  s.Pen = c.BranchPen;
  SelectNodeAttrib(0);
  DrawBranches(c.Root);
  if (Traditional()) {
    DrawMarkers();
    DrawGeneDupMarkers();
  } else {
    DrawRadialMarkers();
  }
  // Divergence times and calibration limits use the same place beside the node, so one excludes
  // the other.
  if (c.ShowDivergenceTimes)
    DrawNodeTimes();
  else if (c.ShowCalibrationTimes)
    DrawCalibrationTimes();
  if (Traditional() && c.ShowInternalNodeNames)
    DrawNodeLabels();
  else if (Traditional() && c.ShowNodeIds())
    DrawNodeIds();
  else if (c.ShowDataCoverage())
    DrawDataCoverage();
  else if (Traditional() && c.GetIsStats() && (c.ShowStats() || c.ShowStatsRange()))
    DrawStats();
  if (d.KeepBoxes) c.DrawBranchLengths();
  // Switched off before the character states and the scale, whose text and lines no later label
  // has to avoid.
  d.KeepBoxes = false;
  if (c.GetShowCharState()) DrawCharStates();
  if (c.TreeStyle() == tsRadiation)
    DrawRadiationScale();
  else if (c.TreeStyle() == tsCircle)
    DrawCircleScale();
  else
    c.DrawScale();
  if (Traditional() && c.AlignNames && !c.ShowTopologyOnly()) DrawNameLeaders();
  if (c.OnDrawingState) c.OnDrawingState(0);
}

// ---- Branch walk ----

void TPainter::DrawBranches(TNode* root) {
  const int shown = c.GetNoOfVisibleTips();
  struct TStep {
    TNode* v;
    bool after;
  };
  std::vector<TStep> st{{root, false}};
  while (!st.empty()) {
    TStep step = st.back();
    st.pop_back();
    TNode* v = step.v;
    if (!step.after) {
      if (v != c.Root && v->anc && !Traditional()) {
        // A quarter of the shown tips in whole tips.
        const int quarter = shown / 4;
        // The direction of names is fixed once, on entering a part of the tree no larger than a
        // quarter of the circle, so that neighbouring tips all read the same way. With 10 shown
        // tips the quarter is 10 / 4 = 2, and a span of 3 counts as large. A negative cosine means
        // the part points to the left.
        const bool bigAnc = c.TreeStyle() == tsCircle ? v->anc->tipSpan > quarter : v->anc->sector > kPi / 2;
        const bool bigOwn = c.TreeStyle() == tsCircle ? v->tipSpan > quarter : v->sector > kPi / 2;
        if (bigAnc && (!bigOwn || v->otu || v->compressed)) d.Flip = std::cos(v->angle) < 0;
      }
      if (HeadsCluster(v)) SelectNodeAttrib(v->attribIndex);
      st.push_back({v, true});
      if (!v->otu && !v->compressed && v->des1) {
        st.push_back({v->des2, false});
        st.push_back({v->des1, false});
      }
      continue;
    }
    // Both this and the attribute must be set before DrawNodeBranch, which reads them.
    d.Inherited = InheritedIndex(v);
    SelectNodeAttrib(v->attribIndex);
    SelectPen();
    DrawNodeBranch(v);
    // Goes back to the surrounding cluster's attribute, so that the sibling visited next does not
    // inherit this cluster's look.
    if (HeadsCluster(v)) SelectNodeAttrib(v->anc->attribIndex);
  }
}

void TPainter::DrawRootBranch(TNode* v) {
  SelectPen();
  const P root = At(v);
  if (c.TreeStyle() == tsCircle) {
    // The y axis runs down the canvas while angles run counter-clockwise, so the sine changes
    // sign; the same holds wherever an angle becomes a position.
    Line({root.x - R(100 * std::cos(v->angle)), root.y + R(100 * std::sin(v->angle))}, root);
    return;
  }
  const int x0 = c.LeftMargin - 25 - d.Scroll.x;
  if (c.TreeStyle() == tsRadiation || c.BranchStyle == bsCurved) {
    Line({x0, root.y}, root);
  } else if (c.BranchStyle == bsStraight) {
    int y0 = root.y;
    if (c.ShowTopologyOnly()) {
      const TNode* t = v;
      // In the topology-only layout the root line follows the outer edge on the side with more
      // tips. If that edge's tip lies 400 to the right and 200 below, the left end is drawn 50
      // above the root. The test on x below avoids dividing by zero.
      const bool first = v->des1->tipSpan > v->des2->tipSpan;
      while (!t->otu && !t->compressed && t->des1) t = first ? t->des1 : t->des2;
      if (t->x != v->x) y0 = root.y - R(100.0 * (t->y - v->y) / (t->x - v->x));
    }
    Line({x0, y0}, root);
  } else {
    Line({x0, root.y}, {c.LeftMargin - d.Scroll.x, root.y});
  }
}

void TPainter::DrawNodeBranch(TNode* v) {
  // The root has no branch of its own, but the connectors or arcs towards its children are still
  // its business.
  if (v == c.Root || !v->anc) {
    if (c.isRooted && c.ShowRoot) DrawRootBranch(v);
    if ((c.RectangularBranchesOnly || (Traditional() && c.BranchStyle == bsRectangular)) && !v->otu)
      DrawConnectors(v);
    if (c.TreeStyle() == tsCircle && !v->otu) DrawCircleBranch(v);
    return;
  }
  if (!c.IsNodeVisible(v)) return;
  const TNodeAttrib* own = AttribAt(v->attribIndex);
  if (Traditional() && HeadsCluster(v)) {
    // Images and captions are handled before the hidden test, so a hidden cluster head still shows
    // them.
    if (own->HasImage() && own->ShowImage) DrawGroupImage(v, *own);
    const bool caption =
        !own->Name.empty() && (own->ManualCompressed ? own->ShowTaxonName : own->ShowCaption);
    if (!v->compressed && (caption || own->ShowBracket)) DrawGroupCaption(v, *own);
    // The caption and the bracket left their own font and pen behind.
    SelectNodeAttrib(v->attribIndex);
    SelectPen();
  }
  if (v->hidden) return;
  // A cluster compressed automatically may carry a pen of its own; it is selected when it really
  // differs, and the last line of this method undoes it.
  if (const TNodeAttrib* cluster = ClusterAttrib(v); cluster != own && !(cluster->LinePen == own->LinePen)) {
    SelectAttrib(cluster);
    SelectPen();
  }
  const bool named = v->otu || v->compressed;
  // Names come before the branch line. Circle trees are left out because DrawCircleBranch writes
  // them itself.
  if (named && c.TreeStyle() != tsCircle) {
    if (Traditional() || c.HorzTaxonName)
      DrawTaxonName(v);
    else
      DrawTurnedTaxonName(v);
    SelectPen();
  }
  if (v->compressed && !v->otu && !c.TopologyOnly && c.TreeStyle() != tsCircle) DrawClusterShape(v);
  // Pens of the clusters whose own colour leaves out this branch.
  const bool inherit = (own->BranchOption == boNoBranch && v->attribIndex != d.Inherited) ||
                       (own->BranchOption == boBranchOnly && !HeadsCluster(v));
  // boNoBranch leaves the cluster's stem in the surrounding colour, and boBranchOnly does the
  // reverse, colouring the stem while everything inside it takes the surrounding colour.
  if (inherit && c.TreeStyle() != tsCircle) {
    SelectNodeAttrib(d.Inherited);
    SelectPen();
  }
  if (c.RectangularBranchesOnly) {
    DrawRectBranch(v);
  } else if (c.TreeStyle() == tsCircle) {
    DrawCircleBranch(v);
  } else if (c.TreeStyle() == tsRadiation) {
    // Supports go first because DrawRadialStats selects a font and clears the brush; the pen is
    // then chosen again for the branch.
    if (!v->otu && c.GetIsStats() && c.ShowStats()) DrawRadialStats(v);
    SelectPen();
    Line(At(v->anc), At(v));
  } else if (c.BranchStyle == bsRectangular) {
    DrawRectBranch(v);
  } else if (c.BranchStyle == bsCurved) {
    DrawCurvedBranch(v);
  } else {
    Line(At(v->anc), At(v));
  }
  if (d.Current != own) SelectNodeAttrib(v->attribIndex);
}

// Draws the vertical pieces that no child draws for itself. Normally DrawRectBranch gives each
// child its own half of the vertical line, but a hidden child draws nothing, and a child in a
// boHalfBranch or boBranchOnly cluster draws the horizontal part alone.
void TPainter::DrawConnectors(TNode* v) {
  const bool differs = v->attribIndex != d.Inherited;
  for (int side = 0; side < 2; ++side) {
    TNode* direct = side == 0 ? v->des1 : v->des2;
    // Hidden nodes are passed over along the same side, so the line reaches the first child that
    // shows.
    TNode* ch = direct;
    while (ch->hidden && !ch->otu && ch->des1) ch = side == 0 ? ch->des1 : ch->des2;
    const TNodeAttrib* ca = AttribAt(ch->attribIndex);
    const bool draw =
        direct->hidden || (ch->attribIndex != v->attribIndex &&
                           (ca->BranchOption == boHalfBranch || ca->BranchOption == boBranchOnly));
    if (!draw) continue;
    if (differs) SelectNodeAttrib(d.Inherited);
    SelectPen();
    // The ends are shifted by the two pen widths so that lines of unequal thickness meet without a
    // notch at the corners.
    const int w = c.BranchPen.Width, wc = c.GetLineWidth(ch);
    if (side == 0)
      Line(At(v->x, ch->y + w - R(wc / 2.0)), At(v->x, v->y + wc + w));
    else
      Line(At(v->x, v->y + w - wc), At(v->x, ch->y + wc - w));
    SelectNodeAttrib(v->attribIndex);
    SelectPen();
  }
}

void TPainter::DrawRectBranch(TNode* v) {
  TNode* a = v->anc;
  if (!v->otu && !v->compressed) DrawConnectors(v);
  const TNodeAttrib* own = AttribAt(v->attribIndex);
  // Width of the vertical line at the node's right end, so that the horizontal line can be made
  // long enough to cover the corner. If either side has the current width that one is returned,
  // otherwise the wider: sides 3 and 5 give 3 for a current width of 3, and 5 for a current width
  // of 2, which lengthens the branch by 3. A compressed node has no vertical line and gives 0.
  auto sideWidth = [&](int current) {
    if (v->compressed) return 0;
    int sw[2];
    for (int side = 0; side < 2; ++side) {
      const TNode* ch = side == 0 ? v->des1 : v->des2;
      if (v->otu || !ch || AttribAt(ch->attribIndex)->BranchOption != boFullBranch)
        sw[side] =
            own->BranchOption == boBranchOnly ? AttribAt(d.Inherited)->LinePen.Width : own->LinePen.Width;
      else
        sw[side] = AttribAt(ch->attribIndex)->LinePen.Width;
    }
    if (sw[0] == current) return sw[0];
    if (sw[1] != current && sw[1] < sw[0]) return sw[0];
    return sw[1];
  };
  const bool whole = v->attribIndex == a->attribIndex ||
                     (own->BranchOption != boHalfBranch && own->BranchOption != boBranchOnly);
  // The whole elbow takes this cluster's pen. Otherwise just the horizontal part is drawn here and
  // DrawConnectors of the ancestor supplies the vertical one.
  if (whole) {
    const int cur = c.BranchPen.Width;
    int y1 = a->y;
    if (v == a->des2 || (a == c.Root && c.isRooted && !c.ShowRoot)) y1 += cur;
    const int w = sideWidth(cur);
    // For a branch without length the last point falls on the corner, so that width corrections do
    // not draw a stub.
    const P pts[3] = {At(a->x, y1), At(a->x, v->y), v->x == a->x ? At(a->x, v->y) : At(v->x + w - cur, v->y)};
    Polyline(pts, 2);
  } else {
    const int wn = c.GetLineWidth(v);
    const int w = sideWidth(wn);
    const P p0 = At(a->x + R(wn / 2.0), v->y);
    Line(p0, v->x == a->x ? p0 : At(v->x + w - wn, v->y));
  }
  if ((c.HeightsAreTimes || c.SamplingTimeMode) && !c.TopologyOnly && !v->outgroup && c.ShowHeightErrBar)
    DrawHeightErrBar(v);
}

void TPainter::DrawHeightErrBar(TNode* v) {
  if (v->otu || !c.HeightRangeFunc) return;
  double e1 = 0, e2 = 0;
  c.HeightRangeFunc(v->index, e1, e2);
  const int xmax = R(c.XScale * c.MaxDistance) + c.LeftMargin;
  // Half the bar's height. A branch pen of 4 asks for 12, but with 10 units for each tip the bar
  // stays at 10 and does not reach into the neighbours' rows.
  const int h = std::min(3 * c.BranchPen.Width, c.PixelsPerOTU());
  // With a scale of 100, a node at 300, a margin of 40 and errors of 0.5 and 0.25, the bar runs
  // from 290 to 365. Neither end may pass the right edge of the tree.
  const int x1 = std::min(v->x + c.LeftMargin - R(c.XScale * e1), xmax);
  const int x2 = std::min(v->x + c.LeftMargin + R(c.XScale * e2), xmax);
  const int y = v->y + c.TopMargin;
  s.Pen = c.BranchPen;
  s.Brush = {0xE8E8E8, bsSolid};
  const P pts[4] = {Pic(x1, y - h), Pic(x2, y - h), Pic(x2, y + h), Pic(x1, y + h)};
  r.Polygon(pts, 3);
  s.Brush.Style = bsClear;
}

void TPainter::DrawCurvedBranch(TNode* v) {
  TNode* a = v->anc;
  // A curve this small would look like a straight line. The test also keeps CurvePoints away from
  // a zero width in the ordinary layout, where it divides by the distance between the two nodes.
  if (v->x - a->x < 8 || std::abs(v->y - a->y) < 8) {
    Line(At(a), At(v));
    return;
  }
  // One segment for about every 9 units: a branch 100 wide gets 12 segments, and so 37 points.
  const int n = std::clamp(static_cast<int>(std::ceil((v->x - a->x) / 9.0)), 3, 200);
  const std::vector<P> pts = CurvePoints(v, n);
  r.PolyBezier(pts.data(), static_cast<int>(pts.size()) - 1, static_cast<int>(pts.size()), false, true);
}

std::vector<P> TPainter::CurvePoints(TNode* v, int n) const {
  TNode* a = v->anc;
  // S and E are the ends of the whole curve, while the points returned cover just the stretch
  // between a and v. In the ordinary layout the two are the same.
  const TNode* S = a;
  const TNode* E = v;
  // In the topology-only layout the branches down to the outermost tip join into one curve.
  if (c.ShowTopologyOnly()) {
    const bool first = v == a->des1;
    while (!E->otu && !E->compressed && E->des1) E = first ? E->des1 : E->des2;
    if (first ? v->y < a->y : v->y > a->y) {
      // Climbs while the path keeps turning to the same side, and stops at the node where that run
      // begins. Every branch of the run then samples the same curve, which is what makes them join
      // smoothly.
      const TNode* cur = v;
      S = v;
      while (cur->anc) {
        const TNode* up = cur->anc;
        if (first ? up->y < cur->y : up->y > cur->y) {
          S = cur;
          break;
        }
        if (first ? cur == up->des2 : cur == up->des1) {
          S = up;
          break;
        }
        S = up;
        cur = up;
        if (up == c.Root) break;
      }
    }
  }
  const double D = E->y - S->y;
  // The curve is made of two elliptic arcs that meet a third of the way across and a third of the
  // way down. From (0, 0) to (90, 60) they meet at (30, 20). This factor makes both give that
  // point, and the curve leaves S and reaches E horizontally.
  const double L = std::fabs(D) * std::sqrt(3.0) / (E->x - S->x);
  const int thirdX = R((2.0 * S->x + E->x) / 3), thirdY = R((2.0 * S->y + E->y) / 3);
  const int dx = v->x - a->x;
  const double sign = E->y > S->y ? 1 : -1;
  std::vector<P> pts;
  pts.reserve(3 * n + 1);
  pts.push_back(At(a));
  for (int k = 1; k <= 3 * n - 1; ++k) {
    const int xk = a->x + R(dx / static_cast<double>(n) / 3 * k);
    double yk;
    if (xk < thirdX) {
      const double q = 4.0 / 9 * D * D - L * L * (xk - S->x) * (xk - S->x);
      // Rounding x can push the value under the root slightly below zero, and the square root
      // would then not be a number.
      yk = S->y + 2 * D / 3 - sign * std::sqrt(std::max(0.0, q));
    } else if (xk > thirdX) {
      const double q = 16.0 / 9 * D * D - L * L * (xk - E->x) * (xk - E->x);
      yk = S->y - D / 3 + sign * std::sqrt(std::max(0.0, q));
    } else {
      yk = thirdY;
    }
    pts.push_back(At(xk, R(yk)));
  }
  // Both end points are the nodes themselves rather than computed values, so that branches meet
  // exactly.
  pts.push_back(At(v));
  return pts;
}

// Draws, for a node inside the circle, one arc to the angle of each child at the node's own
// radius, and then the radial line from the ancestor's radius out to the node. Tips and compressed
// clusters have a name or shape in place of the arcs.
void TPainter::DrawCircleBranch(TNode* v) {
  const int cx = c.OriginX, cy = c.OriginY;
  if (v->otu || v->compressed) {
    if (c.HorzTaxonName)
      DrawTaxonName(v);
    else
      DrawTurnedTaxonName(v);
    SelectPen();
    if (v->compressed && !v->otu && !c.TopologyOnly) DrawClusterShape(v);
  } else {
    const int rad = R(v->radius);
    for (int side = 0; side < 2; ++side) {
      TNode* ch = side == 0 ? v->des1 : v->des2;
      while (ch->hidden && !ch->otu && !ch->compressed && ch->des1) ch = side == 0 ? ch->des1 : ch->des2;
      const TNodeAttrib* ca = AttribAt(ch->attribIndex);
      // An arc takes the child's colour when that cluster claims its full branch; otherwise it
      // takes the colour inherited by the node, if that differs.
      if (ch->attribIndex != v->attribIndex && ca->BranchOption == boFullBranch)
        SelectNodeAttrib(ch->attribIndex);
      else if (v->attribIndex != d.Inherited)
        SelectNodeAttrib(d.Inherited);
      SelectPen();
      const P lt = At(cx - rad, cy - rad), rb = At(cx + rad, cy + rad);
      // Arc angles are in sixteenths of a degree, so a right angle is 1440. The sweep is the
      // difference of two rounded angles, which makes the arc end on the child's rounded angle
      // without a second rounding error.
      const int start = R(v->angle * 16 * 180 / kPi);
      const int sweep = R(ch->angle * 16 * 180 / kPi) - start;
      r.Arc(lt.x, lt.y, rb.x, rb.y, start, sweep);
      SelectNodeAttrib(v->attribIndex);
      SelectPen();
    }
    if (v != c.Root && c.GetIsStats() && c.ShowStats()) DrawRadialStats(v);
    SelectPen();
  }
  if (v == c.Root || !v->anc) return;
  const double co = std::cos(v->angle), si = std::sin(v->angle);
  const double ra = v->anc->radius, rv = v->radius;
  const int lw = c.BranchPen.Width;
  // The line keeps a pen width away from the arcs at both ends. For radii of 100 and 103 and a pen
  // of 4 the start is 104, and the end is held at 104 instead of falling back to 99.
  const double r0 = ra + lw, r1 = std::max(r0, rv - lw);
  Line(At(cx + R(r0 * co), cy - R(r0 * si)), At(cx + R(r1 * co), cy - R(r1 * si)));
}

void TPainter::DrawClusterShape(TNode* v) {
  const int w = c.GetLineWidth(v);
  const TNodeAttrib* a = ClusterAttrib(v);
  s.Pen = c.EdgePen;
  s.Brush = {c.EdgePen.Color, a->Brush.Style};
  // Near corners first, on either side of the node, then the two children, whose positions serve
  // as the far corners of a compressed cluster. The order keeps the outline from crossing itself.
  P pts[4];
  if (Traditional()) {
    pts[0] = At(v->x, v->y + w);
    pts[1] = At(v->x, v->y - w);
  } else {
    const double si = std::sin(v->angle), co = std::cos(v->angle);
    pts[0] = At(v->x + R(w * si), v->y + R(w * co));
    pts[1] = At(v->x - R(w * si), v->y - R(w * co));
  }
  pts[2] = At(v->des1);
  pts[3] = At(v->des2);
  if (c.FillSubtreeDelta) r.PolygonFill(pts, 3, s.Brush.Style == bsSolid);
  s.Brush.Style = bsClear;
}

// ---- Names ----

void TPainter::DrawTaxonName(TNode* v) {
  const TNodeAttrib* a = ClusterAttrib(v);
  // Either setting is enough to have the name written.
  if (!a->ShowTaxonName && !a->ShowSpeciesName) return;
  // Climbs to the outermost compressed ancestor: the caption font is used when that cluster holds
  // more than one tip.
  const TNode* top = v;
  while (top->anc && top->anc->compressed) top = top->anc;
  const TTreeFont& F = (v->compressed && top->size > 1) ? a->CaptionFont : a->Font;
  UseFont(F);
  // The gap between node and name grows with what stands between them. A line width of 2 gives 4;
  // a marker with a font 12 high adds 24; a character state adds its own width and font height.
  int g = 2 * c.GetLineWidth(v);
  const int h = FH(F);
  const bool marker = c.GetShownMarker(v).Shape != msNone;
  std::string text;
  int x, y;
  if (Traditional()) {
    if (marker) g += 2 * h;
    if (c.GetShowCharState()) g += TW(F, v->charState) + FH(c.CharStateFont);
    const int nx = (v->compressed && !v->otu && !c.TopologyOnly) ? v->des1->x : v->x;
    x = nx + g;
    if (c.CalibrationEditing && c.ShowCalibratedNodeMarker) x += 4;
    // Aligned names start in one common column, so the gap computed above no longer counts; just
    // the marker's size is added.
    if (c.AlignNames && !c.ShowTopologyOnly()) x = c.GetMarkerSize(v) + NameColumn();
    if (v->compressed && !v->otu) {
      y = (v->des1->y + v->des2->y) / 2 - R(FH(F) / 2.0);
      text = c.ClusterCaption(v, *a);
    } else {
      y = v->y - R(h / 2.0);
      text = a->ShowSpeciesName ? v->speciesName.str() : v->name;
      text = c.ShowNodeIds() ? "(" + std::to_string(v->index) + ") " + text : " " + text;
    }
  } else {
    const double th = v->angle, co = std::cos(th), si = std::sin(th);
    int ax = v->x, ay = v->y;
    if (v->compressed && !v->otu) {
      ax = (v->des1->x + v->des2->x) / 2;
      ay = (v->des1->y + v->des2->y) / 2;
    }
    x = ax;
    // On the left half the text is moved back by its width, so that it ends at the node instead of
    // starting there.
    if (co < 0) x -= v->nameWidth;
    // A horizontal branch has no cotangent, and a huge number stands in for it.
    const double cot = std::fabs(si) > 1e-12 ? std::fabs(co / si) : 1e12;
    if (marker) {
      const int u = g + R(h * (std::fabs(co) + 1));
      if (std::fabs(co) <= 1e-5)
        x -= R(v->nameWidth / 2.0);
      else
        x += co < 0 ? -u : u;
      y = si < 0 ? ay + R(std::fabs(2 * h * si)) : ay - R(std::fabs(3 * h * si));
    } else if (std::fabs(co) < std::sqrt(2.0) / 2) {
      // Steep branches slide the name sideways. At 45 degrees the cotangent is 1 and there is no
      // shift; at the vertical it is 0 and the shift is half the name's width, which centres the
      // name on the node apart from the gap g.
      const int shift = R((1 - cot) * v->nameWidth / 2);
      x += co < 0 ? shift - g : g - shift;
      y = si >= 0 ? ay - R(h * (2 - cot)) : ay + R(h * (1 - cot) / 2);
    } else {
      x += co < 0 ? -g : g;
      y = ay - R(2 * std::fabs(h * std::tan(th)));
    }
    text = a->ShowSpeciesName ? v->speciesName.str() : v->name;
    if (co >= 0) text = " " + text;
  }
  s.Font.Color = F.Color;
  if (v->highlighted)
    s.Font.Color = v->highlightColor == clWhite ? c.DefaultHighlightColor : v->highlightColor;
  const bool mapped = !v->mappedName.empty();
  const bool special = v->mappedName == "<user added>" || v->mappedName == "<unmapped>";
  // With a mapped name the first run is the mapped name (tree editor) or the name, the second the other.
  const std::string first = mapped && c.BoxKind == 3 ? v->mappedName.str() : text;
  const P p = At(x, y);
  const int tw = s.TextWidth(mapped ? v->mappedName.str() : text), th = h;
  if (c.HideOverlappingTaxa) {
    if (Traditional()) {
      // Names are compared just with the last one written, which relies on the walk going from the
      // top down. After a name that ended at 112, one starting at 110 is left out and one at 112
      // is written.
      if (p.y < d.NameBottom) return;
    } else {
      const TRect cand{p.x, p.y + 1, p.x + tw, p.y + th - 1};
      const TRect& l = d.LastName;
      if (cand.Left < l.Right && l.Left < cand.Right && cand.Top < l.Bottom && l.Top < cand.Bottom) return;
      d.LastName = cand;
    }
  }
  if (c.ShowNameBoxes && v->highlighted && !(mapped && special)) {
    s.Brush.Style = bsClear;
    s.Pen = {clBlue, 2, mapped ? psDot : psSolid};
    const P box[4] = {
        {p.x, p.y - 2}, {p.x + tw + 4, p.y - 2}, {p.x + tw + 4, p.y + th + 2}, {p.x, p.y + th + 2}};
    r.PolygonFill(box, 3, false);
  }
  Text(p, first);
  // Set after writing, so a name that was left out does not push out the next one.
  d.NameBottom = p.y + h;
  if (!mapped || !(c.ShowMappedTreeNames || special)) return;
  TTreeFont bold = F;
  bold.Style |= fsBold;
  // The second run starts after the width the first would have in bold, plus a space, and leaves
  // room for the node number when numbers are shown.
  int dx = TW(bold, (c.BoxKind == 3 ? v->mappedName.str() : v->name) + " ");
  if (c.ShowNodeIds()) dx += TW(F, "(" + std::to_string(v->index) + ")");
  const TColor keep = s.Font.Color;
  UseFont(F);
  s.Font.Color = v->highlighted ? keep : c.BoxKind == 3 ? clSilver : static_cast<TColor>(0x3232CB);
  Text({p.x + dx, p.y}, c.BoxKind == 3 ? text : v->mappedName.str());
}

void TPainter::DrawTurnedTaxonName(TNode* v) {
  // Uses the attribute selected last, which in the walk is the cluster's own one if it has a pen
  // apart.
  const TNodeAttrib* a = d.NodeAttr ? d.NodeAttr : AttribAt(v->attribIndex);
  if (!a->ShowTaxonName) return;
  const bool cluster = v->compressed && !v->otu;
  const TTreeFont& F = cluster ? a->CaptionFont : a->Font;
  UseFont(F);
  const int h = FH(F), lw = c.GetLineWidth(v);
  // Distances are counted along and across the branch. With a font 12 high and a line of 2, e is
  // 16 and dd is -8; a marker lowers e to -32, so dd becomes 16 and the name moves outwards to
  // make room.
  int e = h + 2 * lw;
  if (c.GetShownMarker(v).Shape != msNone) e -= 4 * h;
  const int dd = -R(e / 2.0), f = -R(2.0 * h / 3);
  // A flipped name is turned by another half circle. It then runs from the outer end towards the
  // node, which is why the flipped cases below step outwards by the name's width.
  const double ang = d.Flip ? v->angle + kPi : v->angle;
  const std::string text = cluster ? a->Name : v->name;
  int x0 = v->x, y0 = v->y;
  if (cluster) {
    x0 = (v->des1->x + v->des2->x) / 2;
    y0 = (v->des1->y + v->des2->y) / 2;
  }
  x0 += c.LeftMargin;
  y0 += c.TopMargin;
  const double co = std::cos(ang), si = std::sin(ang);
  const int nW = v->nameWidth, nH = v->nameHeight;
  const int t = c.DrawingTarget();
  int x, y;
  if (!d.Flip) {
    // The targets place a turned run differently, so each has its own corner; a change to one
    // formula does not carry over to the others.
    if (t == dtBitmap) {
      x = x0 + R(co * dd + si * f) + R(co * nH);
      y = y0 - R(si * dd - co * f) - R(si * nH);
    } else {
      x = x0 + R(co * dd + si * f) + R(si * nH) + R(co * nH);
      y = y0 - R(si * dd - co * f) + R(co * nH) - R(si * nH);
    }
  } else if (t == dtBitmap) {
    x = x0 - R(co * dd - si * f) - R(co * nW) - R(co * nH);
    y = y0 + R(si * dd + co * f) + R(si * nW) + R(si * nH);
  } else if (t == dtPdf) {
    x = x0 - R(co * nW / 2) - R(co * nH);
    y = y0 + R(si * nW / 2) + R(si * nH);
  } else {
    x = x0 - R(co * nW) - R(co * nH);
    y = y0 + R(si * nW) + R(si * nH);
  }
  s.Font.Color = F.Color;
  // The renderer takes tenths of a degree: a quarter turn is 900.
  const int tenths = R(ang * 1800 / kPi);
  Text(Pic(x, y), text, tenths);
}

void TPainter::DrawGroupCaption(TNode* v, const TNodeAttrib& a) {
  UseFont(a.CaptionFont);
  s.Pen = c.ScalePen;
  const int h = a.Name.empty() ? FH(a.CaptionFont) : FH(a.CaptionFont);
  const int top = v->bracketTop, bottom = v->bracketBottom;
  const int mid = R((top + bottom) / 2.0);
  int x = v->bracketX;
  if (a.ShowBracket) {
    const int w = a.BracketPen.Width;
    s.Pen.Width = w;
    s.Pen.Color = a.BracketPen.Color;
    int ids = 0;
    // Node numbers are written as part of the tip names, so the bracket moves right by the width
    // of one.
    if (c.ShowNodeIds()) ids = TW(a.CaptionFont, "(" + std::to_string(v->index) + ")");
    x += 2 * w + ids;
    const int x0 = v->bracketX + w + ids, arm = R(h / 3.0);
    if (a.BracketStyle == brsSquare) {
      const P pts[4] = {At(x0, top), At(x0 + arm, top), At(x0 + arm, bottom), At(x0, bottom)};
      r.Polyline(pts, 3);
    } else if (a.BracketStyle == brsLine) {
      Line(At(x0 + arm, top), At(x0 + arm, bottom));
    }
  }
  const bool caption = !a.Name.empty() && (a.ManualCompressed ? a.ShowTaxonName : a.ShowCaption);
  if (!caption) return;
  int y;
  if (a.HasImage() && a.ShowImage) {
    const int W = a.Bitmap.Width, H = a.Bitmap.Height;
    // The caption makes room for the group's image. Left puts it after the image and Right before
    // it; for Top and Bottom the two are stacked around the middle, or set from the bracket's top
    // when the bracket is shorter than image and caption together.
    switch (a.ImagePosition) {
      case gaLeft:
        x += 2 * h + W, y = mid - R(h / 2.0);
        break;
      case gaRight:
        x += h, y = mid - R(h / 2.0);
        break;
      default:
        x += h;
        // Centres the caption under or over a wider image. DrawGroupImage does the opposite when
        // the caption is the wider one, and the two must agree.
        if (v->nameWidth < W) x += R(W / 2.0) - R(v->nameWidth / 2.0);
        if (a.ImagePosition == gaTop)
          y = bottom - top < H + h ? top + H + h : mid + R(H / 2.0) + h;
        else
          y = bottom - top < H + h ? top + h : mid - R(H / 2.0);
    }
  } else {
    x += h;
    y = mid - R(h / 2.0);
    // For a bracket exactly as high as the text, the caption rises by the pen's width: with a pen
    // of 2 and heights of 12, (4 + 12 - 12) / 2 = 2.
    if (bottom - top == h) y -= R((2.0 * s.Pen.Width + (bottom - top) - h) / 2);
  }
  s.Font.Color = a.CaptionFont.Color;
  Text(At(x, y), a.Name);
}

void TPainter::DrawGroupImage(TNode* v, const TNodeAttrib& a) {
  const int W = a.Bitmap.Width, H = a.Bitmap.Height, e = FH(a.CaptionFont);
  int x = v->bracketX;
  if (a.ShowBracket && !a.IsCompressed()) x += 2 * a.BracketPen.Width;
  const bool caption = !a.Name.empty() && (a.ManualCompressed ? a.ShowTaxonName : a.ShowCaption);
  if (!caption || a.ImagePosition == gaLeft)
    x += e;
  else if (a.ImagePosition == gaRight)
    x += v->nameWidth + e;
  else if (W < v->nameWidth)
    x += R((v->nameWidth - W) / 2.0);
  if (a.IsCompressed() && a.ShowTaxonMarker && a.Marker.Shape != msNone) x += e;
  const int bh = v->bracketBottom - v->bracketTop, mid = R((v->bracketTop + v->bracketBottom) / 2.0);
  int y;
  if (v->otu || v->compressed)
    y = bh < H ? v->bracketTop : v->y - R(H / 2.0);
  else if (!caption || a.ImagePosition == gaLeft || a.ImagePosition == gaRight)
    y = bh < H ? v->bracketTop : mid - R(H / 2.0);
  else if (a.ImagePosition == gaTop)
    y = bh < e + H ? v->bracketTop : mid - e - H;
  else
    y = e + (bh < e + H ? v->bracketTop : mid - H);
  const P p = At(x, y);
  r.Draw(p.x, p.y, a.Bitmap);
}

// ---- Markers ----

void TPainter::SetMarkerPens(const TNodeMarker& m, int b, bool bold) {
  // The outline grows with the font: a height of 18 gives a pen of 2, or 4 in bold. The division
  // is whole, so a small font gives 0.
  c.MarkerPen = {m.Color, bold ? 2 * b / 9 : b / 9, psSolid};
  c.FillBrush = {m.Color, bsSolid};
  c.OpenBrush = {clWhite, bsSolid};
}

void TPainter::DrawShape(TMarkerShape shape, P ctr, double theta, int b) {
  s.Pen = c.MarkerPen;
  const bool filled = shape == msFilledCircle || shape == msFilledSquare || shape == msFilledUpTriangle ||
                      shape == msFilledDownTriangle || shape == msFilledDiamond;
  s.Brush = filled ? c.FillBrush : c.OpenBrush;
  // Corners lie at 45, 135, 225 and 315 degrees from phi. The factor of root 2 makes sz half the
  // side, so b / 2 gives a square b wide.
  auto square = [&](double phi, int sz) {
    P pts[4];
    for (int k = 0; k < 4; ++k) {
      const double q = phi + (k * 90 + 45) * kPi / 180;
      pts[k] = {ctr.x + R(sz * std::sqrt(2.0) * std::cos(q)), ctr.y - R(sz * std::sqrt(2.0) * std::sin(q))};
    }
    r.Polygon(pts, 3);
  };
  // An equilateral triangle whose tip points away from phi. With phi at 0 it reaches from -sz to
  // sz along x.
  auto triangle = [&](double phi, int sz) {
    P pts[3];
    const double alphas[3] = {kPi / 3, kPi, -kPi / 3};
    for (int k = 0; k < 3; ++k) {
      const double q = phi + alphas[k];
      pts[k] = {ctr.x + R((std::cos(phi) / 3 + 4.0 / 3 * std::cos(q)) * sz),
                ctr.y - R(4.0 / 3 * sz * std::sin(q))};
    }
    r.Polygon(pts, 2);
  };
  switch (shape) {
    case msOpenCircle:
    case msFilledCircle: {
      const int q = b / 4;
      r.Ellipse({ctr.x - q - 4, ctr.y - q - 4, ctr.x + q + 4, ctr.y + q + 4});
      break;
    }
    case msOpenSquare:
    case msFilledSquare:
      square(theta, b / 2);
      break;
    case msOpenUpTriangle:
    case msFilledUpTriangle:
      triangle(theta - kPi / 2, b / 2);
      break;
    case msOpenDownTriangle:
    case msFilledDownTriangle:
      triangle(theta + kPi / 2, b / 2);
      break;
    case msOpenDiamond:
    case msFilledDiamond:
      square(theta + kPi / 4, R(b / std::sqrt(6.0)));
      break;
    default:
      break;
  }
  // Cleared so that the next line or text is not filled.
  s.Brush.Style = bsClear;
}

void TPainter::DrawMarkers() {
  UseFont(c.CharStateFont);
  for (TNode* v : PostOrder()) {
    if (v->marker.Shape == msNone || !c.IsNodeVisible(v) || v->hidden) continue;
    const TNodeAttrib* a = AttribAt(v->attribIndex);
    const bool tipLike = v->otu || v->compressed;
    if (tipLike ? c.GetShownMarker(v).Shape == msNone : !a->ShowNodeMarker) continue;
    // These nodes get their symbol from DrawGeneDupMarkers instead.
    if (c.IsGeneDups && (v->isGeneDup || v->isSpeciation)) continue;
    const TTreeFont& f = (v->otu && !v->compressed) ? a->Font : a->CaptionFont;
    const int b = FH(f);
    SetMarkerPens(v->marker, b, f.Style & fsBold);
    if (v->marker.Shape == msOpenDiamond && v->isSpeciation) c.MarkerPen.Width *= 2;
    int x = v->x, y = v->y;
    if (tipLike) {
      x = (v->compressed && !v->otu && !c.TopologyOnly) ? v->des1->x : v->x;
      // The centre stands one font height beyond the line's gap. With a font 12 high and a line of
      // 2 the marker is centred 16 to the right and spans 10 to 22, while DrawTaxonName starts the
      // name at 28.
      x += 2 * c.GetLineWidth(v) + b;
      if (v->otu && c.GetShowCharState()) x += 2 * FH(c.CharStateFont) + TW(c.CharStateFont, v->charState);
      if (v->compressed && !v->otu) y = (v->des1->y + v->des2->y) / 2;
    }
    const TMarkerShape sh = v->marker.Shape;
    // An upright triangle drawn by DrawShape reaches further above its centre than below. For b =
    // 12 the tip is 8 up and the base 4 down; moving it down by 2 leaves 6 on either side. The
    // inverted one needs the opposite shift.
    if (sh == msOpenUpTriangle || sh == msFilledUpTriangle) y += R(b / 6.0);
    if (sh == msOpenDownTriangle || sh == msFilledDownTriangle) y -= R(b / 6.0);
    DrawShape(sh, At(x, y), 0, b);
  }
}

void TPainter::DrawRadialMarkers() {
  for (TNode* v : PostOrder()) {
    if (!(v->otu || v->compressed) || v->hidden || !c.IsNodeVisible(v)) continue;
    const TNodeMarker m = c.GetShownMarker(v);
    if (m.Shape == msNone) continue;
    const TNodeAttrib* a = AttribAt(v->attribIndex);
    const int b = FH(v->otu ? a->Font : a->CaptionFont);
    SetMarkerPens(m, b, a->Font.Style & fsBold);
    const int g = 2 * c.GetLineWidth(v);
    int x = v->x, y = v->y;
    if (v->compressed && !v->otu) {
      x = (v->des1->x + v->des2->x) / 2;
      y = (v->des1->y + v->des2->y) / 2;
    }
    // Pushed outwards along the branch, with the shape turned by the same angle, so that markers
    // sit in line with their branches.
    x += R((b + g) * std::cos(v->angle));
    y -= R((b + g) * std::sin(v->angle));
    DrawShape(m.Shape, At(x, y), v->angle, b);
  }
}

void TPainter::DrawGeneDupMarkers() {
  for (TNode* v : PostOrder()) {
    if (v->otu || !c.IsNodeVisible(v) || v->hidden) continue;
    if (!v->isGeneDup && !v->isSpeciation) continue;
    // A node flagged as both counts as a duplication, here and in the choice of symbol.
    if (v->isGeneDup ? !c.ShowGeneDupMarkers : !c.ShowSpeciationMarkers) continue;
    // The marker is lent to the node for the drawing and taken away again at the end of the loop,
    // so DrawMarkers does not find it in a later redraw.
    v->marker = v->isGeneDup ? TNodeMarker{msFilledDiamond, clBlue} : TNodeMarker{msOpenDiamond, clRed};
    const TTreeFont& f = AttribAt(v->attribIndex)->CaptionFont;
    const int b = FH(f);
    SetMarkerPens(v->marker, b, f.Style & fsBold);
    c.MarkerPen.Width += 1;
    if (v->isSpeciation && !v->isGeneDup) c.MarkerPen.Width *= 2;
    s.Cap = pcRound;
    DrawShape(v->marker.Shape, At(v), 0, b);
    v->marker = {msNone, clWhite};
  }
}

void TPainter::DrawCalibrationMarkers() {
  if (!c.ShowCalibratedNodeMarker || !c.Ready || c.CalibratedNodes.empty() || c.SamplingTimeMode) return;
  const int n = c.NoOfOTUs();
  for (int32_t k : c.CalibratedNodes) {
    // A negative number ends the list, and whatever follows it is ignored.
    if (k < 0) break;
    // With 5 tips the last number accepted is 8; node 9 gets no marker.
    if (k < 1 || k > 2 * n - 2 || c.Node(k)->hidden) continue;
    TNode* v = c.Node(k);
    const int q = c.BranchPen.Width / 2 + 2;
    bool enabled = true;
    if (c.TimeRangeFunc) {
      double lo, hi;
      c.TimeRangeFunc(k, lo, hi, enabled);
    }
    const P p = At(v);
    const TRect box{p.x - q - 4, p.y - q - 4, p.x + q + 4, p.y + q + 4};
    TColor colour = enabled ? clBlue : clGrayText;
    if (c.NodeFocused && c.FocusIndex == k) {
      // The focused marker is first filled in an inverting mode, so what lies beneath still shows.
      // Copy mode must be back before the outline is drawn.
      s.Mode = pmNotXor;
      s.Pen = {colour, 3, psSolid};
      s.Brush = {clLime, bsSolid};
      r.Ellipse(box);
    }
    if (v->outgroup) {
      s.Pen = {clGrayText, 1, psSolid};
    } else {
      s.Pen = {colour, 2, psSolid};
    }
    s.Brush.Style = bsClear;
    s.Mode = pmCopy;
    r.Ellipse(box);
  }
}

// ---- Branch information ----

TTreePoint TPainter::GetStatsPosition(TNode* v, int w) {
  // The child on the side where the label goes decides how thick a vertical line the text has to
  // clear.
  TNode* a = v->anc;
  const TNode* side = c.StatsPosition == bipAboveBranch   ? v->des1
                      : c.StatsPosition == bipBelowBranch ? v->des2
                      : (a && v == a->des1)               ? v->des1
                                                          : v->des2;
  const int b = side ? c.GetBranchWidth(side) : 0;
  const int o = c.StatsOffset.x;
  // Distance from the label's right edge to the node. With a line of 2 and an offset of 4 it is 6;
  // on a branch of length 1 it shrinks to 3, so the text does not wander far past the ancestor. A
  // strongly negative offset is stopped where the label starts just right of the node's line.
  int cc = b + o;
  if (a && (v->x - a->x) + b < o) cc = b + (v->x - a->x);
  if (o < -(w + b)) cc = -(w + b);
  const int x = v->x - w - cc;
  const int vv = c.GetLineWidth(v) + c.StatsOffset.y;
  const int fh = FH(c.StatsFont);
  bool above;
  if (c.StatsPosition == bipAboveBranch)
    above = true;
  else if (c.StatsPosition == bipBelowBranch)
    above = false;
  else if (c.ShowBLen() && c.GetIsBranchLength())
    above = true;
  else
    above = !(a && v->y > a->y);
  return {x, above ? v->y - fh - vv : v->y + vv};
}

void TPainter::DrawStats() {
  if (c.CalibrationEditing) return;
  UseFont(c.StatsFont);
  const bool shownRooted = c.isRooted && c.ShowRoot;
  const int n = c.NoOfOTUs();
  for (int i = n + 1; i <= 2 * n - 1; ++i) {
    TNode* v = c.Node(i);
    if (v == c.Root || v->hidden || !c.IsNodeVisible(v) || v->otu) continue;
    // Without a shown root the two branches at the root are a single one, so its support is
    // written once, on the child further to the right, or on des1 if they are level.
    if (!shownRooted && v->anc == c.Root) {
      TNode* o = v == c.Root->des1 ? c.Root->des2 : c.Root->des1;
      if (v->otu || o->otu) continue;
      const TNode* carrier = c.Root->des2->x > c.Root->des1->x ? c.Root->des2 : c.Root->des1;
      if (carrier != v) continue;
    }
    const double value = c.DisplayNetBootstrap() ? v->statsValue : v->stats;
    if (!c.AllowNegativeStats && value < c.StatsCutoff()) continue;
    std::string text;
    if (c.ShowStats() || v->stdDev <= 1e-12) {
      text = c.DisplayNetBootstrap() ? FloatToStrF(v->statsValue, ffFixed, 15, 0) : SupportText(v);
    } else {
      // The range is one standard deviation either way, held within 0 and 100: 85 and 4 give
      // 81-89, and 98 and 4 give 94-100.
      const int lo = std::max<int>(0, R(v->stats - v->stdDev));
      const int hi = std::min<int>(100, R(v->stats + v->stdDev));
      text = lo == hi ? std::to_string(lo) : std::to_string(lo) + "-" + std::to_string(hi);
    }
    s.Font.Color = value < 0 ? clRed : c.StatsFont.Color;
    const TTreePoint p = GetStatsPosition(v, s.TextWidth(text));
    Text(At(p.x, p.y), text);
  }
}

void TPainter::DrawNodeIds() {
  UseFont(c.StatsFont);
  const int n = c.NoOfOTUs();
  for (int i = n + 1; i <= 2 * n - 1; ++i) {
    TNode* v = c.Node(i);
    if (v == c.Root || v->hidden || !c.IsNodeVisible(v)) continue;
    const std::string text = "(" + std::to_string(v->index) + ")";
    // Numbers use the place of the supports, which is why Redraw draws one or the other.
    const TTreePoint p = GetStatsPosition(v, s.TextWidth(text));
    Text(At(p.x, p.y), text);
  }
}

void TPainter::DrawDataCoverage() {
  if (!Traditional() || c.CalibrationEditing) return;
  UseFont(c.StatsFont);
  const int n = c.NoOfOTUs();
  for (int i = n + 1; i <= 2 * n - 1; ++i) {
    TNode* v = c.Node(i);
    if (v == c.Root || v->hidden || !c.IsNodeVisible(v)) continue;
    // Coverage is kept as a fraction: 0.875 is shown as a percentage of 87.5, cut to the chosen
    // decimals.
    const std::string text = FloatToStrF(v->dataCoverage * 100, static_cast<TFloatFormat>(c.NumberFormat), 8,
                                         c.DataCoverageDecimals) +
                             "%";
    const TTreePoint p = GetStatsPosition(v, s.TextWidth(text));
    Text(At(p.x, p.y), text);
  }
}

void TPainter::DrawCharStates() {
  if (!Traditional() || c.BranchStyle != bsRectangular || c.CalibrationEditing) return;
  UseFont(c.CharStateFont);
  for (int i = 1; i <= c.GetNoOfNodes(); ++i) {
    TNode* v = c.Node(i);
    if (v->hidden || !c.IsNodeVisible(v) || v->charState.empty()) continue;
    if (v == c.Root && !c.isRooted) continue;
    if (c.ShowTipStatesOnly && !v->otu) continue;
    // The text has to clear the line on its left. At a tip that is the end of its own branch, at
    // an inner node the vertical line.
    const int w = (v->otu || v->compressed) ? c.GetLineWidth(v) : c.GetBranchWidth(v);
    Text(At(v->x + 4 + w, v->y - R(s.TextHeight() / 2.0)), v->charState);
  }
}

void TPainter::DrawNameLeaders() {
  s.Pen = {clSilver, 1, psDot};
  const int column = NameColumn();
  for (int i = 1; i <= c.NoOfOTUs(); ++i) {
    TNode* v = c.Node(i);
    if (v->hidden) continue;
    // A dotted guide from behind the tip's marker to the name column, drawn after the names.
    Line(At(v->x + c.GetMarkerSize(v), v->y), At(column, v->y));
  }
}

TTreePoint TPainter::GetNodeLabelPosition(TNode* v) {
  int x = v->x + 2 * (v->des2 ? c.GetBranchWidth(v->des2) : 0);
  if (c.ShowCalibratedNodeMarker) x += R(FH(AttribAt(v->attribIndex)->Font) / 2.0);
  int y = v->y - R(FH(c.TimesFont) / 2.0);
  // With an error bar the label moves below it. A bar reaching 10 above and below the node puts
  // the label's top 20 under the node.
  if ((c.HeightsAreTimes || c.SamplingTimeMode) && c.ShowHeightErrBar && !c.TopologyOnly && !v->outgroup)
    y = v->y + 2 * std::min(3 * c.BranchPen.Width, c.PixelsPerOTU());
  return {x, y};
}

void TPainter::DrawNodeLabels() {
  UseFont(c.NodeLabelFont);
  const int n = c.NoOfOTUs();
  for (int i = n + 1; i <= 2 * n - 1; ++i) {
    TNode* v = c.Node(i);
    if (v->hidden || !c.IsNodeVisible(v) || (v == c.Root && !c.ShowRoot) || v->name.empty()) continue;
    s.Font.Color = v->highlighted
                       ? (v->highlightColor == clWhite ? c.DefaultHighlightColor : v->highlightColor)
                       : c.NodeLabelFont.Color;
    const TTreePoint q = GetNodeLabelPosition(v);
    Text(At(q.x, q.y), v->name);
  }
}

void TPainter::DrawNodeTimes() {
  // Both lists describe the latest drawing of times, so they are emptied even when there is no
  // time function.
  d.TimeLabels.clear();
  d.CalibrationMarkers.clear();
  if (!c.NodeTimeFunc) return;
  UseFont(c.TimesFont);
  const int n = c.NoOfOTUs();
  // The calibration markers are drawn over the tree afterwards: a time is kept clear of them as of the other
  // times. The calibrated nodes' own times come first, so that they are the ones kept.
  std::vector<int> order;
  if (c.ShowCalibratedNodeMarker && !c.SamplingTimeMode)
    for (int32_t k : c.CalibratedNodes) {
      if (k < 0) break;
      if (k <= n || k > 2 * n - 2 || c.Node(k)->hidden) continue;
      const P p = At(c.Node(k));
      // The same reach as the circle in DrawCalibrationMarkers, which uses half the pen + 2 + 4.
      // If one changes the other has to follow, or times will touch the markers.
      const int q = c.BranchPen.Width / 2 + 6;
      d.CalibrationMarkers.push_back({k, {p.x - q, p.y - q, p.x + q, p.y + q}});
      order.push_back(k);
    }
  // The first entries of order, up to this count, are the calibrated nodes; the others are
  // appended once each.
  const size_t calibrated = order.size();
  for (int i = n + 1; i <= 2 * n - 1; ++i)
    if (std::find(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(calibrated), i) ==
        order.begin() + static_cast<std::ptrdiff_t>(calibrated))
      order.push_back(i);
  const auto meets = [](const TRect& a, const TRect& b) {
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
  };
  for (size_t j = 0; j < order.size(); ++j) {
    TNode* v = c.Node(order[j]);
    if (v == c.Root || v->hidden || !c.IsNodeVisible(v)) continue;
    const std::string text = FloatToStrF(c.NodeTimeFunc(v->index), static_cast<TFloatFormat>(c.NumberFormat),
                                         8, c.DivTimeDecimals);
    s.Font.Color = v->outgroup ? clSilver : c.TimesFont.Color;
    const TTreePoint q = GetNodeLabelPosition(v);
    const P p = At(q.x, q.y);
    // A label starting left of or above the canvas is dropped, not clipped.
    if (p.x < 0 || p.y < 0) continue;
    const TRect box{p.x, p.y, p.x + s.TextWidth(text), p.y + s.TextHeight()};
    bool free = true;
    // A node's own marker does not hide its time; the marker of another node does.
    for (const auto& [k, marker] : d.CalibrationMarkers)
      if (k != v->index && meets(box, marker)) free = false;
    if (c.HideOverlappingDivTimes)
      for (const auto& [k, other] : d.TimeLabels)
        if (meets(box, other)) free = false;
    if (!free) continue;
    // Calibrated nodes skip the pixel test, since their times are the ones to keep. The test comes
    // last because it is the slowest.
    if (j >= calibrated && c.HideOverlappingDivTimes && c.TimeLabelOverlaps(v, p.x, p.y, text)) continue;
    Text(p, text);
    d.TimeLabels.push_back({v->index, box});
  }
}

void TPainter::DrawCalibrationTimes() {
  if (!c.TimeRangeFunc) return;
  UseFont(c.TimesFont);
  const int n = c.NoOfOTUs();
  auto fmt = [&](double x) {
    return TrimTrailingZeros(FloatToStrF(x, static_cast<TFloatFormat>(c.NumberFormat), 8, c.DivTimeDecimals));
  };
  for (int i = n + 1; i <= 2 * n - 1; ++i) {
    TNode* v = c.Node(i);
    if (v == c.Root || v->hidden || !c.IsNodeVisible(v)) continue;
    double lo = -1, hi = -1;
    bool enabled = true;
    if (!c.TimeRangeFunc) continue;
    c.TimeRangeFunc(v->index, lo, hi, enabled);
    // A negative bound means that side is open. 5 and -1 are written as at least 5, -1 and 8 as at
    // most 8, equal bounds as one number, and nothing is written when both are negative.
    if (lo < 0 && hi < 0) continue;
    // The bounds are compared in single precision against a tiny threshold, so a bound of 0 is
    // neither present nor absent and falls to the plain range.
    const float flo = static_cast<float>(lo), fhi = static_cast<float>(hi);
    std::string text;
    if (std::fabs(lo - hi) <= 1e-12)
      text = fmt(lo);
    else if (flo > 1e-12 && fhi < -1e-12)
      text = "\u2265 " + fmt(lo);
    else if (fhi > 1e-12 && flo < -1e-12)
      text = "\u2264 " + fmt(hi);
    else
      text = fmt(lo) + " - " + fmt(hi);
    s.Font.Color = c.CalibrationEditing ? (enabled ? clBlue : clGrayText) : c.TimesFont.Color;
    const TTreePoint q = GetNodeLabelPosition(v);
    const P p = At(q.x, q.y);
    if (p.x < 0 || p.y < 0) continue;
    Text(p, text);
  }
}

// Applies to the des2 child. In automatic placement it holds as long as no supports compete for
// the space.
bool TPainter::BranchLengthGoesRight(TNode* v) const {
  if (!v->anc || v != v->anc->des2) return false;
  if (c.BLenPosition != bipAutomatic) return true;
  return !StatsShown();
}

TTreePoint TPainter::GetBranchLengthPosition(TNode* v, int w) {
  TNode* a = v->anc;
  const int fh = FH(c.BLenFont);
  // B is the rise above the branch and a quarter of it the drop below. With a line of 2 and a font
  // 12 high, B is 22 and the drop 5.
  const int B = 2 * c.GetLineWidth(v) + (3 * fh) / 2, dq = B / 4;
  // Centres the label on its branch: between 100 and 200 a label 40 wide starts at 130.
  int x = v->x - w - (v->x - a->x - w) / 2;
  // On a branch too short for its label, the side the text sticks out on is chosen: past the node
  // here, back over the ancestor for other inner nodes.
  if (BranchLengthGoesRight(v))
    x = std::max(x, a->x + 4);
  else if (!v->otu)
    x = std::min(x, v->x - w - 4);
  const bool first = v == a->des1;
  const bool statsShown = StatsShown();
  int y;
  if (c.BranchStyle == bsStraight && a->x < x) {
    const double f = v->x == a->x ? 0 : static_cast<double>(v->x - x) / (v->x - a->x);
    // How far the slanted line, at the label's left end, lies from the node's own height.
    const int sh = R(f * (a->y - v->y));
    if (c.BLenPosition == bipBelowBranch || (c.BLenPosition == bipAutomatic && statsShown))
      y = first ? 5 * fh + v->y + sh + B : 5 * fh + a->y + B - sh;
    else if (c.BLenPosition == bipAboveBranch)
      y = first ? a->y - sh - B : v->y + sh - B;
    else if (first)
      y = a->y - sh - B;
    else if (v->otu && a != c.Root)
      y = v->y + sh - B;
    else
      y = a->y == v->y ? dq + a->y : a->y + B - sh;
  } else if (c.BLenPosition == bipBelowBranch) {
    y = dq + v->y;
  } else if (c.BLenPosition == bipAboveBranch) {
    y = v->y - B;
  } else if (statsShown || (c.GetIsStats() && c.ShowDataCoverage())) {
    // Supports or coverage are above the branch, so the length goes under it.
    y = dq + v->y;
  } else {
    y = (first || (v->otu && a != c.Root)) ? v->y - B : dq + fh + v->y;
  }
  return {x, y};
}

void TPainter::DrawBranchLengths() {
  UseFont(c.BLenFont);
  // Hiding is on when the cut-off exceeds the shortest branch (as the Hide if Shorter Than box shows it):
  // a cut-off of 0 then hides negative lengths too.
  const bool hiding = !c.TopologyOnly && c.BLenCutoff() > c.GetMinBranchLength();
  for (int i = 1; i <= c.GetNoOfNodes(); ++i) {
    TNode* v = c.Node(i);
    if (v == c.Root || !v->anc || v->hidden || !c.IsNodeVisible(v)) continue;
    if (hiding) {
      // Where heights stand for time, the drawn length is the difference in height, so that is
      // what the cut-off is held against, in addition to the stored length.
      if ((c.HeightsAreTimes || c.isLinearized) && c.BLenCutoff() > v->anc->height - v->height) continue;
      if (v->blen < c.BLenCutoff() - 1e-8) continue;
    }
    double value = v->blen;
    if (c.BoxKind == 2) {
      // With a time factor of 1 the heights can be used directly. Otherwise the time function
      // gives both ends, subtracted in the order that suits the direction of time: sampling times
      // grow towards the tips, ages towards the root.
      if (std::fabs(c.TimeFactor - 1) <= 1e-8)
        value = v->anc->height - v->height;
      else if (c.NodeTimeFunc)
        value = c.SamplingTimeMode ? c.NodeTimeFunc(v->index) - c.NodeTimeFunc(v->anc->index)
                                   : c.NodeTimeFunc(v->anc->index) - c.NodeTimeFunc(v->index);
    }
    const std::string text = FloatToStrF(value, ffFixed, 15, c.BLenDecimals);
    s.Font.Color = v->blen < 0 ? clBlue : std::fabs(v->blen) <= 1e-7 ? clGrayText : c.BLenFont.Color;
    PlaceBranchLength(v, text);
  }
}

// A short branch cannot hold its length where the rules put it: the label would run into the tip's name,
// a support beside the node or a vertical branch line. It then moves to end before the node, or to the
// branch's other side, and, when no place is free, loses its trailing zeros or stays unwritten rather than
// cover another text.
void TPainter::PlaceBranchLength(TNode* v, const std::string& text) {
  const std::string trimmed = text.find('.') != std::string::npos ? TrimTrailingZeros(text) : text;
  const int h = s.TextHeight();
  const bool tracked = d.KeepBoxes;
  // First the full text is tried in all four places, then the shorter one: 0.500 becomes 0.5. If
  // trimming changes nothing the second round is skipped.
  for (int round = 0; round < 2; ++round) {
    if (round == 1 && trimmed == text) break;
    const std::string& t = round == 0 ? text : trimmed;
    const int w = s.TextWidth(t);
    const TTreePoint p = GetBranchLengthPosition(v, w);
    // Without records there is nothing to test against, as when the lengths are drawn on their
    // own, so the label goes to its usual place.
    if (!tracked) {
      Text(At(p.x, p.y), t);
      return;
    }
    const int B = 2 * c.GetLineWidth(v) + (3 * FH(c.BLenFont)) / 2;
    // Mirrors the usual height about the branch, using the same B and quarter of B as
    // GetBranchLengthPosition.
    const int otherY = p.y < v->y ? B / 4 + v->y : v->y - B;
    const TTreePoint tries[4] = {p, {v->x - w - 2, p.y}, {p.x, otherY}, {v->x - w - 2, otherY}};
    for (const TTreePoint& q : tries) {
      const P at = At(q.x, q.y);
      const TRect box{at.x, at.y, at.x + w, at.y + h};
      if (!BoxIsFree(box) || CrossesVertical(box)) continue;
      // Remembered so that BranchLengthPosition can report where the label really stands.
      if (!(q == p)) d.BLenMoved[v->index] = q;
      Text(at, t);
      return;
    }
  }
}

void TPainter::DrawRadialStats(TNode* v) {
  TNode* a = v->anc;
  if (!a) return;
  // The two branches at the root share one support. It is left off the child with the wider
  // sector, and off both when either is a tip.
  if (a == c.Root) {
    TNode* o = v == a->des1 ? a->des2 : a->des1;
    if (v->otu || o->otu || v->sector > o->sector) return;
  }
  if (v->stats < c.StatsCutoff()) return;
  const std::string text = SupportText(v);
  UseFont(c.StatsFont);
  const int w = s.TextWidth(text), t = s.TextHeight(), f = FH(c.StatsFont), lw = c.GetLineWidth(v);
  double ang = v->angle;
  // True for angles pointing left, in either direction of counting. Those labels are turned by
  // half a circle to stay readable.
  const bool flipped = (ang > kPi / 2 && ang < 3 * kPi / 2) || (ang > -3 * kPi / 2 && ang < -kPi / 2);
  if (flipped) ang += kPi;
  // The label is placed in the branch's own frame: X runs back from the node towards the ancestor,
  // h across the branch. Both are turned into the canvas by the angle at the end.
  const int X = -(c.StatsOffset.x + w + 2 * lw);
  int h = c.TreeStyle() == tsRadiation ? -(c.StatsOffset.y + 2 * lw) : -(c.StatsOffset.y + t + 2 * lw);
  const bool firstChild = v == a->des1;
  if (c.TreeStyle() == tsRadiation) {
    auto dist = [](const TNode* p, const TNode* q) {
      return static_cast<int>(std::hypot(p->x - q->x, p->y - q->y));
    };
    auto childShort = [&](const TNode* ch) {
      if (ch->otu) return false;
      return dist(v, ch) < TW(c.StatsFont, SupportText(ch)) + f + c.StatsOffset.x + lw;
    };
    // Whether the branch is too short for its label, as childShort asks of the branches below.
    // These answers and the widths of the sectors decide on which side of the line there is more
    // room.
    const bool own = dist(v, a) < 2 * w + c.StatsOffset.x + lw;
    const bool s1 = childShort(v->des1), s2 = childShort(v->des2);
    const bool Q = (a != c.Root && a->sector <= 2 * kPi / 3) || v->sector >= kPi / 3;
    bool change;
    const bool mainRule =
        flipped ? ((Q && firstChild) || (!Q && !firstChild)) : ((Q && !firstChild) || (!Q && firstChild));
    if (own || s1 == s2)
      change = mainRule;
    else if (flipped)
      change = s1 ? false : Q;
    else
      change = s2 ? false : Q;
    if (change) h = -f - h;
    if (!own && !s1 && !s2) h = 1;
  } else {
    if (flipped && firstChild) h = f - h;
    if (!flipped && !firstChild) h = f - lw;
  }
  const double co = std::cos(ang), si = std::sin(ang);
  int x, y;
  // Turns the point (X, h) by the branch's angle. The flipped case also steps along by the text's
  // width, because the run starts from the other end.
  if (!flipped) {
    x = v->x + R(X * co + h * si);
    y = v->y - R(X * si - h * co);
  } else {
    x = v->x - R(X * co - h * si) - R(w * co);
    y = v->y + R(X * si + h * co) + R(t * si);
  }
  s.Font.Color = c.StatsFont.Color;
  const int tenths = R(ang * 1800 / kPi);
  Text(At(x, y), text, tenths);
}

// ---- Scales ----

void TPainter::DrawScale() {
  if (c.TopologyOnly || (!c.ShowScale && !c.ShowTimeScale)) return;
  s.Pen = {c.ScalePen.Color, c.ScalePen.Width, psSolid};
  s.Cap = pcSquare;
  s.Brush.Style = bsClear;
  // A tree whose heights mean time gets an axis with many ticks; any other gets a bar of one
  // unit's length.
  if (c.HeightsAreTimes || c.isLinearized || c.ShowSamplingTimeScale)
    DrawTimeAxis();
  else
    DrawScaleBar();
}

void TPainter::DrawScaleBar() {
  if (!c.ShowScale || c.ScaleTick <= 0) return;
  const int x0 = c.isRooted && c.ShowRoot ? 160 : 60;
  const int y = c.LowestTipY + 2 * FH(c.OTUFont) + 24;
  // The bar is as long as one tick at the tree's scale: 500 units for a distance of 1 and a tick
  // of 0.05 give 25.
  const int L = R(c.XScale * c.ScaleTick);
  Line(Pic(x0, y), Pic(x0 + L, y));
  Line(Pic(x0, y - 4), Pic(x0, y + 4));
  Line(Pic(x0 + L, y - 4), Pic(x0 + L, y + 4));
  std::string text = c.ScaleText;
  if (!c.ScaleCaption.empty()) text += " " + c.ScaleCaption;
  UseFont(c.ScaleFont);
  const int tw = s.TextWidth(text);
  Text(Pic((2 * x0 + L - tw) / 2, y + 19), text);
  // From the top of the end marks to the bottom of the text: a font 12 high gives 19 + 12 + 4 =
  // 35.
  c.ScaleHeight = (y + 19 + FH(c.ScaleFont)) - (y - 4);
}

void TPainter::DrawTimeAxis() {
  const bool canTime = c.CanShowTimeScale();
  if (!c.ShowScale && (!canTime || (!c.ShowTimeScale && !c.ShowSamplingTimeScale))) return;
  int x0, x1;
  if (canTime && c.Root->des1) {
    x0 = c.Root->des1->x + c.LeftMargin;
    x1 = c.Root->x + c.LeftMargin + R(c.XScale * c.MaxDistance);
  } else {
    x0 = c.LeftMargin;
    x1 = x0 + R(c.XScale * c.MaxDistance);
  }
  UseFont(c.ScaleFont);
  const int fh = FH(c.ScaleFont);
  // The axis hangs below the lowest tip by three lines of the scale font, which leaves room for
  // the time labels above it.
  const int y0 = c.LowestTipY + c.TopMargin + 3 * fh;
  Line(Pic(x0, y0), Pic(x1, y0));
  // When both scales are shown, distances are marked below the line and times above it.
  const bool timeShown = canTime && c.ShowTimeScale;
  int bottom = y0 + 6;
  if (c.ShowScale && c.ScaleTick > 0) {
    const int mMax = static_cast<int>(Trunc(c.MaxDistance / c.ScaleTick));
    int lastW = 0;
    for (int m = 0; m <= mMax; ++m) {
      // The axis counts from the tips, so 0 is at the right end. With a largest distance of 1, a
      // tick of 0.25 and a scale of 400, the ticks stand at 400, 300, 200, 100 and 0 from the
      // left.
      const int x = x0 + R((c.MaxDistance - m * c.ScaleTick) * c.XScale);
      Line(Pic(x, timeShown ? y0 : y0 - 6), Pic(x, y0 + 6));
      const std::string label =
          FloatToStrF(m * c.ScaleTick, static_cast<TFloatFormat>(c.NumberFormat), 15, c.ScaleDecimals);
      lastW = s.TextWidth(label);
      Text(Pic(x - lastW / 2, y0 + 11), label);
      bottom = std::max(bottom, y0 + 11 + fh);
      const double minor = c.MinorScaleTick;
      if (minor > 0 && minor < c.ScaleTick)
        for (int j = 1; j <= static_cast<int>(Trunc(c.ScaleTick / minor)); ++j) {
          const double at = m * c.ScaleTick + j * minor;
          // The last tick may be followed by less than a whole step, so minor marks stop at the
          // root's distance.
          if (at > c.MaxDistance) break;
          const int mx = x0 + R((c.MaxDistance - at) * c.XScale);
          Line(Pic(mx, timeShown ? y0 : y0 - 2), Pic(mx, y0 + 2));
        }
    }
    if (!c.ScaleCaption.empty()) Text(Pic(lastW + x0 + R(c.XScale * c.MaxDistance), y0 + 11), c.ScaleCaption);
  }
  int top = y0 - 6;
  if (timeShown && c.TimeTick != 0) {
    // Converts distance to time. With a factor of 50, a distance of 1 and a tick of 10 there are
    // ticks 0 to 5, and at a scale of 400 they stand 80 apart.
    const double f = c.UseAverageHeights ? 1 : std::fabs(c.TimeFactor);
    const double h = std::fabs(c.TimeTick);
    const int kMax = f > 0 ? static_cast<int>(Trunc(f * c.MaxDistance / h)) : 0;
    // Times go above the axis when distances are written below it, otherwise below.
    int labelTop = c.ShowScale ? y0 - 6 - fh - 5 : y0 + 11;
    // A negative tick runs back from the latest sampled tip: dates fall towards the root.
    for (int k = 0; k <= kMax; ++k) {
      const int x = x1 - R(k * h / f * c.XScale);
      if (static_cast<float>(x) < static_cast<float>(x0) - 1e-12) break;
      Line(Pic(x, y0 - 6), Pic(x, c.ShowScale ? y0 : y0 + 6));
      // With a latest time of 2020, a tick of -10 gives 2020, 2010, 2000 and so on to the left.
      const std::string label = FloatToStrF(k * (c.TimeTick < 0 ? -h : h) + c.LatestTime,
                                            static_cast<TFloatFormat>(c.NumberFormat), 15, c.ScaleDecimals);
      Text(Pic(x - s.TextWidth(label) / 2, labelTop), label);
      const double minor = c.MinorTimeTick;
      if (minor > 0 && minor < h)
        for (int j = 1; j <= static_cast<int>(Trunc(h / minor)); ++j) {
          const int mx = x - R(j * minor / f * c.XScale);
          if (static_cast<float>(mx) < static_cast<float>(x0) - 1e-12) break;
          Line(Pic(mx, y0 - 2), Pic(mx, c.ShowScale ? y0 : y0 + 2));
        }
    }
    top = std::min(top, labelTop);
    bottom = std::max(bottom, labelTop + fh);
    if (!c.TimeScaleCaption.empty()) {
      const int cw = s.TextWidth(c.TimeScaleCaption);
      Text(Pic(x0 + std::max(0, R((x1 - x0 - cw) / 2.0)), labelTop + fh + 6), c.TimeScaleCaption);
      bottom = std::max(bottom, labelTop + 2 * fh + 6);
    }
  }
  c.ScaleHeight = std::max(0, bottom - top);
}

void TPainter::DrawRadiationScale() {
  if (c.TopologyOnly || !c.ShowScale || c.ScaleTick == 0) return;
  UseFont(c.ScaleFont);
  s.Pen = c.ScalePen;
  std::string text = c.ScaleText;
  if (!c.ScaleCaption.empty()) text += " " + c.ScaleCaption;
  const int L = R(c.XScale * c.ScaleTick);
  const int w = std::max(s.TextWidth(text), L), t = s.TextHeight();
  // Collects the areas taken by branches and names, then looks for a free spot for the bar near
  // the right edge, beginning at middle height.
  std::vector<TRect> occ;
  const int nameFont = FH(c.OTUFont);
  for (int i = 1; i <= c.GetNoOfNodes(); ++i) {
    const TNode* v = c.Node(i);
    if (v->hidden || !c.IsNodeVisible(v)) continue;
    if (v->anc) {
      const int g = std::max(2, c.GetLineWidth(v)) + 12;
      occ.push_back({std::min(v->x, v->anc->x) - g, std::min(v->y, v->anc->y) - g,
                     std::max(v->x, v->anc->x) + g, std::max(v->y, v->anc->y) + g});
    }
    if (v->otu || v->compressed) {
      // A square reaching the name's longer dimension in each direction covers it whichever way it
      // is turned.
      const int q = std::max(v->nameWidth, v->nameHeight) + 2 * nameFont;
      occ.push_back({v->x - q, v->y - q, v->x + q, v->y + q});
    }
  }
  if (occ.empty()) return;
  TRect U = occ[0];
  for (const TRect& o : occ) {
    U.Left = std::min(U.Left, o.Left);
    U.Top = std::min(U.Top, o.Top);
    U.Right = std::max(U.Right, o.Right);
    U.Bottom = std::max(U.Bottom, o.Bottom);
  }
  // At least twice the left margin in picture units.
  const int x = std::max(U.Right - w - 24, c.LeftMargin);
  // Every candidate spans the same columns: the boxes that meet them, merged into disjoint row ranges sorted
  // by top, answer each candidate with one binary search.
  const int left = x, right = x + w + 12;
  // Rows 0 to 30, 20 to 50 and 70 to 90 merge into 0 to 50 and 70 to 90. A candidate from 52 to 66
  // then meets the second range first, which begins at 70, and is free.
  std::vector<std::pair<int, int>> rows;
  for (const TRect& o : occ)
    if (o.Left < right && left < o.Right) rows.push_back({o.Top, o.Bottom});
  std::sort(rows.begin(), rows.end());
  std::vector<std::pair<int, int>> merged;
  for (const auto& rr : rows)
    if (!merged.empty() && rr.first <= merged.back().second)
      merged.back().second = std::max(merged.back().second, rr.second);
    else
      merged.push_back(rr);
  auto isFree = [&](int top, int bottom) {
    // The first range ending below the candidate's top is the only one that can meet it.
    auto it = std::upper_bound(merged.begin(), merged.end(), top,
                               [](int y, const std::pair<int, int>& m) { return y < m.second; });
    return it == merged.end() || it->first >= bottom;
  };
  const int mid = (U.Top + U.Bottom) / 2, half = (U.Bottom - U.Top) / 2;
  // Used when no gap is found: below everything drawn.
  int chosenY = U.Bottom + t + 12;
  // Tries the middle, then 8 below and 8 above, then 16, until half the tree's height is used up.
  for (int off = 0; off <= half; off += 8) {
    bool found = false;
    for (int sign : {1, -1}) {
      if (off == 0 && sign < 0) continue;
      const int y = mid + sign * off;
      // The span of tick marks and text, with 12 units of air above and below.
      if (isFree(y - 4 - 12, y + 4 + t + 12)) {
        chosenY = y;
        found = true;
        break;
      }
    }
    if (found) break;
  }
  const int bx = x + (w - L) / 2;
  Line(At(bx, chosenY), At(bx + L, chosenY));
  Line(At(bx, chosenY - 4), At(bx, chosenY + 4));
  Line(At(bx + L, chosenY - 4), At(bx + L, chosenY + 4));
  Text(At(x + (w - s.TextWidth(text)) / 2, chosenY + 6), text);
  c.ScaleHeight = 4 + t + 12 + 4 + 12;
}

void TPainter::DrawCircleScale() {
  if (c.TopologyOnly || !c.ShowScale || c.ScaleTick == 0 || !c.Root) return;
  // The layout puts the tips at Radius and the root at CenterMargin percent of it.
  const double rOut = c.Radius, rIn = c.Radius * c.CenterMargin() / 100.0;
  // StartAngle 0 points up and 3 points right, so 12 make a full clockwise turn. phi runs along
  // the scale, and side at a right angle to it, away from the first tip.
  const double phi = (0.5 - c.StartAngle / 6.0) * kPi, side = phi + kPi / 2;
  s.Pen = {c.ScalePen.Color, c.ScalePen.Width, psSolid};
  s.Cap = pcSquare;
  UseFont(c.ScaleFont);
  const auto dot = c.ScaleText.find('.');
  // Takes the precision from the scale's own text: 0.05 gives 2 decimals.
  const int decimals = dot == std::string::npos ? 0 : static_cast<int>(c.ScaleText.size() - dot - 1);
  // Follows des1 down to the first tip; the scale is laid beside it, off the tree.
  const TNode* t = c.Root;
  while (!t->otu && !t->compressed && t->des1) t = t->des1;
  if (t->compressed && !t->otu) t = t->des1;
  const int h = FH(c.OTUFont);
  const int off = t->hidden ? R(1.5 * h) : h, e = FH(c.ScaleFont);
  auto label = [&](double v) {
    return FloatToStrF(v, static_cast<TFloatFormat>(c.NumberFormat), 15, decimals);
  };
  // With heights as times the scale covers the whole radius, like the axis of the traditional
  // layout; otherwise it is a single bar of one tick.
  if (c.HeightsAreTimes) {
    auto onRay = [&](double r, double k) {
      return Pic(c.OriginX + R(r * std::cos(phi) + k * std::cos(side)) + c.LeftMargin,
                 c.OriginY + c.TopMargin - R(r * std::sin(phi) + k * std::sin(side)));
    };
    const double rEnd = c.isRooted && c.ShowRoot ? rIn - 0.1 * c.Radius : rIn;
    Line(onRay(rOut, off), onRay(rEnd, off));
    const int steps = c.MaxDistance > 0 ? static_cast<int>(Trunc(c.MaxDistance / c.ScaleTick)) : 0;
    for (int i = 0; i <= steps; ++i) {
      // Distance 0 lies on the outer circle. With radii of 300 and 30 and a tick a quarter of the
      // largest distance, the first tick falls at 232.5.
      const double ri = rOut - (rOut - rIn) * i * c.ScaleTick / c.MaxDistance;
      Line(onRay(ri, off + e), onRay(ri, off));
      const double m = c.MinorScaleTick;
      if (m > 0 && m < c.ScaleTick)
        for (int j = 1; j <= static_cast<int>(Trunc(c.ScaleTick / m)); ++j) {
          const double v = i * c.ScaleTick + j * m;
          if (v > c.MaxDistance) break;
          const double r = rOut - v * (rOut - rIn) / c.MaxDistance;
          Line(onRay(r, off + 2.0 * e / 3), onRay(r, off));
        }
      const std::string text = label(i * c.ScaleTick);
      const P at =
          std::sin(phi) < 0 ? onRay(ri + e, 1.5 * e + off) : onRay(ri - e, 1.5 * e + off + s.TextWidth(text));
      Text(at, text);
    }
    return;
  }
  const double L = c.ScaleTick * c.XScale;
  auto Q = [&](double l, double k) {
    return At(t->x - R(l * std::cos(phi) - k * std::cos(side)),
              t->y + R(l * std::sin(phi) - k * std::sin(side)));
  };
  const P a = Q(0, off), b = Q(L, off);
  Line(a, b);
  Line(Q(0, off + e), a);
  Line(b, Q(L, off + e));
  const std::string text = label(c.ScaleTick);
  const int W = s.TextWidth(text), H = s.TextHeight();
  P at = std::sin(phi) < 0 ? Q((L - 2.0 * e) / 2, e / 2.0 + off) : Q((L + 2.0 * e) / 2, e / 2.0 + off + W);
  // On a horizontal or vertical bar the slanted formula would leave the label off centre, so it is
  // centred on the bar directly.
  if (std::fabs(std::fabs(std::cos(phi)) - 1) <= 1e-5)
    at.x = std::min(a.x, b.x) + R((std::abs(b.x - a.x) - W) / 2.0);
  if (std::fabs(std::fabs(std::sin(phi)) - 1) <= 1e-5)
    at.y = std::min(a.y, b.y) + R((std::abs(b.y - a.y) - H) / 2.0);
  Text(at, text);
}

// ---- Focus ----

void TPainter::DrawFocus() {
  // The focus belongs to the screen, so the picture file targets get none.
  if (c.DrawingTarget() != dtBitmap || !c.Ready || c.FocusIndex < 1 || c.FocusIndex > c.GetNoOfNodes())
    return;
  TNode* v = c.Node(c.FocusIndex);
  if (v->hidden) return;
  if (!c.CalibratedNodes.empty() && (c.ShowDivergenceTimes || c.ShowCalibratedNodeMarker))
    DrawCalibrationMarkers();
  s.Brush = {clLime, bsSolid};
  // An inverting mode lets the branch show through the green. It has to be back at copy when the
  // method ends, or the next drawing would invert too.
  s.Mode = pmNotXor;
  const bool dupe = c.IsGeneDups && (v->isGeneDup || v->isSpeciation);
  // Half the width of the focus band: a pen of 4 gives 9, and at a screen scale of 1.5 that grows
  // to 14.
  int cc = c.BranchPen.Width / 2 + 7, penWidth = dupe ? 3 : 1;
  if (std::abs(c.ScreenScale - 1.0) > 1e-12) {
    cc = R(cc * c.ScreenScale);
    penWidth = R(penWidth * c.ScreenScale);
  }
  s.Pen = {clLime, penWidth, psSolid};
  const P n = At(v);
  if (c.NodeFocused) {
    const P pts[4] = {{n.x, n.y - cc - 1}, {n.x + cc + 1, n.y}, {n.x, n.y + cc + 1}, {n.x - cc - 1, n.y}};
    r.Polygon(pts, 3);
  } else if (c.BranchFocused) {
    auto rect = [&](P a, P b) {
      const P pts[4] = {{a.x, a.y}, {b.x, a.y}, {b.x, b.y}, {a.x, b.y}};
      r.Polygon(pts, 3);
    };
    // The band of the straight style; theta gives the offsets when the two ends coincide.
    auto band = [&](P a, P b, double theta = std::nan("")) {
      // A rectangle along the line, cc wide on each side and cc longer at each end. From (0, 0) to
      // (100, 0) with cc = 9 the corners are (-9, -9), (-9, 9), (109, 9) and (109, -9).
      const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
      // Two equal ends have no direction; without a theta to supply one, a square around the point
      // is drawn.
      if (len <= 0 && std::isnan(theta)) return rect({a.x - cc, a.y - cc}, {a.x + cc, a.y + cc});
      const int ox = len > 0 ? R(cc * dy / len) : R(cc * std::cos(theta));
      const int oy = len > 0 ? R(cc * dx / len) : R(cc * std::sin(theta));
      const P pts[4] = {{a.x + ox - oy, a.y - oy - ox},
                        {a.x - ox - oy, a.y + oy - ox},
                        {b.x + oy - ox, b.y + oy + ox},
                        {b.x + ox + oy, b.y + ox - oy}};
      r.Polygon(pts, 3);
    };
    if ((v == c.Root || !v->anc) && c.TreeStyle() == tsCircle) {
      const int cx = c.OriginX, cy = c.OriginY;
      if (c.isRooted && c.ShowRoot) {
        // Around the 100-unit root branch as DrawRootBranch draws it.
        band({n.x - R(100 * std::cos(v->angle)), n.y + R(100 * std::sin(v->angle))}, n, v->angle);
      } else if (v->des1 && v->des2) {
        const double a1 = v->des1->angle, a2 = v->des2->angle;
        const int start = R(a1 * 16 * 180 / kPi), sweep = R(a2 * 16 * 180 / kPi) - start;
        // The root's two arcs are outlined by one arc outside and one inside, and short radial
        // lines close the ends.
        for (int sign : {1, -1}) {
          const int rad = R(v->radius) + sign * cc;
          const P lt = At(cx - rad, cy - rad), rb = At(cx + rad, cy + rad);
          r.Arc(lt.x, lt.y, rb.x, rb.y, start, sweep);
        }
        for (double a : {a1, a2}) {
          const double co = std::cos(a), si = std::sin(a);
          const int r0 = R(v->radius) - cc, r1 = R(v->radius) + cc;
          const P pts[4] = {
              At(cx + R(r0 * co), cy - R(r0 * si)), At(cx + R(v->radius * co), cy - R(v->radius * si)),
              At(cx + R(v->radius * co), cy - R(v->radius * si)), At(cx + R(r1 * co), cy - R(r1 * si))};
          r.Polyline(pts, 3);
        }
      } else {
        rect({n.x - cc, n.y - cc}, {n.x + cc, n.y + cc});
      }
    } else if (v == c.Root || !v->anc) {
      if (c.isRooted && c.ShowRoot) {
        rect({c.LeftMargin - 25 - cc - d.Scroll.x, n.y - cc}, {n.x + cc, n.y + cc});
      } else if (Traditional() && c.BranchStyle == bsRectangular && v->des1 && v->des2) {
        // The band covers the root's vertical connector, following children that sit at the root's x.
        auto reach = [&](TNode* w, bool first) {
          while (!w->otu && (first ? w->des1 : w->des2) && w->x == v->x) w = first ? w->des1 : w->des2;
          return w;
        };
        const TNode* top = reach(v->des1, true);
        const TNode* bottom = reach(v->des2, false);
        rect({n.x - cc, At(top).y - cc}, {n.x + cc, At(bottom).y + cc});
      } else {
        rect({n.x - cc, n.y - cc}, {n.x + cc, n.y + cc});
      }
    } else if (Traditional() && c.BranchStyle == bsRectangular) {
      const P a = At(v->anc);
      // Covers just the horizontal part of the elbow, at the node's own height.
      rect({a.x - cc, n.y - cc}, {n.x + cc, n.y + cc});
    } else if (Traditional() && c.BranchStyle == bsCurved && std::abs(v->y - v->anc->y) >= cc &&
               v->x - v->anc->x >= cc) {
      // Two copies of the curve moved to either side, closed at both ends.
      const P a = At(v->anc);
      // The shift is at right angles to the straight line between the ends. That length cannot be
      // 0, because the condition above asks for at least cc in both directions.
      const double dx = n.x - a.x, dy = n.y - a.y, len = std::hypot(dx, dy);
      const int ox = R(cc * dy / len), oy = R(cc * dx / len);
      const int steps = std::clamp(static_cast<int>(std::ceil(3.0 * (v->x - v->anc->x) / 25)), 3, 15);
      for (int sideSign : {-1, 1}) {
        std::vector<P> pts = CurvePoints(v, steps);
        for (P& q : pts) q = {q.x + sideSign * ox, q.y - sideSign * oy};
        r.PolyBezier(pts.data(), static_cast<int>(pts.size()) - 1, static_cast<int>(pts.size()), false, true);
      }
      Line({a.x - ox, a.y + oy}, {a.x + ox, a.y - oy});
      Line({n.x - ox, n.y + oy}, {n.x + ox, n.y - oy});
    } else if (c.TreeStyle() == tsCircle) {
      const double co = std::cos(v->angle), si = std::sin(v->angle), dr = v->radius - v->anc->radius;
      // The other end lies on the same ray at the ancestor's radius, not at the ancestor itself,
      // which has a different angle.
      band({n.x - R(co * dr), n.y + R(si * dr)}, n, v->angle);
    } else {
      band(At(v->anc), n);
    }
  }
  s.Mode = pmCopy;
  s.Brush.Style = bsClear;
}

void TPainter::DrawEditFocus() {
  if (c.DrawingTarget() != dtBitmap || !c.Ready || c.FocusIndex < 1 || c.FocusIndex > c.GetNoOfNodes())
    return;
  const TNode* v = c.Node(c.FocusIndex);
  // The root has no elbow to mark.
  if (v->hidden || !v->anc) return;
  // The elbow is the same whatever the branch style.
  const P pts[3] = {At(v->anc->x, v->anc->y), At(v->anc->x, v->y), At(v)};
  s.Brush.Style = bsClear;
  // An inverting line first, then a wide dashed one over it.
  s.Pen = {0x000000, 1, psSolid};
  s.Mode = pmNotCopy;
  r.Polyline(pts, 2);
  s.Pen = {0x000000, 3, psDash};
  s.Mode = pmCopy;
  r.Polyline(pts, 2);
}

}  // namespace

// ---- Entry points ----

void TTreeCustomControl::PaintTree() {
  // The focus and the calibration markers go on top of the finished tree, and the callback runs
  // after everything is drawn.
  if (!Ready || UpdatesLocked || !Visible) return;
  DrawTree();
  if (NodeFocused || BranchFocused) DrawFocus();
  if (!CalibratedNodes.empty() && (ShowDivergenceTimes || ShowCalibratedNodeMarker)) DrawCalibrationMarkers();
  if (OnAfterPaint) OnAfterPaint();
}

void TTreeCustomControl::DrawTree() {
  TTreePaintData& d = Paint();
  // A nested call returns without drawing; the outer one is still using the shared pen, brush and
  // records.
  if (d.Busy || UpdatesLocked || !Ready || !Root) return;
  d.Busy = true;
  try {
    TPainter(*this, d, Renderer()).Redraw();
  } catch (...) {
    // Without this a single failed drawing would block every later one.
    d.Busy = false;
    throw;
  }
  d.Busy = false;
}

void TTreeCustomControl::DrawFocus() {
  TTreePaintData& d = Paint();
  TPainter(*this, d, Renderer()).DrawFocus();
}

void TTreeCustomControl::DrawEditFocus() {
  TTreePaintData& d = Paint();
  TPainter(*this, d, Renderer()).DrawEditFocus();
}

void TTreeCustomControl::DrawScale() {
  TTreePaintData& d = Paint();
  TPainter(*this, d, Renderer()).DrawScale();
}

void TTreeCustomControl::DrawBranchLengths() {
  TTreePaintData& d = Paint();
  // Called from Redraw this runs with collision records on; called on its own they are off, and
  // the labels go to their usual places.
  TPainter(*this, d, Renderer()).DrawBranchLengths();
}

std::vector<std::pair<int, TRect>> TTreeCustomControl::DrawnTimeLabels() {
  // A copy in canvas units, so the scroll position at drawing time is already taken off.
  return Paint().TimeLabels;
}

std::vector<std::pair<int, TRect>> TTreeCustomControl::DrawnCalibrationMarkers() {
  return Paint().CalibrationMarkers;
}

void TTreeCustomControl::DrawCalibrationMarkers() {
  TTreePaintData& d = Paint();
  TPainter(*this, d, Renderer()).DrawCalibrationMarkers();
}

namespace {

// Positions need the painter's rules but draw nothing.
class TMeasureOnlyRenderer : public TAbstractTreeRenderer {
 public:
  using TAbstractTreeRenderer::TAbstractTreeRenderer;
  void TextOut(int, int, const std::string&, int) override {}
  void Polyline(const TRenderPoint*, int) override {}
  void Polygon(const TRenderPoint*, int) override {}
  void RoundRect(const TRect&, bool, int, int) override {}
  void PolyBezier(const TRenderPoint*, int, int, bool, bool) override {}
  void Draw(int, int, const TAttribImage&) override {}
  void Arc(int, int, int, int, int, int) override {}
  void Ellipse(const TRect&) override {}
  void Square(int, int, int, double, bool) override {}
};

}  // namespace

TTreePoint TTreeCustomControl::BranchLengthPosition(int n, int w) {
  TTreePaintData& d = Paint();
  // The label stands where the last drawing put it, so that clicks and edits find it there.
  if (const auto it = d.BLenMoved.find(n); it != d.BLenMoved.end()) return it->second;
  TMeasureOnlyRenderer measure(&d.State);
  return TPainter(*this, d, measure).GetBranchLengthPosition(Node(n), w);
}

// The same number of steps as DrawCurvedBranch, so that these points match the curve on screen.
// The node must have an ancestor.
std::vector<TTreePoint> TTreeCustomControl::BranchCurve(int n) {
  TTreePaintData& d = Paint();
  TNode* v = Node(n);
  const int steps = std::clamp(static_cast<int>(std::ceil((v->x - v->anc->x) / 9.0)), 3, 200);
  TMeasureOnlyRenderer measure(&d.State);
  std::vector<TTreePoint> pts;
  for (const P& p : TPainter(*this, d, measure).CurvePoints(v, steps))
    pts.push_back({static_cast<int32_t>(p.x) + d.Scroll.x, static_cast<int32_t>(p.y) + d.Scroll.y});
  return pts;
}

TTreePoint TTreeCustomControl::NodeLabelPosition(int n) {
  TMeasureOnlyRenderer measure(&Paint().State);
  return TPainter(*this, Paint(), measure).GetNodeLabelPosition(Node(n));
}

// ---- Picture files ----

bool TTreeCustomControl::SaveAsSVG(const std::string& fileName) {
  TTreePaintData& d = Paint();
  // Comes before Renderer, which picks by the current target.
  SetDrawingTarget(dtSvg);
  // Turns culling off, so that nodes outside the view reach the file.
  d.Whole = true;
  d.Scroll = {0, 0};
  auto* svg = dynamic_cast<TSvgTreeRenderer*>(&Renderer());
  // Runs on success and on failure alike. The document is closed here just if it is still open, as
  // after an exception halfway.
  auto restore = [&] {
    d.Whole = false;
    if (svg && svg->Active()) svg->EndDocument();
    d.Target = dtBitmap;
    if (OnInvalidate) OnInvalidate();
  };
  try {
    // Thrown inside the try block, so the target and the whole-picture flag are put back in this
    // case too.
    if (!svg) throw EKestError("no SVG renderer");
    svg->BeginDocument(fileName, PictureWidth * 4, PictureHeight * 4);
    DrawTree();
    // Closed before restore, so that a failure while finishing the file reaches the caller as an
    // exception.
    svg->EndDocument();
  } catch (...) {
    restore();
    throw;
  }
  restore();
  return std::filesystem::exists(fileName);
}

namespace {
bool SaveThroughServices(TTreeCustomControl& c, const std::string& fileName, TTreeImageKind kind) {
  const auto& s = TreePictureServices();
  // The other formats are written by a service installed from outside; without one the call
  // throws, so it cannot be mistaken for a save that returned false.
  if (!s.Save) throw EKestError("picture files need the window layer");
  return s.Save(c, fileName, kind);
}
}  // namespace

bool TTreeCustomControl::SaveAsPNG(const std::string& f) {
  return SaveThroughServices(*this, f, tikPNG);
}
bool TTreeCustomControl::SaveAsTIFF(const std::string& f) {
  return SaveThroughServices(*this, f, tikTIFF);
}
bool TTreeCustomControl::SaveAsBMP(const std::string& f) {
  return SaveThroughServices(*this, f, tikBMP);
}
bool TTreeCustomControl::SaveAsPDF(const std::string& f) {
  return SaveThroughServices(*this, f, tikPDF);
}
bool TTreeCustomControl::SaveAsEMF(const std::string& f) {
  return SaveThroughServices(*this, f, tikEMF);
}
bool TTreeCustomControl::CopyToClipboard() {
  const auto& s = TreePictureServices();
  if (!s.CopyToClipboard) throw EKestError("the clipboard picture needs the window layer");
  return s.CopyToClipboard(*this);
}

}  // namespace kest
