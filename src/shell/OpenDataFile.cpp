#include "shell/OpenDataFile.h"

#include <mutex>

#include "core/KestErrors.h"

namespace kest {

namespace {
std::mutex FOpenerMutex;
TDataFileOpener FOpener;
}  // namespace

TDataFileOpener SetDataFileOpener(TDataFileOpener opener) {
  std::lock_guard<std::mutex> lock(FOpenerMutex);
  std::swap(FOpener, opener);
  return opener;
}

bool HasDataFileOpener() {
  std::lock_guard<std::mutex> lock(FOpenerMutex);
  return static_cast<bool>(FOpener);
}

bool DoOpenDataFile(const std::string& fileName, bool showExplorer, const TDataFileInfoEvent& event) {
  TDataFileOpener opener;
  {
    std::lock_guard<std::mutex> lock(FOpenerMutex);
    opener = FOpener;
  }
  if (!opener) throw EKestError("Opening data files is not available in this build: " + fileName);
  return opener(fileName, showExplorer, event);
}

}  // namespace kest
