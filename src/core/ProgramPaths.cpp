/*
 * Finds external tools, names their work files and picks free file names. Tool lookup goes through
 * FindToolExecutable, which asks the environment setting first and PATH second, and accepts only
 * what IsExecutableFile lets through. Work file names are built on GetPrivateFilePath.
 * NextAvailableFileName and FindUnusedFileNumber put a "-" before the number,
 * NextAvailableFileSuffix does not. None of the three reserves a name, so it is known to be free
 * only at the moment of the check.
 */
#include "core/ProgramPaths.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "core/DataFileFormats.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/PrivateFolder.h"

namespace kest {

namespace fs = std::filesystem;

namespace {

bool IsExecutableFile(const std::string& path) {
  std::error_code ec;
  // Folders usually pass the X_OK test as well, so the regular-file test is what keeps them out.
  // With ec, a failing lookup counts as no file instead of throwing.
  return fs::is_regular_file(path, ec) && access(path.c_str(), X_OK) == 0;
}

std::string FindOnPath(const std::string& name) {
  if (name.find('/') != std::string::npos) return IsExecutableFile(name) ? name : std::string();
  const char* path = std::getenv("PATH");
  if (!path) return {};
  std::string dirs = path;
  std::size_t start = 0;
  // With "/a::/b" this tries /a, skips the empty entry and tries /b. The last entry has no ":"
  // after it, so end becomes the size and start then passes it, which ends the loop.
  while (start <= dirs.size()) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(start, end - start);
    if (!dir.empty()) {
      std::string candidate = IncludeTrailingPathDelimiter(dir) + name;
      if (IsExecutableFile(candidate)) return candidate;
    }
    start = end + 1;
  }
  return {};
}

std::string PidText() {
  return std::to_string(getpid());
}

void CheckFolderOf(const std::string& fileName) {
  std::string folder = ExtractFilePath(fileName);
  // A bare name such as "a.fas" has no folder part and is refused too.
  if (folder.empty() || !DirectoryExists(folder))
    throw EKestError("Invalid file path provided to NextAvailableFileName().  Filename provided was: " +
                     fileName);
}

std::string BaseName(const std::string& fileName) {
  std::string name = ExtractFileName(fileName);
  std::string ext = ExtractFileExt(fileName);
  return name.substr(0, name.size() - ext.size());
}

bool AnythingAt(const std::string& path) {
  std::error_code ec;
  // symlink_status does not follow links, so a link whose target is gone still counts as taken.
  return fs::exists(fs::symlink_status(path, ec));
}

}  // namespace

std::string FindToolExecutable(const std::string& settingName, const std::vector<std::string>& names) {
  // A non-empty setting is decisive: when it leads to no executable the result is empty and names
  // is not tried.
  if (const char* v = std::getenv(settingName.c_str()); v && *v) return FindOnPath(v);
  for (const std::string& name : names) {
    std::string found = FindOnPath(name);
    if (!found.empty()) return found;
  }
  return {};
}

std::string GetMuscleExePath() {
  return FindToolExecutable("KEST_MUSCLE_PATH", {"muscle"});
}
std::string GetNnlsExePath() {
  return FindToolExecutable("KEST_NNLS_PATH", {"nnls"});
}

std::string GetExePrivateFolder() {
  // The closing "/" asks for the folder itself, which may come back uncreated, hence the next
  // step.
  std::string folder = GetPrivateFilePath("Private/");
  ForceDirectories(folder);
  return folder;
}

std::string GetDocumentsFolder() {
  const char* home = std::getenv("HOME");
  std::string folder = (home && *home ? IncludeTrailingPathDelimiter(home) : std::string("/")) + "Documents/";
  ForceDirectories(folder);
  return folder;
}

std::string DialogInitialDir(const std::string& folder) {
  return folder;
}

std::string MuscleInputFileName() {
  return GetPrivateFilePath("Private/MUSCLE/SelectedDataFromKest" + PidText() + ".fas");
}
std::string MuscleResultFileName() {
  return GetPrivateFilePath("Private/MUSCLE/MuscleResultForSelectedData" + PidText() + ".fas");
}
std::string MuscleLogFileName() {
  return GetPrivateFilePath("Private/MUSCLE/MuscleRunLog" + PidText() + ".log");
}
std::string IQTreeResultBasePath() {
  return GetPrivateFilePath("Private/IQTREE/IQTree-2-result");
}

bool IsFastaFileName(const std::string& fileName) {
  return DataFileFormatOfFile(fileName) == dffFasta;
}

std::string NextAvailableFileName(const std::string& fileName) {
  CheckFolderOf(fileName);
  const std::string folder = ExtractFilePath(fileName), base = BaseName(fileName),
                    ext = ExtractFileExt(fileName);
  std::string candidate = fileName;
  // With "/d/a.fas" taken this tries "/d/a-0.fas", then "/d/a-1.fas".
  for (long i = 0; AnythingAt(candidate); ++i) candidate = folder + base + "-" + std::to_string(i) + ext;
  return candidate;
}

std::string NextAvailableFileSuffix(const std::string& fileName) {
  CheckFolderOf(fileName);
  if (!FileExists(fileName)) return {};
  const std::string folder = ExtractFilePath(fileName), base = BaseName(fileName),
                    ext = ExtractFileExt(fileName);
  // The number follows the base directly: with a.fas and a0.fas present the result is "1".
  long i = 0;
  while (FileExists(folder + base + std::to_string(i) + ext)) ++i;
  return std::to_string(i);
}

int FindUnusedFileNumber(const std::string& folder, const std::vector<std::string>& fileNames) {
  if (fileNames.empty()) return -1;
  const std::string dir = IncludeTrailingPathDelimiter(folder);
  // One number must suit the whole list. With a.txt and b-0.txt present, the list a.txt, b.txt
  // fails at -1 (the bare names) and at 0, and gives 1.
  auto anyExists = [&](int i) {
    for (const std::string& name : fileNames) {
      std::string candidate = name;
      if (i >= 0) {
        std::string ext = ExtractFileExt(name);
        candidate = name.substr(0, name.size() - ext.size()) + "-" + std::to_string(i) + ext;
      }
      if (FileExists(dir + candidate)) return true;
    }
    return false;
  };
  for (int i = -1; i <= 1001; ++i)
    if (!anyExists(i)) return i;
  throw EKestError("No unused file name found in " + folder + ": the numbers up to 1001 are all taken");
}

}  // namespace kest
