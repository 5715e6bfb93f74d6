#include "core/SpreadsheetCsv.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "core/AtomicFile.h"
#include "core/KestErrors.h"

namespace kest {

namespace {

void AppendField(std::string& line, const std::string& field, char delimiter) {
  if (field.find_first_of(std::string{delimiter, '"', '\n', '\r'}) == std::string::npos) {
    line += field;
    return;
  }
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
    for (int c = 0; c < width; ++c) {
      if (c > 0) line += delimiter;
      if (c >= static_cast<int>(row.size())) continue;
      const TCell& cell = row[c];
      // A percent cell goes out as its value too: that is what a spreadsheet reads "25%" as.
      AppendField(line, exact && cell.Kind() == ckNumber ? ExactNumberText(cell.Num) : wb.DisplayText(cell),
                  delimiter);
    }
    f(line);
  }
}

}  // namespace

std::vector<std::string> WorkbookCsvLines(const TSpreadsheetWorkbook& wb, int sheet, char delimiter,
                                          bool exactNumbers) {
  std::vector<std::string> lines;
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
      ok = ok && std::fwrite(l.data(), 1, l.size(), f.get()) == l.size() && std::fputc('\n', f.get()) != EOF;
    });
    if (!ok || std::fclose(f.release()) != 0)
      throw EKestError("Cannot write " + file.string() + ": " + std::strerror(errno));
  });
}

}  // namespace kest
