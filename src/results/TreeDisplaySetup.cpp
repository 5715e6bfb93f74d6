/*
 * Sets up the tree window for a finished analysis. A typical display method takes the analysis
 * into AnalysisInfo, reads the summary, prepares names and statistics in the tree lists, creates
 * the window and moves the analysis into it. From that hand-over on AnalysisInfo is empty, so
 * whatever is needed later has to be copied out first. Finalize ends a display and lets a window
 * that took the analysis live on, while Abandon drops everything. The destructor cleans up after a
 * display that reached neither.
 */
#include "results/TreeDisplaySetup.h"

#include <cmath>
#include <filesystem>
#include <iostream>

#include "analysis/AnalysisInfo.h"
#include "analysis/AnalysisSummary.h"
#include "analysis/LbsSummary.h"
#include "analysis/ProcessPack.h"
#include "analysis/SiteCoverage.h"
#include "analysis/VorelRun.h"
#include "core/AppFlags.h"
#include "core/ExcelWrite.h"
#include "core/ExportType.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/PrivateFolder.h"
#include "core/RuntimeProgress.h"
#include "core/UIServices.h"
#include "methods/LittleBootstrapsVaduzaze.h"
#include "ml/analyzer/MLTreeAnalyzer.h"
#include "ml/models/ModelInfo.h"
#include "results/AnalysisUsageReport.h"
#include "results/TabularTreeExport.h"
#include "shell/SessionTest.h"
#include "shell/WindowFactories.h"
#include "tree/FpNodeTreeDataAdapter.h"
#include "tree/PartitionList.h"
#include "tree/TreeData.h"
#include "tree/TreeList.h"
#include "treebuild/ComputeParsimInfo.h"

namespace kest {

namespace {

// A display that failed: raised again in a session self-test (so the test sees it), otherwise shown after
// prefix. Called only inside a handler.
void ReportDisplayFailure(const std::exception& e, const char* prefix) {
  if (SessionTestMode()) throw;
  UI().ShowErrorMessage(prefix + std::string(e.what()));
}

// The static inside the function is created on first use, so a registration made during program
// start does not depend on the order in which source files are initialized.
TTreeExplorerFactory& Factory() {
  static TTreeExplorerFactory factory;
  return factory;
}

TTreeWindowWorkflowRegistrar& WorkflowRegistrar() {
  static TTreeWindowWorkflowRegistrar registrar;
  return registrar;
}

// An analysis without a tree pack holds no tree type at all.
bool Holds(const TAnalysisInfo& info, TTreeType code) {
  return info.MyTreePack && info.MyTreePack->DoesContain(code);
}

// Grows the target only as far as needed and then overwrites by index: a list of two names for
// three taxa gets one blank entry before the third is set. Entries beyond the taxa stay as they
// are.
void CopyOtuNames(const TAnalysisInfo& info, TStringList& target) {
  for (int i = 0; i < info.MyOtuNames.Count(); ++i) {
    while (target.Count() <= i) target.Add("");
    target.SetStrings(i, info.MyOtuNames[i]);
  }
}

// Expects a tree list; the callers have checked that it exists.
void SetTreeListNames(TAnalysisInfo& info) {
  for (int i = 0; i < info.MyOtuNames.Count(); ++i) info.MyOriTreeList->SetOTUName(i, info.MyOtuNames[i]);
}

TStringList ProgressOptions(const TAnalysisInfo& info) {
  return info.ARP ? info.ARP->AnalysisOptions() : TStringList();
}

}  // namespace

// The swap hands back the former factory, so a caller can put it back later.
TTreeExplorerFactory SetTreeExplorerFactory(TTreeExplorerFactory factory) {
  std::swap(Factory(), factory);
  return factory;
}

TTreeWindowWorkflowRegistrar SetTreeWindowWorkflowRegistrar(TTreeWindowWorkflowRegistrar registrar) {
  std::swap(WorkflowRegistrar(), registrar);
  return registrar;
}

// Throws when no factory has been registered, so a caller never goes on with a missing factory.
TTreeExplorerPtr NewTreeExplorerWindow() {
  if (!Factory()) throw EKestError("The tree explorer is not available in this build");
  return TTreeExplorerPtr(Factory()());
}

TTreeDisplaySetup::TTreeDisplaySetup() = default;

TTreeDisplaySetup::~TTreeDisplaySetup() {
  if (Finalized) return;
  // A display that raised half-way: what it still holds goes now instead of staying behind.
  std::cerr << "tree display setup not finalized\n";
  // The window goes before the analysis, with its mouse handling switched off first. The progress
  // object is detached before the analysis is destroyed.
  if (TreeExplorer) TreeExplorer->SetIgnoreMouse(true);
  TreeExplorer.reset();
  if (AnalysisInfo) AnalysisInfo->SetRuntimeProgress(nullptr);
  AnalysisInfo.reset();
}

// The common end of a display. After a hand-over AnalysisInfo is empty and the usage was already
// reported there, so it is not reported twice. The window is released instead of deleted only if
// it received the analysis.
void TTreeDisplaySetup::Finalize() {
  ReportUsage();
  if (AnalysisInfo) AnalysisInfo->SetRuntimeProgress(nullptr);
  AnalysisInfo.reset();
  // A window that took the analysis keeps itself from here on; one that got none would only be left behind.
  if (FHandedOver)
    (void)TreeExplorer.release();
  else
    TreeExplorer.reset();
  Finalized = true;
}

// Needs both the window and the analysis. Reporting, detaching the progress and ending the remote
// run all use AnalysisInfo and therefore come before the move, which leaves it null.
void TTreeDisplaySetup::HandOver() {
  ReportUsage();
  AnalysisInfo->SetRuntimeProgress(nullptr);
  // A remote-service analysis has ended once its window has it.
  EndVorelRun(AnalysisInfo.get());
  TreeExplorer->SetAnalysisInfo(std::move(AnalysisInfo));
  FHandedOver = true;
}

void TTreeDisplaySetup::HandOverAndShow() {
  HandOver();
  TreeExplorer->ShowWindow();
  TreeExplorer->AutoSizeTree(true);
}

// For displays that have nothing left to do between showing the window and ending.
void TTreeDisplaySetup::Finish() {
  HandOverAndShow();
  SelfTestSession();
  Finalize();
}

// Runs a display's steps with a common end. False from show means that it has already cleaned up,
// usually through Abandon, so Finalize is skipped. An exception also skips Finalize, and the
// destructor then removes what is left. True is returned only after the self-test and Finalize
// have both passed.
template <class TShow>
bool TTreeDisplaySetup::Guarded(const char* failurePrefix, TShow&& show) {
  try {
    if (!show()) return false;
    SelfTestSession();
    Finalize();
    return true;
  } catch (const std::exception& e) {
    ReportDisplayFailure(e, failurePrefix);
    return false;
  }
}

// Does nothing outside the self-test mode or before the window has the analysis. It has to run
// before Finalize, which gives up the pointer to the window.
void TTreeDisplaySetup::SelfTestSession() {
  if (SessionTestMode() && FHandedOver && TreeExplorer && !TestTreeSession(*TreeExplorer))
    throw EKestError("tree session file testing failed");
}

// Ends a display on purpose without a window and without a usage report. Setting Finalized keeps
// the destructor from treating it as a display that broke off.
void TTreeDisplaySetup::Abandon() {
  if (AnalysisInfo) AnalysisInfo->SetRuntimeProgress(nullptr);
  AnalysisInfo.reset();
  TreeExplorer.reset();
  Finalized = true;
}

// Comes first in the displays, while the analysis is still here. Hiding the progress also clears
// the screen for the messages and windows that follow.
void TTreeDisplaySetup::PrepareSummary() {
  if (!AnalysisInfo) return;
  if (AnalysisInfo->ARP) AnalysisInfo->ARP->Hide();
  if (AnalysisInfo->AnalysisSummary) AnalysisInfo->AnalysisSummary->ReadAnalysisInfo(AnalysisInfo.get());
}

void TTreeDisplaySetup::ReportUsage() {
  if (AnalysisInfo && AnalysisInfo->AnalysisSummary) ReportAnalysisUsage(AnalysisInfo->AnalysisSummary.get());
}

// Prepares the lists for distance and parsimony trees: information lines, the name and scale of
// the branch statistics, and taxon names. The window is created afterwards by the caller.
void TTreeDisplaySetup::PrepareTreeLists() {
  TAnalysisInfo& info = *AnalysisInfo;
  if (!info.MyOriTreeList) throw EKestError("the analysis holds no tree");
  TTreeList& list = *info.MyOriTreeList;
  // Replaces the information lines as a whole, so the replicate line has to be added after it.
  list.SetInformation(ProgressOptions(info));
  if (Holds(info, ttCPTest)) {
    list.StatsName = "CP value";
    list.SetMaxStats(100);
  }
  // Comes after the CP test, so bootstrap partitions override its name and its scale of 100. The
  // largest possible support is the total frequency of the partitions: with 500 replicates a count
  // of 500 is full support.
  if (info.MyBootPartitions) {
    TPartitionList& parts = *info.MyBootPartitions;
    list.Information.Add("No Of Bootstrap Reps = " + std::to_string(info.NoOfReps));
    list.StatsName = "Bootstrap value";
    list.SetMaxStats(parts.GetTotalFrequency());
    parts.Summary = list.Information;
    parts.FreqName = "Frequency";
    parts.StatsName = "Bootstrap value";
    // The replicates' branch lengths are fitted to the analysis's matrix.
    const int n = info.MyDistMat.Size();
    // Copied only if the partitions have no matrix yet and the analysis has one; an existing
    // matrix is kept.
    if (n > 0 && !parts.DistMatrix) {
      parts.DistMatrix = std::make_unique<TDistMatrixGuard>(n, true);
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) (*parts.DistMatrix)[i][j] = info.MyDistMat[i][j];
    }
    CopyOtuNames(info, parts.OTUNames);
  }
  SetTreeListNames(info);
}

// The counterpart for likelihood trees. Unlike PrepareTreeLists it also creates the window, hands
// over the analysis and shows it. Callers must therefore expect AnalysisInfo to be empty on
// return.
void TTreeDisplaySetup::PrepareMLTreeLists() {
  TAnalysisInfo& info = *AnalysisInfo;
  if (!info.MyOriTreeList) throw EKestError("the analysis holds no tree");
  TTreeList& list = *info.MyOriTreeList;
  TMLTreeAnalyzer* analyzer = info.MyMLAnalyzer.get();
  if (info.IsVorelAnalysis) {
    list.SetIsRooted(true);
    // The window roots these trees by outgroup: the service's outgroup is it.
    if (!info.VorelOutgroupName.empty()) list.MarkOutgroupOtu(info.VorelOutgroupName);
  }
  if (info.MyBootPartitions) {
    list.StatsName = "Bootstrap value";
    // With site counts the supports are counted within one subsample, so the scale is the number
    // of replicates per subsample instead of the total over all partitions.
    list.SetMaxStats(analyzer && analyzer->UseSiteCount ? info.NumRepsPerSubSample
                                                        : info.MyBootPartitions->GetTotalFrequency());
    if (!info.IsSubsampling) list.ValueName = "LogL";
  }
  list.SetInformation(ProgressOptions(info));
  if (info.MyBootPartitions)
    list.Information.Add("No Of Bootstrap Reps = " + std::to_string(info.MyBootReps));
  SetTreeListNames(info);
  // Halves the stored search level in place, so a second run over the same analysis would halve it
  // again.
  if (info.MyTreePack)
    info.MyTreePack->SearchLevel = static_cast<int>(Round(info.MyTreePack->SearchLevel * 0.5));
  if (!info.IsSubsampling) list.ValueName = "LogL";
  CreateTreeExplorer();
  // Bootstrap trees take the first branch, and other trees need one of the three listed types for
  // the second. If neither applies the window is not shown and keeps no analysis, and Finalize
  // then removes it.
  if (info.MyBootPartitions) {
    TPartitionList& parts = *info.MyBootPartitions;
    // Copied only now, when the information lines already hold the replicate count.
    parts.Summary = list.Information;
    CopyOtuNames(info, parts.OTUNames);
    parts.StatsName = "Bootstrap value";
    if (!info.IsSubsampling) parts.ValueName = "LogL";
    AddModelInfos(false);
    if (info.AnalysisSummary) info.AnalysisSummary->ReadAnalysisInfo(&info);
    ShowMLWindow();
  } else if (Holds(info, ttInferTree) || Holds(info, ttAncState) || Holds(info, ttBLens)) {
    if (info.AnalysisSummary) info.AnalysisSummary->ReadAnalysisInfo(&info);
    AddModelInfos(true);
    // All four values are read before ShowMLWindow, because that call moves the analysis into the
    // window. The actions after it work on the window alone.
    const bool ancStates = Holds(info, ttAncState);
    const bool linearize = Holds(info, ttClock) && info.InitialUsrOperation != dtdoMLComputeUserTreeBLens;
    const bool vorel = info.IsVorelAnalysis;
    const int site = info.InitialSiteIndex;
    ShowMLWindow();
    if (ancStates) TreeExplorer->ActionAncStateShowAllExecute();
    if (linearize) TreeExplorer->ActionLinearizedExecute();
    if (vorel) ShowVorelResult(site, true);
  }
}

// File name and label of each picture. The files are looked up in the private bitmap folder by
// GetSpeciesImageFolder.
const TSpeciesPicture kSpeciesPictures[10] = {{"cavPor3.bmp", "Guinea_Pig"}, {"equCab2.bmp", "Horse"},
                                              {"gorGor1.bmp", "Gorilla"},    {"hg19.bmp", "Human"},
                                              {"mm9.bmp", "Mouse"},          {"oryCun2.bmp", "Rabbit"},
                                              {"panTro2.bmp", "Chimp"},      {"ponAbe2.bmp", "Orangutan"},
                                              {"rheMac2.bmp", "Rhesus"},     {"rn4.bmp", "Rat"}};

// Asks for every picture by name and takes the folder from the last answer; all the requests share
// one directory. The result ends in a slash, ready for a file name to be appended.
std::string TTreeDisplaySetup::GetSpeciesImageFolder() {
  std::string file;
  for (const TSpeciesPicture& p : kSpeciesPictures)
    file = GetPrivateFile(std::string("Private/Vorel/bitmaps/") + p.File, true);
  return std::filesystem::path(file).parent_path().string() + "/";
}

// Called after the hand-over, which is why the site comes as an argument and is not read from
// AnalysisInfo. Likelihood trees are also rooted and reduced to their topology, parsimony trees
// are not.
void TTreeDisplaySetup::ShowVorelResult(int site, bool rootAndTopology) {
  TreeExplorer->SetVorelSite(site);
  if (rootAndTopology) {
    TreeExplorer->ActionRootByOutgroupExecute();
    // The window may open as topology already (the user's remembered display): a toggle would undo it.
    if (!TreeExplorer->ShowsTopologyOnly()) TreeExplorer->ActionTopologyExecute();
  }
  try {
    const std::string folder = GetSpeciesImageFolder();
    std::error_code ec;
    // The error_code form answers false for a missing or unreadable folder, and the tree is then
    // shown without pictures.
    if (std::filesystem::is_directory(folder, ec)) TreeExplorer->LoadSpeciesImages(folder);
  } catch (const std::exception& e) {
    // The pictures only decorate the tree.
    std::cerr << "species pictures not shown: " << e.what() << "\n";
  }
}

// Adds one model entry per tree, each filled from the same analyzer. With always false an existing
// list is left alone; with true the entries are appended. Three trees and two existing entries
// thus end with five entries for true and two for false.
void TTreeDisplaySetup::AddModelInfos(bool always) {
  TAnalysisInfo& info = *AnalysisInfo;
  TMLTreeAnalyzer* analyzer = info.MyMLAnalyzer.get();
  if (!analyzer || !info.MyOriTreeList) return;
  if (!always && analyzer->ModelInfoList.Count() > 0) return;
  for (int i = 0; i < info.MyOriTreeList->Count(); ++i) {
    auto model = std::make_unique<TModelInfo>();
    analyzer->GetModelInfo(*model);
    analyzer->ModelInfoList.Add(std::move(model));
  }
}

// Hands the analysis to the window: after this AnalysisInfo is empty.
void TTreeDisplaySetup::ShowMLWindow() {
  TAnalysisInfo& info = *AnalysisInfo;
  TMLTreeAnalyzer* analyzer = info.MyMLAnalyzer.get();
  // Takes the first entry of the model list, so AddModelInfos has to run earlier, and the summary
  // must be filled before it leaves with the analysis.
  if (!info.IsSubsampling && analyzer && analyzer->ModelInfoList.Count() > 0 && info.AnalysisSummary)
    info.AnalysisSummary->SetModelInfoList(
        std::make_unique<TStringList>(analyzer->ModelInfoList[0].ToStringList()));
  HandOverAndShow();
}

// Tumour trees are rooted before the window exists, so that it receives them already rooted. The
// registration reads the request from AnalysisInfo and therefore has to happen before the
// hand-over.
void TTreeDisplaySetup::CreateTreeExplorer() {
  if (AnalysisInfo &&
      (AnalysisInfo->InitialUsrOperation == dtdoBuildTumorTree || Holds(*AnalysisInfo, ttTumorTree)))
    RootTumorTrees();
  TreeExplorer = NewTreeExplorerWindow();
  RegisterWithWorkflow();
}

// Quietly does nothing unless there is a settings-only request with an owner, a window and a
// registrar; a tree shown outside a workflow needs no registration.
void TTreeDisplaySetup::RegisterWithWorkflow() {
  TProcessPack* request = AnalysisInfo ? AnalysisInfo->MyProcessPack() : nullptr;
  if (!request || !request->SettingsOnly || !request->Owner || !TreeExplorer || !WorkflowRegistrar()) return;
  WorkflowRegistrar()(*request->Owner, *TreeExplorer);
}

// The sample named Normal serves as the outgroup. If it cannot be marked, the trees keep their
// present rooting.
void TTreeDisplaySetup::RootTumorTrees() {
  TTreeList* list = AnalysisInfo ? AnalysisInfo->MyOriTreeList.get() : nullptr;
  if (!list || !list->MarkOutgroupOtu("Normal")) return;
  for (int i = 0; i < list->Count(); ++i) RootTreeDataOnOutgroup(*list->GetItems(i));
}

// Compares the completed replicates with the requested ones, tells the user about a difference and
// returns true if the display has to stop. It must run before the tree lists are prepared, because
// those write the replicate count into the information lines.
bool TTreeDisplaySetup::CheckBootstrapReplicates() {
  TAnalysisInfo& info = *AnalysisInfo;
  // Analyses keep their count in one of two fields, so the larger one is taken as the request.
  const int requested = std::max(info.MyBootReps, info.NoOfReps);
  if (requested < 1) throw EKestError("Invalid number of bootstrap replicates: " + std::to_string(requested));
  const int valid = info.ValidReps;
  if (valid == requested) return false;
  std::string message;
  bool abandon = false;
  if (info.IsSubsampling) {
    // A subsampling run is reported only if its summary is marked as partial, and a shortfall
    // there never stops the display.
    if (!info.LbsSummary || !info.LbsSummary->IsPartialResult) return false;
    message = Format(
        "Notice: During the Little Bootstraps analysis, only %d replicates (among %d samples) were completed "
        "so all computed values are based on only those replicates.",
        valid, info.LbsSummary->FinalNumSamples);
  } else if (valid == 0) {
    message = "The calculation has been aborted because all bootstrap replicates failed.";
    abandon = true;
  } else if (valid >= 2) {
    message = Format(
        "Notice: During the bootstrapping process %d of %d replicates failed and so bootstrap values are "
        "based on only %d replicates.",
        requested - valid, requested, valid);
  } else {
    message = Format(
        "The calculation has been aborted because %d of %d bootstrap replicates failed (minimum %d "
        "replicates "
        "are needed to continue).",
        requested - valid, requested, 2);
    abandon = true;
  }
  if (info.MyBootPartitions && info.MyBootPartitions->FailureMessages.Count() > 0)
    message += " " + info.MyBootPartitions->FailureMessages[0];
  // Corrects only the field in use, with NoOfReps looked at first, so later texts name the
  // replicates that really count.
  if (info.NoOfReps > 0)
    info.NoOfReps = valid;
  else if (info.MyBootReps > 0)
    info.MyBootReps = valid;
  UI().ShowMessage(message);
  return abandon;
}

// Computes the indices from the first tree and stores them in the members, the summary and the
// tree list's information. It reads the analysis and its mapped data, so it has to run before the
// hand-over. ParsimInfo is kept afterwards, for the caller to pass to the window.
void TTreeDisplaySetup::ComputeParsimonyIndices() {
  TAnalysisInfo& info = *AnalysisInfo;
  TTreeList& list = *info.MyOriTreeList;
  if (list.Count() == 0) throw EKestError("the analysis holds no tree");
  // One tree stands for the whole list, which is only valid if all trees have the same length.
  if (!list.IsSameTreeLength()) throw EKestError(kUnequalParsimonyTreesMessage);
  ParsimInfo = std::make_unique<TComputeParsimInfo>();
  ParsimInfo->SetIsNucData(!HasOption(info.MySubsetOpt, dsoUseAmino));
  ParsimInfo->NoOfSites = info.NoOfSites;
  ParsimInfo->SetSeqs(info.MyMappedData);
  ParsimInfo->SetTreeData(*list.GetItems(0));
  UI().PleaseWaitBegin("Computing tree indices...");
  TParsimTreeIndices r;
  int32_t length = 0;
  // The waiting message is closed on both ways out; without the catch a failed computation would
  // leave it on the screen.
  try {
    r = ParsimInfo->ComputeTreeIndices();
    length = ParsimInfo->ComputeTreeLength();
  } catch (...) {
    UI().PleaseWaitEnd();
    throw;
  }
  UI().PleaseWaitEnd();
  CI = r.CI;
  RI = r.RI;
  RC = r.RC;
  iCI = r.InfoCI;
  iRI = r.InfoRI;
  iRC = r.InfoRC;
  // The length becomes the tree's value first, as the summary line below reads it back from there.
  list.GetItems(0)->SetValue(length);
  if (TAnalysisSummary* summary = info.AnalysisSummary.get()) {
    summary->AddCalculatedValue("Tree Length", Format("%8.0f", list.GetItems(0)->Value()));
    const struct {
      const char* Name;
      double Value;
      const char* Note;
    } indices[] = {{"CI", CI, "(Consistency Index for all sites)"},
                   {"RI", RI, "(Retention Index for all sites)"},
                   {"RC", RC, "(Rescaled Index for all sites)"},
                   {"iCI", iCI, "(Consistency Index for parsimony informative sites)"},
                   {"iRI", iRI, "(Retention Index for parsimony informative sites)"},
                   {"iRC", iRC, "(Rescaled Index for parsimony informative sites)"}};
    // The note follows the number directly: a CI of 0.75 is written as 0.750 in eight places,
    // followed by the bracketed explanation.
    for (const auto& i : indices) summary->AddCalculatedValue(i.Name, Format("%8.3f", i.Value) + i.Note);
  }
  const auto fixed = [](double v) { return FloatToStrF(v, ffFixed, 15, 6); };
  list.Information.Add("CI = " + fixed(CI) + "(for all sites)");
  list.Information.Add("RI = " + fixed(RI) + "(for all sites)");
  list.Information.Add("RCI = " + fixed(RC) + "(for all sites)");
  list.Information.Add("iCI = " + fixed(iCI) + "(for parsimony informative sites)");
  list.Information.Add("iRI = " + fixed(iRI) + "(for parsimony informative sites)");
  list.Information.Add("iRCI = " + fixed(iRC) + "(for parsimony informative sites)");
  // Names the value that was set on the first tree above.
  list.ValueName = "TreeLength";
}

// Saves the window's session to a temporary file and opens it again. Failures are reported by
// throwing, so the only value returned is true.
bool TTreeDisplaySetup::TestTreeSession(ITreeExplorerWindow& window) {
  // The private temporary folder is this process's alone.
  const std::filesystem::path file =
      std::filesystem::path(GetTempDirectory()) /
      ("session_test_" + std::to_string(reinterpret_cast<uintptr_t>(&window)) + ".ktsx");
  // Removes the file on every way out, including the exceptions below. The error_code form keeps a
  // failed removal from throwing inside the destructor.
  struct TRemove {
    std::filesystem::path F;
    ~TRemove() {
      std::error_code ec;
      std::filesystem::remove(F, ec);
    }
  } remove{file};
  std::string error;
  // A file that already exists counts as a failure, since otherwise the later opening could
  // succeed with an old session.
  if (std::filesystem::exists(file) || !window.SaveSession(file.string(), error))
    throw EKestError("tree session (SAVE) file test failed" + (error.empty() ? "" : ": " + error));
  if (!window.OpenSession(file.string())) throw EKestError("tree session (LOAD) file test failed");
  return true;
}

// ---- Display operations ----

void TTreeDisplaySetup::DisplayDistTree(std::unique_ptr<TAnalysisInfo> info) {
  AnalysisInfo = std::move(info);
  PrepareSummary();
  PrepareTreeLists();
  // Only UPGMA trees are marked as rooted. This comes before CreateTreeExplorer, which roots
  // tumour trees on their normal sample.
  AnalysisInfo->MyOriTreeList->SetIsRooted(Holds(*AnalysisInfo, ttUPGMA));
  // Read now, because the caption is hidden only after the analysis has left.
  const bool tumour = Holds(*AnalysisInfo, ttTumorTree);
  CreateTreeExplorer();
  HandOver();
  // A tumour tree is drawn in the clone module without its caption.
  if (tumour) TreeExplorer->CaptionHideActionExecute();
  TreeExplorer->ShowWindow();
  TreeExplorer->AutoSizeTree(true);
  SelfTestSession();
  Finalize();
}

// Checks the replicates first and then goes the ordinary way. The analysis is moved out of the
// member and taken back into it by DisplayDistTree.
void TTreeDisplaySetup::DisplayDistBootstrapTree(std::unique_ptr<TAnalysisInfo> info) {
  AnalysisInfo = std::move(info);
  if (CheckBootstrapReplicates()) return Abandon();
  DisplayDistTree(std::move(AnalysisInfo));
}

// Prepares the lists, computes the parsimony indices, then hands everything over and applies the
// wanted views. Errors are not caught here and reach the caller.
void TTreeDisplaySetup::DisplayParsimonyTree(std::unique_ptr<TAnalysisInfo> info) {
  AnalysisInfo = std::move(info);
  PrepareSummary();
  PrepareTreeLists();
  if (AnalysisInfo->InitialUsrOperation == dtdoFindClones) AnalysisInfo->MyOriTreeList->SetIsRooted(true);
  CreateTreeExplorer();
  ComputeParsimonyIndices();
  // The search normally leaves the coverage on the first tree; a failed computation only loses that display.
  if (!ComputeSiteCoverage(AnalysisInfo.get())) std::cerr << "site coverage of the parsimony tree failed\n";
  // Kept for the steps after HandOver, when AnalysisInfo is null.
  const bool ancStates = Holds(*AnalysisInfo, ttAncState);
  const bool vorel = AnalysisInfo->IsVorelAnalysis;
  const int site = AnalysisInfo->InitialSiteIndex;
  TreeExplorer->SetParsimInfo(std::move(ParsimInfo));
  HandOver();
  if (ancStates) TreeExplorer->ActionAncStateShowAllExecute();
  if (vorel) ShowVorelResult(site, false);
  TreeExplorer->ShowWindow();
  TreeExplorer->AutoSizeTree(true);
  TreeExplorer->OfferMPBranchLengths();
  SelfTestSession();
  Finalize();
}

// As for a plain parsimony tree, but with the replicate check first and with errors shown to the
// user. After Abandon the false return keeps Guarded from finalizing a second time.
void TTreeDisplaySetup::DisplayParsimonyBootstrapTree(std::unique_ptr<TAnalysisInfo> info) {
  AnalysisInfo = std::move(info);
  Guarded("Application Error: ", [&] {
    if (CheckBootstrapReplicates()) {
      Abandon();
      return false;
    }
    PrepareSummary();
    PrepareTreeLists();
    CreateTreeExplorer();
    ComputeParsimonyIndices();
    TreeExplorer->SetParsimInfo(std::move(ParsimInfo));
    // Through the one hand-over, so that the window keeps itself once the set-up ends.
    HandOverAndShow();
    TreeExplorer->OfferMPBranchLengths();
    return true;
  });
}

// PrepareMLTreeLists does the whole display, including the hand-over; Guarded adds the error
// message and the end.
void TTreeDisplaySetup::DisplayMLTree(std::unique_ptr<TAnalysisInfo> info) {
  AnalysisInfo = std::move(info);
  Guarded("Oh no! An error occurred when displaying the tree: ", [&] {
    PrepareSummary();
    PrepareMLTreeLists();
    return true;
  });
}

namespace {

// The imputation workbook saved (and opened) in the chosen spreadsheet kind, or shown as text.
void DeliverZeziResults(TExcelWrite& book) {
  std::string fileName = "ZEZI_Results.xlsx";
  const TExportType kind = PromptUserWriteOutput(fileName, true, EXXlsxDisp);
  if (kind == EXNone || kind == EXInvalid) return;
  // Both text kinds open the tab-delimited lines in the editor; no file is written here.
  if (kind == EXText || kind == EXTextSave) {
    const std::unique_ptr<TStringList> lines = book.GetTabDelimitedList();
    OpenStringListInEditor(lines.get(), "ZEZI Results");
    return;
  }
  TOutputFileType type = oftXlsx;
  if (kind == EXXlsDisp || kind == EXXlsSave) type = oftXls;
  if (kind == EXOdsDisp || kind == EXOdsSave) type = oftOds;
  if (kind == EXCsvDisp || kind == EXCsvSave) type = oftCsv;
  const bool display = kind == EXXlsxDisp || kind == EXXlsDisp || kind == EXOdsDisp || kind == EXCsvDisp;
  // A blank name means there is nowhere to save, so nothing is delivered.
  if (Trim(fileName).empty()) return;
  if (!book.SaveFile(fileName, type))
    throw EKestError("failed to save the ZEZI results: " + book.LastError());
  // Opens the file under the name the workbook reports after saving, if there is one, and
  // otherwise under the requested name.
  if (display) OpenFileWithDefaultApp(book.SavedFileName().empty() ? fileName : book.SavedFileName());
}

}  // namespace

// Shows an unrooted likelihood tree and delivers the workbook of the same analysis. The tree is
// shown first and the question about the output follows.
void TTreeDisplaySetup::DisplayZeziTree(std::unique_ptr<TAnalysisInfo> info) {
  AnalysisInfo = std::move(info);
  Guarded("Oh no! An error occurred when displaying the tree: ", [&] {
    // The window takes the analysis: keep what is delivered after it.
    std::unique_ptr<TExcelWrite> book = std::move(AnalysisInfo->ZeziResults);
    PrepareSummary();
    if (AnalysisInfo->MyOriTreeList) AnalysisInfo->MyOriTreeList->SetIsRooted(false);
    PrepareMLTreeLists();
    if (book) DeliverZeziResults(*book);
    // Given back only if the analysis is still here, as when no window took it. After a hand-over
    // the workbook ends with this function.
    if (AnalysisInfo) AnalysisInfo->ZeziResults = std::move(book);
    // The window pointer stays valid after the hand-over until Finalize, so the labels can still
    // be set.
    if (TreeExplorer) {
      TreeExplorer->ShowStateLabelsAtTipsOnly();
      TreeExplorer->ActionAncStateShowAllExecute();
    }
    return true;
  });
}

// Returns true only if the tree was shown and finalized. Too few valid replicates and a reported
// error both give false.
bool TTreeDisplaySetup::DisplayMLBootstrapTree(std::unique_ptr<TAnalysisInfo> info) {
  AnalysisInfo = std::move(info);
  return Guarded("", [&] {
    // The analyzer goes with the info: its part knows whether the info owns it.
    if (CheckBootstrapReplicates()) {
      Abandon();
      return false;
    }
    PrepareSummary();
    PrepareMLTreeLists();
    return true;
  });
}

// An ordinary tree display that switches to the coverage view once the window holds the analysis
// and is visible.
void TTreeDisplaySetup::DisplaySiteCoverageTree(std::unique_ptr<TAnalysisInfo> info) {
  AnalysisInfo = std::move(info);
  PrepareSummary();
  PrepareTreeLists();
  CreateTreeExplorer();
  HandOverAndShow();
  TreeExplorer->ActionDataCoverageDisplayExecute();
  SelfTestSession();
  Finalize();
}

// Takes the counts of duplications and speciations from the first tree and stores them in the
// analysis before the window receives it.
void TTreeDisplaySetup::DisplayGeneDupsTree(std::unique_ptr<TAnalysisInfo> info) {
  AnalysisInfo = std::move(info);
  Guarded("Oh no! An error occurred when displaying the tree: ", [&] {
    PrepareSummary();
    TAnalysisInfo& a = *AnalysisInfo;
    if (!a.MyOriTreeList || a.MyOriTreeList->Count() == 0) throw EKestError("the analysis holds no tree");
    const TTreeData& first = *a.MyOriTreeList->GetItems(0);
    TGeneDupsInfo& dups = a.GeneDups();
    dups.NumGeneDups = first.NumGeneDups();
    dups.NumSpeciations = first.NumSpeciations();
    // These three are copied because dups belongs to the analysis, which is moved away before they
    // are used.
    const bool found = dups.NumGeneDups > 0, speciations = dups.NumSpeciations > 0;
    const int root = dups.RootIndex;
    a.MyOriTreeList->SetInformation(ProgressOptions(a));
    CreateTreeExplorer();
    HandOverAndShow();
    TreeExplorer->ShowGeneDupMarkers(found, speciations);
    // A negative index means that no root was chosen and leaves the tree as it is.
    if (root >= 0) TreeExplorer->RootGeneTreeAt(root);
    TreeExplorer->RepaintTree();
    return true;
  });
}

// Treats the clones as a rooted parsimony tree and opens it with all ancestral states shown. The
// indices have to be computed before the hand-over, as they read the analysis.
void TTreeDisplaySetup::DisplayCloneTree(std::unique_ptr<TAnalysisInfo> info) {
  AnalysisInfo = std::move(info);
  PrepareSummary();
  PrepareTreeLists();
  AnalysisInfo->MyOriTreeList->SetIsRooted(true);
  if (AnalysisInfo->MyTreePack)
    AnalysisInfo->MyTreePack->SearchLevel =
        static_cast<int>(Round(AnalysisInfo->MyTreePack->SearchLevel * 0.5));
  CreateTreeExplorer();
  ComputeParsimonyIndices();
  TreeExplorer->SetParsimInfo(std::move(ParsimInfo));
  HandOverAndShow();
  TreeExplorer->ActionAncStateShowAllExecute();
  SelfTestSession();
  Finalize();
}

// Imports the result files straight into a new window; no analysis takes part, so Finalize is not
// needed. On success the window is released and returned as a plain pointer that this object no
// longer owns. On failure it is destroyed and the caller gets null.
ITreeExplorerWindow* TTreeDisplaySetup::DisplayIQTreeResults(const std::string& treeFile,
                                                             const std::string& consensusFile) {
  try {
    TreeExplorer = NewTreeExplorerWindow();
    TreeExplorer->ImportIQTreeResults(treeFile, consensusFile);
    TreeExplorer->ShowWindow();
    TreeExplorer->RepaintTree();
    Finalized = true;
    return TreeExplorer.release();
  } catch (const std::exception& e) {
    TreeExplorer.reset();
    Finalized = true;
    UI().ShowErrorMessage(std::string("Application error when preparing IQ-TREE2 results display: ") +
                          e.what());
    return nullptr;
  }
}

// Lists the replicate trees of each sample under a heading. Empty samples are skipped but keep
// their number: if the second of three is empty, the headings name samples 1 and 3. Nothing opens
// if all are empty.
static void OpenSampleReplicates(const std::vector<std::unique_ptr<TTreeList>>& lists) {
  TStringList samples;
  for (size_t i = 0; i < lists.size(); ++i) {
    TTreeList& list = *lists[i];
    if (list.Count() == 0) continue;
    samples.Add(Format("[Sample %d Replicates]", static_cast<int>(i + 1)));
    TNewickExportOptions o;
    o.WithBLen = list.GetIsBLen();
    o.WithStats = list.GetIsStats();
    o.WithNodeLabels = list.HasInternalNodeLbls(0);
    samples.AddStrings(list.GetNewickStrings(o, 0, 0));
    samples.Add("");
  }
  if (samples.Count() > 0) OpenStringListInEditor(&samples, "Sample Replicates", false);
}

// The two lines on confidence limits are added only for inferred trees, the only case in which
// inference is true.
void AddLbsNotes(TStringList& report, bool inference) {
  for (const char* line :
       {"", "Notes:", "   s       = number of sub-samples",
        "   r       = number of replicates per sub-sample",
        "   l       = mean number of site patterns per-subsample", "   BLen    = branch length"})
    report.Add(line);
  if (!inference) return;
  report.Add("   BCL     = bootstrap confidence limit");
  report.Add("   SE(BCL) = standard error of bootstrap confidence limit");
}

// Builds the table for one tree and adds a heading and notes. The analysis must still be here, so
// it runs before the hand-over.
void TTreeDisplaySetup::LittleBootstrapReport(int treeIndex, bool inference) {
  TAnalysisInfo& info = *AnalysisInfo;
  if (inference && IsDeveloper()) OpenSampleReplicates(info.LbsReplicateTreeLists);
  TTabularTreeExport table(*info.MyOriTreeList);
  std::unique_ptr<TStringList> report = table.Export(treeIndex, true);
  const TLittleBootstrapsSummary* s = info.LbsSummary.get();
  // Both lines go in at the top, so the second call puts the heading above the blank line. Without
  // a summary the figures are written as 0.
  report->Insert(0, "");
  report->Insert(0, Format("Little Bootstraps(s = %d, r = %d, l = %.0n)", s ? s->FinalNumSamples : 0,
                           s ? s->FinalNumReps : 0, static_cast<double>(s ? s->AvgNumConfigsUsed : 0)));
  AddLbsNotes(*report, inference);
  if (IsDeveloper() && !info.LbsTiming) OpenStringListInEditor(report.get(), "Little-Bootstraps-Tree", false);
}

// Shows the last step of a little-bootstrap analysis, with or without a dated tree. The replicate
// check is used for its notice and the corrected count; its answer is ignored, as it does not stop
// a subsampling run.
void TTreeDisplaySetup::DisplayLittleBootstrapTree(std::unique_ptr<TAnalysisInfo> info,
                                                   std::unique_ptr<TLittleBootstrapsVaduzaze> datedTree) {
  AnalysisInfo = std::move(info);
  Guarded("", [&] {
    TAnalysisInfo& a = *AnalysisInfo;
    if (!a.MyOriTreeList || a.MyOriTreeList->Count() == 0) throw EKestError("the analysis holds no tree");
    TTreeList& list = *a.MyOriTreeList;
    const bool inference = Holds(a, ttInferTree);
    (void)CheckBootstrapReplicates();
    PrepareSummary();
    list.SetInformation(ProgressOptions(a));
    if (inference) {
      list.Information.Add("No Of Bootstrap Reps = " + std::to_string(a.MyBootReps));
      // The supports are medians of counts out of one subsample's replicates, the scale the run set.
      list.StatsName = "Median BCL";
    }
    SetTreeListNames(a);
    if (a.MyTreePack) a.MyTreePack->SearchLevel = static_cast<int>(Round(a.MyTreePack->SearchLevel * 0.5));
    CreateTreeExplorer();
    // Uses the last tree of the list and runs while AnalysisInfo still owns it.
    LittleBootstrapReport(list.Count() - 1, inference);
    if (DisplayLogs() && a.LbsRunLog && a.LbsRunLog->Count() > 0)
      OpenStringListInEditor(a.LbsRunLog.get(), "LBS Run Log", false);
    if (inference && a.MyBootPartitions) {
      TPartitionList& parts = *a.MyBootPartitions;
      parts.Summary = list.Information;
      CopyOtuNames(a, parts.OTUNames);
      parts.StatsName = "Median BCL";
      AddModelInfos(true);
    }
    if (a.AnalysisSummary) a.AnalysisSummary->ReadAnalysisInfo(&a);
    // A dated tree goes to the window in the same call as the analysis. The usage report, the
    // detaching of the progress and the flag are therefore repeated here; without the flag
    // Finalize would delete the window.
    if (datedTree) {
      ReportUsage();
      AnalysisInfo->SetRuntimeProgress(nullptr);
      TreeExplorer->SetAnalysisInfoWithDivTimes(std::move(AnalysisInfo), std::move(datedTree));
      FHandedOver = true;
    } else {
      HandOver();
    }
    TreeExplorer->ShowWindow();
    TreeExplorer->AutoSizeTree(true);
    return true;
  });
}

// The common second half of the three RizIvoz displays. A false argument leaves the rooting of the
// trees unchanged; it does not make them unrooted.
void TTreeDisplaySetup::ShowRizIvozWindow(bool rooted) {
  TAnalysisInfo& info = *AnalysisInfo;
  if (!info.MyOriTreeList) throw EKestError("the analysis holds no tree");
  info.MyOriTreeList->SetInformation(ProgressOptions(info));
  if (info.AnalysisSummary) info.AnalysisSummary->ReadAnalysisInfo(&info);
  if (rooted) info.MyOriTreeList->SetIsRooted(true);
  CreateTreeExplorer();
  Finish();
}

void TTreeDisplaySetup::DisplayRizIvozBLensTree(std::unique_ptr<TAnalysisInfo> info) {
  AnalysisInfo = std::move(info);
  PrepareSummary();
  ShowRizIvozWindow(false);
}

// The model goes into the summary before ShowRizIvozWindow reads the analysis into it again.
// Without an analyzer or a summary the tree is shown without model lines.
void TTreeDisplaySetup::DisplayRizIvozMLTree(std::unique_ptr<TAnalysisInfo> info) {
  AnalysisInfo = std::move(info);
  PrepareSummary();
  TMLTreeAnalyzer* analyzer = AnalysisInfo->MyMLAnalyzer.get();
  if (analyzer && AnalysisInfo->AnalysisSummary) {
    TModelInfo model;
    analyzer->GetModelInfo(model);
    AnalysisInfo->AnalysisSummary->SetModelInfoList(std::make_unique<TStringList>(model.ToStringList()));
  }
  ShowRizIvozWindow(true);
}

void TTreeDisplaySetup::DisplayRizIvozLSTree(std::unique_ptr<TAnalysisInfo> info) {
  AnalysisInfo = std::move(info);
  PrepareSummary();
  ShowRizIvozWindow(true);
}

}  // namespace kest
