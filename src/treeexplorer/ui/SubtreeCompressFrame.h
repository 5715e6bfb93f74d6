#pragma once
// "Compress Subtree": manual compression, the tree's vertical unit of compressed subtrees and the fill.
#include "treeexplorer/ui/SubtreeOptionsFrame.h"

class QCheckBox;

namespace kest {

class TStylePicker;

class TSubtreeCompressFrame : public TSubtreeOptionsFrame {
  Q_OBJECT
 public:
  explicit TSubtreeCompressFrame(QWidget* owner);
  QCheckBox* CompressSubtreeCBx;
  QSpinBox* PixelsPerGroupSEdit;
  TStylePicker* FillStyleCmbBx;
  int PixelsPerGroup() const;
  void SetPixelsPerGroup(int value);
  void LoadFromNodeAttrib(const TNodeAttrib& attrib) override;
  void SaveToNodeAttrib(TNodeAttrib& attrib) const override;
};

}  // namespace kest
