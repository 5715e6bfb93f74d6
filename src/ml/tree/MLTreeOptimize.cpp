// Bringing a likelihood tree to its maximum: the outer loop of branch-length passes and model parameters,
// the clean-up of branch-length variances and the operations that place the root afterwards.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/KestErrors.h"
#include "ml/models/GammaRateVariationModel.h"
#include "ml/tree/ComputeL0L1Thread.h"
#include "ml/tree/MLTree.h"

namespace kest {

namespace {

int32_t Percent(double Value) {
  return static_cast<int32_t>(std::lround(Value));
}

bool AsksToStop(const TMLTreeProgressEvent& CheckCancel, double Progress, const std::string& Status) {
  return CheckCancel && CheckCancel(Percent(Progress), Status);
}

// Height of a side of the root: the longest path from the node's parent down to a leaf.
Extended SideHeight(const TMLTreeNode* v) {
  if (v->IsOTU()) return v->BLen;
  return std::max(SideHeight(v->Des1), SideHeight(v->Des2)) + v->BLen;
}

}  // namespace

Extended TMLTree::ToleranceFromPrecision(Extended LogLikelihood, int32_t Precision) {
  Extended d = -LogLikelihood / std::pow(10.0L, Precision);
  if (d > 1) d = 1;
  if (!(d >= 0.0001)) d = 0.0001;
  return d;
}

bool TMLTree::OptimizeClimbingRidges(const TMLTreeProgressEvent& CheckCancel, const std::string& Status,
                                     bool KeepRoot) {
  struct TOff {
    bool& Flag;
    ~TOff() { Flag = false; }
  } off{ClimbRidges};
  ClimbRidges = true;
  return Optimize(CheckCancel, Status, KeepRoot);
}

bool TMLTree::Optimize(const TMLTreeProgressEvent& CheckCancel, const std::string& Status, bool KeepRoot) {
  if (AsksToStop(CheckCancel, 0, Status)) return false;
  const int32_t total = 2 * NoOfSeqs - 1;
  for (int32_t i = 0; i < total; ++i) Node[static_cast<size_t>(i)]->FixedBLen = false;
  if (Root->Des1->BLen <= Root->Des2->BLen)
    Root->Des1->FixedBLen = true;
  else
    Root->Des2->FixedBLen = true;
  if (AsksToStop(CheckCancel, 2, Status)) return false;
  bool result = true;
  CheckAbort();
  Delta = ToleranceFromPrecision(LogLikelihood, Precision);
  // One pool for the whole fit: its workers stay at hand from one pass to the next.
  struct TPoolGuard {
    TMLTree& Tree;
    bool Own;
    ~TPoolGuard() {
      if (Own) Tree.StopL0L1Thread(false);
    }
  } poolGuard{*this, !L0L1Thread};
  if (poolGuard.Own) StartL0L1Thread();
  TryInitialRateParams();

  const int32_t first = 2 * MaxIter;
  int32_t limit = first;
  Extended previousGain = 0;
  double progress = 2;
  auto stopped = [&](double p) {
    progress = p;
    if (!AsksToStop(CheckCancel, p, Status)) return false;
    CheckCancel(Percent(p), "Canceling tree optimization");
    return true;
  };
  // The spare storage kept for the fit's passes is let go however the fit ends.
  struct TSpareGuard {
    TMLTree& Tree;
    ~TSpareGuard() {
      Tree.FKeepSpareL0 = false;
      Tree.FSpareL0.clear();
    }
  } spareGuard{*this};
  FKeepSpareL0 = true;
  FLastPassChange = 0;
  for (int32_t k = 0;;) {
    const Extended start = LogLikelihood;
    DoProgress(Percent(100.0 * k / limit), "Optimizing branch lengths");
    if (k > 0 || !Shortcuts.LengthsFitted) OptimizeBLens(CheckCancel, Percent(progress), Status);
    if (CheckCancel && stopped((k + 0.5) * 100.0 / limit)) {
      result = false;
      break;
    }
    const Extended lengthsFitted = LogLikelihood;
    DoProgress(0, "Optimizing parameters");
    OptimizeModelParams();
    // The rate parameters and the common scale of the branches form a ridge of the likelihood that the
    // branches, one at a time, climb only in small zigzags: the fit would stop short of the top.
    OptimizeTreeLength();
    if (CheckCancel && stopped((k + 1) * 100.0 / limit)) {
      result = false;
      break;
    }
    ++k;
    const Extended gain = LogLikelihood - start;
    if (k == first - 1) previousGain = gain;
    if (k >= first) {
      // Equal successive gains give no estimate of the cycles still needed: stop there.
      if (gain == previousGain) break;
      const double extra =
          std::clamp(std::ceil(static_cast<double>(gain / (previousGain - gain))), -1e6, 1e6);
      limit = k + static_cast<int32_t>(extra);
      previousGain = gain;
    }
    if (2 * Delta > std::fabs(LogLikelihood - start) || limit <= k) break;
    if (Shortcuts.EndOnSmallParamSteps && FLastPassChange < Delta && LogLikelihood - lengthsFitted < Delta)
      break;
  }
  if (poolGuard.Own) {
    poolGuard.Own = false;
    StopL0L1Thread(true);
  }
  AdjustBLenVar(Root);
  CheckAbort();

  if (KeepRoot) {
    TMLTreeNode* r = nullptr;
    if (OrgDes1 >= 0 && OrgDes2 >= 0) {
      TMLTreeNode* a = Node[static_cast<size_t>(OrgDes1)].get();
      TMLTreeNode* b = Node[static_cast<size_t>(OrgDes2)].get();
      if (Root->Des1->Index == OrgDes1)
        r = a;
      else if (Root->Des1->Index == OrgDes2)
        r = b;
      else if (a->Anc && a->Anc->Index == OrgDes2)
        r = a;
      else if (b->Anc && b->Anc->Index == OrgDes1)
        r = b;
    }
    if (r) {
      MoveRootBalanced(r);
      if (!Initialized) Initialize(false, true);
    }
  } else if (Root->Des1->Size < NoOfSeqs / 2.0) {
    std::swap(Root->Des1, Root->Des2);
  }
  DoProgress(0, "Preparing tree display");
  return result;
}

void TMLTree::OptimizeBLens(const TMLTreeProgressEvent& CheckCancel, int32_t ProgressValue,
                            const std::string& Status) {
  // A pool that a caller runs stays; one started here ends here.
  const bool own = !L0L1Thread;
  if (own) StartL0L1Thread();
  try {
    DoProgress(0, "Optimizing branch lengths");
    if (!AsksToStop(CheckCancel, ProgressValue, Status)) OptimizeAllBLens(CheckCancel, ProgressValue, Status);
    DoProgress(100, "Optimizing branch lengths");
  } catch (...) {
    if (own) StopL0L1Thread(false);
    throw;
  }
  if (own) StopL0L1Thread(true);
}

void TMLTree::SweepUp(TMLTreeNode* p) {
  if (!p->IsOTU()) {
    if (p->Anc) EnsureL1(p->Sibling());
    ComputeL0(p);
    const bool des1First = p->Des1->BLen > p->Des2->BLen;
    SweepUp(des1First ? p->Des1 : p->Des2);
    SweepUp(des1First ? p->Des2 : p->Des1);
  }
  if (!p->FixedBLen) LogLikelihood = OptimizeBLen(p, 0.001, LogLikelihood);
  if (!p->IsOTU()) ReleaseL0(p);
}

void TMLTree::SweepDown(TMLTreeNode* p) {
  if (!p->FixedBLen) LogLikelihood = OptimizeBLen(p, 0.001, LogLikelihood);
  if (p->IsOTU()) return;
  if (p->Anc) EnsureL1(p->Sibling());
  ComputeL0(p);
  const bool des1First = p->Des1->BLen > p->Des2->BLen;
  SweepDown(des1First ? p->Des1 : p->Des2);
  SweepDown(des1First ? p->Des2 : p->Des1);
  ReleaseL0(p);
}

bool TMLTree::OptimizeAllBLens(const TMLTreeProgressEvent& CheckCancel, int32_t ProgressValue,
                               const std::string& Status) {
  const size_t total = static_cast<size_t>(2 * NoOfSeqs - 1);
  std::vector<Extended> blen(total), blenVar(total), lastStep(total, 0);
  bool result = true;
  for (int32_t i = 0;;) {
    if (AsksToStop(CheckCancel, ProgressValue, Status)) break;
    DoProgress(Percent(100.0 * i / MaxIter), "Optimizing branch lengths");
    for (size_t v = 0; v < total; ++v) {
      blen[v] = Node[v]->BLen;
      blenVar[v] = Node[v]->BLenVar;
    }
    const Extended start = LogLikelihood;
    SweepUp(Root->Des1);
    CheckAbort();
    SweepUp(Root->Des2);
    CheckAbort();
    SweepDown(Root->Des1);
    CheckAbort();
    SweepDown(Root->Des2);
    CheckAbort();
    // The passes leave the vectors above the last branches stale; the tree is whole again for its callers.
    EnsureL1(Root);
    Extended change;
    if (LogLikelihood < start) {
      for (size_t v = 0; v < total; ++v) {
        Node[v]->BLen = blen[v];
        Node[v]->BLenVar = blenVar[v];
      }
      ComputeAllProb();
      LogLikelihood = ComputeLogLikelihood();
      change = 0;
      std::fill(lastStep.begin(), lastStep.end(), 0);
    } else {
      if (ClimbRidges) ClimbRidge(blen, lastStep);
      change = std::fabs(LogLikelihood - start);
    }
    FLastPassChange = change;
    ++i;
    if (AsksToStop(CheckCancel, ProgressValue, Status)) {
      result = false;
      break;
    }
    if (change < Delta || i >= MaxIter) break;
  }
  if (!FKeepSpareL0) FSpareL0.clear();
  DoProgress(100, "Optimizing branch lengths");
  return result;
}

// Where the data hardly tell two neighbouring branches apart (a leaf whose sibling is mostly missing), only
// their sum is fitted well: each pass moves the pair a little the same way, and the fit would creep along
// the ridge for dozens of cycles. A pass that steps as the last one did is followed further, doubling the
// step while the likelihood rises.
void TMLTree::ClimbRidge(const std::vector<Extended>& Before, std::vector<Extended>& LastStep) {
  const size_t total = Before.size();
  std::vector<Extended> base(total), step(total);
  Extended along = 0, sq = 0, lastSq = 0;
  for (size_t v = 0; v < total; ++v) {
    base[v] = Node[v]->BLen;
    step[v] = base[v] - Before[v];
    along += step[v] * LastStep[v];
    sq += step[v] * step[v];
    lastSq += LastStep[v] * LastStep[v];
  }
  LastStep = step;
  if (!(along > 0.9 * std::sqrt(sq * lastSq))) return;
  Extended best = LogLikelihood, bestFactor = 0, tried = 0;
  for (Extended f = 1; f <= 64; f *= 2) {
    for (size_t v = 0; v < total; ++v) Node[v]->BLen = std::max<Extended>(base[v] + f * step[v], 0);
    ComputeAllProb();
    const Extended y = ComputeLogLikelihood();
    tried = f;
    if (!(y > best)) break;
    best = y;
    bestFactor = f;
  }
  if (tried != bestFactor) {
    for (size_t v = 0; v < total; ++v) Node[v]->BLen = std::max<Extended>(base[v] + bestFactor * step[v], 0);
    ComputeAllProb();
    best = ComputeLogLikelihood();
  }
  SetLogLikelihood(best);
}

void TMLTree::ReleaseL0(TMLTreeNode* v) {
  if (v->L0.IsNil()) return;
  FSpareL0.push_back(std::move(v->L0));
  v->L0.Free();
}

void TMLTree::AdjustBLenVar(TMLTreeNode* p) {
  if (!p) return;
  if (!p->IsOTU()) {
    AdjustBLenVar(p->Des1);
    AdjustBLenVar(p->Des2);
  }
  if (p == Root || p->Anc == Root) return;
  if (p->BLenVar < 0 || p->BLen < 2 * std::sqrt(p->BLenVar)) p->BLenVar = p->BLen * p->BLen / 4;
}

void TMLTree::MoveRootBalanced(TMLTreeNode* p) {
  if (!p || p == Root) return;
  if (p->Anc != Root) MoveRoot(p);
  TMLTreeNode* a = Root->Des1;
  TMLTreeNode* b = Root->Des2;
  // The root goes to the point of the root branch where both sides reach equally far, or to the end of
  // the branch nearer to that point; the branch keeps its whole length.
  const Extended total = a->BLen + b->BLen;
  const Extended belowA = SideHeight(a) - a->BLen, belowB = SideHeight(b) - b->BLen;
  const Extended x = std::clamp((belowB - belowA + total) / 2, Extended(0), total);
  a->BLen = x;
  b->BLen = total - x;
}

int32_t TMLTree::MarkOutgroupClade() {
  const int32_t total = 2 * NoOfSeqs - 1;
  for (int32_t i = 0; i < total; ++i) Node[static_cast<size_t>(i)]->Flag = false;
  int32_t count = 0;
  for (int32_t i = 0; i < NoOfSeqs; ++i) {
    TMLTreeNode* v = Node[static_cast<size_t>(i)].get();
    if (!v->IsOutgroupMember) continue;
    ++count;
    for (; v && !v->Flag; v = v->Anc) v->Flag = true;
  }
  return count;
}

namespace {

// The highest node all of whose flagged leaves lie below it, searched inside a flagged subtree.
TMLTreeNode* OutgroupAncestor(TMLTreeNode* p) {
  if (p->IsOTU()) return p;
  if (p->Des1->Flag && p->Des2->Flag) return p;
  return OutgroupAncestor(p->Des1->Flag ? p->Des1 : p->Des2);
}

// The largest clade without outgroup leaves when the outgroup straddles the root.
void LargestIngroupClade(TMLTreeNode* p, TMLTreeNode*& best) {
  if (!p->Flag) {
    // An internal candidate is at least two leaves, so it always beats a leaf.
    if (!best || (!p->IsOTU() && p->Size > best->Size)) best = p;
    return;
  }
  if (p->IsOTU()) return;
  LargestIngroupClade(p->Des1, best);
  LargestIngroupClade(p->Des2, best);
}

}  // namespace

void TMLTree::MakeRootByOutgroup() {
  MarkOutgroupClade();
  TMLTreeNode* r = Root;
  if (Root->Flag) {
    if (Root->Des1->Flag != Root->Des2->Flag) {
      r = OutgroupAncestor(Root->Des1->Flag ? Root->Des1 : Root->Des2);
    } else {
      r = nullptr;
      LargestIngroupClade(Root->Des1, r);
      LargestIngroupClade(Root->Des2, r);
      if (!r) r = Root;
    }
  }
  MoveRoot(r);
}

}  // namespace kest
