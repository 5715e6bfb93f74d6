/*
 * Prepares a little-bootstrap or DorirOzodu request and hands it to the matching thread.
 * LaunchSubsamplingAnalysis loads a user tree if one is named, prepares the data, applies the size
 * limits, counts the run and calls Dispatch, which looks at the operation first and at the tree
 * pack's flags second. The TTreeRun moves along this path, so a function that has passed it on
 * holds an empty one. Replicate number and partition list must be on the analysis before the
 * little-bootstrap thread is set up, because it copies the one and borrows the other.
 */
#include "results/ProcessLbsCmds.h"

#include <memory>

#include "analysis/AnalysisInfo.h"
#include "analysis/OptionCaptions.h"
#include "analysis/ProcessPack.h"
#include "core/ErrorReporting.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/RuntimeProgress.h"
#include "core/UIServices.h"
#include "data/D_InputSeqData.h"
#include "distance/DistCommand.h"
#include "distance/NoCommonSites.h"
#include "methods/LittleBootstrapMLThread.h"
#include "methods/ModelSelectionThreads.h"
#include "results/MLThreadTerminator.h"
#include "tree/PartitionList.h"

namespace kest {

namespace {

constexpr int kHelpTooFewTaxa = 4513;

TKESTThread::TNotifyEvent& DorirOzoduDone() {
  static TKESTThread::TNotifyEvent handler;
  return handler;
}

// Must run before LaunchLittleBootstrapsSearch, which copies MyBootReps and keeps a bare pointer
// to this list. A second call frees the earlier list, so it must not happen while a thread still
// uses it.
void PrepareBootstrapBookkeeping(TAnalysisInfo& info) {
  info.MyBootReps = info.MyTreePack->BootReps;
  info.MyBootPartitions = std::make_unique<TPartitionList>(info.NoOfSeqs, 0, false);
}

// Starts the thread the request names; false when no case accepts it.
void Dispatch(TTreeRun run) {
  TAnalysisInfo& info = *run.Info;
  const TTreePack& pack = *info.MyTreePack;
  const TDistTreeDlgOption op = info.InitialUsrOperation;
  if (op == dtdoMLDorirOzodu) return LaunchDorirOzoduAnalysis(std::move(run));
  if (op == dtdoLbsAnalyzeTree || op == dtdoLbsGamma || op == dtdoLbsTsTvBias) {
    PrepareBootstrapBookkeeping(info);
    return LaunchLittleBootstrapsSearch(std::move(run));
  }
  if (pack.DoesContain(ttInferTree)) {
    // Inferring a tree here takes ttBootstrap together with either subsampling or adaptive
    // replicates. A pack with both tree types but neither setting ends in the second exception.
    if (!pack.DoesContain(ttBootstrap))
      throw EKestError("invalid developer call to subsampling bootstrap procedures");
    PrepareBootstrapBookkeeping(info);
    if (!info.IsSubsampling && !info.UseAdaptiveRepsPerSample)
      throw EKestError("invalid developer call to subsampling procedures");
    return LaunchLittleBootstrapsSearch(std::move(run));
  }
  // Ancestral states or branch lengths qualify only with IsSubsampling; adaptive replicates
  // without it fall through to the exception below.
  if ((pack.DoesContain(ttAncState) || pack.DoesContain(ttBLens)) && info.IsSubsampling) {
    PrepareBootstrapBookkeeping(info);
    return LaunchLittleBootstrapsSearch(std::move(run));
  }
  // A request no case accepts: said, not left hanging with its progress window up.
  throw EKestError("invalid developer call to subsampling procedures");
}

}  // namespace

void LaunchLittleBootstrapsSearch(TTreeRun run) {
  TAnalysisInfo& info = *run.Info;
  auto thread = std::make_unique<TLittleBootstrapMLThread>(info);
  if (info.DoLbsDoubleCheck) {
    // At 100 percent a subsample already takes the full share of sites, so the double check is
    // switched off and the user is told; at 99 it stays on.
    if (info.PercentSitesPerSubSample < 100) {
      thread->SetDoubleCheck(true);
    } else {
      thread->SetDoubleCheck(false);
      UI().ShowMessage(
          "The robust adaptive speed option was disabled because the maximum number of sites are already "
          "being "
          "used.");
    }
  }
  thread->PartitionList = info.MyBootPartitions.get();
  thread->NoOfBootReps = info.MyBootReps;
  if (const auto seed = FixedBootstrapSeed()) thread->Seed = *seed;
  // The bare pointers are read before run moves into the terminator, because the move leaves run
  // empty. The lambda's shared_ptr then keeps the terminator alive for the done handler.
  TRuntimeProgress* progress = run.Progress.get();
  if (progress && info.IsLargeDataset()) progress->AddProgressPanel("Initializing");
  TAnalysisInfo* infoPtr = run.Info.get();
  auto term = std::make_shared<TMLThreadTerminator>(std::move(run));
  StartTreeRunThread(std::move(thread), infoPtr, progress,
                     [term](TKESTThread& t) { term->OnLittleBootstrapThreadDone(t); });
}

void StartSubsampledDating(TTreeRun run) {
  // The count is taken first, and an exception from the launch takes it back before passing on, so
  // the caller must not undo it again.
  CountMLRun(*run.Info);
  try {
    LaunchLittleBootstrapsSearch(std::move(run));
  } catch (...) {
    UndoMLRunCount();
    throw;
  }
}

void SetDorirOzoduDoneHandler(TKESTThread::TNotifyEvent done) {
  DorirOzoduDone() = std::move(done);
}

void LaunchDorirOzoduAnalysis(TTreeRun run) {
  TAnalysisInfo& info = *run.Info;
  if (run.Progress && !run.Progress->Visible()) run.Progress->Show();
  info.UseSmartFiltersForModelTest = true;
  info.MyTreePack->AddType(ttDorirOzodu);
  // Refused before a thread exists: the done lambda calls this handler without testing it, and
  // calling an empty std::function throws.
  if (!DorirOzoduDone())
    throw EKestError("The model selection results window is not available in this build");
  auto thread = std::make_unique<TDorirOzoduThread>(info.NumberOfThreads);
  if (const auto seed = FixedBootstrapSeed()) thread->Seed = *seed;
  thread->MLAnalysisInfo = &info;
  thread->ModelTestStatus = "Testing models";
  StartModelSelectionRun(std::move(thread), std::move(run), [](TKESTThread& t, TTreeRun& held) {
    DorirOzoduDone()(t);
    held.Free();
  });
}

void LaunchSubsamplingAnalysis(TTreeRun run, TProcessPack& request) {
  // Tells the catch blocks whether CountMLRun was reached: a failure while preparing data must not
  // undo a count that was never taken.
  bool counted = false;
  try {
    TAnalysisInfo& info = *run.Info;
    run.Progress->AddRunStatusInfo("Status", "Preparing data");
    run.Progress->Show();
    run.Progress->Refresh();
    const TDistTreeDlgOption op = info.InitialUsrOperation;
    if (info.MyTreePack->DoesContain(ttUserTree)) {
      const bool required = op == dtdoMLClockTest || op == dtdoMLInferAncSeq ||
                            op == dtdoMLPredictLivingSeq || op == dtdoMLComputeUserTreeBLens ||
                            op == dtdoEpML;
      if (!info.LoadUserTreeFile(op, info.UserTreeFile, required, ttInferTree, nullptr, run.Progress.get())) {
        run.Free();
        return;
      }
    }
    if (!run.Progress->Visible()) run.Progress->Show();
    D_InputSeqData()->PrepareDataForMLAnalysisEx(&info, info.UsesAdaptiveSitePercentage(), info.MySiteIndex);
    info.AnalysisSummary->NumTaxa = info.NoOfSeqs;
    info.AnalysisSummary->NumSites = info.NoOfSites;
    run.ShowSizes();
    if (info.NoOfSites < 1)
      RaiseErrorMessage(kHelpNoCommonSites, NoCommonSitesMessage("No common sites found. \r\n "), true);
    if (info.NoOfSeqs < 3)
      RaiseErrorMessage(kHelpTooFewTaxa, "At least three sequences are needed for likelihood analysis", true);
    const int32_t initial = info.MLInitialTreeOption;
    // Initial tree options 3, 4 and 6 raise the limit from three sequences to four. Three
    // sequences with option 3 stop here, while three with option 0 go on unless a bootstrap is
    // asked for.
    if (op != dtdoMLDorirOzodu && info.NoOfSeqs < 4 && (initial == 3 || initial == 4 || initial == 6))
      RaiseErrorMessage(
          kHelpTooFewTaxa,
          Format("At least 4 taxa are needed to use MP for creating the initial tree. Try setting "
                 "the \"%s\" setting to \"%s\"",
                 InitialTreeForMLCaption, "Make initial tree automatically (Neighbor Joining)"),
          true);
    if (info.MyTreePack->DoesContain(ttBootstrap) && info.NoOfSeqs < 4)
      RaiseErrorMessage(kHelpTooFewTaxa, "At least four taxa are needed for bootstrapping.", true);
    if (!request.SettingsOnly) info.SetProcessPack(nullptr);
    CountMLRun(info);
    counted = true;
    Dispatch(std::move(run));
  } catch (const EAbort&) {
    EndUnstartedMLRun(run, counted);
    UI().ShowMessage("SU analysis cancelled");
  } catch (const std::exception& e) {
    EndUnstartedMLRun(run, counted);
    if (e.what()[0] != '\0') ShowExceptionMessage(e);
  }
}

}  // namespace kest
