#pragma once
// The heuristic maximum-likelihood tree search: rounds in which workers evaluate SPR moves of limited
// radius around every node on private copies of the tree, after which all compatible improvements are
// applied together (best gain first), the best alone when their joint effect lowers the likelihood; the
// default's searches from perturbed copies of its best trees; and the search from one neighbour-joining
// and several parsimony start trees that keeps the best.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/RandomNumbers.h"
#include "ml/threads/MLTreeThread.h"

namespace kest {

struct TBranchProbe;
class TGammaRateVariationModel;
class TPartialLikelihoods;
class TMLTree;
class TMLTreeNode;
class TMPMLTreeData;
class TMLTreeSearchThread;

// One improving rearrangement: the pruned subtree (slot 2) and its parent (slot 1) regrafted above the
// node of slot Count - 1 (Kind 1) or Count (Kind 2) of the region around the centre (slot 3).
class TSwapData {
 public:
  explicit TSwapData(int32_t Count);

  int32_t Kind = 0;
  Extended Gain = 0;
  int32_t Count = 0;
  std::vector<int32_t> NodeIndex;
  std::vector<Extended> BLen, SE;
  bool Applied = false;
};

// A worker of the search: takes centre nodes from its parent's queue and records the improving moves
// around each.
class TMLTreeSearchOnNodeThread : public TMLTreeThread {
 public:
  TMLTreeSearchOnNodeThread(TMLTreeSearchThread* Parent, int32_t ThreadIndex, TMLTreeAnalyzer* Analyzer);
  ~TMLTreeSearchOnNodeThread() override;

  // The per-round set-up: region buffers and model copy from the current tree and model.
  bool Initialize() override;
  // The worker loop over the queue.
  void Search() override;
  // All candidates around p; true when none was kept.
  bool SearchOnNode(TMLTreeNode* p);

  TMLTreeSearchThread* Parent;
  int32_t ThreadIndex;
  TMLTree* Tree = nullptr;
  Extended Tolerance = 0.01;
  int32_t MaxRounds = 5;
  std::atomic<bool> Done{true};

  int32_t MaxDepth = 1;
  Extended SearchFilter = 1.000000000001;
  std::unique_ptr<TGammaRateVariationModel> LocalModel;
  // The work arrays of the branch probes on the region's copies.
  std::unique_ptr<TBranchProbe> Probe;
  std::vector<TMLTreeNode*> RegionNodes;
  std::vector<std::unique_ptr<TMLTreeNode>> RegionCopies;
  int32_t Depth = 0;
  double CurrentSupport = 0;
  std::vector<std::unique_ptr<TSwapData>> SwapList;
  Extended LastLocalLnL = 0;
  bool SearchPrepared = false;
  // Candidates evaluated so far (the tests count them per centre), and those of them scored in full.
  int64_t CandidatesEvaluated = 0;
  int64_t CandidatesScoredInFull = 0;
  // The wider levels screen every candidate by a few steps on the branches at its regraft and score in
  // full only one that beats the centre's best screen so far; off, every candidate is scored in full.
  bool ScreenCandidates = true;
  // The reference of the screen: every screened candidate scored in full as well.
  bool FullScoreEveryCandidate = false;
  // The reference of the screen's scores: each candidate's region vectors made anew, not those of the
  // pruned region shared by the candidates of one depth.
  bool QuickFromRegionPerCandidate = false;
  // The reference of the pruned region's vectors: all of them made anew at every depth, not only those of
  // the node the last extension made inner.
  bool PrunedRegionPerDepth = false;
  // The reference of the probes' kept sides: every side of every probe transformed anew.
  bool KeepProbeSides = true;
  // The reference of the copies' numbering: by pattern block where the tree numbers so, as its passes on the
  // pool need; the copies' vectors are made whole, and without the blocks there are fewer of them.
  bool CopiesByBlock = false;
  // The region's copies read the tree's vectors in place where they only read them, and share the storage
  // of their own; off, each copy holds a copy of them.
  bool LendsTreeVectors = true;
  bool Screens() const { return ScreenCandidates && MaxDepth > 1; }
  Extended LastQuickLnL = 0;
  // When set, every screen's value in turn (for the tests' comparison of the screen's roads).
  std::vector<Extended>* QuickLog = nullptr;

  // A candidate is kept only when it beats the tree by more than 1e-9.
  static bool IsImprovement(Extended Gain) { return Gain > 1e-9; }
  // Keeps at most one record per pruned subtree: the larger gain, the earlier on a tie.
  void RecordSwap(int32_t Kind, int32_t Count, Extended Gain);

 protected:
  // The extra worker's life: one worker loop per round until terminated.
  void Execute() override;
  bool InitializeWorker();
  bool ExtendDown(int32_t k);
  bool ExtendUp(int32_t k);
  void Retract(int32_t k);
  bool ExtendFurtherDown();
  bool ExtendFurtherUp();
  bool EvaluateSwaps();

 private:
  TMLTreeNode* Copy(int32_t k) const { return RegionCopies[static_cast<size_t>(k)].get(); }
  // A copy's L1 (or L0) vectors sized for its configurations and its own, to be written.
  static void OwnL1(TMLTreeNode* v);
  static void OwnL0(TMLTreeNode* v);
  void SetSlot(int32_t k, TMLTreeNode* TreeNode);
  // The candidates that move s, p's sibling or the tip at the root, around the centre p.
  bool SearchAround(TMLTreeNode* p, TMLTreeNode* s);
  bool IsCopy(const TMLTreeNode* v) const;
  // The slot of a region copy; -1 for a tree node.
  int32_t SlotOf(const TMLTreeNode* v) const;
  // Whether the branch above v (a copy or a tree node) is one of the root's two branches.
  bool IsRootChild(const TMLTreeNode* v) const;
  // The region's child of the top copy: the branch passes start there.
  TMLTreeNode* StartNode() const;
  // Takes s with its parent a out of the region, and puts a back above x.
  void Prune(TMLTreeNode* a, TMLTreeNode* s);
  void Insert(TMLTreeNode* a, TMLTreeNode* x);
  // The copy of slot k gets its tree node's branch length and matrices again.
  void TakeTreeBranch(int32_t k);
  // The region's branches as the tree has them, with the pruned pair's branches exchanged.
  void StartFromTreeBranches(int32_t d);
  void ExchangePrunedBranches();
  Extended ScoreCandidate();
  Extended QuickScore(TMLTreeNode* Target, Extended Start);
  void ComputePrunedRegion(int32_t d);
  void PrepareRegraft(TMLTreeNode* Target);
  // Subtree and outside vectors of the region's copies, and the value a candidate starts from.
  Extended RegionLikelihood(TMLTreeNode* Start);
  // All: every inner copy's vectors; else only those not ready for the pruned region.
  void RegionL1(TMLTreeNode* v, bool All = true);
  void RegionL0(TMLTreeNode* v, bool All = true);
  Extended BranchPass(TMLTreeNode* Start, Extended Cur);
  void BranchPassFrom(TMLTreeNode* v, Extended& Cur);
  // One Newton step on the branch above a copy from the value Y (NaN: not yet known), reading and writing
  // only the worker's copies. LeaveParent takes the value at the step's end from the branch's probes and
  // leaves the parent's vectors as they were.
  Extended OptimizeCopyBLen(TMLTreeNode* v, Extended Y, bool LeaveParent = false);
  // The value with the branch above v at Length, its parent's vectors as they are.
  Extended ProbeCopyBLen(TMLTreeNode* v, Extended Length);
  Extended LocalLogLikelihood(TMLTreeNode* v, Extended Length, bool* Underflow = nullptr);
  void ComputeCopyL1(TMLTreeNode* v);
  void ComputeCopyL0(TMLTreeNode* v);
  TBranchProbe& BranchProbe();
  // The probes keep the transforms of these copies' sides (see TBranchProbe::Stable); Forget drops those
  // of the copies that are not s itself, or all.
  void KeepSides(std::initializer_list<std::pair<const TMLTreeNode*, bool>> Sides);
  void ForgetSides(bool All);

  // The unchanged tree's log likelihood at the centre's parent.
  Extended FBase = 0;
  // The centre's best screen and best kept gain so far.
  Extended FBestQuick = 0;
  Extended FBestGain = 0;
  // Per slot: the copy's subtree (L1) and outside (L0) vectors are those of the pruned region; and whether
  // these marks hold at all (a full score overwrites the vectors and not the marks).
  std::vector<bool> PrunedL1Ready, PrunedL0Ready;
  bool PrunedCurrent = false;
  // The storage that the region's copies freed (see TMLTreeNode::Spare).
  std::vector<TPartialLikelihoods> FSpareVectors;
  // The regrafted a's parent still has the configurations of the tree without a.
  bool ParentConfigStale = false;
  // Per slot: a's outside configurations as numbered above that slot's copy, a target that a deeper region
  // makes inner: they are its outside configurations in the pruned region (the same parent and sibling).
  struct TKeptConfigs {
    const TMLTreeNode* Target = nullptr;
    int32_t Count = 0;
    std::vector<int32_t> Config, Site;
  };
  std::vector<TKeptConfigs> FKeptL0Configs;
  static constexpr int32_t kQuickPasses = 1;
  static constexpr Extended kStartBLen = 0.002;
  // How far below the tree a screen may end and still be scored in full.
  static constexpr Extended kQuickMargin = 2.0;
};

class TMLTreeSearchThread : public TMLTreeSearchOnNodeThread {
 public:
  explicit TMLTreeSearchThread(TMLTreeAnalyzer* Analyzer);
  ~TMLTreeSearchThread() override;

  bool Initialize() override;
  // The round loop.
  void Search() override;
  TMLTreeNode* GetNextNode();
  // The round's centres go out largest region first (see OrderCentres); off, in the nodes' order.
  bool LargestCentresFirst = true;
  bool SearchProgressCheckCancel(int32_t Progress, const std::string& Status);
  int32_t SearchPercentDone() const;
  void LogLine(const std::string& Message);
  // A later parsimony start is skipped when its start is more than 2 units worse than the best result's.
  static bool SkipStartTree(Extended Initial, Extended BestsInitial);
  // A result replaces the best only when it is better by more than 1e-12.
  static bool ReplacesBest(Extended LnL, Extended BestLnL);
  // Every node's vectors current, as the workers read them during a round.
  void PrepareRound();
  // Applies the round's records; the number applied (0 when the round was undone).
  int32_t CollectAndApply();
  // After the first round, only centres near the nodes of the last round's records are searched; always so
  // at the wider levels, where a round that looks at the whole tree again costs as much as the first.
  bool SearchNearChanges = false;
  // Far[i] for every node more than a region's reach from the last round's records.
  void MarkFarFromChanges(std::vector<bool>& Far) const;

  std::mutex NodeLock;
  std::vector<bool> NodeTaken;
  std::vector<TMLTreeSearchOnNodeThread*> Workers;
  int32_t NoOfWorkers = 1;
  bool WorkersStarted = false;
  std::vector<std::unique_ptr<TSwapData>> AllSwaps;
  TMLCheckCancelEvent SavedOnProgress;
  bool SavedOnProgressKept = false;
  bool MakeNewInitialTree = false;
  bool IsReplicate = false;
  std::string SearchStatus;
  std::unique_ptr<TGammaRateVariationModel> MultiStartModel;
  // Rounds run by the last round loop.
  int32_t RoundsDone = 0;
  // The final optimisation of a single search ran (never for a replicate).
  bool FinalOptimized = false;
  // The start trees were fitted coarsely, so the final optimisation follows in any case: a single search
  // with no perturbed rounds after its starts' searches (a replicate, which has no final optimisation, and
  // the rounds, which compare trees under the start's model, have full fits).
  bool CoarseStartFits = false;
  // The number of start trees the multi-start search searched.
  int32_t TreesSearched = 0;
  // The start tree chosen from neighbour joining and parsimony is searched first, then the other one, and
  // the better result is kept; off, only the chosen start is searched.
  bool SearchBothStarts = true;
  // The log likelihood each start's search ended with, in the order searched.
  std::vector<Extended> StartResults;
  // The other start's rounds end where its tree has the topology the first search ended on with no move
  // left: the rounds from there are those that found nothing. Off, they go on to their own end.
  bool OtherStartEndsAtFirstTree = true;
  // A round starts from the vectors that the last round's moves left current unless the root moved since;
  // off, every round computes them anew.
  bool ReusesRoundVectors = true;
  // After a round's moves the outside configurations are numbered subtree by subtree on the tree's threads;
  // off, on this thread alone.
  bool OutsideConfigsOnThreads = true;
  // Rounds each start's search ran, in the order searched.
  std::vector<int32_t> StartRounds;
  // The log likelihood each perturbed round ended with, in the order the rounds were merged.
  std::vector<Extended> PerturbedResults;
  // After the default's two searches, perturbed copies of the best few trees are searched until
  // kUnsuccessfulRounds in a row have not bettered the best; off, the better of the two results stays.
  bool PerturbAfterSearch = true;
  static constexpr int32_t kUnsuccessfulRounds = 40;
  static constexpr int32_t kKeptTrees = 5;
  // A perturbed search's tree replaces the best only when it is better by this much.
  static constexpr Extended kPerturbationGain = 1e-3;
  // Rounds searched at once (side by side where the data are small), whatever the number of threads.
  static constexpr int32_t kRoundsAtOnce = 8;
  // The memory one more search on a copy of Tree takes: the copy with all its vectors and the search's
  // working copies and branch probes, which measured at about a quarter of the tree's.
  static int64_t SearchCopyMemorySize(const TMLTree& Tree);
  // How many of Wanted independent searches run side by side on Threads threads, each on a copy of a tree of
  // Cells sites x sequences taking CopySize bytes with Available bytes free (0 or less: unknown): one where
  // the data are large, at most as many as half the free memory holds.
  static int32_t SideBySideSearches(int64_t Cells, int64_t CopySize, int64_t Available, int32_t Threads,
                                    int32_t Wanted);
  // Interchanges at half of T's inner branches away from the root, one after another, drawn from Random;
  // the number made.
  static int32_t PerturbTree(TTreeData& T, TRandomEngine& Random);

  // Round hand-over to the extra workers.
  void WaitForRound(TMLTreeSearchOnNodeThread& Worker, int64_t& SeenRound);
  void WorkerDone();

 protected:
  void Execute() override;
  void TerminatedSet() override;

 private:
  void SingleSearch();
  // The round loop from the other start tree of the default; the better of the two trees is kept.
  void SearchOtherStart(TTreeData& Other);
  // Searches from perturbed copies of the best trees; the gauge moves from Low to High meanwhile.
  void SearchPerturbed(int32_t Low, int32_t High);
  // Fits, searches near the changes and fits again this thread's tree set to T; T takes the result, whose
  // log likelihood is returned.
  Extended SearchPerturbedTree(TTreeData& T);
  // How many perturbed rounds run side by side.
  int32_t PerturbedRoundsWidth() const;
  void MultiStartSearch();
  bool PrepareSearch();
  void StopWorkers();
  // The workers' failures taken over, then the workers stopped and the cancel check released.
  void EndWorkers();
  void ApplySwap(TSwapData& Swap);
  // For a record that moves the root's tip: the child of its slot-1 node that is not the centre, whose
  // branch the root was on for the record; else nil.
  TMLTreeNode* RootSideOf(const TSwapData& Swap) const;
  // Whether it changed the tree.
  bool KeepRootOnTip();
  // The tree has the topology the round loop ends at.
  bool HasEndTopology() const;
  // After a round's moves only a branch of the root may stay fixed.
  void KeepRootBranchFixed(bool HadFixed);
  void RecomputeMarked();
  // Every inner node's outside configurations, parents before children.
  void ComputeAllL0Configs();
  // Applies the first Limit records that share no node with an earlier one and updates the vectors; the
  // number applied.
  int32_t ApplySwaps(int32_t Limit, bool HadFixed);
  // The tree of the round's start again, rooted between Des1 and Des2; whether that rooting was restored.
  bool RestoreTree(const TTreeData& Backup, Extended LnL, int32_t Des1, int32_t Des2, bool HadFixed);
  // Multi-start helpers.
  void PrepareStartTree(TMPMLTreeData& T);
  Extended SearchFromStartTree(TMPMLTreeData& T, int32_t Low, int32_t High);
  void SetUpAnalyzer(std::unique_ptr<TMLTreeAnalyzer> NewAnalyzer);
  void ReturnModel(TMLTreeAnalyzer* Old);
  void ReleaseCheckCancel();
  // The search's percents from RawLow to RawHigh are shown from Low to High of the gauge.
  void SetGaugeBand(int32_t Low, int32_t High, int32_t RawLow = 0, int32_t RawHigh = 100);

  std::vector<std::unique_ptr<TMLTreeSearchOnNodeThread>> FExtraWorkers;
  // The order in which GetNextNode hands out the nodes, and how far it got.
  std::vector<int32_t> FCentreOrder;
  size_t FNextCentre = 0;
  // Sets that order for the round about to start.
  void OrderCentres();
  // The side-by-side rounds' threads, stopped with this one.
  std::mutex FSlotLock;
  std::vector<TMLTreeSearchThread*> FRunningSlots;
  // The nodes of the last round's records.
  std::vector<int32_t> FChangedNodes;
  // The round loop ends on reaching this tree's topology (none: at its own end).
  const TTreeData* FEndTopology = nullptr;
  // The last round loop ended with a round that applied nothing.
  bool FEndedWithoutMoves = false;
  // No perturbed rounds follow the starts' searches: their rounds are not cut at MaxRounds.
  bool FRoundsGoOn = false;
  // The tip the search keeps the root beside (-1: the root's tip at the first round).
  int32_t FRootTip = -1;
  // Every node's vectors are those of the tree as it stands (set by the moves' update, cleared by a round).
  bool FVectorsCurrent = false;
  std::mutex FRoundLock;
  std::condition_variable FRoundChanged;
  int64_t FRound = 0;
  int32_t FWorkersBusy = 0;
  bool FOwnCheckCancel = false;
  int32_t FBandLow = 0, FBandHigh = 100, FRawLow = 0, FRawHigh = 100;
};

}  // namespace kest
