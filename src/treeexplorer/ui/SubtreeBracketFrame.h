/*
 * Declares the frame whose controls hold a bracket's visibility, style, colour and width,
 * exchanged with a node attribute through the two overrides that the base class leaves pure
 * virtual.
 */
#pragma once
// "Bracket": the bracket drawn beside a subtree.
#include "treeexplorer/ui/SubtreeOptionsFrame.h"

class QCheckBox;

namespace kest {

class TColorButton;
class TStylePicker;

class TSubtreeBracketFrame : public TSubtreeOptionsFrame {
  Q_OBJECT
 public:
  explicit TSubtreeBracketFrame(QWidget* owner);
  QCheckBox* ShowBracketCBx;
  TStylePicker* BracketStyleCmbBx;
  TColorButton* BracketColorCmbBx;
  QSpinBox* BracketWidthSEdit;
  void LoadFromNodeAttrib(const TNodeAttrib& attrib) override;
  void SaveToNodeAttrib(TNodeAttrib& attrib) const override;
};

}  // namespace kest
