/*
 * Runs one text editor window with a tab for each document and offers it to the rest of the
 * program through registered factories and hooks. FindTextEditorWindow creates the window on first
 * use and shows the existing one later. Files, string lists and conversion results enter through
 * NewTab, whose memo signals lead to MemoStatusChange and from there to the tab title, status bar
 * and commands. Closing by the user goes through ClosePage and AskToSavePage, so a changed text is
 * asked about first, while CloseFile writes it without a question. Names are given to a tab only
 * after its text was read or written successfully.
 */
#include "explorers/ui/EditorForm.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFontDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <algorithm>
#include <filesystem>
#include <new>

#include "core/HelpFiles.h"
#include "core/IniPropStorage.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/PrivateFolder.h"
#include "core/ProgramPaths.h"
#include "core/RecentlyUsedFiles.h"
#include "core/StringList.h"
#include "core/SystemMemory.h"
#include "core/UIServices.h"
#include "core/VersionInfo.h"
#include "core/ui/DlgReplaceText.h"
#include "core/ui/DrawMenuItems.h"
#include "core/ui/HelpKey.h"
#include "core/ui/InnerForm.h"
#include "core/ui/KestWindowInfo.h"
#include "core/ui/QtText.h"
#include "core/ui/SynMemo.h"
#include "core/ui/TextSearchDialog.h"
#include "explorers/FormatSequenceText.h"
#include "formats/FormatConvertToKest.h"
#include "formats/ui/FormatConvertOptDlg.h"
#include "results/ui/SaveFilePrompts.h"
#include "shell/GlobalPreferences.h"
#include "shell/WindowFactories.h"

namespace kest {

namespace {

// The document keeps a block of several hundred bytes per line beside the text in UTF-16: opening a 100 MB
// FASTA file of 61-byte lines raised the peak by 11.3 times its size (bench/ui_bench_text_editor.cpp).
constexpr int64_t kMemoryPerFileByte = 12;

// Null before the first use and again once the window is destroyed: the window deletes itself on
// close and a QPointer notices that. Test it before use instead of keeping a plain copy.
QPointer<TEditorForm> FEditorForm;
QPointer<QWidget> FEditorOwner;
// The search dialogs start from the selection or the word at the caret.
bool FSearchTextAtCaret = true;

// The dialogs' folder and the font, kept between runs.
TIniPropStorage& Props() {
  // Built on the first call, so its construction does not depend on the order in which the static
  // objects of the program are set up.
  static TIniPropStorage props("TEditorForm");
  return props;
}

// Undoes the mark that MemoStatusChange puts before the name of a changed text: " *tree.txt "
// becomes "tree.txt". Only one star is removed.
std::string WithoutStar(const std::string& caption) {
  std::string name = Trim(caption);
  if (!name.empty() && name[0] == '*') name.erase(0, 1);
  return name;
}

void ShowFault(const std::string& prefix, const std::exception& e) {
  UI().ShowErrorMessage(prefix + e.what());
}

// The save question of the editor; a name without a folder is proposed in the folder saved to last. An
// empty answer is a cancel. The program's shared prompt asks, and confirms an overwrite, unless the caller
// asks its own question about an existing file.
std::string AskSaveFileName(QWidget* parent, const std::string& proposed, bool confirmOverwrite) {
  std::string start = proposed;
  // A proposal that already has a folder is used as it stands. For a bare name the last save
  // folder is put in front, or the documents folder when the stored one is gone, since a bare name
  // would otherwise be taken relative to the current directory.
  if (ExtractFilePath(start).empty()) {
    std::string folder = Props().ReadString("SaveDialog1.InitialDir", "");
    if (!DirectoryExists(folder)) folder = GetDocumentsFolder();
    start = IncludeTrailingPathDelimiter(DialogInitialDir(folder)) + start;
  }
  std::string chosen;
  if (confirmOverwrite) {
    if (proposed.empty())
      AskForSaveFileName(nullptr, chosen);
    else
      AskForSaveFileNameWithDefault(start, nullptr, chosen);
  } else {
    chosen = QFileDialog::getSaveFileName(parent, QStringLiteral("Save As"), Q(start), QString(), nullptr,
                                          QFileDialog::DontConfirmOverwrite)
                 .toStdString();
  }
  // A cancel leaves the stored folder as it was.
  if (!chosen.empty()) Props().WriteString("SaveDialog1.InitialDir", ExtractFilePath(chosen));
  return chosen;
}

}  // namespace

TEditorForm* EditorForm() {
  return FEditorForm.data();
}

// The order matters. The actions come first because BuildMenus puts them into the menus; the menus
// must exist before the help contexts are matched to captions, before the recent files are added
// to ReopenMenu and before the first UpdateActions, which enables a menu as well. The window
// deletes itself on close, so no plain pointer to it may be kept beyond that.
TEditorForm::TEditorForm(QWidget* owner) : QMainWindow(owner), FOwner(owner) {
  setObjectName(QStringLiteral("EditorForm"));
  setWindowFlag(Qt::Window);
  setAttribute(Qt::WA_DeleteOnClose);
  setAcceptDrops(true);
  setWindowTitle(Q(VersionCaptionPrefix() + ": Text File Editor and Format Converter"));
  resize(900, 640);

  NewAction = MakeAction(
      "NewAction", "&New",
      [this] {
        // An empty new tab holds nothing to lose.
        TInnerForm* tab = NewTab();
        tab->SynMemo1->document()->setModified(false);
        MemoStatusChange(tab);
      },
      QKeySequence::New);
  OpenAction = MakeAction(
      "OpenAction", "Open", [this] { OpenActionExecute(); }, QKeySequence::Open);
  CloseFileAction = MakeAction("CloseFileAction", "&Close File", [this] {
    CloseActiveTab();
    UpdateActions();
  });
  CloseAllTabsAction = MakeAction("CloseAllTabsAction", "Close &All Files", [this] { CloseTabs(false); });
  CloseOtherTabsAction =
      MakeAction("CloseOtherTabsAction", "Close &Other Files", [this] { CloseTabs(true); });
  SaveAction = MakeAction(
      "SaveAction", "&Save", [this] { SaveActionExecute(); }, QKeySequence::Save);
  SaveAsAction = MakeAction("SaveAsAction", "Save &As...", [this] { SaveAsActionExecute(); });
  PrintAction = MakeAction("PrintAction", "&Print", [this] {
    if (TInnerForm* inner = ActiveInnerForm()) inner->Print();
  });
  ExitAction = MakeAction("ExitAction", "&Exit Editor", [this] { close(); });
  // Wraps an editing call of the memo for an action. The active tab is looked up when the action
  // runs, not when it is made, so one action serves whichever tab is in front, and without a tab
  // it only refreshes the commands.
  auto memoCall = [this](void (QPlainTextEdit::*op)()) {
    return [this, op] {
      if (TInnerForm* inner = ActiveInnerForm()) (inner->SynMemo1->*op)();
      UpdateActions();
    };
  };
  UndoAction = MakeAction("UndoAction", "&Undo", memoCall(&QPlainTextEdit::undo), QKeySequence::Undo);
  RedoAction = MakeAction("RedoAction", "&Redo", memoCall(&QPlainTextEdit::redo), QKeySequence::Redo);
  CutAction = MakeAction("CutAction", "Cut", memoCall(&QPlainTextEdit::cut), QKeySequence::Cut);
  CopyAction = MakeAction("CopyAction", "&Copy", memoCall(&QPlainTextEdit::copy), QKeySequence::Copy);
  PasteAction = MakeAction("PasteAction", "Paste", memoCall(&QPlainTextEdit::paste), QKeySequence::Paste);
  // textCursor returns a copy, but removing text through it edits the document itself, so it need
  // not be set back.
  DeleteBlockAction = MakeAction("DeleteBlockAction", "&Delete", [this] {
    if (TInnerForm* inner = ActiveInnerForm()) inner->SynMemo1->textCursor().removeSelectedText();
  });
  SelectAllAction = MakeAction("SelectAllAction", "Select &All", memoCall(&QPlainTextEdit::selectAll),
                               QKeySequence::SelectAll);
  FindAction = MakeAction(
      "FindAction", "Find", [this] { ShowSearchDialog(false); }, QKeySequence::Find);
  ReplaceAction = MakeAction(
      "ReplaceAction", "Replace", [this] { ShowSearchDialog(true); }, QKeySequence::Replace);
  GoToLineAction = MakeAction(
      "GoToLineAction", "Go to Line #", [this] { GoToLineActionExecute(); },
      QKeySequence(Qt::CTRL | Qt::Key_G));
  SetFontAction = MakeAction("SetFontAction", "Set Font...", [this] {
    TInnerForm* inner = ActiveInnerForm();
    if (!inner) return;
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, inner->SynMemo1->font(), this);
    if (!ok) return;
    // Changes the active tab only. The stored font is what NewTab gives to tabs opened later; tabs
    // that are already open keep theirs.
    inner->SynMemo1->setFont(font);
    Props().WriteString("FontDialog1.Font", font.toString().toStdString());
  });
  ShowLineNumAction = MakeAction("ShowLineNumAction", "Show Line Numbers", [this] {
    if (TInnerForm* inner = ActiveInnerForm())
      inner->SynMemo1->SetGutterVisible(ShowLineNumAction->isChecked());
  });
  ShowLineNumAction->setCheckable(true);
  ShowLineNumAction->setChecked(true);
  WordWrapAction = MakeAction("WordWrapAction", "&Word Wrap", [] {
    UI().ShowMessage(
        "Sorry, word wrap is not implemented as the current version of SynEdit does not support it");
  });
  WordWrapAction->setVisible(false);
  ConvertAction = MakeAction("ConvertAction", "Convert to KEST Format", [this] { ConvertActionExecute(); });
  MergeLinesItem =
      MakeAction("MergeLinesItem", "&Merge Multiple Lines", [this] { FormatSelection(stmMerge); });
  CleanSequenceItem =
      MakeAction("CleanSequenceItem", "&Remove Spaces/Digits", [this] { FormatSelection(stmClean); });
  Formatby3Item = MakeAction("Formatby3Item", "Insert Spaces Every &3",
                             [this] { FormatSelection(stmClean | stmGroupBy3); });
  Formatby10Item = MakeAction("Formatby10Item", "Insert Spaces Every &10",
                              [this] { FormatSelection(stmClean | stmGroupBy10); });
  ReverseCompItem =
      MakeAction("ReverseCompItem", "&Reverse Complement", [this] { FormatSelection(stmReverseComplement); });
  CopyBMPToClipAction = MakeAction("CopyBMPToClipAction", "Bitmap Format", [] {});
  CopyWMFToClipAction = MakeAction("CopyWMFToClipAction", "Windows Metafile Format", [] {});
  CopyEMFToClipAction = MakeAction("CopyEMFToClipAction", "Enhanced Metafile Format", [] {});
  for (QAction* a : {CopyBMPToClipAction, CopyWMFToClipAction, CopyEMFToClipAction}) a->setVisible(false);
  HelpMenuItem = MakeAction(
      "HelpMenuItem", "&Help", [this] { ShowWindowHelp(this); }, QKeySequence::HelpContents);
  // The item only shows the key: the window's F1 below also serves its menus, and two F1 shortcuts of one
  // window would cancel each other.
  HelpMenuItem->setShortcutContext(Qt::WidgetShortcut);

  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  PageControl1->setDocumentMode(true);
  PageControl1->setMovable(true);
  CloseBtn = new QToolButton(PageControl1);
  CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
  CloseBtn->setText(QStringLiteral("\u00D7"));
  CloseBtn->setToolTip(QStringLiteral("Close File"));
  CloseBtn->setAutoRaise(true);
  PageControl1->setCornerWidget(CloseBtn, Qt::TopRightCorner);
  connect(CloseBtn, &QToolButton::clicked, this, [this] {
    CloseActiveTab();
    UpdateActions();
  });
  // Commands and status bar describe the tab in front, so switching tabs has to refresh both even
  // though no text changed.
  connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
    UpdateActions();
    UpdateStatusBar();
  });
  TabsPopupMenu = new QMenu(this);
  TabsPopupMenu->setObjectName(QStringLiteral("TabsPopupMenu"));
  TabsPopupMenu->addActions({CloseFileAction, CloseAllTabsAction, CloseOtherTabsAction});
  PageControl1->tabBar()->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(PageControl1->tabBar(), &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    const int tab = PageControl1->tabBar()->tabAt(at);
    // The close commands act on the active tab, so the tab under the pointer is brought to the
    // front before the menu opens. A click beside the tabs gives -1 and leaves the active tab
    // alone.
    if (tab >= 0) PageControl1->setCurrentIndex(tab);
    CloseAllTabsAction->setEnabled(PageCount() >= 2);
    CloseOtherTabsAction->setEnabled(PageCount() >= 2);
    TabsPopupMenu->popup(PageControl1->tabBar()->mapToGlobal(at));
  });
  setCentralWidget(PageControl1);

  for (int i = 0; i < 3; ++i) {
    StatusPanels[i] = new QLabel(this);
    StatusPanels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
    StatusPanels[i]->setMinimumWidth(110);
    statusBar()->addWidget(StatusPanels[i]);
  }
  statusBar()->setObjectName(QStringLiteral("StatusBar1"));

  BuildMenus();
  AssignHelpContextsByCaption(this, {{"New", 5001},
                                     {"Save", 5002},
                                     {"Open", 5003},
                                     {"Save As", 5004},
                                     {"Print", 5005},
                                     {"Exit Editor", 5006},
                                     {"Undo", 5007},
                                     {"Cut", 5008},
                                     {"Copy", 5009},
                                     {"Paste", 5010},
                                     {"Set Font", 5011},
                                     {"Find", 5012},
                                     {"Replace", 5014},
                                     {"Close File", 5016},
                                     {"Delete", 5017},
                                     {"Select All", 5018},
                                     {"Go to Line #", 5019},
                                     {"Show Line Numbers", 5020},
                                     {"Word Wrap", 5021},
                                     {"Convert to KEST Format", 5022},
                                     {"Format Selected Sequence", 5024},
                                     {"Merge Multiple Lines", 5024},
                                     {"Remove Spaces/Digits", 5024},
                                     {"Insert Spaces Every 3", 5024},
                                     {"Insert Spaces Every 10", 5024},
                                     {"Reverse Complement", 5025},
                                     {"Copy Screenshot To Clipboard", 5026},
                                     {"Bitmap Format", 5026},
                                     {"Windows Metafile Format", 5026},
                                     {"Enhanced Metafile Format", 5026}});
  InstallHelpKey(this, kHelpContext);
  // Whether Paste is possible depends on the clipboard, which other windows and programs change
  // without any signal from the memo.
  connect(QApplication::clipboard(), &QClipboard::dataChanged, this, [this] { UpdateActions(); });

  NotifyWindowOpened(this);
  // Lets eventFilter see the owner's close event before the owner destroys this window as its
  // child.
  if (FOwner) FOwner->installEventFilter(this);
  // Needs ReopenMenu, because the callback adds a menu item for an entry of the list.
  RecentFiles = std::make_unique<TRecentlyUsedFilesList>(
      GetPrivateFilePath(kEditorMruFile), [this](TRecentlyUsedItem& item) { AddRecentMenuItem(item); });
  UpdateActions();
  OwnerDrawWindowMenus(this);
}

TEditorForm::~TEditorForm() {
  if (FOwner) FOwner->removeEventFilter(this);
  RecentFiles.reset();
  NotifyWindowClosed(this);
}

// The action is a child of the window and is deleted with it. The inner lambda drops the checked
// argument of the signal. Qt has already switched a checkable action when it emits triggered, so
// code run from here, such as that of ShowLineNumAction, reads the new state.
QAction* TEditorForm::MakeAction(const char* name, const char* caption, std::function<void()> run,
                                 const QKeySequence& shortcut) {
  auto* action = new QAction(QString::fromUtf8(caption), this);
  action->setObjectName(QString::fromLatin1(name));
  if (!shortcut.isEmpty()) action->setShortcut(shortcut);
  connect(action, &QAction::triggered, this, [run = std::move(run)] { run(); });
  return action;
}

// The menu bar, the popup menu and the toolbar share the same action objects, so one setEnabled in
// UpdateActions changes a command wherever it appears. A new action has to be made in the
// constructor before this runs.
void TEditorForm::BuildMenus() {
  QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
  file->addActions({NewAction, OpenAction});
  ReopenMenu = file->addMenu(QStringLiteral("Reopen"));
  ReopenMenu->setObjectName(QStringLiteral("DataRecentlyUsedFilesSessionsItem"));
  file->addActions({CloseFileAction, SaveAction, SaveAsAction, PrintAction});
  file->addSeparator();
  file->addAction(ExitAction);
  QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
  edit->addActions({UndoAction, RedoAction});
  edit->addSeparator();
  edit->addActions({CutAction, CopyAction, PasteAction, DeleteBlockAction});
  edit->addSeparator();
  edit->addAction(SelectAllAction);
  QMenu* search = menuBar()->addMenu(QStringLiteral("&Search"));
  search->addActions({FindAction, ReplaceAction, GoToLineAction});
  QMenu* display = menuBar()->addMenu(QStringLiteral("&Display"));
  display->addActions({SetFontAction, ShowLineNumAction, WordWrapAction});
  QMenu* utilities = menuBar()->addMenu(QStringLiteral("&Utilities"));
  utilities->addAction(ConvertAction);
  FormatSelectedSequenceMenu = utilities->addMenu(QStringLiteral("&Format Selected Sequence"));
  FormatSelectedSequenceMenu->setObjectName(QStringLiteral("FormatSelectedSequenceMenu"));
  FormatSelectedSequenceMenu->addActions({MergeLinesItem, CleanSequenceItem, Formatby3Item, Formatby10Item});
  utilities->addAction(ReverseCompItem);
  const auto screenshotMenu = [this](QMenu* parent) {
    QMenu* menu = parent->addMenu(QStringLiteral("Copy &Screenshot To Clipboard"));
    menu->addActions({CopyBMPToClipAction, CopyWMFToClipAction, CopyEMFToClipAction});
    menu->setEnabled(false);
    menu->menuAction()->setVisible(false);
    return menu;
  };
  ScreenshotMenu = screenshotMenu(utilities);
  QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
  help->addAction(HelpMenuItem);

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  PopupMenu1->addActions({GoToLineAction, ConvertAction, PrintAction, CloseFileAction});
  PopupScreenshotMenu = screenshotMenu(PopupMenu1);
  PopupMenu1->addSeparator();
  PopupMenu1->addActions({CutAction, CopyAction, PasteAction});
  PopupMenu1->addSeparator();
  PopupMenu1->addActions({FindAction, ReplaceAction});

  StandardToolBar = addToolBar(QStringLiteral("Standard"));
  StandardToolBar->setObjectName(QStringLiteral("StandardToolBar"));
  StandardToolBar->setMovable(false);
  StandardToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  StandardToolBar->addActions({OpenAction, SaveAction, PrintAction, ConvertAction, GoToLineAction});
  StandardToolBar->addSeparator();
  StandardToolBar->addActions({CutAction, CopyAction, PasteAction, UndoAction, RedoAction});
  StandardToolBar->addSeparator();
  StandardToolBar->addActions({FindAction, ReplaceAction, SetFontAction});
}

// Makes an empty tab, brings it to the front and returns it; the tab widget owns it. Callers then
// fill in the text and set the name and the modified flag, so whatever they set afterwards
// replaces the defaults given here.
TInnerForm* TEditorForm::NewTab() {
  auto* inner = new TInnerForm(PageControl1);
  inner->SynMemo1->SetGutterVisible(ShowLineNumAction->isChecked());
  const std::string font = Props().ReadString("FontDialog1.Font", "");
  if (!font.empty()) {
    QFont f;
    // A stored font that cannot be read is ignored and the memo keeps its default.
    if (f.fromString(Q(font))) inner->SynMemo1->setFont(f);
  }
  inner->OnFilesDropped = [this](const std::vector<std::string>& files) {
    for (const std::string& f : files)
      if (FileExists(f)) OpenFile(f, 0, 0);
  };
  // ShortName is read when the question is asked, so a tab renamed since it was made proposes its
  // current name.
  inner->OnAskFileName = [this, inner] { return AskSaveFileName(this, inner->ShortName, true); };
  inner->SynMemo1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(inner->SynMemo1, &QWidget::customContextMenuRequested, this,
          [this, inner](const QPoint& at) { PopupMenu1->popup(inner->SynMemo1->mapToGlobal(at)); });
  inner->SynMemo1->clear();
  // The flag stays set until a caller clears it, as the New command does, or OpenLines replaces it
  // with its own value.
  inner->SynMemo1->document()->setModified(true);
  inner->ShortName = "Untitled";
  ConnectMemo(inner);
  const int index = PageControl1->addTab(inner, QStringLiteral("Untitled"));
  PageControl1->setCurrentIndex(index);
  MemoStatusChange(inner);
  inner->SynMemo1->setFocus();
  return inner;
}

// All these signals end in the same refresh, because each of them can change something shown: the
// star in the title, the caret position, the insert mode, or whether cut, copy, undo and redo are
// possible.
void TEditorForm::ConnectMemo(TInnerForm* inner) {
  TSynMemo* memo = inner->SynMemo1;
  auto changed = [this, inner] { MemoStatusChange(inner); };
  connect(memo, &QPlainTextEdit::cursorPositionChanged, this, changed);
  connect(memo, &QPlainTextEdit::selectionChanged, this, changed);
  connect(memo, &QPlainTextEdit::modificationChanged, this, changed);
  connect(memo, &QPlainTextEdit::undoAvailable, this, changed);
  connect(memo, &QPlainTextEdit::redoAvailable, this, changed);
  connect(memo, &TSynMemo::InsertModeChanged, this, changed);
}

void TEditorForm::MemoStatusChange(TInnerForm* inner) {
  const int index = PageControl1->indexOf(inner);
  // A page has no index before addTab and after removeTab, yet its memo is connected earlier and
  // lives on until deleteLater takes effect, so signals can arrive in both states.
  if (index < 0) return;
  PageControl1->setTabText(index, Q((inner->Modified() ? "*" : "") + inner->ShortName));
  // The title belongs to the given tab, but status bar and commands follow the active one, so a
  // change in a background tab must not touch them.
  if (index == PageControl1->currentIndex()) {
    UpdateStatusBar();
    UpdateActions();
  }
}

// Null means that there is no page at this index. A page of another type is a programming error
// and throws, so callers that loop over valid indexes may use the result without a test.
TInnerForm* TEditorForm::InnerFormOfPage(int index) const {
  QWidget* page = PageControl1->widget(index);
  if (!page) return nullptr;
  auto* inner = qobject_cast<TInnerForm*>(page);
  if (!inner)
    throw EKestError("Internal error with the KEST Text Editor. Please report this to the software authors.");
  return inner;
}

TInnerForm* TEditorForm::ActiveInnerForm() const {
  return PageControl1->currentIndex() < 0 ? nullptr : InnerFormOfPage(PageControl1->currentIndex());
}

std::string TEditorForm::GetTrayCaption() const {
  return Format("Text Editor (%d documents)", PageCount());
}

int TEditorForm::PageCount() const {
  return PageControl1->count();
}

// Compares the names as text after trimming, without resolving paths: two spellings of one path
// count as two files. An empty name matches the first tab that has no file name, so callers with a
// possibly empty name have to check it first.
int TEditorForm::IndexOfFile(const std::string& fileName) const {
  const std::string name = Trim(fileName);
  for (int i = 0; i < PageCount(); ++i)
    if (Trim(InnerFormOfPage(i)->FileName) == name) return i;
  return -1;
}

int TEditorForm::IndexOfCaption(const std::string& caption) const {
  const std::string name = Trim(caption);
  for (int i = 0; i < PageCount(); ++i)
    if (WithoutStar(InnerFormOfPage(i)->ShortName) == name) return i;
  return -1;
}

int TEditorForm::CountModifiedTabs() const {
  int n = 0;
  for (int i = 0; i < PageCount(); ++i) n += InnerFormOfPage(i)->Modified() ? 1 : 0;
  return n;
}

void TEditorForm::UpdateStatusBar() {
  TInnerForm* inner = ActiveInnerForm();
  if (!inner) {
    for (QLabel* panel : StatusPanels) panel->clear();
    return;
  }
  const QTextCursor cursor = inner->SynMemo1->textCursor();
  // Qt counts lines and columns from 0 and the user from 1: a caret at the very start shows as "1
  // : 1".
  StatusPanels[0]->setText(
      QStringLiteral("%1 : %2").arg(cursor.blockNumber() + 1).arg(cursor.positionInBlock() + 1));
  StatusPanels[1]->setText(inner->Modified() ? QStringLiteral("modified") : QString());
  StatusPanels[2]->setText(inner->SynMemo1->overwriteMode() ? QStringLiteral("Overwrite")
                                                            : QStringLiteral("Insert"));
}

// Refreshed on the events that change the states (tabs, caret and selection, undo, clipboard) rather than
// polled while idle.
void TEditorForm::UpdateActions() {
  // While the window closes, pages are removed one after another and each removal would come here.
  // closeEvent clears the flag again when the close is refused.
  if (Closing) return;
  TInnerForm* inner = ActiveInnerForm();
  const bool tabs = PageCount() > 0;
  PageControl1->setVisible(tabs);
  const bool selected = inner && inner->SynMemo1->textCursor().hasSelection();
  for (QAction* a : {SetFontAction, ShowLineNumAction, SelectAllAction, SaveAsAction}) a->setEnabled(inner);
  // Each tab has its own line number setting, so the check mark follows the tab in front.
  // setChecked does not emit triggered, so this does not run the action and write the setting
  // back.
  if (inner) ShowLineNumAction->setChecked(inner->SynMemo1->GutterVisible());
  WordWrapAction->setEnabled(false);
  for (QAction* a : {CutAction, CopyAction, DeleteBlockAction, MergeLinesItem, CleanSequenceItem,
                     Formatby3Item, Formatby10Item, ReverseCompItem})
    a->setEnabled(selected);
  FormatSelectedSequenceMenu->setEnabled(selected);
  PasteAction->setEnabled(inner && inner->SynMemo1->canPaste());
  UndoAction->setEnabled(inner && inner->SynMemo1->document()->isUndoAvailable());
  RedoAction->setEnabled(inner && inner->SynMemo1->document()->isRedoAvailable());
  SaveAction->setEnabled(inner && inner->Modified());
  for (QAction* a : {PrintAction, CloseFileAction, FindAction, ReplaceAction, GoToLineAction})
    a->setEnabled(tabs);
  CloseAllTabsAction->setEnabled(tabs);
  CloseOtherTabsAction->setEnabled(PageCount() >= 2);
  CloseBtn->setEnabled(tabs);
  CloseBtn->setVisible(tabs);
}

void TEditorForm::AddRecentMenuItem(TRecentlyUsedItem& item) {
  QAction* action = ReopenMenu->addAction(Q(item.FileName));
  // The click reads the path from the data, not from the caption, in which a menu treats an
  // ampersand as a mnemonic.
  action->setData(Q(item.FileName));
  connect(action, &QAction::triggered, this, [this, action] { RecentFileClick(action); });
  // Ties the list entry to its menu item, by which RecentFileClick later removes the entry.
  item.MenuItem = action;
}

void TEditorForm::AddToRecentFiles(const std::string& fileName) {
  // A file already listed ends here, so opening it again neither reorders the list nor writes it
  // to disk.
  if (RecentFiles->Contains(fileName)) return;
  if (RecentFiles->Add(fileName)) RecentFiles->SaveToFile();
}

void TEditorForm::RecentFileClick(QAction* item) {
  if (!item) {
    UI().ShowErrorMessage("Application Error: Invalid event sender for recently used file list");
    return;
  }
  const std::string fileName = item->data().toString().toStdString();
  const int index = IndexOfFile(fileName);
  if (index >= 0) {
    PageControl1->setCurrentIndex(index);
  } else if (FileExists(fileName)) {
    OpenFile(fileName, 0, 0);
  } else {
    UI().ShowMessage("Uh oh! Cannot find the file specified: " + fileName);
    // The entry is found by its menu item, so this has to come before the item is taken out of the
    // menu and deleted.
    RecentFiles->RemoveByMenuItem(item);
    // An empty list writes nothing, which would keep the gone file stored.
    std::error_code ec;
    if (RecentFiles->Count() == 0) std::filesystem::remove(RecentFiles->StorageFile(), ec);
    RecentFiles->SaveToFile();
    ReopenMenu->removeAction(item);
    // This code runs inside the item's own triggered signal, so the item may only be deleted once
    // control is back in the event loop.
    item->deleteLater();
  }
}

void TEditorForm::SetCaret(TInnerForm* inner, int line, int column) {
  QTextDocument* doc = inner->SynMemo1->document();
  const QTextBlock block = doc->findBlockByNumber(std::clamp(line, 1, doc->blockCount()) - 1);
  QTextCursor cursor(block);
  cursor.setPosition(block.position() + std::clamp(column, 1, block.length()) - 1);
  inner->SynMemo1->setTextCursor(cursor);
  inner->SynMemo1->centerCursor();
}

// Returns true with the file in a new active tab, or false after a message and with no tab left
// behind. It does not look for a tab already showing the file; OpenFile does that first.
bool TEditorForm::LoadIntoNewTab(const std::string& fileName) {
  std::error_code ec;
  const auto size = static_cast<int64_t>(std::filesystem::file_size(fileName, ec));
  const int64_t available = GetAvailablePhysicalMemory();
  // Dividing the free memory avoids the overflow that multiplying the file size could bring. With
  // 1200 MB free a file above 100 MB is refused. The test is skipped when the file size cannot be
  // read or the free memory comes back negative.
  const bool tooLarge = !ec && available >= 0 && size > available / kMemoryPerFileByte;
  TInnerForm* inner = nullptr;
  try {
    // Thrown before a tab exists, so a refused file and a real shortage during loading share one
    // message, and the handler has to test whether there is a tab to remove.
    if (tooLarge) throw std::bad_alloc();
    inner = NewTab();
    inner->LoadFromFile(fileName);
  } catch (const std::bad_alloc&) {
    if (inner) RemovePage(PageControl1->indexOf(inner));
    UI().ShowErrorMessage("The file you are trying to open is too large for KESTs text editor to handle.");
    return false;
  } catch (const std::exception& e) {
    // A tab named after the file but without its text would overwrite the file when saved.
    if (inner) RemovePage(PageControl1->indexOf(inner));
    UI().ShowErrorMessage(std::string("There was a problem opening the text file.\n\nDetails: ") + e.what());
    return false;
  }
  // The tab gets its file name only after the text is in, so a failed load never leads to a name
  // that Save would write to.
  inner->SetFileName(fileName);
  PageControl1->setTabText(PageControl1->indexOf(inner), Q(inner->ShortName));
  AddToRecentFiles(inner->FileName);
  return true;
}

// Shows a file, reusing its tab if there is one; the text in that tab is not read again, so
// unsaved edits stay. A missing file is ignored silently. A line of 0 leaves the caret alone,
// which is what callers without a position pass.
void TEditorForm::OpenFile(const std::string& fileName, int line, int column) {
  if (!FileExists(Trim(fileName))) return;
  const int index = IndexOfFile(fileName);
  if (index >= 0) {
    PageControl1->setCurrentIndex(index);
  } else if (!LoadIntoNewTab(Trim(fileName))) {
    return;
  }
  if (line > 0) SetCaret(ActiveInnerForm(), line, column);
  UpdateActions();
  activateWindow();
  ActiveInnerForm()->SynMemo1->setFocus();
}

// Puts text that has no file into a new tab. No file name is set, so the lines live only in the
// tab until the user saves them, and two calls with the same caption give two tabs.
void TEditorForm::OpenLines(const TStringList& lines, const std::string& caption, bool modified,
                            bool activate) {
  TInnerForm* inner = NewTab();
  inner->SetLines(lines);
  const std::string name = Trim(caption);
  // The star is added again by MemoStatusChange when the text is modified, so a caption such as
  // "*Result" is stored as "Result" to avoid a doubled star.
  inner->ShortName = !name.empty() && name[0] == '*' ? name.substr(1) : caption;
  // Set after the lines are in, so that the caller's value stands whatever filling the memo did to
  // the flag.
  inner->SynMemo1->document()->setModified(modified);
  inner->SynMemo1->moveCursor(QTextCursor::Start);
  MemoStatusChange(inner);
  if (isMinimized()) showNormal();
  if (activate) {
    raise();
    activateWindow();
  }
}

// Removes a page without asking; whoever calls this has already dealt with unsaved text. removeTab
// only detaches the page, so it is deleted separately, and later, because this can run from a
// signal of the page itself. A negative index, as indexOf gives for an unknown page, does nothing.
void TEditorForm::RemovePage(int index) {
  if (index < 0) return;
  QWidget* page = PageControl1->widget(index);
  PageControl1->removeTab(index);
  page->deleteLater();
  UpdateActions();
  UpdateStatusBar();
}

// A failure is shown here, so callers only need to stop: they must not close the tab or give it
// the new name, as its text is not on disk.
bool TEditorForm::WriteTab(TInnerForm* inner, const std::string& fileName) {
  try {
    inner->WriteToFile(fileName);
    return true;
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(
        std::string(
            "There was a problem saving the text file.  We suggest that you try saving to a different "
            "location, using Save As.\n\nDetails: ") +
        e.what());
    return false;
  }
}

// Returns true when closing may go on: the text was saved, or the user answered No and discard is
// set. False covers Cancel, an empty file name and a failed write. The page itself stays open in
// each case, so the caller decides what happens to it.
bool TEditorForm::AskToSavePage(int index, bool& discard) {
  discard = false;
  TInnerForm* inner = InnerFormOfPage(index);
  // Brings the text in question to the front, so the user sees what the question is about.
  PageControl1->setCurrentIndex(index);
  const int answer = UI().MessageDlg("Confirm", "Save changes to '" + inner->ShortName + "'?", mtConfirmation,
                                     {mbYes, mbNo, mbCancel}, mbYes);
  if (answer == mrNo) {
    discard = true;
    return true;
  }
  if (answer != mrYes) return false;
  std::string target = inner->FileName;
  // A tab without a file, or whose file has since disappeared, asks for a name instead of writing
  // to the old path.
  if (!FileExists(target)) {
    target = AskSaveFileName(this, inner->ShortName, true);
    if (target.empty()) return false;
  }
  if (!WriteTab(inner, target)) return false;
  inner->SetFileName(target);
  return true;
}

// Returns false only when the text was kept, and the page then stays. An index without a page
// counts as closed. An unmodified page goes without a question.
bool TEditorForm::ClosePage(int index) {
  TInnerForm* inner = InnerFormOfPage(index);
  if (!inner) return true;
  if (inner->Modified()) {
    bool discard = false;
    if (!AskToSavePage(index, discard)) return false;
    if (discard) inner->SynMemo1->document()->setModified(false);
  }
  RemovePage(index);
  return true;
}

bool TEditorForm::CloseActiveTab() {
  return PageControl1->currentIndex() < 0 || ClosePage(PageControl1->currentIndex());
}

// Runs from the last tab to the first, so removing one does not shift the indexes still to come.
// The first refusal ends the loop and leaves the remaining tabs open.
void TEditorForm::CloseTabs(bool keepActive) {
  if (keepActive && PageCount() < 2) return;
  QWidget* active = PageControl1->currentWidget();
  for (int i = PageCount() - 1; i >= 0; --i) {
    if (keepActive && PageControl1->widget(i) == active) continue;
    if (!ClosePage(i)) break;
  }
  // The save questions bring other tabs to the front, so the tab that was active before is
  // restored if it is still there.
  if (active && PageControl1->indexOf(active) >= 0) PageControl1->setCurrentWidget(active);
  UpdateActions();
}

void TEditorForm::SaveActionExecute() {
  TInnerForm* inner = ActiveInnerForm();
  if (!inner) return;
  if (!inner->FileName.empty()) {
    WriteTab(inner, inner->FileName);
    MemoStatusChange(inner);
    return;
  }
  // The title of a changed text carries a star, which must not get into the file name. A name
  // without a dot gets an extension: "*Untitled" is proposed as "Untitled.txt", while "*data.fas"
  // becomes "data.fas".
  std::string proposed = WithoutStar(PageControl1->tabText(PageControl1->currentIndex()).toStdString());
  if (proposed.find('.') == std::string::npos) proposed += ".txt";
  const std::string target = AskSaveFileName(this, proposed, true);
  // The tab takes the new name only after the write succeeded, so a cancel or a failed write
  // leaves it without a file and the next Save asks again.
  if (target.empty() || !WriteTab(inner, target)) return;
  inner->SetFileName(target);
  AddToRecentFiles(inner->FileName);
  MemoStatusChange(inner);
}

// The current path is proposed only while that file exists; otherwise the question starts without
// a proposal. After a successful write the tab belongs to the new file, and later saves go there.
void TEditorForm::SaveAsActionExecute() {
  TInnerForm* inner = ActiveInnerForm();
  if (!inner) return;
  const std::string target = AskSaveFileName(this, FileExists(inner->FileName) ? inner->FileName : "", true);
  if (target.empty() || !WriteTab(inner, target)) return;
  inner->SetFileName(target);
  AddToRecentFiles(inner->FileName);
  MemoStatusChange(inner);
}

void TEditorForm::OpenActionExecute() {
  std::string folder = Props().ReadString("OpenDialog1.InitialDir", "");
  std::error_code ec;
  // The stored folder may have been removed or its drive detached since the last run. The error
  // code form of is_directory reports that as false instead of throwing.
  if (folder.empty() || !std::filesystem::is_directory(folder, ec)) folder = GetDocumentsFolder();
  const std::string file =
      QFileDialog::getOpenFileName(this, QStringLiteral("Open"), Q(DialogInitialDir(folder))).toStdString();
  if (file.empty()) return;
  Props().WriteString("OpenDialog1.InitialDir", ExtractFilePath(file));
  OpenFile(file, 0, 0);
}

void TEditorForm::GoToLineActionExecute() {
  TInnerForm* inner = ActiveInnerForm();
  if (!inner) return;
  std::string answer = "1";
  if (!UI().InputQuery("Go To Line", "Please enter a new line number", answer)) return;
  answer = Trim(answer);
  if (answer.empty()) return;
  try {
    const int line = StrToInt(answer);
    // Keeps the caret's column where the new line is long enough and otherwise stops at its end.
    // Text that is no number makes StrToInt throw, and the handler below shows the reason; numbers
    // outside the text are clamped by SetCaret.
    SetCaret(inner, line, inner->SynMemo1->textCursor().positionInBlock() + 1);
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(e.what());
  }
}

// Opens the find or replace dialog and fills in a search text. A selection within one line is used
// as it is; a selection over several lines is replaced by the word at the caret, and without any
// word the dialog's text is left alone. The cursor is a copy, so picking the word does not change
// the selection in the memo.
void TEditorForm::ShowSearchDialog(bool replace) {
  TInnerForm* inner = ActiveInnerForm();
  if (!inner) return;
  TSynMemo* memo = inner->SynMemo1;
  TTextSearchDialog* dialog = replace ? ShowTextReplaceDialog(memo, this) : ShowTextSearchDialog(memo, this);
  if (!FSearchTextAtCaret) return;
  QTextCursor cursor = memo->textCursor();
  const bool oneLine = cursor.hasSelection() && !cursor.selectedText().contains(QChar::ParagraphSeparator);
  if (!oneLine) cursor.select(QTextCursor::WordUnderCursor);
  if (!cursor.selectedText().isEmpty()) dialog->SetSearchText(cursor.selectedText().toStdString());
}

// Replaces the selected text by its formatted form; mode is a set of flags, such as stmClean |
// stmGroupBy3. UpdateActions enables these commands only while text is selected.
void TEditorForm::FormatSelection(int mode) {
  TInnerForm* inner = ActiveInnerForm();
  if (!inner) return;
  QTextCursor cursor = inner->SynMemo1->textCursor();
  // The document keeps a selection's line breaks as paragraph separators; the utilities see CR LF.
  const std::string text =
      cursor.selectedText().replace(QChar::ParagraphSeparator, QStringLiteral("\r\n")).toStdString();
  const QString result =
      Q(FormatSequenceText(text, mode)).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  // Inserting over a selection replaces it in one step that a single Undo takes back. The cursor
  // then stands behind the new text with nothing selected, and setting it moves the caret there.
  cursor.insertText(result);
  inner->SynMemo1->setTextCursor(cursor);
}

void TEditorForm::ConvertActionExecute() {
  // Delays the conversion until the triggering event has been handled, so the modal dialog does
  // not run inside a menu click or in the middle of opening the window. With the window as
  // context, Qt drops the call if the window is destroyed first.
  QTimer::singleShot(0, this, [this] { ConvertFileToNativeFormat(); });
}

// Asks for file and format, opens the input in a tab if it is not there yet, converts the text of
// that tab and offers to save the result. If the user cancels the name or declines to overwrite,
// the result goes into a new modified tab, so it is not lost. The input tab itself is not changed.
void TEditorForm::ConvertFileToNativeFormat() {
  try {
    TInnerForm* active = ActiveInnerForm();
    const std::string proposed = active ? active->FileName : std::string();
    TFormatConvertOptDlg dialog(this);
    if (!proposed.empty()) dialog.SetFileName(proposed);
    if (dialog.exec() != QDialog::Accepted) return;
    const std::string input = dialog.GetFileName();
    const auto format = static_cast<TImportFormatType>(dialog.GetImportFormat());
    if (format == gm_NONE) {
      UI().ShowMessage("Unknown input file type to import.");
      return;
    }
    int index = -1;
    for (int i = 0; i < PageCount() && index < 0; ++i)
      if (InnerFormOfPage(i)->FileName == input) index = i;
    if (index < 0) {
      if (!FileExists(input)) {
        UI().ShowMessage("File [" + input + "] doesn't exist!");
        return;
      }
      OpenFile(input, 0, 0);
      index = IndexOfFile(input);
      if (index < 0) return;
    }
    TStringList lines;
    // The text comes from the tab and not from the disk, so unsaved edits take part in the
    // conversion.
    lines.SetText(InnerFormOfPage(index)->SynMemo1->toPlainText().toStdString());
    auto converter = TFormatConvertToKest::CreateFromLines(lines, format);
    converter->FileName = input;
    // A failed conversion has said why, naming the line: one message is enough.
    if (lines.IsEmpty()) {
      UI().ShowMessage("\"" + input + "\" is empty: there is nothing to convert.");
      return;
    }
    TStringList* converted = converter->Convert();
    if (!converted) return;
    const std::string kstName = ChangeFileExt(ExtractFileName(input), ".kst");
    // Passing false turns off the dialog's own overwrite question, because the one below treats No
    // as a wish to keep the result in a tab instead of asking for another name. An input
    // "seqs.fas" is proposed as "seqs.kst" in the input's folder.
    const std::string target =
        AskSaveFileName(this, DialogInitialDir(ExtractFilePath(input)) + kstName, false);
    // Text the user did not save somewhere stays in a tab of its own.
    auto keepInTab = [&] { OpenLines(*converted, kstName, true, true); };
    if (target.empty()) {
      keepInTab();
    } else if (FileExists(target) &&
               UI().MessageDlg("Overwrite File?",
                               "The specified file already exists. Do you want to overwrite it?",
                               mtConfirmation, {mbYes, mbNo}, mbNo) != mrYes) {
      keepInTab();
    } else {
      converted->SaveToFile(target);
      // A tab already showing the target would show the text it had before.
      const int stale = IndexOfFile(target);
      if (stale >= 0) {
        InnerFormOfPage(stale)->LoadFromFile(target);
        MemoStatusChange(InnerFormOfPage(stale));
      }
      // With the target already open this only brings its tab to the front, which is why that tab
      // was reloaded above.
      OpenFile(target, 0, 0);
    }
    UI().ShowMessage(
        "File conversion complete.  Please note that a data file may not be in the exact format that KEST "
        "expects "
        "for importing. Therefore, you must check the converted results carefully on the screen before "
        "proceeding "
        "further.");
  } catch (const std::exception& e) {
    ShowFault("An application error has occured: ", e);
  }
}

// Closes the first tab with this caption, asking about changes. False means that there is no such
// tab, that the user kept it or that closing failed. The window closes along with its last tab.
bool TEditorForm::CloseCaption(const std::string& caption) {
  const int index = IndexOfCaption(caption);
  if (index < 0) return false;
  try {
    if (!ClosePage(index)) return false;
  } catch (const std::exception& e) {
    ShowFault("Application error when closing a text editor string list: ", e);
    return false;
  }
  if (PageCount() == 0) close();
  return true;
}

// Unlike the other ways to close a tab, this one saves changes to the tab's own file without a
// question. If the write fails the tab stays open and the result is false, so the text is still
// there.
bool TEditorForm::CloseFile(const std::string& fileName) {
  const int index = IndexOfFile(fileName);
  if (index < 0) return false;
  try {
    TInnerForm* inner = InnerFormOfPage(index);
    if (inner->Modified() && !WriteTab(inner, inner->FileName)) return false;
    RemovePage(index);
  } catch (const std::exception& e) {
    ShowFault("Application error when closing a text editor file: ", e);
    return false;
  }
  if (PageCount() == 0) close();
  return true;
}

void TEditorForm::FormActivate() {
  WindowTray().AddWindowToTray(this, false);
  // Without the flag the window may come up empty, which lets a caller that is about to open a
  // file avoid a spare untitled tab in front of it.
  if (PageCount() == 0 && NewTabOnActivate) NewTab();
}

bool TEditorForm::event(QEvent* event) {
  // Exceptions are stopped here because Qt does not support them passing out of an event handler;
  // a failure then only means that the activation work was left undone.
  if (event->type() == QEvent::WindowActivate) {
    try {
      FormActivate();
    } catch (const std::exception&) {
    }
  }
  return QMainWindow::event(event);
}

// Asks once for permission to close when several texts have changed. True means stay open. When
// the stored preference is checked the question is skipped and closing goes on, though each
// changed text still gets its own save question.
bool TEditorForm::ClosingAborted() {
  bool checked = false;
  std::string value;
  GetGlobalPreference(kPrefCloseTextEditor, checked, value);
  if (checked) return false;
  TCustomMsgRequest request;
  request.Caption = "Closing Editor";
  request.Message = windowTitle().toStdString();
  request.CheckBoxCaption = kPrefCloseTextEditor;
  const bool aborted = UI().CustomMessageDlg(request) == mrAbort;
  SetGlobalPreference(kPrefCloseTextEditor, request.Checked, request.Checked ? "true" : "false");
  return aborted;
}

// With two or more changed texts a general question comes first and then the pages close one by
// one; with a single changed text only that page is closed, and the others go with the window. A
// refusal at one page does not end the loop: the recount of changed tabs afterwards decides
// whether the window may close.
void TEditorForm::closeEvent(QCloseEvent* event) {
  Closing = true;
  if (FCloseConfirmed) {
    // AskBeforeClosing has already settled each text, so texts answered No are still marked
    // modified here and must not be asked about again.
    event->accept();
    return;
  }
  const int modified = CountModifiedTabs();
  if (modified > 1) {
    if (!ClosingAborted())
      for (int i = PageCount() - 1; i >= 0; --i) ClosePage(i);
  } else if (modified == 1) {
    // The changed tab, which need not be the active one.
    for (int i = PageCount() - 1; i >= 0; --i)
      if (InnerFormOfPage(i)->Modified()) ClosePage(i);
  }
  if (CountModifiedTabs() > 0) {
    // Left set, no command would be refreshed again.
    Closing = false;
    UpdateActions();
    event->ignore();
    return;
  }
  event->accept();
}

// Lets a caller find out whether AskBeforeClosing would put a question, without putting it.
bool TEditorForm::WouldAskBeforeClosing() const {
  return !FCloseConfirmed && CountModifiedTabs() > 0;
}

// Puts the save questions ahead of the real close and leaves the tabs open. Any refusal returns
// false with the window still usable. Only after the last page is settled is the close confirmed,
// and closeEvent then accepts without further questions.
bool TEditorForm::AskBeforeClosing() {
  if (CountModifiedTabs() > 1 && ClosingAborted()) return false;
  // A text answered No stays as it is: a Cancel further on, here or in another window, keeps it.
  for (int i = PageCount() - 1; i >= 0; --i) {
    bool discard = false;
    if (InnerFormOfPage(i)->Modified() && !AskToSavePage(i, discard)) {
      UpdateActions();
      return false;
    }
  }
  FCloseConfirmed = true;
  return true;
}

bool TEditorForm::eventFilter(QObject* watched, QEvent* event) {
  // The owner takes its children with it: a changed text is asked about before that, unless the owner
  // asks its windows itself before it closes any.
  if (watched == FOwner && event->type() == QEvent::Close && !AsksWindowsBeforeClosing(FOwner) &&
      CountModifiedTabs() > 0 && !close()) {
    // close returned false, so the user kept a text. Ignoring the event and returning true stops
    // the owner from closing, which would destroy this window and the text with it.
    event->ignore();
    return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

void TEditorForm::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

// Opens each dropped local file in turn; web links, folders that do not count as files and
// vanished files are passed over. The last one opened ends up in front.
void TEditorForm::dropEvent(QDropEvent* event) {
  try {
    for (const QUrl& url : event->mimeData()->urls())
      if (url.isLocalFile() && FileExists(url.toLocalFile().toStdString()))
        OpenFile(url.toLocalFile().toStdString(), 0, 0);
    event->acceptProposedAction();
  } catch (const std::exception& e) {
    ShowFault("An application error has occurred: ", e);
  }
}

// Returns the one editor window, created if needed and brought to the front, or null when creating
// it failed. Callers have to test the result, since the fault was only shown as a message.
TEditorForm* FindTextEditorWindow(bool newTabOnActivate) {
  try {
    if (!FEditorForm) FEditorForm = new TEditorForm(FEditorOwner);
    // Set before the window is shown, because showing and activating can lead to FormActivate,
    // which reads the flag to decide about an untitled tab.
    FEditorForm->NewTabOnActivate = newTabOnActivate;
    FEditorForm->show();
    FEditorForm->raise();
    FEditorForm->activateWindow();
    // Activation may arrive later or not at all, so the tab is made here if FormActivate has not
    // done it. The page count keeps the two from adding one each.
    if (newTabOnActivate && FEditorForm->PageCount() == 0) FEditorForm->NewTab();
    return FEditorForm;
  } catch (const std::exception& e) {
    ShowFault("Exception in FindTextEditorWindow: ", e);
    return FEditorForm;
  }
}

bool CloseStringListTab(const std::string& caption) {
  try {
    return FEditorForm && FEditorForm->CloseCaption(caption);
  } catch (const std::exception& e) {
    ShowFault("Exception in CloseStringListTab: ", e);
    return false;
  }
}

// The empty check is needed because an empty name would match a tab without a file. True means
// that the tab was found and closed; a file that no longer exists on disk gives false even if a
// tab shows it.
bool CloseFileInEditor(const std::string& fileName) {
  try {
    return !Trim(fileName).empty() && FileExists(Trim(fileName)) && FEditorForm &&
           FEditorForm->CloseFile(fileName);
  } catch (const std::exception& e) {
    ShowFault("Application error when closing a text editor file: ", e);
    return false;
  }
}

void ShowFormatConverter() {
  // Opens the window without an untitled tab, as the conversion brings its own. The dialog appears
  // after this call has returned.
  if (TEditorForm* editor = FindTextEditorWindow(false)) editor->ConvertActionExecute();
}

// Connects the editor to the rest of the program without creating a window; the first request does
// that. The owner becomes the window's parent, so it must be set before any request arrives.
void RegisterTextEditor(QWidget* owner) {
  FEditorOwner = owner;
  auto openFile = [](const std::string& fileName, int line, int column) {
    TEditorForm* editor = FindTextEditorWindow(false);
    if (!editor) return false;
    try {
      editor->OpenFile(fileName, line, column);
    } catch (const std::exception& e) {
      ShowFault("There was a problem opening the text file.\n\nDetails: ", e);
    }
    // OpenFile has no result and may have shown its own message, so success is judged by whether a
    // tab now holds the file.
    return editor->IndexOfFile(fileName) >= 0;
  };
  RegisterFileWindowFactory(fwTextEditor,
                            [openFile](const std::string& fileName) { return openFile(fileName, 0, 0); });
  RegisterStringListEditorFactory([](const TStringList& lines, const std::string& caption, bool modified) {
    TEditorForm* editor = nullptr;
    try {
      editor = FindTextEditorWindow(false);
      if (!editor) return false;
      // The lines go into a new tab with each call. Whoever wants to avoid a second tab can ask
      // StringListIsOpen with the caption first.
      editor->OpenLines(lines, caption, modified, true);
      return true;
    } catch (const std::exception& e) {
      ShowFault("Application error when opening a string list in the text editor: ", e);
      return false;
    }
  });
  TTextEditorHooks hooks;
  hooks.OpenFile = openFile;
  hooks.StringListIsOpen = [](const std::string& caption) {
    try {
      return FEditorForm && FEditorForm->IndexOfCaption(caption) >= 0;
    } catch (const std::exception& e) {
      ShowFault("Exception in StringListIsOpen: ", e);
      return false;
    }
  };
  RegisterTextEditorHooks(std::move(hooks));
}

// Empty functions take the place of the registered ones, so later requests no longer reach the
// editor. A window that is already open is not closed here.
void UnregisterTextEditor() {
  RegisterFileWindowFactory(fwTextEditor, {});
  RegisterStringListEditorFactory({});
  RegisterTextEditorHooks({});
  FEditorOwner = nullptr;
}

}  // namespace kest
