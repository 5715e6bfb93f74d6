/*
 * Converts between calendar fields, text, Unix seconds and a day count held in a double. Dates
 * pass through a count of days from 1970, which DaysFromCivil and CivilFromDays translate in
 * opposite directions, and kEpochOffset shifts that count to the 1899 origin. The sign belongs to
 * the whole days alone: both decoders truncate toward zero and read the fraction as a positive
 * time of day. FormatDateTime decodes the value once and then walks the format token by token.
 */
#include "core/DateTime.h"

#include <chrono>
#include <cmath>
#include <cstdio>

#include "core/KestErrors.h"

namespace kest {

namespace {
// Days from 1970-01-01 of a proleptic Gregorian date.
constexpr int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, so January and February belong to the year before and a leap day
  // falls at the very end. For 1970-01-01 that gives year 1969, era 4, yoe 369 and doy 306, hence
  // doe 135080, and 4 * 146097 + 135080 - 719468 = 0.
  y -= m <= 2;
  // Subtracting 399 first makes the division round down for negative years, which keeps yoe in
  // 0..399.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // The corrections take out the leap days gathered so far in the era, so that dividing by 365
  // does not run into the next year early.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t yy = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // Month 0 of the shifted year is March, so January and February are handed back to the following
  // calendar year.
  y = static_cast<int>(yy + (m <= 2));
}

// Constant-initialised, so dates encoded while other units' statics are made are right.
constexpr int64_t kEpochOffset = DaysFromCivil(1899, 12, 30);  // days from 1970 to the date origin
static_assert(kEpochOffset == -25569);

const char* kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                             "July",    "August",   "September", "October", "November", "December"};
const char* kDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

std::string Two(int v) {
  char b[16];
  std::snprintf(b, sizeof b, "%02d", v);
  return b;
}
}  // namespace

bool IsLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}
int DaysInAYear(int year) {
  return IsLeapYear(year) ? 366 : 365;
}

int DaysInAMonth(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

// Writes out only on success; on false the caller's value is unchanged.
bool TryEncodeDate(int year, int month, int day, TDateTime& out) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInAMonth(year, month))
    return false;
  out = static_cast<double>(DaysFromCivil(year, month, day) - kEpochOffset);
  return true;
}

TDateTime EncodeDate(int year, int month, int day) {
  TDateTime r;
  if (!TryEncodeDate(year, month, day, r)) throw EConvertError("Invalid argument to date encode");
  return r;
}

TDateTime EncodeTime(int hour, int minute, int second, int msec) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 ||
      msec > 999)
    throw EConvertError("Invalid argument to time encode");
  return (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + msec) / 86400000.0;
}

void DecodeDate(TDateTime dt, int& year, int& month, int& day) {
  const int64_t days = static_cast<int64_t>(std::trunc(dt));
  CivilFromDays(days + kEpochOffset, year, month, day);
}

void DecodeTime(TDateTime dt, int& hour, int& minute, int& second, int& msec) {
  // fabs makes the clock run forward for dates before the origin too: -1.25 is day -1 at 06:00.
  int64_t ms = static_cast<int64_t>(std::llround(std::fabs(dt - std::trunc(dt)) * 86400000.0));
  // Rounding can reach a full day, and DecodeDate would not move to the next date with it, so the
  // time is held at 23:59:59.999.
  if (ms >= 86400000) ms = 86399999;
  hour = static_cast<int>(ms / 3600000);
  minute = static_cast<int>(ms / 60000 % 60);
  second = static_cast<int>(ms / 1000 % 60);
  msec = static_cast<int>(ms % 1000);
}

int YearOf(TDateTime dt) {
  int y, m, d;
  DecodeDate(dt, y, m, d);
  return y;
}

int DayOfTheYear(TDateTime dt) {
  int y, m, d;
  DecodeDate(dt, y, m, d);
  // EncodeDate raises for years outside 1 to 9999, so this and DecimalYear do as well.
  return static_cast<int>(std::trunc(dt) - EncodeDate(y, 1, 1)) + 1;
}

double DecimalYear(TDateTime dt) {
  const int year = YearOf(dt);
  return year + static_cast<double>(DayOfTheYear(dt)) / DaysInAYear(year);
}

double DecimalYearFromDateText(const std::string& text) {
  int parts[3] = {0, 0, 0};
  size_t k = 0;
  bool ok = true;
  for (int p = 0; p < 3 && ok; ++p) {
    const size_t start = k;
    // At most six digits are taken, which keeps the number within int; a seventh then fails the
    // dash or end-of-text check.
    while (k < text.size() && text[k] >= '0' && text[k] <= '9' && k - start < 6)
      parts[p] = parts[p] * 10 + (text[k++] - '0');
    // Each part needs at least one digit, and the first two need a dash, which is consumed here.
    // Leading zeros are optional: 2020-3-1 and 2020-03-01 both give day 61 of 366, about
    // 2020.1667.
    ok = k > start && (p == 2 || (k < text.size() && text[k++] == '-'));
  }
  TDateTime dt = 0;
  if (!ok || k != text.size() || !TryEncodeDate(parts[0], parts[1], parts[2], dt))
    throw EConvertError("\"" + text + "\" is not a valid date");
  return DecimalYear(dt);
}

TDateTime UnixToDateTime(int64_t seconds) {
  // 25569 is -kEpochOffset, the days from the origin to 1970-01-01. No time zone is applied.
  return seconds / 86400.0 + 25569.0;
}
int64_t DateTimeToUnix(TDateTime dt) {
  // Rounded because many seconds have no exact binary fraction of a day, and truncating could give
  // one second less.
  return std::llround((dt - 25569.0) * 86400.0);
}

TDateTime Now() {
  using namespace std::chrono;
  const auto t = system_clock::now();
  const double ms = static_cast<double>(duration_cast<milliseconds>(t.time_since_epoch()).count());
  // Local time: the offset of the time zone at this moment.
  const std::time_t secs = system_clock::to_time_t(t);
  std::tm local{};
  localtime_r(&secs, &local);
  return (ms / 1000.0 + static_cast<double>(local.tm_gmtoff)) / 86400.0 + 25569.0;
}

TDateTime Date() {
  return std::trunc(Now());
}

std::string FormatDateTime(const std::string& f, TDateTime dt) {
  int y, mo, d, h, mi, s, ms;
  DecodeDate(dt, y, mo, d);
  DecodeTime(dt, h, mi, s, ms);
  // Day 1 was a Sunday, hence the subtraction; adding 7 before the second remainder keeps days
  // before the origin in 0..6. Day 0 gives -1 and then 6, Saturday.
  const int dow =
      static_cast<int>(((static_cast<int64_t>(std::trunc(dt)) - 1) % 7 + 7) % 7);  // 1899-12-30: Saturday
  const int wday = (dow + 0) % 7;                                                  // 0 Sunday
  std::string out;
  bool lastWasHour = false;
  // Searched over the whole format beforehand, because the hour token can come before the marker
  // that switches it to a 12-hour clock.
  bool ampm = f.find("am/pm") != std::string::npos || f.find("AM/PM") != std::string::npos ||
              f.find("ampm") != std::string::npos;
  size_t i = 0;
  auto run = [&](char c) {
    size_t n = 0;
    while (i + n < f.size() && (f[i + n] == c || f[i + n] == c - 32 || f[i + n] == c + 32)) ++n;
    return n;
  };
  while (i < f.size()) {
    const char c = f[i];
    const char lc = static_cast<char>((c >= 'A' && c <= 'Z') ? c + 32 : c);
    if (c == '"' || c == '\'') {
      // Without a closing quote the rest of the format is copied as it stands.
      const size_t e = f.find(c, i + 1);
      out += f.substr(i + 1, (e == std::string::npos ? f.size() : e) - i - 1);
      i = e == std::string::npos ? f.size() : e + 1;
      continue;
    }
    // Must be tested before the switch, which would copy the "a" and take the "m" for a month or
    // minute token.
    if (f.compare(i, 5, "am/pm") == 0 || f.compare(i, 5, "AM/PM") == 0) {
      out += h < 12 ? "AM" : "PM";
      i += 5;
      continue;
    }
    if (f.compare(i, 4, "ampm") == 0) {
      out += h < 12 ? "AM" : "PM";
      i += 4;
      continue;
    }
    size_t n;
    switch (lc) {
      case 'y':
        n = run('y');
        out += n <= 2 ? Two(y % 100) : std::to_string(y);
        i += n;
        lastWasHour = false;
        break;
      case 'm':
        n = run('m');
        if (lastWasHour && n <= 2) {
          out += n == 1 ? std::to_string(mi) : Two(mi);
        } else if (n >= 4) {
          out += kMonthNames[mo - 1];
        } else if (n == 3) {
          out += std::string(kMonthNames[mo - 1]).substr(0, 3);
        } else {
          out += n == 1 ? std::to_string(mo) : Two(mo);
        }
        i += n;
        lastWasHour = false;
        break;
      case 'd':
        n = run('d');
        if (n >= 4)
          out += kDayNames[wday];
        else if (n == 3)
          out += std::string(kDayNames[wday]).substr(0, 3);
        else
          out += n == 1 ? std::to_string(d) : Two(d);
        i += n;
        lastWasHour = false;
        break;
      case 'h': {
        n = run('h');
        int hh = h;
        // Hours 0 and 12 both print as 12, and 13 prints as 1.
        if (ampm) hh = h % 12 == 0 ? 12 : h % 12;
        out += n == 1 ? std::to_string(hh) : Two(hh);
        i += n;
        lastWasHour = true;
        break;
      }
      case 'n':
        n = run('n');
        out += n == 1 ? std::to_string(mi) : Two(mi);
        i += n;
        lastWasHour = false;
        break;
      case 's':
        n = run('s');
        out += n == 1 ? std::to_string(s) : Two(s);
        i += n;
        lastWasHour = false;
        break;
      case 'z': {
        n = run('z');
        char b[8];
        std::snprintf(b, sizeof b, n >= 3 ? "%03d" : "%d", ms);
        out += b;
        i += n;
        break;
      }
      default:
        out += c;
        ++i;
        // A colon or space keeps the hour in mind, so "hh:mm" prints minutes; another character,
        // as in "hh-mm", clears it and "mm" is the month.
        if (c != ':' && c != ' ') lastWasHour = lastWasHour && c == ':';
    }
  }
  return out;
}

std::string DateToStr(TDateTime dt) {
  return FormatDateTime("yyyy-mm-dd", dt);
}

std::string DateTimeToStr(TDateTime dt) {
  int h, mi, s, ms;
  DecodeTime(dt, h, mi, s, ms);
  // Milliseconds are not tested, so a time within the first second of the day still prints as the
  // date alone.
  if (h == 0 && mi == 0 && s == 0) return DateToStr(dt);
  return FormatDateTime("yyyy-mm-dd hh:nn:ss", dt);
}

}  // namespace kest
