#pragma once
// FASTA files as active data: the aligned sequences read character by character (every sequence as long
// as the first, the last one too; residues of the data type; identical symbols resolved against the first
// sequence) and activated with one domain "Data".
#include <cstdint>
#include <string>
#include <vector>

#include "formats/DataFileInfo.h"
#include "shell/OpenDataFile.h"

namespace kest {

class TRuntimeProgress;

struct TFastaRead {
  std::vector<std::string> Names;
  std::vector<std::string> Sequences;
  // The whole title line of each record (after ">"), which the name is the first word of.
  std::vector<std::string> Titles;
  int32_t NoOfSites = 0;
  // One line per name that repeats an earlier one and was told apart by "(2)", "(3)" ...
  std::vector<std::string> Warnings;
};

// Raises EKestError with the reader's messages.
TFastaRead ReadFastaFile(const TDataFileInfo& info, TRuntimeProgress* progress);

// Asks for the data type, reads and activates; false when the user cancelled or activation failed.
bool OpenFastaDataFile(const std::string& fileName, bool showExplorer, const TDataFileInfoEvent& event = {});
bool ReadFastaDataFile(const TDataFileInfo& info, bool showExplorer);
// False when activation failed (the failure has been shown; the previous data stay).
bool ActivateFastaData(TFastaRead& read, const TDataFileInfo& info, TRuntimeProgress* progress,
                       bool showExplorer);

}  // namespace kest
