#pragma once
// Where the program keeps its per-user files, and the writing of a missing program file from the resources
// the executable carries. No state: every call works the paths out anew.
//
// Relative names begin with the folder Private ("Private/Ini/Settings.ini"); "\" and "/" both separate
// folders and "private" is the same folder as "Private". A name that ends in a separator names a folder.
#include <string>

namespace kest {

// The global folder for what outlives an upgrade: $XDG_DATA_HOME/Kest_Global/, else the per-user fallback
// folder; always ends in "/". Empty when both fail.
std::string GetPrivateDir();

// The full path of a program file in the per-build program folder; its folder is created, and with
// extractWhenMissing a missing file is written from the resource of the same name and type. An existing file
// is never overwritten. A name ending in a separator gives the folder (with its "/"), created or not.
std::string GetPrivateFile(const std::string& relativeName, bool extractWhenMissing);
// GetPrivateFile without extraction: for files the program writes itself.
std::string GetPrivateFilePath(const std::string& relativeName);
std::string FetchPrivateFile(const std::string& relativeName, bool extractWhenMissing);

// A temporary folder of this process alone (mode 0700, below Private/temp), ending in "/"; removed at exit.
std::string GetTempDirectory();

// The per-build program folder: $XDG_CONFIG_HOME/Kest12/ + the per-build folder name; ends in "/".
std::string ProgramConfigFolder();
// The folder used when the per-user locations cannot be written: $XDG_RUNTIME_DIR/kest, else
// $TMPDIR/kest-<uid>, created with mode 0700 and refused when another user owns it or others may enter it.
// No trailing "/"; empty when it cannot be had.
std::string PerUserFallbackFolder();

// The resource that serves a file: its file name up to the first dot, and its last extension in upper case.
std::string ResourceNameOf(const std::string& relativeName);
std::string ResourceTypeOf(const std::string& relativeName);
// With the flag set, writes the bytes of the resource that serves relativeName to target (created or
// replaced). Raises "A needed application resource is missing (...)" when none is registered.
void ExtractResourceToFile(const std::string& relativeName, const std::string& target, bool extract);
inline void ExtractResourceFile(const std::string& relativeName, const std::string& target, bool extract) {
  ExtractResourceToFile(relativeName, target, extract);
}

}  // namespace kest
