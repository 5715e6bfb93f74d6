#pragma once
// A message that stays on top without blocking: with a Close button, or with a row of custom buttons whose
// choice goes to a callback. The window frees itself when it closes.
#include <QDialog>
#include <QPoint>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QPushButton;
class QToolBar;
class QWidget;

namespace kest {

class TNonModalMessageDlg;
using TNonModalButtonClicked = std::function<void(TNonModalMessageDlg* sender)>;

class TNonModalMessageDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TNonModalMessageDlg(QWidget* parent = nullptr);

  void OkActionExecute();
  // The state of the window for developers.
  std::string DeveloperStateText() const;
  void DeveloperActionExecute();

  // Index of the custom button clicked, -1 when none.
  int SelectedButton = -1;
  TNonModalButtonClicked OnButtonClicked;

  QLabel* Label1() const { return FLabel1; }
  QAction* OkAction() const { return FOkAction; }
  QAction* DeveloperAction() const { return FDeveloperAction; }
  QToolBar* ToolBar1() const { return FToolBar1; }
  const std::vector<QPushButton*>& CustomButtons() const { return FCustomButtons; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  friend TNonModalMessageDlg* ShowNonModalButtons(const QStringList&, const std::string&, const std::string&,
                                                  TNonModalButtonClicked, QPoint);
  void FormActivate();
  void CustomButtonClick(QPushButton* button);

  QLabel* FLabel1 = nullptr;
  QWidget* FPanel1 = nullptr;
  QToolBar* FToolBar1 = nullptr;
  QAction* FOkAction = nullptr;
  QAction* FDeveloperAction = nullptr;
  std::vector<QPushButton*> FCustomButtons;
};

// Shows the message in a new window at the position (left, top) without blocking; returns the window.
TNonModalMessageDlg* ShowNonModalMessage(const std::string& message, const std::string& caption,
                                         QPoint position);
// The same with one custom button per caption instead of the Close button; a click reports the button's
// index through SelectedButton to the callback, then the window closes.
TNonModalMessageDlg* ShowNonModalButtons(const QStringList& buttonCaptions, const std::string& caption,
                                         const std::string& message, TNonModalButtonClicked onButtonClicked,
                                         QPoint position);

}  // namespace kest
