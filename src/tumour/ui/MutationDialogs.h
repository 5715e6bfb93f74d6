/*
 * Declares three dialogs whose widgets and actions are public pointers, null until they are set.
 * The welcome form is run modally by the mutation-diagnosis command, the explorer creates one
 * search dialog and holds on to it, and the message window takes text line by line through
 * AddLine.
 */
#pragma once
// The small windows around the mutation explorer: "Select Run Mode", the find dialog and the message window.
#include <QDialog>
#include <string>

class QAction;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolBar;
class QToolButton;

namespace kest {

class TMdWelcomeForm : public QDialog {
  Q_OBJECT
 public:
  explicit TMdWelcomeForm(QWidget* owner);
  void DoInteractiveButtonClick();
  void LoadFileButtonClick();
  void CancelButtonClick();
  void SpeedButton1Click();
  void SpeedButton2Click();

  std::string WizardHelp;
  std::string FileHelp;
  QLabel* Label2 = nullptr;
  QPushButton* SpeedButton1 = nullptr;
  QPushButton* SpeedButton2 = nullptr;
  QToolBar* ToolBar1 = nullptr;
  QAction* WizardAction = nullptr;
  QAction* FileAction = nullptr;
  QAction* CancelAction = nullptr;
  QToolButton* ButtonOf(QAction* action) const;
};

class TVorelSearchDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TVorelSearchDlg(QWidget* owner);
  std::string Text() const;
  QLabel* Label1 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QPushButton* OkButton = nullptr;
  QPushButton* CancelButton = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
};

class TVorelMessageDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TVorelMessageDlg(QWidget* owner);
  void AddLine(const std::string& line);
  // accept() hides the window and makes exec() return Accepted, where Escape would give Rejected.
  void CloseActionExecute() { accept(); }
  QPlainTextEdit* Memo1 = nullptr;
  QToolBar* ToolBar1 = nullptr;
  QAction* CloseAction = nullptr;
};

}  // namespace kest
