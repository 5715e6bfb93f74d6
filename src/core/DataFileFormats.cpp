#include "core/DataFileFormats.h"

#include <cctype>

#include "core/PascalRtl.h"

namespace kest {

namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

std::string_view NextLine(std::string_view& text) {
  const std::size_t end = text.find_first_of("\r\n");
  const std::string_view line = text.substr(0, end);
  text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  return line;
}

bool IsCount(std::string_view word) {
  if (word.empty() || word.size() > 9 || word == "0") return false;
  for (char c : word)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// A line of exactly two counts, then a line that is not blank: the header a PHYLIP alignment starts with.
bool IsPhylipStart(std::string_view text) {
  std::string_view header = NextLine(text);
  int counts = 0;
  while (!header.empty()) {
    const std::size_t at = header.find_first_not_of(" \t");
    if (at == std::string_view::npos) break;
    header.remove_prefix(at);
    const std::size_t end = header.find_first_of(" \t");
    if (!IsCount(header.substr(0, end)) || ++counts > 2) return false;
    header.remove_prefix(end == std::string_view::npos ? header.size() : end);
  }
  if (counts != 2) return false;
  while (!text.empty()) {
    const std::string_view row = NextLine(text);
    if (row.find_first_not_of(" \t") != std::string_view::npos) return true;
  }
  return false;
}

struct TFormatRow {
  TDataFileFormat Format;
  const char* Label;
  const char* Extensions;  // separated by blanks
  unsigned Flags;
  const char* Leading;
  bool (*Test)(std::string_view head);
};

constexpr TFormatRow kRows[] = {
#define KEST_DATA_FORMAT(kind, number, label, extensions, flags, leading, test) \
  {kind, label, extensions, flags, leading, test},
#define KEST_FOREIGN_FORMAT(kind, number, label, extensions, flags, leading, test, ...) \
  {kind, label, extensions, flags, leading, test},
#include "core/DataFileFormatTable.h"
#undef KEST_DATA_FORMAT
#undef KEST_FOREIGN_FORMAT
};

// An extension names one kind: a row repeating another's would be read by the first alone.
constexpr bool ExtensionsAreDistinct() {
  const auto same = [](const char* a, const char* b) {
    while (*a && *a != ' ' && *a == *b) ++a, ++b;
    return (*a == '\0' || *a == ' ') && (*b == '\0' || *b == ' ');
  };
  std::size_t n = 0;
  const char* all[64] = {};
  for (const TFormatRow& row : kRows)
    for (const char* p = row.Extensions; *p;) {
      if (*p == ' ') {
        ++p;
        continue;
      }
      if (*p != '.' || n == 64) return false;
      for (std::size_t k = 0; k < n; ++k)
        if (same(all[k], p)) return false;
      all[n++] = p;
      while (*p && *p != ' ') ++p;
    }
  return true;
}
static_assert(ExtensionsAreDistinct(), "every extension of the table starts with a dot and names one kind");

const TFormatRow* RowOf(TDataFileFormat format) {
  for (const TFormatRow& row : kRows)
    if (row.Format == format) return &row;
  return nullptr;
}

std::vector<std::string> Split(const char* extensions) {
  std::vector<std::string> result;
  std::string word;
  for (const char* p = extensions;; ++p) {
    if (*p == ' ' || *p == '\0') {
      if (!word.empty()) result.push_back(word);
      word.clear();
      if (*p == '\0') break;
    } else {
      word += *p;
    }
  }
  return result;
}

bool StartsWithLeading(std::string_view text, std::string_view leading) {
  if (text.size() < leading.size() || !SameText(text.substr(0, leading.size()), leading)) return false;
  // A header word ends there ("#kestrel" is no "#kest"); a mark such as ">" needs no end.
  if (!std::isalnum(static_cast<unsigned char>(leading.back())) || text.size() == leading.size()) return true;
  const auto next = static_cast<unsigned char>(text[leading.size()]);
  return !std::isalnum(next) && next != '_';
}

template <class Offers>
std::string FilterOfRows(const Offers& offers) {
  std::string result;
  const TFormatRow* entry = nullptr;  // the first row of the entry being built
  std::string patterns;
  const auto close = [&] {
    if (!entry) return;
    if (!result.empty()) result += "|";
    result += std::string(entry->Label) + " (" + patterns + ")|" + patterns;
  };
  for (const TFormatRow& row : kRows) {
    if (!offers(row)) continue;
    if (!entry || std::string_view(entry->Label) != row.Label) {
      close();
      entry = &row;
      patterns.clear();
    }
    for (const std::string& ext : Split(row.Extensions)) patterns += (patterns.empty() ? "*" : ";*") + ext;
  }
  close();
  return result;
}

}  // namespace

TDataFileFormat DataFileFormatOfExtension(const std::string& extension) {
  if (extension.empty() || extension == ".") return dffUnknown;
  const std::string ext = LowerCase(extension[0] == '.' ? extension : "." + extension);
  for (const TFormatRow& row : kRows)
    for (const std::string& own : Split(row.Extensions))
      if (ext == own) return row.Format;
  return dffUnknown;
}

TDataFileFormat DataFileFormatOfFile(const std::string& fileName) {
  return DataFileFormatOfExtension(ExtractFileExt(fileName));
}

std::vector<std::string> DataFileFormatExtensions(TDataFileFormat format) {
  const TFormatRow* row = RowOf(format);
  return row ? Split(row->Extensions) : std::vector<std::string>();
}

std::vector<TDataFileFormat> DataFileFormats() {
  std::vector<TDataFileFormat> result;
  for (const TFormatRow& row : kRows) result.push_back(row.Format);
  return result;
}

bool HasDataFileFormatFlag(TDataFileFormat format, unsigned flag) {
  const TFormatRow* row = RowOf(format);
  return row && (row->Flags & flag) != 0;
}

TDataFileFormat DataFileFormatOfText(std::string_view head) {
  if (head.substr(0, 3) == "\xEF\xBB\xBF") head.remove_prefix(3);
  std::size_t at = 0;
  while (at < head.size() && IsSpace(head[at])) ++at;
  head.remove_prefix(at);
  if (head.empty()) return dffUnknown;
  for (const TFormatRow& row : kRows)
    if ((*row.Leading && StartsWithLeading(head, row.Leading)) || (row.Test && row.Test(head)))
      return row.Format;
  return dffUnknown;
}

bool ContentMayDecideKind(TDataFileFormat format) {
  return format == dffUnknown || HasDataFileFormatFlag(format, fkByContent);
}

std::string DataFilePatterns(std::initializer_list<TDataFileFormat> formats, const char* separator) {
  std::string result;
  for (TDataFileFormat format : formats)
    for (const std::string& ext : DataFileFormatExtensions(format)) {
      if (!result.empty()) result += separator;
      result += "*" + ext;
    }
  return result;
}

std::string DataFileFilterEntry(const std::string& label, std::initializer_list<TDataFileFormat> formats) {
  return label + "|" + DataFilePatterns(formats);
}

std::string DataFileFilter(unsigned flag) {
  return FilterOfRows([flag](const TFormatRow& row) { return (row.Flags & flag) != 0; });
}

std::string DataFileFilter(std::initializer_list<TDataFileFormat> formats) {
  return FilterOfRows([formats](const TFormatRow& row) {
    for (TDataFileFormat format : formats)
      if (row.Format == format) return true;
    return false;
  });
}

std::string NewickFileFilter() {
  return DataFileFilterEntry("Newick files", {dffNewick}) + "|All Files|*.*";
}

bool IsNativeDataFormat(TDataFileFormat format) {
  return HasDataFileFormatFlag(format, fkNative);
}

bool IsEditorTextFormat(TDataFileFormat format) {
  return HasDataFileFormatFlag(format, fkEditorText);
}

bool IsTraceFileFormat(TDataFileFormat format) {
  return HasDataFileFormatFlag(format, fkTrace);
}

}  // namespace kest
