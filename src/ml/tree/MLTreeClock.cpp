// The likelihood tree's hand-over to its RizIvoz computer, and its fit under a strict clock.
#include <algorithm>
#include <cmath>

#include "core/KestErrors.h"
#include "divtime/RizIvozComputer.h"
#include "ml/models/GammaRateVariationModel.h"
#include "ml/tree/MLTree.h"
#include "tree/TreeData.h"

namespace kest {

namespace {

// Internal nodes below v, children before parents.
std::vector<TMLTreeNode*> PostOrderInternal(TMLTreeNode* v) {
  // The stack walk lists each parent before anything below it, so reversing the list puts children
  // first. A null or leaf v gives an empty list.
  std::vector<TMLTreeNode*> order, stack;
  if (v && !v->IsOTU()) stack.push_back(v);
  while (!stack.empty()) {
    TMLTreeNode* x = stack.back();
    stack.pop_back();
    order.push_back(x);
    if (!x->Des1->IsOTU()) stack.push_back(x->Des1);
    if (!x->Des2->IsOTU()) stack.push_back(x->Des2);
  }
  std::reverse(order.begin(), order.end());
  return order;
}

// In a clock tree both sides reach the same height, so the mean only evens out rounding: a branch
// of 0.02 on a child at 0.03 and one of 0.05 on a leaf at 0 both give 0.05.
Extended MeanChildHeight(const TMLTreeNode* p) {
  return (p->Des1->BLen + p->Des1->ClockHeight + p->Des2->BLen + p->Des2->ClockHeight) / 2;
}

// The computer's outgroup flag is cleared for one run and set again however the run ends.
class TRerootFlagGuard {
 public:
  TRerootFlagGuard(TRizIvozComputer& c, bool reroot) : FComputer(c) { FComputer.RerootOnOutgroup = reroot; }
  // This writes true, not the value found on entry, and it also runs when the failure below
  // throws.
  ~TRerootFlagGuard() { FComputer.RerootOnOutgroup = true; }
  TRerootFlagGuard(const TRerootFlagGuard&) = delete;
  TRerootFlagGuard& operator=(const TRerootFlagGuard&) = delete;

 private:
  TRizIvozComputer& FComputer;
};

}  // namespace

void TMLTree::SetCheckTimeConstraints(bool Value) {
  RizIvozComputer->SetCheckConstraints(Value);
}

std::unique_ptr<TTreeData> TMLTree::RizIvozInput(const TTreeData& Tree) {
  auto T = std::make_unique<TTreeData>(NoOfSeqs, true, true, false);
  GetTreeData(*T);
  // A different topology replaces this tree's own. With the same topology this tree keeps its
  // branch lengths, and only the outgroup flags and data coverage are taken from Tree.
  if (!T->IsSameTree(Tree)) {
    T->Assign(Tree);
    T->SetIsBLen(true);
    SetTreeData(*T);
    Initialize(false, true);
  } else {
    for (int32_t i = 0; i < NoOfSeqs; ++i) {
      T->SetIsOutgroupMember(i, Tree.GetIsOutgroupMember(i));
      // The outgroup rooting below reads the leaves' own flags.
      Node[static_cast<size_t>(i)]->IsOutgroupMember = Tree.GetIsOutgroupMember(i);
    }
    T->AssignDataCoverage(Tree);
    LoadDataCoverage(Tree);
  }
  return T;
}

// The computer may have re-rooted the tree: its links, not this tree's, give the parents whose heights
// make the lengths.
void TMLTree::TakeRizIvozResult(TTreeData& Tree) const {
  const TRizIvozComputer& c = *RizIvozComputer;
  const int32_t n = NoOfSeqs;
  // A rooted binary tree of n leaves has 2n - 1 nodes: with n = 4, leaves are 0 to 3 and internal
  // nodes 4 to 6, stored in Tree as 0 to 2.
  if (c.GetNodeCount() != 2 * n - 1) throw EKestError("Rizivoz analysis failed: the result has no nodes");
  Tree.SetIsBLen(true);
  Tree.SetIsSE(true);
  for (int32_t k = n; k <= 2 * n - 2; ++k) {
    const TRizIvozTreeNode* v = c.GetNode(k);
    Tree.SetNode(k - n, v->des1->index, v->des2->index);
    Tree.SetDataCoverage(k - n, v->DataCoverage());
  }
  for (int32_t i = 0; i <= 2 * n - 2; ++i) {
    const TRizIvozTreeNode* v = c.GetNode(i);
    if (!v->anc) continue;
    Tree.SetBLen(i, static_cast<double>(v->anc->height() - v->height()));
    // A variance below zero counts as zero, since its root would be NaN. The root node has no
    // parent and was skipped above.
    Tree.SetSE(i, static_cast<double>(std::sqrt(std::max(Extended(0), v->Vh()))));
  }
  Tree.SetValue(static_cast<double>(LogLikelihood));
}

// The smaller clade at T's root stands in as the outgroup while this tree is rooted there: the clock fit
// then keeps the given root (the likelihood tree parks its root on its longest leaf branch).
void TMLTree::RootAsGiven(const TTreeData& T) {
  const int32_t n = NoOfSeqs;
  // Child numbers below n are leaves; others are internal nodes, which GetNode counts from 0,
  // hence x - n. The root is the last of them, n - 2.
  auto leavesBelow = [&](int32_t v) {
    std::vector<int32_t> leaves, stack{v};
    while (!stack.empty()) {
      const int32_t x = stack.back();
      stack.pop_back();
      if (x < n) {
        leaves.push_back(x);
      } else {
        const TNodeInfo p = T.GetNode(x - n);
        stack.push_back(p.des1);
        stack.push_back(p.des2);
      }
    }
    return leaves;
  };
  const TNodeInfo top = T.GetNode(n - 2);
  std::vector<int32_t> a = leavesBelow(top.des1), b = leavesBelow(top.des2);
  if (b.size() < a.size()) a.swap(b);
  std::vector<bool> own(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    // MakeRootByOutgroup works from these flags, so the real ones are set aside, replaced by the
    // chosen clade and put back after the rooting.
    own[static_cast<size_t>(i)] = Node[static_cast<size_t>(i)]->IsOutgroupMember;
    Node[static_cast<size_t>(i)]->IsOutgroupMember = false;
  }
  for (int32_t i : a) Node[static_cast<size_t>(i)]->IsOutgroupMember = true;
  MakeRootByOutgroup();
  for (int32_t i = 0; i < n; ++i)
    Node[static_cast<size_t>(i)]->IsOutgroupMember = own[static_cast<size_t>(i)];
}

int32_t TMLTree::ComputeRizIvozs(TTreeData& Tree, bool Reoptimize, const std::vector<Extended>& SampleTimes,
                                 Extended MaxRateRatio, const TMLTreeProgressEvent& CheckCancel) {
  TRizIvozComputer& c = *RizIvozComputer;
  c.MaxRateRatio = MaxRateRatio;
  std::unique_ptr<TTreeData> T = RizIvozInput(Tree);
  if (UseOutgroup)
    MakeRootByOutgroup();
  else if (Reoptimize)
    RootAsGiven(*T);
  std::unique_ptr<TTreeData> R;
  {
    TRerootFlagGuard guard(c, UseOutgroup);
    Extended sum = 0;
    for (size_t i = 0; i < SampleTimes.size() && i < static_cast<size_t>(NoOfSeqs); ++i)
      sum += SampleTimes[i];
    // Missing or all-zero sample times mean that the leaves share one height, and the plain clock
    // computation is used.
    if (sum > 1e-12)
      R = c.ComputeRizIvozTree(*T, SampleTimes, MaxRateRatio, RizIvozStrings);
    else
      R = c.ComputeRizIvozBLens(*T, MaxRateRatio);
    if (!R) throw EKestError("Rizivoz analysis failed: " + c.Log.Text());
  }
  // Without reoptimization the computed tree is loaded here and reported with its standard errors.
  // Otherwise the fit starts from heights made of this tree's own lengths.
  if (!Reoptimize) {
    SetTreeData(*R);
    Initialize(true, true);
    TakeRizIvozResult(Tree);
    return 0;
  }
  SetClockHeightsFromBLens();
  Initialize(true, true);
  const int32_t maxCycles = 10 * std::max(1, MaxIter);
  int32_t j = 0, visited = 0;
  for (;;) {
    const Extended S = LogLikelihood;
    // The side visited first alternates in runs of three cycles, and the model parameters are
    // refitted in cycles 0, 4, 8 and so on.
    visited = OptimizeClockTree(j % 6 < 3, 0.001);
    if (j % 4 == 0) OptimizeModelParams();
    ++j;
    // A cancel only ends the loop: the final parameter fit still runs and Tree still receives the
    // lengths reached so far.
    if (CheckCancel &&
        CheckCancel(static_cast<int32_t>(std::lround(100.0 * j / maxCycles)), "Optimizing ML tree"))
      j = maxCycles;
    if (Delta > std::fabs(LogLikelihood - S) || j >= maxCycles) break;
  }
  OptimizeModelParams();
  if (CheckCancel) CheckCancel(100, "Optimizing ML tree");
  GetTreeData(Tree);
  return visited;
}

bool TMLTree::AnchorRizIvozs(TTreeData& Tree, const std::vector<Extended>& MinTimes,
                             const std::vector<Extended>& MaxTimes, Extended MaxRateRatio) {
  TRizIvozComputer& c = *RizIvozComputer;
  std::unique_ptr<TTreeData> T = RizIvozInput(Tree);
  MakeRootByOutgroup();
  // AnchorTimes works on the result this call leaves in the computer, so the order matters. Tree
  // is written only when both succeed.
  if (!c.ComputeRizIvozBLens(*T, MaxRateRatio)) return false;
  if (!c.AnchorTimes(MinTimes, MaxTimes)) return false;
  TakeRizIvozResult(Tree);
  return true;
}

void TMLTree::SetClockHeightsFromBLens() {
  for (int32_t i = 0; i < NoOfSeqs; ++i) Node[static_cast<size_t>(i)]->ClockHeight = 0;
  const Extended gap = NoOfSites > 0 ? 1.0 / NoOfSites : 0.0;
  for (TMLTreeNode* p : PostOrderInternal(Root)) {
    TMLTreeNode* c1 = p->Des1;
    TMLTreeNode* c2 = p->Des2;
    const Extended d1 = c1->BLen + c1->ClockHeight, d2 = c2->BLen + c2->ClockHeight;
    Extended h = std::max((d1 + d2) / 2, std::sqrt(d1 * d2));
    if (h < c1->ClockHeight + gap) h = c1->ClockHeight + gap;
    if (h < c2->ClockHeight + gap) h = c2->ClockHeight + gap;
    p->ClockHeight = h;
    c1->BLen = h - c1->ClockHeight;
    c2->BLen = h - c2->ClockHeight;
  }
  // Both root branches carry length under a clock.
  Root->Des1->FixedBLen = Root->Des2->FixedBLen = false;
}

// All heights are scaled before any length is taken from them, since a length needs both ends.
// Transition probabilities are not refreshed here; the caller must do that.
void TMLTree::ScaleClockHeights(Extended f) {
  for (TMLTreeNode* p : PostOrderInternal(Root)) p->ClockHeight *= f;
  for (int32_t i = 0; i <= 2 * NoOfSeqs - 2; ++i) {
    TMLTreeNode* v = Node[static_cast<size_t>(i)].get();
    if (v->Anc) v->BLen = v->Anc->ClockHeight - v->ClockHeight;
  }
}

// Tries lengths g above p and h and l below it without storing them in BLen. The probabilities and
// the L1 vectors of p and its parent are left at the trial lengths, so the last call of a step
// must use the lengths that are kept. Below the root the likelihood is read at the parent, because
// g enters there.
Extended TMLTree::ClockNodeLogLikelihood(TMLTreeNode* p, Extended g, Extended h, Extended l) {
  TSubstitutionModel& m = *Model;
  if (p->Anc) m.ComputeNodeProbOfChange(*p, g);
  m.ComputeNodeProbOfChange(*p->Des1, h);
  m.ComputeNodeProbOfChange(*p->Des2, l);
  ComputeL1(p);
  Extended result;
  if (p->Anc) {
    ComputeL1(p->Anc);
    result = NodeLogLikelihood(p->Anc, m);
  } else {
    result = NodeLogLikelihood(p, m);
  }
  CheckAbort();
  return result;
}

void TMLTree::OptimizeClockNode(TMLTreeNode* p, Extended& LnL, Extended Step) {
  TMLTreeNode* a = p->Anc;
  TMLTreeNode* c1 = p->Des1;
  TMLTreeNode* c2 = p->Des2;
  // A node that has come down onto a child (or up onto its parent) may still move the other way: only a
  // node without room on either side stays.
  const Extended down = p->ClockHeight - std::max(c1->ClockHeight, c2->ClockHeight);
  const Extended up =
      a ? a->ClockHeight - p->ClockHeight : std::max(p->ClockHeight, Extended(1.0) / NoOfSites);
  // The smaller room limits the step. If it is nil, the larger one is used, so a node resting on a
  // neighbour can still leave it.
  Extended room = std::min(down, up);
  if (room < 1e-12) room = std::max(down, up);
  if (room < 1e-12) return;
  const Extended x = Step * room / 2;
  Extended g = a ? p->BLen : 0, h = c1->BLen, l = c2->BLen;
  auto store = [&] {
    if (a) p->BLen = g;
    c1->BLen = h;
    c2->BLen = l;
  };
  const Extended entry = LnL;
  bool moved = true;
  // A branch shorter than x would go negative in the trials below, so the node is first moved by x
  // away from that end.
  if (a && g < x) {
    g += x, h -= x, l -= x;
  } else if (a && (h < x || l < x)) {
    g -= x, h += x, l += x;
  } else if (!a && (h < x || l < x)) {
    h += x, l += x;
  } else {
    moved = false;
  }
  if (moved) {
    LnL = ClockNodeLogLikelihood(p, g, h, l);
    if (LnL > entry) {
      store();
      p->ClockHeight = MeanChildHeight(p);
    }
  }
  const Extended T0 = LnL;
  // U is the likelihood with the node raised by x, V with it lowered, and W their second
  // difference. A parabola through the three points has its peak at A, counted downwards. With x =
  // 0.01, T0 = -100, U = -99.9 and V = -100.3, W is -0.2 and A is -0.01: the node rises by 0.01.
  // If W is not negative there is no peak and A stays 0.
  const Extended U = ClockNodeLogLikelihood(p, g - x, h + x, l + x);
  const Extended V = ClockNodeLogLikelihood(p, g + x, h - x, l - x);
  const Extended W = (U - T0) - (T0 - V);
  Extended A = 0;
  if (W < 0) {
    A = x * (U - V) / 2 / W;
    // These limits stop the node at its parent or its higher child, so no branch becomes negative.
    if (a && g < -A) A = -g;
    if (h < A) A = h;
    if (l < A) A = l;
  }
  LnL = ClockNodeLogLikelihood(p, g + A, h - A, l - A);
  if (LnL > T0) {
    g += A, h -= A, l -= A;
    store();
  } else {
    // Evaluating the stored lengths again brings probabilities, vectors and LnL back in line with
    // them.
    LnL = ClockNodeLogLikelihood(p, a ? p->BLen : 0, c1->BLen, c2->BLen);
  }
  p->ClockHeight = MeanChildHeight(p);
}

int32_t TMLTree::OptimizeClockTree(bool Reverse, Extended Step) {
  int32_t visited = 0;
  // Each internal node's outside vectors exist while its subtree is visited and its own step runs.
  struct TFrame {
    TMLTreeNode* p;
    int32_t stage;
  };
  std::vector<TFrame> stack{{Root, 0}};
  while (!stack.empty()) {
    TFrame& f = stack.back();
    TMLTreeNode* p = f.p;
    if (p->IsOTU()) {
      ++visited;
      stack.pop_back();
      continue;
    }
    if (f.stage == 0) {
      ComputeL0(p);
      // f points into the stack, so the stage is set before push_back, which may move the frames.
      f.stage = 1;
      stack.push_back({Reverse ? p->Des2 : p->Des1, 0});
    } else if (f.stage == 1) {
      f.stage = 2;
      stack.push_back({Reverse ? p->Des1 : p->Des2, 0});
    } else {
      stack.pop_back();
      // Both subtrees are done by now, and the parent's outside vectors still exist because its
      // frame is still on the stack.
      OptimizeClockNode(p, LogLikelihood, Step);
      ReleaseL0(p);
    }
  }
  const Extended s = Step;
  const Extended S0 = LogLikelihood;
  auto scaled = [&](Extended f) {
    ScaleClockHeights(f);
    ComputeAllProb();
    return ComputeLogLikelihood();
  };
  // The factors multiply heights that are already scaled: 1 + s, then down to 1 - s, and finally
  // to 1 + E times the original. The three calls must keep this order.
  const Extended L1 = scaled(1 + s);
  const Extended L2 = scaled((1 - s) / (1 + s));
  const Extended W = (L1 - S0) - (S0 - L2);
  // The same parabola step, for the whole tree's height, held to a change of 10 percent. Without a
  // peak E is 0 and the last call returns to the original heights.
  Extended E = W < 0 ? -s * (L1 - L2) / 2 / W : 0;
  E = std::clamp(E, Extended(-0.1), Extended(0.1));
  LogLikelihood = scaled((1 + E) / (1 - s));
  return visited;
}

}  // namespace kest
