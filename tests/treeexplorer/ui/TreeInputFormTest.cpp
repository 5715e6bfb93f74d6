// The tree editor window driven by clicks and keys: the topology editor from the main window's menu with
// the recovery file, saving and recent trees; the user-tree dialog of an analysis with its name list,
// check list, filter and OK rules; new trees from the start question.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDrag>
#include <QFileDialog>
#include <QHeaderView>
#include <QListWidget>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QWheelEvent>
#include <filesystem>

#include "analysis/UserTreeEditor.h"
#include "core/AppFlags.h"
#include "core/PrivateFolder.h"
#include "core/ui/FindDlg.h"
#include "support/ExplorerTestHost.h"
#include "support/MenuClicks.h"
#include "support/NewickSplits.h"
#include "support/Screenshot.h"
#include "tree/TreeList.h"
#include "treedraw/TreeEditBox.h"
#include "treedraw/ui/TreePictureFiles.h"
#include "treedraw/ui/TreePictureWidget.h"
#include "treeexplorer/NewickFileThreads.h"
#include "treeexplorer/TreeInputModel.h"
#include "treeexplorer/ui/TreeInputForm.h"

namespace kest {
namespace {

namespace fs = std::filesystem;
using test::RecordingUI;

// The comma expression installs the picture services while this file's globals are initialised, so
// they are in place before a test opens a window. The constant only exists to make that call
// happen and holds true.
const bool kPictureServices = (InstallTreePictureServices(), true);

// Compares trees by how they group the names. Flipping a cluster or moving the root leaves the
// result equal, so checks on tip order or on the root have to be made separately, through y or
// through Root.
const auto& Splits = test::NewickSplits;

// Clicks and points on the editor's tree.
struct TTreeClicks {
  // Held by reference, so a TTreeClicks must not be used once its window is gone. The box and the
  // viewport are fetched on each call instead of being stored.
  TTreeInputForm& f;
  TTreeEditBox& b() { return f.Box(); }
  QWidget* vp() { return f.TreeView()->viewport(); }
  QPoint Offset() {
    // Turns tree coordinates into viewport coordinates: add the margin, take off the scroll
    // position. With a left margin of 20 and a scroll of 50 the offset is -30, so a node at x 100
    // is clicked at x 70. It is worked out anew for each point because the tests scroll and
    // resize.
    return {b().LeftMargin - f.TreeView()->ScrollBox().X(), b().TopMargin - f.TreeView()->ScrollBox().Y()};
  }
  QPoint NodeAt(int n) { return QPoint(b().Node(n)->x, b().Node(n)->y) + Offset() + QPoint(1, 0); }
  // A branch is the horizontal line at its node's own y, from the ancestor's x to the node's x.
  // With the ancestor at 40 and the node at 101 the middle is 70. The ancestor is dereferenced, so
  // n must not be the root.
  QPoint BranchMiddle(int n) {
    const TNode* v = b().Node(n);
    return QPoint((v->x + v->anc->x) / 2, v->y) + Offset();
  }
  // A name starts at its tip's x, so half its width further right is inside the text. A click
  // there focuses the name, while a click on the branch left of the tip focuses the branch.
  QPoint NameAt(int n) {
    return QPoint(b().Node(n)->x + b().Node(n)->nameWidth / 2, b().Node(n)->y) + Offset();
  }
  void Click(QPoint p) {
    QTest::mouseClick(vp(), Qt::LeftButton, {}, p);
    QCoreApplication::processEvents();
  }
  // Clicks the real tool button rather than triggering the action, so the action must be enabled
  // and present on the toolbar. A failed ASSERT returns from this helper only: the calling test
  // records the failure and goes on.
  void Button(const char* action) {
    QAction* a = f.Action(action);
    ASSERT_TRUE(a->isEnabled()) << action;
    auto* bar = f.findChild<QToolBar*>(QStringLiteral("TreeToolBar"));
    QWidget* button = bar->widgetForAction(a);
    ASSERT_NE(button, nullptr) << action;
    QTest::mouseClick(button, Qt::LeftButton);
    QCoreApplication::processEvents();
  }
  // The key goes to the tree view, and window shortcuts such as Ctrl+Z come through it as well.
  // That needs the active window and focus which OpenEditorOn sets up.
  void Key(int key, Qt::KeyboardModifiers mods = {}) {
    QTest::keyClick(f.TreeView(), static_cast<Qt::Key>(key), mods);
    QCoreApplication::processEvents();
  }
  // Gives 0 when no tip has the name, which is how the tests check that a taxon is gone. Check for
  // a result above 0 before using it as a node index if the name may be missing.
  int Tip(const std::string& name) { return f.Model().TipOfTreeName(name); }
  std::string Newick() { return b().GetNewickTree(); }
};

// A closed window deletes itself once deferred deletions run.
void WaitUntilGone(const QPointer<TTreeInputForm>& w) {
  test::ProcessEventsUntil([&] {
    // Processing events does not by itself run deletions posted with deleteLater, so they are sent
    // explicitly on each round. The QPointer turns null when the window is destroyed, and that
    // ends the wait.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return w.isNull();
  });
}

// Exports are written by threads, so they are waited for first; otherwise the text of an earlier
// edit could be read. A missing file gives "(none)", which differs from the empty text of an empty
// file.
std::string Recovery() {
  WaitForNewickExports();
  return fs::exists(RecoveryFilePath()) ? test::ReadFileBytes(RecoveryFilePath()) : "(none)";
}

// Call this before the step that opens the dialog, because that step blocks until the dialog ends.
// The name is captured by value since the handler runs after this call has returned and callers
// pass temporaries. The accept is queued, so it runs once the handler is finished.
void ChooseFile(const std::string& file) {
  test::WhenModal<QFileDialog>([file](QFileDialog* d) {
    d->selectFile(QString::fromStdString(file));
    QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
  });
}

class TreeInputForm : public test::ExplorerTestHost {
 protected:
  // Hidden windows are passed over because a closed editor stays in the list until its deferred
  // deletion runs. With two visible editors the first one listed is returned, so tests that need a
  // particular window close the previous one first.
  static TTreeInputForm* OpenEditor() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* f = qobject_cast<TTreeInputForm*>(w); f && f->isVisible()) return f;
    return nullptr;
  }
  void TearDown() override {
    // Windows a failed test left open.
    std::vector<QPointer<TTreeInputForm>> left;
    // The windows are collected before any is deleted. Should deleting one take another with it,
    // that one's QPointer is null and the delete does nothing. This comes before the host's own
    // TearDown, while the main window still exists.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* f = qobject_cast<TTreeInputForm*>(w)) left.emplace_back(f);
    for (const auto& f : left) delete f.data();
    ExplorerTestHost::TearDown();
  }
  void SetUp() override {
    ExplorerTestHost::SetUp();
    Form->AnalyzeBtnClick();
    // Cleared after the main window is up, so that checks such as log[0] see only what the test
    // itself caused.
    RecordingUI().Clear();
    // A recovery file left by an earlier test would bring up the restore question, which would use
    // up the answer queued for the start question. The recent list is removed as well, since the
    // first test counts its entries exactly.
    DeleteNewickFile(RecoveryFilePath());
    fs::remove(GetPrivateFilePath("Private/Ini/TreeEditorMruFiles.txt"));
  }
  // Analysis > User Tree > Edit/Draw Tree (Manually), answered "From a File" with the file chosen.
  TTreeInputForm* OpenEditorOn(const std::string& file) {
    // The answer and the file choice are both queued before the menu click, because the click
    // leads straight into the question and the dialog.
    RecordingUI().QueueAnswer(TTreeInputForm::mrFromFile);
    ChooseFile(file);
    test::ClickThrough(Form->menuBar(), "Analysis", {"User Tree", "Edit/Draw Tree (Manually)"});
    TTreeInputForm* f = nullptr;
    test::ProcessEventsUntil([&] {
      f = OpenEditor();
      return f && f->GetNoOfOTUs() > 0;
    });
    // Shortcuts reach the active window only.
    if (f) {
      f->activateWindow();
      QApplication::setActiveWindow(f);
      f->TreeView()->setFocus();
      QCoreApplication::processEvents();
    }
    return f;
  }
};

// One long session whose steps build on each other: the tree after the first drag, kept in
// dragged, is the reference for nearly every later check. Adding, deleting, flipping and rooting
// must each end with the same splits as dragged, so a step inserted in between has to undo its own
// change of the grouping.
TEST_F(TreeInputForm, TopologyEditorEditsUndoesSavesAndKeepsRecoveryFile) {
  ASSERT_NE(OpenTwoGenes(), nullptr);
  const std::string corpus = test::DataPath("treeinput/edit.nwk").string();
  TTreeInputForm* f = OpenEditorOn(corpus);
  ASSERT_NE(f, nullptr);
  f->resize(900, 640);
  QCoreApplication::processEvents();
  EXPECT_EQ(f->windowTitle().endsWith(": Tree Topology Editor"), true);
  EXPECT_EQ(f->StatusPanel(0), "Editing topology");
  EXPECT_EQ(f->StatusPanel(1), "8 taxa");
  EXPECT_EQ(f->StatusPanel(2), "edit.nwk");
  EXPECT_FALSE(f->NameMapListView()->isVisibleTo(f));
  // The names come from the open data set, not from the tree: 12 taxa in the data against 8 in the
  // tree file.
  EXPECT_EQ(f->Model().ActiveNames.size(), 12u) << "the data's taxa";
  EXPECT_FALSE(f->Action("ActionUndo")->isEnabled()) << "nothing to undo after loading";
  EXPECT_FALSE(f->Action("ActionToggleHistory")->isVisible());
  TTreeClicks t{*f};
  EXPECT_TRUE(t.b().isRooted) << "edited as rooted";
  const auto start = Splits(t.Newick());
  EXPECT_EQ(start, Splits(test::ReadFileBytes(corpus)));

  // Drag Taxon01 onto Taxon08's branch.
  QTest::mousePress(t.vp(), Qt::LeftButton, {}, t.BranchMiddle(t.Tip("Taxon01")));
  QTest::mouseMove(t.vp(), t.BranchMiddle(t.Tip("Taxon08")));
  QTest::mouseRelease(t.vp(), Qt::LeftButton, {}, t.BranchMiddle(t.Tip("Taxon08")));
  QCoreApplication::processEvents();
  const std::string dragged = t.Newick();
  // The closest ancestor the two names share is Taxon08's direct parent, so Taxon01 was placed
  // right beside Taxon08 and not somewhere higher up.
  EXPECT_EQ(t.b().FindMrcaOfNames("Taxon01", "Taxon08"), t.b().Node(t.Tip("Taxon08"))->anc->index);
  // The undo caption names the last edit. The states are refreshed by hand so that the text read
  // next is current.
  f->UpdateActionStates(true);
  EXPECT_EQ(f->Action("ActionUndo")->text(), "&Undo Move Node");
  EXPECT_EQ(Recovery(), dragged) << "drags reach the recovery file";

  // Add a taxon beside Taxon03, undo it; remove Taxon05 by its name and the Delete key, undo it.
  t.Click(t.BranchMiddle(t.Tip("Taxon03")));
  t.Button("ActionAddOTU");
  // An assertion rather than an expectation, since the next line uses the result as a node index
  // and 0 would mean that the tip was not added.
  ASSERT_GT(t.Tip("New Node 1"), 0);
  EXPECT_EQ(t.b().FindMrcaOfNames("Taxon03", "New Node 1"), t.b().Node(t.Tip("New Node 1"))->anc->index);
  EXPECT_EQ(Recovery(), t.Newick());
  // This undo goes through the shortcut and the one after the deletion through the toolbar button,
  // so both ways are covered.
  t.Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(t.Tip("New Node 1"), 0);
  EXPECT_EQ(Splits(t.Newick()), Splits(dragged));
  EXPECT_EQ(Recovery(), t.Newick()) << "undo reaches the recovery file";
  t.Click(t.NameAt(t.Tip("Taxon05")));
  ASSERT_TRUE(t.b().IsNameFocused());
  t.Key(Qt::Key_Delete);
  EXPECT_EQ(t.Tip("Taxon05"), 0);
  EXPECT_EQ(f->StatusPanel(1), "7 taxa");
  t.Button("ActionUndo");
  EXPECT_GT(t.Tip("Taxon05"), 0);
  EXPECT_EQ(Splits(t.Newick()), Splits(dragged));

  // Flip the cluster of Taxon06 and Taxon07: the order of the tips changes, not the tree.
  EXPECT_TRUE(t.b().isRooted) << "before flip";
  const int cluster = t.b().FindMrcaOfNames("Taxon06", "Taxon07");
  // Taken before the flip, because splits do not show the order of tips; only the changed height
  // proves that the flip did something.
  const int y6 = t.b().Node(t.Tip("Taxon06"))->y;
  t.Click(t.NodeAt(cluster));
  ASSERT_TRUE(t.b().NodeFocused);
  t.Button("ActionFlip");
  EXPECT_NE(t.b().Node(t.Tip("Taxon06"))->y, y6);
  EXPECT_EQ(Splits(t.Newick()), Splits(dragged));
  EXPECT_EQ(Recovery(), t.Newick());
  EXPECT_TRUE(t.b().isRooted) << "before root";
  // Root on Taxon02's branch.
  t.Click(t.BranchMiddle(t.Tip("Taxon02")));
  ASSERT_TRUE(t.b().BranchFocused);
  // A focused branch is known by the index of the node at its lower end, here the tip Taxon02.
  ASSERT_EQ(t.b().FocusIndex, t.Tip("Taxon02"));
  t.Button("ActionRoot");
  // Rooting on a branch puts the root inside it, so Taxon02 becomes a direct child of the root.
  // Which of the two sides it lands on does not matter.
  EXPECT_TRUE(t.b().Root->des1 == t.b().Node(t.Tip("Taxon02")) ||
              t.b().Root->des2 == t.b().Node(t.Tip("Taxon02")));
  EXPECT_EQ(Splits(t.Newick()), Splits(dragged));

  test::SaveScreenshot(f, "tree_topology_editor_edited");
  // Saved unrooted, answered Yes: the file holds the rooted tree.
  ASSERT_TRUE(t.b().isRooted);
  t.Button("ActionToggleRoot");
  ASSERT_FALSE(t.b().isRooted);
  const fs::path saved = test::MakeTempDir("save") / "edited.nwk";
  // Save first asks about the unrooted tree and then opens the file dialog, all inside the button
  // click, so both replies must be waiting. Yes roots the tree in the editor too, as the check
  // after the click shows.
  RecordingUI().QueueAnswer(mrYes);
  ChooseFile(saved.string());
  t.Button("ActionSave");
  EXPECT_TRUE(t.b().isRooted);
  const std::string text = test::ReadFileBytes(saved);
  TTreeList back;
  ASSERT_TRUE(back.ImportFromNewick(text, nullptr));
  EXPECT_TRUE(back.isRooted);
  EXPECT_EQ(Splits(text), Splits(dragged));
  // The peer reads the same file as the edited tree (tests/data/treeinput/make_fixture.sh).
  if (const char* keep = std::getenv("KEST_TREEINPUT_EXPORT_DIR"))
    test::WriteFileBytes(fs::path(keep) / "edited_saved.nwk", text);
  // Compared byte for byte, so a change to an edit above or to how Newick is written needs both
  // fixture files made anew. The export to KEST_TREEINPUT_EXPORT_DIR comes before this check, so
  // the new text is written out even when the comparison fails.
  EXPECT_EQ(text, test::ReadFileBytes(test::DataPath("treeinput/edited_saved.nwk")));
  const auto peer = test::ReadTabTable("treeinput/edited_saved.dendropy.txt");
  EXPECT_EQ(peer.at("root_children"), "2") << "written rooted";
  EXPECT_EQ(peer.at("taxa"), "8");
  // Builds the text form used in the peer table: names joined by commas, sides by bars. The sides
  // {A,B} and {C,D} give "A,B|C,D". The order is that of the containers, and the table has to
  // follow it.
  std::string ours;
  for (const auto& side : Splits(dragged)) {
    std::string one;
    for (const std::string& n : side) one += (one.empty() ? "" : ",") + n;
    ours += (ours.empty() ? "" : "|") + one;
  }
  EXPECT_EQ(peer.at("splits"), ours);

  // Done: the entry is the file's name, marked edited; the recovery file goes with the window.
  QPointer<TTreeInputForm> alive(f);
  // The save went through a file dialog, so the editor is made active again; otherwise Ctrl+Q
  // would not reach it.
  f->activateWindow();
  QApplication::setActiveWindow(f);
  QTest::keyClick(f, Qt::Key_Q, Qt::ControlModifier);
  WaitUntilGone(alive);
  EXPECT_TRUE(alive.isNull());
  // An export still running could write the file again after the window is gone, so it has to
  // finish before the file's absence means anything.
  WaitForNewickExports();
  EXPECT_FALSE(fs::exists(RecoveryFilePath()));
  TRecentTrees recent;
  recent.LoadFromFile(GetPrivateFilePath("Private/Ini/TreeEditorMruFiles.txt"));
  ASSERT_EQ(recent.Entries.size(), 1u);
  EXPECT_EQ(recent.Entries[0].Name, corpus + " (edited)");

  // The same file finished twice unchanged: numbered, as the edited entry holds the plain name.
  for (const char* want : {"::1", "::2"}) {
    TTreeInputForm* g = OpenEditorOn(corpus);
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(g->RecentTreesBtn()->isEnabled());
    QPointer<TTreeInputForm> open(g);
    g->Action("DoneEditingAction")->trigger();
    WaitUntilGone(open);
    recent.LoadFromFile(GetPrivateFilePath("Private/Ini/TreeEditorMruFiles.txt"));
    // New entries go to the end of the list, so the last one belongs to the window just closed.
    EXPECT_EQ(recent.Entries.back().Name, corpus + want);
  }
  // One edited entry and two numbered ones. The same object was loaded three times, with 1, 2 and
  // 3 entries, so loading replaces what it held: appending would have given 6.
  ASSERT_EQ(recent.Entries.size(), 3u);

  // A recent entry reopens its tree; the edited one has Taxon01 beside Taxon08.
  TTreeInputForm* g = OpenEditorOn(test::DataPath("treeinput/guide.nwk").string());
  ASSERT_NE(g, nullptr);
  QAction* entry = nullptr;
  for (QAction* a : g->RecentMenu()->actions())
    if (a->text().toStdString() == corpus + " (edited)") entry = a;
  ASSERT_NE(entry, nullptr);
  entry->trigger();
  EXPECT_EQ(g->GetNoOfOTUs(), 8);
  EXPECT_EQ(Splits(g->Box().GetNewickTree()), Splits(dragged));
  EXPECT_EQ(g->Model().TreeTitle, corpus + " (edited)");
  g->close();
}

TEST_F(TreeInputForm, ARecoveryFileIsOfferedAtTheNextStart) {
  // Written before the action runs, because the file is looked for when the editor starts. The
  // tree has four taxa, which is the number expected in the tray caption below.
  test::WriteFileBytes(RecoveryFilePath(), "((A,B),(C,D));");
  RecordingUI().QueueAnswer(TTreeInputForm::mrRestore);
  Form->Action("EditTreeAction")->trigger();
  TTreeInputForm* f = nullptr;
  test::ProcessEventsUntil([&] {
    f = OpenEditor();
    return f && f->GetNoOfOTUs() > 0;
  });
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(Splits(f->Box().GetNewickTree()), Splits("((A,B),(C,D));"));
  EXPECT_EQ(f->GetTrayCaption(), "Tree Input Form (4)");
  // Find searches the editor's taxa.
  f->Action("ActionFind")->trigger();
  auto* find = f->findChild<TFindDlg*>();
  ASSERT_NE(find, nullptr);
  EXPECT_TRUE(find->isVisible());
  EXPECT_EQ(find->windowTitle(), "Find Taxon Name");
  // Of the four names A, B, C and D only one contains the letter, hence a single match.
  find->Search("C");
  EXPECT_EQ(find->MatchCount, 1);
  const auto log = RecordingUI().Log();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log[0].Text,
            "A previous tree editing session can be restored. Would you like to open that tree for editing?");
  EXPECT_EQ(log[0].ButtonCaptions, (std::vector<std::string>{"Restore Previous Session", "Skip"}));
  QPointer<TTreeInputForm> alive(f);
  f->Action("CancelAction")->trigger();
  WaitUntilGone(alive);
  EXPECT_FALSE(fs::exists(RecoveryFilePath())) << "closing deletes it";
}

TEST_F(TreeInputForm, NewTreesFromTheStartQuestion) {
  // From Scratch without data: two numbered taxa.
  RecordingUI().QueueAnswer(TTreeInputForm::mrFromScratch);
  Form->Action("EditTreeAction")->trigger();
  TTreeInputForm* f = nullptr;
  test::ProcessEventsUntil([&] {
    f = OpenEditor();
    return f && f->GetNoOfOTUs() > 0;
  });
  ASSERT_NE(f, nullptr);
  EXPECT_GT(f->Model().TipOfTreeName("Taxon 1"), 0);
  EXPECT_GT(f->Model().TipOfTreeName("Taxon 2"), 0);
  EXPECT_EQ(f->Model().TreeTitle, "Randomly Generated Tree");
  // New asks for the count; 0 asks again, 5 builds.
  RecordingUI().Clear();
  // The queued inputs are used in order: 0 is refused and the question comes again, then 5 is
  // accepted. The count of questions below must therefore be 2; with 1 the zero would have been
  // taken.
  RecordingUI().QueueInput("0");
  RecordingUI().QueueInput("5");
  f->Action("ActionNewTree")->trigger();
  EXPECT_EQ(f->GetNoOfOTUs(), 5);
  int asked = 0;
  for (const auto& s : RecordingUI().Log())
    if (s.Kind == "input") {
      ++asked;
      EXPECT_EQ(s.Text, "How many taxa would you like in this random tree? (max is 100,000)");
    }
  EXPECT_EQ(asked, 2);
  f->close();
}

// The steps share one window and its state: the resize must leave its mode before the wheel is
// tried, and the folder checks at the end rely on the file chosen when the editor was opened.
TEST_F(TreeInputForm, ManualResizeByDragTheWheelActivationHintsAndDialogFolders) {
  const std::string corpus = test::DataPath("treeinput/edit.nwk").string();
  TTreeInputForm* f = OpenEditorOn(corpus);
  ASSERT_NE(f, nullptr);
  f->resize(900, 640);
  QCoreApplication::processEvents();
  TTreeClicks t{*f};
  const std::string before = t.Newick();

  // Manual resize: the drag sets width and row height instead of moving a cluster, and ends the mode.
  t.Button("ActionResize");
  EXPECT_TRUE(f->IsManualResizeMode());
  EXPECT_TRUE(f->Action("ActionResize")->isChecked());
  EXPECT_EQ(t.vp()->cursor().shape(), Qt::SizeFDiagCursor);
  EXPECT_FALSE(t.b().EditEnabled) << "node dragging off";
  const int width = t.b().TreeWidth(), row = t.b().PixelsPerOTU();
  // The drag starts on Taxon01's branch on purpose. Outside resize mode the same press and move
  // would pick up that taxon, so the unchanged Newick text afterwards shows that the mode took the
  // mouse over.
  const QPoint from = t.BranchMiddle(t.Tip("Taxon01"));
  QTest::mousePress(t.vp(), Qt::LeftButton, {}, from);
  QTest::mouseMove(t.vp(), from + QPoint(60, 40));
  // The width follows the mouse pixel for pixel, 60 to the right being 60 wider, while the 40
  // pixels down raise the row height by only 4.
  EXPECT_EQ(t.b().TreeWidth(), width + 60);
  EXPECT_EQ(t.b().PixelsPerOTU(), row + 4) << "at most 4 a step";
  QTest::mouseRelease(t.vp(), Qt::LeftButton, {}, from + QPoint(60, 40));
  QCoreApplication::processEvents();
  EXPECT_FALSE(f->IsManualResizeMode());
  EXPECT_FALSE(f->Action("ActionResize")->isChecked());
  EXPECT_EQ(t.vp()->cursor().shape(), Qt::ArrowCursor);
  EXPECT_TRUE(t.b().EditEnabled);
  EXPECT_EQ(t.Newick(), before) << "no cluster moved";
  EXPECT_EQ(t.b().TreeWidth(), width + 60);

  // The wheel: 15 pixels a notch, rounded toward zero.
  t.b().SetPixelsPerOTU(300);
  // The new row height takes effect when the tree is laid out again, and the view is refreshed
  // after that. Eight rows of 300 pixels make about 2400, far more than the window shows, so there
  // is room to scroll both ways from 500.
  t.b().BuildTree();
  f->TreeView()->Refresh();
  struct TWheel {
    int delta, moved;
  };
  // A notch is a delta of 120. Half a notch would be 7.5 pixels and gives 7; a negative delta
  // scrolls down, so y grows.
  for (const TWheel& w : {TWheel{-120, 15}, TWheel{-240, 30}, TWheel{120, -15}, TWheel{-60, 7}}) {
    f->TreeView()->ScrollTo(0, 500);
    // Read back instead of assuming 500, so the check measures the movement of the wheel alone.
    const int y = f->TreeView()->ScrollBox().Y();
    QWheelEvent e(QPointF(20, 20), t.vp()->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, w.delta),
                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(t.vp(), &e);
    EXPECT_EQ(f->TreeView()->ScrollBox().Y() - y, w.moved) << w.delta;
    EXPECT_EQ(f->TreeView()->ScrollBox().X(), 0);
  }

  // Activation: the length switch's hint follows what is shown.
  t.b().SetShowBLen(true);
  // Activating the main window first makes the next line a real change of activation; an editor
  // that was already active would get no such event.
  QApplication::setActiveWindow(Form.get());
  QApplication::setActiveWindow(f);
  QCoreApplication::processEvents();
  EXPECT_EQ(f->Action("ActionBLenEditMode")->toolTip(), "Toggle editing of branch lengths");

  // The dialogs open where a file was last chosen, also in the next window.
  const fs::path saveDir = test::MakeTempDir("editor_save");
  QString openedIn, proposed;
  // Records the folder and rejects, so the dialog is looked at without loading another tree. The
  // variables are captured by reference and must live until the dialog has ended.
  test::WhenModal<QFileDialog>([&](QFileDialog* d) {
    openedIn = d->directory().absolutePath();
    d->reject();
  });
  f->Action("ActionUpload")->trigger();
  // Nothing was chosen in this window's own dialogs yet: the folder is that of the file picked in
  // OpenEditorOn.
  EXPECT_EQ(openedIn.toStdString(), fs::path(corpus).parent_path().string());
  ChooseFile((saveDir / "first.nwk").string());
  f->Action("ActionSave")->trigger();
  ASSERT_TRUE(fs::exists(saveDir / "first.nwk"));
  test::WhenModal<QFileDialog>([&](QFileDialog* d) {
    openedIn = d->directory().absolutePath();
    proposed = d->selectedFiles().value(0);
    d->reject();
  });
  f->Action("ActionSave")->trigger();
  EXPECT_EQ(openedIn.toStdString(), saveDir.string());
  EXPECT_EQ(proposed.toStdString(), (saveDir / "first.nwk").string());
  QPointer<TTreeInputForm> alive(f);
  f->Action("DoneEditingAction")->trigger();
  WaitUntilGone(alive);

  // The second window starts from scratch, without a file dialog, so the folders it shows can only
  // have been remembered from the first one.
  RecordingUI().QueueAnswer(TTreeInputForm::mrFromScratch);
  Form->Action("EditTreeAction")->trigger();
  TTreeInputForm* g = nullptr;
  test::ProcessEventsUntil([&] {
    g = OpenEditor();
    return g && g->GetNoOfOTUs() > 0;
  });
  ASSERT_NE(g, nullptr);
  for (const char* action : {"ActionUpload", "ActionSave"}) {
    // Emptied on each round; otherwise a dialog that did not open would leave the previous folder
    // here to be compared.
    openedIn.clear();
    test::WhenModal<QFileDialog>([&](QFileDialog* d) {
      openedIn = d->directory().absolutePath();
      d->reject();
    });
    g->Action(action)->trigger();
    // Opening and saving remember separate folders: the save into saveDir did not move the folder
    // of the open dialog.
    EXPECT_EQ(openedIn.toStdString(), std::string(action) == "ActionSave"
                                          ? saveDir.string()
                                          : fs::path(corpus).parent_path().string())
        << action;
  }
  g->close();
}

// The tree file opens from a queued call after the window shows, and its names are mapped while the progress
// bar lets events through.
bool StartDone(TTreeInputForm* f) {
  return f->StartDone();
}

// Cancels a dialog at the end of a scope its test leaves early (a failed check) before ending it itself.
struct TCancelAtEnd {
  // A failed ASSERT inside a callback only returns from the callback, and the dialog would stay
  // open with the test blocked in the editor call. Set Ended just before the step that closes the
  // dialog, so that Cancel is not triggered on it as well.
  TTreeInputForm* Form;
  bool Ended = false;
  ~TCancelAtEnd() {
    if (!Ended) Form->Action("CancelAction")->trigger();
  }
};

TEST_F(TreeInputForm, UserTreeDialogMapsChecksFiltersAndRefuses) {
  InstallTreeInputForm();
  // Setting an editor returns the one installed before, so this line and the next read the
  // installed editor and put it straight back.
  const TUserTreeEditor editor = SetUserTreeEditor(nullptr);
  SetUserTreeEditor(editor);
  ASSERT_TRUE(editor);
  TUserTreeEditRequest request;
  for (const char* n :
       {"Homo_sapiens", "Pan_troglodytes", "Gorilla_gorilla", "Pongo_abelii", "Hylobates-lar"})
    request.TaxonNames.Add(n);
  request.TreeFile = test::DataPath("treeinput/guide.nwk").string();
  const auto want = test::ReadTabTable("treeinput/guide_map.txt");
  // The checks sit in a callback, and one that did not run would report no failure. This flag
  // proves that it ran.
  bool drove = false;
  // Registered first, because the editor call further down blocks until the dialog ends. The
  // callback may capture locals by reference, since it runs during that call.
  test::WhenModal<TTreeInputForm>(
      StartDone,
      [&](TTreeInputForm* f) {
        drove = true;
        // A failed check below must still end the dialog, or the test waits for it in vain.
        TCancelAtEnd cancelAtEnd{f};
        ASSERT_TRUE(f->StartDone());
        f->resize(1000, 620);
        QCoreApplication::processEvents();
        EXPECT_TRUE(f->windowTitle().endsWith(": Tree Input Dialog"));
        EXPECT_EQ(f->StatusPanel(0), "Mapping taxa names");
        QApplication::setActiveWindow(f);
        QCoreApplication::processEvents();
        EXPECT_EQ(f->Action("ActionBLenEditMode")->toolTip(), "Toggle display of branch lengths");
        QTreeWidget* list = f->NameMapListView();
        ASSERT_EQ(list->topLevelItemCount(), 5);
        for (int i = 0; i < list->topLevelItemCount(); ++i)
          EXPECT_EQ(list->topLevelItem(i)->text(1).toStdString(),
                    want.at(list->topLevelItem(i)->text(0).toStdString()));
        test::SaveScreenshot(f, "tree_input_dialog_mapped");

        // Pongo's second column opens the check list; gorilla-gorilla is another row's (grayed).
        const auto clickColumn2 = [&](int row) {
          // The x lies 20 pixels past the first column, so it falls in the second one as long as
          // the list is not scrolled sideways.
          const QRect r = list->visualItemRect(list->topLevelItem(row));
          QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                            QPoint(list->columnWidth(0) + 20, r.center().y()));
          QCoreApplication::processEvents();
        };
        clickColumn2(3);
        QListWidget* checks = f->TreeToActiveMatchLbx();
        ASSERT_TRUE(checks->isVisible());
        std::vector<Qt::CheckState> before;
        // The states are kept for a comparison after the refused click; a partial check marks a
        // tree name that another row holds.
        for (int i = 0; i < checks->count(); ++i) before.push_back(checks->item(i)->checkState());
        QListWidgetItem* gorilla = checks->findItems("gorilla-gorilla", Qt::MatchExactly).value(0);
        ASSERT_NE(gorilla, nullptr);
        EXPECT_EQ(gorilla->checkState(), Qt::PartiallyChecked);
        test::SaveScreenshot(f, "tree_input_dialog_checklist");
        // Taking it asks; No leaves the list as it was.
        RecordingUI().QueueAnswer(mrNo);
        // Aims at the check box, not at the text: half the style's indicator width plus 3 from the
        // left edge. An indicator of 16 pixels is hit at 11.
        const QRect gr = checks->visualItemRect(gorilla);
        QTest::mouseClick(checks->viewport(), Qt::LeftButton, {},
                          QPoint(gr.left() + checks->style()->pixelMetric(QStyle::PM_IndicatorWidth) / 2 + 3,
                                 gr.center().y()));
        QCoreApplication::processEvents();
        ASSERT_FALSE(RecordingUI().Log().empty());
        EXPECT_EQ(
            RecordingUI().Log().back().Text,
            "This tree name is already associated with another Kest name, would you like to change the name "
            "association?");
        std::vector<Qt::CheckState> after;
        for (int i = 0; i < checks->count(); ++i) after.push_back(checks->item(i)->checkState());
        EXPECT_EQ(after, before);
        EXPECT_EQ(f->Model().Rows[2].Value, "gorilla-gorilla");
        // Macaca is free: Pongo takes it without a question.
        QListWidgetItem* macaca = checks->findItems("Macaca mulatta", Qt::MatchExactly).value(0);
        ASSERT_NE(macaca, nullptr);
        // The size of the log stands for the number of messages so far; if it is the same after
        // the click, no question was asked.
        const size_t shown = RecordingUI().Log().size();
        const QRect mr = checks->visualItemRect(macaca);
        QTest::mouseClick(checks->viewport(), Qt::LeftButton, {},
                          QPoint(mr.left() + checks->style()->pixelMetric(QStyle::PM_IndicatorWidth) / 2 + 3,
                                 mr.center().y()));
        QCoreApplication::processEvents();
        EXPECT_EQ(RecordingUI().Log().size(), shown);
        EXPECT_EQ(list->topLevelItem(3)->text(1), "Macaca mulatta");
        // The pair is kept on the tree side too: the tip carries the data name, while the list row
        // shows the tree name.
        EXPECT_EQ(f->Box().Node(f->Model().TipOfTreeName("Macaca mulatta"))->mappedName, "Pongo_abelii");

        // Only unmapped rows: none is left; unmapping Homo brings its row back.
        test::ClickMark(f->OnlyUnMappedChk());
        EXPECT_EQ(list->topLevelItemCount(), 0);
        // This changes the model behind the window's back, so the list must be refreshed by hand.
        // The call takes the tree's name, while the row that returns is labelled with the data's
        // name.
        f->Model().UnmapTreeName("homo sapiens");
        f->RefreshNameMapView();
        ASSERT_EQ(list->topLevelItemCount(), 1);
        EXPECT_EQ(list->topLevelItem(0)->text(0), "Homo_sapiens");
        test::ClickMark(f->OnlyUnMappedChk());
        EXPECT_EQ(list->topLevelItemCount(), 5);
        EXPECT_EQ(list->topLevelItem(0)->text(0), "Homo_sapiens") << "data order";

        // OK with one name unmapped asks; Yes ends the dialog with it left out.
        RecordingUI().QueueAnswer(mrYes);
        // Set before the click, since OK closes the dialog and the guard must then leave it alone.
        cancelAtEnd.Ended = true;
        QTest::mouseClick(f->OKButton(), Qt::LeftButton);
      },
      60000);
  const TUserTreeEditResult r = editor(request);
  EXPECT_TRUE(drove);
  ASSERT_TRUE(r.Accepted);
  EXPECT_EQ(r.RemovedTaxa, (std::vector<std::string>{"Homo_sapiens"}));
  // Homo_sapiens was unmapped, so the accepted tree holds the other four data names; tips without
  // a data name are not part of it.
  EXPECT_EQ(Splits(r.Newick),
            Splits("(('Pan_troglodytes',('Gorilla_gorilla','Pongo_abelii')),'Hylobates-lar');"));
  EXPECT_EQ(test::ReadFileBytes(r.SavedTreeFile), r.Newick + "\n");
  EXPECT_EQ(RecordingUI().Log().back().Text,
            "1 name in the active data is not included in the tree. Continue without using sequence data for "
            "that name?");
}

// A data name dragged from the map list onto a tip's name maps it there. The offscreen platform cancels
// every drag at once, so this runs the drag in a child process on the minimal platform, whose drag follows
// the mouse (the child must not share the window fixture's private files with a live fixture here).
TEST(TreeInputFormDrag, ADataNameDraggedOntoATipNameMapsIt) {
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("minimal:enable_fonts"));
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=TreeInputForm.DragOnTheMinimalPlatform")});
  // Longer than the 90 seconds the child allows for its dialog, so the child can report its own
  // failure before the parent gives up.
  ASSERT_TRUE(child.waitForFinished(120000));
  const std::string out = child.readAll().toStdString();
  EXPECT_EQ(child.exitCode(), 0) << out;
  // The exit code is not enough: a filter that matches no test and a skipped test both end with 0.
  // The output must show one test passed and no skip.
  EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
  EXPECT_EQ(out.find("SKIPPED"), std::string::npos) << out;
}

TEST_F(TreeInputForm, DragOnTheMinimalPlatform) {
  if (QGuiApplication::platformName() != QLatin1String("minimal"))
    GTEST_SKIP() << "run by TreeInputFormDrag.ADataNameDraggedOntoATipNameMapsIt in a child process";
  InstallTreeInputForm();
  const TUserTreeEditor editor = SetUserTreeEditor(nullptr);
  SetUserTreeEditor(editor);
  ASSERT_TRUE(editor);
  TUserTreeEditRequest request;
  for (const char* n :
       {"Homo_sapiens", "Pan_troglodytes", "Gorilla_gorilla", "Pongo_abelii", "Hylobates-lar"})
    request.TaxonNames.Add(n);
  request.TreeFile = test::DataPath("treeinput/guide.nwk").string();
  // Results are copied into these locals while the dialog is open, because its widgets are out of
  // reach once the editor call returns.
  bool dropped = false;
  std::string mappedTo, row3;
  // A child process on a busy machine can take long to open the tree.
  test::WhenModal<TTreeInputForm>(
      StartDone,
      [&](TTreeInputForm* f) {
        // A failed check below must still end the dialog, or the parent waits for this process in vain.
        TCancelAtEnd closeAtEnd{f};
        ASSERT_TRUE(f->StartDone());
        f->resize(1000, 620);
        QCoreApplication::processEvents();
        QTreeWidget* list = f->NameMapListView();
        ASSERT_EQ(list->topLevelItemCount(), 5);
        TTreeClicks t{*f};
        const int tip = f->Model().TipOfTreeName("Macaca mulatta");
        ASSERT_GT(tip, 0);
        const QPoint target = t.NameAt(tip);
        const QRect r = list->visualItemRect(list->topLevelItem(3));
        const QPoint from(20, r.center().y());
        // Inside the drag's own event loop: over the tip's name, then let go. Only once the drag runs: a
        // release before it starts (a slow machine) would leave the drag waiting for one for ever.
        auto* poll = new QTimer(f);
        // The drag blocks in its own event loop, so the rest of the mouse path has to come from a
        // timer firing inside it. The list is the drag's parent, which is why finding a QDrag
        // there means that it has begun. The timer is stopped first, so a further tick cannot
        // repeat the drop.
        QObject::connect(poll, &QTimer::timeout, f, [&, target, poll] {
          if (!list->findChild<QDrag*>()) return;
          poll->stop();
          QTest::mouseMove(t.vp(), target - QPoint(12, 0));
          QTest::mouseMove(t.vp(), target);
          QTest::mouseRelease(t.vp(), Qt::LeftButton, {}, target);
          dropped = true;
        });
        // Started before the mouse is pressed: the move that begins the drag does not return until
        // the drag is over.
        poll->start(50);
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, from);
        // Both moves go past the start distance, by 8 and by 16 pixels; a shorter one would still
        // count as a click.
        QTest::mouseMove(list->viewport(), from + QPoint(QApplication::startDragDistance() + 8, 0));
        QTest::mouseMove(list->viewport(), from + QPoint(QApplication::startDragDistance() + 16, 4));
        test::ProcessEventsUntil([&] { return dropped; }, 5000);
        QCoreApplication::processEvents();
        mappedTo = f->Box().Node(tip)->mappedName;
        row3 = list->topLevelItem(3)->text(1).toStdString();
        RecordingUI().QueueAnswer(mrYes);
        closeAtEnd.Ended = true;
        QTest::mouseClick(f->OKButton(), Qt::LeftButton);
      },
      90000);
  const TUserTreeEditResult result = editor(request);
  EXPECT_TRUE(dropped);
  EXPECT_EQ(mappedTo, "Pongo_abelii") << "the dragged data name";
  EXPECT_EQ(row3, "Macaca mulatta") << "the list shows the new pair";
  EXPECT_TRUE(result.Accepted);
}

TEST_F(TreeInputForm, UserTreeDialogRefusesTooFewNamesAndStopsOnDuplicates) {
  InstallTreeInputForm();
  const TUserTreeEditor editor = SetUserTreeEditor(nullptr);
  SetUserTreeEditor(editor);
  TUserTreeEditRequest request;
  for (const char* n : {"Alpha", "Beta", "Gamma"}) request.TaxonNames.Add(n);
  request.TreeFile = test::DataPath("treeinput/guide.nwk").string();
  test::WhenModal<TTreeInputForm>([&](TTreeInputForm* f) {
    // None of the three names is meant to match the guide tree, so OK is refused and the dialog
    // stays open. The Cancel at the end of the callback is needed for the editor call to return.
    QTest::mouseClick(f->OKButton(), Qt::LeftButton);
    EXPECT_EQ(RecordingUI().LastText(), "At least 2 names must be resolved in the tree to continue");
    EXPECT_TRUE(f->isVisible());
    f->Action("CancelAction")->trigger();
  });
  EXPECT_FALSE(editor(request).Accepted);

  TUserTreeEditRequest twice;
  // The first two spellings count as one name, since case and the underscore are ignored. The
  // message gives the later spelling.
  for (const char* n : {"Homo_sapiens", "HOMO SAPIENS", "Pan_troglodytes"}) twice.TaxonNames.Add(n);
  twice.TreeFile = request.TreeFile;
  RecordingUI().Clear();
  test::WhenModal<TTreeInputForm>([&](TTreeInputForm* f) { f->Action("CancelAction")->trigger(); });
  EXPECT_FALSE(editor(twice).Accepted);
  bool duplicate = false;
  for (const auto& s : RecordingUI().Log()) duplicate |= s.Text == "Duplicate names found: HOMO SAPIENS";
  EXPECT_TRUE(duplicate);
}

TEST_F(TreeInputForm, DeveloperHistoryRestoresTheTreeBeforeAnEdit) {
  const bool was = IsDeveloper();
  SetIsDeveloper(true);
  TTreeInputForm* f = OpenEditorOn(test::DataPath("treeinput/edit.nwk").string());
  // The flag is only needed while the window is built. It is put back before the first assertion,
  // so a failed one cannot leave it on for other tests.
  SetIsDeveloper(was);
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->Action("ActionToggleHistory")->isVisible());
  TTreeClicks t{*f};
  const std::string before = t.Newick();
  t.Click(t.NodeAt(t.b().FindMrcaOfNames("Taxon06", "Taxon07")));
  t.Button("ActionFlip");
  t.Click(t.BranchMiddle(t.Tip("Taxon03")));
  t.Button("ActionAddOTU");
  QListWidget* h = f->EditHistory();
  // The oldest edit comes first: item 0 is the flip and item 1 the added taxon.
  ASSERT_EQ(h->count(), 2);
  EXPECT_TRUE(h->item(0)->text().startsWith("A node was flipped at "));
  EXPECT_TRUE(h->item(1)->text().startsWith("A taxon was added at "));
  t.Button("ActionToggleHistory");
  ASSERT_TRUE(h->isVisible());
  const QRect r = h->visualItemRect(h->item(0));
  QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, r.center());
  // Restoring item 0 goes back to the tree before the flip, which also drops the later addition.
  // That leaves 8 taxa and an empty history.
  QTest::mouseDClick(h->viewport(), Qt::LeftButton, {}, r.center());
  QCoreApplication::processEvents();
  EXPECT_EQ(h->count(), 0);
  EXPECT_EQ(f->GetNoOfOTUs(), 8);
  EXPECT_EQ(Splits(t.Newick()), Splits(before));
  // The splits are the same with and without the flip, so the order of the two tips is checked by
  // their heights.
  EXPECT_LT(t.b().Node(t.Tip("Taxon06"))->y, t.b().Node(t.Tip("Taxon07"))->y) << "the flip is gone";
  f->close();
}

TEST_F(TreeInputForm, UserTreeSaveWritesDataNamesAndAnOriginalNamesCopy) {
  InstallTreeInputForm();
  const TUserTreeEditor editor = SetUserTreeEditor(nullptr);
  SetUserTreeEditor(editor);
  TUserTreeEditRequest request;
  for (const char* n :
       {"Homo_sapiens", "Pan_troglodytes", "Gorilla_gorilla", "Pongo_abelii", "Hylobates-lar"})
    request.TaxonNames.Add(n);
  request.TreeFile = test::DataPath("treeinput/guide.nwk").string();
  const fs::path dir = test::MakeTempDir("usersave");
  // Takes the first "_orig" name, so the proposal has to move on to "mapped_orig-0.nwk". The last
  // check makes sure that this file was left as it was.
  test::WriteFileBytes(dir / "mapped_orig.nwk", "taken");
  test::WhenModal<TTreeInputForm>(
      StartDone,
      [&](TTreeInputForm* f) {
        ASSERT_TRUE(f->StartDone());
        // Six tips against five data names, so one tip has no partner and is written as
        // "<unmapped>".
        ASSERT_EQ(f->GetNoOfOTUs(), 6);
        // Unrooted, answered No: the question comes first, the file stays unrooted.
        RecordingUI().QueueAnswer(mrNo);
        RecordingUI().QueueAnswer(mrYes);
        // The second dialog proposes the next free "_orig" name; it is taken as proposed.
        std::string proposed;
        // The first dialog is accepted directly, inside its own handler. Its exec returns only
        // after the handler is finished, so the handler for the second dialog is registered before
        // that dialog can open.
        test::WhenModal<QFileDialog>([&](QFileDialog* d) {
          d->selectFile(QString::fromStdString((dir / "mapped.nwk").string()));
          QMetaObject::invokeMethod(d, "accept", Qt::DirectConnection);
          test::WhenModal<QFileDialog>([&](QFileDialog* second) {
            proposed = second->selectedFiles().value(0).toStdString();
            QMetaObject::invokeMethod(second, "accept", Qt::QueuedConnection);
          });
        });
        // Returns after both dialogs are done, so proposed is filled in by the next line and the
        // references captured by the handlers are still valid.
        f->Action("ActionSave")->trigger();
        EXPECT_EQ(fs::path(proposed).filename(), "mapped_orig-0.nwk");
        f->Action("CancelAction")->trigger();
      },
      30000);
  // The dialog was cancelled, so the analysis gets no tree, yet the two files saved from it stay
  // and are read below.
  EXPECT_FALSE(editor(request).Accepted);
  const std::string mapped = test::ReadFileBytes(dir / "mapped.nwk");
  EXPECT_NE(mapped.find("Homo_sapiens"), std::string::npos) << mapped;
  EXPECT_NE(mapped.find("<unmapped>"), std::string::npos) << "every tip is written, by its shown name";
  TTreeList back;
  ASSERT_TRUE(back.ImportFromNewick(mapped, nullptr));
  EXPECT_FALSE(back.isRooted);
  const std::string orig = test::ReadFileBytes(dir / "mapped_orig-0.nwk");
  EXPECT_NE(orig.find("homo_sapiens"), std::string::npos) << "tree names: " << orig;
  EXPECT_EQ(test::ReadFileBytes(dir / "mapped_orig.nwk"), "taken");
}

}  // namespace
}  // namespace kest
