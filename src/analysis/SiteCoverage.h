#pragma once
// Per-node data coverage of an analysis's first tree, computed after a tree search when the analysis asks
// for it. The divergence-time subsystem installs the computation; without one nothing is asked.
#include <functional>
#include <memory>
#include <string>

#include "core/KESTThread.h"

namespace kest {

class IAnalysisRunRecord;
class TAnalysisInfo;
class TTreeList;

// Answers true when the coverage exists or was computed, false on failure.
using TSiteCoverageComputation = std::function<bool(TAnalysisInfo& analysis)>;

void SetSiteCoverageComputation(TSiteCoverageComputation computation);
// True for a null analysis and while no computation is installed.
bool ComputeSiteCoverage(IAnalysisRunRecord* analysis);

// The background run of the coverage as the main window reads it when it ends: the tree with its
// coverage, shown under the caption.
class TSiteCoverageThread : public TKESTThread {
 public:
  std::shared_ptr<TTreeList> Trees;
  std::string Caption = "Site Coverage";
};

}  // namespace kest
