#pragma once
// "Collapse/Expand Lineages": collapses clusters by group, cluster size or sequence difference.
#include "treeexplorer/ui/FrameUtils.h"

class QCheckBox;
class QRadioButton;

namespace kest {

class TCollapseNodesFrame : public TCollapsibleFrame {
  Q_OBJECT
 public:
  explicit TCollapseNodesFrame(QWidget* owner);
  QCheckBox* CollapseNodesChbx;
  QRadioButton* CollapseGroupsBtn;
  QRadioButton* CollapseSizeBtn;
  QSpinBox* ClusterSizeSpinEdit;
  QRadioButton* CollapseByDiffBtn;
  QDoubleSpinBox* CollapseBranchesCutoffSpinEdit;
  QCheckBox* ShowClusterSizeCheckbox;
};

}  // namespace kest
