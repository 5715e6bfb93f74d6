#pragma once
// The heuristic maximum-parsimony engine: informative sites as bit planes on the nodes, starting trees by
// stepwise addition, SPR or TBR rearrangements within a radius, the shortest topologies kept in a
// partition list, and parsimony branch lengths and clade consistency of a given tree.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/DataSubsetOptions.h"
#include "core/RandomNumbers.h"

namespace kest {

class TPartitionList;
class TTreeData;
class TTreeList;
struct TParsimKernels;

// Percent and status; true asks the search to stop.
using TMPProgressCallback = std::function<bool(int32_t percent, const std::string& status)>;

class TMPTree {
 public:
  // Text rows, all read to the length of the first; bitsPerState above 8 reads amino acids.
  TMPTree(const std::vector<std::string>& sequences, int32_t bitsPerState);
  // The same over n rows that row(t) lends for the constructor's run, so that a caller keeps no copy.
  TMPTree(int32_t n, const std::function<const std::string&(int32_t t)>& row, int32_t bitsPerState);
  // Coded rows; bitsPerState 8 reads one byte per site, any other value 32-bit words.
  static std::unique_ptr<TMPTree> CreateFromCodes(const TParsimRows& rows, int32_t noOfSites,
                                                  int32_t bitsPerState);
  ~TMPTree();
  // A new engine over this one's sites and site weights, prepared and packed already (the preparation is
  // most of a short search), with no trees and the search settings of a new engine.
  std::unique_ptr<TMPTree> Twin() const;
  TMPTree(const TMPTree&) = delete;
  TMPTree& operator=(const TMPTree&) = delete;

  TMPProgressCallback ProgressCallback;
  std::string Status = "Searching MP tree";
  int32_t NoOfTreesSearched = 0;
  int32_t SearchLevel = 3;
  bool UseTBR = false;
  bool RandomAddition = false;
  // Above 0: after the search, a final round of TBR at this level (or the search's, when wider) from the
  // end point of every start and from every kept tree, which also keeps every tree as short as a kept one
  // that one such rearrangement reaches (until MaxNoOfTrees). The rearrangement searches alone keep only
  // the equally short trees they happen to pass.
  int32_t FinalRoundLevel = 0;
  // Draws the random addition orders; reseed it for a reproducible run.
  TRandomEngine RandomGenerator;
  // One weight per informative site (bootstrap counts); empty means weight 1 everywhere. Read at the start
  // of every search and evaluation.
  std::vector<int32_t> SiteWeights;

  void SetMaxNoOfTrees(int32_t value);
  void SetNoOfInitialTrees(int32_t value);
  int32_t MaxNoOfTrees() const { return FMaxNoOfTrees; }
  int32_t NoOfInitialTrees() const { return FNoOfInitialTrees; }
  int32_t NoOfOTUs() const { return FNoOfOTUs; }
  int32_t NoOfSites() const { return FNoOfSites; }
  int32_t NoOfInfoSites() const { return FNoOfInfoSites; }
  int32_t BitsPerState() const { return FBitsPerState; }
  int32_t UninformativeChanges() const { return FUninformativeChanges; }
  bool IsInfoSite(int32_t site) const { return FIsInfoSite.at(static_cast<size_t>(site)) != 0; }
  int32_t UniqueStateCount(int32_t leaf) const { return FUniqueStateCount.at(static_cast<size_t>(leaf)); }

  int32_t NoOfTrees() const;
  int32_t GetTreeLength() const;
  int32_t GetNoOfInfoSites() const;
  TPartitionList& BestTrees() { return *FBestTrees; }
  TTreeList& InitialTrees() { return *FInitialTrees; }

  // The whole search; false when the progress callback asked to stop.
  bool Search();
  void GetTreeList(TTreeList& list, bool checkSameLength);
  void GetTreeData(int32_t index, TTreeData& tree);
  // Parsimony length of a given topology over all sites (informative ones plus UninformativeChanges).
  int32_t GetTreeLengthOf(const TTreeData& tree);
  double ComputeMPBLens(TTreeData& tree);
  double ComputeConsistency(TTreeData& tree);

  // The addition order of offset s and stride j (0-based sequence numbers).
  static std::vector<int32_t> AdditionOrder(int32_t n, int32_t offset, int32_t stride);
  // The kernels in use: the AVX2 build unless switched off (the tests compare both).
  void SetVectorised(bool on);

 private:
  TMPTree() = default;
  struct TMove;
  // column(s, codes, counted) fills the n codes of site s and whether each counts as an observed state.
  void PrepareSites(int32_t n, const std::function<void(int32_t s, uint32_t* codes, char* counted)>& column);
  void PackSites();
  uint64_t* Down(int32_t v) { return &FDown[static_cast<size_t>(v) * FStride]; }
  uint64_t* Up(int32_t v) { return &FUp[static_cast<size_t>(v) * FStride]; }
  int64_t Fitch(uint64_t* dest, const uint64_t* a, const uint64_t* b) const;
  int64_t Cost(const uint64_t* a, const uint64_t* b, int64_t bound) const;
  int64_t Cost3(const uint64_t* b, const uint64_t* x, const uint64_t* y, int64_t bound) const;
  int32_t Root() const { return 2 * FNoOfOTUs - 2; }
  int32_t Sibling(int32_t v) const;
  void ReplaceChild(int32_t parent, int32_t oldChild, int32_t newChild);
  void DownPass(int32_t v);
  int64_t ComputeAllSets();
  void LoadTopology(const TTreeData& tree, bool asGiven);
  void OrientFrom(const std::vector<std::vector<int32_t>>& adjacency);
  std::unique_ptr<TTreeData> MakeTreeData() const;
  void MakeInitialTrees();
  void BuildByStepwiseAddition(const std::vector<int32_t>& order);
  void OfferTree(const TTreeData& tree);
  void RecordCurrentTree();
  // False when the progress callback asked to stop.
  bool ImproveCurrentTree(int32_t treeIndex);
  bool FinalRound(const std::vector<std::unique_ptr<TTreeData>>& endPoints);
  // The kept trees one rearrangement away from the current tree and as short; 1 when a shorter tree was
  // found (and kept) on the way, -1 when the progress callback asked to stop, else 0.
  int32_t KeepEqualNeighbours(const TTreeData& current);
  void SearchFrom(int32_t p, TMove& best);
  void CollectRootings(int32_t b);
  void ScoreDown(int32_t v, const uint64_t* upOfV, int32_t level, TMove& best);
  void ScoreEdge(int32_t lower, const uint64_t* downSide, const uint64_t* upSide, TMove& best);
  void ApplyMove(const TMove& move);
  bool Report(int32_t percent);

  int32_t FNoOfOTUs = 0;
  int32_t FNoOfSites = 0;
  int32_t FNoOfInfoSites = 0;
  int32_t FBitsPerState = 8;
  int32_t FPlanes = 4;
  int32_t FUninformativeChanges = 0;
  int32_t FMaxNoOfTrees = 1;
  int32_t FNoOfInitialTrees = 1;
  bool FVectorised = true;
  std::vector<char> FIsInfoSite;
  std::vector<int32_t> FUniqueStateCount;
  // State bits of each leaf at the informative sites (all states for missing data): plane p of leaf t holds
  // informative site k at bit k of its FLeafWords words, from word (t * FPlanes + p) * FLeafWords.
  std::vector<uint64_t> FLeafBits;
  size_t FLeafWords = 0;
  // Packing: words per plane, the weight of every word, and the word and bit of every informative site
  // (-1 when its weight is 0).
  int32_t FWords = 0;
  size_t FStride = 0;
  std::vector<int32_t> FWordWeights;
  std::vector<int32_t> FSiteWord;
  std::vector<int32_t> FSiteBit;
  int64_t FWeightTotal = 0;
  const TParsimKernels* FKernels = nullptr;
  std::vector<int32_t> FAnc, FDes1, FDes2;
  std::vector<char> FSettled;
  std::vector<uint64_t> FDown, FUp;
  // The weights the leaves' rows were last packed for (valid while FPacked).
  std::vector<int32_t> FPackedWeights;
  bool FPacked = false;
  std::vector<int64_t> FLenDown, FLenUp;
  // Scratch sets of the rearrangement search, one pair per level.
  std::vector<uint64_t> FScratch;
  // The moved subtree's sets in each rooting tried (-1 the present one, else the node re-rooted on).
  std::vector<uint64_t> FBSets;
  std::vector<int32_t> FBRoots;
  int32_t FRadius = 3;
  // While set, the rearrangement search also lists here every candidate as short as the present tree.
  std::vector<TMove>* FTies = nullptr;
  std::unique_ptr<TPartitionList> FBestTrees;
  std::unique_ptr<TTreeList> FInitialTrees;
};

}  // namespace kest
