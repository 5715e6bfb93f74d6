#pragma once
// The modal dialog in which one divergence-time calibration is set: the two taxa whose most recent common
// ancestor is the node, and a minimum, maximum or fixed time, a range, or a density with a live plot of
// its curve and its 95% bounds. It edits a copy and writes it back only when OK passes the checks.
#include <QDialog>
#include <QWidget>
#include <memory>
#include <vector>

#include "core/StringList.h"
#include "tree/CalibrationDensity.h"
#include "tree/Calibrations.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTabWidget;
class QAction;
class QToolBar;

namespace kest {

// The density curve as a filled area (stepped for a uniform density) with bars at the interval bounds, on a
// chart control.
class TDensityPlot : public QWidget {
  Q_OBJECT
 public:
  explicit TDensityPlot(QWidget* parent = nullptr);
  void SetSeries(std::vector<TFloatPoint> area, bool stepped, std::vector<TFloatPoint> bars);
  void Clear();
  const std::vector<TFloatPoint>& AreaSeries() const { return FArea; }
  const std::vector<TFloatPoint>& BarSeries() const { return FBars; }
  bool Stepped() const { return FStepped; }
  QWidget* ChartView() const { return FView; }

 private:
  std::vector<TFloatPoint> FArea, FBars;
  bool FStepped = false;
  QWidget* FView = nullptr;
};

class TCalibrationParamsDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TCalibrationParamsDlg(QWidget* parent = nullptr);
  ~TCalibrationParamsDlg() override;

  void SetCategory(TCalibrationCategory category);
  void SetCalibration(TCalibrationTime& calibration, const TStringList& taxonNames);
  TCalibrationCategory Category() const { return FCategory; }
  // Checks the inputs and, when they pass, writes the copy back and closes with OK.
  void OkBtnClick();
  void UpdatePreview();

  QLabel* MrcaLabel;
  QComboBox *TaxonAComboBox, *TaxonBComboBox;
  QTabWidget* PageControl1;
  QWidget *UniformDistTab, *ExponentialDistTab, *NormalDistTab, *LogNormalDistTab, *SingleTimeTab, *RateTab;
  QLabel *UniformDistLbl, *UniformDistConstraintsLabel, *ExponentialDistConstraintsLabel,
      *NormalDistConstraintsLabel, *LognormalDistConstraintsLabel, *SingleTimeLabel, *FixedRateLabel;
  QLineEdit *UniformDistMinTimeEdit, *UniformDistMaxTimeEdit, *ExpDistTimeEdit, *ExpDistRateEdit,
      *NormalDistMeanEdit, *NormalDistStdDevEdit, *LogNormalOffsetSpinEdit, *LogNormalMeanSpinEdit,
      *LogNormalStdDevSpinEdit, *SingleTimeEdit, *FixedRateEdit;
  QRadioButton *MinTimeRadioBtn, *MaxTimeRadioBtn, *FixedTimeRadioBtn;
  TDensityPlot* DistributionChart;
  QToolBar* ToolBar1;
  QAction *HelpAction, *CancelAction, *OkAction;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void BuildControls();
  void TaxonChanged(bool taxonA);
  void SingleTimeTypeChanged();
  void UniformMinChanged();
  // False after showing the message and focusing the edit.
  bool CheckNumber(QLineEdit* edit, bool positive, const char* message, double& value);
  void RestoreSettings();
  void SaveSettings();

  TCalibrationTime* FCalibration = nullptr;
  std::unique_ptr<TCalibrationTime> FWorkingCopy;
  TCalibrationCategory FCategory = ccNone;
  std::unique_ptr<TCalibrationDensity> FPreviewDensity;
  bool FUpdating = false;
};

}  // namespace kest
