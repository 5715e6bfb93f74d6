#pragma once
// Asks how a results matrix is exported: format, matrix or pair list, triangle, where the second values
// go and how many decimals.
#include <QDialog>
#include <memory>
#include <string>

#include "data/DistExportOptions.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;
class QSpinBox;

namespace kest {

class TOutputMatrixDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TOutputMatrixDlg(QWidget* parent = nullptr);

  int NoOfRows = 0;
  int NoOfColumns = 0;
  bool AllowNegative = false;
  bool IsColumnarData = false;
  bool AllowKestFormat = true;
  bool AllowXlsx = true;
  bool AllowCsv = true;
  bool AllowText = true;
  int Precision = 2;  // the decimals offered when the user turns full precision off

  void SetHasStdErr(bool on);
  bool HasStdErr() const { return FHasStdErr; }
  // Raises "Invalid export format" for a selection that matches no entry.
  std::unique_ptr<TDistExportOptions> GetExportOptions() const;
  void SelectKestFormat();
  void SelectXlsxFormat();
  void SelectCsvFormat();
  void SelectTextFormat();
  void SelectFormat(const std::string& entry);
  bool IsKestFormatSelected() const;
  bool IsXlsxSelected() const;
  bool IsOdsSelected() const;
  // Applies the allow flags and presets (the dialog does it when shown).
  void Prepare();
  void UpdateControls();

  QComboBox* OutputFormatComboBox = nullptr;
  QComboBox* TypeCombo = nullptr;
  QComboBox* MatrixSideComboBx = nullptr;
  QComboBox* MatrixFormatComboBx = nullptr;
  QSpinBox* PrecisionSE = nullptr;
  // On at first: the file gets every value as it is held; choosing decimals turns it off.
  QCheckBox* FullPrecisionBox = nullptr;
  QRadioButton* DistancesBtn = nullptr;
  QRadioButton* StdErrBtn = nullptr;
  QLabel* TypeLabel = nullptr;
  QLabel* SideLabel = nullptr;
  QLabel* FormatLabel = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  bool FHasStdErr = false;
  bool FPrepared = false;
  bool FUpdating = false;
  std::string FPreset;
};

}  // namespace kest
