// The main window's data commands that act through the open data explorer.
#include <QAction>
#include <QComboBox>
#include <QTimer>
#include <filesystem>

#include "app/KestMainForm.h"
#include "core/DataFileFormats.h"
#include "core/KestErrors.h"
#include "core/ProgramPaths.h"
#include "core/UIServices.h"
#include "data/D_InputDistData.h"
#include "data/D_InputSeqData.h"
#include "explorers/ui/DistDataExplorer.h"
#include "explorers/ui/SeqDataExplorer.h"
#include "formats/ui/TaxaGpsDlg.h"
#include "shell/ActiveData.h"
#include "shell/WindowFactories.h"
#include "treeexplorer/ui/TreeInputForm.h"

namespace kest {

namespace {

// A quiet stop shows nothing; any other exception is shown after the prefix of the command that
// failed.
void ShowFailure(const char* prefix, const std::exception& e) {
  if (!IsQuietStop(e)) UI().ShowErrorMessage(prefix + std::string(e.what()));
}

// Null means that no sequence data are active, even if an explorer window exists. Callers use this
// to choose between the sequence and the distance path.
TV_SeqDataExplorer* OpenSeqExplorer() {
  return ActiveData().HasActiveSequenceData() ? SeqDataExplorer() : nullptr;
}

TV_DistDataExplorer* OpenDistExplorer() {
  return ActiveData().HasActiveDistanceData() ? ActiveDistDataExplorer() : nullptr;
}

}  // namespace

// Maps an action's name to the code it runs. An unknown name gives an empty function, which must
// be tested before it is called, since calling it throws std::bad_function_call.
std::function<void()> TKestForm::DataCommand(const std::string& name) {
  // The zero timer runs the export from the event loop, after the triggering action has returned.
  // With this form as context, the call is dropped if the form is destroyed first.
  if (name == "ExportDataAction") return [this] { QTimer::singleShot(0, this, [this] { DoExportData(); }); };
  if (name == "SelectTaxaGroupAction") return [this] { SelectTaxaGroupActionExecute(); };
  if (name == "EditTreeAction") return [this] { OpenTopologyEditor(this); };
  if (name == "DisplayNewickTreeAction")
    return [this] {
      try {
        TOpenDataDialogRequest request;
        request.Title = "Select Newick Standard File";
        request.DefaultExt = "*.*";
        request.Filter = NewickFileFilter();
        // Leaving the dialog without a file does nothing. No notice text is passed.
        if (ExecuteOpenDataDialog(request)) LoadNewickTree(request.FileName);
      } catch (const std::exception& e) {
        ShowFailure("Oh no! An error occurred when displaying a newick tree: ", e);
      }
    };
  if (name == "OpenTreeSessionAction")
    return [this] {
      try {
        TOpenDataDialogRequest request;
        request.Title = "Select Kest Tree Session File";
        request.Filter = DataFileFilterEntry("Kest Tree Sessions", {dffTreeSession});
        request.InitialDir = std::filesystem::current_path().string();
        if (!ExecuteOpenDataDialog(request)) return;
        // The chosen file's folder becomes the current directory of the whole process, so the next
        // session dialog starts there: "/data/run1/x" gives "/data/run1". Relative paths used
        // later resolve there as well. A cancelled dialog leaves the directory alone.
        std::filesystem::current_path(std::filesystem::path(request.FileName).parent_path());
        OpenInFileWindow(fwTreeSession, request.FileName);
      } catch (const std::exception& e) {
        ShowFailure("Application error occurred when loading a tree session: ", e);
      }
    };
  if (name == "SaveDataAction")
    return [] {
      try {
        ActiveData().SaveDataSession(true);
      } catch (const std::exception& e) {
        ShowFailure("An application error occurred when saving data: ", e);
      }
    };
  return nullptr;
}

// Passes the export to the explorer that holds the data, which is shown first. Sequence data come
// before distance data; when neither kind is active, nothing happens.
void TKestForm::DoExportData() {
  try {
    if (!ActiveData().HasActiveData()) {
      UI().ShowMessage("Nothing to export, as no data sets are active.");
      return;
    }
    if (TV_SeqDataExplorer* seq = OpenSeqExplorer()) {
      seq->show();
      seq->Action("ActionExportData")->trigger();
    } else if (TV_DistDataExplorer* dist = OpenDistExplorer()) {
      dist->show();
      // The main window's sender presets no format.
      dist->FileSaveToFileItemClick(this);
    }
  } catch (const std::exception& e) {
    ShowFailure("An application error occurred when exporting data: ", e);
  }
}

void TKestForm::SelectTaxaGroupActionExecute() {
  try {
    if (!ActiveData().HasActiveData()) {
      UI().ShowMessage("Please load a data file to select taxa/groups.");
      return;
    }
    // The dialog is looked up among the active data's objects and not created here, so without one
    // the command ends silently.
    auto* dlg = ActiveData().ObjectAs<TTaxaGpsDlg>(adoTaxaGpsDlg);
    if (!dlg) return;
    TV_SeqDataExplorer* seq = OpenSeqExplorer();
    if (seq) dlg->GroupTagSourceComboBox->setCurrentIndex(seq->GetGroupTagIndex());
    // exec blocks until the dialog closes. The steps below then run however it was closed, and
    // whether the taxa changed is judged by the data.
    dlg->exec();
    if (seq) {
      // Refreshes the display and clears the changed flag when the taxa changed.
      seq->ApplyDataChanges();
    } else if (TV_DistDataExplorer* dist = OpenDistExplorer()) {
      TD_InputDistdata* data = D_InputDistData();
      // Distance data need the check made here: the selection is refreshed if the taxa were marked
      // as changed, and the mark is then cleared so that the next closing does not refresh again.
      if (data && data->OtuInfos && data->OtuInfos->IsDirty) {
        dist->RefreshSelection();
        data->OtuInfos->IsDirty = false;
      }
      // Done even when nothing was marked as changed, unlike the refresh above.
      dist->UpdateGroupCommands();
    }
  } catch (const std::exception& e) {
    ShowFailure("An error has occurred: ", e);
  }
}

}  // namespace kest
