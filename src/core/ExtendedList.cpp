/*
 * Keeps extended values in insertion order and computes their statistics on demand, caching
 * nothing. The mean and variance methods leave the list alone, while the median and quantile
 * methods may sort it or replace its entries, so an index from Add holds only until one of those
 * runs. Both variances share one routine and differ only in the divisor; the medians with a
 * threshold filter first, then sort.
 */
#include "core/ExtendedList.h"

#include <algorithm>
#include <cmath>

#include "core/KestErrors.h"
#include "core/PascalRtl.h"

namespace kest {

namespace {

constexpr Extended kTolerance = 1e-12;

// Ascending, NaN last: a strict weak order, so sorting is defined for every input. Values closer than the
// tolerance may land in either order, which changes no median or quantile by more than the tolerance.
bool Before(Extended a, Extended b) {
  return a < b || (!std::isnan(a) && std::isnan(b));
}

}  // namespace

int32_t TExtendedList::Add(Extended value) {
  FValues.push_back(value);
  return Count() - 1;
}

Extended TExtendedList::GetValue(int32_t index) const {
  if (index < 0 || index >= Count()) throw EKestError(Format("List index (%d) out of bounds", index));
  return FValues[index];
}

void TExtendedList::AddList(const TExtendedList& other) {
  // The copy lets a list be appended to itself: insert must not be given iterators into the vector
  // it grows.
  const std::vector<Extended> copy = other.FValues;
  FValues.insert(FValues.end(), copy.begin(), copy.end());
}

void TExtendedList::CopyTo(TExtendedList& other) const {
  other.AddList(*this);
}

// Steps are judged one by one, so a slow drift in steps of at most 1e-12 counts as no variation; a
// difference that is NaN compares false and is passed over too.
bool TExtendedList::HasVariation() const {
  for (std::size_t i = 1; i < FValues.size(); ++i)
    if (std::fabs(FValues[i] - FValues[i - 1]) > kTolerance) return true;
  return false;
}

Extended TExtendedList::Mean() const {
  if (FValues.empty()) return 0;
  if (FValues.size() == 1) return FValues[0];
  Extended sum = 0;
  for (Extended v : FValues) sum += v;
  return sum / static_cast<Extended>(FValues.size());
}

bool TExtendedList::MeanAndVarianceOver(Extended& mean, Extended& variance, bool sample) const {
  const std::size_t n = FValues.size();
  if (n <= 1) {
    mean = n == 0 ? 0 : FValues[0];
    variance = 0;
    return true;
  }
  const Extended m = Mean();
  Extended v = 0;
  // Equal values skip the sum, since a rounded mean could leave a tiny variance in place of 0.
  if (HasVariation()) {
    Extended ss = 0;
    for (Extended x : FValues) ss += (x - m) * (x - m);
    v = ss / static_cast<Extended>(sample ? n - 1 : n);
  }
  // The outputs are written only past this check, so the caller's values survive an overflow or a
  // NaN.
  if (!std::isfinite(m) || !std::isfinite(v)) return false;
  mean = m;
  variance = v;
  return true;
}

bool TExtendedList::MeanAndVariance(Extended& mean, Extended& variance) const {
  return MeanAndVarianceOver(mean, variance, true);
}

Extended TExtendedList::Variance() const {
  Extended mean = 0, variance = 0;
  return MeanAndVariance(mean, variance) ? variance : -1;
}

bool TExtendedList::MeanAndPopulationVariance(Extended& mean, Extended& variance) const {
  return MeanAndVarianceOver(mean, variance, false);
}

bool TExtendedList::PopulationVariance(Extended& variance) const {
  Extended mean = 0;
  return MeanAndPopulationVariance(mean, variance);
}

void TExtendedList::SortValues() {
  std::sort(FValues.begin(), FValues.end(), Before);
}

Extended TExtendedList::MedianOfSorted() const {
  const std::size_t n = FValues.size();
  if (n == 0) return 0;
  if (n % 2 == 1) return FValues[n / 2];
  return (FValues[n / 2 - 1] + FValues[n / 2]) / 2;
}

Extended TExtendedList::Median() {
  const std::size_t n = FValues.size();
  if (n == 0) return 0;
  if (n == 1) return FValues[0];
  if (n == 2) return (FValues[0] + FValues[1]) / 2;
  SortValues();
  return MedianOfSorted();
}

Extended TExtendedList::MedianOfValuesAtLeast(const TArrayOfExt& values, Extended threshold) {
  if (values.empty()) return 0;
  FValues.clear();
  // The negated test keeps a NaN, which sorts last and still counts towards the middle position.
  for (Extended v : values)
    if (!(v < threshold - kTolerance)) FValues.push_back(v);
  if (FValues.size() > 1) SortValues();
  return MedianOfSorted();
}

Extended TExtendedList::MedianAbove(Extended threshold) {
  if (FValues.empty()) return 0;
  const TArrayOfExt values = FValues;
  FValues.clear();
  for (Extended v : values)
    if (!(v < threshold - kTolerance)) FValues.push_back(v);
  if (FValues.size() > 1) SortValues();
  return MedianOfSorted();
}

Extended TExtendedList::Quantile(double q) {
  // Negated so that a NaN q is refused too.
  if (!(q > 0 && q < 1)) throw EKestError(Format("quantile parameter must be > 0 and < 1 but got %.3e ", q));
  const std::size_t n = FValues.size();
  if (n == 0) return 0;
  SortValues();
  // 1-based position (n + 1) q, held inside [1, n]: below the first value gives the first, above the last
  // gives the last.
  const double pos = (static_cast<double>(n) + 1) * q;
  // For the values 10, 20, 30, 40 and q 0.3 the position is 1.5, so k is 1 and the result 10 + 0.5
  // * 10 = 15.
  const double whole = std::floor(pos);
  const double frac = pos - whole;
  if (whole < 1) return FValues.front();
  // Also keeps FValues[k] within the list: past here k is at most n - 1.
  if (whole >= static_cast<double>(n)) return FValues.back();
  const auto k = static_cast<std::size_t>(whole);
  const Extended lower = FValues[k - 1];
  // A whole position needs no neighbour, and an infinite one would turn 0 * inf into NaN.
  if (frac <= kTolerance) return lower;
  return lower + frac * (FValues[k] - lower);
}

std::string TExtendedList::FormatValues(const std::string& fmt) const {
  std::string out;
  for (Extended v : FValues) {
    out += Format(fmt, v);
    out += ',';
  }
  return out;
}

}  // namespace kest
