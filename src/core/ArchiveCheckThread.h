#pragma once
// A background check that unpacks one of the program's archives at start-up and reports success or a
// message when it ends.
#include <functional>
#include <string>
#include <thread>

namespace kest {

class TArchiveCheckThread {
 public:
  // Runs on the GUI thread once the check has ended, with copies of Success and Message.
  using TTerminateHandler = std::function<void(bool success, const std::string& message)>;

  TArchiveCheckThread() = default;
  // Waits for a running check.
  virtual ~TArchiveCheckThread();
  TArchiveCheckThread(const TArchiveCheckThread&) = delete;
  TArchiveCheckThread& operator=(const TArchiveCheckThread&) = delete;

  void Start();
  void WaitFor();
  // The check itself; Start runs it on the thread, tests may call it directly.
  virtual void Execute() = 0;

  bool Success = false;
  std::string Message;
  TTerminateHandler OnTerminate;

 protected:
  // Success from check; a failed check leaves failure followed by error (read after the check) as the
  // message, a raised one its own text.
  void RunCheck(const std::function<bool()>& check, const char* failure, const std::string& error);

 private:
  std::thread FThread;
};

}  // namespace kest
