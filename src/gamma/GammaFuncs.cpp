/*
 * Turns a gamma shape into the rates of n equal-probability categories by interpolating tabulated
 * bin values in ln(Alpha) and averaging them over each category. One shared table set, built on
 * first use and only read afterwards, holds the grid, the bin values and their spline
 * coefficients. ComputeGammaCategoryRates first honours an installed replacement source, whereas
 * DiscreteGammaRates goes straight to the tables.
 */
#include "gamma/GammaFuncs.h"

#include <array>
#include <atomic>
#include <cmath>

#include "gamma/GammaTableData.h"

namespace kest {

namespace {

struct TGammaTables {
  std::array<Extended, kGammaGridSize> Grid{};
  // Bin-major: the values of one bin over the whole grid are contiguous.
  std::array<std::array<Extended, kGammaGridSize>, kGammaBinCount> Bins{};
  // Second derivatives at the knots divided by 6, so neither the solver nor the interpolation
  // carries that factor.
  std::array<std::array<Extended, kGammaGridSize>, kGammaBinCount> Spline{};

  TGammaTables() {
    InitGammaGrid();
    InitGammaTable();
    // Must come last, because the splines are solved from the finished grid and bins.
    InitGammaSplines();
  }

  void InitGammaGrid() {
    const Extended step = std::log(2.0) / 8.0;
    // Knots lie in ln(Alpha), eight per doubling of the shape, starting at 0.04.
    for (int p = 0; p < kGammaGridSize; ++p) Grid[p] = std::round((std::log(0.04) + p * step) * 1e12) / 1e12;
  }

  void FillGammaGridPoint(int p) {
    for (int k = 0; k < kGammaBinCount; ++k) Bins[k][p] = kGammaTableData[p][k];
  }

  void InitGammaTable() {
    for (int p = 0; p < kGammaGridSize; ++p) FillGammaGridPoint(p);
  }

  void InitGammaSplines() {
    constexpr int last = kGammaGridSize - 1;
    std::array<Extended, kGammaGridSize> h{}, b{}, r{};
    for (int p = 0; p < last; ++p) h[p] = Grid[p + 1] - Grid[p];
    for (int k = 0; k < kGammaBinCount; ++k) {
      const auto& y = Bins[k];
      auto& z = Spline[k];
      for (int p = 1; p < last; ++p) {
        // b and r are refilled for every bin because the elimination below overwrites them.
        b[p] = 2.0 * (Grid[p + 1] - Grid[p - 1]);
        r[p] = (y[p + 1] - y[p]) / h[p] - (y[p] - y[p - 1]) / h[p - 1];
      }
      // Natural spline: zero curvature at both end knots leaves a tridiagonal system for the inner
      // ones.
      z[0] = z[last] = 0.0;
      for (int p = 1; p < last - 1; ++p) {
        const Extended m = h[p] / b[p];
        r[p + 1] -= m * r[p];
        b[p + 1] -= m * h[p];
      }
      z[last - 1] = r[last - 1] / b[last - 1];
      for (int p = last - 2; p >= 1; --p) z[p] = (r[p] - h[p] * z[p + 1]) / b[p];
    }
  }
};

const TGammaTables& Tables() {
  static const TGammaTables tables;
  return tables;
}

std::atomic<TGammaCategoryRatesSource> gRatesSource{nullptr};

// Categories narrower than a bin: n times the integral of the bin step function over each category.
void RatesByOverlap(int32_t n, Extended* Rates, const Extended* V) {
  for (int32_t c = 0; c < n; ++c) {
    const Extended lo = static_cast<Extended>(c) / n, hi = static_cast<Extended>(c + 1) / n;
    int j = static_cast<int>(lo * kGammaBinCount);
    if (j > kGammaBinCount - 1) j = kGammaBinCount - 1;
    Extended sum = 0.0;
    for (; j < kGammaBinCount; ++j) {
      const Extended binLo = static_cast<Extended>(j) / kGammaBinCount;
      const Extended binHi = static_cast<Extended>(j + 1) / kGammaBinCount;
      if (binLo >= hi) break;
      const Extended overlap = std::fmin(hi, binHi) - std::fmax(lo, binLo);
      // With 10 bins and n = 20, category 1 spans 0.05 to 0.10, overlaps only bin 0 by 0.05 and
      // gets 20 * 0.05 * V[0] = V[0].
      if (overlap > 0) sum += overlap * V[j];
    }
    Rates[c] = n * sum;
  }
}

}  // namespace

void InitGammaTables() {
  (void)Tables();
}

Extended GammaGrid(int p) {
  return Tables().Grid[p];
}
Extended GammaBinTable(int k, int p) {
  return Tables().Bins[k][p];
}
Extended GammaSplineCoeffs(int k, int p) {
  return Tables().Spline[k][p];
}

void InterpolateGammaBins(Extended* Bins, Extended Alpha) {
  const TGammaTables& t = Tables();
  constexpr int last = kGammaGridSize - 1;
  Extended x = std::log(Alpha);
  // Written so that a shape that is not a positive number lands on the lowest grid point.
  if (!(x >= t.Grid[0])) x = t.Grid[0];
  if (x > t.Grid[last]) x = t.Grid[last];

  // Finds the first knot not below x; the clamping above guarantees that one exists.
  int lo = 0, hi = last;
  while (hi > lo) {
    const int mid = (lo + hi) / 2;
    if (t.Grid[mid] >= x)
      hi = mid;
    else
      lo = mid + 1;
  }
  // The interval is q to q + 1; x on the lowest knot has no left neighbour, so it uses interval 0
  // with tt = 0.
  const int q = lo == 0 ? 0 : lo - 1;
  const Extended h = t.Grid[q + 1] - t.Grid[q];
  const Extended tt = (x - t.Grid[q]) / h;
  const Extended s = 1.0 - tt;
  const Extended s3 = s * s * s - s, t3 = tt * tt * tt - tt, h2 = h * h;
  for (int k = 0; k < kGammaBinCount; ++k) {
    const auto& y = t.Bins[k];
    const auto& z = t.Spline[k];
    Bins[k] = s * y[q] + tt * y[q + 1] + h2 * (s3 * z[q] + t3 * z[q + 1]);
  }
}

void DiscreteGammaRates(int32_t n, Extended* Rates, Extended Alpha) {
  std::array<Extended, kGammaBinCount> v;
  InterpolateGammaBins(v.data(), Alpha);
  if (n < 1) return;
  if (n > kGammaBinCount) {
    RatesByOverlap(n, Rates, v.data());
    return;
  }
  constexpr int lastBin = kGammaBinCount - 1;
  // j is never reset, since category bounds only rise. Each category is at least one bin wide
  // here, so it splits into a left part, whole bins and a right part. With 10 bins and n = 4,
  // category 0 gets 4 * (0.1 * v[0] + 0.1 * v[1] + 0.05 * v[2]).
  int j = 0;
  for (int32_t c = 0; c < n; ++c) {
    const Extended lo = static_cast<Extended>(c) / n, hi = static_cast<Extended>(c + 1) / n;
    Extended sum = 0.0;
    while (j < lastBin && static_cast<Extended>(j) / kGammaBinCount <= lo) ++j;
    sum += (static_cast<Extended>(j) / kGammaBinCount - lo) * v[j - 1];
    while (j < lastBin && static_cast<Extended>(j + 1) / kGammaBinCount < hi) {
      sum += v[j] / kGammaBinCount;
      ++j;
    }
    sum += (hi - static_cast<Extended>(j) / kGammaBinCount) * v[j];
    Rates[c] = n * sum;
  }
}

void ComputeGammaCategoryRates(int32_t K, Extended* Rates, int32_t /*LastIndex*/, Extended Alpha) {
  // Loaded once, so the pointer tested is the one called even if another thread swaps the source
  // meanwhile.
  const TGammaCategoryRatesSource source = gRatesSource.load(std::memory_order_acquire);
  if (source)
    source(K, Rates, Alpha);
  else
    DiscreteGammaRates(K, Rates, Alpha);
}

// Returns the previous source so that a caller can restore it; null selects the tables again.
TGammaCategoryRatesSource SetGammaCategoryRatesSource(TGammaCategoryRatesSource Source) {
  return gRatesSource.exchange(Source, std::memory_order_acq_rel);
}

}  // namespace kest
