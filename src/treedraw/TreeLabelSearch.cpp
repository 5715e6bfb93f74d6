/*
 * Finds labels that match a query and steps through them one match at a time. Search copies the
 * records, flags every match and stops on the first; NextMatch moves on through the same copies,
 * and Find chooses between the two and tells the user when there is nothing to show. Because the
 * copies are kept, labels changed after a search are not seen until a new query.
 */
#include "treedraw/TreeLabelSearch.h"

#include "core/PascalRtl.h"
#include "core/StringUtils.h"
#include "core/UIServices.h"

namespace kest {

int TTaxaNamesSearch::Find(const std::vector<TNodeDisplayInfo>& infos, const std::string& query,
                           bool contains, int& focused, bool newQuery, const std::string& kind) {
  const std::string quoted = "\"" + query + "\"";
  if (query.empty()) {
    // Searching an empty list drops the old records, so the next call starts afresh even when
    // newQuery is false.
    Search(query, {}, false);
    return 0;
  }
  if (newQuery || FRecords.empty()) {
    if (Search(query, infos, !contains) == 0) {
      UI().ShowMessage("Search query " + quoted + " not found among " + kind);
      return 0;
    }
  } else if (!HasMoreMatches()) {
    UI().ShowMessage("No more matches found for " + quoted + " among " + kind);
    return -1;
  } else {
    NextMatch();
  }
  focused = FCurrentMatchNumber;
  return FMatchCount;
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
    // rfind with position 0 tests the start of the name alone, without scanning the rest.
    r.Matched = startsWith ? LowerCase(r.Name).rfind(q, 0) == 0 : ContainsTextIgnoreCase(r.Name, query);
    if (!r.Matched) continue;
    // Just the first match is remembered here; later ones are reached through their Matched flags.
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
  // An index of -1, meaning no current match, starts the scan at record 0.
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
