#pragma once
// An ordered list that owns its items; an analysis's partition list is one of text lists.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/StringList.h"

namespace kest {

template <class T>
class TAList {
 public:
  T* Add(std::unique_ptr<T> item) {
    FItems.push_back(std::move(item));
    return FItems.back().get();
  }
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  // Null outside the list.
  T* Items(int32_t index) const {
    return index >= 0 && index < Count() ? FItems[static_cast<std::size_t>(index)].get() : nullptr;
  }
  // An index outside the list deletes nothing.
  void Delete(int32_t index) {
    if (index >= 0 && index < Count()) FItems.erase(FItems.begin() + index);
  }
  // -1 for an item the list does not hold.
  int32_t IndexOf(const T* item) const {
    for (int32_t i = 0; i < Count(); ++i)
      if (FItems[static_cast<std::size_t>(i)].get() == item) return i;
    return -1;
  }
  // The last item is freed first.
  void Clear() {
    while (!FItems.empty()) FItems.pop_back();
  }

 private:
  std::vector<std::unique_ptr<T>> FItems;
};

using TPartitionTextList = TAList<TStringList>;

// A new list holding a copy of every item's lines.
inline std::unique_ptr<TPartitionTextList> CopyPartitionTextList(const TPartitionTextList& source) {
  auto copy = std::make_unique<TPartitionTextList>();
  for (int32_t i = 0; i < source.Count(); ++i) copy->Add(std::make_unique<TStringList>(*source.Items(i)));
  return copy;
}

}  // namespace kest
