/*
 * Checks how sequence data counts, ranks and lists taxa by group name, and how it finds a row by
 * taxon or group name. The tests build small data sets in memory from taxon specs and compare the
 * results as text, sizes or row numbers. Search rows count from 1 and -1 means no match, while
 * indices into OtuInfos count from 0. The row display test changes a setting and then calls
 * UpdateDispTaxaList, so the next search runs on the filtered rows.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "SeqDataBuilder.h"
#include "core/RuntimeProgress.h"
#include "data/D_InputSeqData.h"

namespace kest {

using test::BuildSeqData;
using test::TTaxonSpec;

namespace {

std::vector<TTaxonSpec> Grouped(const std::vector<std::string>& groups) {
  std::vector<TTaxonSpec> taxa;
  for (std::size_t i = 0; i < groups.size(); ++i) taxa.push_back({"t" + std::to_string(i), "A", groups[i]});
  return taxa;
}

// Flattens the map to sorted "name=count" text, so a comparison does not depend on the order of
// the map's keys. The last sort is by text, so the result shows which groups were kept, not how
// they rank.
std::vector<std::string> Names(const TGroupCountMap& map) {
  std::vector<std::pair<int, std::string>> counted;
  for (const auto& [name, c] : map) counted.emplace_back(c->Count, name);
  std::vector<std::string> out;
  for (const auto& [count, name] : counted) out.push_back(name + "=" + std::to_string(count));
  std::sort(out.begin(), out.end());
  return out;
}

using S = std::vector<std::string>;

}  // namespace

TEST(SeqDataGroups, CountsAndLargestGroups) {
  // The seventh taxon has an empty group name and adds no entry, so a limit of 10 still gives
  // three groups.
  auto d = BuildSeqData(Grouped({"a", "b", "b", "c", "c", "c", ""}), true, false);
  EXPECT_EQ(Names(*d->CountGroups()), (S{"a=1", "b=2", "c=3"}));
  EXPECT_EQ(Names(*d->GetLargestGroups(2)), (S{"b=2", "c=3"}));
  EXPECT_EQ(Names(*d->GetLargestGroups(10)).size(), 3u);
  // b and d both hold two taxa. With room for one group the tie goes to the later name, in line
  // with CompareGroupCounts.
  auto tied = BuildSeqData(Grouped({"b", "b", "d", "d", "a"}), true, false);
  EXPECT_EQ(Names(*tied->GetLargestGroups(1)), (S{"d=2"}));
}

TEST(SeqDataGroups, GroupNamesDifferingInCaseAreOneGroup) {
  // The first spelling met, "Ab", becomes the key for all three taxa, in the counts and in the
  // member lists alike.
  auto d = BuildSeqData(Grouped({"Ab", "aB", "c", "AB"}), true, false);
  EXPECT_EQ(Names(*d->CountGroups()), (S{"Ab=3", "c=1"}));
  EXPECT_EQ(d->GetGroupMembers()->at("Ab").size(), 3u);
  EXPECT_EQ(CountGroups({d->OtuInfos->GetInfo(0), d->OtuInfos->GetInfo(1), d->OtuInfos->GetInfo(2)}), 2);
}

TEST(SeqDataGroups, GroupCountOrder) {
  const TGroupCount zeta("zeta"), alpha("Alpha"), big("m");
  TGroupCount bigger("m");
  // By name alone "m" would follow "zeta"; the extra count puts it first, so the count outranks
  // the name.
  bigger.Increment();
  EXPECT_LT(CompareGroupCounts(bigger, zeta), 0);
  EXPECT_LT(CompareGroupCounts(zeta, alpha), 0);  // equal counts: descending name, ignoring case
  EXPECT_GT(CompareGroupCounts(alpha, zeta), 0);
  EXPECT_EQ(CompareGroupCounts(big, TGroupCount("M")), 0);
}

TEST(SeqDataGroups, MembersSortedBySamplingDate) {
  auto d = BuildSeqData(Grouped({"g", "g", "g", "", "h"}), true, false);
  const auto date = [&](int i, int y, int m, int day, const char* name) {
    TOtuInfo* o = d->OtuInfos->GetInfo(i);
    o->GeoInfo->Year = static_cast<int16_t>(y);
    o->GeoInfo->Month = static_cast<uint8_t>(m);
    o->GeoInfo->Day = static_cast<uint8_t>(day);
    o->Name = name;
  };
  // The rows are filled in the reverse of the expected order. The two taxa of 30 April tie on date
  // and are then ordered by name.
  date(0, 2001, 5, 1, "late");
  date(1, 2001, 4, 30, "early");
  date(2, 2001, 4, 30, "Alpha");
  auto members = d->GetGroupMembers();
  ASSERT_EQ(members->size(), 2u);
  ASSERT_EQ(members->count(""), 0u);
  const auto& g = members->at("g");
  ASSERT_EQ(g.size(), 3u);
  EXPECT_EQ(g[0]->Name, "Alpha");
  EXPECT_EQ(g[1]->Name, "early");
  EXPECT_EQ(g[2]->Name, "late");
}

TEST(SeqDataGroups, LongGroupNamesAreCutForTheKey) {
  // The names differ at character 301, past the cut at 255, so both taxa fall under one key with a
  // count of 2.
  const std::string longName(300, 'x');
  auto d = BuildSeqData(Grouped({longName, longName + "y"}), true, false);
  auto counts = d->CountGroups();
  ASSERT_EQ(counts->size(), 1u);
  EXPECT_EQ(counts->begin()->first.size(), 255u);
  EXPECT_EQ(counts->begin()->second->Count, 2);
}

TEST(SeqDataSearch, TaxonNamePassesRunExactThenBeginsWithThenAnywhere) {
  auto d =
      BuildSeqData({{"Homo sapiens", "A"}, {"Pan troglodytes", "A"}, {"Chimp homolog", "A"}}, true, false);
  TRuntimeProgress progress;
  // No name equals "hom", so the second pass finds "Homo sapiens". From row 2 that name is out of
  // reach, and the third pass finds "homolog" inside row 3.
  EXPECT_EQ(d->FindTaxonName("hom", 1, &progress), 1);
  EXPECT_EQ(progress.RunStatus().Values("Searching"), "For \"begins with\" ...");
  EXPECT_EQ(d->FindTaxonName("hom", 2, &progress), 3);
  EXPECT_EQ(progress.RunStatus().Values("Searching"), "For query anywhere in Taxa");
  EXPECT_EQ(d->FindTaxonName("xyz", 1, nullptr), -1);
  // A start below the last row finds nothing, as does a backward search from row 0.
  EXPECT_EQ(d->FindTaxonName("hom", 4, nullptr), -1);
  EXPECT_EQ(d->FindTaxonNameBackward("pan", 3, nullptr), 2);
  EXPECT_EQ(d->FindTaxonNameBackward("homolog", 2, nullptr), -1);
  EXPECT_EQ(d->FindTaxonNameBackward("hom", 0, nullptr), -1);
}

TEST(SeqDataSearch, ExactMatchFurtherDownWinsOverABeginsWithMatchAbove) {
  auto d = BuildSeqData({{"Mus musculus", "A"}, {"Rattus", "A"}, {"mus", "A"}}, true, false);
  // Row 1 begins with the query, but the exact pass covers the remaining rows first and reaches
  // row 3. Backward from row 2, row 3 is out of reach and row 1 wins.
  EXPECT_EQ(d->FindTaxonName("MUS", 1, nullptr), 3);
  EXPECT_EQ(d->FindTaxonNameBackward("MUS", 2, nullptr), 1);
}

TEST(SeqDataSearch, BackwardSearchLooksOnlyAboveTheStart) {
  auto d = BuildSeqData({{"a", "A"}, {"b", "A"}, {"c", "A"}, {"d", "A"}, {"target", "A"}}, true, false);
  EXPECT_EQ(d->FindTaxonNameBackward("target", 3, nullptr), -1);
  EXPECT_EQ(d->FindTaxonName("target", 3, nullptr), 5);
}

TEST(SeqDataSearch, GroupNamesAndDisplayedRows) {
  test::TScopedSeqExplorerState vs;
  auto d = BuildSeqData({{"a", "A", "Primates"}, {"b", "A", "Rodents", false}, {"c", "A", "rodentia"}}, true,
                        false);
  TRuntimeProgress progress;
  EXPECT_EQ(d->FindGroupName("rodent", 1, &progress), 2);
  EXPECT_EQ(d->FindGroupNameBackward("prim", 3, nullptr), 1);
  // Taxon b is not selected, so the filter leaves a and c as rows 1 and 2. GetTaxonName counts
  // from 0, hence index 1 for row 2.
  vs.State.ShowOnlySelected = true;
  d->UpdateDispTaxaList();
  EXPECT_EQ(d->FindGroupName("rodent", 1, &progress), 2);  // row 2 now shows taxon c
  EXPECT_EQ(d->GetTaxonName(1), "c");
  EXPECT_EQ(d->FindGroupName("nothing", 1, &progress), -1);
  EXPECT_EQ(progress.RunStatus().Values("Searching"), "For query anywhere in Group");
}

}  // namespace kest
