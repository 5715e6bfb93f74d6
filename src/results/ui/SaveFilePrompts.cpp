/*
 * Runs Qt's save dialog and an overwrite question in turn until the user names a new file, agrees
 * to overwrite or gives up. Both entry points choose a start folder, run the dialog once and hand
 * the name to ConfirmOverwrite, which may run it again. The answer replaces whatever fileName
 * held.
 */
#include "results/ui/SaveFilePrompts.h"

#include <QFileDialog>
#include <filesystem>

#include "core/PascalRtl.h"
#include "core/StringList.h"
#include "core/UIServices.h"
#include "shell/RememberedFolder.h"

namespace kest {

namespace fs = std::filesystem;

namespace {

// Qt's filters are "description (masks)" entries; the description keeps its text and the mask follows.
QStringList QtFilters(const TStringList& filters) {
  // The line "Text files=*.txt" becomes "Text files (*.txt)".
  QStringList out;
  for (int i = 0; i < filters.Count(); ++i)
    out << QString::fromStdString(Trim(filters.Names(i)) + " (" + Trim(filters.ValueFromIndex(i)) + ")");
  return out;
}

// The save dialog; the chosen name, empty when cancelled.
std::string RunSaveDialog(const std::string& folder, const std::string& name, const TStringList* filters) {
  QFileDialog dlg(nullptr, QStringLiteral("Please specify a file to save to"),
                  QString::fromStdString(folder));
  dlg.setAcceptMode(QFileDialog::AcceptSave);
  dlg.setOption(QFileDialog::DontUseNativeDialog);
  // The dialog's own overwrite question is off because ConfirmOverwrite asks it, which would
  // otherwise put it twice.
  dlg.setOption(QFileDialog::DontConfirmOverwrite);
  if (filters && filters->Count() > 0) {
    dlg.setNameFilters(QtFilters(*filters));
    dlg.selectNameFilter(dlg.nameFilters().first());
  }
  if (!name.empty()) dlg.selectFile(QString::fromStdString(name));
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return "";
  return dlg.selectedFiles().first().toStdString();
}

// While the chosen file exists: Yes keeps it, Cancel gives up, No asks again.
void ConfirmOverwrite(const std::string& question, const std::string& folder, const TStringList* filters,
                      std::string& fileName) {
  // With an error code, exists returns false on a file system error instead of throwing, so the
  // loop ends and the name is kept.
  std::error_code ec;
  while (!fileName.empty() && fs::exists(fileName, ec)) {
    const int answer = UI().MessageDlg("", question, mtWarning, {mbYes, mbNo, mbCancel}, mbNo);
    if (answer == mrYes) return;
    if (answer != mrNo) {
      fileName.clear();
      return;
    }
    fileName = RunSaveDialog(folder, "", filters);
  }
}

}  // namespace

void AskForSaveFileName(const TStringList* filters, std::string& fileName) {
  const std::string folder = RememberedFolder();
  fileName = RunSaveDialog(folder, "", filters);
  ConfirmOverwrite("That file exists. Shall we overwrite it?", folder, filters, fileName);
}

void AskForSaveFileNameWithDefault(const std::string& initialName, const TStringList* filters,
                                   std::string& fileName) {
  std::error_code ec;
  // The folder of the initial name is used only if that file exists already; otherwise the dialog
  // starts in the remembered folder.
  const std::string folder = !initialName.empty() && fs::exists(initialName, ec)
                                 ? fs::path(initialName).parent_path().string()
                                 : RememberedFolder();
  fileName = RunSaveDialog(folder, initialName, filters);
  ConfirmOverwrite("The specified file already exists. Shall we overwrite it?", folder, filters, fileName);
}

}  // namespace kest
