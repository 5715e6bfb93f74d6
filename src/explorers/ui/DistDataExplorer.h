#pragma once
// TV_DistDataExplorer: the window over the active distance data. The taxa form a square grid with the
// distances in the lower-left triangle; the user selects taxa by their check boxes, searches labels,
// reorders and sorts taxa, changes precision and font, computes averages, exports and saves a session.
#include <QFont>
#include <QMainWindow>
#include <QString>
#include <memory>
#include <string>

#include "analysis/DistType.h"
#include "core/IniPropStorage.h"
#include "core/ui/KestWindowInfo.h"
#include "data/KestStringBuilder.h"
#include "data/VS_DistDataExplorer.h"
#include "explorers/DistExplorerRules.h"

class QAction;
class QFileDialog;
class QLabel;
class QLineEdit;
class QMenu;
class QStatusBar;
class QToolBar;
class QToolButton;
class QWidget;

namespace kest {

class TD_InputDistdata;
class TDistDataGrid;

class TV_DistDataExplorer : public QMainWindow, public IDistExplorerControls, public ITrayCaption {
  Q_OBJECT

 public:
  explicit TV_DistDataExplorer(QWidget* parent = nullptr);
  ~TV_DistDataExplorer() override;

  // After a distance file was opened.
  void Initialize();
  // After the taxa selection changed elsewhere (the changed flag of the taxa is set).
  void RefreshSelection();
  int DisplayedTaxaCount() const;
  void ClearSearchHighlight();
  void AutoSizeColumns();
  void UpdateNameColumnWidth();
  std::string RowLabel(int gridRow);
  // The grid sized to the data, as the session reader does before the view state is applied.
  void SizeGridToData();

  void ShowDistDataGroupMeans(TDistType kind);
  // The export; a Sender other than a preset button presets no format.
  void FileSaveToFileItemClick(QObject* sender);
  // The session save, run now (the Save Session item queues it); false when nothing was saved.
  bool SaveSession();
  void UpdateGroupCommands();
  // The grid's row move, by grid rows.
  void MoveRow(int fromGridRow, int toGridRow);
  void ShowOverallAverage();
  void ChangePrecision(bool up);
  void FindFirst();
  void FindNext();
  void FindPrevious();
  void EditTaxaGroups();
  // The cell of the last right click.
  void SetClickedCell(int col, int row) {
    ClickedCol = col;
    ClickedRow = row;
  }

  // IDistExplorerControls.
  bool ShowOnlySelectedChecked() const override;
  bool ShowGroupNamesChecked() const override;
  void ClickShowOnlySelected() override;
  void ClickShowGroupNames() override;
  TVS_Font DrawingFont() const override;
  void SetDrawingFont(const TVS_Font& font) override;
  std::string GetTrayCaption() const override;

  // Takes the 16- or 32-pixel check images for a screen of this resolution.
  void ChooseCheckImages(double screenPixelsPerInch);
  int CheckImageSize() const { return FCheckImageSize; }
  // The help context of an item: its own, else its menu's, else the window's.
  int HelpContextOf(const QAction* item) const;
  // F1: the page of the open menu's highlighted item, else of the window.
  void ShowContextHelp();
  // The font dialog's font, the save dialog's folder and the grid's font, kept between runs.
  void StoreProperties();

  TDistDataGrid* Grid() const { return DataGrid; }
  int FoundRow = -1;
  int Precision = 3;
  bool SelectionChanged = false;
  bool DisplayChanged = false;
  int ClickedCol = 0;
  int ClickedRow = 0;

  QToolBar* MainToolBar = nullptr;
  QWidget* SearchPanel = nullptr;
  QLineEdit* SearchEdit = nullptr;
  QStatusBar* StatusBar = nullptr;
  QMenu* AverageMenu = nullptr;
  QMenu* NamesColumnPopupMenu = nullptr;
  QAction* EditTaxaGroupsItem = nullptr;
  QAction* SaveSessionItem = nullptr;
  QAction* ExportItem = nullptr;
  QAction* QuitItem = nullptr;
  QAction* ShowSelTaxaItem = nullptr;
  QAction* InputOrderItem = nullptr;
  QAction* ByNameItem = nullptr;
  QAction* ByGroupNameItem = nullptr;
  QAction* ShowGpNamesItem = nullptr;
  QAction* ChangeFontItem = nullptr;
  QAction* FindFirstAction = nullptr;
  QAction* FindPreviousAction = nullptr;
  QAction* FindNextAction = nullptr;
  QAction* ToggleSearchAction = nullptr;
  QAction* CloseSearchAction = nullptr;
  QAction* OverallItem = nullptr;
  QAction* WithinGpsItem = nullptr;
  QAction* BetweenGpsItem = nullptr;
  QAction* NetGpsItem = nullptr;
  QAction* HelpContentsItem = nullptr;
  QAction* AskAssistantItem = nullptr;
  QAction* MoveToTopAction = nullptr;
  QAction* MoveToBottomAction = nullptr;
  QAction* RestoreInputOrderAction = nullptr;
  QAction* SortByNameAction = nullptr;
  QAction* SortByGroupAction = nullptr;
  QAction* SortByDistAction = nullptr;
  QAction* SortByInputOrderAction = nullptr;
  QToolButton* EditTaxaGroupsSBtn = nullptr;
  QToolButton* ExportDataSBtn = nullptr;
  QToolButton* ExportXLTBtn = nullptr;
  QToolButton* ExportCSVTBtn = nullptr;
  QToolButton* ExportKestTBtn = nullptr;
  QToolButton* ExportTextTBtn = nullptr;
  QToolButton* DecPrecisionSBtn = nullptr;
  QToolButton* IncPrecisionSBtn = nullptr;
  QMenu* WindowsMenu = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;
  void changeEvent(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  TD_InputDistdata* Data() const;
  TVS_DistDataExplorer* View() const;
  // The view state's precision, the window's own until one was set.
  int ShownPrecision() const;
  TTextMeasure GridMeasure() const;
  int RowHeight() const;
  void BuildActions();
  void BuildMenus();
  void BuildToolBar();
  void BuildSearchPanel();
  void DrawCell(QPainter& p, int col, int row, const QRect& r, bool focused);
  void LabelClicked(int row, const QPoint& inCell);
  void ShowSelectedTaxaToggled();
  void GroupNamesToggled();
  void Sort(int order, bool setsDisplayChanged);
  void RelocateFound(int taxonId);
  int FoundTaxonId() const;
  bool PrepareSearch(std::string& query);
  void Search(const std::string& query, int start, bool forward);
  void ChangeFont();
  void UpdatePrecisionButtons();
  void Activated();
  void LoadStoredProperties();
  bool eventFilter(QObject* watched, QEvent* e) override;

  TDistDataGrid* DataGrid = nullptr;
  TKestStringBuilder LabelBuilder;
  bool FActivatedOnce = false;
  bool FUpdatingChecks = false;
  int FCheckImageSize = 16;
  QFont FFontDialogFont;
  QString FSaveFolder;
  TIniPropStorage FStoredProperties{"TV_DistDataExplorer"};
};

// Registers the explorer's window factory, its set-up after the data were opened and the group-means
// launcher of the analysis dispatcher.
void RegisterDistDataExplorer();
// The explorer of the active distance data, or null.
TV_DistDataExplorer* ActiveDistDataExplorer();

}  // namespace kest
