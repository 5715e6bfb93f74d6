#pragma once
// The hand-over of a finished pairwise-distance run to a results matrix window.
#include <memory>
#include <string>
#include <vector>

#include "core/DistanceMatrix.h"
#include "core/StringList.h"

class QWidget;

namespace kest {

class TAnalysisInfo;
class TDistCommandThread;
class TDisplayMatrixDlg;

struct TPairwiseDistInfo {
  TPairwiseDistInfo();
  ~TPairwiseDistInfo();
  TPairwiseDistInfo(TPairwiseDistInfo&&) noexcept;

  std::vector<std::string> TaxonNames;
  std::vector<std::string> GroupNames;  // one per taxon, empty when none, or no entries at all
  std::string Title;
  std::string MethodText;
  TStringList Description;
  std::unique_ptr<TStringList> AnalysisSummary;
  // The analysis the caption reads; the window keeps it. Null: the caption has only the matrix.
  std::unique_ptr<TAnalysisInfo> Analysis;
  std::string TemplateName = "Distance_Matrix.htm";
  std::string ValueCaption = "d";
  std::string SecondCaption = "S.E.";
  // The values are test probabilities (highlighted when small), and may be negative.
  bool IsTestResult = false;
  // The second matrix holds statistics, shown as they are rather than as square roots.
  bool SecondIsStatistic = false;
  bool AllowNegative = false;
  // The window caption after the version prefix; empty: ": Pair-wise Distances (" + Title + ")".
  std::string Caption;
};

// distances and variances: lower triangles of the taxa (variances may be null); copied. The window shows
// the square roots of the variances as standard errors.
TDisplayMatrixDlg* ShowPairwiseDistanceResult(PDistanceMatrix distances, PDistanceMatrix variances,
                                              TPairwiseDistInfo info, QWidget* parent = nullptr);

// The hand-over of a finished distance command to its results window (the finalizer the main window
// installs).
bool ShowDistCommandResult(TDistCommandThread& thread, std::string& messages);

}  // namespace kest
