// The tree display set-up and the openers against a recording window, on infos from the landed engines.
#include "results/TreeDisplaySetup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "analysis/ProcessPack.h"
#include "analysis/SiteCoverage.h"
#include "analysis/VorelRun.h"
#include "core/AppFlags.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/PrivateFolder.h"
#include "divtime/SiteCoverage.h"
#include "methods/LittleBootstrapMLThread.h"
#include "methods/LittleBootstrapsVaduzaze.h"
#include "results/TreeExplorerOpeners.h"
#include "results/TreeResultInfos.h"
#include "shell/SessionTest.h"
#include "shell/WindowFactories.h"
#include "support/TestSupport.h"
#include "treebuild/ComputeParsimInfo.h"

namespace kest {
namespace {

using test::RecordingUI;

// Records the calls it gets and keeps what it is given; freed by Free or by the fixture.
class TRecordingExplorer : public ITreeExplorerWindow {
 public:
  // Entries are kept in call order and the tests compare the whole vector, so an extra, missing or
  // reordered window call fails a test. Some entries carry their arguments, such as "VorelSite 7".
  std::vector<std::string> Calls;
  // The window takes ownership, so a test can still read the info after the display function has
  // returned. Null means that the analysis was never handed over.
  std::unique_ptr<TAnalysisInfo> Info;
  std::unique_ptr<TComputeParsimInfo> Parsim;
  // The two answers are copied in from the fixture when the window is made. Freed starts false and
  // is set by Free, so a test can tell a window that was given up from one that stays.
  bool OpenSucceeds = true, DialogAccepts = false, Freed = false;
  std::string SavedTo;

  void SetAnalysisInfo(std::unique_ptr<TAnalysisInfo> info) override {
    Calls.push_back("SetAnalysisInfo");
    Info = std::move(info);
  }
  void SetAnalysisInfoWithDivTimes(std::unique_ptr<TAnalysisInfo> info,
                                   std::unique_ptr<TLittleBootstrapsVaduzaze> datedTree) override {
    // The dated tree is tested for presence and then destroyed with the parameter; the entry's
    // name keeps whether there was one.
    Calls.push_back(datedTree ? "SetAnalysisInfoWithDivTimes" : "SetAnalysisInfoWithDivTimes(none)");
    Info = std::move(info);
  }
  void SetParsimInfo(std::unique_ptr<TComputeParsimInfo> info) override {
    Calls.push_back("SetParsimInfo");
    Parsim = std::move(info);
  }
  void ShowWindow() override { Calls.push_back("Show"); }
  void AutoSizeTree(bool) override { Calls.push_back("AutoSize"); }
  void SetIgnoreMouse(bool) override { Calls.push_back("IgnoreMouse"); }
  void ActionAncStateShowAllExecute() override { Calls.push_back("AncStateShowAll"); }
  void ShowStateLabelsAtTipsOnly() override { Calls.push_back("StateLabelsAtTipsOnly"); }
  void ActionLinearizedExecute() override { Calls.push_back("Linearized"); }
  void ActionRootByOutgroupExecute() override { Calls.push_back("RootByOutgroup"); }
  void ActionTopologyExecute() override {
    Calls.push_back("Topology");
    // The action is a toggle, as ShowsTopologyOnly has to report the state it leaves: one call
    // turns the topology view on, a second turns it off again.
    Topology = !Topology;
  }
  bool ShowsTopologyOnly() const override { return Topology; }
  bool Topology = false;
  void CaptionHideActionExecute() override { Calls.push_back("CaptionHide"); }
  void ActionDataCoverageDisplayExecute() override { Calls.push_back("DataCoverageDisplay"); }
  void OfferMPBranchLengths() override { Calls.push_back("OfferMPBranchLengths"); }
  void ShowGeneDupMarkers(bool dups, bool speciations) override {
    // The flags become two digits, duplications first: "GeneDupMarkers 10" means duplications
    // shown and speciations not.
    Calls.push_back(std::string("GeneDupMarkers ") + (dups ? "1" : "0") + (speciations ? "1" : "0"));
  }
  void RootGeneTreeAt(int node) override { Calls.push_back("RootGeneTreeAt " + std::to_string(node)); }
  void RepaintTree() override { Calls.push_back("Repaint"); }
  void SetVorelSite(int site) override { Calls.push_back("VorelSite " + std::to_string(site)); }
  void LoadSpeciesImages(const std::string& folder) override {
    Calls.push_back("SpeciesImages");
    SpeciesFolder = folder;
  }
  std::string SpeciesFolder;
  void ImportIQTreeResults(const std::string& treeFile, const std::string&) override {
    Calls.push_back("ImportIQTree");
    // An empty tree file name stands for a failing import, which lets a test drive the error path
    // without any real file. The call is recorded before the throw.
    if (treeFile.empty()) throw EKestError("failed to import Newick file from IQ-TREE2");
  }
  bool SaveSession(const std::string& fileName, std::string&) override {
    Calls.push_back("SaveSession");
    // The name is kept because the caller may delete the file, and the self-test checks afterwards
    // where it was.
    SavedTo = fileName;
    // A real file is written, so that a later check for its absence proves that it was removed and
    // not that it never existed.
    std::ofstream(fileName) << "session";
    return true;
  }
  bool OpenSession(const std::string&) override {
    Calls.push_back("OpenSession");
    return OpenSucceeds;
  }
  bool ImportNewickFile(const std::string&, bool) override {
    Calls.push_back("ImportNewick");
    return true;
  }
  bool ShowTreeList(std::unique_ptr<TTreeList>, bool, const std::string&) override {
    Calls.push_back("ShowTreeList");
    return true;
  }
  bool ExecuteOpenFileDialog(std::string& fileName) override {
    Calls.push_back("OpenDialog");
    // The chosen name ends in .ktsx, so an accepted dialog continues along the session route. On a
    // refusal the caller's string stays untouched.
    if (DialogAccepts) fileName = "chosen.ktsx";
    return DialogAccepts;
  }
  void RefreshAfterOpen() override { Calls.push_back("Refresh"); }
  // Captions are stored without an entry in Calls, so the expected call sequences say nothing
  // about them.
  void SetCaption(const std::string& caption) override { FCaption = caption; }
  std::string Caption() const override { return FCaption; }
  // Free only sets a flag. The object belongs to the fixture's Windows vector, so its calls and
  // contents can still be read after the code under test has let go of it.
  void Free() override { Freed = true; }

 private:
  std::string FCaption;
};

class TreeDisplaySetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RecordingUI().Clear();
    // The factory hands out a plain pointer while the fixture keeps the ownership. It reads the
    // two answers at the moment a window is made, so a test must set OpenSucceeds or DialogAccepts
    // before it opens anything.
    Previous = SetTreeExplorerFactory([this]() -> ITreeExplorerWindow* {
      Windows.push_back(std::make_unique<TRecordingExplorer>());
      Windows.back()->OpenSucceeds = OpenSucceeds;
      Windows.back()->DialogAccepts = DialogAccepts;
      return Windows.back().get();
    });
  }
  void TearDown() override {
    // The installed factory captures this fixture and must not outlive it. Both settings are
    // global, and undoing them here also covers a test that stopped early at a failed ASSERT.
    SetTreeExplorerFactory(Previous);
    SetSessionTestMode(false);
  }
  // A wrong count is reported without stopping the test; with no window at all, at(0) throws
  // instead of reading past the end.
  TRecordingExplorer& Only() {
    EXPECT_EQ(Windows.size(), 1u);
    return *Windows.at(0);
  }
  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    for (const auto& s : RecordingUI().Log())
      if (s.Kind != "wait") out.push_back(s.Text);
    return out;
  }
  // Clearing this vector destroys the windows and the infos they own, so references taken through
  // Only() end there.
  std::vector<std::unique_ptr<TRecordingExplorer>> Windows;
  TTreeExplorerFactory Previous;
  bool OpenSucceeds = true, DialogAccepts = false;
};

TEST_F(TreeDisplaySetupTest, BootstrapShortfallNoticesAndAbandonedDisplays) {
  struct TCase {
    const char* Name;
    int Reps, Valid;
    std::vector<std::string> Failures;
    bool Subsampling, Partial;
    // The expected return value of CheckBootstrapReplicates: true means that the display has to be
    // given up.
    bool Abandon;
    std::string Message;  // empty: nothing shown
  };
  const TCase cases[] = {
      {"all valid", 100, 100, {}, false, false, false, ""},
      {"one valid",
       100,
       1,
       {},
       false,
       false,
       true,
       "The calculation has been aborted because 99 of 100 bootstrap replicates failed (minimum 2 replicates "
       "are "
       "needed to continue)."},
      {"none valid",
       100,
       0,
       {},
       false,
       false,
       true,
       "The calculation has been aborted because all bootstrap replicates failed."},
      {"forty valid",
       100,
       40,
       {},
       false,
       false,
       false,
       "Notice: During the bootstrapping process 60 of 100 replicates failed and so bootstrap values are "
       "based "
       "on only 40 replicates."},
      {"failure reasons",
       100,
       40,
       {"replicate 3: no distance", "replicate 9: no distance"},
       false,
       false,
       false,
       "Notice: During the bootstrapping process 60 of 100 replicates failed and so bootstrap values are "
       "based "
       "on only 40 replicates. replicate 3: no distance"},
      {"little bootstraps complete", 100, 40, {}, true, false, false, ""},
      {"little bootstraps partial",
       100,
       40,
       {},
       true,
       true,
       false,
       "Notice: During the Little Bootstraps analysis, only 40 replicates (among 7 samples) were completed "
       "so all "
       "computed values are based on only those replicates."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    RecordingUI().Clear();
    TTreeDisplaySetup setup;
    setup.AnalysisInfo = test::NewResultInfo(dtdoNJTree, {ttNJ, ttBootstrap}, TStringList());
    TAnalysisInfo& info = *setup.AnalysisInfo;
    info.NoOfReps = c.Reps;
    info.ValidReps = c.Valid;
    info.IsSubsampling = c.Subsampling;
    info.LbsSummary = std::make_unique<TLittleBootstrapsSummary>();
    // For subsampled runs the partial flag decides whether a notice appears: both such cases have
    // 40 of 100 valid, and only the partial one expects a message.
    info.LbsSummary->IsPartialResult = c.Partial;
    // This value appears in the partial notice as "among 7 samples".
    info.LbsSummary->FinalNumSamples = 7;
    info.MyBootPartitions = std::make_unique<TPartitionList>(4, 0, false);
    // Two reasons go in for the "failure reasons" case and the expected notice ends with the first
    // one alone.
    for (const auto& f : c.Failures) info.MyBootPartitions->FailureMessages.Add(f);
    EXPECT_EQ(setup.CheckBootstrapReplicates(), c.Abandon);
    EXPECT_EQ(Messages(),
              c.Message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.Message});
    // Once an ordinary bootstrap has reported a shortfall, the replicate count is lowered to the
    // valid ones: 100 becomes 40, and also 1 or 0 in the abandoned cases. Subsampled runs are left
    // out of this check.
    if (!c.Message.empty() && !c.Subsampling) EXPECT_EQ(info.NoOfReps, c.Valid);
    setup.Finalize();
  }
  // No counts are set on this info, so the check meets zero replicates and raises an error, where
  // a shortfall gives a message.
  TTreeDisplaySetup bad;
  bad.AnalysisInfo = test::NewResultInfo(dtdoNJTree, {ttNJ, ttBootstrap}, TStringList());
  EXPECT_THROW(
      try { bad.CheckBootstrapReplicates(); } catch (const EKestError& e) {
        // The text is checked inside the handler and the exception thrown on, so that EXPECT_THROW
        // can still check its type.
        EXPECT_STREQ(e.what(), "Invalid number of bootstrap replicates: 0");
        throw;
      },
      EKestError);
  bad.Finalize();

  // Too few replicates: no window, and the set-up holds nothing any more.
  auto info = test::DistTreeInfo(false);
  info->NoOfReps = 100;
  // One valid replicate is below the minimum of two, so this takes the abandoning route through
  // the whole display call.
  info->ValidReps = 1;
  TTreeDisplaySetup setup;
  setup.DisplayDistBootstrapTree(std::move(info));
  // An empty vector means that the factory was never called, which is stronger than a window made
  // and then freed.
  EXPECT_TRUE(Windows.empty());
  EXPECT_TRUE(setup.Finalized);
  EXPECT_EQ(setup.AnalysisInfo, nullptr);
}

TEST_F(TreeDisplaySetupTest, DistanceTreesRootingAndSupportScale) {
  const std::vector<std::string> shown = {"SetAnalysisInfo", "Show", "AutoSize"};
  for (bool upgma : {false, true}) {
    SCOPED_TRACE(upgma ? "UPGMA" : "NJ");
    // Only() expects a single window, so the one from the previous round has to go first.
    Windows.clear();
    ShowDistTree(test::DistTreeInfo(upgma));
    TRecordingExplorer& w = Only();
    EXPECT_EQ(w.Calls, shown);
    EXPECT_FALSE(w.Freed);
    ASSERT_NE(w.Info, nullptr);
    const TTreeList& list = *w.Info->MyOriTreeList;
    // The rooted flag follows the method: UPGMA trees are shown rooted, NJ trees unrooted.
    EXPECT_EQ(list.isRooted, upgma);
    EXPECT_EQ(list.OTUNames[0], "Taxon01");
    EXPECT_EQ(w.Info->ARP, nullptr);
  }
  // A CP test scales supports to 100; a bootstrap partition list set afterwards wins.
  Windows.clear();
  auto cp = test::DistTreeInfo(false);
  cp->MyTreePack->AddType(ttCPTest);
  ShowDistTree(std::move(cp));
  EXPECT_EQ(Only().Info->MyOriTreeList->StatsName, "CP value");
  EXPECT_EQ(Only().Info->MyOriTreeList->MaxStats, 100);

  Windows.clear();
  auto boot = test::DistTreeInfo(false, 20);
  boot->MyTreePack->AddType(ttCPTest);
  // The total is read before the info is moved into the display, as boot is null afterwards.
  const double total = boot->MyBootPartitions->GetTotalFrequency();
  // A replicate whose distances cannot be computed is left out: the notice names it.
  const int valid = boot->ValidReps;
  // The partition frequencies add up to the number of valid replicates; the tolerance allows for
  // rounding in the sum.
  EXPECT_NEAR(total, valid, 1e-9);
  ShowDistBootstrapTree(std::move(boot));
  const TAnalysisInfo& b = *Only().Info;
  EXPECT_EQ(b.MyOriTreeList->StatsName, "Bootstrap value");
  // The info also carries the CP test type, which alone would give a scale of 100. With partitions
  // present the scale is their total frequency, for example 20 when every replicate is valid.
  EXPECT_EQ(b.MyOriTreeList->MaxStats, total);
  // The key ends in a space and the value begins with one, so the spacing around the equals sign
  // is part of what is checked.
  EXPECT_EQ(b.MyOriTreeList->Information.Values("No Of Bootstrap Reps "), " " + std::to_string(valid));
  EXPECT_EQ(b.MyBootPartitions->StatsName, "Bootstrap value");
  // Indices start at 0, so entry 11 is the twelfth taxon.
  EXPECT_EQ(b.MyBootPartitions->OTUNames[11], "Taxon12");
  ASSERT_NE(b.MyBootPartitions->DistMatrix, nullptr);
  EXPECT_EQ((*b.MyBootPartitions->DistMatrix)[11][0], b.MyDistMat[11][0]);
  // Both outcomes are accepted because the number of valid replicates depends on the resampled
  // data. With 19 valid, the notice must say that 1 of 20 failed and that 19 were used.
  if (valid == 20)
    EXPECT_TRUE(Messages().empty());
  else
    EXPECT_EQ(Messages(),
              std::vector<std::string>{Format("Notice: During the bootstrapping process %d of 20 "
                                              "replicates failed and so bootstrap values are based "
                                              "on only %d replicates.",
                                              20 - valid, valid)});
}

TEST_F(TreeDisplaySetupTest, ParsimonyIndicesEqualThePeerAndUnequalListsAreRefused) {
  std::map<std::string, double> peer;
  {
    std::ifstream in(test::DataPath("pars/s20.phangorn.txt"));
    // The file is read as pairs of a name and a number. Values go through atof, which gives 0 for
    // text that is not a number.
    for (std::string k, v; in >> k >> v;) peer[k] = std::atof(v.c_str());
  }
  // The search ran without its analysis, so the display computes the first tree's coverage (gap-free: 1).
  InstallSiteCoverage();
  auto s20 = test::ParsimonyInfo("s20");
  // Coverage must be absent beforehand, otherwise finding it after the display would not show that
  // the display computed it.
  ASSERT_FALSE(TreeHasSiteCoverage(*s20->MyOriTreeList->GetItems(0)));
  ShowParsimonyTree(std::move(s20));
  // The installed computation is global, so it is taken out again as soon as the display is done.
  SetSiteCoverageComputation(nullptr);
  TRecordingExplorer& w = Only();
  // The parsimony details reach the window before the analysis does, and the branch length offer
  // comes after the window is shown and sized.
  EXPECT_EQ(w.Calls, (std::vector<std::string>{"SetParsimInfo", "SetAnalysisInfo", "Show", "AutoSize",
                                               "OfferMPBranchLengths"}));
  ASSERT_NE(w.Parsim, nullptr);
  const TAnalysisInfo& info = *w.Info;
  EXPECT_EQ(info.MyOriTreeList->GetItems(0)->Value(), peer.at("pratchet_length"));
  EXPECT_EQ(info.MyOriTreeList->ValueName, "TreeLength");
  const TTreeData& first = *info.MyOriTreeList->GetItems(0);
  ASSERT_TRUE(TreeHasSiteCoverage(first));
  // The loop covers the n - 1 interior nodes of a tree with n tips, numbered from 0.
  for (int32_t k = 0; k < first.NoOfOTUs() - 1; ++k) EXPECT_DOUBLE_EQ(first.GetDataCoverage(k), 1.0) << k;
  const std::vector<std::string> values = info.AnalysisSummary->CalculatedValues();
  // Finds the first summary line that starts with the name and a space, so that "CI" cannot match
  // a longer name beginning with the same letters. No match gives an empty string, which makes the
  // find checks below fail.
  const auto line = [&](const std::string& name) {
    for (const auto& v : values)
      if (v.rfind(name + " ", 0) == 0) return v;
    return std::string();
  };
  // The number is formatted with the width of 8 used in the summary, so the padding is compared as
  // well.
  EXPECT_NE(line("Tree Length").find(Format("%8.0f", peer.at("pratchet_length"))), std::string::npos)
      << line("Tree Length");
  EXPECT_NE(line("CI").find(Format("%8.3f", peer.at("CI")) + "(Consistency Index for all sites)"),
            std::string::npos)
      << line("CI");
  EXPECT_NE(line("RI").find(Format("%8.3f", peer.at("RI")) + "(Retention Index for all sites)"),
            std::string::npos)
      << line("RI");
  // The tree list's own information holds the index with six decimals, while the summary line
  // above has three. IndexOf gives a negative result when the entry is missing.
  EXPECT_GE(info.MyOriTreeList->Information.IndexOf("CI = " + FloatToStrF(peer.at("CI"), ffFixed, 15, 6) +
                                                    "(for all sites)"),
            0);

  Windows.clear();
  auto unequal = test::ParsimonyInfo("small");
  auto second = unequal->MyOriTreeList->GetItems(0)->Clone();
  // A copy of the first tree that is one step longer gives lengths L and L + 1, which is enough
  // for the list to count as unequal.
  second->SetValue(second->Value() + 1);
  unequal->MyOriTreeList->Add(std::move(second));
  try {
    // This error reaches the caller as an exception, unlike the missing-tree errors in other
    // tests, which end up as messages.
    ShowParsimonyTree(std::move(unequal));
    ADD_FAILURE() << "no exception";
  } catch (const EKestError& e) {
    EXPECT_STREQ(e.what(), kUnequalParsimonyTreesMessage);
  }
  ASSERT_EQ(Windows.size(), 1u);
  EXPECT_TRUE(Windows[0]->Freed) << "the window made for the display is not left behind";
  // The refusal comes before the hand-over, so the window never received the analysis.
  EXPECT_EQ(Windows[0]->Info, nullptr);
}

TEST_F(TreeDisplaySetupTest, LikelihoodFitOpensWithItsModelAndHalvedSearchLevel) {
  ShowMLTree(test::MLUserTreeInfo());
  TRecordingExplorer& w = Only();
  EXPECT_EQ(w.Calls, (std::vector<std::string>{"SetAnalysisInfo", "Show", "AutoSize"}));
  const TAnalysisInfo& info = *w.Info;
  EXPECT_EQ(info.MyTreePack->SearchLevel, 2);
  EXPECT_EQ(info.MyOriTreeList->ValueName, "LogL");
  const TMLTreeAnalyzer& a = *info.MyMLAnalyzer;
  ASSERT_EQ(a.ModelInfoList.Count(), 1);
  ASSERT_NE(info.AnalysisSummary->ModelInfoList, nullptr);
  EXPECT_EQ(info.AnalysisSummary->ModelInfoList->Text(), a.ModelInfoList[0].ToStringList().Text());
  EXPECT_NEAR(a.ModelInfoList[0].LnL, info.MyOriTreeList->GetItems(0)->Value(), 1e-6);
  // rfind with position 0 matches only at the start of the string, so this is a prefix test; the
  // model name may carry suffixes after HKY.
  EXPECT_EQ(a.ModelInfoList[0].ModelName.rfind("HKY", 0), 0u) << a.ModelInfoList[0].ModelName;

  // SearchLevel halves with halves to even; an analysis of none of the shown kinds leaves no window.
  for (const auto& [level, halved] : std::vector<std::pair<int, int>>{{5, 2}, {1, 0}}) {
    Windows.clear();
    auto other = test::MLUserTreeInfo(40);
    // The fresh pack drops the types the helper had set, leaving ttML alone, which is not enough
    // for the display to show a tree.
    other->MyTreePack = std::make_unique<TTreePack>();
    other->MyTreePack->AddType(ttML);
    other->MyTreePack->SearchLevel = level;
    TTreeDisplaySetup setup;
    setup.DisplayMLTree(std::move(other));
    EXPECT_TRUE(setup.Finalized);
    TRecordingExplorer& hidden = Only();
    EXPECT_TRUE(hidden.Freed);
    // A window was made but got no call at all, so it was never shown and never received the info.
    EXPECT_TRUE(hidden.Calls.empty());
    // The freed window holds no info to read a level from, so the expectation is on Round itself.
    EXPECT_EQ(halved, static_cast<int>(Round(level * 0.5)));
  }
}

TEST_F(TreeDisplaySetupTest, SessionSelfTestSavesPrivatelyAndReportsAFailedReopen) {
  // In this mode displaying a tree also saves it as a session and opens it again, which is why
  // OpenSession is the last call recorded.
  SetSessionTestMode(true);
  ShowMLTree(test::MLUserTreeInfo(40));
  TRecordingExplorer& good = Only();
  EXPECT_EQ(good.Calls.back(), "OpenSession");
  // The saved path must begin with the temporary directory.
  EXPECT_EQ(good.SavedTo.rfind(GetTempDirectory(), 0), 0u) << good.SavedTo;
  EXPECT_FALSE(std::filesystem::exists(good.SavedTo)) << "the test file is removed";

  Windows.clear();
  // Set before the next display, because the factory copies the value into the window as it makes
  // it.
  OpenSucceeds = false;
  int done = 0;
  SetSessionTestDoneHandler([&] { ++done; });
  ShowMLTree(test::MLUserTreeInfo(40));
  // The handler refers to a local variable, so it is removed before that variable goes out of
  // scope.
  SetSessionTestDoneHandler(nullptr);
  // The done handler runs once for a failed self-test too, so whoever waits for it is not left
  // waiting.
  EXPECT_EQ(done, 1);
  std::ifstream log(SessionTestLogPath());
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find(": FAILED session test for file tree display: tree session (LOAD) file test failed"),
            std::string::npos)
      << text;
  // Called directly the display raises instead of showing the error.
  TTreeDisplaySetup direct;
  try {
    direct.DisplayMLTree(test::MLUserTreeInfo(40));
    ADD_FAILURE() << "the failed reopen was not raised";
  } catch (const EKestError& e) {
    EXPECT_STREQ(e.what(), "tree session (LOAD) file test failed");
  }
  // The log was last cleared in SetUp, so this covers the successful run, the failed one and the
  // direct call.
  EXPECT_TRUE(Messages().empty()) << "no dialog during the self-test";
}

TEST_F(TreeDisplaySetupTest, FileOpenersByExtensionAndCancelledDialog) {
  const struct {
    // An empty name makes the opener ask through the window's file dialog. For the others the
    // extension decides, whatever its case: .KTS and .ktsx open as sessions, .nwk and .ts are
    // imported as Newick.
    const char* File;
    bool Accept;
    std::vector<std::string> Calls;
    bool Opens;
  } cases[] = {
      {"trees.KTS", false, {"OpenSession", "Show", "Refresh"}, true},
      {"trees.ktsx", false, {"OpenSession", "Show", "Refresh"}, true},
      {"trees.nwk", false, {"Show", "ImportNewick"}, true},
      {"trees.ts", false, {"Show", "ImportNewick"}, true},
      {"", false, {"OpenDialog"}, false},
      {"", true, {"OpenDialog", "OpenSession", "Show", "Refresh"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    Windows.clear();
    // The window that shows the dialog is made inside the opener, so the answer has to be in the
    // fixture beforehand.
    DialogAccepts = c.Accept;
    ITreeExplorerWindow* w = OpenTreeFileInExplorer(c.File);
    TRecordingExplorer& r = Only();
    EXPECT_EQ(r.Calls, c.Calls);
    EXPECT_EQ(w != nullptr, c.Opens);
    // The window exists before the outcome is known, since it also runs the dialog. On a cancelled
    // dialog it must therefore be freed and a null pointer returned.
    EXPECT_EQ(r.Freed, !c.Opens);
  }
  Windows.clear();
  OpenSucceeds = false;
  // A session that fails to open gives null in the same way as a cancelled dialog.
  EXPECT_EQ(OpenTreeFileInExplorer("broken.ktsx"), nullptr);
  EXPECT_TRUE(Only().Freed);

  // A tree the adapter rejects opens nothing.
  Windows.clear();
  RecordingUI().Clear();
  auto list = std::make_unique<TTreeList>();
  // The tree has room for four tips but no nodes are filled in, so it does not describe a valid
  // topology.
  list->Add(std::make_unique<TTreeData>(4, false, false, false));
  for (const char* n : {"a", "b", "c", "d"}) list->OTUNames.Add(n);
  EXPECT_EQ(ShowTreeListInExplorer(std::move(list), "/x/bad.nwk"), nullptr);
  EXPECT_TRUE(Windows.empty());
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].rfind("The input tree failed sanity checks and therefore failed to load: ", 0), 0u);
  Windows.clear();
  // The clone is independent of the temporary info, which is destroyed at the end of this
  // statement.
  auto good = test::DistTreeInfo(false)->MyOriTreeList->GetItems(0)->Clone();
  auto trees = std::make_unique<TTreeList>();
  trees->Add(std::move(good));
  // "%.2d" pads to two digits, giving Taxon01 to Taxon12, one name for each tip of the cloned
  // tree.
  for (int i = 1; i <= 12; ++i) trees->OTUNames.Add(Format("Taxon%.2d", i));
  EXPECT_NE(ShowTreeListInExplorer(std::move(trees), "/x/good.nwk"), nullptr);
  EXPECT_EQ(Only().Calls, (std::vector<std::string>{"Show", "ShowTreeList"}));
}

// A gene tree whose first cherry (h1, h2) is flagged a duplication.
std::unique_ptr<TAnalysisInfo> GeneDupsInfo(int rootIndex, bool speciation) {
  auto info = test::NewResultInfo(dtdoGeneDupInference, {}, TStringList{"h1", "h2", "m1"});
  auto list = std::make_unique<TTreeList>();
  EXPECT_TRUE(list->ImportFromNewick("((h1:1,h2:1):1,m1:1);", nullptr));
  TTreeData& t = *list->GetItems(0);
  // Interior nodes are numbered after the tips: with 3 tips they are 3 and 4. GetNode counts
  // interior nodes from 0, hence the subtraction of NoOfOTUs.
  for (int j = t.NoOfOTUs(); j < 2 * t.NoOfOTUs() - 1; ++j) {
    const TNodeInfo n = t.GetNode(j - t.NoOfOTUs());
    // A child below NoOfOTUs is a tip. The node joining h1 and h2 has two tip children and becomes
    // the duplication; the root has one interior child and becomes the speciation when that is
    // asked for.
    const bool cherry = n.des1 < t.NoOfOTUs() && n.des2 < t.NoOfOTUs();
    t.SetIsGeneDupEvent(j, cherry);
    t.SetIsSpeciationEvent(j, !cherry && speciation);
  }
  info->SetMyOriTreeList(std::move(list));
  info->GeneDups().RootIndex = rootIndex;
  return info;
}

TEST_F(TreeDisplaySetupTest, GeneDuplicationsShowTheirMarkersAndTheChosenRoot) {
  struct TCase {
    // With -1 no root has been chosen and the expected calls contain no RootGeneTreeAt; 5 is
    // passed on to the window unchanged.
    int Root;
    bool Speciation;
    std::vector<std::string> Calls;
  };
  const TCase cases[] = {
      {-1, false, {"SetAnalysisInfo", "Show", "AutoSize", "GeneDupMarkers 10", "Repaint"}},
      {5, true, {"SetAnalysisInfo", "Show", "AutoSize", "GeneDupMarkers 11", "RootGeneTreeAt 5", "Repaint"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Root);
    Windows.clear();
    ShowGeneDupsResultTree(GeneDupsInfo(c.Root, c.Speciation));
    TRecordingExplorer& w = Only();
    EXPECT_EQ(w.Calls, c.Calls);
    ASSERT_NE(w.Info, nullptr);
    EXPECT_TRUE(w.Info->IsGeneDupsTree());
    // GeneDupsInfo sets flags on the nodes but no totals, so the counts come from the display. The
    // three-tip tree has one flagged duplication and at most one speciation.
    EXPECT_EQ(w.Info->GeneDups().NumGeneDups, 1);
    EXPECT_EQ(w.Info->GeneDups().NumSpeciations, c.Speciation ? 1 : 0);
    EXPECT_FALSE(w.Freed);
  }
  // A result without a tree is reported, and its window does not stay.
  Windows.clear();
  RecordingUI().Clear();
  auto empty = test::NewResultInfo(dtdoGeneDupInference, {}, TStringList());
  // The list exists but has no trees, which must be reported just like a result without any list.
  empty->SetMyOriTreeList(std::make_unique<TTreeList>());
  ShowGeneDupsResultTree(std::move(empty));
  EXPECT_TRUE(Windows.empty());
  EXPECT_EQ(Messages(),
            std::vector<std::string>{"Oh no! An error occurred when displaying the tree: the analysis "
                                     "holds no tree"});
}

// Clone trees are rooted parsimony trees with their indices and states; tumour trees are rooted on the
// normal sample and drawn without a caption.
TEST_F(TreeDisplaySetupTest, CloneAndTumourTreesAreRootedOnTheirKinds) {
  auto clones = test::ParsimonyInfo("s20");
  clones->MyTreePack->SearchLevel = 3;
  ShowCloneTree(std::move(clones));
  {
    TRecordingExplorer& w = Only();
    EXPECT_EQ(w.Calls, (std::vector<std::string>{"SetParsimInfo", "SetAnalysisInfo", "Show", "AutoSize",
                                                 "AncStateShowAll"}));
    EXPECT_TRUE(w.Info->MyOriTreeList->isRooted);
    // Level 3 halves to 1.5 and rounds to the even 2.
    EXPECT_EQ(w.Info->MyTreePack->SearchLevel, 2);
    EXPECT_EQ(w.Info->MyOriTreeList->ValueName, "TreeLength");
  }

  Windows.clear();
  auto tumour = test::DistTreeInfo(false);
  tumour->MyTreePack->AddType(ttTumorTree);
  // Renaming the fifth taxon to "Normal" is what makes it the outgroup; the checks below look for
  // index 4.
  tumour->MyOtuNames.SetStrings(4, "Normal");
  ShowDistTree(std::move(tumour));
  TRecordingExplorer& w = Only();
  // The caption is hidden before the window is shown.
  EXPECT_EQ(w.Calls, (std::vector<std::string>{"SetAnalysisInfo", "CaptionHide", "Show", "AutoSize"}));
  const TTreeData& t = *w.Info->MyOriTreeList->GetItems(0);
  for (int i = 0; i < t.NoOfOTUs(); ++i) EXPECT_EQ(t.GetIsOutgroupMember(i), i == 4) << i;
  // The root is the last interior node, 2n - 2, which is n - 2 when counted from the first
  // interior node: entry 10 for 12 tips.
  const TNodeInfo root = t.GetNode(t.NoOfOTUs() - 2);
  // Rooted on the outgroup, the tree has the normal sample as a direct child of its root, on
  // either side.
  EXPECT_TRUE(root.des1 == 4 || root.des2 == 4) << root.des1 << " " << root.des2;
}

TEST_F(TreeDisplaySetupTest, IQTreeResultsOpenAWindowOrSayWhyNot) {
  ITreeExplorerWindow* w = ShowIQTreeResults("aln.treefile", "aln.contree");
  ASSERT_EQ(w, Windows.at(0).get());
  EXPECT_EQ(Windows[0]->Calls, (std::vector<std::string>{"ImportIQTree", "Show", "Repaint"}));
  EXPECT_FALSE(Windows[0]->Freed);
  EXPECT_TRUE(Messages().empty());

  // The empty tree name makes the recording window throw during the import; the error is turned
  // into a message and a null result.
  EXPECT_EQ(ShowIQTreeResults("", ""), nullptr);
  // The vector was not cleared in between, so the first window is still at 0 and the failed one is
  // at 1.
  ASSERT_EQ(Windows.size(), 2u);
  EXPECT_TRUE(Windows[1]->Freed);
  EXPECT_EQ(Messages(), std::vector<std::string>{"Application error when preparing IQ-TREE2 results display: "
                                                 "failed to import Newick file from IQ-TREE2"});
}

// Only the window of a settings-only request with an owning element joins that element's forms.
TEST_F(TreeDisplaySetupTest, WorkflowRequestsRegisterTheirWindow) {
  std::vector<std::pair<TWorkflowElement*, ITreeExplorerWindow*>> registered;
  TTreeWindowWorkflowRegistrar previous =
      SetTreeWindowWorkflowRegistrar([&](TWorkflowElement& owner, ITreeExplorerWindow& window) {
        registered.emplace_back(&owner, &window);
      });
  // A block of memory whose address serves as the element's identity; no TWorkflowElement is
  // constructed in it, and the test just compares the pointer.
  alignas(8) char element[8];
  auto* owner = reinterpret_cast<TWorkflowElement*>(element);
  for (bool settingsOnly : {false, true}) {
    SCOPED_TRACE(settingsOnly);
    Windows.clear();
    registered.clear();
    // The info owns the request attached to it.
    auto* request = new TProcessPack{ppInfer, ppNJ};
    request->SettingsOnly = settingsOnly;
    auto info = test::DistTreeInfo(false);
    // From here on the info owns the request, and the plain pointer stays usable only while the
    // info does.
    info->SetProcessPack(request);
    // Named after the link is made: the stand-in element gives no result receiver.
    request->Owner = owner;
    ShowDistTree(std::move(info));
    ASSERT_EQ(registered.size(), settingsOnly ? 1u : 0u);
    if (settingsOnly) {
      EXPECT_EQ(registered[0].first, owner);
      EXPECT_EQ(registered[0].second, Windows.at(0).get());
    }
  }
  // The registrar above refers to local variables, so the earlier one is put back before they go.
  SetTreeWindowWorkflowRegistrar(previous);
}

// The developer's "Sample Replicates" tab comes with an inference's display, from the lists the info holds:
// empty subsamples are skipped but keep their numbers.
TEST_F(TreeDisplaySetupTest, LittleBootstrapInferenceListsEverySubsamplesReplicates) {
  std::vector<std::pair<std::string, std::vector<std::string>>> tabs;
  const auto previous =
      RegisterStringListEditorFactory([&](const TStringList& l, const std::string& c, bool) {
        std::vector<std::string> lines;
        for (int i = 0; i < l.Count(); ++i) lines.push_back(l[i]);
        tabs.emplace_back(c, lines);
        return true;
      });
  const std::vector<std::string> newicks{"((A:1.0,B:2.0):0.5,C:1.0,D:1.0);",
                                         "((A:1.0,C:2.0):0.5,B:1.0,D:1.0);"};
  struct TCase {
    // Both conditions must hold for the tab to appear; each of the other two cases switches one of
    // them off.
    bool Developer, Inference;
    std::vector<std::string> Replicates;
  };
  const std::vector<TCase> cases{
      {true,
       true,
       {"[Sample 1 Replicates]", newicks[0], newicks[1], "", "[Sample 3 Replicates]", newicks[1], ""}},
      {false, true, {}},
      {true, false, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Developer) + std::to_string(c.Inference));
    tabs.clear();
    Windows.clear();
    SetIsDeveloper(c.Developer);
    auto info = test::MLUserTreeInfo(40);
    if (c.Inference) info->MyTreePack->AddType(ttInferTree);
    // Equal counts everywhere leave no shortfall to report.
    info->MyBootReps = info->NoOfReps = info->ValidReps = 2;
    info->IsSubsampling = true;
    info->LbsSummary = std::make_unique<TLittleBootstrapsSummary>();
    TStringList four;
    for (const char* n : {"A", "B", "C", "D"}) four.Add(n);
    // Each inner list picks the trees of one subsample: both for the first, none for the second,
    // the second tree for the third. The expected headings are therefore Sample 1 and Sample 3.
    for (const std::vector<int>& picks : std::vector<std::vector<int>>{{0, 1}, {}, {1}}) {
      auto list = std::make_unique<TTreeList>();
      std::string text;
      for (int k : picks) text += newicks[static_cast<size_t>(k)] + "\n";
      // The names fix which tip index belongs to which taxon. For an empty pick the import is
      // skipped and the list stays empty.
      if (!text.empty()) ASSERT_TRUE(list->ImportFromNewick(text, &four));
      // The position in this vector gives the sample number, so the empty list has to be added
      // too; without it the third sample would be listed as Sample 2.
      info->LbsReplicateTreeLists.push_back(std::move(list));
    }
    TTreeDisplaySetup setup;
    setup.DisplayLittleBootstrapTree(std::move(info));
    ASSERT_EQ(Windows.size(), 1u);
    std::vector<std::string> replicates;
    // Other captions may arrive through the same factory, so the tab is picked out by its name. If
    // it never came, the result stays empty, as the last two cases expect.
    for (const auto& [caption, lines] : tabs)
      if (caption == "Sample Replicates") replicates = lines;
    EXPECT_EQ(replicates, c.Replicates);
  }
  SetIsDeveloper(false);
  RegisterStringListEditorFactory(previous);
}

// A subsampled inference shows each support as a percentage of one subsample's replicates (the median
// count the run found over its subsamples), not as a share of the replicates of every subsample.
TEST_F(TreeDisplaySetupTest, LittleBootstrapSupportsArePercentagesOfOneSubsample) {
  // The info keeps a pointer to seqs, so both lists are declared first and outlive it.
  TStringList names, seqs;
  {
    std::ifstream in(test::DataPath("ml/sim12.phy"));
    int n = 0, m = 0;
    in >> n >> m;
    // The first line of the file gives the number of sequences and of sites. The count is tested
    // before each read, so nothing after the last sequence is consumed.
    for (std::string name, seq; n-- > 0 && in >> name >> seq;) {
      names.Add(name);
      seqs.Add(seq);
    }
  }
  auto info = test::NewResultInfo(dtdoLbsInference, {ttML, ttInferTree, ttBootstrap}, names);
  info->MyDistPack = std::make_unique<TDistPack>(test::MakePack({gdOneNuc, gdHKY}));
  info->MySeqStrings = &seqs;
  info->NoOfSites = static_cast<int32_t>(seqs[0].size());
  info->MLSearchFilter = -1;
  info->MyBootPartitions = std::make_unique<TPartitionList>(info->NoOfSeqs, 0, false);
  info->IsSubsampling = true;
  // With the adaptive choices off, the run keeps to the numbers set below: 3 subsamples of 5
  // replicates.
  info->UseAdaptiveNumSamples = info->UseAdaptiveRepsPerSample = info->UseAdaptivePercentageOfSites = false;
  info->MaxNumBootstrapSubSamples = info->NumSubSamples = 3;
  info->NumRepsPerSubSample = info->MaxNumRepsPerSubSample = 5;
  info->PercentSitesPerSubSample = 30;
  {
    // The thread works on the info by reference, so it is waited for and destroyed in this block
    // before the info is moved into the display.
    TLittleBootstrapMLThread thread(*info);
    // A fixed seed makes the resampling repeatable.
    thread.Seed = 7;
    ASSERT_TRUE(thread.Start());
    thread.WaitFor();
    ASSERT_TRUE(thread.Success()) << thread.GetMessagesText();
  }
  ASSERT_EQ(info->NumSubSamples, 3);
  const TTreeData& result = (*info->MyOriTreeList)[0];
  const int32_t n = info->NoOfSeqs;
  std::vector<double> counts;
  // The supports are copied before the display can rescale them. Nodes n to 2n - 3 are the
  // interior nodes of an unrooted tree: 12 to 21 for 12 tips.
  for (int32_t j = n; j <= 2 * n - 3; ++j) counts.push_back(result.GetStats(j));
  // The pooled frequency must exceed 5, otherwise scaling by the pool and scaling by one subsample
  // could not be told apart.
  ASSERT_GT(info->MyBootPartitions->GetTotalFrequency(), 5);

  TTreeDisplaySetup setup;
  setup.DisplayLittleBootstrapTree(std::move(info));
  const TTreeList& shown = *Only().Info->MyOriTreeList;
  EXPECT_EQ(shown.MaxStats, 5);
  double highest = 0;
  for (int32_t j = n; j <= 2 * n - 3; ++j) {
    const double percent = shown[0].GetStats(j) / shown.MaxStats * 100;
    // The stored count is divided by the 5 replicates of one subsample: a count of 4 shows as 80
    // percent, where a share of all 15 replicates would be about 27.
    EXPECT_DOUBLE_EQ(percent, counts[static_cast<size_t>(j - n)] / 5 * 100);
    EXPECT_LE(percent, 100);
    highest = std::max(highest, percent);
  }
  // The fixture's clearest splits hold in every replicate of most subsamples.
  EXPECT_EQ(highest, 100);
}

TEST_F(TreeDisplaySetupTest, AnUnfinishedSetupFreesWhatItHolds) {
  auto setup = std::make_unique<TTreeDisplaySetup>();
  setup->AnalysisInfo = test::NewResultInfo(dtdoNJTree, {ttNJ}, TStringList());
  setup->CreateTreeExplorer();
  // Resetting the pointer runs the destructor at a known place, with the info and the window still
  // held and Finalize never called.
  EXPECT_NO_THROW(setup.reset());
  ASSERT_EQ(Windows.size(), 1u);
  EXPECT_EQ(Windows[0]->Calls, std::vector<std::string>{"IgnoreMouse"});
  EXPECT_TRUE(Windows[0]->Freed);
}

}  // namespace
}  // namespace kest

namespace kest {
namespace {

// Remote-service ancestral results: the detail window's commands come back once the window has the analysis
// (or the display failed), the focal site, the outgroup root and topology for likelihood, and the pictures,
// whose failure never stops the window.
TEST_F(TreeDisplaySetupTest, RemoteServiceAncestorsShowTheirSiteRootAndPictures) {
  namespace fs = std::filesystem;
  struct TEnv {
    const char* Name;
    std::string Old;
    // Tells a variable that was unset from one that was set to an empty string, so that each is
    // put back as it was.
    bool Had;
  };
  std::vector<TEnv> saved;
  for (const char* name : {"XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "TMPDIR"})
    saved.push_back({name, getenv(name) ? getenv(name) : "", getenv(name) != nullptr});
  // The destructor restores the environment on every way out of the test, including the early
  // return of a failed ASSERT.
  struct TRestore {
    std::vector<TEnv>& Env;
    ~TRestore() {
      for (const TEnv& e : Env)
        if (e.Had)
          setenv(e.Name, e.Old.c_str(), 1);
        else
          unsetenv(e.Name);
    }
  } restore{saved};
  int ended = 0;
  const auto previousHook = SetVorelRunsEndedHook([&ended] { ++ended; });

  const struct {
    const char* Name;
    // BlockPictures makes the picture folders impossible to create; NoTree removes the tree so
    // that the display itself fails.
    bool Likelihood, BlockPictures, NoTree;
    std::vector<std::string> Calls;
  } cases[] = {
      {"likelihood",
       true,
       false,
       false,
       {"SetAnalysisInfo", "Show", "AutoSize", "AncStateShowAll", "VorelSite 7", "RootByOutgroup", "Topology",
        "SpeciesImages"}},
      {"parsimony",
       false,
       false,
       false,
       {"SetParsimInfo", "SetAnalysisInfo", "AncStateShowAll", "VorelSite 7", "SpeciesImages", "Show",
        "AutoSize", "OfferMPBranchLengths"}},
      {"pictures cannot be written",
       true,
       true,
       false,
       {"SetAnalysisInfo", "Show", "AutoSize", "AncStateShowAll", "VorelSite 7", "RootByOutgroup",
        "Topology"}},
      {"display fails", true, false, true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Windows.clear();
    RecordingUI().Clear();
    ended = 0;
    // Each case gets its own folder, so pictures written by an earlier case cannot hide a failure
    // to write them.
    const fs::path home = test::MakeTempDir("vorel_pictures");
    setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    // Without a runtime folder the private fallback lies under TMPDIR, where the blocking file is
    // placed.
    unsetenv("XDG_RUNTIME_DIR");
    setenv("TMPDIR", home.c_str(), 1);
    if (c.BlockPictures) {
      // Files where the picture folders would go, in the program folder and in the fallback one.
      const fs::path program = ProgramConfigFolder();
      fs::create_directories(program / "Private");
      // A plain file with the folder's name stops the folder from being created, even for a user
      // whom permissions would not stop.
      test::WriteFileBytes(program / "Private" / "Vorel", "x");
      // The fallback folder is named after the user id, for example kest-1000, so the blocking
      // file needs the same name.
      test::WriteFileBytes(home / ("kest-" + std::to_string(getuid())), "x");
    }
    std::unique_ptr<TAnalysisInfo> info;
    if (c.Likelihood) {
      info = test::MLUserTreeInfo(40);
      info->InitialUsrOperation = dtdoMLInferAncSeqVorel;
    } else {
      info = test::ParsimonyInfo("s20", 1);
      info->InitialUsrOperation = dtdoMPInferAncSeqVorel;
    }
    info->MyTreePack->AddType(ttAncState);
    // Copied before the info is moved. This is the third taxon, which the rooted likelihood tree
    // must later mark as outgroup at index 2.
    const std::string outgroup = info->MyOtuNames[2];
    info->IsVorelAnalysis = true;
    info->VorelOutgroupName = outgroup;
    info->InitialSiteIndex = 7;
    BeginVorelRun(info.get());
    // The tree is removed after the run has begun, so the failure happens while the run is still
    // pending.
    if (c.NoTree) info->SetMyOriTreeList(nullptr);
    EXPECT_EQ(VorelRunsPending(), 1);
    {
      // The inner scope destroys the set-up before the counts are read, so a run ended by the
      // set-up's destruction is counted as well.
      TTreeDisplaySetup setup;
      if (c.Likelihood)
        setup.DisplayMLTree(std::move(info));
      else
        setup.DisplayParsimonyTree(std::move(info));
    }
    EXPECT_EQ(VorelRunsPending(), 0);
    // The hook must run once per display, whether the tree was shown or the display failed.
    EXPECT_EQ(ended, 1);
    if (c.NoTree) {
      // Outside the session self-test a direct display call shows its error as a message and does
      // not throw.
      EXPECT_EQ(Messages(), std::vector<std::string>{"Oh no! An error occurred when displaying the tree: "
                                                     "the analysis holds no tree"});
      continue;
    }
    // In the blocked case this means that missing pictures are passed over without a message.
    EXPECT_TRUE(Messages().empty()) << ::testing::PrintToString(Messages());
    TRecordingExplorer& w = Only();
    EXPECT_EQ(w.Calls, c.Calls);
    ASSERT_NE(w.Info, nullptr);
    const TTreeList& list = *w.Info->MyOriTreeList;
    if (c.Likelihood) {
      EXPECT_TRUE(list.isRooted);
      EXPECT_TRUE(list[0].GetIsOutgroupMember(2));
    }
    if (c.BlockPictures) continue;
    ASSERT_FALSE(w.SpeciesFolder.empty());
    // The pictures lie in a subfolder directly below bitmaps, so the parent is compared and the
    // subfolder's own name is left open.
    EXPECT_EQ(fs::path(w.SpeciesFolder).parent_path(),
              fs::path(ProgramConfigFolder()) / "Private" / "Vorel" / "bitmaps");
    for (const TSpeciesPicture& p : kSpeciesPictures) {
      const std::string bytes = test::ReadFileBytes(fs::path(w.SpeciesFolder) / p.File);
      // "BM" is the signature at the start of a BMP file, so this shows that the pictures were
      // really written in that format.
      EXPECT_EQ(bytes.substr(0, 2), "BM") << p.File;
    }
  }
  // The hook refers to the local counter and has to be replaced before the test returns.
  SetVorelRunsEndedHook(previousHook);
}

}  // namespace
}  // namespace kest
