#pragma once
// The help pages: unpacking the help archive into the private folder (only the entries not there yet), the
// table of help contexts and topics, and opening a topic in the help browser.
#include <memory>
#include <string>
#include <vector>

#include "core/ArchiveCheckThread.h"
#include "core/ZipArchive.h"

namespace kest {

constexpr const char* kHelpArchiveFile = "Private/Help/kest_web_help.zip";
constexpr const char* kHelpIndexFile = "Private/Help/kest_web_help/index.htm";
constexpr const char* kDefaultHelpTopic = "First_Time_User.htm";

// The topic page of a help context; "First_Time_User.htm" for numbers outside the table. Folders inside the
// archive are written %2F, as the index page expects them after "#t=".
std::string HelpTopicForContext(int helpContext);
// Every row of the table, in context order.
struct THelpTopicRow {
  int Context;
  const char* Topic;
};
std::vector<THelpTopicRow> HelpTopicTable();
// The index page path followed by "#t=" and the topic.
std::string HelpPageAddress(const std::string& topic);
// Hands the topic's address to the help browser; nothing is checked or extracted.
void ShowHelpPage(const std::string& topic);
// The page of a help context; the shell installs it as the error boxes' help opener.
void ShowHelpPageForContext(int helpContext);

class THelpFilesManager {
 public:
  THelpFilesManager();
  // Unpacks the entries missing from the help folder; true when the index page exists afterwards.
  bool CheckHelpFiles();
  // ArchiveFile when set; else the archive the program carries, written to the private folder.
  std::string GetHelpArchiveFile();
  std::string GetHelpIndexFile();
  std::vector<std::string> ListArchiveEntries(const std::string& archivePath);

  std::string ArchiveFile;
  std::string LastError;
  TZipReader& Unzipper() { return *FUnzipper; }

 private:
  std::unique_ptr<TZipReader> FUnzipper;
};

class TCheckHelpFilesThread : public TArchiveCheckThread {
 public:
  TCheckHelpFilesThread();
  ~TCheckHelpFilesThread() override;
  void Execute() override;
  THelpFilesManager& Manager() { return *FManager; }

 private:
  std::unique_ptr<THelpFilesManager> FManager;
};

}  // namespace kest
