/*
 * Keeps one pair of callbacks and forwards requests to it: a set Open alone makes the options
 * window count as installed, while a missing Hide just makes hiding do nothing.
 */
#include "shell/OptionsPageOpener.h"

#include "core/KestErrors.h"

namespace kest {

namespace {
TOptionsPageOpener gOpener;
}

TOptionsPageOpener RegisterOptionsPageOpener(TOptionsPageOpener opener) {
  TOptionsPageOpener old = std::move(gOpener);
  gOpener = std::move(opener);
  return old;
}

bool HasOptionsPageOpener() {
  return static_cast<bool>(gOpener.Open);
}

void OpenOptionsPage(const TOptionsPageRequest& request) {
  if (!gOpener.Open) throw EKestError("The options window is not available in this build.");
  gOpener.Open(request);
}

void HideOptionsPage() {
  if (gOpener.Hide) gOpener.Hide();
}

}  // namespace kest
