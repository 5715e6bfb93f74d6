#include "shell/WindowFactories.h"

#include <array>
#include <map>
#include <mutex>

#include "core/KestErrors.h"
#include "core/UIServices.h"

namespace kest {

namespace {

std::mutex FMutex;
std::array<TFileWindowFactory, fwFileWindowKindCount> FFileFactories;
std::map<std::string, TSharedWindowFactory> FSharedFactories;

bool IsSharedWindowName(const std::string& name) {
  for (const char* n : kSharedWindowNames)
    if (name == n) return true;
  return false;
}

}  // namespace

TFileWindowFactory RegisterFileWindowFactory(TFileWindowKind kind, TFileWindowFactory factory) {
  std::lock_guard<std::mutex> lock(FMutex);
  std::swap(FFileFactories.at(kind), factory);
  return factory;
}

bool HasFileWindowFactory(TFileWindowKind kind) {
  std::lock_guard<std::mutex> lock(FMutex);
  return static_cast<bool>(FFileFactories.at(kind));
}

std::string FileWindowName(TFileWindowKind kind) {
  switch (kind) {
    case fwNewickTree:
    case fwTreeSession:
      return "tree explorer";
    case fwAlignmentSession:
    case fwAlignmentEditor:
      return "alignment editor";
    case fwTextEditor:
      return "text editor";
    case fwTraceEditor:
      return "trace editor";
    case fwFileWindowKindCount:
      break;
  }
  return "window";
}

bool OpenInFileWindow(TFileWindowKind kind, const std::string& fileName) {
  TFileWindowFactory factory;
  {
    std::lock_guard<std::mutex> lock(FMutex);
    factory = FFileFactories.at(kind);
  }
  if (!factory) {
    UI().ShowMessage("The " + FileWindowName(kind) + " is not available in this build, so " + fileName +
                     " cannot be opened.");
    return false;
  }
  return factory(fileName);
}

void RegisterSharedWindowFactory(const std::string& windowClass, TSharedWindowFactory factory) {
  if (!IsSharedWindowName(windowClass))
    throw EKestError("Application Error: " + windowClass + " is not a shared window");
  std::lock_guard<std::mutex> lock(FMutex);
  if (factory)
    FSharedFactories[windowClass] = std::move(factory);
  else
    FSharedFactories.erase(windowClass);
}

std::vector<std::string> CreateSharedWindows() {
  std::vector<std::pair<std::string, TSharedWindowFactory>> todo;
  {
    std::lock_guard<std::mutex> lock(FMutex);
    for (const char* name : kSharedWindowNames) {
      auto it = FSharedFactories.find(name);
      if (it != FSharedFactories.end()) todo.emplace_back(name, it->second);
    }
  }
  std::vector<std::string> created;
  for (auto& [name, factory] : todo) {
    factory();
    created.push_back(name);
  }
  return created;
}

}  // namespace kest
