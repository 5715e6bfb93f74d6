/*
 * Keeps one folder string under a mutex and completes it on reading, outside the lock.
 */
#include "shell/RememberedFolder.h"

#include <filesystem>
#include <mutex>

namespace kest {

namespace {
std::mutex gFolderLock;
std::string gFolder;
}  // namespace

std::string RememberedFolder() {
  std::string folder;
  {
    const std::lock_guard<std::mutex> lock(gFolderLock);
    folder = gFolder;
  }
  if (folder.empty()) {
    // The error_code form reports failure by an empty path instead of throwing; the name then
    // stays empty and gets no slash.
    std::error_code ec;
    folder = std::filesystem::current_path(ec).string();
  }
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

void SetRememberedFolder(const std::string& folder) {
  const std::lock_guard<std::mutex> lock(gFolderLock);
  gFolder = folder;
}

}  // namespace kest
