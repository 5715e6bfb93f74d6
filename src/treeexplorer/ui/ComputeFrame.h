#pragma once
// "Compute": time tree, Deduroda, consensus and condensed trees, each a label with a one-button toolbar.
#include "treeexplorer/ui/FrameUtils.h"

class QLabel;
class QToolBar;
class QToolButton;

namespace kest {

class TComputeFrame : public TCollapsibleFrame {
  Q_OBJECT
 public:
  explicit TComputeFrame(QWidget* owner);
  QLabel* OperationLabel;
  QToolBar* OperationToolbar;
  QToolButton* ComputeVaduzazeBtn;
  QLabel* DedurodaLabel;
  QToolBar* DedurodaToolbar;
  QToolButton* DedurodaBtn;
  QLabel* ConsensusLabel;
  QToolBar* ConsensusToolbar;
  QToolButton* ConsensusTreeBtn;
  QLabel* ConsensusLabel2;
  QSpinBox* ConsensusTreeCutoffSpinEdit;
  QLabel* CondensedLabel;
  QToolBar* CondensedToolbar;
  QToolButton* CondensedTreeBtn;
  QLabel* CondensedLabel2;
  QSpinBox* CondensedTreeCutoffSpinEdit;
};

}  // namespace kest
