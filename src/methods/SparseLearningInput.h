#pragma once
// The input of a sparse-learning run: one FASTA file per gene, domain or segment in "alignment_files/", the
// list of those files beside it, and the number of distinct sequence names over all of them.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/StringList.h"
#include "formats/SeqExportThreads.h"

namespace kest {

class TD_InputSeqData;

// Where the alignments of a run come from.
constexpr const char* kEslFastaFiles = "FASTA_FILES";
constexpr const char* kEslSegments = "ALIGNMENT_SEGMENTS";
constexpr const char* kEslDomains = "ALIGNMENT_DOMAINS";
constexpr const char* kEslAlignmentsName = "alignment_files";

using TEslStatusCallback = std::function<void(const std::string& text)>;

class IPrepareEslInputData {
 public:
  virtual ~IPrepareEslInputData() = default;
  virtual bool PrepareInputData() = 0;
  virtual void SetStatusCallback(TEslStatusCallback callback) = 0;
  virtual std::string GetFile(int index) const = 0;
  virtual int32_t GetNumAlignments() const = 0;
  virtual int32_t GetNumTaxa() const = 0;
};

class TAbstractPrepareEslInputData : public IPrepareEslInputData {
 public:
  TAbstractPrepareEslInputData();
  void SetStatusCallback(TEslStatusCallback callback) override { StatusCallback = std::move(callback); }
  std::string GetFile(int index) const override;
  int32_t GetNumAlignments() const override { return NumAlignments; }
  int32_t GetNumTaxa() const override { return NumTaxa; }
  // Adds the name of every header line (">" and at least one more character) of the file.
  void AddTaxaNames(const std::string& fileName);

  TEslStatusCallback StatusCallback;
  std::string TargetDir;
  int32_t NumAlignments = 0;
  int32_t NumTaxa = 0;
  TStringList Files;
  TStringList TaxaNames;  // sorted, each name once

 protected:
  // Creates TargetDir when missing (raises otherwise); the status callback as the exporters' progress.
  TExportTextEvent CreateTargetDir();
  // Lists the files written into TargetDir as entries, collects their names and saves the list beside
  // the folder; false when the list file is not there afterwards.
  bool ListWrittenFiles();
};

class TSegmentsToFastaFiles : public TAbstractPrepareEslInputData {
 public:
  TSegmentsToFastaFiles(TD_InputSeqData* seqData, const std::string& targetDir, int32_t segmentSize);
  bool PrepareInputData() override;
  TD_InputSeqData* SeqData;
  int32_t SegmentSize;
};

class TDomainsToFastaFiles : public TAbstractPrepareEslInputData {
 public:
  TDomainsToFastaFiles(TD_InputSeqData* seqData, const std::string& targetDir);
  bool PrepareInputData() override;
  TD_InputSeqData* SeqData;
};

class TCopyFastaFiles : public TAbstractPrepareEslInputData {
 public:
  TCopyFastaFiles(const std::string& sourceDir, const std::string& targetDir);
  bool PrepareInputData() override;
  std::string SourceDir;
  std::string AlignmentListFile;
  std::string FAlignmentsDir;
};

// The regular files directly inside the folder, sorted by name (the order the preparers list them in).
std::vector<std::string> EslFilesInFolder(const std::string& folder);

}  // namespace kest
