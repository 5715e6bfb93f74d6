#pragma once
// The fitted models of a model test, best first once sorted by the test; owns its records.
#include <memory>
#include <vector>

#include "ml/models/ModelInfo.h"

namespace kest {

class TModelInfoList {
 public:
  TModelInfoList() = default;
  TModelInfoList(const TModelInfoList& Source) { Assign(Source); }
  TModelInfoList& operator=(const TModelInfoList& Source) {
    if (this != &Source) Assign(Source);
    return *this;
  }

  void Add(std::unique_ptr<TModelInfo> Info) { FItems.push_back(std::move(Info)); }
  void Insert(int i, std::unique_ptr<TModelInfo> Info) { FItems.insert(FItems.begin() + i, std::move(Info)); }
  int Count() const { return static_cast<int>(FItems.size()); }
  TModelInfo& operator[](int i) const { return *FItems.at(static_cast<size_t>(i)); }
  // Null for an entry whose record was taken out and not yet packed away.
  TModelInfo* GetItem(int i) const { return FItems.at(static_cast<size_t>(i)).get(); }
  void Clear() { FItems.clear(); }
  // Removes the entry and frees its record.
  void Delete(int i) { FItems.erase(FItems.begin() + i); }
  // The record of entry i leaves the list's care; the entry stays, empty, until Pack.
  std::unique_ptr<TModelInfo> Release(int i) { return std::move(FItems.at(static_cast<size_t>(i))); }
  // Drops the empty entries.
  void Pack() { std::erase(FItems, nullptr); }
  // A copy of every record (empty entries stay empty).
  void Assign(const TModelInfoList& Source) {
    std::vector<std::unique_ptr<TModelInfo>> items;
    items.reserve(Source.FItems.size());
    for (const auto& s : Source.FItems) {
      if (!s) {
        items.push_back(nullptr);
        continue;
      }
      auto info = std::make_unique<TModelInfo>();
      *info = *s;
      items.push_back(std::move(info));
    }
    FItems = std::move(items);
  }

 private:
  std::vector<std::unique_ptr<TModelInfo>> FItems;
};

}  // namespace kest
