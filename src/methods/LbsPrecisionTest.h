#pragma once
// Whether the support values of a little-bootstrap run are precise enough to stop growing it.
#include <cstdint>
#include <vector>

#include "core/KestConsts.h"

namespace kest {

class TLbsPrecisionTest {
 public:
  // Both arrays are the caller's (support in percent, its precision in percentage points, same order).
  TLbsPrecisionTest(const std::vector<Extended>& bcls, const std::vector<Extended>& precisions,
                    Extended targetPrecision);

  Extended BclThreshold = 95;

  // Over the precisions of the partitions at or above the threshold; mean and variance are written only on
  // success.
  bool MeanAndVariance(Extended& mean, Extended& variance, int32_t& count);
  // The mean precision of the well-supported partitions against the target.
  bool TestMeanPrecision(Extended& mean, Extended& stdDev, int32_t& count);
  // Every partition against the fixed limits; false as soon as one fails.
  bool TestEachPrecision(Extended& mean, Extended& stdDev, int32_t& numFailed, int32_t& count);
  static bool IsPrecisionAcceptable(Extended bcl, Extended precision);

 private:
  const std::vector<Extended>& FBcls;
  const std::vector<Extended>& FPrecisions;
  Extended FTargetPrecision;
};

}  // namespace kest
