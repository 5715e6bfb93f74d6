// The wizard's last step: the data subset each analysis needs, the identical-sequence question, the
// calibrations handed over, and the dating thread started. The started analysis owns the record.
#include <functional>
#include <string>

#include "analysis/AnalysisInfo.h"
#include "analysis/AnalysisSummary.h"
#include "analysis/TreePack.h"
#include "core/ErrorReporting.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/RuntimeProgress.h"
#include "core/UIServices.h"
#include "data/D_InputSeqData.h"
#include "distance/DistCommand.h"
#include "distance/NoCommonSites.h"
#include "results/EvolutionaryProbabilities.h"
#include "results/ProcessLbsCmds.h"
#include "results/ProcessRizIvozCmds.h"
#include "results/ProcessTreeCmds.h"
#include "shell/ActiveData.h"
#include "tree/Calibrations.h"
#include "tree/TreeList.h"
#include "treeexplorer/VaduzazeWizard.h"

namespace kest {

namespace {

constexpr int kHelpTooFewTaxa = 4513;
constexpr const char* kMixedKinds = "mixing sample times with divergence times is not supported";

// Reads the counts from the record as they stand at this moment, so a launcher calls it only after
// its data have been prepared.
void Rows(TTreeRun& run) {
  const TAnalysisInfo& info = *run.Info;
  run.Progress->UpdateRunStatusInfo("No. of Seqs", Format("%d", info.NoOfSeqs));
  run.Progress->UpdateRunStatusInfo("No. of Sites", Format("%d", info.NoOfSites));
}

void Status(TTreeRun& run, const std::string& text) {
  run.Progress->UpdateRunStatusInfo("Status", text);
}

// Works on the active data set, so one must still be open at launch; if not, the exception reaches
// Launched, which shows it after the launcher's prefix. The summary's counts are copied after the
// preparation call so that they match the record the run starts with.
void PrepareMLData(TTreeRun& run) {
  TAnalysisInfo& info = *run.Info;
  TD_InputSeqData* data = ActiveData().HasActiveSequenceData() ? D_InputSeqData() : nullptr;
  if (!data) throw EKestError("Sequence data are required for this analysis.");
  data->PrepareDataForMLAnalysisEx(&info, info.UsesAdaptiveSitePercentage(), info.MySiteIndex);
  info.AnalysisSummary->NumTaxa = info.NoOfSeqs;
  info.AnalysisSummary->NumSites = info.NoOfSites;
}

// One kind of calibration only; none active counts as mixed.
void CalibrationKinds(const TCalibrations& list, bool& divergence, bool& sample) {
  divergence = sample = false;
  list.GetKinds(divergence, sample);
  // Equality makes both refusals in one test: true/true is a real mixture, false/false means that
  // no kind was found. Only true/false and false/true pass, so a caller that gets past this line
  // knows exactly one flag is set.
  if (divergence == sample) throw EKestError(kMixedKinds);
}

// For the launcher that starts the same thread for either kind and needs only the refusal, not the
// answer.
void RefuseMixedCalibrationKinds(const TCalibrations& list) {
  bool divergence = false, sample = false;
  CalibrationKinds(list, divergence, sample);
}

// Messages already shown (the error reporter's) and quiet stops show nothing more.
void ShowLaunchError(const std::string& prefix, const std::exception& e) {
  if (IsQuietStop(e) || e.what()[0] == '\0') return;
  UI().ShowErrorMessage(prefix + e.what());
}

// Starts the run by start; a failure on the way is shown after the launcher's prefix and starts nothing.
bool Launched(TTreeRun run, const char* failure, const std::function<bool(TTreeRun&)>& start) {
  // The run is held by value here. If start throws before moving it on, the record and the
  // progress window are destroyed when this function returns, and the wizard cannot launch again
  // until it has a new analysis.
  try {
    return start(run);
  } catch (const std::exception& e) {
    ShowLaunchError(failure, e);
    return false;
  }
}

// The opening of the launchers that date a given tree by its branch lengths.
void PrepareBLenRun(TTreeRun& run, TDistTreeDlgOption operation, const char* analysisName) {
  TAnalysisInfo& info = *run.Info;
  info.InitialUsrOperation = operation;
  run.Progress->AddRunStatusInfo("Status", "Preparing data");
  run.Progress->Show();
  run.Progress->UpdateRunStatusInfo("No. of Taxa", Format("%d", info.MyOriTreeList->NoOfOTUs()));
  info.AnalysisSummary->AnalysisName = analysisName;
  // No sequences are prepared on this path, so the number of taxa in the tree stands in for the
  // sequence count.
  info.NoOfSeqs = info.MyOriTreeList->NoOfOTUs();
}

}  // namespace

std::unique_ptr<TCalibrations> TVaduzazeWizard::TakeCalibrations() {
  auto list = std::move(FCalibrations);
  // Calibrations() and the launchers dereference FCalibrations without a null test, so an empty
  // list takes the place of the one moved out.
  FCalibrations = std::make_unique<TCalibrations>();
  return list;
}

// The opening of the likelihood launchers; No at the identical-sequence question ends the wizard quietly.
void TVaduzazeWizard::PrepareMLRun(TTreeRun& run, bool askIdentical) {
  TAnalysisInfo& info = *run.Info;
  run.Progress->AddRunStatusInfo("Status", "Preparing data");
  run.Progress->Show();
  info.MyTreePack->TreeFile = info.UserTreeFile;
  PrepareMLData(run);
  // The flag is tested first, so the question is not asked at all when askIdentical is false. A
  // true answer from the helper means stop: the window hears of the abort, the progress is hidden,
  // and EAbort unwinds to Launched, which returns false.
  if (askIdentical && ConfirmIdenticalSequencesML(info)) {
    Step(wsAborted);
    run.Progress->Hide();
    throw EAbort();
  }
  Rows(run);
}

bool TVaduzazeWizard::LaunchAnalysis() {
  // The paired operations share a launcher; the branch-length and LS launchers store Operation in
  // the record, which keeps the two apart later. The exception for any other operation goes to the
  // caller, and the analysis stays with the wizard.
  switch (Operation) {
    case dtdoRizIvozML:
    case dtdoRidtML:
      return LaunchRizIvozML();
    case dtdoRizIvozBLens:
    case dtdoRidtBlens:
      return LaunchRizIvozBLens();
    case dtdoRizIvozLS:
    case dtdoRidtLS:
      return LaunchRizIvozLS();
    case dtdoDeduRodaBlens:
      return LaunchDeduRodaBLens();
    case dtdoDeduRodaML:
      return LaunchDeduRodaML();
    case dtdoEpML:
      return LaunchEPCalculation();
    default:
      throw EKestError("Invalid rizivoz method called");
  }
}

// The record and its progress window leave the wizard here: whatever happens next frees them with the run.
TTreeRun TVaduzazeWizard::TakeRun() {
  TTreeRun run;
  run.Info = std::move(FOwnedInfo);
  run.Progress = std::move(FProgress);
  // FInfo pointed at the record just moved out, so it is cleared before it can dangle. It is
  // cleared even when the check below throws, as happens when the wizard holds only a borrowed
  // host record or has already launched.
  FInfo = nullptr;
  if (!run.Info || !run.Progress) throw EKestError("the wizard has no analysis to launch");
  return run;
}

bool TVaduzazeWizard::LaunchRizIvozBLens() {
  // Noted now because TakeCalibrations later leaves the wizard with an empty list. Resolving also
  // comes before TakeRun, while the wizard still holds the analysis; an exception from it goes to
  // the caller, not through Launched.
  const bool calibrated = FCalibrations->Count() > 0;
  if (calibrated) ResolveCalibrations();
  // Capturing by reference works because Launched runs the lambda before this function returns.
  const auto start = [&](TTreeRun& run) {
    TAnalysisInfo& info = *run.Info;
    PrepareBLenRun(run, Operation, "Estimate Relative Divergence Times (RizIvoz)");
    (*info.MyOriTreeList)[0].SetIsStats(true);
    RootTreeOnOutgroup(info);
    info.SetProcessPack(nullptr);
    TCalibrations& list = AdoptCalibrations(info, TakeCalibrations());
    // The uncalibrated run must leave before the kind check, which would refuse a list with no
    // active calibration.
    if (!calibrated) return StartRizIvozBLenThread(std::move(run));
    bool divergence = false, sample = false;
    CalibrationKinds(list, divergence, sample);
    // The references info and list are not used once the run has been moved: from there on the
    // started analysis decides how long the record lives.
    return StartCalibratedRizIvozBLenThread(std::move(run));
  };
  return Launched(TakeRun(), "Oh no! An error occurred when launching the Rizivoz analysis: ", start);
}

bool TVaduzazeWizard::LaunchDeduRodaBLens() {
  // Calibrations are not handed over for this test; a list the user made stays with the wizard.
  const auto start = [&](TTreeRun& run) {
    TAnalysisInfo& info = *run.Info;
    PrepareBLenRun(run, Operation, "Rate Correlation Test (DeduRoda)");
    RootTreeOnOutgroup(info);
    info.SetProcessPack(nullptr);
    return StartDeduRodaBLenThread(std::move(run));
  };
  return Launched(TakeRun(), "Oh no! An error occurred when launching the rate correlation test: ", start);
}

bool TVaduzazeWizard::LaunchRizIvozLS() {
  if (FCalibrations->Count() > 0) ResolveCalibrations();
  const auto start = [&](TTreeRun& run) {
    TAnalysisInfo& info = *run.Info;
    info.InitialUsrOperation = Operation;
    run.Progress->AddRunStatusInfo("Status", "Preparing data");
    run.Progress->Show();
    run.PrepareSequences();
    // Tested before the duplicate check and the coding, which would otherwise have no sites to
    // work on.
    if (info.NoOfSites < 1)
      RaiseErrorMessage(kHelpNoCommonSites,
                        NoCommonSitesMessage("No common sites found for computing distances.  "));
    Status(run, "Checking for duplicate sequences");
    run.Progress->Show();
    if (ConfirmIdenticalSequencesLS(info)) {
      Step(wsAborted);
      run.Progress->Hide();
      throw EAbort();
    }
    Rows(run);
    // Uses the count left after preparation, not the size of the whole data set: 3 taxa are
    // refused, 4 pass. Three taxa have only one unrooted topology, so resampling could not tell
    // any groupings apart.
    if (info.MyTreePack->DoesContain(ttBootstrap) && info.NoOfSeqs < 4)
      RaiseErrorMessage(kHelpTooFewTaxa, "At least four taxa are needed for bootstrapping.");
    // The coded texts are built in full from the current sequences before they replace them. The
    // duplicate check above has to come first, as it works on the uncoded sequences.
    info.ReplaceSeqStrings(CodedTexts(info.MySeqs, info.NoOfSites, info.MySubsetOpt));
    TCalibrations& list = AdoptCalibrations(info, TakeCalibrations());
    // An empty list skips the check, since having no kind would count as mixed; calibrated and
    // uncalibrated runs then start the same thread.
    if (list.Count() > 0) RefuseMixedCalibrationKinds(list);
    info.SetProcessPack(nullptr);
    return StartRizIvozLSThread(std::move(run));
  };
  return Launched(TakeRun(), "Oh no! An error occurred when launching the Rizivoz analysis: ", start);
}

bool TVaduzazeWizard::LaunchEPCalculation() {
  // A Newick string already built is reused. Building it comes before TakeRun, which clears FInfo.
  if (RootedNewick.empty()) BuildRootedNewick();
  const auto start = [&](TTreeRun& run) {
    TAnalysisInfo& info = *run.Info;
    // With KeepUserTreeTimes set, the identical-sequence question is skipped; the other likelihood
    // launchers always ask it.
    PrepareMLRun(run, !info.KeepUserTreeTimes);
    Status(run, "Calculation EP");
    info.MyUserNewickTree = RootedNewick;
    info.SetProcessPack(nullptr);
    return StartEpAnalysis(std::move(run));
  };
  return Launched(TakeRun(), "Oh no! An error has occurred while setting up the EP calculation: ", start);
}

bool TVaduzazeWizard::LaunchDeduRodaML() {
  if (RootedNewick.empty()) BuildRootedNewick();
  const auto start = [&](TTreeRun& run) {
    TAnalysisInfo& info = *run.Info;
    PrepareMLRun(run, true);
    Status(run, "Creating Substitution Model");
    info.SetProcessPack(nullptr);
    return StartDeduRodaMLThread(std::move(run));
  };
  return Launched(TakeRun(),
                  "Oh no! An error has occurred while setting up the rate correlation test: ", start);
}

bool TVaduzazeWizard::LaunchRizIvozML() {
  if (RootedNewick.empty()) BuildRootedNewick();
  const bool calibrated = FCalibrations->Count() > 0;
  if (calibrated) ResolveCalibrations();
  const auto start = [&](TTreeRun& run) {
    TAnalysisInfo& info = *run.Info;
    PrepareMLRun(run, true);
    Status(run, "Creating Substitution Model");
    TCalibrations& list = AdoptCalibrations(info, TakeCalibrations());
    info.SetProcessPack(nullptr);
    // Subsampling goes first, whatever the calibrations hold.
    if (info.IsSubsampling) {
      StartSubsampledDating(std::move(run));
      // The subsampling start gives no result to pass on, so true means only that the run was
      // handed over without an exception.
      return true;
    }
    if (!calibrated) return StartRizIvozMLThread(std::move(run));
    bool divergence = false, sample = false;
    CalibrationKinds(list, divergence, sample);
    // Exactly one flag is set here, so testing sample is enough: sample times go to the tip-dated
    // thread, and what remains must be divergence times.
    if (sample) return StartTipDatedRizIvozMLThread(std::move(run));
    return StartCalibratedRizIvozMLThread(std::move(run));
  };
  return Launched(TakeRun(),
                  "Oh no! An error has occurred while setting up the vaduzaze computation: ", start);
}

}  // namespace kest
