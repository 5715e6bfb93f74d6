#pragma once
// Edit distance between two names, used to pair the taxa of a loaded tree with the closest data names.
#include <cstdint>
#include <string>

namespace kest {

class Tdistance {
 public:
  // Insertions, deletions and substitutions of single bytes cost 1 each; letter case matters.
  int32_t LevenshteinDistance(const std::string& s, const std::string& t) const;
  static int32_t Min3(int32_t a, int32_t b, int32_t c);
};

}  // namespace kest
