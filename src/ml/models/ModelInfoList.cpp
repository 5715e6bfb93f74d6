/*
 * Adds, finds, lists and sorts the owned model records, passing over entries whose record was
 * released.
 */
#include "ml/models/ModelInfoList.h"

#include "core/KestErrors.h"
#include "core/PascalRtl.h"

namespace kest {

int TModelInfoList::AddModel(std::unique_ptr<TModelInfo> Info, bool isAminoAcid) {
  FItems.push_back(std::move(Info));
  const int index = Count() - 1;
  // The limit is tested on the index after the append: with 24 allowed, the 24th model has index
  // 23 and passes, while the 25th has index 24 and raises.
  if (index >= MaxModels(isAminoAcid))
    throw EKestError(
        Format("TModelInfoList has more models (%d) than allowed when using amino acid data is %s ", index,
               isAminoAcid ? "True" : "False"));
  return index;
}

bool TModelInfoList::ContainsModel(const TModelInfo& Model) const {
  return std::any_of(FItems.begin(), FItems.end(),
                     [&](const auto& item) { return item && item->FullName == Model.FullName; });
}

TModelInfo* TModelInfoList::FindByBaseModelName(const std::string& Name) const {
  for (const auto& item : FItems)
    if (item && item->BaseModelName() == Name) return item.get();
  return nullptr;
}

std::string TModelInfoList::ModelNamesText() const {
  std::string text;
  for (const auto& item : FItems) {
    if (!item) continue;
    if (!text.empty()) text += ", ";
    text += item->ModelName;
  }
  return text;
}

void TModelInfoList::SortByBic() {
  std::stable_sort(FItems.begin(), FItems.end(), [](const auto& a, const auto& b) {
    // A filled entry goes before an empty one, and two empty ones count as equal, so
    // CompareModelsByBic is not reached with a null.
    if (!a || !b) return a && !b;
    return CompareModelsByBic(*a, *b) < 0;
  });
}

}  // namespace kest
