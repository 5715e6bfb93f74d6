// The tree-list and tree records of session files, against records laid out byte by byte from the
// record layout (tests/data/tree/session/make_records.py).
#include <gtest/gtest.h>

#include <sstream>

#include "core/BinaryStream.h"
#include "core/KestErrors.h"
#include "support/TestSupport.h"
#include "tree/TreeList.h"

namespace kest {
namespace {

std::string Fixture(const std::string& name) {
  return test::ReadFileBytes(test::DataPath("tree/session/" + name));
}

// The list the fixtures describe.
std::unique_ptr<TTreeList> GoldenList() {
  // The values set below correspond to the bytes of treelist_current.bin, so changing one here
  // without the fixture fails the writer test.
  auto list = std::make_unique<TTreeList>();
  for (const char* s : {"A", "B", "C d"}) list->OTUNames.Add(s);
  list->Information.Add("CI=0.5");
  list->Information.Add("a b");
  list->FreqName = "Freq";
  list->ValueName = "Length";
  list->StatsName = "Branch Support";
  list->isRooted = true;
  auto t = std::make_unique<TTreeData>(3, true, false, true);
  // SetNode counts internal nodes from 0, while children use numbers that run on after the tips.
  // With three taxa, entry 0 joins tips 0 and 1 and is node 3; entry 1 joins node 3 and tip 2 and
  // is the root, node 4.
  t->SetNode(0, 0, 1);
  t->SetNode(1, 3, 2);
  // One length for each node with a branch above it, 0 to 3; the root, node 4, gets none.
  const double lengths[] = {0.1, 0.2, 0.3, 0.4};
  for (int j = 0; j < 4; ++j) t->SetBLen(j, lengths[j]);
  t->SetStats(3, 95);
  t->SetFreq(1);
  t->SetValue(12.5);
  t->SetValue2(-3.25);
  t->SetDataCoverage(0, 0.5);
  t->SetDataCoverage(1, 1.0);
  t->SetIsGeneDupEvent(3, true);
  t->SetIsSpeciationEvent(4, true);
  t->SetIsOutgroupMember(2, true);
  list->Add(std::move(t));
  list->MaxStats = 100;
  // One entry per taxon in taxon order, with empty strings holding the places of taxa without a
  // species.
  TStringList species{"", "Homo sapiens", ""};
  list->SetSpeciesNames(species);
  return list;
}

// The version is handed over beside the bytes. Comparing the position with the size catches unread
// bytes at the end, and also a failed stream, for which tellg gives -1.
std::unique_ptr<TTreeList> Read(const std::string& bytes, int version) {
  std::istringstream in(bytes);
  auto list = std::make_unique<TTreeList>();
  list->ReadFromFile(in, version);
  EXPECT_EQ(in.tellg(), static_cast<std::streampos>(bytes.size())) << "the whole record is read";
  return list;
}

// Comparing whole byte strings makes any change of field order, width or count in the writer show
// up here.
TEST(SessionRecords, WriterProducesTheGoldenRecord) {
  std::ostringstream out;
  GoldenList()->WriteToFile(out);
  EXPECT_EQ(out.str(), Fixture("treelist_current.bin"));
}

TEST(SessionRecords, CurrentRecordReadsBack) {
  auto list = Read(Fixture("treelist_current.bin"), 1209);
  ASSERT_EQ(list->GetCount(), 1);
  EXPECT_EQ(list->OTUNames.ToVector(), (std::vector<std::string>{"A", "B", "C d"}));
  EXPECT_EQ(list->Information.ToVector(), (std::vector<std::string>{"CI=0.5", "a b"}));
  EXPECT_EQ(list->ValueName, "Length");
  EXPECT_EQ(list->Value2Name, "");
  EXPECT_TRUE(list->isRooted);
  EXPECT_DOUBLE_EQ(list->MaxStats, 100);
  const TTreeData& t = (*list)[0];
  EXPECT_TRUE(t.isBLen());
  EXPECT_FALSE(t.isSE());
  EXPECT_DOUBLE_EQ(t.GetBLen(3), 0.4);
  EXPECT_DOUBLE_EQ(t.GetStats(3), 95);
  EXPECT_DOUBLE_EQ(t.Value2(), -3.25);
  EXPECT_DOUBLE_EQ(t.GetDataCoverage(0), 0.5);
  EXPECT_TRUE(t.GetIsGeneDupEvent(3));
  EXPECT_TRUE(t.GetIsSpeciationEvent(4));
  EXPECT_TRUE(t.GetIsOutgroupMember(2));
  ASSERT_TRUE(list->SpeciesNames);
  EXPECT_EQ(list->SpeciesNames->ToVector(), (std::vector<std::string>{"", "Homo sapiens", ""}));
}

// A false flag means that the field must read back as zero, false or absent in a record of that
// version.
struct TOlderCase {
  const char* file;
  int version;
  bool stats, coverage, outgroup, stdDev, species;
};

class OlderRecords : public ::testing::TestWithParam<TOlderCase> {};

TEST_P(OlderRecords, ReadWithWhatTheirVersionHeld) {
  const TOlderCase& c = GetParam();
  auto list = Read(Fixture(c.file), c.version);
  ASSERT_EQ(list->GetCount(), 1);
  EXPECT_EQ(list->GetOTUName(2), "C d");  // names are cleaned on reading
  const TTreeData& t = (*list)[0];
  EXPECT_DOUBLE_EQ(t.GetBLen(0), 0.1);
  EXPECT_EQ(t.GetNode(1).des1, 3);
  EXPECT_DOUBLE_EQ(t.GetStats(3), c.stats ? 95 : 0);
  EXPECT_DOUBLE_EQ(t.GetDataCoverage(1), c.coverage ? 1.0 : 0.0);
  // The coverage flag also stands for the gene duplication marks: in these cases both are present
  // or both are missing.
  EXPECT_EQ(t.GetIsGeneDupEvent(3), c.coverage);
  EXPECT_EQ(t.GetIsOutgroupMember(2), c.outgroup);
  EXPECT_EQ(t.HasStdDev(), c.stdDev);
  if (c.stdDev) EXPECT_DOUBLE_EQ(t.GetStdDev(3), 2.5);
  EXPECT_EQ(list->HasSpeciesNames(), c.species);
}

// Going down the versions, the standard deviation is expected in 1207 alone, outgroup marks down
// to 1201, coverage down to 700 and species names down to 605. The two files of version 400 show
// that supports can be there or not within one version.
INSTANTIATE_TEST_SUITE_P(
    Versions, OlderRecords,
    ::testing::Values(TOlderCase{"treelist_v1207.bin", 1207, true, true, true, true, true},
                      TOlderCase{"treelist_v1202.bin", 1202, true, true, true, false, true},
                      TOlderCase{"treelist_v1201.bin", 1201, true, true, true, false, true},
                      TOlderCase{"treelist_v700.bin", 700, true, true, false, false, true},
                      TOlderCase{"treelist_v605.bin", 605, true, false, false, false, true},
                      TOlderCase{"treelist_v603.bin", 603, true, false, false, false, false},
                      TOlderCase{"treelist_v400_stats.bin", 400, true, false, false, false, false},
                      TOlderCase{"treelist_v400_nostats.bin", 400, false, false, false, false, false}));

TEST(SessionRecords, EmptyListsAndInformationForms) {
  TTreeList list;
  for (const char* s : {"x", "y"}) list.OTUNames.Add(s);
  list.Information.Add("");
  std::ostringstream out;
  list.WriteToFile(out);
  auto back = Read(out.str(), 1209);
  EXPECT_EQ(back->GetCount(), 0);
  EXPECT_EQ(back->OTUNames.ToVector(), (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(back->Information.Count(), 1);  // one empty line still reads back as one line
}

// Cleaning turns apostrophes, underscores and non-ASCII letters into spaces; the "ü" becomes one
// space, not one for each of its UTF-8 bytes.
TEST(SessionRecords, NamesReadBackAsTheUserHadThem) {
  const struct {
    std::string name;
    std::string before1210;  // older records were cleaned on reading
  } cases[] = {
      {"O'Brien's strain", "O Brien s strain"}, {"Homo_sapiens", "Homo sapiens"}, {"Müller", "M ller"}};
  TTreeList list;
  for (const auto& c : cases) list.OTUNames.Add(c.name);
  std::ostringstream out;
  list.WriteToFile(out);
  // The same bytes are read under both versions, so the version argument alone decides whether
  // names are cleaned.
  for (const int version : {1210, 1209}) {
    auto back = Read(out.str(), version);
    ASSERT_EQ(back->OTUNames.Count(), 3);
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(back->OTUNames[i], version >= 1210 ? cases[i].name : cases[i].before1210) << version;
  }
}

TEST(SessionRecords, DamagedRecordsAreClearErrorsAndLeaveNothingBehind) {
  const std::string good = Fixture("treelist_current.bin");
  // Every truncation fails cleanly.
  for (size_t cut = 0; cut < good.size(); cut += 7) {
    // Cuts lie seven bytes apart and start with the empty record. After the exception the list
    // must hold neither trees nor names, so nothing half read stays in it.
    std::istringstream in(good.substr(0, cut));
    TTreeList list;
    EXPECT_THROW(list.ReadFromFile(in, 1209), EKestError) << cut;
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.OTUNames.Count(), 0);
  }
  // Overwrites four bytes with a little-endian integer: 9 becomes 09 00 00 00. The cast to
  // unsigned keeps the shifts well defined for -1, which becomes four ff bytes.
  auto patched = [&](size_t at, int32_t value) {
    std::string b = good;
    for (int i = 0; i < 4; ++i)
      b[at + i] = static_cast<char>((static_cast<uint32_t>(value) >> (8 * i)) & 0xff);
    return b;
  };
  // Offsets in the golden record: tree count at 92, taxon count at 96; node pairs begin after the names.
  const size_t treeCount = 92, taxonCount = 96, firstPair = 100 + 5 + 5 + 7 + 24;
  // The first pair starts at 141: the names take 5, 5 and 7 bytes (a four-byte length and the
  // text), and 24 bytes of values follow. The patched counts are negative or far beyond what the
  // record could hold, and child 9 does not exist in a tree whose nodes run from 0 to 4.
  for (const std::string& bad : {patched(taxonCount, 2000000000), patched(taxonCount, -1),
                                 patched(treeCount, 100000000), patched(firstPair, 9)}) {
    std::istringstream in(bad);
    TTreeList list;
    EXPECT_THROW(list.ReadFromFile(in, 1209), EKestError);
    EXPECT_EQ(list.GetCount(), 0);
  }
}

TEST(SessionRecords, TreeRecordWithoutLengthsWritesFlagBytesOnly) {
  TTreeData t(3, false, false, true);
  t.SetNode(0, 0, 1);
  t.SetNode(1, 3, 2);
  std::ostringstream out;
  TBinaryWriter w(out);
  t.WriteToFile(w);
  // 3 values, 2 pairs, 2 flag bytes, 4 supports, coverage count + 2, flag count + 10, outgroup count + 3,
  // stddev and mean-support bytes.
  EXPECT_EQ(out.str().size(), 24u + 16 + 2 + 32 + 4 + 16 + 4 + 10 + 4 + 3 + 2);
  // The 24 bytes of values and 16 of node pairs come first, so the two flag bytes sit at 40 and
  // 41. Both are 0 and the supports follow at once, with no lengths in between.
  EXPECT_EQ(out.str()[40], 0);
  EXPECT_EQ(out.str()[41], 0);
}

}  // namespace
}  // namespace kest
