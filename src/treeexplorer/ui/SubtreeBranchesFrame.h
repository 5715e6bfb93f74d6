#pragma once
// "Branch Drawing": which branch lines of a subtree are styled, their style, width and colour. Dashed and
// dotted lines stay one point wide.
#include "treeexplorer/ui/SubtreeOptionsFrame.h"

namespace kest {

class TColorButton;
class TStylePicker;

class TSubtreeBranchesFrame : public TSubtreeOptionsFrame {
  Q_OBJECT
 public:
  explicit TSubtreeBranchesFrame(QWidget* owner);
  TStylePicker* BranchOptionCmbBx;
  TStylePicker* BranchStyleCmbBx;
  TStylePicker* BranchWidthCmbBx;
  TColorButton* ColorCmbBx;
  void BranchStyleCmbBxChange();
  void BranchWidthCmbBxChange();
  void LoadFromNodeAttrib(const TNodeAttrib& attrib) override;
  void SaveToNodeAttrib(TNodeAttrib& attrib) const override;

 private:
  // A loaded value without an item leaves its field alone on save until the user picks an item.
  bool FWidthUnlisted = false, FStyleUnlisted = false;
};

}  // namespace kest
