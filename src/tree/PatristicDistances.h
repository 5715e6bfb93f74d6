/*
 * Holds named taxon pairs with their distances and copies them by value; nothing here computes a
 * distance.
 */
#pragma once
// Tip-to-tip path lengths of one tree.
#include <cstdint>
#include <string>
#include <vector>

namespace kest {

// Until filled in, both taxa and the distance are -1.
struct TPatristicDist {
  int32_t TaxonA = -1;
  int32_t TaxonB = -1;
  std::string Name;
  double Distance = -1.0;
};

class TPatristicDistances {
 public:
  int32_t NumTaxa = 0;
  int32_t NumNodes = 0;
  double MaxDistance = 0;
  std::vector<TPatristicDist> Entries;

  int Count() const { return static_cast<int>(Entries.size()); }
  void Assign(const TPatristicDistances& source) { *this = source; }
};

}  // namespace kest
