#include "ml/tree/ComputeL0L1Thread.h"

#include <algorithm>
#include <exception>
#include <mutex>

#include "core/KestErrors.h"
#include "ml/tree/MLTree.h"
#include "ml/tree/PoolWait.h"

namespace kest {

using pool::Signal;
using pool::WaitUntil;

TComputeL0L1ChildThread::TComputeL0L1ChildThread(TComputeL0L1Thread* Coordinator_, TMLTree* Tree_,
                                                 int32_t Index_)
    : Index(Index_), Coordinator(Coordinator_), Tree(Tree_) {}

TComputeL0L1ChildThread::~TComputeL0L1ChildThread() {
  Terminate();
  WaitFor();
}

void TComputeL0L1ChildThread::Start() {
  FThread = std::thread([this] { Execute(); });
}

void TComputeL0L1ChildThread::Terminate() {
  FTerminated = true;
  // The coordinator signals its workers itself (and is past its own members when its base ends).
  if (Coordinator && Coordinator != this) Signal(Coordinator->WorkEpoch());
}

void TComputeL0L1ChildThread::WaitFor() {
  if (FThread.joinable()) FThread.join();
}

void TComputeL0L1ChildThread::RecordFailure(const std::exception& e) {
  if (dynamic_cast<const EAbort*>(&e)) {
    Message = "user cancelled";
    Cancelled = true;
  } else {
    Message = e.what();
  }
  Success = false;
}

bool TComputeL0L1ChildThread::ComputeRange(TMLTreeNode* Node, bool L0, int32_t First, int32_t Last) {
  try {
    if (L0) {
      Tree->ComputeL0Range(Node, First, Last);
      return true;
    }
    return Tree->ComputeL1Range(Node, First, Last);
  } catch (const std::exception& e) {
    RecordFailure(e);
  }
  return true;
}

void TComputeL0L1ChildThread::Execute() {
  uint32_t seenBlocks = Coordinator->BlockGeneration(), seenWave = Coordinator->WaveGeneration();
  for (;;) {
    WaitUntil(Coordinator->WorkEpoch(), [this, seenBlocks, seenWave] {
      return Terminated() || Coordinator->BlockGeneration() != seenBlocks ||
             Coordinator->WaveGeneration() != seenWave;
    });
    const uint32_t blocks = Coordinator->BlockGeneration(), wave = Coordinator->WaveGeneration();
    if (blocks != seenBlocks) {
      seenBlocks = blocks;
      Coordinator->WorkOnBlocks(*this, blocks);
    }
    if (wave != seenWave) {
      seenWave = wave;
      Coordinator->WorkOnWave(*this, wave);
    }
    if (Terminated()) break;
  }
}

TComputeL0L1Thread::TComputeL0L1Thread(TMLTree* Tree_) : TComputeL0L1ChildThread(this, Tree_, 0) {
  NoOfThreads = Tree_->NoOfThreads < 1 ? 1 : Tree_->NoOfThreads;
  FRuns.reset(new TRun[static_cast<size_t>(NoOfThreads)]);
  // The workers are started here, on the caller's thread, so that the caller may read Workers and
  // NoOfThreads at once (a small node is computed by the caller before the coordinator runs).
  Workers.assign(static_cast<size_t>(NoOfThreads), nullptr);
  Workers[0] = this;
  try {
    for (int32_t i = 1; i < NoOfThreads; ++i) {
      auto w = std::make_unique<TComputeL0L1ChildThread>(this, Tree, i);
      w->Start();
      FOwnedWorkers.push_back(std::move(w));
      Workers[static_cast<size_t>(i)] = FOwnedWorkers.back().get();
    }
  } catch (const std::exception&) {
    // The pool works with the workers it could start.
    NoOfThreads = static_cast<int32_t>(FOwnedWorkers.size()) + 1;
    Workers.resize(static_cast<size_t>(NoOfThreads));
  }
}

TComputeL0L1Thread::~TComputeL0L1Thread() {
  TComputeL0L1Thread::Terminate();
  TComputeL0L1Thread::WaitFor();
}

void TComputeL0L1Thread::Terminate() {
  for (auto& w : FOwnedWorkers) w->Terminate();
  Signal(FWork);
}

void TComputeL0L1Thread::WaitFor() {
  for (auto& w : FOwnedWorkers) {
    w->WaitFor();
    if (!w->Success) Success = false;
    if (w->Cancelled) Cancelled = true;
  }
}

void TComputeL0L1Thread::SignalWorkers() {
  Signal(FWork);
}

int32_t TComputeL0L1Thread::RunBegin(int32_t Count, int32_t Threads, int32_t Thread) {
  // Rounded up, so that with fewer blocks than threads the caller's run is not the empty one.
  return static_cast<int32_t>((static_cast<int64_t>(Thread) * Count + Threads - 1) / Threads);
}

int32_t TComputeL0L1Thread::NumberOfParts(int32_t NoOfRates, int32_t Count, bool L0, int32_t Threads) {
  const int64_t work = static_cast<int64_t>(NoOfRates) * Count;
  const int64_t per = L0 ? kL0Grain : kL1Grain;
  int64_t k = (work + per - 1) / per;
  if (k > Threads) k = Threads;
  return k < 1 ? 1 : static_cast<int32_t>(k);
}

void TComputeL0L1Thread::PartRange(int32_t Count, int32_t Parts, int32_t p, int32_t& First, int32_t& Last) {
  First = static_cast<int32_t>(static_cast<int64_t>(p) * Count / Parts) + 1;
  Last = static_cast<int32_t>(static_cast<int64_t>(p + 1) * Count / Parts);
}

bool TComputeL0L1Thread::Compute(TMLTreeNode* Node, bool L0) {
  // A node too small to split is computed where it is asked for: handing it over would only add latency.
  const int32_t count = L0 ? Node->NoOfL0Configs : Node->NoOfL1Configs;
  const int32_t parts = NumberOfParts(Node->NoOfRates, count, L0, NoOfThreads);
  if (parts == 1) return ComputeRange(Node, L0, 1, count);
  // Parts are taken like blocks, so that the caller takes the part of a worker that is late to come.
  std::array<uint8_t, 64> ok;
  ok.fill(1);
  std::vector<uint8_t> more;
  uint8_t* result = ok.data();
  if (parts > static_cast<int32_t>(ok.size())) {
    more.assign(static_cast<size_t>(parts), 1);
    result = more.data();
  }
  RunBlocks(parts, [&](int32_t p) {
    int32_t first, last;
    PartRange(count, parts, p, first, last);
    if (first > last) return;
    if (L0)
      Tree->ComputeL0Range(Node, first, last);
    else
      result[p] = Tree->ComputeL1Range(Node, first, last) ? 1 : 0;
  });
  for (int32_t p = 0; p < parts; ++p)
    if (!result[p]) return false;
  return true;
}

template <class TRunBlock>
void TComputeL0L1Thread::TakeRun(int32_t Thread, uint32_t Gen, int32_t Count, TRunBlock RunBlock) {
  std::atomic<uint64_t>& cursor = FRuns[static_cast<size_t>(Thread)].Cursor;
  const int32_t end = RunBegin(Count, NoOfThreads, Thread + 1);
  uint64_t t = cursor.load(std::memory_order_acquire);
  while (static_cast<uint32_t>(t >> 32) == Gen && static_cast<int32_t>(t & 0xffffffffu) < end) {
    if (!cursor.compare_exchange_weak(t, t + 1, std::memory_order_acq_rel)) continue;
    RunBlock(static_cast<int32_t>(t & 0xffffffffu));
    t = cursor.load(std::memory_order_acquire);
  }
}

void TComputeL0L1Thread::WorkOnBlocks(TComputeL0L1ChildThread& Worker, uint32_t Gen) {
  TBlockSlot& slot = FSlot[Gen & 1];
  // Read after the generation; should a newer job have replaced them, no block of Gen is left to take.
  const std::function<void(int32_t)>* job = slot.Job.load(std::memory_order_acquire);
  const int32_t count = slot.Count.load(std::memory_order_acquire);
  auto run = [&](int32_t b) {
    // After a failure the remaining blocks are only counted off, so that the job still ends.
    if (Worker.Success) {
      try {
        (*job)(b);
      } catch (const std::exception& e) {
        Worker.RecordFailure(e);
      }
    }
    if (slot.Done.fetch_add(1, std::memory_order_acq_rel) + 1 == count) Signal(FWaveEpoch);
  };
  for (int32_t k = 0; k < NoOfThreads; ++k) TakeRun((Worker.Index + k) % NoOfThreads, Gen, count, run);
}

void TComputeL0L1Thread::RunBlocks(int32_t Count, const std::function<void(int32_t)>& Job) {
  if (Count <= 0) return;
  if (NoOfThreads <= 1 || Count == 1) {
    for (int32_t b = 0; b < Count; ++b) Job(b);
    return;
  }
  const uint32_t gen = FBlockGen.load() + 1;
  TBlockSlot& slot = FSlot[gen & 1];
  slot.Job.store(&Job, std::memory_order_release);
  slot.Count.store(Count, std::memory_order_release);
  slot.Done.store(0, std::memory_order_release);
  for (int32_t j = 0; j < NoOfThreads; ++j)
    FRuns[static_cast<size_t>(j)].Cursor.store(
        static_cast<uint64_t>(gen) << 32 | static_cast<uint32_t>(RunBegin(Count, NoOfThreads, j)),
        std::memory_order_release);
  FBlockGen.store(gen, std::memory_order_release);
  SignalWorkers();
  // The caller's own failure waits until the blocks that workers took are done.
  std::exception_ptr failure;
  auto run = [&](int32_t b) {
    if (!failure) {
      try {
        Job(b);
      } catch (...) {
        failure = std::current_exception();
      }
    }
    slot.Done.fetch_add(1, std::memory_order_acq_rel);
  };
  for (int32_t k = 0; k < NoOfThreads; ++k) TakeRun(k, gen, Count, run);
  WaitUntil(FWaveEpoch, [&slot, Count] { return slot.Done.load(std::memory_order_acquire) == Count; });
  if (failure) std::rethrow_exception(failure);
}

bool TComputeL0L1Thread::Failed() const {
  for (const TComputeL0L1ChildThread* w : Workers)
    if (w && !w->Success) return true;
  return false;
}

void TComputeL0L1Thread::RaiseFailure() const {
  for (const TComputeL0L1ChildThread* w : Workers)
    if (w && w->Cancelled) throw EAbort(w->Message);
  for (const TComputeL0L1ChildThread* w : Workers)
    if (w && !w->Success) throw EKestError(w->Message);
}

void TComputeL0L1Thread::QueueReadyParts(int32_t i) {
  const size_t n = static_cast<size_t>(i);
  const int32_t parts = FParts[n];
  const TMLTreeNode* v = (*FWaveNodes)[n];
  const int32_t count = FWaveL0 ? v->NoOfL0Configs : v->NoOfL1Configs;
  for (int32_t& q = FQueued[n]; q < parts; ++q) {
    const std::array<int32_t, 2>& need = FNeed[static_cast<size_t>(FPartBase[n] + q)];
    for (int k = 0; k < 2; ++k) {
      const int32_t r = FReads[n][static_cast<size_t>(k)];
      if (r >= 0 && FPrefix[static_cast<size_t>(r)] < need[static_cast<size_t>(k)]) return;
    }
    TPart part{i, q, 0, 0};
    PartRange(count, parts, q, part.First, part.Last);
    FReady.push_back(part);
  }
}

void TComputeL0L1Thread::WorkOnWave(TComputeL0L1ChildThread& Worker, uint32_t Gen) {
  for (;;) {
    WaitUntil(FWaveEpoch, [this, Gen] {
      return FWaveGen.load() != Gen || FReadyCount.load() > 0 || FNodesLeft.load() == 0;
    });
    TPart part{};
    TMLTreeNode* v = nullptr;
    bool l0 = false;
    {
      std::lock_guard<pool::TSpinLock> g(FWaveLock);
      if (FWaveGen.load() != Gen || (FReady.empty() && FNodesLeft.load() == 0)) return;
      if (FReady.empty()) continue;
      part = FReady.front();
      FReady.pop_front();
      FReadyCount = static_cast<int32_t>(FReady.size());
      v = (*FWaveNodes)[static_cast<size_t>(part.Node)];
      l0 = FWaveL0;
    }
    // After a failure the remaining parts are only counted off, so that the wave still ends.
    const bool ok = Worker.Success ? Worker.ComputeRange(v, l0, part.First, part.Last) : true;
    // The wave cannot end, nor another begin, before this part is counted.
    bool changed = false;
    {
      std::lock_guard<pool::TSpinLock> g(FWaveLock);
      const size_t n = static_cast<size_t>(part.Node);
      if (!ok) (*FWaveOk)[n] = 0;
      const int32_t parts = FParts[n];
      const int32_t base = FPartBase[n], q = part.Part;
      FPartDone[static_cast<size_t>(base + q)] = 1;
      const int32_t before = FPrefix[n];
      while (FPrefix[n] < parts && FPartDone[static_cast<size_t>(base + FPrefix[n])]) ++FPrefix[n];
      if (FPrefix[n] != before) {
        const size_t queued = FReady.size();
        for (int32_t d : FDependents[n])
          if (d >= 0) QueueReadyParts(d);
        changed = FReady.size() != queued;
      }
      if (--FPartsLeft[n] == 0) {
        --FNodesLeft;
        changed = true;
      }
      FReadyCount = static_cast<int32_t>(FReady.size());
    }
    if (changed) Signal(FWaveEpoch);
  }
}

namespace {

// The number of configurations (of FirstSite, Count of them) whose first site is at or before Site.
int32_t ConfigsUpTo(const std::vector<int32_t>& FirstSite, int32_t Count, int32_t Site) {
  const auto begin = FirstSite.begin() + 1;
  return static_cast<int32_t>(std::upper_bound(begin, begin + Count, Site) - begin);
}

}  // namespace

void TComputeL0L1Thread::ComputeWave(const std::vector<TMLTreeNode*>& Nodes, bool L0,
                                     std::vector<uint8_t>& Ok) {
  Ok.assign(Nodes.size(), 1);
  if (Nodes.empty()) return;
  const int32_t n = static_cast<int32_t>(Nodes.size());
  std::vector<int32_t> position(Tree->Node.size(), -1);
  for (int32_t i = 0; i < n; ++i) position[static_cast<size_t>(Nodes[static_cast<size_t>(i)]->Index)] = i;
  auto configs = [L0](const TMLTreeNode* v) { return L0 ? v->NoOfL0Configs : v->NoOfL1Configs; };
  auto firstSites = [L0](const TMLTreeNode* v) -> const std::vector<int32_t>& {
    return L0 ? v->L0Site : v->L1Site;
  };
  uint32_t gen;
  {
    std::lock_guard<pool::TSpinLock> g(FWaveLock);
    FWaveNodes = &Nodes;
    FWaveOk = &Ok;
    FWaveL0 = L0;
    FParts.assign(static_cast<size_t>(n), 0);
    FPartBase.assign(static_cast<size_t>(n), 0);
    FQueued.assign(static_cast<size_t>(n), 0);
    FPrefix.assign(static_cast<size_t>(n), 0);
    FReads.assign(static_cast<size_t>(n), {-1, -1});
    FDependents.assign(static_cast<size_t>(n), {-1, -1});
    int32_t total = 0;
    for (int32_t i = 0; i < n; ++i) {
      const TMLTreeNode* v = Nodes[static_cast<size_t>(i)];
      const int32_t count = configs(v);
      const int64_t parts = (static_cast<int64_t>(v->NoOfRates) * count + kWaveGrain - 1) / kWaveGrain;
      FParts[static_cast<size_t>(i)] = static_cast<int32_t>(parts < count ? parts : count);
      FPartBase[static_cast<size_t>(i)] = total;
      total += FParts[static_cast<size_t>(i)];
      // L1 reads the internal children, L0 the parent.
      const int32_t parent = v->Anc ? position[static_cast<size_t>(v->Anc->Index)] : -1;
      if (parent < 0) continue;
      auto add = [](std::array<int32_t, 2>& a, int32_t x) { (a[0] < 0 ? a[0] : a[1]) = x; };
      if (L0) {
        add(FReads[static_cast<size_t>(i)], parent);
        add(FDependents[static_cast<size_t>(parent)], i);
      } else {
        add(FReads[static_cast<size_t>(parent)], i);
        FDependents[static_cast<size_t>(i)][0] = parent;
      }
    }
    FPartsLeft = FParts;
    FPartDone.assign(static_cast<size_t>(total), 0);
    FNeed.assign(static_cast<size_t>(total), {0, 0});
    for (int32_t i = 0; i < n; ++i) {
      const TMLTreeNode* v = Nodes[static_cast<size_t>(i)];
      const int32_t count = configs(v), parts = FParts[static_cast<size_t>(i)];
      for (int k = 0; k < 2; ++k) {
        const int32_t r = FReads[static_cast<size_t>(i)][static_cast<size_t>(k)];
        if (r < 0) continue;
        const TMLTreeNode* u = Nodes[static_cast<size_t>(r)];
        const int32_t uCount = configs(u), uParts = FParts[static_cast<size_t>(r)];
        for (int32_t q = 0; q < parts; ++q) {
          int32_t first, last;
          PartRange(count, parts, q, first, last);
          // A configuration refers to the ones its first site has below (or above), which that site numbered.
          const int32_t need =
              uParts <= 1 ? uParts
                          : ConfigsUpTo(firstSites(u), uCount, firstSites(v)[static_cast<size_t>(last)]);
          FNeed[static_cast<size_t>(FPartBase[static_cast<size_t>(i)] + q)][static_cast<size_t>(k)] =
              uParts <= 1 ? need
                          : static_cast<int32_t>((static_cast<int64_t>(need) * uParts + uCount - 1) / uCount);
        }
      }
    }
    FReady.clear();
    FNodesLeft = n;
    for (int32_t i = 0; i < n; ++i) {
      if (FParts[static_cast<size_t>(i)] == 0) --FNodesLeft;
      QueueReadyParts(i);
    }
    FReadyCount = static_cast<int32_t>(FReady.size());
    gen = FWaveGen.load() + 1;
    FWaveGen.store(gen);
  }
  SignalWorkers();
  WorkOnWave(*this, gen);
  // Every part is done once no node is left (a part is counted after it is computed).
  WaitUntil(FWaveEpoch, [this] { return FNodesLeft.load() == 0; });
  std::lock_guard<pool::TSpinLock> g(FWaveLock);
  FWaveNodes = nullptr;
  FWaveOk = nullptr;
}

}  // namespace kest
