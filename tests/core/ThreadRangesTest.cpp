/*
 * Exercises two ways of spreading work over threads: contiguous ranges fixed beforehand and single
 * pieces handed out on demand. Counters per item prove that nothing is skipped or done twice.
 * Exceptions thrown in a piece must arrive at the caller. Atomics are used for what several
 * threads change, and short sleeps make the timing predictable.
 */
#include "core/ThreadRanges.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace kest {
namespace {

TEST(ThreadRanges, EveryItemOnceAndTheFirstPieceOnTheCaller) {
  struct Case {
    int32_t threads;
    int64_t count;
  };
  for (const Case c : {Case{1, 10}, Case{3, 10}, Case{8, 5}, Case{0, 4}, Case{4, 1}, Case{5, 0}}) {
    SCOPED_TRACE(std::to_string(c.threads) + " threads, " + std::to_string(c.count) + " items");
    std::vector<std::atomic<int>> seen(static_cast<size_t>(c.count));
    std::atomic<int> pieces{0};
    std::atomic<bool> firstOnCaller{false};
    const auto caller = std::this_thread::get_id();
    RunInThreadRanges(c.threads, c.count, [&](int64_t first, int64_t last) {
      // An empty range must never be handed to the callback.
      ASSERT_LT(first, last);
      ++pieces;
      if (first == 0) firstOnCaller = std::this_thread::get_id() == caller;
      for (int64_t k = first; k < last; ++k) ++seen[static_cast<size_t>(k)];
    });
    for (const auto& s : seen) EXPECT_EQ(s.load(), 1);
    // There are never more pieces than items, and a thread count of 0 counts as 1: 8 threads with
    // 5 items give 5 pieces, 0 threads with 4 items give one.
    EXPECT_EQ(pieces.load(), std::min<int64_t>(std::max(c.threads, 1), c.count));
    if (c.count > 0) EXPECT_TRUE(firstOnCaller.load());
  }
}

TEST(ThreadRanges, AFailureReachesTheCallerAfterThePiecesEnd) {
  std::atomic<int> ended{0};
  try {
    RunInThreadRanges(4, 8, [&](int64_t first, int64_t) {
      // Eight items over four threads make ranges of two, so the last one starts at 6. The others
      // are still asleep when it throws.
      if (first == 6) throw std::runtime_error("piece 4 failed");
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      ++ended;
    });
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "piece 4 failed");
  }
  // Three means that the exception was held back until the other ranges had finished.
  EXPECT_EQ(ended.load(), 3);
}

TEST(ThreadRanges, PiecesOnDemandEachOnceAFailureEndsTheHandingOut) {
  for (const auto [threads, count] :
       {std::pair{1, 10}, std::pair{3, 10}, std::pair{8, 5}, std::pair{0, 4}, std::pair{4, 0}}) {
    SCOPED_TRACE(std::to_string(threads) + " threads, " + std::to_string(count) + " pieces");
    std::vector<std::atomic<int>> seen(static_cast<size_t>(count));
    RunPiecesOnDemand(threads, count, [&](int64_t p) { ++seen[static_cast<size_t>(p)]; });
    for (const auto& s : seen) EXPECT_EQ(s.load(), 1);
  }
  // One thread held up: the others take its share.
  std::vector<std::thread::id> by(12);
  RunPiecesOnDemand(3, 12, [&](int64_t p) {
    // Piece 0 blocks its thread while the other two work through the remaining eleven. That
    // thread's id should therefore appear once.
    if (p == 0) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    by[static_cast<size_t>(p)] = std::this_thread::get_id();
  });
  EXPECT_EQ(std::count(by.begin(), by.end(), by[0]), 1);
  std::atomic<int> ran{0};
  try {
    RunPiecesOnDemand(2, 1000, [&](int64_t p) {
      ++ran;
      if (p == 3) throw std::runtime_error("piece 3 failed");
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "piece 3 failed");
  }
  // After the failure just the pieces already under way still finish, far fewer than the 1000
  // requested.
  EXPECT_LT(ran.load(), 10);
}

}  // namespace
}  // namespace kest
