/*
 * Saves result tables from a spreadsheet writer in the format the user picked and may then open
 * the file. An export settles the file name, saves through SaveAs and reports the writer's error
 * if that fails. Some tables are filled before the export by other code, while the model-selection
 * and pattern tables can build their writer on the first DoExport. Since the writer is kept, later
 * exports reuse its cells.
 */
#include "results/MatrixExport.h"

#include <cmath>

#include "core/AnalysisCodes.h"
#include "core/PascalRtl.h"
#include "core/StringUtils.h"
#include "core/TextRoutines.h"
#include "core/UIServices.h"
#include "shell/ResultFileQuestion.h"
#include "shell/WindowFactories.h"

namespace kest {

namespace {

constexpr TColor kBorderColor = RGBToColor(0, 0, 0);

bool IsTextKind(TExportType kind) {
  return kind == EXText || kind == EXTextSave;
}

}  // namespace

// The table takes rows and columns 0 to n, so four states give a 5 by 5 block. Alignment and
// borders use these fixed positions and so expect the table to start at the top of the sheet. rate
// is not called for the diagonal.
void WriteFromToMatrix(TExcelWrite& w, const std::string& states, const std::function<double(int, int)>& rate,
                       int sheet, const std::string& numberFormat) {
  const int n = static_cast<int>(states.size());
  w.Add("From\\To");
  for (char s : states) w.Add(s);
  w.WriteLine(sheet);
  for (int i = 0; i < n; ++i) {
    w.Add(states[i]);
    for (int j = 0; j < n; ++j) {
      if (i == j)
        w.Add("-");
      else
        w.Add(rate(i, j));
    }
    w.WriteLine(sheet, "A", numberFormat);
  }
  w.AlignCells(TRect{0, 0, n, n}, caCenter, caDefault, sheet);
  w.AddBorders(TRect{0, 0, n, 0}, kBorderColor, cbkBottom, sheet);
  w.AddBorders(TRect{0, 0, 0, n}, kBorderColor, cbkRight, sheet);
}

void TMatrixExport::CreateWriter(const std::string& sheetName) {
  Writer = std::make_unique<TExcelWrite>(sheetName);
  Writer->SetIsSpreadsheet(true);
  Writer->SetFitColumnWidths(false);
}

void TMatrixExport::SetCaption(const std::vector<std::string>& lines) {
  CaptionLines = std::make_unique<TStringList>();
  CaptionLines->AddStrings(lines);
}

// Text kinds change the extension, so result.csv is written as result.txt while the caller's name
// stays as it was.
bool TMatrixExport::SaveAs(TExportType kind, const std::string& fileName) {
  if (!Writer) return false;
  if (IsTextKind(kind)) {
    // The writer has no text format: the first sheet goes out tab-delimited.
    const std::string name = ChangeFileExt(fileName, ".txt");
    Writer->GetTabDelimitedList()->SaveToFile(name);
    return true;
  }
  return Writer->SaveFile(fileName, static_cast<TOutputFileType>(ExportTypeToSpreadsheetFormat(kind)), true);
}

bool TMatrixExport::ChooseFileName(TExportType kind, std::string& fileName) const {
  if (!fileName.empty()) return true;
  // A file another program opens must outlive this one: the user says where it goes.
  if (IsDisplayExportType(kind))
    return AskResultFileName(GetDefaultName(), SaveKindExtension(kind), fileName);
  fileName = GetExportFileName(kind);
  return !fileName.empty();
}

void TMatrixExport::SaveFile(TExportType kind, std::string& fileName) {
  if (!ChooseFileName(kind, fileName)) return;
  if (!SaveAs(kind, fileName)) {
    // Without a writer there is no error text to show, so the call ends silently.
    if (Writer) UI().ShowErrorMessage(Writer->LastError());
    return;
  }
  // SaveAs cannot hand back the name it changed, so the .txt step is repeated here to find the
  // file it wrote.
  const std::string saved = IsTextKind(kind) ? ChangeFileExt(fileName, ".txt") : Writer->SavedFileName();
  if (Writer->IsSpreadsheet()) {
    if (CanOpenFileType(".xls")) OpenFileWithDefaultApp(saved);
  } else {
    Writer->SaveFile(saved, oftCsv);
  }
}

void TTajimaNeutralityTestExport::DoExport(TExportType kind, std::string& fileName) {
  Writer->SetIsSpreadsheet(true);
  SaveFile(kind, fileName);
}

void TTajimaClockTestExport::DoExport(TExportType kind, std::string& fileName) {
  Writer->SetIsSpreadsheet(true);
  SaveFile(kind, fileName);
}

void TClockTestExport::WriteResults(const TClockTestValues& v, const std::vector<std::string>& noteLines) {
  TExcelWrite& w = *Writer;
  w.Add("Results from a test of molecular clocks using the Maximum Likelihood method");
  // The blanks fill columns 1 to 4 beside the title, making the five cells that are merged below.
  for (int i = 0; i < 4; ++i) w.AddBlank();
  w.WriteLine();
  w.MergeCells(TRect{0, 0, 4, 0}, caCenter, caCenter);
  w.BoldCells(TRect{0, 0, 0, 0});
  w.AddBorders(TRect{0, 0, 0, 0}, kBorderColor, cbkBottom);
  w.AddBlank();
  for (const char* h : {"lnL", "Parameters", "(+G)", "(+I)"}) w.Add(h);
  w.WriteLine();
  w.BoldCells(TRect{1, 1, 4, 1});
  // Writes the five cells of one model. A gamma or invariant value that does not apply becomes
  // n/a, which keeps the later cells in their columns.
  const auto row = [&](const char* label, double lnL, int params, const std::string& gamma,
                       const std::string& invar) {
    w.Add(label);
    w.AddWithPrecision(lnL, 3);
    w.Add(params);
    w.Add(v.HasGamma ? gamma : std::string("n/a"));
    w.Add(v.HasInvar ? invar : std::string("n/a"));
    w.WriteLine();
  };
  row("With Clock", v.LogLikelihoodWithClock, v.ParametersWithClock, v.GammaWithClock, v.InvarWithClock);
  row("Without Clock", v.LogLikelihoodWithoutClock, v.ParametersWithoutClock, v.GammaWithoutClock,
      v.InvarWithoutClock);
  // Title and headings take rows 0 and 1, so the two labels stand in rows 2 and 3.
  w.BoldCells(TRect{0, 2, 0, 3});
  TStringList note;
  note.AddStrings(noteLines);
  w.AddStringsSheet(note, "Note");
  w.ApplyColumnWidths();
  // Comes after ApplyColumnWidths so that the fixed width is the last one set.
  w.SetColumnWidth(TRect{0, 0, 4, 0}, 15);
}

void TClockTestExport::DoExport(TExportType kind, std::string& fileName) {
  Writer->SetIsSpreadsheet(true);
  SaveFile(kind, fileName);
}

// Unlike the base method, this one writes no file for EXText but shows DataLines in an editor, and
// it opens a saved file just for the display kinds.
void TModelTestMatrixExport::SaveFile(TExportType kind, std::string& fileName) {
  if (!ChooseFileName(kind, fileName)) return;
  bool saved = false;
  if (kind != EXText) {
    saved = SaveAs(kind, fileName);
    if (!saved && Writer) UI().ShowErrorMessage(Writer->LastError());
  }
  const bool display = kind == EXCsvDisp || kind == EXXlsDisp || kind == EXXlsxDisp || kind == EXOdsDisp;
  // saved can be true only if SaveAs found a writer, so testing it first guards the dereference.
  // Where .xls files cannot be opened, control falls through and a CSV display goes to the editor
  // instead.
  if (saved && Writer->IsSpreadsheet() && CanOpenFileType(".xls") && display) {
    OpenFileWithDefaultApp(Writer->SavedFileName());
    return;
  }
  if (kind == EXText) {
    if (DataLines) OpenStringListInEditor(DataLines.get(), "*Model Selection Data");
  } else if (kind == EXCsvDisp && saved) {
    OpenFileInEditor(Writer->SavedFileName());
  }
}

void TModelTestMatrixExport::DoExport(TExportType kind, std::string& fileName) {
  // A writer the caller filled is kept, and DataLines are then not turned into cells.
  if (!Writer) {
    CreateWriter("Tab1");
    if (kind != EXText && DataLines) {
      TStringList pieces;
      for (int i = 0; i < DataLines->Count(); ++i) {
        pieces.Clear();
        SplitTextToStrings((*DataLines)[i], ",", pieces, false);
        for (int k = 0; k < pieces.Count(); ++k) {
          Extended real = 0;
          int64_t whole = 0;
          // Floating point is tried first, so the line "HKY,12,3.5" becomes the text HKY and the
          // doubles 12 and 3.5.
          if (TryStrToFloat(pieces[k], real))
            Writer->Add(static_cast<double>(real));
          else if (TryStrToInt64(pieces[k], whole))
            Writer->Add(whole);
          else
            Writer->Add(pieces[k]);
        }
        Writer->WriteLine();
      }
    }
  }
  SaveFile(kind, fileName);
}

TPatternTestMatrixExport::TPatternTestMatrixExport() = default;

void TPatternTestMatrixExport::SetRow(const std::vector<double>& values, int row,
                                      const std::string& dataTypeName) {
  DataTypeName = dataTypeName;
  // A row outside 0 to 19 is ignored, though its data type name has already been taken.
  if (row < 0 || row >= 20) return;
  for (std::size_t j = 0; j < values.size() && j < 20; ++j) FMatrix[row][j] = values[j];
}

void TPatternTestMatrixExport::DoExport(TExportType kind, std::string& fileName) {
  // The table is built once, so rows and caption must be set before the first export.
  if (!Writer) {
    Writer = std::make_unique<TExcelWrite>("Data Matrix");
    Writer->SetIsSpreadsheet(true);
    // The rows and values given to SetRow must follow this state order. DNA reads just the first 4
    // by 4 cells; any other type name reads all 20 by 20.
    const std::string states = DataTypeName == "DNA" ? "ATCG" : "ARNDCQEGHILKMFPSTWYV";
    TExcelWrite& w = *Writer;
    // A rate of 0.12345678 becomes 12.345678 percent and is stored as 12.3457.
    WriteFromToMatrix(
        w, states, [this](int i, int j) { return static_cast<double>(RoundTo(FMatrix[i][j] * 100.0, -4)); },
        0, "0.0000");
    if (CaptionLines) w.AddStringsSheet(*CaptionLines, "Caption");
  }
  SaveFile(kind, fileName);
}

}  // namespace kest
