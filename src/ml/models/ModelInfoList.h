#pragma once
// The fitted models of a model test, best first once sorted by the test; owns its records.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ml/models/ModelInfo.h"

namespace kest {

// 1 when a's BIC is greater, -1 when smaller, 0 when equal or unordered (a NaN).
inline int CompareModelsByBic(const TModelInfo& a, const TModelInfo& b) {
  if (a.BIC > b.BIC) return 1;
  if (a.BIC < b.BIC) return -1;
  return 0;
}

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
  void DeleteAll() { Clear(); }
  // The sizes of the two full candidate sets.
  static int MaxModels(bool isAminoAcid) { return isAminoAcid ? 64 : 24; }
  // Appends and returns the new index; an index at or past MaxModels raises (the model stays in the list).
  int AddModel(std::unique_ptr<TModelInfo> Info, bool isAminoAcid);
  // Some item has the same long name.
  bool ContainsModel(const TModelInfo& Model) const;
  // The first item of that base model name; null when none.
  TModelInfo* FindByBaseModelName(const std::string& Name) const;
  // The short names joined with ", ".
  std::string ModelNamesText() const;
  void AssignCopies(const TModelInfoList& Source) { Assign(Source); }
  // Ascending BIC (empty entries last); equal values keep their order.
  void SortByBic();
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
