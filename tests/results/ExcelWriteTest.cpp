/*
 * Checks the spreadsheet writer through its public calls: the workbook model it fills, the text
 * lists it yields and the files it saves. Values wait in a pending row after Add, and WriteLine
 * moves that row to a sheet, where the tests look it up by cell. Lookups count sheets, rows and
 * columns from 0, while GetNextRow starts at 1. The saving tests write into temporary folders. A
 * few tests use state shared by the whole process, namely the recording user interface, the export
 * folder and the hook that opens documents, so they clear or set it themselves first.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <sstream>

#include "core/ExcelWrite.h"
#include "core/KestErrors.h"
#include "core/PrivateFolder.h"
#include "core/SpreadsheetWorkbook.h"
#include "support/TestSupport.h"

namespace kest {

namespace fs = std::filesystem;
using test::MakeTempDir;

namespace {

// A writer ignores what it is given until it is marked as a spreadsheet, so without
// SetIsSpreadsheet the pending row would stay empty in the tests below.
std::unique_ptr<TExcelWrite> NewWriter(const std::string& sheet = "Distance Data") {
  auto w = std::make_unique<TExcelWrite>(sheet);
  w->SetIsSpreadsheet(true);
  return w;
}

// Gives null where the sheet holds no cell. An empty cell that was written is not null but has the
// kind ckEmpty.
const TCell* CellAt(const TExcelWrite& w, int sheet, int row, int col) {
  return w.Workbook().Sheet(sheet).Find(row, col);
}

// A missing cell reads as the default style, so a check for a default value does not prove that
// the cell exists. The default is static because the function returns a reference that must
// outlive the call.
const TCellStyle& StyleAt(const TExcelWrite& w, int sheet, int row, int col) {
  static const TCellStyle kDefault;
  const TCell* c = CellAt(w, sheet, row, col);
  return c ? w.Workbook().Style(c->Style()) : kDefault;
}

}  // namespace

// Empty texts become cells of kind ckEmpty instead of being dropped; otherwise 3.5 would slide
// from column 3 to column 1 and no longer line up with its header.
TEST(ExcelWrite, EmptyTextKeepsItsPlaceInTheRow) {
  auto w = NewWriter();
  w->Add("a");
  w->Add("");
  w->Add(std::string());
  w->Add(3.5);
  w->WriteLine();
  const auto& ws = w->Workbook().Sheet(0);
  ASSERT_NE(CellAt(*w, 0, 0, 3), nullptr);
  EXPECT_EQ(w->Workbook().Text(*CellAt(*w, 0, 0, 0)), "a");
  EXPECT_EQ(CellAt(*w, 0, 0, 1)->Kind(), ckEmpty);
  EXPECT_EQ(CellAt(*w, 0, 0, 2)->Kind(), ckEmpty);
  EXPECT_EQ(CellAt(*w, 0, 0, 3)->Kind(), ckNumber);
  EXPECT_DOUBLE_EQ(CellAt(*w, 0, 0, 3)->Num, 3.5);
  EXPECT_EQ(ws.UsedColumnCount(), 4);
}

// The second, shorter row checks that the pending row can be filled again after a large one was
// written. The counter starts at 1, so two written rows bring it to 3.
TEST(ExcelWrite, PendingRowGrowsPastTheOldCap) {
  auto w = NewWriter();
  for (int i = 0; i < 2000; ++i) EXPECT_TRUE(w->Add(i));
  EXPECT_EQ(w->PendingCount(), 2000);
  w->WriteLine();
  EXPECT_EQ(w->PendingCount(), 0);
  EXPECT_EQ(w->Workbook().Sheet(0).UsedColumnCount(), 2000);
  EXPECT_DOUBLE_EQ(CellAt(*w, 0, 0, 1999)->Num, 1999);
  for (int i = 0; i < 1024; ++i) EXPECT_TRUE(w->Add(i));
  w->WriteLine();
  EXPECT_EQ(w->GetNextRow(0), 3);
}

// Letters count in base 26 from A = 0 and in either case: AA is one full round of 26 plus 0, so
// 26. Text that is not a letter falls back to column 0. The used width includes the columns
// skipped on the left, hence col + 1.
TEST(ExcelWrite, StartColumnLetters) {
  const std::pair<std::string, int> cases[] = {{"A", 0},   {"C", 2}, {"c", 2}, {"Z", 25},
                                               {"AA", 26}, {"", 0},  {"1", 0}, {"-", 0}};
  for (const auto& [letter, col] : cases) {
    auto w = NewWriter();
    w->Add("x");
    w->WriteLine(0, letter);
    EXPECT_NE(CellAt(*w, 0, 0, col), nullptr) << letter;
    EXPECT_EQ(w->Workbook().Sheet(0).UsedColumnCount(), col + 1) << letter;
  }
}

// The arguments after the text are fill, font colour and rotation. The values 90, 180 and 255
// select counter-clockwise, clockwise and stacked text, and 45 ends up horizontal. Starting at C
// puts the five values in columns 2 to 6.
TEST(ExcelWrite, CellsKeepTheirOwnColoursAndRotations) {
  auto w = NewWriter();
  w->Add("red", 0x0000FF, clNoColor, 90);
  w->Add("plain");
  w->Add("white", clNoColor, clNoColor, 180);
  w->Add("stacked", 0xFFFFFF, 0x00FF00, 255);
  w->Add(7, clNoColor, clNoColor, 45);
  w->WriteLine(0, "C");
  // Columns left of the start column get real empty cells with style 0, so the first value's red
  // fill must not spread to them.
  EXPECT_EQ(CellAt(*w, 0, 0, 1)->Kind(), ckEmpty);
  EXPECT_EQ(CellAt(*w, 0, 0, 1)->Style(), 0u);
  EXPECT_EQ(StyleAt(*w, 0, 0, 2).Fill, 0x0000FFu);
  EXPECT_EQ(StyleAt(*w, 0, 0, 2).Rotation, trCounterClockwise90);
  EXPECT_EQ(CellAt(*w, 0, 0, 3)->Style(), 0u);
  EXPECT_EQ(StyleAt(*w, 0, 0, 4).Rotation, trClockwise90);
  EXPECT_EQ(StyleAt(*w, 0, 0, 5).Fill, clNoColor);  // white is no fill
  EXPECT_EQ(StyleAt(*w, 0, 0, 5).FontColor, 0x00FF00u);
  EXPECT_EQ(StyleAt(*w, 0, 0, 5).Rotation, trStacked);
  EXPECT_EQ(StyleAt(*w, 0, 0, 6).Rotation, trHorizontal);
}

// Add still answers true here, so its result does not tell a caller that the value was dropped;
// AddWorksheet does tell, with -1.
TEST(ExcelWrite, NothingHappensWhileNotASpreadsheet) {
  TExcelWrite w("First");
  EXPECT_TRUE(w.Add("x"));
  EXPECT_EQ(w.PendingCount(), 0);
  w.WriteLine();
  w.WriteValueLine("y");
  EXPECT_EQ(w.AddWorksheet("Other"), -1);
  EXPECT_EQ(w.SheetCount(), 1);
  EXPECT_EQ(w.Workbook().Sheet(0).RowCount(), 0);
  EXPECT_EQ(w.GetNextRow(0), 1);
}

TEST(ExcelWrite, SheetNames) {
  auto w = NewWriter("Data");
  w->Add(1);
  w->WriteLine(2);  // appends "Sheet 1" and "Sheet 2" and writes into the second
  ASSERT_EQ(w->SheetCount(), 3);
  EXPECT_EQ(w->Workbook().Sheet(1).Name, "Sheet 1");
  EXPECT_EQ(w->Workbook().Sheet(2).Name, "Sheet 2");
  EXPECT_EQ(w->Workbook().Sheet(2).RowCount(), 1);
  EXPECT_EQ(w->Workbook().Sheet(1).RowCount(), 0);
  // A blank name becomes "Sheet" plus the new index, without the space used for sheets appended to
  // fill a gap.
  EXPECT_EQ(w->AddWorksheet("  "), 3);
  EXPECT_EQ(w->Workbook().Sheet(3).Name, "Sheet3");
  // A taken name gets the first free number: "Data" is in use, so "Data1" comes first, and the
  // next call finds that taken too and gives "Data2".
  EXPECT_EQ(w->Workbook().Sheet(w->AddWorksheet("Data")).Name, "Data1");
  EXPECT_EQ(w->Workbook().Sheet(w->AddWorksheet("Data")).Name, "Data2");
  EXPECT_EQ(w->Workbook().Sheet(w->AddWorksheet(" Data")).Name, " Data");  // untrimmed
  EXPECT_THROW(w->AddWorksheet("a/b"), EKestError);
  EXPECT_THROW(w->AddWorksheet("x[1]"), EKestError);
  EXPECT_THROW(TExcelWrite(""), EKestError);
  // Sheets and their row counters grow past the old limit of 201.
  w->WriteValueLine("far", 250);
  // Writing to index 250 needs sheets 0 to 250, which makes 251. The new sheet holds one row, so
  // its counter stands at 2.
  EXPECT_EQ(w->SheetCount(), 251);
  EXPECT_EQ(w->GetNextRow(250), 2);
}

TEST(ExcelWrite, RowCountersAndLastCellRect) {
  auto w = NewWriter();
  EXPECT_EQ(w->GetNextRow(0), 1);
  w->Add("a");
  w->Add("b");
  // With two values pending the rectangle names column 2, the next free one, not column 1 where
  // "b" will go. Once the row is written it falls back to zeros, although the sheet then has a
  // row.
  EXPECT_EQ(w->LastCellRect(0), (TRect{2, 0, 2, 0}));
  w->WriteLine();
  EXPECT_EQ(w->LastCellRect(0), (TRect{0, 0, 0, 0}));
  w->SkipRow(0);
  // The counter goes from 1 to 4 through the row with a and b, the skipped row and this empty one.
  w->WriteLine();  // an empty pending row gives an empty sheet row
  EXPECT_EQ(w->GetNextRow(0), 4);
  EXPECT_EQ(w->Workbook().Sheet(0).RowCount(), 3);
  w->Add("c");
  w->ClearPendingRow();
  EXPECT_EQ(w->PendingCount(), 0);
}

TEST(ExcelWrite, NumberFormatsOfRowsAndValues) {
  auto w = NewWriter();
  w->Add(0.123456);
  w->Add(12);
  w->Add("t");
  // The row pattern reaches the whole number as well, so 12 shows as 12.000.
  w->WriteLine(0, "A", "0.000");
  w->AddWithPrecision(2.0 / 3.0, 4);
  w->WriteLine();
  w->Add(0.5, clNoColor, "0.00");
  w->Add(0.5, 0x00FF00, "#,##0.0");
  w->WriteLine();
  w->WriteValueLine(1.25, 0, "0.00");
  // Here the whole number 5 is shown as 5 in spite of the pattern, unlike 12 in the first row,
  // which took its pattern from WriteLine.
  w->WriteValueLine(5, 0, "0.00");
  w->WriteValueLine(5.5, 0, "?");
  const auto& wb = w->Workbook();
  EXPECT_EQ(wb.DisplayText(*CellAt(*w, 0, 0, 0)), "0.123");
  EXPECT_EQ(wb.DisplayText(*CellAt(*w, 0, 0, 1)), "12.000");
  EXPECT_EQ(wb.DisplayText(*CellAt(*w, 0, 1, 0)), "0.6667");
  EXPECT_DOUBLE_EQ(CellAt(*w, 0, 1, 0)->Num, 2.0 / 3.0);  // the value is kept whole
  EXPECT_EQ(wb.DisplayText(*CellAt(*w, 0, 2, 0)), "0.50");
  EXPECT_EQ(wb.DisplayText(*CellAt(*w, 0, 2, 1)), "0.5");
  EXPECT_EQ(StyleAt(*w, 0, 2, 1).Fill, 0x00FF00u);
  EXPECT_EQ(wb.DisplayText(*CellAt(*w, 0, 3, 0)), "1.25");
  EXPECT_EQ(wb.DisplayText(*CellAt(*w, 0, 4, 0)), "5");
  EXPECT_EQ(wb.DisplayText(*CellAt(*w, 0, 5, 0)), "5.5");
}

// Halves round to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. A negative value that rounds
// to zero loses its sign, and a date pattern leaves the number in its general form.
TEST(ExcelWrite, FormatCellNumber) {
  const struct {
    double v;
    const char* pattern;
    const char* text;
  } cases[] = {{0.5, "", "0.5"},
               {1.0 / 3, "", "0.3333333333333333"},  // general: as many digits as read back
               {1234567.891, "#,##0.00", "1,234,567.89"},
               {-0.0004, "0.000", "0.000"},
               {12345.678, "0.00E+00", "1.23E+04"},
               {0.256, "0.0%", "25.6%"},
               {2.5, "0", "2"},
               {3.5, "0", "4"},
               {7, "mm/dd/yy", "7"}};
  for (const auto& c : cases) EXPECT_EQ(FormatCellNumber(c.v, c.pattern), c.text) << c.pattern;
}

TEST(ExcelWrite, BordersAlignmentFontsAndMerges) {
  auto w = NewWriter();
  for (int i = 0; i < 3; ++i) w->Add(i);
  w->WriteLine();
  // Rectangles are left, top, right, bottom, so this one covers columns 0 and 1 of row 0.
  w->BoldCells({0, 0, 1, 0});
  w->AlignCells({0, 0, 0, 0}, caCenter, caTop, 0);
  w->AlignCells({0, 0, 0, 0}, caTop, caLeft, 0);  // neither changes anything
  w->AddBorders({1, 0, 1, 0}, 0x112233, cbkAll, 0);
  w->AddBorders({1, 0, 1, 0}, 0x112233, cbkTop, 0);  // replaces the set
  w->BoldItalicCells({2, 0, 2, 0});
  w->MergeCells({0, 2, 2, 3}, caCenter, caCenter);
  EXPECT_TRUE(StyleAt(*w, 0, 0, 0).Bold);
  EXPECT_EQ(StyleAt(*w, 0, 0, 0).HAlign, chaCenter);
  EXPECT_EQ(StyleAt(*w, 0, 0, 0).VAlign, cvaTop);
  EXPECT_EQ(StyleAt(*w, 0, 0, 1).Borders, cbsTop);
  EXPECT_EQ(StyleAt(*w, 0, 0, 1).BorderColor, 0x112233u);
  EXPECT_TRUE(StyleAt(*w, 0, 0, 2).Italic);
  // Row 2 had no cells before the merge, so the merge itself has to create the top left cell that
  // carries the alignment.
  EXPECT_EQ(StyleAt(*w, 0, 2, 0).HAlign, chaCenter);
  const auto merges = w->Workbook().Sheet(0).ResolvedMerges(256);
  ASSERT_EQ(merges.size(), 1u);
  EXPECT_EQ(merges[0].Bottom, 3);
  EXPECT_EQ(merges[0].Right, 2);
}

// The title is merged before the wide row exists, so its right edge can only be worked out when
// the merges are resolved. From B it runs from column 1 to 299; with a limit of 256 columns it is
// cut at 255.
TEST(ExcelWrite, TitleMergeSpansTheUsedWidthWithinTheFormatsLimit) {
  auto w = NewWriter();
  w->Add("Title");
  w->WriteLine(0, "B", "", true);
  for (int i = 0; i < 300; ++i) w->Add(i);
  w->WriteLine();
  const auto& ws = w->Workbook().Sheet(0);
  auto xlsx = ws.ResolvedMerges(16384);
  ASSERT_EQ(xlsx.size(), 1u);
  EXPECT_EQ(xlsx[0].Left, 1);
  EXPECT_EQ(xlsx[0].Right, 299);
  auto xls = ws.ResolvedMerges(256);
  ASSERT_EQ(xls.size(), 1u);
  EXPECT_EQ(xls[0].Right, 255);
  // A title alone on its sheet merges nothing.
  auto lone = NewWriter();
  lone->Add("Only");
  lone->WriteLine(0, "A", "", true);
  EXPECT_TRUE(lone->Workbook().Sheet(0).ResolvedMerges(16384).empty());
}

TEST(ExcelWrite, StringsSheetFormatsTheRowsItWrites) {
  auto w = NewWriter();
  w->WriteValueLine("before");
  TStringList lines{std::string(300, 'x'), "y", "", "Disclaimer: made up"};
  w->WriteStringsToSheet(lines, 0);
  const auto& ws = w->Workbook().Sheet(0);
  EXPECT_EQ(ws.RowHeight(0), 0);
  EXPECT_EQ(ws.RowHeight(1), 3);
  EXPECT_EQ(ws.RowHeight(2), 2);
  EXPECT_EQ(ws.RowHeight(3), 0);
  EXPECT_TRUE(StyleAt(*w, 0, 1, 0).Wrap);
  EXPECT_EQ(StyleAt(*w, 0, 4, 0).FontSize, 8);
  EXPECT_EQ(StyleAt(*w, 0, 4, 0).FontColor, 0x646464u);
  EXPECT_EQ(StyleAt(*w, 0, 1, 0).FontSize, 0);
  EXPECT_EQ(w->ColumnWidthEntry(0, 0), 150);
  const int s = w->AddStringsSheet(TStringList{"one"}, "Notes");
  EXPECT_EQ(w->Workbook().Text(*CellAt(*w, s, 0, 0)), "one");
}

// Widths are recorded as rows are written but reach the sheet only on saving, and only while
// fitting is on. A column that received nothing reports -1.
TEST(ExcelWrite, ColumnWidthsAreTrackedAndAppliedOnSave) {
  const fs::path dir = MakeTempDir("widths");
  auto w = NewWriter();
  w->Add("a");
  w->Add("a much longer text");
  w->Add(1.5);
  w->WriteLine();
  EXPECT_EQ(w->ColumnWidthEntry(0, 0), 2);  // at least 2
  EXPECT_EQ(w->ColumnWidthEntry(0, 1), 18);
  EXPECT_EQ(w->ColumnWidthEntry(0, 2), 7);  // "1.5000" and one more
  EXPECT_EQ(w->ColumnWidthEntry(0, 3), -1);
  w->SetFitColumnWidths(false);
  ASSERT_TRUE(w->SaveFile((dir / "a").string(), oftCsv));
  ASSERT_TRUE(w->SaveFile((dir / "a").string(), oftXlsx));
  EXPECT_TRUE(w->Workbook().Sheet(0).ColumnWidths.empty());
  w->SetFitColumnWidths(true);
  ASSERT_TRUE(w->SaveFile((dir / "a").string(), oftXlsx));
  EXPECT_EQ(w->Workbook().Sheet(0).ColumnWidth(1), 18);
}

TEST(ExcelWrite, SaveReplacesTheExtensionAndReportsFailures) {
  const fs::path dir = MakeTempDir("save");
  auto w = NewWriter();
  w->Add("x");
  w->WriteLine();
  ASSERT_TRUE(w->SaveFile((dir / "result.txt").string(), oftXlsx));
  EXPECT_TRUE(fs::exists(dir / "result.xlsx"));
  EXPECT_FALSE(fs::exists(dir / "result.txt"));
  EXPECT_EQ(w->SavedFileName(), (dir / "result.xlsx").string());
  // The loop relies on the enumerators from oftText to oftUnknown being consecutive and none of
  // them a format that can be saved. A wrong type throws before a file is created, whereas a
  // failed write returns false and fills LastError.
  for (int t = oftText; t <= oftUnknown; ++t) {
    try {
      w->SaveFile((dir / "bad.xlsx").string(), static_cast<TOutputFileType>(t));
      ADD_FAILURE() << t;
    } catch (const EKestError& e) {
      EXPECT_STREQ(e.what(), "invalid spreadsheet format");
    }
  }
  EXPECT_FALSE(fs::exists(dir / "bad.xlsx"));
  // A folder below a plain file cannot be written to, not even by root.
  test::WriteFileBytes(dir / "plain", "x");
  for (TOutputFileType t : {oftXlsx, oftXls, oftOds, oftCsv}) {
    EXPECT_FALSE(w->SaveFile((dir / "plain" / "out").string(), t)) << int(t);
    EXPECT_EQ(w->LastError().rfind("Unable to write Excel file.  The following error occured: ", 0), 0u)
        << w->LastError();
    // The prefix alone is 58 characters long, so more than 60 means that a reason follows it.
    EXPECT_GT(w->LastError().size(), 60u);
  }
  // The same writer saves again afterwards.
  EXPECT_TRUE(w->SaveFile((dir / "again").string(), oftOds));
  EXPECT_TRUE(w->LastError().empty());
}

TEST(ExcelWrite, SavingKeepsTheFileModeOfAReplacedFile) {
  const fs::path dir = MakeTempDir("mode");
  const fs::path target = dir / "kept.csv";
  test::WriteFileBytes(target, "old\n");
  // Set explicitly because the umask decides the mode of a new file. With the common umask 022
  // that would be 0644, so a save that failed to carry over 0640 would show.
  chmod(target.c_str(), 0640);
  auto w = NewWriter();
  w->WriteValueLine("new");
  ASSERT_TRUE(w->SaveFile(target.string(), oftCsv));
  EXPECT_EQ(test::ReadFileBytes(target), "new\n");
  struct stat st {};
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++entries;
  EXPECT_EQ(entries, 1);  // no temporary file left behind
}

TEST(ExcelWrite, LargeSheetsSaveUnderAPleaseWaitWindow) {
  // The log is shared between tests, so older entries would spoil the count of wait windows.
  test::RecordingUI().Clear();
  const fs::path dir = MakeTempDir("wait");
  auto w = NewWriter();
  for (int r = 0; r < 1001; ++r) w->WriteValueLine(r);
  ASSERT_TRUE(w->SaveFile((dir / "big").string(), oftCsv, true));
  ASSERT_TRUE(w->SaveFile((dir / "big").string(), oftCsv, false));
  int waits = 0;
  for (const auto& s : test::RecordingUI().Log())
    if (s.Kind == "wait") {
      ++waits;
      EXPECT_EQ(s.Text, "Preparing: Fitting column(s)");
    }
  // Two saves give one window, the one that asked for it, and a depth of 0 shows that it was
  // closed again.
  EXPECT_EQ(waits, 1);
  EXPECT_EQ(test::RecordingUI().PleaseWaitDepth(), 0);
}

TEST(ExcelWrite, TheDelimiterBelongsToOneCall) {
  auto a = NewWriter();
  auto b = NewWriter();
  for (auto* w : {a.get(), b.get()}) {
    w->Add("x,y");
    w->Add(1);
    w->Add("say \"hi\"");
    w->WriteLine();
  }
  const auto tab = a->GetTabDelimitedList();
  ASSERT_EQ(tab->Count(), 1);
  EXPECT_EQ((*tab)[0], "x,y\t1\t\"say \"\"hi\"\"\"");
  const auto csv = b->GetCsvList();
  EXPECT_EQ((*csv)[0], "\"x,y\",1,\"say \"\"hi\"\"\"");
  // The same writer gave a tab-delimited list before, and still uses commas here. Quoting follows
  // the delimiter: "x,y" needs quotes only in CSV, while text with quote marks needs them in both.
  EXPECT_EQ(a->GetCsvText(), "\"x,y\",1,\"say \"\"hi\"\"\"\n");
}

// Every way a caller shows a number with fewer decimals: CSV and tab-delimited text still carry the value.
TEST(ExcelWrite, CsvNumbersReadBackAsTheirValues) {
  struct TCase {
    const char* Name;
    // Must finish exactly one row per call, because line i of the saved file is compared with
    // values[i].
    std::function<void(TExcelWrite&, double)> Write;
    std::string Shown;  // the first value as the cell shows it
  };
  const std::vector<TCase> cases = {
      {"with precision", [](TExcelWrite& w, double v) { w.AddWithPrecision(v, 3), w.WriteLine(); }, "0.333"},
      {"own format", [](TExcelWrite& w, double v) { w.Add(v, clNoColor, "0.00"), w.WriteLine(); }, "0.33"},
      {"row format", [](TExcelWrite& w, double v) { w.Add(v), w.WriteLine(0, "A", "0.0000"); }, "0.3333"},
      {"percent", [](TExcelWrite& w, double v) { w.Add(v, clNoColor, "0.0%"), w.WriteLine(); }, "33.3%"},
      {"value line", [](TExcelWrite& w, double v) { w.WriteValueLine(v, 0, "0.00"); }, "0.33"},
  };
  // Values that a short format would damage: 0.1 + 0.2 is 0.30000000000000004 rather than 0.3, and
  // the last, about -6.7e-8, would vanish at a few decimals.
  const double values[] = {1.0 / 3.0, 0.1 + 0.2, -2.0 / 3.0e7};
  const auto dir = MakeTempDir("csv-exact");
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto w = NewWriter();
    for (double v : values) c.Write(*w, v);
    const std::string file = (dir / (std::string(c.Name) + ".csv")).string();
    ASSERT_TRUE(w->SaveFile(file, oftCsv));
    const auto tab = w->GetTabDelimitedList();
    const std::string saved = test::ReadFileBytes(file);
    EXPECT_EQ(saved, w->GetCsvText());
    std::istringstream in(saved);
    std::string line;
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(std::getline(in, line));
      // Exact equality is intended, as the text must carry enough digits to give back the same
      // double.
      EXPECT_EQ(std::stod(line), values[i]) << line;
      EXPECT_EQ((*tab)[i], line);
    }
    // With full precision off, the list carries the text shown in the cell, so one third becomes
    // 0.333 in the first case.
    w->SetCsvFullPrecision(false);
    EXPECT_EQ((*w->GetCsvList())[0], c.Shown);
  }
}

// Neither the leading dot nor the case matters. An extension outside the list, such as .xlsm, is
// unknown and does not fall back to a similar one.
TEST(ExcelWrite, FileTypeFromExtension) {
  const std::pair<std::string, TOutputFileType> cases[] = {
      {".xlsx", oftXlsx},  {".XLSX", oftXlsx}, {".xls", oftXls},   {"ods", oftOds},       {".ods", oftOds},
      {".csv", oftCsv},    {".txt", oftText},  {".text", oftText}, {"kst", oftKest},      {".fas", oftFasta},
      {"fasta", oftFasta}, {"FST", oftFasta},  {".fa", oftFasta},  {".xlsm", oftUnknown}, {"", oftUnknown}};
  for (const auto& [ext, type] : cases) EXPECT_EQ(FileTypeFromExtension(ext), type) << ext;
  EXPECT_TRUE(CanOpenFileType(".xls"));
}

TEST(ExcelWrite, ExportFileNamesTakeTheFirstFreeNumberInAPrivateFolder) {
  const std::string dir = GetTempDirectory();
  struct stat st {};
  ASSERT_EQ(stat(dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // Files left from earlier use would shift the numbers expected below.
  for (const auto& e : fs::directory_iterator(dir)) fs::remove(e.path());
  test::WriteFileBytes(dir + "Kest-result0.xlsx", "");
  test::WriteFileBytes(dir + "Kest-result1.xlsx", "");
  EXPECT_EQ(GetExportFileName(EXXlsxDisp), dir + "Kest-result2.xlsx");
  EXPECT_EQ(GetExportFileName(EXCsvDisp), dir + "Kest-result0.csv");
  // Numbers are looked up per full name: 0 is free here although Kest-result0.xlsx exists, because
  // this name has no extension.
  EXPECT_EQ(GetExportFileName(EXFastaSave), dir + "Kest-result0");
  EXPECT_EQ(GetFileNameForFileType(oftXlsx), dir + "Kest-result2.xlsx");
  EXPECT_EQ(GetFileNameForFileType(oftFasta), dir + "Kest-result0.fas");
  EXPECT_EQ(GetFileNameForFileType(oftKest), dir + "Kest-result0");
  // Asking for a name does not create the file, which is why two calls above both gave number 2.
  // The number is taken only once something is written.
  EXPECT_FALSE(fs::exists(dir + "Kest-result2.xlsx"));
}

TEST(ExcelWrite, OpeningAFileGoesThroughTheDesktopHook) {
  test::RecordingUI().Clear();
  std::string opened;
  // The hook answers true when the document was opened. On false, its error text goes into the
  // message shown to the user.
  SetOpenFileWithDefaultAppHook([&](const std::string& f, std::string&) {
    opened = f;
    return true;
  });
  OpenFileWithDefaultApp("/x/y.xlsx");
  EXPECT_EQ(opened, "/x/y.xlsx");
  EXPECT_TRUE(test::RecordingUI().Log().empty());
  SetOpenFileWithDefaultAppHook([](const std::string&, std::string& error) {
    error = "no application";
    return false;
  });
  OpenFileWithDefaultApp("/x/y.xlsx");
  EXPECT_EQ(test::RecordingUI().LastText(),
            "Oh no! An error occurred when trying to open a document: no application");
  // The hook outlives the test unless it is removed. Opening without one also shows a message, so
  // the log holds two entries: the failed hook's and this one.
  SetOpenFileWithDefaultAppHook(nullptr);
  OpenFileWithDefaultApp("/x/y.xlsx");
  EXPECT_EQ(test::RecordingUI().Log().size(), 2u);
}

}  // namespace kest
