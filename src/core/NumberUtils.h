#pragma once
// Numeric conversions the exporters and windows share: tolerant parsing under any decimal separator,
// right-aligned fixed-width output, rounding, spreadsheet number formats, spin-control steps, and decimal
// years (2019.5) as calendar dates.
#include <cstdint>
#include <iosfwd>
#include <string>

#include "core/DateTime.h"
#include "core/KestConsts.h"

namespace kest {

// The date-time that stands for "no date" (before 1 January of year 1).
constexpr TDateTime kNoDateMarker = -693593.99999999;

int32_t StrToIntWithDefault(const std::string& text, int32_t def);
Extended StrToFloatWithDefault(const std::string& text, Extended def);
// Default format, then "." and then "," as decimal separator; the last attempt's EConvertError propagates.
Extended StrToFloatAnySeparator(const std::string& text);
// Reads a real written with either separator (with or without thousands separators) and writes it back in
// the default format; raises EConvertError "Unable to interpret "%s" as a floating-point number.".
void NormalizeFloatText(const std::string& text, std::string& result);
// Reads a 10-byte extended or an 8-byte double; raises EKestError at the end of the data.
void ReadSessionFloat(std::istream& in, Extended& value, bool extended);

// Right-aligned in the width (a longer number is not cut); widths above 4095 raise EKestError.
std::string IntToStrWidth(int64_t value, int width);
std::string FloatToStrWidth(Extended value, int width, int decimals);
// The value as its text with that many decimals reads back (18 significant digits rounded half up at the
// last decimal).
Extended RoundToDecimals(Extended value, int decimals);
// Room PrintFixed needs: the integer part of a double has at most 309 digits.
constexpr int kPrintFixedCapacity = 400;
// The bytes of printf's "%.*f" (C locale, decimals clamped to 0..30) without the call; returns the length.
int PrintFixed(char* out, double value, int decimals);
// The length PrintFixed gives, without the text.
int PrintFixedLength(double value, int decimals);
std::string NumberFormatMask(int decimals);
// A P value as people read one: "0.01234" down to 0.00001, then "3.21e-09" with no padded exponent.
std::string PValueText(double p);
// The fewest decimals with which the value in fixed notation reads back as itself (0 for non-finite).
int RoundTripDecimals(double value);
// Floor(Log10(v)) + 1 from 1 up, Floor(Log10(v)) - 1 below; 0 for values of 0 and below.
int DecimalMagnitude(Extended value);

Extended SpinIncrementForValue(Extended value);
int CountStepFine(int count);
int CountStepCoarse(int count);

// Day Round(Frac(y) * days of the year) of year Trunc(y) (at least the first, at most the last day);
// kNoDateMarker for values of 0 and below.
TDateTime DecimalYearToDate(Extended decimalYear);
std::string DecimalYearToText(const std::string& dateFormat, Extended decimalYear);
// Whole days between the two dates, never negative; -1 on any failure. For times before the common era
// the days at 365.25 a year, rounded.
int64_t DaysBetweenDecimalYears(Extended first, Extended second);

}  // namespace kest
