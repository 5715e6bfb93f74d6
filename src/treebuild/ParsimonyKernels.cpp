#include "treebuild/ParsimonyKernels.h"

#include "core/KestErrors.h"

namespace kest {

namespace parsim_scalar {
#include "treebuild/ParsimonyKernels.inc"
}  // namespace parsim_scalar

#pragma GCC push_options
#pragma GCC target("avx2,popcnt")
#pragma GCC optimize("O3")
namespace parsim_avx2 {
#include "treebuild/ParsimonyKernels.inc"
}  // namespace parsim_avx2
#pragma GCC pop_options

int32_t FixedSiteSteps(const uint32_t* codes, int32_t count, uint32_t mask) {
  // Single states seen once and more than once, and the states every ambiguity code allows.
  uint32_t once = 0, twice = 0, common = mask;
  int32_t singles = 0;
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t c = codes[i] & mask;
    if (c == 0 || c == mask) continue;
    if (c & (c - 1)) {
      common &= c;
      continue;
    }
    ++singles;
    if (twice & c) continue;
    if (once & c) {
      once &= ~c;
      twice |= c;
    } else {
      once |= c;
    }
  }
  const int32_t repeated = __builtin_popcount(twice), alone = __builtin_popcount(once);
  if (repeated >= 2) return -1;
  // Giving every ambiguity code the one repeated state (or a state seen once, when none is repeated) adds no
  // state to the site, so the single states' lower bound is reached on every tree.
  if (repeated == 1) return (common & twice) ? alone : -1;
  if (singles == 0) return common ? 0 : -1;
  return (common & once) ? singles - 1 : -1;
}

bool ParsimKernelsHaveAvx2() {
  static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
  return has;
}

const TParsimKernels& GetParsimKernels(int32_t planes, bool vectorised) {
  const bool avx2 = vectorised && ParsimKernelsHaveAvx2();
  switch (planes) {
    case 4:
      return avx2 ? parsim_avx2::KernelTable<4>() : parsim_scalar::KernelTable<4>();
    case 20:
      return avx2 ? parsim_avx2::KernelTable<20>() : parsim_scalar::KernelTable<20>();
    default:
      throw EKestError("Application Error: parsimony kernels exist for 4 and 20 states only");
  }
}

}  // namespace kest
