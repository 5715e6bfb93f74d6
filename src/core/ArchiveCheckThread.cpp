/*
 * Runs a derived class's check on its own thread, then posts the outcome to the GUI thread through
 * OnTerminate, which has to be set before Start.
 */
#include "core/ArchiveCheckThread.h"

#include <exception>

#include "core/UIServices.h"

namespace kest {

TArchiveCheckThread::~TArchiveCheckThread() {
  WaitFor();
}

void TArchiveCheckThread::Start() {
  if (FThread.joinable()) return;
  FThread = std::thread([this] {
    Execute();
    if (OnTerminate) {
      // Copies are taken so that the posted call reads nothing of this object.
      TTerminateHandler handler = OnTerminate;
      bool success = Success;
      std::string message = Message;
      UI().RunOnGuiThread([handler, success, message] { handler(success, message); }, false);
    }
  });
}

void TArchiveCheckThread::RunCheck(const std::function<bool()>& check, const char* failure,
                                   const std::string& error) {
  Success = false;
  try {
    if (check())
      Success = true;
    else
      Message = failure + error;
  } catch (const std::exception& e) {
    Message = e.what();
  }
}

void TArchiveCheckThread::WaitFor() {
  // A thread cannot join itself, so a call from within the check returns at once.
  if (FThread.joinable() && FThread.get_id() != std::this_thread::get_id()) FThread.join();
}

}  // namespace kest
