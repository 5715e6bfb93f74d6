#include "formats/FastaParser.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/TextRoutines.h"
#include "formats/DataFileInfo.h"

namespace kest {

TFastaParser::TFastaParser(const std::string& fileName, const TDataFileInfo& info)
    : FFileName(fileName), FInfo(info), FSequences(std::make_unique<TSequenceList>()) {
  const bool nucleotide = info.GetDataType() == snNucleotide;
  const std::string letters = nucleotide ? "ABCDGHKMNRSTUVWY" : "ABCDEFGHIKLMNPQRSTVWXYZ*";
  for (char c : letters) {
    FValid[static_cast<unsigned char>(c)] = true;
    FValid[static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(c)))] = true;
  }
  for (char c : {info.GetGapSym(), info.GetIdenticalSym(), info.GetMissingSym()})
    if (c != '\0') FValid[static_cast<unsigned char>(c)] = true;
}

TSequence* TFastaParser::GetSequence(int32_t index) const {
  if (index < 0 || index >= FSequences->Count()) throw EKestError("index out of bounds for TSequenceList");
  return FSequences->GetItems(index);
}

bool TFastaParser::Parse() {
  LineNumber = 1;
  FFirstSequence = true;
  FExpectedLength = 0;
  FSequences->Clear();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(FFileName, ec))
    throw EKestError("Input data file not found: " + FFileName);
  {
    std::ifstream in(FFileName, std::ios::binary);
    if (!in) throw EKestError("Input data file not found: " + FFileName);
    std::ostringstream all;
    all << in.rdbuf();
    FText = all.str();
  }
  FPos = 0;
  try {
    if (FText.empty() || FText[0] != '>')
      throw EKestError(std::string("Fasta parse error.  Expected '>', but found ") +
                       (FText.empty() ? std::string() : std::string(1, FText[0])) + ".");
    ++FPos;
    while (FPos < FText.size()) {
      ReadName();
      ReadSequence();
    }
  } catch (const std::exception& e) {
    FText.clear();
    throw EKestError(std::string(e.what()) + " On line: " + IntToStr(LineNumber));
  }
  FText.clear();
  FText.shrink_to_fit();
  return FSequences->Count() > 0;
}

void TFastaParser::ReadName() {
  const size_t start = FPos;
  while (FPos < FText.size() && FText[FPos] != '\r' && FText[FPos] != '\n') ++FPos;
  const std::string header = FText.substr(start, FPos - start);
  if (FPos < FText.size()) {
    if (FText[FPos] == '\r' && FPos + 1 < FText.size() && FText[FPos + 1] == '\n') ++FPos;
    ++FPos;
  }
  ++LineNumber;
  const size_t blank = header.find(' ');
  std::string name = header.substr(0, blank);
  NormalizeTaxonName(name);
  if (name.empty()) throw EKestError("Fasta parse error.  Expected a aName to follow '>', but none found");
  auto sequence = std::make_unique<TSequence>();
  sequence->SeqName = name;
  if (blank != std::string::npos) {
    const std::string description = Trim(header.substr(blank));
    if (!description.empty()) sequence->Description = description;
  }
  FSequences->Add(std::move(sequence));
}

void TFastaParser::ReadSequence() {
  const TSequence* first = FFirstSequence ? nullptr : FSequences->GetItems(0);
  const char identical = FInfo.GetIdenticalSym();
  const bool nucleotide = FInfo.GetDataType() == snNucleotide;
  std::string residues;
  if (!FFirstSequence) residues.reserve(static_cast<size_t>(FExpectedLength));
  bool sawHeader = false;
  while (FPos < FText.size()) {
    char c = FText[FPos++];
    if (c == '\n') {
      ++LineNumber;
      continue;
    }
    if (c == '\r') {
      // A lone CR ends a line too; the LF of a CR LF pair is counted on its own.
      if (FPos >= FText.size() || FText[FPos] != '\n') ++LineNumber;
      continue;
    }
    if (c == ' ') continue;
    if (c == '>') {
      sawHeader = true;
      if (!FFirstSequence && static_cast<int32_t>(residues.size()) < FExpectedLength && !residues.empty())
        throw EKestError(
            "Fasta parse error.  Expected sequence character, but found '>'.  Sequences are different "
            "lengths.");
      break;
    }
    if (!FFirstSequence && static_cast<int32_t>(residues.size()) >= FExpectedLength)
      throw EKestError(
          std::string("Fasta parse error.  Expected '>', but found ") + c +
          ".  Sequences are different lengths, check that they have been aligned BEFORE analysis.");
    if (identical != '\0' && c == identical) {
      if (FFirstSequence)
        throw EKestError("Fasta parse error.  An identical symbol was found in the first sequence.");
      c = first->SeqData[residues.size()];
    }
    if (!FValid[static_cast<unsigned char>(c)]) {
      if (nucleotide)
        throw EKestError(std::string("Invalid base found.  Expecting a nucleotide base, but found '") + c +
                         "' ");
      throw EKestError(std::string("Invalid Amino found.  Expecting an amino acid, but found '") + c + "' ");
    }
    residues += c;
  }
  if (Trim(residues).empty())
    throw EKestError("FastA data parsing error.  Expected a sequence, but none found.");
  // The last sequence is checked like every other one.
  if (!FFirstSequence && !sawHeader && static_cast<int32_t>(residues.size()) < FExpectedLength)
    throw EKestError(
        "Fasta parse error.  Expected sequence character, but found the end of the file.  Sequences are "
        "different "
        "lengths.");
  if (FFirstSequence) {
    FExpectedLength = static_cast<int32_t>(residues.size());
    FFirstSequence = false;
  }
  FSequences->GetItems(FSequences->Count() - 1)->SeqData = std::move(residues);
}

}  // namespace kest
