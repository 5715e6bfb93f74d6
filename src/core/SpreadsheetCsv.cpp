/*
 * Turns a worksheet into delimited lines, either collected in a vector or written to a file. Both
 * routes run the same row loop, which builds each line in one reused buffer and passes it to a
 * callback. Cell text is appended first and quoted in place only if needed.
 */
#include "core/SpreadsheetCsv.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include "core/AtomicFile.h"
#include "core/KestErrors.h"

namespace kest {

namespace {

bool NeedsQuotes(std::string_view field, char delimiter) {
  for (char ch : field)
    if (ch == delimiter || ch == '"' || ch == '\n' || ch == '\r') return true;
  return false;
}

// The field goes to the end of line first; quoted afterwards in the rare case that it needs quotes.
void QuoteFrom(std::string& line, size_t start, char delimiter) {
  if (!NeedsQuotes(std::string_view(line).substr(start), delimiter)) return;
  // A copy is needed because line is cut back and rebuilt from it. The field a"b becomes "a""b".
  const std::string field = line.substr(start);
  line.resize(start);
  line += '"';
  for (char ch : field) {
    if (ch == '"') line += '"';
    line += ch;
  }
  line += '"';
}

template <class F>
void ForEachLine(const TSpreadsheetWorkbook& wb, int sheet, char delimiter, bool exact, F f) {
  const TWorksheet& ws = wb.Sheet(sheet);
  const int width = ws.UsedColumnCount();
  std::string line;
  for (const auto& row : ws.Rows) {
    line.clear();
    const int cells = std::min(width, static_cast<int>(row.size()));
    for (int c = 0; c < cells; ++c) {
      // Comes before the empty-cell test, so that an empty cell still holds its column.
      if (c > 0) line += delimiter;
      const TCell& cell = row[c];
      if (cell.Kind() == ckEmpty) continue;
      const size_t start = line.size();
      // A percent cell goes out as its value too: that is what a spreadsheet reads "25%" as.
      if (exact && cell.Kind() == ckNumber)
        AppendExactNumberText(line, cell.Num);
      else
        wb.AppendDisplayText(line, cell);
      QuoteFrom(line, start, delimiter);
    }
    // Brings each row to width - 1 delimiters. With width 4, a row of two cells has one and gets
    // two more; a row without cells gets three, which is why cells counts as at least 1.
    if (width > 0) line.append(static_cast<size_t>(width - std::max(cells, 1)), delimiter);
    f(line);
  }
}

}  // namespace

std::vector<std::string> WorkbookCsvLines(const TSpreadsheetWorkbook& wb, int sheet, char delimiter,
                                          bool exactNumbers) {
  std::vector<std::string> lines;
  lines.reserve(wb.Sheet(sheet).Rows.size());
  // The line must be copied, since the buffer is overwritten for the next row.
  ForEachLine(wb, sheet, delimiter, exactNumbers, [&](const std::string& l) { lines.push_back(l); });
  return lines;
}

void SaveWorkbookCsv(const TSpreadsheetWorkbook& wb, const std::filesystem::path& file, char delimiter,
                     bool exactNumbers) {
  SaveReplacing(file, [&](const std::filesystem::path& tmp) {
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(tmp.c_str(), "wb"), &std::fclose);
    if (!f) throw EKestError("Cannot write " + file.string() + ": " + std::strerror(errno));
    bool ok = true;
    ForEachLine(wb, 0, delimiter, exactNumbers, [&](const std::string& l) {
      // After the first failed write ok stays false and nothing more is written.
      ok = ok && std::fwrite(l.data(), 1, l.size(), f.get()) == l.size() && std::fputc('\n', f.get()) != EOF;
    });
    // Closing can report a write error that buffering had held back, so its result is checked.
    // release() keeps the pointer from closing the file again; if ok is false, the pointer closes
    // it while the exception unwinds.
    if (!ok || std::fclose(f.release()) != 0)
      throw EKestError("Cannot write " + file.string() + ": " + std::strerror(errno));
  });
}

}  // namespace kest
