#pragma once
// The hot loops of the likelihood tree: the partial likelihoods of one node for a range of its site
// configurations, from its children (L1, towards the leaves) or from its parent and sibling (L0, towards the
// root). A plain scalar version is the reference; a vectorised one is chosen at run time where the processor
// has it, and both give the same numbers to rounding.
//
// Partial vectors are kept in a binary scale: the stored vector of a configuration times
// 2^(-kScaleExponent x its scale count) is the true one. A configuration whose largest entry falls below
// kScaleThreshold is multiplied up, so deep trees never underflow.
#include <cstdint>
#include <vector>

namespace kest {

constexpr int kScaleExponent = 256;
constexpr double kScaleThreshold = 0x1p-256;
constexpr double kScaleFactor = 0x1p256;
// A configuration whose vector sums below this in a category counts as underflowing.
constexpr double kUnderflowSum = 2.5e-307;

// One neighbour's side of a node's computation: its transition matrices and partial vectors.
struct TKernelSide {
  // NoOfRates matrices of S x S, [r][i][j] row-major, contiguous.
  const double* P = nullptr;
  // The partial vector of configuration c in category r starts at Vectors + c x ConfigStride + r x RateStride
  // (RateStride 0 where all categories share one vector: the code vectors of a leaf).
  const double* Vectors = nullptr;
  int64_t ConfigStride = 0;
  int64_t RateStride = 0;
  // Highest configuration number (vectors 0..Count exist).
  int32_t Count = 0;
  // Scale count per configuration; null when all are 0.
  const int32_t* Scale = nullptr;
  // Configuration number of each site (index 1..sites).
  const int32_t* Config = nullptr;
  // The lowest configuration the task refers to, where that is not 0 (a block of patterns).
  int32_t Lo = 0;
  // What PrepareSide made of this side for many tasks, or null (each task makes its own).
  const double* PT = nullptr;
  const double* Codes = nullptr;
};

// The output vectors of a node for configurations First..Last, laid out [config][rate][state].
struct TKernelOut {
  double* Vectors = nullptr;
  int32_t* Scale = nullptr;
};

// The configurations First..Last of a node, for S states and R rate categories; Site holds the first site
// of each configuration.
struct TConfigRange {
  int32_t S = 4;
  int32_t R = 1;
  int32_t First = 1;
  int32_t Last = 0;
  const int32_t* Site = nullptr;
};

// L1 of an internal node: Out(c, r)[k] = (P1[r] x V1(c1, r))[k] x (P2[r] x V2(c2, r))[k], where s is the
// first site of configuration c and c1, c2 the children's configurations at s.
struct TL1Task : TConfigRange {
  TKernelSide D1, D2;
  TKernelOut Out;
  // With one site in the data an underflowing vector takes the sums of the two sides instead.
  bool SingleSite = false;
};

// L0 of a node v with parent a and sibling w: Out(c, r)[e] = sum over u of Pv[r][e][u] x L0a(p, r)[u] x
// (Pw[r] x L1w(q, r))[u], where p is the parent's L0 and q the sibling's L1 configuration at the first site.
struct TL0Task : TConfigRange {
  // The node's own matrices.
  const double* Pv = nullptr;
  // The parent's L0 vectors (its P unused) and the sibling's L1 side.
  TKernelSide Parent, Sibling;
  TKernelOut Out;
  bool SingleSite = false;
};

// Probes of a branch in the model's eigen space: Out[p x OutStride + i] = sum over j < N of Coef[i x N + j] x
// Exp[p x N + j] for patterns i = First..Last and probes p < Probes, where Coef holds both sides'
// conditionals projected on the eigenvectors (N = categories x states) and Exp the exponentials of the
// eigenvalues at each probe's length. Each probe's sum is the same as on its own: probes at lengths known
// together share one read of the coefficients.
struct TBranchTask {
  int32_t N = 4;
  int32_t First = 0;
  int32_t Last = -1;
  int32_t Probes = 1;
  int64_t OutStride = 0;
  const double* Coef = nullptr;
  const double* Exp = nullptr;
  double* Out = nullptr;
};

// The coefficients of a branch probe for patterns First..Last: with u = Freq x Sibling(cw, r) x Upper(c0, r)
// (no upper factor without Upper), Coef(i, r) := (VT^T-product: sum over j of u[j] x V[j][k]) x Lower(c1,
// r)[k] in eigen coordinates, or u itself when V is null. c1, cw, c0 are the configurations of the site that
// starts the pattern; Scale[i] the sum of the three sides' scale counts. Tables are [config][r][k].
struct TBranchPrepTask : TConfigRange {
  const double* Freq = nullptr;
  // Row-major eigenvectors (null: no eigen space).
  const double* V = nullptr;
  const double* Sibling = nullptr;
  const int32_t* SiblingConfig = nullptr;
  const int32_t* SiblingScale = nullptr;
  const double* Lower = nullptr;
  const int32_t* LowerConfig = nullptr;
  const int32_t* LowerScale = nullptr;
  // The parent's L0 vectors (null at the root).
  const double* Upper = nullptr;
  int64_t UpperConfigStride = 0;
  int64_t UpperRateStride = 0;
  const int32_t* UpperConfig = nullptr;
  const int32_t* UpperScale = nullptr;
  double* Coef = nullptr;
  int32_t* Scale = nullptr;
};

// Out[(c R + r) S + k] := sum over l of M_r[k][l] x In(c, r)[l] for configurations c = First..Last, where
// In(c, r) starts at In + c x InConfigStride + r x InRateStride and M_r at M + r x MStride (row-major;
// MStride S x S, or 0 for one matrix shared by all categories). The two sides of a branch pass through it
// once per branch step.
struct TTransformTask {
  int32_t S = 4;
  int32_t R = 1;
  int32_t First = 0;
  int32_t Last = -1;
  const double* M = nullptr;
  int64_t MStride = 0;
  const double* In = nullptr;
  int64_t InConfigStride = 0;
  int64_t InRateStride = 0;
  double* Out = nullptr;
};

// Returns false when some configuration's vector sums below kUnderflowSum in some category.
using TL1Kernel = bool (*)(const TL1Task& Task);
using TL0Kernel = void (*)(const TL0Task& Task);
using TBranchKernel = void (*)(const TBranchTask& Task);
using TBranchPrepKernel = void (*)(const TBranchPrepTask& Task);
using TTransformKernel = void (*)(const TTransformTask& Task);
// Y[i] := ln X[i] for i < n, within an ulp of the library's log.
using TLogKernel = void (*)(const double* X, double* Y, int32_t n);

// The log-likelihood terms of N patterns without an invariant class or site weights: for pattern j with
// x = Sum[j] x Factor a positive normal number, Lanes[j mod 4] += (ln x - Scale[j] kScaleExponent ln 2) x
// Count[j], and General[j] := 0; the others get General[j] := 1 (their terms are the caller's) and may leave
// their group of four to the caller as well. The terms of a lane are summed in an order fixed by the task
// alone (patterns seen once through the logarithm of their product).
struct TLogTermsTask {
  const double* Sum = nullptr;
  double Factor = 1;
  const int32_t* Scale = nullptr;
  const int32_t* Count = nullptr;
  int32_t N = 0;
  double* Lanes = nullptr;
  uint8_t* General = nullptr;
};
using TLogTermsKernel = void (*)(const TLogTermsTask& Task);

// The site sums of N patterns at one node, from pattern First: with c1 and c0 the configurations of the
// pattern's first site Site[First + j] on the lower side (the node's L1) and the upper side (its L0; none
// when Upper.Vectors is null), Sum[j] := sum over r, k of Freq[k] x Lower(c1, r)[k] x Upper(c0, r)[k] and
// Scale[j] := the sides' scale counts added.
struct TNodeSumsTask {
  int32_t S = 4;
  int32_t R = 1;
  int32_t First = 1;
  int32_t N = 0;
  const int32_t* Site = nullptr;
  const double* Freq = nullptr;
  TKernelSide Lower, Upper;
  double* Sum = nullptr;
  int32_t* Scale = nullptr;
};
using TNodeSumsKernel = void (*)(const TNodeSumsTask& Task);

struct TLikelihoodKernels {
  const char* Name;
  TL1Kernel L1;
  TL0Kernel L0;
  TBranchKernel Branch;
  TBranchPrepKernel BranchPrep;
  TLogKernel Log;
  TTransformKernel Transform;
  TLogTermsKernel LogTerms;
  TNodeSumsKernel NodeSums;
};

// What the vectorised kernels make of a side before its configurations, for a caller that hands one side to
// many tasks: its matrices transposed (PT) and, for a leaf's codes, every code's products (Codes, empty for
// other sides).
void PrepareSide(const TKernelSide& Side, int32_t R, int32_t S, std::vector<double>& PT,
                 std::vector<double>& Codes);

const TLikelihoodKernels& ScalarLikelihoodKernels();
// The AVX2/FMA kernels, or null when the processor lacks them.
const TLikelihoodKernels* Avx2LikelihoodKernels();
// The fastest kernels this processor runs, chosen once.
const TLikelihoodKernels& ActiveLikelihoodKernels();

}  // namespace kest
