#pragma once
// TDefineNewGeneticCodeDlg: the modal editor in which the user names a genetic code table and picks the
// amino acid of each of the 64 codons in the classic codon grid.
#include <QDialog>
#include <array>
#include <string>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace kest {

class TDefineNewGeneticCodeDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TDefineNewGeneticCodeDlg(QWidget* parent = nullptr);
  static constexpr int kHelpContext = 3057;

  // Kept only with at least 64 characters; shown when the window is shown next.
  void SetCodeTable(const std::string& table);
  std::string GetCodeTable() const;
  void SetCodeTableName(const std::string& name);
  std::string GetCodeTableName() const;
  void SetNameReadOnly(bool readOnly);

  void OkBtnClick();
  void CancelBtnClick();
  void HelpBtnClick();

  QLineEdit* NewTableNameEdit;
  // The lists by codon code (16 x first + 4 x second + third, bases U C A G).
  std::array<QComboBox*, 64> Combos{};
  QPushButton* ToolButton1;  // help
  QPushButton* ToolButton2;  // cancel
  QPushButton* ToolButton3;  // OK

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormShow();
  std::string FCodeTable;
  int FSavedItemIndex = 0;
};

}  // namespace kest
