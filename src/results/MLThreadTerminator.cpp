/*
 * Turns the end of a likelihood thread into what the user sees or what a waiting workflow
 * receives. The done handlers of TMLThreadTerminator run their bodies under ReportingFailures:
 * Prologue unhooks the analyzer and serves a workflow's receiver, then the handler picks a display
 * by the options of the run and passes the analysis on with TakeInfo. FRun owns the analysis until
 * then, so changes to it have to come before TakeInfo. Epilogue follows the guarded body and
 * releases what is left.
 */
#include "results/MLThreadTerminator.h"

#include <cmath>
#include <functional>
#include <sstream>
#include <stdexcept>

#include "analysis/AnalysisInfo.h"
#include "analysis/ProcessPack.h"
#include "core/AppFlags.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/RuntimeProgress.h"
#include "core/UIServices.h"
#include "methods/LittleBootstrapMLThread.h"
#include "methods/LittleBootstrapsVaduzaze.h"
#include "ml/analyzer/MLTreeAnalyzer.h"
#include "ml/models/GammaRateVariationModel.h"
#include "ml/threads/BootstrapMLThread.h"
#include "ml/threads/MLTreeThread.h"
#include "ml/tree/MLTree.h"
#include "results/TreeExplorerOpeners.h"
#include "shell/WindowFactories.h"
#include "tree/PartitionList.h"
#include "tree/TreeData.h"
#include "tree/TreeList.h"

namespace kest {

namespace {

// A stop can be recorded on the base thread or in the search thread's own flag, so both are asked;
// a thread of another type has just the first.
bool IsCancelled(const TKESTThread& thread) {
  auto* t = dynamic_cast<const TTreeSearchThread*>(&thread);
  return thread.Cancelled() || (t && t->IsCancelled());
}

// A failed run's messages as the handlers raise them: a stop quietly, anything else as a plain failure
// (shown with the class name "Exception").
[[noreturn]] void RaiseRunFailure(const TKESTThread& thread, bool cancelled) {
  // The exception type carries the outcome: ReportingFailures shows EAbort as a cancellation and
  // the other as an error.
  if (cancelled) throw EAbort(thread.GetMessagesText());
  throw std::runtime_error(thread.GetMessagesText());
}

// Runs a handler's body; a stop and a failure are told the user the way every likelihood run tells them.
void ReportingFailures(TTreeRun& run, const std::function<void()>& body) {
  // The EAbort handler stands first so that a stop is not reported as an error.
  try {
    body();
  } catch (const EAbort& e) {
    if (run.Progress) run.Progress->Hide();
    UI().ShowMessage(Format("%s : %s", "ML calculation cancelled", e.what()));
  } catch (const std::exception& e) {
    if (run.Progress) run.Progress->Hide();
    UI().ShowErrorMessage(Format("Error (%s) in ML search thread: %s", MLThreadExceptionName(e), e.what()));
  }
}

}  // namespace

TMLThreadTerminator::TMLThreadTerminator(TTreeRun run) : FRun(std::move(run)) {}

bool TMLThreadTerminator::Prologue(TKESTThread& thread) {
  TAnalysisInfo* info = FRun.Info.get();
  if (!info) throw EKestError("the likelihood thread ended without its analysis");
  // The analysis keeps the analyzer; the thread, freed after this handler, must no longer reach it.
  if (auto* t = dynamic_cast<TMLTreeThread*>(&thread)) t->Analyzer = nullptr;
  // The analyzer lives on inside the analysis after the run, so the hooks on it, its model and its
  // tree are cleared; model and tree may each be absent.
  if (info->MyMLAnalyzer) {
    TMLTreeAnalyzer& a = *info->MyMLAnalyzer;
    a.OnProgress = nullptr;
    a.CheckCancelEvent = nullptr;
    if (a.GetModel()) a.GetModel()->OnProgress = nullptr;
    if (a.MLTree) a.MLTree->OnProgress = nullptr;
  }
  if (info->OwnerCallback) {
    // A stop that kept enough replicates still ends with a result; any other stop or failure ends the
    // workflow's run with its reason, and the analysis goes with this handler.
    auto* lbs = dynamic_cast<TLittleBootstrapMLThread*>(&thread);
    const bool stopped = IsCancelled(thread) && !(lbs && lbs->Salvaged());
    if (stopped || !thread.Success()) {
      if (FRun.Progress) FRun.Progress->Hide();
      EndWorkflowRunWithoutResult(*info, thread, stopped, "the likelihood analysis");
      return false;
    }
    // The receiver is copied out first, since the analysis that holds it is given away in the next
    // statement; release makes the receiver responsible for the analysis.
    TAnalysisInfoReceiver receiver = info->OwnerCallback;
    receiver(*FRun.TakeInfo().release());
    return false;
  }
  if (!IsCancelled(thread)) info->AnalysisSummary->ReadAnalysisInfo(info);
  return true;
}

void TMLThreadTerminator::PrepareDisplay() {
  if (!FRun.Progress) return;
  FRun.Progress->UpdateRunStatusInfo("Status", "Preparing display");
  FRun.Progress->Refresh();
}

// The supports are completed while FRun still owns the analysis, because TakeInfo hands it to the
// display.
bool TMLThreadTerminator::ShowBootstrap() {
  PrepareBootstrapTree();
  return TreeResultOpeners().MLBootstrapTree(FRun.TakeInfo());
}

void TMLThreadTerminator::PrepareBootstrapTree() {
  TAnalysisInfo& info = *FRun.Info;
  if (!info.MyOriTreeList) info.SetMyOriTreeList(std::make_unique<TTreeList>());
  if (info.MyOriTreeList->Count() == 0) {
    // The thread left no tree: the analyzer's tree with the supports the replicates' splits give.
    auto tree = std::make_unique<TTreeData>(info.NoOfSeqs, true, false, true);
    if (info.MyMLAnalyzer) info.MyMLAnalyzer->GetTreeData(*tree);
    tree->SetIsStats(true);
    if (info.MyBootPartitions) {
      std::vector<double> support;
      info.MyBootPartitions->GetBranchFrequencies(NodeArrayOf(*tree), &support);
      const int32_t n = tree->NoOfOTUs();
      // Internal nodes follow the tips, so support k belongs to node n + k. With 4 tips, supports
      // 0, 1 and 2 go to nodes 4, 5 and 6, and the bound 2n - 1 = 7 drops surplus entries.
      for (std::size_t k = 0; k < support.size() && n + static_cast<int32_t>(k) < 2 * n - 1; ++k)
        tree->SetStats(n + static_cast<int32_t>(k), support[k]);
    }
    info.MyOriTreeList->Add(std::move(tree));
  }
  // The total frequency is rounded to the nearest whole count; without partitions MyBootReps is
  // used.
  info.ValidReps = info.MyBootPartitions
                       ? static_cast<int32_t>(std::lround(info.MyBootPartitions->GetTotalFrequency()))
                       : info.MyBootReps;
}

void TMLThreadTerminator::OnMLThreadDone(TKESTThread& thread) {
  ReportingFailures(FRun, [&] {
    if (Prologue(thread)) {
      TAnalysisInfo& info = *FRun.Info;
      const bool cancelled = IsCancelled(thread);
      auto* boot = dynamic_cast<TBootstrapMLThread*>(&thread);
      // For a bootstrap thread a stop is not a failure, as its completed replicates may still be
      // shown; for other threads a stop or a missing success raises.
      const bool failed = boot ? !thread.Success() && !cancelled : cancelled || !thread.Success();
      if (failed) RaiseRunFailure(thread, cancelled);
      const TTreePack& pack = *info.MyTreePack;
      if (cancelled) {
        // boot is not null here: a cancelled thread of another type has raised above. The cancel
        // flag is cleared only if the display reports that it showed the tree.
        if (!boot->KeepsCompletedReplicates()) return;
        if (ShowBootstrap()) boot->SetIsCancelled(false);
      } else {
        PrepareDisplay();
        TTreeResultOpeners& open = TreeResultOpeners();
        const TProcessPack* request = info.MyProcessPack();
        // The first matching option decides, so a run that infers a tree is shown as a tree even
        // when clock or rate options are set as well.
        if (pack.DoesContain(ttInferTree)) {
          if (pack.DoesContain(ttBootstrap))
            ShowBootstrap();
          else
            open.MLTree(FRun.TakeInfo());
        } else if (pack.DoesContain(ttClock) && pack.DoesContain(ttUserTree)) {
          if (request && request->HasProcessType(ppMLClock))
            open.ClockTest(FRun.TakeInfo());
          else
            open.MLTree(FRun.TakeInfo());
        } else if (pack.DoesContain(ttAncState) || pack.DoesContain(ttBLens)) {
          open.MLTree(FRun.TakeInfo());
        } else if (pack.DoesContain(ttClockTest)) {
          if (info.InitialUsrOperation == dtdoMLClockTest) open.ClockTest(FRun.TakeInfo());
        } else if (pack.DoesContain(ttPattern) || pack.DoesContain(ttTsTvBias) || pack.DoesContain(ttGamma)) {
          open.SubstitutionPattern(FRun.TakeInfo());
        } else if (pack.DoesContain(ttSiteRates)) {
          open.SiteRates(FRun.TakeInfo());
        }
      }
    }
  });
  // A return inside the lambda leaves only the lambda, so the count is undone and the run released
  // on that path too.
  Epilogue();
}

void TMLThreadTerminator::OnBootstrapThreadDone(TKESTThread& thread) {
  ReportingFailures(FRun, [&] {
    if (Prologue(thread)) {
      auto* boot = dynamic_cast<TBootstrapMLThread*>(&thread);
      const bool cancelled = IsCancelled(thread);
      if (boot && !cancelled && !thread.Success()) RaiseRunFailure(thread, false);
      if (!boot) throw EKestError(Format("expected TBootstrapMLThread but got %s", thread.GetThreadName()));
      // Stopped with the completed replicates declined: nothing to show.
      if (cancelled && !boot->KeepsCompletedReplicates()) return;
      if (!cancelled) {
        PrepareDisplay();
        if (!FRun.Info->MyTreePack->DoesContain(ttBootstrap))
          throw EKestError(Format("expected TBootstrapMLThread but got %s", thread.GetThreadName()));
      }
      if (ShowBootstrap() && cancelled) boot->SetIsCancelled(false);
    }
  });
  Epilogue();
}

void TMLThreadTerminator::OnLittleBootstrapThreadDone(TKESTThread& thread) {
  ReportingFailures(FRun, [&] {
    auto* lbs = dynamic_cast<TLittleBootstrapMLThread*>(&thread);
    if (!lbs)
      throw EKestError(Format("expected TLittleBootstrapMLThread but got %s", thread.GetThreadName()));
    // A stop that kept enough replicates is treated as a finished run from here on, and must also
    // report success to reach the display.
    const bool stopped = !lbs->Salvaged() && (lbs->IsCancelled() || thread.Cancelled());
    if (!stopped && !thread.Success()) {
      // When Prologue returns false the workflow has already been told of the failure, so it is
      // not raised a second time.
      if (!Prologue(thread)) return;
      RaiseRunFailure(thread, false);
    }
    if (stopped && FRun.Info && FRun.Info->OwnerCallback) {
      Prologue(thread);
      return;
    }
    if (stopped) {
      // The stop kept too few replicates: its message says so, and nothing opens.
      if (auto* t = dynamic_cast<TMLTreeThread*>(&thread)) t->Analyzer = nullptr;
      if (FRun.Progress) FRun.Progress->Hide();
      if (!thread.Messages().empty()) UI().ShowMessage(thread.GetMessagesText());
      return;
    }
    if (!Prologue(thread)) return;
    TAnalysisInfo& info = *FRun.Info;
    // Prologue skips the summary while the thread still counts as cancelled, which a salvaged run
    // may, so it is filled here.
    if (lbs->Salvaged()) info.AnalysisSummary->ReadAnalysisInfo(&info);
    PrepareDisplay();
    if (FRun.Progress) FRun.Progress->Hide();
    // A run that ended shows its log with its display ("LBS Run Log"); "LBS Log" is the failed run's.
    if (DisplayLogs() && info.LbsRunLog && !info.MyTreePack->DoesContain(ttInferTree))
      OpenStringListInEditor(info.LbsRunLog.get(), "LBS Log", false);
    const TDistTreeDlgOption op = info.InitialUsrOperation;
    if (op == dtdoLbsTiming && info.MyNodeTimesLines)
      OpenStringListInEditor(info.MyNodeTimesLines.get(), "Divergence Times", false);
    if (DisplayLogs() && !lbs->CoverageReport().empty()) {
      TStringList coverage;
      for (const std::string& line : lbs->CoverageReport()) coverage.Add(line);
      OpenStringListInEditor(&coverage, "LBS Site Pattern Coverage", false);
    }
    if (lbs->DoubleCheckSummary()) {
      TStringList summary;
      std::istringstream text(lbs->GetLbsSummaryText());
      for (std::string line; std::getline(text, line);) summary.Add(line);
      OpenStringListInEditor(&summary, "Double-Check Summary", false);
    }
    for (const std::string& m : thread.Messages()) UI().ShowMessage(m);
    // Each branch finishes its changes to the analysis before TakeInfo, and info must not be used
    // afterwards. op is a copy, so testing it does not depend on the analysis.
    if (info.MyTreePack->DoesContain(ttInferTree)) {
      info.LbsReplicateTreeLists = lbs->ReplicateTreeLists();
      PrepareBootstrapTree();
      TreeResultOpeners().LittleBootstrapTree(FRun.TakeInfo(), nullptr);
    } else if (op == dtdoLbsTiming && lbs->DatedTree()) {
      // Timing runs are marked as local clock with or without a dated tree; what differs is the
      // display that opens.
      info.ClockType = ctLocal;
      TreeResultOpeners().LittleBootstrapTree(FRun.TakeInfo(), lbs->TakeDatedTree());
    } else if (op == dtdoLbsTiming) {
      info.ClockType = ctLocal;
      ShowRizIvozMLTree(FRun.TakeInfo(), 0);
    } else if (op == dtdoLbsGamma || op == dtdoLbsTsTvBias)
      TreeResultOpeners().SubstitutionPattern(FRun.TakeInfo());
    else
      TreeResultOpeners().MLTree(FRun.TakeInfo());
  });
  Epilogue();
}

void TMLThreadTerminator::Epilogue() {
  UndoMLRunCount();
  FRun.Free();
}

void StartModelSelectionRun(std::unique_ptr<TTreeSearchThread> thread, TTreeRun run,
                            std::function<void(TKESTThread& thread, TTreeRun& run)> done) {
  // The plain pointers are read before the move empties run; they stay usable because held keeps
  // the same objects as long as the callback exists.
  TAnalysisInfo* info = run.Info.get();
  TRuntimeProgress* progress = run.Progress.get();
  // The main window's handler reads the thread; the run goes after it.
  auto held = std::make_shared<TTreeRun>(std::move(run));
  StartTreeRunThread(std::move(thread), info, progress, [held, done = std::move(done)](TKESTThread& t) {
    if (auto* m = dynamic_cast<TMLTreeThread*>(&t)) m->Analyzer = nullptr;
    if (held->Progress) held->Progress->Hide();
    done(t, *held);
  });
}

}  // namespace kest
