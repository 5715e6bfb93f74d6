#pragma once
// What the external-tool wizard writes and decides without a window: the codon partition file, the clean-up
// of empty options, the IQ-TREE settings adjusted to the data, the stand-in log of a run that left none and
// the failure message of each failure code.
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/AnalysisSettings.h"

namespace kest {

// "#NEXUS", "BEGIN SETS;", the charset line of sites 1 to nSites under the code table, "", "END;"; true
// when the file exists afterwards.
bool WriteCodonPartitionFile(const std::string& fileName, const std::string& codeTable, int nSites);

// Drops entries whose value after the first "=" is blank, from the last to the first.
void RemoveEmptyOptions(std::vector<std::string>& options);
// The value of the first entry with the flag; empty when there is none.
std::string OptionValue(const std::vector<std::string>& options, const std::string& flag);

// The settings as the link's entries of a flag, "=" and a value: a pick list gives its chosen command (a
// bare flag gets "="), choices "No" and texts that stand for the program's default are left out.
std::vector<std::string> IQTreeOptionEntries(const TSettingList& settings);

// "DNA", "AA" or "CODON" from the analysis option "Substitutions Type"; raises for an unknown type.
std::string IQTreeDataTypeFor(const std::string& substitutionsType, bool aminoData);

struct TIQTreeSettingFacts {
  std::vector<std::string> OutgroupNames;
  std::string UserTreeFile;   // empty when none
  std::string AlignmentFile;  // empty or missing: the setting is disabled
  int NumSeqs = 0;
  int Processors = 1;
};
// The settings as the data ask, before the settings window shows them. Raises when a setting named here is
// of another kind than expected.
void AdjustIQTreeSettings(TSettingList& settings, const TIQTreeSettingFacts& facts);

// The log written in place of the one IQ-TREE 2 did not write.
std::vector<std::string> MissingIQTreeLogText(const std::string& commandLine,
                                              const std::vector<std::string>& output);
// The message of a failed run by its failure code and the thread's messages.
std::string IQTreeFailureMessage(uint8_t errorKind, const std::string& messages);

}  // namespace kest
