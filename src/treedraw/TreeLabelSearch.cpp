#include "treedraw/TreeLabelSearch.h"

#include "core/PascalRtl.h"
#include "core/StringUtils.h"
#include "core/UIServices.h"

namespace kest {

int TTreeLabelSearch::Find(const std::vector<std::string>& labels, const std::string& query, bool contains,
                           int& focused, bool newQuery, const std::string& kind) {
  if (query.empty()) {
    Clear();
    return -1;
  }
  const char dq = '"';
  if (newQuery || FMatches.empty()) {
    Clear();
    const std::string q = UpperCase(query);
    for (std::size_t i = 0; i < labels.size(); ++i) {
      const std::size_t at = UpperCase(labels[i]).find(q);
      if (contains ? at != std::string::npos : at == 0) FMatches.push_back(static_cast<int>(i));
    }
    if (FMatches.empty()) {
      UI().ShowMessage("Search query " + std::string(1, dq) + query + dq + " not found among " + kind);
      return -1;
    }
    FFocused = 1;
  } else if (FFocused >= static_cast<int>(FMatches.size())) {
    UI().ShowMessage("No more matches found for " + std::string(1, dq) + query + dq + " among " + kind);
    FFocused = 0;
    return -1;
  } else {
    ++FFocused;
  }
  focused = FFocused;
  return static_cast<int>(FMatches.size());
}

void TTreeLabelSearch::Clear() {
  FMatches.clear();
  FFocused = 0;
}

int TTreeLabelSearch::FocusedLabel() const {
  return FFocused > 0 ? FMatches[FFocused - 1] : -1;
}

int TTaxaNamesSearch::Search(const std::string& query, const std::vector<TNodeDisplayInfo>& infos,
                             bool startsWith) {
  FCurrentIndex = -1;
  FMatchCount = 0;
  FCurrentNodeIndex = -1;
  FQuery = query;
  ClearRecords();
  FRecords = infos;
  const std::string q = LowerCase(query);
  for (std::size_t i = 0; i < FRecords.size(); ++i) {
    TNodeDisplayInfo& r = FRecords[i];
    r.Matched = startsWith ? LowerCase(r.Name).rfind(q, 0) == 0 : ContainsTextIgnoreCase(r.Name, query);
    if (!r.Matched) continue;
    if (FMatchCount == 0) {
      FCurrentIndex = static_cast<int>(i);
      FCurrentNodeIndex = r.NodeIndex;
    }
    ++FMatchCount;
  }
  if (FMatchCount > 0) FCurrentMatchNumber = 1;
  return FMatchCount;
}

bool TTaxaNamesSearch::HasMoreMatches() const {
  for (std::size_t i = static_cast<std::size_t>(FCurrentIndex + 1); i < FRecords.size(); ++i)
    if (FRecords[i].Matched) return true;
  return false;
}

int TTaxaNamesSearch::NextMatch() {
  for (std::size_t i = static_cast<std::size_t>(FCurrentIndex + 1); i < FRecords.size(); ++i) {
    if (!FRecords[i].Matched) continue;
    FCurrentNodeIndex = FRecords[i].NodeIndex;
    FCurrentIndex = static_cast<int>(i);
    ++FCurrentMatchNumber;
    return FCurrentNodeIndex;
  }
  return -1;
}

const TNodeDisplayInfo* TTaxaNamesSearch::GetRecord(int position) const {
  return position >= 0 && position < RecordCount() ? &FRecords[static_cast<std::size_t>(position)] : nullptr;
}

}  // namespace kest
