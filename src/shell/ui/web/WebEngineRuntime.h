#pragma once
// The embedded browser's runtime on Qt WebEngine: one profile for the program's pages, its cache and storage
// in the private folder and Chromium's log through its command-line flags. Qt's own helper process renders
// the pages, so this process always runs on as the program.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "shell/BrowserRuntime.h"

class QWebEngineProfile;

namespace kest {

// The scheme of the program's own pages, served from memory to their own profile.
constexpr const char* kProgramPageScheme = "kest-page";

class TWebEngineRuntime : public IBrowserRuntime {
 public:
  explicit TWebEngineRuntime(const std::string& exeFolder);
  // Runs the shutdown hooks (the windows showing pages go first), then frees the profile.
  ~TWebEngineRuntime() override;
  int Status() const override { return kBrowserRuntimeInitialised; }
  std::string LogFilePath() const override { return FLogFile; }
  bool StartMainProcess() override;

  // Made on first use: it needs the application object.
  QWebEngineProfile* Profile();
  // The profile of the program's own pages: no file access, no storage, no request but to its own pages.
  QWebEngineProfile* PagesProfile();
  // Keeps the page in memory; its address on the pages profile.
  std::string AddPage(std::string html);
  void DropPage(const std::string& address);
  const std::string* FindPage(const std::string& name) const;
  void AddShutdownHook(std::function<void()> hook);

 private:
  std::string FLogFile;
  std::string FCacheFolder;
  std::unique_ptr<QWebEngineProfile> FProfile;
  std::unique_ptr<QWebEngineProfile> FPagesProfile;
  std::map<std::string, std::string> FPages;
  int FLastPage = 0;
  std::vector<std::function<void()>> FShutdownHooks;
};

// Sets the variables Chromium reads (its locales beside the program, its flags with the log file, the
// caller's extra flags when none are set) before any thread of the process starts: the environment cannot
// be written safely once a thread may read it. Needs the private folder's location (HOME) to be final.
void PrepareBrowserEnvironment(const std::string& programPath, const std::string& extraFlags = "");

std::unique_ptr<IBrowserRuntime> CreateBrowserRuntime(const std::string& exeFolder);
// Makes CreateBrowserRuntime the factory that StartBrowserRuntime uses.
void InstallBrowserRuntime();
// The started runtime; raises EKestError when none runs.
TWebEngineRuntime& WebEngineRuntime();

}  // namespace kest
