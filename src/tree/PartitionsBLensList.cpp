/*
 * Collects branch-length samples per split, each entry known by its 0/1 text. The constructor
 * makes the terminal entries, so taxon i sits at index i, and AddPartition appends later splits
 * behind them with their first value. Entries are held by pointer, so growth of the list leaves
 * the addresses given out by Get and ToHashMap valid until Clear.
 */
#include "tree/PartitionsBLensList.h"

#include "core/KestErrors.h"
#include "core/PascalRtl.h"

namespace kest {

void TAvgBLensList::AddValue(const std::string& partitionId, Extended value) {
  if (partitionId != PartitionId)
    throw EKestError(Format("mismatched partition identifiers %s vs %s", PartitionId, partitionId));
  Add(value);
}

TPartitionsBLensList::TPartitionsBLensList(int32_t numTaxa) : NumTaxa(numTaxa) {
  for (int32_t i = 0; i < numTaxa; ++i) {
    auto entry = std::make_unique<TAvgBLensList>();
    entry->Index = i;
    // With 4 taxa, taxon 1 gets the text 0100.
    entry->PartitionId.assign(static_cast<size_t>(numTaxa), '0');
    entry->PartitionId[static_cast<size_t>(i)] = '1';
    entry->NumTrees = 0.0;
    entry->IsTerminal = true;
    FItems.push_back(std::move(entry));
  }
}

TAvgBLensList* TPartitionsBLensList::Get(int64_t index) const {
  if (index < 0 || index >= Count())
    throw EKestError(Format("branch length list index out of bounds: %d", static_cast<int64_t>(index)));
  return FItems[static_cast<size_t>(index)].get();
}

void TPartitionsBLensList::AddPartition(const std::string& partitionId, Extended value) {
  auto entry = std::make_unique<TAvgBLensList>();
  entry->PartitionId = partitionId;
  entry->Add(value);
  FItems.push_back(std::move(entry));
}

std::unique_ptr<std::unordered_map<std::string, TAvgBLensList*>> TPartitionsBLensList::ToHashMap() const {
  auto map = std::make_unique<std::unordered_map<std::string, TAvgBLensList*>>();
  // emplace keeps the earlier entry when two share a text.
  for (const auto& e : FItems) map->emplace(e->PartitionId, e.get());
  return map;
}

}  // namespace kest
