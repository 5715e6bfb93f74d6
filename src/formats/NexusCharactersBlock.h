#pragma once
// NEXUS CHARACTERS and DATA blocks read into taxon names and aligned rows with the data type and the gap,
// identical and missing symbols; their native-format text; the converter of a whole NEXUS file.
#include <cstdint>
#include <memory>
#include <string>

#include "core/SnTokenCode.h"
#include "core/StringList.h"
#include "formats/NexusBlock.h"

namespace kest {

class TCharactersBlock : public TNexusBlock {
 public:
  TCharactersBlock() : TNexusBlock(nbCharacters) {}
  bool Validate() override;
  TStringList GetInfo() const override;
  int32_t SequenceCount() const { return TaxonNames.Count(); }
  // The block as native-format text; the names lose their quotes and blanks become "_". The description
  // names the file the block came from (sourceName, its base name is used).
  std::unique_ptr<TStringList> ToKestText(const std::string& sourceName);

  bool FContainsCodingNuc = false;
  TSnTokenCode FDataType = snNoToken;
  char FGapSymbol = '-';
  char FIdenticalSymbol = '.';
  bool FIsInterleaved = false;
  char FMissingSymbol = '?';
  int32_t FNumSites = -1;
  bool FHasNewTaxa = false;
  TStringList TaxonNames;
  TStringList Sequences;
  int32_t NumTaxa = -1;

 protected:
  // The checks and reading; the message before trimming.
  void ReadBlock();

 private:
  void ReadDimensions();
  void ReadFormat();
  void ReadMatrix();
  int32_t ReadIntAssignment(int32_t index, const std::string& missingMessage);
  char ReadSymbol(int32_t& index, const std::string& what);
};

class TDataBlock : public TCharactersBlock {
 public:
  bool Validate() override;
};

class TNexusAlignmentConverter {
 public:
  TNexusAlignmentConverter();
  // False with the reason in Messages when the file holds no single readable character block.
  bool Convert(const std::string& fileName, TStringList& lines);
  // The same for the text given (an editor's lines), the name naming it in messages.
  bool ConvertText(const std::string& fileName, const std::string& text, TStringList& lines);

  std::unique_ptr<TNexusFile> NexusFile;
  TStringList Messages;
};

}  // namespace kest
