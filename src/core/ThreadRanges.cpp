#include "core/ThreadRanges.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>
#include <vector>

namespace kest {

void RunInThreadRanges(int32_t Threads, int64_t Count,
                       const std::function<void(int64_t First, int64_t Last)>& Work) {
  if (Count <= 0) return;
  const int64_t pieces = std::clamp<int64_t>(Threads, 1, Count);
  std::vector<std::exception_ptr> failures(static_cast<size_t>(pieces));
  auto run = [&](int64_t p) {
    try {
      Work(Count * p / pieces, Count * (p + 1) / pieces);
    } catch (...) {
      failures[static_cast<size_t>(p)] = std::current_exception();
    }
  };
  std::vector<std::thread> others;
  others.reserve(static_cast<size_t>(pieces - 1));
  try {
    for (int64_t p = 1; p < pieces; ++p) others.emplace_back(run, p);
  } catch (...) {
    // Without a thread its piece runs here.
    for (int64_t p = static_cast<int64_t>(others.size()) + 1; p < pieces; ++p) run(p);
  }
  run(0);
  for (std::thread& t : others) t.join();
  for (const std::exception_ptr& e : failures)
    if (e) std::rethrow_exception(e);
}

void RunPiecesOnDemand(int32_t Threads, int64_t Pieces, const std::function<void(int64_t Piece)>& Work) {
  const int64_t threads = std::clamp<int64_t>(Threads, 1, std::max<int64_t>(Pieces, 1));
  std::atomic<int64_t> next{0};
  std::atomic<bool> failed{false};
  RunInThreadRanges(static_cast<int32_t>(threads), threads, [&](int64_t, int64_t) {
    for (int64_t p; !failed.load(std::memory_order_relaxed) && (p = next++) < Pieces;) {
      try {
        Work(p);
      } catch (...) {
        failed = true;
        throw;
      }
    }
  });
}

int ReadingThreads() {
  return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1U, 8U));
}

}  // namespace kest
