/*
 * Turns an option code's ordinal into its enumerator name by indexing a table expanded from the
 * same list as the enum.
 */
#include "analysis/TreeType.h"

#include <iterator>

namespace kest {

namespace {
#define KEST_TREE_TYPE_NAME(name) #name,
const char* const FNames[] = {KEST_TREE_TYPES(KEST_TREE_TYPE_NAME)};
#undef KEST_TREE_TYPE_NAME
static_assert(std::size(FNames) == TreeTypeCount);
}  // namespace

std::string TreeTypeName(int value) {
  if (value < 0 || value >= TreeTypeCount) return std::string();
  return FNames[value];
}

}  // namespace kest
