/*
 * Checks that a new analysis has an empty partition list, that the list takes over string lists
 * moved into it, and that a copy holds lists of its own.
 */
#include <gtest/gtest.h>

#include "analysis/AnalysisInfo.h"
#include "core/AList.h"

namespace kest {

TEST(PartitionTextList, OwnsItemsAndCopiesTheirLines) {
  TAnalysisInfo info;
  ASSERT_NE(info.MyPartitionList, nullptr);
  EXPECT_EQ(info.MyPartitionList->Count(), 0);
  EXPECT_EQ(CopyPartitionTextList(*info.MyPartitionList)->Count(), 0);

  auto first = std::make_unique<TStringList>();
  first->Add("gene1");
  first->Add("gene2");
  info.MyPartitionList->Add(std::move(first));
  info.MyPartitionList->Add(std::make_unique<TStringList>());
  auto copy = CopyPartitionTextList(*info.MyPartitionList);
  ASSERT_EQ(copy->Count(), 2);
  EXPECT_NE(copy->Items(0), info.MyPartitionList->Items(0));
  // Changes the source after copying: the copy must still hold just gene1 and gene2.
  info.MyPartitionList->Items(0)->Add("later");
  EXPECT_EQ(copy->Items(0)->Text(), "gene1\r\ngene2\r\n");
  EXPECT_EQ(copy->Items(1)->Count(), 0);
  EXPECT_EQ(copy->Items(2), nullptr);
}

}  // namespace kest
