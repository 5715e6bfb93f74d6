#pragma once
// A name search over gene and domain records that steps forwards and backwards through the matches and
// knows which match of how many is current.
#include <cstdint>
#include <string>
#include <vector>

namespace kest {

class TDomainInfo;

class TDomainInfoSearch {
 public:
  // The list is copied, so later changes to the caller's list do not move the search.
  TDomainInfoSearch(const std::vector<TDomainInfo*>& records, const std::string& query);

  // Each returns the new current match, or null.
  TDomainInfo* First();
  TDomainInfo* Next();
  TDomainInfo* Previous();
  TDomainInfo* Last();
  bool IsMatch(int32_t index) const;
  TDomainInfo* Get(int32_t index) const;

  // 1-based among the matches; 0 when there is none; -1 before the first step.
  int32_t MatchPosition = -1;
  int32_t MatchCount = 0;
  // -1 before the first record, the record count after the last.
  int32_t CurrentIndex = -1;

 private:
  bool Matches(const TDomainInfo* record) const;
  TDomainInfo* StepBack();
  std::vector<TDomainInfo*> FRecords;
  std::string FQuery;
};

}  // namespace kest
