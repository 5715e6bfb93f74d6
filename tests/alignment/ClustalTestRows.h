#pragma once
// Seeded rows and user trees for the aligner's tests.
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tree/TreeData.h"

namespace kest::test {

// n descendants of one random root: about 3 % of the residues deleted, 12 % replaced.
inline std::vector<std::string> RandomRows(int32_t n, int32_t len, const std::string& alphabet,
                                           uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::string root;
  for (int32_t i = 0; i < len; ++i) root += alphabet[rng() % alphabet.size()];
  std::vector<std::string> rows;
  for (int32_t k = 0; k < n; ++k) {
    std::string r;
    for (char c : root) {
      const uint64_t u = rng() % 100;
      if (u < 3) continue;
      r += u < 15 ? alphabet[rng() % alphabet.size()] : c;
    }
    rows.push_back(r);
  }
  return rows;
}

// A caterpillar on n taxa with the given length on every branch (0: a tree without lengths).
inline std::unique_ptr<TTreeData> Caterpillar(int32_t n, double length) {
  auto t = std::make_unique<TTreeData>(n, length > 0, false, false);
  t->SetNode(0, 0, 1);
  for (int32_t i = 1; i < n - 1; ++i) t->SetNode(i, n + i - 1, i + 1);
  if (length > 0)
    for (int32_t b = 0; b < 2 * n - 2; ++b) t->SetBLen(b, length);
  return t;
}

}  // namespace kest::test
