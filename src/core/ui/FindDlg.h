#pragma once
// Modeless window that steps through the tips or labelled internal nodes of a tree display whose labels
// contain or start with a text; the display matches, highlights and scrolls.
#include <QDialog>
#include <string>

class QAction;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolBar;

namespace kest {

class ITreeLabelSearch;

class TFindDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TFindDlg(QWidget* parent = nullptr);

  bool SearchNodeLabels() const { return FSearchNodeLabels; }
  void SetSearchNodeLabels(bool on);
  void Search(const std::string& query);
  void SearchBitBtnClick();
  void BitBtn1Click();
  void TaxaNameEditChange();

  int MatchCount = 0;
  int FocusedMatch = 0;
  std::string LastSearchText;
  // Not owned; set by the opener.
  ITreeLabelSearch* Tree = nullptr;

  QLabel* SearchLbl;
  QLineEdit* TaxaNameEdit;
  QRadioButton* ContainsTermBtn;
  QRadioButton* StartsWithTermBtn;
  QLabel* ResultsInfoLabel;
  QToolBar* ToolBar1;
  QAction* CancelAction;
  QAction* NextAction;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  bool FSearchNodeLabels = false;
};

}  // namespace kest
