#pragma once
// The hand-over of a finished pairwise-distance run to a results matrix window.
#include <memory>
#include <string>
#include <vector>

#include "core/DistanceMatrix.h"
#include "core/StringList.h"

class QWidget;

namespace kest {

class TDisplayMatrixDlg;

struct TPairwiseDistInfo {
  std::vector<std::string> TaxonNames;
  std::vector<std::string> GroupNames;  // one per taxon, empty when none, or no entries at all
  std::string Title;
  std::string MethodText;
  TStringList Description;
  std::unique_ptr<TStringList> AnalysisSummary;
};

// distances and variances: lower triangles of the taxa (variances may be null); copied. The window shows
// the square roots of the variances as standard errors.
TDisplayMatrixDlg* ShowPairwiseDistanceResult(PDistanceMatrix distances, PDistanceMatrix variances,
                                              TPairwiseDistInfo info, QWidget* parent = nullptr);

}  // namespace kest
