#include "data/AlleleFreqsThread.h"

#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/RuntimeProgress.h"
#include "data/D_InputSeqData.h"

namespace kest {

TAlleleFreqsThread::TAlleleFreqsThread(TRuntimeProgress* progress, double minFrequency, double maxFrequency,
                                       bool useReference, bool includeReference, TD_InputSeqData* data)
    : IncludeReference(includeReference),
      UseReference(useReference),
      Progress(progress),
      MinFrequency(minFrequency),
      MaxFrequency(maxFrequency),
      FData(data ? data : D_InputSeqData()) {}

bool TAlleleFreqsThread::ProgressHook(int percent, const std::string& status) {
  {
    std::lock_guard<std::mutex> lock(FStatusLock);
    FProgressPercent = percent;
    FStatusText = status;
  }
  // The progress object takes reports from any thread and passes them to its window itself.
  if (Progress && Progress->ProgressAndStatusCheckCancel(percent, "Status", status)) FStopAsked = true;
  if (Terminated()) FStopAsked = true;
  return FStopAsked.load();
}

int TAlleleFreqsThread::ProgressPercent() const {
  std::lock_guard<std::mutex> lock(FStatusLock);
  return FProgressPercent;
}

std::string TAlleleFreqsThread::StatusText() const {
  std::lock_guard<std::mutex> lock(FStatusLock);
  return FStatusText;
}

void TAlleleFreqsThread::Execute() {
  if (!FData) throw EKestError("There is no active sequence data.");
  const TSeqDataProgressEvent hook = [this](int p, const std::string& t) { return ProgressHook(p, t); };
  FData->ComputeAlleleFreqs(UseReference, IncludeReference, MinFrequency, MaxFrequency, Result, hook);
  if (Result.Cancelled) throw EAbort();
  Report = FData->AlleleFreqReportLines(Result, UseReference, MinFrequency, MaxFrequency);
  Found = !Result.Sites.empty();
  if (!Found) {
    AddMessage(Format("No sites with minor allele frequency in the range (%.2f%% - %.2f%%) were found",
                      MinFrequency * 100, MaxFrequency * 100));
    return;
  }
  FData->FindIdenticalSequences(MinFrequency, MaxFrequency, Result, hook);
  if (Result.Cancelled) throw EAbort();
  GroupCount = Result.GroupCount;
}

void TAlleleFreqsThread::ApplyResult() {
  if (FData && !Cancelled() && Success()) FData->ApplyAlleleFreqSearch(Result);
}

}  // namespace kest
