#pragma once
// Minimum-evolution search: the tree of least total OLS length, reached from a neighbour-joining (or the
// given) tree by local rearrangements around every internal node, keeping near-best trees on request;
// also the placement of the last taxon on every branch and the OLS fit of a fixed topology.
#include <cstdint>
#include <vector>

#include "treebuild/OLSBranchLengths.h"
#include "treebuild/TreeComputer.h"

namespace kest {

class TTreeList;

class TMETreeComputer : public TCustomTreeComputer {
 public:
  // Works on the list's first tree; the list and matrix belong to the caller.
  TMETreeComputer(TTreeList* treeList, PDistanceMatrix distMat);

  TTreeList* TreeList;
  int32_t MaxNoOfTrees = 1;
  bool MakeInitialNJTree = true;
  double Tolerance = 1e-10;

  int64_t MaxProgress() const override { return 100; }
  // Raises "ME tree making failed." when the search fails; a stop request is no failure.
  void Compute() override;
  // The OLS fit of Tree's topology as the only tree of the list (value = tree length).
  void ComputeOLSBranchLengths();
  // Every placement of taxon n-1 on the tree of the other taxa, best first, in the list.
  void SearchLastOTUPosition();

  // How many rearrangements improved the tree in the last Compute (tests and statistics).
  int64_t Improvements() const { return FImprovements; }

 private:
  // One local rearrangement: the subtrees that move (each with its parent, detached in this order), the
  // targets that rebuild the starting tree and those of each alternative (in insertion order), and the
  // node whose leaf set does not change.
  struct TRearrangement {
    std::vector<int32_t> Moved;
    std::vector<int32_t> Original;
    std::vector<std::vector<int32_t>> Alternatives;
    int32_t Top = -1;
  };

  void InitTree();
  void StoreBestTree(double length);
  void KeepTree(double length);
  bool SwapAcrossBranch(int32_t p, bool improveOnly);
  bool SwapTwoBranches(int32_t p, bool improveOnly);
  bool SwapGrandchildren(int32_t p, bool improveOnly);
  bool SwapOverThreeBranches(int32_t p, bool improveOnly);
  void SwapBranchPair(int32_t p, int32_t q);
  bool TryRearrangement(const TRearrangement& re, bool improveOnly, int32_t deltaNode);

  // Detaches the moved subtrees (returns their parents) and inserts them above the targets.
  std::vector<int32_t> Detach(const std::vector<int32_t>& moved);
  void Insert(const std::vector<int32_t>& moved, const std::vector<int32_t>& carried,
              const std::vector<int32_t>& targets);
  void Undo(const std::vector<int32_t>& moved);
  // Refills the sums of walkFrom and their ancestors below top (adding them to refreshed), and adds the
  // nodes whose fitted length may have changed around them and the touched nodes to the local set.
  void RefreshAround(const std::vector<int32_t>& walkFrom, const std::vector<int32_t>& touched, int32_t top,
                     std::vector<int32_t>& refreshed);
  void ClearLocal();
  // Old and new length sums over FLocal; the new lengths go to FNewLen.
  void LocalSums(double& oldSum, double& newSum);
  void CommitLocal();
  // Keeps the tree with the new local lengths as a candidate, then puts the old lengths back.
  void KeepLocalCandidate(double oldSum, double newSum);
  double BestLength() const;
  bool Cancelled(int percent);

  TOLSTree FNodes;
  std::vector<int32_t> FLocal;
  std::vector<double> FNewLen;
  std::vector<char> FInLocal;
  int64_t FImprovements = 0;
  bool FStopped = false;
  // While searching, the first tree of the list is the current one and keeps its place.
  bool FKeepFirst = true;
};

}  // namespace kest
