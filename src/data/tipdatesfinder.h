#pragma once
// A sampling date found in a taxon label. Declared here with the fields that the taxa collection reads;
// the tip-date finder completes this unit.
#include <cstdint>
#include <string>

#include "core/DateTime.h"

namespace kest {

class TTipDate {
 public:
  TTipDate() = default;
  TTipDate(const std::string& name, int32_t year, uint16_t month, uint16_t day)
      : Day(day), Month(month), Name(name), Year(year) {}
  TDateTime Date = 0;
  uint16_t Day = 0;
  uint16_t Month = 0;
  std::string Name;
  int32_t Year = 0;
};

}  // namespace kest
