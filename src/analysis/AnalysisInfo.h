#pragma once
// One analysis from its options to its results. Declared here with the members that worker threads and
// the run-time progress read; the analysis set-up completes it.
#include <cstdint>
#include <memory>
#include <vector>

#include "analysis/DistPack.h"
#include "analysis/TreePack.h"
#include "core/StringList.h"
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
  // Owned; may be null.
  std::unique_ptr<TDistPack> MyDistPack;
  // The aligned sequences of a likelihood analysis, one per taxon (borrowed; may be null), and the full
  // set that a subsample was drawn from (borrowed; null outside subsampling).
  const TStringList* MySeqStrings = nullptr;
  const TStringList* MyOriSeqStrings = nullptr;
  bool IsSubsampling = false;
  int32_t NoOfGammaCat = 0;
  // Per-site weights as the substitution models read them (index 1..sites, entry 0 unused); empty when
  // every site counts once.
  std::vector<int32_t> MySiteWeights;

  // Sites before any subset: the first of MyOriSeqStrings, else of MySeqStrings, else 0.
  int32_t OrigNumSites() const {
    if (MyOriSeqStrings && MyOriSeqStrings->Count() > 0)
      return static_cast<int32_t>((*MyOriSeqStrings)[0].size());
    if (MySeqStrings && MySeqStrings->Count() > 0) return static_cast<int32_t>((*MySeqStrings)[0].size());
    return 0;
  }
};

}  // namespace kest
