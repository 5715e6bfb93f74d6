/*
 * Runs UPGMA and neighbour joining on a caller's tree and distance matrix, and fills gaps in such
 * a matrix and labels internal nodes for other code. Both computers go through ComputeJoining,
 * where JoinClusters builds the tree; the matrix is then made symmetric again and UPGMA heights
 * become branch lengths. Leaves are numbered 0 to n - 1 and internal nodes n to 2n - 2, with the
 * root last.
 */
#include "treebuild/TreeComputer.h"

#include <random>

#include "core/PascalRtl.h"
#include "tree/TreeData.h"

namespace kest {

namespace {

const char* const kUPGMAStatus = "Searching UPGMA Tree";
const char* const kNJStatus = "Searching NJ Tree";

// Five taxa give 5 * 4 = 20. The count is widened to 64 bits before multiplying, so large trees do
// not overflow; a null tree gives 0.
int64_t PairProgressMax(const TTreeData* tree) {
  const int64_t n = tree ? tree->NoOfOTUs() : 0;
  return n * (n - 1);
}

void RestoreLowerTriangle(PDistanceMatrix D, int32_t n) {
  for (int32_t i = 1; i < n; ++i)
    for (int32_t j = 0; j < i; ++j) D[i][j] = D[j][i];
}

// UPGMA leaves each node's parent height in its branch; parents are numbered above their children, so
// walking down from the root's children converts every node before its first child.
void HeightsToLengths(TTreeData& tree) {
  const int32_t n = tree.NoOfOTUs();
  // With n = 4 this visits nodes 5 and 4; the root, 6, has no parent and is skipped. Either child
  // would do, since both hold the height of the same parent. Leaves keep their value because their
  // own height is 0.
  for (int32_t x = 2 * n - 3; x >= n; --x)
    tree.SetBLen(x, tree.GetBLen(x) - tree.GetBLen(tree.GetNode(x - n).des1));
}

}  // namespace

void TCustomTreeComputer::ComputeJoining(TJoinCriterion criterion, const std::string& status) {
  const int32_t n = Tree->NoOfOTUs();
  if (!Tree->isBLen()) Tree->SetIsBLen(true);
  TJoinProgress progress;
  if (ProgressCallback) progress = [&](int64_t value) { return ReportProgress(status, value); };
  FCompleted =
      JoinClusters(criterion, DistMat, n, *Tree, progress, RandomOrder ? &RandomEngine : nullptr, Kernel);
  // Also runs after a stop, so the caller gets a symmetric matrix back either way.
  RestoreLowerTriangle(DistMat, n);
  if (FCompleted && criterion == jcUPGMA) HeightsToLengths(*Tree);
  ReportProgress(status, MaxProgress());
}

int64_t TUPGMATreeComputer::MaxProgress() const {
  return PairProgressMax(Tree);
}

void TUPGMATreeComputer::Compute() {
  ComputeJoining(jcUPGMA, kUPGMAStatus);
}

int64_t TNJTreeComputer::MaxProgress() const {
  return PairProgressMax(Tree);
}

void TNJTreeComputer::Compute() {
  ComputeJoining(jcNJ, kNJStatus);
}

void MakeNJTree(TTreeData& tree, PDistanceMatrix distMat, bool randomOrder, TRandomEngine* engine) {
  TNJTreeComputer computer(&tree, distMat);
  computer.RandomOrder = randomOrder;
  if (randomOrder) {
    if (engine)
      computer.RandomEngine = *engine;
    else
      computer.RandomEngine.seed(std::random_device{}());
  }
  computer.Compute();
  // The computer worked on a copy of the generator; handing the state back lets the caller's next
  // run continue the sequence instead of repeating it.
  if (randomOrder && engine) *engine = computer.RandomEngine;
}

void EstimateMissingDistances(PDistanceMatrix D, int32_t n) {
  auto known = [&](int32_t a, int32_t b) { return D[a][b] > -0.5; };
  auto neighbours = [&](int32_t i, int32_t& first, int32_t& second) {
    first = 0;
    second = 0;
    double best = 10.0;
    for (int32_t k = 0; k < n; ++k) {
      if (k == i || D[i][k] < 0 || D[i][k] > best) continue;
      second = first;
      first = k;
      best = D[i][k];
    }
  };
  // Estimates are written in place to both triangles, so a pair filled early can serve as a source
  // for later pairs.
  for (int32_t i = 1; i < n; ++i)
    for (int32_t j = 0; j < i; ++j) {
      if (D[i][j] >= 0) continue;
      int32_t fi, si, fj, sj;
      neighbours(i, fi, si);
      neighbours(j, fj, sj);
      double& d = D[i][j];
      if (D[i][fi] < D[j][fj]) {
        if (known(fi, j))
          d = D[fi][j];
        else if (D[i][si] < D[j][fj] && known(si, j))
          d = D[si][j];
        else if (known(j, fj))
          d = D[i][fj];
      }
      if (d < 0) {
        if (known(i, fj))
          d = D[i][fj];
        else if (D[j][sj] < D[i][fi] && known(i, sj))
          d = D[i][sj];
        else
          d = D[fi][fj];
      }
      if (d < 0) {
        if (D[i][si] < D[j][sj] && known(si, fj))
          d = D[si][fj];
        else if (known(fi, sj))
          d = D[fi][sj];
        else
          d = D[si][sj];
      }
      if (d < 0) d = 0;
      D[j][i] = d;
    }
}

std::string ParentOfLabel(const TTreeData& tree, int32_t node) {
  const int32_t n = tree.NoOfOTUs();
  // With n = 4, node 5 reads entry 1; children 0 and 4 give "parent_of_1_and_5".
  if (node < n || node > 2 * n - 2) return "";
  const TNodeInfo pair = tree.GetNode(node - n);
  return Format("parent_of_%d_and_%d", pair.des1 + 1, pair.des2 + 1);
}

}  // namespace kest
