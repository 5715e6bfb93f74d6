#include "external/WizardHost.h"

#include <utility>

namespace kest {

namespace {
TWizardHost& Host() {
  static TWizardHost host;
  return host;
}
}  // namespace

TWizardHost SetWizardHost(TWizardHost host) {
  return std::exchange(Host(), std::move(host));
}

const TWizardHost& WizardHost() {
  return Host();
}

}  // namespace kest
