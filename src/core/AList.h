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
  void Add(std::unique_ptr<T> item) { FItems.push_back(std::move(item)); }
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  // Null outside the list.
  T* Items(int32_t index) const {
    return index >= 0 && index < Count() ? FItems[static_cast<std::size_t>(index)].get() : nullptr;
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
