#pragma once
// The program's side of the sparse-learning runs: the explorer's launch opens the options window, finished
// runs come back to the main window, and their results sets reach the editor, a folder chooser and the
// model-grid window; the example data are unpacked at start-up.
#include <functional>
#include <string>

class QWidget;

namespace kest {

class TKestForm;

// A new window with the caption page and the picture under it (installed by the browser window).
using TVelmoraGridWindowFactory =
    std::function<QWidget*(const std::string& html, const std::string& image, const std::string& title,
                           const std::string& documentTitle)>;
TVelmoraGridWindowFactory SetVelmoraGridWindowFactory(TVelmoraGridWindowFactory factory);
// Installs the browser window as that factory (defined with the browser window).
void InstallVelmoraGridWindow();
// The folder question of a save; returns the folder chosen, empty when cancelled.
using TVelmoraFolderChooser = std::function<std::string(const std::string& startFolder)>;
TVelmoraFolderChooser SetVelmoraFolderChooser(TVelmoraFolderChooser chooser);

// The launcher of the tree explorer, the results host and the help page, for this main window.
void InstallVelmora(TKestForm& form);
void ReleaseVelmora();
// Starts the unpacking of the example data; a failure is shown when it ends.
void StartVelmoraExampleFiles();

}  // namespace kest
