#pragma once
// TSelectGeneticCodeDlg: the modal choice of the genetic code for coding data. It lists the named code
// tables (one ticked), lets the user add, edit and delete tables for the window's lifetime, and shows a
// table as a codon grid or its synonymous-site statistics.
#include <QDialog>
#include <functional>
#include <string>

class QListWidget;
class QPushButton;
class QSpinBox;

namespace kest {

class TDefineNewGeneticCodeDlg;

class TSelectGeneticCodeDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TSelectGeneticCodeDlg(QWidget* parent = nullptr);
  ~TSelectGeneticCodeDlg() override;
  static constexpr int kHelpContext = 3056;

  // Ticks the table of that name (trimmed, blanks as underscores, case ignored); raises when none has it.
  void SetCodeTableName(const std::string& name);
  std::string GetCodeTableName() const;
  std::string GetCodeTable() const;
  void SelectCode(int index);
  int Count() const;

  void AddSBtnClick();
  void EditSBtnClick();
  void DeleteSBtnClick();
  void ViewSBtnClick();
  void ComputeSBtnClick();
  void OkBtnClick();
  void CancelBtnClick();
  void HelpBtnClick();
  // The two reports of the highlighted table, as the View and Statistics commands deliver them.
  void WriteCodeTable();
  void WriteSynSiteStatistics();

  QListWidget* NamesLBx;
  QListWidget* CodesLBx;   // hidden: the tables beside their names
  QSpinBox* CodeSelSEdit;  // hidden: the ticked position
  QPushButton* AddSBtn;
  QPushButton* DeleteSBtn;
  QPushButton* EditSBtn;
  QPushButton* ViewSBtn;
  QPushButton* ComputeSBtn;
  QPushButton* OkBtn;
  QPushButton* CancelBtn;
  QPushButton* HelpBtn;

  // The code-table editor under the window; tests and callers may look at it while it is shown.
  TDefineNewGeneticCodeDlg* Editor() const { return FEditor; }

 private:
  // The highlighted row; with none, the ticked one is highlighted first.
  int HighlightedRow();
  int IndexOfName(const std::string& name, int except) const;
  // Runs the editor on a name and table until the name is acceptable or the user cancels.
  bool RunEditor(const std::string& name, const std::string& table, int editedRow, std::string& outName,
                 std::string& outTable);
  void NamesLBxClickCheck(int row);
  // The code grid or the synonymous-site statistics of the highlighted table, delivered as the output
  // prompt says.
  void WriteReport(bool statistics);
  bool FUpdating = false;
  TDefineNewGeneticCodeDlg* FEditor;
};

// Makes this window the genetic-code question of the opening routines.
void InstallGeneticCodePrompt();
// The main window's select-genetic-code command: true when the user chose a code, which the active data
// then carry.
bool SelectActiveDataGeneticCode(QWidget* parent);

}  // namespace kest
