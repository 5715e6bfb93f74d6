#include "core/AppFlags.h"

namespace kest {
namespace {
std::atomic<bool> gDeveloper{false};
std::atomic<bool> gPrototyper{false};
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

}  // namespace kest
