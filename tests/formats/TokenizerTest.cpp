/*
 * Drives TTokenizer with short texts and compares the kind, text and line of its tokens with fixed
 * values, then does the same for what is built on tokens: statement text, the Format command,
 * taxon names with metadata, progress and files on disk. NextToken moves the reader on, and
 * TokenText, TokenKind and Line describe where it stopped, so modes are set before a call and
 * results read after it. Failures are compared as whole messages through ErrorOf, which makes
 * wording and line number part of the contract.
 */
#include "formats/Tokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/KestErrors.h"
#include "core/PrivateFolder.h"
#include "data/GeographicalInfo.h"
#include "support/TestSupport.h"

namespace kest {
namespace {

// Stops at the first tkEnd, which some modes also return for a character that cannot start a
// token. Brackets come back as plain tokens; comments are not skipped here.
std::vector<std::string> AllTokens(TTokenizer& t) {
  std::vector<std::string> result;
  while (t.NextToken() != tkEnd) result.push_back(t.TokenText());
  return result;
}

std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  // Makes a missing exception show up as a mismatch against the expected message.
  return "(no error)";
}

// Reserved characters such as ';', '{' and '#' are their own kind, while '(' and '@' come back as
// tkWord. A character that cannot start a token gives tkEnd but still fills the text: "1abc" under
// tmIdentifier leaves "1". So tkEnd does not prove that the input is used up.
TEST(Tokenizer, TokenModes) {
  const struct {
    uint8_t Mode;
    const char* Text;
    uint8_t Kind;
    const char* Token;
  } rows[] = {
      {tmGeneral, "AB-1.5x rest", tkWord, "AB-1.5x"},
      {tmGeneral, "(abc", tkWord, "("},
      {tmGeneral, "  ;x", ';', ";"},
      {tmGeneral, "{a}", '{', "{"},
      {tmIdentifier, "abc12-x", tkWord, "abc12"},
      {tmIdentifier, "1abc", tkEnd, "1"},
      {tmNumeric, "+12.5x", tkWord, "+12.5"},
      {tmNumeric, "? x", tkWord, "?"},
      {tmNumeric, "x12", tkEnd, "x"},
      {tmCharacter, "ACGT", tkWord, "A"},
      {tmTaxonName, "W._Pygmy_(1){group=A|year=2001} x", tkWord, "W._Pygmy_(1){group=A|year=2001}"},
      {tmTaxonName, "#Human", '#', "#"},
      {tmTaxonName, "@x", tkWord, "@"},
  };
  for (const auto& r : rows) {
    TTokenizer t;
    t.OpenText(r.Text);
    t.TokenMode = r.Mode;
    EXPECT_EQ(t.NextToken(), r.Kind) << r.Text;
    EXPECT_EQ(t.TokenText(), r.Token) << r.Text;
  }
}

TEST(Tokenizer, SingleCharLimitAndPushBack) {
  TTokenizer t;
  t.OpenText("ACGT #");
  t.SingleCharLimit = true;
  t.LimitLength = 1;
  EXPECT_EQ(AllTokens(t), (std::vector<std::string>{"A", "C", "G", "T", "#"}));
  // Reset goes back to the start of the text, and with SingleCharLimit off ACGT is one word again.
  // PushedBack makes the next call return the current token once more, after which reading goes on
  // with '#'.
  t.Reset();
  t.SingleCharLimit = false;
  t.NextToken();
  t.PushedBack = true;
  EXPECT_EQ(t.NextToken(), tkWord);
  EXPECT_EQ(t.TokenText(), "ACGT");
  EXPECT_EQ(t.NextToken(), '#');
  EXPECT_EQ(t.NextToken(), tkEnd);
}

// ReadUntil is called after the opening character was returned as a token, and leaves the text
// without its delimiters in StatementText. Square brackets nest, so "a [b] c" ends at the second
// ']'; inside quotes a '[' is plain text.
TEST(Tokenizer, CommentsNestAndUnclosedOnesNameTheirTerminator) {
  TTokenizer t;
  t.OpenText("[a [b] c] x \"q [ q\" y");
  EXPECT_EQ(t.NextToken(), '[');
  t.ReadUntil(']');
  EXPECT_EQ(t.StatementText, "a [b] c");
  EXPECT_EQ(t.NextToken(), tkWord);
  EXPECT_EQ(t.TokenText(), "x");
  EXPECT_EQ(t.NextToken(), '"');
  t.ReadUntil('"');
  EXPECT_EQ(t.StatementText, "q [ q");
  EXPECT_EQ(t.NextToken(), tkWord);
  EXPECT_EQ(t.TokenText(), "y");

  TTokenizer u;
  u.OpenText("x\n[open [inner]\n\n");
  u.NextToken();
  u.NextToken();
  EXPECT_EQ(ErrorOf([&] { u.ReadUntil(']'); }), "Unable to find the command terminator ']' (in line 4)");
}

TEST(Tokenizer, CommandTextStopsAtReservedCharacters) {
  TTokenizer t;
  t.OpenText("!Title a\n # b;");
  t.NextToken();
  t.NextToken();
  EXPECT_EQ(ErrorOf([&] { t.ReadUntil(';'); }),
            "Do not use # or ! in the Description because they are reserved characters. (in line 2)");
}

TEST(Tokenizer, LineEndsOfEveryKindCountAlike) {
  for (const char* eol : {"\n", "\r\n", "\r"}) {
    const std::string e = eol;
    TTokenizer t;
    // The lines are 1 "a", 2 "b", 3 empty, 4 "[c", 5 "d]" and 6 "e". The comment is noted after
    // ReadUntil, hence 5 and not 4. A "\r\n" must count once.
    t.OpenText("a" + e + "b" + e + e + "[c" + e + "d]" + e + "e");
    std::vector<int> lines;
    while (t.NextToken() != tkEnd) {
      if (t.TokenKind() == '[') t.ReadUntil(']');
      lines.push_back(t.Line());
    }
    // For a one-character line end eol[1] is the terminating nul, so the read stays in range.
    EXPECT_EQ(lines, (std::vector<int>{1, 2, 5, 6})) << "line end " << static_cast<int>(eol[0]) << eol[1];
    t.Reset();
    t.TokenMode = tmTaxonName;
    t.NextToken();
    EXPECT_EQ(t.TokenText(), "a");
    t.NextToken();
    // ReadRestOfLine does not count the line break yet, so the line is still that of "b".
    t.ReadRestOfLine();
    EXPECT_EQ(t.Line(), 2);
  }
}

TEST(Tokenizer, InputFarLargerThanTheBufferReadsTheSame) {
  std::string text;
  std::vector<std::string> want;
  for (int i = 0; static_cast<int>(text.size()) < 3 * TTokenizer::kBufferSize; ++i) {
    const std::string w = "w" + std::to_string(i);
    want.push_back(w);
    text += w;
    // Separators of one or two characters vary where words and line ends fall in the buffer. The
    // test for 7 comes first, so i = 35 gives a line break, not blanks.
    text += (i % 7 == 0) ? "\r\n" : (i % 5 == 0 ? "  " : "\n");
  }
  // A comment that crosses refills comes back whole.
  std::string longComment;
  while (static_cast<int>(longComment.size()) < TTokenizer::kBufferSize + 500)
    longComment += std::string(79, 'c') + "\r\n";
  longComment += "end";
  text += "[" + longComment + "]\nlast";
  TTokenizer t;
  t.OpenText(text);
  std::vector<std::string> got;
  int lastLine = 0;
  while (t.NextToken() != tkEnd) {
    if (t.TokenKind() == '[') {
      t.ReadUntil(']');
      EXPECT_EQ(t.StatementText, longComment);
      continue;
    }
    got.push_back(t.TokenText());
    lastLine = t.Line();
  }
  ASSERT_EQ(got.back(), "last");
  got.pop_back();
  EXPECT_EQ(got, want);
  int breaks = 0;
  // Counts a '\n' and a '\r' without a following '\n', so "\r\n" is one break.
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) ++breaks;
  EXPECT_EQ(lastLine, breaks + 1);
}

// A line longer than the first buffer grows it, with any line end; one beyond the limit fails at its line.
TEST(Tokenizer, LongLinesReadUpToTheLimit) {
  const std::string longLine = "x " + std::string(3 * TTokenizer::kBufferSize + 7, 'A') + " y";
  for (const char* end : {"\n", "\r\n", "\r"}) {
    TTokenizer t;
    t.OpenText("a" + std::string(end) + longLine + end + "z");
    EXPECT_EQ(AllTokens(t),
              (std::vector<std::string>{"a", "x", longLine.substr(2, longLine.size() - 4), "y", "z"}))
        << ::testing::PrintToString(std::string(end));
    EXPECT_EQ(t.Line(), 3);
  }

  // 999 characters pass a limit of 999 and 1000 fail, so the limit itself is allowed.
  const std::string longest(999, 'A');
  TTokenizer ok;
  ok.MaxLineLength = 999;
  ok.OpenText("x\ny\n" + longest + "\nz");
  EXPECT_EQ(AllTokens(ok).size(), 4u);

  const std::string tooLong(1000, 'A');
  // No token is read here: OpenText already checks the first line, so the limit has to be set
  // before it.
  EXPECT_EQ(ErrorOf([&] {
              TTokenizer t;
              t.MaxLineLength = 999;
              t.OpenText(tooLong + "\nx");
            }),
            "Line Too Long (in line 1)");
  EXPECT_EQ(ErrorOf([&] {
              TTokenizer t;
              t.MaxLineLength = 999;
              t.OpenText("a\r\nb\r\n" + tooLong + "\r\nx");
              AllTokens(t);
            }),
            "Line Too Long (in line 3)");
}

TEST(Tokenizer, NulBytesAreBlanks) {
  TTokenizer t;
  // The explicit length keeps the nul and the "b", which a plain C string would lose.
  t.OpenText(std::string("a\0b", 3));
  EXPECT_EQ(AllTokens(t), (std::vector<std::string>{"a", "b"}));
}

// ReadFormat reads the word Format itself, so no token is taken beforehand. Comments and quoted
// text are passed over around '=' but not directly after Format. NSites=? fails as an integer
// while NSites=abc counts as a missing symbol, in line with tmNumeric, where '?' is a word and a
// letter gives tkEnd.
TEST(Tokenizer, FormatAssignmentsAreCheckedAgainstTheKeywords) {
  const struct {
    const char* Text;
    const char* Want;  // "name=value" of the assignments, or the error
  } rows[] = {
      {"Format DataType=Nucleotide NSites=12 Missing=? Gene=cyt_b Aligned=yes;",
       "DataType=Nucleotide NSites=12 Missing=? Gene=cyt_b Aligned=yes "},
      {"Format datatype [c] = [d] \"q\" protein;", "datatype=protein "},
      {"Format Foo=1;", "Error while parsing data or file (in line 1)"},
      {"Format\nNSites 12;", "Error while parsing data or file (in line 2)"},
      {"Format NSites=12x;", "Error while parsing data or file (in line 1)"},
      {"Format NSites=?;", "\"?\" is an invalid integer (in line 1)"},
      {"Format NSites=abc;", "Symbol Expected (in line 1)"},
      {"Format DataType=Morse;", "Error while parsing data or file (in line 1)"},
      {"Format Aligned=maybe;", "Error while parsing data or file (in line 1)"},
      {"Format [c] NSites=1;", "Symbol Expected (in line 1)"},
      {"Format NSites=1\n#a", "Unexpected end of Format statement or invalid # sign. (in line 2)"},
      {"Format NSites=1", "Symbol Expected (in line 1)"},
      {"Title x;", "Invalid call to read format"},
  };
  for (const auto& r : rows) {
    TTokenizer t;
    t.OpenText(r.Text);
    std::string seen;
    bool ended = false;
    t.OnFormatVariable = [&](const std::string& n, const std::string& v) { seen += n + "=" + v + " "; };
    t.OnFormatEnd = [&] { ended = true; };
    const std::string error = ErrorOf([&] { t.ReadFormat(); });
    // Unless OnFormatEnd ran, the error is compared and assignments seen before it are dropped.
    EXPECT_EQ(ended ? seen : error, r.Want) << r.Text;
  }
}

TEST(Tokenizer, KeywordsComeFromThePrivateFolder) {
  TTokenizer t;
  t.SetDefaultKeywordFile();
  // Names and options match without regard to case, and an option must match whole: "leaved" is
  // part of Interleaved but refused.
  EXPECT_EQ(t.KeywordType("NSITES"), "int");
  EXPECT_EQ(t.KeywordType("indel"), "char");
  EXPECT_TRUE(t.IsValidOption("dataformat", "Interleaved"));
  EXPECT_FALSE(t.IsValidOption("dataformat", "leaved"));
  EXPECT_TRUE(t.IsValidOption("nodefreq", "NO"));
  EXPECT_FALSE(t.IsValidVariable("colour"));
  EXPECT_EQ(t.Information.Values("Keywords"), GetPrivateFile("Private/Ini/Keywords.ini", false));
}

// Underscores become blanks, and one at the end of the name is dropped. Values without a key fill
// group, species and population in that order, and a group called outgroup sets the flag. Text
// after the closing brace is ignored.
TEST(Tokenizer, TaxonTokensSplitIntoNameAndMetadata) {
  const struct {
    const char* Token;
    const char* Name;
    const char* Group;
    const char* Species;
    const char* Population;
    const char* Year;
    bool Outgroup;
  } rows[] = {
      {"W._Pygmy_(1)", "W. Pygmy (1)", "", "", "", "", false},
      {"Human_{group=G1}", "Human", "G1", "", "", "", false},
      {"a{group=outgroup|year=2001}", "a", "outgroup", "", "", "2001", true},
      {"a{G1|sp1}", "a", "G1", "sp1", "", "", false},
      {"a{Big_cats|Felis_catus|wild}", "a", "Big cats", "Felis catus", "wild", "", false},
      {"Mouse_{outgroup}", "Mouse", "outgroup", "", "", "", true},
      {"a{YEAR=1999|Species=Homo_sapiens}", "a", "", "Homo sapiens", "", "1999", false},
      {"a{}", "a", "", "", "", "", false},
      {"a{group=A}tail", "a", "A", "", "", "", false},
  };
  for (const auto& r : rows) {
    const TOtuMetadata m = ParseTaxonText(r.Token);
    EXPECT_EQ(m.Name, r.Name) << r.Token;
    EXPECT_EQ(m.Values[0], r.Group) << r.Token;
    EXPECT_EQ(m.Values[1], r.Species) << r.Token;
    EXPECT_EQ(m.Values[2], r.Population) << r.Token;
    EXPECT_EQ(m.Values[6], r.Year) << r.Token;
    EXPECT_EQ(m.IsOutgroup, r.Outgroup) << r.Token;
  }
  EXPECT_EQ(ErrorOf([] { ParseTaxonText("a{group=A"); }), "Incomplete OTU command statement");
  EXPECT_EQ(ErrorOf([] { ParseTaxonText("a{A"); }), "Incomplete group Definition");
  EXPECT_EQ(ErrorOf([] { ParseTaxonText("a}{group=A}"); }), "Invalid OTU command statement");
  EXPECT_EQ(ErrorOf([] { ParseTaxonText("a}x{A}"); }), "Invalid group definition");
}

// Reaches the per-taxon lists the readers fill.
class TTaxonReader : public TTokenizer {
 public:
  void ReadAll() {
    while (NextToken() == '#') {
      // The '#' was read to see whether another taxon follows; pushing it back lets ReadTaxonName
      // start from it.
      PushedBack = true;
      ReadTaxonName();
      AddCurrentTaxon();
    }
  }
  using TTokenizer::SwapTaxa;
};

TEST(Tokenizer, TaxonStatementsFillEveryPerTaxonList) {
  TTaxonReader t;
  t.OpenText("#a{G1|s1|p1}\n# [c] b{group=outgroup|country=Peru|year=2001}\n#c\n");
  // Before the first taxon is stored, index 0 gives an empty string. With three taxa stored,
  // GetGroupName(5) throws, while IsOutgroupTaxon and GetGeographicalInfo answer false and nullptr
  // beyond the end.
  EXPECT_EQ(t.GetGroupName(0), "");
  t.ReadAll();
  ASSERT_EQ(t.NoOfOtus(), 3);
  EXPECT_EQ(t.GetOtuName(1), "b");
  EXPECT_EQ(t.GetGroupName(0), "G1");
  EXPECT_EQ(t.GetSpeciesName(0), "s1");
  EXPECT_EQ(t.GetPopulationName(0), "p1");
  EXPECT_TRUE(t.IsOutgroupTaxon(1));
  EXPECT_FALSE(t.IsOutgroupTaxon(7));
  ASSERT_NE(t.GetGeographicalInfo(1), nullptr);
  EXPECT_EQ(t.GetGeographicalInfo(1)->Country, "Peru");
  EXPECT_EQ(t.GetGeographicalInfo(1)->Year, 2001);
  EXPECT_EQ(t.GetGeographicalInfo(3), nullptr);
  EXPECT_EQ(ErrorOf([&] { t.GetGroupName(5); }), "List Index Error");

  // The swap has to move the per-taxon lists together, or a's name would end up beside c's group
  // or species.
  t.SwapTaxa(0, 2);
  EXPECT_EQ(t.GetOtuName(0), "c");
  EXPECT_EQ(t.GetOtuName(2), "a");
  EXPECT_EQ(t.GetGroupName(2), "G1");
  EXPECT_EQ(t.GetSpeciesName(2), "s1");
  EXPECT_EQ(t.GetPopulationName(2), "p1");
  EXPECT_EQ(t.GetGeographicalInfo(2)->Group, "G1");

  TTaxonReader bad;
  bad.OpenText("#a\n#b{year=two}");
  EXPECT_EQ(
      ErrorOf([&] { bad.ReadAll(); }),
      "Failed to parse otu name command statement(b{year=two}) - failed to parse year: two (in line 2)");
  TTaxonReader twice;
  twice.OpenText("#!a");
  twice.NextToken();
  EXPECT_EQ(ErrorOf([&] { twice.ReadTaxonName(); }),
            "Two consecutive Command statements are not allowed (in line 1)");
}

TEST(Tokenizer, ProgressReachesTheCallerAndStopEndsTheRead) {
  std::string text;
  for (int i = 0; i < 5000; ++i) text += "word" + std::to_string(i) + "\n";
  std::vector<int> seen;
  TTokenizer t;
  t.OpenText(text);
  t.SetProgressCallback([&](int p) {
    seen.push_back(p);
    return false;
  });
  AllTokens(t);
  ASSERT_GE(seen.size(), 50u);
  // One call for each percentage from 0 to 100 makes 101.
  EXPECT_LE(seen.size(), 101u);
  for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_LE(seen[i - 1], seen[i]);
  EXPECT_LE(seen.back(), 100);

  TTokenizer s;
  s.OpenText(text);
  s.SetProgressCallback([](int p) { return p >= 30; });
  // Caught by type, which ErrorOf would not check.
  try {
    AllTokens(s);
    FAIL();
  } catch (const EAbort& e) {
    EXPECT_STREQ(e.what(), "User aborted process...");
  }
}

TEST(Tokenizer, FilesAreReadFromDiskAndMissingOnesNamed) {
  const auto dir = test::MakeTempDir();
  const std::string path = (dir / "t.kst").string();
  test::WriteFileBytes(path, "#kest\r\n!Title x;\r\n");
  TTokenizer t;
  t.OpenFile(path);
  EXPECT_EQ(AllTokens(t), (std::vector<std::string>{"#", "kest", "!", "Title", "x", ";"}));
  EXPECT_EQ(t.Information.Values("Filename"), path);
  EXPECT_EQ(ErrorOf([&] { t.OpenFile(path + ".none"); }), "Unable to open the file " + path + ".none");
}

}  // namespace
}  // namespace kest
