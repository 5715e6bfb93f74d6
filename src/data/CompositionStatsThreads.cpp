/*
 * Runs one report over the shared sequence data per thread, with a common frame around a report
 * step that each subclass supplies. Execute marks the data busy and redirects its progress event,
 * WriteReport has the data set fill Lines and Sheet, and the data's state is then put back.
 * Progress calls come back through ReportProgress, where a cancel turns into an exception that
 * unwinds the report to Execute.
 */
#include "data/CompositionStatsThreads.h"

#include "core/AnalysisCodes.h"
#include "core/KestErrors.h"
#include "data/D_InputSeqData.h"
#include "data/VS_SeqDataExplorer.h"

namespace kest {

// The data set is held by reference and must outlive the thread, while the progress window is
// owned.
TCompositionStatsThread::TCompositionStatsThread(TD_InputSeqData& data,
                                                 std::unique_ptr<TRuntimeProgress> progress, TExportType kind,
                                                 std::string outputFile)
    : FData(data), FProgress(std::move(progress)), FKind(kind), FOutputFile(std::move(outputFile)) {}

bool TCompositionStatsThread::WantsSpreadsheet() const {
  // A run started without the explorer's view state still exports what was asked for.
  const TVS_SeqDataExplorer* view = VS_SeqDataExplorer();
  // The comparison depends on the order of the format values: those up to oftCsv count as
  // spreadsheets.
  return ExportTypeToSpreadsheetFormat(FKind) <= oftCsv || (view && view->IsSpreadsheetStatsOutput());
}

bool TCompositionStatsThread::ReportProgress(int percent, const std::string& text) {
  ProgressPercent = percent;
  ProgressStatus = text;
  // The progress window belongs to the GUI thread; without one nothing can ask to stop.
  if (!FProgress) return false;
  // The lambda fills this local by reference, and the exception is raised only after Synchronize,
  // so it unwinds the report rather than the GUI call.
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
    // A cancel ends as unsuccessful with a message, but does not go through RecordFailure as other
    // exceptions do.
    SetSuccess(false);
    AddMessage(e.what());
    Terminate();
  } catch (const std::exception& e) {
    RecordFailure(e);
  }
  // Both handlers fall through to here. The installed event captures this thread, so it must not
  // stay in the data set after the run.
  FData.OnProgress = previous;
  FData.IsBusy = false;
}

TNucStatsCompositionThread::TNucStatsCompositionThread(TD_InputSeqData& data,
                                                       std::unique_ptr<TRuntimeProgress> progress,
                                                       TExportType kind, std::string outputFile)
    : TCompositionStatsThread(data, std::move(progress), kind, std::move(outputFile)) {}

void TNucStatsCompositionThread::WriteReport() {
  Sheet = std::make_unique<TExcelWrite>("Nucleotide Composition");
  // The sheet is created even when no spreadsheet is wanted, because the report call takes it by
  // reference.
  Sheet->SetIsSpreadsheet(WantsSpreadsheet());
  Sheet->AddWorksheet("Info");
  Data().WriteNucFreqsReport(Lines, *Sheet);
}

TAminoAcidStatsCompositionThread::TAminoAcidStatsCompositionThread(TD_InputSeqData& data,
                                                                   std::unique_ptr<TRuntimeProgress> progress,
                                                                   TExportType kind, std::string outputFile)
    : TCompositionStatsThread(data, std::move(progress), kind, std::move(outputFile)) {}

void TAminoAcidStatsCompositionThread::WriteReport() {
  Sheet = std::make_unique<TExcelWrite>("Amino Acid Composition");
  Sheet->SetIsSpreadsheet(WantsSpreadsheet());
  Sheet->AddWorksheet("Info");
  Data().WriteAminoAcidCompositionByDomain(Lines, *Sheet);
}

TCodonUsageStatsThread::TCodonUsageStatsThread(TD_InputSeqData& data,
                                               std::unique_ptr<TRuntimeProgress> progress, TExportType kind,
                                               std::string outputFile)
    : TCompositionStatsThread(data, std::move(progress), kind, std::move(outputFile)) {}

void TCodonUsageStatsThread::WriteReport() {
  // No sheet is made here; the report call receives the pointer itself.
  Data().WriteCodonUsageReport(Lines, Sheet);
}

TStatPairFreqsThread::TStatPairFreqsThread(TD_InputSeqData& data, std::unique_ptr<TRuntimeProgress> progress,
                                           TExportType kind, std::string outputFile, bool directional)
    : TCompositionStatsThread(data, std::move(progress), kind, std::move(outputFile)),
      FDirectional(directional) {}

void TStatPairFreqsThread::WriteReport() {
  Sheet = std::make_unique<TExcelWrite>("Nuc Pair Frequencies");
  // Set without asking WantsSpreadsheet, so this report fills its sheet for every export kind.
  Sheet->SetIsSpreadsheet(true);
  // A CSV file holds the averages as the report shows them, not their last binary digits.
  Sheet->SetCsvFullPrecision(false);
  Sheet->AddWorksheet("Info");
  Data().WritePairFreqsReport(Lines, *Sheet, FDirectional);
}

}  // namespace kest
