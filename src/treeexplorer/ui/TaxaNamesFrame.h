#pragma once
// "Tip Labels": the display options of the taxon names and markers.
#include "treeexplorer/ui/FrameUtils.h"

class QCheckBox;
class QPushButton;
class QRadioButton;

namespace kest {

class TTaxaNamesFrame : public TCollapsibleFrame {
  Q_OBJECT
 public:
  explicit TTaxaNamesFrame(QWidget* owner);
  QCheckBox* ShowTaxaNamesCheckBx;
  QPushButton* TaxaNameFontBtn;
  QSpinBox* TaxaFontSizeSpinEdit;
  QCheckBox* HideOverlappingTaxaCheckBx;
  QCheckBox* ShowNodeMarkersCheckBx;
  QPushButton* EditMarkersBtn;
  QRadioButton* InputOrderRadioBtn;
  QRadioButton* BalancedShapeRadioBtn;
};

}  // namespace kest
