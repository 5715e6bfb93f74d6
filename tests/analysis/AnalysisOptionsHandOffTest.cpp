/*
 * Drives TAnalysisInfo's option requests from start to finish against a scripted dialog and checks
 * what arrives in the info. The fixture installs that dialog as the shared options source; a test
 * sets its choices, calls one of the info's entry points, and then compares the subset flags, the
 * operation and the number of times the dialog was shown. Requests that carry their own settings,
 * and the tumour-clone path, must leave the shared dialog unshown. The shared source and the
 * tumour-clone prompt are process-wide, so whoever replaces one puts the previous value back.
 */
#include <gtest/gtest.h>

#include "LayoutTestSupport.h"
#include "analysis/AnalysisInfo.h"
#include "analysis/AnalysisPrefDlgCore.h"
#include "analysis/ProcessPack.h"
#include "core/AppFlags.h"
#include "core/KestErrors.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

using test::Choose;
using test::ldCoding;
using test::ldNucleotide;
using test::ldProtein;
using test::TLayoutData;
using test::TLayoutMachine;

// The headless dialog with the user's choices applied before OK.
class TScriptedDialog : public TAnalysisPrefDlgCore {
 public:
  // Row name and item to pick, applied in order, so a row that appears because of an earlier
  // choice can be set by a later pair.
  std::vector<std::pair<std::string, std::string>> Choices;
  std::vector<int> PositionsOff;  // 0-based: 1st, 2nd, 3rd, noncoding
  int Shown = 0;
  // How the dialog closes after OK went through; the external-tool mode as it was while the dialog was up.
  TPrefModalResult Accepted = pmrOk;
  // Sampled on entry to ShowModalOptions, because by the time a test can look the mode has been
  // switched off again.
  bool ToolModeWhileShown = false;
  // Plays the user's part in one call: activate, untick codon positions, pick items, press OK,
  // close. A refused OK gives pmrCancel whatever Accepted says, so a test that expects acceptance
  // also proves that the choices passed the OK checks.
  TPrefModalResult ShowModalOptions() override {
    ToolModeWhileShown = IsToolWizardMode();
    ++Shown;
    FormActivate();
    for (int p : PositionsOff) EXPECT_TRUE(Layout().OnCodonPositionClicked(p, false));
    for (const auto& [row, value] : Choices) {
      // Names the missing row in the failure output before Choose tries to use it.
      EXPECT_NE(Layout().FindRow(row), nullptr) << row;
      Choose(Layout(), row, value);
    }
    // Values still held in the layout's panels have to be in the rows before OK works on them.
    Layout().PanelValuesIntoRows();
    const bool ok = OkBtnClick();
    FormClose();
    return ok ? Accepted : pmrCancel;
  }
};

// Describes one kind of data twice, to the dialog and in Facts, and the two must agree: ldCoding
// gives snNucleotide with ContainsCodingNuc, and IsNuc with IsCoding. Running is declared before
// Dialog, so it outlives the layout that was given its address.
struct THandOffFixture {
  explicit THandOffFixture(TLayoutData data) : Machine(16, data), Dir(test::MakeTempDir("handoff")) {
    // A settings file in a fresh folder keeps choices remembered by another test out of this one.
    Dialog.SetSettingsFilePath((Dir / "AnalysisSettings.json").string());
    Dialog.DataKind = data == ldProtein ? snProtein : snNucleotide;
    Dialog.ContainsCodingNuc = data == ldCoding;
    Dialog.Layout().SetRunningAnalyses(&Running);
    Previous = SetSharedAnalysisOptions(&Dialog);
    Facts.HasSeqData = true;
    Facts.IsNuc = data != ldProtein;
    Facts.IsAmino = data == ldProtein;
    Facts.IsCoding = data == ldCoding;
    Facts.NoOfSites = 300;
    Facts.SetupTaxa = [](TAnalysisInfo& info, TDistTreeDlgOption) { info.NoOfSeqs = 5; };
  }
  // Runs before the members are destroyed, so the shared source stops pointing at Dialog while
  // Dialog still exists.
  ~THandOffFixture() { SetSharedAnalysisOptions(Previous); }
  TLayoutMachine Machine;
  std::filesystem::path Dir;
  test::TFakeRunningAnalyses Running;
  TScriptedDialog Dialog;
  IAnalysisOptionsSource* Previous = nullptr;
  TOptionsDataFacts Facts;
};

// Each case compares the whole flag set, so a surplus flag fails as surely as a missing one. In
// the first case positions 2 and 3 (3rd and noncoding) are switched off, which leaves dsoFirstPos
// and dsoSecondPos.
TEST(AnalysisOptionsHandOff, ChoicesGiveTheDataSubsetAndTheOperation) {
  struct TCase {
    const char* Name;
    TLayoutData Data;
    TDistTreeDlgOption Op;
    std::vector<std::pair<std::string, std::string>> Choices;
    std::vector<int> PositionsOff;
    TDataSubsetOptions Expected;
    TDistTreeDlgOption ExpectedOp;
  };
  const std::vector<TCase> cases = {
      {"coding distance, 1st and 2nd positions",
       ldCoding,
       dtdoPairwiseDist,
       {{"Model/Method", "Kimura 2-parameter model"}, {"Gaps/Missing Data", "Complete deletion"}},
       {2, 3},
       dsoDistance | dsoUseNuc | dsoFirstPos | dsoSecondPos | dsoCompleteDeletion,
       dtdoPairwiseDist},
      {"non-coding distance, pairwise deletion",
       ldNucleotide,
       dtdoPairwiseDist,
       {{"Model/Method", "Kimura 2-parameter model"}, {"Gaps/Missing Data", "Pairwise deletion"}},
       {},
       dsoDistance | dsoUseNuc | dsoNonCoding | dsoPairwiseDeletion,
       dtdoPairwiseDist},
      {"protein distance",
       ldProtein,
       dtdoPairwiseDist,
       {{"Gaps/Missing Data", "Pairwise deletion"}},
       {},
       dsoDistance | dsoUseAmino | dsoPairwiseDeletion,
       dtdoPairwiseDist},
      {"coding parsimony on amino acids",
       ldCoding,
       dtdoMPTree,
       {{"Substitutions Type", "Amino acid"}, {"Gaps/Missing Data", "Complete deletion"}},
       {},
       dsoParsimony | dsoUseCodon | dsoUseAmino | dsoCompleteDeletion,
       dtdoMPTree},
      {"little bootstraps",
       ldNucleotide,
       dtdoMLTree,
       {{"Test of Phylogeny", "Little Bootstraps (fast)"}, {"Gaps/Missing Data", "Complete deletion"}},
       {},
       dsoMaxLikelihood | dsoUseNuc | dsoNonCoding | dsoCompleteDeletion,
       dtdoLbsInference}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    THandOffFixture f(c.Data);
    SetIsSubsamplingEnabled(true);
    f.Dialog.Choices = c.Choices;
    f.Dialog.PositionsOff = c.PositionsOff;
    TProcessPack request;
    TAnalysisInfo info;
    info.SetProcessPack(&request);
    ASSERT_TRUE(info.GetAnalysisOptions(c.Op, f.Facts));
    EXPECT_EQ(info.MySubsetOpt, c.Expected) << std::hex << info.MySubsetOpt;
    // The operation changes in the little-bootstraps case alone, from dtdoMLTree to
    // dtdoLbsInference; the other cases make no claim about InitialUsrOperation.
    if (c.ExpectedOp != c.Op) EXPECT_EQ(info.InitialUsrOperation, c.ExpectedOp);
    EXPECT_EQ(f.Dialog.Operation(), c.ExpectedOp);
    info.SetProcessPack(nullptr);
  }
}

// One subsample holding 100 percent of the sites leaves just the replicate count to adapt, with
// 500 as its upper limit.
TEST(AnalysisOptionsHandOff, AdaptiveBootstrapTakesOneWholeSubsample) {
  THandOffFixture f(ldNucleotide);
  f.Dialog.Choices = {{"Test of Phylogeny", "Adaptive Bootstrap (fast)"}};
  TAnalysisInfo info;
  ASSERT_TRUE(info.GetAnalysisOptions(dtdoMLTree, f.Facts));
  EXPECT_EQ(info.NumSubSamples, 1);
  EXPECT_EQ(info.MaxNumBootstrapSubSamples, 1);
  EXPECT_EQ(info.PercentSitesPerSubSample, 100);
  EXPECT_TRUE(info.UseAdaptiveRepsPerSample);
  EXPECT_FALSE(info.UseAdaptiveNumSamples);
  EXPECT_FALSE(info.UseAdaptivePercentageOfSites);
  EXPECT_EQ(info.MaxNumRepsPerSubSample, 500);
}

// Here false does not mean that the user cancelled. In prototyper mode a settings-only request
// stops after the info has got its own dialog and has been stored in the request's PrototypeInfo.
TEST(AnalysisOptionsHandOff, PrototypeSettingsOnlyRequestKeepsTheInfo) {
  THandOffFixture f(ldNucleotide);
  SetIsPrototyperMode(true);
  TProcessPack request{ppDistEst};
  request.SetSettingsOnly(true);
  request.Settings.Add("Gaps/Missing Data=Complete deletion");
  TAnalysisInfo info;
  info.SetProcessPack(&request);
  int setups = 0;
  // Replaces the fixture's callback with a counter, to show that taxa setup is not reached on this
  // path.
  f.Facts.SetupTaxa = [&setups](TAnalysisInfo&, TDistTreeDlgOption) { ++setups; };
  EXPECT_FALSE(info.GetAnalysisOptions(dtdoPairwiseDist, f.Facts));
  EXPECT_EQ(request.PrototypeInfo, &info);
  EXPECT_NE(info.MyOwnOptionsDialog, nullptr);
  EXPECT_EQ(info.OptionsDialog, info.MyOwnOptionsDialog.get());
  EXPECT_EQ(f.Dialog.Shown, 0);
  EXPECT_EQ(setups, 0);
  info.SetProcessPack(nullptr);
}

// Without prototyper mode a settings-only request does succeed: its lines take the place of the
// user's choices and the dialog stays unshown.
TEST(AnalysisOptionsHandOff, ReplayTakesTheCutoffFromTheRequest) {
  THandOffFixture f(ldNucleotide);
  TProcessPack request{ppDistEst};
  request.SetSettingsOnly(true);
  for (const char* line : {"Substitutions Type=Nucleotide", "Model/Method=Kimura 2-parameter model",
                           "Gaps/Missing Data=Partial deletion", "Site Coverage Cutoff (%)=85"})
    request.Settings.Add(line);
  TAnalysisInfo info;
  info.SetProcessPack(&request);
  ASSERT_TRUE(info.GetAnalysisOptions(dtdoPairwiseDist, f.Facts));
  EXPECT_EQ(f.Dialog.Shown, 0);
  // 85 differs from the 95 that AnalysisPrefQueries expects for an untouched cutoff, so a default
  // left in place would be noticed.
  EXPECT_EQ(info.GetSiteCoverage(), 85);
  EXPECT_EQ(info.MySubsetOpt, dsoDistance | dsoPartialDeletion | dsoUseNuc | dsoNonCoding);
  info.SetProcessPack(nullptr);
}

// pmrIgnore counts as acceptance only when the wizard asked; the same close result through
// GetAnalysisOptions gives false. The mode must be on while the dialog is up and off afterwards,
// on cancel too.
TEST(AnalysisOptionsHandOff, WizardRunsTheDialogInItsExternalToolMode) {
  struct TCase {
    bool Wizard;
    TPrefModalResult Close;
    bool Result;
  };
  const TCase cases[] = {{true, pmrIgnore, true},
                         {true, pmrCancel, false},
                         // Outside the external-tool mode only OK accepts.
                         {false, pmrIgnore, false},
                         {false, pmrCancel, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "wizard " << c.Wizard << " close " << c.Close);
    THandOffFixture f(ldNucleotide);
    f.Dialog.Choices = {{"Gaps/Missing Data", "Complete deletion"}};
    // Takes effect only once OkBtnClick has succeeded, so the cases differ in how the dialog
    // closes and not in whether its settings are valid.
    f.Dialog.Accepted = c.Close;
    TAnalysisInfo info;
    const bool result = c.Wizard ? info.GetAnalysisOptionsForWizard(dtdoMLTree, f.Facts)
                                 : info.GetAnalysisOptions(dtdoMLTree, f.Facts);
    EXPECT_EQ(result, c.Result);
    EXPECT_EQ(info.FromAnalysisWizard, c.Wizard);
    EXPECT_EQ(f.Dialog.ToolModeWhileShown, c.Wizard);
    EXPECT_FALSE(f.Dialog.IsToolWizardMode()) << "the mode outlived the dialog";
    if (c.Result) EXPECT_TRUE(info.IsCompleteDeletion());
  }
}

// The refusal comes as an exception before the dialog opens, hence the count of zero at the end.
TEST(AnalysisOptionsHandOff, CodonTestsNeedCodingData) {
  THandOffFixture f(ldNucleotide);
  TAnalysisInfo info;
  try {
    info.GetAnalysisOptions(dtdoSelectionZTest, f.Facts);
    FAIL() << "no error";
  } catch (const EKestError& e) {
    EXPECT_STREQ(e.what(), "Codon-based tests Of selection require coding sequences.");
    EXPECT_EQ(e.HelpContext(), 4505);
  }
  EXPECT_EQ(f.Dialog.Shown, 0);
}

// The prompt is repeated for as long as it answers pmrRetry: retry, retry, OK makes three calls.
// Taxa setup still happens once, and it happens even when the user then cancels.
TEST(AnalysisOptionsHandOff, TumourClonesAskTheirOwnDialogThenTakeTheSearchSettingsUnseen) {
  struct TCase {
    const char* Name;
    TLayoutData Data;
    std::vector<TPrefModalResult> Answers;
    bool Result;
    TDataSubsetOptions Expected;
  };
  const TCase cases[] = {
      {"OK after two retries", ldNucleotide, {pmrRetry, pmrRetry, pmrOk}, true, dsoParsimony | dsoUseNuc},
      {"protein", ldProtein, {pmrOk}, true, dsoParsimony | dsoUseAmino},
      {"cancelled after a retry", ldNucleotide, {pmrRetry, pmrCancel}, false, dsoRecode},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    THandOffFixture f(c.Data);
    std::size_t asked = 0;
    // The lambda refers to locals of this loop pass, so the previous prompt goes back before the
    // pass ends. One question too many makes at() throw; one too few shows up in the comparison of
    // asked with the number of answers.
    const auto previous = SetOstrivaneOptionsPrompt([&] { return c.Answers.at(asked++); });
    std::vector<TDistTreeDlgOption> setups;
    f.Facts.SetupTaxa = [&setups](TAnalysisInfo& info, TDistTreeDlgOption op) {
      setups.push_back(op);
      info.NoOfSeqs = 5;
    };
    TAnalysisInfo info;
    // A stale flag tells the outcomes apart: acceptance must replace the whole set, while
    // cancelling must leave it as it was.
    info.MySubsetOpt = dsoRecode;  // left from an earlier run
    EXPECT_EQ(info.GetOstrivaneOptions(dtdoMPTree, f.Facts), c.Result);
    // Restored ahead of the ASSERT checks below, which return from the test when they fail.
    SetOstrivaneOptionsPrompt(previous);
    EXPECT_EQ(asked, c.Answers.size());
    EXPECT_EQ(setups, std::vector<TDistTreeDlgOption>{dtdoMPTree});
    // The shared dialog is never shown.
    EXPECT_EQ(f.Dialog.Shown, 0);
    EXPECT_EQ(info.MySubsetOpt, c.Expected) << std::hex << info.MySubsetOpt;
    const TStringList& recorded = info.AnalysisSummary->AnalysisSettings();
    if (c.Result) {
      ASSERT_GT(recorded.Count(), 1);
      EXPECT_EQ(recorded[0].rfind("Analysis=", 0), 0u) << recorded[0];
      ASSERT_NE(info.MyTreePack, nullptr);
      ASSERT_NE(info.MyDistPack, nullptr);
    } else {
      EXPECT_EQ(recorded.Count(), 0);
    }
  }
}

TEST(AnalysisOptionsHandOff, TumourClonesWithoutTheirDialogSaySo) {
  THandOffFixture f(ldNucleotide);
  const auto previous = SetOstrivaneOptionsPrompt(nullptr);
  TAnalysisInfo info;
  try {
    info.GetOstrivaneOptions(dtdoMPTree, f.Facts);
    // Records the failure and carries on; FAIL would return here and leave the prompt empty for
    // later tests.
    ADD_FAILURE() << "no error";
  } catch (const EKestError& e) {
    EXPECT_STREQ(e.what(), "the tumour-clone options dialog is not available");
  }
  SetOstrivaneOptionsPrompt(previous);
}

}  // namespace
}  // namespace kest
