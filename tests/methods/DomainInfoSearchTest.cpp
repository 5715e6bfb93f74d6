/*
 * Checks a text search over a list of domain records: which rows match, and where the cursor
 * stands after each move. A small fixture builds the rows and keeps them alive, since the search
 * is given raw pointers. The stepping test runs one search object through a fixed sequence, so
 * each expected state depends on the moves before it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "data/DomainInfo.h"
#include "methods/DomainInfoSearch.h"

namespace kest {
namespace {

struct TRecords {
  std::vector<std::unique_ptr<TDomainInfo>> Owned;
  // Same order as Owned until a test edits it; the pointers stay valid when Owned grows or the
  // struct is moved, because the records live on the heap.
  std::vector<TDomainInfo*> List;
  void Add(const std::string& gene, const std::string& name) {
    auto d = std::make_unique<TDomainInfo>();
    d->GeneName = gene;
    d->Name = name;
    // Must precede the move below, which leaves d null.
    List.push_back(d.get());
    Owned.push_back(std::move(d));
  }
};

// Rows 0..5; the query "kin" matches rows 1 (gene name), 3 (domain name) and 4.
TRecords Sample() {
  TRecords r;
  r.Add("alpha", "");
  r.Add("kinase", "");
  r.Add("", "loop");
  r.Add("beta", "KINked");
  r.Add("", "skin");
  r.Add("gamma", "tail");
  return r;
}

TEST(DomainInfoSearch, StepsForwardAndBackThroughTheMatches) {
  TRecords r = Sample();
  TDomainInfoSearch s(r.List, "KIN");
  EXPECT_EQ(s.MatchCount, 3);
  // -1 means no move made yet; a move that finds nothing gives 0 instead.
  EXPECT_EQ(s.MatchPosition, -1);
  struct {
    char Step;  // F first, N next, P previous, L last
    int Index;  // CurrentIndex afterwards
    int Position;
    // Running off an end parks the index just outside the list, at 6 or -1, so the opposite step
    // returns to the nearest match: N from 4 gives 6, then P gives 4 again.
    bool Found;
  } steps[] = {{'F', 1, 1, true}, {'N', 3, 2, true}, {'N', 4, 3, true}, {'N', 6, 0, false},
               {'P', 4, 3, true}, {'P', 3, 2, true}, {'P', 1, 1, true}, {'P', -1, 0, false},
               {'N', 1, 1, true}, {'L', 4, 3, true}, {'F', 1, 1, true}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.Step);
    TDomainInfo* found = step.Step == 'F'   ? s.First()
                         : step.Step == 'N' ? s.Next()
                         : step.Step == 'P' ? s.Previous()
                                            : s.Last();
    EXPECT_EQ(found != nullptr, step.Found);
    EXPECT_EQ(s.CurrentIndex, step.Index);
    EXPECT_EQ(s.MatchPosition, step.Position);
    if (found) EXPECT_EQ(found, r.List[static_cast<std::size_t>(step.Index)]);
  }
}

TEST(DomainInfoSearch, MatchesAndTheCopiedList) {
  TRecords r = Sample();
  TDomainInfoSearch s(r.List, "a");
  const bool expected[] = {true, true, false, true, false, true};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(s.IsMatch(i), expected[i]) << i;
  EXPECT_FALSE(s.IsMatch(-1));
  EXPECT_FALSE(s.IsMatch(6));
  // Later changes to the caller's list do not move the search.
  r.List.erase(r.List.begin());
  EXPECT_EQ(s.Last(), r.Owned[5].get());
  EXPECT_EQ(s.Get(0), r.Owned[0].get());
  // Blanks belong to the query.
  TDomainInfoSearch spaced(r.List, " kin");
  // A trimmed query would find three rows here: kinase, KINked and skin.
  EXPECT_EQ(spaced.MatchCount, 0);
}

TEST(DomainInfoSearch, AnEmptyListFindsNothing) {
  TDomainInfoSearch s({}, "x");
  EXPECT_EQ(s.MatchCount, 0);
  EXPECT_EQ(s.First(), nullptr);
  EXPECT_EQ(s.MatchPosition, 0);
  EXPECT_EQ(s.Last(), nullptr);
  EXPECT_EQ(s.MatchPosition, 0);
  EXPECT_EQ(s.CurrentIndex, -1);
}

}  // namespace
}  // namespace kest
