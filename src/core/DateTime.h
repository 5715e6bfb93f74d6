#pragma once
// Dates and times as days since 1899-12-30 with the time of day as the fraction, the form that files and
// captions store.
#include <cstdint>
#include <string>

namespace kest {

using TDateTime = double;

bool IsLeapYear(int year);
int DaysInAYear(int year);
int DaysInAMonth(int year, int month);

// Raises EConvertError for a date or time that does not exist.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int msec);
bool TryEncodeDate(int year, int month, int day, TDateTime& out);
void DecodeDate(TDateTime dt, int& year, int& month, int& day);
void DecodeTime(TDateTime dt, int& hour, int& minute, int& second, int& msec);
int YearOf(TDateTime dt);
int DayOfTheYear(TDateTime dt);  // 1 for 1 January
// Year + (day of the year) / (days in that year): 1 January 2020 is 2020 + 1/366, 31 December 2021 is 2022.
double DecimalYear(TDateTime dt);
// A "yyyy-mm-dd" date as a decimal year; raises EConvertError for any other text.
double DecimalYearFromDateText(const std::string& text);

TDateTime Now();
TDateTime Date();
TDateTime UnixToDateTime(int64_t seconds);
int64_t DateTimeToUnix(TDateTime dt);

// Tokens: yyyy yy mmmm mmm mm m dddd ddd dd d hh h nn n ss s zzz am/pm ampm, "/" and ":" as separators,
// quoted text copied; "m" right after an hour token means minutes.
std::string FormatDateTime(const std::string& format, TDateTime dt);
// yyyy-mm-dd hh:nn:ss (the time left out when it is midnight).
std::string DateTimeToStr(TDateTime dt);
std::string DateToStr(TDateTime dt);

}  // namespace kest
