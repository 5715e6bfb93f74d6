#pragma once
// Site coverage: for every internal node of a tree, the fraction of sites at which both daughter clades
// hold a taxon with data there. Read from whichever prepared sequences the analysis has: the likelihood
// strings, the distance codes or the parsimony state sets.
#include <cstdint>
#include <functional>

namespace kest {

class TAnalysisInfo;
class TTreeData;

class TSiteCoverageComputer {
 public:
  // Percent done; true stops the computation with the quiet abort "site coverage calculation cancelled
  // by user", the tree left as it was.
  std::function<bool(int32_t Percent)> OnProgress;
  bool UsesDistanceCoding = false;
  bool UsesParsimonyCoding = false;
  bool Done = false;

  void Compute(const TAnalysisInfo& Info, TTreeData& Tree);
};

// Any internal node has coverage.
bool TreeHasSiteCoverage(const TTreeData& Tree);
// The coverage of Tree with the analysis's progress window told; false without sites or on failure.
bool RunSiteCoverage(TAnalysisInfo& Info, TTreeData& Tree);
// Installs the computation that tree searches ask for after they end (analysis/SiteCoverage.h): the first
// result tree gets coverage unless it has some.
void InstallSiteCoverage();

}  // namespace kest
