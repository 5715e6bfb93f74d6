#pragma once
// Per-node data coverage of an analysis's first tree, computed after a tree search when the analysis asks
// for it. The divergence-time subsystem installs the computation; without one nothing is asked.
#include <functional>

namespace kest {

class IAnalysisRunRecord;
class TAnalysisInfo;

// Answers true when the coverage exists or was computed, false on failure.
using TSiteCoverageComputation = std::function<bool(TAnalysisInfo& analysis)>;

void SetSiteCoverageComputation(TSiteCoverageComputation computation);
// True for a null analysis and while no computation is installed.
bool ComputeSiteCoverage(IAnalysisRunRecord* analysis);

}  // namespace kest
