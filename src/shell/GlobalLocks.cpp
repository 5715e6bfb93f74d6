/*
 * Hands out one function-local mutex per resource, created at the first call, so locking works
 * even during static initialisation.
 */
#include "shell/GlobalLocks.h"

namespace kest {

std::mutex& AnalysisSettingsLock() {
  static std::mutex m;
  return m;
}
std::mutex& RecoveryFileLock() {
  static std::mutex m;
  return m;
}
std::mutex& ConsentFlagLock() {
  static std::mutex m;
  return m;
}
std::mutex& TreeDisplayJsonLock() {
  static std::mutex m;
  return m;
}
std::mutex& SessionTestLock() {
  static std::mutex m;
  return m;
}

}  // namespace kest
