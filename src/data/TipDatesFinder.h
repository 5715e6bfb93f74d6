#pragma once
// Sampling dates found in taxon labels: calendar dates in a given format or year numbers, at a position
// among the label's numbers or after a delimiter; and the worker that finds them for the active data.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/DateTime.h"
#include "core/KESTThread.h"
#include "core/StringList.h"

namespace kest {

class TAllOtuInfo;

class TTipDate {
 public:
  TTipDate() = default;
  // The fields as given, without checking the date.
  TTipDate(const std::string& name, int32_t year, uint16_t month, uint16_t day)
      : Day(day), Month(month), Name(name), Year(year) {}
  // The cleaned label and that day at midnight; raises EConvertError for a day that does not exist.
  static std::unique_ptr<TTipDate> Create(const std::string& label, int32_t year, uint16_t month,
                                          uint16_t day);

  TDateTime Date = 0;
  uint16_t Day = 0;
  uint16_t Month = 0;
  std::string Name;
  int32_t Year = 0;

  double DecimalYear() const;
  std::string DateString() const;
  // "!Taxon='name' sampleTime=yyyy-mm-dd;"
  std::string CalibrationLine() const;
  // A label in single quotes keeps them and gets blanks for underscores; others are trimmed.
  static std::string CleanLabel(const std::string& label);
};

// Borrowed entries, one per label; null where a label held no date.
using TTipDateList = std::vector<const TTipDate*>;

enum TDatePosition {
  dpBeginningOfName,
  dpEndOfName,
  dpFirstNumber,
  dpSecondNumber,
  dpThirdNumber,
  dpThirdNumberFromLast,
  dpSecondNumberFromLast,
  dpLastNumber
};
TDatePosition DatePositionFromIndex(int index);

constexpr int32_t kTimestampSearch = 6;
constexpr int32_t kSettingsSearch = 8;

class TTipDatesFinder {
 public:
  TTipDatesFinder();
  ~TTipDatesFinder();

  void SetDateFormat(const std::string& value) { DateFormat = value; }
  void SetDelimiter(const std::string& value) { Delimiter = value; }
  void SetYearDigits(int32_t value) { YearDigits = value; }
  void SetIsCalendarDate(bool value) { IsCalendarDate = value; }
  void SetSearchMode(int32_t value) { SearchMode = value; }
  void SetDatePosition(TDatePosition value) { DatePosition = value; }
  void SetUseDelimiter(bool value) { UseDelimiter = value; }

  std::string DateFormat = "yyyy-mm-dd";
  std::string Delimiter;
  int32_t YearDigits = 0;
  int32_t MinYear = -2147483647;
  int32_t MaxYear;
  bool IsCalendarDate = false;
  int32_t SearchMode = kTimestampSearch;
  TDatePosition DatePosition = dpBeginningOfName;
  TStringList Messages;
  bool UseDelimiter = false;
  // Percent and status; true asks to stop the search.
  std::function<bool(int, const std::string&)> OnProgress;
  // The least time between two progress reports.
  double ProgressIntervalMs = 300;

  // True when every label gave a date; a stop raises the quiet abort, keeping the dates found so far.
  bool FindTipDates(const TStringList& labels);
  bool ParseLabel(const std::string& label, int32_t& year, uint16_t& month, uint16_t& day) const;
  int NumTipDatesFound() const;
  TStringList TipDatesAsCalibrations() const;
  TTipDateList CopyTipDates() const;
  const std::vector<std::unique_ptr<TTipDate>>& TipDates() const { return FTipDates; }

  static double ExpandTwoDigitYear(double v);
  bool IsValidYear(double v) const;
  // The date format as a pattern: a digit class for each d, m, y and s, other characters literal.
  std::string FormatToPattern() const;

 private:
  std::vector<std::unique_ptr<TTipDate>> FTipDates;
  bool TextAfterDelimiter(const std::string& label, std::string& rest) const;
  bool ParseDate(const std::string& text, TDateTime& date) const;
  bool ParseDateAfterDelimiter(const std::string& label, TDateTime& date) const;
  bool ParseDateByPosition(const std::string& label, TDateTime& date) const;
  bool ParseYearAfterDelimiter(const std::string& label, double& year) const;
  bool ParseYearByPosition(const std::string& label, double& year) const;
  bool FindTimestamp(const std::string& label, double& year) const;
};

// Finds the sampling dates in the labels the caller collected; the termination handler gives them to the
// taxa on the GUI thread (ApplyTipDates).
class TParseTipDatesThread : public TKESTThread {
 public:
  TParseTipDatesThread(const std::string& dateFormat, const TStringList& labels);
  std::string DateFormat;
  std::function<bool(int, const std::string&)> OnProgress;
  std::string GetMessages() const { return GetMessagesText(); }
  const TTipDatesFinder* Finder() const { return FFinder.get(); }
  // GUI thread, after the run: raises "expected %d tip dates but got %d" when the taxa do not match.
  void ApplyTipDates(TAllOtuInfo& taxa) const;

 protected:
  void Execute() override;

 private:
  TStringList FLabels;
  std::unique_ptr<TTipDatesFinder> FFinder;
  int FLastPercent = 0;
  std::string FLastStatus;
  bool FLastAnswer = false;
};

}  // namespace kest
