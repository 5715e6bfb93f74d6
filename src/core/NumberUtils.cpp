/*
 * Converts between numbers, text and calendar dates on top of the PascalRtl routines. Text input
 * is tried with one separator after another through TryStrToFloat. PrintFixed and PrintFixedLength
 * both take their digits from ScaledWhole, which turns a value into a whole count of its last
 * decimal place, and both fall back to CFixedText where that count gets too large, so the two must
 * be changed together. RoundToDecimals has a similar fast path with a text fallback, but settles
 * halves by other rules. The functions share nothing but constants, so no order of calls is
 * needed.
 */
#include "core/NumberUtils.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <istream>

#include "core/Extended80.h"
#include "core/KestErrors.h"
#include "core/PascalRtl.h"

namespace kest {

namespace {

constexpr double kTolerance = 1e-12;

// The slack is absolute: a value short of the bound by up to 1e-12 still reaches it. NaN fails
// both comparisons and gives false.
bool AtLeast(double v, double bound) {
  return v > bound || std::fabs(v - bound) <= kTolerance;
}

// A parse with a decimal and a thousands separator; like the original, a text that holds the thousands
// separator is refused.
bool TryParseWith(const std::string& text, char decimal, char thousands, Extended& value) {
  if (text.find(thousands) != std::string::npos) return false;
  TFormatSettings fs;
  fs.DecimalSeparator = decimal;
  fs.ThousandSeparator = thousands;
  return TryStrToFloat(text, value, fs);
}

std::string RemoveChar(const std::string& s, char c) {
  std::string out;
  for (char x : s)
    if (x != c) out.push_back(x);
  return out;
}

// The size is compared as an int so that a negative width means no padding; compared as size_t it
// would turn into a huge one.
std::string PadLeft(const std::string& s, int width) {
  return static_cast<int>(s.size()) < width ? std::string(width - s.size(), ' ') + s : s;
}

}  // namespace

int32_t StrToIntWithDefault(const std::string& text, int32_t def) {
  return StrToIntDef(text, def);
}

Extended StrToFloatWithDefault(const std::string& text, Extended def) {
  return StrToFloatDef(text, def);
}

Extended StrToFloatAnySeparator(const std::string& text) {
  Extended v = 0;
  if (TryStrToFloat(text, v)) return v;
  TFormatSettings fs = DefaultFormatSettings();
  fs.DecimalSeparator = '.';
  if (TryStrToFloat(text, v, fs)) return v;
  fs.DecimalSeparator = ',';
  return StrToFloat(text, fs);
}

// The order of the attempts decides what an ambiguous text means. With '.' as the default
// separator, "1,234" fails the first two attempts and is read as 1.234 by the third, while
// "1,234.5" holds both separators and gets through as 1234.5 once the commas are removed. A failed
// attempt leaves v as it was.
void NormalizeFloatText(const std::string& text, std::string& result) {
  Extended v = 0;
  const bool ok = TryStrToFloat(text, v) || TryParseWith(text, '.', ',', v) ||
                  TryParseWith(text, ',', '.', v) || TryStrToFloat(RemoveChar(text, ','), v) ||
                  TryStrToFloat(RemoveChar(text, '.'), v);
  if (!ok) throw EConvertError("Unable to interpret \"" + text + "\" as a floating-point number.");
  // Written after the last use of text, so text and result may be the same string. FloatToStr
  // keeps 15 significant digits.
  result = FloatToStr(v);
}

void ReadSessionFloat(std::istream& in, Extended& value, bool extended) {
  uint8_t bytes[kExtended80Bytes];
  const std::streamsize n = extended ? kExtended80Bytes : 8;
  if (!in.read(reinterpret_cast<char*>(bytes), n) || in.gcount() != n)
    throw EKestError("Unexpected end of the session data while reading a real number");
  if (extended) {
    value = Extended80ToDouble(bytes);
  } else {
    uint64_t bits = 0;
    // Byte 7 becomes the highest, so the data is read as little-endian whatever the byte order of
    // the machine.
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | bytes[i];
    double d;
    static_assert(sizeof d == sizeof bits);
    std::memcpy(&d, &bits, sizeof d);
    value = d;
  }
}

std::string IntToStrWidth(int64_t value, int width) {
  if (width > 4095) throw EKestError("IntToStrWidth asked to write too long a string.");
  return PadLeft(IntToStr(value), width);
}

std::string FloatToStrWidth(Extended value, int width, int decimals) {
  if (width >= 4096) throw EKestError("FloatToStrWidth asked to write too long a string.");
  // The width serves as the precision too, which FloatToStrF limits to 1..18. A number with more
  // integer digits than that comes out in exponent form: 12345.6 in width 3 gives "1.23E+004" with
  // '.' as separator.
  return PadLeft(FloatToStrF(value, ffFixed, width, decimals), width);
}

namespace {

// Powers of ten up to 1e22 are exact as doubles, so scaling by one of them rounds just once, in
// the product.
constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr uint64_t kPow10Int[] = {1ull,
                                  10ull,
                                  100ull,
                                  1000ull,
                                  10000ull,
                                  100000ull,
                                  1000000ull,
                                  10000000ull,
                                  100000000ull,
                                  1000000000ull,
                                  10000000000ull,
                                  100000000000ull,
                                  1000000000000ull,
                                  10000000000000ull,
                                  100000000000000ull,
                                  1000000000000000ull,
                                  10000000000000000ull,
                                  100000000000000000ull};

// Text that does not parse, such as that of NaN or an infinity, gives the value back unchanged.
Extended RoundToDecimalsByText(Extended value, int decimals) {
  Extended back = 0;
  return TryStrToFloat(FloatToStrF(value, ffFixed, 100, decimals), back) ? back : value;
}

}  // namespace

Extended RoundToDecimals(Extended value, int decimals) {
  // The text keeps 18 significant digits before it rounds at the decimal; that differs from rounding the
  // value itself only within a few units of the 16th digit of a half, which the text route settles.
  if (decimals >= 0 && decimals <= 15 && std::isfinite(value)) {
    const double x = std::fabs(value);
    const double scale = kPow10[decimals];
    const double p = x * scale;
    if (p < 1e15) {
      const double whole = std::floor(p);
      const double frac = p - whole;
      // The product may be off by about 1.1e-16 of its size, so a fraction this close to a half is
      // left to the text. 2.675 at 2 decimals scales to 267.5, yet its 18 digits are
      // 2.67499999999999982, and the result is 2.67.
      if (std::fabs(frac - 0.5) > 1e-15 * p) {
        const double m = frac > 0.5 ? whole + 1 : whole;
        // Without this a small negative value would come out as -0.0, which the text route does
        // not give.
        if (m == 0) return 0.0;
        // Both exact, so the quotient is the double nearest to the decimal text, as the parse gives.
        const double r = m / scale;
        return value < 0 ? -r : r;
      }
    }
  }
  return RoundToDecimalsByText(value, decimals);
}

namespace {

// |value| x 10^decimals rounded to a whole number as printf rounds: the exact product, halves to even.
// False where the product is 2^52 or more (or not finite). Below 2^52 a half is a multiple of the product's
// last bit, so the product tells the side of a half unless it lands on one; there the exact remainder
// decides.
bool ScaledWhole(double value, int decimals, uint64_t& m) {
  if (decimals > 17) return false;
  const double x = std::fabs(value);
  const double scale = kPow10[decimals];
  const double p = x * scale;
  // Written as a negated "less than" so that NaN is turned away as well.
  if (!(p < 4503599627370496.0)) return false;
  const double whole = std::floor(p);
  const double frac = p - whole;
  m = static_cast<uint64_t>(whole);
  if (frac > 0.5) {
    ++m;
  } else if (frac == 0.5) {
    // fma yields the exact error of the product, so its sign tells on which side of the half the
    // true value lies. 0.125 at 2 decimals is exactly 12.5 and stays at the even 12; 0.375 is
    // exactly 37.5 and goes up to 38.
    const double rest = std::fma(x, scale, -p);
    if (rest > 0 || (rest == 0 && (m & 1))) ++m;
  }
  return true;
}

// Expects m from ScaledWhole, at most 2^52 and so 16 digits; the last table entry read is then
// 10^16. Zero counts as one digit.
int DecimalDigits(uint64_t m) {
  int n = 1;
  while (n < 20 && m >= kPow10Int[n]) ++n;
  return n;
}

}  // namespace

// The caller provides kPrintFixedCapacity bytes; no terminating zero is written, so the returned
// length marks the end.
int PrintFixed(char* out, double value, int decimals) {
  decimals = std::clamp(decimals, 0, 30);
  uint64_t m = 0;
  if (!ScaledWhole(value, decimals, m)) {
    // The C locale's text, whatever locale the user runs.
    const std::string text = CFixedText(value, decimals);
    std::memcpy(out, text.data(), text.size());
    return static_cast<int>(text.size());
  }
  char* at = out;
  // The sign bit is tested rather than value < 0, so -0.001 at 2 decimals gives "-0.00", as printf
  // does.
  if (std::signbit(value)) *at++ = '-';
  // The digits of m, at least one before the point, then the point moved in.
  const int digits = DecimalDigits(m);
  // Zeros that fill up to one integer digit: 0.05 at 2 decimals has m = 5 and two leading zeros,
  // "005", which becomes "0.05".
  const int lead = std::max(0, decimals + 1 - digits);
  std::memset(at, '0', static_cast<size_t>(lead));
  char* end = std::to_chars(at + lead, at + 40, m).ptr;
  if (decimals > 0) {
    std::memmove(end - decimals + 1, end - decimals, static_cast<size_t>(decimals));
    end[-decimals] = '.';
    ++end;
  }
  return static_cast<int>(end - out);
}

int PrintFixedLength(double value, int decimals) {
  decimals = std::clamp(decimals, 0, 30);
  // Below 9.5 the rounded value keeps one integer digit, whatever the decimals.
  if (std::fabs(value) < 9.5) return (std::signbit(value) ? 1 : 0) + 1 + (decimals > 0 ? decimals + 1 : 0);
  uint64_t m = 0;
  if (!ScaledWhole(value, decimals, m)) return static_cast<int>(CFixedText(value, decimals).size());
  // The larger of the two counts stands for the leading zeros that PrintFixed adds.
  return (std::signbit(value) ? 1 : 0) + std::max(DecimalDigits(m), decimals + 1) + (decimals > 0 ? 1 : 0);
}

std::string NumberFormatMask(int decimals) {
  return decimals > 0 ? "0." + std::string(decimals, '0') : std::string("0");
}

int DecimalMagnitude(Extended value) {
  // Also catches NaN. Values above zero never give 0: 250 gives 3 and 0.05 gives -3.
  if (!(value > 0)) return 0;
  const int f = static_cast<int>(std::floor(std::log10(value)));
  return value >= 1 ? f + 1 : f - 1;
}

Extended SpinIncrementForValue(Extended value) {
  const float f = static_cast<float>(value);
  if (AtLeast(f, 1000)) return 100;
  if (AtLeast(f, 100)) return 10;
  if (AtLeast(f, 50)) return 5;
  if (AtLeast(f, 10)) return 2;
  if (AtLeast(f, 1)) return 1;
  if (f <= 0) return 0.1;
  const std::string text = CFixedText(static_cast<double>(f), 20);
  const char* dot = std::strchr(text.c_str(), '.');
  if (dot == nullptr || dot[1] == '\0') return 0.01;
  int zeros = 0;
  // Stops at the first nonzero digit or at the end of the text: 0.004 has two zeros and gives a
  // step of 0.01.
  for (const char* p = dot + 1; *p == '0'; ++p) ++zeros;
  return std::pow(10.0, -zeros);
}

namespace {

struct TStepUpTo {
  int Count, Step;
};

// The step of the first limit that count does not pass; beyond the last, 250.
int StepUpTo(int count, std::initializer_list<TStepUpTo> limits) {
  for (const TStepUpTo& l : limits)
    if (count <= l.Count) return l.Step;
  return 250;
}

}  // namespace

int CountStepFine(int count) {
  return StepUpTo(count,
                  {{20, 1}, {50, 2}, {75, 5}, {100, 10}, {500, 20}, {1000, 50}, {2000, 100}, {4000, 200}});
}

int CountStepCoarse(int count) {
  return StepUpTo(count, {{10, 2}, {100, 10}, {500, 20}, {1000, 50}, {2000, 100}, {4000, 200}});
}

TDateTime DecimalYearToDate(Extended decimalYear) {
  if (decimalYear < kTolerance) return kNoDateMarker;
  const Extended whole = std::trunc(decimalYear);
  // Values between the tolerance and 1 end here with an exception, as does NaN, which passes the
  // check above.
  if (!(whole >= 1 && whole <= 9999)) throw EConvertError("Invalid argument to date encode");
  const int year = static_cast<int>(whole);
  const int days = DaysInAYear(year);
  // 2019.5 gives 0.5 * 365 = 182.5, which Round takes to the even 182, so the date is 1 July 2019.
  // A whole year gives 0 and is raised to day 1.
  int64_t d = Round(Frac(decimalYear) * days);
  if (d < 1) d = 1;
  if (d > days) d = days;
  return EncodeDate(year, 1, 1) + static_cast<double>(d - 1);
}

std::string DecimalYearToText(const std::string& dateFormat, Extended decimalYear) {
  // Up to year 1 itself the bare year number is written, which keeps values that DecimalYearToDate
  // refuses away from it.
  if (decimalYear < 1 + kTolerance) return IntToStr(Trunc(decimalYear));
  return FormatDateTime(dateFormat, DecimalYearToDate(decimalYear));
}

int64_t DaysBetweenDecimalYears(Extended first, Extended second) {
  try {
    if (!std::isfinite(first) || !std::isfinite(second)) return -1;
    if (first > -kTolerance && second > -kTolerance) {
      const TDateTime a = DecimalYearToDate(first);
      const TDateTime b = DecimalYearToDate(second);
      return Trunc(std::fabs(b - a));
    }
    // From year -1 to year 1 this is 2 * 365.25 = 730.5, rounded to the even 730.
    return Round(std::fabs(second - first) * 365.25);
  } catch (...) {
    return -1;
  }
}

int RoundTripDecimals(double value) {
  if (!std::isfinite(value)) return 0;
  // Room enough for the longest text, a sign, "0." and up to 324 decimals for the smallest
  // doubles.
  char buf[400];
  // Without a precision to_chars writes the shortest digits that read back as the same double, so
  // 0.1 gives 1 decimal.
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  if (ec != std::errc()) return 17;
  const char* point = std::find(buf, end, '.');
  return point == end ? 0 : static_cast<int>(end - point - 1);
}

std::string PValueText(double p) {
  char buf[32];
  if (!std::isfinite(p)) return "n/a";
  // Zero is taken out of the small values so that it prints as "0.00000" and not in exponent form.
  if (p == 0 || std::fabs(p) >= 1e-5)
    std::snprintf(buf, sizeof buf, "%.5f", p);
  else
    std::snprintf(buf, sizeof buf, "%.2e", p);
  return buf;
}

}  // namespace kest
