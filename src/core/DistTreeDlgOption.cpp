/*
 * Turns an operation code into its enumerator name through a table expanded from the enum's own
 * list, so position and code agree.
 */
#include "core/DistTreeDlgOption.h"

#include <iterator>

namespace kest {

namespace {
#define KEST_OPERATION_NAME(name, flags) #name,
const char* const FNames[] = {KEST_OPERATIONS(KEST_OPERATION_NAME)};
#undef KEST_OPERATION_NAME
static_assert(std::size(FNames) == DistTreeDlgOptionCount);
}  // namespace

std::string DistTreeDlgOptionName(int value) {
  if (value < 0 || value >= DistTreeDlgOptionCount) return std::string();
  return FNames[value];
}

}  // namespace kest
