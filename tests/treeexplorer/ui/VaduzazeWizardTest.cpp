// The time-tree wizard's controller with scripted dialogs, on the clock-like simulation of tests/data/mlclock
// (t06 and t03 form the outgroup where one is marked) and on small Newick trees: the steps it reports, its
// messages, the rate-ratio box and the launch refusals.
#include "treeexplorer/VaduzazeWizard.h"

#include <gtest/gtest.h>

#include <QTest>

#include <filesystem>
#include <fstream>
#include <functional>

#include "analysis/AnalysisInfo.h"
#include "analysis/AnalysisOptionsSource.h"
#include "analysis/TreePack.h"
#include "core/KESTThread.h"
#include "core/UIServices.h"
#include "data/D_InputSeqData.h"
#include "data/OtuInfo.h"
#include "data/TipDatesFinder.h"
#include "formats/DataFileOpening.h"
#include "methods/AnalysisInfoPartsImpl.h"
#include "results/ProcessRizIvozCmds.h"
#include "results/TreeExplorerWindow.h"
#include "shell/ActiveData.h"
#include "shell/MultithreadedCalc.h"
#include "support/ScriptedAnalysisOptions.h"
#include "support/TestSupport.h"
#include "tree/Calibrations.h"
#include "tree/TreeList.h"

namespace kest {
namespace {

namespace fs = std::filesystem;
using test::RecordingUI;

// clock8 in the native format: the first `taxa` sequences, t06 and t03 marked as outgroup when asked; `twin`
// gives t02 the sequence of t01.
fs::path Clock8(bool outgroup, int taxa = 8, bool twin = false) {
  // The file opens with two counts, then one name and one sequence per record. Of the counts just
  // m is used later; n has to be read as well, or the record loop would take it for the first
  // name.
  std::ifstream in(test::DataPath("mlclock/clock8.phy"));
  int n = 0, m = 0;
  in >> n >> m;
  const fs::path file = test::MakeTempDir("wizard") / "clock8.kst";
  // The stream is closed by its destructor on return, so callers get a path whose content is
  // already written.
  std::ofstream out(file);
  // NSeqs repeats the `taxa` argument because the loop below writes that many records; the site
  // count stays m, since dropping taxa does not shorten the sequences.
  out << "#kest\n!Title clock8;\n!Format DataType=Nucleotide NSeqs=" << taxa << " NSites=" << m
      << " Identical=. Missing=? Indel=-;\n";
  std::string first;
  for (int i = 0; i < taxa; ++i) {
    std::string name, seq;
    in >> name >> seq;
    // Keeps the sequence of the first record read, which is what t02 receives under `twin`; t02
    // therefore has to come after the first record and within the first `taxa` ones for the copy
    // to show.
    if (i == 0) first = seq;
    if (twin && name == "t02") seq = first;
    const bool og = outgroup && (name == "t06" || name == "t03");
    // The outgroup mark travels in the label: t06 is written as "#t06_{outgroup}" followed by its
    // sequence, and an unmarked taxon as its bare name.
    out << "#" << name << (og ? "_{outgroup}" : "") << "   " << seq << "\n";
  }
  return file;
}

fs::path WriteTree(const std::string& name, const std::string& newick) {
  const fs::path file = test::MakeTempDir("wizard_trees") / name;
  // The temporary stream ends with this statement, so the tree is flushed and closed before a test
  // hands the path to the wizard.
  std::ofstream(file) << newick << "\n";
  return file;
}

// Texts the user would have read, in order. Entries of other kinds, such as "dialog" or a
// question, are filtered out, so an empty result does not mean an empty log; tests that care about
// those read Log() directly.
std::vector<std::string> Shown() {
  std::vector<std::string> texts;
  for (const auto& s : RecordingUI().Log())
    if (s.Kind == "message" || s.Kind == "error" || s.Kind == "warning") texts.push_back(s.Text);
  return texts;
}

// Runs a wizard whose dialogs are lambdas reading the members below: a test sets the members,
// calls a wizard step, then compares Steps, the recorded messages and Started. The options source,
// the dating recorder and the active data are process-wide, so SetUp installs them and TearDown
// puts them back.
class VaduzazeWizardSteps : public ::testing::Test {
 protected:
  void SetUp() override {
    RecordingUI().Clear();
    InstallAnalysisInfoParts();
    InstallDataFileOpener();
    Options.SetSettingsFilePath((fs::temp_directory_path() / "kest_wizard_settings.json").string());
    // The earlier source is kept so that TearDown can reinstate it; Options is a member and dies
    // with the fixture.
    FPrevious = SetSharedAnalysisOptions(&Options);
    // Each dating thread that a launch hands over leaves its kind in Started, so an empty Started
    // is how the tests show that a launch got no further than its checks.
    SetDatingThreadRecorder(
        [this](const std::string& kind, TKESTThread&, TAnalysisInfo&) { Started.push_back(kind); });
    // Step codes are widened to int so they compare directly with the expected int lists.
    W.OnStep = [this](uint8_t s) { Steps.push_back(s); };
    // An empty TreeFile plays the Cancel button: the dialog returns false exactly when there is no
    // name to give.
    W.Dialogs.ChooseTreeFile = [this](const std::string& title, const std::string&, std::string& file) {
      Titles.push_back(title);
      file = TreeFile;
      return !file.empty();
    };
    // Writes the flag of each taxon, so marks left in the data are cleared as well as set. With
    // MarkOutgroup false the dialog still returns OK but leaves no outgroup, which is a different
    // case from cancelling through TaxaDialogOk.
    W.Dialogs.EditOutgroupTaxa = [this] {
      if (auto* data = D_InputSeqData())
        for (int i = 0; i < data->OtuInfos->Count(); ++i) {
          TOtuInfo* t = data->OtuInfos->GetInfo(i);
          t->IsOutgroup = MarkOutgroup && (t->Name == "t06" || t->Name == "t03");
        }
      return TaxaDialogOk;
    };
    // The offered name lists are ignored; the answer is whatever the test put in ListOutgroup,
    // even when ListOk is false.
    W.Dialogs.ChooseOutgroupFromList = [this](const std::vector<std::string>&,
                                              const std::vector<std::string>&,
                                              std::vector<std::string>& chosen) {
      chosen = ListOutgroup;
      return ListOk;
    };
    // Records the request and returns at once. The user's decision is played afterwards by the
    // test calling CalibrationsAccepted or CalibrationsCancelled on the wizard.
    W.Dialogs.OpenCalibrationEditor = [this](TVaduzazeWizard&, const TStringList& lines) {
      EditorOpened = true;
      EditorLines = lines;
    };
  }
  // The recorder captures `this` and the shared options point into the fixture, so both must be
  // detached before the object is destroyed, or a later test would call into freed memory.
  void TearDown() override {
    SetDatingThreadRecorder(nullptr);
    SetSharedAnalysisOptions(FPrevious);
    ActiveData().CloseActiveData();
    RecordingUI().Clear();
  }
  void Open(const fs::path& file) {
    // A failed ASSERT leaves just this helper, not the calling test; the shown messages are
    // printed because they explain why the file did not open.
    ASSERT_TRUE(DoOpenDataFile(file.string(), false)) << ::testing::PrintToString(Shown());
    // Drops whatever opening the file logged, so that later checks see the wizard's own output.
    RecordingUI().Clear();
  }

 public:
  // Scripted picks for the options dialog, keyed by the row captions. They have to be in place
  // before SetAnalysisPreferences runs.
  void LikelihoodChoices() {
    Options.Choices = {{"Model/Method", "Hasegawa-Kishino-Yano model"},
                       {"Rates among Sites", "Uniform Rates"},
                       {"Number of Threads", "1"}};
  }

 public:
  // Public because the actions of the step table reach these members through a VaduzazeWizardSteps
  // reference; from a test class derived from the fixture, protected access through a base
  // reference does not compile.
  test::TScriptedOptions Options;
  TVaduzazeWizard W;
  std::vector<int> Steps;
  std::vector<std::string> Titles, Started;
  std::string TreeFile;
  // By default each dialog is accepted; tests switch off the one whose refusal they study.
  bool MarkOutgroup = true, TaxaDialogOk = true, ListOk = true, EditorOpened = false;
  std::vector<std::string> ListOutgroup;
  TStringList EditorLines;

 private:
  IAnalysisOptionsSource* FPrevious = nullptr;
};

// The step table: what each step reports on success and on failure or Cancel.
TEST_F(VaduzazeWizardSteps, EachStepReportsTheNextOne) {
  const std::string tree = test::DataPath("mlclock/clock8.nwk").string();
  // Four ingroup tips a to d plus e, which leaves four members once e is the outgroup and so
  // passes the minimum of three. Each tip lies at distance 3 from the root.
  const std::string blens = WriteTree("five.nwk", "(((a:1,b:1):1,(c:1,d:1):1):1,e:3);").string();
  // One row of the table: Data and DataOutgroup choose the active file, Op, System and Kind
  // configure the wizard, Act is played and Steps is the full list of codes it must report. In the
  // rows, System is 0 with sequence data, 1 with a branch-length tree and 2 for calibrations only;
  // Kind is 0 for RizIvoz, 1 for DeduRoda and 2 for EP.
  struct TCase {
    const char* Name;
    bool Data, DataOutgroup;
    TDistTreeDlgOption Op;
    uint8_t System, Kind;
    std::function<void(VaduzazeWizardSteps&)> Act;
    std::vector<int> Steps;
  };
  const TCase cases[] = {
      {"data: none", false, false, dtdoRizIvozML, 0, 0, [](auto& t) { t.W.LoadSequenceData(); }, {1}},
      {"data: active", true, false, dtdoRizIvozML, 0, 0, [](auto& t) { t.W.LoadSequenceData(); }, {0}},
      {"tree: cancelled",
       true,
       false,
       dtdoRizIvozML,
       0,
       0,
       [](auto& t) {
         // The loop has just set TreeFile to the default tree, so it is emptied here to make the
         // file dialog cancel; the wizard then reports step 0 again.
         t.TreeFile.clear();
         t.W.LoadTree();
       },
       {0}},
      {"tree: outgroup in the data", true, true, dtdoRizIvozML, 0, 0, [](auto& t) { t.W.LoadTree(); }, {3}},
      {"tree: outgroup in the data, DeduRoda",
       true,
       true,
       dtdoDeduRodaML,
       0,
       1,
       [](auto& t) { t.W.LoadTree(); },
       {6}},
      {"tree: EP", true, false, dtdoEpML, 0, 2, [](auto& t) { t.W.LoadTree(); }, {6}},
      {"tree: no outgroup", true, false, dtdoRizIvozML, 0, 0, [](auto& t) { t.W.LoadTree(); }, {2}},
      {"outgroup: taxa chosen",
       true,
       false,
       dtdoRizIvozML,
       0,
       0,
       [](auto& t) {
         // Two calls, two codes: the tree without an outgroup leads to 2, the chosen taxa then
         // lead on to 3.
         t.W.LoadTree();
         t.W.SpecifyOutgroupTaxa();
       },
       {2, 3}},
      {"outgroup: taxa chosen, EP",
       true,
       false,
       dtdoEpML,
       0,
       2,
       [](auto& t) {
         // For EP a tree without an outgroup already leads to 6, so choosing the taxa afterwards
         // reports 7 instead of 3.
         t.W.LoadTree();
         t.W.SpecifyOutgroupTaxa();
       },
       {6, 7}},
      {"outgroup: none chosen",
       true,
       false,
       dtdoRizIvozML,
       0,
       0,
       [](auto& t) {
         // The dialog is accepted with no taxon marked. The wizard reports 2 a second time and
         // gives the message checked below.
         t.MarkOutgroup = false;
         t.W.LoadTree();
         t.W.SpecifyOutgroupTaxa();
         EXPECT_EQ(Shown().back(), "An outgroup must be defined for the vaduzaze analysis");
       },
       {2, 2}},
      {"outgroup: from the list, DeduRoda",
       false,
       false,
       dtdoDeduRodaBlens,
       1,
       1,
       [blens](auto& t) {
         t.TreeFile = blens;
         // DeduRoda has no calibration step, so the accepted outgroup leads from 2 straight to 6.
         t.ListOutgroup = {"e"};
         t.W.LoadTree();
         t.W.SpecifyOutgroupFromList();
       },
       {2, 6}},
      {"outgroup: list cancelled",
       false,
       false,
       dtdoRizIvozBLens,
       1,
       0,
       [blens](auto& t) {
         t.TreeFile = blens;
         // The list comes back empty and refused; the wizard stays put by reporting 2 again.
         t.ListOk = false;
         t.W.LoadTree();
         t.W.SpecifyOutgroupFromList();
       },
       {2, 2}},
      {"calibrations: accepted",
       true,
       true,
       dtdoRizIvozML,
       0,
       0,
       [](auto& t) {
         t.W.LoadTree();
         // Opening the editor reports no step of its own: the 3 comes from LoadTree and the 6 from
         // the acceptance.
         t.W.SpecifyCalibrations();
         t.W.CalibrationsAccepted(t.W.Calibrations());
       },
       {3, 6}},
      {"calibrations: cancelled",
       true,
       true,
       dtdoRizIvozML,
       0,
       0,
       [](auto& t) {
         t.W.LoadTree();
         t.W.SpecifyCalibrations();
         // Cancelling returns to the calibration step, hence the second 3.
         t.W.CalibrationsCancelled();
       },
       {3, 3}},
      {"calibrations only: accepted",
       false,
       false,
       dtdoRizIvozCalibrations,
       2,
       0,
       [blens](auto& t) {
         t.TreeFile = blens;
         t.ListOutgroup = {"e"};
         t.W.LoadTree();
         t.W.SpecifyOutgroupFromList();
         t.W.SpecifyCalibrations();
         // With calibrations as the sole input there are no settings to ask for, so acceptance
         // reports 8 where the sequence-data row above reports 6.
         t.W.CalibrationsAccepted(t.W.Calibrations());
       },
       {2, 3, 8}},
      {"settings: rate ratio",
       false,
       false,
       dtdoRizIvozBLens,
       1,
       0,
       [blens](auto& t) {
         t.TreeFile = blens;
         t.W.LoadTree();
         // The answer must be queued before the call that opens the box. 30 lies within the
         // limits, so one answer is enough, and the wizard moves from 2 to 7 although no outgroup
         // was chosen.
         RecordingUI().QueueInput("30");
         t.W.SetAnalysisPreferences();
       },
       {2, 7}},
      {"settings: options accepted",
       true,
       true,
       dtdoRizIvozML,
       0,
       0,
       [](auto& t) {
         t.LikelihoodChoices();
         t.W.LoadTree();
         t.W.SetAnalysisPreferences();
       },
       {3, 7}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The previous row's data is closed first, so rows with Data false really run without active
    // data.
    ActiveData().CloseActiveData();
    if (c.Data) Open(Clock8(c.DataOutgroup));
    W.Reset(true);
    W.SetOperation(c.Op);
    W.SetWizardSystem(c.System);
    W.SetWizardKind(c.Kind);
    // Comes after the operation, system and kind are set, and just for rows that have active data
    // to build the analysis from.
    if (c.Data) W.InitAnalysisInfo();
    // Cleared after the set-up, so that Steps holds what the action reported and nothing from the
    // configuration.
    Steps.clear();
    TreeFile = tree;
    // Undoes the refusals that earlier rows scripted; without this a cancelled list would carry
    // over into the next row.
    MarkOutgroup = TaxaDialogOk = ListOk = true;
    ListOutgroup.clear();
    c.Act(*this);
    EXPECT_EQ(Steps, c.Steps) << ::testing::PrintToString(Shown());
  }
  // Titles is not cleared between rows, so its front is the title of the earliest tree dialog.
  EXPECT_EQ(Titles.front(), "Please select the newick tree file to load");
  // The tree's folder is remembered for the next dialog; the process's current folder stays.
  const fs::path here = fs::current_path();
  ActiveData().CloseActiveData();
  W.SetOperation(dtdoRizIvozBLens);
  W.Reset(false);
  TreeFile = blens;
  std::string folder;
  // Replaces the fixture's dialog for the rest of this test to capture the folder the wizard
  // proposes.
  W.Dialogs.ChooseTreeFile = [&](const std::string&, const std::string& start, std::string& file) {
    folder = start;
    file = TreeFile;
    return true;
  };
  W.SetWizardSystem(1);
  ASSERT_TRUE(W.LoadTree()) << RecordingUI().LastText();
  // The second load is the one that matters: the first teaches the wizard the folder, and `folder`
  // is overwritten by the call that should receive it.
  ASSERT_TRUE(W.LoadTree()) << RecordingUI().LastText();
  EXPECT_EQ(folder, fs::path(blens).parent_path().string());
  EXPECT_EQ(fs::current_path(), here);
  EXPECT_TRUE(Started.empty());
}

TEST_F(VaduzazeWizardSteps, TooSmallAnIngroupIsRefusedWithItsCount) {
  // Four tips, so the ingroup count in the message is four minus the outgroup size: 2, 1 and 0 in
  // the cases below, which also covers the singular "member is" and the plural used for zero.
  const std::string four = WriteTree("four.nwk", "((a:1,b:1):1,(c:1,d:1):1);").string();
  const struct {
    std::vector<std::string> Outgroup;
    std::string Shown;
  } cases[] = {
      {{"c", "d"}, "Rizivoz requires at least 3 ingroup members but only 2 members are found"},
      {{"b", "c", "d"}, "Rizivoz requires at least 3 ingroup members but only 1 member is found"},
      {{"a", "b", "c", "d"}, "Rizivoz requires at least 3 ingroup members but only 0 members are found"},
  };
  W.SetOperation(dtdoRizIvozBLens);
  W.SetWizardSystem(1);
  TreeFile = four;
  for (const auto& c : cases) {
    ListOutgroup = c.Outgroup;
    // Operation and system are set once above the loop, so the cases rely on Reset(false) leaving
    // them in place.
    W.Reset(false);
    ASSERT_TRUE(W.LoadTree());
    RecordingUI().Clear();
    // LoadTree has reported its own 2; clearing here makes the 2 expected below the one from the
    // refused outgroup.
    Steps.clear();
    EXPECT_FALSE(W.SpecifyOutgroupFromList());
    EXPECT_EQ(Shown(), std::vector<std::string>{c.Shown});
    EXPECT_EQ(Steps, std::vector<int>{2});
  }
  // Without an outgroup and with two ingroup tips only the ingroup message is shown.
  W.Reset(false);
  TreeFile = WriteTree("two.nwk", "(a:1,b:1);").string();
  ASSERT_TRUE(W.LoadTree());
  std::string message;
  // Called directly, since no dialog is involved; the reason for the refusal comes back through
  // the argument.
  EXPECT_FALSE(W.CheckOutgroupAndIngroup(message));
  EXPECT_EQ(message, "Rizivoz requires at least 3 ingroup members but only 2 members are found");
}

// The rate ratio is asked again until it lies in [5, 100]; Cancel keeps the value and stays at step 6.
TEST_F(VaduzazeWizardSteps, TheRateRatioLiesInFiveToHundred) {
  // Each case lists the box answers in order, with false meaning Cancel. Both limits count as
  // inside: 5 and 100 are taken, 4.99 and 100.01 lead to another box.
  const struct {
    std::vector<std::pair<std::string, bool>> Answers;
    bool Taken;
    double Ratio;
    int Step;
  } cases[] = {{{{"5", true}}, true, 5, 7},
               {{{"100", true}}, true, 100, 7},
               {{{"4.99", true}, {"", false}}, false, 20, 6},
               {{{"100.01", true}, {"12", true}}, true, 12, 7},
               {{{"100.01", true}, {"", false}}, false, 20, 6}};
  W.SetOperation(dtdoRizIvozBLens);
  W.SetWizardSystem(1);
  TreeFile = WriteTree("five.nwk", "(((a:1,b:1):1,(c:1,d:1):1):1,e:3);").string();
  for (const auto& c : cases) {
    // Gives each case a fresh start: the case after the one that took 100 is cancelled and still
    // expects 20.
    W.Reset(false);
    ASSERT_TRUE(W.LoadTree());
    RecordingUI().Clear();
    Steps.clear();
    for (const auto& [text, ok] : c.Answers) RecordingUI().QueueInput(text, ok);
    EXPECT_EQ(W.SetAnalysisPreferences(), c.Taken);
    EXPECT_EQ(W.AnalysisInfo()->MaxRateRatio, c.Ratio);
    EXPECT_EQ(Steps, std::vector<int>{c.Step});
    const auto log = RecordingUI().Log();
    // One log entry per answer: a rejected number brings the box back without a separate error
    // message, so "100.01" then "12" logs two entries.
    ASSERT_EQ(log.size(), c.Answers.size());
    EXPECT_EQ(log[0].Caption, "Maximum Relative Rate Ratio");
    EXPECT_EQ(log[0].Text, "Please provide a number between 5 and 100");
  }
}

TEST_F(VaduzazeWizardSteps, ABranchLengthTreeWithoutLengthsIsRefused) {
  W.SetOperation(dtdoRizIvozBLens);
  W.SetWizardSystem(1);
  TreeFile = WriteTree("bare.nwk", "(((a,b),(c,d)),e);").string();
  // The tree parses, but this operation needs lengths. The refusal happens while loading, so the
  // wizard reports 0 and no outgroup is asked for.
  EXPECT_FALSE(W.LoadTree());
  EXPECT_EQ(Shown(),
            std::vector<std::string>{"An error has occurred when loading the tree file: The current "
                                     "analysis requires a tree with branch lengths but the loaded tree "
                                     "has none"});
  EXPECT_EQ(Steps, std::vector<int>{0});
}

// Mixed calibration kinds stop the branch-length launch; nothing starts and the wizard lets go of the run.
TEST_F(VaduzazeWizardSteps, MixedCalibrationKindsAreNotLaunched) {
  W.SetOperation(dtdoRizIvozBLens);
  W.SetWizardSystem(1);
  TreeFile = WriteTree("five.nwk", "(((a:1,b:1):1,(c:1,d:1):1):1,e:3);").string();
  ListOutgroup = {"e"};
  ASSERT_TRUE(W.LoadTree());
  ASSERT_TRUE(W.SpecifyOutgroupFromList());
  // A file cannot hold both kinds; a list can, once records are added to it.
  TCalibrations mixed, tips;
  TStringList lines;
  lines.Add("!MRCA=ab TaxonA=a TaxonB=b minTime=1 maxTime=2");
  ASSERT_TRUE(mixed.LoadFromStrings(lines));
  // Without this the MRCA line would be loaded again together with the sample time.
  lines.Clear();
  lines.Add("!Taxon=c sampleTime=2001-06-01");
  ASSERT_TRUE(tips.LoadFromStrings(lines));
  // A clone is added so that the two lists do not hold the same record.
  mixed.Add(tips.GetCalibration(0)->Clone());
  ASSERT_EQ(mixed.Count(), 2);
  // Sets the list directly, bypassing the editor, so that the check made at launch is the one that
  // meets the mixture.
  W.SetCalibrations(mixed);
  RecordingUI().Clear();
  EXPECT_FALSE(W.LaunchAnalysis());
  EXPECT_EQ(Shown(), std::vector<std::string>{"Oh no! An error occurred when launching the Rizivoz analysis: "
                                              "mixing sample times with divergence times is not supported"});
  EXPECT_TRUE(Started.empty());
  EXPECT_EQ(W.AnalysisInfo(), nullptr);
}

TEST_F(VaduzazeWizardSteps, LeastSquaresWithBootstrapNeedsFourSequences) {
  // Three sequences, one short of what bootstrapping needs.
  Open(Clock8(true, 3));
  W.SetOperation(dtdoRizIvozLS);
  W.InitAnalysisInfo();
  TreeFile = WriteTree("three.nwk", "((t06:1,t03:1):1,t08:2);").string();
  ASSERT_TRUE(W.LoadTree()) << ::testing::PrintToString(Shown());
  ASSERT_TRUE(W.SetAnalysisPreferences()) << RecordingUI().LastText();
  // Added by hand after the preferences, as the scripted options do not ask for a bootstrap.
  W.AnalysisInfo()->MyTreePack->AddType(ttBootstrap);
  RecordingUI().Clear();
  EXPECT_FALSE(W.LaunchAnalysis());
  // The error reporter's box with its help topic, and no launch prefix after it.
  const auto log = RecordingUI().Log();
  // Exactly one entry shows that the reporter's box is not followed by a second message. The log
  // is read directly because Shown() leaves out the kind "dialog".
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].Kind, "dialog");
  EXPECT_EQ(log[0].Text, "At least four taxa are needed for bootstrapping.");
  EXPECT_EQ(log[0].HelpContext, 4513);
  EXPECT_TRUE(Started.empty());
}

// Least squares hands its thread the user tree with its outgroup, the coded sequences of the used taxa and
// a distance model.
TEST_F(VaduzazeWizardSteps, LeastSquaresStartsItsThreadOnTheCodedSequences) {
  Open(Clock8(true));
  Options.Choices = {{"Model/Method", "Kimura 2-parameter model"}};
  W.SetOperation(dtdoRizIvozLS);
  W.InitAnalysisInfo();
  TreeFile = test::DataPath("mlclock/clock8.nwk").string();
  ASSERT_TRUE(W.LoadTree()) << ::testing::PrintToString(Shown());
  ASSERT_TRUE(W.SetAnalysisPreferences()) << RecordingUI().LastText();
  int seqs = 0, outgroup = 0;
  bool coded = false, model = false;
  // Takes the place of the fixture's recorder, so it must push the kind itself. The values are
  // copied inside the callback because the wizard no longer holds the analysis once the launch
  // returns.
  SetDatingThreadRecorder([&](const std::string& kind, TKESTThread&, TAnalysisInfo& info) {
    Started.push_back(kind);
    seqs = info.MySeqStrings ? info.MySeqStrings->Count() : 0;
    // Coded states, not letters.
    coded = seqs > 0 && (*info.MySeqStrings)[0].find_first_of("ACGT") == std::string::npos;
    model = info.MyDistPack != nullptr;
    outgroup = info.MyOriTreeList->NumOutgroupMembers(0);
  });
  RecordingUI().Clear();
  EXPECT_TRUE(W.LaunchAnalysis()) << ::testing::PrintToString(Shown());
  EXPECT_EQ(Started, std::vector<std::string>{"RizIvozLS"});
  // The outgroup's sequences are included: eight taxa, of which t06 and t03 are the two counted
  // below.
  EXPECT_EQ(seqs, 8);
  EXPECT_TRUE(coded);
  EXPECT_TRUE(model);
  EXPECT_EQ(outgroup, 2);
  EXPECT_TRUE(Shown().empty()) << ::testing::PrintToString(Shown());
  EXPECT_EQ(W.AnalysisInfo(), nullptr);
}

// A subsampling run goes to the little-bootstraps search as its timing run, before any dating thread, on the
// road the Clocks command takes; the run ends in its display (which this program does not install) without a
// failure of its own, and leaves no likelihood analysis counted.
TEST_F(VaduzazeWizardSteps, SubsamplingGoesToTheLittleBootstrapsTimingRun) {
  // The run ends in the display set-up; with no explorer to open (whatever earlier tests registered) that
  // end is its message.
  struct TNoExplorer {
    // The initializer swaps in an empty factory and keeps the old one; the destructor puts it back
    // even when a failed ASSERT leaves the test early.
    TTreeExplorerFactory Kept = SetTreeExplorerFactory({});
    ~TNoExplorer() { SetTreeExplorerFactory(Kept); }
  } noExplorer;
  Open(Clock8(true));
  LikelihoodChoices();
  W.SetOperation(dtdoRizIvozML);
  W.InitAnalysisInfo();
  TreeFile = test::DataPath("mlclock/clock8.nwk").string();
  ASSERT_TRUE(W.LoadTree());
  ASSERT_TRUE(W.SetAnalysisPreferences());
  // Set after the preferences and before the launch, which is where the flag decides the route.
  W.AnalysisInfo()->IsSubsampling = true;
  RecordingUI().Clear();
  EXPECT_TRUE(W.LaunchAnalysis()) << ::testing::PrintToString(Shown());
  // The launch returns while the run is still going. Queued calls are processed within the
  // polling, since the run depends on them to finish, and the wait ends when no self-freeing
  // thread is left or after 60 seconds.
  ASSERT_TRUE(QTest::qWaitFor(
      [] {
        RecordingUI().ProcessQueuedCalls();
        return TKESTThread::FreeOnTerminateCount() == 0;
      },
      60000));
  EXPECT_TRUE(Started.empty()) << "no dating thread of its own";
  std::vector<std::string> errors;
  // Just errors are compared, so other entries the run may log do not matter here.
  for (const auto& shown : RecordingUI().Log())
    if (shown.Kind == "error") errors.push_back(shown.Text);
  EXPECT_EQ(errors, std::vector<std::string>{"Oh no! An error occurred when displaying the tree: The tree "
                                             "explorer is not available in this build"});
  EXPECT_EQ(NumSingleThreadedMLAnalyses(), 0);
  EXPECT_EQ(W.AnalysisInfo(), nullptr);
}

// No at the identical-sequence question closes the wizard through step 9 and starts nothing, quietly.
TEST_F(VaduzazeWizardSteps, NoAtTheIdenticalSequenceQuestionStartsNothing) {
  Open(Clock8(true, 8, true));
  LikelihoodChoices();
  W.SetOperation(dtdoRizIvozML);
  W.InitAnalysisInfo();
  TreeFile = test::DataPath("mlclock/clock8.nwk").string();
  ASSERT_TRUE(W.LoadTree());
  ASSERT_TRUE(W.SetAnalysisPreferences());
  RecordingUI().Clear();
  Steps.clear();
  // Must be queued before the launch, which asks the question while it runs.
  RecordingUI().QueueAnswer(mrNo);
  EXPECT_FALSE(W.LaunchAnalysis());
  EXPECT_EQ(Steps, std::vector<int>{9});
  EXPECT_TRUE(Shown().empty()) << ::testing::PrintToString(Shown());
  const auto log = RecordingUI().Log();
  ASSERT_FALSE(log.empty());
  // The question is in the log though Shown() is empty, because its kind is not one of the three
  // collected there.
  EXPECT_EQ(log[0].Caption, "Identical Sequence Data Found");
  EXPECT_TRUE(Started.empty());
  EXPECT_EQ(W.AnalysisInfo(), nullptr);
}

// Tip dates from the taxa's dates: one quoted line per used taxon in order, nothing while a taxon has no
// complete date.
TEST_F(VaduzazeWizardSteps, TipDatesComeFromTheTaxaDates) {
  Open(Clock8(true, 3));
  W.SetOperation(dtdoRidtML);
  W.InitAnalysisInfo();
  TStringList lines;
  // None of the taxa has a date yet.
  EXPECT_FALSE(W.SampleTimesFromTaxonDates(lines));
  EXPECT_EQ(lines.Count(), 0);
  auto& taxa = *W.AnalysisInfo()->MyUsedOtuInfos;
  ASSERT_EQ(taxa.size(), 3u);  // t06, t03, t08
  auto date = [&](size_t i, int year) { taxa[i]->SetTipDate(*TTipDate::Create(taxa[i]->Name, year, 3, 9)); };
  date(0, 2001);
  date(1, 2004);
  // Two of three dates are not enough, and the two known ones are not written either: the list is
  // filled completely or left empty.
  EXPECT_FALSE(W.SampleTimesFromTaxonDates(lines));
  EXPECT_EQ(lines.Count(), 0);
  date(2, 2010);
  // Year 2001, month 3 and day 9 come out zero-padded as 2001-03-09, with the name in single
  // quotes.
  ASSERT_TRUE(W.SampleTimesFromTaxonDates(lines));
  EXPECT_EQ(
      std::vector<std::string>(lines.begin(), lines.end()),
      (std::vector<std::string>{"!Taxon='t06' sampleTime=2001-03-09", "!Taxon='t03' sampleTime=2004-03-09",
                                "!Taxon='t08' sampleTime=2010-03-09"}));
}

// Needs neither the fixture nor scripted dialogs: the mapping is a static function, and the launch
// at the end raises before it would use any.
TEST(VaduzazeWizardOperations, CalibrationTypeOfEachOperation) {
  const struct {
    TDistTreeDlgOption Op;
    int Type;  // -1 raises
  } cases[] = {
      {dtdoRizIvozML, 0},      {dtdoRizIvozBLens, 0}, {dtdoRizIvozLS, 0},           {dtdoRidtML, 1},
      {dtdoRidtLS, 1},         {dtdoRidtBlens, 1},    {dtdoRizIvozCalibrations, 0}, {dtdoDeduRodaML, -1},
      {dtdoDeduRodaBlens, -1}, {dtdoEpML, -1}};
  for (const auto& c : cases) {
    if (c.Type < 0) {
      // A try block instead of EXPECT_THROW, so that the text of the exception can be compared;
      // ADD_FAILURE is reached when nothing was thrown.
      try {
        TVaduzazeWizard::OperationToCalibrationType(c.Op);
        ADD_FAILURE() << c.Op;
      } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "invalid user operation for Rizivoz analysis");
      }
    } else {
      EXPECT_EQ(TVaduzazeWizard::OperationToCalibrationType(c.Op), c.Type) << c.Op;
    }
  }
  TVaduzazeWizard w;
  // An operation the launch does not know raises an exception to the caller, unlike the refusals
  // above, which are shown to the user and return false.
  w.SetOperation(dtdoCalTest);
  try {
    w.LaunchAnalysis();
    ADD_FAILURE() << "launched";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Invalid rizivoz method called");
  }
}

}  // namespace
}  // namespace kest
