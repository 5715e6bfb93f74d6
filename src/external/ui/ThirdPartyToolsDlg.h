#pragma once
// The web tools window: the tools the program uses on the web, their descriptions and installed marks,
// and a connectivity check that fetches a page and lists the absolute links found in it.
#include <QDialog>
#include <string>
#include <vector>

class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace kest {

// The connectivity-check page (a setting; the Datamonkey address unless set).
std::string WebToolsCheckUrl();
// The targets of the page's anchors that are absolute http(s) addresses, in page order.
std::vector<std::string> AbsoluteHttpLinks(const std::string& html);

class TThirdPartyForm : public QDialog {
  Q_OBJECT
 public:
  explicit TThirdPartyForm(QWidget* parent = nullptr);

  // Row 1 Datamonkey, row 2 Quarvest; row 0 is the header. "1" checked, "0" not.
  std::string CheckCell(int row) const;
  std::string InstalledCell(int row) const;
  void InstallBtnClick();
  void UninstallBtnClick();
  void ExecuteBtnClick();
  void SelectCell(int row, int column);

  QTableWidget* Grid() const { return FGrid; }
  QPlainTextEdit* Memo() const { return FMemo; }
  QPushButton* InstallBtn() const { return FInstall; }
  QPushButton* UninstallBtn() const { return FUninstall; }
  QPushButton* ExecuteBtn() const { return FExecute; }

 private:
  QTableWidget* FGrid = nullptr;
  QPlainTextEdit* FMemo = nullptr;
  QPushButton* FInstall = nullptr;
  QPushButton* FUninstall = nullptr;
  QPushButton* FExecute = nullptr;
};

void RegisterWebToolsWindow();

}  // namespace kest
