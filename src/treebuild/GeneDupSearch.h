#pragma once
// Duplication and speciation events of a gene tree: by species overlap of the two subtrees of each node, or
// by least-common-ancestor reconciliation with a species tree; on its given root, or on every branch at
// once (one pass over the directed branches gives each rooting's count).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kest {

class TTreeData;

class TGeneDupSearch {
 public:
  // leafSpecies[i] is the species of gene leaf i, speciesLeafNames[j] the name of species leaf j; names
  // match ignoring the case of A-Z. Raises EKestError for a malformed tree, a leaf without a species, a
  // species tree that is not one linked tree, or a gene species missing from the species tree.
  TGeneDupSearch(const TTreeData& geneTree, const std::vector<std::string>& leafSpecies,
                 const TTreeData* speciesTree = nullptr,
                 const std::vector<std::string>* speciesLeafNames = nullptr);
  ~TGeneDupSearch();
  TGeneDupSearch(const TGeneDupSearch&) = delete;
  TGeneDupSearch& operator=(const TGeneDupSearch&) = delete;

  bool UsesSpeciesTree() const { return FSpeciesParent.size() > 0; }
  int32_t NoOfOtus() const { return FN; }

  // Writes the flags of every internal node of a tree over the same leaves (leaves get none); returns the
  // number of duplications.
  int32_t MarkRooted(TTreeData& tree) const;

  // The duplication count of each rooting: entry x is the rooting on the branch above node x of the gene
  // tree given to the constructor; -1 for the root and for its second child (whose branch is the first
  // child's once the root is taken out).
  std::vector<int32_t> CountAllRootings() const;
  // That tree rooted on the branch above node x, internal nodes numbered in postorder (root 2n-2), flagged.
  std::unique_ptr<TTreeData> RootedOnBranch(int32_t x) const;
  // Every rooting with the fewest duplications, in node order. stop is asked between result trees with the
  // percent of them built so far; true ends the search with no trees.
  std::vector<std::unique_ptr<TTreeData>> BestRootings(
      int32_t& fewest, const std::function<bool(int32_t percent)>& stop = {}) const;

 private:
  struct TValue;  // what a subtree hands up: its species, its mapping and its duplications
  int32_t FN = 0;
  int32_t FWords = 0;
  std::vector<int32_t> FDes1, FDes2, FParent;  // gene tree as given
  int32_t FRoot = -1;
  std::vector<int32_t> FLeafSpecies;    // species id of each gene leaf
  std::vector<int32_t> FSpeciesLeafOf;  // species id -> species leaf (reconciliation only)
  std::vector<int32_t> FSpeciesParent;  // species tree
  std::vector<int32_t> FSpeciesDepth;

  int32_t Lca(int32_t a, int32_t b) const;
  void Leaf(int32_t leaf, TValue& v) const;
  bool Combine(const TValue& a, const TValue& b, TValue& into) const;
};

// The nodes of a TTreeData as parent / descendant arrays; raises "Invalid internal tree structure. " when
// the pairs do not form one binary tree over 2n-1 nodes. Returns the root.
int32_t LinkTreeNodes(const TTreeData& tree, std::vector<int32_t>& des1, std::vector<int32_t>& des2,
                      std::vector<int32_t>& parent);

}  // namespace kest
