#include "ml/tree/ComputeL0L1Thread.h"

#include <algorithm>
#include <exception>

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
  Signal(Wake);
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

void TComputeL0L1ChildThread::RunRange(TMLTreeNode* Node) {
  Result = ComputeRange(Node, Mode, FirstConfig, LastConfig);
}

void TComputeL0L1ChildThread::Execute() {
  uint32_t seen = Coordinator->BlockGeneration();
  for (;;) {
    WaitUntil(Wake, [this, seen] {
      return Task.load() != nullptr || Terminated() || Coordinator->BlockGeneration() != seen;
    });
    const uint32_t gen = Coordinator->BlockGeneration();
    if (gen != seen) {
      seen = gen;
      Coordinator->WorkOnBlocks(*this, gen);
      continue;
    }
    TMLTreeNode* v = Task.load();
    if (!v) {
      if (Terminated()) break;
      continue;
    }
    if (Wave) {
      Coordinator->WorkOnWave(*this);
      Task.store(nullptr);
      Coordinator->SignalWave();
    } else {
      RunRange(v);
      Task.store(nullptr);
      Signal(Coordinator->Wake);
    }
  }
}

TComputeL0L1Thread::TComputeL0L1Thread(TMLTree* Tree_) : TComputeL0L1ChildThread(this, Tree_, 0) {
  NoOfThreads = Tree_->NoOfThreads < 1 ? 1 : Tree_->NoOfThreads;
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
  Terminate();
  WaitFor();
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
  if (NumberOfParts(Node->NoOfRates, count, L0, NoOfThreads) == 1) return ComputeRange(Node, L0, 1, count);
  Wave = false;
  Mode = L0;
  Task.store(Node);
  Signal(Wake);
  WaitUntil(Done, [this] { return Task.load() == nullptr; });
  Mode = false;
  return Result;
}

void TComputeL0L1Thread::ComputeWave(const std::vector<TMLTreeNode*>& Nodes, bool L0,
                                     std::vector<uint8_t>& Ok) {
  Ok.assign(Nodes.size(), 1);
  if (Nodes.empty()) return;
  // The caller takes the coordinator's part itself (the coordinator thread stays idle meanwhile), so that a
  // wave hands over twice in all and no thread only waits.
  FWaveNodes = &Nodes;
  FWaveOk = &Ok;
  Mode = L0;
  RunWave();
  Mode = false;
  FWaveNodes = nullptr;
  FWaveOk = nullptr;
}

void TComputeL0L1Thread::WorkOnBlocks(TComputeL0L1ChildThread& Worker, uint32_t Gen) {
  TBlockSlot& slot = FSlot[Gen & 1];
  const std::function<void(int32_t)>* job = slot.Job.load();
  const int32_t count = slot.Count.load();
  uint64_t t = FTicket.load();
  while (static_cast<uint32_t>(t >> 32) == Gen && static_cast<int32_t>(t & 0xffffffffu) < count) {
    if (!FTicket.compare_exchange_weak(t, t + 1)) continue;
    // After a failure the remaining blocks are only counted off, so that the job still ends.
    if (Worker.Success) {
      try {
        (*job)(static_cast<int32_t>(t & 0xffffffffu));
      } catch (const std::exception& e) {
        Worker.RecordFailure(e);
      }
    }
    if (slot.Done.fetch_add(1) + 1 == count) Signal(FWaveEpoch);
    t = FTicket.load();
  }
}

void TComputeL0L1Thread::RunBlocks(int32_t Count, const std::function<void(int32_t)>& Job) {
  if (Count <= 0) return;
  const int32_t helpers = std::min(NoOfThreads - 1, Count - 1);
  if (helpers <= 0) {
    for (int32_t b = 0; b < Count; ++b) Job(b);
    return;
  }
  const uint32_t gen = BlockGeneration() + 1;
  TBlockSlot& slot = FSlot[gen & 1];
  slot.Job.store(&Job);
  slot.Count.store(Count);
  slot.Done.store(0);
  FTicket.store(static_cast<uint64_t>(gen) << 32);
  for (int32_t i = 1; i <= helpers; ++i) Signal(Workers[static_cast<size_t>(i)]->Wake);
  // The caller's own failure waits until the blocks that workers took are done.
  std::exception_ptr failure;
  uint64_t t = FTicket.load();
  while (static_cast<int32_t>(t & 0xffffffffu) < Count) {
    if (!FTicket.compare_exchange_weak(t, t + 1)) continue;
    if (!failure) {
      try {
        Job(static_cast<int32_t>(t & 0xffffffffu));
      } catch (...) {
        failure = std::current_exception();
      }
    }
    slot.Done.fetch_add(1);
    t = FTicket.load();
  }
  WaitUntil(FWaveEpoch, [&slot, Count] { return slot.Done.load() == Count; });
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

void TComputeL0L1Thread::QueueNode(int32_t i) {
  const TMLTreeNode* v = (*FWaveNodes)[static_cast<size_t>(i)];
  const int32_t parts = FPartsLeft[static_cast<size_t>(i)];
  const int32_t count = Mode ? v->NoOfL0Configs : v->NoOfL1Configs;
  for (int32_t p = 0; p < parts; ++p) {
    TPart part{i, 0, 0};
    PartRange(count, parts, p, part.First, part.Last);
    FReady.push_back(part);
  }
  if (parts > 0) return;
  // A node without configurations is done at once; so may be the nodes that wait for it.
  --FNodesLeft;
  for (int32_t d : FDependents[static_cast<size_t>(i)])
    if (d >= 0 && --FWaitingFor[static_cast<size_t>(d)] == 0) QueueNode(d);
}

void TComputeL0L1Thread::WorkOnWave(TComputeL0L1ChildThread& Worker) {
  const bool l0 = Mode;
  for (;;) {
    WaitUntil(FWaveEpoch, [this] { return FReadyCount.load() > 0 || FNodesLeft.load() == 0; });
    TPart part{};
    {
      std::lock_guard<std::mutex> g(FWaveLock);
      if (FReady.empty()) {
        if (FNodesLeft.load() == 0) return;
        continue;
      }
      part = FReady.front();
      FReady.pop_front();
      FReadyCount = static_cast<int32_t>(FReady.size());
    }
    TMLTreeNode* v = (*FWaveNodes)[static_cast<size_t>(part.Node)];
    // After a failure the remaining parts are only counted off, so that the wave still ends.
    const bool ok = Worker.Success ? Worker.ComputeRange(v, l0, part.First, part.Last) : true;
    bool changed = false;
    {
      std::lock_guard<std::mutex> g(FWaveLock);
      if (!ok) (*FWaveOk)[static_cast<size_t>(part.Node)] = 0;
      if (--FPartsLeft[static_cast<size_t>(part.Node)] == 0) {
        --FNodesLeft;
        for (int32_t d : FDependents[static_cast<size_t>(part.Node)])
          if (d >= 0 && --FWaitingFor[static_cast<size_t>(d)] == 0) QueueNode(d);
        changed = true;
      }
      FReadyCount = static_cast<int32_t>(FReady.size());
    }
    if (changed) Signal(FWaveEpoch);
  }
}

void TComputeL0L1Thread::RunWave() {
  const std::vector<TMLTreeNode*>& nodes = *FWaveNodes;
  const bool l0 = Mode;
  const int32_t n = static_cast<int32_t>(nodes.size());
  std::vector<int32_t> position(Tree->Node.size(), -1);
  for (int32_t i = 0; i < n; ++i) position[static_cast<size_t>(nodes[static_cast<size_t>(i)]->Index)] = i;
  {
    std::lock_guard<std::mutex> g(FWaveLock);
    FPartsLeft.assign(static_cast<size_t>(n), 0);
    FWaitingFor.assign(static_cast<size_t>(n), 0);
    FDependents.assign(static_cast<size_t>(n), {-1, -1});
    for (int32_t i = 0; i < n; ++i) {
      const TMLTreeNode* v = nodes[static_cast<size_t>(i)];
      const int64_t work = static_cast<int64_t>(v->NoOfRates) * (l0 ? v->NoOfL0Configs : v->NoOfL1Configs);
      const int32_t count = l0 ? v->NoOfL0Configs : v->NoOfL1Configs;
      const int64_t parts = (work + kWaveGrain - 1) / kWaveGrain;
      FPartsLeft[static_cast<size_t>(i)] = static_cast<int32_t>(parts < count ? parts : count);
      // L1 waits for the internal children, L0 for the parent.
      const int32_t parent = v->Anc ? position[static_cast<size_t>(v->Anc->Index)] : -1;
      if (parent < 0) continue;
      if (l0) {
        ++FWaitingFor[static_cast<size_t>(i)];
        auto& dep = FDependents[static_cast<size_t>(parent)];
        (dep[0] < 0 ? dep[0] : dep[1]) = i;
      } else {
        ++FWaitingFor[static_cast<size_t>(parent)];
        FDependents[static_cast<size_t>(i)][0] = parent;
      }
    }
    FReady.clear();
    FNodesLeft = n;
    for (int32_t i = 0; i < n; ++i)
      if (FWaitingFor[static_cast<size_t>(i)] == 0) QueueNode(i);
    FReadyCount = static_cast<int32_t>(FReady.size());
  }
  Signal(FWaveEpoch);
  for (int32_t i = 1; i < NoOfThreads; ++i) {
    TComputeL0L1ChildThread* w = Workers[static_cast<size_t>(i)];
    w->Mode = l0;
    w->Wave = true;
    w->Task.store(nodes[0]);
    Signal(w->Wake);
  }
  WorkOnWave(*this);
  WaitUntil(FWaveEpoch, [this] {
    for (int32_t i = 1; i < NoOfThreads; ++i)
      if (Workers[static_cast<size_t>(i)]->Task.load() != nullptr) return false;
    return true;
  });
  for (int32_t i = 1; i < NoOfThreads; ++i) Workers[static_cast<size_t>(i)]->Wave = false;
}

void TComputeL0L1Thread::SignalWave() {
  Signal(FWaveEpoch);
}

void TComputeL0L1Thread::Execute() {
  for (;;) {
    WaitUntil(Wake, [this] { return Task.load() != nullptr || Terminated(); });
    TMLTreeNode* v = Task.load();
    if (!v) break;
    const bool l0 = Mode;
    const int32_t count = l0 ? v->NoOfL0Configs : v->NoOfL1Configs;
    const int32_t k = NumberOfParts(v->NoOfRates, count, l0, NoOfThreads);
    bool result = true;
    for (int32_t i = 1; i < k; ++i) {
      TComputeL0L1ChildThread* w = Workers[static_cast<size_t>(i)];
      PartRange(count, k, i - 1, w->FirstConfig, w->LastConfig);
      if (w->FirstConfig > w->LastConfig) continue;
      w->Mode = l0;
      w->Wave = false;
      w->Task.store(v);
      Signal(w->Wake);
    }
    PartRange(count, k, k - 1, FirstConfig, LastConfig);
    if (FirstConfig <= LastConfig) {
      RunRange(v);
      result = Result;
    }
    WaitUntil(Wake, [this, k] {
      for (int32_t i = 1; i < k; ++i)
        if (Workers[static_cast<size_t>(i)]->Task.load() != nullptr) return false;
      return true;
    });
    if (!l0)
      for (int32_t i = 1; i < k; ++i) {
        const TComputeL0L1ChildThread* w = Workers[static_cast<size_t>(i)];
        if (w->FirstConfig <= w->LastConfig) result = result && w->Result;
      }
    Result = result;
    FirstConfig = LastConfig = 0;
    Task.store(nullptr);
    Signal(Done);
  }

  for (int32_t i = 1; i < NoOfThreads; ++i) {
    const TComputeL0L1ChildThread* w = Workers[static_cast<size_t>(i)];
    if (!w->Success) Success = false;
    if (w->Cancelled) Cancelled = true;
  }
  for (auto& w : FOwnedWorkers) w->Terminate();
  for (auto& w : FOwnedWorkers) w->WaitFor();
}

}  // namespace kest
