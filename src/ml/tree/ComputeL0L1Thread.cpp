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
  if (Coordinator) Coordinator->NoteFailure();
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
  // Parts are taken like blocks, so that the caller takes the part of a worker that is late to come. One
  // part a thread: each thread's is its share of the patterns.
  const bool shares = parts == NoOfThreads;
  std::vector<int32_t> bound;
  if (shares) {
    bound.resize(static_cast<size_t>(parts) + 1);
    for (int32_t t = 0; t <= parts; ++t)
      bound[static_cast<size_t>(t)] = Tree->ShareConfigs(Node, L0, t, parts);
  }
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
    if (shares) {
      first = bound[static_cast<size_t>(p)] + 1;
      last = bound[static_cast<size_t>(p) + 1];
    } else {
      PartRange(count, parts, p, first, last);
    }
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
  // Blocks are counted off once, when the worker finds none left: a count per block would pass one cache
  // line from core to core for every block.
  int32_t done = 0;
  auto run = [&](int32_t b) {
    // After a failure the remaining blocks are only counted off, so that the job still ends.
    if (Worker.Success) {
      try {
        (*job)(b);
      } catch (const std::exception& e) {
        Worker.RecordFailure(e);
      }
    }
    ++done;
  };
  for (int32_t k = 0; k < NoOfThreads; ++k) TakeRun((Worker.Index + k) % NoOfThreads, Gen, count, run);
  if (done > 0 && slot.Done.fetch_add(done, std::memory_order_acq_rel) + done == count) Signal(FWaveEpoch);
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
  int32_t done = 0;
  auto run = [&](int32_t b) {
    if (!failure) {
      try {
        Job(b);
      } catch (...) {
        failure = std::current_exception();
      }
    }
    ++done;
  };
  for (int32_t k = 0; k < NoOfThreads; ++k) TakeRun(k, gen, Count, run);
  if (done > 0) slot.Done.fetch_add(done, std::memory_order_acq_rel);
  WaitUntil(FWaveEpoch, [&slot, Count] { return slot.Done.load(std::memory_order_acquire) == Count; });
  if (failure) std::rethrow_exception(failure);
}

bool TComputeL0L1Thread::Failed() const {
  return FAnyFailure.load(std::memory_order_acquire);
}

void TComputeL0L1Thread::RaiseFailure() const {
  for (const TComputeL0L1ChildThread* w : Workers)
    if (w && w->Cancelled) throw EAbort(w->Message);
  for (const TComputeL0L1ChildThread* w : Workers)
    if (w && !w->Success) throw EKestError(w->Message);
}

void TComputeL0L1Thread::QueueReadyParts(int32_t i) {
  const TWaveLayout& w = *FLayout;
  const size_t n = static_cast<size_t>(i);
  const int32_t parts = w.Parts[n];
  for (int32_t& q = FQueued[n]; q < parts; ++q) {
    const std::array<int32_t, 2>& need = w.Need[static_cast<size_t>(w.PartBase[n] + q)];
    for (size_t k = 0; k < 2; ++k) {
      const int32_t r = w.Reads[n][k];
      if (r >= 0 && FPrefix[static_cast<size_t>(r)] < need[k]) return;
    }
    TPart part{i, q, 0, 0};
    PartRange(w.Counts[n], parts, q, part.First, part.Last);
    FReady.push_back(part);
  }
}

void TComputeL0L1Thread::WorkOnWave(TComputeL0L1ChildThread& Worker, uint32_t Gen) {
  TPart part{};
  bool have = false;
  for (;;) {
    if (!have) {
      WaitUntil(FWaveEpoch, [this, Gen] {
        return FWaveGen.load() != Gen || FReadyCount.load() > 0 || FNodesLeft.load() == 0;
      });
      std::lock_guard<pool::TSpinLock> g(FWaveLock);
      if (FWaveGen.load() != Gen || (FReady.empty() && FNodesLeft.load() == 0)) return;
      if (FReady.empty()) continue;
      part = FReady.front();
      FReady.pop_front();
      FReadyCount = static_cast<int32_t>(FReady.size());
    }
    TMLTreeNode* v = (*FWaveNodes)[static_cast<size_t>(part.Node)];
    // After a failure the remaining parts are only counted off, so that the wave still ends.
    const bool ok = Worker.Success ? Worker.ComputeRange(v, FWaveL0, part.First, part.Last) : true;
    // The wave cannot end, nor another begin, before this part is counted.
    bool wake = false;
    {
      std::lock_guard<pool::TSpinLock> g(FWaveLock);
      const TWaveLayout& w = *FLayout;
      const size_t n = static_cast<size_t>(part.Node);
      if (!ok) (*FWaveOk)[n] = 0;
      const int32_t parts = w.Parts[n];
      FPartDone[static_cast<size_t>(w.PartBase[n] + part.Part)] = 1;
      const int32_t before = FPrefix[n];
      while (FPrefix[n] < parts && FPartDone[static_cast<size_t>(w.PartBase[n] + FPrefix[n])]) ++FPrefix[n];
      const size_t queued = FReady.size();
      if (FPrefix[n] != before)
        for (int32_t d : w.Dependents[n])
          if (d >= 0) QueueReadyParts(d);
      const bool added = FReady.size() != queued;
      if (--FPartsLeft[n] == 0 && --FNodesLeft == 0) wake = true;
      // The next part is taken in the same hold: one that this part made ready, when there is one, as it
      // reads what this thread has just written.
      have = !FReady.empty();
      if (added) {
        part = FReady.back();
        FReady.pop_back();
      } else if (have) {
        part = FReady.front();
        FReady.pop_front();
      }
      FReadyCount = static_cast<int32_t>(FReady.size());
      wake = wake || (added && FReadyCount > 0);
    }
    if (wake) Signal(FWaveEpoch);
  }
}

namespace {

// The number of configurations (of FirstSite, Count of them) whose first site is at or before Site.
int32_t ConfigsUpTo(const std::vector<int32_t>& FirstSite, int32_t Count, int32_t Site) {
  const auto begin = FirstSite.begin() + 1;
  return static_cast<int32_t>(std::upper_bound(begin, begin + Count, Site) - begin);
}

}  // namespace

bool TComputeL0L1Thread::TWaveLayout::Fits(const std::vector<TMLTreeNode*>& Nodes_, bool L0_,
                                           uint32_t Epoch_) const {
  if (L0_ != L0 || Epoch_ != Epoch || Nodes_.size() != Nodes.size()) return false;
  for (size_t i = 0; i < Nodes.size(); ++i) {
    const TMLTreeNode* v = Nodes_[i];
    if (v != Nodes[i] || Links[3 * i] != v->Anc || Links[3 * i + 1] != v->Des1 ||
        Links[3 * i + 2] != v->Des2 || Counts[i] != (L0 ? v->NoOfL0Configs : v->NoOfL1Configs))
      return false;
  }
  return true;
}

void TComputeL0L1Thread::TWaveLayout::Build(const std::vector<TMLTreeNode*>& Nodes_, bool L0_,
                                            uint32_t Epoch_, size_t TreeNodes) {
  const size_t n = Nodes_.size();
  Nodes.assign(Nodes_.begin(), Nodes_.end());
  L0 = L0_;
  Epoch = Epoch_;
  Links.resize(3 * n);
  Counts.resize(n);
  Parts.resize(n);
  PartBase.resize(n);
  Reads.assign(n, {-1, -1});
  Dependents.assign(n, {-1, -1});
  std::vector<int32_t> position(TreeNodes, -1);
  for (size_t i = 0; i < n; ++i) position[static_cast<size_t>(Nodes[i]->Index)] = static_cast<int32_t>(i);
  auto firstSites = [this](const TMLTreeNode* v) -> const std::vector<int32_t>& {
    return L0 ? v->L0Site : v->L1Site;
  };
  int32_t total = 0;
  for (size_t i = 0; i < n; ++i) {
    const TMLTreeNode* v = Nodes[i];
    Links[3 * i] = v->Anc;
    Links[3 * i + 1] = v->Des1;
    Links[3 * i + 2] = v->Des2;
    const int32_t count = L0 ? v->NoOfL0Configs : v->NoOfL1Configs;
    Counts[i] = count;
    const int64_t work = static_cast<int64_t>(v->NoOfRates) * count * v->NoOfStates / 4;
    const int64_t parts = (work + kWaveGrain - 1) / kWaveGrain;
    Parts[i] = static_cast<int32_t>(parts < count ? parts : count);
    PartBase[i] = total;
    total += Parts[i];
    // L1 reads the internal children, L0 the parent.
    const int32_t parent = v->Anc ? position[static_cast<size_t>(v->Anc->Index)] : -1;
    if (parent < 0) continue;
    auto add = [](std::array<int32_t, 2>& a, int32_t x) { (a[0] < 0 ? a[0] : a[1]) = x; };
    const int32_t self = static_cast<int32_t>(i);
    if (L0) {
      add(Reads[i], parent);
      add(Dependents[static_cast<size_t>(parent)], self);
    } else {
      add(Reads[static_cast<size_t>(parent)], self);
      Dependents[i][0] = parent;
    }
  }
  Need.assign(static_cast<size_t>(total), {0, 0});
  for (size_t i = 0; i < n; ++i)
    for (size_t k = 0; k < 2; ++k) {
      const int32_t r = Reads[i][k];
      if (r < 0) continue;
      const size_t u = static_cast<size_t>(r);
      for (int32_t q = 0; q < Parts[i]; ++q) {
        int32_t need = Parts[u];
        if (need > 1) {
          int32_t first, last;
          PartRange(Counts[i], Parts[i], q, first, last);
          // A configuration refers to the ones its first site has below (or above), which that site numbered.
          const int32_t configs =
              ConfigsUpTo(firstSites(Nodes[u]), Counts[u], firstSites(Nodes[i])[static_cast<size_t>(last)]);
          need = static_cast<int32_t>((static_cast<int64_t>(configs) * Parts[u] + Counts[u] - 1) / Counts[u]);
        }
        Need[static_cast<size_t>(PartBase[i] + q)][k] = need;
      }
    }
}

void TComputeL0L1Thread::ComputeWave(const std::vector<TMLTreeNode*>& Nodes, bool L0,
                                     std::vector<uint8_t>& Ok) {
  Ok.assign(Nodes.size(), 1);
  if (Nodes.empty()) return;
  const int32_t n = static_cast<int32_t>(Nodes.size());
  const uint32_t epoch = Tree->ConfigEpoch();
  uint32_t gen;
  {
    std::lock_guard<pool::TSpinLock> g(FWaveLock);
    // One layout for the whole tree's waves, one for the few nodes of a branch step's.
    TWaveLayout& layout = FLayouts[n >= 8 ? 0 : 1];
    if (!layout.Fits(Nodes, L0, epoch)) layout.Build(Nodes, L0, epoch, Tree->Node.size());
    FLayout = &layout;
    FWaveNodes = &Nodes;
    FWaveOk = &Ok;
    FWaveL0 = L0;
    FPartsLeft = layout.Parts;
    FQueued.assign(static_cast<size_t>(n), 0);
    FPrefix.assign(static_cast<size_t>(n), 0);
    FPartDone.assign(layout.Need.size(), 0);
    FReady.clear();
    FNodesLeft = n;
    for (int32_t i = 0; i < n; ++i) {
      if (layout.Parts[static_cast<size_t>(i)] == 0) --FNodesLeft;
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
