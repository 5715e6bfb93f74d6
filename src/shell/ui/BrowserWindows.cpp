#include "shell/ui/BrowserWindows.h"

#include <utility>

#include "core/UIServices.h"

namespace kest {

namespace {

TBrowserWindowOpener& Opener() {
  static TBrowserWindowOpener opener;
  return opener;
}

}  // namespace

TBrowserWindowOpener SetBrowserWindowOpener(TBrowserWindowOpener opener) {
  return std::exchange(Opener(), std::move(opener));
}

bool HasBrowserWindowOpener() {
  return static_cast<bool>(Opener());
}

QWidget* OpenBrowserWindow(const TBrowserWindowRequest& request, const std::string& what) {
  if (!Opener()) {
    UI().ShowMessage("The browser window is not available in this build, so " + what + " cannot be shown.");
    return nullptr;
  }
  return Opener()(request);
}

}  // namespace kest
