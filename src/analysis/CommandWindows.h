#pragma once
// Windows that analysis commands open but other parts of the program build (the divergence-time and
// external-tool wizards, the gene-duplication wizard, module windows), the usage reports of finished
// analyses, and the distance results display. Each part installs its own when it is linked in; a command
// whose window is missing says it is not available instead of opening it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/ProcessPack.h"
#include "core/DistTreeDlgOption.h"

namespace kest {

class IAnalysisRunRecord;

enum TCommandWindowKind {
  cwVaduzazeWizard,     // divergence-time wizard
  cwAnalysisWizard,     // external-tool wizard, shown modally
  cwGeneDupsWizard,     // gene-duplication wizard
  cwOstrivane,          // tumour-clone module window (one per program)
  cwMutationDiagnosis,  // mutation-diagnosis welcome window, modal
  cwEslOptions,         // sparse-learning options dialog
  cwCommandWindowKindCount
};

// What a command hands its window. A wizard that keeps the request takes Pack out of it; what is left is
// freed by the command when the call returns (after a modal window has closed).
struct TCommandWindowRequest {
  TDistTreeDlgOption Operation = dtdoUnknown;
  std::unique_ptr<TProcessPack> Pack;
  bool TipDating = false;
  int BranchLengthMode = 0;  // 1: needs a tree with branch lengths, 2: calibrations only
  int AnalysisFamily = 0;    // 1 DeduRoda, 2 EP
  int Target = 0;            // external tool: 0 codon-selection web service, 1 IQ-TREE
  bool ModelSelection = false;
  bool TreeInference = false;
  bool InitAnalysisInfo = false;  // sequence data are active: the wizard prepares its analysis record
  int Step = 0;
  bool DataSizeCaption = false;  // the tray entry shows the data size
  // Set by a factory whose wizard outlives the call: frees the wizard while it still exists.
  std::function<void()> FreeWindow;
  // Set by the command: the factory calls it when its wizard closes.
  std::function<void()> WindowClosed;
};

using TCommandWindowFactory = std::function<void(TCommandWindowRequest& request)>;
TCommandWindowFactory RegisterCommandWindowFactory(TCommandWindowKind kind, TCommandWindowFactory factory);
std::string CommandWindowName(TCommandWindowKind kind);
// Runs the factory; without one shows "The <window> is not available in this build." and returns false.
bool OpenCommandWindow(TCommandWindowKind kind, TCommandWindowRequest& request);

// A tree window that received the analysis of a result lets the wizards that set it up go; nothing until
// the main window installs its release.
std::function<void()> SetCommandWizardsRelease(std::function<void()> release);
void ReleaseCommandWizards();

// Usage reports of finished analyses; nothing is reported until the reporter is installed.
struct TUsageReporter {
  std::function<void(const IAnalysisRunRecord* info)> Analysis;
  // name, data-type code (2 nucleotide, 3 protein, 24 coding), extra lines
  std::function<void(const std::string& name, int dataType, const std::vector<std::string>& lines)> Simple;
};
TUsageReporter SetUsageReporter(TUsageReporter reporter);
void ReportAnalysisUsage(const IAnalysisRunRecord* info);
void ReportSimpleAnalysisUsage(const std::string& name, int dataType,
                               const std::vector<std::string>& lines = {});

}  // namespace kest
