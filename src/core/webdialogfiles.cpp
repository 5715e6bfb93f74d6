#include "core/webdialogfiles.h"

#include "core/PascalRtl.h"
#include "core/PrivateFolder.h"

namespace kest {

TWebDialogFilesManager::TWebDialogFilesManager() : FUnzipper(std::make_unique<TZipReader>()) {}

std::string TWebDialogFilesManager::GetWebDialogsArchiveFile() {
  if (!ArchiveFile.empty()) return ArchiveFile;
  try {
    return GetPrivateFile(kWebDialogsArchiveFile, true);
  } catch (const std::exception&) {
    return GetPrivateFilePath(kWebDialogsArchiveFile);
  }
}

std::string TWebDialogFilesManager::GetSentinelFile() {
  return GetPrivateFilePath(kWebDialogsSentinelFile);
}

bool TWebDialogFilesManager::CheckWebDialogFiles() {
  const std::string sentinel = GetSentinelFile();
  if (FileExists(sentinel)) return true;
  const std::string archive = GetWebDialogsArchiveFile();
  if (!FileExists(archive)) {
    LastError = "missing web dialogs files archive: " + archive;
    return false;
  }
  FUnzipper->Open(archive);
  FUnzipper->Extract(ExtractFilePath(sentinel));
  FUnzipper->Close();
  if (FileExists(sentinel)) return true;
  LastError = "failed to extract web dialog files archive: " + sentinel;
  return false;
}

TWebDialogFilesThread::TWebDialogFilesThread() : FManager(std::make_unique<TWebDialogFilesManager>()) {}

TWebDialogFilesThread::~TWebDialogFilesThread() {
  WaitFor();
}

void TWebDialogFilesThread::Execute() {
  Success = false;
  try {
    if (FManager->CheckWebDialogFiles())
      Success = true;
    else
      Message = "An error occurred when extracting the Kest web dialog files: " + FManager->LastError;
  } catch (const std::exception& e) {
    Message = e.what();
  }
}

}  // namespace kest
