#pragma once
// Launch of the little-bootstrap and DorirOzodu analyses: the data prepared and checked, the run counted on
// the main window, and the thread that the request names started with its done handler.
#include "results/ProcessTreeCmds.h"

namespace kest {

class TProcessPack;

// Reports every failure itself; a launch that starts nothing frees the run.
void LaunchSubsamplingAnalysis(TTreeRun run, TProcessPack& request);
// For prepared data; exceptions go to the caller.
void LaunchLittleBootstrapsSearch(TTreeRun run);
void LaunchDorirOzoduAnalysis(TTreeRun run);
// The main window's handler of finished DorirOzodu runs (it shows the records and the run log).
void SetDorirOzoduDoneHandler(TKESTThread::TNotifyEvent done);
// Divergence times on subsamples of data the dating launcher prepared: the run is counted on the main
// window, then the little-bootstrap thread starts; exceptions go to the caller with the count undone.
void StartSubsampledDating(TTreeRun run);

}  // namespace kest
