#pragma once
// The benchmark programs start as the program does, with the allocator's huge pages; --small-pages among
// their arguments leaves the allocator as the system sets it.
#include <algorithm>
#include <cstring>

#include "core/HeapPolicy.h"

namespace kest::bench {

inline void StartWithProgramHeap(int argc, char** argv) {
  if (std::none_of(argv + 1, argv + argc, [](const char* s) { return std::strcmp(s, "--small-pages") == 0; }))
    RequestHugePageHeap(argv);
}

}  // namespace kest::bench
