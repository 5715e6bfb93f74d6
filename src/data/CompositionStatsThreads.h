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
                          std::string outputFile);
  TExportType ExportKind() const { return FKind; }
  const std::string& OutputFile() const { return FOutputFile; }
  // The report's name: the caption of its text window.
  virtual std::string StatisticsName() const { return "Composition Statistics"; }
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
  // Whether the nucleotide and amino acid reports fill their spreadsheet: the explorer's statistics output
  // is a spreadsheet, or the run itself exports one.
  bool WantsSpreadsheet() const;

 private:
  // The data set's progress event: a stop in the progress window ends the report with a quiet abort.
  bool ReportProgress(int percent, const std::string& text);

  TD_InputSeqData& FData;
  std::unique_ptr<TRuntimeProgress> FProgress;
  TExportType FKind;
  std::string FOutputFile;
};

class TNucStatsCompositionThread : public TCompositionStatsThread {
 public:
  TNucStatsCompositionThread(TD_InputSeqData& data, std::unique_ptr<TRuntimeProgress> progress,
                             TExportType kind, std::string outputFile);
  std::string StatisticsName() const override { return "Nucleotide Composition"; }

 protected:
  void WriteReport() override;
};

class TAminoAcidStatsCompositionThread : public TCompositionStatsThread {
 public:
  TAminoAcidStatsCompositionThread(TD_InputSeqData& data, std::unique_ptr<TRuntimeProgress> progress,
                                   TExportType kind, std::string outputFile);
  std::string StatisticsName() const override { return "Amino Acid Composition"; }

 protected:
  void WriteReport() override;
};

class TCodonUsageStatsThread : public TCompositionStatsThread {
 public:
  TCodonUsageStatsThread(TD_InputSeqData& data, std::unique_ptr<TRuntimeProgress> progress, TExportType kind,
                         std::string outputFile);
  std::string StatisticsName() const override { return "Codon Usage"; }

 protected:
  void WriteReport() override;
};

class TStatPairFreqsThread : public TCompositionStatsThread {
 public:
  TStatPairFreqsThread(TD_InputSeqData& data, std::unique_ptr<TRuntimeProgress> progress, TExportType kind,
                       std::string outputFile, bool directional);
  std::string StatisticsName() const override {
    return FDirectional ? "Directional Pair Frequencies" : "Undirectional Pair Frequencies";
  }
  bool Directional() const { return FDirectional; }

 protected:
  void WriteReport() override;

 private:
  bool FDirectional;
};

}  // namespace kest
