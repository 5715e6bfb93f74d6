#pragma once
// Tree computers that turn a full matrix of pairwise distances into a tree: UPGMA and neighbour joining
// (minimum evolution lives in METreeComputer.h), with the standalone joining and missing-distance routines
// that other analyses use.
#include <cstdint>
#include <functional>
#include <string>

#include "core/DistanceMatrix.h"
#include "core/RandomNumbers.h"
#include "treebuild/JoinKernels.h"

namespace kest {

class TTreeData;

// Status text, a value that is always 0, and the progress value; true asks the computer to stop.
using TTreeComputerProgress =
    std::function<bool(const std::string& status, int32_t unused, int64_t progress)>;

class TTreeComputer {
 public:
  virtual ~TTreeComputer() = default;
  TTreeComputer() = default;
  TTreeComputer(const TTreeComputer&) = delete;
  TTreeComputer& operator=(const TTreeComputer&) = delete;

  TTreeComputerProgress ProgressCallback;
  // Shuffles the pair-scan order before every pair search (drawn from RandomEngine).
  bool RandomOrder = false;
  TRandomEngine RandomEngine{1};

  // The progress value that means finished.
  virtual int64_t MaxProgress() const = 0;
  virtual void Compute() = 0;

 protected:
  // True when the callback asks to stop.
  bool ReportProgress(const std::string& status, int64_t progress) const {
    return ProgressCallback && ProgressCallback(status, 0, progress);
  }
};

// A computer working on a tree and a matrix that both belong to the caller.
class TCustomTreeComputer : public TTreeComputer {
 public:
  TCustomTreeComputer(TTreeData* tree, PDistanceMatrix distMat) : Tree(tree), DistMat(distMat) {}
  TTreeData* Tree;
  PDistanceMatrix DistMat;
  // Which joining kernel runs (tests pin one; results agree).
  TJoinKernel Kernel = jkAuto;
  // False when the last Compute was stopped by the callback (the tree is then incomplete).
  bool Completed() const { return FCompleted; }

 protected:
  // Joins with the criterion, restores the matrix's lower triangle from the upper and reports the end.
  void ComputeJoining(TJoinCriterion criterion, const std::string& status);
  bool FCompleted = false;
};

class TUPGMATreeComputer : public TCustomTreeComputer {
 public:
  using TCustomTreeComputer::TCustomTreeComputer;
  int64_t MaxProgress() const override;
  void Compute() override;
};

class TNJTreeComputer : public TCustomTreeComputer {
 public:
  using TCustomTreeComputer::TCustomTreeComputer;
  int64_t MaxProgress() const override;
  void Compute() override;
};

// Neighbour joining without progress; with randomOrder the scan order is shuffled from engine (a
// generator seeded from the system when none is given).
void MakeNJTree(TTreeData& tree, PDistanceMatrix distMat, bool randomOrder, TRandomEngine* engine = nullptr);

// Fills the missing (negative) distances of a full n x n matrix from the nearest neighbours of the two
// taxa; a pair without any usable estimate becomes 0.
void EstimateMissingDistances(PDistanceMatrix D, int32_t n);

// "parent_of_%d_and_%d" with the 1-based numbers of an internal node's two children; empty for a leaf or
// a node outside the tree.
std::string ParentOfLabel(const TTreeData& tree, int32_t node);

}  // namespace kest
