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

TPropertyValue EnumProperty(int64_t ordinal, std::string name) {
  return {pkEnumeration, std::move(name), ordinal};
}

TPropertyValue ObjectProperty(bool assigned) {
  return {pkObject, std::string(), assigned ? 1 : 0};
}

bool SamePropertyName(std::string_view a, std::string_view b) {
  return SameText(a, b);
}

}  // namespace kest
