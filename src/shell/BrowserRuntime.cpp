/*
 * Holds the process's single runtime and the factory that makes it. A start keeps the new object
 * only if its main process started, and shutdown leaves room for another start.
 */
#include "shell/BrowserRuntime.h"

#include <filesystem>

namespace kest {

namespace {
TBrowserRuntimeFactory FFactory;
std::unique_ptr<IBrowserRuntime> FRuntime;
}  // namespace

TBrowserRuntimeFactory SetBrowserRuntimeFactory(TBrowserRuntimeFactory factory) {
  std::swap(FFactory, factory);
  return factory;
}

bool StartBrowserRuntime(const std::string& programPath) {
  // A repeated start creates nothing and reports the status of the runtime already held.
  if (FRuntime) return FRuntime->Status() == kBrowserRuntimeInitialised;
  if (!FFactory) return true;
  FRuntime = FFactory(std::filesystem::path(programPath).parent_path().string());
  if (!FRuntime) return true;
  const bool started = FRuntime->StartMainProcess();
  if (!started) FRuntime.reset();
  return started;
}

IBrowserRuntime* BrowserRuntime() {
  return FRuntime.get();
}

bool BrowserRuntimeReady() {
  return !FRuntime || FRuntime->Status() == kBrowserRuntimeInitialised;
}

void ShutdownBrowserRuntime() {
  if (!FRuntime) return;
  // Read before the reset, since the object that knows the path is gone afterwards.
  const std::string log = FRuntime->LogFilePath();
  FRuntime.reset();
  std::error_code ec;
  if (!log.empty()) std::filesystem::remove(log, ec);
}

}  // namespace kest
