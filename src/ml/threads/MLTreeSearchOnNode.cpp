// The candidates around one centre node: a region of the tree grown around it on the worker's private
// copies, the pruned sibling regrafted onto each branch of the region, each candidate scored by passes of
// branch steps over the region only. The shared tree is only read, apart from the centre's SearchDone mark.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "core/KestErrors.h"
#include "ml/analyzer/MLTreeAnalyzer.h"
#include "ml/models/SubstitutionModelFactory.h"
#include "ml/threads/MLTreeSearchThread.h"
#include "ml/tree/MLTree.h"

namespace kest {

namespace {

void ReplaceChild(TMLTreeNode* Parent, TMLTreeNode* Old, TMLTreeNode* New) {
  if (Parent->Des1 == Old)
    Parent->Des1 = New;
  else
    Parent->Des2 = New;
  New->Anc = Parent;
}

void CopyBranch(TMLTreeNode& To, const TMLTreeNode& From) {
  To.BLen = From.BLen;
  To.BLenVar = From.BLenVar;
  for (size_t r = 0; r < To.Prob.size(); ++r) {
    const int n = From.Prob[r].Size();
    CopyExtMatrix(To.Prob[r], From.Prob[r], 0, n - 1);
  }
}

}  // namespace

TSwapData::TSwapData(int32_t ACount)
    : Count(ACount),
      NodeIndex(static_cast<size_t>(ACount) + 1),
      BLen(static_cast<size_t>(ACount) + 1),
      SE(static_cast<size_t>(ACount) + 1) {}

TMLTreeSearchOnNodeThread::TMLTreeSearchOnNodeThread(TMLTreeSearchThread* AParent, int32_t AThreadIndex,
                                                     TMLTreeAnalyzer* AAnalyzer)
    : TMLTreeThread(AAnalyzer), Parent(AParent), ThreadIndex(AThreadIndex) {}

TMLTreeSearchOnNodeThread::~TMLTreeSearchOnNodeThread() = default;

bool TMLTreeSearchOnNodeThread::Initialize() {
  return InitializeWorker();
}

bool TMLTreeSearchOnNodeThread::InitializeWorker() {
  RegionCopies.clear();
  RegionNodes.clear();
  FSpareVectors.clear();
  if (!Analyzer) return false;
  Tree = Analyzer->MLTree.get();
  MaxDepth = Analyzer->SearchLevel;
  SearchFilter = Analyzer->MLSearchFilter;
  LocalModel = CopySubstitutionModel(Tree ? Tree->Model : Analyzer->GetModel());
  if (!LocalModel) return false;
  SwapList.clear();
  const size_t slots = static_cast<size_t>(2 * MaxDepth + 4);
  RegionNodes.assign(slots, nullptr);
  PrunedL1Ready.assign(slots, false);
  PrunedL0Ready.assign(slots, false);
  FKeptL0Configs.assign(slots, TKeptConfigs());
  if (Tree) {
    const TMLTreeNode& any = *Tree->Node[0];
    const int32_t states = LocalModel->NoOfStates == 20 ? 20 : 4;
    for (size_t k = 0; k < slots; ++k) {
      RegionCopies.push_back(std::make_unique<TMLTreeNode>(0, false, Tree->NoOfSeqs, Tree->NoOfSites,
                                                           any.NoOfRates, states, Tree->TotalNoOfSites));
      if (LendsTreeVectors) RegionCopies.back()->Spare = &FSpareVectors;
    }
  }
  SearchPrepared = true;
  return true;
}

void TMLTreeSearchOnNodeThread::SetSlot(int32_t k, TMLTreeNode* TreeNode) {
  RegionNodes[static_cast<size_t>(k)] = TreeNode;
  // Only the top's outside vectors are read as the tree has them; an inner copy makes its own. The top's and
  // a's subtree vectors are made anew before anything reads them.
  Copy(k)->Assign(*TreeNode, k == 0, k > 1);
  PrunedL1Ready[static_cast<size_t>(k)] = false;
  PrunedL0Ready[static_cast<size_t>(k)] = false;
  FKeptL0Configs[static_cast<size_t>(k)].Target = nullptr;
}

int32_t TMLTreeSearchOnNodeThread::SlotOf(const TMLTreeNode* v) const {
  for (size_t k = 0; k < RegionCopies.size(); ++k)
    if (RegionCopies[k].get() == v) return static_cast<int32_t>(k);
  return -1;
}

bool TMLTreeSearchOnNodeThread::SearchOnNode(TMLTreeNode* p) {
  if (!p->Anc || !p->Anc->Anc) return true;
  TMLTreeNode* a = p->Anc;
  TMLTreeNode* g = a->Anc;
  bool result = SearchAround(p, p->Sibling());
  // The tip at the root has no grandparent to be a centre under: it is pruned from beside p, as if the
  // root were on the branch of p's sibling. Its two interchanges are the two above p.
  TMLTreeNode* tip = g->Des1 == a ? g->Des2 : g->Des1;
  if (g == Tree->Root && tip->IsOTU() && MaxDepth > 1) result = SearchAround(p, tip) && result;
  // Other workers copy this node into their regions meanwhile.
  std::atomic_ref<bool>(p->SearchDone).store(result, std::memory_order_relaxed);
  return result;
}

bool TMLTreeSearchOnNodeThread::SearchAround(TMLTreeNode* p, TMLTreeNode* s) {
  TMLTreeNode* a = p->Anc;
  TMLTreeNode* g = a->Anc;
  SetSlot(0, g);
  SetSlot(1, a);
  SetSlot(2, s);
  SetSlot(3, p);
  TMLTreeNode* sibling = p->Sibling();
  if (s != sibling) {
    // The root's tip: the root's copy holds p's sibling in its place (the tree node's links unchanged), a's
    // copy the tip in the sibling's. The root branch is all the tip's, so the branches stay the tree's.
    TMLTreeNode* top = Copy(0);
    (top->Des1 == s ? top->Des1 : top->Des2) = sibling;
  }
  ReplaceChild(Copy(0), a, Copy(1));
  ReplaceChild(Copy(1), sibling, Copy(2));
  ReplaceChild(Copy(1), p, Copy(3));
  Copy(0)->Flag = false;
  Copy(1)->Flag = false;
  Copy(2)->Flag = true;
  Copy(3)->Flag = true;
  Depth = 1;
  // s stays a leaf of every region around this centre: its own side is the same for all its probes.
  ForgetSides(true);
  if (Screens() && KeepProbeSides && !QuickFromRegionPerCandidate) KeepSides({{Copy(2), true}});
  // Fresh from the tree, the copies' marks hold: the first region keeps the vectors off the path to s.
  PrunedCurrent = true;
  FBase = Tree->NodeLogLikelihood(a, *LocalModel);
  FBestQuick = -std::numeric_limits<Extended>::infinity();
  FBestGain = 0;
  bool result = true;
  CurrentSupport = p->Stats;
  if (CurrentSupport < SearchFilter && ExtendDown(3)) {
    result = result && EvaluateSwaps() && ExtendFurtherDown();
    Retract(3);
  }
  CurrentSupport = a->Stats;
  if (CurrentSupport < SearchFilter && ExtendUp(1)) {
    // The slots of the region above were all set again since any full score.
    PrunedCurrent = true;
    result = result && ExtendFurtherUp();
  }
  return result;
}

bool TMLTreeSearchOnNodeThread::ExtendDown(int32_t k) {
  TMLTreeNode* node = RegionNodes[static_cast<size_t>(k)];
  if (node->IsOTU()) return false;
  Depth += 1;
  CurrentSupport = node->Stats;
  const int32_t i = 2 * Depth, j = i + 1;
  SetSlot(i, node->Des1);
  SetSlot(j, node->Des2);
  TMLTreeNode* c = Copy(k);
  // Below the centre or off the path to it, the subtree holds neither s nor a: its tree vectors stand.
  PrunedL1Ready[static_cast<size_t>(k)] = true;
  PrunedL0Ready[static_cast<size_t>(k)] = false;
  c->Des1 = Copy(i);
  c->Des2 = Copy(j);
  Copy(i)->Anc = c;
  Copy(j)->Anc = c;
  c->Flag = false;
  Copy(i)->Flag = true;
  Copy(j)->Flag = true;
  return true;
}

bool TMLTreeSearchOnNodeThread::ExtendUp(int32_t k) {
  TMLTreeNode* top = RegionNodes[0];
  if (!top->Anc) return false;
  Depth += 1;
  CurrentSupport = RegionNodes[static_cast<size_t>(k)]->Stats;
  const int32_t i = 2 * Depth, j = i + 1;
  // The old top's copy keeps its links and moves to slot i; slot 0 takes the new top.
  std::swap(RegionCopies[0], RegionCopies[static_cast<size_t>(i)]);
  RegionNodes[static_cast<size_t>(i)] = top;
  FKeptL0Configs[static_cast<size_t>(i)].Target = nullptr;
  PrunedL1Ready[static_cast<size_t>(i)] = false;
  // As the top it had the tree's outside vectors, and they are the pruned region's: no candidate changes the
  // tree outside the region.
  PrunedL0Ready[static_cast<size_t>(i)] = !Copy(i)->L0.IsNil();
  TMLTreeNode* other = top->Des1 == RegionNodes[static_cast<size_t>(k)] ? top->Des2 : top->Des1;
  SetSlot(j, other);
  ReplaceChild(Copy(i), other, Copy(j));
  SetSlot(0, top->Anc);
  ReplaceChild(Copy(0), top, Copy(i));
  Copy(0)->Flag = false;
  Copy(k)->Flag = false;
  Copy(i)->Flag = false;
  Copy(j)->Flag = true;
  return true;
}

void TMLTreeSearchOnNodeThread::Retract(int32_t k) {
  TMLTreeNode* c = Copy(k);
  TMLTreeNode* anc = c->Anc;
  c->Assign(*RegionNodes[static_cast<size_t>(k)], false);
  c->Anc = anc;
  c->Flag = true;
  PrunedL1Ready[static_cast<size_t>(k)] = false;
  PrunedL0Ready[static_cast<size_t>(k)] = false;
  FKeptL0Configs[static_cast<size_t>(k)].Target = nullptr;
  CurrentSupport = RegionNodes[static_cast<size_t>(k)]->Stats;
  Depth -= 1;
}

bool TMLTreeSearchOnNodeThread::ExtendFurtherDown() {
  if (Depth > MaxDepth) return true;
  const int32_t d = Depth;
  bool r1 = true, r2 = true;
  if (CurrentSupport < SearchFilter && ExtendDown(2 * d)) {
    r1 = EvaluateSwaps() && ExtendFurtherDown();
    Retract(2 * d);
  }
  if (CurrentSupport < SearchFilter && ExtendDown(2 * d + 1)) {
    r2 = EvaluateSwaps() && ExtendFurtherDown();
    Retract(2 * d + 1);
  }
  return r1 && r2;
}

bool TMLTreeSearchOnNodeThread::ExtendFurtherUp() {
  if (Depth > MaxDepth) return true;
  const int32_t d = Depth;
  // At depth 2 the upward candidates repeat the interchanges of the parent node's own search.
  const bool r0 = d >= 3 ? EvaluateSwaps() : true;
  bool r1 = true;
  if (CurrentSupport < SearchFilter && ExtendDown(2 * d + 1)) {
    r1 = EvaluateSwaps() && ExtendFurtherDown();
    Retract(2 * d + 1);
  }
  if (CurrentSupport < SearchFilter && ExtendUp(2 * d)) return ExtendFurtherUp() && r0 && r1;
  return r0 && r1;
}

void TMLTreeSearchOnNodeThread::TakeTreeBranch(int32_t k) {
  CopyBranch(*Copy(k), *RegionNodes[static_cast<size_t>(k)]);
}

void TMLTreeSearchOnNodeThread::StartFromTreeBranches(int32_t d) {
  for (int32_t k = 2; k <= 2 * d + 1; ++k)
    if (k != 3) TakeTreeBranch(k);
  ExchangePrunedBranches();
}

// The centre takes its parent's branch where the pruned pair left, the pair's top the centre's. In the wider
// searches neither starts shorter than one substitution in the alignment (at most kStartBLen): from a length
// of zero the steps' probes, taken relative to the length, are too close to see the slope, and the branch
// (often one that a misplaced long tip pressed to zero) would stay there however much the move gains; a
// fixed 0.002 held the short new branches of long alignments so long that the screen judged their moves
// losses, and the replicates' supports fell by a third. The interchanges alone keep the tree's lengths:
// their perturbed rounds get out of such trees, and on data with many empty branches the longer starts
// cost them time.
void TMLTreeSearchOnNodeThread::ExchangePrunedBranches() {
  CopyBranch(*Copy(3), *RegionNodes[1]);
  CopyBranch(*Copy(1), *RegionNodes[3]);
  if (MaxDepth == 1) return;
  const Extended floor = std::min(kStartBLen, 1.0 / std::max(1, Tree->TotalNoOfSites));
  for (TMLTreeNode* v : {Copy(1), Copy(3)})
    if (v->BLen < floor) {
      v->BLen = floor;
      LocalModel->ComputeNodeProbOfChange(*v, v->BLen);
    }
}

bool TMLTreeSearchOnNodeThread::EvaluateSwaps() {
  const int32_t d = Depth;
  TMLTreeNode* a = Copy(1);
  TMLTreeNode* s = Copy(2);
  bool result = true;
  // The screen leaves a pruned, or above the last candidate's target.
  auto attached = [a] { return a->Anc->Des1 == a || a->Anc->Des2 == a; };
  bool scoreInFull[2] = {true, true};
  if (Screens()) {
    if (!QuickFromRegionPerCandidate) {
      ComputePrunedRegion(d);
      // Each target is the other candidate's sibling, on the tree's branch and vectors in both.
      if (KeepProbeSides) KeepSides({{Copy(2 * d), false}, {Copy(2 * d + 1), false}});
    }
    for (int32_t kind = 1; kind <= 2; ++kind) {
      TMLTreeNode* target = Copy(kind == 1 ? 2 * d : 2 * d + 1);
      ++CandidatesEvaluated;
      // Every screened candidate starts from the tree's branches, so that its scores depend on it alone.
      Extended quick;
      if (QuickFromRegionPerCandidate) {
        Prune(a, s);
        Insert(a, target);
        StartFromTreeBranches(d);
        quick = QuickScore(target, RegionLikelihood(StartNode()));
      } else {
        StartFromTreeBranches(d);
        Insert(a, target);
        PrepareRegraft(target);
        // The first step's probes give the candidate's value.
        quick = QuickScore(target, std::numeric_limits<Extended>::quiet_NaN());
        Prune(a, s);
      }
      LastQuickLnL = quick;
      if (QuickLog) QuickLog->push_back(quick);
      const bool best = quick > FBase - kQuickMargin && quick > FBestQuick;
      if (best) FBestQuick = quick;
      scoreInFull[kind - 1] = best || FullScoreEveryCandidate;
    }
    ForgetSides(false);
  }
  for (int32_t kind = 1; kind <= 2; ++kind) {
    const int32_t target = kind == 1 ? 2 * d : 2 * d + 1;
    if (!Screens()) ++CandidatesEvaluated;
    if (!scoreInFull[kind - 1]) continue;
    if (attached()) Prune(a, s);
    Insert(a, Copy(target));
    if (Screens()) {
      StartFromTreeBranches(d);
    } else {
      ExchangePrunedBranches();
      if (kind == 2) {
        TakeTreeBranch(2 * d);
        TakeTreeBranch(2 * d + 1);
      }
    }
    const Extended cur = ScoreCandidate();
    LastLocalLnL = cur;
    const Extended gain = cur - FBase;
    if (IsImprovement(gain)) {
      RecordSwap(kind, 2 * d + 1, gain);
      FBestGain = std::max(FBestGain, gain);
      result = false;
    }
  }
  if (attached()) Prune(a, s);
  Insert(a, Copy(3));
  for (int32_t k = 1; k <= 2 * d + 1; ++k) TakeTreeBranch(k);
  return result;
}

// The region's vectors with s and its parent a taken out, on the tree's branches (the centre on a's): no
// candidate of this depth changes them outside a's own. A region one extension deeper than the last keeps
// them, so only the node the extension made inner is computed, unless a full score overwrote them; a node
// whose subtree holds neither s nor a keeps the tree's subtree vectors.
void TMLTreeSearchOnNodeThread::ComputePrunedRegion(int32_t d) {
  Prune(Copy(1), Copy(2));
  StartFromTreeBranches(d);
  TMLTreeNode* start = StartNode();
  const bool all = !PrunedCurrent || PrunedRegionPerDepth;
  RegionL1(start, all);
  RegionL0(start, all);
  PrunedCurrent = true;
}

// The configurations of a, regrafted above the target of the pruned region, and a's outside vectors: the
// only ones the regraft changes that the screen's probes read. Its new parent's configurations, whose sites
// now part by s's states too, only a step that falls back on the parent's vectors needs.
void TMLTreeSearchOnNodeThread::PrepareRegraft(TMLTreeNode* Target) {
  TMLTreeNode* a = Copy(1);
  for (TMLTreeNode* v : {a, Copy(2), Target}) LocalModel->ComputeNodeProbOfChange(*v, v->BLen);
  Tree->ComputeL1Config(a, true, false, CopiesByBlock);
  ParentConfigStale = true;
  Tree->ComputeL0Config(a, false);
  ComputeCopyL0(a);
  // The next depth makes Target inner: its outside configurations in the pruned region are numbered from the
  // same two sides as a's here, its parent's and its sibling's.
  if (Depth <= MaxDepth && !RegionNodes[static_cast<size_t>(SlotOf(Target))]->IsOTU()) {
    TKeptConfigs& c = FKeptL0Configs[static_cast<size_t>(SlotOf(Target))];
    c.Target = Target;
    c.Count = a->NoOfL0Configs;
    c.Config.assign(a->L0Config, a->L0Config + Tree->NoOfSites + 1);
    c.Site = a->L0Site;
  }
}

void TMLTreeSearchOnNodeThread::Prune(TMLTreeNode* a, TMLTreeNode* s) {
  TMLTreeNode* other = a->Des1 == s ? a->Des2 : a->Des1;
  ReplaceChild(a->Anc, a, other);
  if (a->Des1 == s)
    a->Des2 = nullptr;
  else
    a->Des1 = nullptr;
}

void TMLTreeSearchOnNodeThread::Insert(TMLTreeNode* a, TMLTreeNode* x) {
  ReplaceChild(x->Anc, x, a);
  if (a->Des1 == nullptr)
    a->Des1 = x;
  else
    a->Des2 = x;
  x->Anc = a;
}

// The fixed mark is the root branch's: a fixed node that a candidate moves below the root (the root's
// zero-length child pruned with s, or a root child that a takes the place of) would freeze the new branch.
bool TMLTreeSearchOnNodeThread::IsRootChild(const TMLTreeNode* v) const {
  return v->Anc == Copy(0) ? RegionNodes[0] == Tree->Root : v->Anc == Tree->Root;
}

bool TMLTreeSearchOnNodeThread::IsCopy(const TMLTreeNode* v) const {
  for (const auto& c : RegionCopies)
    if (c.get() == v) return true;
  return false;
}

TMLTreeNode* TMLTreeSearchOnNodeThread::StartNode() const {
  TMLTreeNode* top = Copy(0);
  return IsCopy(top->Des1) && !top->Des1->Flag ? top->Des1 : top->Des2;
}

Extended TMLTreeSearchOnNodeThread::ScoreCandidate() {
  ++CandidatesScoredInFull;
  TMLTreeNode* start = StartNode();
  Extended cur = RegionLikelihood(start);
  // Screened, a candidate must beat the best of its centre so far: a smaller gain would not be kept.
  const Extended bar = Screens() ? FBase + FBestGain : FBase;
  PrunedCurrent = false;
  for (int32_t i = 1;; ++i) {
    const Extended prev = cur;
    cur = BranchPass(start, cur);
    if (bar - cur > (MaxRounds - i) * (cur - prev) || std::fabs(cur - prev) < Tolerance || i == MaxRounds)
      break;
  }
  return cur;
}

// The candidate's value with only the three branches that meet at the regraft stepped: the pruned
// subtree's, the target's and the one above them, starting from its value Start (NaN: the first step's
// probes take it). Off the reference, each step's value comes from its branch's probes, so a's vectors are
// made once, before its own step.
Extended TMLTreeSearchOnNodeThread::QuickScore(TMLTreeNode* Target, Extended Start) {
  TMLTreeNode* a = Copy(1);
  TMLTreeNode* s = Copy(2);
  const bool probed = !QuickFromRegionPerCandidate;
  Extended cur = Start;
  for (int32_t pass = 0; pass < kQuickPasses; ++pass) {
    if (pass > 0 && !a->IsOTU()) ComputeCopyL0(a);
    cur = OptimizeCopyBLen(s, cur, probed);
    cur = OptimizeCopyBLen(Target, cur, probed);
    if (probed) ComputeCopyL1(a);
    cur = OptimizeCopyBLen(a, cur, probed);
  }
  return cur;
}

void TMLTreeSearchOnNodeThread::OwnL1(TMLTreeNode* v) {
  if (v->L1.IsNil() || v->L1.Lent() || v->L1.Count() != v->NoOfL1Configs) v->AllocL1();
}

void TMLTreeSearchOnNodeThread::OwnL0(TMLTreeNode* v) {
  if (v->L0.IsNil() || v->L0.Lent() || v->L0.Count() != v->NoOfL0Configs) v->AllocL0();
}

void TMLTreeSearchOnNodeThread::ComputeCopyL1(TMLTreeNode* v) {
  OwnL1(v);
  Tree->ComputeL1Range(v, 1, v->NoOfL1Configs);
}

void TMLTreeSearchOnNodeThread::ComputeCopyL0(TMLTreeNode* v) {
  OwnL0(v);
  Tree->ComputeL0Range(v, 1, v->NoOfL0Configs);
}

TBranchProbe& TMLTreeSearchOnNodeThread::BranchProbe() {
  if (!Probe) Probe = std::make_unique<TBranchProbe>();
  return *Probe;
}

void TMLTreeSearchOnNodeThread::KeepSides(std::initializer_list<std::pair<const TMLTreeNode*, bool>> Sides) {
  TBranchProbe& b = BranchProbe();
  b.Stable.insert(b.Stable.end(), Sides.begin(), Sides.end());
}

void TMLTreeSearchOnNodeThread::ForgetSides(bool All) {
  TBranchProbe& b = BranchProbe();
  const TMLTreeNode* s = All ? nullptr : Copy(2);
  std::erase_if(b.Stable, [s](const auto& x) { return !(x.first == s && x.second); });
  for (TBranchProbe::TKeptSide& k : b.Kept)
    if (!(k.Node == s && k.Lower)) k.Node = nullptr;
}

void TMLTreeSearchOnNodeThread::RegionL1(TMLTreeNode* v, bool All) {
  const int32_t k = SlotOf(v);
  if (k < 0 || v->Flag || v->IsOTU()) return;
  RegionL1(v->Des1, All);
  RegionL1(v->Des2, All);
  if (!All && PrunedL1Ready[static_cast<size_t>(k)]) return;
  Tree->ComputeL1Config(v, true, false, CopiesByBlock);
  ComputeCopyL1(v);
  PrunedL1Ready[static_cast<size_t>(k)] = true;
}

void TMLTreeSearchOnNodeThread::RegionL0(TMLTreeNode* v, bool All) {
  LocalModel->ComputeNodeProbOfChange(*v, v->BLen);
  if (v->IsOTU() || v->Flag) return;
  const int32_t k = SlotOf(v);
  if (All || k < 0 || !PrunedL0Ready[static_cast<size_t>(k)]) {
    const TKeptConfigs* kept = k >= 0 ? &FKeptL0Configs[static_cast<size_t>(k)] : nullptr;
    if (!All && kept && kept->Target == v) {
      v->FreeL0();
      std::copy(kept->Config.begin(), kept->Config.end(), v->L0Config);
      v->L0Site = kept->Site;
      v->NoOfL0Configs = kept->Count;
    } else {
      Tree->ComputeL0Config(v, false);
    }
    ComputeCopyL0(v);
    if (k >= 0) PrunedL0Ready[static_cast<size_t>(k)] = true;
  }
  RegionL0(v->Des1, All);
  RegionL0(v->Des2, All);
}

Extended TMLTreeSearchOnNodeThread::RegionLikelihood(TMLTreeNode* Start) {
  RegionL1(Start);
  RegionL0(Start);
  TMLTreeNode* top = Copy(0);
  Tree->ComputeL1Config(top, true, false, CopiesByBlock);
  ComputeCopyL1(top);
  ParentConfigStale = false;
  // The candidate's own value: starting from the unchanged tree's would feed the first branch step a value
  // that is not its own and end every candidate still below the tree after one pass.
  return Tree->NodeLogLikelihood(top, *LocalModel);
}

Extended TMLTreeSearchOnNodeThread::BranchPass(TMLTreeNode* Start, Extended Cur) {
  BranchPassFrom(Start, Cur);
  return Cur;
}

void TMLTreeSearchOnNodeThread::BranchPassFrom(TMLTreeNode* v, Extended& Cur) {
  if (!v->Flag && !v->IsOTU()) {
    ComputeCopyL0(v);
    BranchPassFrom(v->Des1, Cur);
    BranchPassFrom(v->Des2, Cur);
  }
  Cur = OptimizeCopyBLen(v, Cur);
}

Extended TMLTreeSearchOnNodeThread::LocalLogLikelihood(TMLTreeNode* v, Extended Length, bool* Underflow) {
  LocalModel->ComputeNodeProbOfChange(*v, Length);
  TMLTreeNode* p = v->Anc;
  if (v == Copy(1) && ParentConfigStale) {
    Tree->ComputeL1Config(p, true, false, CopiesByBlock);
    ParentConfigStale = false;
  }
  // The parent's vectors now hold a: the pruned region's are made again before they are read.
  if (const int32_t k = SlotOf(p); k >= 0) PrunedL1Ready[static_cast<size_t>(k)] = false;
  OwnL1(p);
  const bool ok = Tree->ComputeL1Range(p, 1, p->NoOfL1Configs);
  if (Underflow) *Underflow = !ok;
  return Tree->NodeLogLikelihood(p, *LocalModel);
}

// The tree's own step for the search shares its probe buffers between callers; the workers run this one
// on their copies, with the same rule: Newton from probes at x0 + h / 2 and x0 + h, undone when it lowers
// the value handed in.
Extended TMLTreeSearchOnNodeThread::OptimizeCopyBLen(TMLTreeNode* v, Extended Y, bool LeaveParent) {
  const bool unknown = std::isnan(Y);
  if (!v->Anc || (v->FixedBLen && IsRootChild(v))) {
    if (unknown && v->Anc) Y = ProbeCopyBLen(v, v->BLen);
    return Y;
  }
  constexpr Extended a = 0.01;
  const Extended x0 = v->BLen, var0 = v->BLenVar;
  const Extended h = Tree->ProbeOffset(v, a);
  const Extended lengths[3] = {x0 + h, x0 + h / 2, x0};
  Extended y[3];
  // Both probes in the model's eigen space from one preparation of the branch's sides, as the tree's own
  // step takes them; the parent's vectors are recomputed only at the length the step ends on, and not at
  // all where the parent is left as it is (a step to zero too: the probes need no rescaling there). A value
  // not yet known is the third probe's.
  const bool probed = !v->Anc->L0.IsNil();
  if (probed) {
    Tree->ProbeBranchOnCopy(v, *LocalModel, BranchProbe(), lengths, unknown ? 3 : 2, y);
    if (unknown) Y = y[2];
  } else {
    if (unknown) Y = LocalLogLikelihood(v, x0);
    y[0] = LocalLogLikelihood(v, lengths[0]);
    y[1] = LocalLogLikelihood(v, lengths[1]);
  }
  // Where the whole step loses, half of it is tried: undone, the branch would stay where it started for good.
  Extended x = Tree->NewtonBLen(v, a, h, Y, y[1], y[0], false);
  if (LeaveParent && probed) {
    Extended yx = 0;
    Tree->ReprobeBranchOnCopy(*Probe, &x, 1, &yx);
    if (!(std::isfinite(yx) && yx >= Y) && x != x0) {
      x = (x0 + x) / 2;
      Tree->ReprobeBranchOnCopy(*Probe, &x, 1, &yx);
    }
    const bool kept = std::isfinite(yx) && yx >= Y;
    if (!kept) {
      v->BLen = x0;
      v->BLenVar = var0;
    } else {
      v->BLen = x;
    }
    LocalModel->ComputeNodeProbOfChange(*v, v->BLen);
    return kept ? yx : Y;
  }
  v->BLen = x;
  bool underflow = false;
  Extended Ynew = LocalLogLikelihood(v, x, &underflow);
  if (underflow && x < Tree->MinBLen()) {
    v->BLen = Tree->MinBLen();
    v->BLenVar = 0;
    Ynew = LocalLogLikelihood(v, v->BLen);
  }
  if (Y > Ynew && v->BLen != x0) {
    v->BLen = (x0 + v->BLen) / 2;
    Ynew = LocalLogLikelihood(v, v->BLen);
  }
  if (Y > Ynew) {
    v->BLen = x0;
    v->BLenVar = var0;
    Ynew = LocalLogLikelihood(v, x0);
  }
  return Ynew;
}

Extended TMLTreeSearchOnNodeThread::ProbeCopyBLen(TMLTreeNode* v, Extended Length) {
  if (v->Anc->L0.IsNil()) return LocalLogLikelihood(v, Length);
  Extended y = 0;
  Tree->ProbeBranchOnCopy(v, *LocalModel, BranchProbe(), &Length, 1, &y);
  return y;
}

void TMLTreeSearchOnNodeThread::RecordSwap(int32_t Kind, int32_t Count, Extended Gain) {
  const int32_t s = RegionNodes[2] ? RegionNodes[2]->Index : -1;
  for (size_t i = SwapList.size(); i-- > 0;) {
    if (SwapList[i]->NodeIndex[2] != s) continue;
    if (SwapList[i]->Gain >= Gain) return;
    SwapList.erase(SwapList.begin() + static_cast<std::ptrdiff_t>(i));
  }
  auto swap = std::make_unique<TSwapData>(Count);
  swap->Kind = Kind;
  swap->Gain = Gain;
  for (int32_t k = 0; k <= Count; ++k)
    swap->NodeIndex[static_cast<size_t>(k)] = RegionNodes[static_cast<size_t>(k)]->Index;
  for (int32_t k = 1; k <= Count; ++k) {
    swap->BLen[static_cast<size_t>(k)] = Copy(k)->BLen;
    swap->SE[static_cast<size_t>(k)] = Copy(k)->GetSE();
  }
  SwapList.push_back(std::move(swap));
}

void TMLTreeSearchOnNodeThread::Search() {
  if (!InitializeWorker()) throw EKestError("Failed to initialize MLTreeSearchOnNodeThread");
  SwapList.clear();
  while (TMLTreeNode* p = Parent->GetNextNode()) {
    SearchOnNode(p);
    if (ThreadIndex == 0) {
      if (Parent->SearchProgressCheckCancel(-1, "Searching ML tree")) {
        Terminate();
        break;
      }
      SearchCheckCancel(Parent->SearchPercentDone(), "Searching...");
    }
  }
}

void TMLTreeSearchOnNodeThread::Execute() {
  int64_t seen = 0;
  for (;;) {
    Parent->WaitForRound(*this, seen);
    if (Terminated()) break;
    try {
      Search();
    } catch (const EAbort&) {
      // A stop of the analyzer: the round ends cancelled, not failed.
      SetIsCancelled(true);
    } catch (const std::exception& e) {
      SetSuccess(false);
      AddMessage(e.what());
    }
    Parent->WorkerDone();
  }
}

}  // namespace kest
