#include "data/CompositionStatsThreads.h"

#include "data/D_InputSeqData.h"

namespace kest {

TCompositionStatsThread::TCompositionStatsThread(TD_InputSeqData& data, std::unique_ptr<TRuntimeProgress> progress,
                                                 TExportType kind, std::string outputFile, std::string caption)
    : FData(data), FProgress(std::move(progress)), FKind(kind), FOutputFile(std::move(outputFile)),
      FCaption(std::move(caption)) {}

void TCompositionStatsThread::Execute() {
  try {
    WriteReport();
  } catch (const std::exception& e) {
    RecordFailure(e);
  }
}

TNucStatsCompositionThread::TNucStatsCompositionThread(TD_InputSeqData& data, std::unique_ptr<TRuntimeProgress> progress,
                                                       TExportType kind, std::string outputFile)
    : TCompositionStatsThread(data, std::move(progress), kind, std::move(outputFile), "Nucleotide Composition") {}

void TNucStatsCompositionThread::WriteReport() {
  Sheet = std::make_unique<TExcelWrite>("Nucleotide Composition");
  Data().WriteNucFreqsReport(Lines, *Sheet);
}

TAminoAcidStatsCompositionThread::TAminoAcidStatsCompositionThread(TD_InputSeqData& data, std::unique_ptr<TRuntimeProgress> progress,
                                                                   TExportType kind, std::string outputFile)
    : TCompositionStatsThread(data, std::move(progress), kind, std::move(outputFile), "Amino Acid Composition") {}

void TAminoAcidStatsCompositionThread::WriteReport() {
  Sheet = std::make_unique<TExcelWrite>("Amino Acid Composition");
  Data().WriteAminoAcidCompositionByDomain(Lines, *Sheet);
}

TCodonUsageStatsThread::TCodonUsageStatsThread(TD_InputSeqData& data, std::unique_ptr<TRuntimeProgress> progress, TExportType kind,
                                               std::string outputFile)
    : TCompositionStatsThread(data, std::move(progress), kind, std::move(outputFile), "Codon Usage") {}

void TCodonUsageStatsThread::WriteReport() {
  Data().WriteCodonUsageReport(Lines, Sheet);
}

TStatPairFreqsThread::TStatPairFreqsThread(TD_InputSeqData& data, std::unique_ptr<TRuntimeProgress> progress, TExportType kind,
                                           std::string outputFile, bool directional)
    : TCompositionStatsThread(data, std::move(progress), kind, std::move(outputFile), "Nucleotide Pair Frequencies"),
      FDirectional(directional) {}

void TStatPairFreqsThread::WriteReport() {
  Sheet = std::make_unique<TExcelWrite>("Nucleotide Pair Frequencies");
  Data().WritePairFreqsReport(Lines, *Sheet, FDirectional);
}

}  // namespace kest
