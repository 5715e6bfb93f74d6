/*
 * Keeps the hooks through which commands reach windows and usage reports built elsewhere: one
 * factory slot per window kind, one release callback and one usage reporter. Each setter moves the
 * new hook in and returns the old one, so a caller can put it back later. The open, release and
 * report calls run whatever is installed at that moment. An unset release or reporter is skipped
 * silently, while a missing factory is told to the user.
 */
#include "analysis/CommandWindows.h"

#include <array>

#include "core/KestErrors.h"
#include "core/UIServices.h"

namespace kest {

namespace {

std::array<TCommandWindowFactory, cwCommandWindowKindCount>& Factories() {
  // A function-local static is built on first use, so a registration made during static
  // initialization already finds the array.
  static std::array<TCommandWindowFactory, cwCommandWindowKindCount> factories;
  return factories;
}

TUsageReporter& Reporter() {
  static TUsageReporter reporter;
  return reporter;
}

void CheckKind(TCommandWindowKind kind) {
  if (kind < 0 || kind >= cwCommandWindowKindCount)
    throw EKestError("Application Error: invalid window kind " + std::to_string(static_cast<int>(kind)));
}

}  // namespace

TCommandWindowFactory RegisterCommandWindowFactory(TCommandWindowKind kind, TCommandWindowFactory factory) {
  CheckKind(kind);
  TCommandWindowFactory old = std::move(Factories()[kind]);
  Factories()[kind] = std::move(factory);
  return old;
}

std::string CommandWindowName(TCommandWindowKind kind) {
  static const char* const names[cwCommandWindowKindCount] = {
      "divergence time wizard", "analysis wizard",           "gene duplication wizard",
      "Ostrivane module",       "mutation diagnosis module", "sparse learning options dialog"};
  // An invalid kind gives an empty text here, while registering or opening it throws.
  return kind >= 0 && kind < cwCommandWindowKindCount ? names[kind] : std::string();
}

bool OpenCommandWindow(TCommandWindowKind kind, TCommandWindowRequest& request) {
  CheckKind(kind);
  // The copy keeps the running callable alive even if the factory registers a replacement for its
  // own kind.
  const TCommandWindowFactory factory = Factories()[kind];
  if (!factory) {
    UI().ShowMessage("The " + CommandWindowName(kind) + " is not available in this build.");
    return false;
  }
  factory(request);
  return true;
}

namespace {
std::function<void()>& WizardsRelease() {
  static std::function<void()> release;
  return release;
}
}  // namespace

std::function<void()> SetCommandWizardsRelease(std::function<void()> release) {
  std::function<void()> old = std::move(WizardsRelease());
  WizardsRelease() = std::move(release);
  return old;
}

void ReleaseCommandWizards() {
  if (WizardsRelease()) WizardsRelease()();
}

TUsageReporter SetUsageReporter(TUsageReporter reporter) {
  TUsageReporter old = std::move(Reporter());
  Reporter() = std::move(reporter);
  return old;
}

void ReportAnalysisUsage(const IAnalysisRunRecord* info) {
  if (Reporter().Analysis) Reporter().Analysis(info);
}

void ReportSimpleAnalysisUsage(const std::string& name, int dataType, const std::vector<std::string>& lines) {
  if (Reporter().Simple) Reporter().Simple(name, dataType, lines);
}

}  // namespace kest
