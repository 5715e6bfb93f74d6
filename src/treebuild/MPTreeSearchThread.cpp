/*
 * Runs parsimony searches on worker threads and attaches bootstrap support to the trees they find.
 * A plain run drives one engine and copies its shortest trees into the caller's list once the
 * search completes. The bootstrap thread first does that same search, then turns its own engine
 * and those of its child threads over to replicates. Each worker draws a replicate number under
 * the lock, reweights the informative sites, searches, and merges the resulting splits into the
 * shared partition list. When the workers have been joined, the user's settings are restored and
 * the merged splits become support values on the trees found at the start.
 */
#include "treebuild/MPTreeSearchThread.h"

#include <chrono>
#include <cmath>
#include <new>

#include "analysis/SiteCoverage.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/RuntimeProgress.h"
#include "core/SpecialFunctions.h"
#include "shell/MultithreadedCalc.h"
#include "tree/PartitionList.h"
#include "tree/TreeData.h"
#include "tree/TreeList.h"
#include "treebuild/DistBootstrapThreads.h"

namespace kest {

TMPTreeSearchThread::TMPTreeSearchThread(TTreeList* treeList, const TParsimRows& rows, int32_t noOfSites,
                                         int32_t bitsPerState)
    : TreeList(treeList) {
  MPTree = TMPTree::CreateFromCodes(rows, noOfSites, bitsPerState);
  // An analysis's search ends with TBR at the widest level the dialog offers, which also keeps the equally
  // short trees around the best ones: SPR at a narrow level stops short on real data. Bootstrap replicates
  // want one tree each and skip it.
  MPTree->FinalRoundLevel = 5;
  // The call is virtual, so a child or bootstrap thread answers with its own CheckCancel. The
  // lambda holds a bare pointer to this thread, which owns the engine.
  MPTree->ProgressCallback = [this](int32_t percent, const std::string& status) {
    return CheckCancel(percent, status);
  };
}

TMPTreeSearchThread::~TMPTreeSearchThread() = default;

void TMPTreeSearchThread::SetMaxNoOfTrees(int32_t value) {
  MPTree->SetMaxNoOfTrees(value);
}

void TMPTreeSearchThread::SetNoOfInitialTrees(int32_t value) {
  MPTree->SetNoOfInitialTrees(value);
}

void TMPTreeSearchThread::SetSearchLevel(int32_t value) {
  MPTree->SearchLevel = value;
}

void TMPTreeSearchThread::SetUseTBR(bool value) {
  MPTree->UseTBR = value;
}

int32_t TMPTreeSearchThread::GetNoOfTreesSearched() const {
  return MPTree ? MPTree->NoOfTreesSearched : 0;
}

int32_t TMPTreeSearchThread::GetNoOfTrees() const {
  return MPTree ? MPTree->NoOfTrees() : 0;
}

int32_t TMPTreeSearchThread::GetTreeLength() const {
  return MPTree ? MPTree->GetTreeLength() : 0;
}

int32_t TMPTreeSearchThread::GetNoOfInfoSites() const {
  return MPTree ? MPTree->GetNoOfInfoSites() : 0;
}

int32_t TMPTreeSearchThread::GetNoOfSites() const {
  return MPTree ? MPTree->NoOfSites() : 0;
}

bool TMPTreeSearchThread::CheckCancel(int32_t progress, const std::string& status) {
  // Stored before progress is reported, because DoOnProgress shows this text.
  SearchStatus = status;
  OnProgress(progress);
  return PausePoint();
}

void TMPTreeSearchThread::Search() {
  // A stopped search returns false and leaves the caller's list untouched.
  if (MPTree->Search()) MPTree->GetTreeList(*TreeList, true);
}

void TMPTreeSearchThread::DoOnProgress() {
  if (ProgressDlg) {
    ProgressDlg->UpdateRunStatusInfo("Status", SearchStatus);
    ProgressDlg->UpdateRunStatusInfo("Parsimony Trees", IntToStr(GetNoOfTrees()));
    ProgressDlg->UpdateRunStatusInfo("Tree Length", IntToStr(GetTreeLength()));
  }
  TTreeSearchThread::DoOnProgress();
}

void TMPTreeSearchThread::ComputeResultSiteCoverage() {
  // The qualifier is needed: inside the class the plain name means the bool member, which hides
  // the free function.
  kest::ComputeSiteCoverage(AnalysisInfo());
}

// Coverage is computed only after a successful, uncancelled run. Running out of memory there is
// recorded and swallowed, so the trees found still stand; any other exception is recorded and
// rethrown as EKestError. The bad_alloc handler has to come first, since std::exception would
// catch it too.
void TMPTreeSearchThread::Execute() {
  TTreeSearchThread::Execute();
  if (!AnalysisInfo() || !ComputeSiteCoverage || !Success() || IsCancelled()) return;
  try {
    ComputeResultSiteCoverage();
  } catch (const std::bad_alloc& e) {
    ExceptionName = "EOutOfMemory";
    ExceptionMessage = e.what();
  } catch (const std::exception& e) {
    ExceptionName = "HandledException";
    ExceptionMessage = "Already taken care of.";
    throw EKestError(e.what());
  }
}

TMPTreeSearchChildThread::TMPTreeSearchChildThread(TTreeList* treeList, const TParsimRows& rows,
                                                   int32_t noOfSites, int32_t bitsPerState)
    : TMPTreeSearchThread(treeList, rows, noOfSites, bitsPerState) {
  ComputeSiteCoverage = false;
  ShowProgress = false;
  SetSkipRunStatistics(true);
}

// Reports no progress, since the bootstrap thread does that for all workers; a stop of either this
// thread or its parent ends the search.
bool TMPTreeSearchChildThread::CheckCancel(int32_t, const std::string&) {
  return Terminated() || (Parent && Parent->Terminated());
}

void TMPTreeSearchChildThread::Execute() {
  Done = false;
  try {
    TMPTreeSearchThread::Execute();
  } catch (...) {
    Done = true;
    throw;
  }
  Done = true;
}

// Makes as many draws as there are sites, with replacement, so the total varies between
// replicates. With 1000 sites of which 200 are informative, it averages 200 but may be anything
// from 0 to 1000.
int64_t TMPTreeSearchChildThread::Resample(TRandomEngine& engine) {
  const int32_t info = MPTree->NoOfInfoSites();
  const int32_t sites = MPTree->NoOfSites();
  auto& weights = MPTree->SiteWeights;
  weights.assign(static_cast<size_t>(info), 0);
  // Any of the sites may be drawn; those drawn below the informative count stand for informative sites,
  // the rest change no tree.
  int64_t total = 0;
  for (int32_t i = 0; i < sites; ++i) {
    const auto k = static_cast<int32_t>(RandomIntBelow(engine, static_cast<uint64_t>(sites)));
    if (k < info) {
      ++weights[static_cast<size_t>(k)];
      ++total;
    }
  }
  return total;
}

void TMPTreeSearchChildThread::Search() {
  while (!Terminated() && !Parent->Terminated()) {
    const int32_t r = Parent->GetNextReplicate();
    if (r < 0) break;
    // Seeding by replicate number makes a replicate's result independent of which worker takes it.
    // The order matters too: resampling consumes the stream first, and its next value seeds the
    // addition order.
    TRandomEngine stream(ReplicateSeed(Parent->MasterSeed, r));
    const int64_t total = Resample(stream);
    MPTree->RandomGenerator.seed(stream());
    if (total <= 0) {
      Parent->AddEmptyReplicate();
      continue;
    }
    // A stopped search is not merged, so a half-finished replicate never counts.
    if (!MPTree->Search()) break;
    Parent->AddReplicatePartitions(MPTree->BestTrees());
  }
  // Empty weights mean weight 1 everywhere, which returns the engine to the unresampled data.
  MPTree->SiteWeights.clear();
  Done = true;
}

TBootstrapMPTreeSearchThread::TBootstrapMPTreeSearchThread(TTreeList* treeList, const TParsimRows& rows,
                                                           int32_t noOfSites, int32_t bitsPerState,
                                                           int32_t noOfThreads, int32_t memoryPercent)
    : TMPTreeSearchChildThread(treeList, rows, noOfSites, bitsPerState), Rows(rows) {
  // Undoes the child constructor's quiet settings, because this thread is the one the user sees.
  // Being its own Parent lets it run the same replicate loop as its children.
  SetSkipRunStatistics(false);
  ShowProgress = true;
  ComputeSiteCoverage = true;
  Parent = this;
  MasterSeed = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  const double budget = std::trunc(static_cast<double>(AvailablePhysicalMemory()) * memoryPercent / 100);
  NoOfThreads = std::max(1, noOfThreads);
  // Lowers the thread count to what the memory budget holds, but never below one: a budget of
  // 350000 at 100000 per thread cuts 8 threads to 3. A budget of 0 leaves the count alone.
  if (budget > 0 && budget < NoOfThreads * MemoryPerThread)
    NoOfThreads = std::max(1, static_cast<int32_t>(budget / MemoryPerThread));
}

TBootstrapMPTreeSearchThread::~TBootstrapMPTreeSearchThread() {
  // The children use this object through their Parent pointer, so they must be joined before it
  // goes away.
  for (auto& child : FChildren) {
    if (!child) continue;
    child->Terminate();
    child->WaitFor();
  }
}

// Hands out 1 to NoOfReplicates, then -1. The counter also rises on refused requests, so 3 workers
// sharing 100 replicates can leave it at 103; FMerged is the count of finished ones.
int32_t TBootstrapMPTreeSearchThread::GetNextReplicate() {
  std::lock_guard<std::mutex> lock(FLock);
  ++ReplicateCounter;
  if (ReplicateCounter <= NoOfReplicates && !Terminated()) return ReplicateCounter;
  return -1;
}

int32_t TBootstrapMPTreeSearchThread::GetReplicateCounter() {
  std::lock_guard<std::mutex> lock(FLock);
  return ReplicateCounter;
}

void TBootstrapMPTreeSearchThread::AddReplicatePartitions(const TPartitionList& partitions) {
  {
    std::lock_guard<std::mutex> lock(FLock);
    if (BootPartitions) BootPartitions->AddPartitionList(partitions);
    ++FMerged;
  }
}

void TBootstrapMPTreeSearchThread::AddEmptyReplicate() {
  std::lock_guard<std::mutex> lock(FLock);
  ++FMerged;
}

bool TBootstrapMPTreeSearchThread::AllChildrenDone() const {
  for (const auto& child : FChildren)
    if (child && !child->Done) return false;
  return true;
}

bool TBootstrapMPTreeSearchThread::CheckCancel(int32_t progress, const std::string& status) {
  if (!FReplicating) return TMPTreeSearchThread::CheckCancel(progress, status);
  SearchStatus = "Bootstrapping MP Trees";
  const int32_t done = FMerged.load();
  // Percent of replicates merged, whatever the engine reports for its current search: 37 of 500
  // gives 7.
  OnProgress(NoOfReplicates > 0 ? static_cast<int32_t>(Round(100.0 * done / NoOfReplicates)) : 0);
  return PausePoint();
}

void TBootstrapMPTreeSearchThread::DoOnProgress() {
  if (!FReplicating) {
    TMPTreeSearchThread::DoOnProgress();
    return;
  }
  EstimateTimeRemaining(ProgressPercent);
  if (!ProgressDlg) return;
  ProgressDlg->UpdateRunStatusInfo("Status", SearchStatus);
  ProgressDlg->UpdateRunStatusInfo(
      "Bootstrap Rep #", Format("%d of %d", std::min(FMerged.load(), NoOfReplicates), NoOfReplicates));
  ProgressDlg->UpdatePercentProgress(ProgressPercent);
  ProgressDlg->Refresh();
}

// One random-addition start and one kept tree per replicate, without the final round; only the
// level and the kind of rearrangement follow the user's choice.
void TBootstrapMPTreeSearchThread::ConfigureForReplicates(TMPTree& engine) const {
  engine.SetMaxNoOfTrees(1);
  engine.SetNoOfInitialTrees(1);
  engine.RandomAddition = true;
  engine.FinalRoundLevel = 0;
  engine.SearchLevel = MPTree->SearchLevel;
  engine.UseTBR = MPTree->UseTBR;
}

void TBootstrapMPTreeSearchThread::Execute() {
  // Calls the base directly, bypassing the Done flag and the exception recording of the classes
  // between.
  TTreeSearchThread::Execute();
  if (!AnalysisInfo() || !ComputeSiteCoverage || !Success() || IsCancelled()) return;
  ComputeResultSiteCoverage();
}

void TBootstrapMPTreeSearchThread::Search() {
  // The unresampled data with the user's settings.
  if (!MPTree->Search()) return;
  MPTree->GetTreeList(*TreeList, true);
  OnProgress(100);
  ChildIndex = 0;
  Parent = this;
  FChildren.clear();
  const int32_t noOfSites = MPTree->NoOfSites();
  // Starts at 1 because this thread is worker 0: four threads mean three children.
  for (int32_t i = 1; i < NoOfThreads; ++i) {
    auto child =
        std::make_unique<TMPTreeSearchChildThread>(TreeList, Rows, noOfSites, MPTree->BitsPerState());
    child->Parent = this;
    child->ChildIndex = i;
    ConfigureForReplicates(*child->MPTree);
    FChildren.push_back(std::move(child));
  }
  if (BootPartitions) BootPartitions->Clear();
  ReplicateCounter = 0;
  FMerged = 0;
  // Saved before the next call overwrites them on this engine; SummarizeReplicates puts them back.
  FUserMaxTrees = MPTree->MaxNoOfTrees();
  FUserInitialTrees = MPTree->NoOfInitialTrees();
  FUserRandomAddition = MPTree->RandomAddition;
  FUserFinalRoundLevel = MPTree->FinalRoundLevel;
  ConfigureForReplicates(*MPTree);
  const bool multithreaded = NoOfThreads > 1;
  if (multithreaded) SetMultithreadedCalcIsRunning(true);
  // Every worker ends and is joined, and the summary is built, also when this thread's own loop fails.
  struct TFinish {
    TBootstrapMPTreeSearchThread& T;
    bool Multithreaded;
    ~TFinish() {
      for (auto& child : T.FChildren) {
        if (!child->Finished()) child->Terminate();
        child->WaitFor();
      }
      if (Multithreaded) SetMultithreadedCalcIsRunning(false);
      T.FChildren.clear();
      // An exception leaving a destructor would end the program, so a failed summary is dropped
      // here.
      try {
        T.SummarizeReplicates();
      } catch (const std::exception&) {
      }
    }
  } finish{*this, multithreaded};
  MarkStartTime();
  FReplicating = true;
  for (auto& child : FChildren) child->Start();
  TMPTreeSearchChildThread::Search();
  for (auto& child : FChildren) child->WaitFor();
  // Checked only after every child is joined, and while the children still exist to give their
  // messages; the guard clears them afterwards.
  for (auto& child : FChildren)
    if (!child->Success()) throw EKestError(child->GetMessagesText());
}

void TBootstrapMPTreeSearchThread::SummarizeReplicates() {
  TimeRemaining = "00:00:00";
  SearchStatus = "Finalizing...";
  FReplicating = true;
  ProgressPercent = 99;
  DoOnProgress();
  MPTree->SetMaxNoOfTrees(FUserMaxTrees);
  MPTree->SetNoOfInitialTrees(FUserInitialTrees);
  MPTree->RandomAddition = FUserRandomAddition;
  MPTree->FinalRoundLevel = FUserFinalRoundLevel;
  MPTree->SiteWeights.clear();
  if (!BootPartitions || !TreeList) return;
  // Uses the replicates actually merged, so a stopped run is not measured against the number
  // requested.
  const int32_t reps = std::min(FMerged.load(), NoOfReplicates);
  BootPartitions->BuildPartitionFrequencyList(reps, 0.5);
  TreeList->SetIsStats(true);
  const auto total = static_cast<int32_t>(Round(BootPartitions->GetTotalFrequency()));
  for (int32_t k = 0; k < TreeList->Count(); ++k) {
    TTreeData& tree = *TreeList->GetItems(k);
    const int32_t n = tree.NoOfOTUs();
    std::vector<double> support;
    BootPartitions->GetBranchFrequencies(NodeArrayOf(tree), &support);
    tree.SetIsStats(true);
    tree.SetHasStdDev(true);
    // Covers the internal nodes except the root, 2n-2: with 5 sequences, nodes 5 to 7 read support
    // entries 0 to 2.
    for (int32_t i = n; i <= 2 * n - 3; ++i) {
      const double s = support[static_cast<size_t>(i - n)];
      tree.SetStats(i, s);
      if (total <= 0) continue;
      // The stored support stays a raw frequency, while the error takes a whole percent: 437 of
      // 500 is 87.4, passed as 87. A zero total was skipped above to avoid dividing by it.
      tree.SetStdDev(i, BootstrapConfidenceStdErr(total, std::trunc(s / total * 100)));
    }
  }
}

}  // namespace kest
