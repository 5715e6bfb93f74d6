#pragma once
// Branch-length samples kept per split while a partition list counts trees: the n terminal branches
// first, then one entry per split in the order the list first met them.
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/ExtendedList.h"

namespace kest {

class TAvgBLensList : public TExtendedList {
 public:
  int32_t Index = std::numeric_limits<int32_t>::max();
  double NumTrees = -1.0;
  bool IsTerminal = false;
  std::string PartitionId;

  // Refuses a value for another split.
  void AddValue(const std::string& partitionId, Extended value);
};

class TPartitionsBLensList {
 public:
  explicit TPartitionsBLensList(int32_t numTaxa);

  int32_t NumTaxa = 0;

  int64_t Count() const { return static_cast<int64_t>(FItems.size()); }
  TAvgBLensList* Get(int64_t index) const;
  void AddPartition(const std::string& partitionId, Extended value);
  // The caller owns the map, not the entries.
  std::unique_ptr<std::unordered_map<std::string, TAvgBLensList*>> ToHashMap() const;
  void Clear() { FItems.clear(); }

 private:
  std::vector<std::unique_ptr<TAvgBLensList>> FItems;
};

}  // namespace kest
