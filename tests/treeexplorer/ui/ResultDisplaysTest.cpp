// Results that reach the tree explorer through the display set-up, in the real window: a gene-duplication
// search started from the main window's menu, the rate-correlation test of a dated tree's DeduRoda command
// and the files of an IQ-TREE 2 run.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "analysis/AnalysisInfo.h"
#include "app/KestMainForm.h"
#include "core/AppFlags.h"
#include "core/PascalRtl.h"
#include "core/TextRoutines.h"
#include "core/ui/QtTestUI.h"
#include "divtime/CorrelationTest.h"
#include "divtime/RizIvozBLenThreads.h"
#include "divtime/RizIvozComputer.h"
#include "external/IQTreeLink.h"
#include "external/ui/IQTreeResultsMenu.h"
#include "results/MatrixExport.h"
#include "results/TreeExplorerOpeners.h"
#include "results/TreeResultInfos.h"
#include "shell/SessionTest.h"
#include "shell/WindowFactories.h"
#include "support/MenuClicks.h"
#include "support/ModalDriver.h"
#include "support/Screenshot.h"
#include "support/TestSupport.h"
#include "tree/TreeList.h"
#include "treebuild/GeneDuplicationWizard.h"
#include "treebuild/SpeciesMap.h"
#include "treebuild/ui/GeneDuplicationWizardForm.h"
#include "treebuild/ui/SpeciesMapDlg.h"
#include "treedraw/TreeBox.h"
#include "treedraw/ui/TreePictureFiles.h"
#include "treeexplorer/ui/TreeViewForm.h"

namespace kest {
namespace {

namespace fs = std::filesystem;
using test::RecordingUI;

// Brings results into real explorer windows along the paths a user takes: the gene-duplication
// wizard, a dated tree's menu command, an IQ-TREE run's files and the session self-test. The
// fixture notes the windows present at the start, so NewExplorer() can tell the one a display
// opened. File questions and result pages are answered by functions a test puts in place and later
// replaces with the previous ones. Shown() turns the recorded messages into text for the failure
// output.
std::string Shown() {
  std::string log;
  for (const auto& e : RecordingUI().Log()) log += e.Kind + ": " + e.Text + "\n";
  return log;
}

class ResultDisplays : public ::testing::Test {
 protected:
  void SetUp() override {
    RecordingUI().Clear();
    InstallTreePictureServices();
    RegisterTreeExplorer();
    Dir = test::MakeTempDir("result_displays");
    // Taken last in SetUp, so that windows present before the test body are not taken for results.
    // A test that shows several results renews this list between them.
    Before = QApplication::topLevelWidgets();
  }
  void TearDown() override {
    // Species map saves still under way are waited for before the wizards are deleted and the
    // explorers closed.
    WaitForSpeciesMapSaves();
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<TGDWizardForm*>(w)) delete w;
    SetSessionTestMode(true);
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* t = qobject_cast<TTreeViewForm*>(w)) t->close();
    SetSessionTestMode(false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // A window counts once it is visible, so an explorer that exists but has not been shown is
  // passed over. Null means that no new one is there yet, which lets a test call this repeatedly
  // while waiting.
  TTreeViewForm* NewExplorer() const {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* t = qobject_cast<TTreeViewForm*>(w); t && !Before.contains(w) && t->isVisible()) return t;
    return nullptr;
  }
  fs::path Write(const std::string& name, const std::string& text) const {
    const fs::path p = Dir / name;
    test::WriteFileBytes(p, text);
    return p;
  }
  static void UpdateActions(TTreeViewForm& w) {
    // The clock moves on by 1000 at each reading, giving 1000, 2000 and so on. Time thus passes
    // between readings without the test having to wait before the actions are brought up to date.
    w.SetActionUpdateClock([t = int64_t(0)]() mutable { return t += 1000; });
    w.TreeActionListUpdate();
  }

  test::TAnsweringQtUI Ui;
  fs::path Dir;
  QList<QWidget*> Before;
};

// Analysis > User Tree > Find Gene Duplications on an unrooted gene tree against a species tree: the search's
// rooting with one duplication opens in its own explorer with the duplication and speciation markers, listed
// as a gene-duplication window, and its session keeps them.
TEST_F(ResultDisplays, AGeneDuplicationSearchFromTheMenuOpensItsMarkedTree) {
  // Three branches meet at the top, which makes the tree unrooted. Human occurs twice, so one gene
  // copy must have been duplicated, and the search has to find the root that explains this best.
  const fs::path gene = Write("gene.nwk", "((human1,mouse1),(human2,chimp1),rat1);");
  const fs::path map = Write("map.txt",
                             "human1=Homo sapiens\nmouse1=Mus musculus\nhuman2=Homo sapiens\n"
                             "chimp1=Pan troglodytes\nrat1=Rattus norvegicus\n");
  // The underscores stand for blanks, as usual in unquoted Newick names, so these names match
  // "Homo sapiens" and the others in the map.
  const fs::path species =
      Write("species.nwk", "((Homo_sapiens,Pan_troglodytes),(Mus_musculus,Rattus_norvegicus));");
  // The order is that of the wizard's questions: gene tree, species map, species tree. Each
  // question takes the front file, so a changed order of steps would hand over the wrong file.
  std::deque<std::string> files{gene.string(), map.string(), species.string()};
  // The services are shared by the whole program, and this set refers to locals of the test. The
  // previous ones are kept and put back once the result is there.
  const TGeneDupsDialogServices previous = SetGeneDupsDialogServices(
      {[&](const std::string&, const std::string&, const std::string&, const std::string&) {
         if (files.empty()) return std::string();
         std::string f = files.front();
         files.pop_front();
         return f;
       },
       [](const std::string&, const std::string&) { return std::string(); }, [] { return std::string(); },
       [](const std::string&) {}});
  TKestForm form{QStringList{"kest"}};
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  RegisterGeneDupsWizard();
  RegisterTreeExplorer();
  if (IsPrototyperMode()) form.AnalyzeBtnClick();
  test::ClickThrough(form.menuBar(), "Analysis", {"User Tree", "Find Gene Duplications"});
  // The wizard may be destroyed when its result is shown. A QPointer turns null then, which the
  // check after the search allows for.
  QPointer<TGDWizardForm> wizard;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* f = qobject_cast<TGDWizardForm*>(w); f && f->isVisible()) wizard = f;
  ASSERT_FALSE(wizard.isNull());
  QTest::mouseClick(wizard->LoadGeneTreeBtn, Qt::LeftButton);
  // The step numbers are the wizard's own and do not rise with the clicks: 2 after the gene tree,
  // 1 after the species map, 3 after the species tree and 5 once rooting is skipped.
  ASSERT_EQ(wizard->Step(), 2) << Shown();
  // This has to be set up before the click below, because a modal dialog holds that click until it
  // is closed.
  test::WhenModal<TSpeciesMapDlg>([](TSpeciesMapDlg* dlg) {
    dlg->ImportDataAction->trigger();
    QTest::mouseClick(dlg->SaveBtn, Qt::LeftButton);
  });
  QTest::mouseClick(wizard->MapSpeciesNamesBtn, Qt::LeftButton);
  ASSERT_EQ(wizard->Step(), 1) << Shown();
  QTest::mouseClick(wizard->LoadSpeciesTreeBtn, Qt::LeftButton);
  ASSERT_EQ(wizard->Step(), 3) << Shown();
  QTest::mouseClick(wizard->SkipRootGeneTreeBtn, Qt::LeftButton);
  ASSERT_EQ(wizard->Step(), 5) << Shown();
  QTest::mouseClick(wizard->LaunchAnalysisBtn, Qt::LeftButton);
  TTreeViewForm* w = nullptr;
  // The result arrives while events are processed, so the condition is tried again and again and
  // stores the window in w as soon as there is one.
  ASSERT_TRUE(test::ProcessEventsUntil([&] { return (w = NewExplorer()) != nullptr; }, 20000)) << Shown();
  SetGeneDupsDialogServices(previous);
  EXPECT_TRUE(!wizard || !wizard->isVisible()) << "the main window's wizard closes with its result shown";

  TTreeBox& b = w->OriTreeBox();
  ASSERT_EQ(w->CurrentTreeBox(), &b);
  EXPECT_TRUE(b.IsGeneDups);
  EXPECT_TRUE(b.ShowGeneDupMarkers);
  EXPECT_TRUE(b.ShowSpeciationMarkers);
  EXPECT_EQ(b.GetNumGeneDups(), 1);
  // Five tips give a rooted tree four inner nodes, here one duplication and three speciations. The
  // search sets (human1, mouse1) against the other three genes, so a human copy lies on each side
  // of the root, while no species occurs twice below any other node.
  EXPECT_EQ(b.GetNumSpeciations(), 3);
  // The one duplication is the root: human1 and mouse1 split from the rest.
  EXPECT_TRUE(b.Root->isGeneDup);
  EXPECT_TRUE(b.Node(b.FindMrcaOfTaxa({"human1", "mouse1"}))->isSpeciation);
  EXPECT_TRUE(b.Node(b.FindMrcaOfTaxa({"human2", "chimp1"}))->isSpeciation);
  const std::string tray = w->GetTrayCaption();
  // The suffix is 20 characters long, so comparing the last 20 checks how the caption ends,
  // whatever stands before it.
  EXPECT_EQ(tray.substr(tray.size() - 20), " - Gene Duplications") << tray;
  ASSERT_NE(w->Session().Analysis, nullptr);
  // The counts are also read from the analysis, not just from the tree box, because both are
  // checked again after the session is reopened.
  EXPECT_EQ(w->Session().Analysis->GeneDups().NumGeneDups, 1);
  EXPECT_EQ(w->Session().Analysis->GeneDups().NumSpeciations, 3);
  UpdateActions(*w);
  EXPECT_FALSE(w->Action("ActionLaunchGeneDupsSearch")->isEnabled()) << "a result is not searched again";
  EXPECT_TRUE(w->Action("ActionDisplaySpeciesNames")->isEnabled());
  test::SaveScreenshot(w, "gene_dups_tree");
  // The legend of a gene tree read from a file: no tree-building method, distances or sequences.
  w->UpdateCaption();
  const std::string caption = w->CaptionHtml();
  EXPECT_NE(
      caption.find("<div id=\"content\">The evolutionary history shown is from a user-provided tree. Gene "
                   "duplications were inferred using the method described in [1]."),
      std::string::npos)
      << caption;
  EXPECT_NE(
      caption.find(" 1 gene duplications and 3 speciations were found in the tree. Evolutionary analyses "
                   "were conducted in Kest"),
      std::string::npos)
      << caption;
  // These words belong to trees built from sequence data. None may slip into the legend of a tree
  // read from a file.
  for (const char* absent : {"None method", "No publication is cited", "sequences", "positions", "distances"})
    EXPECT_EQ(caption.find(absent), std::string::npos) << absent << "\n" << caption;

  const fs::path file = Dir / "dups.ktsx";
  std::string error;
  ASSERT_TRUE(w->SaveSession(file.string(), error)) << error;
  // A second window, built directly, loads the session, so the markers and counts checked below
  // come from the file and not from the first window.
  TTreeViewForm reopened(nullptr, false, true);
  ASSERT_TRUE(reopened.LoadSession(file.string()));
  TTreeBox& r = reopened.OriTreeBox();
  EXPECT_TRUE(r.ShowGeneDupMarkers);
  EXPECT_EQ(r.GetNumGeneDups(), 1);
  EXPECT_EQ(r.GetNumSpeciations(), 3);
  EXPECT_TRUE(r.Root->isGeneDup);
  ASSERT_NE(reopened.Session().Analysis, nullptr);
  EXPECT_EQ(reopened.Session().Analysis->GeneDups().NumGeneDups, 1);
}

// Find Gene Duplications from an explorer whose taxa have no species: the species the user maps in the
// wizard reach the explorer's tree, under the taxon names it keeps.
TEST_F(ResultDisplays, SpeciesMappedInTheWizardReachTheExplorerItStartedFrom) {
  const fs::path map = Write("map.txt", "human1=Homo sapiens\nmouse1=Mus musculus\nrat1=Rattus norvegicus\n");
  const TGeneDupsDialogServices previous =
      SetGeneDupsDialogServices({[&](const std::string&, const std::string&, const std::string&,
                                     const std::string&) { return map.string(); },
                                 [](const std::string&, const std::string&) { return std::string(); },
                                 [] { return std::string(); }, [](const std::string&) {}});
  RegisterGeneDupsWizard();
  TTreeViewForm w(nullptr, false, true);
  auto list = std::make_unique<TTreeList>();
  ASSERT_TRUE(list->ImportFromNewick("((human1,mouse1),rat1);", nullptr));
  ASSERT_TRUE(w.ShowTreeList(std::move(list), false, "gene.nwk"));
  w.show();
  TTreeBox& b = w.OriTreeBox();
  // A precondition: if the tree already had species names, the check after the mapping would prove
  // nothing.
  ASSERT_FALSE(b.HasSpeciesNames());
  w.Action("ActionLaunchGeneDupsSearch")->trigger();
  QPointer<TGDWizardForm> wizard = w.GeneDupWizardForm;
  ASSERT_FALSE(wizard.isNull());
  // The gene tree comes from the explorer, so the wizard starts at step 2, the one the menu's
  // wizard reaches after its gene tree is loaded.
  ASSERT_EQ(wizard->Step(), 2) << Shown();
  test::WhenModal<TSpeciesMapDlg>([](TSpeciesMapDlg* dlg) {
    dlg->ImportDataAction->trigger();
    QTest::mouseClick(dlg->SaveBtn, Qt::LeftButton);
  });
  QTest::mouseClick(wizard->MapSpeciesNamesBtn, Qt::LeftButton);
  SetGeneDupsDialogServices(previous);
  ASSERT_EQ(wizard->Step(), 1) << Shown();
  ASSERT_TRUE(b.HasSpeciesNames());
  // For a single name, the common ancestor is the tip itself, so the call serves to look up a node
  // by its name.
  const int mouse = b.FindMrcaOfTaxa({"mouse1"});
  EXPECT_EQ(b.Node(mouse)->name, "mouse1");
  EXPECT_EQ(b.Node(mouse)->speciesName, "Mus musculus");
  EXPECT_EQ(b.Node(b.FindMrcaOfTaxa({"rat1"}))->speciesName, "Rattus norvegicus");
}

// The root moves above the node given, and a gene tree already rooted there keeps its root.
TEST_F(ResultDisplays, RootingAGeneTreeAtANode) {
  TTreeViewForm w(nullptr, false, true);
  auto list = std::make_unique<TTreeList>();
  ASSERT_TRUE(list->ImportFromNewick("(((a:1,b:1):1,c:1):1,(d:1,e:1):1);", nullptr));
  ASSERT_TRUE(w.ShowTreeList(std::move(list), false, "t.nwk"));
  TTreeBox& b = w.OriTreeBox();
  b.BuildTree();
  const int root = b.Root->index;
  // Rooting at the present root must change nothing but still leave the tree marked as rooted.
  w.RootGeneTreeAt(root);
  EXPECT_EQ(b.Root->index, root);
  EXPECT_TRUE(b.isRooted);
  const int tip = b.FindMrcaOfTaxa({"a"});
  // The new root goes onto the branch above the tip, which makes the tip one of the root's two
  // children. Which of the two it becomes is left open, so both are compared.
  w.RootOnNode(tip);
  b.BuildTree();
  ASSERT_NE(b.Root, nullptr);
  EXPECT_TRUE(b.Root->des1->index == tip || b.Root->des2->index == tip)
      << b.Root->des1->index << " " << b.Root->des2->index;
  EXPECT_TRUE(b.isRooted);
  ASSERT_NE(b.TreeList(), nullptr);
  // The tree list keeps a rooted mark of its own, which has to agree with the tree box.
  EXPECT_TRUE(b.TreeList()->isRooted);
}

// A RizIvoz run's window: DeduRoda is offered on the dated tree's tab only, and runs the test of the
// window's own computer into the results page.
TEST_F(ResultDisplays, DeduRodaOnTheDatedTreeOpensTheRateCorrelationPage) {
  auto info = test::DistTreeInfo(false);
  info->InitialUsrOperation = dtdoRizIvozBLens;
  (*info->MyOriTreeList)[0].SetIsOutgroupMember(info->MyOtuNames.IndexOf("Taxon12"), true);
  TRizIvozBLenThread thread;
  // The analysis has one owner at a time: it moves into the thread before the start and out to the
  // display after WaitFor, when the thread no longer uses it.
  thread.Info = std::move(info);
  thread.Start();
  thread.WaitFor();
  ASSERT_EQ(thread.ExceptionName, "none") << thread.ExceptionMessage;
  ShowRizIvozBLensTree(std::move(thread.Info));
  TTreeViewForm* w = NewExplorer();
  ASSERT_NE(w, nullptr) << Shown();
  ASSERT_EQ(w->CurrentTreeBox(), w->RizIvozTreeBox());
  ASSERT_NE(w->Session().RizIvoz, nullptr);
  // The expected score is computed directly from the window's own session data and rate ratio. The
  // page produced by the command can therefore be compared without a fixed number.
  const std::unique_ptr<TCorrelationTest> expected =
      TRizIvozComputer(*w->Session().RizIvoz).ComputeDeduRodaOnResult(w->Session().Analysis->MaxRateRatio);
  ASSERT_NE(expected, nullptr);

  std::vector<TBrowserResultsPage> pages;
  // The page is caught here instead of being shown. The function refers to the local list, so the
  // previous factory is put back right after the click, before the pages are checked.
  const TBrowserResultsFactory previous = RegisterBrowserResultsFactory([&](TBrowserResultsPage& page) {
    pages.push_back(std::move(page));
    return true;
  });
  w->TreeTabControl()->setCurrentIndex(0);
  UpdateActions(*w);
  EXPECT_FALSE(w->Action("DedurodaAction")->isEnabled()) << "the original tree has no times";
  // Tab 0 is the original tree and tab 1 the dated one. The actions are brought up to date after
  // each change, since the check reads their enabled state.
  w->TreeTabControl()->setCurrentIndex(1);
  UpdateActions(*w);
  ASSERT_TRUE(w->Action("DedurodaAction")->isEnabled());
  test::ClickThrough(w->menuBar(), "Compute", {"DeduRoda"});
  RegisterBrowserResultsFactory(previous);
  ASSERT_EQ(pages.size(), 1u) << Shown();
  EXPECT_EQ(pages[0].Title, "Rate Correlation Test");
  // The format pads the number to eight places, and Trim removes the blanks: 0.9731 becomes "
  // 0.9731" and is searched for as "0.9731".
  EXPECT_NE(pages[0].Html.find(Trim(Format("%8.4f", static_cast<double>(expected->CorrScore)))),
            std::string::npos)
      << pages[0].Html;
  EXPECT_NE(w->Session().Analysis, nullptr) << "the analysis stays the window's";
}

// The run's tree and consensus files open on two tabs, and the window is the one the run's results menu
// keeps; a tree file that does not import says why and opens nothing.
TEST_F(ResultDisplays, IQTreeResultsOpenThroughTheDisplaySetup) {
  const fs::path dir = test::DataPath("treeexplorer/iqtree_results");
  ITreeExplorerWindow* opened =
      ShowIQTreeResults((dir / "aln.phy.treefile").string(), (dir / "aln.phy.contree").string());
  TTreeViewForm* w = TTreeViewForm::Of(opened);
  ASSERT_NE(w, nullptr) << Shown();
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle().toStdString(), FormatWindowCaption("Tree Explorer (IQ-TREE2 Results)"));
  ASSERT_EQ(w->TreeTabControl()->count(), 2);
  EXPECT_GT(w->OriTreeBox().NoOfOTUs(), 3);
  EXPECT_EQ(w->BootTreeBox().NoOfOTUs(), w->OriTreeBox().NoOfOTUs());
  // The run's link (kept by the main window) gives the window its IQTree menu; its consensus item shows
  // that page.
  InstallIQTreeResultsHost();
  TIQTreeLink link;
  link.CleanUpOnDestroy = false;
  link.TreeFile = (Dir / "aln.phy.treefile").string();
  link.ConsensusTree = (Dir / "aln.phy.contree").string();
  // The run's files are copied into the test's own folder because the consensus file is deleted
  // further down, and the test data must stay whole.
  fs::copy_file(dir / "aln.phy.treefile", link.TreeFile);
  fs::copy_file(dir / "aln.phy.contree", link.ConsensusTree);
  ASSERT_NO_THROW(AttachTreeWindow(link, w));
  QMenu* menu = w->findChild<QMenu*>(QStringLiteral("IQTreeMenu"));
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->menuAction()->isVisible());
  QStringList items;
  for (QAction* a : menu->actions()) items << a->text();
  EXPECT_TRUE(items.contains("Inferred ML Tree")) << items.join("|").toStdString();
  EXPECT_TRUE(items.contains("Bootstrap Consensus Tree")) << items.join("|").toStdString();
  w->show();
  // The menu is worked by clicks on the real menu bar, so the window has to be on the screen
  // first.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  test::ClickThrough(w->menuBar(), "IQTree", {"Bootstrap Consensus Tree"});
  EXPECT_EQ(w->TreeTabControl()->currentIndex(), 1);
  test::SaveScreenshot(w, "iqtree_results_tree");
  // With one tree file the ML tree item is left out.
  fs::remove(link.ConsensusTree);
  // The menu is built again from the same link after its consensus file is gone, so the number of
  // tree files must be found anew. The menu object from before is refilled and read again.
  w->BuildIQTreeResultsMenu(link);
  items.clear();
  for (QAction* a : menu->actions()) items << a->text();
  EXPECT_FALSE(items.contains("Inferred ML Tree")) << items.join("|").toStdString();

  const fs::path bad = Write("bad.treefile", "((a,b),(c,");
  // The window opened above is now counted as known, so NewExplorer() could find nothing but a
  // window left behind by the failed display.
  Before = QApplication::topLevelWidgets();
  RecordingUI().Clear();
  EXPECT_EQ(ShowIQTreeResults(bad.string(), ""), nullptr);
  EXPECT_EQ(RecordingUI().LastText(),
            "Application error when preparing IQ-TREE2 results display: failed to import Newick file from "
            "IQ-TREE2");
  // A window given up by the failed display might still be waiting for its deletion. It is
  // destroyed here, before the search for one left behind.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(NewExplorer(), nullptr);
}

// A gene tree whose cherry (h1, h2) is flagged a duplication and whose root is a speciation.
std::unique_ptr<TAnalysisInfo> FlaggedGeneTree() {
  auto info = test::NewResultInfo(dtdoGeneDupInference, {}, TStringList{"h1", "h2", "m1"});
  auto list = std::make_unique<TTreeList>();
  EXPECT_TRUE(list->ImportFromNewick("((h1:1,h2:1):1,m1:1);", nullptr));
  TTreeData& t = *list->GetItems(0);
  // Tips have the numbers 0 to n-1 and inner nodes n to 2n-2. With three taxa, j is 3 and 4.
  // GetNode counts inner nodes from 0 and gets j - n, while the two setters take j itself.
  for (int j = t.NoOfOTUs(); j < 2 * t.NoOfOTUs() - 1; ++j) {
    const TNodeInfo n = t.GetNode(j - t.NoOfOTUs());
    // A cherry is a node with two tips below it. The node (h1, h2) is one and is flagged a
    // duplication; the root has an inner node as a child and becomes a speciation.
    const bool cherry = n.des1 < t.NoOfOTUs() && n.des2 < t.NoOfOTUs();
    t.SetIsGeneDupEvent(j, cherry);
    t.SetIsSpeciationEvent(j, !cherry);
  }
  list->SetIsRooted(true);
  info->SetMyOriTreeList(std::move(list));
  info->GeneDups();
  return info;
}

// The session self-test: every tree display saves its window's session and reopens it in that window, the
// likelihood displays being the ones the program's own run counts; nothing fails into the log.
TEST_F(ResultDisplays, EveryTreeDisplaySavesAndReopensItsSessionInTheSelfTest) {
  int counted = 0;
  // The handler counts the runs reported as done. It refers to the local counter, so it is removed
  // at the end of the test.
  SetSessionTestDoneHandler([&] { ++counted; });
  SetSessionTestMode(true);
  std::error_code ec;
  // An old log could hold failures of an earlier run, so it goes first. With the error code passed
  // in, a file that cannot be removed raises no exception.
  fs::remove(SessionTestLogPath(), ec);
  struct TKind {
    const char* Name;
    std::function<void()> Show;
    // How often the done handler must be called while this kind is shown: once for the likelihood
    // display, not at all for the others.
    int Counted;
  };
  const TKind kinds[] = {
      {"NJ", [] { ShowDistTree(test::DistTreeInfo(false)); }, 0},
      {"UPGMA bootstrap", [] { ShowDistBootstrapTree(test::DistTreeInfo(true, 20)); }, 0},
      {"MP", [] { ShowParsimonyTree(test::ParsimonyInfo("s20")); }, 0},
      {"clones", [] { ShowCloneTree(test::ParsimonyInfo("s20")); }, 0},
      {"gene duplications", [] { ShowGeneDupsResultTree(FlaggedGeneTree()); }, 0},
      {"ML user tree", [] { ShowMLTree(test::MLUserTreeInfo()); }, 1},
  };
  for (const TKind& k : kinds) {
    SCOPED_TRACE(k.Name);
    // Windows of the earlier kinds stay open, so they are added to the known ones before the next
    // display.
    Before = QApplication::topLevelWidgets();
    // The counter is reset before the display, because saving, reopening and the count all happen
    // within Show().
    counted = 0;
    k.Show();
    TTreeViewForm* w = NewExplorer();
    ASSERT_NE(w, nullptr) << Shown();
    EXPECT_NE(w->SessionFileName().find("session_test_"), std::string::npos)
        << "the window holds the session it reopened: " << w->SessionFileName();
    EXPECT_GT(w->CurrentTreeBox()->NoOfOTUs(), 2);
    EXPECT_EQ(counted, k.Counted);
    // The log is not emptied between kinds. A failure is thus reported under the kind that caused
    // it and again under those that follow, so the first report is the one to look at.
    std::ifstream log(SessionTestLogPath());
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find("FAILED"), std::string::npos) << text;
  }
  SetSessionTestMode(false);
  SetSessionTestDoneHandler(nullptr);
}

}  // namespace
}  // namespace kest
