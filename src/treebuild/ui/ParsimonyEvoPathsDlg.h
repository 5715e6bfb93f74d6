#pragma once
// The prompt shown when one site has more equally parsimonious reconstructions than the path limit:
// continue at the site with a new limit or move on; after 30 seconds it continues by itself.
#include <QDialog>

#include "treebuild/EvoPathsPrompt.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace kest {

class TEvoPathsDlg : public QDialog, public IEvoPathsPrompt {
  Q_OBJECT
 public:
  explicit TEvoPathsDlg(QWidget* parent = nullptr);

  int32_t Countdown = 30;

  void SetNumPaths(int64_t n) override;
  int32_t ShowModal() override { return exec(); }
  int64_t NumPaths() const override { return FNumPaths; }
  bool AskAgain() const override { return FAskAgain; }

  void FormCreate();
  void ContinueBtnClick();
  void SkipBtnClick();
  void Timer1Timer();

  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Image1 = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* CountLabel = nullptr;
  QLabel* Label4 = nullptr;
  QCheckBox* CheckBox1 = nullptr;
  QLineEdit* NumPathsEdit = nullptr;
  QPushButton* SkipBtn = nullptr;
  QPushButton* ContinueBtn = nullptr;
  QLabel* InvalidPathsLabel = nullptr;
  QTimer* Timer1 = nullptr;

 private:
  // False (the dialog stays open, the red notice shown) when the edit holds no valid number.
  bool AcceptNumber();
  int64_t FNumPaths = 1000;
  bool FAskAgain = true;
};

// Installs the factory through which the engine's averaging asks for this prompt.
void RegisterEvoPathsDlg();

}  // namespace kest
