/*
 * Exercises the text and worksheet exports of ancestral states on small trees whose node numbers
 * and cluster texts can be worked out by hand. Caterpillar supplies the tree and each test passes
 * a lambda that plays the analysis, so probabilities, letters and failures are known for each node
 * and site. The resulting lines, cells and fills are then compared with literal text or with
 * strings built from the same widths. Node numbers in the tree and its texts start at one, while
 * several callbacks receive them counted from zero.
 */
#include "treeexplorer/AncStateExportTables.h"

#include <gtest/gtest.h>

#include <string>

namespace kest {
namespace {

// A caterpillar of n tips: node n + k joins node n + k - 1 (tips 1 and 2 for k = 1) and tip k + 1.
TAncExportTree Caterpillar(int n) {
  // Each vector is indexed by node number minus one, but the numbers stored in it start at one.
  // Four tips give node 5 = {1, 2}, node 6 = {5, 3} and node 7 = {6, 4}, so the root is the last
  // node.
  TAncExportTree t;
  t.NoOfOTUs = n;
  const int nodes = 2 * n - 1;
  t.Names.resize(nodes);
  t.ClusterTexts.resize(nodes);
  t.ClusterNumbers.resize(nodes);
  t.Children.resize(nodes);
  for (int i = 1; i <= n; ++i) t.Names[i - 1] = "taxon" + std::to_string(i);
  for (int k = 1; k <= n - 1; ++k) {
    const int v = n + k;
    const int d1 = k == 1 ? 1 : v - 1, d2 = k + 1;
    t.Children[v - 1] = {d1, d2};
    // An internal child has no name, so its number is used: node 6 of four tips reads "(5 .
    // taxon3)" in ClusterTexts and "(5 . 3)" in ClusterNumbers.
    const std::string a = d1 <= n ? t.Names[d1 - 1] : std::to_string(d1);
    t.ClusterTexts[v - 1] = "(" + a + " . " + t.Names[d2 - 1] + ")";
    t.ClusterNumbers[v - 1] = "(" + std::to_string(d1) + " . " + std::to_string(d2) + ")";
  }
  return t;
}

// An absent cell reads as an empty string, so this cannot tell it from a cell that displays
// nothing.
std::string Cell(const TExcelWrite& xls, int sheet, int row, int col) {
  const TCell* c = xls.Workbook().Sheet(sheet).Find(row, col);
  return c ? xls.Workbook().DisplayText(*c) : std::string();
}

// A cell holds only a style index, so the fill is looked up in the workbook. An absent cell gives
// clNoColor.
TColor FillOf(const TExcelWrite& xls, int sheet, int row, int col) {
  const TCell* c = xls.Workbook().Sheet(sheet).Find(row, col);
  return c ? xls.Workbook().Style(c->Style()).Fill : clNoColor;
}

TEST(AncStateExportTables, CurrentSiteCellsAreTwelveWide) {
  // The values straddle the edges 0.0001, 0.5 and 0.9, and an edge value belongs to the class
  // above it: blank, then parentheses, then square brackets, then no marks.
  const struct {
    double P;
    const char* Cell;
  } cases[] = {{0.00009, "            "}, {0.0001, " (0.0001)   "}, {0.4999, " (0.4999)   "},
               {0.5, " [0.5000]   "},     {0.8999, " [0.8999]   "}, {0.9, "  0.9000    "},
               {1.0, "  1.0000    "}};
  for (const auto& c : cases) {
    EXPECT_EQ(CurrentSiteCell(c.P), c.Cell) << c.P;
    EXPECT_EQ(CurrentSiteCell(c.P).size(), 12u);
  }
}

// Column widths follow the node count and the longest cluster text; named ancestors keep their states.
TEST(AncStateExportTables, CurrentSiteTextWidthsAndRows) {
  // With 1000 taxa the node numbers reach four digits and the longest text is "(1998 .
  // taxon1000)", 18 characters against 17 for four taxa.
  for (int taxa : {4, 1000}) {
    SCOPED_TRACE(taxa);
    TAncExportTree t = Caterpillar(taxa);
    // The name is set after the cluster texts are built, so the column keeps the width of the text
    // the name replaces: with four taxa "(taxon1 . taxon2)" still makes it 18 wide.
    t.Names[taxa] = "named";  // node taxa + 1
    TCurrentSiteTable table;
    table.Tree = &t;
    // Number and index differ, so the check inside Probs shows that the callback is given the
    // number.
    table.SiteNumber = 7;
    table.SiteIndex = 6;
    table.StateNames = {"A", "T", "C", "G"};
    table.Probs = [](int64_t, int64_t site, TAncStateRecArray& s) {
      EXPECT_EQ(site, 7);
      s = {{"A", 0.5}, {"T", 0.00009}, {"C", 0.4999}, {"G", 0.0001}};
      return true;
    };
    const TStringList lines = table.TextLines();
    EXPECT_EQ(lines[0], "Character State Probabilities for Inferred Ancestral Sequences at Site #7");
    size_t longest = 10;
    for (int v = taxa + 1; v <= 2 * taxa - 1; ++v) longest = std::max(longest, t.ClusterTexts[v - 1].size());
    const size_t w1 = 10, w2 = longest + 1;
    EXPECT_GE(w2, 11u);
    EXPECT_EQ(lines[2], std::string("Node ID   ") + std::string("Children") + std::string(w2 - 8, ' ') +
                            " A          " + " T          " + " C          " + " G          ");
    // One row per ancestor but the root.
    ASSERT_EQ(lines.Count(), 3 + (taxa - 2) + 4);
    // Three lines come before the rows and four after them. Four taxa have three ancestors, two
    // without the root, hence 3 + 2 + 4 = 9 lines.
    const std::string first = lines[3];
    EXPECT_EQ(first.substr(0, w1),
              std::to_string(taxa + 1) + std::string(w1 - std::to_string(taxa + 1).size(), ' '));
    EXPECT_EQ(first.substr(w1, 5), "named");
    EXPECT_EQ(first.substr(w1 + w2), " [0.5000]   " + std::string(12, ' ') + " (0.4999)   " + " (0.0001)   ");
    EXPECT_EQ(lines[lines.Count() - 2], "\tProbabilities < 0.9 are enclosed in square brackets \"[]\"");
  }
}

TEST(AncStateExportTables, ParsimonyCurrentSiteUsesTheShownTexts) {
  const TAncExportTree t = Caterpillar(4);
  TCurrentSiteTable table;
  table.Tree = &t;
  table.SiteNumber = 2;
  // With MPText set and no state names, one State column replaces the probability columns. The
  // callback takes the node number as printed, so 5 is the first ancestor.
  table.MPText = [](int32_t node) { return node == 5 ? std::string("AG") : std::string("C"); };
  const TStringList lines = table.TextLines();
  EXPECT_EQ(lines[0], "Character States for Inferred Ancestral Sequences at Site #2");
  // The children column is one wider than the longest cluster text.
  EXPECT_EQ(lines[2], "Node ID   Children           State");
  EXPECT_EQ(lines[3], "5         (taxon1 . taxon2)  AG");
  EXPECT_EQ(lines[4], "6         (5 . taxon3)       C");
  EXPECT_EQ(lines.Count(), 5 + 4);
}

// Blocks of 80 sites: 81 give sites 1-80 and then 81 alone; 80 give one block. Unknown nodes read "-".
TEST(AncStateExportTables, MostProbableSequencesComeInBlocksOf80) {
  const TAncExportTree t = Caterpillar(3);
  // Nodes arrive counted from zero and sites from one: node 3 here is the row printed as "4. (1 .
  // 2)".
  const TAncBestFunc best = [](int64_t node, int64_t site, double& p, std::string& s) {
    if (node == 3) {  // node 4: nothing known
      p = 0;
      s.clear();
      return;
    }
    // Sites 1, 2 and 3 get 0.7, 0.95 and 0.4, so the first three columns show each fill once.
    p = site % 3 == 0 ? 0.4 : site % 3 == 1 ? 0.7 : 0.95;
    s = site % 2 ? "A" : "G";
  };
  for (int sites : {80, 81}) {
    SCOPED_TRACE(sites);
    std::vector<int32_t> numbers;
    // Site numbers run 100 ahead of positions, so a heading of 101 proves that the list is used
    // and not the column position.
    for (int s = 1; s <= sites; ++s) numbers.push_back(100 + s);
    TExcelWrite text("Most Probable Seqs");
    BuildMostProbableSeqsTable(text, t, sites, numbers, best, true);
    const TStringList lines = MostProbableSeqsText(*text.GetCsvList(), 6 + 5);
    const int blocks = sites == 81 ? 2 : 1;
    // A block is the three tips, node 4 and an empty line; the root, node 5, gets no line.
    ASSERT_EQ(lines.Count(), blocks * 5);
    std::string seq1;
    for (int s = 1; s <= 80; ++s) seq1 += std::string(" ") + (s % 2 ? "A" : "G");
    EXPECT_EQ(lines[0], "1. taxon1: " + seq1);
    std::string dashes;
    for (int s = 1; s <= 80; ++s) dashes += " -";
    EXPECT_EQ(lines[3], "4. (1 . 2):" + dashes);
    EXPECT_EQ(lines[4], "");
    if (blocks == 2) EXPECT_EQ(lines[5], "1. taxon1:  A");

    TExcelWrite xls("Most Probable Seqs");
    BuildMostProbableSeqsTable(xls, t, sites, numbers, best, false);
    const TWorksheet& ws = xls.Workbook().Sheet(0);
    EXPECT_EQ(Cell(xls, 0, 1, 0), "Sites with Maximum Probability < 0.5 for any state are shown in red");
    EXPECT_EQ(Cell(xls, 0, 1, 1), "101");
    EXPECT_EQ(Cell(xls, 0, 1, 80), "180");
    EXPECT_EQ(FillOf(xls, 0, 2, 1), kAncMidFill) << "0.7 is yellow";
    EXPECT_EQ(FillOf(xls, 0, 2, 2), kAncWhite);
    EXPECT_EQ(FillOf(xls, 0, 2, 3), kAncLowFill) << "0.4 is red";
    EXPECT_EQ(Cell(xls, 0, 5, 1), "-");
    if (blocks == 2) {
      EXPECT_EQ(Cell(xls, 0, 7, 1), "181") << "the next block's sites stand over its letters";
      EXPECT_EQ(Cell(xls, 0, 8, 1), "A");
    }
    // One row stands above the blocks and each block takes six, so 80 sites give 7 rows and 81
    // give 13, with the second block's site numbers in row 7.
    EXPECT_EQ(ws.RowCount(), 1 + blocks * 6);
  }
}

TEST(AncStateExportTables, SelectedNodeWritesDashWhereNothingIsKnown) {
  TExcelWrite xls("Vertical");
  // Node 14 is asked for and the callback receives 13. Probability 0 with an empty state marks
  // site 2 as unknown, which leaves a dash in its row and in the joined sequence "C-C".
  BuildSelectedNodeWorkbook(xls, 14, 3, [](int64_t node, int64_t site, double& p, std::string& s) {
    EXPECT_EQ(node, 13);
    p = site == 2 ? 0 : 0.6;
    s = site == 2 ? "" : "C";
  });
  ASSERT_EQ(xls.SheetCount(), 2);
  EXPECT_EQ(Cell(xls, 0, 3, 1), "14");
  EXPECT_EQ(Cell(xls, 0, 4, 1), "C");
  EXPECT_EQ(FillOf(xls, 0, 4, 1), kAncMidFill);
  EXPECT_EQ(Cell(xls, 0, 5, 1), "-");
  EXPECT_EQ(Cell(xls, 1, 1, 1), "C-C");
}

TEST(AncStateExportTables, DetailedTextHasEverySiteUnderEveryNode) {
  const TAncExportTree t = Caterpillar(5);
  const TStringList lines = DetailedStatesText(t, 7, {3, 4, 5, 9, 10, 11, 12}, {"A", "T", "C", "G"},
                                               [](int64_t node, int64_t, TAncStateRecArray& s) {
                                                 // Counted from zero, 6 is the node printed as 7. Its
                                                 // sites must still be listed, with zeros, so that
                                                 // each block keeps its ten lines: three of heading
                                                 // and seven sites.
                                                 if (node == 6) return false;
                                                 s = {{"A", 0.125}, {"T", 0.875}, {"C", 0}, {"G", 0}};
                                                 return true;
                                               });
  ASSERT_EQ(lines.Count(), 3 * (3 + 7));
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(lines[k * 10], ">Node " + std::to_string(6 + k));
    EXPECT_EQ(lines[k * 10 + 2], "Site\tA\tT\tC\tG");
  }
  // 0.125 and 0.875 are exact in binary and therefore true ties, going to 0.12 and 0.88.
  EXPECT_EQ(lines[3], "3\t0.12\t0.88\t0.00\t0.00") << "rounded half to even";
  EXPECT_EQ(lines[19], "12\t0.00\t0.00\t0.00\t0.00") << "node 7 has no probabilities";
}

TEST(AncStateExportTables, CutoffPrompt) {
  const struct {
    const char* Text;
    bool Accepted;
    double Value;
  } cases[] = {{"1.5", false, 0}, {"abc", false, 0}, {"", false, 0},      {"-0.1", false, 0},
               {"0", true, 0},    {"1", true, 1},    {"0.25", true, 0.25}};
  for (const auto& c : cases) {
    // The start value lies outside the accepted range 0 to 1, so it shows that a rejected text
    // leaves the output variable untouched.
    double v = -1;
    EXPECT_EQ(ParseProbabilityCutoff(c.Text, v), c.Accepted) << c.Text;
    EXPECT_DOUBLE_EQ(v, c.Accepted ? c.Value : -1) << c.Text;
  }
}

TEST(AncStateExportTables, LivingSequenceLines) {
  TLivingSequenceTable t;
  t.Name = "t3";
  t.NoOfSites = 2;
  t.StateNames = {"A", "T"};
  t.Probs = [](int64_t site, std::vector<double>& v) {
    // A failed site keeps its line, with a right-aligned dash in each eight-wide column.
    if (site == 2) return false;
    v = {0.25, 0.75};
    return true;
  };
  const TStringList lines = t.TextLines();
  ASSERT_EQ(lines.Count(), 5);
  EXPECT_EQ(lines[0], "Predicted Living Sequence for t3");
  EXPECT_EQ(lines[1], "Site #   Probability");
  EXPECT_EQ(lines[2], "               A     T/U");
  EXPECT_EQ(lines[3], "       1  0.2500  0.7500");
  EXPECT_EQ(lines[4], "       2       -       -");
}

}  // namespace
}  // namespace kest
