#pragma once
// The component through which the program runs an in-process alignment: the user's settings (kept in the
// private folder as one JSON line), rows prepared before and restored after one TClustalWThread, the
// progress window or a progress receiver, and a user guide tree read from a Newick file.
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "alignment/clustalw/AlnThread.h"

namespace kest {

class IProgressReceiver;

constexpr const char* kClustalSettingsFile = "Private/Ini/ClustalSession.ini";

// The progress of a run as its window shows it: the thread's two bar counters, and the receiver that takes
// the window's place when one is set. The window class builds on it; without a window factory the
// component uses it as it is, reporting to the receiver only.
class TClustalWProgress : public IClustalWProgressView {
 public:
  ~TClustalWProgress() override = default;
  void BarsInitialised(int32_t pairwiseMax, int32_t multipleMax) override;
  void SetThread(TClustalWThread* thread) { FThread = thread; }
  TClustalWThread* Thread() const { return FThread; }
  void SetProgressReceiver(IProgressReceiver* receiver) { FReceiver = receiver; }
  bool HasProgressReceiver() const { return FReceiver != nullptr; }
  // Reads the thread's counters and reports a changed percentage to the receiver (GUI thread).
  void PollCounters();
  // The run ended with a result: the bars full, 100 reported.
  virtual void RunSucceeded();
  // The component's Hide when the run has ended.
  virtual void HideWindow() {}
  int32_t PairwiseMax() const { return FPairwiseMax; }
  int32_t MultipleMax() const { return FMultipleMax; }
  int32_t PairwisePosition() const { return FPairwisePos; }
  int32_t MultiplePosition() const { return FMultiplePos; }
  // 50 P / Pmax + 50 M / Mmax, each half rounded (halves to even): the bars' maxima are seldom 100.
  int32_t Percent() const;

 protected:
  // On the GUI thread once the maxima are known (the window shows itself there).
  virtual void BarsReady() {}
  // After the positions changed.
  virtual void PositionsChanged() {}
  void Report();

  TClustalWThread* FThread = nullptr;
  IProgressReceiver* FReceiver = nullptr;
  int32_t FPairwiseMax = 0, FMultipleMax = 0;
  int32_t FPairwisePos = 0, FMultiplePos = 0;
  int32_t FLastReported = -1;
};

// The progress window's maker, installed by the window layer.
using TClustalWProgressFactory = std::function<std::unique_ptr<TClustalWProgress>()>;
TClustalWProgressFactory SetClustalWProgressFactory(TClustalWProgressFactory factory);

class TCustomClustalW {
 public:
  using TNotifyEvent = std::function<void(TClustalWThread& sender)>;

  TCustomClustalW();
  virtual ~TCustomClustalW();
  TCustomClustalW(const TCustomClustalW&) = delete;
  TCustomClustalW& operator=(const TCustomClustalW&) = delete;

  // The published settings; SetDefaults gives their defaults.
  TDNAMatrix DNAMatrix{};
  TProteinMatrix ProteinMatrix{};
  double DNAPWGapOpenPenalty{};
  double DNAPWGapExtendPenalty{};
  double DNAGapOpenPenalty{};
  double DNAGapExtendPenalty{};
  double ProteinPWGapOpenPenalty{};
  double ProteinPWGapExtendPenalty{};
  double ProteinGapOpenPenalty{};
  double ProteinGapExtendPenalty{};
  int32_t DivergentCutoff{};
  double TransitionWeight{};
  bool UseNegativeMatrix{};
  bool ResidueSpecificPenalty{};
  bool HydrophilicPenalty{};
  bool EndGapSeparation{};
  int32_t GapSeparationDistance{};
  bool ResetGaps{};
  TNotifyEvent OnTerminate;
  std::string GuideTreeFile;
  bool RequestUntranslate = false;

  bool IsDNA = true;
  bool Succeeded = false;
  // Only the alignment editor's component writes the user's settings when it goes: one that a windowless
  // run configured from its request must not replace them.
  bool SaveSettingsOnDestroy = false;
  // Pairwise workers of the runs (0 the hardware's count).
  int32_t PairwiseWorkers = 0;

  std::vector<std::string>& Sequences() { return FSequences; }
  std::vector<std::string>& SequenceNames() { return FSequenceNames; }
  // An empty list leaves the rows (names) as they are.
  void SetSequences(const std::vector<std::string>& rows);
  void SetSequenceNames(const std::vector<std::string>& names);

  bool ShowProgress() const { return FShowProgress; }
  void SetShowProgress(bool on);
  TClustalWProgress* ProgressDlg() const { return FProgress.get(); }
  void SetProgressReceiver(IProgressReceiver* receiver);
  TClustalWThread* Thread() const { return FThread.get(); }
  // The characters replaced before the last run, in row order.
  const std::string& ReplacedChars() const { return FReplacedChars; }
  bool Running() const { return FThread && !FThread->Finished(); }

  // Prepares the rows and starts a run; returns at once, the result comes through OnTerminate.
  void Align();
  void SetDefaults();

  void SaveSettingsToFile(const std::string& path) const;
  // False for a missing or blank file; raises "invalid json data" for text that is no JSON object.
  bool LoadSettingsFromFile(const std::string& path);
  void WriteSettingsJson(nlohmann::ordered_json& object) const;
  void ReadSettingsJson(const nlohmann::ordered_json& object);
  nlohmann::ordered_json GetSummaryJson() const;

 private:
  void ThreadDone(TClustalWThread& thread);
  void LoadGuideTree(TClustalWThread& thread);

  std::vector<std::string> FSequences;
  std::vector<std::string> FSequenceNames;
  std::unique_ptr<TClustalWThread> FThread;
  std::unique_ptr<TClustalWProgress> FProgress;
  bool FShowProgress = false;
  std::string FReplacedChars;
  bool FDestroying = false;
};

class TClustalW : public TCustomClustalW {
 public:
  TClustalW() = default;
};

// The path of the settings file in the private folder.
std::string ClustalSettingsPath();

// The topology editor shown modally over the data names and a tree file, for names that did not match by
// themselves: the mapped tree as Newick over the data names, empty when the user gave up. Installed by the
// window layer; without one the run goes on with its own tree.
using TGuideTreeMatcher =
    std::function<std::string(const std::vector<std::string>& names, const std::string& treeFile)>;
TGuideTreeMatcher SetGuideTreeMatcher(TGuideTreeMatcher matcher);

}  // namespace kest
