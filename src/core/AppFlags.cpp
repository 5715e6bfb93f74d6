#include "core/AppFlags.h"

namespace kest {
namespace {
std::atomic<bool> gDeveloper{false};
std::atomic<bool> gPrototyper{false};
std::atomic<bool> gSubsampling{false};
}  // namespace

bool IsDeveloper() {
  return gDeveloper.load();
}
void SetIsDeveloper(bool on) {
  gDeveloper.store(on);
}
bool IsPrototyperMode() {
  return gPrototyper.load();
}
void SetIsPrototyperMode(bool on) {
  gPrototyper.store(on);
}
bool IsSubsamplingEnabled() {
  return gSubsampling.load();
}
void SetIsSubsamplingEnabled(bool on) {
  gSubsampling.store(on);
}

}  // namespace kest
