/*
 * Turns the argument list into a request, and prepares and checks what one start of the program
 * passes to another. The socket path ties both starts together: the same user and major version
 * give the same name.
 */
#include "shell/CommandLine.h"

#include <unistd.h>

#include <filesystem>

#include "core/AtomicFile.h"
#include "core/PrivateFolder.h"
#include "core/VersionInfo.h"
#include "shell/SessionTest.h"

namespace kest {

namespace {
// The same in every installation, so that every start of the program finds the running one.
constexpr const char* kSingleInstanceId = "6f1c2b7a93d4";
constexpr std::size_t kMaxHandOverPath = 4096;
}  // namespace

TCommandLineRequest ParseCommandLine(const std::vector<std::string>& args) {
  TCommandLineRequest request;
  if (args.size() < 2) return request;
  if (args[1] == kVersionInfoArgument) {
    request.Kind = clVersionInfo;
    // Without a third argument the name stays empty, and WriteVersionInfo then returns false.
    if (args.size() >= 3) request.FileName = args[2];
    return request;
  }
  if (args[1] == kSessionTestArgument) {
    request.Kind = clNewSessionTests;
    return request;
  }
  request.Kind = clOpenFile;
  request.FileName = args[1];
  // For {program, "a.x", "session_test"} the request is clOpenFile with FileName "a.x" and this
  // flag true; any other third argument leaves it false.
  request.OldSessionTest = args.size() >= 3 && args[2] == kSessionTestArgument;
  return request;
}

bool WriteVersionInfo(const std::string& fileName) {
  if (fileName.empty()) return false;
  try {
    WriteFileAtomically(fileName, VersionReport());
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

bool IsHandOverFile(const std::string& path) {
  // System calls end a path at a NUL, so a text containing one would name a different file from
  // the one it spells.
  if (path.empty() || path.size() > kMaxHandOverPath || path.find('\0') != std::string::npos) return false;
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

std::vector<std::string> HandOverArguments(const std::vector<std::string>& args, const std::string& folder) {
  std::vector<std::string> out;
  for (const std::string& a : args) {
    const std::filesystem::path p(a);
    // With folder "/home/u", "a.x" becomes "/home/u/a.x", while "-v", "/tmp/a.x" and an empty text
    // stay unchanged.
    out.push_back(a.empty() || a[0] == '-' || p.is_absolute() ? a
                                                              : (std::filesystem::path(folder) / p).string());
  }
  return out;
}

std::string SingleInstanceSocketPath() {
  const std::string folder = PerUserFallbackFolder();
  if (folder.empty()) return {};
  return folder + "/Kest" + MajorVersionStr() + "-" + std::to_string(::getuid()) + "-" + kSingleInstanceId;
}

}  // namespace kest
