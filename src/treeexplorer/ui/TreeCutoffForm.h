#pragma once
// The cut-off percentages of the condensed and the consensus tree; the explorer reads the spin edits.
#include <QDialog>

class QAction;
class QSpinBox;
class QToolBar;

namespace kest {

class TTreeCutoffForm : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kHelpContext = 5507;
  explicit TTreeCutoffForm(QWidget* owner = nullptr);
  QSpinBox* CondensedSEdit;
  QSpinBox* ConsensusSEdit;
  QWidget* ButtonsPanel;
  QToolBar* ToolBar1;
  QAction* OkAction;
  QAction* CancelAction;
  QAction* HelpAction;
  void HelpActionExecute();
};

}  // namespace kest
