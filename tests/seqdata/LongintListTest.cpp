/*
 * Exercises an integer list that remembers whether it is sorted. Find and HasValue sort it before
 * searching, so an index from before such a call may point at another value afterwards, while
 * FindValue searches the order as it stands. The two helpers build a list from literals and copy
 * it out for comparison.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/KestErrors.h"
#include "core/LongintList.h"

namespace kest {

namespace {

TLongintList Of(std::initializer_list<int32_t> values) {
  TLongintList l;
  for (int32_t v : values) l.Add(v);
  return l;
}

std::vector<int32_t> Values(const TLongintList& l) {
  std::vector<int32_t> v;
  for (int32_t i = 0; i < l.Count(); ++i) v.push_back(l[i]);
  return v;
}

}  // namespace

TEST(LongintList, SearchAndSortedFlag) {
  TLongintList l = Of({5, -1, 7, 5, 0});
  EXPECT_FALSE(l.IsSorted());
  EXPECT_EQ(l.FindValue(5), 0) << "first of two";
  EXPECT_EQ(l.FindValue(42), -1);
  EXPECT_EQ(TLongintList().FindValue(1), -1);
  EXPECT_EQ(TLongintList().Find(1), -1);

  // The index refers to the list after sorting. The two 5s then stand at 2 and 3, and either is a
  // valid hit.
  const int32_t at = l.Find(5);
  EXPECT_TRUE(l.IsSorted());
  EXPECT_EQ(Values(l), (std::vector<int32_t>{-1, 0, 5, 5, 7}));
  EXPECT_TRUE(at == 2 || at == 3);
  EXPECT_EQ(l.Find(6), -1);
  EXPECT_EQ(l.Find(-1), 0);
  EXPECT_EQ(l.Find(7), 4);

  l.Delete(0);
  EXPECT_TRUE(l.IsSorted()) << "Delete keeps the order";
  l.Add(-5);
  EXPECT_FALSE(l.IsSorted());
  EXPECT_TRUE(l.HasValue(-5)) << "sorted again before the search";
  EXPECT_TRUE(l.IsSorted());
  // Sorting put -5 first, so this overwrites it and breaks the order.
  l.SetValue(0, 100);
  EXPECT_FALSE(l.IsSorted());
  EXPECT_TRUE(l.HasValue(100));
  EXPECT_FALSE(l.HasValue(-5));
}

TEST(LongintList, BadIndexRaises) {
  TLongintList l = Of({1, 2});
  EXPECT_THROW(l.GetValue(2), EKestError);
  EXPECT_THROW(l.SetValue(-1, 0), EKestError);
  EXPECT_THROW(l.Delete(5), EKestError);
  EXPECT_EQ(l.Count(), 2);
}

TEST(LongintList, SameValues) {
  TLongintList a = Of({3, 1, 2});
  EXPECT_TRUE(a.SameValues(Of({1, 2, 3})));
  EXPECT_EQ(Values(a), (std::vector<int32_t>{1, 2, 3})) << "this list is left sorted";
  EXPECT_FALSE(a.SameValues(Of({1, 2})));
  EXPECT_FALSE(a.SameValues(Of({1, 2, 4})));
  TLongintList dup = Of({1, 1, 2});
  EXPECT_TRUE(dup.SameValues(Of({1, 2, 2}))) << "a set comparison, not a multiset one";
  try {
    a.SameValues(TLongintList());
    ADD_FAILURE() << "no error for an empty list";
  } catch (const EKestError& e) {
    EXPECT_STREQ(e.what(), "Application Error: comparing empty list");
  }
}

TEST(LongintList, ShuffleIsAPermutationAndSeeded) {
  TLongintList a, b;
  for (int32_t i = 0; i < 50; ++i) {
    a.Add(i);
    b.Add(i);
  }
  // The values are already ascending, so this sets the flag without making a's starting order
  // differ from b's.
  a.Sort();
  TRandomEngine e1(9), e2(9);
  a.Shuffle(e1);
  b.Shuffle(e2);
  EXPECT_FALSE(a.IsSorted());
  EXPECT_EQ(Values(a), Values(b));
  std::vector<int32_t> v = Values(a);
  std::vector<int32_t> identity(50);
  for (int32_t i = 0; i < 50; ++i) identity[i] = i;
  EXPECT_NE(v, identity);
  std::sort(v.begin(), v.end());
  EXPECT_EQ(v, identity);
  // Every position receives every value about equally often.
  std::vector<int> firstHits(4, 0);
  TRandomEngine e(1);
  for (int rep = 0; rep < 8000; ++rep) {
    TLongintList l = Of({0, 1, 2, 3});
    l.Shuffle(e);
    ++firstHits[l[0]];
  }
  // Each of four values is expected first 8000 / 4 = 2000 times. The standard deviation is about
  // 39, so 150 allows nearly four of them.
  for (int h : firstHits) EXPECT_NEAR(h, 2000, 150);
}

}  // namespace kest
