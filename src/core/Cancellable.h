#pragma once
// A long computation that a progress window can stop (likelihood trees, substitution models, analyzers).

namespace kest {

class TCancellable {
 public:
  virtual ~TCancellable() = default;
  // Sets the flag that the object's computations test; called from the GUI thread while a worker runs.
  virtual void SetCancelled(bool cancelled) = 0;
};

}  // namespace kest
