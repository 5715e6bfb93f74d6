#include "formats/FormatConvertToKest.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string_view>
#include <unordered_map>

#include "core/DataFileFormats.h"
#include "core/FileBytes.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/ReadErrors.h"
#include "core/TextRoutines.h"
#include "core/UIServices.h"
#include "core/UniqueNames.h"
#include "formats/NexusCharactersBlock.h"
#include "formats/Tokenizer.h"
#include "shell/DataFileKind.h"

namespace kest {

const std::array<const char*, 11> ImportFormatCaptions = {"NONE",
                                                          ".aln      (CLUSTAL)",
                                                          ".nexus    (PAUP, MacClade)",
                                                          ".phylip   (PHYLIP)",
                                                          ".gcg      (GCG format)",
                                                          ".fasta    (FASTA format)",
                                                          ".pir      (PIR format)",
                                                          ".nbrf     (NBRF format)",
                                                          ".msf      (MSF format)",
                                                          ".ig       (IG format)",
                                                          ".xml      (Internet XML format)"};

const std::array<const char*, 11> ImportFormatExtensions = {
    "NONE", ".aln",  ".nexus,.nex", ".phylip", ".gcg", ".fasta,.fas,.fst,.fsta,.fsa,.fta,.fa",
    ".pir", ".nbrf", ".msf",        ".ig",     ".xml"};

namespace {

TImportFormatType ImportFormatOfKind(TDataFileFormat kind) {
  switch (kind) {
    case dffClustal:
      return gm_ALN;
    case dffNexus:
      return gm_NEXUS;
    case dffPhylip:
      return gm_PHYLIP;
    case dffGcg:
      return gm_GCG;
    case dffFasta:
      return gm_FASTA;
    case dffPir:
      return gm_PIR;
    case dffNbrf:
      return gm_NBRF;
    case dffMsf:
      return gm_MSF;
    case dffIg:
      return gm_IG;
    case dffXml:
      return gm_XML;
    default:
      return gm_NONE;
  }
}

}  // namespace

TImportFormatType ImportFormatFromExtension(const std::string& fileName) {
  return ImportFormatOfKind(DataFileFormatOfFile(fileName));
}

TImportFormatType ImportFormatFromCaption(const std::string& fileName) {
  const std::string ext = LowerCase(ExtractFileExt(fileName));
  if (ext.empty()) return gm_NONE;
  for (size_t i = 1; i < ImportFormatCaptions.size(); ++i)
    if (std::string(ImportFormatCaptions[i]).rfind(ext, 0) == 0) return static_cast<TImportFormatType>(i);
  return gm_NONE;
}

void WrapSequenceLines(std::string_view sequence, TStringList& lines) {
  for (size_t at = 0; at < sequence.size(); at += 80) {
    const size_t n = std::min<size_t>(80, sequence.size() - at);
    // Made at its final length, blanks in place, and the pieces copied over: millions of these lines.
    std::string line(n + n / 10, ' ');
    char* out = line.data();
    for (size_t k = 0; k < n; k += 10, out += 11)
      std::memcpy(out, sequence.data() + at + k, std::min<size_t>(10, n - k));
    lines.Add(std::move(line));
  }
}

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// The trimmed text before the first blank.
std::string FirstWord(const std::string& line) {
  const std::string t = Trim(line);
  size_t i = 0;
  while (i < t.size() && !IsBlank(t[i])) ++i;
  return t.substr(0, i);
}

// The trimmed text after the first word.
std::string AfterFirstWord(const std::string& line) {
  const std::string t = Trim(line);
  size_t i = 0;
  while (i < t.size() && !IsBlank(t[i])) ++i;
  return Trim(t.substr(i));
}

bool HasNonNucleotideChar(const std::string& s) {
  for (char c : s) {
    switch (std::toupper(static_cast<unsigned char>(c))) {
      case ' ':
      case '-':
      case '.':
      case '?':
      case 'A':
      case 'C':
      case 'G':
      case 'T':
      case 'U':
        break;
      default:
        return true;
    }
  }
  return false;
}

// The place of the first blank or control character of s at or after from; s.size() when none. Rows are
// long and mostly without one, so eight bytes are tested at a time.
size_t NextBlank(std::string_view s, size_t from) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  for (; from + 8 <= s.size(); from += 8) {
    uint64_t x;
    std::memcpy(&x, s.data() + from, 8);
    // A byte below 0x21 sets its high bit here (bytes of 0x80 and above never do).
    if (((x - 0x21 * kOnes) & ~x & 0x80 * kOnes) != 0) break;
  }
  while (from < s.size() && static_cast<unsigned char>(s[from]) > ' ') ++from;
  return from;
}

// Appends s to out without its blanks and control characters.
void AppendWithoutBlanks(std::string& out, std::string_view s) {
  for (size_t from = 0; from < s.size();) {
    const size_t stop = NextBlank(s, from);
    out.append(s, from, stop - from);
    from = stop + 1;
  }
}

std::string WithoutBlanks(std::string_view s) {
  std::string r;
  r.reserve(s.size());
  AppendWithoutBlanks(r, s);
  return r;
}

std::string StripResidueCount(const std::string& rest) {
  size_t end = rest.size();
  while (end > 0 && IsBlank(rest[end - 1])) --end;
  size_t start = end;
  while (start > 0 && std::isdigit(static_cast<unsigned char>(rest[start - 1]))) --start;
  if (start < end && start > 0 && IsBlank(rest[start - 1])) return Trim(rest.substr(0, start));
  return Trim(rest.substr(0, end));
}

// The count of residues in s (blanks not counted), or -1 when s holds anything else or nothing.
long ResidueCount(std::string_view s, bool nucleotides) {
  static const auto tables = [] {
    std::array<std::array<char, 256>, 2> t{};  // 0 other, 1 residue, 2 blank; [1] nucleotides
    for (int n = 0; n < 2; ++n) {
      for (const char* c = n ? "ABCDGHKMNRSTUVWYabcdghkmnrstuvwy"
                             : "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
           *c; ++c)
        t[n][static_cast<unsigned char>(*c)] = 1;
      for (char c : std::string("-.?*~")) t[n][static_cast<unsigned char>(c)] = 1;
      t[n][' '] = t[n]['\t'] = 2;
    }
    return t;
  }();
  const auto& t = tables[nucleotides ? 1 : 0];
  long count = 0;
  for (char c : s) {
    const char k = t[static_cast<unsigned char>(c)];
    if (k == 0) return -1;
    count += k == 1;
  }
  return count > 0 ? count : -1;
}

bool IsBlankLine(const std::string& s) {
  return s.find_first_not_of(" \t\r\n") == std::string::npos;
}

// Bytes taken by the first n characters of UTF-8 text.
size_t Utf8Prefix(const std::string& s, size_t n) {
  size_t i = 0;
  for (; i < s.size() && n > 0; --n) {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
  }
  return i;
}

void AppendEntry(TStringList& list, const std::string& name, const std::string& piece) {
  for (int i = list.Count() - 1; i >= 0; --i)
    if (list.Names(i) == name) {
      list[i] += piece;
      return;
    }
  list.Add(name + "=" + piece);
}

}  // namespace

TFormatConvertToKest::TFormatConvertToKest(const std::string& fileName) : FileName(fileName) {}

std::unique_ptr<TFormatConvertToKest> TFormatConvertToKest::CreateFromLines(const TStringList& lines,
                                                                            TImportFormatType format) {
  auto c = std::make_unique<TFormatConvertToKest>("");
  c->InputLines = lines;
  c->ImportFormat = format;
  return c;
}

void TFormatConvertToKest::DetectFormat(bool load) {
  ImportFormat = ImportFormatOfKind(DataFileFormatForOpening(FileName));
  if (load) LoadIfEmpty();
}

// One read of the whole file: alignments can be large.
void TFormatConvertToKest::LoadIfEmpty() {
  if (!InputLines.IsEmpty()) return;
  std::unique_ptr<TFileBytes> file;
  try {
    file = std::make_unique<TFileBytes>(FileName);
  } catch (const EKestError& e) {
    if (std::string_view(e.what()).starts_with(kFileCutShort)) throw;
    throw EKestError("Unable to open file \"" + FileName + "\"");
  }
  const std::string_view text = file->View();
  // Lines end at CR, LF or CR LF.
  const char* p = text.data() + (text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0);
  const char* const end = text.data() + text.size();
  int lines = 1;
  for (const char* at = p;
       (at = static_cast<const char*>(std::memchr(at, '\n', static_cast<size_t>(end - at)))); ++at)
    ++lines;
  InputLines.Reserve(lines);
  const char* lf = p;  // the next LF at or after p, or end; kept across lines for files of CR alone
  while (p < end) {
    if (lf < p) lf = p;
    if (lf < end && *lf != '\n') {
      const void* at = std::memchr(lf, '\n', static_cast<size_t>(end - lf));
      lf = at ? static_cast<const char*>(at) : end;
    }
    const void* cr = std::memchr(p, '\r', static_cast<size_t>(lf - p));
    const char* stop = cr ? static_cast<const char*>(cr) : lf;
    InputLines.Add(std::string(p, stop));
    if (stop == end) break;
    p = stop + 1;
    if (*stop == '\r' && p < end && *p == '\n') ++p;
  }
}

TStringList* TFormatConvertToKest::Convert() {
  if (InputLines.IsEmpty()) return nullptr;
  try {
    return &ConvertOrRaise();
  } catch (const std::exception& e) {
    UI().ShowErrorMessage(std::string("Conversion failed: ") + e.what());
  }
  return nullptr;
}

TStringList& TFormatConvertToKest::ConvertOrRaise() {
  OutputLines.Clear();
  Sequences.Clear();
  LinesProcessed = 0;
  FInterleavedAnswer = -1;
  Warnings.Clear();
  OutputLines.Add("#Kest");
  OutputLines.Add("!Title " + ExtractFileName(FileName) + ";");
  OutputLines.Add("");
  try {
    switch (ImportFormat) {
      case gm_ALN:
        ConvertClustal();
        break;
      case gm_NEXUS:
        ConvertNexus();
        break;
      case gm_PHYLIP:
        ConvertPhylip();
        break;
      case gm_GCG:
        ConvertGcg();
        break;
      case gm_FASTA:
        ConvertFasta();
        break;
      case gm_PIR:
      case gm_NBRF:
        ConvertPir();
        break;
      case gm_MSF:
        ConvertMsf();
        break;
      case gm_IG:
        ConvertIg();
        break;
      case gm_XML:
        ConvertXml();
        break;
      default:
        throw EKestError(
            "Unknown data file format. Please use one of the prespecified filename extensions so that Kest "
            "can "
            "infer the file format.");
    }
  } catch (const EAbort&) {
    throw;
  } catch (const std::exception& e) {
    if (FileName.empty()) throw;
    throw EKestError(ReadErrorText(FileName, 0, e.what()));
  }
  return OutputLines;
}

void TFormatConvertToKest::ConvertFasta() {
  std::vector<std::string> names, sequences;
  std::vector<int> nameLines, outputAt;
  for (const std::string& raw : InputLines) {
    ++LinesProcessed;
    const std::string line = Trim(raw);
    if (line.empty()) continue;
    if (line[0] == '>') {
      // The name is the title's first word, as written.
      const std::string name = FirstWord(line.substr(1));
      if (name.empty())
        throw EKestError("Fasta parse error.  Expected a aName to follow '>', but none found (line " +
                         IntToStr(LinesProcessed) + ")");
      names.push_back(name);
      sequences.emplace_back();
      nameLines.push_back(LinesProcessed);
      outputAt.push_back(OutputLines.Count());
      OutputLines.Add("");
      continue;
    }
    OutputLines.Add(line);
    if (!names.empty()) sequences.back() += line;
  }
  // Titles cut at their first blank may make two names alike.
  MakeNamesUnique(names, nameLines);
  for (size_t k = 0; k < names.size(); ++k) {
    OutputLines[outputAt[k]] = "#" + NativeTaxonToken(names[k]);
    if (!sequences[k].empty()) Sequences.Add(names[k] + "=" + sequences[k]);
  }
}

// A PIR or NBRF entry is a header (">" code ";" name), a title line and residues ended by "*". The title
// is text about the sequence, never residues, even when it is empty.
void TFormatConvertToKest::ConvertPir() {
  TStringList rewritten;
  bool titleNext = false;
  for (const std::string& raw : InputLines) {
    if (titleNext) {
      titleNext = false;
      continue;
    }
    std::string line = raw;
    const size_t semi = line.find(';');
    if (semi != std::string::npos) {
      line = ">" + line.substr(semi + 1);
      titleNext = true;
    } else {
      const size_t star = line.find('*');
      if (star != std::string::npos) line.erase(star, 1);
    }
    rewritten.Add(line);
  }
  InputLines = rewritten;
  ConvertFasta();
}

// Rows belong to taxa by their place in the block, as the name column may cut two names alike.
void TFormatConvertToKest::ConvertClustal() {
  const int n = InputLines.Count();
  auto isRow = [&](int i) {
    const std::string& line = InputLines[i];
    const char c0 = line.empty() ? ' ' : line[0];
    return !(IsBlank(c0) || c0 == '*' || c0 == ':' || c0 == '.') && !Trim(line).empty();
  };
  std::vector<std::string> names;
  std::vector<int> nameLines;
  std::vector<std::string> rows;
  size_t inBlock = 0;
  bool firstBlock = true;
  for (int i = 1; i < n; ++i) {
    if (!isRow(i)) {
      if (Trim(InputLines[i]).empty() && inBlock > 0) {
        if (!firstBlock && inBlock != names.size())
          throw EKestError("The block ending at line " + IntToStr(i) + " holds " + IntToStr(int(inBlock)) +
                           " sequences but the first block holds " + IntToStr(int(names.size())));
        firstBlock = false;
        inBlock = 0;
      }
      continue;
    }
    const std::string name = FirstWord(InputLines[i]);
    const std::string rest = StripResidueCount(AfterFirstWord(InputLines[i]));
    if (firstBlock) {
      names.push_back(name);
      nameLines.push_back(i + 1);
      rows.emplace_back();
    } else if (inBlock >= names.size() || name != names[inBlock]) {
      throw EKestError("Line " + IntToStr(i + 1) + " names \"" + name + "\" where the block's row " +
                       IntToStr(int(inBlock) + 1) + " belongs to \"" +
                       (inBlock < names.size() ? names[inBlock] : std::string()) + "\"");
    }
    AppendWithoutBlanks(rows[inBlock++], rest);
  }
  if (!firstBlock && inBlock > 0 && inBlock != names.size())
    throw EKestError("The last block holds " + IntToStr(int(inBlock)) +
                     " sequences but the first block holds " + IntToStr(int(names.size())));
  MakeNamesUnique(names, nameLines);
  for (size_t k = 0; k < names.size(); ++k) {
    OutputLines.Add("#" + NativeTaxonToken(names[k]));
    WrapSequenceLines(rows[k], OutputLines);
    OutputLines.Add("");
    Sequences.Add(names[k] + "=" + rows[k]);
  }
}

void TFormatConvertToKest::MakeNamesUnique(std::vector<std::string>& names, const std::vector<int>& lines) {
  const std::vector<std::string> asWritten = names;
  std::map<std::string, int> firstLine;
  for (size_t k = 0; k < names.size(); ++k) firstLine.emplace(names[k], lines[k]);
  for (size_t k : MakeNamesDistinct(names))
    Warnings.Add("The names on lines " + IntToStr(firstLine[asWritten[k]]) + " and " + IntToStr(lines[k]) +
                 " are both \"" + asWritten[k] + "\" as the file writes them; the second is read as \"" +
                 names[k] + "\".");
  if (!Warnings.IsEmpty()) UI().ShowWarning(Trim(Warnings.Text()));
}

// MSF marks gaps with "." or "~"; in native text "." is the identical symbol, so they become "-".
void TFormatConvertToKest::ConvertMsf() {
  int slashes = -1;
  for (int i = 0; i < InputLines.Count(); ++i)
    if (Trim(InputLines[i]) == "//") {
      slashes = i;
      break;
    }
  if (slashes < 0) throw EKestError("the MSF alignment has no \"//\" line ending its header");
  // The header's names with their declared lengths; the rows are then taken in one pass.
  struct TMsfSeq {
    std::string Name;
    long Declared = -1;
    int Line = 0;
    std::vector<std::string> Pieces;
  };
  std::vector<TMsfSeq> seqs;
  std::unordered_map<std::string, std::size_t> byName;
  for (int i = 0; i < slashes; ++i)
    if (FirstWord(InputLines[i]) == "Name:") {
      const std::string after = AfterFirstWord(InputLines[i]);
      const std::string name = FirstWord(after);
      if (name.empty()) continue;
      TMsfSeq seq{name, -1, i + 1, {}};
      const std::size_t len = after.find("Len:");
      if (len != std::string::npos) {
        int declared = 0;
        if (TryStrToInt(FirstWord(after.substr(len + 4)), declared)) seq.Declared = declared;
      }
      byName.emplace(name, seqs.size());
      seqs.push_back(std::move(seq));
    }
  for (int k = slashes + 1; k < InputLines.Count(); ++k) {
    const auto found = byName.find(FirstWord(InputLines[k]));
    if (found == byName.end()) continue;
    std::string rest = AfterFirstWord(InputLines[k]);
    for (char& c : rest)
      if (c == '.' || c == '~') c = '-';
    if (!rest.empty()) seqs[found->second].Pieces.push_back(std::move(rest));
  }
  for (const TMsfSeq& seq : seqs) {
    OutputLines.Add("#" + NativeTaxonToken(seq.Name));
    std::size_t residues = 0;
    for (const std::string& rest : seq.Pieces) {
      OutputLines.Add(rest);
      const std::string data = WithoutBlanks(rest);
      residues += data.size();
      AppendEntry(Sequences, seq.Name, data);
    }
    // A file shorter than its header says was cut.
    if (seq.Declared >= 0 && residues < static_cast<std::size_t>(seq.Declared))
      throw EKestError("the MSF sequence " + seq.Name + " holds " + IntToStr(static_cast<int>(residues)) +
                       " residues but its Len: in line " + IntToStr(seq.Line) + " is " +
                       IntToStr(static_cast<int>(seq.Declared)));
    OutputLines.Add("");
  }
}

void TFormatConvertToKest::ConvertNexus() {
  TNexusAlignmentConverter converter;
  TStringList lines;
  if (!converter.Convert(FileName, lines)) throw EKestError(Trim(converter.Messages.Text()));
  OutputLines = lines;
}

bool TFormatConvertToKest::IsInterleaved() {
  if (FInterleavedAnswer < 0) FInterleavedAnswer = AskYesNo("Confirm", "Is this file interleaved?") ? 1 : 0;
  return FInterleavedAnswer == 1;
}

void TFormatConvertToKest::ConvertPhylip() {
  const int count = InputLines.Count();
  const std::string first = Trim(InputLines[0]);
  size_t blank = 0;
  while (blank < first.size() && !IsBlank(first[blank])) ++blank;
  int numSeqs = 0;
  if (!TryStrToInt(first.substr(0, blank), numSeqs) || numSeqs < 1)
    throw EKestError("Expected number of sequences, no number found.");
  const std::string rest = Trim(first.substr(blank));
  const std::string sitesText = FirstWord(rest);
  int numSites = 0;
  if (sitesText.empty() || !TryStrToInt(sitesText, numSites) || numSites < 1)
    throw EKestError("Expected number of sites, no number found.");
  if (!AfterFirstWord(rest).empty())
    throw EKestError(
        "The first line should ONLY contain the number of sequences, and the number of sites.  eg. 2 150 "
        "would "
        "mean 2 sequences, 150 sites.");

  int idx = 1;
  while (idx < count && IsBlankLine(InputLines[idx])) ++idx;
  // Every taxon takes at least one line: a count beyond what the file holds is refused before anything is
  // sized by it.
  if (idx >= count || numSeqs > count - idx)
    throw EKestError("Number of taxa specified does not match the data found in this file.");
  const size_t firstLen = Trim(InputLines[idx]).size();
  const bool ownLine = firstLen >= 1 && firstLen <= 10;
  // Shared lines: the strict layout's first ten columns (characters, or bytes as some writers count them)
  // are the name, blanks included; the relaxed layout's name is the first word. The layout whose names
  // leave residues alone, all rows of the first block equally long, wins.
  enum { kStrictChars, kStrictBytes, kRelaxed } layout = kStrictChars;
  // The width of the name's columns.
  auto strictWidth = [](const std::string& line, int mode) {
    return mode == kStrictChars ? Utf8Prefix(line, 10) : std::min<size_t>(10, line.size());
  };
  if (!ownLine) {
    // A sample of the first block's rows (their beginnings) tells the layout.
    std::vector<std::string_view> first;
    for (int i = idx; i < count && static_cast<int>(first.size()) < std::min(numSeqs, 100); ++i) {
      std::string_view line = std::string_view(InputLines[i]).substr(0, 2000);
      while (!line.empty() && IsBlank(line.back())) line.remove_suffix(1);
      if (line.find_first_not_of(" \t") != std::string_view::npos) first.push_back(line);
    }
    // Nucleotide data make a name's tail of other letters tell.
    size_t letters = 0, bases = 0;
    for (std::string_view line : first)
      for (size_t k = std::min<size_t>(10, line.size()); k < std::min<size_t>(line.size(), 210); ++k)
        if (std::isalpha(static_cast<unsigned char>(line[k]))) {
          ++letters;
          switch (line[k] | 0x20) {
            case 'a':
            case 'c':
            case 'g':
            case 't':
            case 'u':
            case 'n':
              ++bases;
          }
        }
    const bool nucleotides = letters > 0 && bases * 10 >= letters * 9;
    auto fits = [&](int mode) {
      long width = -1;
      for (std::string_view line : first) {
        size_t at;  // where the name ends
        if (mode == kRelaxed) {
          const size_t a = line.find_first_not_of(" \t");
          at = std::min(line.find_first_of(" \t", a), line.size());
        } else {
          at = mode == kStrictChars ? Utf8Prefix(std::string(line.substr(0, 40)), 10)
                                    : std::min<size_t>(10, line.size());
        }
        const std::string_view name = line.substr(0, at);
        const long w = ResidueCount(line.substr(at), nucleotides);
        if (name.find_first_not_of(" \t") == std::string_view::npos || w < 0 || (width >= 0 && w != width))
          return false;
        width = w;
      }
      return true;
    };
    // The relaxed reading first: it gives the strict one's names wherever a blank follows them.
    layout = kRelaxed;
    for (int mode : {kRelaxed, kStrictChars, kStrictBytes})
      if (fits(mode)) {
        layout = static_cast<decltype(layout)>(mode);
        break;
      }
  }
  bool relaxed = false;
  std::vector<std::string> names(static_cast<size_t>(numSeqs));
  // Each sequence is read behind its name and "=", ready to become its name-sequence entry without a copy.
  std::vector<std::string> seqs(static_cast<size_t>(numSeqs));
  std::vector<size_t> prefix(static_cast<size_t>(numSeqs));
  auto residues = [&](int s) { return static_cast<int>(seqs[s].size() - prefix[s]); };
  std::vector<int> nameLines(static_cast<size_t>(numSeqs));

  auto checkLengths = [&]() {
    for (int s = 0; s < numSeqs; ++s)
      if (residues(s) != numSites)
        throw EKestError("A sequence with an incorrect number of sites was encountered. " +
                         IntToStr(numSites) + " sites were expected but " + IntToStr(residues(s)) +
                         " were found for sequence #" + IntToStr(s + 1) +
                         ". Please validate your Phylip file.");
  };

  int entry = 0;
  bool done = false;
  while (!done) {
    while (idx < count && IsBlankLine(InputLines[idx])) ++idx;
    if (idx >= count) break;
    const int lineNo = idx + 1;
    // Rows of the first block are cut straight from their lines: they may be very long.
    const bool cutRow = entry < numSeqs && !ownLine;
    const std::string line = cutRow ? std::string() : Trim(InputLines[idx]);
    std::string data;
    const int k = entry % numSeqs;
    if (entry < numSeqs) {
      nameLines[k] = lineNo;
      std::string name;
      std::string_view rest;  // the residues after the name, blanks included
      if (ownLine) {
        name = line;
        ++idx;
        if (idx < count) rest = InputLines[idx];
      } else if (layout != kRelaxed) {
        const size_t w = strictWidth(InputLines[idx], layout);
        name = Trim(std::string_view(InputLines[idx]).substr(0, w));
        rest = std::string_view(InputLines[idx]).substr(w);
      } else {
        if (!relaxed) {
          relaxed = true;
          UI().ShowWarning("Please check your results carefully");
        }
        const std::string& raw = InputLines[idx];
        size_t p = raw.find_first_not_of(" \t");
        if (raw[p] == '\'' || raw[p] == '"') {
          const size_t close = raw.find(raw[p], p + 1);
          if (close == std::string::npos) throw EKestError("Invalid name found at line " + IntToStr(lineNo));
          name = raw.substr(p + 1, close - p - 1);
          for (char& c : name)
            if (IsBlank(c)) c = '_';
          p = close + 1;
        } else {
          const size_t end = std::min(raw.find_first_of(" \t", p), raw.size());
          name = raw.substr(p, end - p);
          p = end;
        }
        rest = std::string_view(raw).substr(p);
      }
      names[k] = name;
      prefix[k] = name.size() + 1;
      std::string& source = InputLines[idx];
      size_t restAt = ownLine ? 0 : static_cast<size_t>(rest.data() - source.data());
      while (restAt < source.size() && static_cast<unsigned char>(source[restAt]) <= ' ') ++restAt;
      if (!ownLine && prefix[k] <= restAt) {
        // The row becomes its sequence in place: the residues move forward over the name's blanks, so
        // the file's text is not held twice.
        data = std::move(source);
        data.replace(0, prefix[k], name + "=");
        size_t to = prefix[k];
        for (size_t from = restAt; from < data.size();) {
          const size_t stop = NextBlank(data, from);
          if (to != from) std::memmove(data.data() + to, data.data() + from, stop - from);
          to += stop - from;
          from = stop + 1;
        }
        data.resize(to);
      } else {
        // Sized once: a row on one line is written straight into its sequence.
        data.reserve(prefix[k] + std::min(static_cast<size_t>(numSites), rest.size()));
        data.append(name).append(1, '=');
        AppendWithoutBlanks(data, rest);
      }
      ++idx;
      const auto full = prefix[k] + static_cast<size_t>(numSites);
      if (data.size() < full && !IsInterleaved()) {
        while (data.size() < full && idx < count) AppendWithoutBlanks(data, InputLines[idx++]);
      }
      seqs[k] = std::move(data);
    } else {
      if (!IsInterleaved())
        throw EKestError(
            "Number of taxa specified does not match the data found in this file. Maybe it is interleaved?");
      // Later blocks may repeat the names or, as most writers do, carry residues only.
      std::string word = FirstWord(line);
      if (ownLine && SameText(line, names[k])) {
        ++idx;
        data = idx < count ? InputLines[idx] : std::string();
      } else if (!word.empty() && (word[0] == '\'' || word[0] == '"')) {
        const size_t close = line.find(line[0], 1);
        std::string quoted = close == std::string::npos ? std::string() : line.substr(1, close - 1);
        for (char& c : quoted)
          if (IsBlank(c)) c = '_';
        if (!SameText(quoted, names[k])) throw EKestError("Invalid name found at line " + IntToStr(lineNo));
        data = line.substr(close + 1);
      } else if (SameText(word, names[k]) && !AfterFirstWord(line).empty()) {
        data = AfterFirstWord(line);
      } else {
        data = line;
      }
      ++idx;
      AppendWithoutBlanks(seqs[k], data);
    }
    ++entry;
    if (entry % numSeqs == 0 && residues(numSeqs - 1) >= numSites) done = true;
  }
  if (entry < numSeqs)
    throw EKestError("Number of taxa specified does not match the data found in this file.");
  // Rows beyond the declared taxa are not passed over silently.
  while (idx < count && IsBlankLine(InputLines[idx])) ++idx;
  if (idx < count)
    throw EKestError(
        "Number of taxa specified does not match the data found in this file. Maybe it is interleaved?");
  checkLengths();
  MakeNamesUnique(names, nameLines);
  OutputLines.Reserve(OutputLines.Count() + numSeqs * (2 + (numSites + 79) / 80));
  Sequences.Reserve(Sequences.Count() + numSeqs);
  for (int s = 0; s < numSeqs; ++s) {
    std::string& entry = seqs[s];
    if (std::string_view(entry).substr(0, prefix[s] - 1) != names[s]) {
      entry.replace(0, prefix[s], names[s] + "=");
      prefix[s] = names[s].size() + 1;
    }
    OutputLines.Add("#" + NativeTaxonToken(names[s]));
    WrapSequenceLines(std::string_view(entry).substr(prefix[s]), OutputLines);
    OutputLines.Add("");
    Sequences.Add(std::move(entry));
  }
}

void TFormatConvertToKest::ConvertGcg() {
  // Most GCG alignments are MSF files (a "Name:" list ended by "//"); they convert as MSF.
  for (int i = 0; i < InputLines.Count(); ++i) {
    if (Trim(InputLines[i]) == "//") {
      for (int k = 0; k < i; ++k)
        if (FirstWord(InputLines[k]) == "Name:") {
          ConvertMsf();
          return;
        }
      break;
    }
  }
  const int start = OutputLines.Count();
  for (const std::string& line : InputLines) OutputLines.Add(line);
  for (int i = start; i < OutputLines.Count(); ++i) {
    const std::string t = Trim(OutputLines[i]);
    const std::string tail = t.size() > 12 ? t.substr(t.size() - 12) : t;
    if (tail.size() >= 5 && SameText(tail.substr(0, 5), "CHECK") && i > start) {
      OutputLines[i - 1] = "#" + NativeTaxonToken(Trim(OutputLines[i - 1]));
      OutputLines.Delete(i);
      OutputLines.Add("");
      --i;
    }
  }
  for (int i = start; i < OutputLines.Count(); ++i) {
    const std::string t = Trim(OutputLines[i]);
    if (!t.empty() && std::isdigit(static_cast<unsigned char>(t[0]))) {
      const size_t b = t.find(' ');
      OutputLines[i] = b == std::string::npos ? std::string() : t.substr(b + 1);
    }
  }
}

// IG entries: ";" comment lines, a name line, residue lines, the last ended by the terminator "1".
void TFormatConvertToKest::ConvertIg() {
  std::vector<std::string> names;
  TStringList kept;
  bool nameNext = false;
  for (const std::string& raw : InputLines) {
    const std::string t = Trim(raw);
    if (!t.empty() && t[0] == ';') {
      nameNext = true;
      continue;
    }
    if (nameNext) {
      names.push_back(t);
      nameNext = false;
    }
    kept.Add(raw);
  }
  for (const std::string& raw : kept) {
    std::string t = Trim(raw);
    if (t.empty()) continue;
    bool isName = false;
    for (const std::string& n : names)
      if (n == t) isName = true;
    if (isName) {
      OutputLines.Add("#" + NativeTaxonToken(t));
      continue;
    }
    if (t.back() == '1') t = Trim(t.substr(0, t.size() - 1));
    if (!t.empty()) OutputLines.Add(t);
  }
}

void TFormatConvertToKest::ConvertXml() {
  std::string tag;
  for (const std::string& raw : InputLines) {
    const std::string line = Trim(raw);
    const size_t gt = line.find('>');
    if (gt != std::string::npos) {
      std::string head = line.substr(0, gt);
      const size_t lt = head.find('<');
      if (lt != std::string::npos) head = head.substr(lt + 1);
      tag = Trim(head);
    }
    std::string out;
    if (tag == "name") {
      if (gt == std::string::npos) {
        out = line;
      } else {
        const size_t lt = line.find('<', gt + 1);
        out = lt == std::string::npos ? line.substr(gt + 1)
                                      : "#" + NativeTaxonToken(Trim(line.substr(gt + 1, lt - gt - 1)));
      }
    } else if (tag == "seq-data") {
      out = gt == std::string::npos ? line : line.substr(gt + 1);
      const size_t lt = out.find('<');
      if (lt != std::string::npos) out = out.substr(0, lt);
    } else {
      if (HasNonNucleotideChar(line)) continue;
      out = line;
    }
    out = Trim(out);
    if (!out.empty()) OutputLines.Add(out);
  }
}

}  // namespace kest
