#pragma once
// The embedded browser's runtime, one per process: the browser work creates it through a factory; a build
// without the browser has none, and the program runs without it.
#include <functional>
#include <memory>
#include <string>

namespace kest {

constexpr int kBrowserRuntimeInitialised = 2;
constexpr const char* kBrowserLogFile = "Private/browser/cef4_browser.log";
constexpr const char* kBrowserCacheFolder = "Private/browser/cef4_browser_cache";

class IBrowserRuntime {
 public:
  virtual ~IBrowserRuntime() = default;
  // kBrowserRuntimeInitialised once the main browser process runs.
  virtual int Status() const = 0;
  virtual std::string LogFilePath() const = 0;
  // False in the browser's own sub-processes, which run this same executable.
  virtual bool StartMainProcess() = 0;
};

using TBrowserRuntimeFactory =
    std::function<std::unique_ptr<IBrowserRuntime>(const std::string& programFolder)>;
TBrowserRuntimeFactory SetBrowserRuntimeFactory(TBrowserRuntimeFactory factory);

// Creates and starts the runtime when a factory is installed. True when this process is the program itself
// (a started runtime, or none built in); false in a browser sub-process, which must end at once with code 0.
bool StartBrowserRuntime(const std::string& programPath);
// nullptr when none exists.
IBrowserRuntime* BrowserRuntime();
// True unless a runtime exists whose status is not "initialised".
bool BrowserRuntimeReady();
// Destroys the runtime and deletes its log file (errors ignored).
void ShutdownBrowserRuntime();

}  // namespace kest
