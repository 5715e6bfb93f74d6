// The explorer's side toolbar on a real window and tree: collapsing lineages, naming and clearing node
// labels and the tip-name search box, each driven by clicks and keys on the frame controls.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>

#include "core/PascalRtl.h"
#include "core/PrivateFolder.h"
#include "shell/OptionsPageOpener.h"
#include "shell/SessionTest.h"
#include "shell/WindowFactories.h"
#include "support/Screenshot.h"
#include "support/TestSupport.h"
#include "treedraw/TreeBox.h"
#include "treedraw/ui/TreePictureFiles.h"
#include "treedraw/ui/TreePictureWidget.h"
#include "treeexplorer/ui/CollapseNodesFrame.h"
#include "treeexplorer/ui/CommonlyUsedToolsFrame.h"
#include "treeexplorer/ui/NodeStatsFrame.h"
#include "treeexplorer/ui/SubtreeCompressFrame.h"
#include "treeexplorer/ui/TaxaNamesFrame.h"
#include "treeexplorer/ui/TreeViewForm.h"
#include "treeexplorer/ui/TreeViewFormSideToolbar.h"

namespace kest {
namespace {

namespace fs = std::filesystem;

const bool kPictureServices = (InstallTreePictureServices(), true);

// Eight taxa, rooted by the reader beside t1 t2: four cherries, t5..t8 a clade of four, short tip branches in
// t3 t4 only.
const char* kTree =
    "(t1:0.10,t2:0.12,((t3:0.01,t4:0.02)90:0.08,((t5:0.20,t6:0.22)100:0.15,(t7:0.07,t8:0.40)75:0.06)60:0.04)"
    "85:0.09);";

class SideHandlers : public ::testing::Test {
 protected:
  void SetUp() override {
    test::RecordingUI().Clear();
    std::error_code ec;
    fs::remove_all(GetPrivateFilePath("Private/Ini/"), ec);
    RegisterTreeExplorer();
  }
  void TearDown() override {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* t = qobject_cast<TTreeViewForm*>(w)) {
        SetSessionTestMode(true);
        t->close();
        SetSessionTestMode(false);
      }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  TTreeViewForm& Open() {
    const fs::path file = test::MakeTempDir("side_handlers") / "tree.nwk";
    std::ofstream(file) << kTree;
    std::set<QWidget*> before;
    for (QWidget* w : QApplication::topLevelWidgets()) before.insert(w);
    EXPECT_TRUE(OpenInFileWindow(fwNewickTree, file.string()));
    TTreeViewForm* opened = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (!before.count(w) && qobject_cast<TTreeViewForm*>(w)) opened = static_cast<TTreeViewForm*>(w);
    EXPECT_NE(opened, nullptr);
    opened->resize(1100, 800);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(opened));
    QApplication::processEvents();
    return *opened;
  }
};

void Click(QAbstractButton* b) {
  b->window()->activateWindow();
  QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
  QApplication::processEvents();
}

// Types a new value into a spin box and leaves it with Enter, as a user does.
void TypeInto(QAbstractSpinBox* s, const QString& text) {
  s->setFocus();
  s->selectAll();
  QTest::keyClicks(s, text);
  QTest::keyClick(s, Qt::Key_Return);
  QApplication::processEvents();
}

// The tip names of each compressed cluster, clusters sorted.
std::vector<std::string> CompressedClusters(TTreeBox& box) {
  std::vector<std::string> out;
  for (int k = box.NoOfOTUs() + 1; k <= box.GetNoOfNodes(); ++k) {
    TNode* v = box.Node(k);
    if (!v->compressed) continue;
    std::vector<std::string> names;
    std::vector<TNode*> stack{v};
    while (!stack.empty()) {
      TNode* u = stack.back();
      stack.pop_back();
      if (u->otu)
        names.push_back(u->name);
      else
        stack.insert(stack.end(), {u->des1, u->des2});
    }
    std::sort(names.begin(), names.end());
    std::string joined;
    for (const std::string& n : names) joined += (joined.empty() ? "" : " ") + n;
    out.push_back(joined);
  }
  std::sort(out.begin(), out.end());
  return out;
}

using Clusters = std::vector<std::string>;

TEST_F(SideHandlers, CollapseFrameCompressesLineagesBySizeAndDifferenceAndExpandsThemAgain) {
  TTreeViewForm& w = Open();
  TTreeViewFormSideToolbar& s = w.SideToolbar();
  TCollapseNodesFrame* c = s.CollapseNodesFrame;
  TTreeBox& box = *w.CurrentTreeBox();
  // Starting values: eight taxa give clusters of two in steps of one; the cut-off the shortest branch.
  EXPECT_EQ(c->ClusterSizeSpinEdit->value(), 2);
  EXPECT_EQ(c->ClusterSizeSpinEdit->singleStep(), 1);
  EXPECT_DOUBLE_EQ(c->CollapseBranchesCutoffSpinEdit->value(), 0.01);
  ASSERT_TRUE(c->CollapseSizeBtn->isChecked());

  // Changes before the frame's switch is on do nothing.
  TypeInto(c->ClusterSizeSpinEdit, QStringLiteral("4"));
  EXPECT_TRUE(CompressedClusters(box).empty());

  Click(c->CollapseNodesChbx);
  EXPECT_EQ(CompressedClusters(box), (Clusters{"t1 t2", "t3 t4", "t5 t6 t7 t8"}));
  EXPECT_FALSE(box.ShowCompressedClusterSize);
  Click(c->ShowClusterSizeCheckbox);
  EXPECT_TRUE(box.ShowCompressedClusterSize);

  TypeInto(c->ClusterSizeSpinEdit, QStringLiteral("2"));
  EXPECT_EQ(CompressedClusters(box), (Clusters{"t1 t2", "t3 t4", "t5 t6", "t7 t8"}));

  // With the size button chosen the cut-off leaves the size clusters; its own button collapses the branches
  // below it.
  TypeInto(c->CollapseBranchesCutoffSpinEdit, QStringLiteral("0.05"));
  EXPECT_EQ(CompressedClusters(box), (Clusters{"t1 t2", "t3 t4", "t5 t6", "t7 t8"}));
  Click(c->CollapseByDiffBtn);
  EXPECT_TRUE(box.SimilarSeqsAreAutoCompressed());
  EXPECT_EQ(CompressedClusters(box), (Clusters{"t3 t4"}));
  TypeInto(c->CollapseBranchesCutoffSpinEdit, QStringLiteral("0.005"));
  EXPECT_TRUE(CompressedClusters(box).empty());

  // The window's own change of a control under the lock leaves the tree alone.
  {
    const TSideToolbarGuard hold(s.Lock());
    c->CollapseBranchesCutoffSpinEdit->setValue(0.05);
  }
  EXPECT_TRUE(CompressedClusters(box).empty());

  Click(c->CollapseSizeBtn);
  EXPECT_EQ(CompressedClusters(box).size(), 4u);
  Click(c->CollapseNodesChbx);
  EXPECT_TRUE(CompressedClusters(box).empty());
  EXPECT_FALSE(box.ClustersAreAutoCompressed());
  test::SaveScreenshot(&w, "explorer_collapse_off");
  Click(c->CollapseNodesChbx);
  test::SaveScreenshot(&w, "explorer_collapsed_lineages");
}

TEST_F(SideHandlers, CompressingASubtreeRepaintsTheTreeAtOnce) {
  const struct {
    const char* Name;
    std::function<void(TTreeViewForm&)> Compress;
  } ways[] = {{"the subtree menu", [](TTreeViewForm& w) { w.Action("ActionCompress")->trigger(); }},
              {"the side panel",
               [](TTreeViewForm& w) { Click(w.SideToolbar().SubtreeCompressFrame->CompressSubtreeCBx); }},
              {"the collapse frame",
               [](TTreeViewForm& w) { Click(w.SideToolbar().CollapseNodesFrame->CollapseNodesChbx); }}};
  for (const auto& way : ways) {
    SCOPED_TRACE(way.Name);
    TTreeViewForm& w = Open();
    TTreeBox& box = w.OriTreeBox();
    int clade = 0;  // t5..t8
    for (int k = box.NoOfOTUs() + 1; k <= box.GetNoOfNodes() && !clade; ++k)
      if (box.Node(k)->size == 4) clade = k;
    ASSERT_GT(clade, 0);
    box.FocusOnNode(clade);
    w.SideToolbar().UpdateSideToolbar();
    QApplication::processEvents();
    auto* view = qobject_cast<QAbstractScrollArea*>(w.CurrentTreeView());
    ASSERT_NE(view, nullptr);
    way.Compress(w);
    // Only paint and timer events: no mouse event comes to help.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const QImage shown = view->viewport()->grab().toImage();
    // What the tree looks like once laid out afresh.
    box.BuildTree();
    static_cast<TTreePictureWidget*>(view)->Refresh();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    EXPECT_EQ(shown, view->viewport()->grab().toImage());
  }
}

TEST_F(SideHandlers, NodeFrameButtonsNameEveryUnnamedNodeAndClearTheLabels) {
  TTreeViewForm& w = Open();
  TTreeViewFormSideToolbar& s = w.SideToolbar();
  TNodeStatsFrame* f = s.NodeStatsFrame;
  TTreeBox& box = *w.CurrentTreeBox();
  const int first = box.NoOfOTUs() + 1, last = box.GetNoOfNodes();
  box.SetInternalNodeLabel(first, "kept");

  Click(f->AutoNameNodesBtn);
  EXPECT_TRUE(box.ShowInternalNodeNames);
  EXPECT_TRUE(f->DisplayNodeLabelsChBox->isChecked());
  EXPECT_TRUE(f->DisplayNodeLabelsChBox->isEnabled());
  // A named node keeps its name, the root is "root", the others their number in three digits.
  EXPECT_EQ(box.Node(first)->name, "kept");
  EXPECT_EQ(box.Root->name, "root");
  for (int k = first + 1; k <= last; ++k)
    if (box.Node(k) != box.Root) {
      EXPECT_EQ(box.Node(k)->name, Format("%.3d", k));
    }

  Click(f->ClearNodeLabelsBtn);
  EXPECT_FALSE(box.ShowInternalNodeNames);
  EXPECT_FALSE(f->DisplayNodeLabelsChBox->isChecked());
  for (int k = first; k <= last; ++k) EXPECT_EQ(box.Node(k)->name, "") << k;

  // Under the window's lock the button does nothing.
  {
    const TSideToolbarGuard hold(s.Lock());
    Click(f->AutoNameNodesBtn);
  }
  EXPECT_FALSE(box.ShowInternalNodeNames);
  EXPECT_EQ(box.Node(last)->name, "");
}

TEST_F(SideHandlers, TipSearchBoxFocusesEachMatchInTurnAndReportsTheCount) {
  TTreeViewForm& w = Open();
  TCommonlyUsedToolsFrame* q = w.SideToolbar().CommonlyUsedToolsFrame;
  TTreeBox& box = *w.CurrentTreeBox();
  QLineEdit* edit = q->SearchTipNamesEdit;
  EXPECT_EQ(q->SearchResultsLabel->text().toStdString(), "");
  edit->setFocus();
  QTest::keyClicks(edit, QStringLiteral("T"));
  QTest::keyClick(edit, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(q->SearchResultsLabel->text().toStdString(), "Focused on #1 of 8 matches found");
  const int firstFocus = box.FocusIndex;
  QTest::keyClick(edit, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(q->SearchResultsLabel->text().toStdString(), "Focused on #2 of 8 matches found");
  EXPECT_NE(box.FocusIndex, firstFocus);

  // A new text starts over; a single hit focuses that tip.
  QTest::keyClicks(edit, QStringLiteral("7"));
  QTest::keyClick(edit, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(q->SearchResultsLabel->text().toStdString(), "1 match found");
  ASSERT_TRUE(box.NodeFocused);
  EXPECT_EQ(box.Node(box.FocusIndex)->name, "t7");
  test::SaveScreenshot(&w, "explorer_tip_search");

  edit->clear();
  QApplication::processEvents();
  EXPECT_EQ(q->SearchResultsLabel->text().toStdString(), "");
  EXPECT_TRUE(q->LastSearchText.empty());
}

TEST_F(SideHandlers, EditMarkersButtonOpensTheLabelsOptionPageOfTheShownTree) {
  std::optional<TOptionsPageRequest> shown;
  const TOptionsPageOpener old =
      RegisterOptionsPageOpener({[&](const TOptionsPageRequest& r) { shown = r; }, [] {}});
  TTreeViewForm& w = Open();
  Click(w.SideToolbar().TaxaNamesFrame->EditMarkersBtn);
  RegisterOptionsPageOpener(old);
  ASSERT_TRUE(shown.has_value());
  EXPECT_EQ(shown->Caption, "Labels Drawing Options");
  EXPECT_NE(shown->Script.find("t7"), std::string::npos);
}

}  // namespace
}  // namespace kest
