#include "core/ThreadRanges.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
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
  if (Pieces <= 0) return;
  // The caller waits for the pieces, not for the threads: one the system starts late finds none left and
  // touches nothing but this shared state, which it keeps alive.
  struct TShared {
    std::atomic<int64_t> Next{0};
    std::atomic<int64_t> InHand{0};
    std::atomic<bool> Failed{false};
    std::mutex Lock;
    std::condition_variable Idle;
    std::exception_ptr Error;
    const std::function<void(int64_t)>* Work = nullptr;
    int64_t Pieces = 0;
  };
  auto shared = std::make_shared<TShared>();
  shared->Work = &Work;
  shared->Pieces = Pieces;
  auto take = [](TShared& s) {
    for (;;) {
      // Counted in hand before the piece is claimed: the caller cannot return between the two.
      ++s.InHand;
      int64_t p = 0;
      const bool got = !s.Failed.load() && (p = s.Next++) < s.Pieces;
      if (got) {
        try {
          (*s.Work)(p);
        } catch (...) {
          const std::lock_guard<std::mutex> g(s.Lock);
          if (!s.Error) s.Error = std::current_exception();
          s.Failed = true;
        }
      }
      if (--s.InHand == 0) {
        const std::lock_guard<std::mutex> g(s.Lock);
        s.Idle.notify_all();
      }
      if (!got) return;
    }
  };
  const int64_t helpers = std::clamp<int64_t>(Threads, 1, Pieces) - 1;
  for (int64_t t = 0; t < helpers; ++t) {
    try {
      std::thread([shared, take] { take(*shared); }).detach();
    } catch (const std::system_error&) {
      break;  // the caller and those started take the pieces
    }
  }
  take(*shared);
  std::unique_lock<std::mutex> g(shared->Lock);
  shared->Idle.wait(g, [&] { return shared->InHand.load() == 0; });
  if (shared->Error) std::rethrow_exception(shared->Error);
}

int ReadingThreads() {
  return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1U, 8U));
}

}  // namespace kest
