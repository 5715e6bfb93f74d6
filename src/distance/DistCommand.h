#pragma once
// The distance, diversity and selection-test commands: the launch from a request (options, data subset and
// its checks) and the worker that fills the results the results window shows.
#include <memory>
#include <string>
#include <vector>

#include "analysis/CommandThreads.h"
#include "analysis/DataSubsetOptions.h"
#include "core/StringList.h"
#include "distance/DistSequences.h"

namespace kest {

class IAnalysisOptionsSource;
class TAnalysisInfo;
struct TOptionsDataFacts;
class TDistPack;
class TProcessPack;
class TRuntimeProgress;
class TSeqDistBase;

// The computer of the pack's kind with the pack set and, with a progress window, its progress, status and
// cancel reporting there. Raises "DistComputer not initialized" for a pack of no distance kind.
std::unique_ptr<TSeqDistBase> NewDistComputer(const TDistPack& pack, TRuntimeProgress* progress);
// Runs the computation the pack asks of a set-up computer (the active data's code table for codons); false
// when it was stopped.
bool RunDistComputerFor(TSeqDistBase& computer, const TDistPack& pack);

// One (value, variance) of a selection test as (probability, statistic written over the variance).
struct TSelectionTestValue {
  double Prob = 0;
  double Stat = 0;
};
TSelectionTestValue SelectionTestValue(double d, double v, bool twoSided);

class TDistCommandRun : public TDistCommandThread {
 public:
  TDistCommandRun(std::unique_ptr<TAnalysisInfo> info, TDistTreeDlgOption operation);
  ~TDistCommandRun() override;

 protected:
  void Execute() override;

 private:
  void AllocateResults();
  void InitDistComputer();
  void RunDistComputer();
  void ComputeTestStatistics();
  void HideProgress();

  std::unique_ptr<TSeqDistBase> FComputer;
  TDistSeqList FSeqs;
};

// The prepared blocks in the codes the computer of the subset's unit reads.
TStringList CodedTexts(const TSeqBlockList& blocks, int32_t sites, TDataSubsetOptions options);
// What the options dialog is told of the active sequence data; raises without sequence data.
TOptionsDataFacts SequenceOptionsFacts();

// The reason of a stop for want of common sites (help topic 4511): none, or fewer than ten.
std::string CommonSitesMessage(bool lessThanTen);

// Launches one distance command: the options, the prepared data and its checks, then the worker, which
// descendants choose.
class TDistCommandProcessor {
 public:
  virtual ~TDistCommandProcessor() = default;
  bool Process(TDistTreeDlgOption operation, TProcessPack& request);
  bool ProcessComposition(TDistTreeDlgOption operation, TProcessPack& request) {
    FCompositionTest = true;
    return Process(operation, request);
  }
  const std::vector<std::string>& Messages() const { return FMessages; }

 protected:
  // Hands the info and the progress window to a started worker; raises when it cannot start one.
  virtual void LaunchThread();

  TDistTreeDlgOption FOperation = dtdoPairwiseDist;
  TProcessPack* FRequest = nullptr;
  std::unique_ptr<TAnalysisInfo> FInfo;
  std::unique_ptr<TRuntimeProgress> FProgress;

 private:
  bool GetOptions();
  void PrepareData();
  void CheckCommonSites();

  bool FSelectionTest = false;
  bool FCompositionTest = false;
  TStringList FCodedSeqs;
  std::vector<std::string> FMessages;
};

// Launches one distance command; false when the options were not accepted, and when a settings-only
// request failed. Failures of an interactive request are shown.
bool ProcessDistanceCommand(TDistTreeDlgOption operation, TProcessPack& request);

// The same for the composition distance, disparity index and its test, whose results show as such.
bool ProcessCompositionCommand(TDistTreeDlgOption operation, TProcessPack& request);

// The launcher of the distance commands in the dispatcher's table.
void RegisterDistanceCommandLauncher();

}  // namespace kest
