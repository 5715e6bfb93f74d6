#pragma once
// The analysis options dialog: the rows of the operation's layout in a two-column grid with editors in its
// value cells and panels over some rows; OK, Cancel, Help and, in prototype mode, Save Settings.
#include <QDialog>
#include <memory>

#include "analysis/AnalysisPrefDlgCore.h"

class QLabel;
class QLineEdit;
class QComboBox;
class QPushButton;
class QTabWidget;
class QTableView;
class QWidget;

namespace kest {

class TPrefGridModel;
class TOptionsGridFrame;

class TAnalysisPrefDlg : public QDialog {
  Q_OBJECT
 public:
  // Modal results beyond accepted and rejected.
  static constexpr int ResultRetry = 2;
  static constexpr int ResultIgnore = 3;

  explicit TAnalysisPrefDlg(QWidget* parent = nullptr);
  ~TAnalysisPrefDlg() override;

  // The dialog as the analysis info reads it.
  IAnalysisOptionsSource& Source();
  TAnalysisPrefDlgCore& Core();
  // Builds the layout of the current operation and fits the dialog around it.
  void Activate();
  // Rows and panels again after a change of the layout.
  void RefreshRows();

  // Takes the frame (owned from now on) onto the application-options sheet.
  void ShowAppOptions(TOptionsGridFrame* frame, const QString& caption);
  void HideAppOptions();

  QTableView* Grid() const { return FGrid; }
  QTabWidget* Pages() const { return FPages; }
  QPushButton* OkButton() const { return FOkButton; }
  QPushButton* CancelButton() const { return FCancelButton; }
  QPushButton* HelpButton() const { return FHelpButton; }
  // The panel placed over a row, or null when it is not shown.
  QWidget* RowPanel(TRowPanelKind kind) const;

  void reject() override;

 protected:
  void done(int result) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  class TWindowCore;
  void OkBtnClick();
  void SaveSettingsBtnClick();
  void HelpBtnClick();
  void PlaceRowPanels();
  QWidget* MakeRowPanel(TRowPanelKind kind);
  void BuildDataSettingsPage();
  void ShowDataSettingsPageForMode();
  void ShowDataTypeSettings();
  void AutoSizeColumns();
  void FitColumns();
  void FitDialog();

  std::unique_ptr<TWindowCore> FCore;
  TPrefGridModel* FGridModel = nullptr;
  QTabWidget* FPages = nullptr;
  QWidget* FSummaryTab = nullptr;
  QWidget* FAppOptionsSheet = nullptr;
  QWidget* FDataSettingsPage = nullptr;
  QTableView* FGrid = nullptr;
  QPushButton* FOkButton = nullptr;
  QPushButton* FCancelButton = nullptr;
  QPushButton* FHelpButton = nullptr;
  QLabel* FDataTypeLabel = nullptr;
  QLineEdit* FMissingEdit = nullptr;
  QLineEdit* FIdenticalEdit = nullptr;
  QLineEdit* FGapEdit = nullptr;
  QComboBox* FSitesCombo = nullptr;
  QLineEdit* FLabelsEdit = nullptr;
  TOptionsGridFrame* FAppFrame = nullptr;
  QWidget* FPanels[RowPanelCount] = {};
};

// Registers the shared window: created once at start-up as a child of the main window, installed as the
// options source of every analysis, told of the running likelihood analyses.
void RegisterAnalysisPrefDlg(QWidget* mainForm);

}  // namespace kest
