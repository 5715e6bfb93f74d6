/*
 * Follows a sampling date from the text of a taxon label to the taxon record: parsing under
 * different settings, searching a list of labels, converting to decimal years, and the thread that
 * hands the dates to the taxa. A finder keeps its settings between calls, so mode, format,
 * position and digits are set before ParseLabel or FindTipDates runs. A search leaves one slot per
 * label in the finder, null where no date was found, and messages name the labels that failed.
 * Decimal years are checked against a table from the test data.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "core/DateTime.h"
#include "core/KestErrors.h"
#include "data/OtuInfo.h"
#include "data/TipDatesFinder.h"
#include "support/TestSupport.h"
#include "tree/CalibrationReader.h"

namespace kest {
namespace {

TStringList Labels(std::initializer_list<std::string> labels) {
  TStringList l;
  for (const std::string& s : labels) l.Add(s);
  return l;
}

// The cases below fill this positionally and leave the tail at its defaults, so the order of the
// fields matters: {true, "yyyy"} is a calendar search at dpBeginningOfName without a delimiter.
struct TSettings {
  bool calendar = false;
  std::string format = "yyyy-mm-dd";
  TDatePosition position = dpBeginningOfName;
  int digits = 0;
  std::string delimiter;
  int mode = kSettingsSearch;
};

TEST(TipDatesFinder, LabelsByTheSettings) {
  // Read from the clock because the last case needs a year that still lies ahead: the current year
  // plus 3 has to be refused as a sampling date.
  const int year = YearOf(Date());
  struct Case {
    std::string label;
    TSettings s;
    int year, month, day;  // year 0: no date
  };
  const TSettings calendar{true};
  // Parts that the format or the digit count does not cover come out as 1: "s_201905" gives
  // 2019-05-01 and "s_2019" gives 2019-01-01. A text that fits the format but is no real date,
  // such as month 13, finds nothing. Two-digit years land in either century, 98 in 1998 and 05 in
  // 2005. With two dates in a label the position decides: dpLastNumber takes 2020-02-03 and
  // dpSecondNumberFromLast takes 2019-05-01.
  const Case cases[] = {
      {"A_2019-05-01", calendar, 2019, 5, 1},
      {"B_2020-12-31", calendar, 2020, 12, 31},
      {"A_2019-05-01", {true, "yyyy-mm-dd", dpBeginningOfName, 0, "_"}, 2019, 5, 1},
      {"A_2019-05-01_", {true, "yyyy-mm-dd", dpBeginningOfName, 0, "2019-05-01_"}, 0, 0, 0},
      {"x_2019-05-01_2020-02-03", {true, "yyyy-mm-dd", dpLastNumber}, 2020, 2, 3},
      {"x_2019-05-01_2020-02-03", {true, "yyyy-mm-dd", dpSecondNumberFromLast}, 2019, 5, 1},
      {"x_2019-05-01", {true, "yyyy-mm-dd", dpSecondNumber}, 0, 0, 0},
      {"x_2019-13-01", calendar, 0, 0, 0},
      {"s_05/01/2019", {true, "mm/dd/yyyy"}, 2019, 5, 1},
      {"s_01.05.2019", {true, "dd.mm.yyyy"}, 0, 0, 0},  // a "." of the format is no wildcard
      {"s_20190501", {true, "yyyymmdd"}, 2019, 5, 1},
      {"s_201905", {true, "yyyymm"}, 2019, 5, 1},
      {"s_2019", {true, "yyyy"}, 2019, 1, 1},
      {"s_98", {true, "yy"}, 0, 0, 0},  // a format shorter than 3 characters finds nothing
      {"s_20191301", {true, "yyyymmdd"}, 0, 0, 0},
      {"isolate98", {false, "", dpEndOfName, 2}, 1998, 1, 1},
      {"isolate05", {false, "", dpEndOfName, 2}, 2005, 1, 1},
      {"2011_isolate", {false, "", dpBeginningOfName, 4}, 2011, 1, 1},
      {"s1_12_2014", {false, "", dpSecondNumber, 4}, 0, 0, 0},
      {"s1_12_2014", {false, "", dpFirstNumber, 4}, 2014, 1, 1},
      {"s1_12_2014_7", {false, "", dpThirdNumber, 4}, 2014, 1, 1},
      {"v_2013.5_2014", {false, "", dpLastNumber, 4}, 2014, 1, 1},
      {"v_1999_2013_2014", {false, "", dpThirdNumberFromLast, 4}, 1999, 1, 1},
      {"v|2012", {false, "", dpBeginningOfName, 4, "|"}, 2012, 1, 1},
      {"v|", {false, "", dpBeginningOfName, 4, "|"}, 0, 0, 0},
      {"s12_2019_05_1999", {false, "", dpBeginningOfName, 0, "", kTimestampSearch}, 2019, 1, 1},
      {"s_98_x", {false, "", dpBeginningOfName, 0, "", kTimestampSearch}, 1998, 1, 1},
      {"s_" + std::to_string(year + 3), {false, "", dpBeginningOfName, 0, "", kTimestampSearch}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // A new finder for each case keeps the settings of one row from leaking into the next.
    TTipDatesFinder f;
    f.SetSearchMode(c.s.mode);
    f.SetIsCalendarDate(c.s.calendar);
    f.SetDateFormat(c.s.format);
    f.SetDatePosition(c.s.position);
    f.SetYearDigits(c.s.digits);
    f.SetDelimiter(c.s.delimiter);
    f.SetUseDelimiter(!c.s.delimiter.empty());
    int32_t y = 0;
    uint16_t m = 0, d = 0;
    const bool found = f.ParseLabel(c.label, y, m, d);
    // Year 0 in the table stands for "no date", so it decides the expected result, and the date
    // parts are compared only after a hit.
    EXPECT_EQ(found, c.year != 0) << c.label << " " << c.s.format;
    if (found) {
      EXPECT_EQ(y, c.year) << c.label;
      EXPECT_EQ(m, c.month) << c.label;
      EXPECT_EQ(d, c.day) << c.label;
    }
  }
}

TEST(TipDatesFinder, SearchOverLabels) {
  TTipDatesFinder f;
  f.SetSearchMode(kSettingsSearch);
  f.SetIsCalendarDate(true);
  EXPECT_TRUE(f.FindTipDates(Labels({"A_2019-05-01", "B_2020-12-31", "'A_b_2019-01-01'"})));
  ASSERT_EQ(f.NumTipDatesFound(), 3);
  // The sampled day counts as elapsed. May 1 is day 31 + 28 + 31 + 30 + 1 = 121 of 365, and
  // December 31 of the leap year 2020 is 366 / 366, which gives 2021.0 on the next line.
  EXPECT_DOUBLE_EQ(f.TipDates()[0]->DecimalYear(), 2019 + 121.0 / 365);
  EXPECT_DOUBLE_EQ(f.TipDates()[1]->DecimalYear(), 2021.0);
  // In a quoted label the underscores turn into spaces and the quotes stay; the unquoted label in
  // the calibration line below keeps its underscores.
  EXPECT_EQ(f.TipDates()[2]->Name, "'A b 2019-01-01'");
  EXPECT_EQ(f.TipDates()[0]->DateString(), "2019-05-01");
  EXPECT_EQ(f.TipDates()[0]->CalibrationLine(), "!Taxon='A_2019-05-01' sampleTime=2019-05-01;");

  // One label without a date makes the result false, yet the other dates are kept. The slots still
  // match the labels: three of them, with null at index 1.
  EXPECT_FALSE(f.FindTipDates(Labels({"A_2019-05-01", "nodate", "C_2001-02-03"})));
  EXPECT_EQ(f.NumTipDatesFound(), 2);
  EXPECT_EQ(f.CopyTipDates().size(), 3u);
  EXPECT_EQ(f.CopyTipDates()[1], nullptr);
  EXPECT_EQ(f.Messages.Text(), "failed to extract data from taxon label: nodate\r\n");
  const TStringList lines = f.TipDatesAsCalibrations();
  ASSERT_EQ(lines.Count(), 2);
  // The calibration reader takes the lines back as the same dates.
  TCalibrationArray read = TCalibrationReader(3).ParseLines(lines);
  ASSERT_EQ(read.size(), 2u);
  EXPECT_DOUBLE_EQ(read[1]->GetMinTime(), f.TipDates()[2]->DecimalYear());
  EXPECT_FALSE(f.FindTipDates(TStringList()));
  f.SetIsCalendarDate(false);
  f.SetYearDigits(4);
  f.SetDatePosition(dpFirstNumber);
  // Four zeros have the right number of digits but give no valid year, so slot 0 stays null while
  // s_1999 is still found.
  EXPECT_FALSE(f.FindTipDates(Labels({"s_0000", "s_1999"})));
  EXPECT_EQ(f.CopyTipDates()[0], nullptr);
  EXPECT_EQ(f.TipDates()[1]->Year, 1999);

  // The setter takes an unknown mode without complaint; the search is what throws.
  f.SetSearchMode(3);
  EXPECT_THROW(f.FindTipDates(Labels({"x"})), EKestError);
  // Index 7 is the last valid position, so 8 is the first value past the end.
  EXPECT_THROW(DatePositionFromIndex(8), EKestError);
  EXPECT_EQ(DatePositionFromIndex(7), dpLastNumber);
}

TEST(TipDatesFinder, AStopKeepsTheDatesFoundSoFar) {
  TTipDatesFinder f;
  f.SetSearchMode(kSettingsSearch);
  f.SetIsCalendarDate(true);
  // With no minimum interval between reports, the callbacks do not depend on how fast the search
  // runs.
  f.ProgressIntervalMs = 0;
  std::vector<int> percents;
  f.OnProgress = [&](int percent, const std::string& status) {
    EXPECT_EQ(status, "Search for timestamps");
    percents.push_back(percent);
    return percents.size() == 3;
  };
  EXPECT_THROW(f.FindTipDates(Labels({"a_2001-01-01", "b_2002-01-01", "c_2003-01-01", "d_2004-01-01"})),
               EAbort);
  // Four labels make steps of 25 percent. The third report, 50, comes once the third label has
  // been parsed, so three dates are already stored when the callback stops the search.
  EXPECT_EQ(percents, (std::vector<int>{0, 25, 50}));
  EXPECT_EQ(f.NumTipDatesFound(), 3);
}

TEST(TipDatesFinder, CleanedLabels) {
  struct Case {
    std::string label, name;
  };
  // Quoted labels get spaces for underscores, unquoted ones only lose their outer blanks, and a
  // lone quote is not taken for a quoted label.
  for (const Case& c : {Case{"'A_b_2019'", "'A b 2019'"}, Case{"  A_b  ", "A_b"}, Case{"'", "'"}})
    EXPECT_EQ(TTipDate::CleanLabel(c.label), c.name);
  EXPECT_THROW(TTipDate::Create("x", 0, 1, 1), EConvertError);
}

// Python's datetime day-of-year arithmetic on seeded dates (tests/data/divtime/decimal_years.py).
TEST(TipDatesFinder, DecimalYearsEqualPython) {
  std::ifstream in(test::DataPath("divtime/decimal_years.csv"));
  ASSERT_TRUE(in.good());
  std::string line;
  // The first line is the header and is thrown away.
  std::getline(in, line);
  int rows = 0;
  while (std::getline(in, line)) {
    const size_t comma = line.find(',');
    const std::string date = line.substr(0, comma);
    const double expected = std::stod(line.substr(comma + 1));
    EXPECT_DOUBLE_EQ(DecimalYearFromDateText(date), expected) << date;
    int y, m, d;
    // The date goes through EncodeDate and DecodeDate before it reaches TTipDate, so an error in
    // either direction would show as a wrong decimal year.
    DecodeDate(
        EncodeDate(std::stoi(date.substr(0, 4)), std::stoi(date.substr(5, 2)), std::stoi(date.substr(8, 2))),
        y, m, d);
    EXPECT_DOUBLE_EQ(
        TTipDate::Create("t", y, static_cast<uint16_t>(m), static_cast<uint16_t>(d))->DecimalYear(), expected)
        << date;
    ++rows;
  }
  // Without this count a shortened or empty table would pass with few comparisons or none.
  EXPECT_EQ(rows, 1000);
  // These fail in different ways: a missing day, the wrong separator, a day that February lacks,
  // trailing text and no text.
  for (const char* bad : {"2019-5", "2019/05/01", "2019-02-30", "x", "2019-05-01x", ""})
    EXPECT_THROW(DecimalYearFromDateText(bad), EConvertError) << bad;
}

TEST(ParseTipDatesThread, DatesReachTheTaxaOnTheHandlersThread) {
  TAllOtuInfo taxa;
  taxa.SetNoOfOtus(2);
  for (int i = 0; i < 2; ++i) {
    auto o = std::make_unique<TOtuInfo>();
    o->Id = i;
    o->Name = i == 0 ? "a_20010203" : "b_19991231";
    taxa.SetInfo(i, std::move(o));
  }
  TParseTipDatesThread thread("yyyymmdd", Labels({"a_20010203", "b_19991231"}));
  bool applied = false;
  // The handler is set before Start so that it is in place however soon the thread ends. It
  // receives the base type, hence the cast.
  thread.OnTerminate = [&](TKESTThread& t) {
    static_cast<TParseTipDatesThread&>(t).ApplyTipDates(taxa);
    applied = true;
  };
  ASSERT_TRUE(thread.Start());
  thread.WaitFor();
  EXPECT_TRUE(thread.Success());
  EXPECT_TRUE(applied);
  EXPECT_EQ(taxa.GetInfo(0)->GetYear(), 2001);
  EXPECT_EQ(taxa.GetInfo(1)->GetMonth(), 12);

  // A label without a date does not keep the thread from starting; the failure is seen only after
  // WaitFor. The message comes without the line break that Messages.Text() has in the finder.
  TParseTipDatesThread failing("yyyymmdd", Labels({"a_20010203", "b"}));
  ASSERT_TRUE(failing.Start());
  failing.WaitFor();
  EXPECT_FALSE(failing.Success());
  EXPECT_EQ(failing.GetMessages(), "failed to extract data from taxon label: b");
}

}  // namespace
}  // namespace kest
