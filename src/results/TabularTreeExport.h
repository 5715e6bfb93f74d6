#pragma once
// One tree of a tree list as a text table, one row per node: label, node number, the numbers of its two
// descendants, branch length and, for trees with supports, the median and mean bootstrap confidence limits
// and the standard error of the median. Every cell is followed by a tab.
#include <memory>
#include <vector>

#include "core/StringList.h"

namespace kest {

class TSimpleTreeDataAdapter;
class TSimpleTreeNode;
class TTreeList;

class TTabularTreeExport {
 public:
  // Keeps a private copy of the list.
  explicit TTabularTreeExport(const TTreeList& list);
  ~TTabularTreeExport();
  TTabularTreeExport(const TTabularTreeExport&) = delete;
  TTabularTreeExport& operator=(const TTabularTreeExport&) = delete;

  std::unique_ptr<TStringList> Export(int treeIndex, bool withBranchLengths);

 private:
  void LoadTree(int treeIndex);

  std::unique_ptr<TSimpleTreeDataAdapter> FAdapter;
  std::vector<TSimpleTreeNode*> FNodes;
  std::unique_ptr<TTreeList> FTreeList;
};

}  // namespace kest
