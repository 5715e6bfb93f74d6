// The little-bootstrap bookkeeping: support statistics across subsamples and their precision.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "methods/LittleBootstrapCalculator.h"
#include "support/TestSupport.h"
#include "tree/TreeData.h"
#include "tree/TreeList.h"

namespace kest {
namespace {

const TStringList& SixTaxa() {
  static const TStringList names{"t0", "t1", "t2", "t3", "t4", "t5"};
  return names;
}

std::unique_ptr<TTreeData> Tree(const std::string& newick, const TStringList& names = SixTaxa()) {
  TTreeList list;
  EXPECT_TRUE(list.ImportFromNewick(newick, &names)) << newick;
  return list[0].Clone();
}

// The taxa below an internal node, written as the side without taxon 0 ("t2,t3").
std::string SplitOf(const TTreeData& tree, int32_t node) {
  const int32_t n = tree.NoOfOTUs();
  std::set<int32_t> leaves;
  std::function<void(int32_t)> walk = [&](int32_t v) {
    if (v < n) {
      leaves.insert(v);
      return;
    }
    walk(tree.GetNode(v - n).des1);
    walk(tree.GetNode(v - n).des2);
  };
  walk(node);
  if (leaves.count(0)) {
    std::set<int32_t> other;
    for (int32_t t = 0; t < n; ++t)
      if (!leaves.count(t)) other.insert(t);
    leaves = other;
  }
  std::string text;
  for (int32_t t : leaves) text += (text.empty() ? "t" : ",t") + std::to_string(t);
  return text;
}

std::unique_ptr<TTreeData> Topology(int which) {
  static const char* shapes[] = {"((t0,t1),((t2,t3),(t4,t5)));", "((t0,t2),((t1,t3),(t4,t5)));",
                                 "((t0,t1),((t2,t4),(t3,t5)));"};
  return Tree(shapes[which]);
}

TEST(LittleBootstrapCalculator, CountsAndSubsampleRules) {
  for (auto [r, want] : std::vector<std::pair<int, int>>{{24, 2}, {25, 3}, {100, 10}, {5, 1}, {4, 0}})
    EXPECT_EQ(TLittleBootstrapCalculator::MinBclCountFor(r), want) << r;
  TRandomEngine random(1);
  TLittleBootstrapCalculator calc(6, 5, 100, &SixTaxa(), random);
  EXPECT_EQ(calc.MinBclCount(), 10);
  calc.SetRepsPerSample(24);
  EXPECT_EQ(calc.MinBclCount(), 2);
  calc.SetRepsPerSample(100);
  try {
    calc.AddReplicateTree(*Topology(0), 5);
    ADD_FAILURE() << "index past the subsamples";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(),
                 "Application error - index out of bounds. Accessing index 5 when there are only 5 elements");
  }
  // Four subsamples of 10 replicates and one of 9: not enough; the fifth made full: enough.
  for (int s = 0; s < 5; ++s)
    for (int k = 0; k < (s == 4 ? 9 : 10); ++k) calc.AddReplicateTree(*Topology(k % 2), s);
  EXPECT_FALSE(calc.HasEnoughSubSamples());
  EXPECT_EQ(calc.TotalReps(), 49);
  calc.AddReplicateTree(*Topology(0), 4);
  EXPECT_TRUE(calc.HasEnoughSubSamples());
  // One more subsample with 9 goes; those with exactly 10 stay.
  TLittleBootstrapSubSampleData* small = calc.AddSubSample(100);
  EXPECT_EQ(small->Id, 6);
  for (int k = 0; k < 9; ++k) calc.AddReplicateTree(*Topology(0), 5);
  calc.RemoveSmallSubSamples();
  EXPECT_EQ(calc.NumSubSamples(), 5);
  EXPECT_EQ(calc.SubSample(4)->NumTrees(), 10);
  EXPECT_EQ(calc.SubSample(5), nullptr);
  EXPECT_EQ(calc.GetReplicateTreeLists().size(), 5u);
  EXPECT_EQ(calc.GetReplicateTreeLists()[0]->Count(), 10);
}

// r = 100: a split in 9, 12 and 30 replicates of three subsamples has median 21 (9 is below 10) and mean 17;
// the two subsamples without trees add nothing.
TEST(LittleBootstrapCalculator, MeanAndMedianSupportAcrossSubsamples) {
  TRandomEngine random(1);
  TLittleBootstrapCalculator calc(6, 5, 100, &SixTaxa(), random);
  const std::unique_ptr<TTreeData> reference = Topology(0);
  const int counts[] = {9, 12, 30};
  for (int s = 0; s < 3; ++s)
    for (int k = 0; k < 40; ++k) calc.AddReplicateTree(*Topology(k < counts[s] ? 0 : 2), s);
  calc.SetConsensusTree(*reference);
  std::vector<Extended> means, medians;
  calc.GetInternalBclMeans(means);
  calc.GetInternalBclMedians(medians);
  ASSERT_EQ(means.size(), 4u);
  std::map<std::string, std::pair<Extended, Extended>> bySplit;
  for (int b = 0; b < 4; ++b) bySplit[SplitOf(*reference, 6 + b)] = {means[b], medians[b]};
  // t2,t3 and t4,t5 are in topology 0 only; the root split t0,t1 | rest is in every tree.
  EXPECT_DOUBLE_EQ(bySplit["t2,t3"].first, 17);
  EXPECT_DOUBLE_EQ(bySplit["t2,t3"].second, 21);
  EXPECT_DOUBLE_EQ(bySplit["t2,t3,t4,t5"].first, 40);
  EXPECT_DOUBLE_EQ(bySplit["t4,t5"].first, 17);  // topology 2 pairs t3 with t5
  EXPECT_TRUE(calc.StatsValid());
  // A tree added invalidates the statistics; the next read recomputes them.
  calc.AddReplicateTree(*Topology(0), 0);
  EXPECT_FALSE(calc.StatsValid());
  calc.SetConsensusTree(*reference);
  calc.GetInternalBclMeans(means);
  EXPECT_TRUE(calc.StatsValid());
  for (int b = 0; b < 4; ++b)
    if (SplitOf(*reference, 6 + b) == "t2,t3") EXPECT_NEAR(means[b], (10 + 12 + 30) / 3.0, 1e-12);
}

// Both precision estimates equal the independent reference in tests/data/lbs (make_fixture.py), which
// consumes the same recorded draws in the same order.
TEST(LittleBootstrapCalculator, PrecisionEqualsTheReferenceOnTheSameDraws) {
  std::vector<double> draws;
  {
    std::ifstream in(test::DataPath("lbs/draws.txt"));
    for (double u; in >> u;) draws.push_back(u);
  }
  ASSERT_GT(draws.size(), 2000u);
  TRandomEngine random(1);
  TLittleBootstrapCalculator calc(6, 4, 12, &SixTaxa(), random);
  size_t pos = 0;
  calc.RandomBelow = [&](uint64_t n) {
    if (pos >= draws.size()) throw std::runtime_error("out of draws");
    return static_cast<uint64_t>(std::floor(draws[pos++] * static_cast<double>(n)));
  };
  {
    std::ifstream in(test::DataPath("lbs/replicates.txt"));
    for (std::string line; std::getline(in, line);) {
      const size_t tab = line.find('\t');
      calc.AddReplicateTree(*Tree(line.substr(tab + 1)), std::stoi(line.substr(0, tab)));
    }
  }
  std::ifstream ref(test::DataPath("lbs/reference.txt"));
  std::string newick;
  std::getline(ref, newick);
  std::map<std::string, double> support;
  for (std::string split; ref >> split;) ref >> support[split];
  std::unique_ptr<TTreeData> reference = Tree(newick);
  reference->SetIsStats(true);
  for (int b = 6; b < 10; ++b) reference->SetStats(b, support.at(SplitOf(*reference, b)));

  std::map<std::string, std::map<std::string, double>> expected;
  {
    std::ifstream in(test::DataPath("lbs/expected.txt"));
    for (std::string run, split; in >> run >> split;) in >> expected[run][split];
  }
  ASSERT_EQ(expected.size(), 4u);
  const std::vector<std::pair<std::string, std::function<void(std::vector<Extended>&)>>> runs = {
      {"resampled-mean", [&](auto& p) { calc.ComputeBclPrecision(*reference, 20, true, p); }},
      {"resampled-median", [&](auto& p) { calc.ComputeBclPrecision(*reference, 20, false, p); }},
      {"first-mean", [&](auto& p) { calc.ComputeBclPrecisionFromFirstTrees(*reference, 30, true, p); }},
      {"first-median", [&](auto& p) { calc.ComputeBclPrecisionFromFirstTrees(*reference, 30, false, p); }}};
  for (const auto& [name, run] : runs) {
    std::vector<Extended> precisions;
    run(precisions);
    ASSERT_EQ(precisions.size(), 4u);
    for (int b = 0; b < 4; ++b)
      EXPECT_NEAR(precisions[b], expected[name].at(SplitOf(*reference, 6 + b)), 1e-12) << name << " " << b;
  }
  EXPECT_EQ(pos, 2123u) << "the draws the reference used";
}

// A reference tree whose node list holds a parent before its child (as a consensus tree may) is matched
// split by split: every replicate holding every split gives each branch a precision of 0, not the full
// spread of a split never found.
TEST(LittleBootstrapCalculator, PrecisionOfAReferenceListingAParentBeforeItsChild) {
  TRandomEngine random(1);
  TLittleBootstrapCalculator calc(6, 2, 10, &SixTaxa(), random);
  for (int s = 0; s < 2; ++s)
    for (int r = 0; r < 10; ++r) calc.AddReplicateTree(*Tree("((t0,(t1,t2)),((t3,t4),t5));"), s);
  // Nodes 6..10: 6 = (7, t0) before 7 = (t1, t2); 8 = (t3, t4); 9 = (8, t5); the root 10 = (6, 9).
  TTreeData reference(6, false, false, true);
  reference.SetNode(0, 7, 0);
  reference.SetNode(1, 1, 2);
  reference.SetNode(2, 3, 4);
  reference.SetNode(3, 8, 5);
  reference.SetNode(4, 6, 9);
  ASSERT_EQ(SplitOf(reference, 6), "t3,t4,t5");
  reference.SetIsStats(true);
  for (int b = 6; b < 10; ++b) reference.SetStats(b, 1.0);
  for (const bool useMean : {true, false}) {
    std::vector<Extended> precisions;
    calc.ComputeBclPrecision(reference, 20, useMean, precisions);
    ASSERT_EQ(precisions.size(), 4u);
    for (int b = 0; b < 4; ++b) EXPECT_EQ(precisions[b], 0) << SplitOf(reference, 6 + b) << " " << useMean;
  }
}

}  // namespace
}  // namespace kest
