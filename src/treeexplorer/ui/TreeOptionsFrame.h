#pragma once
// "Tree": sizes and angles of the rectangular, circular and radiation layouts, one page shown. Its setters
// raise Updating for their duration, so that the change handlers can ignore the events they cause.
#include "treeexplorer/ui/FrameUtils.h"

class QCheckBox;
class QLabel;
class QSlider;
class QStackedWidget;

namespace kest {

class TTreeCustomControl;

class TTreeOptionsFrame : public TCollapsibleFrame {
  Q_OBJECT
 public:
  explicit TTreeOptionsFrame(QWidget* owner);
  QStackedWidget* PageControl1;
  QWidget* RectangularPage;
  QWidget* CircularPage;
  QWidget* RadialPage;
  QSpinBox* TaxonSeparationSpinEdit;
  QSlider* TaxonSeparationTrackBar;
  QSpinBox* TreeWidthSpinEdit;
  QSlider* TreeWidthTrackBar;
  QSpinBox* StartAngleSpinEdit;
  QSpinBox* RadiusSpinEdit;
  QSpinBox* CenterHoleSpinEdit;
  QCheckBox* HorizNamesChBox;
  QSpinBox* RadiationBranchLengthSpinEdit;
  QLabel* BlensFactorLabel;
  QSpinBox* RadiationStartAngleSpinEdit;
  QCheckBox* RadiationHorizNamesChBox;

  bool Updating() const { return FUpdating; }
  void SetTaxonSeparation(int value);
  void UpdateTreeWidth(const TTreeCustomControl* tree);
  void SetRadiationBranchLength(int value, int maxValue, const QString& unitCaption);
  void SetHorizTaxonNames(bool value);
  void SetStartAngle(int value);
  void SetCenterHole(int value);
  void SetRadius(int value);
  void SetPreviewStretch(bool stretch);
  bool PreviewStretch() const { return FStretch; }
  void TaxonSeparationSpinEditChange();
  void TreeWidthSpinEditChange();

 private:
  bool FUpdating = false;
  bool FStretch = false;
  QList<QLabel*> FPreviews;
};

}  // namespace kest
