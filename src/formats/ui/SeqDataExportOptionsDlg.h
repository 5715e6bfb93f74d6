#pragma once
// TSeqDataExportOptionsDlg: the choices of one sequence-data export (format, site numbers, sites left out,
// layout, title and description), handed to the writer as a TSeqExportOptions. Its choices are kept in
// the session ini from one use to the next.
#include <QDialog>
#include <string>

#include "core/IniPropStorage.h"
#include "data/SeqExportOptions.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QToolBar;

namespace kest {

class TSeqDataExportOptionsDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TSeqDataExportOptionsDlg(QWidget* parent = nullptr);
  static constexpr int kHelpContext = 3501;
  // The entries of FormatCBx, in list order.
  enum TFormatEntry { feKest, feNexusPaup4, feNexusPaup3, fePhylip, feExcel, feCsv, feFasta };

  void SetIsNucData(bool on) { FIsNucData = on; }
  // The codon boxes apply to coding data only.
  void SetIsCoding(bool on);
  void SetHasHighlightedSites(bool on) { FHasHighlightedSites = on; }
  void SetTitle(const std::string& title);
  void SetDescription(const std::string& description);
  void SetFormatNative();
  void SetFormatExcel();
  void SetFormatCsv();

  TSeqExportOptions GetExportOptions();
  int GetSitesPerLine() const;
  std::string GetTitle() const;
  // Also leaves the memo with its lines trimmed at the right.
  std::string GetDescription();
  bool IsCodonBlocks() const;

  void OkBtnClick();
  void CancelBtnClick();
  void HelpBtnClick();
  void FormatCBxChange();
  void SiteNumCBxChange();
  void InterleavedChkBxChange();
  void UpdateForFormat();

  QLineEdit* TitleEdit;
  QPlainTextEdit* DescriptionEdit;
  QComboBox* FormatCBx;
  QComboBox* SiteNumCBx;
  QComboBox* MissingAndGapDataCBx;
  QComboBox* ExportSitesCBx;
  QSpinBox* SitesPerLineSE;
  QCheckBox* InterleavedChkBx;
  QCheckBox* NoncodingChkBx;
  QCheckBox* Pos1stChkBx;
  QCheckBox* Pos2ndChkBx;
  QCheckBox* Pos3rdChkBx;
  QCheckBox* KeepFullCodonsCbox;
  // Off unless ticked here: residues are written as they are.
  QCheckBox* IdenticalSymbolChkBx;
  QToolBar* ToolBar1;
  QAction* OkAction;
  QAction* CancelAction;
  QAction* HelpAction;

  void done(int result) override;

 private:
  void ReadStoredChoices();
  void StoreChoices();
  bool AllCodonPositionsIncluded() const;
  bool FIsNucData = true;
  bool FIsCoding = false;
  bool FHasHighlightedSites = false;
  bool FUpdating = false;
  TIniPropStorage FIniPropStorage{"TSeqDataExportOptionsDlg"};
};

}  // namespace kest
