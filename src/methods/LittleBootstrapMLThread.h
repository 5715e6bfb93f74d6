#pragma once
// The little-bootstrap likelihood analyses in one worker: support of an ML tree from replicates on subsamples
// of the site patterns up-sampled to the full alignment, grown until the support is stable and precise
// (optionally checked once more at a larger subsample), and the branch lengths, gamma shape or Ts/Tv of a
// fixed tree estimated on growing subsamples.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/KestConsts.h"
#include "core/RandomNumbers.h"
#include "methods/LbsGrowthRules.h"
#include "methods/LbsRunLog.h"
#include "ml/threads/BootstrapMLThread.h"

namespace kest {

class TAnalysisInfo;
class TLittleBootstrapCalculator;
class TLittleBootstrapsSummary;
class TLittleBootstrapsVaduzaze;
class TTreeData;
class TTreeList;

class TLittleBootstrapMLThread : public TBootstrapMLThread {
 public:
  // Replicates a subsample needs before a stopped run can keep it.
  static constexpr int32_t kMinSalvageReps = 10;
  static constexpr int32_t kMinSalvageSamples = 5;

  // Raises "unhandled user operation" for an operation no family serves.
  explicit TLittleBootstrapMLThread(TAnalysisInfo& info);
  ~TLittleBootstrapMLThread() override;

  std::string GetThreadName() const override;
  void Search() override;
  void DoOnProgress() override;
  void SetDoubleCheck(bool on);
  // The run was stopped and its result built from the completed subsamples.
  bool Salvaged() const { return FSalvaged; }
  const TLbsRunLog& RunLog() const { return FLog; }
  // Site patterns each sequence covers, made when the subsample size follows the coverage (else empty).
  const std::vector<std::string>& CoverageReport() const { return FCoverageReport; }
  // "Property" table of the run and of its double check.
  std::string GetLbsSummaryText() const;

  TLbsSettings S;
  bool DoDoubleCheck = false;
  bool InDoubleCheck = false;
  int32_t SizeStep = 1;
  int32_t IterationNo = 1;
  int32_t MaxIterations = 100;
  int32_t NumPrecisionResamples = 100;
  int64_t NumSitePatterns = -1;
  int32_t NumSites = 0;
  std::string States;
  std::vector<Extended> AvgMedianBcl, AvgMeanBcl, PercentBcl95;
  std::vector<Extended> BlenMadHistory, GammaHistory, TsTvHistory, SblHistory;
  // Per replicate.
  std::vector<Extended> LnLs, Gammas, TsTvs, IterGammas, IterTsTvs;
  // Per internal branch of the analysed tree: precision of its support (percentage points).
  std::vector<Extended> Precisions;
  Extended AvgPrecisionBcl95 = -1;
  // Called on the worker after every completed replicate with the number done (a progress observer).
  std::function<void(int32_t done)> OnReplicateDone;
  int32_t ReplicatesDone() const { return FDone; }
  const TTreeData* AnalysedTree() const { return FTree.get(); }
  const TLittleBootstrapsSummary* DoubleCheckSummary() const { return FDoubleCheckSummary.get(); }
  // Timing: one entry per subsample, the mean variance of the fixed tree's branch lengths over its
  // replicates.
  std::vector<Extended> BlenVarianceHistory;
  // Timing: the time tree dated from every replicate (the caller takes it), none before the run ends.
  std::unique_ptr<TLittleBootstrapsVaduzaze> TakeDatedTree();
  const TLittleBootstrapsVaduzaze* DatedTree() const { return FDatedTree.get(); }
  // Copies of the replicate trees of every subsample; empty before the first subsample.
  std::vector<std::unique_ptr<TTreeList>> ReplicateTreeLists() const;
  // The subsamples of the last pass (none before the run).
  const TLittleBootstrapCalculator* Calculator() const { return FCalc.get(); }

 protected:
  void Execute() override;
  void TerminatedSet() override;

 private:
  TAnalysisInfo& Info() const { return *MLAnalysisInfo; }
  bool Iterative() const { return IsLbsIterativeOperation(FOperation); }
  void Log(const std::string& text);
  void LogStatus(const std::string& info, bool withSupport, bool provisional = false);
  TLbsLogFigures Figures() const;
  int64_t CurrentSubsampleSites() const;
  void SetStatus(const std::string& name, const std::string& value);

  void DetermineSubsampleSize(const std::vector<int32_t>& coverage);
  void SetUpSubsampling();
  void PrepareSubsample(int32_t i);
  bool RunSubsampling();
  bool RunIterative();
  void RunInitialReplicates();
  void AddReplicates();
  bool AddSubsample();
  // One replicate on subsample i: its weights drawn from the stream of (seed, i, k).
  void RunReplicate(int32_t i);
  bool NeedMoreReplicates(bool againstTarget);
  bool NeedMoreRepsForPrecision(bool againstTarget);
  bool PrecisionTest(bool againstTarget, double threshold);
  bool AvgBclStable();
  int32_t CountBcl95() const;
  void UpdateSupportValues(bool adding);
  // The split counts of FTree over the n taxa, median supports onto its nodes.
  void SupportsOntoTree(int32_t n);
  void ConsensusCheck();
  void AddSupportSummary(const std::vector<Extended>& counts, bool provisional);
  void RefreshPrecision();
  void IterationMeans();
  bool IterativeTest();
  void FinalizeSubsampling();
  void FillSummary(TLittleBootstrapsSummary& summary) const;
  void Salvage();
  TRandomEngine& Stream(int32_t i, int32_t k);
  // Runs a search or fit of the analyzer, which a stop reaches meanwhile; a stop ends it with EAbort.
  void RunChild(TMLTreeAnalyzer& child, const std::function<bool()>& run);
  // The ML tree of the whole data, the second start of every subsampled replicate's search.
  void SearchFullData();
  // Timing on a fixed tree.
  void MeanBranchLengths();
  void BlenVariance(int32_t i);
  bool BlenVarianceWantsMore();
  bool BlenLengthsNeedMoreReps();
  void DateMeanBranchLengths(std::unique_ptr<TTreeData>& rizivozTree);

  TDistTreeDlgOption FOperation;
  TLbsRunLog FLog;
  std::vector<std::string> FCoverageReport;
  TRandomEngine FRandom;
  std::unique_ptr<TLittleBootstrapCalculator> FCalc, FTwin;
  std::unique_ptr<TLittleBootstrapsSummary> FSummary, FDoubleCheckSummary;
  std::unique_ptr<TTreeData> FTree;
  std::shared_ptr<const TTreeData> FFullDataTree;
  std::unique_ptr<TLittleBootstrapsVaduzaze> FDatedTree;
  std::vector<bool> FOutgroup;
  std::vector<std::string> FSaved;
  std::vector<std::vector<Extended>> FBranchLengths;
  std::vector<Extended> FMedianCounts, FMeanCounts;
  std::string FStatusText = "Generating Little Bootstraps";
  int32_t FDone = 0;
  int32_t FTotal = 0;
  int32_t FCurrentSample = 0;
  bool FFinalized = false;
  bool FSalvaged = false;
  std::mutex FChildLock;
  TMLTreeAnalyzer* FChild = nullptr;
};

}  // namespace kest
