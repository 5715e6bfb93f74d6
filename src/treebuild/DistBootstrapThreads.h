#pragma once
// Bootstrap tests of UPGMA, neighbour-joining and minimum-evolution trees: replicate site weights drawn
// from a stream of their own (master seed and replicate number), replicate distances and trees on
// several workers that each own their matrix, estimator copy, tree and computer, and split counts that
// give the full-data tree its support values.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "core/KestConsts.h"
#include "treebuild/TreeSearchThread.h"

namespace kest {

class TPartitionList;
class TSeqDistBase;
class TBootstrapCustomTreeThread;

// The distances of one replicate: site weights in, the lower triangle of a matrix out.
class TReplicateDistances {
 public:
  virtual ~TReplicateDistances() = default;
  virtual int32_t NoOfSites() const = 0;
  // An independent copy for another worker.
  virtual std::unique_ptr<TReplicateDistances> Clone() const = 0;
  // False when the distances cannot be computed (the replicate is then left out).
  virtual bool Compute(const TArrayOfInteger& siteFreqs, PDistanceMatrix D) = 0;
};

// Replicate distances by a copy of a sequence distance estimator (the composite-likelihood routine when
// asked for); the estimator given stays untouched.
class TSeqDistReplicateDistances : public TReplicateDistances {
 public:
  TSeqDistReplicateDistances(const TSeqDistBase& estimator, bool compositeLikelihood);
  int32_t NoOfSites() const override;
  std::unique_ptr<TReplicateDistances> Clone() const override;
  bool Compute(const TArrayOfInteger& siteFreqs, PDistanceMatrix D) override;

 private:
  std::unique_ptr<TSeqDistBase> FEstimator;
  bool FMCL;
};

// The seed of a replicate's resampling stream.
uint64_t ReplicateSeed(uint64_t masterSeed, int32_t replicate);

// One worker: takes replicate numbers from its owner until none is left.
class TBootstrapCustomTreeChildThread : public TCustomTreeSearchThread {
 public:
  TBootstrapCustomTreeChildThread(TBootstrapCustomTreeThread* owner, int32_t workerIndex, int32_t noOfOTUs,
                                  std::unique_ptr<TReplicateDistances> distances);
  int32_t WorkerIndex;
  TBootstrapCustomTreeThread* Owner;
  std::atomic<bool> Done{false};
  std::unique_ptr<TReplicateDistances> DistEstimator;
  int32_t CurrentReplicate = -1;
  TArrayOfInteger SiteFreqs;
  int32_t NoOfSites = 0;

  void Search() override;
  // Resamples the sites of CurrentReplicate and computes its distances into this worker's matrix.
  bool ComputeReplicateDistances();

 protected:
  // For the owner, which is no worker itself.
  explicit TBootstrapCustomTreeChildThread(TTreeData* tree, PDistanceMatrix distMat);

 private:
  std::unique_ptr<TDistMatrixGuard> FMatrix;
  std::unique_ptr<TTreeData> FTree;
  std::unique_ptr<TTreeList> FTreeList;
};

class TBootstrapCustomTreeThread : public TBootstrapCustomTreeChildThread {
 public:
  ~TBootstrapCustomTreeThread() override;

  int32_t NumThreads = 1;
  Extended MemPerThread = 0;
  int32_t NoOfReplicates = 0;
  int32_t ReplicatesHandedOut = 0;
  int32_t ReplicatesDone = 0;
  int32_t BootstrapPercent = 0;
  bool ShowBootstrapProgress = true;
  // Not owned; collects the replicate trees.
  TPartitionList* PartitionList = nullptr;
  std::function<void()> OnReplicatesDone;
  // Every replicate's resampling comes from this seed and its number (set it for a reproducible run).
  uint64_t MasterSeed;

  // The estimator whose settings the replicates use (copied; the analysis's own is never changed).
  void SetDistEstimator(const TSeqDistBase& estimator, bool compositeLikelihood);
  void SetReplicateDistances(std::unique_ptr<TReplicateDistances> distances);
  void SetNumThreads(int32_t count);
  virtual Extended MemoryPerThread() const;

  // Owner side of the workers.
  int32_t GetNextReplicate();
  void AddReplicateTree(const TTreeData& tree);
  void SetBootstrapProgress(int32_t percent, int32_t done);
  // The "Bootstrap Rep #" status: "12/500 [00:01:23 remaining]", without the bracket while no time is
  // estimated yet.
  static std::string BootstrapStatusRow(int32_t done, int32_t replicates, const std::string& timeRemaining);
  bool AllChildrenDone() const;
  void SummarizeReplicates();
  int32_t CompletedReplicates() const override { return FDoneCount.load(); }

  // The computer a worker builds its replicate trees with.
  virtual std::unique_ptr<TTreeComputer> MakeComputer(TTreeData* tree, TTreeList* list,
                                                      PDistanceMatrix D) const = 0;
  virtual bool NeedsTreeList() const { return false; }

 protected:
  TBootstrapCustomTreeThread(TTreeData* tree, int32_t memoryShare, PDistanceMatrix distMat);
  void Search() override;
  // Runs the replicates on NumThreads workers and waits for all of them.
  void RunReplicates();
  std::unique_ptr<TReplicateDistances> FSource;
  std::unique_ptr<TTreeData> FullDataTree;

 private:
  std::mutex FLock;
  std::mutex FProgressLock;
  std::atomic<int32_t> FDoneCount{0};
  std::vector<std::unique_ptr<TBootstrapCustomTreeChildThread>> FWorkers;
};

// The one-pass joining methods, which differ only in their computer and name.
class TBootstrapJoinThread : public TBootstrapCustomTreeThread {
 public:
  using TMakeJoin = std::unique_ptr<TTreeComputer> (*)(TTreeData* tree, PDistanceMatrix D);
  std::string GetThreadName() const override { return FMethod + " Bootstrap"; }
  std::unique_ptr<TTreeComputer> MakeComputer(TTreeData* tree, TTreeList* list,
                                              PDistanceMatrix D) const override;

 protected:
  TBootstrapJoinThread(TTreeData* tree, PDistanceMatrix distMat, std::string method, TMakeJoin make);

 private:
  std::string FMethod;
  TMakeJoin FMake;
};

class TBootstrapUPGMAThread : public TBootstrapJoinThread {
 public:
  TBootstrapUPGMAThread(TTreeData* tree, PDistanceMatrix distMat);
};

class TBootstrapNJThread : public TBootstrapJoinThread {
 public:
  TBootstrapNJThread(TTreeData* tree, PDistanceMatrix distMat);
};

class TBootstrapMEThread : public TBootstrapCustomTreeThread {
 public:
  TBootstrapMEThread(TTreeList* treeList, PDistanceMatrix distMat);
  std::unique_ptr<TTreeComputer> MakeComputer(TTreeData* tree, TTreeList* list,
                                              PDistanceMatrix D) const override;
  bool NeedsTreeList() const override { return true; }
};

// The interior-branch test: OLS lengths of one topology on the full data and on every replicate; each
// branch gets the spread over the replicates as standard error and the confidence that its length is
// positive.
class TBootstrapUserTreeDistThread : public TBootstrapMEThread {
 public:
  TBootstrapUserTreeDistThread(TTreeList* treeList, PDistanceMatrix distMat);
  // 0 the given tree, 1 a neighbour-joining tree, 2 a minimum-evolution tree.
  uint8_t TreeSource = 0;

  // Standard error and confidence probability (percent) of a branch of full-data length `length` whose
  // replicate lengths have the mean and mean square given over `count` replicates.
  static void BranchStatistics(double length, double mean, double meanOfSquares, int32_t count, double& se,
                               double& support);

 protected:
  void Search() override;
};

// Bytes of available physical memory; 0 when it cannot be read.
uint64_t AvailablePhysicalMemory();

}  // namespace kest
