/*
 * Runs a distance command in two stages: a launch that gathers options and data, and a worker
 * thread that computes. The processor fills an analysis info from the request, codes the selected
 * sequences, checks that enough sites remain, and moves the info and the progress window into the
 * worker. The worker allocates results of the shape its operation needs, points a distance
 * computer at them, runs it, and may then turn values and variances into test probabilities and
 * statistics in place. The steps on both sides depend on their order, because each reads what the
 * one before left in the info or the members.
 */
#include "distance/DistCommand.h"

#include <cmath>
#include <map>

#include "analysis/AnalysisInfo.h"
#include "analysis/AnalysisLaunchers.h"
#include "analysis/AnalysisOptionsSource.h"
#include "analysis/AnalysisPrefModel.h"
#include "analysis/DistPack.h"
#include "analysis/ProcessPack.h"
#include "core/DateTime.h"
#include "core/DistTreeDlgOption.h"
#include "core/ErrorReporting.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/RuntimeProgress.h"
#include "core/SpecialFunctions.h"
#include "core/UIServices.h"
#include "data/D_InputSeqData.h"
#include "distance/AminoDist.h"
#include "distance/NoCommonSites.h"
#include "distance/NucDist.h"
#include "distance/SynNonsynDist.h"
#include "shell/ActiveData.h"
#include "shell/MainFormFacts.h"

namespace kest {

namespace {

// InitDistComputer copies the group ids for these operations alone. The two inter-population ones
// also count as single values below: they read groups but give one number.
bool TakesGroupIds(TDistTreeDlgOption op) {
  switch (op) {
    case dtdoWithinGroupMean:
    case dtdoBetweenGroupMean:
    case dtdoNetGroupMean:
    case dtdoAvgDiversityWithinSubPops:
    case dtdoInterPopDiversity:
    case dtdoPropOfInterPopDiversity:
      return true;
    default:
      return false;
  }
}

// These results have one row per taxon; IsGroupMatrix marks those with one row per group.
// AllocateResults takes the matrix size from this distinction.
bool IsTaxonMatrix(TDistTreeDlgOption op) {
  return op == dtdoPairwiseDist || op == dtdoCompositionDistance || op == dtdoDisparityIndex ||
         op == dtdoDisparityIndexTest;
}

bool IsSingleValue(TDistTreeDlgOption op) {
  return op == dtdoOverallMean || op == dtdoAvgDiversityForEntirePop || op == dtdoInterPopDiversity ||
         op == dtdoPropOfInterPopDiversity;
}

bool IsWithinValues(TDistTreeDlgOption op) {
  return op == dtdoWithinGroupMean || op == dtdoAvgDiversityWithinSubPops;
}

bool IsGroupMatrix(TDistTreeDlgOption op) {
  return op == dtdoBetweenGroupMean || op == dtdoNetGroupMean;
}

// The list is new but the taxa in it still belong to the data. Without taxon information it is
// empty, not null.
std::unique_ptr<std::vector<TOtuInfo*>> UsedTaxa(const TD_InputSeqData& data) {
  auto taxa = std::make_unique<std::vector<TOtuInfo*>>();
  if (data.OtuInfos) data.OtuInfos->GetSelOtus(*taxa, false);
  return taxa;
}

}  // namespace

bool TDistCommandProcessor::GetOptions() {
  const bool ok = FInfo->GetAnalysisOptions(FOperation, SequenceOptionsFacts());
  // No workflow takes a prototype run's info here: the request must not point at a freed one.
  if (FRequest->PrototypeInfo == FInfo.get()) FRequest->PrototypeInfo = nullptr;
  return ok;
}

// Reads the subset options and used taxa from the info, so it runs after the options are accepted.
// The taxon and site counts it stores are those of the prepared subset, which CheckCommonSites and
// the worker go by.
void TDistCommandProcessor::PrepareData() {
  TD_InputSeqData& data = *D_InputSeqData();
  const std::vector<TOtuInfo*>& taxa = *FInfo->MyUsedOtuInfos;
  TSeqBlockList blocks;
  int32_t nTaxa = 0, nSites = 0;
  std::vector<int32_t> siteNumbers;
  data.RuntimeProgress = FProgress.get();
  data.PrepareSequencesForAnalysis(FInfo->MySubsetOpt, blocks, taxa, nTaxa, nSites, FInfo->MyLabelsUsed.get(),
                                   std::string(), FInfo->GetSiteCoverage(), siteNumbers);
  // The data does not own the window, which later moves to the worker, so the pointer is lent for
  // the preparation.
  data.RuntimeProgress = nullptr;
  FInfo->NoOfSeqs = nTaxa;
  FInfo->NoOfSites = nSites;
  FCodedSeqs = CodedTexts(blocks, nSites, FInfo->MySubsetOpt);
  FInfo->ReplaceSeqStrings(FCodedSeqs);
}

// Estimation, diversity and MCL runs need one site, the composition and disparity operations ten.
// With seven sites a disparity test stops with the second message while an estimation run goes on.
// Operations in neither set pass unchecked.
void TDistCommandProcessor::CheckCommonSites() {
  const bool sitesNeeded = InRun(FOperation, kDistanceEstimationOps) || InRun(FOperation, kDiversityOps) ||
                           InRun(FOperation, kMCLOps);
  const bool tenNeeded = FOperation == dtdoCompositionDistance || FOperation == dtdoDisparityIndex ||
                         FOperation == dtdoDisparityIndexTest;
  if (sitesNeeded && FInfo->NoOfSites < 1) {
    FProgress->Hide();
    RaiseErrorMessage(kHelpNoCommonSites, CommonSitesMessage(false));
  }
  if (tenNeeded && FInfo->NoOfSites < 10) {
    FProgress->Hide();
    RaiseErrorMessage(kHelpNoCommonSites, CommonSitesMessage(true));
  }
}

void TDistCommandProcessor::LaunchThread() {
  // The summary is filled here because FInfo is empty once the thread is constructed.
  FInfo->AnalysisSummary->NumTaxa = FInfo->NoOfSeqs;
  FInfo->AnalysisSummary->NumSites = FInfo->NoOfSites;
  // An interactive run needs its request no more, and the request's creator may well outlive the result
  // window: a request still attached when the info goes would be freed with it.
  if (!FRequest->SettingsOnly) FInfo->SetProcessPack(nullptr);
  // Kept as a plain pointer: FProgress is moved into the thread before SetThread needs the window.
  TRuntimeProgress* progress = FProgress.get();
  auto thread = std::make_unique<TDistCommandRun>(std::move(FInfo), FOperation);
  thread->IsSelectionTest = FSelectionTest;
  thread->IsCompositionTest = FCompositionTest;
  thread->Progress = std::move(FProgress);
  progress->SetThread(thread.get());
  thread->OnTerminate = DistCommandDoneHandler();
  // The thread already holds the info and the window here, so after a failed start the handler in
  // Process finds both members null and leaves them alone.
  if (!TKESTThread::StartFreeOnTerminate(std::move(thread)))
    throw EKestError("failed to launch distance calculation thread");
}

// Refused options and a failed settings-only request return false. Once the options are accepted,
// an interactive run returns true even if a later step fails, because the failure is shown to the
// user here.
bool TDistCommandProcessor::Process(TDistTreeDlgOption operation, TProcessPack& request) {
  FOperation = operation;
  FRequest = &request;
  bool result = false;
  try {
    FProgress = std::make_unique<TRuntimeProgress>();
    FProgress->SetDataFileName(GetActiveDataFileName());
    FProgress->SetDataTitle(GetActiveDataTitleOfMainForm());
    FInfo = std::make_unique<TAnalysisInfo>();
    FInfo->DataFilename = GetActiveDataFileName();
    // The info holds the request only on loan. Every exit that destroys the info in this method
    // detaches the request first, or it would be freed with it.
    FInfo->SetProcessPack(&request);
    FInfo->InitialUsrOperation = FOperation;
    FInfo->SetRuntimeProgress(FProgress.get());
    FProgress->SetAnalysisInfo(FInfo.get());
    if (!GetOptions()) {
      FMessages.push_back("user aborted when getting analysis options");
      // The request stays with its creator.
      FInfo->SetProcessPack(nullptr);
      return false;
    }
    result = true;
    // A selection test is computed as an ordinary distance operation chosen by the pack, and
    // FSelectionTest remembers that the results need converting. A Z test on a pairwise pack runs
    // as dtdoPairwiseDist, while InitialUsrOperation keeps the test the user asked for.
    if (FOperation == dtdoSelectionZTest || FOperation == dtdoSelectionExactTest) {
      FSelectionTest = true;
      const TDistPack& pack = *FInfo->MyDistPack;
      if (pack.DoesContain(gdPairwise))
        FOperation = dtdoPairwiseDist;
      else if (pack.DoesContain(gdOverallMean))
        FOperation = dtdoOverallMean;
      else if (pack.DoesContain(gdWithinGroupMean))
        FOperation = dtdoWithinGroupMean;
    }
    FProgress->Show();
    FProgress->AddRunStatusInfo("Status", "Preparing data");
    PrepareData();
    CheckCommonSites();
    FProgress->UpdateRunStatusInfo("No. of Sites", Format("%.0n", static_cast<double>(FInfo->NoOfSites)));
    LaunchThread();
  } catch (const std::exception& e) {
    // The progress window goes with a launch that failed before the thread took it.
    if (FProgress) FProgress->Hide();
    if (FInfo) {
      FInfo->SetRuntimeProgress(nullptr);
      // The request stays with its creator.
      FInfo->SetProcessPack(nullptr);
    }
    FInfo.reset();
    FProgress.reset();
    // Settings-only failures are reported by the return value alone, without a dialog. For
    // interactive ones an exception with an empty message ends the launch quietly.
    if (request.IsSettingsOnly()) return false;
    if (e.what()[0] != '\0') ShowExceptionMessage(e);
  }
  return result;
}

std::string CommonSitesMessage(bool lessThanTen) {
  return NoCommonSitesMessage(lessThanTen ? "Less than 10 common sites found! \r\n "
                                          : "No common sites were found. \r\n ");
}

// Amino wins when both unit options are set, and codon data keeps its letters. The letter G thus
// becomes 3 as a nucleotide, 5 as a residue and stays G for codons. Code 0 is a zero byte, so the
// texts must be handled by length and not as C strings. Each block must hold at least the given
// number of sites.
TStringList CodedTexts(const TSeqBlockList& blocks, int32_t sites, TDataSubsetOptions options) {
  TStringList out;
  const bool amino = HasOption(options, dsoUseAmino);
  const bool codon = HasOption(options, dsoUseCodon) && !amino;
  for (const TSeqBlock& b : blocks) {
    std::string s(sites, '\0');
    for (int32_t k = 0; k < sites; ++k) {
      const char c = static_cast<char>(b[static_cast<std::size_t>(k)]);
      s[static_cast<std::size_t>(k)] = codon   ? c
                                       : amino ? static_cast<char>(AminoStateCode(c))
                                               : static_cast<char>(NucleotideStateCode(c));
    }
    out.Add(s);
  }
  return out;
}

TOptionsDataFacts SequenceOptionsFacts() {
  TD_InputSeqData* data = D_InputSeqData();
  if (!data) throw EKestError("Sequence data are required for this analysis.");
  TOptionsDataFacts facts;
  facts.HasSeqData = true;
  facts.IsNuc = data->IsNuc;
  facts.IsAmino = data->IsAmino;
  facts.IsCoding = data->IsCoding;
  facts.NoOfSites = data->NoOfSites;
  facts.NoOfGroups = data->OtuInfos ? data->OtuInfos->NoOfSelGroups() : 0;
  facts.SessionTest = MainFormFacts().IsSessionTestMode();
  // The callback looks up the active data when it is called instead of holding on to the pointer
  // checked above.
  facts.SetupTaxa = [](TAnalysisInfo& info, TDistTreeDlgOption operation) {
    info.SetupOtuInfos(operation, *UsedTaxa(*D_InputSeqData()));
  };
  return facts;
}

// The first matching kind decides, so a pack holding several is served in the order tested. The
// callbacks capture the progress window by plain pointer, and it must therefore outlive the
// computer.
std::unique_ptr<TSeqDistBase> NewDistComputer(const TDistPack& pack, TRuntimeProgress* progress) {
  std::unique_ptr<TSeqDistBase> c;
  if (pack.DoesContain(gdOneNuc))
    c = std::make_unique<TNucDist>();
  else if (pack.DoesContain(gdSynNonSyn))
    c = std::make_unique<TSynNonsynDist>();
  else if (pack.DoesContain(gdAmino))
    c = std::make_unique<TAminoDist>();
  else
    throw EKestError("DistComputer not initialized");
  if (progress) {
    c->OnProgress = [progress](int percent, const std::string& status) {
      return progress->ProgressAndStatusCheckCancel(percent, "Status",
                                                    status.empty() ? "Computing distances" : status);
    };
    // Passing the current percentage back asks about cancelling without moving the bar.
    c->CheckCancel = [progress] { return progress->ProgressCheckCancel(progress->Percent()); };
    c->OnStatus = [progress](const std::string& name, const std::string& value) {
      progress->UpdateRunStatusInfo(name, value);
    };
  }
  c->SetDistPack(&pack);
  return c;
}

// Codon computers get the active genetic code first. The MCL kinds estimate over all pairs
// together, and only the nucleotide computer is sent that way; the rest go pair by pair through
// ComputeDistances.
bool RunDistComputerFor(TSeqDistBase& computer, const TDistPack& pack) {
  if (auto* syn = dynamic_cast<TSynNonsynDist*>(&computer)) {
    if (const TD_InputSeqData* data = D_InputSeqData()) syn->SetCodeTable(data->GetCodeTable());
    return syn->ComputeDistances();
  }
  if (dynamic_cast<TNucDist*>(&computer) &&
      (pack.DoesContain(gdMCL) || pack.DoesContain(gdMCLComputePattern) || pack.DoesContain(gdMCLTsTvBias)))
    return computer.ComputeSimultaneousDistances();
  return computer.ComputeDistances();
}

// Invalid values pass through unchanged, and a zero difference has probability 1. With d 0.2 and v
// 0.01 the statistic is 2: the two-sided test takes its full p-value, the one-sided test half of
// it. With d -0.2 the one-sided probability is 1.
TSelectionTestValue SelectionTestValue(double d, double v, bool twoSided) {
  if (d <= InvalidDistValue) return {d, v};
  if (d == 0) return {1.0, v};
  if (twoSided) {
    // A nonzero difference without variance gets probability 0 and a fixed statistic, which avoids
    // the division by zero.
    if (v == 0) return {0.0, 1000.0};
    const double s = d / std::sqrt(v);
    return {StudentTPValue120(std::fabs(s)), s};
  }
  const double s = d / std::sqrt(v);
  return {s > 0 ? 0.5 * StudentTPValue120(s) : 1.0, s};
}

TDistCommandRun::TDistCommandRun(std::unique_ptr<TAnalysisInfo> info, TDistTreeDlgOption operation) {
  // A value of -1 means no computation error; Execute replaces it with the code of an
  // EDistComputationError.
  ErrorCode = -1;
  Operation = operation;
  AdoptInfo(std::move(info));
}

TDistCommandRun::~TDistCommandRun() {
  // Execute uses this class's members, so it must have ended before they are destroyed.
  WaitFor();
}

// Single-value operations need no storage here, as OverallMean and OverallMeanVar are members.
// Variances are allocated only if the pack asks for them, and ComputeTestStatistics later takes a
// missing V or an empty MeanVars to mean there is nothing to convert.
void TDistCommandRun::AllocateResults() {
  const TAnalysisInfo& info = *Info();
  const bool var = info.MyDistPack->VarType() != gdNone;
  if (IsTaxonMatrix(Operation) || IsGroupMatrix(Operation)) {
    ResultRows = IsTaxonMatrix(Operation) ? info.NoOfSeqs : info.NoOfGps;
    D = NewDistMatrix(ResultRows, false);
    if (var) V = NewDistMatrix(ResultRows, false);
  } else if (IsWithinValues(Operation)) {
    Means.assign(static_cast<std::size_t>(info.NoOfGps), 0.0);
    if (var) MeanVars.assign(static_cast<std::size_t>(info.NoOfGps), 0.0);
  }
}

// Must follow AllocateResults, because the computer writes straight into those matrices and
// arrays. FSeqs is a member so that the sequences stay alive while the computer reads them.
void TDistCommandRun::InitDistComputer() {
  const TAnalysisInfo& info = *Info();
  const TDistPack& pack = *info.MyDistPack;
  FComputer = NewDistComputer(pack, Progress.get());
  TSeqDistBase& c = *FComputer;
  FSeqs = info.MySeqStrings ? info.MySeqStrings->ToVector() : TDistSeqList();
  c.SetSequences(&FSeqs, info.NoOfSites);
  // An incalculable pair does not stop this command; invalid values may stay in the result, and
  // the test statistics leave them as they are.
  c.FailOnIncalculable = false;
  if (TakesGroupIds(Operation)) {
    c.NoOfGps = info.NoOfGps;
    c.GpId.clear();
    c.GpId.assign(info.MyGpIds.begin(), info.MyGpIds.end());
  }
  const bool var = pack.VarType() != gdNone;
  if (IsTaxonMatrix(Operation)) {
    c.D = D;
    // The composition and disparity operations get a variance matrix only under the Monte Carlo
    // test.
    if (var && (Operation == dtdoPairwiseDist || pack.VarType() == gdMonteCarloTest)) c.V = V;
  } else if (IsSingleValue(Operation)) {
    c.AvgD = &OverallMean;
    if (var) c.AvgV = &OverallMeanVar;
  } else if (IsWithinValues(Operation)) {
    c.WithinGpD = Means.data();
    if (var) c.WithinGpV = MeanVars.data();
  } else if (IsGroupMatrix(Operation)) {
    c.GpD = D;
    if (var) c.GpV = V;
  }
}

void TDistCommandRun::RunDistComputer() {
  if (Progress) Progress->UpdateRunStatusInfo("Status", "Computing distances");
  FComputer->NoOfSites = Info()->NoOfSites;
  // A stopped run raises here, so half-filled results do not reach the test statistics.
  if (!RunDistComputerFor(*FComputer, *Info()->MyDistPack) || Terminated())
    throw EAbort("Distance calculation aborted");
}

// Overwrites each value with a probability and each variance with a statistic, so it may run only
// once per result. Matrices are converted in the lower triangle only.
void TDistCommandRun::ComputeTestStatistics() {
  const TDistPack& pack = *Info()->MyDistPack;
  if (pack.DoesContain(gdTestRandom) && V) {
    for (int i = 1; i < ResultRows; ++i)
      for (int j = 0; j < i; ++j) {
        if (D[i][j] <= InvalidDistValue) continue;
        if (V[i][j] == 0) throw EKestError("MyV variable is somehow zero");
        // A value of 0.3 with variance 0.01 gives z 3 and half its p-value. A value of -0.3 gives
        // probability 1, and 3 is still stored, as this branch keeps the absolute statistic while
        // SelectionTestValue keeps the sign.
        const double z = D[i][j] / std::sqrt(V[i][j]);
        D[i][j] = z > 0 ? 0.5 * StudentTPValue120(z) : 1.0;
        V[i][j] = std::fabs(z);
      }
    return;
  }
  // Exact-test results are left as the computer wrote them.
  if (!IsSelectionTest || pack.DoesContain(gdExactTest)) return;
  const bool twoSided = pack.DoesContain(gdNeutralEvolTest);
  auto apply = [twoSided](double& d, double& v) {
    const TSelectionTestValue t = SelectionTestValue(d, v, twoSided);
    d = t.Prob;
    v = t.Stat;
  };
  if ((Operation == dtdoPairwiseDist || IsGroupMatrix(Operation)) && V) {
    for (int i = 1; i < ResultRows; ++i)
      for (int j = 0; j < i; ++j) apply(D[i][j], V[i][j]);
  } else if (Operation == dtdoOverallMean) {
    apply(OverallMean, OverallMeanVar);
  } else if (Operation == dtdoWithinGroupMean && MeanVars.size() == Means.size()) {
    for (std::size_t g = 0; g < Means.size(); ++g) apply(Means[g], MeanVars[g]);
  }
}

void TDistCommandRun::HideProgress() {
  // The window belongs to the GUI thread, so the worker asks that thread to hide it.
  if (Progress) Synchronize([this] { Progress->Hide(); });
}

void TDistCommandRun::Execute() {
  try {
    AllocateResults();
    InitDistComputer();
    RunDistComputer();
    ComputeTestStatistics();
    TAnalysisSummary& summary = *Info()->AnalysisSummary;
    summary.AddCalculatedValue("Dist Compute Start Time", DateTimeToStr(FComputer->StartTime));
    summary.AddCalculatedValue("Dist Compute End Time", DateTimeToStr(FComputer->EndTime));
    // The times count in days, so a difference of 0.0001 is reported as 8.640 seconds.
    summary.AddCalculatedValue("Dist Compute Run Time",
                               Format("%.3f", (FComputer->EndTime - FComputer->StartTime) * 86400.0));
  } catch (const EDistComputationError& e) {
    HideProgress();
    ErrorCode = e.ErrorCode;
    AddMessage(e.what());
    SetSuccess(false);
  } catch (const EAbort& e) {
    // A cancelled run keeps ErrorCode at -1 and marks the thread terminated, which tells it apart
    // from a failure.
    AddMessage("Distance calculation aborted");
    SetSuccess(false);
    Terminate();
  } catch (const std::exception& e) {
    HideProgress();
    AddMessage(std::string("Error in TDistCommandThread.DoExecute: ") + e.what());
    SetSuccess(false);
  }
  // The computer reads the thread's sequences: neither outlives the run.
  FComputer.reset();
}

bool ProcessDistanceCommand(TDistTreeDlgOption operation, TProcessPack& request) {
  // The processor may go when this returns: after a successful start the worker owns the info and
  // the window.
  TDistCommandProcessor processor;
  return processor.Process(operation, request);
}

bool ProcessCompositionCommand(TDistTreeDlgOption operation, TProcessPack& request) {
  TDistCommandProcessor processor;
  return processor.ProcessComposition(operation, request);
}

void RegisterDistanceCommandLauncher() {
  // The launcher returns nothing, so the caller does not learn whether the launch succeeded.
  RegisterAnalysisLauncher(lkDistanceCommand, [](TDistTreeDlgOption op, TProcessPack& request) {
    ProcessDistanceCommand(op, request);
  });
}

}  // namespace kest
