#pragma once
// The program's one tabbed text editor: files and texts handed over by other windows, each in a tab, with
// recent files, find and replace, conversion of foreign alignments to the native format and the sequence
// utilities on a selection.
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>

#include "core/ui/KestWindowInfo.h"

class QAction;
class QLabel;
class QMenu;
class QTabWidget;
class QToolBar;
class QToolButton;

namespace kest {

class TInnerForm;
class TRecentlyUsedFilesList;
class TRecentlyUsedItem;
class TStringList;

class TEditorForm : public QMainWindow, public ICloseQuestion, public ITrayCaption {
  Q_OBJECT
 public:
  explicit TEditorForm(QWidget* owner = nullptr);
  ~TEditorForm() override;

  static constexpr int kHelpContext = 5000;

  bool NewTabOnActivate = false;
  bool Closing = false;
  std::unique_ptr<TRecentlyUsedFilesList> RecentFiles;

  // A new empty tab "Untitled", marked modified, made active.
  TInnerForm* NewTab();
  TInnerForm* ActiveInnerForm() const;
  TInnerForm* InnerFormOfPage(int index) const;
  int PageCount() const;
  // "Text Editor (%d documents)".
  std::string GetTrayCaption() const override;
  int IndexOfFile(const std::string& fileName) const;
  int IndexOfCaption(const std::string& caption) const;
  int CountModifiedTabs() const;
  // False when the tab stays open (the user cancelled or its text could not be saved).
  bool CloseActiveTab();
  bool ClosePage(int index);
  void UpdateActions();
  void UpdateStatusBar();
  void AddToRecentFiles(const std::string& fileName);

  // Quitting asks the same questions as a close, but keeps every tab until the quitting goes on.
  bool WouldAskBeforeClosing() const override;
  bool AskBeforeClosing() override;
  void KeepAfterAll() override { FCloseConfirmed = false; }

  // The work of the unit's entry points. A line or column of 0 or less leaves the caret where it is.
  void OpenFile(const std::string& fileName, int line, int column);
  void OpenLines(const TStringList& lines, const std::string& caption, bool modified, bool activate);
  bool CloseCaption(const std::string& caption);
  bool CloseFile(const std::string& fileName);

  void ConvertActionExecute();
  void ConvertFileToNativeFormat();
  // Replaces the active memo's selection by FormatSequenceText of it.
  void FormatSelection(int mode);
  void GoToLineActionExecute();
  void SaveActionExecute();
  void SaveAsActionExecute();
  void OpenActionExecute();
  void RecentFileClick(QAction* item);

  QTabWidget* PageControl1;
  QToolButton* CloseBtn;
  QToolBar* StandardToolBar;
  QMenu* TabsPopupMenu;
  QMenu* PopupMenu1;
  QMenu* ReopenMenu;
  QLabel* StatusPanels[3];

  QAction *NewAction, *OpenAction, *CloseFileAction, *CloseAllTabsAction, *CloseOtherTabsAction, *SaveAction,
      *SaveAsAction, *PrintAction, *ExitAction, *UndoAction, *RedoAction, *CutAction, *CopyAction,
      *PasteAction, *DeleteBlockAction, *SelectAllAction, *FindAction, *ReplaceAction, *GoToLineAction,
      *SetFontAction, *ShowLineNumAction, *WordWrapAction, *ConvertAction, *MergeLinesItem,
      *CleanSequenceItem, *Formatby3Item, *Formatby10Item, *ReverseCompItem, *HelpMenuItem;
  // Copies of the window as a picture: kept hidden and without effect, as their submenus.
  QAction *CopyBMPToClipAction, *CopyWMFToClipAction, *CopyEMFToClipAction;
  QMenu* FormatSelectedSequenceMenu;
  QMenu* ScreenshotMenu = nullptr;
  QMenu* PopupScreenshotMenu = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  QAction* MakeAction(const char* name, const char* caption, std::function<void()> run,
                      const QKeySequence& shortcut = {});
  void BuildMenus();
  void FormActivate();
  void ConnectMemo(TInnerForm* inner);
  void MemoStatusChange(TInnerForm* inner);
  void RemovePage(int index);
  void CloseTabs(bool keepActive);
  // Loads the file into a new tab; false, with the tab gone again, when it could not be read.
  bool LoadIntoNewTab(const std::string& fileName);
  // Writes the tab's text; false, with the failure shown, when it could not be written.
  bool WriteTab(TInnerForm* inner, const std::string& fileName);
  // The question for several changed texts; true when it was answered Abort.
  bool ClosingAborted();
  // Asks to save the changed tab: false when it stays (Cancel, or a save that was not made); discard is set
  // for No.
  bool AskToSavePage(int index, bool& discard);
  void SetCaret(TInnerForm* inner, int line, int column);
  void AddRecentMenuItem(TRecentlyUsedItem& item);
  void ShowSearchDialog(bool replace);

  QPointer<QWidget> FOwner;
  // Let go by the quitting: the next close asks nothing.
  bool FCloseConfirmed = false;
};

// The editor window while one exists, else nullptr.
TEditorForm* EditorForm();
// Creates the window when there is none, shows it and returns it.
TEditorForm* FindTextEditorWindow(bool newTabOnActivate);
// Closes the first tab with that caption (asking to save a changed text); the window goes with its last tab.
bool CloseStringListTab(const std::string& caption);
// Closes the file's tab, saving a changed text to the file first; the window goes with its last tab.
bool CloseFileInEditor(const std::string& fileName);
// Shows the window and runs its Convert command.
void ShowFormatConverter();

// Makes the editor the program's text editor (file windows, string lists, the other entry points); it is
// created owned by the owner, which does not close while the editor keeps a changed text.
void RegisterTextEditor(QWidget* owner);
void UnregisterTextEditor();

}  // namespace kest
