#pragma once
// "Branch": the display options of branch lengths and the branch line width.
#include "treeexplorer/ui/FrameUtils.h"

class QCheckBox;
class QPushButton;

namespace kest {

class TBranchLengthsFrame : public TCollapsibleFrame {
  Q_OBJECT
 public:
  explicit TBranchLengthsFrame(QWidget* owner);
  QCheckBox* BLensCheckBx;
  QPushButton* BLensFontBtn;
  QSpinBox* BlensFontSizeSpinEdit;
  QSpinBox* BLensPrecisionSpinEdit;
  QComboBox* BLensPlacementComboBx;
  QCheckBox* BLensHideIfShorterCheckBx;
  QDoubleSpinBox* BLensHideIfShorterSpinEdit;
  QComboBox* LineWidthComboBox;
};

}  // namespace kest
