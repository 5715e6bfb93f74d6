#pragma once
// The tree explorer: up to four tree boxes under a tab strip, shown one at a time, with the session,
// Newick and tree-list entries, the close prompt and the settings kept between runs.
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/ui/KestWindowInfo.h"
#include "tree/TreeList.h"
#include "treedraw/TreeCanvas.h"
#include "treeexplorer/TreeExplorerRules.h"
#include "treeexplorer/TreeSessionFile.h"
#include "treeexplorer/ui/TreeExplorerHost.h"
#include "treeexplorer/ui/VaduzazeWizardHost.h"

class QAction;
class QDockWidget;
class QLabel;
class QMenu;
class QPrinter;
class QProgressBar;
class QToolBar;
class QToolButton;
class QStackedWidget;
class QTabBar;

namespace kest {

class TAnalysisInfo;
class TFindDlg;
class TGDWizardForm;
class TTreeData;
class TSimpleTreeDataAdapter;
class TStringList;
struct TGeneDupsRootingRequest;
struct TGeneDupMark;
class TQtTreeCanvas;
class TTreeBox;
class TTreeList;
class TTreePictureWidget;
class ITreeExplorerWindow;
class TIQTreeLink;
class TCaptionPanel;
class TComputeParsimInfo;
class TLegendGenerator;
class TTreeViewFormExplorer;
class TCalibrationDlg;
class TOtuInfo;
class TCalibrations;
class TLittleBootstrapsVaduzaze;
class TTreeViewFormSideToolbar;
class TTreeViewFormAncestors;
class TTreeViewFormCaptionSource;

// The display options of one tree of a multi-tree list, kept while another of its trees is shown.
struct TRizIvozTreeState {
  bool ShowDivergenceTimes = false, ShowBLen = false, ShowNodeIds = false, ShowTimeScale = false,
       ShowCalibrations = false, HasFocusedNode = false;
  int32_t FocusedNode = 0;
  std::vector<int32_t> CalibratedNodes;
  bool IsVaduzaze = false, BLenActionChecked = false, DivTimesActionChecked = false,
       TimescaleActionChecked = false, NodeIdsActionChecked = false, Saved = false;
};

class TTreeViewForm : public QMainWindow,
                      public ITrayCaption,
                      public IVaduzazeWizardHost,
                      public ITreeExplorerHost,
                      public ICloseQuestion {
  Q_OBJECT

 public:
  // A wizard window asks nothing at close; noStoredSettings keeps the settings files untouched.
  explicit TTreeViewForm(QWidget* parent = nullptr, bool wizardMode = false, bool noStoredSettings = false);
  ~TTreeViewForm() override;

  bool ImportNewickFile(const std::string& fileName, bool unroot);
  // The window owns the list from here on.
  bool ShowTreeList(std::unique_ptr<TTreeList> list, bool fullLayout, const std::string& fileName);
  bool LoadSession(const std::string& fileName);
  // False with the reason when the file could not be written.
  bool SaveSession(const std::string& fileName, std::string& error);
  // The tree and, when there is one, the consensus tree of a finished IQ-TREE 2 run.
  void ShowIQTreeResults(const std::string& treeFile, const std::string& consensusFile);
  // A new window showing the focused cluster; null when no internal node is focused.
  TTreeViewForm* DisplaySubtreeSeparately();

  void SetupTreeTabs();
  void AutoSizeTree(bool rebuild) override;
  void TreeTabControlChange();
  void UpdateStatusBar();
  // The formatting side toolbar (TreeViewFormSideToolbar.cpp).
  TTreeViewFormSideToolbar& SideToolbar() const override { return *FSideToolbar; }
  bool HasSideToolbar() const override { return FSideToolbar != nullptr; }
  IAncestralStatesView& AncestralStates() const override;
  QMainWindow& Window() override { return *this; }
  void SubscribeBoxes(ITreeBoxObserver& observer) override;
  void UnsubscribeBoxes(ITreeBoxObserver& observer) override;
  // Ancestral states: procedures, the Ancestors menu and its exports (TreeViewFormAncestors.cpp).
  TTreeViewFormAncestors& Ancestors() const { return *FAncestors; }

  TTreeBox* CurrentTreeBox() const override { return FCurrent; }
  TTreeBox& OriTreeBox() const override { return *FState.OriBox; }
  TTreeBox& BootTreeBox() const override { return *FState.BootBox; }
  TTreeBox* RizIvozTreeBox() const override { return FState.VaduzazeBox.get(); }
  TCustomVaduzazeBox* CustomVaduzazeBox() const override { return FState.LbsBox.get(); }
  const TTreeSessionContent& Session() const override { return FState; }
  QTabBar* TreeTabControl() const override { return FTabs; }
  QString StatusText() const;
  const std::string& SessionFileName() const { return FSessionFileName; }
  bool WizardMode() const override { return FWizardMode; }
  int32_t OriTreeIndex() const { return FOriTreeIndex; }
  int32_t BootTreeIndex() const { return FBootTreeIndex; }
  QAction* Action(const char* name) const override;
  QAction* FindAction(const char* name) const override;

  // ---- Analysis results (TreeViewFormAnalysis.cpp) ----
  // What the tree display set-up drives.
  ITreeExplorerWindow& Explorer();
  // The window behind what the display set-up returned; null for any other implementation.
  static TTreeViewForm* Of(ITreeExplorerWindow* window);
  // Attaches a finished analysis (the window owns it) and sets up every box from its lists.
  void SetAnalysisInfo(std::unique_ptr<TAnalysisInfo> info);
  // The same, then the little-bootstraps time tree (or none) in its own box on the "Divergence Times" tab.
  void SetAnalysisInfoWithVaduzaze(std::unique_ptr<TAnalysisInfo> info,
                                   std::unique_ptr<TLittleBootstrapsVaduzaze> datedTree);
  // Taxon groups ("taxon=group" lines) to the boxes holding trees: the original tree's groups take their
  // stored defaults and the other trees draw each group (and its taxon marker) as the original does.
  void ApplyGroupInfo(const TStringList& lines);
  // The same, then the shown tree rooted on its outgroup when it has one (the group editor's handler).
  void ApplyGroupInfoAndRoot(const TStringList& lines);
  // The rate-correlation test on the time tree, its page opened with the window's analysis.
  void DedurodaActionExecute();
  // The window shows a time tree: a RizIvoz analysis, or times computed in it.
  bool IsVaduzazeWindow() const;
  // Root on Midpoint checked for the analysis unless its trees keep their given root.
  void UpdateMidpointRootingCheck();
  // Moves both ancestral-site selectors to site n, raising (never lowering) their maximum to it.
  void SetSiteLimit(int n);
  void SetParsimInfo(std::unique_ptr<TComputeParsimInfo> info);
  // The parsimony sequences into the session content (one row per taxon of the current box), and back into
  // a parsimony information with one display state per tree after a session is read.
  void StoreParsimonySequences();
  void RestoreParsimonySequences();
  TComputeParsimInfo* ParsimInfo() const override { return FParsimInfo.get(); }
  // The parsimony branch-length question (remembered by preference); always yes in the session self-test.
  void PromptForMPBranchLengths();
  // Topology only off; parsimony trees get their averaged branch lengths first.
  void ShowBranchLengthsOfParsimonyTrees();
  bool IgnoreMouse() const { return FIgnoreMouse; }
  void SetIgnoreMouse(bool ignore) { FIgnoreMouse = ignore; }
  // A title given from outside, kept over the window's own.
  void SetFixedCaption(const QString& caption);
  // Closing asks nothing from here on.
  void SkipClosePrompt() { FForceClose = true; }
  // Results not kept in a saved session ask "Save Session?" before the window goes.
  bool WouldAskBeforeClosing() const override;
  bool AskBeforeClosing() override;
  void KeepAfterAll() override;
  // Redraws the current box as it is, or rebuilt from its options.
  void RepaintCurrentBox() override;
  void RefreshCurrentBox() override;
  void ApplyConsensusCondense(int32_t consensus, int32_t condense) override;
  // The taxon font's size for the trees loaded from here on; the character-state font.
  void SetOtuFontSize(int size) override { FOtuFont.Size = size; }
  const TTreeFont& CharStateFont() const override { return FCharStateFont; }
  void SetCharStateFont(const TTreeFont& font) override { FCharStateFont = font; }
  // Every font of the window changed by one rule, then handed to the boxes.
  void ChangeWindowFonts(const std::function<void(TTreeFont&)>& change) override;
  // An action of the window whose handler's failures are shown, not raised.
  QAction* MakeAction(const char* name, const char* caption, std::function<void()> run,
                      bool checkable = false, const char* errorPrefix = "Oh no! An error occurred ") override;
  // "Tree Explorer (%.0n taxa)" and the analysis in the main window's list of windows.
  std::string GetTrayCaption() const override;
  // Pictures of the taxa (and labelled nodes) from files named after them in the folder.
  void LoadTaxonImages(const std::string& folder);
  // Remote-service ancestral analyses: the ancestral-state panels and boxes move to the site numbered site
  // (the next one when no site has that number).
  void SetVorelSite(int site);
  // The species pictures of the folder beside the taxa of the species tree they show.
  void LoadSpeciesImages(const std::string& folder);

  // ---- Caption (TreeViewFormCaption.cpp) ----
  void UpdateCaption() override;
  void CaptionDockInTEActionExecute() override;
  void CaptionHideActionExecute() override;
  const std::string& CaptionHtml() const { return FCaptionHtml; }
  TCaptionPanel* CaptionPanel() const { return FCaptionPanel; }
  QDockWidget* CaptionDock() const override { return FCaptionDock; }
  // The separate caption window of a box; null before its first use.
  QWidget* CaptionWindowOf(const TTreeBox* box) const;
  TLegendGenerator& LegendGenerator();
  int32_t VaduzazeFlags() const override { return FVaduzazeFlags; }
  void SetVaduzazeFlags(int32_t flags) { FVaduzazeFlags = flags; }
  // The "IQTree" menu of a shown IQ-TREE 2 run: its items open the run's files through its link, which the
  // main window keeps (the window forgets it when it goes).
  void BuildIQTreeResultsMenu(TIQTreeLink& link);
  // The same from given captions, all enabled.
  void BuildIQTreeResultsMenu(TIQTreeLink& link, const std::vector<std::string>& items,
                              int32_t treeFilesPresent);
  void ForgetIQTreeLink();
  void IQTreeResultsMenuClick(const std::string& caption);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ShowNewTree(const std::string& caption, bool inputOrder);
  // The analyses whose supports are shown as ranges at first (little bootstraps, adaptive ML bootstraps).
  bool AnalysisShowsStatsRanges() const;
  void BuildActions();
  void BuildMenusAndToolbar();
  void ForgetTree();
  void TakeOver(TTreeSessionContent&& content, std::unique_ptr<TQtTreeCanvas> canvas);
  void HostBoxes();
  void ShowCurrentBox();
  // Tells the subscribed panels that another box is shown, or what changed in the current one.
  void NotifyCurrentBoxChanged();
  int TabOf(TTreeTabKind kind) const;
  void SelectBox(TTreeBox* box);
  void ApplyFonts();
  // The stored font keys and the window's fonts they hold, in the order of the store.
  std::vector<std::pair<const char*, TTreeFont*>> FontKeys();
  std::vector<TTreeBox*> Boxes() const;
  void RestoreProperties();
  void SaveProperties();
  void ActionSaveSessionExecute();
  bool ExecuteSessionSaveDialog(std::string& fileName);
  void ActionCloneSessionExecute();
  void ShowSavePrompt();
  // Shows the first waiting save question unless one is on screen.
  static void RunNextSavePrompt();
  void ApplyArrangement();

  // ---- Analysis results and caption (TreeViewFormAnalysis.cpp, TreeViewFormCaption.cpp) ----
  // Declared before the panels that subscribe, so that it outlives them.
  std::vector<ITreeBoxObserver*> FBoxObservers;
  std::unique_ptr<TTreeViewFormSideToolbar> FSideToolbar;
  TTreeViewFormAncestors* FAncestors = nullptr;  // a child of the window
  void SetOriginalTreeList(std::unique_ptr<TTreeList> list, bool autoRoot);
  void ShowAnalysisCalibrations();
  void RootBootstrapOnOriginalRoot();
  void BuildCaptionActions();
  void BuildCaptionMenu();
  void CaptionSaveToTextActionExecute();
  void CaptionPrintActionExecute();
  void CaptionShowInNewWindowActionExecute();
  void CaptionZoom(bool in);
  std::string StatusLineText(bool bootstrapTab);
  std::unique_ptr<TTreeViewFormCaptionSource> FCaptionSource;
  std::unique_ptr<TLegendGenerator> FLegend;
  std::string FCaptionHtml;
  TCaptionPanel* FCaptionPanel = nullptr;
  QDockWidget* FCaptionDock = nullptr;
  std::vector<std::pair<const TTreeBox*, QWidget*>> FCaptionWindows;
  int32_t FVaduzazeFlags = 0;
  TIQTreeLink* FIQTreeLink = nullptr;
  std::unique_ptr<TTreeViewFormExplorer> FExplorer;
  std::unique_ptr<TComputeParsimInfo> FParsimInfo;
  bool FIgnoreMouse = false;

  TTreeSessionContent FState;
  std::unique_ptr<TQtTreeCanvas> FCanvas;
  TTreeBox* FCurrent = nullptr;
  std::vector<std::pair<TTreeTabKind, TTreeBox*>> FTabBoxes;
  QTabBar* FTabs = nullptr;
  QStackedWidget* FPages = nullptr;
  QLabel* FStatusLabel = nullptr;
  std::vector<std::pair<TTreeBox*, QWidget*>> FHosted;
  bool FWizardMode = false, FNoStoredSettings = false;
  bool FCloseConfirmed = false, FForceClose = false, FPromptQueued = false;
  bool FHasTree = false, FLoadedFromSession = false, FCaptionSet = false;
  // The width given to a new tree to fill the window; the tree follows the window while it keeps it.
  int32_t FFittedWidth = -1;
  void FitNewTreeToWindow();
  // The trees shown are those of the last session saved or loaded: closing then loses nothing, so it asks
  // nothing. Every entry that brings trees clears it.
  bool FSessionSaved = false;
  // A session whose original tree carries statistic ranges was loaded.
  bool FHasStatsRanges = false;
  int32_t FOriTreeIndex = 0, FBootTreeIndex = 0;
  std::string FSessionFileName;
  TTreeFont FOtuFont, FBLensFont, FStatsFont, FTimesFont, FScaleFont, FCharStateFont, FCaptionFont,
      FPrivateFont;

  // ---- Search, label editing, exports, pictures, printing and copying ----
 public:
  void ActionFindTaxaNameExecute();
  void ActionFindLabelledNodeExecute();
  void FindMrcaActionExecute();
  void GoToNodeBranch1Click();
  void EditNodeLabelActionExecute();
  void ActionEditTaxonNameExecute();
  // The sparse-learning diagnosis on the focused clade.
  void VelmoraActionExecute();
  void ActionExportCurrentTreeExecute();
  void ActionExportAllTreesExecute();
  void ActionExportElapsedTimesExecute();
  void ActionExportCurrentTreeClockExecute();
  void ActionExportCurrentTreeCalibrationsExecute();
  // The time-tree kind shown is a RizIvoz one; the time-tree box is current and shows a strict clock.
  bool IsRizIvozKind() const { return (FVaduzazeFlags & 3) != 0; }
  bool IsStrictClockShown() const;
  // The figure caption as plain lines, for the workbooks' caption sheet.
  TStringList CaptionLines() const;
  void ActionExportAnalysisSummaryExecute();
  void ActionExportPartitionListExecute();
  void ExportPairwiseDistancesActionExecute();
  // The path lengths between the tips of the box, in a results matrix window.
  void ShowPairwiseDistances(TTreeBox* b);
  void ActionExportTreeTabularExecute();
  void ActionExportGpNamesExecute();
  void ActionImportGpNamesExecute();
  void ActionImportNamesExecute();
  void ActionExportTaxaNamesExecute();
  // code: 0 PNG, 1 BMP, 2 TIFF, 4 PDF, 5 EMF, 6 SVG (the filter the user leaves chosen decides).
  void SaveTreeImage(int code);
  void ActionPrintExecute();
  void ActionPrintSmallExecute();
  void ActionPrinterSetupExecute();
  void ActionCopyExecute();
  void ActionLoadImagesExecute();
  TNewickExportOptions GetNewickExportAvailability() const;
  bool CalibrationsExist() const override;
  TFindDlg* FindDlg() const override { return FFindDlg; }
  // The gene-duplication wizard: started on the shown tree, or (in wizard mode) its rooting step finished.
  void ActionLaunchGeneDupsSearchExecute();
  // The flagged tree of a search on the shown tree.
  void OnGeneDupsFound(const TTreeData& tree);
  // A wizard-mode window on the request's first tree, modal until the user finishes or closes it.
  static bool RootForGeneDups(TGeneDupsRootingRequest& request);
  // The duplications and speciations of a search drawn on the current box (node order of the display).
  void ShowGeneDuplications(const std::vector<TGeneDupMark>& marks);
  // The root moved above display node n (1-based) and the tree list marked rooted.
  void RootOnNode(int n);
  // Forwards to the attached analysis (nothing without one), as a gene-duplication search reports.
  void SetUsedSpeciesTree(bool value);
  void SetGeneTreeRooted(bool value);
  void SetSpeciesTreeRooted(bool value);
  void SetNumGeneDups(int32_t value);
  void SetNumSpeciations(int32_t value);
  // Forwards to the current box: its outgroup taxa, added to the list; "taxon=species" pairs giving its
  // taxa their species (the gene-duplication wizard's map; the names shown follow); always true.
  void GetOutgroupNames(TStringList& names) const;
  bool ApplyNameMapping(const TStringList& pairs);
  // The window's simple-tree adapter (made empty on first use and kept) written into a tree.
  void CopySimpleTreeTo(TTreeData& tree);
  // Where the user rooted the gene tree: nothing when n is the root already.
  void RootGeneTreeAt(int n);
  // Wizard mode: the rooted tree and its root node, handed over when the rooting step is finished.
  std::function<void(std::unique_ptr<TTreeData> tree, int rootNode)> OnWizardRooted;
  QPointer<TGDWizardForm> GeneDupWizardForm;

 private:
  std::unique_ptr<TSimpleTreeDataAdapter> FSimpleTree;

 public:
  TTreePictureWidget* CurrentView() const;
  // The printer the print commands offer (created on first use).
  QPrinter& Printer();

 private:
  void BuildSearchAndExportActions();
  void AddExportItems(QMenu* file);
  void AddSearchAndImageMenus();
  void ShowFindDlg(bool nodeLabels);
  void PrintCurrent(bool onePage);
  std::string ChooseFileToOpen(const QString& title, const QString& filter, const std::string& folder);
  TFindDlg* FFindDlg = nullptr;
  std::unique_ptr<QPrinter> FPrinter;
  std::string FGroupNamesFile;
  // ---- View, Subtree and Compute commands, rooting, mouse tools and drawing feedback
  // (TreeViewFormView.cpp, TreeViewFormMouse.cpp) ----
 public:
  // Enables, checks and shows every action from the window's state, at most once per 500 ms.
  void TreeActionListUpdate();
  void SetActionUpdateClock(std::function<int64_t()> clock);
  bool ActionListSuspended() const { return FActionsSuspended; }
  // Shows tree number index (1-based) of the current box, rooted as the trees shown before; the tree left
  // keeps its display state and the tree shown takes back its own.
  void ShowTreeNumber(int32_t index) override;
  // One saved display state per tree of a current box holding several trees; none for one tree.
  void InitTreeStates();
  // Record index (0-based) from the current box; ignored past the records.
  void SaveTreeState(int32_t index);
  const std::vector<TRizIvozTreeState>& TreeDisplayStates() const { return FTreeStates; }
  const std::vector<std::string>& OutgroupNames() const { return FOutgroupNames; }
  int32_t TreeStyleButtonImage() const { return FTreeStyleImage; }
  // 0 the default cursor; 1 compress, 2 swap, 3 flip, 4 rooting.
  int32_t ToolCursorIndex() const { return FToolCursor; }
  QAction* CurrentToolAction() const { return FToolAction; }
  bool IsResizeMode() const;
  void BeginResizeMode();
  void EndResizeMode();
  void SearchTaxon(const std::string& name, bool highlight);
  bool ClearSearchHighlight();
  void GoToNode(int index, bool highlight);
  void ScrollToNode(int index);
  bool DrawingFlag() const { return FDrawingFlag; }
  // Wizard rooting prompt: mode 0 the time-tree wizard, 1 the gene-duplication wizard.
  void ShowRootOnBranchPrompt(int mode);
  // The box's rebuilds during the last drag-to-resize.
  int32_t DragRebuilds() const { return FDragRebuilds; }
  QWidget* CurrentTreeView() const override;
  QProgressBar* DrawProgressBar() const { return FDrawProgress; }
  // The original box lent to the calibration editor: traditional style, the caption hidden, no saving.
  void DockCalibrationEditor();
  void UndockCalibrationEditor();
  bool CalibrationEditorDocked() const { return FEditorDocked; }
  // ---- Calibrations (TreeViewFormCalibrations.cpp) ----
  // Checks the focus for the editor's kind, docks and shows the editor, and adds a calibration there.
  void ActionAddCalibrationExecute(QObject* sender = nullptr) override;
  // Created on first use, docked beside the tree.
  TCalibrationDlg& CalibrationDlg();
  // The calibrations the editor handed over; null before.
  TCalibrations* Calibrations() const { return FCalibrations.get(); }
  // The window as the tree pane of a rooting wizard.
  void InitForWizard();
  // Wizard windows hide the formatting and editing commands and keep the session commands off.
  void SetWizardMode(bool on);
  // F1: the help page of a help context (the window's 5500, or the open menu's).
  void FormHelp(int context);

 private:
  void BuildViewActions();
  // The View and Subtree commands, a group at a time: the tree's shapes and orders; the mouse tools,
  // rooting and auto-size; what the tree shows; its markers and species names; the time tree's times and
  // bars; the drawing rules and the condensed and consensus trees; the fonts; the time-tree computations and
  // calibrations.
  void BuildTreeShapeActions();
  void BuildToolActions();
  void BuildDisplayToggleActions();
  void BuildMarkerActions();
  void BuildTimeDisplayActions();
  void BuildDrawingRuleActions();
  void BuildFontActions();
  void BuildTimeTreeActions();
  void DisplayNetBootstrapActionExecute();
  void BuildViewMenus(QMenu* subtree, QMenu* view, QToolBar* bar);
  void InstallBoxHandlers(TTreeBox& box, QWidget* view);
  void SetToolCursor(int32_t index);
  void ArmTool(QAction* action, int32_t cursor);
  void ApplyTreeStyle(TTreeStyle style, TBranchStyle branches);
  void ApplyTreeStyleToAllBoxes();
  void SortAsChecked(TTreeBox& box);
  void ToggleNodeInfo(int kind);
  void ToggleArrangement(bool balanced);
  void ActionSortTreeByYearExecute();
  void SortCurrentBy(void (TTreeBox::*sort)());
  // The taxa's records reach the boxes (sorting, dates); each sort is offered when some taxon has its key.
  void AssignOtuInfos(const std::vector<TOtuInfo*>* infos);
  void ChooseFontFor(int kind);
  void ActionPointExecute();
  void FlipOrSwap(bool mirror);
  void ActionFlipExecute() { FlipOrSwap(true); }
  void ActionSwapExecute() { FlipOrSwap(false); }
  void ActionCompressExecute();
  void ActionResizeExecute();
  void ActionTopologyExecute();
  void ActionRectangularExecute() { ApplyTreeStyle(tsTraditional, bsRectangular); }
  void ActionRootOnBranchExecute();
  void ActionRootOnMidpointExecute();
  void ActionRootByOutgroupExecute();
  void RootBootBoxLikeCurrent(bool tipFocused, int tip);
  void RootOnNames(TTreeBox& box, const std::vector<std::string>& names);
  void RootTreeFinishedActionExecute();
  void ActionRizIvozExecute();
  void ActionConsensusExecute();
  void RenameTab(const char* from, const char* to);
  void ActionCondensedExecute();
  void BeginLargeTreeDraw(TTreeBox& box);
  void EndLargeTreeDraw();
  void DrawProgress(TTreeBox& box, int percent);
  void DrawStatus(TTreeBox& box, int stage);
  // A press, release or move on a hosted view; true when the window takes it over.
  bool TreeMouseEvent(QEvent* event);
  void TreeMouseDown(Qt::MouseButton button, QPoint p);
  void TreeMouseUp(Qt::MouseButton button, QPoint p);
  void TreeDragOver(QPoint p, bool primaryDown);
  void TreeEndDrag();
  void ApplyClick();

  void RestoreTreeState(int32_t index);
  std::vector<TRizIvozTreeState> FTreeStates;
  QAction* FToolAction = nullptr;
  int32_t FToolCursor = 0;
  int32_t FTreeStyleImage = 147;
  std::vector<std::string> FOutgroupNames;
  std::function<int64_t()> FActionClock;
  int64_t FLastActionUpdate = 0;
  bool FActionUpdateRan = false;
  bool FActionsSuspended = false, FUpdatingActions = false;
  bool FSessionLoading = false, FLoadingTree = false, FVaduzazeDone = false;
  bool FDrawingFlag = false, FResizing = false, FDragging = false, FMouseBusy = false;
  QPoint FPressPoint, FLastDragPoint;
  int32_t FSavedPixelsPerOTU = 0, FSavedTreeWidth = 0, FSavedTreeHeight = 0, FSavedRadius = 0;
  int32_t FDragRebuilds = 0;
  std::string FLastSearchedTaxon;
  QWidget* FRootPrompt = nullptr;
  QProgressBar* FDrawProgress = nullptr;
  QMenu* FTreePopupMenu = nullptr;
  QToolButton* FTreeStyleBtn = nullptr;
  class QTimer* FActionTimer = nullptr;
  bool FEditorDocked = false, FCaptionWasVisible = false;
  TCalibrationDlg* FCalibrationDlg = nullptr;
  QDockWidget* FCalibrationDock = nullptr;
  std::unique_ptr<TCalibrations> FCalibrations;

  // ---- Formatting through the option pages, subtree and group options (TreeViewFormOptionPages.cpp) ----
 public:
  void TreeStyleOptionsItemClick();
  void FormatBranchesItemClick();
  void FormatLabelsItemClick() override;
  void FormatScaleItemClick();
  void FormatCuttoffItemClick();
  void DrawOptionsItemClick();
  void GroupOptionSubmenuItemClick(const std::string& group);
  void SubtreeOptionSubmenuItemClick(int node);
  void ActionSubtreeOptionExecute() override;
  void ClearSubtreeOptionSubmenuItemClick();
  void ClearAllSubtreeOptionSubmenuItemClick();
  void UseSubtreeAttribItemClick();
  void UseGroupAttribItemClick();
  void EditGroupActionExecute();
  // Applies a stored page reply (the options window's answer waits for it).
  void ProcessCefMsgTimerTimer();
  QMenu* DrawOptionsMenu() const { return FDrawOptionsMenu; }
  // The window's own subtree dialog, made on first use: where no options page can be shown it edits a
  // subtree's or a group's drawing options.
  class TSubtreeDlg* SubtreeDlg();

 private:
  void RunSubtreeDlg(const class TNodeAttrib& attrib, bool group, int node);
  QPointer<class TSubtreeDlg> FSubtreeDlg;
  void BuildOptionPageActions();
  void BuildOptionPageMenus(QMenu* subtree, QMenu* view, QToolBar* bar);
  void OpenOptionPage(const struct TOptionPageInfo& page, const std::string& script,
                      void (TTreeViewForm::*apply)());
  void SetupSubtreeOptionsDlg(const class TNodeAttrib& attrib, bool group, bool showDefaults, int node);
  void PrepareOptionsDialog();
  void RestoreAfterOptionsDialog();
  void QueueOptionsReply(const std::vector<std::string>& args, void (TTreeViewForm::*apply)());
  struct TOptionPageWindow OptionPageWindow();
  void FinishOptionPage(bool refreshInfo);
  void ApplyTreeOptions();
  void ApplyBranchOptions();
  void ApplyLabelOptions();
  void ApplyScaleOptions();
  void ApplySubtreeOptions();
  void ApplyGroupOptions();
  std::vector<std::string> FPendingReplyArgs;
  bool FHasPendingReplyArgs = false;
  void (TTreeViewForm::*FPendingReplyProc)() = nullptr;
  class QTimer* FProcessCefMsgTimer = nullptr;
  QMenu* FDrawOptionsMenu = nullptr;
  class TGroupNamesEditor* FGroupNamesEditor = nullptr;

  // ---- Time trees computed in the window (TreeViewFormVaduzaze.cpp) ----
 public:
  bool CanRunRizIvoz() const;
  bool RizIvozLocked() const { return FRizIvozLocked; }
  bool SessionSaved() const { return FSessionSaved; }
  // The wizard started by the RizIvoz command; null when none runs.
  IVaduzazeWizardSession* VaduzazeWizard() const { return FWizard.get(); }
  // The wizard's host calls.
  void BeginCalibration(int calibrationType) override;
  void LaunchRizIvoz() override;
  void QuitRizIvozWizard() override;
  void GroupNamesChanged(const std::vector<std::string>& groupNames) override;
  QWidget* HostWindow() override { return this; }
  // The editor's Done and Cancel while the wizard runs; Done with no calibrations needs a fixed rate.
  void CalibrationsAccepted(const TCalibrations* calibrations);
  void CalibrationsCancelled();
  void RecalibrationDone(const TCalibrations& calibrations);
  void ReleaseCalibrationEditor();
  void ShowRelativeVaduzaze();
  void ShowCalibratedVaduzaze();
  // Node-heights functions of the vaduzaze box: the time tree into Tree, its sum of branch lengths back.
  double RizIvozBLens(TTreeData& tree);
  double CalibratedRizIvozBLens(TTreeData& tree);
  // The same on the likelihood tree of a likelihood window.
  double RizIvozML(TTreeData& tree);
  double CalibratedRizIvozML(TTreeData& tree);
  // The likelihood window's boxes: the analyzer's clock tree and the analyzer's lengths for a topology;
  // both give the log likelihood.
  double MLClockNodeHeights(TTreeData& tree);
  double MLBranchLengths(TTreeData& tree);
  void InstallMLTreeHooks();
  // The calibration editor takes the shown original tree's node labels.
  void BindCalibrationEditor();
  void ApplyWizardMode();
  void SetHelpContexts();
  int HelpContextOf(const QObject* o) const;
  // A reopened parsimony session shows the current tree's length as the computer counts it.
  void ShowParsimonyTreeLength();
  // Node 1-based in the vaduzaze box; 0 without a time tree.
  void GetNodeHeightErrors(int node, double& upper, double& lower) const;
  double GetNodeMinDivTime(int node) const;
  double GetNodeMaxDivTime(int node) const;
  double GetNodeDivTime(int node) const;
  double ClockRate() const { return FClockRate; }
  void ActionLinearizedExecute();
  void ActionRecalibrateVaduzazeExecute();
  void ActionExportVaduzazeNexusExecute();
  // Asks where and writes the shown tree as a NEXUS tree file.
  void ActionExportCurrentTreeNexusExecute();

 private:
  // Asks where and writes the lines of a Newick export there.
  void SaveNewickExport(const TStringList& lines);
  void BuildVaduzazeActions();
  void InstallVaduzazeHooks();
  void ShowCalibrationEditor();
  // The time tree of a RizIvoz run with its computer (the list keeps only the time tree), or null.
  std::unique_ptr<TTreeList> SplitOffDatedList(TAnalysisInfo& info, TTreeList& shown);
  static bool FollowsComputer(const TTreeData& tree, const TRizIvozComputer& c);
  void ShowRizIvozAnalysis(std::unique_ptr<TTreeList> datedTrees);
  // The outgroup has no times: its side of the root is drawn compressed in grey while times are set or
  // shown; value 0 expands it again.
  void CompressFromNode(TTreeBox& box, TColor colour, int node);
  void CompressOutgroupSide(TTreeBox& box);
  void UncompressOutgroupSide(TTreeBox& box);
  // The outgroup's own cluster compressed by the user's rule, grey when drawn among calibrated times.
  void CompressOutgroup(TTreeBox& box, bool grey);
  void ReleaseWizard();
  double RelativeTimes(TTreeData& tree, const TStringList* labels);
  double CalibratedTimes(TTreeData& tree, bool likelihood);
  TStringList& NodeTimesLines();
  bool RoutesCalibrationsDone(const TCalibrations& calibrations);
  bool RoutesCalibrationsCancel();
  std::unique_ptr<IVaduzazeWizardSession> FWizard;
  std::function<double(TTreeData&)> FVaduzazeHeights;
  bool FRizIvozLocked = false, FRizIvozUsesLikelihood = false, FCalibrationMode = false,
       FCalibrationEditorOpen = false, FRecalibrating = false, FHeightsDone = false;
  double FClockRate = 0, FVaduzazeTimeFactor = 1, FVaduzazeLatestTime = 0;
  std::string FClockRateText;
  std::vector<int32_t> FVaduzazeCalibratedNodes;
  TStringList FScratchNodeTimes;
  int FHeightBeforeWizard = 0;
};

// Registers the tree explorer as the window of Newick files, tree lists and tree sessions.
void RegisterTreeExplorer();
// The tree explorer as the gene-duplication wizard's rooting window and result window.
void RegisterExplorerGeneDupsWindows();
// Closes the gene-duplication wizards that no tree explorer started (the main window's).
void CloseMainGeneDupsWizards();

}  // namespace kest
