#pragma once
// Counts the splits and distinct topologies of many trees over the same taxa: bootstrap support of a
// tree's branches, the trees of the kept topologies, a greedy consensus tree and the split frequency
// summary.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/DistanceMatrix.h"
#include "core/StringList.h"
#include "tree/Partition.h"
#include "tree/TreeData.h"

namespace kest {

class TTreeList;
class TPartitionsBLensList;

// The n-1 descendant pairs of a tree, internal node n+i at index i.
using TNodeArray = std::vector<TNodeInfo>;
TNodeArray NodeArrayOf(const TTreeData& tree);
// The 2n-2 branch lengths of a tree (zeros when it has none).
std::vector<double> BranchLengthsOf(const TTreeData& tree);

// Comparison of two string-list items for a descending sort: trimmed, the greater character at the first
// difference first; an empty item compares byte-wise.
int CompareStringsDescending(const TStringList& list, int i, int j);

class TPartitionList {
 public:
  // noOfOTUs must be at least 3.
  TPartitionList(int32_t noOfOTUs, int32_t maxNoOfTrees, bool rooted, bool keepBLens = false);
  virtual ~TPartitionList();
  TPartitionList(const TPartitionList&) = delete;
  TPartitionList& operator=(const TPartitionList&) = delete;

  bool KeepBLens = false;
  std::unique_ptr<TPartitionsBLensList> BLensList;
  TStringList OTUNames;
  std::string ValueName;
  std::string Value2Name;
  std::string FreqName = "Frequency";
  std::string StatsName;
  // n x n, attached by the owner for the tree display.
  std::unique_ptr<TDistMatrixGuard> DistMatrix;
  TStringList TreeNames;
  bool isRooted = false;
  TStringList Summary;
  // Why replicates failed, as their threads reported it (the first is shown with the shortfall notice).
  TStringList FailureMessages;

  int32_t NoOfOTUs() const { return FNoOfOTUs; }
  int32_t MaxNoOfTrees() const { return FMaxNoOfTrees; }
  // Never below the number of topologies kept.
  void SetMaxNoOfTrees(int32_t m);
  int32_t RootSlot() const { return FRootSlot; }
  const std::vector<double>& LeafBLens() const { return FLeafBLens; }

  void Clear();
  // Hands every kept split and topology to the caller and leaves the list empty.
  void DetachAll(std::vector<std::unique_ptr<TPartition>>* partitions,
                 std::vector<std::unique_ptr<TTopology>>* topologies);
  // Removes topology i (null when out of range); split frequencies stay.
  std::unique_ptr<TTopology> DetachTree(int32_t i);
  // For a newly created list.
  void Assign(const TPartitionList& other);

  // Each returns true when the tree's topology was new and has been kept (distinct mode: new).
  bool AddTreeNodes(const TNodeArray& nodes, double value) { return AddNodes(nodes, value, 1.0); }
  bool AddNodes(const TNodeArray& nodes, double value, double weight);
  bool AddNodesDistinct(const TNodeArray& nodes, double value, double weight);
  // blens: the 2n-2 node-indexed lengths. tree (with its split table) is needed in keep-branch-lengths
  // mode only.
  bool AddNodesWithBLens(const TNodeArray& nodes, const std::vector<double>& blens, bool distinct,
                         double value, double weight, const TTreeData* tree);
  // False for a tree of another number of taxa; the tree's Freq is its weight.
  bool AddTreeData(const TTreeData& tree, bool distinct);
  void AddTreeList(const TTreeList& list, bool distinct);
  // Keep-branch-lengths mode only.
  bool AddTreeWithSplits(TTreeData& tree, double value);
  void AddPartitionList(const TPartitionList& other);

  int32_t GetNoOfTrees() const { return static_cast<int32_t>(FTopologies.size()); }
  int32_t GetNoOfPartitions() const { return static_cast<int32_t>(FPartitions.size()); }
  double GetTreeFreq(int32_t i) const;
  double GetTreeValue(int32_t i) const;
  double GetTreeValue2(int32_t i) const;
  TPartition* GetPartition(int32_t i) const;
  const TTopology* GetTopology(int32_t i) const;
  std::vector<std::unique_ptr<TPartition>> ClonePartitions() const;
  virtual double GetTotalFrequency() const;
  std::string GetStatsName() const { return StatsName.empty() ? FreqName : StatsName; }
  std::string GetTreeName(int32_t i) const;
  void SetTreeName(int32_t i, const std::string& text);
  bool HasBLens() const;
  int32_t FindTreeAboveValue(double x) const;
  // The kept split with this 0/1 text, or with its complement; null when neither is kept.
  TPartition* FindPartition(const std::string& text) const;
  // Support of the tree's internal branches into out (n-2 entries, entry i for node n+i, the two root
  // children sharing one value); the index of the kept topology equal to the tree's, or -1.
  int32_t GetBranchFrequencies(const TNodeArray& nodes, std::vector<double>* out);
  std::unique_ptr<TStringList> GetPartitionStrings(const TTreeData& tree);
  std::unique_ptr<TTreeData> GetTreeData(int32_t i) const;
  void FillTreeList(TTreeList& list) const;
  // The splits accepted greedily by decreasing frequency while compatible with those accepted before,
  // as a resolved tree with the splits' frequencies as support.
  virtual void BuildTreeFromPartitions(TTreeData& tree);
  void SortTopologiesByFreq();
  void BuildPartitionFrequencyList(int32_t reps, double cutoff);
  std::unique_ptr<TStringList> GetSummaryCopy() const { return std::make_unique<TStringList>(Summary); }
  TStringList FrequencySummaryHeader(int32_t reps, double cutoff) const;

 protected:
  // Appends a split (its bits must not be kept yet) and keeps the lookup index current.
  int32_t AppendPartition(std::unique_ptr<TPartition> p);
  int32_t IndexOfSame(const TPartition& p) const;
  const std::vector<std::unique_ptr<TPartition>>& Partitions() const { return FPartitions; }

 private:
  int32_t FNoOfOTUs = 0;
  int32_t FMaxNoOfTrees = 0;
  int32_t FRootSlot = 0;
  int32_t FRootA = -1;
  int32_t FRootB = -1;
  std::vector<TPartition> FWorkPartitions;
  TTopology FWorkTopology;
  std::vector<std::unique_ptr<TPartition>> FPartitions;
  std::vector<std::unique_ptr<TTopology>> FTopologies;
  std::vector<double> FLeafBLens;
  // Bits of every kept split to its index.
  std::unordered_map<std::string, int32_t> FPartitionIndex;

  void ComputePartitions(const TNodeArray& nodes);
  bool MapPartitions();
  int32_t FindTopology() const;
  void SortIndices();
  int32_t AddPartitionCopy(const TPartition& p) { return AppendPartition(std::make_unique<TPartition>(p)); }
  void AddTopologyCopy(const TTopology& t) { FTopologies.push_back(std::make_unique<TTopology>(t)); }
  // The unrooted length of the branch whose split slot i holds, and of taxon t's terminal branch.
  double SlotLength(int32_t i, const std::vector<double>& blens) const;
  double LeafLength(int32_t t, const std::vector<double>& blens) const;
  void RebuildIndex();
};

}  // namespace kest
