/*
 * Compares exported distance matrices with the exact lines expected, blanks included.
 * BuildDistData makes a small set, the options choose format, triangle, precision and layout, and
 * ExportDistances returns the text as a list of lines; a workbook goes to a file instead and
 * leaves the list empty. Names that the text matrix formats cannot hold are changed and reported
 * through RecordingUI, whose log is shared, so a test clears it before counting messages. One test
 * passes the written lines on to TLexDist to show that the reader accepts them.
 */
#include "data/DistExportOptions.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "DistDataBuilder.h"
#include "core/KestErrors.h"
#include "data/D_InputDistData.h"
#include "formats/LexDist.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

using test::BuildDistData;

std::vector<std::string> Lines(const TStringList& list) {
  return list.ToVector();
}

// Sets only the format and the number of decimals. The rest keeps its default, such as the lower
// left triangle, until a test changes it.
TDistExportOptions TextOptions() {
  TDistExportOptions o;
  o.ExportFormat = defText;
  o.Precision = 4;
  return o;
}

TEST(DistExportTest, TwoTaxaLowerLeftText) {
  auto d = BuildDistData({{"A"}, {"B"}}, {{0, 0.25}, {0.25, 0}});
  TDistExportOptions o = TextOptions();
  o.ShowNegative = false;
  // A cell is a blank and 6 characters: 4 decimals, the point and 1 digit before it. A lower left
  // row ends after its blank diagonal cell, so row 1 is the label, a blank, 7 blanks for that cell
  // and a closing blank.
  const std::vector<std::string> expected = {
      "", "[1] #A", "[2] #B", "", "[        1      2 ]", "[1]         ", "[2]  0.2500        ", ""};
  EXPECT_EQ(Lines(*d->ExportDistances(o)), expected);
}

TEST(DistExportTest, MissingNegativeAndUpperRight) {
  auto d = BuildDistData({{"A"}, {"B"}, {"C"}}, {{0, -1, 0.5}, {-1, 0, 12.5}, {0.5, 12.5, 0}});
  // -1 is stored as missing; give one real negative value.
  d->OtuInfos->GetInfo(2)->Distances()[0] = -0.5;
  // The mirror cell gets the same value, so the square stays symmetric whichever triangle is
  // written.
  d->OtuInfos->GetInfo(0)->Distances()[2] = -0.5;
  TDistExportOptions o = TextOptions();
  o.Precision = 2;
  o.ShowNegative = true;  // room for a sign: width 2 + (2 + 1) + 1 = 6
  // Numbers stand at the right of their cell, but the ? for a missing value stands at the left,
  // just after the separating blank.
  const std::vector<std::string> lower = {"",
                                          "[1] #A",
                                          "[2] #B",
                                          "[3] #C",
                                          "",
                                          "[        1      2      3 ]",
                                          "[1]         ",
                                          "[2]  ?             ",
                                          "[3]   -0.50  12.50        ",
                                          ""};
  EXPECT_EQ(Lines(*d->ExportDistances(o)), lower);

  o.IsLowerLeft = false;
  o.ShowNegative = false;  // now the negative value is missing too: width 2 + 2 + 1 = 5
  // Cells on and left of the diagonal are written as blanks so that the columns still line up with
  // the heading. Row 3 has no value at all but keeps its line.
  const std::vector<std::string> upper = {"",
                                          "[1] #A",
                                          "[2] #B",
                                          "[3] #C",
                                          "",
                                          "[       1     2     3 ]",
                                          "[1]        ?     ?     ",
                                          "[2]              12.50 ",
                                          "[3]                    ",
                                          ""};
  EXPECT_EQ(Lines(*d->ExportDistances(o)), upper);
}

TEST(DistExportTest, ColumnBlocksSkipRowsOutsideTheTriangle) {
  auto d = BuildDistData({{"A"}, {"B"}, {"C"}}, {{0, 0.1, 0.2}, {0.1, 0, 0.3}, {0.2, 0.3, 0}});
  TDistExportOptions o = TextOptions();
  o.Precision = 1;
  o.ShowNegative = false;
  o.ColumnsPerBlock = 2;
  // With 2 columns per block the third column gets a block of its own. Rows 1 and 2 have no cell
  // there in the lower left triangle and are left out, so only row 3 follows, with its blank
  // diagonal.
  const std::vector<std::string> expected = {
      "",          "[1] #A",        "[2] #B",        "[3] #C", "",          "[     1   2 ]",
      "[1]      ", "[2]  0.1     ", "[3]  0.2 0.3 ", "",       "[     3 ]", "[3]      ",
      ""};
  EXPECT_EQ(Lines(*d->ExportDistances(o)), expected);
}

TEST(DistExportTest, NativeHeadAndSingleTaxonAndMetadataNames) {
  // B is not in use, so NTaxa is 1 and the output ends after the names, with no matrix.
  auto d = BuildDistData({{"A b"}, {"B", "", false}}, {{0, 1}, {1, 0}});
  // The city is added to the written name in braces, and blanks in the name and in the city become
  // underscores.
  d->OtuInfos->GetInfo(0)->GeoInfo->City = "New York";
  TDistExportOptions o = TextOptions();
  o.ExportFormat = defKest;
  o.Title = "T";
  const std::vector<std::string> expected = {"#kest",
                                             "!Title: T;",
                                             "!Format DataType=Distance DataFormat=LowerLeft NTaxa=1;",
                                             "",
                                             "[1] #A_b_{city=New_York}",
                                             ""};
  test::RecordingUI().Clear();
  EXPECT_EQ(Lines(*d->ExportDistances(o)), expected);
  // Said once, naming the name.
  ASSERT_EQ(test::RecordingUI().Log().size(), 1u);
  EXPECT_EQ(test::RecordingUI().Log()[0].Kind, "warning");
  EXPECT_EQ(test::RecordingUI().Log()[0].Text,
            "A name in a distance matrix file holds no blank and no blank at its ends, so these names are "
            "written otherwise:\n\"A b_{city=New York}\" is written as \"A_b_{city=New_York}\"");
}

// Both text formats name every name they change in one warning, and none when nothing changes.
TEST(DistExportTest, TextMatrixNamesWithBlanksAreNamedInOneWarning) {
  auto d = BuildDistData({{"dup name"}, {"dup_name"}, {"Plain"}}, {{0, 1, 2}, {1, 0, 3}, {2, 3, 0}});
  for (const uint8_t format : {defText, defKest}) {
    TDistExportOptions o = TextOptions();
    o.ExportFormat = format;
    test::RecordingUI().Clear();
    const auto lines = Lines(*d->ExportDistances(o));
    // The reader refuses a repeated name, so the names made alike are told apart.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "[1] #dup_name"), lines.end());
    // The second name had no blank, yet it is the one that gets a number, because the first taxon
    // has already taken dup_name.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "[2] #dup_name(2)"), lines.end());
    const auto log = test::RecordingUI().Log();
    ASSERT_EQ(log.size(), 1u) << int(format);
    EXPECT_NE(log[0].Text.find("\n\"dup name\" is written as \"dup_name\""), std::string::npos);
    EXPECT_NE(log[0].Text.find("\n\"dup_name\" is written as \"dup_name(2)\""), std::string::npos);
    EXPECT_EQ(log[0].Text.find("Plain"), std::string::npos);
  }
  auto plain = BuildDistData({{"A"}, {"B"}}, {{0, 1}, {1, 0}});
  test::RecordingUI().Clear();
  plain->ExportDistances(TextOptions());
  EXPECT_TRUE(test::RecordingUI().Log().empty());
}

// The reader takes names that differ only in letter case for one name and refuses the file: the writer tells
// them apart, keeping their letters, and the file reads back whole.
TEST(DistExportTest, NamesAlikeButForCaseAreWrittenApartAndReadBack) {
  auto d = BuildDistData({{"Mus musculus"}, {"MUS_musculus"}, {"mus_musculus(2)"}},
                         {{0, 1, 2}, {1, 0, 3}, {2, 3, 0}});
  TDistExportOptions o = TextOptions();
  o.ExportFormat = defKest;
  test::RecordingUI().Clear();
  const auto lines = d->ExportDistances(o);
  const std::vector<std::string> all = Lines(*lines);
  // MUS_musculus clashes with the first name when case is ignored. With (2) added it would clash
  // with the third taxon's own name, so it gets (3). Names further down the list count too, not
  // only those already written.
  for (const char* name : {"[1] #Mus_musculus", "[2] #MUS_musculus(3)", "[3] #mus_musculus(2)"})
    EXPECT_NE(std::find(all.begin(), all.end(), name), all.end()) << name;
  ASSERT_EQ(test::RecordingUI().Log().size(), 1u);
  EXPECT_NE(test::RecordingUI().Log()[0].Text.find("\n\"MUS_musculus\" is written as \"MUS_musculus(3)\""),
            std::string::npos);
  TLexDist r;
  // Feeds the list itself, with no file in between. The header is read before the matrix, and
  // names and distances are asked for after Read.
  r.OpenLines(*lines);
  r.ReadHeader();
  ASSERT_TRUE(r.Read());
  ASSERT_EQ(r.NoOfTaxa, 3);
  // The reader turns underscores into blanks, so a name need not come back letter for letter.
  EXPECT_EQ(r.TaxonNames()[1], "MUS musculus(3)");
  EXPECT_DOUBLE_EQ(r.GetDistance(2, 1), 3);
}

TEST(DistExportTest, PairsAsTextAndCsv) {
  auto d = BuildDistData({{"A"}, {"Bee"}, {"C"}}, {{0, 0.25, -1}, {0.25, 0, 1.5}, {-1, 1.5, 0}});
  TDistExportOptions o = TextOptions();
  o.AsColumn = true;
  o.Title = "Pairs";
  // Names are padded to the longest, Bee, plus one blank: 4 characters. The headings are longer
  // than that and stand with no blank between them. Pairs run 1-2, 1-3, 2-3.
  const std::vector<std::string> text = {"Title: Pairs",   "",          "Species 1Species 2Distance",
                                         "A   Bee 0.2500", "A   C   ?", "Bee C   1.5000"};
  EXPECT_EQ(Lines(*d->ExportDistances(o)), text);

  o.ExportFormat = defCsv;
  // CSV leaves out the title and writes a missing value as n/c, not ?.
  const std::vector<std::string> csv = {"Species 1,Species 2,Dist", "A,Bee,0.2500", "A,C,n/c",
                                        "Bee,C,1.5000"};
  EXPECT_EQ(Lines(*d->ExportDistances(o)), csv);
}

// A cell holds any text: "dup name" and "dup_name" stay two names, a comma is quoted.
TEST(DistExportTest, MatrixAsCsvAndWorkbook) {
  auto d = BuildDistData({{"dup name"}, {"dup_name"}, {"Mus (Cuvier, 1800)"}},
                         {{0, 0.25, 0.5}, {0.25, 0, 0.75}, {0.5, 0.75, 0}});
  TDistExportOptions o = TextOptions();
  o.ExportFormat = defCsv;
  // Each row has its name and n - 1 = 2 cells. The last taxon gets no column, since no row comes
  // below it in the lower left triangle, and empty cells keep the number of commas equal.
  const std::vector<std::string> csv = {"dup name,,", "dup_name,0.2500,",
                                        "\"Mus (Cuvier, 1800)\",0.5000,0.7500"};
  EXPECT_EQ(Lines(*d->ExportDistances(o)), csv);

  const auto dir = test::MakeTempDir();
  o.ExportFormat = defXlsx;
  o.FileName = (dir / "d.xlsx").string();
  // The result is on disk, so no lines come back. Only the file's presence is checked, not its
  // content.
  EXPECT_TRUE(d->ExportDistances(o)->Count() == 0);
  EXPECT_TRUE(std::filesystem::exists(dir / "d.xlsx"));
}

TEST(DistExportTest, MissingInputsAreReported) {
  TDistExportOptions o = TextOptions();
  std::vector<std::string> names = {"A"};
  test::RecordingUI().Clear();
  EXPECT_THROW(FormatDistanceExport(o, nullptr, &names), EKestError);
  EXPECT_EQ(test::RecordingUI().Log().back().Text, "No Distance Data Given, unable to export");
  // A matrix for one taxon gets past the check for distances, so that the missing names are what
  // is refused.
  TDistMatrixGuard m(1, false);
  EXPECT_THROW(FormatDistanceExport(o, m.Get(), nullptr), EKestError);
  // The log is not cleared between the two calls, so back() is needed to get the newer message.
  EXPECT_EQ(test::RecordingUI().Log().back().Text, "Names not provided, unable to export");
}

}  // namespace
}  // namespace kest
