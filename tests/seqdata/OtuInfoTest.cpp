/*
 * Tests the collection of taxon records: grouping, sorting, selection, dates and the binary
 * session record. Most tests build a small collection through the helpers, change fields on single
 * records and compare the resulting order as a string of joined names. Positions and ids start out
 * equal, but sorting moves the records, so GetInfo by position then reaches another taxon. Tests
 * that depend on the global explorer or sequence data install it first and put it back before
 * their local objects go away.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "SeqDataBuilder.h"
#include "core/BinaryStream.h"
#include "core/KestErrors.h"
#include "data/OtuInfo.h"
#include "data/TipDatesFinder.h"
#include "data/VS_DistDataExplorer.h"
#include "support/TestSupport.h"

namespace kest {

namespace {

// Marks the taxon as used, since selection and display skip unused ones.
std::unique_ptr<TOtuInfo> Taxon(int32_t id, const std::string& name, const std::string& group = "") {
  auto o = std::make_unique<TOtuInfo>();
  o->Id = id;
  o->Name = name;
  o->IsUsed = true;
  o->GeoInfo->Group = group;
  return o;
}

TAllOtuInfo Collection(const std::vector<std::pair<std::string, std::string>>& namesAndGroups) {
  TAllOtuInfo all;
  all.SetNoOfOtus(static_cast<int32_t>(namesAndGroups.size()));
  for (std::size_t i = 0; i < namesAndGroups.size(); ++i)
    all.SetInfo(static_cast<int32_t>(i),
                Taxon(static_cast<int32_t>(i), namesAndGroups[i].first, namesAndGroups[i].second));
  return all;
}

std::string Order(const TAllOtuInfo& all) {
  std::string s;
  for (const auto& o : all.OtuList) s += o->Name;
  return s;
}

std::vector<TOtuInfo*> Records(const TAllOtuInfo& all) {
  std::vector<TOtuInfo*> out;
  for (const auto& o : all.OtuList) out.push_back(o.get());
  return out;
}

std::string Bytes(const std::function<void(TBinaryWriter&)>& write) {
  std::ostringstream out;
  TBinaryWriter w(out);
  write(w);
  return out.str();
}

// Builds the four bytes by hand, lowest first, so that the expected records do not depend on the
// writer under test. The cast to unsigned keeps the shifts free of sign extension: -5 gives FB FF
// FF FF.
std::string Int32(int32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i)
    s[static_cast<std::size_t>(i)] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
  return s;
}

}  // namespace

TEST(OtuInfo, RegroupingByAnAttributeAndBackRestoresTheGroups) {
  TAllOtuInfo all = Collection({{"a", "G1"}, {"b", "G2"}, {"c", ""}});
  all.GetInfo(0)->GeoInfo->Year = 2003;
  all.GetInfo(1)->GeoInfo->Year = 1999;
  all.GetInfo(0)->GeoInfo->Month = 3;
  all.GetInfo(0)->GeoInfo->SamplingTime = 0.5;
  // The first regrouping saves the original groups. The later ones must not overwrite them with
  // years or months, or the return to gaGroup below would fail.
  all.SetGroupsFromAttribute(gaYear);
  EXPECT_TRUE(all.InitialGroupsSaved);
  EXPECT_EQ(all.GetInfo(0)->GetGpName(), "2003");
  EXPECT_EQ(all.GetInfo(2)->GetGpName(), "-1");
  all.SetGroupsFromAttribute(gaMonth);
  EXPECT_EQ(all.GetInfo(0)->GetGpName(), "March");
  EXPECT_EQ(all.GetInfo(1)->GetGpName(), "");
  all.SetGroupsFromAttribute(gaDay);
  EXPECT_EQ(all.GetInfo(0)->GetGpName(), "0");
  // The time is a fraction of a day, so 0.5 is noon.
  all.SetGroupsFromAttribute(gaTime);
  EXPECT_EQ(all.GetInfo(0)->GetGpName(), "12:00:00");
  all.SetGroupsFromAttribute(gaGroup);
  EXPECT_EQ(all.GetInfo(0)->GetGpName(), "G1");
  EXPECT_EQ(all.GetInfo(1)->GetGpName(), "G2");
  EXPECT_EQ(all.GetInfo(2)->GetGpName(), "");
}

TEST(OtuInfo, GroupsDifferingOnlyInCaseAreOneGroupEverywhere) {
  TAllOtuInfo all = Collection({{"a", "A"}, {"b", "a"}, {"c", "B"}, {"d", ""}, {"e", "b"}});
  // "A" with "a" and "B" with "b" make two groups; the taxon without a group is not counted.
  EXPECT_EQ(all.NoOfSelGroups(), 2);
  EXPECT_EQ(CountGroups(Records(all)), 2);
  std::vector<int32_t> idx;
  AssignGroupIndices(Records(all), idx);
  // The numbering stops at the first taxon without a group; later taxa of a numbered group still get it.
  EXPECT_EQ(idx, (std::vector<int32_t>{0, 0, 1, -1, 1}));
}

TEST(OtuInfo, SortOrders) {
  TAllOtuInfo all = Collection({{"B", "X"}, {"A", ""}, {"C", "X"}, {"d", "w"}});
  // Case is ignored, so "w" comes before "X". B and C share a group and follow by name, and the
  // ungrouped A comes last.
  all.SortByGroupAsc();
  EXPECT_EQ(Order(all), "dBCA");
  // Not the plain reverse of the ascending order: the ungrouped A moves to the front, but B and C
  // within X still run upwards by name.
  all.SortByGroupDesc();
  EXPECT_EQ(Order(all), "ABCd");
  all.SortByNameDesc();
  EXPECT_EQ(Order(all), "dCBA");
  all.SortByNameAsc();
  EXPECT_EQ(Order(all), "ABCd");
  all.SortById();
  EXPECT_EQ(Order(all), "BACd");
  // The sort by id has just put the records in the order B, A, C, d, so these positions give B the
  // key 2 and d the key 0.
  all.GetInfo(0)->SortKey = 2;
  all.GetInfo(1)->SortKey = 1 + 1e-13;
  all.GetInfo(2)->SortKey = 1;
  all.GetInfo(3)->SortKey = 0;
  all.SortBySortKey();
  EXPECT_EQ(Order(all), "dACB");  // A and C tie within 1e-12: by name
}

TEST(OtuInfo, SortByTaxaOrderFollowsTheExplorersList) {
  TAllOtuInfo all = Collection({{"a", ""}, {"b", ""}, {"c", ""}, {"d", ""}});
  TVS_DistDataExplorer dist;
  for (int32_t p : {2, 0, 1}) dist.TaxaGpsDlgOrder.Add(p);  // id 3 is beyond the list: its own position
  TVS_DistDataExplorer* previous = SetVS_DistDataExplorer(&dist);
  // The list is indexed by id and holds positions: a goes to 2, b to 0 and c to 1.
  all.SortByTaxaOrder();
  EXPECT_EQ(Order(all), "bcad");
  // With both explorers present, the order of the sequence explorer wins over that of the distance
  // explorer, which is still installed.
  test::TScopedSeqExplorerState seq;
  for (int32_t p : {3, 2, 1, 0}) seq.State.TaxaGpsDlgOrder.Add(p);
  all.SortByTaxaOrder();
  EXPECT_EQ(Order(all), "dcba");
  // The global would otherwise keep pointing at the local dist after the test ends.
  SetVS_DistDataExplorer(previous);
}

TEST(OtuInfo, SimilarityKeysUseTheFirstShownTaxonOrTheFirstWhenAllAreHidden) {
  auto d = test::BuildSeqData({{"a", "AAAA"}, {"b", "AAAT"}, {"c", "TTTT"}}, true, false);
  SetD_InputSeqData(d.get());
  TAllOtuInfo& all = *d->OtuInfos;
  all.GetInfo(0)->IsHidden = true;
  // With a hidden, b is the reference and gets 0. The keys count differing sites: a differs from b
  // at one site, c at three.
  all.SetSimilaritySortKeys();
  EXPECT_EQ(all.GetInfo(1)->SortKey, 0);
  EXPECT_EQ(all.GetInfo(0)->SortKey, 1);
  EXPECT_EQ(all.GetInfo(2)->SortKey, 3);
  for (auto& o : all.OtuList) o->IsHidden = true;
  // The marker 7 shows that the fallback reference a keeps its old key, while b and c are measured
  // against it, giving 1 and 4.
  all.GetInfo(0)->SortKey = 7;
  all.SetSimilaritySortKeys();
  EXPECT_EQ(all.GetInfo(0)->SortKey, 7);
  EXPECT_EQ(all.GetInfo(1)->SortKey, 1);
  EXPECT_EQ(all.GetInfo(2)->SortKey, 4);
  SetD_InputSeqData(nullptr);
}

TEST(OtuInfo, SelectionDisplayAndSearches) {
  TAllOtuInfo all = Collection({{"a", "G"}, {"b", ""}, {"c", "G"}, {"", ""}});
  all.GetInfo(2)->IsUsed = false;
  all.GetInfo(0)->IsOutgroup = true;
  std::vector<TOtuInfo*> sel;
  all.GetSelOtus(sel, true);
  ASSERT_EQ(sel.size(), 1u);
  EXPECT_EQ(sel[0]->Name, "a");
  all.GetSelOtus(sel, false);
  EXPECT_EQ(sel.size(), 3u);
  EXPECT_EQ(all.NoOfSelOtus(), 3);
  EXPECT_EQ(all.NoOfSelOutgroupOtus(), 1);
  EXPECT_TRUE(all.HasUsedOutgroup());
  all.GetInfo(1)->IsHidden = true;
  TLongintList list;
  // b is hidden and c is unused, which leaves the positions 0 and 3.
  EXPECT_EQ(all.FillDisplayList(&list), 2);
  EXPECT_EQ(list[1], 3);
  EXPECT_EQ(all.FillDisplayList(nullptr), 0);
  // This also shows used taxa again: b was hidden by hand above and is visible afterwards.
  all.HideUnusedTaxa();
  EXPECT_TRUE(all.GetInfo(2)->IsHidden);
  EXPECT_FALSE(all.GetInfo(1)->IsHidden);
  all.ShowAllTaxa();
  EXPECT_FALSE(all.GetInfo(2)->IsHidden);
  EXPECT_EQ(all.FindByName("C"), all.GetInfo(2));
  EXPECT_EQ(all.FindByName("x"), nullptr);
  EXPECT_EQ(all.IndexOfId(3), 3);
  EXPECT_EQ(all.IndexOfId(9), -1);
  EXPECT_THROW(all.GetInfo(4), EKestError);
  EXPECT_THROW(all.SetNoOfOtus(2), std::exception);
}

TEST(OtuInfo, AvailableAttributesAndDates) {
  TAllOtuInfo all = Collection({{"a", ""}, {"b", ""}});
  all.GetInfo(1)->GeoInfo->Year = 2000;
  const TAvailableAttributes a = all.FindAvailableAttributes();
  EXPECT_TRUE(a.Year);
  EXPECT_FALSE(a.Group || a.Species || a.Population || a.Continent || a.Country || a.City || a.CompleteDate ||
               a.Month || a.Day);
  EXPECT_FALSE(all.AllHaveCompleteDates());
  // With no taxa there is none that lacks a date.
  EXPECT_TRUE(TAllOtuInfo().AllHaveCompleteDates());

  const TTipDate da("a", 2001, 2, 3), db("b", 1999, 13, 4), other("x", 1, 1, 1);
  // A null entry leaves that taxon's date alone, so b keeps the year 2000.
  all.SetTipDates({&da, nullptr});
  EXPECT_TRUE(all.GetInfo(0)->HasCompleteDate());
  EXPECT_EQ(all.GetInfo(1)->GetYear(), 2000);
  all.SetTipDates({nullptr, &db});
  EXPECT_EQ(all.GetInfo(1)->GetMonth(), 0);  // 13 is no month
  try {
    all.SetTipDates({&da});
    FAIL();
  } catch (const EKestError& e) {
    EXPECT_STREQ(e.what(), "expected 2 tip dates but got 1");
  }
  // The entries are matched by position and must carry the taxon's name; "x" stands where a is
  // expected.
  EXPECT_THROW(all.SetTipDates({&other, nullptr}), EKestError);
  EXPECT_LT(CompareOtuByDate(all.GetInfo(1), all.GetInfo(0)), 0);
}

TEST(OtuInfo, NamesThatTheMetadataSuffixCannotCarryAreRefused) {
  TOtuInfo o;
  for (const char* bad : {"a|b", "x}", "k=v"}) {
    EXPECT_THROW(o.SetGpName(bad), EKestError) << bad;
    EXPECT_THROW(o.SetSpecies(bad), EKestError) << bad;
    EXPECT_THROW(o.SetPopulation(bad), EKestError) << bad;
  }
  // A refused name must leave the field as it was.
  EXPECT_EQ(o.GetGpName(), "");
  o.SetGpName("Apes (old)");
  EXPECT_EQ(o.GetGpName(), "Apes (old)");
}

TEST(OtuInfo, AssignCopiesFieldsAndBorrowsData) {
  TOtuInfo a;
  a.Id = 4;
  a.Name = "n";
  a.SortKey = 3;
  a.SetSequenceData("ACGT");
  a.AllocTranslatedData(3);
  a.GeoInfo->Species = "sp";
  TOtuInfo b;
  // The copy shares the sequence and translated data with a but gets a GeoInfo of its own, so
  // later edits to the metadata stay separate. The sort key is not carried over.
  b.Assign(a);
  EXPECT_EQ(b.Id, 4);
  EXPECT_EQ(b.Sequence(), a.Sequence());
  EXPECT_EQ(b.TranslatedData, a.TranslatedData);
  EXPECT_EQ(b.GetSpecies(), "sp");
  EXPECT_NE(b.GeoInfo.get(), a.GeoInfo.get());
  EXPECT_EQ(b.SortKey, 0);
}

TEST(OtuInfo, SessionRecordOfOneTaxonWithoutGroup) {
  TAllOtuInfo all = Collection({{"Homo", ""}});
  all.GetInfo(0)->SetDistanceRow({0.0});
  const std::string bytes = Bytes([&](TBinaryWriter& w) { all.WriteSessionRecord(w); });
  // Each text is preceded by its length. After the name come empty group, species and population
  // texts, the metadata text of 20 characters, the id 0, one byte for the used flag and the single
  // distance as eight bytes.
  std::string expected = Int32(4) + "Homo" + Int32(0) + Int32(0) + Int32(0) + Int32(20) +
                         "NO_GEOGRAPHICAL_INFO" + Int32(0) + std::string(1, '\1') + std::string(8, '\0');
  EXPECT_EQ(bytes, expected);
  std::istringstream in(bytes);
  TBinaryReader r(in);
  TAllOtuInfo back;
  back.ReadSessionRecord(r, 1012);
  ASSERT_EQ(back.NoOfOtus, 1);
  EXPECT_EQ(back.GetInfo(0)->Name, "Homo");
  EXPECT_EQ(back.GetInfo(0)->GetGpName(), "");
  EXPECT_TRUE(back.GetInfo(0)->IsUsed);
  EXPECT_FALSE(back.GetInfo(0)->HasGeographicalInfo());
}

TEST(OtuInfo, SessionRecordRoundTripWithMetadataAndOlderVersions) {
  TAllOtuInfo all = Collection({{"a", "G1"}, {"b", "G2"}});
  all.GetInfo(0)->GeoInfo->Species = "sp";
  all.GetInfo(0)->GeoInfo->Year = 2003;
  all.GetInfo(0)->GeoInfo->Month = 3;
  all.GetInfo(1)->IsUsed = false;
  // An id unlike the position shows that ids are read from the record and not renumbered.
  all.GetInfo(1)->Id = 7;
  all.GetInfo(0)->SetDistanceRow({0.0, 0.25});
  all.GetInfo(1)->SetDistanceRow({0.25, 0.0});
  const std::string bytes = Bytes([&](TBinaryWriter& w) { all.WriteSessionRecord(w); });
  std::istringstream in(bytes);
  TBinaryReader r(in);
  TAllOtuInfo back;
  back.ReadSessionRecord(r, 1012);
  ASSERT_EQ(back.NoOfOtus, 2);
  EXPECT_EQ(back.GetInfo(0)->GetSpecies(), "sp");
  EXPECT_EQ(back.GetInfo(0)->GetYear(), 2003);
  EXPECT_EQ(back.GetInfo(0)->GetMonth(), 3);
  EXPECT_EQ(back.GetInfo(1)->Id, 7);
  EXPECT_FALSE(back.GetInfo(1)->IsUsed);
  EXPECT_EQ(back.GetInfo(1)->Distances()[0], 0.25);
  // The reader must stop exactly at the end of the record, or whatever is read next would start at
  // the wrong byte.
  EXPECT_EQ(r.Remaining(), 0);

  // Version 1000 has neither species, populations nor metadata.
  const std::string old = Int32(3) + "a,b" + Int32(3) + "x,y" + Int32(0) + Int32(1) + std::string("\1\0", 2) +
                          std::string(32, '\0');
  // The old record holds comma-joined names and groups, the ids 0 and 1, two flag bytes and 2 x 2
  // distances of eight bytes, which makes the 32 zero bytes.
  std::istringstream oldIn(old);
  TBinaryReader oldReader(oldIn);
  TAllOtuInfo fromOld;
  fromOld.ReadSessionRecord(oldReader, 1000);
  EXPECT_EQ(fromOld.GetInfo(1)->GetGpName(), "y");
  EXPECT_EQ(fromOld.GetInfo(1)->Id, 1);
}

TEST(OtuInfo, DamagedSessionRecordsFailBeforeAllocatingAndLeaveNothingBehind) {
  const std::vector<std::string> damaged = {
      Int32(1000000000) + "abc",                       // a text longer than the record
      Int32(3) + "a,b" + Int32(1) + "x",               // two names, one group
      Int32(3) + "a,b" + Int32(3) + "x,y" + Int32(0),  // ids, flags and distances missing
      Int32(-5) + "abc"};
  // A claimed length must be checked against the bytes that remain before memory is reserved for
  // it: the first case announces a billion characters and holds three. After a failure both counts
  // must still be 0, so that no half-read taxa are seen.
  for (const std::string& bytes : damaged) {
    std::istringstream in(bytes);
    TBinaryReader r(in);
    TAllOtuInfo back;
    EXPECT_THROW(back.ReadSessionRecord(r, 1000), EKestError);
    EXPECT_EQ(back.Count(), 0);
    EXPECT_EQ(back.NoOfOtus, 0);
  }
}

}  // namespace kest
