#pragma once
// "Times": the display of divergence times and their confidence intervals.
#include "treeexplorer/ui/FrameUtils.h"

class QCheckBox;
class QPushButton;

namespace kest {

class TDivergenceTimesFrame : public TCollapsibleFrame {
  Q_OBJECT
 public:
  explicit TDivergenceTimesFrame(QWidget* owner);
  QCheckBox* DivTimesDisplayCheckBx;
  QPushButton* FontBtn;
  QSpinBox* DivTimesFontSizeSpinEdit;
  QSpinBox* DivTimesPrecisionSpinEdit;
  QCheckBox* HideOverlappingDivTimesCheckBx;
  QCheckBox* ShowNodeHeightErrBarsCheckBx;
};

}  // namespace kest
