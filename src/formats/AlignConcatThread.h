#pragma once
// Runs the concatenation of a folder's alignments in a worker: progress and status reach the window
// thread through synchronised calls, a stop arrives as the progress callback's answer, and the joined
// alignment with its domains is taken by the termination handler on the window thread.
#include <functional>
#include <memory>
#include <string>

#include "core/KESTThread.h"
#include "formats/DataFileInfo.h"

namespace kest {

class TAlignmentConcatenator;
class TAllDomainInfo;
class TFastSequenceList;

class TAlignConcatThread : public TKESTThread {
 public:
  // (percent, status text) on the window thread; true asks to stop.
  using TConcatProgress = std::function<bool(int percent, const std::string& status)>;
  // (key, value) on the window thread.
  using TConcatStatus = std::function<void(const std::string& key, const std::string& value)>;

  // The information is copied.
  TAlignConcatThread(const std::string& folder, const TDataFileInfo& info);
  ~TAlignConcatThread() override;

  bool IsSuccess() const { return FIsSuccess; }
  bool IsCancelled() const { return FCancelled; }
  std::string GetLogText() const;
  // The names the loaders told apart, one line each; empty when none.
  std::string GetWarningsText() const;
  int32_t FileCount() const;
  // The joined alignment, still owned by the thread; TakeAlignment hands it over.
  TFastSequenceList* GetAlignment() const;
  std::unique_ptr<TFastSequenceList> TakeAlignment();
  std::unique_ptr<TAllDomainInfo> TakeDomains();

  TConcatProgress OnProgress;
  TConcatStatus OnStatus;

 protected:
  void Execute() override;

 private:
  bool ReportProgress(int percent, const std::string& status);
  void ReportStatus(const std::vector<std::pair<std::string, std::string>>& lines);

  TDataFileInfo FInfo;
  std::unique_ptr<TAlignmentConcatenator> FConcatenator;
  bool FIsSuccess = false;
  bool FCancelled = false;
};

}  // namespace kest
