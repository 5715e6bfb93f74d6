#pragma once
// The HTML option pages: the web-dialog archive is unpacked whole into the private folder unless its
// sentinel page shows it was unpacked before.
#include <memory>
#include <string>

#include "core/ArchiveCheckThread.h"
#include "core/ZipArchive.h"

namespace kest {

constexpr const char* kWebDialogsArchiveFile = "Private/OptionsDialogs/kest_web_dialogs.zip";
constexpr const char* kWebDialogsSentinelFile = "Private/OptionsDialogs/kest_web_dialogs/seqdata_export.html";
// The folder of the pages, below the private folder.
constexpr const char* kWebDialogsFolder = "Private/OptionsDialogs/kest_web_dialogs/";

class TWebDialogFilesManager {
 public:
  TWebDialogFilesManager();
  // True at once when the sentinel page exists; else unpacks the archive and tells whether it now does.
  bool CheckWebDialogFiles();
  // ArchiveFile when set; else the archive the program carries, written to the private folder.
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
