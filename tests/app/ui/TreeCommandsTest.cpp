// Distance trees from the main window's menu on a real FASTA file and on a distance matrix file: options,
// the matrix thread, the tree thread and the tree explorer the result opens in, beside ape and phangorn.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <map>
#include <random>
#include <sstream>

#include "analysis/AnalysisInfo.h"
#include "analysis/AnalysisPrefDlgCore.h"
#include "analysis/CommandThreads.h"
#include "analysis/ProcessPack.h"
#include "app/KestMainForm.h"
#include "core/UIServices.h"
#include "core/ui/QtTestUI.h"
#include "core/ui/RuntimeProgressDlg.h"
#include "formats/DataFileOpening.h"
#include "methods/AnalysisInfoPartsImpl.h"
#include "methods/ModelSelectionThreads.h"
#include "ml/analyzer/MLTreeAnalyzer.h"
#include "results/ProcessMLTreeCmds.h"
#include "results/ProcessParsimTreeCmds.h"
#include "results/ProcessRizIvozCmds.h"
#include "results/ProcessTreeCmds.h"
#include "shell/ActiveData.h"
#include "shell/MultithreadedCalc.h"
#include "shell/SessionTest.h"
#include "support/MenuClicks.h"
#include "support/Screenshot.h"
#include "support/ScriptedAnalysisOptions.h"
#include "tree/PartitionList.h"
#include "tree/TreeList.h"
#include "treebuild/ComputeParsimInfo.h"
#include "treebuild/DistBootstrapThreads.h"
#include "treebuild/ParsimonyTestUtil.h"
#include "treebuild/TreeBuildTestUtil.h"
#include "treedraw/TreeBox.h"
#include "treedraw/ui/TreePictureFiles.h"
#include "treeexplorer/ui/TreeViewForm.h"

namespace kest {
// Named: the test programs compile their sources in batches, where anonymous namespaces merge.
namespace tree_commands_test {

namespace fs = std::filesystem;
using test::RecordingUI;

// Runs the distance, parsimony and likelihood tree commands from menu or launcher to result, and
// compares the trees and figures with reference files from other programs. Three fixtures build on
// one another: TreeCommands prepares the form, the scripted options and the cleanup,
// ParsimonyCommands adds openers for parsimony results, and LikelihoodCommands adds those for
// likelihood and model tests. A result either opens a real explorer, whose tree is read back as
// Newick, or goes to a recording opener that stores the analysis in Opened. Analyses end through
// the event loop, so tests trigger a command and then process events until a result, a message or
// the end of the threads is seen. Trees are compared as maps of edges to lengths, first by
// topology and then by length.
constexpr int kTaxa = 12;

// Returns the logged texts in order, without the entries of kind "custom" and "wait", so that
// searches and failure output deal with the remaining entries.
std::vector<std::string> Texts() {
  std::vector<std::string> texts;
  for (const auto& s : RecordingUI().Log())
    if (s.Kind != "custom" && s.Kind != "wait") texts.push_back(s.Text);
  return texts;
}

// Matches a part of a message, so a test can name the telling words of a longer text. Tests that
// need the exact message search Texts() themselves.
bool Shown(const std::string& text) {
  for (const auto& t : Texts())
    if (t.find(text) != std::string::npos) return true;
  return false;
}

// Pads numbers below ten with a zero: 9 gives Taxon09 and 10 gives Taxon10. The position in the
// list is the taxon's index, which the matrix file test relies on when it writes its rows.
TStringList FixtureNames() {
  TStringList names;
  for (int i = 1; i <= kTaxa; ++i) names.Add((i < 10 ? "Taxon0" : "Taxon") + std::to_string(i));
  return names;
}

// Both sides of a comparison are read with the same name list. Text that cannot be read records a
// failure and gives an empty map instead of stopping the test, which is why some callers compare
// sizes before topology.
std::map<std::string, double> EdgesOf(const std::string& newick, const TStringList& names = FixtureNames()) {
  TTreeList list;
  EXPECT_TRUE(list.ImportFromNewick(newick, &names)) << newick;
  if (list.Count() == 0) return {};
  return test::UnrootedEdges(list[0]);
}

std::map<std::string, double> PeerEdges(const std::string& file) {
  return EdgesOf(test::ReadTextFile(test::DataPath("distance/" + file).string()));
}

// ape's K80 distances with pairwise deletion, lower triangle (tests/data/distance/make_fixture.R).
std::map<std::pair<int, int>, double> ApeK80() {
  std::map<std::pair<int, int>, double> d;
  std::ifstream in(test::DataPath("distance/dist_dna.txt"));
  // A row counts only if its six fields can be read, so a heading with words in the index columns
  // is skipped. Of the rest, just the K80 rows without gamma and with pairwise deletion are kept,
  // keyed by row and column as in the file.
  for (std::string line; std::getline(in, line);) {
    std::istringstream row(line);
    std::string model, gamma, deletion, value;
    int i = 0, j = 0;
    if (!(row >> model >> gamma >> deletion >> i >> j >> value)) continue;
    if (model == "K80" && gamma == "none" && deletion == "pairwise") d[{i, j}] = std::stod(value);
  }
  return d;
}

// Looks a name up in the first column and returns the second. A missing row and a blank value both
// give an empty string, so callers must test for that before converting to a number.
std::string GridValue(const QTableWidget* grid, const std::string& name) {
  for (int r = 0; r < grid->rowCount(); ++r)
    if (grid->item(r, 0) && grid->item(r, 0)->text().toStdString() == name && grid->item(r, 1))
      return grid->item(r, 1)->text().toStdString();
  return "";
}

// Returns the first explorer that was not open before the command, or null while there is none, so
// it can be polled from an event loop.
TTreeViewForm* NewExplorer(const QList<QWidget*>& before) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* t = qobject_cast<TTreeViewForm*>(w); t && !before.contains(w)) return t;
  return nullptr;
}

// What reached the tree openers, and the analyses they were given.
struct TRecordedOpen {
  // The tag given by the opener that was called, which tells a test the route the result took.
  std::string Kind;
  std::unique_ptr<TAnalysisInfo> Info;
};

class TreeCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    RecordingUI().Clear();
    Form.SetRunMode(0);
    InstallAnalysisInfoParts();
    InstallDataFileOpener();
    InstallTreePictureServices();
    RegisterTreeExplorer();
    RegisterTreeLaunchers();
    Options.SetSettingsFilePath((fs::temp_directory_path() / "kest_tree_command_settings.json").string());
    // Options is a member of this fixture, so the previous source has to be put back before the
    // fixture goes.
    FPrevious = SetSharedAnalysisOptions(&Options);
    Before = QApplication::topLevelWidgets();
  }
  void TearDown() override {
    // The recording openers capture this fixture. They are removed first, so that nothing can call
    // into it once it is destroyed.
    ResetTreeResultOpeners();
    SetFixedBootstrapSeed(std::nullopt);
    SetSharedAnalysisOptions(FPrevious);
    SetSessionTestMode(true);
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w != &Form) w->close();
    SetSessionTestMode(false);
    ActiveData().CloseActiveData();
    // Carries out the deletions that closing the windows may have postponed, while the members
    // those windows might use still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Checked before the reset below: a run that left the flag set is reported, and the next test
    // still starts from an idle state.
    EXPECT_FALSE(MultithreadedCalcIsRunning());
    SetMultithreadedCalcIsRunning(false);
    RecordingUI().Clear();
  }
  // Clears the log after opening, so a test sees only what its own command says. An ASSERT in this
  // helper leaves the helper and not the calling test.
  void OpenFixture() {
    RecordingUI().QueueAnswer(mrYes);  // nucleotide
    RecordingUI().QueueAnswer(mrNo);   // not coding
    ASSERT_TRUE(DoOpenDataFile(test::DataPath("distance/fixture_alignment.fasta").string(), false));
    ASSERT_TRUE(ActiveData().HasActiveSequenceData());
    RecordingUI().Clear();
  }
  // The explorer the command opens and its tree as Newick.
  std::string OpenedNewick(TTreeViewForm** window = nullptr) {
    TTreeViewForm* w = nullptr;
    // The lambda also stores the window it finds, so w is set as soon as the wait succeeds. On a
    // timeout the texts shown so far are printed and an empty string is returned.
    EXPECT_TRUE(test::ProcessEventsUntil([&] { return (w = NewExplorer(Before)) != nullptr; }, 20000))
        << ::testing::PrintToString(Texts());
    if (!w || !w->CurrentTreeBox()) return "";
    // Reached only with an explorer that has a tree box; otherwise the caller's pointer keeps its
    // initial value.
    if (window) *window = w;
    std::string text;
    w->CurrentTreeBox()->GetNewickTree(false, text);
    return text;
  }
  // Openers that keep what they are given; the run ends when one was called.
  void RecordOpeners() {
    // A function that makes openers: the outer call fixes the tag, and the returned function takes
    // over the analysis and stores it under that tag.
    auto keep = [this](const char* kind) {
      return [this, kind](std::unique_ptr<TAnalysisInfo> info) { Opened.push_back({kind, std::move(info)}); };
    };
    TTreeResultOpeners& o = TreeResultOpeners();
    o.DistTree = keep("tree");
    o.DistBootstrapTree = keep("bootstrap");
  }
  // Ends as soon as Opened has an entry. A test that runs several commands must empty Opened
  // between them, or the wait returns at once with the earlier result.
  bool WaitForOpen() {
    return test::ProcessEventsUntil([this] { return !Opened.empty(); }, 30000);
  }
  // Replaces the whole list of choices, so options set before are not carried over.
  void NJWithBootstrap(int reps) {
    Options.Choices = {{"Model/Method", "Kimura 2-parameter model"},
                       {"Gaps/Missing Data", "Pairwise deletion"},
                       {"Test of Phylogeny", "Bootstrap method"},
                       {"Bootstrap Replicates", std::to_string(reps)}};
  }

  test::TAnsweringQtUI UI;
  TKestForm Form{QStringList{"kest"}};
  test::TScriptedOptions Options;
  QList<QWidget*> Before;
  // Owns the recorded analyses. References taken from an entry end when the list is cleared or,
  // because the vector may move its entries, when another is added.
  std::vector<TRecordedOpen> Opened;

 private:
  IAnalysisOptionsSource* FPrevious = nullptr;
};

TEST_F(TreeCommands, NeighborJoiningFromTheMenuOpensApesTree) {
  OpenFixture();
  Options.Choices = {{"Model/Method", "Kimura 2-parameter model"},
                     {"Gaps/Missing Data", "Pairwise deletion"}};
  test::ClickThrough(Form.menuBar(), "Analysis", {"Phylogeny", "Construct/Test Neighbor-Joining Tree..."});
  TTreeViewForm* window = nullptr;
  const auto ours = EdgesOf(OpenedNewick(&window));
  test::SaveScreenshot(window, "tree_command_nj");
  const auto ape = PeerEdges("nj_k80.tre");
  // Equal sizes come first, since an empty or incomplete map should stop the test before the finer
  // comparisons.
  ASSERT_EQ(ours.size(), ape.size());
  // A Robinson-Foulds distance of 0 means that both trees have the same splits; only then does
  // comparing the lengths edge by edge make sense.
  EXPECT_EQ(test::RobinsonFoulds(ours, ape), 0);
  EXPECT_LT(test::MaxLengthDifference(ours, ape), 1e-6);
}

// A least-squares user tree named with a calibration file (as the wizard and workflows name it): the
// analysis carries the file's calibrations, resolved on the tree; a file that cannot be read stops the run
// with its message and opens nothing.
TEST_F(TreeCommands, UserTreeCalibrationsComeWithTheAnalysis) {
  RecordOpeners();
  const fs::path dir = test::MakeTempDir("user_tree_calibrations");
  const TStringList names = FixtureNames();
  const fs::path calibrations = dir / "cal.txt";
  // The temporary stream is destroyed at the end of this statement, which closes the file before
  // the launcher reads it. Its two lines are the two calibrations the first case expects.
  std::ofstream(calibrations) << "!MRCA=a TaxonA=" << names[0] << " TaxonB=" << names[1]
                              << " minTime=1 maxTime=3\n!MRCA=b TaxonA=" << names[2] << " TaxonB=" << names[3]
                              << " minTime=5 maxTime=9\n";
  // A negative count marks the case that must be refused.
  const struct {
    const char* Name;
    fs::path File;
    int Calibrations;
  } cases[] = {{"a calibration file", calibrations, 2}, {"a missing file", dir / "none.txt", -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    OpenFixture();
    Opened.clear();
    RecordingUI().Clear();
    Options.Choices = {{"Model/Method", "Kimura 2-parameter model"},
                       {"User Tree File", test::DataPath("distance/nj_k80.tre").string()}};
    TProcessPack request{ppAnalyzeUserTree, ppLeastSquares};
    // The file name travels as a setting of the request. This is why the launcher is called
    // directly here and not through the menu.
    request.SetSetting(kRequestCalibrationFile, c.File.string());
    LaunchDistanceTreeAnalysis(dtdoOLSComputeUserTreeBLens, request);
    // For the missing file the log is read straight after this call without processing events, so
    // the refusal has to come inside the call itself.
    if (c.Calibrations < 0) {
      const auto texts = Texts();
      EXPECT_NE(std::find(texts.begin(), texts.end(), "Failed to load calibrations"), texts.end())
          << ::testing::PrintToString(texts);
      EXPECT_TRUE(Opened.empty());
    } else {
      ASSERT_TRUE(WaitForOpen()) << ::testing::PrintToString(Texts());
      const TAnalysisInfo& info = *Opened[0].Info;
      ASSERT_NE(info.MyCalibrations, nullptr);
      EXPECT_EQ(info.NumCalibrations(), c.Calibrations);
    }
    Opened.clear();
    ActiveData().CloseActiveData();
  }
}

TEST_F(TreeCommands, UPGMAFromTheMenuOpensPhangornsTree) {
  OpenFixture();
  Options.Choices = {{"Model/Method", "Kimura 2-parameter model"},
                     {"Gaps/Missing Data", "Pairwise deletion"}};
  // Triggers the action itself, which runs the same command without depending on where it stands
  // in the menu.
  Form.Action("ConstructUPGMATreeAction")->trigger();
  const auto ours = EdgesOf(OpenedNewick());
  const auto phangorn = PeerEdges("upgma_k80.tre");
  ASSERT_EQ(ours.size(), phangorn.size());
  EXPECT_EQ(test::RobinsonFoulds(ours, phangorn), 0);
  EXPECT_LT(test::MaxLengthDifference(ours, phangorn), 1e-6);
}

TEST_F(TreeCommands, TheChosenMESearchLevelReachesTheSearch) {
  OpenFixture();
  RecordOpeners();
  Options.Choices = {{"Model/Method", "Kimura 2-parameter model"},
                     {"Gaps/Missing Data", "Pairwise deletion"},
                     {"ME Search Level", "2"}};
  Form.Action("ConstructMETreeAction")->trigger();
  ASSERT_TRUE(WaitForOpen()) << ::testing::PrintToString(Texts());
  ASSERT_EQ(Opened[0].Kind, "tree");
  const TAnalysisInfo& info = *Opened[0].Info;
  // The option is given as text and must arrive in the analysis as a number: "2" becomes 2.
  EXPECT_EQ(info.SearchLevel, 2);
  ASSERT_TRUE(info.MyOriTreeList);
  ASSERT_EQ(info.MyOriTreeList->Count(), 1);
  // The minimum-evolution tree of ape's matrix shares most splits with ape's NJ tree.
  info.MyOriTreeList->AssignOtuNames(info.MyOtuNames);
  std::string text;
  info.MyOriTreeList->OutputNewickTree(0, true, false, 0, text);
  // Another criterion may choose a slightly different tree. Twelve taxa have 12 - 3 = 9 internal
  // splits, and a distance of 4 allows two of them to differ on each side.
  EXPECT_LE(test::RobinsonFoulds(EdgesOf(text), PeerEdges("nj_k80.tre")), 4);
}

TEST_F(TreeCommands, SeededBootstrapGivesTheSupportsOfADirectRun) {
  OpenFixture();
  RecordOpeners();
  // The same seed is given to the direct run below. Without it the two runs would draw different
  // replicates and their supports could not be compared one by one.
  SetFixedBootstrapSeed(777);
  NJWithBootstrap(100);
  Form.Action("ConstructNJTreeAction")->trigger();
  ASSERT_TRUE(WaitForOpen()) << ::testing::PrintToString(Texts());
  ASSERT_EQ(Opened[0].Kind, "bootstrap");
  TAnalysisInfo& info = *Opened[0].Info;
  const TTreeData& menuTree = (*info.MyOriTreeList)[0];

  // The same replicates run directly on the matrix and the computer the run kept.
  TTreeData tree(kTaxa, true, false, false);
  TPartitionList splits(kTaxa, 0, false);
  // The direct run works on a copy of the kept matrix, and it uses the distance computer that
  // still belongs to info. The analysis must therefore stay in Opened until the run has ended.
  TSquareDistMatrix d;
  d.CopyFrom(info.MyDistMat);
  TBootstrapNJThread direct(&tree, d.Get());
  direct.SetDistEstimator(*info.MyDistComputer, false);
  // The seed alone has to decide the supports, so the match must also hold with the number of
  // threads asked for here.
  direct.SetNumThreads(3);
  direct.NoOfReplicates = 100;
  direct.PartitionList = &splits;
  direct.MasterSeed = 777;
  ASSERT_TRUE(direct.Start());
  // The tree, the split list and the replicate count belong to the running threads until this
  // returns, so nothing is compared before.
  direct.WaitFor();
  ASSERT_TRUE(direct.Success()) << direct.GetMessagesText();
  // Replicates whose distances cannot be computed (the mostly-N taxon) are left out on both sides.
  EXPECT_EQ(info.ValidReps, direct.ReplicatesDone);
  // Enough replicates must remain for the comparison to mean something; two runs without any valid
  // replicate would agree as well.
  EXPECT_GT(info.ValidReps, 50);
  int compared = 0;
  // Indexes below kTaxa are left out. For 12 taxa the loop runs from 12 to 2 * 12 - 3 = 21, which
  // is ten nodes.
  for (int i = kTaxa; i <= 2 * kTaxa - 3; ++i, ++compared)
    EXPECT_EQ(menuTree.GetStats(i), tree.GetStats(i)) << i;
  // Proves that the loop visited its ten nodes; a wrong bound could otherwise pass without
  // comparing anything.
  EXPECT_EQ(compared, kTaxa - 2);
}

TEST_F(TreeCommands, StoppedBootstrapOpensWithTheReplicatesThatRan) {
  // Long enough that Stop comes during the replicates: 30 random sequences of 2,000 sites (fixed seed).
  std::mt19937 random(58);
  const fs::path file = test::MakeTempDir("tree_stop") / "random.fas";
  {
    std::ofstream out(file);
    for (int t = 0; t < 30; ++t) {
      out << ">T" << t << "\n";
      // The output of mt19937 for a given seed is fixed by the C++ standard, so the same alignment
      // is written on each platform.
      for (int k = 0; k < 2000; ++k) out << "ACGT"[random() % 4];
      out << "\n";
    }
  }
  RecordingUI().QueueAnswer(mrYes);
  RecordingUI().QueueAnswer(mrNo);
  ASSERT_TRUE(DoOpenDataFile(file.string(), false));
  RecordOpeners();
  // The replicate number has to be far larger than what can finish before the click, or the run
  // would end by itself and there would be nothing to stop.
  Options.Choices = {{"Model/Method", "p-distance"},
                     {"Test of Phylogeny", "Bootstrap method"},
                     {"Bootstrap Replicates", "10000"}};
  Form.Action("ConstructNJTreeAction")->trigger();
  TRuntimeProgressDlg* progress = nullptr;
  ASSERT_TRUE(test::ProcessEventsUntil(
      [&] {
        // The dialog is looked up on each pass, because it appears only after the command has
        // started. Once found, the pointer is kept for the click on its button.
        for (QWidget* w : QApplication::topLevelWidgets())
          if (auto* p = qobject_cast<TRuntimeProgressDlg*>(w); p && p->isVisible()) progress = p;
        if (!progress) return false;
        const std::string row = GridValue(progress->RunStatusStrGrid(), "Bootstrap Rep #");
        // The blank check must come first, since stoi throws on an empty string. Waiting for 40
        // gives the lower bound used for ValidReps below.
        return !row.empty() && std::stoi(row) >= 40;
      },
      30000))
      << ::testing::PrintToString(Texts());
  // Queued before the click, so that it is ready for a question asked while the click is being
  // handled.
  RecordingUI().QueueAnswer(mrYes);
  QTest::mouseClick(progress->StopButton(), Qt::LeftButton);
  ASSERT_TRUE(WaitForOpen()) << ::testing::PrintToString(Texts());
  ASSERT_EQ(Opened[0].Kind, "bootstrap");
  const TAnalysisInfo& info = *Opened[0].Info;
  EXPECT_GE(info.ValidReps, 40);
  EXPECT_LT(info.ValidReps, 10000);
  // Every support counts out of the replicates that ran.
  const TTreeData& tree = (*info.MyOriTreeList)[0];
  // With 30 sequences the loop covers nodes 30 to 57. A support above ValidReps would mean that
  // the counts and their total come from different sets of replicates.
  for (int i = 30; i <= 2 * 30 - 3; ++i) EXPECT_LE(tree.GetStats(i), info.ValidReps) << i;
}

TEST_F(TreeCommands, TheSameMatrixFromAFileGivesTheSameTree) {
  const fs::path file = test::MakeTempDir("tree_matrix") / "k80.kst";
  {
    std::ofstream out(file);
    out << "#kest\n!Format DataType=Distance;\n";
    const TStringList names = FixtureNames();
    for (int i = 0; i < kTaxa; ++i) out << "#" << names[i] << "\n";
    const auto d = ApeK80();
    // Seventeen significant digits bring a double back unchanged from text, so the file holds the
    // same matrix and any difference in the tree comes from reading or building.
    out << std::setprecision(17);
    // Writes the lower triangle without its diagonal: row 1 has one value and row 11 has eleven.
    // In row 3 the values for columns 0 and 1 are followed by a space and the one for column 2 by
    // a line end.
    for (int i = 1; i < kTaxa; ++i) {
      for (int j = 0; j < i; ++j) out << d.at({i, j}) << (j + 1 < i ? " " : "\n");
    }
  }
  // No answers are queued here: unlike the sequence files, this one is opened without the
  // questions about nucleotide and coding data.
  ASSERT_TRUE(DoOpenDataFile(file.string(), false));
  ASSERT_TRUE(ActiveData().HasActiveDistanceData());
  Form.Action("ConstructNJTreeAction")->trigger();
  const auto ours = EdgesOf(OpenedNewick());
  EXPECT_EQ(test::RobinsonFoulds(ours, PeerEdges("nj_k80.tre")), 0);
  EXPECT_LT(test::MaxLengthDifference(ours, PeerEdges("nj_k80.tre")), 1e-6);
}

TEST_F(TreeCommands, ANegativeDistanceStopsTheMatrixTree) {
  const fs::path file = test::MakeTempDir("tree_matrix") / "bad.kst";
  // The third row belongs to d and holds its distances to a, b and c, so the negative value lies
  // between d and b. The other distances are valid, which leaves it as the one reason for the
  // stop.
  std::ofstream(file) << "#kest\n!Format DataType=Distance;\n#a\n#b\n#c\n#d\n0.1\n0.2 0.3\n0.4 -0.5 0.6\n";
  ASSERT_TRUE(DoOpenDataFile(file.string(), false));
  RecordOpeners();
  RecordingUI().Clear();
  Form.Action("ConstructNJTreeAction")->trigger();
  // Waits for the message and also for the last self-freeing thread to go. With the message alone,
  // a result could still arrive after the check that nothing was opened.
  EXPECT_TRUE(test::ProcessEventsUntil([this] {
    return Shown("Missing data or invalid distances in the marix") &&
           TKESTThread::FreeOnTerminateCount() == 0;
  })) << ::testing::PrintToString(Texts());
  EXPECT_TRUE(Opened.empty());
  EXPECT_EQ(TKESTThread::FreeOnTerminateCount(), 0);
}

// Each refusal of the distance-tree launcher: its message, no thread, nothing counted.
TEST_F(TreeCommands, RefusalsStartNoThread) {
  // Busy sets the flag of a running multi-threaded calculation before the command, and Messages
  // holds parts of the texts that must all appear.
  struct TCase {
    const char* Action;
    std::vector<std::pair<std::string, std::string>> Choices;
    int Taxa;
    bool Busy;
    std::vector<std::string> Messages;
  };
  // Three taxa fail the minimum of four for either test. The busy case uses five, so that it
  // passes this minimum and is refused for the running calculation instead.
  const std::vector<TCase> cases = {
      {"ConstructNJTreeAction",
       {{"Test of Phylogeny", "Bootstrap method"}, {"Bootstrap Replicates", "10"}},
       3,
       false,
       {"At least four taxa are needed for bootstrapping."}},
      {"ConstructNJTreeAction",
       {{"Test of Phylogeny", "Bootstrap method"}, {"Bootstrap Replicates", "10"}},
       5,
       true,
       {"another multi-threaded calculation is running", "Operation aborted"}},
      {"ConstructNJTreeAction",
       {{"Test of Phylogeny", "Interior-branch test"}},
       3,
       false,
       {"At least four taxa are needed for the CP Test."}},
  };
  const fs::path dir = test::MakeTempDir("tree_refusals");
  for (const TCase& c : cases) {
    const fs::path file = dir / ("t" + std::to_string(c.Taxa) + ".fas");
    {
      std::ofstream out(file);
      // The sequences differ at one site, where the letter repeats after four taxa: with five
      // taxa, s0 and s4 both have A and are identical.
      for (int t = 0; t < c.Taxa; ++t)
        out << ">s" << t << "\nACGTACGTAC"
            << "ACGT"[t % 4] << "GGTTA\n";
    }
    RecordingUI().QueueAnswer(mrYes);
    RecordingUI().QueueAnswer(mrNo);
    ASSERT_TRUE(DoOpenDataFile(file.string(), false));
    RecordOpeners();
    RecordingUI().Clear();
    // Set after the file is open, so that the flag concerns the command alone.
    SetMultithreadedCalcIsRunning(c.Busy);
    Options.Choices = c.Choices;
    Form.Action(c.Action)->trigger();
    // The result of the wait is not used, since the checks below name each message that is
    // missing.
    test::ProcessEventsUntil([&] {
      return std::all_of(c.Messages.begin(), c.Messages.end(),
                         [this](const std::string& m) { return Shown(m); }) &&
             TKESTThread::FreeOnTerminateCount() == 0;
    });
    for (const std::string& m : c.Messages) EXPECT_TRUE(Shown(m)) << m << ::testing::PrintToString(Texts());
    EXPECT_TRUE(Opened.empty());
    EXPECT_EQ(TKESTThread::FreeOnTerminateCount(), 0);
    // A refused command must leave the flag as it found it. In the busy case it stays set, because
    // it stands for another calculation that is still running.
    EXPECT_EQ(MultithreadedCalcIsRunning(), c.Busy);
    // Reset by the test itself, since TearDown reports a flag that is still set.
    SetMultithreadedCalcIsRunning(false);
    ActiveData().CloseActiveData();
  }
}

}  // namespace tree_commands_test
}  // namespace kest

namespace kest {
namespace tree_commands_test {

// The simulated parsimony fixture (tests/data/pars/simulate.R) written as FASTA.
fs::path ParsimonyFasta() {
  // Each stream is a local object and is closed on return, so the caller gets the path of a
  // complete file.
  const fs::path file = test::MakeTempDir("tree_mp") / "s20.fas";
  std::ifstream in(test::DataPath("pars/s20.phy"));
  std::ofstream out(file);
  std::string line;
  std::getline(in, line);
  for (std::string name, seq; in >> name >> seq;) out << ">" << name << "\n" << seq << "\n";
  return file;
}

// Looks a figure up in lines of a name and a number; a line whose second word is not a number is
// passed over. It returns -1 if the name is missing, which callers can tell from a real length.
double PhangornFigure(const std::string& name) {
  std::ifstream in(test::DataPath("pars/s20.phangorn.txt"));
  for (std::string line; std::getline(in, line);) {
    std::istringstream row(line);
    std::string key;
    double value = 0;
    if (row >> key >> value && key == name) return value;
  }
  return -1;
}

// Inherits the set-up and the cleanup, but not the tests: a TEST_F belongs to the fixture class it
// names, so those of TreeCommands do not run again here.
class ParsimonyCommands : public TreeCommands {
 protected:
  // Answers for nucleotide data that is not coding, so protein files must be opened by the test
  // itself. The log is cleared to leave just the messages of the command that follows.
  void OpenFasta(const fs::path& file) {
    RecordingUI().QueueAnswer(mrYes);
    RecordingUI().QueueAnswer(mrNo);
    ASSERT_TRUE(DoOpenDataFile(file.string(), false));
    RecordingUI().Clear();
  }
  // Has to be called before the command is triggered. TearDown of the base class removes these
  // openers together with the others.
  void RecordParsimony() {
    TTreeResultOpeners& o = TreeResultOpeners();
    o.ParsimonyTree = [this](std::unique_ptr<TAnalysisInfo> info) {
      Opened.push_back({"mp", std::move(info)});
    };
    o.ParsimonyBootstrapTree = [this](std::unique_ptr<TAnalysisInfo> info) {
      Opened.push_back({"mp bootstrap", std::move(info)});
    };
  }
};

TEST_F(ParsimonyCommands, TBRSearchFromTheMenuFindsPhangornsLength) {
  OpenFasta(ParsimonyFasta());
  RecordParsimony();
  Options.Choices = {{"MP Search Method", "Tree-Bisection-Reconnection (TBR)"},
                     {"No. of Initial Trees (random addition)", "3"}};
  test::ClickThrough(Form.menuBar(), "Analysis", {"Phylogeny", "Construct/Test Maximum Parsimony Tree(s)"});
  ASSERT_TRUE(WaitForOpen()) << ::testing::PrintToString(Texts());
  ASSERT_EQ(Opened[0].Kind, "mp");
  const TAnalysisInfo& info = *Opened[0].Info;
  ASSERT_TRUE(info.MyOriTreeList);
  ASSERT_GE(info.MyOriTreeList->Count(), 1);
  EXPECT_EQ(info.NoOfSeqs, 20);
  EXPECT_EQ(info.NoOfSites, 600);
  const int best = static_cast<int>(PhangornFigure("pratchet_length"));
  // Guards against a missing figure, which would be -1 and would turn the comparisons below into
  // misleading failures.
  ASSERT_GT(best, 0);
  // Every tree kept is as short as phangorn's ratchet found; its indices are those of phangorn's tree of
  // that length.
  for (int t = 0; t < info.MyOriTreeList->Count(); ++t) {
    // The length is computed again from the mapped data and the tree, so the check does not depend
    // on a length reported by the search.
    TComputeParsimInfo p;
    p.SetSeqs(info.MyMappedData);
    p.SetIsNucData(true);
    p.NoOfSites = info.NoOfSites;
    p.SetTreeData((*info.MyOriTreeList)[t]);
    EXPECT_EQ(p.ComputeTreeLength(), best) << t;
    const TParsimTreeIndices ix = p.ComputeTreeIndices();
    // The indices are ratios of whole step counts, so equal trees must give equal values. The
    // tolerance covers no more than rounding and the digits in the file.
    EXPECT_NEAR(ix.CI, PhangornFigure("CI"), 1e-9) << t;
    EXPECT_NEAR(ix.RI, PhangornFigure("RI"), 1e-9) << t;
  }
}

}  // namespace tree_commands_test
}  // namespace kest

namespace kest {
namespace tree_commands_test {

// The 12-taxon likelihood fixture (tests/data/ml/make_fixture.py) written as FASTA, or its first taxa; the
// last one all gaps when asked.
fs::path LikelihoodFasta(int taxa = 12, bool emptyLast = false) {
  const fs::path file = test::MakeTempDir("tree_ml") / ("sim" + std::to_string(taxa) + ".fas");
  std::ifstream in(test::DataPath("ml/sim12.phy"));
  std::ofstream out(file);
  std::string line;
  std::getline(in, line);
  int written = 0;
  // The limit is tested before the next pair is read, so reading stops after the requested number
  // of sequences.
  for (std::string name, seq; written < taxa && in >> name >> seq; ++written) {
    // For four taxa this is the row with written equal to 3. Its gaps keep the old length, so the
    // alignment stays rectangular while the sequence holds no data.
    if (emptyLast && written == taxa - 1) seq.assign(seq.size(), '-');
    out << ">" << name << "\n" << seq << "\n";
  }
  return file;
}

// Counts model test results instead of displaying them, and stores likelihood trees in Opened.
// SetUp runs the base class first and TearDown runs it last, so the handlers added here are gone
// before the form's windows are closed.
class LikelihoodCommands : public ParsimonyCommands {
 protected:
  void SetUp() override {
    ParsimonyCommands::SetUp();
    // Passes the finished thread on to the form, which leads to the results display that is
    // replaced on the next line.
    SetModelTestDoneHandler([this](TKESTThread& t) { Form.ModelSelectionDone(t); });
    // The previous display is kept in FModels and put back in TearDown, because this one captures
    // the fixture.
    FModels = SetModelTestResultsDisplay([this](IAnalysisRunRecord*) { ++ModelResults; });
    TTreeResultOpeners& o = TreeResultOpeners();
    o.MLTree = [this](std::unique_ptr<TAnalysisInfo> info) { Opened.push_back({"ml", std::move(info)}); };
    // Unlike the other openers this one returns a value, true, so it cannot share their form.
    o.MLBootstrapTree = [this](std::unique_ptr<TAnalysisInfo> info) {
      Opened.push_back({"ml bootstrap", std::move(info)});
      return true;
    };
  }
  void TearDown() override {
    SetModelTestDoneHandler(nullptr);
    SetModelTestResultsDisplay(FModels);
    // Checked before it is set to zero, so an analysis that was counted but never taken off the
    // count fails the test and does not disturb the next one.
    EXPECT_EQ(NumSingleThreadedMLAnalyses(), 0);
    SetNumSingleThreadedMLAnalyses(0);
    ParsimonyCommands::TearDown();
  }
  // A result can reach its opener while its thread is still finishing. Flags and counts that the
  // thread clears at its end should be checked after this wait.
  bool WaitForThreads() {
    return test::ProcessEventsUntil([] { return TKESTThread::FreeOnTerminateCount() == 0; }, 60000);
  }
  int ModelResults = 0;

 private:
  TModelTestResultsDisplay FModels;
};

TEST_F(LikelihoodCommands, SearchFromTheMenuOpensTheTreeAndEndsItsCount) {
  OpenFasta(LikelihoodFasta());
  Options.Choices = {{"Model/Method", "Hasegawa-Kishino-Yano model"}, {"Number of Threads", "1"}};
  test::ClickThrough(Form.menuBar(), "Analysis", {"Phylogeny", "Construct/Test Maximum Likelihood Tree..."});
  // Read before any further events are waited for, so the launcher has to count the analysis
  // before the click returns. With one thread it is this count that rises, not the multi-threaded
  // flag.
  EXPECT_EQ(NumSingleThreadedMLAnalyses(), 1);
  ASSERT_TRUE(WaitForOpen()) << ::testing::PrintToString(Texts());
  ASSERT_TRUE(WaitForThreads());
  ASSERT_EQ(Opened[0].Kind, "ml");
  const TAnalysisInfo& info = *Opened[0].Info;
  ASSERT_TRUE(info.MyOriTreeList);
  ASSERT_EQ(info.MyOriTreeList->Count(), 1);
  ASSERT_TRUE(info.MyMLAnalyzer);
  EXPECT_LT(info.MyMLAnalyzer->GetLogLikelihood(), 0);
  // The tree the simulation used: the search finds its topology.
  const auto truth = EdgesOf(test::ReadTextFile(test::DataPath("ml/sim12.nwk").string()), info.MyOtuNames);
  info.MyOriTreeList->AssignOtuNames(info.MyOtuNames);
  std::string text;
  // The names were assigned just before, so that the Newick text can be read back with the same
  // list.
  info.MyOriTreeList->OutputNewickTree(0, true, false, 0, text);
  EXPECT_EQ(test::RobinsonFoulds(EdgesOf(text, info.MyOtuNames), truth), 0) << text;
}

TEST_F(LikelihoodCommands, BootstrapAndModelTestReachTheirThreadsFromTheMenu) {
  OpenFasta(LikelihoodFasta());
  SetFixedBootstrapSeed(5);
  // Two threads take the other route: the run sets the multi-threaded flag, which the next check
  // reads straight after the click.
  Options.Choices = {{"Model/Method", "Hasegawa-Kishino-Yano model"},
                     {"Test of Phylogeny", "Standard Bootstrap (slow)"},
                     {"Bootstrap Replicates", "3"},
                     {"Number of Threads", "2"}};
  test::ClickThrough(Form.menuBar(), "Analysis", {"Phylogeny", "Construct/Test Maximum Likelihood Tree..."});
  EXPECT_TRUE(MultithreadedCalcIsRunning());
  ASSERT_TRUE(WaitForOpen()) << ::testing::PrintToString(Texts());
  ASSERT_TRUE(WaitForThreads());
  ASSERT_EQ(Opened[0].Kind, "ml bootstrap");
  EXPECT_EQ(Opened[0].Info->ValidReps, 3);
  // Must follow WaitForThreads, since the result is delivered before the thread has necessarily
  // ended.
  EXPECT_FALSE(MultithreadedCalcIsRunning());

  // The alignment is still open from the first half, and the emptied list drops the bootstrap
  // options before the model test starts.
  Options.Choices = {};
  RecordingUI().Clear();
  test::ClickThrough(Form.menuBar(), "Analysis", {"Models", "Find Best DNA/Protein Models (ML)..."});
  EXPECT_TRUE(MultithreadedCalcIsRunning());
  ASSERT_TRUE(test::ProcessEventsUntil([this] { return ModelResults > 0; }, 60000))
      << ::testing::PrintToString(Texts());
  ASSERT_TRUE(WaitForThreads());
  // Exactly one result is expected, and it is checked after the threads have ended, so a second
  // delivery would be noticed.
  EXPECT_EQ(ModelResults, 1);
}

// The filtered model test from the menu ("Approach" = "Filtered (fast)"): its thread fits fewer than the 24
// candidates, publishes them with the omission sentence, and the results page opens.
TEST_F(LikelihoodCommands, FilteredModelTestFromTheMenuPublishesFewerFits) {
  OpenFasta(LikelihoodFasta());
  // If the thread were of another type, both would stay at -1 and the bounds below would fail.
  int32_t evaluated = -1, published = -1;
  std::string caption;
  // Replaces the handler from SetUp. The figures are copied before the thread is handed to the
  // form, so they are read while nothing else has handled its analysis yet.
  SetModelTestDoneHandler([&](TKESTThread& t) {
    if (auto* a = dynamic_cast<TAdaptiveModelTestThread*>(&t)) {
      evaluated = a->NumModelsEvaluated;
      published = a->ModelsAnalysed;
      if (a->MLAnalysisInfo) caption = a->MLAnalysisInfo->ModelSelectionCaption;
    }
    // The call the replaced handler made has to be repeated here; without it ModelResults would
    // not rise and the wait below would run out.
    Form.ModelSelectionDone(t);
  });
  Options.Choices = {{"Approach", "Filtered (fast)"}, {"Number of Threads", "2"}};
  RecordingUI().Clear();
  Form.Action("FindBestDNAAction")->trigger();
  ASSERT_TRUE(test::ProcessEventsUntil([this] { return ModelResults > 0; }, 60000))
      << ::testing::PrintToString(Texts());
  ASSERT_TRUE(WaitForThreads());
  EXPECT_EQ(ModelResults, 1);
  EXPECT_GT(evaluated, 6);
  // Fewer than the 24 candidates shows that the filter left models out, while the lower bound
  // shows that it did not stop after a handful.
  EXPECT_LT(evaluated, 24);
  EXPECT_EQ(published, evaluated);
  // The sentence must state the models left out, not those fitted: with 10 fits it says 14.
  EXPECT_EQ(caption,
            "To enhance computational efficiency, ML calculations were omitted for " +
                std::to_string(24 - evaluated) +
                " substitution models deemed likely suboptimal based on BIC and AICc values of base models");
}

// Every likelihood request that ends before a thread: its message, and nothing left counted.
TEST_F(LikelihoodCommands, RequestsThatStartNoThreadLeaveNothingCounted) {
  // Types become the process types of the request, and an empty Message means that no text is
  // checked for that case.
  struct TCase {
    int Taxa;
    TDistTreeDlgOption Operation;
    std::vector<TProcessType> Types;
    std::string Message;
  };
  const std::vector<TCase> cases = {
      // Four taxa pass the options; the unusable one goes when the data are prepared.
      {4, dtdoMLTree, {ppInfer, ppML}, "At least four sequences are needed for likelihood tree construction"},
      {12, dtdoMLIQTree, {ppInfer, ppMLIQTree}, "Application Error: invalid call to DoIQTreeInference"},
      {12, dtdoMLClockTestLocal, {ppMLClockLocal}, ""},
  };
  for (const TCase& c : cases) {
    // In the four-taxon case the last sequence is all gaps, so only three usable ones remain once
    // it is disabled.
    OpenFasta(LikelihoodFasta(c.Taxa, c.Taxa == 4));
    RecordingUI().QueueAnswer(mrYes);  // disable the unusable sequence
    Options.Choices = {};
    TProcessPack request;
    for (TProcessType t : c.Types) request.AddProcessType(t);
    LaunchMLAnalysis(c.Operation, request);
    // Returns at once if no thread exists, and otherwise lets a wrongly started one finish, so
    // that it shows up in the checks below.
    ASSERT_TRUE(WaitForThreads());
    if (!c.Message.empty()) EXPECT_TRUE(Shown(c.Message)) << c.Message << ::testing::PrintToString(Texts());
    EXPECT_TRUE(Opened.empty()) << c.Operation;
    EXPECT_FALSE(MultithreadedCalcIsRunning()) << c.Operation;
    EXPECT_EQ(NumSingleThreadedMLAnalyses(), 0) << c.Operation;
    ActiveData().CloseActiveData();
    RecordingUI().Clear();
  }
}

}  // namespace tree_commands_test
}  // namespace kest

namespace kest {
namespace tree_commands_test {

// Requests the parsimony launcher refuses: their message and no thread.
TEST_F(ParsimonyCommands, RefusalsStartNoThread) {
  struct TCase {
    std::vector<std::string> Seqs;
    std::string Message;
  };
  // A site is informative if at least two states occur at least twice each. Here the last column
  // reads A, C, G, T, A and the first A, A, A, A, T, so in both just one state repeats; the other
  // columns are constant.
  const std::vector<TCase> cases = {
      // The options step already asks for four taxa.
      {{"ACGTACGTAA", "ACGTACGTCC", "ACGTACGTGG"}, "At least 4 taxa are required"},
      // Only singletons: no site tells trees apart.
      {{"ACGTACGTAA", "ACGTACGTAC", "ACGTACGTAG", "ACGTACGTAT", "TCGTACGTAA"},
       "There are no parsimony informative sites"},
  };
  const fs::path dir = test::MakeTempDir("tree_mp_refusals");
  int k = 0;
  for (const TCase& c : cases) {
    const fs::path file = dir / ("c" + std::to_string(k++) + ".fas");
    {
      std::ofstream out(file);
      for (std::size_t t = 0; t < c.Seqs.size(); ++t) out << ">s" << t << "\n" << c.Seqs[t] << "\n";
    }
    OpenFasta(file);
    RecordParsimony();
    Form.Action("ConstructMPTreeAction")->trigger();
    // Both conditions must hold together, so the checks below cannot run while a thread is still
    // able to deliver a result.
    EXPECT_TRUE(test::ProcessEventsUntil([&] {
      return Shown(c.Message) && TKESTThread::FreeOnTerminateCount() == 0;
    })) << c.Message
        << ::testing::PrintToString(Texts());
    EXPECT_TRUE(Opened.empty());
    EXPECT_EQ(TKESTThread::FreeOnTerminateCount(), 0);
    ActiveData().CloseActiveData();
  }
}

TEST_F(ParsimonyCommands, TBROnProteinsSearchesTheResidueSets) {
  // Eight protein sequences drifting from one ancestor (fixed seed).
  std::mt19937 random(32);
  const std::string residues = "ACDEFGHIKLMNPQRSTVWY";
  std::string root(120, 'A');
  // All sequences start from this random ancestor, which gives them shared residues and hence a
  // history to search.
  for (char& c : root) c = residues[random() % 20];
  const fs::path file = test::MakeTempDir("tree_mp_protein") / "p.fas";
  {
    std::ofstream out(file);
    for (int t = 0; t < 8; ++t) {
      std::string s = root;
      // Later sequences drift further: p0 gets 10 draws and p7 gets 38. A draw may hit a position
      // twice or pick the residue already there, so the real number of differences can be smaller.
      for (int m = 0; m < 10 + 4 * t; ++m) s[random() % s.size()] = residues[random() % 20];
      out << ">p" << t << "\n" << s << "\n";
    }
  }
  // One answer is enough here, as no coding question follows for proteins. OpenFasta would answer
  // yes to the first question, so it cannot be used.
  RecordingUI().QueueAnswer(mrNo);  // not nucleotide
  ASSERT_TRUE(DoOpenDataFile(file.string(), false));
  RecordingUI().Clear();
  RecordParsimony();
  Options.Choices = {{"MP Search Method", "Tree-Bisection-Reconnection (TBR)"},
                     {"No. of Initial Trees (random addition)", "3"}};
  Form.Action("ConstructMPTreeAction")->trigger();
  ASSERT_TRUE(WaitForOpen()) << ::testing::PrintToString(Texts());
  const TAnalysisInfo& info = *Opened[0].Info;
  ASSERT_EQ(info.MyMappedData.size(), 8u);
  // Residue sets are stored in Words and not in Bytes. The row has one entry more than there are
  // sites, so 120 sites need 121 words.
  EXPECT_TRUE(info.MyMappedData[0].Bytes.empty());
  EXPECT_EQ(info.MyMappedData[0].Words.size(), static_cast<std::size_t>(info.NoOfSites) + 1);
  ASSERT_GE(info.MyOriTreeList->Count(), 1);
  // The kept trees are equally short under the residue sets.
  TComputeParsimInfo p;
  p.SetSeqs(info.MyMappedData);
  // Must agree with the way the rows are stored: false goes with the residue sets checked above.
  p.SetIsNucData(false);
  p.NoOfSites = info.NoOfSites;
  p.SetTreeData((*info.MyOriTreeList)[0]);
  const int length = p.ComputeTreeLength();
  EXPECT_GT(length, 0);
  // One object serves all trees. The rows stay the same and SetTreeData exchanges the tree before
  // each length is computed.
  for (int t = 1; t < info.MyOriTreeList->Count(); ++t) {
    p.SetTreeData((*info.MyOriTreeList)[t]);
    EXPECT_EQ(p.ComputeTreeLength(), length) << t;
  }
}

TEST_F(ParsimonyCommands, MinMiniTakesTheWholeSearchFactor) {
  OpenFasta(ParsimonyFasta());
  RecordParsimony();
  TProcessPack request;
  TTreeRun run(request, dtdoMPTree);
  // Refers to the analysis inside run and is used only to fill it. After run has been moved into
  // StartMPSearch, the test reads the recorded analysis instead.
  TAnalysisInfo& info = *run.Info;
  info.MyTreePack = std::make_unique<TTreePack>();
  info.MyTreePack->AddType(ttMPMinMini);
  // A factor with a fraction, to show that the whole part is taken: 2.7 must arrive as 2, whereas
  // rounding would give 3.
  info.MyTreePack->SearchFactor = 2.7;
  info.MaxNoOfTrees = 10;
  std::ifstream in(test::DataPath("pars/small.phy"));
  std::string line;
  std::getline(in, line);
  std::vector<std::string> seqs;
  for (std::string name, seq; in >> name >> seq;) seqs.push_back(seq);
  // These rows replace the data of the opened file for the search. The numbers of sequences and
  // sites below are taken from the same list, so the three agree.
  info.MyMappedData = test::NucRows(seqs);
  info.NoOfSeqs = static_cast<int32_t>(seqs.size());
  info.NoOfSites = static_cast<int32_t>(seqs[0].size());
  // Begins as an empty list, so the trees counted at the end come from the search.
  info.SetMyOriTreeList(std::make_unique<TTreeList>());
  info.SetProcessPack(nullptr);
  // The search is started directly, without the options dialog, so the fields above have to be
  // filled in by hand first.
  ASSERT_TRUE(StartMPSearch(std::move(run)));
  ASSERT_TRUE(WaitForOpen()) << ::testing::PrintToString(Texts());
  EXPECT_EQ(Opened[0].Info->SearchFactor, 2);
  EXPECT_EQ(Opened[0].Info->SearchLevel, 0);
  EXPECT_GE(Opened[0].Info->MyOriTreeList->Count(), 1);
}

}  // namespace tree_commands_test
}  // namespace kest

namespace kest {
namespace tree_commands_test {

// The clock test from the menu on the clock-like simulation of tests/data/mlclock: both fits within 0.05 of
// baseml's (peers.txt), no evidence against the clock; an unrooted tree without an outgroup asks for one, and
// No stops the test with nothing counted.
TEST_F(LikelihoodCommands, ClockTestFromTheMenuFitsBothTreesAsBasemlDoes) {
  const fs::path fasta = test::MakeTempDir("tree_clock") / "clock8.fas";
  {
    std::ifstream in(test::DataPath("mlclock/clock8.phy"));
    std::ofstream out(fasta);
    int n = 0, m = 0;
    in >> n >> m;
    for (std::string name, seq; in >> name >> seq;) out << ">" << name << "\n" << seq << "\n";
  }
  TTreeResultOpeners& o = TreeResultOpeners();
  // The fixture's SetUp records likelihood trees but not clock tests, so this opener is added
  // here; TearDown removes it with the rest.
  o.ClockTest = [this](std::unique_ptr<TAnalysisInfo> info) { Opened.push_back({"clock", std::move(info)}); };
  // Both halves use the same model and differ only in the tree file, so the second outcome is due
  // to the missing root.
  const auto choices = [](const std::string& tree) {
    return std::vector<std::pair<std::string, std::string>>{{"Model/Method", "Hasegawa-Kishino-Yano model"},
                                                            {"Rates among Sites", "Gamma Distributed (G)"},
                                                            {"No of Discrete Gamma Categories", "4"},
                                                            {"User Tree File", tree}};
  };
  OpenFasta(fasta);
  Options.Choices = choices(test::DataPath("mlclock/clock8.nwk").string());
  RecordingUI().QueueAnswer(mrYes);  // use the active data
  Form.Action("MolecularClockTestAction")->trigger();
  ASSERT_TRUE(test::ProcessEventsUntil([this] { return !Opened.empty(); }, 120000))
      << ::testing::PrintToString(Texts());
  ASSERT_TRUE(WaitForThreads());
  ASSERT_EQ(Opened[0].Kind, "clock");
  const TAnalysisInfo& info = *Opened[0].Info;
  // The analysis keeps these results as text, hence the conversion.
  EXPECT_NEAR(std::stod(info.LogLikelihoodWithClock), -7065.745810, 0.05);
  EXPECT_NEAR(std::stod(info.LogLikelihoodWithoutClock), -7063.277721, 0.05);
  // The likelihood ratio statistic is twice the gap of the two values: 2 * (7065.745810 -
  // 7063.277721) = 4.936178. A probability above 0.05 means that the clock is not rejected.
  EXPECT_GT(std::stod(info.MolecularClockTest), 0.05);
  EXPECT_EQ(NumSingleThreadedMLAnalyses(), 0);
  // Emptied so that the check at the end of the second half speaks about the second run alone.
  Opened.clear();
  ActiveData().CloseActiveData();

  OpenFasta(fasta);
  RecordingUI().Clear();
  RecordingUI().QueueAnswer(mrYes);     // use the active data
  // The second answer is meant for the outgroup question, which follows the one about the active
  // data; the order of the two lines matters.
  RecordingUI().QueueAnswer(mrCancel);  // no outgroup chosen
  Options.Choices = choices(test::DataPath("mlclock/clock8.unrooted.nwk").string());
  Form.Action("MolecularClockTestAction")->trigger();
  ASSERT_TRUE(WaitForThreads());
  EXPECT_TRUE(
      Shown("the molecular clock test requires a rooted tree but the input tree is not rooted. Aborting "
            "analysis."))
      << ::testing::PrintToString(Texts());
  // The request was cancelled, so neither a result nor a counted analysis may remain.
  EXPECT_TRUE(Opened.empty());
  EXPECT_EQ(NumSingleThreadedMLAnalyses(), 0);
}

// The given tree fitted by likelihood and by least squares: each keeps the tree's topology.
// Site rates on a user tree said to hold times: an ultrametric tree gives the rates its height as their time
// scale; another is refused that scale with the message, and the run still opens its result. Either way the
// tree goes into the analysis summary.
TEST_F(LikelihoodCommands, SiteRatesOnATimedUserTreeTakeItsHeight) {
  TTreeResultOpeners& o = TreeResultOpeners();
  o.SiteRates = [this](std::unique_ptr<TAnalysisInfo> info) { Opened.push_back({"rates", std::move(info)}); };
  std::vector<std::string> names;
  {
    std::ifstream in(test::DataPath("ml/sim12.phy"));
    std::string line, name, seq;
    std::getline(in, line);
    while (in >> name >> seq) names.push_back(name);
  }
  ASSERT_EQ(names.size(), 12u);
  // A caterpillar whose every tip is 11 time units below the root.
  std::string ultrametric = "(" + names[0] + ":1," + names[1] + ":1)";
  // Each round adds a branch of 1 above the old tree and a new tip of length i beside it, which
  // keeps all tips level. The first pair has height 1, adding the tip of length 2 gives height 2,
  // and the tip of length 11 gives height 11.
  for (size_t i = 2; i < names.size(); ++i)
    ultrametric = "(" + ultrametric + ":1," + names[i] + ":" + std::to_string(i) + ")";
  ultrametric += ";";
  const fs::path dir = test::MakeTempDir("site_rate_trees");
  // Times and Height are what the analysis must hold afterwards, and Message tells whether the
  // refusal must have been shown.
  const struct {
    const char* Name;
    std::string Tree;
    bool Times;
    double Height;
    bool Message;
  } cases[] = {
      {"ultrametric", ultrametric, true, 11.0, false},
      {"not ultrametric", test::ReadTextFile(test::DataPath("ml/sim12.nwk")), false, 0.0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const fs::path tree = dir / (std::string(c.Name) + ".nwk");
    // The unnamed stream closes the file at the end of this statement, before the command reads
    // it.
    std::ofstream(tree) << c.Tree;
    OpenFasta(LikelihoodFasta());
    Opened.clear();
    RecordingUI().Clear();
    Options.Choices = {{"Model/Method", "Hasegawa-Kishino-Yano model"},
                       {"Tree to Use", "Use tree from file"},
                       {"Tree Contains Times", "Yes"},
                       {"User Tree File", tree.string()},
                       {"Number of Threads", "1"}};
    Form.Action("PositionByPositionRatesMLAction")->trigger();
    // Both cases must get here: a refused time scale limits the rates but does not end the run.
    ASSERT_TRUE(WaitForOpen()) << ::testing::PrintToString(Texts());
    ASSERT_TRUE(WaitForThreads());
    ASSERT_EQ(Opened[0].Kind, "rates");
    const TAnalysisInfo& info = *Opened[0].Info;
    EXPECT_EQ(info.UserTreeHasTimes, c.Times);
    EXPECT_NEAR(info.UserTreeHeight, c.Height, 1e-9);
    const std::vector<std::string> texts = Texts();
    // Compares the complete message, and told is checked in both directions: the ultrametric tree
    // must not cause it.
    const bool told = std::find(texts.begin(), texts.end(),
                                "User tree is not ultrametric. Absolute site-by-site rates will NOT be "
                                "calculated.") != texts.end();
    EXPECT_EQ(told, c.Message);
    const auto values = info.AnalysisSummary->CalculatedValues();
    // A Newick text is recognised by its opening parenthesis, so the check does not depend on the
    // position of the tree among the values.
    EXPECT_TRUE(std::any_of(values.begin(), values.end(), [](const std::string& v) {
      return v.find('(') != std::string::npos;
    })) << ::testing::PrintToString(values);
    Opened.clear();
    ActiveData().CloseActiveData();
  }
}

TEST_F(LikelihoodCommands, UserTreesFromTheMenuKeepTheirTopology) {
  struct TCase {
    const char* Action;
    std::vector<std::pair<std::string, std::string>> Choices;
    std::string Opens;
  };
  const std::string tree = test::DataPath("ml/sim12.nwk").string();
  // Opens is the tag of the opener expected for each fit: the likelihood fit goes to the one from
  // SetUp, the least-squares fit to the one from RecordOpeners.
  const std::vector<TCase> cases = {
      {"AnalyzeTreeMLAction",
       {{"Model/Method", "Hasegawa-Kishino-Yano model"},
        {"User Tree File", tree},
        {"Number of Threads", "1"}},
       "ml"},
      {"AnalyzeTreeLSAction",
       {{"Model/Method", "Kimura 2-parameter model"}, {"User Tree File", tree}},
       "tree"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Action);
    OpenFasta(LikelihoodFasta());
    RecordOpeners();
    Opened.clear();
    Options.Choices = c.Choices;
    Form.Action(c.Action)->trigger();
    ASSERT_TRUE(WaitForOpen()) << ::testing::PrintToString(Texts());
    ASSERT_TRUE(WaitForThreads());
    ASSERT_EQ(Opened[0].Kind, c.Opens);
    TAnalysisInfo& info = *Opened[0].Info;
    ASSERT_TRUE(info.MyOriTreeList);
    ASSERT_GE(info.MyOriTreeList->Count(), 1);
    info.MyOriTreeList->AssignOtuNames(info.MyOtuNames);
    std::string text;
    info.MyOriTreeList->OutputNewickTree(0, true, false, 0, text);
    const auto ours = EdgesOf(text, info.MyOtuNames);
    // The file is read with the taxon names of the analysis, so that the given tree and the fitted
    // one share one numbering.
    const auto given = EdgesOf(test::ReadTextFile(tree), info.MyOtuNames);
    EXPECT_EQ(test::RobinsonFoulds(ours, given), 0) << text;
    // The lengths are the fit's, not the file's.
    EXPECT_GT(test::MaxLengthDifference(ours, given), 1e-6);
    Opened.clear();
    ActiveData().CloseActiveData();
  }
}

// One model on one tree reaches one optimum whichever analysis fits it from the menu: the clock test's fit
// without the clock, the user-tree fit, the ancestral-states fit and the search's value on the tree it ends
// on are all IQ-TREE 2's fit of TN93 on that tree (tests/data/mlclock/make_gappy20.py: gappy alignment,
// its tree and the peer's value).
TEST_F(LikelihoodCommands, EveryAnalysisFitsTheSameModelToTheSameOptimum) {
  const fs::path dir = test::MakeTempDir("one_optimum");
  const fs::path fasta = dir / "gappy20.fas";
  {
    std::ifstream in(test::DataPath("mlclock/gappy20.phy"));
    std::ofstream out(fasta);
    int n = 0, m = 0;
    in >> n >> m;
    for (std::string name, seq; in >> name >> seq;) out << ">" << name << "\n" << seq << "\n";
  }
  double peer = 0;
  {
    std::ifstream in(test::DataPath("mlclock/gappy20.iqtree.tsv"));
    for (std::string line; std::getline(in, line);)
      if (line.rfind("TN93\t", 0) == 0) peer = std::stod(line.substr(5));
  }
  // If no row matched, peer is still 0 and the test stops here rather than comparing with a value
  // that was never read.
  ASSERT_LT(peer, 0);
  // The clock test wants a rooted tree: the unrooted one with its first two root clades joined by a branch
  // of length 0 (the same unrooted tree).
  const fs::path unrooted = test::DataPath("mlclock/gappy20.nwk");
  const std::string text = test::ReadTextFile(unrooted);
  std::vector<size_t> commas;  // at the top level
  // Commas at depth 1 separate the clades at the root; those inside a clade lie deeper and are
  // ignored. Two commas mean three root clades, which the assertion below requires.
  for (size_t i = 0, depth = 0; i < text.size(); ++i) {
    if (text[i] == '(')
      ++depth;
    else if (text[i] == ')')
      --depth;
    else if (text[i] == ',' && depth == 1)
      commas.push_back(i);
  }
  ASSERT_EQ(commas.size(), 2u);
  const fs::path rooted = dir / "rooted.nwk";
  // For "(A,B,C);" the commas are at 2 and 4. The middle piece is "A,B" and the rest is ",C);",
  // which gives "((A,B):0.0,C);".
  std::ofstream(rooted) << "((" << text.substr(1, commas[1] - 1) << "):0.0" << text.substr(commas[1]);
  const auto choices = [](const fs::path& tree) {
    std::vector<std::pair<std::string, std::string>> c = {{"Model/Method", "Tamura-Nei model"},
                                                          {"Rates among Sites", "Uniform Rates"}};
    // An empty path leaves the tree option out, for the search that builds its own tree.
    if (!tree.empty()) c.push_back({"User Tree File", tree.string()});
    return c;
  };
  TTreeResultOpeners& o = TreeResultOpeners();
  o.ClockTest = [this](std::unique_ptr<TAnalysisInfo> info) { Opened.push_back({"clock", std::move(info)}); };
  const struct {
    const char* Action;
    fs::path Tree;
  } cases[] = {{"MolecularClockTestAction", rooted},
               {"AnalyzeTreeMLAction", unrooted},
               {"AncestralSeqsMLAction", unrooted},
               {"ConstructMLTreeAction", fs::path()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Action);
    OpenFasta(fasta);
    Opened.clear();
    RecordingUI().Clear();
    RecordingUI().QueueAnswer(mrYes);  // use the active data
    Options.Choices = choices(c.Tree);
    Form.Action(c.Action)->trigger();
    // Polls Opened with a longer limit than WaitForOpen, since this alignment is fitted or
    // searched in full by each command.
    ASSERT_TRUE(test::ProcessEventsUntil([this] { return !Opened.empty(); }, 120000))
        << ::testing::PrintToString(Texts());
    ASSERT_TRUE(WaitForThreads());
    TAnalysisInfo& info = *Opened[0].Info;
    ASSERT_TRUE(info.MyMLAnalyzer);
    // The clock test holds two fits. The one without the clock is comparable with the other
    // analyses, and it is stored as text.
    if (Opened[0].Kind == "clock") {
      EXPECT_NEAR(std::stod(info.LogLikelihoodWithoutClock), peer, 0.01);
    } else {
      EXPECT_NEAR(info.MyMLAnalyzer->GetLogLikelihood(), peer, 0.01);
      // Each value is on the simulation's tree, the search's too.
      info.MyOriTreeList->AssignOtuNames(info.MyOtuNames);
      std::string found;
      info.MyOriTreeList->OutputNewickTree(0, true, false, 0, found);
      // Equal likelihoods are meaningful only on the same tree, so the topology is checked as
      // well, including the one the search found for itself.
      EXPECT_EQ(test::RobinsonFoulds(EdgesOf(found, info.MyOtuNames), EdgesOf(text, info.MyOtuNames)), 0);
    }
    Opened.clear();
    ActiveData().CloseActiveData();
  }
}

}  // namespace tree_commands_test
}  // namespace kest
