#include "data/DistExportOptions.h"

#include <algorithm>
#include <cmath>

#include "core/ErrorReporting.h"
#include "core/ExcelWrite.h"
#include "core/KestErrors.h"
#include "core/NumberUtils.h"
#include "core/PascalRtl.h"
#include "core/PleaseWait.h"
#include "core/TextRoutines.h"
#include "data/D_InputDistData.h"

namespace kest {

namespace {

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

class TDistFormatter {
 public:
  TDistFormatter(const TDistExportOptions& o, PDistanceMatrix m, const std::vector<std::string>& names)
      : O(o), FMatrix(m), Names(names), N(static_cast<int32_t>(names.size())) {}

  double Value(int32_t r, int32_t c) const { return FMatrix[std::max(r, c)][std::min(r, c)]; }
  bool IsMissing(double v) const { return v <= MissingDistance || (v < 0.0 && !O.ShowNegative); }

  void HeadLines(TStringList& out) const {
    if (O.ExportFormat == defKest) {
      out.Add("#kest");
      out.Add("!Title: " + O.Title + ";");
      out.Add(std::string("!Format DataType=Distance") +
              (O.IsLowerLeft ? " DataFormat=LowerLeft" : " DataFormat=UpperRight") + " NTaxa=" + IntToStr(N) +
              ";");
    } else if (O.ExportFormat == defText && !O.Title.empty()) {
      out.Add("Title: " + O.Title);
    }
  }

  void Pairs(TStringList& out, TExcelWrite* sheet, TPleaseWait& wait) const {
    int32_t longest = 0;
    for (const std::string& name : Names) longest = std::max(longest, static_cast<int32_t>(name.size()));
    const std::string mask = NumberFormatMask(O.Precision);
    if (sheet) {
      sheet->Add("Species 1");
      sheet->Add("Species 2");
      sheet->Add("Dist");
      sheet->WriteLine();
    } else {
      out.Add("");
      out.Add(PadStrRight("Species 1", longest + 1) + PadStrRight("Species 2", longest + 1) +
              PadStrRight("Distance", longest));
    }
    for (int32_t i = 1; i < N; ++i) {
      for (int32_t j = 0; j < i; ++j) {
        const double v = Value(i, j);
        const auto& a = Names[static_cast<std::size_t>(j)];
        const auto& b = Names[static_cast<std::size_t>(i)];
        if (sheet) {
          sheet->Add(a);
          sheet->Add(b);
          if (IsMissing(v))
            sheet->Add("n/c");
          else
            sheet->Add(v);
          sheet->WriteLine(0, "A", mask);
        } else {
          const std::string whole = IntToStr(static_cast<int64_t>(std::floor(v)));
          const int width = O.Precision + 1 + static_cast<int>(whole.size());
          out.Add(PadStrRight(a, longest + 1) + PadStrRight(b, longest + 1) +
                  (IsMissing(v) ? std::string("?") : FloatToStrWidth(v, width, O.Precision)));
        }
      }
      if (sheet) wait.SetPercentDone(static_cast<int>(static_cast<int64_t>(i) * 100 / N) - 1);
    }
  }

  void Matrix(TStringList& out, TExcelWrite* sheet) const {
    const int32_t digits = std::max<int32_t>(1, static_cast<int32_t>(IntToStr(N).size()));
    out.Add("");
    for (int32_t i = 0; i < N; ++i)
      out.Add("[" + IntToStrWidth(i + 1, digits) + "] #" +
              SpacesToUnderscores(Names[static_cast<std::size_t>(i)]));
    out.Add("");

    double largest = 0.0;
    for (int32_t r = 1; r < N; ++r)
      for (int32_t c = 0; c < r; ++c) {
        const double v = Value(r, c);
        if (!IsMissing(v)) largest = std::max(largest, std::fabs(v));
      }
    int32_t whole = 0;
    if (largest > 0) whole = std::max<int32_t>(0, static_cast<int32_t>(std::trunc(std::log10(largest))));
    ++whole;
    const int32_t signed_ = O.ShowNegative ? whole + 1 : whole;
    const int32_t w = O.Precision > 0 ? O.Precision + signed_ + 1 : signed_;
    const std::string blank(static_cast<std::size_t>(w + 1), ' ');
    const std::string mask = NumberFormatMask(O.Precision);

    if (N < 2) return;
    for (int32_t block = 0;; ++block) {
      const int64_t start64 = static_cast<int64_t>(block) * O.ColumnsPerBlock;
      const int32_t start = static_cast<int32_t>(std::min<int64_t>(start64, N - 1));
      int32_t end = static_cast<int32_t>(std::min<int64_t>(start64 + O.ColumnsPerBlock - 1, N - 1));
      if (end <= start) end = N - 1;
      std::string head = "[" + std::string(static_cast<std::size_t>(digits + 1), ' ') + " ";
      for (int32_t c = start; c <= end; ++c) head += IntToStrWidth(c + 1, w) + " ";
      out.Add(head + "]");
      for (int32_t r = 0; r < N; ++r) {
        if (O.IsLowerLeft && r < start) continue;
        if (!O.IsLowerLeft && r > end) continue;
        std::string line = "[" + IntToStrWidth(r + 1, digits) + "]  ";
        if (sheet) sheet->Add(StringReplace(Names[static_cast<std::size_t>(r)], " ", "_", rfReplaceAll));
        for (int32_t c = start; c <= end; ++c) {
          if (c == r) {
            line += blank;
            if (sheet) sheet->AddBlank();
            if (O.IsLowerLeft) break;
            continue;
          }
          if (!O.IsLowerLeft && c < r) {
            line += blank;
            if (sheet) sheet->AddBlank();
            continue;
          }
          const double v = Value(r, c);
          if (IsMissing(v)) {
            line += PadStrRight("?", w) + " ";
            if (sheet) sheet->Add("?");
          } else {
            line += FloatToStrWidth(v, w, O.Precision) + " ";
            if (sheet) sheet->Add(RoundToDecimals(v, O.Precision));
          }
        }
        out.Add(line);
        if (sheet) sheet->WriteLine(0, "A", mask);
      }
      out.Add("");
      if (sheet) sheet->SkipRow(0);
      if (end >= N - 1) break;
    }
  }

 private:
  const TDistExportOptions& O;
  PDistanceMatrix FMatrix;
  const std::vector<std::string>& Names;
  int32_t N;
};

}  // namespace

std::unique_ptr<TStringList> FormatDistanceExport(const TDistExportOptions& options, PDistanceMatrix matrix,
                                                  const std::vector<std::string>* names) {
  if (!matrix) RaiseErrorMessage(kHelpContextNoPage, "No Distance Data Given, unable to export");
  if (!names) RaiseErrorMessage(kHelpContextNoPage, "Names not provided, unable to export");
  auto result = std::make_unique<TStringList>();
  TPleaseWait wait;
  wait.SetAction("Exporting and Formatting to Excel");
  wait.SetPercentDone(0);
  wait.Show();
  std::unique_ptr<TExcelWrite> sheet;
  if (options.IsSpreadsheet()) {
    sheet = std::make_unique<TExcelWrite>("Distance Data");
    sheet->SetIsSpreadsheet(true);
  }
  try {
    TDistFormatter f(options, matrix, *names);
    TStringList lines;
    f.HeadLines(lines);
    if (options.AsColumn)
      f.Pairs(lines, sheet.get(), wait);
    else
      f.Matrix(lines, sheet.get());
    wait.SetPercentDone(100);
    if (!sheet) {
      for (int i = 0; i < lines.Count(); ++i) result->Add(lines[i]);
    } else if (options.ExportFormat == defCsv) {
      auto csv = sheet->GetCsvList();
      for (int i = 0; i < csv->Count(); ++i) result->Add((*csv)[i]);
    } else if (!sheet->SaveFile(options.FileName, SheetType(options.ExportFormat))) {
      ShowErrorMessage(sheet->LastError(), -1);
    }
  } catch (const std::exception& e) {
    if (!IsQuietStop(e)) ShowErrorMessage(e.what(), -1);
  }
  return result;
}

}  // namespace kest
