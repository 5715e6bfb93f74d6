/*
 * Collects the inputs of a gene duplication search, hands them to a worker thread and shows what
 * comes back. Trees come either from Newick files or from a tree explorer window, and each loading
 * step updates both the wizard's members and the analysis that will carry the result.
 * PrepareThread then moves the analysis and the tree lists into the thread, so the wizard must be
 * loaded again before another run. OnThreadDone needs no wizard, since it works from the thread
 * alone. The dialogs and windows are replaceable callbacks held in function-level statics.
 */
#include "treebuild/GeneDuplicationWizard.h"

#include <filesystem>
#include <set>

#include "analysis/AnalysisInfo.h"
#include "analysis/DistPack.h"
#include "analysis/ProcessPack.h"
#include "core/DataFileFormats.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/ProgramPaths.h"
#include "core/RuntimeProgress.h"
#include "core/TextRoutines.h"
#include "core/UIServices.h"
#include "shell/ActiveData.h"
#include "shell/RememberedFolder.h"
#include "tree/TreeList.h"
#include "treebuild/GeneDuplicationThread.h"

namespace kest {

namespace {

TGeneDupsRootingWindow& RootingWindow() {
  // Built on first use, so a window can register during static initialisation of another source
  // file. It stays empty until then.
  static TGeneDupsRootingWindow window;
  return window;
}

TGeneDupsTreeWindow& TreeWindow() {
  static TGeneDupsTreeWindow window;
  return window;
}

std::string Cleaned(std::string name) {
  NormalizeTaxonName(name);
  return name;
}

std::string AskFile(const std::string& title) {
  const auto& open = GeneDupsDialogs().OpenFile;
  // With no dialog installed the empty name reads as a cancel to the callers.
  if (!open) return {};
  return open(title, NewickFileFilter(), "NWK", RememberedFolder());
}

void RememberFolderOf(const std::string& fileName) {
  SetRememberedFolder(std::filesystem::path(fileName).parent_path().string());
}

// Case-insensitive set of cleaned names.
struct TLessNoCase {
  // Names that differ only in case count as one entry, so a species is found however its letters
  // are cased.
  bool operator()(const std::string& a, const std::string& b) const { return CompareText(a, b) < 0; }
};

}  // namespace

TGeneDupsDialogServices SetGeneDupsDialogServices(TGeneDupsDialogServices services) {
  // The former services go back to the caller, who can install them again afterwards.
  TGeneDupsDialogServices old = std::move(GeneDupsDialogs());
  GeneDupsDialogs() = std::move(services);
  return old;
}

TGeneDupsDialogServices& GeneDupsDialogs() {
  static TGeneDupsDialogServices services;
  return services;
}

TGeneDupsRootingWindow RegisterGeneDupsRootingWindow(TGeneDupsRootingWindow window) {
  TGeneDupsRootingWindow old = std::move(RootingWindow());
  RootingWindow() = std::move(window);
  return old;
}

TGeneDupsTreeWindow RegisterGeneDupsTreeWindow(TGeneDupsTreeWindow window) {
  TGeneDupsTreeWindow old = std::move(TreeWindow());
  TreeWindow() = std::move(window);
  return old;
}

bool OpenGeneDupsRootingWindow(TGeneDupsRootingRequest& request) {
  // Calling an empty std::function would throw std::bad_function_call, hence the test before the
  // call.
  if (!RootingWindow()) {
    UI().ShowMessage("The tree explorer is not available in this build, so the tree cannot be rooted.");
    return false;
  }
  return RootingWindow()(request);
}

void ShowGeneDupsTree(std::unique_ptr<TAnalysisInfo> info) {
  if (!TreeWindow()) {
    UI().ShowMessage(
        "The tree explorer is not available in this build, so the gene duplication result cannot be shown.");
    return;
  }
  TreeWindow()(std::move(info));
}

TGeneDuplicationsWizard::TGeneDuplicationsWizard() = default;

TGeneDuplicationsWizard::~TGeneDuplicationsWizard() {
  // ProcessPack is declared after AnalysisInfo and so is destroyed before it. Unlinking here keeps
  // the analysis from holding a dangling pointer while it is destroyed.
  TakeAnalysis(nullptr);
}

void TGeneDuplicationsWizard::TakeAnalysis(std::unique_ptr<TAnalysisInfo> info) {
  // The analysis may still point at the wizard's request, which goes with the wizard.
  if (AnalysisInfo && ProcessPack && AnalysisInfo->MyProcessPack() == ProcessPack.get())
    AnalysisInfo->SetProcessPack(nullptr);
  AnalysisInfo = std::move(info);
}

bool TGeneDuplicationsWizard::LoadGeneTree() {
  const std::string fileName =
      AskFile("Please select the gene tree file in which to search for gene duplications");
  if (fileName.empty()) return false;
  std::error_code ec;
  // The error_code overload does not throw on a file system error; such a path counts as not
  // existing.
  if (!std::filesystem::exists(fileName, ec)) throw EKestError("The specified gene tree file does not exist");
  // Everything is built in a local analysis first, so a file that fails to parse leaves the
  // wizard's earlier analysis and gene tree in place.
  auto info = std::make_unique<TAnalysisInfo>();
  // The result is the gene tree's: it is named by that file, not by whatever data happen to be active.
  info->DataFilename = fileName;
  info->GeneDups();
  info->MyTreePack = std::make_unique<TTreePack>();
  info->InitialUsrOperation = dtdoGeneDupInference;
  auto trees = std::make_unique<TTreeList>();
  if (!ImportNewickFileAsking(*trees, fileName, nullptr) || trees->GetCount() == 0)
    throw EKestError("failed to parse gene tree");
  info->MyOtuNames = trees->OTUNames;
  info->SetMyOriTreeList(std::move(trees));
  // The analysis only borrows this pack; the wizard stays its owner, which is why TakeAnalysis and
  // PrepareThread unlink it.
  if (ProcessPack) info->SetProcessPack(ProcessPack.get());
  TakeAnalysis(std::move(info));
  GeneTreeFromFile = true;
  GeneTreeList = std::make_unique<TTreeList>();
  // The wizard works on a list of its own: RootTree replaces the tree here, while the analysis
  // keeps the list as loaded.
  GeneTreeList->Assign(*AnalysisInfo->MyOriTreeList);
  // Root and species of an earlier gene tree do not apply to the new one. The rooted flag is set
  // again below if the file's tree is rooted, through the setter so that the new analysis learns
  // of it too.
  GeneTreeRooted = false;
  GeneRootNodeNo = -1;
  SpeciesMap.Clear();
  if (GeneTreeList->isRooted) SetGeneTreeRooted(true);
  RememberFolderOf(fileName);
  return true;
}

bool TGeneDuplicationsWizard::MapSpeciesNames() {
  if (!AnalysisInfo || !AnalysisInfo->MyOriTreeList || !GeneTreeList)
    throw EKestError("Please load a gene tree first");
  TTreeList& trees = *AnalysisInfo->MyOriTreeList;
  std::vector<std::string> taxa = trees.OTUNames.ToVector();
  std::vector<std::string> lines;
  // A missing dialog is treated like a cancel, and the present map stays as it was.
  if (!SpeciesMapDialog || !SpeciesMapDialog(taxa, lines)) return false;
  SpeciesMap.Clear();
  for (const std::string& line : lines) {
    // The first '=' splits the line, so "t1=a=b" gives taxon "t1" and species "a=b" before
    // cleaning. A line without '=' becomes a species with an empty taxon name.
    const size_t eq = line.find('=');
    const std::string name = eq == std::string::npos ? std::string() : line.substr(0, eq);
    const std::string value = eq == std::string::npos ? line : line.substr(eq + 1);
    SpeciesMap.Add(name + "=" + Cleaned(value));
  }
  if (TreeExplorerSpeciesMap) TreeExplorerSpeciesMap(SpeciesMap);
  for (int i = 0; i < SpeciesMap.Count(); ++i) {
    // Both lists need the names: GeneTreeList goes to the search, and the analysis keeps the
    // other.
    trees.SetSpeciesName(SpeciesMap.ValueFromIndex(i), SpeciesMap.Names(i));
    GeneTreeList->SetSpeciesName(SpeciesMap.ValueFromIndex(i), SpeciesMap.Names(i));
  }
  return true;
}

bool TGeneDuplicationsWizard::ValidateSpeciesTree() const {
  std::set<std::string, TLessNoCase> geneSpecies;
  if (GeneTreeList && GeneTreeList->HasSpeciesNames())
    for (int i = 0; i < GeneTreeList->GetNoOfOTUs(); ++i) {
      // Cleaned the same way as the map's species, so names that came with the tree compare alike.
      // Taxa whose name is empty after cleaning are passed over.
      const std::string s = Cleaned(GeneTreeList->GetSpeciesName(i));
      if (!s.empty()) geneSpecies.insert(s);
    }
  if (geneSpecies.empty()) return false;
  std::set<std::string, TLessNoCase> treeNames;
  if (SpeciesTreeList)
    for (int i = 0; i < SpeciesTreeList->GetNoOfOTUs(); ++i) treeNames.insert(SpeciesTreeList->GetOTUName(i));
  // The check runs one way: species found only in the species tree are accepted, but each gene
  // species must occur there. With no species tree loaded the first gene species raises.
  for (const std::string& s : geneSpecies)
    if (!treeNames.count(s))
      throw EKestError("A species from the gene tree is not found in the species tree: " + s);
  return true;
}

bool TGeneDuplicationsWizard::LoadSpeciesTree() {
  SpeciesTreeFileName.clear();
  // Switched off before the dialog opens, so a cancel leaves the analysis set to run without a
  // species tree.
  SetUsedSpeciesTree(false);
  const std::string fileName = AskFile("Please select the species tree newick file to use");
  if (fileName.empty()) return false;
  SpeciesTreeFileName = fileName;
  auto trees = std::make_unique<TTreeList>();
  // Read without a name list: a species tree may hold species that the gene tree lacks.
  if (!ImportNewickFileAsking(*trees, fileName, nullptr) || trees->GetCount() == 0)
    throw EKestError(
        "Failed to parse the species tree. Either it is not formatted correctly or the provided species "
        "names do "
        "not match those in the tree file");
  // Stored before the check because ValidateSpeciesTree reads the member; a false answer drops it
  // again.
  SpeciesTreeList = std::move(trees);
  // A root chosen for an earlier species tree must not count for this one, as PrepareThread relies
  // on this flag.
  SpeciesTreeRooted = false;
  if (!ValidateSpeciesTree()) {
    SpeciesTreeList.reset();
    UI().ShowMessage("Failed to validate the provided species tree: ");
    return false;
  }
  SetUsedSpeciesTree(true);
  // In a species tree the leaf names are the species, so they serve as both.
  SpeciesTreeList->SetSpeciesNames(SpeciesTreeList->OTUNames);
  if (SpeciesTreeList->isRooted) SetSpeciesTreeRooted(true);
  RememberFolderOf(fileName);
  return true;
}

bool TGeneDuplicationsWizard::RootTree(bool isGeneTree) {
  TTreeList* trees = isGeneTree ? GeneTreeList.get() : SpeciesTreeList.get();
  if (!trees || trees->GetCount() == 0)
    throw EKestError(isGeneTree ? "No gene tree is loaded" : "No species tree is loaded");
  TGeneDupsRootingRequest request;
  // The window only borrows the list; its answer comes back in request.Rooted, and a cancel leaves
  // the list untouched.
  request.Trees = trees;
  request.IsGeneTree = isGeneTree;
  if (!OpenGeneDupsRootingWindow(request)) return false;
  if (!request.Rooted || request.Rooted->NoOfOTUs() != trees->GetNoOfOTUs())
    throw EKestError("The rooting window gave no tree of the same taxa");
  // Only tree 0 is replaced, which is the tree that the search reads.
  trees->SetItems(0, std::move(request.Rooted));
  trees->SetIsRooted(true);
  if (isGeneTree) {
    GeneRootNodeNo = request.ChosenRootNodeNo;
    SetGeneTreeRooted(true);
    SetGeneRootNodeNo(GeneRootNodeNo);
  } else {
    SetSpeciesTreeRooted(true);
  }
  return true;
}

void TGeneDuplicationsWizard::SetGeneTreeRooted(bool value) {
  // The flag is kept twice: PrepareThread reads the wizard's, and the analysis carries its own
  // along with the result.
  GeneTreeRooted = value;
  if (AnalysisInfo) AnalysisInfo->GeneDups().GeneTreeRooted = value;
}

void TGeneDuplicationsWizard::SetSpeciesTreeRooted(bool value) {
  SpeciesTreeRooted = value;
  if (AnalysisInfo) AnalysisInfo->GeneDups().SpeciesTreeRooted = value;
}

void TGeneDuplicationsWizard::SetUsedSpeciesTree(bool value) {
  // This choice has no member in the wizard. Without an analysis the call does nothing and
  // GetUsedSpeciesTree answers false.
  if (AnalysisInfo) AnalysisInfo->GeneDups().UsedSpeciesTree = value;
}

bool TGeneDuplicationsWizard::GetUsedSpeciesTree() const {
  return AnalysisInfo && AnalysisInfo->GeneDupsInfo && AnalysisInfo->GeneDupsInfo->UsedSpeciesTree;
}

void TGeneDuplicationsWizard::SetGeneRootNodeNo(int32_t value) {
  if (AnalysisInfo) AnalysisInfo->GeneDups().RootIndex = value;
}

void TGeneDuplicationsWizard::SetFromTreeExplorer(std::unique_ptr<TAnalysisInfo> info,
                                                  std::function<void(const TTreeData& tree)> onResult) {
  if (!info || !info->MyOriTreeList || info->MyOriTreeList->GetCount() == 0)
    throw EKestError("The tree explorer gave no tree");
  TakeAnalysis(std::move(info));
  AnalysisInfo->GeneDups();
  TreeExplorerResult = std::move(onResult);
  // PrepareThread reads this to choose the data file name, the new-window setting and whether the
  // explorer's handler is attached.
  GeneTreeFromFile = false;
  GeneTreeList = std::make_unique<TTreeList>();
  GeneTreeList->Assign(*AnalysisInfo->MyOriTreeList);
  if (GeneTreeList->isRooted) SetGeneTreeRooted(true);
  if (!AnalysisInfo->MyOriTreeList->HasSpeciesNames()) return;
  SpeciesMap = AnalysisInfo->MyOriTreeList->GetOtuToSpeciesMap();
  if (SpeciesMap.Count() == 0 && !MapSpeciesNames())
    UI().ShowMessage(
        "Species names have not been mapped correctly. Gene duplication inferrence cannot be completed until "
        "this is "
        "resolved");
}

void TGeneDuplicationsWizard::AddSummaryLines() {
  TAnalysisSummary& summary = *AnalysisInfo->AnalysisSummary;
  summary.AnalysisName = OperationTypeString(dtdoGeneDupInference);
  summary.NumTaxa = GeneTreeList && GeneTreeList->GetCount() > 0 ? GeneTreeList->GetNoOfOTUs() : 0;
  summary.DataType = snTree;
  summary.AddAnalysisSetting(std::string("Gene Tree is Rooted=") + (GeneTreeRooted ? "True" : "False"));
  summary.AddAnalysisSetting(std::string("Using Species Tree=") + (GetUsedSpeciesTree() ? "True" : "False"));
}

std::unique_ptr<TGeneDuplicationThread> TGeneDuplicationsWizard::PrepareThread() {
  if (!AnalysisInfo || !GeneTreeList || GeneTreeList->GetCount() == 0)
    throw EKestError("Please load a gene tree first");
  // Read now, since the analysis that holds it moves to the thread further down.
  const bool usedSpeciesTree = GetUsedSpeciesTree();
  // The checks come before anything is moved, so after a refusal the user can set the root and try
  // again. An unrooted gene tree is allowed, because the search then tries every rooting.
  if (usedSpeciesTree && !SpeciesTreeRooted) throw EKestError("Please set the root of the species tree");
  auto progress = std::make_unique<TRuntimeProgress>();
  progress->SetDataFileName(GeneTreeFromFile ? AnalysisInfo->DataFilename : GetActiveDataFileName());
  progress->SetDataTitle(GetActiveDataTitleOfMainForm());
  AnalysisInfo->SetRuntimeProgress(progress.get());
  progress->SetAnalysisInfo(AnalysisInfo.get());
  AnalysisInfo->GeneDups();
  if (GeneTreeFromFile) AnalysisInfo->InitialUsrOperation = dtdoGeneDupInference;
  auto thread = std::make_unique<TGeneDuplicationThread>(GeneTreeFromFile);
  thread->SetProgressDlg(progress.get());
  thread->ShowProgress = true;
  thread->NoOfGeneOtus = GeneTreeList->GetNoOfOTUs();
  thread->GeneTreeRooted = GeneTreeRooted;
  thread->UsedSpeciesTree = usedSpeciesTree;
  // The explorer can take back a result only for its own rooted tree. In the other cases the
  // handler stays empty and OnThreadDone opens a new window.
  if (!GeneTreeFromFile && GeneTreeRooted) thread->OnResultReady = TreeExplorerResult;
  // Must run before the lists are moved away, because the summary reads the taxon count from
  // GeneTreeList.
  AddSummaryLines();
  thread->SetInputTrees(usedSpeciesTree ? std::move(SpeciesTreeList) : nullptr, std::move(GeneTreeList));
  // Also drops a species tree that was loaded but is not used in this run.
  SpeciesTreeList.reset();
  // The thread may outlive the wizard, and once the analysis has moved TakeAnalysis can no longer
  // cut its link to the wizard's pack.
  if (ProcessPack && AnalysisInfo->MyProcessPack() == ProcessPack.get())
    AnalysisInfo->SetProcessPack(nullptr);
  // Has to precede the move, which leaves AnalysisInfo null; the raw pointer stays valid because
  // the object itself does not move.
  thread->SetAnalysisInfo(AnalysisInfo.get());
  thread->Analysis = std::move(AnalysisInfo);
  thread->Progress = std::move(progress);
  thread->Progress->SetThread(thread.get());
  // Captures nothing, so it still works when the wizard is gone by the time the search ends.
  thread->OnTerminate = [](TKESTThread& t) {
    if (auto* g = dynamic_cast<TGeneDuplicationThread*>(&t)) OnThreadDone(*g);
  };
  return thread;
}

void TGeneDuplicationsWizard::Launch() {
  std::unique_ptr<TGeneDuplicationThread> thread = PrepareThread();
  // Shown before the start, as ownership of the thread and its progress window passes on in the
  // next call.
  thread->Progress->Show();
  if (!TKESTThread::StartFreeOnTerminate(std::move(thread)))
    throw EKestError("failed to launch the gene duplication search");
}

void TGeneDuplicationsWizard::OnThreadDone(TGeneDuplicationThread& thread) {
  // Tested before the cancel check because Search also calls Terminate after an error, and the
  // message must still appear.
  if (!thread.SearchSucceeded) {
    if (thread.Progress) thread.Progress->Hide();
    UI().ShowMessage("An error has occurred during the gene duplication search: " + thread.ErrorMessage);
    return;
  }
  if (thread.IsCancelled()) return;
  if (thread.Progress) {
    thread.Progress->UpdateRunStatusInfo("Status", "Preparing display...");
    thread.Progress->Refresh();
  }
  // An unrooted search can return several trees, while the handler takes just one, so those
  // results go to a new window even when the search came from an explorer.
  if (thread.ShowInNewWindow || !thread.GeneTreeRooted || !thread.OnResultReady) {
    std::unique_ptr<TAnalysisInfo> info = std::move(thread.Analysis);
    if (!info) return;
    auto trees = std::make_unique<TTreeList>();
    trees->Assign(*thread.GeneTreeList);
    TGeneDupsInfo& dups = info->GeneDups();
    dups.NumConfigs = trees->GetCount();
    if (trees->GetCount() > 0) {
      // Tree 0 can speak for all configurations. Every best rooting has the same fewest
      // duplications, and with n taxa each has n - 1 internal nodes: 10 taxa with 3 duplications
      // leave 6 speciations in each tree.
      dups.NumGeneDups = trees->GetItems(0)->NumGeneDups();
      dups.NumSpeciations = trees->GetItems(0)->NumSpeciations();
    }
    // Stays 0 when the search used no species tree.
    dups.NumSpecies = thread.NoOfSpeciesOtus;
    // The analysis goes on to the tree window while the progress object stays with the thread, so
    // the pointer is cleared before they part.
    info->SetRuntimeProgress(nullptr);
    info->SetMyOriTreeList(std::move(trees));
    if (thread.Progress) thread.Progress->Hide();
    ShowGeneDupsTree(std::move(info));
  } else {
    thread.NotifyResultReady();
    if (thread.Progress) thread.Progress->Hide();
  }
}

}  // namespace kest
