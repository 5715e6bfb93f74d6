/*
 * Turns a code into its enumerator's spelling through a table stringised from the header's list,
 * with a range check before indexing.
 */
#include "analysis/DistType.h"

#include <iterator>

namespace kest {

namespace {
#define KEST_DIST_TYPE_NAME(name) #name,
const char* const FNames[] = {KEST_DIST_TYPES(KEST_DIST_TYPE_NAME)};
#undef KEST_DIST_TYPE_NAME
static_assert(std::size(FNames) == DistTypeCount);
}  // namespace

std::string DistTypeName(int value) {
  if (value < 0 || value >= DistTypeCount) return std::string();
  return FNames[value];
}

}  // namespace kest
