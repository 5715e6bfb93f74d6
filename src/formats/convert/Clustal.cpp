#include "formats/convert/FormatReader.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/ThreadRanges.h"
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

// Where the residues of a plain row lie in the text.
struct TPlainRow {
  size_t Stop = 0;          // the line's end
  size_t From = 0, To = 0;  // the residues kept, blanks between their runs included
  bool OneRun = false;      // [From, To) holds no blank
};

// Whether a line of this first byte may be a row: not one of blanks or control characters first, nor a
// conservation line.
inline bool MayBeRow(char c0) {
  return static_cast<unsigned char>(c0) > ' ' && c0 != '*' && c0 != ':' && c0 != '.';
}

// The first place at or after q that begins a line after an empty one, where every block has ended;
// text.size() when none. Only lines ended by LF are looked at: a place missed only makes a piece longer.
size_t BlockStart(std::string_view text, size_t q) {
  const size_t n = text.size();
  for (size_t z = q == 0 ? 0 : q - 1; z < n; ++z) {
    const void* lf = std::memchr(text.data() + z, '\n', n - z);
    if (!lf) break;
    z = static_cast<size_t>(static_cast<const char*>(lf) - text.data());
    size_t y = z;
    while (y > 0 && text[y - 1] != '\n' && static_cast<unsigned char>(text[y - 1]) <= ' ') --y;
    if (y > 0 && text[y - 1] == '\n') return z + 1;
  }
  return n;
}

class TClustalReader : public TFormatReader {
 public:
  explicit TClustalReader(const TFormatReader& reader) : TFormatReader(reader) {}
  void Convert();

 private:
  enum class TKind { Skipped, Empty, Row, Stranger };

  // A line after the header: a conservation line (Skipped), an empty one, a row or, in a later block, a
  // row that does not begin with the name due at row k (Stranger). For a row, its name (the first word, or
  // the name due when the line begins with it) and its residues, a count at the end left out.
  TKind Classify(std::string_view raw, bool firstBlock, size_t k, std::string_view& name,
                 std::string_view& rest) const;
  // One line (index from 0, the header's being 0); linesLeft counts it and those after it, or estimates.
  void Line(std::string_view raw, int index, size_t linesLeft);
  // A row k of a later block as the aligners write it, at the text's place at: the name due there,
  // blanks, residues in runs parted by blanks, a count perhaps, then a line end. Any other line (false) is
  // Classify's.
  bool PlainRow(std::string_view text, size_t at, size_t k, TPlainRow& row) const;
  // Whether the text at at begins with the name of the block's row k.
  bool HasName(std::string_view text, size_t at, size_t k) const;
  // The later blocks of the text's lines from at, a line after an empty one, to the text's end, each row
  // k's residues given to add(k, data, size); false at any fault.
  template <class Add>
  bool ReadBlocks(std::string_view text, size_t at, Add add) const;
  // The blocks from at (the line after the one that ended the first block) to the text's end, read in
  // pieces on several threads straight into the rows: counted first, the rows sized once, then copied.
  // False, the rows untouched, when the text is too short for pieces or any piece holds a fault: the
  // one-thread reading then finds it and words it.
  bool ReadInPieces(std::string_view text, size_t at);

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

TClustalReader::TKind TClustalReader::Classify(std::string_view raw, bool firstBlock, size_t k,
                                               std::string_view& name, std::string_view& rest) const {
  const std::string_view line = TrimView(raw);
  if (line.empty()) return TKind::Empty;
  const char c0 = raw[0];
  if (IsBlank(c0) || c0 == '*' || c0 == ':' || c0 == '.') return TKind::Skipped;
  // The first word, and the trimmed rest (FirstWord, AfterFirstWord). After the first block the word is
  // nearly always the name the row is due to bear.
  size_t wordEnd = 0;
  const bool named = !firstBlock && k < FNames.size() && line.starts_with(FNames[k]) &&
                     (line.size() == FNames[k].size() || IsBlank(line[FNames[k].size()]));
  if (named)
    wordEnd = FNames[k].size();
  else
    while (wordEnd < line.size() && !IsBlank(line[wordEnd])) ++wordEnd;
  name = line.substr(0, wordEnd);
  rest = StripResidueCount(TrimView(line.substr(wordEnd)));
  return firstBlock || named ? TKind::Row : TKind::Stranger;
}

// Rows belong to taxa by their place in the block, as the name column may cut two names alike.
void TClustalReader::Line(std::string_view raw, int i, size_t linesLeft) {
  std::string_view name, rest;
  switch (Classify(raw, FFirstBlock, FInBlock, name, rest)) {
    case TKind::Skipped:
      return;
    case TKind::Empty:
      if (FInBlock == 0) return;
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
      return;
    case TKind::Stranger:
      throw EKestError("Line " + IntToStr(i + 1) + " names \"" + std::string(name) +
                       "\" where the block's row " + IntToStr(int(FInBlock) + 1) + " belongs to \"" +
                       (FInBlock < FNames.size() ? FNames[FInBlock] : std::string()) + "\"");
    case TKind::Row:
      break;
  }
  if (FFirstBlock) {
    FNames.emplace_back(name);
    std::array<char, 16>& look = FNameLooks.emplace_back();
    std::memcpy(look.data(), name.data(), std::min<size_t>(name.size(), 16));
    FNameLines.push_back(i + 1);
    FRows.emplace_back(name).append(1, '=');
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

inline __attribute__((always_inline)) bool TClustalReader::PlainRow(std::string_view text, size_t at,
                                                                    size_t k, TPlainRow& row) const {
  const size_t n = text.size();
  size_t p = at + FNames[k].size();
  if (p >= n || !IsBlank(text[p]) || !HasName(text, at, k)) return false;
  size_t runs = 0, first = 0, lastFrom = 0, lastTo = 0, beforeLast = 0;
  for (;;) {
    while (p < n && IsBlank(text[p])) ++p;
    const size_t stop = NextBlank(text, p);
    if (stop == p) break;
    if (runs++ == 0) first = p;
    beforeLast = lastTo;
    lastFrom = p;
    lastTo = p = stop;
    if (p < n && (text[p] == '\n' || text[p] == '\r')) break;
  }
  // The line goes on after a control character.
  if (p < n && text[p] != '\n' && text[p] != '\r') return false;
  row.Stop = p;
  if (runs == 0) {
    row.From = row.To = p;
    row.OneRun = true;
    return true;
  }
  // A last run of digits after others is the residue count (StripResidueCount).
  const bool count = runs > 1 && std::all_of(text.begin() + static_cast<std::ptrdiff_t>(lastFrom),
                                             text.begin() + static_cast<std::ptrdiff_t>(lastTo),
                                             [](char c) { return c >= '0' && c <= '9'; });
  row.From = first;
  row.To = count ? beforeLast : lastTo;
  row.OneRun = runs == 1 || (runs == 2 && count);
  return true;
}

template <class Add>
bool TClustalReader::ReadBlocks(std::string_view text, size_t at, Add add) const {
  const size_t n = text.size(), rows = FNames.size();
  size_t k = 0;
  TPlainRow plain;
  while (at < n) {
    size_t stop;
    const char c0 = text[at];
    if (k < rows && MayBeRow(c0) && PlainRow(text, at, k, plain)) {
      if (plain.OneRun)
        add(k, text.data() + plain.From, plain.To - plain.From);
      else
        ForEachRun(text.substr(plain.From, plain.To - plain.From),
                   [&](const char* data, size_t size) { add(k, data, size); });
      ++k;
      stop = plain.Stop;
    } else {
      stop = LineStop(text, at);
      std::string_view name, rest;
      switch (Classify(text.substr(at, stop - at), false, k, name, rest)) {
        case TKind::Skipped:
          break;
        case TKind::Empty:
          if (k > 0 && k != rows) return false;
          k = 0;
          break;
        case TKind::Stranger:
          return false;
        case TKind::Row:
          ForEachRun(rest, [&](const char* data, size_t size) { add(k, data, size); });
          ++k;
          break;
      }
    }
    if (stop == n) break;
    at = stop + (text[stop] == '\r' && stop + 1 < n && text[stop + 1] == '\n' ? 2 : 1);
  }
  return k == 0 || k == rows;
}

bool TClustalReader::ReadInPieces(std::string_view text, size_t at) {
  const size_t n = text.size(), rows = FNames.size();
  const auto threads = static_cast<size_t>(std::max(ReadThreads(), 1));
  const size_t pieces = std::min(4 * threads, (n - at) / std::max<size_t>(PieceBytes(), 1));
  if (threads < 2 || pieces < 2 || rows == 0 || rows > UINT32_MAX) return false;
  // Piece p is read from starts[p] to starts[p + 1]; both ends found by its own thread, each as the
  // neighbour finds it.
  std::vector<size_t> starts(pieces + 1);
  starts[pieces] = n;
  auto place = [&](size_t p) {
    return p == 0 ? at : p == pieces ? n : BlockStart(text, at + (n - at) * p / pieces);
  };
  // Each piece's runs in turn, from the piece's start, so that the copies need no second reading; where
  // each of its blocks' runs begin (rows rise within a block); what it adds to each row.
  struct TRun {
    uint32_t Row, From, Size;
  };
  struct TPiece {
    std::vector<TRun> Runs;
    std::vector<size_t> Blocks;
  };
  std::vector<TPiece> read(pieces);
  std::vector<size_t> added(pieces * rows);
  std::atomic<bool> failed{false};
  RunPiecesOnDemand(static_cast<int32_t>(threads), static_cast<int64_t>(pieces), [&](int64_t q) {
    const auto p = static_cast<size_t>(q);
    const size_t from = place(p), to = place(p + 1);
    starts[p] = from;
    if (failed.load(std::memory_order_relaxed) || from >= to) return;
    if (to - from > UINT32_MAX) {
      failed = true;
      return;
    }
    size_t* count = &added[p * rows];
    // Filled here, not in place: the pieces' lists side by side would be written by every thread.
    TPiece piece;
    // A run a line, about.
    piece.Runs.reserve((to - from) / (FNames[0].size() + 64) + 16);
    const char* base = text.data() + from;
    if (!ReadBlocks(text.substr(0, to), from, [&](size_t k, const char* data, size_t size) {
          if (size == 0) return;
          if (piece.Runs.empty() || k < piece.Runs.back().Row) piece.Blocks.push_back(piece.Runs.size());
          count[k] += size;
          piece.Runs.push_back(
              {static_cast<uint32_t>(k), static_cast<uint32_t>(data - base), static_cast<uint32_t>(size)});
        }))
      failed = true;
    piece.Blocks.push_back(piece.Runs.size());
    read[p] = std::move(piece);
  });
  if (failed) return false;
  // In pieces of rows, each row sized once and appended to by one thread, in the file's order: its residues
  // of a block lie together, and it is never cleared first.
  const size_t rowPieces = std::min(rows, 4 * threads);
  RunPiecesOnDemand(static_cast<int32_t>(threads), static_cast<int64_t>(rowPieces), [&](int64_t q) {
    const auto first = static_cast<uint32_t>(rows * static_cast<size_t>(q) / rowPieces);
    const auto last = static_cast<uint32_t>(rows * static_cast<size_t>(q + 1) / rowPieces);
    for (size_t k = first; k < last; ++k) {
      size_t size = FRows[k].size();
      for (size_t p = 0; p < pieces; ++p) size += added[p * rows + k];
      FRows[k].reserve(size);
    }
    for (size_t p = 0; p < pieces; ++p) {
      const TPiece& piece = read[p];
      const char* base = text.data() + starts[p];
      for (size_t b = 0; b + 1 < piece.Blocks.size(); ++b) {
        const auto end = piece.Runs.begin() + static_cast<std::ptrdiff_t>(piece.Blocks[b + 1]);
        auto run = std::lower_bound(piece.Runs.begin() + static_cast<std::ptrdiff_t>(piece.Blocks[b]), end,
                                    first, [](const TRun& r, uint32_t k) { return r.Row < k; });
        for (; run != end && run->Row < last; ++run) FRows[run->Row].append(base + run->From, run->Size);
      }
    }
  });
  return true;
}

void TClustalReader::Convert() {
  if (const std::optional<std::string_view> file = FileText()) {
    // The file's text read in place: its few hundred thousand lines are never views or texts of their own.
    const std::string_view text = *file;
    const size_t n = text.size();
    bool pieced = false;
    TPlainRow plain;
    int i = 0;
    for (size_t at = 0; at < n; ++i) {
      if (!pieced && !FFirstBlock && FInBlock == 0) {
        pieced = true;
        if (ReadInPieces(text, at)) break;
      }
      size_t stop = at;
      const char c0 = text[at];
      if (i > 0 && !FFirstBlock && FInBlock < FNames.size() && MayBeRow(c0) &&
          PlainRow(text, at, FInBlock, plain)) {
        std::string& row = FRows[FInBlock];
        // Rows are appended to in turn, each in memory of its own: the end of the row two on is fetched
        // ahead.
        if (FInBlock + 2 < FRows.size()) {
          const std::string& next = FRows[FInBlock + 2];
          __builtin_prefetch(next.data() + next.size(), 1);
          __builtin_prefetch(next.data() + next.size() + 64, 1);
        }
        if (plain.OneRun)
          row.append(text.data() + plain.From, plain.To - plain.From);
        else
          AppendWithoutBlanks(row, text.substr(plain.From, plain.To - plain.From));
        ++FInBlock;
        FLastRow = i + 1;
        stop = plain.Stop;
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
