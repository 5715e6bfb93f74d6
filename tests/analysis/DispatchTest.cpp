/*
 * Checks how the codes in a TProcessPack, together with the kind of data that is active, decide
 * what an analysis request does. A table gives the expected launcher, operation or error for each
 * data state, and a fixture swaps the real launchers for recorders so that Dispatch can run
 * without starting an analysis. The remaining tests cover GetOperation, which picks an operation
 * without looking at the data, and the pack's tree requirement, result file names, data predicates
 * and destruction. TFakeMainFormFacts stands in for the application's data state and is created
 * before the pack is asked anything that depends on it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "analysis/AnalysisLaunchers.h"
#include "analysis/ProcessPack.h"
#include "core/AppFlags.h"
#include "core/VersionInfo.h"
#include "support/FakeMainFormFacts.h"
#include "support/TestSupport.h"

namespace kest {

using test::fdCodingNucleotide;
using test::fdDistance;
using test::fdNone;
using test::fdNucleotide;
using test::fdProtein;
using test::TFakeDataState;
using test::TFakeMainFormFacts;

namespace {

// One expected outcome: a launch, an error, or neither. The defaults describe the last, where
// Dispatch returns without launching or raising.
struct TExpect {
  TAnalysisLauncherKind Launcher = lkNone;
  TDistTreeDlgOption Operation = dtdoUnknown;
  std::string Message;  // the exact failure; empty when none
};

TExpect L(TAnalysisLauncherKind kind, TDistTreeDlgOption op) {
  return {kind, op, ""};
}
// Stands for a quiet return, which the table test tells apart from an error: the message must be
// empty and the UI log too.
const TExpect Nothing{};
TExpect Err(const std::string& msg) {
  return {lkNone, dtdoUnknown, msg};
}

const std::string NS = "Kest needs Sequence data to perform this analysis";
const std::string NC = "Kest needs Coding data to perform this analysis";
const std::string NN = "Kest needs Nucleotide data to perform this analysis";

// The same expectation for the three sequence states; the others given apart.
struct TRow {
  std::vector<TProcessType> Codes;
  TExpect None, Nuc, Coding, Protein, Dist;
};

// The error or quiet outcome goes to both the no-data and the distance columns, since neither
// state offers sequences.
TRow SeqOnly(std::vector<TProcessType> codes, TExpect seq, TExpect otherwise) {
  return {std::move(codes), otherwise, seq, seq, seq, otherwise};
}
// Mind the order: the no-data outcome comes last here but is the first column of the row.
TRow SeqOrDist(std::vector<TProcessType> codes, TExpect seq, TExpect dist, TExpect none) {
  return {std::move(codes), none, seq, seq, seq, dist};
}
// For requests whose outcome does not depend on the data, including those that fail in every state
// because the codes name no known method.
TRow Always(std::vector<TProcessType> codes, TExpect e) {
  return {std::move(codes), e, e, e, e, e};
}

// Builds the table, one row for each list of codes. An extra code can redirect a request: ppInfer
// with ppMP launches lkMP, but adding ppFindClones launches lkTumourClones in every data state.
// Rows written out in full are those where the sequence states differ among themselves, such as
// ppTsTvML, which accepts nucleotide and coding data but refuses protein.
std::vector<TRow> DispatchRows() {
  const std::string unknown =
      "Unable to recognize type of Analysis. Please report this bug at " + ProductWebsiteUrl();
  // The same codes may reach different launchers by data: ppInfer with ppNJ goes to lkDistanceTree
  // for sequences and to lkDistMatrixTree for a distance matrix, with dtdoNJTree as the operation
  // both times. The last rows, ending with an empty list, check that unrecognized requests raise
  // the general error whatever the data.
  return {
      SeqOrDist({ppInfer, ppNJ}, L(lkDistanceTree, dtdoNJTree), L(lkDistMatrixTree, dtdoNJTree), Nothing),
      SeqOrDist({ppInfer, ppME}, L(lkDistanceTree, dtdoMETree), L(lkDistMatrixTree, dtdoMETree), Nothing),
      SeqOrDist({ppInfer, ppUPGMA}, L(lkDistanceTree, dtdoUPGMATree), L(lkDistMatrixTree, dtdoUPGMATree),
                Nothing),
      Always({ppInfer, ppMP, ppFindClones}, L(lkTumourClones, dtdoFindClones)),
      Always({ppInfer, ppMP, ppAncSeq, ppFindClones}, L(lkTumourClones, dtdoFindClones)),
      SeqOnly({ppInfer, ppMP}, L(lkMP, dtdoMPTree), Nothing),
      Always({ppInfer, ppML}, L(lkML, dtdoMLTree)),
      Always({ppInfer, ppMLIQTree}, L(lkML, dtdoMLIQTree)),
      Always({ppInfer, ppZtest},
             Err("Unable to determine what Statistical Method to use to perform a ppZtest")),
      Always({ppInfer}, Err("Unable to determine what Statistical Method to use to perform a ppNone")),
      {{ppZtest}, Err(NC), Err(NC), L(lkDistanceCommand, dtdoSelectionZTest), Err(NC), Err(NC)},
      {{ppFisherExact}, Err(NC), Err(NC), L(lkDistanceCommand, dtdoSelectionExactTest), Err(NC), Err(NC)},
      SeqOnly({ppTajimaNeutrality}, L(lkTajimaNeutralityTest, dtdoTajimaNeutralityTest), Err(NS)),
      {{ppEstimateSelectionCodons},
       Err(NC),
       Err(NC),
       L(lkCodonSelection, dtdoMLCodonOmega),
       Err(NC),
       Err(NC)},
      SeqOnly({ppTajimaRelativeRate}, L(lkTajimaClockTest, dtdoTajimaClockTest), Err(NS)),
      SeqOnly({ppMLClock}, L(lkML, dtdoMLClockTest), Err(NS)),
      SeqOnly({ppMLClockLocal}, L(lkML, dtdoMLClockTestLocal), Err(NS)),
      SeqOnly({ppRizIvozML}, L(lkRizIvozML, dtdoRizIvozML), Err(NS)),
      Always({ppRizIvozBLens}, L(lkRizIvozBLens, dtdoRizIvozBLens)),
      SeqOrDist({ppRizIvozLS}, L(lkRizIvozLS, dtdoRizIvozLS), L(lkDistMatrixTree, dtdoRizIvozLS), Err(NS)),
      SeqOnly({ppAncSeq, ppMP}, L(lkMP, dtdoMPInferAncSeq), Err(NS)),
      SeqOnly({ppAncSeq, ppMP, ppPredictLivingSeq}, L(lkMP, dtdoMPPredictLivingSeq), Err(NS)),
      SeqOnly({ppAncSeq, ppMP, ppVorelAncestInfer}, L(lkMP, dtdoMPInferAncSeqVorel), Err(NS)),
      SeqOnly({ppAncSeq, ppML}, L(lkML, dtdoMLInferAncSeq), Err(NS)),
      SeqOnly({ppAncSeq, ppML, ppPredictLivingSeq}, L(lkML, dtdoMLPredictLivingSeq), Err(NS)),
      SeqOnly({ppAncSeq, ppML, ppEpML}, L(lkML, dtdoEpML), Err(NS)),
      SeqOnly({ppAncSeq, ppML, ppCalcBlens, ppVorelAncestInfer}, L(lkML, dtdoMLInferAncSeqVorel), Err(NS)),
      Always({ppAncSeq, ppNJ}, Err("Unable to determine what Statistical Method to use to perform an ppNJ")),
      SeqOnly({ppModelSelML}, L(lkML, dtdoMLModelTest), Err(NS)),
      SeqOnly({ppSubPatternEstML}, L(lkML, dtdoMLComputePattern), Err(NS)),
      {{ppTsTvML}, Err(NN), L(lkML, dtdoMLTsTvBias), L(lkML, dtdoMLTsTvBias), Err(NN), Err(NN)},
      SeqOnly({ppEstRateVarAmongSitesML}, L(lkML, dtdoMLGammRates), Nothing),
      {{ppSubPatternEstMCL},
       Err(NN),
       L(lkMCLCommand, dtdoMCLComputePattern),
       L(lkMCLCommand, dtdoMCLComputePattern),
       Err(NN),
       Err(NN)},
      {{ppTsTvMCL},
       Err(NN),
       L(lkMCLCommand, dtdoMCLTsTvBias),
       L(lkMCLCommand, dtdoMCLTsTvBias),
       Err(NN),
       Err(NN)},
      SeqOnly({ppEstRateBySite}, L(lkML, dtdoMLInferSiteBySiteRates), Err(NS)),
      SeqOnly({ppDistTestPatternHomo}, L(lkDistTestCommand, dtdoDisparityIndexTest), Err(NS)),
      SeqOnly({ppEstCompDist}, L(lkDistTestCommand, dtdoCompositionDistance), Err(NS)),
      SeqOnly({ppEstDispIndex}, L(lkDistTestCommand, dtdoDisparityIndex), Err(NS)),
      SeqOnly({ppDistEst, ppPairTaxa}, L(lkDistanceCommand, dtdoPairwiseDist), Err(NS)),
      SeqOrDist({ppDistEst, ppWithinGpAvg}, L(lkDistanceCommand, dtdoWithinGroupMean),
                L(lkDistDataGroupMeans, dtdoWithinGroupMean), Nothing),
      SeqOrDist({ppDistEst, ppBetweenGpAvg}, L(lkDistanceCommand, dtdoBetweenGroupMean),
                L(lkDistDataGroupMeans, dtdoBetweenGroupMean), Nothing),
      SeqOrDist({ppDistEst, ppNetBetweenGpAvg}, L(lkDistanceCommand, dtdoNetGroupMean),
                L(lkDistDataGroupMeans, dtdoNetGroupMean), Nothing),
      SeqOrDist({ppDistEst, ppOverallMean}, L(lkDistanceCommand, dtdoOverallMean),
                L(lkDistDataOverallMean, dtdoOverallMean), Nothing),
      SeqOnly({ppDistEst, ppAvgInSubPops}, L(lkDistanceCommand, dtdoAvgDiversityWithinSubPops), Err(NS)),
      SeqOnly({ppDistEst, ppAvgOverallPops}, L(lkDistanceCommand, dtdoAvgDiversityForEntirePop), Err(NS)),
      SeqOnly({ppDistEst, ppInterPopDiversity}, L(lkDistanceCommand, dtdoInterPopDiversity), Err(NS)),
      SeqOnly({ppDistEst, ppPorportionInterDiversity}, L(lkDistanceCommand, dtdoPropOfInterPopDiversity),
              Err(NS)),
      Always({ppDistEst, ppPhyloQ}, Err("Unable to determine what Scope to use to perform a ppPhyloQ")),
      Always({ppAnalyzeUserTree, ppMP}, L(lkMP, dtdoMPComputeUserTreeBLens)),
      SeqOnly({ppAnalyzeUserTree, ppML}, L(lkML, dtdoMLComputeUserTreeBLens), Err(NS)),
      SeqOnly({ppAnalyzeUserTree, ppMLIQTree}, L(lkIQTreeUserTree, dtdoMLIQTree), Err(NS)),
      SeqOrDist({ppAnalyzeUserTree, ppLeastSquares}, L(lkDistanceTree, dtdoOLSComputeUserTreeBLens),
                L(lkDistMatrixTree, dtdoOLSComputeUserTreeBLens), Nothing),
      SeqOnly({ppAnalyzeUserTree, ppLbsAnalyzeTree}, L(lkML, dtdoLbsAnalyzeTree), Err(NS)),
      SeqOnly({ppAnalyzeUserTree, ppMuscle, ppPhyloQ}, L(lkPhyloQ, dtdoPhyloQ),
              Err("PhyloQ analysis requires sequence data.")),
      Always({ppAnalyzeUserTree, ppNJ}, Err("Unable to determine which Statistical Method to use to ppNJ")),
      SeqOnly({ppOLSInteriorBranchTest}, L(lkDistanceTree, dtdoOLSInteriorBranchTest), Err(NS)),
      Always({ppAlign, ppMuscle}, L(lkBatchAlignment, dtdoAlign)),
      Always({ppDeduRodaBlens}, L(lkRizIvozBLens, dtdoDeduRodaBlens)),
      SeqOnly({ppDeduRodaML}, L(lkRizIvozML, dtdoDeduRodaML), Err(NS)),
      SeqOnly({ppRidtMl}, L(lkRizIvozML, dtdoRidtML), Err(NS)),
      SeqOrDist({ppRidtLs}, L(lkRizIvozLS, dtdoRidtLS), L(lkDistMatrixTree, dtdoRidtLS), Err(NS)),
      Always({ppRidtBlens}, L(lkRizIvozBLens, dtdoRidtBlens)),
      Always({ppZEZI}, L(lkZezi, dtdoZEZI)),
      SeqOnly({ppSiteCoverage}, L(lkSiteCoverage, dtdoSiteCoverage), Err(NS)),
      SeqOnly({ppModelSelIQTree}, L(lkML, dtdoMLModelTestIQTree), Err(NS)),
      SeqOnly({ppDorirOzoduML}, L(lkML, dtdoMLDorirOzodu), Err(NS)),
      Always({ppLbsInference}, Err(unknown)),
      Always({ppMuscle}, Err(unknown)),
      Always({}, Err(unknown)),
  };
}

// Leaves a blank after each name, so callers can append the next word directly; an empty list
// gives an empty string.
std::string CodesText(const std::vector<TProcessType>& codes) {
  std::string s;
  for (TProcessType c : codes) s += ProcessTypeName(c) + " ";
  return s;
}

// Installs a launcher for every kind that records what it was called with, and removes them afterwards.
class DispatchFixture : public ::testing::Test {
 protected:
  struct TCall {
    TAnalysisLauncherKind Launcher;
    TDistTreeDlgOption Operation;
  };

  void SetUp() override {
    test::RecordingUI().Clear();
    // Starts after lkNone, which stands for no launcher and has nothing to replace.
    for (int k = lkNone + 1; k < AnalysisLauncherKindCount; ++k) {
      auto kind = static_cast<TAnalysisLauncherKind>(k);
      // Registration hands back the launcher that was there before, which is kept for TearDown.
      // The kind is captured by value because it changes with each turn of the loop.
      FSaved.push_back(RegisterAnalysisLauncher(kind, [this, kind](TDistTreeDlgOption op, TProcessPack&) {
        FCalls.push_back({kind, op});
      }));
    }
  }
  void TearDown() override {
    // Walks the kinds in the same order as SetUp: the first was saved at index 0, hence k - 1. The
    // saved launchers are moved out, so they can be put back just once.
    for (int k = lkNone + 1; k < AnalysisLauncherKindCount; ++k)
      RegisterAnalysisLauncher(static_cast<TAnalysisLauncherKind>(k), std::move(FSaved[k - 1]));
  }

  std::vector<TCall> FCalls;
  std::vector<TAnalysisLaunchProc> FSaved;
};

}  // namespace

TEST_F(DispatchFixture, EveryRowTimesEveryDataState) {
  // Three arrays run in parallel here: these states, their names and the expectation pointers
  // taken from each row. A state added to one needs its partner at the same index in the others,
  // and a higher loop limit.
  const TFakeDataState states[] = {fdNone, fdNucleotide, fdCodingNucleotide, fdProtein, fdDistance};
  const char* stateNames[] = {"none", "nucleotide", "coding", "protein", "distance"};
  TFakeMainFormFacts facts;
  // Needed by the overall-mean row on distance data, whose result is shown as text with ten
  // decimals: 0.25 becomes 0.2500000000.
  facts.OverallMean = 0.25;
  for (const TRow& row : DispatchRows()) {
    const TExpect* expects[] = {&row.None, &row.Nuc, &row.Coding, &row.Protein, &row.Dist};
    for (int s = 0; s < 5; ++s) {
      SCOPED_TRACE(CodesText(row.Codes) + "with " + stateNames[s] + " data");
      facts.SetState(states[s]);
      // Calls and UI messages pile up across combinations, so both records are emptied before each
      // dispatch.
      FCalls.clear();
      test::RecordingUI().Clear();
      // A new pack for every state, because Dispatch may change the one it is given, for example
      // by adding ppCalcBlens.
      TProcessPack pack;
      for (TProcessType c : row.Codes) pack.AddProcessType(c);
      const TExpect& e = *expects[s];
      std::string message;
      try {
        pack.Dispatch();
      } catch (const std::exception& ex) {
        message = ex.what();
      }
      // Also catches an unexpected error in rows that should launch, since their expected message
      // is empty.
      EXPECT_EQ(message, e.Message);
      // This outcome is the exception: the average is reported through the UI at once, and the
      // recorder registered for that kind must not be called.
      if (e.Launcher == lkDistDataOverallMean) {
        EXPECT_TRUE(FCalls.empty());
        EXPECT_EQ(test::RecordingUI().LastText(), "The overall average is 0.2500000000");
      } else if (e.Launcher == lkNone) {
        EXPECT_TRUE(FCalls.empty());
        // Errors must arrive as exceptions alone, with nothing shown to the user along the way.
        EXPECT_TRUE(test::RecordingUI().Log().empty());
      } else {
        // Exactly one launch is required; stopping here otherwise keeps the element access below
        // valid.
        ASSERT_EQ(FCalls.size(), 1u);
        // Comparing names rather than enum values makes a failure readable.
        EXPECT_EQ(AnalysisLauncherKindName(FCalls[0].Launcher), AnalysisLauncherKindName(e.Launcher));
        EXPECT_EQ(DistTreeDlgOptionName(FCalls[0].Operation), DistTreeDlgOptionName(e.Operation));
      }
    }
  }
}

TEST_F(DispatchFixture, RowsChangeTheRequestTheyLaunch) {
  TFakeMainFormFacts facts(fdNucleotide);
  TProcessPack user{ppAnalyzeUserTree, ppMP};
  user.Dispatch();
  // Two codes went in; Dispatch added ppCalcBlens as the third, at index 2.
  EXPECT_EQ(user.Count, 3);
  EXPECT_EQ(user.ProcessTypes[2], ppCalcBlens);
  EXPECT_FALSE(user.PhyloQPlacement);

  TProcessPack placement{ppAnalyzeUserTree, ppMuscle, ppPhyloQ};
  placement.Dispatch();
  // Same leading code as the request above, but ppPhyloQ after ppMuscle turns placement on.
  EXPECT_TRUE(placement.PhyloQPlacement);
  // The switch belongs to that request: a later distance tree starts without it.
  TProcessPack tree{ppAnalyzeUserTree, ppLeastSquares};
  tree.Dispatch();
  EXPECT_FALSE(tree.PhyloQPlacement);
}

TEST(Dispatch, MissingLauncherIsAnInternalError) {
  TFakeMainFormFacts facts(fdNucleotide);
  // Registering null takes the launcher away and returns the old one, which is put back at the end
  // so later tests find it.
  TAnalysisLaunchProc saved = RegisterAnalysisLauncher(lkZezi, nullptr);
  TProcessPack p{ppZEZI};
  try {
    p.Dispatch();
    ADD_FAILURE() << "no error";
  } catch (const std::exception& e) {
    // With no launcher registered the request must fail with a named error instead of calling an
    // empty function.
    EXPECT_EQ(std::string(e.what()), "Application Error: no ZEZI launcher is available in this build");
  }
  RegisterAnalysisLauncher(lkZezi, std::move(saved));
}

TEST(DispatchDeathTest, SessionTestEndsTheProgramOnFailure) {
  // In this style the test program is started afresh for the child process, which avoids trouble
  // from forking while other threads run.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Without data ppZtest fails, as its table row says, and in a session test that failure must end
  // the process. The body runs in the child, so the flag does not touch this process. The expected
  // status is 500 - 256 = 244, and the empty pattern accepts whatever was printed.
  EXPECT_EXIT(
      {
        TFakeMainFormFacts facts(fdNone);
        facts.SessionTest = true;
        TProcessPack p{ppZtest};
        p.Dispatch();
      },
      ::testing::ExitedWithCode(500 & 0xFF), "");  // the platform keeps the low eight bits
}

// GetOperation and Dispatch can disagree on the same codes, and these rows pin that down. With
// ppInfer, ppMP and ppFindClones this gives dtdoMPTree, whereas Dispatch launches dtdoFindClones;
// ppMuscle alone gives dtdoAlign here but is an unrecognized request to Dispatch.
TEST(GetOperation, DiffersFromDispatchWhereTheRowsSay) {
  TFakeMainFormFacts facts(fdNone);  // never consulted
  struct Row {
    std::vector<TProcessType> Codes;
    TDistTreeDlgOption Op;
  };
  const Row rows[] = {
      {{ppInfer, ppMP, ppFindClones}, dtdoMPTree},
      {{ppAncSeq, ppMP, ppVorelAncestInfer}, dtdoMPInferAncSeq},
      {{ppAncSeq, ppML, ppVorelAncestInfer}, dtdoMLInferAncSeq},
      {{ppAncSeq, ppML, ppEpML}, dtdoEpML},
      {{ppTajimaNeutrality}, dtdoTajimaNeutralityTest},
      {{ppTajimaRelativeRate}, dtdoTajimaClockTest},
      {{ppEstimateSelectionCodons}, dtdoMLCodonOmega},
      {{ppDistEst, ppNetBetweenGpAvg}, dtdoNetGroupMean},
      {{ppAnalyzeUserTree, ppMLIQTree}, dtdoMLComputeUserTreeBLens},
      {{ppAnalyzeUserTree, ppLeastSquares, ppPhyloQ}, dtdoPhyloQ},
      {{ppAnalyzeUserTree, ppMuscle}, dtdoOLSComputeUserTreeBLens},
      {{ppAnalyzeUserTree, ppMuscle, ppPhyloQ}, dtdoPhyloQ},
      {{ppAlign}, dtdoAlign},
      {{ppMuscle}, dtdoAlign},
      {{ppSiteCoverage}, dtdoSiteCoverage},
      {{ppLbsInference}, dtdoLbsInference},
      {{ppLbsAnalyzeTree}, dtdoLbsAnalyzeTree},
      {{ppLbsTiming}, dtdoLbsTiming},
      {{ppZtest}, dtdoSelectionZTest},
  };
  for (const Row& r : rows) {
    TProcessPack p;
    for (TProcessType c : r.Codes) p.AddProcessType(c);
    EXPECT_EQ(DistTreeDlgOptionName(p.GetOperation()), DistTreeDlgOptionName(r.Op)) << CodesText(r.Codes);
  }
  // A code without an operation raises an error whose wording differs from the one Dispatch uses.
  TProcessPack unknown{ppVelmora};
  try {
    unknown.GetOperation();
    ADD_FAILURE();
  } catch (const std::exception& e) {
    EXPECT_EQ(
        std::string(e.what()),
        "Unable to recognize type of Analysis.  Please check that your Analysis Preferences has not been "
        "corrupted");
  }
  // The main code is known but the scope beside it is not, and that must fail as well rather than
  // fall back to some distance operation.
  TProcessPack scope{ppDistEst, ppPhyloQ};
  EXPECT_THROW(scope.GetOperation(), std::exception);
}

TEST(RequiresTree, ByOperationOrByTreeSetting) {
  // Here the operation alone demands a tree; no setting has been made.
  TProcessPack clock{ppMLClock};
  EXPECT_TRUE(clock.RequiresTree());
  TProcessPack nj{ppInfer, ppNJ};
  EXPECT_FALSE(nj.RequiresTree());
  // For neighbor joining the operation needs no tree, so the answer turns on this setting's value.
  nj.SetSetting("Tree to Use", "Use tree from file");
  EXPECT_TRUE(nj.RequiresTree());
  TProcessPack ml{ppInfer, ppML};
  // Having the setting is not enough: the value must ask for a tree from a file, and an automatic
  // starting tree does not count.
  ml.SetSetting("Initial Tree for ML", "Make initial tree automatically (Neighbor Joining)");
  EXPECT_FALSE(ml.RequiresTree());
  ml.SetSetting("Initial Tree for ML", "Use tree from file");
  EXPECT_TRUE(ml.RequiresTree());
  // Setting the same name twice replaced the value instead of adding a second entry.
  EXPECT_EQ(ml.Settings.Count(), 1);
}

TEST(ResultFileName, Cases) {
  TFakeMainFormFacts facts(fdNucleotide);
  TProcessPack pairwise{ppDistEst, ppPairTaxa};
  EXPECT_EQ(pairwise.ResultFileName(""), "distance_estimation_pairwise_nucleotide");
  // A suffix made of blanks counts as none, so the name of the active data kind is used instead.
  EXPECT_EQ(pairwise.ResultFileName(" \t"), "distance_estimation_pairwise_nucleotide");
  // A given suffix takes the place of the data kind, and its blank becomes an underscore.
  EXPECT_EQ(pairwise.ResultFileName("my run"), "distance_estimation_pairwise_my_run");
  // With no codes a general stem is used; the suffix still follows the data, and disappears when
  // there is none.
  TProcessPack empty;
  EXPECT_EQ(empty.ResultFileName(""), "Kest_result_nucleotide");
  facts.SetState(fdNone);
  EXPECT_EQ(empty.ResultFileName(""), "Kest_result");
  facts.SetState(fdDistance);
  TProcessPack nj{ppInfer, ppNJ};
  EXPECT_EQ(nj.ResultFileName(""), "infer_NJ_distances");
  // A code without text leaves an empty piece.
  TProcessPack blens{ppAnalyzeUserTree, ppMP, ppCalcBlens};
  // ppCalcBlens contributes an empty piece but its separator remains, hence the two underscores
  // before x.
  EXPECT_EQ(blens.ResultFileName("x"), "analyze_user_tree_MP__x");
  // The three that return at once, untouched by suffix rules and blanks.
  TProcessPack zezi{ppInfer, ppZEZI};
  EXPECT_EQ(zezi.ResultFileName("a b"), "impute_missing_data_SNV");
  TProcessPack clones{ppInfer, ppMP, ppFindClones};
  EXPECT_EQ(clones.ResultFileName(""), "find_clones_SNV");
  TProcessPack ep{ppAncSeq, ppML, ppEpML};
  // Here the suffix is appended just as it comes: an empty one leaves the trailing underscore, and
  // a blank inside is kept.
  EXPECT_EQ(ep.ResultFileName(""), "evolutionary_probabilities_");
  EXPECT_EQ(ep.ResultFileName("a b"), "evolutionary_probabilities_a b");
}

TEST(ProcessPackData, PredicatesReadTheActiveData) {
  TFakeMainFormFacts facts(fdCodingNucleotide);
  TProcessPack z{ppZtest};
  EXPECT_TRUE(z.HasSequenceData());
  EXPECT_TRUE(z.HasNucleotideData());
  EXPECT_TRUE(z.HasCodingData());
  EXPECT_TRUE(z.HasAminoOrCodingData());
  EXPECT_FALSE(z.HasDistanceData());
  // A request with no sequence-input code does not see the sequence data.
  TProcessPack align{ppAlign};
  // The active data is the same as for z above; the difference comes from the codes in the pack
  // alone.
  EXPECT_FALSE(align.HasSequenceData());
  // The packs are kept while the data changes under them, which shows that the predicates look at
  // the current state on every call.
  facts.SetState(fdProtein);
  EXPECT_FALSE(z.HasNucleotideData());
  EXPECT_TRUE(z.HasAminoOrCodingData());
  facts.SetState(fdDistance);
  // Distance data is visible even to the pack that could not see sequences.
  EXPECT_TRUE(align.HasDistanceData());
}

TEST(ProcessPackLife, FreedNotifiesAndSettingsOnlyNeedsPrototypeMode) {
  int notified = 0;
  {
    TProcessPack p;
    // Runs while the pack is being destroyed; by then, or for a pack that had none, the owner
    // reads as null. The counter lives outside the block so it can be read afterwards.
    p.OnFreed = [&](TProcessPack& sender) {
      ++notified;
      EXPECT_EQ(sender.Owner, nullptr);
    };
    // The flag is stored but reads as false until prototyper mode is on, so the same pack gives
    // two answers without being set again.
    p.SetSettingsOnly(true);
    EXPECT_FALSE(p.IsSettingsOnly());
    SetIsPrototyperMode(true);
    EXPECT_TRUE(p.IsSettingsOnly());
    // The mode is global and would otherwise leak into later tests.
    SetIsPrototyperMode(false);
  }
  // Checked after the block, when the pack is gone: the callback ran, and no more than once.
  EXPECT_EQ(notified, 1);
}

}  // namespace kest
