// When the support values of a little-bootstrap run are precise enough.
#include <gtest/gtest.h>

#include "methods/LbsPrecisionTest.h"

namespace kest {
namespace {

// Feeds support values with their precisions to the two acceptance rules and checks both verdicts
// and the figures written back. The mean rule averages the precisions of highly supported
// partitions against a target, while the other holds every partition to a limit that depends on
// its support.
TEST(LbsPrecisionTest, MeanAndPerPartitionRules) {
  struct Case {
    const char* what;
    std::vector<Extended> bcls, precisions;
    Extended target;
    bool meanPasses;
    Extended mean, stdDev;  // stdDev -9: left untouched by the mean test
    int32_t count;
    bool eachPasses;
    int32_t failed;
    Extended eachStdDev;  // -9: left untouched by the per-partition test
  };
  // In the last row 99 and 98 are selected, with precisions 6 and 4: mean 5 meets the target, and
  // the n-1 deviation is the root of 2. Singly, 10.5 exceeds the limit of 10 at 60, and 6 exceeds
  // 5 at 99.
  const std::vector<Case> cases = {
      {"nothing selected", {40, 60}, {30, 8}, 0, true, 0, 0, 0, true, 0, -9},
      {"one selected", {97, 60}, {4, 8}, 3, false, 4, 0, 1, true, 0, -9},
      {"94.999999 is 95 for the limits only", {94.999999}, {5.5}, 6, true, 0, 0, 0, false, 1, -9},
      {"60 with 10", {60, 40}, {10, 50}, 1, true, 0, 0, 0, true, 0, -9},
      {"60 with 10.5, two failing",
       {60, 99, 98, 30},
       {10.5, 6, 4, 80},
       5,
       true,
       5,
       1.4142135623730951,
       2,
       false,
       2,
       1.4142135623730951},
  };
  for (const Case& c : cases) {
    TLbsPrecisionTest test(c.bcls, c.precisions, c.target);
    Extended mean = -9, sd = -9;
    int32_t count = -9, failed = -9;
    EXPECT_EQ(test.TestMeanPrecision(mean, sd, count), c.meanPasses) << c.what;
    EXPECT_NEAR(mean, c.mean, 1e-12) << c.what;
    EXPECT_NEAR(sd, c.stdDev, 1e-12) << c.what;
    EXPECT_EQ(count, c.count) << c.what;
    // Resetting to -9 shows what the second call writes itself.
    mean = -9, sd = -9, count = -9;
    EXPECT_EQ(test.TestEachPrecision(mean, sd, failed, count), c.eachPasses) << c.what;
    EXPECT_EQ(failed, c.failed) << c.what;
    EXPECT_NEAR(sd, c.eachStdDev, 1e-12) << c.what;
    EXPECT_NEAR(mean, c.mean, 1e-12) << c.what;
  }
  EXPECT_TRUE(TLbsPrecisionTest::IsPrecisionAcceptable(40, 1e6));
  EXPECT_FALSE(TLbsPrecisionTest::IsPrecisionAcceptable(95, 5.01));
  std::vector<Extended> bcls{90, 96}, precisions{1, 2};
  TLbsPrecisionTest lower(bcls, precisions, 1.5);
  // The threshold is inclusive, so 90 now counts and the mean is (1 + 2) / 2.
  lower.BclThreshold = 90;
  Extended mean = 0, sd = 0;
  int32_t count = 0;
  EXPECT_TRUE(lower.TestMeanPrecision(mean, sd, count));
  EXPECT_EQ(count, 2);
  EXPECT_NEAR(mean, 1.5, 1e-12);
}

}  // namespace
}  // namespace kest
