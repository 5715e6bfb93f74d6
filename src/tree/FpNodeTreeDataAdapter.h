#pragma once
// Moves a tree between the node-pair record and the display's linked node records, so that the node
// procedures can re-root it on its outgroup.
#include <cstdint>
#include <memory>
#include <vector>

#include "tree/Node.h"

namespace kest {

class TTreeData;

class TFpNodeTreeDataAdapter {
 public:
  std::vector<std::unique_ptr<TNode>> Nodes;  // tree node k at position k, node number k+1
  int32_t NoOfNodes = 0;
  int32_t NoOfOTUs = 0;
  TNode* Root = nullptr;
  bool isBLen = false;
  bool isSE = false;
  bool isStats = false;

  void SetNoOfOTUs(int32_t n);
  void AllocateNodes();
  void SetTreeData(const TTreeData& tree);
  void GetTreeData(TTreeData& tree) const;
  void RootOnOutgroup();
  void MarkOutgroupClade();
  void CountIngroupOutgroup(int32_t& ingroup, int32_t& outgroup) const;
  void SwapAllChildren(TNode* node);
};

void RootTreeDataOnOutgroup(TTreeData& tree);
// The tree-record index of the ingroup's root once the tree is rooted on its outgroup.
int32_t FindIngroupRoot(const TTreeData& tree);

}  // namespace kest
