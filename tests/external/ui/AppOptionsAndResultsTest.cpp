/*
 * Drives the IQ-TREE options dialog and the results menu with real mouse clicks, then checks
 * return codes, recorded questions, open windows and files on disk. The dialog tests queue a click
 * with WhenModal and then enter ShowModal. The menu tests share a fixture that builds a finished
 * run from data files, shows its tree window and routes menu captions to
 * Link->ProcessResultsMenuClick. Questions raised along the way take their replies from
 * RecordingUI, so a reply has to be queued before the click that triggers the question.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <filesystem>

#include "core/DateTime.h"
#include "core/SnTokenCode.h"
#include "core/UIServices.h"
#include "core/ui/QtTestUI.h"
#include "explorers/ui/EditorForm.h"
#include "external/IQTreeLink.h"
#include "external/ui/AppOptionsDlg.h"
#include "external/ui/IQTreeResultsMenu.h"
#include "support/ModalDriver.h"
#include "support/TestSupport.h"
#include "tree/TreeList.h"
#include "treedraw/TreeBox.h"
#include "treedraw/ui/TreePictureFiles.h"
#include "treeexplorer/ui/TreeViewForm.h"

namespace kest {
namespace {
using namespace kest::test;
namespace fs = std::filesystem;

// The ASSERT leaves only this helper, not the calling test. It fails when the action has no widget
// on the bar, which stops a click on a null button.
void ClickToolButton(QToolBar* bar, QAction* action) {
  QWidget* button = bar->widgetForAction(action);
  ASSERT_NE(button, nullptr);
  QTest::mouseClick(button, Qt::LeftButton);
}

TEST(AppOptions, RestoreDefaultsAnswersRetryAndCallsTheHandlerOnce) {
  TAppOptions w;
  ASSERT_TRUE(w.LoadJsonSettings(DataPath("external/app_options.json").string(), snNucleotide));
  int calls = 0;
  bool seen = false;
  w.RestoreDefaultsFlag = true;
  w.OnRestoreDefaults = [&](bool flag) {
    ++calls;
    seen = flag;
  };
  // Registered before ShowModal because that call does not return until the dialog closes; the
  // click has to come from inside it.
  WhenModal<TAppOptions>([](TAppOptions* d) { ClickToolButton(d->ToolBar(), d->RestoreDefaultsAction()); });
  EXPECT_EQ(w.ShowModal(), mrRetry);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(seen);
  EXPECT_FALSE(w.FrameShown());
}

TEST(AppOptions, ComputeReadsBackTheSettingsAndANarrowGridKeepsTheMinimumWidth) {
  TAppOptions w;
  ASSERT_TRUE(w.LoadJsonSettings(DataPath("external/app_options.json").string(), snNucleotide));
  int width = 0;
  WhenModal<TAppOptions>([&](TAppOptions* d) {
    width = d->width();
    Screenshot(*d, "app_options.png");
    ClickToolButton(d->ToolBar(), d->ComputeAction());
  });
  EXPECT_EQ(w.ShowModal(), mrOk);
  // The width was captured while the dialog was open, so this compares the size actually shown
  // with the minimum.
  EXPECT_EQ(width, w.minimumWidth());
  EXPECT_GE(width, 420);
  EXPECT_EQ(w.GetCommandLineOptions(), (std::vector<std::string>{"--ufboot=1000", "--seed=7"}));
  EXPECT_NE(w.GetJsonText().find("\"--ufboot\""), std::string::npos);
  // Reuses the same dialog object, so this also covers a second showing after Compute has closed
  // the first.
  WhenModal<TAppOptions>([](TAppOptions* d) { ClickToolButton(d->ToolBar(), d->CancelAction()); });
  EXPECT_EQ(w.ShowModal(), mrCancel);
}

// Uses popup, which returns at once, so the test itself can click. The wait for exposure comes
// first because the click needs a visible, laid-out menu. If two items share a caption, the last
// one is clicked. The final processEvents runs work that the click left queued.
void ClickMenuItem(QMenu* menu, const QString& caption) {
  menu->popup(QPoint(10, 10));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
  QAction* item = nullptr;
  for (QAction* a : menu->actions())
    if (a->text() == caption) item = a;
  ASSERT_NE(item, nullptr) << caption.toStdString();
  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
  QCoreApplication::processEvents();
}

QStringList Captions(QMenu* menu) {
  QStringList out;
  for (QAction* a : menu->actions()) out << a->text();
  return out;
}

// Holds one finished run with its tree window and menu. The order in SetUp matters: the files
// exist before the tree window reads them, and the link and window are joined before the menu is
// built.
class IQTreeResults : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallTreePictureServices();
    InstallIQTreeResultsHost();
    RegisterTextEditor(&Owner);
    Link = std::make_unique<TIQTreeLink>();
    // This time reappears in the menu's heading: 13, 5, 9 is shown as 13:05:09.
    Link->StartTime = EncodeTime(13, 5, 9, 0);
    // copy_file throws if the target already exists, so the link's paths must still be unused
    // here. Both trees come from the same source file, so tests tell them apart by tab index, not
    // by content.
    fs::copy_file(DataPath("external/iqtree12_direct.treefile"), Link->TreeFile);
    fs::copy_file(DataPath("external/iqtree12_direct.treefile"), Link->ConsensusTree);
    fs::copy_file(DataPath("external/iqtree12_direct.iqtree"), Link->ReportFile);
    WriteFileBytes(Link->LogFile, "IQ-TREE multicore version 2.0.7\n");
    Link->AnalysisDescription = {"Statistical Method=Maximum Likelihood (IQ-TREE2)",
                                 "Analysis=Phylogenetic Tree Inference", "Substitution Model=GTR+G"};
    Tree = new TTreeViewForm(nullptr, false, true);
    Tree->ShowIQTreeResults(Link->TreeFile, Link->ConsensusTree);
    AttachTreeWindow(*Link, Tree);
    Tree->show();
    // The callback reads Link at click time, so no item may be clicked once Link has been reset.
    Menu = TIQTreeResultsMenuBuilder::BuildMenu(
        *Link, &Owner, [this](QAction* a) { Link->ProcessResultsMenuClick(a->text().toStdString()); }, 3);
  }
  void TearDown() override {
    Link.reset();
    // Queued before close, which may ask about saving. A test that already closed the tree leaves
    // this answer unused, and the Clear below drops it.
    RecordingUI().QueueAnswer(mrNo);
    if (Tree) Tree->close();
    ProcessEventsUntil([this] { return Tree.isNull(); });
    RecordingUI().Clear();
    if (TEditorForm* e = EditorForm()) e->close();
    UnregisterTextEditor();
    SetIQTreeResultsHost(nullptr);
  }

  // Declared first, so it is built before the widgets and destroyed after them.
  TAnsweringQtUI UI_;
  QWidget Owner;
  std::unique_ptr<TIQTreeLink> Link;
  // QPointer turns null when its object is deleted, which is how the tests notice that the window
  // or menu has gone.
  QPointer<TTreeViewForm> Tree;
  QPointer<QMenu> Menu;
};

TEST_F(IQTreeResults, MenuOffersOnlyExistingFilesAndOpensThem) {
  EXPECT_EQ(Captions(Menu), (QStringList{"IQTree-2-result(Tree Search) 13:05:09", "Inferred ML Tree",
                                         "Bootstrap Consensus Tree", "IQ-TREE2 Run Log", "Analysis Summary",
                                         "Save Results to File System...", "Clear Results"}));
  EXPECT_FALSE(Menu->actions()[0]->isEnabled());
  EXPECT_EQ(Menu->actions()[1]->toolTip().toStdString(), Link->TreeFile);
  // The consensus tab is chosen first so that the later return to index 0 proves a real switch.
  ClickMenuItem(Menu, "Bootstrap Consensus Tree");
  EXPECT_EQ(Tree->TreeTabControl()->currentIndex(), 1);
  ClickMenuItem(Menu, "Inferred ML Tree");
  EXPECT_EQ(Tree->TreeTabControl()->currentIndex(), 0);
  ClickMenuItem(Menu, "IQ-TREE2 Run Log");
  ASSERT_NE(EditorForm(), nullptr);
  EXPECT_GE(EditorForm()->IndexOfFile(Link->LogFile), 0);
}

// The shown tree's information lines are the run's description rows, and a saved session keeps them.
TEST_F(IQTreeResults, TheTreeCarriesTheRunsDescriptionRows) {
  const TStringList* info = Tree->OriTreeBox().GetTreeListInfo();
  ASSERT_NE(info, nullptr);
  std::vector<std::string> rows;
  for (int i = 0; i < info->Count(); ++i) rows.push_back((*info)[i]);
  EXPECT_EQ(rows, Link->AnalysisDescription);
  const std::string session = (fs::path(Link->TreeFile).parent_path() / "iq.ktsx").string();
  std::string error;
  ASSERT_TRUE(Tree->SaveSession(session, error)) << error;
  // A fresh window has no link attached, so the rows checked below can only come from the session
  // file.
  QPointer<TTreeViewForm> again = new TTreeViewForm(nullptr, false, true);
  ASSERT_TRUE(again->LoadSession(session));
  const TStringList* back = again->OriTreeBox().GetTreeListInfo();
  ASSERT_NE(back, nullptr);
  // Values looks a row up by the name before the equals sign: "Substitution Model=GTR+G" gives
  // "GTR+G".
  EXPECT_EQ(back->Values("Substitution Model"), "GTR+G");
  EXPECT_EQ(back->Values("Analysis"), "Phylogenetic Tree Inference");
  delete again.data();
}

TEST_F(IQTreeResults, ClearCancelKeepsAllAndDiscardDeletesTheWorkFiles) {
  // Opens the report in the editor first, so the test can see it stay after Cancel and go after
  // Discard.
  ClickMenuItem(Menu, "Analysis Summary");
  ASSERT_NE(EditorForm(), nullptr);
  // Empties the log so that the count below covers only the Clear Results click.
  RecordingUI().Clear();
  RecordingUI().QueueAnswer(mrCancel);
  ClickMenuItem(Menu, "Clear Results");
  ASSERT_EQ(RecordingUI().Log().size(), 1u);
  EXPECT_EQ(RecordingUI().Log()[0].Caption, "Save IQ-TREE2 Results Files?");
  EXPECT_EQ(RecordingUI().Log()[0].ButtonCaptions,
            (std::vector<std::string>{"Save IQ-TREE2 results files?", "Discard Results", "Cancel"}));
  EXPECT_TRUE(fs::exists(Link->TreeFile));
  EXPECT_TRUE(Tree);
  EXPECT_GE(EditorForm()->IndexOfFile(Link->ReportFile), 0);

  // Answers are used in order: this one picks Discard Results, the next goes to the tree window.
  RecordingUI().QueueAnswer(mrNo);
  RecordingUI().QueueAnswer(mrNo);  // the tree window's own question as it closes
  ClickMenuItem(Menu, "Clear Results");
  // The window is deleted through the event loop, so the test pumps events instead of checking
  // straight away.
  EXPECT_TRUE(ProcessEventsUntil([this] { return Tree.isNull(); }));
  EXPECT_FALSE(Menu);
  for (const std::string& f : {Link->TreeFile, Link->ConsensusTree, Link->ReportFile, Link->LogFile})
    EXPECT_FALSE(fs::exists(f)) << f;
  // Either outcome passes: the editor has closed, or it remains without the report, shown by a
  // negative index.
  EXPECT_TRUE(EditorForm() == nullptr || EditorForm()->IndexOfFile(Link->ReportFile) < 0);
}

TEST_F(IQTreeResults, SavedResultsClearWithoutAsking) {
  const auto folder = MakeTempDir("iqsave");
  // The setter returns the previous chooser, which is put back after the click because this lambda
  // refers to the local folder.
  const TFolderChooser old = SetIQTreeFolderChooser([&](const std::string&) { return folder.string(); });
  ClickMenuItem(Menu, "Save Results to File System...");
  SetIQTreeFolderChooser(old);
  EXPECT_TRUE(fs::exists(folder / "inferred-tree.nwk"));
  EXPECT_TRUE(fs::exists(folder / "consensus-tree.nwk"));
  EXPECT_TRUE(fs::exists(folder / "iqtree-log.txt"));
  // With this flag down, Clear Results skips its own question, so one queued answer is enough
  // below.
  EXPECT_FALSE(Link->ResultsUnsaved);
  RecordingUI().Clear();
  RecordingUI().QueueAnswer(mrNo);
  ClickMenuItem(Menu, "Clear Results");
  ASSERT_EQ(RecordingUI().Log().size(), 1u);
  EXPECT_EQ(RecordingUI().Log()[0].Caption, "Save Session?") << "only the tree window asks";
  EXPECT_TRUE(fs::exists(folder / "iqtree-report.txt"));
}

TEST_F(IQTreeResults, SavingBesideATakenNameWithNoWritesNumberedCopies) {
  const auto folder = MakeTempDir("iqtaken");
  // Only the log's name is taken, yet answering No numbers all four files, keeping the set
  // together: iqtree-log.txt becomes iqtree-log-0.txt, and inferred-tree.nwk becomes
  // inferred-tree-0.nwk although its plain name was free.
  WriteFileBytes(folder / "iqtree-log.txt", "old\n");
  const TFolderChooser old = SetIQTreeFolderChooser([&](const std::string&) { return folder.string(); });
  RecordingUI().Clear();
  RecordingUI().QueueAnswer(mrNo);
  ClickMenuItem(Menu, "Save Results to File System...");
  SetIQTreeFolderChooser(old);
  // One question covers the whole set, not one per file.
  ASSERT_EQ(RecordingUI().Log().size(), 1u);
  EXPECT_EQ(RecordingUI().Log()[0].Caption, "Overwrite Existing File(s)?");
  EXPECT_EQ(ReadFileBytes(folder / "iqtree-log.txt"), "old\n");
  for (const char* f :
       {"inferred-tree-0.nwk", "consensus-tree-0.nwk", "iqtree-report-0.txt", "iqtree-log-0.txt"})
    EXPECT_TRUE(fs::exists(folder / f)) << f;
  EXPECT_FALSE(fs::exists(folder / "inferred-tree.nwk"));
  EXPECT_FALSE(Link->ResultsUnsaved);
}

}  // namespace
}  // namespace kest
