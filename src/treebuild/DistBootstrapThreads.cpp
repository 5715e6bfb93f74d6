/*
 * Estimates how well the branches of a distance tree are supported, by resampling sites. The
 * controlling thread builds the full-data tree; workers then draw replicate numbers from it,
 * compute distances and a tree from redrawn site frequencies, each in its own matrix, and hand the
 * tree back to be counted as partitions. Worker 0 runs inside the controlling thread itself. The
 * interior-branch test differs: it keeps one topology, refits its branch lengths to each
 * replicate's distances in a single loop, and judges the lengths by their spread.
 */
#include "treebuild/DistBootstrapThreads.h"

#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>

#include "analysis/SiteCoverage.h"
#include "core/AnalysisCodes.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/RandomNumbers.h"
#include "core/RuntimeProgress.h"
#include "core/SpecialFunctions.h"
#include "distance/SeqDistBase.h"
#include "shell/MultithreadedCalc.h"
#include "tree/PartitionList.h"
#include "tree/TreeData.h"
#include "tree/TreeList.h"
#include "treebuild/METreeComputer.h"
#include "treebuild/OLSBranchLengths.h"

namespace kest {

// Reads the MemAvailable row, given in kB, and returns bytes. Zero means unknown: the bootstrap's
// constructor then keeps its count based on cores, while SetNumThreads goes down to one.
uint64_t AvailablePhysicalMemory() {
  std::ifstream in("/proc/meminfo");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("MemAvailable:", 0) != 0) continue;
    std::istringstream s(line.substr(13));
    uint64_t kb = 0;
    if (s >> kb) return kb * 1024;
  }
  return 0;
}

// The seed depends on the replicate number and not on the worker that draws it, so a given master
// seed yields the same seeds whatever the thread count. The unsigned arithmetic may wrap.
uint64_t ReplicateSeed(uint64_t masterSeed, int32_t replicate) {
  // splitmix64 of the pair, so that neighbouring replicates get unrelated streams.
  uint64_t z = masterSeed + 0x9E3779B97F4A7C15ull * (static_cast<uint64_t>(replicate) + 1);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Works on its own clone because Compute writes the frequencies and the target matrix into the
// estimator. Progress and inner threads are switched off, as the parallel work is spread over
// replicates.
TSeqDistReplicateDistances::TSeqDistReplicateDistances(const TSeqDistBase& estimator,
                                                       bool compositeLikelihood)
    : FEstimator(estimator.Clone()), FMCL(compositeLikelihood) {
  FEstimator->ReportProgress = false;
  FEstimator->NumThreads = 1;
  FEstimator->V = nullptr;
}

int32_t TSeqDistReplicateDistances::NoOfSites() const {
  return FEstimator->NoOfSites;
}

std::unique_ptr<TReplicateDistances> TSeqDistReplicateDistances::Clone() const {
  return std::make_unique<TSeqDistReplicateDistances>(*FEstimator, FMCL);
}

bool TSeqDistReplicateDistances::Compute(const TArrayOfInteger& siteFreqs, PDistanceMatrix D) {
  FEstimator->FreqTable = siteFreqs;
  FEstimator->FreqTableLength = static_cast<int>(siteFreqs.size());
  FEstimator->D = D;
  return FMCL ? FEstimator->ComputeSimultaneousDistances() : FEstimator->ComputeDistances();
}

TBootstrapCustomTreeChildThread::TBootstrapCustomTreeChildThread(TTreeData* tree, PDistanceMatrix distMat)
    : TCustomTreeSearchThread(tree, distMat), WorkerIndex(0), Owner(nullptr) {}

TBootstrapCustomTreeChildThread::TBootstrapCustomTreeChildThread(
    TBootstrapCustomTreeThread* owner, int32_t workerIndex, int32_t noOfOTUs,
    std::unique_ptr<TReplicateDistances> distances)
    : TCustomTreeSearchThread(nullptr, nullptr),
      WorkerIndex(workerIndex),
      Owner(owner),
      DistEstimator(std::move(distances)) {
  FMatrix = std::make_unique<TDistMatrixGuard>(noOfOTUs, true);
  DistMat = FMatrix->Get();
  FTree = std::make_unique<TTreeData>(noOfOTUs, true, false, false);
  // Taken before FTree may be moved into the list below.
  Tree = FTree.get();
  if (owner->NeedsTreeList()) {
    FTreeList = std::make_unique<TTreeList>();
    FTreeList->Add(std::move(FTree));
    TreeList = FTreeList.get();
  }
  ShowProgress = false;
  SetSkipRunStatistics(true);
  NoOfSites = DistEstimator->NoOfSites();
  SiteFreqs.assign(static_cast<size_t>(NoOfSites), 0);
  SetComputer(owner->MakeComputer(Tree, TreeList, DistMat));
  // Lets a long tree computation learn that the bootstrap as a whole was stopped, not just this
  // worker.
  TreeComputer->ProgressCallback = [owner](const std::string&, int32_t, int64_t) {
    return owner->Terminated();
  };
}

// Draws the site frequencies for CurrentReplicate and fills the worker's matrix. One unusable
// distance or an exception from the estimator rejects the whole replicate with false instead of
// ending the run. The lower triangle is checked and mirrored, and the diagonal is zeroed.
bool TBootstrapCustomTreeChildThread::ComputeReplicateDistances() {
  TRandomEngine engine(ReplicateSeed(Owner->MasterSeed, CurrentReplicate));
  BootstrapResampleFreqs(SiteFreqs, NoOfSites, engine);
  const int32_t n = Tree->NoOfOTUs();
  try {
    if (!DistEstimator->Compute(SiteFreqs, DistMat)) return false;
    for (int32_t i = 0; i < n; ++i) {
      DistMat[i][i] = 0;
      for (int32_t j = 0; j < i; ++j) {
        if (!std::isfinite(DistMat[i][j]) || !IsValidDistValue(DistMat[i][j])) return false;
        DistMat[j][i] = DistMat[i][j];
      }
    }
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

// Takes replicate numbers until the owner answers -1. A replicate without valid distances uses up
// its number but is not added, so ReplicatesDone can end below NoOfReplicates.
void TBootstrapCustomTreeChildThread::Search() {
  while (true) {
    CurrentReplicate = Owner->GetNextReplicate();
    if (CurrentReplicate < 0) break;
    if (!ComputeReplicateDistances()) continue;
    TreeComputer->Compute();
    // After a stop the tree may be unfinished, so it must not reach the partition counts.
    if (Owner->Terminated() || Terminated()) break;
    if (TreeList) Tree = TreeList->GetItems(0);
    Owner->AddReplicateTree(*Tree);
  }
  Done = true;
}

// Limits the workers by cores, leaving one free, and by memoryShare percent of the available
// memory, but to no fewer than one. The estimate per worker, 8(n+1)(n+6) bytes, is 8,056,048 for
// 1000 taxa; 32,000,000 usable bytes then allow three workers.
TBootstrapCustomTreeThread::TBootstrapCustomTreeThread(TTreeData* tree, int32_t memoryShare,
                                                       PDistanceMatrix distMat)
    : TBootstrapCustomTreeChildThread(tree, distMat) {
  Owner = this;
  MasterSeed = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  const auto usable = static_cast<Extended>(AvailablePhysicalMemory()) * memoryShare / 100;
  MemPerThread = 8.0 * (Tree->NoOfOTUs() + 1) * (Tree->NoOfOTUs() + 6);
  NumThreads = std::max(1, GetNumberOfCores() - 1);
  if (usable > 0 && usable < NumThreads * MemPerThread)
    NumThreads = std::max(1, static_cast<int32_t>(usable / MemPerThread));
  OnReplicatesDone = [this] { SummarizeReplicates(); };
}

TBootstrapCustomTreeThread::~TBootstrapCustomTreeThread() = default;

Extended TBootstrapCustomTreeThread::MemoryPerThread() const {
  const Extended n = Tree ? Tree->NoOfOTUs() : 0;
  return 8.0 * (n + 1) * (n + 6);
}

void TBootstrapCustomTreeThread::SetDistEstimator(const TSeqDistBase& estimator, bool compositeLikelihood) {
  SetReplicateDistances(std::make_unique<TSeqDistReplicateDistances>(estimator, compositeLikelihood));
}

void TBootstrapCustomTreeThread::SetReplicateDistances(std::unique_ptr<TReplicateDistances> distances) {
  FSource = std::move(distances);
}

void TBootstrapCustomTreeThread::SetNumThreads(int32_t count) {
  NumThreads = std::max(1, count);
  MemPerThread = MemoryPerThread();
  const uint64_t available = AvailablePhysicalMemory();
  if (available == 0)
    NumThreads = 1;
  else if (static_cast<Extended>(available) < NumThreads * MemPerThread)
    NumThreads = std::max(1, static_cast<int32_t>(available / MemPerThread));
}

// Numbers start at 1 and each is given out once, under the lock. With three replicates the calls
// return 1, 2, 3 and then -1; after a stop they return -1, which is how the workers come to an
// end.
int32_t TBootstrapCustomTreeThread::GetNextReplicate() {
  std::lock_guard<std::mutex> lock(FLock);
  ++ReplicatesHandedOut;
  if (ReplicatesHandedOut <= NoOfReplicates && !Terminated()) return ReplicatesHandedOut;
  return -1;
}

void TBootstrapCustomTreeThread::AddReplicateTree(const TTreeData& tree) {
  int32_t done;
  {
    // The partition list is shared by the workers, so adding and counting happen under one lock.
    // FDoneCount repeats the count for SetBootstrapProgress, which holds a different lock.
    std::lock_guard<std::mutex> lock(FLock);
    if (PartitionList) PartitionList->AddTreeNodes(NodeArrayOf(tree), 0);
    done = ++ReplicatesDone;
    FDoneCount = done;
  }
  // Reported after the lock is released: the progress object never makes a worker wait while it holds it.
  SetBootstrapProgress(NoOfReplicates > 0 ? static_cast<int32_t>(100.0 * done / NoOfReplicates) : 100, done);
}

std::string TBootstrapCustomTreeThread::BootstrapStatusRow(int32_t done, int32_t replicates,
                                                           const std::string& timeRemaining) {
  const std::string row = IntToStr(done) + "/" + IntToStr(replicates);
  return timeRemaining.empty() ? row : row + " [" + timeRemaining + " remaining]";
}

void TBootstrapCustomTreeThread::SetBootstrapProgress(int32_t percent, int32_t done) {
  std::string row;
  {
    std::lock_guard<std::mutex> lock(FProgressLock);
    // Workers report outside the counting lock, so reports can arrive out of order. If 41 of 100
    // was shown first, a late 40 is both older and lower and is dropped, and the bar does not move
    // back.
    if (done < FDoneCount.load() && percent < BootstrapPercent) return;
    BootstrapPercent = percent;
    EstimateTimeRemaining(percent);
    row = BootstrapStatusRow(done, NoOfReplicates, TimeRemaining);
  }
  if (!ProgressDlg || !ShowBootstrapProgress) return;
  try {
    ProgressDlg->UpdatePercentProgress(percent);
    ProgressDlg->UpdateRunStatusInfo("Bootstrap Rep #", row);
  } catch (const std::exception&) {
  }
}

bool TBootstrapCustomTreeThread::AllChildrenDone() const {
  for (size_t k = 1; k < FWorkers.size(); ++k)
    if (!FWorkers[k]->Done) return false;
  return true;
}

void TBootstrapCustomTreeThread::RunReplicates() {
  const int32_t n = Tree->NoOfOTUs();
  FWorkers.clear();
  for (int32_t k = 0; k < NumThreads; ++k)
    FWorkers.push_back(std::make_unique<TBootstrapCustomTreeChildThread>(this, k, n, FSource->Clone()));
  ReplicatesHandedOut = 0;
  ReplicatesDone = 0;
  FDoneCount = 0;
  BootstrapPercent = 0;
  MarkStartTime();
  SetBootstrapProgress(0, 0);
  const bool multithreaded = NumThreads > 1;
  if (multithreaded) SetMultithreadedCalcIsRunning(true);
  // Every child ends and is joined before anything it uses goes away, also when worker 0 fails.
  struct TJoin {
    std::vector<std::unique_ptr<TBootstrapCustomTreeChildThread>>& Workers;
    bool Multithreaded;
    ~TJoin() {
      for (size_t k = 1; k < Workers.size(); ++k) {
        // A child can still be running here only after an exception; it is told to stop so that
        // the wait can end early.
        if (!Workers[k]->Finished()) Workers[k]->Terminate();
        Workers[k]->WaitFor();
      }
      if (Multithreaded) SetMultithreadedCalcIsRunning(false);
    }
  } join{FWorkers, multithreaded};
  for (size_t k = 1; k < FWorkers.size(); ++k) FWorkers[k]->Start();
  // Runs on the calling thread, so a count of one starts no thread, and an error in worker 0
  // leaves directly as an exception.
  FWorkers[0]->Search();
  for (size_t k = 1; k < FWorkers.size(); ++k) FWorkers[k]->WaitFor();
  for (size_t k = 1; k < FWorkers.size(); ++k)
    if (!FWorkers[k]->Success()) throw EKestError(FWorkers[k]->GetMessagesText());
}

void TBootstrapCustomTreeThread::Search() {
  if (!FSource) throw EKestError("Application Error: the bootstrap has no distance estimator");
  TreeComputer->RandomOrder = false;
  TreeComputer->Compute();
  if (TreeList) Tree = TreeList->GetItems(0);
  if (Terminated()) return;
  // Kept apart because SummarizeReplicates copies it back into Tree before writing the support
  // values.
  FullDataTree = Tree->Clone();
  ShowProgress = false;
  RunReplicates();
  if (OnReplicatesDone) OnReplicatesDone();
  if (AnalysisInfo()) ComputeSiteCoverage(AnalysisInfo());
  FullDataTree.reset();
  TimeRemaining = "00:00:00";
}

// Restores the full-data tree and writes support for the internal nodes n to 2n-3; the root is
// left out. SetStats receives the raw frequency, while the standard error is derived from a whole
// percentage: 83 of 120 is 69.17, cut to 69. Without a total no error is written.
void TBootstrapCustomTreeThread::SummarizeReplicates() {
  Tree->Assign(*FullDataTree);
  if (!PartitionList) return;
  const int32_t n = Tree->NoOfOTUs();
  PartitionList->BuildPartitionFrequencyList(ReplicatesDone, 0.5);
  std::vector<double> support;
  PartitionList->GetBranchFrequencies(NodeArrayOf(*Tree), &support);
  Tree->SetIsStats(true);
  Tree->SetHasStdDev(true);
  const auto total = static_cast<int32_t>(Round(PartitionList->GetTotalFrequency()));
  for (int32_t i = n; i <= 2 * n - 3; ++i) {
    const double s = support[static_cast<size_t>(i - n)];
    Tree->SetStats(i, s);
    if (total <= 0) continue;
    const double percent = std::trunc(s / total * 100);
    Tree->SetStdDev(i, BootstrapConfidenceStdErr(total, percent));
  }
}

// FMake serves both this thread's full-data computer and, through MakeComputer, those of the
// workers, so they build trees by the same method. The 50 is the percentage of available memory
// the workers may use.
TBootstrapJoinThread::TBootstrapJoinThread(TTreeData* tree, PDistanceMatrix distMat, std::string method,
                                           TMakeJoin make)
    : TBootstrapCustomTreeThread(tree, 50, distMat), FMethod(std::move(method)), FMake(make) {
  Status = "Searching " + FMethod + " Tree";
  SetComputer(FMake(Tree, DistMat));
}

std::unique_ptr<TTreeComputer> TBootstrapJoinThread::MakeComputer(TTreeData* tree, TTreeList*,
                                                                  PDistanceMatrix D) const {
  return FMake(tree, D);
}

TBootstrapUPGMAThread::TBootstrapUPGMAThread(TTreeData* tree, PDistanceMatrix distMat)
    : TBootstrapJoinThread(tree, distMat, "UPGMA", [](TTreeData* t, PDistanceMatrix D) {
        return std::unique_ptr<TTreeComputer>(std::make_unique<TUPGMATreeComputer>(t, D));
      }) {}

TBootstrapNJThread::TBootstrapNJThread(TTreeData* tree, PDistanceMatrix distMat)
    : TBootstrapJoinThread(tree, distMat, "NJ", [](TTreeData* t, PDistanceMatrix D) {
        return std::unique_ptr<TTreeComputer>(std::make_unique<TNJTreeComputer>(t, D));
      }) {}

TBootstrapMEThread::TBootstrapMEThread(TTreeList* treeList, PDistanceMatrix distMat)
    : TBootstrapCustomTreeThread(treeList->GetItems(0), 50, distMat) {
  TreeList = treeList;
  Status = "Searching ME Tree";
  SetComputer(std::make_unique<TMETreeComputer>(TreeList, DistMat));
}

std::unique_ptr<TTreeComputer> TBootstrapMEThread::MakeComputer(TTreeData*, TTreeList* list,
                                                                PDistanceMatrix D) const {
  auto me = std::make_unique<TMETreeComputer>(list, D);
  // Each replicate's search is to start from an NJ tree of its own distances, not from the tree
  // the previous replicate left in the list.
  me->MakeInitialNJTree = true;
  return me;
}

TBootstrapUserTreeDistThread::TBootstrapUserTreeDistThread(TTreeList* treeList, PDistanceMatrix distMat)
    : TBootstrapMEThread(treeList, distMat) {
  // Search below is a single loop that writes its own statistics, so neither extra workers nor the
  // partition summary apply.
  NumThreads = 1;
  OnReplicatesDone = nullptr;
}

// Turns the mean and mean square of the replicate lengths into a standard error and a two-sided
// normal confidence in percent. Replicate lengths 1 and 3 have mean 2 and mean square 5, so v is 1
// and se is sqrt(1 * 2 / 1) = 1.414; a length of 2 gives z = 1.414 and support near 84. The count
// must exceed 1.
void TBootstrapUserTreeDistThread::BranchStatistics(double length, double mean, double meanOfSquares,
                                                    int32_t count, double& se, double& support) {
  const double v = meanOfSquares - mean * mean;
  // No spread: equal nonzero lengths count as near certain, all-zero ones as unsupported. Rounding
  // can push v slightly below zero.
  if (v <= 0) {
    se = 0;
    support = meanOfSquares > 0 ? 99.99 : 0;
    return;
  }
  se = std::sqrt(v * count / (count - 1));
  if (length <= 0)
    support = 0;
  else if (se <= 1e-13)
    support = 99.99;
  else
    support = 100 - 200 * ZTestUpperTailP(length / se);
}

void TBootstrapUserTreeDistThread::Search() {
  if (!FSource) throw EKestError("Application Error: the interior-branch test has no distance estimator");
  if (NoOfReplicates < 2)
    throw EKestError("Oh no! The interior-branch test needs at least two bootstrap replicates.");
  ShowProgress = false;
  // Source 1 builds an NJ tree and 2 searches for an ME tree; with other values the tree stays as
  // given. From here on the topology is fixed.
  if (TreeSource == 1) {
    TNJTreeComputer nj(Tree, DistMat);
    nj.Compute();
  } else if (TreeSource == 2) {
    TMETreeComputer me(TreeList, DistMat);
    me.MakeInitialNJTree = true;
    me.Compute();
    Tree = TreeList->GetItems(0);
  }
  if (Terminated()) return;
  const int32_t n = Tree->NoOfOTUs();
  const int32_t branches = 2 * n - 2;
  Tree->SetIsSE(true);
  Tree->SetIsStats(true);
  const double length = ComputeOLSBLens(*Tree, DistMat);
  Tree->SetValue(length);
  std::vector<double> full(static_cast<size_t>(branches)), sum(full.size(), 0.0), sumSq(full.size(), 0.0);
  for (int32_t i = 0; i < branches; ++i) full[static_cast<size_t>(i)] = Tree->GetBLen(i);

  TBootstrapCustomTreeChildThread worker(this, 0, n, FSource->Clone());
  // The refits go to a copy, so Tree keeps its full-data lengths meanwhile.
  auto replicateTree = Tree->Clone();
  int32_t counted = 0;
  ReplicatesDone = 0;
  MarkStartTime();
  for (int32_t r = 1; r <= NoOfReplicates; ++r) {
    if (Terminated()) return;
    worker.CurrentReplicate = r;
    if (worker.ComputeReplicateDistances()) {
      ComputeOLSBLens(*replicateTree, worker.DistMat);
      for (int32_t i = 0; i < branches; ++i) {
        const double len = replicateTree->GetBLen(i);
        sum[static_cast<size_t>(i)] += len;
        sumSq[static_cast<size_t>(i)] += len * len;
      }
      // Failed replicates advance the progress but not the divisor: 500 with 3 failures are
      // averaged over 497.
      ++counted;
    }
    ReplicatesDone = r;
    SetBootstrapProgress(static_cast<int32_t>(100.0 * r / NoOfReplicates), r);
  }
  if (counted < 2)
    throw EKestError(
        "Oh no! Fewer than two bootstrap replicates could be computed for the interior-branch test.");
  std::vector<double> se(full.size()), support(full.size());
  for (int32_t i = 0; i < branches; ++i) {
    const auto k = static_cast<size_t>(i);
    BranchStatistics(full[k], sum[k] / counted, sumSq[k] / counted, counted, se[k], support[k]);
  }
  // The two branches at the root form one branch of the unrooted tree, so both get the larger
  // standard error and the larger support. GetNode counts from the first internal node, hence root
  // - n.
  const int32_t root = Tree->FindRoot();
  const TNodeInfo top = Tree->GetNode(root - n);
  const auto a = static_cast<size_t>(top.des1), b = static_cast<size_t>(top.des2);
  se[a] = se[b] = std::max(se[a], se[b]);
  support[a] = support[b] = std::max(support[a], support[b]);
  for (int32_t i = 0; i < branches; ++i) {
    Tree->SetBLen(i, full[static_cast<size_t>(i)]);
    Tree->SetSE(i, se[static_cast<size_t>(i)]);
    Tree->SetStats(i, support[static_cast<size_t>(i)]);
  }
  // Supports are percentages here, unlike the raw frequencies of the partition bootstrap.
  if (TreeList) TreeList->SetMaxStats(100);
  if (AnalysisInfo()) ComputeSiteCoverage(AnalysisInfo());
  TimeRemaining = "00:00:00";
}

}  // namespace kest
