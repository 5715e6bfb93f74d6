#pragma once
// The results matrix window: one TD_DisplayMatrix laid out in a grid (names in the fixed column, column
// numbers or captions in the fixed row), with the commands that sort, search, average and export it.
#include <QFont>
#include <QMainWindow>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "core/IniPropStorage.h"
#include "core/ui/KestWindowInfo.h"
#include "results/D_DisplayMatrix.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QTableView;
class QToolBar;
class QToolButton;
class QWidget;

namespace kest {

class TAnalysisInfo;
class TDisplayMatrixModel;
class TOutputMatrixDlg;

class IFormObserver {
 public:
  virtual ~IFormObserver() = default;
  virtual void FormClosed(QWidget* form) = 0;
};

// Bits of SetAvailableExports.
enum : int { kExportNative = 1, kExportCsv = 2, kExportExcel = 4, kExportText = 8 };

class TDisplayMatrixDlg : public QMainWindow, public ITrayCaption {
  Q_OBJECT

 public:
  explicit TDisplayMatrixDlg(QWidget* parent = nullptr);
  ~TDisplayMatrixDlg() override;

  // The window owns both from then on.
  void SetD_DisplayMatrix(std::unique_ptr<TD_DisplayMatrix> matrix);
  void SetVS_DisplayMatrix(std::unique_ptr<TVS_DisplayMatrix> viewState);
  void SetAnalysisSummary(std::unique_ptr<TStringList> lines);
  // The analysis the caption reads: kept for the window's life.
  void SetAnalysisInfo(std::unique_ptr<TAnalysisInfo> info);
  void SetAvailableExports(int bits);
  int GetNoOfTaxa() const { return FMatrix ? FMatrix->NoOfTaxa : 0; }
  int GetNoOfGps() const { return FMatrix ? FMatrix->NoOfGps : 0; }
  // "Matrix Display (%.0n taxa with %.0n groups)" and its shorter forms; the title without either.
  std::string GetTrayCaption() const override;
  // r: 1-based display row.
  std::string GetRowLabel(int r, bool withNumber) const;
  void AddFormObserver(IFormObserver* observer);

  TD_DisplayMatrix* Matrix() const { return FMatrix.get(); }
  TVS_DisplayMatrix* ViewState() const { return FViewState.get(); }
  QTableView* Grid() const { return FGrid; }
  int SearchHitRow() const { return FSearchHitRow; }
  int DisplayPrecision() const { return FDisplayPrecision; }
  QString StatusText(int panel) const;
  bool ShowNames() const;
  bool ShowGroupNames() const;
  bool ShowPairNames() const;

  // Runs the first activation now (the window does it when first shown).
  void InitializeDisplay();
  // The cell under the last right click (grid row and column, the fixed ones counted as 0).
  void SetPopupCell(int row, int col) {
    FPopupRow = row;
    FPopupCol = col;
  }

  // Shared by every matrix window for the run: the Show Group Names check last closed.
  static bool LastShowGroupNames;

  QAction* LowerLeftAction = nullptr;
  QAction* UpperRightAction = nullptr;
  QAction* ShowPairNamesAction = nullptr;
  QAction* IncPrecisionAction = nullptr;
  QAction* DecPrecisionAction = nullptr;
  QAction* ExportDataAction = nullptr;
  QAction* ExportExcelAction = nullptr;
  QAction* ExportToCsvAction = nullptr;
  QAction* ExportToKestAction = nullptr;
  QAction* ExportTextAction = nullptr;
  QAction* ShowCaptionAction = nullptr;
  QAction* ShowAnalysisSummaryAction = nullptr;
  QAction* FindFirstAction = nullptr;
  QAction* FindNextAction = nullptr;
  QAction* FIndPreviousAction = nullptr;
  QAction* ActionToggleSearchTools = nullptr;
  QAction* HideSearchToolsAction = nullptr;
  QAction* ActionSortByGroup = nullptr;
  QAction* ActionSortAlphabetical = nullptr;
  QAction* ActionMoveToBottom = nullptr;
  QAction* ActionMoveToTop = nullptr;
  QAction* ActionSortByDistToFocalOtu = nullptr;
  QAction* ActionRestoreInputOrder = nullptr;

  QAction* ShowTitleItem = nullptr;
  QAction* ShowDescriptionItem = nullptr;
  QAction* SaveToFileItem = nullptr;
  QAction* ShowInvalidPairsItem = nullptr;
  QAction* QuitItem = nullptr;
  QAction* ShowPairNameItem = nullptr;
  QAction* ShowTaxaNamesItem = nullptr;
  QAction* ShowGpNamesItem = nullptr;
  QAction* SortByGroupNameItem = nullptr;
  QAction* FontItem = nullptr;
  QAction* AvgAllItem = nullptr;
  QAction* WithinGpsItem = nullptr;
  QAction* BetweenGpsItem = nullptr;
  QAction* NetGpsItem = nullptr;
  QAction* CaptionItem = nullptr;
  QAction* AskAssistantItem = nullptr;
  QMenu* AverageMenu = nullptr;
  QMenu* NamesPopup = nullptr;
  QWidget* SearchBar = nullptr;
  QLineEdit* SearchEdit = nullptr;
  QToolBar* ToolBar = nullptr;

  // The commands, for the menus, buttons and tests.
  void SortRows(TMatrixSort how);
  // Moves the row under the last right click to the display position (1-based).
  void MovePopupRow(int to);
  void FindFirst();
  void FindNext();
  void FindPrevious();
  void ShowOverallAverage();
  // kind: gdWithinGroupMean, gdBetweenGroupMean or gdNetGroupMean; the new window (shown).
  TDisplayMatrixDlg* OpenGroupAverages(TDistType kind);
  void ShowInvalidPairs();
  void ShowCaption();
  // preset: the format entry to preselect, empty for the dialog's default.
  void ExportMatrix(const std::string& preset);
  void ChangePrecision(int delta);
  void SetLowerLeft(bool lowerLeft);

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void BuildActions();
  void BuildMenus();
  void BuildToolbar();
  void BuildSearchBar();
  void UpdateStatus();
  void AdjustColumnWidths(bool names, bool values);
  void Repaint();
  void RestoreHit(int inputIndex);
  int FindQuery(const std::string& query, int start, bool forward);
  int SearchRows(const std::string& query, int start, bool forward) const;
  bool PrepareSearch(std::string& query);
  int FocusedRow() const;
  void FocusRow(int row);
  void GpsAvgItemClick(QObject* sender);
  void OpenInEditor(const TStringList& lines, const std::string& caption);
  // Asks where a spreadsheet export goes; false when the user gave up.
  bool AskExportFileName(TDistExportOptions& options);
  void LoadStoredProperties();
  void StoreProperties();

  // Declared before the matrix: its caption reads the info until the matrix goes.
  std::unique_ptr<TAnalysisInfo> FAnalysisInfo;
  std::unique_ptr<TD_DisplayMatrix> FMatrix;
  std::unique_ptr<TVS_DisplayMatrix> FViewState;
  TDisplayMatrixModel* FModel = nullptr;
  QTableView* FGrid = nullptr;
  QLabel* FStatus1 = nullptr;
  QLabel* FStatus2 = nullptr;
  int FSearchHitRow = -1;
  int FDisplayPrecision = 3;
  int FPopupCol = -1;
  int FPopupRow = -1;
  int FAvailableExports = 15;
  std::vector<IFormObserver*> FFormObservers;
  QAction* FNativeButton = nullptr;
  QAction* FExportSeparator = nullptr;
  QAction* FExcelSeparator = nullptr;
  QAction* FSaveSeparator = nullptr;
  QAction* FGroupItemsSeparator = nullptr;
  // The grid font, the font dialog's font and the export dialog's place, kept between runs.
  TIniPropStorage FStoredProperties{"TDisplayMatrixDlg"};
  QFont FFontDialogFont;
  std::string FSaveFolder;
  std::string FSaveFileName;
  friend class TDisplayMatrixDelegate;
};

}  // namespace kest
