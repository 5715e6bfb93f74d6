#pragma once
// The rule by which the discrete-gamma bin table is made: for each shape of the grid, the mean of the two
// quantiles at every bin's bounds, a three-point rule for the lowest bin and the remainder for the highest.
// The table generator and the tests use it; the program itself only reads the compiled table.
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include <boost/math/special_functions/gamma.hpp>

namespace kest::gamma_rule {

constexpr int kGridPoints = 100;
constexpr int kBins = 100;

// Shape of grid point p (0-based): 0.04, doubling every 8 points.
inline double GridShape(int p) {
  return 0.04 * std::exp2(p / 8.0);
}

// The u-quantile of the gamma distribution with the given shape and mean 1.
inline double Quantile(double shape, double u) {
  return boost::math::gamma_p_inv(shape, u) / shape;
}

// The stored text of an entry: at most 11 characters, fixed notation from 0.0001 up, else six significant
// digits in exponent form.
inline std::string EntryText(double v) {
  char buf[64];
  if (v >= 0.0001) {
    int intDigits = 1;
    for (double t = 10.0; v >= t; t *= 10.0) ++intDigits;
    std::snprintf(buf, sizeof buf, "%.*f", 10 - intDigits, v);
  } else {
    std::snprintf(buf, sizeof buf, "%.5e", v);
  }
  return buf;
}

// Bins 0..98 of grid point p by the rule, unrounded; bin 99 is left to the caller (100 minus the others).
inline std::array<double, kBins> RuleEntries(int p) {
  const double a = GridShape(p);
  std::array<double, kBins> e{};
  e[0] = Quantile(a, 0.01) / 4 + Quantile(a, 0.005) / 4 + Quantile(a, 0.0025) / 2;
  double lower = Quantile(a, 0.01);
  for (int k = 1; k <= 98; ++k) {
    const double upper = Quantile(a, (k + 1) / 100.0);
    e[k] = (lower + upper) / 2;
    lower = upper;
  }
  return e;
}

// The entries of grid point p as stored: bins 0..98 rounded to their text, bin 99 the remainder to 100 of
// the stored entries, rounded the same way.
inline std::array<double, kBins> StoredEntries(int p) {
  std::array<double, kBins> e = RuleEntries(p);
  double sum = 0;
  for (int k = 0; k <= 98; ++k) sum += (e[k] = std::stod(EntryText(e[k])));
  e[99] = std::stod(EntryText(100.0 - sum));
  return e;
}

}  // namespace kest::gamma_rule
