#pragma once
// The trace editor window: one sequencer trace in a TTraceEdit with file, edit, search, display and print
// commands. One file is shown in at most one window, known by its canonical path.
#include <QMainWindow>
#include <QPrinter>
#include <functional>
#include <string>
#include <vector>

#include "core/ui/KestWindowInfo.h"

class QAction;
class QFileDialog;
class QMenu;
class QSlider;

namespace kest {

class TTraceEdit;

class TTraceEditForm : public QMainWindow, public ITrayCaption, public ICloseQuestion {
  Q_OBJECT
 public:
  explicit TTraceEditForm(QWidget* parent = nullptr);
  ~TTraceEditForm() override;

  TTraceEdit* TraceEdit = nullptr;
  std::string SearchText;
  QFileDialog* OpenDlg = nullptr;
  QFileDialog* SaveDlg = nullptr;
  QFileDialog* ExportDlg = nullptr;
  QSlider* HorzTrackBar = nullptr;
  QSlider* VertTrackBar = nullptr;
  QPrinter Printer{QPrinter::HighResolution};

  int GetNoOfBases() const;
  // The main window's list of windows shows this.
  std::string GetTrayCaption() const override;
  // F1: the topic of the window's help context.
  void HelpRequest();
  void ScrollToCursor();
  void UpdateCaption();
  // The action of this name; a name the window lacks stops the program (FindAction asks).
  QAction* Action(const QString& objectName) const;
  QAction* FindAction(const QString& objectName) const;
  void UpdateActions();
  // Quitting asks the window's own question before any window closes.
  bool WouldAskBeforeClosing() const override;
  bool AskBeforeClosing() override;
  void KeepAfterAll() override { FCloseConfirmed = false; }

  void OpenFileActionExecute();
  bool SaveFileActionExecute();
  void ExportFastaActionExecute();
  void PrintActionExecute();
  // Lays the unmasked trace out in rows on the printer's pages.
  void PrintTo(QPrinter& printer);
  void AddToAlignmentActionExecute();
  void FindActionExecute();
  void FindNextActionExecute();
  void FindPrevActionExecute();
  void NextNActionExecute();
  void FindInFileActionExecute();
  void BlastActionExecute();
  void CopyImageToClipboard();
  void HorzTrackBarChange(int position);
  void VertTrackBarChange(int position);

 protected:
  void closeEvent(QCloseEvent* e) override;
  void changeEvent(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  // Each showing moves the window 20 pixels right and down while it stays on the screen, else to its corner.
  void showEvent(QShowEvent* e) override;

 private:
  QAction* AddAction(QMenu* menu, const QString& name, const QString& caption, const QKeySequence& key,
                     std::function<void()> run);
  bool LoadInto(const std::string& fileName);
  // The dialogs' last file names and folders, kept in the session ini between windows.
  void RestoreDialogMemory();
  void SaveDialogMemory() const;
  // Presets the dialog to its last file, else to its folder (or the trace's) with the sample name.
  void PresetSaveName(QFileDialog* dlg, const std::string& file, const std::string& folder,
                      const char* extension) const;
  std::string FSaveFile, FSaveFolder, FExportFile, FExportFolder;
  // The main window's list of open windows, rebuilt whenever this window is activated.
  QMenu* FWindowsMenu = nullptr;
  // The changes were let go: the next close asks nothing.
  bool FCloseConfirmed = false;
  void NotFound();
};

std::string TraceWindowCaption(const std::string& fileName);
// Brings the window showing that file forward; false when none does.
bool IsTraceFileOpen(const std::string& fileName);
// The window for the file, or null (it was open already, or could not be read). The caller shows it.
TTraceEditForm* OpenTraceFile(const std::string& fileName);
// A new window whose Open File command ran; null when no trace was loaded.
TTraceEditForm* NewTraceEditWindow();
// The open trace windows.
std::vector<TTraceEditForm*> TraceEditWindows();

// The alignment editor's side of "Add to Alignment Explorer": it switches to nucleotides, asks before adding
// DNA to protein data and appends the row; true when the row was added. Installed by the alignment editor.
struct TTraceSequence {
  std::string Name;
  std::string Residues;
  std::string SourceFile;
};
using TAlignmentAppender = std::function<bool(const TTraceSequence& sequence)>;
TAlignmentAppender SetAlignmentAppender(TAlignmentAppender appender);

// The file-window and tool-window factories of the shell.
void RegisterTraceEditor();

}  // namespace kest
