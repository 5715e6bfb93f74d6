/*
 * Builds small sequence and distance data sets in memory, writes them as data sessions, reads the
 * bytes back and compares the result with the source. The round trips go save, read, save again,
 * and demand that the second save equals the first byte for byte, so a field lost or changed on
 * the way shows up even if no assertion names it. Other tests alter the bytes between saving and
 * reading to pin down the frame markers, the size fields and the error texts. Messages to the user
 * land in the log of RecordingUI, which the tests clear before a step whose messages they examine.
 */
#include "data/DataSessionFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "DistDataBuilder.h"
#include "SeqDataBuilder.h"
#include "core/KestErrors.h"
#include "data/OtuInfo.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

using test::RecordingUI;

// Coding data with a gene split into two runs around a non-coding domain, groups, metadata, labels, a
// hidden and an unused taxon and a search hit.
std::unique_ptr<TD_InputSeqData> CodingData() {
  // The taxa differ on purpose: the name of beta ends in a space that must survive, its group name
  // makes it an outgroup, gamma has no group, and the trailing false marks delta as unused.
  auto d = test::BuildSeqData({{"alpha", "ATGAAACCCGGGTTTAAA", "g1"},
                               {"beta ", "ATGAAGCCCGGATTTAAG", "outGroup"},
                               {"gamma", "ATGAAACCAGGGTTCAAA", ""},
                               {"delta", "ATGTAACCCGGGTTTAAA", "g1", false}},
                              true, true, {{"gene1", "G", 0, 5}, {"nc", "", 6, 9, false}});
  // The gene also covers sites 10..17 (a second run of the same record, starting at a second position).
  TDomainInfo* gene = d->DomainMarks->GetDomainMark(0);
  // The marks hold a record pointer for each site, so one gene record can own the separate runs
  // 0..5 and 10..17, with the non-coding domain on 6..9 left in place.
  for (int32_t s = 10; s < 18; ++s) d->DomainMarks->SetDomainMark(s, gene);
  // The range in the record still ends at 5 after marking the sites, so it is widened by hand to
  // the end of the second run.
  gene->ToSite = 17;
  // The marks were changed behind the back of the builder, so the position types are flagged as
  // stale and computed again before a test looks at them.
  d->SetPending(puSitePositionTypes);
  d->UpdateSitePositionTypes();
  d->OtuInfos->GetInfo(0)->GeoInfo->City = "New York";
  d->OtuInfos->GetInfo(0)->GeoInfo->Year = 2003;
  d->OtuInfos->GetInfo(2)->IsHidden = true;
  d->DomainMarks->SetSiteLabel(1, 'a');
  d->DomainMarks->SetSiteLabel(4, 'b');
  // Site 6 is the first site of the non-coding domain. CurrentSiteOfTheExplorerComesBack relies on
  // this choice for its range 6..9.
  d->CurDomain = d->DomainMarks->GetDomainMark(6);
  auto hit = std::make_unique<TSearchResult>();
  hit->StartSite = 3;
  hit->TaxonIndex = 1;
  hit->EndSite = 6;
  hit->Motif = "aag";
  hit->SearchedMotif = "AA?";
  hit->CoveredText = "AAG";
  d->SearchResults.push_back(std::move(hit));
  // The order 3, 1, 0, 2 differs from the storage order, so a reader that merely listed the taxa
  // from 0 upwards would be caught.
  d->DispTaxaList->Clear();
  for (int32_t t : {3, 1, 0, 2}) d->DispTaxaList->Add(t);
  return d;
}

// Fills the view with recognisable values for the round trip. Two of them do not come back as set
// here: a LastMatchLength of 0 becomes 1 on saving, and DispTaxaNames is true again after reading.
void SetSomeViewState(TVS_SeqDataExplorer& v) {
  v.HighlightColor = 0x123456;
  v.DispTaxaNames = false;
  v.UseIdenticalSymbol = false;
  v.DispGroupNames = true;
  v.HighlightLabelledSites = true;
  v.HighlightTwoFold = true;
  v.StatDispInCsv = true;
  v.Reserved2 = true;
  v.GridFont.Name = "Mono";
  v.GridFont.Style = 3;
  v.GridFont.Bold = true;
  v.GridFont.Size = 13;
  v.MotifText = "AAG";
  v.FindSeqName = "be";
  v.LastMatchLength = 0;  // written as 1
  v.LastMatchSite = 5;
}

// The explorer's current site comes back when it lies in the current gene or domain (sites 6..9 here);
// otherwise the session keeps the record's first site.
TEST(DataSessionFileTest, CurrentSiteOfTheExplorerComesBack) {
  // Site 8 lies within 6..9 and is kept. Site 2 exists in the data but belongs to the gene, while
  // -1 and 99 are no sites at all, and these three fall back to 6.
  const struct {
    int32_t Saved;
    int32_t Restored;
  } cases[] = {{8, 8}, {6, 6}, {2, 6}, {-1, 6}, {99, 6}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.Saved);
    test::TScopedSeqExplorerState vs;
    auto d = CodingData();
    vs.State.LastSite = k.Saved;
    TDataSessionContent c = ReadDataSessionBytes(SequenceSessionBytes(*d, vs.State, "T", ""));
    ASSERT_TRUE(c.SeqView);
    EXPECT_EQ(c.SeqView->LastSite, k.Restored);
    // This compares pointers: the current domain must be the very record that the marks of the
    // newly read data refer to, not an equal copy.
    EXPECT_EQ(c.SeqData->CurDomain, c.SeqData->DomainMarks->GetDomainMark(6));
  }
}

// Runs once with nucleotides shown and once translated, since translation changes what is current
// in the data while the stored nucleotides must stay the same.
TEST(DataSessionFileTest, SequenceSessionSaveReadSaveIsByteIdentical) {
  for (bool translated : {false, true}) {
    SCOPED_TRACE(translated);
    test::TScopedSeqExplorerState vs;
    auto d = CodingData();
    SetSomeViewState(vs.State);
    // The attributes are brought up to date before saving. With the degeneracy pass still pending,
    // the site by site comparison further down would have no settled values to compare with.
    d->RefreshSiteAttributes(true);
    if (translated) d->Translate();
    ASSERT_FALSE(d->IsPending(puCodonDegeneracy));
    const std::string first = SequenceSessionBytes(*d, vs.State, "Title", "Desc");
    // Saving corrects the length in the view state of the caller too, not just in the bytes
    // written.
    EXPECT_EQ(vs.State.LastMatchLength, 1);
    EXPECT_EQ(first.substr(0, 4), "#KDS");
    EXPECT_EQ(first.substr(first.size() - 4), "#KDS");

    TDataSessionContent c = ReadDataSessionBytes(first);
    ASSERT_TRUE(c.SeqData && c.SeqView);
    EXPECT_EQ(c.Kind, kSequenceSession);
    EXPECT_EQ(c.Title, "Title");
    EXPECT_EQ(c.Description, "Desc");
    TD_InputSeqData& r = *c.SeqData;
    ASSERT_EQ(r.NoOfTaxa, 4);
    // The number of sites is compared with the source because it may depend on the translation,
    // whereas the number of nucleotide sites is 18 in both rounds.
    EXPECT_EQ(r.NoOfSites, d->NoOfSites);
    EXPECT_EQ(r.NoOfNucSites, 18);
    EXPECT_EQ(r.OtuInfos->GetInfo(1)->Name, "beta ");
    EXPECT_TRUE(r.OtuInfos->GetInfo(1)->IsOutgroup);
    EXPECT_EQ(r.OtuInfos->GetInfo(2)->GetGpName(), "");
    // The unused taxon keeps its full nucleotide sequence, in the translated round as well.
    EXPECT_STREQ(r.OtuInfos->GetInfo(3)->Sequence(), "ATGTAACCCGGGTTTAAA");
    EXPECT_FALSE(r.OtuInfos->GetInfo(3)->IsUsed);
    EXPECT_TRUE(r.OtuInfos->GetInfo(2)->IsHidden);
    EXPECT_EQ(r.OtuInfos->GetInfo(0)->GeoInfo->City, "New York");
    EXPECT_EQ(r.OtuInfos->GetInfo(0)->GeoInfo->Year, 2003);
    EXPECT_EQ(r.DispTaxaList->GetValue(0), 3);
    EXPECT_EQ(r.DomainMarks->GetLabel(4), 'b');
    EXPECT_EQ(r.DomainMarks->LabelledCount, 2);
    // The split gene comes back as two records; the non-coding domain between them is kept.
    ASSERT_EQ(r.AllDomainInfo->NoOfDomains(), 3);
    // One site is probed in each later run: 7 lies in 6..9 and 12 lies in 10..17. The first record
    // covers 0..5.
    EXPECT_EQ(r.DomainMarks->GetDomainMark(7)->Name, "nc");
    EXPECT_EQ(r.DomainMarks->GetDomainMark(12)->Name, "gene1");
    EXPECT_EQ(r.CurDomain, r.DomainMarks->GetDomainMark(6));
    EXPECT_EQ(r.CodeTable, d->CodeTable);
    EXPECT_EQ(r.CodonSites3->Count(), d->CodonSites3->Count());
    // Site 10 opens the second run of the gene. It must keep its second position even though it
    // now begins a record of its own.
    EXPECT_TRUE(r.SiteHasAttr(10, saSecondPos));
    ASSERT_EQ(r.SearchResults.size(), 1u);
    EXPECT_EQ(r.SearchResults[0]->SearchedMotif, "AA?");
    EXPECT_EQ(c.SeqView->HighlightColor, 0x123456u);
    EXPECT_TRUE(c.SeqView->HighlightLabelledSites);
    EXPECT_EQ(c.SeqView->GridFont.Name, "Mono");
    EXPECT_EQ(c.SeqView->IsTranslated, translated);
    if (translated) {
      EXPECT_EQ(r.OtuInfos->GetInfo(0)->TranslatedData[0], 'M');
    }
    // Only the source is masked to its low 32 bits. The restored value is compared whole, so the
    // test also proves that its upper bits are zero after reading.
    for (int32_t s = 0; s < r.NoOfNucSites; ++s) {
      EXPECT_EQ(r.SiteAttrs[static_cast<std::size_t>(s)],
                d->SiteAttrs[static_cast<std::size_t>(s)] & 0xFFFFFFFFu)
          << s;
    }

    // The identical symbol comes back as saved (off); names are shown again on purpose, and the degeneracy
    // pass is marked to run again (bits 32 and above are not stored).
    EXPECT_FALSE(c.SeqView->UseIdenticalSymbol);
    EXPECT_TRUE(c.SeqView->DispTaxaNames);
    EXPECT_TRUE(r.IsPending(puCodonDegeneracy));
    EXPECT_TRUE(r.IsPending(puRecount));
    // The source was saved with the names hidden, but reading turned them on, so the flag is set
    // back before the second save.
    c.SeqView->DispTaxaNames = false;
    // Reading has marked the degeneracy pass as pending, which it was not in the source. Copying
    // the flags gives both saves the same starting state, without which equal bytes could not be
    // expected.
    r.PendingUpdates = d->PendingUpdates;

    const std::string second = SequenceSessionBytes(r, *c.SeqView, "Title", "Desc");
    EXPECT_EQ(second, first);
  }
}

// The two extremes of the format: amino acid data, which has no codon positions to list, and a
// data set without a single taxon, which must still be written and read back as zero taxa.
TEST(DataSessionFileTest, ProteinSessionHasNoCodonListsAndEmptyDataWritesEmptyLists) {
  test::TScopedSeqExplorerState vs;
  auto d = test::BuildSeqData({{"a", "MKV", ""}, {"b", "MKL", "g"}}, false, false);
  const std::string bytes = SequenceSessionBytes(*d, vs.State, "", "");
  // Group list ",g" of two taxa, the first without a group.
  EXPECT_NE(bytes.find(std::string("\x02\0\0\0,g", 6)), std::string::npos);
  TDataSessionContent c = ReadDataSessionBytes(bytes);
  EXPECT_TRUE(c.SeqData->IsAmino);
  EXPECT_STREQ(c.SeqData->OtuInfos->GetInfo(1)->Sequence(), "MKL");
  auto none = test::BuildSeqData({}, true, false);
  TDataSessionContent e = ReadDataSessionBytes(SequenceSessionBytes(*none, vs.State, "", ""));
  EXPECT_EQ(e.SeqData->NoOfTaxa, 0);
}

// FASTA titles ride in the bytes after the refresh flags, which readers that do not know them pass over:
// data without titles write the two flag bytes they always did.
TEST(DataSessionFileTest, FastaTitlesComeBackAndDataWithoutThemWriteTheOldBytes) {
  test::TScopedSeqExplorerState vs;
  // The middle taxon never gets a title, so the test shows that titles stay with their own taxon
  // and do not move up to fill the gap.
  auto d = test::BuildSeqData({{"a", "ACGT", ""}, {"b", "ACGA", ""}, {"c", "ACGG", ""}}, true, false);
  const std::string plain = SequenceSessionBytes(*d, vs.State, "", "");
  // The refresh block's size, its two bytes, the end marker.
  EXPECT_EQ(plain.substr(plain.size() - 10, 4), std::string("\x02\0\0\0", 4));
  const TDataSessionContent untitled = ReadDataSessionBytes(plain);
  for (const auto& o : untitled.SeqData->OtuInfos->OtuList) EXPECT_EQ(o->Title, "");

  d->OtuInfos->GetInfo(0)->Title = "a Homo sapiens, mitochondrion";
  // Double spaces, brackets, an equals sign and a two-byte UTF-8 letter must pass through
  // unchanged.
  d->OtuInfos->GetInfo(2)->Title = "c  [strain=K-12] \xC3\xA9";
  const std::string titled = SequenceSessionBytes(*d, vs.State, "", "");
  TDataSessionContent c = ReadDataSessionBytes(titled);
  EXPECT_EQ(c.SeqData->OtuInfos->GetInfo(0)->Title, "a Homo sapiens, mitochondrion");
  EXPECT_EQ(c.SeqData->OtuInfos->GetInfo(1)->Title, "");
  EXPECT_EQ(c.SeqData->OtuInfos->GetInfo(2)->Title, "c  [strain=K-12] \xC3\xA9");
  EXPECT_EQ(SequenceSessionBytes(*c.SeqData, *c.SeqView, "", ""), titled);

  // Titles cut short inside an intact block are damage, not a silent loss.
  const std::size_t block = 2 + titled.size() - plain.size();
  // Counted from the end, the tail is the 4 bytes of the end marker, the block itself and the 4
  // bytes of its size. The block is the 2 flag bytes plus whatever the titles added over the plain
  // session.
  const std::size_t sizeAt = titled.size() - 4 - block - 4;
  // Makes sure that the offset really hits the size field. Only its lowest byte is compared and
  // later changed, so the titles must be short enough to keep the block under 256 bytes.
  ASSERT_EQ(static_cast<unsigned char>(titled[sizeAt]), block);
  std::string cut = titled;
  cut[sizeAt] = static_cast<char>(block - 1);
  // Removes the last byte of the block, the one just before the end marker. The size was lowered
  // by one as well, so the frame still adds up and only the title data inside it is short.
  cut.erase(cut.size() - 5, 1);
  EXPECT_THROW(ReadDataSessionBytes(cut), EKestError);
}

// The taxa are reordered before saving, so the test also shows that the distances follow their
// taxa. An entry of -1 in the matrix stands for a missing distance.
TEST(DataSessionFileTest, DistanceSessionSaveReadSaveIsByteIdentical) {
  auto d = test::BuildDistData({{"A", "g1"}, {"B b", ""}, {"C", "g2", false}},
                               {{0, 0.1, 0.3}, {0.1, 0, -1}, {0.3, -1, 0}});
  d->OtuInfos->GetInfo(0)->GeoInfo->Species = "sp";
  d->OtuInfos->GetInfo(1)->GeoInfo->Country = "Peru";
  // Puts C in front, which gives the order C, A, B b. Distance (0, 1) is then that of C and A,
  // 0.3, and (0, 2) that of C and B b, which is missing.
  d->OtuInfos->Move(2, 0);
  d->DispTaxaList->Clear();
  // Taxon 1 is left out, so the list read back must have two entries and not be filled up to all
  // three taxa.
  for (int32_t t : {2, 0}) d->DispTaxaList->Add(t);
  TVS_DistDataExplorer view;
  view.DispGroupNames = true;
  view.Precision = 6;
  view.DigitWidth = 80;
  view.GridFont.Name = "Sans";
  view.GridFont.Style = 2;
  const std::string first = DistanceSessionBytes(*d, view, "T", "D");
  TDataSessionContent c = ReadDataSessionBytes(first);
  ASSERT_TRUE(c.DistData && c.DistView);
  TD_InputDistdata& r = *c.DistData;
  ASSERT_EQ(r.NoOfTaxa, 3);
  EXPECT_EQ(r.OtuInfos->GetInfo(0)->Name, "C");
  EXPECT_FALSE(r.OtuInfos->GetInfo(0)->IsUsed);
  EXPECT_EQ(r.OtuInfos->GetInfo(1)->GetSpecies(), "sp");
  EXPECT_EQ(r.OtuInfos->GetInfo(2)->GeoInfo->Country, "Peru");
  EXPECT_DOUBLE_EQ(r.GetDistance(0, 1), 0.3);
  EXPECT_EQ(r.GetDistance(0, 2), MissingDistance);
  // The missing pair does not count towards the largest distance.
  EXPECT_DOUBLE_EQ(r.MaxD, 0.3);
  EXPECT_EQ(r.DispTaxaList->Count(), 2);
  EXPECT_EQ(c.DistView->Precision, 6);
  EXPECT_EQ(c.DistView->GridFont.Style, 2);
  EXPECT_EQ(DistanceSessionBytes(r, *c.DistView, "T", "D"), first);
}

// Writes sessions in older format versions and checks which fields come back. The species name is
// stored from 1001 on and the city from 1012 on, and reading a version below 1200 gives a warning
// unless the caller asks for silence.
TEST(DataSessionFileTest, OlderVersionsOmitTheirGatedFieldsAndWarn) {
  auto d = test::BuildDistData({{"A", "g"}, {"B", "h"}}, {{0, 0.5}, {0.5, 0}});
  d->OtuInfos->GetInfo(0)->GeoInfo->Species = "sp";
  d->OtuInfos->GetInfo(0)->GeoInfo->City = "Lima";
  const TVS_DistDataExplorer view;
  struct TCase {
    int32_t Version;
    bool Species, City;
  };
  // The versions sit on both sides of each limit: 1000 and 1001 for the species, 1011 and 1012 for
  // the city, with 1200 as the first one that gives no warning.
  for (const TCase& k : {TCase{1000, false, false}, TCase{1001, true, false}, TCase{1011, true, false},
                         TCase{1012, true, true}, TCase{1200, true, true}}) {
    SCOPED_TRACE(k.Version);
    // The check looks at the last message in the log, so a warning left from the round before
    // would count for this one.
    RecordingUI().Clear();
    TDataSessionContent c = ReadDataSessionBytes(DistanceSessionBytes(*d, view, "", "", k.Version));
    EXPECT_EQ(c.Version, k.Version);
    EXPECT_EQ(c.DistData->OtuInfos->GetInfo(0)->GetSpecies(), k.Species ? "sp" : "");
    EXPECT_EQ(c.DistData->OtuInfos->GetInfo(0)->GetCity(), k.City ? "Lima" : "");
    EXPECT_DOUBLE_EQ(c.DistData->GetDistance(1, 0), 0.5);
    const bool warned =
        !RecordingUI().Log().empty() &&
        RecordingUI().Log().back().Text.find("created with an older version") != std::string::npos;
    EXPECT_EQ(warned, k.Version < 1200);
  }
  RecordingUI().Clear();
  // Version 1100 would warn, but the second argument keeps the reader quiet.
  ReadDataSessionBytes(DistanceSessionBytes(*d, view, "", "", 1100), true);
  EXPECT_TRUE(RecordingUI().Log().empty());

  test::TScopedSeqExplorerState vs;
  auto s = CodingData();
  vs.State.HighlightLabelledSites = true;
  // 1012 brings the city and 1013 the highlighting of labelled sites, so the middle version has
  // the first but not the second.
  for (int32_t version : {1011, 1012, 1013}) {
    SCOPED_TRACE(version);
    TDataSessionContent c = ReadDataSessionBytes(SequenceSessionBytes(*s, vs.State, "", "", version), true);
    EXPECT_EQ(c.SeqData->OtuInfos->GetInfo(0)->GetCity(), version > 1011 ? "New York" : "");
    EXPECT_EQ(c.SeqView->HighlightLabelledSites, version > 1012);
    EXPECT_STREQ(c.SeqData->OtuInfos->GetInfo(3)->Sequence(), "ATGTAACCCGGGTTTAAA");
  }
}

TEST(DataSessionFileTest, FramesAreChecked) {
  auto d = test::BuildDistData({{"A"}, {"B"}}, {{0, 0.5}, {0.5, 0}});
  const std::string good = DistanceSessionBytes(*d, TVS_DistDataExplorer(), "", "");
  struct TCase {
    std::string Bytes;
    std::string Message;
  };
  std::string bad = good;
  // This start marker belongs to a file whose saving did not finish, and it has a message of its
  // own. Any other unknown start, and an empty input, get the general message.
  std::memcpy(bad.data(), "#BAD", 4);
  std::string other = good;
  std::memcpy(other.data(), "#KDT", 4);
  std::string kind = good;
  // Byte 12 belongs to the session kind, and 3 is a kind the reader does not know. The markers
  // stay intact, so the reader gets as far as the kind.
  kind[12] = 3;
  const std::vector<TCase> cases = {
      {bad,
       "The file selected is a Kest session file, but appears to have been not fully saved when it was "
       "created"},
      {other, "The file selected does not appear to be a Kest Session File, it may be corrupt"},
      {"", "The file selected does not appear to be a Kest Session File, it may be corrupt"},
      {kind,
       "Can not identify Type of Kest Session, please upgrade to the newest version of Kest to open this "
       "file"},
      {good.substr(0, good.size() - 4), "Data integrity marker at the end of the file was not found"},
      {good.substr(0, good.size() - 4) + "#KDX",
       "Data integrity marker at the end of the file was not found"},
  };
  for (const TCase& k : cases) {
    try {
      ReadDataSessionBytes(k.Bytes, true);
      // Reached only if the reader accepted the bytes, which is a failure for each of these cases.
      ADD_FAILURE() << k.Message;
    } catch (const EKestError& e) {
      EXPECT_EQ(e.what(), k.Message);
    }
  }
}

// Every cut of a sequence and a distance session, and random damage to their bytes, is refused with a
// message (or read when the damage hit a text or a value), never a crash or a huge allocation.
TEST(DataSessionFileTest, TruncatedAndDamagedFilesAreRefused) {
  test::TScopedSeqExplorerState vs;
  auto s = CodingData();
  auto d = test::BuildDistData({{"A", "g"}, {"B"}, {"C"}}, {{0, 1, 2}, {1, 0, 3}, {2, 3, 0}});
  const std::vector<std::string> files = {SequenceSessionBytes(*s, vs.State, "t", "d"),
                                          DistanceSessionBytes(*d, TVS_DistDataExplorer(), "t", "d")};
  // The fixed seed makes the damage the same in each run, so a failure can be repeated.
  std::mt19937 rng(15);
  for (const std::string& good : files) {
    // Starts with the empty input and ends one byte short of the whole file. Even the longest cut
    // lacks part of the end marker and must be refused.
    for (std::size_t cut = 0; cut < good.size(); ++cut) {
      EXPECT_THROW(ReadDataSessionBytes(good.substr(0, cut), true), EKestError) << cut;
    }
    for (int round = 0; round < 400; ++round) {
      std::string bytes = good;
      // Keeps the damage between the two markers, which would otherwise be what the reader
      // stumbles over. For 100 bytes, the start falls on 4..95, and the markers occupy 0..3 and
      // 96..99.
      const std::size_t at = 4 + rng() % (bytes.size() - 8);
      const std::size_t span = 1 + rng() % 4;
      // The span is clipped at the end marker: starting at 95 with a span of 4 changes byte 95
      // alone. About half the bytes become 0xFF, which turns counts and sizes into extreme values.
      for (std::size_t k = at; k < std::min(bytes.size() - 4, at + span); ++k)
        bytes[k] = static_cast<char>(rng() % 2 ? 0xFF : rng());
      // Reading without an error is fine here. An exception of another type, such as a failed
      // allocation, is not caught and fails the test.
      try {
        ReadDataSessionBytes(bytes, true);
      } catch (const EKestError& e) {
        EXPECT_NE(std::string(e.what()), "");
      }
    }
  }
}

// Author-and-year names hold commas: the session carries them, and a session without one is written as
// before, byte for byte, so that files of either kind read alike. A group name is stored in the taxon's
// information command too, which cannot carry a comma: it is refused before anything is written.
TEST(DataSessionFileTest, CommasInNamesComeBackAndInGroupsAreRefused) {
  const auto dir = test::MakeTempDir();
  const std::string file = (dir / "s.kdsx").string();
  test::TScopedSeqExplorerState vs;
  auto s = test::BuildSeqData({{"Mus (Cuvier, 1800)", "ACGT", "g"}, {"c", "ACGT", ""}}, true, false);
  ASSERT_TRUE(SaveSequenceSession(*s, vs.State, file, nullptr));
  TDataSessionContent c = ReadDataSessionFile(file, true);
  ASSERT_EQ(c.SeqData->NoOfTaxa, 2);
  EXPECT_EQ(c.SeqData->OtuInfos->GetInfo(0)->Name, "Mus (Cuvier, 1800)");
  EXPECT_EQ(c.SeqData->OtuInfos->GetInfo(0)->GetGpName(), "g");
  // The comma is replaced by a space, which keeps the name at the same length, so the two sessions
  // can be compared byte by byte.
  auto plain = test::BuildSeqData({{"Mus (Cuvier  1800)", "ACGT", "g"}, {"c", "ACGT", ""}}, true, false);
  const std::string withCommas = SequenceSessionBytes(*s, vs.State, "t", "", kDataSessionVersion);
  const std::string expected = SequenceSessionBytes(*plain, vs.State, "t", "", kDataSessionVersion);
  ASSERT_EQ(withCommas.size(), expected.size());
  int changed = 0;
  for (std::size_t k = 0; k < expected.size(); ++k)
    if (expected[k] != withCommas[k]) {
      // The lists of names use the comma as their separator, so a comma within a name is written
      // as kSessionListComma. That byte must be the only difference between the two sessions.
      ++changed;
      EXPECT_EQ(expected[k], ' ') << k;
      EXPECT_EQ(withCommas[k], kSessionListComma) << k;
    }
  EXPECT_EQ(changed, 1);

  auto d = test::BuildDistData({{"A, 1800", "g"}, {"B", "h"}}, {{0, 1}, {1, 0}});
  ASSERT_TRUE(SaveDistanceSession(*d, TVS_DistDataExplorer(), file, nullptr));
  TDataSessionContent e = ReadDataSessionFile(file, true);
  ASSERT_EQ(e.DistData->OtuInfos->Count(), 2);
  EXPECT_EQ(e.DistData->OtuInfos->GetInfo(0)->Name, "A, 1800");

  // The file gets known contents first. They must still be there after both refused saves, which
  // shows that the group names are checked before the target is touched.
  test::WriteFileBytes(file, "old");
  auto g = test::BuildSeqData({{"a", "ACGT", ""}, {"c", "ACGT", "x,y"}}, true, false);
  std::string error;
  RecordingUI().Clear();
  EXPECT_FALSE(SaveSequenceSession(*g, vs.State, file, &error));
  EXPECT_NE(error.find("\"x,y\" of taxon \"c\""), std::string::npos) << error;
  // The user sees the same text that the caller receives through the error pointer.
  EXPECT_EQ(RecordingUI().Log().back().Text, error);
  auto h = test::BuildDistData({{"A", "g"}, {"B", "g,h"}}, {{0, 1}, {1, 0}});
  EXPECT_FALSE(SaveDistanceSession(*h, TVS_DistDataExplorer(), file, &error));
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(error.rfind("Unable to save Distance Data Input Session: ", 0), 0u);
  EXPECT_NE(error.find("\"g,h\" of taxon \"B\""), std::string::npos);
  EXPECT_EQ(test::ReadFileBytes(file), "old");
}

TEST(DataSessionFileTest, SavingWritesTheFileOrReportsFailure) {
  const auto dir = test::MakeTempDir();
  test::TScopedSeqExplorerState vs;
  auto s = CodingData();
  const std::string file = (dir / "s.kdsx").string();
  EXPECT_TRUE(s->SaveSession(file));
  TDataSessionContent c = ReadDataSessionFile(file, true);
  EXPECT_EQ(c.SeqData->NoOfTaxa, 4);

  auto d = test::BuildDistData({{"A"}, {"B"}}, {{0, 1}, {1, 0}});
  const std::string distFile = (dir / "d.kdsx").string();
  EXPECT_TRUE(d->SaveSession(distFile));
  EXPECT_EQ(ReadDataSessionFile(distFile).Kind, kDistanceSession);

  std::string error;
  RecordingUI().Clear();
  // A missing folder makes the save return false with a message that names the file, instead of
  // throwing. Reading a missing file, further down, throws EKestError.
  EXPECT_FALSE(SaveSequenceSession(*s, vs.State, (dir / "no" / "such" / "s.kdsx").string(), &error));
  EXPECT_EQ(error.rfind("Unable to save the data session: ", 0), 0u) << error;
  EXPECT_EQ(error.find("hard disk"), std::string::npos) << "not a full disk: " << error;
  EXPECT_NE(error.find("s.kdsx"), std::string::npos) << error;
  // A folder where the file should be is named as the cause.
  std::filesystem::create_directory(dir / "taken.kdsx");
  EXPECT_FALSE(SaveSequenceSession(*s, vs.State, (dir / "taken.kdsx").string(), &error));
  EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
  EXPECT_FALSE(RecordingUI().Log().empty());
  EXPECT_FALSE(SaveDistanceSession(*d, TVS_DistDataExplorer(), (dir / "no" / "d.kdsx").string(), &error));

  const std::string missing = (dir / "missing.kdsx").string();
  try {
    ReadDataSessionFile(missing);
    ADD_FAILURE();
  } catch (const EKestError& e) {
    EXPECT_EQ(std::string(e.what()).rfind(missing + ": Unable to open Kest Session file for reading : ", 0),
              0u);
  }
}

// The alignment editor needs only names, groups and sequences, so its reader gets by without the
// end of the session. The same shortened bytes are refused by ReadDataSessionBytes, which insists
// on the end marker.
TEST(DataSessionFileTest, SequencesForTheAlignmentEditor) {
  test::TScopedSeqExplorerState vs;
  auto s = CodingData();
  const std::string bytes = SequenceSessionBytes(*s, vs.State, "", "");
  // Cut short before the end: still readable for alignment.
  TSessionSequences q = ReadSessionSequencesBytes(bytes.substr(0, bytes.size() - 40));
  EXPECT_TRUE(q.IsNuc && q.IsCoding);
  ASSERT_EQ(q.Names.size(), 4u);
  // Groups and sequences are matched to the names by index, so entry 1 belongs to beta and entry 2
  // to gamma.
  EXPECT_EQ(q.Groups[1], "outGroup");
  EXPECT_EQ(q.Sequences[2], "ATGAAACCAGGGTTCAAA");

  auto d = test::BuildDistData({{"A"}, {"B"}}, {{0, 1}, {1, 0}});
  try {
    ReadSessionSequencesBytes(DistanceSessionBytes(*d, TVS_DistDataExplorer(), "", ""));
    ADD_FAILURE();
  } catch (const EKestError& e) {
    EXPECT_STREQ(e.what(),
                 "This is a distance file, it contains no sequences and can not be open for alignment.");
  }
}

}  // namespace
}  // namespace kest
