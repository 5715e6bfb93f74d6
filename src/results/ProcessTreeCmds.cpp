/*
 * Launches trees built from distances, taken from sequences or from a given matrix, and holds the
 * shared run object, the likelihood run count and the table of result openers. A TTreeRun owns an
 * analysis and its progress window, which point at each other. A launcher asks for options, reads
 * a user tree, prepares the data and moves the run on, into a search thread or through a starter
 * into a terminator held by the tree thread's done handler. The terminator finally passes the
 * analysis to a workflow's receiver or an opener, or reports the failure, and frees what is left.
 */
#include "results/ProcessTreeCmds.h"

#include <cmath>
#include <optional>

#include "analysis/AnalysisInfo.h"
#include "analysis/AnalysisLaunchers.h"
#include "analysis/ProcessPack.h"
#include "analysis/WorkflowOwner.h"
#include "core/ErrorReporting.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/RuntimeProgress.h"
#include "core/UIServices.h"
#include "data/D_InputDistData.h"
#include "data/D_InputSeqData.h"
#include "distance/DistCommand.h"
#include "distance/DistTreeSearch.h"
#include "distance/NoCommonSites.h"
#include "distance/SeqDistBase.h"
#include "methods/LittleBootstrapsVaduzaze.h"
#include "ml/analyzer/MLTreeAnalyzer.h"
#include "ml/models/GammaRateVariationModel.h"
#include "results/ProcessRizIvozCmds.h"
#include "results/TreeExplorerOpeners.h"
#include "shell/ActiveData.h"
#include "shell/MainFormFacts.h"
#include "shell/MultithreadedCalc.h"
#include "tree/PartitionList.h"
#include "tree/TreeData.h"
#include "tree/TreeList.h"
#include "treebuild/DistBootstrapThreads.h"
#include "treebuild/TreeSearchThread.h"

namespace kest {

// Declared with their units; registered together.
void RegisterParsimonyLauncher();
void RegisterLikelihoodLaunchers();
void RegisterDatingLaunchers();
void RegisterDiagnoseLaunchers();

namespace {

constexpr int kHelpInvalidDistances = 4510;
constexpr int kHelpTooFewTaxa = 4513;

// An empty optional means that no seed is fixed, so 0 remains usable as a real seed.
std::optional<uint64_t>& FixedSeed() {
  static std::optional<uint64_t> seed;
  return seed;
}

TKESTThread::TNotifyEvent& DistTreeSearchDone() {
  static TKESTThread::TNotifyEvent handler;
  return handler;
}

TTreeResultOpeners DefaultOpeners() {
  TTreeResultOpeners o;
  o.DistTree = ShowDistTree;
  o.DistBootstrapTree = ShowDistBootstrapTree;
  o.ParsimonyTree = ShowParsimonyTree;
  o.ParsimonyBootstrapTree = ShowParsimonyBootstrapTree;
  o.CloneTree = ShowCloneTree;
  o.MLTree = ShowMLTree;
  o.ClockTest = ShowClockTest;
  o.SiteRates = ShowSiteRates;
  o.SubstitutionPattern = ShowSubstitutionPattern;
  o.MLBootstrapTree = ShowMLBootstrapTree;
  o.LittleBootstrapTree = ShowLittleBootstrapTree;
  return o;
}

// A new tree of the analysis's taxa with branch lengths, owned by its result list; the thread fills it.
TTreeData* AddResultTree(TAnalysisInfo& info, bool withTestValues) {
  // An existing list is kept and the new tree is added to it. The raw pointer is taken before the
  // move and stays good as long as the list holds the tree.
  if (!info.MyOriTreeList) info.SetMyOriTreeList(std::make_unique<TTreeList>());
  auto tree = std::make_unique<TTreeData>(info.NoOfSeqs, true, withTestValues, withTestValues);
  TTreeData* t = tree.get();
  if (!info.MyOriTreeList->Add(std::move(tree)))
    throw EKestError("the result tree does not fit the tree list");
  return t;
}

// Starts the thread with a terminator that takes the run; the handler is the terminator's ThreadDone or
// BootstrapThreadDone.
bool StartWithTerminator(std::unique_ptr<TTreeSearchThread> thread, TTreeRun run, bool bootstrap) {
  // The bare pointers are read first because run is empty after the move. The terminator is shared
  // since a handler kept in a copyable function object cannot capture the move-only run; it lives,
  // with the analysis, as long as the handler does.
  TAnalysisInfo* info = run.Info.get();
  TRuntimeProgress* progress = run.Progress.get();
  auto term = std::make_shared<TTreeThreadTerminator>(std::move(run));
  return StartTreeRunThread(std::move(thread), info, progress, [term, bootstrap](TKESTThread& t) {
    if (bootstrap)
      term->BootstrapThreadDone(t);
    else
      term->ThreadDone(t);
  });
}

bool StartNJTreeThread(TTreeRun run, bool showProgress) {
  TAnalysisInfo& info = *run.Info;
  // The thread works on a tree and a matrix that the analysis owns. They last because the run ends
  // up in the terminator, and moving the run moves only the pointer to the analysis, not the
  // analysis itself.
  auto thread = std::make_unique<TNJTreeSearchThread>(AddResultTree(info, false), info.MyOriDistMat.Get());
  thread->ShowProgress = showProgress;
  return StartWithTerminator(std::move(thread), std::move(run), false);
}

bool StartUPGMATreeThread(TTreeRun run, bool showProgress) {
  TAnalysisInfo& info = *run.Info;
  auto thread = std::make_unique<TUPGMATreeSearchThread>(AddResultTree(info, false), info.MyOriDistMat.Get());
  thread->ShowProgress = showProgress;
  return StartWithTerminator(std::move(thread), std::move(run), false);
}

// The search level is the chosen "ME Search Level" (the pack's SearchFactor): MaxTrees is always 1.
int32_t MESearchLevel(const TAnalysisInfo& info) {
  // A chosen level wins even when it is 0; only a negative SearchFactor falls back on MaxTrees.
  // With SearchFactor 2 and MaxTrees 1 the result is 2, with -1 and 1 it is 1.
  const TTreePack& pack = *info.MyTreePack;
  if (pack.SearchFactor >= 0) return static_cast<int32_t>(pack.SearchFactor);
  return pack.MaxTrees;
}

bool StartMETreeThread(TTreeRun run, bool showProgress) {
  TAnalysisInfo& info = *run.Info;
  AddResultTree(info, false);
  auto thread = std::make_unique<TMETreeSearchThread>(info.MyOriTreeList.get(), info.MyOriDistMat.Get());
  thread->SetMakeInitialNJTree(true);
  info.SearchLevel = MESearchLevel(info);
  thread->SetSearchLevel(info.SearchLevel);
  thread->ShowProgress = showProgress;
  return StartWithTerminator(std::move(thread), std::move(run), false);
}

bool StartOLSBLenThread(TTreeRun run) {
  TAnalysisInfo& info = *run.Info;
  // With no tree there is nothing to fit lengths to, so the start is refused. The initial NJ tree
  // is switched off below to keep the user's tree as the input.
  if (!info.MyOriTreeList || info.MyOriTreeList->Count() == 0) throw EKestError("the user tree is missing");
  info.MyOriTreeList->SetIsBLen(true);
  auto thread = std::make_unique<TOLSBLenThread>(info.MyOriTreeList.get(), info.MyOriDistMat.Get());
  thread->SetMakeInitialNJTree(false);
  thread->SetSearchLevel(1);
  thread->ShowProgress = true;
  return StartWithTerminator(std::move(thread), std::move(run), false);
}

bool StartOLSLastOTUPositionThread(TTreeRun run) {
  TAnalysisInfo& info = *run.Info;
  if (!info.MyOriTreeList || info.MyOriTreeList->Count() == 0) throw EKestError("the user tree is missing");
  auto thread =
      std::make_unique<TOLSSearchLastOTUPositionThread>(info.MyOriTreeList.get(), info.MyOriDistMat.Get());
  thread->ShowProgress = true;
  return StartWithTerminator(std::move(thread), std::move(run), false);
}

// The replicates' estimator, matrix, splits and count, as the distance-tree search thread left them.
void SetUpBootstrap(TBootstrapCustomTreeThread& thread, const TAnalysisInfo& info) {
  if (!info.MyDistComputer) throw EKestError("the bootstrap has no distance computer");
  const TDistPack& pack = *info.MyDistPack;
  thread.SetDistEstimator(*info.MyDistComputer, pack.DoesContain(gdMCL));
  thread.SetNumThreads(info.NumberOfThreads);
  thread.PartitionList = info.MyBootPartitions.get();
  thread.NoOfReplicates = info.NoOfReps;
  if (const auto seed = FixedBootstrapSeed()) thread.MasterSeed = *seed;
}

// The bootstraps always report their replicates: the flag of a quick matrix would hide them all.
template <class TThread>
bool StartBootstrap(TTreeRun run) {
  TAnalysisInfo& info = *run.Info;
  TTreeData* tree = AddResultTree(info, false);
  auto thread = std::make_unique<TThread>(tree, info.MyAuxDistMat.Get());
  SetUpBootstrap(*thread, info);
  return StartWithTerminator(std::move(thread), std::move(run), true);
}

bool StartMEBootstrapThread(TTreeRun run) {
  TAnalysisInfo& info = *run.Info;
  AddResultTree(info, false);
  auto thread = std::make_unique<TBootstrapMEThread>(info.MyOriTreeList.get(), info.MyAuxDistMat.Get());
  SetUpBootstrap(*thread, info);
  return StartWithTerminator(std::move(thread), std::move(run), true);
}

// The copy of the used taxa's distances, symmetric with a zero diagonal; raises 4510 for a negative entry
// below the diagonal (a missing distance).
void CopyActiveDistances(TAnalysisInfo& info, TSquareDistMatrix& d) {
  const TD_InputDistData* data = D_InputDistData();
  if (!data) throw EKestError("Distance data are required for this analysis.");
  const std::vector<TOtuInfo*>& taxa = *info.MyUsedOtuInfos;
  const int n = static_cast<int>(taxa.size());
  d.Reset(n);
  data->CopyDistances(d.Get(), taxa, n);
  // Only the part below the diagonal is checked and then mirrored up. For three taxa the entries
  // (1,0), (2,0) and (2,1) count: d[2][0] = 0.3 gives d[0][2] = 0.3, whatever stood there.
  // Checking first keeps a negative value from being copied across.
  for (int i = 1; i < n; ++i)
    for (int j = 0; j < i; ++j)
      if (d[i][j] < 0)
        RaiseErrorMessage(kHelpInvalidDistances, "Missing data or invalid distances in the marix");
  for (int i = 0; i < n; ++i) {
    d[i][i] = 0;
    for (int j = 0; j < i; ++j) d[j][i] = d[i][j];
  }
}

// Reads the user tree of the analysis into a new result list; false when the user cancelled.
bool ReadUserTree(TTreeRun& run, TDistTreeDlgOption operation, const TProcessPack& request) {
  TAnalysisInfo& info = *run.Info;
  if (!info.MyTreePack->DoesContain(ttUserTree)) return true;
  if (!info.LoadUserTreeFile(operation, info.UserTreeFile, true, ttNJ, nullptr, run.Progress.get())) {
    if (run.Progress) run.Progress->Hide();
    UI().ShowMessage("User cancelled the calculation");
    return false;
  }
  // The list is filled on the side and adopted only after the import succeeded, so a failed read
  // leaves the analysis's list as it was. It has to be adopted before the calibrations are loaded,
  // because they are resolved on its trees.
  auto list = std::make_unique<TTreeList>();
  if (!ImportNewickAsking(*list, info.MyUserNewickTree, &info.MyOtuNames))
    throw EKestError("Failed to read the user tree: " + list->LastNewickError);
  info.SetMyOriTreeList(std::move(list));
  // A user tree may come with calibrations (workflows and the wizard name the file).
  const std::string calibrations = request.Settings.Values(kRequestCalibrationFile);
  if (!calibrations.empty()) LoadCalibrations(info, calibrations, "Failed to load calibrations");
  return true;
}

// A launcher's failure after the options step: the progress window goes, the message is shown.
void ShowLaunchFailure(TTreeRun& run, const TProcessPack& request, const std::exception& e) {
  // The run may already be empty when the error came after it was moved into a thread; both this
  // test and Free allow for that. The window goes first, so it does not stand beside the message.
  if (run.Progress) run.Progress->Hide();
  run.Free();
  if (request.IsSettingsOnly()) return;
  if (e.what()[0] != '\0') ShowExceptionMessage(e);
}

bool StartDistTreeKind(TDistTreeStart kind, TTreeRun run, bool flag) {
  switch (kind) {
    case dtsDistMatrixTree:
      return StartDistMatrixTreeThread(std::move(run), flag);
    case dtsDistBootstrap:
      return StartDistBootstrapThread(std::move(run), flag);
    case dtsUserTreeDistBootstrap:
      return StartUserTreeDistBootstrapThread(std::move(run));
    case dtsRizIvozLS:
      return StartRizIvozLSThread(std::move(run));
  }
  run.Free();
  return false;
}

}  // namespace

// ---- TTreeRun

TTreeRun::TTreeRun(TProcessPack& request, TDistTreeDlgOption operation) {
  Progress = std::make_unique<TRuntimeProgress>();
  Progress->SetDataFileName(GetActiveDataFileName());
  Progress->SetDataTitle(GetActiveDataTitleOfMainForm());
  Info = std::make_unique<TAnalysisInfo>(&request, operation);
  Info->InitialUsrOperation = operation;
  Info->DoMinMax = !request.HasProcessType(ppSkipMinMax);
  Info->DataFilename = GetActiveDataFileName();
  Info->SetRuntimeProgress(Progress.get());
  Progress->SetAnalysisInfo(Info.get());
}

TTreeRun::~TTreeRun() {
  Free();
}

TTreeRun& TTreeRun::operator=(TTreeRun&& other) noexcept {
  if (this != &other) {
    Free();
    Info = std::move(other.Info);
    Progress = std::move(other.Progress);
  }
  return *this;
}

// The links between window, thread, info and request are cut before either object is deleted, so
// neither is left with a pointer to the other. Each part is tested, so this works on a run with
// one part moved out, and a second call does nothing.
void TTreeRun::Free() {
  if (Progress) {
    Progress->Hide();
    Progress->SetThread(nullptr);
    Progress->SetAnalysisInfo(nullptr);
  }
  if (Info) {
    Info->SetRuntimeProgress(nullptr);
    // The request stays with its creator.
    Info->SetProcessPack(nullptr);
  }
  Info.reset();
  Progress.reset();
}

void TTreeRun::PrepareSequences() {
  TAnalysisInfo& info = *Info;
  TD_InputSeqData* data = D_InputSeqData();
  if (!data) throw EKestError("Sequence data are required for this analysis.");
  int32_t nTaxa = 0, nSites = 0;
  data->RuntimeProgress = Progress.get();
  // The sequence data object is not owned by the run, so the guard takes the window pointer out of
  // it even when the preparation raises.
  struct TDetach {
    TD_InputSeqData& Data;
    ~TDetach() { Data.RuntimeProgress = nullptr; }
  } detach{*data};
  data->PrepareSequencesForAnalysis(info.MySubsetOpt, info.MySeqs, *info.MyUsedOtuInfos, nTaxa, nSites,
                                    info.MyLabelsUsed.get(), std::string(), info.GetSiteCoverage(),
                                    info.MySiteIndex);
  info.NoOfSeqs = nTaxa;
  info.NoOfSites = nSites;
}

void TTreeRun::ShowSizes() {
  Progress->UpdateRunStatusInfo("No. of Seqs", Format("%.0n", static_cast<double>(Info->NoOfSeqs)));
  Progress->UpdateRunStatusInfo("No. of Sites", Format("%.0n", static_cast<double>(Info->NoOfSites)));
}

// On false the run has been freed: Info and Progress are null and references taken from them
// earlier are dead. The request pointer is read at the start because the info that holds it may
// go, and PrototypeInfo is compared before Free, while the address still means something.
bool TTreeRun::GetOptions(TDistTreeDlgOption operation, const TOptionsDataFacts& facts) {
  TProcessPack* request = Info->MyProcessPack();
  const bool ok = Info->GetAnalysisOptions(operation, facts);
  // No workflow takes a prototype run's info here: the request must not point at a freed one.
  if (request && request->PrototypeInfo == Info.get()) request->PrototypeInfo = nullptr;
  if (!ok) Free();
  return ok;
}

std::unique_ptr<TAnalysisInfo> TTreeRun::TakeInfo() {
  // A likelihood analyzer goes on with the info: it must not reach back into the progress window.
  if (Info && Info->MyMLAnalyzer) {
    TMLTreeAnalyzer& a = *Info->MyMLAnalyzer;
    // The analyzer may hold another window than the run's, or the same one; both are visited and
    // null entries skipped. The model is unregistered as well, since it is a cancellable of its
    // own.
    for (TRuntimeProgress* p : {a.RuntimeProgress, Progress.get()}) {
      if (!p) continue;
      if (a.GetModel()) p->UnregisterCancellable(a.GetModel());
      p->UnregisterCancellable(&a);
    }
    a.RuntimeProgress = nullptr;
  }
  if (Progress) {
    Progress->Hide();
    Progress->SetAnalysisInfo(nullptr);
  }
  if (Info) {
    Info->SetRuntimeProgress(nullptr);
    Info->SetProcessPack(nullptr);
  }
  // The window stays with the run, hidden, until Free deletes it. Info is null from here on, so
  // Free leaves the analysis to its new owner.
  return std::move(Info);
}

void SetFixedBootstrapSeed(std::optional<uint64_t> seed) {
  FixedSeed() = seed;
}

std::optional<uint64_t> FixedBootstrapSeed() {
  return FixedSeed();
}

// ---- likelihood run count

void CountMLRun(const TAnalysisInfo& info) {
  // Two or more threads, or a model test at any thread count, raise the shared flag. Other runs
  // are counted: with one thread and no model test, 0 becomes 1. Each counted run needs one
  // UndoMLRunCount at its end.
  if (info.NumberOfThreads >= 2 || (info.MyTreePack && info.MyTreePack->DoesContain(ttModelTest)))
    SetMultithreadedCalcIsRunning(true);
  else
    SetNumSingleThreadedMLAnalyses(NumSingleThreadedMLAnalyses() + 1);
}

bool EndWorkflowRunWithoutResult(TAnalysisInfo& info, const TKESTThread& thread, bool stopped,
                                 const std::string& what) {
  // With what as "the tree search", a stop without messages gives "the tree search was stopped",
  // and a failure whose text is "no data" gives "the tree search failed: no data". Blank messages
  // are trimmed away, so no bare colon is left.
  const std::string said = Trim(thread.GetMessagesText());
  std::string message = what + (stopped ? " was stopped" : " failed");
  if (!said.empty()) message += ": " + said;
  return ReportOwnerFailure(info, message);
}

void UndoMLRunCount() {
  if (MultithreadedCalcIsRunning())
    SetMultithreadedCalcIsRunning(false);
  else if (NumSingleThreadedMLAnalyses() > 0)
    SetNumSingleThreadedMLAnalyses(NumSingleThreadedMLAnalyses() - 1);
}

// The counted argument is false when the run ended before CountMLRun; undoing it then would take
// away another run's count.
void EndUnstartedMLRun(TTreeRun& run, bool counted) {
  if (run.Progress) run.Progress->Hide();
  if (counted) UndoMLRunCount();
  run.Free();
}

// ---- openers

TTreeResultOpeners& TreeResultOpeners() {
  // One table for the program, filled with the defaults on the first call. Callers get a reference
  // and may replace single entries; ThreadDone looks the opener up when a thread ends, so a
  // replacement also reaches threads already running.
  static TTreeResultOpeners openers = DefaultOpeners();
  return openers;
}

void ResetTreeResultOpeners() {
  TreeResultOpeners() = DefaultOpeners();
}

// The thread, window and info are linked here by bare pointers only, so the done handler must keep
// the info and window alive. The handler is stored before the start, because a short run may end
// at once.
bool StartTreeRunThread(std::unique_ptr<TTreeSearchThread> thread, TAnalysisInfo* info,
                        TRuntimeProgress* progress, TKESTThread::TNotifyEvent done) {
  thread->SetAnalysisInfo(info);
  thread->SetProgressDlg(progress);
  if (progress) {
    progress->SetThread(thread.get());
    if (!progress->Visible()) progress->Show();
  }
  thread->OnTerminate = std::move(done);
  return TKESTThread::StartFreeOnTerminate(std::move(thread));
}

// ---- TTreeThreadTerminator

TTreeThreadTerminator::TTreeThreadTerminator(TTreeRun run) : FRun(std::move(run)) {}

void TTreeThreadTerminator::ThreadDone(TKESTThread& thread) {
  TAnalysisInfo* info = FRun.Info.get();
  // Worked out before the analysis can be handed over, because it is needed again at the very end,
  // when info may no longer be there.
  const bool testRun =
      info && (info->MyTreePack->DoesContain(ttBootstrap) || info->MyTreePack->DoesContain(ttCPTest));
  try {
    if (!info) throw EKestError("the tree thread ended without its analysis");
    auto* t = dynamic_cast<TTreeSearchThread*>(&thread);
    const bool cancelled = thread.Cancelled() || (t && t->IsCancelled());
    if (info->OwnerCallback && (cancelled || !thread.Success())) {
      EndWorkflowRunWithoutResult(*info, thread, cancelled, "the tree search");
    } else if (info->OwnerCallback) {
      // The receiver is copied out first, since it is stored in the very analysis that is given
      // away and may be deleted during the call. The release leaves ownership with the receiver.
      TAnalysisInfoReceiver receiver = info->OwnerCallback;
      receiver(*FRun.TakeInfo().release());
    } else if (!thread.Success() && !cancelled) {
      // A failed search has no tree to show: its messages are the report.
      throw EKestError(thread.GetMessagesText());
    } else if (!cancelled || testRun) {
      // Reached by a success, and by a stopped bootstrap or CP test, whose partial result is still
      // shown; a stopped plain search shows nothing and falls through to Free.
      if (FRun.Progress) {
        FRun.Progress->UpdateRunStatusInfo("Status", "Preparing display...");
        FRun.Progress->Refresh();
      }
      if (info->MyTreePack->DoesContain(ttBootstrap)) {
        // The replicates done are read off the splits list's total frequency, rounded to the
        // nearest whole: 99.6 becomes 100, and no list gives 0. It must happen before TakeInfo
        // hands the analysis over.
        info->ValidReps = info->MyBootPartitions
                              ? static_cast<int32_t>(std::lround(info->MyBootPartitions->GetTotalFrequency()))
                              : 0;
        TreeResultOpeners().DistBootstrapTree(FRun.TakeInfo());
      } else {
        TreeResultOpeners().DistTree(FRun.TakeInfo());
      }
    }
  } catch (const std::exception& e) {
    if (FRun.Progress) FRun.Progress->Hide();
    if (!IsQuietStop(e))
      UI().ShowErrorMessage(std::string("An error occurred when finalizing the calculation: ") + e.what());
  }
  // After the try, so that a test run lowers the flag on success, stop and error alike; left
  // raised, it would make LaunchDistanceTreeAnalysis refuse later bootstraps.
  if (testRun) SetMultithreadedCalcIsRunning(false);
  FRun.Free();
}

// ---- starters

bool StartDistMatrixTreeThread(TTreeRun run, bool showProgress) {
  // The order decides when a pack holds several types: ttME beats ttNJ, which beats ttUPGMA, and
  // the user-tree fits come last. False at the end means none matched; the run is then freed as
  // the parameter goes.
  const TAnalysisInfo& info = *run.Info;
  const TTreePack& pack = *info.MyTreePack;
  if (pack.DoesContain(ttME)) return StartMETreeThread(std::move(run), showProgress);
  if (pack.DoesContain(ttNJ)) return StartNJTreeThread(std::move(run), showProgress);
  if (pack.DoesContain(ttUPGMA)) return StartUPGMATreeThread(std::move(run), showProgress);
  if (pack.DoesContain(ttBLens)) {
    if (info.InitialUsrOperation == dtdoPhyloQ) return StartOLSLastOTUPositionThread(std::move(run));
    return StartOLSBLenThread(std::move(run));
  }
  return false;
}

bool StartDistBootstrapThread(TTreeRun run, bool /*longMatrix*/) {
  const TTreePack& pack = *run.Info->MyTreePack;
  if (pack.DoesContain(ttME)) return StartMEBootstrapThread(std::move(run));
  if (pack.DoesContain(ttNJ)) return StartBootstrap<TBootstrapNJThread>(std::move(run));
  if (pack.DoesContain(ttUPGMA)) return StartBootstrap<TBootstrapUPGMAThread>(std::move(run));
  return false;
}

bool StartUserTreeDistBootstrapThread(TTreeRun run) {
  TAnalysisInfo& info = *run.Info;
  if (!info.MyOriTreeList || info.MyOriTreeList->Count() == 0) {
    // Without a user tree the test runs on the tree the pack's method builds.
    AddResultTree(info, true);
  } else {
    info.MyOriTreeList->SetIsBLen(true);
    info.MyOriTreeList->SetIsSE(true);
  }
  auto thread =
      std::make_unique<TBootstrapUserTreeDistThread>(info.MyOriTreeList.get(), info.MyAuxDistMat.Get());
  SetUpBootstrap(*thread, info);
  const TTreePack& pack = *info.MyTreePack;
  // The value is 1 for ttNJ, 2 for ttME and 0 for neither; ttNJ wins if both are present. The last
  // argument below is false, so ThreadDone ends this run although it has replicates.
  thread->TreeSource = pack.DoesContain(ttNJ) ? 1 : pack.DoesContain(ttME) ? 2 : 0;
  return StartWithTerminator(std::move(thread), std::move(run), false);
}

// ---- launchers

TOptionsDataFacts DistanceMatrixOptionsFacts() {
  if (!D_InputDistData()) throw EKestError("Distance data are required for this analysis.");
  TOptionsDataFacts facts;
  facts.HasSeqData = false;
  facts.SessionTest = MainFormFacts().IsSessionTestMode();
  // The data are looked up when the options step calls this, not when the facts are made. Without
  // them the taxa list is empty.
  facts.SetupTaxa = [](TAnalysisInfo& info, TDistTreeDlgOption operation) {
    std::vector<TOtuInfo*> taxa;
    if (const TD_InputDistData* data = D_InputDistData(); data && data->OtuInfos)
      data->OtuInfos->GetSelOtus(taxa, false);
    info.SetupOtuInfos(operation, taxa);
  };
  return facts;
}

// Until the thread is made the run owns everything, so an exception on the way is cleaned up by
// ShowLaunchFailure. Past that point run is empty and the thread owns both parts.
void LaunchDistanceTreeAnalysis(TDistTreeDlgOption operation, TProcessPack& request) {
  TTreeRun run(request, operation);
  try {
    if (!run.GetOptions(operation, SequenceOptionsFacts())) return;
    TAnalysisInfo& info = *run.Info;
    info.AnalysisSummary->NumTaxa = info.NoOfSeqs;
    if (request.HasProcessType(ppBuildTumorTree)) info.MyTreePack->AddType(ttTumorTree);
    run.Progress->AddRunStatusInfo("Status", "Preparing data");
    run.Progress->Show();
    if (!ReadUserTree(run, operation, request)) {
      run.Free();
      return;
    }

    TD_InputSeqData& data = *D_InputSeqData();
    TSeqBlockList blocks;
    int32_t nTaxa = 0, nSites = 0;
    data.RuntimeProgress = run.Progress.get();
    struct TDetach {
      TD_InputSeqData& Data;
      ~TDetach() { Data.RuntimeProgress = nullptr; }
    } detach{data};
    data.PrepareSequencesForAnalysis(info.MySubsetOpt, blocks, *info.MyUsedOtuInfos, nTaxa, nSites,
                                     info.MyLabelsUsed.get(), std::string(), info.GetSiteCoverage(),
                                     info.MySiteIndex);
    info.NoOfSeqs = nTaxa;
    info.NoOfSites = nSites;
    info.ReplaceSeqStrings(CodedTexts(blocks, nSites, info.MySubsetOpt));
    info.AnalysisSummary->NumTaxa = nTaxa;
    info.AnalysisSummary->NumSites = nSites;

    const TTreePack& pack = *info.MyTreePack;
    if (info.NoOfSites < 1)
      RaiseErrorMessage(kHelpNoCommonSites,
                        NoCommonSitesMessage("No common sites found for computing distances.  "));
    // Three taxa have just one unrooted tree, with no inner branch to support, so both tests need
    // four: 3 is refused, 4 goes on.
    if (pack.DoesContain(ttBootstrap)) {
      if (info.NoOfSeqs < 4)
        RaiseErrorMessage(kHelpTooFewTaxa, "At least four taxa are needed for bootstrapping.");
      if (MultithreadedCalcIsRunning()) {
        UI().ShowMessage(
            "Bootstrap analyses are multi-threaded but another multi-threaded calculation is running. This "
            "bootstrap calculation cannot be launched until the other multi-threaded calculation is "
            "completed");
        run.Progress->Hide();
        throw EKestError("Operation aborted");
      }
    } else if (pack.DoesContain(ttCPTest) && info.NoOfSeqs < 4) {
      RaiseErrorMessage(kHelpTooFewTaxa, "At least four taxa are needed for the CP Test.");
    }
    run.Progress->UpdateRunStatusInfo("No. of Sites", Format("%.0n", static_cast<double>(info.NoOfSites)));
    run.Progress->UpdateRunStatusInfo("Status", "Computing distance matrix");
    if (!run.Progress->Visible()) run.Progress->Show();
    if (!request.SettingsOnly) info.SetProcessPack(nullptr);
    auto thread =
        std::make_unique<TDistTreeSearchRun>(std::move(run.Info), operation, std::move(run.Progress));
    // The handler is looked up when the thread ends, so one set after the launch is still used.
    // With none set, a failure shows its messages and a stop stays silent.
    thread->OnTerminate = [](TKESTThread& t) {
      if (DistTreeSearchDone())
        DistTreeSearchDone()(t);
      else if (!t.Success() && !t.Cancelled())
        UI().ShowErrorMessage(t.GetMessagesText());
    };
    if (!TKESTThread::StartFreeOnTerminate(std::move(thread)))
      throw EKestError("failed to launch the distance tree search thread");
  } catch (const std::exception& e) {
    ShowLaunchFailure(run, request, e);
  }
}

void LaunchDistMatrixTreeAnalysis(TDistTreeDlgOption operation, TProcessPack& request) {
  TTreeRun run(request, operation);
  try {
    if (!run.GetOptions(operation, DistanceMatrixOptionsFacts())) return;
    TAnalysisInfo& info = *run.Info;
    run.Progress->AddRunStatusInfo("Status", "Preparing data");
    run.Progress->Show();
    if (!ReadUserTree(run, operation, request)) {
      run.Free();
      return;
    }
    if (!info.MyOriTreeList) info.SetMyOriTreeList(std::make_unique<TTreeList>());
    CopyActiveDistances(info, info.MyOriDistMat);
    // The size of the copied matrix gives the number of taxa. It must be known before a starter
    // runs, since AddResultTree sizes the new tree by it.
    info.NoOfSeqs = info.MyOriDistMat.Size();
    run.Progress->UpdateRunStatusInfo("No. of Taxa", IntToStr(info.NoOfSeqs));
    info.MyDistMat.CopyFrom(info.MyOriDistMat);
    info.AnalysisSummary->NumTaxa = info.NoOfSeqs;
    run.Progress->UpdateRunStatusInfo("Status", "Computing tree");
    if (!request.SettingsOnly) info.SetProcessPack(nullptr);
    if (operation == dtdoRizIvozLS || operation == dtdoRidtLS) {
      StartDistTreeKind(dtsRizIvozLS, std::move(run), true);
      return;
    }
    if (!StartDistMatrixTreeThread(std::move(run), true))
      throw EKestError("no tree thread for these options");
  } catch (const std::exception& e) {
    ShowLaunchFailure(run, request, e);
  }
}

void SetDistTreeSearchDoneHandler(TKESTThread::TNotifyEvent done) {
  DistTreeSearchDone() = std::move(done);
}

void RegisterTreeLaunchers() {
  RegisterAnalysisLauncher(lkDistanceTree, LaunchDistanceTreeAnalysis);
  RegisterAnalysisLauncher(lkDistMatrixTree, LaunchDistMatrixTreeAnalysis);
  // The analysis and its window arrive here as separate parts. They become one run again, and the
  // links between them are restored before the next thread starts.
  SetDistTreeStarter([](TDistTreeStart kind, std::unique_ptr<TAnalysisInfo> info,
                        std::unique_ptr<TRuntimeProgress> progress, bool flag) {
    TTreeRun run;
    run.Info = std::move(info);
    run.Progress = std::move(progress);
    if (run.Progress) run.Progress->SetAnalysisInfo(run.Info.get());
    if (run.Info) run.Info->SetRuntimeProgress(run.Progress.get());
    return StartDistTreeKind(kind, std::move(run), flag);
  });
  RegisterParsimonyLauncher();
  RegisterLikelihoodLaunchers();
  RegisterDatingLaunchers();
  RegisterDiagnoseLaunchers();
}

}  // namespace kest
