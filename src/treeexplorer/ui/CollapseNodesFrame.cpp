/*
 * Lays out the controls that choose how lineages are collapsed, as one form section in the frame
 * body. It holds no collapsing logic; the public controls carry the whole state.
 */
#include "treeexplorer/ui/CollapseNodesFrame.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QRadioButton>
#include <QSpinBox>
#include <climits>

namespace kest {

TCollapseNodesFrame::TCollapseNodesFrame(QWidget* owner)
    : TCollapsibleFrame(owner, QStringLiteral("Collapse/Expand Lineages")) {
  setObjectName(QStringLiteral("CollapseNodesFrame"));
  QGridLayout* g = AddFormSection(this);
  QWidget* p = g->parentWidget();
  CollapseNodesChbx = new QCheckBox(QStringLiteral("Collapse Nodes"), p);
  CollapseGroupsBtn = new QRadioButton(QStringLiteral("By Groups"), p);
  CollapseSizeBtn = new QRadioButton(QStringLiteral("By Cluster Size"), p);
  // The three radio buttons share one parent, so Qt keeps them mutually exclusive; one must start
  // checked to give a defined choice.
  CollapseSizeBtn->setChecked(true);
  ClusterSizeSpinEdit = NewSpinEdit(p, 2, INT_MAX, 2);
  CollapseByDiffBtn = new QRadioButton(QStringLiteral("By Sequence Difference"), p);
  CollapseBranchesCutoffSpinEdit = NewFloatSpinEdit(p, 0, 1e9, 0, 6, 0.01);
  ShowClusterSizeCheckbox = new QCheckBox(QStringLiteral("Display Cluster Size"), p);
  ShowClusterSizeCheckbox->setToolTip(QStringLiteral("Toggle the display of cluster sizes"));
  AddFormRow(g, {}, CollapseNodesChbx);
  AddFormRow(g, {}, CollapseGroupsBtn);
  // Read once, before these widgets enlarge the grid. An empty QGridLayout already reports one
  // row, so the two form rows above sit in rows 1 and 2, this is 3, and the cutoff box lands in
  // row 5, below its button.
  const int row = g->rowCount();
  g->addWidget(CollapseSizeBtn, row, 0);
  g->addWidget(ClusterSizeSpinEdit, row, 1);
  g->addWidget(CollapseByDiffBtn, row + 1, 0, 1, 2);
  g->addWidget(CollapseBranchesCutoffSpinEdit, row + 2, 1);
  AddFormRow(g, {}, ShowClusterSizeCheckbox);
  FitHeight();
}

}  // namespace kest
