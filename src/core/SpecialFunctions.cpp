/*
 * Computes gamma and beta functions, and on top of them test probabilities, then simple statistics
 * on value arrays. The incomplete functions each choose between two expansions by where x lies, so
 * that the one in use converges quickly, and multiply it by a factor formed in logarithms to avoid
 * overflow. Factorials are also handled as logarithms. The variance functions build on one another
 * down to a single pass that collects sums and squares. Bad arguments and failed convergence are
 * mostly reported as EKestError.
 */
#include "core/SpecialFunctions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "core/KestErrors.h"
#include "core/PascalRtl.h"

namespace kest {

namespace {

constexpr int kMaxIterations = 1000;
constexpr double kEps = 3e-7;
constexpr double kFpMin = 1e-30;
// An absolute slack used by the statistics below, whatever the size of the values compared.
constexpr double kTolerance = 1e-12;

// Being noreturn lets BetaCfn end in a call to it without a return value.
[[noreturn]] void Fail(const char* msg) {
  throw EKestError(msg);
}

// Keeps the continued fractions from dividing by zero. A tiny negative value also becomes +1e-30.
double Guard(double v) {
  return std::fabs(v) < kFpMin ? kFpMin : v;
}

// ln(n!) for n = 0..99, computed once (thread-safe static initialisation).
const std::array<double, 100>& FactlnTable() {
  static const std::array<double, 100> table = [] {
    std::array<double, 100> t{};
    for (int n = 0; n < 100; ++n) t[n] = n <= 1 ? 0.0 : GammLn(n + 1.0);
    return t;
  }();
  return table;
}

// Phi(z) to four decimals for z = 0.00, 0.01, ..., 3.62.
constexpr int kNormalTableSize = 363;
// Entry i belongs to z = i / 100, so entry 196 holds 0.9750.
const std::array<double, kNormalTableSize>& NormalTable() {
  static const std::array<double, kNormalTableSize> table = [] {
    std::array<double, kNormalTableSize> t{};
    for (int i = 0; i < kNormalTableSize; ++i) {
      const double phi = 0.5 * std::erfc(-(i / 100.0) / std::sqrt(2.0));
      t[i] = std::round(phi * 1e4) / 1e4;
    }
    return t;
  }();
  return table;
}

}  // namespace

// The Lanczos approximation of ln Gamma(x), for x > 0. Since Gamma(n + 1) = n!, GammLn(5) is ln
// 24, about 3.178.
double GammLn(double x) {
  static constexpr double cof[6] = {76.18009172947146,  -86.50532032941677,    24.01409824083091,
                                    -1.231739572450155, 0.1208650973866179e-2, -0.5395239384953e-5};
  double tmp = x + 5.5;
  tmp -= (x + 0.5) * std::log(tmp);
  double ser = 1.000000000190015;
  for (int k = 0; k < 6; ++k) ser += cof[k] / (x + k + 1);
  return -tmp + std::log(2.5066282746310005 * ser / x);
}

namespace {

// The series of P(a, x) and the continued fraction of Q(a, x), each without its factor
// exp(-x + a ln x - ln Gamma(a)); false when they do not settle to eps within the given terms.
bool IncompleteGammaSeries(double a, double x, double eps, int terms, double& sum) {
  double ap = a;
  double del = 1.0 / a;
  sum = del;
  for (int n = 1; n <= terms; ++n) {
    ap += 1;
    // Each term is the previous one times x / (a + n), so no power or factorial is computed on its
    // own.
    del *= x / ap;
    sum += del;
    if (std::fabs(del) < std::fabs(sum) * eps) return true;
  }
  return false;
}

// Evaluates the fraction front to back by the modified Lentz method: c and d carry the ratios of
// successive numerators and denominators, and h is the running product. The huge starting c stands
// for infinity.
bool IncompleteGammaFraction(double a, double x, double eps, int terms, double& h) {
  double b = x + 1 - a;
  double c = 1 / kFpMin;
  double d = 1 / b;
  h = d;
  for (int i = 1; i <= terms; ++i) {
    const double an = -i * (i - a);
    b += 2;
    d = Guard(an * d + b);
    c = Guard(b + an / c);
    d = 1 / d;
    const double del = d * c;
    h *= del;
    if (std::fabs(del - 1) < eps) return true;
  }
  return false;
}

}  // namespace

double GammaSer(double a, double x, double& gln) {
  gln = GammLn(a);
  // Written as a negation so that NaN is refused along with zero and negative x.
  if (!(x > 0)) Fail("Error in GammaSer function");
  double sum;
  if (!IncompleteGammaSeries(a, x, kEps, kMaxIterations, sum)) Fail("Error in GammaSer function");
  return sum * std::exp(-x + a * std::log(x) - gln);
}

double GammaCfn(double a, double x, double& gln) {
  gln = GammLn(a);
  double h;
  if (!IncompleteGammaFraction(a, x, kEps, kMaxIterations, h)) Fail("Error in GammaCfn function");
  return std::exp(-x + a * std::log(x) - gln) * h;
}

double GammaQ(double a, double x) {
  if (x < 0 || a <= 0) Fail("Error in GammaQ function");
  if (x < 1e-6) return 1;
  double gln;
  // The series suits x below a + 1 and gives P, hence the subtraction; the fraction gives Q
  // directly. For a = 1, x = 1 takes the series and x = 2 the fraction, which yields exp(-2),
  // about 0.1353.
  if (x < a + 1) return 1 - GammaSer(a, x, gln);
  return GammaCfn(a, x, gln);
}

double UpperIncompleteGammaRatio(double a, double x) {
  if (x < 0 || a <= 0) Fail("Error in GammaQ function");
  if (x == 0) return 1;
  // Settled to the last bit, with an exact ln Gamma; a series or fraction that runs out of terms is as
  // close as doubles get.
  constexpr double eps = 1e-16;
  // No double other than 1 lies within 1e-16 of 1, so the fraction stops early only when a factor
  // is exactly 1.
  constexpr int terms = 100000;
  const double front = std::exp(-x + a * std::log(x) - std::lgamma(a));
  double v;
  if (x < a + 1) {
    // The result flag is ignored on purpose; v is set even when the terms run out.
    IncompleteGammaSeries(a, x, eps, terms, v);
    return 1 - v * front;
  }
  IncompleteGammaFraction(a, x, eps, terms, v);
  return front * v;
}

double Factln(int32_t n) {
  if (n < 0) Fail("Error in Factln");
  if (n <= 1) return 0;
  if (n <= 99) return FactlnTable()[n];
  return GammLn(n + 1.0);
}

// The continued fraction alone; Betai supplies the factor in front. Each pass applies two
// coefficients, the even one and then the odd one, and tests convergence only after the second.
double BetaCfn(double a, double b, double x) {
  const double qab = a + b;
  const double qap = a + 1;
  const double qam = a - 1;
  double c = 1;
  double d = 1 / Guard(1 - qab * x / qap);
  double h = d;
  for (int m = 1; m <= kMaxIterations; ++m) {
    const int m2 = 2 * m;
    double aa = m * (b - m) * x / ((qam + m2) * (a + m2));
    d = 1 / Guard(1 + aa * d);
    c = Guard(1 + aa / c);
    h *= d * c;
    aa = -(a + m) * (qab + m) * x / ((a + m2) * (qap + m2));
    d = 1 / Guard(1 + aa * d);
    c = Guard(1 + aa / c);
    const double del = d * c;
    h *= del;
    if (std::fabs(del - 1) < kEps) return h;
  }
  Fail("Error in BetaCfn function");
}

double Betai(double a, double b, double x) {
  if (x < 0 || x > 1) Fail("Error in Betai function");
  const double bt =
      (x == 0 || x == 1)
          ? 0
          : std::exp(GammLn(a + b) - GammLn(a) - GammLn(b) + a * std::log(x) + b * std::log(1 - x));
  // Past this point the symmetry I_x(a, b) = 1 - I_(1-x)(b, a) is used, because the fraction
  // converges fast only for smaller x. With bt = 0 the ends come out as exactly 0 and 1.
  if (x < (a + 1) / (a + b + 2)) return bt * BetaCfn(a, b, x) / a;
  return 1 - bt * BetaCfn(b, a, 1 - x) / b;
}

double StudentTPValue120(double t) {
  return Betai(60, 0.5, 120 / (120 + t * t));
}

double ZTestUpperTailP(double z) {
  if (z < 0) Fail("Calculation error - test statistic cannot be negative");
  // NaN passes the test above, and would otherwise run through the loop and get the last table
  // entry.
  if (std::isnan(z)) return std::numeric_limits<double>::quiet_NaN();
  const auto& table = NormalTable();
  int found = kNormalTableSize;
  for (int i = 0; i < kNormalTableSize; ++i) {
    if (i / 100.0 > z) {
      found = i;
      break;
    }
  }
  // For z = 1.96 the loop stops at 197, and entry 196 gives 0.025. Beyond 3.62 found keeps its
  // initial value and the last entry applies, so the result never falls below about 0.0001.
  return 1 - table[found - 1];
}

double FisherExactOneTailed(int32_t x1, int32_t n1, int32_t x2, int32_t n2) {
  int64_t a = x1, b = n1 - x1, c = x2, d = n2 - x2;
  // The part of the log probability that depends only on the margins, which stay the same for
  // every table in the sum.
  const double k = Factln(n1) + Factln(n2) + Factln(n1 + n2 - x1 - x2) + Factln(x1 + x2) - Factln(n1 + n2);
  const bool downwards = a * d - b * c < 0;
  double sum = 0;
  for (;;) {
    sum += std::exp(k - Factln(static_cast<int32_t>(a)) - Factln(static_cast<int32_t>(b)) -
                    Factln(static_cast<int32_t>(c)) - Factln(static_cast<int32_t>(d)));
    // With a zero cell the next step would make a count negative, so this is the most extreme
    // table. For 3 of 3 against 0 of 3 the first table is already the last, and the sum is 0.05.
    if (a == 0 || b == 0 || c == 0 || d == 0) return sum;
    if (downwards) {
      --a, ++b, ++c, --d;
    } else {
      ++a, --b, --c, ++d;
    }
  }
}

Extended StdDeviation(const TArrayOfExt& values, Extended mean) {
  const std::size_t n = values.size();
  if (n < 2) return 0;
  Extended ss = 0;
  for (Extended v : values) ss += (mean - v) * (mean - v);
  const Extended var = ss / static_cast<Extended>(n - 1);
  // A variance of 1e-12 or less is taken as rounding noise and reported as 0.
  return static_cast<float>(var) > kTolerance ? std::sqrt(var) : 0;
}

Extended StdDevOfValues(const TArrayOfExt& values) {
  if (values.size() < 2) return 0;
  const Extended var = VarianceOfValues(values, static_cast<int32_t>(values.size()));
  return static_cast<float>(var) > kTolerance ? std::sqrt(var) : 0;
}

Extended VarianceOfValues(const TArrayOfExt& values, int32_t n) {
  if (n <= 1) return 0;
  return TotalVarianceOfValues(values, n) / (n - 1);
}

Extended TotalVarianceOfValues(const TArrayOfExt& values, int32_t n) {
  if (n <= 1) return 0;
  Extended sum, sumSq;
  SumsAndSquares(values, n, sum, sumSq);
  // For 1, 2, 3 this is 14 - 36 / 3 = 2, and VarianceOfValues divides it by 2 to get 1. Rounding
  // can push nearly equal values slightly below zero, hence the clamp.
  const Extended total = sumSq - sum * sum / n;
  return total < 0 ? 0 : total;
}

// Only the first n values count. The check comes before the outputs are set, so they keep their
// old contents when it throws.
void SumsAndSquares(const TArrayOfExt& values, int32_t n, Extended& sum, Extended& sumOfSquares) {
  if (n > static_cast<int32_t>(values.size()))
    throw EKestError("SumsAndSquares: " + std::to_string(n) + " values asked of " +
                     std::to_string(values.size()));
  sum = 0;
  sumOfSquares = 0;
  for (int32_t i = 0; i < n; ++i) {
    sum += values[i];
    sumOfSquares += values[i] * values[i];
  }
}

// p is a percentage, and so is the result: p = 50 with n = 100 gives sqrt(2500 / 100) = 5.
Extended BootstrapConfidenceStdErr(int32_t n, Extended p) {
  if (p > 100 + kTolerance) {
    throw EKestError("bad BCL value = " + CFixedText(p, 8) + " is > 100");
  }
  if (n < 1) return 0;
  // p a hair above 100 (within the tolerance) would give the root of a negative number.
  return std::sqrt(std::max<Extended>(0, p * (100 - p)) / n);
}

// Relative to the mean of the two magnitudes: 100 and 110 give 10 / 105 * 100, about 9.52. Two
// zeros give 0 instead of a division by zero.
Extended PercentDifference(Extended a, Extended b) {
  const Extended denom = std::fabs(a) + std::fabs(b);
  if (std::fabs(denom) <= kTolerance) return 0;
  return std::fabs(b - a) / (denom / 2) * 100;
}

// The larger of the two tolerances applies, and a difference right at the limit still passes.
// Infinities and NaN never match, not even themselves.
bool SameValueWithin(Extended x, Extended y, Extended relTolerance, Extended absTolerance) {
  if (!std::isfinite(x) || !std::isfinite(y)) return false;
  const Extended diff = std::fabs(x - y);
  const Extended tol = std::max(absTolerance, relTolerance * std::max(std::fabs(x), std::fabs(y)));
  return diff < tol || std::fabs(diff - tol) <= kTolerance;
}

bool ValueInRange(Extended value, Extended low, Extended high) {
  return value >= low - kTolerance && value <= high + kTolerance;
}

}  // namespace kest
