#pragma once
// The worker pool of a likelihood tree during an optimisation. Work is handed out as jobs that every thread
// takes from, the caller included: a single node's partial vectors as parts of its configurations, a whole
// pass (every L1 vector below a node, or every L0 vector) as one wave whose nodes become ready as the nodes
// they depend on are finished, and a job over fixed blocks of site patterns. The caller returns when the work
// is done, not when every worker has looked at it, so a worker that the scheduler has parked costs nothing
// unless it took a part. Workers wait for the next job spinning for a while before they sleep: the jobs of a
// fit follow each other closely.
#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ml/tree/PoolWait.h"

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
  TMLTree* Tree = nullptr;

  virtual void Start();
  virtual void Terminate();
  bool Terminated() const { return FTerminated.load(); }
  virtual void WaitFor();
  // First..Last of the node's L0 or L1 vectors; the L1 underflow result. A failure is recorded, never thrown.
  bool ComputeRange(TMLTreeNode* Node, bool L0, int32_t First, int32_t Last);
  void RecordFailure(const std::exception& e);

 protected:
  virtual void Execute();

 private:
  std::thread FThread;
  std::atomic<bool> FTerminated{false};
};

class TComputeL0L1Thread : public TComputeL0L1ChildThread {
 public:
  // Starts the workers (NoOfThreads - 1 of them: the caller is the first thread).
  explicit TComputeL0L1Thread(TMLTree* Tree);
  ~TComputeL0L1Thread() override;

  int32_t NoOfThreads = 1;
  // Slot 0 is the caller's: it records the failures of the caller's parts of a wave.
  std::vector<TComputeL0L1ChildThread*> Workers;

  // The workers run from construction; Terminate and WaitFor end them and gather their failures here.
  void Start() override {}
  void Terminate() override;
  void WaitFor() override;

  // The caller's side: the node's L0 (or L1) vectors through the pool; the L1 underflow result.
  bool Compute(TMLTreeNode* Node, bool L0);
  // The caller's side of a wave over Nodes (internal nodes, every parent before its children): L1 vectors
  // bottom-up or L0 vectors top-down, each node's storage already allocated. Ok[i] receives the L1 underflow
  // result of Nodes[i]. A part of a node waits only for the parts of the nodes it reads that hold the
  // configurations it refers to: configurations are numbered by their first site, so a node's first
  // configurations refer only to the first ones of its children (L1) or of its parent (L0), and a chain of
  // large nodes is computed as a pipeline rather than a node at a time.
  void ComputeWave(const std::vector<TMLTreeNode*>& Nodes, bool L0, std::vector<uint8_t>& Ok);
  // The caller's side of a job over blocks 0..Count-1: each block runs once, on the caller or a worker. The
  // caller returns when every block is done, without waiting for workers that came too late to take one. A
  // worker's failure is recorded (later blocks still run); the caller's own is rethrown when all are done.
  void RunBlocks(int32_t Count, const std::function<void(int32_t)>& Job);
  // The generations of the latest job over blocks and of the latest wave (a worker that has not seen one
  // looks for its work).
  uint32_t BlockGeneration() const { return FBlockGen.load(std::memory_order_acquire); }
  uint32_t WaveGeneration() const { return FWaveGen.load(); }
  // Signalled whenever a job is handed out or termination requested.
  std::atomic<uint32_t>& WorkEpoch() { return FWork; }
  // The run of blocks 0..Count-1 that thread Thread takes first: Begin..End-1.
  static int32_t RunBegin(int32_t Count, int32_t Threads, int32_t Thread);
  // Raises a recorded failure of any worker: EAbort for a cancel, EKestError with the message otherwise.
  void RaiseFailure() const;
  // Some thread recorded a failure (asked after every job: one flag, not a look at every worker).
  bool Failed() const;
  void NoteFailure() { FAnyFailure.store(true, std::memory_order_release); }

  // Category-configurations per part: a part must outweigh the cost of handing it to another thread.
  static constexpr int64_t kL1Grain = 512;
  static constexpr int64_t kL0Grain = 256;
  // Within a wave, parts are queued rather than handed over, and may be larger. Counted in configurations of
  // four states, one of S states counting S / 4 of them: its arithmetic grows with S^2, but so does what each
  // part makes for itself first (transposed matrices, the products of a leaf's codes), and S / 4 balanced the
  // two best.
  static constexpr int64_t kWaveGrain = 2048;
  // The ranges of one task: k parts of count configurations, as even as possible; part p is
  // First[p]..Last[p] (empty when First > Last).
  static int32_t NumberOfParts(int32_t NoOfRates, int32_t Count, bool L0, int32_t NoOfThreads);
  static void PartRange(int32_t Count, int32_t Parts, int32_t p, int32_t& First, int32_t& Last);

  // Worker side of the wave of generation Gen: takes ready parts until it is complete or replaced.
  void WorkOnWave(TComputeL0L1ChildThread& Worker, uint32_t Gen);
  // Takes and runs blocks of the job of generation Gen while it has any left.
  void WorkOnBlocks(TComputeL0L1ChildThread& Worker, uint32_t Gen);

 protected:
  void Execute() override {}

 private:
  struct TPart {
    int32_t Node;  // position in FWaveNodes
    int32_t Part;
    int32_t First, Last;
  };
  // Queues, in order, the parts of node i whose prerequisites are done (under FWaveLock).
  void QueueReadyParts(int32_t i);
  void SignalWorkers();
  // Takes and runs, through RunBlock, the blocks left in thread Thread's run of the job of generation Gen.
  template <class TRunBlock>
  void TakeRun(int32_t Thread, uint32_t Gen, int32_t Count, TRunBlock RunBlock);

  std::vector<std::unique_ptr<TComputeL0L1ChildThread>> FOwnedWorkers;
  // The caller's wave; read by a worker only under FWaveLock with the wave's generation current.
  const std::vector<TMLTreeNode*>* FWaveNodes = nullptr;
  std::vector<uint8_t>* FWaveOk = nullptr;
  bool FWaveL0 = false;
  pool::TSpinLock FWaveLock;
  std::deque<TPart> FReady;
  // How a wave over some nodes is split and what waits for what; kept while the nodes, their links and their
  // configurations stay (the whole tree's waves of a fit repeat one layout hundreds of times).
  struct TWaveLayout {
    std::vector<const TMLTreeNode*> Nodes, Links;
    std::vector<int32_t> Counts;
    bool L0 = false;
    uint32_t Epoch = 0;
    // Per node: its parts (they start at PartBase in the per-part arrays); the nodes it reads (its children
    // in the wave for L1, its parent for L0) and those that read it.
    std::vector<int32_t> Parts, PartBase;
    std::vector<std::array<int32_t, 2>> Reads, Dependents;
    // Per part: the number of parts of each node it reads that must be done before it can run.
    std::vector<std::array<int32_t, 2>> Need;
    bool Fits(const std::vector<TMLTreeNode*>& Nodes, bool L0, uint32_t Epoch) const;
    void Build(const std::vector<TMLTreeNode*>& Nodes, bool L0, uint32_t Epoch, size_t TreeNodes);
  };
  TWaveLayout FLayouts[2];
  const TWaveLayout* FLayout = nullptr;
  // Per node of the wave: parts not yet done, queued (a prefix) and done from the first on; per part: done.
  std::vector<int32_t> FPartsLeft, FQueued, FPrefix;
  std::vector<uint8_t> FPartDone;
  std::atomic<uint32_t> FWaveGen{0};
  std::atomic<int32_t> FNodesLeft{0};
  std::atomic<int32_t> FReadyCount{0};
  // Signalled when a wave's part or a job's last block is done.
  std::atomic<uint32_t> FWaveEpoch{0};
  std::atomic<uint32_t> FWork{0};
  // Jobs over blocks: the blocks are shared out in one run per thread, which its owner takes front to back
  // and the others take over once their own run is done, so that a thread meets the same patterns (and their
  // data in its cache) from job to job while a late one holds nobody up. A run's cursor holds the job's
  // generation (high half) and the run's next block (low half); a block is taken by advancing it, which
  // fails once a newer job has replaced it. Two slots, by the parity of the generation, so that a worker that
  // read its job late never runs another one's blocks.
  struct alignas(64) TRun {
    std::atomic<uint64_t> Cursor{0};
  };
  struct TBlockSlot {
    std::atomic<const std::function<void(int32_t)>*> Job{nullptr};
    std::atomic<int32_t> Count{0};
    alignas(64) std::atomic<int32_t> Done{0};
  };
  std::atomic<uint32_t> FBlockGen{0};
  std::atomic<bool> FAnyFailure{false};
  std::unique_ptr<TRun[]> FRuns;
  TBlockSlot FSlot[2];
};

}  // namespace kest
