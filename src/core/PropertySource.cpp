/*
 * Builds the tagged values through which caption templates read properties. Each maker sets kind,
 * text and ordinal together, so a reader can print the one or compare the other; floats and
 * strings leave the ordinal at 0.
 */
#include "core/PropertySource.h"

#include "core/PascalRtl.h"

namespace kest {

TPropertyValue IntegerProperty(int64_t value, bool is64) {
  return {is64 ? pkInt64 : pkInteger, IntToStr(value), value};
}

TPropertyValue BooleanProperty(bool value) {
  return {pkBoolean, value ? "True" : "False", value ? 1 : 0};
}

TPropertyValue FloatProperty(double value) {
  return {pkFloat, FloatToStr(value), 0};
}

TPropertyValue StringProperty(std::string value) {
  return {pkString, std::move(value), 0};
}

TPropertyValue MarkupProperty(std::string html) {
  TPropertyValue v{pkString, std::move(html), 0};
  v.IsMarkup = true;
  return v;
}

TPropertyValue EnumProperty(int64_t ordinal, std::string name) {
  return {pkEnumeration, std::move(name), ordinal};
}

TPropertyValue EnumProperty(int ordinal, std::string (*enumName)(int), int enumCount) {
  // enumName is called at once for the text and kept for OrdinalOf, so it must accept ordinal and
  // every value from 0 to enumCount - 1.
  TPropertyValue v{pkEnumeration, enumName(ordinal), ordinal};
  v.EnumName = enumName;
  v.EnumCount = enumCount;
  return v;
}

bool TPropertyValue::OrdinalOf(std::string_view name, int64_t& ordinal) const {
  // Values made from a ready name carry no name function and match nothing; on false, ordinal
  // keeps its old value.
  if (!EnumName) return false;
  for (int i = 0; i < EnumCount; ++i)
    if (SameText(EnumName(i), name)) {
      ordinal = i;
      return true;
    }
  return false;
}

TPropertyValue ObjectProperty(bool assigned) {
  return {pkObject, std::string(), assigned ? 1 : 0};
}

bool SamePropertyName(std::string_view a, std::string_view b) {
  return SameText(a, b);
}

}  // namespace kest
