#pragma once
// The hand-over of a finished pairwise-distance run to a results matrix window.
#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/DistTreeDlgOption.h"
#include "core/DistanceMatrix.h"
#include "core/StringList.h"
#include "results/MatrixCaption.h"

class QWidget;

namespace kest {

class TAnalysisInfo;
class TDistCommandThread;
class TDisplayMatrixDlg;
class TWorkflowElement;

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
  TCaptionFlags CaptionFlags;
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
// installs). A settings-only request of a workflow element also gets the results wrapper.
bool ShowDistCommandResult(TDistCommandThread& thread, std::string& messages);

// A finished distance command of a workflow: its window, kept (hidden when closed, not freed) while the
// wrapper owns it, and the table of its values. The element whose request it answered frees it; the window
// goes with it while owned, and with the window the analysis.
class TDistCommandResultsWrapper {
 public:
  TDistCommandResultsWrapper() = default;
  ~TDistCommandResultsWrapper();
  TDistCommandResultsWrapper(const TDistCommandResultsWrapper&) = delete;
  TDistCommandResultsWrapper& operator=(const TDistCommandResultsWrapper&) = delete;

  bool OwnsWindow = true;
  TWorkflowElement* Owner = nullptr;  // the element whose request it answered; not owned
  TDistTreeDlgOption Operation = dtdoPairwiseDist;
  QPointer<TDisplayMatrixDlg> ResultsWindow;
  // The values as CSV lines (5 decimals, with the second values where there are any).
  TStringList ExportTable;
};

// How a result window reaches the list of forms of the element that owns a request; the workflows install
// it. Returns the one installed before.
using TWorkflowFormRegistrar = std::function<void(TWorkflowElement& owner, QWidget& form)>;
TWorkflowFormRegistrar SetWorkflowFormRegistrar(TWorkflowFormRegistrar registrar);
// The form joins the owner's forms through the installed registrar (nothing without one).
void RegisterFormWithWorkflow(TWorkflowElement& owner, QWidget& form);

// Shows a stored workflow result again: the wrapper gives up the window, which gets the summary and is shown
// and registered with the wrapper's element. Raises "missing required TDistCommandResultsWrapper".
void RestoreFromWrapper(TAnalysisInfo& info);

}  // namespace kest
