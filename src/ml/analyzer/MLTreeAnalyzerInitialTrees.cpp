// The analyzer's initial trees: branch lengths for a given topology, new topologies by neighbour joining or
// parsimony, and the preparation of the first likelihood tree of a search.
#include <algorithm>
#include <cmath>

#include "core/DistanceMatrix.h"
#include "core/KestErrors.h"
#include "ml/analyzer/MLTreeAnalyzer.h"
#include "ml/models/SubstitutionModelFactory.h"
#include "treebuild/OLSBranchLengths.h"
#include "treebuild/TreeComputer.h"

namespace kest {

// Gives a fixed topology its start branch lengths, by parsimony or by least squares on model
// distances, and passes them to the likelihood tree. ComputeInitialBLens works on InitTree,
// ResetBLens on a copy of the likelihood tree's current state; both go through ComputeBLensOf,
// which notes the method used for a later reset. SetInitialTree takes ownership only when the
// taxon count matches; otherwise the caller keeps its tree.
void TMLTreeAnalyzer::SetInitialTree(std::unique_ptr<TTreeData>& Tree) {
  if (!Tree || Tree->NoOfOTUs() != NoOfSeqs()) return;
  InitTree = std::move(Tree);
  InitTree->SetIsBLen(true);
  ComputeInitialBLens(2);
}

void TMLTreeAnalyzer::FillPDistances(TGammaRateVariationModel& UseModel, PDistanceMatrix D) const {
  const int32_t n = NoOfSeqs();
  for (int32_t i = 0; i < n; ++i) D[i][i] = 0;
  UseModel.ComputePDistMatrix(*Seqs, D);
  // A negative entry marks a pair without a distance; one is enough to run the estimation.
  bool missing = false;
  for (int32_t i = 1; i < n && !missing; ++i)
    for (int32_t j = 0; j < i && !missing; ++j) missing = D[i][j] < 0;
  if (missing) EstimateMissingDistances(D, n);
}

int32_t TMLTreeAnalyzer::BitsPerState() const {
  return Model && Model->NoOfStates == 20 ? 32 : 8;
}

void TMLTreeAnalyzer::ComputeBLensOf(TTreeData& Tree, int32_t Method) {
  if (Method == 1) {
    Tree.SetIsBLen(true);
    ComputeParsimonyBLens(Tree);
    InitialBLensMethod = 1;
  } else if (Method == 2) {
    if (!Model->ParamsReady) Model->InitParamsFromSeqs(*Seqs);
    const int32_t n = NoOfSeqs();
    TDistMatrixGuard D(n, true);
    FillPDistances(*Model, D.Get());
    CheckCancel();
    Tree.SetIsBLen(true);
    ComputeOLSBLens(Tree, D.Get());
    // Least squares can give negative lengths, which a likelihood fit cannot start from. For 4
    // taxa the loop covers lengths 0 to 5.
    for (int32_t j = 0; j <= 2 * n - 3; ++j)
      if (Tree.GetBLen(j) < 0) Tree.SetBLen(j, 0);
    InitialBLensMethod = 2;
  }
}

void TMLTreeAnalyzer::ComputeInitialBLens(int32_t Method) {
  if (!InitTree) return;
  ComputeBLensOf(*InitTree, Method);
  CheckCancel();
  if (MLTree) {
    MLTree->SetTreeData(*InitTree);
  } else {
    ReplaceMLTree(NewMLTree(*Model));
    MLTree->OnProgress = CheckCancelEvent;
  }
}

void TMLTreeAnalyzer::ResetBLens(int32_t Method) {
  if (!MLTree) return;
  // Method 0 repeats the last method used; if none has run, the tree stays as it is.
  if (Method == 0) Method = InitialBLensMethod;
  if (Method == 0) return;
  TTreeData tree(NoOfSeqs(), true, false, false);
  MLTree->GetTreeData(tree);
  ComputeBLensOf(tree, Method);
  MLTree->SetBLens(tree);
}

}  // namespace kest
