#pragma once
// Ordinary least-squares branch lengths of a fixed topology from the sums of distances across its
// branches, on a tree re-hung on one taxon; the node machinery is shared with the minimum-evolution
// search, which refits a few branches after each local rearrangement.
#include <cstdint>
#include <vector>

#include "core/DistanceMatrix.h"
#include "core/KestConsts.h"

namespace kest {

class TTreeData;

struct TOLSNode {
  int32_t Index = 0;
  double BLen = 0;
  // Total distance across the branch above the node (a leaf: its row sum).
  double SumAcross = 0;
  // Length changes of the two nearest-neighbour alternatives at this node.
  double Delta[2] = {0, 0};
  int32_t Parent = -1;
  int32_t Sibling = -1;
  int32_t Des1 = -1;
  int32_t Des2 = -1;
  bool Done = false;
  bool IsLeaf = false;
  // Leaf list and sum wait to be refilled.
  bool Stale = false;
  // The leaves below, ascending.
  std::vector<int32_t> Leaves;
};

// The 2n-1 OLS nodes of one tree, linked by node numbers.
class TOLSTree {
 public:
  // Nodes from the tree's node pairs; the root is the internal node that is nobody's child.
  void BuildNodes(const TTreeData& tree);
  int32_t NoOfOTUs() const { return FN; }
  int32_t Root() const { return FRoot; }
  TOLSNode& operator[](int32_t i) { return Nodes[static_cast<size_t>(i)]; }
  const TOLSNode& operator[](int32_t i) const { return Nodes[static_cast<size_t>(i)]; }

  // Re-roots on the branch of the taxon without changing the unrooted topology: the root's first child
  // becomes the taxon, its second the taxon's former parent.
  void RehangOnTaxon(int32_t taxon);
  void FillSiblings();
  // Every leaf list and every sum across a branch (the root's excepted).
  void FillLeafLists();
  void FillSums(PDistanceMatrix D);
  // Marks a node for RefreshStale, which refills the marked nodes' leaf lists and sums, children first.
  void MarkStale(int32_t x);
  void RefreshStale(PDistanceMatrix D);
  void RefreshStale(PDistanceMatrix D, const std::vector<int32_t>& nodes);
  int32_t LeafCount(int32_t x) const { return static_cast<int32_t>((*this)[x].Leaves.size()); }

  // The fitted length of the branch above x from the current sums (0 for the root and the taxon the tree
  // hangs on).
  double BranchLengthOf(int32_t x) const;
  // Fits every branch into BLen; returns the tree length.
  double AllBranchLengths();

  // x leaves the tree together with its parent q, whose place the sibling of x takes.
  void DetachSubtree(int32_t x);
  // Puts the free node q on the branch above r, with x as its first child and r as its second.
  void InsertSubtree(int32_t q, int32_t x, int32_t r);

  // Node pairs, branch lengths (BLen), frequency 1 and value into the tree.
  void WriteTree(TTreeData& tree, double value) const;

  std::vector<TOLSNode> Nodes;

 private:
  void MergeLeaves(int32_t x);
  double SumBetween(PDistanceMatrix D, int32_t a, int32_t b) const;
  void RefillNode(PDistanceMatrix D, int32_t x);
  void ReplaceChild(int32_t parent, int32_t from, int32_t to);

  int32_t FN = 0;
  int32_t FRoot = -1;
};

// Fits OLS lengths to the tree's topology (n >= 3) and writes them into its branch lengths; the edge
// between the two children of the root is carried by the child away from the last taxon. Sets the
// matrix diagonal to 0. Returns the tree length.
Extended ComputeOLSBLens(TTreeData& tree, PDistanceMatrix D);

}  // namespace kest
