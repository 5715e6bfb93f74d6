/*
 * Checks which search queries are accepted and when the user is told to enter one.
 */
#include "core/SearchQuery.h"

#include <gtest/gtest.h>

#include "support/TestSupport.h"

namespace kest {
namespace {

TEST(SearchQuery, EmptyOrBlankQueriesAreRefusedAndSaidWhereDue) {
  struct TCase {
    std::string Query;
    bool BarShown;
    bool Given;
    bool Said;
  };
  // An empty query is refused silently while the bar is hidden; blanks bring the message even
  // then. " 3." passes in spite of its leading space.
  const TCase cases[] = {{"", false, false, false},
                         {"", true, false, true},
                         {"  ", false, false, true},
                         {" 3.", false, true, false},
                         {"{", true, true, false}};
  for (const TCase& c : cases) {
    // LastText would otherwise still hold the message of an earlier case.
    test::RecordingUI().Clear();
    EXPECT_EQ(SearchQueryGiven(c.Query, c.BarShown), c.Given) << "'" << c.Query << "' " << c.BarShown;
    EXPECT_EQ(test::RecordingUI().LastText(), c.Said ? "Please enter a query to search for" : "")
        << "'" << c.Query << "' " << c.BarShown;
  }
}

}  // namespace
}  // namespace kest
