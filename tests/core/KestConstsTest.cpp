/*
 * Checks that freeing through FreeMemAndNil clears the caller's own pointer, and that elements of
 * a boolean array are separate bytes which two threads may write at the same time.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "core/KestConsts.h"

namespace kest {

TEST(KestConsts, FreeMemAndNilReleasesOnce) {
  PArrayOfExtended row = static_cast<PArrayOfExtended>(std::calloc(10, sizeof(Extended)));
  ASSERT_NE(row, nullptr);
  FreeMemAndNil(row, 10 * static_cast<int>(sizeof(Extended)));
  EXPECT_EQ(row, nullptr);
  FreeMemAndNil(row);  // a second call on the same variable does nothing
  EXPECT_EQ(row, nullptr);
  PMatrixOfExtended m = nullptr;
  FreeMemAndNil(m);
  EXPECT_EQ(m, nullptr);
}

TEST(KestConsts, BoolArraysHoldOneByteFlagsThatThreadsMayWriteApart) {
  static_assert(sizeof(TBooleanByte) == 1);
  TBoolArray flags(64, false);
  std::thread a([&] {
    // One thread takes the even and the other the odd indexes, so neighbouring flags are written
    // together. In std::vector<bool>, which packs flags into shared words, that would be a data
    // race.
    for (size_t i = 0; i < flags.size(); i += 2) flags[i] = true;
  });
  std::thread b([&] {
    for (size_t i = 1; i < flags.size(); i += 2) flags[i] = !flags[i];
  });
  a.join();
  b.join();
  for (size_t i = 0; i < flags.size(); ++i) EXPECT_TRUE(flags[i]) << i;
}

}  // namespace kest
