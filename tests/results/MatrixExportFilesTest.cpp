// The results matrix saved as CSV and XLSX in each layout, from a matrix of awkward values (negative, tiny,
// huge, not-a-number, missing, rounding ties; names with commas, quotes and blanks), against the files that
// the writer's cell-by-cell route wrote (tests/data/results/matrix_export, made by make_golden.sh there).
// CSV is compared byte for byte; XLSX by the sheet and style parts of the archive, so values, number formats,
// fonts and column widths all count.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "core/ZipArchive.h"
#include "data/DistExportOptions.h"
#include "results/D_DisplayMatrix.h"
#include "support/TestSupport.h"

namespace kest {

namespace {

namespace fs = std::filesystem;

// Marks a missing cell. It is a different value from kNaN, so the tables below can exercise the
// missing and the not-a-number case separately.
constexpr double X = InvalidDistValue;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Eight names, one for each row of kValues and kStdErr. PairwiseMatrix takes the taxon count from
// here while Triangle takes its size from the rows, so a taxon added in one place has to be added
// in all of them. The escaped bytes are UTF-8 for two accented letters.
const std::vector<std::string> kNames = {
    "plain", "with blank", "comma,name", "quo\"ted", "\xC3\xBCml\xC3\xA4ut", "t6", "t7", "t8"};
// Parallel to kNames and read with the same index, so it must be at least as long. Neighbours two
// and three share one group name, and the empty entries give taxa without one.
const std::vector<std::string> kGroups = {"", "g,1", "g,1", "", "g \"2\"", "", "", ""};

// Row i holds the i values from taxon i to the taxa before it.
const std::vector<std::vector<double>> kValues = {{},
                                                  {0.25},
                                                  {-0.5, 1e-9},
                                                  {0.0000005, 0.125, 2.5e-7},
                                                  {X, 1234567.891, 9.9999996, -1e-7},
                                                  {1e16, kNaN, 0.0, 1.0 / 3, 0.0049999999999999999},
                                                  {2.0 / 3, 100.0, 0.015, -0.0, 7.0000005, kInf},
                                                  {-kInf, 0.1, 0.2, 0.3, 12.5, 0.45, 3.14159265358979}};
// Same triangular shape as kValues, with the odd entries at other positions: the pair (2, 0) has a
// value but no error, while (4, 0) has an error but no value.
const std::vector<std::vector<double>> kStdErr = {{},
                                                  {0.05},
                                                  {X, 1e-12},
                                                  {0.00000049, -0.125, 0.5},
                                                  {0.01, kNaN, 99.99999999, 0.0},
                                                  {1e-5, 0.25, X, 1.0 / 7, 2e20},
                                                  {0.001, 0.002, 0.0035, 0.0045, 0.5, 0.6},
                                                  {0.7, 0.8, 0.9, 1.0, 1.1, 1.2, 1.3}};

// Fills only the cells below the diagonal, so row i must hold at least i numbers: {-0.5, 1e-9} in
// row 2 becomes m[2][0] and m[2][1]. The matrix is a manual allocation that has to be released
// with FreeDistMatrix and the same size.
PDistanceMatrix Triangle(const std::vector<std::vector<double>>& rows) {
  const int n = static_cast<int>(rows.size());
  PDistanceMatrix m = NewDistMatrix(n, false);
  for (int i = 1; i < n; ++i)
    for (int j = 0; j < i; ++j) m[i][j] = rows[static_cast<size_t>(i)][static_cast<size_t>(j)];
  return m;
}

// The taxon count is set before names are stored by index, and Initialize runs last, when the
// type, names, both triangles and title are in place.
std::unique_ptr<TD_DisplayMatrix> PairwiseMatrix() {
  auto d = std::make_unique<TD_DisplayMatrix>();
  d->ComputeType = gdPairwise;
  d->SetNoOfTaxa(static_cast<int32_t>(kNames.size()));
  for (size_t i = 0; i < kNames.size(); ++i) {
    d->SetTaxonName(static_cast<int32_t>(i), kNames[i]);
    d->SetName(static_cast<int32_t>(i), kGroups[i]);
  }
  d->SetDistMatrix(Triangle(kValues), Triangle(kStdErr));
  d->Title = "awkward";
  d->Initialize();
  return d;
}

// One value per group instead of one per pair. Values and StdErrValues follow the order of the six
// groups, so all three lists must keep the same length. The third group has an error without a
// value, and the fourth has neither a number nor an error.
std::unique_ptr<TD_DisplayMatrix> ColumnMatrix() {
  auto d = std::make_unique<TD_DisplayMatrix>();
  d->ComputeType = gdWithinGroupMean;
  const std::vector<std::string> groups = {"g,1", "g \"2\"", "three", "four", "five", "six"};
  d->SetNoOfGps(static_cast<int32_t>(groups.size()));
  for (size_t i = 0; i < groups.size(); ++i) d->SetName(static_cast<int32_t>(i), groups[i]);
  d->Values = {0.1, -0.2, X, kNaN, 1e-9, 12345.678901};
  d->StdErrValues = {0.01, 0.0000005, 0.3, X, -1.0, 2e17};
  d->ValueCaption = "d";
  d->StdErrCaption = "S.E.";
  d->Initialize();
  return d;
}

// The name is also the stem of the reference files, so renaming a case means renaming its
// references. The defaults describe a pairwise matrix with six decimals in the lower triangle.
struct TCase {
  const char* name;
  bool column = false;
  int precision = 6;
  bool stdErr = false;
  bool lowerLeft = true;
  int formatIndex = 0;  // 0: second values in the other triangle; otherwise beside the values
  bool pairs = false;
  int perBlock = 0;
  bool negative = false;
};

// The entries are positional in the member order of TCase, and the plain distance test below picks
// some by index, so new cases belong at the end.
const std::vector<TCase> kCases = {
    {"lower6", false, 6, false, true, 0, false, 0, false},
    {"lower6neg", false, 6, false, true, 0, false, 0, true},
    {"opposite4", false, 4, true, true, 0, false, 0, true},
    {"upperbeside3blocks", false, 3, true, false, 1, false, 3, true},
    {"lowerbeside2blocks", false, 2, true, true, 1, false, 3, false},
    {"pairs3", false, 3, true, true, 0, true, 0, true},
    {"pairs5nose", false, 5, false, true, 0, true, 0, false},
    {"full", false, kFullPrecision, true, true, 0, false, 0, true},
    {"precision0", false, 0, false, true, 0, false, 0, true},
    {"precision12", false, 12, true, true, 1, false, 0, true},
    {"column4", true, 4, true, true, 0, false, 0, true},
    {"column8", true, 8, false, true, 0, false, 0, false},
};

// One flag of the case can drive two options: stdErr sets both availability and use, and lowerLeft
// sets the two triangle flags to opposite values. An empty path gives an empty FileName, which
// asks for the lines without a file.
TDistExportOptions Options(const TCase& c, uint8_t format, const fs::path& file) {
  TDistExportOptions o;
  o.ExportFormat = format;
  o.Precision = c.precision;
  o.StdErrAvailable = c.stdErr;
  o.UseStdErr = c.stdErr;
  o.IsLowerLeft = c.lowerLeft;
  o.IsUpperRight = !c.lowerLeft;
  o.MatrixFormatIndex = c.formatIndex;
  o.AsColumn = c.pairs;
  o.ColumnsPerBlock = c.perBlock;
  o.ShowNegative = c.negative;
  o.FileName = file.string();
  return o;
}

fs::path GoldenDir() {
  return test::DataPath("results/matrix_export");
}

// Set to record the files of the build at hand as the reference (see make_golden.sh).
bool Recording() {
  // Only the presence of the variable counts, so setting it to 0 still records.
  return std::getenv("KEST_RECORD_MATRIX_EXPORT") != nullptr;
}

void CompareOrRecord(const std::string& got, const fs::path& golden, const std::string& what) {
  // Recording overwrites the reference and returns before any comparison, so such a run says
  // nothing about whether the output is right.
  if (Recording()) {
    fs::create_directories(golden.parent_path());
    test::WriteFileBytes(golden, got);
    return;
  }
  // A fatal assertion here leaves only this helper; the calling test goes on with its next case.
  ASSERT_TRUE(fs::exists(golden)) << golden;
  const std::string want = test::ReadFileBytes(golden);
  // The sizes are reported separately, and equality is tested as a boolean so that a mismatch
  // prints at most 4000 bytes of each side instead of two whole files.
  EXPECT_EQ(got.size(), want.size()) << what;
  EXPECT_TRUE(got == want) << what << "\n--- got:\n"
                           << got.substr(0, 4000) << "\n--- want:\n"
                           << want.substr(0, 4000);
}

// Builds a fresh matrix for each call, so no export sees state left by an earlier one. The failure
// check is non-fatal because fatal assertions need a function returning void.
std::unique_ptr<TStringList> ExportCase(const TCase& c, TDistExportOptions o) {
  auto d = c.column ? ColumnMatrix() : PairwiseMatrix();
  auto lines = d->Export(o);
  EXPECT_FALSE(d->LastExportFailed) << c.name;
  return lines;
}

// Puts a newline after the last line too, so the result can equal the bytes of a file that ends in
// one.
std::string Joined(const TStringList& lines) {
  std::string s;
  for (int i = 0; i < lines.Count(); ++i) s.append(lines[i]).push_back('\n');
  return s;
}

}  // namespace

TEST(MatrixExportFiles, CsvBytesAreThoseOfTheCellByCellWriter) {
  const fs::path dir = test::MakeTempDir("matrix_csv");
  for (const TCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const fs::path file = dir / (std::string(c.name) + ".csv");
    const auto lines = ExportCase(c, Options(c, defCsv, file));
    ASSERT_TRUE(fs::exists(file) || c.column);
    // The matrix writer saves the file it returns; the column writer saves through the workbook.
    const std::string bytes = test::ReadFileBytes(file);
    CompareOrRecord(bytes, GoldenDir() / (std::string(c.name) + ".csv"), c.name);
    // The lines returned along with a file are compared for the matrix layouts only; the column
    // layouts are held to the file by the export without a file below.
    if (!c.column) EXPECT_EQ(Joined(*lines), bytes);
    // Without a file the same text comes back as lines.
    const auto noFile = ExportCase(c, Options(c, defCsv, fs::path()));
    EXPECT_EQ(Joined(*noFile), bytes);
  }
}

TEST(MatrixExportFiles, XlsxPartsAreThoseOfTheCellByCellWriter) {
  const fs::path dir = test::MakeTempDir("matrix_xlsx");
  for (const TCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const fs::path file = dir / (std::string(c.name) + ".xlsx");
    ExportCase(c, Options(c, defXlsx, file));
    ASSERT_TRUE(fs::exists(file));
    TZipReader zip;
    zip.Open(file.string());
    // Each archive is unpacked into a directory named after its case, so the parts of one case
    // cannot be mistaken for those of another.
    const fs::path parts = dir / c.name;
    zip.Extract(parts.string());
    // The reference drops the folders inside the archive: for lower6 the two parts are
    // lower6.sheet1.xml and lower6.styles.xml.
    for (const char* part : {"xl/worksheets/sheet1.xml", "xl/styles.xml"})
      CompareOrRecord(test::ReadFileBytes(parts / part),
                      GoldenDir() / (std::string(c.name) + "." + fs::path(part).filename().string()),
                      std::string(c.name) + " " + part);
  }
}

// The distance data explorer's export goes through the same formatter without a results matrix around it.
TEST(MatrixExportFiles, PlainDistanceCsvLinesAreThoseOfTheCellByCellWriter) {
  PDistanceMatrix m = Triangle(kValues);
  // Releases the matrix on every way out of the test, including an early return from a failed
  // assertion.
  struct TFree {
    PDistanceMatrix& M;
    ~TFree() { FreeDistMatrix(M, static_cast<int>(kValues.size())); }
  } guard{m};
  // By position these are lower6, lower6neg, pairs3 and full. Only the value matrix and the names
  // are passed on, and the prefix plain_ keeps these references apart from those of the results
  // matrix.
  for (const TCase& c : {kCases[0], kCases[1], kCases[5], kCases[7]}) {
    SCOPED_TRACE(c.name);
    TDistExportOptions o = Options(c, defCsv, fs::path());
    const auto lines = FormatDistanceExport(o, m, &kNames);
    CompareOrRecord(Joined(*lines), GoldenDir() / (std::string("plain_") + c.name + ".csv"), c.name);
  }
}

}  // namespace kest
