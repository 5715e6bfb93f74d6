#pragma once
// The engine test programs count the bytes their allocations hold, so that a test can bound the peak a
// piece of work reaches (reserved but untouched memory counts, which the process's resident size misses).
#include <cstddef>

namespace kest::test {

// False in the sanitizer builds, whose allocator is left alone.
bool HeapIsCounted();
// Starts a new peak at the bytes held now.
void ResetHeapPeak();
// The most bytes held above those at the last reset.
std::size_t HeapPeakSinceReset();
// The bytes held now above those at the last reset (0 when fewer).
std::size_t HeapHeldSinceReset();

template <class F>
std::size_t PeakHeapOf(F&& work) {
  ResetHeapPeak();
  work();
  return HeapPeakSinceReset();
}

}  // namespace kest::test
