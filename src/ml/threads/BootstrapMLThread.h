#pragma once
// The nonparametric bootstrap of the maximum-likelihood tree: the tree of the original data (searched, or the
// user tree fitted), then one tree search per replicate of site weights, and the support of every branch of
// the original tree with its standard deviation. Adaptively it adds replicates until resampling the replicate
// trees shows every support stable within the threshold, or 501 replicates ran.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/KestConsts.h"
#include "ml/threads/MLTreeThread.h"

namespace kest {

class TPartitionList;
class TTreeData;

class TBootstrapMLThread : public TMLTreeThread {
 public:
  static constexpr int32_t kAdaptiveStartReps = 25;
  static constexpr int32_t kMaxAdaptiveIndex = 500;
  static constexpr int32_t kResamples = 100;

  explicit TBootstrapMLThread(TMLTreeAnalyzer* Analyzer = nullptr);
  ~TBootstrapMLThread() override;

  std::string GetThreadName() const override { return "ML Bootstrap"; }
  bool Initialize() override;
  void Search() override;
  bool CheckCancel(int32_t Progress, const std::string& Status);
  // Taxa x sites of the progress window's analysis; 0 without one.
  int32_t GetDataSize() const;
  int32_t CompletedReplicates() const override { return FCompleted.load(); }
  // A stop keeps the supports of the completed replicates unless the user declined them when asked.
  void SetUseCompletedReplicates(bool use) override { FKeepCompleted = use; }
  bool KeepsCompletedReplicates() const { return FKeepCompleted.load(); }

  // Replicate k's weights of sites 1..NoOfSites (entry 0 stays 0), drawn from a stream of its own made from
  // Seed and k: the same seed gives the same replicates whatever else runs.
  static void DrawWeights(uint64_t Seed, int32_t Replicate, int32_t NoOfSites, std::vector<int32_t>& Table);
  // The seed of replicate k's own random start trees, from a stream of its own as well.
  static uint32_t ReplicateSeed(uint64_t Seed, int32_t Replicate);
  // The standard deviations of the supports (percent) of the original tree's branches by resampling the
  // replicate trees; true when none exceeds Threshold by more than 1e-12. StableCount: the stable ones.
  bool IsStable(Extended Threshold, int32_t& StableCount);

  bool Adaptive = false;
  int32_t NoOfBootReps = 0;
  int32_t CurrentReplicate = 0;
  // Borrowed: receives the topology of every replicate tree.
  TPartitionList* PartitionList = nullptr;
  std::vector<std::unique_ptr<TTreeData>> ReplicateTrees;
  // Internal nodes n .. 2n-3 of the original tree.
  std::vector<Extended> BclStdDevs;
  std::vector<int32_t> BootTable;
  // The run's seed: a launcher may set it; otherwise the clock's value when the thread was made.
  uint64_t Seed = 0;
  // Replicates of the first batch searched at once, each on its share of the threads; 0 lets the thread
  // count and the memory decide, 1 searches them one after another on all threads.
  int32_t ReplicatesAtOnce = 0;

 protected:
  // A stop reaches the running replicate's search through its analyzer.
  void TerminatedSet() override;

 private:
  // One replicate's search; false when it was stopped.
  bool RunReplicate(int32_t k);
  // Replicate k searched on Threads threads with weights in Table; null when it was stopped.
  std::unique_ptr<TTreeData> SearchReplicate(int32_t k, int32_t Threads, std::vector<int32_t>& Table);
  // The first batch, Width replicates at a time; replicate trees join in replicate order.
  void RunSideBySide(int32_t Planned, int32_t Width);
  int32_t SideBySideWidth(int32_t Planned) const;
  // The planned replicates, Width at a time, then the adaptive ones one at a time.
  void RunReplicates(int32_t Planned, int32_t Width);
  void AddReplicateTree(const TTreeData& Tree);
  Extended Threshold() const;

  std::unique_ptr<TTreeData> FOrigTree;
  // For every replicate tree, which branches n .. 2n-3 of the original tree it contains.
  std::vector<std::vector<uint8_t>> FHasBranch;
  std::atomic<int32_t> FCompleted{0};
  std::atomic<bool> FKeepCompleted{true};
  std::mutex FReplicateLock;
  // The analyzers of the replicates being searched.
  std::vector<TMLTreeAnalyzer*> FRunning;
  std::mutex FProgressLock;
};

}  // namespace kest
