/*
 * Turns the details attached to a taxon name, such as Name{group=A|year=2001}, into fields and
 * back. ParseTaxonText splits the text into a name and ten raw values, ParseFromCommand passes
 * these by position to SetFromTexts, which converts and stores them, and ToCommandString writes
 * the fields in the same key order. The characters |, } and = separate the parts, so a text value
 * holding one is refused before it is stored. Malformed braces raise EKestError, while an unusable
 * value makes the result false and leaves its field as it was.
 */
#include "data/GeographicalInfo.h"

#include <array>
#include <cmath>

#include "core/KestErrors.h"
#include "core/PascalRtl.h"
#include "core/StringList.h"
#include "core/TextRoutines.h"

namespace kest {

// The position of a key is the index of its value in TOtuMetadata, and ParseFromCommand relies on
// this order when it hands the values to SetFromTexts.
const char* const MetadataKeys[10] = {"group", "species", "population", "continent", "country",
                                      "city",  "year",    "month",      "day",       "time"};

namespace {

// The text after key + "=" in the lower-cased metadata up to the next "|", as written.
std::string GetMetadataValue(const std::string& key, const std::string& text, const std::string& lowered) {
  const std::string needle = key + "=";
  // The key is looked up in the lower-cased copy and the value cut from the original at the same
  // position, so the copy must keep the length of the text.
  const auto p = lowered.find(needle);
  if (p == std::string::npos) return {};
  const auto from = p + needle.size();
  const auto bar = text.find('|', from);
  return text.substr(from, bar == std::string::npos ? std::string::npos : bar - from);
}

const std::array<const char*, 12> kMonthNames = {"January",   "February", "March",    "April",
                                                 "May",       "June",     "July",     "August",
                                                 "September", "October",  "November", "December"};
const std::array<const char*, 12> kMonthAbbrevs = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Hours, minutes and optionally seconds (with milliseconds after a "."), 24-hour clock.
bool TryTextToTime(const std::string& text, double& value) {
  // The length limit keeps std::stoi within its range, and the digit check keeps out signs and
  // blanks.
  const auto digits = [](const std::string& p, std::size_t maxLen, int& out) {
    if (p.empty() || p.size() > maxLen || p.find_first_not_of("0123456789") != std::string::npos)
      return false;
    out = std::stoi(p);
    return true;
  };
  std::string t = Trim(text);
  int msec = 0;
  const auto dot = t.find('.');
  if (dot != std::string::npos) {
    if (!digits(t.substr(dot + 1), 3, msec)) return false;
    t = t.substr(0, dot);
  }
  int parts[3] = {0, 0, 0};
  int count = 0;
  std::size_t start = 0;
  while (true) {
    const auto colon = t.find(':', start);
    // count is tested first, so a fourth part is refused before parts[3] could be touched.
    if (count == 3 || !digits(t.substr(start, colon == std::string::npos ? std::string::npos : colon - start),
                              2, parts[count]))
      return false;
    ++count;
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  // Hours and minutes are required, and a fraction is accepted only after seconds: 13:59 passes,
  // 13:59.5 does not.
  if (count < 2 || (dot != std::string::npos && count < 3)) return false;
  if (parts[0] > 23 || parts[1] > 59 || parts[2] > 59) return false;
  // The value is a fraction of a day: 13:30:00 is 48600 seconds and gives 0.5625.
  value = (parts[0] * 3600.0 + parts[1] * 60.0 + parts[2] + msec / 1000.0) / 86400.0;
  return true;
}

}  // namespace

std::string MetadataValueProblem(const std::string& what, const std::string& value) {
  if (value.find_first_of("|}=") == std::string::npos) return {};
  return "The " + what + " \"" + value +
         "\" cannot be stored: taxon information may not contain the characters |, } or =";
}

void CheckMetadataValue(const std::string& what, const std::string& value) {
  const std::string problem = MetadataValueProblem(what, value);
  if (!problem.empty()) throw EKestError(problem);
}

std::string MonthName(int month) {
  if (month < 1 || month > 12) return {};
  return kMonthNames[static_cast<std::size_t>(month - 1)];
}

bool TextMatchesMonth(const std::string& text, int month) {
  if (month < 1 || month > 12) return false;
  const auto m = static_cast<std::size_t>(month - 1);
  if (SameText(text, kMonthNames[m]) || SameText(text, kMonthAbbrevs[m])) return true;
  int32_t n = 0;
  return TryStrToInt(text, n) && n == month;
}

int MonthFromText(const std::string& text, bool& found) {
  for (int m = 1; m <= 12; ++m)
    if (TextMatchesMonth(text, m)) {
      found = true;
      return m;
    }
  found = false;
  return 0;
}

int MonthFromNumber(int n) {
  return (n >= 1 && n <= 12) ? n : 0;
}

std::string SamplingTimeText(double time) {
  // Rounding can reach a full day, which the remainder takes back to 00:00:00, as for 0.999999. A
  // negative time counts back from midnight: -0.25 gives -21600, then 64800, shown as 18:00:00.
  long long secs = static_cast<long long>(std::llround(time * 86400.0)) % 86400;
  if (secs < 0) secs += 86400;
  return Format("%.2d:%.2d:%.2d", secs / 3600, (secs / 60) % 60, secs % 60);
}

// Each value is taken on its own: a bad one does not stop the others, and errorMsg ends up with
// the last problem found. The six texts replace their fields even when empty, whereas a blank
// year, month, day or time keeps the present one.
bool TGeographicalInfo::SetFromTexts(const std::string& group, const std::string& species,
                                     const std::string& population, const std::string& continent,
                                     const std::string& country, const std::string& city,
                                     const std::string& year, const std::string& month,
                                     const std::string& day, const std::string& time, std::string& errorMsg) {
  bool result = true;
  const auto takeText = [&](const char* what, const std::string& value, std::string& field) {
    const std::string problem = MetadataValueProblem(what, value);
    if (problem.empty()) {
      field = value;
    } else {
      result = false;
      errorMsg = problem;
    }
  };
  takeText("group", group, Group);
  takeText("species", species, Species);
  takeText("population", population, Population);
  takeText("continent", continent, Continent);
  takeText("country", country, Country);
  takeText("city", city, City);
  if (!Trim(year).empty()) {
    int32_t v = 0;
    if (TryStrToInt(Trim(year), v)) {
      Year = static_cast<int16_t>(v);
    } else {
      result = false;
      errorMsg = Format("failed to parse year: %s", year);
    }
  }
  if (!Trim(month).empty()) {
    bool found = false;
    const int m = MonthFromText(month, found);
    if (found) {
      Month = static_cast<uint8_t>(m);
    } else {
      result = false;
      errorMsg =
          Format("failed to parse month (%s). It should be something like January, jan, 1, or 01", month);
    }
  }
  if (!Trim(day).empty()) {
    int32_t v = 0;
    if (TryStrToInt(Trim(day), v)) {
      Day = static_cast<uint8_t>(v);
    } else {
      result = false;
      errorMsg = Format("failed to parse day: %s", day);
    }
  }
  if (!Trim(time).empty()) {
    double t = 0;
    if (TryTextToTime(time, t)) {
      SamplingTime = t;
    } else {
      result = false;
      errorMsg = Format(
          "invalid time given(%s) - should be formatted like 13:59:59 for example to represent 59 minutes "
          "and 59 "
          "seconds past 1 pm",
          time);
    }
  }
  return result;
}

bool TGeographicalInfo::ParseFromCommand(const std::string& command) {
  const TOtuMetadata m = ParseTaxonText(command);
  // The message is dropped, so the caller learns only that some value failed; malformed braces
  // still raise from ParseTaxonText.
  const auto& v = m.Values;
  std::string ignored;
  return SetFromTexts(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], ignored);
}

std::string TGeographicalInfo::ToCommandString() const {
  std::string items;
  const auto add = [&](const char* key, const std::string& value) {
    if (!items.empty()) items += '|';
    items += key;
    items += '=';
    items += value;
  };
  // Unset fields are skipped: a negative year, a month or day of 0 and a time of practically 0.
  // Group A with year 2001 and month 3 gives _{group=A|year=2001|month=March}.
  if (!Group.empty()) add("group", Group);
  if (!Species.empty()) add("species", Species);
  if (!Population.empty()) add("population", Population);
  if (!Continent.empty()) add("continent", Continent);
  if (!Country.empty()) add("country", Country);
  if (!City.empty()) add("city", City);
  if (Year >= 0) add("year", std::to_string(Year));
  if (Month != 0) add("month", MonthName(Month));
  if (Day != 0) add("day", std::to_string(Day));
  if (SamplingTime > 1e-12) add("time", SamplingTimeText(SamplingTime));
  if (Trim(items).empty()) return {};
  return "_{" + items + "}";
}

// Has to test the same conditions as ToCommandString, so that true means that a non-empty text is
// returned there.
bool TGeographicalInfo::HasInfoToWrite() const {
  return !Group.empty() || !Species.empty() || !Population.empty() || !Continent.empty() ||
         !Country.empty() || !City.empty() || Year >= 0 || Month != 0 || Day != 0 || SamplingTime > 1e-12;
}

// Wider than HasInfoToWrite: a year below -1 or a negative time counts here although neither would
// be written.
bool TGeographicalInfo::HasAnyInfo() const {
  return !Group.empty() || !Species.empty() || !Population.empty() || !Continent.empty() ||
         !Country.empty() || !City.empty() || Year != -1 || Month != 0 || Day != 0 ||
         std::fabs(SamplingTime) > 1e-12;
}

TOtuMetadata ParseTaxonText(const std::string& token, const std::string* quotedName) {
  TOtuMetadata result;
  const auto open = token.find('{');
  const auto close = token.find('}');
  if (open == std::string::npos) {
    result.Name = Trim(token);
  } else {
    const bool keyForm = token.find('=', open) != std::string::npos;
    if (close == std::string::npos)
      throw EKestError(keyForm ? "Incomplete OTU command statement" : "Incomplete group Definition");
    if (close < open)
      throw EKestError(keyForm ? "Invalid OTU command statement" : "Invalid group definition");
    const std::string metadata = Trim(token.substr(open + 1, close - open - 1));
    if (metadata.empty()) {
      // Empty braces are no metadata: the whole token, braces included, goes on as the name.
      result.Name = Trim(token);
    } else {
      result.Name = Trim(token.substr(0, open));
      if (metadata.find('=') != std::string::npos) {
        const std::string lowered = LowerCase(metadata);
        for (std::size_t k = 0; k < result.Values.size(); ++k)
          result.Values[k] = GetMetadataValue(MetadataKeys[k], metadata, lowered);
      } else {
        // Without an = the parts are taken by position as group, species and population, and
        // further parts are ignored; A|B sets the first two.
        TStringList parts;
        SplitTextToStrings(metadata, "|", parts, false);
        if (parts.Count() > 0) result.Values[0] = Trim(parts[0]);
        if (parts.Count() > 1) result.Values[1] = Trim(parts[1]);
        if (parts.Count() > 2) result.Values[2] = Trim(parts[2]);
      }
    }
  }
  // Tested before the values are cleaned, so cleaning cannot affect the match.
  result.IsOutgroup = SameText(Trim(result.Values[0]), "outgroup");
  if (quotedName)
    result.Name = *quotedName;
  else
    CleanTaxonName(result.Name);
  // The first six values are free text; year to time stay as written for SetFromTexts to parse.
  for (std::size_t k = 0; k < 6; ++k)
    if (!result.Values[k].empty()) CleanTaxonName(result.Values[k]);
  return result;
}

}  // namespace kest
