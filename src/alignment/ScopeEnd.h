#pragma once
// Runs an action when its scope ends, however it ends: the grid's edits restore their state by it.
#include <functional>
#include <utility>

namespace kest {

class TScopeEnd {
 public:
  explicit TScopeEnd(std::function<void()> action) : FAction(std::move(action)) {}
  ~TScopeEnd() { FAction(); }
  TScopeEnd(const TScopeEnd&) = delete;
  TScopeEnd& operator=(const TScopeEnd&) = delete;

 private:
  std::function<void()> FAction;
};

}  // namespace kest
