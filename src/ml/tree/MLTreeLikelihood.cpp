// Partial likelihoods and log likelihoods of the likelihood tree.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/KestErrors.h"
#include "ml/models/GammaRateVariationModel.h"
#include "ml/tree/ComputeL0L1Thread.h"
#include "ml/tree/MLTree.h"

namespace kest {

namespace {

constexpr Extended kLn2 = 0.69314718055994530941723212145818;
// The contribution per site of a pattern whose likelihood is not positive.
constexpr Extended kZeroLikelihoodPenalty = 706.0;

TKernelSide Side(const TPartialLikelihoods& V, const int32_t* Config, const double* P) {
  if (V.IsNil()) throw EKestError("APPLICATION ERROR: partial likelihoods used before they were computed");
  TKernelSide s;
  s.P = P;
  s.Vectors = V.At(0, 0);
  s.ConfigStride = V.ConfigStride();
  s.RateStride = V.RateStride();
  s.Count = V.Count();
  s.Scale = V.Scale();
  s.Config = Config;
  return s;
}

// Block Block of a node numbered by pattern block reads only that block's configurations of a side that is
// numbered so too (Ends its blocks' last configurations).
void RestrictToBlock(TKernelSide& Side, const std::vector<int32_t>& Ends, int32_t Block) {
  if (Block < 0 || Ends.size() <= static_cast<size_t>(Block) + 1) return;
  Side.Lo = Ends[static_cast<size_t>(Block)] + 1;
  Side.Count = Ends[static_cast<size_t>(Block) + 1];
}

// Appends the internal nodes of the subtree of v to order, parents before children.
void PreOrderInternal(TMLTreeNode* v, std::vector<TMLTreeNode*>& order, std::vector<TMLTreeNode*>& stack) {
  stack.clear();
  if (v && !v->IsOTU()) stack.push_back(v);
  while (!stack.empty()) {
    TMLTreeNode* x = stack.back();
    stack.pop_back();
    order.push_back(x);
    if (!x->Des2->IsOTU()) stack.push_back(x->Des2);
    if (!x->Des1->IsOTU()) stack.push_back(x->Des1);
  }
}

}  // namespace

void TMLTree::ComputeNodeProb(TMLTreeNode* v) {
  if (v->Anc) Model->ComputeNodeProbOfChange(*v, v->BLen);
}

void TMLTree::ComputeAllProb() {
  ForEachBranch([this](TMLTreeNode* v) { ComputeNodeProb(v); });
}

void TMLTree::ForEachBranch(const std::function<void(TMLTreeNode*)>& Job) {
  const int32_t nodes = 2 * NoOfSeqs - 1;
  auto run = [&](int32_t First, int32_t Last) {
    for (int32_t i = First; i <= Last; ++i) {
      TMLTreeNode* v = Node[static_cast<size_t>(i)].get();
      if (v != Root) Job(v);
    }
  };
  // Every parameter probe sets all matrices before the tree is evaluated: on one thread they would hold the
  // others up.
  constexpr int32_t kNodesPerBlock = 16;
  if (!L0L1Thread) {
    run(0, nodes - 1);
    return;
  }
  L0L1Thread->RunBlocks((nodes + kNodesPerBlock - 1) / kNodesPerBlock, [&](int32_t b) {
    run(b * kNodesPerBlock, std::min(nodes, (b + 1) * kNodesPerBlock) - 1);
  });
  if (L0L1Thread->Failed()) L0L1Thread->RaiseFailure();
}

bool TMLTree::ComputeL1Range(TMLTreeNode* v, int32_t First, int32_t Last) {
  if (v->IsOTU() || First > Last) return true;
  std::vector<double> p1, p2;
  v->Des1->PackProb(p1);
  v->Des2->PackProb(p2);
  TL1Task t;
  t.S = v->NoOfStates;
  t.R = v->NoOfRates;
  t.First = First;
  t.Last = Last;
  t.Site = v->L1Site.data();
  t.D1 = Side(v->Des1->L1, v->Des1->L1Config, p1.data());
  t.D2 = Side(v->Des2->L1, v->Des2->L1Config, p2.data());
  t.Out.Vectors = v->L1.At(0, 0);
  t.Out.Scale = v->L1.Scale();
  t.SingleSite = v->NoOfSites == 1;
  return Kernels->L1(t);
}

bool TMLTree::ComputeL1Block(TMLTreeNode* v, int32_t Block) {
  const int32_t* ends = v->L1Block.data() + Block;
  TL1Task t;
  t.S = v->NoOfStates;
  t.R = v->NoOfRates;
  t.First = ends[0] + 1;
  t.Last = ends[1];
  if (t.First > t.Last) return true;
  t.Site = v->L1Site.data();
  auto side = [&](const TMLTreeNode* d) {
    const TPreparedSide& p = FSides[static_cast<size_t>(d->Index)];
    TKernelSide k = Side(d->L1, d->L1Config, p.P.data());
    k.PT = p.PT.data();
    if (!p.Codes.empty()) k.Codes = p.Codes.data();
    RestrictToBlock(k, d->L1Block, Block);
    return k;
  };
  t.D1 = side(v->Des1);
  t.D2 = side(v->Des2);
  t.Out.Vectors = v->L1.At(0, 0);
  t.Out.Scale = v->L1.Scale();
  t.SingleSite = v->NoOfSites == 1;
  return Kernels->L1(t);
}

void TMLTree::ComputeL0Range(TMLTreeNode* v, int32_t First, int32_t Last) {
  ComputeL0Into(v, v->L0, First, Last);
}

void TMLTree::ComputeL0Into(TMLTreeNode* v, TPartialLikelihoods& Out, int32_t First, int32_t Last) const {
  if (v->IsOTU() || First > Last) return;
  if (v == Root) {
    for (int32_t c = First; c <= Last; ++c) {
      for (int32_t r = 0; r < v->NoOfRates; ++r) {
        double* x = Out.At(r, c);
        for (int32_t k = 0; k < v->NoOfStates; ++k) x[k] = 1.0;
      }
      Out.Scale()[c] = 0;
    }
    return;
  }
  TMLTreeNode* a = v->Anc;
  TMLTreeNode* w = v->Sibling();
  std::vector<double> pv, pw;
  v->PackProb(pv);
  w->PackProb(pw);
  TL0Task t;
  t.S = v->NoOfStates;
  t.R = v->NoOfRates;
  t.First = First;
  t.Last = Last;
  t.Site = v->L0Site.data();
  t.Pv = pv.data();
  t.Parent = Side(a->L0, a->L0Config, nullptr);
  t.Sibling = Side(w->L1, w->L1Config, pw.data());
  t.Out.Vectors = Out.At(0, 0);
  t.Out.Scale = Out.Scale();
  t.SingleSite = v->NoOfSites == 1;
  Kernels->L0(t);
}

bool TMLTree::ComputeL1(TMLTreeNode* v) {
  if (v->L1.IsNil() || v->L1.Count() != v->NoOfL1Configs) v->AllocL1();
  if (static_cast<size_t>(v->Index) < FL1Stale.size()) FL1Stale[static_cast<size_t>(v->Index)] = 0;
  if (L0L1Thread) {
    const bool result = L0L1Thread->Compute(v, false);
    if (L0L1Thread->Failed()) L0L1Thread->RaiseFailure();
    return result;
  }
  return ComputeL1Range(v, 1, v->NoOfL1Configs);
}

void TMLTree::ComputeL0(TMLTreeNode* v) {
  if (v->L0.IsNil() && !FSpareL0.empty()) {
    v->L0 = std::move(FSpareL0.back());
    FSpareL0.pop_back();
    v->L0.Reshape(v->NoOfL0Configs, v->NoOfRates, v->NoOfStates, GetNoOfPatterns());
  } else if (v->L0.IsNil() || v->L0.Count() != v->NoOfL0Configs) {
    v->AllocL0();
  }
  if (L0L1Thread) {
    L0L1Thread->Compute(v, true);
    if (L0L1Thread->Failed()) L0L1Thread->RaiseFailure();
    return;
  }
  ComputeL0Range(v, 1, v->NoOfL0Configs);
}

const TMLTree::TNodeOrder& TMLTree::InternalOrder(TMLTreeNode* v) {
  TNodeOrder& o = FOrder;
  bool fits = o.Top == v;
  // A node is read only once its parent's link to it has been checked.
  for (size_t i = 0; fits && i < o.Nodes.size(); ++i) {
    const TMLTreeNode* x = o.Nodes[i];
    fits = x->Des1 == o.Children[i][0] && x->Des2 == o.Children[i][1];
  }
  if (fits) return o;
  o.Top = v;
  o.Nodes.clear();
  PreOrderInternal(v, o.Nodes, FOrderStack);
  o.Children.resize(o.Nodes.size());
  o.Index.resize(o.Nodes.size());
  for (size_t i = 0; i < o.Nodes.size(); ++i) {
    o.Children[i] = {o.Nodes[i]->Des1, o.Nodes[i]->Des2};
    o.Index[i] = o.Nodes[i]->Index;
  }
  return o;
}

void TMLTree::ComputeAllL1(TMLTreeNode* v) {
  const TNodeOrder& o = InternalOrder(v);
  const std::vector<TMLTreeNode*>& order = o.Nodes;
  if (L0L1Thread && order.size() > 1) {
    // One wave over the whole subtree; it stands when no node needs the rescue below, which then runs as a
    // pass of its own from the bottom.
    for (TMLTreeNode* x : order)
      if (x->L1.IsNil() || x->L1.Count() != x->NoOfL1Configs) x->AllocL1();
    std::vector<uint8_t>& ok = FWaveOk;
    L0L1Thread->ComputeWave(order, false, ok);
    if (L0L1Thread->Failed()) L0L1Thread->RaiseFailure();
    for (int32_t i : o.Index)
      if (static_cast<size_t>(i) < FL1Stale.size()) FL1Stale[static_cast<size_t>(i)] = 0;
    bool rescue = false;
    for (size_t i = 0; i < order.size() && !rescue; ++i)
      rescue = !ok[i] && order[i]->Des1->BLen < 1e-12 && order[i]->Des2->BLen < 1e-12;
    if (!rescue) return;
  }
  const Extended rescue = 0.5 / (TotalNoOfSites > 0 ? TotalNoOfSites : 1);
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    TMLTreeNode* x = *it;
    if (ComputeL1(x)) continue;
    // Two zero-length branches to different characters: the data say the branches are not empty.
    if (x->Des1->BLen < 1e-12 && x->Des2->BLen < 1e-12) {
      x->Des1->BLen = rescue;
      x->Des2->BLen = rescue;
      ComputeNodeProb(x->Des1);
      ComputeNodeProb(x->Des2);
      ComputeL1(x);
    }
  }
}

void TMLTree::ComputeAllL0() {
  // Below the root's children, that is the root's own order without the root.
  const std::vector<TMLTreeNode*>& all = InternalOrder(Root).Nodes;
  std::vector<TMLTreeNode*>& order = FL0Order;
  order.clear();
  for (size_t i = 1; i < all.size(); ++i) {
    TMLTreeNode* x = all[i];
    // No node's L0 vectors are made from these, and the branch steps of their leaves make their own.
    if (x->Des1->IsOTU() && x->Des2->IsOTU())
      x->FreeL0();
    else
      order.push_back(x);
  }
  if (L0L1Thread && order.size() > 1) {
    for (TMLTreeNode* x : order)
      if (x->L0.IsNil() || x->L0.Count() != x->NoOfL0Configs) x->AllocL0();
    L0L1Thread->ComputeWave(order, true, FWaveOk);
    if (L0L1Thread->Failed()) L0L1Thread->RaiseFailure();
    return;
  }
  for (TMLTreeNode* x : order) ComputeL0(x);
}

Extended TMLTree::PatternLogLikelihood(int32_t i, Extended Scaled, int32_t Scale,
                                       TSubstitutionModel& m) const {
  return PatternLogLikelihood(i, Scaled, Scaled > 0 ? std::log(Scaled) : 0.0, Scale, m);
}

Extended TMLTree::PatternLogLikelihood(int32_t i, Extended Scaled, Extended LnScaled, int32_t Scale,
                                       TSubstitutionModel& m) const {
  const bool weighted = m.BootTable != nullptr;
  const Extended weight =
      weighted ? PatternWeight[static_cast<size_t>(i)] : PatternCount[static_cast<size_t>(i)];
  Extended invariant = 0;
  if (m.UseInvar && m.NoOfInvarSites > 0) {
    invariant = m.InvarSiteFreq(Root->L1Site[static_cast<size_t>(i)]) * m.Invar;
  }
  if (Scale == 0 || !(Scaled > 0)) {
    const Extended L = (Scale == 0 ? Scaled : 0.0) + invariant;
    if (L > 0) return (Scale == 0 && invariant == 0 ? LnScaled : std::log(L)) * weight;
    return -kZeroLikelihoodPenalty * weight;
  }
  const Extended lnVariable = LnScaled - Scale * kScaleExponent * kLn2;
  if (!(invariant > 0)) return lnVariable * weight;
  const Extended lnInvariant = std::log(invariant);
  const Extended hi = std::max(lnVariable, lnInvariant), lo = std::min(lnVariable, lnInvariant);
  return (hi + std::log1p(std::exp(lo - hi))) * weight;
}

void TMLTree::AddPatternTerms(int32_t First, int32_t N, const double* Sum, Extended Factor,
                              const int32_t* Scale, TSubstitutionModel& m, double* Lanes) const {
  const bool invar = m.UseInvar && m.NoOfInvarSites > 0;
  const int32_t* site = Root->L1Site.data() + First;
  const int32_t* weight = (m.BootTable != nullptr ? PatternWeight : PatternCount).data() + First;
  if (m.BootTable == nullptr || SkippedSiteWeights()) {
    // A pattern without an invariant part has the log of its variable part, scaled and counted, for its
    // term: the kernels take those; the rest (with an invariant class, the few patterns that may be
    // constant, handed over as empty sums) take the general way. Weighted terms keep one logarithm each where
    // the weightless sites stay in (the little bootstrap's), so that such a search sees the sums it always
    // saw.
    double masked[kPatternBlock];
    const double* sums = Sum;
    if (invar) {
      bool constant = false;
      for (int32_t j = 0; j < N; ++j) {
        const bool c = m.MayBeInvariant(site[j]);
        masked[j] = c ? 0.0 : Sum[j];
        constant = constant || c;
      }
      if (constant) sums = masked;
    }
    uint8_t general[kPatternBlock];
    TLogTermsTask t;
    t.Sum = sums;
    t.Factor = Factor;
    t.Scale = Scale;
    t.Count = weight;
    t.N = N;
    t.Lanes = Lanes;
    t.General = general;
    Kernels->LogTerms(t);
    if (!std::memchr(general, 1, static_cast<size_t>(N))) return;
    for (int32_t j = 0; j < N; ++j)
      if (general[j]) Lanes[j & 3] += PatternLogLikelihood(First + j, Sum[j] * Factor, Scale[j], m);
    return;
  }
  // One logarithm per pattern, the block's at once: of the variable part plus the invariant one where the
  // variable part has no scale steps, of the variable part alone (less its steps) where the site is not
  // constant. A constant pattern with scale steps, or one without a positive variable part, goes the general
  // way.
  double x[kPatternBlock], logs[kPatternBlock];
  uint8_t general[kPatternBlock];
  for (int32_t j = 0; j < N; ++j) {
    const double variable = Sum[j] * Factor;
    const double invariant = invar && m.MayBeInvariant(site[j]) ? m.InvarSiteFreq(site[j]) * m.Invar : 0.0;
    general[j] = !(variable > 0) || (invariant > 0 && Scale[j] != 0);
    x[j] = general[j] ? 1.0 : variable + invariant;
  }
  Kernels->Log(x, logs, N);
  for (int32_t j = 0; j < N; ++j)
    Lanes[j & 3] += general[j] ? PatternLogLikelihood(First + j, Sum[j] * Factor, Scale[j], m)
                               : (logs[j] - Scale[j] * kScaleExponent * kLn2) * weight[j];
}

Extended TMLTree::PatternsLogLikelihood(int32_t First, int32_t Last, const double* Sum, Extended Factor,
                                        const int32_t* Scale, TSubstitutionModel& m) const {
  // Four running sums (pattern j of a block goes to sum j mod 4): one sum would wait for each addition in
  // turn. The order depends on the block alone, not on the thread that sums it.
  double total[4] = {0, 0, 0, 0};
  for (int32_t first = First; first <= Last; first += kPatternBlock)
    AddPatternTerms(first, std::min(kPatternBlock, Last - first + 1), Sum + first, Factor, Scale + first, m,
                    total);
  return (total[0] + total[2]) + (total[1] + total[3]);
}

void TMLTree::RootSums(int32_t First, int32_t Last, double* Sums) const {
  const TGammaRateVariationModel& m = *Model;
  const int32_t R = Root->NoOfRates, S = Root->NoOfStates;
  for (int32_t i = First; i <= Last; ++i) {
    Extended sum = 0;
    for (int32_t r = 0; r < R; ++r) {
      const double* x = Root->L1.At(r, i);
      for (int32_t k = 0; k < S; ++k) sum += m.Freq[static_cast<size_t>(k)] * x[k];
    }
    Sums[i] = sum;
  }
}

Extended TMLTree::RootBlockLogLikelihood(int32_t First, int32_t Last, const double* Sums) const {
  TGammaRateVariationModel& m = *Model;
  return PatternsLogLikelihood(First, Last, Sums, (1.0 - m.Invar) / Root->NoOfRates, Root->L1.Scale(), m);
}

Extended TMLTree::RootLogLikelihood() {
  const int32_t patterns = GetNoOfPatterns();
  std::vector<Extended>& blocks = FRootBlocks;
  blocks.assign(static_cast<size_t>((patterns + kPatternBlock - 1) / kPatternBlock), 0.0);
  // Every pattern's sum is written before it is read.
  auto& sums = FRootSums;
  sums.resize(static_cast<size_t>(patterns) + 1);
  RunPatternBlocks([&](int32_t first, int32_t last, int32_t block) {
    RootSums(first, last, sums.data());
    blocks[static_cast<size_t>(block)] = RootBlockLogLikelihood(first, last, sums.data());
  });
  Extended total = 0;
  for (Extended x : blocks) total += x;
  return total;
}

bool TMLTree::BlockLogLikelihood(Extended& Result) {
  if (!L0L1Thread || !NumbersByBlock()) return false;
  const std::vector<TMLTreeNode*>& order = InternalOrder(Root).Nodes;
  const int32_t patterns = GetNoOfPatterns();
  const int32_t blocks = (patterns + kConfigBlock - 1) / kConfigBlock;
  const int32_t sumBlocks = (patterns + kPatternBlock - 1) / kPatternBlock;
  constexpr int32_t kHalves = kPatternBlock / kConfigBlock;
  const size_t stride = static_cast<size_t>(blocks) + 1;
  // Parents first: the nodes numbered by block, and the tops of the subtrees below them numbered whole.
  std::vector<TMLTreeNode*>&byBlock = FByBlock, &tops = FWholeTops;
  byBlock.clear();
  tops.clear();
  for (TMLTreeNode* x : order) {
    if (x->L1.IsNil() || x->L1.Count() != x->NoOfL1Configs) x->AllocL1();
    const bool above = x == Root || x->Anc->L1Block.size() == stride;
    if (x->L1Block.size() == stride) {
      if (!above) return false;
      byBlock.push_back(x);
    } else if (!x->L1Block.empty()) {
      return false;
    } else if (above) {
      tops.push_back(x);
    }
  }
  // Per node: whole (slot blocks) or each block's underflow.
  FBlockOk.assign(Node.size() * stride, 1);
  auto ok = [&](const TMLTreeNode* x, int32_t b) -> uint8_t& {
    return FBlockOk[static_cast<size_t>(x->Index) * stride + static_cast<size_t>(b)];
  };
  // First the subtrees numbered whole, and what every block reads of each branch below a node numbered by
  // block, made once.
  FSides.resize(Node.size());
  constexpr size_t kSidesPerJob = 16;
  const size_t sideJobs = (byBlock.size() + kSidesPerJob - 1) / kSidesPerJob;
  std::function<void(TMLTreeNode*)> whole = [&](TMLTreeNode* x) {
    if (x->IsOTU()) return;
    whole(x->Des1);
    whole(x->Des2);
    if (!ComputeL1Range(x, 1, x->NoOfL1Configs)) ok(x, blocks) = 0;
  };
  L0L1Thread->RunBlocks(static_cast<int32_t>(tops.size() + sideJobs), [&](int32_t j) {
    CheckAbort();
    if (static_cast<size_t>(j) < tops.size()) return whole(tops[static_cast<size_t>(j)]);
    const size_t first = (static_cast<size_t>(j) - tops.size()) * kSidesPerJob;
    for (size_t i = first; i < std::min(byBlock.size(), first + kSidesPerJob); ++i)
      for (const TMLTreeNode* d : {byBlock[i]->Des1, byBlock[i]->Des2}) {
        TPreparedSide& p = FSides[static_cast<size_t>(d->Index)];
        d->PackProb(p.P);
        PrepareSide(Side(d->L1, d->L1Config, p.P.data()), d->NoOfRates, d->NoOfStates, p.PT, p.Codes);
      }
  });
  if (L0L1Thread->Failed()) L0L1Thread->RaiseFailure();
  std::vector<Extended>& sums = FRootBlocks;
  sums.assign(static_cast<size_t>(sumBlocks), 0.0);
  FRootSums.resize(static_cast<size_t>(patterns) + 1);
  if (FHalvesSize < static_cast<size_t>(sumBlocks)) {
    FHalvesDone.reset(new std::atomic<int32_t>[static_cast<size_t>(sumBlocks)]);
    FHalvesSize = static_cast<size_t>(sumBlocks);
  }
  for (int32_t k = 0; k < sumBlocks; ++k) FHalvesDone[static_cast<size_t>(k)].store(0);
  L0L1Thread->RunBlocks(blocks, [&](int32_t b) {
    CheckAbort();
    // Children before parents; each node's block b reads only block b of its children numbered so.
    for (auto it = byBlock.rbegin(); it != byBlock.rend(); ++it)
      if (!ComputeL1Block(*it, b)) ok(*it, b) = 0;
    RootSums(1 + b * kConfigBlock, std::min(patterns, (b + 1) * kConfigBlock), FRootSums.data());
    // The thread that ends the last part of a block of the sums adds it up, in the order of its patterns.
    const int32_t k = b / kHalves, parts = std::min(kHalves, blocks - k * kHalves);
    if (FHalvesDone[static_cast<size_t>(k)].fetch_add(1, std::memory_order_acq_rel) + 1 != parts) return;
    sums[static_cast<size_t>(k)] = RootBlockLogLikelihood(
        1 + k * kPatternBlock, std::min(patterns, (k + 1) * kPatternBlock), FRootSums.data());
  });
  if (L0L1Thread->Failed()) L0L1Thread->RaiseFailure();
  for (const TMLTreeNode* x : order) {
    if (static_cast<size_t>(x->Index) < FL1Stale.size()) FL1Stale[static_cast<size_t>(x->Index)] = 0;
    if (x->Des1->BLen >= 1e-12 || x->Des2->BLen >= 1e-12) continue;
    for (int32_t b = 0; b <= blocks; ++b)
      if (!ok(x, b)) return false;
  }
  Result = 0;
  for (Extended x : sums) Result += x;
  return true;
}

Extended TMLTree::NodeLogLikelihood(TMLTreeNode* v, TSubstitutionModel& m) {
  // Vectors that ComputeAllL0 left out are made for this call alone: search workers ask at once.
  TPartialLikelihoods own;
  const TPartialLikelihoods* upper = &v->L0;
  if (v->L0.IsNil()) {
    if (v == Root || v->IsOTU() || v->Anc->L0.IsNil()) return 0;
    own.Alloc(v->NoOfL0Configs, v->NoOfRates, v->NoOfStates, false);
    ComputeL0Into(v, own, 1, v->NoOfL0Configs);
    upper = &own;
  }
  const int32_t patterns = GetNoOfPatterns();
  const Extended variable = (1.0 - m.Invar) / v->NoOfRates;
  // Search workers call this at once on their own nodes: the work arrays are the call's own.
  double sums[kPatternBlock];
  int32_t scales[kPatternBlock];
  TNodeSumsTask t;
  t.S = v->NoOfStates;
  t.R = v->NoOfRates;
  t.Site = Root->L1Site.data();
  t.Freq = m.Freq.data();
  t.Lower = Side(v->L1, v->L1Config, nullptr);
  if (v != Root && !v->IsOTU()) t.Upper = Side(*upper, v->L0Config, nullptr);
  t.Sum = sums;
  t.Scale = scales;
  double total[4] = {0, 0, 0, 0};
  for (int32_t first = 1; first <= patterns; first += kPatternBlock) {
    CheckAbort();
    t.First = first;
    t.N = std::min(kPatternBlock, patterns - first + 1);
    Kernels->NodeSums(t);
    AddPatternTerms(first, t.N, sums, variable, scales, m, total);
  }
  return (total[0] + total[2]) + (total[1] + total[3]);
}

Extended TMLTree::ComputeLogLikelihood() {
  Extended blocked = 0;
  if (BlockLogLikelihood(blocked)) {
    CheckAbort();
    return blocked;
  }
  ComputeAllL1(Root);
  CheckAbort();
  const Extended result = RootLogLikelihood();
  CheckAbort();
  return result;
}

void TMLTree::Initialize(bool InitParams, bool ResetConfig) {
  if (ResetConfig) {
    InitSiteConfig();
    CheckMemory();
  }
  if (InitParams && !Model->ParamsReady) Model->InitParamsFromSeqs(*Seqs);
  ComputeAllProb();
  // The first evaluation writes most vectors for the first time: on a pool the new pages are shared out.
  const bool ownPool = !L0L1Thread;
  if (ownPool) StartL0L1Thread();
  try {
    LogLikelihood = ComputeLogLikelihood();
  } catch (...) {
    if (ownPool) StopL0L1Thread(false);
    throw;
  }
  if (ownPool) StopL0L1Thread(true);
  Initialized = true;
}

void TMLTree::FreeVectors() {
  StopL0L1Thread(false);
  for (auto& v : Node) {
    if (!v) continue;
    v->FreeL0();
    if (!v->IsOTU()) v->FreeL1();
  }
  FSpareL0 = std::vector<TPartialLikelihoods>();
  FProbe = TBranchProbe();
  FRootBlocks = {};
  FRootSums = {};
}

void TMLTree::StartL0L1Thread() {
  if (NoOfThreads <= 1 || L0L1Thread) return;
  L0L1Thread = std::make_unique<TComputeL0L1Thread>(this);
  L0L1Thread->Start();
}

void TMLTree::StopL0L1Thread(bool RaiseFailure) {
  if (!L0L1Thread) return;
  std::unique_ptr<TComputeL0L1Thread> pool = std::move(L0L1Thread);
  pool->Terminate();
  pool->WaitFor();
  if (RaiseFailure) pool->RaiseFailure();
}

}  // namespace kest
