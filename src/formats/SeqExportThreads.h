#pragma once
// Writing the active sequence data to files off the window thread: one export through the writer, every
// used gene or domain to its own FASTA file, or consecutive segments of N sites to FASTA files. The FASTA
// exports hand each file's sites to the writer in its options, so the data set's used flags and site marks
// are never switched while windows may read them.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/KESTThread.h"
#include "data/SeqExportOptions.h"

namespace kest {

class TD_InputSeqData;
class TDomainInfo;
class TExcelWrite;
class TStringList;

// Runs on the window thread with the writer's percent; true asks the writer to stop.
using TExportPercentEvent = std::function<bool(int percent)>;
// Runs on the window thread with a progress text; true stops the export after the current file.
using TExportTextEvent = std::function<bool(const std::string& text)>;

class TExportSeqDataThread : public TKESTThread {
 public:
  // The data set's progress callback is this thread's while it lives; create and free it on the window
  // thread, or on the thread that waits for it.
  TExportSeqDataThread(TD_InputSeqData* data, TStringList* lines, std::string fileName,
                       std::unique_ptr<TSeqExportOptions> options);
  ~TExportSeqDataThread() override;

  TExportPercentEvent OnProgress;
  bool Result() const { return FResult; }
  // The options go back to whoever serves several files with them.
  std::unique_ptr<TSeqExportOptions> DetachOptions() { return std::move(FOptions); }
  TExcelWrite* Workbook() const { return FWorkbook.get(); }

 protected:
  void Execute() override;

 private:
  bool ReportProgress(int percent, const std::string& text);

  TD_InputSeqData* FData;
  TStringList* FLines;
  std::string FFileName;
  std::unique_ptr<TSeqExportOptions> FOptions;
  std::unique_ptr<TExcelWrite> FWorkbook;
  int FPercent = 0;
  std::string FText;
  std::atomic<bool> FResult{false};
};

class TExportActiveDomainsToFastaThread : public TKESTThread {
 public:
  TExportActiveDomainsToFastaThread(TD_InputSeqData* data, std::filesystem::path folder);
  ~TExportActiveDomainsToFastaThread() override;

  TExportTextEvent OnProgress;
  // True when at least one file was written.
  bool Result() const { return FResult; }
  const std::vector<std::string>& Log() const { return FLog; }
  // The files written, in order.
  const std::vector<std::filesystem::path>& Files() const { return FFiles; }
  static std::unique_ptr<TSeqExportOptions> MakeFastaOptions(const TD_InputSeqData& data);
  // The trimmed gene name, else the trimmed name, else "nameless_domain".
  static std::string FileNameFor(const TDomainInfo& record);

 protected:
  void Execute() override;
  virtual void DoExport();
  // The file for a name in data: made safe for the file system and kept inside the folder; a name already
  // written in this run, or a file already there, gets "_2", "_3" ... before ".fas".
  std::filesystem::path PathFor(const std::string& name);
  // Writes the displayed sites to the file; false when the writer failed or was stopped.
  bool ExportToFile(const std::filesystem::path& path, std::vector<int32_t> sites);
  // Runs the progress event on the window thread; true when the user stopped.
  bool DoProgress(const std::string& text);
  void AddLog(const std::string& text);
  bool StopNow() const { return Terminated() || FStopped; }

  TD_InputSeqData* FData;
  std::filesystem::path FFolder;
  std::unique_ptr<TSeqExportOptions> FFastaOptions;
  std::unique_ptr<TStringList> FLines;
  std::vector<std::string> FLog;
  std::vector<std::filesystem::path> FFiles;
  std::vector<std::string> FUsedNames;
  bool FStopped = false;
  std::atomic<bool> FResult{false};
};

class TExportDataSeqmentsToFastaThread : public TExportActiveDomainsToFastaThread {
 public:
  TExportDataSeqmentsToFastaThread(TD_InputSeqData* data, std::filesystem::path folder,
                                   int32_t sitesPerSegment);

 protected:
  void DoExport() override;

 private:
  int32_t FSegmentSize;
};

// The displayed sites (ascending) whose nucleotide sites all carry the record (null: no record) and pass
// the site-label choice. For a translated display a displayed site is a codon.
std::vector<int32_t> DisplaySitesOfRecord(const TD_InputSeqData& data, const TDomainInfo* record);

// Both block the caller until the export has ended, serving the window thread's calls meanwhile. False,
// with nothing done, for data without gene/domain records, or unless 1 <= N < the number of sites.
bool StartExportActiveDomainsToFasta(TD_InputSeqData* data, const std::filesystem::path& folder,
                                     const TExportTextEvent& progress,
                                     std::vector<std::string>* log = nullptr);
bool StartExportDataSegmentsToFasta(TD_InputSeqData* data, const std::filesystem::path& folder, int32_t n,
                                    const TExportTextEvent& progress,
                                    std::vector<std::string>* log = nullptr);

}  // namespace kest
