#pragma once
// One complete in-process multiple alignment in a worker thread: it reads the rows handed over, runs the
// stages of TClustalRun and writes the aligned rows back into the caller's list only on success.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "alignment/clustalw/ClustalRun.h"
#include "core/KESTThread.h"

namespace kest {

class TTreeData;

enum TDNAMatrix { iub, clustalw };
enum TProteinMatrix { blosum, pam, gonnet, identity };

// The progress window as the thread sees it; its Cancel terminates the thread, its bars read the counters.
class IClustalWProgressView {
 public:
  virtual ~IClustalWProgressView() = default;
  // On the GUI thread, once the maxima are known; a window shows itself unless it reports to a receiver.
  virtual void BarsInitialised(int32_t pairwiseMax, int32_t multipleMax) = 0;
};

class TClustalWThread : public TKESTThread {
 public:
  TClustalWThread();
  ~TClustalWThread() override;

  TClustalWSettings Settings;
  void SetDNAMatrix(TDNAMatrix m);
  void SetProteinMatrix(TProteinMatrix m);
  void SetResidueSpecificPenalty(bool on) { Settings.ResidueSpecificPenalty = on; }
  void SetHydrophilicPenalty(bool on) { Settings.HydrophilicPenalty = on; }

  // The list is kept: aligned rows are written back into it, row i at index i - 1. Fewer than two rows
  // are not loaded (the run then fails without touching the list).
  void SetSequences(std::vector<std::string>* rows);
  void SetNames(const std::vector<std::string>& names) { FNames = names; }
  void SetProgressDlg(IClustalWProgressView* view) { FProgress = view; }
  // From OnGuideTreeRequest: kept when it has exactly n taxa, else ignored.
  void SetGuideTree(const TTreeData& tree);
  // Called on the GUI thread at the start of the alignment.
  std::function<void(TClustalWThread&)> OnGuideTreeRequest;
  // Pairwise workers: 0 the hardware's count.
  int32_t PairwiseWorkers = 0;

  bool Failed() const { return FFailed; }
  int32_t ReturnValue() const { return FReturnValue; }
  const std::vector<std::string>& Names() const { return FNames; }

  // Progress counters the window reads.
  int32_t PairwiseMax() const { return FPairwiseMax; }
  int32_t MultipleMax() const { return FMultipleMax; }
  int32_t PairwisePosition() const { return FPairwisePos.load(); }
  int32_t MultiplePosition() const { return FMultiplePos.load(); }
  void PairwiseProgressTick();
  void MultipleProgressTick();
  // The run's stages (open to the tests once the run ended).
  const TClustalRun* Run() const { return FRun.get(); }

 protected:
  void Execute() override;

 private:
  bool Align();
  void InitProgress();

  std::vector<std::string>* FList = nullptr;
  std::vector<std::string> FInput;
  std::vector<std::string> FNames;
  std::unique_ptr<TClustalRun> FRun;
  IClustalWProgressView* FProgress = nullptr;
  bool FFailed = false;
  int32_t FReturnValue = 1;
  int32_t FPairwiseMax = 0;
  int32_t FMultipleMax = 0;
  std::atomic<int32_t> FPairwisePos{0};
  std::atomic<int32_t> FMultiplePos{0};
};

}  // namespace kest
