#pragma once
// "Subtree": the window turns the six labels into one-button rows; below them the drawing-options panel.
#include "treeexplorer/ui/FrameUtils.h"

class QCheckBox;
class QLabel;
class QMenu;
class QToolBar;
class QToolButton;

namespace kest {

class TSubtreeFrame : public TCollapsibleFrame {
  Q_OBJECT
 public:
  explicit TSubtreeFrame(QWidget* owner);
  QLabel* CompressLabel;
  QLabel* FlipLabel;
  QLabel* SwapLabel;
  QLabel* RootTreeLabel;
  QLabel* PointerLabel;
  QLabel* DisplayTreeSeparatelyLabel;
  QFrame* DrawingOptionsPanel;
  QLabel* DrawingOptionsLabel;
  QCheckBox* UseSubtreeOptionsCheckBx;
  QCheckBox* UseGroupOptionsCheckBx;
  QToolBar* ToolBar1;
  QToolButton* FormatSubtreeBtn;
  QMenu* DrawingOptionsPopup;
  QAction* FormatSubtreeItem;
  // Raised by a click on "Drawing Options..." and by "Format Subtree".
  std::function<void()> OnDrawingOptions;
};

}  // namespace kest
