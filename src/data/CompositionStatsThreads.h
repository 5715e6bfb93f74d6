#pragma once
// The composition statistics of the sequence data (base, amino acid, codon usage and nucleotide pair
// frequencies) computed in the background as text lines and a spreadsheet, for the export kind chosen.
#include <memory>
#include <string>

#include "core/ExcelWrite.h"
#include "core/ExportType.h"
#include "core/KESTThread.h"
#include "core/RuntimeProgress.h"
#include "core/StringList.h"

namespace kest {

class TD_InputSeqData;

class TCompositionStatsThread : public TKESTThread {
 public:
  TCompositionStatsThread(TD_InputSeqData& data, std::unique_ptr<TRuntimeProgress> progress, TExportType kind,
                          std::string outputFile, std::string caption);
  TExportType ExportKind() const { return FKind; }
  const std::string& OutputFile() const { return FOutputFile; }
  const std::string& Caption() const { return FCaption; }
  // The progress window of the run; it goes with the thread.
  TRuntimeProgress* Progress() const { return FProgress.get(); }
  TD_InputSeqData& Data() const { return FData; }
  TStringList Lines;
  std::unique_ptr<TExcelWrite> Sheet;
  // The last report of the computation.
  int ProgressPercent = 0;
  std::string ProgressStatus;

 protected:
  void Execute() override;
  virtual void WriteReport() = 0;

 private:
  // The data set's progress event: a stop in the progress window ends the report with a quiet abort.
  bool ReportProgress(int percent, const std::string& text);

  TD_InputSeqData& FData;
  std::unique_ptr<TRuntimeProgress> FProgress;
  TExportType FKind;
  std::string FOutputFile;
  std::string FCaption;
};

class TNucStatsCompositionThread : public TCompositionStatsThread {
 public:
  TNucStatsCompositionThread(TD_InputSeqData& data, std::unique_ptr<TRuntimeProgress> progress,
                             TExportType kind, std::string outputFile);

 protected:
  void WriteReport() override;
};

class TAminoAcidStatsCompositionThread : public TCompositionStatsThread {
 public:
  TAminoAcidStatsCompositionThread(TD_InputSeqData& data, std::unique_ptr<TRuntimeProgress> progress,
                                   TExportType kind, std::string outputFile);

 protected:
  void WriteReport() override;
};

class TCodonUsageStatsThread : public TCompositionStatsThread {
 public:
  TCodonUsageStatsThread(TD_InputSeqData& data, std::unique_ptr<TRuntimeProgress> progress, TExportType kind,
                         std::string outputFile);

 protected:
  void WriteReport() override;
};

class TStatPairFreqsThread : public TCompositionStatsThread {
 public:
  TStatPairFreqsThread(TD_InputSeqData& data, std::unique_ptr<TRuntimeProgress> progress, TExportType kind,
                       std::string outputFile, bool directional);

 protected:
  void WriteReport() override;

 private:
  bool FDirectional;
};

}  // namespace kest
