#pragma once
// The table of entry launchers that the dispatcher hands requests to. Each launcher registers itself under
// its kind when its unit is built, so the dispatcher never names a launcher's code.
#include <functional>
#include <string>

#include "analysis/DistType.h"
#include "core/DistTreeDlgOption.h"

namespace kest {

class TProcessPack;

enum TAnalysisLauncherKind {
  lkNone,
  lkDistanceCommand,       // ProcessDistanceCommand: distances, diversity and the selection tests
  lkDistanceTree,          // LaunchDistanceTreeAnalysis: distance trees on sequence data
  lkDistMatrixTree,        // LaunchDistMatrixTreeAnalysis: distance trees on a distance matrix
  lkMP,                    // LaunchMPAnalysis
  lkML,                    // LaunchMLAnalysis
  lkIQTreeUserTree,        // LaunchIQTreeUserTreeAnalysis
  lkRizIvozML,             // LaunchRizIvozMLAnalysis
  lkRizIvozLS,             // LaunchRizIvozLSAnalysis
  lkRizIvozBLens,          // LaunchRizIvozBLensAnalysis
  lkZezi,                  // LaunchZeziAnalysis
  lkSiteCoverage,          // LaunchSiteCoverageAnalysis
  lkPhyloQ,                // LaunchPhyloQAnalysis
  lkTajimaClockTest,       // ProcessTajimaClockTest
  lkTajimaNeutralityTest,  // ProcessTajimaNeutralityTest
  lkDistTestCommand,       // ProcessDistTestCommand: composition distance, disparity index and its test
  lkMCLCommand,            // ProcessMCLCommand
  lkCodonSelection,        // LaunchCodonSelectionAnalysis, called with the tree-file text "None"
  lkTumourClones,          // LaunchOstrivaneAnalysis
  lkBatchAlignment,        // RunBatchAlignment
  lkDistDataGroupMeans,    // ShowDistDataGroupMeans of the code DistDataGroupMeanCode(operation)
  lkDistDataOverallMean    // the overall mean of the distance matrix in an information box (built in)
};

inline constexpr int AnalysisLauncherKindCount = lkDistDataOverallMean + 1;

std::string AnalysisLauncherKindName(TAnalysisLauncherKind kind);

// A launcher is called with the operation and the request; it shows its own failures.
using TAnalysisLaunchProc = std::function<void(TDistTreeDlgOption operation, TProcessPack& request)>;

// Registers (or with an empty proc removes) the launcher of a kind; returns the one it replaces.
TAnalysisLaunchProc RegisterAnalysisLauncher(TAnalysisLauncherKind kind, TAnalysisLaunchProc proc);
bool HasAnalysisLauncher(TAnalysisLauncherKind kind);
// Calls the launcher of the kind; raises an internal error when none is registered.
void CallAnalysisLauncher(TAnalysisLauncherKind kind, TDistTreeDlgOption operation, TProcessPack& request);

// The distance code that the group-means display of a distance matrix takes for a group operation;
// gdNone for other operations.
TDistType DistDataGroupMeanCode(TDistTreeDlgOption operation);

}  // namespace kest
