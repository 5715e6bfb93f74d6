#pragma once
// The sparse-learning and Velmora runs as the main window reads them when they end, and the result of a
// finished run, which opens its files by the caption of a menu item.
#include <memory>
#include <string>
#include <vector>

#include "analysis/AnalysisSummary.h"
#include "core/KESTThread.h"
#include "core/RuntimeProgress.h"
#include "core/StringList.h"

namespace kest {

class TEslResult {
 public:
  virtual ~TEslResult() = default;
  virtual std::string Name() const = 0;
  // The captions of the result's files, as its menu lists them.
  virtual std::vector<std::string> ItemCaptions() const = 0;
  // False when the caption is not one of the result's items.
  virtual bool OpenItem(const std::string& caption) = 0;
  virtual std::string ItemHint(const std::string& /*caption*/) const { return {}; }
  // False when the user kept the results (they then stay listed).
  virtual bool ClearResults() { return true; }
};

// The exit code of a run the user stopped.
constexpr int kEslUserCancelled = 999;

class TAnalysisInfo;

class TEslLinkerThread : public TKESTThread {
 public:
  TEslLinkerThread();
  ~TEslLinkerThread() override;

  // The run's analysis (its process type and progress window), owned by the run until the completion
  // handler frees it.
  void AdoptInfo(std::unique_ptr<TAnalysisInfo> info);
  void FreeInfo();
  TAnalysisInfo* Info() const { return FInfo.get(); }

  int ExitCode = 0;
  TStringList Log;
  std::unique_ptr<TEslResult> Result;
  std::unique_ptr<TRuntimeProgress> Progress;
  TAnalysisSummary Summary;
  std::string InputKind;  // "FASTA_FILES" when the run read sequence files
  // The run's scratch folder, removed once its results are kept.
  virtual void DeleteWorkingDir() {}

 private:
  std::unique_ptr<TAnalysisInfo> FInfo;
};

}  // namespace kest
