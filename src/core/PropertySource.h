#pragma once
// Objects whose properties caption templates read by name: the analysis record, its option packs and the
// summaries that travel with it. The property names are part of the template format.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kest {

enum TPropertyKind { pkInteger, pkInt64, pkBoolean, pkFloat, pkString, pkEnumeration, pkObject };

// One property's value: its kind, its text (integers as plain digits, Booleans "True"/"False",
// enumerations by their enumerator's name, floats in general format with up to 15 significant digits,
// objects empty) and, for integers, Booleans and enumerations, its ordinal.
struct TPropertyValue {
  TPropertyKind Kind = pkString;
  std::string Text;
  int64_t Ordinal = 0;
  // Strings: the text is HTML built by the program (caption sentences), not text from data, and goes into
  // a caption as it is.
  bool IsMarkup = false;
  // Enumerations: the names of the type's ordinals 0 .. EnumCount - 1, so that a template can compare the
  // value with a named enumerator.
  std::string (*EnumName)(int) = nullptr;
  int EnumCount = 0;
  // The ordinal of the enumerator called name (compared ignoring case); false when the type has none.
  bool OrdinalOf(std::string_view name, int64_t& ordinal) const;
};

TPropertyValue IntegerProperty(int64_t value, bool is64 = false);
TPropertyValue BooleanProperty(bool value);
TPropertyValue FloatProperty(double value);
TPropertyValue StringProperty(std::string value);
TPropertyValue MarkupProperty(std::string html);
TPropertyValue EnumProperty(int64_t ordinal, std::string name);
TPropertyValue EnumProperty(int ordinal, std::string (*enumName)(int), int enumCount);
TPropertyValue ObjectProperty(bool assigned);

class IPropertySource {
 public:
  virtual ~IPropertySource() = default;
  virtual std::string PropertyClassName() const = 0;
  // The names published, in publishing order.
  virtual std::vector<std::string> PropertyNames() const = 0;
  // Names are matched without regard to ASCII case; false for a name the class does not publish. Computing
  // a value may raise the property's own error.
  virtual bool GetProperty(std::string_view name, TPropertyValue& value) const = 0;
};

// ASCII case-insensitive, as templates name properties.
bool SamePropertyName(std::string_view a, std::string_view b);

// The published properties of one class as a table of getters, shared by every object of the class.
template <class T>
class TPropertyTable {
 public:
  struct TEntry {
    const char* Name;
    std::function<TPropertyValue(const T&)> Get;
  };
  explicit TPropertyTable(std::vector<TEntry> entries) : FEntries(std::move(entries)) {}

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    names.reserve(FEntries.size());
    for (const TEntry& e : FEntries) names.emplace_back(e.Name);
    return names;
  }
  bool Get(const T& object, std::string_view name, TPropertyValue& value) const {
    for (const TEntry& e : FEntries)
      if (SamePropertyName(e.Name, name)) {
        value = e.Get(object);
        return true;
      }
    return false;
  }

 private:
  std::vector<TEntry> FEntries;
};

}  // namespace kest
