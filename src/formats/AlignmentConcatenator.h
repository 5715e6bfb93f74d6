#pragma once
// Joins the native-format and FASTA alignments of one folder by taxon name, each file one domain of the
// result; taxa missing from a file get missing data over its sites.
#include <functional>
#include <memory>
#include <string>

#include "core/StringList.h"
#include "data/D_Sequences.h"
#include "data/DomainInfo.h"

namespace kest {

class TAlignmentFileLoader;
class TDataFileInfo;

class TAlignmentConcatenator {
 public:
  // The information (data type and symbols for files that do not name their own) is borrowed.
  TAlignmentConcatenator(const std::string& sourcePath, const TDataFileInfo& info);
  ~TAlignmentConcatenator();
  TAlignmentConcatenator(const TAlignmentConcatenator&) = delete;
  TAlignmentConcatenator& operator=(const TAlignmentConcatenator&) = delete;

  bool FindFiles();
  bool AddFile(const std::string& fileName);
  // Builds the joined sequences; the progress callback (percent, text) answers true to stop.
  void Finalize(const std::function<bool(int, const std::string&)>& progress);
  void AddMessage(const std::string& text) { Messages.Add(text); }
  int32_t NoOfTaxa() const { return Alignment->Count(); }
  int64_t NoOfSites() const { return Alignment->CurrentLength(); }
  std::unique_ptr<TAllDomainInfo> TakeDomains() { return std::move(Domains); }

  bool FilesListGiven = false;
  bool SearchSubfolders = false;
  TStringList Files;
  TStringList Messages;
  // Names the loaders told apart, each line after its file's name; shown when the concatenation succeeds.
  TStringList Warnings;
  std::unique_ptr<TFastSequenceList> Alignment;
  std::unique_ptr<TAllDomainInfo> Domains;

 private:
  std::unique_ptr<TAlignmentFileLoader> CreateLoader(const std::string& fileName) const;
  void DoAddFile(const std::string& fileName);

  std::string FSourcePath;
  std::unique_ptr<TAlignmentFileLoader> FLoader;
  char FGapSym = '-';
  char FIdenticalSym = '.';
  char FMissingSym = '?';
  bool FSymbolsRecorded = false;
  const TDataFileInfo& FInfo;
};

}  // namespace kest
