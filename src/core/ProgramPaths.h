#pragma once
// Small path services shared by many windows: the external tools and their work files, the filters of the
// open dialogs, and free file names next to existing files.
#include <string>
#include <vector>

namespace kest {

// An executable named by the environment variable settingName (a path, or a name looked up on PATH), else
// the first of the names found on PATH; empty when none is found.
std::string FindToolExecutable(const std::string& settingName, const std::vector<std::string>& names);
// MUSCLE: setting KEST_MUSCLE_PATH, else "muscle" on PATH.
std::string GetMuscleExePath();
// The non-negative least-squares solver: setting KEST_NNLS_PATH, else "nnls" on PATH.
std::string GetNnlsExePath();
// The per-user Private folder of the program (created), ending in "/".
std::string GetExePrivateFolder();
// ~/Documents/ (created when missing), ending in "/".
std::string GetDocumentsFolder();
// Every open and save dialog passes its initial folder through here.
std::string DialogInitialDir(const std::string& folder);

// Work files of the external tools in the per-build program folder; the process id keeps two running
// instances apart.
std::string MuscleInputFileName();
std::string MuscleResultFileName();
std::string MuscleLogFileName();
std::string IQTreeResultBasePath();

// True when the extension names FASTA in the one extension table (whole extension, case ignored).
bool IsFastaFileName(const std::string& fileName);
// The name itself when nothing exists there, else folder + base + "-" + i + extension for the first free i.
// Raises "Invalid file path provided to NextAvailableFileName()..." when the folder does not exist.
std::string NextAvailableFileName(const std::string& fileName);
// The i for which base + i + extension is no file, as text; empty when the name itself is free.
std::string NextAvailableFileSuffix(const std::string& fileName);
// -1 when none of the names exists in the folder (or the list is empty); else the smallest i up to 1001 for
// which none of the names numbered base + "-" + i + extension exists. Raises EKestError when all are taken.
int FindUnusedFileNumber(const std::string& folder, const std::vector<std::string>& fileNames);

}  // namespace kest
