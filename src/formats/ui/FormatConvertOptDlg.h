#pragma once
// TFormatConvertOptDlg: the modal choice of the file to convert to the native format and of its format;
// a typed or chosen name preselects the format from its extension.
#include <QDialog>
#include <string>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace kest {

class TFormatConvertOptDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TFormatConvertOptDlg(QWidget* parent = nullptr);
  static constexpr int kHelpContext = 5023;

  void SetFileName(const std::string& name);
  std::string GetFileName() const;
  // The chosen entry, which is the format's TImportFormatType value.
  int GetImportFormat() const;

  void FileNameEditChange();
  void BitBtn4Click();
  void SaveBtnClick();
  void CancelBtnClick();
  void HelpBtnClick();

  QLineEdit* FileNameEdit;
  QPushButton* BitBtn4;
  QComboBox* FormatCbx;
  QPushButton* ToolButton1;  // help
  QPushButton* ToolButton2;  // cancel
  QPushButton* ToolButton3;  // OK
};

}  // namespace kest
