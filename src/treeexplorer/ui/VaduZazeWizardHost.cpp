/*
 * Keeps one process-wide factory slot behind a function-local static, so callers start the wizard
 * knowing only the session interface; starting returns null while the slot is empty.
 */
#include "treeexplorer/ui/VaduZazeWizardHost.h"

namespace kest {

namespace {
TVaduZazeWizardFactory& Factory() {
  static TVaduZazeWizardFactory factory;
  return factory;
}
}  // namespace

void InstallVaduZazeWizard(TVaduZazeWizardFactory factory) {
  Factory() = std::move(factory);
}

bool VaduZazeWizardInstalled() {
  return static_cast<bool>(Factory());
}

std::unique_ptr<IVaduZazeWizardSession> StartVaduZazeWizard(TVaduZazeWizardRequest& request) {
  if (!Factory()) return nullptr;
  return Factory()(request);
}

}  // namespace kest
