// The probes of one branch. Both sides of the branch are gathered once per branch step: the upper side
// (the parent's L0 times the sibling's subtree) and the lower side (the node's L1), per site pattern and rate
// category. In the model's eigen space the likelihood of a pattern at length t is then
// sum over r, k of Coef[r][k] x exp(Lambda[k] x t x rate r), so a probe is one pass over the patterns with no
// matrix products. Vectors that a branch change makes stale are marked and recomputed when next needed.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "ml/models/GammaRateVariationModel.h"
#include "ml/tree/ComputeL0L1Thread.h"
#include "ml/tree/MLTree.h"

namespace kest {

namespace {

// The probe's work arrays change size from branch to branch and probe to probe: they only grow, so that a
// smaller use does not fill the rest with zeros again when the next one grows back.
template <typename T>
void GrowTo(std::vector<T>& v, size_t n) {
  if (v.size() < n) v.resize(n);
}

// A probe of the branch above v: the model's eigen system, when it has one of v's states, and room for every
// pattern's terms. The same on the tree's own probe and on a worker's copy.
void StartProbe(TBranchProbe& b, TMLTreeNode* v, TSubstitutionModel& m, int32_t patterns) {
  const int32_t S = v->NoOfStates, N = v->NoOfRates * S;
  b.Node = v;
  b.Model = &m;
  b.Eigen = m.GetEigenSystem(b.System) && b.System.S == S;
  b.Lambda = b.System.Lambda;
  GrowTo(b.Coef, static_cast<size_t>(patterns + 1) * N);
  GrowTo(b.Scale, static_cast<size_t>(patterns) + 1);
  if (!b.Eigen) GrowTo(b.Config, static_cast<size_t>(patterns) + 1);
}

// The configurations of v's sibling w through its branch (First and Last are the caller's).
TTransformTask SiblingTask(TBranchProbe& b, const TMLTreeNode* v, TMLTreeNode* w) {
  TTransformTask t;
  t.S = v->NoOfStates;
  t.R = v->NoOfRates;
  t.M = b.SiblingP.data();
  t.MStride = t.S * t.S;
  t.In = w->L1.At(0, 0);
  t.InConfigStride = w->L1.ConfigStride();
  t.InRateStride = w->L1.RateStride();
  t.Out = b.Sibling.data();
  return t;
}

// v's configurations into the eigen coordinates, over the range of sibling.
TTransformTask LowerTask(const TTransformTask& sibling, TBranchProbe& b, TMLTreeNode* v) {
  TTransformTask t = sibling;
  t.M = b.System.VInv.data();
  t.MStride = 0;
  t.In = v->L1.At(0, 0);
  t.InConfigStride = v->L1.ConfigStride();
  t.InRateStride = v->L1.RateStride();
  t.Out = b.Lower.data();
  return t;
}

// The coefficients of v's branch (sibling w) from both sides; the parent's side is added by SetUpper.
TBranchPrepTask PrepTask(TBranchProbe& b, TMLTreeNode* v, TMLTreeNode* w, const int32_t* site) {
  TBranchPrepTask t;
  t.S = v->NoOfStates;
  t.R = v->NoOfRates;
  t.Site = site;
  t.Freq = b.Freq.data();
  t.V = b.Eigen ? b.System.V.data() : nullptr;
  t.Sibling = b.Sibling.data();
  t.SiblingConfig = w->L1Config;
  t.SiblingScale = w->L1.Scale();
  t.Lower = b.Eigen ? b.Lower.data() : nullptr;
  t.LowerConfig = v->L1Config;
  t.LowerScale = v->L1.Scale();
  t.Coef = b.Coef.data();
  t.Scale = b.Scale.data();
  return t;
}

void SetUpper(TBranchPrepTask& t, TMLTreeNode* p) {
  t.Upper = p->L0.At(0, 0);
  t.UpperConfigStride = p->L0.ConfigStride();
  t.UpperRateStride = p->L0.RateStride();
  t.UpperConfig = p->L0Config;
  t.UpperScale = p->L0.Scale();
}

}  // namespace

int32_t TMLTree::ShareConfigs(const TMLTreeNode* v, bool L0, int32_t Share, int32_t Shares) const {
  const int32_t count = L0 ? v->NoOfL0Configs : v->NoOfL1Configs;
  const int32_t patterns = GetNoOfPatterns();
  // A leaf's configurations are its state codes, not numbered by site.
  if (2 * count <= patterns || v->IsOTU())
    return static_cast<int32_t>(static_cast<int64_t>(Share) * count / Shares);
  const int32_t blocks = (patterns + kPatternBlock - 1) / kPatternBlock;
  const int32_t first = kPatternBlock * TComputeL0L1Thread::RunBegin(blocks, Shares, Share);
  if (first >= patterns) return count;
  // Configurations are numbered by their first site, so those of the share's patterns follow the others.
  const int32_t site = Root->L1Site[static_cast<size_t>(first) + 1];
  const std::vector<int32_t>& sites = L0 ? v->L0Site : v->L1Site;
  const auto begin = sites.begin() + 1;
  return static_cast<int32_t>(std::lower_bound(begin, begin + count, site) - begin);
}

void TMLTree::RunRangeBlocks(int32_t Count, const std::function<void(int32_t, int32_t, int32_t)>& Job,
                             int32_t PerBlock) {
  const int32_t blocks = (Count + PerBlock - 1) / PerBlock;
  auto block = [&](int32_t b) {
    CheckAbort();
    Job(1 + b * PerBlock, std::min(Count, (b + 1) * PerBlock), b);
  };
  if (!L0L1Thread) {
    for (int32_t b = 0; b < blocks; ++b) block(b);
    return;
  }
  L0L1Thread->RunBlocks(blocks, block);
  if (L0L1Thread->Failed()) L0L1Thread->RaiseFailure();
}

void TMLTree::RunPatternBlocks(const std::function<void(int32_t, int32_t, int32_t)>& Job) {
  RunRangeBlocks(GetNoOfPatterns(), Job);
}

void TMLTree::MarkAncestorsStale(TMLTreeNode* v) {
  if (FL1Stale.size() != Node.size()) FL1Stale.assign(Node.size(), 0);
  for (TMLTreeNode* a = v->Anc; a; a = a->Anc) FL1Stale[static_cast<size_t>(a->Index)] = 1;
}

void TMLTree::EnsureL1(TMLTreeNode* v, TMLTreeNode* w) {
  auto stale = [this](const TMLTreeNode* x) {
    return x && !x->IsOTU() && FL1Stale.size() == Node.size() && FL1Stale[static_cast<size_t>(x->Index)];
  };
  if (!stale(v) && !stale(w)) return;
  if (!L0L1Thread) {
    for (TMLTreeNode* x : {v, w}) {
      if (!stale(x)) continue;
      EnsureL1(x->Des1);
      EnsureL1(x->Des2);
      ComputeL1(x);
    }
    return;
  }
  // On the pool the stale nodes (a subtree at v, another at w) are one wave: one hand-over instead of one
  // per node.
  std::vector<TMLTreeNode*> order;
  for (TMLTreeNode* x : {v, w})
    if (stale(x)) order.push_back(x);
  for (size_t i = 0; i < order.size(); ++i)
    for (TMLTreeNode* d : {order[i]->Des1, order[i]->Des2})
      if (stale(d)) order.push_back(d);
  // A single node (most often the parent of the branch just done) goes in parts of its own: a wave's parts
  // are sized for whole trees.
  if (order.size() == 1) {
    ComputeL1(order[0]);
    return;
  }
  for (TMLTreeNode* x : order)
    if (x->L1.IsNil() || x->L1.Count() != x->NoOfL1Configs) x->AllocL1();
  std::vector<uint8_t> ok;
  L0L1Thread->ComputeWave(order, false, ok);
  if (L0L1Thread->Failed()) L0L1Thread->RaiseFailure();
  for (TMLTreeNode* x : order) FL1Stale[static_cast<size_t>(x->Index)] = 0;
}

void TMLTree::PrepareBranch(TMLTreeNode* v, TSubstitutionModel& m, const Extended* Lengths, int32_t Count,
                            Extended* Out) {
  TMLTreeNode* p = v->Anc;
  TMLTreeNode* w = v->Sibling();
  EnsureL1(v, w);
  TBranchProbe& b = FProbe;
  const int32_t S = v->NoOfStates, R = v->NoOfRates, N = R * S;
  const int32_t patterns = GetNoOfPatterns();
  StartProbe(b, v, m, patterns);
  std::vector<double>& pw = b.SiblingP;
  w->PackProb(pw);
  std::vector<double>& freq = b.Freq;
  freq.assign(m.Freq.begin(), m.Freq.end());
  // Per configuration of each side (far fewer than patterns at a leaf): the sibling's vectors through its
  // branch, and the node's vectors in eigen coordinates.
  const int32_t nw = w->L1.Count(), nv = v->L1.Count();
  GrowTo(b.Sibling, static_cast<size_t>(nw + 1) * N);
  if (b.Eigen) GrowTo(b.Lower, static_cast<size_t>(nv + 1) * N);
  const TTransformTask sibling = SiblingTask(b, v, w);
  const TTransformTask lower = b.Eigen ? LowerTask(sibling, b, v) : sibling;
  // Each thread transforms the configurations of the patterns it takes first in the preparation.
  const int32_t shares = L0L1Thread ? L0L1Thread->NoOfThreads : 1;
  auto transform = [&](int32_t s) {
    CheckAbort();
    TTransformTask part = sibling;
    part.First = s == 0 ? 0 : ShareConfigs(w, false, s, shares) + 1;
    part.Last = ShareConfigs(w, false, s + 1, shares);
    if (part.First <= part.Last) Kernels->Transform(part);
    if (!b.Eigen) return;
    part = lower;
    part.First = s == 0 ? 0 : ShareConfigs(v, false, s, shares) + 1;
    part.Last = ShareConfigs(v, false, s + 1, shares);
    if (part.First <= part.Last) Kernels->Transform(part);
  };
  if (L0L1Thread) {
    L0L1Thread->RunBlocks(shares, transform);
    if (L0L1Thread->Failed()) L0L1Thread->RaiseFailure();
  } else {
    transform(0);
  }
  // On the pool a block of the preparation holds about a pattern block's work of four states (a vector of S
  // states costs (S / 4)^2 of those), so that twenty states are spread over the threads too.
  const int32_t perBlock = L0L1Thread ? std::max(16, kPatternBlock * 16 / (S * S)) : kPatternBlock;
  TBranchPrepTask t = PrepTask(b, v, w, Root->L1Site.data());
  if (p != Root) SetUpper(t, p);
  auto prepare = [&](int32_t first, int32_t last) {
    TBranchPrepTask part = t;
    part.First = first;
    part.Last = last;
    Kernels->BranchPrep(part);
    if (!b.Eigen)
      for (int32_t i = first; i <= last; ++i)
        b.Config[static_cast<size_t>(i)] = v->L1Config[Root->L1Site[static_cast<size_t>(i)]];
  };
  SetUpProbes(b, Lengths, Count);
  if (perBlock < kPatternBlock) {
    // Many states: the preparation outweighs the probes many times, and a pattern block of it is too large a
    // share of the threads' work; it goes in smaller blocks of its own (it sums nothing), then the probes.
    RunRangeBlocks(
        patterns, [&](int32_t first, int32_t last, int32_t) { prepare(first, last); }, perBlock);
    RunPatternBlocks([&](int32_t first, int32_t last, int32_t block) { ProbeBlock(b, first, last, block); });
  } else {
    // The first probes read each block's coefficients while they are still in the cache.
    RunPatternBlocks([&](int32_t first, int32_t last, int32_t block) {
      prepare(first, last);
      ProbeBlock(b, first, last, block);
    });
  }
  SumProbes(b, Out);
}

Extended TMLTree::BranchLogLikelihood(Extended t) {
  Extended y = 0;
  BranchLogLikelihoods(&t, 1, &y);
  return y;
}

void TMLTree::BranchLogLikelihoods(const Extended* Lengths, int32_t Count, Extended* Out) {
  SetUpProbes(FProbe, Lengths, Count);
  RunPatternBlocks(
      [&](int32_t first, int32_t last, int32_t block) { ProbeBlock(FProbe, first, last, block); });
  SumProbes(FProbe, Out);
}

void TMLTree::SetUpProbes(TBranchProbe& b, const Extended* Lengths, int32_t Count) const {
  TMLTreeNode* v = b.Node;
  TSubstitutionModel& m = *b.Model;
  const int32_t S = v->NoOfStates, R = v->NoOfRates, N = R * S;
  const int32_t patterns = GetNoOfPatterns();
  const Extended scale = m.Invar < 1.0 ? 1.0 / (1.0 - m.Invar) : 1.0;
  b.Probes = Count;
  GrowTo(b.Exp, static_cast<size_t>(Count * N));
  b.P.clear();
  std::vector<double> packed;
  for (int32_t p = 0; p < Count; ++p) {
    if (b.Eigen) {
      for (int32_t r = 0; r < R; ++r) {
        const Extended d = Lengths[p] * m.Rate[static_cast<size_t>(r)] * scale;
        for (int32_t k = 0; k < S; ++k)
          b.Exp[static_cast<size_t>(p * N + r * S + k)] = std::exp(b.Lambda[static_cast<size_t>(k)] * d);
      }
    } else {
      m.ComputeNodeProbOfChange(*v, Lengths[p]);
      v->PackProb(packed);
      b.P.insert(b.P.end(), packed.begin(), packed.end());
    }
  }
  const int32_t blocks = (patterns + kPatternBlock - 1) / kPatternBlock;
  GrowTo(b.Sum, static_cast<size_t>(Count) * (patterns + 1));
  b.Blocks = blocks;
  b.BlockStride = Count + TBranchProbe::kBlockGap;
  GrowTo(b.Block, static_cast<size_t>(blocks) * b.BlockStride);
}

void TMLTree::ProbeBlock(TBranchProbe& b, int32_t first, int32_t last, int32_t block) const {
  TMLTreeNode* v = b.Node;
  TSubstitutionModel& m = *b.Model;
  const int32_t S = v->NoOfStates, R = v->NoOfRates, N = R * S;
  const int32_t patterns = GetNoOfPatterns();
  const int64_t stride = static_cast<int64_t>(patterns) + 1;
  if (b.Eigen) {
    TBranchTask task;
    task.N = N;
    task.First = first;
    task.Last = last;
    task.Probes = b.Probes;
    task.OutStride = stride;
    task.Coef = b.Coef.data();
    task.Exp = b.Exp.data();
    task.Out = b.Sum.data();
    Kernels->Branch(task);
  } else {
    for (int32_t p = 0; p < b.Probes; ++p)
      for (int32_t i = first; i <= last; ++i) {
        const double* u = &b.Coef[static_cast<size_t>(i) * N];
        double sum = 0;
        for (int32_t r = 0; r < R; ++r) {
          const double* x = v->L1.At(r, b.Config[static_cast<size_t>(i)]);
          const double* P = &b.P[static_cast<size_t>((p * R + r) * S * S)];
          for (int32_t k = 0; k < S; ++k) {
            double y = 0;
            for (int32_t l = 0; l < S; ++l) y += P[k * S + l] * x[l];
            sum += u[r * S + k] * y;
          }
        }
        b.Sum[static_cast<size_t>(p * stride + i)] = sum;
      }
  }
  const Extended variable = (1.0 - m.Invar) / R;
  for (int32_t p = 0; p < b.Probes; ++p)
    b.Block[static_cast<size_t>(block) * b.BlockStride + p] =
        PatternsLogLikelihood(first, last, b.Sum.data() + p * stride, variable, b.Scale.data(), m);
}

void TMLTree::SumProbes(const TBranchProbe& b, Extended* Out) {
  for (int32_t p = 0; p < b.Probes; ++p) {
    Extended total = 0;
    for (int32_t k = 0; k < b.Blocks; ++k) total += b.Block[static_cast<size_t>(k) * b.BlockStride + p];
    Out[p] = total;
  }
}

void TMLTree::ProbeBranchOnCopy(TMLTreeNode* v, TSubstitutionModel& m, TBranchProbe& b,
                                const Extended* Lengths, int32_t Count, Extended* Out) const {
  TMLTreeNode* p = v->Anc;
  TMLTreeNode* w = v->Sibling();
  const int32_t S = v->NoOfStates, R = v->NoOfRates, N = R * S;
  const int32_t patterns = GetNoOfPatterns();
  StartProbe(b, v, m, patterns);
  w->PackProb(b.SiblingP);
  b.Freq.assign(m.Freq.begin(), m.Freq.end());
  const int32_t nw = w->L1.Count(), nv = v->L1.Count();
  GrowTo(b.Sibling, static_cast<size_t>(nw + 1) * N);
  TTransformTask sibling = SiblingTask(b, v, w);
  sibling.First = 0;
  sibling.Last = nw;
  const double* siblingOut = TransformSide(b, sibling, w, false, b.SiblingP);
  const double* lowerOut = nullptr;
  if (b.Eigen) {
    GrowTo(b.Lower, static_cast<size_t>(nv + 1) * N);
    TTransformTask lower = LowerTask(sibling, b, v);
    lower.Last = nv;
    lowerOut = TransformSide(b, lower, v, true, b.System.VInv);
  }
  TBranchPrepTask t = PrepTask(b, v, w, Root->L1Site.data());
  t.Sibling = siblingOut;
  if (b.Eigen) t.Lower = lowerOut;
  SetUpper(t, p);
  SetUpProbes(b, Lengths, Count);
  const int32_t blocks = (patterns + kPatternBlock - 1) / kPatternBlock;
  for (int32_t k = 0; k < blocks; ++k) {
    CheckAbort();
    t.First = 1 + k * kPatternBlock;
    t.Last = std::min(patterns, (k + 1) * kPatternBlock);
    Kernels->BranchPrep(t);
    if (!b.Eigen)
      for (int32_t i = t.First; i <= t.Last; ++i)
        b.Config[static_cast<size_t>(i)] = v->L1Config[Root->L1Site[static_cast<size_t>(i)]];
    ProbeBlock(b, t.First, t.Last, k);
  }
  SumProbes(b, Out);
}

const double* TMLTree::TransformSide(TBranchProbe& b, const TTransformTask& Task, const TMLTreeNode* x,
                                     bool Lower, const std::vector<double>& M) const {
  const bool stable = std::find(b.Stable.begin(), b.Stable.end(), std::make_pair(x, Lower)) != b.Stable.end();
  TBranchProbe::TKeptSide* room = nullptr;
  if (stable)
    for (TBranchProbe::TKeptSide& k : b.Kept) {
      if (!k.Node) {
        if (!room) room = &k;
      } else if (k.Node == x && k.Lower == Lower && k.M.size() == M.size() &&
                 std::memcmp(k.M.data(), M.data(), M.size() * sizeof(double)) == 0) {
        return k.Out.data();
      }
    }
  if (stable && !room && b.Kept.size() < TBranchProbe::kMaxKept) room = &b.Kept.emplace_back();
  if (!room) {
    Kernels->Transform(Task);
    return Task.Out;
  }
  room->Node = x;
  room->Lower = Lower;
  room->M = M;
  const size_t size = static_cast<size_t>(Task.Last + 1) * Task.R * Task.S;
  if (room->Out.size() < size) room->Out.resize(size);
  TTransformTask t = Task;
  t.Out = room->Out.data();
  Kernels->Transform(t);
  return room->Out.data();
}

void TMLTree::ReprobeBranchOnCopy(TBranchProbe& b, const Extended* Lengths, int32_t Count,
                                  Extended* Out) const {
  SetUpProbes(b, Lengths, Count);
  const int32_t patterns = GetNoOfPatterns();
  const int32_t blocks = (patterns + kPatternBlock - 1) / kPatternBlock;
  for (int32_t k = 0; k < blocks; ++k) {
    CheckAbort();
    ProbeBlock(b, 1 + k * kPatternBlock, std::min(patterns, (k + 1) * kPatternBlock), k);
  }
  SumProbes(b, Out);
}

void TMLTree::FinishBranch(TMLTreeNode* v, bool Changed) {
  FProbe.Model->ComputeNodeProbOfChange(*v, v->BLen);
  // A branch back at its old length leaves the vectors above it as they were.
  if (Changed) MarkAncestorsStale(v);
}

}  // namespace kest
