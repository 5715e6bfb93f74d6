#pragma once
// The fitted models of a model test, best first once sorted by the test; owns its records.
#include <memory>
#include <vector>

#include "ml/models/ModelInfo.h"

namespace kest {

class TModelInfoList {
 public:
  void Add(std::unique_ptr<TModelInfo> Info) { FItems.push_back(std::move(Info)); }
  int Count() const { return static_cast<int>(FItems.size()); }
  TModelInfo& operator[](int i) const { return *FItems.at(static_cast<size_t>(i)); }
  void Clear() { FItems.clear(); }

 private:
  std::vector<std::unique_ptr<TModelInfo>> FItems;
};

}  // namespace kest
