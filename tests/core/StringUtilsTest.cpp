/*
 * Pins down the text helpers: splitting, searching, line clean-up, rewriting, number formatting
 * and the comparators used for sorting. Tables hold an input next to its exact expected output, so
 * blanks, empty pieces and line ends matter. Functions that fill a list given by the caller get
 * one with old content, which must be gone afterwards. Where a choice is possible, such as ties or
 * a name that matches twice, a case fixes which one wins.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/KestErrors.h"
#include "core/StringUtils.h"

namespace kest {

namespace {
std::vector<std::string> Lines(const TStringList& l) {
  return l.ToVector();
}
using V = std::vector<std::string>;
}  // namespace

TEST(StringUtils, SplitOnDelimiter) {
  // With merge set, blanks and tabs separate as well and empty pieces vanish. Without it just the
  // delimiter separates and the pieces are trimmed, so "a b,c" gives "a b" and "c". A leading
  // delimiter then yields an empty first piece, but "a,,b" still gives two pieces.
  struct {
    const char* text;
    char delim;
    bool merge;
    V pieces;
  } cases[] = {
      {"", ',', true, {}},
      {"", ',', false, {""}},
      {"a, b ,c", ',', true, {"a", "b", "c"}},
      {"a b,c", ',', false, {"a b", "c"}},
      {"a,,b", ',', false, {"a", "b"}},
      {"a,,b", ',', true, {"a", "b"}},
      {"a,b,", ',', false, {"a", "b,"}},  // the last character never separates
      {",a", ',', false, {"", "a"}},
      {"  x   y\tz ", ',', true, {"x", "y", "z"}},
      {" x , y ", ',', false, {"x", "y"}},
      {"1;2;3", ';', false, {"1", "2", "3"}},
  };
  for (const auto& c : cases) {
    // The old entry must disappear even when the text yields no pieces at all.
    TStringList list{"stale"};
    EXPECT_TRUE(SplitOnDelimiter(c.text, c.delim, list, c.merge));
    EXPECT_EQ(Lines(list), c.pieces) << "'" << c.text << "' merge " << c.merge;
  }
}

TEST(StringUtils, OtherSplits) {
  // The extra parentheses keep the commas inside the braces from being taken as separators of
  // macro arguments. Here the flag set to false keeps empty pieces and surrounding blanks, unlike
  // SplitOnDelimiter, which trims.
  EXPECT_EQ(Lines(SplitOnChar("a,,b", ',', false)), (V{"a", "", "b"}));
  EXPECT_EQ(Lines(SplitOnChar("a,,b", ',', true)), (V{"a", "b"}));
  EXPECT_EQ(Lines(SplitOnChar(" a , b ", ',', false)), (V{" a ", " b "}));
  EXPECT_EQ(Lines(SplitOnChar("abc", ',', false)), (V{"abc"}));
  EXPECT_EQ(Lines(SplitOnChar("   ", ',', true)), (V{}));
  EXPECT_EQ(Lines(SplitOnChar("a, ,b,", ',', true)), (V{"a", "b"}));

  TStringList words{"stale"};
  SplitOnWhiteSpace("  a \t b\r\nc  ", words);
  EXPECT_EQ(Lines(words), (V{"a", "b", "c"}));
  EXPECT_EQ(Lines(SplitOnWhiteSpace("")), (V{}));

  // Quotes hold blanks together and are removed themselves. An empty pair of quotes produces no
  // piece.
  EXPECT_EQ(Lines(SplitRespectingQuotes(" run \"my file.txt\" 'x  y' \"\" -v ")),
            (V{"run", "my file.txt", "x  y", "-v"}));
  // A quote in the middle of a word does not start a new piece: a, "b c" and d join to "ab cd".
  EXPECT_EQ(Lines(SplitRespectingQuotes("a\"b c\"d e")), (V{"ab cd", "e"}));
  // A double quote inside single quotes flips its own state too.
  EXPECT_EQ(Lines(SplitRespectingQuotes("'a\"b' c d\"")), (V{"ab c d"}));
}

TEST(StringUtils, TextTests) {
  // The whole string must be one blank, one tab or one line break. "\r\n" counts as a single
  // break, but the reversed "\n\r" and two blanks do not.
  for (const char* w : {" ", "\t", "\r\n", "\n", "\r"}) EXPECT_TRUE(IsWhiteSpace(w)) << w;
  for (const char* w : {"", "  ", "\n\r", "a", " \t"}) EXPECT_FALSE(IsWhiteSpace(w)) << w;
  EXPECT_TRUE(StartsWithText("Hello", ""));
  EXPECT_TRUE(StartsWithText("Hello world", "hELLO"));
  EXPECT_FALSE(StartsWithText("He", "Hello"));
  EXPECT_FALSE(StartsWithText("Hello", "ello"));
  // An empty search text is not found here, although StartsWithText accepts an empty prefix.
  EXPECT_FALSE(ContainsTextIgnoreCase("abc", ""));
  EXPECT_TRUE(ContainsTextIgnoreCase("Homo Sapiens", "SAP"));
  EXPECT_FALSE(ContainsTextIgnoreCase("Homo", "homo sapiens"));
  // Letter case is ignored and the first match wins, so the result is 1 for "dna" and not 2 for
  // the exact "DNA".
  EXPECT_EQ(IndexOfText("DNA", {"protein", "dna", "DNA"}), 1);
  EXPECT_EQ(IndexOfText("rna", {"protein", "dna"}), -1);
  EXPECT_EQ(IndexOfText("", {}), -1);
}

TEST(StringUtils, MultiLineTexts) {
  // The first spelling of a line is kept and later ones that differ in letter case are dropped.
  // Each line kept is trimmed and ends in "\r\n", whichever line end came in.
  EXPECT_EQ(DistinctLines("Apple\r\napple\nBanana\r a \napple\nBANANA"), "Apple\r\nBanana\r\na\r\n");
  // A line with blanks around it is compared untrimmed, so it always enters.
  EXPECT_EQ(DistinctLines("a\n a"), "a\r\na\r\n");
  EXPECT_EQ(RemoveEmptyLines("\n  x \n\n\t\ny\r\n"), "x\r\ny\r\n");
  // Runs of empty lines at the start and the end vanish, while a run between two texts shrinks to
  // one empty line. A line of blanks counts as empty.
  EXPECT_EQ(CollapseEmptyLines("\n\n  a \n\n  \n\nb \n\n"), "a\r\n\r\nb\r\n");
  EXPECT_EQ(CollapseEmptyLines("a\n\nb"), "a\r\n\r\nb\r\n");
  EXPECT_EQ(CollapseEmptyLines(""), "");
  TStringList list{"ab", "abcd", "wxyz", ""};
  // "abcd" and "wxyz" are equally long, and the earlier one is returned.
  EXPECT_EQ(LongestLine(list), "abcd");
  EXPECT_EQ(LongestLineLength(list), 4);
  EXPECT_EQ(LongestLine(TStringList{}), "");
  EXPECT_EQ(LongestLineLength(TStringList{}), 0);
}

TEST(StringUtils, AppendUtf8) {
  // One case for each encoded length from one to four bytes. 0x110000 lies just past the last code
  // point, 0x10FFFF, and gets the replacement character U+FFFD.
  const struct {
    unsigned long Code;
    const char* Bytes;
  } cases[] = {{0x27, "'"},
               {0xE9, "\xC3\xA9"},
               {0x20AC, "\xE2\x82\xAC"},
               {0x1F600, "\xF0\x9F\x98\x80"},
               {0x110000, "\xEF\xBF\xBD"}};
  for (const auto& c : cases) {
    std::string text = "a";
    AppendUtf8(text, c.Code);
    EXPECT_EQ(text, std::string("a") + c.Bytes) << c.Code;
  }
}

TEST(StringUtils, Rewritings) {
  EXPECT_EQ(ReplaceComparisonWords("p gte 0.05 and q lte 1"), "p >= 0.05 and q <= 1");
  // Nothing changes for a word at the very start of the text or one in capitals.
  EXPECT_EQ(ReplaceComparisonWords("gte 1, x GTE 2"), "gte 1, x GTE 2");
  EXPECT_EQ(EscapeRegexChars("a\\b"), "a\\\\b");
  // The closing square bracket is the one character here that stays without a backslash.
  EXPECT_EQ(EscapeRegexChars("[x]^$.|?*+(){}"), "\\[x]\\^\\$\\.\\|\\?\\*\\+\\(\\)\\{\\}");

  // A name is trimmed first, then the first word shrinks to its initial and a dot. With a single
  // word there is nothing to tell apart, so it is just trimmed.
  EXPECT_EQ(AbbreviateGenus("  Homo sapiens "), "H. sapiens");
  EXPECT_EQ(AbbreviateGenus("Mus musculus domesticus"), "M. musculus domesticus");
  EXPECT_EQ(AbbreviateGenus(" Homo "), "Homo");
  EXPECT_EQ(AbbreviateGenus("A b"), "A. b");
  EXPECT_EQ(AbbreviateGenus("Ho"), "Ho");

  const std::string abc = "abcdefghijklmnopqrstuvwxyz";
  EXPECT_EQ(AbbreviateMiddle(abc, 10), "abc...wxyz");
  // The dots take three places and the tail gets one character more than the head. Width 11 leaves
  // 8, which splits into 3 and 4, so the result is 10 long and may fall short of the limit.
  EXPECT_EQ(AbbreviateMiddle(abc, 11), "abc...wxyz");
  EXPECT_EQ(AbbreviateMiddle(abc, 4), "...z");
  EXPECT_EQ(AbbreviateMiddle(abc, 3), "...");
  EXPECT_EQ(AbbreviateMiddle(abc, 26), abc);
  EXPECT_EQ(AbbreviateMiddle(abc, 40), abc);

  // Either a point or a comma may be the decimal separator, and the last one counts: "1,000.500"
  // keeps its first comma. Without a separator the zeros belong to the number, as in "100". A
  // separator with nothing left behind it goes too.
  struct {
    const char* in;
    const char* out;
  } zeros[] = {
      {"2.50", "2.5"}, {"2.00", "2"},       {"10,0", "10"}, {"100", "100"},     {"0.0", "0"},
      {"", ""},        {"1.2.30", "1.2.3"}, {"7.", "7"},    {"-0.100", "-0.1"}, {"1,000.500", "1,000.5"}};
  for (const auto& z : zeros) EXPECT_EQ(TrimTrailingZeros(z.in), z.out) << z.in;
}

TEST(StringUtils, FloatToFixedWidth) {
  EXPECT_EQ(FloatToFixedWidthStr(0.5, 3, 8), "   0.500");
  EXPECT_EQ(FloatToFixedWidthStr(123.456, 2, 10), "    123.46");
  EXPECT_EQ(FloatToFixedWidthStr(-2.4, 1, 6), "  -2.4");
  // The width is a minimum; a longer number is not cut.
  EXPECT_EQ(FloatToFixedWidthStr(12345.5, 1, 3), "12345.5");
  // Values that would print as zero come out in exponent form.
  EXPECT_EQ(FloatToFixedWidthStr(0, 3, 8), "0.00E+000");
  EXPECT_EQ(FloatToFixedWidthStr(1e-7, 3, 8), "1.00E-007");
  // With three decimals 0.0004 would read 0.000. The exponent form has nine characters, so a width
  // of 10 adds one blank.
  EXPECT_EQ(FloatToFixedWidthStr(0.0004, 3, 10), " 4.00E-004");
  EXPECT_EQ(FloatToFixedWidthStr(-1e-7, 3, 8), "-1.00E-007");
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The last argument admits NaN, and the text then comes back without padding. Without that
  // argument the same value raises an error.
  EXPECT_EQ(FloatToFixedWidthStr(nan, 3, 8, true), "NAN");
  try {
    FloatToFixedWidthStr(nan, 3, 8);
    ADD_FAILURE() << "NaN accepted";
  } catch (const EKestError& e) {
    EXPECT_STREQ(e.what(), "A calculated value is NAN (Not a Number)");
  }
}

TEST(StringUtils, FontPickerScript) {
  // The empty name and the one starting with "@" must leave no entry. The expected text fixes
  // tabs, line ends and commas exactly.
  const std::string s = FontPickerScript("fontSel", {"Arial", "", "@Mincho", "DejaVu Sans"});
  EXPECT_EQ(s,
            "$(\"#fontSel\").fontpicker({\r\n"
            "\tshowOn: 'all',\r\n"
            "\tsettings: {\r\n"
            "\t\t'character': [\r\n"
            "\t\t\t'underline',\r\n"
            "\t\t\t'line-through'\r\n"
            "\t\t]\r\n"
            "\t},\r\n"
            "\tfamilies: [\r\n"
            "\t\t\t{  name: \"Arial\",\r\n"
            "\t\t\t   faces: [\"Arial\"]\r\n"
            "\t\t\t},\r\n"
            "\t\t\t{  name: \"DejaVu Sans\",\r\n"
            "\t\t\t   faces: [\"DejaVu Sans\"]\r\n"
            "\t\t\t}\r\n"
            "\t\t]\r\n"
            "});");
  // A skipped last entry leaves the comma on the one before it.
  EXPECT_NE(FontPickerScript("f", {"Arial", "@x"}).find("\t\t\t},\r\n\t\t]"), std::string::npos);
  // A name cannot end its string literal.
  const std::string odd = FontPickerScript("f", {"Bad\"); alert(1); //"});
  EXPECT_NE(odd.find("name: \"Bad\\\"); alert(1); //\","), std::string::npos);
}

TEST(StringUtils, Comparators) {
  TStringCount a("a", 1), b("b", 2), c("c", 3);
  // After these calls b has been incremented once more than a and c. The comparator goes by that
  // count alone: a and c compare as equal although their texts and constructor numbers differ.
  a.Increment();
  b.Increment();
  b.Increment();
  c.Increment();
  EXPECT_EQ(CompareStringCountsDescending(a, c), 0);
  EXPECT_EQ(CompareStringCountsDescending(b, a), -1);
  EXPECT_EQ(CompareStringCountsDescending(a, b), 1);

  TStringList list{"abc", "abd ", "", "ab", " abc"};
  EXPECT_EQ(CompareLinesByFirstDifference(list, 0, 1), 1);  // "abd" has the greater character
  EXPECT_EQ(CompareLinesByFirstDifference(list, 1, 0), -1);
  EXPECT_EQ(CompareLinesByFirstDifference(list, 2, 0), -1);  // the empty line first
  EXPECT_EQ(CompareLinesByFirstDifference(list, 0, 2), 1);
  EXPECT_EQ(CompareLinesByFirstDifference(list, 0, 3), 0);  // one begins with the other
  EXPECT_EQ(CompareLinesByFirstDifference(list, 0, 4), 0);  // equal once trimmed
  // None of these lines begins with another, so no pair compares as equal and the order is fully
  // determined. At the first difference the greater character goes first.
  TStringList sorted{"aab", "abc", "aba", "b"};
  sorted.CustomSort(CompareLinesByFirstDifference);
  EXPECT_EQ(sorted.ToVector(), (V{"b", "abc", "aba", "aab"}));
}

TEST(StringUtils, SitePatternClone) {
  TSitePatternFrequency p("ACGT", 7);
  p.Increment();
  p.Increment();
  // The copy must carry the two increments as well, not just the values given to the constructor.
  auto copy = p.Clone();
  EXPECT_EQ(copy->Text, "ACGT");
  EXPECT_EQ(copy->Number, 7);
  EXPECT_EQ(copy->Count, 2);
}

}  // namespace kest
