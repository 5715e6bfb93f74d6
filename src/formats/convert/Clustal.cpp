#include "formats/convert/FormatReader.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "formats/FormatConvertToKest.h"
#include "formats/convert/ConvertText.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kest {

namespace {

using namespace convert;

// Without the blanks and control characters at its ends, as Trim.
inline __attribute__((always_inline)) std::string_view TrimView(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

std::string_view StripResidueCount(std::string_view rest) {
  size_t end = rest.size();
  while (end > 0 && IsBlank(rest[end - 1])) --end;
  size_t start = end;
  while (start > 0 && std::isdigit(static_cast<unsigned char>(rest[start - 1]))) --start;
  if (start < end && start > 0 && IsBlank(rest[start - 1])) return TrimView(rest.substr(0, start));
  return TrimView(rest.substr(0, end));
}

// The place of the first CR or LF of text at or after from (a line's end); text.size() when none.
size_t LineStop(std::string_view text, size_t from) {
  const size_t lf = std::min(text.find('\n', from), text.size());
  return std::min(text.substr(0, lf).find('\r', from), lf);
}

class TClustalReader : public TFormatReader {
 public:
  explicit TClustalReader(const TFormatReader& reader) : TFormatReader(reader) {}
  void Convert();

 private:
  // One line (index from 0, the header's being 0); linesLeft counts it and those after it, or estimates.
  void Line(std::string_view raw, int index, size_t linesLeft);
  // A row of a later block as the aligners write it, at the text's place at: the name due there, blanks,
  // residues in runs parted by blanks, a count perhaps, then a line end, where at is left. Any other line
  // (false) is Line's.
  bool PlainRow(std::string_view text, size_t& at);

  // Whether the text at at begins with the name of the block's row k.
  bool HasName(std::string_view text, size_t at, size_t k) const;

  std::vector<std::string> FNames;
  // The names' first sixteen bytes, NUL after a shorter name: most names are compared in one look.
  std::vector<std::array<char, 16>> FNameLooks;
  std::vector<int> FNameLines;
  // Each row is its entry from the start, the name as read and "=" before its residues: the residues are
  // not copied again.
  std::vector<std::string> FRows;
  size_t FInBlock = 0;
  bool FFirstBlock = true;
  int FLastRow = 0;
};

// Rows belong to taxa by their place in the block, as the name column may cut two names alike.
void TClustalReader::Line(std::string_view raw, int i, size_t linesLeft) {
  const std::string_view line = TrimView(raw);
  const char c0 = raw.empty() ? ' ' : raw[0];
  if (IsBlank(c0) || c0 == '*' || c0 == ':' || c0 == '.' || line.empty()) {
    if (line.empty() && FInBlock > 0) {
      if (!FFirstBlock && FInBlock != FNames.size())
        throw EKestError("The block ending at line " + IntToStr(i) + " holds " + IntToStr(int(FInBlock)) +
                         " sequences but the first block holds " + IntToStr(int(FNames.size())));
      if (FFirstBlock) {
        // Every later block takes a line per row and a blank line at least: rows sized for that many
        // blocks are not copied as they grow.
        const size_t blocks = linesLeft / (FNames.size() + 1) + 1;
        for (size_t k = 0; k < FRows.size(); ++k)
          FRows[k].reserve(FNames[k].size() + 1 + (FRows[k].size() - FNames[k].size() - 1) * (blocks + 1));
      }
      FFirstBlock = false;
      FInBlock = 0;
    }
    return;
  }
  // The first word, and the trimmed rest (FirstWord, AfterFirstWord). After the first block the word is
  // nearly always the name the row is due to bear.
  size_t wordEnd = 0;
  const bool named = !FFirstBlock && FInBlock < FNames.size() && line.starts_with(FNames[FInBlock]) &&
                     (line.size() == FNames[FInBlock].size() || IsBlank(line[FNames[FInBlock].size()]));
  if (named)
    wordEnd = FNames[FInBlock].size();
  else
    while (wordEnd < line.size() && !IsBlank(line[wordEnd])) ++wordEnd;
  const std::string_view name = line.substr(0, wordEnd);
  const std::string_view rest = StripResidueCount(TrimView(line.substr(wordEnd)));
  if (FFirstBlock) {
    FNames.emplace_back(name);
    std::array<char, 16>& look = FNameLooks.emplace_back();
    std::memcpy(look.data(), name.data(), std::min<size_t>(name.size(), 16));
    FNameLines.push_back(i + 1);
    FRows.emplace_back(name).append(1, '=');
  } else if (!named) {
    throw EKestError("Line " + IntToStr(i + 1) + " names \"" + std::string(name) +
                     "\" where the block's row " + IntToStr(int(FInBlock) + 1) + " belongs to \"" +
                     (FInBlock < FNames.size() ? FNames[FInBlock] : std::string()) + "\"");
  }
  AppendWithoutBlanks(FRows[FInBlock++], rest);
  FLastRow = i + 1;
}

bool TClustalReader::HasName(std::string_view text, size_t at, size_t k) const {
  const size_t size = FNames[k].size();
#if defined(__SSE2__)
  if (size <= 16 && at + 16 <= text.size()) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(FNameLooks[k].data()));
    const auto same = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y)));
    return (~same & ((1u << size) - 1)) == 0;
  }
#endif
  return text.compare(at, size, FNames[k]) == 0;
}

bool TClustalReader::PlainRow(std::string_view text, size_t& at) {
  const size_t n = text.size();
  size_t p = at + FNames[FInBlock].size();
  if (p >= n || !IsBlank(text[p]) || !HasName(text, at, FInBlock)) return false;
  std::string& row = FRows[FInBlock];
  const size_t before = row.size();
  // Rows are appended to in turn, each in memory of its own: the end of the row two on is fetched ahead.
  if (FInBlock + 2 < FRows.size()) {
    const std::string& next = FRows[FInBlock + 2];
    __builtin_prefetch(next.data() + next.size(), 1);
    __builtin_prefetch(next.data() + next.size() + 64, 1);
  }
  size_t runs = 0, last = 0;  // the runs of residues, the length of the last
  for (;;) {
    while (p < n && IsBlank(text[p])) ++p;
    const size_t stop = NextBlank(text, p);
    if (stop == p) break;
    row.append(text.data() + p, stop - p);
    ++runs;
    last = stop - p;
    p = stop;
    if (p < n && (text[p] == '\n' || text[p] == '\r')) break;
  }
  // The line goes on after a control character.
  if (p < n && text[p] != '\n' && text[p] != '\r') {
    row.resize(before);
    return false;
  }
  // A last run of digits after others is the residue count (StripResidueCount).
  if (runs > 1 && std::all_of(row.end() - static_cast<std::ptrdiff_t>(last), row.end(),
                              [](char c) { return c >= '0' && c <= '9'; }))
    row.resize(row.size() - last);
  ++FInBlock;
  at = p;
  return true;
}

void TClustalReader::Convert() {
  if (const std::optional<std::string_view> file = FileText()) {
    // The file's text read in place: its few hundred thousand lines are never views or texts of their own.
    const std::string_view text = *file;
    const size_t n = text.size();
    int i = 0;
    for (size_t at = 0; at < n; ++i) {
      size_t stop = at;
      const char c0 = text[at];
      const bool plain = i > 0 && !FFirstBlock && FInBlock < FNames.size() &&
                         static_cast<unsigned char>(c0) > ' ' && c0 != '*' && c0 != ':' && c0 != '.' &&
                         PlainRow(text, stop);
      if (plain) {
        FLastRow = i + 1;
      } else {
        stop = LineStop(text, at);
        // Lines ahead estimated from the bytes per line so far.
        if (i > 0) Line(text.substr(at, stop - at), i, (n - at) * static_cast<size_t>(i) / at);
      }
      if (stop == n) break;
      at = stop + (text[stop] == '\r' && stop + 1 < n && text[stop + 1] == '\n' ? 2 : 1);
    }
  } else {
    const int n = InputLines.Count();
    for (int i = 1; i < n; ++i) Line(InputLines[i], i, static_cast<size_t>(n - i));
  }
  std::vector<std::string>& names = FNames;
  if (!FFirstBlock && FInBlock > 0 && FInBlock != names.size())
    Fail(FLastRow, "The last block holds " + IntToStr(int(FInBlock)) +
                       " sequences but the first block holds " + IntToStr(int(names.size())));
  const std::vector<std::string> asRead = names;
  MakeNamesUnique(names, FNameLines);
  // A caller that takes the entries gets no text it would only free: the lines can be written later.
  const bool writeText = !EntriesOnly();
  std::vector<size_t> nameEnds;
  Sequences.Reserve(Sequences.Count() + static_cast<int>(names.size()));
  for (size_t k = 0; k < names.size(); ++k) {
    std::string& entry = FRows[k];
    if (names[k] != asRead[k]) entry.replace(0, asRead[k].size(), names[k]);
    if (writeText)
      AppendTaxonLines(names[k], std::string_view(entry).substr(names[k].size() + 1), OutputLines);
    else
      nameEnds.push_back(names[k].size());
    Sequences.Add(std::move(entry));
  }
  if (!writeText) LeaveTaxonLinesOut(std::move(nameEnds));
}

}  // namespace

void ConvertClustal(TFormatReader& reader) {
  TClustalReader(reader).Convert();
}

}  // namespace kest
