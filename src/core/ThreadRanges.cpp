#include "core/ThreadRanges.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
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

namespace {

// One job of pieces. The caller waits for the pieces, not for the helpers: a helper that comes late finds
// none left and touches nothing but this shared state, which it keeps alive.
struct TPieceJob {
  std::atomic<int64_t> Next{0};
  std::atomic<int64_t> InHand{0};
  std::atomic<bool> Failed{false};
  std::mutex Lock;
  std::condition_variable Idle;
  std::exception_ptr Error;
  const std::function<void(int64_t)>* Work = nullptr;
  int64_t Pieces = 0;

  void Take() {
    for (;;) {
      // Counted in hand before the piece is claimed: the caller cannot return between the two.
      ++InHand;
      int64_t p = 0;
      const bool got = !Failed.load() && (p = Next++) < Pieces;
      if (got) {
        try {
          (*Work)(p);
        } catch (...) {
          const std::lock_guard<std::mutex> g(Lock);
          if (!Error) Error = std::current_exception();
          Failed = true;
        }
      }
      if (--InHand == 0) {
        const std::lock_guard<std::mutex> g(Lock);
        Idle.notify_all();
      }
      if (!got) return;
    }
  }
};

// Helper threads kept for the jobs: starting seven threads for each step of a reading costs more than some
// steps take. They wait for jobs and live as long as the process; the pool is never destroyed, as they may
// wait in it at exit.
class TPiecePool {
 public:
  static TPiecePool& Get() {
    static TPiecePool* pool = new TPiecePool;
    return *pool;
  }

  // Offers the job to helpers threads at most, starting threads while fewer are kept.
  void Offer(const std::shared_ptr<TPieceJob>& job, int64_t helpers) {
    const std::lock_guard<std::mutex> g(FLock);
    for (int64_t h = 0; h < helpers; ++h) FJobs.push_back(job);
    while (FThreads < helpers) {
      try {
        std::thread([this] { Serve(); }).detach();
      } catch (const std::system_error&) {
        break;  // the caller and the helpers there are take the pieces
      }
      ++FThreads;
    }
    FReady.notify_all();
  }

 private:
  void Serve() {
    for (;;) {
      std::shared_ptr<TPieceJob> job;
      {
        std::unique_lock<std::mutex> g(FLock);
        FReady.wait(g, [&] { return !FJobs.empty(); });
        job = std::move(FJobs.front());
        FJobs.pop_front();
      }
      job->Take();
    }
  }

  std::mutex FLock;
  std::condition_variable FReady;
  std::deque<std::shared_ptr<TPieceJob>> FJobs;
  int64_t FThreads = 0;
};

}  // namespace

void RunPiecesOnDemand(int32_t Threads, int64_t Pieces, const std::function<void(int64_t Piece)>& Work) {
  if (Pieces <= 0) return;
  auto job = std::make_shared<TPieceJob>();
  job->Work = &Work;
  job->Pieces = Pieces;
  const int64_t helpers = std::clamp<int64_t>(Threads, 1, Pieces) - 1;
  if (helpers > 0) TPiecePool::Get().Offer(job, helpers);
  job->Take();
  std::unique_lock<std::mutex> g(job->Lock);
  job->Idle.wait(g, [&] { return job->InHand.load() == 0; });
  if (job->Error) std::rethrow_exception(job->Error);
}

int ReadingThreads() {
  return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1U, 8U));
}

}  // namespace kest
