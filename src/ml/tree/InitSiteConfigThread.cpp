/*
 * Computes the L1 and then the L0 configurations of a tree's internal nodes with a pool of polling
 * threads, in which the coordinator works as thread 0. A thread asks the coordinator for a node
 * whose prerequisites are flagged done, computes it and flags it, which can make its neighbours
 * ready. L1 passes climb from the leaves, the L0 pass descends from the root. Taken and the nodes'
 * Flag are shared under Lock, while Ready opens a pass and Idle tells the coordinator that a
 * worker has left it.
 */
#include "ml/tree/InitSiteConfigThread.h"

#include <algorithm>

#include "core/KestErrors.h"
#include "ml/tree/MLTree.h"

namespace kest {

TInitSiteConfigChildThread::TInitSiteConfigChildThread(TInitSiteConfigThread* Coordinator_, int32_t Mode_,
                                                       TMLTree* Tree_, int32_t Index_)
    : Index(Index_), Coordinator(Coordinator_), Tree(Tree_), Mode(Mode_) {}

TInitSiteConfigChildThread::~TInitSiteConfigChildThread() {
  Terminate();
  WaitFor();
}

void TInitSiteConfigChildThread::Start() {
  FThread = std::thread([this] { Execute(); });
}

void TInitSiteConfigChildThread::WaitFor() {
  if (FThread.joinable()) FThread.join();
}

void TInitSiteConfigChildThread::Execute() {
  while (!Terminated()) {
    if (Idle) {
      std::this_thread::yield();
      continue;
    }
    WorkLoop();
  }
}

void TInitSiteConfigChildThread::WorkLoop() {
  while (!Terminated() && !Idle) {
    TMLTreeNode* v = Coordinator->GetNextNode();
    if (v) {
      try {
        if (Mode == 1)
          Tree->ComputeL1Config(v, false);
        else
          Tree->ComputeL0Config(v);
        // Reached only on success: a node that threw stays unflagged, so nothing that depends on
        // it is handed out, and the other threads finish what is ready and then go idle on Failed.
        Coordinator->NodeDone(v);
      } catch (const std::exception& e) {
        Message = e.what();
        Aborted = dynamic_cast<const EAbort*>(&e) != nullptr;
        Success = false;
        Coordinator->Failed = true;
        // Set last, so that a worker seen idle already has its message in place.
        Idle = true;
      }
    } else if (Coordinator->Failed || Coordinator->AllNodesDone()) {
      Idle = true;
    } else {
      std::this_thread::yield();
    }
  }
}

TInitSiteConfigThread::TInitSiteConfigThread(TMLTree* Tree_) : TInitSiteConfigChildThread(this, 1, Tree_, 0) {
  NoOfThreads = Tree_->NoOfThreads < 1 ? 1 : Tree_->NoOfThreads;
  // Half the internal nodes at most can be ready at once in a balanced tree; more workers would only poll.
  const int32_t useful = std::max(1, Tree_->NoOfSeqs / 2);
  // With 9 sequences useful is 4, so 8 threads become 4; with a single sequence the max keeps 1.
  if (NoOfThreads > useful) NoOfThreads = useful;
}

TInitSiteConfigThread::~TInitSiteConfigThread() {
  // A run on the coordinator's own thread still uses the workers, so it is joined before they are
  // stopped.
  WaitFor();
  for (auto& w : FOwnedWorkers) w->Terminate();
  FOwnedWorkers.clear();
}

TMLTreeNode* TInitSiteConfigThread::GetNextNode() {
  std::lock_guard<std::mutex> g(Lock);
  if (!Ready) return nullptr;
  const int32_t n = Tree->NoOfSeqs;
  for (int32_t i = n; i <= 2 * n - 2; ++i) {
    if (Taken[static_cast<size_t>(i)]) continue;
    TMLTreeNode* v = Tree->Node[static_cast<size_t>(i)].get();
    // With 4 sequences the leaves are 0..3 and the internal nodes 4..6: mode 1 starts at a node
    // with two leaf children, mode 0 at the root.
    const bool ready = Mode == 1 ? v->Des1->Flag && v->Des2->Flag : v == Tree->Root || v->Anc->Flag;
    if (!ready) continue;
    Taken[static_cast<size_t>(i)] = true;
    return v;
  }
  return nullptr;
}

void TInitSiteConfigThread::NodeDone(TMLTreeNode* Node) {
  std::lock_guard<std::mutex> g(Lock);
  Node->Flag = true;
}

bool TInitSiteConfigThread::AllNodesDone() {
  std::lock_guard<std::mutex> g(Lock);
  // A worker that arrives before the pass opens keeps polling instead of going idle.
  if (!Ready) return false;
  const int32_t n = Tree->NoOfSeqs;
  for (int32_t i = n; i <= 2 * n - 2; ++i)
    if (!Tree->Node[static_cast<size_t>(i)]->Flag) return false;
  return true;
}

bool TInitSiteConfigThread::AllWorkersIdle() const {
  for (int32_t i = 1; i < NoOfThreads; ++i)
    if (!Workers[static_cast<size_t>(i)]->Idle) return false;
  return true;
}

void TInitSiteConfigThread::RunPass() {
  Ready = true;
  WorkLoop();
  while (!AllWorkersIdle()) std::this_thread::yield();
  Ready = false;
}

void TInitSiteConfigThread::Execute() {
  const int32_t n = Tree->NoOfSeqs;
  Ready = false;
  {
    std::lock_guard<std::mutex> g(Lock);
    Taken.assign(static_cast<size_t>(2 * n), false);
    for (int32_t i = 0; i <= 2 * n - 2; ++i) Tree->Node[static_cast<size_t>(i)]->Flag = i < n;
  }
  Mode = 1;
  Workers.assign(static_cast<size_t>(NoOfThreads), nullptr);
  Workers[0] = this;
  try {
    for (int32_t i = 1; i < NoOfThreads; ++i) {
      FOwnedWorkers.push_back(std::make_unique<TInitSiteConfigChildThread>(this, 1, Tree, i));
      Workers[static_cast<size_t>(i)] = FOwnedWorkers.back().get();
    }
    for (auto& w : FOwnedWorkers) w->Start();
  } catch (const std::exception&) {
    // Without all its workers the pool cannot count on them going idle: it runs alone.
    for (auto& w : FOwnedWorkers) w->Terminate();
    // Ready is still false here, so the workers that did start have taken no node; clearing joins
    // them.
    FOwnedWorkers.clear();
    NoOfThreads = 1;
    Workers.resize(1);
  }
  RunPass();
  auto again = [this, n](int32_t PassMode) {
    {
      std::lock_guard<std::mutex> g(Lock);
      Taken.assign(static_cast<size_t>(2 * n), false);
      // The leaves keep their flags, from which a repeated L1 pass starts.
      for (int32_t i = n; i <= 2 * n - 2; ++i) Tree->Node[static_cast<size_t>(i)]->Flag = false;
    }
    // The mode is set before Idle is cleared, as a woken worker picks its computation by its own
    // Mode.
    for (int32_t i = 0; i < NoOfThreads; ++i) Workers[static_cast<size_t>(i)]->Mode = PassMode;
    Mode = PassMode;
    for (int32_t i = 0; i < NoOfThreads; ++i) Workers[static_cast<size_t>(i)]->Idle = false;
    RunPass();
  };
  // The numbering by block needs the site patterns, which the first L1 pass gives at the root.
  if (!Failed && Tree->StartNumberingByBlock()) again(1);
  if (!Failed) again(0);

  // The coordinator's own failure takes precedence, then that of the lowest-numbered worker.
  if (Success)
    for (int32_t i = 1; i < NoOfThreads; ++i) {
      TInitSiteConfigChildThread* w = Workers[static_cast<size_t>(i)];
      if (!w->Success) {
        Message = w->Message;
        Aborted = w->Aborted.load();
        Success = false;
        break;
      }
    }
  for (auto& w : FOwnedWorkers) w->Terminate();
  for (auto& w : FOwnedWorkers) w->WaitFor();
}

}  // namespace kest
