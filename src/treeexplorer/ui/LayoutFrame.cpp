/*
 * Creates the captions for the layout rows and looks after a tree-style toolbar that is assigned
 * later. Until TreeStyleToolbar is set, resizing and syncing leave it alone.
 */
#include "treeexplorer/ui/LayoutFrame.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QToolBar>

namespace kest {

TLayoutFrame::TLayoutFrame(QWidget* owner) : TCollapsibleFrame(owner, QStringLiteral("Layout")) {
  setObjectName(QStringLiteral("LayoutFrame"));
  ManualResizeLabel = new QLabel(QStringLiteral("Drag to Resize Tree"), Panel2);
  AutoSizeTreeLabel = new QLabel(QStringLiteral("Auto-size Tree"), Panel2);
  RootOnOutgroupLabel = new QLabel(QStringLiteral("Root on Outgroup"), Panel2);
  RootOnMidpointLabel = new QLabel(QStringLiteral("Root on Midpoint"), Panel2);
  TopologyOnlyLabel = new QLabel(QStringLiteral("Toggle Scaling of the Tree"), Panel2);
  // No layout takes the labels here, so they stay hidden until they are placed in rows.
  for (QLabel* l :
       {ManualResizeLabel, AutoSizeTreeLabel, RootOnOutgroupLabel, RootOnMidpointLabel, TopologyOnlyLabel})
    l->hide();
  FitHeight();
}

// Only the horizontal position changes; the toolbar keeps its y.
void TLayoutFrame::FrameResize() {
  if (!TreeStyleToolbar) return;
  TreeStyleToolbar->move(CentredLeft(width(), TreeStyleToolbar->width()), TreeStyleToolbar->y());
  update();
}

void TLayoutFrame::SyncTreeStyleButtons() {
  if (!TreeStyleToolbar) return;
  for (QAction* a : TreeStyleToolbar->actions()) {
    auto* button = qobject_cast<QAbstractButton*>(TreeStyleToolbar->widgetForAction(a));
    // Separators and other actions without a button are skipped, as are actions that cannot be
    // checked.
    if (!button || !a->isCheckable()) continue;
    // Needed first: Qt ignores setChecked on a button that is not checkable.
    button->setCheckable(true);
    button->setChecked(a->isChecked());
  }
}

void TLayoutFrame::resizeEvent(QResizeEvent* event) {
  TCollapsibleFrame::resizeEvent(event);
  FrameResize();
}

}  // namespace kest
