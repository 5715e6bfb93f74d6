#pragma once
// The small dialog the alignment editor starts with: a new alignment, a saved alignment session or
// sequences from a file. One form for the whole run, created among the shared windows; the choice last
// checked is kept between runs.
#include <QDialog>

class QAction;
class QLabel;
class QRadioButton;
class QToolBar;

namespace kest {

class TWelcomeForm : public QDialog {
  Q_OBJECT

 public:
  explicit TWelcomeForm(QWidget* owner = nullptr);
  ~TWelcomeForm() override;

  QLabel* Label1() const { return FLabel1; }
  QRadioButton* NewAlignmentBtn() const { return FNew; }
  QRadioButton* OpenSessionBtn() const { return FSession; }
  QRadioButton* OpenFileBtn() const { return FFile; }
  QToolBar* ToolBar1() const { return FToolBar; }
  QAction* CancelAction() const { return FCancel; }
  QAction* OkAction() const { return FOk; }

  void CancelBtnImgClick();
  void OkBtnImgClick();
  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void RestoreChoice();
  void SaveChoice();

  QLabel* FLabel1 = nullptr;
  QRadioButton* FNew = nullptr;
  QRadioButton* FSession = nullptr;
  QRadioButton* FFile = nullptr;
  QToolBar* FToolBar = nullptr;
  QAction* FCancel = nullptr;
  QAction* FOk = nullptr;
};

// The shared form; null before the shared windows are created.
TWelcomeForm* WelcomeForm();
// Registers the form as the shared window "TWelcomeForm".
void RegisterWelcomeForm();

}  // namespace kest
