#pragma once
// The in-memory workbook behind the spreadsheet writer: named sheets of compact cells with interned styles,
// merges, column widths and row heights, saved by the format back ends (XLSX, XLS, ODS, CSV).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/KestConsts.h"

namespace kest {

// White means "no colour" everywhere in the writer.
constexpr TColor clNoColor = 0xFFFFFF;

enum TCellHAlign : uint8_t { chaDefault, chaLeft, chaCenter, chaRight };
enum TCellVAlign : uint8_t { cvaDefault, cvaTop, cvaCenter, cvaBottom };
enum TTextRotation : uint8_t { trHorizontal, trCounterClockwise90, trClockwise90, trStacked };

// Border sides of a cell style, as bits.
constexpr uint8_t cbsLeft = 1, cbsRight = 2, cbsTop = 4, cbsBottom = 8;

struct TCellStyle {
  TColor Fill = clNoColor;
  TColor FontColor = clNoColor;
  TColor BorderColor = 0;
  uint16_t NumberFormat = 0;  // index into the workbook's number formats; 0 is the general format
  uint8_t FontSize = 0;       // points; 0 is the default size
  uint8_t Borders = 0;        // medium lines on these sides
  bool Bold = false;
  bool Italic = false;
  bool Wrap = false;
  TCellHAlign HAlign = chaDefault;
  TCellVAlign VAlign = cvaDefault;
  TTextRotation Rotation = trHorizontal;

  bool operator==(const TCellStyle&) const = default;
  bool SameFont(const TCellStyle& o) const {
    return Bold == o.Bold && Italic == o.Italic && FontSize == o.FontSize && FontColor == o.FontColor;
  }
};

enum TCellKind : uint8_t { ckEmpty, ckNumber, ckText };

// One cell in 12 bytes: a number or a string index, and the style index with the kind in its top bits.
struct __attribute__((packed, aligned(4))) TCell {
  union {
    double Num;
    uint64_t Str;
  };
  uint32_t StyleKind = 0;

  TCell() : Num(0) {}
  TCellKind Kind() const { return static_cast<TCellKind>(StyleKind >> 30); }
  uint32_t Style() const { return StyleKind & 0x3FFFFFFF; }
  void SetKind(TCellKind k) { StyleKind = (StyleKind & 0x3FFFFFFF) | (uint32_t(k) << 30); }
  void SetStyle(uint32_t s) { StyleKind = (StyleKind & 0xC0000000) | s; }
};
static_assert(sizeof(TCell) == 12);

// A cell range, 0-based and inclusive. A title merge has Right = -1: it spans the sheet's used width.
struct TMergedRange {
  int Top = 0;
  int Left = 0;
  int Bottom = 0;
  int Right = 0;
};

class TWorksheet {
 public:
  std::string Name;
  std::vector<std::vector<TCell>> Rows;
  std::vector<double> ColumnWidths;  // characters; <= 0 keeps the default width
  std::vector<double> RowHeights;    // text lines; <= 0 keeps the default height
  std::vector<TMergedRange> Merges;

  int RowCount() const { return static_cast<int>(Rows.size()); }
  // One past the last column that holds a value.
  int UsedColumnCount() const;
  // One past the last column that holds a value or a style.
  int ColumnCount() const;
  const TCell* Find(int row, int col) const;
  TCell& At(int row, int col);  // creates the row and cell
  double ColumnWidth(int col) const {
    return col < int(ColumnWidths.size()) && ColumnWidths[col] > 0 ? ColumnWidths[col] : 0;
  }
  double RowHeight(int row) const {
    return row < int(RowHeights.size()) && RowHeights[row] > 0 ? RowHeights[row] : 0;
  }
  void SetColumnWidth(int col, double w);
  void SetRowHeight(int row, double lines);
  // The merges with title merges made concrete: across the used width, never past columnLimit columns;
  // merges of a single cell are left out.
  std::vector<TMergedRange> ResolvedMerges(int columnLimit) const;
};

// A parsed number-format pattern of the kinds the writer's callers use ("0", "0.000", "#,##0.00", "0.00E+00",
// "0.0%"); anything else is general.
struct TNumberFormatInfo {
  bool General = true;
  int Decimals = 0;
  bool Grouping = false;
  bool Scientific = false;
  bool Percent = false;
};
TNumberFormatInfo ParseNumberFormat(const std::string& pattern);
// A number as the pattern shows it (C locale); general numbers as up to 15 significant digits.
std::string FormatCellNumber(double v, const std::string& pattern);

// The same from a parsed pattern.
std::string FormatCellNumber(double v, const TNumberFormatInfo& format);
// Appended to out.
void AppendCellNumber(std::string& out, double v, const TNumberFormatInfo& format);

class TSpreadsheetWorkbook {
 public:
  TSpreadsheetWorkbook();

  int SheetCount() const { return static_cast<int>(FSheets.size()); }
  TWorksheet& Sheet(int i) { return *FSheets.at(i); }
  const TWorksheet& Sheet(int i) const { return *FSheets.at(i); }
  int IndexOfSheet(const std::string& name) const;  // -1 when absent
  // Adds a sheet; refuses an empty name or one holding * / : ? [ \ ] with an EKestError.
  int AddSheet(const std::string& name);
  // The name, or the name followed by the first number 1, 2, ... that no sheet has yet.
  std::string UniqueSheetName(const std::string& name) const;

  uint32_t InternStyle(const TCellStyle& s);
  const TCellStyle& Style(uint32_t i) const { return FStyles[i]; }
  int StyleCount() const { return static_cast<int>(FStyles.size()); }
  uint16_t InternNumberFormat(const std::string& pattern);
  const std::string& NumberFormat(uint16_t i) const { return FNumberFormats[i]; }
  int NumberFormatCount() const { return static_cast<int>(FNumberFormats.size()); }
  const std::string& Text(const TCell& c) const { return FStrings[c.Str]; }

  void SetNumber(int sheet, int row, int col, double v);
  void SetText(int sheet, int row, int col, const std::string& s);
  // Applies f to a copy of the cell's style and stores the result; the cell keeps its value.
  template <class F>
  void ModifyStyle(int sheet, int row, int col, F f) {
    TCell& c = Sheet(sheet).At(row, col);
    TCellStyle s = FStyles[c.Style()];
    f(s);
    c.SetStyle(InternStyle(s));
  }

  // The cell as a viewer shows it: text as it is, numbers through their number format, empty for none.
  std::string DisplayText(const TCell& c) const;
  std::string DisplayText(double v, uint16_t numberFormat) const {
    return FormatCellNumber(v, FNumberFormatInfos[numberFormat]);
  }
  // The same appended to out: a number through the number format of its style.
  void AppendDisplayText(std::string& out, const TCell& c) const;

 private:
  struct StyleHash {
    size_t operator()(const TCellStyle& s) const;
  };
  std::vector<std::unique_ptr<TWorksheet>> FSheets;
  std::vector<std::string> FStrings;
  std::vector<TCellStyle> FStyles;
  std::unordered_map<TCellStyle, uint32_t, StyleHash> FStyleIndex;
  std::vector<std::string> FNumberFormats;
  std::vector<TNumberFormatInfo> FNumberFormatInfos;  // the patterns parsed once
};

// The shortest text that reads back as exactly v ("NaN", "INF", "-INF" for the non-finite).
std::string ExactNumberText(double v);
void AppendExactNumberText(std::string& out, double v);

// UTF-8 to UTF-16 (invalid bytes become U+FFFD); used by the XLS writer.
std::u16string Utf8ToUtf16(const std::string& s);
// Number of characters (code points) of a UTF-8 text.
int Utf8Length(const std::string& s);

}  // namespace kest
