/*
 * Checks the entropy, in bits, of a sequence's composition over a list of zero-based sites: two
 * equally frequent states give 1, four give 2, no sites give 0.
 */
#include "data/ShannonEntropy.h"

#include <gtest/gtest.h>

namespace kest {

TEST(ShannonEntropy, CompositionInBits) {
  const auto entropy = [](const char* s, std::vector<int32_t> sites, bool amino = false) {
    return TShannonEntropy(s, amino, sites).Entropy;
  };
  const std::vector<int32_t> four = {0, 1, 2, 3};
  EXPECT_DOUBLE_EQ(entropy("AACC", four), 1.0);
  EXPECT_DOUBLE_EQ(entropy("AAAA", four), 0.0);
  EXPECT_DOUBLE_EQ(entropy("ACGT", four), 2.0);
  EXPECT_DOUBLE_EQ(entropy("ACGT", {}), 0.0);
  EXPECT_DOUBLE_EQ(entropy("AAUU", four), entropy("AATT", four));
  EXPECT_DOUBLE_EQ(entropy("xxAACCxx", {2, 3, 4, 5}), 1.0);
  EXPECT_DOUBLE_EQ(entropy("LK", {0, 1}, true), 1.0);
  TShannonEntropy e("A-?C", false, four);
  // The gap and the question mark both fall in the last slot, and SiteCount includes them: 1 + 1 +
  // 2 = 4.
  EXPECT_EQ(e.Counts, (std::vector<int32_t>{1, 0, 1, 0, 2}));
  EXPECT_EQ(e.SiteCount, 4);
}

}  // namespace kest
