#pragma once
// The imputation of single-cell SNV calls: likelihood trees of the cells alternate with posterior updates
// of every call (correcting false positives and negatives, filling missing calls), cells are grouped into
// clones on the tree and imputed jointly, and the tree of the imputed cells is the result, with a workbook
// of observed and imputed states. A normal cell of all-wild sites roots the trees while it is present.
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/AnalysisInfo.h"
#include "core/KESTThread.h"
#include "core/RuntimeProgress.h"
#include "core/StringList.h"
#include "results/ProcessTreeCmds.h"
#include "tumour/zezi/ZeziTypes.h"

namespace kest {

class TExcelWrite;
class TTreeData;
class TTreeSearchThread;

class TZeziThread : public TKESTThread {
 public:
  // Raises the "invalid ZEZI snv info" message for a letter other than A, T or ?.
  // maxPercentSnvDiffs: the share of sites (percent) below which cells stay one clone; the options row when
  // not given.
  explicit TZeziThread(TTreeRun run, std::optional<double> maxPercentSnvDiffs = std::nullopt);
  ~TZeziThread() override;

  std::string GetThreadName() const override { return "ZEZI"; }
  void RequestStop() override;
  // The run goes with the finished thread to its display.
  TTreeRun TakeRun() { return std::move(FRun); }
  TAnalysisInfo* Info() const { return AnalysisInfo; }

  double MaxIdenticalSnvDiffs = 0;
  std::vector<std::unique_ptr<TZeziCLone>> Clones;
  int32_t Stage = 1;
  bool IsCancelled = false;
  TStringList InputSeqs;
  TAnalysisInfo* AnalysisInfo = nullptr;
  TRuntimeProgress* Progress = nullptr;
  TZeziSnvInfoArrayArray SnvInfos;
  int32_t ProgressPercent = 0;
  // Called on the GUI thread with each percentage; true asks the thread to stop.
  std::function<bool(int32_t percent)> OnProgress;
  // The sequences as imputed so far (the cells, then the normal cell while present).
  TStringList Seqs;

  // Steps, public for the tests that drive them on a prepared thread.
  void UpdateSequencesFromSnvInfos();
  // Clones on a tree rooted at its last taxon (the normal cell), from the internal nodes' sequences
  // (index: node - number of taxa).
  void AnnotateClones(const TTreeData& tree, const std::vector<std::string>& ancestors);
  void ImputeClones();
  std::unique_ptr<TExcelWrite> ExportResults() const;

 protected:
  void Execute() override;

 private:
  void AddNormalSequence();
  void ResetNormalSequence();
  void RemoveNormalSequence();
  void PublishSeqs();
  void SearchMLTree();
  void ComputePosteriors();
  // The engine thread run to its end; raises its failure, aborts on a stop.
  void RunEngine(std::unique_ptr<TTreeSearchThread> thread);
  // Stores and reports the percentage; false when the run is to end.
  bool Report(int32_t percent);
  void RootOnLastTaxon(TTreeData& tree) const;

  TTreeRun FRun;
  std::atomic<TTreeSearchThread*> FEngine{nullptr};
  std::unique_ptr<TTreeData> FCloneTree;
};

// Starts the thread on a prepared analysis with its progress window and termination handler; false when
// it did not start.
bool StartZeziThread(TTreeRun run);
// The main window's launcher reaches the thread through this.
void InstallZeziThreadStarter();
// Where the finished analysis goes; the tree explorer's ZEZI display unless tests put another in.
void SetZeziDisplay(std::function<void(std::unique_ptr<TAnalysisInfo>)> display);

}  // namespace kest
