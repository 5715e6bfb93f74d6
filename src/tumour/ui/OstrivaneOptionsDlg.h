#pragma once
// The options of a tumour-clone run shown before every run: the input format, read coverage, the binomial
// and read-count cut-offs and the eight switches. In the prototyper it saves them as an options file.
#include <QDialog>
#include <functional>
#include <memory>

#include "analysis/AnalysisOptionsSource.h"

class QAction;
class QCheckBox;
class QDoubleSpinBox;
class QRadioButton;
class QSpinBox;
class QToolBar;

namespace kest {

class TOstrivaneOptions;

// What the module window holds, deciding which input formats may be chosen.
struct TOstrivaneInputFacts {
  bool HasCopyNumberData = false;
  bool HasCcfTable = false;
  // The read coverage given with the cancer-cell-fraction table.
  int CcfReadCoverage = 100;
};

class TOstrivaneOptionsDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TOstrivaneOptionsDlg(QWidget* owner = nullptr);
  ~TOstrivaneOptionsDlg() override;

  void SetInputFacts(const TOstrivaneInputFacts& facts) { FFacts = facts; }
  // A new options object from the controls; raises what the validating setters raise.
  std::unique_ptr<TOstrivaneOptions> GetOptions() const;
  // Shows the dialog modally: pmrOk or pmrCancel.
  TPrefModalResult ShowOptions();

  QRadioButton* CommandItems[3];  // "CNV", "SNV", "CCF"
  QSpinBox* ReadCoverageSpinEdit;
  QCheckBox* OptionACheckBox;
  QCheckBox* OptionBCheckBox;
  QSpinBox* OptionBMaxClustersSpinEdit;
  QSpinBox* OptionBMinSnvsSpinEdit;
  QCheckBox* OptionCCheckBox;
  QSpinBox* OptionCNumSnvsSpinEdit;
  QCheckBox* OptionDCheckbox;
  QSpinBox* OptionDNumSnvsSpinEdit;
  QSpinBox* NumRepsSpinEdit;
  QDoubleSpinBox* BinomialCutoffSpinEdit;
  QDoubleSpinBox* ErrorRateSpinEdit;
  QDoubleSpinBox* FrequencyCutoffSpinEdit;
  QDoubleSpinBox* TotalReadCountCutoffSpinEdit;
  QDoubleSpinBox* MutantReadCountCutoffSpinEdit;
  QCheckBox* OptionECheckBox;
  QCheckBox* OptionFCheckBox;
  QCheckBox* OptionGCheckBox;
  QCheckBox* OptionHCheckBox;
  QToolBar* ToolBar;
  QAction* CancelAction;
  QAction* OkAction;
  QAction* SaveSettingsAction;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void UpdateCommandItems();
  void SaveSettingsExecute();

  TOstrivaneInputFacts FFacts;
};

// The program's one dialog, created on first use; null before.
TOstrivaneOptionsDlg* OstrivaneOptionsDlg();
// The analysis record shows the dialog through this; facts (may be empty) tells what the module holds.
void InstallOstrivaneOptionsDlg(std::function<TOstrivaneInputFacts()> facts = {});
void ReleaseOstrivaneOptionsDlg();

}  // namespace kest
