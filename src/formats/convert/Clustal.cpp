#include "formats/convert/FormatReader.h"

#include <cctype>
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

class TClustalReader : public TFormatReader {
 public:
  explicit TClustalReader(const TFormatReader& reader) : TFormatReader(reader) {}
  void Convert();
};

// Rows belong to taxa by their place in the block, as the name column may cut two names alike.
void TClustalReader::Convert() {
  // Views of the lines: a large file has a few hundred thousand of them, and a text each cost more than the
  // rest of the reading.
  const std::vector<std::string_view>& lines = LineViews();
  const int n = static_cast<int>(lines.size());
  std::vector<std::string> names;
  std::vector<int> nameLines;
  // Each row is its entry from the start, the name as read and "=" before its residues: the residues are
  // not copied again.
  std::vector<std::string> rows;
  size_t inBlock = 0;
  bool firstBlock = true;
  int lastRow = 0;
  for (int i = 1; i < n; ++i) {
    const std::string_view raw = lines[static_cast<size_t>(i)];
    const std::string_view line = TrimView(raw);
    const char c0 = raw.empty() ? ' ' : raw[0];
    if (IsBlank(c0) || c0 == '*' || c0 == ':' || c0 == '.' || line.empty()) {
      if (line.empty() && inBlock > 0) {
        if (!firstBlock && inBlock != names.size())
          throw EKestError("The block ending at line " + IntToStr(i) + " holds " + IntToStr(int(inBlock)) +
                           " sequences but the first block holds " + IntToStr(int(names.size())));
        if (firstBlock) {
          // Every later block takes a line per row and a blank line at least: rows sized for that many
          // blocks are not copied as they grow.
          const size_t blocks = static_cast<size_t>(n - i) / (names.size() + 1) + 1;
          for (size_t k = 0; k < rows.size(); ++k)
            rows[k].reserve(names[k].size() + 1 + (rows[k].size() - names[k].size() - 1) * (blocks + 1));
        }
        firstBlock = false;
        inBlock = 0;
      }
      continue;
    }
    // The first word, and the trimmed rest (FirstWord, AfterFirstWord). After the first block the word is
    // nearly always the name the row is due to bear.
    size_t wordEnd = 0;
    const bool named = !firstBlock && inBlock < names.size() && line.starts_with(names[inBlock]) &&
                       (line.size() == names[inBlock].size() || IsBlank(line[names[inBlock].size()]));
    if (named)
      wordEnd = names[inBlock].size();
    else
      while (wordEnd < line.size() && !IsBlank(line[wordEnd])) ++wordEnd;
    const std::string_view name = line.substr(0, wordEnd);
    const std::string_view rest = StripResidueCount(TrimView(line.substr(wordEnd)));
    if (firstBlock) {
      names.emplace_back(name);
      nameLines.push_back(i + 1);
      rows.emplace_back(name).append(1, '=');
    } else if (!named) {
      throw EKestError("Line " + IntToStr(i + 1) + " names \"" + std::string(name) +
                       "\" where the block's row " + IntToStr(int(inBlock) + 1) + " belongs to \"" +
                       (inBlock < names.size() ? names[inBlock] : std::string()) + "\"");
    }
    AppendWithoutBlanks(rows[inBlock++], rest);
    lastRow = i + 1;
  }
  if (!firstBlock && inBlock > 0 && inBlock != names.size())
    Fail(lastRow, "The last block holds " + IntToStr(int(inBlock)) + " sequences but the first block holds " +
                      IntToStr(int(names.size())));
  const std::vector<std::string> asRead = names;
  MakeNamesUnique(names, nameLines);
  // A caller that takes the entries gets no text it would only free: the lines can be written later.
  const bool writeText = !EntriesOnly();
  std::vector<size_t> nameEnds;
  Sequences.Reserve(Sequences.Count() + static_cast<int>(names.size()));
  for (size_t k = 0; k < names.size(); ++k) {
    std::string& entry = rows[k];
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
