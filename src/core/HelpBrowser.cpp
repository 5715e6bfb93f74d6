/*
 * Keeps one process-wide opener behind a mutex and hands file paths to it.
 */
#include "core/HelpBrowser.h"

#include <mutex>

namespace kest {

namespace {
std::mutex& OpenerMutex() {
  static std::mutex m;
  return m;
}
THelpBrowserOpener& Opener() {
  static THelpBrowserOpener opener;
  return opener;
}
}  // namespace

THelpBrowserOpener SetHelpBrowserOpener(THelpBrowserOpener opener) {
  std::lock_guard<std::mutex> lock(OpenerMutex());
  std::swap(Opener(), opener);
  return opener;
}

bool OpenHelpBrowser(const std::string& filePath) {
  THelpBrowserOpener opener;
  {
    std::lock_guard<std::mutex> lock(OpenerMutex());
    // Copied so that the call runs outside the lock; an opener that calls SetHelpBrowserOpener
    // would otherwise deadlock.
    opener = Opener();
  }
  if (!opener) return false;
  opener(filePath);
  return true;
}

}  // namespace kest
