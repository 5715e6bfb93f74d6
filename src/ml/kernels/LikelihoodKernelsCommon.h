#pragma once
// Steps that every kernel variant shares, so that their scaling and underflow decisions are the same.
#include <algorithm>
#include <cstdint>

#include "ml/kernels/LikelihoodKernels.h"

namespace kest::kernels {

constexpr double kLn2 = 0.69314718055994530941723212145818;
// Mantissas in [1, 2) a pattern-term lane multiplies before it takes their logarithm (the product stays far
// from overflow).
constexpr int32_t kLogTermsRun = 512;

inline const double* SideVector(const TKernelSide& side, int32_t c, int32_t r) {
  return side.Vectors + c * side.ConfigStride + r * side.RateStride;
}

inline int32_t SideScale(const TKernelSide& side, int32_t c) {
  return side.Scale ? side.Scale[c] : 0;
}

// y := P x for one S x S matrix, summed in column order.
inline void MatVec(const double* P, const double* x, int32_t S, double* y) {
  for (int32_t k = 0; k < S; ++k) {
    double sum = 0;
    for (int32_t l = 0; l < S; ++l) sum += P[k * S + l] * x[l];
    y[k] = sum;
  }
}

// Brings a configuration's n values up while their largest entry is below the threshold; returns the steps.
inline int32_t Rescale(double* out, int32_t n) {
  double m = 0;
  for (int32_t i = 0; i < n; ++i) m = std::max(m, out[i]);
  int32_t steps = 0;
  while (m > 0 && m < kScaleThreshold) {
    for (int32_t i = 0; i < n; ++i) out[i] *= kScaleFactor;
    m *= kScaleFactor;
    ++steps;
  }
  return steps;
}

inline double Sum(const double* v, int32_t S) {
  double sum = 0;
  for (int32_t k = 0; k < S; ++k) sum += v[k];
  return sum;
}

// The single-site replacement of an underflowing L0 vector: sum over u of (Pv[e][u] + up[u]) x w[u].
inline void SingleSiteL0(const double* Pv, const double* up, const double* w, int32_t S, double* out) {
  for (int32_t e = 0; e < S; ++e) {
    double sum = 0;
    for (int32_t u = 0; u < S; ++u) sum += (Pv[e * S + u] + up[u]) * w[u];
    out[e] = sum;
  }
}

// The configurations of pattern i on the three sides of a branch task; stores the pattern's scale count.
struct TBranchSides {
  int32_t Lower, Sibling, Upper;
};
inline TBranchSides BranchSidesAt(const TBranchPrepTask& t, int32_t i) {
  const int32_t s = t.Site[i];
  const TBranchSides c{t.LowerConfig[s], t.SiblingConfig[s], t.Upper ? t.UpperConfig[s] : 0};
  t.Scale[i] = (t.LowerScale ? t.LowerScale[c.Lower] : 0) + (t.SiblingScale ? t.SiblingScale[c.Sibling] : 0) +
               (t.Upper && t.UpperScale ? t.UpperScale[c.Upper] : 0);
  return c;
}

}  // namespace kest::kernels
