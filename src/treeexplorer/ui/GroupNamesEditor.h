#pragma once
// The group-name dialog: enter or pick the group name of the focused taxon or cluster.
#include <QDialog>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QToolBar;

namespace kest {

class TGroupNamesEditor : public QDialog {
  Q_OBJECT
 public:
  explicit TGroupNamesEditor(QWidget* owner = nullptr);
  QLabel* GroupEditLabel;
  QLineEdit* GroupEdit;
  QListWidget* NamesListBox;
  QToolBar* ToolBar1;
  QAction* SaveAction;
  QAction* CancelAction;

  void SetGroupNames(const std::vector<std::string>& names);
  void SetTaxonAndGroup(const std::string& taxon, const std::string& group);
  std::string GetGroupName() const;
  void NamesListBoxDblClick();

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
};

}  // namespace kest
