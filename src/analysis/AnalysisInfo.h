#pragma once
// One analysis from its options to its results. Declared here with the members that worker threads and
// the run-time progress read; the analysis set-up completes it.
#include <cstdint>
#include <memory>
#include <vector>

#include "analysis/TreePack.h"
#include "results/AnalysisSummary.h"

namespace kest {

class TOtuInfo;

class TAnalysisInfo {
 public:
  // The chosen taxa in analysis order (borrowed records); null when not prepared.
  std::unique_ptr<std::vector<TOtuInfo*>> MyUsedOtuInfos;
  int32_t NoOfSeqs = 0;
  int32_t NoOfSites = 0;
  int32_t NoOfGps = 0;
  int32_t NumberOfThreads = 0;
  // Owned; may be null.
  std::unique_ptr<TAnalysisSummary> AnalysisSummary;
  // Owned; may be null. Stopping a bootstrap search that keeps its completed replicates writes their
  // number into BootReps.
  std::unique_ptr<TTreePack> MyTreePack;
};

}  // namespace kest
