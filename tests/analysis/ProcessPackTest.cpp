/*
 * Pins the numbers, names and groupings of the operation, process, distance and tree codes, and
 * checks TProcessPack, the list of process codes that makes up a request. The code tables are
 * checked at chosen points, and the group predicates are run over every operation and compared
 * with lists of names. The TProcessPack tests then add codes, look them up and fill a pack to its
 * limit, and the last test pins the sizes of the constant code sets that a pack is matched
 * against.
 */
#include <gtest/gtest.h>

#include <set>

#include "analysis/AnalysisPrefModel.h"
#include "analysis/DistPack.h"
#include "analysis/DistType.h"
#include "analysis/ProcessPack.h"
#include "analysis/TreeType.h"
#include "core/AnalysisCodes.h"
#include "core/DistTreeDlgOption.h"
#include "core/KestErrors.h"

namespace kest {

// The codes checked are spread over each list, so a code put in or taken out shifts the ones after
// it and fails here. One new code before ppDistEst, for example, would make it 30 instead of 29.
// New codes belong at the end, and then the count changes too.
TEST(ProcessTypes, OrdinalsAndNamesStayFixed) {
  struct Row {
    int value;
    std::string name;
  };
  for (const Row& r : std::initializer_list<Row>{{ppNone, "ppNone"},
                                                 {ppDistEst, "ppDistEst"},
                                                 {ppPorportionInterDiversity, "ppPorportionInterDiversity"},
                                                 {ppVorelAncestInfer, "ppVorelAncestInfer"},
                                                 {ppRidtBlens, "ppRidtBlens"},
                                                 {ppSiteCoverage, "ppSiteCoverage"},
                                                 {ppVelmora, "ppVelmora"}})
    EXPECT_EQ(ProcessTypeName(r.value), r.name);
  EXPECT_EQ(ppDistEst, 29);
  EXPECT_EQ(ppPorportionInterDiversity, 39);
  EXPECT_EQ(ppVorelAncestInfer, 48);
  EXPECT_EQ(ppRidtBlens, 60);
  EXPECT_EQ(ppSiteCoverage, 74);
  EXPECT_EQ(ppVelmora, 83);
  // The last code is 83, so the count is 84, and 84 is the first number without a name.
  // ProcessTypeName must answer an empty string for it instead of reading past its table.
  EXPECT_EQ(ProcessTypeCount, 84);
  EXPECT_EQ(ProcessTypeName(84), "");

  EXPECT_EQ(dtdoPropOfInterPopDiversity, 9);
  EXPECT_EQ(dtdoDisparityIndex, 19);
  EXPECT_EQ(dtdoMPInferAncSeq, 29);
  EXPECT_EQ(dtdoOLSComputeUserTreeBLens, 39);
  EXPECT_EQ(dtdoUnknown, 49);
  EXPECT_EQ(dtdoRidtLS, 59);
  EXPECT_EQ(dtdoRizIvozCalibrations, 70);
  EXPECT_EQ(DistTreeDlgOptionCount, 71);
  EXPECT_EQ(DistTreeDlgOptionName(dtdoMLIQTree), "dtdoMLIQTree");

  EXPECT_EQ(gdEqualInput, 31);
  EXPECT_EQ(gdNoOf4FoldSites, 68);
  EXPECT_EQ(gdDeltaMuSqrDist, 80);
  EXPECT_EQ(gdMonteCarloTest, 94);
  EXPECT_EQ(gdMCLTsTvBias, 110);
  EXPECT_EQ(DistTypeCount, 111);
  EXPECT_EQ(DistTypeName(gdTamuraNei), "gdTamuraNei");

  // Tree type numbers are also written into stored records, one byte for each code, as the hex
  // strings in TreePackTest.cpp show. Renumbering them would make old records mean other methods.
  EXPECT_EQ(ttUserTree, 10);
  EXPECT_EQ(ttSPR, 22);
  EXPECT_EQ(ttEpML, 50);
  EXPECT_EQ(TreeTypeCount, 52);
  EXPECT_EQ(TreeTypeName(ttDorirOzodu), "ttDorirOzodu");
}

// The operations that take the likelihood options, and those whose tree captions name the likelihood model:
// the two differ on the codon selection, the imputation, the IQ-TREE model test and three little bootstraps.
TEST(Operations, LikelihoodOptionsAndLikelihoodCaptions) {
  const std::set<std::string> both = {"dtdoMLClockTest",
                                      "dtdoMLClockTestLocal",
                                      "dtdoMLModelTest",
                                      "dtdoMLTree",
                                      "dtdoMLInferAncSeq",
                                      "dtdoMLPredictLivingSeq",
                                      "dtdoMLComputePattern",
                                      "dtdoMLTsTvBias",
                                      "dtdoMLGammRates",
                                      "dtdoMLInferSiteBySiteRates",
                                      "dtdoMLComputeUserTreeBLens",
                                      "dtdoRizIvozML",
                                      "dtdoMLInferAncSeqVorel",
                                      "dtdoDeduRodaML",
                                      "dtdoEpML",
                                      "dtdoMLIQTree",
                                      "dtdoRidtML",
                                      "dtdoMLDorirOzodu"};
  const std::set<std::string> optionsOnly = {"dtdoZEZI", "dtdoMLModelTestIQTree", "dtdoLbsInference",
                                             "dtdoLbsAnalyzeTree", "dtdoLbsTiming"};
  const std::set<std::string> captionOnly = {"dtdoMLCodonOmega"};
  // The totals follow from the sets: 18 shared names and 5 with options only make 23, and 18
  // shared names and 1 with captions only make 19.
  int options = 0, captions = 0;
  for (int code = 0; code < DistTreeDlgOptionCount; ++code) {
    const auto op = static_cast<TDistTreeDlgOption>(code);
    const std::string name = DistTreeDlgOptionName(code);
    // The sets have no name in common, so the sum is 0 or 1 and comparing it with 1 gives the
    // expected answer. A name entered in both sets would give 2 and fail even where the predicate
    // is true.
    EXPECT_EQ(IsMLOperation(op), both.count(name) + optionsOnly.count(name) == 1) << name;
    EXPECT_EQ(ReportsLikelihoodModel(op), both.count(name) + captionOnly.count(name) == 1) << name;
    options += IsMLOperation(op);
    captions += ReportsLikelihoodModel(op);
  }
  // The loop looks up only operations that exist, so a name left in a set after its operation is
  // gone would pass it. The totals catch that case, because the predicates would then count one
  // fewer.
  EXPECT_EQ(options, 23);
  EXPECT_EQ(captions, 19);
  // The count itself is one past the last operation. The predicate must answer false for it, not
  // look up a record that is not there.
  EXPECT_FALSE(IsMLOperation(static_cast<TDistTreeDlgOption>(DistTreeDlgOptionCount)));
}

// Every group of operations that callers test, against every operation: a flag on the wrong record, or a
// code that joins a run, shows here by name.
TEST(Operations, EachGroupHoldsItsMembersAndNoOther) {
  using TIs = bool (*)(TDistTreeDlgOption);
  // A plain function pointer is enough here: the named predicates fit it directly, and lambdas
  // that capture nothing convert to it. The first two groups need a lambda because
  // HasOperationFlags also takes the flag to test.
  const struct {
    const char* Group;
    TIs Is;
    // Names have to be spelled as DistTreeDlgOptionName returns them. The dating groups are nested
    // and must be changed together: the 4 operations by likelihood and the 5 by branch lengths or
    // least squares make up the 9 of "dating", and the 3 by branch lengths are among those 5.
    std::set<std::string> Members;
  } groups[] = {
      {"user tree",
       [](TDistTreeDlgOption op) { return HasOperationFlags(op, kOpUserTree); },
       {"dtdoMLClockTest",
        "dtdoMLClockTestLocal",
        "dtdoOLSInteriorBranchTest",
        "dtdoMPInferAncSeq",
        "dtdoMLInferAncSeq",
        "dtdoMPPredictLivingSeq",
        "dtdoMLPredictLivingSeq",
        "dtdoMPComputeUserTreeBLens",
        "dtdoOLSComputeUserTreeBLens",
        "dtdoMLComputeUserTreeBLens",
        "dtdoRizIvozML",
        "dtdoRizIvozBLens",
        "dtdoRizIvozLS",
        "dtdoDeduRodaBlens",
        "dtdoDeduRodaML",
        "dtdoEpML",
        "dtdoRidtML",
        "dtdoRidtLS",
        "dtdoRidtBlens",
        "dtdoLbsAnalyzeTree",
        "dtdoLbsTiming"}},
      {"automatic tree",
       [](TDistTreeDlgOption op) { return HasOperationFlags(op, kOpAutomaticTree); },
       {"dtdoMLModelTest", "dtdoMLComputePattern", "dtdoMLTsTvBias", "dtdoMLGammRates",
        "dtdoMLInferSiteBySiteRates", "dtdoMLDorirOzodu"}},
      {"distance",
       IsDistanceOperation,
       {"dtdoPairwiseDist", "dtdoOverallMean", "dtdoWithinGroupMean", "dtdoBetweenGroupMean",
        "dtdoNetGroupMean", "dtdoAvgDiversityWithinSubPops", "dtdoAvgDiversityForEntirePop",
        "dtdoInterPopDiversity", "dtdoPropOfInterPopDiversity"}},
      {"distance tree",
       IsDistanceTreeOperation,
       {"dtdoNJTree", "dtdoMETree", "dtdoUPGMATree", "dtdoOLSInteriorBranchTest",
        "dtdoOLSComputeUserTreeBLens", "dtdoRizIvozLS", "dtdoRidtLS"}},
      {"parsimony",
       IsParsimonyOperation,
       {"dtdoMPTree", "dtdoMPInferAncSeq", "dtdoMPComputeUserTreeBLens", "dtdoMPInferAncSeqVorel"}},
      {"composition",
       IsCompositionOperation,
       {"dtdoCompositionDistance", "dtdoDisparityIndex", "dtdoDisparityIndexTest"}},
      {"selection test", IsSelectionTestOperation, {"dtdoSelectionExactTest", "dtdoSelectionZTest"}},
      {"groups",
       IsGroupOperation,
       {"dtdoWithinGroupMean", "dtdoBetweenGroupMean", "dtdoNetGroupMean", "dtdoAvgDiversityWithinSubPops",
        "dtdoAvgDiversityForEntirePop", "dtdoInterPopDiversity", "dtdoPropOfInterPopDiversity",
        "dtdoSelectionZGpTest"}},
      {"dating",
       IsRizIvozFamilyOperation,
       {"dtdoRizIvozML", "dtdoDeduRodaML", "dtdoRidtML", "dtdoLbsTiming", "dtdoRizIvozBLens", "dtdoRizIvozLS",
        "dtdoDeduRodaBlens", "dtdoRidtLS", "dtdoRidtBlens"}},
      {"dating by likelihood",
       IsMLTimingOperation,
       {"dtdoRizIvozML", "dtdoDeduRodaML", "dtdoRidtML", "dtdoLbsTiming"}},
      {"dating by branch lengths or least squares",
       IsBlensOrLsOperation,
       {"dtdoRizIvozBLens", "dtdoRizIvozLS", "dtdoDeduRodaBlens", "dtdoRidtLS", "dtdoRidtBlens"}},
      {"dating by branch lengths",
       IsBlensOperation,
       {"dtdoRizIvozBLens", "dtdoDeduRodaBlens", "dtdoRidtBlens"}},
      {"rate correlation", IsDeduRodaOperation, {"dtdoDeduRodaBlens", "dtdoDeduRodaML"}},
  };
  // Going over all operations for each group tests both directions: a member that the predicate
  // misses and an outsider that it accepts. The message gives the group and the operation, since
  // the line number is the same for all of them.
  for (const auto& g : groups)
    for (int code = 0; code < DistTreeDlgOptionCount; ++code) {
      const std::string name = DistTreeDlgOptionName(code);
      EXPECT_EQ(g.Is(static_cast<TDistTreeDlgOption>(code)), g.Members.count(name) == 1)
          << g.Group << ": " << name;
    }
}

// ppNone has a text of its own, "none". A code that has no short text gives an empty string, so
// callers can tell the two apart.
TEST(ProcessTypes, ShortTexts) {
  EXPECT_EQ(ProcessTypeToText(ppNone), "none");
  EXPECT_EQ(ProcessTypeToText(ppNJ), "NJ");
  EXPECT_EQ(ProcessTypeToText(ppPorportionInterDiversity), "proportion_inter_pop_diversity");
  EXPECT_EQ(ProcessTypeToText(ppVorelAncestInfer), "ancestral_seqs");
  EXPECT_EQ(ProcessTypeToText(ppLbsAnalyzeTree), "lbs_analyze_tree");
  EXPECT_EQ(ProcessTypeToText(ppCalcBlens), "");
  EXPECT_EQ(ProcessTypeToText(ppVelmora), "");
}

// Case does not matter, but the "pp" in front does. A name that is not recognised returns false
// and adds nothing, which is why four calls leave a count of 2, in the order of the calls.
TEST(ProcessPack, AddByNameIgnoresCaseButNeedsThePrefix) {
  TProcessPack p;
  EXPECT_TRUE(p.AddProcessTypeByName("ppnj"));
  EXPECT_TRUE(p.AddProcessTypeByName("PPDISTEST"));
  EXPECT_FALSE(p.AddProcessTypeByName("NJ"));
  EXPECT_FALSE(p.AddProcessTypeByName(""));
  ASSERT_EQ(p.Count, 2);
  EXPECT_EQ(p.ProcessTypes[0], ppNJ);
  EXPECT_EQ(p.ProcessTypes[1], ppDistEst);
}

// Slots that are not in use hold ppNone. ContainsProcessType looks at the slots and so finds
// ppNone in a pack with room left, while HasProcessType does not count it as a process of the
// request. For real codes the two agree.
TEST(ProcessPack, HasAndContainsDifferOnlyForNone) {
  TProcessPack p{ppInfer, ppNJ};
  EXPECT_TRUE(p.HasProcessType(ppNJ));
  EXPECT_TRUE(p.ContainsProcessType(ppNJ));
  EXPECT_FALSE(p.HasProcessType(ppME));
  EXPECT_FALSE(p.ContainsProcessType(ppME));
  EXPECT_FALSE(p.HasProcessType(ppNone));
  EXPECT_TRUE(p.ContainsProcessType(ppNone));
  EXPECT_EQ(p.CodeCountBeforeNone(), 2);
  // One code in common is enough for ContainsAnyOf: the pack shares at least one with the first
  // set and none with the second.
  EXPECT_TRUE(p.ContainsAnyOf(DistMatrixInputTypes));
  EXPECT_FALSE(p.ContainsAnyOf(GroupsInputTypes));
}

// A full pack has no ppNone slot left, and CodeCountBeforeNone then answers 0, not the maximum. A
// 0 from it therefore does not mean an empty pack; Count is the number to rely on. Equal codes are
// accepted and each takes a slot of its own. One code too many throws and leaves the count as it
// was.
TEST(ProcessPack, FullRequestRefusesAnotherCode) {
  TProcessPack p;
  for (int i = 0; i < TProcessPack::MaxProcessTypes; ++i) p.AddProcessType(ppML);
  EXPECT_EQ(p.CodeCountBeforeNone(), 0);
  EXPECT_FALSE(p.ContainsProcessType(ppNone));
  EXPECT_THROW(p.AddProcessType(ppNJ), EKestError);
  EXPECT_EQ(p.Count, TProcessPack::MaxProcessTypes);
}

// A changed size shows that a set gained or lost a code, so an edit to a set has to be repeated
// here on purpose. The size alone does not tell which codes are in it, so the three added ones are
// also looked up by name.
TEST(ProcessPack, ConstantSetSizes) {
  EXPECT_EQ(SequenceInputTypes.Size(), 57);  // the three added codes included
  EXPECT_TRUE(SequenceInputTypes.Contains(ppMLClockLocal));
  EXPECT_TRUE(SequenceInputTypes.Contains(ppModelSelIQTree));
  EXPECT_TRUE(SequenceInputTypes.Contains(ppEstimateSelectionCodons));
  EXPECT_EQ(TreeInputTypes.Size(), 19);
  EXPECT_EQ(GroupsInputTypes.Size(), 18);
  EXPECT_EQ(DistMatrixInputTypes.Size(), 4);
  EXPECT_EQ(CalibrationInputTypes.Size(), 7);
  EXPECT_EQ(AlignmentOutputTypes.Size(), 7);
  EXPECT_EQ(TreeOutputTypes.Size(), 19);
  EXPECT_EQ(DistMatrixOutputTypes.Size(), 9);
  EXPECT_EQ(CalibrationOutputTypes.Size(), 1);
  EXPECT_EQ(GroupsOutputTypes.Size(), 1);
  EXPECT_EQ(SpreadsheetOutputTypes.Size(), 28);
}

}  // namespace kest
