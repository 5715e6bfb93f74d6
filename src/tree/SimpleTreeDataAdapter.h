#pragma once
// Moves trees between the node-pair record and linked simple nodes, and offers on the linked form what
// analyses need: heights and the ultrametric test, default outgroups, cluster strings, site flags, MRCA
// and patristic matrices, pruning, and per-node time summaries.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/DistanceMatrix.h"
#include "core/KestConsts.h"
#include "core/StringList.h"
#include "tree/SimpleTreeNode.h"

namespace kest {

class TTreeData;
class TVaduzazeData;
class TLongintList;
class TNodeTimeData;

// The value that marks an undefined distance.
constexpr double kUndefinedDistance = -214748364.0;

// An internal node's label with the means of its time samples.
class TStringToTimeDataMap {
 public:
  TStringToTimeDataMap(const std::string& label, Extended nodeHeight, Extended divTime, Extended minDivTime,
                       Extended maxDivTime, Extended minNodeHeight, Extended maxNodeHeight,
                       Extended nodeHeightSE)
      : NodeLabel(label),
        NodeHeight(nodeHeight),
        DivTime(divTime),
        MinDivTime(minDivTime),
        MaxDivTime(maxDivTime),
        MinNodeHeight(minNodeHeight),
        MaxNodeHeight(maxNodeHeight),
        NodeHeightSE(nodeHeightSE) {}
  std::string NodeLabel;
  Extended NodeHeight, DivTime, MinDivTime, MaxDivTime, MinNodeHeight, MaxNodeHeight, NodeHeightSE;
};

class TSimpleTreeDataAdapter {
 public:
  TSimpleTreeDataAdapter();
  ~TSimpleTreeDataAdapter();
  TSimpleTreeDataAdapter(const TSimpleTreeDataAdapter&) = delete;
  TSimpleTreeDataAdapter& operator=(const TSimpleTreeDataAdapter&) = delete;

  bool HasStats = false;
  bool HasStdDev = false;
  std::vector<TSimpleTreeNode*> RemovedNodes;
  TSimpleTreeNodeArray Nodes;
  int32_t NoOfNodes = -1;
  int32_t NoOfOTUs = 0;
  TSimpleTreeNode* Root = nullptr;
  TSimpleTreeNode* ReferenceNode = nullptr;
  double TreeValue = 0;

  void SetNoOfOTUs(int32_t n);
  void AllocateNodes();
  void FreeNodes();
  // Raises "Invalid internal tree structure. ..." on an inconsistent tree.
  void SetTreeData(const TTreeData& tree, bool isRooted, bool allowNegative);
  void SetTreeDataAndNames(const TTreeData& tree, bool isRooted, bool allowNegative,
                           const TStringList& names);
  void SetTreeDataAndInternalLabels(const TTreeData& tree, bool isRooted, const TStringList& labels);
  // One time sample per internal node (the root excluded); the adapter keeps the samples until the next
  // load.
  void SetTimeSamplesAndNames(const TVaduzazeData& tree, bool isRooted, const TStringList& names);
  // Into a record of the adapter's number of taxa; support values are not written back.
  void GetTreeData(TTreeData& tree) const;
  std::vector<TSimpleTreeNode*> GetSimpleTreeNodes() const;
  void GetTaxaNames(TStringList& list) const;
  TSimpleTreeNode* FindTaxonNode(const std::string& name) const;

  Extended RootDistance(const TSimpleTreeNode* node) const;
  double GetTreeHeight() const;
  double SumOfBranchLengths() const;
  bool HasNegativeBranchLengths() const;
  // The ingroup's root-to-tip distances all lie within 1e-4 of each other.
  bool IsUltrametric() const;

  void SaveOutgroupFlags();
  void MarkSubtreeAsOutgroup(TSimpleTreeNode* node);
  void MarkOutgroupClade();
  void MarkSmallerRootCladeAsOutgroup();
  void SetDefaultOutgroup(TTreeData& tree);

  // The 0/1 cluster strings of nodes n .. 2n-2 (overwrites every InternalLabel).
  void GetClusterStrings(TStringList& list);
  void ComputeSiteFlags();

  // n x n node numbers of the most recent common ancestors, -1 on the diagonal.
  void GetMrcaMatrix(T2DArrayOfInteger& m) const;
  // kUndefinedDistance when a length on the path is negative.
  double PathLengthToMrca(int32_t mrca, int32_t i, bool oneSided, int32_t j) const;
  // Lower triangle, row i with i+1 entries; the diagonal is not written.
  std::unique_ptr<TDistMatrixGuard> GetPatristicDistances(const TTreeData& tree, bool isRooted,
                                                          bool oneSided);
  // The deepest node whose clade holds every listed taxon; -1 when none does.
  int32_t FindMrcaOfTaxa(TLongintList& taxa) const;

  bool PruneTaxa(const TStringList& names);
  std::vector<std::unique_ptr<TTreeData>> PruneTowardsReference(
      const std::string& referenceName, TStringList& newickTexts,
      std::vector<std::unique_ptr<TStringList>>& nameLists);
  void RemoveSubtree(TSimpleTreeNode* node);
  void MakeSiblingRoot(TSimpleTreeNode* sibling);
  bool ReferenceCanMoveUp() const;
  bool RemoveReferenceSibling();

  // n-2 entries, entry i for internal node n+i.
  void GetNodeTimeDataMaps(std::vector<std::unique_ptr<TStringToTimeDataMap>>& out) const;

 private:
  std::vector<std::unique_ptr<TNodeTimeData>> FTimeData;
  void ComputeCladeSizes();
  void ValidateTree() const;
  // Internal nodes children first, from the root.
  std::vector<TSimpleTreeNode*> PostOrder() const;
};

void GetTreeInternalNodeLabels(TStringList& list, const TTreeData& tree, const TStringList& names);
double GetTreeDataHeight(const TTreeData& tree, const TStringList* names);
double GetNewickTreeHeight(const std::string& text, const TStringList* names);
bool IsTreeDataUltrametric(const TTreeData& tree, const TStringList* names, bool isRooted);
bool IsNewickTreeUltrametric(const std::string& text, const TStringList* names);

}  // namespace kest
