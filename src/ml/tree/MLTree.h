#pragma once
// The likelihood tree as far as the substitution models drive it: per-branch transition matrices and the log
// likelihood that their parameter steps read and store. The tree itself completes this.
#include <vector>

#include "analysis/Cancellable.h"
#include "core/KestConsts.h"
#include "ml/matrix/ExtMatrix.h"

namespace kest {

// One node of the likelihood tree: here only its transition matrices, one per rate category.
class TMLTreeNode {
 public:
  // Prob[r][i][j]: probability of state j at the node given state i at its parent, in rate category r.
  std::vector<TExtMatrix> Prob;
};

// The likelihood tree on which every maximum-likelihood computation runs.
class TMLTree : public TCancellable {
 public:
  // The last computed log likelihood.
  Extended LogLikelihood = 0.0;

  // Every node's transition matrices from the model's current parameters.
  virtual void ComputeAllProb() = 0;
  // The log likelihood at the current matrices, without storing it.
  virtual Extended ComputeLogLikelihood() = 0;
  // Stores the log likelihood; raises "log likelihood cannot be a positive value but got %.3e" for Value > 0.
  void SetLogLikelihood(Extended Value);
};

}  // namespace kest
