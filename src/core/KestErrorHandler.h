#pragma once
// The program-wide record of reported errors: the last help context and the messages since the last clear.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace kest {

class TKestErrorHandler {
 public:
  void AddMessage(const std::string& msg, int32_t helpContext);
  void Append(const std::string& msg);
  bool HasMessages() const;
  void Clear();
  int32_t LastHelpContext() const;
  std::vector<std::string> Messages() const;

 private:
  // Quiet reports come from worker threads too, so the record is guarded.
  mutable std::mutex FLock;
  int32_t FLastHelpContext = -1;
  std::vector<std::string> FMessages;
};

}  // namespace kest
