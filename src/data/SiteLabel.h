#pragma once
// One label character attached to one alignment site.
#include <cstdint>

namespace kest {

class TSiteLabel {
 public:
  TSiteLabel(char label, int64_t site) : Site(site), Label(label) {}
  int64_t Site = 0;  // 0-based
  char Label = ' ';
};

}  // namespace kest
