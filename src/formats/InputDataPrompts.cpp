/*
 * Asks the user what a data file leaves open and checks the symbols typed in reply. Each question
 * has a slot for an installed prompt; the Ask functions call that prompt if there is one and
 * otherwise fall back to a plain dialog through the UI services. Two helpers stand apart from the
 * slots: one guesses nucleotide or protein from a sample of the file's letters, the other
 * validates the gap, missing and identical symbols together.
 */
#include "formats/InputDataPrompts.h"

#include <cctype>
#include <fstream>

#include "core/GeneticCodeTables.h"
#include "core/PascalRtl.h"
#include "core/UIServices.h"
#include "core/VersionInfo.h"
#include "data/SequenceFactory.h"
#include "shell/HookSlot.h"

namespace kest {

namespace {

// These serve both as the button results and as the values the answer is compared with, so the
// dialog and its evaluation stay in step.
constexpr int kNucleotideAnswer = mrYes;
constexpr int kProteinAnswer = mrNo;

THookSlot<TDataTypePrompt> FDataTypePrompt;
THookSlot<TGeneticCodePrompt> FGeneticCodePrompt;
THookSlot<TCodingPrompt> FCodingPrompt;

bool DefaultDataTypePrompt(TInputDataChoice& choice) {
  const int answer = UI().QuestionDlg(
      VersionCaptionPrefix() + ": Input Data",
      "The data file does not state its data type. Which kind of sequences does it hold?", mtConfirmation,
      {{kNucleotideAnswer, "Nucleotide Sequences"},
       {kProteinAnswer, "Protein Sequences"},
       {mrCancel, "Cancel"}},
      choice.DataType == snProtein ? kProteinAnswer : kNucleotideAnswer, 3058);
  // Any answer other than the two data types, such as Cancel, returns false and leaves the choice
  // as it was.
  if (answer == kNucleotideAnswer)
    choice.DataType = snNucleotide;
  else if (answer == kProteinAnswer)
    choice.DataType = snProtein;
  else
    return false;
  // The plain dialog has no boxes for symbols, so a confirmed answer resets all three to the
  // defaults, whatever the caller had put there.
  choice.MissingSym = '?';
  choice.GapSym = '-';
  choice.IdenticalSym = '.';
  return true;
}

bool DefaultGeneticCodePrompt(TGeneticCodeChoice& choice) {
  int index = FindCodeTable(choice.Name);
  // An empty or unknown proposed name falls back to the first code table.
  if (index < 0) index = 0;
  const std::string name = CodeTableNameAt(index);
  const int answer = UI().QuestionDlg(
      "Select Genetic Code", "The data hold protein-coding regions. Use the genetic code \"" + name + "\"?",
      mtConfirmation, {{mrOk, "OK"}, {mrCancel, "Cancel"}}, mrOk);
  if (answer != mrOk) return false;
  // The name is taken from the table list rather than from the proposal, so name and letters
  // belong to the same table.
  choice.Name = name;
  choice.Table = CodeTableAt(index);
  return true;
}

}  // namespace

TDataTypePrompt SetDataTypePrompt(TDataTypePrompt prompt) {
  // The previous prompt goes back to the caller, who can install it again later to undo the
  // change.
  return FDataTypePrompt.Set(std::move(prompt));
}

TGeneticCodePrompt SetGeneticCodePrompt(TGeneticCodePrompt prompt) {
  return FGeneticCodePrompt.Set(std::move(prompt));
}

TCodingPrompt SetCodingPrompt(TCodingPrompt prompt) {
  return FCodingPrompt.Set(std::move(prompt));
}

bool AskCodingData() {
  // The prompt is held in a local, so the test and the call below use the same one.
  const TCodingPrompt prompt = FCodingPrompt.Get();
  return prompt ? prompt() : AskYesNo("", "Protein-coding nucleotide sequence data?");
}

bool AskInputDataOptions(TInputDataChoice& choice) {
  const TDataTypePrompt prompt = FDataTypePrompt.Get();
  return prompt ? prompt(choice) : DefaultDataTypePrompt(choice);
}

bool AskGeneticCode(TGeneticCodeChoice& choice) {
  const TGeneticCodePrompt prompt = FGeneticCodePrompt.Get();
  return prompt ? prompt(choice) : DefaultGeneticCodePrompt(choice);
}

TSnTokenCode GuessDataTypeOfFile(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  std::string line, sample;
  constexpr size_t kSample = 500;
  // A file that cannot be opened fails at the first getline, which leaves the sample empty and
  // gives snNoToken.
  while (sample.size() < kSample && std::getline(in, line)) {
    size_t from = 0;
    if (line.empty() || line[0] == '>' || line[0] == ';') continue;
    if (line[0] == '#') {
      // Reading starts at the first blank after "#name", so the letters of the name do not count
      // as residues; a "#" line without a blank is skipped.
      from = line.find_first_of(" \t");
      if (from == std::string::npos) continue;
    }
    // Only letters are sampled, which drops digits, blanks and symbols such as "-" and "?". The
    // size is tested here too, so one very long line cannot exceed the limit.
    for (size_t i = from; i < line.size() && sample.size() < kSample; ++i)
      if (std::isalpha(static_cast<unsigned char>(line[i]))) sample += line[i];
  }
  if (sample.empty()) return snNoToken;
  return TSequenceFactory().GuessSeqDataType(sample);
}

bool IsValidInputSymbol(char c) {
  if (c == '-' || c == '.' || c == '?') return true;
  if (!std::isalpha(static_cast<unsigned char>(c))) return false;
  const char up = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Case does not matter: "n" and "X" are accepted, "a" and "R" are refused.
  return std::string("ABCDGHKMRSTUVWY").find(up) == std::string::npos;
}

std::string CheckInputSymbols(const std::string& gapText, const std::string& missingText,
                              const std::string& identicalText, int& focusBox) {
  const std::string gap = Trim(gapText);
  const std::string missing = Trim(missingText);
  const std::string identical = Trim(identicalText);
  // The empty checks return at once because the tests further down read the first character of
  // each trimmed text.
  if (gap.empty()) {
    focusBox = 0;
    return "Please provide a gap symbol";
  }
  if (missing.empty()) {
    focusBox = 1;
    return "Please provide a missing data symbol";
  }
  if (identical.empty()) {
    focusBox = 2;
    return "Please provide an identical data symbol";
  }
  // Every check runs; the last one that fails speaks.
  std::string message;
  if (!IsValidInputSymbol(gap[0])) {
    message = "Invalid alignment gap symbol: " + gapText;
    focusBox = 0;
  }
  if (!IsValidInputSymbol(missing[0])) {
    message = "Invalid Missing data symbol: " + missingText;
    focusBox = 1;
  }
  if (!IsValidInputSymbol(identical[0])) {
    message = "Invalid identical symbol: " + identicalText;
    focusBox = 2;
  }
  // This runs last and so overrides a message about a single symbol. When all checks pass,
  // focusBox keeps the value the caller gave it.
  if (gap[0] == missing[0] || gap[0] == identical[0] || missing[0] == identical[0]) {
    message = "Three symbols must be different: " + gapText + "," + missingText + "," + identicalText;
    focusBox = -1;
  }
  return message;
}

}  // namespace kest
