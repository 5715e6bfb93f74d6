#pragma once
// Hand-over between the likelihood tree's worker threads: a waiting thread polls with processor yields for a
// short while (hand-overs follow each other closely during a computation), then sleeps until signalled.
#include <atomic>
#include <cstdint>
#include <thread>

namespace kest::pool {

constexpr int kSpinYields = 4000;

// Each change that a waiter may be waiting for is followed by a Signal on the waiter's epoch.
inline void Signal(std::atomic<uint32_t>& Epoch) {
  Epoch.fetch_add(1, std::memory_order_acq_rel);
  Epoch.notify_all();
}

template <class TReady>
void WaitUntil(std::atomic<uint32_t>& Epoch, TReady Ready) {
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
