// The reference kernels: plain loops in the order of the formulas.
#include <cmath>
#include <vector>

#include "ml/kernels/LikelihoodKernels.h"
#include "ml/kernels/LikelihoodKernelsCommon.h"

namespace kest {

namespace {

using namespace kernels;

// Multiplies P x of the two children entry by entry for the configurations First..Last, both ends
// included. The factors a and b are kept for the whole set of rates, because out is overwritten
// with the product and the fallback still needs them. The result is false as soon as one rate sums
// below kUnderflowSum, even if SingleSite has put a replacement in its place.
bool ScalarL1(const TL1Task& t) {
  const int32_t S = t.S, R = t.R;
  std::vector<double> a(static_cast<size_t>(R * S)), b(static_cast<size_t>(R * S));
  bool ok = true;
  for (int32_t j = t.First; j <= t.Last; ++j) {
    const int32_t s = t.Site[j];
    const int32_t c1 = t.D1.Config[s], c2 = t.D2.Config[s];
    double* out = t.Out.Vectors + static_cast<int64_t>(j) * R * S;
    for (int32_t r = 0; r < R; ++r) {
      MatVec(t.D1.P + r * S * S, SideVector(t.D1, c1, r), S, &a[static_cast<size_t>(r * S)]);
      MatVec(t.D2.P + r * S * S, SideVector(t.D2, c2, r), S, &b[static_cast<size_t>(r * S)]);
      for (int32_t k = 0; k < S; ++k)
        out[r * S + k] = a[static_cast<size_t>(r * S + k)] * b[static_cast<size_t>(r * S + k)];
    }
    // The children's counts add up because their factors multiply. Rescale takes the R * S values
    // as one block, so a configuration has a single count and its rates keep their proportions.
    const int32_t scale = SideScale(t.D1, c1) + SideScale(t.D2, c2) + Rescale(out, R * S);
    for (int32_t r = 0; r < R; ++r) {
      if (Sum(out + r * S, S) >= kUnderflowSum) continue;
      ok = false;
      if (t.SingleSite)
        for (int32_t k = 0; k < S; ++k)
          out[r * S + k] = a[static_cast<size_t>(r * S + k)] + b[static_cast<size_t>(r * S + k)];
    }
    t.Out.Scale[j] = scale;
  }
  return ok;
}

// Multiplies the parent's vector by P x of the sibling, entry by entry, and sends the product z
// through Pv. The scratch vectors w and z hold one rate at a time.
void ScalarL0(const TL0Task& t) {
  const int32_t S = t.S, R = t.R;
  std::vector<double> w(static_cast<size_t>(S)), z(static_cast<size_t>(S));
  for (int32_t c = t.First; c <= t.Last; ++c) {
    const int32_t s = t.Site[c];
    const int32_t p = t.Parent.Config[s], q = t.Sibling.Config[s];
    double* out = t.Out.Vectors + static_cast<int64_t>(c) * R * S;
    for (int32_t r = 0; r < R; ++r) {
      const double* up = SideVector(t.Parent, p, r);
      MatVec(t.Sibling.P + r * S * S, SideVector(t.Sibling, q, r), S, w.data());
      for (int32_t u = 0; u < S; ++u) z[static_cast<size_t>(u)] = up[u] * w[static_cast<size_t>(u)];
      MatVec(t.Pv + r * S * S, z.data(), S, out + r * S);
    }
    const int32_t scale = SideScale(t.Parent, p) + SideScale(t.Sibling, q) + Rescale(out, R * S);
    if (t.SingleSite)
      for (int32_t r = 0; r < R; ++r) {
        if (Sum(out + r * S, S) >= kUnderflowSum) continue;
        const double* up = SideVector(t.Parent, p, r);
        // The loop above left the last rate's values in w, so the vector for rate r has to be
        // computed again.
        MatVec(t.Sibling.P + r * S * S, SideVector(t.Sibling, q, r), S, w.data());
        SingleSiteL0(t.Pv + r * S * S, up, w.data(), S, out + r * S);
      }
    t.Out.Scale[c] = scale;
  }
}

void ScalarBranch(const TBranchTask& t) {
  for (int32_t i = t.First; i <= t.Last; ++i) {
    const double* c = t.Coef + static_cast<int64_t>(i) * t.N;
    for (int32_t p = 0; p < t.Probes; ++p) {
      const double* e = t.Exp + static_cast<int64_t>(p) * t.N;
      double sum = 0;
      for (int32_t j = 0; j < t.N; ++j) sum += c[j] * e[j];
      // Out is indexed by the absolute pattern i, not by its distance from First, so calls on
      // disjoint ranges fill disjoint entries of a probe.
      t.Out[p * t.OutStride + i] = sum;
    }
  }
}

// The input strides are free, while the output is packed at (c * R + r) * S. An input stride of 0
// makes the rates or configurations read the same vector.
void ScalarTransform(const TTransformTask& t) {
  const int32_t S = t.S, R = t.R;
  for (int32_t c = t.First; c <= t.Last; ++c)
    for (int32_t r = 0; r < R; ++r)
      MatVec(t.M + r * t.MStride, t.In + c * t.InConfigStride + r * t.InRateStride, S,
             t.Out + (static_cast<int64_t>(c) * R + r) * S);
}

void ScalarLog(const double* x, double* y, int32_t n) {
  for (int32_t i = 0; i < n; ++i) y[i] = std::log(x[i]);
}

// As the vectorised kernel: a pattern seen once multiplies its mantissa into its lane's product and adds its
// binary exponent; the product's logarithm is taken once per lane.
void ScalarLogTerms(const TLogTermsTask& t) {
  double product[4] = {1, 1, 1, 1}, binary[4] = {0, 0, 0, 0};
  int32_t run[4] = {0, 0, 0, 0};
  // Turns a lane's product and exponent into one logarithm and resets them, so that the next run
  // starts from 1.
  auto flush = [&](int32_t l) {
    t.Lanes[l] += binary[l] * kLn2 + std::log(product[l]);
    product[l] = 1;
    binary[l] = 0;
    run[l] = 0;
  };
  for (int32_t j = 0; j < t.N; ++j) {
    const double x = t.Sum[j] * t.Factor;
    // True for zero, negative, subnormal, infinite and NaN values, since NaN fails both
    // comparisons. Such a pattern adds nothing to Lanes, and the logarithms below see normal
    // positive numbers only.
    t.General[j] = !(x >= 0x1p-1022 && x <= 0x1.fffffffffffffp+1023);
    if (t.General[j]) continue;
    const double steps = static_cast<double>(t.Scale[j]) * kScaleExponent;
    if (t.Count[j] != 1) {
      t.Lanes[j & 3] += (std::log(x) - steps * kLn2) * t.Count[j];
      continue;
    }
    int e = 0;
    // frexp returns a mantissa in [0.5, 1); doubling it moves one out of the exponent. For x = 12
    // it gives 0.75 and e = 4, hence m = 1.5 and exponent 3.
    const double m = 2 * std::frexp(x, &e);
    product[j & 3] *= m;
    binary[j & 3] += (e - 1) - steps;
    if (++run[j & 3] == kLogTermsRun) flush(j & 3);
  }
  // A lane whose last run stayed short of kLogTermsRun still holds terms to add.
  for (int32_t l = 0; l < 4; ++l)
    if (run[l] > 0) flush(l);
}

// Site is read at First + j, but Sum and Scale are filled from 0. Without an upper side the sum is
// Freq times the lower vector, and the upper count is taken as 0.
void ScalarNodeSums(const TNodeSumsTask& t) {
  const int32_t S = t.S, R = t.R;
  const bool upper = t.Upper.Vectors != nullptr;
  for (int32_t j = 0; j < t.N; ++j) {
    const int32_t s = t.Site[t.First + j];
    const int32_t c1 = t.Lower.Config[s], c0 = upper ? t.Upper.Config[s] : 0;
    double sum = 0;
    for (int32_t r = 0; r < R; ++r) {
      const double* x = SideVector(t.Lower, c1, r);
      if (upper) {
        const double* y = SideVector(t.Upper, c0, r);
        for (int32_t k = 0; k < S; ++k) sum += t.Freq[k] * y[k] * x[k];
      } else {
        for (int32_t k = 0; k < S; ++k) sum += t.Freq[k] * x[k];
      }
    }
    t.Sum[j] = sum;
    t.Scale[j] = SideScale(t.Lower, c1) + (upper ? SideScale(t.Upper, c0) : 0);
  }
}

}  // namespace

// Fills R * S coefficients per pattern. S may not exceed 64, the size of the scratch vector u.
void ScalarBranchPrep(const TBranchPrepTask& t) {
  const int32_t S = t.S, R = t.R, N = R * S;
  double u[64];
  for (int32_t i = t.First; i <= t.Last; ++i) {
    const TBranchSides c = BranchSidesAt(t, i);
    const int32_t c1 = c.Lower, cw = c.Sibling, c0 = c.Upper;
    double* coef = t.Coef + static_cast<int64_t>(i) * N;
    for (int32_t r = 0; r < R; ++r) {
      const double* side = t.Sibling + static_cast<int64_t>(cw) * N + r * S;
      const double* top = t.Upper ? t.Upper + c0 * t.UpperConfigStride + r * t.UpperRateStride : nullptr;
      double* out = coef + r * S;
      for (int32_t k = 0; k < S; ++k) u[k] = t.Freq[k] * side[k] * (top ? top[k] : 1.0);
      // Without V the coefficients are u itself, and the lower vectors are not read.
      if (!t.V) {
        for (int32_t k = 0; k < S; ++k) out[k] = u[k];
        continue;
      }
      const double* lower = t.Lower + static_cast<int64_t>(c1) * N + r * S;
      for (int32_t k = 0; k < S; ++k) {
        double a = 0;
        // u multiplies V from the left, so j runs down column k; MatVec would sum along a row
        // instead.
        for (int32_t j = 0; j < S; ++j) a += u[j] * t.V[j * S + k];
        out[k] = a * lower[k];
      }
    }
  }
}

// The initialisers are positional, so their order has to follow the fields of TLikelihoodKernels.
const TLikelihoodKernels& ScalarLikelihoodKernels() {
  static const TLikelihoodKernels kernels{"scalar",        ScalarL1,         ScalarL0,
                                          ScalarBranch,    ScalarBranchPrep, ScalarLog,
                                          ScalarTransform, ScalarLogTerms,   ScalarNodeSums};
  return kernels;
}

// Chooses the table on the first call and keeps it afterwards; a null from Avx2LikelihoodKernels
// selects the scalar one.
const TLikelihoodKernels& ActiveLikelihoodKernels() {
  static const TLikelihoodKernels* const active = [] {
    const TLikelihoodKernels* avx2 = Avx2LikelihoodKernels();
    return avx2 ? avx2 : &ScalarLikelihoodKernels();
  }();
  return *active;
}

}  // namespace kest
