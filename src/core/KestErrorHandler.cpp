/*
 * Keeps messages in arrival order beside one help context, and every method holds the same lock,
 * so threads may report and read concurrently.
 */
#include "core/KestErrorHandler.h"

namespace kest {

void TKestErrorHandler::AddMessage(const std::string& msg, int32_t helpContext) {
  std::lock_guard<std::mutex> lock(FLock);
  FMessages.push_back(msg);
  FLastHelpContext = helpContext;
}

// Leaves the help context untouched, so LastHelpContext may belong to an earlier message.
void TKestErrorHandler::Append(const std::string& msg) {
  std::lock_guard<std::mutex> lock(FLock);
  FMessages.push_back(msg);
}

bool TKestErrorHandler::HasMessages() const {
  std::lock_guard<std::mutex> lock(FLock);
  return !FMessages.empty();
}

void TKestErrorHandler::Clear() {
  std::lock_guard<std::mutex> lock(FLock);
  FMessages.clear();
  FLastHelpContext = -1;
}

int32_t TKestErrorHandler::LastHelpContext() const {
  std::lock_guard<std::mutex> lock(FLock);
  return FLastHelpContext;
}

std::vector<std::string> TKestErrorHandler::Messages() const {
  std::lock_guard<std::mutex> lock(FLock);
  // The copy is made under the lock.
  return FMessages;
}

}  // namespace kest
