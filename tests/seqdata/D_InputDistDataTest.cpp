#include "data/D_InputDistData.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "DistDataBuilder.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

using test::BuildDistData;
using test::DataPath;
using test::RecordingUI;

constexpr double M = -1.0;  // stored as MissingDistance

std::unique_ptr<TD_InputDistdata> ThreeTaxa() {
  return BuildDistData({{"A", "g1"}, {"B", "g1"}, {"C", "g2"}}, {{0, 0.1, 0.3}, {0.1, 0, M}, {0.3, M, 0}});
}

TEST(D_InputDistDataTest, InitializeFillsOrderAndLargestDistance) {
  auto d = ThreeTaxa();
  ASSERT_EQ(d->DispTaxaList->Count(), 3);
  EXPECT_EQ(d->DispTaxaList->GetValue(2), 2);
  EXPECT_DOUBLE_EQ(d->MaxD, 0.3);

  auto allMissing = BuildDistData({{"A"}, {"B"}}, {{0, M}, {M, 0}});
  EXPECT_EQ(allMissing->MaxD, 0.0);
}

TEST(D_InputDistDataTest, InitializeRefusesTaxaThatDoNotFit) {
  auto d = std::make_unique<TD_InputDistdata>();
  d->NoOfTaxa = 2;
  d->OtuInfos = std::make_unique<TAllOtuInfo>();
  d->OtuInfos->SetNoOfOtus(2);
  for (int i = 0; i < 2; ++i) {
    auto o = std::make_unique<TOtuInfo>();
    o->Id = i * 5;  // the second id lies outside the rows
    o->SetDistanceRow({0.0, 0.0});
    d->OtuInfos->SetInfo(i, std::move(o));
  }
  EXPECT_THROW(d->Initialize(), EKestError);
}

TEST(D_InputDistDataTest, DistancesFollowIdsWhateverTheOrder) {
  auto d = ThreeTaxa();
  d->OtuInfos->Move(2, 0);  // C, A, B
  EXPECT_DOUBLE_EQ(d->GetDistance(0, 1), 0.3);
  EXPECT_DOUBLE_EQ(d->GetDistance(1, 0), 0.3);
  EXPECT_DOUBLE_EQ(d->GetDistance(2, 1), 0.1);
  EXPECT_EQ(d->GetDistance(0, 2), MissingDistance);
}

TEST(D_InputDistDataTest, DisplayedCellsAreTheLowerLeftTriangle) {
  auto d = ThreeTaxa();
  bool missing = true;
  EXPECT_DOUBLE_EQ(d->GetDisplayedDistance(1, 0, missing), 0.1);
  EXPECT_FALSE(missing);
  EXPECT_EQ(d->GetDisplayedDistance(0, 1, missing), MissingDistance);
  EXPECT_FALSE(missing);
  EXPECT_EQ(d->GetDisplayedDistance(1, 1, missing), MissingDistance);
  EXPECT_FALSE(missing);
  EXPECT_EQ(d->GetDisplayedDistance(2, 1, missing), MissingDistance);
  EXPECT_TRUE(missing);
  EXPECT_EQ(d->GetDisplayedDistance(3, 0, missing), MissingDistance);
  EXPECT_FALSE(missing);

  std::string text;
  d->GetDisplayedTaxonName(2, text);
  EXPECT_EQ(text, "C");
  d->GetDisplayedGroupName(2, text);
  EXPECT_EQ(text, "g2");
  d->GetDisplayedTaxonName(7, text);
  EXPECT_EQ(text, "");
  d->RowNumberText(2, text);
  EXPECT_EQ(text, "3");
  EXPECT_TRUE(d->IsDisplayedTaxonUsed(0));
  EXPECT_FALSE(d->IsDisplayedTaxonUsed(-1));
  EXPECT_FALSE(d->IsDisplayedTaxonUsed(3));
}

TEST(D_InputDistDataTest, ShowOnlySelectedListsUsedVisibleTaxa) {
  test::TScopedDistExplorerState vs;
  vs.State.ShowOnlySelected = true;
  auto d = BuildDistData({{"A"}, {"B", "", false}, {"C"}}, {{0, 1, 2}, {1, 0, 3}, {2, 3, 0}});
  ASSERT_EQ(d->DispTaxaList->Count(), 2);
  EXPECT_EQ(vs.State.NoOfSelTaxa, 2);
  bool missing = false;
  EXPECT_DOUBLE_EQ(d->GetDisplayedDistance(1, 0, missing), 2.0);
  d->OtuInfos->GetInfo(2)->IsHidden = true;
  d->UpdateDispTaxaList();
  EXPECT_EQ(d->DispTaxaList->Count(), 1);
}

TEST(D_InputDistDataTest, AverageSkipsUnusedAndMissing) {
  auto d = BuildDistData({{"A"}, {"B"}, {"C"}, {"D", "", false}},
                         {{0, 0.2, 0.4, 9}, {0.2, 0, M, 9}, {0.4, M, 0, 9}, {9, 9, 9, 0}});
  EXPECT_NEAR(d->AverageDistance(), 0.3, 1e-15);

  auto zeros = BuildDistData({{"A"}, {"B"}}, {{0, 0}, {0, 0}});
  EXPECT_EQ(zeros->AverageDistance(), 0.0);
  auto none = BuildDistData({{"A"}, {"B"}}, {{0, M}, {M, 0}});
  EXPECT_EQ(none->AverageDistance(), MissingDistance);
  auto single = BuildDistData({{"A"}}, {{0}});
  EXPECT_EQ(single->AverageDistance(), MissingDistance);
}

TEST(D_InputDistDataTest, CopyDistancesOfListedTaxa) {
  auto d = ThreeTaxa();
  std::vector<TOtuInfo*> taxa = {d->OtuInfos->GetInfo(2), d->OtuInfos->GetInfo(0)};
  TDistMatrixGuard m(2, false);
  d->CopyDistances(m.Get(), taxa, 2);
  EXPECT_DOUBLE_EQ(m[1][0], 0.3);

  RecordingUI().Clear();
  EXPECT_THROW(d->CopyDistances(nullptr, taxa, 2), EKestError);
  ASSERT_FALSE(RecordingUI().Log().empty());
  EXPECT_EQ(RecordingUI().Log().back().Text, "Caller function did not send enough memory.");
}

// Group averages on the matrix of make_group_means.R against the means computed there in R: groups "A" and
// "a" are one group, t7 has no group, t8 is not used, group C has one taxon, group D two identical taxa.
TEST(D_InputDistDataTest, GroupAveragesMatchR) {
  auto d = test::LoadGroupMeansInput(DataPath("distdata/groupmeans_input.txt").string());
  std::map<std::string, double> expected;
  std::vector<std::string> groupNames;
  std::ifstream in(DataPath("distdata/groupmeans_expected.txt"));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    std::string kind, a, b, v;
    ls >> kind >> a;
    if (kind == "group") {
      ls >> v;
      groupNames.push_back(v);
      continue;
    }
    if (kind == "overall") {
      expected[kind] = StrToFloat(a);
      continue;
    }
    if (kind == "within") {
      ls >> v;
      expected[kind + a] = v == "NA" ? MissingDistance : StrToFloat(v);
      continue;
    }
    ls >> b >> v;
    expected[kind + a + b] = v == "NA" ? MissingDistance : StrToFloat(v);
  }
  ASSERT_EQ(groupNames.size(), 4u);

  EXPECT_NEAR(d->AverageDistance(), expected["overall"], 1e-12);

  auto within = d->ComputeGroupAverages(gdWithinGroupMean);
  ASSERT_EQ(within->NoOfGroups, 4);
  EXPECT_TRUE(within->BetweenMeans.empty());
  for (int a = 0; a < 4; ++a) {
    EXPECT_EQ((*within->GroupNames)[a], groupNames[static_cast<std::size_t>(a)]);
    EXPECT_NEAR(within->WithinMeans[static_cast<std::size_t>(a)], expected["within" + std::to_string(a)],
                1e-12)
        << a;
  }
  EXPECT_NE(within->Caption.find(": Avg. distance within groups"), std::string::npos);

  auto between = d->ComputeGroupAverages(gdBetweenGroupMean);
  auto net = d->ComputeGroupAverages(gdNetGroupMean);
  EXPECT_TRUE(between->WithinMeans.empty());
  EXPECT_NE(net->Caption.find(": Avg. net distance between groups"), std::string::npos);
  for (int a = 1; a < 4; ++a)
    for (int b = 0; b < a; ++b) {
      const std::string key = std::to_string(a) + std::to_string(b);
      const auto ua = static_cast<std::size_t>(a), ub = static_cast<std::size_t>(b);
      EXPECT_NEAR(between->BetweenMeans[ua][ub], expected["between" + key], 1e-12) << key;
      EXPECT_NEAR(net->BetweenMeans[ua][ub], expected["net" + key], 1e-12) << key;
    }
  // Group D (identical taxa, within mean 0) has net means; group C (one taxon) has none.
  EXPECT_GT(net->BetweenMeans[3][1], 0.0);
  EXPECT_EQ(net->BetweenMeans[2][0], MissingDistance);
}

TEST(D_InputDistDataTest, GroupAveragesRefuseTooFewGroupsOrTaxa) {
  struct TCase {
    std::vector<test::TDistTaxonSpec> Taxa;
    TDistType Kind;
    std::string Message;
  };
  const std::vector<TCase> cases = {
      {{{"A"}, {"B"}}, gdWithinGroupMean, "At least one group must be defined and selected."},
      {{{"A", "x"}, {"B", "X"}}, gdBetweenGroupMean, "At least two groups must be defined and selected."},
      {{{"A", "x"}, {"B", "y", false}}, gdNetGroupMean, "At least two groups must be defined and selected."},
      {{{"A", "x"}, {"B"}}, gdWithinGroupMean, "At least two taxa need to be selected."},
  };
  for (const TCase& c : cases) {
    auto d = BuildDistData(c.Taxa, {{0, 1}, {1, 0}});
    RecordingUI().Clear();
    EXPECT_THROW(d->ComputeGroupAverages(c.Kind), EKestError);
    ASSERT_FALSE(RecordingUI().Log().empty());
    EXPECT_EQ(RecordingUI().Log().back().Text, c.Message);
  }
}

TEST(D_InputDistDataTest, ActiveDataSetRegistersItsTaxa) {
  auto d = ThreeTaxa();
  SetD_InputDistData(d.get());
  EXPECT_EQ(D_InputDistData(), d.get());
  EXPECT_EQ(CurrentAllOtuInfo(), d->OtuInfos.get());
  d.reset();
  EXPECT_EQ(D_InputDistData(), nullptr);
  EXPECT_EQ(CurrentAllOtuInfo(), nullptr);
}

}  // namespace
}  // namespace kest
