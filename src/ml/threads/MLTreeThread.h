#pragma once
// The thread family of every maximum-likelihood analysis: the base that bridges the engine's progress and
// cancel callbacks to the progress window, and the fit of a given tree.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/DateTime.h"
#include "core/KestConsts.h"
#include "core/StringList.h"
#include "treebuild/TreeSearchThread.h"

namespace kest {

class TAnalysisInfo;
class TMLTreeAnalyzer;

using TMLCheckCancelEvent = std::function<bool(int32_t Progress, const std::string& Status)>;

class TStringList;
class TTreeData;
class TTreePack;

// A copy of the analysis's sequences, for an analyzer to own.
std::unique_ptr<TStringList> AnalysisSeqs(const TAnalysisInfo& Info);
// The breadth of the search that the tree options ask for: 3 fast SPR, 5 extensive SPR, else 1.
int32_t SearchLevelOf(const TTreePack* Pack);

// With a user tree in the options: its Newick text read into the analysis's tree list, and a copy of its
// first tree; null otherwise. Raises EKestError naming the text when it cannot be read.
std::unique_ptr<TTreeData> ImportUserTree(TAnalysisInfo& Info);

// A stable name per exception type for the message list (never a compiler's mangled name).
std::string MLThreadExceptionName(const std::exception& e);

class TMLTreeThread : public TTreeSearchThread {
 public:
  // The analyzer may be null: the thread then builds one in Initialize and hands it to the analysis.
  explicit TMLTreeThread(TMLTreeAnalyzer* Analyzer);
  ~TMLTreeThread() override;

  std::string GetThreadName() const override { return "ML Tree Search"; }
  void DoOnProgress() override;
  virtual bool Initialize() = 0;
  // Answers the Terminated flag as read on entry; a stop asked through ExternalCheckCancel takes effect at
  // the next call.
  virtual bool SearchCheckCancel(int32_t Progress, const std::string& Status);

  // Borrowed: the analysis keeps the analyzer once Initialize handed it over.
  TMLTreeAnalyzer* Analyzer = nullptr;
  // Borrowed; found through the progress window when a launcher did not set it.
  TAnalysisInfo* MLAnalysisInfo = nullptr;
  bool ComputeDataCoverage = false;
  TMLCheckCancelEvent ExternalCheckCancel;
  int32_t PendingProgress = 0;
  std::string PendingStatus;
  TDateTime SearchStartTime = 0;

 protected:
  void Execute() override;
  // The analysis info of the progress window, or null.
  TAnalysisInfo* ProgressAnalysisInfo() const;
  // The "Log Likelihood" row, when the analyzer has a tree with a log likelihood below zero.
  void ShowLogLikelihood();
  // The analyzer's progress bridge: percent and status kept, the window told, the Terminated flag answered.
  bool BridgeProgress(int32_t Progress, const std::string& Status);
  // The analyzer's progress through BridgeProgress and its cancel checks through SearchCheckCancel; the
  // progress call it had is kept in saved.
  void HookAnalyzer(TMLCheckCancelEvent& saved);
  // Gives the analyzer back the saved progress call and drops this thread's, so that nothing of it calls
  // into the thread once it ends; nothing without an analyzer.
  void UnhookAnalyzer(const TMLCheckCancelEvent& saved);
  // The analyzer goes on with the analysis and the progress window may go first: at the end of the run the
  // analyzer and its model leave the window and forget it, on every road.
  void DetachAnalyzerFromProgress();
};

// Fits a given tree: branch lengths and/or model parameters of the user tree, optionally dated under a
// global clock, and the fitted tree put into the analysis's tree list.
class TMLTreeAnalyzeThread : public TMLTreeThread {
 public:
  explicit TMLTreeAnalyzeThread(TMLTreeAnalyzer* Analyzer);
  ~TMLTreeAnalyzeThread() override;

  std::string GetThreadName() const override { return "ML Tree Analysis"; }
  bool Initialize() override;
  void Search() override;

  bool DoOptimizeBLens = false;
  bool DoOptimizeParams = false;
  int32_t TotalNoOfSites = -1;
  TMLCheckCancelEvent SavedOnProgress;
  // Borrowed; index 1..sites, null when every site counts once.
  const std::vector<int32_t>* BootTable = nullptr;
  // Borrowed name=value lines; a value of "outgroup" marks the taxon.
  const TStringList* OutgroupList = nullptr;
};

}  // namespace kest
