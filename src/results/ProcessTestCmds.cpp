/*
 * Launches Tajima's relative rate and neutrality tests and the composite-likelihood estimates,
 * each on a worker thread. A Tajima launch takes options, then taxa, prepared sequences and a site
 * count, inside a helper that owns the analysis and the progress window until Start hands both to
 * the thread. The likelihood command inherits its steps from the distance command and replaces the
 * thread launch; its thread computes the estimates and renders them as HTML. Handlers for a
 * thread's end sit in function-level statics and are copied into the thread at launch, so they
 * must be set before a command runs.
 */
#include "results/ProcessTestCmds.h"

#include "analysis/AnalysisInfo.h"
#include "analysis/AnalysisLaunchers.h"
#include "analysis/PackProperties.h"
#include "analysis/ProcessPack.h"
#include "core/ErrorReporting.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/RuntimeProgress.h"
#include "core/StringList.h"
#include "core/UIServices.h"
#include "core/VersionInfo.h"
#include "data/D_InputSeqData.h"
#include "distance/DistCommand.h"
#include "distance/NoCommonSites.h"
#include "distance/SeqDistBase.h"
#include "results/MclSubstitutionPattern.h"
#include "results/TajimaTestThreads.h"
#include "shell/ActiveData.h"

namespace kest {

namespace {

// Built on the first call, so the slot exists whenever a setter or launcher first reaches it;
// returned by reference so that SetTajimaDoneHandlers can assign through it. It is empty until
// then.
TKESTThread::TNotifyEvent& NeutralityDone() {
  static TKESTThread::TNotifyEvent handler;
  return handler;
}

TKESTThread::TNotifyEvent& ClockDone() {
  static TKESTThread::TNotifyEvent handler;
  return handler;
}

// Options, data and checks shared by both tests; the thread is made by the caller.
class TTajimaLaunch {
 public:
  // The info gets bare pointers to the window and the request. It owns neither, so they have to be
  // taken out again before either side goes away.
  TTajimaLaunch(TDistTreeDlgOption operation, TProcessPack& request, const char* captionSuffix)
      : FOperation(operation), FRequest(request) {
    FProgress = std::make_unique<TRuntimeProgress>();
    FProgress->SetDialogCaption(VersionCaptionPrefix() + captionSuffix);
    FProgress->SetDataFileName(GetActiveDataFileName());
    FProgress->SetDataTitle(GetActiveDataTitleOfMainForm());
    FInfo = std::make_unique<TAnalysisInfo>();
    FInfo->DataFilename = GetActiveDataFileName();
    FInfo->SetRuntimeProgress(FProgress.get());
    FInfo->InitialUsrOperation = operation;
    FInfo->SetProcessPack(&request);
  }
  // After an early return FInfo is still here, and its borrowed pointers are cleared before the
  // members die: FProgress, declared last, goes first. After Start both pointers are null and
  // nothing is done.
  ~TTajimaLaunch() {
    if (FInfo) {
      FInfo->SetRuntimeProgress(nullptr);
      FInfo->SetProcessPack(nullptr);
    }
    if (FProgress) FProgress->Hide();
  }

  bool GetOptions() {
    const bool ok = FInfo->GetAnalysisOptions(FOperation, SequenceOptionsFacts());
    // The options step may leave the request pointing at this info, which dies with the launch or
    // its thread, so the pointer is dropped whether or not the options were accepted.
    if (FRequest.PrototypeInfo == FInfo.get()) FRequest.PrototypeInfo = nullptr;
    return ok;
  }

  // The prepared sequences of the taxa in their order.
  void Prepare(const std::vector<TOtuInfo*>& taxa) {
    TD_InputSeqData& data = *D_InputSeqData();
    TSeqBlockList blocks;
    int32_t nTaxa = 0, nSites = 0;
    std::vector<int32_t> siteNumbers;
    data.RuntimeProgress = FProgress.get();
    struct TDetach {
      TD_InputSeqData& Data;
      ~TDetach() { Data.RuntimeProgress = nullptr; }
    } detach{data};
    data.PrepareSequencesForAnalysis(FInfo->MySubsetOpt, blocks, taxa, nTaxa, nSites,
                                     FInfo->MyLabelsUsed.get(), std::string(), FInfo->GetSiteCoverage(),
                                     siteNumbers);
    FInfo->NoOfSeqs = nTaxa;
    FInfo->NoOfSites = nSites;
    FInfo->ReplaceSeqStrings(CodedTexts(blocks, nSites, FInfo->MySubsetOpt));
    FInfo->AnalysisSummary->NumTaxa = nTaxa;
    FInfo->AnalysisSummary->NumSites = nSites;
  }

  // The analysis goes to the thread that make builds from it.
  template <class TMake>
  void Start(const TMake& make, const TKESTThread::TNotifyEvent& done) {
    // Read before FProgress is moved: the cancel check below keeps this bare pointer, which stays
    // good because the thread that calls it also owns the window.
    TRuntimeProgress* progress = FProgress.get();
    // The request belongs to the caller and need not last as long as the thread.
    FInfo->SetProcessPack(nullptr);
    std::unique_ptr<TTajimaTestThread> thread = make(std::move(FInfo));
    thread->SetCheckCancelFunc([progress](int percent) { return progress->ProgressCheckCancel(percent); });
    thread->Progress = std::move(FProgress);
    progress->SetThread(thread.get());
    thread->OnTerminate = done;
    if (!TKESTThread::StartFreeOnTerminate(std::move(thread)))
      throw EKestError("failed to launch the Tajima test thread");
  }

  std::unique_ptr<TAnalysisInfo> FInfo;
  std::unique_ptr<TRuntimeProgress> FProgress;

 private:
  TDistTreeDlgOption FOperation;
  TProcessPack& FRequest;
};

TKESTThread::TNotifyEvent& MclDone() {
  static TKESTThread::TNotifyEvent handler;
  return handler;
}

class TMclCommandProcessor : public TDistCommandProcessor {
 protected:
  // Reads the sizes already held in FInfo, then moves FInfo and FProgress into the thread, so the
  // processor can be destroyed while the thread still runs.
  void LaunchThread() override {
    // The options of these commands offer nucleotides only: protein read as bases would give a page of
    // noise, so the pack says what the data are and the thread refuses them.
    if (const TD_InputSeqData* data = D_InputSeqData(); data && data->IsAmino)
      FInfo->MyDistPack->AddType(gdAmino);
    FInfo->AnalysisSummary->NumTaxa = FInfo->NoOfSeqs;
    FInfo->AnalysisSummary->NumSites = FInfo->NoOfSites;
    if (!FRequest->SettingsOnly) FInfo->SetProcessPack(nullptr);
    TRuntimeProgress* progress = FProgress.get();
    auto thread = std::make_unique<TMclCommandRun>(std::move(FInfo), FOperation);
    thread->Progress = std::move(FProgress);
    progress->SetThread(thread.get());
    thread->OnTerminate = MclDone();
    if (!TKESTThread::StartFreeOnTerminate(std::move(thread)))
      throw EKestError("failed to launch MCL calculation thread");
  }
};

}  // namespace

TMclCommandRun::TMclCommandRun(std::unique_ptr<TAnalysisInfo> info, TDistTreeDlgOption operation) {
  ErrorCode = -1;
  Operation = operation;
  AdoptInfo(std::move(info));
}

TMclCommandRun::~TMclCommandRun() {
  // Execute uses members of this object, so the wait must happen here, before they are destroyed.
  WaitFor();
}

// Whatever happened, the progress window leaves the analysis and goes.
void TMclCommandRun::HideProgress() {
  if (!Progress) return;
  // Called on the worker thread: the pointer in the analysis is cleared first, then the window
  // itself is touched through Synchronize and not directly.
  Info()->SetRuntimeProgress(nullptr);
  Synchronize([this] { Progress->Hide(); });
}

void TMclCommandRun::Execute() {
  try {
    TAnalysisInfo& info = *Info();
    const TDistPack& pack = *info.MyDistPack;
    if (pack.DoesContain(gdAmino)) throw EKestError("MCL computation not available for amino acid data");
    // The distance command's own work: every pair estimated at once into the thread's matrix.
    std::unique_ptr<TSeqDistBase> computer = NewDistComputer(pack, Progress.get());
    TDistSeqList seqs = info.MySeqStrings ? info.MySeqStrings->ToVector() : TDistSeqList();
    computer->SetSequences(&seqs, info.NoOfSites);
    computer->FailOnIncalculable = false;
    ResultRows = info.NoOfSeqs;
    D = NewDistMatrix(ResultRows, false);
    computer->D = D;
    if (Progress) Synchronize([this] { Progress->UpdateRunStatusInfo("Status", "Computing distances"); });
    // A false return and a termination request both take the EAbort path. The second test also
    // catches a stop requested while the computation was finishing.
    if (!RunDistComputerFor(*computer, pack) || Terminated()) throw EAbort("MCL computation was cancelled");
    TMclEstimates e;
    e.K1 = computer->K1;
    e.K2 = computer->K2;
    e.FreqA = computer->FreqA;
    e.FreqT = computer->FreqT;
    e.FreqC = computer->FreqC;
    e.FreqG = computer->FreqG;
    const TDistPackProperties packProperties(pack);
    ResultLines = std::make_unique<TStringList>();
    ResultLines->Add(MclSubstitutionPatternHtml(Operation, e, &packProperties, &info));
    Title = MclResultTitle(Operation);
  } catch (const EAbort& e) {
    AddMessage(e.what());
    SetSuccess(false);
    // Only this branch calls Terminate, so a stop can be told from the failures below, which just
    // clear the success flag.
    Terminate();
  } catch (const EDistComputationError& e) {
    ErrorCode = e.ErrorCode;
    AddMessage(e.what());
    SetSuccess(false);
  } catch (const std::exception& e) {
    AddMessage(e.what());
    SetSuccess(false);
  }
  // Placed after the handlers, so it runs after a result, a stop or an error alike.
  HideProgress();
}

bool ProcessMCLCommand(TDistTreeDlgOption operation, TProcessPack& request) {
  try {
    TMclCommandProcessor processor;
    return processor.Process(operation, request);
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(std::string("Application Error: ") + e.what());
  }
  return false;
}

bool ProcessDistTestCommand(TDistTreeDlgOption operation, TProcessPack& request) {
  return ProcessCompositionCommand(operation, request);
}

void SetMclDoneHandler(TKESTThread::TNotifyEvent done) {
  MclDone() = std::move(done);
}

void RegisterMclAndCompositionLaunchers() {
  RegisterAnalysisLauncher(
      lkMCLCommand, [](TDistTreeDlgOption op, TProcessPack& request) { ProcessMCLCommand(op, request); });
  RegisterAnalysisLauncher(lkDistTestCommand, [](TDistTreeDlgOption op, TProcessPack& request) {
    ProcessDistTestCommand(op, request);
  });
}

void SetTajimaDoneHandlers(TKESTThread::TNotifyEvent neutrality, TKESTThread::TNotifyEvent clock) {
  NeutralityDone() = std::move(neutrality);
  ClockDone() = std::move(clock);
}

// Returning at any point before Start lets the launch's destructor clear the links and hide the
// window, so the early exits need no clean-up of their own.
void ProcessTajimaClockTest(TProcessPack& request) {
  TTajimaLaunch launch(dtdoTajimaClockTest, request, ": Tajima's relative rate test");
  try {
    if (!launch.GetOptions()) return;
    launch.FProgress->Show();
    launch.FProgress->AddRunStatusInfo("Status", "Preparing data");
    // The taxa by their chosen places in the list, so that names with commas pick the right ones.
    std::vector<TOtuInfo*> taxa;
    try {
      launch.FInfo->AddRelativeRateTaxa(taxa);
    } catch (const std::exception& e) {
      UI().ShowMessage(std::string("Kest Encountered a problem in the Tajima Clock Test Details: ") +
                       e.what());
      return;
    }
    launch.Prepare(taxa);
    // One common site is enough to go on: NoOfSites 1 starts the thread, 0 raises the message.
    if (launch.FInfo->NoOfSites < 1) RaiseErrorMessage(kHelpNoCommonSites, CommonSitesMessage(false));
    std::vector<std::string> names;
    for (const TOtuInfo* t : taxa) names.push_back(t->Name);
    // The names are captured by reference and then moved from. That works because Start calls the
    // lambda before it returns, while the local list still exists.
    launch.Start(
        [&names](std::unique_ptr<TAnalysisInfo> info) {
          return std::make_unique<TTajimaClockTestThread>(std::move(info), std::move(names));
        },
        ClockDone());
  } catch (const std::exception& e) {
    // FProgress is null when the error came from Start after the window had moved into the thread,
    // hence the test.
    if (launch.FProgress) launch.FProgress->Hide();
    if (!request.IsSettingsOnly() && e.what()[0] != '\0') ShowExceptionMessage(e);
  }
}

void ProcessTajimaNeutralityTest(TProcessPack& request) {
  TTajimaLaunch launch(dtdoTajimaNeutralityTest, request, ": Tajima's Test of Neutrality");
  try {
    if (!launch.GetOptions()) return;
    launch.FProgress->Show();
    launch.FProgress->AddRunStatusInfo("Status", "Preparing data");
    launch.Prepare(*launch.FInfo->MyUsedOtuInfos);
    // This test asks for at least ten sites: 9 raises the message, 10 goes on. The relative rate
    // test accepts one.
    if (launch.FInfo->NoOfSites < 10) RaiseErrorMessage(kHelpNoCommonSites, CommonSitesMessage(true));
    launch.FProgress->UpdateRunStatusInfo("No. of Sites",
                                          Format("%.0n", static_cast<double>(launch.FInfo->NoOfSites)));
    launch.FProgress->UpdatePercentProgress(0);
    launch.FProgress->UpdateRunStatusInfo("Status", "Estimating the number of seqregating sites");
    launch.Start(
        [](std::unique_ptr<TAnalysisInfo> info) {
          return std::make_unique<TTajimaNeutralityTestThread>(std::move(info));
        },
        NeutralityDone());
  } catch (const std::exception& e) {
    if (launch.FProgress) launch.FProgress->Hide();
    if (!request.IsSettingsOnly() && e.what()[0] != '\0') ShowExceptionMessage(e);
  }
}

void RegisterTajimaTestLaunchers() {
  RegisterAnalysisLauncher(
      lkTajimaClockTest, [](TDistTreeDlgOption, TProcessPack& request) { ProcessTajimaClockTest(request); });
  RegisterAnalysisLauncher(lkTajimaNeutralityTest, [](TDistTreeDlgOption, TProcessPack& request) {
    ProcessTajimaNeutralityTest(request);
  });
}

}  // namespace kest
