/*
 * Tests the bookkeeping of tree splits: matching them, storing their branch lengths, measuring the
 * distance between trees by them and pooling their support over subsamples. A split is written as
 * a string of 0 and 1 with one position per taxon, and the matching, distance and frequency checks
 * treat a string and its complement as the same split. Trees are parsed against a fixed name
 * order, turned into node arrays and fed to partition lists, which the median and mean lists then
 * combine. Failures are compared by their exact text through ErrorOf.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "core/KestErrors.h"
#include "methods/BclPrecisionList.h"
#include "methods/NbsPartitionList.h"
#include "tree/PartitionsBLensList.h"
#include "tree/RobinsonFouldsMetric.h"
#include "tree/TreeSplit.h"
#include "tree/TreeTestUtil.h"

namespace kest {
// Named: the test programs compile their sources in batches, where anonymous namespaces merge.
namespace partition_statistics_test {

// This order fixes the string positions: A is the first character, so 110000 stands for A and B
// against the rest.
const TStringList kSix{"A", "B", "C", "D", "E", "F"};

std::unique_ptr<TTreeData> Tree(const std::string& text, const TStringList& names = kSix) {
  auto list = test::ReadNewick(text, &names);
  EXPECT_TRUE(list) << text;
  return list->ExtractTree(0);
}

std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const EKestError& e) {
    return e.what();
  }
  return "";
}

TEST(TreeSplit, MatchesEitherOrientation) {
  TTreeSplit split;
  for (int t : {0, 1}) split.AddCladeTaxon(t);
  for (int t : {2, 3}) split.AddOtherTaxon(t);
  EXPECT_TRUE(split.Matches("1100"));
  EXPECT_TRUE(split.Matches("0011"));
  EXPECT_FALSE(split.Matches("1010"));
  // Taxon 0 alone is part of the clade, but a match needs the whole of one side.
  EXPECT_FALSE(split.Matches("1000"));
  EXPECT_EQ(ErrorOf([&] { split.Matches(""); }),
            "invalid call to TTreeSplit.Matches - cannot use an empty string");
  EXPECT_EQ(ErrorOf([&] { split.Matches("01x1"); }), "invalid partition string - 01x1");

  // With no taxon on the other side there is no split to compare, so this raises an error instead
  // of matching.
  TTreeSplit whole;
  for (int t : {0, 1, 2, 3}) whole.AddCladeTaxon(t);
  EXPECT_EQ(ErrorOf([&] { whole.Matches("1111"); }), "Application Error: comparing empty list");
}

TEST(PartitionsBLensList, TaxaFirstThenSplitsInOrder) {
  TPartitionsBLensList list(3);
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Get(1)->PartitionId, "010");
  EXPECT_EQ(list.Get(1)->Index, 1);
  EXPECT_TRUE(list.Get(2)->IsTerminal);
  EXPECT_EQ(list.Get(2)->NumTrees, 0.0);
  // The length given here becomes the first stored value, hence a count of 1 straight away.
  // NumTrees and Index hold placeholders, -1 and the largest 32-bit integer, whereas a taxon's
  // entry starts with 0 trees and its own position.
  list.AddPartition("110", 0.5);
  EXPECT_EQ(list.Get(3)->Count(), 1);
  EXPECT_FALSE(list.Get(3)->IsTerminal);
  EXPECT_EQ(list.Get(3)->NumTrees, -1.0);
  EXPECT_EQ(list.Get(3)->Index, std::numeric_limits<int32_t>::max());
  list.Get(3)->AddValue("110", 0.25);
  EXPECT_EQ(list.Get(3)->GetValue(1), 0.25);
  EXPECT_EQ(ErrorOf([&] { list.Get(3)->AddValue("011", 1); }), "mismatched partition identifiers 110 vs 011");
  // The map points at the list's own entries, so it must not be used after the list is gone.
  EXPECT_EQ(list.ToHashMap()->at("110"), list.Get(3));
  EXPECT_THROW(list.Get(4), EKestError);
}

TEST(RobinsonFoulds, CountsSplitsOfOneTreeOnly) {
  struct TCase {
    const char* a;
    const char* b;
    bool halve;
    double distance;
  };
  // Rooting does not count, so the first pair has distance 0. In the second, A|B and C|D face A|C
  // and B|D while E|F is shared: 2 + 2 = 4. The third also has four unshared splits, halved to 2,
  // and the fourth shares none of its 3 + 3, halved to 3.
  const TCase cases[] = {
      {"((A,B),((C,D),(E,F)));", "(((A,B),(C,D)),(E,F));", false, 0},
      {"((A,B),((C,D),(E,F)));", "((A,C),((B,D),(E,F)));", false, 4},
      {"((A,B),((C,D),(E,F)));", "((A,B),((C,E),(D,F)));", true, 2},
      {"((A,B),((C,D),(E,F)));", "((A,F),((C,E),(D,B)));", true, 3},
  };
  for (const auto& c : cases) {
    TRobinsonFouldsMetric rf(c.halve);
    EXPECT_EQ(rf.ComputeDistance(*Tree(c.a), *Tree(c.b)), c.distance) << c.a << " " << c.b;
  }
  // Three taxa allow no internal split, so different rooted shapes are still at distance 0.
  const TStringList three{"A", "B", "C"};
  TRobinsonFouldsMetric rf(true);
  EXPECT_EQ(rf.ComputeDistance(*Tree("((A,B),C);", three), *Tree("((A,C),B);", three)), 0);

  // One split apart: halved, the distance is a whole number only by chance; here 1.
  const TStringList seven{"A", "B", "C", "D", "E", "F", "G"};
  // Both trees hold A|B, C|D and E,F,G against the rest; E|F and E|G are the two unshared splits,
  // and 2 / 2 = 1.
  TRobinsonFouldsMetric half(true);
  EXPECT_EQ(half.ComputeDistance(*Tree("((A,B),((C,D),((E,F),G)));", seven),
                                 *Tree("((A,B),((C,D),((E,G),F)));", seven)),
            1);
}

TEST(RobinsonFoulds, LogsAndRaisesFailures) {
  struct TLogged : TRobinsonFouldsMetric {
    std::vector<std::string> lines;
    void Log(const std::string& text) override { lines.push_back(text); }
  } rf;
  rf.ComputeDistance(*Tree("((A,B),((C,D),(E,F)));"), *Tree("((A,C),((B,D),(E,F)));"));
  EXPECT_EQ(rf.lines.front(), "Preparing to compute Robinson-Foulds distance");
  EXPECT_EQ(rf.lines[1], "found 3 partitions in tree");
  // The count covers one tree's side, two splits, although the distance adds both sides up to 4.
  EXPECT_EQ(rf.lines.back(), "Found 2 unmatched partitions");
  const TStringList two{"A", "B"};
  EXPECT_THROW(rf.ComputeDistance(*Tree("(A,B);", two), *Tree("(A,B);", two)), EKestError);
  // The failure is logged before it is raised; rfind from position 0 tests for a prefix.
  EXPECT_EQ(rf.lines.back().rfind("Error when computing the RF distance: ", 0), 0u);
}

class SubsampleLists : public ::testing::Test {
 protected:
  // Five subsamples of 100 trees; A|B is in the first two, 100 and 80 times.
  void SetUp() override {
    // The remaining trees of a subsample hold A|C, so that split appears 0, 20, 100, 100 and 100
    // times.
    const int freqs[5] = {100, 80, 0, 0, 0};
    const auto ab = NodeArrayOf(*Tree("((A,B),((C,D),(E,F)));"));
    const auto ac = NodeArrayOf(*Tree("((A,C),((B,D),(E,F)));"));
    for (int k = 0; k < 5; ++k) {
      auto list = std::make_unique<TPartitionList>(6, 10, false);
      for (int i = 0; i < 100; ++i) list->AddTreeNodes(i < freqs[k] ? ab : ac, 0);
      FLists.push_back(std::move(list));
    }
  }
  std::vector<std::unique_ptr<TPartitionList>> FLists;
};

TEST_F(SubsampleLists, MedianAndMeanSupport) {
  TMedianPartitionList median(6, 10);
  TMeanBclPartitionList mean(6, 10, 100);
  for (const auto& l : FLists) {
    // The pooled lists get plain pointers; the fixture keeps ownership and outlives them.
    median.AddPartitionList(l.get());
    mean.AddPartitionList(l.get());
  }
  // The median counts the subsamples without the split: 100, 80, 0, 0, 0 gives 0. The mean leaves
  // them out: (100 + 80) / 2 = 90.
  EXPECT_EQ(median.PartitionFrequency("110000"), 0);
  EXPECT_EQ(mean.PartitionFrequency("110000"), 90);
  // The complement names the same split.
  EXPECT_EQ(mean.PartitionFrequency("001111"), 90);
  EXPECT_EQ(median.PartitionFrequency("111100"), 100);
  EXPECT_EQ(median.PartitionFrequency("101000"), 100);
  EXPECT_EQ(mean.PartitionFrequency("100001"), 0);
  EXPECT_EQ(ErrorOf([&] { median.PartitionFrequency("11x000"); }), "invalid partition string");

  TTreeData tree(6, false, false, true);
  mean.BuildTreeFromPartitions(tree);
  EXPECT_TRUE(mean.IsCollected);
  // The two topologies together hold A|B, C|D, E|F, A|C and B|D.
  EXPECT_EQ(mean.GetNoOfPartitions(), 5);
  EXPECT_EQ(mean.FindPartition("110000")->Freq, 90);
  EXPECT_EQ(mean.FindPartition("101000")->Freq, 80);
  // The sum 440 is divided by 3, the number of internal splits in a resolved unrooted tree of six
  // taxa.
  EXPECT_NEAR(mean.GetTotalFrequency(), (90 + 90 + 100 + 80 + 80) / 3.0, 1e-12);
  // A|B (mean 90) wins over A|C (mean 80, over the four subsamples that hold it).
  TTreeList holder;
  holder.OTUNames = kSix;
  // The holder gets a clone because the original tree is filled again below.
  holder.Add(tree.Clone());
  const auto splits = test::SplitKeys(holder, 0);
  EXPECT_TRUE(splits.count("C|D|E|F"));
  EXPECT_FALSE(splits.count("B|D|E|F"));
  // A second build must not collect the partitions twice.
  mean.BuildTreeFromPartitions(tree);
  EXPECT_EQ(mean.GetNoOfPartitions(), 5);
}

TEST(BclPrecisionList, KeepsTheTwoSeriesParallel) {
  TBclPrecisionList list("110000");
  // Negative values are stored like others and count as entries.
  list.Add(-1, -1);
  list.Add(95, 0.5);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.PrecisionValues.GetValue(1), 0.5);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.PrecisionValues.Count(), 0);
}

}  // namespace partition_statistics_test
}  // namespace kest
