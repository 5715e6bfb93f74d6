#pragma once
// The minor-allele search in the background: the sites whose minor-allele frequency lies in a range, their
// report, and the groups of sequences identical at those sites. The thread only computes; its completion
// handler installs the finding in the data set with ApplyResult on the window thread.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "core/KESTThread.h"
#include "core/StringList.h"
#include "data/AlleleFrequency.h"

namespace kest {

class TD_InputSeqData;
class TRuntimeProgress;

class TAlleleFreqsThread : public TKESTThread {
 public:
  // Frequencies as fractions (0 to 1); the data set is the active one unless given.
  TAlleleFreqsThread(TRuntimeProgress* progress, double minFrequency, double maxFrequency, bool useReference,
                     bool includeReference, TD_InputSeqData* data = nullptr);

  // The data set's progress hook: true asks the search to stop.
  bool ProgressHook(int percent, const std::string& status);
  // On the window thread, once the thread has ended: the sites, entropies and group names into the data set.
  void ApplyResult();

  bool Found = false;
  bool IncludeReference = false;
  bool UseReference = false;
  int32_t GroupCount = 0;
  std::unique_ptr<TStringList> Report;
  TRuntimeProgress* Progress = nullptr;  // not owned
  double MinFrequency = 0;
  double MaxFrequency = 0;
  TAlleleFreqSearchResult Result;

  int ProgressPercent() const;
  std::string StatusText() const;

 protected:
  void Execute() override;

 private:
  TD_InputSeqData* FData;
  mutable std::mutex FStatusLock;
  std::atomic<bool> FStopAsked{false};
  int FProgressPercent = 0;
  std::string FStatusText;
};

}  // namespace kest
