#pragma once
// The model test: every candidate substitution model fitted on one fixed tree, the models handed out in
// list order to workers that each fit on their own copy of the tree with one likelihood thread, so the
// records do not depend on the number of workers. The worker count is bounded by a memory budget.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/KESTThread.h"
#include "core/StringList.h"

namespace kest {

class TGammaRateVariationModel;
class TMLTree;
class TModelInfo;
class TModelInfoList;
class TRuntimeProgress;
class TTestModelsThread;
class TTreeData;

using TTestModelsProgressEvent =
    std::function<bool(int32_t Progress, const std::string& Name, const std::string& Value)>;
// Fills a record from a fitted tree (the analyzer's summary with its criteria).
using TFillModelInfoEvent = std::function<void(TModelInfo& Info, TMLTree& Tree)>;

// The 24 nucleotide candidates (GTR, TN93, HKY, T92, K2, JC; each plain, +I, +G, +G+I) and the 64 protein
// ones (Dayhoff, JTT, WAG, LG, mtREV24, cpREV, rtREV, Poisson; each plain, +I, +G, +G+I and the same +F),
// +G with NoOfGammaCats categories.
std::vector<std::unique_ptr<TGammaRateVariationModel>> MakeDNATestModels(int32_t NoOfGammaCats);
std::vector<std::unique_ptr<TGammaRateVariationModel>> MakeProteinTestModels(int32_t NoOfGammaCats);

class TTestModelsChildThread : public TKESTThread {
 public:
  TTestModelsChildThread(TTestModelsThread* Parent, int32_t Index, const TStringList& Seqs,
                         const TTreeData& Tree, bool UseBootTable, int32_t TotalNoOfSites);
  ~TTestModelsChildThread() override;

  bool UseBootTable = false;
  std::atomic<bool> Success{true};
  int32_t TotalNoOfSites = 0;
  int32_t Index = 0;
  TTestModelsThread* Parent = nullptr;
  std::atomic<bool> Done{false};
  std::unique_ptr<TTreeData> Tree;
  const TStringList* Seqs = nullptr;
  std::atomic<bool> Cancelled{false};
  TRuntimeProgress* RuntimeProgress = nullptr;
  TStringList Log;
  // Models this worker fitted (a test's own accounting).
  int32_t ModelsFitted = 0;

  std::string GetLog() const { return Log.Text(); }
  // The worker's loop: takes models until none is left or the test stops.
  void TestModels();

 protected:
  void Execute() override;

 private:
  void FitModel(int32_t ModelIndex);
};

class TTestModelsThread : public TTestModelsChildThread {
 public:
  // The records of List are replaced by NoOfModels empty ones; the worker count is MaxThreads, at most
  // NoOfModels, lowered to what MemoryPercent of the available memory holds (never below 1).
  TTestModelsThread(const TStringList& Seqs, const TTreeData& Tree, TModelInfoList& List, int32_t NoOfModels,
                    int32_t MaxThreads, bool UseBootTable, int32_t TotalNoOfSites, int32_t MemoryPercent);
  ~TTestModelsThread() override;

  std::string StatusText;
  int32_t MemoryPercent = 50;
  std::string CurrentStatus;
  int32_t NoOfModels = 0;
  int32_t NoOfThreads = 1;
  std::vector<TTestModelsChildThread*> Threads;
  // Borrowed: the caller owns the models.
  std::vector<TGammaRateVariationModel*> Models;
  TModelInfoList* ModelInfoList = nullptr;
  int32_t NextModel = -1;
  int64_t MemoryPerThread = 0;
  int32_t LastThread = 0;
  // 0 when every worker ended normally, 1 when the test was stopped.
  int32_t ReturnValue = 0;
  // Answers true to stop; runs on the GUI thread.
  TTestModelsProgressEvent OnProgress;
  // Polled by the fits (any thread); true stops the test.
  std::function<bool()> StopRequested;
  TFillModelInfoEvent FillModelInfo;

  // Under the lock: the next model index for a worker, -1 when none is left or the test is stopping.
  int32_t GetNextModel(int32_t ThreadIndex);
  void SetChildDone(int32_t ThreadIndex);
  // A worker's fit ended on a failure or a stop: the whole test stops.
  void CancelTest();
  bool ShouldStop() const;
  // The failure message of the first worker that failed with one; empty otherwise.
  std::string FailureMessage() const;

  // Bytes one worker needs: sequences, tree and a probe likelihood tree (x 2.1 for proteins, 1.1
  // otherwise); Sites and Rates are those of the probe model.
  int64_t EstimateMemoryPerThread(const TTreeData& Tree, bool IsProtein, int32_t& Sites, int32_t& Rates);

 protected:
  void Execute() override;

 private:
  void ReportProgress();
  bool AllChildrenDone() const;

  std::mutex FLock;
  std::condition_variable FChanged;
  std::vector<std::unique_ptr<TTestModelsChildThread>> FChildren;
};

}  // namespace kest
