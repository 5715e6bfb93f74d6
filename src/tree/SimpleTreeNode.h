#pragma once
// The linked node that analyses walk up and down; a tree is an owning array of 2n-1 of them indexed by
// node number, taxa first.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/KestConsts.h"
#include "core/StringList.h"

namespace kest {

class TBinaryReader;
class TBinaryWriter;
class TPatristicDistances;

class TSimpleTreeNode {
 public:
  TSimpleTreeNode();
  ~TSimpleTreeNode();
  TSimpleTreeNode(const TSimpleTreeNode&) = delete;
  TSimpleTreeNode& operator=(const TSimpleTreeNode&) = delete;

  void* Data = nullptr;  // attached by an analysis, not owned
  std::string Name;      // lower case, for matching
  int32_t OTUNumber = 0;
  int32_t Size = -1;
  int32_t Depth = -1;
  TSimpleTreeNode* Ancestor = nullptr;
  TSimpleTreeNode* Des1 = nullptr;
  TSimpleTreeNode* Des2 = nullptr;
  int32_t NodeIndex = -1;
  int32_t Tag1 = -1;
  bool Flag1 = false;
  bool Flag2 = false;
  bool IsOTU = false;
  bool IsOutgroup = false;
  bool Flag3 = false;
  std::string SequenceName;
  std::string Sequence;
  TStringList Labels;
  int32_t Tag2 = -1;
  std::string InternalLabel;
  std::string ComplementLabel;
  std::string Text1, Text2, Text3, Text4, Text5;
  double DataCoverage = 0;
  std::vector<std::pair<int32_t, int32_t>> SiteFlags;
  double SE = 0;
  double StdDev = 0;
  double BLen = 0;
  double Stats = 0;
  double MeanBcl = 0;
  double Value3 = 0;
  double Value4 = 0;
  bool SavedOutgroup = false;
  std::vector<TBooleanByte> Members;
  std::unique_ptr<TPatristicDistances> PatristicDistances;

  void SetName(const std::string& text);
  void SetData(void* object) { Data = object; }
  void SetHasPatristicDistances(bool on);
  bool HasPatristicDistances() const;
  bool IsCherry() const;
  bool Des1IsOTU() const;
  bool Des2IsOTU() const;
  // NodeIndex of every taxon below the node, first child first; empty for a taxon.
  static std::vector<int32_t> GetLeafIndices(const TSimpleTreeNode* node);
  void SetClusterStrings();
  // 39 bytes: NodeIndex, IsOTU, IsOutgroup, Flag3, Stats, MeanBcl, Value3, SE.
  void WriteToStream(TBinaryWriter& stream) const;
  void ReadFromStream(TBinaryReader& stream, int32_t version);
};

using TSimpleTreeNodeArray = std::vector<std::unique_ptr<TSimpleTreeNode>>;

// Names, links (to the destination's nodes), tags, flags, labels, texts, support and patristic distances
// of every source node into the destination node of the same position.
void CopySimpleTreeNodes(const TSimpleTreeNodeArray& source, TSimpleTreeNodeArray& destination);

}  // namespace kest
