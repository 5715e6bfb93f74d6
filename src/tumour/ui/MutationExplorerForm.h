#pragma once
// The mutation explorer: gene search on the Vorel service, the genes found with their alignments, and the
// predictions page; keeps the per-variant detail window beside itself.
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/IniPropStorage.h"
#include "core/ui/KestWindowInfo.h"
#include "tumour/VorelRecords.h"
#include "tumour/VorelThreads.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QTableView;
class QTableWidget;
class QTimer;
class QToolBar;

namespace kest {

class TExcelWrite;
class TStringList;
class TMultiStageProgressForm;
class TPredictionsModel;
class TMutationDetailViewForm;
class TVorelSearchDlg;

// What the explorer and its detail window use of the main window (installed by the program).
struct TMutationExplorerHost {
  QWidget* MainWindow = nullptr;
  // The main window's ancestral-sequence commands with the detail window's item as sender.
  std::function<void(QObject* sender)> AncestralSeqsML;
  std::function<void(QObject* sender)> AncestralSeqsMP;
  // The open-file dialog of the query import; empty when cancelled.
  std::function<std::string()> ChooseQueryFile;
  // The save dialog of the exports (title, Qt filter); empty when cancelled.
  std::function<std::string(const std::string& title, const std::string& filter)> ChooseSaveFile;
};
TMutationExplorerHost& MutationExplorerHost();

class TMutationExplorerForm : public QMainWindow, public ITrayCaption {
  Q_OBJECT
 public:
  explicit TMutationExplorerForm(QWidget* owner);
  ~TMutationExplorerForm() override;

  std::string GetTrayCaption() const override;
  int64_t PredictionCount() const { return static_cast<int64_t>(Predictions.size()); }

  void UpdateStatus(const std::string& text);
  void DisableActions();
  void EnableActions();
  void UpdateActionStates();
  void EnsureDetailView();

  // Commands.
  void GeneSearchActionExecute();
  void ImportQueryDataFileActionExecute();
  void ShowDetailViewActionExecute();
  void ShowSDEActionExecute();
  void ToggleDetailsOnTopActionExecute();
  void ShowToolbar1Click();
  void FindActionExecute();
  void AboutItemClick();
  void MenuItem23Click();
  void PageControlChange();

  // Gene search.
  void SearchBtnClick();
  void StartGeneSearchWait();
  void StopGeneSearchWait();
  void GeneSearchTimerTimer();
  void GeneSearchTimeOutTimerTimer();
  void ShowGeneSearchResults(const TEzidSearchResult& result);
  void GeneSearchFailed(const std::string& message);
  void FitGeneColumns();
  void GeneSearchDrawGridClick(int row, int col);

  // Predictions table.
  static std::string GetColumnHeader(int col);
  std::string GetCellText(const TMutationDiagnosis& m, int col) const;
  static Qt::Alignment GetColumnAlignment(int col);
  const TMutationDiagnosis* SelectedPrediction() const;
  // Rows of the grid count from 1 below the header, as the table shows them; -1 without a selection.
  int SelectionTop() const;
  int SelectionBottom() const;
  bool RowInSelection(int row) const;
  void RedrawPredictions();
  void FitPredictionColumns();
  void SelectFoundCell(int row, int col);
  void PredictionsSelectionChanged();
  void IncreasePrecisionActionExecute();
  void DecreasePrecisionActionExecute();
  void BestFitColsActionExecute();
  void SelectAllActionExecute();
  void ClearTableActionExecute();
  void FindNextActionExecute();
  void FindFrom(int record, int column);

  // Query files and retrieval.
  bool ValidateQueryFile(const std::string& fileName);
  void ProcessQueryFile(const std::string& fileName);
  bool DataCacheProgress(int percent);
  void DataCacheDone(const std::vector<std::string>& files,
                     const std::vector<std::pair<std::string, std::string>>& invalid, bool hasErrors);
  void DataCacheCancelled(const std::vector<std::string>& files);
  bool LaunchQueryThread();
  void QueryThreadTerminated();
  void ProcessReply();
  bool IsValidReply();
  void CreateMasterView();
  void ResponseQueueTimerTimer();
  void ResultsQueueTimeoutTimerTimer();

  // Export and copy.
  std::unique_ptr<TExcelWrite> BuildPredictionWorkbook();
  void CopyActionExecute();
  void ExportCSVActionExecute();
  void ExportExcelActionExecute();

  // The action of this name; a name the window lacks stops the program (FindAction asks).
  QAction* Action(const char* name) const;
  QAction* FindAction(const char* name) const;
  QLineEdit* Edit1 = nullptr;
  QPushButton* SearchBtn = nullptr;
  QTableWidget* GeneSearchDrawGrid = nullptr;
  QTableView* PredictionsDrawGrid = nullptr;
  TPredictionsModel* PredictionsModel = nullptr;
  QTimer* ResponseQueueTimer = nullptr;
  QTimer* ResultsQueueTimeoutTimer = nullptr;
  QTabWidget* PageControl = nullptr;
  QWidget* GeneSearchPage = nullptr;
  QWidget* PredictionDataPage = nullptr;
  QToolBar* ToolBar1 = nullptr;
  QTimer* GeneSearchTimer = nullptr;
  QTimer* GeneSearchTimeoutTimer = nullptr;
  TMultiStageProgressForm* ProgressWindow = nullptr;
  TVorelSearchDlg* FindDialog = nullptr;
  QString StatusPanelText(int panel) const;

  std::vector<std::unique_ptr<TMutationDiagnosis>> Predictions;
  std::vector<TGeneEntry> GeneEntries;
  std::vector<std::string> FilesToDelete;
  std::string GeneSearchError;
  std::string FindTerm;
  int32_t FindRow = -1;
  int32_t FindColumn = -1;
  int32_t Precision = 2;
  bool FollowSelection = true;
  // Whether the detail window stayed on top when the last Excel export began (the export turns that off).
  bool KeepOnTopBeforeExport = true;
  std::vector<std::string> CacheFiles;
  int32_t QueryCount = 0;
  int32_t RepliesDone = 0;
  std::vector<std::string> CurrentReply;
  bool HaveCurrentReply = false;
  std::string QueryFileName;
  int32_t BatchesShown = 0;
  bool AwaitingFirstReply = true;
  bool MasterViewBuilt = false;
  bool QueryRunning = false;
  std::shared_ptr<TVorelRequestState> RequestState;

 protected:
  void closeEvent(class QCloseEvent* event) override;
  void hideEvent(class QHideEvent* event) override;
  void StoreSize();
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The window's height and width, kept between runs.
  TIniPropStorage FSizeStore{"TMutationExplorerForm"};
  void BuildActions();
  void BuildPredictionsGrid();
  void StartCaching(const std::string& fileName, bool withCancel);
  void EndQuery();
  void ShowCount();
  // The program's save prompt with the filters ("description=mask" lines); empty when cancelled.
  std::string AskSaveFile(const std::string& title, const TStringList& filters);
  size_t FRepliesSeen = 0;
  void BuildMenus();
  void BuildPages();
  void PaintGeneRows();
  void SetGeneTabVisible(bool visible);
  QAction* AddAction(const char* name, const char* caption, const char* hint, const QKeySequence& key,
                     std::function<void()> handler);

  std::map<std::string, QAction*> FActions;
  friend class TPredictionsModel;
  QLabel* FStatus0 = nullptr;
  QLabel* FStatus1 = nullptr;
  QMenu* FWindowsMenu = nullptr;
};

// The one explorer (null when none exists), and the one created on demand with the main window as owner.
TMutationExplorerForm* MutationExplorerForm();
TMutationExplorerForm* EnsureMutationExplorerForm();
// Gives the sequence data explorer showing a peptide's alignment the command that sends the chosen site's
// substitutions to the explorer as a query file.
void AddSiteQueryCommand(QMainWindow* sequenceExplorer, const std::string& peptide);
// The main window's mutation-diagnosis command opens the "Select Run Mode" window.
void RegisterMutationExplorer(const TMutationExplorerHost& host);

}  // namespace kest
