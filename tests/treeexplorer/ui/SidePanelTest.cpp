// All side-panel frames stacked in one panel as the explorer shows them: collapsed, with the ancestors and
// subtree frames open, the subtree and layout frames filled with their toolbar rows; a picture is kept.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolBar>
#include <QVBoxLayout>

#include "support/ModalDriver.h"
#include "treeexplorer/ui/AncestorsFrame.h"
#include "treeexplorer/ui/BootstrapFrame.h"
#include "treeexplorer/ui/BranchLengthsFrame.h"
#include "treeexplorer/ui/CaptionFrame.h"
#include "treeexplorer/ui/CollapseNodesFrame.h"
#include "treeexplorer/ui/CommonlyUsedToolsFrame.h"
#include "treeexplorer/ui/ComputeFrame.h"
#include "treeexplorer/ui/DistanceScaleFrame.h"
#include "treeexplorer/ui/DivergenceTimesFrame.h"
#include "treeexplorer/ui/GeneDuplicationsFrame.h"
#include "treeexplorer/ui/LayoutFrame.h"
#include "treeexplorer/ui/MultiTreesFrame.h"
#include "treeexplorer/ui/NodeStatsFrame.h"
#include "treeexplorer/ui/SubtreeBracketFrame.h"
#include "treeexplorer/ui/SubtreeBranchesFrame.h"
#include "treeexplorer/ui/SubtreeCaptionFrame.h"
#include "treeexplorer/ui/SubtreeCompressFrame.h"
#include "treeexplorer/ui/SubtreeFrame.h"
#include "treeexplorer/ui/SubtreeImageFrame.h"
#include "treeexplorer/ui/SubtreeMarkersFrame.h"
#include "treeexplorer/ui/TaxaNamesFrame.h"
#include "treeexplorer/ui/TreeOptionsFrame.h"

namespace kest {
namespace {

// Stacks the side-panel frames in bare windows, with no explorer window or tree behind them, and
// checks how TFrameUtils folds, fills and sizes them. Each test hands its frames to InitFrame,
// then adds toolbar rows to their bodies, then shows the window. The first test also hooks
// OnFrameExpanding, so opening one frame folds the others; the second starts with every frame
// open. Positions and heights are read after show and processEvents, because the layouts have
// placed the widgets by then. Both tests end with a picture of the window.
TEST(SidePanel, AllFramesInOnePanel) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(1);
  TFrameUtils utils(22, 20, 4, &window);
  // Holds every frame once the loop below has run, open or folded; the callback picks the expanded
  // ones with IsExpanded. The callback captures it by reference, so it may be filled after the
  // callback is set.
  std::vector<TCollapsibleFrame*> open;
  // The expanding frame is skipped, otherwise the rule would fold the very frame being opened.
  utils.OnFrameExpanding = [&](QWidget* expanding) {
    for (TCollapsibleFrame* f : open)
      if (f != expanding && f->IsExpanded()) utils.ToggleFrame(f);
  };
  auto* taxa = new TTaxaNamesFrame(&window);
  auto* branch = new TBranchLengthsFrame(&window);
  auto* node = new TNodeStatsFrame(&window);
  auto* layoutFrame = new TLayoutFrame(&window);
  auto* subtree = new TSubtreeFrame(&window);
  auto* compute = new TComputeFrame(&window);
  auto* ancestors = new TAncestorsFrame(&window);
  auto* scale = new TDistanceScaleFrame(&window);
  auto* times = new TDivergenceTimesFrame(&window);
  auto* options = new TTreeOptionsFrame(&window);
  auto* quick = new TCommonlyUsedToolsFrame(&window);
  auto* boot = new TBootstrapFrame(&window);
  auto* trees = new TMultiTreesFrame(&window);
  auto* caption = new TCaptionFrame(&window);
  auto* dups = new TGeneDuplicationsFrame(&window);
  auto* collapse = new TCollapseNodesFrame(&window);
  auto* bracket = new TSubtreeBracketFrame(&window);
  auto* compress = new TSubtreeCompressFrame(&window);
  auto* captionFrame = new TSubtreeCaptionFrame(&window);
  auto* branches = new TSubtreeBranchesFrame(&window);
  auto* markers = new TSubtreeMarkersFrame(&window);
  auto* image = new TSubtreeImageFrame(&window);
  const std::vector<TCollapsibleFrame*> frames{
      quick, taxa,  branch,  node, layoutFrame, subtree, compute,  ancestors,    scale,    times,   options,
      boot,  trees, caption, dups, collapse,    bracket, compress, captionFrame, branches, markers, image};
  for (TCollapsibleFrame* f : frames) {
    // The last argument is the starting state: true for the quick tools, false for the other
    // frames.
    utils.InitFrame(f, &window, f == quick);
    open.push_back(f);
  }
  layout->addStretch(1);
  // The window is the parent of each action, so the actions live as long as the toolbars that show
  // them.
  auto action = [&](const char* text) { return new QAction(QString::fromLatin1(text), &window); };
  for (QLabel* l : {subtree->CompressLabel, subtree->FlipLabel, subtree->SwapLabel, subtree->RootTreeLabel,
                    subtree->PointerLabel, subtree->DisplayTreeSeparatelyLabel})
    utils.AddLabelledToolbarRow(subtree, {action("S")}, l, tpLeft);
  utils.AddPanelRow(subtree, subtree->DrawingOptionsPanel);
  for (QLabel* l :
       {layoutFrame->ManualResizeLabel, layoutFrame->AutoSizeTreeLabel, layoutFrame->TopologyOnlyLabel})
    utils.AddLabelledToolbarRow(layoutFrame, {action("L")}, l, tpLeft);
  utils.AddSpacerRow(layoutFrame);
  // The frame does not make this toolbar itself; the row is built from outside and the frame keeps
  // the pointer.
  layoutFrame->TreeStyleToolbar = utils.AddCaptionedToolbarRow(
      layoutFrame, {action("R"), action("S"), action("C"), action("D"), action("O")}, QString(), tpCenter);
  // Sums the real heights of the three row widgets, each the parent of the toolbar just added,
  // because AdjustHeight is given the total.
  int rows = 0;
  for (QLabel* l : {quick->TopologyOnlyLabel, quick->HorizAutoSizeLabel, quick->VertAutoSizeLabel})
    rows += utils.AddLabelledToolbarRow(quick, {action("T")}, l, tpLeft)->parentWidget()->height();
  quick->AdjustHeight(rows);
  ancestors->SetSites({3, 7, 12});
  ancestors->SetSiteIndex(1);
  // Opening one frame closes the one open before it.
  utils.ToggleFrame(subtree);
  utils.ToggleFrame(ancestors);
  EXPECT_FALSE(subtree->IsExpanded());
  ancestors->setEnabled(false);  // collapses it...
  // With the ancestors frame disabled and folded, the subtree frame can be opened without closing
  // anything else.
  utils.ToggleFrame(subtree);
  ancestors->setEnabled(true);  // ...and enabling opens it again
  // Two frames are open at once here. Enabling a frame restores its earlier open state and leaves
  // the subtree frame as it is, unlike a user's toggle, which closed it above.
  EXPECT_TRUE(ancestors->IsExpanded());
  EXPECT_TRUE(subtree->IsExpanded());
  // The height is fixed at 1600 before the window is shown, and the last check of the stack
  // compares against it.
  window.resize(TCollapsibleFrame::kDesignWidth + 70, 1600);
  window.show();
  QApplication::processEvents();
  // Bottom edge of the frame before, starting at the window's top. The frames list is in stacking
  // order, so a frame that overlapped its predecessor would have a y below this value.
  int y = 0;
  for (TCollapsibleFrame* f : frames) {
    EXPECT_GE(f->y(), y) << f->objectName().toStdString() << " stacks below the one before it";
    y = f->y() + f->height();
    // A folded frame is exactly as high as its header. The three left out are the open ones, whose
    // bodies add to the height.
    if (f != subtree && f != ancestors && f != quick) EXPECT_EQ(f->height(), f->Panel1->height());
  }
  // After the loop y is the bottom of the last frame in the list, so this one comparison covers
  // the whole stack.
  EXPECT_LE(y, window.height()) << "every frame fits";
  test::Screenshot(window, "side_panel.png");
}

// Every frame open, four columns of them, for looking at their bodies.
TEST(SidePanel, EveryFrameOpen) {
  QWidget window;
  auto* columns = new QHBoxLayout(&window);
  std::vector<QWidget*> panels;
  // One column for each entry of groups below; panels is indexed by the group's number, so a sixth
  // group needs a sixth column.
  for (int i = 0; i < 5; ++i) {
    auto* p = new QWidget(&window);
    auto* l = new QVBoxLayout(p);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(1);
    // Top alignment keeps each column at its own height, so a short one is not stretched to match
    // the longest.
    columns->addWidget(p, 0, Qt::AlignTop);
    panels.push_back(p);
  }
  TFrameUtils utils(22, 20, 4, &window);
  auto action = [&](const char* text) { return new QAction(QString::fromLatin1(text), &window); };
  auto* layoutFrame = new TLayoutFrame(&window);
  auto* subtree = new TSubtreeFrame(&window);
  auto* caption = new TCaptionFrame(&window);
  auto* trees = new TMultiTreesFrame(&window);
  // The four frames with names of their own are those that get rows or a tree count later on; the
  // others are shown as their constructors build them.
  const std::vector<std::vector<TCollapsibleFrame*>> groups{
      {new TTaxaNamesFrame(&window), new TBranchLengthsFrame(&window), new TDivergenceTimesFrame(&window)},
      {new TNodeStatsFrame(&window), layoutFrame, trees, caption},
      {subtree, new TComputeFrame(&window), new TAncestorsFrame(&window)},
      {new TDistanceScaleFrame(&window), new TTreeOptionsFrame(&window), new TBootstrapFrame(&window)},
      {new TGeneDuplicationsFrame(&window), new TCollapseNodesFrame(&window),
       new TSubtreeBracketFrame(&window), new TSubtreeCompressFrame(&window),
       new TSubtreeCaptionFrame(&window), new TSubtreeBranchesFrame(&window),
       new TSubtreeMarkersFrame(&window), new TSubtreeImageFrame(&window)}};
  // All frames are initialised, expanded, in the column of their group before the first row is
  // added.
  for (size_t i = 0; i < groups.size(); ++i)
    for (TCollapsibleFrame* f : groups[i]) utils.InitFrame(f, panels[i], true);
  for (QLabel* l : {subtree->CompressLabel, subtree->FlipLabel, subtree->SwapLabel, subtree->RootTreeLabel,
                    subtree->PointerLabel, subtree->DisplayTreeSeparatelyLabel})
    utils.AddLabelledToolbarRow(subtree, {action("S")}, l, tpLeft);
  utils.AddPanelRow(subtree, subtree->DrawingOptionsPanel);
  for (QLabel* l :
       {layoutFrame->ManualResizeLabel, layoutFrame->AutoSizeTreeLabel, layoutFrame->RootOnOutgroupLabel,
        layoutFrame->RootOnMidpointLabel, layoutFrame->TopologyOnlyLabel})
    utils.AddLabelledToolbarRow(layoutFrame, {action("L")}, l, tpLeft);
  utils.AddSpacerRow(layoutFrame);
  layoutFrame->TreeStyleToolbar = utils.AddCaptionedToolbarRow(
      layoutFrame, {action("R"), action("S"), action("C"), action("D"), action("O")}, QString(), tpCenter);
  // Here the caller makes the toolbar, a child of the caption frame's body panel, and
  // AddToolbarRow places it beside its label.
  for (QLabel* l : {caption->ZoomInLabel, caption->ZoomOutLabel, caption->PrintLabel, caption->ClipboardLabel,
                    caption->SaveToTextLabel, caption->ShowInNewWindowLabel})
    utils.AddToolbarRow(caption, new QToolBar(caption->Panel2), tpLeft, l, {action("C")});
  trees->SetNumTrees(25);
  window.show();
  QApplication::processEvents();
  for (const auto& group : groups)
    for (TCollapsibleFrame* f : group) {
      EXPECT_TRUE(f->IsExpanded()) << f->objectName().toStdString();
      // The margin of 20 pixels catches a frame that counts as expanded but shows an empty or
      // squashed body.
      EXPECT_GT(f->height(), f->Panel1->height() + 20) << f->objectName().toStdString();
    }
  test::Screenshot(window, "side_frames_open.png");
}

}  // namespace
}  // namespace kest
