/*
 * Builds a workbook row by row and saves it as a spreadsheet or CSV. Cells gather in one pending
 * list until WriteLine places them in the next row of a chosen sheet, merging their formats and
 * colours into the style each cell already has. Text widths are tracked on the way and become
 * column widths at saving. Row counters and width tables run parallel to the workbook's sheets, so
 * EnsureSheet must come before they are indexed. The free functions at the end choose export file
 * names and open saved files through an installable hook.
 */
#include "core/ExcelWrite.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <mutex>

#include "core/AnalysisCodes.h"
#include "core/KestErrors.h"
#include "core/NumberUtils.h"
#include "core/PascalRtl.h"
#include "core/PrivateFolder.h"
#include "core/SpreadsheetCsv.h"
#include "core/SpreadsheetOds.h"
#include "core/SpreadsheetXls.h"
#include "core/SpreadsheetXlsx.h"
#include "core/UIServices.h"

namespace kest {

namespace {

// Formats can hold at most this many columns and rows; formatting calls are clipped to them.
constexpr int kMaxColumns = 16384;
constexpr int kMaxRows = 1048576;

// "A" is the first column; other letters count from there ("C" the third); letter runs read as in a sheet.
int StartColumn(const std::string& letters) {
  // Reads the letters as a base-26 number with A = 1: "AB" is 1 * 26 + 2 = 28 and "XFD" is 16384,
  // the last column. Empty text, any other character ("B2") or a column past the limit gives 1.
  // Testing the limit inside the loop also keeps long input from overflowing.
  int s = 0;
  for (char ch : letters) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    if (ch < 'a' || ch > 'z') return 1;
    s = s * 26 + (ch - 'a' + 1);
    if (s > kMaxColumns) return 1;
  }
  return s > 0 ? s : 1;
}

int NumberTextLength(double v, int decimals) {
  return PrintFixedLength(v, decimals);
}

// Three decimals give "0.000"; zero or fewer give "0".
std::string DecimalsMask(int decimals) {
  return decimals <= 0 ? "0" : "0." + std::string(decimals, '0');
}

// True for "0.00" or "#,##0.00", false for "0" or "0%".
bool HasFixedPattern(const std::string& f) {
  return f.find("0.0") != std::string::npos;
}

}  // namespace

std::string TCellValue::AsText() const {
  // The case numbers are positions in the variant: 1 integer, 2 floating point, 3 text. Reordering
  // its alternatives would break this switch.
  switch (FV.index()) {
    case 1:
      return std::to_string(std::get<1>(FV));
    case 2:
      return FloatToStr(std::get<2>(FV));
    case 3:
      return std::get<3>(FV);
    default:
      return {};
  }
}

TExcelWrite::TExcelWrite(const std::string& firstSheetName)
    : FWorkbook(std::make_unique<TSpreadsheetWorkbook>()) {
  FWorkbook->AddSheet(firstSheetName);
  // One width table and one row counter for the first sheet. Counters are 1-based and name the
  // next row to write.
  FColumnWidthTable.emplace_back();
  FRowCounters.push_back(1);
}

TExcelWrite::~TExcelWrite() = default;

bool TExcelWrite::Add(const TCellValue& value, TColor fillColor, TColor fontColor, uint8_t rotation) {
  if (!FIsSpreadsheet) return true;
  // Made in place: a table export adds millions of cells.
  TPendingCell& c = FPending.emplace_back();
  // An empty text is left as the default value, so the cell can still carry fill, font and
  // rotation.
  if (!(value.IsText() && value.AsText().empty())) c.Value = value;
  c.Fill = fillColor;
  c.Font = fontColor;
  c.Rotation = rotation;
  return true;
}

bool TExcelWrite::Add(const TCellValue& value, TColor fillColor, const std::string& numberFormat) {
  if (!FIsSpreadsheet) return true;
  // The format is attached to the cell that the other overload has just appended, so that call
  // must come first.
  Add(value, fillColor);
  FPending.back().Format = numberFormat;
  return true;
}

bool TExcelWrite::AddWithPrecision(double value, int decimals, TColor fillColor, TColor fontColor) {
  if (!FIsSpreadsheet) return true;
  TPendingCell& c = FPending.emplace_back();
  c.Value = value;
  c.Fill = fillColor;
  c.Font = fontColor;
  // A value of zero or more marks the precision as set, and WriteLine then prefers it to the
  // cell's own format. A negative request becomes 0, which means whole numbers.
  c.Decimals = std::clamp(decimals, 0, 30);
  return true;
}

bool TExcelWrite::AddBlank(TColor fillColor) {
  if (!FIsSpreadsheet) return true;
  // The blank still takes a place in the pending list, so the cells after it keep their columns.
  FPending.emplace_back().Fill = fillColor;
  return true;
}

// Adds sheets until the index exists, then lengthens the parallel tables to match. On a workbook
// with one sheet, EnsureSheet(2) asks for "Sheet 1" and "Sheet 2"; UniqueSheetName settles
// clashes.
void TExcelWrite::EnsureSheet(int sheet) {
  if (sheet < 0) throw EKestError("invalid sheet index " + std::to_string(sheet));
  for (int n = 1; FWorkbook->SheetCount() <= sheet; ++n)
    FWorkbook->AddSheet(FWorkbook->UniqueSheetName("Sheet " + std::to_string(n)));
  if (static_cast<int>(FColumnWidthTable.size()) < FWorkbook->SheetCount())
    FColumnWidthTable.resize(FWorkbook->SheetCount());
  // Only grows the list: SkipRow may already have stored counts for sheets that did not exist yet,
  // and these must survive.
  if (static_cast<int>(FRowCounters.size()) < FWorkbook->SheetCount())
    FRowCounters.resize(FWorkbook->SheetCount(), 1);
}

// The tracker has one entry per column, not per sheet, and an entry only ever rises here. A width
// of 0, as empty cells have, changes nothing.
void TExcelWrite::RaiseTracker(int col, int width) {
  if (col < 0 || width <= 0) return;
  if (col >= static_cast<int>(FWidthTracker.size())) FWidthTracker.resize(col + 1, 0);
  FWidthTracker[col] = std::max(FWidthTracker[col], width);
}

// Columns without a tracked width keep their table entry, -1 if never set. Others are overwritten,
// with 2 as the minimum, so a one-character column gets width 2.
void TExcelWrite::CopyTrackerTo(int sheet) {
  auto& table = FColumnWidthTable[sheet];
  if (table.size() < FWidthTracker.size()) table.resize(FWidthTracker.size(), -1);
  for (size_t p = 0; p < FWidthTracker.size(); ++p)
    if (FWidthTracker[p] > 0) table[p] = std::max(FWidthTracker[p], 2);
}

// Places the pending cells side by side from startColumn on and moves the sheet to its next row.
// With nothing pending it still uses up a row, which leaves a blank line. For numbers, the line's
// numberFormat takes precedence over a cell's decimals, and these over the cell's own format.
void TExcelWrite::WriteLine(int sheet, const std::string& startColumn, const std::string& numberFormat,
                            bool merge) {
  if (!FIsSpreadsheet) return;
  EnsureSheet(sheet);
  const int s = StartColumn(startColumn);
  // The counter is 1-based, while worksheet rows and the column index c below are zero-based.
  const int r = FRowCounters[sheet] - 1;
  TWorksheet& ws = FWorkbook->Sheet(sheet);
  const int n = static_cast<int>(FPending.size());
  if (n > 0) {
    // s is 1-based, so s - 1 + n is the number of the last column used: three cells from "B" end
    // at 2 - 1 + 3 = 4, column D.
    if (s - 1 + n > kMaxColumns) throw EKestError("A row cannot hold more than 16384 cells");
    // Touching the last cell first brings the whole row into being, because the loop below indexes
    // Rows[r][c] directly.
    ws.At(r, s - 2 + n);
  } else if (r >= ws.RowCount()) {
    ws.Rows.resize(r + 1);
  }
  // Looked up once for the whole line. A format without a "0.0" part gives 0, and numeric cells
  // then have their number format set to 0 instead of keeping the earlier one.
  const uint16_t lineFormat = numberFormat.empty() || !HasFixedPattern(numberFormat)
                                  ? 0
                                  : FWorkbook->InternNumberFormat(numberFormat);
  // Most cells of a table share their attributes: remember the last style change.
  uint32_t memoFrom = UINT32_MAX, memoTo = 0;
  TColor memoFill = 0, memoFont = 0;
  uint8_t memoRot = 0;
  uint16_t memoFormat = 0;
  bool memoSetFormat = false;
  for (int i = 0; i < n; ++i) {
    const TPendingCell& p = FPending[i];
    const int c = s - 1 + i;
    TCell& cell = ws.Rows[r][c];
    uint16_t format = 0;
    bool setFormat = false;
    int width = 0;
    if (p.Value.IsNumeric()) {
      const double v = p.Value.AsNumber();
      cell.Num = v;
      cell.SetKind(ckNumber);
      if (!numberFormat.empty()) {
        format = lineFormat;
        setFormat = true;
        // The decimals are taken from the length of the format text: "0.000" has 5 characters,
        // less 2 for "0.", which makes 3. This holds only for formats of that shape.
        width = p.Value.IsDouble() ? NumberTextLength(v, int(numberFormat.size()) - 2) + 1
                                   : int(std::to_string(p.Value.AsInteger()).size()) + 1;
      } else if (p.Decimals >= 0) {
        format = FWorkbook->InternNumberFormat(DecimalsMask(p.Decimals));
        setFormat = true;
        // Room for "0." and the decimals, so 3 decimals give 5. Integers and values from 10
        // upwards are measured by their displayed text further down.
        width = p.Decimals + 2;
      } else if (!p.Format.empty()) {
        format = FWorkbook->InternNumberFormat(p.Format);
        setFormat = true;
        width = Utf8Length(FWorkbook->DisplayText(v, format));
      } else {
        width =
            p.Value.IsDouble() ? NumberTextLength(v, 4) + 1 : int(std::to_string(p.Value.AsInteger()).size());
      }
      if (p.Value.IsDouble() && p.Decimals < 0) {
        // The single-precision text is only made when it could widen the column.
        const double single = static_cast<float>(v);
        // The bound is compared with the wider of this cell and the column so far. If it does not
        // exceed that, the text could not widen the column and is not measured. A column the
        // tracker has not reached counts as 0.
        const int known = std::max(width, c < static_cast<int>(FWidthTracker.size()) ? FWidthTracker[c] : 0);
        if (FloatToStrLengthBound(single) > known) width = std::max(width, FloatToStrLength(single));
      }
      // Never narrower than the number as its format shows it, or the viewer shows "###".
      if (setFormat && (p.Value.IsInteger() || std::fabs(v) >= 10))
        width = std::max(width, Utf8Length(FWorkbook->DisplayText(v, format)) + 1);
    } else if (p.Value.IsText()) {
      const std::string t = p.Value.AsText();
      FWorkbook->SetText(sheet, r, c, t);
      width = Utf8Length(t);
    } else {
      // The cell loses its content but still goes through the style step, so a blank can be filled
      // with colour.
      cell.SetKind(ckEmpty);
    }
    RaiseTracker(c, width);
    // The codes are those of Excel files: 90 turns the text upwards, 180 downwards rather than
    // upside down, and 255 stacks the letters. Any other value counts as horizontal.
    TTextRotation rot = trHorizontal;
    if (p.Rotation == 90)
      rot = trCounterClockwise90;
    else if (p.Rotation == 180)
      rot = trClockwise90;
    else if (p.Rotation == 255)
      rot = trStacked;
    // A cell that asks for nothing keeps the style it has, with no style lookup.
    if (!setFormat && rot == trHorizontal && p.Fill == clNoColor && p.Font == clNoColor) continue;
    // Starting from the existing style keeps attributes set before the line was written, such as
    // bold or wrapping.
    const uint32_t from = cell.Style();
    // The starting style is part of the comparison, because the same request gives another result
    // on a cell that is already bold. memoFrom begins at UINT32_MAX, so the first styled cell
    // builds its style unless a style has that very number.
    if (!(from == memoFrom && p.Fill == memoFill && p.Font == memoFont && p.Rotation == memoRot &&
          format == memoFormat && setFormat == memoSetFormat)) {
      TCellStyle st = FWorkbook->Style(from);
      if (setFormat) st.NumberFormat = format;
      if (p.Rotation != 0) st.Rotation = rot;
      if (p.Fill != clNoColor) st.Fill = p.Fill;
      if (p.Font != clNoColor) st.FontColor = p.Font;
      memoFrom = from, memoFill = p.Fill, memoFont = p.Font, memoRot = p.Rotation, memoFormat = format;
      memoSetFormat = setFormat;
      memoTo = FWorkbook->InternStyle(st);
    }
    cell.SetStyle(memoTo);
  }
  // The fields are top, left, bottom and right. The right one is -1 here, not a column computed
  // from the pending cells.
  if (merge) ws.Merges.push_back({r, s - 1, r, -1});
  CopyTrackerTo(sheet);
  FPending.clear();
  ++FRowCounters[sheet];
}

// Cells that were already pending come before the pair on the same line.
void TExcelWrite::WritePairLine(const TCellValue& first, const TCellValue& second, int sheet,
                                const std::string& startColumn) {
  if (!FIsSpreadsheet) return;
  Add(first);
  Add(second);
  WriteLine(sheet, startColumn);
}

// Writes one value straight into column A of the next row. The pending list is not touched, so
// cells waiting there go out with the next WriteLine.
void TExcelWrite::WriteValueLine(const TCellValue& value, int sheet, const std::string& numberFormat,
                                 TColor fillColor) {
  if (!FIsSpreadsheet) return;
  EnsureSheet(sheet);
  const int r = FRowCounters[sheet] - 1;
  TWorksheet& ws = FWorkbook->Sheet(sheet);
  // An empty value writes no cell, so the row is created here to keep the sheet in step with its
  // counter.
  if (r >= ws.RowCount()) ws.Rows.resize(r + 1);
  const bool haveFormat = !Trim(numberFormat).empty();
  const bool fixed = HasFixedPattern(numberFormat);
  std::string pattern;
  if (value.IsNumeric()) {
    FWorkbook->SetNumber(sheet, r, 0, value.AsNumber());
    if (haveFormat) {
      if (value.IsInteger()) {
        RaiseTracker(0, int(std::to_string(value.AsInteger()).size()));
        if (fixed) pattern = "0";
      } else {
        // The format's own length stands in for the number's width: "0.0000" counts as 6. Texts do
        // not raise the tracker in this method, so a long sentence leaves column A as it is.
        RaiseTracker(0, Utf8Length(numberFormat));
        if (fixed) pattern = DecimalsMask(int(numberFormat.size()) - 2);
      }
    }
  } else if (value.IsText()) {
    FWorkbook->SetText(sheet, r, 0, value.AsText());
  }
  // With only a fill colour the number format is left alone; the 0 is then never stored.
  if (!pattern.empty() || fillColor != clNoColor) {
    const uint16_t format = pattern.empty() ? 0 : FWorkbook->InternNumberFormat(pattern);
    FWorkbook->ModifyStyle(sheet, r, 0, [&](TCellStyle& st) {
      if (!pattern.empty()) st.NumberFormat = format;
      if (fillColor != clNoColor) st.Fill = fillColor;
    });
  }
  CopyTrackerTo(sheet);
  ++FRowCounters[sheet];
}

int TExcelWrite::GetNextRow(int sheet) const {
  return sheet >= 0 && sheet < static_cast<int>(FRowCounters.size()) ? FRowCounters[sheet] : 1;
}

// Only the counter moves; no sheet is created. SkipRow(2) on a new workbook sets the third counter
// to 2, and the sheet starts at its second row once EnsureSheet adds it.
void TExcelWrite::SkipRow(int sheet) {
  if (sheet < 0) return;
  if (sheet >= static_cast<int>(FRowCounters.size())) FRowCounters.resize(sheet + 1, 1);
  ++FRowCounters[sheet];
}

// Rows are zero-based here. With the counter at 5, pending cells will land in row 4, and without
// any the last finished row is 3. A fresh sheet gives -1, which ForRect turns into an empty range.
TRect TExcelWrite::LastCellRect(int sheet) const {
  const int next = GetNextRow(sheet);
  if (!FPending.empty()) {
    const int n = PendingCount();
    return {n, next - 1, n, next - 1};
  }
  return {0, next - 2, 0, next - 2};
}

// A blank name becomes "Sheet" and the current sheet count, so the second sheet asks for "Sheet1".
// The result is the new index, or -1 when no spreadsheet is being built.
int TExcelWrite::AddWorksheet(const std::string& name) {
  if (!FIsSpreadsheet) return -1;
  const std::string base = Trim(name).empty() ? "Sheet" + std::to_string(FWorkbook->SheetCount()) : name;
  const int i = FWorkbook->AddSheet(FWorkbook->UniqueSheetName(base));
  EnsureSheet(i);
  return i;
}

int TExcelWrite::AddStringsSheet(const TStringList& lines, const std::string& name) {
  const int i = AddWorksheet(name);
  if (i >= 0) WriteStringsToSheet(lines, i);
  return i;
}

void TExcelWrite::WriteStringsToSheet(const TStringList& lines, int sheet) {
  if (!FIsSpreadsheet) return;
  EnsureSheet(sheet);
  for (int i = 0; i < lines.Count(); ++i) {
    const std::string& line = lines[i];
    const int row = FRowCounters[sheet] - 1;
    // The styles are set before the value is written, while row still names the coming line;
    // WriteValueLine advances the counter.
    if (line.rfind("Disclaimer:", 0) == 0) {
      SetFontSize(sheet, 0, row, 8);
      SetFontColor(sheet, 0, row, 0x646464);
    }
    WrapRowCells(sheet, row, 1);
    // Divides by 150 characters per line, rounding up, and adds one spare line: 150 characters
    // give 1 + 1 = 2 lines, 151 give 3. The figure matches the column width set below.
    if (!Trim(line).empty()) SetRowHeightLines(sheet, row, (Utf8Length(line) + 149) / 150 + 1);
    WriteValueLine(line, sheet);
  }
  auto& table = FColumnWidthTable[sheet];
  if (table.empty()) table.resize(1, -1);
  // Set after the loop, because each WriteValueLine copies the tracker into this table and could
  // replace the entry.
  table[0] = 150;
}

namespace {

// Applies f to the style of each cell in r, edges included. The rectangle is clipped to the sheet
// limits, so an inverted one or one wholly outside does nothing. An unknown sheet is ignored, not
// created.
template <class F>
void ForRect(TSpreadsheetWorkbook& wb, int sheet, const TRect& r, F f) {
  if (sheet < 0 || sheet >= wb.SheetCount()) return;
  const int left = std::max(r.Left, 0), right = std::min(r.Right, kMaxColumns - 1);
  const int top = std::max(r.Top, 0), bottom = std::min(r.Bottom, kMaxRows - 1);
  for (int row = top; row <= bottom; ++row)
    for (int col = left; col <= right; ++col) wb.ModifyStyle(sheet, row, col, f);
}

// One alignment type serves both axes. A value of the other axis, such as caTop here, keeps the
// current setting, whereas caDefault resets it.
TCellHAlign HorizontalOf(TCellAlign a, TCellHAlign current) {
  switch (a) {
    case caCenter:
      return chaCenter;
    case caLeft:
      return chaLeft;
    case caRight:
      return chaRight;
    case caDefault:
      return chaDefault;
    default:
      return current;
  }
}

TCellVAlign VerticalOf(TCellAlign a, TCellVAlign current) {
  switch (a) {
    case caTop:
      return cvaTop;
    case caCenter:
      return cvaCenter;
    case caBottom:
      return cvaBottom;
    case caDefault:
      return cvaDefault;
    default:
      return current;
  }
}

}  // namespace

// Works on the first sheet only. It may run before the cells are written, since writing builds on
// the style already there.
void TExcelWrite::BoldCells(const TRect& r) {
  if (!FIsSpreadsheet) return;
  ForRect(*FWorkbook, 0, r, [](TCellStyle& s) { s.Bold = true; });
}

void TExcelWrite::BoldItalicCells(const TRect& r) {
  if (!FIsSpreadsheet) return;
  ForRect(*FWorkbook, 0, r, [](TCellStyle& s) { s.Bold = s.Italic = true; });
}

void TExcelWrite::AlignCells(const TRect& r, TCellAlign horizontal, TCellAlign vertical, int sheet) {
  if (!FIsSpreadsheet) return;
  ForRect(*FWorkbook, sheet, r, [&](TCellStyle& s) {
    s.HAlign = HorizontalOf(horizontal, s.HAlign);
    s.VAlign = VerticalOf(vertical, s.VAlign);
  });
}

void TExcelWrite::MergeCells(const TRect& r, TCellAlign horizontal, TCellAlign vertical) {
  if (!FIsSpreadsheet) return;
  if (r.Left < 0 || r.Top < 0 || r.Right < r.Left || r.Bottom < r.Top) return;
  // The merge record wants top, left, bottom, right, while TRect is left, top, right, bottom. Only
  // the top-left cell is aligned afterwards, because a merged range shows that cell's content.
  FWorkbook->Sheet(0).Merges.push_back(
      {r.Top, r.Left, std::min(r.Bottom, kMaxRows - 1), std::min(r.Right, kMaxColumns - 1)});
  ForRect(*FWorkbook, 0, {r.Left, r.Top, r.Left, r.Top}, [&](TCellStyle& s) {
    s.HAlign = HorizontalOf(horizontal, s.HAlign);
    s.VAlign = VerticalOf(vertical, s.VAlign);
  });
}

void TExcelWrite::AddBorders(const TRect& r, TColor color, TCellBorderKind kind, int sheet) {
  if (!FIsSpreadsheet) return;
  // Each cell of the rectangle gets these sides, so the default draws a grid and not just an
  // outline. They replace the cell's earlier borders; two calls with different sides do not add
  // up.
  uint8_t sides = cbsLeft | cbsRight | cbsTop | cbsBottom;
  if (kind == cbkLeft)
    sides = cbsLeft;
  else if (kind == cbkRight)
    sides = cbsRight;
  else if (kind == cbkTop)
    sides = cbsTop;
  else if (kind == cbkBottom)
    sides = cbsBottom;
  const TColor c = color == clNoColor ? 0 : color;
  ForRect(*FWorkbook, sheet, r, [&](TCellStyle& s) {
    s.Borders = sides;
    s.BorderColor = c;
  });
}

// Sets the width on the worksheet at once. When column fitting is on, saving to a format other
// than CSV overwrites it for columns that have a width in the table.
void TExcelWrite::SetColumnWidth(const TRect& r, int widthChars, int sheet) {
  if (!FIsSpreadsheet || sheet < 0 || sheet >= SheetCount()) return;
  for (int c = std::max(r.Left, 0); c <= std::min(r.Right, kMaxColumns - 1); ++c)
    FWorkbook->Sheet(sheet).SetColumnWidth(c, widthChars);
}

void TExcelWrite::WrapRowCells(int sheet, int row, int n) {
  if (!FIsSpreadsheet) return;
  // n counts cells from column A, so the last index is n - 1 and n = 0 wraps nothing.
  ForRect(*FWorkbook, sheet, {0, row, n - 1, row}, [](TCellStyle& s) { s.Wrap = true; });
}

void TExcelWrite::SetRowHeightLines(int sheet, int row, int lines) {
  if (!FIsSpreadsheet || sheet < 0 || sheet >= SheetCount() || row < 0 || row >= kMaxRows) return;
  FWorkbook->Sheet(sheet).SetRowHeight(row, lines);
}

void TExcelWrite::SetFontSize(int sheet, int col, int row, int points) {
  if (!FIsSpreadsheet) return;
  // Clamped before narrowing to 8 bits; otherwise 300 points would wrap round to 44.
  const uint8_t pt = static_cast<uint8_t>(std::clamp(points, 1, 255));
  ForRect(*FWorkbook, sheet, {col, row, col, row}, [&](TCellStyle& s) { s.FontSize = pt; });
}

void TExcelWrite::SetFontColor(int sheet, int col, int row, TColor color) {
  if (!FIsSpreadsheet) return;
  ForRect(*FWorkbook, sheet, {col, row, col, row}, [&](TCellStyle& s) { s.FontColor = color; });
}

// Entries of 0 or -1 mean no known width and leave the sheet's column alone.
void TExcelWrite::ApplyColumnWidths() {
  for (int s = 0; s < static_cast<int>(FColumnWidthTable.size()) && s < SheetCount(); ++s) {
    const auto& table = FColumnWidthTable[s];
    for (size_t c = 0; c < table.size(); ++c)
      if (table[c] > 0) FWorkbook->Sheet(s).SetColumnWidth(static_cast<int>(c), table[c]);
  }
}

void TExcelWrite::SetNumberFormatRange(const TRect&, const std::string&, int) {}

int TExcelWrite::ColumnWidthEntry(int sheet, int col) const {
  if (sheet < 0 || sheet >= static_cast<int>(FColumnWidthTable.size())) return -1;
  const auto& table = FColumnWidthTable[sheet];
  return col >= 0 && col < static_cast<int>(table.size()) ? table[col] : -1;
}

// Looks at the first sheet only; 1001 rows or 101 columns are enough. SaveFile uses it to decide
// whether a wait notice is worth showing.
bool TExcelWrite::IsLargeSheet() const {
  const TWorksheet& ws = FWorkbook->Sheet(0);
  return ws.RowCount() > 1000 || ws.ColumnCount() > 100;
}

// A type that is not a spreadsheet format raises at once, which relies on oftCsv being the last of
// those in the enumeration. Later failures do not raise: they give false and leave their text in
// FLastError.
bool TExcelWrite::SaveFile(const std::string& fileName, TOutputFileType type, bool showProgress) {
  if (type > oftCsv) throw EKestError("invalid spreadsheet format");
  // The scope object lives until the method returns, so the notice covers the writing as well as
  // the fitting.
  const TPleaseWaitScope wait("Preparing: Fitting column(s)", showProgress && IsLargeSheet());
  FLastError.clear();
  try {
    if (FFitColumnWidths && type != oftCsv) ApplyColumnWidths();
    const std::string name = ChangeFileExt(fileName, SpreadsheetFormatExtension(type));
    switch (type) {
      case oftXlsx:
        SaveWorkbookXlsx(*FWorkbook, name);
        break;
      case oftXls:
        SaveWorkbookXls(*FWorkbook, name);
        break;
      case oftOds:
        SaveWorkbookOds(*FWorkbook, name);
        break;
      default:
        SaveWorkbookCsv(*FWorkbook, name, FCsvDelimiter, FCsvFullPrecision);
        break;
    }
    // The format decides the extension, so this name can differ from the one passed in. It is set
    // only on success; after a failure the previous name remains.
    FSavedFileName = name;
    return true;
  } catch (const std::exception& e) {
    FLastError = std::string("Unable to write Excel file.  The following error occured: ") + e.what();
    return false;
  }
}

// Covers the first sheet only. Cells still pending are not included until a WriteLine has placed
// them.
std::unique_ptr<TStringList> TExcelWrite::GetCsvList(char delimiter) const {
  auto list = std::make_unique<TStringList>();
  std::vector<std::string> lines = WorkbookCsvLines(*FWorkbook, 0, delimiter, FCsvFullPrecision);
  list->Reserve(static_cast<int>(lines.size()));
  for (std::string& line : lines) list->Add(std::move(line));
  return list;
}

std::string TExcelWrite::GetCsvText() const {
  std::string out;
  for (const std::string& line : WorkbookCsvLines(*FWorkbook, 0, FCsvDelimiter, FCsvFullPrecision))
    out += line + "\n";
  return out;
}

// Accepts the extension in any case, with or without its leading dot: ".FASTA" and "fa" both give
// oftFasta.
TOutputFileType FileTypeFromExtension(const std::string& ext) {
  std::string x = LowerCase(ext);
  if (!x.empty() && x[0] == '.') x.erase(0, 1);
  if (x == "xlsx") return oftXlsx;
  if (x == "xls") return oftXls;
  if (x == "ods") return oftOds;
  if (x == "csv") return oftCsv;
  if (x == "txt" || x == "text") return oftText;
  if (x == "kst") return oftKest;
  if (x == "fas" || x == "fasta" || x == "fst" || x == "fa") return oftFasta;
  return oftUnknown;
}

bool CanOpenFileType(const std::string&) {
  return true;
}

// Tries numbers from 0 until a name is free: if 0 and 1 exist, the result is number 2. The file is
// not created, so a second call before writing returns the same name. The temporary folder must
// end with a separator, as none is added.
std::string GetExportFileName(TExportType kind) {
  const std::string ext = ExportTypeExtension(kind);
  const std::string folder = GetTempDirectory();
  if (folder.empty()) throw EKestError("Cannot create a temporary folder for the results");
  for (int n = 0;; ++n) {
    std::string candidate = folder + "Kest-result" + std::to_string(n) + ext;
    // With an error code exists() does not throw. A failed check counts as a free name, which also
    // ends the loop.
    std::error_code ec;
    if (!std::filesystem::exists(candidate, ec)) return candidate;
  }
}

std::string GetFileNameForFileType(TOutputFileType type) {
  // Indexed by the file type's number, so the order must match TOutputFileType. The 7 below is the
  // table's length, and types beyond it use EXNone.
  static constexpr TExportType kKinds[] = {EXXlsxSave, EXXlsSave, EXOdsSave, EXCsvSave,
                                           EXText,     EXKest,    EXFasta};
  return GetExportFileName(type < 7 ? kKinds[type] : EXNone);
}

namespace {
std::mutex gOpenHookMutex;
TOpenFileHook gOpenHook;
}  // namespace

void SetOpenFileWithDefaultAppHook(TOpenFileHook hook) {
  std::lock_guard<std::mutex> lock(gOpenHookMutex);
  gOpenHook = std::move(hook);
}

void SaveSpreadsheetOfKind(TExcelWrite& book, TExportType kind, const std::string& fileName) {
  // Kinds not named here are saved as xlsx. Display and save variants share a format; only the
  // display ones open the file afterwards.
  const TOutputFileType type = kind == EXCsvDisp || kind == EXCsvSave   ? oftCsv
                               : kind == EXXlsDisp || kind == EXXlsSave ? oftXls
                               : kind == EXOdsDisp || kind == EXOdsSave ? oftOds
                                                                        : oftXlsx;
  if (!book.SaveFile(fileName, type)) throw EKestError(book.LastError());
  if (kind == EXCsvDisp || kind == EXXlsDisp || kind == EXXlsxDisp || kind == EXOdsDisp)
    OpenFileWithDefaultApp(book.SavedFileName());
}

bool TryOpenFileWithDefaultApp(const std::string& fileName, std::string& error) {
  TOpenFileHook hook;
  {
    // The hook is copied under the lock and called without it, so a slow hook does not block
    // others and one that installs a new hook does not deadlock.
    std::lock_guard<std::mutex> lock(gOpenHookMutex);
    hook = gOpenHook;
  }
  if (!hook) {
    error = "no desktop is available to open " + fileName;
    return false;
  }
  try {
    return hook(fileName, error);
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
}

// Tries to open the file and, on failure, tells the user as much as is useful: the error alone if
// the file is absent, its location if no hook is installed, otherwise an offer to open its folder.
void OpenFileWithDefaultApp(const std::string& fileName) {
  std::string error;
  bool ok = TryOpenFileWithDefaultApp(fileName, error);
  if (ok) return;
  TOpenFileHook hook;
  {
    std::lock_guard<std::mutex> lock(gOpenHookMutex);
    hook = gOpenHook;
  }
  const std::string failure = "Oh no! An error occurred when trying to open a document: " + error;
  std::error_code ec;
  const std::filesystem::path file(fileName);
  if (!std::filesystem::is_regular_file(file, ec)) {
    UI().ShowMessage(failure);
    return;
  }
  // The file was written all the same: say where, so that the export is not lost.
  const std::string folder = file.parent_path().string();
  const std::string where = "\n\nThe file is saved as " + fileName + ".";
  if (!hook) {
    UI().ShowMessage(failure + where);
    return;
  }
  // No is the default, and any answer but Yes ends here without touching the folder.
  if (UI().MessageDlg("", failure + where + "\nDo you want to open its folder?", mtWarning, {mbYes, mbNo},
                      mbNo) != mrYes)
    return;
  ok = false;
  error.clear();
  try {
    // The same hook opens the folder. The error was cleared beforehand, so the message below
    // cannot repeat the text of the first failure.
    ok = hook(folder, error);
  } catch (const std::exception& e) {
    error = e.what();
  }
  if (!ok)
    UI().ShowMessage("Oh no! An error occurred when trying to open the folder " + folder + ": " + error);
}

}  // namespace kest
