#pragma once
// The questions that opening a data file asks when the file cannot tell: its data type and symbols, and
// the genetic code of coding data. The windows install their prompts; without them the questions go
// through the UI services with plain buttons (so scripts and tests can answer them).
#include <functional>
#include <string>

#include "core/SnTokenCode.h"

namespace kest {

// What the input-data question collects.
struct TInputDataChoice {
  TSnTokenCode DataType = snNoToken;
  char MissingSym = '?';
  char GapSym = '-';
  char IdenticalSym = '.';
};
// True when the user confirmed; the choice holds the answer then.
using TDataTypePrompt = std::function<bool(TInputDataChoice& choice)>;

// The genetic code: in, the name proposed (empty for none); out, the chosen name and its 64 letters.
struct TGeneticCodeChoice {
  std::string Name;
  std::string Table;
};
using TGeneticCodePrompt = std::function<bool(TGeneticCodeChoice& choice)>;

// Install a prompt (an empty one restores the default); the previous one is returned.
TDataTypePrompt SetDataTypePrompt(TDataTypePrompt prompt);
TGeneticCodePrompt SetGeneticCodePrompt(TGeneticCodePrompt prompt);

// Whether nucleotide data are protein-coding; the default asks "Protein-coding nucleotide sequence data?".
using TCodingPrompt = std::function<bool()>;
TCodingPrompt SetCodingPrompt(TCodingPrompt prompt);
bool AskCodingData();

// What the question preselects: in choice.DataType, the type the caller proposes (snNoToken for none).
bool AskInputDataOptions(TInputDataChoice& choice);
// The type that a sequence file's first residues suggest (FASTA or "#name residues" lines; gap, missing
// and identical symbols left out): nucleotide when the plain bases make up nine tenths of them, else
// protein; snNoToken when the file holds no residues or cannot be read.
TSnTokenCode GuessDataTypeOfFile(const std::string& fileName);
bool AskGeneticCode(TGeneticCodeChoice& choice);

// The input-data window's rules for one symbol: "-", "." and "?", and letters that are not nucleotide
// codes.
bool IsValidInputSymbol(char c);
// The window's OK checks over the texts of its three boxes, for nucleotide or protein data: empty when
// they pass, else the message to show and, in focusBox, the box to go to (0 gap, 1 missing, 2 identical;
// -1 for the distinctness check).
std::string CheckInputSymbols(const std::string& gapText, const std::string& missingText,
                              const std::string& identicalText, int& focusBox);

}  // namespace kest
