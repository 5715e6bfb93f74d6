#pragma once
// What takes the place of a visible progress window when a caller shows progress its own way.
#include <cstdint>

namespace kest {

class IProgressReceiver {
 public:
  virtual ~IProgressReceiver() = default;
  // A percentage, 0 to 100; called on the GUI thread.
  virtual void SetProgress(int32_t percent) = 0;
};

}  // namespace kest
