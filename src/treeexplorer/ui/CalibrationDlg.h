#pragma once
// The calibration editor: over the tree of a tree explorer the user creates, edits, checks and removes
// divergence-time calibrations or tip dates, imports and exports them as calibration lines, and hands the
// finished list to the host. The tree itself stays in the explorer, whose box the editor marks.
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/StringList.h"
#include "tree/Calibrations.h"
#include "treedraw/TreeBox.h"

class QAction;
class QColor;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QProgressBar;
class QStatusBar;
class QTabWidget;
class QToolBar;
class QToolButton;

namespace kest {

class TAnalysisInfo;
class TTreeBox;
class ITreeExplorerHost;
class TNonModalMessageDlg;
class IQuarvestNameSearch;
class IQuarvestTimeSearch;
class TQuarvestTaxonData;
class TQuarvestMap;

enum TCalibrationEditorUsage : uint8_t { ceuQuiet, ceuNotifyOnClose, ceuSaveToFile };

class TCalibrationDlg : public QMainWindow {
  Q_OBJECT
 public:
  explicit TCalibrationDlg(QWidget* parent = nullptr);
  ~TCalibrationDlg() override;

  // ---- Set-up by the host ----
  void SetCalibrationType(TCalibrationType kind);
  TCalibrationType CalibrationType() const { return FCalibrationType; }
  void SetUsage(TCalibrationEditorUsage usage) { FUsage = usage; }
  void SetAnalysisInfo(TAnalysisInfo* info);
  void SetTreeViewForm(ITreeExplorerHost* form, TTreeBox* box);
  void SetCalibrations(const TCalibrations& calibrations);
  TCalibrations& GetCalibrations() { return *FCalibrations; }
  int GetCalibrationCount() const { return FCalibrations ? FCalibrations->Count() : 0; }
  void SetCaptionForFile(const std::string& fileName);
  // The host's status bar and progress bar replace the window's own.
  void SetStatusControls(QStatusBar* statusBar, QProgressBar* progressBar);
  // Sizes the window for a tree of this size beside the editor.
  void FitToTree(int treeWidth, int treeHeight);
  // Raises: the little-bootstrap road no longer comes here.
  void UpdateForLittleBootstraps();
  // The first-time-user link floats over the host's tree, or goes back into the editor.
  void AttachFirstTimeUserLink();
  void DetachFirstTimeUserLink();
  // The welcome link's check mark in the View menu and its own menu; kept in the window's settings.
  void DisplayWelcomeMsgLblActionExecute();
  void Reset();
  void ClearIfEmpty();
  void ClearSampleTimeFields();
  void AddNodeCalibration(QObject* sender, int nodeIndex);
  void AddTipCalibration(QObject* sender, int nodeIndex, const std::string& taxonName);
  void SelectCalibrationAtNode(int nodeId);
  bool GetCalibrationTimesAtNode(int displayNodeId, double& minTime, double& maxTime, bool& selected) const;
  // The taxon names the calibrations refer to (the analysis' or the tree's).
  TStringList TaxonNames() const;

  // The internal-node labels of the tree the host shows: a node calibrated from the tree takes the label of
  // its node as its MRCA name, so that its row, markers and exported line name the labelled clade.
  void SetTreeAccessor(TNodeLabelAccessor accessor) { FNodeLabel = std::move(accessor); }
  bool HasTreeAccessor() const { return static_cast<bool>(FNodeLabel); }

  std::function<bool(TCalibrationTime&)> OnFinalizeCalibration;
  std::function<void(TCalibrations&)> OnCalibrationsDone;
  std::function<void()> OnCancelCalibrations;
  std::function<void(TCalibrationDlg*)> OnEditorFinished;
  std::function<void(TCalibrationDlg*)> OnEditorCancelled;

  // ---- Commands ----
  void AddCalibrationActionExecute(QObject* sender);
  void CalibrateSelectedNodeActionExecute(QObject* sender);
  void EditCalibration();
  void RemoveCalibrationActionExecute();
  void ActionClearCalibrationsExecute();
  void RemoveInvalidCalibrationsActionExecute();
  void CreateQuarvestActionExecute();
  void SaveChangesActionExecute();
  void CloseActionExecute();
  void LoadDataActionExecute();
  bool LoadCalibrationFile(const std::string& fileName);
  // fileName: the file the lines were read from, named in a parse error.
  bool ImportCalibrations(const TStringList& lines, bool fromSearch, int* taken = nullptr,
                          const std::string& fileName = {});
  bool SaveCalibrationsToFile();
  void ExportCalibrationDataActionExecute();
  void ExportSelectedCalibrations();
  void ParseTipDatesActionExecute();
  void AskToSearchTipDates();
  void ShowTipDatesInferredNotice();
  void TreeNodeDoubleClick();
  void AutoSizeActionExecute();
  void AutoSizeHorizOrVert(bool horizontal);
  void FirstTimeUserActionExecute();
  // The tree menu's items enabled for the current focus.
  void UpdateTreePopupStates();

  // ---- Quarvest (CalibrationDlgQuarvest.cpp) ----
  void QuarvestNameSearchActionExecute();
  void QuarvestTimeSearchActionExecute(QObject* sender);
  void EditNcbiIdActionExecute();
  void ClearNameMapActionExecute();
  void ClearAllMappedNamesActionExecute();
  // The name search window's choice: kept per taxon and shown beside the tip.
  void ApplyNameMapping(const TQuarvestTaxonData& record);
  // The time search's choice becomes a calibration that keeps the map.
  void ImportSearchResult(const TQuarvestMap& map);
  void TreeFocusChanged();
  // Installs TreeFocusChanged as the tree box's focus-change call-back.
  void FollowTreeFocus();
  void RestoreQuarvestState();
  const TQuarvestTaxonData* NameMapping(int taxonIndex) const;
  bool HasNameMappings() const;

  // ---- Controls ----
  QTabWidget* PageControl1;
  QWidget *CalibrationsTab, *SampleTimesTab;
  QListWidget *CalibrationsCheckListBox, *SampleTimesCheckListBox;
  QComboBox* SampleTimesTaxonComboBox;
  QLineEdit *SampleTimeEdit, *SampleTimesNameEdit;
  QLabel* SampleTimesErrorMsg;
  QToolBar *ToolBar1, *ToolBar2, *ToolBar3, *ToolBar4;
  QToolButton *NewCalibrationFromMrcaButton, *NewCalibrationFromSelectedNodeButton, *NewSampleTimeFromMrcaBtn,
      *NewSampleTimeFromSelectedNodeBtn;
  QMenu *CalibrationPopupMenu, *TreePopupMenu, *CalibrateNodePopupItem;
  QAction *LoadDataAction, *ExportCalibrationDataAction, *RemoveCalibrationAction, *ActionClearCalibrations,
      *RemoveInvalidCalibrationsAction, *EditCalibrationAction, *ParseTipDatesAction, *OkAction,
      *CancelAction, *HelpAction, *AutoSizeAction, *ActionAutoSizeHoriz, *ActionAutoSizeVert,
      *FirstTimeUserAction, *AskAssistantAction, *CalibrateLeafNodeAction;
  QAction *ShowInfoMenuItem, *EditCalibrationPopupItem, *DeleteCalibrationPopupItem, *NewSampleTimeItem,
      *QuarvestNameSearchItem, *QuarvestTimeSearchItem, *EditNcbiIdItem, *QuarvestClearNameItem,
      *QuarvestClearAllNamesItem;
  QAction *PointerAction, *SwapAction, *FlipAction, *SearchAction, *ResizeAction, *NodeIdsAction,
      *TopologyOnlyAction, *CopyToClipboardAction, *ShowInfoAction, *DisplayWelcomeMsgLblAction,
      *DisplayWelcomeMsgItem;
  QMenu* PopupMenu2;
  QStatusBar* StatusBar;
  QProgressBar* ProgressBar;
  // Floats over the host's tree while attached; null if that tree went with it.
  QPointer<QLabel> WelcomeMsgLbl;

 protected:
  bool event(QEvent* e) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // False when there is nothing to delete or the user says no.
  bool DeleteCalibrations(const char* caption, const char* question, const std::function<void()>& remove);
  void BuildActions();
  void BuildTreeCommands();
  void SetWelcomeColour(const QColor& colour);
  void SaveWelcomeSettings() const;
  void BuildControls();
  QAction* TypeItem(QMenu* menu, int index, const char* suffix);
  void AddMrcaCalibration(QObject* sender);
  void AddSampleTime();
  void EditNewCalibration(QObject* sender, int index);
  void DeleteCalibration(int index);
  void RebuildRows();
  QListWidget* ActiveList() const;
  int SelectedRow() const;
  void SelectCalibration(int index);
  void ListClick();
  void ListItemChanged(QListWidgetItem* item);
  void ListDoubleClick();
  void SampleTimeEditChange();
  void SampleTimesNameEditChange();
  void SampleTimesTaxonComboBoxChange();
  bool Prevalidate();
  void UpdateEditorActions();
  void UpdateStatusCounts();
  void ShowProgress(int percent, const std::string& text);
  void RefreshMarkers(bool selectedOnly);
  void RepaintTree();
  void RebuildUsedTaxa();
  bool Finalize(TCalibrationTime& calibration);
  int NumTaxa() const;
  TCalibrationCategory CategoryOf(QObject* sender) const;
  void CloseSearchWindows();
  void EnsureNameSearchDlg(int nodeIndex);
  bool EnsureTimeSearchFrame();
  std::unique_ptr<TQuarvestMap> BuildTimeSearchMap();
  // The tip the name commands act on (node number), -1 when nothing is focused.
  int FocusedTaxon() const;
  void ClearMapping(int taxonIndex);

  std::unique_ptr<TCalibrations> FCalibrations;
  TCalibrationType FCalibrationType = ctDivergenceTimes;
  TCalibrationEditorUsage FUsage = ceuNotifyOnClose;
  TAnalysisInfo* FAnalysisInfo = nullptr;
  ITreeExplorerHost* FTreeViewForm = nullptr;
  TTreeBox* FTreeBox = nullptr;
  TNodeLabelAccessor FNodeLabel;
  bool FSavedToFile = false, FUpdating = false, FBusy = false;
  // The box whose focus changes this window follows (its change call-back installed once).
  TTreeBox* FFocusFollowedBox = nullptr;
  QAction* FLastTypeMenuItem = nullptr;
  QToolButton* FTypeMenuOrigin = nullptr;
  TStringList FUsedTaxaA, FUsedTaxaB;
  std::vector<int32_t> FCalibratedNodeIds;
  TNonModalMessageDlg* FQuickHelpDlg = nullptr;
  std::vector<QAction*> FTypeItems;
  std::unique_ptr<IQuarvestNameSearch> FNameSearchDlg;
  std::unique_ptr<IQuarvestTimeSearch> FTimeSearchDlg;
  // One record per taxon once mapped; the tree's tips point at them.
  std::vector<std::unique_ptr<TQuarvestTaxonData>> FNameMappings;
  QWidget* FWelcomeHome = nullptr;
};

}  // namespace kest
