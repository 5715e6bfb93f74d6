#pragma once
// "Marker": the marker drawn at a subtree's node, its colour, and whether it replaces the taxon markers.
#include "treeexplorer/ui/SubtreeOptionsFrame.h"

class QCheckBox;

namespace kest {

class TColorButton;
class TStylePicker;

class TSubtreeMarkersFrame : public TSubtreeOptionsFrame {
  Q_OBJECT
 public:
  explicit TSubtreeMarkersFrame(QWidget* owner);
  TStylePicker* MarkerShapeCmbBx;
  TColorButton* MarkerColorCmbBx;
  QCheckBox* OverwriteMarkerCkBx;
  void LoadFromNodeAttrib(const TNodeAttrib& attrib) override;
  void SaveToNodeAttrib(TNodeAttrib& attrib) const override;
};

}  // namespace kest
