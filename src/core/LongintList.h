#pragma once
// A list of 32-bit integers with linear and binary search, a set comparison and shuffling.
#include <cstdint>
#include <vector>

#include "core/RandomNumbers.h"

namespace kest {

class TLongintList {
 public:
  TLongintList() = default;

  int32_t Count() const { return static_cast<int32_t>(FValues.size()); }
  bool IsSorted() const { return FIsSorted; }
  int32_t GetValue(int32_t index) const;
  void SetValue(int32_t index, int32_t value);
  int32_t operator[](int32_t index) const { return GetValue(index); }
  int32_t Add(int32_t value);
  void Delete(int32_t index);
  void Clear();
  // First index holding the value, by linear search; -1 when absent.
  int32_t FindValue(int32_t value) const;
  // Sorts unless already sorted, then binary search: the index of one entry with the value, or -1.
  int32_t Find(int32_t value);
  int32_t SortedIndexOf(int32_t value) { return Find(value); }
  bool HasValue(int32_t value) { return Find(value) >= 0; }
  // True when the counts are equal and every value of other occurs here; sorts this list.
  bool SameValues(const TLongintList& other);
  bool SameMembers(const TLongintList& other) { return SameValues(other); }
  void Sort();
  // Fisher-Yates with the caller's generator.
  void Shuffle(TRandomEngine& engine);

 private:
  void CheckIndex(int32_t index) const;
  int32_t BinarySearch(int32_t value, int32_t lo, int32_t hi) const;
  std::vector<int32_t> FValues;
  bool FIsSorted = false;
};

}  // namespace kest
