#include "explorers/SeqExplorerGroups.h"

#include <gtest/gtest.h>

#include "data/OtuInfo.h"

namespace kest {
namespace {

struct TTaxon {
  std::string Name, Group;
  bool Used = true;
  int Year = -1, Month = 0, Day = 0;
};

TAllOtuInfo MakeTaxa(const std::vector<TTaxon>& spec) {
  TAllOtuInfo taxa;
  for (std::size_t i = 0; i < spec.size(); ++i) {
    auto o = std::make_unique<TOtuInfo>();
    o->Id = static_cast<int32_t>(i);
    o->Name = spec[i].Name;
    o->IsUsed = spec[i].Used;
    o->SetGpName(spec[i].Group);
    o->GeoInfo->Year = static_cast<int16_t>(spec[i].Year);
    o->GeoInfo->Month = static_cast<uint8_t>(spec[i].Month);
    o->GeoInfo->Day = static_cast<uint8_t>(spec[i].Day);
    taxa.OtuList.push_back(std::move(o));
  }
  taxa.NoOfOtus = taxa.Count();
  return taxa;
}

std::string Used(const TAllOtuInfo& taxa) {
  std::string s;
  for (const auto& o : taxa.OtuList) s += o->IsUsed ? '1' : '0';
  return s;
}

TEST(SeqExplorerGroups, LargestGroupsRankBySizeThenLaterName) {
  const std::vector<TTaxon> spec = {{"a", "x"}, {"b", "y"}, {"c", "y"}, {"d", "z"}, {"e", "z"},
                                    {"f", "w"}, {"g", "w"}, {"h", "w"}, {"i", ""},  {"j", "Z"}};
  const struct {
    int n;
    const char* used;
  } cases[] = {
      {1, "0000011100"},   // w has three
      {2, "0001111100"},   // y and z tie for second: z comes later
      {3, "0111111100"},   // then y
      {4, "0111111101"},   // "Z" is a group of its own and beats x
      {10, "1111111101"},  // every grouped taxon, the ungrouped one off
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    TAllOtuInfo taxa = MakeTaxa(spec);
    SelectLargestGroups(taxa, c.n);
    EXPECT_EQ(Used(taxa), c.used);
  }
}

TEST(SeqExplorerGroups, FirstOfEachGroupIgnoresCaseAndLeavesUnselectedAlone) {
  TAllOtuInfo taxa = MakeTaxa(
      {{"a", "Red", false}, {"b", "red"}, {"c", "RED"}, {"d", " "}, {"e", ""}, {"f", "blue"}, {"g", "Blue"}});
  SelectOneFromEachGroup(taxa);
  EXPECT_EQ(Used(taxa), "0101110");
}

TEST(SeqExplorerGroups, EarliestDatedPerGroup) {
  // Lists as the data set hands them over: year -1 first, then by date and name.
  TAllOtuInfo taxa = MakeTaxa({{"a", "g1", true, -1, 0, 0},
                               {"b", "g1", true, 2001, 5, 0},
                               {"c", "g1", true, 2003, 1, 2},
                               {"d", "g1", true, 2004, 1, 1},
                               {"e", "g2", true, -1},
                               {"f", "g2", false, 2000},
                               {"g", "g3", false, 2000, 1, 1},
                               {"h", "g3", false, 2001, 1, 1},
                               {"i", "", true, 1990, 1, 1}});
  TGroupMembersMap groups;
  for (const auto& o : taxa.OtuList)
    if (!o->GetGpName().empty()) groups[o->GetGpName()].push_back(o.get());
  SelectEarliestDatedInGroups(groups);
  // g1: first complete date is c; g2 has no complete date; g3 had none selected.
  EXPECT_EQ(Used(taxa), "001000001");
}

TEST(SeqExplorerGroups, GroupFilters) {
  TAllOtuInfo taxa = MakeTaxa(
      {{"a", "two"}, {"b", "Two"}, {"c", "three"}, {"d", "three"}, {"e", "three"}, {"f", ""}, {"g", "one"}});
  TGroupCountMap sizes;
  for (auto [name, n] : {std::pair<const char*, int>{"two", 2}, {"three", 3}, {"one", 1}}) {
    sizes[name] = std::make_unique<TGroupCount>(name);
    sizes[name]->Count = n;
  }
  UnselectSmallGroups(taxa, 3, sizes);
  EXPECT_EQ(Used(taxa), "0011110");
  UnselectUngrouped(taxa);
  EXPECT_EQ(Used(taxa), "0011100");

  TAllOtuInfo ungrouped = MakeTaxa({{"a", "", false}, {"b", " "}, {"c", ""}});
  UnselectUngrouped(ungrouped);
  EXPECT_EQ(Used(ungrouped), "100");
}

TEST(SeqExplorerGroups, TypedAnswers) {
  const struct {
    const char* text;
    bool ok;
    int first, last;
  } ranges[] = {{"5", true, 5, 5},     {"2-7", true, 2, 7},  {" 2- 7 ", true, 2, 7}, {"7-2", false, 0, 0},
                {"0", false, 0, 0},    {"0-3", false, 0, 0}, {"x", false, 0, 0},     {"2 -7", false, 0, 0},
                {"2-11", false, 0, 0}, {"10", true, 10, 10}, {"", false, 0, 0},      {"3-", false, 0, 0}};
  for (const auto& r : ranges) {
    SCOPED_TRACE(r.text);
    int32_t first = 0, last = 0;
    EXPECT_EQ(ParseRowRange(r.text, 10, first, last), r.ok);
    if (r.ok) {
      EXPECT_EQ(first, r.first);
      EXPECT_EQ(last, r.last);
    }
  }
  const struct {
    const char* text;
    bool ok;
  } counts[] = {{"3", true}, {"1", true}, {"0", false}, {"-1", false}, {"x", false}, {"", false}};
  for (const auto& c : counts) {
    int32_t v = 0;
    EXPECT_EQ(ParseCountAnswer(c.text, v), c.ok) << c.text;
  }
}

TEST(SeqExplorerGroups, NamingAndPopupNames) {
  TAllOtuInfo taxa = MakeTaxa({{"a", "beta"}, {"b", "Alpha"}, {"c", "alpha2"}, {"d", " beta "}, {"e", ""}});
  EXPECT_EQ(GroupPopupNames(taxa), (std::vector<std::string>{"Alpha", "alpha2", "beta"}));
  TOtuInfo& t = *taxa.OtuList[0];
  SetTaxonGroup(t, "OutGroup");
  EXPECT_TRUE(t.IsOutgroup);
  SetTaxonGroup(t, "R&D");
  EXPECT_FALSE(t.IsOutgroup);
  EXPECT_EQ(t.GetGpName(), "R&D");
}

}  // namespace
}  // namespace kest
