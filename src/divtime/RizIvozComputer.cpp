/*
 * Turns a tree with branch lengths into node heights on a relative scale and, given time limits or
 * sampling dates, into times with confidence bounds. A run clones the input tree, links its node
 * pairs into pointer nodes, roots them so that Root->des1 is the ingroup and Root->des2 the
 * outgroup side, and then computes heights children first, variances and bounds. Anchoring to time
 * limits works on the heights a relative run has left in the nodes, so that run must come first.
 * The trees handed back are rebuilt from the nodes, with height differences as branch lengths. The
 * getters turn heights into times through TimeFactor, TimeOffset and EvolutionaryRate, and the
 * same nodes feed the session block and the lineage-rate pairs of the correlation test.
 */
#include "divtime/RizIvozComputer.h"

#include <algorithm>
#include <cmath>

#include "core/AppFlags.h"
#include "core/BinaryStream.h"
#include "core/KestErrors.h"
#include "core/NumberUtils.h"
#include "core/PascalRtl.h"
#include "divtime/CorrelationTest.h"
#include "divtime/RizIvozExport.h"
#include "tree/Calibrations.h"
#include "tree/TreeData.h"

namespace kest {

namespace {
// An absolute tolerance for lengths, heights, rates and times alike. A value this small counts as
// zero, and a minimum or maximum time this small counts as no limit.
constexpr Extended kEps = 1e-12;

bool Same(Extended a, Extended b) {
  return std::fabs(a - b) <= kEps;
}

// The lowest height a child allows while constraints are repaired.
Extended floorOf(const TRizIvozTreeNode* c) {
  // A calibrated child stands on its own minimum, an uncalibrated one passes on ha0. RepairHeights
  // must therefore have filled ha0 below a node before its floor is asked for.
  return c->calibrated ? c->minh() : c->ha0();
}
}  // namespace

// The builder exists from construction on, because the InitExportBuilder methods dereference it
// directly.
TRizIvozComputer::TRizIvozComputer() : ExportBuilder(std::make_unique<TRizIvozExportBuilder>()) {}

TRizIvozComputer::~TRizIvozComputer() = default;

// The copy gets a new builder of its own, since Assign leaves ExportBuilder alone.
// RerootOnOutgroup and ProgressProc are not carried over by Assign either.
TRizIvozComputer::TRizIvozComputer(const TRizIvozComputer& source)
    : ExportBuilder(std::make_unique<TRizIvozExportBuilder>()) {
  Assign(source);
}

// An index out of range gives null here, so callers with unchecked numbers should come this way
// and not through N.
TRizIvozTreeNode* TRizIvozComputer::GetNode(int32_t i) const {
  return i >= 0 && i < GetNodeCount() ? N(i) : nullptr;
}

// A rate of 1 leaves the division in Scale without effect, so it counts as no rate given.
bool TRizIvozComputer::HasEvolutionaryRate() const {
  return std::fabs(EvolutionaryRate - 1.0) > kEps;
}

// ---- building the working tree ----

void TRizIvozComputer::LinkNodes(const TTreeData& tree) {
  // Leaves keep the numbers 0 to n-1 and the tree's pair i becomes node n+i: with 4 taxa the
  // internal nodes are 4, 5 and 6. The parent links must be null on entry, because the root is
  // recognised by having none.
  const int32_t n = NoOfOtus;
  for (int32_t i = 0; i <= n - 2; ++i) {
    TRizIvozTreeNode* p = N(n + i);
    p->SetDataCoverage(tree.GetDataCoverage(i));
    const TNodeInfo pair = tree.GetNode(i);
    // The numbers are used as indices right below, so a pair outside 0 to 2n-2 has to stop the run
    // first.
    if (pair.des1 < 0 || pair.des1 > 2 * n - 2 || pair.des2 < 0 || pair.des2 > 2 * n - 2)
      throw EKestError("The tree has a node outside its node range");
    p->des1 = N(pair.des1);
    p->des2 = N(pair.des2);
    p->des1->anc = p;
    p->des2->anc = p;
    // The test for n > 2 keeps the division from being 0/0 on a two-taxon tree. With 102 taxa the
    // calls report 0, 50 and 100.
    if (ProgressProc && i % 50 == 0 && n > 2) ProgressProc(static_cast<int>(i * 100.0 / (n - 2)));
  }
  for (int32_t i = 0; i < n; ++i) N(i)->outgroupMember = tree.GetIsOutgroupMember(i);
  Root = nullptr;
  // The search goes from the leaves upward in number, so a taxon that no pair names is met before
  // the real root and is rejected below as a leaf.
  for (auto& node : Nodes)
    if (node->anc == nullptr) {
      Root = node.get();
      break;
    }
  if (Root == nullptr || Root->IsLeaf()) throw EKestError("The tree has no root");
}

// The two branches at the root are one branch of the unrooted tree, so their length and variance
// are pooled on the second child: 0.1 and 0.3 become 0 and 0.4. Each sum is stored before the
// first child is zeroed. ComputeNodeHeights later divides the length between the two sides again.
void TRizIvozComputer::MergeRootBranches() {
  TRizIvozTreeNode* a = Root->des1;
  TRizIvozTreeNode* b = Root->des2;
  b->SetBlen(a->blen() + b->blen());
  a->SetBlen(0);
  a->SetVb(a->vb() + b->vb());
  b->SetVb(0);
}

// Makes the working nodes from scratch. Links come first, then lengths and variances, then the
// pooling of the root branches, then the optional rerooting, which moves that pooled branch.
// UpdateSizes runs at the end because it depends on the final links.
void TRizIvozComputer::BuildNodes(const TTreeData& tree) {
  const int32_t n = tree.NoOfOTUs();
  Root = nullptr;
  // Node objects left by a run on a tree of this size are made new in place: runs one after another (a
  // sampler's) then give no memory back and take none.
  if (Nodes.size() != static_cast<size_t>(2 * n - 1)) {
    Nodes.clear();
    Nodes.reserve(static_cast<size_t>(2 * n - 1));
    for (int32_t k = 0; k < 2 * n - 1; ++k) Nodes.push_back(std::make_unique<TRizIvozTreeNode>(k));
  } else {
    // No link of the former tree may survive here, as LinkNodes finds the root by its null parent.
    for (int32_t k = 0; k < 2 * n - 1; ++k) *Nodes[static_cast<size_t>(k)] = TRizIvozTreeNode(k);
  }
  for (auto& node : Nodes) node->size = 1;
  NoOfOtus = n;
  IsSE = tree.isSE();
  LinkNodes(tree);
  for (auto& node : Nodes) {
    if (node.get() == Root) continue;
    const int32_t j = node->index;
    // A fitted length can be negative. It is raised to zero, so -0.02 becomes 0, because the
    // height formulas take roots of products of lengths.
    node->SetBlen(std::max(0.0, tree.GetBLen(j)));
    // The nodes hold variances, the tree standard errors: 0.1 becomes 0.01.
    if (IsSE) node->SetVb(tree.GetSE(j) * tree.GetSE(j));
  }
  MergeRootBranches();
  if (RerootOnOutgroup) RootOnOutgroup();
  UpdateSizes();
}

// Walks the preorder backwards, so both children are finished before their parent adds them up.
// The depth counts the branches down to the farthest leaf.
void TRizIvozComputer::UpdateSizes() {
  if (Root == nullptr) return;
  std::vector<TRizIvozTreeNode*> order = SubtreePreOrder(Root);
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    TRizIvozTreeNode* q = *it;
    if (q->IsLeaf()) {
      q->size = 1;
      q->depth = 0;
    } else {
      q->size = q->des1->size + q->des2->size;
      q->depth = 1 + std::max(q->des1->depth, q->des2->depth);
    }
  }
}

// An explicit stack keeps deep trees off the call stack. The second child is pushed first so that
// the first child's subtree comes out first. Read backwards, the list has children before parents,
// and many passes here rely on that.
std::vector<TRizIvozTreeNode*> TRizIvozComputer::SubtreePreOrder(TRizIvozTreeNode* top) const {
  std::vector<TRizIvozTreeNode*> order;
  if (top == nullptr) return order;
  std::vector<TRizIvozTreeNode*> stack{top};
  while (!stack.empty()) {
    TRizIvozTreeNode* q = stack.back();
    stack.pop_back();
    order.push_back(q);
    if (!q->IsLeaf()) {
      stack.push_back(q->des2);
      stack.push_back(q->des1);
    }
  }
  return order;
}

// Internal nodes of the ingroup, descendants before ancestors. The list is empty when the ingroup
// is a single leaf, and the callers' loops then do nothing.
std::vector<TRizIvozTreeNode*> TRizIvozComputer::IngroupPostOrder() const {
  std::vector<TRizIvozTreeNode*> order;
  for (TRizIvozTreeNode* q : SubtreePreOrder(Root->des1))
    if (!q->IsLeaf()) order.push_back(q);
  std::reverse(order.begin(), order.end());
  return order;
}

// Afterwards a marked node has at least one outgroup member at or below it. The climb stops at the
// first marked node, since everything above it was marked by an earlier leaf.
void TRizIvozComputer::MarkOutgroup() {
  for (auto& node : Nodes) node->marked = false;
  for (int32_t i = 0; i < NoOfOtus; ++i) {
    if (!N(i)->outgroupMember) continue;
    for (TRizIvozTreeNode* q = N(i); q != nullptr && !q->marked; q = q->anc) q->marked = true;
  }
}

// Puts the outgroup at Root->des2 and the ingroup at Root->des1, the arrangement that all later
// passes assume. An outgroup on one side of the root is cut off at the lowest node that holds all
// its members. One that lies on both sides leads to rooting above a clade without outgroup
// members.
void TRizIvozComputer::RootOnOutgroup() {
  MarkOutgroup();
  // An unmarked root means that no taxon is an outgroup member: the tree keeps its rooting and
  // des1 is treated as the ingroup as it stands.
  if (!Root->marked) return;
  TRizIvozTreeNode* f = nullptr;
  if (Root->des1->marked && Root->des2->marked) {
    TRizIvozTreeNode* leaf = nullptr;
    std::vector<TRizIvozTreeNode*> stack{Root->des2, Root->des1};
    while (!stack.empty()) {
      TRizIvozTreeNode* q = stack.back();
      stack.pop_back();
      if (!q->marked) {
        if (q->IsLeaf()) {
          if (leaf == nullptr) leaf = q;
        } else if (f == nullptr || q->size > f->size) {
          f = q;
        }
        // Nothing below an unmarked node belongs to the outgroup, so the clade is taken whole and
        // the search does not enter it.
        continue;
      }
      if (!q->IsLeaf()) {
        stack.push_back(q->des2);
        stack.push_back(q->des1);
      }
    }
    // A single outgroup-free taxon serves when there is no larger clade. If all taxa are outgroup
    // members, f stays null and the rooting is left alone.
    if (f == nullptr) f = leaf;
    if (f == nullptr) return;
  } else {
    // Follows the marked child down to a leaf or to a node with outgroup members on both sides.
    // With A and B as outgroup in ((A,B),C), the walk passes the upper node and ends at (A,B), so
    // C joins the ingroup.
    f = Root->des1->marked ? Root->des1 : Root->des2;
    while (!f->IsLeaf() && !(f->des1->marked && f->des2->marked)) f = f->des1->marked ? f->des1 : f->des2;
  }
  // The outgroup clade is already the second child, so nothing has to move.
  if (f == Root->des2) return;
  if (f == Root->des1) {
    std::swap(Root->des1, Root->des2);
  } else {
    RootAbove(f);
  }
  // The whole root branch goes to the ingroup side here. ComputeNodeHeights works from the sum of
  // the two lengths, so which side holds it does not affect the heights.
  TRizIvozTreeNode* a = Root->des1;
  TRizIvozTreeNode* b = Root->des2;
  a->SetBlen(a->blen() + b->blen());
  b->SetBlen(0);
  a->SetVb(a->vb() + b->vb());
  b->SetVb(0);
  UpdateSizes();
}

// Moves the root onto the branch above f by reversing the parent links from f's parent up to the root.
void TRizIvozComputer::RootAbove(TRizIvozTreeNode* f) {
  // f must lie at least two levels below the root, because path[1] is used as its former parent.
  // The caller deals with the root's own children itself.
  std::vector<TRizIvozTreeNode*> path{f};  // f, its parent, ..., the root's child on the path
  while (path.back()->anc != Root) path.push_back(path.back()->anc);
  TRizIvozTreeNode* top = path.back();
  TRizIvozTreeNode* other = top == Root->des1 ? Root->des2 : Root->des1;
  struct TBranch {
    Extended blen, vb;
    bool flag;
  };
  // The old branch values are kept apart because a length is stored at the lower end of its
  // branch. Reversing the path makes the other end the lower one, and the loop below would
  // overwrite values it still needs.
  std::vector<TBranch> old;
  for (TRizIvozTreeNode* q : path) old.push_back({q->blen(), q->vb(), q->branchFlag});
  const TBranch otherOld{other->blen(), other->vb(), other->branchFlag};
  auto replaceChild = [](TRizIvozTreeNode* p, TRizIvozTreeNode* from, TRizIvozTreeNode* to) {
    if (p->des1 == from)
      p->des1 = to;
    else
      p->des2 = to;
    to->anc = p;
  };
  const size_t k = path.size() - 1;
  // The root's other child hangs under the root's former child with the whole root path.
  replaceChild(top, k == 0 ? f : path[k - 1], other);
  // The former root disappears from between these two nodes, so its two branches become one:
  // lengths and variances add, and the flag holds just if both had it.
  other->SetBlen(old[k].blen + otherOld.blen);
  other->SetVb(old[k].vb + otherOld.vb);
  other->branchFlag = old[k].flag && otherOld.flag;
  // For a path f, a, b, c the index runs over 2 and 1: c takes the place of a under b, then b
  // takes the place of f under a. Each moved node receives the length that its new parent used to
  // carry for the same branch.
  for (size_t j = k; j-- > 1;) {
    replaceChild(path[j], path[j - 1], path[j + 1]);
    path[j + 1]->SetBlen(old[j].blen);
    path[j + 1]->SetVb(old[j].vb);
    path[j + 1]->branchFlag = old[j].flag;
  }
  // The branch above f becomes the new root branch. Its length goes to f's former parent and f
  // gets zero, again one branch pooled on one side.
  TRizIvozTreeNode* p1 = path[1];
  p1->SetBlen(old[0].blen);
  p1->SetVb(old[0].vb);
  p1->branchFlag = old[0].flag;
  f->SetBlen(0);
  f->SetVb(0);
  p1->anc = Root;
  f->anc = Root;
  // Keeps the ingroup at des1: a marked f is the outgroup clade, an unmarked one is the ingroup.
  if (f->marked) {
    Root->des1 = p1;
    Root->des2 = f;
  } else {
    Root->des1 = f;
    Root->des2 = p1;
  }
}

// ---- relative heights ----

void TRizIvozComputer::Stretch(TRizIvozTreeNode* q, Extended x) {
  // Passes a shift x of the parent down the subtree. Before the shift the parent stood at its
  // height minus x, and q's height above its floor h0 grows by the same proportion as that span.
  // With floor 0, a parent moved from 1.0 to 1.2 and q at 0.5, s is 1.0, x becomes 0.1 and q goes
  // to 0.6. The first child is handled by recursion, the second by the loop.
  while (true) {
    const Extended s = q->anc->height() - x - q->h0();
    // A lineage without extent above its floor has nothing to stretch, and dividing by it would
    // fail.
    if (s < kEps) return;
    x = x * (q->height() - q->h0()) / s;
    q->SetHeight(q->height() + x);
    // A zero-length branch shows no rate of its own and borrows the parent's. These rates are
    // provisional, as RatePass sets them again from the top once the ingroup's heights stand.
    if (q->blen() < kEps) {
      q->SetRate(q->anc->rate());
    } else {
      const Extended span = q->anc->height() - q->height();
      q->SetRate(span < kEps ? 0.0 : q->blen() / span);
    }
    if (q->IsLeaf()) return;
    Stretch(q->des1, x);
    q = q->des2;
  }
}

void TRizIvozComputer::ComputeHeight(TRizIvozTreeNode* p) {
  TRizIvozTreeNode* a = p->des1;
  TRizIvozTreeNode* b = p->des2;
  // The length of each child's lineage measured from its floor h0: the child's height plus the
  // branch above it, less the floor.
  const Extended dA = a->height() + a->blen() - a->h0();
  const Extended dB = b->height() + b->blen() - b->h0();
  Extended h;
  if (dA <= kEps && dB <= kEps) {
    // Neither lineage has any length, so the node sits on the higher of the two floors.
    h = std::max(a->h0(), b->h0());
  } else if (dA <= kEps) {
    // With one empty lineage the node goes to half the other's length, but not under the floor of
    // the empty one. Lengths 0 and 0.4 on floors at 0 give 0.2.
    h = std::max(b->h0() + dB / 2, a->h0());
  } else if (dB <= kEps) {
    h = std::max(b->h0(), a->h0() + dA / 2);
  } else {
    const Extended hi = std::max(a->h0(), b->h0());
    const Extended d = hi - std::min(a->h0(), b->h0());
    // Solves (h - floorA)(h - floorB) = dA * dB, which makes the two lineage rates multiply to 1.
    // On equal floors at 0, lengths 1 and 4 give h = 2 and rates 0.5 and 2.
    h = hi + (std::sqrt(4 * dA * dB + d * d) - d) / 2;
    // Caps the rate of the lineage that reaches higher at the root of MaxRateRatio. With a ratio
    // of 20 the cap is about 4.47: lengths 0.01 and 1 on floors at 0 give h = 0.1 and a rate of
    // 10, so h is raised to 1/4.47, about 0.224.
    const Extended r = std::sqrt(MaxRateRatio);
    if (a->h0() + dA < b->h0() + dB && dB / (h - b->h0()) > r)
      h = b->h0() + dB / r;
    else if (a->h0() + dA > b->h0() + dB && dA / (h - a->h0()) > r)
      h = a->h0() + dA / r;
  }
  p->SetHeight(h);
  p->d1 = dA;
  p->d2 = dB;
  // The lineage used to end at its floor plus its length and must now end at h, and that
  // difference is the shift Stretch expects. The parent's height has to be set before the call
  // because Stretch reads it.
  Stretch(a, h - (a->h0() + dA));
  Stretch(b, h - (b->h0() + dB));
}

// Goes parents first, because a node with no branch length, no time span or a mark copies its
// parent's finished rate. The parent of top must have its rate and height set already.
void TRizIvozComputer::RatePass(TRizIvozTreeNode* top) {
  for (TRizIvozTreeNode* q : SubtreePreOrder(top)) {
    const Extended span = q->anc->height() - q->height();
    if (q->blen() < kEps || span < kEps || q->marked)
      q->SetRate(q->anc->rate());
    else
      q->SetRate(q->blen() / span);
  }
}

// The clone of WorkTree supplies everything but the node pairs, coverage and lengths, which come
// from the working nodes so that rerooting shows. With timed set, a branch is the height
// difference between parent and node.
std::unique_ptr<TTreeData> TRizIvozComputer::TreeFromNodes(bool timed) const {
  auto tree = WorkTree->Clone();
  const int32_t n = NoOfOtus;
  tree->SetIsBLen(true);
  if (timed) tree->SetIsSE(true);
  for (int32_t k = n; k < 2 * n - 1; ++k) {
    tree->SetNode(k - n, N(k)->des1->index, N(k)->des2->index);
    tree->SetDataCoverage(k - n, N(k)->DataCoverage());
  }
  for (auto& node : Nodes) {
    if (node->anc == nullptr) continue;
    if (timed) {
      tree->SetBLen(node->index, node->anc->height() - node->height());
      // In a timed tree this column holds the standard deviation of the node's height, not that of
      // the branch above it.
      tree->SetSE(node->index, std::sqrt(node->Vh()));
    } else {
      tree->SetBLen(node->index, node->blen());
    }
  }
  return tree;
}

std::unique_ptr<TTreeData> TRizIvozComputer::ComputeNodeHeights() {
  try {
    // The working tree follows the working nodes' rooting and numbering, so that a session's tree
    // relinks them.
    WorkTree = TreeFromNodes(false);
    DeduRodaTree = WorkTree->Clone();
    // For dated tips the copy kept for the rate-correlation test gets the differences of the
    // starting heights h0 in place of the measured lengths.
    if (IsTipDated) {
      for (auto& node : Nodes) {
        if (node->anc == nullptr) continue;
        DeduRodaTree->SetBLen(node->index, node->anc->h0() - node->h0());
      }
    }
    // The marks of the outgroup search must go, since RatePass would otherwise make the marked
    // nodes copy their parents' rates.
    for (auto& node : Nodes) {
      node->marked = false;
      node->SetRate(1);
    }
    UserTag = 0;
    TRizIvozTreeNode* in = Root->des1;
    // Leaves sit at their starting heights before the first ComputeHeight call, which reads the
    // height of both children.
    for (TRizIvozTreeNode* q : SubtreePreOrder(in))
      if (q->IsLeaf()) q->SetHeight(q->h0());
    for (TRizIvozTreeNode* p : IngroupPostOrder()) ComputeHeight(p);
    // The ingroup's root is the reference with rate 1. It is left out of RatePass because the
    // height of the node above it is not known yet.
    in->SetRate(1);
    if (!in->IsLeaf()) {
      RatePass(in->des1);
      RatePass(in->des2);
    }
    TRizIvozTreeNode* a = Root->des1;
    TRizIvozTreeNode* b = Root->des2;
    // The whole root branch is divided so that both sides end at one height. Heights 0.6 and 0.2
    // with a branch of 1.0 meet at 0.9, and the two parts are 0.3 and 0.7. This works as long as
    // the branch is at least as long as the height difference.
    const Extended c = a->blen() + b->blen();
    const Extended e = (a->height() + b->height() + c) / 2;
    if (c >= std::fabs(a->height() - b->height())) {
      a->SetBlen(e - a->height());
      b->SetBlen(e - b->height());
      Root->SetHeight(e);
    } else if (a->height() > b->height()) {
      // The branch is too short to bridge the difference, so the root is placed right on the
      // higher ingroup.
      a->SetBlen(0);
      b->SetBlen(c);
      Root->SetHeight(a->height());
    } else {
      a->SetBlen(c);
      b->SetBlen(0);
      Root->SetHeight(a->height() + c);
    }
    for (auto& node : Nodes) {
      node->calibrated = false;
      node->marked = node->IsLeaf();
    }
    // The order matters: the shallow-node step rewrites variances that the first step produces,
    // and the bounds are computed from the outcome of both.
    ComputeVariances();
    ShallowNodeCorrection();
    BoundsUnconstrained();
    return TreeFromNodes(true);
  } catch (const std::exception& e) {
    // A failure ends in the log and a null result, so callers test the pointer and find the reason
    // in the last log line.
    Log.Add(std::string("Error when computing node heights: ") + e.what());
    return nullptr;
  }
}

void TRizIvozComputer::ResetForRun(const TTreeData& tree, Extended maxRateRatio) {
  TimeOffset = 0;
  MaxRateRatio = maxRateRatio;
  // The run works on a clone, so the caller's tree stays as it was.
  WorkTree = tree.Clone();
  NodeLabels.Clear();
  for (const std::string& s : WorkTree->GetInternalNodeLbls()) NodeLabels.Add(s);
}

std::unique_ptr<TTreeData> TRizIvozComputer::RunRelative(const TTreeData& tree, Extended maxRateRatio,
                                                         TCalibrations* calibrations) {
  try {
    ResetForRun(tree, maxRateRatio);
    BuildNodes(*WorkTree);
    if (calibrations)
      for (int i = 0; i < calibrations->Count(); ++i) {
        TCalibrationTime* c = calibrations->GetCalibration(i);
        // Calibrations number internal nodes from 0 and the working nodes from NoOfOtus: with 5
        // taxa, node 2 becomes 7. ResolveCalibrationNodes sets the number again for the selected
        // calibrations.
        c->RizIvozNodeId = c->NodeId + NoOfOtus;
      }
  } catch (const std::exception& e) {
    Log.Add(std::string("Error when computing Rizivoz branch lengths: ") + e.what());
    return nullptr;
  }
  // Must be set before the heights are computed, because the flag decides which lengths the
  // rate-correlation tree receives.
  IsTipDated = false;
  return ComputeNodeHeights();
}

std::unique_ptr<TTreeData> TRizIvozComputer::ComputeRizIvozBLens(const TTreeData& tree,
                                                                 Extended maxRateRatio) {
  return RunRelative(tree, maxRateRatio, nullptr);
}

std::unique_ptr<TTreeData> TRizIvozComputer::ComputeRizIvozBLensForCalibrations(const TTreeData& tree,
                                                                                TCalibrations& calibrations,
                                                                                Extended maxRateRatio) {
  return RunRelative(tree, maxRateRatio, &calibrations);
}

std::unique_ptr<TTreeData> TRizIvozComputer::ComputeRizIvozTree(const TTreeData& tree,
                                                                const TArrayOfExt& sampleTimes,
                                                                Extended maxRateRatio,
                                                                const TStringList* taxonNames) {
  try {
    // Just the pointer is kept, so the name list has to outlive its use by this object.
    OtuNames = taxonNames;
    SampleTimes = sampleTimes;
    // The search starts from 0, so the latest time stays 0 if no sample time is positive.
    LatestSampleTime = 0;
    for (Extended t : SampleTimes)
      if (t > LatestSampleTime + kEps) LatestSampleTime = t;
    ResetForRun(tree, maxRateRatio);
    BuildNodes(*WorkTree);
    // This check cannot come earlier, because NoOfOtus is set while the nodes are built.
    if (static_cast<int32_t>(SampleTimes.size()) < NoOfOtus)
      throw EKestError("The sample times do not cover every taxon");
    // Needs the linked and rooted nodes, as it measures distances through the ingroup, and has to
    // fill h0 before the heights are computed.
    TipDatedStartHeights();
  } catch (const std::exception& e) {
    Log.Add(std::string("Error when computing Rizivoz tree: ") + e.what());
    return nullptr;
  }
  IsTipDated = true;
  return ComputeNodeHeights();
}

std::unique_ptr<TTreeData> TRizIvozComputer::ComputeRizIvozBLensAndExport(const TTreeData& tree,
                                                                          TStringList& resultLines,
                                                                          const TStringList& taxonNames,
                                                                          const TStringList* internalLabels,
                                                                          Extended maxRateRatio) {
  auto result = ComputeRizIvozBLens(tree, maxRateRatio);
  // Cleared before the result is tested, so a failed run leaves an empty table and not the lines
  // of an earlier one.
  resultLines.Clear();
  if (result) GenerateRelativeNodeTimesTable(resultLines, taxonNames, internalLabels);
  return result;
}

// ---- tip dating ----

namespace {
// Fits y = intercept + slope * x from centred sums. Points (0,1) and (2,5) have means 1 and 3, sxx
// 2 and sxy 4, hence slope 2 and intercept 1. At least one point is required. The caller gets sxx
// back to see whether the x values differ at all.
void LeastSquares(const std::vector<Extended>& x, const std::vector<Extended>& y, Extended& slope,
                  Extended& intercept, Extended& sxx) {
  const size_t m = x.size();
  Extended mx = 0, my = 0;
  for (size_t i = 0; i < m; ++i) {
    mx += x[i];
    my += y[i];
  }
  mx /= static_cast<Extended>(m);
  my /= static_cast<Extended>(m);
  Extended sxy = 0;
  sxx = 0;
  for (size_t i = 0; i < m; ++i) {
    sxx += (x[i] - mx) * (x[i] - mx);
    sxy += (x[i] - mx) * (y[i] - my);
  }
  // A single bin fixes no slope: a level line through its point.
  slope = sxx < kEps ? 0.0 : sxy / sxx;
  intercept = my - mx * slope;
}
}  // namespace

// Up to 50 taxa give 5 bins, 51 to 100 one per ten taxa, more than that one per twenty. So 100
// taxa give 10 bins, 101 drop back to 5, and 200 reach 10 again.
int32_t RizIvozBinCount(int32_t n) {
  return n <= 50 ? 5 : (n <= 100 ? n / 10 : n / 20);
}

// Finds starting heights for dated tips. It regresses each ingroup tip's distance from the root on
// its sample time, turns the fitted distances into heights, and derives from the youngest and
// oldest tip the factor and offset that link heights to dates.
void TRizIvozComputer::TipDatedStartHeights() {
  TimeFactor = 0;
  TimeOffset = 0;
  for (auto& node : Nodes) node->SetH0(0);
  for (int32_t i = 0; i < NoOfOtus; ++i) N(i)->sampleTime = SampleTimes[static_cast<size_t>(i)];
  std::vector<Extended> xs, ys;
  std::vector<TRizIvozTreeNode*> leaves;
  {
    // The distance counts from the root, including the ingroup's own branch. That branch is common
    // to all tips here, so it moves the intercept and not the slope.
    std::vector<std::pair<TRizIvozTreeNode*, Extended>> stack{{Root->des1, Root->des1->blen()}};
    while (!stack.empty()) {
      auto [q, dist] = stack.back();
      stack.pop_back();
      if (q->IsLeaf()) {
        xs.push_back(q->sampleTime);
        ys.push_back(dist);
        q->SetRtd1(dist);
        leaves.push_back(q);
      } else {
        stack.push_back({q->des2, dist + q->des2->blen()});
        stack.push_back({q->des1, dist + q->des1->blen()});
      }
    }
  }
  Extended xmin = 0, xmax = 0;
  bool started = false;
  for (Extended x : xs) {
    if (!started && x < kEps) continue;
    if (!started) {
      xmin = xmax = x;
      started = true;
    }
    xmin = std::min(xmin, x);
    xmax = std::max(xmax, x);
  }
  Extended slope1, intercept1, sxx;
  LeastSquares(xs, ys, slope1, intercept1, sxx);
  // All tips share one date, so no slope can be estimated. The floors stay at 0 and so does
  // TimeFactor, which makes Scale return relative heights.
  if (sxx < kEps) {
    Extended mean = 0;
    for (Extended y : ys) mean += y;
    mean /= static_cast<Extended>(ys.size());
    for (int32_t i = 0; i < NoOfOtus; ++i) N(i)->SetRtd0(mean);
    return;
  }
  const int32_t n = NoOfOtus;
  const int32_t k = RizIvozBinCount(n);
  std::vector<Extended> binX(static_cast<size_t>(k), 0.0), binLnY(static_cast<size_t>(k), 0.0);
  std::vector<int32_t> binCount(static_cast<size_t>(k), 0);
  for (size_t i = 0; i < xs.size(); ++i) {
    // The range of dates is cut into k equal bins, and the search ends at the last one, which
    // takes whatever is left despite rounding. For 2000 to 2010 in 5 bins, 2003 passes the first
    // limit of 2002 and lands in the second bin, up to 2004.
    int32_t j = 0;
    while (j <= k - 2 && !(xs[i] <= xmin + (j + 1) * (xmax - xmin) / k)) ++j;
    binX[static_cast<size_t>(j)] += xs[i];
    // Summing logarithms makes the bin's value the geometric mean of its distances, so one long
    // branch weighs less: 0.1 and 0.4 give 0.2.
    binLnY[static_cast<size_t>(j)] += std::log(ys[i]);
    ++binCount[static_cast<size_t>(j)];
  }
  std::vector<Extended> bx, by;
  for (int32_t j = 0; j < k; ++j) {
    // A bin without tips gives no point, and its averages would divide by zero.
    if (binCount[static_cast<size_t>(j)] == 0) continue;
    bx.push_back(binX[static_cast<size_t>(j)] / binCount[static_cast<size_t>(j)]);
    by.push_back(std::exp(binLnY[static_cast<size_t>(j)] / binCount[static_cast<size_t>(j)]));
  }
  Extended slope2, intercept2, sxx2;
  LeastSquares(bx, by, slope2, intercept2, sxx2);
  Extended slope = slope1, intercept = intercept1;
  // The binned fit replaces the direct one if the direct slope is zero, or if the two differ by
  // more than a tenth of the direct slope. Slopes 1.0 and 1.2 take the binned line, 1.0 and 1.05
  // keep the direct one.
  if ((std::fabs(slope1) <= kEps && std::fabs(slope2) > kEps) ||
      (std::fabs(slope1) > kEps && std::fabs(slope2) > kEps && std::fabs((slope1 - slope2) / slope1) > 0.1)) {
    slope = slope2;
    intercept = intercept2;
  }
  Extended m = 0;
  for (TRizIvozTreeNode* q : leaves) {
    q->SetH0(intercept + slope * q->sampleTime);
    q->SetRtd0(q->h0());
    m = std::max(m, q->h0());
  }
  Extended hmax = 0;
  for (TRizIvozTreeNode* q : leaves) {
    // Distances from the root are turned into heights: the tip with the largest fitted distance
    // gets 0 and the others stand above it. Fitted values 0.5 and 0.4 become 0 and 0.1.
    q->SetH0(m - q->h0());
    hmax = std::max(hmax, q->h0());
  }
  for (int32_t i = 0; i < n; ++i)
    if (N(i)->outgroupMember) N(i)->SetH0(hmax);
  // Youngest and oldest tips among the ingroup leaves only: outgroup leaves carry the largest height and
  // no date.
  int32_t i1 = -1, i2 = -1;
  bool from = false;
  for (int32_t i = 0; i < n; ++i) {
    TRizIvozTreeNode* q = N(i);
    if (!from && q->rtd1() < kEps) continue;
    from = true;
    if (q->outgroupMember) continue;
    if (i1 < 0 || q->h0() < N(i1)->h0()) i1 = i;
    if (i2 < 0 || q->h0() > N(i2)->h0()) i2 = i;
  }
  // Without an ingroup tip or a height difference there is nothing to scale by. TimeFactor keeps
  // the 0 set at the start, and the times remain relative.
  if (i1 < 0 || N(i2)->h0() - N(i1)->h0() < kEps) return;
  // Time per unit of height, negative for calendar dates. A tip of 2000 at height 0.1 and one of
  // 2010 at height 0 give -100, with offset 2010, so a node at height 0.25 is dated 1985.
  TimeFactor = (N(i2)->sampleTime - N(i1)->sampleTime) / (N(i2)->h0() - N(i1)->h0());
  TimeFactorLow = TimeFactorHigh = TimeFactor;
  TimeOffset = N(i1)->sampleTime;
  std::vector<TRizIvozTreeNode*> order = SubtreePreOrder(Root);
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    TRizIvozTreeNode* q = *it;
    if (q->IsLeaf()) {
      if (std::fabs(TimeFactor) > kEps) {
        // The inverse of the scaling, so that a tip's height gives back its exact date and not the
        // regression's. With factor -100 and offset 2010, a tip of 2003 goes to 0.07.
        q->SetH0((q->sampleTime - TimeOffset) / TimeFactor);
        q->SetHeight(q->h0());
      }
    } else {
      // A node cannot be younger than the oldest tip below it, so the higher floor of its children
      // passes up. The walk has both children ready by then.
      q->SetH0(std::max(q->des1->h0(), q->des2->h0()));
    }
  }
}

// ---- variances and confidence bounds ----

void TRizIvozComputer::LineageVariances(TRizIvozTreeNode* p) {
  // The variance of a branch length divided by the squared rate becomes a variance in height. A
  // lineage without rate or length adds nothing, which also avoids the division by zero.
  auto term = [](const TRizIvozTreeNode* c) {
    if (c->rate() < kEps || c->blen() < kEps) return 0.0;
    return (c->vb() + c->vr()) / (c->rate() * c->rate());
  };
  // Reads the children's Vh, so callers go through the nodes in post order. The height is treated
  // as the mean of two independent lineages, hence the division by 4: variances 0.04 and 0.04 give
  // 0.02.
  p->SetVh1(p->des1->Vh() + term(p->des1));
  p->SetVh2(p->des2->Vh() + term(p->des2));
  p->SetVh((p->vh1() + p->vh2()) / 4);
}

void TRizIvozComputer::AncestorShares(TRizIvozTreeNode* top) {
  // Goes from the top down and gives each visited node in vh0 the part of its variance that comes
  // from outside its own subtree. The parent's vh0 is read for that, so parents must be finished
  // first.
  std::vector<TRizIvozTreeNode*> stack{top};
  while (!stack.empty()) {
    TRizIvozTreeNode* q = stack.back();
    stack.pop_back();
    // Skipping a node skips its whole subtree, because its children are not pushed.
    // ComputeVariances uses this to protect nodes whose variance it has capped, together with all
    // that lies below them.
    if (q->IsLeaf() || q->marked || q->height() - q->ha0() < kEps) continue;
    TRizIvozTreeNode* p = q->anc;
    const bool first = p->des1 == q;
    TRizIvozTreeNode* sib = first ? p->des2 : p->des1;
    const Extended S = p->height() - q->ha0();
    const Extended T = q->height() - q->ha0();
    const Extended D = S - T;
    const Extended w = (q->vb() + q->vr()) / (q->rate() * q->rate());
    // The squared share of the parent's span that the node's own height takes up. A node 0.3 above
    // its floor under a parent 0.6 above that floor gets 0.25, so uncertainty from above fades
    // toward the tips.
    const Extended s = std::min(1.0, T * T / (S * S));
    const Extended rs = sib->rate();
    // The sibling's variance is read from the value stored at the parent and not from the
    // sibling's own Vh, which this same walk rescales.
    const Extended other = first ? p->vh2() : p->vh1();
    q->SetVh0(s * p->vh0() + s * (other + w * rs / q->rate()) / 4);
    // Without the rate ratio the factor runs from 1/4 for a node level with its parent to 1 for a
    // node at its floor. For S = 0.6 and T = 0.2, D is 0.4 and the factor 1.0 / 1.44, about 0.69.
    q->SetVh(q->Vh() * (rs / q->rate()) * (T + 2 * D) * (T + 2 * D) / (4 * S * S));
    stack.push_back(q->des2);
    stack.push_back(q->des1);
  }
}

// Adapts the subtree below a capped node of height hp. The closer a node lies to hp, the more its
// own variance shrinks: with floor 0, hp 1 and height 0.8 the share is 0.2, squared 0.04. The part
// from above is weighted by the node's height relative to its parent's.
void TRizIvozComputer::ShrinkBelow(TRizIvozTreeNode* top, Extended hp) {
  std::vector<TRizIvozTreeNode*> stack{top};
  while (!stack.empty()) {
    TRizIvozTreeNode* q = stack.back();
    stack.pop_back();
    if (q->IsLeaf() || q->marked || q->anc->height() - q->ha0() < kEps) continue;
    TRizIvozTreeNode* p = q->anc;
    const Extended a0 = std::min(1.0, (hp - q->height()) / (hp - q->ha0()));
    const Extended b0 = std::min(1.0, (q->height() - q->ha0()) / (p->height() - q->ha0()));
    const Extended a = a0 * a0;
    const Extended b = b0 * b0;
    const Extended other = p->des1 == q ? p->vh2() : p->vh1();
    q->SetVh0(b * p->vh0() + b * other / 4);
    q->SetVh(q->Vh() * a);
    q->SetVh1(q->vh1() * a);
    q->SetVh2(q->vh2() * a);
    stack.push_back(q->des2);
    stack.push_back(q->des1);
  }
}

namespace {
// Mean and squared coefficient of variation of the rates; from four rates on the central half and the
// interquartile range.
void RateDispersion(std::vector<Extended> x, Extended& mean, Extended& cv2) {
  const size_t n = x.size();
  // Few rates leave no quartiles to speak of, so the plain mean and variance serve. Rates 1 and 3
  // have mean 2 and variance 5 - 4 = 1, hence 0.25.
  if (n <= 3) {
    Extended s = 0, s2 = 0;
    for (Extended v : x) {
      s += v;
      s2 += v * v;
    }
    mean = s / n;
    cv2 = (s2 / n - mean * mean) / (mean * mean);
    return;
  }
  std::sort(x.begin(), x.end());
  const size_t q = n / 4;
  Extended sum = 0;
  for (size_t i = q; i <= n - q - 1; ++i) sum += x[i];
  Extended half;
  if (q == 1) {
    sum += 0.75 * (x[q - 1] + x[n - q]);
    half = (0.75 * x[n - q - 1] + 0.25 * x[n - q] - 0.75 * x[q - 1] - 0.25 * x[q]) / 2;
  } else if (q == 2) {
    sum += 0.5 * (x[q - 1] + x[n - q]);
    half = (x[n - q - 1] - x[q]) / 4;
  } else {
    sum += 0.25 * (x[q - 1] + x[n - q]);
    half = (0.25 * x[n - q - 2] + 0.75 * x[n - q - 1] - 0.75 * x[q] - 0.25 * x[q + 1]) / 2;
  }
  const Extended sigma = half / 0.6755;
  mean = sum / (static_cast<Extended>(n) / 2);
  cv2 = sigma * sigma / (mean * mean);
}
}  // namespace

// Works in two passes. The first has no rate variance and shows how much spread in the rates the
// branch errors alone explain. The observed spread beyond that becomes rho, and the second pass
// includes it in each ingroup branch. After that, calibrated nodes are capped by their limits and
// the parts from below and above are joined in Vh.
void TRizIvozComputer::ComputeVariances() {
  TRizIvozTreeNode* in = Root->des1;
  for (auto& node : Nodes) {
    if (!node->IsLeaf()) node->marked = false;
    node->SetVr(0);
  }
  const std::vector<TRizIvozTreeNode*> ingroup = SubtreePreOrder(in);
  // Rescales the ingroup so that its root has rate 1. Heights are multiplied by what the rates are
  // divided by, so rate times height is unchanged: with r = 2, rate 3 and height 0.4 become 1.5
  // and 0.8.
  const Extended r = in->rate();
  for (TRizIvozTreeNode* q : ingroup) {
    q->SetRate(q->rate() / r);
    q->SetHeight(q->height() * r);
  }
  Extended rho = 0;
  // AncestorShares begins with the ingroup's root and reads this value from its parent.
  Root->SetVh0(0);
  const std::vector<TRizIvozTreeNode*> post = IngroupPostOrder();
  for (TRizIvozTreeNode* p : post) LineageVariances(p);
  AncestorShares(in);
  for (TRizIvozTreeNode* p : post) {
    p->SetVr(0);
    if (p->height() - p->h0() > kEps) {
      const Extended h2 = p->height() * p->height();
      // This use of vr is temporary: it holds the rate spread expected from branch errors,
      // relative to the squared height. The values are averaged into vbar and, once there are
      // rates to compare, replaced below.
      p->des1->SetVr((p->vh1() + (p->vh0() + p->vh2()) / 4) / h2);
      p->des2->SetVr((p->vh2() + (p->vh0() + p->vh1()) / 4) / h2);
    }
  }
  std::vector<Extended> rates, vrs;
  for (TRizIvozTreeNode* p : post) {
    TRizIvozTreeNode* a = p->des1;
    TRizIvozTreeNode* b = p->des2;
    // A pair counts as a whole or not at all. Zero-length branches have borrowed rates, and rates
    // of 10 or more, relative to the ingroup root's 1, would dominate the spread.
    if (a->blen() > kEps && b->blen() > kEps && a->rate() < 10 && b->rate() < 10) {
      rates.push_back(a->rate());
      rates.push_back(b->rate());
      vrs.push_back(a->vr());
      vrs.push_back(b->vr());
    }
  }
  if (!rates.empty()) {
    Extended vbar = 0;
    for (Extended v : vrs) vbar += v;
    vbar /= static_cast<Extended>(vrs.size());
    Extended rbar, c;
    RateDispersion(rates, rbar, c);
    // A spread no larger than the branch errors explain is no evidence of rate variation, so no
    // rate variance is added.
    if (c <= vbar) {
      for (TRizIvozTreeNode* q : ingroup) q->SetVr(0);
    } else {
      // The excess is a squared relative spread, so it is multiplied by the squared length. With
      // an observed 0.20 and an expected 0.05, rho is 0.15, and a branch of 0.1 gets 0.0015.
      rho = c - vbar;
      for (TRizIvozTreeNode* q : ingroup) q->SetVr(rho * q->blen() * q->blen());
    }
  }
  // The whole computation is repeated because vr has changed. LineageVariances also replaces the
  // Vh values that the first AncestorShares call had rescaled.
  for (TRizIvozTreeNode* p : post) LineageVariances(p);
  AncestorShares(in);
  const Extended z = CIQuantile;
  bool capped = false;
  for (TRizIvozTreeNode* p : post) {
    if (!p->calibrated) continue;
    const Extended s = p->Vh() + p->vh0();
    // Treats the limits as a confidence interval and finds the deviation that fits in it. For
    // limits 0.8 and 1.2 and a quantile of 2 that is 0.1, a variance of 0.01. If the node has
    // 0.04, all its parts are multiplied by 0.25.
    const Extended span = (p->maxh() - p->minh()) / (2 * z);
    const Extended t = span * span;
    if (t < s) {
      const Extended f = t / s;
      p->SetVh(p->Vh() * f);
      p->SetVh0(p->vh0() * f);
      p->SetVh1(p->vh1() * f);
      p->SetVh2(p->vh2() * f);
      p->marked = true;
      capped = true;
    }
  }
  if (capped) {
    for (TRizIvozTreeNode* p : post) {
      // The nodes above a capped one must be computed anew from its smaller variance.
      // LineageVariances would undo the cap itself, so the capped values are saved and put back
      // before the subtrees are adapted to them.
      const Extended vh = p->Vh(), vh1 = p->vh1(), vh2 = p->vh2();
      LineageVariances(p);
      if (p->marked) {
        p->SetVh(vh);
        p->SetVh1(vh1);
        p->SetVh2(vh2);
        ShrinkBelow(p->des1, p->height());
        ShrinkBelow(p->des2, p->height());
      }
    }
    AncestorShares(in);
  }
  // Until here Vh covers what comes from below and vh0 what comes from above. The bounds need the
  // total, so the two are added for all internal ingroup nodes but the top one.
  for (TRizIvozTreeNode* p : post)
    if (p != in) p->SetVh(p->Vh() + p->vh0());
  if (!in->marked && !in->IsLeaf()) {
    TRizIvozTreeNode* a = in->des1;
    TRizIvozTreeNode* b = in->des2;
    // The two branches below the ingroup's root are taken as fully correlated, so their standard
    // errors add before squaring: 0.1 and 0.2 give 0.09, where independent errors would give 0.05.
    const Extended sv = std::sqrt(a->vb()) + std::sqrt(b->vb());
    const Extended sb = a->blen() + b->blen();
    in->SetVh((a->Vh() + b->Vh() + sv * sv + rho * sb * sb) / 4);
  }
}

// Smooths the variances of nodes near the tips. It fits a line of upper limits against heights,
// finds the height below which nodes count as shallow, and moves each shallow node's variance
// toward what the line and its ancestors suggest.
void TRizIvozComputer::ShallowNodeCorrection() {
  for (auto& node : Nodes) node->marked = false;
  Root->marked = true;
  // Marks the outgroup side as well as the root, which keeps both out of the fit. The marks remain
  // afterwards, and GetNodeLabel uses them to flag those nodes.
  for (TRizIvozTreeNode* q : SubtreePreOrder(Root->des2)) q->marked = true;
  const Extended z = CIQuantile;
  TRizIvozTreeNode* in = Root->des1;
  std::vector<TRizIvozTreeNode*> inner;
  for (int32_t k = NoOfOtus; k < GetNodeCount(); ++k)
    if (!N(k)->marked && N(k) != in) inner.push_back(N(k));
  auto fit = [&](bool filter, Extended& a, Extended& b) {
    Extended cnt = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (TRizIvozTreeNode* q : inner) {
      // A point of the fit is the height above the floor against that height plus the error
      // margin. The filter drops nodes that lie practically on their floor.
      const Extended x = q->height() - q->h0();
      if (filter && x * x <= kEps) continue;
      const Extended y = x + z * std::sqrt(q->Vh());
      cnt += 1;
      sx += x;
      sy += y;
      sxx += x * x;
      sxy += x * y;
    }
    // With no points at all this avoids 0/0, and the line becomes y = x, with a = 0 and b = 1.
    if (cnt == 0) cnt = 1;
    const Extended den = sxx - sx * sx / cnt;
    b = std::fabs(static_cast<float>(den)) <= kEps ? 1.0 : (sxy - sx * sy / cnt) / den;
    a = sy / cnt - b * sx / cnt;
  };
  Extended a, b;
  fit(true, a, b);
  // Starts at the ingroup's root and ends at the lowest node whose upper limit lies above the
  // line. Nodes beneath that height are the shallow ones.
  Extended x0 = in->height() - in->h0();
  for (TRizIvozTreeNode* q : inner) {
    const Extended x = q->height() - q->h0();
    if (x < x0 && a + b * x < x + z * std::sqrt(q->Vh())) x0 = x;
  }
  // The second line also includes the nodes the first one left out, and the corrections below are
  // measured against it.
  Extended a2, b2;
  fit(false, a2, b2);
  for (TRizIvozTreeNode* q : inner) {
    const Extended x = q->height() - q->h0();
    if (x >= x0) continue;
    Extended sum = 0;
    int count = 0;
    // Averages how far the ancestors from x0 upward deviate from the line: ratios 1.2 and 1.0 give
    // 1.1. The climb ends at the nearest calibrated ancestor or at the ingroup's root, and without
    // a usable ancestor the factor is 1.
    for (TRizIvozTreeNode* p = q->anc; p != nullptr; p = p->anc) {
      const Extended xp = p->height() - p->h0();
      if (xp >= x0) {
        const Extended zs = z * std::sqrt(p->Vh());
        sum += (std::sqrt(xp * xp + zs * zs) + zs) / (a2 + b2 * xp);
        ++count;
      }
      if (p->calibrated || p == in) break;
    }
    const Extended m = count > 0 ? sum / count : 1.0;
    const Extended y = a2 + b2 * x;
    if (std::fabs(y) <= kEps) {
      q->SetVh(0);
    } else {
      // Solves the upper-bound formula of HeightBounds for the margin that gives the limit m * y.
      // For a limit of 0.5 and x = 0.3 it is 0.25 - 0.09 = 0.16, and indeed 0.16 + sqrt(0.09 +
      // 0.0256) = 0.5.
      const Extended u = m * y / 2 - x * x / (2 * m * y);
      const Extended v = (u / z) * (u / z);
      // The new deviation is the mean of the suggested and the present one: 0.1 and 0.3 give 0.2,
      // a variance of 0.04.
      const Extended sv = std::sqrt(v) + std::sqrt(q->Vh());
      q->SetVh(sv * sv / 4);
    }
  }
}

void TRizIvozComputer::HeightBounds(const TRizIvozTreeNode& node, Extended& upper, Extended& lower) const {
  // Bounds that cannot fall under the floor: measured from h0, their product is the squared
  // height. For a margin of 0.4 and a height of 0.3, the root is 0.5, so the bounds are 0.9 and
  // 0.1 above the floor, and 0.9 * 0.1 = 0.3 * 0.3.
  const Extended a = CIQuantile * std::sqrt(node.Vh());
  const Extended b = node.height() - node.h0();
  const Extended c = std::sqrt(a * a + b * b);
  upper = node.h0() + c + a;
  lower = node.h0() + c - a;
}

void TRizIvozComputer::PropagateBounds() {
  // Makes the bounds agree along the ingroup. Upper bounds are lowered on the way down and lower
  // bounds raised on the way up, so both walks need the bounds of all nodes set beforehand.
  const std::vector<TRizIvozTreeNode*> order = SubtreePreOrder(Root->des1);
  for (TRizIvozTreeNode* q : order) {
    TRizIvozTreeNode* p = q->anc;
    if (p == Root) continue;
    // The parent's bound is passed on just if the parent's own height respects it. Otherwise the
    // child would get a limit that its parent already exceeds.
    if (p->height() < p->maxh() + kEps && p->maxh() < q->maxh()) q->SetMaxh(p->maxh());
  }
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    TRizIvozTreeNode* q = *it;
    if (!q->IsLeaf()) q->SetMinh(std::max({q->minh(), q->des1->minh(), q->des2->minh()}));
  }
}

void TRizIvozComputer::BoundsUnconstrained() {
  for (int32_t k = NoOfOtus; k < GetNodeCount(); ++k) {
    Extended upper, lower;
    HeightBounds(*N(k), upper, lower);
    N(k)->SetMaxh(upper);
    N(k)->SetMinh(lower);
  }
  PropagateBounds();
}

void TRizIvozComputer::BoundsConstrained() {
  for (auto& node : Nodes) {
    if (node->IsLeaf()) {
      // A tip's height is given, so its interval has no width.
      node->SetMaxh(node->height());
      node->SetMinh(node->height());
      continue;
    }
    Extended upper, lower;
    HeightBounds(*node, upper, lower);
    if (node->calibrated) {
      // On entry maxh and minh of a calibrated node hold its limits as heights, so they are read
      // before being overwritten. A maximum of 0 means none. Computed bounds of 0.7 and 1.3 with
      // limits 0.8 and 1.1 become 0.8 and 1.1.
      const Extended cmax = node->maxh();
      node->SetMaxh(cmax > kEps ? std::min(upper, cmax) : upper);
      node->SetMinh(std::max(lower, node->minh()));
    } else {
      node->SetMaxh(upper);
      node->SetMinh(lower);
    }
  }
  PropagateBounds();
}

// ---- calibrated times ----

namespace {

// A calibration numbers its node internal nodes first (0 .. n-2, then the taxa); a tip's sample time and
// the ingroup root keep the tree's number. The computer's nodes carry the tree's number.
bool KeepsTreeNumber(const TCalibrationTime& c) {
  return c.IsSampleTime || dynamic_cast<const TIngroupRootCalibration*>(&c) != nullptr;
}

int32_t CalibrationNodeId(const TCalibrationTime& c, int32_t treeIndex, int32_t n) {
  if (KeepsTreeNumber(c)) return treeIndex;
  // With 5 taxa, tree node 7 becomes 2 and taxon 3 becomes 7. TreeNodeIndex is the inverse, and
  // the two must change together.
  return treeIndex >= n ? treeIndex - n : treeIndex + n - 1;
}

int32_t TreeNodeIndex(const TCalibrationTime& c, int32_t n) {
  // A negative number means the calibration has no node yet, and it is passed through unchanged.
  if (c.NodeId < 0 || KeepsTreeNumber(c)) return c.NodeId;
  return c.NodeId < n - 1 ? c.NodeId + n : c.NodeId - n + 1;
}

}  // namespace

// Ties each selected calibration to a working node and stores both numberings in it. It has to run
// after rerooting, since the node above two taxa depends on where the root is. Unselected ones
// keep the numbers they had.
bool TRizIvozComputer::ResolveCalibrationNodes(TCalibrations& calibrations) {
  if (calibrations.Count() == 0) return false;
  TRizIvozTreeNode* in = Root->des1;
  const std::vector<TRizIvozTreeNode*> order = SubtreePreOrder(in);
  for (int i = 0; i < calibrations.Count(); ++i) {
    TCalibrationTime* c = calibrations.GetCalibration(i);
    if (!c->IsSelected) continue;
    TRizIvozTreeNode* found = nullptr;
    if (dynamic_cast<TIngroupRootCalibration*>(c) != nullptr) {
      found = in;
    } else if (c->TaxonAIndex >= 0 && c->TaxonAIndex < NoOfOtus && c->TaxonBIndex >= 0 &&
               c->TaxonBIndex < NoOfOtus) {
      // The deepest ingroup node above both taxa.
      std::vector<int> below(Nodes.size(), 0);
      // Bit 1 stands for the first taxon and bit 2 for the second, and a node combines its
      // children's bits. Children come first in this order, so the first node to reach 3 is the
      // lowest that covers both. A taxon in the outgroup is not in the order, and nothing is found
      // for it.
      below[static_cast<size_t>(c->TaxonAIndex)] |= 1;
      below[static_cast<size_t>(c->TaxonBIndex)] |= 2;
      for (auto it = order.rbegin(); it != order.rend() && found == nullptr; ++it) {
        TRizIvozTreeNode* q = *it;
        int& m = below[static_cast<size_t>(q->index)];
        if (!q->IsLeaf())
          m |= below[static_cast<size_t>(q->des1->index)] | below[static_cast<size_t>(q->des2->index)];
        if (m == 3) found = q;
      }
    }
    if (found == nullptr) {
      // Bound by its node alone: the tree's number of that node.
      c->RizIvozNodeId = TreeNodeIndex(*c, NoOfOtus);
      continue;
    }
    c->SetNodeId(CalibrationNodeId(*c, found->index, NoOfOtus));
    c->RizIvozNodeId = found->index;
  }
  return true;
}

// Makes the limits consistent along the tree and throws if they contradict each other. A node
// without a maximum takes its parent's, and a minimum is raised to the largest one below. For
// example, a node with maximum 10 above a child with minimum 12 gets the minimum 12 and is
// refused.
void TRizIvozComputer::CheckTimeConstraints() {
  TDivTimesArray& mn = MinTimes;
  TDivTimesArray& mx = MaxTimes;
  auto at = [](TDivTimesArray& v, const TRizIvozTreeNode* q) -> Extended& {
    return v[static_cast<size_t>(q->index)];
  };
  const std::vector<TRizIvozTreeNode*> order = SubtreePreOrder(Root);
  for (TRizIvozTreeNode* q : order)
    if (!q->IsLeaf() && q->anc != nullptr && at(mx, q) < kEps && at(mx, q->anc) > kEps)
      at(mx, q) = at(mx, q->anc);
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    TRizIvozTreeNode* q = *it;
    if (q->IsLeaf()) continue;
    at(mn, q) = std::max({at(mn, q), at(mn, q->des1), at(mn, q->des2)});
    Extended passed = 0;
    bool any = false;
    // A child on a zero-length branch shares its parent's height, so its maximum holds for the
    // parent too, though not below the parent's minimum.
    for (TRizIvozTreeNode* c : {q->des1, q->des2})
      if (c->blen() < kEps && at(mx, c) > kEps) {
        passed = std::max(passed, at(mx, c));
        any = true;
      }
    if (any) at(mx, q) = std::max(passed, at(mn, q));
  }
  // The root is left open at the top, which also exempts it from the contradiction test below.
  at(mx, Root) = 0;
  for (int32_t k = NoOfOtus; k < GetNodeCount(); ++k)
    if (mx[static_cast<size_t>(k)] > kEps && mx[static_cast<size_t>(k)] < mn[static_cast<size_t>(k)])
      throw EKestError("Invalid divergence time constraints");
}

// Each calibrated node with a height allows factors from min/height to max/height, and the result
// is the common part. Height 0.5 with 10 to 20 allows 20 to 40, height 0.2 with 6 to 10 allows 30
// to 50, and together that is 30 to 40. A false result means that no single factor meets all
// limits.
bool TRizIvozComputer::ChooseTimeFactors(Extended& lo, Extended& hi) const {
  bool first = true;
  lo = hi = 0;
  for (int32_t k = NoOfOtus; k < GetNodeCount(); ++k) {
    const TRizIvozTreeNode* q = N(k);
    if (!q->calibrated || q->height() <= kEps) continue;
    const Extended a = MinTimes[static_cast<size_t>(k)] / q->height();
    const Extended b = MaxTimes[static_cast<size_t>(k)] / q->height();
    if (first) {
      lo = a;
      hi = b;
      first = false;
      continue;
    }
    lo = std::max(lo, a);
    // A maximum of 0 is no limit and must not lower the upper end.
    if (b > kEps && (hi < kEps || b < hi)) hi = b;
  }
  // At least one maximum is required, because minimum times alone leave the factor unbounded.
  if (hi < kEps) throw EKestError("Invalid divergence time constraints");
  return hi >= lo;
}

// Gives the relative heights a time scale that respects the limits. Both arrays are indexed by
// working node number and must cover all of them. If one factor fits all limits, the heights stay
// in proportion. Otherwise RepairHeights bends them first and the factor is chosen again.
std::unique_ptr<TTreeData> TRizIvozComputer::AnchorTimes(const TDivTimesArray& minTimes,
                                                         const TDivTimesArray& maxTimes) {
  const size_t count = Nodes.size();
  if (minTimes.size() < count || maxTimes.size() < count)
    throw EKestError("The time constraints do not cover every node");
  // The limits as given are kept for the tables, since CheckTimeConstraints rewrites the working
  // arrays. Callers may pass the members MinTimes and MaxTimes themselves, which these copies
  // allow.
  OrigMinTimes = minTimes;
  OrigMaxTimes = maxTimes;
  MinTimes = minTimes;
  MaxTimes = maxTimes;
  IsTipDated = false;
  // Decided before the consistency check, so a node that merely inherits a limit from a relative
  // does not count as calibrated.
  for (auto& node : Nodes)
    node->calibrated = !node->IsLeaf() && (MinTimes[static_cast<size_t>(node->index)] > kEps ||
                                           MaxTimes[static_cast<size_t>(node->index)] > kEps);
  if (CheckConstraints) CheckTimeConstraints();
  PreAnchorHeights.clear();
  if (IsDeveloper()) PreAnchorHeights = GetHeightsArray();
  // Removes the confidence bounds of the relative run. From here until BoundsConstrained these
  // fields hold limits, and the leaves' fields are not written by the lambda below.
  for (auto& node : Nodes) {
    node->SetMinh(0);
    node->SetMaxh(0);
  }
  auto constraintsToHeights = [&] {
    for (int32_t k = NoOfOtus; k < GetNodeCount(); ++k) {
      // A time divided by the factor is a height: 20 at a factor of 40 gives 0.5. A missing limit
      // stays 0.
      N(k)->SetMinh(MinTimes[static_cast<size_t>(k)] / TimeFactor);
      N(k)->SetMaxh(MaxTimes[static_cast<size_t>(k)] / TimeFactor);
    }
  };
  Extended lo, hi;
  if (ChooseTimeFactors(lo, hi)) {
    // The middle of the allowed range is used, for example 35 for 30 to 40. The ends are kept for
    // the unconstrained bounds.
    TimeFactor = (lo + hi) / 2;
    TimeFactorLow = lo;
    TimeFactorHigh = hi;
    constraintsToHeights();
  } else {
    // No factor fits. The upper end is the smallest of the maximum ratios, so with it no
    // calibrated height exceeds its maximum, and what remains for the repair is to lift nodes that
    // lie under their minimum.
    TimeFactor = TimeFactorLow = TimeFactorHigh = hi;
    constraintsToHeights();
    RepairHeights();
    // The repair has changed and rescaled the heights, so the old factor no longer applies. The
    // limits are converted once more with the new one, as their heights still belong to the former
    // scale.
    ChooseTimeFactors(lo, hi);
    TimeFactorLow = lo;
    TimeFactorHigh = hi;
    TimeFactor = (lo + hi) / 2;
    constraintsToHeights();
  }
  ComputeVariances();
  ShallowNodeCorrection();
  BoundsConstrained();
  return TreeFromNodes(true);
}

void TRizIvozComputer::ConstrainedStretch(TRizIvozTreeNode* q, Extended x) {
  // Stops before an undefined shift spreads through the heights of a subtree.
  auto nanCheck = [](Extended v) {
    if (std::isnan(v)) throw EKestError("Invalid value (NaN) for dh");
  };
  while (true) {
    nanCheck(x);
    // Like Stretch, but measured from the floor ha0, which includes the minimum times below, and
    // held within the node's own limits.
    const Extended s = q->anc->height() - x - q->ha0();
    if (std::fabs(x) < kEps || std::fabs(s) < kEps) return;
    x = x * (q->height() - q->ha0()) / s;
    nanCheck(x);
    // The proportional shift is cut where the node would cross a limit, and the subtree receives
    // the reduced shift. A node at 0.5 with maximum 0.55 that should move by 0.1 moves by 0.05.
    if (q->maxh() > kEps && q->height() + x > q->maxh())
      x = q->maxh() - q->height();
    else if (q->height() > kEps && q->height() + x < q->minh())
      x = q->minh() - q->height();
    if (std::fabs(x) < kEps) return;
    const Extended old = q->height();
    q->SetHeight(old + x);
    // Rate times height is preserved: a node with rate 1 lifted from 0.4 to 0.5 gets 0.8.
    q->SetRate(q->rate() * old / q->height());
    if (q->IsLeaf()) return;
    ConstrainedStretch(q->des1, x);
    q = q->des2;
  }
}

// Sets one node's height in the repair. It works from the children's present heights and rates, so
// it must be called bottom up, with ha0 filled in beforehand.
void TRizIvozComputer::ConstrainedHeight(TRizIvozTreeNode* p) {
  TRizIvozTreeNode* a = p->des1;
  TRizIvozTreeNode* b = p->des2;
  auto lineage = [](const TRizIvozTreeNode* c, Extended f) {
    return c->rate() < kEps ? c->height() - f : c->height() + c->blen() / c->rate() - f;
  };
  const Extended fA = floorOf(a), fB = floorOf(b);
  const Extended la = lineage(a, fA), lb = lineage(b, fB);
  const Extended ratio = MaxRateRatio;
  Extended h;
  // Lineages of comparable length are balanced by the formula of ComputeHeight. If they differ by
  // the allowed ratio or more, the longer one divided by the ratio is used: 1.0 and 0.01 with a
  // ratio of 20 on floors at 0 give 0.05.
  if (la > kEps && lb > kEps && std::max(la, lb) / std::min(la, lb) < ratio) {
    const Extended hi = std::max(fA, fB);
    const Extended d = hi - std::min(fA, fB);
    h = hi + (std::sqrt(4 * la * lb + d * d) - d) / 2;
  } else {
    if (la > lb)
      h = std::max(fA + la / ratio, fB);
    else if (la < lb)
      h = std::max(fB + lb / ratio, fA);
    else
      h = std::max(fA + la / ratio, fB + lb / ratio);
    a->marked = true;
  }
  const Extended old = p->height();
  p->SetHeight(h);
  p->d1 = la;
  p->d2 = lb;
  // The subtrees are moved to the new height before the limits are applied, so that the shift
  // handed down below starts from h.
  if (std::fabs(h - old) > kEps) {
    ConstrainedStretch(a, h - (la + fA));
    ConstrainedStretch(b, h - (lb + fB));
  }
  p->SetRate(std::sqrt(a->rate() * b->rate()));
  // The limits win over the balanced height.
  if (p->maxh() > kEps && h > p->maxh())
    p->SetHeight(p->maxh());
  else if (p->minh() > kEps && h < p->minh())
    p->SetHeight(p->minh());
  if (std::fabs(p->height() - h) > kEps) {
    // The children were fitted to h, so the difference made by the limit goes down both sides.
    // ConstrainedStretch takes this node's new height less dh as the old one, so the height has to
    // be stored first.
    const Extended dh = p->height() - h;
    if (std::isnan(dh)) throw EKestError("Invalid value (NaN) for dh");
    ConstrainedStretch(a, dh);
    ConstrainedStretch(b, dh);
    p->SetRate(p->rate() * h / p->height());
  }
}

// Changes the ingroup's heights so that they meet the limits stored in minh and maxh. Floors are
// collected for the whole ingroup first, then heights and rates are worked out from the tips up,
// and rates are set again from the top.
void TRizIvozComputer::RepairHeights() {
  TRizIvozTreeNode* in = Root->des1;
  const std::vector<TRizIvozTreeNode*> order = SubtreePreOrder(in);
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    TRizIvozTreeNode* q = *it;
    if (q->IsLeaf()) {
      q->SetHa0(q->h0());
    } else {
      q->SetHa0(std::max(floorOf(q->des1), floorOf(q->des2)));
    }
  }
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    if ((*it)->IsLeaf())
      (*it)->SetRate(1);
    else
      ConstrainedHeight(*it);
  }
  if (!in->IsLeaf()) {
    RatePass(in->des1);
    RatePass(in->des2);
    in->SetRate(std::sqrt(in->des1->rate() * in->des2->rate()));
  }
  // Brings the ingroup's root back to rate 1. Limits and floors are heights too and must be scaled
  // along with the nodes, or they would no longer match them.
  const Extended r = in->rate();
  if (!Same(r, 0)) {
    for (TRizIvozTreeNode* q : order) {
      q->SetRate(q->rate() / r);
      q->SetHeight(q->height() * r);
      q->SetMaxh(q->maxh() * r);
      q->SetMinh(q->minh() * r);
      q->SetH0(q->h0() * r);
      q->SetHa0(q->ha0() * r);
    }
  }
  // The root is outside the repaired part and may now lie under the ingroup. It is then placed
  // above it by the time the ingroup's branch takes.
  if (Root->height() < in->height()) Root->SetHeight(in->height() + in->blen() / in->rate());
}

std::unique_ptr<TTreeData> TRizIvozComputer::ComputeCalibratedRizIvozBLens(const TTreeData& tree,
                                                                           TStringList& resultLines,
                                                                           const TStringList& taxonNames,
                                                                           TCalibrations& calibrations,
                                                                           Extended maxRateRatio) {
  try {
    // The relative run supplies the heights to be anchored. If it fails the result is null and the
    // log has the reason, while later failures are thrown.
    if (!ComputeRizIvozBLensForCalibrations(tree, calibrations, maxRateRatio)) return nullptr;
    // The calibrations must be tied to nodes before their times are laid out by node number.
    ResolveCalibrationNodes(calibrations);
    calibrations.GetMinMaxTimesArrays(MinTimes, MaxTimes, NoOfOtus, true, &NodeLabels, true);
    auto result = AnchorTimes(MinTimes, MaxTimes);
    resultLines.Clear();
    TStringList labels;
    for (const std::string& s : tree.GetInternalNodeLbls()) labels.Add(s);
    for (int i = 0; i < calibrations.Count(); ++i) {
      const TCalibrationTime* c = calibrations.GetCalibration(i);
      const int32_t k = c->RizIvozNodeId - NoOfOtus;
      // A calibration's name replaces the tree's label for its node in the table. A calibration on
      // a taxon has a negative k and is passed over.
      if (!c->GetLabel().empty() && k >= 0 && k < labels.Count()) labels[k] = c->GetLabel();
    }
    // Developers see the limits after they were made consistent along the tree, other users the
    // ones they entered.
    if (IsDeveloper())
      GenerateCalibratedNodeTimesTable(resultLines, taxonNames, &labels, MinTimes, MaxTimes);
    else
      GenerateCalibratedNodeTimesTable(resultLines, taxonNames, &labels, OrigMinTimes, OrigMaxTimes);
    return result;
  } catch (const std::exception& e) {
    // All failures leave as one exception type, so a caller needs a single handler.
    throw EKestError(e.what());
  }
}

std::unique_ptr<TTreeData> TRizIvozComputer::ComputeCalibratedRizIvozLS(
    const TTreeData& tree, TStringList& resultLines, const TStringList& taxonNames, const TStringList* labels,
    TCalibrations& calibrations, Extended maxRateRatio) {
  try {
    auto relative = ComputeRizIvozBLens(tree, maxRateRatio);
    if (!relative) return nullptr;
    relative->ResolveCalibrationNodes(calibrations);
    ResolveCalibrationNodes(calibrations);
    calibrations.GetMinMaxTimesArrays(MinTimes, MaxTimes, NoOfOtus, true, &NodeLabels, true);
    auto result = AnchorTimes(MinTimes, MaxTimes);
    resultLines.Clear();
    GenerateCalibratedNodeTimesTable(resultLines, taxonNames, labels, OrigMinTimes, OrigMaxTimes);
    return result;
  } catch (const std::exception& e) {
    throw EKestError(e.what());
  }
}

std::unique_ptr<TTreeData> TRizIvozComputer::ComputeCalibratedRizIvozWithNodeIds(
    const TTreeData& tree, TCalibrations& calibrations) {
  ResetForRun(tree, 20.0);
  BuildNodes(*WorkTree);
  ResolveCalibrationNodes(calibrations);
  for (int i = 0; i < calibrations.Count(); ++i) {
    const TCalibrationTime* c = calibrations.GetCalibration(i);
    // A selected calibration whose node is still negative after resolving matches nothing in this
    // tree and would be lost without notice.
    if (c->IsSelected && c->NodeId < 0)
      throw EKestError("bad node id(" + std::to_string(c->NodeId) + ") for calibration");
  }
  IsTipDated = false;
  // Unlike the other calibrated runs, this one turns a failed height computation into an exception
  // with the last log line as its text.
  if (!ComputeNodeHeights()) throw EKestError(Log.Count() > 0 ? Log[Log.Count() - 1] : "");
  calibrations.GetMinMaxTimesArraysWithRoot(MinTimes, MaxTimes, NoOfOtus, true, Root->des1->index, true);
  return AnchorTimes(MinTimes, MaxTimes);
}

std::unique_ptr<TTreeData> TRizIvozComputer::AnchorRizIvozBLens(const TTreeData& tree,
                                                                const TDivTimesArray& minTimes,
                                                                Extended maxRateRatio,
                                                                const TDivTimesArray& maxTimes) {
  if (!ComputeRizIvozBLens(tree, maxRateRatio)) return nullptr;
  return AnchorTimes(minTimes, maxTimes);
}

// ---- time getters ----

Extended TRizIvozComputer::Scale(Extended v) const {
  // A factor of 0 means that the heights have no time scale, so the offset is left out as well.
  // Otherwise a height of 0.25 with factor -100, offset 2010 and rate 1 gives 1985.
  if (std::fabs(TimeFactor) < kEps) return v / EvolutionaryRate;
  return TimeFactor * v / EvolutionaryRate + TimeOffset;
}

Extended TRizIvozComputer::GetDivTime(int32_t i) const {
  return Scale(N(i)->height());
}

Extended TRizIvozComputer::GetMaxDivTime(int32_t i) const {
  // With a negative factor the higher bound is the earlier date, so the two change places. Factor
  // -100 and offset 2010 turn heights 0.1 and 0.3 into 2000 and 1980, and the maximum comes from
  // 0.1.
  return Scale(TimeFactor < 0 ? N(i)->minh() : N(i)->maxh());
}

Extended TRizIvozComputer::GetMinDivTime(int32_t i) const {
  return Scale(TimeFactor < 0 ? N(i)->maxh() : N(i)->minh());
}

Extended TRizIvozComputer::GetMaxDivTimeUnconstrained(int32_t i) const {
  if (std::fabs(TimeFactor) < kEps) return N(i)->maxh() / EvolutionaryRate;
  Extended upper, lower;
  // The stored bounds may have been cut by limits, so these are computed again from the variance.
  // The spread of possible factors is added by using the high or low end in place of the middle.
  HeightBounds(*N(i), upper, lower);
  if (TimeFactor >= 0) return TimeOffset + TimeFactorHigh * upper / EvolutionaryRate;
  return TimeOffset + TimeFactorLow * lower / EvolutionaryRate;
}

Extended TRizIvozComputer::GetMinDivTimeUnconstrained(int32_t i) const {
  if (std::fabs(TimeFactor) < kEps) return N(i)->minh() / EvolutionaryRate;
  Extended upper, lower;
  HeightBounds(*N(i), upper, lower);
  if (TimeFactor >= 0) return TimeOffset + TimeFactorLow * lower / EvolutionaryRate;
  return TimeOffset + TimeFactorHigh * upper / EvolutionaryRate;
}

TArrayOfExt TRizIvozComputer::GetHeightsArray() const {
  TArrayOfExt heights;
  heights.reserve(Nodes.size());
  for (auto& node : Nodes) heights.push_back(node->height());
  return heights;
}

int64_t TRizIvozComputer::GetElapsedDays(int32_t i) const {
  return DaysBetweenDecimalYears(GetDivTime(i), LatestSampleTime);
}

std::string TRizIvozComputer::GetDateText(Extended time) const {
  return DecimalYearToText("yyyy-mm-dd", time);
}

// ---- copy, session block, export hand-over ----

void TRizIvozComputer::Assign(const TRizIvozComputer& s) {
  // Copies a computed state. The source must be another object, because Nodes is cleared before
  // the source's nodes are read. The trees are cloned, while OtuNames goes on pointing to the same
  // list.
  NodeLabels = s.NodeLabels;
  CheckConstraints = s.CheckConstraints;
  SampleTimes = s.SampleTimes;
  AuxFlag = s.AuxFlag;
  PreAnchorHeights = s.PreAnchorHeights;
  Log = s.Log;
  OtuNames = s.OtuNames;
  IsSE = s.IsSE;
  CIQuantile = s.CIQuantile;
  IsDeduRoda = s.IsDeduRoda;
  NoDataCoverage = s.NoDataCoverage;
  WorkTree = s.WorkTree ? s.WorkTree->Clone() : nullptr;
  NoOfOtus = s.NoOfOtus;
  Nodes.clear();
  Nodes.reserve(s.Nodes.size());
  for (auto& node : s.Nodes) {
    Nodes.push_back(std::make_unique<TRizIvozTreeNode>(node->index));
    Nodes.back()->Assign(*node);
  }
  // The copied links still refer to the source's nodes. A node's index is its position, so it
  // leads to the matching node of this object.
  auto mine = [this](const TRizIvozTreeNode* q) { return q ? N(q->index) : nullptr; };
  for (auto& node : Nodes) {
    node->anc = mine(node->anc);
    node->des1 = mine(node->des1);
    node->des2 = mine(node->des2);
  }
  Root = mine(s.Root);
  UserTag = s.UserTag;
  InfoText = s.InfoText;
  TimeFactor = s.TimeFactor;
  TimeFactorLow = s.TimeFactorLow;
  TimeFactorHigh = s.TimeFactorHigh;
  MinTimes = s.MinTimes;
  MaxTimes = s.MaxTimes;
  OrigMinTimes = s.OrigMinTimes;
  OrigMaxTimes = s.OrigMaxTimes;
  MaxRateRatio = s.MaxRateRatio;
  TimeOffset = s.TimeOffset;
  IsTipDated = s.IsTipDated;
  LatestSampleTime = s.LatestSampleTime;
  EvolutionaryRate = s.EvolutionaryRate;
  DeduRodaTree = s.DeduRodaTree ? s.DeduRodaTree->Clone() : nullptr;
}

namespace {
void WriteExtArray(TBinaryWriter& w, const TArrayOfExt& values) {
  w.WriteInt32(static_cast<int32_t>(values.size()));
  for (Extended v : values) w.WriteExtended(v);
}

TArrayOfExt ReadExtArray(TBinaryReader& r, bool tenByte, const char* what) {
  const int32_t count = r.ReadInt32();
  // The count is checked before the array is allocated, so a damaged one cannot ask for a huge
  // block.
  r.CheckCount(count, tenByte ? 10 : 8, what);
  TArrayOfExt values(static_cast<size_t>(count));
  for (Extended& v : values) v = r.ReadReal(tenByte);
  return values;
}

constexpr int64_t kNodeRecordBytes(bool tenByte) {
  return (tenByte ? 18 * 10 : 18 * 8) + 8 + 12 + 5 + 8;
}
}  // namespace

void TRizIvozComputer::WriteToFile(TBinaryWriter& w) const {
  // The root is stored by number, -1 for none. The order and width of all fields here must match
  // ReadFromFile.
  w.WriteInt32(Root ? Root->index : -1);
  w.WriteExtended(LatestSampleTime);
  w.WriteBool(NoDataCoverage);
  w.WriteBool(CheckConstraints);
  w.WriteInt32(UserTag);
  w.WriteDouble(EvolutionaryRate);
  WriteExtArray(w, SampleTimes);
  WriteExtArray(w, PreAnchorHeights);
  w.WriteBool(IsSE);
  w.WriteExtended(CIQuantile);
  w.WriteBool(IsDeduRoda);
  w.WriteInt32(NoOfOtus);
  for (Extended v : {TimeFactor, TimeFactorLow, TimeFactorHigh, TimeOffset}) w.WriteExtended(v);
  w.WriteBool(IsTipDated);
  w.WriteExtended(MaxRateRatio);
  WriteExtArray(w, MinTimes);
  WriteExtArray(w, MaxTimes);
  WriteExtArray(w, OrigMinTimes);
  WriteExtArray(w, OrigMaxTimes);
  w.WriteInt32(AuxFlag ? 1 : 0);
  w.WriteString(InfoText);
  w.WriteInt32(static_cast<int32_t>(Nodes.size()));
  for (auto& node : Nodes) node->WriteToFile(w);
  // The rate is written a second time at this place. The reader takes the first one from version
  // 1203 on and this one from 1004 on, so the later one prevails.
  w.WriteDouble(EvolutionaryRate);
  w.WriteBool(WorkTree != nullptr);
  if (WorkTree) WorkTree->WriteToFile(w);
  w.WriteBool(DeduRodaTree != nullptr);
  if (DeduRodaTree) DeduRodaTree->WriteToFile(w);
}

void TRizIvozComputer::ReadFromFile(TBinaryReader& r, int32_t version, bool tenByte) {
  // Read into a fresh computer so that a damaged block leaves this one as it was.
  TRizIvozComputer c;
  int32_t rootIndex = -1;
  // Older blocks start with the standard-error flag, and the fields skipped here keep the defaults
  // of a new computer.
  if (version >= 1203) {
    rootIndex = r.ReadInt32();
    c.LatestSampleTime = r.ReadReal(tenByte);
    c.NoDataCoverage = r.ReadBool();
    c.CheckConstraints = r.ReadBool();
    c.UserTag = r.ReadInt32();
    c.EvolutionaryRate = r.ReadDouble();
    c.SampleTimes = ReadExtArray(r, tenByte, "sample times");
    c.PreAnchorHeights = ReadExtArray(r, tenByte, "node heights");
  }
  c.IsSE = r.ReadBool();
  c.CIQuantile = r.ReadReal(tenByte);
  c.IsDeduRoda = r.ReadBool();
  c.NoOfOtus = r.ReadInt32();
  if (c.NoOfOtus < 0) throw EKestError("The divergence-time block holds a negative taxon count");
  for (Extended* v : {&c.TimeFactor, &c.TimeFactorLow, &c.TimeFactorHigh, &c.TimeOffset})
    *v = r.ReadReal(tenByte);
  c.IsTipDated = r.ReadBool();
  c.MaxRateRatio = r.ReadReal(tenByte);
  c.MinTimes = ReadExtArray(r, tenByte, "minimum times");
  c.MaxTimes = ReadExtArray(r, tenByte, "maximum times");
  c.OrigMinTimes = ReadExtArray(r, tenByte, "minimum times");
  c.OrigMaxTimes = ReadExtArray(r, tenByte, "maximum times");
  c.AuxFlag = r.ReadInt32() != 0;
  c.InfoText = r.ReadString(r.Remaining());
  const int32_t count = r.ReadInt32();
  r.CheckCount(count, kNodeRecordBytes(tenByte), "divergence-time nodes");
  // Either no nodes were saved or exactly those of a binary tree: 5 taxa need 9.
  if (count != 0 && count != 2 * c.NoOfOtus - 1)
    throw EKestError("The divergence-time block holds " + std::to_string(count) + " nodes for " +
                     std::to_string(c.NoOfOtus) + " taxa");
  for (int32_t k = 0; k < count; ++k) {
    c.Nodes.push_back(std::make_unique<TRizIvozTreeNode>(k));
    c.Nodes.back()->ReadFromFile(r, tenByte);
    // The number follows from the position, which lookups and link copying rely on, whatever the
    // record itself holds.
    c.Nodes.back()->index = k;
  }
  if (rootIndex != -1) {
    if (rootIndex < 0 || rootIndex >= count)
      throw EKestError("The divergence-time block names a missing root");
    c.Root = c.N(rootIndex);
  }
  if (version >= 1004) c.EvolutionaryRate = r.ReadDouble();
  if (version >= 1203) {
    for (std::unique_ptr<TTreeData>* tree : {&c.WorkTree, &c.DeduRodaTree}) {
      if (!r.ReadBool()) continue;
      // Its node pairs alone take 8 bytes per internal node: a patched taxon count must not size it.
      r.CheckCount(std::max(c.NoOfOtus, 2) - 1, 8, "divergence-time tree nodes");
      *tree = std::make_unique<TTreeData>(std::max(c.NoOfOtus, 2), false, false, false);
      (*tree)->ReadFromFile(r, version);
    }
  }
  Assign(c);
}

void TRizIvozComputer::LoadTree(const TTreeData& tree) {
  WorkTree = tree.Clone();
  BuildNodes(*WorkTree);
  IsTipDated = false;
}

void TRizIvozComputer::RebuildNodes(const TTreeData& source) {
  const int32_t n = source.NoOfOTUs();
  // Saved nodes carry results, so they cannot be stretched to a tree of another size.
  if (!Nodes.empty() && static_cast<int32_t>(Nodes.size()) != 2 * n - 1)
    throw EKestError("The divergence-time nodes do not fit a tree of " + std::to_string(n) + " taxa");
  // The source may be the working tree itself.
  WorkTree = source.Clone();
  const TTreeData& tree = *WorkTree;
  if (Nodes.empty()) {
    BuildNodes(tree);
    return;
  }
  NoOfOtus = n;
  IsSE = tree.isSE();
  // Just the links are made anew, and heights, rates and bounds stay. All links must be null
  // because LinkNodes takes the first node without a parent for the root.
  for (auto& node : Nodes) node->anc = node->des1 = node->des2 = nullptr;
  LinkNodes(tree);
  MergeRootBranches();
  if (RerootOnOutgroup) RootOnOutgroup();
  UpdateSizes();
}

void TRizIvozComputer::InitExportBuilderRelative(const TStringList& names, const TStringList* labels) {
  ExportBuilder->InitRelative(this, IsDeduRoda || NoDataCoverage, names, labels);
}

void TRizIvozComputer::InitExportBuilderWithConstraints(const TStringList& names, const TStringList* labels,
                                                        const TDivTimesArray& minTimes,
                                                        const TDivTimesArray& maxTimes) {
  ExportBuilder->InitWithConstraints(this, minTimes, maxTimes, IsDeduRoda || NoDataCoverage, names, labels);
}

void TRizIvozComputer::InitExportBuilderWithSampleTimes(const TStringList& names, const TStringList* labels,
                                                        const TArrayOfExt& sampleTimes) {
  ExportBuilder->InitWithSampleTimes(this, sampleTimes, IsDeduRoda || NoDataCoverage, names, labels);
}

void TRizIvozComputer::SetUpExportBuilder(const TStringList& names, const TStringList* labels) {
  // Tip dates take precedence. Otherwise an empty MinTimes shows that no limits were applied, and
  // a calibrated run hands over the limits as they were given.
  if (IsTipDated)
    InitExportBuilderWithSampleTimes(names, labels, SampleTimes);
  else if (MinTimes.empty())
    InitExportBuilderRelative(names, labels);
  else
    InitExportBuilderWithConstraints(names, labels, OrigMinTimes, OrigMaxTimes);
}

std::unique_ptr<TRizIvozExportBuilder> TRizIvozComputer::TakeExportBuilder() {
  // The caller becomes the owner, and a new builder takes the old one's place so that later init
  // calls still find an object. Taking it before an init call is an error.
  if (!ExportBuilder || !ExportBuilder->IsInitialized)
    throw EKestError("Spreadsheet export has not yet been initialized");
  auto builder = std::move(ExportBuilder);
  ExportBuilder = std::make_unique<TRizIvozExportBuilder>();
  return builder;
}

void TRizIvozComputer::SetExportBuilder(std::unique_ptr<TRizIvozExportBuilder> builder) {
  ExportBuilder = std::move(builder);
}

namespace {
const std::string kOutgroupMarker = " [*]";
}

void TRizIvozComputer::GetNodeLabel(int32_t a, const TRizIvozTreeNode& node, std::string& text) const {
  // An index without an entry counts as an empty label.
  const std::string label = a >= 0 && a < NodeLabels.Count() ? NodeLabels[a] : std::string();
  if (node.outgroupMember || node.marked) {
    const std::string t = Trim(label);
    // A marked node named Alpha becomes "Alpha [*]". One with an empty label or a dash shows the
    // marker alone, without the leading blank.
    text = !t.empty() && t != "-" ? label + kOutgroupMarker : Trim(kOutgroupMarker);
  } else {
    text = label.empty() ? "-" : label;
  }
}

void TRizIvozComputer::GetOutgroupNote(std::string& text) const {
  text = Format(
      "Note: %s indicates members of the outgroup. The Rizivoz method does not estimate times for outgroup "
      "nodes.",
      Trim(kOutgroupMarker));
}

int32_t TRizIvozComputer::GetTableRowIndex(int32_t k) const {
  // Tables list internal nodes before taxa: with 5 taxa, node 7 is in row 2 and taxon 3 in row 7.
  return k >= NoOfOtus ? k - NoOfOtus : k + NoOfOtus - 1;
}

// ---- lineage-rate pairs of the rate-correlation test ----

void TRizIvozComputer::CollectDeduRodaPairs(TDeduRodaDataList& sisters, TDeduRodaDataList& ancestors,
                                            TDeduRodaDataList& grandchildren,
                                            TDeduRodaDataList& greatGrandchildren) {
  // Fills four lists of rate pairs, for sisters and for ancestors one, two and three levels above.
  // The paired flag keeps nodes from being used twice within a list, so it is cleared before each
  // one.
  auto clearPaired = [this] {
    for (auto& node : Nodes) node->paired = false;
  };
  // Leaves out the root and its two children.
  auto hasGrandparent = [this](const TRizIvozTreeNode* q) { return q->anc != nullptr && q->anc != Root; };
  auto rate = [](const TRizIvozTreeNode* q) { return q->GetLineageRate(); };
  clearPaired();
  for (auto& node : Nodes) {
    TRizIvozTreeNode* p = node.get();
    if (p->paired || p->outgroupMember || !hasGrandparent(p)) continue;
    TRizIvozTreeNode* parent = p->anc;
    TRizIvozTreeNode* s = parent->des1 == p ? parent->des2 : parent->des1;
    if (!s->outgroupMember) sisters.AddData(rate(parent->des1), rate(parent->des2));
    // Both sisters are flagged, even when an outgroup member kept the pair out, so it is not
    // looked at again from the other side.
    p->paired = s->paired = true;
  }
  auto qualifies = [&](const TRizIvozTreeNode* q) {
    return !q->IsLeaf() && !q->paired && !q->outgroupMember && hasGrandparent(q) && !q->HasZeroBlen();
  };
  clearPaired();
  for (auto& node : Nodes) {
    TRizIvozTreeNode* q = node.get();
    if (!qualifies(q)) continue;
    for (TRizIvozTreeNode* c : {q->des1, q->des2})
      if (c && !c->outgroupMember && !c->HasZeroBlen()) ancestors.AddData(rate(q), rate(c));
  }
  // Descendants `levels` below s, in index order, found through the child links.
  auto pairsBelow = [&](TDeduRodaDataList& list, int levels) {
    clearPaired();
    for (auto& node : Nodes) {
      TRizIvozTreeNode* s = node.get();
      if (!qualifies(s)) continue;
      std::vector<TRizIvozTreeNode*> level{s};
      for (int l = 0; l < levels; ++l) {
        // A leaf has no successors in the next level, so a lineage that ends too early adds no
        // pair.
        std::vector<TRizIvozTreeNode*> next;
        for (TRizIvozTreeNode* q : level)
          if (!q->IsLeaf()) {
            next.push_back(q->des1);
            next.push_back(q->des2);
          }
        level.swap(next);
      }
      // Sorting by number makes the order of the pairs independent of which child is first or
      // second.
      std::sort(level.begin(), level.end(),
                [](const TRizIvozTreeNode* a, const TRizIvozTreeNode* b) { return a->index < b->index; });
      for (TRizIvozTreeNode* g : level) {
        if (g->paired || g->outgroupMember || g->HasZeroBlen()) continue;
        list.AddData(rate(s), rate(g));
        // The flag has a second effect through the qualifies test: a node already used as a
        // descendant does not serve as an ancestor later in the same list.
        g->paired = true;
      }
    }
  };
  pairsBelow(grandchildren, 2);
  pairsBelow(greatGrandchildren, 3);
}

std::unique_ptr<TCorrelationTest> TRizIvozComputer::ComputeDeduRoda(const TTreeData& tree,
                                                                    bool runRelativeTimes,
                                                                    Extended maxRateRatio) {
  // Without the relative run the rates come from the state the nodes already have, and the tree
  // passed in is not used.
  if (runRelativeTimes && !ComputeRizIvozBLens(tree, maxRateRatio))
    throw EKestError(Log.Count() > 0 ? Log[Log.Count() - 1]
                                     : "Rizivoz computation failed with an unknown error");
  TDeduRodaDataList sisters, ancestors, grandchildren, greatGrandchildren;
  CollectDeduRodaPairs(sisters, ancestors, grandchildren, greatGrandchildren);
  auto test = std::make_unique<TCorrelationTest>(sisters, ancestors, grandchildren, greatGrandchildren);
  test->Compute();
  // The four lists end with this call, so the returned test must not go on using them.
  test->ForgetLists();
  return test;
}

std::unique_ptr<TCorrelationTest> TRizIvozComputer::ComputeDeduRodaOnResult(Extended maxRateRatio) {
  // The tree is stored by ComputeNodeHeights, so a run must have got that far before the test can
  // be made.
  if (!DeduRodaTree) throw EKestError("Application Error: DeduRoda tree not initialized");
  // A separate computer does the work, so the nodes and times of this one stay as they are.
  TRizIvozComputer temp;
  temp.IsDeduRoda = true;
  return temp.ComputeDeduRoda(*DeduRodaTree, true, maxRateRatio);
}

}  // namespace kest
