#pragma once
// The tree launchers: options, the prepared data and their checks, then the tree thread with its done
// handler. Distance trees on sequences or a matrix live here; parsimony and likelihood in their own units.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/DistTreeDlgOption.h"
#include "core/KESTThread.h"

namespace kest {

class TAnalysisInfo;
class TLittleBootstrapsVaduzaze;
class TProcessPack;
class TRuntimeProgress;
class TTreeSearchThread;
struct TOptionsDataFacts;

// One analysis with its progress window. The launcher holds it until a thread starts; then the thread's
// done handler does. Freeing it hides the progress window and leaves the request with its creator.
class TTreeRun {
 public:
  TTreeRun() = default;
  // A new analysis of the request for the operation, its progress window titled by the active data.
  TTreeRun(TProcessPack& request, TDistTreeDlgOption operation);
  ~TTreeRun();
  TTreeRun(TTreeRun&&) noexcept = default;
  TTreeRun& operator=(TTreeRun&& other) noexcept;

  // The options of the operation; false when the analysis is not to run. A prototype run's settings-only
  // request keeps the info (the run then holds none).
  bool GetOptions(TDistTreeDlgOption operation, const TOptionsDataFacts& facts);
  // Hands the info over without the progress window (hidden and unlinked first).
  std::unique_ptr<TAnalysisInfo> TakeInfo();
  void Free();
  // The active data's sites for the info's options into MySeqs, with NoOfSeqs and NoOfSites; the data
  // report to this run's progress window meanwhile.
  void PrepareSequences();
  // The prepared numbers of sequences and sites on the progress window.
  void ShowSizes();

  std::unique_ptr<TAnalysisInfo> Info;
  std::unique_ptr<TRuntimeProgress> Progress;
};

// Likelihood runs on the main window: several threads or a model test set the multithreaded flag, other
// runs add one to the single-threaded count; the done handler (or a launch that started nothing) undoes it.
// A workflow's analysis that failed or was stopped: its element hears why (the thread's messages, else what
// failed or was stopped) instead of receiving the analysis. False for an analysis that is no workflow's.
bool EndWorkflowRunWithoutResult(TAnalysisInfo& info, const TKESTThread& thread, bool stopped,
                                 const std::string& what);

void CountMLRun(const TAnalysisInfo& info);
void UndoMLRunCount();
// A likelihood run that raised before its thread took it: its progress hidden, its count undone if counted,
// and the run freed.
void EndUnstartedMLRun(TTreeRun& run, bool counted);

// Bootstraps started by the launchers draw from this seed when one is set (benchmarks and checks that
// repeat a run), else from the clock.
void SetFixedBootstrapSeed(std::optional<uint64_t> seed);
std::optional<uint64_t> FixedBootstrapSeed();

// Where finished trees go. Defaults to the one-call openers; tests put recorders in.
struct TTreeResultOpeners {
  std::function<void(std::unique_ptr<TAnalysisInfo>)> DistTree, DistBootstrapTree, ParsimonyTree,
      ParsimonyBootstrapTree, CloneTree, MLTree, ClockTest, SiteRates, SubstitutionPattern;
  // False when the replicates fell short and nothing was shown.
  std::function<bool(std::unique_ptr<TAnalysisInfo>)> MLBootstrapTree;
  // With the time tree of a little-bootstrap dating, or none.
  std::function<void(std::unique_ptr<TAnalysisInfo>, std::unique_ptr<TLittleBootstrapsVaduzaze>)>
      LittleBootstrapTree;
};
TTreeResultOpeners& TreeResultOpeners();
// Puts the one-call openers back.
void ResetTreeResultOpeners();

// Gives the thread the analysis, the progress window and its done handler and starts it; the thread frees
// itself after the handler. False when it could not start (the handler has then run).
bool StartTreeRunThread(std::unique_ptr<TTreeSearchThread> thread, TAnalysisInfo* info,
                        TRuntimeProgress* progress, TKESTThread::TNotifyEvent done);

// Done handler of the distance-tree threads: the tree (or the bootstrap tree) in the tree explorer, a
// failure's messages, or nothing after a stop.
class TTreeThreadTerminator {
 public:
  explicit TTreeThreadTerminator(TTreeRun run);
  void ThreadDone(TKESTThread& thread);
  void BootstrapThreadDone(TKESTThread& thread) { ThreadDone(thread); }
  TAnalysisInfo* Info() const { return FRun.Info.get(); }

 private:
  TTreeRun FRun;
};

// Distance trees on the active sequence data (the matrix first, in the distance-tree search thread) and on
// the active distance matrix.
void LaunchDistanceTreeAnalysis(TDistTreeDlgOption operation, TProcessPack& request);
void LaunchDistMatrixTreeAnalysis(TDistTreeDlgOption operation, TProcessPack& request);

// Thread starters of the distance trees, called with the prepared analysis; false when none started.
bool StartDistMatrixTreeThread(TTreeRun run, bool showProgress);
bool StartDistBootstrapThread(TTreeRun run, bool longMatrix);
bool StartUserTreeDistBootstrapThread(TTreeRun run);

// What the options dialog is told of the active distance matrix.
TOptionsDataFacts DistanceMatrixOptionsFacts();

// The distance-tree search thread's done handler of the main window (it reports a failed matrix).
void SetDistTreeSearchDoneHandler(TKESTThread::TNotifyEvent done);

// Registers every tree launcher in the dispatcher's table: distance trees, parsimony, likelihood and the
// likelihood user tree.
void RegisterTreeLaunchers();

}  // namespace kest
