#include "data/CompositionStatsThreads.h"

#include "core/KestErrors.h"
#include "data/D_InputSeqData.h"

namespace kest {

TCompositionStatsThread::TCompositionStatsThread(TD_InputSeqData& data,
                                                 std::unique_ptr<TRuntimeProgress> progress, TExportType kind,
                                                 std::string outputFile, std::string caption)
    : FData(data),
      FProgress(std::move(progress)),
      FKind(kind),
      FOutputFile(std::move(outputFile)),
      FCaption(std::move(caption)) {}

bool TCompositionStatsThread::ReportProgress(int percent, const std::string& text) {
  ProgressPercent = percent;
  ProgressStatus = text;
  // The progress window belongs to the GUI thread; without one nothing can ask to stop.
  if (!FProgress) return false;
  bool stop = false;
  Synchronize(
      [&] { stop = FProgress->ProgressAndStatusCheckCancel(ProgressPercent, "Status", ProgressStatus); });
  if (stop) throw EAbort("user cancelled");
  return false;
}

void TCompositionStatsThread::Execute() {
  const TSeqDataProgressEvent previous = FData.OnProgress;
  try {
    if (FData.NoOfTaxa <= 0) throw EKestError("composition statistics requires sequence data");
    FData.IsBusy = true;
    // The report's progress goes to the run's window, never to the data's please-wait window of the GUI.
    FData.OnProgress = [this](int percent, const std::string& text) { return ReportProgress(percent, text); };
    WriteReport();
  } catch (const EAbort& e) {
    SetSuccess(false);
    AddMessage(e.what());
    Terminate();
  } catch (const std::exception& e) {
    RecordFailure(e);
  }
  FData.OnProgress = previous;
  FData.IsBusy = false;
}

TNucStatsCompositionThread::TNucStatsCompositionThread(TD_InputSeqData& data,
                                                       std::unique_ptr<TRuntimeProgress> progress,
                                                       TExportType kind, std::string outputFile)
    : TCompositionStatsThread(data, std::move(progress), kind, std::move(outputFile),
                              "Nucleotide Composition") {}

void TNucStatsCompositionThread::WriteReport() {
  Sheet = std::make_unique<TExcelWrite>("Nucleotide Composition");
  Data().WriteNucFreqsReport(Lines, *Sheet);
}

TAminoAcidStatsCompositionThread::TAminoAcidStatsCompositionThread(TD_InputSeqData& data,
                                                                   std::unique_ptr<TRuntimeProgress> progress,
                                                                   TExportType kind, std::string outputFile)
    : TCompositionStatsThread(data, std::move(progress), kind, std::move(outputFile),
                              "Amino Acid Composition") {}

void TAminoAcidStatsCompositionThread::WriteReport() {
  Sheet = std::make_unique<TExcelWrite>("Amino Acid Composition");
  Data().WriteAminoAcidCompositionByDomain(Lines, *Sheet);
}

TCodonUsageStatsThread::TCodonUsageStatsThread(TD_InputSeqData& data,
                                               std::unique_ptr<TRuntimeProgress> progress, TExportType kind,
                                               std::string outputFile)
    : TCompositionStatsThread(data, std::move(progress), kind, std::move(outputFile), "Codon Usage") {}

void TCodonUsageStatsThread::WriteReport() {
  Data().WriteCodonUsageReport(Lines, Sheet);
}

TStatPairFreqsThread::TStatPairFreqsThread(TD_InputSeqData& data, std::unique_ptr<TRuntimeProgress> progress,
                                           TExportType kind, std::string outputFile, bool directional)
    : TCompositionStatsThread(data, std::move(progress), kind, std::move(outputFile),
                              "Nucleotide Pair Frequencies"),
      FDirectional(directional) {}

void TStatPairFreqsThread::WriteReport() {
  Sheet = std::make_unique<TExcelWrite>("Nucleotide Pair Frequencies");
  Data().WritePairFreqsReport(Lines, *Sheet, FDirectional);
}

}  // namespace kest
