#pragma once
// Text, number and file-name routines whose exact behaviour results and files depend on: formatting with
// thousands separators and three-digit exponents, rounding of halves to even, the integer and real parsing
// rules, ASCII case-insensitive comparison. Everything runs in the C locale.
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/KestConsts.h"

namespace kest {

// Number format settings: the C locale's by default.
struct TFormatSettings {
  char DecimalSeparator = '.';
  char ThousandSeparator = ',';
};
const TFormatSettings& DefaultFormatSettings();

// One argument of Format.
class TFormatArg {
 public:
  enum Kind { kInt, kFloat, kString, kPointer };
  template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0>
  TFormatArg(T v) : FKind(kInt), FInt(static_cast<int64_t>(v)) {}
  TFormatArg(bool v) : FKind(kInt), FInt(v ? 1 : 0) {}
  TFormatArg(double v) : FKind(kFloat), FFloat(v) {}
  TFormatArg(float v) : FKind(kFloat), FFloat(v) {}
  TFormatArg(long double v) : FKind(kFloat), FFloat(static_cast<double>(v)) {}
  TFormatArg(const std::string& v) : FKind(kString), FString(v) {}
  TFormatArg(std::string_view v) : FKind(kString), FString(v) {}
  TFormatArg(const char* v) : FKind(kString), FString(v ? v : "") {}
  TFormatArg(char v) : FKind(kString), FString(1, v) {}
  TFormatArg(const void* v) : FKind(kPointer), FInt(static_cast<int64_t>(reinterpret_cast<uintptr_t>(v))) {}

  Kind GetKind() const { return FKind; }
  int64_t AsInt() const { return FInt; }
  double AsFloat() const { return FFloat; }
  const std::string& AsString() const { return FString; }

 private:
  Kind FKind;
  int64_t FInt = 0;
  double FFloat = 0;
  std::string FString;
};

// Format with the directives %d %u %x %s %f %e %g %n %m %p and %%, each as
// %[index:][-][width][.precision]type, where width and precision may be '*'. %e gives precision significant
// digits (default 15) and an exponent of at least three digits ("1.23E+004"); %f, %n and %m default to two
// decimals; %n and %m add thousands separators; %d with a precision pads with zeros. A directive that does
// not match its argument raises EConvertError.
std::string FormatArgs(std::string_view fmt, const std::vector<TFormatArg>& args,
                       const TFormatSettings& fs = DefaultFormatSettings());
template <class... A>
std::string Format(std::string_view fmt, const A&... args) {
  return FormatArgs(fmt, std::vector<TFormatArg>{TFormatArg(args)...});
}

enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

// ffGeneral: shortest of fixed and scientific with up to precision significant digits, trailing zeros
// dropped; scientific when the exponent reaches precision or the value is below 0.00001, with at least
// digits exponent digits. ffExponent: precision significant digits, at least digits exponent digits.
// ffFixed/ffNumber: digits decimals (ffNumber with thousands separators); scientific when the integer part
// has more than precision digits. NaN and infinities give "Nan", "+Inf" and "-Inf".
std::string FloatToStrF(Extended value, TFloatFormat format, int precision, int digits,
                        const TFormatSettings& fs = DefaultFormatSettings());
// FloatToStrF(value, ffGeneral, 15, 0).
std::string FloatToStr(Extended value, const TFormatSettings& fs = DefaultFormatSettings());
// printf's "%.*f" and "%.*E" as the C locale writes them, whatever locale the user runs: files and
// messages keep the point. Decimals are clamped to 0..60.
std::string CFixedText(double value, int decimals);
std::string CScientificText(double value, int decimals);
// The length of FloatToStr(value) with a one-character decimal separator, without making the text; and a
// bound of it from the value's binary exponent alone, for callers that only need to know it cannot grow.
int FloatToStrLength(Extended value);
int FloatToStrLengthBound(Extended value);
std::string IntToStr(int64_t value);
std::string IntToHex(int64_t value, int digits);
std::string BoolToStr(bool value, bool useBoolStrs = false);  // "-1"/"0", or "True"/"False"

// Rounding of halves to the even neighbour, as the original's Round.
int64_t Round(Extended value);
int64_t Trunc(Extended value);
Extended Frac(Extended value);
// Rounds to 10^digit (digit -2 gives two decimals), halves to even (RoundTo semantics).
Extended RoundTo(Extended value, int digit);

// Integer parsing: leading blanks and tabs, an optional sign, "$", "0x" or "0X" for hex, "&" octal, "%"
// binary; nothing may follow. StrToInt raises EConvertError ""%s" is an invalid integer".
bool TryStrToInt(std::string_view s, int32_t& value);
bool TryStrToInt64(std::string_view s, int64_t& value);
int32_t StrToInt(std::string_view s);
int64_t StrToInt64(std::string_view s);
int32_t StrToIntDef(std::string_view s, int32_t def);
int64_t StrToInt64Def(std::string_view s, int64_t def);

// Real parsing: blanks around the number allowed; the decimal separator of the settings; an optional
// exponent. StrToFloat raises EConvertError ""%s" is an invalid floating point number".
bool TryStrToFloat(std::string_view s, Extended& value, const TFormatSettings& fs = DefaultFormatSettings());
Extended StrToFloat(std::string_view s, const TFormatSettings& fs = DefaultFormatSettings());
Extended StrToFloatDef(std::string_view s, Extended def, const TFormatSettings& fs = DefaultFormatSettings());
bool TryStrToBool(std::string_view s, bool& value);

// Trim removes every character up to the blank (codes 0 to 32) at the ends.
std::string Trim(std::string_view s);
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);
std::string UpperCase(std::string_view s);  // ASCII letters only
// One ASCII letter upper-cased, inline: the sequence readers call it for every site of every sequence.
inline char UpCase(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}
std::string LowerCase(std::string_view s);
// ASCII case-insensitive comparisons: negative, 0 or positive.
int CompareText(std::string_view a, std::string_view b);
bool SameText(std::string_view a, std::string_view b);
// Case-insensitive comparison in the user's collation; here: letters compared lower-cased, so punctuation
// sorts before letters.
int AnsiCompareText(std::string_view a, std::string_view b);
int AnsiCompareStr(std::string_view a, std::string_view b);
int CompareStr(std::string_view a, std::string_view b);

enum TReplaceFlag { rfReplaceAll = 1, rfIgnoreCase = 2 };
std::string StringReplace(std::string_view s, std::string_view from, std::string_view to, int flags);
// 1-based position of sub in s, 0 when absent (an empty sub gives 0).
int Pos(std::string_view sub, std::string_view s, int offset = 1);
// count characters from the 1-based index; out-of-range parts are clipped.
std::string Copy(std::string_view s, int index, int count);
std::string StringOfChar(char c, int count);
std::string QuotedStr(std::string_view s, char quote = '\'');
std::string DupeString(std::string_view s, int count);

// File-name parts; both '/' and '\' separate folders.
std::string ExtractFileName(std::string_view path);
std::string ExtractFileExt(std::string_view path);  // with its dot; empty when none
std::string ChangeFileExt(std::string_view path, std::string_view ext);
std::string ExtractFilePath(std::string_view path);  // with its trailing separator
std::string ExtractFileDir(std::string_view path);   // without it
std::string IncludeTrailingPathDelimiter(std::string_view path);
std::string ExcludeTrailingPathDelimiter(std::string_view path);
bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
bool ForceDirectories(const std::string& path);

}  // namespace kest
