#pragma once
// The program's browser window as the main window and others open it: the browser work installs the
// opener when it is linked in; until then a request says the window is not available.
#include <functional>
#include <string>

class QWidget;

namespace kest {

// Browser window modes.
enum TBrowserMode {
  bmWebWindow = 0,   // the one shared web window (a new tab in it)
  bmCaption = 1,     // caption page
  bmResults = 2,     // results page
  bmHelp = 3,        // help pages
  bmFurtherWeb = 4,  // a further web window of its own
  bmCitation = 5     // the citation page
};

// The property by which a browser window tells its mode (an int of TBrowserMode).
constexpr const char* kBrowserModeProperty = "browserMode";

struct TBrowserWindowRequest {
  int Mode = bmWebWindow;
  QWidget* Owner = nullptr;
  std::string Url;         // opened when not empty
  std::string Html;        // loaded when not empty (and no address is given)
  std::string TabCaption;  // of the tab showing the page
  std::string Title;       // of the window; empty keeps the page's
  bool Browsing = false;   // the window's browsing flag (its own address bar in use)
  int Width = 0;           // a scaled size; 0 keeps the window's own
  int Height = 0;
};

// Makes (or, in mode 0, reuses) the window, shows it and loads the page; the window or nullptr.
using TBrowserWindowOpener = std::function<QWidget*(const TBrowserWindowRequest& request)>;
// Installs the opener (an empty one removes it); returns the previous one.
TBrowserWindowOpener SetBrowserWindowOpener(TBrowserWindowOpener opener);
bool HasBrowserWindowOpener();
// Without an opener shows "The browser window is not available in this build, so <what> cannot be shown."
// and returns nullptr.
QWidget* OpenBrowserWindow(const TBrowserWindowRequest& request, const std::string& what);

}  // namespace kest
