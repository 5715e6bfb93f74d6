/*
 * Checks how the first line of a file decides whether it holds read counts and which parser reads
 * it. Small files are written to a temporary folder and given to IsReadCountsFile and
 * CreateReadCountsParser, which must agree: no layout means false and a null parser. Files that
 * are missing or empty raise an error in both.
 */
#include "tumour/data/ReadCountsFile.h"

#include <gtest/gtest.h>

#include "support/TestSupport.h"

namespace kest {
namespace {

using namespace test;

TEST(ReadCountsFile, FirstLineChoosesTheLayout) {
  // The value none stands for a file that is not read counts, not for an error.
  enum { none, annotated, snvid, plain };
  const struct {
    const char* FirstLine;
    int Layout;
  } cases[] = {
      {"Chr\tPosi\tWild\tMut\tS1:ref\tS1:alt", annotated},
      {"CHR POSI WILD MUT S1:REF S1:ALT", annotated},
      // A substring test: "position" selects the annotated layout, whose reader then refuses it.
      {"chr position wild mut S1:ref S1:alt", annotated},
      {"snvid wild mut S1:ref S1:alt", snvid},
      {"SNVID Wild Mut", snvid},
      {"S1:ref S1:alt S2:ref S2:alt", plain},
      {"ECM1 ECM2 ECpt", none},
      {"T1 T2 T3", none},
  };
  const auto dir = MakeTempDir("layouts");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.FirstLine);
    const std::string file = (dir / "f.txt").string();
    WriteFileBytes(file, std::string(c.FirstLine) + "\n1 2 3 4 5 6\n");
    EXPECT_EQ(IsReadCountsFile(file), c.Layout != none);
    const auto parser = CreateReadCountsParser(file);
    switch (c.Layout) {
      case none:
        EXPECT_EQ(parser, nullptr);
        break;
      case annotated:
        EXPECT_NE(dynamic_cast<TAnnotatedCloneDataParser*>(parser.get()), nullptr);
        // A cast is enough here, since the test only asks whether the parser is of the annotated
        // kind.
        break;
      case snvid:
        EXPECT_NE(dynamic_cast<TAnnotatedCloneDataParser2*>(parser.get()), nullptr);
        break;
      case plain:
        ASSERT_NE(parser, nullptr);
        // The annotated parsers derive from this class, so a cast would accept them too. Only
        // comparing the exact type proves that the plain parser was chosen.
        EXPECT_EQ(typeid(*parser), typeid(TDefaultCloneDataParser));
        break;
    }
  }
  // The parser chosen for "position" reports the header token.
  const std::string file = (dir / "pos.txt").string();
  WriteFileBytes(file, "chr position wild mut S1:ref S1:alt\nX 5 C T 1 2\n");
  auto parser = CreateReadCountsParser(file);
  ASSERT_NE(parser, nullptr);
  parser->SetFileName(file);
  std::string msg;
  // Choosing a parser does not validate the header; the refusal comes from Parse, as a false
  // result with a message.
  EXPECT_FALSE(parser->Parse(msg));
  EXPECT_NE(msg.find("Invalid header token found: position"), std::string::npos) << msg;
  // The simulated files.
  for (const char* f :
       {"tumour/pure-reads.txt", "tumour/pure-reads-annotated.txt", "tumour/pure-reads-snvid.txt"})
    EXPECT_TRUE(IsReadCountsFile(DataPath(f).string())) << f;
  // Cancer cell fractions are tumour data as well, but hold no reference and alternative counts.
  EXPECT_FALSE(IsReadCountsFile(DataPath("tumour/mix-ecm.txt").string()));
}

TEST(ReadCountsFile, MissingAndEmptyFilesRaise) {
  const auto dir = MakeTempDir("layouts");
  const std::string empty = (dir / "empty.txt").string();
  WriteFileBytes(empty, "");
  // The two messages differ, so a caller can tell a file without content from one that does not
  // exist.
  for (const auto& [file, message] : {std::pair<std::string, std::string>{empty, "empty read counts file"},
                                      {(dir / "none.txt").string(), "missing read counts file"}}) {
    std::string raised;
    try {
      IsReadCountsFile(file);
    } catch (const std::exception& e) {
      raised = e.what();
    }
    EXPECT_EQ(raised, message);
    // Cleared so that the second call cannot pass on the message of the first.
    raised.clear();
    try {
      CreateReadCountsParser(file);
    } catch (const std::exception& e) {
      raised = e.what();
    }
    EXPECT_EQ(raised, message);
  }
}

}  // namespace
}  // namespace kest
