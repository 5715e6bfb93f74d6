#pragma once
// Hand-over between the likelihood tree's worker threads. A waiting thread first spins on the processor
// (hand-overs within a computation follow each other within microseconds, and giving up the processor on a
// busy machine costs a whole time slice), then sleeps until signalled.
#include <immintrin.h>

#include <atomic>
#include <cstdint>
#include <thread>

namespace kest::pool {

constexpr int kSpinPauses = 2000;
constexpr int kSpinYields = 10;

// Each change that a waiter may be waiting for is followed by a Signal on the waiter's epoch.
inline void Signal(std::atomic<uint32_t>& Epoch) {
  Epoch.fetch_add(1, std::memory_order_acq_rel);
  Epoch.notify_all();
}

template <class TReady>
void WaitUntil(std::atomic<uint32_t>& Epoch, TReady Ready) {
  for (int i = 0; i < kSpinPauses; ++i) {
    if (Ready()) return;
    _mm_pause();
  }
  for (int i = 0; i < kSpinYields; ++i) {
    if (Ready()) return;
    std::this_thread::yield();
  }
  for (;;) {
    const uint32_t seen = Epoch.load(std::memory_order_acquire);
    if (Ready()) return;
    Epoch.wait(seen, std::memory_order_acquire);
  }
}

}  // namespace kest::pool
