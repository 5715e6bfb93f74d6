#include "formats/AlignConcatThread.h"

#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "formats/AlignmentConcatenator.h"

namespace kest {

TAlignConcatThread::TAlignConcatThread(const std::string& folder, const TDataFileInfo& info)
    : FInfo(info.FileName) {
  FInfo.Assign(info);
  FConcatenator = std::make_unique<TAlignmentConcatenator>(folder, FInfo);
}

TAlignConcatThread::~TAlignConcatThread() = default;

std::string TAlignConcatThread::GetLogText() const {
  return FConcatenator->Messages.Text();
}

std::string TAlignConcatThread::GetWarningsText() const {
  return FConcatenator->Warnings.Count() == 0 ? std::string() : FConcatenator->Warnings.Text();
}

int32_t TAlignConcatThread::FileCount() const {
  return FConcatenator->Files.Count();
}

TFastSequenceList* TAlignConcatThread::GetAlignment() const {
  return FConcatenator->Alignment.get();
}

std::unique_ptr<TFastSequenceList> TAlignConcatThread::TakeAlignment() {
  return std::move(FConcatenator->Alignment);
}

std::unique_ptr<TAllDomainInfo> TAlignConcatThread::TakeDomains() {
  return FConcatenator->TakeDomains();
}

bool TAlignConcatThread::ReportProgress(int percent, const std::string& status) {
  if (!OnProgress) return false;
  bool stop = false;
  Synchronize([&] { stop = OnProgress(percent, status); });
  if (stop) {
    FCancelled = true;
    Terminate();
  }
  return stop || FCancelled;
}

void TAlignConcatThread::ReportStatus(const std::vector<std::pair<std::string, std::string>>& lines) {
  if (!OnStatus) return;
  Synchronize([&] {
    for (const auto& [key, value] : lines) OnStatus(key, value);
  });
}

void TAlignConcatThread::Execute() {
  if (Terminated()) return;
  FIsSuccess = FConcatenator->FindFiles();
  if (FIsSuccess && !Terminated()) {
    const int32_t n = FConcatenator->Files.Count();
    for (int32_t d = 0; d < n; ++d) {
      const std::string file = FConcatenator->Files[d];
      ReportProgress(static_cast<int>(Round(static_cast<double>(d) / n * 100.0)),
                     "Processing file: " + ExtractFileName(file));
      if (Terminated()) {
        FIsSuccess = false;
        break;
      }
      if (FIsSuccess) FIsSuccess = FConcatenator->AddFile(file);
      if (d % 5 == 0)
        ReportStatus(
            {{"No. of files read", Format("%.0n", static_cast<double>(d + 1))},
             {"No. of taxa found", Format("%.0n", static_cast<double>(FConcatenator->NoOfTaxa()))},
             {"No. of sites read", Format("%.0n", static_cast<double>(FConcatenator->NoOfSites()))}});
    }
  }
  if (FIsSuccess) {
    ReportStatus({{"Status", "finalizing..."}});
    FConcatenator->Finalize(
        [this](int percent, const std::string& text) { return ReportProgress(percent, text); });
    if (FCancelled) FIsSuccess = false;
  }
  SetSuccess(FIsSuccess);
  if (!FIsSuccess) AddMessage(FCancelled ? std::string(EAbort::kUserCancelled) : GetLogText());
}

}  // namespace kest
