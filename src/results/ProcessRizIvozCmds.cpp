#include "results/ProcessRizIvozCmds.h"

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <type_traits>

#include "analysis/AnalysisInfo.h"
#include "analysis/AnalysisLaunchers.h"
#include "analysis/AnalysisSummary.h"
#include "analysis/CommandWindows.h"
#include "analysis/GroupInfo.h"
#include "analysis/ProcessPack.h"
#include "analysis/WorkflowOwner.h"
#include "core/AppFlags.h"
#include "core/ErrorReporting.h"
#include "core/ExceptionReport.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/RuntimeProgress.h"
#include "core/UIServices.h"
#include "data/D_InputSeqData.h"
#include "distance/DistCommand.h"
#include "distance/NoCommonSites.h"
#include "divtime/CorrelationTest.h"
#include "divtime/IdenticalSeqs.h"
#include "divtime/RizIvozBLenThreads.h"
#include "divtime/RizIvozComputer.h"
#include "methods/RizIvozMLThreads.h"
#include "ml/analyzer/MLTreeAnalyzer.h"
#include "ml/tree/MLTree.h"
#include "results/ProcessLbsCmds.h"
#include "results/TreeExplorerOpeners.h"
#include "shell/ActiveData.h"
#include "tree/Calibrations.h"
#include "tree/FpNodeTreeDataAdapter.h"
#include "tree/PartitionList.h"
#include "tree/TreeData.h"
#include "tree/TreeList.h"

namespace kest {

namespace {

constexpr int kHelpTooFewTaxa = 4513;

TDatingThreadRecorder& Recorder() {
  static TDatingThreadRecorder recorder;
  return recorder;
}

bool IsDatingOperation(TDistTreeDlgOption op) {
  switch (op) {
    case dtdoRizIvozML:
    case dtdoRizIvozBLens:
    case dtdoRizIvozLS:
    case dtdoCalTest:
    case dtdoDeduRodaBlens:
    case dtdoDeduRodaML:
    case dtdoRidtML:
    case dtdoRidtLS:
    case dtdoRidtBlens:
    case dtdoLbsTiming:
      return true;
    default:
      return false;
  }
}

bool ThreadCancelled(const TKESTThread& thread) {
  auto* t = dynamic_cast<const TTreeSearchThread*>(&thread);
  return thread.Cancelled() || (t && t->IsCancelled());
}

// An error stops the run; a warning is shown and the run goes on.
void ValidateCalibrations(TAnalysisInfo& info) {
  if (!info.MyCalibrations) throw EKestError("the dating run has no calibrations");
  TCalibrations& c = *info.MyCalibrations;
  std::string msg;
  if (c.Validate(msg, false, &info.MyOtuNames)) return;
  if (c.ValidationFlags.test(vrInvalidCalibration))
    throw EKestError("Validation of time constraints failed: " + msg);
  if (c.ValidationFlags.test(vrConstraintViolation))
    UI().ShowWarning("TimeConstraints validation warning: " + msg);
}

void FillOtuNamesFromTrees(TAnalysisInfo& info) {
  if (info.MyOtuNames.Count() > 0 || !info.MyOriTreeList) return;
  for (int i = 0; i < info.MyOriTreeList->NoOfOTUs(); ++i)
    info.MyOtuNames.Add(info.MyOriTreeList->GetOTUName(i));
}

TTreeData& FirstTree(TAnalysisInfo& info) {
  if (!info.MyOriTreeList || info.MyOriTreeList->Count() == 0)
    throw EKestError("required tree for the divergence time analysis is missing");
  return (*info.MyOriTreeList)[0];
}

void WithStandardErrors(TAnalysisInfo& info) {
  TTreeData& t = FirstTree(info);
  t.SetIsSE(true);
  if (!t.isBLen()) t.SetIsBLen(true);
}

using TDoneMember = void (TRizIvozTerminator::*)(TKESTThread&);

// Counts a likelihood run, hands the thread the analysis, the progress window and the terminator, starts
// it. Branch-length threads own their analysis while they run (ownInfo).
template <class TThread>
bool StartDating(std::unique_ptr<TThread> thread, TTreeRun run, const std::string& kind,
                 TDistTreeDlgOption op, bool likelihood, TDoneMember done, bool ownInfo) {
  TAnalysisInfo* info = run.Info.get();
  TRuntimeProgress* progress = run.Progress.get();
  if (Recorder()) {
    Recorder()(kind, *thread, *info);
    thread.reset();
    run.Free();
    return true;
  }
  if (likelihood) {
    if (info->IsLargeDataset() && progress) progress->AddRunStatusInfo("Initializing", "");
    CountMLRun(*info);
  }
  if constexpr (std::is_base_of_v<TRizIvozBLenThread, TThread>) {
    if (ownInfo) thread->Info = std::move(run.Info);
  }
  auto term = std::make_shared<TRizIvozTerminator>(op, std::move(run));
  StartTreeRunThread(std::move(thread), info, progress, [term, done](TKESTThread& t) { ((*term).*done)(t); });
  return true;
}

bool StartMLDating(std::unique_ptr<TRizIvozMLThread> thread, TTreeRun run, const std::string& kind,
                   TDoneMember done) {
  TAnalysisInfo& info = *run.Info;
  thread->MLAnalysisInfo = &info;
  thread->OptimizeParams = true;
  const TDistTreeDlgOption op = info.InitialUsrOperation;
  return StartDating(std::move(thread), std::move(run), kind, op, true, done, false);
}

// A user tree that is neither rooted nor has an outgroup cannot be dated.
void RequireRootOrOutgroup(TAnalysisInfo& info, const std::string& analysis) {
  TTreeList& trees = *info.MyOriTreeList;
  if (!trees.isRooted && trees.NumOutgroupMembers(0) == 0 && !info.OutgroupDefined())
    throw EKestError("No outgroup has been defined but it is required for the " + analysis + " analysis");
  if (!trees.isRooted) RootTreeOnOutgroup(info);
}

void ShowLaunchFailure(TTreeRun& run, const TProcessPack& request, const std::exception& e) {
  if (run.Progress) run.Progress->Hide();
  run.Free();
  if (request.IsSettingsOnly() || IsQuietStop(e)) return;
  if (e.what()[0] != '\0') ShowExceptionMessage(e);
}

// The request's named file, else the one the analysis holds.
std::string RequestFile(const TProcessPack& request, const char* name) {
  return request.Settings.Values(name);
}

// Reads the user tree the options named into the analysis, rooted on its outgroup; false when the user
// stopped.
bool ReadRootedUserTree(TTreeRun& run, TDistTreeDlgOption operation) {
  TAnalysisInfo& info = *run.Info;
  if (!info.LoadUserTreeFile(operation, info.UserTreeFile, true, ttInferTree, nullptr, run.Progress.get()))
    return false;
  auto list = std::make_unique<TTreeList>();
  if (!ImportNewickAsking(*list, info.MyUserNewickTree, &info.MyOtuNames))
    throw EKestError("Failed to read the user tree: " + list->LastNewickError);
  info.SetMyOriTreeList(std::move(list));
  info.GroupInfo().ApplyOutgroupToTreeList();
  RootTreeOnOutgroup(info);
  return true;
}

// The likelihood road's preparation: the data, their checks and the rooted user tree; false when the
// command ends quietly.
bool PrepareLikelihoodDating(TTreeRun& run, TDistTreeDlgOption operation, const std::string& tooFew) {
  TAnalysisInfo& info = *run.Info;
  run.Progress->AddRunStatusInfo("Status", "Preparing data");
  run.Progress->Show();
  TD_InputSeqData* data = D_InputSeqData();
  if (!data) throw EKestError("Sequence data are required for this analysis.");
  data->PrepareDataForMLAnalysisEx(&info, info.UsesAdaptiveSitePercentage(), info.MySiteIndex);
  info.AnalysisSummary->NumTaxa = info.NoOfSeqs;
  info.AnalysisSummary->NumSites = info.NoOfSites;
  run.ShowSizes();
  if (!info.OutgroupDefined()) throw EKestError("The vaduzaze analysis requires that an outgroup be defined");
  if (info.NoOfSites < 1)
    RaiseErrorMessage(kHelpNoCommonSites, NoCommonSitesMessage("No common sites found. \r\n "));
  if (info.NoOfSeqs < 3) RaiseErrorMessage(kHelpTooFewTaxa, tooFew);
  if (info.MyTreePack->DoesContain(ttBootstrap) && info.NoOfSeqs < 4)
    RaiseErrorMessage(kHelpTooFewTaxa, "At least four taxa are needed for bootstrapping.");
  return ReadRootedUserTree(run, operation);
}

// A workflow's branch-length or least-squares dating: the step gets the analysis, or hears why there is none;
// the run is freed. False for a run of the user's own.
bool EndedForWorkflow(TTreeRun& run, const TKESTThread& thread, bool failed, bool cancelled,
                      const std::string& failure) {
  if (!run.Info || !run.Info->OwnerCallback) return false;
  if (failed) {
    ReportOwnerFailure(*run.Info,
                       "the dating run failed" + (Trim(failure).empty() ? "" : ": " + Trim(failure)));
  } else if (cancelled) {
    EndWorkflowRunWithoutResult(*run.Info, thread, true, "the dating run");
  } else {
    TAnalysisInfoReceiver receiver = run.Info->OwnerCallback;
    receiver(*run.TakeInfo().release());
  }
  run.Free();
  return true;
}

// A branch-length or least-squares dating: the fixed rate asked for, a local clock, then its window.
void ShowLocalClockResult(TTreeRun& run, void (*show)(std::unique_ptr<TAnalysisInfo>)) {
  TAnalysisInfo& info = *run.Info;
  if (info.UseFixedEvolutionaryRate && info.MyRizIvozComputer)
    info.MyRizIvozComputer->SetEvolutionaryRate(info.FixedEvolutionaryRate());
  info.ClockType = ctLocal;
  show(run.TakeInfo());
}

}  // namespace

TCalibrations& LoadCalibrations(TAnalysisInfo& info, const std::string& file, const std::string& failure) {
  auto list = std::make_unique<TCalibrations>();
  info.BindCalibrations(*list);
  if (!list->LoadFromFile(file)) throw EKestError(failure);
  if (info.MyOriTreeList && info.MyOriTreeList->Count() > 0) {
    info.MyOriTreeList->ResolveCalibrations(*list);
    (*info.MyOriTreeList)[0].ResolveCalibrationNodes(*list);
  }
  return AdoptCalibrations(info, std::move(list));
}

TCalibrations& AdoptCalibrations(TAnalysisInfo& info, std::unique_ptr<TCalibrations> list) {
  TCalibrations* c = list.release();
  info.MyExtraResults.emplace_back(
      c, TPartDeleter<void>{[](void* p) { delete static_cast<TCalibrations*>(p); }});
  info.MyCalibrations = c;
  return *c;
}

TDatingThreadRecorder SetDatingThreadRecorder(TDatingThreadRecorder recorder) {
  TDatingThreadRecorder old = std::move(Recorder());
  Recorder() = std::move(recorder);
  return old;
}

// ---- shared steps

void RerootOnOutgroup(TTreeData& tree) {
  for (int32_t i = 0; i < tree.NoOfOTUs(); ++i)
    if (tree.GetIsOutgroupMember(i)) {
      RootTreeDataOnOutgroup(tree);
      return;
    }
}

void RootTreeOnOutgroup(TAnalysisInfo& info) {
  if (!info.MyOriTreeList || info.MyOriTreeList->Count() == 0) return;
  TTreeList& trees = *info.MyOriTreeList;
  if (trees.NumOutgroupMembers(0) == 0) return;
  RerootOnOutgroup(trees[0]);
  trees.SetIsRooted(true);
}

bool ConfirmIdenticalSequencesML(TAnalysisInfo& info) {
  if (!info.MySeqStrings) return false;
  TCheckAbortRizIvoz check(info.isAminoAcid());
  return check.CheckML(*info.MySeqStrings, info.MyOtuNames, info.ARP);
}

bool ConfirmIdenticalSequencesLS(TAnalysisInfo& info) {
  TCheckAbortRizIvoz check(info.isAminoAcid());
  return check.CheckLS(info.MySeqs, info.MyOtuNames, info.ARP, info.NoOfSites);
}

bool AskMaxRateRatio(double& ratio) {
  std::string text = "20";
  for (;;) {
    if (!UI().InputQuery("Maximum Relative Rate Ratio", "Please provide a number between 5 and 100", text))
      return false;
    double x = 0;
    if (TryStrToFloat(Trim(text), x) && x >= 5 && x <= 100) {
      ratio = x;
      return true;
    }
  }
}

// ---- TRizIvozTerminator

TRizIvozTerminator::TRizIvozTerminator(TDistTreeDlgOption operation, TTreeRun run)
    : FOperation(operation), FRun(std::move(run)) {
  if (!IsDatingOperation(operation))
    throw EKestError("Developer Error: Invalid operation supplied to TRizIvozTerminator");
}

void TRizIvozTerminator::RizIvozMLDone(TKESTThread& thread) {
  try {
    auto* t = dynamic_cast<TRizIvozMLThread*>(&thread);
    if (!t) throw EKestError("expected TRizIvozMLThread but got " + thread.GetThreadName());
    // The analysis keeps the analyzer; the thread, freed after this handler, must no longer reach it.
    t->Analyzer = nullptr;
    TAnalysisInfo* info = FRun.Info.get();
    if (!info) throw EKestError("the dating thread ended without its analysis");
    if (TMLTreeAnalyzer* a = info->MyMLAnalyzer.get()) {
      a->OnProgress = nullptr;
      a->CheckCancelEvent = nullptr;
      if (a->MLTree) a->MLTree->OnProgress = nullptr;
    }
    const bool cancelled = ThreadCancelled(thread);
    const bool failed = !cancelled && (!thread.Success() || !t->IsSuccess);
    if ((failed || cancelled) && EndWorkflowRunWithoutResult(*info, thread, cancelled, "the dating run")) {
      // The step that asked is told; the user sees no box of a run the workflow started.
    } else if (failed) {
      const std::string text = thread.GetMessagesText();
      FRun.Free();
      throw std::runtime_error(text.empty() ? "the dating run failed" : text);
    } else if (cancelled) {
      FRun.Free();
    } else if (info->OwnerCallback) {
      TAnalysisInfoReceiver receiver = info->OwnerCallback;
      receiver(*FRun.TakeInfo().release());
    } else {
      info->ClockType = ctLocal;
      if (info->UseFixedEvolutionaryRate && info->MyMLAnalyzer && info->MyMLAnalyzer->MLTree &&
          info->MyMLAnalyzer->MLTree->RizIvozComputer)
        info->MyMLAnalyzer->MLTree->RizIvozComputer->SetEvolutionaryRate(info->FixedEvolutionaryRate());
      if (FRun.Progress) FRun.Progress->UpdateRunStatusInfo("Status", "Preparing display...");
      ShowRizIvozMLTree(FRun.TakeInfo(), 0);
    }
  } catch (const std::exception& e) {
    if (FRun.Progress) FRun.Progress->Hide();
    UI().ShowErrorMessage(Format("Error (%s) in ML search thread: %s", ExceptionClassName(e), e.what()));
  }
  UndoMLRunCount();
  FRun.Free();
}

void TRizIvozTerminator::RizIvozBLenDone(TKESTThread& thread) {
  try {
    auto* t = dynamic_cast<TRizIvozBLenThread*>(&thread);
    if (!t) throw EKestError("expected TRizIvozBLenThread but got " + thread.GetThreadName());
    if (t->Info) FRun.Info = std::move(t->Info);
    const bool failed = t->ExceptionName != "none";
    const bool cancelled = !failed && ThreadCancelled(thread);
    if (EndedForWorkflow(FRun, thread, failed, cancelled, t->ExceptionMessage)) return;
    if (failed) {
      FRun.Free();
      throw std::runtime_error(t->ExceptionMessage);
    }
    if (!cancelled) ShowLocalClockResult(FRun, ShowRizIvozBLensTree);
  } catch (const std::exception& e) {
    if (FRun.Progress) FRun.Progress->Hide();
    UI().ShowErrorMessage(Format("Error (%s) in BLens search thread: %s", ExceptionClassName(e), e.what()));
  }
  FRun.Free();
}

void TRizIvozTerminator::RizIvozLSDone(TKESTThread& thread) {
  try {
    auto* t = dynamic_cast<TRizIvozLSThread*>(&thread);
    if (!t) throw EKestError("expected TRizIvozLSThread but got " + thread.GetThreadName());
    const bool failed = !t->ExceptionName.empty();
    if (EndedForWorkflow(FRun, thread, failed, !failed && ThreadCancelled(thread), t->ExceptionMessage))
      return;
    if (failed) {
      FRun.Free();
      if (t->ExceptionName == "EOutOfMemory")
        throw std::runtime_error("Not enough memory for the least-squares dating run: " +
                                 t->ExceptionMessage);
      throw std::runtime_error(t->ExceptionMessage);
    }
    if (!ThreadCancelled(thread)) ShowLocalClockResult(FRun, ShowRizIvozLSTree);
  } catch (const std::exception& e) {
    if (FRun.Progress) FRun.Progress->Hide();
    UI().ShowErrorMessage(Format("Error (%s) in LS search thread: %s", ExceptionClassName(e), e.what()));
  }
  FRun.Free();
}

void TRizIvozTerminator::DeduRodaDone(TKESTThread& thread) {
  try {
    // A workflow's step hears why a run brought nothing; a finished run is shown as for the user.
    const auto endedForWorkflow = [&](bool failed, const std::string& failure) {
      const bool cancelled = !failed && ThreadCancelled(thread);
      return (failed || cancelled) && EndedForWorkflow(FRun, thread, failed, cancelled, failure);
    };
    if (auto* t = dynamic_cast<TDeduRodaMLThread*>(&thread)) {
      t->Analyzer = nullptr;
      UndoMLRunCount();
      if (endedForWorkflow(!ThreadCancelled(thread) && !thread.Success(), thread.GetMessagesText())) return;
      if (!ThreadCancelled(thread)) {
        if (!thread.Success()) throw std::runtime_error(thread.GetMessagesText());
        ShowDeduRodaML(FRun.TakeInfo(), std::move(t->DeduRodaResult));
      }
    } else if (auto* b = dynamic_cast<TDeduRodaBlenThread*>(&thread)) {
      if (endedForWorkflow(!b->ExceptionName.empty(), b->ExceptionMessage)) return;
      if (!b->ExceptionName.empty()) throw std::runtime_error(b->ExceptionMessage);
      if (!ThreadCancelled(thread)) ShowDeduRodaBLens(FRun.TakeInfo(), std::move(b->DeduRodaResult));
    }
  } catch (const std::exception& e) {
    if (FRun.Progress) FRun.Progress->Hide();
    UI().ShowErrorMessage(Format("Error (%s) in DeduRoda thread: %s", ExceptionClassName(e), e.what()));
  }
  FRun.Free();
}

// ---- likelihood starters

bool StartRizIvozMLThread(TTreeRun run) {
  TAnalysisInfo& info = *run.Info;
  FirstTree(info);
  RequireRootOrOutgroup(info, "vaduzaze");
  auto thread = std::make_unique<TRizIvozMLThread>(nullptr);
  thread->SetMergeRates(info.MergeRates);
  return StartMLDating(std::move(thread), std::move(run), "RizIvozML", &TRizIvozTerminator::RizIvozMLDone);
}

bool StartDeduRodaMLThread(TTreeRun run) {
  TAnalysisInfo& info = *run.Info;
  FirstTree(info);
  RequireRootOrOutgroup(info, "deduroda");
  auto thread = std::make_unique<TDeduRodaMLThread>(nullptr);
  return StartMLDating(std::move(thread), std::move(run), "DeduRodaML", &TRizIvozTerminator::DeduRodaDone);
}

bool StartTipDatedRizIvozMLThread(TTreeRun run) {
  try {
    TAnalysisInfo& info = *run.Info;
    RootTreeOnOutgroup(info);
    ValidateCalibrations(info);
    TArrayOfExt times;
    info.MyCalibrations->GetSampleTimesArray(times, info.MyOtuNames);
    auto thread = std::make_unique<TRizIvozMLThread>(nullptr);
    thread->SampleTimes.assign(times.begin(), times.end());
    thread->SetMergeRates(info.MergeRates);
    WithStandardErrors(info);
    return StartMLDating(std::move(thread), std::move(run), "TipDatedML", &TRizIvozTerminator::RizIvozMLDone);
  } catch (const std::exception& e) {
    run.Free();
    UI().ShowErrorMessage(std::string("Oh no! An error occurred when launching the analysis: ") + e.what());
    return false;
  }
}

bool StartCalibratedRizIvozMLThread(TTreeRun run) {
  try {
    TAnalysisInfo& info = *run.Info;
    WithStandardErrors(info);
    ValidateCalibrations(info);
    TTreeData& tree = FirstTree(info);
    TArrayOfExt minTimes, maxTimes;
    TStringList labels;
    if (const auto* l = info.MyOriTreeList->GetInternalNodeLbls(0))
      for (const std::string& s : *l) labels.Add(s);
    info.MyCalibrations->GetMinMaxTimesArrays(minTimes, maxTimes, tree.NoOfOTUs(), false, &labels, true);
    auto thread = std::make_unique<TAnchoredRizIvozMLThread>(nullptr);
    thread->SetMinTimes({minTimes.begin(), minTimes.end()});
    thread->SetMaxTimes({maxTimes.begin(), maxTimes.end()});
    thread->SetMergeRates(info.MergeRates);
    return StartMLDating(std::move(thread), std::move(run), "CalibratedML",
                         &TRizIvozTerminator::RizIvozMLDone);
  } catch (const std::exception& e) {
    run.Free();
    UI().ShowErrorMessage(std::string("Application error when launching the Rizivoz analysis: ") + e.what());
    return false;
  }
}

// ---- branch-length starters

bool StartRizIvozBLenThread(TTreeRun run) {
  FillOtuNamesFromTrees(*run.Info);
  return StartDating(std::make_unique<TRizIvozBLenThread>(), std::move(run), "RizIvozBLen", dtdoRizIvozBLens,
                     false, &TRizIvozTerminator::RizIvozBLenDone, true);
}

bool StartCalibratedRizIvozBLenThread(TTreeRun run) {
  FillOtuNamesFromTrees(*run.Info);
  ValidateCalibrations(*run.Info);
  return StartDating(std::make_unique<TRizIvozBLenThread>(), std::move(run), "CalibratedBLen",
                     dtdoRizIvozBLens, false, &TRizIvozTerminator::RizIvozBLenDone, true);
}

bool StartDeduRodaBLenThread(TTreeRun run) {
  FillOtuNamesFromTrees(*run.Info);
  auto thread = std::make_unique<TDeduRodaBlenThread>();
  thread->SetAnalysisInfo(run.Info.get());
  return StartDating(std::move(thread), std::move(run), "DeduRodaBLen", dtdoDeduRodaBlens, false,
                     &TRizIvozTerminator::DeduRodaDone, false);
}

bool StartRizIvozLSThread(TTreeRun run) {
  TAnalysisInfo& info = *run.Info;
  FirstTree(info);
  FillOtuNamesFromTrees(info);
  if (info.MyCalibrations && info.MyCalibrations->Count() > 0) ValidateCalibrations(info);
  (*info.MyOriTreeList)[0].SetIsStats(true);
  auto thread = std::make_unique<TRizIvozLSThread>();
  thread->SetAnalysisInfo(&info);
  return StartDating(std::move(thread), std::move(run), "RizIvozLS", dtdoRizIvozLS, false,
                     &TRizIvozTerminator::RizIvozLSDone, false);
}

// ---- launchers

bool RequestReadsFile(const TProcessPack& request, const char* name) {
  const TAnalysisLauncherKind launcher = request.ResolveDispatch().Launcher;
  const std::string file = name;
  if (file == kRequestGroupsFile) return launcher == lkRizIvozBLens;
  if (file == kRequestCalibrationFile)
    return launcher == lkRizIvozML || launcher == lkRizIvozLS || launcher == lkRizIvozBLens ||
           (launcher == lkDistanceTree && request.RequiresTree());
  if (file == kRequestTreeFile) return launcher == lkRizIvozBLens;
  return false;
}

void LaunchRizIvozMLAnalysis(TDistTreeDlgOption operation, TProcessPack& request) {
  TTreeRun run(request, operation);
  try {
    if (!run.GetOptions(operation, SequenceOptionsFacts())) return;
    TAnalysisInfo& info = *run.Info;
    if (!PrepareLikelihoodDating(run, operation,
                                 "At least three sequences are needed for likelihood analysis")) {
      run.Free();
      return;
    }
    if (!request.SettingsOnly) info.SetProcessPack(nullptr);
    const std::string calibrationFile = RequestFile(request, kRequestCalibrationFile);
    if (info.IsSubsampling) {
      if (!calibrationFile.empty()) LoadCalibrations(info, calibrationFile, "Failed to load calibrations");
      StartSubsampledDating(std::move(run));
      return;
    }
    if (calibrationFile.empty()) {
      if (operation == dtdoDeduRodaML)
        StartDeduRodaMLThread(std::move(run));
      else
        StartRizIvozMLThread(std::move(run));
      return;
    }
    TCalibrations& calibrations = LoadCalibrations(info, calibrationFile, "Failed to load calibrations");
    bool divergence = false, sample = false;
    calibrations.GetKinds(divergence, sample);
    if (divergence)
      StartCalibratedRizIvozMLThread(std::move(run));
    else if (sample)
      StartTipDatedRizIvozMLThread(std::move(run));
    else
      throw EKestError("The calibration file holds no calibrations: " + calibrationFile);
  } catch (const std::exception& e) {
    ShowLaunchFailure(run, request, e);
  }
}

void LaunchRizIvozLSAnalysis(TDistTreeDlgOption operation, TProcessPack& request) {
  TTreeRun run(request, operation);
  try {
    if (!run.GetOptions(operation, SequenceOptionsFacts())) return;
    TAnalysisInfo& info = *run.Info;
    run.Progress->AddRunStatusInfo("Status", "Preparing data");
    run.Progress->Show();
    run.PrepareSequences();
    if (ConfirmIdenticalSequencesLS(info)) {
      run.Free();
      return;
    }
    run.ShowSizes();
    if (!info.OutgroupDefined())
      throw EKestError("The vaduzaze analysis requires that an outgroup be defined");
    if (info.NoOfSites < 1)
      RaiseErrorMessage(kHelpNoCommonSites, NoCommonSitesMessage("No common sites found. \r\n "));
    if (info.NoOfSeqs < 3)
      RaiseErrorMessage(kHelpTooFewTaxa, "At least three sequences are needed for rizivoz analysis");
    if (info.MyTreePack->DoesContain(ttBootstrap) && info.NoOfSeqs < 4)
      RaiseErrorMessage(kHelpTooFewTaxa, "At least four taxa are needed for bootstrapping.");
    if (!ReadRootedUserTree(run, operation)) {
      run.Free();
      return;
    }
    info.ReplaceSeqStrings(CodedTexts(info.MySeqs, info.NoOfSites, info.MySubsetOpt));
    if (!request.SettingsOnly) info.SetProcessPack(nullptr);
    const std::string calibrationFile = RequestFile(request, kRequestCalibrationFile);
    if (!calibrationFile.empty()) {
      TCalibrations& list = LoadCalibrations(info, calibrationFile, "Failed to load calibrations");
      bool divergence = false, sample = false;
      list.GetKinds(divergence, sample);
      if (!divergence && !sample)
        throw EKestError("The calibration file holds no calibrations: " + calibrationFile);
    }
    StartRizIvozLSThread(std::move(run));
  } catch (const std::exception& e) {
    ShowLaunchFailure(run, request, e);
  }
}

void LaunchRizIvozBLensAnalysis(TDistTreeDlgOption operation, TProcessPack& request) {
  double ratio = 20;
  if (!IsPrototyperMode() && !request.IsSettingsOnly() && !AskMaxRateRatio(ratio)) return;
  TTreeRun run(request, operation);
  try {
    TAnalysisInfo& info = *run.Info;
    info.MyTreePack = std::make_unique<TTreePack>();
    info.MaxRateRatio = ratio;
    run.Progress->SetDataTitle("User-supplied phylogeny");
    const bool deduRoda = operation == dtdoDeduRodaBlens;
    run.Progress->AddRunStatusInfo(
        "Analysis", deduRoda ? "DeduRoda (branch lengths)" : "Estimate Relative Divergence Times (RizIvoz)");
    run.Progress->AddRunStatusInfo("Method",
                                   deduRoda ? "Rate correlation test from user-supplied branch lengths"
                                            : "Compute divergence times from user-supplied branch lengths");
    if (IsPrototyperMode()) {
      run.GetOptions(operation, SequenceOptionsFacts());
      run.Free();
      return;
    }
    run.Progress->AddRunStatusInfo("Optimization", "None");
    run.Progress->AddRunStatusInfo("Status", "Parsing newick file");
    run.Progress->Show();
    const std::string treeFile = RequestFile(request, kRequestTreeFile);
    if (treeFile.empty() || !std::filesystem::exists(treeFile))
      throw EKestError("The analysis was aborted because the specified tree file was not found. Tree file: " +
                       treeFile);
    auto list = std::make_unique<TTreeList>();
    if (!ImportNewickFileAsking(*list, treeFile, nullptr) || list->Count() == 0)
      throw EKestError(
          "Kest encountered a problem importing the newick file; it may not be a valid newick standard "
          "file.");
    TStringList names;
    for (int i = 0; i < list->NoOfOTUs(); ++i) names.Add(list->GetOTUName(i));
    if (!(*list)[0].isBLen())
      throw EKestError(
          "Kest did not find branch lengths in the newick file that was specified and therefore cannot "
          "complete the RizIvoz calculation.");
    run.Progress->UpdateRunStatusInfo("Status", "Launching RizIvoz calculation thread");
    (*list)[0].SetIsStats(true);
    info.SetMyOriTreeList(std::move(list));
    info.NoOfSeqs = names.Count();
    const std::string groupsFile = RequestFile(request, kRequestGroupsFile);
    if (!groupsFile.empty() && !info.LoadGroupsFile(groupsFile, names))
      throw EKestError("Failed to load group information. Please check the format of the " +
                       std::filesystem::path(groupsFile + " file").filename().string());
    if (!groupsFile.empty()) info.GroupInfo().ApplyOutgroupToTreeList();
    RootTreeOnOutgroup(info);
    info.SetProcessPack(nullptr);
    const std::string calibrationFile = RequestFile(request, kRequestCalibrationFile);
    if (calibrationFile.empty()) {
      if (deduRoda) {
        StartDeduRodaBLenThread(std::move(run));
        return;
      }
      AdoptCalibrations(info, std::make_unique<TCalibrations>());
      StartRizIvozBLenThread(std::move(run));
      return;
    }
    LoadCalibrations(info, calibrationFile, "Failed to load calibration file");
    info.MyOtuNames.Assign(names);
    StartCalibratedRizIvozBLenThread(std::move(run));
  } catch (const std::exception& e) {
    ShowLaunchFailure(run, request, e);
  }
}

void DispatchWithoutWizard(TCommandWindowRequest& request) {
  if (!request.Pack) return;
  std::unique_ptr<TProcessPack> pack = std::move(request.Pack);
  if (request.Operation == dtdoEpML)
    pack = std::make_unique<TProcessPack>(std::initializer_list<TProcessType>{ppAncSeq, ppML, ppEpML});
  if (request.BranchLengthMode == 1) {
    std::string file;
    if (!UI().InputQuery("Tree File", "Newick file with branch lengths", file)) return;
    pack->SetSetting(kRequestTreeFile, Trim(file));
  }
  pack->Dispatch();
}

void RegisterDatingLaunchers() {
  RegisterAnalysisLauncher(lkRizIvozML, LaunchRizIvozMLAnalysis);
  RegisterAnalysisLauncher(lkRizIvozLS, LaunchRizIvozLSAnalysis);
  RegisterAnalysisLauncher(lkRizIvozBLens, LaunchRizIvozBLensAnalysis);
  // A wizard already in place stays.
  if (TCommandWindowFactory wizard = RegisterCommandWindowFactory(cwVaduzazeWizard, DispatchWithoutWizard))
    RegisterCommandWindowFactory(cwVaduzazeWizard, std::move(wizard));
}

}  // namespace kest
