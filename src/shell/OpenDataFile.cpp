/*
 * Forwards each open request to the one installed opener, working on a local copy, so that
 * installing another during the read leaves the running one intact until it returns.
 */
#include "shell/OpenDataFile.h"

#include "core/KestErrors.h"
#include "shell/HookSlot.h"

namespace kest {

namespace {
THookSlot<TDataFileOpener> FOpener;
}  // namespace

TDataFileOpener SetDataFileOpener(TDataFileOpener opener) {
  return FOpener.Set(std::move(opener));
}

bool HasDataFileOpener() {
  return static_cast<bool>(FOpener.Get());
}

bool DoOpenDataFile(const std::string& fileName, bool showExplorer, const TDataFileInfoEvent& event) {
  const TDataFileOpener opener = FOpener.Get();
  if (!opener) throw EKestError("Opening data files is not available in this build: " + fileName);
  return opener(fileName, showExplorer, event);
}

}  // namespace kest
