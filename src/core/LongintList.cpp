/*
 * Keeps the integers in a vector with a flag that tells whether they are in ascending order.
 * Changes that may break the order clear the flag, and Find sorts again before its binary search.
 * Lookups through Find or SameValues can therefore move entries, and indexes obtained earlier may
 * then point at other values.
 */
#include "core/LongintList.h"

#include <algorithm>
#include <utility>

#include "core/KestErrors.h"
#include "core/PascalRtl.h"

namespace kest {

void TLongintList::CheckIndex(int32_t index) const {
  if (index < 0 || index >= Count()) throw EKestError(Format("List index (%d) out of bounds", index));
}

int32_t TLongintList::GetValue(int32_t index) const {
  CheckIndex(index);
  return FValues[index];
}

void TLongintList::SetValue(int32_t index, int32_t value) {
  CheckIndex(index);
  FValues[index] = value;
  FIsSorted = false;
}

int32_t TLongintList::Add(int32_t value) {
  FValues.push_back(value);
  FIsSorted = false;
  return Count() - 1;
}

void TLongintList::Delete(int32_t index) {
  CheckIndex(index);
  // Removing an entry leaves the others in order, so the sorted flag stays as it is.
  FValues.erase(FValues.begin() + index);
}

void TLongintList::Clear() {
  FValues.clear();
}

int32_t TLongintList::FindValue(int32_t value) const {
  const auto it = std::find(FValues.begin(), FValues.end(), value);
  return it == FValues.end() ? -1 : static_cast<int32_t>(it - FValues.begin());
}

int32_t TLongintList::BinarySearch(int32_t value, int32_t lo, int32_t hi) const {
  while (lo <= hi) {
    // Written this way because lo + hi could overflow.
    const int32_t mid = lo + (hi - lo) / 2;
    if (value < FValues[mid]) {
      hi = mid - 1;
    } else if (value > FValues[mid]) {
      lo = mid + 1;
    } else {
      // With duplicates this need not be the first one: in {5, 5, 5} the search returns 1.
      return mid;
    }
  }
  return -1;
}

int32_t TLongintList::Find(int32_t value) {
  if (!FIsSorted) Sort();
  return BinarySearch(value, 0, Count() - 1);
}

bool TLongintList::SameValues(const TLongintList& other) {
  // Raised even when this list is empty too.
  if (other.Count() == 0) throw EKestError("Application Error: comparing empty list");
  if (other.Count() != Count()) return false;
  for (int32_t v : other.FValues)
    if (Find(v) < 0) return false;
  return true;
}

void TLongintList::Sort() {
  std::sort(FValues.begin(), FValues.end());
  FIsSorted = true;
}

void TLongintList::Shuffle(TRandomEngine& engine) {
  for (int32_t i = Count() - 1; i >= 0; --i) {
    // The bound i + 1 lets an entry keep its place.
    const auto j = static_cast<int32_t>(RandomIntBelow(engine, static_cast<uint64_t>(i) + 1));
    std::swap(FValues[i], FValues[j]);
  }
  FIsSorted = false;
}

}  // namespace kest
