#pragma once
// "Image": the picture drawn beside a subtree's caption, loaded from and exported to bitmap or JPEG files.
#include <QImage>
#include <functional>

#include "treedraw/NodeAttrib.h"
#include "treeexplorer/ui/SubtreeOptionsFrame.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace kest {

class TSubtreeImageFrame : public TSubtreeOptionsFrame {
  Q_OBJECT
 public:
  explicit TSubtreeImageFrame(QWidget* owner);
  QCheckBox* ShowImageCkBx;
  QComboBox* ImagePositionCBx;
  QLabel* Image;
  QPushButton* ImageLoadBtn;
  QPushButton* ImageClearBtn;
  QPushButton* ImageExportBtn;
  // The picture dialogs; the defaults open the platform's (tests replace them). Empty means cancelled.
  std::function<QString()> ChooseImageToOpen, ChooseImageToSave;

  // The picture box's bitmap as file bytes; empty when there is none.
  const TAttribImage& Picture() const { return FPicture; }
  void ImageLoadBtnClick();
  void ImageClearBtnClick();
  void ImageExportBtnClick();
  void LoadFromNodeAttrib(const TNodeAttrib& attrib) override;
  void SaveToNodeAttrib(TNodeAttrib& attrib) const override;

 private:
  void SetPicture(TAttribImage picture);
  void UpdateButtons();
  TAttribImage FPicture;
};

}  // namespace kest
