/*
 * Pins down the behaviour of Pascal-style library routines: formatting and parsing of numbers,
 * rounding, text editing, string lists and dates. Most tests compare a call with a literal result,
 * so a row that changes means that text written or read elsewhere changes as well. The length
 * routines for numbers are instead measured against the text that FloatToStr produces. Two
 * rounding rules live side by side: the numeric routines send halves to the even neighbour, while
 * formatting sends them away from zero.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "core/DateTime.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/StringList.h"

namespace kest {

TEST(Format, DirectivesAsTheOriginalWritesThem) {
  // A precision on %d is a least number of digits, filled with zeros. The sign is not counted, so
  // -42 with four digits takes five characters.
  EXPECT_EQ(Format("%d|%5d|%-5d|%.4d|%.4d", 42, 42, 42, 42, -42), "42|   42|42   |0042|-0042");
  EXPECT_EQ(Format("%n|%.0n|%.1n", 1234567.891, 1234567.891, -999.95), "1,234,567.89|1,234,568|-1,000.0");
  // The precision of %e counts significant digits, not decimals: three of them turn 12345 into
  // 1.23. Without a precision there are 15, and the exponent has at least three digits.
  EXPECT_EQ(Format("%.3e|%.3e|%e", 12345.0, -0.000123, 0.0), "1.23E+004|-1.23E-004|0.00000000000000E+000");
  // 0.125 is an exact half in binary and goes up to 0.13. 2.675 is stored slightly below its half
  // and gives 2.67, so the stored value decides, not its short decimal text.
  EXPECT_EQ(Format("%8.3f|%.2f|%.2f|%f", 0.5, 0.125, 2.675, 3.0), "   0.500|0.13|2.67|3.00");
  EXPECT_EQ(Format("%s|%.2s|%6s|%-4s|", "x", "abc", "ab", "ab"), "x|ab|    ab|ab  |");
  EXPECT_EQ(Format("%x|%.4x|%%|%u", 255, 255, -1), "FF|00FF|%|4294967295");
  // An index also moves the position for the directives after it: %0:s takes "a", and the plain %s
  // then continues with "b".
  EXPECT_EQ(Format("%1:s %0:s %s", "a", "b"), "b a b");
  // Each star takes one argument ahead of the value, so 5 is the width for 42 and 1 the precision
  // for 2.25.
  EXPECT_EQ(Format("%*d|%.*f", 5, 42, 1, 2.25), "   42|2.3");
  EXPECT_EQ(Format("%g|%g|%g|%g", 1e20, 0.5, 1e-7, 123456.0), "1E20|0.5|1E-7|123456");
  // A negative number that rounds to zero loses its sign. The half goes to 1 here, whereas
  // Round(0.5) gives 0.
  EXPECT_EQ(Format("%.1f|%.0f", -0.04, 0.5), "0.0|1");
}

TEST(Format, MismatchedArgumentsRaise) {
  // Argument types must match the directive: a float is not cut to an integer, and an integer is
  // not widened to a float.
  EXPECT_THROW(Format("%d", 1.5), EConvertError);
  EXPECT_THROW(Format("%f", 3), EConvertError);
  EXPECT_THROW(Format("%s %s", "only one"), EConvertError);
  EXPECT_THROW(Format("%q", 1), EConvertError);
}

TEST(FloatToStrF, FormatsPrecisionsAndDigits) {
  // The field prec limits the significant digits; digits sets the decimals, or the least exponent
  // digits for ffExponent. When the integer part needs more than prec digits, the fixed form gives
  // way to an exponent: 123456 with prec 3 becomes 1.23E+005. The general form stays plain for
  // 0.00001234 and changes to an exponent one decade lower.
  struct Case {
    double v;
    TFloatFormat f;
    int prec, digits;
    const char* want;
  } cases[] = {
      {1234.5678, ffFixed, 15, 2, "1234.57"},
      {1234.5678, ffNumber, 15, 2, "1,234.57"},
      {1234.5678, ffExponent, 4, 2, "1.235E+03"},
      {1234.5678, ffGeneral, 6, 0, "1234.57"},
      {0.00001234, ffGeneral, 15, 0, "0.00001234"},
      {0.000001234, ffGeneral, 15, 0, "1.234E-6"},
      {1e15, ffGeneral, 15, 0, "1E15"},
      {123456789012345.0, ffGeneral, 15, 0, "123456789012345"},
      {99.99, ffGeneral, 3, 0, "100"},
      {999.96, ffFixed, 15, 1, "1000.0"},
      {123456.0, ffFixed, 3, 1, "1.23E+005"},
      {-0.0, ffFixed, 15, 2, "0.00"},
      {0.5, ffExponent, 1, 0, "5E-1"},
      {1e100, ffExponent, 3, 3, "1.00E+100"},
  };
  for (const Case& c : cases) EXPECT_EQ(FloatToStrF(c.v, c.f, c.prec, c.digits), c.want) << c.v;
  EXPECT_EQ(FloatToStr(0.1), "0.1");
  EXPECT_EQ(FloatToStr(1.0 / 3.0), "0.333333333333333");
  EXPECT_EQ(FloatToStr(-2.5), "-2.5");
  EXPECT_EQ(FloatToStr(std::nan("")), "Nan");
  EXPECT_EQ(FloatToStr(-std::numeric_limits<double>::infinity()), "-Inf");
  TFormatSettings comma;
  comma.DecimalSeparator = ',';
  comma.ThousandSeparator = '.';
  // Both separators are swapped, so a routine that used a fixed character for either would show
  // up.
  EXPECT_EQ(FloatToStrF(1234.5, ffNumber, 15, 1, comma), "1.234,5");
}

// Column widths are measured from this length for every number cell of an export.
TEST(FloatToStrF, LengthOfTheGeneralTextWithoutTheText) {
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<double> values = {0.0,
                                -0.0,
                                0.1,
                                0.5,
                                -2.5,
                                1e-4,
                                1e-5,
                                9.9999999999999999e-5,
                                123456789012345.0,
                                1e15,
                                1e16,
                                -1e16,
                                999999999999999.9,
                                0.99999999999999999,
                                1e-300,
                                1e300,
                                5e-324,
                                inf,
                                -inf,
                                std::nan(""),
                                1.0 / 3,
                                2.0 / 3,
                                0.30000001192092896};
  std::mt19937_64 rng(1220);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::uniform_int_distribution<int> exp10(-40, 40);
  for (int i = 0; i < 20000; ++i) {
    // The power reaches 1e40, beyond the float range, and a conversion out of that range is
    // undefined. The limit of 1e38 below keeps such values as doubles.
    const double x = unit(rng) * std::pow(10.0, exp10(rng));
    // Half as the single-precision values that the writer measures.
    values.push_back(i % 2 || x > 1e38 ? x : static_cast<double>(static_cast<float>(-x)));
  }
  int mismatches = 0;
  for (const double v : values) {
    const int want = static_cast<int>(FloatToStr(v).size());
    if (FloatToStrLength(v) != want && mismatches++ < 20)
      ADD_FAILURE() << v << ": " << FloatToStrLength(v) << " against " << FloatToStr(v);
    // The bound may exceed the real length but must not fall below it, or a column sized by it
    // would be too narrow.
    if (FloatToStrLengthBound(v) < want && mismatches++ < 20)
      ADD_FAILURE() << v << ": bound " << FloatToStrLengthBound(v) << " below " << FloatToStr(v);
  }
  EXPECT_EQ(mismatches, 0);
  // The bound is tight enough to save the work: values of one decade share it.
  EXPECT_EQ(FloatToStrLengthBound(0.5), 17);
  // Fifteen significant digits and a point make 16. A value such as 0.5 needs a leading zero as
  // well, hence 17, though its actual text has three characters.
  EXPECT_EQ(FloatToStrLengthBound(1.25), 16);
}

TEST(Round, HalvesGoToTheEvenNeighbour) {
  const std::pair<double, int64_t> cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2},   {-0.5, 0}, {-1.5, -2},
                                              {2.4, 2}, {2.6, 3}, {-2.6, -3}, {3.5, 4}};
  for (auto [v, want] : cases) EXPECT_EQ(Round(v), want) << v;
  EXPECT_EQ(Trunc(-2.7), -2);
  // A corrupt file's huge number saturates rather than being undefined.
  EXPECT_EQ(Trunc(6.9e19), std::numeric_limits<int64_t>::max());
  // Saturation holds at the lower end too, and for Round as well as Trunc. NaN has no nearest
  // integer and gives 0.
  EXPECT_EQ(Round(-6.9e19), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(Trunc(std::nan("")), 0);
  EXPECT_DOUBLE_EQ(Frac(-2.75), -0.75);
  EXPECT_DOUBLE_EQ(RoundTo(1.2345, -2), 1.23);
  // The second argument is a power of ten, so 2 means hundreds: 1250 / 100 = 12.5 goes to the even
  // 12 and gives 1200. Negative powers stand for decimals.
  EXPECT_DOUBLE_EQ(RoundTo(1250.0, 2), 1200.0);
}

TEST(StrToInt, AcceptsWhatTheOriginalAccepts) {
  // The prefixes choose the base: $ and 0x are hexadecimal, & is octal (1 * 8 + 7 = 15) and % is
  // binary (4 + 1 = 5).
  const std::pair<const char*, int32_t> good[] = {{"42", 42},
                                                  {" 42", 42},
                                                  {"\t-7", -7},
                                                  {"+7", 7},
                                                  {"$FF", 255},
                                                  {"0x10", 16},
                                                  {"-2147483648", std::numeric_limits<int32_t>::min()},
                                                  {"&17", 15},
                                                  {"%101", 5}};
  for (auto [s, want] : good) {
    int32_t v = 0;
    EXPECT_TRUE(TryStrToInt(s, v)) << s;
    EXPECT_EQ(v, want) << s;
  }
  // Leading blanks are accepted but trailing ones are not. 2147483648 is one above the largest
  // 32-bit value and is refused instead of wrapping round.
  for (const char* bad : {"42 ", "", "1.0", "2147483648", "abc", "-", "0x", "12a"}) {
    int32_t v;
    EXPECT_FALSE(TryStrToInt(bad, v)) << bad;
  }
  EXPECT_EQ(StrToIntDef("x", -1), -1);
  EXPECT_EQ(StrToInt64("9000000000"), 9000000000LL);
  try {
    StrToInt("4x");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "\"4x\" is an invalid integer");
  }
}

TEST(StrToFloat, ParsesWithTheGivenSeparator) {
  // Unlike the integer routines, this one takes blanks on both sides.
  const std::pair<const char*, double> good[] = {{"1.5", 1.5},  {" 1.5 ", 1.5}, {"1e3", 1000},
                                                 {"-.5", -0.5}, {"1.", 1.0},    {"2E-2", 0.02}};
  for (auto [s, want] : good) EXPECT_DOUBLE_EQ(StrToFloat(s), want) << s;
  // A number beyond the double range is refused instead of becoming infinity, and the words for
  // infinity and NaN are not numbers either.
  for (const char* bad : {"", ".", "1,5", "abc", "1e", "1.5x", "inf", "nan", "1e400"}) {
    double v;
    EXPECT_FALSE(TryStrToFloat(bad, v)) << bad;
  }
  TFormatSettings comma;
  comma.DecimalSeparator = ',';
  EXPECT_DOUBLE_EQ(StrToFloat("1,5", comma), 1.5);
  // The given separator replaces the point; the two are not accepted side by side.
  EXPECT_THROW(StrToFloat("1.5", comma), EConvertError);
}

TEST(TextRoutines, ComparisonAndEditing) {
  EXPECT_LT(CompareText("abc", "ABD"), 0);
  EXPECT_EQ(CompareText("Abc", "aBC"), 0);
  // Upper-cased, '_' sorts after letters; lower-cased, before them.
  EXPECT_GT(CompareText("a_b", "aab"), 0);
  EXPECT_LT(AnsiCompareText("a_b", "aab"), 0);
  EXPECT_TRUE(SameText("Kest", "KEST"));
  EXPECT_EQ(Trim(" \t x y \r\n"), "x y");
  EXPECT_EQ(StringReplace("aXbxc", "x", "-", rfReplaceAll | rfIgnoreCase), "a-b-c");
  EXPECT_EQ(StringReplace("aXbxc", "x", "-", rfReplaceAll), "aXb-c");
  // Without rfReplaceAll the replacement stops after the first match.
  EXPECT_EQ(StringReplace("xx", "x", "y", 0), "yx");
  EXPECT_EQ(Pos("b", "abcb"), 2);
  // Positions count from 1, which leaves 0 free to mean "not found". The third argument is where
  // the search starts, but the result still counts from the beginning of the text.
  EXPECT_EQ(Pos("b", "abcb", 3), 4);
  EXPECT_EQ(Pos("z", "abc"), 0);
  EXPECT_EQ(Copy("abcdef", 2, 3), "bcd");
  EXPECT_EQ(Copy("abc", 3, 10), "c");
  EXPECT_EQ(QuotedStr("it's"), "'it''s'");
  EXPECT_EQ(ExtractFileName("/a/b/c.kst"), "c.kst");
  EXPECT_EQ(ExtractFileName("C:\\data\\x.fas"), "x.fas");
  // The dot belongs to a directory, so it must not be taken for the start of an extension.
  EXPECT_EQ(ExtractFileExt("/a.b/c"), "");
  EXPECT_EQ(ChangeFileExt("/a/b.tar.gz", ".xlsx"), "/a/b.tar.xlsx");
  // The path keeps its closing separator and the directory drops it; code that appends a file name
  // depends on which one it calls.
  EXPECT_EQ(ExtractFilePath("/a/b/c"), "/a/b/");
  EXPECT_EQ(ExtractFileDir("/a/b/c"), "/a/b");
}

TEST(StringList, TextNamesAndLookUp) {
  TStringList l;
  // CR LF, LF and CR alone each end a line. Text() writes CR LF after every line, the last
  // included, so the breaks are unified.
  l.SetText("a\r\nb\nc\rd");
  ASSERT_EQ(l.Count(), 4);
  EXPECT_EQ(l.Text(), "a\r\nb\r\nc\r\nd\r\n");
  l.SetText("only\r\n\r\n");
  EXPECT_EQ(l.Count(), 2);
  EXPECT_EQ(l[1], "");
  l.SetText("Key=Value\nOther=x=y\nplain");
  EXPECT_EQ(l.IndexOf("PLAIN"), 2);
  EXPECT_EQ(l.IndexOfName("key"), 0);
  // The name ends at the first "=", and later ones belong to the value. Names are matched without
  // regard to case.
  EXPECT_EQ(l.Values("other"), "x=y");
  EXPECT_EQ(l.Names(2), "");
  // Setting an empty value removes the line, so the count drops from 3 to 2. A name not yet
  // present is appended, which puts "New=1" at index 2.
  l.SetValues("Key", "");
  EXPECT_EQ(l.Count(), 2);
  l.SetValues("New", "1");
  EXPECT_EQ(l[2], "New=1");
  EXPECT_THROW(l[7], EKestError);
}

TEST(StringList, SortedModeAndDelimitedText) {
  TStringList l;
  l.Duplicates = dupIgnore;
  l.SetSorted(true);
  for (const char* s : {"pear", "Apple", "banana", "apple"}) l.Add(s);
  // "apple" equals "Apple" when case is ignored, so dupIgnore drops it and the first spelling
  // stays.
  ASSERT_EQ(l.Count(), 3);
  EXPECT_EQ(l[0], "Apple");
  EXPECT_EQ(l[2], "pear");
  int at;
  EXPECT_TRUE(l.Find("BANANA", at));
  EXPECT_EQ(at, 1);

  TStringList c;
  c.Add("a b");
  c.Add("c");
  c.Add("say \"hi\"");
  EXPECT_EQ(c.CommaText(), "\"a b\",c,\"say \"\"hi\"\"\"");
  TStringList back;
  back.SetCommaText(c.CommaText());
  EXPECT_EQ(back.ToVector(), c.ToVector());
  // Without StrictDelimiter a blank separates items just as the comma does. That is why CommaText
  // puts "a b" in quotes.
  back.SetCommaText("x y,z");
  EXPECT_EQ(back.Count(), 3);
  back.StrictDelimiter = true;
  back.Delimiter = ';';
  back.SetDelimitedText("x y;z;");
  // In strict mode the blank stays inside its item, and the delimiter at the end opens one more,
  // empty item.
  EXPECT_EQ(back.ToVector(), (std::vector<std::string>{"x y", "z", ""}));
  TStringList oneEmpty;
  oneEmpty.Add("");
  // Written without quotes, one empty line would give an empty text and could not be told from a
  // list without lines.
  EXPECT_EQ(oneEmpty.CommaText(), "\"\"");
  EXPECT_EQ(oneEmpty.DelimitedText(), "\"\"");
  back.SetCommaText(oneEmpty.CommaText());
  EXPECT_EQ(back.ToVector(), oneEmpty.ToVector()) << "one empty line reads back as one line";

  TStringList n;
  n.SetText("b10\na2\nc1");
  // The first letter is skipped and the rest compared as text, not as numbers: "1" < "10" < "2".
  n.CustomSort([](const TStringList& s, int i, int j) { return CompareStr(s[i].substr(1), s[j].substr(1)); });
  EXPECT_EQ(n.ToVector(), (std::vector<std::string>{"c1", "b10", "a2"}));
}

TEST(DateTime, SerialDaysAndFormatting) {
  // Day 0 is 30 December 1899, and earlier dates are negative.
  EXPECT_DOUBLE_EQ(EncodeDate(1899, 12, 30), 0);
  EXPECT_DOUBLE_EQ(EncodeDate(2019, 1, 1), 43466);
  EXPECT_DOUBLE_EQ(EncodeDate(1899, 12, 29), -1);
  int y, m, d;
  // The fraction is the time of day (0.75 is 18:00) and does not affect the date.
  DecodeDate(43466.75, y, m, d);
  EXPECT_EQ(y * 10000 + m * 100 + d, 20190101);
  EXPECT_THROW(EncodeDate(2019, 2, 29), EConvertError);
  EXPECT_EQ(DayOfTheYear(EncodeDate(2020, 12, 31)), 366);
  const TDateTime t = EncodeDate(2026, 3, 7) + EncodeTime(14, 5, 9, 30);
  EXPECT_EQ(FormatDateTime("yyyy/mm/dd hh:nn:ss.zzz", t), "2026/03/07 14:05:09.030");
  // The letter m is context-dependent: it means the month, but minutes right after an hour,
  // whereas nn above means minutes anywhere. The am/pm mark turns the hour to the 12-hour clock,
  // so 14 becomes 2.
  EXPECT_EQ(FormatDateTime("d mmm yy, dddd h:mm am/pm", t), "7 Mar 26, Saturday 2:05 PM");
  EXPECT_EQ(FormatDateTime("\"on\" mmmm", t), "on March");
  EXPECT_EQ(DateTimeToStr(EncodeDate(2000, 2, 29)), "2000-02-29");
  // 1700000000 seconds are no whole number of days, and the fraction has no exact double, so the
  // way back must round to the second to return the same number.
  EXPECT_EQ(DateTimeToUnix(UnixToDateTime(1700000000)), 1700000000);
}

}  // namespace kest
