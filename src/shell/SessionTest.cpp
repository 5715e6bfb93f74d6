/*
 * Holds the self-test switches, the end-of-test callback and the text of the log lines. The
 * switches are independent atomics; the command-line check only reports a match and sets neither.
 * The line builders return text without a line break, which AppendSessionTestLog adds.
 */
#include "shell/SessionTest.h"

#include <atomic>
#include <fstream>

#include "core/DateTime.h"
#include "core/PrivateFolder.h"

namespace kest {

namespace {
std::atomic<bool> FSessionTestMode{false};
std::atomic<bool> FOldSessionTestMode{false};
}  // namespace

namespace {
std::function<void()>& SessionTestDoneHandler() {
  static std::function<void()> handler;
  return handler;
}
}  // namespace

void SetSessionTestDoneHandler(std::function<void()> handler) {
  SessionTestDoneHandler() = std::move(handler);
}

void NotifySessionTestDone() {
  // Calling an empty std::function would throw, so the handler is tested first.
  if (SessionTestDoneHandler()) SessionTestDoneHandler()();
}

bool SessionTestMode() {
  return FSessionTestMode.load();
}
void SetSessionTestMode(bool on) {
  FSessionTestMode.store(on);
}
bool OldSessionTestMode() {
  return FOldSessionTestMode.load();
}
void SetOldSessionTestMode(bool on) {
  FOldSessionTestMode.store(on);
}

// {"kest", "a.x", "session_test"} matches by index 2; the word at index 3 or later, or as the
// program's name at index 0, does not count.
bool IsSessionTestCommandLine(const std::vector<std::string>& args) {
  return (args.size() >= 2 && args[1] == kSessionTestArgument) ||
         (args.size() >= 3 && args[2] == kSessionTestArgument);
}

std::string SessionTestLogPath() {
  return GetPrivateFilePath(kSessionTestLogFile);
}

bool AppendSessionTestLog(const std::string& line) {
  // Append mode keeps earlier lines; a failed open leaves the stream in a failed state, so the
  // write does nothing and false is returned.
  std::ofstream out(SessionTestLogPath(), std::ios::binary | std::ios::app);
  out << line << "\n";
  return static_cast<bool>(out);
}

std::string SessionTestTimeStamp() {
  return FormatDateTime("yyyy/mm/dd - hh:nn:ss", Now());
}

std::string OldSessionTestLine(const std::string& timeStamp, const std::string& fileName, bool passed) {
  return timeStamp +
         (passed ? " : Successful test for old session file: " : " : FAILED test for old session file: ") +
         fileName;
}

std::string SessionTestFailureLine(const std::string& timeStamp, const std::string& fileName,
                                   const std::string& message) {
  return timeStamp + " : FAILED session test for file " + fileName + ": " + message;
}

}  // namespace kest
