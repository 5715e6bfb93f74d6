// The results matrix: display order, cell lookup, means and group averages (against R on ape's K80
// matrix of the distance fixture), invalid-pair batches and the text layouts of its exports.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "analysis/AnalysisInfo.h"
#include "core/EmbeddedResources.h"
#include "data/DistExportOptions.h"
#include "formats/LexDist.h"
#include "results/D_DisplayMatrix.h"
#include "results/DistMatrixCaption.h"
#include "support/FakeMainFormFacts.h"
#include "support/TestSupport.h"

namespace kest {

namespace {

// Short name for the invalid distance marker, which keeps the literal triangles below readable.
constexpr double X = InvalidDistValue;

// Lower triangle given row by row: rows[i] holds the i values of taxon i to the taxa before it.
PDistanceMatrix Triangle(const std::vector<std::vector<double>>& rows) {
  // Row i must hold at least i values, as the indexing is unchecked. Longer rows are fine: entries
  // from the diagonal on are ignored, which lets the fixture test pass full 12 x 12 rows. Row 0 is
  // not read and is normally empty.
  const int n = static_cast<int>(rows.size());
  PDistanceMatrix m = NewDistMatrix(n, false);
  for (int i = 1; i < n; ++i)
    for (int j = 0; j < i; ++j) m[i][j] = rows[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
  return m;
}

// Builds a ready pairwise matrix. The compute type and the number of taxa are set before the
// names, and Initialize comes last because row order, value range and the invalid-data flag follow
// from the data.
std::unique_ptr<TD_DisplayMatrix> Pairwise(const std::vector<std::string>& names,
                                           const std::vector<std::vector<double>>& values,
                                           const std::vector<std::vector<double>>* stdErr = nullptr,
                                           const std::vector<std::string>& groups = {}) {
  auto d = std::make_unique<TD_DisplayMatrix>();
  d->ComputeType = gdPairwise;
  d->SetNoOfTaxa(static_cast<int32_t>(names.size()));
  for (std::size_t i = 0; i < names.size(); ++i) {
    d->SetTaxonName(static_cast<int32_t>(i), names[i]);
    // For a pairwise matrix SetName stores the group of a taxon, not its own name. A groups list
    // shorter than names leaves the remaining taxa without one.
    if (i < groups.size()) d->SetName(static_cast<int32_t>(i), groups[i]);
  }
  // The triangles are handed over and not freed here, unlike the matrices that
  // ComputeGroupAverages returns, which the tests free themselves.
  d->SetDistMatrix(Triangle(values), stdErr ? Triangle(*stdErr) : nullptr);
  d->Initialize();
  return d;
}

std::vector<std::string> Lines(const TStringList& l) {
  std::vector<std::string> out;
  for (int i = 0; i < l.Count(); ++i) out.push_back(l[i]);
  return out;
}

// Text export in which negative values are not allowed. StdErrAvailable is set for matrices
// without standard errors too; whether they are printed is chosen by UseStdErr in the single test.
TDistExportOptions TextOptions(int precision = 2) {
  TDistExportOptions o;
  o.ExportFormat = defText;
  o.Precision = precision;
  o.ShowNegative = false;
  o.StdErrAvailable = true;
  return o;
}

// For taxa A, B and C this reads B-A 0.25, C-A invalid and C-B 1.5. The standard errors below have
// their gap at the same pair.
const std::vector<std::vector<double>> kValues = {{}, {0.25}, {X, 1.5}};
const std::vector<std::vector<double>> kStdErr = {{}, {0.05}, {X, 0.1}};

}  // namespace

TEST(DisplayMatrix, CellsFollowTheTriangleAndTheDisplayOrder) {
  auto d = Pairwise({"A", "B", "C"}, kValues, &kStdErr);
  bool invalid = false, se = false;
  struct Case {
    bool lowerLeft;
    int row, col;
    double value;
    bool invalid, se;
  };
  // GetValue counts rows and columns from 1. The half named by isDataLowerLeft gives distances and
  // the other half gives standard errors: with true, (2,1) is 0.25 and (1,2) is 0.05; with false,
  // (2,1) is 0.05. The diagonal returns the invalid marker but raises neither flag.
  for (const Case& c : std::vector<Case>{{true, 2, 1, 0.25, false, false},
                                         {true, 1, 2, 0.05, false, true},
                                         {true, 3, 1, X, true, false},
                                         {false, 2, 1, 0.05, false, true},
                                         {false, 2, 3, 1.5, false, false},
                                         {true, 2, 2, X, false, false}}) {
    d->isDataLowerLeft = c.lowerLeft;
    EXPECT_DOUBLE_EQ(d->GetValue(c.row, c.col, invalid, se), c.value) << c.row << "," << c.col;
    EXPECT_EQ(invalid, c.invalid);
    EXPECT_EQ(se, c.se);
  }
  d->isDataLowerLeft = true;
  d->MoveRow(3, 1);  // C, A, B
  EXPECT_EQ(d->GetRowName(0), "C");
  // Display row 3 is now B and column 1 is C, so the value comes from the stored pair C-B. The
  // lookup has to swap the indexes, because only the triangle with the larger index first is
  // filled.
  EXPECT_DOUBLE_EQ(d->GetValue(3, 1, invalid, se), 1.5);
  // Maps a taxon's input index to its display position: C has index 2 and stands at 0. An index
  // that is not in the order gives -1.
  EXPECT_EQ(d->RowOrderIndexOf(2), 0);
  EXPECT_EQ(d->RowOrderIndexOf(7), -1);
  // Initializing again drops the manual order and returns to input order.
  d->Initialize();
  EXPECT_EQ(d->RowOrder, (std::vector<int32_t>{0, 1, 2}));
  EXPECT_TRUE(d->HasInvalidData());
  EXPECT_FALSE(d->NoStdErr);
  // The invalid pair C-A takes no part in the range, which spans just 0.25 and 1.5.
  EXPECT_DOUBLE_EQ(d->MaxAbsValue, 1.5);
  EXPECT_DOUBLE_EQ(d->MinAbsValue, 0.25);

  // A substitution model is not a kind of matrix that can be displayed, so Initialize rejects it.
  // Naming a taxon is rejected as well, as no number of taxa has been set.
  TD_DisplayMatrix bad;
  bad.ComputeType = gdKimura2para;
  EXPECT_THROW(bad.Initialize(), EKestError);
  EXPECT_THROW(bad.SetTaxonName(0, "A"), EKestError);
}

TEST(DisplayMatrix, OverallMeanHasNoZeroByZero) {
  EXPECT_DOUBLE_EQ(Pairwise({"A", "B"}, {{}, {0.3}})->OverallMean(), 0.3);
  // The invalid pair counts neither in the sum nor in the divisor: 1.75 / 2 = 0.875, not 1.75 / 3.
  EXPECT_DOUBLE_EQ(Pairwise({"A", "B", "C"}, kValues)->OverallMean(), (0.25 + 1.5) / 2);
  // Zeros are real distances, so a matrix full of them has the mean 0 and not an invalid one.
  EXPECT_DOUBLE_EQ(Pairwise({"A", "B", "C"}, {{}, {0.0}, {0.0, 0.0}})->OverallMean(), 0.0);
  // With no valid pair there is nothing to divide by, and the result is the invalid marker.
  EXPECT_TRUE(IsInvalidDist(Pairwise({"A", "B"}, {{}, {X}})->OverallMean()));
}

TEST(DisplayMatrix, SortsKeepEveryTaxonOnce) {
  // Distances to A: B 0.4, C invalid, D 0.1.
  auto d = Pairwise({"a", "D", "c", "B"}, {{}, {0.1}, {X, 0.2}, {0.4, 0.3, 0.5}}, nullptr,
                    {"g2", "g1", "g2", "g1"});
  // Reads the display order afresh at each call, so it shows the effect of the sort just made.
  const auto names = [&] {
    std::vector<std::string> out;
    for (int k = 0; k < d->NoOfRows; ++k) out.push_back(d->GetRowName(k));
    return out;
  };
  // The invalid distance of c sorts ahead of everything, even the reference taxon a itself; then
  // come D with 0.1 and B with 0.4.
  d->SortRows(msByDistToFirst, names());
  EXPECT_EQ(names(), (std::vector<std::string>{"c", "a", "D", "B"}));
  // Names compare without regard to case; by character code B and D would come before a and c.
  d->SortRows(msByName, {});
  EXPECT_EQ(names(), (std::vector<std::string>{"a", "B", "c", "D"}));
  d->SortRows(msByGroup, {});
  EXPECT_EQ(d->GetGroupName(0), "g1");
  EXPECT_EQ(d->GetGroupName(1), "g1");
  EXPECT_EQ(d->GetGroupName(3), "g2");
  // Input order is still available after three sorts, so sorting changes the display order and not
  // the stored taxa.
  d->SortRows(msInputOrder, {});
  EXPECT_EQ(names(), (std::vector<std::string>{"a", "D", "c", "B"}));
}

// ape's K80 distances (pairwise deletion) of the 12-taxon fixture and the group means R made from them.
TEST(DisplayMatrix, GroupAveragesEqualTheFixture) {
  // Starts at zero and is filled by the index pairs of the file. Only entries with i > j reach the
  // matrix, since Triangle ignores the rest.
  std::vector<std::vector<double>> values(12, std::vector<double>(12, 0.0));
  std::ifstream in(test::DataPath("distance/dist_dna.txt"));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string model, gamma, deletion;
    int i = 0, j = 0;
    double v = 0;
    // Lines that do not parse into all six fields, such as a heading, are skipped.
    if (!(s >> model >> gamma >> deletion >> i >> j >> v)) continue;
    if (model == "K80" && gamma == "none" && deletion == "pairwise") values[i][j] = v;
  }
  std::vector<std::string> names, groups;
  for (int i = 0; i < 12; ++i) {
    names.push_back("T" + std::to_string(i));
    // Four taxa to a group: T0 to T3 are in G1, T4 to T7 in G2 and T8 to T11 in G3.
    groups.push_back("G" + std::to_string(i / 4 + 1));
  }
  auto d = Pairwise(names, values, nullptr, groups);
  std::map<std::string, double> r;
  std::ifstream gm(test::DataPath("distance/group_means.txt"));
  while (std::getline(gm, line)) {
    std::istringstream s(line);
    std::string stat;
    int a = 0, b = 0;
    double v = 0;
    // The key joins the statistic with both group numbers, so "net 1 0" becomes "net10". A number
    // that does not apply is -1 in the file, hence "overall-1-1" and "within0-1".
    if (s >> stat >> a >> b >> v) r[stat + std::to_string(a) + std::to_string(b)] = v;
  }
  EXPECT_NEAR(d->OverallMean(), r["overall-1-1"], 1e-12);
  // A sorted display numbers the groups differently but gives the same means.
  d->MoveRow(12, 1);
  std::vector<std::string> gps;
  std::vector<double> within;
  // Receives a matrix allocated by the call. It must be freed with the number of groups, and
  // before the same pointer is passed in again.
  PDistanceMatrix between = nullptr;
  d->ComputeGroupAverages(gdNetGroupMean, gps, within, between);
  // Groups are numbered by first appearance on display. Moving T11 to the top makes G3 the first,
  // followed by G1 from T0 and G2 from T4.
  ASSERT_EQ(gps, (std::vector<std::string>{"G3", "G1", "G2"}));
  // Turns a display group back into the zero-based number of the fixture: "G3" gives 2.
  const auto id = [&](int g) { return std::stoi(gps[g].substr(1)) - 1; };
  for (int g = 0; g < 3; ++g) EXPECT_NEAR(within[g], r["within" + std::to_string(id(g)) + "-1"], 1e-12);
  for (int a = 1; a < 3; ++a)
    for (int b = 0; b < a; ++b) {
      // The fixture names the larger group first, while the display order may have it second. For
      // a = 1, b = 0 the groups are G1 and G3, with ids 0 and 2, so the key is "net20".
      const std::string key = std::to_string(std::max(id(a), id(b))) + std::to_string(std::min(id(a), id(b)));
      EXPECT_NEAR(between[a][b], r["net" + key], 1e-12);
    }
  FreeDistMatrix(between, 3);
  gps.clear();
  d->ComputeGroupAverages(gdBetweenGroupMean, gps, within, between);
  // Positions 2 and 1 are G2 and G1, whose fixture numbers are 1 and 0.
  EXPECT_NEAR(between[2][1], r["between10"], 1e-12);
  // The vector still held the means of the first call, so this shows that a plain between-group
  // run empties it.
  EXPECT_TRUE(within.empty());
  FreeDistMatrix(between, 3);
}

TEST(DisplayMatrix, NetValueNeedsBothWithinMeansButAcceptsZero) {
  // Group x: within 0; group y: one taxon, no within pair; z without a group.
  auto d = Pairwise({"a", "b", "c", "d", "e"}, {{}, {0.0}, {0.4, 0.4}, {0.6, 0.6, 0.2}, {0.3, 0.3, 0.3, 0.3}},
                    nullptr, {"x", "x", "y", "w", ""});
  std::vector<std::string> gps;
  std::vector<double> within;
  PDistanceMatrix net = nullptr;
  d->ComputeGroupAverages(gdNetGroupMean, gps, within, net);
  // Taxon e has an empty group name and makes no group. The others come in order of appearance,
  // not by name, and the indexes of within and net follow this order.
  ASSERT_EQ(gps, (std::vector<std::string>{"x", "y", "w"}));
  // Both taxa of x are at distance 0, which is a valid mean and must not be taken for a missing
  // one.
  EXPECT_DOUBLE_EQ(within[0], 0.0);
  EXPECT_TRUE(IsInvalidDist(within[1]));
  // The mean between x and y exists (0.4), but a net value also subtracts the average of both
  // within means, and y with its single taxon has none.
  EXPECT_TRUE(IsInvalidDist(net[1][0]));
  EXPECT_TRUE(IsInvalidDist(net[2][1]));
  FreeDistMatrix(net, 3);
}

TEST(DisplayMatrix, InvalidPairsComeInBatchesEndingAfterTheRow) {
  const int n = 16;  // 120 pairs, all invalid
  std::vector<std::vector<double>> rows(n);
  // Row i gets i invalid values, so that every pair of the triangle is reported.
  for (int i = 0; i < n; ++i) rows[i].assign(static_cast<std::size_t>(i), X);
  std::vector<std::string> names;
  for (int i = 0; i < n; ++i) names.push_back("t" + std::to_string(i + 1));
  auto d = Pairwise(names, rows);
  TStringList list;
  std::vector<int32_t> counts;
  bool more = false;
  // The index of the row to begin with, counted from 0; row 0 has no pairs. The call moves it on,
  // so the same variables go into the next call.
  int32_t start = 1;
  d->ListInvalidPairs(more, start, list, counts);
  // Rows 2..15 give 1+2+...+14 = 105 pairs: the batch passes 99 inside row 15 and ends with it.
  EXPECT_TRUE(more);
  EXPECT_EQ(list.Count(), 105);
  // Row 14 brings the total to 91, still below the limit, so the 14 pairs of row 15 are added
  // whole. The next row is number 16, which has index 15.
  EXPECT_EQ(start, 15);
  // The second batch appends to the same list: 105 + 15 = 120 pairs.
  d->ListInvalidPairs(more, start, list, counts);
  EXPECT_FALSE(more);
  EXPECT_EQ(list.Count(), 120);
  EXPECT_EQ(list[0], "2,1");
  EXPECT_EQ(list[119], "16,15");
  // Puts one line per taxon ahead of the pairs, which moves "2,1" from index 0 to 16. The counts
  // add up over both batches: t1 has 14 pairs in the first and one in the second.
  d->AddInvalidCountsSummary(counts, list);
  EXPECT_EQ(list[0], "15 invalid distances for [1] t1");
  EXPECT_EQ(list[15], "15 invalid distances for [16] t16");
  EXPECT_EQ(list[16], "2,1");
}

TEST(DisplayMatrix, TextLayouts) {
  auto d = Pairwise({"A", "B x", "C"}, kValues, &kStdErr);
  d->Title = "T";
  // The style mark in square brackets must not reach the text export.
  d->SetDescription(TStringList{"Model: K2P[fsBold]", "plain"});
  struct Case {
    const char* name;
    bool lowerLeft, useStdErr, pairs;
    int placement;
    std::vector<std::string> body;
  };
  // Common to the matrix layouts. Description lines are indented by two spaces, and a space within
  // a taxon name becomes an underscore, as in "#B_x".
  const std::vector<std::string> head = {"Title: T", "Description", "  Model: K2P", "  plain", "",
                                         "[1] #A",   "[2] #B_x",    "[3] #C",       ""};
  // Placement 0 puts standard errors into the half opposite the values, and placement 1 puts them
  // beside each value. An invalid cell shows "?" padded to the full cell width, so the columns
  // stay aligned.
  const std::vector<Case> cases = {
      {"values lower-left",
       true,
       false,
       false,
       0,
       {"[      1    2    3 ]", "[1]       ", "[2]  0.25      ", "[3]  ?    1.50      ", ""}},
      {"values upper-right",
       false,
       false,
       false,
       0,
       {"[      1    2    3 ]", "[1]       0.25 ?    ", "[2]            1.50 ", "[3]                 ", ""}},
      {"opposite sides",
       true,
       true,
       false,
       0,
       {"[         1       2       3 ]", "[1]          [ 0.05 ][?     ]", "[2]    0.25          [ 0.10 ]",
        "[3]   ?        1.50          ", ""}},
      {"beside",
       true,
       true,
       false,
       1,
       {"[               1             2             3 ]", "[1]                ",
        "[2]   0.25 [ 0.05]               ", "[3]  ?     [?    ]  1.50 [ 0.10]               ", ""}},
  };
  for (const Case& c : cases) {
    TDistExportOptions o = TextOptions();
    // The matrix's own flag stays lower-left in each case, so the upper-right layout can only come
    // from the export option.
    d->isDataLowerLeft = true;
    o.IsLowerLeft = c.lowerLeft;
    o.UseStdErr = c.useStdErr;
    o.MatrixFormatIndex = c.placement;
    // As many columns as taxa, which keeps the matrix in a single block.
    o.ColumnsPerBlock = 3;
    std::vector<std::string> expected = head;
    expected.insert(expected.end(), c.body.begin(), c.body.end());
    EXPECT_EQ(Lines(*d->Export(o)), expected) << c.name;
  }
  TDistExportOptions o = TextOptions();
  // One line per pair, without the numbered name list or the closing empty line. Names keep their
  // spaces here, and an invalid distance reads "n/c".
  o.AsColumn = true;
  const std::vector<std::string> pairs = {
      "Title: T",     "Description",  "  Model: K2P", "  plain", "", "Species 1Species 2Distance",
      "A   B x 0.25", "A   C    n/c", "B x C   1.50"};
  EXPECT_EQ(Lines(*d->Export(o)), pairs);
}

TEST(DisplayMatrix, NegativesAndColumnsAndBlocks) {
  // A negative value that is not allowed reads "?" in a matrix, " n/c" in pairs and "n/c" in a column.
  auto d = Pairwise({"A", "B"}, {{}, {-0.5}});
  TDistExportOptions o = TextOptions();
  o.ColumnsPerBlock = 2;
  EXPECT_EQ(Lines(*d->Export(o)).back(), "");
  // Without a description the lines are the title (0), two names (1 and 2), an empty line (3), the
  // column heading (4) and the rows (5 and 6); the closing empty line is 7.
  EXPECT_EQ(Lines(*d->Export(o))[6], "[2]  ?         ");
  o.AsColumn = true;
  EXPECT_EQ(Lines(*d->Export(o)).back(), "A B  n/c");

  // A matrix of one value per group. SetName gives the name of the group itself here, and Values
  // is filled directly instead of through a distance matrix.
  TD_DisplayMatrix w;
  w.ComputeType = gdWithinGroupMean;
  w.SetNoOfGps(2);
  w.SetName(0, "G1");
  w.SetName(1, "G2");
  w.Values = {0.1, -0.2};
  w.ValueCaption = "d";
  w.Initialize();
  TDistExportOptions c = TextOptions();
  c.ValueColumnHeader = "d";
  EXPECT_EQ(Lines(*w.Export(c)), (std::vector<std::string>{"", "    d   ", "G1  0.10", "G2  n/c  "}));
  // Invalid stays invalid when negatives are allowed.
  w.Values = {0.1, X};
  // Allowing negatives makes the column one character wider, so the expected line ends in three
  // spaces instead of two.
  c.ShowNegative = true;
  EXPECT_EQ(Lines(*w.Export(c)).back(), "G2  n/c   ");
  // CSV without a file name: the lines come back and nothing is written where the program runs.
  w.Values = {0.1, 0.25};
  TDistExportOptions csv = c;
  csv.ExportFormat = defCsv;
  csv.FileName.clear();
  const auto here = std::filesystem::current_path();
  // An empty name plus the extension would give ".csv" in the current directory. Working in an
  // empty temporary one makes such a file show up for certain.
  std::filesystem::current_path(test::MakeTempDir("column_csv"));
  const std::vector<std::string> csvRows = Lines(*w.Export(csv));
  const bool wrote = std::filesystem::exists(".csv");
  // Restored before the checks, because a failing ASSERT leaves the test at once and later tests
  // would then run in the temporary directory.
  std::filesystem::current_path(here);
  EXPECT_FALSE(wrote);
  ASSERT_FALSE(csvRows.empty());
  EXPECT_NE(csvRows.back().find("G2"), std::string::npos) << ::testing::PrintToString(csvRows);
  EXPECT_NE(csvRows.back().find("0.25"), std::string::npos) << ::testing::PrintToString(csvRows);

  // 12 taxa: two-digit row numbers; blocks of 5 give 5, 5 and 2 columns; 0 gives one block.
  std::vector<std::vector<double>> rows(12);
  std::vector<std::string> names;
  for (int i = 0; i < 12; ++i) {
    rows[i].assign(static_cast<std::size_t>(i), 0.5);
    names.push_back("t" + std::to_string(i + 1));
  }
  auto big = Pairwise(names, rows);
  // Collects the column headings, one per block. They are the lines that begin with a bracket and
  // two spaces; rows and names begin with "[ 1]" or "[12]" and do not match.
  const auto heads = [&](int perBlock) {
    TDistExportOptions b = TextOptions(1);
    b.ColumnsPerBlock = perBlock;
    std::vector<std::string> out;
    for (const std::string& l : Lines(*big->Export(b)))
      if (l.rfind("[  ", 0) == 0) out.push_back(l);
    return out;
  };
  EXPECT_EQ(heads(5), (std::vector<std::string>{"[      1   2   3   4   5 ]", "[      6   7   8   9  10 ]",
                                                "[     11  12 ]"}));
  EXPECT_EQ(heads(0).size(), 1u);
  TDistExportOptions b = TextOptions(1);
  b.ColumnsPerBlock = 12;
  const auto lines = Lines(*big->Export(b));
  EXPECT_EQ(lines[1], "[ 1] #t1");
  EXPECT_EQ(lines[12], "[12] #t12");
  EXPECT_EQ(lines[26], "[12]  0.5 0.5 0.5 0.5 0.5 0.5 0.5 0.5 0.5 0.5 0.5     ");
}

TEST(DisplayMatrix, NativeFileReadsBack) {
  auto d = Pairwise({"A", "B", "C", "D"}, {{}, {0.25}, {0.125, 1.5}, {0.5, 0.75, 1.0}}, nullptr,
                    {"g1", "g1", "g2", ""});
  d->Title = "Four";
  // D goes to the top, so the file has to carry the display order and the groups in that order,
  // not the input order.
  d->MoveRow(4, 1);
  d->isDataLowerLeft = false;
  // Eight decimals print values such as 0.125 in full, which allows the exact comparison after
  // reading back.
  TDistExportOptions o = TextOptions(8);
  o.ExportFormat = defKest;
  o.IsLowerLeft = false;
  o.ColumnsPerBlock = 4;
  auto lines = d->Export(o);
  // The reader is driven in this order: lines, header, then data.
  TLexDist r;
  r.OpenLines(*lines);
  r.ReadHeader();
  ASSERT_TRUE(r.Read());
  ASSERT_EQ(r.NoOfTaxa, 4);
  const std::vector<std::string> order = {"D", "A", "B", "C"};
  const std::vector<std::string> gps = {"", "g1", "g1", "g2"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(r.TaxonNames()[i], order[i]);
    EXPECT_EQ(r.GetGroupName(i), gps[i]);
  }
  bool invalid = false, se = false;
  // The reader counts from 0 and takes the larger index first, while the matrix counts from 1 and
  // holds its distances in the upper right half. So pair (1,0), A and D, is compared with row 1,
  // column 2, which is 0.5.
  for (int i = 1; i < 4; ++i)
    for (int j = 0; j < i; ++j) EXPECT_DOUBLE_EQ(r.GetDistance(i, j), d->GetValue(j + 1, i + 1, invalid, se));
}

// A workbook that cannot be saved is reported and marks the export as failed, so its caller opens nothing.
TEST(DisplayMatrix, AFailedWriterIsReported) {
  for (uint8_t format : {defXlsx, defCsv}) {
    auto d = Pairwise({"A", "B", "C"}, kValues);
    TDistExportOptions o = TextOptions();
    o.ExportFormat = format;
    // The folder "missing" is not created, so the writer cannot open its file.
    o.FileName = (test::MakeTempDir() / "missing" / "m.out").string();
    test::RecordingUI().Clear();
    d->Export(o);
    EXPECT_TRUE(d->LastExportFailed) << int(format);
    EXPECT_FALSE(test::RecordingUI().Log().empty());
    o.FileName = (test::MakeTempDir() / "m.out").string();
    // The same matrix is exported again to a folder that exists, so the flag has to be reset by
    // each export and must not stay set from the failure.
    d->Export(o);
    EXPECT_FALSE(d->LastExportFailed);
  }
}

// The caption engine reads every "{" as a tag and a quote as the start of a string, so the templates keep
// their braces paired, their if-chains closed and their apostrophes as character references.
TEST(DisplayMatrix, CaptionTemplatesAreWellFormed) {
  for (const char* name :
       {"Distance_Matrix", "Homogeneity_Test", "Fishers_Exact_Test", "Codon_based_Z_test"}) {
    SCOPED_TRACE(name);
    EmbeddedResourceEntry e{};
    ASSERT_TRUE(FindEmbeddedResourceByPath(std::string("Private/Templates/") + name + ".htm", e));
    // The length is given explicitly, so the text does not depend on a terminating zero in the
    // embedded data.
    const std::string text(reinterpret_cast<const char*>(e.Data), e.Size);
    EXPECT_EQ(text.find('\''), std::string::npos);
    int depth = 0;
    for (std::size_t at = text.find('{'); at != std::string::npos; at = text.find('{', at + 1)) {
      const std::size_t end = text.find('}', at);
      ASSERT_NE(end, std::string::npos);
      // The next opening brace has to come after this closing one, so tags cannot be nested. After
      // the last tag find returns npos, the largest value, and the check still holds.
      ASSERT_LT(end, text.find('{', at + 1));
      const std::string tag = text.substr(at + 1, end - at - 1);
      if (tag.rfind("if ", 0) == 0) ++depth;
      if (tag == "endif") --depth;
      // An "endif" ahead of its "if" would take the depth below zero, which the final check for 0
      // alone could miss.
      ASSERT_GE(depth, 0) << tag;
      // The matrix publishes only these two.
      const std::size_t matrix = tag.find("TD_DisplayMatrix.");
      if (matrix != std::string::npos) {
        // The prefix "TD_DisplayMatrix." has 17 characters. The property runs to the next space,
        // or to the end of the tag if there is none: "if TD_DisplayMatrix.HasInvalidData = True"
        // gives "HasInvalidData".
        const std::string property = tag.substr(matrix + 17, tag.find(' ', matrix) - matrix - 17);
        EXPECT_TRUE(property == "isDataLowerLeft" || property == "HasInvalidData") << tag;
      }
      // Any tag that is not part of an if-chain must name one of the three classes that supply
      // caption values.
      if (tag.rfind("if ", 0) != 0 && tag != "endif" && tag != "else")
        EXPECT_TRUE(tag.rfind("TLegendGenerator.", 0) == 0 || tag.rfind("TAnalysisInfo.", 0) == 0 ||
                    tag.rfind("TD_DisplayMatrix.", 0) == 0)
            << tag;
    }
    EXPECT_EQ(depth, 0);
  }
}

// Every option that changes the numbers of a distance matrix is named in its caption.
TEST(DisplayMatrix, CaptionNamesEveryOptionThatChangedTheValues) {
  // Codes and Set describe the analysis; each Present text must occur in the caption and each
  // Absent text must not. Template comes last with a default, so that ordinary distance cases can
  // leave it out.
  struct TCase {
    const char* Name;
    std::vector<TDistType> Codes;
    std::function<void(TAnalysisInfo&)> Set;
    std::vector<std::string> Present;
    std::vector<std::string> Absent;
    const char* Template = "Distance_Matrix.htm";
  };
  // For cases where the type codes alone decide the wording.
  const auto none = [](TAnalysisInfo&) {};
  // The expected texts also fix the number formats: a gamma of 0.5 reads "0.50", 1000 replicates
  // read "1,000" and a bias of 2 stays "2". Bracketed numbers follow the order of citation, so the
  // bootstrap reference is [2] after the method's [1].
  const TCase cases[] = {
      {"K2P with gamma 0.5",
       {gdOneNuc, gdKimura2para, gdAll, gdPairwise, gdGamma},
       [](TAnalysisInfo& a) { a.MyDistPack->GammaParameter = 0.5; },
       {"The number of base substitutions per site between sequences", "Kimura 2-parameter method [1]",
        "modeled with a gamma distribution (shape parameter = 0.50)", "Kimura M. (1980)"},
       {"Standard errors"}},
      {"K2P, no gamma",
       {gdOneNuc, gdKimura2para, gdAll, gdPairwise},
       none,
       {"Kimura 2-parameter method [1]"},
       {"gamma"}},
      {"transitions only",
       {gdOneNuc, gdKimura2para, gdNucTsOnly, gdPairwise},
       none,
       {"The number of transitional substitutions per site between sequences"},
       {"number of base substitutions per site"}},
      {"heterogeneous pattern",
       {gdOneNuc, gdTamuraNei, gdAll, gdPairwise, gdHetero},
       none,
       {"Tamura-Nei", "composition bias among sequences were considered in evolutionary comparisons [2]"},
       {}},
      {"bootstrap standard errors",
       {gdOneNuc, gdKimura2para, gdAll, gdPairwise, gdBootstrapVar},
       [](TAnalysisInfo& a) { a.MyDistPack->BootReps = 500; },
       {"Standard errors were obtained by a bootstrap procedure (500 replicates) [2]."},
       {}},
      {"analytical standard errors",
       {gdOneNuc, gdKimura2para, gdAll, gdPairwise, gdAnalyticalVar},
       none,
       {"Standard errors were obtained analytically."},
       {"bootstrap"}},
      {"p-distance with pairwise deletion",
       {gdOneNuc, gdPropDist, gdAll, gdPairwise},
       [](TAnalysisInfo& a) { a.MySubsetOpt = dsoPairwiseDeletion; },
       {"The number of base differences per site between sequences", "p-distance method",
        "The pairwise deletion option was applied"},
       {}},
      {"assumed transition/transversion bias",
       {gdSynNonSyn, gdThreeNuc, gdLWL, gdSynOnly, gdPairwise, gdIna},
       [](TAnalysisInfo& a) { a.MyDistPack->InaRValue = 2; },
       {"(assumed transition/transversion bias = 2)"},
       {}},
      {"codons under a genetic code",
       {gdSynNonSyn, gdThreeNuc, gdNeiGojobori, gdJukesCantor, gdSynOnly, gdPairwise},
       [](TAnalysisInfo& a) { a.MyDistPack->GeneticCodeName = "Vertebrate Mitochondrial"; },
       {"The number of synonymous substitutions per synonymous site between sequences", "Nei-Gojobori",
        "[1, 2]", "whose codons were read with a Vertebrate Mitochondrial genetic code table"},
       {}},
      {"codon-based Z test with bootstrap variances",
       {gdSynNonSyn, gdThreeNuc, gdNeiGojobori, gdJukesCantor, gdDiffNonsynSyn, gdPairwise, gdZSelectionTest,
        gdBootstrapVar},
       [](TAnalysisInfo& a) { a.MyDistPack->BootReps = 1000; },
       {"Nei-Gojobori", "Standard errors were obtained by a bootstrap procedure (1,000 replicates)"},
       {},
       "Codon_based_Z_test.htm"},
      {"Fisher's exact test under a genetic code",
       {gdSynNonSyn, gdThreeNuc, gdNeiGojobori, gdPropDist, gdPairwise, gdExactTest},
       [](TAnalysisInfo& a) { a.MyDistPack->GeneticCodeName = "Yeast Mitochondrial"; },
       {"Nei-Gojobori", "whose codons were read with a Yeast Mitochondrial genetic code table"},
       {},
       "Fishers_Exact_Test.htm"},
      {"Monte Carlo test of homogeneity",
       {gdOneNuc, gdPairwise, gdDisparityIndexTest, gdMonteCarloTest},
       [](TAnalysisInfo& a) { a.MyDistPack->BootReps = 500; },
       {"The Monte Carlo test used 500 replicates."},
       {},
       "Homogeneity_Test.htm"},
  };
  test::TFakeMainFormFacts facts(test::fdCodingNucleotide);
  auto matrix = Pairwise({"A", "B", "C"}, {{}, {0.1}, {0.2, 0.3}});
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TAnalysisInfo info;
    info.InitialUsrOperation = dtdoPairwiseDist;
    info.NoOfSeqs = 3;
    info.NoOfSites = 900;
    // The pack has to exist before c.Set runs, as several setters write through MyDistPack. The
    // flags are then derived from the finished analysis.
    info.MyDistPack = std::make_unique<TDistPack>();
    for (TDistType t : c.Codes) info.MyDistPack->AddType(t);
    c.Set(info);
    auto caption =
        TemplateMatrixCaption(c.Template, "Data", &info, matrix.get(), DistanceMatrixCaptionFlags(info));
    // The sentence on how standard errors were obtained is still expected with this flag at
    // "False" when the codes name a variance method.
    caption->SetFlag("HasStdErr", "False");
    std::string text;
    // Lines are joined with a space, so a phrase wrapped over two lines is still found.
    for (const std::string& line : caption->PlainTextLines()) text += line + " ";
    for (const std::string& p : c.Present) EXPECT_NE(text.find(p), std::string::npos) << p << "\n" << text;
    for (const std::string& a : c.Absent) EXPECT_EQ(text.find(a), std::string::npos) << a << "\n" << text;
  }
}

}  // namespace kest
