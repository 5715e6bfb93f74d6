#include "formats/convert/FormatReader.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "formats/FormatConvertToKest.h"
#include "formats/convert/ConvertText.h"

namespace kest {

namespace {

using namespace convert;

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

// The last line that holds text, from 1; 1 when none does.
int LastTextLine(const TStringList& lines) {
  int line = lines.Count();
  while (line > 1 && IsBlankLine(lines[line - 1])) --line;
  return line;
}

class TPhylipReader : public TFormatReader {
 public:
  explicit TPhylipReader(const TFormatReader& reader) : TFormatReader(reader) {}
  void Convert();

 private:
  bool IsInterleaved();
};

bool TPhylipReader::IsInterleaved() {
  return Answer({"Confirm", "Is this file interleaved?"});
}

void TPhylipReader::Convert() {
  const int count = InputLines.Count();
  const std::string first = Trim(InputLines[0]);
  size_t blank = 0;
  while (blank < first.size() && !IsBlank(first[blank])) ++blank;
  int numSeqs = 0;
  if (!TryStrToInt(first.substr(0, blank), numSeqs) || numSeqs < 1)
    Fail(1, "Expected number of sequences, no number found.");
  const std::string rest = Trim(first.substr(blank));
  const std::string sitesText = FirstWord(rest);
  int numSites = 0;
  if (sitesText.empty() || !TryStrToInt(sitesText, numSites) || numSites < 1)
    Fail(1, "Expected number of sites, no number found.");
  if (!AfterFirstWord(rest).empty())
    Fail(1,
         "The first line should ONLY contain the number of sequences, and the number of sites.  eg. 2 150 "
         "would "
         "mean 2 sequences, 150 sites.");

  int idx = 1;
  while (idx < count && IsBlankLine(InputLines[idx])) ++idx;
  // Every taxon takes at least one line: a count beyond what the file holds is refused before anything is
  // sized by it.
  if (idx >= count || numSeqs > count - idx)
    Fail(LastTextLine(InputLines), "Number of taxa specified does not match the data found in this file.");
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
      std::string_view line = InputLines[i];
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
        // The sample starts where the name ends, so that names of different lengths leave equal widths.
        const long w = ResidueCount(line.substr(at, 2000), nucleotides);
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

  // Set when the user said the file is not interleaved: a wrong count then most likely comes from that.
  bool answeredSequential = false;
  auto checkLengths = [&]() {
    for (int s = 0; s < numSeqs; ++s)
      if (residues(s) != numSites)
        Fail(nameLines[s], "A sequence with an incorrect number of sites was encountered. " +
                               IntToStr(numSites) + " sites were expected but " + IntToStr(residues(s)) +
                               " were found for sequence #" + IntToStr(s + 1) + " (\"" +
                               names[static_cast<size_t>(s)] + "\")." +
                               (answeredSequential && residues(s) > numSites
                                    ? " The file was read as not interleaved: if its sequences come in "
                                      "blocks, open it again "
                                      "and answer Yes when asked whether it is interleaved."
                                    : " Please validate your Phylip file."));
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
        relaxed = true;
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
      // After a complete row of the first block a short one is short, whatever the layout.
      if (data.size() < full && !ownLine && k > 0 && residues(k - 1) == numSites)
        Fail(lineNo, "Sequence #" + IntToStr(k + 1) + " (\"" + name + "\") has " +
                         IntToStr(static_cast<int>(data.size() - prefix[k])) +
                         " sites, but the first line gives " + IntToStr(numSites) + " sites and sequence #" +
                         IntToStr(k) +
                         " has them all. Please complete its row or correct the number of sites.");
      if (data.size() < full && !IsInterleaved()) {
        answeredSequential = true;
        while (data.size() < full && idx < count) AppendWithoutBlanks(data, InputLines[idx++]);
      }
      seqs[k] = std::move(data);
    } else {
      if (!IsInterleaved())
        Fail(lineNo,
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
  // The taxa ran out after the last one found.
  if (entry < numSeqs)
    Fail(entry > 0 ? nameLines[entry - 1] : LastTextLine(InputLines),
         "Number of taxa specified does not match the data found in this file.");
  // Rows beyond the declared taxa are not passed over silently.
  while (idx < count && IsBlankLine(InputLines[idx])) ++idx;
  if (idx < count)
    Fail(idx + 1,
         "Number of taxa specified does not match the data found in this file. Maybe it is interleaved?");
  checkLengths();
  // Where the relaxed and the strict readings part: a name longer than the strict ten columns.
  if (relaxed)
    for (int s = 0; s < numSeqs; ++s)
      if (Utf8Prefix(names[static_cast<size_t>(s)], 10) < names[static_cast<size_t>(s)].size()) {
        Notice(
            "The file was read as relaxed PHYLIP: each sequence name ends at the first blank of its row, "
            "and names may be longer than 10 characters (for example \"" +
            names[static_cast<size_t>(s)] + "\" on line " + IntToStr(nameLines[static_cast<size_t>(s)]) +
            "). Please check that the names were read as intended.");
        break;
      }
  MakeNamesUnique(names, nameLines);
  // A caller that takes the entries gets no text it would only free: the lines can be written later.
  const bool writeText = !EntriesOnly();
  if (writeText) OutputLines.Reserve(OutputLines.Count() + numSeqs * (2 + (numSites + 79) / 80));
  Sequences.Reserve(Sequences.Count() + numSeqs);
  std::vector<size_t> nameEnds;
  if (!writeText) nameEnds.reserve(static_cast<size_t>(numSeqs));
  for (int s = 0; s < numSeqs; ++s) {
    std::string& entry = seqs[s];
    if (std::string_view(entry).substr(0, prefix[s] - 1) != names[s]) {
      entry.replace(0, prefix[s], names[s] + "=");
      prefix[s] = names[s].size() + 1;
    }
    if (writeText)
      AppendTaxonLines(names[s], std::string_view(entry).substr(prefix[s]), OutputLines);
    else
      nameEnds.push_back(prefix[s] - 1);
    Sequences.Add(std::move(entry));
  }
  if (!writeText) LeaveTaxonLinesOut(std::move(nameEnds));
}

}  // namespace

void ConvertPhylip(TFormatReader& reader) {
  TPhylipReader(reader).Convert();
}

}  // namespace kest
