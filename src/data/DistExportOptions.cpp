/*
 * Turns a lower-triangular distance matrix, with standard errors if given, into Kest text, plain
 * text, CSV or a workbook. FormatDistanceExport checks its input, builds one formatter, has it
 * write the heading and then either a pair list or a matrix in blocks of columns, and last adds
 * the caption and saves. Text goes to a line list that is returned to the caller, while
 * spreadsheet cells go to a sheet object; the same formatter methods serve both and branch on
 * whether a sheet was passed. Failures after the first checks are reported through the extras'
 * Failed flag and a message, not by an exception.
 */
#include "data/DistExportOptions.h"

#include <algorithm>
#include <cmath>

#include "core/AtomicFile.h"
#include "core/ErrorReporting.h"
#include "core/ExcelWrite.h"
#include "core/KestErrors.h"
#include "core/NumberUtils.h"
#include "core/PascalRtl.h"
#include "core/PleaseWait.h"
#include "core/TextRoutines.h"
#include "core/UIServices.h"
#include "core/UniqueNames.h"
#include "data/D_InputDistData.h"

namespace kest {

namespace {

// Falls back to CSV for a format it does not list. FormatDistanceExport calls it only for formats
// other than defCsv, since CSV is written there from a list of lines.
TOutputFileType SheetType(uint8_t format) {
  switch (format) {
    case defXlsx:
      return oftXlsx;
    case defXls:
      return oftXls;
    case defOds:
      return oftOds;
    default:
      return oftCsv;
  }
}

constexpr TColor kStdErrFont = 0xFF0000;

constexpr const char* kDistNamesWarning =
    "A name in a distance matrix file holds no blank and no blank at its ends, so these names are written "
    "otherwise:";

void ShowWarningOnGuiThread(const std::string& message) {
  if (UI().IsGuiThread())
    UI().ShowWarning(message);
  else
    // The worker waits: a queued warning would open under the completion's own question.
    UI().RunOnGuiThread([message] { UI().ShowWarning(message); }, true);
}

// Keeps references to the options and names and bare pointers to the matrices, so all of them must
// outlive the formatter. It owns only its mask.
class TDistFormatter {
 public:
  // Members are initialised in the order they are declared, and P may call FullDecimals, which
  // reads O, FMatrix, N and FStdErr. Those four must therefore stay declared before P. FStdErr is
  // null unless extras are given and UseStdErr is set, and the other methods test it to decide
  // whether errors are written.
  TDistFormatter(const TDistExportOptions& o, PDistanceMatrix m, const std::vector<std::string>& names,
                 const TDistExportExtras* extras)
      : O(o),
        FMatrix(m),
        Names(names),
        N(static_cast<int32_t>(names.size())),
        X(extras),
        FStdErr(extras && o.UseStdErr ? extras->StdErr : nullptr),
        P(o.IsFullPrecision() ? FullDecimals() : o.Precision),
        FMask(o.IsFullPrecision() ? std::string() : NumberFormatMask(o.Precision)) {}

  // Only cells with row above column index are read, so either order of a pair gives the same
  // value: (1, 4) and (4, 1) both read row 4, column 1. Callers skip the diagonal.
  double Value(int32_t r, int32_t c) const { return FMatrix[std::max(r, c)][std::min(r, c)]; }
  double StdErr(int32_t r, int32_t c) const { return FStdErr[std::max(r, c)][std::min(r, c)]; }
  // The sentinel and anything below it count as missing, and so does every negative value unless
  // ShowNegative is set. Standard errors go through the same test.
  bool IsMissing(double v) const { return v <= MissingDistance || (v < 0.0 && !O.ShowNegative); }
  // A spreadsheet cell's number: rounded only to the decimals the user chose.
  double SheetValue(double v) const { return O.IsFullPrecision() ? v : RoundToDecimals(v, O.Precision); }

  // Decimals of the text formats at full precision: enough for every written value to read back.
  int32_t FullDecimals() const {
    // Takes the largest need over the cells that will be shown, so one value needing 9 decimals
    // gives all of them 9. With fewer than two taxa the result is 0.
    int32_t d = 0;
    for (int32_t r = 1; r < N; ++r)
      for (int32_t c = 0; c < r; ++c) {
        if (!IsMissing(Value(r, c))) d = std::max(d, RoundTripDecimals(Value(r, c)));
        if (FStdErr && !IsMissing(StdErr(r, c))) d = std::max(d, RoundTripDecimals(StdErr(r, c)));
      }
    return d;
  }

  // Adds lines for the Kest and plain text formats only; for other formats the list stays as it
  // was. In the Kest format the description is a command of its own, closed by the ";" line.
  void HeadLines(TStringList& out) const {
    const TStringList* description = X ? X->Description : nullptr;
    const bool describe = description && description->Count() > 0;
    if (O.ExportFormat == defKest) {
      out.Add("#kest");
      out.Add("!Title: " + O.Title + ";");
      out.Add(std::string("!Format DataType=Distance") +
              (O.IsLowerLeft ? " DataFormat=LowerLeft" : " DataFormat=UpperRight") + " NTaxa=" + IntToStr(N) +
              ";");
      if (describe) {
        out.Add("!Description");
        AddDescription(out, *description);
        out.Add(";");
      }
    } else if (O.ExportFormat == defText) {
      if (!O.Title.empty()) out.Add("Title: " + O.Title);
      if (describe) {
        out.Add("Description");
        AddDescription(out, *description);
      }
    }
  }

  // Writes one row for each unordered pair, the taxon with the lower index first: (0,1), (0,2),
  // (1,2) and so on. Names are written as they stand here, unlike in the text matrix.
  void Pairs(TStringList& out, TExcelWrite* sheet, TPleaseWait& wait) const {
    int32_t longest = 0;
    for (const std::string& name : Names) longest = std::max(longest, static_cast<int32_t>(name.size()));
    if (sheet) {
      sheet->Add("Species 1");
      sheet->Add("Species 2");
      sheet->Add("Dist");
      if (FStdErr) sheet->Add("Std. Err");
      sheet->WriteLine();
    } else {
      out.Add("");
      out.Add(PadStrRight("Species 1", longest + 1) + PadStrRight("Species 2", longest + 1) +
              PadStrRight("Distance", longest));
    }
    const std::string missingText = X ? " n/c" : "?";
    // Row 0 of the lower triangle has no partner, so the walk starts at 1.
    for (int32_t i = 1; i < N; ++i) {
      for (int32_t j = 0; j < i; ++j) {
        const double v = Value(i, j);
        const auto& a = Names[static_cast<std::size_t>(j)];
        const auto& b = Names[static_cast<std::size_t>(i)];
        if (sheet) {
          sheet->Add(a);
          sheet->Add(b);
          if (IsMissing(v))
            sheet->Add(X ? " n/c" : "n/c");
          else
            sheet->Add(SheetValue(v));
          if (FStdErr) {
            const double se = StdErr(i, j);
            if (IsMissing(se))
              sheet->Add(" n/c");
            else
              sheet->Add(SheetValue(se));
          }
          sheet->WriteLine(0, "A", FMask);
        } else {
          // The width is the decimals, the point and the length of the floor, which for a negative
          // value also makes room for the sign. With P = 4, 12.5 has floor "12" and width 7 for
          // "12.5000"; -0.5 has floor "-1" and width 7 for "-0.5000".
          const std::string whole = IntToStr(static_cast<int64_t>(std::floor(v)));
          const int width = P + 1 + static_cast<int>(whole.size());
          out.Add(PadStrRight(a, longest + 1) + PadStrRight(b, longest + 1) +
                  (IsMissing(v) ? missingText : FloatToStrWidth(v, width, P)));
        }
      }
      // The product is taken in 64 bits so that it cannot overflow for many taxa. The bar stays
      // below 100, which the caller sets once the output is assembled: i = 4 of N = 5 shows 79.
      if (sheet) wait.SetPercentDone(static_cast<int>(static_cast<int64_t>(i) * 100 / N) - 1);
    }
  }

  void Matrix(TStringList& out, TExcelWrite* sheet) const {
    // Width of the taxon numbers, so that they line up: 120 taxa give 3.
    const int32_t digits = std::max<int32_t>(1, static_cast<int32_t>(IntToStr(N).size()));
    // A spreadsheet's export keeps no text lines, so none are made for it.
    if (!sheet) {
      // A name's metadata follows it in the same token, so a blank cannot be quoted: it becomes "_", and
      // the names that makes alike are told apart, for the reader refuses a repeated name, letter case
      // aside.
      std::vector<std::string> written;
      written.reserve(Names.size());
      for (const std::string& name : Names) written.push_back(SpacesToUnderscores(name));
      // Must follow the blank replacement, because that is what can create the clash: "A b" and
      // "A_b" both arrive here as "A_b".
      MakeNamesDistinctIgnoringCase(written);
      out.Add("");
      for (int32_t i = 0; i < N; ++i)
        out.Add("[" + IntToStrWidth(i + 1, digits) + "] #" + written[static_cast<std::size_t>(i)]);
      out.Add("");
      const std::string changed = NamesWrittenOtherwise(Names, written);
      if (!changed.empty()) ShowWarningOnGuiThread(kDistNamesWarning + changed);
    }
    if (sheet && X) {
      sheet->AddBlank();
      for (const std::string& name : Names) sheet->Add(name);
      sheet->WriteLine();
    }

    // The widest number sets one cell width for the whole matrix, so every block has the same
    // column width. Missing cells are left out, or the sentinel could widen all columns.
    double largest = 0.0;
    double largestSE = 0.0;
    for (int32_t r = 1; r < N; ++r)
      for (int32_t c = 0; c < r; ++c) {
        const double v = Value(r, c);
        if (!IsMissing(v)) largest = std::max(largest, std::fabs(v));
        if (FStdErr && !IsMissing(StdErr(r, c))) largestSE = std::max(largestSE, std::fabs(StdErr(r, c)));
      }
    int32_t whole = 0;
    // The truncated logarithm is the count of whole digits less one: 123.4 gives 2, then 3 after
    // the increment. Values below 1 give zero or less and are held at 0, leaving one digit before
    // the point.
    if (largest > 0) whole = std::max<int32_t>(0, static_cast<int32_t>(std::trunc(std::log10(largest))));
    ++whole;
    if (FStdErr) {
      int32_t wholeSE = 0;
      if (largestSE > 0) {
        wholeSE = static_cast<int32_t>(std::trunc(std::log10(largestSE)));
        if (wholeSE < 0) wholeSE = 1;
      }
      whole = std::max(whole, wholeSE + 1);
    }
    // One place more for a minus sign, needed only when negative values are shown. With P = 4, a
    // largest distance of 12.5 and no negatives, the cell is 4 + 2 + 1 = 7 characters.
    const int32_t signed_ = O.ShowNegative ? whole + 1 : whole;
    const int32_t cell = P > 0 ? P + signed_ + 1 : signed_;
    // Standard errors either follow their distance in the same column or fill the triangle that
    // the distances leave free.
    const bool beside = FStdErr && O.MatrixFormatIndex != 0;
    const bool opposite = FStdErr && !beside;
    // Each text column takes w + 1 characters, and this must match what TextBlock joins together.
    // For a cell of 7, "beside" gives 7 + 2 + 7 + 2 = 18 = w + 1, and "opposite" gives 7 + 3 = 10
    // = w + 1.
    const int32_t w = beside ? 2 * cell + 3 : (opposite ? cell + 2 : cell);
    const std::string blank(static_cast<std::size_t>(w + 1), ' ');
    const auto text = [&](double v) {
      return IsMissing(v) ? PadStrRight("?", cell) : FloatToStrWidth(v, cell, P);
    };
    const auto cellValue = [&](double v, TColor font) {
      if (IsMissing(v))
        sheet->Add("?", clNoColor, font);
      else
        sheet->Add(SheetValue(v), clNoColor, font);
    };

    // With fewer than two taxa there is no pair to show, so the output ends after the name list or
    // heading row.
    if (N < 2) return;
    for (int32_t block = 0;; ++block) {
      // Multiplied in 64 bits and clamped to the last column, so a very large ColumnsPerBlock
      // cannot overflow. Ten taxa at 4 columns give blocks 0-3, 4-7 and 8-9.
      const int64_t start64 = static_cast<int64_t>(block) * O.ColumnsPerBlock;
      const int32_t start = static_cast<int32_t>(std::min<int64_t>(start64, N - 1));
      int32_t end = static_cast<int32_t>(std::min<int64_t>(start64 + O.ColumnsPerBlock - 1, N - 1));
      // A ColumnsPerBlock of 1 or less gives no usable range, so the first block takes all columns
      // and the loop ends after it. When the last block holds a single column, this leaves it
      // unchanged.
      if (end <= start) end = N - 1;
      if (sheet)
        SheetBlock(*sheet, start, end, beside, opposite, cellValue);
      else
        TextBlock(out, start, end, digits, w, beside, opposite, blank, text);
      if (end >= N - 1) break;
    }
  }

 private:
  template <class CellValue>
  void SheetBlock(TExcelWrite& sheet, int32_t start, int32_t end, bool beside, bool opposite,
                  const CellValue& cellValue) const {
    for (int32_t r = 0; r < N; ++r) {
      // Rows wholly outside the shown triangle for these columns are dropped. With errors in the
      // opposite triangle every row has content, so none is.
      if (!opposite && O.IsLowerLeft && r < start) continue;
      if (!opposite && !O.IsLowerLeft && r > end) continue;
      sheet.Add(Names[static_cast<std::size_t>(r)]);
      for (int32_t c = start; c <= end; ++c) {
        if (c == r) {
          // Blanks keep later cells in their columns, two per taxon when errors stand beside the
          // distances. In a lower-left matrix nothing follows the diagonal, so the row can stop
          // there.
          sheet.AddBlank();
          if (beside) sheet.AddBlank();
          if (O.IsLowerLeft && !opposite) break;
          continue;
        }
        const bool valueSide = O.IsLowerLeft ? c < r : c > r;
        if (opposite) {
          cellValue(valueSide ? Value(r, c) : StdErr(r, c), valueSide ? clNoColor : kStdErrFont);
          continue;
        }
        if (!valueSide) {
          sheet.AddBlank();
          if (beside) sheet.AddBlank();
          continue;
        }
        cellValue(Value(r, c), clNoColor);
        if (beside) cellValue(StdErr(r, c), kStdErrFont);
      }
      sheet.WriteLine(0, "A", FMask);
    }
    sheet.SkipRow(0);
  }

  // Mirrors SheetBlock's choice of rows and cells, so a change to either triangle rule belongs in
  // both.
  template <class Text>
  void TextBlock(TStringList& out, int32_t start, int32_t end, int32_t digits, int32_t w, bool beside,
                 bool opposite, const std::string& blank, const Text& text) const {
    std::string head = "[" + std::string(static_cast<std::size_t>(digits + 1), ' ') + " ";
    for (int32_t c = start; c <= end; ++c) head += IntToStrWidth(c + 1, w) + " ";
    out.Add(head + "]");
    for (int32_t r = 0; r < N; ++r) {
      if (!opposite && O.IsLowerLeft && r < start) continue;
      if (!opposite && !O.IsLowerLeft && r > end) continue;
      std::string line = "[" + IntToStrWidth(r + 1, digits) + "]  ";
      for (int32_t c = start; c <= end; ++c) {
        if (c == r) {
          line += blank;
          if (O.IsLowerLeft && !opposite) break;
          continue;
        }
        const bool valueSide = O.IsLowerLeft ? c < r : c > r;
        if (opposite) {
          const double v = valueSide ? Value(r, c) : StdErr(r, c);
          // Square brackets mark the standard errors, and both forms have the same length so the
          // two triangles line up.
          line += valueSide ? " " + text(v) + "  " : "[" + text(v) + " ]";
          continue;
        }
        if (!valueSide) {
          line += blank;
          continue;
        }
        const double v = Value(r, c);
        if (beside)
          line += text(v) + " [" + text(StdErr(r, c)) + "] ";
        else
          line += text(v) + " ";
      }
      out.Add(line);
    }
    out.Add("");
  }

  static void AddDescription(TStringList& out, const TStringList& lines) {
    for (int i = 0; i < lines.Count(); ++i) {
      std::string line = lines[i];
      const auto bold = line.find("[fsBold]");
      // Removes the first bold mark of a line, which is 8 characters long; the rest of the line is
      // kept and indented.
      if (bold != std::string::npos) line.erase(bold, 8);
      out.Add("  " + line);
    }
  }

  const TDistExportOptions& O;
  PDistanceMatrix FMatrix;
  const std::vector<std::string>& Names;
  int32_t N;
  const TDistExportExtras* X;
  PDistanceMatrix FStdErr;
  int32_t P;          // decimals of the text formats
  std::string FMask;  // number format of the spreadsheet cells
};

std::string WaitCaption(uint8_t format) {
  switch (format) {
    case defOds:
      return "Exporting to Open Document";
    case defCsv:
      return "Exporting to CSV";
    case defText:
      return "Exporting and Formatting to Text";
    case defKest:
      return "Exporting and Formatting to Kest";
    default:
      return "Exporting and Formatting to Excel";
  }
}

}  // namespace

// Returns the lines for text formats and CSV, and an empty list for a saved workbook. A null
// matrix or null names raises before the try block, so the caller must handle that itself.
std::unique_ptr<TStringList> FormatDistanceExport(const TDistExportOptions& options, PDistanceMatrix matrix,
                                                  const std::vector<std::string>* names,
                                                  TDistExportExtras* extras) {
  if (!matrix) RaiseErrorMessage(kHelpContextNoPage, "No Distance Data Given, unable to export");
  if (!names) RaiseErrorMessage(kHelpContextNoPage, "Names not provided, unable to export");
  auto result = std::make_unique<TStringList>();
  TPleaseWait wait;
  wait.SetAction(extras ? WaitCaption(options.ExportFormat) : "Exporting and Formatting to Excel");
  wait.SetPercentDone(0);
  wait.Show();
  std::unique_ptr<TExcelWrite> sheet;
  if (options.IsSpreadsheet()) {
    sheet = std::make_unique<TExcelWrite>(extras ? "MatrixOutput" : "Distance Data");
    sheet->SetIsSpreadsheet(true);
    sheet->SetCsvFullPrecision(options.IsFullPrecision());
  }
  TStringList lines;
  // Without extras there is no flag to set, and the shown message is the only sign of failure.
  const auto fail = [&](const std::string& message) {
    if (extras) extras->Failed = true;
    ShowErrorMessage(message, -1);
  };
  try {
    TDistFormatter f(options, matrix, *names, extras);
    f.HeadLines(lines);
    if (options.AsColumn)
      f.Pairs(lines, sheet.get(), wait);
    else
      f.Matrix(lines, sheet.get());
    // The Kest format gets no caption. Text formats have it appended after the data, while a
    // workbook gets it as a separate sheet.
    const bool caption = extras && options.ExportFormat != defKest && !extras->CaptionLines.empty();
    if (caption && !sheet) lines.AddStrings(extras->CaptionLines);
    if (caption && sheet) {
      TStringList captionLines;
      captionLines.AddStrings(extras->CaptionLines);
      sheet->AddStringsSheet(captionLines, "Caption");
    }
    wait.SetPercentDone(100);
    if (!sheet) {
      result->AddStrings(lines);
    } else {
      if (options.ExportFormat != defCsv) {
        if (!sheet->SaveFile(options.FileName, SheetType(options.ExportFormat))) fail(sheet->LastError());
      } else {
        result = sheet->GetCsvList();
        // The lines are the file: formatting the workbook a second time would double the cost.
        if (extras && !options.FileName.empty()) {
          int line = 0;
          bool ending = false;
          // The callback hands over one piece per call, alternating a line and its line break, and
          // moves on only after the break. Lines "a" and "b" give a, break, b, break, so the last
          // line is ended too.
          WriteFileAtomically(options.FileName, [&](std::string_view& piece) {
            if (line >= result->Count()) return false;
            piece = ending ? std::string_view("\n") : std::string_view((*result)[line]);
            if (ending) ++line;
            ending = !ending;
            return true;
          });
        }
      }
    }
  } catch (const std::exception& e) {
    // Text made before the failure is still returned, so a non-empty result does not prove
    // success; callers with extras should look at Failed.
    if (!sheet) result->AddStrings(lines);
    // A quiet stop sets the flag but shows no message.
    if (IsQuietStop(e)) {
      if (extras) extras->Failed = true;
    } else {
      fail(e.what());
    }
  }
  return result;
}

}  // namespace kest
