#pragma once
// The worker pool of a likelihood tree during an optimisation: one node's partial vectors at a time, its
// configurations split over the workers in disjoint ranges. The coordinator is worker 0; it takes each node
// from the caller, hands out the ranges, computes its own and releases the caller when all are done.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace kest {

class TMLTree;
class TMLTreeNode;
class TComputeL0L1Thread;

class TComputeL0L1ChildThread {
 public:
  TComputeL0L1ChildThread(TComputeL0L1Thread* Coordinator, TMLTree* Tree, int32_t Index);
  virtual ~TComputeL0L1ChildThread();
  TComputeL0L1ChildThread(const TComputeL0L1ChildThread&) = delete;
  TComputeL0L1ChildThread& operator=(const TComputeL0L1ChildThread&) = delete;

  std::string Message;
  std::atomic<bool> Cancelled{false};
  std::atomic<bool> Success{true};
  int32_t Index = 0;
  TComputeL0L1Thread* Coordinator = nullptr;
  // true: L0, false: L1.
  std::atomic<bool> Mode{false};
  TMLTree* Tree = nullptr;
  // The node to compute; null when idle. Set last by whoever hands out the work, cleared by the worker.
  std::atomic<TMLTreeNode*> Task{nullptr};
  std::atomic<bool> Result{true};
  int32_t FirstConfig = 0;
  int32_t LastConfig = 0;
  // Signalled whenever Task is set or termination requested.
  std::atomic<uint32_t> Wake{0};

  void Start();
  void Terminate();
  bool Terminated() const { return FTerminated.load(); }
  void WaitFor();

 protected:
  virtual void Execute();
  // FirstConfig..LastConfig of the node in the current mode; a failure is recorded, never thrown.
  void RunRange(TMLTreeNode* Node);

 private:
  std::thread FThread;
  std::atomic<bool> FTerminated{false};
};

class TComputeL0L1Thread : public TComputeL0L1ChildThread {
 public:
  explicit TComputeL0L1Thread(TMLTree* Tree);
  ~TComputeL0L1Thread() override;

  int32_t NoOfThreads = 1;
  // Slot 0 is the coordinator itself.
  std::vector<TComputeL0L1ChildThread*> Workers;
  // Signalled when the caller's task is done.
  std::atomic<uint32_t> Done{0};

  // The caller's side: the node's L0 (or L1) vectors through the pool; the L1 underflow result.
  bool Compute(TMLTreeNode* Node, bool L0);
  // Raises a recorded failure of any worker: EAbort for a cancel, EKestError with the message otherwise.
  void RaiseFailure() const;
  bool Failed() const;

  // The ranges of one task: k parts of count configurations, as even as possible; part p is
  // First[p]..Last[p] (empty when First > Last).
  static int32_t NumberOfParts(int32_t NoOfRates, int32_t Count, bool L0, int32_t NoOfThreads);
  static void PartRange(int32_t Count, int32_t Parts, int32_t p, int32_t& First, int32_t& Last);

 protected:
  void Execute() override;

 private:
  std::vector<std::unique_ptr<TComputeL0L1ChildThread>> FOwnedWorkers;
};

}  // namespace kest
