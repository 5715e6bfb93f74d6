#pragma once
// The windows the shell opens but other parts of the program build: each registers its factory when it is
// linked in. A window whose factory is missing is not there: the shell says so instead of opening it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/ExportType.h"
#include "shell/ActiveData.h"

namespace kest {

class TMatrixExport;
class TStringList;
class TTreeList;

// Windows that open a file.
enum TFileWindowKind {
  fwNewickTree,        // LoadNewickTree: a Newick file read in the background into a tree explorer
  fwTreeSession,       // OpenTreeFileInExplorer: a tree session in a new tree explorer
  fwAlignmentSession,  // OpenAlignmentFile: an alignment session in the alignment editor
  fwAlignmentEditor,   // OpenAlignmentFile: a sequence file (FASTA) in the alignment editor
  fwTextEditor,        // OpenFileInEditor: any text file in the text editor
  fwTraceEditor,       // a chromatogram in the trace editor
  fwFileWindowKindCount
};

// True when the window was created (the tree explorer of a Newick file opens later, when loading ends).
using TFileWindowFactory = std::function<bool(const std::string& fileName)>;

// Registers (an empty factory removes it); returns the one it replaces.
TFileWindowFactory RegisterFileWindowFactory(TFileWindowKind kind, TFileWindowFactory factory);
bool HasFileWindowFactory(TFileWindowKind kind);
// The name of the window for messages ("tree explorer", "text editor" ...).
std::string FileWindowName(TFileWindowKind kind);
// Runs the factory; without one shows "The <window> is not available in this build, so <file> cannot be
// opened." and returns false.
bool OpenInFileWindow(TFileWindowKind kind, const std::string& fileName);

// The long-lived windows created once at start-up after the main window, in this order.
constexpr const char* kSharedWindowNames[] = {
    "TImageForm",        "TAnalysisPrefDlg",      "TUpdatesDlg",
    "TWelcomeForm",      "TAlignmentDataTypeDlg", "TSubtreeDlg",
    "TWriteOutputDlg",   "THtmlOptionsDialog",    "TSelectOutgroupTaxaDlg",
    "TProtoDataTypeDlg", "TDisplaySettingsForm"};

// Creates one shared window and keeps it for the rest of the run.
using TSharedWindowFactory = std::function<void()>;
// Raises for a name that is not one of kSharedWindowNames.
void RegisterSharedWindowFactory(const std::string& windowClass, TSharedWindowFactory factory);
// Runs the registered factories in the order of kSharedWindowNames; returns the names created.
std::vector<std::string> CreateSharedWindows();

// Lines that open in a new tab of the text editor under a caption (filled by the text editor).
using TStringListEditorFactory =
    std::function<bool(const TStringList& lines, const std::string& caption, bool modified)>;
TStringListEditorFactory RegisterStringListEditorFactory(TStringListEditorFactory factory);
// Raises "Application error: trying to open nil TStrings" for null lines; without an editor says so and
// returns false.
bool OpenStringListInEditor(const TStringList* lines, const std::string& caption, bool modified = true);

// The text editor's other entry points (installed by the text editor). Line and column are 1-based, as the
// editor's status bar shows them; values past the text end at its last line or the line's end.
struct TTextEditorHooks {
  std::function<bool(const std::string& fileName, int line, int column)> OpenFile;
  std::function<bool(const std::string& caption)> StringListIsOpen;
};
TTextEditorHooks RegisterTextEditorHooks(TTextEditorHooks hooks);
bool HasTextEditor();
// Opens the file, or activates its tab, with the caret at the line and column; false without an editor.
bool OpenFileInEditor(const std::string& fileName, int line = 1, int column = 1);
// Whether a tab shows that caption (a leading "*" is ignored); false without an editor.
bool StringListIsOpen(const std::string& caption);

// The output-format question: the file name in and out, whether the sites choice is hidden, the kind to
// preselect; the chosen kind, EXNone when cancelled. Installed by the output-format dialog.
using TWriteOutputPrompt =
    std::function<TExportType(std::string& fileName, bool hideSites, TExportType preferred)>;
TWriteOutputPrompt SetWriteOutputPrompt(TWriteOutputPrompt prompt);
// Without an installed dialog the result is shown as text in the editor (EXText).
TExportType PromptUserWriteOutput(std::string& fileName, bool hideSites, TExportType preferred);
// Offers or withdraws one kind in the output-format question, for the questions that follow; installed by
// the output-format dialog (without it nothing happens).
using TWriteOutputOffer = std::function<void(TExportType kind, bool offered)>;
TWriteOutputOffer SetWriteOutputOffer(TWriteOutputOffer offer);
void OfferWriteOutputFormat(TExportType kind, bool offered);
// The sites choice of the output-format question (0 all, 1 highlighted, 2 unhighlighted sites), one for
// the program as the dialog is: a command preselects it before asking and reads the answer after.
int WriteOutputSiteChoice();
void SetWriteOutputSiteChoice(int choice);

// A new browser window showing an HTML page; width and height 0 keep the window's own size.
using TBrowserWindowFactory =
    std::function<bool(const std::string& html, const std::string& title, int width, int height)>;
TBrowserWindowFactory RegisterBrowserWindowFactory(TBrowserWindowFactory factory);
// Without a browser window says "The browser window is not available in this build, so <title> cannot be
// shown." and returns false.
bool OpenHtmlInBrowser(const std::string& html, const std::string& title, int width = 0, int height = 0);

// A result page with what its window offers beside the page: the results exporter and the analysis summary.
// The window takes both; what a failed opening leaves stays the caller's.
struct TBrowserResultsPage {
  std::string Html, Title;
  int Width = 0, Height = 0;
  std::unique_ptr<TMatrixExport> Exporter;
  std::unique_ptr<TStringList> Summary;
  // Further results the window offers to save as they are, one File-menu command each.
  struct TSavedText {
    std::string Command, FileFilter, ProposedName, Text;
  };
  std::vector<TSavedText> Texts;
  void* Form = nullptr;  // set by the factory: the window it showed (a QWidget pointer)
};
using TBrowserResultsFactory = std::function<bool(TBrowserResultsPage& page)>;
TBrowserResultsFactory RegisterBrowserResultsFactory(TBrowserResultsFactory factory);
// Without a results factory the plain browser window shows the page alone (OpenHtmlInBrowser).
bool OpenResultsInBrowser(TBrowserResultsPage& page);

// A new tree window showing the trees read from a file.
using TTreeWindowFactory = std::function<bool(std::shared_ptr<TTreeList> trees, const std::string& fileName)>;
TTreeWindowFactory RegisterTreeWindowFactory(TTreeWindowFactory factory);
// Without a tree window says "The tree explorer is not available in this build, so <file> cannot be shown."
// and returns false.
bool OpenTreeListInWindow(std::shared_ptr<TTreeList> trees, const std::string& fileName);

// Windows that live beside the active data (the taxa-and-groups dialog): the opening routines create them
// for new data when a factory is registered.
using TDataWindowFactory = std::function<TActiveDataObject()>;
TDataWindowFactory RegisterDataWindowFactory(TActiveDataObjectRole role, TDataWindowFactory factory);
// Creates the window of the role and hands it to the active data; nothing without a factory.
void CreateDataWindow(TActiveDataObjectRole role);

// Windows the main window's commands open without a file: each command's entry point into a window that
// another part of the program builds. The factory runs the command (showing the window); false when it
// could not.
enum TToolWindowKind {
  twBuildAlignment,    // the alignment editor's start question (a new alignment or a file)
  twAlignmentSession,  // the alignment editor's open-session command
  twTraceEditor,       // a new trace editor
  twTreeInput,         // the tree input window in edit mode, on the active data's selected taxa
  twWorkflowTools,     // the application depot and the workflow window, given the data kind
  twWebTools,          // the web tools dialog
  twPrinterSetup,      // the printer set-up dialog
  twToolWindowKindCount
};
using TToolWindowFactory = std::function<bool()>;
TToolWindowFactory RegisterToolWindowFactory(TToolWindowKind kind, TToolWindowFactory factory);
bool HasToolWindowFactory(TToolWindowKind kind);
// "alignment editor", "trace editor", "tree input window", ...
std::string ToolWindowName(TToolWindowKind kind);
// Runs the factory; without one shows "The <window> is not available in this build." and returns false.
bool OpenToolWindow(TToolWindowKind kind);

}  // namespace kest
