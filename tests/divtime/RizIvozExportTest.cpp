// Node-time tables, Newick and NEXUS texts, and the spreadsheets of the export builders, read back by
// openpyxl and DendroPy.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "RizIvozSupport.h"
#include "core/ExcelWrite.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "divtime/RizIvozComputer.h"
#include "divtime/RizIvozExport.h"
#include "results/WorkbookReadback.h"

namespace kest {
namespace {

using nlohmann::json;

// Runs a computer over a small fixed tree and compares much of what it writes with the answers of
// its own getters, so those expected numbers are not typed in. SetUp does the relative
// computation; tests that need absolute times call Calibrate before they generate output. Text
// tables are split by Cells and checked by position, while workbooks and the NEXUS text are saved,
// read by an outside reader and come back as JSON. Tables and sheets list the nodes in index order
// below one header row, so node i sits in row 1 + i.
constexpr const char* kTree = "((((A:0.2,B:0.3):0.1,C:0.35):0.2,(D:0.4,E:0.1):0.3):0.1,OUT:0.9);";

class RizIvozOutput : public ::testing::Test {
 protected:
  // The tree has 6 leaves, indices 0 to 5, and 5 internal nodes, indices 6 to 10. The literal 6 in
  // the tests below is this leaf count.
  void SetUp() override {
    t = test::ReadRizTree(kTree);
    // Coverage is indexed by internal node alone, 0 to 4 here, and is set before rc is given the
    // tree. The 0.875 comes back in the output as 87.50%.
    for (int i = 0; i < t.Names.Count() - 1; ++i) t.Tree->SetDataCoverage(i, 0.875);
    // A failure here ends SetUp before Root is read, and gtest then skips the test body.
    ASSERT_TRUE(rc.ComputeRizIvozBLens(*t.Tree, 20));
    in = rc.Root->des1->index;
    inner = rc.Root->des1->des1->index;
  }
  // Constraints on the ingroup root [50, 60] and a minimum of 10 below it.
  void Calibrate() {
    // Both arrays are indexed by node index over all nodes, and 0 means no bound. mx[inner] stays
    // 0, which the calibrated table shows as a dash.
    mn.assign(rc.Nodes.size(), 0.0);
    mx.assign(rc.Nodes.size(), 0.0);
    mn[in] = 50;
    mx[in] = 60;
    mn[inner] = 10;
    ASSERT_TRUE(rc.AnchorTimes(mn, mx));
  }
  // Declared before rc and so destroyed after it; rc is handed *t.Tree in SetUp.
  test::TRizTree t;
  TRizIvozComputer rc;
  int32_t in = 0, inner = 0;
  TDivTimesArray mn, mx;
};

// Splits at tabs and keeps the padding, so callers trim where the width does not matter. The
// result has one cell more than the row has tabs: "A \t1\t" gives "A ", "1" and an empty cell, and
// an empty row gives one empty cell.
std::vector<std::string> Cells(const std::string& row) {
  std::vector<std::string> cells;
  size_t from = 0;
  for (size_t at; (at = row.find('\t', from)) != std::string::npos; from = at + 1)
    cells.push_back(row.substr(from, at - from));
  cells.push_back(row.substr(from));
  return cells;
}

TEST_F(RizIvozOutput, LabelWidths) {
  // Pairs of longest name and expected column width. They fit the length plus 7, cut off at 100: 8
  // gives 15, 20 gives 27, and 120 would give 127 but stops at 100.
  const std::pair<size_t, int> cases[] = {{120, 100}, {8, 15}, {20, 27}};
  for (auto [length, width] : cases) {
    TStringList names = t.Names;
    names[0] = std::string(length, 'x');
    TStringList lines;
    rc.GenerateRelativeNodeTimesTable(lines, names, nullptr);
    EXPECT_EQ(Cells(lines[0])[0].size(), static_cast<size_t>(width)) << length;
  }
  // The tip-dated table widens for a long internal label, without limit.
  TStringList labels{std::string(130, 'L')};
  TStringList lines;
  // No sample times are passed. The 130 characters of the label come back as a width of exactly
  // 130, past the limit of 100 seen above.
  rc.GenerateNodeTimesTable(lines, t.Names, &labels, {});
  EXPECT_EQ(Cells(lines[0])[0].size(), 130u);
}

TEST_F(RizIvozOutput, RelativeTableRowsAndCoverage) {
  TStringList lines;
  rc.GenerateRelativeNodeTimesTable(lines, t.Names, nullptr);
  // One header, 11 node rows and two closing lines, the first of which is empty.
  ASSERT_EQ(lines.Count(), 1 + 11 + 2);
  const auto header = Cells(lines[0]);
  EXPECT_EQ(Trim(header[1]), "NodeId");
  EXPECT_EQ(Trim(header[7]), "Rate");
  EXPECT_EQ(header[8], "Data Coverage");
  const auto row = Cells(lines[1 + 6 + in - 6]);
  EXPECT_EQ(std::stoi(row[1]), in + 1);
  // The table prints six decimals, so the exact height is rounded the same way before the
  // comparison. stod skips the leading padding.
  EXPECT_DOUBLE_EQ(std::stod(row[4]), std::round(rc.GetNodeHeight(in) * 1e6) / 1e6);
  EXPECT_EQ(row[8], "        87.50%");  // the width is the number's
  EXPECT_EQ(lines[lines.Count() - 2], "");
  EXPECT_EQ(Cells(lines[1 + t.Names.IndexOf("OUT")])[0].find("OUT [*]"), 0u);
  // Without coverage: no trailing tab on the header and internal rows, leaf rows keep theirs.
  rc.NoDataCoverage = true;
  // The flag is read when a table is generated, so the same computer gives both layouts without a
  // new computation.
  rc.GenerateRelativeNodeTimesTable(lines, t.Names, nullptr);
  EXPECT_NE(lines[0].back(), '\t');
  EXPECT_EQ(lines[1].back(), '\t');
  EXPECT_NE(lines[7].back(), '\t');
  EXPECT_EQ(lines[0].find("Data Coverage"), std::string::npos);
}

TEST_F(RizIvozOutput, CalibratedTableShowsConstraintsOnlyWhereSet) {
  Calibrate();
  TStringList lines;
  // Takes the bounds that the computer kept from AnchorTimes; they must still read 50, 60 and 10
  // as they were entered.
  rc.GenerateCalibratedNodeTimesTable(lines, t.Names, nullptr, rc.OrigMinTimes, rc.OrigMaxTimes);
  const auto root = Cells(lines[1 + 6 + in - 6]);
  EXPECT_EQ(Trim(root[12]), "50.000000");
  EXPECT_EQ(Trim(root[13]), "60.000000");
  EXPECT_DOUBLE_EQ(std::stod(root[7]), std::round(rc.GetDivTime(in) * 1e6) / 1e6);
  // This node has a minimum but no maximum, so cells 10 and 12 are filled while 11 and 13 hold a
  // dash.
  const auto below = Cells(lines[1 + 6 + inner - 6]);
  EXPECT_EQ(Trim(below[12]), "10.000000");
  EXPECT_EQ(Trim(below[13]), "-");
  EXPECT_EQ(Trim(below[11]), "-");
  EXPECT_NE(Trim(below[10]), "-");
}

TEST_F(RizIvozOutput, NewickHoldsTheIngroupOnly) {
  rc.NodeLabels = TStringList();
  // Labels are indexed by internal node, hence in - 6. A "-" stands for no label and must not turn
  // up quoted in the text.
  for (int i = 0; i < 5; ++i) rc.NodeLabels.Add(i == in - 6 ? "abc" : "-");
  for (bool times : {false, true}) {
    std::string text;
    rc.GenerateNewick(t.Names, times, text);
    EXPECT_EQ(text.back(), ';');
    EXPECT_EQ(text.find("OUT"), std::string::npos);
    EXPECT_EQ(text.find("'-'"), std::string::npos);
    // The ingroup root is the outermost clade, so its label follows the last closing parenthesis
    // directly, with no branch length after it.
    EXPECT_NE(text.find(")'abc';"), std::string::npos) << text;
    // The tree text reads back with the same clades.
    auto back = test::ReadRizTree(text, {});
    EXPECT_EQ(back.Names.Count(), 5);
  }
}

// Maps (row, column), both counted from 0, to the cell object of one sheet. A sheet name that is
// not in the book gives an empty map, which the Caption check relies on.
std::map<std::pair<int, int>, json> SheetCells(const json& book, const std::string& sheet) {
  std::map<std::pair<int, int>, json> cells;
  for (const auto& s : book)
    if (s["name"] == sheet)
      for (const auto& c : s["cells"]) cells[{c["r"].get<int>(), c["c"].get<int>()}] = c;
  return cells;
}

// Walks row 0 up to the first missing cell, so a gap in the header shortens the result and makes
// the comparison fail.
std::vector<std::string> HeaderRow(const std::map<std::pair<int, int>, json>& cells) {
  std::vector<std::string> header;
  for (int c = 0; cells.count({0, c}); ++c) {
    header.push_back(cells.at({0, c})["v"].get<std::string>());
    EXPECT_TRUE(cells.at({0, c})["bold"].get<bool>());
  }
  return header;
}

TEST_F(RizIvozOutput, BuilderRefusals) {
  TRizIvozExportBuilder fresh;
  try {
    fresh.GenerateSpreadsheet();
    // Reached when nothing was thrown. The message is then matched character for character, its
    // spelling included.
    FAIL();
  } catch (const EKestError& e) {
    EXPECT_STREQ(e.what(), "TRizivozExport.Intialize must be called before generating a spreadsheet");
  }
  // This computer has generated no table, so it has no builder to hand over.
  TRizIvozComputer empty;
  try {
    empty.TakeExportBuilder();
    FAIL();
  } catch (const EKestError& e) {
    EXPECT_STREQ(e.what(), "Spreadsheet export has not yet been initialized");
  }
  fresh.InitRelative(&rc, true, t.Names, nullptr);
  // Set after a valid initialisation, so the refusal is due to the unknown type and not to a
  // missing Init call.
  fresh.SetExportType(7);
  EXPECT_THROW(fresh.GenerateSpreadsheet(), EKestError);
}

// Every kind saved as xlsx and read back by openpyxl in one start of the reader.
TEST_F(RizIvozOutput, ExportKindsReadBackWithTheirColumns) {
  Calibrate();
  const TStringList caption{"Calibrated times", ""};
  struct TKind {
    const char* name;
    // Run later, in the save loop. The lambdas capture by reference, so each sees the state of rc
    // at that moment.
    std::function<std::unique_ptr<TExcelWrite>()> make;
    std::vector<std::string> header;
    // Counted from 0 within header: DivTime is column 8 with one Rate column, and 11 where branch
    // lengths and rates are split over both descendants.
    int divTimeColumn;  // -1: none
  };
  const std::vector<std::string> elapsedHeader = {"NodeLabel",
                                                  "NodeId",
                                                  "Outgroup",
                                                  "Des1",
                                                  "Des2",
                                                  "RizIvoz",
                                                  "StdErr(RizIvoz)",
                                                  "Des1 BLen",
                                                  "Des2 BLen",
                                                  "Des1 Rate",
                                                  "Des2 Rate",
                                                  "DivTime",
                                                  "CI_Lower",
                                                  "CI_Upper",
                                                  "CI_Lower_No_Constraint",
                                                  "CI_Upper_No_Constraint",
                                                  "MinTime",
                                                  "MaxTime",
                                                  "Des1 Elapsed Time",
                                                  "Des2 Elapsed Time",
                                                  "Data Coverage"};
  const std::vector<TKind> kinds = {
      {"constraints",
       [&] { return rc.GenerateCalibratedTimesSpreadsheet(t.Names, nullptr, mn, mx, &caption); },
       {"NodeLabel", "NodeId", "Outgroup", "Des1", "Des2", "RizIvoz", "StdErr(RizIvoz)", "Rate", "DivTime",
        "CI_Lower", "CI_Upper", "CI_Lower_No_Constraint", "CI_Upper_No_Constraint", "MinTime", "MaxTime",
        "Data Coverage"},
       8},
      {"relative",
       [&] {
         TStringList lines;
         // The text is dropped; the call is needed because generating the table also prepares the
         // builder taken on the next line.
         rc.GenerateRelativeNodeTimesTable(lines, t.Names, nullptr);
         return rc.TakeExportBuilder()->GenerateSpreadsheet();
       },
       {"NodeLabel", "NodeId", "Outgroup", "Des1", "Des2", "RizIvoz", "StdErr(RizIvoz)", "Rate", "CI_Lower",
        "CI_Upper", "Data Coverage"},
       -1},
      {"divtimes",
       [&] { return rc.GenerateDivTimesSpreadsheet(t.Names, nullptr, nullptr); },
       {"NodeLabel", "NodeId", "Outgroup", "Des1", "Des2", "RizIvoz", "StdErr(RizIvoz)", "Rate", "DivTime",
        "CI_Lower", "CI_Upper", "Data Coverage"},
       8},
      {"elapsed", [&] { return rc.GenerateElapsedTimesSpreadsheet(t.Names, nullptr, nullptr); },
       elapsedHeader, 11},
  };
  const auto dir = test::MakeTempDir("riz");
  std::vector<std::string> files;
  for (const auto& k : kinds) {
    auto w = k.make();
    ASSERT_TRUE(w->SaveFile((dir / (std::string(k.name) + ".xlsx")).string(), oftXlsx)) << w->LastError();
    files.push_back(w->SavedFileName());
  }
  // Without coverage, no coverage column anywhere.
  rc.NoDataCoverage = true;
  // Made after the loop above, since the flag would remove the coverage column that the four kinds
  // are checked for.
  auto plain = rc.GenerateDivTimesSpreadsheet(t.Names, nullptr, nullptr);
  ASSERT_TRUE(plain->SaveFile((dir / "plain.xlsx").string(), oftXlsx));
  files.push_back(plain->SavedFileName());
  // Kind 2 on a tip-dated tree.
  auto dated = test::ReadRizTree("(((A:0.02,B:0.04):0.02,C:0.05):0.01,OUT:0.5);");
  // A second computer leaves the times in rc untouched for the comparisons below.
  TRizIvozComputer tip;
  // One sample time per leaf, in the order of the names; the 0 of OUT leaves its SampleTime cell
  // out.
  ASSERT_TRUE(tip.ComputeRizIvozTree(*dated.Tree, {2010.5, 2020.5, 2015.5, 0}, 20, &dated.Names));
  TStringList lines;
  tip.GenerateNodeTimesTable(lines, dated.Names, nullptr, tip.SampleTimes);
  auto sampled = tip.TakeExportBuilder()->GenerateSpreadsheet();
  ASSERT_TRUE(sampled->SaveFile((dir / "sampled.xlsx").string(), oftXlsx));
  files.push_back(sampled->SavedFileName());
  // Books come back in the order of files: 0 to 3 are the kinds, 4 is plain and 5 is sampled. The
  // fixed indices below depend on it.
  const json books = test::ReadBackMany("xlsx", files);
  ASSERT_EQ(books.size(), files.size());
  for (size_t i = 0; i < kinds.size(); ++i) {
    const TKind& k = kinds[i];
    SCOPED_TRACE(k.name);
    const auto cells = SheetCells(books[i], "Vaduzaze");
    EXPECT_EQ(HeaderRow(cells), k.header);
    const int last = static_cast<int>(k.header.size()) - 1;
    // Leaf row of A: name, id, "no"; it ends before the coverage column.
    const int a = t.Names.IndexOf("A");
    EXPECT_EQ(cells.at({1 + a, 0})["v"], "A");
    EXPECT_EQ(cells.at({1 + a, 1})["v"], a + 1);
    EXPECT_EQ(cells.at({1 + a, 2})["v"], "no");
    EXPECT_EQ(cells.count({1 + a, last}), 0u);
    const int out = t.Names.IndexOf("OUT");
    EXPECT_EQ(cells.at({1 + out, 2})["v"], "yes");
    // Ingroup root row.
    const int r = 1 + in;
    EXPECT_EQ(cells.at({r, 0})["v"], "-");
    EXPECT_EQ(cells.at({r, 3})["v"], rc.GetNode(in)->des1->index + 1);
    // Sheets hold the unrounded number, hence a much tighter tolerance than the six decimals of
    // the text tables allow.
    EXPECT_NEAR(cells.at({r, 5})["v"].get<double>(), rc.GetNodeHeight(in), 1e-12);
    if (k.divTimeColumn >= 0)
      EXPECT_NEAR(cells.at({r, k.divTimeColumn})["v"].get<double>(), rc.GetDivTime(in), 1e-9);
    EXPECT_EQ(cells.at({r, last})["v"], "87.50%");
    // The root row is marked: label "outgroup", blanks in the value columns, coverage kept.
    const int root = 1 + rc.Root->index;
    EXPECT_EQ(cells.at({root, 0})["v"], "outgroup");
    EXPECT_EQ(cells.at({root, 2})["v"], "yes");
    // A blank is an absent cell, not an empty string.
    EXPECT_EQ(cells.count({root, 5}), 0u);
    EXPECT_EQ(cells.at({root, last})["v"], "87.50%");
    // Only the constraints kind was given a caption, so the sheet must exist there and be missing
    // or empty elsewhere.
    EXPECT_EQ(SheetCells(books[i], "Caption").empty(), std::string(k.name) != "constraints");
  }
  // The elapsed times of the descendant branches and their lengths.
  const auto elapsed = SheetCells(books[3], "Vaduzaze");
  const TRizIvozTreeNode* q = rc.GetNode(in);
  // A leaf counts as time 0, so its branch spans the whole time of the parent; otherwise the
  // elapsed time is parent minus descendant.
  const double t1 = q->des1->IsLeaf() ? 0 : rc.GetDivTime(q->des1->index);
  EXPECT_NEAR(elapsed.at({1 + in, 18})["v"].get<double>(), rc.GetDivTime(in) - t1, 1e-9);
  EXPECT_NEAR(elapsed.at({1 + in, 7})["v"].get<double>(), q->des1->blen(), 1e-12);
  const auto plainCells = SheetCells(books[4], "Vaduzaze");
  EXPECT_EQ(HeaderRow(plainCells).back(), "CI_Upper");
  for (const auto& [at, c] : plainCells) EXPECT_NE(c["v"], "87.50%");
  const auto sampledCells = SheetCells(books[5], "Vaduzaze");
  EXPECT_EQ(HeaderRow(sampledCells),
            (std::vector<std::string>{"NodeLabel", "NodeId", "Outgroup", "Des1", "Des2", "RizIvoz",
                                      "StdErr(RizIvoz)", "Rate", "DivTime", "Elapsed (days)", "CI_Lower",
                                      "CI_Upper", "SampleTime", "Data Coverage"}));
  const int b = dated.Names.IndexOf("B");
  EXPECT_EQ(sampledCells.at({1 + b, 12})["v"], tip.GetDateText(2020.5));
  EXPECT_EQ(sampledCells.at({1 + b, 9})["v"], 0);
  EXPECT_EQ(sampledCells.count({1 + dated.Names.IndexOf("OUT"), 12}), 0u);
  const int32_t top = tip.Root->des1->index;
  // On a dated tree, DivTime holds the date as text, and the number of days stands in the next
  // column.
  EXPECT_EQ(sampledCells.at({1 + top, 8})["v"], tip.GetDateText(tip.GetDivTime(top)));
  EXPECT_EQ(sampledCells.at({1 + top, 9})["v"], tip.GetElapsedDays(top));
}

TEST_F(RizIvozOutput, NexusReadByDendroPyGivesTheNodeTimes) {
  Calibrate();
  auto lines = rc.GenerateNexusExport(t.Names, true, true, true);
  const auto dir = test::MakeTempDir("riznex");
  const auto file = dir / "time.nex";
  // The stream is a temporary, destroyed at the end of this statement, so the file is flushed and
  // closed before the reader starts.
  std::ofstream(file) << lines->Text();
  // Single quotes keep paths with spaces whole. Error output is merged into out, so it shows in
  // the failure message, but a successful run must print nothing besides the JSON.
  const std::string cmd = test::Python() + " '" + test::DataPath("divtime/read_nexus.py").string() + "' '" +
                          file.string() + "' 2>&1";
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_TRUE(p);
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  // Called after reading to the end of the output; a result other than 0 means that the script
  // failed, and out is then not parsed.
  ASSERT_EQ(pclose(p), 0) << out;
  const json nodes = json::parse(out);
  const auto clades = test::IngroupClades(rc, t.Names);
  ASSERT_EQ(nodes.size(), clades.size());
  for (const auto& node : nodes) {
    // at throws for a clade that the computer does not know. Together with the equal sizes above,
    // this ties the nodes read back to those of the ingroup.
    const int32_t k = clades.at(node["clade"].get<std::string>());
    EXPECT_NEAR(node["age"].get<double>(), rc.GetDivTime(k), 1e-6 * rc.GetDivTime(k)) << node;
    EXPECT_NEAR(node["divtime"].get<double>(), rc.GetDivTime(k), 1e-6 * rc.GetDivTime(k)) << node;
  }
}

}  // namespace
}  // namespace kest
