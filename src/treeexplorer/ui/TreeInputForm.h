#pragma once
// The tree editor window in its two roles: the user-tree dialog, which maps a tree's tips onto the active
// data's taxa before an analysis, and the topology editor of the main window, which edits trees freely
// with a recovery file and a list of recent trees. The state and rules are TTreeInputModel's.
#include <QElapsedTimer>
#include <QEvent>
#include <QMainWindow>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/AppFlags.h"
#include "core/ui/KestWindowInfo.h"
#include "treeexplorer/TreeInputModel.h"
#include "treeexplorer/TreeInputSession.h"

class QAction;
class QCheckBox;
class QEventLoop;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QProgressBar;
class QPushButton;
class QSplitter;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kest {

class TFindDlg;
class TQtTreeCanvas;
class TTreeEditBox;
class TTreePictureWidget;

class TTreeInputForm : public QMainWindow, public ITrayCaption {
  Q_OBJECT

 public:
  explicit TTreeInputForm(QWidget* parent = nullptr);
  ~TTreeInputForm() override;

  // The start choices and their results.
  enum { mrFromFile = 1000, mrFromScratch = 1001, mrRandom = 1002, mrStartCancel = 1003, mrRestore = 1004 };

  void SetTopologyEditorMode(bool on);
  bool IsTopologyEditor() const { return FModel->IsTopologyEditor; }
  void SetActiveDataNames(const std::vector<std::string>& names);
  void SetActiveDataFile(const std::string& fileName) { FModel->ActiveDataFile = fileName; }
  // Raises "<file> does not exist." for a missing file.
  void OpenNewickFile(const std::string& fileName);
  void SetTreeFileToOpen(const std::string& fileName) { FTreeFileToOpen = fileName; }
  void MapTaxaNames();
  int GetNoOfOTUs() const;
  // The start (the tree opened and its names mapped, or the start question answered) has ended; until then
  // the window may already take events while it maps names.
  bool StartDone() const { return FStartDone; }
  std::string GetTrayCaption() const override;

  // Shown as a dialog: true when closed with OK.
  bool ExecModal();
  bool Accepted() const { return FAccepted; }

  TTreeInputModel& Model() { return *FModel; }
  TTreeEditBox& Box() { return *FBox; }
  TTreePictureWidget* TreeView() const { return FView; }
  QTreeWidget* NameMapListView() const { return FNameMap; }
  QListWidget* TreeToActiveMatchLbx() const { return FMatchList; }
  QCheckBox* OnlyUnMappedChk() const { return FOnlyUnmapped; }
  QListWidget* EditHistory() const { return FEditHistory; }
  QCheckBox* HideMappedTreeNamesChk() const { return FHideMapped; }
  QPushButton* OKButton() const { return FOkBtn; }
  QToolButton* RecentTreesBtn() const { return FRecentBtn; }
  QMenu* RecentMenu() const { return FRecentMenu; }
  QString StatusPanel(int i) const;
  // The action of this name; a name the window lacks stops the program (FindAction asks).
  QAction* Action(const char* name) const;
  QAction* FindAction(const char* name) const;
  const TRecentTrees& RecentTrees() const { return FRecent; }

  // The window's commands, as its actions run them.
  void OpenTreeFile(const std::string& fileName);
  bool SelectTreeFile();
  void GenerateRandomTree(int preset);
  void NewTreeFromScratch() { GenerateRandomTree(2); }
  void SaveNewick();
  void OKBtnClick();
  void DoneEditing();
  void AutoSizeTree();
  // The enabling rules; at most once per 300 ms unless forced.
  void UpdateActionStates(bool force = false);
  void UpdateStatusBar();
  void RefreshNameMapView();
  // The drop-down check list of tree names below a row of the name list.
  void ShowMatchList(int row);
  void RecentTreeMenuItemClick(const std::string& entryName);
  // Manual resize: a left drag over the tree sets its width and row height, and ends the mode.
  bool IsManualResizeMode() const;
  void EnterManualResizeMode();
  void LeaveManualResizeMode();
  // The hints that follow the mode and the display, refreshed when the window becomes active.
  void FormActivate();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void BuildControls();
  void BuildActions();
  void RunStartChoice();
  void AfterTreeChange(bool rebuild = true);
  // Edits made in the box itself (drags, names and lengths typed in place) mark the tree changed and
  // reach the recovery file.
  void NoticeBoxEdits();
  void ShowProgress(const std::string& text, int percent);
  void HideProgress();
  void ChangeMatchCheck(QListWidgetItem* item);
  void SaveCheckStates();
  void NameMapClicked(QTreeWidgetItem* item, int column);
  void TreeClicked();
  // 15 pixels a notch, vertically.
  void ScrollByWheel(int delta);
  bool ResizeDrag(QEvent::Type type, QPoint p);
  void AddRecentMenuItem(const std::string& name);
  // The tree as a new recent-trees entry, the list written out.
  void RecordRecentTree(bool done);
  void RestoreSettings();
  void SaveSettings();
  void EndWindow();
  void FinishWith(bool accepted);
  void HandleError(const std::string& prefix, const std::exception& e);
  void FontCommand();
  void FindCommand();
  void LogEditOperation(int kind);
  // The tree as it was before the last selected history line's edit; that line and later ones go.
  void RestoreFromHistory();

  std::unique_ptr<TQtTreeCanvas> FCanvas;
  std::unique_ptr<TTreeEditBox> FBox;
  std::unique_ptr<TTreeInputModel> FModel;
  TTreePictureWidget* FView = nullptr;
  QWidget* FLeftPanel = nullptr;
  QLabel* FNameMapLabel = nullptr;
  QTreeWidget* FNameMap = nullptr;
  QListWidget* FMatchList = nullptr;
  QListWidget* FEditHistory = nullptr;
  QWidget* FHistoryPanel = nullptr;
  QCheckBox* FOnlyUnmapped = nullptr;
  QCheckBox* FHideMapped = nullptr;
  QPushButton* FOkBtn = nullptr;
  QPushButton* FCancelBtn = nullptr;
  QToolButton* FRecentBtn = nullptr;
  QMenu* FRecentMenu = nullptr;
  QMenu* FTreeRightClick = nullptr;
  QLabel* FStatus[3] = {nullptr, nullptr, nullptr};
  QProgressBar* FProgressBar = nullptr;
  QLabel* FProgressLabel = nullptr;
  TFindDlg* FFindDlg = nullptr;
  std::vector<std::unique_ptr<TTreeInputSession>> FHistorySessions;
  TRecentTrees FRecent;
  std::vector<int> FCheckStates;
  int FMatchRow = -1;
  bool FIsUpdatingLists = false;
  std::string FTreeFileToOpen;
  std::string FLastHighlightedName;
  std::string FOpenDialogFile, FSaveDialogFile;
  // The dialogs' initial folders: where a file was last chosen in each.
  std::string FOpenDialogDir, FSaveDialogDir;
  bool FResizeDragging = false, FEditEnabledBeforeResize = false;
  QPoint FResizeFrom, FResizeLast;
  int FSavedPixelsPerOTU = 0, FSavedTreeWidth = 0;
  bool FShown = false, FAccepted = false, FModal = false, FClosing = false, FStartDone = false;
  QEventLoop* FLoop = nullptr;
  QElapsedTimer FLastActionUpdate, FLastProgressUpdate;
  std::mt19937 FRandom;
  const void* FSeenTop = nullptr;
  // Read once: the edit history and its button belong to windows made in developer mode.
  const bool FDeveloperMode = IsDeveloper();
  int FSeenDepth = 0;
};

// The main window's topology editor over the active data's selected taxa (none without data).
TTreeInputForm* OpenTopologyEditor(QWidget* owner);
// Makes the window the user-tree step of an analysis set-up.
void InstallTreeInputForm();

}  // namespace kest
