#pragma once
// The main window of the workbench: the program's session state, its commands, the single running
// instance, the preferences menu and the gate to the active data.
#include <QAbstractButton>
#include <QIcon>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "analysis/ProcessPack.h"
#include "analysis/ui/DeveloperSettingsDlg.h"
#include "analysis/ui/DisplaySettingsForm.h"
#include "app/MainFormImages.h"
#include "core/ExportType.h"
#include "core/ui/KestWindowInfo.h"
#include "external/IQTreeLink.h"
#include "methods/EslLinkerThread.h"
#include "shell/ActiveData.h"

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QTimer;
class QToolBar;
class QToolButton;
class QVBoxLayout;

namespace kest {

class TArchiveCheckThread;
class TKESTThread;
class TMenuRendererStyle;
struct TCommandWindowRequest;
class THelpBrowserForm;
class TKestCustomMsgDlg;
class TKestSingleInstance;
class TRecentlyUsedFilesList;
class TJobQueueList;
class TStringList;
class TUpdatesDlg;
class TUpdateThread;

class TKestForm : public QMainWindow,
                  public IActiveDataHost,
                  public IKestWindowTray,
                  public IDeveloperSettingsHost,
                  public IDisplaySettingsHost {
  Q_OBJECT
 public:
  // arguments: the command line with the program's name first.
  explicit TKestForm(QStringList arguments, QWidget* parent = nullptr);
  explicit TKestForm(QWidget* parent = nullptr);
  ~TKestForm() override;

  // The first show handles the command line once.
  void HandleCommandLine();
  // A second start of the program handed over its arguments: the first, when it names an existing regular
  // file, is opened by its extension.
  void OnOtherInstance(const QStringList& parameters);
  // Closing: false refuses it (a question may have been posted that closes again).
  bool FormCloseQuery();
  void SessionTestDone();

  // Run modes: 0 analyze, 1 prototype, 2 prototype for a workflow.
  void ShowPrototypeNotice();
  void SetRunMode(int mode);
  int RunMode() const { return FRunMode; }
  void ApplyPrototyperDataType(int choice) override;
  // Enables each command by the kind of active data and the run mode (KestMainFormCommands.cpp).
  void UpdateActionsForDataKind();
  void UpdatePrototyperButtons();
  void SetDataTooLargeToDisplay(bool flag);
  bool PrototyperCodingData() const { return FPrototyperCodingData; }
  void OpenWorkflowTools();
  static constexpr int kFormHelpContext = 3000;
  // Each command's help context; F1 on a highlighted menu item opens its page.
  void AssignHelpContexts();
  static int HelpContextOf(const QAction* action);
  // The menus drawn in the program's colours; another window's menu draws so through the second.
  void OwnerDrawMenus();
  static void AssignMenuDrawHandlers(QMenu* menu);
  // The screen scaling at a density: above 1.25 the large pictures.
  void ApplyScreenScaleForDpi(double pixelsPerInch);
  void AnalyzeBtnClick();
  void PrototypeBtnClick();

  // Questions the life cycle posts to itself.
  void AskExitQuestion(bool dontAsk);
  void AskCloseWithCalculations();
  void CheckSaveDataSession();
  // Asks every window that would ask before it closes, all before any closes; a Cancel keeps them all.
  bool AnyWindowWouldAsk() const;
  void AskWindowsBeforeQuitting();
  // The quitting stopped after the windows were asked: their next close asks again.
  void KeepWindowsAfterAll();
  // Closes every other window; false when one keeps itself open, or is still to answer its save question
  // (then the main window closes once every such window has gone, and stays when one was kept).
  bool CloseOtherWindows();
  void WaitForCloseQuestions();
  // The save question with its texts: caption, message, Yes and No captions, and Cancel's as a fifth.
  void CheckSaveDataSession(const std::vector<std::string>& texts);
  // Data, help and web commands.
  void SelectGeneticCodeActionExecute(bool fromDataMenu);
  void DoConcatenateFiles();
  void QueryDatabankActionExecute();
  void BLASTActionExecute();
  void ShowBrowserActionExecute();
  void CitationBtnClick();
  static std::string NcbiQueryAddress();
  static std::string NcbiBlastAddress();
  static std::string NcbiHomeAddress();
  static std::string QuarvestAddress();
  void BugReportBtnClick();

  // The tray of open windows: windows of the active data and running jobs beside the close-data button,
  // every other window among the pinned ones; the windows menu lists them all.
  void AddWindowToTray(QWidget* window, bool activate) override;
  void RemoveWindowFromTray(QWidget* window) override;
  QToolButton* FindTrayButton(QWidget* window) const;
  static bool IsTrayWindow(const QWidget* window);
  // The window's class without its namespace.
  static QString WindowClassName(const QWidget* window);
  // The window's tray picture and text by its class (browser windows by their mode); false without one.
  static bool GetWindowTrayInfo(const QWidget* window, int& imageIndex, QString& text);
  void UpdateWindowsMenu(QMenu* menu, QWidget* leaveOut);
  // A tray button's hint (a progress window's status, else the window's description) and the preview of
  // its window, whose picture restores it and whose exit image closes it (KestMainFormPanel.cpp).
  void TrayButtonShowHint(QToolButton* button);
  void HidePreview();
  void CurExitBtnClick();
  QFrame* PreviewPanel() const { return FPreviewPanel; }
  QWidget* PreviewedWindow() const { return FPreviewWindow; }

  // The bottom panel: the help toolbar, then the run-mode and help pictures and the logo, which
  // LayoutBottomPanel lines up on the toolbar's middle; the links stand under the side buttons.
  void LayoutBottomPanel();
  void ProtoHelpImageClick();
  void PublicationsLinkClick();
  void KestAssistantLinkClick();
  void FeedbackLinkClick();
  QMenu* PublicationsPopupMenu() const { return FPublicationsPopupMenu; }

  // Pinned buttons for finished results: the button drops down the menu; removal frees the last with it.
  QToolButton* AddPinnedButton(QMenu* menu, int imageIndex, const QString& text);
  void RemovePinnedButton(QMenu* menu);

  // The remote codon-selection jobs (KestMainFormJobs.cpp): the queue file lists them under "Job Results";
  // one browser window shows a job's page.
  void InitJobQueue();
  // The external-tool jobs reach the tray, the job list and the browser through this window.
  void InstallWizardHost();
  void UpdateJobQueueList(const std::string& jobId);
  void AppendToJobQueue(const std::string& jobId);
  void OpenSLACWindow();
  void JobQueueMenuItemClick(QAction* item);
  void OnSlacWindowClosed();
  void SetSlacResultUrl(const std::string& url) { FSlacResultUrl = url; }
  static std::string SlacResultsAddress();
  QMenu* JobResultsMenu() const { return FJobResultsMenu; }
  QMenu* DatamonkeyPopup() const { return FDatamonkeyPopup; }
  QWidget* SlacWindow() const { return FSlacWindow; }

  // The update check: a timer's check stays silent when nothing is new or it fails; the Updates button's
  // says so.
  void StartUpdateCheck(bool requestedByUser);
  bool UpdateCheckRunning() const { return FUpdateCheckRunning; }
  void UpdatesBtnClick();
  TUpdatesDlg* UpdatesDlg() const { return FUpdatesDlg; }
  QTimer* CheckUpdatesTimer() const { return FCheckUpdatesTimer; }
  const std::string& UpdateDownloadAddress() const { return FUpdateDownloadAddress; }
  // The notifications panel tells of an offered update; its button opens the download page.
  void ShowUpdateNotice(const std::string& text, const std::string& downloadAddress);
  void UrlButtonClick();
  static void BuildCitationHtml(TStringList& target);
  // Deletes the result spreadsheets this run left in its temporary folder; their number.
  static int DeleteTempSpreadsheetFiles();
  void ShowDeveloperNotice();
  void LayoutStatusBar();
  void ShowFileInStatusBar(const std::string& fileName);
  void RestoreWindowClick(QWidget* window);
  // The restore click of a tray button or windows-menu item; other senders and lost windows are refused.
  void RestoreWindowFromSender(QObject* sender, QWidget* window);
  const std::string& LastRestoreFailure() const { return FLastRestoreFailure; }
  // Window notices: an opened window joins the tray, a closed one leaves it.
  void MainIdleHandler(TKestTrayItem& item);
  QMenu* WindowsMenu() const { return FWindowsMenu; }
  QToolBar* TrayToolbar() const { return FTrayToolbar; }
  QToolBar* PinupsToolbar() const { return FPinupsToolbar; }

  void AddRecentFile(const std::string& fileName) override;
  void RecentFileClick(QAction* item);
  void FormDropFiles(const QStringList& files);

  // Calculations shown in the window tray; more than 0 means one runs.
  int RunningProgressCount = 0;
  bool Closing() const { return FClosing; }
  bool ExitConfirmed() const { return FExitConfirmed; }
  QMenu* PreferencesPopupMenu() const { return FPreferencesPopupMenu; }
  QMenu* ToolbarPopupMenu() const { return FToolbarPopupMenu; }
  // Outside prototyper mode flips the item's mark, then enables each top button but Data by its item.
  void UpdateToolBarActionExecute(QAction* item);
  QMenu* RecentFilesMenu() const { return FRecentFilesMenu; }
  // The action of this name; a name the window lacks stops the program (FindAction asks).
  QAction* Action(const QString& name) const;
  QAction* FindAction(const QString& name) const;
  TKestSingleInstance* SingleInstance() const { return FSingleInstance; }
  THelpBrowserForm* HelpBrowser();
  QString StatusPanelText(int panel) const;

  // Display properties for the run; each setter does nothing when the value is unchanged.
  bool UseLargeIconSize() const override { return FUseLargeIconSize; }
  const TMainFormImages& Images() const { return FImages; }
  bool ScaledIcons() const override { return FScaledIcons; }
  bool StretchIcons() const override { return FStretchIcons; }
  bool ProportionalIcons() const override { return FProportionalIcons; }
  int ButtonWidth() const override { return FButtonWidth; }
  void SetLargeImages(bool flag) override;
  void SetScaledImages(bool flag) override;
  void SetStretchedImages(bool flag) override;
  void SetProportionalImages(bool flag) override;
  void SetToolbarButtonWidth(int width) override;
  // The least width the toolbar gives each of its buttons.
  static int ToolbarButtonWidth(const QToolBar* toolbar);
  QToolBar* MainToolbar() const { return FToolBar1; }
  QToolBar* BottomToolbar() const { return FBottomToolbar; }

  // The display settings window, made once with the shared windows at start-up.
  void CreateDisplaySettingsForm();
  void DisplaySettingsActionExecute();
  TDisplaySettingsForm* DisplaySettingsWindow() const { return FDisplaySettingsForm; }
  // The developer settings, made on first use and kept.
  void DevSettingsActionExecute();
  TDeveloperSettingsDlg* DeveloperSettingsWindow() const { return FDevSettingsDlg; }
  // Flips developer mode; the developer label says which.
  void SetIsDeveloperBtnClick();
  // IDeveloperSettingsHost
  void ShowDeveloperItems(bool on) override;
  void SetTobrelActionEnabled(bool on) override;
  void UpdateIQTreeButton(bool on) override;
  QLabel* DeveloperLabel() const { return FDeveloperLabel; }
  QPushButton* SetIsDeveloperBtn() const { return FSetIsDeveloperBtn; }
  QToolButton* IQTreeBtn() const { return FIQTreeBtn; }
  TKestCustomMsgDlg* CustomMsgDlg() const { return FCustomMsgDlg; }

  // IActiveDataHost
  bool ExecuteOpenDataDialog(TOpenDataDialogRequest& request) override;
  void PostCall(std::function<void()> call) override;
  void ProcessPendingMessages() override;
  void ShowInStatusBar(const std::string& text) override;
  bool SelectGeneticCode() override;
  void ActiveDataClosing() override;
  void ActiveDataChanged() override;

 public:
  // Analysis commands (KestMainFormAnalysis.cpp). The ancestral commands are also called by the mutation
  // detail window with its own actions; the RizIvoz handlers tell their analysis by the sending menu item.
  void AncestralSeqsMLActionExecute(QObject* sender);
  void AncestralSeqsMPActionExecute(QObject* sender);
  void ComputeVaduzazeMLActionExecute(QObject* sender);
  void ComputeVaduzazeLSActionExecute(QObject* sender);
  void RizIvozBlensActionExecute(QObject* sender);
  // Composition launchers: the statistic in the background, then CompositionDone.
  void StartNucleotideComposition(const std::string& outputFile, TExportType kind);
  void StartAminoAcidComposition(const std::string& outputFile, TExportType kind);
  void StartCodonUsage(const std::string& outputFile, TExportType kind);
  void StartPairFrequencies(const std::string& outputFile, TExportType kind, bool directional);
  // Reads the Newick file in the background into a new tree window; the text is shown after a good load.
  void LoadNewickTree(const std::string& fileName, const std::string& textToShow = {});

  // Completion handlers of analysis threads (KestMainFormCompletion.cpp): each shows the result or the
  // failure of the finished thread and catches its own errors.
  void NewickTreeLoaded(TKESTThread& thread);
  void MclDone(TKESTThread& thread);
  void DistanceCommandDone(TKESTThread& thread);
  // Until the help and dialog files that the start unpacks are in place (they are written meanwhile).
  void WaitForBackgroundChecks();
  void DistTreeSearchDone(TKESTThread& thread);
  void ModelSelectionDone(TKESTThread& thread);
  void AdaptiveModelTestDone(TKESTThread& thread);
  void DorirOzoduDone(TKESTThread& thread);
  void CompositionDone(TKESTThread& thread);
  void SiteCoverageDone(TKESTThread& thread);
  void EslDone(TKESTThread& thread);
  void VelmoraDone(TKESTThread& thread);
  void TajimaNeutralityDone(TKESTThread& thread);
  void TajimaClockDone(TKESTThread& thread);
  // The concatenation's progress callback: shows the percent and status in the main window's
  // concatenation progress window (when there is one) and answers whether a stop was asked for.
  bool ConcatenationProgress(int percent, const std::string& status);
  void SetConcatenationProgressWindow(TRuntimeProgress* progress) { FConcatenationProgress = progress; }
  // The main window's references to the wizards of the last gene-duplication and divergence-time
  // commands: a closed wizard is forgotten, the tree window frees them once it has the result.
  void GeneDupsWizardClosed() { FGeneDupsWizard = nullptr; }
  void FreeGeneDupsWizard();
  void FreeVaduzazeWizard();
  // Keeps a finished IQ-TREE run behind a pinned button with its results menu; the items carry the run's
  // id as their tag, which stays when other runs go. The run is freed once its menu is gone.
  void AddIqTreeResult(std::unique_ptr<TIQTreeLink> result);
  int IqTreeResultCount() const { return static_cast<int>(FIqTreeResults.size()); }
  void IqTreeResultsMenuClick(QAction* item);
  // Keeps a finished Velmora result reachable from its pinned button's menu.
  void AddVelmoraResult(std::unique_ptr<TEslResult> result);
  int VelmoraResultCount() const { return static_cast<int>(FVelmoraResults.size()); }
  // The item's tag is its result's index; "Clear Results" drops the result with its menu and button.
  void VelmoraResultsMenuClick(QAction* item);

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool event(QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void FormCreate();
  void FormActivate();
  void ApplyScreenScale();
  void FormDestroy();
  void BuildActions();
  void BuildMenus();
  void BuildToolbars();
  void BuildCentralPanel();
  void BuildStatusBar();
  void RebuildPreferencesMenu();
  void LoadRecentFiles();
  void SaveRecentFiles();
  void StartBackgroundChecks();
  void RunNewSessionTests();
  void Halt(int exitCode);
  void HideRecentFilesMenu(bool hide);
  void ShowRunModeButtons();
  void SwitchToAnalyzeMode();
  void SwitchToPrototyperMode();
  void SetCommandEnabled(const char* name, bool on);
  void PopUpBesideSideButton(QWidget* button, QMenu* menu);
  QWidget* BuildBottomPanel(QWidget* parent);
  void BuildLinks(QWidget* parent, QVBoxLayout* column);
  void BuildPreviewPanel(QWidget* parent);
  void ShowPreview(QToolButton* button, QWidget* window);
  QWidget* FindTrayWindow(const QToolButton* button) const;
  // Hover, press and click handling of the panel's pictures and links; true when the event is taken.
  bool PanelEvent(QObject* watched, QEvent* event);
  void WatchHoverImage(QAbstractButton* button);
  void InstallHoverHandlers();
  void ShowHoverPicture(QAbstractButton* button, bool hover);
  struct THoverPictures {
    QPointer<QAbstractButton> Button;
    QIcon Normal, Hover, Idle;  // Idle: a run-mode button whose mode is not the current one
    bool FromLists = false;     // else the hovered picture is drawn from the button's picture of the time
  };
  std::vector<THoverPictures> FHoverPictures;
  QToolButton* FProtoHelpImage = nullptr;
  QLabel* FPublicationsLink = nullptr;
  QLabel* FKestAssistantLink = nullptr;
  QLabel* FFeedbackLink = nullptr;
  QMenu* FPublicationsPopupMenu = nullptr;
  QFrame* FPreviewPanel = nullptr;
  QLabel* FPreviewImage = nullptr;
  QLabel* FPreviewCaption = nullptr;
  QLabel* FCurExitBtn = nullptr;
  QPointer<QWidget> FPreviewWindow;
  static void InstallDataShell();
  static void RemoveDataShell();
  std::unique_ptr<TJobQueueList> FJobQueue;
  QMenu* FJobResultsMenu = nullptr;
  QMenu* FDatamonkeyPopup = nullptr;
  std::string FSlacResultUrl;
  std::string FSlacJobId;
  QPointer<QWidget> FSlacWindow;
  bool FSlacWindowOpen = false;
  // The handler of a tool, help or web command; null for other names.
  std::function<void()> ToolCommand(const std::string& name);
  void PostConcatenateFiles();
  // A browser window of the mode on the address; the window or nullptr (the failure has been shown).
  QWidget* OpenWebPage(int mode, const std::string& url, const std::string& tab, bool browsing = false,
                       const std::string& title = {});
  void HidePrototypeNotice();
  void PlacePrototypeNotice();
  void BringOpenedWindowToFront(const QWidgetList& before, int triesLeft);
  void PopupNotifierClosed();
  // Commands of the window.
  void OpenFileActionExecute();
  void SayOpenIsLocked();
  void DataOpenAFileActionExecute();
  void CloseDataActionExecute();
  void ExampleFilesActionExecute(bool fromButton);
  void DisplayHelpContentsActionExecute();
  void AboutWindowActionExecute();
  void OpenWebAddress(const std::string& address, const std::string& failure);
  void ToolbarItemClick(QAction* item);
  QAction* MakeAction(const char* name, const char* caption, int imageIndex, std::function<void()> handler);
  // The handler of an analysis command; empty for one whose analysis is not built.
  std::function<void()> AnalysisCommand(const std::string& name);
  // The data commands that act through the open explorer; null for other names.
  std::function<void()> DataCommand(const std::string& name);
  void DoExportData();
  void SelectTaxaGroupActionExecute();
  using TPackAdjust = std::function<void(TProcessPack&)>;
  void RunTemplateCommand(const std::string& name, const TPackAdjust& adjust);
  void RunAncestralCommand(const char* name, QObject* sender, const char* mutationCaption);
  enum TCompositionKind { ckNucleotide, ckAminoAcid, ckCodonUsage };
  void RunCompositionCommand(TCompositionKind kind, QObject* sender);
  void NucleotideCompActionExecute();
  void AminoAcidCompActionExecute();
  void CodonUsageActionExecute();
  bool LaunchVaduzazeWizard(TCommandWindowRequest& request);
  void RunVaduzazeCommand(TDistTreeDlgOption op, std::unique_ptr<TProcessPack> pack, bool prepare,
                          int blensMode, int family);
  void DispatchPrototypePack(std::initializer_list<TProcessType> types);
  void DeduRodaMLActionExecute();
  void DeduRodaBlensActionExecute();
  void EvolutionaryProbsActionExecute();
  void GenerateCalibrationsActionExecute();
  void SLACActionExecute();
  bool CheckIQTreeData(const char* missing);
  void RunIQTreeCommand(bool modelSelection);
  void IQTREEModelSelActionExecute();
  void IQTREETreeInfActionExecute();
  void GeneDupsActionExecute();
  void OstrivaneActionExecute();
  void DiagnoseMutationActionExecute();
  void TobrelActionExecute();
  void VelmoraActionExecute();
  void ExploreDataActionExecute();
  void SelectGeneDomainActionExecute();
  enum TModelTestKind { mtkLikelihood, mtkAdaptive, mtkDorirOzodu };
  void RunModelTestHandler(TKESTThread& thread, TModelTestKind kind);
  std::string FNewickNotice;  // shown after the Newick file being loaded is displayed
  void RunEslHandler(TKESTThread& thread, bool velmora);
  void RunTajimaHandler(TKESTThread& thread, bool clock);
  struct TVelmoraEntry {
    std::unique_ptr<TEslResult> Result;
    QMenu* Menu = nullptr;
  };
  std::vector<TVelmoraEntry> FVelmoraResults;
  struct TIqTreeEntry {
    int Id = 0;
    std::unique_ptr<TIQTreeLink> Link;
    QPointer<QMenu> Menu;
    QPointer<QToolButton> Button;
  };
  std::vector<TIqTreeEntry> FIqTreeResults;
  int FNextIqTreeId = 0;
  void IqTreeResultsMenuGone(int id);
  TRuntimeProgress* FConcatenationProgress = nullptr;
  std::unique_ptr<TRuntimeProgress> FConcatenationProgressOwned;
  QMenu* FAlignPopupMenu = nullptr;
  QMenu* FAlignProtoPopupMenu = nullptr;
  TMenuRendererStyle* FMenuStyle = nullptr;
  std::function<void()> FGeneDupsWizard;  // frees the open wizard
  std::function<void()> FVaduzazeWizard;

  QStringList FArguments;
  int FRunMode = 0;
  int FWorkflowDataChoice = -1;  // the data kind the workflow designer was given, once chosen
  bool FPrototyperCodingData = false;
  bool FClosing = false;
  bool FCommandLineHandled = false;
  bool FDataSessionHandled = false;
  bool FCloseWithCalculationsConfirmed = false;
  bool FExitConfirmed = false;
  std::vector<QPointer<QWidget>> FWindowsAsked;  // windows whose save question the quitting waits for
  bool FWindowsAnswered = false;                 // every window that would ask has let its work go
  std::vector<QPointer<QWidget>> FWindowsLetGo;
  bool FDataTooLargeToDisplay = false;
  static inline bool FDataTooLargeShown = false;  // the explorer's tray text says it is disabled
  std::string FLastRestoreFailure;
  int FPendingSessionTests = 0;
  bool FNewSessionTestsRun = false;

  TKestSingleInstance* FSingleInstance = nullptr;
  std::unique_ptr<TRecentlyUsedFilesList> FRecentFiles;
  std::vector<std::unique_ptr<TArchiveCheckThread>> FBackgroundChecks;
  QPointer<THelpBrowserForm> FHelpBrowser;

  QMenu* FPreferencesPopupMenu = nullptr;
  QMenu* FRecentFilesMenu = nullptr;
  QAction* FRecentFilesMenuAction = nullptr;
  QMenu* FWindowsMenu = nullptr;
  QMenu* FToolbarPopupMenu = nullptr;
  QToolBar* FToolBar1 = nullptr;
  QToolBar* FBottomToolbar = nullptr;
  QToolBar* FTrayToolbar = nullptr;
  QToolBar* FPinupsToolbar = nullptr;
  QAction* FCloseDataButton = nullptr;
  // The tray button of each window, and whether it counts as a running calculation.
  struct TTrayEntry {
    QPointer<QWidget> Window;
    QPointer<QToolButton> Button;
    bool Tray = false;
    bool Progress = false;
  };
  std::vector<TTrayEntry> FTrayEntries;
  void ForgetTrayEntry(std::size_t index);
  QPushButton* FPrototypeBtn = nullptr;
  QPushButton* FAnalyzeBtn = nullptr;
  QLabel* FModeLabel = nullptr;
  QLabel* FVersionLabel = nullptr;
  QLabel* FDeveloperLabel = nullptr;
  QPushButton* FSetIsDeveloperBtn = nullptr;
  QToolButton* FIQTreeBtn = nullptr;
  TKestCustomMsgDlg* FCustomMsgDlg = nullptr;
  TDisplaySettingsForm* FDisplaySettingsForm = nullptr;
  TDeveloperSettingsDlg* FDevSettingsDlg = nullptr;
  bool FUseLargeIconSize = false;
  bool FScaledIcons = false;
  bool FStretchIcons = false;
  bool FProportionalIcons = false;
  int FButtonWidth = 72;
  void ApplyLargeImages();
  void BuildImageLists();
  void ApplyImageLists();
  TMainFormImages FImages;
  void ApplyLogoScaling();
  QLabel* FStatusPanels[2] = {nullptr, nullptr};
  QWidget* FPrototypeNotice = nullptr;
  QTimer* FPrototypeNoticeTimer = nullptr;
  std::vector<QToolButton*> FTopButtons;
  std::vector<QAction*> FTopButtonPlaces;
  void CreateUpdateCheck();
  void UpdateCheckDone(TUpdateThread& check, const std::string& failure);
  TUpdatesDlg* FUpdatesDlg = nullptr;
  QTimer* FCheckUpdatesTimer = nullptr;
  bool FUpdateCheckRequestedByUser = false;
  bool FUpdateCheckRunning = false;
  std::string FUpdateDownloadAddress;
  QFrame* FNotificationsPanel = nullptr;
  QLabel* FNotificationLabel = nullptr;
};

// The main window while it exists (nullptr before and after).
TKestForm* KestForm();

}  // namespace kest
