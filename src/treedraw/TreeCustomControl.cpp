/*
 * Turns a binary tree of 2n-1 node records into drawing positions, label measurements and a
 * picture size, as rows, a circle or a radiation. LoadTreeData checks the node pairs and fills the
 * records; PrepareTree then settles the root, sums lengths and heights and applies the attributes;
 * BuildTree goes through Relayout, which places the nodes and afterwards measures the extent. The
 * passes share one remembered parents-first walk (FWalk, FWalkOrder, FWalkLinks, FWalkRoot), and
 * the layouts work on compact copies in walk order that are written back to the records at the
 * end. Node numbers start at 1 with the tips first, while record places and the compact tables
 * start at 0, so node k lies at place k-1. After links, sizes or compression change, heights and
 * attributes have to be worked out again before the next layout reads them.
 */
#include "treedraw/TreeCustomControl.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/KestErrors.h"
#include "core/NumberUtils.h"
#include "core/PascalRtl.h"
#include "core/StringList.h"
#include "data/OtuInfo.h"
#include "tree/TreeData.h"
#include "tree/TreeProcs.h"
#include "treedraw/NodeWalk.h"

namespace kest {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Both children are required: a null pointer, a tip or a record with a link missing gives false,
// so code behind this test may follow des1 and des2 without checking them.
bool IsInternal(const TNode* v) {
  return v && !v->otu && v->des1 && v->des2;
}

// Ends a walk at a tip or at a compressed cluster.
bool IsLeafLike(const TNode* v) {
  // For a null node IsInternal is false, so the result is true and the right side, which would
  // read the node, is not evaluated.
  return !IsInternal(v) || v->compressed;
}

[[gnu::always_inline]] inline int32_t R32(double v) {
  return RoundLayoutUnit(v);
}

template <class Stop>
std::vector<TNode*> PreOrder(TNode* start, Stop stop) {
  // The last argument of WalkNodes picks the order: false lists parents before their children,
  // true children before their parents. The callers count on a node that meets the stop condition
  // still being listed, with nothing below it.
  return WalkNodes(start, stop, false);
}
std::vector<TNode*> PreOrder(TNode* start) {
  return NodesPreOrder(start);
}
template <class Stop>
std::vector<TNode*> PostOrder(TNode* start, Stop stop) {
  return WalkNodes(start, stop, true);
}
std::vector<TNode*> PostOrder(TNode* start) {
  return NodesPostOrder(start);
}

// Per-node results of the layout's walks, indexed by node number, each filled children before parents
// (or parents before children) so that a long run of nodes is crossed once rather than once per node above
// it: walking from every node is quadratic in the depth of a caterpillar.
using TNodeTable = std::vector<TNode*>;

// A walk taken from its end (in place of the standard reverse view, which clang-tidy cannot compile against
// this standard library).
template <typename T>
struct TReversed {
  // Only a reference is held, so the vector has to outlive the view. The loops here pass a named
  // vector or a parameter, not a temporary.
  const std::vector<T>& Items;
  auto begin() const { return Items.rbegin(); }
  auto end() const { return Items.rend(); }
};
template <typename T>
TReversed<T> Reversed(const std::vector<T>& items) {
  return {items};
}

// The tip or compressed node reached down the first children, and down the second, from every node of a
// walk that meets children before their ancestors (a post-order walk, or a pre-order one backwards).
struct TOuterTips {
  // The order of the two members matters: second is initialised as a copy of first, which
  // therefore has to be declared, and so built, before it. The tables are indexed by node number,
  // which starts at 1, so callers pass the number of nodes plus one as the size and place 0 stays
  // unused.
  TNodeTable first, second;
  template <class It>
  TOuterTips(It begin, It end, size_t tableSize) : first(tableSize, nullptr), second(first) {
    for (It it = begin; it != end; ++it) {
      TNode* v = *it;
      const size_t i = static_cast<size_t>(v->index);
      if (IsLeafLike(v)) {
        first[i] = second[i] = v;
      } else {
        // Both children must have been met already, or a null would be copied upwards. With node 5
        // over tip 1 and node 4, and node 4 over tips 2 and 3, first[5] is tip 1 and second[5] is
        // second[4], tip 3.
        first[i] = first[static_cast<size_t>(v->des1->index)];
        second[i] = second[static_cast<size_t>(v->des2->index)];
      }
    }
  }
  TNode* First(const TNode* v) const { return first[static_cast<size_t>(v->index)]; }
  TNode* Second(const TNode* v) const { return second[static_cast<size_t>(v->index)]; }
};

// The kinds of the walk's compact copies.
constexpr uint8_t kWalkOtu = 1, kWalkCompressed = 2, kWalkInternal = 4, kWalkLeafLike = 8;

// On the walk's compact copies, by walk place: the first node down p's child line that is a tip,
// compressed, or whose key exceeds p's; reach holds that node for each inner node already passed (children
// first), and once the line meets a node at p's own key the rest of the walk is that node's.
template <class Arrays, class Key>
size_t PassNotAbove(const Arrays& c, size_t p, const TWorkArray<Key>& key, const TWorkArray<int32_t>& child,
                    TWorkArray<int32_t>& reach) {
  // The node p must not be leaf-like, since the child place of such a node is -1. Say p has key
  // 10: a child with key 12 ends the line at once, one with key 7 is passed to its own child, and
  // one with key 10 hands over the place found for it earlier.
  auto q = static_cast<size_t>(child[p]);
  const Key k = key[p];
  while (!(c.kind[q] & kWalkLeafLike) && key[q] <= k) {
    // Only an equal key lets the stored answer be reused. A node with a smaller key found its own
    // place against that smaller key, which may lie above nodes p still has to pass, so there the
    // line is followed step by step.
    if (key[q] == k) {
      q = static_cast<size_t>(reach[q]);
      break;
    }
    q = static_cast<size_t>(child[q]);
  }
  reach[p] = static_cast<int32_t>(q);
  return q;
}

}  // namespace

int32_t RoundLayoutUnitFar(double v) {
  const double r = std::nearbyint(v);
  // The strict bounds keep the cast inside the range of int32_t. A NaN fails both comparisons and
  // so takes the way through Round, like values that are too large.
  if (r > -2147483648.0 && r < 2147483647.0) return static_cast<int32_t>(r);
  return static_cast<int32_t>(Round(v));
}

// Rounds a positive, finite tick to 1, 2, 5 or 10 times a power of ten; zero or a negative value
// has no usable logarithm, so callers test for it first. For 0.034, k is -2, p is 0.01 and m is
// 3.4, which gives 0.05; 0.017 has m 1.7 and gives 0.02; 7.6 gives 10.
double RoundScaleTick(double t) {
  const int k = static_cast<int>(std::floor(std::log10(t)));
  const double p = std::pow(10.0, k);
  const double m = t / p;
  // This test has to come first, because a mantissa of 7.5 or more would also pass the next one
  // and be cut down to 5 instead of going up to the next power of ten.
  if (Trunc(m + 0.5) >= 8) return std::pow(10.0, k + 1);
  if (Trunc(m) >= 3) return 5 * p;
  if (Trunc(m) == 2 || Trunc(m + 0.5) == 2) return 2 * p;
  return p;
}

std::string FormatMinDecimals(double value, int minDecimals) {
  // The request is held between 2 and 8 decimals, so a setting of 1 acts as 2, and the upper limit
  // matches the 8 decimals the number is first written with. Zeros are then taken from the end:
  // 0.125 with a minimum of 2 goes from 0.12500000 to 0.125, and 0.05 stays at 0.05.
  minDecimals = std::clamp(minDecimals, 2, 8);
  std::string s = FloatToStrF(value, ffFixed, 18, 8);
  const std::size_t dot = s.find('.');
  if (dot == std::string::npos) return s + ".00";
  while (s.size() - dot - 1 > static_cast<std::size_t>(minDecimals) && s.back() == '0') s.pop_back();
  return s;
}

TTreeCustomControl::TTreeCustomControl(uint8_t boxKind, ITreeCanvas* canvas) : BoxKind(boxKind) {
  if (canvas) {
    // A canvas passed in is borrowed, so it must live as long as the control. Without one the
    // control makes and owns a fixed-metric canvas, which lets a tree be laid out without a
    // window.
    FCanvas = canvas;
  } else {
    FOwnCanvas = std::make_unique<TFixedMetricCanvas>();
    FCanvas = FOwnCanvas.get();
  }
  // Kinds 2 and 4 start with one decimal and the other kinds up to 4 with two; a higher kind keeps
  // the default of the member.
  if (boxKind == 2 || boxKind == 4)
    ScaleDecimals = 1;
  else if (boxKind <= 4)
    ScaleDecimals = 2;
  // A row is six font heights, so the fixed-metric canvas with its height of 12 gives rows of 72
  // layout units. These units are finer than those of the picture size, which is the extent
  // divided by 4.
  FPixelsPerOTU = 6 * FCanvas->FontHeight(FCanvas->Font());
  // Entry 0 is the base attribute. GetNodeAttrib falls back on it and the lines below read it, so
  // the list must never become empty; that is why the loops that delete attributes stop at one
  // entry.
  FAttribList.Add(std::make_unique<TNodeAttrib>());
  BranchPen = FAttribList.Items(0)->LinePen;
  BranchBrush = FAttribList.Items(0)->Brush;
  DefaultHighlightColor = 16711680;
}

TTreeCustomControl::~TTreeCustomControl() = default;

int TTreeCustomControl::TextWidth(const TTreeFont& f, const std::string& s) {
  // The canvas is left holding this font. Code that remembers which font the canvas has must treat
  // it as unknown after calling this, as the measuring passes further down do.
  FCanvas->SetFont(f);
  return FCanvas->TextWidth(s);
}

// ---- Records ----

// Copied from one made record: the copy is a few wide stores, where making each record anew clears it with
// a string instruction that costs more than the record's writes.
const TNode& TTreeCustomControl::BlankRecord() {
  static const TNode made;
  return made;
}

void TTreeCustomControl::InitTree() {
  // Needs FNoOfOTUs to be set and, when FLoadSource is given, the links that ReadNodePairs left in
  // FWalkLinks. Without a source the records are only made and numbered, with no links or values.
  InvalidateHitIndex();
  const TLoadSource* src = FLoadSource;
  const TTreeData* tree = src ? src->tree : nullptr;
  const int n = FNoOfOTUs;
  // A binary tree with n tips has n-1 inner nodes: 5 tips give 9 records, the tips at places 0 to
  // 4 and the inner nodes at 5 to 8. With no tips the formula would give -1, hence the lower
  // bound.
  const size_t count = static_cast<size_t>(std::max(0, 2 * n - 1));
  // Each record is made, numbered and filled in one visit. Links point into the reserved storage, so they
  // may name records not made yet.
  FNodes.clear();
  // The new records may take the same memory as the old ones, so an old root pointer could equal
  // the new root and make the old order pass for a current one. Forgetting it forces a new walk.
  FWalkRoot = nullptr;
  // The room is reserved before any link is made, because the links are plain addresses computed
  // from the first record. If the vector grew later, its records would move and every link made so
  // far would point to freed memory.
  FNodes.reserve(count);
  FInputNames.assign(static_cast<size_t>(std::max(0, n)), std::string());
  TNode* const base = FNodes.data();
  const TNode& blank = BlankRecord();
  // When FRecordsLater is set the loop does not run at all and the records stay unmade.
  for (size_t i = 0; i < count && !FRecordsLater; ++i) {
    TNode& v = MakeRecord(blank);
    if (!tree) continue;
    const int32_t j = static_cast<int32_t>(i);
    if (src->anc[i] >= 0) v.anc = base + src->anc[i];
    if (v.otu) {
      // A list of names shorter than the number of tips is accepted: the tips beyond its end keep
      // an empty name, here and in FInputNames, which holds the names as they were loaded.
      if (i < src->names.size()) v.name = FInputNames[i] = src->names[i];
      v.outgroup = tree->GetIsOutgroupMember(j);
    } else {
      const int32_t* c = FWalkLinks.data() + 2 * i;
      v.des1 = base + c[0];
      v.des2 = base + c[1];
      // Labels and coverage are counted from the first inner node. With 5 tips the record at place
      // 5 takes entry 0.
      v.name = tree->GetInternalNodeLbl(j - n);
      v.dataCoverage = tree->GetDataCoverage(j - n);
    }
    // Branch values are read for places 0 to 2n-3, so for 5 tips at places 0 to 7. The root has no
    // branch above it and keeps the blank values.
    if (j == src->root || j > 2 * n - 3) continue;
    if (tree->isBLen()) v.blen = tree->GetBLen(j);
    if (tree->isSE()) v.se = tree->GetSE(j);
    v.statsValue = tree->GetStats(j);
    if (tree->HasMeanBcl()) v.meanConfidence = tree->GetMeanBcl(j);
    if (tree->HasStdDev()) v.stdDev = tree->GetStdDev(j);
  }
  Root = nullptr;
  while (FAttribList.Count() > 1) FAttribList.Delete(FAttribList.Count() - 1);
}

void TTreeCustomControl::ClearTree() {
  // With no tips loaded, nothing is touched, not even the focus or the flags.
  if (FNoOfOTUs == 0) return;
  InvalidateHitIndex();
  FNodes.clear();
  FWalkRoot = nullptr;
  Root = nullptr;
  while (FAttribList.Count() > 1) FAttribList.Delete(FAttribList.Count() - 1);
  ClearFocus();
  isValue = isValue2 = isStats = isSE = isRooted = false;
  FNoOfOTUs = 0;
  MaxStats = Value = Value2 = FBLenScale = SBL = ScaleTick = ScaleTickStep = 0;
  TimeTick = TimeTickStep = TimeFactor = 0;
  ScaleText.clear();
  TimeText.clear();
  Ready = false;
}

void TTreeCustomControl::ClearTreeIfAny() {
  if (FNoOfOTUs > 0) ClearTree();
}

// The links are checked and walked on compact arrays first, so that each record is then made and filled in
// one visit: a large tree's records do not stay in the cache between two passes.
bool TTreeCustomControl::ReadNodePairs(const TTreeData& tree, std::vector<int32_t>& anc,
                                       int32_t& root) const {
  // Decides whether the pairs form one binary tree over all the nodes, and leaves its links,
  // ancestors and parents-first order in compact arrays. With 3 tips and the pairs (0,1) and
  // (3,2), nodes 0 and 1 get ancestor 3, nodes 3 and 2 get ancestor 4, the root is 4 and the order
  // is 4, 3, 0, 1, 2.
  const int n = tree.NoOfOTUs();
  const int32_t count = std::max(0, 2 * n - 1);
  std::vector<int32_t>& links = FWalkLinks;
  FWalkRoot = nullptr;
  anc.assign(static_cast<size_t>(count), -1);
  links.assign(2 * static_cast<size_t>(count), -1);
  bool formsTree = true;
  for (int k = 0; k < n - 1 && formsTree; ++k) {
    const TNodeInfo p = tree.GetNode(k);
    const int32_t self = n + k;
    // Each child must be in range, differ from its sibling and from its parent, and have no parent
    // yet. The range tests stand before the ancestor lookups because those use the child numbers
    // as indices.
    formsTree = p.des1 >= 0 && p.des2 >= 0 && p.des1 < count && p.des2 < count && p.des1 != p.des2 &&
                anc[static_cast<size_t>(p.des1)] < 0 && anc[static_cast<size_t>(p.des2)] < 0 &&
                p.des1 != self && p.des2 != self;
    if (!formsTree) break;
    anc[static_cast<size_t>(p.des1)] = anc[static_cast<size_t>(p.des2)] = self;
    links[2 * static_cast<size_t>(self)] = p.des1;
    links[2 * static_cast<size_t>(self) + 1] = p.des2;
  }
  root = -1;
  // The root is the inner node without a parent that has the highest place; a second one shows up
  // in the count at the end. A single tip has no inner node, so the root stays -1 and the result
  // is false.
  for (int32_t i = count - 1; formsTree && i >= n; --i)
    if (anc[static_cast<size_t>(i)] < 0) {
      root = i;
      break;
    }
  std::vector<int32_t>& order = FWalkOrder;
  order.clear();
  if (root >= 0) {
    // Pre-order, first child first; a node is met at most once in a tree.
    order.reserve(static_cast<size_t>(count));
    std::vector<int32_t> stack{root};
    while (!stack.empty() && order.size() < static_cast<size_t>(count)) {
      const int32_t i = stack.back();
      stack.pop_back();
      order.push_back(i);
      if (links[2 * static_cast<size_t>(i)] < 0) continue;
      // The second child is pushed first so that the first one is taken off the stack next, which
      // gives the order in which the tips are drawn from top to bottom.
      stack.push_back(links[2 * static_cast<size_t>(i) + 1]);
      stack.push_back(links[2 * static_cast<size_t>(i)]);
    }
  }
  // The tests on single pairs do not see two inner nodes that name each other as children, apart
  // from the rest. Such a ring is not reached from the root, so the order comes out shorter than
  // the number of nodes and the pairs are refused.
  return root >= 0 && order.size() == static_cast<size_t>(count);
}

void TTreeCustomControl::LoadTreeData(const TTreeData& tree, const std::vector<std::string>& names) {
  ClearTreeIfAny();
  FNoOfOTUs = tree.NoOfOTUs();
  std::vector<int32_t> anc;
  int32_t root = -1;
  const bool formsTree = ReadNodePairs(tree, anc, root);
  const std::vector<int32_t>& order = FWalkOrder;
  const TLoadSource source{&tree, names, anc, root};
  {
    // The source is a local object, so the member pointing at it is cleared on the way out of this
    // block, also when InitTree throws. A pointer left behind would refer to a dead stack frame.
    struct TForget {
      const TLoadSource*& p;
      ~TForget() { p = nullptr; }
    } forget{FLoadSource};
    // With pairs that form no tree, InitTree runs without a source, so the records get neither
    // links nor values and Root is null when the exception below is thrown.
    FLoadSource = formsTree ? &source : nullptr;
    InitTree();
  }
  if (!formsTree) throw EKestError("Application Error: the tree's node pairs do not form a tree");
  // The walk holds places from 0 and Node takes numbers from 1, hence the added 1 here and in the
  // loop below.
  Root = Node(root + 1);
  FWalk.resize(order.size());
  for (size_t j = 0; j < order.size(); ++j) FWalk[j] = Node(order[j] + 1);
  // The pairs' walk is the walk of the records' links.
  FWalkRoot = Root;
  isSE = tree.isSE();
  isStats = tree.isStats();
  // A tree without branch lengths is shown by its topology whatever the setting says.
  TopologyOnly = !tree.isBLen() || ShowTopologyOnly();
  Value = tree.Value();
  Value2 = tree.Value2();
  Ready = true;
}

void TTreeCustomControl::MoveRootToLast() {
  TNode* last = Node(2 * FNoOfOTUs - 1);
  TNode* old = Root;
  // When the root already is the last record nothing changes, and isRooted keeps its value; it is
  // set only where records are really exchanged.
  if (old == last) return;
  // The two records exchange their places; links between them map onto each other.
  auto m = [&](TNode* v) { return v == old ? last : v == last ? old : v; };
  // All six links are copied before any is written, since each record's new links come from the
  // old ones of the other. If last was a child of old, the mapping turns that link into one to
  // old, so the two end up as parent and child the other way round.
  TNode* const oldLinks[3] = {old->anc, old->des1, old->des2};
  TNode* const lastLinks[3] = {last->anc, last->des1, last->des2};
  last->anc = m(oldLinks[0]);
  last->des1 = m(oldLinks[1]);
  last->des2 = m(oldLinks[2]);
  old->anc = m(lastLinks[0]);
  old->des1 = m(lastLinks[1]);
  old->des2 = m(lastLinks[2]);
  for (TNode* v : {last, old}) {
    // The children still name the record their parent used to have, so both sets of children are
    // pointed at the new places.
    if (v->des1) v->des1->anc = v;
    if (v->des2) v->des2->anc = v;
  }
  // The node above the old last record still has a link to last and is redirected to old. If that
  // node is the root itself, its links were already mapped above, so it is left out.
  if (TNode* p = old->anc; p && p != last) (p->des1 == last ? p->des1 : p->des2) = old;
  // The branch values go with the position in the tree, not with the record: the record that gives
  // up the root takes over the branch, distances and supports of the node it now stands for.
  std::swap(old->blen, last->blen);
  std::swap(old->se, last->se);
  std::swap(old->stdDev, last->stdDev);
  std::swap(old->outDistance, last->outDistance);
  std::swap(old->downDistance, last->downDistance);
  std::swap(old->statsValue, last->statsValue);
  std::swap(old->stats, last->stats);
  std::swap(old->meanConfidence, last->meanConfidence);
  Root = last;
  isRooted = true;
}

void TTreeCustomControl::ComputeSizesAndHeights() {
  // The sizes have to be there first, because the height of a compressed cluster is worked out
  // from its number of tips.
  ComputeNodeSizes(Root);
  ComputeSubtreeHeights(Root);
}

inline void TTreeCustomControl::SetSupport(TNode& v, bool last, const TSupportRule& r) const {
  // The last record and the root each need their own permission. A record that is both gets a
  // support only if both flags allow it.
  if ((last && !r.lastSet) || (&v == Root && !r.rootSet)) return;
  // A support is turned into per cent of the maximum: 437 out of 500 gives 87.4 and is stored as
  // 87. With a maximum of 0 the value is taken as it stands, and a negative one becomes -1 unless
  // the rule keeps negatives. The tiny addition lifts values that fell just short of a half.
  v.stats = v.statsValue < -1e-13 && !r.negativeKept
                ? -1
                : R32((r.max != 0 ? v.statsValue * 100 / r.max : v.statsValue) + 1e-12);
}

// The walk's links and the few fields the lengths need are read in one pass over the records as stored
// (or, with reread, only those records' links and lengths: the rest are as the last walk read them), and the
// passes along the walk run on those compact copies, which WriteWalkLengths writes back; each
// does what several separate passes would: sizes, down heights and heights from below on the way up, then up
// heights and heights from above on the way down, gathering the longest path to a tip, the shortest branch,
// any outgroup tip and the last node a midpoint root may sit above. The heights (when asked) are
// those of plain lengths (no average heights, no heights function).
TTreeCustomControl::TWalkSums TTreeCustomControl::WalkWithLengths(bool total, bool heights,
                                                                  const std::vector<int32_t>* reread,
                                                                  const TSupportRule* supports) {
  TWalkSums sums;
  const size_t count = FNodes.size();
  const std::vector<int32_t>& order = FWalkOrder;
  TNode* const nodes = FNodes.data();
  TLengthArrays& w = FLengthArrays;
  const size_t tips = (count + 1) / 2;
  // Links as the last walk found them (from the same root) give its order again, without walking.
  bool same = !reread && FWalkRoot == Root && FWalkLinks.size() == 2 * count && FWalkOrder.size() == count;
  // In this mode the tables of the last walk are kept and only the listed records are read again.
  // Tips have no links to read, so for them just the branch length is refreshed.
  if (reread) {
    for (const int32_t j : *reread) {
      const auto i = static_cast<size_t>(j);
      if (i >= tips) ReadWalkLinks(nodes, i, true);
      w.at[i].blen = nodes[i].blen;
    }
  } else {
    w.at.resize(count);
    FWalkLinks.resize(2 * count);
    // Only the tips' outgroup flags are read, which lie further into the record.
    for (size_t i = 0; i < count; ++i) {
      TNode& v = nodes[i];
      if (supports) SetSupport(v, i + 1 == count, *supports);
      if (i < tips) {
        FWalkLinks[2 * i] = FWalkLinks[2 * i + 1] = -1;
        // The flags in met: 1 marks a record the walk reached, 2 a tip, 4 an outgroup tip and 8 a
        // record whose distances are already written. An outgroup tip thus starts with 6.
        // RewalkAfterRootMove borrows 16 and 32 for a while.
        w.at[i].met = static_cast<uint8_t>(v.otu ? (v.outgroup ? 6 : 2) : 0);
      } else {
        same &= ReadWalkLinks(nodes, i, true);
        w.at[i].met = 0;
      }
      w.at[i].blen = v.blen;
      w.at[i].height = v.height;
      w.at[i].size = v.size;
      w.at[i].firstOtu = v.firstOtu;
      w.at[i].anc = -1;
    }
  }
  // Summed in node order (record i is node i + 1); whether the tree has lengths may follow from the sum.
  if (total) {
    SBL = 0;
    // The last record is left out of the sum: that is where the root is put, and it has no branch.
    for (size_t i = 0; i + 1 < count; ++i) SBL += w.at[i].blen;
  }
  // Distances are worked out only when the total was asked for. The later walk after a root move
  // passes false and so leaves the down and out values of the first walk in the table.
  const bool lengths = total && isBranchLength();
  if (same) {
    FWalk.resize(count);
    for (size_t p = 0; p < count; ++p) FWalk[p] = nodes + order[p];
  } else {
    WalkLinks(FWalk);
  }
  const int32_t* links = FWalkLinks.data();
  const int32_t root = order.front();
  // Going backwards through a parents-first order meets children before parents, so sizes, lowest
  // tip numbers, heights and down lengths can be taken straight from the two children.
  for (size_t p = order.size(); p-- > 0;) {
    const auto i = static_cast<size_t>(order[p]);
    w.at[i].met |= 1;
    const int32_t d1 = links[2 * i], d2 = links[2 * i + 1];
    const bool internal = d1 >= 0;
    if (internal) {
      const auto a = static_cast<size_t>(d1), b = static_cast<size_t>(d2);
      w.at[a].anc = w.at[b].anc = static_cast<int32_t>(i);
      w.at[i].size = w.at[a].size + w.at[b].size;
      w.at[i].firstOtu = std::min(w.at[a].firstOtu, w.at[b].firstOtu);
      if (heights) w.at[i].height = std::max(w.at[a].blen + w.at[a].height, w.at[b].blen + w.at[b].height);
    } else if (heights) {
      w.at[i].height = 0;
    }
    // A down length includes the node's own branch: with a branch of 2 above children whose down
    // lengths are 1 and 3, it is 5. The root has no branch and is left out.
    if (lengths && static_cast<int32_t>(i) != root)
      w.at[i].down = internal ? w.at[i].blen + std::max(w.at[static_cast<size_t>(d1)].down,
                                                        w.at[static_cast<size_t>(d2)].down)
                              : w.at[i].blen;
  }
  const auto r = static_cast<size_t>(root);
  const auto r1 = static_cast<size_t>(links[2 * r]), r2 = static_cast<size_t>(links[2 * r + 1]);
  if (lengths) {
    // An out length runs from the lower end of a branch up over it and on to the farthest tip
    // elsewhere. For the root's children that path goes down the sibling: branches 2 and 3 with
    // down lengths 5 and 4 give 2+4=6 and 3+5=8.
    w.at[r1].out = w.at[r1].blen + w.at[r2].down;
    w.at[r2].out = w.at[r2].blen + w.at[r1].down;
  }
  int32_t midpoint = -1;
  for (size_t p = 1; p < order.size(); ++p) {
    const auto q = static_cast<size_t>(order[p]);
    const auto a = static_cast<size_t>(w.at[q].anc);
    // The height from below is replaced by the ancestor's height less the branch, so that all
    // heights are measured from the level of the deepest tip. Under a root of height 5, a tip on a
    // branch of 3 gets height 2, not 0.
    if (heights) w.at[q].height = w.at[a].height - w.at[q].blen;
    if (w.at[q].met & 4) sums.outgroup = true;
    if (!lengths) continue;
    if (a != r) {
      const auto sib =
          static_cast<size_t>(links[2 * a] == static_cast<int32_t>(q) ? links[2 * a + 1] : links[2 * a]);
      const double sibDown = w.at[sib].down;
      // Above the branch the farthest tip lies either beyond the ancestor or down the sibling, so
      // the longer of the two is taken. The ancestor's value must be final, which the
      // parents-first order ensures.
      w.at[q].out = w.at[q].blen + (w.at[a].out > sibDown ? w.at[a].out : sibDown);
    }
    if (w.at[q].met & 2) sums.maxTipPath = std::max(sums.maxTipPath, w.at[q].out);
    sums.minBLen = std::min(sums.minBLen, w.at[q].blen);
    // Both lengths include the branch, so their difference compares what lies below it with what
    // lies above. With branch 4, down 6 and out 9, there is 2 below and 5 above; the difference of
    // 3 is within the branch, so the middle of the 11 long path falls on it. Among several such
    // nodes the highest place wins.
    if (w.at[q].blen - std::fabs(w.at[q].out - w.at[q].down) >= 0 && static_cast<int32_t>(q) > midpoint)
      midpoint = static_cast<int32_t>(q);
  }
  if (midpoint >= 0) sums.midpoint = nodes + midpoint;
  w.root = root;
  return sums;
}

// The clusters off the path keep their sizes, links and lengths; a cluster's height from below plus its
// branch is its down length, which the last walk summed in the same order, so the root's height comes out
// to the bit as a whole walk gives it.
bool TTreeCustomControl::RewalkAfterRootMove(const std::vector<int32_t>& moving) {
  TLengthArrays& w = FLengthArrays;
  const size_t count = FNodes.size();
  TNode* const nodes = FNodes.data();
  const size_t tips = (count + 1) / 2;
  std::vector<int32_t>& order = FWalkOrder;
  // The shortcut is taken only if the tables of the last walk describe this very set of records
  // and the root is still the same record. Otherwise the caller makes a whole walk.
  if (count < 3 || !Root || w.at.size() != count || order.size() != count || FWalkLinks.size() != 2 * count ||
      order.front() != w.root || FWalkRoot != nodes + w.root || Root != nodes + w.root)
    return false;
  constexpr uint8_t kMoving = 16, kBlock = 32;
  // The listed records are the ones whose links or branch may have changed. A subtree that hangs
  // from them, but whose top is not listed, is unchanged inside, so its stretch of the old order
  // can be copied in one piece as a block.
  for (const int32_t j : moving) w.at[static_cast<size_t>(j)].met |= kMoving;
  FWalkStack.resize(std::max(FWalkStack.size(), count));
  int32_t* const start = FWalkStack.data();
  std::vector<int32_t> blocks, path;
  // Where each block starts in the last walk, along the old links of the records that move.
  std::vector<std::pair<int32_t, int32_t>> stack{{w.root, 0}};
  bool fits = true;
  while (!stack.empty() && fits) {
    const auto [i, at] = stack.back();
    stack.pop_back();
    const auto u = static_cast<size_t>(i);
    if (!(w.at[u].met & kMoving)) {
      // The computed start is checked against the old order before it is used, so that sizes and
      // links that do not agree lead to a refusal and not to a wrong copy.
      fits = at >= 0 && static_cast<size_t>(at) < count && order[static_cast<size_t>(at)] == i;
      start[u] = at;
      w.at[u].met |= kBlock;
      blocks.push_back(i);
      continue;
    }
    const int32_t d1 = FWalkLinks[2 * u], d2 = FWalkLinks[2 * u + 1];
    if (d1 < 0) continue;
    // A subtree with s tips has 2s-1 nodes and fills that many places in a row. If a node stands
    // at place 0 and its first child has 3 tips, that child fills places 1 to 5 and the second
    // child starts at place 6. The sizes must still be the old ones here.
    stack.emplace_back(d2, at + 1 + (2 * w.at[static_cast<size_t>(d1)].size - 1));
    stack.emplace_back(d1, at + 1);
  }
  // The new links are read only now, because the loop above needed the old ones to find where each
  // block starts.
  for (const int32_t j : moving) {
    const auto i = static_cast<size_t>(j);
    if (i >= tips) ReadWalkLinks(nodes, i, true);
  }
  // The new walk: the moving records one by one, each block copied whole.
  std::vector<int32_t>& next = FWalkSpare;
  next.resize(count);
  size_t placed = 0;
  stack.assign(1, {w.root, 0});
  while (!stack.empty() && fits) {
    const int32_t i = stack.back().first;
    stack.pop_back();
    const auto u = static_cast<size_t>(i);
    if (!(w.at[u].met & kMoving)) {
      const auto len = static_cast<size_t>(2 * w.at[u].size - 1);
      const auto from = static_cast<size_t>(start[u]);
      // A block without a known start, or one that would run past the end of either order, stops
      // the attempt before anything is copied.
      fits = (w.at[u].met & kBlock) && from + len <= count && placed + len <= count;
      if (!fits) break;
      std::copy_n(order.begin() + static_cast<std::ptrdiff_t>(from), len,
                  next.begin() + static_cast<std::ptrdiff_t>(placed));
      placed += len;
      continue;
    }
    fits = placed < count && path.size() < count;
    if (!fits) break;
    next[placed++] = i;
    path.push_back(i);
    const int32_t d1 = FWalkLinks[2 * u], d2 = FWalkLinks[2 * u + 1];
    if (d1 < 0) continue;
    stack.emplace_back(d2, 0);
    stack.emplace_back(d1, 0);
  }
  // Unless exactly every record was placed, the attempt fails. The old order is untouched at that
  // point, since the new one was built in the spare array.
  fits = fits && placed == count;
  for (const int32_t i : blocks) w.at[static_cast<size_t>(i)].met &= static_cast<uint8_t>(~kBlock);
  if (!fits) {
    // The borrowed flags are taken off before returning, so that the whole walk the caller makes
    // next finds the table as the first walk marked it.
    for (const int32_t j : moving) w.at[static_cast<size_t>(j)].met &= static_cast<uint8_t>(~kMoving);
    return false;
  }
  const int32_t* links = FWalkLinks.data();
  for (const int32_t j : moving) w.at[static_cast<size_t>(j)].blen = nodes[j].blen;
  // Branch plus height from below. A listed node has just had its height worked out; for an
  // unlisted inner node the table already holds the height measured from above, so its down length
  // serves. Adding 0.0 for a tip repeats the sum of the whole walk, down to the sign of a zero.
  auto below = [&](size_t c) {
    return w.at[c].met & kMoving ? w.at[c].blen + w.at[c].height
           : links[2 * c] < 0    ? w.at[c].blen + 0.0
                                 : w.at[c].down;
  };
  // The path holds the listed records in the new parents-first order, so running it backwards
  // gives each of them children that are ready.
  for (size_t p = path.size(); p-- > 0;) {
    const auto i = static_cast<size_t>(path[p]);
    const int32_t d1 = links[2 * i], d2 = links[2 * i + 1];
    if (d1 < 0) {
      w.at[i].height = 0;
      continue;
    }
    const auto a = static_cast<size_t>(d1), b = static_cast<size_t>(d2);
    // The tops of the blocks get their new ancestors here; inside a block the ancestors are still
    // right.
    w.at[a].anc = w.at[b].anc = static_cast<int32_t>(i);
    w.at[i].size = w.at[a].size + w.at[b].size;
    w.at[i].firstOtu = std::min(w.at[a].firstOtu, w.at[b].firstOtu);
    w.at[i].height = std::max(below(a), below(b));
  }
  for (const int32_t j : moving) w.at[static_cast<size_t>(j)].met &= static_cast<uint8_t>(~kMoving);
  order.swap(next);
  FWalk.resize(count);
  FWalk[0] = nodes + order[0];
  for (size_t p = 1; p < count; ++p) {
    const auto q = static_cast<size_t>(order[p]);
    FWalk[p] = nodes + q;
    // The new root height shifts every height below it, so this pass covers all the nodes, the
    // copied blocks included.
    w.at[q].height = w.at[static_cast<size_t>(w.at[q].anc)].height - w.at[q].blen;
  }
  FWalkRoot = Root;
  return true;
}

void TTreeCustomControl::WriteWalkLength(size_t i, bool heights, bool lengths) {
  const TLengthArrays& w = FLengthArrays;
  TNode& v = FNodes[i];
  v.size = w.at[i].size;
  v.firstOtu = w.at[i].firstOtu;
  if (heights) v.height = w.at[i].height;
  // A record marked with 8 had its distances written before the root was moved, and the table
  // still holds the values from before, so they must not be written over it again.
  if (lengths && i != static_cast<size_t>(w.root) && !(w.at[i].met & 8)) {
    v.downDistance = w.at[i].down;
    v.outDistance = w.at[i].out;
  }
}

void TTreeCustomControl::WriteWalkLengths(bool heights, bool lengths, const std::vector<int32_t>* only) {
  TLengthArrays& w = FLengthArrays;
  if (only) {
    for (const int32_t j : *only) {
      WriteWalkLength(static_cast<size_t>(j), heights, lengths);
      w.at[static_cast<size_t>(j)].met |= 8;
    }
    return;
  }
  for (size_t i = 0; i < FNodes.size(); ++i)
    if (w.at[i].met & 1) WriteWalkLength(i, heights, lengths);
}

void TTreeCustomControl::WriteWalkLengths(const TLengthsWrite& write) {
  if (write.due) WriteWalkLengths(write.heights, write.lengths, nullptr);
}

void TTreeCustomControl::PrepareTree() {
  const int n = FNoOfOTUs;
  // With fewer than two tips there is no root with two children, so nothing is prepared.
  if (n < 2 || FNodes.empty()) return;
  Root = nullptr;
  // Searches from the highest number down for an inner node without an ancestor. Without one Root
  // stays null and the method gives up.
  for (int i = 2 * n - 1; i > n; --i)
    if (!Node(i)->anc) {
      Root = Node(i);
      break;
    }
  if (!Root) return;
  // From here on the root is node 2n-1. The later steps count on that when they treat the first
  // 2n-2 nodes as the ones with a branch.
  if (Root != Node(2 * n - 1)) MoveRootToLast();
  // One walk serves every pass until the root moves; the subtree heights wait for the attributes, which
  // may compress clusters.
  std::vector<TNode*>& walk = FWalk;
  // Heights read before they are set here (by the length cut-off) keep their former values.
  const bool plainHeights = !UseAverageHeights && !(NodeHeightFunc && (HeightsAreTimes || GetIsTimes()));
  const bool heightsNow = plainHeights && !HeightsAreTimes && !isLinearized;
  const TSupportRule supportRule = SupportRule();
  const TWalkSums sums = WalkWithLengths(true, heightsNow, nullptr, &supportRule);
  JoinRootSupports();
  const bool moved = !KeepRoot && !isRooted;
  // A root moved to the midpoint changes the links and branches of the records on its way only: those get
  // the first walk's results before the move, which reads them, and the second walk rereads just them, so
  // the other records are written once, with the second walk's sizes and heights and the first's lengths.
  const bool midpointMove = moved && !sums.outgroup && isBranchLength() && plainHeights && heightsNow;
  std::vector<int32_t> moving;
  // The last whole write of the walk's results waits for the attributes' pass over every record, which
  // makes it in the same visit where nothing formats the tree.
  TLengthsWrite pending;
  if (midpointMove) {
    const TLengthArrays& w = FLengthArrays;
    const int32_t r = w.root;
    // The fallback must be the same as in the later call that moves the root. Otherwise the
    // records listed here would not be the ones that change.
    const TNode* target = sums.midpoint ? sums.midpoint : Root->des1;
    // Climbs from the new root's place to the old root, whose two children are added as well. One
    // of them is usually on the path already and then stands twice in the list; that does no harm,
    // because each use of the list only repeats the same writes.
    for (auto i = static_cast<int32_t>(target - FNodes.data()); i != r && i >= 0;
         i = w.at[static_cast<size_t>(i)].anc)
      moving.push_back(i);
    moving.push_back(r);
    moving.push_back(static_cast<int32_t>(Root->des1 - FNodes.data()));
    moving.push_back(static_cast<int32_t>(Root->des2 - FNodes.data()));
    WriteWalkLengths(heightsNow, true, &moving);
  } else if (!moved && heightsNow) {
    pending = {true, true, isBranchLength()};
  } else {
    WriteWalkLengths(heightsNow, isBranchLength(), nullptr);
  }
  if (isBranchLength()) {
    const TLengthArrays& w = FLengthArrays;
    // While the write to the records is still pending their down distances are old, so the table
    // is read instead.
    auto down = [&](const TNode* v) {
      return pending.due ? w.at[static_cast<size_t>(v - FNodes.data())].down : v->downDistance;
    };
    MaxDistance = std::max(down(Root->des1), down(Root->des2));
    const double maxPath = isLinearized ? GetMaxPathLength() : sums.maxTipPath;
    int suggested = 0;
    if (maxPath > 0) {
      const int k = static_cast<int>(std::floor(std::log10(maxPath)));
      // Picks enough decimals to show two digits of a longest path below 1: 0.034 has k -2 and
      // gives 3, 4.2 gives 1, and 25 gives 0. A larger number of decimals that is already set
      // stays.
      suggested = k > 0 ? 0 : 1 - k;
    }
    BLenDecimals = std::max(BLenDecimals, suggested);
    // The default cut-off hides nothing: with negative lengths it starts at the shortest branch.
    if (FBLenCutoff == 0)
      FBLenCutoff = std::min(
          0.0, HeightsAreTimes || isLinearized ? GetMinBranchLength() : std::min(maxPath, sums.minBLen));
  }
  if (isStats) SetStatsOffsetFromFont();
  TopologyOnly = isBranchLength() ? FShowTopologyOnly : true;
  for (int i = 0; i < FAttribList.Count(); ++i) {
    FAttribList.Items(i)->ShowTaxonName = true;
    FAttribList.Items(i)->ShowTaxonMarker = true;
  }
  for (int i = 0; i < FGroupAttribList.Count(); ++i) {
    FGroupAttribList.Items(i)->ShowTaxonName = true;
    FGroupAttribList.Items(i)->ShowTaxonMarker = true;
  }
  FTreeStyle = tsTraditional;
  BranchStyle = bsRectangular;
  if (moved) {
    if (sums.outgroup) {
      // The search for the outgroup's node goes by inTaxaSet, so this flag is refreshed from the
      // outgroup marks first.
      for (int i = 1; i <= n; ++i) Node(i)->inTaxaSet = Node(i)->outgroup;
      TNode* q = FindOutgroupRootNode(Root);
      if (q && q != Root) MoveRootTo(q, true);
    } else if (isBranchLength()) {
      MoveRootTo(sums.midpoint ? sums.midpoint : Root->des1, true);
    }
    if (midpointMove) {
      // If the short way refuses, the whole walk runs on the same tables with just the listed
      // records read again. Both ways leave the distances of the first walk in place, so they are
      // still written with the pending results.
      if (!RewalkAfterRootMove(moving)) WalkWithLengths(false, true, &moving);
      pending = {true, true, true};
    } else if (plainHeights) {
      // The distances were already written before the move, and this walk does not compute any, so
      // only sizes and heights are left to write.
      WalkWithLengths(false, true);
      pending = {true, true, false};
    } else {
      WalkFromRoot(walk, true);
      ComputeNodeSizes(walk);
    }
  }
  const bool heightsWalked = plainHeights && (moved || heightsNow);
  if (!heightsWalked) {
    // The heights below are worked out from the records, which need the sizes of the walk first.
    WriteWalkLengths(pending);
    pending = {};
    ComputeNodeHeights(walk);
  }
  ApplyAttributes(true, pending);
  // The layout waits for the style the caller shows the tree in; the scale is known now.
  SetLengthScale();
  // The tick is a share of the root's height, so it has to wait until ApplyAttributes has made any
  // pending write to the records.
  ComputeScaleTick();
  Ready = true;
}

void TTreeCustomControl::Relayout() {
  InvalidateHitIndex();
  LayOutAndSize();
  // A tick of practically zero means none has been worked out yet; one that is already set is
  // kept.
  if (CanShowScale() && ShowScale && ScaleTick < 1e-13) ComputeScaleTick();
}

void TTreeCustomControl::BuildTree() {
  if (!Ready) return;
  if (!NoProgress && OnBuildStart) OnBuildStart();
  struct TDone {
    TTreeCustomControl& c;
    // The closing calls sit in a destructor so that a layout that throws still ends the progress
    // display and asks for a repaint.
    ~TDone() {
      if (!c.NoProgress && c.OnBuildDone) c.OnBuildDone();
      if (c.OnInvalidate) c.OnInvalidate();
    }
  } done{*this};
  // The progress step is about a hundredth of the nodes: 500 tips give 999 nodes and a step of 10.
  // It is at least 1, because the step is used as a divisor and as a loop increment.
  ProgressStep = std::max<int32_t>(1, R32((2.0 * FNoOfOTUs - 1) / 100));
  Relayout();
  if (!NoProgress && OnDrawingState) OnDrawingState(0);
}

void TTreeCustomControl::GetTreeData(TTreeData& tree, bool inTimeUnits) {
  const int n = FNoOfOTUs;
  if (tree.NoOfOTUs() != n) tree.SetNoOfOTUs(n);
  // The flags are set before the values, since the loop further down asks the tree itself which
  // values it holds.
  tree.SetIsBLen(isBranchLength());
  tree.SetIsSE(HeightsAreTimes ? false : isSE);
  tree.SetIsStats(isStats);
  for (int k = n + 1; k <= 2 * n - 1; ++k) {
    const TNode* v = Node(k);
    tree.SetNode(k - n - 1, v->des1->index - 1, v->des2->index - 1);
    tree.SetDataCoverage(k - n - 1, v->dataCoverage);
  }
  for (int i = 1; i <= n; ++i) tree.SetIsOutgroupMember(i - 1, Node(i)->outgroup);
  for (int i = 1; i <= 2 * n - 2; ++i) {
    const TNode* v = Node(i);
    if (tree.isBLen()) {
      // When the heights are times, a branch is the difference of the two heights and not the
      // stored length. The loop stops before node 2n-1, the root, which has no branch.
      double b = HeightsAreTimes && v->anc ? v->anc->height - v->height : v->blen;
      if (inTimeUnits) b *= TimeFactor;
      tree.SetBLen(i - 1, b);
    }
    if (tree.isSE()) tree.SetSE(i - 1, v->se);
    if (tree.isStats()) tree.SetStats(i - 1, v->statsValue);
  }
}

void TTreeCustomControl::GetTreeDataAndNames(TTreeData& tree, std::vector<std::string>& names,
                                             bool inTimeUnits) {
  names.clear();
  // The names are gathered in tip order without the outgroup, so that they match the tips left
  // after the outgroup is removed from the tree below.
  for (int i = 1; i <= FNoOfOTUs; ++i)
    if (!Node(i)->outgroup) names.push_back(Node(i)->name);
  GetTreeData(tree, inTimeUnits);
  tree.RemoveOutgroupMembers();
}

void TTreeCustomControl::AssignTreeAttrib(const TTreeCustomControl& s) {
  // Two trees with lengths are brought to the same scale, so that equal branches look equally
  // long; if either has none, only the width can be matched.
  if (isBranchLength() && s.isBranchLength())
    SetBLenScale(s.BLenScale());
  else
    SetTreeWidth(s.TreeWidth());
  SetPixelsPerOTU(s.PixelsPerOTU());
  Radius = s.Radius;
  StartAngle = s.StartAngle;
  FCenterMargin = s.FCenterMargin;
  FBLenCutoff = s.FBLenCutoff;
  FStatsCutoff = s.FStatsCutoff;
  CondenseValue = s.CondenseValue;
  StatsOffset = s.StatsOffset;
  TimesOffset = s.TimesOffset;
  SetShowOTUName(s.ShowOTUName());
  AllowClickLabels = s.AllowClickLabels;
  SetShowOTUMarker(s.ShowOTUMarker());
  FShowBLen = s.FShowBLen;
  FShowStats = s.FShowStats;
  ShowDivergenceTimes = s.ShowDivergenceTimes;
  FShowNodeIds = s.FShowNodeIds;
  ShowScale = s.ShowScale;
  ShowTimeScale = s.ShowTimeScale;
  ShowSamplingTimeScale = s.ShowSamplingTimeScale;
  FShowCharState = s.FShowCharState;
  OTUFont = s.OTUFont;
  StatsFont = s.StatsFont;
  BLenFont = s.BLenFont;
  TimesFont = s.TimesFont;
  CharStateFont = s.CharStateFont;
  ScaleFont = s.ScaleFont;
  BranchPen = s.BranchPen;
  ScalePen = s.ScalePen;
  isLinearized = s.isLinearized;
  NodeHeightFunc = s.NodeHeightFunc;
  // This comes before the condensed setting because switching topology-only off also clears
  // isCondensed, which would undo a value copied earlier.
  SetShowTopologyOnly(s.FShowTopologyOnly);
  SetIsCondensed(s.isCondensed);
  FTreeStyle = s.FTreeStyle;
  BranchStyle = s.BranchStyle;
  HorzTaxonName = s.HorzTaxonName;
  AlignCaption = s.AlignCaption;
  FillSubtreeDelta = s.FillSubtreeDelta;
  UseGroupAttribs = s.UseGroupAttribs;
  UseSubtreeAttribs = s.UseSubtreeAttribs;
  // The copied fonts and options change what the labels measure, so the attributes are applied
  // before the layout that reads those measurements.
  ApplyNodeAttributes();
  BuildTree();
}

void TTreeCustomControl::ComputeSubtreeHeights(TNode* node) {
  if (!Ready || !node) return;
  std::vector<TNode*> below;
  // From the root the remembered walk can serve; any other start needs a walk of its own. Neither
  // enters compressed clusters, whose height depends on their size alone.
  if (node == Root)
    WalkFromRoot(below, false);
  else
    below = PreOrder(node, [](TNode* v) { return v->compressed; });
  for (TNode* v : Reversed(below)) {
    if (v->otu)
      v->subtreeHeight = FPixelsPerOTU;
    else if (v->compressed)
      v->subtreeHeight = std::max(FPixelsPerGroupMember * v->size, FPixelsPerOTU);
    else if (IsInternal(v))
      v->subtreeHeight = v->des1->subtreeHeight + v->des2->subtreeHeight;
  }
}

int32_t TTreeCustomControl::GetTreeHeight() const {
  return Root ? Root->subtreeHeight / 4 : 0;
}

int32_t TTreeCustomControl::GetNoOfVisibleTips() const {
  // Tips inside a compressed cluster are not counted; the cluster itself counts as one.
  std::vector<TNode*> shown;
  WalkFromRoot(shown, false);
  return static_cast<int32_t>(std::count_if(shown.begin(), shown.end(), IsLeafLike));
}

double TTreeCustomControl::GetMaxPathLength() const {
  // In a linearized tree all tips are level, so the longest path goes from a tip up to the root
  // and down again. Otherwise it is the largest out distance of a tip, as stored in the records.
  if (isLinearized && Root && Root->height > 1e-13) return 2 * Root->height;
  if (!isBranchLength()) return 0;
  double m = 0;
  for (int i = 1; i <= FNoOfOTUs; ++i) m = std::max(m, Node(i)->outDistance);
  return m;
}

double TTreeCustomControl::GetMinBranchLength() const {
  if (!isBranchLength()) return 0;
  // The search starts from the longest path, which no non-negative branch exceeds, and can end
  // below zero when the tree has negative branches.
  double m = GetMaxPathLength();
  for (int i = 1; i <= 2 * FNoOfOTUs - 1; ++i) {
    const TNode* v = Node(i);
    if (v == Root || !v->anc) continue;
    const double b = (HeightsAreTimes || isLinearized) ? v->anc->height - v->height : v->blen;
    m = std::min(m, b);
  }
  return m;
}

int32_t TTreeCustomControl::GetSuggestedBLenDecimals() const {
  const double m = GetMaxPathLength();
  if (m <= 0) return 0;
  const int k = static_cast<int>(std::floor(std::log10(m)));
  return k > 0 ? 0 : 1 - k;
}

void TTreeCustomControl::SetTaxonName(int n, const std::string& text) {
  InvalidateHitIndex();
  NamesAreChanged = true;
  TNode* v = Node(n);
  v->name = text;
  v->nameWidth = TextWidth(OTUFont, text);
}

void TTreeCustomControl::SetBranchLength(int n, double value) {
  Node(n)->blen = value;
  SetChildHeights(Root);
}

std::string TTreeCustomControl::GetOTUName(int n) const {
  // Number 0 stands for the focused node and gives an empty name when nothing is focused.
  if (n == 0) return FocusIndex > 0 ? Node(FocusIndex)->name : std::string();
  return Node(n)->name;
}

int TTreeCustomControl::IndexOfOTUName(const std::string& text) const {
  // The comparison is exact, and of several tips with the same name the one with the lowest number
  // is found. The result is -1 when there is none.
  for (int i = 1; i <= FNoOfOTUs; ++i)
    if (Node(i)->name == text) return i;
  return -1;
}

std::string TTreeCustomControl::GetNodeName(int n) const {
  return n >= 1 && n <= FNoOfOTUs ? Node(n)->name : std::string();
}

void TTreeCustomControl::SetInternalNodeLabel(int n, const std::string& text) {
  if (Ready && n > FNoOfOTUs && n <= 2 * FNoOfOTUs - 1) Node(n)->name = text;
}

std::string TTreeCustomControl::GetClusterText(int n) const {
  if (n <= 0 || n > GetNoOfNodes() || !IsInternal(Node(n))) return {};
  // A tip child appears by name and an inner child by number, so a node over tip A and node 7
  // reads (A . 7).
  auto part = [](const TNode* c) { return c->otu ? c->name : IntToStr(c->index); };
  return "(" + part(Node(n)->des1) + " . " + part(Node(n)->des2) + ")";
}

std::string TTreeCustomControl::GetClusterNumbers(int n) const {
  if (n <= 0 || n > GetNoOfNodes() || !IsInternal(Node(n))) return {};
  return "(" + IntToStr(Node(n)->des1->index) + " . " + IntToStr(Node(n)->des2->index) + ")";
}

void TTreeCustomControl::GetDesIndices(int n, int& des1, int& des2) const {
  const TNode* v = Node(n);
  des1 = v->des1 ? v->des1->index : 0;
  des2 = v->des2 ? v->des2->index : 0;
}

void TTreeCustomControl::AddTipNames(int n, std::vector<std::string>& list) const {
  if (n < 1 || n > GetNoOfNodes()) return;
  // Names are added to what the list already holds, and the walk has no stop, so tips inside
  // compressed clusters are included.
  for (TNode* v : PreOrder(Node(n)))
    if (v->otu) list.push_back(v->name);
}

int32_t TTreeCustomControl::GetCompressedSize(const TNode* node) const {
  int32_t size = node->size;
  // The climb goes on to the root, so the outermost compressed cluster around the node decides the
  // size, not the nearest one.
  for (const TNode* v = node->anc; v; v = v->anc)
    if (v->compressed) size = v->size;
  return size;
}

void TTreeCustomControl::GetFocusedNodeName(std::string& name, std::string& groupName) const {
  name.clear();
  groupName.clear();
  if (FocusIndex < 1 || FocusIndex > GetNoOfNodes()) return;
  const TNode* v = Node(FocusIndex);
  name = !v->otu && v->name.empty() ? Format("node-%d", v->index) : v->name;
  if (v->groupIndex >= 0 && v->groupIndex < FGroupAttribList.Count())
    groupName = FGroupAttribList.Items(v->groupIndex)->GroupName;
}

std::string TTreeCustomControl::GetSubtreeCaption(int n) const {
  if (n == 0) n = FocusIndex;
  if (n < 1 || n > GetNoOfNodes()) return {};
  const TNode* v = Node(n);
  auto caption = [&](int i) { return i < FAttribList.Count() ? FAttribList.Items(i)->Name : std::string(); };
  if (!v->anc) return {};
  // An inner node has a caption only where its attribute begins, that is where the ancestor has
  // another one. A tip instead takes the caption of the nearest ancestor with a subtree attribute.
  if (!v->otu)
    return v->attribIndex > 0 && v->attribIndex != v->anc->attribIndex ? caption(v->attribIndex) : "";
  for (const TNode* a = v->anc; a; a = a->anc)
    if (a->attribIndex > 0) return caption(a->attribIndex);
  return {};
}

std::string TTreeCustomControl::GetGroupName(int n) const {
  if (!Ready || n < 1 || n > FNoOfOTUs || FGroupAttribList.Count() == 0) return {};
  const int g = Node(n)->groupIndex;
  return g >= 0 && g < FGroupAttribList.Count() ? FGroupAttribList.Items(g)->GroupName : std::string();
}

void TTreeCustomControl::SetTaxonMarker(int n, const TNodeMarker& marker) {
  if (n >= 1 && n <= GetNoOfNodes()) Node(n)->marker = marker;
}

TNodeMarker TTreeCustomControl::GetTaxonMarker(int n) const {
  if (n < 1 || n > GetNoOfNodes()) return {};
  return Node(n)->marker;
}

// ---- Properties ----

void TTreeCustomControl::SetTreeWidth(int32_t w) {
  if (!Ready || w == TreeWidth()) return;
  const int32_t old = FTreeWidth;
  w = std::clamp<int32_t>(w, 80, 32767);
  // The scale follows the width, because SetLengthScale starts from the scale whenever it is set
  // and would otherwise bring back the old width. Going from 400 to 600 turns a scale of 100 into
  // 150.
  if (isBranchLength() && old != 0) FBLenScale = FBLenScale * w / old;
  if (TreeWidth() == TopologyWidth) {
    TopologyWidth = w;
    FTreeWidth = w;
  } else {
    // Where the two widths differ, the topology width keeps its proportion to the tree width.
    if (old != 0) TopologyWidth = R32(static_cast<double>(w) / old * TopologyWidth);
    FTreeWidth = w;
  }
  if (OnTreeResize) OnTreeResize();
}

void TTreeCustomControl::SetBLenScale(double scale) {
  if (!Ready || !isBranchLength() || scale == FBLenScale || scale < 0) return;
  if (FBLenScale == 0) return;  // nothing to rescale from yet
  const double w = scale / FBLenScale * FTreeWidth;
  // A scale that would make the tree wider than 8000 is ignored, before any of the three values
  // has been changed.
  if (w > 8000) return;
  FTreeWidth = R32(w);
  TopologyWidth = R32(scale / FBLenScale * TopologyWidth);
  FBLenScale = scale;
}

void TTreeCustomControl::SetPixelsPerOTU(int32_t p) {
  if (p < 0 || p > 2047 || p == FPixelsPerOTU) return;
  FPixelsPerOTU = p;
  // The stored subtree heights are multiples of the row height and are renewed at once; the
  // positions follow with the next layout.
  if (Root) ComputeSubtreeHeights(Root);
  if (OnTreeResize) OnTreeResize();
}

void TTreeCustomControl::SetPixelsPerGroupMember(int32_t p) {
  if (p < 0 || p > 8191 || p == FPixelsPerGroupMember) return;
  // Zero is taken as 1, so that a compressed cluster always has some room.
  FPixelsPerGroupMember = p == 0 ? 1 : p;
  if (Root) ComputeSubtreeHeights(Root);
}

void TTreeCustomControl::SetCenterMargin(int32_t m) {
  if (m >= 20 && m <= 80) FCenterMargin = m;
}

void TTreeCustomControl::SetTreeStyle(TTreeStyle s) {
  // The radiation divides by the length scale and so needs branch lengths. Without them the
  // request is ignored and the style stays as it was.
  if (s == tsRadiation && !isBranchLength()) return;
  FTreeStyle = s;
}

void TTreeCustomControl::SetShowTopologyOnly(bool value) {
  if (value == ShowTopologyOnly()) return;
  FShowTopologyOnly = value;
  if (value) {
    TopologyOnly = true;
  } else {
    TopologyOnly = false;
    // The condensed view is a topology view, so going back to lengths ends it as well.
    isCondensed = false;
  }
}

void TTreeCustomControl::SetIsCondensed(bool value) {
  if (!Ready || !isStats || value == isCondensed) return;
  isCondensed = value;
  // Leaving the condensed view returns to the user's own topology setting.
  TopologyOnly = value ? true : FShowTopologyOnly;
}

void TTreeCustomControl::SetShowStats(bool v) {
  FShowStats = v;
  // Supports, support ranges, data coverage and node numbers share the same place at a node, so
  // switching one on switches the other three off; the next three setters do the same.
  if (v) FShowStatsRange = FShowDataCoverage = FShowNodeIds = false;
}

void TTreeCustomControl::SetShowStatsRange(bool v) {
  FShowStatsRange = v;
  if (v) FShowStats = FShowDataCoverage = FShowNodeIds = FDisplayNetBootstrap = false;
}

void TTreeCustomControl::SetShowDataCoverage(bool v) {
  FShowDataCoverage = v;
  if (v) FShowStats = FShowStatsRange = FShowNodeIds = false;
}

void TTreeCustomControl::SetShowNodeIds(bool v) {
  FShowNodeIds = v;
  if (v) FShowDataCoverage = FShowStats = FShowStatsRange = false;
}

void TTreeCustomControl::SetDisplayNetBootstrap(bool v) {
  if (v == FDisplayNetBootstrap) return;
  FDisplayNetBootstrap = v;
  // FShowStats is deliberately not in this list: it may stay on together with this option.
  if (v) FShowDataCoverage = FShowNodeIds = FShowStatsRange = false;
}

bool TTreeCustomControl::GetShowCharState() const {
  return FTreeStyle == tsTraditional && BranchStyle == bsRectangular && FShowCharState;
}

void TTreeCustomControl::SetShowOTUName(bool v) {
  for (int i = 0; i < FAttribList.Count(); ++i) FAttribList.Items(i)->ShowTaxonName = v;
  for (int i = 0; i < FGroupAttribList.Count(); ++i) FGroupAttribList.Items(i)->ShowTaxonName = v;
}

void TTreeCustomControl::SetShowSpeciesName(bool v) {
  for (int i = 0; i < FAttribList.Count(); ++i) FAttribList.Items(i)->ShowSpeciesName = v;
  for (int i = 0; i < FGroupAttribList.Count(); ++i) FGroupAttribList.Items(i)->ShowSpeciesName = v;
}

void TTreeCustomControl::SetShowOTUMarker(bool v) {
  for (int i = 0; i < FAttribList.Count(); ++i) FAttribList.Items(i)->ShowTaxonMarker = v;
  for (int i = 0; i < FGroupAttribList.Count(); ++i) FGroupAttribList.Items(i)->ShowTaxonMarker = v;
}

void TTreeCustomControl::SetStatsCutoff(int32_t v) {
  if (v >= 0 && v <= 100) FStatsCutoff = v;
}

// A cut-off down to the shortest branch is kept: at the shortest branch nothing is hidden, whatever its sign.
void TTreeCustomControl::SetBLenCutoff(double x) {
  // Zero or more is accepted up to the longest distance, and a negative value only down to the
  // shortest branch. A NaN fails both tests and is ignored, while positive infinity is cut to
  // MaxDistance.
  if (x >= 0 || (std::isfinite(x) && x >= GetMinBranchLength())) FBLenCutoff = std::min(x, MaxDistance);
}

void TTreeCustomControl::SetStatsOffsetFromFont() {
  const int w = BranchPen.Width;
  StatsOffset.x = w + 4;
  // The label is centred in the free half of the row but kept close to the branch. With rows of
  // 72, a pen of 1 and a font height of 12, the choice is between 29 and 10, so y is 10 and x is
  // 5.
  StatsOffset.y = std::min((FPixelsPerOTU - 2 * w - FontHeight(StatsFont)) / 2, 2 * w + 8);
}

void TTreeCustomControl::SetOTUFont(const TTreeFont& f) {
  OTUFont = f;
  if (Root) ApplyNodeAttributes();
}

// ---- Layout ----

// A walk that follows the links from record to record waits for each record before it knows the next; the
// links are read in storage order first instead (many records at once), and the walk runs on that compact
// copy.
void TTreeCustomControl::WalkFromRoot(std::vector<TNode*>& out, bool enterCompressed) const {
  if (!Root) {
    out.clear();
    return;
  }
  const TNode* base = FNodes.data();
  const size_t count = FNodes.size();
  // The first half of the records are the tips (made so and staying so), which a walk never enters.
  const size_t tips = (count + 1) / 2;
  // Links as the last walk found them give its order again, without the walk's wait on each record.
  bool same = FWalkRoot == Root && FWalkLinks.size() == 2 * count;
  // The old links must survive this call, because the loop below compares them with the records.
  // At an unchanged size resize leaves them alone.
  FWalkLinks.resize(2 * count);
  std::fill(FWalkLinks.begin(), FWalkLinks.begin() + static_cast<std::ptrdiff_t>(2 * tips), -1);
  for (size_t i = tips; i < count; ++i) same &= ReadWalkLinks(base, i, enterCompressed);
  if (!same) {
    WalkLinks(out);
    return;
  }
  TNode* const nodes = const_cast<TNode*>(base);
  out.resize(FWalkOrder.size());
  // The same links from the same root give the same order, so only the pointers are filled in
  // again. In this case FWalkOrder may be shorter than the number of records, when compressed
  // clusters were left out.
  for (size_t p = 0; p < FWalkOrder.size(); ++p) out[p] = nodes + FWalkOrder[p];
}

void TTreeCustomControl::WalkLinks(std::vector<TNode*>& out) const {
  TNode* const nodes = const_cast<TNode*>(FNodes.data());
  const size_t count = FNodes.size();
  const int32_t* links = FWalkLinks.data();
  // A node is met at most once in a tree, and the stack never holds more than the nodes.
  out.resize(count);
  FWalkStack.resize(count + 1);
  int32_t* stack = FWalkStack.data();
  size_t top = 0, shown = 0;
  stack[top++] = static_cast<int32_t>(Root - nodes);
  FWalkOrder.resize(count);
  int32_t* order = FWalkOrder.data();
  while (top > 0 && shown < count) {
    const int32_t i = stack[--top];
    order[shown] = i;
    out[shown++] = nodes + i;
    const int32_t* c = links + 2 * static_cast<size_t>(i);
    // A negative first link marks a tip or a cluster that is not entered. The second test keeps
    // the stack within its array should the links not form a tree.
    if (c[0] < 0 || top + 2 > count + 1) continue;
    stack[top++] = c[1];
    stack[top++] = c[0];
  }
  // Both lists are cut to the nodes actually met, which are fewer than the records when clusters
  // are compressed.
  out.resize(shown);
  FWalkOrder.resize(shown);
  FWalkRoot = Root;
}

void TTreeCustomControl::WalkShownNodes() {
  WalkFromRoot(FWalk, false);
}

void TTreeCustomControl::ShowWalkedNodes() {
  for (TNode* v : FWalk) v->hidden = false;
}

void TTreeCustomControl::SetLengthScale() {
  const bool byHeights = HeightsAreTimes || isLinearized;
  // Lengths can come from the branches or, for times and linearized trees, from the heights. If
  // neither gives a usable distance, the tree falls back to its topology.
  if (!isBranchLength() && !(byHeights && Root->height > 1e-12)) {
    TopologyOnly = true;
  } else {
    MaxDistance = byHeights && Root->height > 1e-12
                      ? Root->height
                      : std::max(Root->des1->downDistance, Root->des2->downDistance);
    if (MaxDistance < 1e-12) TopologyOnly = true;
  }
  if (TopologyOnly) return;
  // A scale that is already set wins and determines the width. Otherwise the width determines the
  // scale, which is then kept: a width of 400 over a distance of 0.5 gives 800 units per unit of
  // length.
  if (std::fabs(FBLenScale) >= 1e-14) {
    XScale = FBLenScale;
    FTreeWidth = R32(FBLenScale * MaxDistance);
  } else {
    XScale = FTreeWidth / MaxDistance;
    FBLenScale = XScale;
  }
}

void TTreeCustomControl::SetPositions() {
  InvalidateHitIndex();
  FLabelBounds = TLabelBounds{};
  if (!Ready || !Root) return;
  NameColumnX = 0;
  FWalkLowestTip = nullptr;
  // Must come before the walk, since it may switch TopologyOnly on, and both the choice of walk
  // and everything below depend on that flag.
  SetLengthScale();
  if (!WalksAsItReads()) WalkShownNodes();
  Progress(5);
  Progress(10);
  if (TopologyOnly) {
    ComputeCondensedDepths(FWalk, isCondensed ? CondenseValue : AllowNegativeStats ? -100 : 0);
    // At least one step avoids a division by zero. The division is a whole one: a width of 400
    // over 7 steps gives 57 units a step, and a result of 0 is raised to 1 so that the levels do
    // not fall together.
    MaxDepthSteps = std::max(1, Root->depth);
    XScale = TopologyWidth / MaxDepthSteps;  // NOLINT(bugprone-integer-division): whole pixels a step
    if (XScale == 0) XScale = 1;
  }
  Progress(20);
  // The walked nodes are made visible where the radial styles write their positions back and by the first
  // pass of the rectangular x, else here.
  switch (FTreeStyle) {
    case tsCircle:
      SetCirclePositions();
      break;
    case tsRadiation:
      SetRadiationPositions();
      break;
    case tsTraditional: {
      // Rows go to the tips and compressed clusters in walk order, with a group member's room below each
      // compressed cluster where the branches are rectangular.
      const bool rectangularY = BranchStyle == bsRectangular || (BranchStyle == bsCurved && TopologyOnly);
      FRow = 0;
      if (BranchStyle == bsStraight && TopologyOnly) {
        // The order is fixed here: the spans feed the slanted x, and the inner heights are worked
        // out on copies read from the records, so x, the hidden flags and the rows must be in the
        // records by then.
        ShowWalkedNodes();
        SetSlantedSpans();
        SetSlantedX();
        PlaceRows(rectangularY);
        SetInnerY(rectangularY);
      } else {
        SetRectangularX(rectangularY);
      }
      break;
    }
  }
  Progress(40);
  Progress(60);
  if (FTreeStyle == tsTraditional && BranchStyle == bsCurved && TopologyOnly) SetCurvedX();
  Progress(80);
  // The brackets stand to the right of the names and span the outer tips, so they need the final x
  // and y of the nodes.
  if (FTreeStyle == tsTraditional) SetBracketPositions();
  Progress(100);
  SetLowestTipY();
}

// The layouts on the copies walk as they read them, where nothing before needs the walk.
bool TTreeCustomControl::WalksAsItReads() const {
  // A topology layout needs the walk for the depths, and equal steps need it for their own pass
  // over the records. In those cases the walk is already made when the copies are read.
  return !TopologyOnly && !(FTreeStyle == tsTraditional && EqualBranchLengths);
}

void TTreeCustomControl::WalkAndReadCopies(bool nameWidths) {
  if (!WalksAsItReads()) {
    ReadWalkArrays(nameWidths);
    return;
  }
  TNode* const nodes = FNodes.data();
  if (FWalkRoot == Root && FWalkLinks.size() == 2 * FNodes.size() && !FWalkOrder.empty()) {
    FWalk.resize(FWalkOrder.size());
    for (size_t p = 0; p < FWalkOrder.size(); ++p) FWalk[p] = nodes + FWalkOrder[p];
    // Assumes that the last order still holds and checks it while reading the records, which saves
    // one pass over them. If a single link differs, the copies are useless; the tree is walked and
    // read again.
    if (ReadWalkArrays(nameWidths, true)) return;
  }
  WalkShownNodes();
  ReadWalkArrays(nameWidths);
}

bool TTreeCustomControl::ReadWalkArrays(bool nameWidths, bool checkLinks) {
  TNode* const nodes = FNodes.data();
  const size_t count = FNodes.size(), m = FWalk.size();
  TWalkArrays& c = FWalkArrays;
  // Walk places of the stored records, -1 for those not walked.
  c.place.assign(count, -1);
  // Turns storage places into walk places, so that the records can be read in the order they lie
  // in memory while the copies are filled in walk order.
  for (size_t p = 0; p < m; ++p) c.place[static_cast<size_t>(FWalk[p] - nodes)] = static_cast<int32_t>(p);
  c.anc.resize(m);
  c.des1.resize(m);
  c.des2.resize(m);
  c.kind.resize(m);
  c.depth.resize(m);
  c.size.resize(m);
  c.subtreeHeight.resize(m);
  c.blen.resize(m);
  c.height.resize(m);
  c.x.resize(m);
  c.y.resize(m);
  if (nameWidths) c.nameWidth.resize(m);
  const int32_t* links = FWalkLinks.data();
  bool same = true;
  for (size_t i = 0; i < count; ++i) {
    const int32_t q = c.place[i];
    if (q < 0) continue;
    const auto p = static_cast<size_t>(q);
    const TNode& v = nodes[i];
    const bool internal = IsInternal(&v);
    c.kind[p] = static_cast<uint8_t>((v.otu ? kWalkOtu : 0) | (v.compressed ? kWalkCompressed : 0) |
                                     (internal ? kWalkInternal : 0) | (IsLeafLike(&v) ? kWalkLeafLike : 0));
    // The root has no place above it and gets -1, so the layout loops treat walk place 0 apart.
    c.anc[p] = v.anc && p > 0 ? c.place[static_cast<size_t>(v.anc - nodes)] : -1;
    // The children a walk that does not enter compressed clusters follows.
    const bool entered = internal && !v.compressed;
    const int32_t d1 = entered ? static_cast<int32_t>(v.des1 - nodes) : -1;
    const int32_t d2 = entered ? static_cast<int32_t>(v.des2 - nodes) : -1;
    if (checkLinks) same &= links[2 * i] == d1 && links[2 * i + 1] == d2;
    c.des1[p] = entered ? c.place[static_cast<size_t>(d1)] : -1;
    c.des2[p] = entered ? c.place[static_cast<size_t>(d2)] : -1;
    c.depth[p] = v.depth;
    c.size[p] = v.size;
    c.subtreeHeight[p] = v.subtreeHeight;
    c.blen[p] = v.blen;
    c.height[p] = v.height;
    // A hidden node not merged with its ancestor keeps its place.
    c.x[p] = v.x;
    c.y[p] = v.y;
    if (nameWidths) c.nameWidth[p] = v.nameWidth;
  }
  return same;
}

void TTreeCustomControl::WriteWalkPositions() {
  TNode* const nodes = FNodes.data();
  const TWalkArrays& c = FWalkArrays;
  const auto tips = static_cast<size_t>(FNoOfOTUs);
  size_t written = 0, lowest = 0;
  for (size_t i = 0; i < FNodes.size(); ++i) {
    const int32_t q = c.place[i];
    if (q < 0) continue;
    const auto p = static_cast<size_t>(q);
    TNode& v = nodes[i];
    v.hidden = c.hidden[p] != 0;
    v.x = c.x[p];
    v.y = c.y[p];
    if (i >= tips) continue;
    // The strict comparison keeps the tip with the lowest number among equally low ones, the same
    // choice SetLowestTipY makes by itself.
    if (written == 0 || v.y > nodes[lowest].y) lowest = i;
    ++written;
  }
  // The result is valid only if every tip was written. With compressed clusters some tips keep old
  // places, so null is left and SetLowestTipY searches on its own.
  FWalkLowestTip = written == tips && tips > 0 ? nodes + lowest : nullptr;
}

// The rows are placed in the same pass (they need only the walk's order).
void TTreeCustomControl::SetInnerY(bool rectangular) {
  // The x values and rows were just written to the records by the passes before, so the copies are
  // read here and not earlier.
  ReadWalkArrays(false);
  FWalkArrays.hidden.resize(FWalk.size());
  for (size_t p = 0; p < FWalk.size(); ++p) FWalkArrays.hidden[p] = FWalk[p]->hidden ? 1 : 0;
  if (rectangular)
    SetRectangularY();
  else
    SetMiddleY();
  AlignMergedCopies();
  WriteWalkPositions();
}

void TTreeCustomControl::SetRectangularX(bool rectangularY) {
  const bool groupGap = rectangularY;
  if (EqualBranchLengths) {
    NameColumnX = 0;
    ShowWalkedNodes();
    SetEqualStepX();
    PlaceRows(groupGap);
    SetInnerY(rectangularY);
    return;
  }
  const bool byHeights = HeightsAreTimes || isLinearized;
  WalkAndReadCopies(false);
  TWalkArrays& c = FWalkArrays;
  const size_t m = FWalk.size();
  c.hidden.resize(m);
  for (size_t p = 0; p < m; ++p) {
    const uint8_t k = c.kind[p];
    // One pass in walk order does the rows, the x values and the hidden flags. The ancestor of
    // each node has its x by then, and the tips come in the order of their rows.
    c.hidden[p] = 0;
    if (k & (kWalkOtu | kWalkCompressed)) PlaceRowAt(p, groupGap);
    int32_t& x = c.x[p];
    if (p == 0) {
      x = 0;
    } else {
      const int32_t ax = c.x[static_cast<size_t>(c.anc[p])];
      // A node's depth counts steps from the tips, so the root comes out at 0 and the tips in the
      // last column. With 7 steps of 57 units, a node of depth 3 stands at 228.
      if (TopologyOnly)
        x = (k & kWalkLeafLike) ? R32(XScale * MaxDepthSteps) : R32(XScale * (MaxDepthSteps - c.depth[p]));
      else if (byHeights)
        x = R32(XScale * (MaxDistance - c.height[p]));
      else
        x = ax + R32(c.blen[p] * XScale);
      // A negative branch would draw the node to the left of its ancestor, so it is held at the
      // ancestor's x.
      if (x < ax) x = ax;
      // An inner node at its ancestor's x has no visible branch and is hidden, which makes the two
      // look like one node with more than two children. Tips and compressed clusters stay visible.
      if ((k & kWalkInternal) && !(k & kWalkCompressed) && x == ax) c.hidden[p] = 1;
    }
    if ((k & kWalkInternal) && (k & kWalkCompressed) && !TopologyOnly) {
      // The children of a compressed cluster are not in the walk, so their records serve as the
      // two right corners of its triangle. Only x is set here; PlaceRowAt sets their y.
      TNode* v = FWalk[p];
      v->des1->x = byHeights
                       ? R32(XScale * MaxDistance)
                       : x + R32(std::max(v->height - v->des1->height, v->height - v->des2->height) * XScale);
      v->des2->x = v->des1->x;
    }
  }
  if (rectangularY)
    SetRectangularY();
  else
    SetMiddleY();
  AlignMergedCopies();
  WriteWalkPositions();
}

void TTreeCustomControl::SetEqualStepX() {
  // The step is a third of an inch: 32 units at 96 pixels per inch.
  const int32_t step = R32(FCanvas->PixelsPerInch() / 3.0);
  for (TNode* v : FWalk) {
    if (v == Root) {
      v->x = 0;
    } else {
      v->x = std::max(v->anc->x + step, v->anc->x);
      if (v->x == v->anc->x) v->hidden = true;
    }
    if (IsInternal(v) && v->compressed) v->des1->x = v->des2->x = v->x;
    // The farthest x becomes the column where aligned names begin, so it must start from 0 for
    // each layout.
    NameColumnX = std::max(NameColumnX, v->x);
  }
}

void TTreeCustomControl::SetSlantedSpans() {
  for (TNode* v : Reversed(FWalk)) {
    if (v->otu || (v->compressed && TopologyOnly))
      v->tipSpan = 1;
    else if (v->compressed)
      v->tipSpan = FPixelsPerOTU > 0 ? static_cast<double>(v->subtreeHeight) / FPixelsPerOTU : 1;
    else
      v->tipSpan = v->des1->tipSpan + v->des2->tipSpan;
  }
}

void TTreeCustomControl::SetSlantedX() {
  // The divisor below is T-1, so T is kept at 2 or more.
  const double T = std::max<double>(2, static_cast<double>(Round(Root->tipSpan)));
  const std::vector<TNode*>& pre = FWalk;
  // The top of each node's run of equal depths (the node the climb of the rule stops at).
  TNodeTable runTop = TNodeTable(static_cast<size_t>(GetNoOfNodes()) + 1, nullptr);
  for (TNode* v : pre) {
    // Nodes of equal depth are merged in the condensed view. Taking the span from the top of such
    // a run gives them all the same x, so they fall together and are hidden.
    runTop[static_cast<size_t>(v->index)] =
        v != Root && v->anc->depth == v->depth ? runTop[static_cast<size_t>(v->anc->index)] : v;
    if (v == Root) {
      v->x = 0;
      continue;
    }
    if (IsLeafLike(v)) {
      v->x = R32(MaxDepthSteps * XScale);
      if (IsInternal(v)) v->des1->x = v->des2->x = v->x;
    } else {
      const TNode* s = runTop[static_cast<size_t>(v->index)];
      // The more tips below a node, the nearer it is to the root's side. With T 5, a span of 3, 4
      // steps and 100 units a step, x is (1 - 2/4) * 400 = 200; a full span gives 0.
      v->x = R32((1 - (s->tipSpan - 1) / (T - 1)) * MaxDepthSteps * XScale);
    }
    if (v->x == v->anc->x) v->hidden = true;
  }
}

bool TTreeCustomControl::PlaceRow(TNode* v, bool groupGap) {
  const int32_t ppo = FPixelsPerOTU, ppg = FPixelsPerGroupMember;
  if (v->otu || (v->compressed && TopologyOnly)) {
    // The node stands in the middle of its row and the row counter moves on by a row: with 72
    // units the first tips are at 36 and 108. A cluster in a topology view takes one such row too,
    // with its corners at the row's edges.
    v->y = ppo / 2 + FRow;
    FRow += ppo;
    if (IsInternal(v)) {
      v->des1->y = v->y - ppo / 2;
      v->des2->y = v->y + ppo / 2;
    }
    return true;
  }
  if (!v->compressed) return false;
  const int32_t h = v->subtreeHeight, gap = groupGap ? ppg : 0;
  // The cluster is centred in its height plus the gap, and the corners lie half its members' room
  // above and below. The returned true tells that the node has a row of its own.
  v->y = (gap + h) / 2 + FRow;
  FRow += h + gap;
  v->des1->y = v->y - (ppg * v->size) / 2;
  v->des2->y = v->y + (ppg * v->size) / 2;
  return true;
}

void TTreeCustomControl::PlaceRows(bool groupGap) {
  for (TNode* v : FWalk)
    if (v->otu || v->compressed) PlaceRow(v, groupGap);
}

void TTreeCustomControl::PlaceRowAt(size_t p, bool groupGap) {
  TWalkArrays& c = FWalkArrays;
  const uint8_t k = c.kind[p];
  const int32_t ppo = FPixelsPerOTU, ppg = FPixelsPerGroupMember;
  int32_t& y = c.y[p];
  // Does the work of PlaceRow with the walked node's values in the copies. It is called for tips
  // and compressed clusters only, so in a topology view no further test is needed. The corners go
  // to the children's records, which have no copies.
  if ((k & kWalkOtu) || TopologyOnly) {
    y = ppo / 2 + FRow;
    FRow += ppo;
    if (k & kWalkInternal) {
      TNode* v = FWalk[p];
      v->des1->y = y - ppo / 2;
      v->des2->y = y + ppo / 2;
    }
    return;
  }
  const int32_t h = c.subtreeHeight[p], gap = groupGap ? ppg : 0;
  y = (gap + h) / 2 + FRow;
  FRow += h + gap;
  TNode* v = FWalk[p];
  v->des1->y = y - (ppg * c.size[p]) / 2;
  v->des2->y = y + (ppg * c.size[p]) / 2;
}

// Each node not in a row of its own needs only its children, so the walk runs backwards for them; on the
// walk's copies.
void TTreeCustomControl::SetRectangularY() {
  TWalkArrays& c = FWalkArrays;
  const size_t m = FWalk.size();
  // The reach tables are filled as the loop goes from the end of the walk, so no old content is
  // read. The keys are the x values: a child drawn no farther right than the node is passed over,
  // and the node is centred between the first nodes that really stand to its right.
  c.reach1.resize(m);
  c.reach2.resize(m);
  for (size_t p = m; p-- > 0;)
    if (!(c.kind[p] & kWalkLeafLike))
      c.y[p] =
          (c.y[PassNotAbove(c, p, c.x, c.des1, c.reach1)] + c.y[PassNotAbove(c, p, c.x, c.des2, c.reach2)]) /
          2;
}

// Between the outer tips of the children's lines, each line passed on while it keeps the node's x; on the
// walk's copies, children first.
void TTreeCustomControl::SetMiddleY() {
  TWalkArrays& c = FWalkArrays;
  const size_t m = FWalk.size();
  c.reach1.resize(m);
  c.reach2.resize(m);
  c.first.resize(m);
  c.second.resize(m);
  auto passSameX = [&](size_t p, const TWorkArray<int32_t>& child, TWorkArray<int32_t>& reach) {
    auto q = static_cast<size_t>(child[p]);
    // One step is enough: reach already holds the end of the line for a child with the same x,
    // because children are handled first.
    if (!(c.kind[q] & kWalkLeafLike) && c.x[q] == c.x[p]) q = static_cast<size_t>(reach[q]);
    reach[p] = static_cast<int32_t>(q);
    return q;
  };
  for (size_t p = m; p-- > 0;) {
    if (c.kind[p] & kWalkLeafLike) {
      c.first[p] = c.second[p] = static_cast<int32_t>(p);
      continue;
    }
    c.first[p] = c.first[static_cast<size_t>(c.des1[p])];
    c.second[p] = c.second[static_cast<size_t>(c.des2[p])];
    if (TopologyOnly) {
      c.y[p] = (c.y[static_cast<size_t>(c.first[p])] + c.y[static_cast<size_t>(c.second[p])]) / 2;
    } else {
      // With lengths, the node is centred on the gap between its two clusters: the last tip of the
      // first and the first tip of the second. For rows at 36 and 108 in the first and 180 in the
      // second, y is 144. The topology view above takes the outermost tips instead, giving 108.
      const auto r = static_cast<size_t>(c.second[passSameX(p, c.des1, c.reach1)]);
      const auto t = static_cast<size_t>(c.first[passSameX(p, c.des2, c.reach2)]);
      c.y[p] = (c.y[r] + c.y[t]) / 2;
    }
  }
}

void TTreeCustomControl::SetCurvedX() {
  const std::vector<TNode*>& pre = FWalk;
  const auto post = Reversed(pre);
  // The walk is parents-first, so it is handed over reversed, as TOuterTips needs children before
  // their ancestors.
  const TOuterTips tips(post.begin(), post.end(), static_cast<size_t>(GetNoOfNodes()) + 1);
  // Where the climb of the rule stops from each node, upwards (first children above their ancestors) and
  // downwards; y does not change here, so each is the node itself or its ancestor's.
  TNodeTable climbUp = TNodeTable(static_cast<size_t>(GetNoOfNodes()) + 1, nullptr), climbDown = climbUp;
  for (TNode* v : pre) {
    const size_t i = static_cast<size_t>(v->index);
    const TNode* a = v->anc;
    // Equal heights count as up for a first child and as down for a second, so that a node at
    // exactly its ancestor's height still belongs to one of the two climbs.
    const bool up = v != Root && (v->y < a->y || (v->y == a->y && v == a->des1));
    const bool down = v != Root && (v->y > a->y || (v->y == a->y && v == a->des2));
    climbUp[i] = up ? climbUp[static_cast<size_t>(a->index)] : v;
    climbDown[i] = down ? climbDown[static_cast<size_t>(a->index)] : v;
  }
  for (TNode* v : pre) {
    if (v == Root || !IsInternal(v)) continue;
    TNode* a = v->anc;
    const TNode* c = a;
    if (a->des1 == v && v->y < a->y)
      c = climbUp[static_cast<size_t>(v->index)];
    else if (a->des2 == v && v->y > a->y)
      c = climbDown[static_cast<size_t>(v->index)];
    const double cx = c->x, b = c->y;
    // The curve runs from the node where the climb stopped to the outer tip on the same side, and
    // v is placed where it crosses v's height.
    const TNode* t = v->y < b ? tips.First(v) : tips.Second(v);
    if (v->depth == a->depth) {
      v->x = a->x;
    } else {
      const double e = std::fabs(t->y - b), f = std::fabs(v->y - b);
      // If v lies outside the stretch between the curve's start and the tip, or the stretch has no
      // height, v keeps the x it has; this also avoids a division by zero in the next line.
      if (e >= f && e > 0) {
        const double h = (t->x - cx) / (e * 1.7320508075688773);
        const double ty = t->y, ny = v->y;
        // Two elliptic arcs form the curve, and they meet a third of the way up. Measured from b,
        // with the tip at distance e, the first gives sqrt(4/9 - 1/9) / sqrt(3) = 1/3 of the width
        // there, and the second 1 - sqrt(16/9 - 4/9) / sqrt(3), which is 1/3 as well.
        if (2 * f < std::fabs(ny - ty)) {
          const double l = b / 3 + 2 * ty / 3 - ny;
          v->x = R32(std::sqrt(std::max(0.0, (ty - b) * (ty - b) * 4 / 9 - l * l)) * h + cx);
        } else {
          const double l = 4 * b / 3 - ty / 3 - ny;
          v->x = R32(t->x - h * std::sqrt(std::max(0.0, (ty - b) * (ty - b) * 16 / 9 - l * l)));
        }
      }
    }
    if (v->x == a->x) v->hidden = true;
  }
}

// On the copies before they are written back, ancestors first: the straight branches' compressed clusters
// take their place on the slope from their ancestors (all of them before any node is merged), then every
// inner node merged with its ancestor (no branch between them) is drawn at its height.
void TTreeCustomControl::AlignMergedCopies() {
  if (BranchStyle == bsRectangular) return;
  TWalkArrays& c = FWalkArrays;
  const size_t m = FWalk.size();
  constexpr uint8_t kCompressedInner = kWalkCompressed | kWalkInternal;
  if (BranchStyle == bsStraight && !TopologyOnly)
    for (size_t p = 1; p < m; ++p) {
      if ((c.kind[p] & kCompressedInner) != kCompressedInner) continue;
      const auto a = static_cast<size_t>(c.anc[p]);
      // The product of two distances can exceed 32 bits, so this is done in 64. With the ancestor
      // at (0,100), the cluster at x 50 with y 200 and its far side at x 100, the cluster's left
      // point moves to y 150.
      const int64_t ax = c.x[a], ay = c.y[a], span = FWalk[p]->des1->x - ax;
      if (span == 0) continue;
      c.y[p] = static_cast<int32_t>(ay - (ay - c.y[p]) * (c.x[p] - ax) / span);
    }
  for (size_t p = 1; p < m; ++p) {
    // Ancestors come first in the walk, so a whole chain of merged nodes takes the height of the
    // topmost one.
    const auto a = static_cast<size_t>(c.anc[p]);
    if ((c.kind[p] & kWalkInternal) && c.x[p] == c.x[a]) c.y[p] = c.y[a];
  }
}

size_t TTreeCustomControl::SetWalkTipSpans() {
  const bool byHeights = HeightsAreTimes || isLinearized;
  TWalkArrays& c = FWalkArrays;
  const size_t m = FWalk.size();
  c.tipSpan.resize(m);
  size_t shown = 0;
  const double rootHeight = Root->height;
  // Gives each node its room in tip rows, children first, and returns how many tips and clusters
  // are shown.
  for (size_t p = m; p-- > 0;) {
    const uint8_t k = c.kind[p];
    if (k & kWalkLeafLike) ++shown;
    if ((k & kWalkOtu) || ((k & kWalkCompressed) && TopologyOnly)) {
      c.tipSpan[p] = 1;
    } else if (k & kWalkCompressed) {
      // A cluster's room depends on how the tips are drawn. With plain lengths it grows the
      // shorter the cluster is against the whole tree, since the angle then has to open more for
      // the same width. A cluster of no height, or one that comes out below 1, gets one tip's
      // room.
      double t;
      if (byHeights)
        t = static_cast<double>(c.size[p]) * FPixelsPerGroupMember / FPixelsPerOTU + 1;
      else if (c.height[p] < 1e-11)
        t = 1;
      else
        t = static_cast<double>(c.subtreeHeight[p]) / FPixelsPerOTU * rootHeight / c.height[p];
      c.tipSpan[p] = std::max(1.0, t);
    } else {
      c.tipSpan[p] = c.tipSpan[static_cast<size_t>(c.des1[p])] + c.tipSpan[static_cast<size_t>(c.des2[p])];
    }
  }
  return shown;
}

void TTreeCustomControl::WriteRadialPositions(bool sectors) {
  TNode* const nodes = FNodes.data();
  const TWalkArrays& c = FWalkArrays;
  const size_t count = FNodes.size();
  TLabelBounds& bounds = FLabelBounds;
  bounds = TLabelBounds{};
  auto write = [&](TNode& v, size_t p) {
    v.hidden = c.hidden[p] != 0;
    v.radius = c.radius[p];
    v.tipSpan = c.tipSpan[p];
    v.angle = c.angle[p];
    if (sectors) v.sector = c.sector[p];
  };
  // When clusters are compressed only part of the records has new places. The bounds then stay
  // unmarked, and SetTreeSizeRadial measures the labels itself.
  if (FWalk.size() != count) {
    for (size_t i = 0; i < count; ++i) {
      const int32_t q = c.place[i];
      if (q < 0) continue;
      write(nodes[i], static_cast<size_t>(q));
      nodes[i].x = c.x[static_cast<size_t>(q)];
      nodes[i].y = c.y[static_cast<size_t>(q)];
    }
    return;
  }
  // Where the walk meets every record, nothing is compressed and the tips' labels are all the tree size
  // measures: they are measured from the copies' places once the other records are written (a label's line
  // width may read them). The places go in last, already moved by the labels' corner, so that the size
  // moves no record again.
  const auto tips = static_cast<size_t>(FNoOfOTUs);
  // The attribute whose font height was taken last.
  const TNodeAttrib* font = nullptr;
  int height = 0, lowestY = 0;
  for (size_t k = 0; k < count; ++k) {
    // Inner nodes go first and tips last: with 9 records and 5 tips, k 0 to 3 gives places 5 to 8
    // and k 4 to 8 gives places 0 to 4.
    const size_t i = k < count - tips ? tips + k : k - (count - tips);
    const auto p = static_cast<size_t>(c.place[i]);
    TNode& v = nodes[i];
    write(v, p);
    if (i >= tips) continue;
    if (!bounds.lowestTip || c.y[p] > lowestY) {
      bounds.lowestTip = &v;
      lowestY = c.y[p];
    }
    if (v.hidden) continue;
    const TNodeAttrib* a = GetNodeAttrib(&v);
    // Neighbouring tips mostly share an attribute, so the font's height is asked again only when
    // the attribute changes.
    if (a != font) {
      font = a;
      height = FontHeight(a->Font);
    }
    bounds.Add(LabelEnd(&v, {c.x[p], c.y[p]}, *a, height, c.cosAngle[p], c.sinAngle[p]));
  }
  for (size_t i = 0; i < count; ++i) {
    const auto p = static_cast<size_t>(c.place[i]);
    nodes[i].x = c.x[p] - bounds.minX;
    nodes[i].y = c.y[p] - bounds.minY;
  }
  // These marks tell the sizing that the bounds belong to this layout and that the corner is
  // already taken off the records, so that it is not taken off twice.
  bounds.fresh = bounds.moved = true;
}

// The circle runs on compact copies of the walked nodes' fields, numbered in walk order so that each pass
// streams: the records are read once in storage order and written once after. Four passes over the walk:
// the tip rooms from below; the radii and the tips' angles from the root; the other angles from below; then
// the positions, which also measure where each label ends for the tree size.
void TTreeCustomControl::SetCirclePositions() {
  const double w = TopologyOnly ? TopologyWidth : FTreeWidth;
  // Fits the tree between the inner circle and the rim. With radius 300, a centre margin of 20 per
  // cent, a scale of 800 and a width of 400, the new scale is 480; a distance of 0.5 then covers
  // 240, which with the inner 60 reaches 300.
  XScale = Radius * XScale / w * (1 - FCenterMargin / 100.0);
  const bool byHeights = HeightsAreTimes || isLinearized;
  WalkAndReadCopies(false);
  const size_t m = FWalk.size();
  TWalkArrays& c = FWalkArrays;
  c.radius.resize(m);
  c.angle.resize(m);
  c.cosAngle.resize(m);
  c.sinAngle.resize(m);
  c.hidden.resize(m);
  constexpr uint8_t kOtu = kWalkOtu, kCompressed = kWalkCompressed, kInternal = kWalkInternal,
                    kLeafLike = kWalkLeafLike;
  const size_t shown = SetWalkTipSpans();
  // Up to 18 tips share the full turn. With more, the first and last tip lie at most 340 degrees
  // apart, leaving a gap: 35 tips of one room each are 10 degrees apart. Each shown tip has a room
  // of at least 1, so the divisor is above zero.
  const double d = shown <= 18 ? 2 * kPi / c.tipSpan[0] : (17.0 / 9.0) * kPi / (c.tipSpan[0] - 1);
  // The start angle counts like the hours of a clock face: 0 points straight up, and each unit
  // turns 30 degrees clockwise, so 3 points to the right.
  const double a0 = (0.5 - StartAngle / 6.0) * kPi;
  double A = a0;
  bool first = true;
  // Tips of one room apart are one step d apart: each takes its cosine and sine from the last one's by a
  // turn through d, and every 64th (or after a wider room) from its own angle, so that the turns' rounding
  // stays within 64 steps' and the positions within the pixel the rounding below gives.
  const double cd = std::cos(d), sd = std::sin(d);
  double lastSpan = 0;
  size_t lastTip = 0;
  int turns = 0;
  for (size_t p = 0; p < m; ++p) {
    const uint8_t k = c.kind[p];
    const bool innerShown = (k & kInternal) && !(k & kCompressed);
    c.hidden[p] = 0;
    double& r = c.radius[p];
    if (p == 0) {
      // The root's two lines begin on this inner circle, not in the centre.
      r = Radius * FCenterMargin / 100.0;
    } else {
      const auto a = static_cast<size_t>(c.anc[p]);
      if (TopologyOnly) {
        r = (k & kLeafLike) ? Radius : Radius - XScale * c.depth[p];
        if (innerShown && c.depth[p] == c.depth[a]) c.hidden[p] = 1;
      } else if (byHeights) {
        // By heights the tips all go to the rim, whatever rounding left in their height. A node
        // that would fall inside its ancestor's circle is put on that circle and, if it is a shown
        // inner node, hidden.
        r = (k & kOtu) ? Radius : Radius - XScale * c.height[p];
        if (r <= c.radius[a]) {
          r = c.radius[a];
          if (innerShown) c.hidden[p] = 1;
        }
      } else if (c.blen[p] <= 1e-13) {
        r = c.radius[a];
        if (innerShown) c.hidden[p] = 1;
      } else {
        r = c.radius[a] + c.blen[p] * XScale;
      }
    }
    if ((k & kInternal) && (k & kCompressed)) {
      TNode* v = FWalk[p];
      const double far = (TopologyOnly || byHeights) ? Radius : r + c.height[p] * XScale;
      v->des1->radius = v->des2->radius = far;
    }
    // Angles go to the tips in walk order, then to each other node from its children.
    if (!(k & kLeafLike)) continue;
    const double span = c.tipSpan[p];
    if (first) {
      // The first tip stands exactly at the start angle, and each later one in the middle of its
      // room, going clockwise. With steps of 20 degrees from 90, the tips stand at 90, 70 and 50.
      c.angle[p] = a0;
      A -= span * d / 2;
      first = false;
    } else {
      c.angle[p] = A - span * d / 2;
      A -= span * d;
    }
    if (span == 1 && lastSpan == 1 && ++turns < 64) {
      const double lc = c.cosAngle[lastTip], ls = c.sinAngle[lastTip];
      const double ca = lc * cd + ls * sd, sa = ls * cd - lc * sd;
      c.cosAngle[p] = ca;
      c.sinAngle[p] = sa;
    } else {
      const double angle = c.angle[p], ca = std::cos(angle), sa = std::sin(angle);
      c.cosAngle[p] = ca;
      c.sinAngle[p] = sa;
      turns = 0;
    }
    lastSpan = span;
    lastTip = p;
  }
  // Each inner node's angle is the mean of the first nodes down its two child lines beyond its radius (or
  // ending the line); reach holds that node for the nodes passed, children first.
  c.reach1.resize(m);
  c.reach2.resize(m);
  // The direction halfway between two others within a quarter turn is their directions' sum scaled to
  // length 1, to a few units in the last place of the cosine and sine of the mean.
  for (size_t p = m; p-- > 0;) {
    if (c.kind[p] & kLeafLike) continue;
    // With the radius as key, children lying on the node's own circle or inside it are passed
    // over, so the angle comes from nodes that are really drawn farther out.
    const size_t e = PassNotAbove(c, p, c.radius, c.des1, c.reach1);
    const size_t f = PassNotAbove(c, p, c.radius, c.des2, c.reach2);
    const double angle = (c.angle[e] + c.angle[f]) / 2;
    c.angle[p] = angle;
    if (std::fabs(c.angle[e] - c.angle[f]) <= kPi / 2) {
      const double u = c.cosAngle[e] + c.cosAngle[f], t = c.sinAngle[e] + c.sinAngle[f];
      const double n = std::sqrt(u * u + t * t);
      c.cosAngle[p] = u / n;
      c.sinAngle[p] = t / n;
    } else {
      c.cosAngle[p] = std::cos(angle);
      c.sinAngle[p] = std::sin(angle);
    }
  }
  // Positions, and nodes merged with their ancestors drawn at its place (each ancestor is placed before its
  // descendants); a compressed node's triangle corners go to its records' children.
  for (size_t p = 0; p < m; ++p) {
    const uint8_t k = c.kind[p];
    // A hidden node needs no position of its own, since the merge below gives it its ancestor's.
    // The minus signs are there because y grows downwards on the drawing surface.
    if (!c.hidden[p]) {
      const double ca = c.cosAngle[p], sa = c.sinAngle[p];
      c.x[p] = R32(ca * c.radius[p]);
      c.y[p] = -R32(sa * c.radius[p]);
      if ((k & kInternal) && (k & kCompressed)) {
        TNode* v = FWalk[p];
        // Half the cluster's width is laid off at a right angle to its direction, once to each
        // side of the point at the far radius.
        const double w2 = FPixelsPerGroupMember * c.size[p] / 2.0;
        const double cp = std::cos(c.angle[p] + kPi / 2), sp = std::sin(c.angle[p] + kPi / 2);
        v->des1->x = R32(cp * w2) + R32(ca * v->des1->radius);
        v->des1->y = -R32(sa * v->des1->radius) - R32(sp * w2);
        v->des2->x = R32(ca * v->des2->radius) - R32(cp * w2);
        v->des2->y = R32(sp * w2) - R32(sa * v->des2->radius);
      }
    }
    if (p > 0 && (k & kInternal)) {
      const auto a = static_cast<size_t>(c.anc[p]);
      // In a view with lengths a compressed cluster keeps its own angle even on its ancestor's
      // circle, as its triangle still has to point somewhere.
      if (c.radius[p] == c.radius[a] && (TopologyOnly || !(k & kCompressed))) {
        c.angle[p] = c.angle[a];
        c.x[p] = c.x[a];
        c.y[p] = c.y[a];
      }
    }
  }
  WriteRadialPositions(false);
}

// The radiation runs on the walk's compact copies as the circle does: the radii and tip rooms from below,
// then each node's sector, angle and place from its ancestor's, in walk order.
void TTreeCustomControl::SetRadiationPositions() {
  // A negative branch counts as none, both for the reach of a subtree here and for the place of
  // its node later.
  auto pos = [](double b) { return b > 0 ? b : 0.0; };
  // The radii take the tips' name widths, which lie in the records' first lines that the copies read.
  WalkAndReadCopies(true);
  const size_t m = FWalk.size();
  TWalkArrays& c = FWalkArrays;
  c.radius.resize(m);
  for (size_t p = m; p-- > 0;) {
    const uint8_t k = c.kind[p];
    // The radius here is a rough reach in units of length, counted from the ancestor: the branch,
    // plus the name's width turned into length. At a scale of 100, a branch of 0.3 with a name 50
    // wide reaches 0.8. An inner node takes the mean of its children and adds its branch.
    if (k & kWalkOtu)
      c.radius[p] = pos(c.blen[p]) + c.nameWidth[p] / XScale;
    else if (k & kWalkCompressed)
      c.radius[p] =
          pos(c.blen[p]) + c.height[p] + (c.subtreeHeight[p] < FPixelsPerOTU ? c.nameWidth[p] / XScale : 0.0);
    else
      c.radius[p] =
          (c.radius[static_cast<size_t>(c.des1[p])] + c.radius[static_cast<size_t>(c.des2[p])]) / 2 +
          pos(c.blen[p]);
  }
  SetWalkTipSpans();
  c.hidden.assign(m, 0);
  c.angle.resize(m);
  c.sector.resize(m);
  c.cosAngle.resize(m);
  c.sinAngle.resize(m);
  // The root keeps its own angle and sector.
  c.angle[0] = Root->angle;
  c.sector[0] = Root->sector;
  c.x[0] = c.y[0] = 0;
  const auto c1 = static_cast<size_t>(c.des1[0]), c2 = static_cast<size_t>(c.des2[0]);
  const double k1 = c.tipSpan[c1], k2 = c.tipSpan[c2], r1 = c.radius[c1], r2 = c.radius[c2];
  // A sector is half the opening of a subtree, so the two at the root add up to half a turn. They
  // share it by tip room over reach, which gives short, crowded sides more: rooms of 3 and 1 at
  // equal reach get 135 and 45 degrees.
  if (!TopologyOnly && r1 > 0 && r2 > 0) {
    const double sum = k1 / r1 + k2 / r2;
    c.sector[c1] = kPi * (k1 / r1) / sum;
    c.sector[c2] = kPi * (k2 / r2) / sum;
  } else {
    c.sector[c1] = kPi * k1 / (k1 + k2);
    c.sector[c2] = kPi * k2 / (k1 + k2);
  }
  // A shown root needs space on its left, so the whole tree is squeezed into a third of the turn.
  // The two fans then meet along the horizontal to the right, the first above it and the second
  // below.
  if (isRooted && ShowRoot) {
    c.sector[c1] /= 3;
    c.sector[c2] /= 3;
    c.angle[c1] = c.sector[c1];
    c.angle[c2] = -c.sector[c2];
  } else {
    // Without a shown root the two sides point in opposite directions along the start angle.
    c.angle[c1] = (0.5 - StartAngle / 6.0) * kPi;
    c.angle[c2] = (1.5 - StartAngle / 6.0) * kPi;
  }
  for (size_t r : {c1, c2}) {
    const double L = (c.kind[r] & kWalkCompressed) ? c.blen[r] + c.height[r] : c.blen[r];
    c.cosAngle[r] = std::cos(c.angle[r]);
    c.sinAngle[r] = std::sin(c.angle[r]);
    c.x[r] = R32(XScale * c.cosAngle[r] * L);
    c.y[r] = -R32(c.sinAngle[r] * L * XScale);
  }
  Canvas().SetFont(OTUFont);
  // An inner node's direction is its ancestor's turned through the ancestor's half angle (whose cosine and
  // sine the triangle below gives) and then through its own sector (whose cosine and sine it takes anyway);
  // a tip likewise, through a sector small enough for a short series, so that only wide tips take a sincos
  // of their angle; every 32nd turn down a path starts anew from the angle, so that the turns' rounding
  // stays far below the pixel the positions round to.
  c.turns.assign(m, 0);
  constexpr double k1by6 = 1.0 / 6, k1by20 = 1.0 / 20, k1by42 = 1.0 / 42, k1by72 = 1.0 / 72,
                   k1by12 = 1.0 / 12, k1by30 = 1.0 / 30, k1by56 = 1.0 / 56, k1by90 = 1.0 / 90;
  auto place = [&](size_t ch, size_t q, double ca, double sa) {
    const double u = c.blen[ch] > 0 ? c.blen[ch] * XScale : 0;
    c.cosAngle[ch] = ca;
    c.sinAngle[ch] = sa;
    c.x[ch] = c.x[q] + R32(u * ca);
    c.y[ch] = c.y[q] - R32(u * sa);
  };
  // Each inner node's children take their sectors and angles from it, so ancestors come first.
  for (size_t q = 1; q < m; ++q) {
    if (c.kind[q] & kWalkLeafLike) continue;
    double a;
    const double th = c.sector[q], ct = std::cos(th), st = std::sin(th);
    double ca = ct, sa = st;
    if (c.blen[q] > 0) {
      const double d = c.radius[q], e = c.blen[q];
      // The fan given to this node was measured at its ancestor; at the far end of the branch the
      // same edge lines are seen under a wider angle. That angle follows from the triangle of
      // reach d, branch e and half angle th. For d 2, e 1 and th 60 degrees, the third side is the
      // root of 3 and the new half angle is 90 degrees.
      const double den = std::sqrt(std::max(0.0, d * d + e * e - 2 * d * e * ct));
      const double x = den > 0 ? d * st / den : 0;
      a = den > 0 ? std::asin(std::clamp(x, -1.0, 1.0)) : th;
      // The arcsine cannot tell an angle from its supplement. Moving out along the branch can only
      // widen the view, so a result smaller than th means that the other one is right.
      const bool far = th > a;
      if (far) a = kPi - a;
      // When the third side almost vanishes or the sine reaches 1, the quotients lose their
      // precision, and the cosine and sine are taken from the angle instead.
      if (den > 1e-6 * (d + e) && std::fabs(x) < 1) {
        sa = x;
        ca = std::fabs(e - d * ct) / den;
        if (far) ca = -ca;
      } else {
        ca = std::cos(a);
        sa = std::sin(a);
      }
    } else {
      a = th;
    }
    // An inner node reached by turns was left half done: its stored direction is that of the fan's
    // edge. It is finished here, where the cosine and sine of its own sector are known. With 0
    // turns the node already has its place.
    if (c.turns[q] > 0) {
      // Turned back through the sector: the first child's angle is less it, the second's plus it.
      const double bc = c.cosAngle[q], bs = c.sinAngle[q];
      const bool first = static_cast<size_t>(c.des1[static_cast<size_t>(c.anc[q])]) == q;
      place(q, static_cast<size_t>(c.anc[q]), first ? bc * ct + bs * st : bc * ct - bs * st,
            first ? bs * ct - bc * st : bs * ct + bc * st);
    }
    const auto s1 = static_cast<size_t>(c.des1[q]), s2 = static_cast<size_t>(c.des2[q]);
    const double ka = c.tipSpan[s1], kb = c.tipSpan[s2], mr = c.radius[s1], o = c.radius[s2];
    double l, h;
    if (ka + kb < 1e-11) {
      if (mr > 0 && o > 0) {
        l = a / mr / (1 / mr + 1 / o);
        h = a / o / (1 / mr + 1 / o);
      } else {
        l = h = a / 2;
      }
    } else if (mr > 0 && o > 0) {
      // The half angle is shared in the same way as at the root. With rooms 2 and 1 and equal
      // reach, the first child gets two thirds of it and the second one third.
      l = ka * a / mr / (ka / mr + kb / o);
      h = kb * a / o / (ka / mr + kb / o);
    } else {
      l = ka * a / (ka + kb);
      h = kb * a / (ka + kb);
    }
    c.sector[s1] = l;
    // Each child's fan lies flush with one edge of the node's fan. For a direction of 0 and a half
    // angle of 60 degrees shared as 40 and 20, the first child points to 20 and covers -20 to 60,
    // and the second points to -40 and covers -60 to -20.
    c.angle[s1] = a + c.angle[q] - l;
    c.sector[s2] = h;
    c.angle[s2] = c.angle[q] - a + h;
    const double qc = c.cosAngle[q], qs = c.sinAngle[q];
    for (size_t ch : {s1, s2}) {
      const uint8_t turns = c.turns[q] < 32 ? static_cast<uint8_t>(c.turns[q] + 1) : 0;
      const double w = c.sector[ch];
      const bool leafLike = c.kind[ch] & kWalkLeafLike;
      // The place is set directly from the angle after 32 turns and for a tip or cluster with a
      // sector of an eighth of a radian or more, where the short series below would not be exact
      // enough.
      if (turns == 0 || (leafLike && !(std::fabs(w) < 0.125))) {
        place(ch, q, std::cos(c.angle[ch]), std::sin(c.angle[ch]));
        continue;
      }
      // The ancestor's direction turned through the half angle; the child turns it through its sector.
      const bool first = ch == s1;
      const double hc = first ? qc * ca - qs * sa : qc * ca + qs * sa;
      const double hs = first ? qs * ca + qc * sa : qs * ca - qc * sa;
      if (leafLike) {
        // A tip's sector is small: its cosine and sine to the last place from the series' first terms.
        const double w2 = w * w;
        const double sw = w * (1 - w2 * k1by6 * (1 - w2 * k1by20 * (1 - w2 * k1by42 * (1 - w2 * k1by72))));
        const double cw =
            1 - w2 * 0.5 * (1 - w2 * k1by12 * (1 - w2 * k1by30 * (1 - w2 * k1by56 * (1 - w2 * k1by90))));
        place(ch, q, first ? hc * cw + hs * sw : hc * cw - hs * sw,
              first ? hs * cw - hc * sw : hs * cw + hc * sw);
        continue;
      }
      // For an inner child only the edge direction is stored. It gets its place when the outer
      // loop comes to it, before its own children need it.
      c.turns[ch] = turns;
      c.cosAngle[ch] = hc;
      c.sinAngle[ch] = hs;
    }
  }
  // A compressed node's triangle corners go to its records' children.
  for (size_t p = 0; p < m; ++p) {
    if ((c.kind[p] & (kWalkCompressed | kWalkInternal)) != (kWalkCompressed | kWalkInternal)) continue;
    TNode* v = FWalk[p];
    const double L = c.height[p] * XScale, w = c.size[p] * FPixelsPerGroupMember * 0.5;
    const double ca = c.cosAngle[p], sa = c.sinAngle[p];
    const double cp = std::cos(c.angle[p] + kPi / 2), sp = std::sin(c.angle[p] + kPi / 2);
    v->des1->x = c.x[p] + R32(ca * L) + R32(cp * w);
    v->des1->y = c.y[p] - R32(sa * L) - R32(sp * w);
    v->des2->x = c.x[p] + R32(ca * L) - R32(cp * w);
    v->des2->y = c.y[p] + R32(sp * w) - R32(sa * L);
  }
  WriteRadialPositions(true);
}

void TTreeCustomControl::SetBracketPositions() {
  // With only the base attribute and no groups there is nothing to bracket, and the fields keep
  // what they hold.
  if (FAttribList.Count() <= 1 && FGroupAttribList.Count() == 0) return;
  for (int i = 1; i <= GetNoOfNodes(); ++i) {
    TNode* v = Node(i);
    v->bracketLevel = ((v->attribIndex != 0 || v->groupIndex != -1) && !v->compressed) ? 1 : 0;
    v->bracketTop = v->bracketBottom = v->bracketX = 0;
  }
  Canvas().SetFont(CharStateFont);
  // Children come first, because each node pushes its bracket's level and right end on to its
  // ancestor.
  for (TNode* v : PostOrder(Root, [](TNode* v) { return v->compressed; })) {
    if (v == Root) continue;
    TNodeAttrib* p = GetNodeAttrib(v);
    if (v->compressed && IsInternal(v)) {
      // A cluster's bracket starts at the right side of its triangle, which has its x in the
      // child's record except in a topology view.
      v->bracketX = TopologyOnly ? v->x : v->des1->x;
    } else if (v->otu) {
      const int32_t start = EqualBranchLengths && AlignNames ? NameColumnX
                            : AlignNames                     ? R32(XScale * MaxDistance)
                                                             : v->x;
      const int h = FontHeight(p->Font);
      // The bracket of a tip has to clear all that is drawn behind it: line, gap, name, marker and
      // character state. The same parts enter into LabelLength, so a change in one is likely
      // needed in the other.
      v->bracketX = GetLineWidth(v) + start + h;
      if (p->ShowTaxonName)
        v->bracketX += v->nameWidth;
      else if (p->ShowSpeciesName)
        v->bracketX += v->speciesNameWidth;
      if (GetShownMarker(v).Shape != msNone) v->bracketX += 5 * h;
      if (GetShowCharState())
        v->bracketX += TextWidth(CharStateFont, v->charState) + FontHeight(CharStateFont);
    }
    TNode* a = v->anc;
    // With the same attribute both belong to one bracket, which just grows. Otherwise a bracket
    // begins at v, and the ancestor's has to stand farther right, behind the caption, and one
    // level higher if there is a caption to clear.
    if (v->attribIndex == a->attribIndex) {
      a->bracketLevel = std::max(a->bracketLevel, v->bracketLevel);
      a->bracketX = std::max(a->bracketX, v->bracketX);
    } else {
      if (!v->compressed) {
        if (p->CaptionExtent > 0) {
          v->bracketLevel = std::max(v->bracketLevel, 1);
          a->bracketLevel = std::max(a->bracketLevel, v->bracketLevel + 1);
        } else {
          a->bracketLevel = std::max(a->bracketLevel, v->bracketLevel);
        }
      } else {
        a->bracketLevel = std::max(a->bracketLevel, 1);
      }
      a->bracketX = std::max(a->bracketX, p->CaptionExtent + v->bracketX);
    }
  }
  const std::vector<TNode*> spanWalk = PostOrder(Root, [](TNode* v) { return v->compressed; });
  const TOuterTips tips(spanWalk.begin(), spanWalk.end(), static_cast<size_t>(GetNoOfNodes()) + 1);
  for (TNode* v : spanWalk) {
    if (v == Root) continue;
    TNode* r = tips.First(v);
    // For a compressed cluster the bracket reaches to the corners of the triangle, whose places
    // are in its children's records.
    if (r->compressed && IsInternal(r) && !TopologyOnly) r = r->des1;
    TNode* s = tips.Second(v);
    if (s->compressed && IsInternal(s) && !TopologyOnly) s = s->des2;
    v->bracketTop = r->y - std::min(FPixelsPerOTU / 2, FontHeight(GetNodeAttrib(r)->Font) / 2);
    v->bracketBottom = s->y + std::min(FPixelsPerOTU / 2, FontHeight(GetNodeAttrib(s)->Font) / 2);
  }
  if (!AlignCaption) return;
  std::vector<TNode*> post = PostOrder(Root, [](TNode* v) { return v->compressed; });
  // Group brackets are all raised to the highest level among them, so that they end up in one
  // column. The levels above have to be pushed up again after that.
  if (UseGroupAttribs && FGroupAttribList.Count() > 0) {
    int32_t top = 0;
    for (TNode* v : post)
      if (v != Root && v->attribIndex < 0) top = std::max(top, v->bracketLevel);
    for (TNode* v : post) {
      if (v == Root) continue;
      if (v->attribIndex < 0) v->bracketLevel = top;
      TNode* a = v->anc;
      if (v->attribIndex == a->attribIndex) {
        a->bracketLevel = std::max(a->bracketLevel, v->bracketLevel);
      } else {
        const TNodeAttrib* p = GetNodeAttrib(v);
        if (p->ShowBracket || p->ShowsCaption())
          a->bracketLevel = std::max(a->bracketLevel, v->bracketLevel + 1);
      }
    }
  }
  int32_t maxLevel = 0;
  for (TNode* v : post)
    if (v != Root) maxLevel = std::max(maxLevel, v->bracketLevel);
  // The columns are aligned from the inside out. Within a level the farthest bracket is found
  // first, then the others are moved to it, and last the ancestors are pushed right, so that the
  // next level already measures from the aligned positions.
  for (int level = 1; level <= maxLevel; ++level) {
    int32_t far = 0;
    for (TNode* v : post) {
      if (v == Root || v->bracketLevel != level || v->attribIndex == 0) continue;
      // Only a node where the attribute or group changes draws a bracket; nodes inside one would
      // otherwise widen the column.
      if (v->attribIndex == v->anc->attribIndex && v->groupIndex == v->anc->groupIndex) continue;
      far = std::max(far, FontHeight(GetNodeAttrib(v)->CaptionFont) + v->bracketX);
    }
    for (TNode* v : post) {
      if (v == Root || v->bracketLevel != level || v->attribIndex == 0) continue;
      if (v->attribIndex == v->anc->attribIndex && v->groupIndex == v->anc->groupIndex) continue;
      v->bracketX = far - FontHeight(GetNodeAttrib(v)->CaptionFont);
    }
    for (TNode* v : post) {
      if (v == Root || v->bracketLevel != level) continue;
      int32_t reach = v->bracketX;
      if (v->attribIndex != v->anc->attribIndex) reach += GetNodeAttrib(v)->CaptionExtent;
      v->anc->bracketX = std::max(v->anc->bracketX, reach);
    }
  }
}

void TTreeCustomControl::SetLowestTipY() {
  // The first tip by number among the lowest, unless the layout found it: the traditional styles move no
  // tip after their positions are written back.
  const TNode* lowest = FLabelBounds.fresh ? FLabelBounds.lowestTip : nullptr;
  if (!lowest && FTreeStyle == tsTraditional) lowest = FWalkLowestTip;
  if (!lowest)
    for (int i = 1; i <= FNoOfOTUs; ++i)
      if (!lowest || Node(i)->y > lowest->y) lowest = Node(i);
  if (!lowest) return;
  // In the places before the size moves them, also where the layout wrote them moved already.
  const bool moved = FLabelBounds.fresh && FLabelBounds.moved && lowest == FLabelBounds.lowestTip;
  // The layout may have moved the records by the labels' corner already, so the amount is added
  // back to give the height before that move.
  LowestTipY = lowest->y + (moved ? FLabelBounds.minY : 0);
  const TNode* top = nullptr;
  for (const TNode* v = lowest; v; v = v->anc)
    if (v->compressed || v->autoCompressed) top = v;
  if (top) {
    // If the lowest tip is hidden in a cluster, the lowest point is the bottom corner of the
    // nearest cluster around it: half of its members' room below its centre.
    const TNode* nearest = lowest;
    while (nearest && !(nearest->compressed || nearest->autoCompressed)) nearest = nearest->anc;
    LowestTipY = FPixelsPerGroupMember * nearest->size / 2 + nearest->y;
  }
}

// ---- Size and scales ----

int TTreeCustomControl::LabelLength(const TNode* v, bool forTraditional) {
  return LabelLength(v, *GetNodeAttrib(v), forTraditional);
}

int TTreeCustomControl::LabelLength(const TNode* v, const TNodeAttrib& a, bool forTraditional) {
  int len = 0;
  // The species name counts only when the taxon name is not shown; the two are never added
  // together.
  if (a.ShowTaxonName)
    len += v->nameWidth;
  else if (a.ShowSpeciesName)
    len += v->speciesNameWidth;
  // Most labels have no marker: they skip the call.
  if (v->marker.Shape != msNone && GetShownMarker(v).Shape != msNone)
    len += 5 * FontHeight(v->otu ? a.Font : a.CaptionFont);
  if (forTraditional && v->otu && GetShowCharState())
    len += TextWidth(CharStateFont, v->charState) + 2 * FontHeight(CharStateFont);
  return len + 2 * GetLineWidth(v, a);
}

void TTreeCustomControl::SetTreeSize() {
  SizeTree(false);
}

void TTreeCustomControl::SizeTree(bool laidOut) {
  if (Ready && Root) {
    if (FTreeStyle == tsTraditional)
      SetTreeSizeTraditional();
    else
      SetTreeSizeRadial(laidOut);
  }
  // The bounds serve one sizing only. A later call without a new layout may find changed fonts or
  // names, so it has to measure again.
  FLabelBounds.fresh = false;
}

void TTreeCustomControl::LayOutAndSize() {
  SetPositions();
  SizeTree(true);
}

void TTreeCustomControl::TLabelBounds::Add(TTreePoint p) {
  minX = std::min(minX, p.x);
  maxX = std::max(maxX, p.x);
  minY = std::min(minY, p.y);
  maxY = std::max(maxY, p.y);
}

TTreePoint TTreeCustomControl::LabelEnd(const TNode* v) {
  return LabelEnd(v, std::cos(v->angle), std::sin(v->angle));
}

TTreePoint TTreeCustomControl::LabelEnd(const TNode* v, double cosAngle, double sinAngle) {
  const TNodeAttrib& a = *GetNodeAttrib(v);
  // The label of a compressed cluster starts from the middle of the triangle's far side, not from
  // the node itself.
  const TTreePoint at = v->otu ? TTreePoint{v->x, v->y}
                               : TTreePoint{(v->des1->x + v->des2->x) / 2, (v->des1->y + v->des2->y) / 2};
  return LabelEnd(v, at, a, FontHeight(a.Font), cosAngle, sinAngle);
}

TTreePoint TTreeCustomControl::LabelEnd(const TNode* v, TTreePoint at, const TNodeAttrib& a, int h,
                                        double cosAngle, double sinAngle) {
  const int L = h + LabelLength(v, a, false);
  const int32_t ax = at.x, ay = at.y;
  if (!HorzTaxonName) return {ax + R32(cosAngle * L), ay - R32(sinAngle * L)};
  // Horizontal names run left or right depending on the side of the tree they are on, and six font
  // heights are set aside above or below them.
  return {cosAngle >= 0 ? ax + L : ax - L, sinAngle >= 0 ? ay - 6 * h : ay + 6 * h};
}

void TTreeCustomControl::SetTreeSizeRadial(bool laidOut) {
  LeftMargin = TopMargin = FontHeight(OTUFont);
  const int count = GetNoOfNodes();
  TLabelBounds bounds;
  if (laidOut && FLabelBounds.fresh) {
    bounds = FLabelBounds;
    // The pass over the nodes is saved here, but the progress is still reported in the same steps.
    if (ProgressStep > 0)
      for (int i = ProgressStep; i <= count; i += ProgressStep) Progress(R32(100.0 * i / count));
  } else {
    for (int i = 1; i <= count; ++i) {
      const TNode* v = Node(i);
      if ((v->otu || v->compressed) && !v->hidden) bounds.Add(LabelEnd(v));
      if (ProgressStep > 0 && i % ProgressStep == 0) Progress(R32(100.0 * i / count));
    }
  }
  FLabelBounds.fresh = false;
  const int32_t minX = bounds.minX, minY = bounds.minY, maxX = bounds.maxX, maxY = bounds.maxY;
  // If the layout has not moved the records yet, all of them are moved, hidden ones too, so that
  // the upper left label end falls on 0.
  if (!bounds.moved)
    for (TNode& v : FNodes) {
      v.x -= minX;
      v.y -= minY;
    }
  // The root of a radiation and the centre of a circle were at 0,0, so after the move that point
  // lies at minus the corner.
  OriginX = -minX;
  OriginY = -minY;
  // The sums are made in 64 bits and cut down when they are stored.
  const int64_t W = 2 * static_cast<int64_t>(LeftMargin) + (maxX - minX);
  const int64_t H = 2 * static_cast<int64_t>(TopMargin) + (maxY - minY);
  PictureWidth = static_cast<int32_t>(W / 4);
  PictureHeight = static_cast<int32_t>(H / 4);
  if (AutoSize) ControlWidth = static_cast<int32_t>(std::min<int64_t>(ScreenWidth, W));
  ExtentWidth = static_cast<int32_t>(W);
  ExtentHeight = static_cast<int32_t>(H);
}

void TTreeCustomControl::SetTreeSizeTraditional() {
  Progress(10);
  const int n = FNoOfOTUs;
  const int count = GetNoOfNodes();
  int64_t W = 0, H = 0;
  TNode* const base = FNodes.data();
  const int pen = BranchPen.Width;
  // An inner node whose label the left margin makes room for.
  auto labelled = [&](const TNode* v, bool skipRoot) {
    if (v->hidden || (skipRoot && v == Root)) return false;
    if (v->anc == Root) {
      const TNode* sib = GetSiblingNode(v);
      // Of the root's two children the margin counts one only when the other is an inner node too
      // and stands no farther right.
      if (!IsInternal(sib) || sib->x > v->x) return false;
    }
    return true;
  };
  // Measures the whole picture and, if its height does not fit 32 bits, shrinks the rows, lays the
  // tree out again and repeats.
  for (;;) {
    W = H = 0;
    // The supports (shown unless node numbers are) are measured in the pass, and the inner nodes' rows
    // for the support or time labels' room gathered.
    const bool supports = !FShowNodeIds && FShowStats;
    // One place for each support from -1 to 1000, found at the support plus 1, with -1 for a width
    // not measured yet. A large tree has few different supports, so most nodes cost no measuring.
    std::vector<int> supportWidths(supports ? 1002 : 0, -1);
    int32_t m = 0;
    bool supportMeasured = false;
    int32_t innerTop = std::numeric_limits<int32_t>::max(), innerBottom = std::numeric_limits<int32_t>::min();
    // Whether a node's caption and bracket count is known once its ancestor's attribute is: the attributes
    // are gathered in the pass and compared after it, so that the pass never jumps to an ancestor's record.
    TSizeArrays& sa = FSizeArrays;
    sa.anc.resize(static_cast<size_t>(count));
    sa.attrib.resize(static_cast<size_t>(count));
    sa.group.resize(static_cast<size_t>(count));
    // Names of the tips shown, labels of the nodes shown, and captions and brackets of every node, in one
    // pass over the records. A name's font goes to the canvas only where the canvas holds another (set,
    // unknown once anything else is measured).
    const TTreeFont* set = nullptr;
    const bool charStates = GetShowCharState();
    for (int i = 1; i <= count; ++i) {
      TNode* v = Node(i);
      const auto j = static_cast<size_t>(i - 1);
      if (i <= n && !v->hidden) {
        // In the font the name is drawn with: the canvas holds whichever font was measured last.
        const TTreeFont& font = GetNodeAttrib(v)->Font;
        if (set != &font) FCanvas->SetFont(font);
        // With character states shown, LabelLength measures in another font further down, so the
        // canvas's font is not known for the next tip.
        set = charStates ? nullptr : &font;
        W = std::max<int64_t>(W, v->x + FCanvas->TextWidth(v->name));
        H = std::max<int64_t>(H, v->y);
      }
      sa.attrib[j] = v->attribIndex;
      sa.group[j] = v->groupIndex;
      sa.anc[j] = v != Root && !v->compressed && v->anc ? static_cast<int32_t>(v->anc - base) : -1;
      if (i > n && v != Root && !v->hidden) {
        innerTop = std::min(innerTop, v->y);
        innerBottom = std::max(innerBottom, v->y);
      }
      if (supports && i > n && labelled(v, true)) {
        supportMeasured = true;
        const bool kept = v->stats >= -1 && v->stats <= 1000;
        int* w = kept ? &supportWidths[static_cast<size_t>(v->stats + 1)] : nullptr;
        // A width not yet known is about to be measured in the support font, after which the
        // names' font has to be set again.
        if (!w || *w < 0) set = nullptr;
        const int width = w && *w >= 0 ? *w : TextWidth(StatsFont, IntToStr(v->stats));
        if (w) *w = width;
        // The smallest x that a support label reaches; a negative value asks for more left margin.
        m = std::min(m, v->x - width - 2 * pen - 10);
      }
      if (v->hidden) continue;
      const bool far = v->compressed && IsInternal(v) && !TopologyOnly;
      // The triangle of a cluster reaches farther right and lower than the node itself, so its
      // corners are measured in a view with lengths.
      int64_t s = far ? v->des1->x : v->x;
      if (v->otu || v->compressed)
        s += LabelLength(v, true);
      else
        s += 2 * GetLineWidth(v);
      W = std::max(W, s);
      int64_t b = v->y;
      if (far && v->des2->y > b) b = v->des2->y;
      H = std::max(H, b);
    }
    for (size_t j = 0; j < static_cast<size_t>(count); ++j) {
      const int32_t a = sa.anc[j];
      if (a < 0 || (sa.attrib[j] == sa.attrib[static_cast<size_t>(a)] &&
                    sa.group[j] == sa.group[static_cast<size_t>(a)]))
        continue;
      const TNode* v = base + j;
      // Only where the attribute or group changes does a bracket with a caption stand, and its far
      // end may lie beyond every name.
      W = std::max<int64_t>(W, v->bracketX + GetNodeAttrib(v)->CaptionExtent);
    }
    Canvas().SetFont(CharStateFont);
    if (HeightsAreTimes || ShowSamplingTimeScale) {
      auto decimalsOf = [](const std::string& t, int d) {
        const std::size_t dot = t.find('.');
        return dot == std::string::npos ? d : static_cast<int>(t.size() - dot - 1);
      };
      int d = -1;
      const int64_t span = R32(XScale * MaxDistance);
      if (CanShowScale() && ShowScale) {
        d = decimalsOf(ScaleText, d);
        W = std::max<int64_t>(W, 2 * TextWidth(ScaleFont, FloatToStrF(0, ffFixed, 15, std::max(d, 0))) +
                                     span + 4 * TextWidth(ScaleFont, ScaleCaption + "XXX"));
      }
      if (CanShowTimeScale() && (ShowTimeScale || ShowSamplingTimeScale)) {
        if (!ShowScale) d = decimalsOf(TimeText, d);
        W = std::max<int64_t>(W, 2 * TextWidth(ScaleFont, FloatToStrF(0, ffFixed, 15, std::max(d, 0))) +
                                     span + 4 * TextWidth(ScaleFont, TimeScaleCaption + "XXX"));
      }
    }
    LeftMargin = isRooted && ShowRoot ? 65 : 40;
    {
      bool measured = supports;
      // The canvas's font is the supports' once one was measured, as though they were measured here.
      if (supportMeasured) Canvas().SetFont(StatsFont);
      auto measure = [&](const std::function<void(TNode*)>& f, bool skipRoot) {
        measured = true;
        for (int k = n + 1; k <= count; ++k) {
          TNode* v = Node(k);
          if (labelled(v, skipRoot)) f(v);
        }
      };
      if (FShowNodeIds) {
        measure(
            [&](TNode* v) {
              const int w = TextWidth(StatsFont, IntToStr(v->index));
              m = std::min(m, v->x - 2 * pen - 4 * w - 10);
            },
            false);
      } else if (ShowDivergenceTimes && !FShowStats) {
        measure(
            [&](TNode* v) {
              const int w = TextWidth(
                  TimesFont, FloatToStrF(TimeFactor * v->height + LatestTime, ffFixed, 8, DivTimeDecimals));
              m = std::min(m, v->x - 4 * w - 2 * pen - 10);
            },
            true);
      }
      // Keeps 40 units free to the left of the farthest label: if one reaches to -20, the margin
      // becomes 60.
      if (measured && LeftMargin + m < 40) LeftMargin = 40 - m;
    }
    if (HeightsAreTimes && !TopologyOnly && ShowHeightErrBar && HeightRangeFunc) {
      for (int k = n + 1; k <= count; ++k) {
        TNode* v = Node(k);
        if (v == Root || v->x == v->anc->x) continue;
        double low = 0, high = 0;
        HeightRangeFunc(k, low, high);
        // An error bar may reach left of the root, and the margin is widened by the part that
        // does.
        if (v->x - R32(XScale * low) < 0) LeftMargin = std::max(LeftMargin, R32(low * XScale));
        W = std::max<int64_t>(W, v->x + R32(XScale * high) + 10);
      }
    }
    TopMargin = FontHeight(OTUFont);
    auto topFor = [&](const TTreeFont& f, int offsetY) {
      // No inner row was gathered, so the two limits still have their start values and there is
      // nothing to make room for.
      if (innerTop > innerBottom) return;
      const int fh = FontHeight(f);
      H = std::max<int64_t>(H, static_cast<int64_t>(innerBottom) + fh + offsetY + 2);
      const int top = innerTop - fh - offsetY - 2;
      if (top < 0) TopMargin = std::max(TopMargin, -top);
    };
    if (isStats)
      topFor(StatsFont, StatsOffset.y);
    else if (isTimes)
      topFor(TimesFont, TimesOffset.y);
    if (isBranchLength() && ShowBLen()) TopMargin = std::max(TopMargin, FontHeight(BLenFont) + 5);
    TopMargin += 5;
    W += LeftMargin + 40;
    H += TopMargin;
    const int s = FontHeight(ScaleFont);
    if (!HeightsAreTimes) {
      if (ShowSamplingTimeScale && !TopologyOnly)
        H += FPixelsPerOTU + 10 * s + 16;
      else if (CanShowScale() && ShowScale && !TopologyOnly)
        H += FPixelsPerOTU + 6 * s + 16;
      else
        H += 16;
    } else if (ShowScale || (CanShowTimeScale() && ShowTimeScale)) {
      H += FPixelsPerOTU + 10 * s + 16;
    }
    const int64_t limit = std::numeric_limits<int32_t>::max();
    if (H <= limit || FPixelsPerOTU == 1) break;
    // Takes the excess off each row and a quarter of what is left. With 2,000,000 tips and rows of
    // 2000, the height is about 4,000,000,000, the excess comes to 926 a tip, and the new row is
    // 268.
    int32_t p = static_cast<int32_t>(
        std::max<int64_t>(1, static_cast<int64_t>((FPixelsPerOTU - static_cast<double>(H - limit) / n) / 4)));
    if (p < 2) p = 1;
    if (p >= FPixelsPerOTU) p = std::max(1, FPixelsPerOTU / 2);  // always shrinks, so the loop ends
    FPixelsPerOTU = p;
    // The subtree heights follow the new row height and have to be ready before the layout, which
    // reads them for compressed clusters.
    ComputeSubtreeHeights(Root);
    SetPositions();
  }
  // With rows of 1 the loop ends even if the height is still too large, so both values are cut to
  // the limit here.
  H = std::min<int64_t>(H, std::numeric_limits<int32_t>::max());
  W = std::min<int64_t>(W, std::numeric_limits<int32_t>::max());
  PictureWidth = static_cast<int32_t>(W / 4);
  PictureHeight = static_cast<int32_t>(H / 4);
  if (AutoSize)
    ControlWidth = static_cast<int32_t>(
        std::min<int64_t>(ScreenWidth, W + (FShowNodeIds ? Canvas().TextWidth("(100000)") : 0)));
  ExtentWidth = static_cast<int32_t>(W);
  ExtentHeight = static_cast<int32_t>(H);
}

void TTreeCustomControl::ComputeScaleTick() {
  if (!Root) return;
  double t = Root->height * 2 / 10;
  // Written as a negated comparison so that a NaN is turned away too. A tree without height keeps
  // the tick it has.
  if (!(t > 0) || !std::isfinite(t)) return;
  t = RoundScaleTick(t);
  ScaleTick = ScaleTickStep = t;
  // A new length scale makes the old time scale meaningless, so it is dropped until a time factor
  // is set again.
  TimeFactor = TimeTick = TimeTickStep = 0;
  TimeText.clear();
  const int mag = DecimalMagnitude(t);
  SetScaleText(FloatToStrF(t, ffFixed, 15, mag < 1 ? -mag : 0));
}

void TTreeCustomControl::SetTimeFactor(double x) {
  if (!Ready || !isBranchLength()) return;
  TimeFactor = x;
  // The rounding takes a logarithm, so a factor or tick of zero gives no time tick at all.
  // Otherwise the size is rounded and the sign put back: a factor of 50 and a scale tick of 0.05
  // give 2.5, which is rounded to 2.
  if (std::fabs(x) < 1e-14 || !(std::fabs(x) * ScaleTick > 0)) {
    TimeTick = 0;
  } else {
    TimeTick = RoundScaleTick(std::fabs(x) * ScaleTick);
    if (x < 0) TimeTick = -TimeTick;
  }
  TimeTickStep = TimeTick;
  const int mag = DecimalMagnitude(std::fabs(TimeTick));
  TimeText = FloatToStrF(TimeTick + LatestTime, ffFixed, 15, mag < 1 ? -mag : 0);
}

void TTreeCustomControl::SetLatestTime(double x) {
  LatestTime = x;
  const int mag = DecimalMagnitude(std::fabs(TimeTick));
  TimeText = FloatToStrF(TimeTick + LatestTime, ffFixed, 15, mag < 1 ? -mag : 0);
}

void TTreeCustomControl::SetTimeOfFocusedNode(double t) {
  if (!Ready || !isBranchLength() || FocusIndex <= 0 || t <= 0) return;
  const double h = Node(FocusIndex)->height;
  // The factor makes the focused node's height stand for the given time: a height of 0.25 and a
  // time of 10 give 40. At height 0, as for the deepest tip, no factor exists and nothing is
  // changed.
  if (h > 0) SetTimeFactor(t / h);
}

double TTreeCustomControl::GetScaleUnit() const {
  if (FBLenScale <= 0) return 1;
  // Finds the power of ten that is drawn 100 to 1000 units long: a scale of 800 gives 1, and a
  // scale of 4500 gives 0.1, drawn as 450.
  return std::pow(10.0, 2 - std::floor(std::log10(FBLenScale)));
}

double TTreeCustomControl::GetTreeWidthInUnits() const {
  if (std::fabs(static_cast<float>(FBLenScale)) <= 1e-12) return FTreeWidth;
  return FTreeWidth / FBLenScale;
}

double TTreeCustomControl::GetNodeTime(int n) const {
  return NodeTimeFunc ? NodeTimeFunc(n) : 0;
}

double TTreeCustomControl::GetFocusedNodeTime() const {
  return FocusIndex > 0 ? GetNodeTime(FocusIndex) : 0;
}

std::string TTreeCustomControl::FormatSampleDate(double x) const {
  // A clearly negative value is shown as a number without decimals; anything else goes through the
  // calendar.
  if (x < -1e-12) return IntToStr(Trunc(x));
  return FormatDateTime("mmm dd, yyyy", DecimalYearToDate(x));
}

std::string TTreeCustomControl::GetTimeText(bool asDate, double x) const {
  if (asDate) return FormatSampleDate(x);
  return Trim(FloatToStrF(x, ffFixed, 15, DivTimeDecimals));
}

std::string TTreeCustomControl::GetFocusedTimeText(bool asDate) const {
  return GetTimeText(asDate, GetFocusedNodeTime());
}

bool TTreeCustomControl::CanShowTimeScale() const {
  return CanShowScale() && std::fabs(TimeTick) >= 1e-15;
}

void TTreeCustomControl::SetScaleText(const std::string& text) {
  ScaleText = text;
  ScaleTick = StrToFloat(text);
  // The text is written anew from the number just read, so 0.1 comes out as 0.10 and the text and
  // tick agree.
  ScaleText = FormatMinDecimals(ScaleTick, ScaleDecimals);
}

void TTreeCustomControl::SetScaleTick(double value) {
  ScaleTick = value;
  ScaleText = FormatMinDecimals(value, ScaleDecimals);
}

void TTreeCustomControl::SetTimeText(const std::string& text) {
  TimeText = text;
  TimeTick = StrToFloat(text);
}

int TTreeCustomControl::GetScaleInfo(int& position, std::string& text) const {
  const double U = GetScaleUnit();
  const double W = GetTreeWidthInUnits();
  // The position is the unit's share of the tree's width on a range of 8190. With a scale of 800
  // and a width of 1600 the unit is 1, the width 2, the position 4095, and the result is 800.
  position = std::fabs(W) <= 1e-12 ? 8190 : static_cast<int>(std::floor(U * 8190 / W));
  text.clear();
  if (U > 0) {
    const int decimals = U >= 1 ? 0 : -static_cast<int>(std::floor(std::log10(U)));
    text = "Pixels / " + FloatToStrF(U, ffFixed, 15, decimals);
  }
  return R32(U * FBLenScale);
}

void TTreeCustomControl::SetPixelsPerUnit(int p) {
  const double U = GetScaleUnit();
  // The opposite of GetScaleInfo: p is the drawn length of the current unit, so at a unit of 0.1 a
  // request for 450 sets a scale of 4500.
  SetBLenScale(U > 1e-12 ? static_cast<double>(Round(p / U)) : p);
}

// ---- Topology ----

TTreeCustomControl::TSupportRule TTreeCustomControl::SupportRule() const {
  return {MaxStats, false, isRooted && ShowRoot, false};
}

void TTreeCustomControl::ComputeSupportValues() {
  if (!Root) return;
  const TSupportRule r = SupportRule();
  const int count = GetNoOfNodes();
  for (int i = 1; i <= count; ++i) SetSupport(*Node(i), i == count, r);
  JoinRootSupports();
}

void TTreeCustomControl::MoveRootTo(TNode* node, bool midpoint) {
  kest::MoveRoot(Root, node, midpoint, false);
}

void TTreeCustomControl::FocusOnRootAfterMove() {
  ComputeNodeHeights();
  ApplyNodeAttributes();
  FocusOnRoot();
  TNode* a = Root->des1;
  TNode* b = Root->des2;
  // The smaller side is passed first; with equal sizes it is the second child.
  if (a->size < b->size)
    MarkRootSides(a, b);
  else
    MarkRootSides(b, a);
}

void TTreeCustomControl::MoveRoot() {
  if (!Ready || FocusIndex == 0 || !Root || FocusIndex == Root->index) return;
  TNode* q = Node(FocusIndex);
  TNode* r = Root;
  // If the focused branch starts at the root, the root only slides along it to the clicked point
  // and no link changes. Any other branch needs the tree to be turned.
  if (q->anc == r) {
    TNode* other = GetSiblingNode(q);
    double d;
    if (FTreeStyle == tsRadiation) {
      // Node and root at the same point would make the share below a division by zero, so nothing
      // is moved.
      if (q->x == r->x && q->y == r->y) return;
      const double full = std::hypot(q->x - r->x, q->y - r->y);
      const double part = std::hypot(FocusPoint.x - r->x, FocusPoint.y - r->y);
      d = std::min(q->blen * part / full, q->blen);
    } else {
      if (q->x == r->x) return;
      d = static_cast<double>(FocusPoint.x - r->x) * q->blen / (q->x - r->x);
    }
    // What the focused branch loses its sibling gains, so the distance between the two stays the
    // same. With branches 4 and 1 and a click a quarter of the way along, they become 3 and 2.
    q->blen -= d;
    q->downDistance -= d;
    other->blen += d;
    other->downDistance += d;
  } else {
    MoveRootTo(q, false);
    ComputeSizesAndHeights();
  }
  FocusOnRootAfterMove();
}

void TTreeCustomControl::MoveRootOffChild() {
  if (!Ready || !Root) return;
  TNode* zero = Root->x == Root->des1->x ? Root->des1 : Root->x == Root->des2->x ? Root->des2 : nullptr;
  if (!zero) return;
  TNode* other = GetSiblingNode(zero);
  ClearFocus();
  FocusIndex = other->index;
  BranchFocused = true;
  // The point lies a tenth of the way from the root to the other child. It stands in for a click,
  // as MoveRoot reads where to put the root from the focus.
  FocusPoint.x = (9 * Root->x + other->x) / 10;
  FocusPoint.y = (9 * Root->y + other->y) / 10;
  MoveRoot();
  ClearFocus();
}

void TTreeCustomControl::MakeRootOnMidPoint() {
  if (!Ready || isRooted || !GetIsBranchLength()) return;
  ClearFocus();
  SetChildHeights(Root);
  TNode* q = Root->des1;
  for (int i = 1; i <= GetNoOfNodes(); ++i) {
    TNode* v = Node(i);
    if (v == Root) continue;
    // The same test as in WalkWithLengths. The last node in number that passes wins, so both ways
    // choose alike.
    if (v->blen - std::fabs(v->outDistance - v->downDistance) >= 0) q = v;
  }
  MoveRootTo(q, true);
  ComputeSizesAndHeights();
  ComputeNodeHeights();
  ApplyNodeAttributes();
}

void TTreeCustomControl::MirrorCluster(TNode* top) {
  // The whole walk is collected before the first swap, so changing the children does not disturb
  // it. Swapping at every inner node reverses the order of all the tips below.
  for (TNode* v : PreOrder(top))
    if (IsInternal(v)) std::swap(v->des1, v->des2);
}

void TTreeCustomControl::MakeRootByOutgroup(bool rearrange) {
  if (!Ready || isRooted || !HasOutgroup()) return;
  for (int i = 1; i <= FNoOfOTUs; ++i) Node(i)->inTaxaSet = Node(i)->outgroup;
  TNode* q = FindOutgroupRootNode(Root);
  if (!q || q == Root) return;
  MoveRootTo(q, true);
  FinishRootMove(&TNode::inTaxaSet, rearrange);
}

void TTreeCustomControl::MakeRootByTaxa(const TStringList& names, bool rearrange) {
  if (!Ready || isRooted || !HasMarkedNodes()) return;
  for (int i = 1; i <= GetNoOfNodes(); ++i) {
    TNode* v = Node(i);
    v->marked = false;
    // Names are looked up for tips only, and all earlier marks are wiped so that the clade found
    // below is the only one marked.
    v->inTaxaSet = v->otu && names.IndexOf(v->name) >= 0;
  }
  TNode* q = FindMarkedClade(Root, GetNoOfNodes());
  if (q)
    for (TNode* v : PreOrder(q)) v->marked = true;
  if (!q || q == Root) return;
  MoveRootTo(q, false);
  FinishRootMove(&TNode::marked, rearrange);
}

// The new root's chosen side goes second; rearranging puts any marked or outgroup taxon there too.
void TTreeCustomControl::FinishRootMove(bool TNode::*chosen, bool rearrange) {
  ComputeSizesAndHeights();
  // Mirroring the whole tree also exchanges the root's two sides, which brings the chosen one to
  // second place.
  if (Root->des1->*chosen) MirrorCluster(Root);
  if (rearrange) {
    bool hit = false;
    for (TNode* v : PreOrder(Root->des1))
      if (v->marked || (v->otu && v->outgroup)) hit = true;
    if (hit) MirrorCluster(Root);
  }
  ComputeNodeHeights();
}

void TTreeCustomControl::FlipCluster() {
  if (!(NodeFocused || BranchFocused) || FocusIndex <= FNoOfOTUs || FocusIndex > GetNoOfNodes()) return;
  TNode* v = Node(FocusIndex);
  // Heights, sizes and supports do not depend on the order of the children, so laying the tree out
  // again is enough.
  std::swap(v->des1, v->des2);
  BuildTree();
}

void TTreeCustomControl::FlipAllCluster() {
  if (!(NodeFocused || BranchFocused) || FocusIndex <= FNoOfOTUs || FocusIndex > GetNoOfNodes()) return;
  MirrorCluster(Node(FocusIndex));
  BuildTree();
}

void TTreeCustomControl::SortInInputOrder() {
  if (Root) SortChildrenByMinOTU(Root);
}

void TTreeCustomControl::SortBalanced() {
  if (Root) SortChildrenBySize(Root);
}

void TTreeCustomControl::SortByYear() {
  // A node without further information sorts with the key -1; the two sorts by name below use an
  // empty text in the same way.
  if (Root) SortByIntegerKey(Root, [](const TNode& v) { return v.otuInfo ? v.otuInfo->GetYear() : -1; });
}

void TTreeCustomControl::SortByContinent() {
  if (Root)
    SortByNameKey(Root, [](const TNode& v) { return v.otuInfo ? v.otuInfo->GetContinent() : std::string(); });
}

void TTreeCustomControl::SortByGroup() {
  if (Root)
    SortBySecondNameKey(Root,
                        [](const TNode& v) { return v.otuInfo ? v.otuInfo->GetGpName() : std::string(); });
}

void TTreeCustomControl::ComputeNodeHeights() {
  if (!Ready || !Root) return;
  WalkFromRoot(FWalk, true);
  ComputeNodeHeights(FWalk);
}

// Each height needs only its children's, so the walk runs backwards for the heights from below.
void TTreeCustomControl::ComputeNodeHeights(const std::vector<TNode*>& pre) {
  if (!Ready || !Root) return;
  const auto post = Reversed(pre);
  // The average is weighted by the number of tips, while the height is the plain mean of the two
  // sides. With 2 over one tip and 5 over two, the average is 4 and the height 3.5. The sizes must
  // be up to date.
  if (UseAverageHeights) {
    for (TNode* v : post) {
      if (!IsInternal(v)) {
        v->avgDownDistance = v->height = 0;
        continue;
      }
      const double t1 = v->des1->blen + v->des1->avgDownDistance,
                   t2 = v->des2->blen + v->des2->avgDownDistance;
      v->avgDownDistance = (t1 * v->des1->size + t2 * v->des2->size) / v->size;
      v->height = (t1 + t2) / 2;
    }
    return;
  }
  if (NodeHeightFunc && (HeightsAreTimes || GetIsTimes())) {
    const int n = FNoOfOTUs;
    // The height function works on a copy of the tree and changes the lengths there. The heights
    // are then taken from that copy, and the records keep their own branch lengths.
    TTreeData tree(n, true, GetIsSE(), false);
    for (int k = n + 1; k <= 2 * n - 1; ++k) {
      const TNode* v = Node(k);
      tree.SetNode(k - n - 1, v->des1->index - 1, v->des2->index - 1);
      tree.SetDataCoverage(k - n - 1, v->dataCoverage);
    }
    for (int i = 1; i <= 2 * n - 2; ++i) {
      tree.SetBLen(i - 1, Node(i)->blen);
      if (GetIsSE()) tree.SetSE(i - 1, Node(i)->se);
    }
    for (int i = 1; i <= n; ++i) tree.SetIsOutgroupMember(i - 1, Node(i)->outgroup);
    NodeHeightFunc(tree);
    // The root has no entry in the copied tree, so its branch is taken as 0 and not looked up.
    auto b = [&](const TNode* v) { return v == Root ? 0.0 : tree.GetBLen(v->index - 1); };
    std::vector<double> down(static_cast<size_t>(2 * n), 0);
    for (TNode* v : post)
      if (IsInternal(v))
        down[static_cast<size_t>(v->index)] =
            std::max(b(v->des1) + down[static_cast<size_t>(v->des1->index)],
                     b(v->des2) + down[static_cast<size_t>(v->des2->index)]);
    Root->height = down[static_cast<size_t>(Root->index)];
    for (TNode* v : pre)
      if (v != Root) v->height = v->anc->height - b(v);
    return;
  }
  // First from below, which gives the root its height, then from the root down with each branch
  // taken off. Under a root with tips on branches 5 and 3 the root gets 5 and the tips 0 and 2.
  for (TNode* v : post)
    v->height =
        IsInternal(v) ? std::max(v->des1->blen + v->des1->height, v->des2->blen + v->des2->height) : 0;
  for (TNode* v : pre)
    if (v != Root) v->height = v->anc->height - v->blen;
}

void TTreeCustomControl::FocusOnRoot() {
  if (Root) FocusOnNode(Root->index);
}

bool TTreeCustomControl::IsRootFocused() const {
  return Root && FocusIndex == Root->index;
}

void TTreeCustomControl::SetOutgroupMember(int index, bool value) {
  if (Ready && index >= 1 && index <= FNoOfOTUs) Node(index)->outgroup = value;
}

bool TTreeCustomControl::GetOutgroupMember(int index) const {
  return index >= 1 && index <= FNoOfOTUs && Node(index)->outgroup;
}

bool TTreeCustomControl::HasOutgroup() const {
  for (int i = 1; i <= FNoOfOTUs; ++i)
    if (Node(i)->outgroup) return true;
  return false;
}

int TTreeCustomControl::FindOutgroupRootIndex() {
  // The result is 0 without a tree, and the current root's number when there is no outgroup or no
  // node is found. The inTaxaSet flags stay set afterwards.
  if (!Root) return 0;
  if (!HasOutgroup()) return Root->index;
  for (int i = 1; i <= FNoOfOTUs; ++i) Node(i)->inTaxaSet = Node(i)->outgroup;
  TNode* q = FindOutgroupRootNode(Root);
  return q ? q->index : Root->index;
}

bool TTreeCustomControl::IsOutgroupInFirstCluster() const {
  if (!Root) return false;
  for (TNode* v : PreOrder(Root->des1))
    if (v->otu && v->outgroup) return true;
  return false;
}

bool TTreeCustomControl::InSecondRootCluster(int index) const {
  const TNode* v = Node(index);
  while (v->anc && v->anc != Root) v = v->anc;
  return v == Root->des2;
}

void TTreeCustomControl::GetRootSideTaxa(std::vector<std::string>& list) const {
  list.clear();
  for (int i = 1; i <= FNoOfOTUs; ++i)
    if (Node(i)->marked) list.push_back(Node(i)->name);
}

bool TTreeCustomControl::IsInCompressedCluster(const TNode* node) const {
  for (const TNode* v = node; v; v = v->anc)
    if (v->compressed || v->autoCompressed) return true;
  return false;
}

TNode* TTreeCustomControl::FindCompressedAncestor(TNode* node) const {
  for (TNode* v = node; v; v = v->anc)
    if (v->compressed || v->autoCompressed) return v;
  return nullptr;
}

// ---- Focus ----

void TTreeCustomControl::Subscribe(const void* owner, TChangeObserver observer) {
  // Each owner has one observer, and subscribing again replaces it.
  for (auto& [o, f] : FObservers)
    if (o == owner) {
      f = std::move(observer);
      return;
    }
  FObservers.emplace_back(owner, std::move(observer));
}

void TTreeCustomControl::Unsubscribe(const void* owner) {
  std::erase_if(FObservers, [owner](const auto& o) { return o.first == owner; });
}

void TTreeCustomControl::Changed(TBoxChange what) {
  // An observer may unsubscribe, or subscribe another, while it is told.
  const auto observers = FObservers;
  for (const auto& [owner, observer] : observers)
    if (observer) observer(*this, what);
}

void TTreeCustomControl::ClearFocus() {
  // The mark is repainted, not wiped in place.
  const bool marked = NodeFocused || BranchFocused;
  // All kinds of focus are cleared, but a repaint and the notice to the observers follow only if a
  // node or branch was really marked.
  FocusIndex = 0;
  FocusedNameIndex = 0;
  ValueIndex = 0;
  LastFoundIndex = 0;
  NodeFocused = BranchFocused = ValueFocused = false;
  if (marked && OnInvalidate) OnInvalidate();
  if (marked) Changed(TBoxChange::Info);
}

void TTreeCustomControl::FocusOnNode(int n) {
  if (NodeFocused && FocusIndex == n) return;
  // The old focus goes even when the number is out of range, so any such number can be used to
  // clear it. FocusOnBranch instead leaves the focus alone for a bad number or the root.
  ClearFocus();
  if (n < 1 || n > GetNoOfNodes()) return;
  FocusIndex = n;
  NodeFocused = true;
  FocusPoint = {Node(n)->x, Node(n)->y};
  if (OnChange) OnChange();
  Changed(TBoxChange::Info);
  // The mark shows at the next paint of the view.
  if (OnInvalidate) OnInvalidate();
}

void TTreeCustomControl::FocusOnBranch(int n) {
  if (n < 1 || n > GetNoOfNodes() || Node(n) == Root || !Node(n)->anc) return;
  if (BranchFocused && FocusIndex == n && FocusedNameIndex == 0 && !ValueFocused) return;
  ClearFocus();
  FocusIndex = n;
  BranchFocused = true;
  const TNode* v = Node(n);
  // The middle of the branch is also the point MoveRoot uses when no click has set another.
  FocusPoint = {(v->anc->x + v->x) / 2, (v->anc->y + v->y) / 2};
  if (OnChange) OnChange();
  Changed(TBoxChange::Info);
  if (OnInvalidate) OnInvalidate();
}

bool TTreeCustomControl::KeyDown(int key, bool shiftHeld) {
  // Without a focus, or with shift held, the key is left to others. Otherwise the result is true,
  // also for keys that do nothing here.
  if (FocusIndex == 0 || shiftHeld || !Root) return false;
  TNode* v = Node(FocusIndex);
  switch (key) {
    case VK_HOME:
      FocusOnNode(Root->index);
      break;
    case VK_LEFT:
      if (NodeFocused && v != Root) {
        FocusOnBranch(v->index);
      } else if (BranchFocused) {
        TNode* a = v->anc;
        while (a && a != Root && a->hidden) a = a->anc;
        if (a) FocusOnNode(a->index);
      }
      break;
    case VK_RIGHT:
      if (BranchFocused) FocusOnNode(v->index);
      break;
    case VK_UP:
    case VK_DOWN:
      if (NodeFocused && IsInternal(v) && !v->compressed) {
        TNode* c = key == VK_UP ? v->des1 : v->des2;
        while (IsInternal(c) && c->hidden) c = key == VK_UP ? c->des1 : c->des2;
        FocusOnBranch(c->index);
      } else if (BranchFocused) {
        FocusOnNode(v->index);
      }
      break;
    default:
      break;
  }
  if (OnInvalidate) OnInvalidate();
  return true;
}

// ---- Attributes ----

TNodeAttrib* TTreeCustomControl::GetNodeAttrib(const TNode* node) const {
  // The automatic attribute comes first, then the subtree attribute, then the group. A negative
  // attribIndex stands for a group as -g-1, so group 0 is -1 and group 2 is -3. An index outside
  // its list falls through to the base attribute.
  if (AutoCompressionOn && node->autoAttribIndex >= 0 && node->autoAttribIndex < FAutoAttribList.Count())
    return FAutoAttribList.Items(node->autoAttribIndex);
  if (node->attribIndex >= 0 && node->attribIndex < FAttribList.Count())
    return FAttribList.Items(node->attribIndex);
  const int g = node->attribIndex < 0 ? -node->attribIndex - 1 : node->groupIndex;
  if (g >= 0 && g < FGroupAttribList.Count()) return FGroupAttribList.Items(g);
  return FAttribList.Items(0);
}

TNodeMarker TTreeCustomControl::GetShownMarker(const TNode* node) const {
  if ((!node->otu && !node->compressed) || node->marker.Shape == msNone) return {};
  if (UseGroupAttribs && node->attribIndex < 0 && node->groupIndex >= 0 &&
      node->groupIndex < FGroupAttribList.Count()) {
    const TNodeAttrib* g = FGroupAttribList.Items(node->groupIndex);
    if (g->ShowTaxonMarker && g->Marker == node->marker) return node->marker;
  }
  const TNode* v = node;
  while (v->attribIndex < 0 && v->anc) v = v->anc;
  if (v->attribIndex >= 0 && v->attribIndex < FAttribList.Count() &&
      FAttribList.Items(v->attribIndex)->ShowTaxonMarker)
    return node->marker;
  return {};
}

int TTreeCustomControl::GetMarkerSize(const TNode* node) {
  const TNodeMarker m = GetShownMarker(node);
  if (m.Shape == msNone) return 0;
  const TNodeAttrib* a = GetNodeAttrib(node);
  const int h = FontHeight(node->otu ? a->Font : a->CaptionFont);
  // The tests go by the order of the shapes, so a new shape has to be put into the range whose
  // size it should have.
  if (m.Shape <= msFilledCircle) return h / 4;
  if (m.Shape <= msFilledDownTriangle) return h / 2;
  return R32(h / 2.4494897427831781);
}

int TTreeCustomControl::GetLineWidth(const TNode* node) const {
  return GetLineWidth(node, *GetNodeAttrib(node));
}

int TTreeCustomControl::GetLineWidth(const TNode* node, const TNodeAttrib& own) const {
  if (node == Root || !node->anc) return FAttribList.Items(0)->LinePen.Width;
  const TNodeAttrib* a = &own;
  if (a->BranchOption == boFullBranch || a->BranchOption == boHalfBranch) return a->LinePen.Width;
  // An attribute that covers the branches only does not reach the branch leading to its own top,
  // unless that branch is the place where the attribute changes. The climb below then looks for
  // the next visible ancestor whose attribute does.
  if (a->BranchOption == boBranchOnly && node->attribIndex != node->anc->attribIndex) return a->LinePen.Width;
  for (const TNode* v = node->anc; v && v != Root; v = v->anc) {
    a = GetNodeAttrib(v);
    if (a->BranchOption != boBranchOnly && !v->hidden) return a->LinePen.Width;
  }
  return a->LinePen.Width;
}

int TTreeCustomControl::GetBranchWidth(const TNode* node) const {
  if (node == Root || !node->anc) return 0;
  const TNodeAttrib* a = GetNodeAttrib(node);
  if (a->BranchOption == boFullBranch) return a->LinePen.Width;
  const TNode* v = node->anc;
  while (v != Root && (GetNodeAttrib(v)->BranchOption == boBranchOnly || v->hidden)) v = v->anc;
  return GetNodeAttrib(v)->LinePen.Width;
}

void TTreeCustomControl::ClearCompression() {
  // The walk enters compressed clusters, since the nodes inside them are the hidden ones that have
  // to be shown again.
  WalkFromRoot(FWalk, true);
  for (TNode* v : FWalk) {
    v->compressed = v->autoCompressed = false;
    v->autoAttribIndex = -1;
    v->hidden = false;
  }
}

void TTreeCustomControl::SetUseSubtreeAttrib(bool value) {
  if (value == UseSubtreeAttribs) return;
  UseSubtreeAttribs = value;
  if (!value) ClearCompression();
  ApplyNodeAttributes();
}

void TTreeCustomControl::SetUseGroupAttrib(bool value) {
  if (value == UseGroupAttribs) return;
  UseGroupAttribs = value;
  if (!value) ClearCompression();
  ApplyNodeAttributes();
}

void TTreeCustomControl::DeleteSubtreeAttribs() {
  while (FAttribList.Count() > 1) FAttribList.Delete(FAttribList.Count() - 1);
}

void TTreeCustomControl::ComputeCaptionRoom(TNodeAttrib& a) {
  const int h = FontHeight(a.CaptionFont);
  const int q = R32(h / 2.0);
  // The name is measured in whatever font the canvas holds, so the caller has to set the caption
  // font just before this.
  const int b = Canvas().TextWidth(a.Name + " ");
  const bool image = a.ShowImage && !a.Bitmap.Empty();
  const int W = a.Bitmap.Width;
  const bool topOrBottom = a.ImagePosition == gaTop || a.ImagePosition == gaBottom;
  int room = 0;
  if (a.IsCompressed()) {
    if (a.ShowTaxonMarker && a.Marker.Shape != msNone) room += 2 * h;
  } else if (a.ShowBracket) {
    room += q + a.BracketPen.Width;
  }
  const bool caption = a.ShowsCaption();
  if (caption) {
    // An image above or below the caption shares its width, so only the wider of the two counts.
    // With a caption of 50, an image of 30 and a gap of 6, the room is 50 and not 86; the gap
    // added at the end makes it 56.
    if (!(image && topOrBottom) || b >= W + q) room += b;
  }
  if (image) {
    if (!(caption && topOrBottom) || b < W + q) room += W + q;
  }
  if (room > 0) room += q;
  a.CaptionExtent = room;
}

void TTreeCustomControl::MeasureNode(TNode* v, const TNodeAttrib& a, bool withSpecies) {
  TMeasurePass pass;
  MeasureNode(v, a, withSpecies, pass);
}

// The pass keeps the attribute font the canvas was last given here, so that the canvas takes each font
// once (it ends with the font measured last, as with a font given for every text), the height of the last
// font asked, and the text measured, whose room a long name then does not take anew.
void TTreeCustomControl::MeasureNode(TNode* v, const TNodeAttrib& a, bool withSpecies, TMeasurePass& pass) {
  auto width = [&](const std::string& text) {
    if (pass.set != &a.Font) {
      FCanvas->SetFont(a.Font);
      pass.set = &a.Font;
    }
    // The width includes one space after the name, which keeps what follows off the text.
    pass.text.assign(text).push_back(' ');
    return FCanvas->TextWidth(pass.text);
  };
  auto height = [&] {
    if (pass.heightOf != &a.Font) {
      pass.heightOf = &a.Font;
      pass.height = FontHeight(a.Font);
    }
    return pass.height;
  };
  if (v->name.empty()) {
    v->nameWidth = v->nameHeight = 0;
  } else {
    v->nameWidth = width(v->name);
    if (!v->mappedName.empty()) {
      v->nameWidth += TextWidth(a.BoldFontCopy(), v->mappedName + " ");
      // The mapped name was measured in the bold font, so the canvas no longer holds the
      // attribute's own.
      pass.set = nullptr;
    }
    v->nameHeight = height();
  }
  if (!withSpecies) return;
  if (v->speciesName.empty()) {
    v->speciesNameWidth = v->speciesNameHeight = 0;
  } else {
    v->speciesNameWidth = width(v->speciesName);
    v->speciesNameHeight = height();
  }
}

void TTreeCustomControl::ApplyNodeAttributes() {
  ApplyAttributes(false, TLengthsWrite{});
}

void TTreeCustomControl::ApplyAttributes(bool sizesFresh, const TLengthsWrite& pending) {
  InvalidateHitIndex();
  const int count = GetNoOfNodes();
  const bool groups = UseGroupAttribs && FGroupAttribList.Count() > 0;
  const bool subtrees = UseSubtreeAttribs && FAttribList.Count() > 1;
  // Automatic compression takes effect also on a tree nothing else formats.
  const bool autos = AutoCompressionOn && FAutoAttribList.Count() > 0;
  const bool formats = groups || subtrees || autos;
  // When something formats the tree, the passes below read sizes from the records, so the pending
  // results are written first. Otherwise each record gets them in the single loop below.
  if (!Root || formats) WriteWalkLengths(pending);
  if (!Root) return;
  if (!formats) {
    // Nothing formats the tree: the compression is cleared and every text measured in the base attribute's
    // font, in one pass (every record is in the tree, so the walk that clears compression meets them all).
    const TNodeAttrib& base = *FAttribList.Items(0);
    const TWorkArray<TLengthArrays::TItem>& walked = FLengthArrays.at;
    TMeasurePass pass;
    for (int i = 1; i <= count; ++i) {
      TNode* v = Node(i);
      if (pending.due && (walked[static_cast<size_t>(i - 1)].met & 1))
        WriteWalkLength(static_cast<size_t>(i - 1), pending.heights, pending.lengths);
      v->attribIndex = 0;
      v->autoAttribIndex = -1;
      if (!IsGeneDups && !v->otu) v->marker.Shape = msNone;
      v->compressed = v->autoCompressed = v->hidden = false;
      MeasureNode(v, base, true, pass);
      // Nothing compressed, a cluster's room is its tips' rows.
      if (sizesFresh && Ready && (v->otu || IsInternal(v)))
        v->subtreeHeight = static_cast<int32_t>(static_cast<int64_t>(FPixelsPerOTU) * v->size);
    }
    if (!sizesFresh) ComputeSubtreeHeights(Root);
    return;
  }
  for (int i = 1; i <= count; ++i) {
    TNode* v = Node(i);
    v->attribIndex = 0;
    v->autoAttribIndex = -1;
    if (!IsGeneDups && !v->otu) v->marker.Shape = msNone;
  }
  ClearCompression();
  if (AutoCompressionOn)
    for (int i = 0; i < FAutoAttribList.Count(); ++i) {
      const int k = FAutoAttribList.Items(i)->NodeIndex;
      if (k >= 1 && k <= count) Node(k)->autoAttribIndex = i;
    }
  if (groups) {
    for (TNode* v : PostOrder(Root))
      if (IsInternal(v))
        v->groupIndex = v->des1->groupIndex == v->des2->groupIndex ? v->des1->groupIndex : -1;
    for (int i = 1; i <= count; ++i) {
      TNode* v = Node(i);
      if (v == Root || !v->anc) continue;
      const int g = v->groupIndex;
      // The group's marker goes to the top node of each stretch of one group. A tip that already
      // has a marker of its own keeps it.
      if (g != v->anc->groupIndex && g >= 0 && g < FGroupAttribList.Count() &&
          (!v->otu || v->marker.Shape == msNone))
        v->marker = FGroupAttribList.Items(g)->Marker;
    }
  }
  if (subtrees)
    for (int i = 1; i < FAttribList.Count(); ++i) {
      const int k = FAttribList.Items(i)->NodeIndex;
      if (k < 1 || k > count) continue;
      // If two subtree attributes name the same node, the later one in the list stands.
      Node(k)->attribIndex = i;
      Node(k)->marker = FAttribList.Items(i)->Marker;
    }
  {
    for (TNode* v : PreOrder(Root)) {
      if (v == Root) continue;
      TNode* p = v->anc;
      // Attributes pass down from ancestors, so parents come first. One that overwrites downstream
      // keeps the nodes below it from changing to their group's attribute.
      const bool overwrite = p->attribIndex >= 1 && FAttribList.Items(p->attribIndex)->OverwriteDownstream;
      if (v->attribIndex == 0 && !overwrite && groups && v->groupIndex != p->groupIndex && v->groupIndex >= 0)
        v->attribIndex = -v->groupIndex - 1;
      if (v->attribIndex == 0) {
        // The cluster is compressed before its own attribute is looked up and its name measured.
        // The walk's list was made beforehand, so the nodes hidden by this are still visited and
        // get their attributes.
        if (v->autoAttribIndex >= 0) CompressCluster(v->index);
        v->attribIndex = p->attribIndex;
        MeasureNode(v, *GetNodeAttrib(v), true);
      } else if (v->attribIndex != p->attribIndex) {
        TNodeAttrib* a = GetNodeAttrib(v);
        if (a->IsCompressed() && !v->hidden) CompressCluster(v->index);
        if (!v->otu) {
          v->name = a->Name;
          v->nameWidth = TextWidth(a->CaptionFont, (v->compressed ? ClusterCaption(v, *a) : a->Name) + " ");
        } else if (v->compressed) {
          v->nameWidth = v->speciesNameWidth = TextWidth(a->CaptionFont, a->Name + " ");
        } else {
          MeasureNode(v, *a, true);
        }
        v->nameHeight = v->speciesNameHeight = FontHeight(Canvas().Font());
        // ComputeCaptionRoom measures in the canvas's current font, so the caption font must be
        // set here, after the name was measured in another.
        Canvas().SetFont(a->CaptionFont);
        ComputeCaptionRoom(*a);
      }
    }
  }
  ComputeSubtreeHeights(Root);
}

// ---- Small services ----

// A collapsed clade is named by its attribute, else by its number of taxa, so that it never stands
// unlabelled.
std::string TTreeCustomControl::ClusterCaption(const TNode* v, const TNodeAttrib& a) const {
  const std::string size = FloatToStrF(v->size, ffNumber, 15, 0) + " taxa";
  // With 12 tips, no name gives (12 taxa), and a name X gives X (12 taxa) if the size is to be
  // shown, else just X.
  if (Trim(a.Name).empty()) return " (" + size + ")";
  return ShowCompressedClusterSize ? " " + a.Name + " (" + size + ")" : a.Name;
}

void TTreeCustomControl::CompressCluster(int n) {
  if (n <= 0 || n > GetNoOfNodes()) return;
  TNode* v = Node(n);
  // A hidden node already lies in a compressed cluster, so compressing it as well would nest one
  // in the other.
  if (v == Root || v->hidden || v->compressed) return;
  v->compressed = true;
  if (IsInternal(v)) {
    for (TNode* c : PreOrder(v->des1)) c->hidden = true;
    for (TNode* c : PreOrder(v->des2)) c->hidden = true;
  }
}

void TTreeCustomControl::UncompressCluster(int n) {
  if (!Root || n > GetNoOfNodes()) return;
  if (n >= 1 && n <= FNoOfOTUs) return;
  // A number below 1 means the whole tree, while a tip has nothing to open and was turned away
  // above.
  TNode* top = n < 1 ? Root : Node(n);
  for (TNode* v : PreOrder(top)) {
    v->compressed = v->autoCompressed = false;
    v->autoAttribIndex = -1;
  }
  for (TNode* v : PreOrder(top, [](TNode* v) { return v->compressed; })) v->hidden = false;
}

void TTreeCustomControl::NumberInternalNodes() {
  const int n = FNoOfOTUs;
  const int last = 2 * n - 1;
  // The numbers are padded to equal width. Below 100 tips the highest is 197 at most and 3 digits
  // do: with 60 tips the first inner node is 061. From 100 tips on there are at least 4. Nodes
  // that already have a name keep it.
  const int digits = n < 100 ? 3 : std::max<int>(4, static_cast<int>(IntToStr(last).size()));
  const std::string fmt = Format("%%.%dd", digits);
  for (int k = n + 1; k <= last; ++k) {
    TNode* v = Node(k);
    if (!v->name.empty()) continue;
    v->name = v == Root ? std::string("root") : Format(fmt, k);
    StoreInternalNodeLabel(k, v->name);
  }
}

void TTreeCustomControl::ClearInternalNodeLabels() {
  for (int k = FNoOfOTUs + 1; k <= GetNoOfNodes(); ++k) {
    Node(k)->name.clear();
    StoreInternalNodeLabel(k, {});
  }
}

double TTreeCustomControl::GetMinPositiveBranchLength() const {
  // Without any branch above 1e-12 the result is the largest double, so callers have to reckon
  // with that value.
  double m = std::numeric_limits<double>::max();
  for (int i = 1; i <= GetNoOfNodes(); ++i) {
    const double b = Node(i)->blen;
    if (b > 1e-12 && b < m - 1e-12) m = b;
  }
  return m;
}

std::vector<TNode*> TTreeCustomControl::GetNearestTips(int n) const {
  std::vector<TNode*> tips, out;
  // The collecting call leaves each tip's distance in its pathLength, which the loops below read.
  // Tips within 1e-12 of the best count as equally near and are all returned, in the order
  // collected.
  CollectTipsWithRootDistance(Node(n), tips);
  if (tips.empty()) return out;
  Extended best = tips[0]->pathLength;
  for (TNode* t : tips) best = std::min(best, t->pathLength);
  for (TNode* t : tips)
    if (t->pathLength <= best + 1e-12) out.push_back(t);
  return out;
}

std::vector<TNode*> TTreeCustomControl::GetFarthestTips(int n) const {
  std::vector<TNode*> tips, out;
  CollectTipsWithRootDistance(Node(n), tips);
  if (tips.empty()) return out;
  Extended best = tips[0]->pathLength;
  for (TNode* t : tips) best = std::max(best, t->pathLength);
  for (TNode* t : tips)
    if (t->pathLength >= best - 1e-12) out.push_back(t);
  return out;
}

double TTreeCustomControl::NodeDistance(int a, int b) const {
  return std::hypot(static_cast<double>(Node(a)->x - Node(b)->x),
                    static_cast<double>(Node(a)->y - Node(b)->y));
}

void TTreeCustomControl::HighlightNode(int n, bool on, TColor colour) {
  if (n < 1 || n > GetNoOfNodes()) return;
  Node(n)->highlighted = on;
  if (on) Node(n)->highlightColor = colour;
}

void TTreeCustomControl::SetTipHighlighted(int n, bool on) {
  if (n >= 1 && n <= FNoOfOTUs) Node(n)->highlighted = on;
}

void TTreeCustomControl::SetMappedName(int n, const std::string& name) {
  // A number out of range raises an error here, while most of the other setters just ignore it.
  if (n < 1 || n > GetNoOfNodes())
    throw EKestError(Format("Bad TTreeCustomControl index = %d. Must be 1 to %d", n, GetNoOfNodes()));
  Node(n)->mappedName = name;
}

int TTreeCustomControl::FirstUnmappedTip(int n) const {
  if (n < 1 || n > GetNoOfNodes()) return -1;
  for (TNode* v : PreOrder(Node(n)))
    if (v->otu && v->mappedName.empty()) return v->index;
  return -1;
}

bool TTreeCustomControl::FocusedNodeIsOutgroup() const {
  return (NodeFocused || BranchFocused) && FocusIndex >= 1 && FocusIndex <= GetNoOfNodes() &&
         Node(FocusIndex)->outgroup;
}

int32_t TTreeCustomControl::GetNumGeneDups() const {
  int32_t c = 0;
  for (int k = FNoOfOTUs + 1; k <= GetNoOfNodes(); ++k) c += Node(k)->isGeneDup ? 1 : 0;
  return c;
}

int32_t TTreeCustomControl::GetNumSpeciations() const {
  int32_t c = 0;
  for (int k = FNoOfOTUs + 1; k <= GetNoOfNodes(); ++k) c += Node(k)->isSpeciation ? 1 : 0;
  return c;
}

std::string TTreeCustomControl::NumDupsBreakdown() const {
  const double d = GetNumGeneDups(), s = GetNumSpeciations();
  if (d > 0 && s > 0)
    return Format(" %.0n gene duplications and %.0n speciations were found in the tree.", d, s);
  if (d > 0) return Format("%.0n gene duplications were found in the tree.", d);
  if (s > 0) return Format("%.0n speciations were found in the tree.", s);
  return {};
}

bool TTreeCustomControl::HasTaxonMarkers() const {
  for (int i = 1; i <= GetNoOfNodes(); ++i)
    if (GetTaxonMarker(i).Shape != msNone) return true;
  return false;
}

bool TTreeCustomControl::HasMarkedNodes() const {
  for (int i = 1; i <= FNoOfOTUs; ++i)
    if (Node(i)->marked) return true;
  return false;
}

void TTreeCustomControl::BeginResizeMode() {
  AutoSize = false;
  NoProgress = true;
  AllowClickLabels = false;
  InResizeMode = true;
  // Large trees are drawn without labels and scales while being resized, to keep up. The settings
  // are saved first, so this call and EndResizeMode must come in pairs: a second call in between
  // would save the values already switched off.
  if (FNoOfOTUs <= 200) return;
  TTreeDisplaySettingsCache& c = DisplaySettingsCache;
  c.ShowBLen = FShowBLen;
  c.ShowCharState = FShowCharState;
  c.ShowStats = FShowStats;
  c.ShowStatsRange = FShowStatsRange;
  c.ShowDataCoverage = FShowDataCoverage;
  c.ShowNodeIds = FShowNodeIds;
  c.ShowNodeLabels = ShowInternalNodeNames;
  c.ShowDivergenceTimes = ShowDivergenceTimes;
  c.ShowGeneDupMarkers = ShowGeneDupMarkers;
  c.ShowSpeciationMarkers = ShowSpeciationMarkers;
  c.ShowScale = ShowScale;
  c.ShowTimeScale = ShowTimeScale;
  c.ShowSamplingTimeScale = ShowSamplingTimeScale;
  c.ShowCompressedClusterSize = ShowCompressedClusterSize;
  c.ShowHeightErrBar = ShowHeightErrBar;
  FShowBLen = FShowCharState = FShowStats = FShowStatsRange = FShowDataCoverage = FShowNodeIds = false;
  ShowInternalNodeNames = ShowDivergenceTimes = ShowGeneDupMarkers = ShowSpeciationMarkers = false;
  ShowScale = ShowTimeScale = ShowSamplingTimeScale = ShowCompressedClusterSize = ShowHeightErrBar = false;
}

void TTreeCustomControl::EndResizeMode() {
  // These flags return to fixed values and not to what they were before. The display settings are
  // restored only above 200 tips, the same limit under which they were saved, so the tree must not
  // be exchanged in between.
  AutoSize = true;
  NoProgress = false;
  AllowClickLabels = true;
  InResizeMode = false;
  if (FNoOfOTUs <= 200) return;
  const TTreeDisplaySettingsCache& c = DisplaySettingsCache;
  FShowBLen = c.ShowBLen;
  FShowCharState = c.ShowCharState;
  FShowStats = c.ShowStats;
  FShowStatsRange = c.ShowStatsRange;
  FShowDataCoverage = c.ShowDataCoverage;
  FShowNodeIds = c.ShowNodeIds;
  ShowInternalNodeNames = c.ShowNodeLabels;
  ShowDivergenceTimes = c.ShowDivergenceTimes;
  ShowGeneDupMarkers = c.ShowGeneDupMarkers;
  ShowSpeciationMarkers = c.ShowSpeciationMarkers;
  ShowScale = c.ShowScale;
  ShowTimeScale = c.ShowTimeScale;
  ShowSamplingTimeScale = c.ShowSamplingTimeScale;
  ShowCompressedClusterSize = c.ShowCompressedClusterSize;
  ShowHeightErrBar = c.ShowHeightErrBar;
}

}  // namespace kest
