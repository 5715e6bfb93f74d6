#pragma once
// What the explorer asks about the focused node and its branch, read from the control at call time.
// In a namespace of their own: the tree data model has a node-pair record of the same name.
#include <cstdint>
#include <string>

#include "treedraw/TreeCustomControl.h"

namespace kest::display {

class TNodeInfo {
 public:
  explicit TNodeInfo(TTreeCustomControl& control) : FTree(control) {}
  int32_t Index() const { return FTree.FocusIndex; }
  bool IsOTU() const { return Focused()->otu; }
  bool IsGeneDuplication() const { return Focused()->isGeneDup; }
  bool IsSpeciation() const { return Focused()->isSpeciation; }
  int32_t Des1Index() const;
  int32_t Des2Index() const;
  int32_t Size() const;
  double Height() const;
  double DataCoverage() const;
  std::string Name() const;
  void SetName(const std::string& text);
  // 0 nothing focused, 6 root, 4 compressed, 5 hidden, 3 any other node.
  uint8_t NodeType() const;
  bool ContainsOutgroup() const;

 private:
  const TNode* Focused() const;
  TTreeCustomControl& FTree;
};

class TBranchInfo {
 public:
  explicit TBranchInfo(const TTreeCustomControl& control) : FTree(control) {}
  int32_t Index() const { return Branch() ? FTree.FocusIndex : 0; }
  int32_t AncestorIndex() const;
  // 0 none, 2 to a tip, 3 root branch beside a tip, 4 internal, 5 root branch between two clusters.
  uint8_t BranchType() const;
  double Length() const;
  double TotalLength() const;
  double SE() const;
  double StdDev() const;
  double Stats() const;
  int32_t IntStats() const;
  double Stats2() const;

 private:
  const TNode* Branch() const;
  double Time(const TNode* v) const { return FTree.GetNodeTime(v->index); }
  const TTreeCustomControl& FTree;
};

}  // namespace kest::display
