#pragma once
// TMLTree: the rooted binary tree over the aligned sequences on which every maximum-likelihood computation
// runs, with the per-branch transition matrices and the partial likelihoods of every node. Sites that agree
// on the leaves below a node (or outside it) share one partial vector there, so buffers grow with the number
// of such site configurations rather than with the number of sites.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/Cancellable.h"
#include "core/FreshMemory.h"
#include "core/KestConsts.h"
#include "core/StringList.h"
#include "ml/kernels/LikelihoodKernels.h"
#include "ml/matrix/ExtMatrix.h"
#include "ml/models/SubstitutionModel.h"
#include "ml/tree/AncStateRec.h"

namespace kest {

class TTreeData;
class TRizIvozComputer;
class TGammaRateVariationModel;
class TComputeL0L1Thread;

// The partial-likelihood vectors of one node: for configurations 0..Count and every rate category one vector
// of NoOfStates values, with a binary scale count per configuration (see LikelihoodKernels.h). A leaf's code
// vectors are shared by all categories.
class TPartialLikelihoods {
 public:
  TPartialLikelihoods() = default;
  TPartialLikelihoods(TPartialLikelihoods&& Other) noexcept { *this = std::move(Other); }
  TPartialLikelihoods& operator=(TPartialLikelihoods&& Other) noexcept;
  TPartialLikelihoods(const TPartialLikelihoods&) = delete;
  TPartialLikelihoods& operator=(const TPartialLikelihoods&) = delete;
  ~TPartialLikelihoods() = default;

  // Configuration 0 and the scale counts start at zero, as do a leaf's code vectors (SharedByRates); the
  // other vectors are the computation's to write.
  void Alloc(int32_t Count, int32_t NoOfRates, int32_t NoOfStates, bool SharedByRates);
  // Alloc over the storage that the vectors already have, for a caller that computes configurations
  // 1..Count itself: only configuration 0 is cleared. Storage that must grow grows to Capacity
  // configurations at once, so that reusing it for other nodes costs nothing.
  void Reshape(int32_t Count, int32_t NoOfRates, int32_t NoOfStates, int32_t Capacity);
  void Free();
  bool IsNil() const { return FVectors == nullptr; }
  int32_t Count() const { return FCount; }
  bool SharedByRates() const { return FRateStride == 0; }

  double* At(int32_t r, int32_t c) { return FVectors + c * FConfigStride + r * FRateStride; }
  const double* At(int32_t r, int32_t c) const { return FVectors + c * FConfigStride + r * FRateStride; }
  int32_t* Scale() { return FScales; }
  const int32_t* Scale() const { return FScales; }
  int64_t ConfigStride() const { return FConfigStride; }
  int64_t RateStride() const { return FRateStride; }
  void CopyFrom(const TPartialLikelihoods& Source);
  // Reads Source's vectors in place, for a copy that only reads them while Source stays as it is; the
  // storage these vectors had is freed. Alloc, Reshape, Free or CopyFrom ends the lending.
  void Lend(const TPartialLikelihoods& Source);
  bool Lent() const { return FLent; }
  size_t Storage() const { return FData.capacity(); }

 private:
  // Points At and Scale at the storage of these vectors.
  void Own();
  std::vector<double, TUninitAllocator<double>> FData;
  std::vector<int32_t> FScale;
  double* FVectors = nullptr;
  int32_t* FScales = nullptr;
  bool FLent = false;
  int32_t FCount = -1;
  int64_t FConfigStride = 0;
  int64_t FRateStride = 0;
};

// One node of the likelihood tree with the branch to its parent.
class TMLTreeNode {
 public:
  TMLTreeNode(int32_t Index, bool IsLeaf, int32_t NoOfSeqs, int32_t NoOfSites, int32_t NoOfRates,
              int32_t NoOfStates, int32_t TotalNoOfSites);
  TMLTreeNode(const TMLTreeNode&) = delete;
  TMLTreeNode& operator=(const TMLTreeNode&) = delete;

  int32_t Index = 0;
  TMLTreeNode* Anc = nullptr;
  TMLTreeNode* Des1 = nullptr;
  TMLTreeNode* Des2 = nullptr;
  Extended BLen = 0;
  Extended BLenVar = 0;
  Extended ClockHeight = 0;
  int32_t Height = 0;
  int32_t Size = 0;
  bool Flag = false;
  bool SearchDone = false;
  bool FixedBLen = false;
  double Stats = 0;
  double DataCoverage = 0;
  int32_t NoOfSeqs = 0;
  int32_t NoOfSites = 0;
  int32_t TotalNoOfSites = 0;
  int32_t NoOfStates = 0;
  int32_t NoOfRates = 0;
  int32_t NoOfL0Configs = 0;
  int32_t NoOfL1Configs = 0;
  // Prob[r][i][j]: probability of state j at the node given state i at Anc over the branch in category r.
  std::vector<TExtMatrix> Prob;
  // Partial likelihoods of the leaves outside the subtree (L0) and inside it (L1), given the node's state.
  TPartialLikelihoods L0, L1;
  // Configuration of each site 0..NoOfSites (one array at a leaf: the character codes).
  int32_t* L0Config = nullptr;
  int32_t* L1Config = nullptr;
  // Gap sets per site (1 data, 2 gap, 3 both, 0 none) of the subtree and of the two sides (one array at a
  // leaf).
  uint8_t* SubtreeGaps = nullptr;
  uint8_t* Des1SideGaps = nullptr;
  uint8_t* Des2SideGaps = nullptr;
  // First site of each configuration, 0..count.
  std::vector<int32_t> L0Site, L1Site;
  // Where the L1 configurations are numbered block by block of site patterns (see TMLTree::kConfigBlock):
  // block b's are L1Block[b] + 1..L1Block[b + 1] and refer only to block b's of children so numbered, so
  // that the blocks of a whole pass need no hand-over between nodes. Empty where numbered across all sites.
  std::vector<int32_t> L1Block;
  bool IsOutgroupMember = false;
  // One-site work vectors per category.
  std::vector<std::vector<Extended>> SiteL0, SiteL1;

  bool IsOTU() const { return Des1 == nullptr || Des2 == nullptr; }
  // The other child of the node's parent (the node has one).
  TMLTreeNode* Sibling() const { return Anc->Des1 == this ? Anc->Des2 : Anc->Des1; }
  // The node's matrices as one block [r][i][j].
  void PackProb(std::vector<double>& P) const;
  Extended GetSE() const;
  void SetSE(Extended Value);
  void AllocL0();
  void AllocL1();
  void FreeL0();
  void FreeL1();
  // Where set (a search worker's copies of tree nodes), Assign lends the copy the source's vectors in place
  // of copying them, and the storage that the copy's own vectors free waits here for the next ones it makes.
  std::vector<TPartialLikelihoods>* Spare = nullptr;
  // A leaf's code vectors: 16 codes for nucleotides, 22 for amino acids, all zero until filled.
  void InitLeafL1();
  // Copies another node of a tree over the same sites; nothing when the site counts differ. Links are
  // copied as they are (they point into the source's tree). Without Outside the node has no outside (L0)
  // vectors or configurations, for a copy that makes its own; without Subtree no subtree (L1) vectors or
  // configurations either.
  void Assign(const TMLTreeNode& Source, bool Outside = true, bool Subtree = true);
  int64_t MemorySize() const;

 private:
  // Gives the node the per-site arrays of a leaf (shared) or of an internal node (separate).
  void ShapeSiteArrays(bool Leaf);
  // With Spare: V's storage into Spare, or the largest spare storage into V when it has none.
  void Release(TPartialLikelihoods& V);
  void TakeSpare(TPartialLikelihoods& V);
  bool FLeafShape = false;
  std::vector<int32_t, TUninitAllocator<int32_t>> FL1ConfigStore, FL0ConfigStore;
  std::vector<uint8_t, TUninitAllocator<uint8_t>> FSubtreeGapsStore, FDes1SideGapsStore, FDes2SideGapsStore;
};

// Progress: true asks the computation to stop.
using TMLTreeProgressEvent = std::function<bool(int32_t Progress, const std::string& Status)>;

// The two sides of the branch being optimised, prepared for its probes (MLTreeBranchProbe.cpp).
struct TBranchProbe {
  TMLTreeNode* Node = nullptr;
  TSubstitutionModel* Model = nullptr;
  // In the model's eigen space Coef[pattern][r][k] is the product of both sides' projections on
  // eigenvector k; otherwise Coef holds the upper side (times the frequencies) and Config the node's L1
  // configuration, and every probe multiplies by the node's matrices.
  bool Eigen = false;
  // Lengths in the present pass of probes.
  int32_t Probes = 1;
  std::vector<double> Lambda, Coef, Exp, P, Sum;
  // The model's eigen system, the sibling's packed matrices and the state frequencies of this step.
  TEigenSystem System;
  std::vector<double> SiblingP, Freq;
  // Per configuration: the sibling's vectors through its branch; the node's own in eigen coordinates.
  std::vector<double> Sibling, Lower;
  // Sides that a caller keeps between the probes of one copy: a node in Stable (as sibling, or as the node
  // itself: Lower) has L1 vectors that do not change meanwhile, so its transform is made once for each
  // matrix. The caller forgets a kept side (Node null) before the node's vectors change.
  struct TKeptSide {
    const TMLTreeNode* Node = nullptr;
    bool Lower = false;
    std::vector<double> M, Out;
  };
  std::vector<std::pair<const TMLTreeNode*, bool>> Stable;
  std::vector<TKeptSide> Kept;
  static constexpr size_t kMaxKept = 4;
  std::vector<int32_t> Scale, Config;
  // Per pattern block its sums, one per probe (Blocks of them, BlockStride apart): each block's sums on
  // cache lines of their own, as the threads that write them do.
  std::vector<Extended> Block;
  int32_t Blocks = 0, BlockStride = 0;
  static constexpr int32_t kBlockGap = 64 / sizeof(Extended);
};

// The 2n-1 nodes: leaves 0..n-1 in the order of the sequences, internal node n+i for node pair i.
class TMLTree : public TCancellable {
 public:
  // The tree over Seqs (one aligned sequence per leaf, not owned) under Model (not owned).
  TMLTree(const TStringList& Seqs, const TTreeData& Tree, TGammaRateVariationModel& Model, bool UseOutgroup);
  // The same over compressed site patterns that stand for TotalNoOfSites sites.
  TMLTree(int32_t TotalNoOfSites, const TStringList& Seqs, const TTreeData& Tree,
          TGammaRateVariationModel& Model, bool UseOutgroup);
  ~TMLTree() override;
  TMLTree(const TMLTree&) = delete;
  TMLTree& operator=(const TMLTree&) = delete;

  const TStringList* Seqs = nullptr;
  TGammaRateVariationModel* Model = nullptr;
  std::unique_ptr<TRizIvozComputer> RizIvozComputer;
  int32_t NoOfSeqs = 0;
  int32_t NoOfSites = 0;
  int32_t TotalNoOfSites = 0;
  // The last computed log likelihood.
  Extended LogLikelihood = 0.0;
  int32_t NoOfThreads = 1;
  int32_t MaxIter = 5;
  int32_t Precision = 0;
  Extended Delta = 1e-4;
  // Shortcuts of a fit that a full fit follows (a search's coarse start fits); their owner clears them.
  struct TFitShortcuts {
    // The branch lengths are fitted under the model as it stands: the first cycle starts with the model.
    bool LengthsFitted = false;
    // A cycle whose model and tree-length steps gain less than Delta, after branch passes that converged,
    // is the last: the next would refit the branches to a model that hardly moved.
    bool EndOnSmallParamSteps = false;
  } Shortcuts;
  std::array<Extended, 20> StateProbs{};
  bool UseOutgroup = false;
  bool Initialized = false;
  std::atomic<bool> Cancelled{false};
  bool NoProgress = false;
  std::vector<int32_t> PatternCount, PatternWeight;
  std::unique_ptr<TComputeL0L1Thread> L0L1Thread;
  int32_t OrgDes1 = -1;
  int32_t OrgDes2 = -1;
  const TStringList* RizIvozStrings = nullptr;
  TMLTreeProgressEvent OnProgress;
  TMLTreeNode* Root = nullptr;
  std::vector<std::unique_ptr<TMLTreeNode>> Node;
  // The kernels that compute partial vectors (the processor's fastest unless a caller picks others).
  const TLikelihoodKernels* Kernels = &ActiveLikelihoodKernels();
  // What a copy made by Assign owns in place of the borrowed sequences and model.
  std::unique_ptr<TStringList> OwnSeqs;
  std::unique_ptr<TGammaRateVariationModel> OwnModel;

  // Tree structure.
  void SetTreeData(const TTreeData& Tree);
  void SetBLens(const TTreeData& Tree);
  bool GetTreeData(TTreeData& Tree) const;
  void LoadDataCoverage(const TTreeData& Tree);
  void ComputeNodeHeights();
  // Re-roots on the branch above p.
  void MoveRoot(TMLTreeNode* p);
  // Stores the log likelihood; raises "log likelihood cannot be a positive value but got %.3e" for Value > 0.
  void SetLogLikelihood(Extended Value);
  int32_t GetNoOfThreads() const { return NoOfThreads; }
  // At least 1.
  void SetNoOfThreads(int32_t Value);
  int32_t GetNoOfPatterns() const;
  void SetCancelled(bool Value) override { Cancelled = Value; }
  void DoProgress(int32_t Progress, const std::string& Status);
  // Raises EAbort "Operation aborted" when a cancel was requested.
  void CheckAbort() const;
  int64_t MemorySize() const;
  // What the tree holds once a search has made all its vectors: MemorySize counts the vectors below each
  // node (L1) only, as the model test's budget does; this adds those of the other side (L0) at the pattern
  // count they grow to and every category's matrices.
  int64_t FullMemorySize() const;
  // Raises EKestError when the tree's full size exceeds the memory the system has available.
  void CheckMemory() const;

  // Site configurations.
  // Advanced whenever a node's configurations are renumbered (the pool keeps what it derives from them).
  uint32_t ConfigEpoch() const { return FConfigEpoch.load(std::memory_order_acquire); }
  void InitLeafConfigs();
  // Gaps off leaves the node's gap marks as they were: a search's copies are never read for ancestral
  // states, the marks' only reader. ByBlock off numbers across all sites where NumbersByBlock would number
  // by block: for a search's copies, whose vectors are made whole on one thread.
  void ComputeL1Config(TMLTreeNode* Node, bool AllocL1, bool Gaps = true, bool ByBlock = true);
  void ComputeL0Config(TMLTreeNode* Node, bool Gaps = true);
  void ResetSiteConfig();
  void InitSiteConfig();
  // The L1 configurations of the nodes with more than half as many as there are patterns are numbered by
  // pattern block (on a pool, over few enough cells): below that a block repeats many of its neighbours'
  // configurations, and those nodes are computed whole.
  bool NumbersByBlock() const { return !FSitePattern.empty(); }
  static constexpr int64_t kBlockNumberingCells = 4000000;
  // Patterns per block of that numbering: half a block of the sums, so that a few hundred patterns still
  // give every thread of a pool a few blocks to share out.
  static constexpr int32_t kConfigBlock = 128;
  // Between the passes that build the configurations: once the root's L1 configurations give the site
  // patterns, the numbering by block starts where the tree qualifies for it (true: the L1 pass is to run
  // again).
  bool StartNumberingByBlock();

  // Likelihoods.
  void ComputeNodeProb(TMLTreeNode* Node);
  virtual void ComputeAllProb();
  // Job(v) for every node but the root, on the worker pool when one runs: Job writes v's matrices only.
  void ForEachBranch(const std::function<void(TMLTreeNode*)>& Job);
  bool ComputeL1Range(TMLTreeNode* Node, int32_t First, int32_t Last);
  void ComputeL0Range(TMLTreeNode* Node, int32_t First, int32_t Last);
  bool ComputeL1(TMLTreeNode* Node);
  void ComputeL0(TMLTreeNode* Node);
  void ComputeAllL1(TMLTreeNode* Node);
  // The L0 vectors of every internal node below the root that another node's vectors or the shared tree's
  // branch steps read: a node whose children are both leaves keeps none (a third of the nodes, nearly every
  // pattern each), and NodeLogLikelihood makes them for the call.
  void ComputeAllL0();
  Extended RootLogLikelihood();
  // The log likelihood at Node from its L1 and L0 vectors; 0 when neither it nor its parent has L0
  // vectors (or Node is a leaf).
  Extended NodeLogLikelihood(TMLTreeNode* Node, TSubstitutionModel& Model);
  // The log likelihood at the current matrices, without storing it.
  virtual Extended ComputeLogLikelihood();
  void Initialize(bool InitParams, bool ResetConfig);
  // Frees the partial vectors of every node but the leaves' codes, and the work buffers of the passes, for a
  // tree that waits unused (Initialize(false, false) makes them again).
  void FreeVectors();
  // The worker pool for partial vectors (when NoOfThreads > 1), kept across the many evaluations of an
  // optimisation; stopping raises a failure of its workers.
  void StartL0L1Thread();
  void StopL0L1Thread(bool RaiseFailure);

  // Branch and tree-length steps.
  Extended OptimizeBLen(TMLTreeNode* Node, Extended a, Extended Y);
  Extended OptimizeBLenForSearch(TMLTreeNode* Node, TSubstitutionModel& Model, Extended a, Extended Y);
  // The probes' offset from the present length for a relative step a.
  Extended ProbeOffset(const TMLTreeNode* Node, Extended a) const;
  // The Newton step's new length from the values at the present length x0, x0 + h / 2 and x0 + h.
  Extended NewtonBLen(TMLTreeNode* Node, Extended a, Extended h, Extended Y0, Extended Y1, Extended Y2,
                      bool halveLargeSteps);
  // The log likelihoods at Count lengths of the branch of v, a node that is not this tree's own (a search
  // worker's copy), with the work arrays in Probe, on the calling thread: v's and its sibling's L1 vectors
  // and the parent's L0 vectors as they are. Each value is the one the tree's own probes would give.
  void ProbeBranchOnCopy(TMLTreeNode* v, TSubstitutionModel& Model, TBranchProbe& Probe,
                         const Extended* Lengths, int32_t Count, Extended* Out) const;
  // More lengths of the branch that the last ProbeBranchOnCopy call prepared in Probe; the node's sides must
  // be as they were then.
  void ReprobeBranchOnCopy(TBranchProbe& Probe, const Extended* Lengths, int32_t Count, Extended* Out) const;
  Extended OptimizeTreeLengthStep();
  void OptimizeTreeLength();
  void TryInitialRateParams();
  void OptimizeModelParams();
  // 1 / (TotalNoOfSites x (2 NoOfSeqs - 3)): about one substitution over the whole tree.
  Extended MinBLen() const;
  // Site patterns per block of the log-likelihood sums. Blocks are fixed, and their sums are added in
  // order, so that a value does not depend on the number of threads.
  static constexpr int32_t kPatternBlock = 256;
  // How many of v's L0 (or L1) configurations come before share Share of Shares: a share is the pattern
  // blocks that thread Share takes first in a job over pattern blocks, so that a node's vectors for those
  // patterns are made and read on one thread, in its cache. Configurations that are at most half as many as
  // the patterns serve patterns all over, and are shared out evenly.
  int32_t ShareConfigs(const TMLTreeNode* v, bool L0, int32_t Share, int32_t Shares) const;

  // Optimisation and root placement. A check-cancel callback (may be empty) answers true to stop.
  // Branch lengths and model parameters to convergence; false when the callback stopped it. KeepRoot puts
  // the root back on the branch it was loaded on; otherwise the larger clade becomes the root's Des1.
  bool Optimize(const TMLTreeProgressEvent& CheckCancel, const std::string& Status, bool KeepRoot);
  // Optimize with the ridge climb: for fits whose result is kept (a given tree's, a search's final fit, a
  // model test's candidates).
  bool OptimizeClimbingRidges(const TMLTreeProgressEvent& CheckCancel, const std::string& Status,
                              bool KeepRoot);
  void OptimizeBLens(const TMLTreeProgressEvent& CheckCancel, int32_t ProgressValue,
                     const std::string& Status);
  bool OptimizeAllBLens(const TMLTreeProgressEvent& CheckCancel, int32_t ProgressValue,
                        const std::string& Status);
  // Standard errors below Node are limited to half their branch length.
  void AdjustBLenVar(TMLTreeNode* Node);
  void MoveRootBalanced(TMLTreeNode* p);
  void MakeRootByOutgroup();
  // Flags outgroup leaves and their ancestors; returns the number of outgroup leaves.
  int32_t MarkOutgroupClade();
  // The convergence tolerance: -LogLikelihood / 10^Precision within [0.0001, 1].
  static Extended ToleranceFromPrecision(Extended LogLikelihood, int32_t Precision);

  // Ancestral states and site-rate posteriors (MLTreeAncestral.cpp), Site 1-based. The node matrices must be
  // current. Fills SiteL1 and SiteL0 of every node for one site (the leaves' SiteL0 only WithLeaves).
  void ComputeSiteVectors(int32_t Site, bool WithLeaves);
  // Posterior state probabilities at a node in the model's state order; false for the root (Probs left as
  // they are), for a fully ambiguous leaf and for a node with only gaps around it (Probs 0).
  bool ComputeAncStateProb(int32_t NodeIndex, int32_t Site, TAncStateRecArray& Probs);
  // The same, a leaf getting the states the rest of the tree predicts for it.
  bool ComputeExpectedStateProb(int32_t NodeIndex, int32_t Site, TAncStateRecArray& Probs);
  // Posterior of each rate category at the site, Probs[NoOfRates] that of the invariant class.
  bool GetProbOfRateCategoryAtSite(int32_t Site, std::vector<Extended>& Probs);
  // Makes this tree a copy of Source with its own copies of the sequences and the model (of the model's
  // own class); node numbers and links as in Source.
  void Assign(const TMLTree& Source);
  // A new tree made by Assign.
  static std::unique_ptr<TMLTree> CreateCopy(const TMLTree& Source);

  // Dating (MLTreeClock.cpp). RizIvoz on this tree, the results written into Tree in the computer's rooting:
  // clock lengths (parent's height minus the node's), their standard errors and the internal nodes' data
  // coverage. With Reoptimize the tree is then fitted under a strict clock and Tree takes that fit; the
  // answer is the number of leaves the last clock cycle visited (0 without). Sample times summing above
  // zero make it a tip-dated run. A failed run raises "RizIvoz analysis failed: " with the computer's log.
  int32_t ComputeRizIvozs(TTreeData& Tree, bool Reoptimize, const std::vector<Extended>& SampleTimes,
                          Extended MaxRateRatio, const TMLTreeProgressEvent& CheckCancel);
  // RizIvoz and then times anchored to the minimum and maximum node times (0 where unbounded); false with
  // Tree unchanged when either fails.
  bool AnchorRizIvozs(TTreeData& Tree, const std::vector<Extended>& MinTimes,
                      const std::vector<Extended>& MaxTimes, Extended MaxRateRatio);
  // One clock cycle: each internal node's height, then one common scale of all heights (within 0.9 and
  // 1.1). Answers the number of leaves visited.
  int32_t OptimizeClockTree(bool Reverse, Extended Step);
  // One Newton step on p's height between its children and its parent; LnL is the tree's log likelihood.
  void OptimizeClockNode(TMLTreeNode* p, Extended& LnL, Extended Step);
  void SetUseOutgroup(bool Value) { UseOutgroup = Value; }
  void SetCheckTimeConstraints(bool Value);

 protected:
  // A tree without nodes, for stand-ins that replace the likelihood computation.
  TMLTree();

 private:
  TBranchProbe FProbe;
  // L0 storage that the branch passes freed, for the next node on their way down.
  std::vector<TPartialLikelihoods> FSpareL0;
  // Within a whole fit the spare storage outlives each branch pass, so later passes allocate nothing.
  bool FKeepSpareL0 = false;
  // Frees v's L0 vectors into the spare storage.
  void ReleaseL0(TMLTreeNode* v);
  // The clock steps (MLTreeClock.cpp): Tree as the computer's input (this tree rebuilt from it when it
  // differs), the computer's heights written back, all heights times f, and the log likelihood with p, its
  // children and p's parent evaluated at trial branch lengths.
  std::unique_ptr<TTreeData> RizIvozInput(const TTreeData& Tree);
  void TakeRizIvozResult(TTreeData& Tree) const;
  void RootAsGiven(const TTreeData& T);
  void ScaleClockHeights(Extended f);
  void SetClockHeightsFromBLens();
  Extended ClockNodeLogLikelihood(TMLTreeNode* p, Extended g, Extended h, Extended l);
  // ComputeL0Range into Out, sized for Node's L0 configurations.
  void ComputeL0Into(TMLTreeNode* Node, TPartialLikelihoods& Out, int32_t First, int32_t Last) const;
  // The site weights when the weightless sites stay out of the configurations; null otherwise.
  const int32_t* SkippedSiteWeights() const;
  std::atomic<uint32_t> FConfigEpoch{0};
  // With NumbersByBlock: the pattern of each site 0..NoOfSites (0 for none) and the first site of each
  // pattern 1..patterns, as the root numbered them when the configurations were reset.
  std::vector<int32_t> FSitePattern, FPatternSite;
  // The whole-tree L1 pass and the root's sums on the pool: the nodes numbered across all sites a subtree
  // per job, then the others one pattern block per job. False (nothing summed) where such a node lies
  // above one numbered by block, or a node needs the zero-length rescue.
  bool BlockLogLikelihood(Extended& Result);
  std::vector<uint8_t> FBlockOk;
  std::vector<TMLTreeNode*> FByBlock, FWholeTops;
  // Per node, for a whole pass by block: its matrices packed and what the kernels make of them
  // (PrepareSide), made once for all blocks.
  struct TPreparedSide {
    std::vector<double> P, PT, Codes;
  };
  std::vector<TPreparedSide> FSides;
  // Block Block of v's L1 vectors from its children's prepared sides; false on underflow.
  bool ComputeL1Block(TMLTreeNode* v, int32_t Block);
  // The root's sums of patterns First..Last into Sums (a work array over all patterns), and their log
  // likelihood from them.
  void RootSums(int32_t First, int32_t Last, double* Sums) const;
  Extended RootBlockLogLikelihood(int32_t First, int32_t Last, const double* Sums) const;
  std::unique_ptr<std::atomic<int32_t>[]> FHalvesDone;
  size_t FHalvesSize = 0;
  // Per node: its L1 vectors lag behind a branch change below it and are recomputed when next needed.
  std::vector<uint8_t> FL1Stale;
  // The internal nodes below Top, parents first, with the children each had and its index: kept while those
  // links stay. Making the order chases pointers from node to node, one cache miss after another on a large
  // tree; checking it reads the nodes independently. Leaves never gain children.
  struct TNodeOrder {
    TMLTreeNode* Top = nullptr;
    std::vector<TMLTreeNode*> Nodes;
    std::vector<std::array<const TMLTreeNode*, 2>> Children;
    std::vector<int32_t> Index;
  };
  TNodeOrder FOrder;
  // The order below v (see TNodeOrder).
  const TNodeOrder& InternalOrder(TMLTreeNode* v);
  // The work buffers of the whole-tree passes and of the root's sums, kept from evaluation to evaluation.
  std::vector<TMLTreeNode*> FOrderStack, FL0Order;
  std::vector<uint8_t> FWaveOk;
  std::vector<Extended> FRootBlocks;
  std::vector<double, TUninitAllocator<double>> FRootSums;
  // Per node: how often the one-site vectors of ComputeSiteVectors were scaled up (SiteL1, SiteL0).
  std::vector<int32_t> FSiteL1Scale, FSiteL0Scale;

  // Job(First, Last, Block) over items 1..Count in blocks of PerBlock, on the worker pool when one runs.
  void RunRangeBlocks(int32_t Count,
                      const std::function<void(int32_t First, int32_t Last, int32_t Block)>& Job,
                      int32_t PerBlock = kPatternBlock);
  // Job(First, Last, Block) over the site patterns 1..GetNoOfPatterns() in blocks, on the worker pool
  // when one runs.
  void RunPatternBlocks(const std::function<void(int32_t First, int32_t Last, int32_t Block)>& Job);
  // Recomputes the L1 vectors of v and w (and of their stale descendants) when a branch below changed; v
  // and w are disjoint subtrees (w may be null).
  void EnsureL1(TMLTreeNode* v, TMLTreeNode* w = nullptr);
  // The L1 vectors of every strict ancestor of v are stale.
  void MarkAncestorsStale(TMLTreeNode* v);
  // Prepares the probes of v's branch under Model (v's and its sibling's L1 vectors current, the parent's
  // L0 vectors as they are) and probes it at Count lengths into Out.
  void PrepareBranch(TMLTreeNode* v, TSubstitutionModel& Model, const Extended* Lengths, int32_t Count,
                     Extended* Out);
  // The parts of a pass of probes: the exponentials (or matrices) of each length, the patterns of one
  // block, and the totals of the blocks.
  void SetUpProbes(TBranchProbe& b, const Extended* Lengths, int32_t Count) const;
  void ProbeBlock(TBranchProbe& b, int32_t First, int32_t Last, int32_t Block) const;
  // Task's transform of x's L1 vectors by the matrices M, or the one kept in b for them when x is stable.
  const double* TransformSide(TBranchProbe& b, const TTransformTask& Task, const TMLTreeNode* x, bool Lower,
                              const std::vector<double>& M) const;
  static void SumProbes(const TBranchProbe& b, Extended* Out);
  // The tree's log likelihood with the prepared branch at Length (nothing else recomputed).
  Extended BranchLogLikelihood(Extended Length);
  // The same at Count lengths in one pass over the patterns; each value is the one BranchLogLikelihood
  // gives.
  void BranchLogLikelihoods(const Extended* Lengths, int32_t Count, Extended* Out);
  // After a branch step: the node's matrices at its length, its ancestors' L1 vectors stale when it changed.
  void FinishBranch(TMLTreeNode* v, bool Changed);
  void InitCommon(int32_t TotalNoOfSites, const TStringList& Seqs, const TTreeData& Tree,
                  TGammaRateVariationModel& Model, bool UseOutgroup);
  // The local log likelihood after a change of Node's branch: its matrices, L1 of its parent, evaluated
  // there.
  Extended LocalLogLikelihood(TMLTreeNode* Node, TSubstitutionModel& Model, bool* Underflow = nullptr);
  void ScaleAllBLens(Extended Factor);
  // One branch-length sweep: children before the node (up) or the node before its children (down), the
  // child with the longer branch first.
  void SweepUp(TMLTreeNode* p);
  void SweepDown(TMLTreeNode* p);
  // After a pass from the lengths Before: when its step goes the way of LastStep, follows it further while
  // the likelihood rises. LastStep becomes the pass's step.
  void ClimbRidge(const std::vector<Extended>& Before, std::vector<Extended>& LastStep);
  // Branch passes follow further a step that repeats the last pass's: on only inside OptimizeClimbingRidges,
  // so that the search's own fits, whose trees and rounds stay as they were, go without it.
  bool ClimbRidges = false;
  // The change of the last branch-length pass (0 when it was undone).
  Extended FLastPassChange = 0;
  // ln of the likelihood of a pattern from its (scaled) variable-site part.
  Extended PatternLogLikelihood(int32_t Pattern, Extended Scaled, int32_t Scale,
                                TSubstitutionModel& Model) const;
  // The same given LnScaled = ln Scaled (read only when Scaled > 0).
  Extended PatternLogLikelihood(int32_t Pattern, Extended Scaled, Extended LnScaled, int32_t Scale,
                                TSubstitutionModel& Model) const;
  // The sum over patterns First..Last with variable-site parts Sum[i] x Factor and scale counts Scale[i],
  // their logarithms taken by the kernels a block at a time.
  Extended PatternsLogLikelihood(int32_t First, int32_t Last, const double* Sum, Extended Factor,
                                 const int32_t* Scale, TSubstitutionModel& Model) const;
  // Adds the terms of the N <= kPatternBlock patterns from First to Lanes (pattern First + j to lane j mod
  // 4), with variable-site parts Sum[j] x Factor and scale counts Scale[j].
  void AddPatternTerms(int32_t First, int32_t N, const double* Sum, Extended Factor, const int32_t* Scale,
                       TSubstitutionModel& Model, double* Lanes) const;
};

// Memory that a model needs over the given sites and rate categories, in bytes.
int64_t EstimateDNAModelMemory(int32_t NoOfSites, int32_t NoOfRates);
int64_t EstimateProteinModelMemory(int32_t NoOfSites, int32_t NoOfRates);

}  // namespace kest
