/*
 * Keeps one cursor, CurrentIndex, over a copied list of pointers and moves it to the nearest
 * record whose lower-cased gene or domain name contains the lower-cased query. Steps in both
 * directions share that cursor and MatchPosition, so the two have to change together. The records
 * themselves stay with the caller and must outlive the search.
 */
#include "methods/DomainInfoSearch.h"

#include <algorithm>

#include "core/PascalRtl.h"
#include "data/DomainInfo.h"

namespace kest {

TDomainInfoSearch::TDomainInfoSearch(const std::vector<TDomainInfo*>& records, const std::string& query)
    : FRecords(records), FQuery(LowerCase(query)) {
  MatchCount = static_cast<int32_t>(
      std::count_if(FRecords.begin(), FRecords.end(), [this](const TDomainInfo* d) { return Matches(d); }));
}

bool TDomainInfoSearch::Matches(const TDomainInfo* record) const {
  if (!record) return false;
  return LowerCase(record->GeneName).find(FQuery) != std::string::npos ||
         LowerCase(record->Name).find(FQuery) != std::string::npos;
}

bool TDomainInfoSearch::IsMatch(int32_t index) const {
  return index >= 0 && index < static_cast<int32_t>(FRecords.size()) &&
         Matches(FRecords[static_cast<std::size_t>(index)]);
}

TDomainInfo* TDomainInfoSearch::Get(int32_t index) const {
  return index >= 0 && index < static_cast<int32_t>(FRecords.size())
             ? FRecords[static_cast<std::size_t>(index)]
             : nullptr;
}

TDomainInfo* TDomainInfoSearch::Next() {
  const auto n = static_cast<int32_t>(FRecords.size());
  while (++CurrentIndex < n)
    if (IsMatch(CurrentIndex)) {
      // The max turns the -1 of a fresh search, or the 0 left by a failed step, into position 1.
      MatchPosition = std::max(MatchPosition, 0) + 1;
      return Get(CurrentIndex);
    }
  MatchPosition = 0;
  // Resting at n lets a following Previous find the last match: with matches at 2 and 5 of 8
  // records, the cursor waits at 8 and steps back to 5, at position 2.
  CurrentIndex = n;
  return nullptr;
}

TDomainInfo* TDomainInfoSearch::First() {
  CurrentIndex = -1;
  TDomainInfo* found = Next();
  MatchPosition = found ? 1 : 0;
  return found;
}

TDomainInfo* TDomainInfoSearch::StepBack() {
  while (--CurrentIndex >= 0)
    if (IsMatch(CurrentIndex)) return Get(CurrentIndex);
  MatchPosition = 0;
  CurrentIndex = -1;
  return nullptr;
}

TDomainInfo* TDomainInfoSearch::Previous() {
  TDomainInfo* found = StepBack();
  if (found) MatchPosition = MatchPosition <= 0 ? MatchCount : MatchPosition - 1;
  return found;
}

TDomainInfo* TDomainInfoSearch::Last() {
  CurrentIndex = static_cast<int32_t>(FRecords.size());
  TDomainInfo* found = StepBack();
  MatchPosition = found ? MatchCount : 0;
  return found;
}

}  // namespace kest
