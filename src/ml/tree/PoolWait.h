#pragma once
// Hand-over between the likelihood tree's worker threads. A waiting thread spins for a bounded time (a
// hand-over within a computation often follows within microseconds), then sleeps until signalled: on a
// machine with more runnable threads than cores, a spinning waiter takes the processor from the thread it
// waits for.
#include <immintrin.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <cstdint>

namespace kest::pool {

// Pauses between looks at the clock while spinning.
constexpr int kSpinPauses = 128;
// The jobs of a fit follow each other within tens of microseconds, and within some hundreds where the caller
// works alone in between (a branch's set-up): a waiter that slept would cost the thread that hands it work a
// system call, and would arrive when the job is done.
constexpr int64_t kSpinMicros = 1000;

// Each change that a waiter may be waiting for is followed by a Signal on the waiter's epoch.
inline void Signal(std::atomic<uint32_t>& Epoch) {
  Epoch.fetch_add(1, std::memory_order_acq_rel);
  Epoch.notify_all();
}

template <class TReady>
void WaitUntil(std::atomic<uint32_t>& Epoch, TReady Ready) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::microseconds(kSpinMicros);
  do {
    for (int i = 0; i < kSpinPauses; ++i) {
      if (Ready()) return;
      _mm_pause();
    }
    // On a machine with every core taken the processor goes to a thread that has work; on an idle one this
    // returns at once.
    sched_yield();
  } while (std::chrono::steady_clock::now() < end);
  for (;;) {
    const uint32_t seen = Epoch.load(std::memory_order_acquire);
    if (Ready()) return;
    Epoch.wait(seen, std::memory_order_acquire);
  }
}

// A lock for the few instructions of a hand-over: a contended mutex would put its waiters to sleep in the
// kernel and cost its holder a wake-up call on release, several times the work it guards.
class TSpinLock {
 public:
  void lock() {
    int n = 0;
    while (FHeld.exchange(true, std::memory_order_acquire))
      while (FHeld.load(std::memory_order_relaxed)) {
        _mm_pause();
        // A holder without a processor (more runnable threads than cores) gets one.
        if ((++n & 1023) == 0) sched_yield();
      }
  }
  void unlock() { FHeld.store(false, std::memory_order_release); }

 private:
  std::atomic<bool> FHeld{false};
};

}  // namespace kest::pool
