/*
 * Provides Pascal-style number, string, path and format routines on standard C++ types. Float
 * output runs from ToDecimal through RoundDigitsAt into one of three layouts, FixedText,
 * ExponentForm or GeneralForm, which FloatToStrF picks; FloatToStr and FormatArgs build on that.
 * Integer input goes through ParseInt and float input through TryStrToFloat, with throwing and
 * defaulting variants wrapped around them. FloatToStrLength and FloatToStrLengthBound repeat the
 * rules of GeneralForm without building the text, so a change to its layout or limits has to be
 * made there too.
 */
#include "core/PascalRtl.h"

#include <locale.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <vector>

#include "core/KestErrors.h"

namespace kest {

const TFormatSettings& DefaultFormatSettings() {
  // Built on the first call, so static initialisers in other source files can use it whatever
  // their order.
  static const TFormatSettings fs;
  return fs;
}

namespace {

// The decimal form of |v| with 18 significant digits: digits "d1d2...", value = 0.d1d2... x 10^exp10.
struct TDecimal {
  std::string Digits;
  int Exp10 = 0;  // position of the decimal point after the first Exp10 digits
  bool Negative = false;
};

// Expects a finite value. 1234.5 is written as 1.23450000000000000e+03 and becomes the digits
// "12345" followed by zeros with Exp10 = 4, that is 0.12345 x 10^4. Negative zero is not marked as
// negative.
TDecimal ToDecimal(double v) {
  TDecimal d;
  d.Negative = std::signbit(v) && v != 0;
  char buf[64];
  // The user's locale may not change the decimal point.
  const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, 17);
  // buf: d.ddddddddddddddddde[+-]XX
  std::string s(buf, r.ptr);
  const size_t e = s.find('e');
  d.Digits = s.substr(0, 1) + s.substr(2, e - 2);
  d.Exp10 = std::atoi(s.c_str() + e + 1) + 1;
  if (std::fabs(v) == 0) d.Exp10 = 1;
  return d;
}

// Keeps the first n digits, rounding the rest half up; n may be 0 or negative (all digits cut).
void RoundDigitsAt(TDecimal& d, int n) {
  if (n >= static_cast<int>(d.Digits.size())) return;
  // The cut lies at least one place above the first digit, so the value is less than a tenth of
  // the rounding unit and becomes zero.
  if (n < 0) {
    d.Digits = "0";
    d.Exp10 = 1;
    return;
  }
  // Looks at the first dropped digit and no further; since the digits carry no sign, halves move
  // away from zero.
  const bool up = d.Digits[n] >= '5';
  d.Digits.resize(n);
  if (up) {
    int i = n - 1;
    while (i >= 0 && d.Digits[i] == '9') {
      d.Digits[i] = '0';
      --i;
    }
    if (i >= 0) {
      ++d.Digits[i];
    } else {
      // The carry ran through the kept digits: 9.99 cut to 2 digits goes from "99" to "00" to
      // "100" with Exp10 = 2, which is 10. The digits are then one longer than n. With n = 0 this
      // is how 0.7 becomes 1.
      d.Digits.insert(d.Digits.begin(), '1');
      d.Exp10 += 1;
    }
  }
  // Reached with n = 0 and a first digit below 5; callers rely on at least one digit.
  if (d.Digits.empty()) {
    d.Digits = "0";
    d.Exp10 = 1;
  }
}

bool AllZero(const std::string& s) {
  return s.find_first_not_of('0') == std::string::npos;
}

// A separator of 0 turns grouping off. Otherwise one goes in wherever the number of digits still
// to come is a multiple of three: "1234567" becomes "1,234,567".
std::string GroupThousands(const std::string& intPart, char sep) {
  if (sep == 0) return intPart;
  std::string out;
  const int n = static_cast<int>(intPart.size());
  for (int i = 0; i < n; ++i) {
    out += intPart[i];
    const int left = n - 1 - i;
    if (left > 0 && left % 3 == 0) out += sep;
  }
  return out;
}

std::string ExponentText(int e, int minDigits, bool plusSign) {
  std::string digits = std::to_string(std::abs(e));
  while (static_cast<int>(digits.size()) < minDigits) digits.insert(digits.begin(), '0');
  std::string s = "E";
  if (e < 0)
    s += '-';
  else if (plusSign)
    s += '+';
  return s + digits;
}

std::string NonFinite(double v) {
  if (std::isnan(v)) return "Nan";
  return v > 0 ? "+Inf" : "-Inf";
}

std::string FixedText(double value, int decimals, bool thousands, const TFormatSettings& fs) {
  TDecimal d = ToDecimal(value);
  // Counts the digits up to the last wanted decimal. 0.05 at 1 decimal has Exp10 = -1, so n = 0;
  // its first digit 5 rounds up to "1" with Exp10 = 0, and the text is "0.1".
  RoundDigitsAt(d, d.Exp10 + decimals);
  std::string intPart, frac;
  if (d.Exp10 <= 0) {
    intPart = "0";
    frac = std::string(-d.Exp10, '0') + d.Digits;
  } else {
    std::string digits = d.Digits;
    if (static_cast<int>(digits.size()) < d.Exp10) digits.append(d.Exp10 - digits.size(), '0');
    intPart = digits.substr(0, d.Exp10);
    frac = digits.substr(d.Exp10);
  }
  if (static_cast<int>(frac.size()) < decimals) frac.append(decimals - frac.size(), '0');
  frac.resize(decimals);
  const size_t nz = intPart.find_first_not_of('0');
  intPart = nz == std::string::npos ? "0" : intPart.substr(nz);
  std::string s = thousands ? GroupThousands(intPart, fs.ThousandSeparator) : intPart;
  if (decimals > 0) s += fs.DecimalSeparator + frac;
  // A negative value that rounds to zero loses its sign: -0.001 at 2 decimals gives "0.00".
  const bool zero = AllZero(intPart) && AllZero(frac);
  return (d.Negative && !zero ? "-" : "") + s;
}

std::string ExponentForm(double value, int precision, int minExpDigits, const TFormatSettings& fs) {
  TDecimal d = ToDecimal(value);
  RoundDigitsAt(d, precision);
  std::string digits = d.Digits;
  if (static_cast<int>(digits.size()) < precision) digits.append(precision - digits.size(), '0');
  const bool zero = AllZero(digits);
  std::string s = digits.substr(0, 1);
  // Cutting to precision - 1 digits also drops the extra zero that a carry through nines leaves
  // behind.
  if (precision > 1) s += fs.DecimalSeparator + digits.substr(1, precision - 1);
  // One less than Exp10, because the first digit stands before the point here and after it in
  // TDecimal. Zero gets exponent 0.
  s += ExponentText(zero ? 0 : d.Exp10 - 1, minExpDigits, true);
  return (d.Negative && !zero ? "-" : "") + s;
}

std::string GeneralForm(double value, int precision, int minExpDigits, const TFormatSettings& fs) {
  if (value == 0) return "0";
  TDecimal d = ToDecimal(value);
  RoundDigitsAt(d, precision);
  std::string digits = d.Digits;
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int e = d.Exp10;
  std::string s;
  // With precision 15, 123456789012345 (e = 15) is still written out and 1e15 (e = 16) becomes
  // "1E15". At the small end 0.00001234 (e = -4) is written out and 0.0000012 (e = -5) becomes
  // "1.2E-6".
  if (e > precision || e < -4) {
    s = digits.substr(0, 1);
    if (digits.size() > 1) s += fs.DecimalSeparator + digits.substr(1);
    s += ExponentText(e - 1, minExpDigits, false);
  } else if (e <= 0) {
    s = std::string("0") + fs.DecimalSeparator + std::string(-e, '0') + digits;
  } else {
    if (static_cast<int>(digits.size()) <= e) {
      // The digits end before the point does, as for 1200, kept as "12" with e = 4, so zeros fill
      // the gap.
      s = digits + std::string(e - digits.size(), '0');
    } else {
      s = digits.substr(0, e) + fs.DecimalSeparator + digits.substr(e);
    }
  }
  return (d.Negative ? "-" : "") + s;
}

// Zero or less for values below 1; the caller just compares the result with the precision.
int IntegerDigits(double value) {
  if (value == 0 || !std::isfinite(value)) return 1;
  TDecimal d = ToDecimal(value);
  return d.Exp10;
}

}  // namespace

std::string FloatToStrF(Extended value, TFloatFormat format, int precision, int digits,
                        const TFormatSettings& fs) {
  if (!std::isfinite(value)) return NonFinite(value);
  if (precision < 1) precision = 1;
  if (precision > 18) precision = 18;
  switch (format) {
    case ffGeneral:
      // For the general and exponent formats digits means the least number of exponent digits; for
      // the fixed ones it is the number of decimals, where a negative count means 2.
      return GeneralForm(value, precision, std::clamp(digits, 0, 4), fs);
    case ffExponent:
      return ExponentForm(value, precision, std::clamp(digits, 0, 4), fs);
    case ffFixed:
    case ffNumber:
    case ffCurrency: {
      if (digits < 0) digits = 2;
      if (digits > 18) digits = 18;
      // More integer digits than the precision allows cannot be written out faithfully, so the
      // exponent form takes over.
      if (IntegerDigits(value) > precision) return ExponentForm(value, precision, 3, fs);
      return FixedText(value, digits, format != ffFixed, fs);
    }
  }
  return {};
}

namespace {

std::string CText(double value, int decimals, std::chars_format form) {
  if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  // Holds the longest fixed text: a sign, 309 integer digits, the point and the 60 decimals that
  // the clamp allows.
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, value, form, std::clamp(decimals, 0, 60));
  return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string();
}

}  // namespace

std::string CFixedText(double value, int decimals) {
  return CText(value, decimals, std::chars_format::fixed);
}

std::string CScientificText(double value, int decimals) {
  std::string s = CText(value, decimals, std::chars_format::scientific);
  // Turns the exponent letter into 'E', and with it "nan" and "inf" into capitals.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string FloatToStr(Extended value, const TFormatSettings& fs) {
  // 15 digits hide the noise of binary fractions: 0.1 + 0.2 gives "0.3". The 0 means the exponent
  // is not padded.
  return FloatToStrF(value, ffGeneral, 15, 0, fs);
}

namespace {

// GeneralForm's length at precision 15 for k significant digits and decimal exponent e.
int GeneralLength(int k, int e) {
  if (e > 15 || e < -4) {
    const int x = std::abs(e - 1);
    // Counts the first digit, the point with the other k - 1 digits, the 'E', a minus sign and the
    // exponent digits. "1.2E-6" has k = 2 and e = -5, giving 1 + 2 + 1 + 1 + 1 = 6.
    return 1 + (k > 1 ? k : 0) + 1 + (e - 1 < 0 ? 1 : 0) + (x < 10 ? 1 : x < 100 ? 2 : 3);
  }
  // "0.", then -e zeros, then the k digits.
  if (e <= 0) return 2 - e + k;
  return k <= e ? e : k + 1;
}

}  // namespace

int FloatToStrLength(Extended value) {
  if (!std::isfinite(value)) return std::isnan(value) ? 3 : 4;
  if (value == 0) return 1;
  // The digits of ToDecimal and RoundDigitsAt(15) of GeneralForm, in place.
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 17);
  char digits[18];
  digits[0] = buf[0];
  std::memcpy(digits + 1, buf + 2, 17);
  int exp = 0;
  // The text has a fixed layout: one digit, the point and 17 digits fill places 0 to 18, so the
  // 'e' is at 19. from_chars does not accept a plus sign, so the sign is skipped and applied by
  // hand.
  const char* e = buf + 19;
  std::from_chars(e + 2, r.ptr, exp);
  if (e[1] == '-') exp = -exp;
  int exp10 = exp + 1;
  int k = 15;
  if (digits[15] >= '5') {
    int i = 14;
    while (i >= 0 && digits[i] == '9') digits[i--] = '0';
    if (i >= 0) {
      ++digits[i];
    } else {
      // All 15 digits were nines, so the value rounds to a single 1 at the next power of ten.
      digits[0] = '1';
      k = 1;
      ++exp10;
    }
  }
  while (k > 1 && digits[k - 1] == '0') --k;
  return (std::signbit(value) ? 1 : 0) + GeneralLength(k, exp10);
}

int FloatToStrLengthBound(Extended value) {
  // Room for "Nan", "+Inf" and "-Inf"; "0" is shorter.
  if (!std::isfinite(value) || value == 0) return 4;
  // |value| lies in [2^(q-1), 2^q); the bound of each binary exponent covers the decimal exponents there
  // and one more where rounding carries.
  static const std::vector<uint8_t> kByExponent = [] {
    std::vector<uint8_t> t(2200);
    constexpr double kLog2 = 0.30102999566398120;
    for (int q = -1100; q < 1100; ++q) {
      const int lo = static_cast<int>(std::floor((q - 1) * kLog2)) + 1;
      const int hi = static_cast<int>(std::floor(q * kLog2)) + 2;
      int most = 0;
      // For a given decimal exponent no shorter run of digits gives a longer text than 15 digits,
      // so k = 15 bounds them.
      for (int e = lo; e <= hi; ++e) most = std::max(most, GeneralLength(15, e));
      t[static_cast<size_t>(q + 1100)] = static_cast<uint8_t>(most);
    }
    return t;
  }();
  uint64_t bits = 0;
  // Relies on Extended having the layout of a 64-bit IEEE double.
  std::memcpy(&bits, &value, sizeof bits);
  // frexp's exponent read from the bits, except for the subnormals.
  int q = static_cast<int>((bits >> 52) & 0x7FF) - 1022;
  // Subnormals share the exponent bits 0, so frexp finds their real exponent, down to -1073. The
  // table starts at -1100, which keeps the index in range.
  if (q == -1022) std::frexp(value, &q);
  return kByExponent[static_cast<size_t>(q + 1100)] + (value < 0 ? 1 : 0);
}
std::string IntToStr(int64_t value) {
  return std::to_string(value);
}

std::string IntToHex(int64_t value, int digits) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(value));
  std::string s(buf);
  // A negative number that fits 32 bits is written as 32 bits unless more than 8 digits are asked
  // for: -1 gives "FFFFFFFF" with 8 digits and sixteen F with 16. The digit count is a minimum and
  // cuts nothing.
  if (value < 0 && value >= std::numeric_limits<int32_t>::min() && digits <= 8) {
    std::snprintf(buf, sizeof buf, "%X", static_cast<uint32_t>(value));
    s = buf;
  }
  while (static_cast<int>(s.size()) < digits) s.insert(s.begin(), '0');
  return s;
}

std::string BoolToStr(bool value, bool useBoolStrs) {
  if (useBoolStrs) return value ? "True" : "False";
  return value ? "-1" : "0";
}

namespace {
// A value past the 64-bit range (a corrupt file's support or length) saturates
// instead of being undefined; NaN becomes 0.
int64_t ToInt64Saturated(double r) {
  if (std::isnan(r)) return 0;
  // As a double this constant is 2^63, the first value that no longer fits, so the cast below
  // stays defined.
  if (r >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
  if (r <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(r);
}
}  // namespace

// Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. For NaN and the
// infinities the difference is NaN, so the last branch is taken and ToInt64Saturated settles the
// result.
int64_t Round(Extended value) {
  const double f = std::floor(value);
  const double diff = value - f;
  double r;
  if (diff > 0.5)
    r = f + 1;
  else if (diff < 0.5)
    r = f;
  else
    r = (std::fmod(f, 2.0) == 0) ? f : f + 1;
  return ToInt64Saturated(r);
}

int64_t Trunc(Extended value) {
  return ToInt64Saturated(value);
}
// Keeps the sign of the value: -2.75 gives -0.75.
Extended Frac(Extended value) {
  return value - std::trunc(value);
}

// digit is a power of ten: -2 rounds to hundredths, 2 to hundreds, so 1234 with 2 becomes 12.34,
// 12 and then 1200. Negative powers multiply by 10^-digit because a factor such as 100 is exact
// where 0.01 is not. Halves follow Round.
Extended RoundTo(Extended value, int digit) {
  if (digit < 0) {
    const double f = std::pow(10.0, -digit);
    return static_cast<double>(Round(value * f)) / f;
  }
  const double f = std::pow(10.0, digit);
  return static_cast<double>(Round(value / f)) * f;
}

namespace {

// Accepts leading blanks, one sign and a base prefix ($ or 0x, & or %), then digits up to the end
// of the text; a trailing blank fails. The magnitude is gathered unsigned and checked against a
// limit before it gets its sign.
bool ParseInt(std::string_view s, int64_t lo, int64_t hi, int64_t& out) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    neg = s[i] == '-';
    ++i;
  }
  int base = 10;
  if (i < s.size() && s[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  } else if (i < s.size() && s[i] == '&') {
    base = 8;
    ++i;
  } else if (i < s.size() && s[i] == '%') {
    base = 2;
    ++i;
  }
  // A sign or prefix without digits is not a number.
  if (i >= s.size()) return false;
  unsigned long long acc = 0;
  // In decimal the negative side reaches one further, so 2147483648 passes for 32 bits with a
  // minus and fails without. The other bases may fill the whole 32 or 64 bits.
  const unsigned long long limit = base == 10
                                       ? static_cast<unsigned long long>(hi) + (neg ? 1ULL : 0ULL)
                                       : (hi == std::numeric_limits<int64_t>::max() ? ~0ULL : 0xFFFFFFFFULL);
  for (; i < s.size(); ++i) {
    const char c = s[i];
    int dv;
    if (c >= '0' && c <= '9')
      dv = c - '0';
    else if (c >= 'a' && c <= 'f')
      dv = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      dv = c - 'A' + 10;
    else
      return false;
    if (dv >= base) return false;
    // Asks beforehand whether acc * base + dv would pass the limit, so the multiplication cannot
    // wrap around.
    if (acc > (limit - dv) / base) return false;
    acc = acc * base + dv;
  }
  if (base == 10) {
    out = neg ? -static_cast<int64_t>(acc) : static_cast<int64_t>(acc);
  } else {
    // Hexadecimal, octal and binary texts wrap into the signed range as the original does.
    int64_t v = hi == std::numeric_limits<int64_t>::max() ? static_cast<int64_t>(acc)
                                                          : static_cast<int64_t>(static_cast<int32_t>(acc));
    // The sign applies after the wrap: for 32 bits "$FFFFFFFF" is -1 and "-$FF" is -255.
    // "-$80000000" becomes 2147483648, which the range check below refuses.
    out = neg ? -v : v;
  }
  return out >= lo && out <= hi;
}

}  // namespace

bool TryStrToInt(std::string_view s, int32_t& value) {
  int64_t v;
  if (!ParseInt(s, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), v)) return false;
  value = static_cast<int32_t>(v);
  return true;
}

bool TryStrToInt64(std::string_view s, int64_t& value) {
  return ParseInt(s, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), value);
}

int32_t StrToInt(std::string_view s) {
  int32_t v;
  if (!TryStrToInt(s, v)) throw EConvertError("\"" + std::string(s) + "\" is an invalid integer");
  return v;
}

int64_t StrToInt64(std::string_view s) {
  int64_t v;
  if (!TryStrToInt64(s, v)) throw EConvertError("\"" + std::string(s) + "\" is an invalid integer");
  return v;
}

// A number outside the 32-bit range counts as a failure too, so "3000000000" gives def.
int32_t StrToIntDef(std::string_view s, int32_t def) {
  int32_t v;
  return TryStrToInt(s, v) ? v : def;
}

int64_t StrToInt64Def(std::string_view s, int64_t def) {
  int64_t v;
  return TryStrToInt64(s, v) ? v : def;
}

// Checks the text by hand and copies it into c with '.' as the point, so forms that strtod knows
// but this format does not, such as "inf", "nan" or hexadecimal, do not get through. ".5" and "5."
// are accepted; thousands separators are not. The value is written on success only.
bool TryStrToFloat(std::string_view s, Extended& value, const TFormatSettings& fs) {
  std::string t = Trim(s);
  if (t.empty()) return false;
  // Only digits, one sign, the decimal separator and an exponent are allowed.
  std::string c;
  c.reserve(t.size());
  size_t i = 0;
  if (t[i] == '+' || t[i] == '-') c += t[i++];
  bool digits = false, point = false;
  for (; i < t.size(); ++i) {
    const char ch = t[i];
    if (ch >= '0' && ch <= '9') {
      digits = true;
      c += ch;
    } else if (ch == fs.DecimalSeparator && !point) {
      point = true;
      c += '.';
    } else {
      break;
    }
  }
  if (!digits) return false;
  if (i < t.size()) {
    if (t[i] != 'e' && t[i] != 'E') return false;
    c += 'e';
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) c += t[i++];
    bool expDigits = false;
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
      c += t[i];
      expDigits = true;
    }
    // An 'e' needs at least one digit after it, and nothing may follow the exponent.
    if (!expDigits || i != t.size()) return false;
  }
  // strtod sets errno on a range error but does not clear it, so an old ERANGE would be mistaken
  // for a new one.
  errno = 0;
  char* end = nullptr;
  // strtod takes its decimal point from the locale, so the C locale is named outright; it is
  // created once and kept.
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  const double v = strtod_l(c.c_str(), &end, cLocale);
  if (end != c.c_str() + c.size()) return false;
  // Overflow is refused, while a number too small for a double is accepted as the zero or tiny
  // value that strtod returns.
  if (errno == ERANGE && std::isinf(v)) return false;
  value = v;
  return true;
}

Extended StrToFloat(std::string_view s, const TFormatSettings& fs) {
  Extended v;
  if (!TryStrToFloat(s, v, fs))
    throw EConvertError("\"" + std::string(s) + "\" is an invalid floating point number");
  return v;
}

Extended StrToFloatDef(std::string_view s, Extended def, const TFormatSettings& fs) {
  Extended v;
  return TryStrToFloat(s, v, fs) ? v : def;
}

bool TryStrToBool(std::string_view s, bool& value) {
  const std::string t = Trim(s);
  if (SameText(t, "true")) {
    value = true;
    return true;
  }
  if (SameText(t, "false")) {
    value = false;
    return true;
  }
  // Numbers count as well, with nonzero as true, so the "-1" and "0" of BoolToStr read back.
  Extended f;
  if (TryStrToFloat(t, f)) {
    value = f != 0;
    return true;
  }
  return false;
}

// Strips control characters such as tabs and line ends along with blanks. The cast matters: as
// signed chars the bytes of UTF-8 letters would be negative and be stripped too.
std::string Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return std::string(s.substr(b, e - b));
}

std::string TrimLeft(std::string_view s) {
  size_t b = 0;
  while (b < s.size() && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  return std::string(s.substr(b));
}

std::string TrimRight(std::string_view s) {
  size_t e = s.size();
  while (e > 0 && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return std::string(s.substr(0, e));
}

std::string UpperCase(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = UpCase(c);
  return r;
}

std::string LowerCase(std::string_view s) {
  std::string r(s);
  // Changes A to Z and nothing else, so the bytes of UTF-8 letters stay as they are.
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return r;
}

namespace {
template <class F>
int CompareMapped(std::string_view a, std::string_view b, F map) {
  // Where one text begins with the other, the shorter sorts first. Bytes are compared as unsigned
  // values after mapping.
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const int ca = map(static_cast<unsigned char>(a[i]));
    const int cb = map(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca - cb;
  }
  return static_cast<int>(a.size()) - static_cast<int>(b.size());
}
}  // namespace

int CompareText(std::string_view a, std::string_view b) {
  return CompareMapped(a, b, [](int c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; });
}

bool SameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CompareText(a, b) == 0;
}

int AnsiCompareText(std::string_view a, std::string_view b) {
  // Folds to lower case where CompareText folds to upper, which moves the characters between 'Z'
  // and 'a': '_' sorts before the letters here and after them in CompareText.
  return CompareMapped(a, b, [](int c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; });
}

int AnsiCompareStr(std::string_view a, std::string_view b) {
  // Letters sort alphabetically with lower case before upper case of the same letter.
  const int r = AnsiCompareText(a, b);
  if (r != 0) return r;
  // In byte order capitals come first, so the sign is turned round to put "a" before "A".
  return -CompareStr(a, b);
}

int CompareStr(std::string_view a, std::string_view b) {
  return CompareMapped(a, b, [](int c) { return c; });
}

std::string StringReplace(std::string_view s, std::string_view from, std::string_view to, int flags) {
  // An empty search text would match at the same place again and again, and the loop would not
  // end.
  if (from.empty()) return std::string(s);
  const bool all = flags & rfReplaceAll;
  const bool ic = flags & rfIgnoreCase;
  // Matches are looked up in the folded copy, but the output is taken from s. That works because
  // folding replaces byte by byte and keeps the positions.
  const std::string hay = ic ? UpperCase(s) : std::string(s);
  const std::string needle = ic ? UpperCase(from) : std::string(from);
  std::string out;
  size_t pos = 0;
  for (;;) {
    const size_t hit = hay.find(needle, pos);
    if (hit == std::string::npos) break;
    out.append(s.substr(pos, hit - pos));
    out.append(to);
    // Continues behind the match in the source, so inserted text is not searched again and
    // replacing "a" by "aa" ends.
    pos = hit + needle.size();
    if (!all) break;
  }
  out.append(s.substr(pos));
  return out;
}

// Positions count from 1, with 0 for not found, also when the offset is past the end.
int Pos(std::string_view sub, std::string_view s, int offset) {
  if (sub.empty() || offset < 1) return 0;
  const size_t hit = s.find(sub, static_cast<size_t>(offset - 1));
  return hit == std::string_view::npos ? 0 : static_cast<int>(hit) + 1;
}

std::string Copy(std::string_view s, int index, int count) {
  // An index below 1 is moved to 1 without shortening the count. A count that reaches past the end
  // is cut by substr.
  if (index < 1) index = 1;
  if (count <= 0 || index > static_cast<int>(s.size())) return {};
  return std::string(s.substr(index - 1, count));
}

std::string StringOfChar(char c, int count) {
  return count > 0 ? std::string(count, c) : std::string();
}

std::string QuotedStr(std::string_view s, char quote) {
  std::string r(1, quote);
  for (char c : s) {
    r += c;
    // A quote inside the text is doubled: it's becomes 'it''s' with the single quote.
    if (c == quote) r += c;
  }
  r += quote;
  return r;
}

std::string DupeString(std::string_view s, int count) {
  std::string r;
  for (int i = 0; i < count; ++i) r += s;
  return r;
}

namespace {
size_t LastSeparator(std::string_view p) {
  const size_t a = p.find_last_of("/\\");
  return a;
}
}  // namespace

std::string ExtractFileName(std::string_view path) {
  const size_t s = LastSeparator(path);
  return std::string(s == std::string_view::npos ? path : path.substr(s + 1));
}

std::string ExtractFileExt(std::string_view path) {
  const size_t s = LastSeparator(path);
  const size_t d = path.find_last_of('.');
  // A dot before the last separator belongs to a folder, so "dir.d/file" has no extension. The
  // result includes the dot.
  if (d == std::string_view::npos || (s != std::string_view::npos && d < s)) return {};
  return std::string(path.substr(d));
}

// ext brings its own dot; an empty one removes the extension. A path without an extension gets ext
// appended.
std::string ChangeFileExt(std::string_view path, std::string_view ext) {
  const size_t s = LastSeparator(path);
  const size_t d = path.find_last_of('.');
  if (d == std::string_view::npos || (s != std::string_view::npos && d < s))
    return std::string(path) + std::string(ext);
  return std::string(path.substr(0, d)) + std::string(ext);
}

std::string ExtractFilePath(std::string_view path) {
  const size_t s = LastSeparator(path);
  return s == std::string_view::npos ? std::string() : std::string(path.substr(0, s + 1));
}

std::string ExtractFileDir(std::string_view path) {
  const size_t s = LastSeparator(path);
  if (s == std::string_view::npos) return {};
  // Keeps the separator of a path directly under the root, which would otherwise become empty.
  if (s == 0) return std::string(path.substr(0, 1));
  return std::string(path.substr(0, s));
}

std::string IncludeTrailingPathDelimiter(std::string_view path) {
  std::string p(path);
  if (p.empty() || (p.back() != '/' && p.back() != '\\')) p += '/';
  return p;
}

std::string ExcludeTrailingPathDelimiter(std::string_view path) {
  std::string p(path);
  while (p.size() > 1 && (p.back() == '/' || p.back() == '\\')) p.pop_back();
  return p;
}

bool FileExists(const std::string& path) {
  std::error_code ec;
  // The error_code overload makes a path that cannot be examined count as missing instead of
  // throwing.
  return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

bool DirectoryExists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_directory(path, ec);
}

bool ForceDirectories(const std::string& path) {
  if (path.empty()) return false;
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  // create_directories returns false for a folder that was already there, so the outcome is judged
  // by looking again.
  return DirectoryExists(path);
}

}  // namespace kest

namespace kest {

namespace {

// left aligns the text to the left, so the blanks go behind it. A width of zero or less pads
// nothing.
std::string PadTo(std::string s, int width, bool left) {
  if (width > 0 && static_cast<int>(s.size()) < width) {
    if (left)
      s.append(width - s.size(), ' ');
    else
      s.insert(0, width - s.size(), ' ');
  }
  return s;
}

// Serves for a missing argument, one of the wrong kind, an unknown type letter and a specifier
// that the text cuts short.
[[noreturn]] void FormatFail(std::string_view fmt) {
  throw EConvertError("Invalid argument index in format \"" + std::string(fmt) + "\"");
}

}  // namespace

// Handles %[index:][-][width][.precision]type with the type letter in either case. Arguments are
// taken through one running index, which '*' also moves on, so the width comes before its value:
// "%*d" with 5 and 42 gives 42 behind three blanks.
std::string FormatArgs(std::string_view fmt, const std::vector<TFormatArg>& args, const TFormatSettings& fs) {
  std::string out;
  size_t argIndex = 0;
  size_t i = 0;
  auto nextArg = [&]() -> const TFormatArg& {
    if (argIndex >= args.size()) FormatFail(fmt);
    return args[argIndex++];
  };
  auto readNumber = [&](int& n) -> bool {
    if (i < fmt.size() && fmt[i] == '*') {
      ++i;
      const TFormatArg& a = nextArg();
      if (a.GetKind() != TFormatArg::kInt) FormatFail(fmt);
      n = static_cast<int>(a.AsInt());
      return true;
    }
    bool any = false;
    n = 0;
    while (i < fmt.size() && fmt[i] >= '0' && fmt[i] <= '9') {
      n = n * 10 + (fmt[i] - '0');
      ++i;
      any = true;
    }
    return any;
  };
  while (i < fmt.size()) {
    const char c = fmt[i];
    if (c != '%') {
      out += c;
      ++i;
      continue;
    }
    ++i;
    // A single '%' at the very end is dropped.
    if (i >= fmt.size()) break;
    if (fmt[i] == '%') {
      out += '%';
      ++i;
      continue;
    }
    // [index:]
    size_t j = i;
    int n = 0;
    while (j < fmt.size() && fmt[j] >= '0' && fmt[j] <= '9') n = n * 10 + (fmt[j++] - '0');
    // Without a colon the digits are a width; i has not moved, so readNumber reads them again. An
    // explicit index also moves the running one: "%1:s %s" prints arguments 1 and 2, counted from
    // 0.
    if (j > i && j < fmt.size() && fmt[j] == ':') {
      argIndex = static_cast<size_t>(n);
      i = j + 1;
    }
    bool left = false;
    if (i < fmt.size() && fmt[i] == '-') {
      left = true;
      ++i;
    }
    int width = -1, prec = -1;
    int w;
    if (readNumber(w)) width = w;
    if (i < fmt.size() && fmt[i] == '.') {
      ++i;
      int p = 0;
      // A point without digits leaves p at 0, which differs from the -1 of a missing precision.
      readNumber(p);
      prec = p;
    }
    if (i >= fmt.size()) FormatFail(fmt);
    const char type = static_cast<char>(std::tolower(static_cast<unsigned char>(fmt[i])));
    ++i;
    const TFormatArg& a = nextArg();
    std::string s;
    switch (type) {
      case 'd':
      case 'u': {
        if (a.GetKind() != TFormatArg::kInt) FormatFail(fmt);
        int64_t v = a.AsInt();
        if (type == 'u' && v < 0 && v >= std::numeric_limits<int32_t>::min()) v = static_cast<uint32_t>(v);
        // The sign is removed in unsigned arithmetic, because the lowest int64_t has no positive
        // counterpart.
        std::string digits =
            std::to_string(v < 0 ? -static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v));
        // The zeros go in before the sign is added: "%.5d" with -42 gives "-00042".
        if (prec > 0 && static_cast<int>(digits.size()) < prec) digits.insert(0, prec - digits.size(), '0');
        s = (v < 0 ? "-" : "") + digits;
        break;
      }
      case 'x': {
        if (a.GetKind() != TFormatArg::kInt) FormatFail(fmt);
        s = IntToHex(a.AsInt(), prec > 0 ? prec : 0);
        break;
      }
      case 'p': {
        if (a.GetKind() != TFormatArg::kPointer && a.GetKind() != TFormatArg::kInt) FormatFail(fmt);
        s = IntToHex(a.AsInt(), 16);
        break;
      }
      case 's': {
        if (a.GetKind() != TFormatArg::kString) FormatFail(fmt);
        s = a.AsString();
        // The precision of a string is a maximum length in bytes.
        if (prec >= 0 && static_cast<int>(s.size()) > prec) s.resize(prec);
        break;
      }
      case 'f':
      case 'e':
      case 'g':
      case 'n':
      case 'm': {
        // Integers are not converted; passing one to a float type raises.
        if (a.GetKind() != TFormatArg::kFloat) FormatFail(fmt);
        const double v = a.AsFloat();
        switch (type) {
          case 'f':
            s = FloatToStrF(v, ffFixed, 18, prec < 0 ? 2 : prec, fs);
            break;
          case 'e':
            // Here the precision counts significant digits, not decimals: "%.3e" with 1234.5 gives
            // "1.23E+003" with '.' as separator.
            s = FloatToStrF(v, ffExponent, prec < 0 ? 15 : prec, 3, fs);
            break;
          case 'g':
            s = FloatToStrF(v, ffGeneral, prec < 0 ? 15 : prec, 0, fs);
            break;
          default:
            // 'n' and 'm' share this branch, so 'm' adds thousands separators but no currency
            // sign.
            s = FloatToStrF(v, ffNumber, 18, prec < 0 ? 2 : prec, fs);
            break;
        }
        break;
      }
      default:
        FormatFail(fmt);
    }
    out += PadTo(std::move(s), width, left);
  }
  return out;
}

}  // namespace kest
