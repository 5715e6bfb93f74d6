/*
 * Selects precisions by support and passes two kinds of verdict on them. Both tests go through
 * MeanAndVariance first and throw when it fails; TestMeanPrecision then compares one mean with the
 * target, while TestEachPrecision applies the fixed limits of IsPrecisionAcceptable pair by pair.
 * The two arrays are held by reference, so they must outlive the object and keep the equal lengths
 * that the constructor checks.
 */
#include "methods/LbsPrecisionTest.h"

#include <algorithm>
#include <cmath>

#include "core/ExtendedList.h"
#include "core/KestErrors.h"

namespace kest {

namespace {
constexpr Extended kTol = 1e-12;
}

TLbsPrecisionTest::TLbsPrecisionTest(const std::vector<Extended>& bcls,
                                     const std::vector<Extended>& precisions, Extended targetPrecision)
    : FBcls(bcls), FPrecisions(precisions), FTargetPrecision(targetPrecision) {
  if (bcls.size() != precisions.size())
    throw EKestError("the support values and their precisions differ in number");
}

bool TLbsPrecisionTest::MeanAndVariance(Extended& mean, Extended& variance, int32_t& count) {
  TExtendedList selected;
  for (size_t i = 0; i < FBcls.size(); ++i)
    if (FBcls[i] >= BclThreshold - kTol) selected.Add(FPrecisions[i]);
  // The count is written even when the call then returns false.
  count = selected.Count();
  Extended m = 0, v = 0;
  if (!selected.MeanAndVariance(m, v)) return false;
  mean = m;
  variance = v;
  return true;
}

bool TLbsPrecisionTest::TestMeanPrecision(Extended& mean, Extended& stdDev, int32_t& count) {
  Extended m = -1, v = -1;
  if (!MeanAndVariance(m, v, count)) throw EKestError("failed to calculate mean and variance of precision");
  mean = m;
  // A variance a hair below zero from rounding is raised to 0, so the root never sees a negative
  // number.
  if (!(v < -kTol)) stdDev = std::sqrt(std::max<Extended>(v, 0));
  return m <= FTargetPrecision + kTol;
}

bool TLbsPrecisionTest::TestEachPrecision(Extended& mean, Extended& stdDev, int32_t& numFailed,
                                          int32_t& count) {
  Extended m = -1, v = -1;
  if (!MeanAndVariance(m, v, count))
    throw EKestError("failed to calculate the mean and variance of precision");
  numFailed = 0;
  mean = m;
  if (static_cast<float>(v) > kTol) stdDev = std::sqrt(v);
  bool result = true;
  // Runs over all pairs, not just those at the threshold, so numFailed can exceed count.
  for (size_t i = 0; i < FBcls.size(); ++i)
    if (!IsPrecisionAcceptable(FBcls[i], FPrecisions[i])) {
      ++numFailed;
      result = false;
    }
  return result;
}

bool TLbsPrecisionTest::IsPrecisionAcceptable(Extended bcl, Extended precision) {
  // Single precision on purpose: a support of 94.999999 is taken as 95.
  const float b = static_cast<float>(bcl);
  const float p = static_cast<float>(precision);
  // Support 96 needs a precision of 5 or less, support 70 one of 10 or less, and support 40 passes
  // with whatever it has.
  if (b >= 95 - kTol) return p <= 5 + kTol;
  if (b >= 50 - kTol) return precision <= 10 + kTol;
  return true;
}

}  // namespace kest
