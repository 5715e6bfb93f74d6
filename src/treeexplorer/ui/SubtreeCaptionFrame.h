#pragma once
// "Subtree Caption": the caption text, whether it shows, its font and the tree's vertical alignment.
#include <QFont>

#include "treedraw/TreeCanvas.h"
#include "treeexplorer/ui/SubtreeOptionsFrame.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace kest {

class TSubtreeCaptionFrame : public TSubtreeOptionsFrame {
  Q_OBJECT
 public:
  explicit TSubtreeCaptionFrame(QWidget* owner);
  QLineEdit* NameEditBx;
  QPushButton* NameEditBxButton;
  QCheckBox* ShowCaptionCBx;
  QCheckBox* AlignVerticallyCheckbox;
  // FontDialog1's font, and the dialog (the default opens the platform's; tests replace it).
  TTreeFont CaptionFont;
  std::function<bool(QFont&)> ChooseFont;

  bool AlignVertically() const;
  void SetAlignVertically(bool value);
  void NameEditBxButtonClick();
  void LoadFromNodeAttrib(const TNodeAttrib& attrib) override;
  void SaveToNodeAttrib(TNodeAttrib& attrib) const override;
};

}  // namespace kest
