#pragma once
// Done handlers of the likelihood threads: the tree (or bootstrap tree) or the result page of a finished
// run, the messages of a failed one, "ML calculation cancelled" for a stop; the running-analysis count is
// undone whatever the end.
#include <functional>
#include <memory>

#include "core/KESTThread.h"
#include "results/ProcessTreeCmds.h"

namespace kest {

class TMLThreadTerminator {
 public:
  explicit TMLThreadTerminator(TTreeRun run);
  // Searches, fits of a given tree, clock tests and plain likelihood threads.
  void OnMLThreadDone(TKESTThread& thread);
  void OnBootstrapThreadDone(TKESTThread& thread);
  // Little-bootstrap runs: the supported tree, the fitted fixed tree or its parameters, a salvaged result
  // with its notice; after a stop that kept nothing only the thread's message.
  void OnLittleBootstrapThreadDone(TKESTThread& thread);
  TAnalysisInfo* Info() const { return FRun.Info.get(); }

 private:
  // The shared beginning: the analyzer unhooked from the thread, a workflow's receiver; false when the
  // receiver took the analysis.
  bool Prologue(TKESTThread& thread);
  // The supports of the bootstrap tree and the replicates they count; then the bootstrap display (false
  // when it showed nothing).
  bool ShowBootstrap();
  // The tree the replicates' supports go on, and the valid replicates they count.
  void PrepareBootstrapTree();
  void PrepareDisplay();
  void Epilogue();

  TTreeRun FRun;
};

// Starts a model-selection thread with the run held until it ends; done then gets the thread and the run,
// the thread's analyzer already released and the progress window hidden.
void StartModelSelectionRun(std::unique_ptr<TTreeSearchThread> thread, TTreeRun run,
                            std::function<void(TKESTThread& thread, TTreeRun& run)> done);

}  // namespace kest
