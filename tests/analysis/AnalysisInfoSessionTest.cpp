/*
 * Pins down the binary session section of TAnalysisInfo, byte by byte and across versions.
 * SessionBytes builds the expected bytes by hand and FillInfo gives an info the same values, so
 * the two must be changed together. Written and Read pass data through the real writer and reader,
 * and Read also checks that the section was used up exactly. The tests then compare the layout,
 * make a round trip, read older versions and feed in damaged bytes, which may be refused only with
 * EKestError.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <sstream>

#include "analysis/AnalysisInfo.h"
#include "analysis/InfoTestSupport.h"
#include "core/KestErrors.h"
#include "ml/models/ModelInfo.h"

namespace kest {

namespace {

using test::TBytes;

constexpr TDataSubsetOptions kSubset = dsoUseNuc | dsoPartialDeletion | dsoFirstPos | dsoThirdPos | dsoRecode;

// Members not set here keep their defaults, which show up as -1 or 0 in the summary block of
// SessionBytes. The pattern count of 2 to the power 33 does not fit 32 bits; a writer that cut it
// down would store 0.
void SetSummary(TLittleBootstrapsSummary& s) {
  s.AvgBcl = 91.5;
  s.AvgNumConfigsUsed = 12;
  s.FinalNumReps = 20;
  s.FinalNumSamples = 8;
  s.FinalSubsampleSize = 300;
  s.IsPartialResult = true;
  s.NumSitePatterns = int64_t{1} << 33;
  s.MLAnalyzerVersion = 2;
}

// The section as the layout gives it, for a version as a reader sees it: items a version lacks are left out.
// The values are those of FillInfo.
std::string SessionBytes(int v, bool twoByteSubset = false) {
  TBytes b;
  // These twelve bytes put the operation at offset 3 and the calibration count at offset 8. The
  // strings flag follows at 12 and their count at 13. Later tests overwrite bytes at these fixed
  // offsets, so a change here means changing them too.
  if (v >= 602) b.B(1).B(ctGlobal).B(clTwoStdErr).B(dtdoNJTree).I(80).I(0);
  if (v >= 606) b.B(1).Strings({"s1", ""});
  // The first number is a code for the width of the subset options further down: 1 stands for two
  // bytes and 4 for four.
  b.I(twoByteSubset ? 1 : 4).I(3).I(4).I(0).I(0);
  b.I(4).I(2).I(5).I(1).I(0).I(2).I(2);
  b.Ints({0, 1, 1}).I(0).I(0);
  if (twoByteSubset)
    b.B(kSubset & 0xFF).B((kSubset >> 8) & 0xFF);
  else
    b.I(static_cast<int32_t>(kSubset));
  b.Strings({"a", "", "c"}).Strings({"c=outgroup"}).Ints({1, 0, 3, 0}).I(100).I(90).I(88);
  // A flag byte says whether the gene duplication record follows; the record itself takes 23
  // bytes.
  if (v >= 604) b.B(1).B(1).B(0).B(1).I(2).I(5).I(7).I(9).I(3);
  // The flag and the count of three taxa are followed by one outgroup byte per taxon. Only the
  // third is set, as in SessionTaxa. Names are not repeated here.
  if (v >= 700) b.B(1).I(3).B(0).B(0).B(1);
  if (v >= 1004) b.B(1).D(0.5);
  if (v >= 1202) {
    b.D(25.0).I(1000).I(40).I(7).B(0).D(1.0).B(1).B(0).I(3).I(4);
    // Items do not stand in order of version: those of 1205 end the 1202 block and so come before
    // the site index of 1204. Moving them after it would shift every later byte.
    if (v >= 1205) b.B(1).B(1).B(0).B(1).I(2);
  }
  if (v >= 1204) b.Ints({2, 4, 6, 8});
  if (v >= 1206) {
    b.B(1).D(91.5).D(-1).I(12).D(-1).I(20).I(8).I(300).D(-1).B(0).B(1).I(-1).I(-1).I(0).I(0);
    b.L(int64_t{1} << 33).I(-1).D(-1).D(-1);
    // The analyzer version belongs to the summary block, so it is written only inside it, ahead of
    // the thread count added in 1207.
    if (v >= 1208) b.I(2);
  }
  if (v >= 1207) b.I(6).I(4);
  // This last byte says that no model follows.
  if (v >= 1208) b.B(0);
  return b.Str();
}

// An info holding the values of SessionBytes, with its taxa.
void FillInfo(TAnalysisInfo& info, const test::TTaxa& taxa) {
  info.MergeRates = true;
  info.ClockType = ctGlobal;
  info.ClockLevel = clTwoStdErr;
  info.InitialUsrOperation = dtdoNJTree;
  info.SiteCoverage = 80;
  info.MySessionStrings = std::make_unique<TStringList>(TStringList{"s1", ""});
  info.NoOfSeqs = 3;
  info.NoOfSites = 4;
  info.NoOfStates = 4;
  info.NoOfInfoSites = 2;
  info.ConstContribute = 5;
  info.TvWeight = 1;
  info.SearchFactor = 0;
  info.SearchLevel = 2;
  info.NoOfGps = 2;
  info.MyGpIds = {0, 1, 1};
  info.MySubsetOpt = kSubset;
  info.MyOtuNames = TStringList{"a", "", "c"};
  // The info's list holds pointers to the caller's taxa, so the taxa must outlive the info.
  info.SetMyUsedOtuInfos(taxa.List());
  info.MyGroupInfo->GroupNames = TStringList{"c=outgroup"};
  info.BootFreqTable = {1, 0, 3, 0};
  info.MyBootReps = 100;
  info.NoOfReps = 90;
  info.ValidReps = 88;
  // Asking for the record creates it if there is none, and that turns its flag in the section to
  // 1.
  TGeneDupsInfo& dups = info.GeneDups();
  dups.GeneTreeRooted = true;
  dups.UsedSpeciesTree = true;
  dups.NumConfigs = 2;
  dups.NumGeneDups = 5;
  dups.NumSpeciations = 7;
  dups.NumSpecies = 9;
  dups.RootIndex = 3;
  // The setter also switches on UseFixedEvolutionaryRate, which is the flag byte written in front
  // of the 0.5.
  info.SetFixedEvolutionaryRate(0.5);
  info.PercentSitesPerSubSample = 25.0;
  info.SetMaxNumSitesPerSubSample(1000);
  info.MaxNumRepsPerSubSample = 40;
  info.MaxNumBootstrapSubSamples = 7;
  info.SetTargetPrecisionStdDev(1.0);
  info.DoLbsDoubleCheck = true;
  info.SkipReplicateTreeSwapping = false;
  info.NumRepsPerSubSample = 3;
  info.NumSubSamples = 4;
  info.IsSubsampling = true;
  info.UseAdaptiveRepsPerSample = true;
  info.UseAdaptivePercentageOfSites = true;
  info.NumSitesPerSubSample = 2;
  info.MySiteIndex = {2, 4, 6, 8};
  info.LbsSummary = std::make_unique<TLittleBootstrapsSummary>();
  SetSummary(*info.LbsSummary);
  info.NumberOfThreads = 6;
  info.NoOfGammaCat = 4;
}

test::TTaxa SessionTaxa() {
  test::TTaxa taxa{"a", "", "c"};
  taxa[2].IsOutgroup = true;
  return taxa;
}

std::string Written(const TAnalysisInfo& info) {
  std::ostringstream out;
  info.WriteToSession(out, TAnalysisInfo::kSessionVersion);
  return out.str();
}

std::unique_ptr<TAnalysisInfo> Read(const std::string& bytes, int version) {
  auto info = std::make_unique<TAnalysisInfo>();
  std::istringstream in(bytes);
  EXPECT_TRUE(info->ReadFromSession(in, version));
  // The end position must match as well: a reader that skips an item or reads one too many would
  // otherwise go unnoticed until the data behind this section came out wrong.
  EXPECT_EQ(in.tellg(), static_cast<std::streampos>(bytes.size())) << "version " << version;
  return info;
}

}  // namespace

TEST(AnalysisInfoSession, WritesTheLayoutOf1210) {
  const test::TTaxa taxa = SessionTaxa();
  TAnalysisInfo info;
  FillInfo(info, taxa);
  EXPECT_EQ(Written(info), SessionBytes(1210));

  // An info without calibrations, strings, record, summary or model writes the flags 0.
  TAnalysisInfo bare;
  const std::string bytes = Written(bare);
  TBytes expected;
  expected.B(0).B(ctUnknown).B(clUnknown).B(dtdoPairwiseDist).I(-1).I(0).B(0);
  expected.I(4);
  // The eleven zeros are the counts and search values from NoOfSeqs to NoOfGps, which SessionBytes
  // fills with 3, 4, 0, 0, 4, 2, 5, 1, 0, 2, 2.
  for (int i = 0; i < 11; ++i) expected.I(0);
  expected.I(0).I(0).I(0).I(0).I(0).I(0).I(0).I(0).I(0).I(0).B(0).B(1).I(0);
  expected.B(0).D(1.0).D(-1).I(0).I(50).I(-1).B(0).D(2.5).B(0).B(1).I(1).I(1).B(0).B(0).B(0).B(0).I(0);
  expected.I(0).B(0).I(1).I(0).B(0);
  EXPECT_EQ(bytes, expected.Str());
  auto back = Read(bytes, 1210);
  EXPECT_EQ(back->GeneDupsInfo, nullptr);
  EXPECT_EQ(back->LbsSummary, nullptr);
  EXPECT_EQ(back->ModelInfo, nullptr);
  // A flag of 0 gives an empty list, not a null pointer. Null is left for versions before 606,
  // which have no such item.
  EXPECT_EQ(back->MySessionStrings->Count(), 0);
}

TEST(AnalysisInfoSession, RoundTripAt1210) {
  const test::TTaxa taxa = SessionTaxa();
  TAnalysisInfo info;
  FillInfo(info, taxa);
  // FillInfo leaves the model out, so this is the test that takes a model through the section.
  auto model = std::make_unique<TModelInfo>();
  model->ModelName = "K2+G";
  model->Gamma = 0.37;
  model->NoOfRates = 4;
  info.ModelInfo = MakeOwnedPart(std::move(model));
  const std::string bytes = Written(info);

  auto back = Read(bytes, 1210);
  EXPECT_TRUE(back->MergeRates);
  EXPECT_EQ(back->ClockType, ctGlobal);
  EXPECT_EQ(back->ClockLevel, clTwoStdErr);
  EXPECT_EQ(back->InitialUsrOperation, dtdoNJTree);
  EXPECT_EQ(back->SiteCoverage, 80);
  EXPECT_EQ(back->MySessionStrings->Text(), info.MySessionStrings->Text());
  EXPECT_EQ(back->SubsetOptionsSize, 4);
  EXPECT_EQ(
      std::vector<int32_t>({back->NoOfSeqs, back->NoOfSites, back->NoOfStates, back->NoOfInfoSites,
                            back->ConstContribute, back->TvWeight, back->SearchFactor, back->SearchLevel,
                            back->NoOfGps, back->MyBootReps, back->NoOfReps, back->ValidReps}),
      std::vector<int32_t>({3, 4, 4, 2, 5, 1, 0, 2, 2, 100, 90, 88}));
  EXPECT_EQ(back->MyGpIds, info.MyGpIds);
  EXPECT_EQ(back->MySubsetOpt, kSubset);
  // Empty names stay, so the names keep matching the taxa.
  EXPECT_EQ(back->MyOtuNames.Count(), 3);
  EXPECT_EQ(back->MyOtuNames[1], "");
  EXPECT_EQ(back->MyGroupInfo->GroupNames.Text(), TStringList({"c=outgroup"}).Text());
  EXPECT_EQ(back->BootFreqTable, info.BootFreqTable);
  ASSERT_NE(back->GeneDupsInfo, nullptr);
  EXPECT_EQ(back->GeneDupsRootIndex(), 3);
  EXPECT_EQ(back->GeneDupsInfo->NumSpecies, 9);
  EXPECT_TRUE(back->UseFixedEvolutionaryRate);
  EXPECT_EQ(back->FixedEvolutionaryRate(), 0.5);
  EXPECT_EQ(back->PercentSitesPerSubSample, 25.0);
  EXPECT_EQ(back->MaxNumSitesPerSubSample(), 1000);
  EXPECT_EQ(back->MaxNumRepsPerSubSample, 40);
  EXPECT_EQ(back->MaxNumBootstrapSubSamples, 7);
  EXPECT_EQ(back->TargetPrecisionStdDev(), 1.0);
  EXPECT_TRUE(back->DoLbsDoubleCheck);
  EXPECT_FALSE(back->SkipReplicateTreeSwapping);
  EXPECT_EQ(back->NumRepsPerSubSample, 3);
  EXPECT_EQ(back->NumSubSamples, 4);
  EXPECT_TRUE(back->IsSubsampling && back->UseAdaptiveRepsPerSample && back->UseAdaptivePercentageOfSites);
  EXPECT_FALSE(back->UseAdaptiveNumSamples);
  EXPECT_EQ(back->NumSitesPerSubSample, 2);
  EXPECT_EQ(back->MySiteIndex, info.MySiteIndex);
  ASSERT_NE(back->LbsSummary, nullptr);
  EXPECT_EQ(back->LbsSummary->NumSitePatterns, int64_t{1} << 33);
  EXPECT_EQ(back->LbsSummary->MLAnalyzerVersion, 2);
  EXPECT_EQ(back->NumberOfThreads, 6);
  EXPECT_EQ(back->NoOfGammaCat, 4);
  ASSERT_NE(back->ModelInfo, nullptr);
  EXPECT_EQ(back->ModelInfo->ModelName, "K2+G");
  EXPECT_EQ(back->ModelInfo->Gamma, 0.37);

  // The exceptions: the taxa come back as an empty list, and the outgroup flags wait for them.
  ASSERT_NE(back->MyUsedOtuInfos, nullptr);
  EXPECT_TRUE(back->MyUsedOtuInfos->empty());
  const test::TTaxa again{"a", "", "c"};
  // The new taxa carry no outgroup flag. The flags read from the section are applied when the list
  // is set, by position, so the third taxon becomes the outgroup.
  back->SetMyUsedOtuInfos(again.List());
  EXPECT_TRUE(again[2].IsOutgroup);
  EXPECT_FALSE(again[0].IsOutgroup);
  // Writing the result again must give the same bytes, which also covers the items not compared
  // one by one above.
  EXPECT_EQ(Written(*back), bytes);
}

TEST(AnalysisInfoSession, OlderVersions) {
  struct TCase {
    int Version;
    bool TwoByteSubset;
  };
  // The versions lie just below a change of layout: 601 lacks the block of 602, 605 has the record
  // of 604 but not the strings of 606, and 1203 has the sizes of 1202 but not the index of 1204.
  // The last case has the current layout with the narrow subset options.
  for (const TCase c : {TCase{601, false}, TCase{605, false}, TCase{1203, false}, TCase{1210, true}}) {
    SCOPED_TRACE(c.Version);
    auto info = Read(SessionBytes(c.Version, c.TwoByteSubset), c.Version);
    EXPECT_EQ(info->NoOfSites, 4);
    EXPECT_EQ(info->MyOtuNames.Count(), 3);
    EXPECT_EQ(info->ClockType, c.Version >= 602 ? ctGlobal : ctUnknown);
    EXPECT_EQ(info->SiteCoverage, c.Version >= 602 ? 80 : -1);
    EXPECT_EQ(info->MySessionStrings != nullptr, c.Version >= 606);
    EXPECT_EQ(info->GeneDupsInfo != nullptr, c.Version >= 604);
    EXPECT_EQ(info->MyUsedOtuInfos != nullptr, c.Version >= 700);
    EXPECT_EQ(info->UseFixedEvolutionaryRate, c.Version >= 1004);
    EXPECT_EQ(info->MaxNumRepsPerSubSample, c.Version >= 1202 ? 40 : 50);
    // Without a stored index the reader numbers the sites itself, from 1 to NoOfSites.
    if (c.Version < 1204) EXPECT_EQ(info->MySiteIndex, (std::vector<int32_t>{1, 2, 3, 4}));
    // 1203 leaves the subsampling flags and site count of 1205 at their defaults.
    EXPECT_EQ(info->IsSubsampling, c.Version >= 1205);
    EXPECT_EQ(info->UseAdaptiveRepsPerSample, c.Version >= 1205);
    EXPECT_EQ(info->NumSitesPerSubSample, c.Version >= 1205 ? 2 : 0);
    EXPECT_EQ(info->NumberOfThreads, c.Version >= 1207 ? 6 : 1);
    EXPECT_EQ(info->LbsSummary != nullptr, c.Version >= 1206);
  }
  // Two bytes of subset options keep the low half; saving again writes the width 4 and the full word.
  auto old = Read(SessionBytes(1210, true), 1210);
  EXPECT_EQ(old->SubsetOptionsSize, 1);
  EXPECT_EQ(old->MySubsetOpt, kSubset & 0xFFFFu);
  auto again = Read(Written(*old), 1210);
  EXPECT_EQ(again->SubsetOptionsSize, 4);
  EXPECT_EQ(again->MySubsetOpt, kSubset & 0xFFFFu);
}

// The operation is stored as its ordinal (offset 3): the numbers written by earlier releases name the same
// operations, and one past the last is refused.
TEST(AnalysisInfoSession, StoredOperationNumbersKeepTheirMeaning) {
  const std::string bytes = SessionBytes(1210);
  // If the layout moved, the replacements below would hit another item; this check catches that
  // first.
  ASSERT_EQ(static_cast<uint8_t>(bytes[3]), dtdoNJTree);
  for (const auto& [stored, op] : {std::pair<int, TDistTreeDlgOption>{0, dtdoPairwiseDist},
                                   {23, dtdoNJTree},
                                   {27, dtdoMLTree},
                                   {49, dtdoUnknown},
                                   {61, dtdoZEZI},
                                   {64, dtdoMLDorirOzodu},
                                   {69, dtdoLbsTsTvBias},
                                   {70, dtdoRizIvozCalibrations}}) {
    std::string old = bytes;
    old[3] = static_cast<char>(stored);
    EXPECT_EQ(Read(old, 1210)->InitialUsrOperation, op) << stored;
  }
  std::string unknown = bytes;
  unknown[3] = static_cast<char>(71);
  TAnalysisInfo info;
  std::istringstream in(unknown);
  EXPECT_THROW(info.ReadFromSession(in, 1210), EKestError);
}

TEST(AnalysisInfoSession, DamagedSectionsAreRefused) {
  const std::string bytes = SessionBytes(1210);
  // Every proper prefix must be refused, from the empty input to one that lacks just the model
  // flag at the end.
  for (size_t n = 0; n < bytes.size(); ++n) {
    TAnalysisInfo info;
    std::istringstream in(bytes.substr(0, n));
    EXPECT_THROW(info.ReadFromSession(in, 1210), EKestError) << "cut at " << n;
  }
  // Changed bytes either read or fail with a message; counts never reach an allocation the bytes do not hold.
  std::mt19937_64 random(40);
  int refused = 0;
  for (int trial = 0; trial < 2000; ++trial) {
    std::string damaged = bytes;
    const int changes = 1 + static_cast<int>(random() % 4);
    for (int k = 0; k < changes; ++k) damaged[random() % damaged.size()] = static_cast<char>(random() & 0xFF);
    TAnalysisInfo info;
    std::istringstream in(damaged);
    try {
      // Both outcomes are accepted, because a changed byte may still be a valid value. An
      // exception of another type is not caught here and fails the test.
      info.ReadFromSession(in, 1210);
    } catch (const EKestError&) {
      ++refused;
    }
  }
  EXPECT_GT(refused, 0);
  // A calibration count (offset 8) and a count of session strings (offset 13) that promise more than the
  // record holds.
  for (const auto& [offset, value] : {std::pair<size_t, int32_t>{8, 1}, {13, 0x7FFFFFFF}}) {
    std::string damaged = bytes;
    // The value is copied in the byte order of the machine, which matches the section only on a
    // little-endian one.
    std::memcpy(&damaged[offset], &value, 4);
    TAnalysisInfo info;
    std::istringstream in(damaged);
    EXPECT_THROW(info.ReadFromSession(in, 1210), EKestError) << offset;
  }
  // An old session's site count is bounded before an index is made for it.
  std::string old = SessionBytes(1203);
  // Before 1204 the reader builds the index 1 to NoOfSites itself. Taken at its word, this count
  // would ask for more than 8 GB at four bytes a site, with no stored data behind it.
  const int32_t huge = 0x7FFFFFF0;
  std::memcpy(&old[35], &huge, 4);  // items 1 to 9 take 27 bytes, then the width and NoOfSeqs
  TAnalysisInfo info;
  std::istringstream in(old);
  EXPECT_THROW(info.ReadFromSession(in, 1203), EKestError);
}

}  // namespace kest
