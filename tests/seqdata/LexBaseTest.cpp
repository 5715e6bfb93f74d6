/*
 * Exercises the tokenizer TLexBase on small files written for each case: token kinds, nested
 * comments, line counting, delimited strings and key=value assignments. A read starts with
 * OpenFile and StartReading, after which NextToken moves on one token and leaves its text, number
 * or single character in the object. The other reading calls continue from that same position, so
 * the order of statements within a test is part of what it checks. The end of input appears as a
 * just-character token holding '\0'.
 */
#include "data/LexBase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace kest {

// Named: the test programs compile their sources in batches, where anonymous namespaces merge.
namespace lexbase_test {

std::string WriteText(const std::string& text) {
  // Numbers the files so that every text gets a name of its own.
  static int n = 0;
  const std::filesystem::path p = test::MakeTempDir() / ("lex" + std::to_string(++n) + ".txt");
  test::WriteFileBytes(p, text);
  return p.string();
}

// Pairs kind and text so that whole token sequences can be compared with ==.
struct TTok {
  TSnTokenCode Kind;
  std::string Text;
  bool operator==(const TTok&) const = default;
};

// GoogleTest prints the tokens with this when a comparison fails; the kind appears as its number.
std::ostream& operator<<(std::ostream& os, const TTok& t) {
  return os << static_cast<int>(t.Kind) << ":'" << t.Text << "'";
}

// Every token up to the end of the input; a just-character token's text is its character.
std::vector<TTok> TokensOfFile(const std::string& file) {
  TLexBase lex;
  lex.OpenFile(file);
  lex.StartReading();
  std::vector<TTok> out;
  // The bound keeps a tokenizer that stopped advancing from hanging the test; the inputs used here
  // have far fewer tokens.
  for (int guard = 0; guard < 100000; ++guard) {
    const TSnTokenCode k = lex.NextToken();
    // The kind alone does not mean the end, since characters such as ";" arrive as just-character
    // tokens too.
    if (k == snJustChar && lex.JustChar == '\0') break;
    out.push_back({k, k == snJustChar ? std::string(1, lex.JustChar) : lex.TokenString()});
  }
  return out;
}

std::vector<TTok> Tokens(const std::string& text) {
  return TokensOfFile(WriteText(text));
}

// The message after the file's name, which every message begins with.
std::string ParseFailure(const std::string& text) {
  const std::string file = WriteText(text);
  try {
    TokensOfFile(file);
  } catch (const ELexParseError& e) {
    const std::string what = e.what();
    // A message without the file name is marked, not cut, so the comparison in the test fails and
    // shows the whole text.
    return what.rfind(file + ": ", 0) == 0 ? what.substr(file.size() + 2) : "(file not named) " + what;
  }
  return "no error";
}

}  // namespace lexbase_test
using namespace lexbase_test;

TEST(LexBase, TokenKinds) {
  using V = std::vector<TTok>;
  // Comments in brackets nest, but "[!" opens a command. A minus belongs to a number only when it
  // touches it. Digits followed by a letter make a symbol, so "1e-5" is not a number. An
  // underscore, parenthesis, brace or dot may continue a symbol, though an underscore cannot start
  // one.
  const struct {
    std::string Text;
    V Expected;
  } cases[] = {
      {"", V{}},
      {"[ a [ b ] c ] x", V{{snSymbol, "x"}}},
      {"[!x", V{{snCommand, "[!"}, {snSymbol, "x"}}},
      {"- 7", V{{snJustChar, "-"}, {snInteger, "7"}}},
      {"-12 3.5 -.5", V{{snInteger, "-12"}, {snFloat, "3.5"}, {snFloat, "-.5"}}},
      {"2A 12a 1e-5", V{{snSymbol, "2A"}, {snSymbol, "12a"}, {snSymbol, "1e-5"}}},
      {"_x", V{{snJustChar, "_"}, {snSymbol, "x"}}},
      {"#Format", V{{snSymbol, "#"}, {snSymbol, "Format"}}},
      {"a=b]", V{{snSymbol, "a"}, {snSymbol, "="}, {snSymbol, "b"}, {snSymbol, "]"}}},
      {"Pop_1(x){y}.z;", V{{snSymbol, "Pop_1(x){y}.z"}, {snJustChar, ";"}}},
      {"[]x", V{{snSymbol, "x"}}},
      {"[[]]y", V{{snSymbol, "y"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(Tokens(c.Text), c.Expected) << c.Text;
}

TEST(LexBase, ParseErrorsCarryTheLine) {
  EXPECT_EQ(ParseFailure("x\n[ a"), "Error while parsing data or file: Comment never ended. - Line 2");
  const std::string longLine(5000, 'a');
  EXPECT_NE(ParseFailure("x\n" + longLine + "\n").find("Line Too Long"), std::string::npos);
  // A line just short of the block still reads.
  EXPECT_EQ(Tokens(std::string(4000, 'b') + "\nc").size(), 2u);
  // The same text with each kind of line end: an unended comment on line 4.
  for (const std::string eol : {"\n", "\r\n", "\r"}) {
    const std::string text = "a" + eol + "b" + eol + eol + "[ open";
    EXPECT_EQ(ParseFailure(text), "Error while parsing data or file: Comment never ended. - Line 4")
        << eol.size();
  }
}

TEST(LexBase, FilesLargerThanTheBufferReadWholeWithTheirLineCount) {
  for (const std::string eol : {"\n", "\r\n", "\r"}) {
    std::string text;
    // Gives at least 36,780 characters, so the input is read in several blocks, and their borders
    // may fall inside a token or between CR and LF.
    for (int i = 0; i < 3000; ++i) text += "tok" + std::to_string(i) + " " + std::to_string(i) + eol;
    TLexBase lex;
    lex.OpenFile(lexbase_test::WriteText(text));
    lex.StartReading();
    int symbols = 0;
    int64_t sum = 0;
    while (true) {
      const TSnTokenCode k = lex.NextToken();
      if (k == snJustChar && lex.JustChar == '\0') break;
      if (k == snSymbol) {
        // Comparing with the running number catches a token that is lost, repeated or cut at a
        // block border.
        ASSERT_EQ(lex.TokenString(), "tok" + std::to_string(symbols));
        ++symbols;
      }
      if (k == snInteger) sum += lex.TokenInteger();
    }
    EXPECT_EQ(symbols, 3000);
    // The sum of 0 to 2999 is 4,498,500; a damaged number would change it.
    EXPECT_EQ(sum, 2999LL * 3000 / 2);
    // Counting starts at 1, and each of the 3000 line ends adds one.
    EXPECT_EQ(lex.LineNo, 3001) << eol.size();
  }
}

TEST(LexBase, PushBackSymbolsAndDelimitedStrings) {
  TLexBase lex;
  std::string longText(6000, 'd');
  // Puts line breaks at positions 100, 200 and so on up to 5900, 59 in all.
  for (std::size_t i = 100; i < longText.size(); i += 100) longText[i] = '\n';
  lex.OpenFile(lexbase_test::WriteText("Format  Example data;\n" + longText + "x;Title line\r\nnext"));
  lex.StartReading();
  lex.NextToken();
  EXPECT_TRUE(lex.TokenSymbolIs("format"));
  // Makes the next NextToken return the current token again and read nothing new.
  lex.PushedBack = true;
  EXPECT_EQ(lex.NextToken(), snSymbol);
  EXPECT_EQ(lex.TokenString(), "Format");
  // Tests the current token, ignoring case, and does not read on. Even after the failed call
  // below, the delimited text still starts right behind "Format".
  lex.ExpectSymbol("FORMAT");
  EXPECT_THROW(lex.ExpectSymbol("Title"), ELexParseError);
  // The character before ";" stays in the text.
  EXPECT_EQ(lex.ReadDelimitedString(';'), snString);
  EXPECT_EQ(lex.TokenString(), "Example data");
  // A text may run over lines and over the end of a block.
  lex.ReadDelimitedString(';');
  // The line end between the first ";" and the text is skipped, as were the blanks before
  // "Example", while breaks inside the text are kept.
  EXPECT_EQ(lex.TokenString(), longText + "x");
  EXPECT_EQ(lex.LineNo, 61);
  // A carriage return ends the text at the line end, whichever line end the file uses.
  lex.ReadDelimitedString('\r');
  EXPECT_EQ(lex.TokenString(), "Title line");
  lex.NextToken();
  EXPECT_EQ(lex.TokenString(), "next");
  EXPECT_EQ(lex.LineNo, 62);
  // No ";" is left, so reaching the end of the input is an error and not a shorter text.
  EXPECT_THROW(lex.ReadDelimitedString(';'), ELexParseError);
}

TEST(LexBase, AssignmentsAndKeywordLists) {
  TLexBase lex;
  // A positive number marks a key that takes listed options, and the same number negated marks its
  // options: allelefreq=-1 belongs to datatype=1, while other=-2 does not. Zero marks a key with a
  // free value.
  lex.Variables =
      std::make_unique<TStringList>(TStringList{"datatype=1", "allelefreq=-1", "nloci=0", "other=-2"});
  lex.TokenTexts = std::make_unique<TStringList>(
      TStringList{"datatype=snDataType", "allelefreq=snAlleleFreq", "nloci=snNLoci"});
  lex.OpenFile(lexbase_test::WriteText("DataType=AlleleFreq NLoci = 12 DataType=foo DataType=other x=1"));
  lex.StartReading();
  TSnTokenCode key = snNoToken, value = snNoToken;
  int32_t number = 0;
  lex.ReadAssignment(key, value, number);
  EXPECT_EQ(key, snDataType);
  EXPECT_EQ(value, snAlleleFreq);
  EXPECT_EQ(number, 1);
  lex.ReadAssignment(key, value, number);
  EXPECT_EQ(key, snNLoci);
  // For a key with a free value the value is left as the current token, to be fetched by the
  // caller.
  EXPECT_EQ(number, 0);
  EXPECT_EQ(lex.Token, snInteger);
  EXPECT_EQ(lex.TokenInteger(), 12);
  // Each call reads the next assignment from the same input, so the three expectations below must
  // stay in the order of the text.
  const auto failure = [&]() -> std::string {
    try {
      lex.ReadAssignment(key, value, number);
    } catch (const ELexParseError& e) {
      return e.Detail();
    }
    return "";
  };
  EXPECT_EQ(failure(), "[foo] is not a valid option for datatype.");
  EXPECT_EQ(failure(), "[other] is not a valid option for datatype.");  // an option of another variable
  // x is in neither list, so it is not accepted as a key at all.
  EXPECT_EQ(failure(), "An assignment statement needed.");
  EXPECT_EQ(lex.KeywordTokenCode("NLOCI"), snNLoci);
  EXPECT_EQ(lex.KeywordTokenCode("unknown"), snNoToken);
  EXPECT_NO_THROW(lex.CheckFormatKey(snNLoci));
  EXPECT_THROW(lex.CheckFormatKey(snLocusName), ELexParseError);
  EXPECT_NO_THROW(lex.CheckTokenList());
  // The name after "=" must be a known token code, which -1 is not.
  lex.TokenTexts->Add("bad=-1");
  // Handlers are tried in order, so a parse error is caught by the first and fails the test
  // instead of reaching the EKestError check.
  try {
    lex.CheckTokenList();
    ADD_FAILURE();
  } catch (const ELexParseError&) {
    ADD_FAILURE() << "not a parse error";
  } catch (const EKestError& e) {
    EXPECT_STREQ(e.what(), "String to token list is invalid");
  }
  // Without a name list the result is empty; once there is one, an index past its end throws.
  EXPECT_EQ(lex.GetName(0), "");
  lex.Names = std::make_unique<TStringList>(TStringList{"p1"});
  EXPECT_EQ(lex.GetName(0), "p1");
  EXPECT_THROW(lex.GetName(1), ELexParseError);
}

}  // namespace kest
