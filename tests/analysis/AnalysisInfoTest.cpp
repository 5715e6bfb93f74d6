/*
 * Covers TAnalysisInfo itself: its defaults, setters and queries, deep copies, the link to its
 * process pack, the properties it publishes by name and the settings handed over by the dialog.
 * TPhyloQAnalysisInfo and the gene duplication record are tested at the end. Much of it concerns
 * ownership: an info points to taxa and sequences of its caller, while a copy made by Assign has
 * its own, and an info and its request must survive being freed in either order. Invalid input is
 * expected to raise EKestError, often with an exact message.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "analysis/AnalysisInfo.h"
#include "analysis/AnalysisSettings.h"
#include "analysis/InfoTestSupport.h"
#include "analysis/PackProperties.h"
#include "analysis/ProcessPack.h"
#include "core/KestErrors.h"
#include "data/OtuInfo.h"
#include "support/FakeMainFormFacts.h"
#include "support/TestSupport.h"
#include "tree/PartitionList.h"

namespace kest {

// Named: the test programs compile their sources in batches, where anonymous namespaces merge.
namespace analysis_info_test {

// An unknown name is reported as a failure and gives an empty text, so the caller's comparison
// still runs.
std::string Text(const IPropertySource& source, const std::string& name) {
  TPropertyValue v;
  EXPECT_TRUE(source.GetProperty(name, v)) << name;
  return v.Text;
}

std::unique_ptr<TDistPack> PackOf(std::initializer_list<TDistType> codes) {
  auto pack = std::make_unique<TDistPack>();
  for (TDistType c : codes) pack->AddType(c);
  return pack;
}

}  // namespace analysis_info_test
using namespace analysis_info_test;

TEST(AnalysisInfo, NewInfoValues) {
  TAnalysisInfo info;
  // The values are compared as published text, so the spelling of enumerations, booleans and
  // numbers is fixed as well. SiteCoverageReverse is 101 because it is 100 minus the coverage,
  // which starts at -1. The operating system entry ties the test to Linux.
  const std::pair<const char*, const char*> published[] = {{"NumberOfThreads", "1"},
                                                           {"NumSubSamples", "1"},
                                                           {"NumRepsPerSubSample", "1"},
                                                           {"MaxNumRepsPerSubSample", "50"},
                                                           {"MaxNumBootstrapSubSamples", "-1"},
                                                           {"PercentSitesPerSubSample", "-1"},
                                                           {"TargetPrecisionStdDev", "2.5"},
                                                           {"SkipReplicateTreeSwapping", "True"},
                                                           {"ModelTestBicDelta", "20"},
                                                           {"MaxRateRatio", "20"},
                                                           {"FixedEvolutionaryRate", "1"},
                                                           {"UseFixedEvolutionaryRate", "False"},
                                                           {"ClockType", "ctUnknown"},
                                                           {"ClockLevel", "clUnknown"},
                                                           {"SiteCoverage", "-1"},
                                                           {"SiteCoverageReverse", "101"},
                                                           {"NumStartingMpTrees", "1"},
                                                           {"MaxNumSitesPerSubSample", "0"},
                                                           {"InitialUsrOperation", "dtdoPairwiseDist"},
                                                           {"OperatingSystem", "Linux"},
                                                           {"RizivozVarianceMethod", "rvmNone"},
                                                           {"GeneDupsRootIndex", "-1"},
                                                           {"IsGeneDupsTree", "False"},
                                                           {"NoOfTaxa", "0"},
                                                           {"NumCalibrations", "0"},
                                                           {"MLRatesCaption", "N/A"},
                                                           {"PercentSitesPerSubSampleStr", "-1%"},
                                                           {"AllLittleBootstrapParamsAreFixed", "False"},
                                                           {"CanDisplayConsensusTree", "False"},
                                                           {"DistUnitCaption", ""},
                                                           {"OutgroupDefined", "False"}};
  for (const auto& [name, text] : published) EXPECT_EQ(Text(info, name), text) << name;
  EXPECT_EQ(info.SessionVersion, 1210);
  EXPECT_EQ(info.SubsetOptionsSize, 4);
  EXPECT_TRUE(info.DoMinMax);
  EXPECT_EQ(info.InitialSiteIndex, 1);
  EXPECT_EQ(info.MySubsetOpt, 0u);
  EXPECT_NE(info.AnalysisSummary, nullptr);
  EXPECT_NE(info.MyGroupInfo, nullptr);
  EXPECT_EQ(info.MyProcessPack(), nullptr);
  EXPECT_GE(info.StartTime, 0.0);
  EXPECT_LT(info.StartTime, 1.0);
}

TEST(AnalysisInfo, LargeDatasetThresholds) {
  struct TCase {
    bool Amino;
    int32_t Seqs, Sites;
    bool Large;
  };
  // The size is sequences times sites, and it must exceed 10000 for amino acids or 50000 for
  // nucleotides. So 100 x 100 amino acids are not yet large but 1 x 10001 are, and 2 x 25001
  // nucleotides make 50002, which is large.
  const TCase cases[] = {{true, 100, 100, false},  {true, 1, 10001, true},  {true, 10, 1000, false},
                         {false, 100, 500, false}, {false, 1, 50001, true}, {false, 50000, 1, false},
                         {false, 2, 25001, true}};
  for (const TCase& c : cases) {
    TAnalysisInfo info;
    info.MyDistPack = analysis_info_test::PackOf({c.Amino ? gdAmino : gdOneNuc});
    info.NoOfSeqs = c.Seqs;
    info.NoOfSites = c.Sites;
    EXPECT_EQ(info.IsLargeDataset(), c.Large) << c.Amino << " " << c.Seqs << " x " << c.Sites;
  }
  // Without packs, request or record nothing tells the data kind.
  TAnalysisInfo bare;
  EXPECT_THROW(bare.IsLargeDataset(), EKestError);
  // With this operation set, isAminoAcid answers false although there is still no pack.
  bare.InitialUsrOperation = dtdoRizIvozBLens;
  EXPECT_FALSE(bare.isAminoAcid());
}

TEST(AnalysisInfo, NoOfTaxaFallsBackFromTaxaToNamesToTrees) {
  TAnalysisInfo info;
  // The sources are added from the weakest to the strongest, each with a smaller count. The
  // falling results 5, 4 and 3 show that the stronger source wins and not the larger number.
  info.SetMyOriTreeList(test::TreesOf({"((a,b),(c,(d,e)));"}));
  EXPECT_EQ(info.NoOfTaxa(), 5);
  info.MyOtuNames.AddStrings(std::vector<std::string>{"a", "b", "c", "d"});
  EXPECT_EQ(info.NoOfTaxa(), 4);
  test::TTaxa taxa{"a", "b", "c"};
  info.SetMyUsedOtuInfos(taxa.List());
  EXPECT_EQ(info.NoOfTaxa(), 3);
}

TEST(AnalysisInfo, SettersThatDoMoreThanStore) {
  TAnalysisInfo info;
  info.SetTargetPrecisionStdDev(1.0);
  EXPECT_EQ(info.TargetPrecisionStdDev(), 1.0);
  info.SetTargetPrecisionStdDev(2.5);
  try {
    // Only 1 and 2.5 are accepted. A refused value must leave the earlier one in place, which the
    // check after the block confirms.
    info.SetTargetPrecisionStdDev(2.0);
    FAIL() << "2.0 accepted";
  } catch (const EKestError& e) {
    EXPECT_STREQ(e.what(), "invalid target precision std dev. Must be 1 or 2.5 but got 2.00");
  }
  EXPECT_EQ(info.TargetPrecisionStdDev(), 2.5);
  info.SetFixedEvolutionaryRate(0.25);
  EXPECT_TRUE(info.UseFixedEvolutionaryRate);
  // The setter keeps the low 32 bits, so 4294967296 + 7 is stored as 7.
  info.SetMaxNumSitesPerSubSample((int64_t{1} << 32) + 7);
  EXPECT_EQ(info.MaxNumSitesPerSubSample(), 7);
  EXPECT_THROW(info.SetMaxPercentSnvDiffForIdentSeqs(1.0), EKestError);
  EXPECT_EQ(info.GeneDupsRootIndex(), -1);
  info.SetIsGeneDupsTree(false);
  EXPECT_FALSE(info.IsGeneDupsTree());
  // Asking for the record creates it. Its duplication count then makes GeneDupsFound true, while
  // the root index keeps its default of -1.
  info.GeneDups().NumGeneDups = 2;
  EXPECT_TRUE(info.GeneDupsFound());
  EXPECT_EQ(info.GeneDupsRootIndex(), -1);
}

TEST(AnalysisInfo, AssignCopiesDeeplyAndOwnsItsTaxa) {
  auto source = std::make_unique<TAnalysisInfo>();
  test::TTaxa taxa{"a", "b", "c"};
  taxa[1].IsOutgroup = true;
  taxa[2].SetGpName("g2");
  source->SetMyUsedOtuInfos(taxa.List());
  source->MyOtuNames.AddStrings(std::vector<std::string>{"a", "b", "c"});
  source->NoOfSeqs = 3;
  source->NoOfSites = 2;
  source->MySubsetOpt = dsoUseAmino | dsoParsimBitCodes | dsoPartialDeletion;
  for (uint32_t t = 0; t < 3; ++t) {
    TParsimRow row;
    // The words use bits above the lowest byte, including the top bit, so a copy that treated
    // these cells as bytes would lose them. Rows of this kind keep Bytes empty.
    row.Words = {0x10000u + t, 0x80000000u | t, 0xFFu};
    source->MyMappedData.push_back(row);
  }
  source->MyPartitionList->Add(std::make_unique<TStringList>(TStringList{"AC", "GT"}));
  TStringList seqs{"AC", "AG", "TT"};
  // The list belongs to the test and the info only points to it; freeing the source below must not
  // free the list.
  source->MySeqStrings = &seqs;
  source->MyDistPack = analysis_info_test::PackOf({gdAmino, gdPairwise, gdPoisson});
  source->MyOriDistMat.Reset(3);
  source->MyOriDistMat[2][1] = 0.5;
  source->SetMyOriTreeList(test::TreesOf({"(a,(b,c));"}));
  source->GeneDups().RootIndex = 4;

  TAnalysisInfo copy;
  copy.Assign(*source);
  ASSERT_EQ(copy.MyMappedData.size(), 3u);
  for (uint32_t t = 0; t < 3; ++t) {
    EXPECT_TRUE(copy.MyMappedData[t].Bytes.empty());
    EXPECT_EQ(copy.MyMappedData[t].Words, (std::vector<uint32_t>{0x10000u + t, 0x80000000u | t, 0xFFu}));
  }
  EXPECT_TRUE(copy.OwnsOtuInfos);
  ASSERT_NE(copy.MyUsedOtuInfos, nullptr);
  ASSERT_EQ(copy.MyUsedOtuInfos->size(), 3u);
  // The copied list must point to new taxon objects, otherwise the copy would dangle once the
  // source's taxa were gone.
  for (size_t i = 0; i < 3; ++i) EXPECT_NE((*copy.MyUsedOtuInfos)[i], &taxa[i]);
  // The group info has its own pointer to the taxa. It must be moved to the copy's list, or group
  // queries would still go to the source.
  EXPECT_EQ(copy.GroupInfo().GetOtuInfos(), copy.MyUsedOtuInfos.get());
  EXPECT_EQ(copy.MySubsetOpt, source->MySubsetOpt);
  EXPECT_EQ(copy.MyPartitionList->Count(), 1);
  EXPECT_NE(copy.MyPartitionList->Items(0), source->MyPartitionList->Items(0));
  EXPECT_EQ(copy.MyOriDistMat.Size(), 3);
  EXPECT_NE(copy.MyOriDistMat.Get(), source->MyOriDistMat.Get());
  EXPECT_EQ(copy.GeneDupsRootIndex(), 4);
  ASSERT_NE(copy.MyOriTreeList, nullptr);
  EXPECT_NE(copy.MyOriTreeList.get(), source->MyOriTreeList.get());

  // The copy outlives the source and its taxa keep their values.
  source.reset();
  seqs.Clear();
  EXPECT_EQ(copy.MySeqStrings->Count(), 3);
  int in = 0, out = 0;
  copy.CountOutgroupTaxa(in, out);
  EXPECT_EQ(in, 2);
  EXPECT_EQ(out, 1);
  EXPECT_EQ((*copy.MyUsedOtuInfos)[2]->GetGpName(), "g2");
  // Besides marking the trees, this gives the outgroup taxon b the group name "outgroup".
  copy.ApplyOutgroupToTrees();
  EXPECT_EQ(copy.MyGpNames().Values("b"), "outgroup");
  EXPECT_EQ(copy.MyOriDistMat[2][1], 0.5);

  // One-byte cells are copied as one byte each, padded to NoOfSites + 1.
  TAnalysisInfo nuc;
  nuc.NoOfSites = 3;
  nuc.MySubsetOpt = dsoUseNuc | dsoParsimBitCodes;
  nuc.MyMappedData.push_back({{1, 2, 4}, {}});
  TAnalysisInfo nucCopy;
  nucCopy.Assign(nuc);
  EXPECT_EQ(nucCopy.MyMappedData[0].Bytes, (std::vector<uint8_t>{1, 2, 4, 0}));
}

TEST(AnalysisInfo, RequestAndInfoFreedInEitherOrder) {
  // The request goes first: the info forgets it.
  auto info = std::make_unique<TAnalysisInfo>();
  auto pack = std::make_unique<TProcessPack>(std::initializer_list<TProcessType>{ppInfer, ppNJ});
  // Setting the request also hooks the info into the request's OnFreed, through which the request
  // reports its own end. Without that, the pointer in the info would dangle after the reset below.
  info->SetProcessPack(pack.get());
  EXPECT_EQ(info->MyProcessPack(), pack.get());
  pack.reset();
  EXPECT_EQ(info->MyProcessPack(), nullptr);
  info.reset();

  // The info goes with its request attached: it frees the request (AddressSanitizer sees both).
  auto owning = std::make_unique<TAnalysisInfo>(new TProcessPack({ppInfer, ppML}), dtdoMLTree);
  EXPECT_EQ(owning->InitialUsrOperation, dtdoMLTree);
  EXPECT_TRUE(owning->MyProcessPack()->HasProcessType(ppML));
  owning.reset();

  // A notification from another request is refused.
  TAnalysisInfo held;
  TProcessPack mine{ppInfer}, other{ppInfer};
  held.SetProcessPack(&mine);
  EXPECT_THROW(held.ProcessPackFreedNotify(other), EKestError);
  // Detaching must also clear the hook in the request, so that it no longer calls an info it is
  // not attached to.
  held.SetProcessPack(nullptr);
  EXPECT_FALSE(static_cast<bool>(mine.OnFreed));

  // Moving an info keeps the link to its request.
  auto moved = std::make_unique<TProcessPack>(std::initializer_list<TProcessType>{ppInfer});
  TAnalysisInfo first;
  first.SetProcessPack(moved.get());
  // The hook has to be redirected to the new info. If it still named the old one, freeing the
  // request would leave second with a dangling pointer.
  TAnalysisInfo second(std::move(first));
  EXPECT_EQ(second.MyProcessPack(), moved.get());
  EXPECT_EQ(first.MyProcessPack(), nullptr);
  moved.reset();
  EXPECT_EQ(second.MyProcessPack(), nullptr);
}

TEST(AnalysisInfo, PublishedNamesOfTheInfoAndThePacks) {
  TAnalysisInfo info;
  info.MyDistPack = analysis_info_test::PackOf({gdOneNuc, gdPairwise, gdKimura2para, gdGamma});
  info.MyDistPack->GammaParameter = 0.75;
  TTreePack tree;
  tree.Clear();
  tree.AddType(ttNJ);
  tree.AddType(ttBootstrap);
  tree.BootReps = 500;
  const TDistPackProperties dist(*info.MyDistPack);
  const TTreePackProperties trees(tree);
  const TPhyloQAnalysisInfo placement;

  struct TSource {
    const IPropertySource* Source;
    const char* ClassName;
    size_t Count;
  };
  // The counts are exact, so adding or removing a published property means changing the number
  // here. TPhyloQAnalysisInfo has three more than TAnalysisInfo.
  const TSource sources[] = {{&info, "TAnalysisInfo", 115},
                             {&dist, "TDistPack", 24},
                             {&trees, "TTreePack", 28},
                             {&placement, "TPhyloQAnalysisInfo", 118}};
  for (const TSource& s : sources) {
    EXPECT_EQ(s.Source->PropertyClassName(), s.ClassName);
    const std::vector<std::string> names = s.Source->PropertyNames();
    EXPECT_EQ(names.size(), s.Count) << s.ClassName;
    // A set drops repeats, so equal sizes show that no name is published twice.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size()) << s.ClassName;
    TPropertyValue v;
    // An unknown name returns false and raises nothing.
    EXPECT_FALSE(s.Source->GetProperty("NoSuchProperty", v));
  }

  struct TCase {
    const IPropertySource* Source;
    const char* Name;
    TPropertyKind Kind;
    const char* Text;
    int64_t Ordinal;
  };
  // The first name is written in lower case on purpose, because the lookup ignores case. The
  // enumerations carry their name as text and their value as ordinal.
  const TCase cases[] = {
      {&info, "noofseqs", pkInteger, "0", 0},
      {&info, "HasDistPack", pkBoolean, "True", 1},
      {&info, "isAminoAcid", pkBoolean, "False", 0},
      {&info, "InitialUsrOperation", pkEnumeration, "dtdoPairwiseDist", dtdoPairwiseDist},
      {&info, "ClockLevel", pkEnumeration, "clUnknown", clUnknown},
      {&info, "NumSitePatterns", pkInt64, "0", 0},
      {&info, "MaxRateRatio", pkFloat, "20", 0},
      {&info, "DistGammaParaCaption", pkString,
       "The rate variation among sites was modeled with a gamma distribution", 0},
      {&info, "MyOriTreeList", pkObject, "", 0},
      {&dist, "DistModel", pkEnumeration, "gdKimura2para", gdKimura2para},
      {&dist, "BasicAnalysisType", pkEnumeration, "gdOneNuc", gdOneNuc},
      {&dist, "ComputeGammaParameter", pkBoolean, "True", 1},
      {&dist, "GammaParameter", pkFloat, "0.75", 0},
      {&dist, "BootReps", pkInteger, "1000", 1000},
      {&trees, "BootReps", pkInteger, "500", 500},
      {&trees, "IsValid", pkBoolean, "True", 1},
      {&trees, "TestType", pkEnumeration, "ttBootstrap", ttBootstrap},
      {&trees, "SearchFactor", pkFloat, "-1", 0},
      {&placement, "PhyloQTargetName", pkString, "", 0},
      {&placement, "NoOfGps", pkInteger, "0", 0},
  };
  for (const TCase& c : cases) {
    TPropertyValue v;
    ASSERT_TRUE(c.Source->GetProperty(c.Name, v)) << c.Name;
    EXPECT_EQ(v.Kind, c.Kind) << c.Name;
    EXPECT_EQ(v.Text, c.Text) << c.Name;
    // Floats and strings have no meaningful ordinal, so it is compared only for the other kinds.
    if (c.Kind != pkFloat && c.Kind != pkString) EXPECT_EQ(v.Ordinal, c.Ordinal) << c.Name;
  }
  // Every published name of the info can be read (those that need the options dialog raise).
  for (const std::string& name : info.PropertyNames()) {
    TPropertyValue v;
    if (name == "MaxPercentSnvDiffForIdentSeqs") {
      EXPECT_THROW(info.GetProperty(name, v), EKestError);
      continue;
    }
    EXPECT_TRUE(info.GetProperty(name, v)) << name;
  }
}

TEST(AnalysisInfo, QueriesOverTaxaTreesAndOperations) {
  test::TTaxa taxa{"a", "b", "c", "d"};
  taxa[0].SetSpecies("Homo");
  taxa[1].SetSpecies("Pan");
  taxa[2].SetSpecies("Gorilla");
  TAnalysisInfo info;
  info.SetMyUsedOtuInfos(taxa.List());
  EXPECT_FALSE(info.AllOtusHaveSpecies());
  // The change is made on the taxon itself, and the info sees it at once because it holds pointers
  // to the taxa.
  taxa[3].SetSpecies("Pongo");
  EXPECT_TRUE(info.AllOtusHaveSpecies());
  info.SetMyOriTreeList(test::TreesOf({"((a,b),(c,d));", "(((a,b),c),d);"}));
  EXPECT_EQ(info.MyOriTreeList->GetSpeciesName(3), "Pongo");
  info.MyOriTreeList->SetOutgroupMember(3, true);
  // This direction goes from tree to taxa: the outgroup mark of member 3 reaches the fourth taxon.
  EXPECT_TRUE(info.ApplyOutgroupFromTree(1));
  EXPECT_TRUE(taxa[3].IsOutgroup);
  EXPECT_FALSE(info.ApplyOutgroupFromTree(2));
  taxa[3].IsOutgroup = false;
  taxa[0].IsOutgroup = true;
  // Now the taxa decide. The call must clear marks as well as set them: member 0 gains the mark
  // and member 3, marked earlier, loses it.
  info.ApplyOutgroupToTrees();
  EXPECT_TRUE((*info.MyOriTreeList)[1].GetIsOutgroupMember(0));
  EXPECT_FALSE((*info.MyOriTreeList)[1].GetIsOutgroupMember(3));
  EXPECT_TRUE(info.OutgroupDefined());
  EXPECT_TRUE(info.IngroupDefined());

  TAnalysisInfo empty;
  EXPECT_THROW(empty.ApplyOutgroupToTrees(), EKestError);
  empty.SetMyOriTreeList(test::TreesOf({"(a,(b,c));"}));
  // Trees alone are not enough, since without taxa there are no outgroup flags to hand over.
  EXPECT_THROW(empty.ApplyOutgroupToTrees(), EKestError);
  empty.SetOtuNamesFromTrees();
  EXPECT_EQ(empty.MyOtuNames.CommaText(), "a,b,c");

  struct TOp {
    TDistTreeDlgOption Op;
    bool RizIvoz, AncSeq, Subsampling, SetsSubsampling, PairwiseStyle;
  };
  // The columns are independent of each other. dtdoLbsTiming counts both as a RizIvoz and as a
  // subsampling operation, and of these operations only dtdoLbsGamma leaves the IsSubsampling flag
  // true, which the test never sets itself.
  const TOp ops[] = {{dtdoRizIvozLS, true, false, false, false, false},
                     {dtdoMLInferAncSeqVorel, false, true, false, false, false},
                     {dtdoMLDorirOzodu, false, false, true, false, false},
                     {dtdoLbsGamma, false, false, true, true, false},
                     {dtdoLbsTiming, true, false, true, false, false},
                     {dtdoUPGMATree, false, false, false, false, true},
                     {dtdoPhyloQ, false, false, false, false, true},
                     {dtdoNJTree, false, false, false, false, true},
                     {dtdoMLTree, false, false, false, false, false}};
  for (const TOp& o : ops) {
    TAnalysisInfo a;
    a.InitialUsrOperation = o.Op;
    EXPECT_EQ(a.IsRizIvozAnalysis(), o.RizIvoz) << DistTreeDlgOptionName(o.Op);
    EXPECT_EQ(a.IsAncSeqOperation(), o.AncSeq) << DistTreeDlgOptionName(o.Op);
    EXPECT_EQ(a.IsSubsamplingOperation(), o.Subsampling) << DistTreeDlgOptionName(o.Op);
    EXPECT_EQ(a.IsSubsampling, o.SetsSubsampling) << DistTreeDlgOptionName(o.Op);
    EXPECT_EQ(a.IsPairwiseStyleAnalysis(), o.PairwiseStyle) << DistTreeDlgOptionName(o.Op);
  }
  // The operation dtdoMLTree alone gives false in the table above, so here the answer comes from
  // ppRidtLs in the request. The info frees the request.
  TAnalysisInfo byRequest(new TProcessPack({ppInfer, ppRidtLs}), dtdoMLTree);
  EXPECT_TRUE(byRequest.IsRizIvozAnalysis());
}

TEST(AnalysisInfo, SequencesFocalTaxonAndSpeciesTree) {
  TAnalysisInfo info;
  TStringList full{"ACGTAC", "ACGTTT"};
  info.MySeqStrings = &full;
  info.MyOtuNames.AddStrings(std::vector<std::string>{"x", "y"});
  info.ReplaceSeqStrings(TStringList{"AC", "AT"});
  // The second replacement must not treat the first as the original. MyOriSeqStrings still points
  // to the full list, so OrigNumSites is 6 although the current sequences have two sites.
  info.ReplaceSeqStrings(TStringList{"GT", "TT"});
  EXPECT_EQ(info.MyOriSeqStrings, &full);
  EXPECT_EQ(info.OrigNumSites(), 6);
  EXPECT_EQ((*info.MySeqStrings)[0], "GT");
  EXPECT_THROW(info.GetFocalSequence(), EKestError);
  info.FocalSequenceName = "y";
  EXPECT_EQ(info.GetFocalSequence(), "TT");
  // The third name has no sequence, since just two are held. The lookup must refuse it instead of
  // reading past the end of the list.
  info.MyOtuNames.Add("z");
  info.FocalSequenceName = "z";
  EXPECT_THROW(info.GetFocalSequence(), EKestError);
  EXPECT_TRUE(info.UseBuiltInSpeciesTree());
  TTreeList species;
  ASSERT_TRUE(species.ImportFromNewick(info.MyUserNewickTree, nullptr));
  EXPECT_EQ(species.OTUNames.Count(), 46);
  EXPECT_EQ(species.OTUNames[species.OTUNames.Count() - 1], "Lamprey");
}

TEST(AnalysisInfo, SettingsHandedOverByTheDialogAreReadByName) {
  TAnalysisInfo info;
  auto integer = std::make_unique<TIntegerAnalysisSetting>(0);
  integer->FValue = 500;
  auto real = std::make_unique<TFloatAnalysisSetting>(0);
  real->FValue = 0.25;
  info.MySettings.emplace_back("No. of Bootstrap Replications", std::move(integer));
  info.MySettings.emplace_back("Gamma Parameter", std::move(real));
  // The third name contains a comma, so names that were joined and split at commas would come back
  // broken.
  const std::vector<std::string> taxa{"alpha", "beta", "gamma, with a comma"};
  for (const auto& [name, index] :
       {std::pair<const char*, int>{"Taxon A", 2}, {"Taxon B", 0}, {"Outgroup", 1}}) {
    auto pick = std::make_unique<TPickListAnalysisSetting>(0, std::string("TaxaNamesPickList"));
    pick->SetPickListItems(taxa);
    pick->SetItemIndex(index);
    info.MySettings.emplace_back(name, std::move(pick));
  }
  EXPECT_EQ(info.GetIntegerSetting("No. of Bootstrap Replications"), 500);
  EXPECT_DOUBLE_EQ(info.GetFloatSetting("Gamma Parameter"), 0.25);
  // A missing setting and one of the wrong type are told apart by their messages; an integer is
  // not converted to a float or the other way round.
  const struct {
    std::function<void()> Call;
    const char* Message;
  } refusals[] = {
      {[&] { info.GetIntegerSetting("Missing"); },
       "The setting named \"Missing\" was not found in TAnalysisInfo"},
      {[&] { info.GetFloatSetting("No. of Bootstrap Replications"); },
       "Expected a floating point value but \"No. of Bootstrap Replications\" is not a floating point value"},
      {[&] { info.GetIntegerSetting("Gamma Parameter"); },
       "Expected a integer value but \"Gamma Parameter\" is not an integer value"},
  };
  for (const auto& r : refusals) {
    try {
      r.Call();
      ADD_FAILURE() << r.Message;
    } catch (const EKestError& e) {
      EXPECT_EQ(std::string(e.what()), r.Message);
    }
  }
  int a = -1, b = -1, outgroup = -1;
  // The results are positions in the taxon list, taken from the picks: 2 for Taxon A, 0 for Taxon
  // B and 1 for the outgroup.
  info.GetRelativeRateTaxa(a, b, outgroup);
  EXPECT_EQ((std::vector<int>{a, b, outgroup}), (std::vector<int>{2, 0, 1}));
  // This vector owns the taxa, while the list given to the info holds bare pointers to them.
  std::vector<std::unique_ptr<TOtuInfo>> records;
  auto used = std::make_unique<std::vector<TOtuInfo*>>();
  for (const std::string& name : taxa) {
    records.push_back(std::make_unique<TOtuInfo>());
    records.back()->Name = name;
    used->push_back(records.back().get());
  }
  info.SetMyUsedOtuInfos(std::move(used));
  std::vector<TOtuInfo*> three;
  // The taxa are appended in the order A, B, outgroup, so the positions 2, 0 and 1 give "gamma,
  // with a comma", "alpha" and "beta".
  info.AddRelativeRateTaxa(three);
  ASSERT_EQ(three.size(), 3u);
  EXPECT_EQ(three[0]->Name, "gamma, with a comma");
  EXPECT_EQ(three[2]->Name, "beta");

  // Entry 4 is the outgroup, after the two numbers and the two taxa. Position 2 is already Taxon
  // A, and the same taxon may not be picked twice.
  dynamic_cast<TPickListAnalysisSetting&>(*info.MySettings[4].second).SetItemIndex(2);
  EXPECT_THROW(info.GetRelativeRateTaxa(a, b, outgroup), EKestError);
  info.MySettings.pop_back();
  try {
    info.GetRelativeRateTaxa(a, b, outgroup);
    ADD_FAILURE();
  } catch (const EKestError& e) {
    EXPECT_EQ(std::string(e.what()), "missing Outgroup");
  }
}

TEST(AnalysisInfo, GeneDuplicationRecordIs23BytesAndRoundTrips) {
  TGeneDupsInfo dups;
  dups.GeneTreeRooted = true;
  dups.UsedSpeciesTree = true;
  dups.NumConfigs = 3;
  dups.NumGeneDups = 5;
  dups.NumSpeciations = 7;
  dups.NumSpecies = 11;
  dups.RootIndex = 13;
  std::stringstream s;
  dups.WriteToSession(s, 1210);
  // Three flags of one byte and five integers of four make 3 + 20 = 23 bytes, with no padding
  // between them.
  EXPECT_EQ(s.str(), test::TBytes().B(1).B(0).B(1).I(3).I(5).I(7).I(11).I(13).Str());
  TGeneDupsInfo back;
  EXPECT_TRUE(back.ReadFromSession(s, 1210));
  EXPECT_TRUE(back.GeneTreeRooted && !back.SpeciesTreeRooted && back.UsedSpeciesTree);
  EXPECT_EQ(std::vector<int32_t>(
                {back.NumConfigs, back.NumGeneDups, back.NumSpeciations, back.NumSpecies, back.RootIndex}),
            std::vector<int32_t>({3, 5, 7, 11, 13}));
  // The stream's text is still complete after reading. The first 22 bytes lack only the last byte
  // of RootIndex, so the read must fail, and the value stays at its default.
  std::stringstream shortBlock(s.str().substr(0, 22));
  TGeneDupsInfo untouched;
  EXPECT_THROW(untouched.ReadFromSession(shortBlock, 1210), EKestError);
  EXPECT_EQ(untouched.RootIndex, -1);
}

TEST(AnalysisInfo, TargetJoinsTheDistancesLast) {
  TPhyloQAnalysisInfo info;
  info.NoOfSeqs = 3;
  info.MyOtuNames.AddStrings(std::vector<std::string>{"A", "B", "C"});
  info.MyOriDistMat.Reset(3);
  const double d[3][3] = {{0, 1, 2}, {1, 0, 3}, {2, 3, 0}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) info.MyOriDistMat[i][j] = d[i][j];
  info.TargetDistances = {0.1, 0.2, 0.3};
  info.PhyloQTargetName = "target";
  info.AddTargetToDistances();
  // The last sequence moves to the front and the target goes to the end. Names and matrix must be
  // reordered alike, while NoOfSeqs stays 3 and does not count the target.
  EXPECT_EQ(info.MyOtuNames.CommaText(), "C,A,B,target");
  EXPECT_EQ(info.NoOfSeqs, 3);
  ASSERT_EQ(info.MyOriDistMat.Size(), 4);
  // Order C, A, B, target.
  const double expected[4][4] = {{0, 2, 3, 0.3}, {2, 0, 1, 0.1}, {3, 1, 0, 0.2}, {0.3, 0.1, 0.2, 0}};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_DOUBLE_EQ(info.MyOriDistMat[i][j], expected[i][j]) << i << "," << j;

  TPhyloQAnalysisInfo short_;
  short_.NoOfSeqs = 2;
  // One distance for two sequences is refused, because the target's row could not be filled.
  short_.TargetDistances = {0.1};
  EXPECT_THROW(short_.AddTargetToDistances(), EKestError);
}

TEST(AnalysisInfo, LoadTargetReadsNameAndSequence) {
  const auto file = test::MakeTempDir("phyloq") / "target.fas";
  test::WriteFileBytes(file, ">query one\nACGTTGCA\n");
  TPhyloQAnalysisInfo info;
  info.LoadTarget(file.string());
  // The name is the whole header line after the > sign, including the blank.
  EXPECT_EQ(info.PhyloQTargetName, "query one");
  EXPECT_EQ(info.PhyloQTargetSequence, "ACGTTGCA");
}

}  // namespace kest
