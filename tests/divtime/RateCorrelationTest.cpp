// The rate-correlation test: ranks, Spearman correlations against R, score bands and texts, and the rate
// pairs the computer collects.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "RizIvozSupport.h"
#include "core/KestErrors.h"
#include "divtime/CorrelationTest.h"
#include "divtime/RizIvozComputer.h"

namespace kest {
namespace {

TEST(RateCorrelation, TiesShareTheirMeanRank) {
  TDeduRodaDataList list;
  for (double v : {5.0, 3.0, 3.0}) list.AddData(v, 10 - v);
  list.AddData(0.0, 1.0);  // dropped
  list.AddData(1.0, 1e-12);
  ASSERT_EQ(list.Count(), 3);
  list.SpearmanRho();
  std::vector<double> ranks;
  for (const auto& d : list.Items) ranks.push_back(d->RankX);
  EXPECT_EQ(ranks, (std::vector<double>{1.5, 1.5, 3}));
}

TEST(RateCorrelation, DegenerateListsGiveZero) {
  TDeduRodaDataList empty, flat;
  EXPECT_EQ(empty.SpearmanRho(), 0.0);
  for (double x : {1.0, 2.0, 3.0}) flat.AddData(x, 4.0);
  EXPECT_EQ(flat.SpearmanRho(), 0.0);
}

TEST(RateCorrelation, SpearmanMatchesR) {
  const auto lines = test::ReadLines("divtime/spearman.txt");
  std::vector<std::pair<double, TDeduRodaDataList>> lists;
  for (const auto& line : lines) {
    std::istringstream in(line);
    if (line.rfind("list", 0) == 0) {
      std::string word;
      double rho;
      in >> word >> rho;
      lists.emplace_back(rho, TDeduRodaDataList());
    } else if (!line.empty()) {
      double x, y;
      in >> x >> y;
      lists.back().second.AddData(x, y);
    }
  }
  ASSERT_EQ(lists.size(), 4u);
  for (auto& [rho, list] : lists) EXPECT_NEAR(list.SpearmanRho(), rho, 1e-12) << list.Count();
}

TEST(RateCorrelation, BandsAndTexts) {
  const std::pair<double, int> bands[] = {{0.92, 0}, {0.9199, 1}, {0.83, 1}, {0.5, 2}, {0.4999, 3}, {NAN, 4}};
  for (auto [score, band] : bands) EXPECT_EQ(PValueBandOfScore(score), band) << score;
  TDeduRodaDataList a, b, c, d;
  TCorrelationTest t(a, b, c, d);
  const char* plain[] = {"p-value < 0.001", "p-value < 0.01", "p-value < 0.05", "p-value > 0.05", "unknown"};
  for (int band = 0; band <= 4; ++band) {
    t.PValueBand = static_cast<uint8_t>(band);
    EXPECT_EQ(t.GetPValueString(), plain[band]);
  }
  const std::string opening =
      "The null hypothesis of independently varying rates among lineages in the provided phylogeny ";
  t.PValueBand = 1;
  EXPECT_EQ(t.GetConclusionText(), opening + "was rejected (p-value &lt; 0.01)");
  t.PValueBand = 3;
  EXPECT_EQ(t.GetConclusionText(), opening + " was not rejected (p-value &gt; 0.05)");
  t.PValueBand = 4;
  EXPECT_EQ(t.GetConclusionText(), "The rate correlation test did not return a valid result.");
}

TEST(RateCorrelation, ZeroParentChildCorrelationLeavesTheDecays) {
  TDeduRodaDataList sisters, ancestors, grand, great;
  for (double x : {1.0, 2.0, 3.0, 4.0}) sisters.AddData(x, x * x);
  TCorrelationTest t(sisters, ancestors, grand, great);
  EXPECT_FALSE(t.Compute());
  EXPECT_EQ(t.Decay1, 0.0);
  EXPECT_EQ(t.Decay2, 0.0);
  EXPECT_DOUBLE_EQ(t.RhoSisters, 1.0);
  // The score from the fixed model with rho_sisters 1 and the others 0.
  const double l = 6.02875922 * (1 - 0.436462708) / 0.268015804 - 0.07500227 -
                   0.29265746 * (0 - 0.828259994) / 0.087506404 + 2.30731322 * 0.169515205 / 0.103192689 -
                   3.2276037 * 0.292940377 / 0.163616884;
  EXPECT_NEAR(t.CorrScore, 1 / (1 + std::exp(-l)), 1e-15);
}

// Lineage rates of a tree whose branch lengths are chosen so that each pair list is known.
TEST(RateCorrelation, PairListsFollowTheTree) {
  auto t = test::ReadRizTree(
      "((((A:0.1,B:0.3):0.2,(C:0.2,D:0.2):0.1):0.3,((E:0.1,F:0.5):0.2,G:0.4):0.2):0.1,OUT:1.5);");
  TRizIvozComputer rc;
  ASSERT_TRUE(rc.ComputeRizIvozBLens(*t.Tree, 20));
  TDeduRodaDataList sisters, ancestors, grand, great;
  rc.CollectDeduRodaPairs(sisters, ancestors, grand, great);
  // Every sister pair below the ingroup root: (ABCD,EFG), (AB,CD), (A,B), (C,D), (EF,G), (E,F).
  EXPECT_EQ(sisters.Count(), 6);
  // Parent-child: the five internal nodes below the ingroup root, two children each.
  EXPECT_EQ(ancestors.Count(), 2 * 5);
  // Two levels down from (AB,CD) and (EF,G): A, B, C, D and E, F.
  EXPECT_EQ(grand.Count(), 6);
  EXPECT_EQ(great.Count(), 0);
  auto test = rc.ComputeDeduRoda(*t.Tree, false, 20);
  EXPECT_EQ(test->RhoSisters, sisters.SpearmanRho());
  EXPECT_FALSE(rc.ComputeDeduRodaOnResult(20) == nullptr);
  TRizIvozComputer empty;
  EXPECT_THROW(empty.ComputeDeduRodaOnResult(20), EKestError);
}

}  // namespace
}  // namespace kest
