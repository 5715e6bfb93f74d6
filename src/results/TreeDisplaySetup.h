#pragma once
// Turns one finished tree-producing analysis into a tree explorer window: prepares the analysis's trees
// (captions, support scale, names, rooting, parsimony indices, replicate shortfall), creates the window,
// hands the analysis over and switches on the displays of its kind. Made, used for one display and freed
// by the one-call openers.
#include <memory>
#include <string>

#include "results/TreeExplorerWindow.h"

namespace kest {

class TAnalysisInfo;
class TComputeParsimInfo;
class TModelInfo;

class TTreeDisplaySetup {
 public:
  TTreeDisplaySetup();
  // Never raises: a set-up left unfinalised frees what it still owns and logs it.
  ~TTreeDisplaySetup();
  TTreeDisplaySetup(const TTreeDisplaySetup&) = delete;
  TTreeDisplaySetup& operator=(const TTreeDisplaySetup&) = delete;

  bool Finalized = false;
  std::unique_ptr<TAnalysisInfo> AnalysisInfo;
  double CI = 0, RI = 0, RC = 0, iCI = 0, iRI = 0, iRC = 0;
  std::unique_ptr<TComputeParsimInfo> ParsimInfo;
  TTreeExplorerPtr TreeExplorer;

  void Finalize();

  // Shared steps.
  void PrepareSummary();
  void ReportUsage();
  void PrepareTreeLists();
  // Leaves the window created (and hidden unless the kind shows it).
  void PrepareMLTreeLists();
  void CreateTreeExplorer();
  // True when the display must be abandoned.
  bool CheckBootstrapReplicates();
  void ComputeParsimonyIndices();
  bool TestTreeSession(ITreeExplorerWindow& window);

  // Display operations; each takes the analysis.
  void DisplayDistTree(std::unique_ptr<TAnalysisInfo> info);
  void DisplayDistBootstrapTree(std::unique_ptr<TAnalysisInfo> info);
  void DisplayParsimonyTree(std::unique_ptr<TAnalysisInfo> info);
  void DisplayParsimonyBootstrapTree(std::unique_ptr<TAnalysisInfo> info);
  void DisplayMLTree(std::unique_ptr<TAnalysisInfo> info);
  bool DisplayMLBootstrapTree(std::unique_ptr<TAnalysisInfo> info);
  void DisplayRizivozBLensTree(std::unique_ptr<TAnalysisInfo> info);
  void DisplayRizivozMLTree(std::unique_ptr<TAnalysisInfo> info);
  void DisplayRizivozLSTree(std::unique_ptr<TAnalysisInfo> info);

  // Result pages in the browser window.
  void DisplaySubstitutionPattern(std::unique_ptr<TAnalysisInfo> info);

 private:
  // Reports usage and gives the analysis to the window.
  void HandOver();
  void Finish();
  void Abandon();
  void ShowMLWindow();
  void AddModelInfos(bool always);
  void ShowRizivozWindow(bool rooted);

  bool FHandedOver = false;
};

// The rate matrix of a model in percent as an HTML table: nucleotides in the order A, T/U, C, G with
// transitions bold and transversions italic, amino acids without styles; "-" on the diagonal.
std::string SubstitutionMatrixTable(const TModelInfo& model);

// "Invalid list of parsimony trees. ..." and the other messages of the set-up, for tests and callers.
constexpr const char* kUnequalParsimonyTreesMessage =
    "Invalid list of parsimony trees. The length of at least one tree differs from the other trees";

}  // namespace kest
