#pragma once
// Strict reader of aligned FASTA files: every sequence as long as the first, residues of the data type,
// identical symbols resolved against the first sequence.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/D_Sequences.h"

namespace kest {

class TDataFileInfo;

class TFastaParser {
 public:
  // The information is borrowed: data type and the gap, identical and missing symbols.
  TFastaParser(const std::string& fileName, const TDataFileInfo& info);

  // True when at least one sequence was read; errors raise with " On line: " and the line appended.
  bool Parse();
  int32_t SequenceCount() const { return FSequences->Count(); }
  int32_t SiteCount() const { return FExpectedLength; }
  // Raises "index out of bounds for TSequenceList" outside the list.
  TSequence* GetSequence(int32_t index) const;
  TSequenceList& Sequences() { return *FSequences; }

  int32_t LineNumber = 0;
  // A name the file gives twice is read the second time with "(2)" after it; one line per such name.
  std::vector<std::string> Warnings;

 private:
  void ReadName();
  void ReadSequence();

  std::string FFileName;
  const TDataFileInfo& FInfo;
  std::unique_ptr<TSequenceList> FSequences;
  int32_t FExpectedLength = 0;
  bool FFirstSequence = true;
  std::vector<int64_t> FNameLines;
  std::string_view FText;  // the file read whole, while parsing
  size_t FPos = 0;
  bool FValid[256] = {};
  // Valid and nothing else to do: no line end, blank, NUL or identical symbol.
  bool FPlain[256] = {};
};

}  // namespace kest
