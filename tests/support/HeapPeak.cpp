/*
 * Replaces the global operator new and delete so that the usable size of each block is added to a
 * running total when handed out and taken off when released. The total, its highest value and its
 * value at the last reset are atomics shared by all threads. Blocks taken straight from malloc are
 * not counted. In sanitizer builds the replacements are compiled out and the totals stay zero.
 */
#include "support/HeapPeak.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

// The sanitizers bring their own allocator, which checks more than counting would.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KEST_COUNT_HEAP 0
#else
#define KEST_COUNT_HEAP 1
#endif

namespace {

constexpr bool kCounted = KEST_COUNT_HEAP;

// Constant-initialized, so allocations made by other files' static initializers already find them
// ready.
std::atomic<long long> gHeld{0};
std::atomic<long long> gBase{0};
std::atomic<long long> gPeak{0};

#if KEST_COUNT_HEAP

void Count(void* p) {
  if (!p) return;
  // fetch_add returns the total before this block, so the size is added once more to get the total
  // with it.
  const long long now =
      gHeld.fetch_add(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed) +
      static_cast<long long>(malloc_usable_size(p));
  long long peak = gPeak.load(std::memory_order_relaxed);
  // A failed exchange reloads peak, so the loop ends once this total is stored or another thread
  // has stored one at least as high.
  while (now > peak && !gPeak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
  }
}

void* Allocate(std::size_t n) {
  // malloc(0) may return null, which the next line would take for a failure.
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  Count(p);
  return p;
}

void* AllocateAligned(std::size_t n, std::align_val_t a) {
  const auto align = static_cast<std::size_t>(a);
  // The size is rounded up to a multiple of the alignment: 100 bytes at 64 become 128.
  void* p = std::aligned_alloc(align, (n + align - 1) / align * align);
  if (!p) throw std::bad_alloc();
  Count(p);
  return p;
}

void Release(void* p) {
  if (!p) return;
  // The size must be read before the block is freed.
  gHeld.fetch_sub(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
  std::free(p);
}
#endif

}  // namespace

namespace kest::test {

void ResetHeapPeak() {
  const long long now = gHeld.load();
  gBase.store(now);
  gPeak.store(now);
}

std::size_t HeapPeakSinceReset() {
  const long long d = gPeak.load() - gBase.load();
  return d > 0 ? static_cast<std::size_t>(d) : 0;
}

std::size_t HeapHeldSinceReset() {
  const long long d = gHeld.load() - gBase.load();
  return d > 0 ? static_cast<std::size_t>(d) : 0;
}

bool HeapIsCounted() {
  return kCounted;
}

}  // namespace kest::test

#if KEST_COUNT_HEAP
void* operator new(std::size_t n) {
  return Allocate(n);
}
void* operator new[](std::size_t n) {
  return Allocate(n);
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  // An exception leaving a noexcept function would end the program, so bad_alloc becomes null
  // here.
  try {
    return Allocate(n);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return Allocate(n);
  } catch (...) {
    return nullptr;
  }
}
void* operator new(std::size_t n, std::align_val_t a) {
  return AllocateAligned(n, a);
}
void* operator new[](std::size_t n, std::align_val_t a) {
  return AllocateAligned(n, a);
}
void operator delete(void* p) noexcept {
  Release(p);
}
void operator delete[](void* p) noexcept {
  Release(p);
}
// The size passed in is ignored: Release must take off the usable size that Count added.
void operator delete(void* p, std::size_t) noexcept {
  Release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  Release(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  Release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  Release(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
  Release(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
  Release(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
  Release(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
  Release(p);
}
#endif
