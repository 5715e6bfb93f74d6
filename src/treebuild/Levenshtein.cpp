/*
 * Counts the fewest single-byte edits that turn one name into the other by filling a table of
 * prefix distances row by row, with Min3 picking the cheapest way into each cell.
 */
#include "treebuild/Levenshtein.h"

#include <vector>

namespace kest {

int32_t Tdistance::Min3(int32_t a, int32_t b, int32_t c) {
  int32_t m = a;
  if (b < m) m = b;
  if (c < m) m = c;
  return m;
}

int32_t Tdistance::LevenshteinDistance(const std::string& s, const std::string& t) const {
  if (s.empty()) return static_cast<int32_t>(t.size());
  if (t.empty()) return static_cast<int32_t>(s.size());
  const size_t m = s.size();
  const size_t n = t.size();
  std::vector<int32_t> d((m + 1) * (n + 1));
  auto at = [&](size_t i, size_t j) -> int32_t& { return d[i * (n + 1) + j]; };
  for (size_t i = 0; i <= m; ++i) at(i, 0) = static_cast<int32_t>(i);
  for (size_t j = 0; j <= n; ++j) at(0, j) = static_cast<int32_t>(j);
  for (size_t i = 1; i <= m; ++i)
    for (size_t j = 1; j <= n; ++j) {
      const int32_t cost = s[i - 1] == t[j - 1] ? 0 : 1;
      // The ways in are dropping a byte of s, adding one of t, or pairing both: "ab" to "b" costs
      // 1.
      at(i, j) = Min3(at(i - 1, j) + 1, at(i, j - 1) + 1, at(i - 1, j - 1) + cost);
    }
  return at(m, n);
}

}  // namespace kest
