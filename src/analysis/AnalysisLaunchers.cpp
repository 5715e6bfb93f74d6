/*
 * Keeps one process-wide table with a launcher slot per kind, filled by registration and read when
 * a request is dispatched. The registering, querying and calling functions share the table under
 * one mutex, which is held only while a slot is touched and not while a launcher runs. Asking for
 * a name or for presence tolerates an invalid kind, while registering or calling with one raises.
 */
#include "analysis/AnalysisLaunchers.h"

#include <array>
#include <mutex>

#include "core/KestErrors.h"

namespace kest {

namespace {

// Indexed by the enum value, so the order must follow TAnalysisLauncherKind: lkMP is 4 and finds
// "maximum parsimony". A kind added without a name would leave a null pointer at the end of the
// array.
const char* const FKindNames[AnalysisLauncherKindCount] = {"none",
                                                           "distance command",
                                                           "distance tree",
                                                           "distance-matrix tree",
                                                           "maximum parsimony",
                                                           "maximum likelihood",
                                                           "IQ-TREE user tree",
                                                           "RizIvoz ML",
                                                           "RizIvoz LS",
                                                           "RizIvoz branch lengths",
                                                           "ZEZI",
                                                           "site coverage",
                                                           "PhyloQ",
                                                           "Tajima clock test",
                                                           "Tajima neutrality test",
                                                           "distance test command",
                                                           "MCL command",
                                                           "codon selection",
                                                           "tumour clones",
                                                           "batch alignment",
                                                           "distance data group means",
                                                           "distance data overall mean"};

std::mutex FTableLock;
std::array<TAnalysisLaunchProc, AnalysisLauncherKindCount>& Table() {
  // A function-local static is built on first use, so a launcher that registers during static
  // initialisation finds the table ready whatever the order of the units.
  static std::array<TAnalysisLaunchProc, AnalysisLauncherKindCount> table;
  return table;
}

// lkNone passes this test, since it has a slot like the others.
void CheckKind(TAnalysisLauncherKind kind) {
  if (kind < 0 || kind >= AnalysisLauncherKindCount)
    throw EKestError("Application Error: invalid launcher kind " + std::to_string(static_cast<int>(kind)));
}

}  // namespace

std::string AnalysisLauncherKindName(TAnalysisLauncherKind kind) {
  if (kind < 0 || kind >= AnalysisLauncherKindCount) return std::string();
  return FKindNames[kind];
}

TAnalysisLaunchProc RegisterAnalysisLauncher(TAnalysisLauncherKind kind, TAnalysisLaunchProc proc) {
  CheckKind(kind);
  std::lock_guard<std::mutex> g(FTableLock);
  // The old launcher is handed back, so a caller can put it in place again later.
  TAnalysisLaunchProc old = std::move(Table()[kind]);
  Table()[kind] = std::move(proc);
  return old;
}

bool HasAnalysisLauncher(TAnalysisLauncherKind kind) {
  if (kind < 0 || kind >= AnalysisLauncherKindCount) return false;
  std::lock_guard<std::mutex> g(FTableLock);
  return static_cast<bool>(Table()[kind]);
}

void CallAnalysisLauncher(TAnalysisLauncherKind kind, TDistTreeDlgOption operation, TProcessPack& request) {
  CheckKind(kind);
  // The launcher is copied under the lock and called after its release. It may therefore register
  // or query launchers itself without deadlocking, and replacing it meanwhile does not destroy the
  // copy that is running.
  TAnalysisLaunchProc proc;
  {
    std::lock_guard<std::mutex> g(FTableLock);
    proc = Table()[kind];
  }
  if (!proc)
    throw EKestError("Application Error: no " + AnalysisLauncherKindName(kind) +
                     " launcher is available in this build");
  proc(operation, request);
}

TDistType DistDataGroupMeanCode(TDistTreeDlgOption operation) {
  switch (operation) {
    case dtdoWithinGroupMean:
      return gdWithinGroupMean;
    case dtdoBetweenGroupMean:
      return gdBetweenGroupMean;
    case dtdoNetGroupMean:
      return gdNetGroupMean;
    default:
      return gdNone;
  }
}

}  // namespace kest
