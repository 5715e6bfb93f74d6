/*
 * Parses an aligned FASTA file, held whole in memory, into a TSequenceList. Parse resets the state
 * and then alternates ReadName and ReadSequence over the shared view FText, while FPos and
 * LineNumber move forward. ReadName appends an entry with name and description, and ReadSequence
 * fills that last entry, so the two must run in this order. The first sequence fixes the length
 * that the later ones must match, and names are told apart after the last record.
 */
#include "formats/FastaParser.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "core/FileBytes.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/ReadErrors.h"
#include "core/TextRoutines.h"
#include "core/UniqueNames.h"
#include "data/RawFastaLoader.h"
#include "formats/DataFileInfo.h"

namespace kest {

// Letters are accepted in both cases, the symbols just as given, and a NUL symbol adds nothing.
// FValid is built once, while Parse asks FInfo again for the identical symbol, so info must
// outlive the parser and keep its symbols.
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
  FNameLines.clear();
  Warnings.clear();
  for (int c = 0; c < 256; ++c) FPlain[c] = FValid[c];
  for (const char c : {'\n', '\r', ' ', '\0', FInfo.GetIdenticalSym()})
    FPlain[static_cast<unsigned char>(c)] = false;
  // The overload with an error code does not throw: a path that cannot be examined counts as not
  // found, and so does a directory.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(FFileName, ec))
    throw EKestError("Input data file not found: " + FFileName);
  // FText is a view into this local object, so it is reset on both ways out below.
  TFileBytes file(FFileName);
  FText = file.View();
  // A byte-order mark before the text is no part of it.
  if (FText.starts_with("\xEF\xBB\xBF")) FText.remove_prefix(3);
  FPos = 0;
  try {
    if (!FText.empty() && FText[0] == '\0') throw EKestError(kFastaNulByte);
    if (FText.empty() || FText[0] != '>')
      throw EKestError(std::string("Fasta parse error.  Expected '>', but found ") +
                       (FText.empty() ? std::string() : std::string(1, FText[0])) + ".");
    // ReadSequence also stops just after the next '>', so ReadName can rely on standing at the
    // first character of a title.
    ++FPos;
    while (FPos < FText.size()) {
      ReadName();
      ReadSequence();
    }
  } catch (const std::exception& e) {
    FText = {};
    throw EKestError(
        ReadErrorText(FFileName, 0, std::string(e.what()) + " On line: " + IntToStr(LineNumber)));
  }
  FText = {};
  std::vector<std::string> names;
  // names and FNameLines run parallel to the list, one entry per record, so the distinct names can
  // be put back by index.
  for (int32_t i = 0; i < FSequences->Count(); ++i) names.push_back(FSequences->GetItems(i)->SeqName);
  Warnings = MakeReadNamesDistinct(names, FNameLines);
  for (int32_t i = 0; i < FSequences->Count(); ++i) FSequences->GetItems(i)->SeqName = names[i];
  return FSequences->Count() > 0;
}

void TFastaParser::ReadName() {
  const size_t start = FPos;
  while (FPos < FText.size() && FText[FPos] != '\r' && FText[FPos] != '\n') ++FPos;
  FNameLines.push_back(LineNumber);
  const std::string header(FText.substr(start, FPos - start));
  if (header.find('\0') != std::string::npos) throw EKestError(kFastaNulByte);
  if (FPos < FText.size()) {
    if (FText[FPos] == '\r' && FPos + 1 < FText.size() && FText[FPos + 1] == '\n') ++FPos;
    ++FPos;
  }
  ++LineNumber;
  // For a title of blanks alone, min turns npos into the header's size, and substr gives an empty
  // name instead of throwing. For "s1 Homo", from is 0 and blank is 2: the name is s1 and the
  // description Homo.
  const size_t from = std::min(header.find_first_not_of(" \t"), header.size());
  const size_t blank = header.find_first_of(" \t", from);
  const std::string name = header.substr(from, blank - from);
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
  // The record runs to the next ">" or the end of the text.
  const char* text = FText.data();
  const size_t size = FText.size();
  // A '>' is found anywhere, not just at the start of a line, so one within a line ends the record
  // too.
  const void* next = std::memchr(text + FPos, '>', size - FPos);
  const size_t end = next ? static_cast<size_t>(static_cast<const char*>(next) - text) : size;
  const bool sawHeader = next != nullptr;
  // A byte yields at most one residue, so this size lets the writes below go without a bounds
  // check; the excess from line ends and spaces is cut off after the loop.
  std::string residues(end - FPos, '\0');
  char* out = residues.data();
  size_t count = 0;
  const size_t expected = static_cast<size_t>(FExpectedLength);
  const auto* u = reinterpret_cast<const unsigned char*>(text);
  for (size_t p = FPos; p < end; ++p) {
    // Runs of plain residues are copied whole, eight tested at a time: most of a line is one.
    size_t q = p;
    while (q + 8 <= end && (FPlain[u[q]] & FPlain[u[q + 1]] & FPlain[u[q + 2]] & FPlain[u[q + 3]] &
                            FPlain[u[q + 4]] & FPlain[u[q + 5]] & FPlain[u[q + 6]] & FPlain[u[q + 7]]))
      q += 8;
    while (q < end && FPlain[u[q]]) ++q;
    // With 10 residues expected and 8 held, a run of 5 is cut to 2. The next round cuts the rest
    // to 0, and the surplus residue falls through to the length check.
    size_t run = q - p;
    // Past the first sequence's length the residue is refused below, as one at a time would be.
    if (!FFirstSequence) run = std::min(run, expected > count ? expected - count : 0);
    if (run > 0) {
      std::memcpy(out + count, text + p, run);
      count += run;
      p += run - 1;
      continue;
    }
    char c = text[p];
    if (c == '\n') {
      ++LineNumber;
      continue;
    }
    if (c == '\r') {
      // A lone CR ends a line too; the LF of a CR LF pair is counted on its own.
      if (p + 1 >= size || text[p + 1] != '\n') ++LineNumber;
      continue;
    }
    // A tab is not passed over like a space; it goes on to the tests below and is refused unless
    // it is one of the symbols.
    if (c == ' ') continue;
    // A NUL in the message would cut it short.
    if (c == '\0') throw EKestError(kFastaNulByte);
    // This must stand before the lookup in the first sequence, as it keeps count below that
    // sequence's length.
    if (!FFirstSequence && count >= expected)
      throw EKestError(
          std::string("Fasta parse error.  Expected '>', but found ") + c +
          ".  Sequences are different lengths, check that they have been aligned BEFORE analysis.");
    if (c == identical && identical != '\0') {
      if (FFirstSequence)
        throw EKestError("Fasta parse error.  An identical symbol was found in the first sequence.");
      c = first->SeqData[count];
    }
    if (!FValid[static_cast<unsigned char>(c)]) {
      if (nucleotide)
        throw EKestError(std::string("Invalid base found.  Expecting a nucleotide base, but found '") + c +
                         "' ");
      throw EKestError(std::string("Invalid Amino found.  Expecting an amino acid, but found '") + c + "' ");
    }
    out[count++] = c;
  }
  residues.resize(count);
  FPos = sawHeader ? end + 1 : end;
  // A record with no residues at all is left to the next check, whose message says that none were
  // found.
  if (sawHeader && !FFirstSequence && count < expected && count > 0)
    throw EKestError(
        "Fasta parse error.  Expected sequence character, but found '>'.  Sequences are different lengths.");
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
