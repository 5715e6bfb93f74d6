// Arrays in blocks of their own mapping when large, from the heap when small: either kind keeps the
// alignment asked for and the contents through growth.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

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

struct TRecord {
  static void* operator new(std::size_t bytes) { return NewBlockObject(bytes); }
  static void operator delete(void* p) noexcept { DeleteBlockObject(p); }
  int64_t Value = 0;
  char Rest[360] = {};
};

// Whether the page of p is still mapped in this process.
bool Mapped(const void* p) {
#if defined(__linux__)
  unsigned char resident = 0;
  const auto page = reinterpret_cast<uintptr_t>(p) & ~uintptr_t{4095};
  return ::mincore(reinterpret_cast<void*>(page), 4096, &resident) == 0;
#else
  (void)p;
  return true;
#endif
}

// Records made in a scope lie in blocks that go back to the system with their last record, whichever
// thread frees it and whether or not the scope still fills the block; outside a scope they are the heap's.
TEST(BlockObjects, ABlockLivesUntilItsLastObjectIsFreedOnAnyThread) {
  std::vector<std::unique_ptr<TRecord>> records;
  {
    const TBlockObjectScope scope;
    // Enough for several blocks of every size the scope takes.
    for (int i = 0; i < 200000; ++i) {
      records.push_back(std::make_unique<TRecord>());
      records.back()->Value = i;
      ASSERT_EQ(reinterpret_cast<uintptr_t>(records.back().get()) % 16, 0u);
    }
  }
  {
    // The only record of a block that a scope still fills, freed: the block stays for the records to come.
    std::thread([] {
      const TBlockObjectScope scope;
      auto* const alone = new TRecord;
      const auto at = reinterpret_cast<uintptr_t>(alone);
      delete alone;
      const TBlockObjectScope nested;
      auto next = std::make_unique<TRecord>();
      EXPECT_EQ(reinterpret_cast<uintptr_t>(next.get()), at + 384);
      next->Value = 1;
    }).join();
  }
  const TRecord* const first = records.front().get();
  const TRecord* const middle = records[100000].get();
  const TRecord* const end = records.back().get();
  for (std::size_t i = 0; i < records.size(); ++i) ASSERT_EQ(records[i]->Value, static_cast<int64_t>(i));
  // Every record but the first of its block freed on another thread: the block stays with its first.
  std::thread([&] {
    for (std::size_t i = 1; i < records.size(); ++i) records[i].reset();
  }).join();
  EXPECT_FALSE(Mapped(middle));
  EXPECT_FALSE(Mapped(end));
  ASSERT_TRUE(Mapped(first));
  EXPECT_EQ(first->Value, 0);
  records.front().reset();
  EXPECT_FALSE(Mapped(first));

  // Outside a scope, and on a thread whose scope has ended, records come from the heap.
  auto heap = std::make_unique<TRecord>();
  heap->Value = 5;
  std::unique_ptr<TRecord> made;
  std::thread([&] {
    { const TBlockObjectScope scope; }
    made = std::make_unique<TRecord>();
  }).join();
  made.reset();
  EXPECT_EQ(heap->Value, 5);
}

}  // namespace
}  // namespace kest
