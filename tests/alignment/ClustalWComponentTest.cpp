// The ClustalW component: its settings file, the rows it prepares and restores, summaries, user guide trees
// and progress reports.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <thread>

#include "alignment/ClustalTestRows.h"
#include "alignment/clustalw/ClustalW.h"
#include "core/KestErrors.h"
#include "core/ProgressReceiver.h"
#include "support/TestSupport.h"

namespace kest::test {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

// The order counts as well as the names: the test compares this list with the keys in the order
// the file holds them.
const std::vector<std::string> kSettingKeys = {"DNAMatrix",
                                               "ProteinMatrix",
                                               "DNAPWGapOpenPenalty",
                                               "DNAPWGapExtendPenalty",
                                               "DNAGapOpenPenalty",
                                               "DNAGapExtendPenalty",
                                               "ProteinPWGapOpenPenalty",
                                               "ProteinPWGapExtendPenalty",
                                               "ProteinGapOpenPenalty",
                                               "ProteinGapExtendPenalty",
                                               "DivergentCutoff",
                                               "TransitionWeight",
                                               "UseNegativeMatrix",
                                               "ResidueSpecificPenalty",
                                               "HydrophilicPenalty",
                                               "EndGapSeparation",
                                               "GapSeparationDistance",
                                               "ResetGaps"};

// Comparisons between components go through the component's own JSON writer, so a setting that the
// writer left out would escape every check built on this.
json SettingsOf(const TClustalW& c) {
  json o = json::object();
  c.WriteSettingsJson(o);
  return o;
}

// Every setting away from its default.
void ChangeAll(TClustalW& c) {
  // A value equal to its default would hide a key that is lost on the way to the file or back, so
  // a new setting needs a line here and its key in kSettingKeys.
  c.DNAMatrix = clustalw;
  c.ProteinMatrix = identity;
  c.DNAPWGapOpenPenalty = 11.5;
  c.DNAPWGapExtendPenalty = 2.25;
  c.DNAGapOpenPenalty = 12.5;
  c.DNAGapExtendPenalty = 3.25;
  c.ProteinPWGapOpenPenalty = 7.5;
  c.ProteinPWGapExtendPenalty = 0.3;
  c.ProteinGapOpenPenalty = 8.5;
  c.ProteinGapExtendPenalty = 0.4;
  c.DivergentCutoff = 45;
  c.TransitionWeight = 0.25;
  c.UseNegativeMatrix = true;
  c.ResidueSpecificPenalty = false;
  c.HydrophilicPenalty = false;
  c.EndGapSeparation = true;
  c.GapSeparationDistance = 7;
  c.ResetGaps = false;
}

// The test thread is the window thread: it answers the worker's calls until the run has ended.
void AlignToEnd(TClustalW& c) {
  c.PairwiseWorkers = 1;
  c.Align();
  while (c.Running()) {
    // The queue has to be served inside the loop: a worker waiting for an answer from this thread
    // could not finish, and Running would stay true.
    UI().ProcessQueuedCalls();
    // The short sleep keeps the wait from taking a whole core away from the aligner.
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  // A call queued after the loop's last pass but before Running turned false is still waiting
  // here. The tests read what OnTerminate recorded as soon as this returns.
  UI().ProcessQueuedCalls();
}

// Takes its argument by value, so the caller's row keeps its gaps.
std::string WithoutGaps(std::string s) {
  std::erase(s, '-');
  return s;
}

class ClustalWComponent : public ::testing::Test {
 protected:
  // The recorded dialogs and the user settings file outlast a single test, so both are emptied
  // first. Removing a file that does not exist is no error.
  void SetUp() override {
    RecordingUI().Clear();
    fs::remove(ClustalSettingsPath());
  }
};

TEST_F(ClustalWComponent, TheSettingsFileIsOneJsonLineOfEighteenKeysThatReadsBack) {
  const fs::path file = MakeTempDir("clustal") / "ClustalSession.ini";
  TClustalW written;
  ChangeAll(written);
  written.SaveSettingsToFile(file.string());
  const std::string text = ReadFileBytes(file);
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  // The first newline is also the last character, which makes the text exactly one line.
  EXPECT_EQ(text.find('\n'), text.size() - 1);
  std::vector<std::string> keys;
  const json parsed = json::parse(text);
  // ordered_json keeps the keys as they stood in the text; the default json type would sort them
  // and the order could not be checked.
  for (auto& [key, value] : parsed.items()) keys.push_back(key);
  EXPECT_EQ(keys, kSettingKeys);

  TClustalW read;
  EXPECT_TRUE(read.LoadSettingsFromFile(file.string()));
  // Equality is exact for the fractions too, so values such as 0.3 and 6.66 must be written with
  // enough digits to read back as the same double.
  EXPECT_EQ(SettingsOf(read), SettingsOf(written));
  // Guards the check above, which would also hold if neither saving nor loading did anything and
  // both sides still had the defaults.
  EXPECT_NE(SettingsOf(read), SettingsOf(TClustalW()));
}

TEST_F(ClustalWComponent, ReadingTakesOnlyKeysOfTheirTypeAndRefusesWhatIsNoJsonObject) {
  struct Case {
    const char* Text;
    const char* Changed;  // the one setting that changes, with its value as JSON; empty: none
    int Result;           // 1 true, 0 false, -1 raises "invalid json data"
  };
  // A key of the wrong type is passed over and the rest still count: the string "1" leaves
  // ProteinMatrix alone while ResetGaps is taken, and the number 1 is no boolean for
  // UseNegativeMatrix. 40.0 is accepted as the integer 40. The matrix numbers 2 and -1 change
  // nothing, yet loading returns true. Blank text gives false; plain text, an array and a cut-off
  // object raise.
  const Case cases[] = {
      {"{\"DNAMatrix\": 1}\n", "{\"DNAMatrix\":1}", 1},
      {"{\"ResetGaps\": false, \"ProteinMatrix\": \"1\"}", "{\"ResetGaps\":false}", 1},
      {"{\"DivergentCutoff\": 40.0, \"UseNegativeMatrix\": 1}", "{\"DivergentCutoff\":40}", 1},
      {"{\"DNAMatrix\": 2, \"ProteinMatrix\": -1}", "", 1},
      {"", "", 0},
      {"  \r\n\t", "", 0},
      {"DNAMatrix=1", "", -1},
      {"[1, 2]", "", -1},
      {"{\"DNAMatrix\": 1", "", -1},
  };
  const fs::path dir = MakeTempDir("clustal");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    const fs::path file = dir / "ClustalSession.ini";
    WriteFileBytes(file, c.Text);
    // A new component for each case, so that no setting carries over from the case before.
    TClustalW component;
    if (c.Result < 0) {
      try {
        component.LoadSettingsFromFile(file.string());
        // Reached only when loading did not raise. It records a failure without leaving the test,
        // so the settings are still compared below.
        ADD_FAILURE() << "no error";
      } catch (const EKestError& e) {
        EXPECT_STREQ(e.what(), "invalid json data");
      }
    } else {
      EXPECT_EQ(component.LoadSettingsFromFile(file.string()), c.Result == 1);
    }
    // Starts from the defaults and lays the case's one change over them. This also runs after a
    // raised error, so a refused file must leave every setting at its default.
    json expected = SettingsOf(TClustalW());
    if (*c.Changed) {
      const json changed = json::parse(c.Changed);
      for (auto& [key, value] : changed.items()) expected[key] = value;
    }
    // Compares the text, not the values: as JSON values 40 and 40.0 are equal, but their dumps
    // differ. Assigning to an existing key keeps its place, so the order still agrees.
    EXPECT_EQ(SettingsOf(component).dump(), expected.dump());
  }
  TClustalW component;
  EXPECT_FALSE(component.LoadSettingsFromFile((dir / "missing.ini").string()));
}

TEST_F(ClustalWComponent, OnlyTheEditorsComponentWritesTheUserSettingsWhenDestroyed) {
  {
    auto editor = std::make_unique<TClustalW>();
    editor->SaveSettingsOnDestroy = true;
    editor->DNAMatrix = clustalw;
    auto windowless = std::make_unique<TClustalW>();
    windowless->ProteinMatrix = pam;
    // The order matters: the component without the flag goes last, so if it saved as well, its pam
    // and default DNA matrix would overwrite the file and both checks below would fail.
    editor.reset();
    windowless.reset();
  }
  TClustalW read;
  ASSERT_TRUE(read.LoadSettingsFromFile(ClustalSettingsPath()));
  EXPECT_EQ(read.DNAMatrix, clustalw);
  EXPECT_EQ(read.ProteinMatrix, gonnet);
  {
    auto first = std::make_unique<TClustalW>();
    auto second = std::make_unique<TClustalW>();
    first->SaveSettingsOnDestroy = second->SaveSettingsOnDestroy = true;
    first->GapSeparationDistance = 9;
    second->GapSeparationDistance = 2;
    // Both write the same file, so the one destroyed last decides: first goes after second, and 9
    // replaces 2.
    second.reset();
    first.reset();
  }
  ASSERT_TRUE(read.LoadSettingsFromFile(ClustalSettingsPath()));
  EXPECT_EQ(read.GapSeparationDistance, 9);
}

TEST_F(ClustalWComponent, ReplacedCharactersAreRecordedAndComeBackAsTyped) {
  struct Case {
    bool IsDNA;
    bool ResetGaps;
    std::vector<std::string> Rows;
    std::string Replaced;
  };
  // Replaced characters are listed once each in order of appearance, row by row, with case kept
  // apart: N from the first row, then n from the second. A gap counts as one only when ResetGaps
  // is false, hence "N-X". The DNA codes R and Y pass unreplaced. For protein, B, Z and J are
  // replaced, and X is listed too.
  const Case cases[] = {
      {true, true, {"ACGTNACGTAAC", "ACGTnACGTTAC", "AC-GTACGTAAC"}, "Nn"},
      {true, false, {"ACGTNACGTAAC", "ACGT-ACGTTAC", "ACGTAXCGTAAC"}, "N-X"},
      {true, true, {"ACGTTACGTAAC", "ACGTRACGTTAC", "ACGTAACGYAAC"}, ""},
      {false, true, {"MKVLAXWLLG", "MKBLAGWZLG", "MKVLJGWLLG"}, "XBZJ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Rows[1]);
    TClustalW component;
    component.IsDNA = c.IsDNA;
    component.ResetGaps = c.ResetGaps;
    component.SetSequences(c.Rows);
    component.SetSequenceNames({"A", "B", "C"});
    int terminated = 0;
    component.OnTerminate = [&](TClustalWThread&) { ++terminated; };
    AlignToEnd(component);
    EXPECT_EQ(terminated, 1);
    ASSERT_TRUE(component.Succeeded);
    EXPECT_EQ(component.ReplacedChars(), c.Replaced);
    const std::vector<std::string>& out = component.Sequences();
    ASSERT_EQ(out.size(), c.Rows.size());
    // Every stand-in went back: only the rows' own N (X) remain.
    int64_t stands = 0, own = 0;
    // Counts upper case only. In the first case the rows own one N; if the n were not put back,
    // the result would hold two. In the protein case one X is owned, and unrestored B, Z and J
    // would make it four.
    for (const std::string& r : c.Rows) own += std::count(r.begin(), r.end(), c.IsDNA ? 'N' : 'X');
    for (size_t i = 0; i < out.size(); ++i) {
      EXPECT_EQ(out[i].size(), out[0].size());
      // With ResetGaps the typed gaps are dropped before aligning, so they must not count towards
      // the minimum number of gaps checked below.
      std::string given = c.ResetGaps ? WithoutGaps(c.Rows[i]) : c.Rows[i];
      // The aligner writes residues in upper case; only the replaced characters keep their own case.
      std::string expected;
      for (char ch : given)
        expected += c.Replaced.find(ch) != std::string::npos
                        ? ch
                        : static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      // Gaps are taken out of both sides because the aligner may insert its own anywhere; what
      // must survive is the sequence of residues.
      EXPECT_EQ(WithoutGaps(out[i]), WithoutGaps(expected));
      // Gaps may be added, but gaps that were kept in the input may not disappear.
      EXPECT_GE(std::count(out[i].begin(), out[i].end(), '-'), std::count(given.begin(), given.end(), '-'));
      stands += std::count(out[i].begin(), out[i].end(), c.IsDNA ? 'N' : 'X');
    }
    EXPECT_EQ(stands, own);
  }
}

TEST_F(ClustalWComponent, AFailedRunLeavesSucceededFalseAndTheRowsUnrestored) {
  TClustalW component;
  // A single row gives the aligner nothing to align it with, which makes this run fail.
  component.SetSequences({"ACGTnACGTA"});
  int terminated = 0;
  component.OnTerminate = [&](TClustalWThread& t) {
    ++terminated;
    EXPECT_TRUE(t.Failed());
  };
  AlignToEnd(component);
  EXPECT_EQ(terminated, 1);
  EXPECT_FALSE(component.Succeeded);
  EXPECT_EQ(component.ReplacedChars(), "n");
  // The n was replaced when the rows were set and stays an N, since the characters are put back
  // only after a run that succeeded.
  EXPECT_EQ(component.Sequences(), std::vector<std::string>{"ACGTNACGTA"});
  // An empty list leaves the rows as they are.
  component.SetSequences({});
  EXPECT_EQ(component.Sequences().size(), 1u);
}

TEST_F(ClustalWComponent, DestroyedWhileARunGoesOnItStopsTheRunAndReportsNothing) {
  int terminated = 0;
  {
    TClustalW component;
    component.SaveSettingsOnDestroy = true;
    component.DNAMatrix = clustalw;
    component.PairwiseWorkers = 1;
    // Fourteen rows of about 900 residues on one worker keep the run busy long enough to be still
    // going when the component leaves its scope.
    component.SetSequences(RandomRows(14, 900, "ACGT", 8));
    component.OnTerminate = [&](TClustalWThread&) { ++terminated; };
    component.Align();
    EXPECT_TRUE(component.Running());
  }
  // Serves whatever the stopped run may have left in the queue; a late report would raise the
  // counter here.
  UI().ProcessQueuedCalls();
  EXPECT_EQ(terminated, 0);
  TClustalW read;
  // Stopping a run does not cost the settings: they are saved on destruction all the same.
  ASSERT_TRUE(read.LoadSettingsFromFile(ClustalSettingsPath()));
  EXPECT_EQ(read.DNAMatrix, clustalw);
}

TEST_F(ClustalWComponent, SummariesNameTheMatricesAndPenaltiesOfTheDataKind) {
  TClustalW c;
  c.DNAMatrix = clustalw;
  c.ProteinMatrix = pam;
  c.UseNegativeMatrix = true;
  // IsDNA is left at its default, so this is the DNA form: the protein matrix and penalties are
  // absent although ProteinMatrix was changed. Matrices appear by name and switches as the strings
  // "True" and "False".
  EXPECT_EQ(c.GetSummaryJson().dump(),
            "{\"Analysis\":\"Sequence Alignment\",\"Statistical Method\":\"ClustalW\",\"DNAMatrix\":"
            "\"clustalw\",\"DNAPWGapOpenPenalty\":15.0,\"DNAPWGapExtendPenalty\":6.66,\"DNAGapOpenPenalty\":"
            "15.0,\"DNAGapExtendPenalty\":6.66,\"DivergentCutoff\":30,\"TransitionWeight\":0.5,"
            "\"UseNegativeMatrix\":\"True\",\"ResidueSpecificPenalty\":\"True\",\"HydrophilicPenalty\":"
            "\"True\",\"EndGapSeparation\":\"False\",\"GapSeparationDistance\":4,\"ResetGaps\":\"True\"}");
  c.IsDNA = false;
  c.ResetGaps = false;
  EXPECT_EQ(c.GetSummaryJson().dump(),
            "{\"Analysis\":\"Sequence Alignment\",\"Statistical Method\":\"ClustalW\",\"ProteinMatrix\":"
            "\"pam\",\"ProteinPWGapOpenPenalty\":10.0,\"ProteinPWGapExtendPenalty\":0.1,"
            "\"ProteinGapOpenPenalty\":10.0,\"ProteinGapExtendPenalty\":0.2,\"DivergentCutoff\":30,"
            "\"TransitionWeight\":0.5,\"UseNegativeMatrix\":\"True\",\"ResidueSpecificPenalty\":\"True\","
            "\"HydrophilicPenalty\":\"True\",\"EndGapSeparation\":\"False\",\"GapSeparationDistance\":4,"
            "\"ResetGaps\":\"False\"}");
  c.ProteinMatrix = identity;
  EXPECT_EQ(c.GetSummaryJson()["ProteinMatrix"], "identity");
}

// ---- User guide trees ----

const std::vector<std::string> kNames = {"Alpha", "Beta", "Gamma", "Delta", "Eps"};
// Compared in full with the text shown, so line breaks and spacing count.
const char kNotNewick[] =
    "The contents of the tree file do not conform to the Newick Format standard.\n"
    "Kest will not be able to use this tree file.\n"
    "ClustalW Alignment will continue without a user specified tree.";
const char kNamesDoNotMatch[] =
    "The sequence names in the Alignment Editor do not match the names in the Guide Tree you have "
    "supplied.\n"
    "Would you like to match the Alignment Names to the Guide Tree?  This is necessary to use the guide "
    "tree.";

// Carries the outcome out of AlignWithTree, whose component is gone by the time the test looks at
// it.
struct TGuideRun {
  bool Succeeded = false;
  bool PairwiseRan = false;
  std::vector<TRecordingUIServices::Shown> Shown;
};

// Answers queued before the call answer the run's questions.
TGuideRun AlignWithTree(const std::string& newick) {
  const fs::path file = MakeTempDir("guide") / "guide.nwk";
  TClustalW c;
  if (!newick.empty()) {
    WriteFileBytes(file, newick);
    c.GuideTreeFile = file.string();
  }
  // Five rows for the five names in kNames. The fixed seed gives each run the same rows, so
  // differences between runs come from the tree and the answers.
  c.SetSequences(RandomRows(5, 40, "ACGT", 17));
  c.SetSequenceNames(kNames);
  TGuideRun run;
  // Read inside the handler, where the thread object is at hand. A position above zero means that
  // the pairwise stage did some work.
  c.OnTerminate = [&](TClustalWThread& t) { run.PairwiseRan = t.PairwisePosition() > 0; };
  AlignToEnd(c);
  run.Succeeded = c.Succeeded;
  // The log keeps growing until it is cleared, so a test that aligns more than once clears it
  // before each run.
  run.Shown = RecordingUI().Log();
  return run;
}

TEST_F(ClustalWComponent, AMatchingGuideTreeTakesThePlaceOfThePairwiseStage) {
  // The second tree lists the names in another order and has a taxon, Extra, that no row bears; it
  // is still accepted without a question.
  for (const char* tree : {"((Alpha:0.11,Beta:0.12):0.05,(Gamma:0.13,(Delta:0.14,Eps:0.15):0.06):0.07);",
                           "(Eps:0.2,(Delta:0.1,(Gamma:0.3,(Beta:0.4,(Alpha:0.5,Extra:0.6)))));"}) {
    SCOPED_TRACE(tree);
    RecordingUI().Clear();
    const TGuideRun run = AlignWithTree(tree);
    EXPECT_TRUE(run.Succeeded);
    EXPECT_FALSE(run.PairwiseRan);
    EXPECT_TRUE(run.Shown.empty());
  }
  RecordingUI().Clear();
  // The counterpart without a tree shows that PairwiseRan does turn true, so the false values
  // above mean something.
  const TGuideRun none = AlignWithTree("");
  EXPECT_TRUE(none.PairwiseRan);
  EXPECT_TRUE(none.Shown.empty());
}

TEST_F(ClustalWComponent, ATreeWithoutSemicolonIsReportedAndTheRunGoesOnWithItsOwnTree) {
  RecordingUI().QueueAnswer(mrNo);  // do not go on with a tree that lacks its ";"
  const TGuideRun run = AlignWithTree("((Alpha,Beta),(Gamma,(Delta,Eps)))");
  EXPECT_TRUE(run.Succeeded);
  EXPECT_TRUE(run.PairwiseRan);
  // Two dialogs in order: the question about the semicolon, then, after No, the notice that the
  // file is not Newick.
  ASSERT_EQ(run.Shown.size(), 2u);
  EXPECT_EQ(run.Shown[0].Caption, "Semicolon Missing");
  EXPECT_EQ(run.Shown[1].Text, kNotNewick);
  EXPECT_EQ(run.Shown[1].Buttons, TMsgDlgButtons{mbOK});
}

TEST_F(ClustalWComponent, UnmatchedNamesAskAndTheEditorsMappingIsUsedOnYes) {
  const char* tree = "((W:0.11,X:0.12):0.05,(Y:0.13,(Z:0.14,V:0.15):0.06):0.07);";
  std::vector<std::string> askedNames;
  std::string askedFile;
  // The matcher captures this test's locals by reference and is held outside the test, so it must
  // be replaced before they go out of scope.
  SetGuideTreeMatcher([&](const std::vector<std::string>& names, const std::string& file) {
    askedNames = names;
    askedFile = file;
    return std::string("((Alpha,Beta),(Gamma,(Delta,Eps)));");
  });
  // No leaves the matcher uncalled and the pairwise stage runs; Yes hands it the row names and the
  // file, and the tree it returns replaces that stage.
  for (int answer : {mrNo, mrYes}) {
    SCOPED_TRACE(answer);
    RecordingUI().Clear();
    askedNames.clear();
    RecordingUI().QueueAnswer(answer);
    const TGuideRun run = AlignWithTree(tree);
    ASSERT_EQ(run.Shown.size(), 1u);
    EXPECT_EQ(run.Shown[0].Text, kNamesDoNotMatch);
    EXPECT_EQ(run.Shown[0].Buttons, (TMsgDlgButtons{mbYes, mbNo}));
    EXPECT_TRUE(run.Succeeded);
    EXPECT_EQ(run.PairwiseRan, answer == mrNo);
    EXPECT_EQ(askedNames.empty(), answer == mrNo);
    if (answer == mrYes) {
      EXPECT_EQ(askedNames, kNames);
      // Only the file name is compared, because the directory is a temporary one.
      EXPECT_EQ(fs::path(askedFile).filename(), "guide.nwk");
    }
  }
  // The editor closed with Cancel: the run goes on with its own tree.
  SetGuideTreeMatcher([](const std::vector<std::string>&, const std::string&) { return std::string(); });
  RecordingUI().Clear();
  RecordingUI().QueueAnswer(mrYes);
  EXPECT_TRUE(AlignWithTree(tree).PairwiseRan);
  // Takes the matcher away again so that later tests do not meet it.
  SetGuideTreeMatcher(nullptr);
}

// ---- Progress ----

class TReports : public IProgressReceiver {
 public:
  void SetProgress(int32_t percent) override { Values.push_back(percent); }
  std::vector<int32_t> Values;
};

// Derives from the progress class to reach its position fields, so that Percent can be checked at
// exact counts without a run.
class TBarsAt : public TClustalWProgress {
 public:
  void Set(int32_t p, int32_t pmax, int32_t m, int32_t mmax) {
    FPairwisePos = p;
    FPairwiseMax = pmax;
    FMultiplePos = m;
    FMultipleMax = mmax;
  }
};

TEST_F(ClustalWComponent, AReceiverGetsHalfOfEachBarsShareRisingToOneHundred) {
  struct Case {
    int32_t P, Pmax, M, Mmax, Percent;
  };
  // Each bar gives up to 50: 240 of 240 and 96 of 192 make 50 + 25 = 75. Exact halves go to the
  // even number: 1 of 4 is 12.5 and gives 12, 3 of 4 is 37.5 and gives 38. Twice 3 of 8 is 18.75 +
  // 18.75 = 37.5, also 38, where cutting each share to an integer first would give 36. A bar with
  // maximum 0 adds nothing instead of dividing by zero.
  for (const Case& c :
       {Case{120, 240, 0, 192, 25}, Case{240, 240, 96, 192, 75}, Case{1, 4, 0, 4, 12}, Case{3, 4, 0, 4, 38},
        Case{3, 8, 3, 8, 38}, Case{240, 240, 192, 192, 100}, Case{0, 0, 5, 10, 25}}) {
    TBarsAt bars;
    bars.Set(c.P, c.Pmax, c.M, c.Mmax);
    EXPECT_EQ(bars.Percent(), c.Percent) << c.P << "/" << c.Pmax << " " << c.M << "/" << c.Mmax;
  }
  TClustalW component;
  TReports reports;
  component.SetProgressReceiver(&reports);
  component.SetSequences(RandomRows(6, 60, "ACGT", 3));
  AlignToEnd(component);
  ASSERT_TRUE(component.Succeeded);
  // Has to stop the test when nothing was reported, since back() on an empty vector is undefined.
  ASSERT_FALSE(reports.Values.empty());
  EXPECT_EQ(reports.Values.back(), 100);
  // Repeated values are allowed; a step backwards is not.
  EXPECT_TRUE(std::is_sorted(reports.Values.begin(), reports.Values.end()));
  // Without a progress window there is nothing to report to.
  component.SetShowProgress(false);
  EXPECT_EQ(component.ProgressDlg(), nullptr);
}

}  // namespace
}  // namespace kest::test
