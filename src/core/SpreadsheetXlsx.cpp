/*
 * Writes a workbook through libxlsxwriter and derives the sheet names that Excel accepts, which
 * the XLS writer uses too. SaveWorkbookXlsx first scans the sheets for limits and for what decides
 * the library's options, then fills a new book sheet by sheet and row by row inside the callback
 * of SaveReplacing. Library errors are turned into exceptions by Check, with a guard freeing the
 * book on the way out. Cell formats are created on first use and shared by the sheets of the book.
 */
#include "core/SpreadsheetXlsx.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <map>

#include "core/AtomicFile.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"

namespace kest {

namespace {

constexpr int kXlsxMaxRows = 1048576;
constexpr int kXlsxMaxColumns = 16384;
// Above this many cells the archive may pass 4 GiB.
constexpr size_t kZip64Cells = 20'000'000;

lxw_color_t Rgb(TColor c) {
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

// Counts the bytes that start a character and cuts just before the one that would be too many, so
// no UTF-8 sequence is split. "aéb" cut to 2 characters keeps the 3 bytes of "aé".
std::string TruncateUtf8(const std::string& s, int chars) {
  int n = 0;
  for (size_t i = 0; i < s.size(); ++i)
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && n++ == chars) return s.substr(0, i);
  return s;
}

void Check(lxw_error err, const std::string& what) {
  if (err != LXW_NO_ERROR) throw EKestError(what + ": " + lxw_strerror(err));
}

// The returned format belongs to the book and is released with it, so callers must not free it or
// use it in another book.
lxw_format* MakeFormat(lxw_workbook* book, const TSpreadsheetWorkbook& wb, const TCellStyle& s) {
  lxw_format* f = workbook_add_format(book);
  if (!f) throw EKestError("out of memory");
  if (s.Bold) format_set_bold(f);
  if (s.Italic) format_set_italic(f);
  if (s.FontColor != clNoColor) format_set_font_color(f, Rgb(s.FontColor));
  if (s.FontSize > 0) format_set_font_size(f, s.FontSize);
  if (s.Fill != clNoColor) {
    format_set_pattern(f, LXW_PATTERN_SOLID);
    format_set_bg_color(f, Rgb(s.Fill));
  }
  if (s.Wrap) format_set_text_wrap(f);
  if (s.HAlign == chaLeft) format_set_align(f, LXW_ALIGN_LEFT);
  if (s.HAlign == chaCenter) format_set_align(f, LXW_ALIGN_CENTER);
  if (s.HAlign == chaRight) format_set_align(f, LXW_ALIGN_RIGHT);
  if (s.VAlign == cvaTop) format_set_align(f, LXW_ALIGN_VERTICAL_TOP);
  if (s.VAlign == cvaCenter) format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
  if (s.VAlign == cvaBottom) format_set_align(f, LXW_ALIGN_VERTICAL_BOTTOM);
  if (s.Rotation == trCounterClockwise90) format_set_rotation(f, 90);
  // The library takes signed angles from -90 to 90, and 270 as its special value for stacked
  // letters.
  if (s.Rotation == trClockwise90) format_set_rotation(f, -90);
  if (s.Rotation == trStacked) format_set_rotation(f, 270);
  const lxw_color_t bc = Rgb(s.BorderColor);
  if (s.Borders & cbsLeft) format_set_left(f, LXW_BORDER_MEDIUM), format_set_left_color(f, bc);
  if (s.Borders & cbsRight) format_set_right(f, LXW_BORDER_MEDIUM), format_set_right_color(f, bc);
  if (s.Borders & cbsTop) format_set_top(f, LXW_BORDER_MEDIUM), format_set_top_color(f, bc);
  if (s.Borders & cbsBottom) format_set_bottom(f, LXW_BORDER_MEDIUM), format_set_bottom_color(f, bc);
  if (s.NumberFormat != 0) format_set_num_format(f, wb.NumberFormat(s.NumberFormat).c_str());
  return f;
}

// Frees the book when an exception leaves the save early. Book is set to null once closing takes
// over that duty.
struct TBookGuard {
  lxw_workbook* Book;
  ~TBookGuard() {
    if (Book) lxw_workbook_free(Book);
  }
};

}  // namespace

// The result runs parallel to the sheets: entry i is the name for wb.Sheet(i), and both writers
// rely on that.
std::vector<std::string> ExcelSheetNames(const TSpreadsheetWorkbook& wb) {
  std::vector<std::string> names;
  auto taken = [&](const std::string& n) {
    return std::any_of(names.begin(), names.end(), [&](const std::string& o) { return SameText(o, n); });
  };
  for (int i = 0; i < wb.SheetCount(); ++i) {
    std::string n = wb.Sheet(i).Name;
    while (!n.empty() && n.front() == '\'') n.erase(0, 1);
    while (!n.empty() && n.back() == '\'') n.pop_back();
    if (n.empty()) n = "Sheet";
    const std::string base = n;
    n = TruncateUtf8(base, 31);
    // Tries the suffixes 1, 2, 3 and so on until the name is free, shortening the base to make
    // room. Two sheets called "Data" become "Data" and "Data1"; a base of 31 characters keeps 30
    // before a one-digit suffix and 29 before a two-digit one.
    for (int k = 1; taken(n); ++k) {
      const std::string suffix = std::to_string(k);
      n = TruncateUtf8(base, 31 - static_cast<int>(suffix.size())) + suffix;
    }
    names.push_back(n);
  }
  return names;
}

void SaveWorkbookXlsx(const TSpreadsheetWorkbook& wb, const std::filesystem::path& file) {
  // Both totals are needed before the book is created, because the library takes its options only
  // at that point.
  bool multiRowMerge = false;
  size_t cells = 0;
  for (int i = 0; i < wb.SheetCount(); ++i) {
    const TWorksheet& ws = wb.Sheet(i);
    if (ws.RowCount() > kXlsxMaxRows)
      throw EKestError("the sheet \"" + ws.Name + "\" has more rows than the XLSX format holds (1048576)");
    if (ws.ColumnCount() > kXlsxMaxColumns)
      throw EKestError("the sheet \"" + ws.Name + "\" has more columns than the XLSX format holds (16384)");
    for (const auto& m : ws.Merges) multiRowMerge = multiRowMerge || m.Bottom > m.Top;
    for (const auto& r : ws.Rows) cells += r.size();
  }
  const std::vector<std::string> names = ExcelSheetNames(wb);
  SaveReplacing(file, [&](const std::filesystem::path& tmp) {
    lxw_workbook_options options{};
    // Row-at-a-time writing keeps memory flat; merges over several rows need the library's full model.
    options.constant_memory = multiRowMerge ? LXW_FALSE : LXW_TRUE;
    options.use_zip64 = cells > kZip64Cells ? LXW_TRUE : LXW_FALSE;
    TBookGuard guard{workbook_new_opt(tmp.c_str(), &options)};
    if (!guard.Book) throw EKestError("cannot create " + file.string());
    std::vector<lxw_format*> formats(wb.StyleCount(), nullptr);
    // Style 0 means no format at all. Other styles are built once per book, so a style used by
    // many cells adds a single format.
    auto format = [&](uint32_t style) -> lxw_format* {
      if (style == 0) return nullptr;
      if (!formats[style]) formats[style] = MakeFormat(guard.Book, wb, wb.Style(style));
      return formats[style];
    };
    for (int i = 0; i < wb.SheetCount(); ++i) {
      const TWorksheet& ws = wb.Sheet(i);
      lxw_worksheet* sheet = workbook_add_worksheet(guard.Book, names[i].c_str());
      if (!sheet) throw EKestError("cannot add the sheet \"" + names[i] + "\"");
      for (int c = 0; c < static_cast<int>(ws.ColumnWidths.size()); ++c)
        if (ws.ColumnWidths[c] > 0)
          Check(worksheet_set_column(sheet, c, c, ws.ColumnWidths[c], nullptr), "column");
      // Grouped by first row so that each merge can be issued when the loop gets there; several
      // may start in the same row.
      std::multimap<int, TMergedRange> merges;
      for (const auto& m : ws.ResolvedMerges(kXlsxMaxColumns)) merges.emplace(m.Top, m);
      // Rows must be visited in ascending order: with constant_memory the library flushes a row as
      // soon as a later one is started, and it cannot be reached again.
      for (int r = 0; r < ws.RowCount(); ++r) {
        // The library expects points, and a line counts as 15 of them: a height of 2 becomes 30.
        if (ws.RowHeight(r) > 0) Check(worksheet_set_row(sheet, r, ws.RowHeight(r) * 15.0, nullptr), "row");
        // Merges come before the cells of their row, so that the cells' own content and formats
        // are written last and remain.
        for (auto [it, end] = merges.equal_range(r); it != end; ++it) {
          const TMergedRange& m = it->second;
          // Overlapping merges are refused by the library; the cells are still written.
          worksheet_merge_range(sheet, m.Top, m.Left, m.Bottom, m.Right, "", nullptr);
        }
        const auto& row = ws.Rows[r];
        for (int c = 0; c < static_cast<int>(row.size()); ++c) {
          const TCell& cell = row[c];
          switch (cell.Kind()) {
            case ckNumber:
              Check(worksheet_write_number(sheet, r, c, cell.Num, format(cell.Style())), "cell");
              break;
            case ckText:
              Check(worksheet_write_string(sheet, r, c, wb.Text(cell).c_str(), format(cell.Style())),
                    "the text of a cell");
              break;
            default:
              // Empty cells matter only for their format; without one, nothing is written.
              if (cell.Style() != 0) Check(worksheet_write_blank(sheet, r, c, format(cell.Style())), "cell");
          }
        }
      }
    }
    lxw_workbook* book = guard.Book;
    // workbook_close frees the book even when it reports an error, so the guard has to let go
    // first or the book would be freed twice.
    guard.Book = nullptr;
    Check(workbook_close(book), "writing " + file.string());
  });
}

}  // namespace kest
