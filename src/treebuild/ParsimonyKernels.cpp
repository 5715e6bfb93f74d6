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
