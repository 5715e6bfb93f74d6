/*
 * Runs the taxa grouping dialog by mouse clicks and direct calls, then compares the taxon records
 * with what the tree, the lists and the labels show. Dialog tests build their records with
 * MakeTaxa and pass the dialog a bare pointer, so the records are declared first and outlive it.
 * The fixture puts its own explorer view in place, where Save leaves the taxa order, and clears
 * the recording UI that catches messages and hands out queued answers. The parsing of group file
 * lines and the naming of new groups are tested apart, without a dialog.
 */
#include "formats/ui/TaxaGpsDlg.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <chrono>

#include "core/StringList.h"
#include "core/ui/QtTestUI.h"
#include "data/OtuInfo.h"
#include "data/VS_SeqDataExplorer.h"
#include "formats/TaxaGroups.h"
#include "shell/WindowFactories.h"
#include "support/ModalDriver.h"

namespace kest {
namespace {

// One row of a test's taxa table. An empty Group leaves the taxon ungrouped. The pointers own
// nothing, so rows are written with string literals.
struct TTaxon {
  const char* Name;
  const char* Group;
  bool Used;
};

// Row i becomes both index i and Id i, so GetInfo(2) in a test is the third row. The size is set
// before the slots are filled, and each record's ownership moves into the result. IsOutgroup is
// not set here, even for a row whose group is "outgroup"; the outgroup commit test relies on that.
std::unique_ptr<TAllOtuInfo> MakeTaxa(const std::vector<TTaxon>& spec) {
  auto taxa = std::make_unique<TAllOtuInfo>();
  taxa->SetNoOfOtus(static_cast<int32_t>(spec.size()));
  for (std::size_t i = 0; i < spec.size(); ++i) {
    auto o = std::make_unique<TOtuInfo>();
    o->Id = static_cast<int32_t>(i);
    o->Name = spec[i].Name;
    o->IsUsed = spec[i].Used;
    o->SetGpName(spec[i].Group);
    taxa->SetInfo(static_cast<int32_t>(i), std::move(o));
  }
  return taxa;
}

// The path is taken relative to the test data folder. The lines are copied into a vector because
// the parser and ImportGroupLines take one.
std::vector<std::string> ReadLines(const std::string& relative) {
  TStringList lines;
  lines.LoadFromFile(test::DataPath(relative).string());
  return {lines.begin(), lines.end()};
}

// View is a member and dies with the fixture, so the explorer that SetUp replaced must be put back
// in TearDown; otherwise the global pointer would outlive its target.
class TaxaGpsDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The recorder is shared between tests, and without this LastText could match a message left
    // by an earlier one.
    test::RecordingUI().Clear();
    FPreviousView = SetVS_SeqDataExplorer(&View);
  }
  void TearDown() override { SetVS_SeqDataExplorer(FPreviousView); }
  // Clicks 8 pixels inside the item's left edge, where the icon is drawn, at mid height. The node
  // must be visible: one inside a collapsed parent has no usable rectangle to aim at.
  static void ClickIcon(TTaxaGpsDlg& dlg, QTreeWidgetItem* node) {
    const QRect r = dlg.GroupTreeView->visualItemRect(node);
    QTest::mouseClick(dlg.GroupTreeView->viewport(), Qt::LeftButton, {},
                      QPoint(r.left() + 8, r.center().y()));
  }
  // The centre of the rectangle selects the row without hitting an icon. Clicks go to the viewport
  // because that widget, not the view around it, receives the mouse events.
  static void ClickText(QAbstractItemView* view, const QRect& r) {
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
  }
  test::TScriptedQtUI Ui;
  TVS_SeqDataExplorer View;

 private:
  TVS_SeqDataExplorer* FPreviousView = nullptr;
};

TEST(TaxaGroups, GroupFileLinesFollowTheirRules) {
  const auto a = ParseGroupFileLines(ReadLines("formats/groups/groups.grp"));
  struct TWant {
    const char* Name;
    const char* Group;
    bool Outgroup;
  };
  // The parser knows nothing of the taxa: it keeps the letter case as written, keeps a repeated
  // taxon as a second entry and keeps a name that no taxon bears. An empty group is an entry of
  // its own, not a skipped line.
  const TWant want[] = {{"Taxon One", "Group A", false},   {"taxon two", "group a", false},
                        {"TAXON THREE", "Group B", false}, {"taxon four", "", false},
                        {"Taxon One", "Group A", false},   {"Nobody Here", "Group A", false},
                        {"Taxon Five", "outgroup", true}};
  // Must stop the test on a mismatch, since the loop indexes want by the length of a.
  ASSERT_EQ(a.size(), std::size(want));
  for (std::size_t i = 0; i < a.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(a[i].Name, want[i].Name);
    EXPECT_EQ(a[i].Group, want[i].Group);
    EXPECT_EQ(a[i].Outgroup, want[i].Outgroup);
  }
  EXPECT_TRUE(ParseGroupFileLines({"", "   ", "\t"}).empty());
  EXPECT_TRUE(ParseGroupFileLines({"no equals sign"}).empty());
  // The callback says whether a name is taken. 1 is taken and 2 is free, so the gap is filled and
  // the taken 3 does not matter.
  std::set<std::string> taken = {"New Group 1", "New Group 3"};
  EXPECT_EQ(NextNewGroupName([&](const std::string& n) { return taken.count(n) > 0; }), "New Group 2");
}

TEST_F(TaxaGpsDlgTest, AGroupFileAssignsExportsAndReadsBack) {
  // Taxon four starts in "Group B" so that its blank line in the file is seen to clear a group,
  // not merely to leave an empty one alone.
  auto taxa = MakeTaxa({{"taxon one", "", true},
                        {"taxon two", "Group A", true},
                        {"taxon three", "", true},
                        {"taxon four", "Group B", true},
                        {"taxon five", "", true},
                        {"All", "", true}});
  TTaxaGpsDlg dlg(taxa.get());
  dlg.show();
  // The taxon named "All" is a taxon, not a second root.
  QTreeWidgetItem* all = dlg.NodeOfTaxon(taxa->GetInfo(5));
  ASSERT_NE(all, nullptr);
  EXPECT_TRUE(TTaxaGpsDlg::IsTaxonNode(all));
  EXPECT_EQ(all->parent(), dlg.Root());

  dlg.ImportGroupLines(ReadLines("formats/groups/groups.grp"));
  // Reads the record anew at each call, so the same lambda serves before and after the groups are
  // cleared.
  const auto group = [&](int i) { return taxa->GetInfo(i)->GetGpName(); };
  EXPECT_EQ(group(0), "Group A");  // underscores, first of its two lines
  EXPECT_EQ(group(1), "Group A");  // "group a" joins the existing group
  EXPECT_EQ(group(2), "Group B");  // other case, underscores
  EXPECT_EQ(group(3), "");         // blank before "="
  EXPECT_EQ(group(4), "outgroup");
  EXPECT_TRUE(taxa->GetInfo(4)->IsOutgroup);
  EXPECT_EQ(dlg.NodeOfTaxon(taxa->GetInfo(0))->parent(), dlg.FindGroupNode("Group A"));
  EXPECT_EQ(dlg.NodeOfTaxon(taxa->GetInfo(3))->parent(), dlg.Root());
  EXPECT_TRUE(dlg.IsOutgroupNode(dlg.FindGroupNode("outgroup")));
  EXPECT_EQ(TTaxaGpsDlg::StateOf(dlg.FindGroupNode("outgroup")), tnsOutgroupAllUsed);
  EXPECT_EQ(dlg.TaxaList->count(), 2);  // taxon four and All

  TStringList exported;
  std::string caption;
  // The lambda holds references to locals, so the previous factory has to be back before the test
  // returns. Only EXPECT checks stand between here and that restore: a failing ASSERT would return
  // early and leave the dead references registered.
  const auto previous =
      RegisterStringListEditorFactory([&](const TStringList& l, const std::string& c, bool) {
        exported = l;
        caption = c;
        return true;
      });
  QTest::mouseClick(dlg.ExportGroupsBtn, Qt::LeftButton);
  EXPECT_EQ(caption, "group names.grp");
  // Blanks are written as underscores in both names. Taxon four and All have no group and so give
  // no line.
  EXPECT_EQ(std::vector<std::string>(exported.begin(), exported.end()),
            (std::vector<std::string>{"taxon_one=Group_A", "taxon_two=Group_A", "taxon_three=Group_B",
                                      "taxon_five=outgroup"}));
  // Ungrouped everything, then the exported lines bring the groups back.
  for (int i = 0; i < taxa->Count(); ++i) taxa->GetInfo(i)->SetGpName("");
  // The groups were cleared on the records, behind the dialog's back, so the tree is refilled from
  // them before the import.
  dlg.FillGroupsTree(false);
  dlg.ImportGroupLines(std::vector<std::string>(exported.begin(), exported.end()));
  EXPECT_EQ(group(0), "Group A");
  EXPECT_EQ(group(1), "Group A");
  EXPECT_EQ(group(2), "Group B");
  EXPECT_EQ(group(4), "outgroup");

  // With no group left there is nothing to export, and no editor opens.
  for (int i = 0; i < taxa->Count(); ++i) taxa->GetInfo(i)->SetGpName("");
  // Emptied so that a caption still empty after the click proves the editor factory was not
  // called.
  caption.clear();
  QTest::mouseClick(dlg.ExportGroupsBtn, Qt::LeftButton);
  EXPECT_TRUE(caption.empty());
  EXPECT_EQ(test::RecordingUI().LastText(), "There are no groups containing least one taxa to export");
  RegisterStringListEditorFactory(previous);
}

TEST_F(TaxaGpsDlgTest, GroupsFollowTheCaseRuleInFirstAppearanceOrder) {
  // "b" before "A" shows that groups are not sorted, and "a" joins "A" under the spelling met
  // first. Four taxa thus give three children of the root: b, A with t2 and t3, then the ungrouped
  // t4.
  auto taxa = MakeTaxa({{"t1", "b", true}, {"t2", "A", true}, {"t3", "a", true}, {"t4", "", true}});
  TTaxaGpsDlg dlg(taxa.get());
  dlg.InitializeTree();
  ASSERT_EQ(dlg.Root()->childCount(), 3);
  EXPECT_EQ(dlg.Root()->child(0)->text(0), "b");
  EXPECT_EQ(dlg.Root()->child(1)->text(0), "A");
  EXPECT_EQ(dlg.Root()->child(1)->childCount(), 2);
  EXPECT_TRUE(TTaxaGpsDlg::IsTaxonNode(dlg.Root()->child(2)));
}

TEST_F(TaxaGpsDlgTest, NewGroupsIconClicksAndRenames) {
  auto taxa = MakeTaxa({{"t1", "New Group 1", true}, {"t2", "New Group 3", false}, {"t3", "", true}});
  TTaxaGpsDlg dlg(taxa.get());
  dlg.show();
  dlg.GroupTreeView->setCurrentItem(dlg.Root());
  dlg.AddGroupActionExecute();
  // Lets pending events run, so that an editor opened on the new group has the focus before Escape
  // is sent.
  QApplication::processEvents();
  QTreeWidgetItem* added = dlg.GroupTreeView->currentItem();
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->text(0), "New Group 2");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  // ClickIcon needs every target laid out, and taxa in collapsed groups are not.
  dlg.GroupTreeView->expandAll();
  QApplication::processEvents();

  QTreeWidgetItem* g3 = dlg.FindGroupNode("New Group 3");
  QTreeWidgetItem* t1 = dlg.NodeOfTaxon(taxa->GetInfo(0));
  // The group's one taxon, t2, is unused, while t1 and t3 are used: none for the group, some for
  // the root.
  EXPECT_EQ(TTaxaGpsDlg::StateOf(g3), tnsNoneUsed);
  EXPECT_EQ(TTaxaGpsDlg::StateOf(dlg.Root()), tnsSomeUsed);
  // A click on a taxon's icon switches it off and its group follows.
  ClickIcon(dlg, t1);
  EXPECT_FALSE(taxa->GetInfo(0)->IsUsed);
  EXPECT_EQ(TTaxaGpsDlg::StateOf(t1), tnsTaxonUnused);
  EXPECT_EQ(TTaxaGpsDlg::StateOf(t1->parent()), tnsNoneUsed);
  // The partial root: one click makes every taxon used; the next switches all off.
  ClickIcon(dlg, dlg.Root());
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(taxa->GetInfo(i)->IsUsed) << i;
  EXPECT_EQ(TTaxaGpsDlg::StateOf(dlg.Root()), tnsAllUsed);
  ClickIcon(dlg, dlg.Root());
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(taxa->GetInfo(i)->IsUsed) << i;
  // From none used, one click turns the whole group on. Only t2 is in it, so the root is partial
  // again, with one taxon of three.
  ClickIcon(dlg, g3);
  EXPECT_TRUE(taxa->GetInfo(1)->IsUsed);
  EXPECT_EQ(TTaxaGpsDlg::StateOf(dlg.Root()), tnsSomeUsed);
  test::Screenshot(dlg, "taxa_groups_partial.png");

  // Renames: a taken name is refused, "Outgroup" brings the outgroup icons, the taxa take the name.
  g3->setText(0, "t3");
  // The change is handled inside setText, so the old name is already back here. "t3" is a taxon's
  // name: groups and taxa may not share one.
  EXPECT_EQ(g3->text(0), "New Group 3");
  EXPECT_EQ(test::RecordingUI().LastText(), "Name : t3 is not unique. Please give a unique name.");
  g3->setText(0, "  ");
  EXPECT_EQ(g3->text(0), "New Group 3");
  EXPECT_EQ(test::RecordingUI().LastText(), "No name specified. Please give a unique name.");
  // The outgroup is recognised whatever its letter case, yet the taxa receive the name as typed.
  g3->setText(0, "Outgroup");
  EXPECT_EQ(TTaxaGpsDlg::StateOf(g3), tnsOutgroupAllUsed);
  EXPECT_EQ(taxa->GetInfo(1)->GetGpName(), "Outgroup");
  // A taxon keeps the name as typed, apostrophes and underscores included.
  t1->setText(0, " O'Brien's_strain ");
  // Only the blanks around the name are trimmed, and the node's text is rewritten to match the
  // record.
  EXPECT_EQ(taxa->GetInfo(0)->Name, "O'Brien's_strain");
  EXPECT_EQ(t1->text(0), "O'Brien's_strain");
}

TEST_F(TaxaGpsDlgTest, MovesDeleteAndTheTaxaOrder) {
  auto taxa = MakeTaxa({{"t1", "g", true}, {"t2", "", true}, {"t3", "", true}});
  TTaxaGpsDlg dlg(taxa.get());
  dlg.show();
  QTreeWidgetItem* g = dlg.FindGroupNode("g");
  dlg.GroupTreeView->setCurrentItem(g);
  // The list holds the ungrouped t2 and t3, so item 1 is t3.
  ClickText(dlg.TaxaList, dlg.TaxaList->visualItemRect(dlg.TaxaList->item(1)));
  QTest::mouseClick(dlg.MoveLeftBtn, Qt::LeftButton);
  EXPECT_EQ(taxa->GetInfo(2)->GetGpName(), "g");
  EXPECT_EQ(g->childCount(), 2);
  EXPECT_EQ(dlg.TaxaList->count(), 1);
  // The first child is still t1, as the taxon moved in was placed after it.
  dlg.GroupTreeView->setCurrentItem(g->child(0));
  QTest::mouseClick(dlg.MoveRightBtn, Qt::LeftButton);
  EXPECT_EQ(taxa->GetInfo(0)->GetGpName(), "");
  EXPECT_EQ(dlg.TaxaList->count(), 2);

  // Queued before the click, because deleting asks for confirmation and the click does not return
  // until that is answered.
  test::RecordingUI().QueueAnswer(mrYes);
  dlg.GroupTreeView->setCurrentItem(g);
  QTest::mouseClick(dlg.DeleteGroupBtn, Qt::LeftButton);
  // The node g pointed to has left the tree, so g is not used from here on. Its taxon stays and
  // merely loses its group.
  EXPECT_EQ(dlg.FindGroupNode("g"), nullptr);
  EXPECT_EQ(taxa->GetInfo(2)->GetGpName(), "");
  dlg.GroupTreeView->setCurrentItem(dlg.NodeOfTaxon(taxa->GetInfo(0)));
  QTest::mouseClick(dlg.UngroupBtn, Qt::LeftButton);
  EXPECT_EQ(test::RecordingUI().LastText(), "A group must be selected before performing this action");

  // Closing stores each taxon's depth-first position (the root is 0).
  QTest::mouseClick(dlg.SaveBtn, Qt::LeftButton);
  EXPECT_FALSE(dlg.isVisible());
  ASSERT_EQ(View.TaxaGpsDlgOrder.Count(), 3);
  // With no group left, each taxon is a direct child of the root, so its depth-first position is
  // its child index plus one: 1 for the first, 3 for the last.
  for (int i = 0; i < 3; ++i) {
    QTreeWidgetItem* node = dlg.NodeOfTaxon(taxa->GetInfo(i));
    EXPECT_EQ(View.TaxaGpsDlgOrder[i], 1 + dlg.Root()->indexOfChild(node)) << i;
  }
}

// The count under the tree is the selected group's, after every move as well as on selection.
TEST_F(TaxaGpsDlgTest, TheCountUnderTheTreeFollowsEachMove) {
  auto taxa = MakeTaxa({{"t1", "g", true}, {"t2", "", true}, {"t3", "", true}, {"t4", "", true}});
  TTaxaGpsDlg dlg(taxa.get());
  dlg.show();
  QTreeWidgetItem* g = dlg.FindGroupNode("g");
  dlg.GroupTreeView->setCurrentItem(g);
  EXPECT_EQ(dlg.CountLabel->text(), "1 taxon in the group");
  // Selects the three ungrouped taxa, so the group grows from 1 to 4.
  dlg.TaxaList->selectAll();
  QTest::mouseClick(dlg.MoveLeftBtn, Qt::LeftButton);
  ASSERT_EQ(g->childCount(), 4);
  EXPECT_EQ(dlg.CountLabel->text(), "4 taxa in the group");
  dlg.DropTreeNode(dlg.NodeOfTaxon(taxa->GetInfo(3)), dlg.Root(), true);
  EXPECT_EQ(dlg.CountLabel->text(), "3 taxa in the group");
  QTest::mouseClick(dlg.UngroupBtn, Qt::LeftButton);
  // Ungrouping empties the group but keeps its node selected; the label's 0 refers to that node.
  ASSERT_EQ(dlg.GroupTreeView->currentItem(), g);
  EXPECT_EQ(dlg.CountLabel->text(), "0 taxa in the group");
}

TEST_F(TaxaGpsDlgTest, OutgroupCommitClearsTheGroupOfAvailableTaxa) {
  // t2 is listed as available (its group is empty) while t3 carries "outgroup" without the flag.
  auto taxa = MakeTaxa({{"t1", "", true}, {"t2", "", true}, {"t3", "outgroup", true}});
  TTaxaGpsDlg dlg(taxa.get());
  dlg.FillGroupsTree(false);
  dlg.SetOutgroupMode();
  // Makes Save settle the records by the lists: a taxon still listed as available loses both the
  // outgroup flag and the group name.
  dlg.OutgroupCommit = true;
  dlg.show();
  EXPECT_EQ(dlg.AvailableOutgroupTaxaLb->count(), 2);
  ClickText(dlg.AvailableOutgroupTaxaLb,
            dlg.AvailableOutgroupTaxaLb->visualItemRect(dlg.AvailableOutgroupTaxaLb->item(0)));
  QTest::mouseClick(dlg.AddTaxaToOutgroupBtn, Qt::LeftButton);
  EXPECT_TRUE(taxa->GetInfo(0)->IsOutgroup);
  // The one entry is t1, just added. So t3, with the name but not the flag, is in neither list.
  EXPECT_EQ(dlg.TaxaInOutgroupLb->count(), 1);
  // A taxon only in the available list whose group is "outgroup" ends with neither.
  taxa->GetInfo(1)->SetGpName("outgroup");
  QTest::mouseClick(dlg.SaveBtn, Qt::LeftButton);
  EXPECT_TRUE(taxa->GetInfo(0)->IsOutgroup);
  EXPECT_EQ(taxa->GetInfo(0)->GetGpName(), "outgroup");
  EXPECT_FALSE(taxa->GetInfo(1)->IsOutgroup);
  EXPECT_EQ(taxa->GetInfo(1)->GetGpName(), "");
  dlg.ClearOutgroupMode();
}

TEST_F(TaxaGpsDlgTest, DropsMoveTaxaBetweenGroups) {
  auto taxa = MakeTaxa({{"t1", "g", true}, {"t2", "h", true}, {"t3", "", true}});
  TTaxaGpsDlg dlg(taxa.get());
  dlg.InitializeTree();
  QTreeWidgetItem* g = dlg.FindGroupNode("g");
  QTreeWidgetItem* h = dlg.FindGroupNode("h");
  // NodeOfTaxon is asked again for each drop, so the test does not depend on a move keeping the
  // same node object.
  dlg.DropTreeNode(dlg.NodeOfTaxon(taxa->GetInfo(2)), g, true);
  EXPECT_EQ(taxa->GetInfo(2)->GetGpName(), "g");
  dlg.DropTreeNode(dlg.NodeOfTaxon(taxa->GetInfo(2)), dlg.NodeOfTaxon(taxa->GetInfo(1)), true);
  EXPECT_EQ(taxa->GetInfo(2)->GetGpName(), "h");
  // A drop on a taxon means that taxon's group, right after the target: t2 is at 0, so t3 lands at
  // 1.
  EXPECT_EQ(h->indexOfChild(dlg.NodeOfTaxon(taxa->GetInfo(2))), 1);
  dlg.DropTreeNode(dlg.NodeOfTaxon(taxa->GetInfo(2)), dlg.Root(), true);
  EXPECT_EQ(taxa->GetInfo(2)->GetGpName(), "");
  // A group dropped on a taxon inside another group stays where it was.
  dlg.DropTreeNode(g, dlg.NodeOfTaxon(taxa->GetInfo(1)), true);
  EXPECT_EQ(g->parent(), dlg.Root());
}

}  // namespace
}  // namespace kest
