#pragma once
// The rules by which a little-bootstrap run sizes its subsamples and decides to add replicates, subsamples
// or sites: each reads only the histories and counts it is given, so a run's choices can be replayed.
#include <cstdint>
#include <string>
#include <vector>

#include "core/DistTreeDlgOption.h"
#include "core/KestConsts.h"

namespace kest {

class TAnalysisInfo;

// The counts a run starts with, derived from the analysis's options.
struct TLbsSettings {
  bool InferTree = false;
  int32_t RepsPerSample = 10;
  int32_t MaxRepsPerSample = 50;
  int32_t NumSamples = 5;
  int32_t MaxNumSamples = 20;
  double SubsamplePercent = 100.0;
  double BasePercent = 100.0;
  int32_t MaxSitesPerSample = -1;
  double TargetPrecision = 2.5;
  bool FixedRepsPerSample = false;
  bool FixedNumSamples = false;
  bool AdaptivePercent = false;
};

// The fixed-tree operations that grow one subsample step by step.
bool IsLbsIterativeOperation(TDistTreeDlgOption op);
// Raises "unhandled user operation" for an operation that no family serves. Switches the analysis's
// adaptive flags as the run needs them (gamma and Ts/Tv never adapt replicates; the iterative operations
// always adapt the site share).
TLbsSettings DeriveLbsSettings(TAnalysisInfo& info, bool inferTree);

// Percentage of site patterns per subsample for k patterns: twice the expected share, at most 100.
double LbsSubsamplePercent(int64_t patternCount, bool isAminoAcid);
// Iterations an iterative run may take at this subsample percentage.
int32_t LbsMaxIterations(double subsamplePercent);
// The subsample percentage of iteration step k (0-based): (k + 1) x base, at most 100, in single precision.
double LbsStepPercent(int32_t step, double basePercent);

// The tolerance of the average-BCL test for the newest entry (percent).
double AvgBclTolerance(Extended newest);
// Stable when the newest entry is within the tolerance of both previous ones; false with fewer than three.
bool AvgBclIsStable(const std::vector<Extended>& history, double& tolerance);
// Change of the newest average BCL against the previous one in percent, negative for a fall; 0 for one.
Extended AvgBclDelta(const std::vector<Extended>& history);

// Closeness with an absolute and a relative tolerance; false for NaN or infinite values.
bool ValuesAreClose(Extended a, Extended b, Extended absTol, Extended relTol);
// The gamma (or Ts/Tv) test of an iterative run: true asks for a larger subsample.
bool NeedLargerSampleForParameter(const std::vector<Extended>& history, double subsamplePercent);
// The branch-length test of an iterative run: true while the sum or the mean change of branch lengths moves.
bool BlensNeedMoreSites(const std::vector<Extended>& madHistory, const std::vector<Extended>& sblHistory);
// Mean relative change of branch lengths between their last two entries (branches with a previous length
// of 0 are skipped; 0 when none qualifies).
Extended MeanRelativeBlenChange(const std::vector<std::vector<Extended>>& perBranch);

// The summary's count of site patterns used: the smaller of the patterns and their share.
int32_t LbsAvgNumConfigsUsed(int64_t patterns, double subsamplePercent);

}  // namespace kest
