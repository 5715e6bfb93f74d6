/*
 * Runs the ZEZI analysis on a worker thread: it repeatedly builds a likelihood tree of the cells,
 * computes state posteriors and rewrites the sequences from them, then groups cells into clones,
 * imputes within the clones and searches a final tree. An artificial normal cell is kept as the
 * last taxon to root the trees until just before that final search. Seqs, SnvInfos and the names
 * and count in AnalysisInfo describe the same cells by index and must change together.
 * StartZeziThread launches the thread, Execute drives the steps, and ZeziThreadDone passes the
 * result to the display or reports the failure.
 */
#include "tumour/zezi/ZeziThread.h"

#include <cmath>

#include "analysis/AnalysisInfo.h"
#include "analysis/OptionCaptions.h"
#include "analysis/TreePack.h"
#include "core/ExcelWrite.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/RuntimeProgress.h"
#include "ml/analyzer/MLTreeAnalyzer.h"
#include "ml/threads/MLTreeSearchThread.h"
#include "ml/threads/MLTreeThread.h"
#include "results/ProcessDiagnoseCmds.h"
#include "results/TreeExplorerOpeners.h"
#include "tree/FpNodeTreeDataAdapter.h"
#include "tree/TreeData.h"
#include "tree/TreeList.h"

namespace kest {

namespace {

// Slack for the comparison with MaxIdenticalSnvDiffs, so rounding cannot put a count equal to the
// limit above it.
constexpr double kEqual = 1e-12;
// The index order is shared with AncStates: 0 is A, the wild type, and 3 is T, the mutant.
const char* const kStateNames[4] = {"A", "C", "G", "T"};

std::function<void(std::unique_ptr<TAnalysisInfo>)>& ZeziDisplay() {
  static std::function<void(std::unique_ptr<TAnalysisInfo>)> display;
  return display;
}

// Takes the run out of the thread, so its parts can be handed on or freed here. On success the
// display receives ownership of the analysis; on a stop or failure the run is freed, and a failure
// is then raised with the thread's messages.
void ZeziThreadDone(TKESTThread& thread) {
  auto& z = static_cast<TZeziThread&>(thread);
  TTreeRun run = z.TakeRun();
  UndoMLRunCount();
  if (z.Success() && !z.IsCancelled && run.Info) {
    // The analyzer lives on inside the analysis while the thread is freed after it ends, so the
    // callbacks used during the run are cut first.
    if (TMLTreeAnalyzer* a = run.Info->MyMLAnalyzer.get()) {
      a->OnProgress = nullptr;
      a->CheckCancelEvent = nullptr;
      a->RuntimeProgress = nullptr;
    }
    if (run.Progress) {
      run.Progress->SetThread(nullptr);
      run.Progress->UpdateRunStatusInfo("Status", "Preparing display");
      run.Progress->Refresh();
    }
    std::unique_ptr<TAnalysisInfo> info = run.TakeInfo();
    if (ZeziDisplay())
      ZeziDisplay()(std::move(info));
    else
      ShowZeziTree(std::move(info));
    return;
  }
  const bool cancelled = z.IsCancelled || z.Cancelled();
  run.Free();
  // A stop ends quietly.
  if (!cancelled)
    throw EKestError(Format("ZEZI analysis failed with message - \"%s\"", Trim(z.GetMessagesText())));
}

}  // namespace

TZeziThread::TZeziThread(TTreeRun run, std::optional<double> maxPercentSnvDiffs) : FRun(std::move(run)) {
  // AnalysisInfo and Progress are plain pointers into FRun, which keeps the ownership until
  // TakeRun.
  AnalysisInfo = FRun.Info.get();
  Progress = FRun.Progress.get();
  if (!AnalysisInfo || !AnalysisInfo->MySeqStrings)
    throw EKestError("the ZEZI analysis has no cell sequences");
  TAnalysisInfo& info = *AnalysisInfo;
  SetAnalysisInfo(&info);
  SetSuccess(false);
  double percent = 0;
  if (maxPercentSnvDiffs) {
    percent = *maxPercentSnvDiffs;
  } else {
    // The dialog hands its rows to the analysis when it closes: read the analysis's own copy first.
    try {
      percent = info.GetFloatSetting(PercentSNVsForIdenticalSequencesCaption);
    } catch (const EKestError&) {
      percent = info.MaxPercentSnvDiffForIdentSeqs();
    }
  }
  // The limit is a number of sites and may be fractional: 5 percent of 200 sites gives 10, and of
  // 50 sites 2.5.
  MaxIdenticalSnvDiffs = percent * info.NoOfSites / 100.0;
  // Holds the cells as they were read, without the normal cell. ImputeClones needs it to see which
  // bases were missing, since Seqs is overwritten along the way.
  InputSeqs.Assign(*info.MySeqStrings);
  Seqs.Assign(InputSeqs);
  AddNormalSequence();
  // Sized after the normal cell was added, so it has a row here too, built from the letters before
  // any correction.
  SnvInfos.resize(Seqs.Count());
  for (int32_t c = 0; c < Seqs.Count(); ++c) {
    SnvInfos[c].reserve(Seqs[c].size());
    for (char letter : Seqs[c]) SnvInfos[c].push_back(TZeziSnvInfo::CreateFromChar(letter));
  }
  PublishSeqs();
}

TZeziThread::~TZeziThread() = default;

// The normal cell is A at each site and must stay last: resetting, removing, rooting and clone
// annotation all find it by that position. The name and the count change at once, but the analysis
// gets the matching sequences only with PublishSeqs.
void TZeziThread::AddNormalSequence() {
  Seqs.Add(std::string(AnalysisInfo->NoOfSites, 'A'));
  AnalysisInfo->MyOtuNames.Add("normal");
  AnalysisInfo->NoOfSeqs += 1;
}

// The posterior step may have changed letters of the normal cell too; the next search needs it as
// pure wild type again.
void TZeziThread::ResetNormalSequence() {
  Seqs.SetStrings(Seqs.Count() - 1, std::string(AnalysisInfo->NoOfSites, 'A'));
}

// Drops the last entry of the sequences, names and SNV rows together with the count. Calling it
// twice would remove a real cell.
void TZeziThread::RemoveNormalSequence() {
  Seqs.Delete(Seqs.Count() - 1);
  AnalysisInfo->MyOtuNames.Delete(AnalysisInfo->MyOtuNames.Count() - 1);
  AnalysisInfo->NoOfSeqs -= 1;
  SnvInfos.pop_back();
  PublishSeqs();
}

void TZeziThread::PublishSeqs() {
  AnalysisInfo->ReplaceSeqStrings(Seqs);
}

// While an engine runs, this thread is blocked in WaitFor, so the stop has to be passed on to the
// engine.
void TZeziThread::RequestStop() {
  TKESTThread::RequestStop();
  if (TTreeSearchThread* engine = FEngine.load()) engine->RequestStop();
}

// OnProgress answers true to stop. Synchronize must have finished before stop is read, as the
// callback writes to that local. A false result tells Execute to end, with IsCancelled already
// set.
bool TZeziThread::Report(int32_t percent) {
  ProgressPercent = percent;
  bool stop = false;
  Synchronize([&] {
    if (OnProgress) stop = OnProgress(percent);
  });
  IsCancelled = stop || StoppedByUser() || Terminated();
  return !IsCancelled;
}

// Three rounds of search and posteriors come first, with the normal cell reset between them. The
// third leaves the clone tree, and clones are imputed before the normal cell is removed for the
// last search. The seven long steps report multiples of 13, up to 91.
void TZeziThread::Execute() {
  try {
    SearchMLTree();
    if (!Report(13)) return;
    ComputePosteriors();
    if (!Report(26)) return;
    ResetNormalSequence();
    SearchMLTree();
    if (!Report(39)) return;
    ComputePosteriors();
    if (!Report(52)) return;
    ResetNormalSequence();
    SearchMLTree();
    if (!Report(65)) return;
    std::vector<std::string> ancestors;
    ComputePosteriors();
    if (!Report(78)) return;
    if (!FCloneTree) throw EKestError("the ZEZI analysis lost its clone tree");
    {
      std::vector<std::unique_ptr<TAncestralSeq>> seqs;
      // An empty entry becomes an empty string instead of being skipped, so position k still
      // belongs to internal node k.
      AnalysisInfo->MyMLAnalyzer->GetAncestralSeqs(seqs);
      for (const auto& s : seqs) ancestors.push_back(s ? s->Seq : std::string());
    }
    AnnotateClones(*FCloneTree, ancestors);
    if (!Clones.empty()) {
      ImputeClones();
      UpdateSequencesFromSnvInfos();
    }
    RemoveNormalSequence();
    SearchMLTree();
    if (!Report(91)) return;
    TTreeList& trees = *AnalysisInfo->MyOriTreeList;
    TTreeData& final = trees[0];
    // SearchMLTree marks the last taxon as outgroup. With the normal cell gone that is an ordinary
    // cell, so the mark is taken off.
    final.SetIsOutgroupMember(final.NoOfOTUs() - 1, false);
    SetSuccess(true);
    AnalysisInfo->ZeziResults = ExportResults();
  } catch (const std::exception& e) {
    SetSuccess(false);
    // A stop is recorded without a message. Other exceptions leave their text for ZeziThreadDone
    // to report.
    if (IsQuietStop(e) || StoppedByUser()) {
      IsCancelled = true;
      return;
    }
    AddMessage(e.what());
  }
}

// Runs one engine to its end and turns its outcome into exceptions: EAbort for a stop, EKestError
// for a failure. The first check catches a stop requested between two engines, when there was none
// to pass it to.
void TZeziThread::RunEngine(std::unique_ptr<TTreeSearchThread> thread) {
  if (StoppedByUser() || Terminated()) throw EAbort("");
  thread->SetProgressDlg(Progress);
  FEngine = thread.get();
  thread->Start();
  thread->WaitFor();
  // Cleared before the engine is destroyed on return, so that a later RequestStop does not find
  // its pointer.
  FEngine = nullptr;
  if (StoppedByUser() || Terminated() || thread->IsCancelled()) throw EAbort("");
  if (!thread->Success()) {
    const std::string msg = Trim(thread->GetMessagesText());
    throw EKestError(msg.empty() ? "the likelihood computation failed" : msg);
  }
}

void TZeziThread::RootOnLastTaxon(TTreeData& tree) const {
  tree.SetIsOutgroupMember(tree.NoOfOTUs() - 1, true);
  RootTreeDataOnOutgroup(tree);
}

void TZeziThread::SearchMLTree() {
  TAnalysisInfo& info = *AnalysisInfo;
  TTreePack& pack = *info.MyTreePack;
  // The previous round left its tree as a user tree. The mark and the Newick text are both
  // removed, so this search does not carry them over.
  if (pack.DoesContain(ttUserTree)) pack.ReplaceType(ttUserTree, ttNone);
  info.MyUserNewickTree.clear();
  PublishSeqs();
  auto search = std::make_unique<TMLTreeSearchThread>(nullptr);
  search->MLAnalysisInfo = &info;
  RunEngine(std::move(search));
  // Cleared again after the engine, so the Stage test below alone decides whether the mark is set.
  if (pack.DoesContain(ttUserTree)) pack.ReplaceType(ttUserTree, ttNone);
  if (!info.MyOriTreeList || info.MyOriTreeList->Count() == 0)
    throw EKestError("the likelihood search gave no tree");
  auto tree = std::make_unique<TTreeData>(info.NoOfSeqs, true, false, false);
  // Rooting works on a copy, which then replaces the whole list. NoOfSeqs must therefore match the
  // sequences just searched.
  tree->Assign((*info.MyOriTreeList)[0]);
  RootOnLastTaxon(*tree);
  auto list = std::make_unique<TTreeList>();
  list->Add(std::move(tree));
  list->AssignOtuNames(info.MyOtuNames);
  list->SetIsRooted(true);
  std::string newick;
  list->OutputNewickTree(0, true, false, 0.0, newick);
  info.MyUserNewickTree = newick;
  info.SetMyOriTreeList(std::move(list));
  // Up to stage 3 the tree is input for the posteriors, passed as Newick text with the user-tree
  // mark, and the list is dropped. Later the list stays, and Execute takes its result from it.
  if (Stage <= 3) {
    info.SetMyOriTreeList(nullptr);
    pack.AddType(ttUserTree);
  }
}

// Refits branch lengths and parameters on the tree from SearchMLTree, lets the analyzer fill the
// SNV records with state probabilities, and updates the letters. Up to stage 2 the tree list is
// dropped; afterwards the tree is kept for the clones. The stage advances only when the step has
// succeeded.
void TZeziThread::ComputePosteriors() {
  TAnalysisInfo& info = *AnalysisInfo;
  auto analyze = std::make_unique<TMLTreeAnalyzeThread>(nullptr);
  analyze->MLAnalysisInfo = &info;
  analyze->DoOptimizeBLens = true;
  analyze->DoOptimizeParams = true;
  RunEngine(std::move(analyze));
  TMLTreeAnalyzer* analyzer = info.MyMLAnalyzer.get();
  if (!analyzer) throw EKestError("the likelihood analysis left no analyzer");
  // These are pointers into SnvInfos, arranged by cell and then site. SnvInfos must not be resized
  // before GetAllAncStates has returned.
  std::vector<std::vector<TAncStatesReceiver*>> receivers(SnvInfos.size());
  for (size_t c = 0; c < SnvInfos.size(); ++c)
    for (TZeziSnvInfo& snv : SnvInfos[c]) receivers[c].push_back(&snv);
  analyzer->GetAllAncStates(receivers);
  UpdateSequencesFromSnvInfos();
  if (Stage <= 2) {
    info.SetMyOriTreeList(nullptr);
  } else {
    // The analyzer's own numbering, which its ancestral sequences follow.
    FCloneTree = std::make_unique<TTreeData>(analyzer->NoOfSeqs(), true, false, false);
    analyzer->MLTree->GetTreeData(*FCloneTree);
    // Rooting is done on a second copy, because it could renumber the nodes of FCloneTree that the
    // ancestral sequences are matched to.
    auto rooted = std::make_unique<TTreeData>(info.NoOfSeqs, true, false, false);
    rooted->Assign(*FCloneTree);
    RootOnLastTaxon(*rooted);
    auto list = std::make_unique<TTreeList>();
    list->Add(std::move(rooted));
    list->AssignOtuNames(info.MyOtuNames);
    list->SetIsRooted(true);
    info.SetMyOriTreeList(std::move(list));
  }
  ++Stage;
}

// Writes a letter only where the call is a change and the letter differs regardless of case, so a
// lower-case letter that already agrees stays as it is.
void TZeziThread::UpdateSequencesFromSnvInfos() {
  for (int32_t c = 0; c < Seqs.Count() && c < static_cast<int32_t>(SnvInfos.size()); ++c) {
    std::string& seq = Seqs[c];
    for (size_t s = 0; s < seq.size() && s < SnvInfos[c].size(); ++s) {
      const TZeziSnvInfo& snv = SnvInfos[c][s];
      if (snv.CallType != zcNoChange && std::toupper(static_cast<unsigned char>(seq[s])) != snv.StateChar())
        seq[s] = snv.StateChar();
    }
  }
}

// Makes one clone per internal node, gathers the cells below it, and then separates clones at
// branches with many mutations. Cells are nodes 0 to n-1 and internal node k is n+k: for n = 4 the
// normal cell is 3, the internal nodes are 4 to 6, and there are 7 nodes. The normal cell is
// nobody's child, so it joins no clone.
void TZeziThread::AnnotateClones(const TTreeData& tree, const std::vector<std::string>& ancestors) {
  Clones.clear();
  const int32_t n = tree.NoOfOTUs();
  const int32_t nodes = 2 * n - 1;
  // Links run both ways because the stored tree may be rooted elsewhere; the walk below sets the
  // direction.
  std::vector<std::vector<int32_t>> adjacent(nodes);
  TTreeData& t = const_cast<TTreeData&>(tree);
  for (int32_t k = 0; k < n - 1; ++k) {
    const TNodeInfo& p = t.NodeArray(k);
    for (int32_t d : {p.des1, p.des2}) {
      adjacent[n + k].push_back(d);
      adjacent[d].push_back(n + k);
    }
  }
  // Oriented away from the normal cell (the last taxon): its neighbour is the clones' root.
  const int32_t normal = n - 1;
  // A parent of -2 means not reached yet, and -1 marks the normal cell as the start.
  std::vector<int32_t> parent(nodes, -2), order;
  parent[normal] = -1;
  order.push_back(normal);
  for (size_t i = 0; i < order.size(); ++i)
    for (int32_t v : adjacent[order[i]])
      if (parent[v] == -2) {
        parent[v] = order[i];
        order.push_back(v);
      }
  std::vector<TZeziCLone*> cloneOf(nodes, nullptr);
  for (int32_t v = n; v < nodes; ++v) {
    auto clone = std::make_unique<TZeziCLone>();
    clone->Id = v;
    cloneOf[v] = clone.get();
    Clones.push_back(std::move(clone));
  }
  // A missing sequence is given as empty, so its branch counts zero mutations.
  auto sequence = [&](int32_t v) -> const std::string& {
    static const std::string none;
    if (v < n) return v < Seqs.Count() ? Seqs[v] : none;
    return v - n < static_cast<int32_t>(ancestors.size()) ? ancestors[v - n] : none;
  };
  const int32_t root = order.size() > 1 ? order[1] : -1;
  // Children before parents: the reverse of the breadth-first order.
  std::vector<int32_t> branch(nodes, 0);
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    const int32_t v = *it;
    if (v == normal) continue;
    if (v >= n)
      for (int32_t child : adjacent[v]) {
        if (child == parent[v]) continue;
        if (child < n)
          cloneOf[v]->Add(child);
        else
          cloneOf[v]->AddAll(*cloneOf[child]);
      }
    const int32_t up = parent[v];
    if (v == root || up < 0) continue;
    const std::string& mine = sequence(v);
    const std::string& theirs = sequence(up);
    int32_t count = 0;
    // Only changes from A in the parent to T in the node count, that is, mutations gained along
    // the branch.
    for (size_t s = 0; s < mine.size() && s < theirs.size(); ++s)
      if (std::toupper(static_cast<unsigned char>(theirs[s])) == 'A' &&
          std::toupper(static_cast<unsigned char>(mine[s])) == 'T')
        ++count;
    branch[v] = count;
  }
  auto isInternal = [&](int32_t v) { return v >= n && v < nodes && cloneOf[v]; };
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    const int32_t v = *it;
    if (!isInternal(v) || v == root) continue;
    // A branch above the limit takes its cells out of the clones above it. With a limit of 10, a
    // branch with 11 mutations splits off and one with 10 stays joined.
    if (branch[v] > MaxIdenticalSnvDiffs + kEqual)
      for (int32_t a = parent[v]; isInternal(a); a = parent[a]) cloneOf[a]->RemoveAll(*cloneOf[v]);
  }
  // Cells still held by a clone higher up are now removed from the lower ones, so a cell stays in
  // the topmost clone that holds it. The copy makes the result independent of the node order.
  std::vector<TZeziCLone> snapshot;
  for (int32_t v = 0; v < nodes; ++v) snapshot.push_back(isInternal(v) ? *cloneOf[v] : TZeziCLone());
  for (int32_t v = n; v < nodes; ++v) {
    if (!isInternal(v)) continue;
    for (int32_t a = parent[v]; isInternal(a); a = parent[a]) cloneOf[v]->RemoveAll(snapshot[a]);
  }
}

// Gives the cells of a clone a common posterior at each site, the average over its cells. A clone
// of one cell has nothing to share and is skipped.
void TZeziThread::ImputeClones() {
  for (const auto& clone : Clones) {
    if (clone->Count() <= 1) continue;
    const size_t sites = SnvInfos.empty() ? 0 : SnvInfos[0].size();
    for (size_t s = 0; s < sites; ++s) {
      int32_t observed = 0;
      for (int32_t c : clone->Cells)
        if (c < InputSeqs.Count() && s < InputSeqs[c].size() && InputSeqs[c][s] != '?') ++observed;
      // At least two cells must have had a base in the input, or the average would rest on a
      // single observation.
      if (observed <= 1) continue;
      double sums[4] = {0, 0, 0, 0};
      for (int32_t c : clone->Cells)
        for (int k = 0; k < 4 && k < static_cast<int>(SnvInfos[c][s].AncStates.size()); ++k)
          sums[k] += SnvInfos[c][s].AncStates[k].Prob;
      TAncStateRecArray averaged(4);
      // The divisor is the whole clone, as cells with a missing base also add their posterior:
      // 0.9, 0.6 and 0.6 for T give 2.1 / 3 = 0.7. The sums are complete before the first Update
      // changes a record.
      for (int k = 0; k < 4; ++k) averaged[k] = TAncStateRec{kStateNames[k], sums[k] / clone->Count()};
      for (int32_t c : clone->Cells) SnvInfos[c][s].Update(averaged, false);
    }
  }
}

// Called after the normal cell is removed, so the table lists just the real cells. A cell takes
// five rows, with its name on the first and a blank in that column on the others.
std::unique_ptr<TExcelWrite> TZeziThread::ExportResults() const {
  auto x = std::make_unique<TExcelWrite>("ZEZI Results");
  x->SetIsSpreadsheet(true);
  const TAnalysisInfo& info = *AnalysisInfo;
  const int32_t cells = info.NoOfSeqs;
  const size_t sites = SnvInfos.empty() ? 0 : SnvInfos[0].size();
  x->Add(Format("Imputed Data for %d cell sequences", cells));
  x->WriteLine();
  // Two blanks keep the site headers clear of the name and row-label columns.
  x->AddBlank();
  x->AddBlank();
  for (size_t s = 0; s < sites; ++s) x->Add(Format("site-%d", static_cast<int32_t>(s + 1)));
  x->WriteLine();
  x->AlignCells(x->LastCellRect(0), caCenter, caCenter);
  for (int32_t c = 0; c < cells && c < static_cast<int32_t>(SnvInfos.size()); ++c) {
    const TZeziSnvInfoArray& row = SnvInfos[c];
    x->Add(info.MyOtuNames[c]);
    x->Add("orig type");
    for (const TZeziSnvInfo& snv : row) x->Add(snv.ObservedStateName());
    x->WriteLine();
    x->AddBlank();
    x->Add("ZEZI type");
    for (const TZeziSnvInfo& snv : row) x->Add(snv.CurrentStateName());
    x->WriteLine();
    x->AddBlank();
    x->Add("PP wild");
    // Wild is state 0 and mutant state 3; a record without these states is written as zero.
    for (const TZeziSnvInfo& snv : row)
      x->Add(Format("%.3e", snv.AncStates.empty() ? 0.0 : snv.AncStates[0].Prob));
    x->WriteLine();
    x->AddBlank();
    x->Add("PP mutant");
    for (const TZeziSnvInfo& snv : row)
      x->Add(Format("%.3e", snv.AncStates.size() < 4 ? 0.0 : snv.AncStates[3].Prob));
    x->WriteLine();
    x->AddBlank();
    x->Add("Imputation");
    for (const TZeziSnvInfo& snv : row) x->Add(snv.CallTypeText());
    x->WriteLine();
  }
  x->WriteLine();
  x->Add("Legend");
  x->WriteLine();
  for (const char* text :
       {"FP = False Positive", "FN = False Negative", "MB = Missing Base/Info", "- = No Change"}) {
    x->AddBlank();
    x->Add(text);
    x->WriteLine();
  }
  return x;
}

bool StartZeziThread(TTreeRun run) {
  // Fetched before run is moved into the thread, as run.Progress can no longer be used after that.
  // Without a progress object the callback below answers false, so it does not stop the run.
  TRuntimeProgress* progress = run.Progress.get();
  if (progress) progress->UpdateRunStatusInfo("Status", "Computing Posterior Probabilities");
  auto thread = std::make_unique<TZeziThread>(std::move(run));
  thread->OnProgress = [progress](int32_t percent) {
    return progress ? progress->ProgressCheckCancel(percent) : false;
  };
  if (progress) progress->SetThread(thread.get());
  thread->OnTerminate = ZeziThreadDone;
  return TKESTThread::StartFreeOnTerminate(std::move(thread));
}

void InstallZeziThreadStarter() {
  SetZeziThreadStarter(StartZeziThread);
}

// An empty function brings back the default, ShowZeziTree.
void SetZeziDisplay(std::function<void(std::unique_ptr<TAnalysisInfo>)> display) {
  ZeziDisplay() = std::move(display);
}

}  // namespace kest
