#include "core/SitePatterns.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

#include "core/KestErrors.h"
#include "core/PascalRtl.h"

namespace kest {

namespace {

using TCharSetTable = std::array<bool, 256>;

TCharSetTable MakeCharSetTable(const std::string& charSet) {
  TCharSetTable t{};
  for (unsigned char ch : charSet) t[ch] = true;
  return t;
}

unsigned char UpperAscii(unsigned char ch) {
  return (ch >= 'a' && ch <= 'z') ? ch - ('a' - 'A') : ch;
}

void CountInSet(std::string_view column, const TCharSetTable& inSet, TArrayOfInteger& counts) {
  for (std::size_t i = 0; i < column.size(); ++i)
    if (inSet[UpperAscii(static_cast<unsigned char>(column[i]))]) ++counts[i];
}

// Where a pattern first occurs (1-based site) and how many sites show it.
struct TPatternRecord {
  int32_t Number = 0;
  int32_t Count = 0;
};

int32_t CountPatterns(const std::vector<std::string>& alignment, const std::string& charSet,
                      TArrayOfInteger& counts, std::size_t keyLength) {
  const std::size_t m = alignment.size();
  if (m == 0) return 0;
  const std::size_t n = alignment[0].size();
  for (std::size_t r = 1; r < m; ++r)
    if (alignment[r].size() < n)
      throw EKestError(Format("Sequence %d has %d sites where %d are expected", static_cast<int64_t>(r + 1),
                              static_cast<int64_t>(alignment[r].size()), static_cast<int64_t>(n)));
  if (counts.size() < m) counts.resize(m, 0);
  const TCharSetTable inSet = MakeCharSetTable(charSet);

  // Columns are gathered a block of sites at a time, so each row is read in cache-line runs.
  constexpr std::size_t kBlock = 64;
  std::string block(kBlock * m, '\0');
  std::unordered_map<std::string, TPatternRecord> patterns;
  std::string key;
  for (std::size_t s0 = 0; s0 < n; s0 += kBlock) {
    const std::size_t len = std::min(kBlock, n - s0);
    for (std::size_t r = 0; r < m; ++r) {
      const char* row = alignment[r].data() + s0;
      for (std::size_t k = 0; k < len; ++k) block[k * m + r] = row[k];
    }
    for (std::size_t k = 0; k < len; ++k) {
      const std::string_view column(block.data() + k * m, m);
      key.assign(column.substr(0, keyLength));
      auto [it, isNew] = patterns.try_emplace(key);
      if (isNew) {
        it->second.Number = static_cast<int32_t>(s0 + k + 1);
        CountInSet(column, inSet, counts);
      }
      ++it->second.Count;
    }
  }
  return static_cast<int32_t>(patterns.size());
}

}  // namespace

int32_t CountSitePatterns(const std::vector<std::string>& alignment, const std::string& charSet,
                          TArrayOfInteger& counts) {
  return CountPatterns(alignment, charSet, counts, std::string::npos);
}

int32_t CountSitePatternsShortKeys(const std::vector<std::string>& alignment, const std::string& charSet,
                                   TArrayOfInteger& counts) {
  return CountPatterns(alignment, charSet, counts, 255);
}

void CountCharsInSetByPosition(std::string_view column, const std::string& charSet, TArrayOfInteger& counts) {
  if (counts.size() < column.size()) counts.resize(column.size(), 0);
  CountInSet(column, MakeCharSetTable(charSet), counts);
}

double AdaptiveSamplePercent(int32_t patternCount, bool isAminoAcid, std::string& msg) {
  const double c = isAminoAcid ? 2297.1 : 4594.2;
  const double percentage = std::pow(static_cast<double>(patternCount), -1.043) * c * 100;
  if (percentage < 30 - 1e-12) {
    msg.clear();
    return percentage;
  }
  msg = Format(
      "adaptive sampling found only %.0n site patterns which is insufficient for the sub-sampling approach. "
      "The "
      "full alignment data will be used.",
      static_cast<double>(patternCount));
  return 100;
}

}  // namespace kest
