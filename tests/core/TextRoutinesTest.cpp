/*
 * Fixes the exact results of the routines that clean names, pad and shorten text, split lists and
 * decode Base64. Most cases sit at a limit: width zero, a length just below or above a cap, an
 * empty separator, missing padding. Several routines change their argument or fill a list or
 * stream passed in, so the tests hand over fresh copies or old content on purpose.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "core/KestErrors.h"
#include "core/TextRoutines.h"

namespace kest {

namespace {
using V = std::vector<std::string>;
}

TEST(TextRoutines, CleanTaxonName) {
  // Underscores, commas, semicolons and symbols such as # and % turn into blanks, runs of blanks
  // shrink to one, and the ends are trimmed. Hyphens, points, brackets, slashes and a few other
  // signs stay. The two bytes of the accented letter become blanks that merge with the one after
  // them.
  struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"  ##Homo sapiens (1)  ", "Homo sapiens (1)"},
      {"#$%^&", ""},
      {"a%b", "a b"},
      {"", ""},
      {"   ", ""},
      {"-x_y  z", "-x y z"},
      {"__.Mus__musculus", ".Mus musculus"},
      {"E. coli K-12/MG1655:a=b\\c|d*", "E. coli K-12/MG1655:a=b\\c|d*"},
      {"Bos\ttaurus\r\n", "Bos taurus"},
      {"'Pan' \"troglodytes\"", "Pan troglodytes"},
      {"Canis;lupus,familiaris", "Canis lupus familiaris"},
      {"Caf\xC3\xA9 noir", "Caf noir"},  // bytes outside ASCII become blanks, never half a character
  };
  for (const auto& c : cases) {
    // Two copies, because both functions rewrite their argument; they have to agree on the whole
    // table.
    std::string a = c.in, b = c.in;
    CleanTaxonName(a);
    NormalizeTaxonName(b);
    EXPECT_EQ(a, c.out) << c.in;
    EXPECT_EQ(b, c.out) << c.in;
  }
  std::string longName(1500, 'a');
  longName[1023] = ' ';
  CleanTaxonName(longName);
  EXPECT_EQ(longName, std::string(1023, 'a'));  // cut to 1024, then the trailing blank removed
}

TEST(TextRoutines, CleanCodeName) {
  // Unlike in taxon names, a hyphen becomes a blank here.
  std::string s = "  My   code-table #2 ";
  CleanCodeName(s, 40);
  EXPECT_EQ(s, "My code table 2");
  std::string fifty;
  for (int i = 0; i < 50; ++i) fifty.push_back(static_cast<char>('a' + i % 26));
  std::string cut = fifty;
  CleanCodeName(cut, 40);
  EXPECT_EQ(cut, fifty.substr(0, 40));
  std::string whole = fifty;
  // A limit of 0 means that nothing is cut.
  CleanCodeName(whole, 0);
  EXPECT_EQ(whole, fifty);
  std::string trailing = "abc def";
  // The cut to 4 leaves "abc ", so trimming has to follow the cut.
  CleanCodeName(trailing, 4);
  EXPECT_EQ(trailing, "abc");
}

TEST(TextRoutines, BlankFilling) {
  EXPECT_EQ(Spaces(3), "   ");
  EXPECT_EQ(Spaces(0), "");
  EXPECT_EQ(Spaces(-2), "");
  EXPECT_EQ(PadStrRight("ab", 5), "ab   ");
  EXPECT_EQ(PadStrRight("abcdef", 5), "abcdef");
  EXPECT_EQ(PadStrRight("ab", 1023).size(), 1023u);
  // Padding works up to a width of 1023; at 1024 the text comes back as it was.
  EXPECT_EQ(PadStrRight("ab", 1024), "ab");
  EXPECT_EQ(PadRightSpaces("ab", 4), "ab  ");
  // The width is capped at 40, yet a text that is already longer keeps its full length.
  EXPECT_EQ(PadWithSpaces("abc", 60).size(), 40u);
  EXPECT_EQ(PadWithSpaces("abc", 6), "abc   ");
  EXPECT_EQ(PadWithSpaces(std::string(45, 'x'), 60), std::string(45, 'x'));

  const std::string thirty = "abcdefghijklmnopqrstuvwxyz0123";
  // The marker takes 5 of the 20 places. The other 15 are split into 8 at the front and 7 at the
  // back. A width of 4 has no room for the marker, so the text is simply cut.
  EXPECT_EQ(FitTextToWidth(thirty, 20), "abcdefgh[...]xyz0123");
  EXPECT_EQ(FitTextToWidth(thirty, 20).size(), 20u);
  EXPECT_EQ(FitTextToWidth("abc", 6), "abc   ");
  EXPECT_EQ(FitTextToWidth(thirty, 30), thirty);
  EXPECT_EQ(FitTextToWidth(thirty, 4), "abcd");
  EXPECT_EQ(FitTextToWidth(thirty, 0), "");
}

TEST(TextRoutines, SmallConversions) {
  // Trimming comes first, then each inner blank becomes its own underscore, so two blanks give
  // two.
  EXPECT_EQ(SpacesToUnderscores("  Homo sapiens  x "), "Homo_sapiens__x");
  EXPECT_EQ(FormatWindowCaption("  Tree Explorer "), "K12: Tree Explorer");
  EXPECT_EQ(BoolToLowerStr(true), "true");
  EXPECT_EQ(BoolToLowerStr(false), "false");
  EXPECT_TRUE(StrEndsWith("tree.nwk", ".nwk"));
  EXPECT_TRUE(StrEndsWith("tree.nwk", ""));
  EXPECT_FALSE(StrEndsWith("tree.nwk", ".NWK"));
  EXPECT_FALSE(StrEndsWith("k", "nwk"));
  EXPECT_EQ(RemoveBlanks(" a b\tc "), "ab\tc");
}

TEST(TextRoutines, SplitTextToStrings) {
  TStringList list{"stale"};
  // The last argument drops pieces that are empty or blank. Without it they stay, including the
  // empty one after a separator at the very end.
  SplitTextToStrings("a,,b, ", ",", list, true);
  EXPECT_EQ(list.ToVector(), (V{"a", "b"}));
  SplitTextToStrings("a,,b, ", ",", list, false);
  EXPECT_EQ(list.ToVector(), (V{"a", "", "b", " "}));
  SplitTextToStrings("x::y::", "::", list, false);
  EXPECT_EQ(list.ToVector(), (V{"x", "y", ""}));
  SplitTextToStrings("no separator", ";", list, false);
  EXPECT_EQ(list.ToVector(), (V{"no separator"}));
  SplitTextToStrings("abc", "", list, false);
  EXPECT_EQ(list.ToVector(), (V{"abc"}));
}

TEST(TextRoutines, RegexReplaceInList) {
  // Name and value are rewritten separately, so the "=" between them survives a pattern that would
  // remove it. With an empty name the sign is lost and the value stands alone.
  TStringList in{"Homo sapiens=Hs 1", "Mus musculus", "Pan troglodytes=", "=x y"};
  TStringList out = RegexReplaceInList(in, "[^A-Za-z0-9]", "");
  EXPECT_EQ(out.ToVector(), (V{"Homosapiens=Hs1", "Musmusculus", "Pantroglodytes=", "xy"}));
  // The replacement is literal: no group substitution.
  TStringList groups = RegexReplaceInList(TStringList{"ab ab"}, "(a)b", "$1");
  EXPECT_EQ(groups.ToVector(), (V{"$1 $1"}));
  EXPECT_THROW(RegexReplaceInList(in, "[unclosed", ""), EKestError);
}

TEST(TextRoutines, Base64ToStream) {
  std::stringstream blank;
  blank << "keep";
  // Blank input is refused before the stream is touched.
  EXPECT_FALSE(Base64ToStream("   \t ", blank));
  EXPECT_EQ(blank.str(), "keep");

  // Blanks and line breaks inside the text are skipped, and missing "=" signs at the end do no
  // harm.
  struct {
    const char* text;
    const char* bytes;
  } cases[] = {{"SGVsbG8sIHdvcmxkIQ==", "Hello, world!"},
               {"SGVsbG8sIHdvcmxkIQ", "Hello, world!"},  // missing padding
               {"  TWFu\r\nTWE= ", "ManMa"},
               {"TQ", "M"}};
  for (const auto& c : cases) {
    std::stringstream s;
    EXPECT_TRUE(Base64ToStream(c.text, s));
    EXPECT_EQ(s.str(), c.bytes) << c.text;
    // The stream must be ready for reading from its start, as the next extraction confirms.
    EXPECT_EQ(s.tellg(), 0);
    std::string first;
    s >> first;
    EXPECT_FALSE(first.empty());
  }
  std::stringstream binary;
  EXPECT_TRUE(Base64ToStream("AP8A", binary));
  // The explicit length is needed because a C string would end at the first zero byte.
  EXPECT_EQ(binary.str(), std::string("\x00\xFF\x00", 3));
}

}  // namespace kest
