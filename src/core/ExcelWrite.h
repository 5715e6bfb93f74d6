#pragma once
// The table writer behind every spreadsheet and CSV export: rows are collected cell by cell, written as the
// next row of a sheet, and the workbook is saved as XLSX, XLS, ODS or CSV or handed back as text lines.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "core/ExportType.h"
#include "core/KestConsts.h"
#include "core/SpreadsheetWorkbook.h"
#include "core/StringList.h"

namespace kest {

// Codes shared with the export options; only 0 to 3 are saved through a workbook.
enum TOutputFileType : uint8_t {
  oftXlsx,
  oftXls,
  oftOds,
  oftCsv,
  oftText,
  oftKest,
  oftFasta,
  oftNone,
  oftUnknown
};

enum TCellAlign : uint8_t { caTop, caCenter, caBottom, caLeft, caRight, caDefault };
enum TCellBorderKind : uint8_t { cbkLeft, cbkRight, cbkTop, cbkBottom, cbkAll };

// Cell rectangles (TRect) are 0-based columns Left..Right and rows Top..Bottom, both ends included.

// The value of one cell: empty, integer, real or text (a character is a one-letter text).
class TCellValue {
 public:
  TCellValue() = default;
  template <class T,
            std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>,
                             int> = 0>
  TCellValue(T v) : FV(static_cast<int64_t>(v)) {}
  TCellValue(double v) : FV(v) {}
  TCellValue(float v) : FV(static_cast<double>(v)) {}
  TCellValue(char c) : FV(std::string(1, c)) {}
  TCellValue(const char* s) : FV(std::string(s ? s : "")) {}
  TCellValue(std::string s) : FV(std::move(s)) {}
  TCellValue(bool) = delete;

  bool IsEmpty() const { return FV.index() == 0; }
  bool IsInteger() const { return FV.index() == 1; }
  bool IsDouble() const { return FV.index() == 2; }
  bool IsNumeric() const { return IsInteger() || IsDouble(); }
  bool IsText() const { return FV.index() == 3; }
  int64_t AsInteger() const { return std::get<1>(FV); }
  double AsNumber() const { return IsInteger() ? static_cast<double>(std::get<1>(FV)) : std::get<2>(FV); }
  // Integers as digits, reals as their shortest text, texts as they are.
  std::string AsText() const;

 private:
  std::variant<std::monostate, int64_t, double, std::string> FV;
};

class TExcelWrite {
 public:
  explicit TExcelWrite(const std::string& firstSheetName);
  ~TExcelWrite();
  TExcelWrite(const TExcelWrite&) = delete;
  TExcelWrite& operator=(const TExcelWrite&) = delete;

  bool IsSpreadsheet() const { return FIsSpreadsheet; }
  void SetIsSpreadsheet(bool on) { FIsSpreadsheet = on; }
  bool FitColumnWidths() const { return FFitColumnWidths; }
  void SetFitColumnWidths(bool on) { FFitColumnWidths = on; }

  // Filling the pending row; the row grows with the cells added. An empty text is an empty cell.
  bool Add(const TCellValue& value, TColor fillColor = clNoColor, TColor fontColor = clNoColor,
           uint8_t rotation = 0);
  // A cell shown with its own number format unless the row is written with one.
  bool Add(const TCellValue& value, TColor fillColor, const std::string& numberFormat);
  bool AddWithPrecision(double value, int decimals, TColor fillColor = clNoColor,
                        TColor fontColor = clNoColor);
  bool AddBlank(TColor fillColor = clNoColor);
  int PendingCount() const { return static_cast<int>(FPending.size()); }

  // Writing rows.
  void WriteLine(int sheet = 0, const std::string& startColumn = "A", const std::string& numberFormat = "",
                 bool merge = false);
  void WritePairLine(const TCellValue& first, const TCellValue& second, int sheet = 0,
                     const std::string& startColumn = "A");
  void WriteValueLine(const TCellValue& value, int sheet = 0, const std::string& numberFormat = "",
                      TColor fillColor = clNoColor);
  int GetNextRow(int sheet) const;
  void SkipRow(int sheet);
  void ClearPendingRow() { FPending.clear(); }
  void ClearRow() { ClearPendingRow(); }
  TRect LastCellRect(int sheet) const;

  // Sheets.
  int AddWorksheet(const std::string& name);
  int AddStringsSheet(const TStringList& lines, const std::string& name);
  void WriteStringsToSheet(const TStringList& lines, int sheet);
  int SheetCount() const { return FWorkbook->SheetCount(); }

  // Formatting.
  void BoldCells(const TRect& r);
  void BoldItalicCells(const TRect& r);
  void AlignCells(const TRect& r, TCellAlign horizontal, TCellAlign vertical, int sheet = 0);
  void MergeCells(const TRect& r, TCellAlign horizontal = caDefault, TCellAlign vertical = caDefault);
  void AddBorders(const TRect& r, TColor color, TCellBorderKind kind, int sheet = 0);
  void SetColumnWidth(const TRect& r, int widthChars, int sheet = 0);
  void WrapRowCells(int sheet, int row, int n);
  void SetRowHeightLines(int sheet, int row, int lines);
  void SetFontSize(int sheet, int col, int row, int points);
  void SetFontColor(int sheet, int col, int row, TColor color);
  void ApplyColumnWidths();
  void SetNumberFormatRange(const TRect& r, const std::string& pattern, int sheet = 0);

  // Saving. Kinds other than XLSX, XLS, ODS and CSV raise "invalid spreadsheet format". A failure to write
  // returns false and leaves its message in LastError(); callers judge success by the result alone.
  bool SaveFile(const std::string& fileName, TOutputFileType type, bool showProgress = false);
  const std::string& LastError() const { return FLastError; }
  // The name SaveFile wrote last (its extension replaced by the kind's).
  const std::string& SavedFileName() const { return FSavedFileName; }

  // The first sheet as delimited lines; the delimiter belongs to this call alone.
  std::unique_ptr<TStringList> GetCsvList(char delimiter = ',') const;
  std::unique_ptr<TStringList> GetTabDelimitedList() const { return GetCsvList('\t'); }
  std::string GetCsvText() const;

  // CSV and tab-delimited output writes every number as the shortest text that reads back as its value; off,
  // numbers are written as their cells show them (for a file whose decimals the user chose, and for text
  // that a window shows).
  bool CsvFullPrecision() const { return FCsvFullPrecision; }
  void SetCsvFullPrecision(bool on) { FCsvFullPrecision = on; }

  char CsvDelimiter() const { return FCsvDelimiter; }
  void SetCsvDelimiter(char d) { FCsvDelimiter = d; }

  const TSpreadsheetWorkbook& Workbook() const { return *FWorkbook; }
  // Widths the columns of a sheet will get when widths are applied (-1: the default width).
  int ColumnWidthEntry(int sheet, int col) const;

 private:
  struct TPendingCell {
    TCellValue Value;
    TColor Fill = clNoColor;
    TColor Font = clNoColor;
    uint8_t Rotation = 0;
    int Decimals = -1;   // AddWithPrecision: shown with these decimals
    std::string Format;  // shown with this number format
  };
  void EnsureSheet(int sheet);
  void RaiseTracker(int col, int width);
  void CopyTrackerTo(int sheet);
  bool IsLargeSheet() const;

  std::unique_ptr<TSpreadsheetWorkbook> FWorkbook;
  bool FIsSpreadsheet = false;
  bool FFitColumnWidths = true;
  std::vector<TPendingCell> FPending;
  std::vector<int> FWidthTracker;                   // by 0-based column, shared by all sheets
  std::vector<std::vector<int>> FColumnWidthTable;  // per sheet, by 0-based column; -1 unset
  std::vector<int> FRowCounters;                    // per sheet: 1-based number of the next row
  char FCsvDelimiter = ',';
  bool FCsvFullPrecision = true;
  std::string FLastError;
  std::string FSavedFileName;
};

// The file type of an extension, with or without its dot, ignoring case; oftUnknown for no match.
TOutputFileType FileTypeFromExtension(const std::string& ext);
// Always true: whether an application for the extension exists is the desktop's business.
bool CanOpenFileType(const std::string& ext);

// A name in the private temporary folder for a result of this kind that is only shown: "Kest-result", the
// first number that gives a file that does not exist yet, and the kind's extension. No file is created.
std::string GetExportFileName(TExportType kind);
// The same for an output file type.
std::string GetFileNameForFileType(TOutputFileType type);

// Opens a file with the desktop's application for it. The window side installs the opener; a failure shows
// "Oh no! An error occurred when trying to open a document:" and the reason, and returns normally. When the
// file exists the message also says where it is and offers to open its folder.
using TOpenFileHook = std::function<bool(const std::string& fileName, std::string& error)>;
void SetOpenFileWithDefaultAppHook(TOpenFileHook hook);
void OpenFileWithDefaultApp(const std::string& fileName);
// The same without a word: false, with the reason, when nothing opened the file.
bool TryOpenFileWithDefaultApp(const std::string& fileName, std::string& error);
// Saves the book as the spreadsheet kind names (xlsx for a kind that names none), raising the writer's error,
// and opens the file when the kind is one to display.
void SaveSpreadsheetOfKind(TExcelWrite& book, TExportType kind, const std::string& fileName);

}  // namespace kest
