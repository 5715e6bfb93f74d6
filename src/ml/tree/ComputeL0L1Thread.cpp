#include "ml/tree/ComputeL0L1Thread.h"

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

void TComputeL0L1ChildThread::RunRange(TMLTreeNode* Node) {
  try {
    if (Mode) {
      Tree->ComputeL0Range(Node, FirstConfig, LastConfig);
      Result = true;
    } else {
      Result = Tree->ComputeL1Range(Node, FirstConfig, LastConfig);
    }
  } catch (const EAbort&) {
    Message = "user cancelled";
    Cancelled = true;
    Success = false;
  } catch (const std::exception& e) {
    Message = e.what();
    Success = false;
  }
}

void TComputeL0L1ChildThread::Execute() {
  for (;;) {
    WaitUntil(Wake, [this] { return Task.load() != nullptr || Terminated(); });
    TMLTreeNode* v = Task.load();
    if (!v) break;
    RunRange(v);
    Task.store(nullptr);
    Signal(Coordinator->Wake);
  }
}

TComputeL0L1Thread::TComputeL0L1Thread(TMLTree* Tree_) : TComputeL0L1ChildThread(this, Tree_, 0) {
  NoOfThreads = Tree_->NoOfThreads < 1 ? 1 : Tree_->NoOfThreads;
}

TComputeL0L1Thread::~TComputeL0L1Thread() {
  Terminate();
  WaitFor();
}

int32_t TComputeL0L1Thread::NumberOfParts(int32_t NoOfRates, int32_t Count, bool L0, int32_t Threads) {
  const int64_t work = static_cast<int64_t>(NoOfRates) * Count;
  const int64_t per = L0 ? 5 : 10;
  int64_t k = (work + per - 1) / per;
  if (k > Threads) k = Threads;
  return k < 1 ? 1 : static_cast<int32_t>(k);
}

void TComputeL0L1Thread::PartRange(int32_t Count, int32_t Parts, int32_t p, int32_t& First, int32_t& Last) {
  First = static_cast<int32_t>(static_cast<int64_t>(p) * Count / Parts) + 1;
  Last = static_cast<int32_t>(static_cast<int64_t>(p + 1) * Count / Parts);
}

bool TComputeL0L1Thread::Compute(TMLTreeNode* Node, bool L0) {
  Mode = L0;
  Task.store(Node);
  Signal(Wake);
  WaitUntil(Done, [this] { return Task.load() == nullptr; });
  Mode = false;
  return Result;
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

void TComputeL0L1Thread::Execute() {
  Workers.assign(static_cast<size_t>(NoOfThreads), nullptr);
  Workers[0] = this;
  try {
    for (int32_t i = 1; i < NoOfThreads; ++i) {
      FOwnedWorkers.push_back(std::make_unique<TComputeL0L1ChildThread>(this, Tree, i));
      Workers[static_cast<size_t>(i)] = FOwnedWorkers.back().get();
      FOwnedWorkers.back()->Start();
    }
  } catch (const std::exception&) {
    // The pool works with the workers it could start.
    NoOfThreads = static_cast<int32_t>(FOwnedWorkers.size()) + 1;
    Workers.resize(static_cast<size_t>(NoOfThreads));
  }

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
