/*
 * Keeps one process-wide factory in a function-local static, built on first use, so a static
 * initialiser elsewhere can install one whatever the order of initialisation.
 */
#include "treeexplorer/ui/VaduzazeWizardHost.h"

namespace kest {

namespace {
TVaduzazeWizardFactory& Factory() {
  static TVaduzazeWizardFactory factory;
  return factory;
}
}  // namespace

void InstallVaduzazeWizard(TVaduzazeWizardFactory factory) {
  Factory() = std::move(factory);
}

bool VaduzazeWizardInstalled() {
  return static_cast<bool>(Factory());
}

std::unique_ptr<IVaduzazeWizardSession> StartVaduzazeWizard(TVaduzazeWizardRequest& request) {
  if (!Factory()) return nullptr;
  return Factory()(request);
}

}  // namespace kest
