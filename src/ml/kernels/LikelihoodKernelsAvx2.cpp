// The AVX2/FMA kernels: one partial vector of four states is one register. Matrices are transposed so that
// a matrix-vector product is four multiply-adds of matrix columns by broadcast entries; a leaf's code
// vectors are multiplied out once per call (a table per code and category), so leaves cost one load.
#include <immintrin.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "ml/kernels/LikelihoodKernels.h"
#include "ml/kernels/LikelihoodKernelsCommon.h"

#define KEST_AVX2 __attribute__((target("avx2,fma")))

namespace kest {

namespace {

using namespace kernels;

// T[r][l][k] := P[r][k][l].
void Transpose(const double* P, int32_t R, int32_t S, std::vector<double>& T) {
  T.resize(static_cast<size_t>(R * S * S));
  for (int32_t r = 0; r < R; ++r)
    for (int32_t k = 0; k < S; ++k)
      for (int32_t l = 0; l < S; ++l) T[static_cast<size_t>((r * S + l) * S + k)] = P[(r * S + k) * S + l];
}

// For a side whose vectors all categories share (a leaf's codes): Tab[(c R + r) S + k] := (P[r] V(c))[k].
bool MakeCodeTable(const TKernelSide& side, int32_t R, int32_t S, std::vector<double>& Tab) {
  if (side.RateStride != 0 || side.Count > 64) return false;
  Tab.resize(static_cast<size_t>((side.Count + 1) * R * S));
  for (int32_t c = 0; c <= side.Count; ++c)
    for (int32_t r = 0; r < R; ++r)
      MatVec(side.P + r * S * S, SideVector(side, c, r), S, &Tab[static_cast<size_t>((c * R + r) * S)]);
  return true;
}

KEST_AVX2 inline __m256d MatVec4(const double* PT, const double* x) {
  __m256d y = _mm256_mul_pd(_mm256_loadu_pd(PT), _mm256_broadcast_sd(x));
  y = _mm256_fmadd_pd(_mm256_loadu_pd(PT + 4), _mm256_broadcast_sd(x + 1), y);
  y = _mm256_fmadd_pd(_mm256_loadu_pd(PT + 8), _mm256_broadcast_sd(x + 2), y);
  return _mm256_fmadd_pd(_mm256_loadu_pd(PT + 12), _mm256_broadcast_sd(x + 3), y);
}

// MatVec4 of a vector held in a register: its entries are spread across lanes without a trip through memory
// (a store read back at once as four broadcasts waits for the store).
KEST_AVX2 inline __m256d MatVec4Cols(__m256d c0, __m256d c1, __m256d c2, __m256d c3, __m256d x) {
  __m256d y = _mm256_mul_pd(c0, _mm256_permute4x64_pd(x, 0x00));
  y = _mm256_fmadd_pd(c1, _mm256_permute4x64_pd(x, 0x55), y);
  y = _mm256_fmadd_pd(c2, _mm256_permute4x64_pd(x, 0xaa), y);
  return _mm256_fmadd_pd(c3, _mm256_permute4x64_pd(x, 0xff), y);
}

KEST_AVX2 inline __m256d MatVec4Reg(const double* PT, __m256d x) {
  return MatVec4Cols(_mm256_loadu_pd(PT), _mm256_loadu_pd(PT + 4), _mm256_loadu_pd(PT + 8),
                     _mm256_loadu_pd(PT + 12), x);
}

// y := P x with the transposed P for a fixed S: all S / 4 sums stay in registers through one sweep over x
// (each sum in the same order as the general loop below), so one broadcast serves every row block.
template <int32_t S>
KEST_AVX2 inline void MatVecFixed(const double* PT, const double* x, double* y) {
  constexpr int32_t B = S / 4;
  __m256d acc[B];
  const __m256d x0 = _mm256_broadcast_sd(x);
#pragma GCC unroll 16
  for (int32_t b = 0; b < B; ++b) acc[b] = _mm256_mul_pd(_mm256_loadu_pd(PT + 4 * b), x0);
  for (int32_t l = 1; l < S; ++l) {
    const __m256d xl = _mm256_broadcast_sd(x + l);
#pragma GCC unroll 16
    for (int32_t b = 0; b < B; ++b) acc[b] = _mm256_fmadd_pd(_mm256_loadu_pd(PT + l * S + 4 * b), xl, acc[b]);
  }
#pragma GCC unroll 16
  for (int32_t b = 0; b < B; ++b) _mm256_storeu_pd(y + 4 * b, acc[b]);
}

// y := P x with the transposed P, S a multiple of 4.
KEST_AVX2 inline void MatVecN(const double* PT, const double* x, int32_t S, double* y) {
  if (S == 20) return MatVecFixed<20>(PT, x, y);
  for (int32_t kb = 0; kb < S; kb += 4) {
    __m256d acc = _mm256_mul_pd(_mm256_loadu_pd(PT + kb), _mm256_broadcast_sd(x));
    for (int32_t l = 1; l < S; ++l)
      acc = _mm256_fmadd_pd(_mm256_loadu_pd(PT + l * S + kb), _mm256_broadcast_sd(x + l), acc);
    _mm256_storeu_pd(y + kb, acc);
  }
}

KEST_AVX2 inline double HMax(__m256d v) {
  __m128d lo = _mm_max_pd(_mm256_castpd256_pd128(v), _mm256_extractf128_pd(v, 1));
  return _mm_cvtsd_f64(_mm_max_sd(lo, _mm_unpackhi_pd(lo, lo)));
}

// True when every one of the S values is below the underflow sum, so that their sum must be looked at.
KEST_AVX2 inline bool AllBelowUnderflow(const double* v, int32_t S) {
  const __m256d t = _mm256_set1_pd(kUnderflowSum);
  for (int32_t kb = 0; kb < S; kb += 4)
    if (_mm256_movemask_pd(_mm256_cmp_pd(_mm256_loadu_pd(v + kb), t, _CMP_GE_OQ)) != 0) return false;
  return true;
}

// A side's products for all its configurations, when it has fewer configurations than the caller computes:
// each is then multiplied once instead of at every configuration that refers to it (the sums of MatVec4 and
// MatVecN, so the numbers are those of the products taken on the fly).
KEST_AVX2 bool MakeProductTable(const TKernelSide& side, const double* PT, int32_t R, int32_t S, int32_t Uses,
                                std::unique_ptr<double[]>& Tab) {
  if (side.Count - side.Lo + int64_t{1} > int64_t{3} * Uses / 4) return false;
  Tab.reset(new double[static_cast<size_t>(side.Count - side.Lo + 1) * R * S]);
  for (int32_t c = side.Lo; c <= side.Count; ++c)
    for (int32_t r = 0; r < R; ++r) {
      double* y = &Tab[static_cast<size_t>(((c - side.Lo) * R + r) * S)];
      if (S == 4)
        _mm256_storeu_pd(y, MatVec4(PT + r * 16, SideVector(side, c, r)));
      else
        MatVecN(PT + r * S * S, SideVector(side, c, r), S, y);
    }
  return true;
}

// One side of an L1 or L0 computation over Uses configurations: its vector times its matrix, from a table
// (a leaf's codes, or the products of a side with fewer configurations) where it has one.
struct TSideProduct {
  const TKernelSide& Side;
  std::vector<double> OwnPT, Codes;
  const double* PT;
  std::unique_ptr<double[]> Products;
  // Tab[((c - Lo) R + r) S + k]: the product of configuration c in category r, or null.
  const double* Tab = nullptr;
  int32_t Lo = 0;
  bool HasCodes;
  TSideProduct(const TKernelSide& side, int32_t R, int32_t S, int32_t Uses) : Side(side), PT(side.PT) {
    if (!PT) {
      Transpose(side.P, R, S, OwnPT);
      PT = OwnPT.data();
    }
    if (side.Codes) {
      Tab = side.Codes;
    } else if (!side.PT && MakeCodeTable(side, R, S, Codes)) {
      Tab = Codes.data();
    } else if (MakeProductTable(side, PT, R, S, Uses, Products)) {
      Tab = Products.get();
      Lo = side.Lo;
    }
    HasCodes = Tab != nullptr;
  }
};

}  // namespace

void PrepareSide(const TKernelSide& Side, int32_t R, int32_t S, std::vector<double>& PT,
                 std::vector<double>& Codes) {
  Transpose(Side.P, R, S, PT);
  if (!MakeCodeTable(Side, R, S, Codes)) Codes.clear();
}

namespace {

KEST_AVX2 inline __m256d Product4(const TSideProduct& p, int32_t c, int32_t r, int32_t R) {
  if (p.HasCodes) return _mm256_loadu_pd(p.Tab + ((c - p.Lo) * R + r) * 4);
  return MatVec4(p.PT + r * 16, SideVector(p.Side, c, r));
}

KEST_AVX2 inline void ProductN(const TSideProduct& p, int32_t c, int32_t r, int32_t R, int32_t S, double* y) {
  if (p.HasCodes) {
    const double* src = p.Tab + ((c - p.Lo) * R + r) * S;
    for (int32_t k = 0; k < S; ++k) y[k] = src[k];
  } else {
    MatVecN(p.PT + r * S * S, SideVector(p.Side, c, r), S, y);
  }
}

// Configurations this far ahead have their children's vectors fetched while the present one is computed:
// the children's configurations are scattered, and waiting for their vectors costs more than the arithmetic.
constexpr int32_t kAhead = 8;

KEST_AVX2 inline void Prefetch(const double* v, int64_t bytes) {
  for (int64_t b = 0; b < bytes; b += 64) _mm_prefetch(reinterpret_cast<const char*>(v) + b, _MM_HINT_T0);
}

// The four-state L1 of many sites, each side from its code table (Codes) or its vectors, with every loop
// constant kept out of the loop; the same numbers as the general loop below.
template <bool Codes1, bool Codes2>
KEST_AVX2 bool Avx2L1Four(const TL1Task& t, const TSideProduct& p1, const TSideProduct& p2) {
  const int32_t R = t.R;
  const int32_t* site = t.Site;
  const TKernelSide &d1 = t.D1, &d2 = t.D2;
  const int32_t *cfg1 = d1.Config, *cfg2 = d2.Config;
  const double* tab1 = Codes1 ? p1.Tab : p1.PT;
  const double* tab2 = Codes2 ? p2.Tab : p2.PT;
  const int32_t lo1 = p1.Lo, lo2 = p2.Lo;
  const int64_t bytes = static_cast<int64_t>(R) * 4 * 8;
  const __m256d underflow = _mm256_set1_pd(kUnderflowSum);
  bool ok = true;
  for (int32_t j = t.First; j <= t.Last; ++j) {
    if (j + kAhead <= t.Last) {
      const int32_t s = site[j + kAhead];
      if (!Codes1) Prefetch(d1.Vectors + cfg1[s] * d1.ConfigStride, bytes);
      if (!Codes2) Prefetch(d2.Vectors + cfg2[s] * d2.ConfigStride, bytes);
    }
    const int32_t s = site[j];
    const int32_t c1 = cfg1[s], c2 = cfg2[s];
    double* out = t.Out.Vectors + static_cast<int64_t>(j) * R * 4;
    __m256d vmax = _mm256_setzero_pd();
    // Scaling only raises values, so a category with some entry at the underflow sum keeps it after scaling:
    // the look at the sums is needed only where a whole category lies below it.
    bool someBelow = false;
    for (int32_t r = 0; r < R; ++r) {
      const __m256d av = Codes1
                             ? _mm256_loadu_pd(tab1 + ((c1 - lo1) * R + r) * 4)
                             : MatVec4(tab1 + r * 16, d1.Vectors + c1 * d1.ConfigStride + r * d1.RateStride);
      const __m256d bv = Codes2
                             ? _mm256_loadu_pd(tab2 + ((c2 - lo2) * R + r) * 4)
                             : MatVec4(tab2 + r * 16, d2.Vectors + c2 * d2.ConfigStride + r * d2.RateStride);
      const __m256d o = _mm256_mul_pd(av, bv);
      _mm256_storeu_pd(out + r * 4, o);
      vmax = _mm256_max_pd(vmax, o);
      someBelow |= _mm256_movemask_pd(_mm256_cmp_pd(o, underflow, _CMP_GE_OQ)) == 0;
    }
    int32_t scale = SideScale(d1, c1) + SideScale(d2, c2);
    if (HMax(vmax) < kScaleThreshold) scale += Rescale(out, R * 4);
    if (someBelow)
      for (int32_t r = 0; r < R; ++r)
        if (AllBelowUnderflow(out + r * 4, 4) && !(Sum(out + r * 4, 4) >= kUnderflowSum)) ok = false;
    t.Out.Scale[j] = scale;
  }
  return ok;
}

KEST_AVX2 bool Avx2L1(const TL1Task& t) {
  const int32_t S = t.S, R = t.R;
  if (S % 4 != 0) return ScalarLikelihoodKernels().L1(t);
  const int32_t uses = t.Last - t.First + 1;
  const TSideProduct p1(t.D1, R, S, uses), p2(t.D2, R, S, uses);
  if (S == 4 && !t.SingleSite) {
    if (p1.HasCodes)
      return p2.HasCodes ? Avx2L1Four<true, true>(t, p1, p2) : Avx2L1Four<true, false>(t, p1, p2);
    return p2.HasCodes ? Avx2L1Four<false, true>(t, p1, p2) : Avx2L1Four<false, false>(t, p1, p2);
  }
  std::vector<double> a(static_cast<size_t>(R * S)), b(static_cast<size_t>(R * S));
  bool ok = true;
  for (int32_t j = t.First; j <= t.Last; ++j) {
    const int32_t s = t.Site[j];
    const int32_t c1 = t.D1.Config[s], c2 = t.D2.Config[s];
    double* out = t.Out.Vectors + static_cast<int64_t>(j) * R * S;
    __m256d vmax = _mm256_setzero_pd();
    if (S == 4) {
      for (int32_t r = 0; r < R; ++r) {
        const __m256d av = Product4(p1, c1, r, R), bv = Product4(p2, c2, r, R);
        const __m256d o = _mm256_mul_pd(av, bv);
        _mm256_storeu_pd(out + r * 4, o);
        vmax = _mm256_max_pd(vmax, o);
        if (t.SingleSite) {
          _mm256_storeu_pd(&a[static_cast<size_t>(r * 4)], av);
          _mm256_storeu_pd(&b[static_cast<size_t>(r * 4)], bv);
        }
      }
    } else {
      for (int32_t r = 0; r < R; ++r) {
        double* ar = &a[static_cast<size_t>(r * S)];
        double* br = &b[static_cast<size_t>(r * S)];
        ProductN(p1, c1, r, R, S, ar);
        ProductN(p2, c2, r, R, S, br);
        for (int32_t kb = 0; kb < S; kb += 4) {
          const __m256d o = _mm256_mul_pd(_mm256_loadu_pd(ar + kb), _mm256_loadu_pd(br + kb));
          _mm256_storeu_pd(out + r * S + kb, o);
          vmax = _mm256_max_pd(vmax, o);
        }
      }
    }
    int32_t scale = SideScale(t.D1, c1) + SideScale(t.D2, c2);
    if (HMax(vmax) < kScaleThreshold) scale += Rescale(out, R * S);
    for (int32_t r = 0; r < R; ++r) {
      if (!AllBelowUnderflow(out + r * S, S) || Sum(out + r * S, S) >= kUnderflowSum) continue;
      ok = false;
      if (t.SingleSite)
        for (int32_t k = 0; k < S; ++k)
          out[r * S + k] = a[static_cast<size_t>(r * S + k)] + b[static_cast<size_t>(r * S + k)];
    }
    t.Out.Scale[j] = scale;
  }
  return ok;
}

KEST_AVX2 void Avx2L0(const TL0Task& t) {
  const int32_t S = t.S, R = t.R;
  if (S % 4 != 0) return ScalarLikelihoodKernels().L0(t);
  const TSideProduct sib(t.Sibling, R, S, t.Last - t.First + 1);
  std::vector<double> PvT;
  Transpose(t.Pv, R, S, PvT);
  std::vector<double> w(static_cast<size_t>(S)), z(static_cast<size_t>(S));
  for (int32_t c = t.First; c <= t.Last; ++c) {
    const int32_t s = t.Site[c];
    const int32_t p = t.Parent.Config[s], q = t.Sibling.Config[s];
    double* out = t.Out.Vectors + static_cast<int64_t>(c) * R * S;
    __m256d vmax = _mm256_setzero_pd();
    for (int32_t r = 0; r < R; ++r) {
      const double* up = SideVector(t.Parent, p, r);
      if (S == 4) {
        const __m256d zv = _mm256_mul_pd(_mm256_loadu_pd(up), Product4(sib, q, r, R));
        const __m256d o = MatVec4Reg(&PvT[static_cast<size_t>(r * 16)], zv);
        _mm256_storeu_pd(out + r * 4, o);
        vmax = _mm256_max_pd(vmax, o);
      } else {
        ProductN(sib, q, r, R, S, w.data());
        for (int32_t kb = 0; kb < S; kb += 4)
          _mm256_storeu_pd(z.data() + kb,
                           _mm256_mul_pd(_mm256_loadu_pd(up + kb), _mm256_loadu_pd(w.data() + kb)));
        MatVecN(&PvT[static_cast<size_t>(r * S * S)], z.data(), S, out + r * S);
        for (int32_t kb = 0; kb < S; kb += 4) vmax = _mm256_max_pd(vmax, _mm256_loadu_pd(out + r * S + kb));
      }
    }
    int32_t scale = SideScale(t.Parent, p) + SideScale(t.Sibling, q);
    if (HMax(vmax) < kScaleThreshold) scale += Rescale(out, R * S);
    if (t.SingleSite)
      for (int32_t r = 0; r < R; ++r) {
        if (!AllBelowUnderflow(out + r * S, S) || Sum(out + r * S, S) >= kUnderflowSum) continue;
        MatVec(t.Sibling.P + r * S * S, SideVector(t.Sibling, q, r), S, w.data());
        SingleSiteL0(t.Pv + r * S * S, SideVector(t.Parent, p, r), w.data(), S, out + r * S);
      }
    t.Out.Scale[c] = scale;
  }
}

// Four products at a time; the order of the additions is fixed by N alone, so every thread gives the same
// sum.
KEST_AVX2 void Avx2Branch(const TBranchTask& t) {
  if (t.N % 4 != 0 || t.Probes > 4) return ScalarLikelihoodKernels().Branch(t);
  const int32_t N = t.N;
  int32_t i = t.First;
  // Four patterns at a time share each load of the exponentials, and their four sums are reduced together:
  // the halves are added first and then the neighbours, ((x0 + x2) + (x1 + x3)) as for one pattern below.
  for (; i + 3 <= t.Last; i += 4) {
    const double* c = t.Coef + static_cast<int64_t>(i) * N;
    for (int32_t p = 0; p < t.Probes; ++p) {
      const double* e = t.Exp + p * N;
      const __m256d e0 = _mm256_loadu_pd(e);
      __m256d a0 = _mm256_mul_pd(_mm256_loadu_pd(c), e0), a1 = _mm256_mul_pd(_mm256_loadu_pd(c + N), e0),
              a2 = _mm256_mul_pd(_mm256_loadu_pd(c + 2 * N), e0),
              a3 = _mm256_mul_pd(_mm256_loadu_pd(c + 3 * N), e0);
      for (int32_t j = 4; j < N; j += 4) {
        const __m256d ej = _mm256_loadu_pd(e + j);
        a0 = _mm256_fmadd_pd(_mm256_loadu_pd(c + j), ej, a0);
        a1 = _mm256_fmadd_pd(_mm256_loadu_pd(c + N + j), ej, a1);
        a2 = _mm256_fmadd_pd(_mm256_loadu_pd(c + 2 * N + j), ej, a2);
        a3 = _mm256_fmadd_pd(_mm256_loadu_pd(c + 3 * N + j), ej, a3);
      }
      const __m256d s02 =
          _mm256_add_pd(_mm256_permute2f128_pd(a0, a2, 0x20), _mm256_permute2f128_pd(a0, a2, 0x31));
      const __m256d s13 =
          _mm256_add_pd(_mm256_permute2f128_pd(a1, a3, 0x20), _mm256_permute2f128_pd(a1, a3, 0x31));
      _mm256_storeu_pd(t.Out + p * t.OutStride + i, _mm256_hadd_pd(s02, s13));
    }
  }
  for (; i <= t.Last; ++i) {
    const double* c = t.Coef + static_cast<int64_t>(i) * t.N;
    __m256d acc[4];
    const __m256d c0 = _mm256_loadu_pd(c);
    for (int32_t p = 0; p < t.Probes; ++p) acc[p] = _mm256_mul_pd(c0, _mm256_loadu_pd(t.Exp + p * t.N));
    for (int32_t j = 4; j < t.N; j += 4) {
      const __m256d cj = _mm256_loadu_pd(c + j);
      for (int32_t p = 0; p < t.Probes; ++p)
        acc[p] = _mm256_fmadd_pd(cj, _mm256_loadu_pd(t.Exp + p * t.N + j), acc[p]);
    }
    for (int32_t p = 0; p < t.Probes; ++p) {
      const __m128d h = _mm_add_pd(_mm256_castpd256_pd128(acc[p]), _mm256_extractf128_pd(acc[p], 1));
      t.Out[p * t.OutStride + i] = _mm_cvtsd_f64(_mm_add_sd(h, _mm_unpackhi_pd(h, h)));
    }
  }
}

// Four logarithms at a time by the classical reduction x = 2^k (1 + f) with 1 + f in [sqrt(2)/2, sqrt(2)),
// ln(1 + f) = 2 atanh(f / (2 + f)) from its minimax series and k ln 2 in two parts. Only for lanes that are
// positive normal numbers (PositiveNormal4).
KEST_AVX2 inline __m256d Log4(__m256d v) {
  const __m256d one = _mm256_set1_pd(1.0), two = _mm256_set1_pd(2.0), half = _mm256_set1_pd(0.5);
  const __m256d sqrt2 = _mm256_set1_pd(1.41421356237309504880);
  const __m256d lg1 = _mm256_set1_pd(6.666666666666735130e-01),
                lg2 = _mm256_set1_pd(3.999999999940941908e-01);
  const __m256d lg3 = _mm256_set1_pd(2.857142874366239149e-01),
                lg4 = _mm256_set1_pd(2.222219843214978396e-01);
  const __m256d lg5 = _mm256_set1_pd(1.818357216161805012e-01),
                lg6 = _mm256_set1_pd(1.531383769920937332e-01);
  const __m256d lg7 = _mm256_set1_pd(1.479819860511658591e-01);
  const __m256d ln2hi = _mm256_set1_pd(6.93147180369123816490e-01);
  const __m256d ln2lo = _mm256_set1_pd(1.90821492927058770002e-10);
  const __m256i mantissa = _mm256_set1_epi64x(0x000fffffffffffffLL);
  const __m256i exponentOne = _mm256_set1_epi64x(0x3ff0000000000000LL);
  // 2^52 as a double: a small integer in its low mantissa bits converts by one subtraction.
  const __m256i magic = _mm256_set1_epi64x(0x4330000000000000LL);
  const __m256d magicBias = _mm256_set1_pd(0x1p52 + 1023.0);
  const __m256i bits = _mm256_castpd_si256(v);
  __m256d k =
      _mm256_sub_pd(_mm256_castsi256_pd(_mm256_or_si256(_mm256_srli_epi64(bits, 52), magic)), magicBias);
  __m256d m = _mm256_castsi256_pd(_mm256_or_si256(_mm256_and_si256(bits, mantissa), exponentOne));
  const __m256d big = _mm256_cmp_pd(m, sqrt2, _CMP_GE_OQ);
  m = _mm256_blendv_pd(m, _mm256_mul_pd(m, half), big);
  k = _mm256_add_pd(k, _mm256_and_pd(big, one));
  const __m256d f = _mm256_sub_pd(m, one);
  const __m256d s = _mm256_div_pd(f, _mm256_add_pd(two, f));
  const __m256d z = _mm256_mul_pd(s, s), w = _mm256_mul_pd(z, z);
  const __m256d t1 = _mm256_mul_pd(w, _mm256_fmadd_pd(w, _mm256_fmadd_pd(w, lg6, lg4), lg2));
  const __m256d t2 =
      _mm256_mul_pd(z, _mm256_fmadd_pd(w, _mm256_fmadd_pd(w, _mm256_fmadd_pd(w, lg7, lg5), lg3), lg1));
  const __m256d r = _mm256_add_pd(t2, t1);
  const __m256d hfsq = _mm256_mul_pd(half, _mm256_mul_pd(f, f));
  const __m256d inner = _mm256_fmadd_pd(s, _mm256_add_pd(hfsq, r), _mm256_mul_pd(k, ln2lo));
  return _mm256_sub_pd(_mm256_mul_pd(k, ln2hi), _mm256_sub_pd(_mm256_sub_pd(hfsq, inner), f));
}

KEST_AVX2 inline bool PositiveNormal4(__m256d v) {
  const __m256d lowest = _mm256_set1_pd(0x1p-1022), highest = _mm256_set1_pd(0x1.fffffffffffffp+1023);
  return _mm256_movemask_pd(_mm256_and_pd(_mm256_cmp_pd(v, lowest, _CMP_GE_OQ),
                                          _mm256_cmp_pd(v, highest, _CMP_LE_OQ))) == 0xf;
}

// Lanes that are not positive normal numbers go to the library.
KEST_AVX2 void Avx2Log(const double* x, double* y, int32_t n) {
  int32_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m256d v = _mm256_loadu_pd(x + i);
    if (!PositiveNormal4(v)) {
      for (int32_t j = i; j < i + 4; ++j) y[j] = std::log(x[j]);
      continue;
    }
    _mm256_storeu_pd(y + i, Log4(v));
  }
  for (; i < n; ++i) y[i] = std::log(x[i]);
}

constexpr uint8_t kGeneral4[4] = {1, 1, 1, 1};

// The pattern terms four patterns at a time. A pattern seen once adds its binary exponent (less the scale
// steps) and multiplies its mantissa in [1, 2) into its lane's product, so a lane takes one logarithm per
// call, not one per pattern; at most kLogTermsRun mantissas stay below 2^kLogTermsRun. Counted patterns
// take their own logarithm, added in the order of the patterns.
KEST_AVX2 void Avx2LogTerms(const TLogTermsTask& t) {
  __m256d acc = _mm256_loadu_pd(t.Lanes);
  const __m256d factor = _mm256_set1_pd(t.Factor), ln2 = _mm256_set1_pd(kLn2), one = _mm256_set1_pd(1.0);
  const __m256i exponent = _mm256_set1_epi32(kScaleExponent);
  const __m128i ones = _mm_set1_epi32(1);
  const __m256i mantissa = _mm256_set1_epi64x(0x000fffffffffffffLL);
  const __m256i exponentOne = _mm256_set1_epi64x(0x3ff0000000000000LL);
  const __m256i magic = _mm256_set1_epi64x(0x4330000000000000LL);
  const __m256d magicBias = _mm256_set1_pd(0x1p52 + 1023.0);
  __m256d product = one, binary = _mm256_setzero_pd();
  int32_t run = 0;
  int32_t i = 0;
  for (; i + 4 <= t.N; i += 4) {
    const __m256d x = _mm256_mul_pd(_mm256_loadu_pd(t.Sum + i), factor);
    if (!PositiveNormal4(x)) {
      std::memcpy(t.General + i, &kGeneral4, 4);
      continue;
    }
    const __m128i scale = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.Scale + i));
    const __m128i steps = _mm256_castsi256_si128(_mm256_mullo_epi32(_mm256_castsi128_si256(scale), exponent));
    const __m256d stepsD = _mm256_cvtepi32_pd(steps);
    const __m128i count = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.Count + i));
    const __m128i once32 = _mm_cmpeq_epi32(count, ones);
    const __m256i bits = _mm256_castpd_si256(x);
    const __m256d e =
        _mm256_sub_pd(_mm256_castsi256_pd(_mm256_or_si256(_mm256_srli_epi64(bits, 52), magic)), magicBias);
    const __m256d m = _mm256_castsi256_pd(_mm256_or_si256(_mm256_and_si256(bits, mantissa), exponentOne));
    if (_mm_movemask_epi8(once32) == 0xffff) {
      product = _mm256_mul_pd(product, m);
      binary = _mm256_add_pd(binary, _mm256_sub_pd(e, stepsD));
    } else {
      const __m256d once = _mm256_castsi256_pd(_mm256_cvtepi32_epi64(once32));
      product = _mm256_mul_pd(product, _mm256_blendv_pd(one, m, once));
      binary = _mm256_add_pd(binary, _mm256_and_pd(once, _mm256_sub_pd(e, stepsD)));
      const __m256d term = _mm256_mul_pd(_mm256_fnmadd_pd(stepsD, ln2, Log4(x)), _mm256_cvtepi32_pd(count));
      acc = _mm256_add_pd(acc, _mm256_andnot_pd(once, term));
    }
    std::memset(t.General + i, 0, 4);
    if (++run == kLogTermsRun) {
      acc = _mm256_add_pd(acc, _mm256_fmadd_pd(binary, ln2, Log4(product)));
      product = one;
      binary = _mm256_setzero_pd();
      run = 0;
    }
  }
  if (run > 0) acc = _mm256_add_pd(acc, _mm256_fmadd_pd(binary, ln2, Log4(product)));
  for (; i < t.N; ++i) t.General[i] = 1;
  _mm256_storeu_pd(t.Lanes, acc);
}

// Four sums in one register: lane l takes the four lanes of a[l] added.
KEST_AVX2 inline __m256d HorizontalSums4(__m256d a0, __m256d a1, __m256d a2, __m256d a3) {
  const __m256d h01 = _mm256_hadd_pd(a0, a1), h23 = _mm256_hadd_pd(a2, a3);
  return _mm256_add_pd(_mm256_permute2f128_pd(h01, h23, 0x20), _mm256_permute2f128_pd(h01, h23, 0x31));
}

// One pattern's vector of state terms (the categories added), to be summed across its lanes.
template <bool HasUpper>
KEST_AVX2 inline __m256d NodeTermsFour(const TNodeSumsTask& t, int32_t j, const __m256d freq,
                                       int32_t& scale) {
  const int32_t s = t.Site[t.First + j];
  const int32_t c1 = t.Lower.Config[s];
  const double* x = SideVector(t.Lower, c1, 0);
  scale = SideScale(t.Lower, c1);
  __m256d acc;
  if (HasUpper) {
    const int32_t c0 = t.Upper.Config[s];
    const double* y = SideVector(t.Upper, c0, 0);
    scale += SideScale(t.Upper, c0);
    acc = _mm256_mul_pd(_mm256_loadu_pd(x), _mm256_loadu_pd(y));
    for (int32_t r = 1; r < t.R; ++r)
      acc = _mm256_fmadd_pd(_mm256_loadu_pd(x + r * t.Lower.RateStride),
                            _mm256_loadu_pd(y + r * t.Upper.RateStride), acc);
  } else {
    acc = _mm256_loadu_pd(x);
    for (int32_t r = 1; r < t.R; ++r) acc = _mm256_add_pd(acc, _mm256_loadu_pd(x + r * t.Lower.RateStride));
  }
  return _mm256_mul_pd(acc, freq);
}

template <bool HasUpper>
KEST_AVX2 void Avx2NodeSumsFour(const TNodeSumsTask& t) {
  const __m256d freq = _mm256_loadu_pd(t.Freq);
  int32_t j = 0;
  for (; j + 4 <= t.N; j += 4) {
    const __m256d a0 = NodeTermsFour<HasUpper>(t, j, freq, t.Scale[j]);
    const __m256d a1 = NodeTermsFour<HasUpper>(t, j + 1, freq, t.Scale[j + 1]);
    const __m256d a2 = NodeTermsFour<HasUpper>(t, j + 2, freq, t.Scale[j + 2]);
    const __m256d a3 = NodeTermsFour<HasUpper>(t, j + 3, freq, t.Scale[j + 3]);
    _mm256_storeu_pd(t.Sum + j, HorizontalSums4(a0, a1, a2, a3));
  }
  for (; j < t.N; ++j) {
    const __m256d a = NodeTermsFour<HasUpper>(t, j, freq, t.Scale[j]);
    alignas(32) double lanes[4];
    _mm256_store_pd(lanes, a);
    t.Sum[j] = (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
  }
}

KEST_AVX2 void Avx2NodeSums(const TNodeSumsTask& t) {
  const int32_t S = t.S, R = t.R;
  const bool upper = t.Upper.Vectors != nullptr;
  if (S == 4) return upper ? Avx2NodeSumsFour<true>(t) : Avx2NodeSumsFour<false>(t);
  if (S % 4 != 0) return ScalarLikelihoodKernels().NodeSums(t);
  for (int32_t j = 0; j < t.N; ++j) {
    const int32_t s = t.Site[t.First + j];
    const int32_t c1 = t.Lower.Config[s], c0 = upper ? t.Upper.Config[s] : 0;
    __m256d acc = _mm256_setzero_pd();
    for (int32_t r = 0; r < R; ++r) {
      const double* x = SideVector(t.Lower, c1, r);
      const double* y = upper ? SideVector(t.Upper, c0, r) : nullptr;
      for (int32_t kb = 0; kb < S; kb += 4) {
        const __m256d fx = _mm256_mul_pd(_mm256_loadu_pd(t.Freq + kb), _mm256_loadu_pd(x + kb));
        acc = upper ? _mm256_fmadd_pd(fx, _mm256_loadu_pd(y + kb), acc) : _mm256_add_pd(acc, fx);
      }
    }
    alignas(32) double lanes[4];
    _mm256_store_pd(lanes, acc);
    t.Sum[j] = (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
    t.Scale[j] = SideScale(t.Lower, c1) + (upper ? SideScale(t.Upper, c0) : 0);
  }
}

// Fetches the three sides' vectors of pattern i of a branch preparation, if it is in the task's range.
KEST_AVX2 inline void PrefetchBranchSides(const TBranchPrepTask& t, int32_t i, int32_t N) {
  if (i > t.Last) return;
  const int32_t s = t.Site[i];
  const int64_t bytes = static_cast<int64_t>(N) * 8;
  Prefetch(t.Sibling + static_cast<int64_t>(t.SiblingConfig[s]) * N, bytes);
  Prefetch(t.Lower + static_cast<int64_t>(t.LowerConfig[s]) * N, bytes);
  if (t.Upper) Prefetch(t.Upper + t.UpperConfig[s] * t.UpperConfigStride, bytes);
}

// The four-state preparation with the eigenvectors and frequencies held in registers and the entries of u
// spread across lanes in registers rather than through memory; the same sums as MatVec4.
template <bool HasUpper>
KEST_AVX2 void Avx2BranchPrepFour(const TBranchPrepTask& t) {
  const int32_t R = t.R, N = R * 4;
  const __m256d v0 = _mm256_loadu_pd(t.V), v1 = _mm256_loadu_pd(t.V + 4), v2 = _mm256_loadu_pd(t.V + 8),
                v3 = _mm256_loadu_pd(t.V + 12);
  const __m256d freq = _mm256_loadu_pd(t.Freq);
  for (int32_t i = t.First; i <= t.Last; ++i) {
    PrefetchBranchSides(t, i + kAhead, N);
    const TBranchSides c = BranchSidesAt(t, i);
    const double* side = t.Sibling + static_cast<int64_t>(c.Sibling) * N;
    const double* lower = t.Lower + static_cast<int64_t>(c.Lower) * N;
    const double* top = HasUpper ? t.Upper + c.Upper * t.UpperConfigStride : nullptr;
    double* coef = t.Coef + static_cast<int64_t>(i) * N;
    for (int32_t r = 0; r < R; ++r) {
      __m256d u = _mm256_mul_pd(freq, _mm256_loadu_pd(side + r * 4));
      if (HasUpper) u = _mm256_mul_pd(u, _mm256_loadu_pd(top + r * t.UpperRateStride));
      _mm256_storeu_pd(coef + r * 4,
                       _mm256_mul_pd(MatVec4Cols(v0, v1, v2, v3, u), _mm256_loadu_pd(lower + r * 4)));
    }
  }
}

KEST_AVX2 void Avx2BranchPrep(const TBranchPrepTask& t) {
  const int32_t S = t.S, R = t.R, N = R * S;
  if (S % 4 != 0 || !t.V || S > 64) return ScalarLikelihoodKernels().BranchPrep(t);
  if (S == 4) return t.Upper ? Avx2BranchPrepFour<true>(t) : Avx2BranchPrepFour<false>(t);
  alignas(32) double u[64];
  const __m256d one = _mm256_set1_pd(1.0);
  for (int32_t i = t.First; i <= t.Last; ++i) {
    PrefetchBranchSides(t, i + kAhead, N);
    const TBranchSides c = BranchSidesAt(t, i);
    const int32_t c1 = c.Lower, cw = c.Sibling, c0 = c.Upper;
    double* coef = t.Coef + static_cast<int64_t>(i) * N;
    for (int32_t r = 0; r < R; ++r) {
      const double* side = t.Sibling + static_cast<int64_t>(cw) * N + r * S;
      const double* top = t.Upper ? t.Upper + c0 * t.UpperConfigStride + r * t.UpperRateStride : nullptr;
      const double* lower = t.Lower + static_cast<int64_t>(c1) * N + r * S;
      for (int32_t kb = 0; kb < S; kb += 4) {
        const __m256d up = top ? _mm256_loadu_pd(top + kb) : one;
        _mm256_store_pd(
            u + kb,
            _mm256_mul_pd(_mm256_mul_pd(_mm256_loadu_pd(t.Freq + kb), _mm256_loadu_pd(side + kb)), up));
      }
      if (S == 4) {
        _mm256_storeu_pd(coef + r * 4, _mm256_mul_pd(MatVec4(t.V, u), _mm256_loadu_pd(lower)));
      } else {
        MatVecN(t.V, u, S, coef + r * S);
        for (int32_t kb = 0; kb < S; kb += 4)
          _mm256_storeu_pd(coef + r * S + kb,
                           _mm256_mul_pd(_mm256_loadu_pd(coef + r * S + kb), _mm256_loadu_pd(lower + kb)));
      }
    }
  }
}

KEST_AVX2 void Avx2Transform(const TTransformTask& t) {
  const int32_t S = t.S, R = t.R;
  if (S % 4 != 0) return ScalarLikelihoodKernels().Transform(t);
  const int32_t matrices = t.MStride == 0 ? 1 : R;
  std::vector<double> MT;
  Transpose(t.M, matrices, S, MT);
  for (int32_t c = t.First; c <= t.Last; ++c)
    for (int32_t r = 0; r < R; ++r) {
      const double* m = &MT[static_cast<size_t>(t.MStride == 0 ? 0 : r * S * S)];
      const double* x = t.In + c * t.InConfigStride + r * t.InRateStride;
      double* y = t.Out + (static_cast<int64_t>(c) * R + r) * S;
      if (S == 4)
        _mm256_storeu_pd(y, MatVec4(m, x));
      else
        MatVecN(m, x, S, y);
    }
}

}  // namespace

const TLikelihoodKernels* Avx2LikelihoodKernels() {
  static const bool supported = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  static const TLikelihoodKernels kernels{"avx2",  Avx2L1,        Avx2L0,       Avx2Branch,  Avx2BranchPrep,
                                          Avx2Log, Avx2Transform, Avx2LogTerms, Avx2NodeSums};
  return supported ? &kernels : nullptr;
}

}  // namespace kest
