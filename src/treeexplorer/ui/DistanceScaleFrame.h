/*
 * Declares both pages' controls as public members and the calls that switch between them. Use
 * those calls instead of showing a panel directly, since they keep exactly one page shown and the
 * height fitted.
 */
#pragma once
// "Scale Bar": the distance scale of distance trees or the time scale of time trees, one page shown.
#include "treeexplorer/ui/FrameUtils.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace kest {

class TDistanceScaleFrame : public TCollapsibleFrame {
  Q_OBJECT
 public:
  explicit TDistanceScaleFrame(QWidget* owner);
  QFrame* DistScalePanel;
  QCheckBox* DistanceScaleCheckBx;
  QDoubleSpinBox* DistScaleLengthSpinEdit;
  QSpinBox* DistScaleTickIntervalSpinEdit;
  QSpinBox* DistScaleFontSizeSpinEdit;
  QPushButton* DistScaleFontBtn;
  QLineEdit* CaptionEdit;
  QComboBox* LineWidthComboBx;
  QSpinBox* DistScalePrecisionSpinEdit;
  QFrame* TimescalePanel;
  QCheckBox* TimescaleCheckBx;
  QDoubleSpinBox* TimeMajorTickSpinEdit;
  QDoubleSpinBox* TimescaleMinorTickSpinEdit;
  QSpinBox* TimescaleFontSizeSpinEdit;
  QPushButton* TimescaleFontBtn;
  QLineEdit* TimescaleCaptionEdit;
  QComboBox* TimeScaleLineWidthComboBox;
  QSpinBox* TimescalePrecisionSpinEdit;

  void ShowDistanceScale();
  void ShowTimescale();
  // Follows the panel's state, so it needs no flag to be kept in step.
  bool ShowsTimescale() const;

 private:
  // Pass the two page panels in this order; swapping them selects the other page.
  void ShowPage(QFrame* shown, QFrame* hidden);
};

}  // namespace kest
