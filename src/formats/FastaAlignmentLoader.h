#pragma once
// An alignment-file loader over the strict FASTA parser, so that FASTA files join alignments like
// native-format files do.
#include <memory>
#include <string>

#include "formats/AlignmentFileLoader.h"

namespace kest {

class TFastaParser;

class TFastaAlignmentLoader : public TAlignmentFileLoader {
 public:
  // The information (data type and symbols) is borrowed and never asked of the user.
  TFastaAlignmentLoader(const std::string& fileName, bool showProgress, const TDataFileInfo& info);
  ~TFastaAlignmentLoader() override;

  void OrganizeSequences() override;
  void BuildOtuInfos() override;
  bool GetSpecialSymbols(char& gap, char& identical, char& missing) override;
  // Raises "failed to parse fasta file: " and the name when nothing was read; parse errors raise.
  bool LoadFile() override;

 private:
  std::unique_ptr<TFastaParser> FParser;
  const TDataFileInfo& FInfo;
};

}  // namespace kest
