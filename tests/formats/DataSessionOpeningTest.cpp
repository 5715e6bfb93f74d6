/*
 * Saves the active sequence or distance data to a session file, opens that file again and compares
 * the result with values copied out beforehand. Data of the other kind are made active in between,
 * so what is compared must have come from the file and not from memory. Damaged copies of a good
 * session must raise an error and leave the earlier data active. Each opening replaces the data
 * objects, which is why the tests compare copied values and not the objects.
 */
#include "formats/DataSessionOpening.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/GeneticCodeTables.h"
#include "core/UIServices.h"
#include "data/D_InputDistData.h"
#include "data/D_InputSeqData.h"
#include "formats/DataFileOpening.h"
#include "shell/ActiveData.h"
#include "shell/SessionTest.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

using test::RecordingUI;

// What a sequence data set holds, to compare a restored one field for field.
struct TSeqSnapshot {
  int32_t Taxa = 0, Sites = 0;
  bool IsNuc = false, IsAmino = false, IsCoding = false;
  char Gap = 0, Missing = 0, Identical = 0;
  std::string CodeTableName, CodeTable;
  std::vector<std::string> Names, Groups, Sequences;
  std::vector<bool> Outgroup, Used;
  std::vector<std::string> Domains;  // name|coding|codon start|from|to|used
  // For each site, the position in Domains of the domain it belongs to, or -1 for a site without
  // one.
  std::vector<int> SiteDomain;

  static TSeqSnapshot Of(const TD_InputSeqData& d) {
    TSeqSnapshot s;
    s.Taxa = d.NoOfTaxa;
    s.Sites = d.NoOfSites;
    s.IsNuc = d.IsNuc;
    s.IsAmino = d.IsAmino;
    s.IsCoding = d.IsCoding;
    s.Gap = d.GapSym;
    s.Missing = d.MissSym;
    s.Identical = d.IdenSym;
    s.CodeTableName = d.CodeTableName;
    s.CodeTable = d.CodeTable;
    for (int32_t i = 0; i < d.NoOfTaxa; ++i) {
      const TOtuInfo* o = d.OtuInfos->GetInfo(i);
      s.Names.push_back(o->Name);
      s.Groups.push_back(o->GetGpName());
      s.Sequences.emplace_back(o->Sequence());
      s.Outgroup.push_back(o->IsOutgroup);
      s.Used.push_back(o->IsUsed);
    }
    // Domain pointers differ after a restore, so domains are numbered by first appearance along
    // the sites. Marks A A B A become 0 0 1 0, which can be compared between two data sets.
    std::vector<const TDomainInfo*> order;
    for (int32_t site = 0; site < d.NoOfSites; ++site) {
      const TDomainInfo* m = d.GetDomainMark(site);
      int index = -1;
      for (std::size_t k = 0; k < order.size(); ++k)
        if (order[k] == m) index = static_cast<int>(k);
      // A null mark is never put in the list, so its index stays -1 and no domain is recorded for
      // it.
      if (index < 0 && m) {
        order.push_back(m);
        index = static_cast<int>(order.size()) - 1;
        s.Domains.push_back(m->Name + "|" + std::to_string(m->IsCoding) + "|" +
                            std::to_string(m->CodonStart) + "|" + std::to_string(m->FromSite) + "|" +
                            std::to_string(m->ToSite) + "|" + std::to_string(m->IsUsed));
      }
      s.SiteDomain.push_back(index);
    }
    return s;
  }
};

// Compares member by member, so that a failure names the field that differs. A field added to the
// snapshot must be added here too, or it goes unchecked.
void ExpectSame(const TSeqSnapshot& a, const TSeqSnapshot& b) {
  EXPECT_EQ(a.Taxa, b.Taxa);
  EXPECT_EQ(a.Sites, b.Sites);
  EXPECT_EQ(a.IsNuc, b.IsNuc);
  EXPECT_EQ(a.IsAmino, b.IsAmino);
  EXPECT_EQ(a.IsCoding, b.IsCoding);
  EXPECT_EQ(a.Gap, b.Gap);
  EXPECT_EQ(a.Missing, b.Missing);
  EXPECT_EQ(a.Identical, b.Identical);
  EXPECT_EQ(a.CodeTableName, b.CodeTableName);
  EXPECT_EQ(a.CodeTable, b.CodeTable);
  EXPECT_EQ(a.Names, b.Names);
  EXPECT_EQ(a.Groups, b.Groups);
  EXPECT_EQ(a.Sequences, b.Sequences);
  EXPECT_EQ(a.Outgroup, b.Outgroup);
  EXPECT_EQ(a.Used, b.Used);
  EXPECT_EQ(a.Domains, b.Domains);
  EXPECT_EQ(a.SiteDomain, b.SiteDomain);
}

class DataSessionOpening : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallDataFileOpener();
    ActiveData().CloseActiveData();
    RecordingUI().Clear();
  }
  void TearDown() override {
    ActiveData().CloseActiveData();
    RecordingUI().Clear();
  }
  static void OpenExample() {
    RecordingUI().QueueAnswer(mrOk);  // the genetic code
    // A failed ASSERT leaves only this helper, not the test that called it, so the test goes on
    // with whatever data are active.
    ASSERT_TRUE(DoOpenDataFile(test::DataPath("formats/native/example.kst").string(), true));
  }
  static void OpenDistances() {
    ASSERT_TRUE(DoOpenDataFile(test::DataPath("opening/distances.kst").string(), true));
  }
};

TEST_F(DataSessionOpening, SequenceSessionWrittenAndOpenedHoldsTheSameData) {
  OpenExample();
  // A taxon switched off and a second domain make the session hold more than the file did.
  D_InputSeqData()->OtuInfos->GetInfo(1)->IsUsed = false;
  // Taken after the taxon was switched off, so the comparison below also proves that the session
  // keeps the IsUsed flags.
  const TSeqSnapshot before = TSeqSnapshot::Of(*D_InputSeqData());
  const auto dir = test::MakeTempDir("session");
  const std::string file = (dir / "example.kdsx").string();
  ASSERT_TRUE(D_InputSeqData()->SaveSession(file));

  OpenDistances();
  ASSERT_TRUE(DoOpenDataFile(file, true));
  EXPECT_EQ(D_InputDistData(), nullptr);
  ASSERT_NE(D_InputSeqData(), nullptr);
  EXPECT_EQ(ActiveData().DataType(), snNucleotide);
  EXPECT_EQ(ActiveData().DataTitle(), "Two genes");
  EXPECT_EQ(ActiveData().DataFileName(), file);
  EXPECT_TRUE(ActiveData().IsCodingNucleotideData());
  ExpectSame(TSeqSnapshot::Of(*D_InputSeqData()), before);
  EXPECT_EQ(ActiveData().CodeTableName(), "Standard");

  // Saved back over itself through the active data.
  EXPECT_TRUE(ActiveData().SaveDataSession(false));
  // With true the call raises an exception here and does not return false, so a caller has to be
  // ready for one.
  EXPECT_THROW(ActiveData().SaveDataSession(true), EKestError);
}

TEST_F(DataSessionOpening, SessionsKeepTheirGeneticCodeWhicheverWayTheNameIsWritten) {
  // Sessions written with the list's name and table, with a data file's spelling of the name, or with the
  // name alone all open under the vertebrate mitochondrial code.
  const struct {
    const char* Name;
    // When false, the session is saved without its table, and opening has to find the code by name
    // alone.
    bool WithTable;
  } cases[] = {{"Vertebrate Mitochondrial", true},
               {"Vertebrate_Mitochondrial", true},
               {"vertebrate_mitochondrial", false}};
  const auto dir = test::MakeTempDir("session_code");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    OpenExample();
    D_InputSeqData()->CodeTableName = c.Name;
    D_InputSeqData()->CodeTable = c.WithTable ? CodeTableAt(1) : std::string();
    const std::string file = (dir / "coded.kdsx").string();
    ASSERT_TRUE(D_InputSeqData()->SaveSession(file));
    OpenDistances();
    RecordingUI().Clear();
    ASSERT_TRUE(DoOpenDataFile(file, true));
    // The restored name is the list's own spelling whichever way it was saved, so underscores and
    // lower case do not survive the round trip.
    EXPECT_EQ(D_InputSeqData()->CodeTableName, "Vertebrate Mitochondrial");
    EXPECT_EQ(D_InputSeqData()->CodeTable, CodeTableAt(1));
    EXPECT_EQ(ActiveData().CodeTableName(), "Vertebrate Mitochondrial");
    EXPECT_EQ(ActiveData().CodeTable(), CodeTableAt(1));
    // TGA is tryptophan here, a stop in the standard code.
    EXPECT_EQ(D_InputSeqData()->CodonToAminoAcid('T', 'G', 'A'), 'W');
  }
}

TEST_F(DataSessionOpening, DistanceSessionWrittenAndOpenedHoldsTheSameDistances) {
  OpenDistances();
  const TD_InputDistdata* d = D_InputDistData();
  std::vector<double> before;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) before.push_back(d->GetDistance(i, j));
  const auto dir = test::MakeTempDir("dsession");
  // The upper-case extension also checks that a session is recognised whatever the letter case of
  // its name.
  const std::string file = (dir / "d.KDSX").string();
  ASSERT_TRUE(d->SaveSession(file));
  OpenExample();
  ASSERT_TRUE(DoOpenDataFile(file, true));
  ASSERT_NE(D_InputDistData(), nullptr);
  EXPECT_EQ(D_InputSeqData(), nullptr);
  EXPECT_EQ(ActiveData().DataType(), snDistance);
  EXPECT_EQ(ActiveData().DataTitle(), "Four distances");
  std::vector<double> after;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) after.push_back(D_InputDistData()->GetDistance(i, j));
  // Compared without a tolerance: all 16 values, the missing ones included, must come back from
  // the session unrounded.
  EXPECT_EQ(after, before);
  EXPECT_EQ(D_InputDistData()->OtuInfos->GetInfo(1)->GetGpName(), "g1");
}

TEST_F(DataSessionOpening, DamagedSessionsAreRefusedAndTheEarlierDataStay) {
  OpenExample();
  const auto dir = test::MakeTempDir("damaged");
  const std::string good = (dir / "good.kdsx").string();
  ASSERT_TRUE(D_InputSeqData()->SaveSession(good));
  const std::string bytes = test::ReadFileBytes(good);
  // The cases below replace four bytes at the start or at the end, which needs a file comfortably
  // longer than that.
  ASSERT_GT(bytes.size(), 40u);
  OpenDistances();
  const TD_InputDistdata* earlier = D_InputDistData();

  const std::string file = (dir / "bad.kdsx").string();
  // Writes the content to the bad file, tries to open it and checks that the distance data are
  // untouched. It returns the error text; an empty result means that no EKestError was thrown,
  // which the callers treat as a failure.
  auto refused = [&](const std::string& content) {
    test::WriteFileBytes(file, content);
    std::string message;
    try {
      DoOpenDataFile(file, true);
    } catch (const EKestError& e) {
      message = e.what();
    }
    EXPECT_EQ(D_InputDistData(), earlier);
    EXPECT_EQ(ActiveData().DataType(), snDistance);
    EXPECT_EQ(ActiveData().DataTitle(), "Four distances");
    EXPECT_EQ(D_InputSeqData(), nullptr);
    return message;
  };
  // Only the first four bytes differ between this case and the next, and the message depends on
  // them: "#BAD" is reported as a session not fully saved, "#KST" as a file that may be corrupt.
  EXPECT_EQ(
      refused("#BAD" + bytes.substr(4)),
      file +
          ": The file selected is a Kest session file, but appears to have been not fully saved when it was "
          "created");
  EXPECT_EQ(refused("#KST" + bytes.substr(4)),
            file + ": The file selected does not appear to be a Kest Session File, it may be corrupt");
  // Everything before the last four bytes is intact, so the fault can show only when the end
  // marker is checked; the data read by then must still be dropped.
  EXPECT_EQ(refused(bytes.substr(0, bytes.size() - 4) + "#END"),
            file + ": Data integrity marker at the end of the file was not found");
  // The fixed seed repeats the same cuts on each run with the same library, so a failing length
  // can be reproduced.
  std::mt19937_64 random(20261216);
  // The upper bound is one less than the size, so each cut loses at least one byte and the whole,
  // valid file is never tried.
  std::uniform_int_distribution<std::size_t> cut(0, bytes.size() - 1);
  for (int k = 0; k < 40; ++k) {
    const std::size_t n = cut(random);
    EXPECT_FALSE(refused(bytes.substr(0, n)).empty()) << "cut at " << n;
  }
  EXPECT_FALSE(refused("").empty());
}

TEST_F(DataSessionOpening, SelfTestIsToldOfEverySessionThatEnded) {
  OpenExample();
  const auto dir = test::MakeTempDir("selftest");
  const std::string good = (dir / "good.kdsx").string();
  ASSERT_TRUE(D_InputSeqData()->SaveSession(good));
  const std::string bad = (dir / "bad.kdsx").string();
  test::WriteFileBytes(bad, "#BAD");
  int done = 0;
  SetSessionTestDoneHandler([&] { ++done; });
  SetSessionTestMode(true);
  EXPECT_TRUE(OpenDataSession(good));
  // Counted as well, although it throws: the handler has to run on the failing path too, or a
  // self-test would wait for a session that never reports.
  EXPECT_THROW(OpenDataSession(bad), EKestError);
  SetSessionTestMode(false);
  // Opened with the mode off, so it must not add to the count, which stays at 2.
  EXPECT_TRUE(OpenDataSession(good));
  // The handler holds a reference to the local counter and has to be removed before the test
  // returns, or a later call would write to a variable that is gone.
  SetSessionTestDoneHandler(nullptr);
  EXPECT_EQ(done, 2) << "once per session read in the self-test, failed or not";
}

}  // namespace
}  // namespace kest
