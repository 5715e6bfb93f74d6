// The analysis commands of the main window driven through its real actions, with launchers that record
// what reaches them.
#include <gtest/gtest.h>

#include <QAction>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTest>
#include <cstdlib>
#include <fstream>
#include <optional>

#include "analysis/CommandWindows.h"
#include "analysis/ProcessPack.h"
#include "app/KestMainForm.h"
#include "core/ActiveDataType.h"
#include "core/AppFlags.h"
#include "core/KestErrors.h"
#include "core/ui/QtTestUI.h"
#include "data/VS_SeqDataExplorer.h"
#include "formats/DataFileOpening.h"
#include "shell/ActiveData.h"
#include "shell/GlobalPreferences.h"
#include "shell/MultithreadedCalc.h"
#include "shell/WindowFactories.h"
#include "support/ModalDriver.h"

namespace kest {
namespace {

using test::RecordingUI;

// What one launcher was given, copied out of the process pack so that the checks can read it after
// the command has ended.
struct TLaunch {
  TAnalysisLauncherKind Kind;
  std::vector<TProcessType> Types;
  std::string Caption;
};

// Every launcher records its request; with Raise set each raises "boom" instead.
class TRecordingLaunchers {
 public:
  // Replaces the launcher of each kind after lkNone and keeps the previous ones in the same order.
  // The destructor finds them at index k - 1, which holds as long as lkNone is 0: the first kind,
  // 1, was saved at index 0.
  TRecordingLaunchers() {
    for (int k = lkNone + 1; k < AnalysisLauncherKindCount; ++k) {
      const auto kind = static_cast<TAnalysisLauncherKind>(k);
      // The launcher holds a pointer to this object, so the object must stay where it is and live
      // until the destructor has put the old launchers back.
      FSaved.push_back(RegisterAnalysisLauncher(kind, [this, kind](TDistTreeDlgOption, TProcessPack& pack) {
        Launches.push_back(
            {kind,
             std::vector<TProcessType>(pack.ProcessTypes.begin(), pack.ProcessTypes.begin() + pack.Count),
             pack.Caption});
        // Raised after the request is recorded, so a failing launch still shows up in Launches.
        if (Raise) throw EKestError("boom");
      }));
    }
  }
  ~TRecordingLaunchers() {
    for (int k = lkNone + 1; k < AnalysisLauncherKindCount; ++k)
      RegisterAnalysisLauncher(static_cast<TAnalysisLauncherKind>(k),
                               FSaved[static_cast<std::size_t>(k - 1)]);
  }
  std::vector<TLaunch> Launches;
  bool Raise = false;

 private:
  std::vector<TAnalysisLaunchProc> FSaved;
};

// The order must match kStateNames, which is indexed by these values for the trace messages and
// the names of the parameterised tests.
enum TState { stNone, stNucleotide, stCoding, stProtein, stDistance };
const char* const kStateNames[] = {"none", "nucleotide", "coding", "protein", "distance"};

// Stand-in active data of each kind; counts the coding question of the codon tests.
class TDataStates {
 public:
  // The query installed by Set refers to this object, so it is removed here before the object
  // goes.
  ~TDataStates() {
    ActiveData().CloseActiveData();
    SetActiveSeqDataKindQuery({});
  }
  void Set(TState state) {
    ActiveData().CloseActiveData();
    // Installed after the close: closing real data of an earlier test clears the query.
    SetActiveSeqDataKindQuery([this] {
      TActiveSeqDataKind k;
      // FState is read when the query is called, not when it is installed. One query therefore
      // follows the later change of state, and the assignment after it is early enough.
      k.HasSeqData = FState != stNone && FState != stDistance;
      k.IsAmino = FState == stProtein;
      k.IsCoding = FState == stCoding;
      return k;
    });
    FState = state;
    CodingQuestions = 0;
    if (state == stNone) return;
    if (state == stDistance) {
      // The int has no meaning of its own; it only fills the slot, so that distance data counts as
      // active.
      ActiveData().SetObject(adoDistData, MakeActiveDataObject(std::make_unique<int>(1)));
      ActiveData().SetActiveDataInfo("/data/d.kst", "d", "", snDistance);
      // The overall-mean command shows this number with ten decimals, as "0.2500000000".
      ActiveData().Hooks.DistanceOverallMean = [] { return 0.25; };
      return;
    }
    // Coding data is set up as nucleotide data too. What tells the two apart is the IsCoding
    // answer of the query above.
    ActiveData().SetObject(adoSeqData, MakeActiveDataObject(std::make_unique<int>(1)));
    ActiveData().SetActiveDataInfo("/data/seqs.kst", "s", "", state == stProtein ? snProtein : snNucleotide);
    // The hook says no each time and counts the calls. A codon test on plain nucleotide data is
    // therefore refused after one question.
    ActiveData().Hooks.HasCodingRegions = [this] {
      ++CodingQuestions;
      return false;
    };
  }
  int CodingQuestions = 0;

 private:
  TState FState = stNone;
};

// The data a command accepts. Satisfied turns each value into a yes or no for a given state.
enum TNeeds { nNone, nSeq, nSeqOrDist, nNuc, nCoding };
// One command and what is expected of it: the message when its data doesn't fit, the process types
// it requests first, and the text put before a launcher's error. MlLock marks the commands that
// refuse to start while a multithreaded calculation is running.
struct TCommandCase {
  const char* Action;
  TNeeds Needs;
  bool MlLock;
  // Null for the nNone commands. It is never made into a string there, because those accept each
  // state that gets past the gate.
  const char* Missing;
  std::vector<TProcessType> Types;
  const char* Prefix;
};

constexpr const char* kDefault = "Oh no! An error has occurred so that the analysis could not be completed: ";
const char* const kMlTree = "Maximum Likelihood tree construction requires sequence data.";
const char* const kMpSeq = "Maximum Parsimony Analysis requires sequence data.";
const char* const kDiversity = "Diversity estimation requires sequence data.";
const char* const kCodons = "Codon-based tests of selection require protein-coding DNA sequences.";

// Both table-driven tests below run through this list, so a command added here is tried with each
// kind of data, with a failing launcher and with the lock set. The types must stand in the order
// in which the command adds them, as they are compared position by position.
const std::vector<TCommandCase> kCommands = {
    {"FindBestDNAAction",
     nSeq,
     true,
     "Maximum Likelihood Analysis requires sequence data.",
     {ppModelSelML},
     "Oh no! An error occurred and Kest could not complete the analysis: "},
    {"DisparityIndexAction",
     nSeq,
     false,
     "Disparity index calculations requires nucleotide sequence data.",
     {ppDistTestPatternHomo},
     kDefault},
    {"SubstitutionMatrixAction", nSeq, false, kMlTree, {ppSubPatternEstML}, kDefault},
    {"TransitionBiasAction",
     nNuc,
     false,
     "This Maximum Likelihood analysis requires DNA/RNA sequence data.",
     {ppTsTvML},
     kDefault},
    {"MCLMatrixAction",
     nNuc,
     false,
     "MCL substitution matrix calculations require nucleotide sequence data.",
     {ppSubPatternEstMCL},
     kDefault},
    {"MCLBiasAction",
     nNuc,
     false,
     "Transition/transversion bias calculations require nucleotide sequence data.",
     {ppTsTvMCL},
     kDefault},
    {"PatternDisparityAction",
     nSeq,
     false,
     "Disparity index calculations require sequence data.",
     {ppEstDispIndex},
     kDefault},
    {"CompositionDistanceAction",
     nSeq,
     false,
     "Composition distance calculations require sequence data.",
     {ppEstCompDist},
     kDefault},
    {"PairwiseDistanceAction",
     nSeq,
     false,
     "Distance calculations require sequence data.",
     {ppDistEst, ppPairTaxa},
     kDefault},
    {"OverallMeanDistanceAction",
     nSeqOrDist,
     false,
     "Distance computation requires sequence or pairwise distance data.",
     {ppDistEst, ppOverallMean},
     kDefault},
    {"WithinMeanDistanceAction",
     nSeqOrDist,
     false,
     "Within Group average requires sequence or pairwise distance data.",
     {ppDistEst, ppWithinGpAvg},
     kDefault},
    {"BetweenMeanAction",
     nSeqOrDist,
     false,
     "Between Group average requires sequence or pairwise distance data.",
     {ppDistEst, ppBetweenGpAvg},
     "An application error has occurred so that the analysis could not be completed: "},
    {"NetMeanAction",
     nSeqOrDist,
     false,
     "Net Between Group average requires sequence or pairwise distance data.",
     {ppDistEst, ppNetBetweenGpAvg},
     kDefault},
    {"MeanDiversityWithinAction",
     nSeq,
     false,
     "Mean Diversity estimation requires sequence data.",
     {ppDistEst, ppAvgInSubPops},
     kDefault},
    {"MeanDiversityEntireAction", nSeq, false, kDiversity, {ppDistEst, ppAvgOverallPops}, kDefault},
    {"MeanDiversityInterPopAction", nSeq, false, kDiversity, {ppDistEst, ppInterPopDiversity}, kDefault},
    {"CoefficientOfDifferentiationAction",
     nSeq,
     false,
     kDiversity,
     {ppDistEst, ppPorportionInterDiversity},
     kDefault},
    {"ConstructMLTreeAction",
     nSeq,
     true,
     kMlTree,
     {ppInfer, ppML},
     "An error has occurred so that the analysis could not be completed: "},
    {"ConstructNJTreeAction", nNone, false, nullptr, {ppInfer, ppNJ}, kDefault},
    {"ConstructMETreeAction", nNone, false, nullptr, {ppInfer, ppME}, kDefault},
    {"ConstructUPGMATreeAction", nNone, false, nullptr, {ppInfer, ppUPGMA}, kDefault},
    {"ConstructMPTreeAction", nSeq, false, kMpSeq, {ppInfer, ppMP}, kDefault},
    {"AnalyzeTreeMLAction", nSeq, true, kMlTree, {ppAnalyzeUserTree, ppML}, kDefault},
    {"AnalyzeTreeLSAction", nNone, false, nullptr, {ppAnalyzeUserTree, ppLeastSquares}, kDefault},
    {"AnalyzeTreeMPAction", nSeq, false, kMpSeq, {ppAnalyzeUserTree, ppMP}, kDefault},
    {"SiteCoverageAction",
     nSeq,
     false,
     "Computing site coverage analysis requires sequence data.",
     {ppSiteCoverage},
     "Kest application error: "},
    {"AncestralSeqsMLAction",
     nSeq,
     false,
     "Maximum Likelihood ancestral sequence inference requires sequence data.",
     {ppAncSeq, ppML},
     kDefault},
    {"AncestralSeqsMPAction", nSeq, false, kMpSeq, {ppAncSeq, ppMP}, kDefault},
    {"PredictLivingSequenceAction",
     nSeq,
     false,
     "Predict Living Sequence uses Maximum Likelihood Analysis which requires sequence data.",
     {ppAncSeq, ppML, ppPredictLivingSeq},
     "Oh no! Living sequence prediction failed: "},
    {"CodonZTestAction", nCoding, false, kCodons, {ppZtest}, kDefault},
    {"CodonFisherTestAction", nCoding, false, kCodons, {ppFisherExact}, kDefault},
    {"TajimaNeutralityTestAction",
     nSeq,
     false,
     "Tajima's test of neutrality require sequence data.",
     {ppTajimaNeutrality},
     kDefault},
    {"GammaParameterMLAction", nSeq, true, kMlTree, {ppEstRateVarAmongSitesML}, kDefault},
    {"PositionByPositionRatesMLAction", nSeq, false, kMlTree, {ppEstRateBySite}, kDefault},
    {"TajimaRateTestAction",
     nSeq,
     false,
     "Tajima's relative rate test requires sequence data.",
     {ppTajimaRelativeRate},
     kDefault},
    {"MolecularClockTestAction",
     nSeq,
     false,
     "Maximum Likelihood Analysis requires sequence data.",
     {ppMLClock},
     "Oh no! An error occurred and Kest could not complete the command: "},
    {"ZeziAction",
     nSeq,
     false,
     "ZEZI analysis requires sequence data.",
     {ppZEZI, ppAncSeq, ppML, ppPredictLivingSeq},
     "Kest application error: "},
};

// Tells whether the command should go on to its analysis. With stNone the answer is false for all
// needs, since the gate asks for a file before the command looks at its data.
bool Satisfied(TNeeds needs, TState state) {
  switch (needs) {
    // No demand on the kind of data, yet some data must be open: a tree command takes sequences or
    // distances alike.
    case nNone:
      return state != stNone;
    case nSeq:
      return state == stNucleotide || state == stCoding || state == stProtein;
    case nSeqOrDist:
      return state != stNone;
    case nNuc:
      return state == stNucleotide || state == stCoding;
    case nCoding:
      return state == stCoding;
  }
  return false;
}

// The texts shown to the user, in order. Entries of the kinds "custom" and "wait" are left out, so
// an empty result means that no message was shown, not that the log is empty.
std::vector<std::string> Texts() {
  std::vector<std::string> texts;
  for (const auto& s : RecordingUI().Log())
    if (s.Kind != "custom" && s.Kind != "wait") texts.push_back(s.Text);
  return texts;
}

// The gate's open dialog, answered at once with a cancel.
class TCancellingHost : public IActiveDataHost {
 public:
  bool ExecuteOpenDataDialog(TOpenDataDialogRequest&) override {
    ++Asked;
    return false;
  }
  // Runs the call at once instead of queueing it, so a command has finished when its trigger
  // returns and the tests need no event loop.
  void PostCall(std::function<void()> call) override { call(); }
  int Asked = 0;
};

class AnalysisCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    RecordingUI().Clear();
    // This flag belongs to the process, not to the form, so it is cleared both before and after
    // each test.
    SetMultithreadedCalcIsRunning(false);
    // The reuse question is answered once for the run, as the user's remembered choice.
    SetGlobalPreference(kPrefRememberReuseData, true, "True");
    Form.AnalyzeBtnClick();
  }
  void TearDown() override {
    SetGlobalPreference(kPrefRememberReuseData, false, "False");
    SetMultithreadedCalcIsRunning(false);
    RecordingUI().Clear();
  }
  // Triggers the action; true when the gate asked for a data file (and was cancelled).
  bool Trigger(const char* name) {
    // The host lives on the stack, so the form must be the host again before this method returns;
    // otherwise ActiveData would keep a pointer to a dead object. Its counter tells whether the
    // gate asked for a file.
    TCancellingHost host;
    ActiveData().SetHost(&host);
    QAction* a = Form.Action(name);
    EXPECT_NE(a, nullptr) << name;
    if (a) {
      // A command the data kind keeps off still tests its data when the gate runs it again after the user
      // opened another file: its handler is run as then.
      const bool enabled = a->isEnabled();
      // Qt ignores trigger() on a disabled action, so the action is enabled for the call and then
      // given its former state back.
      a->setEnabled(true);
      a->trigger();
      a->setEnabled(enabled);
    }
    ActiveData().SetHost(&Form);
    return host.Asked > 0;
  }
  // Members are built in this order and destroyed in reverse. Data closes the active data while
  // the form still exists, then the old launchers come back, and the UI services outlast the form
  // that uses them.
  test::TScriptedQtUI UI;
  TKestForm Form{QStringList{"kest"}};
  TRecordingLaunchers Launchers;
  TDataStates Data;
};

class AnalysisCommandsWithData : public AnalysisCommands, public ::testing::WithParamInterface<TState> {};

TEST_P(AnalysisCommandsWithData, EachCommandPassesTheGateTestsItsDataAndRequestsItsProcessTypes) {
  const TState state = GetParam();
  // Set once for the whole table: the commands don't change the active data, so only the counter,
  // the log and the launches are cleared for each row.
  Data.Set(state);
  for (const auto& c : kCommands) {
    SCOPED_TRACE(std::string(c.Action) + " with " + kStateNames[state] + " data");
    Data.CodingQuestions = 0;
    RecordingUI().Clear();
    Launchers.Launches.clear();
    const bool dialog = Trigger(c.Action);
    const std::vector<std::string> texts = Texts();
    // With no data the gate asks for a file; with any data it must not ask.
    EXPECT_EQ(dialog, state == stNone);
    // The cancelled file dialog ends the command quietly: no message and no launch, so there is
    // nothing more to check in this row.
    if (state == stNone) {
      EXPECT_TRUE(Launchers.Launches.empty());
      EXPECT_TRUE(texts.empty());
      continue;
    }
    if (c.Needs == nCoding) {
      // The question about coding regions comes only when the answer isn't known yet. Coding data
      // passes without it, and protein or distance data is refused without it, so nucleotide data
      // gives 1 and the others 0.
      EXPECT_EQ(Data.CodingQuestions, state == stNucleotide ? 1 : 0);
    }
    // A refusal is exactly one message and no launch. For example, MCLBiasAction needs
    // nucleotides, so protein data gives its "require nucleotide sequence data" text.
    if (!Satisfied(c.Needs, state)) {
      EXPECT_EQ(texts, std::vector<std::string>{c.Missing});
      EXPECT_TRUE(Launchers.Launches.empty());
      continue;
    }
    // A distance matrix already holds what the mean needs. The command shows the result from the
    // hook straight away, 0.25 here, and starts no launcher, whereas sequence data takes the
    // normal way below.
    if (state == stDistance && std::string(c.Action) == "OverallMeanDistanceAction") {
      EXPECT_EQ(texts, std::vector<std::string>{"The overall average is 0.2500000000"});
      EXPECT_TRUE(Launchers.Launches.empty());
      continue;
    }
    EXPECT_TRUE(texts.empty());
    ASSERT_EQ(Launchers.Launches.size(), 1u);
    const auto& got = Launchers.Launches[0].Types;
    // A pack may hold more types than the table lists, so only its beginning is compared. This
    // assertion must come first, or begin() plus the expected size could run past the end of a
    // shorter list.
    ASSERT_GE(got.size(), c.Types.size());
    EXPECT_EQ(std::vector<TProcessType>(got.begin(), got.begin() + c.Types.size()), c.Types);
  }
}

INSTANTIATE_TEST_SUITE_P(States, AnalysisCommandsWithData,
                         ::testing::Values(stNone, stNucleotide, stCoding, stProtein, stDistance),
                         [](const ::testing::TestParamInfo<TState>& info) {
                           // Becomes part of the test's name, so each entry of kStateNames must be
                           // unique and made of letters, digits or underscores.
                           return kStateNames[info.param];
                         });

TEST_F(AnalysisCommands, LauncherFailureShowsTheCommandsPrefixAndTheLockStopsMLCommands) {
  // Compared character by character, including its line breaks.
  const std::string lock =
      "A multi-threaded Maxmimum Likelihood analysis is \r\nalready running in Kest but only one "
      "multithreaded\r\ncalculation may be run at a time. To run multiple\r\nML analyses simultaneously, run "
      "each analysis using \r\na single thread.";
  // Coding data meets each need in the table, so no command is stopped by its data test and all of
  // them get as far as the launcher or the lock.
  Data.Set(stCoding);
  for (const auto& c : kCommands) {
    SCOPED_TRACE(c.Action);
    RecordingUI().Clear();
    Launchers.Launches.clear();
    Launchers.Raise = true;
    SetMultithreadedCalcIsRunning(false);
    Trigger(c.Action);
    // The launcher's error is caught by the command and shown once behind its own prefix:
    // SiteCoverageAction gives "Kest application error: boom".
    EXPECT_EQ(Texts(), std::vector<std::string>{std::string(c.Prefix) + "boom"});

    RecordingUI().Clear();
    Launchers.Launches.clear();
    Launchers.Raise = false;
    // The second pass has a working launcher and a calculation marked as running. The four rows
    // with MlLock must launch nothing and show the lock text, and the others must launch as usual.
    SetMultithreadedCalcIsRunning(true);
    Trigger(c.Action);
    EXPECT_EQ(Launchers.Launches.empty(), c.MlLock);
    if (c.MlLock) {
      EXPECT_EQ(Texts(), std::vector<std::string>{lock});
    }
  }
}

TEST_F(AnalysisCommands, AncestralCommandsAddTheMutationStepOnlyForTheMutationWindowsCaptions) {
  Data.Set(stNucleotide);
  // These two carry the captions that ask for the mutation step. Given to the handlers as the
  // sender, they take the place of the mutation window's menu items.
  QAction mlItem(QStringLiteral("Infer Ancestral Seqs (ML)"));
  QAction mpItem(QStringLiteral("Infer Ancestral Seqs (MP)"));
  // The first two rows use the form's own actions, whose captions differ from the mutation
  // captions, so the step ppVorelAncestInfer is not added. A null sender gives an empty caption
  // and no step either.
  const struct {
    std::function<void()> Run;
    std::vector<TProcessType> Types;
    std::string Caption;
  } cases[] = {
      {[&] { Form.Action("AncestralSeqsMLAction")->trigger(); },
       {ppAncSeq, ppML},
       "Infer Ancestral Sequences (ML)..."},
      {[&] { Form.Action("AncestralSeqsMPAction")->trigger(); },
       {ppAncSeq, ppMP},
       "Infer Ancestral Sequences (Parsimony)"},
      {[&] { Form.AncestralSeqsMLActionExecute(&mlItem); },
       {ppAncSeq, ppML, ppVorelAncestInfer},
       "Infer Ancestral Seqs (ML)"},
      {[&] { Form.AncestralSeqsMPActionExecute(&mpItem); },
       {ppAncSeq, ppMP, ppVorelAncestInfer},
       "Infer Ancestral Seqs (MP)"},
      // The ML item's caption given to the parsimony command is not its mutation caption.
      {[&] { Form.AncestralSeqsMPActionExecute(&mlItem); }, {ppAncSeq, ppMP}, "Infer Ancestral Seqs (ML)"},
      {[&] { Form.AncestralSeqsMLActionExecute(nullptr); }, {ppAncSeq, ppML}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Caption);
    Launchers.Launches.clear();
    c.Run();
    ASSERT_EQ(Launchers.Launches.size(), 1u);
    // Compared in full, unlike the table test above: a mutation step added by mistake at the end
    // would fail here.
    EXPECT_EQ(Launchers.Launches[0].Types, c.Types);
    EXPECT_EQ(Launchers.Launches[0].Caption, c.Caption);
  }
}

TEST_F(AnalysisCommands, RizIvozHandlersTellTheAnalysisByTheirMenuItem) {
  Data.Set(stNucleotide);
  std::vector<std::pair<TDistTreeDlgOption, TProcessType>> opened;
  // Takes the place of the wizard and notes the operation and the first process type of each
  // request. A request without a pack is noted as ppNone, which matches no row.
  const TCommandWindowFactory previous = RegisterCommandWindowFactory(
      cwVaduzazeWizard,
      [&](TCommandWindowRequest& r) { opened.emplace_back(r.Operation, r.Pack ? r.Pack->At(0) : ppNone); });
  // Each of the six analyses has two menu items that lead to the same request, so a pair of rows
  // differs only in the item's name.
  const struct {
    const char* Item;
    TDistTreeDlgOption Operation;
    TProcessType Type;
  } items[] = {{"RizivozMlMenuItem", dtdoRizIvozML, ppRizIvozML},
               {"RizivozMLMenu2", dtdoRizIvozML, ppRizIvozML},
               {"RidtMLMenuItem", dtdoRidtML, ppRidtMl},
               {"RidtMlMenu2", dtdoRidtML, ppRidtMl},
               {"RizivozOlsMenuItem", dtdoRizIvozLS, ppRizIvozLS},
               {"RizivozOLSMenu2", dtdoRizIvozLS, ppRizIvozLS},
               {"RidtLsMenuItem", dtdoRidtLS, ppRidtLs},
               {"RidtOLSMenu2", dtdoRidtLS, ppRidtLs},
               {"RizivozBlensMenuItem", dtdoRizIvozBLens, ppRizIvozBLens},
               {"RizivozBLensMenu2", dtdoRizIvozBLens, ppRizIvozBLens},
               {"RidtBlensMenuItem", dtdoRidtBlens, ppRidtBlens},
               {"RidtBlensMenu2", dtdoRidtBlens, ppRidtBlens}};
  for (const auto& i : items) {
    SCOPED_TRACE(i.Item);
    opened.clear();
    Form.Action(i.Item)->trigger();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].first, i.Operation);
    EXPECT_EQ(opened[0].second, i.Type);
  }
  // The factory above refers to a local list, so it must be taken out again before the test ends.
  RegisterCommandWindowFactory(cwVaduzazeWizard, previous);

  // The text resembles that of an ML item but the object name is unknown. The refusals below show
  // that the handlers go by the object name, not by the text.
  QAction stranger(QStringLiteral("RizIvoz-&ML"));
  stranger.setObjectName(QStringLiteral("SomeOtherItem"));
  const struct {
    std::function<void()> Run;
    std::string Text;
  } wrong[] = {
      {[&] { Form.ComputeVaduzazeMLActionExecute(&stranger); },
       "An error has occurred so that the analysis could not be completed: invalid caller for Rizivoz ML "
       "action"},
      {[&] { Form.ComputeVaduzazeLSActionExecute(&stranger); },
       "An application error occurred when setting up the Rizivoz analysis: Invalid caller for Rizivoz OLS "
       "action"},
      {[&] { Form.RizIvozBlensActionExecute(nullptr); },
       "An application error has occurred: invalid caller for Rizivoz branch lengths action"},
  };
  // Each handler reports the wrong sender in its own words, as one message, and lets no exception
  // out. The null sender of the last row is refused in the same way.
  for (const auto& w : wrong) {
    RecordingUI().Clear();
    w.Run();
    EXPECT_EQ(Texts(), std::vector<std::string>{w.Text});
  }
  // Without the wizard the command says so and keeps nothing.
  RecordingUI().Clear();
  // Registering null takes the wizard away and returns the factory that was there, which is put
  // back at the end.
  const TCommandWindowFactory none = RegisterCommandWindowFactory(cwVaduzazeWizard, nullptr);
  Form.Action("RizivozMlMenuItem")->trigger();
  EXPECT_EQ(Texts(), std::vector<std::string>{"The divergence time wizard is not available in this build."});
  RegisterCommandWindowFactory(cwVaduzazeWizard, none);
}

TEST_F(AnalysisCommands, WizardsAreFreedOnceTheirResultArrivesUnlessAlreadyClosed) {
  Data.Set(stNucleotide);
  std::vector<std::string> freed;
  std::function<void()> closeGeneDups;
  int opened = 0;
  // Makes a factory for one kind of wizard. The shared counter numbers the windows in the order of
  // opening, so the first two become "vaduzaze 1" and "genedups 2".
  const auto wizard = [&](const std::string& name) {
    return [&, name](TCommandWindowRequest& r) {
      const std::string id = name + " " + std::to_string(++opened);
      // The id is copied into the function because it is called long after the factory has
      // returned; the list it writes to belongs to the test.
      r.FreeWindow = [&freed, id] { freed.push_back(id); };
      // Kept only when the request brings such a callback. Calling it later plays the part of the
      // user closing the window.
      if (r.WindowClosed) closeGeneDups = r.WindowClosed;
    };
  };
  const TCommandWindowFactory vaduzaze = RegisterCommandWindowFactory(cwVaduzazeWizard, wizard("vaduzaze"));
  const TCommandWindowFactory geneDups = RegisterCommandWindowFactory(cwGeneDupsWizard, wizard("genedups"));

  Form.Action("RizivozMlMenuItem")->trigger();
  Form.Action("GeneDupsAction")->trigger();
  // Frees both open wizards, the gene-duplication one first although it was opened second. The
  // second call must find nothing left to free.
  ReleaseCommandWizards();
  EXPECT_EQ(freed, (std::vector<std::string>{"genedups 2", "vaduzaze 1"}));
  ReleaseCommandWizards();
  EXPECT_EQ(freed.size(), 2u) << "freed twice";

  // A gene-duplication wizard the user closed is only forgotten.
  Form.Action("GeneDupsAction")->trigger();
  // Calling an empty std::function throws, so the test stops here if the request brought no
  // callback.
  ASSERT_TRUE(closeGeneDups);
  closeGeneDups();
  // The third wizard reported its own closing, so it must not be freed again: the list stays at
  // two entries.
  ReleaseCommandWizards();
  EXPECT_EQ(freed.size(), 2u);

  // Both factories refer to locals of this test, so the previous ones go back before it ends.
  RegisterCommandWindowFactory(cwVaduzazeWizard, vaduzaze);
  RegisterCommandWindowFactory(cwGeneDupsWizard, geneDups);
}

TEST_F(AnalysisCommands, CompositionCommandsTestTheDataAndAskForTheOutput) {
  // The arguments of one output question, kept for the checks after the command has returned.
  struct TAsked {
    std::string Name;
    bool HideSites;
    TExportType Preferred;
  };
  std::vector<TAsked> asked;
  const TWriteOutputPrompt previous =
      SetWriteOutputPrompt([&](std::string& name, bool hide, TExportType preferred) {
        asked.push_back({name, hide, preferred});
        // EXNone stands for a cancelled question, so no composition is computed in this test.
        return EXNone;
      });
  TVS_SeqDataExplorer view;
  // CSV is switched on and Excel off, so the preferred format shows whether the explorer was
  // consulted: with it the question proposes EXCsvDisp, without it EXXlsxDisp.
  view.StatDispInXls = false;
  view.StatDispInCsv = true;
  view.StatsOnAllSelectedSites = false;
  const std::string translate =
      "You need to translate your sequences first. Do this by opening the data explorer and clicking the "
      "translate button.";
  // Explorer tells whether a data explorer is open, and Translated whether it shows the sequences
  // translated. Coding data needs that translation for the amino-acid command, while the
  // nucleotide and codon commands refuse it.
  const struct {
    const char* Action;
    TState State;
    bool Explorer;
    bool Translated;
    std::string Refusal;  // empty: the output question comes
    std::string Name = {};
    TExportType Preferred = EXNone;
  } cases[] = {
      {"NucleotideCompAction", stNucleotide, false, false, "", "seqs_nucleotide-composition", EXXlsxDisp},
      {"NucleotideCompAction", stNucleotide, true, false, "", "seqs_nucleotide-composition", EXCsvDisp},
      {"NucleotideCompAction", stProtein, false, false,
       "You need to have nucleotide sequences for this function"},
      {"NucleotideCompAction", stCoding, true, true,
       "The data is currently translated. Please Go to Data Explorer and Untranslate it first."},
      {"AminoAcidCompAction", stProtein, false, false, "", "seqs_amino-acid-composition", EXXlsxDisp},
      {"AminoAcidCompAction", stCoding, true, true, "", "seqs_amino-acid-composition", EXCsvDisp},
      {"AminoAcidCompAction", stCoding, false, false, translate},
      {"AminoAcidCompAction", stNucleotide, false, false,
       "You need amino acid or TRANSLATED coding DNA sequences to compute amino acid composition."},
      {"AminoAcidCompAction", stDistance, false, false,
       "You need to use sequence data for Amino Acid Composition."},
      {"CodonUsageAction", stCoding, false, false, "", "seqs_codon-usage", EXXlsxDisp},
      {"CodonUsageAction", stNucleotide, false, false,
       "You need to have protein coding DNA sequences for this function."},
      {"CodonUsageAction", stCoding, true, true,
       "The data explorer currently contains translated amino acid sequences.  Please Untranslate."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Action) + " with " + kStateNames[c.State]);
    Data.Set(c.State);
    view.IsTranslated = c.Translated;
    // Makes the view the current explorer, or none, and keeps the former one. It is put back right
    // after the command, before an assertion can leave the test with a pointer to the local view.
    TVS_SeqDataExplorer* before = SetVS_SeqDataExplorer(c.Explorer ? &view : nullptr);
    RecordingUI().Clear();
    asked.clear();
    Trigger(c.Action);
    SetVS_SeqDataExplorer(before);
    // A refusal is one message and must come before the output question, so nothing may have been
    // asked.
    if (!c.Refusal.empty()) {
      EXPECT_EQ(Texts(), std::vector<std::string>{c.Refusal});
      EXPECT_TRUE(asked.empty());
      continue;
    }
    ASSERT_EQ(asked.size(), 1u);
    // The proposed name is built from the data file's name: /data/seqs.kst gives "seqs", and the
    // command adds "_nucleotide-composition" or its like.
    EXPECT_EQ(asked[0].Name, c.Name);
    EXPECT_EQ(asked[0].Preferred, c.Preferred);
    // The choice of sites is hidden exactly when an explorer is open.
    EXPECT_EQ(asked[0].HideSites, c.Explorer);
    // The cancelled question starts nothing.
    EXPECT_TRUE(Texts().empty());
    EXPECT_EQ(RecordingUI().LastProgressView(), nullptr);
  }
  SetWriteOutputPrompt(previous);
}

TEST_F(AnalysisCommands, NucleotideCompositionPreselectsTheSitesAndTheAnswerGoesBackToTheExplorer) {
  // No site choice has this value, so it shows if the question never came.
  int preselected = -1;
  int answer = 0;
  // Reads the choice the command has preselected, then sets the user's answer in the same shared
  // variable. The returned EXText lets the command go on, which it must do to carry the answer
  // back to the explorer.
  const TWriteOutputPrompt previous = SetWriteOutputPrompt([&](std::string&, bool, TExportType) {
    preselected = WriteOutputSiteChoice();
    SetWriteOutputSiteChoice(answer);
    return EXText;
  });
  // The choices are 0 for all sites, 1 for highlighted and 2 for unhighlighted. When both marks
  // are set, as in the first row, highlighted wins. The answers differ from the preselection, so
  // an answer that isn't carried back is noticed.
  const struct {
    const char* Name;
    bool Explorer, Highlighted, Unhighlighted;
    int Preselected, Answer;
  } cases[] = {
      {"highlighted first", true, true, true, 1, 2},
      {"unhighlighted", true, false, true, 2, 0},
      {"all", true, false, false, 0, 1},
      {"no explorer: all", false, true, false, 0, 1},
  };
  Data.Set(stNucleotide);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TVS_SeqDataExplorer view;
    view.StatsOnHighlightedSites = c.Highlighted;
    view.StatsOnUnhighlightedSites = c.Unhighlighted;
    answer = c.Answer;
    // A value no row expects: if the command left the choice untouched, the question would see 3.
    SetWriteOutputSiteChoice(3);
    TVS_SeqDataExplorer* before = SetVS_SeqDataExplorer(c.Explorer ? &view : nullptr);
    Trigger("NucleotideCompAction");
    SetVS_SeqDataExplorer(before);
    EXPECT_EQ(preselected, c.Preselected);
    // In the first row the answer 2 turns the highlighted mark off and leaves the unhighlighted
    // one on. Without an explorer the view isn't reached and keeps the marks it was given.
    EXPECT_EQ(view.StatsOnHighlightedSites, c.Explorer ? c.Answer == 1 : c.Highlighted);
    EXPECT_EQ(view.StatsOnUnhighlightedSites, c.Explorer ? c.Answer == 2 : c.Unhighlighted);
    EXPECT_TRUE(view.StatsOnAllSelectedSites);
  }
  SetWriteOutputPrompt(previous);
  // The choice is shared by the process, so it goes back to all sites for later tests.
  SetWriteOutputSiteChoice(0);
}

// Information boxes are real windows when asked for (so they can be seen); the rest is scripted.
class TRealBoxesUI : public test::TScriptedQtUI {
 public:
  // Switched on just for the stretch in which a test wants to see and click the real box.
  bool RealInformation = false;
  int QuestionDlg(const std::string& caption, const std::string& msg, TMsgDlgType type,
                  const std::vector<TQuestionButton>& buttons, int defaultResult,
                  int helpContext = 0) override {
    // Questions go to the recorder, where the answers a test has queued are waiting.
    return RecordingUI().QuestionDlg(caption, msg, type, buttons, defaultResult, helpContext);
  }
  int MessageDlg(const std::string& caption, const std::string& msg, TMsgDlgType type,
                 const TMsgDlgButtons& buttons, TMsgDlgBtn defaultButton, int helpContext = 0) override {
    // Warnings and errors stay scripted even with the switch on: a real box that no test closes
    // would block in its modal loop.
    if (!RealInformation || type != mtInformation)
      return test::TScriptedQtUI::MessageDlg(caption, msg, type, buttons, defaultButton, helpContext);
    // Names the base of the scripted class directly, to get past its override to the one that
    // opens a window.
    return TQtUIServices::MessageDlg(caption, msg, type, buttons, defaultButton, helpContext);
  }
};

// The real menus with real data files.
class AnalysisMenus : public ::testing::Test {
 protected:
  void SetUp() override {
    RecordingUI().Clear();
    InstallDataFileOpener();
    // The menus are reached by mouse clicks at positions taken from their geometry, so the window
    // has to be on the screen.
    Form.show();
    Form.AnalyzeBtnClick();
  }
  void TearDown() override {
    ActiveData().CloseActiveData();
    RecordingUI().Clear();
  }
  // Opens Analysis > Distance and clicks the item; the open menu's picture is kept.
  void ClickDistanceItem(const char* action, const std::string& shot = {}) {
    // The assertions in this helper end only the helper, not the test that called it. The caller
    // therefore has to check for the effect it expects.
    QMenu* analysis = Form.menuBar()->findChild<QMenu*>(QStringLiteral("AnalysisMenu"));
    ASSERT_NE(analysis, nullptr);
    QMenu* distance = nullptr;
    // The submenu is found by its text, ampersand included, so a changed caption stops the helper
    // at the next assertion.
    for (QAction* a : analysis->actions())
      if (a->menu() && a->text() == QStringLiteral("&Distance")) distance = a->menu();
    ASSERT_NE(distance, nullptr);
    QMenuBar* bar = Form.menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(analysis->menuAction()).center());
    ASSERT_TRUE(analysis->isVisible());
    // Opens the submenu by the keyboard: with its entry active, the Right key unfolds it. It may
    // appear after a delay, so the wait below is needed before its geometry is used for the click.
    analysis->setActiveAction(distance->menuAction());
    QTest::keyClick(analysis, Qt::Key_Right);
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return distance->isVisible(); }));
    if (!shot.empty()) test::Screenshot(*distance, shot);
    QAction* item = Form.Action(action);
    QTest::mouseClick(distance, Qt::LeftButton, {}, distance->actionGeometry(item).center());
  }
  TRealBoxesUI UI;
  TKestForm Form{QStringList{"kest"}};
};

TEST_F(AnalysisMenus, OverallMeanOfAnOpenedDistanceFileIsTheMatrixMean) {
  ASSERT_TRUE(DoOpenDataFile(test::DataPath("maincommands/distances.kst").string(), false));
  ASSERT_TRUE(ActiveData().HasActiveDistanceData());
  double expected = 0;
  // The expected mean comes from a file beside the matrix. If it can't be read, expected is 0 and
  // the comparison below fails for a matrix with another mean.
  std::ifstream(test::DataPath("maincommands/overall_mean.txt")) >> expected;
  std::string shown;
  UI.RealInformation = true;
  // Arranged before the click, because the box holds the program in its modal loop until this
  // function presses OK.
  test::WhenModal<QMessageBox>([&](QMessageBox* box) {
    shown = box->text().toStdString();
    test::Screenshot(*box, "overall_mean_box.png");
    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
  });
  ClickDistanceItem("OverallMeanDistanceAction", "distance_menu.png");
  // The command may run after the click has returned, so the test waits for the text and prints
  // the recorded messages if none comes.
  ASSERT_TRUE(test::ProcessEventsUntil([&] { return !shown.empty(); })) << ::testing::PrintToString(Texts());
  UI.RealInformation = false;
  const std::string lead = "The overall average is ";
  // rfind with position 0 looks only at the start of the text, so this demands that the message
  // begins with the lead. The number is then read from just behind it.
  ASSERT_EQ(shown.rfind(lead, 0), 0u) << shown;
  // The mean is shown with ten decimals, so rounding alone can put it off by up to 0.5e-10; the
  // tolerance of 1e-10 leaves room for that.
  EXPECT_NEAR(std::atof(shown.c_str() + lead.size()), expected, 1e-10);

  // Pairwise distances need sequences: on a distance matrix the item is greyed and a click does nothing.
  RecordingUI().Clear();
  EXPECT_FALSE(Form.Action("PairwiseDistanceAction")->isEnabled());
  ClickDistanceItem("PairwiseDistanceAction");
  // Lets a command that was wrongly queued by the click run now, so that its message would be seen
  // by the check below.
  QCoreApplication::processEvents();
  EXPECT_TRUE(Texts().empty());
}

TEST_F(AnalysisMenus, WithoutDataTheGateOpensTheChosenFastaFileAndTheCommandGoesOn) {
  // Built after the form and destroyed before it, so the recorded launch stays readable to the end
  // and the old launchers are back before the form goes.
  TRecordingLaunchers launchers;
  ActiveData().CloseActiveData();
  // The answers are used in the order in which they are queued, so this order must follow that of
  // the questions asked while the file is opened.
  RecordingUI().QueueAnswer(mrYes);  // nucleotide
  RecordingUI().QueueAnswer(mrNo);   // not coding
  test::WhenModal<QFileDialog>([](QFileDialog* d) {
    d->selectFile(QString::fromStdString(test::DataPath("opening/aligned.fas").string()));
    // Queued, so that the dialog accepts from its own event loop after this function has returned.
    // The call goes by name because accept is protected in QFileDialog.
    QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
  });
  ClickDistanceItem("PairwiseDistanceAction");
  // Reaching a launcher shows that the gate ran the command again by itself once the file was
  // open; the test clicks the item only once.
  ASSERT_TRUE(test::ProcessEventsUntil([&] { return !launchers.Launches.empty(); }))
      << ::testing::PrintToString(Texts());
  EXPECT_TRUE(ActiveData().HasActiveSequenceData());
  EXPECT_EQ(ActiveData().DataFileName(), test::DataPath("opening/aligned.fas").string());
  ASSERT_EQ(launchers.Launches.size(), 1u);
  // The command that goes on is the one that was clicked: the distance launcher with the estimate
  // and the pairwise step, and nothing added.
  EXPECT_EQ(launchers.Launches[0].Kind, lkDistanceCommand);
  EXPECT_EQ(launchers.Launches[0].Types, (std::vector<TProcessType>{ppDistEst, ppPairTaxa}));
}

}  // namespace
}  // namespace kest
