#pragma once
// The HTML option pages: the web-dialog archive is unpacked into the private folder. A stamp of the archive
// kept beside the pages tells whether they came from this archive; when it does, only missing pages are
// written again, else every page of the archive is, and other files in the folder are left as they are.
#include <memory>
#include <string>

#include "core/ArchiveCheckThread.h"
#include "core/ZipArchive.h"

namespace kest {

constexpr const char* kWebDialogsArchiveFile = "Private/OptionsDialogs/kest_web_dialogs.zip";
constexpr const char* kWebDialogsSentinelFile = "Private/OptionsDialogs/kest_web_dialogs/seqdata_export.html";
// The folder of the pages, below the private folder.
constexpr const char* kWebDialogsFolder = "Private/OptionsDialogs/kest_web_dialogs/";
// The stamp of the archive the pages were last unpacked from, in the pages' folder.
constexpr const char* kWebDialogsStampFile = "Private/OptionsDialogs/kest_web_dialogs/.pages_stamp";

class TWebDialogFilesManager {
 public:
  TWebDialogFilesManager();
  // Brings the pages up to the archive and tells whether the sentinel page now exists.
  bool CheckWebDialogFiles();
  // ArchiveFile when set; else the archive the program carries, written to the private folder (again when
  // the copy there differs from it).
  std::string GetWebDialogsArchiveFile();
  std::string GetSentinelFile();

  std::string ArchiveFile;
  std::string LastError;
  TZipReader& Unzipper() { return *FUnzipper; }

 private:
  std::unique_ptr<TZipReader> FUnzipper;
};

class TWebDialogFilesThread : public TArchiveCheckThread {
 public:
  TWebDialogFilesThread();
  ~TWebDialogFilesThread() override;
  void Execute() override;
  TWebDialogFilesManager& Manager() { return *FManager; }

 private:
  std::unique_ptr<TWebDialogFilesManager> FManager;
};

}  // namespace kest
