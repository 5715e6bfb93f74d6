/*
 * Runs the Newick checks over a corpus file of tree texts, over inline trees and over a temporary
 * file, and tests adding a taxon at a new root. Dialogs go to a recording user interface that
 * these tests share: answers are queued before a call, and the log then tells which questions were
 * shown. A test that reads the log clears it first, since entries of an earlier test would
 * otherwise be counted.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/NewickChecks.h"
#include "support/TestSupport.h"

namespace kest {

namespace {
struct CorpusCase {
  bool Pass;
  std::string Text, Why;
};

// Each line holds four tab-separated columns: "pass" or another word for failure, one that is not
// kept, the tree text and the reason. A line that ends in a tab yields three columns, because
// getline reports no empty last field, so the reason must not be empty.
std::vector<CorpusCase> ReadCorpus() {
  std::ifstream in(test::DataPath("newick/corpus.tsv"));
  std::vector<CorpusCase> cases;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> cols;
    std::stringstream ss(line);
    std::string col;
    while (std::getline(ss, col, '\t')) cols.push_back(col);
    // ADD_FAILURE records the error without leaving the function, so the same test follows again
    // to skip the line before cols[3] is read.
    if (cols.size() != 4) ADD_FAILURE() << "bad corpus line: " << line;
    if (cols.size() != 4) continue;
    cases.push_back({cols[0] == "pass", cols[2], cols[3]});
  }
  return cases;
}
}  // namespace

TEST(NewickChecks, StructureCheckOnCorpus) {
  const auto cases = ReadCorpus();
  // A corpus file that cannot be opened gives an empty list, and the loop below would then pass
  // without checking a tree.
  ASSERT_GE(cases.size(), 20u);
  for (const auto& c : cases)
    EXPECT_EQ(NewickStructureCheck(c.Text), c.Pass) << c.Text << "  (" << c.Why << ")";
}

TEST(NewickChecks, SemicolonCheckOnTextAndFile) {
  test::RecordingUI().Clear();
  EXPECT_TRUE(CheckNewickSemicolon("(A, B);"));
  EXPECT_FALSE(CheckNewickSemicolon("(A);"));
  // Blanks and line breaks go before the check, also inside quoted labels.
  EXPECT_TRUE(CheckNewickSemicolon("( 'a b' ,\r\n C\t);"));
  const auto dir = test::MakeTempDir("newick");
  const auto file = dir / "tree.nwk";
  // The three kinds of line break stand between tokens, and one more follows the semicolon; the
  // inline tree below is the same one without them.
  test::WriteFileBytes(file, "((A:0.1,\nB:0.2)\r\n:0.3,\rC:0.4);\n");
  EXPECT_TRUE(CheckNewickSemicolon(file.string()));
  EXPECT_TRUE(CheckNewickSemicolon("((A:0.1,B:0.2):0.3,C:0.4);"));
  test::WriteFileBytes(file, "((A,B),\n(C));\n");
  EXPECT_FALSE(CheckNewickSemicolon(file.string()));
  EXPECT_TRUE(test::RecordingUI().Log().empty());
}

TEST(NewickChecks, MissingSemicolonIsReturnedByTheCheckAndAskedByItsRoad) {
  const std::string text =
      "While reading in your newick tree file we noticed it did not terminate with a semicolon as the newick "
      "standard requires.\nThis could indicate a corrupted file, would you like to continue?";
  auto& ui = test::RecordingUI();
  ui.Clear();
  bool passed = true;
  const std::optional<TReadQuestion> question = CheckNewickSemicolonWith("(A,B)", {}, passed);
  EXPECT_TRUE(ui.Log().empty());
  EXPECT_FALSE(passed);
  ASSERT_TRUE(question.has_value());
  EXPECT_EQ(question->Caption, "Semicolon Missing");
  EXPECT_EQ(question->Text, text);
  // The answer is looked up by the text of the question. With it given, no question comes back,
  // and for this otherwise sound tree the answer itself becomes the result.
  for (const bool yes : {true, false}) {
    EXPECT_FALSE(CheckNewickSemicolonWith("(A,B)", {{text, yes}}, passed).has_value());
    EXPECT_EQ(passed, yes);
  }
  EXPECT_TRUE(ui.Log().empty());

  ui.QueueAnswer(mrNo);
  EXPECT_FALSE(CheckNewickSemicolon("(A,B)"));
  ASSERT_EQ(ui.Log().size(), 1u);
  EXPECT_EQ(ui.Log()[0].Caption, "Semicolon Missing");
  EXPECT_EQ(ui.Log()[0].Text, text);
  EXPECT_EQ(ui.Log()[0].Buttons, (TMsgDlgButtons{mbYes, mbNo}));
  EXPECT_EQ(ui.Log()[0].DefaultResult, mrYes);
  EXPECT_EQ(ui.Log()[0].Type, mtWarning);
  // Declining ends it even for a text whose structure is broken.
  ui.QueueAnswer(mrNo);
  EXPECT_FALSE(CheckNewickSemicolon("((A,B)"));
  ui.QueueAnswer(mrYes);
  EXPECT_TRUE(CheckNewickSemicolon("(A,B)"));
  ui.QueueAnswer(mrYes);
  EXPECT_FALSE(CheckNewickSemicolon("((A,B)"));
  // Four calls lacked the semicolon, and each asked once. The last one got a yes and still failed,
  // so agreeing to go on does not skip the structure check.
  EXPECT_EQ(ui.Log().size(), 4u);
}

// The warning of a missing ";" comes back to the caller; nothing is shown.
TEST(NewickChecks, AddTaxonMakesANewRoot) {
  auto& ui = test::RecordingUI();
  ui.Clear();
  // The old text shows that a successful call empties the warning instead of leaving it as it was.
  std::string warning = "stale";
  EXPECT_EQ(AddTaxonToNewick("  (A,(B,C));  ", "D", warning), "((A,(B,C)),D);");
  EXPECT_EQ(warning, "");
  // The text after the first semicolon is dropped, so the second tree does not reach the result.
  EXPECT_EQ(AddTaxonToNewick("(A,B);(C,D);", "E", warning), "((A,B),E);");
  EXPECT_EQ(warning, "");
  EXPECT_EQ(AddTaxonToNewick("(A,B)", "C", warning), "((A,B),C);");
  EXPECT_EQ(warning, "Invalid Newick tree; no semi-colon found.");
  EXPECT_TRUE(ui.Log().empty());
}

}  // namespace kest
