#pragma once
// The alignment editor window: a DNA page and a translated-protein page, each with its grid and its own
// scroll bars, the site box and status labels, the file commands, and the hand-off of the alignment to
// the main window as the active data. One window for the program, reached through GetAlignEditMainForm
// and OpenAlignmentFile.
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/ui/KestWindowInfo.h"

class QAction;
class QLabel;
class QMenu;
class QRadioButton;
class QScrollBar;
class QSpinBox;
class QTabWidget;
class QToolBar;

namespace kest {

class TAlignEditState;
class TAlignGrid;
class TAlignGridCore;
class TClustalWComponent;
class TRawFastaLoaderThread;
class TRecentlyUsedFilesList;
class TRuntimeProgress;
class TSequenceList;

// The session file and the grid writers. They are filled by the grid's file code; a missing one makes its
// command say that it is not available in this build.
struct TAlignEditFileHooks {
  std::function<bool(TAlignGridCore& grid, const std::string& fileName)> SaveSession;
  std::function<bool(TAlignGridCore& grid, const std::string& fileName)> RestoreSession;
  std::function<bool(TAlignGridCore& grid, const std::string& fileName)> WriteNative;
  std::function<bool(TAlignGridCore& grid, const std::string& fileName)> WriteFasta;
  std::function<bool(TAlignGridCore& grid, const std::string& fileName)> WriteNexus;
};
// Returns the hooks it replaces.
TAlignEditFileHooks SetAlignEditFileHooks(TAlignEditFileHooks hooks);

class TAlignEditMainForm : public QMainWindow, public ICloseQuestion, public ITrayCaption {
  Q_OBJECT

 public:
  explicit TAlignEditMainForm(QWidget* parent = nullptr);
  ~TAlignEditMainForm() override;

  // How the open command was reached: it picks the dialog's filter.
  enum TOpenSender { osMenu, osSession, osSequenceFile };

  // "Add to Alignment Explorer" of the trace editor: the row goes to the end of the nucleotide page; a
  // protein alignment asks first. True when the row was added.
  bool AppendTraceSequence(const std::string& name, const std::string& residues,
                           const std::string& sourceFile = {});
  TAlignGrid* DnaGrid() const { return FDnaGrid; }
  TAlignGrid* ProteinGrid() const { return FProteinGrid; }
  TAlignGrid* CurrentGrid() const { return FCurrent; }
  QTabWidget* PageControl1() const { return FPages; }
  QScrollBar* HorizScrollbar() const { return FHoriz[0]; }
  QScrollBar* VertScrollbar() const { return FVert[0]; }
  QSpinBox* SiteIndexNSEdit() const { return FSiteBox; }
  QRadioButton* WGapRBtn() const { return FWithGaps; }
  QRadioButton* WOGapRBtn() const { return FWithoutGaps; }
  QLabel* StatusBarLabel() const { return FStatusLabel; }
  QLabel* GeneticCodeLabel() const { return FCodeLabel; }
  QToolBar* FileToolBar() const { return FFileBar; }
  QMenu* ReopenMenu() const { return FReopenMenu; }
  // The action or menu item of that name; null when there is none.
  // The action of this name; a name the window lacks stops the program (FindAction asks).
  QAction* Action(const std::string& name) const;
  QAction* FindAction(const std::string& name) const;

  const std::string& SessionFileName() const { return FSessionFileName; }
  const std::string& ExportedDataFileName() const { return FExportedDataFileName; }
  bool Aligning() const { return FAligning; }
  void SetAligningState(bool aligning);
  bool FastaLoadRunning() const { return FFastaRunning; }

  // The commands.
  void ActionNewFileExecute();
  void ActionOpenFileExecute(TOpenSender sender);
  // False when the user kept the data.
  bool ActionCloseExecute();
  void ActionSaveSessionExecute();
  void ActionAnalyzeExecute();
  void ActionExportExecute(const std::string& which);
  void ActionAddFromFileExecute();
  // The insert command's work once the files are chosen: the added rows end up selected.
  void InsertFiles(const std::vector<std::string>& files);

  // Opening (the steps of OpenAlignmentFile once the window is there); false when nothing was opened.
  bool OpenFile(const std::string& fileName);
  bool LoadNativeAlignment(const std::string& fileName, bool replace);
  bool LoadSequenceFile(const std::string& fileName, bool replace);
  void StartFastaLoad(const std::string& fileName, bool replace);
  void SetupLoadedAlignment(const std::string& fileName, TRuntimeProgress* progress = nullptr);
  void ResetPages();
  // After a load or a run the grid's name column takes at most 65 % of the window's width.
  void LimitNameColumn();
  // The start choice: the shared welcome dialog, or its HTML page when the dialog is not there and the
  // program can show option pages.
  void ShowWelcome();
  void ShowHtmlWelcome();
  // The HTML page's reply: its three check states, in the page's order.
  void ProcessEditAlignWelcomeMessage(const std::vector<std::string>& reply);
  void EditAlignWelcomeMessageCancelled();
  // "Alignment Editor (%.0n sequences)".
  std::string GetTrayCaption() const override;

  // The command rules, the site box and the scroll bars; force runs them at once.
  void UpdateActions(bool force = false);
  void SyncScrollBars(int page, bool reset);
  void UpdateGeneticCodeLabel();

  // Aligning the selection (AlignEditAligners.cpp).
  void ActionClustalAlignExecute(bool codons);
  // True when the user accepted the options.
  bool ActionSetupClustalExecute();
  void ActionMuscleAlignExecute(bool codons);
  bool RemoveGapsKeepingFrame();
  bool TranslateForAlignment();
  // False when the user chose Abort at a stop codon.
  bool CheckStopCodons();
  void ReturnToDnaPage();
  TClustalWComponent* ClustalW() const;
  bool MuscleRunning() const;
  // The progress window of the external run; null before the first run.
  TRuntimeProgress* MuscleProgress() const;
  QMenu* ClustalOptionsPopup() const;
  QMenu* MuscleOptionsPopup() const;

  // Search, translation, hand-offs and pop-up menus (AlignEditCommands.cpp).
  void ActionFindExecute();
  void ActionFindNextExecute();
  void ActionFindPreviousExecute();
  void ActionTranslateExecute();
  bool TranslateToProteinGrid(bool selectionOnly, bool mapSelection);
  void DataTabSheetShow();
  // Deletes the rows of the DNA grid's selection whose translation is gone and keeps, in rows, the
  // untranslated rows that have a row to go back to; false when none is left.
  bool DropRowsGoneFromTranslation(const std::vector<int32_t>& from, std::vector<std::string>& rows);
  void ActionGeneticCodeExecute();
  void SelectGeneticCodeByName(const std::string& name);
  void ActionQueryExecute();
  void ActionBlastExecute();
  void BlastSequence(const std::string& residues, bool isDNA);
  void ActionBrowseExecute();
  void ActionReferToGenbankExecute();
  void AskAssistantExecute();
  void ActionTraceEditExecute();
  void ActionShowInfoExecute();
  void ActionFontSetupExecute();
  void ActionShowHelpExecute();
  // The help topic of the open menu's context, else the window's page.
  void FormHelp();
  void ActionCaptionExpertExecute();
  // PopupMenu1 .. PopupMenu6.
  QMenu* PopupMenu(int n) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 public:
  // A modified alignment asks "Save Changes?" before the window goes.
  bool WouldAskBeforeClosing() const override;
  bool AskBeforeClosing() override;
  void KeepAfterAll() override { FCloseConfirmed = false; }

 protected:
  // The grid's look in the component-state store, the dialogs' folders in the session ini file.
  void RestoreWindowSettings();
  void SaveWindowSettings();
  void keyPressEvent(QKeyEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void changeEvent(QEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dropEvent(QDropEvent* e) override;

 private:
  void BuildMenus();
  QAction* AddAction(QMenu* menu, const char* name, const char* caption, const QKeySequence& key = {});
  void SetupGrid(TAlignGrid* grid, int page);
  void ShowGroupColumn(TAlignGrid* grid, bool show);
  void TakeSequenceList(TSequenceList& list, bool replace);
  void FastaLoadDone(TRawFastaLoaderThread& thread);
  void SetCaption(const std::string& fileName);
  void GridMoved(int page);
  void ScrollBarMoved(int page, bool horizontal, int value);
  void SiteBoxChanged(int value);
  void NotAvailable(const std::string& what);
  void AddToRecentFiles(const std::string& fileName);
  void RecentFileClick(QAction* item);
  void BuildAlignerMenus(QMenu* align);
  void BuildCommandMenus();
  void BuildToolBars();
  // Files dropped on the window, opened one after the other; the first failure ends the loop.
  void OpenDroppedFiles(const std::vector<std::string>& files);
  void BindCommand(QAction* a, std::function<void()> f);
  // Nothing selected: asks to select all (keeping the cursor); false when the run should not go on.
  bool CheckBeforeAlign(bool muscle);
  void SaveCursorAndSelectAll();
  void RestoreSavedCursor(TAlignGrid* g);
  void ClustalDone();
  void MuscleDone();
  bool LeaveDnaPage();
  void LeaveProteinPage();
  void PageShown(int page);
  void EnsureGeneticCode();
  bool GridMouse(TAlignGrid* g, QEvent* e);
  void OpenPopup(TAlignGrid* g, const QPoint& at, int32_t col, int32_t row);
  bool SearchRowsFrom(int32_t firstRow, int32_t lastRow, bool forward);

  TAlignGrid* FDnaGrid = nullptr;
  TAlignGrid* FProteinGrid = nullptr;
  TAlignGrid* FCurrent = nullptr;
  QTabWidget* FPages = nullptr;
  QScrollBar* FHoriz[2] = {nullptr, nullptr};
  QScrollBar* FVert[2] = {nullptr, nullptr};
  QLabel* FSiteLabel = nullptr;
  QSpinBox* FSiteBox = nullptr;
  QRadioButton* FWithGaps = nullptr;
  QRadioButton* FWithoutGaps = nullptr;
  QLabel* FStatusLabel = nullptr;
  QLabel* FCodeLabel = nullptr;
  QToolBar* FFileBar = nullptr;
  QToolBar* FEditBar = nullptr;
  QToolBar* FSearchBar = nullptr;
  std::map<std::string, QAction*> FActions;
  QMenu* FReopenMenu = nullptr;
  std::unique_ptr<TRecentlyUsedFilesList> FRecentFiles;
  std::shared_ptr<std::mutex> FHeaderLock = std::make_shared<std::mutex>();

  std::unique_ptr<TRawFastaLoaderThread> FFastaThread;
  std::unique_ptr<TRuntimeProgress> FFastaProgress;
  std::string FFastaFileName;
  // From the start of a FASTA load to the end of its completion.
  bool FFastaRunning = false;
  std::string FSessionFileName;
  std::string FExportedDataFileName;
  // The file the rows were loaded from; empty for a new alignment.
  std::string FLoadedFileName;
  // The file last chosen in the open dialog.
  std::string FOpenFileName;
  std::string FOpenFolder;
  std::string FSaveFolder;
  std::string FInsertFolder;
  // What the open, save and insert dialogs showed last (the filters 1-based), kept between runs.
  std::string FOpenDlgFileName;
  std::string FSaveDlgFileName;
  int FOpenFilterIndex = 1;
  int FSaveFilterIndex = 1;
  int FInsertFilterIndex = 1;
  bool FAligning = false;
  bool FClosingOrBusy = false;
  bool FCloseConfirmed = false;
  bool FHandOffRunning = false;
  bool FInUse = false;
  bool FSiteBoxGuard = false;
  bool FSyncing = false;
  int64_t FLastUpdateMs = 0;
  std::unique_ptr<TAlignEditState> FState;
};

// The single window; created when there is none, shown (and restored when minimised) when show is set.
TAlignEditMainForm* GetAlignEditMainForm(bool show);
// The window with the file opened in it, or null when nothing was opened.
TAlignEditMainForm* OpenAlignmentFile(const std::string& fileName);
// Makes the window the one behind the main window's alignment commands and alignment file opening.
void RegisterAlignEditMainForm();

}  // namespace kest
