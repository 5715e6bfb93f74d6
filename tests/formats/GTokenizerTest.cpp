/*
 * Checks the tokenizer by writing short texts to files in temporary folders, reading them back
 * token by token and comparing patterns, types and positions. Most cases go through one helper
 * that drains the tokenizer into a list and another that flattens the list into a bracketed
 * string; the row test drives the tokenizer directly, because it needs the reader's own position
 * between tokens. The last test covers the remembered file folder, which persists from one call to
 * the next.
 */
#include "formats/GTokenizer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/KestErrors.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

struct TSeen {
  std::string Pattern;
  TTokenBaseType Type;
  int32_t Row;
  int32_t Column;
};

// HasMore is tested before each NextToken, so an empty file gives an empty list if HasMore starts
// false. One token object is reused for the whole read, so its fields are copied out on each pass.
std::vector<TSeen> TokensOf(const std::string& text, const std::string& delimiters) {
  const auto dir = test::MakeTempDir();
  const std::string path = (dir / "g.txt").string();
  test::WriteFileBytes(path, text);
  TGTokenizer t(path, MakeDelimiterSet(delimiters));
  std::vector<TSeen> result;
  TTokenBase token;
  while (t.HasMore) {
    t.NextToken(token);
    result.push_back({token.Pattern, token.BaseType, token.Row, token.Column});
  }
  return result;
}

// The brackets keep an empty token visible, as "[]".
std::string Patterns(const std::vector<TSeen>& tokens) {
  std::string s;
  for (const auto& t : tokens) s += "[" + t.Pattern + "]";
  return s;
}

TEST(GTokenizer, DelimitersStandAloneAndBlanksSeparate) {
  const auto a = TokensOf("A,B", ",");
  EXPECT_EQ(Patterns(a), "[A][,][B]");
  EXPECT_EQ(a[0].Type, btString);
  EXPECT_EQ(a[1].Type, btDelimiter);
  // The blank already ends A, so the comma after it adds no empty token between them.
  EXPECT_EQ(Patterns(TokensOf("A ,B", ",")), "[A][,][B]");
  // A blank in the delimiter set still only separates.
  EXPECT_EQ(Patterns(TokensOf("A B", " ,")), "[A][B]");
  // A last delimiter leaves one empty token; a last word followed by blanks does not.
  EXPECT_EQ(Patterns(TokensOf("end;\n", ";")), "[end][;][]");
  EXPECT_EQ(Patterns(TokensOf("A   \n", ";")), "[A]");
}

TEST(GTokenizer, PatternsAreClassified) {
  const struct {
    const char* Pattern;
    TTokenBaseType Want;
  } rows[] = {{"12", btInteger}, {"-7", btInteger}, {"1.5", btReal}, {"1e3", btReal},    {".5", btString},
              {"5.", btString},  {"x1", btString},  {"", btString},  {"1.5.2", btString}};
  for (const auto& r : rows) EXPECT_EQ(ClassifyPattern(r.Pattern), r.Want) << r.Pattern;
}

TEST(GTokenizer, TokensCrossingTheBufferKeepTheirPlace) {
  // The word starts four characters before the buffer size, so "cros" falls inside the first
  // kBufferSize characters and "sing" beyond them. Columns count from 1, which puts the c at
  // kBufferSize - 3.
  std::string text(TGTokenizer::kBufferSize - 4, ' ');
  text += "crossing;x";
  const auto t = TokensOf(text, ";");
  // ASSERT stops the test here on a mismatch, so the indexing below can't run past a shorter list.
  ASSERT_EQ(Patterns(t), "[crossing][;][x]");
  EXPECT_EQ(t[0].Row, 1);
  EXPECT_EQ(t[0].Column, TGTokenizer::kBufferSize - 3);
  EXPECT_EQ(t[2].Column, TGTokenizer::kBufferSize + 6);
}

TEST(GTokenizer, LineEndsOfEveryKindCountAlike) {
  for (const char* eol : {"\n", "\r\n", "\r"}) {
    const std::string e = eol;
    const auto t = TokensOf("a b" + e + e + "c;" + e + "  d", ";");
    // The doubled line end leaves row 2 empty, so c is on row 3. Counting "\r\n" as two ends would
    // put it on row 5.
    ASSERT_EQ(Patterns(t), "[a][b][c][;][d]");
    EXPECT_EQ(t[2].Row, 3);
    EXPECT_EQ(t[4].Row, 4);
    EXPECT_EQ(t[4].Column, 3);
  }
}

TEST(GTokenizer, RowMovesOnWithTheBlankThatEndsAToken) {
  const auto dir = test::MakeTempDir();
  const std::string path = (dir / "h.txt").string();
  test::WriteFileBytes(path, "h1 h2\nv1 v2\n");
  TGTokenizer t(path, MakeDelimiterSet(""));
  TTokenBase token;
  std::vector<std::string> header;
  // Reading h2 also consumes the line end after it, so t.Row becomes 2 and the loop stops with
  // just the header, while the token keeps row 1.
  while (t.HasMore && t.Row == 1) {
    t.NextToken(token);
    header.push_back(token.Pattern);
  }
  EXPECT_EQ(header, (std::vector<std::string>{"h1", "h2"}));
  EXPECT_EQ(t.Row, 2);
  EXPECT_EQ(token.ToString(), "Row: 1       Col: 4       Type: String     Pattern: h2");
  // The end column is one past the last character: 4 + 2.
  EXPECT_EQ(token.EndColumn(), 6);
}

TEST(GTokenizer, MissingFileIsNamed) {
  EXPECT_THROW(TGTokenizer("/nonexistent/dir/x.nex", MakeDelimiterSet(";")), EKestError);
}

TEST(LastFileFolder, RemembersExistingFoldersOnly) {
  const auto dir = test::MakeTempDir();
  const auto cwd = std::filesystem::current_path();
  ASSERT_TRUE(RememberFileFolder((dir / "data.kst").string()));
  EXPECT_EQ(std::filesystem::path(LastFileFolder()), std::filesystem::path(dir.string() + "/"));
  EXPECT_EQ(ResolveInLastFolder("other.kst"), (dir / "other.kst").string());
  EXPECT_EQ(ResolveInLastFolder("/abs/x.kst"), "/abs/x.kst");
  // A missing folder and a bare file name are both refused, and neither replaces the folder
  // remembered earlier.
  EXPECT_FALSE(RememberFileFolder((dir / "missing" / "x.kst").string()));
  EXPECT_FALSE(RememberFileFolder("x.kst"));
  EXPECT_EQ(std::filesystem::path(LastFileFolder()), std::filesystem::path(dir.string() + "/"));
  EXPECT_EQ(std::filesystem::current_path(), cwd);
}

}  // namespace
}  // namespace kest
