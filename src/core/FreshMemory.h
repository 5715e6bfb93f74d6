#pragma once
// Large arrays that are filled soon after they are made. On virtual machines, taking fresh memory a page
// fault at a time costs more than filling it: these map it whole, ask for huge pages, and fault it in with
// one call per piece.
#include <cstddef>
#include <memory>

namespace kest {

// count zeroed doubles, faulted in on up to threads threads; freed with their last owner. Raises
// std::bad_alloc when the memory cannot be had.
std::shared_ptr<double[]> NewFaultedInDoubles(std::size_t count, int threads);

// Faults in the pages of [begin, end) for writing, their contents left as they are. A kernel without the
// call, or a range it refuses, only loses the speed.
void PrefaultForWriting(const char* begin, const char* end);

}  // namespace kest
