/*
 * Keeps one pointer to the installed shell and answers with a built-in object while that pointer
 * is null. The setter swaps pointers only, so an installed shell must outlive its use here.
 */
#include "shell/ActiveDataShell.h"

#include <atomic>

namespace kest {

namespace {

class TDefaultActiveDataShell : public IActiveDataShell {
 public:
  std::string GetActiveDataFileName() const override { return {}; }
  std::string GetActiveDataTitle() const override { return {}; }
  std::string GetActiveDataDescription() const override { return {}; }
  void SetCompositionStatsRunning(bool running) override { FRunning = running; }
  bool CompositionStatsRunning() const override { return FRunning; }

 private:
  std::atomic<bool> FRunning{false};
};

// Built on first use, so it is ready even during static initialisation.
TDefaultActiveDataShell& DefaultShell() {
  static TDefaultActiveDataShell s;
  return s;
}

IActiveDataShell* gShell = nullptr;

}  // namespace

IActiveDataShell& ActiveDataShell() {
  return gShell ? *gShell : DefaultShell();
}

IActiveDataShell* SetActiveDataShell(IActiveDataShell* shell) {
  IActiveDataShell* previous = gShell;
  gShell = shell;
  return previous;
}

}  // namespace kest
