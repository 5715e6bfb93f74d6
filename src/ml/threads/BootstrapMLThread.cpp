#include "ml/threads/BootstrapMLThread.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <random>
#include <thread>

#include "analysis/AnalysisInfo.h"
#include "analysis/OptionCaptions.h"
#include "core/HeapPolicy.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/RuntimeProgress.h"
#include "core/SpecialFunctions.h"
#include "core/SystemMemory.h"
#include "ml/analyzer/MLTreeAnalyzer.h"
#include "ml/models/SubstitutionModelFactory.h"
#include "ml/threads/MLTreeSearchThread.h"
#include "tree/PartitionList.h"
#include "tree/TreeData.h"
#include "tree/TreeList.h"

namespace kest {

namespace {

constexpr uint32_t kResampleStream = 0x52534d50;

// A stream of its own for (seed, index, purpose).
std::mt19937 Stream(uint64_t Seed, int32_t Index, uint32_t Purpose) {
  std::seed_seq seq{static_cast<uint32_t>(Seed), static_cast<uint32_t>(Seed >> 32),
                    static_cast<uint32_t>(Index), Purpose};
  return std::mt19937(seq);
}

// A uniform integer in 0..m-1: the high 32 bits of the product of a 32-bit output and m.
uint32_t Uniform(std::mt19937& g, uint32_t m) {
  return static_cast<uint32_t>((static_cast<uint64_t>(g()) * m) >> 32);
}

}  // namespace

TBootstrapMLThread::TBootstrapMLThread(TMLTreeAnalyzer* AAnalyzer) : TMLTreeThread(AAnalyzer) {
  Seed = static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::system_clock::now().time_since_epoch())
                                   .count());
  ComputeDataCoverage = true;
}

TBootstrapMLThread::~TBootstrapMLThread() {
  // The analysis keeps the analyzer: nothing of it may call back into this thread.
  if (Analyzer) {
    Analyzer->OnProgress = nullptr;
    Analyzer->CheckCancelEvent = nullptr;
    if (Analyzer->GetModel()) Analyzer->GetModel()->OnProgress = nullptr;
    if (Analyzer->MLTree) Analyzer->MLTree->OnProgress = nullptr;
  }
}

void TBootstrapMLThread::DrawWeights(uint64_t ASeed, int32_t Replicate, int32_t NoOfSites,
                                     std::vector<int32_t>& Table) {
  Table.assign(static_cast<size_t>(NoOfSites) + 1, 0);
  std::mt19937 g = Stream(ASeed, Replicate, 0);
  for (int32_t i = 0; i < NoOfSites; ++i) ++Table[Uniform(g, static_cast<uint32_t>(NoOfSites)) + 1];
}

uint32_t TBootstrapMLThread::ReplicateSeed(uint64_t ASeed, int32_t Replicate) {
  return Stream(ASeed, Replicate, 1)();
}

int32_t TBootstrapMLThread::GetDataSize() const {
  const TAnalysisInfo* info = ProgressAnalysisInfo();
  return info ? info->NoOfSeqs * info->NoOfSites : 0;
}

bool TBootstrapMLThread::CheckCancel(int32_t Progress, const std::string& AStatus) {
  return BridgeProgress(Progress, AStatus);
}

bool TBootstrapMLThread::Initialize() {
  if (TAnalysisInfo* info = ProgressAnalysisInfo()) MLAnalysisInfo = info;
  if (!MLAnalysisInfo) return false;
  TAnalysisInfo& info = *MLAnalysisInfo;
  const int32_t size = info.NoOfSeqs * info.NoOfSites;
  const bool large = info.isAminoAcid() ? size > 10000 : size > 50000;
  TModelProgressEvent event;
  if (!large) event = [this](int32_t Progress, const std::string& S) { SearchCheckCancel(Progress, S); };
  auto model = CreateSubstitutionModel(info, event);
  info.SetMyOriTreeList(std::make_unique<TTreeList>());
  auto analyzer =
      std::make_unique<TMLTreeAnalyzer>(AnalysisSeqs(info), ImportUserTree(info), std::move(model));
  Analyzer = analyzer.get();
  BootTable.assign(static_cast<size_t>(Analyzer->NoOfSites()) + 1, 0);
  Analyzer->OnProgress = [this](int32_t Progress, const std::string& S) { return CheckCancel(Progress, S); };
  Analyzer->CheckCancelEvent = [this](int32_t Progress, const std::string& S) {
    return SearchCheckCancel(Progress, S);
  };
  if (info.MLSearchFilter > -1) Analyzer->MLSearchFilter = info.MLSearchFilter;
  info.MyMLAnalyzer = MakeOwnedPart(std::move(analyzer));
  if (ProgressDlg) {
    TRuntimeProgress* dlg = ProgressDlg;
    Synchronize([dlg] {
      if (!dlg->Visible()) dlg->Show();
    });
  }
  Analyzer->SearchLevel = SearchLevelOf(info.MyTreePack.get());
  Analyzer->OtuNames = &info.MyOtuNames;
  Analyzer->SetNoOfThreads(info.NumberOfThreads);
  Analyzer->InitialTreeMethod = info.MLInitialTreeOption;
  if (info.MyTreePack) info.MyTreePack->SetMLInitialTreesMethod(info.MLInitialTreeOption);
  return true;
}

Extended TBootstrapMLThread::Threshold() const {
  return MLAnalysisInfo ? MLAnalysisInfo->GetFloatSetting(ThresholdCaption) : 0.0;
}

void TBootstrapMLThread::TerminatedSet() {
  std::lock_guard<std::mutex> lock(FReplicateLock);
  for (TMLTreeAnalyzer* a : FRunning) a->SetCancelled(true);
}

std::unique_ptr<TTreeData> TBootstrapMLThread::SearchReplicate(int32_t k, int32_t Threads,
                                                               std::vector<int32_t>& Table) {
  DrawWeights(Seed, k, Analyzer->NoOfSites(), Table);
  std::unique_ptr<TGammaRateVariationModel> model;
  auto seqs = std::make_unique<TStringList>();
  {
    // Side-by-side replicates copy the one original model.
    std::lock_guard<std::mutex> lock(FReplicateLock);
    model = CopySubstitutionModel(Analyzer->GetModel());
    seqs->Assign(Analyzer->GetSeqs());
  }
  model->SetBootTable(&Table);
  // About a third of the sites are drawn no time: their patterns would cost as much as the others.
  model->SkipWeightlessSites = true;
  // Replicates side by side would otherwise hand their progress to the window all at once.
  if (model->OnProgress)
    model->OnProgress = [this](int32_t Progress, const std::string& S) {
      std::lock_guard<std::mutex> lock(FProgressLock);
      SearchCheckCancel(Progress, S);
    };
  model->InitParamsFromSeqs(*seqs);
  // A replicate searches on an analyzer of its own: the original tree and model stay as they are.
  TMLTreeAnalyzer replicate(std::move(seqs), nullptr, std::move(model));
  // As wide as the original search: replicates searched by interchanges alone end in worse trees, and
  // supports come out too low (72 where 100 replicates of a thorough search agree on a split).
  replicate.SearchLevel = Analyzer->SearchLevel;
  replicate.SetNoOfThreads(Threads);
  replicate.MLSearchFilter = Analyzer->MLSearchFilter;
  replicate.InitialTreeMethod = Analyzer->InitialTreeMethod;
  replicate.OtuNames = Analyzer->OtuNames;
  replicate.RandSeed = ReplicateSeed(Seed, k);
  // The search's own progress calls would each wait for the GUI thread: the stop comes through
  // TerminatedSet instead.
  {
    std::lock_guard<std::mutex> lock(FReplicateLock);
    FRunning.push_back(&replicate);
    if (Terminated()) replicate.SetCancelled(true);
  }
  auto leave = [&] {
    std::lock_guard<std::mutex> lock(FReplicateLock);
    FRunning.erase(std::find(FRunning.begin(), FRunning.end(), &replicate));
  };
  bool searched = false;
  try {
    searched = replicate.SearchMLTree(true, true, nullptr);
  } catch (...) {
    leave();
    if (Terminated()) return nullptr;
    throw;
  }
  leave();
  if (!searched) Terminate();
  if (Terminated()) return nullptr;
  auto tree = std::make_unique<TTreeData>(Analyzer->NoOfSeqs(), true, false, false);
  replicate.GetTreeData(*tree);
  return tree;
}

bool TBootstrapMLThread::RunReplicate(int32_t k) {
  // Held here while the user is asked whether to stop: the count the question offers stays true.
  if (PausePoint()) return false;
  const auto tree = SearchReplicate(k, Analyzer->GetNoOfThreads(), BootTable);
  ReturnFreedHeap();
  if (!tree) return false;
  AddReplicateTree(*tree);
  ++FCompleted;
  return true;
}

int32_t TBootstrapMLThread::SideBySideWidth(int32_t Planned) const {
  if (ReplicatesAtOnce > 0) return std::min(ReplicatesAtOnce, Planned);
  const int32_t threads = Analyzer->GetNoOfThreads();
  if (threads < 2 || Planned < 2 || !Analyzer->MLTree) return 1;
  // Each replicate holds a likelihood tree like the original's and its search's copies of vectors.
  const TMLTree& tree = *Analyzer->MLTree;
  return TMLTreeSearchThread::SideBySideSearches(static_cast<int64_t>(tree.NoOfSites) * tree.NoOfSeqs,
                                                 TMLTreeSearchThread::SearchCopyMemorySize(tree),
                                                 GetAvailablePhysicalMemory(), threads, Planned);
}

void TBootstrapMLThread::RunSideBySide(int32_t Planned, int32_t Width) {
  // Every replicate gets the same share, so a replicate's search does not depend on when it ran.
  const int32_t each = std::max(1, Analyzer->GetNoOfThreads() / Width);
  std::vector<std::unique_ptr<TTreeData>> trees(static_cast<size_t>(Planned));
  std::mutex lock;
  std::condition_variable changed;
  int32_t next = 0, finished = 0, running = Width;
  bool stopped = false;
  std::exception_ptr failure;
  auto work = [&] {
    std::vector<int32_t> table;
    for (;;) {
      // Each worker is held between replicates while the user is asked whether to stop.
      PausePoint();
      int32_t k;
      {
        std::lock_guard<std::mutex> l(lock);
        if (stopped || failure || next >= Planned || Terminated()) break;
        k = next++;
        CurrentReplicate = std::max(CurrentReplicate, k);
      }
      std::unique_ptr<TTreeData> tree;
      std::exception_ptr error;
      try {
        tree = SearchReplicate(k, each, table);
      } catch (...) {
        error = std::current_exception();
      }
      // The heaps of the replicate's search threads keep what it freed; the next replicate reuses it only
      // in part.
      ReturnFreedHeap();
      // A stop has reached every running replicate through TerminatedSet; after a failure the others end
      // their current replicate and take no more.
      std::lock_guard<std::mutex> l(lock);
      if (error && !failure) failure = error;
      if (!tree) stopped = true;
      if (tree) {
        trees[static_cast<size_t>(k)] = std::move(tree);
        ++finished;
        // Counted as it finishes: a stop asks about the replicates done, before their trees join.
        ++FCompleted;
      }
      changed.notify_all();
      if (!trees[static_cast<size_t>(k)]) break;
    }
    std::lock_guard<std::mutex> l(lock);
    --running;
    changed.notify_all();
  };
  std::vector<std::thread> pool;
  pool.reserve(static_cast<size_t>(Width));
  for (int32_t i = 0; i < Width; ++i) pool.emplace_back(work);
  // Rows and progress go out from this thread: the row names the next replicate to finish.
  UpdateRunStatusInfo("Replicate No.  ", Format("%d of %d", 1, Planned));
  int32_t reported = 0;
  {
    std::unique_lock<std::mutex> l(lock);
    while (running > 0 || reported < finished) {
      changed.wait(l, [&] { return running == 0 || finished > reported; });
      while (reported < finished) {
        const int32_t r = ++reported;
        const bool failed = failure != nullptr;
        l.unlock();
        if (!failed) {
          if (r < Planned) UpdateRunStatusInfo("Replicate No.  ", Format("%d of %d", r + 1, Planned));
          CheckCancel(static_cast<int32_t>(std::trunc(100.0 * r / Planned)), "Bootstrapping");
        }
        l.lock();
      }
    }
  }
  for (auto& t : pool) t.join();
  if (failure) std::rethrow_exception(failure);
  for (const auto& tree : trees)
    if (tree) AddReplicateTree(*tree);
}

void TBootstrapMLThread::AddReplicateTree(const TTreeData& Tree) {
  ReplicateTrees.push_back(Tree.Clone());
  const TNodeArray nodes = NodeArrayOf(Tree);
  if (PartitionList) PartitionList->AddTreeNodes(nodes, 0);
  const int32_t n = FOrigTree->NoOfOTUs();
  TPartitionList one(n, 1, false);
  one.AddTreeNodes(nodes, 0);
  std::vector<double> freq;
  one.GetBranchFrequencies(NodeArrayOf(*FOrigTree), &freq);
  std::vector<uint8_t> has(static_cast<size_t>(n - 2), 0);
  for (int32_t j = 0; j < n - 2; ++j) has[static_cast<size_t>(j)] = freq[static_cast<size_t>(j)] > 0.5;
  FHasBranch.push_back(std::move(has));
}

bool TBootstrapMLThread::IsStable(Extended AThreshold, int32_t& StableCount) {
  StableCount = 0;
  if (!Adaptive) return true;
  const size_t R = FHasBranch.size(), m = FOrigTree ? static_cast<size_t>(FOrigTree->NoOfOTUs() - 2) : 0;
  BclStdDevs.assign(m, 0);
  if (R == 0) return true;
  std::vector<int32_t> support(m, 0);
  for (const auto& has : FHasBranch)
    for (size_t j = 0; j < m; ++j) support[j] += has[j];
  std::vector<TArrayOfExt> x(m, TArrayOfExt(kResamples, 0));
  std::mt19937 g = Stream(Seed, CurrentReplicate, kResampleStream);
  std::vector<int32_t> count(m);
  for (int32_t b = 0; b < kResamples; ++b) {
    std::fill(count.begin(), count.end(), 0);
    for (size_t r = 0; r < R; ++r) {
      const auto& has = FHasBranch[Uniform(g, static_cast<uint32_t>(R))];
      for (size_t j = 0; j < m; ++j) count[j] += has[j];
    }
    for (size_t j = 0; j < m; ++j) x[j][static_cast<size_t>(b)] = static_cast<Extended>(count[j]) / R;
  }
  int32_t unstable = 0;
  for (size_t j = 0; j < m; ++j) {
    BclStdDevs[j] = 100 * StdDeviation(x[j], static_cast<Extended>(support[j]) / R);
    if (BclStdDevs[j] - AThreshold > 1e-12) ++unstable;
  }
  StableCount = static_cast<int32_t>(m) - unstable;
  return unstable == 0;
}

void TBootstrapMLThread::RunReplicates(int32_t Planned, int32_t Width) {
  const int32_t n = Analyzer->NoOfSeqs();
  if (Width > 1 && !Terminated()) RunSideBySide(Planned, Width);
  for (int32_t k = 0; Width <= 1 && k < Planned && !Terminated(); ++k) {
    CurrentReplicate = k;
    UpdateRunStatusInfo("Replicate No.  ", Format("%d of %d", k + 1, Planned));
    if (!RunReplicate(k)) break;
    CheckCancel(static_cast<int32_t>(std::trunc(100.0 * (k + 1) / Planned)), "Bootstrapping");
  }
  int32_t stable = 0;
  // The threshold setting exists only for adaptive runs.
  while (Adaptive && !Terminated() && CurrentReplicate < kMaxAdaptiveIndex &&
         !IsStable(Threshold(), stable)) {
    ++CurrentReplicate;
    UpdateRunStatusInfo("Replicate No.  ", std::to_string(CurrentReplicate) + " - adaptive");
    UpdateRunStatusInfo("Stable BCL Values",
                        Format("%.0n of %.0n", static_cast<double>(stable), static_cast<double>(n - 1)));
    if (!RunReplicate(CurrentReplicate)) break;
    CheckCancel(static_cast<int32_t>(std::trunc(100.0 * CurrentReplicate / kMaxAdaptiveIndex)),
                Format("Bootstrap (threshold = %.1f%%)", Threshold()));
    ++NoOfBootReps;
  }
}

void TBootstrapMLThread::Search() {
  SearchStartTime = Now();
  if (!Initialize()) throw EKestError("Failed to initialize TBootstrapMLThread");
  TAnalysisInfo& info = *MLAnalysisInfo;
  CurrentReplicate = 0;
  ProgressPercent = 0;
  Analyzer->RuntimeProgress = ProgressDlg;
  Analyzer->StartTime = Analyzer->LastUpdateTime = Now();
  if (Analyzer->HasInitialTree()) {
    Analyzer->Optimize();
  } else if (!Analyzer->SearchMLTree(true, false, nullptr)) {
    Terminate();
  }
  Analyzer->LastUpdateTime = Now();
  const int32_t n = Analyzer->NoOfSeqs();
  FOrigTree = std::make_unique<TTreeData>(n, true, false, false);
  Analyzer->GetTreeData(*FOrigTree);
  if (Terminated()) return;

  Analyzer->RuntimeProgress = nullptr;
  Status = "Bootstrapping ML tree";
  const double originalMs = (Analyzer->LastUpdateTime - Analyzer->StartTime) * 86400000.0;
  UpdateRunStatusInfo(originalMs > 20000 ? "Operation" : "Status", Status);
  ProgressPercent = 0;
  OnProgress(0);
  CheckCancel(0, "Bootstrapping");
  const int32_t planned = NoOfBootReps;
  const int32_t width = SideBySideWidth(planned);
  // The replicates read only the original's sequences and model: its tree's vectors, as large as a
  // replicate's, wait freed until they end.
  TMLTree* original = Analyzer->MLTree.get();
  const Extended originalLnL = original ? original->LogLikelihood : 0;
  if (original) {
    original->FreeVectors();
    ReturnFreedHeap();
  }
  auto restore = [&] {
    if (!original) return;
    original->Initialize(false, false);
    original->SetLogLikelihood(originalLnL);
  };
  try {
    RunReplicates(planned, width);
  } catch (...) {
    restore();
    throw;
  }
  restore();

  // Supports count the replicates that ran: a stopped run shows its supports out of those.
  const int32_t done = FCompleted.load();
  if (Adaptive || done != planned) info.MyBootReps = done;
  if (PartitionList && done > 0) PartitionList->BuildPartitionFrequencyList(done, 0.5);
  ProgressPercent = 100;
  Status = "Preparing display";
  std::vector<int32_t> support(static_cast<size_t>(n - 2), 0);
  for (const auto& has : FHasBranch)
    for (size_t j = 0; j < support.size(); ++j) support[j] += has[j];
  FOrigTree->SetIsStats(true);
  FOrigTree->SetHasStdDev(true);
  for (int32_t i = n; i <= 2 * n - 3; ++i) {
    const int32_t s = support[static_cast<size_t>(i - n)];
    FOrigTree->SetStats(i, s);
    if (done == 0) continue;
    const Extended p = std::trunc(100.0 * s / done);
    FOrigTree->SetStdDev(i, BootstrapConfidenceStdErr(done, p));
  }
  info.MyOriTreeList->DeleteAll();
  info.MyOriTreeList->Add(std::move(FOrigTree));
  if ((Adaptive || done != planned) && info.AnalysisSummary)
    info.AnalysisSummary->AddCalculatedValue("No. of Replicates", std::to_string(done));
}

}  // namespace kest
