/*
 * Reads an aligned FASTA file into parallel lists of names, titles and sequences and makes them
 * the program's active data. The data type and symbols are obtained first, the reading then runs
 * under a progress window, and the result is moved into a TSequenceSource for activation. The
 * reading is a single pass over a TCharScanner: a table built from the symbols sorts each byte,
 * and the first sequence sets the length and resolves identical symbols for the later ones. The
 * line counter lives outside the reading, so that a failure can still be reported with its line.
 */
#include "formats/FastaDataFile.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstring>
#include <utility>

#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/ReadErrors.h"
#include "core/RuntimeProgress.h"
#include "core/TextRoutines.h"
#include "core/UIServices.h"
#include "core/UniqueNames.h"
#include "data/CharScanner.h"
#include "formats/DataActivation.h"
#include "formats/DataFileOpening.h"

namespace kest {

namespace {

constexpr std::size_t kGrowStep = 4096;

// The three symbols are compared as written and before the letters, so they are accepted for
// either data type; letters count in both cases. strchr also finds the NUL that ends its string,
// hence the separate test that keeps a NUL byte out.
bool IsValidResidue(char c, const TDataFileInfo& info) {
  if (c == info.GetMissingSym() || c == info.GetIdenticalSym() || c == info.GetGapSym()) return true;
  const char up = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (info.GetDataType() == snNucleotide) return std::strchr("ABCDGHKMNRSTUVWY", up) != nullptr && up != '\0';
  if (up == '*') return true;
  return std::isalpha(static_cast<unsigned char>(up)) && up != 'J' && up != 'O' && up != 'U';
}

std::string InvalidResidueMessage(char c, const TDataFileInfo& info) {
  if (info.GetDataType() == snNucleotide)
    return std::string("Invalid base found.  Expecting a nucleotide base, but found '") + c + "' ";
  return std::string("Invalid Amino found.  Expecting an amino acid, but found '") + c + "' ";
}

// The first word of a FASTA title, the name as Biopython and other readers take it.
std::string FirstTitleWord(const std::string& title) {
  const size_t a = title.find_first_not_of(" \t");
  if (a == std::string::npos) return {};
  return title.substr(a, title.find_first_of(" \t", a) - a);
}

enum : uint8_t { kInvalid, kResidue, kIdentical, kBlank, kLineFeed, kReturn, kHeader };

// What each byte is to the record reader; the later rules take precedence, as the reader tests them first.
std::array<uint8_t, 256> CharKinds(const TDataFileInfo& info) {
  std::array<uint8_t, 256> kinds{};
  for (int c = 0; c < 256; ++c) kinds[c] = IsValidResidue(static_cast<char>(c), info) ? kResidue : kInvalid;
  // With '.' as the identical symbol, '.' has just become kResidue, since IsValidResidue accepts
  // it. Without this step the reader would store the '.' itself instead of the first sequence's
  // residue.
  kinds[static_cast<unsigned char>(info.GetIdenticalSym())] = kIdentical;
  kinds[' '] = kinds['\t'] = kBlank;
  kinds['\n'] = kLineFeed;
  kinds['\r'] = kReturn;
  kinds['>'] = kHeader;
  return kinds;
}

}  // namespace

namespace {

// line: the line being read, for the message of a failure.
TFastaRead ReadFastaRecords(const TDataFileInfo& info, TRuntimeProgress* progress, int64_t& line) {
  TCharScanner scanner(info.GetFileName());
  TFastaRead result;
  if (progress) progress->SetMarqueeMode(true);
  auto lastReport = std::chrono::steady_clock::now();
  const std::array<uint8_t, 256> kinds = CharKinds(info);
  char c = '\0';
  if (!scanner.NextChar(c)) throw EKestError("The file is empty: it holds no FASTA sequence.");
  // Blank lines may come before the first title.
  while (c == '\n' || c == '\r' || c == ' ' || c == '\t') {
    char next = '\0';
    // A CR followed by an LF is not counted, because the LF that comes next is.
    if (c == '\n' || (c == '\r' && !(scanner.PeekChar(next) && next == '\n'))) ++line;
    if (!scanner.NextChar(c)) throw EKestError("The file holds no FASTA sequence, only blank lines.");
  }
  if (c != '>') {
    const auto u = static_cast<unsigned char>(c);
    const bool text = (u >= 0x20 && u < 0x7F) || u >= 0x80;
    throw EKestError(
        text ? std::string("A FASTA file begins with a title line starting with '>', but this one "
                           "begins with '") +
                   c + "'."
             : std::string("A FASTA file begins with a title line starting with '>', but this one "
                           "begins with a byte that is not text: it is damaged or is not a text "
                           "file."));
  }
  bool atEnd = false;
  std::vector<int64_t> nameLines;
  while (!atEnd) {
    // c is the '>' of the next sequence.
    std::string name;
    while (scanner.NextChar(c) && c != '\r' && c != '\n') name += c;
    if (c == '\r') {
      char next;
      if (scanner.PeekChar(next) && next == '\n') scanner.NextChar(next);
    }
    // The name is the title's first word as written; the rest describes the sequence and is kept to show.
    result.Titles.push_back(Trim(name));
    name = FirstTitleWord(name);
    if (name.empty()) throw EKestError("Fasta parse error.  Expected a name to follow '>', but none found");
    ++line;
    // Kept apart from line, which also moves over blank lines after the residues; a short last
    // sequence is reported at its last residue.
    int64_t lastResidueLine = line;
    // The lists must grow before firstSeq is taken below: reserve can move the strings, and a
    // pointer taken earlier would dangle.
    if (result.Names.size() == result.Names.capacity()) {
      result.Names.reserve(result.Names.size() + kGrowStep);
      result.Sequences.reserve(result.Names.size() + kGrowStep);
    }
    result.Names.push_back(name);
    // The counter already stands past the title, so the title's own line is one less.
    nameLines.push_back(line - 1);

    const bool first = result.Sequences.empty();
    const std::string* firstSeq = first ? nullptr : &result.Sequences.front();
    const std::size_t width = first ? 0 : firstSeq->size();
    std::string seq;
    if (!first) seq.reserve(width);
    // A residue may not run beyond the first sequence's length.
    auto checkResidue = [&](char r) {
      lastResidueLine = line;
      if (!first && seq.size() == width)
        throw EKestError(
            std::string("Fasta parse error.  Expected '>', but found ") + r +
            ".  Sequences are different lengths, check that they have been aligned BEFORE analysis.");
    };
    // The record counts as the last one until a '>' shows otherwise; running out of spans leaves
    // this true and ends the outer loop.
    atEnd = true;
    const char* begin;
    const char* end;
    // Runs of plain residues go from the scanner's buffer onto the sequence at once; any other character
    // is taken on its own.
    while (scanner.Span(begin, end)) {
      const char* p = begin;
      while (p < end && kinds[static_cast<unsigned char>(*p)] == kResidue) ++p;
      if (p > begin) {
        auto run = static_cast<std::size_t>(p - begin);
        // With a width of 10, 8 residues held and a run of 5, 2 are appended and consumed.
        // checkResidue then gets the third, finds the sequence full and raises with that character
        // in the message.
        if (!first && seq.size() + run > width) run = width - seq.size();
        seq.append(begin, run);
        lastResidueLine = line;
        scanner.Consume(begin + run);
        if (begin + run < p) checkResidue(begin[run]);
        if (p == end) continue;
      }
      scanner.NextChar(c);
      const uint8_t kind = kinds[static_cast<unsigned char>(c)];
      if (kind == kHeader) {
        atEnd = false;
        break;
      }
      if (kind == kLineFeed) {
        ++line;
      } else if (kind == kReturn) {
        char next;
        if (!(scanner.PeekChar(next) && next == '\n')) ++line;
      } else if (kind != kBlank) {
        // The length is checked before the kind, so a surplus character is reported as such even
        // when it is invalid too, and the index into the first sequence below stays under width.
        checkResidue(c);
        if (kind == kInvalid) throw EKestError(InvalidResidueMessage(c, info));
        if (first)
          throw EKestError("Fasta parse error.  An identical symbol was found in the first sequence.");
        // Takes the residue at the same site of the first sequence: after ACGT, a later .C.A is
        // stored as ACGA.
        seq += (*firstSeq)[seq.size()];
      }
    }
    // all_of is true for an empty string, so a title without residues is refused here, before an
    // empty first sequence could set the width to 0.
    if (std::all_of(seq.begin(), seq.end(), [](char r) { return static_cast<unsigned char>(r) <= ' '; }))
      throw EKestError("FastA data parsing error.  Expected a sequence, but none found.");
    if (!first && seq.size() < width) {
      if (!atEnd)
        throw EKestError(
            "Fasta parse error.  Expected sequence character, but found '>'.  Sequences are different "
            "lengths.");
      line = lastResidueLine;
      throw EKestError(
          "Fasta parse error.  The last sequence, " + name + ", has " +
          IntToStr(static_cast<int64_t>(seq.size())) + " sites, but the first sequence has " +
          IntToStr(static_cast<int64_t>(width)) +
          ".  Sequences are different lengths, check that they have been aligned BEFORE analysis.");
    }
    result.Sequences.push_back(std::move(seq));
    const auto now = std::chrono::steady_clock::now();
    // Progress is shown and a stop request looked at between records, at most once in 200 ms, so a
    // stop never cuts into a sequence.
    if (progress && now - lastReport >= std::chrono::milliseconds(200)) {
      lastReport = now;
      progress->UpdateRunStatusInfo(
          "Status", Format("Found %.0n sequences", static_cast<double>(result.Sequences.size())));
      if (progress->StopRequested()) throw EAbort("User aborted process...");
    }
  }
  if (progress) progress->SetMarqueeMode(false);
  // Titles cut at their first blank may make two names alike.
  result.Warnings = MakeReadNamesDistinct(result.Names, nameLines);
  result.NoOfSites = static_cast<int32_t>(result.Sequences.front().size());
  return result;
}

}  // namespace

TFastaRead ReadFastaFile(const TDataFileInfo& info, TRuntimeProgress* progress) {
  int64_t line = 1;
  try {
    return ReadFastaRecords(info, progress, line);
  } catch (const EAbort&) {
    // A stop by the user passes on unchanged, without the file name and line being added.
    throw;
  } catch (const EKestError& e) {
    throw EKestError(ReadErrorText(info.GetFileName(), static_cast<int32_t>(line), e.what()));
  }
}

bool ReadFastaDataFile(const TDataFileInfo& info, bool showExplorer) {
  auto progress = CreateReadingProgress(": Reading Input Data File", "Data file", info.GetFileName());
  progress->UpdateRunStatusInfo("Status", "Reading sequence data");
  TFastaRead read = ReadFastaFile(info, progress.get());
  if (!read.Warnings.empty()) {
    std::string text;
    for (const std::string& w : read.Warnings) text += (text.empty() ? "" : "\n") + w;
    UI().ShowWarning(text);
  }
  const bool activated = ActivateFastaData(read, info, progress.get(), showExplorer);
  progress->Hide();
  return activated;
}

bool OpenFastaDataFile(const std::string& fileName, bool showExplorer, const TDataFileInfoEvent& event) {
  std::unique_ptr<TDataFileInfo> info;
  try {
    // An EAbort from here gives false. The reading below is outside the try, so its exceptions
    // reach the caller.
    info = GetDataFileInfo(fileName, true, event);
  } catch (const EAbort&) {
    return false;
  }
  return ReadFastaDataFile(*info, showExplorer);
}

bool ActivateFastaData(TFastaRead& read, const TDataFileInfo& info, TRuntimeProgress* progress, bool) {
  try {
    TSequenceSource source;
    source.DataFileName = info.GetFileName();
    source.RegisteredName = info.GetFileName();
    source.Title = "fasta file";
    source.DataType = info.GetDataType();
    source.GapSym = info.GetGapSym();
    source.MissingSym = info.GetMissingSym();
    source.IdenticalSym = info.GetIdenticalSym();
    source.AskCodingQuestion = true;
    source.NoOfSites = read.NoOfSites;
    source.Taxa.resize(read.Names.size());
    for (std::size_t i = 0; i < read.Names.size(); ++i) {
      // The strings are moved so that the alignment is not held twice; the caller's read is used
      // up even when activation fails.
      source.Taxa[i].Name = std::move(read.Names[i]);
      if (i < read.Titles.size()) source.Taxa[i].Title = std::move(read.Titles[i]);
      source.Taxa[i].Sequence = std::move(read.Sequences[i]);
    }
    // Releases the emptied lists before the sequence data are built from source.
    read = TFastaRead();
    ActivateNewSequenceData(BuildSequenceData(source, progress));
    return true;
  } catch (const std::exception& e) {
    // Stops that IsQuietStop recognises give false without a message; other failures are shown
    // here, so the caller need not show them again.
    if (!IsQuietStop(e)) UI().ShowErrorMessage(e.what());
    return false;
  }
}

}  // namespace kest
