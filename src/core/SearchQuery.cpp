/*
 * Decides whether a search has text to look for; an empty query is refused silently when the
 * search bar was not yet shown.
 */
#include "core/SearchQuery.h"

#include "core/PascalRtl.h"
#include "core/UIServices.h"

namespace kest {

bool SearchQueryGiven(const std::string& query, bool searchBarWasShown) {
  if (query.empty()) {
    if (searchBarWasShown) UI().ShowMessage("Please enter a query to search for");
    return false;
  }
  if (Trim(query).empty()) {
    UI().ShowMessage("Please enter a query to search for");
    return false;
  }
  return true;
}

}  // namespace kest
