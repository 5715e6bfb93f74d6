#pragma once
// "Select Tree": which tree of a multi-tree result is shown.
#include "treeexplorer/ui/FrameUtils.h"

class QLabel;

namespace kest {

class TMultiTreesFrame : public TCollapsibleFrame {
  Q_OBJECT
 public:
  explicit TMultiTreesFrame(QWidget* owner);
  QSpinBox* TreeNumSEdit;
  QLabel* NumTreesLabel;
  // The window's set-up for a list of trees: the range, tree 1 and "out of %d trees".
  void SetNumTrees(int count);
};

}  // namespace kest
