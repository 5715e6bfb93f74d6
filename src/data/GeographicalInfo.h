#pragma once
// Group, species, population, place and date of sampling of one taxon, with its "_{key=value|...}" form.
#include <array>
#include <cstdint>
#include <string>

namespace kest {

class TGeographicalInfo {
 public:
  TGeographicalInfo() = default;
  void Assign(const TGeographicalInfo& source) { *this = source; }

  // Fills the record from the values of the ten metadata keys; false when a date or time text was not
  // understood or a text holds a character that the metadata suffix cannot carry (that text is not
  // stored). errorMsg describes the last problem.
  bool SetFromTexts(const std::string& group, const std::string& species, const std::string& population,
                    const std::string& continent, const std::string& country, const std::string& city,
                    const std::string& year, const std::string& month, const std::string& day,
                    const std::string& time, std::string& errorMsg);
  // A metadata command such as "{group=A|year=2003}", with or without a taxon name in front. Raises the
  // reader's errors for a malformed command.
  bool ParseFromCommand(const std::string& command);
  // "_{...}", or empty when nothing is written.
  std::string ToCommandString() const;
  void ToCommandString(std::string& out) const { out = ToCommandString(); }
  bool HasInfoToWrite() const;
  bool HasAnyInfo() const;
  bool HasCompleteDate() const { return Year >= 0 && Month != 0 && Day != 0; }

  std::string City;
  std::string Continent;
  std::string Country;
  uint8_t Day = 0;  // 0: none
  std::string Group;
  uint8_t Month = 0;  // 1 (January) to 12; 0: none
  std::string Population;
  double SamplingTime = 0.0;  // fraction of a day; 0: none
  std::string Species;
  int16_t Year = -1;  // -1: none
};

// The ten keys of the metadata suffix, in the order they are written.
extern const char* const MetadataKeys[10];

// Empty when the text may be stored in the metadata suffix; else the message that refuses it (what names
// the field in the message).
std::string MetadataValueProblem(const std::string& what, const std::string& value);
// Raises EKestError with MetadataValueProblem's message.
void CheckMetadataValue(const std::string& what, const std::string& value);

std::string MonthName(int month);
int MonthFromText(const std::string& text, bool& found);
bool TextMatchesMonth(const std::string& text, int month);
int MonthFromNumber(int n);
// "hh:mm:ss" of a fraction of a day, rounded to the second.
std::string SamplingTimeText(double time);

// What a taxon label such as "Homo sapiens_{group=A|year=2003}" holds, cleaned as the readers store it.
struct TOtuMetadata {
  std::string Name;
  // Values of the keys "group", "species", "population", "continent", "country", "city", "year",
  // "month", "day" and "time", in this order; empty when absent.
  std::array<std::string, 10> Values;
  bool IsOutgroup = false;
};

// Splits a taxon token into its name and metadata (key form {group=A|year=2003} or positional form
// {group|species|population}); raises EKestError for unbalanced braces. A quoted name is taken as it is.
TOtuMetadata ParseTaxonText(const std::string& token, const std::string* quotedName = nullptr);

}  // namespace kest
