#pragma once
// TMLTreeAnalyzer: the driver of one maximum-likelihood analysis. It owns the sequences, the substitution
// model and the initial tree, builds the likelihood tree on demand and offers its optimisations, the
// fitted-model summary and the initial trees.
#include <array>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/Cancellable.h"
#include "core/DateTime.h"
#include "core/DistanceMatrix.h"
#include "core/KestConsts.h"
#include "core/RandomNumbers.h"
#include "core/StringList.h"
#include "ml/models/GammaRateVariationModel.h"
#include "ml/models/ModelInfoList.h"
#include "ml/tree/MLTree.h"
#include "tree/PartitionList.h"
#include "tree/TreeData.h"

namespace kest {

class TMPTree;
class TRuntimeProgress;
class TTreeList;

// Progress: true asks the computation to stop; progress -999 is a pure cancel query.
using TMLProgressEvent = std::function<bool(int32_t Progress, const std::string& Status)>;

class TMLTreeAnalyzer : public TCancellable {
 public:
  // Takes ownership of all three; InitTree may be null.
  TMLTreeAnalyzer(std::unique_ptr<TStringList> Seqs, std::unique_ptr<TTreeData> InitTree,
                  std::unique_ptr<TGammaRateVariationModel> Model);
  ~TMLTreeAnalyzer() override;
  TMLTreeAnalyzer(const TMLTreeAnalyzer&) = delete;
  TMLTreeAnalyzer& operator=(const TMLTreeAnalyzer&) = delete;

  const TStringList* OtuNames = nullptr;
  std::string StatusText = "Optimizing tree";
  TMLProgressEvent OnProgress;
  TMLProgressEvent CheckCancelEvent;
  std::function<void(const std::string& Name)> OnRemoveRunStatus;
  std::function<void(const std::string& Name, const std::string& Value)> OnUpdateRunStatus;
  TRuntimeProgress* RuntimeProgress = nullptr;
  std::unique_ptr<TTreeData> InitTree;
  // The start tree that lost the comparison of neighbour joining and parsimony, for the search to try too.
  std::unique_ptr<TTreeData> OtherInitTree;
  // A tree the search starts from too, after its own start, keeping the better result (the little
  // bootstraps' replicates: the full data's tree, shared by them).
  std::shared_ptr<const TTreeData> ExtraStartTree;
  std::unique_ptr<TMLTree> MLTree;
  std::unique_ptr<TStringList> Seqs;
  TModelInfoList ModelInfoList;
  std::unique_ptr<TTreeData> SavedTree;
  std::unique_ptr<TGammaRateVariationModel> SavedModel;
  Extended SavedLogLikelihood = 0;  // of SavedTree under SavedModel
  Extended MLSearchFilter = 1.000000000001;
  int32_t InitialTreeMethod = 4;
  std::vector<Extended> SampleTimes;
  int32_t DataVersion = 4;
  bool OptimizeAll = true;
  bool UseBootTable = false;
  std::unique_ptr<TGammaRateVariationModel> Model;
  bool IsRooted = false;
  bool KeepRoot = false;
  int32_t NoOfThreads = 1;
  int32_t NoOfGammaCats = 5;
  int32_t TotalNoOfSites = 0;
  int32_t SearchLevel = 2;
  bool OptimizeClockTree = false;
  // How many standard errors apart clock rates must lie to stay separate (1 to 3), as the dating run's
  // clock stringency asked; 0 while no run has set it.
  int32_t ClockTestLevel = 0;
  int32_t RizIvozReserved = 2;
  int32_t RizIvozResult = 0;
  bool IsUserTree = false;
  bool Cancelled = false;
  std::vector<Extended> NodeHeights;
  bool UseSiteCount = false;
  int64_t SiteCount = 0;
  uint32_t RandSeed = 7777;
  int32_t InitialBLensMethod = 0;
  const std::vector<int32_t>* BootTable = nullptr;
  // The RizIvoz computer's node values as the session block keeps them (rate, Vh, vb, vr, height, maxh,
  // minh per node) and its four scale factors, held here until the computer keeps nodes of its own.
  std::vector<std::array<Extended, 7>> RizIvozNodeValues;
  std::array<Extended, 4> RizIvozScale{1.0, 0.0, 1.0, 1.0};
  // Work records of the ancestral-state reports.
  TAncStateRecArray AncStates;
  TDateTime StartTime = 0, LastUpdateTime = 0;

  void SetNoOfThreads(int32_t n);
  int32_t GetNoOfThreads() const { return NoOfThreads; }
  void SetMaxIter(int32_t n);
  void SetCancelled(bool Value) override;
  bool HasInitialTree() const { return InitTree != nullptr; }
  bool GetIsUserTree() const { return IsUserTree; }
  const TStringList& GetSeqs() const { return *Seqs; }
  TGammaRateVariationModel* GetModel() const { return Model.get(); }
  int32_t NoOfSeqs() const { return Seqs->Count(); }
  int32_t NoOfSites() const;
  void SetOptimizeAll(bool Value) { OptimizeAll = Value; }
  void SetIsRooted(bool Value) { IsRooted = Value; }
  void SetTotalNoOfSites(bool Use, int64_t Count);
  Extended GetLogLikelihood() const;
  // The log likelihood of the fitted tree: dating without a clock fit replaces the likelihood tree by the
  // time tree, whose own log likelihood GetLogLikelihood then gives.
  Extended FittedLogLikelihood() const;
  void GetTreeData(TTreeData& Tree) const;
  // The fitted model with its parameter count, AICc and BIC over the model's sites and the normalised rate
  // matrix. AICc is not a number (shown as not applicable) when the sites do not exceed the parameters + 1.
  void GetModelInfo(TModelInfo& Info) const;
  void Initialize();
  void Optimize();
  void OptimizeBLens();
  void OptimizeParams();
  // Raises the quiet abort "Operation aborted" once a stop was requested.
  void CheckCancel();
  void RebuildMLTree();
  // Deep copy; the models keep their own classes.
  void Assign(const TMLTreeAnalyzer& Source);

  // Initial trees.
  void SetInitialTree(std::unique_ptr<TTreeData>& Tree);
  // 1: parsimony branch lengths, 2: least squares on distances; then the likelihood tree is (re)built.
  void ComputeInitialBLens(int32_t Method);
  void ResetBLens(int32_t Method);
  // 0 neighbour joining, 3 parsimony, 4 the better of both by log likelihood. CoarseFits: the two trees'
  // branch lengths are fitted to the coarse start fit's tolerance, which the fit after them keeps.
  void MakeInitialTree(int32_t Method, bool CoarseFits = false);
  void MakeParsimonyTrees(int32_t NoOfTrees, TTreeList& Trees, TStringList& Log, std::string& Summary);
  // How a search's start tree is fitted. Coarse: branch lengths and model parameters to a loose tolerance
  // where the data are small, for a search whose final fit is the full one (its branch steps refine them);
  // FullWithOtherStart keeps the full fit where the tree made has another start beside it. KeepLengths:
  // InitTree's lengths (fitted ones) are the fit's start, not least-squares lengths.
  struct TStartFit {
    bool Coarse;
    bool FullWithOtherStart;
    bool KeepLengths;
  };
  static constexpr int32_t kCoarseStartPrecision = 5;
  bool PrepareInitialTree(bool MakeNewTree, TStartFit Fit = {false, false, false});
  // The last start fit was coarse.
  bool StartFitWasCoarse() const { return FStartFitCoarse; }
  void UpdateNodeConsistency();

  // The ML tree search runs on the search thread (MLTreeAnalyzerSearch.cpp).
  bool SearchMLTree(bool FreeInitTree, bool IsReplicate, TRuntimeProgress* ProgressDlg);

  // Dating (MLTreeAnalyzerRizIvoz.cpp): the ML tree handed to its RizIvoz computer, re-optimised under a
  // strict clock with OptimizeClockTree; OnProgress serves one run and is cleared after it. The first run
  // keeps the tree and model as they were in SavedTree and SavedModel.
  void ComputeRizIvozs(TTreeData& Tree, const TStringList& Names, Extended MaxRateRatio);
  // The same, then the computer's node-times table (with sample times when tip-dated) into Results, the
  // internal nodes labelled by Exports.
  void ComputeRizIvozsAndExport(TTreeData& Tree, TStringList& Results, const TStringList& Names,
                                const TStringList& Exports, Extended MaxRateRatio);
  // Calibrated times; Tree null dates the ML tree as it stands. Invalid calibrations raise.
  bool AnchorRizIvozs(TTreeData* Tree, const std::vector<Extended>& MinTimes,
                      const std::vector<Extended>& MaxTimes, Extended MaxRateRatio);
  // The relative height of every RizIvoz node; empty without an ML tree.
  void GetNodeHeights(std::vector<Extended>& Values) const;
  std::string GenerateRizIvozNexus(const TStringList& Names, bool WithCalibrations);
  // The computer's texts and tables of its last run.
  void GenerateRizIvozNewick(const TStringList& Names, bool UseTimes, std::string& Text) const;
  void GenerateCalibratedNodeTimesTable(TStringList& Lines, const TStringList& Names,
                                        const TStringList* Labels, const std::vector<Extended>& MinTimes,
                                        const std::vector<Extended>& MaxTimes);
  void GenerateNodeTimesTable(TStringList& Lines, const TStringList& Names, const TStringList* Labels,
                              const std::vector<Extended>& SampleTimes);
  void GenerateRizIvozsTable(TStringList& Lines, const TStringList& Names, const TStringList* Labels);

  // Ancestral states and site rates (MLTreeAnalyzerReports.cpp): Site 1-based, nodes as in the ML tree.
  bool GetProbOfRateCategoryAtSite(int32_t Site, std::vector<Extended>& Probs);
  // States in the model's order.
  bool ComputeAncStateProb(int32_t Node, int32_t Site, TAncStateRecArray& Recs);
  // Most probable first; Recs grows to the number of states.
  bool GetAncStateProb(TAncStateRecArray& Recs, int64_t Node, int64_t Site);
  bool GetAncStateProbAsText(int32_t Node, int32_t Site, TStringList& Lines);
  bool GetAncStateProbAlphabetical(int32_t Node, int32_t Site, TAncStateRecArray& Recs);
  // Ordered by state name; all 0 when the computation fails.
  void GetExpectedStateProb(int32_t Node, int32_t Site, TAncStateRecArray& Recs);
  bool GetExpectedStateProbAsText(int32_t Node, int32_t Site, TStringList& Lines);
  // Lines sorted by their text; true when there are any.
  bool GetExpectedStateProbSortedAsText(int32_t Node, int32_t Site, TStringList& Lines);
  void GetAllExpectedStateProbs(int32_t Node, std::vector<TAncStateRecArray>& Probs);
  // One entry per sequence: the most probable sequence of internal node NoOfSeqs + i in entry i ("-" where
  // no state is known); the last entry stays empty.
  void GetAncestralSeqs(std::vector<std::unique_ptr<TAncestralSeq>>& Seqs);
  // Expected nucleotide states of every leaf i at every site s into States[i][s - 1].
  void GetAllAncStates(const std::vector<std::vector<TAncStatesReceiver*>>& States);

  // The session block (MLTreeAnalyzerSession.cpp). The layout of the given session version and DataVersion
  // is written (older layouts for the readers' tests); a damaged block raises EKestError and leaves the
  // analyzer as it was.
  static constexpr int32_t kSessionVersion = 1210;
  void WriteToFile(std::ostream& F, int32_t SessionVersion = kSessionVersion) const;
  bool ReadFromFile(std::istream& F, int32_t SessionVersion, bool ExtendedFloats,
                    const std::vector<bool>& OutgroupFlags);

  // Model tests: every candidate fitted on one tree (the initial tree, else a neighbour-joining tree of
  // the data) into ModelInfoList, one record per model in the order given. A stop raises the quiet abort
  // "model selection analysis cancelled" and leaves the untested records with BIC 0; a worker's failure
  // raises its message. The models stay the caller's.
  void TestDNAModels(int32_t MaxThreads);
  void TestProteinModels(int32_t MaxThreads);
  void RunDNAModelTest(bool IsBase, const std::vector<TGammaRateVariationModel*>& Models, int32_t MaxThreads);
  void RunProteinModelTest(bool IsBase, const std::vector<TGammaRateVariationModel*>& Models,
                           int32_t MaxThreads);
  std::unique_ptr<TTreeData> MakeDistanceTree(bool IsNucleotide) const;
  void FillModelInfoFromTree(TModelInfo& Info, TMLTree& Tree) const;
  // Records whose BIC is above 0 (1e-12); 0 without records.
  int32_t NoOfTestedModels() const;
  // Every record whose BIC is not above 0 leaves the list (the list owns its records: they are freed).
  void RemoveUntestedModels();
  // The worker count of the last model test (after the memory budget).
  int32_t ModelTestThreads = 0;
  // The tree the last model test fitted its models on, kept so that its result can name and export it;
  // ModelTestTreeIsDistanceTree tells the analyzer's own neighbour-joining tree from the initial tree.
  std::unique_ptr<TTreeData> ModelTestTree;
  bool ModelTestTreeIsDistanceTree = false;
  // Up to this many sites times sequences, independent fits and searches run side by side, each on its own
  // likelihood tree and part of the threads: the work on a tree this small gains little from more threads.
  static constexpr int64_t kSideBySideCells = 4000000;

 private:
  void RunModelTest(bool IsBase, const std::vector<TGammaRateVariationModel*>& Models, int32_t MaxThreads,
                    bool IsNucleotide);
  std::unique_ptr<TMLTree> NewMLTree(TGammaRateVariationModel& UseModel) const;
  void ComputeParsimonyBLens(TTreeData& Tree);
  void ComputeBLensOf(TTreeData& Tree, int32_t Method);
  // The model's p-distances of the sequences into the full square D, missing ones estimated.
  void FillPDistances(TGammaRateVariationModel& UseModel, PDistanceMatrix D) const;
  int32_t BitsPerState() const;
  bool IsDuplicateTree(const TTreeData& Candidate, const TTreeList& Trees, int32_t Capacity);
  bool HasRFCoalesced(const TTreeList& Trees, TStringList& Log);
  // The initial trees' comparison runs on trees of their own (Slot 0 and 1), which a stop must reach as well.
  void SetScratchTree(TMLTree* Tree, int Slot = 0);
  // A stop may come from another thread at any time: the likelihood tree is replaced under the lock the
  // stop takes, and a tree that comes after the stop starts cancelled. The old tree is freed outside it.
  void ReplaceMLTree(std::unique_ptr<TMLTree> Tree);
  // Ends the work with a user's stop once the analyzer has been cancelled.
  void AbortIfCancelled() const;
  std::mutex FScratchLock;
  TMLTree* FScratchTrees[2] = {nullptr, nullptr};
  std::unique_ptr<TPartitionList> FTopologies;
  bool FStartFitCoarse = false;
  // The parsimony engine over the analyzer's rows, made once for as long as they stay the same: its
  // preparation is half of a start tree's search, and every round scores its tree's consistency.
  TMPTree& ParsimonyEngine();
  std::unique_ptr<TMPTree> FParsimonyTree;
  std::vector<std::string> FParsimonyRows;
  int32_t FParsimonyBits = 0;
  std::vector<double> FMeanRFHistory;
  // The analyzer's own generator, seeded with RandSeed where random orders are drawn.
  TRandomEngine FRandom;
};

// The summary of a fitted model with its parameter count over NoOfSeqs taxa, AICc and BIC over the model's
// sites and the normalised rate matrix.
void FillFittedModelInfo(TModelInfo& Info, TGammaRateVariationModel& Model, int32_t NoOfSeqs, Extended LnL);

// Parsimony searches from several random addition orders at once, one thread each; the topologies found
// are collected in a partition list (one entry per distinct topology).
class TInitMPTreeSearchThread {
 public:
  // Each search runs on a twin of Prepared, which must outlive Run.
  TInitMPTreeSearchThread(TPartitionList& PartitionList, const TMPTree& Prepared, int32_t NoOfThreads);
  // One search per seed, all at once; the trees found go into the list in the order of the seeds. Success
  // and Message tell how it went.
  void Run(const std::vector<uint64_t>& Seeds);
  void AddTrees(const TTreeData& Tree);

  std::string Message;
  bool Success = true;
  int32_t NoOfSearchesDone = 0;
  TMLProgressEvent OnProgress;

 private:
  std::unique_ptr<TTreeData> Search(uint64_t Seed);
  TPartitionList& PartitionList;
  const TMPTree& Prepared;
  int32_t NoOfThreads;
  std::mutex Lock;
};

class TAnalysisInfo;
class TSequence;
class TSequenceList;

// Placement of one target among references. Pairs holds the pairs one after the other (0 and 1, 2 and 3,
// ...; an odd last sequence is ignored); one distance per pair, by the nucleotide or amino-acid computer that
// the analysis's distance options name, each pair on the sites it shares.
void ComputeTargetDistances(const TSequenceList& Pairs, TAnalysisInfo& Info, std::vector<double>& Distances);
// The residues of a pair as the distance computers read them; with the complete or pairwise deletion flag
// (8 or 16) only the sites where both hold a nucleotide letter are kept.
std::array<std::string, 2> MakeSeqPairBits(const TSequence& Seq1, const TSequence& Seq2, int32_t Flags,
                                           int32_t& NoOfSites, bool Amino = false);
// The references' n x n matrix grown by the target as row and column 0; D is not changed.
std::unique_ptr<TDistMatrixGuard> AddTargetToDistMatrix(PDistanceMatrix D, const std::vector<double>& Target);

}  // namespace kest
