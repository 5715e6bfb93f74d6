#pragma once
// The likelihood launcher: searches, bootstraps, fits of a given tree, model tests and the other
// likelihood analyses, counted on the main window while they run; and the likelihood user-tree launcher.
#include <functional>

#include "core/DistTreeDlgOption.h"
#include "core/KESTThread.h"
#include "results/OutgroupPrompt.h"
#include "results/ProcessTreeCmds.h"

namespace kest {

class TProcessPack;

void LaunchMLAnalysis(TDistTreeDlgOption operation, TProcessPack& request);
void LaunchIQTreeUserTreeAnalysis(TDistTreeDlgOption operation, TProcessPack& request);

// Thread starters; each takes the counted, prepared analysis. False when none started.
bool StartMLTreeSearchThread(TTreeRun run);
bool StartMLBootstrapThread(TTreeRun run);
bool StartMLAnalyzeUserTreeThread(TTreeRun run);
bool StartModelTestThread(TTreeRun run);
// The clock test needs a rooted tree: an unrooted user tree without an outgroup asks for one first.
bool StartMLClockTestThread(TTreeRun run);

// The main window's handler of finished model tests (it shows the records).
void SetModelTestDoneHandler(TKESTThread::TNotifyEvent done);
// Its handler of the filtered model test (the run log opens beside the records); without one the filtered
// test ends in the handler above.
void SetAdaptiveModelTestDoneHandler(TKESTThread::TNotifyEvent done);

void RegisterLikelihoodLaunchers();

}  // namespace kest
