#pragma once
// A function a higher layer installs for a lower one to call. Installing returns the one it replaces;
// callers take a copy under the slot's lock, so no call runs while the lock is held.
#include <mutex>
#include <utility>

namespace kest {

template <class F>
class THookSlot {
 public:
  F Set(F hook) {
    std::lock_guard<std::mutex> lock(FMutex);
    std::swap(FHook, hook);
    return hook;
  }
  F Get() const {
    std::lock_guard<std::mutex> lock(FMutex);
    return FHook;
  }

 private:
  mutable std::mutex FMutex;
  F FHook;
};

}  // namespace kest
