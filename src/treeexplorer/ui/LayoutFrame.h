#pragma once
// "Layout": the window builds its rows around the frame's five labels; the frame keeps the tree-style
// toolbar centred and its buttons in step with their actions.
#include "treeexplorer/ui/FrameUtils.h"

class QCheckBox;
class QLabel;
class QToolBar;

namespace kest {

class TLayoutFrame : public TCollapsibleFrame {
  Q_OBJECT
 public:
  explicit TLayoutFrame(QWidget* owner);
  QLabel* ManualResizeLabel;
  QLabel* AutoSizeTreeLabel;
  QLabel* RootOnOutgroupLabel;
  QLabel* RootOnMidpointLabel;
  QLabel* TopologyOnlyLabel;
  // Set by the window.
  QToolBar* TreeStyleToolbar = nullptr;
  QCheckBox* AlignTaxaNamesCheckBox = nullptr;
  QCheckBox* EqualBranchLengthsCheckBox = nullptr;

  void FrameResize();
  void SyncTreeStyleButtons();

 protected:
  void resizeEvent(QResizeEvent* event) override;
};

}  // namespace kest
