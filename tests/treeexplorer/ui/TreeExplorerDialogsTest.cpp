// The group-name, cut-off and font dialogs of the tree explorer and its event navigator, driven with
// clicks and keys.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>

#include "core/HelpBrowser.h"
#include "support/ModalDriver.h"
#include "support/TestSupport.h"
#include "treedraw/TreeDrawTestUtil.h"
#include "treeexplorer/ui/GroupNamesEditor.h"
#include "treeexplorer/ui/JumpToGeneDupForm.h"
#include "treeexplorer/ui/KestFontNameDialog.h"
#include "treeexplorer/ui/TreeCutoffForm.h"

namespace kest {
namespace {

// The dialog is used in the explorer's order: the known group names first, then the taxon with its
// current group, then the chosen name is read back. One instance serves all the steps, so each
// also checks that nothing is left over from the previous one.
TEST(TreeExplorerDialogs, GroupNameForATaxon) {
  TGroupNamesEditor dlg;
  EXPECT_TRUE(dlg.windowTitle().endsWith(": Group Names Editor"));
  dlg.SetGroupNames({"Primates", "Rodents"});
  dlg.SetTaxonAndGroup("Homo sapiens", "Primates");
  EXPECT_EQ(dlg.GroupEditLabel->text(), "Group Name for Homo sapiens");
  EXPECT_EQ(dlg.GroupEdit->text(), "Primates");
  // The whole name is selected, so typing replaces the old group instead of adding to it.
  EXPECT_EQ(dlg.GroupEdit->selectedText(), "Primates");
  dlg.show();
  QApplication::processEvents();
  // Item rectangles are reliable only after the dialog is shown and laid out, hence the show and
  // the event pass before.
  const QRect rodents = dlg.NamesListBox->visualItemRect(dlg.NamesListBox->item(1));
  QTest::mouseClick(dlg.NamesListBox->viewport(), Qt::LeftButton, {}, rodents.center());
  QTest::mouseDClick(dlg.NamesListBox->viewport(), Qt::LeftButton, {}, rodents.center());
  EXPECT_EQ(dlg.GetGroupName(), "Rodents");
  dlg.hide();
  // Cancel ends the dialog without OK, so the explorer applies nothing.
  test::WhenModal<TGroupNamesEditor>([](TGroupNamesEditor* d) { QTest::keyClick(d, Qt::Key_Escape); });
  // exec() blocks until the dialog ends, so the key press has to be scheduled before the call. The
  // same holds for the accepted run below.
  EXPECT_EQ(dlg.exec(), QDialog::Rejected);
  test::WhenModal<TGroupNamesEditor>([](TGroupNamesEditor* d) {
    d->GroupEdit->selectAll();
    QTest::keyClicks(d->GroupEdit, "Hominidae");
    // Ctrl+S accepts the dialog from the keyboard, without a click on OK.
    QTest::keyClick(d, Qt::Key_S, Qt::ControlModifier);
  });
  EXPECT_EQ(dlg.exec(), QDialog::Accepted);
  EXPECT_EQ(dlg.GetGroupName(), "Hominidae");
  // An empty group list: nothing listed, a new name still accepted.
  dlg.SetGroupNames({});
  EXPECT_EQ(dlg.NamesListBox->count(), 0);
  dlg.SetTaxonAndGroup("Mus musculus", "");
  QTest::keyClicks(dlg.GroupEdit, "Muridae");
  EXPECT_EQ(dlg.GetGroupName(), "Muridae");
}

TEST(TreeExplorerDialogs, CutoffsAndHelp) {
  std::vector<std::string> opened;
  // Replaces the real browser by a recorder, so the click on Help opens nothing and leaves the
  // requested path in the vector.
  const THelpBrowserOpener previous =
      SetHelpBrowserOpener([&](const std::string& p) { opened.push_back(p); });
  TTreeCutoffForm dlg;
  EXPECT_TRUE(dlg.windowTitle().endsWith(": Tree Cutoff Options"));
  for (QSpinBox* s : {dlg.CondensedSEdit, dlg.ConsensusSEdit}) {
    EXPECT_EQ(s->value(), 50);
    s->selectAll();
    QTest::keyClicks(s, "150");
    // The checks are bounds and not exact values, because a spin box rejects a key that would
    // leave its range. Typing 150 into a box limited to 100 can stop at 15, and the minus of -5
    // can be refused so that 5 remains.
    EXPECT_LE(s->value(), 100);
    s->selectAll();
    QTest::keyClicks(s, "-5");
    EXPECT_GE(s->value(), 0);
  }
  dlg.show();
  QApplication::processEvents();
  // An action has no area of its own to click, so the button the toolbar made for it is used.
  QTest::mouseClick(dlg.ToolBar1->widgetForAction(dlg.HelpAction), Qt::LeftButton);
  // Restored before the ASSERT below, whose early return would otherwise leave the global opener
  // with a reference to the dead vector.
  SetHelpBrowserOpener(previous);
  ASSERT_EQ(opened.size(), 1u);
  const std::string topic = "Options_dialog_box_in_Tree_Explorer.htm";
  // Only the end of the path is compared, as the folder in front of the topic depends on where the
  // help files lie.
  EXPECT_EQ(opened[0].substr(opened[0].size() - topic.size()), topic) << opened[0];
  EXPECT_EQ(dlg.ButtonsPanel->height(), 50);
  EXPECT_EQ(dlg.ToolBar1->actions(), (QList<QAction*>{dlg.HelpAction, dlg.CancelAction, dlg.OkAction}));
}

// The first family of the sorted list that starts with the prefix, letter case ignored.
QString FirstWithPrefix(const QString& prefix) {
  // Sorting here without regard to case gives the test its own expectation of which family comes
  // first, independent of the dialog's list. An empty result means that no installed family has
  // the prefix.
  QStringList families = QFontDatabase::families();
  std::sort(families.begin(), families.end(), [](const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
  });
  for (const QString& f : families)
    if (f.startsWith(prefix, Qt::CaseInsensitive)) return f;
  return {};
}

TEST(TreeExplorerDialogs, FontSearchSelectsTheFirstFamilyWithThePrefix) {
  TKestFontNameDialog dlg;
  test::TFixedControl tree;
  tree.c.OTUFont.Name = "No Such Font Family";
  dlg.SetTreeBox(&tree.c);
  dlg.InitializeDialog();
  EXPECT_EQ(dlg.GetSelectedFontName(), "") << "a font not installed selects nothing";
  ASSERT_GT(dlg.FontsListBox->count(), 1);
  // The prefixes mix lower case, a space and upper case, so they also check that the search
  // ignores case and accepts names of several words.
  for (const char* prefix : {"ar", "dejavu s", "LIB"}) {
    dlg.SearchEdit->clear();
    const std::string before = dlg.GetSelectedFontName();
    QTest::keyClicks(dlg.SearchEdit, prefix);
    const QString expected = FirstWithPrefix(prefix);
    // The installed fonts differ between machines, so a prefix without a family is skipped and not
    // counted as a failure.
    if (expected.isEmpty()) continue;  // no family of that prefix installed here
    EXPECT_EQ(dlg.GetSelectedFontName(), expected.toStdString()) << prefix;
    EXPECT_EQ(dlg.PreviewPanel->font().family(), expected);
  }
  dlg.SearchEdit->clear();
  // An empty search matches every family, so the selection returns to the top of the list.
  EXPECT_EQ(dlg.FontsListBox->currentRow(), 0);
  // Choosing in the list writes the name into the search box and keeps the choice.
  const int last = dlg.FontsListBox->count() - 1;
  dlg.show();
  QApplication::processEvents();
  // The last row may lie below the visible part of the list. Without the scroll its rectangle
  // would be outside the viewport and the click would miss it.
  dlg.FontsListBox->scrollToItem(dlg.FontsListBox->item(last));
  QTest::mouseClick(dlg.FontsListBox->viewport(), Qt::LeftButton, {},
                    dlg.FontsListBox->visualItemRect(dlg.FontsListBox->item(last)).center());
  EXPECT_EQ(dlg.SearchEdit->text(), dlg.FontsListBox->item(last)->text());
  EXPECT_EQ(dlg.FontsListBox->currentRow(), last);
  EXPECT_EQ(dlg.PreviewPanel->text(), "AaBbYyZz 0123456789");
  // Row 1 is neither the current choice at the end of the list nor the default at the top,
  // provided there are more than two fonts, so finding it selected shows that the dialog read the
  // tree's font again.
  tree.c.OTUFont.Name = dlg.FontsListBox->item(1)->text().toStdString();
  dlg.SetTreeBox(&tree.c);
  EXPECT_EQ(dlg.GetSelectedFontName(), tree.c.OTUFont.Name);
  QTest::mouseClick(dlg.OverwriteGroupFontsCheckbox, Qt::LeftButton);
  EXPECT_TRUE(dlg.OverwriteGroupFonts());
  EXPECT_FALSE(dlg.OverwriteNodeFonts());
}

// Six taxa, internal nodes 7 to 11: duplications at 7, 9 and 10, speciation at 8.
class EventNavigator : public ::testing::Test {
 protected:
  // The events are marked before the form receives the tree, so its counts are right from the
  // first showing. A test that wants other events changes the nodes before it calls show().
  EventNavigator() : form(nullptr) {
    test::RecordingUI().Clear();
    tree.Load(test::Caterpillar(6, 1.0), true);
    for (int i : {7, 9, 10}) tree.c.Node(i)->isGeneDup = true;
    tree.c.Node(8)->isSpeciation = true;
    form.TreeBox = &tree.c;
  }
  // Declared before the form because members are destroyed in reverse order: the form holds a
  // pointer into the tree and must go first.
  test::TFixedControl tree;
  TJumpToGeneDupForm form;
};

TEST_F(EventNavigator, WrapsFromTheThirdDuplicationToTheFirst) {
  std::vector<int> jumps;
  form.OnJump = [&](int node) { jumps.push_back(node); };
  // Node 9 is the second of the duplications 7, 9 and 10, so the navigator has to open at position
  // 2 without a step having been made.
  tree.c.FocusOnNode(9);
  form.show();
  QApplication::processEvents();
  EXPECT_EQ(form.GeneDupCountLbl->text(), "3");
  EXPECT_EQ(form.GeneDupCurrentLbl->text(), "2");
  EXPECT_EQ(form.StatusBar1->currentMessage(), "Focused on gene duplication event");
  EXPECT_EQ(form.SpeciationsCurrentLbl->text(), "-");
  // F3 goes from node 9 to 10, position 3. The next press finds no later duplication and wraps to
  // node 7, position 1, so the handler receives 10 and then 7.
  QTest::keyClick(&form, Qt::Key_F3);
  EXPECT_EQ(form.GeneDupCurrentLbl->text(), "3");
  QTest::keyClick(&form, Qt::Key_F3);
  EXPECT_EQ(form.GeneDupCurrentLbl->text(), "1");
  EXPECT_EQ(jumps, (std::vector<int>{10, 7}));
  // F5 steps through speciations and lands on node 8, the only one. The duplication label falls
  // back to a dash because the focused node is no longer a duplication.
  QTest::keyClick(&form, Qt::Key_F5);
  EXPECT_EQ(form.SpeciationsCurrentLbl->text(), "1");
  EXPECT_EQ(form.StatusBar1->currentMessage(), "Focused on speciation event");
  EXPECT_EQ(form.GeneDupCurrentLbl->text(), "-");
  // Shift reverses the direction. The search starts from the focused node 8, so the duplication
  // before it is 7, whatever position was shown last.
  QTest::keyClick(&form, Qt::Key_F3, Qt::ShiftModifier);
  EXPECT_EQ(tree.c.FocusIndex, 7);
  // Without a handler the steps still move the focus.
  form.OnJump = nullptr;
  QTest::keyClick(&form, Qt::Key_F3);
  // From node 7 the next duplication is 9, as node 8 is a speciation and is passed over.
  EXPECT_EQ(tree.c.FocusIndex, 9);
  EXPECT_TRUE(test::RecordingUI().Log().empty());
  form.CloseAction->trigger();
  EXPECT_FALSE(form.isVisible());
}

TEST_F(EventNavigator, TreesWithoutEvents) {
  // The fixture has already marked the nodes, so the marks are taken off again before the form is
  // shown.
  tree.c.Node(8)->isSpeciation = false;
  for (int i : {7, 9, 10}) tree.c.Node(i)->isGeneDup = false;
  form.show();
  QApplication::processEvents();
  EXPECT_EQ(form.SpeciationsCountLbl->text(), "-");
  // The two kinds of event behave differently when there are none: the speciation actions are
  // disabled, while the duplication keys still respond and show a message.
  EXPECT_FALSE(form.NextSpeciationAction->isEnabled());
  EXPECT_FALSE(form.PrevSpeciationAction->isEnabled());
  // A text the form would never write itself, so finding it at the end proves that the failed
  // steps did not touch the label.
  form.GeneDupCurrentLbl->setText("x");
  QTest::keyClick(&form, Qt::Key_F3);
  // The forward and backward steps have different wordings, so each is compared with its own text.
  EXPECT_EQ(test::RecordingUI().LastText(), "Oops! No gene duplications found in the tree");
  QTest::keyClick(&form, Qt::Key_F3, Qt::ShiftModifier);
  EXPECT_EQ(test::RecordingUI().LastText(), "Oops! No gene duplication events found in the tree");
  EXPECT_FALSE(tree.c.NodeFocused);
  EXPECT_EQ(form.GeneDupCurrentLbl->text(), "x") << "the labels stay";
}

}  // namespace
}  // namespace kest
