/*
 * Covers how TGeographicalInfo takes its fields from separate texts, writes them as a
 * "_{key=value|...}" suffix and reads that suffix back. Field texts that cannot be parsed give
 * false and a message, while broken braces in a command throw EKestError. A refused text leaves
 * the old field value in place, and the other fields are still processed. The last test reads a
 * similar suffix through TLexSeq, which splits it into a name and a table of values.
 */
#include <gtest/gtest.h>

#include "core/KestErrors.h"
#include "data/GeographicalInfo.h"
#include "formats/LexSeq.h"

namespace kest {

namespace {

// Leaves the six leading taxon texts empty so that a test can vary just the date and time; an
// empty text is no error.
bool Set(TGeographicalInfo& g, const std::string& year, const std::string& month, const std::string& day,
         const std::string& time, std::string& msg) {
  return g.SetFromTexts("", "", "", "", "", "", year, month, day, time, msg);
}

}  // namespace

TEST(GeographicalInfo, MonthTexts) {
  struct Case {
    const char* text;
    int month;
  };
  for (const Case& c :
       {Case{"jan", 1}, Case{"JANUARY", 1}, Case{"1", 1}, Case{"01", 1}, Case{"May", 5}, Case{"dec", 12}}) {
    TGeographicalInfo g;
    std::string msg;
    EXPECT_TRUE(Set(g, "", c.text, "", "", msg)) << c.text;
    EXPECT_EQ(g.Month, c.month) << c.text;
  }
  // "Janu" is neither the three-letter form nor the full name, and 13 is past December. Month
  // starts at 4 to show that a refused text does not reset it.
  for (const char* bad : {"Janu", "13"}) {
    TGeographicalInfo g;
    g.Month = 4;
    std::string msg;
    EXPECT_FALSE(Set(g, "", bad, "", "", msg));
    EXPECT_EQ(g.Month, 4);
    EXPECT_EQ(msg, std::string("failed to parse month (") + bad +
                       "). It should be something like January, jan, 1, or 01");
  }
  EXPECT_EQ(MonthName(0), "");
  EXPECT_EQ(MonthName(3), "March");
  EXPECT_EQ(MonthFromNumber(12), 12);
  // A number out of range becomes 0, the value whose MonthName is empty.
  EXPECT_EQ(MonthFromNumber(13), 0);
}

TEST(GeographicalInfo, DateAndTimeTexts) {
  TGeographicalInfo g;
  std::string msg;
  EXPECT_TRUE(Set(g, " 2003", "", "", "", msg));
  EXPECT_EQ(g.Year, 2003);
  TGeographicalInfo blank;
  EXPECT_TRUE(Set(blank, "   ", " ", "", "  ", msg));
  // Texts of blanks alone count as empty, so the year keeps its initial -1 and no failure is
  // reported.
  EXPECT_EQ(blank.Year, -1);
  EXPECT_TRUE(Set(g, "", "", "7", "13:59:59", msg));
  EXPECT_EQ(g.Day, 7);
  // The time is held as a fraction of a day: 13:59:59 is 50399 seconds, and 50399/86400 is about
  // 0.5833.
  EXPECT_NEAR(g.SamplingTime, (13 * 3600 + 59 * 60 + 59) / 86400.0, 1e-12);
  // Each failure overwrites the message; later steps still run.
  TGeographicalInfo bad;
  // Year and time both fail here; the time is handled last, so its message is the one left, and
  // the day between them is still stored.
  EXPECT_FALSE(Set(bad, "20x3", "", "9", "25:00", msg));
  EXPECT_EQ(bad.Day, 9);
  EXPECT_EQ(
      msg,
      "invalid time given(25:00) - should be formatted like 13:59:59 for example to represent 59 minutes and "
      "59 seconds past 1 pm");
  EXPECT_FALSE(Set(bad, "20x3", "", "", "", msg));
  EXPECT_EQ(msg, "failed to parse year: 20x3");
  EXPECT_FALSE(Set(bad, "", "", "x", "", msg));
  EXPECT_EQ(msg, "failed to parse day: x");
  TGeographicalInfo partial;
  partial.Year = 1999;
  partial.Day = 5;
  EXPECT_FALSE(partial.HasCompleteDate());
  partial.Month = 1;
  EXPECT_TRUE(partial.HasCompleteDate());
}

TEST(GeographicalInfo, CommandString) {
  TGeographicalInfo g;
  EXPECT_EQ(g.ToCommandString(), "");
  EXPECT_FALSE(g.HasInfoToWrite());
  EXPECT_FALSE(g.HasAnyInfo());
  g.Population = "X";
  EXPECT_EQ(g.ToCommandString(), "_{population=X}");
  TGeographicalInfo a;
  a.Group = "A";
  a.Year = 2003;
  a.Month = 3;
  // Unset fields are left out, and the month is written by name although it is held as a number.
  EXPECT_EQ(a.ToCommandString(), "_{group=A|year=2003|month=March}");
  a.Day = 9;
  // Half a day, written below as 12:00:00.
  a.SamplingTime = 0.5;
  a.City = "Oslo";
  EXPECT_EQ(a.ToCommandString(), "_{group=A|city=Oslo|year=2003|month=March|day=9|time=12:00:00}");
  TGeographicalInfo midnight;
  // A time of 0 does not count as information, so midnight on its own produces no suffix.
  midnight.SamplingTime = 0;
  EXPECT_FALSE(midnight.HasInfoToWrite());
  EXPECT_FALSE(midnight.HasAnyInfo());
  TGeographicalInfo negative;
  // The two questions differ for a negative year: -5 is not the initial -1, so there is some
  // information, but it is not a year that gets written.
  negative.Year = -5;
  EXPECT_FALSE(negative.HasInfoToWrite());
  EXPECT_TRUE(negative.HasAnyInfo());
}

TEST(GeographicalInfo, ParseFromCommand) {
  TGeographicalInfo g;
  // A plain name without braces is valid and leaves every field unset.
  EXPECT_TRUE(g.ParseFromCommand("Homo sapiens"));
  EXPECT_FALSE(g.HasAnyInfo());
  TGeographicalInfo a;
  EXPECT_TRUE(a.ParseFromCommand("Homo_{group=A|country=Kenya|year=2003|month=mar|day=4|time=08:30:00}"));
  EXPECT_EQ(a.Group, "A");
  EXPECT_EQ(a.Country, "Kenya");
  EXPECT_EQ(a.Month, 3);
  EXPECT_EQ(a.ToCommandString(), "_{group=A|country=Kenya|year=2003|month=March|day=4|time=08:30:00}");
  TGeographicalInfo back;
  // Writing and reading must be inverses: "mar" has become "March" in the text, and reading that
  // form again yields the same suffix.
  EXPECT_TRUE(back.ParseFromCommand(a.ToCommandString()));
  EXPECT_EQ(back.ToCommandString(), a.ToCommandString());
  // A bad value inside well-formed braces returns false with no exception, unlike the two brace
  // errors below.
  EXPECT_FALSE(TGeographicalInfo().ParseFromCommand("{year=abc}"));
  try {
    TGeographicalInfo().ParseFromCommand("x_{group=A");
    FAIL();
  } catch (const EKestError& e) {
    EXPECT_STREQ(e.what(), "Incomplete OTU command statement");
  }
  try {
    // Both braces are present but in the wrong order, which gets a different message from a brace
    // that is never closed.
    TGeographicalInfo().ParseFromCommand("x}{group=A");
    FAIL();
  } catch (const EKestError& e) {
    EXPECT_STREQ(e.what(), "Invalid OTU command statement");
  }
}

TEST(GeographicalInfo, ValuesTheSuffixCannotCarryAreRefusedWithAMessage) {
  // These characters shape the suffix itself: | parts the fields, = parts key from value and }
  // ends the list. A value holding one could not be read back as it was.
  for (const char* bad : {"a|b", "a}b", "a=b"}) {
    TGeographicalInfo g;
    g.Species = "old";
    std::string msg;
    EXPECT_FALSE(g.SetFromTexts("ok", bad, "", "", "", "", "", "", "", "", msg)) << bad;
    EXPECT_EQ(g.Species, "old");
    // The refusal concerns the species alone; the group given in the same call is stored.
    EXPECT_EQ(g.Group, "ok");
    EXPECT_EQ(msg, std::string("The species \"") + bad +
                       "\" cannot be stored: taxon information may not contain the characters |, } or =");
  }
}

TEST(LexSeqMetadata, SplitsNameAndKeys) {
  const TLexSeq reader;
  const TOtuMetadata m =
      reader.ParseOtuMetadata("  Pan troglodytes_{ group=outgroup | species=P. t. | x=y } ");
  // Blanks around the name, keys and values are trimmed, blanks inside a value stay, and the
  // unknown key x does not stop the parsing. The group "outgroup" also sets IsOutgroup.
  EXPECT_EQ(m.Name, "Pan troglodytes");
  EXPECT_EQ(m.Values[0], "outgroup");
  EXPECT_EQ(m.Values[1], "P. t.");
  EXPECT_TRUE(m.IsOutgroup);
  EXPECT_EQ(reader.ParseOtuMetadata(" plain ").Name, "plain");
}

}  // namespace kest
