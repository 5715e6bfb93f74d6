/*
 * Copies a node-pair tree record into linked TNode objects, re-roots those on the outgroup, and
 * writes the result back. SetTreeData fills the adapter and must run before the other steps, which
 * walk from Root. In both forms tips take positions 0 to n-1 and pair i makes node n+i, while a
 * node's own index is one higher than its position. The inTaxaSet flags are scratch marks,
 * refilled from the tips' outgroup flags before each search.
 */
#include "tree/FpNodeTreeDataAdapter.h"

#include "core/KestErrors.h"
#include "tree/TreeData.h"
#include "tree/TreeProcs.h"

namespace kest {

void TFpNodeTreeDataAdapter::SetNoOfOTUs(int32_t n) {
  if (n == NoOfOTUs) return;
  NoOfOTUs = n;
  // A rooted binary tree of n tips has n-1 internal nodes: 5 tips give 9 nodes.
  NoOfNodes = 2 * n - 1;
}

void TFpNodeTreeDataAdapter::AllocateNodes() {
  Nodes.clear();
  for (int32_t k = 0; k < NoOfNodes; ++k) {
    auto v = std::make_unique<TNode>();
    v->index = k + 1;
    if (k < NoOfOTUs) {
      v->size = 1;
      v->firstOtu = k + 1;
      v->otu = true;
    }
    v->groupIndex = -1;
    Nodes.push_back(std::move(v));
  }
  // Clearing Nodes freed the old root, and the root search in SetTreeData runs only while Root is
  // null.
  Root = nullptr;
}

void TFpNodeTreeDataAdapter::SetTreeData(const TTreeData& tree) {
  const int32_t n = tree.NoOfOTUs();
  SetNoOfOTUs(n);
  AllocateNodes();
  for (int32_t k = 0; k < n; ++k) Nodes[k]->outgroup = tree.GetIsOutgroupMember(k);
  for (int32_t i = 0; i < n - 1; ++i) {
    const TNodeInfo p = tree.GetNode(i);
    // Children must be in range, differ from the node being made (with n = 4, pair 0 makes node
    // 4), and not belong to an earlier pair.
    if (p.des1 < 0 || p.des1 >= NoOfNodes || p.des2 < 0 || p.des2 >= NoOfNodes || p.des1 == n + i ||
        p.des2 == n + i || Nodes[p.des1]->anc || Nodes[p.des2]->anc)
      throw EKestError("Invalid internal tree structure. Node pair " + std::to_string(i) + " is not valid");
    TNode* v = Nodes[n + i].get();
    v->des1 = Nodes[p.des1].get();
    v->des2 = Nodes[p.des2].get();
    v->des1->anc = v;
    v->des2->anc = v;
  }
  // The root is recognised by having no parent, so it need not be the last node.
  for (int32_t k = 2 * n - 2; k >= n && !Root; --k)
    if (!Nodes[k]->anc) Root = Nodes[k].get();
  if (!Root) throw EKestError("Invalid internal tree structure. The tree has no root");
  for (int32_t k = n; k <= 2 * n - 2; ++k) Nodes[k]->dataCoverage = tree.GetDataCoverage(k - n);
  isBLen = tree.isBLen();
  isSE = tree.isSE();
  isStats = tree.isStats();
  for (int32_t k = 0; k <= 2 * n - 2; ++k) {
    TNode* v = Nodes[k].get();
    if (v == Root) continue;
    if (isBLen) v->blen = tree.GetBLen(k);
    if (isSE) v->se = tree.GetSE(k);
    if (isStats) v->statsValue = tree.GetStats(k);
  }
  // These flags are looked up by tree-wide index k, whereas data coverage above uses the internal
  // number k - n.
  for (int32_t k = n; k <= 2 * n - 2; ++k) {
    Nodes[k]->isGeneDup = tree.GetIsGeneDupEvent(k);
    Nodes[k]->isSpeciation = tree.GetIsSpeciationEvent(k);
  }
}

void TFpNodeTreeDataAdapter::GetTreeData(TTreeData& tree) const {
  const int32_t n = NoOfOTUs;
  tree.SetNoOfOTUs(n);
  tree.SetIsBLen(isBLen);
  tree.SetIsSE(isSE);
  tree.SetIsStats(isStats);
  for (int32_t i = 0; i < n - 1; ++i) {
    const TNode* v = Nodes[n + i].get();
    tree.SetNode(i, v->des1->index - 1, v->des2->index - 1);
  }
  for (int32_t k = 0; k < n; ++k) tree.SetIsOutgroupMember(k, Nodes[k]->outgroup);
  for (int32_t k = 0; k <= 2 * n - 3; ++k) {
    if (isBLen) tree.SetBLen(k, Nodes[k]->blen);
    if (isSE) tree.SetSE(k, Nodes[k]->se);
    if (isStats) tree.SetStats(k, Nodes[k]->statsValue);
  }
}

void TFpNodeTreeDataAdapter::RootOnOutgroup() {
  ComputeNodeSizes(Root);
  for (int32_t k = 0; k < NoOfOTUs; ++k) Nodes[k]->inTaxaSet = Nodes[k]->outgroup;
  TNode* v = FindOutgroupRootNode(Root);
  if (v == Root) return;
  // Heights make the midpoint placement meaningful on the cut branch.
  SetChildHeights(Root);
  MoveRoot(Root, v, true, false);
  ComputeNodeSizes(Root);
  // Mirrors the whole tree when the outgroup came first, leaving the other side in des1, where
  // FindIngroupRoot looks.
  if (Root->des1 && Root->des1->inTaxaSet) SwapAllChildren(Root);
}

void TFpNodeTreeDataAdapter::MarkOutgroupClade() {
  for (int32_t k = 0; k < NoOfOTUs; ++k) Nodes[k]->inTaxaSet = Nodes[k]->outgroup;
  TNode* c = FindMarkedClade(Root, NoOfNodes);
  if (!c) return;
  std::vector<TNode*> stack{c};
  while (!stack.empty()) {
    TNode* v = stack.back();
    stack.pop_back();
    // Every node below the found one is flagged, internal nodes included.
    v->outgroup = true;
    if (v->des1) stack.push_back(v->des1);
    if (v->des2) stack.push_back(v->des2);
  }
}

void TFpNodeTreeDataAdapter::CountIngroupOutgroup(int32_t& ingroup, int32_t& outgroup) const {
  ingroup = outgroup = 0;
  if (!Root) return;
  std::vector<const TNode*> stack;
  if (Root->des1) stack.push_back(Root->des1);
  if (Root->des2) stack.push_back(Root->des2);
  while (!stack.empty()) {
    const TNode* v = stack.back();
    stack.pop_back();
    if (v->otu) {
      (v->outgroup ? outgroup : ingroup)++;
      continue;
    }
    if (v->des1) stack.push_back(v->des1);
    if (v->des2) stack.push_back(v->des2);
  }
}

void TFpNodeTreeDataAdapter::SwapAllChildren(TNode* node) {
  std::vector<TNode*> stack{node};
  while (!stack.empty()) {
    TNode* v = stack.back();
    stack.pop_back();
    // Children are pushed unchecked, so null is skipped here. ((A,B),C) becomes (C,(B,A)).
    if (!v || v->otu) continue;
    std::swap(v->des1, v->des2);
    stack.push_back(v->des1);
    stack.push_back(v->des2);
  }
}

void RootTreeDataOnOutgroup(TTreeData& tree) {
  TFpNodeTreeDataAdapter adapter;
  adapter.SetTreeData(tree);
  adapter.RootOnOutgroup();
  // The caller's tree is written only in this last step, so an exception from SetTreeData leaves
  // it unchanged.
  adapter.GetTreeData(tree);
}

int32_t FindIngroupRoot(const TTreeData& tree) {
  TFpNodeTreeDataAdapter adapter;
  adapter.SetTreeData(tree);
  adapter.RootOnOutgroup();
  // The index belongs to the re-rooted numbering, as the passed tree itself stays unchanged; -1
  // means the root has no first child.
  return adapter.Root && adapter.Root->des1 ? adapter.Root->des1->index - 1 : -1;
}

}  // namespace kest
