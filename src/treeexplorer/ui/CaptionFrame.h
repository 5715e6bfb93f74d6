#pragma once
// "Caption": shows or hides the figure caption; the window turns the six labels into its command rows.
#include "treeexplorer/ui/FrameUtils.h"

class QCheckBox;
class QLabel;

namespace kest {

class TCaptionFrame : public TCollapsibleFrame {
  Q_OBJECT
 public:
  explicit TCaptionFrame(QWidget* owner);
  QFrame* Panel3;
  QCheckBox* DisplayCaptionCheckBox;
  QLabel* ZoomInLabel;
  QLabel* ZoomOutLabel;
  QLabel* PrintLabel;
  QLabel* ClipboardLabel;
  QLabel* SaveToTextLabel;
  QLabel* ShowInNewWindowLabel;
};

}  // namespace kest
