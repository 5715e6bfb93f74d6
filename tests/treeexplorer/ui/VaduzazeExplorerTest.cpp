// Time trees computed in the tree explorer: a scripted time-tree wizard in the explorer's seam drives the
// window from an NJ tree of the distance fixture to the Vaduzaze tab, its NEXUS export and its session.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QLabel>
#include <QProcess>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/AnalysisInfo.h"
#include "core/AppFlags.h"
#include "core/DateTime.h"
#include "core/NumberUtils.h"
#include "core/PascalRtl.h"
#include "core/ui/KestWindowInfo.h"
#include "core/ui/QtTestUI.h"
#include "divtime/RizIvozBLenThreads.h"
#include "divtime/RizIvozComputer.h"
#include "divtime/RizIvozTreeNode.h"
#include "formats/DataFileOpening.h"
#include "ml/analyzer/MLTreeAnalyzer.h"
#include "results/TreeExplorerOpeners.h"
#include "results/TreeResultInfos.h"
#include "results/ui/CaptionWindow.h"
#include "results/ui/DisplayMatrixDlg.h"
#include "shell/ActiveData.h"
#include "shell/OpenDataFile.h"
#include "shell/SessionTest.h"
#include "shell/WindowFactories.h"
#include "support/MenuClicks.h"
#include "support/Screenshot.h"
#include "support/TestSupport.h"
#include "support/TreeClades.h"
#include "tree/Calibrations.h"
#include "tree/TreeData.h"
#include "treedraw/TreeBox.h"
#include "treedraw/ui/TreePictureFiles.h"
#include "treedraw/ui/TreePictureWidget.h"
#include "treeexplorer/ui/CalibrationDlg.h"
#include "treeexplorer/ui/ComputeFrame.h"
#include "treeexplorer/ui/TreeInfoFrame.h"
#include "treeexplorer/ui/TreeViewForm.h"
#include "treeexplorer/ui/TreeViewFormAncestors.h"
#include "treeexplorer/ui/TreeViewFormSideToolbar.h"
#include "treeexplorer/ui/VaduzazeWizardHost.h"

namespace kest {
namespace {

namespace fs = std::filesystem;
using test::RecordingUI;

std::vector<std::string> Lines(const TStringList& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.Count(); ++i) out.push_back(list[i]);
  return out;
}

// A summary without its peak-memory line: the process's peak, read when the text is made, may grow between
// two makings.
std::vector<std::string> WithoutPeakMemory(std::vector<std::string> lines) {
  std::erase_if(lines, [](const std::string& l) { return l.find("Peak Memory Used") != std::string::npos; });
  return lines;
}

// The texts shown so far, in order.
std::vector<std::string> ShownTexts() {
  std::vector<std::string> out;
  for (const auto& s : RecordingUI().Log())
    if (s.Kind != "wait") out.push_back(s.Text);
  return out;
}

// What the scripted wizard saw and was told; shared with the test, which outlives the wizard.
struct TWizardLog {
  IVaduzazeWizardHost* Host = nullptr;
  TAnalysisInfo* Info = nullptr;
  int FirstStep = -1, TreesHanded = 0;
  std::vector<std::string> Outgroup;
  std::vector<int> Steps;
  bool Shown = false, Detached = false, Destroyed = false;
};

class TScriptedWizard : public IVaduzazeWizardSession {
 public:
  explicit TScriptedWizard(std::shared_ptr<TWizardLog> log) : FLog(std::move(log)) {}
  ~TScriptedWizard() override { FLog->Destroyed = true; }
  void SetWizardStep(int step) override { FLog->Steps.push_back(step); }
  int WizardStep() const override { return FLog->Steps.empty() ? -1 : FLog->Steps.back(); }
  void ShowWizard() override { FLog->Shown = true; }
  void HideWizard() override { FLog->Shown = false; }
  QWidget* WizardWindow() override { return nullptr; }
  void DetachAnalysis() override { FLog->Detached = true; }

 private:
  std::shared_ptr<TWizardLog> FLog;
};

// The shown tree of the vaduzaze box's clade of each internal node (tip names joined, sorted) to a value.
std::map<std::string, double> ByClade(TTreeBox& box, const std::function<double(int)>& value) {
  std::map<std::string, double> out;
  const int n = box.NoOfOTUs();
  for (int k = n + 1; k <= 2 * n - 1; ++k) {
    std::set<std::string> tips;
    std::vector<TNode*> stack{box.Node(k)};
    while (!stack.empty()) {
      TNode* v = stack.back();
      stack.pop_back();
      if (v->index <= n) {
        tips.insert(v->name);
        continue;
      }
      stack.push_back(v->des1);
      stack.push_back(v->des2);
    }
    std::string key;
    for (const std::string& t : tips) key += (key.empty() ? "" : ",") + t;
    out[key] = value(k);
  }
  return out;
}

class VaduzazeExplorer : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallTreePictureServices();
    RegisterTreeExplorer();
    RecordingUI().Clear();
    Log = std::make_shared<TWizardLog>();
    InstallVaduzazeWizard([this](TVaduzazeWizardRequest& r) {
      ++Started;
      Log = std::make_shared<TWizardLog>();
      Log->Host = r.Host;
      Log->Info = r.Info;
      Log->FirstStep = r.FirstStep;
      Log->TreesHanded = r.Trees ? r.Trees->Count() : 0;
      Log->Outgroup = r.Outgroup;
      return std::make_unique<TScriptedWizard>(Log);
    });
    // The analyses come from the active data, as in the program: without them no dating is offered. The
    // file is named as the analyses' data file, whose name the exports take.
    InstallDataFileOpener();
    ASSERT_TRUE(OpenActiveData());
  }
  static bool OpenActiveData() {
    const fs::path file = test::MakeTempDir("vaduzaze_data") / "fixture.kst";
    std::error_code ec;
    fs::copy_file(test::DataPath("names/names.kst"), file, fs::copy_options::overwrite_existing, ec);
    return !ec && DoOpenDataFile(file.string(), false);
  }
  void TearDown() override {
    ActiveData().CloseActiveData();
    InstallVaduzazeWizard(nullptr);
    SetIsDeveloper(false);
    SetSessionTestMode(true);
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* t = qobject_cast<TTreeViewForm*>(w)) t->close();
    SetSessionTestMode(false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // The NJ tree of the distance fixture with Taxon12 as outgroup; a fixed rate when rate > 0.
  TTreeViewForm* OpenNJ(double rate, double maxRateRatio = 20) {
    auto info = test::DistTreeInfo(false);
    TTreeData& tree = (*info->MyOriTreeList)[0];
    tree.SetIsOutgroupMember(info->MyOtuNames.IndexOf("Taxon12"), true);
    if (rate > 0) info->SetFixedEvolutionaryRate(rate);
    info->MaxRateRatio = maxRateRatio;
    const QList<QWidget*> before = QApplication::topLevelWidgets();
    ShowDistTree(std::move(info));
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* t = qobject_cast<TTreeViewForm*>(w); t && !before.contains(w)) return t;
    return nullptr;
  }
  // The RizIvoz command as the menu runs it: the action update first, then the click.
  bool StartWizard(TTreeViewForm& w) {
    // Every update runs: the clock moves on past the update's half-second pause.
    w.SetActionUpdateClock([t = int64_t(0)]() mutable { return t += 1000; });
    w.TreeActionListUpdate();
    QAction* a = w.Action("ActionRizivoz");
    if (!a->isEnabled()) return false;
    a->trigger();
    return true;
  }
  // The original tree as the computer gets it.
  static std::unique_ptr<TTreeData> OriginalTree(TTreeViewForm& w) {
    TTreeBox& ori = w.OriTreeBox();
    auto tree = std::make_unique<TTreeData>(ori.NoOfOTUs(), true, false, false);
    ori.GetTreeData(*tree);
    return tree;
  }
  // Dates the window's tree through the wizard with one calibration of the ingroup (40-60).
  void DateWithTheIngroupCalibration(TTreeViewForm& w) {
    w.resize(1100, 800);
    ASSERT_TRUE(StartWizard(w));
    Log->Host->BeginCalibration(0);
    TCalibrationDlg& e = w.CalibrationDlg();
    ASSERT_TRUE(e.isVisible());
    TStringList entered;
    entered.Add(kIngroupCalibration);
    ASSERT_TRUE(e.ImportCalibrations(entered, false));
    ASSERT_EQ(e.GetCalibrationCount(), 1);
    e.OkAction->trigger();
    ASSERT_EQ(Log->Steps.back(), 7) << testing::PrintToString(ShownTexts());
    ASSERT_NE(w.Calibrations(), nullptr);
    EXPECT_EQ(w.Session().Analysis->MyCalibrations, w.Calibrations());
    Log->Host->LaunchRizIvoz();
    QCoreApplication::processEvents();
  }
  static constexpr const char* kIngroupCalibration =
      "!MRCA='ingroup' TaxonA='Taxon01' TaxonB='Taxon11' MinTime=40 MaxTime=60;";
  std::shared_ptr<TWizardLog> Log;
  int Started = 0;
  // Tip dates an analysis points to; they outlive its window.
  std::unique_ptr<TCalibrations> TipDates;
};

// A click on node n of the current box's tree.
void ClickNode(TTreeViewForm& w, int n) {
  w.ScrollToNode(n);
  QApplication::processEvents();
  TTreeBox& b = *w.CurrentTreeBox();
  QWidget* vp = static_cast<TTreePictureWidget*>(w.CurrentTreeView())->viewport();
  for (int y = 0; y < vp->height(); ++y)
    for (int x = 0; x < vp->width(); ++x)
      if (b.GetNodeAtPoint(x, y) == n) {
        QTest::mouseClick(vp, Qt::LeftButton, {}, QPoint(x, y));
        ASSERT_TRUE(b.NodeFocused && b.FocusIndex == n) << "focus on " << n;
        return;
      }
  FAIL() << "no point on node " << n;
}

// The information frame's rows for the focused node, as "label=value".
std::map<std::string, std::string> NodeRows(TTreeViewForm& w) {
  if (!w.Action("ActionInfo")->isChecked()) w.Action("ActionInfo")->trigger();
  QApplication::processEvents();
  w.SideToolbar().RefreshInfoTables();
  TTreeInfoFrame* frame = w.SideToolbar().InfoFrame();
  std::map<std::string, std::string> out;
  if (const std::vector<std::string>* rows = frame->LinesOf(frame->BranchInfoGrid))
    for (const std::string& r : *rows)
      if (const size_t eq = r.find('='); eq != std::string::npos) out[r.substr(0, eq)] = r.substr(eq + 1);
  return out;
}

// A result window offers dating only while the main window holds sequence data: opened without them, the
// RizIvoz command is off and its click starts nothing.
TEST_F(VaduzazeExplorer, WithoutActiveSequenceDataAResultIsNotDated) {
  ActiveData().CloseActiveData();
  TTreeViewForm* w = OpenNJ(0.01);
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(StartWizard(*w));
  EXPECT_EQ(Started, 0);
  ASSERT_TRUE(OpenActiveData());
  TTreeViewForm* withData = OpenNJ(0.01);
  ASSERT_NE(withData, nullptr);
  EXPECT_TRUE(StartWizard(*withData));
  EXPECT_EQ(Started, 1);
}

TEST_F(VaduzazeExplorer, RelativeTimesWithAFixedRateAreTheComputersAndTheWindowStaysLocked) {
  const double rate = 0.25;
  TTreeViewForm* w = OpenNJ(rate);
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(StartWizard(*w));
  ASSERT_EQ(Started, 1);
  EXPECT_EQ(Log->FirstStep, 3) << "the shown tree has an outgroup";
  EXPECT_EQ(Log->Steps, std::vector<int>{3});
  EXPECT_EQ(Log->Outgroup, std::vector<std::string>{"Taxon12"});
  EXPECT_EQ(Log->TreesHanded, 1);
  EXPECT_EQ(Log->Info, w->Session().Analysis.get());
  EXPECT_TRUE(w->RizIvozLocked());
  EXPECT_FALSE(StartWizard(*w)) << "a second run is refused while the wizard runs";
  EXPECT_EQ(Started, 1);

  Log->Host->BeginCalibration(0);
  EXPECT_TRUE(w->CalibrationEditorDocked());
  w->CalibrationsAccepted(nullptr);  // Done with no calibrations: the fixed rate carries the run
  EXPECT_EQ(Log->Steps.back(), 7);
  Log->Host->LaunchRizIvoz();
  EXPECT_TRUE(Log->Detached);
  EXPECT_FALSE(Log->Shown);
  QCoreApplication::processEvents();
  EXPECT_TRUE(Log->Destroyed) << "the wizard goes once its handler has returned";

  TTreeBox* v = w->RizIvozTreeBox();
  ASSERT_NE(v, nullptr);
  ASSERT_GT(v->NoOfTrees(), 0) << testing::PrintToString(ShownTexts());
  EXPECT_EQ(w->CurrentTreeBox(), v);
  EXPECT_EQ(w->TreeTabControl()->tabText(w->TreeTabControl()->currentIndex()).toStdString(), "Vaduzaze");
  EXPECT_FALSE(w->CalibrationEditorDocked());

  // The same computation called directly on the same tree.
  TRizIvozComputer direct;
  direct.SetEvolutionaryRate(rate);
  TStringList lines;
  const TStringList names = w->OriTreeBox().GetOTUNames();
  ASSERT_TRUE(direct.ComputeRizIvozBLensAndExport(*OriginalTree(*w), lines, names, nullptr, 20.0));
  direct.SetEvolutionaryRate(rate);
  EXPECT_NEAR(w->ClockRate(), rate, 1e-12);
  EXPECT_NEAR(v->TimeFactor, 1 / rate, 1e-9);
  const int n = v->NoOfOTUs();
  ASSERT_EQ(n, 12);
  for (int k = n + 1; k <= 2 * n - 1; ++k) {
    SCOPED_TRACE(k);
    EXPECT_NEAR(v->GetNodeTime(k), static_cast<double>(direct.GetDivTime(k - 1)), 1e-9);
    // The drawn tree is the time tree: the node's height on the time scale is its time.
    if (v->Node(k) != v->Root && !v->Node(k)->outgroup)
      EXPECT_NEAR(v->Node(k)->height * v->TimeFactor, v->GetNodeTime(k), 1e-6 * (1 + v->GetNodeTime(k)));
  }
  EXPECT_EQ(Lines(*w->Session().Analysis->MyNodeTimesLines), Lines(lines));
  ASSERT_NE(w->Session().Analysis->NexusExport, nullptr);

  EXPECT_TRUE(w->RizIvozLocked());
  EXPECT_FALSE(w->CanRunRizIvoz());
  w->TreeTabControl()->setCurrentIndex(0);
  ASSERT_EQ(w->CurrentTreeBox(), &w->OriTreeBox());
  EXPECT_FALSE(StartWizard(*w)) << "a time tree is shown: the command gives way to recalibration";
  EXPECT_EQ(Started, 1);
}

// The main window's list of open windows, as the explorer's calibration step fills it.
class TRecordingTray : public IKestWindowTray {
 public:
  void AddWindowToTray(QWidget* window, bool) override { Shown.insert(window); }
  void RemoveWindowFromTray(QWidget* window) override { Shown.erase(window); }
  std::set<QWidget*> Shown;
};

// The outgroup gets no times: while nodes are calibrated its side of the root is drawn compressed in grey,
// expanded again once the calibrations are in, and in the time tree the outgroup's cluster is compressed.
// The calibration editor is listed among the open windows only while it is in use.
TEST_F(VaduzazeExplorer, TheOutgroupIsCompressedWhileCalibratingAndInTheDatedTree) {
  TRecordingTray tray;
  IKestWindowTray* before = SetWindowTray(&tray);
  struct TRestore {
    IKestWindowTray* Tray;
    ~TRestore() { SetWindowTray(Tray); }
  } restore{before};
  TTreeViewForm* w = OpenNJ(0.25);
  ASSERT_NE(w, nullptr);
  TTreeBox& ori = w->OriTreeBox();
  const int n = ori.NoOfOTUs();
  int a = -1, b = -1;
  for (int k = n + 1; k <= 2 * n - 1 && a < 0; ++k)
    if (TNode* v = ori.Node(k); v != ori.Root && v->des1->otu && v->des2->otu) {
      a = v->des1->index;
      b = v->des2->index;
    }
  ASSERT_GT(a, 0);
  for (int i = 1; i <= n; ++i) ori.SetOutgroupMember(i, i == a || i == b);
  ori.MakeRootByOutgroup(false);
  ASSERT_TRUE(StartWizard(*w));
  Log->Host->BeginCalibration(0);
  EXPECT_TRUE(tray.Shown.contains(&w->CalibrationDlg()));
  TNode* side = ori.IsOutgroupInFirstCluster() ? ori.Root->des1 : ori.Root->des2;
  ASSERT_TRUE(side->compressed);
  ASSERT_GE(side->autoAttribIndex, 0);
  EXPECT_EQ(ori.AutoCompressAttribList().Items(side->autoAttribIndex)->LineColor(), 0xC0C0C0u);
  for (TNode* q : {side->des1, side->des2}) EXPECT_TRUE(q->hidden);
  test::SaveScreenshot(w, "calibrating_outgroup_grey");
  w->CalibrationsAccepted(nullptr);
  EXPECT_FALSE(tray.Shown.contains(&w->CalibrationDlg()));
  EXPECT_EQ(ori.AutoCompressAttribList().Count(), 0);
  for (int k = 1; k <= 2 * n - 1; ++k) EXPECT_FALSE(ori.Node(k)->compressed || ori.Node(k)->hidden) << k;

  Log->Host->LaunchRizIvoz();
  TTreeBox* v = w->RizIvozTreeBox();
  ASSERT_NE(v, nullptr);
  ASSERT_GT(v->NoOfTrees(), 0) << testing::PrintToString(ShownTexts());
  const int base = v->FindOutgroupRootIndex();
  ASSERT_GT(base, n);
  EXPECT_TRUE(v->Node(base)->compressed);
  TNodeAttrib attrib;
  v->GetSubtreeAttrib(attrib, base);
  EXPECT_TRUE(attrib.ManualCompressed);
  EXPECT_NE(attrib.LineColor(), 0xC0C0C0u) << "grey only among calibrated times";
  test::SaveScreenshot(w, "dated_tree_outgroup_compressed");
}

// The wizard's group editor names a new outgroup: the groups reach the tree and it is rooted on them, the
// old outgroup taxon leaving the outgroup.
TEST_F(VaduzazeExplorer, TheWizardsGroupNamesRootTheTreeOnTheirOutgroup) {
  TTreeViewForm* w = OpenNJ(0);
  ASSERT_NE(w, nullptr);
  TTreeBox& ori = w->OriTreeBox();
  const int n = ori.NoOfOTUs();
  std::string a, b;
  for (int k = n + 1; k <= 2 * n - 1 && a.empty(); ++k)
    if (TNode* v = ori.Node(k); v != ori.Root && v->des1->otu && v->des2->otu && !v->des1->outgroup &&
                                !v->des2->outgroup && v->anc != ori.Root) {
      a = ori.GetOTUName(v->des1->index);
      b = ori.GetOTUName(v->des2->index);
    }
  ASSERT_FALSE(a.empty());
  ASSERT_TRUE(StartWizard(*w));
  std::vector<std::string> lines;
  for (int i = 1; i <= n; ++i) {
    const std::string name = ori.GetOTUName(i);
    lines.push_back(name + (name == a || name == b ? "=outgroup" : "=ingroup"));
  }
  Log->Host->GroupNamesChanged(lines);
  const TStringList groups = ori.GetGroupNames();
  EXPECT_GE(groups.IndexOf("outgroup"), 0);
  EXPECT_GE(groups.IndexOf("ingroup"), 0);
  for (int i = 1; i <= n; ++i) {
    const std::string name = ori.GetOTUName(i);
    EXPECT_EQ(ori.Node(i)->outgroup, name == a || name == b) << name;
  }
  const TNode* side = ori.Root->des1->size == 2 ? ori.Root->des1 : ori.Root->des2;
  ASSERT_EQ(side->size, 2) << "the new outgroup is one side of the root";
  std::set<std::string> tips{ori.GetOTUName(side->des1->index), ori.GetOTUName(side->des2->index)};
  EXPECT_EQ(tips, (std::set<std::string>{a, b}));
}

TEST_F(VaduzazeExplorer, QuittingOrCancellingUnlocksAndDoneNeedsCalibrationsOrAFixedRate) {
  TTreeViewForm* w = OpenNJ(0);
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(StartWizard(*w));
  Log->Host->BeginCalibration(0);
  try {
    w->CalibrationsAccepted(nullptr);
    ADD_FAILURE() << "Done without calibrations or a fixed rate went on";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(),
                 "Application error. Rizivoz needs either calibrations or a fixed evolutionary rate");
  }
  EXPECT_EQ(Log->Steps, std::vector<int>{3}) << "the wizard stays";
  EXPECT_TRUE(w->RizIvozLocked());

  // The failed Done hid the editor; the calibration step opens it again, and its Cancel goes back to the
  // calibration step, unlocked.
  EXPECT_FALSE(w->CalibrationDlg().isVisible());
  Log->Host->BeginCalibration(0);
  ASSERT_TRUE(w->CalibrationDlg().isVisible());
  ASSERT_TRUE(w->CalibrationDlg().CancelAction->isEnabled());
  w->CalibrationDlg().CancelAction->trigger();
  EXPECT_EQ(Log->Steps.back(), 3);
  EXPECT_FALSE(w->RizIvozLocked());
  EXPECT_FALSE(w->CalibrationEditorDocked());

  Log->Host->QuitRizIvozWizard();
  QCoreApplication::processEvents();
  EXPECT_TRUE(Log->Destroyed);
  EXPECT_EQ(w->VaduzazeWizard(), nullptr);
  EXPECT_FALSE(w->RizIvozLocked());
  EXPECT_TRUE(StartWizard(*w)) << "allowed again after quitting";
  EXPECT_EQ(Started, 2);
  EXPECT_EQ(w->RizIvozTreeBox()->NoOfTrees(), 0);
}

TEST_F(VaduzazeExplorer, TheRateRatioIsTheAnalysissInEveryModeAndAnEmptyListGivesRelativeTimes) {
  const struct {
    bool developer;
    double analysisRatio, used;
  } cases[] = {{false, 50, 50}, {true, 50, 50}, {true, 7, 7}, {false, 7, 7}, {false, 0, 20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "developer " << c.developer << " ratio " << c.analysisRatio);
    SetIsDeveloper(c.developer);
    TTreeViewForm* w = OpenNJ(0, c.analysisRatio);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(StartWizard(*w));
    Log->Host->BeginCalibration(0);
    const TCalibrations none;
    w->CalibrationsAccepted(&none);
    EXPECT_EQ(Log->Steps.back(), c.developer ? 6 : 7);
    Log->Host->LaunchRizIvoz();
    const TRizIvozComputer* computer = w->Session().RizIvoz.get();
    ASSERT_NE(computer, nullptr);
    EXPECT_DOUBLE_EQ(static_cast<double>(computer->MaxRateRatio), c.used);
    TTreeBox& v = *w->RizIvozTreeBox();
    ASSERT_GT(v.NoOfTrees(), 0) << testing::PrintToString(ShownTexts());
    EXPECT_EQ(v.TimeScaleCaption, "Relative Times");
    EXPECT_NEAR(v.TimeFactor, 1, 1e-12);
    EXPECT_EQ(w->ClockRate(), 0);
    SetSessionTestMode(true);
    w->close();
    SetSessionTestMode(false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(VaduzazeExplorer, ARateAtOrBelowZeroIsRefusedBeforeTheTimeScale) {
  for (double rate : {0.0, -0.5}) {
    SCOPED_TRACE(rate);
    RecordingUI().Clear();
    auto info = test::DistTreeInfo(false);
    (*info->MyOriTreeList)[0].SetIsOutgroupMember(11, true);
    info->SetFixedEvolutionaryRate(rate);
    const QList<QWidget*> before = QApplication::topLevelWidgets();
    ShowDistTree(std::move(info));
    TTreeViewForm* w = nullptr;
    for (QWidget* t : QApplication::topLevelWidgets())
      if (!before.contains(t) && qobject_cast<TTreeViewForm*>(t)) w = qobject_cast<TTreeViewForm*>(t);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(StartWizard(*w));
    Log->Host->BeginCalibration(0);
    w->CalibrationsAccepted(nullptr);
    Log->Host->LaunchRizIvoz();
    const std::vector<std::string> shown = ShownTexts();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0],
              "Oh no! An error occurred when doing the rizivoz analysis: The fixed evolutionary rate must be "
              "greater than 0");
    EXPECT_EQ(shown[1], "Oh no! The vaduzaze analysis failed: no time tree was computed");
    EXPECT_EQ(w->CurrentTreeBox(), &w->OriTreeBox());
    EXPECT_EQ(w->RizIvozTreeBox()->NoOfTrees(), 0);
  }
}

TEST_F(VaduzazeExplorer, RecalibrationCancelledKeepsTheDatedTreeAndDoneDatesIt) {
  TTreeViewForm* w = OpenNJ(0);
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(StartWizard(*w));
  Log->Host->BeginCalibration(0);
  const TCalibrations none;
  w->CalibrationsAccepted(&none);
  Log->Host->LaunchRizIvoz();
  TTreeBox& v = *w->RizIvozTreeBox();
  ASSERT_GT(v.NoOfTrees(), 0);
  const std::map<std::string, double> relative = ByClade(v, [&v](int k) { return v.GetNodeTime(k); });
  const std::string ingroup =
      "Taxon01,Taxon02,Taxon03,Taxon04,Taxon05,Taxon06,Taxon07,Taxon08,Taxon09,Taxon10,Taxon11";
  w->TreeActionListUpdate();
  QAction* recalibrate = w->Action("ActionRecalibrateVaduzaze");
  ASSERT_TRUE(recalibrate->isEnabled());

  recalibrate->trigger();
  TCalibrationDlg& e = w->CalibrationDlg();
  ASSERT_TRUE(e.isVisible());
  e.CancelAction->trigger();
  EXPECT_FALSE(w->CalibrationEditorDocked());
  EXPECT_EQ(w->CurrentTreeBox(), &v);
  EXPECT_EQ(ByClade(v, [&v](int k) { return v.GetNodeTime(k); }), relative) << "cancel leaves the time tree";

  w->TreeActionListUpdate();
  recalibrate->trigger();
  ASSERT_TRUE(e.isVisible());
  TStringList entered;
  entered.Add("!MRCA='ingroup' TaxonA='Taxon01' TaxonB='Taxon11' MinTime=40 MaxTime=60;");
  ASSERT_TRUE(e.ImportCalibrations(entered, false));
  e.OkAction->trigger();
  ASSERT_GT(v.NoOfTrees(), 0) << testing::PrintToString(ShownTexts());
  EXPECT_EQ(w->CurrentTreeBox(), &v);
  EXPECT_EQ(v.TimeScaleCaption, "Divergence Time");
  const std::map<std::string, double> dated = ByClade(v, [&v](int k) { return v.GetNodeTime(k); });
  ASSERT_TRUE(dated.count(ingroup));
  EXPECT_GE(dated.at(ingroup), 40 - 1e-9);
  EXPECT_LE(dated.at(ingroup), 60 + 1e-9);
  EXPECT_NE(dated.at(ingroup), relative.at(ingroup));
}

TEST_F(VaduzazeExplorer, TipDatesGiveTheComputersSampledTimes) {
  TTreeViewForm* w = OpenNJ(0);
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(StartWizard(*w));
  RecordingUI().QueueAnswer(mrNo);  // the dates are typed, not searched in the names
  Log->Host->BeginCalibration(1);
  ASSERT_FALSE(RecordingUI().Log().empty());
  EXPECT_EQ(RecordingUI().Log().back().Caption, "Search for Tip Dates?");
  TCalibrationDlg& e = w->CalibrationDlg();
  ASSERT_TRUE(e.isVisible());
  EXPECT_EQ(e.CalibrationType(), ctSampleTimes);
  TStringList dates;
  for (int i = 1; i <= 11; ++i) dates.Add(Format("!Taxon='Taxon%.2d' sampleTime=%d-06-15", i, 1990 + 2 * i));
  ASSERT_TRUE(e.ImportCalibrations(dates, false));
  e.OkAction->trigger();
  ASSERT_EQ(Log->Steps.back(), 7) << testing::PrintToString(ShownTexts());
  ASSERT_TRUE(w->Calibrations() && w->Calibrations()->IsSampleTimes());
  Log->Host->LaunchRizIvoz();
  TTreeBox& v = *w->RizIvozTreeBox();
  ASSERT_GT(v.NoOfTrees(), 0) << testing::PrintToString(ShownTexts());
  TRizIvozComputer direct;
  TArrayOfExt times;
  const TStringList names = w->OriTreeBox().GetOTUNames();
  w->Calibrations()->GetSampleTimesArray(times, names);
  ASSERT_TRUE(direct.ComputeRizIvozTree(*OriginalTree(*w), times, 20.0, &names));
  const int n = v.NoOfOTUs();
  for (int k = n + 1; k <= 2 * n - 1; ++k)
    EXPECT_NEAR(v.GetNodeTime(k), static_cast<double>(direct.GetDivTime(k - 1)), 1e-9) << k;
  EXPECT_NEAR(v.LatestTime, static_cast<double>(direct.LatestSampleTime), 1e-9);
  // The dated tree reports dates: its node's table gives the latest sample and the days since the node.
  EXPECT_TRUE(v.SamplingTimeMode);
  EXPECT_TRUE(v.ShowSamplingTimeScale);
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  w->resize(1300, 1100);
  w->AutoSizeTree(true);
  const int top = v.FindMrcaOfNames("Taxon01", "Taxon11");
  const int node = v.Node(top)->des1->otu ? v.Node(top)->des2->index : v.Node(top)->des1->index;
  ClickNode(*w, node);
  std::map<std::string, std::string> rows = NodeRows(*w);
  EXPECT_EQ(rows["Latest Sample Time"], "Jun 15, 2012");
  EXPECT_EQ(
      rows["Days Elapsed (from latest sample time)"],
      Format("%.0n", static_cast<double>(DaysBetweenDecimalYears(v.GetNodeTime(node), v.LatestSampleTime))));
}

TEST_F(VaduzazeExplorer, ARizIvozRunOfTheMainWindowOpensOnItsVaduzazeTab) {
  auto info = test::DistTreeInfo(false);
  info->InitialUsrOperation = dtdoRizIvozBLens;
  (*info->MyOriTreeList)[0].SetIsOutgroupMember(info->MyOtuNames.IndexOf("Taxon12"), true);
  const auto given = (*info->MyOriTreeList)[0].Clone();
  TRizIvozBLenThread thread;
  thread.Info = std::move(info);
  thread.Start();
  thread.WaitFor();
  ASSERT_EQ(thread.ExceptionName, "none") << thread.ExceptionMessage;
  const TRizIvozComputer expected(*thread.Info->MyRizIvozComputer.get());
  const QList<QWidget*> before = QApplication::topLevelWidgets();
  ShowRizIvozBLensTree(std::move(thread.Info));
  TTreeViewForm* w = nullptr;
  for (QWidget* t : QApplication::topLevelWidgets())
    if (!before.contains(t) && qobject_cast<TTreeViewForm*>(t)) w = qobject_cast<TTreeViewForm*>(t);
  ASSERT_NE(w, nullptr) << testing::PrintToString(ShownTexts());
  QStringList tabs;
  for (int i = 0; i < w->TreeTabControl()->count(); ++i) tabs << w->TreeTabControl()->tabText(i);
  EXPECT_EQ(tabs.join(",").toStdString(), "Original Tree,Vaduzaze");
  TTreeBox& v = *w->RizIvozTreeBox();
  ASSERT_EQ(w->CurrentTreeBox(), &v);
  EXPECT_EQ(v.NoOfTrees(), 1);
  EXPECT_EQ(w->OriTreeBox().NoOfTrees(), 1);
  EXPECT_NEAR(w->OriTreeBox().GetSBL(1), given->SBL(), 1e-9) << "the original box shows the given tree";
  EXPECT_EQ(v.TimeScaleCaption, "Relative Time");
  const int n = v.NoOfOTUs();
  for (int k = n + 1; k <= 2 * n - 1; ++k) {
    SCOPED_TRACE(k);
    EXPECT_NEAR(v.GetNodeTime(k), static_cast<double>(expected.GetDivTime(k - 1)), 1e-9);
    if (v.Node(k) != v.Root && !v.Node(k)->outgroup)
      EXPECT_NEAR(v.Node(k)->height * v.TimeFactor, v.GetNodeTime(k), 1e-6 * (1 + v.GetNodeTime(k)));
  }
  EXPECT_FALSE(w->CanRunRizIvoz());
  // The Vaduzaze box's caption is the RizIvoz one, filled in.
  EXPECT_NE(w->CaptionHtml().find("Relative divergence time estimates are shown next to nodes in the tree."),
            std::string::npos);
}

// A tip-dated RizIvoz run of the main window: the time tree is drawn from its dated lengths under the
// sampling-time scale, tips placed by their dates, and a node's information gives its date, the latest
// sample and the days between them.
TEST_F(VaduzazeExplorer, ATipDatedRunOfTheMainWindowDrawsSamplingTimes) {
  // Dates that agree with the tree: a tip further from the outgroup root is sampled later.
  std::vector<std::pair<double, std::string>> reach;
  {
    TTreeViewForm* nj = OpenNJ(0);
    ASSERT_NE(nj, nullptr);
    TTreeBox& ori = nj->OriTreeBox();
    ori.BuildTree();
    for (int i = 1; i <= ori.NoOfOTUs(); ++i) {
      if (ori.Node(i)->outgroup) continue;
      double d = 0;
      for (const TNode* q = ori.Node(i); q->anc; q = q->anc) d += q->blen;
      reach.emplace_back(d, ori.GetOTUName(i));
    }
    SetSessionTestMode(true);
    nj->close();
    SetSessionTestMode(false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  ASSERT_EQ(reach.size(), 11u);
  std::sort(reach.begin(), reach.end());
  auto info = test::DistTreeInfo(false);
  info->InitialUsrOperation = dtdoRizIvozBLens;
  (*info->MyOriTreeList)[0].SetIsOutgroupMember(info->MyOtuNames.IndexOf("Taxon12"), true);
  TStringList dates;
  for (size_t r = 0; r < reach.size(); ++r)
    dates.Add(Format("!Taxon='%s' sampleTime=%d-06-15", reach[r].second, 1992 + 2 * static_cast<int>(r)));
  TipDates = std::make_unique<TCalibrations>();
  ASSERT_TRUE(TipDates->LoadFromStrings(dates));
  ASSERT_TRUE(TipDates->IsSampleTimes());
  info->MyCalibrations = TipDates.get();
  TRizIvozBLenThread thread;
  thread.Info = std::move(info);
  thread.Start();
  thread.WaitFor();
  ASSERT_EQ(thread.ExceptionName, "none") << thread.ExceptionMessage;
  const TRizIvozComputer expected(*thread.Info->MyRizIvozComputer.get());
  ASSERT_TRUE(expected.IsTipDated);
  const QList<QWidget*> before = QApplication::topLevelWidgets();
  ShowRizIvozBLensTree(std::move(thread.Info));
  TTreeViewForm* w = nullptr;
  for (QWidget* t : QApplication::topLevelWidgets())
    if (!before.contains(t) && qobject_cast<TTreeViewForm*>(t)) w = qobject_cast<TTreeViewForm*>(t);
  ASSERT_NE(w, nullptr) << testing::PrintToString(ShownTexts());
  TTreeBox& v = *w->RizIvozTreeBox();
  ASSERT_EQ(w->CurrentTreeBox(), &v);
  EXPECT_TRUE(v.SamplingTimeMode);
  EXPECT_FALSE(v.HeightsAreTimes) << "drawn from the dated lengths";
  EXPECT_TRUE(v.ShowSamplingTimeScale);
  EXPECT_FALSE(v.ShowCalibratedNodeMarker);
  EXPECT_EQ(v.TimeScaleCaption, "Divergence Time");
  EXPECT_NEAR(v.LatestTime, static_cast<double>(expected.LatestSampleTime), 1e-9);
  EXPECT_NEAR(v.LatestSampleTime, TipDates->GetLatestSamplingTime(), 1e-9);
  EXPECT_GT(v.LatestSampleTime, 2012) << "the latest date, 2012-06-15";
  const int n = v.NoOfOTUs();
  ASSERT_EQ(n, 12);
  for (int k = n + 1; k <= 2 * n - 1; ++k)
    EXPECT_NEAR(v.GetNodeTime(k), static_cast<double>(expected.GetDivTime(k - 1)), 1e-9) << k;

  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  w->AutoSizeTree(true);
  // A tip sampled later stands further right.
  std::map<std::string, int> xOf;
  for (int i = 1; i <= n; ++i)
    if (!v.Node(i)->outgroup) xOf[v.GetOTUName(i)] = v.Node(i)->x;
  ASSERT_EQ(xOf.size(), 11u);
  for (size_t r = 1; r < reach.size(); ++r)
    EXPECT_GT(xOf.at(reach[r].second), xOf.at(reach[r - 1].second)) << reach[r].second;
  const int node = v.FindMrcaOfNames("Taxon01", "Taxon11");
  ASSERT_GT(node, n);
  const int mrca = v.Node(node)->des1->otu ? v.Node(node)->des2->index : v.Node(node)->des1->index;
  ASSERT_GT(mrca, n);
  ClickNode(*w, mrca);
  std::map<std::string, std::string> rows = NodeRows(*w);
  const double time = v.GetNodeTime(mrca);
  EXPECT_EQ(rows["Divergence Time"], FormatDateTime("mmm dd, yyyy", DecimalYearToDate(time)));
  EXPECT_EQ(rows["Latest Sample Time"], "Jun 15, 2012");
  const int64_t days = DaysBetweenDecimalYears(time, v.LatestSampleTime);
  ASSERT_GT(days, 0);
  EXPECT_EQ(rows["Days Elapsed (from latest sample time)"], Format("%.0n", static_cast<double>(days)));
  EXPECT_EQ(rows["CI Lower Bound"], FormatDateTime("mmm dd, yyyy", DecimalYearToDate(v.LowerTimeFunc(mrca))));
  w->resize(1300, 1100);
  w->AutoSizeTree(true);
  auto* view = static_cast<TTreePictureWidget*>(w->CurrentTreeView());
  view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
  test::SaveScreenshot(w, "tip_dated_tree");
}

// A calibrated RizIvoz run of the main window: the calibrated node is marked on the time tree shown, the
// status line says the times are exact, and the calibration editor holds the run's calibration.
TEST_F(VaduzazeExplorer, ACalibratedRunOfTheMainWindowMarksItsCalibration) {
  auto info = test::DistTreeInfo(false);
  info->InitialUsrOperation = dtdoRizIvozBLens;
  (*info->MyOriTreeList)[0].SetIsOutgroupMember(info->MyOtuNames.IndexOf("Taxon12"), true);
  TStringList lines;
  lines.Add("!MRCA='ingroup' TaxonA='Taxon01' TaxonB='Taxon11' MinTime=40 MaxTime=60;");
  TipDates = std::make_unique<TCalibrations>();
  ASSERT_TRUE(TipDates->LoadFromStrings(lines));
  info->MyOriTreeList->ResolveCalibrations(*TipDates);
  (*info->MyOriTreeList)[0].ResolveCalibrationNodes(*TipDates);
  info->MyCalibrations = TipDates.get();
  TRizIvozBLenThread thread;
  thread.Info = std::move(info);
  thread.Start();
  thread.WaitFor();
  ASSERT_EQ(thread.ExceptionName, "none") << thread.ExceptionMessage;
  const QList<QWidget*> before = QApplication::topLevelWidgets();
  ShowRizIvozBLensTree(std::move(thread.Info));
  TTreeViewForm* w = nullptr;
  for (QWidget* t : QApplication::topLevelWidgets())
    if (!before.contains(t) && qobject_cast<TTreeViewForm*>(t)) w = qobject_cast<TTreeViewForm*>(t);
  ASSERT_NE(w, nullptr) << testing::PrintToString(ShownTexts());
  TTreeBox& v = *w->RizIvozTreeBox();
  ASSERT_EQ(w->CurrentTreeBox(), &v);
  EXPECT_TRUE(w->IsVaduzazeWindow());
  EXPECT_EQ(v.CalibratedNodes, std::vector<int32_t>{v.FindMrcaOfNames("Taxon01", "Taxon11")});
  const TAnalysisInfo& a = *w->Session().Analysis;
  const double time = v.GetNodeTime(v.FindMrcaOfNames("Taxon01", "Taxon11"));
  EXPECT_GE(time, 40 - 1e-9);
  EXPECT_LE(time, 60 + 1e-9);
  EXPECT_EQ(w->StatusText().toStdString().rfind("Vaduzaze (Exact Times)", 0), 0u)
      << w->StatusText().toStdString();
  EXPECT_EQ(w->CalibrationDlg().GetCalibrations().Count(), 1);
  EXPECT_EQ(a.NumCalibrations(), 1);
}

// A likelihood fit of the 12-taxon fixture on its own tree, t06 as outgroup; a fixed rate when rate > 0.
TTreeViewForm* OpenML(double rate) {
  auto info = test::MLUserTreeInfo(120);
  (*info->MyOriTreeList)[0].SetIsOutgroupMember(info->MyOtuNames.IndexOf("t06"), true);
  if (rate > 0) info->SetFixedEvolutionaryRate(rate);
  const QList<QWidget*> before = QApplication::topLevelWidgets();
  ShowMLTree(std::move(info));
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* t = qobject_cast<TTreeViewForm*>(w); t && !before.contains(w)) return t;
  return nullptr;
}

bool Waited(const std::string& text) {
  for (const auto& s : RecordingUI().Log())
    if (s.Kind == "wait" && s.Text == text) return true;
  return false;
}

// In a likelihood window the wizard dates the likelihood tree: relative times with a fixed rate, then
// divergence times from a calibration, each equal to the computer run directly on the tree shown.
TEST_F(VaduzazeExplorer, ALikelihoodWindowDatesItsLikelihoodTree) {
  for (bool calibrated : {false, true}) {
    SCOPED_TRACE(calibrated ? "calibrated" : "relative");
    RecordingUI().Clear();
    const double rate = calibrated ? 0 : 0.5;
    TTreeViewForm* w = OpenML(rate);
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->Session().Analyzer, nullptr);
    if (!w->SideToolbar().Built()) w->SideToolbar().TreesLoaded();
    TComputeFrame& compute = *w->SideToolbar().ComputeFrame;
    EXPECT_EQ(compute.ComputeVaduzazeBtn->defaultAction(), w->Action("ActionRizivoz"));
    ASSERT_TRUE(StartWizard(*w));
    Log->Host->BeginCalibration(0);
    TCalibrations entered;
    if (calibrated) {
      TCalibrationDlg& e = w->CalibrationDlg();
      TStringList lines;
      lines.Add("!MRCA='ingroup' TaxonA='t01' TaxonB='t12' MinTime=40 MaxTime=60;");
      ASSERT_TRUE(e.ImportCalibrations(lines, false));
      e.OkAction->trigger();
      ASSERT_NE(w->Calibrations(), nullptr);
    } else {
      w->CalibrationsAccepted(nullptr);
    }
    ASSERT_EQ(Log->Steps.back(), 7) << testing::PrintToString(ShownTexts());
    Log->Host->LaunchRizIvoz();
    TTreeBox& v = *w->RizIvozTreeBox();
    ASSERT_GT(v.NoOfTrees(), 0) << testing::PrintToString(ShownTexts());
    EXPECT_EQ(w->CurrentTreeBox(), &v);
    EXPECT_EQ(compute.ComputeVaduzazeBtn->defaultAction(), w->Action("ActionRecalibrateVaduzaze"));
    EXPECT_EQ(compute.OperationLabel->text().toStdString(), "Recalibrate Tree...");
    EXPECT_TRUE(Waited("Computing divergence times...")) << "the likelihood road";
    EXPECT_FALSE(Waited("Computing relative divergence times..."));
    TRizIvozComputer direct;
    TStringList lines;
    const TStringList names = w->OriTreeBox().GetOTUNames();
    std::unique_ptr<TTreeData> expected;
    if (calibrated) {
      TCalibrations same;
      same.Assign(*w->Calibrations());
      expected = direct.ComputeCalibratedRizIvozBLens(*OriginalTree(*w), lines, names, same, 20.0);
      EXPECT_EQ(v.TimeScaleCaption, "Divergence Time");
    } else {
      TStringList labels;
      direct.SetEvolutionaryRate(rate);
      expected = direct.ComputeRizIvozBLensAndExport(*OriginalTree(*w), lines, names, &labels, 20.0);
      direct.SetEvolutionaryRate(w->ClockRate());
      EXPECT_NEAR(w->ClockRate(), rate, 1e-12);
      EXPECT_NEAR(v.TimeFactor, 1 / rate, 1e-9);
    }
    ASSERT_TRUE(expected);
    EXPECT_EQ(Lines(*w->Session().Analysis->MyNodeTimesLines), Lines(lines));
    const int n = v.NoOfOTUs();
    for (int k = n + 1; k <= 2 * n - 1; ++k) {
      SCOPED_TRACE(k);
      EXPECT_NEAR(v.GetNodeTime(k), static_cast<double>(direct.GetDivTime(k - 1)), 1e-9);
      if (calibrated) {
        EXPECT_NEAR(v.LowerTimeFunc(k), static_cast<double>(direct.GetMinDivTime(k - 1)), 1e-9);
        EXPECT_NEAR(v.UpperTimeFunc(k), static_cast<double>(direct.GetMaxDivTime(k - 1)), 1e-9);
      }
      if (v.Node(k) != v.Root && !v.Node(k)->outgroup)
        EXPECT_NEAR(v.Node(k)->height * v.TimeFactor, v.GetNodeTime(k), 1e-6 * (1 + v.GetNodeTime(k)));
    }
    if (!calibrated) {
      // States drawn on the time tree hide its times; times turned on again hide the states.
      w->TreeActionListUpdate();
      w->Action("ActionAncStateShowAll")->trigger();
      ASSERT_TRUE(v.GetShowCharState());
      EXPECT_FALSE(v.ShowDivergenceTimes);
      w->TreeActionListUpdate();
      w->Action("ActionDisplayDivergenceTimes")->trigger();
      EXPECT_TRUE(v.ShowDivergenceTimes);
      EXPECT_FALSE(v.GetShowCharState());
      EXPECT_EQ(w->Ancestors().AncStateModeName(), "");
      EXPECT_NE(w->CaptionHtml().find("Relative divergence time estimates are shown next to nodes"),
                std::string::npos);
      // A branch of the time tree reports the computer's rate of its lower node; the rates differ.
      const TRizIvozComputer& c = *w->Session().RizIvoz;
      w->show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
      std::set<std::string> shown;
      for (int k = 1; k < 2 * n - 1; ++k) {
        if (v.Node(k) == v.Root || v.Node(k)->anc == v.Root) continue;
        v.FocusOnBranch(k);
        if (!w->Action("ActionInfo")->isChecked()) w->Action("ActionInfo")->trigger();
        QApplication::processEvents();
        w->SideToolbar().RefreshInfoTables();
        TTreeInfoFrame* frame = w->SideToolbar().InfoFrame();
        const std::vector<std::string>* rows = frame->LinesOf(frame->BranchInfoGrid);
        ASSERT_NE(rows, nullptr);
        const auto row = std::find_if(rows->begin(), rows->end(), [](const std::string& r) {
          return r.rfind("Local Clock Rate=", 0) == 0;
        });
        ASSERT_NE(row, rows->end()) << k << testing::PrintToString(*rows);
        const std::string value = row->substr(std::string("Local Clock Rate=").size());
        EXPECT_NEAR(std::stod(value), static_cast<double>(c.Nodes[static_cast<size_t>(k - 1)]->rate()),
                    0.5 * std::pow(10.0, -std::max(v.DivTimeDecimals, 3)))
            << k;
        shown.insert(value);
      }
      EXPECT_GT(shown.size(), 1u);
    }
    SetSessionTestMode(true);
    w->close();
    SetSessionTestMode(false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// The boxes of a likelihood window: a topology without lengths gets the analyzer's fitted lengths, the
// analyzer keeping its own tree; the clock tree is the analyzer's, whose heights are the computer's on the
// likelihood tree, and a local-clock analysis takes the analyzer's tree as it stands.
TEST_F(VaduzazeExplorer, ALikelihoodWindowsBoxesTakeTheAnalyzersLengthsAndClockTree) {
  TTreeViewForm* w = OpenML(0);
  ASSERT_NE(w, nullptr);
  TTreeBox& ori = w->OriTreeBox();
  ASSERT_TRUE(ori.BLenFunc);
  ASSERT_TRUE(ori.NodeHeightFunc);
  TMLTreeAnalyzer& analyzer = *w->Session().Analyzer;
  const double logL = static_cast<double>(analyzer.GetLogLikelihood());
  TTreeData fitted(ori.NoOfOTUs(), true, false, false);
  analyzer.GetTreeData(fitted);
  const TStringList names = ori.GetOTUNames();

  TTreeData topology(fitted.NoOfOTUs(), true, false, false);
  topology.Assign(fitted);
  for (int i = 0; i < 2 * topology.NoOfOTUs() - 2; ++i) topology.SetBLen(i, 0);
  RecordingUI().Clear();
  EXPECT_NEAR(ori.BLenFunc(topology), logL, 1e-3);
  EXPECT_TRUE(Waited("Computing branch lengths..."));
  EXPECT_NEAR(topology.SBL(), fitted.SBL(), 1e-3 * fitted.SBL());
  EXPECT_NEAR(static_cast<double>(analyzer.GetLogLikelihood()), logL, 1e-9) << "the analyzer's tree is back";

  // The clock tree: the computer's heights on the likelihood tree rooted on its outgroup.
  TTreeData clock(fitted.NoOfOTUs(), true, false, false);
  ori.GetTreeData(clock);
  TTreeData given(clock.NoOfOTUs(), true, false, false);
  given.Assign(clock);
  RecordingUI().Clear();
  w->MLClockNodeHeights(clock);
  EXPECT_TRUE(Waited("Computing node heights..."));
  TRizIvozComputer direct;
  auto expected = direct.ComputeRizIvozBLens(given, 20.0);
  ASSERT_TRUE(expected);
  std::map<std::string, double> want, got;
  auto heights = [&names](const TTreeData& t, std::map<std::string, double>& out) {
    const int n = t.NoOfOTUs();
    for (int k = 0; k < n - 1; ++k) {
      double h = 0;
      for (int v = n + k; v >= n; v = t.GetNode(v - n).des1) h += t.GetBLen(t.GetNode(v - n).des1);
      const std::string key = test::CladeKey(t, n + k, names);
      if (key.find("t06") == std::string::npos) out[key] = h;
    }
  };
  heights(*expected, want);
  heights(clock, got);
  ASSERT_EQ(want.size(), 10u);
  for (const auto& [clade, h] : want) {
    ASSERT_TRUE(got.count(clade)) << clade;
    EXPECT_NEAR(got.at(clade), h, 1e-9 * (1 + h)) << clade;
  }

  TTreeData asItStands(fitted.NoOfOTUs(), true, false, false);
  analyzer.GetTreeData(asItStands);
  w->Session().Analysis->ClockType = ctLocal;
  TTreeData local(fitted.NoOfOTUs(), true, false, false);
  local.Assign(given);
  RecordingUI().Clear();
  w->MLClockNodeHeights(local);
  EXPECT_FALSE(Waited("Computing node heights..."));
  for (int i = 0; i < 2 * local.NoOfOTUs() - 2; ++i)
    EXPECT_DOUBLE_EQ(local.GetBLen(i), asItStands.GetBLen(i));
}

// Reads "clade<TAB>age" lines (the DendroPy fixture beside its script).
std::map<std::string, double> ReadAges(const fs::path& file) {
  std::map<std::string, double> ages;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    const size_t tab = line.find('\t');
    if (tab != std::string::npos) ages[line.substr(0, tab)] = std::stod(line.substr(tab + 1));
  }
  return ages;
}

// On the time tree at its window's size every node time keeps clear of the calibration markers of the
// other nodes, and the calibrated node's own time is written.
TEST_F(VaduzazeExplorer, NodeTimesKeepClearOfOtherNodesCalibrationMarkers) {
  TTreeViewForm* w = OpenNJ(0);
  ASSERT_NE(w, nullptr);
  ASSERT_NO_FATAL_FAILURE(DateWithTheIngroupCalibration(*w));
  TTreeBox& v = *w->RizIvozTreeBox();
  ASSERT_GT(v.NoOfTrees(), 0);
  ASSERT_EQ(w->CurrentTreeBox(), &v);
  v.ShowDivergenceTimes = true;
  v.ShowCalibratedNodeMarker = true;
  auto* view = static_cast<TTreePictureWidget*>(w->CurrentTreeView());
  view->viewport()->repaint();
  const auto labels = v.DrawnTimeLabels();
  const auto markers = v.DrawnCalibrationMarkers();
  ASSERT_FALSE(markers.empty());
  EXPECT_GE(labels.size(), 3u);
  for (const auto& [marked, marker] : markers) {
    bool own = false;
    for (const auto& [node, label] : labels) {
      own = own || node == marked;
      const bool meet = label.Left < marker.Right && marker.Left < label.Right && label.Top < marker.Bottom &&
                        marker.Top < label.Bottom;
      EXPECT_FALSE(node != marked && meet) << "the time of node " << node << " over the marker of " << marked;
    }
    EXPECT_TRUE(own) << "the calibrated node " << marked << " has its time written";
  }
  test::SaveScreenshot(w, "time_tree_markers");
}

TEST_F(VaduzazeExplorer, CalibratedTimesAreTheComputersAndSurviveNexusAndASession) {
  TTreeViewForm* w = OpenNJ(0);
  ASSERT_NE(w, nullptr);
  ASSERT_NO_FATAL_FAILURE(DateWithTheIngroupCalibration(*w));

  TTreeBox& v = *w->RizIvozTreeBox();
  ASSERT_GT(v.NoOfTrees(), 0) << testing::PrintToString(ShownTexts());
  EXPECT_EQ(v.TimeScaleCaption, "Divergence Time");
  TRizIvozComputer direct;
  TCalibrations same;
  same.Assign(*w->Calibrations());
  TStringList lines;
  const TStringList names = w->OriTreeBox().GetOTUNames();
  ASSERT_TRUE(direct.ComputeCalibratedRizIvozBLens(*OriginalTree(*w), lines, names, same, 20.0));
  const int n = v.NoOfOTUs();
  for (int k = n + 1; k <= 2 * n - 1; ++k) {
    SCOPED_TRACE(k);
    EXPECT_NEAR(v.GetNodeTime(k), static_cast<double>(direct.GetDivTime(k - 1)), 1e-9);
    EXPECT_NEAR(v.LowerTimeFunc(k), static_cast<double>(direct.GetMinDivTime(k - 1)), 1e-9);
    EXPECT_NEAR(v.UpperTimeFunc(k), static_cast<double>(direct.GetMaxDivTime(k - 1)), 1e-9);
    if (v.Node(k) != v.Root && !v.Node(k)->outgroup)
      EXPECT_NEAR(v.Node(k)->height * v.TimeFactor, v.GetNodeTime(k), 1e-6 * (1 + v.GetNodeTime(k)));
  }
  const std::map<std::string, double> drawn = ByClade(v, [&v](int k) { return v.GetNodeTime(k); });
  const std::string ingroup =
      "Taxon01,Taxon02,Taxon03,Taxon04,Taxon05,Taxon06,Taxon07,Taxon08,Taxon09,"
      "Taxon10,Taxon11";
  ASSERT_TRUE(drawn.count(ingroup));
  EXPECT_GE(drawn.at(ingroup), 40 - 1e-9);
  EXPECT_LE(drawn.at(ingroup), 60 + 1e-9);

  // The NEXUS export, as a user opens it from the File menu, read back by DendroPy (fixture).
  std::vector<std::string> exported;
  std::string exportCaption;
  auto previous =
      RegisterStringListEditorFactory([&](const TStringList& text, const std::string& caption, bool) {
        exported = Lines(text);
        exportCaption = caption;
        return true;
      });
  w->TreeActionListUpdate();
  w->Action("ActionExportVaduzazeNexus")->trigger();
  RegisterStringListEditorFactory(previous);
  EXPECT_EQ(exportCaption, "fixture_vaduzaze.nexus");
  // The fixture script keeps the export beside itself for DendroPy (make_vaduzaze_fixtures.sh).
  const char* keep = std::getenv("KEST_EXPLORER_EXPORT_DIR");
  const fs::path written =
      (keep ? fs::path(keep) : test::MakeTempDir("vaduzaze")) / "vaduzaze_calibrated.nexus";
  {
    std::ofstream out(written);
    for (const std::string& line : exported) out << line << "\n";
  }
  const fs::path fixture = test::DataPath("treeexplorer/vaduzaze_calibrated.nexus");
  std::ifstream stored(fixture);
  std::stringstream storedText, writtenText;
  storedText << stored.rdbuf();
  writtenText << std::ifstream(written).rdbuf();
  EXPECT_EQ(writtenText.str(), storedText.str())
      << "the export DendroPy read is no longer the one written: " << written;
  const std::map<std::string, double> peer =
      ReadAges(test::DataPath("treeexplorer/vaduzaze_calibrated_dendropy.txt"));
  ASSERT_FALSE(peer.empty());
  for (const auto& [clade, age] : peer) {
    SCOPED_TRACE(clade);
    ASSERT_TRUE(drawn.count(clade)) << "the exported topology has a clade the drawn tree lacks";
    EXPECT_NEAR(age, drawn.at(clade), 1e-4 * (1 + age));
  }
  EXPECT_EQ(peer.size(), static_cast<size_t>(n - 2)) << "every ingroup clade is written";

  // Error bars on, then a session saved and reopened.
  w->TreeActionListUpdate();
  w->Action("ActionDisplayErrorBars")->trigger();
  ASSERT_TRUE(v.ShowHeightErrBar);
  EXPECT_NE(w->CaptionHtml().find("bars around each node represent 95% confidence intervals"),
            std::string::npos)
      << "the caption follows the bars";
  w->Action("ActionAutoSize")->trigger();
  EXPECT_EQ(w->StatusText().left(25).toStdString(), "Vaduzaze (Exact Times) ; ");
  test::SaveScreenshot(w, "vaduzaze_calibrated");
  for (QScrollBar* bar : w->CurrentView()->findChildren<QScrollBar*>())
    if (bar->orientation() == Qt::Vertical) bar->setValue(bar->maximum());
  test::SaveScreenshot(w, "vaduzaze_calibrated_timescale");
  const std::map<std::string, double> bars = ByClade(v, [&v](int k) {
    double older = 0, younger = 0;
    v.HeightRangeFunc(k, older, younger);
    return older + 1000 * younger;
  });
  const std::string file = (test::MakeTempDir("vaduzaze") / "calibrated.ktsx").string();
  std::string error;
  ASSERT_TRUE(w->SaveSession(file, error)) << error;
  auto back = std::make_unique<TTreeViewForm>(nullptr, false, true);
  back->setAttribute(Qt::WA_DeleteOnClose, false);
  ASSERT_TRUE(back->LoadSession(file));
  QStringList tabs;
  for (int i = 0; i < back->TreeTabControl()->count(); ++i) tabs << back->TreeTabControl()->tabText(i);
  EXPECT_TRUE(tabs.contains("Vaduzaze")) << tabs.join(",").toStdString();
  ASSERT_NE(back->Session().Analysis, nullptr);
  ASSERT_EQ(back->Session().Analysis->NumCalibrations(), 1) << "the calibration comes back with the session";
  const TCalibrationTime& kept = *back->Session().Analysis->MyCalibrations->GetCalibration(0);
  EXPECT_EQ(kept.TaxonA, "Taxon01");
  EXPECT_EQ(kept.TaxonB, "Taxon11");
  EXPECT_DOUBLE_EQ(kept.GetMinTime(), 40);
  EXPECT_DOUBLE_EQ(kept.GetMaxTime(), 60);
  TTreeBox& b = *back->RizIvozTreeBox();
  ASSERT_GT(b.NoOfTrees(), 0);
  EXPECT_TRUE(b.ShowHeightErrBar);
  EXPECT_EQ(b.TimeScaleCaption, "Divergence Time");
  const std::map<std::string, double> reopened = ByClade(b, [&b](int k) { return b.GetNodeTime(k); });
  ASSERT_EQ(reopened.size(), drawn.size());
  for (const auto& [clade, time] : drawn) EXPECT_NEAR(reopened.at(clade), time, 1e-9) << clade;
  const std::map<std::string, double> barsBack = ByClade(b, [&b](int k) {
    double older = 0, younger = 0;
    if (b.HeightRangeFunc) b.HeightRangeFunc(k, older, younger);
    return older + 1000 * younger;
  });
  for (const auto& [clade, bar] : bars) EXPECT_NEAR(barsBack.at(clade), bar, 1e-6) << clade;
  back->close();
}

// The time-tree tables from the File menu: the node-times table as text, the workbook's times equal the
// drawn ones (openpyxl), and the calibrations as their text form.
TEST_F(VaduzazeExplorer, DatedTreeTablesAndCalibrationsExportFromTheFileMenu) {
  TTreeViewForm* w = OpenNJ(0);
  ASSERT_NE(w, nullptr);
  w->SetActionUpdateClock([t = int64_t(0)]() mutable { return t += 1000; });
  w->TreeActionListUpdate();
  EXPECT_FALSE(w->Action("ActionExportCurrentTreeClock")->isEnabled()) << "the NJ tree is not a time tree";
  EXPECT_FALSE(w->Action("ActionExportCurrentTreeCalibrations")->isVisible());
  ASSERT_NO_FATAL_FAILURE(DateWithTheIngroupCalibration(*w));
  TTreeBox& v = *w->RizIvozTreeBox();
  ASSERT_EQ(w->CurrentTreeBox(), &v);
  w->TreeActionListUpdate();
  ASSERT_TRUE(w->Action("ActionExportCurrentTreeClock")->isEnabled());
  ASSERT_TRUE(w->Action("ActionExportCurrentTreeCalibrations")->isVisible());
  ASSERT_TRUE(w->Action("ActionExportCurrentTreeCalibrations")->isEnabled());

  std::vector<std::pair<std::string, std::vector<std::string>>> opened;
  auto editor =
      RegisterStringListEditorFactory([&](const TStringList& text, const std::string& caption, bool) {
        opened.push_back({caption, Lines(text)});
        return true;
      });
  const fs::path dir = test::MakeTempDir("vaduzaze_tables");
  TExportType kind = EXText;
  std::string proposed, written;
  auto prompt = SetWriteOutputPrompt([&](std::string& fileName, bool, TExportType) {
    proposed = fileName;
    fileName = written = (dir / ("times" + SaveKindExtension(kind))).string();
    return kind;
  });
  // The analysis summary first: what the analysis recorded, as its summary writes it.
  w->Session().Analysis->AnalysisSummary->AddCalculatedValue("Sum of branch lengths", "0.987");
  w->TreeActionListUpdate();
  test::ClickThrough(w->menuBar(), "File", {"Export Analysis Summary"});
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].first, "Analysis Summary");
  EXPECT_EQ(WithoutPeakMemory(opened[0].second),
            WithoutPeakMemory(w->Session().Analysis->AnalysisSummary->GetSummaryStrings()));
  EXPECT_NE(::testing::PrintToString(opened[0].second).find("0.987"), std::string::npos);
  opened.clear();

  test::ClickThrough(w->menuBar(), "File", {"Export Vaduzaze (Tabular)"});
  ASSERT_EQ(opened.size(), 1u) << testing::PrintToString(ShownTexts());
  EXPECT_EQ(opened[0].first, "Kest_dated_tree_vaduzaze.txt");
  ASSERT_NE(w->Session().Analysis->MyNodeTimesLines, nullptr);
  EXPECT_EQ(opened[0].second, Lines(*w->Session().Analysis->MyNodeTimesLines))
      << "the text is the dating's node-times table";
  EXPECT_EQ(proposed, "Kest_dated_tree-vaduzaze") << "no tree file: the proposed name has no folder";

  kind = EXXlsxSave;
  test::ClickThrough(w->menuBar(), "File", {"Export Vaduzaze (Tabular)"});
  ASSERT_TRUE(fs::exists(written)) << testing::PrintToString(ShownTexts());
  QProcess py;
  py.start("/usr/bin/python3", {"-c",
                                "import sys, openpyxl\n"
                                "ws = openpyxl.load_workbook(sys.argv[1])['Vaduzaze']\n"
                                "rows = list(ws.iter_rows(values_only=True))\n"
                                "head = list(rows[0])\n"
                                "i, t = head.index('NodeId'), head.index('DivTime')\n"
                                "for r in rows[1:]:\n"
                                "    if isinstance(r[t], (int, float)): print(r[i], repr(r[t]))\n",
                                QString::fromStdString(written)});
  ASSERT_TRUE(py.waitForFinished(30000));
  ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
  std::istringstream cells(py.readAllStandardOutput().toStdString());
  int node = 0, rows = 0;
  double time = 0;
  while (cells >> node >> time) {
    EXPECT_NEAR(time, v.GetNodeTime(node), 1e-5 * (1 + time)) << "node " << node;
    ++rows;
  }
  EXPECT_EQ(rows, v.NoOfOTUs() - 2) << "a time for every ingroup node";

  opened.clear();
  test::ClickThrough(w->menuBar(), "File", {"Export Calibrations"});
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].first, "Calibrations Export");
  const std::string text = ::testing::PrintToString(opened[0].second);
  for (const char* part : {"Taxon01", "Taxon11", "40", "60"})
    EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
  SetWriteOutputPrompt(prompt);
  RegisterStringListEditorFactory(editor);

  // Path lengths on the time tree are divergence times, with their own caption.
  const QList<QWidget*> before = QApplication::topLevelWidgets();
  test::ClickThrough(w->menuBar(), "File", {"Export Pairwise Distances"});
  // The window opens from the event loop, once the menu has closed.
  TDisplayMatrixDlg* m = nullptr;
  test::ProcessEventsUntil([&] {
    for (QWidget* t : QApplication::topLevelWidgets())
      if (!before.contains(t) && qobject_cast<TDisplayMatrixDlg*>(t)) m = qobject_cast<TDisplayMatrixDlg*>(t);
    return m != nullptr;
  });
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(m->windowTitle().contains(": Pairwise Divergence Times")) << m->windowTitle().toStdString();
  const std::string caption = GenerateMatrixCaption(*m->Matrix(), m->windowTitle().toStdString());
  EXPECT_NE(caption.find("Pairwise divergence times between taxa"), std::string::npos) << caption;
  EXPECT_NE(caption.find("by the NJ Phylogeny Reconstruction analysis"), std::string::npos) << caption;
  m->close();
}

}  // namespace
}  // namespace kest
