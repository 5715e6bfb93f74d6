// Arrays in blocks of their own mapping when large, from the heap when small: either kind keeps the
// alignment asked for and the contents through growth.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/FreshMemory.h"

namespace kest {
namespace {

struct alignas(64) TLine {
  int64_t value = -1;
  char rest[56] = {};
};

TEST(MappedBlock, ArraysOfEverySizeKeepAlignmentAndContents) {
  // Small and large arrays, and one that grows from one kind into the other.
  for (const size_t count : {size_t{1}, size_t{100}, size_t{16383}, size_t{16384}, size_t{50000}}) {
    std::vector<TLine, TMappedAllocator<TLine>> lines(count);
    ASSERT_EQ(reinterpret_cast<uintptr_t>(lines.data()) % 64, 0u) << count;
    for (size_t i = 0; i < count; ++i) {
      ASSERT_EQ(lines[i].value, -1) << i;
      lines[i].value = static_cast<int64_t>(i);
    }
    for (size_t i = 0; i < count; ++i) lines.push_back(lines[i]);
    ASSERT_EQ(reinterpret_cast<uintptr_t>(lines.data()) % 64, 0u) << count;
    for (size_t i = 0; i < 2 * count; ++i)
      ASSERT_EQ(lines[i].value, static_cast<int64_t>(i % count)) << count;
  }
  std::vector<double, TMappedAllocator<double>> values(1 << 18, 2.5);
  double sum = 0;
  for (const double v : values) sum += v;
  EXPECT_EQ(sum, 2.5 * (1 << 18));
}

TEST(MappedBlock, ABlockGivenBackServesTheNextOfItsSizeMadeAfresh) {
  using TLines = std::vector<TLine, TMappedAllocator<TLine>>;
  const void* first = nullptr;
  {
    TLines lines(50000);
    first = lines.data();
    for (TLine& l : lines) l.value = 7;
  }
  {
    // Of the same size to the mapping's unit: the block given back, its elements made anew.
    const TLines again(50010);
    EXPECT_EQ(again.data(), first);
    for (const TLine& l : again) ASSERT_EQ(l.value, -1);
  }
  {
    const TLines larger(200000);
    EXPECT_NE(larger.data(), first);
  }
  ReleaseSpareBlock();
  const TLines after(50000);
  EXPECT_EQ(after[49999].value, -1);
}

}  // namespace
}  // namespace kest
