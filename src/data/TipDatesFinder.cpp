/*
 * Turns taxon labels into sampling dates. FindTipDates hands each label to ParseLabel, which picks
 * one of five parsers from the search mode, IsCalendarDate and UseDelimiter. The calendar parsers
 * cut out text shaped like DateFormat and pass it to ParseDate; the others yield a year number,
 * which becomes 1 January of that year. Results stay in FTipDates, one slot per label, so the
 * settings must be in place before the search. TParseTipDatesThread runs a finder of its own in
 * calendar mode, after which ApplyTipDates can pass the dates to the taxa.
 */
#include "data/TipDatesFinder.h"

#include <cmath>
#include <regex>

#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/StringUtils.h"
#include "data/OtuInfo.h"
#include "tree/Calibrations.h"

namespace kest {

namespace {

int CurrentYear() {
  return YearOf(Date());
}

bool ToNumber(const std::string& text, double& v) {
  return TryStrToFloat(Trim(text), v);
}

// Numbers of a label: digits, an optional "." or ",", more digits.
std::vector<std::string> Numbers(const std::string& label) {
  // The separator stays part of the number, so "x2001.5_7" gives "2001.5" and "7", while "2001-05"
  // gives "2001" and "05".
  static const std::regex number("[0-9]+[.,]?[0-9]*");
  std::vector<std::string> out;
  for (auto it = std::sregex_iterator(label.begin(), label.end(), number); it != std::sregex_iterator(); ++it)
    out.push_back(it->str());
  return out;
}

}  // namespace

// ---- TTipDate

std::unique_ptr<TTipDate> TTipDate::Create(const std::string& label, int32_t year, uint16_t month,
                                           uint16_t day) {
  auto d = std::make_unique<TTipDate>(CleanLabel(label), year, month, day);
  d->Date = EncodeDate(year, month, day);
  return d;
}

std::string TTipDate::CleanLabel(const std::string& label) {
  // The size test keeps a lone quote from counting as both the opening and the closing one.
  if (label.size() >= 2 && label.front() == '\'' && label.back() == '\'')
    return StringReplace(label, "_", " ", rfReplaceAll);
  return Trim(label);
}

double TTipDate::DecimalYear() const {
  return kest::DecimalYear(Date);
}

std::string TTipDate::DateString() const {
  return FormatDateTime("yyyy-mm-dd", Date);
}

std::string TTipDate::CalibrationLine() const {
  return "!Taxon=" + QuoteCalibrationName(Name) + " sampleTime=" + DateString() + ";";
}

TDatePosition DatePositionFromIndex(int index) {
  // The range test relies on the enumerators running without gaps from dpBeginningOfName (0) to
  // dpLastNumber (7).
  if (index < dpBeginningOfName || index > dpLastNumber) throw EKestError("Invalid value for date position");
  return static_cast<TDatePosition>(index);
}

// ---- TTipDatesFinder

TTipDatesFinder::TTipDatesFinder() : MaxYear(CurrentYear()) {}
TTipDatesFinder::~TTipDatesFinder() = default;

bool TTipDatesFinder::FindTipDates(const TStringList& labels) {
  TDateTime noted = Now();
  FTipDates.clear();
  // An empty list counts as a failure, although no label was refused.
  if (labels.Count() == 0) return false;
  bool all = true;
  for (int i = 0; i < labels.Count(); ++i) {
    int32_t year = 0;
    uint16_t month = 0, day = 0;
    std::unique_ptr<TTipDate> date;
    // A year that is no calendar year (such as 0) leaves this label without a date, not the search.
    try {
      if (ParseLabel(labels[i], year, month, day)) date = TTipDate::Create(labels[i], year, month, day);
    } catch (const EConvertError&) {
    }
    if (date) {
      FTipDates.push_back(std::move(date));
    } else {
      // The null entry keeps FTipDates[i] paired with labels[i]; skipping it would shift every
      // later date to the wrong label.
      FTipDates.push_back(nullptr);
      all = false;
      Messages.Add("failed to extract data from taxon label: " + labels[i]);
    }
    // A TDateTime counts days, so the factor 86400000 turns the difference into milliseconds. The
    // percentage uses the index of the current label: index 50 of 200 reports 25.
    if (OnProgress && (Now() - noted) * 86400000.0 >= ProgressIntervalMs) {
      if (OnProgress(static_cast<int>(Round(i * 100.0 / labels.Count())), "Search for timestamps"))
        throw EAbort();
      noted = Now();
    }
  }
  return all;
}

bool TTipDatesFinder::ParseLabel(const std::string& label, int32_t& year, uint16_t& month,
                                 uint16_t& day) const {
  // IsCalendarDate matters only in the settings search; a timestamp search yields years whatever
  // its value.
  if (SearchMode == kSettingsSearch && IsCalendarDate) {
    TDateTime date = 0;
    if (!(UseDelimiter ? ParseDateAfterDelimiter(label, date) : ParseDateByPosition(label, date)))
      return false;
    int y, m, d;
    DecodeDate(date, y, m, d);
    year = y;
    month = static_cast<uint16_t>(m);
    day = static_cast<uint16_t>(d);
    return true;
  }
  double v = 0;
  if (SearchMode == kSettingsSearch) {
    if (!(UseDelimiter ? ParseYearAfterDelimiter(label, v) : ParseYearByPosition(label, v))) return false;
  } else if (SearchMode == kTimestampSearch) {
    if (!FindTimestamp(label, v)) return false;
  } else {
    throw EKestError("not implemented");
  }
  // A fraction of a year is dropped, so 2001.7 becomes 1 January 2001.
  year = static_cast<int32_t>(Trunc(v));
  month = day = 1;
  return true;
}

int TTipDatesFinder::NumTipDatesFound() const {
  int n = 0;
  for (const auto& d : FTipDates) n += d != nullptr;
  return n;
}

TStringList TTipDatesFinder::TipDatesAsCalibrations() const {
  TStringList lines;
  for (const auto& d : FTipDates)
    if (d) lines.Add(d->CalibrationLine());
  return lines;
}

// Nulls are copied too, so positions still match the labels. The pointers belong to this finder
// and dangle once it is destroyed or FindTipDates runs again, which clears the list.
TTipDateList TTipDatesFinder::CopyTipDates() const {
  TTipDateList out;
  for (const auto& d : FTipDates) out.push_back(d.get());
  return out;
}

double TTipDatesFinder::ExpandTwoDigitYear(double v) {
  // The century turns on the current year: if that is 2024, 24 gives 2024 and 25 gives 1925. Only
  // the comparison truncates, so a fraction survives in the result.
  return Trunc(v) <= CurrentYear() - 2000 ? v + 2000 : v + 1900;
}

bool TTipDatesFinder::IsValidYear(double v) const {
  const int64_t y = Trunc(v);
  return MinYear <= y && y <= MaxYear;
}

std::string TTipDatesFinder::FormatToPattern() const {
  const std::string format = LowerCase(Trim(DateFormat));
  // The callers take an empty pattern as a failure to parse.
  if (format.size() < 3) return "";
  std::string pattern;
  for (char c : format)
    // Literal characters of the format must not act as pattern syntax.
    pattern += (c == 'd' || c == 'm' || c == 'y' || c == 's') ? std::string("[0-9]")
                                                              : EscapeRegexChars(std::string(1, c));
  return pattern;
}

bool TTipDatesFinder::TextAfterDelimiter(const std::string& label, std::string& rest) const {
  if (Delimiter.empty()) return false;
  // The first occurrence counts: with "|" as delimiter, "A|B|2001" leaves "B|2001". A label that
  // ends with its first delimiter gives no text and fails.
  const size_t at = label.find(Delimiter);
  if (at == std::string::npos) return false;
  rest = label.substr(at + Delimiter.size());
  return !rest.empty();
}

bool TTipDatesFinder::ParseDate(const std::string& text, TDateTime& date) const {
  const std::string format = LowerCase(Trim(DateFormat));
  // Each refusal below is raised as EConvertError, as EncodeDate does for an impossible date, and
  // the handler at the end turns them all into false.
  try {
    const bool dash = text.find('-') != std::string::npos;
    if (dash || text.find('/') != std::string::npos) {
      const char sep = dash ? '-' : '/';
      // Text and format are split at the same separator and paired by position, with the first
      // letter of each format field deciding its meaning. Under "mm/dd/yy", "05/03/99" gives month
      // 5, day 3 and year 1999. A field the format lacks stays 0, which EncodeDate refuses.
      const TStringList parts = SplitOnChar(text, sep, false), fields = SplitOnChar(format, sep, false);
      if (parts.Count() != 3 || fields.Count() != 3) throw EConvertError("invalid date: " + text);
      int y = 0, m = 0, d = 0;
      for (int i = 0; i < 3; ++i) {
        int32_t v = 0;
        if (!TryStrToInt(parts[i], v)) throw EConvertError("invalid date: " + text);
        const std::string& f = fields[i];
        if (f.empty()) throw EConvertError("invalid date: " + text);
        // The length of the text decides on the century, not the value: "99" becomes 1999 but
        // "0099" stays 99.
        if (f[0] == 'y')
          y = parts[i].size() <= 2 ? static_cast<int>(ExpandTwoDigitYear(v)) : v;
        else if (f[0] == 'm')
          m = v;
        else if (f[0] == 'd')
          d = v;
      }
      date = EncodeDate(y, m, d);
      return true;
    }
    const auto field = [&](const char* token, int width) {
      // The token's offset in the format is used as the offset in the text, so the two must line
      // up character by character. Under "yyyymmdd", "20010503" is read at offsets 0, 4 and 6.
      const size_t at = format.find(token);
      int32_t v = 0;
      if (at == std::string::npos || at + width > text.size() ||
          !TryStrToInt(text.substr(at, static_cast<size_t>(width)), v))
        throw EConvertError("invalid date: " + text);
      return v;
    };
    // Without a separator the length of the format sets the precision, and the parts it lacks
    // become 1: "200105" under "yyyymm" is 1 May 2001.
    switch (format.size()) {
      case 2: {
        double v = 0;
        if (!ToNumber(text, v)) throw EConvertError("invalid date: " + text);
        date = EncodeDate(static_cast<int>(ExpandTwoDigitYear(v)), 1, 1);
        return true;
      }
      case 4:
        date = EncodeDate(field("yyyy", 4), 1, 1);
        return true;
      case 6:
        date = EncodeDate(field("yyyy", 4), field("mm", 2), 1);
        return true;
      case 8:
        date = EncodeDate(field("yyyy", 4), field("mm", 2), field("dd", 2));
        return true;
      default:
        throw EConvertError("invalid date: " + text);
    }
  } catch (const EConvertError&) {
    return false;
  }
}

bool TTipDatesFinder::ParseDateAfterDelimiter(const std::string& label, TDateTime& date) const {
  std::string rest;
  const std::string pattern = FormatToPattern();
  if (pattern.empty() || !TextAfterDelimiter(label, rest)) return false;
  std::smatch m;
  // The match may start anywhere in the remaining text, not just right behind the delimiter.
  if (!std::regex_search(rest, m, std::regex(pattern))) return false;
  return ParseDate(m.str(), date);
}

bool TTipDatesFinder::ParseDateByPosition(const std::string& label, TDateTime& date) const {
  const std::string pattern = FormatToPattern();
  if (pattern.empty()) return false;
  const std::regex re(pattern);
  // Positions counted from the end need every match, so they keep this unlimited value; the others
  // stop as soon as their match is found.
  size_t limit = std::string::npos;
  if (DatePosition == dpBeginningOfName || DatePosition == dpFirstNumber) limit = 1;
  if (DatePosition == dpSecondNumber) limit = 2;
  if (DatePosition == dpThirdNumber) limit = 3;
  std::vector<std::string> matches;
  for (size_t from = 0; from <= label.size() && matches.size() < limit;) {
    std::smatch m;
    const std::string rest = label.substr(from);
    if (!std::regex_search(rest, m, re)) break;
    matches.push_back(m.str());
    // The next search starts one character after the start of this match, not after its end. Under
    // "yyyymmdd", "120010503" therefore gives both "12001050" and "20010503".
    from += static_cast<size_t>(m.position(0)) + 1;  // matches may overlap
  }
  const size_t n = matches.size();
  size_t pick = 0;
  switch (DatePosition) {
    case dpBeginningOfName:
    case dpFirstNumber:
      pick = 0;
      break;
    case dpSecondNumber:
      pick = 1;
      break;
    case dpThirdNumber:
      pick = 2;
      break;
    case dpEndOfName:
    case dpLastNumber:
      pick = n - 1;
      break;
    case dpSecondNumberFromLast:
      pick = n - 2;
      break;
    case dpThirdNumberFromLast:
      pick = n - 3;
      break;
  }
  // The subtractions above are unsigned: with one match, n - 2 wraps round to a huge value, so
  // pick >= n also rejects positions before the first match.
  if (n == 0 || pick >= n) return false;
  return ParseDate(matches[pick], date);
}

bool TTipDatesFinder::ParseYearAfterDelimiter(const std::string& label, double& year) const {
  std::string rest;
  if (!TextAfterDelimiter(label, rest)) return false;
  rest = Trim(rest);
  // Cutting drops text behind the year: with YearDigits 4, "2001_x" becomes "2001". With
  // YearDigits 0 nothing is cut and the whole rest must be a number.
  if (YearDigits > 0 && static_cast<int32_t>(rest.size()) > YearDigits)
    rest.resize(static_cast<size_t>(YearDigits));
  if (!ToNumber(rest, year)) return false;
  if (YearDigits == 2) year = ExpandTwoDigitYear(year);
  return true;
}

bool TTipDatesFinder::ParseYearByPosition(const std::string& label, double& year) const {
  const size_t digits = YearDigits == 4 ? 4 : 2;
  // Keeps the leading YearDigits characters, so with 4 "20010503" gives 2001. The century is added
  // when two characters remain, even if YearDigits is 0.
  const auto cut = [&](std::string text) {
    if (YearDigits > 0 && static_cast<int32_t>(text.size()) > YearDigits)
      text.resize(static_cast<size_t>(YearDigits));
    double v = 0;
    if (!ToNumber(text, v)) return false;
    year = text.size() == 2 ? ExpandTwoDigitYear(v) : v;
    return true;
  };
  const std::vector<std::string> numbers = Numbers(label);
  switch (DatePosition) {
    case dpBeginningOfName:
    case dpEndOfName: {
      const std::string t = Trim(label);
      // Refuses a label shorter than the year, which also keeps t.size() - digits below from
      // wrapping round.
      if (t.size() <= digits - 1) return false;
      const std::string part =
          DatePosition == dpBeginningOfName ? t.substr(0, digits) : t.substr(t.size() - digits);
      double v = 0;
      if (!ToNumber(part, v)) return false;
      if (digits == 2) v = ExpandTwoDigitYear(v);
      year = v;
      return IsValidYear(v);
    }
    case dpFirstNumber: {
      if (numbers.empty()) return false;
      // Numbers shorter than YearDigits are passed over: with 4, "A7_2001" skips "7" and takes
      // "2001". If none is long enough, the loop stops at the last number and that one is used.
      size_t k = 0;
      while (static_cast<int32_t>(numbers[k].size()) < YearDigits && k + 1 < numbers.size()) ++k;
      return cut(numbers[k]);
    }
    case dpSecondNumber:
    case dpThirdNumber: {
      const size_t k = DatePosition == dpSecondNumber ? 1 : 2;
      if (numbers.size() <= k || static_cast<int32_t>(numbers[k].size()) < YearDigits) return false;
      return cut(numbers[k]);
    }
    case dpThirdNumberFromLast:
    case dpSecondNumberFromLast:
    case dpLastNumber: {
      // Here a long number keeps its trailing digits, unlike in cut: with YearDigits 4, "05032001"
      // gives 2001. Numbers that cannot be converted are left out and do not count towards the
      // position.
      std::vector<double> values;
      for (std::string t : numbers) {
        t = Trim(t);
        if (YearDigits > 0 && static_cast<int32_t>(t.size()) > YearDigits)
          t = t.substr(t.size() - static_cast<size_t>(YearDigits));
        double v = 0;
        if (!ToNumber(t, v)) continue;
        values.push_back(YearDigits == 2 ? ExpandTwoDigitYear(v) : v);
      }
      const size_t back = DatePosition == dpLastNumber ? 1 : DatePosition == dpSecondNumberFromLast ? 2 : 3;
      if (values.size() < back) return false;
      year = values[values.size() - back];
      return true;
    }
  }
  return false;
}

// Considers only digit runs of exactly four or two characters and keeps the largest valid year of
// each kind; a four-digit year wins over any two-digit one. "A12_1998_2003" gives 2003, and in
// "20010503_99" the eight-digit run is ignored and 99 gives 1999.
bool TTipDatesFinder::FindTimestamp(const std::string& label, double& year) const {
  bool four = false, two = false;
  double best4 = 0, best2 = 0;
  for (size_t i = 0; i < label.size();) {
    if (label[i] < '0' || label[i] > '9') {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < label.size() && label[j] >= '0' && label[j] <= '9') ++j;
    const std::string run = label.substr(i, j - i);
    i = j;
    if (run.size() == 4) {
      const double v = std::stod(run);
      if (IsValidYear(v) && (!four || v > best4)) {
        best4 = v;
        four = true;
      }
    } else if (run.size() == 2) {
      const double v = ExpandTwoDigitYear(std::stod(run));
      if (IsValidYear(v) && (!two || v > best2)) {
        best2 = v;
        two = true;
      }
    }
  }
  if (!four && !two) return false;
  year = four ? best4 : best2;
  return true;
}

// ---- TParseTipDatesThread

TParseTipDatesThread::TParseTipDatesThread(const std::string& dateFormat, const TStringList& labels)
    : DateFormat(dateFormat), FLabels(labels) {}

void TParseTipDatesThread::Execute() {
  // DatePosition and UseDelimiter keep their defaults, so each label's first match of the date
  // format is used, wherever it stands.
  FFinder = std::make_unique<TTipDatesFinder>();
  FFinder->SetDateFormat(DateFormat);
  FFinder->SetIsCalendarDate(true);
  FFinder->SetSearchMode(kSettingsSearch);
  FFinder->OnProgress = [this](int percent, const std::string& status) {
    FLastPercent = percent;
    FLastStatus = status;
    // The handler is called through Synchronize and its answer is kept in a member. Without a
    // handler the answer stays false and the search is not stopped.
    if (OnProgress) Synchronize([&] { FLastAnswer = OnProgress(FLastPercent, FLastStatus); });
    return FLastAnswer;
  };
  const bool ok = FFinder->FindTipDates(FLabels);
  // One label without a date is enough to report failure, yet the dates that were found remain in
  // FFinder.
  if (!ok) AddMessage(Trim(FFinder->Messages.Text()));
  SetSuccess(ok);
}

void TParseTipDatesThread::ApplyTipDates(TAllOtuInfo& taxa) const {
  // FFinder is null until Execute has started. The list passed on points to dates FFinder owns.
  if (!FFinder) throw EKestError("The tip dates have not been searched for");
  taxa.SetTipDates(FFinder->CopyTipDates());
}

}  // namespace kest
