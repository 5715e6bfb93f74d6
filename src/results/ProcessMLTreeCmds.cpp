/*
 * Takes likelihood requests from their options to a started thread. LaunchMLAnalysis collects the
 * options, passes subsampling requests to LaunchSubsamplingAnalysis, prepares and checks the data,
 * counts the run and lets StartChosenThread pick a starter by operation and tree-pack flags. The
 * TTreeRun moves with each step into the thread's done handler, so it is empty for the code that
 * gave it away. The count must stay balanced: a false from a starter, or an exception, makes the
 * launcher undo it. The launcher for IQ-TREE user trees makes similar checks but starts no thread
 * and counts nothing.
 */
#include "results/ProcessMLTreeCmds.h"

#include <memory>

#include "analysis/AnalysisInfo.h"
#include "analysis/AnalysisLaunchers.h"
#include "analysis/ProcessPack.h"
#include "analysis/VorelRun.h"
#include "analysis/WorkflowOwner.h"
#include "core/ErrorReporting.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/RuntimeProgress.h"
#include "core/UIServices.h"
#include "data/D_InputSeqData.h"
#include "distance/DistCommand.h"
#include "distance/NoCommonSites.h"
#include "methods/ModelSelectionThreads.h"
#include "ml/ModelTestThread.h"
#include "ml/analyzer/MLTreeAnalyzer.h"
#include "ml/threads/BootstrapMLThread.h"
#include "ml/threads/MLClockTestThread.h"
#include "ml/threads/MLTreeSearchThread.h"
#include "results/EvolutionaryProbabilities.h"
#include "results/MLThreadTerminator.h"
#include "results/ProcessLbsCmds.h"
#include "tree/PartitionList.h"
#include "tree/SimpleTreeDataAdapter.h"
#include "tree/TreeList.h"

namespace kest {

namespace {

// Site rates on a user tree: a tree in time units gives the rates an absolute scale, its height.
void TakeUserTreeTimeScale(TAnalysisInfo& info) {
  info.AnalysisSummary->AddCalculatedValue("vaduzaze", info.MyUserNewickTree);
  if (!info.UserTreeHasTimes) return;
  // UserTreeHasTimes stays true only when a height has been set. A tree whose tips lie at unequal
  // distances from the root, such as 3 and 5, has no single height, so the flag is cleared and
  // UserTreeHeight is left alone.
  if (IsNewickTreeUltrametric(info.MyUserNewickTree, &info.MyOtuNames)) {
    info.UserTreeHeight = GetNewickTreeHeight(info.MyUserNewickTree, &info.MyOtuNames);
  } else {
    UI().ShowMessage("User tree is not ultrametric. Absolute site-by-site rates will NOT be calculated.");
    info.UserTreeHasTimes = false;
  }
}

constexpr int kHelpTooFewTaxa = 4513;

// A function-local static is built at first use, so the handler can be set whatever order the
// program's other statics are built in.
TKESTThread::TNotifyEvent& ModelTestDone() {
  static TKESTThread::TNotifyEvent handler;
  return handler;
}

TKESTThread::TNotifyEvent& AdaptiveModelTestDone() {
  static TKESTThread::TNotifyEvent handler;
  return handler;
}

// The bare pointers are read before the run moves into the terminator, because the move leaves run
// empty. The thread works on an analysis that the terminator holds, and the lambda's shared_ptr
// keeps the terminator alive. The bootstrap argument picks which of its two handlers ends the run.
template <class TThread>
bool StartWithMLTerminator(std::unique_ptr<TThread> thread, TTreeRun run, bool bootstrap) {
  thread->MLAnalysisInfo = run.Info.get();
  TAnalysisInfo* info = run.Info.get();
  TRuntimeProgress* progress = run.Progress.get();
  auto term = std::make_shared<TMLThreadTerminator>(std::move(run));
  // A thread that could not start has run its handler, which undid the count: it counts as handed over.
  StartTreeRunThread(std::move(thread), info, progress, [term, bootstrap](TKESTThread& t) {
    if (bootstrap)
      term->OnBootstrapThreadDone(t);
    else
      term->OnMLThreadDone(t);
  });
  return true;
}

// Starts the thread the options name; false when none of them starts one.
bool StartChosenThread(TTreeRun run, TDistTreeDlgOption operation) {
  TAnalysisInfo& info = *run.Info;
  const TTreePack& pack = *info.MyTreePack;
  if (operation == dtdoMLIQTree) throw EKestError("Application Error: invalid call to DoIQTreeInference");
  if (operation == dtdoMLModelTestIQTree)
    throw EKestError("Application Error: invalid call to DoIQTreeModelSelection");
  // These two operations win over the pack's flags, so a model test goes to its own thread even
  // when the pack also holds ttInferTree.
  if (operation == dtdoMLModelTest) return StartModelTestThread(std::move(run));
  if (operation == dtdoEpML) return StartEpAnalysis(std::move(run));
  // The pair is tested before ttInferTree alone; in the other order a bootstrap request would
  // start a plain search. The partition list is made here because the bootstrap thread only gets a
  // pointer to it.
  if (pack.DoesContain(ttInferTree) && pack.DoesContain(ttBootstrap)) {
    info.MyBootReps = pack.BootReps;
    info.MyBootPartitions = std::make_unique<TPartitionList>(info.NoOfSeqs, 0, false);
    return StartMLBootstrapThread(std::move(run));
  }
  if (pack.DoesContain(ttInferTree)) return StartMLTreeSearchThread(std::move(run));
  if (pack.DoesContain(ttModelTest)) return StartModelTestThread(std::move(run));
  if (pack.DoesContain(ttClockTest)) {
    if (operation != dtdoMLClockTest) return false;
    return StartMLClockTestThread(std::move(run));
  }
  if (pack.DoesContain(ttAncState) || pack.DoesContain(ttBLens)) {
    if (pack.DoesContain(ttClock) && !info.OutgroupDefined()) {
      // False from this function makes LaunchMLAnalysis undo one count, so the count is taken
      // again before returning: 1 on entry, 0 after the failed prompt, 1 again here and 0 in the
      // launcher. Without that step it would be taken off twice.
      if (PromptForOutgroup(info, run.Progress.get()) != 1) {
        UI().ShowMessage(
            "Molecular clock test requires that an outgroup is defined but it is not. Aborting the "
            "analysis.");
        // The prompt has undone the count.
        CountMLRun(info);
        return false;
      }
    }
    return StartMLAnalyzeUserTreeThread(std::move(run));
  }
  // Requests get here only without the tree types tested above, so these fits of patterns and
  // rates share the search thread but never compete with a real search.
  if (pack.DoesContain(ttPattern) || pack.DoesContain(ttTsTvBias) || pack.DoesContain(ttSiteRates) ||
      pack.DoesContain(ttGamma))
    return StartMLTreeSearchThread(std::move(run));
  return false;
}

}  // namespace

void SetModelTestDoneHandler(TKESTThread::TNotifyEvent done) {
  ModelTestDone() = std::move(done);
}

void SetAdaptiveModelTestDoneHandler(TKESTThread::TNotifyEvent done) {
  AdaptiveModelTestDone() = std::move(done);
}

bool StartMLTreeSearchThread(TTreeRun run) {
  if (run.Progress) {
    run.Progress->UpdateRunStatusInfo("Status", "Computing tree");
    run.Progress->ProcessMessages();
  }
  return StartWithMLTerminator(std::make_unique<TMLTreeSearchThread>(nullptr), std::move(run), false);
}

bool StartMLBootstrapThread(TTreeRun run) {
  const TAnalysisInfo& info = *run.Info;
  auto thread = std::make_unique<TBootstrapMLThread>(nullptr);
  thread->Adaptive = info.UseAdaptiveRepsPerSample;
  // An adaptive run ignores the requested number of replicates and begins with kAdaptiveStartReps.
  // A fixed run uses MyBootReps, which StartChosenThread has filled together with the partition
  // list.
  thread->NoOfBootReps =
      info.UseAdaptiveRepsPerSample ? TBootstrapMLThread::kAdaptiveStartReps : info.MyBootReps;
  thread->PartitionList = info.MyBootPartitions.get();
  if (const auto seed = FixedBootstrapSeed()) thread->Seed = *seed;
  return StartWithMLTerminator(std::move(thread), std::move(run), true);
}

bool StartMLAnalyzeUserTreeThread(TTreeRun run) {
  TAnalysisInfo& info = *run.Info;
  auto thread = std::make_unique<TMLTreeAnalyzeThread>(nullptr);
  const TDistTreeDlgOption op = info.InitialUsrOperation;
  if (info.MyTreePack->DoesContain(ttClock) || op == dtdoMLInferAncSeq || op == dtdoMLInferAncSeqVorel) {
    // The outgroup goes into the tree list before the thread starts. OutgroupList points at the
    // analysis's own names, so they must stay in place while the thread runs.
    info.GroupInfo().ApplyOutgroupToTreeList();
    thread->OutgroupList = &info.MyGpNames();
  }
  thread->DoOptimizeBLens = true;
  thread->DoOptimizeParams = true;
  return StartWithMLTerminator(std::move(thread), std::move(run), false);
}

bool StartMLClockTestThread(TTreeRun run) {
  TAnalysisInfo& info = *run.Info;
  if (!info.OutgroupDefined() && !IsRootedNewickTree(info.MyUserNewickTree, &info.MyOtuNames)) {
    if (PromptForOutgroup(info, run.Progress.get()) != 1) {
      UI().ShowMessage(
          "the molecular clock test requires a rooted tree but the input tree is not rooted. Aborting "
          "analysis.");
      // The prompt has undone the count; the caller undoes it once more.
      CountMLRun(info);
      return false;
    }
  }
  auto thread = std::make_unique<TMLClockTestThread>(nullptr);
  // The fit without the clock fits the model's parameters too: left at their start values it ends below the
  // other analyses' fit of the same model, and the clock fit (which fits them) looks the better for it.
  thread->DoOptimizeParams = true;
  return StartWithMLTerminator(std::move(thread), std::move(run), false);
}

bool StartModelTestThread(TTreeRun run) {
  TAnalysisInfo& info = *run.Info;
  std::unique_ptr<TModelTestThread> thread =
      info.UseSmartFiltersForModelTest ? std::make_unique<TAdaptiveModelTestThread>(info.NumberOfThreads)
                                       : std::make_unique<TModelTestThread>(nullptr, info.NumberOfThreads);
  thread->ModelTestStatus = info.isAminoAcid() ? "Testing protein models" : "Testing DNA models";
  thread->MLAnalysisInfo = &info;
  StartModelSelectionRun(std::move(thread), std::move(run), [](TKESTThread& t, TTreeRun& held) {
    // A filtered test ends in the adaptive handler if one is set and in the plain one if not; an
    // unfiltered test uses the plain handler even when both are set. They are looked up when the
    // thread ends, so a handler installed during the run is used.
    const TKESTThread::TNotifyEvent& done =
        dynamic_cast<TAdaptiveModelTestThread*>(&t) && AdaptiveModelTestDone() ? AdaptiveModelTestDone()
                                                                               : ModelTestDone();
    // A workflow element's request: the main window's handler ends the run (its results display leaves
    // such an analysis alone) and the element takes the finished analysis.
    const bool toOwner = held.Info && held.Info->OwnerCallback && t.Success() && !t.Cancelled();
    if (done) {
      done(t);
    } else {
      // With no handler to end the run, the count is ended here, or it would outlast the thread.
      UndoMLRunCount();
      if (!toOwner)
        UI().ShowErrorMessage("The model selection results window is not available in this build");
    }
    if (toOwner && held.Info) {
      // Copied first, since TakeInfo empties held.Info and the callback could no longer be reached
      // through it.
      TAnalysisInfoReceiver receiver = held.Info->OwnerCallback;
      std::unique_ptr<TAnalysisInfo> info = held.TakeInfo();
      // The run's progress window and thread go now; the analysis outlives them.
      info->SetRuntimeProgress(nullptr);
      // The analyzer's callbacks are cleared along with the progress pointer, because held.Free()
      // below ends the run while the analyzer lives on with the receiver.
      if (TMLTreeAnalyzer* a = info->MyMLAnalyzer.get()) {
        a->OnProgress = nullptr;
        a->CheckCancelEvent = nullptr;
      }
      receiver(*info.release());
    } else if (held.Info && held.Info->OwnerCallback) {
      // A failed or stopped selection leaves its element without a result: its run ends here.
      if (TProcessPack* request = held.Info->MyProcessPack())
        ReportOwnerFailure(request->Owner, t.Cancelled()
                                               ? std::string("the model selection was stopped")
                                               : "the model selection failed: " + t.GetMessagesText());
    }
    held.Free();
  });
  return true;
}

void LaunchMLAnalysis(TDistTreeDlgOption operation, TProcessPack& request) {
  TTreeRun run(request, operation);
  bool counted = false;
  try {
    TAnalysisInfo& info = *run.Info;
    try {
      // A false ends the launch without a message. Exceptions from the options are shown as plain
      // messages, apart from the error report at the end of this function.
      if (!run.GetOptions(operation, SequenceOptionsFacts())) return;
    } catch (const std::exception& e) {
      run.Free();
      if (e.what()[0] != '\0') UI().ShowMessage(e.what());
      return;
    }
    // Handed over before any progress or data work, because LaunchSubsamplingAnalysis prepares,
    // counts and reports by itself. The return keeps the moved run from being used again.
    if (info.IsSubsamplingOperation()) {
      LaunchSubsamplingAnalysis(std::move(run), request);
      return;
    }
    run.Progress->AddRunStatusInfo("Status", "Preparing data");
    run.Progress->Show();
    if (operation == dtdoMLInferAncSeqVorel) {
      // The ttUserTree branch below throws for this operation unless IsVorelAnalysis is set and
      // the built-in species tree is in use; no tree file is loaded for it.
      if (request.ContainsProcessType(ppVorelAncestInfer)) {
        info.IsVorelAnalysis = true;
        info.VorelOutgroupName = "Lamprey";
        BeginVorelRun(&info);
      }
      info.InitialSiteIndex = TakeVorelRequestSite(request);
    }
    if (info.MyTreePack->DoesContain(ttUserTree)) {
      if (operation == dtdoMLInferAncSeqVorel) {
        if (!info.IsVorelAnalysis || !info.UseBuiltInSpeciesTree())
          throw EKestError("unhandled UCSC tree version");
      } else {
        if (!info.LoadUserTreeFile(operation, info.UserTreeFile, true, ttInferTree, nullptr,
                                   run.Progress.get())) {
          run.Free();
          return;
        }
      }
    }
    if (!run.Progress->Visible()) run.Progress->Show();
    D_InputSeqData()->PrepareDataForMLAnalysisEx(&info, info.UsesAdaptiveSitePercentage(), info.MySiteIndex);
    if (operation == dtdoMLInferSiteBySiteRates && info.MyTreePack->DoesContain(ttUserTree))
      TakeUserTreeTimeScale(info);
    info.AnalysisSummary->NumTaxa = info.NoOfSeqs;
    info.AnalysisSummary->NumSites = info.NoOfSites;
    run.ShowSizes();
    if (info.NoOfSites < 1)
      RaiseErrorMessage(kHelpNoCommonSites, NoCommonSitesMessage("No common sites found. \r\n "));
    // The limit depends on the task: three sequences pass for a fit of a given tree, but fail here
    // for dtdoMLTree and further down when a bootstrap is asked for; two always fail. The checks
    // stand before CountMLRun, so a refused data set leaves no count to undo.
    if (info.InitialUsrOperation == dtdoMLTree && info.NoOfSeqs < 4)
      RaiseErrorMessage(kHelpTooFewTaxa,
                        "At least four sequences are needed for likelihood tree construction");
    if (info.NoOfSeqs < 3)
      RaiseErrorMessage(kHelpTooFewTaxa, "At least three sequences are needed for likelihood analysis");
    if (info.MyTreePack->DoesContain(ttBootstrap) && info.NoOfSeqs < 4)
      RaiseErrorMessage(kHelpTooFewTaxa, "At least four taxa are needed for bootstrapping.");
    if (!request.SettingsOnly) info.SetProcessPack(nullptr);
    // From here on a failure must also take the count back. The run itself is moved out by the
    // next call, so the flag is what tells the catch blocks about it.
    CountMLRun(info);
    counted = true;
    // A request that starts nothing ends its count here: else later runs stay restricted until restart.
    if (!StartChosenThread(std::move(run), operation)) UndoMLRunCount();
  } catch (const EAbort&) {
    EndUnstartedMLRun(run, counted);
    UI().ShowMessage("ML analysis cancelled");
  } catch (const std::exception& e) {
    EndUnstartedMLRun(run, counted);
    if (!request.IsSettingsOnly() && e.what()[0] != '\0') ShowExceptionMessage(e);
  }
}

void LaunchIQTreeUserTreeAnalysis(TDistTreeDlgOption operation, TProcessPack& request) {
  TTreeRun run(request, operation);
  try {
    TAnalysisInfo& info = *run.Info;
    if (!run.GetOptions(operation, SequenceOptionsFacts())) return;
    if (info.MyTreePack->DoesContain(ttUserTree) &&
        !info.LoadUserTreeFile(operation, info.UserTreeFile, true, ttInferTree, nullptr, nullptr)) {
      run.Free();
      return;
    }
    // The call needs a place for site indices, but this function does not read them: preparation
    // serves here to check the size of the data.
    std::vector<int32_t> sites;
    D_InputSeqData()->PrepareDataForMLAnalysis(&info, sites);
    if (info.NoOfSites < 1)
      RaiseErrorMessage(kHelpNoCommonSites, NoCommonSitesMessage("No common sites found. \r\n "));
    if (info.NoOfSeqs < 3)
      RaiseErrorMessage(kHelpTooFewTaxa, "At least three sequences are needed for likelihood analysis");
    if (info.MyTreePack->DoesContain(ttBootstrap) && info.NoOfSeqs < 4)
      RaiseErrorMessage(kHelpTooFewTaxa, "At least four taxa are needed for bootstrapping.");
    // The options are collected; the external-tool code runs the program.
    run.Free();
  } catch (const std::exception& e) {
    run.Free();
    if (!request.IsSettingsOnly() && e.what()[0] != '\0') ShowExceptionMessage(e);
  }
}

void RegisterLikelihoodLaunchers() {
  RegisterAnalysisLauncher(lkML, LaunchMLAnalysis);
  RegisterAnalysisLauncher(lkIQTreeUserTree, LaunchIQTreeUserTreeAnalysis);
}

}  // namespace kest
