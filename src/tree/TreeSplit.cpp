/*
 * Decides whether a string of 0 and 1, one character per taxon index, describes the same
 * bipartition as a stored split. The string becomes two index lists that are compared as sorted
 * sets, so the order within a side does not matter.
 */
#include "tree/TreeSplit.h"

#include <algorithm>

#include "core/KestErrors.h"

namespace kest {

namespace {

// As the integer list's set comparison: comparing against an empty list is refused.
bool SameMembers(std::vector<int32_t> a, std::vector<int32_t> b) {
  if (b.empty()) throw EKestError("Application Error: comparing empty list");
  if (a.size() != b.size()) return false;
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  return a == b;
}

}  // namespace

bool TTreeSplit::Matches(const std::string& splitString) const {
  if (splitString.empty())
    throw EKestError("invalid call to TTreeSplit.Matches - cannot use an empty string");
  std::vector<int32_t> ones, zeros;
  for (size_t i = 0; i < splitString.size(); ++i) {
    if (splitString[i] == '1')
      ones.push_back(static_cast<int32_t>(i));
    else if (splitString[i] == '0')
      zeros.push_back(static_cast<int32_t>(i));
    else
      throw EKestError("invalid partition string - " + splitString);
  }
  // With sides {0,1} and {2,3,4}, both "11000" and "00111" pass here and match; "10000" ends here
  // because one taxon fits neither side.
  if (ones.size() != CladeTaxa.size() && ones.size() != OtherTaxa.size()) return false;
  return (SameMembers(CladeTaxa, ones) && SameMembers(OtherTaxa, zeros)) ||
         (SameMembers(CladeTaxa, zeros) && SameMembers(OtherTaxa, ones));
}

}  // namespace kest
