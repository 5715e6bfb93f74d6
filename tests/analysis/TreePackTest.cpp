/*
 * Checks how TTreePack turns option lines into an ordered list of tree codes and a few numbers,
 * how it words them for the user, and how it stores them as a binary record. The load tests
 * compare the codes in order, because the first one decides the method and some texts depend on a
 * position. The record tests work from hex strings with the lowest byte first, so reading and
 * writing are each held to fixed bytes, not just to each other. Damaged records are also made from
 * the current golden record by changing single bytes.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "analysis/PackTestSupport.h"
#include "analysis/TreePack.h"
#include "core/KestErrors.h"

namespace kest {

using test::FromHex;
using test::SettingsOf;
using test::ZeroBytesHex;

namespace {

// Codes has a fixed number of slots and only the first Count are in use. Cutting the rest off lets
// a test write down just the codes it expects.
std::vector<TTreeType> CodesOf(const TTreePack& p) {
  return {p.Codes.begin(), p.Codes.begin() + p.Count};
}

// Version 3: NJ, infer, bootstrap; 500 replications, seed 9, no random addition, unlocked, one tree,
// search factor 2.5, level 3, transversion weight -1, three codes, initial trees by BioNJ.
const std::string KRecordV3Hex =
    "03000000"
    "010820" +
    ZeroBytesHex(18) +
    "F4010000"
    "09000000"
    "FFFFFFFF"
    "00"
    "01000000"
    "0000000000000440"
    "03000000"
    "FFFFFFFF"
    "03000000"
    "01000000";

}  // namespace

// Order and repeats both count in these lists; dtdoZEZI, for one, holds ttML twice. An empty list
// means that the operation has no tree method.
TEST(TreePackLoad, MethodAndCodesByOperation) {
  struct Row {
    TDistTreeDlgOption Op;
    std::vector<TTreeType> Codes;
  };
  const Row rows[] = {
      {dtdoZEZI, {ttML, ttInferTree, ttML, ttGamma, ttAncState, ttPredictLivingSeq}},
      {dtdoEpML, {ttML, ttAncState, ttPredictLivingSeq, ttUserTree}},
      {dtdoMLClockTestLocal, {ttML, ttClockTest}},
      {dtdoMCLTsTvBias, {ttMCL, ttTsTvBias}},
      {dtdoMPInferAncSeqVorel, {ttMP, ttAncState, ttUserTree}},
      {dtdoPhyloQ, {ttUseOLS, ttBLens}},
      {dtdoSiteCoverage, {ttUserTree}},
      {dtdoMLGammRates, {ttML, ttGamma}},
      {dtdoLbsTiming, {ttML, ttUserTree}},
      {dtdoGeneDupInference, {}},
      {dtdoRizIvozBLens, {}},
      {dtdoMPPredictLivingSeq, {}},
      {dtdoRizIvozCalibrations, {}},
      {dtdoTajimaClockTest, {}},
  };
  // Settings that would add codes: an operation without a tree method ignores them all.
  const TStringList settings = SettingsOf(
      {"Test of Phylogeny=Bootstrap method", "Bootstrap Replicates=100", "Assume Molecular Clock=Yes"});
  for (const Row& r : rows) {
    TTreePack p;
    p.LoadFromSettings(r.Op, TStringList());
    EXPECT_EQ(CodesOf(p), r.Codes) << DistTreeDlgOptionName(r.Op);
    // The second load goes into the same pack and offers a bootstrap with 100 replicates. Neither
    // the codes nor the number may be taken: Count stays 0 and BootReps keeps its unset value of
    // -1.
    if (r.Codes.empty()) {
      p.LoadFromSettings(r.Op, settings);
      EXPECT_EQ(p.Count, 0) << DistTreeDlgOptionName(r.Op);
      EXPECT_EQ(p.BootReps, -1);
    }
  }
}

TEST(TreePackLoad, ChoicesSearchLevelsAndTest) {
  TTreePack nj;
  nj.LoadFromSettings(dtdoNJTree,
                      SettingsOf({"Test of Phylogeny=Bootstrap method", "Bootstrap Replicates=500"}));
  EXPECT_EQ(CodesOf(nj), (std::vector<TTreeType>{ttNJ, ttInferTree, ttBootstrap}));
  EXPECT_EQ(nj.BootReps, 500);
  // No option line gives the seed, so it is drawn during the load and only its range, 0 to 999,
  // can be checked.
  EXPECT_GE(nj.RandSeed, 0);
  EXPECT_LT(nj.RandSeed, 1000);
  EXPECT_EQ(nj.TestAttributes(), "Felsenstein's Bootstrap (500 replications)");
  EXPECT_EQ(nj.FullName(), "Neighbor-Joining");

  TTreePack ml;
  ml.LoadFromSettings(dtdoMLTree,
                      SettingsOf({"Initial Tree for ML=Use tree from file", "Initial Tree File=/t/a.nwk",
                                  "ML Heuristic Method=Nearest-Neighbor-Interchange (NNI)",
                                  "Keep user tree branch lengths=Yes"}));
  // The codes follow the pack's own order, not that of the option lines. The line that keeps the
  // branch lengths comes last, yet its code stands before ttNNI, which comes from the line above
  // it.
  EXPECT_EQ(CodesOf(ml), (std::vector<TTreeType>{ttML, ttInferTree, ttUseInitialTree, ttKeepUserTreeBLens,
                                                 ttUserTree, ttNNI, ttDtSearch}));
  EXPECT_EQ(ml.TreeFile, "/t/a.nwk");
  EXPECT_EQ(ml.HeuristicMethod(), "Nearest-Neighbor-Interchange (NNI)");
  EXPECT_TRUE(ml.KeepUserTreeBLens());

  TTreePack mp;
  mp.LoadFromSettings(
      dtdoMPTree,
      SettingsOf({"MP Search Method=Subtree-Pruning-Regrafting (SPR)", "MP Search level=3",
                  "No. of Initial Trees (random addition)=10", "Max No. of Trees to Retain=100",
                  "Substitutions Type=Nucleotide", "Double Optimize Branch Lengths=Yes (more accurate)"}));
  // Here too the codes have their own order: ttNucParsim comes after ttOptimizePreBLens although
  // its line stands first.
  EXPECT_EQ(CodesOf(mp),
            (std::vector<TTreeType>{ttMP, ttInferTree, ttSPR, ttDtSearch, ttOptimizePreBLens, ttNucParsim}));
  EXPECT_EQ(mp.SearchLevel, 3);
  EXPECT_EQ(mp.RandomAddReps, 10);
  EXPECT_EQ(mp.MaxTrees, 100);
  EXPECT_EQ(mp.MPSearchName(), "SPR");
  EXPECT_TRUE(mp.IsDoubleOptimized());

  TTreePack minMini;
  minMini.LoadFromSettings(dtdoMPTree, SettingsOf({"MP Search Method=Min-Mini Heuristic", "MP Search level=2",
                                                   "Max No. of Trees to Retain=x"}));
  // "MP Search level" has two targets. With SPR the 3 above went to SearchLevel, while with
  // Min-Mini the 2 becomes the search factor 2.0. "x" is not a number, so MaxTrees ends as -1
  // instead of failing the load.
  EXPECT_DOUBLE_EQ(minMini.SearchFactor, 2.0);
  EXPECT_EQ(minMini.MaxTrees, -1);
  EXPECT_EQ(minMini.FullName(), "Maximum Parsimony (Min-Mini)");  // from the third slot
  EXPECT_EQ(minMini.MPInitialTreesMethod(), "Min-Mini");

  TTreePack me;
  me.LoadFromSettings(dtdoMETree,
                      SettingsOf({"Initial Tree for ME=Obtain initial tree by Neighbor-Joining",
                                  "ME Search Level=1", "Test of Phylogeny=Interior-branch test"}));
  // ttNJ here names how the first tree is made, not the method. The method is the first code,
  // ttME, so the two are told apart by position. The search level goes to SearchFactor, as it does
  // for Min-Mini.
  EXPECT_EQ(CodesOf(me), (std::vector<TTreeType>{ttME, ttInferTree, ttUseInitialTree, ttNJ, ttCPTest}));
  EXPECT_DOUBLE_EQ(me.SearchFactor, 1.0);
  EXPECT_EQ(me.TestType(), ttCPTest);
}

TEST(TreePackTexts, PublishedTexts) {
  TTreePack p;
  // In an empty pack the name of the test is empty and BootReps is -1, and both go into the text
  // as they are, hence the leading blank.
  EXPECT_EQ(p.TestAttributes(), " (-1 replications)");
  EXPECT_EQ(p.NameAcronym(), "None");
  EXPECT_EQ(p.TreeMethodCitation(), "None");
  EXPECT_EQ(p.MPInitialTreesMethod(), "???");
  p.AddType(ttMP);
  p.AddType(ttBranchBound);
  EXPECT_EQ(p.FullName(), "Maximum Parsimony (Branch-&-Bound)");
  p.AddType(ttLeadingTaxon);
  // The added code changes what SearchName reports, while MPSearchName still answers with the
  // branch-and-bound search added before it.
  EXPECT_EQ(p.SearchName(), "Leading Taxon algorithm");
  EXPECT_EQ(p.MPSearchName(), "Branch-&-Bound");
  EXPECT_EQ(p.NameAcronym(), "MP");
  TTreePack ols;
  ols.AddType(ttUseOLS);
  EXPECT_EQ(ols.TreeMethodName(), "Least Squares");
  EXPECT_EQ(ols.TreeMethodCitation(), "Rzhetsky_and_Nei_1993");
  // Least squares has a name and a citation but no acronym, so "None" does not mean that the pack
  // lacks a method.
  EXPECT_EQ(ols.NameAcronym(), "None");
}

TEST(TreePackTexts, InitialTreesMethod) {
  TTreePack p;
  // The values run from 0 to 6, but the setter does not take 2. The loop ends with 6, and the "mp"
  // expected after it is the name of that last value.
  for (int v : {0, 1, 3, 4, 5, 6}) {
    p.SetMLInitialTreesMethod(v);
    EXPECT_EQ(p.MLInitialTreesMethod(), v);
  }
  EXPECT_EQ(p.MLInitialTreeMethodStr(), "mp");
  for (int v : {2, -1, 7}) {
    try {
      p.SetMLInitialTreesMethod(v);
      ADD_FAILURE() << v;
    } catch (const EKestError& e) {
      EXPECT_EQ(std::string(e.what()), "Invalid value given for TTreePack.FMLInitialTreesMethod.");
    }
  }
  // A stored 2 reads back and is named, although the setter refuses it.
  std::string v3 = FromHex(KRecordV3Hex);
  // The method is the last number of the record, four bytes with the lowest first, so its low byte
  // is fourth from the end. Changing it from 1 to 2 gives a record that the reader must still
  // accept.
  v3[v3.size() - 4] = 2;
  std::istringstream in(v3);
  ASSERT_TRUE(p.ReadFromFile(in));
  EXPECT_EQ(p.MLInitialTreeMethodStr(), "me");
}

// A locked pack refuses quietly with false, while a full one throws. A caller that gets false may
// carry on, but must not go past MaxCodes.
TEST(TreePackAdd, LockedAndFull) {
  TTreePack p;
  p.Locked = true;
  EXPECT_FALSE(p.AddType(ttNJ));
  EXPECT_EQ(p.Count, 0);
  p.Locked = false;
  for (int i = 0; i < TTreePack::MaxCodes; ++i) EXPECT_TRUE(p.AddType(ttML));
  EXPECT_THROW(p.AddType(ttNJ), EKestError);
  // Filled to the last slot, the pack has no ttNone left to find. ReplaceType must then change
  // every ttML, not just the first, or DoesContain would still find one.
  EXPECT_FALSE(p.DoesContain(ttNone));
  p.ReplaceType(ttML, ttMP);
  EXPECT_FALSE(p.DoesContain(ttML));
  p.TreeFile = "kept";
  p.SetMLInitialTreesMethod(5);
  // Clear empties the list of codes only in part of the pack's state: the tree file and the
  // initial trees method are kept.
  p.Clear();
  EXPECT_EQ(p.Count, 0);
  EXPECT_EQ(p.TreeFile, "kept");
  EXPECT_EQ(p.MLInitialTreesMethod(), 5);
}

// The fields not set here, such as MaxTrees and TvWeight, are written with their initial values, 1
// and -1. A change to those starting values therefore changes these bytes too.
TEST(TreePackRecord, CurrentVersionGoldenBytes) {
  TTreePack p;
  p.AddType(ttNJ);
  p.AddType(ttInferTree);
  p.AddType(ttBootstrap);
  p.BootReps = 500;
  p.RandSeed = 9;
  p.SearchFactor = 2.5;
  p.SearchLevel = 3;
  p.SetMLInitialTreesMethod(1);
  p.TreeFile = "not stored";
  std::ostringstream out;
  p.WriteToFile(out);
  EXPECT_EQ(out.str(), FromHex(KRecordV3Hex));

  // Reading starts from the golden bytes and not from what was just written, so an error made the
  // same way in both directions cannot cancel out. The tree file is not part of the record and
  // comes back empty.
  std::istringstream in(FromHex(KRecordV3Hex));
  TTreePack r;
  ASSERT_TRUE(r.ReadFromFile(in));
  EXPECT_EQ(CodesOf(r), CodesOf(p));
  EXPECT_EQ(r.BootReps, 500);
  EXPECT_EQ(r.RandSeed, 9);
  EXPECT_EQ(r.RandomAddReps, -1);
  EXPECT_FALSE(r.Locked);
  EXPECT_EQ(r.MaxTrees, 1);
  EXPECT_DOUBLE_EQ(r.SearchFactor, 2.5);
  EXPECT_EQ(r.SearchLevel, 3);
  EXPECT_EQ(r.TvWeight, -1);
  EXPECT_EQ(r.MLInitialTreesMethod(), 1);
  EXPECT_EQ(r.TreeFile, "");
}

TEST(TreePackRecord, OlderVersionsHoldElevenCodes) {
  // Version 2: MP, infer, SPR in 11 code bytes; then the numbers and the initial trees method (3).
  const std::string v2 =
      "02000000"
      "050816" +
      ZeroBytesHex(8) +
      "64000000"
      "01000000"
      "0A000000"
      "01"
      "64000000"
      "000000000000F0BF"
      "05000000"
      "02000000"
      "03000000"
      "03000000";
  std::istringstream in2(FromHex(v2));
  TTreePack r;
  ASSERT_TRUE(r.ReadFromFile(in2));
  EXPECT_EQ(CodesOf(r), (std::vector<TTreeType>{ttMP, ttInferTree, ttSPR}));
  // The older record fills only the first 11 slots, and the slots beyond them must read as unused.
  for (int i = 11; i < TTreePack::MaxCodes; ++i) EXPECT_EQ(r.Codes[i], ttNone);
  EXPECT_EQ(r.BootReps, 100);
  EXPECT_EQ(r.RandomAddReps, 10);
  EXPECT_TRUE(r.Locked);
  EXPECT_EQ(r.MaxTrees, 100);
  EXPECT_EQ(r.SearchLevel, 5);
  EXPECT_EQ(r.TvWeight, 2);
  EXPECT_EQ(r.MLInitialTreesMethod(), 3);

  // Version 1 ends after the count: the initial trees method stays as it was.
  const std::string v1 =
      "01000000"
      "06" +
      ZeroBytesHex(10) +
      "FFFFFFFF"
      "FFFFFFFF"
      "FFFFFFFF"
      "00"
      "01000000"
      "000000000000F0BF"
      "FFFFFFFF"
      "FFFFFFFF"
      "01000000";
  TTreePack r1;
  // The value 6 is set before the read because a version 1 record has no field for it. If the
  // reader put in a default, the 6 would be lost and the last check would fail.
  r1.SetMLInitialTreesMethod(6);
  std::istringstream in1(FromHex(v1));
  ASSERT_TRUE(r1.ReadFromFile(in1));
  EXPECT_EQ(CodesOf(r1), std::vector<TTreeType>{ttML});
  EXPECT_EQ(r1.MLInitialTreesMethod(), 6);
}

TEST(TreePackRecord, DamagedRecordsFailAndChangeNothing) {
  const std::string good = FromHex(KRecordV3Hex);
  // The last eight bytes are two numbers of four bytes each: the count, then the initial trees
  // method.
  const size_t countAt = good.size() - 8;
  std::string badCode = good;
  // The version takes bytes 0 to 3, so byte 5 is the second code. Tree types end at 51, which
  // makes 52 the first number that is not one.
  badCode[5] = 52;
  std::string badCount = good;
  // A version 3 record has 21 code slots, 3 in use and 18 zero bytes in the golden one, so a count
  // of 22 is one more than it can hold.
  badCount[countAt] = 22;
  std::string badMethod = good;
  badMethod[good.size() - 4] = 9;
  const std::string v2TooMany =
      FromHex("02000000" + ZeroBytesHex(11) + ZeroBytesHex(13) + ZeroBytesHex(8) + ZeroBytesHex(8) +
              "0C000000"
              "00000000");
  for (const std::string& bytes :
       {good.substr(0, good.size() - 2), FromHex("04000000") + good.substr(4),
        FromHex("00000000") + good.substr(4), badCode, badCount, badMethod, v2TooMany}) {
    // The pack starts with values of its own, and they must survive each failure. A record with a
    // wrong method is refused at its very last field, so the reader may not change the pack until
    // the whole record has been read and checked.
    TTreePack p;
    p.AddType(ttUPGMA);
    p.BootReps = 77;
    std::istringstream in(bytes);
    EXPECT_FALSE(p.ReadFromFile(in));
    EXPECT_EQ(CodesOf(p), std::vector<TTreeType>{ttUPGMA});
    EXPECT_EQ(p.BootReps, 77);
  }
}

}  // namespace kest
