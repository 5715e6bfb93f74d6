#pragma once
// The threads that build the site configurations of every internal node of a likelihood tree: a bottom-up
// pass (L1, a node once both children are done) and a top-down pass (L0, a node once its parent is done),
// each node handed to exactly one worker. The coordinator is itself worker 0.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kest {

class TMLTree;
class TMLTreeNode;
class TInitSiteConfigThread;

class TInitSiteConfigChildThread {
 public:
  TInitSiteConfigChildThread(TInitSiteConfigThread* Coordinator, int32_t Mode, TMLTree* Tree, int32_t Index);
  virtual ~TInitSiteConfigChildThread();
  TInitSiteConfigChildThread(const TInitSiteConfigChildThread&) = delete;
  TInitSiteConfigChildThread& operator=(const TInitSiteConfigChildThread&) = delete;

  std::string Message;
  std::atomic<bool> Success{true};
  // The failure was a cancel.
  std::atomic<bool> Aborted{false};
  int32_t Index = 0;
  TInitSiteConfigThread* Coordinator = nullptr;
  TMLTree* Tree = nullptr;
  // 1: L1 pass, 0: L0 pass.
  std::atomic<int32_t> Mode{1};
  std::atomic<bool> Idle{false};

  void Start();
  void Terminate() { FTerminated = true; }
  bool Terminated() const { return FTerminated.load(); }
  void WaitFor();

 protected:
  virtual void Execute();
  // Takes and computes nodes until the pass is done (or has failed), then reports Idle.
  void WorkLoop();

 private:
  std::thread FThread;
  std::atomic<bool> FTerminated{false};
};

class TInitSiteConfigThread : public TInitSiteConfigChildThread {
 public:
  explicit TInitSiteConfigThread(TMLTree* Tree);
  ~TInitSiteConfigThread() override;

  std::mutex Lock;
  int32_t NoOfThreads = 1;
  // Slot 0 is the coordinator itself.
  std::vector<TInitSiteConfigChildThread*> Workers;
  std::vector<bool> Taken;
  std::atomic<bool> Ready{false};
  // Some worker failed: the others leave the pass instead of waiting for its node.
  std::atomic<bool> Failed{false};

  TMLTreeNode* GetNextNode();
  void NodeDone(TMLTreeNode* Node);
  bool AllNodesDone();
  bool AllWorkersIdle() const;

 protected:
  void Execute() override;

 private:
  void RunPass();
  std::vector<std::unique_ptr<TInitSiteConfigChildThread>> FOwnedWorkers;
};

}  // namespace kest
