// The lines of the tree information frame: what each cell shows, the tabs' lines, the clean-up of the
// general lines and the copied text.
#include <gtest/gtest.h>

#include "treeexplorer/TreeInfoRules.h"

namespace kest {
namespace {

TEST(TreeInfoRules, CellTexts) {
  const std::vector<std::string> lines{"Model=Tamura:::EQUALS:::Nei model",
                                       "P-value=p gte 0.05",
                                       "Analysis details",
                                       "TIP_NAME=Homo sapiens",
                                       " =x",
                                       "a:::EQUALS:::b=q lte 1"};
  struct Case {
    int col, row;
    const char* text;
  };
  const Case cases[] = {
      {0, 0, "Name"},
      {1, 0, "Value"},
      {5, 0, "Value"},
      {0, 1, "Model"},
      {1, 1, "Tamura-Nei model"},
      {1, 2, "p >= 0.05"},
      {0, 3, "Analysis details"},  // a heading: the whole line in the name column
      {1, 3, "\r\n"},
      {0, 4, "TIP_NAME"},  // drawn blank
      {1, 4, "Homo sapiens"},
      {0, 5, " =x"},  // blank name: a heading
      {0, 6, "a=b"},
      {1, 6, "q <= 1"},
      {0, 7, ""},  // past the lines
  };
  for (const Case& c : cases) EXPECT_EQ(InfoCellText(lines, c.col, c.row), c.text) << c.col << "," << c.row;
  EXPECT_TRUE(IsInfoHeading("Analysis details"));
  EXPECT_TRUE(IsInfoHeading("  =value"));
  EXPECT_FALSE(IsInfoHeading("TIP_NAME=x"));
}

TEST(TreeInfoRules, PairLinesAndTheirRows) {
  const std::vector<std::string> names{"a", "b", "c", "d", "e", "f"}, values{"1", "2", "3", "4", "5", "6"};
  EXPECT_TRUE(InfoPairLines(names, values, 0).empty());
  EXPECT_EQ(InfoPairLines(names, values, 3), (std::vector<std::string>{"a=1", "b=2", "c=3", "d=4"}));
  std::vector<std::string> taxa;
  for (int i = 1; i <= 12; ++i) taxa.push_back("t" + std::to_string(i));
  const std::vector<std::string> branch = BranchInfoLines(names, values, 5, taxa);
  ASSERT_EQ(branch.size(), 19u);  // six pairs, the heading and twelve taxa: 20 rows with the header
  EXPECT_EQ(branch[6], "12 taxa in clade:");
  EXPECT_EQ(branch[7], "TIP_NAME=t1");
  EXPECT_EQ(branch[18], "TIP_NAME=t12");
  EXPECT_EQ(InfoCellText(branch, 0, 8), "TIP_NAME");
  EXPECT_EQ(InfoCellText(branch, 1, 8), "t1");
  std::vector<std::string> many(1234, "x");
  EXPECT_EQ(BranchInfoLines({}, {}, 0, many).front(), "1,234 taxa in clade:");
  // Empty pairs at the end of states go; those before them stay.
  EXPECT_EQ(StateInfoLines({"s1", "", "s3", "", ""}, {"A", "", "C", "", ""}, 4),
            (std::vector<std::string>{"s1=A", "=", "s3=C"}));
  EXPECT_TRUE(StateInfoLines({"", ""}, {"", ""}, 1).empty());
}

TEST(TreeInfoRules, CleanGeneralInfo) {
  std::vector<std::string> lines{" A=1", "a=1", "B=2", "Data===", "  data  ", "C=3 "};
  CleanGeneralInfo(lines);
  EXPECT_EQ(lines, (std::vector<std::string>{"A=1", "B=2", "Data", "C=3"}));
}

TEST(TreeInfoRules, SelectedText) {
  const std::vector<std::string> lines{"Name 1=Value 1", "Heading", "x=  "};
  // Two full rows: tab-separated, the first ended by CR LF, the last without.
  EXPECT_EQ(InfoSelectedText(lines, 1, 0, 2, 1), "Name 1\tValue 1\r\nHeading");
  EXPECT_EQ(InfoSelectedText(lines, 1, 1, 1, 1), "Value 1");
  EXPECT_EQ(InfoSelectedText(lines, 3, 0, 3, 1), "x");
  EXPECT_EQ(InfoSelectedText(lines, -1, 0, 2, 1), "");
  EXPECT_EQ(InfoSelectedText(lines, 0, 0, 1, 1), "Name 1\tValue 1") << "the header row is not copied";
  EXPECT_EQ(LongestInfoName({"ab=1", "Heading without pair", "cd=2", "efg=3"}), "efg");
}

}  // namespace
}  // namespace kest
