#pragma once
// The session self-test switches and its log: a start with "session_test" opens, saves and reopens session
// files and writes one line per test into "session_test.log" in the private folder.
#include <functional>
#include <string>
#include <vector>

namespace kest {

constexpr const char* kSessionTestArgument = "session_test";
constexpr const char* kSessionTestLogFile = "Private/session_test.log";

// Prompts that would block are skipped while a self-test runs.
bool SessionTestMode();
void SetSessionTestMode(bool on);
// The self-test of one session file given on the command line.
bool OldSessionTestMode();
void SetOldSessionTestMode(bool on);
// The main window counts the session tests that have ended; openers that take part tell it here (nothing
// when no window listens).
void SetSessionTestDoneHandler(std::function<void()> handler);
void NotifySessionTestDone();

// "session_test" as the first of at least two arguments or the second of at least three (the program's name
// counts as argument 0).
bool IsSessionTestCommandLine(const std::vector<std::string>& args);

// The log's full path in the private folder.
std::string SessionTestLogPath();
// Appends the line (the file is created when missing); returns false when it cannot be written.
bool AppendSessionTestLog(const std::string& line);
// The current time as the log writes it: "YYYY/MM/DD - hh:nn:ss".
std::string SessionTestTimeStamp();
// "%s : Successful test for old session file: %s" or "%s : FAILED test for old session file: %s".
std::string OldSessionTestLine(const std::string& timeStamp, const std::string& fileName, bool passed);
// "%s : FAILED session test for file %s: %s".
std::string SessionTestFailureLine(const std::string& timeStamp, const std::string& fileName,
                                   const std::string& message);

}  // namespace kest
