// Divergence times from the main window's Clocks menu on the clock-like simulation of tests/data/mlclock
// (phangorn, seeded; baseml's and IQ-TREE's fits in peers.txt) with t06 and t03 as the outgroup: the time
// tree in the explorer, the calibration routing, the refusals and the other launchers of the family.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTabBar>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "analysis/AnalysisInfo.h"
#include "analysis/AnalysisPrefDlgCore.h"
#include "analysis/CommandWindows.h"
#include "analysis/ProcessPack.h"
#include "analysis/SiteCoverage.h"
#include "app/KestMainForm.h"
#include "core/AppFlags.h"
#include "core/UIServices.h"
#include "core/ui/QtTestUI.h"
#include "divtime/RizIvozComputer.h"
#include "formats/DataFileOpening.h"
#include "methods/AnalysisInfoPartsImpl.h"
#include "methods/RizIvozMLThreads.h"
#include "ml/analyzer/MLTreeAnalyzer.h"
#include "ml/tree/MLTree.h"
#include "results/ProcessDiagnoseCmds.h"
#include "results/ProcessRizIvozCmds.h"
#include "results/ProcessTreeCmds.h"
#include "shell/ActiveData.h"
#include "shell/MultithreadedCalc.h"
#include "shell/SessionTest.h"
#include "shell/WindowFactories.h"
#include "support/Screenshot.h"
#include "support/ScriptedAnalysisOptions.h"
#include "support/TestSupport.h"
#include "support/TreeClades.h"
#include "tree/TreeData.h"
#include "tree/TreeList.h"
#include "treedraw/TreeBox.h"
#include "treedraw/ui/TreePictureFiles.h"
#include "treeexplorer/ui/TreeViewForm.h"

namespace kest {
// Named: the test programs compile their sources in batches, where anonymous namespaces merge.
namespace dating_commands_test {

namespace fs = std::filesystem;
using test::RecordingUI;

std::vector<std::string> Texts() {
  std::vector<std::string> texts;
  for (const auto& s : RecordingUI().Log())
    if (s.Kind != "custom" && s.Kind != "wait") texts.push_back(s.Text);
  return texts;
}

// Messages, errors and warnings: what tells the user an analysis did not run.
std::vector<std::string> Reports() {
  std::vector<std::string> texts;
  for (const auto& s : RecordingUI().Log())
    if (s.Kind == "message" || s.Kind == "error" || s.Kind == "warning") texts.push_back(s.Text);
  return texts;
}

bool Shown(const std::string& text) {
  for (const auto& t : Texts())
    if (t.find(text) != std::string::npos) return true;
  return false;
}

std::string ReadLine(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}

// clock8 in the native format, t06 and t03 in the outgroup unless told otherwise.
fs::path Clock8Native(bool outgroup, int taxa = 8) {
  std::ifstream in(test::DataPath("mlclock/clock8.phy"));
  int n = 0, m = 0;
  in >> n >> m;
  const fs::path file = test::MakeTempDir("dating") / "clock8.kst";
  std::ofstream out(file);
  out << "#kest\n!Title clock8;\n!Format DataType=Nucleotide NSeqs=" << taxa << " NSites=" << m
      << " Identical=. Missing=? Indel=-;\n";
  for (int i = 0; i < taxa; ++i) {
    std::string name, seq;
    in >> name >> seq;
    const bool og = outgroup && (name == "t06" || name == "t03");
    out << "#" << name << (og ? "_{outgroup}" : "") << "   " << seq << "\n";
  }
  return file;
}

// Clade -> height above its leaves along first children, for the ingroup's clades.
std::map<std::string, double> IngroupHeights(const TTreeData& t, const TStringList& names) {
  const int32_t n = t.NoOfOTUs();
  std::map<std::string, double> heights;
  for (int32_t k = 0; k < n - 1; ++k) {
    double h = 0;
    for (int32_t v = n + k; v >= n;) {
      const int32_t d = t.GetNode(v - n).des1;
      h += t.GetBLen(d);
      v = d;
    }
    const std::string key = test::CladeKey(t, n + k, names);
    if (key.find("t06") == std::string::npos && key.find("t03") == std::string::npos) heights[key] = h;
  }
  return heights;
}

TTreeViewForm* NewExplorer(const QList<QWidget*>& before) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* t = qobject_cast<TTreeViewForm*>(w); t && !before.contains(w)) return t;
  return nullptr;
}

// The scripted dialog, with a clock stringency as an options file can carry it (no dating layout shows the
// row).
class TDatingOptions : public test::TScriptedOptions {
 public:
  TClockLevel Stringency = clUnknown;
  TClockLevel GetClockLevel() const override {
    return Stringency == clUnknown ? test::TScriptedOptions::GetClockLevel() : Stringency;
  }
};

class DatingCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    RecordingUI().Clear();
    Form.SetRunMode(0);
    InstallAnalysisInfoParts();
    InstallDataFileOpener();
    InstallTreePictureServices();
    RegisterTreeExplorer();
    RegisterTreeLaunchers();
    Options.SetSettingsFilePath((fs::temp_directory_path() / "kest_dating_settings.json").string());
    FPrevious = SetSharedAnalysisOptions(&Options);
    // The time-tree wizard's last step: the request, with the files the user chose, goes to its launcher.
    FWizard = RegisterCommandWindowFactory(cwVaduzazeWizard, [this](TCommandWindowRequest& r) {
      Requests.push_back(std::move(r.Pack));
      for (const auto& [name, value] : RequestFiles) Requests.back()->SetSetting(name, value);
      Requests.back()->Dispatch();
    });
    Before = QApplication::topLevelWidgets();
  }
  void TearDown() override {
    SetDatingThreadRecorder(nullptr);
    RegisterCommandWindowFactory(cwVaduzazeWizard, FWizard);
    SetSharedAnalysisOptions(FPrevious);
    SetSessionTestMode(true);
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w != &Form) w->close();
    SetSessionTestMode(false);
    ActiveData().CloseActiveData();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(MultithreadedCalcIsRunning());
    EXPECT_EQ(NumSingleThreadedMLAnalyses(), 0);
    SetMultithreadedCalcIsRunning(false);
    SetNumSingleThreadedMLAnalyses(0);
    RecordingUI().Clear();
  }
  void Open(const fs::path& file) {
    ASSERT_TRUE(DoOpenDataFile(file.string(), false)) << ::testing::PrintToString(Texts());
    ASSERT_TRUE(ActiveData().HasActiveSequenceData());
    RecordingUI().Clear();
  }
  void LikelihoodChoices(const std::string& tree) {
    Options.Choices = {{"Model/Method", "Hasegawa-Kishino-Yano model"},
                       {"Rates among Sites", "Gamma Distributed (G)"},
                       {"No of Discrete Gamma Categories", "4"},
                       {"Number of Threads", "1"},
                       {"User Tree File", tree}};
  }
  bool WaitForThreads() {
    return test::ProcessEventsUntil([] { return TKESTThread::FreeOnTerminateCount() == 0; }, 120000);
  }
  // Records every dating thread the launchers set up instead of starting it.
  void RecordThreads() {
    SetDatingThreadRecorder([this](const std::string& kind, TKESTThread& thread, TAnalysisInfo& info) {
      Started.push_back(kind);
      if (auto* t = dynamic_cast<TAnchoredRizIvozMLThread*>(&thread)) {
        MinTimes = t->MinTimes;
        MaxTimes = t->MaxTimes;
      } else if (auto* r = dynamic_cast<TRizIvozMLThread*>(&thread)) {
        SampleTimes = r->SampleTimes;
      }
      Rooted = info.MyOriTreeList && info.MyOriTreeList->isRooted;
    });
  }

  test::TAnsweringQtUI UI;
  TKestForm Form{QStringList{"kest"}};
  TDatingOptions Options;
  QList<QWidget*> Before;
  std::vector<std::unique_ptr<TProcessPack>> Requests;
  std::map<std::string, std::string> RequestFiles;
  std::vector<std::string> Started;
  std::vector<Extended> MinTimes, MaxTimes, SampleTimes;
  bool Rooted = false;

 private:
  IAnalysisOptionsSource* FPrevious = nullptr;
  TCommandWindowFactory FWizard;
};

// RizIvoz by likelihood from the Clocks menu: the time tree opens in the explorer, and its ingroup node
// heights are the computer's on the fitted tree, run directly; the fit without a clock is baseml's and
// IQ-TREE's on the same tree and model.
TEST_F(DatingCommands, RizIvozByLikelihoodFromTheMenuOpensTheComputersDatedTree) {
  // The program's own road from the menu to the launcher.
  RegisterCommandWindowFactory(cwVaduzazeWizard, DispatchWithoutWizard);
  Open(Clock8Native(true));
  LikelihoodChoices(test::DataPath("mlclock/clock8.nwk").string());
  Options.Stringency = clTwoStdErr;
  Form.Action("RizivozMLMenu2")->trigger();
  TTreeViewForm* window = nullptr;
  ASSERT_TRUE(test::ProcessEventsUntil([&] { return (window = NewExplorer(Before)) != nullptr; }, 120000))
      << ::testing::PrintToString(Texts());
  ASSERT_TRUE(WaitForThreads());
  EXPECT_EQ(NumSingleThreadedMLAnalyses(), 0);
  const TAnalysisInfo* info = window->Session().Analysis.get();
  ASSERT_NE(info, nullptr);
  EXPECT_NEAR(std::stod(info->LogLikelihoodWithoutClock), -7063.277721, 0.05);
  ASSERT_TRUE(info->MyOriTreeList);
  ASSERT_EQ(info->MyOriTreeList->Count(), 2);
  const TStringList& names = info->MyOtuNames;

  TRizIvozComputer direct;
  TStringList lines, noLabels;
  const auto expected =
      direct.ComputeRizIvozBLensAndExport((*info->MyOriTreeList)[1], lines, names, &noLabels, 20);
  ASSERT_TRUE(expected);
  ASSERT_TRUE(info->MyNodeTimesLines);
  EXPECT_EQ(std::vector<std::string>(info->MyNodeTimesLines->begin(), info->MyNodeTimesLines->end()),
            std::vector<std::string>(lines.begin(), lines.end()));

  // What the explorer draws, read back from its Newick.
  ASSERT_TRUE(window->CurrentTreeBox());
  std::string newick;
  window->CurrentTreeBox()->GetNewickTree(false, newick);
  TTreeList shown;
  ASSERT_TRUE(shown.ImportFromNewick(newick, &names)) << newick;
  const auto want = IngroupHeights(*expected, names), got = IngroupHeights(shown[0], names);
  ASSERT_EQ(want.size(), 5u);
  for (const auto& [clade, h] : want) {
    ASSERT_TRUE(got.count(clade)) << clade << " in " << newick;
    EXPECT_NEAR(got.at(clade), h, 1e-6 * std::max(1.0, h)) << clade;
  }
  // The time tree sits on its Vaduzaze tab, drawn from the analyzer's clock-tree heights, with the
  // analyzer's times at its nodes; the likelihood tree stays in the original box.
  QStringList tabs;
  for (int i = 0; i < window->TreeTabControl()->count(); ++i) tabs << window->TreeTabControl()->tabText(i);
  EXPECT_EQ(tabs.join(",").toStdString(), "Original Tree,Vaduzaze");
  TTreeBox& v = *window->RizIvozTreeBox();
  ASSERT_EQ(window->CurrentTreeBox(), &v);
  ASSERT_NE(window->Session().Analyzer, nullptr);
  EXPECT_EQ(info->ClockLevel, clTwoStdErr);
  EXPECT_EQ(window->Session().Analyzer->ClockTestLevel, 2)
      << "the run's clock stringency reaches its analyzer";
  const TRizIvozComputer& computer = *window->Session().Analyzer->MLTree->RizIvozComputer;
  std::vector<Extended> analyzerHeights;
  window->Session().Analyzer->GetNodeHeights(analyzerHeights);
  const int n = v.NoOfOTUs();
  ASSERT_EQ(analyzerHeights.size(), static_cast<size_t>(2 * n - 1));
  for (int k = n + 1; k <= 2 * n - 1; ++k) {
    SCOPED_TRACE(k);
    EXPECT_NEAR(v.GetNodeTime(k), static_cast<double>(computer.GetDivTime(k - 1)), 1e-9);
    if (v.Node(k) != v.Root && !v.Node(k)->outgroup)
      EXPECT_NEAR(v.Node(k)->height, static_cast<double>(analyzerHeights[static_cast<size_t>(k - 1)]),
                  1e-9 * (1 + v.Node(k)->height));
  }
  EXPECT_EQ(window->OriTreeBox().NoOfTrees(), 1);
  // The status line reports the likelihood tree's fit, the one without a clock.
  const std::string status = window->StatusText().toStdString();
  EXPECT_EQ(status.rfind("Vaduzaze (Relative Times) ; LogL = -7063.277", 0), 0u) << status;
  // So does the caption, not the time tree's own fit (-7,563.88).
  window->UpdateCaption();
  EXPECT_NE(window->CaptionHtml().find("The estimated log likelihood of the tree is -7,063.28."),
            std::string::npos)
      << window->CaptionHtml();
  window->TreeTabControl()->setCurrentIndex(0);
  const std::string original = window->StatusText().toStdString();
  EXPECT_EQ(original, "Original Tree (LogL = -7063.28)");
  window->TreeTabControl()->setCurrentIndex(1);
  test::SaveScreenshot(window, "dating_rizivoz_ml");
}

fs::path WriteFile(const std::string& name, const std::string& text) {
  const fs::path file = test::MakeTempDir("dating_files") / name;
  std::ofstream(file, std::ios::binary) << text;
  return file;
}

// The ratio box: out-of-range answers ask again, Cancel gives up without a message.
TEST(MaxRateRatio, AsksUntilTheAnswerLiesInFiveToHundred) {
  const struct {
    std::vector<std::pair<std::string, bool>> Answers;
    bool Taken;
    double Ratio;
    size_t Asked;
  } cases[] = {{{{"4", true}, {"101", true}, {"5", true}}, true, 5, 3},
               {{{"100", true}}, true, 100, 1},
               {{{"abc", true}, {"", false}}, false, 20, 2},
               {{{"", false}}, false, 20, 1}};
  for (const auto& c : cases) {
    RecordingUI().Clear();
    for (const auto& [text, ok] : c.Answers) RecordingUI().QueueInput(text, ok);
    double ratio = 20;
    EXPECT_EQ(AskMaxRateRatio(ratio), c.Taken);
    EXPECT_EQ(ratio, c.Ratio);
    const auto log = RecordingUI().Log();
    ASSERT_EQ(log.size(), c.Asked);
    for (const auto& s : log) {
      EXPECT_EQ(s.Kind, "input");
      EXPECT_EQ(s.Caption, "Maximum Relative Rate Ratio");
      EXPECT_EQ(s.Text, "Please provide a number between 5 and 100");
    }
  }
}

TEST(DatingTerminator, RefusesOperationsOutsideTheDatingOnes) {
  EXPECT_NO_THROW((TRizIvozTerminator{dtdoRizIvozML, TTreeRun()}));
  try {
    TRizIvozTerminator{dtdoMLTree, TTreeRun()};
    ADD_FAILURE() << "accepted";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Developer Error: Invalid operation supplied to TRizIvozTerminator");
  }
}

// A likelihood dating run that failed opens nothing, says why with the failure's class, and ends its count.
TEST(DatingTerminator, AFailedLikelihoodRunReportsAndEndsItsCount) {
  struct TFailedRun : TRizIvozMLThread {
    TFailedRun() : TRizIvozMLThread(nullptr) {
      SetSuccess(false);
      AddMessage("the fit failed");
    }
  } thread;
  RecordingUI().Clear();
  SetNumSingleThreadedMLAnalyses(1);
  TProcessPack request;
  TRizIvozTerminator terminator(dtdoRizIvozML, TTreeRun(request, dtdoRizIvozML));
  terminator.RizIvozMLDone(thread);
  EXPECT_EQ(NumSingleThreadedMLAnalyses(), 0);
  const auto log = RecordingUI().Log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].Kind, "error");
  EXPECT_EQ(log[0].Text.rfind("Error (", 0), 0u) << log[0].Text;
  EXPECT_NE(log[0].Text.find(") in ML search thread: the fit failed"), std::string::npos) << log[0].Text;
}

// Calibration files reach the thread their kinds call for; a validation that only warns goes on, an
// error stops; no file dates relative times.
TEST_F(DatingCommands, CalibrationsRouteToTheirThreads) {
  Open(Clock8Native(true));
  LikelihoodChoices(test::DataPath("mlclock/clock8.nwk").string());
  RecordThreads();
  std::string tips;
  for (const char* t : {"t01", "t02", "t04", "t05", "t07", "t08"})
    tips += std::string("!Taxon=") + t + " time=" + (t[2] == '1' ? "2001" : "2010") + "\n";
  const std::string good =
      "!MRCA=a TaxonA=t02 TaxonB=t05 minTime=1 maxTime=3\n!MRCA=b TaxonA=t07 TaxonB=t04 minTime=5 "
      "maxTime=9\n";
  const struct {
    const char* Name;
    std::string File;
    std::string Started;
    std::string Shown;
  } cases[] = {
      {"none", "", "RizIvozML", ""},
      {"tip dates", tips, "TipDatedML", ""},
      {"divergence times", good, "CalibratedML", ""},
      {"a root calibration is dropped with a warning",
       good + "!MRCA=r TaxonA=t01 TaxonB=t06 minTime=20 maxTime=30\n", "CalibratedML",
       "TimeConstraints validation warning: "},
      {"a descendant older than its ancestor's maximum",
       "!MRCA=x TaxonA=t02 TaxonB=t01 maxTime=5\n!MRCA=y TaxonA=t02 TaxonB=t05 minTime=6\n", "",
       "Validation of time constraints failed: "},
      // A file without calibrations says so (it started nothing, silently).
      {"no calibrations", "\n", "", "The calibration file holds no calibrations: "},
      // The reader takes one kind per file.
      {"both kinds", good + tips, "", "Invalid calibrations - cannot mix tip dates with divergence times"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    RecordingUI().Clear();
    Started.clear();
    MinTimes.clear();
    SampleTimes.clear();
    RequestFiles.clear();
    if (!c.File.empty()) RequestFiles[kRequestCalibrationFile] = WriteFile("cal.txt", c.File).string();
    Form.Action("RizivozMLMenu2")->trigger();
    ASSERT_TRUE(WaitForThreads());
    if (c.Started.empty()) {
      EXPECT_TRUE(Started.empty()) << Started[0];
    } else {
      ASSERT_EQ(Started, std::vector<std::string>{c.Started}) << ::testing::PrintToString(Texts());
      EXPECT_TRUE(Rooted);
    }
    if (!c.Shown.empty()) {
      EXPECT_TRUE(Shown(c.Shown)) << ::testing::PrintToString(Texts());
    } else {
      EXPECT_TRUE(Texts().empty()) << ::testing::PrintToString(Texts());
    }
    if (c.Started == "TipDatedML") {
      ASSERT_EQ(SampleTimes.size(), 8u);
    }
    if (c.Started == "CalibratedML") {
      ASSERT_EQ(MinTimes.size(), 15u);
      EXPECT_EQ(std::count_if(MinTimes.begin(), MinTimes.end(), [](Extended t) { return t > 0; }), 2);
    }
  }
}

// The refusals: no outgroup, a tree file without branch lengths, identical sequences on the
// least-squares road (No ends, Yes goes on to the checks that follow).
TEST_F(DatingCommands, RefusalsStartNothing) {
  RecordThreads();
  Open(Clock8Native(false));
  LikelihoodChoices(test::DataPath("mlclock/clock8.nwk").string());
  Form.Action("RizivozMLMenu2")->trigger();
  ASSERT_TRUE(WaitForThreads());
  EXPECT_TRUE(Shown("The vaduzaze analysis requires that an outgroup be defined"))
      << ::testing::PrintToString(Texts());
  EXPECT_TRUE(Started.empty());
  ActiveData().CloseActiveData();

  const struct {
    const char* Name;
    std::string Tree;
    std::string Shown;
    std::vector<std::string> Started;
  } trees[] = {
      {"no lengths",
       "((t06,t03),(t08,(t07,(((t02,t05),t01),t04))));",
       "Kest did not find branch lengths in the newick file that was specified and therefore cannot complete "
       "the RizIvoz calculation.",
       {}},
      {"lengths", ReadLine(test::DataPath("mlclock/clock8.nwk")), "", {"RizIvozBLen"}},
  };
  for (const auto& t : trees) {
    SCOPED_TRACE(t.Name);
    RecordingUI().Clear();
    Started.clear();
    RequestFiles = {{kRequestTreeFile, WriteFile("tree.nwk", t.Tree).string()}};
    RecordingUI().QueueInput("20");
    Form.Action("RizivozBLensMenu2")->trigger();
    ASSERT_TRUE(WaitForThreads());
    EXPECT_EQ(Started, t.Started);
    if (!t.Shown.empty()) EXPECT_TRUE(Shown(t.Shown)) << ::testing::PrintToString(Texts());
  }
  // Cancel in the ratio box ends without a message.
  RecordingUI().Clear();
  Started.clear();
  RecordingUI().QueueInput("", false);
  Form.Action("RizivozBLensMenu2")->trigger();
  EXPECT_TRUE(Reports().empty()) << ::testing::PrintToString(Texts());
  EXPECT_TRUE(Started.empty());

  // Two identical sequences: t05 a copy of t02.
  fs::path twins = Clock8Native(true);
  {
    std::ifstream in(twins);
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    const size_t t02 = s.find("#t02"), t05 = s.find("#t05");
    const std::string seq02 =
        s.substr(s.find_first_not_of(' ', t02 + 4), s.find('\n', t02) - s.find_first_not_of(' ', t02 + 4));
    const size_t at = s.find_first_not_of(' ', t05 + 4);
    s.replace(at, s.find('\n', t05) - at, seq02);
    std::ofstream(twins) << s;
  }
  Open(twins);
  Options.Choices = {{"Model/Method", "Kimura 2-parameter model"},
                     {"User Tree File", test::DataPath("mlclock/clock8.nwk").string()}};
  for (int answer : {mrNo, mrYes}) {
    RecordingUI().Clear();
    RecordingUI().QueueAnswer(mrYes);  // use the active data
    RecordingUI().QueueAnswer(answer);
    Form.Action("RizivozOLSMenu2")->trigger();
    ASSERT_TRUE(WaitForThreads());
    auto log = RecordingUI().Log();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[1].Caption, "Identical Sequence Data Found");
    EXPECT_NE(log[1].Text.find("(t05 and t02)"), std::string::npos) << log[1].Text;
    EXPECT_TRUE(Reports().empty()) << ::testing::PrintToString(Texts());
    EXPECT_EQ(Started, answer == mrNo ? std::vector<std::string>{} : std::vector<std::string>{"RizIvozLS"});
    Started.clear();
  }
}

// RizIvoz by least squares from the Clocks menu: the dated tree opens in the explorer with the computer's
// times on the fitted tree that the analysis keeps second.
TEST_F(DatingCommands, RizIvozByLeastSquaresFromTheMenuOpensTheComputersDatedTree) {
  RegisterCommandWindowFactory(cwVaduzazeWizard, DispatchWithoutWizard);
  Open(Clock8Native(true));
  Options.Choices = {{"Model/Method", "Kimura 2-parameter model"},
                     {"User Tree File", test::DataPath("mlclock/clock8.nwk").string()}};
  RecordingUI().QueueAnswer(mrYes);  // use the active data
  Form.Action("RizivozOLSMenu2")->trigger();
  TTreeViewForm* window = nullptr;
  ASSERT_TRUE(test::ProcessEventsUntil([&] { return (window = NewExplorer(Before)) != nullptr; }, 60000))
      << ::testing::PrintToString(Texts());
  ASSERT_TRUE(WaitForThreads());
  EXPECT_TRUE(Reports().empty()) << ::testing::PrintToString(Texts());
  const TAnalysisInfo* info = window->Session().Analysis.get();
  ASSERT_NE(info, nullptr);
  ASSERT_TRUE(info->MyOriTreeList);
  ASSERT_EQ(info->MyOriTreeList->Count(), 2);
  EXPECT_EQ(info->MyOriDistMat.Size(), 8);
  const TStringList& names = info->MyOtuNames;
  TRizIvozComputer direct;
  TStringList lines, noLabels;
  const auto expected =
      direct.ComputeRizIvozBLensAndExport((*info->MyOriTreeList)[1], lines, names, &noLabels, 20);
  ASSERT_TRUE(expected);
  ASSERT_TRUE(info->MyNodeTimesLines);
  EXPECT_EQ(std::vector<std::string>(info->MyNodeTimesLines->begin(), info->MyNodeTimesLines->end()),
            std::vector<std::string>(lines.begin(), lines.end()));
  ASSERT_TRUE(window->CurrentTreeBox());
  std::string newick;
  window->CurrentTreeBox()->GetNewickTree(false, newick);
  TTreeList shown;
  ASSERT_TRUE(shown.ImportFromNewick(newick, &names)) << newick;
  const auto want = IngroupHeights(*expected, names), got = IngroupHeights(shown[0], names);
  ASSERT_EQ(want.size(), 5u);
  for (const auto& [clade, h] : want) {
    ASSERT_TRUE(got.count(clade)) << clade << " in " << newick;
    EXPECT_NEAR(got.at(clade), h, 1e-6 * std::max(1.0, h)) << clade;
  }
}

TEST(ZeziProfiles, OnlyUpperCaseATAndQuestionMarksPass) {
  const struct {
    std::vector<std::string> Seqs;
    std::string Message;
  } cases[] = {
      {{"AT?A", "", "TTAA"}, ""},
      {{"ATTA", "AaT?"},
       "invalid character a found in ZEZI sequence data. Only \"A\", \"T\", and \"?\" are allowed"},
      {{"ACTA"}, "invalid character C found in ZEZI sequence data. Only \"A\", \"T\", and \"?\" are allowed"},
      {{"AT-A"},
       "invalid character - found in ZEZI sequence data. Only \"A\", \"T\", and \"?\" are allowed"}};
  for (const auto& c : cases) {
    TStringList seqs;
    for (const auto& x : c.Seqs) seqs.Add(x);
    std::string msg;
    EXPECT_EQ(ValidateZeziSequences(seqs, msg), c.Message.empty());
    EXPECT_EQ(msg, c.Message);
  }
}

// The target joins the user tree at its root and goes last among the names.
TEST(PhyloQPlacement, TheTargetJoinsAtTheRootAndGoesLast) {
  TStringList names;
  for (const char* n : {"a", "t", "b", "c"}) names.Add(n);
  EXPECT_EQ(AddTargetToUserTree("((a,b),c);", "t", names), "(((a,b),c),t);");
  EXPECT_EQ(names.Count(), 4);
  EXPECT_EQ(names[3], "t");
  TTreeList list;
  ASSERT_TRUE(list.ImportFromNewick("(((a,b),c),t);", &names));
  EXPECT_EQ(list.GetOTUName(3), "t");
  try {
    AddTargetToUserTree("((a,b),c)", "t", names);
    ADD_FAILURE() << "accepted";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Invalid Newick tree; no semi-colon found.");
  }
}

fs::path ZeziFasta(const std::vector<std::string>& cells) {
  std::string text;
  for (size_t i = 0; i < cells.size(); ++i) text += ">c" + std::to_string(i) + "\n" + cells[i] + "\n";
  return WriteFile("cells.fas", text);
}

// ZEZI from the Diagnose menu stops at its checks (the imputation thread is not in this build); placement
// without an aligner stops with its message.
TEST_F(DatingCommands, ZeziAndPlacementRefusals) {
  const struct {
    std::vector<std::string> Cells;
    std::string Shown;
  } cases[] = {{{"ATTA?A", "TTTAAA"}, "At least three sequences are needed for likelihood analysis"},
               {{"ATTA?A", "TTCAAA", "AAAATT"},
                "invalid character C found in ZEZI sequence data. Only \"A\", \"T\", and \"?\" are allowed"},
               {{"ATTA?A", "TTTAAA", "AAAATT"}, "The ZEZI analysis is not available in this build"}};
  for (const auto& c : cases) {
    RecordingUI().QueueAnswer(mrYes);  // nucleotide
    RecordingUI().QueueAnswer(mrNo);   // not coding
    Open(ZeziFasta(c.Cells));
    Options.Choices = {};
    Form.Action("ZeziAction")->trigger();
    EXPECT_TRUE(Shown(c.Shown)) << ::testing::PrintToString(Texts());
    ActiveData().CloseActiveData();
    RecordingUI().Clear();
  }

  Open(Clock8Native(true));
  for (TProcessType aligner : {ppNone, ppMuscle}) {
    RecordingUI().Clear();
    TProcessPack request{ppAnalyzeUserTree, ppPhyloQ};
    if (aligner != ppNone) request.AddProcessType(aligner);
    LaunchPhyloQAnalysis(dtdoPhyloQ, request);
    EXPECT_EQ(Texts(), std::vector<std::string>{
                           "PhyloQ analysis is not yet supported for the visual version of Kest."});
  }
}

// Site coverage from the User Tree menu: the coverage thread gets the first user tree and the prepared
// sites; t06 lacks its first 500 of 2,000 sites, so the (t06, t03) split is covered at 0.75 and the root
// at 1.
TEST_F(DatingCommands, SiteCoverageFromTheMenuCoversTheUserTree) {
  fs::path file = Clock8Native(false);
  {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    const size_t at = s.find_first_not_of(' ', s.find("#t06") + 4);
    s.replace(at, 500, std::string(500, '-'));
    std::ofstream(file) << s;
  }
  Open(file);
  std::shared_ptr<TTreeList> trees;
  int sites = 0;
  SetSiteCoverageDoneHandler([&](TKESTThread& t) {
    auto& c = dynamic_cast<TSiteCoverageThread&>(t);
    EXPECT_TRUE(t.Success()) << t.GetMessagesText();
    trees = c.Trees;
    if (auto* info = dynamic_cast<TAnalysisInfo*>(t.AnalysisInfo())) {
      sites = info->NoOfSites;
    }
  });
  Options.Choices = {{"User Tree File", test::DataPath("mlclock/clock8.nwk").string()}};
  Form.Action("SiteCoverageAction")->trigger();
  ASSERT_TRUE(WaitForThreads());
  SetSiteCoverageDoneHandler(nullptr);
  ASSERT_TRUE(trees) << ::testing::PrintToString(Texts());
  EXPECT_EQ(sites, 2000);
  const TTreeData& tree = (*trees)[0];
  TStringList names;
  for (int i = 0; i < trees->NoOfOTUs(); ++i) names.Add(trees->GetOTUName(i));
  std::map<std::string, double> coverage;
  for (int32_t k = 0; k < tree.NoOfOTUs() - 1; ++k)
    coverage[test::CladeKey(tree, tree.NoOfOTUs() + k, names)] = tree.GetDataCoverage(k);
  EXPECT_DOUBLE_EQ(coverage.at("t03,t06"), 0.75);
  EXPECT_DOUBLE_EQ(coverage.at("t01,t02,t03,t04,t05,t06,t07,t08"), 1.0);
}

// Evolutionary probabilities from the Ancestors menu with the tree's own times: the table saved as text has
// one row per site whose four probabilities add up to 1, and the count of running analyses is back at 0.
TEST_F(DatingCommands, EvolutionaryProbabilitiesFromTheMenuWriteTheTable) {
  RegisterCommandWindowFactory(cwVaduzazeWizard, DispatchWithoutWizard);
  Open(Clock8Native(true));
  const fs::path out = test::MakeTempDir("ep_menu") / "Evolutionary_Probabilities.txt";
  std::string offered;
  const TWriteOutputPrompt previous =
      SetWriteOutputPrompt([&](std::string& name, bool, TExportType preferred) {
        offered = name + " " + std::to_string(preferred);
        name = out.string();
        return EXTextSave;
      });
  Options.Choices = {{"Model/Method", "Hasegawa-Kishino-Yano model"},
                     {"User Tree File", test::DataPath("mlclock/clock8.nwk").string()},
                     {"Use times from tree file", "Yes"},
                     {"Focal Sequence", "t01"}};
  Form.Action("EvolutionaryProbsAction")->trigger();
  ASSERT_TRUE(test::ProcessEventsUntil([&] { return fs::exists(out); }, 120000))
      << ::testing::PrintToString(Texts());
  ASSERT_TRUE(WaitForThreads());
  SetWriteOutputPrompt(previous);
  EXPECT_EQ(offered, "Evolutionary_Probabilities " + std::to_string(EXXlsxDisp));
  std::ifstream in(out);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line,
            "Site\tBase\tA         \tC         \tG         \tT         "
            "\tAbsolute-Timespan\tTimespan-Normalized-to-1");
  int rows = 0;
  while (std::getline(in, line) && !line.empty()) {
    std::istringstream row(line);
    int site = 0;
    std::string base;
    double a = 0, c = 0, g = 0, t = 0;
    row >> site >> base >> a >> c >> g >> t;
    EXPECT_EQ(site, ++rows);
    EXPECT_NEAR(a + c + g + t, 1.0, 1e-6) << line;
  }
  EXPECT_EQ(rows, 2000);
  ActiveData().CloseActiveData();

  // Without the tree's times the outgroup is required: refused, nothing runs.
  Open(Clock8Native(false));
  RecordingUI().QueueAnswer(mrYes);     // use the active data
  RecordingUI().QueueAnswer(mrCancel);  // no outgroup
  Options.Choices[2] = {"Use times from tree file", "No"};
  Form.Action("EvolutionaryProbsAction")->trigger();
  ASSERT_TRUE(WaitForThreads());
  EXPECT_TRUE(Shown("EP calculation requires that an outgroup is defined but it is not. Aborting analysis."))
      << ::testing::PrintToString(Texts());
  EXPECT_EQ(NumSingleThreadedMLAnalyses(), 0);
  ActiveData().CloseActiveData();

  // With the outgroup the tree gets likelihood branch lengths and RizIvoz times first.
  fs::remove(out);
  Open(Clock8Native(true));
  RecordingUI().QueueAnswer(mrYes);  // use the active data
  SetWriteOutputPrompt([&](std::string& name, bool, TExportType) {
    name = out.string();
    return EXTextSave;
  });
  Form.Action("EvolutionaryProbsAction")->trigger();
  ASSERT_TRUE(test::ProcessEventsUntil([&] { return fs::exists(out); }, 120000))
      << ::testing::PrintToString(Texts());
  ASSERT_TRUE(WaitForThreads());
  SetWriteOutputPrompt(previous);
  std::ifstream again(out);
  std::getline(again, line);
  rows = 0;
  while (std::getline(again, line) && !line.empty()) {
    std::istringstream row(line);
    int site = 0;
    std::string base;
    double a = 0, c = 0, g = 0, t = 0, span = 0, normalized = 0;
    row >> site >> base >> a >> c >> g >> t >> span >> normalized;
    ++rows;
    EXPECT_NEAR(a + c + g + t, 1.0, 1e-6) << line;
    EXPECT_NEAR(normalized, 1.0, 1e-6) << "a gap-free site spans the whole time tree: " << line;
  }
  EXPECT_EQ(rows, 2000);
}

// RizIvoz on the branch lengths of a tree file, from the Clocks menu without data: the file named, the ratio
// given, the time tree opens in the explorer with the computer's node heights on that tree for that ratio
// (outside developer mode too: the ratio box is the user's only say).
TEST_F(DatingCommands, RizIvozOnBranchLengthsFromTheMenuOpensTheComputersDatedTree) {
  RegisterCommandWindowFactory(cwVaduzazeWizard, DispatchWithoutWizard);
  // Sisters a and b differ twentyfold in length, so a ratio of 5 caps their rates where 20 does not.
  const fs::path uneven = WriteFile("uneven.nwk", "(((a:0.05,b:1.0):0.3,(c:0.2,d:0.25):0.3):0.2,e:0.8);\n");
  const struct {
    fs::path Tree;
    const char* Ratio;
  } cases[] = {{test::DataPath("mlclock/clock8.nwk"), "20"}, {uneven, "20"}, {uneven, "5"}};
  std::map<std::string, std::vector<std::string>> tables;
  for (const auto& [tree, ratio] : cases) {
    SCOPED_TRACE(tree.filename().string() + " " + ratio);
    ASSERT_FALSE(IsDeveloper());
    Before = QApplication::topLevelWidgets();
    RecordingUI().QueueInput(tree.string());
    RecordingUI().QueueInput(ratio);
    Form.Action("RizivozBLensMenu2")->trigger();
    TTreeViewForm* window = nullptr;
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return (window = NewExplorer(Before)) != nullptr; }, 60000))
        << ::testing::PrintToString(Texts());
    ASSERT_TRUE(WaitForThreads());
    const TAnalysisInfo* info = window->Session().Analysis.get();
    ASSERT_NE(info, nullptr);
    const TStringList& names = info->MyOtuNames;
    TTreeList given;
    ASSERT_TRUE(given.ImportFromNewick(ReadLine(tree), &names));
    TRizIvozComputer direct;
    direct.IsDeduRoda = true;
    TStringList lines, labels;
    const auto expected =
        direct.ComputeRizIvozBLensAndExport(given[0], lines, names, &labels, std::stod(ratio));
    ASSERT_TRUE(expected);
    std::vector<std::string>& table = tables[tree.filename().string() + ratio];
    table.assign(lines.begin(), lines.end());
    ASSERT_TRUE(info->MyNodeTimesLines);
    EXPECT_EQ(std::vector<std::string>(info->MyNodeTimesLines->begin(), info->MyNodeTimesLines->end()),
              table);
    std::string newick;
    window->CurrentTreeBox()->GetNewickTree(false, newick);
    TTreeList shown;
    ASSERT_TRUE(shown.ImportFromNewick(newick, &names)) << newick;
    const auto want = IngroupHeights(*expected, names), got = IngroupHeights(shown[0], names);
    ASSERT_FALSE(want.empty());
    for (const auto& [clade, h] : want) {
      ASSERT_TRUE(got.count(clade)) << clade << " in " << newick;
      EXPECT_NEAR(got.at(clade), h, 1e-6 * std::max(1.0, h)) << clade;
    }
  }
  EXPECT_NE(tables["uneven.nwk20"], tables["uneven.nwk5"]) << "the ratio changes these times";
}

}  // namespace dating_commands_test
}  // namespace kest
