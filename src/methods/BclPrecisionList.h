#pragma once
// The support of one split over the iterations of a little-bootstrap run, with its precision beside it.
#include <cstdint>
#include <string>

#include "core/ExtendedList.h"

namespace kest {

class TBclPrecisionList {
 public:
  explicit TBclPrecisionList(const std::string& name) : Name(name) {}

  TExtendedList BclValues;
  std::string Name;
  TExtendedList PrecisionValues;

  void Add(Extended bcl, Extended precision) {
    BclValues.Add(bcl);
    PrecisionValues.Add(precision);
  }
  int32_t Count() const { return BclValues.Count(); }
  void Clear() {
    BclValues.Clear();
    PrecisionValues.Clear();
  }
};

}  // namespace kest
