#pragma once
// The parsimony launchers: searches (branch-and-bound, Min-Mini, CNI on random-addition trees, SPR, TBR)
// with or without the bootstrap, and the parsimony analyses of a user tree.
#include "core/DistTreeDlgOption.h"
#include "core/KESTThread.h"
#include "results/ProcessTreeCmds.h"

namespace kest {

class TProcessPack;

void LaunchMPAnalysis(TDistTreeDlgOption operation, TProcessPack& request);

// Choose and start the thread for the prepared analysis; false when the options name no search.
bool StartMPSearch(TTreeRun run);
bool StartMPBootstrap(TTreeRun run);

// The user tree opens at once, without a thread.
void ShowMPUserTreeBLens(TTreeRun run);
void ShowMPAncestralStates(TTreeRun run);

// Done handler of every parsimony thread.
class TParsimThreadTerminator {
 public:
  explicit TParsimThreadTerminator(TTreeRun run);
  void ThreadDone(TKESTThread& thread);
  TAnalysisInfo* Info() const { return FRun.Info.get(); }

 private:
  TTreeRun FRun;
};

void RegisterParsimonyLauncher();

}  // namespace kest
