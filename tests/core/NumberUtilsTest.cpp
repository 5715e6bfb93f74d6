/*
 * Checks the conversions between numbers and their texts, bytes, steps and dates, mostly through
 * tables of input and expected result. The fast rounding and printing routines are compared with
 * slower reference routes over a large set of awkward and random values. The random generators
 * have fixed seeds, so a failure can be repeated with the same values.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <vector>

#include "core/Extended80.h"
#include "core/KestErrors.h"
#include "core/NumberUtils.h"
#include "core/PascalRtl.h"

namespace kest {

// P values read as numbers: never "0.00000" for a small one, never a padded exponent.
TEST(NumberUtils, PValueText) {
  // Five decimals serve down to 0.00001 itself; the smaller values below switch to an exponent
  // with two decimals. An exact zero keeps the fixed form.
  EXPECT_EQ(PValueText(0.04321), "0.04321");
  EXPECT_EQ(PValueText(0.00001), "0.00001");
  EXPECT_EQ(PValueText(8.32e-63), "8.32e-63");
  EXPECT_EQ(PValueText(3.1e-6), "3.10e-06");
  EXPECT_EQ(PValueText(0), "0.00000");
  EXPECT_EQ(PValueText(1), "1.00000");
}

TEST(Extended80, KnownEncodings) {
  struct {
    double value;
    uint8_t bytes[10];
  } cases[] = {
      {1.0, {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}},
      {-2.5, {0, 0, 0, 0, 0, 0, 0, 0xA0, 0x00, 0xC0}},
      {0.0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {std::numeric_limits<double>::infinity(), {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x7F}},
  };
  // Both directions are compared with the same fixed bytes, so an error shared by the encoder and
  // the decoder cannot cancel out as it could in a round trip.
  for (const auto& c : cases) {
    uint8_t out[10];
    DoubleToExtended80(c.value, out);
    EXPECT_EQ(std::memcmp(out, c.bytes, 10), 0) << c.value;
    EXPECT_EQ(Extended80ToDouble(c.bytes), c.value);
  }
  // The extended pi rounds to the double pi.
  const uint8_t pi[10] = {0x35, 0xC2, 0x68, 0x21, 0xA2, 0xDA, 0x0F, 0xC9, 0x00, 0x40};
  EXPECT_EQ(Extended80ToDouble(pi), M_PI);
  uint8_t nan[10];
  DoubleToExtended80(std::numeric_limits<double>::quiet_NaN(), nan);
  // A NaN is unequal even to itself, so the test asks for its kind. Its byte pattern is left open.
  EXPECT_TRUE(std::isnan(Extended80ToDouble(nan)));
  // Beyond the double range.
  const uint8_t huge[10] = {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x7F - 1};
  EXPECT_TRUE(std::isinf(Extended80ToDouble(huge)));
}

TEST(Extended80, AgreesWithTheX87Format) {
  // The host's long double supplies the reference bytes, which works where its mantissa has 64
  // bits.
  if (std::numeric_limits<long double>::digits != 64) GTEST_SKIP() << "host long double is not x87 extended";
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> mant(-1, 1);
  // The low exponents reach into the subnormal doubles, which need normalizing in the wider
  // format. At the high end the factor below 1 keeps the value finite.
  std::uniform_int_distribution<int> exp(-1070, 1023);
  for (int i = 0; i < 2000; ++i) {
    const double v = std::ldexp(mant(rng), exp(rng));
    const long double host = v;
    uint8_t hostBytes[16] = {};
    // Ten bytes carry the value; the rest of a long double is padding with unspecified content and
    // must stay out of the comparison.
    std::memcpy(hostBytes, &host, 10);
    uint8_t ours[10];
    DoubleToExtended80(v, ours);
    ASSERT_EQ(std::memcmp(ours, hostBytes, 10), 0) << v;
    ASSERT_EQ(Extended80ToDouble(hostBytes), v);
  }
}

TEST(NumberUtils, Parsing) {
  EXPECT_EQ(StrToIntWithDefault(" 42", -1), 42);
  EXPECT_EQ(StrToIntWithDefault("4.2", -1), -1);
  EXPECT_EQ(StrToFloatWithDefault("2.5", -1), 2.5);
  EXPECT_EQ(StrToFloatWithDefault("2,5", -1), -1);
  EXPECT_EQ(StrToFloatAnySeparator("2.5"), 2.5);
  EXPECT_EQ(StrToFloatAnySeparator("2,5"), 2.5);
  EXPECT_THROW(StrToFloatAnySeparator("two"), EConvertError);

  // A lone comma is a decimal separator, but a comma followed by a point groups thousands: "3,14"
  // gives 3.14 and "1,234.5" gives 1234.5. The number is written anew, so "1e3" comes out as
  // "1000".
  struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"3,14", "3.14"}, {" 2.5 ", "2.5"}, {"1,234.5", "1234.5"}, {"-0,001", "-0.001"}, {"1e3", "1000"}};
  for (const auto& c : cases) {
    std::string r;
    NormalizeFloatText(c.in, r);
    EXPECT_EQ(r, c.out) << c.in;
  }
  std::string r = "unchanged";
  try {
    NormalizeFloatText("abc", r);
    ADD_FAILURE() << "no error";
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "Unable to interpret \"abc\" as a floating-point number.");
  }
  // The output argument keeps its old value when the text cannot be read.
  EXPECT_EQ(r, "unchanged");
}

TEST(NumberUtils, ReadSessionFloat) {
  // The stream holds a ten-byte extended, an eight-byte double and three stray bytes. The flag
  // selects which width is read, so the calls must follow this order. The last call finds three of
  // the eight bytes it needs and raises.
  std::string data(10, '\0');
  DoubleToExtended80(-1.5, reinterpret_cast<uint8_t*>(data.data()));
  const double d = 0.1;
  data.append(reinterpret_cast<const char*>(&d), 8);
  data.append("\x01\x02\x03", 3);
  std::istringstream in(data);
  Extended v = 0;
  ReadSessionFloat(in, v, true);
  EXPECT_EQ(v, -1.5);
  ReadSessionFloat(in, v, false);
  EXPECT_EQ(v, 0.1);
  EXPECT_THROW(ReadSessionFloat(in, v, false), EKestError);
}

TEST(NumberUtils, FixedWidthOutput) {
  EXPECT_EQ(IntToStrWidth(42, 5), "   42");
  EXPECT_EQ(IntToStrWidth(123456, 3), "123456");
  EXPECT_EQ(IntToStrWidth(-7, 0), "-7");
  EXPECT_EQ(IntToStrWidth(1, 4095).size(), 4095u);
  EXPECT_THROW(IntToStrWidth(1, 4096), EKestError);
  EXPECT_EQ(FloatToStrWidth(3.14159, 8, 2), "    3.14");
  EXPECT_EQ(FloatToStrWidth(-0.5, 6, 3), "-0.500");
  EXPECT_EQ(FloatToStrWidth(1234567.0, 3, 1), "1.23E+006");  // more integer digits than the width
  EXPECT_THROW(FloatToStrWidth(1, 4096, 2), EKestError);
  EXPECT_DOUBLE_EQ(RoundToDecimals(2.345678, 2), 2.35);
  EXPECT_DOUBLE_EQ(RoundToDecimals(-1.99999, 3), -2.0);
  EXPECT_DOUBLE_EQ(RoundToDecimals(17.0, 0), 17.0);
  EXPECT_EQ(NumberFormatMask(0), "0");
  EXPECT_EQ(NumberFormatMask(3), "0.000");
  EXPECT_EQ(NumberFormatMask(-1), "0");
  struct {
    double v;
    // From 1 upwards the result counts the integer digits, so 999 gives 3 and 1000 gives 4. Below
    // 1 it is negative and one further than the place of the first nonzero decimal: 0.05 has it in
    // the second place and gives -3. Zero gives 0.
    int m;
  } mags[] = {{5, 1}, {50, 2}, {1, 1}, {999, 3}, {1000, 4}, {0.5, -2}, {0.05, -3}, {0.1, -2}, {0, 0}};
  for (const auto& c : mags) EXPECT_EQ(DecimalMagnitude(c.v), c.m) << c.v;
}

namespace {

// Awkward values, values at and next to the halves of each number of decimals, and random values of every
// magnitude (fixed seed).
std::vector<double> RoundingCases() {
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<double> v = {0.0,          -0.0,
                           0.5,          1.5,
                           2.5,          0.125,
                           0.375,        -0.125,
                           1e-9,         -1e-7,
                           0.0000005,    0.00000049,
                           2.5e-7,       9.9999996,
                           7.0000005,    0.015,
                           0.0045,       1.0 / 3,
                           2.0 / 3,      100.0,
                           1234567.891,  1e15,
                           9.99e14,      4.5e15,
                           1e16,         2e20,
                           1e300,        -1.5e300,
                           5e-324,       2.2e-308,
                           inf,          -inf,
                           std::nan(""), 1.7976931348623157e308,
                           -214748364.0};
  std::mt19937_64 rng(20261220);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::uniform_int_distribution<int> exp10(-20, 20);
  for (int i = 0; i < 3000; ++i) {
    const double x = unit(rng) * std::pow(10.0, exp10(rng));
    v.push_back(i % 2 ? x : -x);
  }
  std::uniform_int_distribution<int64_t> whole(0, 99999999);
  for (int d = 0; d <= 8; ++d)
    for (int i = 0; i < 200; ++i) {
      // With whole = 12 and d = 2 this is 12.5 / 100 = 0.125, halfway between two results of two
      // decimals. Many such halves have no exact double, so the neighbours on both sides are added
      // to catch a routine that rounds the wrong way by one last bit.
      const double half = (static_cast<double>(whole(rng)) + 0.5) / std::pow(10.0, d);
      v.push_back(half);
      v.push_back(std::nextafter(half, 0.0));
      v.push_back(std::nextafter(half, 1e300));
      v.push_back(-std::nextafter(std::nextafter(half, 0.0), 0.0));
    }
  return v;
}

bool SameDouble(double a, double b) {
  return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

// The exporters round and print every cell without texts; the results are those of the text routes.
TEST(NumberUtils, RoundingAndFixedTextAreThoseOfTheTextRoutes) {
  // The first 20 mismatches are reported in detail and the others merely counted, which keeps the
  // output readable when a routine breaks. The final check on the count is what fails for the
  // rest.
  int mismatches = 0;
  for (const double v : RoundingCases()) {
    for (int d = -1; d <= 18; ++d) {
      Extended back = 0;
      // The text of an infinity or a NaN does not parse back; the expected result is then the
      // value itself.
      const double byText = TryStrToFloat(FloatToStrF(v, ffFixed, 100, d), back) ? back : v;
      const double fast = RoundToDecimals(v, d);
      if (!SameDouble(fast, byText) && mismatches++ < 20)
        ADD_FAILURE() << "RoundToDecimals(" << v << ", " << d << "): " << fast << " against " << byText;
    }
    for (int d = -1; d <= 32; ++d) {
      char want[400], got[kPrintFixedCapacity];
      // Decimals are limited to 0 to 30, so -1 must print like 0 and 32 like 30. The largest
      // double has 309 integer digits, which with a sign, a point and 30 decimals makes 341
      // characters and fits the buffer.
      const int n = std::snprintf(want, sizeof want, "%.*f", std::clamp(d, 0, 30), v);
      const int m = PrintFixed(got, v, d);
      // The length routine must agree with the printed length, since a caller may reserve room by
      // it. The bytes are compared by count, so PrintFixed need not end its text with a zero.
      const bool same = n == m && n == PrintFixedLength(v, d) &&
                        std::memcmp(want, got, static_cast<size_t>(std::min(n, 399))) == 0;
      if (!same && mismatches++ < 20)
        ADD_FAILURE() << "PrintFixed(" << v << ", " << d << "): " << std::string(got, std::min(m, 399))
                      << " against " << want;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(NumberUtils, SpinSteps) {
  struct {
    double v, step;
  } cases[] = {{1000, 100}, {5000, 100},   {999.99, 10}, {100, 10}, {50, 5},
               {49.9, 2},   {10, 2},       {9.99, 1},    {1, 1},    {0.5, 1},
               {0.05, 0.1}, {0.005, 0.01}, {0.9, 1},     {0, 0.1},  {-3, 0.1}};
  // Below 1 the step is ten times the place of the first nonzero digit: 0.005 starts at the
  // thousandths and steps by 0.01. Zero and negative values get 0.1.
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(SpinIncrementForValue(c.v), c.step) << c.v;
  // The counts sit on both sides of each threshold: 20 still has a fine step of 1, and 21 has 2.
  // From 76 upwards the two steps are equal.
  struct {
    int count, fine, coarse;
  } counts[] = {{0, 1, 2},        {10, 1, 2},       {11, 1, 10},      {20, 1, 10},     {21, 2, 10},
                {50, 2, 10},      {51, 5, 10},      {75, 5, 10},      {76, 10, 10},    {100, 10, 10},
                {101, 20, 20},    {500, 20, 20},    {501, 50, 50},    {1000, 50, 50},  {1001, 100, 100},
                {2000, 100, 100}, {2001, 200, 200}, {4000, 200, 200}, {4001, 250, 250}};
  for (const auto& c : counts) {
    EXPECT_EQ(CountStepFine(c.count), c.fine) << c.count;
    EXPECT_EQ(CountStepCoarse(c.count), c.coarse) << c.count;
  }
}

TEST(NumberUtils, DecimalYears) {
  // The fraction times the length of the year gives the day number, counted from 1: 0.999 * 366 =
  // 365.6 rounds to day 366. A fraction of zero still means 1 January.
  EXPECT_EQ(DecimalYearToDate(2019.0), EncodeDate(2019, 1, 1));
  EXPECT_EQ(DecimalYearToDate(2020.999), EncodeDate(2020, 12, 31));
  EXPECT_EQ(DecimalYearToDate(2019.5), EncodeDate(2019, 7, 1));  // day 182.5 rounds to the even 182
  EXPECT_EQ(DecimalYearToDate(2020.5), EncodeDate(2020, 7, 1));  // day 183 of a leap year
  EXPECT_EQ(DecimalYearToDate(-50), kNoDateMarker);
  EXPECT_EQ(DecimalYearToDate(0), kNoDateMarker);
  // A fraction inside year 0 raises, unlike zero itself, which gives the marker. A year far
  // outside the calendar raises too.
  EXPECT_THROW(DecimalYearToDate(0.5), EConvertError);
  EXPECT_THROW(DecimalYearToDate(1e300), EConvertError);

  // These values up to 1 are written as whole years cut towards zero, without using the pattern.
  EXPECT_EQ(DecimalYearToText("yyyy-mm-dd", 0.5), "0");
  EXPECT_EQ(DecimalYearToText("yyyy-mm-dd", 1), "1");
  EXPECT_EQ(DecimalYearToText("yyyy-mm-dd", -3.7), "-3");
  EXPECT_EQ(DecimalYearToText("yyyy-mm-dd", 2019.5), "2019-07-01");

  EXPECT_EQ(DaysBetweenDecimalYears(2019.0, 2020.0), 365);
  EXPECT_EQ(DaysBetweenDecimalYears(2021.0, 2020.0), 366);
  EXPECT_EQ(DaysBetweenDecimalYears(2019.5, 2019.5), 0);
  // Where a bound is negative, years count as 365.25 days: 200 * 365.25 = 73050.
  EXPECT_EQ(DaysBetweenDecimalYears(-100, 100), 73050);
  EXPECT_EQ(DaysBetweenDecimalYears(-2.5, -0.5), 730);  // 730.5 days, the half to even
  // A year that has no date yields -1 here instead of the exception that DecimalYearToDate raises,
  // so callers must test for it. NaN is treated alike.
  EXPECT_EQ(DaysBetweenDecimalYears(0.5, 2019), -1);
  EXPECT_EQ(DaysBetweenDecimalYears(std::nan(""), 2019), -1);
}

}  // namespace kest
