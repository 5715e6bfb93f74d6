/*
 * Finds or creates the per-user folders for settings, data and temporary files, and fills in
 * missing program files from built-in resources. A relative name is normalised, then tried under
 * the configuration folder and, when its folder cannot be made there, under a fallback that must
 * belong to this user alone. The temporary folder builds on the same lookup; it is reused while it
 * exists, guarded by a mutex, and removed at normal exit.
 */
#include "core/PrivateFolder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "core/AtomicFile.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/ProgramResources.h"
#include "core/VersionInfo.h"

namespace kest {

namespace fs = std::filesystem;

namespace {

// Unset, empty and relative values all count as absent, so a result never depends on the current
// directory.
std::string EnvAbsolute(const char* name) {
  const char* v = std::getenv(name);
  if (!v || !*v || v[0] != '/') return {};
  return ExcludeTrailingPathDelimiter(v);
}

// HOME wins over the account database; empty when neither gives an absolute path.
std::string HomeFolder() {
  std::string home = EnvAbsolute("HOME");
  if (!home.empty()) return home;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/')
    return ExcludeTrailingPathDelimiter(pw->pw_dir);
  return {};
}

std::string XdgFolder(const char* variable, const char* belowHome) {
  std::string v = EnvAbsolute(variable);
  if (!v.empty()) return v;
  std::string home = HomeFolder();
  return home.empty() ? std::string() : home + "/" + belowHome;
}

// "\" becomes "/", and the leading folder "private" is spelled "Private". Names that could leave the
// program folder are refused.
std::string NormalizeRelativeName(const std::string& relativeName) {
  std::string rel = relativeName;
  for (char& c : rel)
    if (c == '\\') c = '/';
  if (rel.empty() || rel[0] == '/' || (rel.size() >= 2 && rel[1] == ':'))
    throw EKestError("Invalid program file name: " + relativeName);
  // Walks the parts between slashes. The <= lets a trailing slash yield one last empty part, which
  // passes.
  std::size_t start = 0;
  bool first = true;
  while (start <= rel.size()) {
    std::size_t end = rel.find('/', start);
    if (end == std::string::npos) end = rel.size();
    std::string part = rel.substr(start, end - start);
    if (part == "..") throw EKestError("Invalid program file name: " + relativeName);
    // Both spellings have seven characters, so end stays valid after the replacement:
    // "private\temp\a.txt" becomes "Private/temp/a.txt". Only the first part is treated this way.
    if (first && SameText(part, "private")) rel.replace(start, part.size(), "Private");
    first = false;
    start = end + 1;
  }
  return rel;
}

// A folder that only this user may enter: created with mode 0700, or an existing one that passes the same
// test without following a symbolic link.
bool EnsurePrivateFolder(const std::string& path) {
  // EEXIST is not yet success: the existing entry must still pass the checks below.
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return false;
  // Any permission bit for group or others refuses the folder: mode 0750 leaves 050 under the mask
  // 077.
  return S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0;
}

// FullPath when its folder can be had: the file is extracted when missing (and asked for).
bool PlaceFile(const std::string& rel, const std::string& fullPath, bool extract) {
  if (!ForceDirectories(ExtractFilePath(fullPath))) return false;
  // A file already there is left untouched. True promises only the folder; with extract false the
  // file itself may still be absent.
  if (!FileExists(fullPath)) ExtractResourceToFile(rel, fullPath, extract);
  return true;
}

}  // namespace

std::string ProgramConfigFolder() {
  std::string config = XdgFolder("XDG_CONFIG_HOME", ".config");
  if (config.empty()) return {};
  return config + "/Kest" + MajorVersionStr() + "/" + PerBuildFolderName();
}

// Prefers the runtime folder, provided it is a real directory owned by this user, and otherwise
// takes a folder under TMPDIR or /tmp. The user id in that name keeps users of a shared folder
// apart. Empty when neither passes.
std::string PerUserFallbackFolder() {
  std::string runtime = EnvAbsolute("XDG_RUNTIME_DIR");
  if (!runtime.empty()) {
    struct stat st {};
    if (lstat(runtime.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid()) {
      std::string candidate = runtime + "/kest";
      if (EnsurePrivateFolder(candidate)) return candidate;
    }
  }
  std::string tmp = EnvAbsolute("TMPDIR");
  if (tmp.empty()) tmp = "/tmp";
  std::string candidate = tmp + "/kest-" + std::to_string(getuid());
  return EnsurePrivateFolder(candidate) ? candidate : std::string();
}

// The result ends in a slash, or is empty on failure; exceptions are turned into empty too, so
// callers test the text.
std::string GetPrivateDir() {
  try {
    std::string data = XdgFolder("XDG_DATA_HOME", ".local/share");
    if (!data.empty()) {
      std::string candidate = data + "/Kest_Global/";
      if (ForceDirectories(candidate)) return candidate;
    }
    std::string fallback = PerUserFallbackFolder();
    return fallback.empty() ? std::string() : fallback + "/";
  } catch (...) {
    return {};
  }
}

std::string GetPrivateFile(const std::string& relativeName, bool extractWhenMissing) {
  const std::string rel = NormalizeRelativeName(relativeName);
  const std::string fileName = ExtractFileName(rel);
  const std::string programFolder = ProgramConfigFolder();
  if (!programFolder.empty()) {
    const std::string fullPath = programFolder + rel;
    // A name ending in a slash asks for a folder: its path is returned without creating anything,
    // and the caller makes it.
    if (fileName.empty()) return fullPath;
    // Only a folder that cannot be made leads on to the fallback. An exception from the
    // extraction, such as a missing resource, goes straight to the caller.
    if (PlaceFile(rel, fullPath, extractWhenMissing)) return fullPath;
  }
  const std::string fallback = PerUserFallbackFolder();
  if (!fallback.empty()) {
    const std::string tempPath = fallback + "/" + rel;
    if (fileName.empty()) return tempPath;
    if (PlaceFile(rel, tempPath, extractWhenMissing)) return tempPath;
  }
  throw EKestError("Unable to extract necessary file " + relativeName +
                   " from RES file, creation of %appdata% folders, and temp folders failed");
}

std::string GetPrivateFilePath(const std::string& relativeName) {
  return GetPrivateFile(relativeName, false);
}

std::string FetchPrivateFile(const std::string& relativeName, bool extractWhenMissing) {
  return GetPrivateFile(relativeName, extractWhenMissing);
}

namespace {
std::mutex& TempMutex() {
  static std::mutex m;
  return m;
}
std::string& TempFolderOfProcess() {
  static std::string folder;
  return folder;
}
}  // namespace

std::string GetTempDirectory() {
  std::lock_guard<std::mutex> lock(TempMutex());
  std::string& folder = TempFolderOfProcess();
  // A folder deleted while the program runs is replaced by a new one.
  if (!folder.empty() && DirectoryExists(folder)) return folder;
  std::string parent = GetPrivateFilePath("Private/temp/");
  if (!ForceDirectories(parent)) {
    std::string fallback = PerUserFallbackFolder();
    if (fallback.empty()) return {};
    parent = fallback + "/";
  }
  std::string templ = parent + "run-XXXXXX";
  // mkdtemp replaces the X characters in place, so templ afterwards names the folder just created,
  // which is unique to this run.
  if (!mkdtemp(templ.data())) return {};
  static bool cleanupRegistered = false;
  if (!cleanupRegistered) {
    cleanupRegistered = true;
    // The folder string was constructed by the call above, before this registration, so at exit
    // the handler runs before the string is destroyed. It reads the path then, and thus removes
    // the folder recorded last.
    std::atexit([] {
      std::error_code ec;
      if (!TempFolderOfProcess().empty()) fs::remove_all(TempFolderOfProcess(), ec);
    });
  }
  folder = templ + "/";
  return folder;
}

// The name ends at the first dot but the type starts after the last one: "Private/a.b.txt" gives
// name "a" and type "TXT", and the middle part is dropped.
std::string ResourceNameOf(const std::string& relativeName) {
  std::string name = ExtractFileName(relativeName);
  std::size_t dot = name.find('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string ResourceTypeOf(const std::string& relativeName) {
  std::string name = ExtractFileName(relativeName);
  std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : UpperCase(name.substr(dot + 1));
}

// Does nothing when extract is false; otherwise a resource that cannot be found raises EKestError
// before the target is touched.
void ExtractResourceToFile(const std::string& relativeName, const std::string& target, bool extract) {
  if (!extract) return;
  const TProgramResource* res =
      FindProgramResource(ResourceNameOf(relativeName), ResourceTypeOf(relativeName));
  if (!res) throw EKestError("A needed application resource is missing (" + relativeName + ")");
  WriteFileAtomically(target, res->Bytes);
}

}  // namespace kest
