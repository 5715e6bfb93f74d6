#pragma once
// How engine code reaches the program's help browser window: the shell installs the opener at start-up.
#include <functional>
#include <string>

namespace kest {

// Receives a file path that may end in a "#t=" fragment; the shell turns it into a "file:///" address,
// shows its help window and adds it to the window tray.
using THelpBrowserOpener = std::function<void(const std::string& filePath)>;

// Returns the previous opener.
THelpBrowserOpener SetHelpBrowserOpener(THelpBrowserOpener opener);
// False when no opener is installed (no window side, as in tests of engine code).
bool OpenHelpBrowser(const std::string& filePath);

}  // namespace kest
