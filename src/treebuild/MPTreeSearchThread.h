#pragma once
// Worker threads of the maximum-parsimony search: one search on the analysis' data, and its bootstrap,
// whose replicates are shared among workers that each own an engine over the same coded rows.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/RandomNumbers.h"
#include "treebuild/MPTree.h"
#include "treebuild/TreeSearchThread.h"

namespace kest {

class TPartitionList;
class TTreeList;
class TBootstrapMPTreeSearchThread;

class TMPTreeSearchThread : public TTreeSearchThread {
 public:
  // rows: the coded rows of the analysis' data subset; 8 bits per state for nucleotides, 32 for amino
  // acids. The tree list stays the caller's.
  TMPTreeSearchThread(TTreeList* treeList, const TParsimRows& rows, int32_t noOfSites, int32_t bitsPerState);
  ~TMPTreeSearchThread() override;

  std::unique_ptr<TMPTree> MPTree;
  TTreeList* TreeList;
  std::string SearchStatus;
  bool ComputeSiteCoverage = true;
  std::string ExceptionName = "none";
  std::string ExceptionMessage = "none";

  std::string GetThreadName() const override { return "MP Tree Search"; }
  void SetMaxNoOfTrees(int32_t value);
  void SetNoOfInitialTrees(int32_t value);
  void SetSearchLevel(int32_t value);
  void SetUseTBR(bool value);
  int32_t GetNoOfTreesSearched() const;
  int32_t GetNoOfTrees() const;
  int32_t GetTreeLength() const;
  int32_t GetNoOfInfoSites() const;
  int32_t GetNoOfSites() const;

  // The engine's progress callback: keeps the status, reports the percent, answers the stop request.
  virtual bool CheckCancel(int32_t progress, const std::string& status);
  void Search() override;
  void DoOnProgress() override;

 protected:
  void Execute() override;
  // The site coverage of the analysis' first result tree.
  virtual void ComputeResultSiteCoverage();
};

// One bootstrap worker: takes replicate numbers from the bootstrap thread until none is left.
class TMPTreeSearchChildThread : public TMPTreeSearchThread {
 public:
  TMPTreeSearchChildThread(TTreeList* treeList, const TParsimRows& rows, int32_t noOfSites,
                           int32_t bitsPerState);

  int32_t ChildIndex = 0;
  TBootstrapMPTreeSearchThread* Parent = nullptr;
  std::atomic<bool> Done{false};

  bool CheckCancel(int32_t progress, const std::string& status) override;
  // The replicate loop.
  void Search() override;
  // Bootstrap weights of the informative sites from the replicate's own stream; returns their total.
  int64_t Resample(TRandomEngine& engine);

 protected:
  void Execute() override;
};

class TBootstrapMPTreeSearchThread : public TMPTreeSearchChildThread {
 public:
  TBootstrapMPTreeSearchThread(TTreeList* treeList, const TParsimRows& rows, int32_t noOfSites,
                               int32_t bitsPerState, int32_t noOfThreads, int32_t memoryPercent);
  ~TBootstrapMPTreeSearchThread() override;

  // Not owned; receives the replicate trees' splits.
  TPartitionList* BootPartitions = nullptr;
  TParsimRows Rows;
  int32_t NoOfReplicates = 0;
  int32_t ReplicateCounter = 0;
  bool UseCompletedRepsOnly = false;
  int32_t NoOfThreads = 1;
  double MemoryPerThread = 100000.0;
  // Every replicate's resampling and addition order come from this seed and its number.
  uint64_t MasterSeed;

  std::string GetThreadName() const override { return "MP Search with Bootstrap"; }
  int32_t GetNextReplicate();
  int32_t GetReplicateCounter();
  // Replicates finished and merged so far: the count the summary and the support divide by.
  int32_t CompletedReplicates() const override { return FMerged.load(); }
  // The user's answer on stopping: keep the replicates merged so far and show their supports.
  void SetUseCompletedReplicates(bool use) override { UseCompletedRepsOnly = use; }
  void AddReplicatePartitions(const TPartitionList& partitions);
  // A replicate that drew no informative site: it counts, with no split.
  void AddEmptyReplicate();
  bool AllChildrenDone() const;
  bool CheckCancel(int32_t progress, const std::string& status) override;
  void DoOnProgress() override;
  void Search() override;

 protected:
  void Execute() override;

 private:
  void ConfigureForReplicates(TMPTree& engine) const;
  void SummarizeReplicates();
  std::mutex FLock;
  std::atomic<int32_t> FMerged{0};
  // Set while the replicates run: progress then counts replicates.
  std::atomic<bool> FReplicating{false};
  std::vector<std::unique_ptr<TMPTreeSearchChildThread>> FChildren;
  int32_t FUserInitialTrees = 1;
  int32_t FUserMaxTrees = 1;
  int32_t FUserFinalRoundLevel = 0;
  bool FUserRandomAddition = false;
};

}  // namespace kest
