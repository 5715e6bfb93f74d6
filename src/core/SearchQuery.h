#pragma once
// The check that the label searches of the grid windows run before they search.
#include <string>

namespace kest {

// False, after saying "Please enter a query to search for" where due, when there is nothing to search for:
// an empty query (said only when the search bar was already shown) or one of blanks only.
bool SearchQueryGiven(const std::string& query, bool searchBarWasShown);

}  // namespace kest
