/*
 * Keeps the web dialog files unpacked beside the sentinel file and in step with their archive. The
 * archive's MD5 is compared with a stamp left by an earlier extraction: if they differ, everything
 * is extracted, otherwise only entries that are missing. Whether the sentinel exists afterwards
 * decides the result, and LastError tells why a check returned false. The thread class runs this
 * check in its Execute.
 */
#include "core/WebDialogFiles.h"

#include "core/AtomicFile.h"
#include "core/FileBytes.h"
#include "core/Md5.h"
#include "core/PascalRtl.h"
#include "core/PrivateFolder.h"
#include "core/ProgramResources.h"

namespace kest {

TWebDialogFilesManager::TWebDialogFilesManager() : FUnzipper(std::make_unique<TZipReader>()) {}

namespace {

std::string FileText(const std::string& path) {
  try {
    return std::string(TFileBytes(path).View());
  } catch (const std::exception&) {
    // A file that cannot be read counts as empty, so a missing stamp matches no archive and leads
    // to a full extraction.
    return {};
  }
}

}  // namespace

std::string TWebDialogFilesManager::GetWebDialogsArchiveFile() {
  // A path set by the caller is used as it is, without comparing it with the carried resource.
  if (!ArchiveFile.empty()) return ArchiveFile;
  try {
    const std::string path = GetPrivateFile(kWebDialogsArchiveFile, true);
    // A copy left by an older version is never replaced by GetPrivateFile.
    const TProgramResource* carried =
        FindProgramResource(ResourceNameOf(kWebDialogsArchiveFile), ResourceTypeOf(kWebDialogsArchiveFile));
    if (carried && FileText(path) != carried->Bytes) WriteFileAtomically(path, carried->Bytes);
    return path;
  } catch (const std::exception&) {
    // Only the path, with no promise of a file there; CheckWebDialogFiles tests that itself.
    return GetPrivateFilePath(kWebDialogsArchiveFile);
  }
}

std::string TWebDialogFilesManager::GetSentinelFile() {
  return GetPrivateFilePath(kWebDialogsSentinelFile);
}

bool TWebDialogFilesManager::CheckWebDialogFiles() {
  const std::string sentinel = GetSentinelFile();
  const std::string archive = GetWebDialogsArchiveFile();
  if (!FileExists(archive)) {
    // Files unpacked earlier are enough when there is no archive.
    if (FileExists(sentinel)) return true;
    LastError = "missing web dialogs files archive: " + archive;
    return false;
  }
  const std::string folder = ExtractFilePath(sentinel);
  const std::string stampFile = GetPrivateFilePath(kWebDialogsStampFile);
  const std::string stamp = Md5Hex(TFileBytes(archive).View());
  const bool sameArchive = FileText(stampFile) == stamp;
  FUnzipper->Open(archive);
  std::vector<std::string> missing;
  for (const std::string& name : FUnzipper->EntryNames())
    if (!name.empty() && name.back() != '/' && !FileExists(folder + name)) missing.push_back(name);
  if (!sameArchive)
    FUnzipper->Extract(folder);
  else if (!missing.empty())
    FUnzipper->Extract(folder, missing);
  FUnzipper->Close();
  // Written last: if the extraction throws, the old stamp stays and the next check extracts
  // everything again.
  if (!sameArchive && FileExists(sentinel)) WriteFileAtomically(stampFile, stamp);
  if (FileExists(sentinel)) return true;
  LastError = "failed to extract web dialog files archive: " + sentinel;
  return false;
}

TWebDialogFilesThread::TWebDialogFilesThread() : FManager(std::make_unique<TWebDialogFilesManager>()) {}

TWebDialogFilesThread::~TWebDialogFilesThread() {
  // The check uses FManager, so it must end before the members are destroyed.
  WaitFor();
}

void TWebDialogFilesThread::Execute() {
  RunCheck([this] { return FManager->CheckWebDialogFiles(); },
           "An error occurred when extracting the Kest web dialog files: ", FManager->LastError);
}

}  // namespace kest
