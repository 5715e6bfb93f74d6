#pragma once
// The exact and close-neighbour family of parsimony searches: branch-and-bound, close-neighbour
// interchange, Min-Mini and random addition, and their bootstraps. Every thread owns a linked node
// structure whose Fitch sets are bit planes scored by the shared parsimony kernels.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "analysis/DataSubsetOptions.h"
#include "core/RandomNumbers.h"
#include "treebuild/TreeSearchThread.h"

namespace kest {

class TPartitionList;
class TTreeData;
class TTreeList;
struct TParsimKernels;

struct TParsimNode {
  int32_t Index = 0;
  TParsimNode* Anc = nullptr;
  TParsimNode* Sib = nullptr;
  TParsimNode* Des1 = nullptr;
  TParsimNode* Des2 = nullptr;
  // Bit planes of the node's Fitch sets (at a leaf its observed states).
  uint64_t* States = nullptr;
  // Length of the subtree; -1 while not current.
  int32_t Steps = -1;
};

// Weights of the count informative sites in a replicate that draws sites sites with replacement: a draw
// below count falls on an informative site, any other on a site that changes no tree.
void ResampleSiteWeights(std::vector<int32_t>& weights, int32_t count, int32_t sites, TRandomEngine& engine);
void MarkDirtyToRoot(TParsimNode* x);
// Spare internal node x joins subtree q and the subtree at r, in r's place.
void InsertNode(TParsimNode* x, TParsimNode* q, TParsimNode* r);
// Detaches q together with its parent node, which keeps q as a child.
void RemoveNode(TParsimNode* q);

class TParsimSearchThread : public TTreeSearchThread {
 public:
  // rows: coded rows (bytes for 8 bits per state, words otherwise); they stay the caller's, as does a
  // given tree list.
  TParsimSearchThread(TTreeList* treeList, const TParsimRows* seqs, int32_t noOfSites, int32_t bitsPerState);
  ~TParsimSearchThread() override;

  bool DoSiteCoverage = true;
  std::string ExceptionName = "none";
  std::string ExceptionMessage = "none";
  TTreeList* TreeList = nullptr;
  std::vector<TParsimNode*> Nodes;
  std::vector<int32_t> LowerBounds;
  // One weight per informative site; empty means weight 1 everywhere.
  std::vector<int32_t> SiteWeights;
  int32_t NoOfInfoSites = 0;
  int32_t NoOfSites = 0;
  int32_t ConstSteps = 0;
  int32_t MinTreeLength = 0;
  int32_t BitsPerState = 8;
  int32_t NoOfOTUs = 0;
  int32_t MaxNoOfTrees = 0;
  uint64_t CallCount = 0;
  // Draws random addition orders; its owner seeds it.
  TRandomEngine RandomGenerator{1};

  // Finds the informative sites and fills the leaves; Execute runs it, a caller may run it earlier.
  void Prepare();
  bool Prepared() const { return FPrepared; }
  // Re-packs the leaves' planes after SiteWeights changed.
  void ApplySiteWeights();

  virtual int32_t ComputeTreeLength();
  virtual int32_t GetNoOfTrees();
  int32_t GetReportedTreeLength() const;
  void DoOnProgress() override;

  void MakeThreeTaxonTree();
  void ChooseFirstThree();
  void ComputeLowerBounds();
  int32_t BuildStepwiseTree();
  void SetNewBestTree();
  void AddEqualTree();
  std::unique_ptr<TTreeData> CurrentTree() const;
  void LoadTree(const TTreeData& tree);
  // The branches of the partial tree of p placed taxa, in the order every search tries them.
  void PartialTreeBranches(int32_t p, std::vector<TParsimNode*>& out) const;
  TParsimNode* Root() const { return Nodes[static_cast<size_t>(2 * NoOfOTUs - 2)]; }
  // true when the thread, or the bootstrap it works for, was asked to stop.
  virtual bool StopRequested() const { return Terminated(); }

 protected:
  void Execute() override;
  // The stage of BuildStepwiseTree that Min-Mini needs: called with each stage minimum.
  virtual void OnStageMinimum(int32_t /*position*/, int32_t /*length*/) {}
  // Chooses the next taxon of a stepwise order: the smallest (Min-Mini) or largest (max-mini) m1.
  int32_t StepwiseAddition(bool largest, bool recordStages);
  // The first of the branches on which leaf, joined through spare node x, gives the shortest tree.
  TParsimNode* ShortestPlacement(TParsimNode* x, TParsimNode* leaf,
                                 const std::vector<TParsimNode*>& branches);
  int32_t ComputeSubtreeSteps(TParsimNode* node);
  // The exhaustive stage: taxon d goes on every branch of the partial tree in turn; a full tree is kept
  // against the best length, a partial one grows on while GrowFurther(d, its length) holds.
  void BoundedAddition(int32_t d);
  virtual bool GrowFurther(int32_t /*d*/, int32_t /*length*/) const { return false; }
  // Called with the length of a full tree shorter than the best, before it becomes the best.
  virtual void OnShorterTree(int32_t /*length*/) {}
  // The percentage BoundedAddition reports every 10,000 calls.
  virtual int32_t RunningPercent() const { return ProgressPercent; }
  std::vector<uint64_t> FPlanesPool;
  int32_t FDepth5Counter = 0;

 private:
  const TParsimRows* FSeqs;
  std::vector<std::unique_ptr<TParsimNode>> FNodeStore;
  // Codes of each taxon at the informative sites (taxon order).
  std::vector<std::vector<uint32_t>> FLeafCodes;
  const TParsimKernels* FKernels = nullptr;
  int32_t FPlanes = 4;
  int32_t FWords = 1;
  size_t FStride = 0;
  std::vector<int32_t> FWordWeights;
  bool FPrepared = false;
  template <class TStep>
  bool Guarded(TStep&& step);
  bool FOwnsTreeList = false;
};

class TBranchBoundSearchThread : public TParsimSearchThread {
 public:
  TBranchBoundSearchThread(TTreeList* treeList, const TParsimRows* seqs, int32_t noOfSites,
                           int32_t bitsPerState);
  std::string GetThreadName() const override { return "Branch-and-Bound Search"; }
  void Search() override;
  void OrderTaxaMaxMini();

 protected:
  bool GrowFurther(int32_t d, int32_t length) const override {
    return MinTreeLength - LowerBounds[static_cast<size_t>(d)] >= length;
  }
  int32_t RunningPercent() const override { return FDepth5Counter * 100 / 105; }
};

class TCNISearchThread : public TParsimSearchThread {
 public:
  TCNISearchThread(TTreeList* treeList, const TParsimRows* seqs, int32_t noOfSites, int32_t bitsPerState,
                   int32_t searchLevel);
  ~TCNISearchThread() override;
  std::unique_ptr<TTreeList> InitialTrees;
  std::unique_ptr<TPartitionList> Partitions;
  int32_t MaxTopologicalDistance = 0;

  std::string GetThreadName() const override { return "CNI Search"; }
  // Improves every tree TreeList holds and leaves the distinct best topologies there.
  void Search() override;
  bool TryLevel1(TParsimNode* p);
  bool TryLevel2(TParsimNode* p);
  bool TryLevel3(TParsimNode* p);

 protected:
  // Scores the arrangement now in place; true when it beat the best length.
  bool Evaluate();
};

class TMiniMini_CNISearchThread : public TCNISearchThread {
 public:
  TMiniMini_CNISearchThread(TTreeList* treeList, const TParsimRows* seqs, int32_t noOfSites,
                            int32_t bitsPerState, int32_t searchLevel, int32_t searchFactor);
  int32_t SearchFactor = 0;
  std::vector<int32_t> DepthBounds;

  std::string GetThreadName() const override { return "Min-Mini Search"; }
  void Search() override;
  int32_t GetNoOfTrees() override;

 protected:
  void OnStageMinimum(int32_t position, int32_t length) override;
  void UpdateDepthBounds();
  bool GrowFurther(int32_t d, int32_t length) const override {
    return length <= DepthBounds[static_cast<size_t>(d)];
  }
  void OnShorterTree(int32_t length) override;
};

class TRBA_CNISearchThread : public TCNISearchThread {
 public:
  TRBA_CNISearchThread(TTreeList* treeList, const TParsimRows* seqs, int32_t noOfSites, int32_t bitsPerState,
                       int32_t searchLevel, int32_t noOfRBAReps);
  int32_t CurrentRep = 0;
  int32_t NoOfRBAReps = 0;

  std::string GetThreadName() const override { return "Random Addition Search"; }
  void Search() override;
  int32_t GetNoOfTrees() override;
  int32_t BuildRandomAdditionTree();
};

// What the bootstraps share: the replicate counter, the merge into the bootstrap splits, and the support
// written onto the result trees.
class TParsimBootstrapState {
 public:
  int32_t NoOfBootReps = 0;
  // Not owned: the analysis' bootstrap splits.
  TPartitionList* BootPartitions = nullptr;
  // Replicate r resamples (and draws its addition orders) from a stream seeded by this and r.
  uint64_t MasterSeed = 0;
  // The user's answer to a stop: the replicates finished so far make the result.
  bool UseCompletedReps = false;

  int32_t GetNextReplicate(bool stop);
  // A replicate's trees share one unit of frequency; the replicate then counts as finished.
  void AddReplicateTrees(TTreeList& trees);
  int32_t ReplicatesFinished() const { return FFinished.load(); }
  int32_t ReplicateCounter() const { return FCounter; }
  void Reset();
  // Split frequencies over the finished replicates onto the result trees.
  void WriteSupport(TTreeList& results);

 private:
  std::mutex FLock;
  int32_t FCounter = 0;
  std::atomic<int32_t> FFinished{0};
};

// A worker of a threaded bootstrap: it searches replicates with TSearch while the shared counter hands them
// out. The bootstrap thread is one too, and first searches the real data.
template <class TSearch>
class TParsimBootstrapWorker : public TSearch {
 public:
  template <class... TArgs>
  explicit TParsimBootstrapWorker(TArgs... args) : TSearch(args...) {
    this->DoSiteCoverage = false;
    this->ShowProgress = false;
    this->SetSkipRunStatistics(true);
  }
  int32_t ThreadIndex = 0;
  TParsimBootstrapState* Boot = nullptr;
  TKESTThread* ParentThread = nullptr;
  std::atomic<bool> Done{false};
  virtual void SearchOneReplicate() { TSearch::Search(); }
  // The replicate loop.
  void Search() override;
  bool StopRequested() const override {
    return this->Terminated() || (ParentThread && ParentThread->Terminated());
  }

 protected:
  void Execute() override;
};

// A bootstrap whose replicates run on this thread and on workers of the same search.
template <class TWorker>
class TParsimThreadedBootstrap : public TWorker {
 public:
  using TWorker::TWorker;
  ~TParsimThreadedBootstrap() override;
  std::vector<std::unique_ptr<TWorker>> ChildThreads;
  int32_t NoOfThreads = 1;
  int64_t MemPerThread = 100000;
  TParsimBootstrapState State;

  int32_t CompletedReplicates() const override { return State.ReplicatesFinished(); }
  void SetUseCompletedReplicates(bool use) override { State.UseCompletedReps = use; }
  void Search() override;

 protected:
  // Called by the constructors of the bootstraps: progress, statistics and site coverage on, a fresh seed,
  // and as many workers as memory allows.
  void InitBootstrap(int32_t noOfBootReps, int32_t memoryPercent);
  std::function<std::unique_ptr<TWorker>()> FMakeWorker;
};

class TBranchBoundChildSearchThread : public TParsimBootstrapWorker<TBranchBoundSearchThread> {
 public:
  using TParsimBootstrapWorker::TParsimBootstrapWorker;
};

class TBootstrapBranchBoundSearchThread : public TParsimThreadedBootstrap<TBranchBoundChildSearchThread> {
 public:
  TBootstrapBranchBoundSearchThread(TTreeList* treeList, const TParsimRows* seqs, int32_t noOfSites,
                                    int32_t bitsPerState, int32_t noOfBootReps, int32_t memoryPercent);
  std::string GetThreadName() const override { return "Branch-and-Bound Search with Bootstrap"; }
  void DoOnProgress() override;
};

class TBootstrapMiniMini_CNIChildSearchThread : public TParsimBootstrapWorker<TMiniMini_CNISearchThread> {
 public:
  using TParsimBootstrapWorker::TParsimBootstrapWorker;
};

class TBootstrapMiniMini_CNISearchThread
    : public TParsimThreadedBootstrap<TBootstrapMiniMini_CNIChildSearchThread> {
 public:
  TBootstrapMiniMini_CNISearchThread(TTreeList* treeList, const TParsimRows* seqs, int32_t noOfSites,
                                     int32_t bitsPerState, int32_t searchLevel, int32_t searchFactor,
                                     int32_t noOfBootReps, int32_t memoryPercent);
  std::string GetThreadName() const override { return "Min-Mini Search with Bootstrap"; }
};

extern template class TParsimBootstrapWorker<TBranchBoundSearchThread>;
extern template class TParsimBootstrapWorker<TMiniMini_CNISearchThread>;
extern template class TParsimThreadedBootstrap<TBranchBoundChildSearchThread>;
extern template class TParsimThreadedBootstrap<TBootstrapMiniMini_CNIChildSearchThread>;

class TBootstrapRBA_CNISearchThread : public TRBA_CNISearchThread {
 public:
  TBootstrapRBA_CNISearchThread(TTreeList* treeList, const TParsimRows* seqs, int32_t noOfSites,
                                int32_t bitsPerState, int32_t searchLevel, int32_t noOfRBAReps,
                                int32_t noOfBootReps);
  TParsimBootstrapState State;

  std::string GetThreadName() const override { return "Random Addition Search with Bootstrap"; }
  int32_t CompletedReplicates() const override { return State.ReplicatesFinished(); }
  void SetUseCompletedReplicates(bool use) override { State.UseCompletedReps = use; }
  void Search() override;
  void DoOnProgress() override;
};

// Worker count of the threaded bootstraps: processors - 1 (at least 1), lowered so that memPerThread per
// worker fits into memoryPercent of the available physical memory.
int32_t ParsimBootstrapThreadCount(int32_t processors, int64_t availableMemory, int32_t memoryPercent,
                                   int64_t memPerThread);

}  // namespace kest
