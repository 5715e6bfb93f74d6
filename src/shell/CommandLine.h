#pragma once
// What the program's command line asks for, the version-information file, and what the running instance
// accepts from a second start.
#include <string>
#include <vector>

namespace kest {

constexpr const char* kVersionInfoArgument = "get_version_info";

enum TCommandLineKind {
  clNone,             // no arguments
  clVersionInfo,      // "get_version_info" FILE: write the version information and end
  clNewSessionTests,  // "session_test": the three new-session self-tests
  clOpenFile          // a file to open by its extension, with "session_test" after it: its self-test
};

struct TCommandLineRequest {
  TCommandLineKind Kind = clNone;
  std::string FileName;
  bool OldSessionTest = false;
};

// args[0] is the program.
TCommandLineRequest ParseCommandLine(const std::vector<std::string>& args);

// Writes the version report to the file; false when it cannot be written (or no file is named).
bool WriteVersionInfo(const std::string& fileName);

// The only thing a second start may hand over: the path of an existing regular file (after following
// links); folders, devices, pipes, sockets, missing files and empty or over-long texts are refused.
bool IsHandOverFile(const std::string& path);
// The arguments as the running program must read them: a relative path made absolute against the folder
// the second start was made in (the running program has a folder of its own); options stay as they are.
std::vector<std::string> HandOverArguments(const std::vector<std::string>& args, const std::string& folder);

// The single-instance socket: in the user's private runtime folder, named after the program, the user and
// the program's fixed identifier. Empty when no private folder can be had.
std::string SingleInstanceSocketPath();

}  // namespace kest
