#pragma once
// What the thread base and the run-time progress read and write of the analysis a run belongs to. The
// analysis record implements it, so that these low services need not know the record itself.
#include <cstdint>
#include <string>

namespace kest {

class IAnalysisRunRecord {
 public:
  virtual ~IAnalysisRunRecord() = default;
  // Taxa, sites, threads and groups of the run; -1 for each that is unknown or not positive.
  virtual void RunDataCounts(int& taxa, int& sites, int& threads, int& groups) const = 0;
  // A stopped bootstrap that keeps its completed replicates records their number.
  virtual void SetCompletedBootReps(int32_t reps) = 0;
  // Adds a calculated value to the analysis summary; nothing without a summary.
  virtual void AddRunStatistic(const std::string& name, const std::string& value) = 0;
};

}  // namespace kest
