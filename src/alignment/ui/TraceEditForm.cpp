/*
 * Builds the trace editor window around one TTraceEdit widget and runs its commands: opening,
 * saving, exporting, printing, searching and closing. Each window enters a shared list in its
 * constructor and leaves it in its destructor, and that list is searched before a file is given a
 * window of its own. Commands added with AddAction refresh the menus, toolbar and sliders from the
 * widget's state after they have run. A loaded trace passes through UpdateCaption and then
 * UpdateActions. The free functions at the end create windows, hand them to the caller and close
 * those left without a trace.
 */
#include "alignment/ui/TraceEditForm.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPainter>
#include <QPrintDialog>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QSlider>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <utility>

#include "alignment/ui/TraceEdit.h"
#include "core/DataFileFormats.h"
#include "core/HelpFiles.h"
#include "core/IniPropStorage.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/ProgramPaths.h"
#include "core/SafeText.h"
#include "core/UIServices.h"
#include "core/VersionInfo.h"
#include "core/ui/ActionLookup.h"
#include "core/ui/DrawMenuItems.h"
#include "core/ui/SharedIcons.h"
#include "shell/WindowFactories.h"
#include "shell/ui/BrowserWindows.h"
#include "shell/ui/ComponentState.h"
#include "shell/ui/WindowsMenu.h"

namespace kest {

namespace {

constexpr int kTraceHelpContext = 2026;

// Plain pointers that own nothing: windows delete themselves on close and their destructor takes
// them out. The static inside the function is built on first use, so start-up order does not
// matter.
std::vector<TTraceEditForm*>& Windows() {
  static std::vector<TTraceEditForm*> w;
  return w;
}

TAlignmentAppender& Appender() {
  static TAlignmentAppender a;
  return a;
}

// weakly_canonical resolves links and dot parts and accepts a tail that does not exist, so
// /d/./a.scf and /d/a.scf compare equal. If it reports an error, the name comes back as given.
std::string Canonical(const std::string& fileName) {
  std::error_code ec;
  const auto p = std::filesystem::weakly_canonical(std::filesystem::absolute(fileName), ec);
  return ec ? fileName : p.string();
}

std::string BareName(const std::string& fileName) {
  return std::filesystem::path(fileName).filename().string();
}

std::string BlastAddress() {
  return SettingOr("KEST_NCBI_URL", "https://www.ncbi.nlm.nih.gov") +
         "/blast/Blast.cgi?PROGRAM=blastn&PAGE_TYPE=BlastSearch&QUERY=";
}

void InvalidFile(const std::string& fileName) {
  UI().ShowMessage("Invalid file format. '" + BareName(fileName) + "' file could not be opened.");
}

TTraceEditForm* WindowShowing(const std::string& fileName) {
  const std::string c = Canonical(fileName);
  for (TTraceEditForm* w : Windows())
    if (w->TraceEdit->Data() && Canonical(w->TraceEdit->Data()->FileName) == c) return w;
  return nullptr;
}

void BringForward(QWidget* w) {
  if (w->isMinimized()) w->showNormal();
  w->raise();
  w->activateWindow();
}

}  // namespace

// The swap leaves the old appender in the parameter, which is returned so that a caller can put it
// back later. An empty appender is allowed: AddToAlignmentActionExecute tests for it.
TAlignmentAppender SetAlignmentAppender(TAlignmentAppender appender) {
  std::swap(Appender(), appender);
  return appender;
}

std::string TraceWindowCaption(const std::string& fileName) {
  return "TraceEditor (" + BareName(fileName) + ")";
}

// Not a plain query: a window found to show the file is also restored and brought to the front, so
// callers need do nothing more when this returns true.
bool IsTraceFileOpen(const std::string& fileName) {
  TTraceEditForm* w = WindowShowing(fileName);
  if (!w) return false;
  BringForward(w);
  return true;
}

std::vector<TTraceEditForm*> TraceEditWindows() {
  return Windows();
}

// Actions are found later by object name, in the toolbar loop, the picture loop and UpdateActions,
// so a renamed action has to be renamed there as well. UpdateActions runs near the end because it
// needs them to exist.
TTraceEditForm::TTraceEditForm(QWidget* parent) : QMainWindow(parent) {
  // close() therefore also deletes the window, which is how the functions below dispose of one
  // that never got a trace. A pointer to it must not be used once control has returned to the
  // event loop.
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName(QStringLiteral("TraceEditForm"));
  setWindowTitle(QString::fromStdString(VersionCaptionPrefix() + ": Trace Data Viewer/Editor"));
  Windows().push_back(this);

  auto* central = new QWidget(this);
  auto* outer = new QVBoxLayout(central);
  outer->setContentsMargins(0, 0, 0, 0);
  HorzTrackBar = new QSlider(Qt::Horizontal, central);
  HorzTrackBar->setObjectName(QStringLiteral("HorzTrackBar"));
  HorzTrackBar->setRange(1, 10);
  HorzTrackBar->setToolTip(QStringLiteral("Control wave length"));
  HorzTrackBar->setMaximumWidth(200);
  outer->addWidget(HorzTrackBar);
  auto* row = new QHBoxLayout;
  VertTrackBar = new QSlider(Qt::Vertical, central);
  VertTrackBar->setObjectName(QStringLiteral("VertTrackBar"));
  VertTrackBar->setRange(1, 10);
  // Value 1 sits at the top and means the tallest curves (scale 5.0), value 10 at the bottom the
  // lowest (0.5), so pulling the handle up makes the waves grow.
  VertTrackBar->setInvertedAppearance(true);
  VertTrackBar->setToolTip(QStringLiteral("Control wave height"));
  VertTrackBar->setMinimumHeight(100);
  row->addWidget(VertTrackBar);
  TraceEdit = new TTraceEdit(central);
  TraceEdit->setObjectName(QStringLiteral("TraceEdit"));
  QPalette pal = TraceEdit->palette();
  pal.setColor(QPalette::Base, Qt::white);
  TraceEdit->setPalette(pal);
  QFont font(QStringLiteral("Arial"), 10);
  TraceEdit->setFont(font);
  TraceEdit->EditEnabled = true;
  TraceEdit->SetHorzScale(1.0);
  TraceEdit->SetVertScale(1.0);
  TraceEdit->OnMoved = [this] {
    ScrollToCursor();
    UpdateActions();
  };
  TraceEdit->OnChange = [this] { UpdateActions(); };
  row->addWidget(TraceEdit, 1);
  outer->addLayout(row, 1);
  setCentralWidget(central);
  connect(HorzTrackBar, &QSlider::valueChanged, this, &TTraceEditForm::HorzTrackBarChange);
  connect(VertTrackBar, &QSlider::valueChanged, this, &TTraceEditForm::VertTrackBarChange);

  OpenDlg = new QFileDialog(this, QStringLiteral("Open"));
  OpenDlg->setObjectName(QStringLiteral("OpenDlg"));
  OpenDlg->setOption(QFileDialog::DontUseNativeDialog);
  OpenDlg->setFileMode(QFileDialog::ExistingFiles);
  OpenDlg->setNameFilters({QStringLiteral("ABI File (*.abi *.ab1)"), QStringLiteral("Staden File (*.scf)"),
                           QStringLiteral("All Files (*)")});
  SaveDlg = new QFileDialog(this, QStringLiteral("Save"));
  SaveDlg->setObjectName(QStringLiteral("SaveDlg"));
  SaveDlg->setOption(QFileDialog::DontUseNativeDialog);
  SaveDlg->setAcceptMode(QFileDialog::AcceptSave);
  SaveDlg->setNameFilters({QStringLiteral("SCF files (*.scf)"), QStringLiteral("All files (*)")});
  ExportDlg = new QFileDialog(this, QStringLiteral("Export"));
  ExportDlg->setObjectName(QStringLiteral("ExportDlg"));
  ExportDlg->setOption(QFileDialog::DontUseNativeDialog);
  ExportDlg->setAcceptMode(QFileDialog::AcceptSave);
  ExportDlg->setNameFilters({QString::fromStdString("FASTA File (" + DataFilePatterns({dffFasta}, " ") + ")"),
                             QStringLiteral("All Files (*)")});

  QToolBar* bar = addToolBar(QStringLiteral("Trace"));
  bar->setObjectName(QStringLiteral("ToolBar"));
  QMenu* data = menuBar()->addMenu(QStringLiteral("&Data"));
  AddAction(data, "OpenNewWindowAction", "Open File in New Window", {}, [] {
    if (TTraceEditForm* w = NewTraceEditWindow()) w->show();
  });
  AddAction(data, "OpenFileAction", "Open File", QKeySequence(Qt::CTRL | Qt::Key_O),
            [this] { OpenFileActionExecute(); });
  AddAction(data, "SaveFileAction", "Save File", QKeySequence(Qt::CTRL | Qt::Key_S),
            [this] { SaveFileActionExecute(); });
  AddAction(data, "PrintAction", "Print", QKeySequence(Qt::CTRL | Qt::Key_P),
            [this] { PrintActionExecute(); });
  AddAction(data, "AddToAlignmentAction", "Add to Alignment Explorer", QKeySequence(Qt::CTRL | Qt::Key_A),
            [this] { AddToAlignmentActionExecute(); });
  AddAction(data, "ExportFastaAction", "Export FASTA File", QKeySequence(Qt::CTRL | Qt::Key_E),
            [this] { ExportFastaActionExecute(); });
  data->addSeparator();
  QAction* exitAction = data->addAction(QStringLiteral("Exit"));
  exitAction->setObjectName(QStringLiteral("ExitAction"));
  connect(exitAction, &QAction::triggered, this, &QWidget::close);

  QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
  AddAction(edit, "UndoAction", "Undo", QKeySequence(Qt::CTRL | Qt::Key_Z), [this] {
    TraceEdit->Undo();
    ScrollToCursor();
    UpdateActions();
  });
  QMenu* copy = edit->addMenu(QStringLiteral("Copy"));
  AddAction(copy, "CopyFastaAction", "FASTA format", QKeySequence(Qt::CTRL | Qt::Key_B),
            [this] { TraceEdit->CopyFASTA(); });
  AddAction(copy, "CopyTextAction", "Plain Text", QKeySequence(Qt::CTRL | Qt::Key_C), [this] {
    // A single selected base counts as no selection: SelLength 1 leads to CopyText, 2 or more to
    // CopySelection. BlastActionExecute draws the line at the same place.
    if (TraceEdit->SelStart() < 0 || TraceEdit->SelLength() < 2)
      TraceEdit->CopyText();
    else
      TraceEdit->CopySelection();
  });
  AddAction(copy, "CopyImageAction", "Trace Image in Window", {}, [this] { CopyImageToClipboard(); });
  AddAction(edit, "MaskUpstreamAction", "Mask Upstream", {}, [this] { TraceEdit->ApplyLeftMask(); });
  AddAction(edit, "MaskDownstreamAction", "Mask Downstream", {}, [this] { TraceEdit->ApplyRightMask(); });
  AddAction(edit, "ReverseComplementAction", "Reverse Complement", {},
            [this] { TraceEdit->ReverseComplement(); });

  QMenu* search = menuBar()->addMenu(QStringLiteral("&Search"));
  AddAction(search, "FindAction", "Find", QKeySequence(Qt::CTRL | Qt::Key_F),
            [this] { FindActionExecute(); });
  AddAction(search, "FindNextAction", "Find Next", QKeySequence(Qt::Key_F3),
            [this] { FindNextActionExecute(); });
  AddAction(search, "FindPrevAction", "Find Previous", QKeySequence(Qt::SHIFT | Qt::Key_F3),
            [this] { FindPrevActionExecute(); });
  AddAction(search, "NextNAction", "Next N", QKeySequence(Qt::CTRL | Qt::Key_N),
            [this] { NextNActionExecute(); });
  AddAction(search, "FindInFileAction", "Find in File", {}, [this] { FindInFileActionExecute(); });
  AddAction(search, "BlastAction", "Do BLAST Search", {}, [this] { BlastActionExecute(); });

  QMenu* display = menuBar()->addMenu(QStringLiteral("Dis&play"));
  AddAction(display, "FontAction", "Font", {}, [this] {
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, TraceEdit->font(), this);
    if (ok) {
      TraceEdit->setFont(f);
      // The text band grows with the font height, so the stored curve points are worked out again
      // before the repaint.
      TraceEdit->CalcPoints();
      TraceEdit->viewport()->update();
    }
  });
  QMenu* width = display->addMenu(QStringLiteral("Line Width"));
  width->setObjectName(QStringLiteral("LineWidthMenu"));
  for (int w = 1; w <= 3; ++w) {
    QAction* a = width->addAction(w == 1 ? QStringLiteral("1 pixel") : QStringLiteral("%1 pixels").arg(w));
    a->setObjectName(QStringLiteral("LineWidth%1Action").arg(w));
    a->setCheckable(true);
    // Triggering a checkable action flips its mark, so choosing the current width would uncheck
    // it; UpdateActions sets the marks back from LineWidth().
    connect(a, &QAction::triggered, this, [this, w] {
      TraceEdit->SetLineWidth(w);
      UpdateActions();
    });
  }
  FWindowsMenu = menuBar()->addMenu(QStringLiteral("&Windows"));
  FWindowsMenu->setObjectName(QStringLiteral("WindowsMenu"));
  QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
  QAction* contents = help->addAction(QStringLiteral("Contents"));
  contents->setObjectName(QStringLiteral("HelpContentsAction"));
  connect(contents, &QAction::triggered, this, [] { ShowHelpPageForContext(kTraceHelpContext); });
  auto* helpKey = new QAction(this);
  helpKey->setObjectName(QStringLiteral("HelpRequestAction"));
  helpKey->setShortcut(QKeySequence(Qt::Key_F1));
  helpKey->setShortcutContext(Qt::WindowShortcut);
  addAction(helpKey);
  connect(helpKey, &QAction::triggered, this, [this] { HelpRequest(); });
  // An open menu takes the keys: F1 there opens the same page.
  for (QMenu* m : {data, edit, search, display}) m->installEventFilter(this);

  // An empty name stands for a separator. The toolbar shares the menus' QAction objects, so
  // enabling or disabling one affects both places.
  for (const char* name :
       {"OpenNewWindowAction", "OpenFileAction", "SaveFileAction", "PrintAction", "AddToAlignmentAction", "",
        "UndoAction", "MaskUpstreamAction", "MaskDownstreamAction", "ReverseComplementAction", "",
        "FindAction", "FindNextAction", "FindPrevAction", "NextNAction", "", "FindInFileAction",
        "BlastAction"}) {
    if (*name)
      bar->addAction(Action(QString::fromLatin1(name)));
    else
      bar->addSeparator();
  }
  // Indices into the program's shared pictures (open, save, align, exit, help, web links).
  for (const auto& [name, image] :
       {std::pair{"OpenFileAction", 0}, std::pair{"SaveFileAction", 1}, std::pair{"AddToAlignmentAction", 6},
        std::pair{"ExitAction", 3}, std::pair{"HelpContentsAction", 4}, std::pair{"BlastAction", 23}})
    Action(QString::fromLatin1(name))->setProperty("imageIndex", image);
  ApplySharedIcons(this);
  // The menus are painted in the program's colours, as the main window paints its own.
  auto* menuStyle = new TMenuRendererStyle;
  // setStyle does not take ownership, so the window is made the parent and deletes the style with
  // itself.
  menuStyle->setParent(this);
  menuBar()->setStyle(menuStyle);
  for (QMenu* m : menuBar()->findChildren<QMenu*>()) m->setStyle(menuStyle);
  connect(menuBar(), &QMenuBar::hovered, this, [this] { UpdateActions(); });
  resize(900, 420);
  RestoreComponentState(this, kTraceEditFormStateFile);
  RestoreDialogMemory();
  UpdateActions();
  NotifyWindowOpened(this);
}

void TTraceEditForm::RestoreDialogMemory() {
  const TIniPropStorage ini("TTraceEditForm");
  const std::string openFolder = ini.ReadString("OpenDlg.InitialDir", "");
  if (!openFolder.empty()) OpenDlg->setDirectory(QString::fromStdString(DialogInitialDir(openFolder)));
  // Only the folders: another window's file name proposed here would invite overwriting that trace.
  FSaveFolder = ini.ReadString("SaveDlg.InitialDir", "");
  FExportFolder = ini.ReadString("ExportDlg.InitialDir", "");
}

void TTraceEditForm::SaveDialogMemory() const {
  TIniPropStorage ini("TTraceEditForm");
  ini.BeginUpdate();
  const QStringList opened = OpenDlg->selectedFiles();
  ini.WriteString("OpenDlg.FileName", opened.isEmpty() ? "" : opened.front().toStdString());
  ini.WriteString("OpenDlg.InitialDir", OpenDlg->directory().absolutePath().toStdString());
  ini.WriteString("SaveDlg.FileName", FSaveFile);
  ini.WriteString("SaveDlg.InitialDir", FSaveFolder);
  ini.WriteString("ExportDlg.FileName", FExportFile);
  ini.WriteString("ExportDlg.InitialDir", FExportFolder);
  ini.EndUpdate();
}

// A remembered file wins over the sample name, and a remembered folder over the trace's own. For a
// first save of sample S7 from /data/run1 with no folder stored, the proposal is built from S7
// plus the extension, in what DialogInitialDir makes of /data/run1. Data() is read unchecked, so
// callers test for a trace first.
void TTraceEditForm::PresetSaveName(QFileDialog* dlg, const std::string& file, const std::string& folder,
                                    const char* extension) const {
  const TTraceData* d = TraceEdit->Data();
  const std::filesystem::path dir =
      DialogInitialDir(folder.empty() ? std::filesystem::path(d->FileName).parent_path().string() : folder);
  dlg->setDirectory(QString::fromStdString(dir.string()));
  // The sample name comes from the file: it is made a plain file name before it is proposed.
  dlg->selectFile(QString::fromStdString(
      file.empty() ? (dir / (SanitizeFileName(d->SampleName) + extension)).string() : file));
}

TTraceEditForm::~TTraceEditForm() {
  NotifyWindowClosed(this);
  auto& w = Windows();
  w.erase(std::remove(w.begin(), w.end(), this), w.end());
}

std::string TTraceEditForm::GetTrayCaption() const {
  return Format("Trace Editor (%.0n bases)", static_cast<double>(GetNoOfBases()));
}

void TTraceEditForm::HelpRequest() {
  try {
    ShowHelpPage(HelpTopicForContext(kTraceHelpContext));
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(std::string("Oh no! Failed to initialize the help browser: ") + e.what());
  }
}

// The menu is closed before help opens, as an open popup holds the keyboard. Returning true ends
// the handling of that key press; other events go on to the base class.
bool TTraceEditForm::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F1) {
    if (auto* menu = qobject_cast<QMenu*>(watched)) {
      menu->close();
      HelpRequest();
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, e);
}

// Cascades new windows. Spontaneous shows come from the window system, such as a restore, and are
// left alone so the window does not creep. On a 1920 by 1080 screen a frame with left 1700 and
// bottom 1000 moves 20 pixels right and down; with left 1750 it goes to the screen's top left
// corner, since 1750 exceeds 1720.
void TTraceEditForm::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  if (e->spontaneous()) return;
  const QScreen* s = screen();
  const QRect area = s ? s->geometry() : QRect();
  const QRect frame = frameGeometry();
  if (area.width() - 200 >= frame.left() && area.height() >= frame.top() + frame.height())
    move(pos() + QPoint(20, 20));
  else
    move(area.topLeft());
  NotifyWindowOpened(this);
}

// The handler is copied into the connection and followed by UpdateActions, so commands added here
// need not refresh the window themselves. An empty key leaves the action without a shortcut.
QAction* TTraceEditForm::AddAction(QMenu* menu, const QString& name, const QString& caption,
                                   const QKeySequence& key, std::function<void()> run) {
  QAction* a = menu->addAction(caption);
  a->setObjectName(name);
  if (!key.isEmpty()) {
    a->setShortcut(key);
    a->setShortcutContext(Qt::WindowShortcut);
  }
  connect(a, &QAction::triggered, this, [this, run] {
    run();
    UpdateActions();
  });
  return a;
}

QAction* TTraceEditForm::FindAction(const QString& objectName) const {
  return findChild<QAction*>(objectName);
}

QAction* TTraceEditForm::Action(const QString& objectName) const {
  return ExpectAction(FindAction(objectName), *this, objectName);
}

int TTraceEditForm::GetNoOfBases() const {
  return TraceEdit->Data() ? TraceEdit->Data()->NoOfBases : 0;
}

void TTraceEditForm::UpdateActions() {
  const bool loaded = !TraceEdit->IsEmpty();
  const bool selected = loaded && TraceEdit->SelStart() >= 0;
  for (const char* name : {"SaveFileAction", "PrintAction", "AddToAlignmentAction", "ExportFastaAction",
                           "CopyFastaAction", "CopyTextAction", "CopyImageAction", "ReverseComplementAction",
                           "FindAction", "NextNAction", "BlastAction", "FontAction"})
    Action(QString::fromLatin1(name))->setEnabled(loaded);
  Action("UndoAction")->setEnabled(loaded && !TraceEdit->UndoList().empty());
  Action("MaskUpstreamAction")->setEnabled(selected);
  Action("MaskDownstreamAction")->setEnabled(selected);
  Action("FindNextAction")->setEnabled(loaded && !SearchText.empty());
  Action("FindPrevAction")->setEnabled(loaded && !SearchText.empty());
  Action("FindInFileAction")->setEnabled(selected && TraceEdit->SelLength() > 1);
  for (int w = 1; w <= 3; ++w) {
    QAction* a = Action(QStringLiteral("LineWidth%1Action").arg(w));
    a->setEnabled(loaded);
    a->setChecked(TraceEdit->LineWidth() == w);
  }
  HorzTrackBar->setEnabled(loaded);
  VertTrackBar->setEnabled(loaded);
  // Without the blockers, setValue could run the change handlers and alter the zoom. A scale of
  // 1.2 shows as slider position 4 (4.8 cut); the handler would take that 4 for a user's move and
  // set the scale to 1.0.
  const QSignalBlocker b1(HorzTrackBar), b2(VertTrackBar);
  HorzTrackBar->setValue(static_cast<int>(4 * TraceEdit->HorzScale()));
  VertTrackBar->setValue(11 - static_cast<int>(2 * TraceEdit->VertScale()));
}

void TTraceEditForm::UpdateCaption() {
  if (!TraceEdit->Data()) return;
  setWindowTitle(QString::fromStdString(TraceWindowCaption(TraceEdit->Data()->FileName)));
  // The window list's entry counts the bases.
  NotifyWindowOpened(this);
  const QString folder =
      QString::fromStdString(std::filesystem::path(TraceEdit->Data()->FileName).parent_path().string());
  OpenDlg->setDirectory(folder);
}

bool TTraceEditForm::LoadInto(const std::string& fileName) {
  if (!TraceEdit->LoadFromFile(fileName)) return false;
  UpdateCaption();
  UpdateActions();
  return true;
}

// The last file chosen goes into this window and the earlier ones into new windows: of A, B and C,
// this one takes C. A file that is already open is just brought forward, so if C was open this
// window keeps what it had. After a failed load a new window is closed, but this one stays.
void TTraceEditForm::OpenFileActionExecute() {
  if (OpenDlg->exec() != QDialog::Accepted) return;
  const QStringList files = OpenDlg->selectedFiles();
  for (int k = 0; k < files.size(); ++k) {
    const std::string file = files[k].toStdString();
    if (IsTraceFileOpen(file)) continue;
    const bool last = k == files.size() - 1;
    TTraceEditForm* target = last ? this : new TTraceEditForm;
    if (target->LoadInto(file)) {
      if (target->isMinimized()) target->showNormal();
      target->show();
    } else {
      InvalidFile(file);
      if (target != this) target->close();
    }
  }
}

// Returns true after the file has been written, false for no trace, a cancelled dialog or an
// error. AskBeforeClosing relies on this to decide whether the window may go.
bool TTraceEditForm::SaveFileActionExecute() {
  TTraceData* d = TraceEdit->Data();
  if (!d) return false;
  PresetSaveName(SaveDlg, FSaveFile, FSaveFolder, ".scf");
  if (SaveDlg->exec() != QDialog::Accepted || SaveDlg->selectedFiles().isEmpty()) return false;
  const std::string file = SaveDlg->selectedFiles().front().toStdString();
  try {
    TraceEdit->SaveToSCF(file);
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(e.what());
    return false;
  }
  FSaveFile = file;
  FSaveFolder = std::filesystem::path(file).parent_path().string();
  UpdateCaption();
  return true;
}

void TTraceEditForm::ExportFastaActionExecute() {
  TTraceData* d = TraceEdit->Data();
  if (!d) return;
  PresetSaveName(ExportDlg, FExportFile, FExportFolder, ".fas");
  if (ExportDlg->exec() != QDialog::Accepted || ExportDlg->selectedFiles().isEmpty()) return;
  const std::string file = ExportDlg->selectedFiles().front().toStdString();
  try {
    TraceEdit->ExportFASTA(file);
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(e.what());
    return;
  }
  FExportFile = file;
  FExportFolder = std::filesystem::path(file).parent_path().string();
}

void TTraceEditForm::PrintActionExecute() {
  if (TraceEdit->IsEmpty()) return;
  QPrintDialog dlg(&Printer, this);
  dlg.setObjectName(QStringLiteral("PrintSetupDlg"));
  if (dlg.exec() != QDialog::Accepted) return;
  try {
    PrintTo(Printer);
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(std::string("Oh no! An error occurred when printing: ") + e.what());
  }
}

// Draws the unmasked stretch of the trace, cut into NR rows about W screen pixels wide, into one
// image and then scales that image onto the page. L, R, K and W are in screen pixels; AH and AW
// are in printer pixels. A trace has to be loaded, as Data() is dereferenced at once.
void TTraceEditForm::PrintTo(QPrinter& printer) {
  TTraceData& d = *TraceEdit->Data();
  const int FH = TraceEdit->FontHeight();
  const int FF = QFontMetrics(font()).height();
  const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
  const int dpi = printer.resolution();
  const int m = 2 * (page.width() / std::max(1, dpi));
  QScreen* screen = QGuiApplication::primaryScreen();
  const double pxPerMm =
      screen ? screen->geometry().width() / std::max(1.0, screen->physicalSize().width()) : 4.0;
  // A page narrower than an inch makes m zero by integer division; the floor keeps Scale above
  // zero, since the layout may divide by it.
  const double Scale = std::max(0.01, m / pxPerMm);
  const int K = TraceEdit->AverageBaseSpacing();
  const int R = FH + TraceEdit->viewport()->height();
  const int n = d.NoOfBases;
  auto baseX = [&](int i) { return TraceEdit->BaseX(i); };
  // The cut falls halfway between the last masked peak and the first one shown. LeftClip counts
  // the masked bases, so 3, with bases 2 and 3 at x 30 and 40, gives 35. RightClip is the
  // one-based number of the first masked base at the other end: 10 cuts between indices 8 and 9,
  // and n + 1 means no mask there.
  int X1 = d.LeftClip > 0 && d.LeftClip < n ? (baseX(d.LeftClip - 1) + baseX(d.LeftClip)) / 2 : 0;
  const int X2 = d.RightClip <= n && d.RightClip >= 2 ? (baseX(d.RightClip - 2) + baseX(d.RightClip - 1)) / 2
                                                      : TraceEdit->SampleX(d.NoOfPoints);
  // Overlapping masks can leave nothing to show; 1 keeps the divisions valid, and the row loop
  // then draws nothing because X1 is not below X2.
  const int L = std::max(1, X2 - X1);
  int AH = page.height() - dpi - static_cast<int>(FF * Scale);
  int AW = page.width() - dpi;
  AH = std::max(AH, R);
  AW = std::max(AW, 1);
  int NR, W;
  // Compares areas: does the trace at its natural print scale exceed the page? With L 20000, R
  // 300, Scale 4, AH 3000 and AW 4000 it needs 96 million against 12 million, so it is shrunk: NR
  // is the square root of 50 rounded up, 8, and W is 3200, which keeps the page's proportions and
  // has room for 25600 pixels of trace.
  if (static_cast<double>(AH) * AW < std::trunc(static_cast<double>(L) * R * Scale * Scale)) {
    NR = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(L) * AH / (static_cast<double>(R) * AW))));
    W = static_cast<int>(static_cast<double>(AW) / AH * R * NR);
  } else {
    // Enough room: rows keep the natural scale and the target shrinks to what is used. With L
    // 2000, R 300, Scale 4, AW 4000 and AH 6000, W is 1000, NR is 2, and the target becomes 4000
    // by 2400.
    W = static_cast<int>(AW / Scale);
    NR = static_cast<int>(std::ceil(static_cast<double>(L) / std::max(1, W)));
    W = std::min(W, L);
    AW = static_cast<int>(W * Scale);
    AH = static_cast<int>(NR * R * Scale);
  }
  NR = std::max(1, NR);
  W = std::max(1, W);
  AW += static_cast<int>(2 * K * Scale);
  QImage image(2 * K + W + FH, NR * R, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    // The painter has to end before the image is drawn to the printer, hence the inner block.
    QPainter p(&image);
    for (int r = 0; r < NR && X1 < X2; ++r) {
      // A row ends midway between the base found for X1 + W and the next one, so that the break
      // falls between letters. After the last base half the previous gap is added: peaks at
      // samples 90 and 100 at scale 1 give 105.
      const int b = TraceEdit->BaseAtPixel(X1 + W);
      int E;
      if (b + 1 < n)
        E = static_cast<int>((d.PeakPos[b] + d.PeakPos[b + 1]) * TraceEdit->HorzScale() * 0.5);
      else if (b >= 1)
        E = static_cast<int>((3 * d.PeakPos[b] - d.PeakPos[b - 1]) * TraceEdit->HorzScale() * 0.5);
      else
        E = baseX(b);  // a one-base trace: its row ends at its peak
      E = std::min(E, X2 - 1);
      if (E <= X1) E = X2;  // a row always moves on
      TraceEdit->DrawTo(p, X1, r * R + 2 * FH, 2 * K, E);
      X1 = E;
    }
    p.setPen(Qt::black);
    p.setFont(TraceEdit->font());
    const QString sample = QStringLiteral("Sample: ") + QString::fromStdString(d.SampleName);
    p.drawText(4 * FH, FH, sample);
    p.drawText(8 * FH + QFontMetrics(TraceEdit->font()).horizontalAdvance(sample), FH,
               QStringLiteral("File: ") + QString::fromStdString(d.FileName));
  }
  QPainter out;
  if (!out.begin(&printer)) throw EKestError("the printer could not be started");
  const int top = m / 2 < static_cast<int>(FH * Scale)
                      ? static_cast<int>(FF * Scale) + static_cast<int>(FH * Scale)
                      : m / 2 + static_cast<int>(FF * Scale);
  out.drawImage(QRect(m / 2, top, std::min(AW, page.width() - m / 2), std::min(AH, page.height() - top)),
                image);
  out.end();
}

void TTraceEditForm::AddToAlignmentActionExecute() {
  TTraceData* d = TraceEdit->Data();
  if (!d) return;
  TTraceSequence seq{d->SampleName, d->GetSequence(), d->FileName};
  const TAlignmentAppender append = Appender();
  if (!append) {
    UI().ShowMessage("The alignment editor is not available in this build, so " + d->SampleName +
                     " cannot be added.");
    return;
  }
  if (!append(seq)) return;
  activateWindow();
  UI().MessageDlg("", "Sequence data added to AlnExplorer successfully.", mtInformation, {mbOK}, mbOK);
}

void TTraceEditForm::NotFound() {
  UI().ShowMessage("The query sequence was not found.");
}

void TTraceEditForm::FindActionExecute() {
  if (TraceEdit->IsEmpty()) return;
  // A selection of two or more bases becomes the proposed query; otherwise the last one is offered
  // again. SearchText then also serves Find Next and Find Previous.
  if (TraceEdit->SelStart() >= 0 && TraceEdit->SelLength() > 1) SearchText = TraceEdit->GetSelectedText();
  if (!UI().InputQuery("Find", "Enter the sequence to search", SearchText)) return;
  if (TraceEdit->Find(SearchText))
    ScrollToCursor();
  else
    NotFound();
  UpdateActions();
}

void TTraceEditForm::FindNextActionExecute() {
  if (TraceEdit->FindNext(SearchText))
    ScrollToCursor();
  else
    NotFound();
}

void TTraceEditForm::FindPrevActionExecute() {
  if (TraceEdit->FindPrev(SearchText))
    ScrollToCursor();
  else
    NotFound();
}

// Leaves SearchText alone, so F3 goes on with the earlier query, and shows no message when no N is
// found.
void TTraceEditForm::NextNActionExecute() {
  if (TraceEdit->FindNext("N")) ScrollToCursor();
}

void TTraceEditForm::FindInFileActionExecute() {
  const std::string selected = TraceEdit->GetSelectedText();
  TTraceEditForm* w = NewTraceEditWindow();
  if (!w) return;
  w->move(x(), frameGeometry().bottom());
  w->show();
  w->SearchText = selected;
  w->FindActionExecute();
}

void TTraceEditForm::BlastActionExecute() {
  if (TraceEdit->IsEmpty()) return;
  const std::string query = TraceEdit->SelStart() < 0 || TraceEdit->SelLength() < 2
                                ? TraceEdit->Data()->GetSequence()
                                : TraceEdit->GetSelectedText();
  TBrowserWindowRequest request;
  request.Mode = bmWebWindow;
  request.Owner = this;
  request.Url = BlastAddress() + UrlEncode(query);
  request.TabCaption = "BLAST";
  OpenBrowserWindow(request, "the BLAST page");
}

void TTraceEditForm::CopyImageToClipboard() {
  if (TraceEdit->IsEmpty()) return;
  QApplication::clipboard()->clear();
  QImage image(TraceEdit->viewport()->size(), QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter p(&image);
    // Same stretch as on screen: at scroll 500 and a width of 800, trace x 500 to 1300 is drawn
    // from the image's left edge.
    TraceEdit->DrawTo(p, TraceEdit->GetScrollX(), 0, 0,
                      TraceEdit->GetScrollX() + TraceEdit->viewport()->width());
  }
  QApplication::clipboard()->setImage(image);
}

// Keeps the trace position at the middle of the view in place while zooming. With scroll 100, a
// half width of 200 and a move from 1.0 to 2.0 (p = 8), the centre goes from 300 to 600 and the
// scroll to 400. The early return covers a slider that already agrees with the scale.
void TTraceEditForm::HorzTrackBarChange(int p) {
  if (TraceEdit->IsEmpty() || p == static_cast<int>(std::lround(4 * TraceEdit->HorzScale()))) return;
  const int half = TraceEdit->viewport()->width() / 2;
  const int c = TraceEdit->GetScrollX() + half;
  const double old = TraceEdit->HorzScale();
  TraceEdit->SetHorzScale(p * 0.25);
  TraceEdit->SetScrollX(static_cast<int>(c * p * 0.25 / old) - half);
}

void TTraceEditForm::VertTrackBarChange(int p) {
  if (TraceEdit->IsEmpty() || p == static_cast<int>(std::lround(11 - 2 * TraceEdit->VertScale()))) return;
  TraceEdit->SetVertScale((11 - p) * 0.5);
}

// Follows the last selected base, or the caret if nothing is selected. The index is held to the
// last base, in case the selection reaches past the end. A point in view causes no scrolling; one
// outside is centred: x 1200 in a width of 800 scrolls to 800.
void TTraceEditForm::ScrollToCursor() {
  TTraceData* d = TraceEdit->Data();
  if (!d) return;
  int x = 0;
  if (TraceEdit->SelStart() >= 0) {
    const int last = std::min(d->NoOfBases - 1, TraceEdit->SelStart() + TraceEdit->SelLength() - 1);
    x = static_cast<int>(d->PeakPos[last] * TraceEdit->HorzScale());
  } else if (TraceEdit->CaretX() >= 0) {
    x = TraceEdit->CaretX();
  }
  const int w = TraceEdit->viewport()->width();
  if (x <= TraceEdit->GetScrollX() || x >= TraceEdit->GetScrollX() + w) TraceEdit->SetScrollX(x - w / 2);
}

void TTraceEditForm::changeEvent(QEvent* e) {
  QMainWindow::changeEvent(e);
  // Other windows may have opened or closed while this one was in the background, so its window
  // list is rebuilt when it becomes active.
  if (e->type() == QEvent::ActivationChange && isActiveWindow()) {
    UpdateActions();
    RebuildWindowsMenu(FWindowsMenu, this);
  }
}

// The question comes first: if the user backs out, the event is ignored and nothing is stored.
// Accepting it leads to deletion through WA_DeleteOnClose.
void TTraceEditForm::closeEvent(QCloseEvent* e) {
  if (WouldAskBeforeClosing() && !AskBeforeClosing()) {
    e->ignore();
    return;
  }
  SaveComponentState(this, kTraceEditFormStateFile);
  SaveDialogMemory();
  e->accept();
}

// Answering No leaves the trace modified, so FCloseConfirmed is what stops a second question when
// AskBeforeClosing was run ahead of the close.
bool TTraceEditForm::WouldAskBeforeClosing() const {
  return !FCloseConfirmed && TraceEdit->Modified();
}

bool TTraceEditForm::AskBeforeClosing() {
  const int r = UI().MessageDlg("", "Closing Trace Editor. Do you wish to save the data to file?",
                                mtConfirmation, {mbYes, mbNo, mbCancel}, mbYes);
  // Yes lets go only once the save went through, so no edit is lost to a cancelled or failed save.
  if (r == mrCancel || (r == mrYes && !SaveFileActionExecute())) return false;
  FCloseConfirmed = true;
  return true;
}

// For an existing file, returns a loaded window still hidden, which the caller has to show. An
// empty or missing name leads to the open dialog instead. Null can mean that the file was already
// open and came forward, that it was rejected, or that the dialog was cancelled.
TTraceEditForm* OpenTraceFile(const std::string& fileName) {
  std::error_code ec;
  if (fileName.empty() || !std::filesystem::exists(fileName, ec)) return NewTraceEditWindow();
  if (IsTraceFileOpen(fileName)) return nullptr;
  auto* w = new TTraceEditForm;
  bool ok = false;
  try {
    ok = w->TraceEdit->LoadFromFile(fileName);
  } catch (...) {
    // The hidden window would otherwise stay in the shared list, so it is closed before the error
    // is passed on.
    w->close();
    throw;
  }
  if (!ok) {
    InvalidFile(fileName);
    w->close();
    return nullptr;
  }
  w->UpdateCaption();
  w->UpdateActions();
  return w;
}

TTraceEditForm* NewTraceEditWindow() {
  auto* w = new TTraceEditForm;
  w->OpenFileActionExecute();
  // An empty window here means the dialog was cancelled, or the last chosen file failed or was
  // already open. Null can therefore come back even though other chosen files got windows of their
  // own.
  if (w->TraceEdit->IsEmpty()) {
    w->close();
    return nullptr;
  }
  return w;
}

// Both factories report whether a window came back, so a file that was already open yields false
// although its window has come forward.
void RegisterTraceEditor() {
  RegisterFileWindowFactory(fwTraceEditor, [](const std::string& fileName) {
    TTraceEditForm* w = OpenTraceFile(fileName);
    if (w) w->show();
    return w != nullptr;
  });
  RegisterToolWindowFactory(twTraceEditor, [] {
    TTraceEditForm* w = NewTraceEditWindow();
    if (w) w->show();
    return w != nullptr;
  });
}

}  // namespace kest
