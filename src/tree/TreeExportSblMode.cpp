/*
 * Keeps one atomic flag, initially off, that threads can read and set concurrently.
 */
#include "tree/TreeExportSblMode.h"

#include <atomic>

namespace kest {

namespace {
std::atomic<bool> GTreeExportSblMode{false};
}

bool TreeExportSblMode() {
  return GTreeExportSblMode.load();
}
void SetTreeExportSblMode(bool on) {
  GTreeExportSblMode.store(on);
}

}  // namespace kest
