/*
 * Turns an alignment on its side and counts how many different columns it has. The public counters
 * share one routine that copies a block of sites into column order, then offers each column to a
 * hash table. A column seen for the first time also adds to the per-row counts, so repeated
 * columns do not weigh on them. The sampling function is separate arithmetic on a pattern count.
 */
#include "core/SitePatterns.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>

#include "core/KestErrors.h"
#include "core/PascalRtl.h"

namespace kest {

namespace {

// Per byte: whether the byte, upper-cased (ASCII), is in the set; the set itself is taken as written.
using TCharSetTable = std::array<int32_t, 256>;

// With "ACGT" both 'a' and 'A' map to 1. A lower-case letter in charSet is matched by no byte,
// because 'a' is looked up as 'A'.
TCharSetTable MakeCharSetTable(const std::string& charSet) {
  std::array<bool, 256> inSet{};
  for (unsigned char ch : charSet) inSet[ch] = true;
  TCharSetTable t{};
  for (int ch = 0; ch < 256; ++ch) t[ch] = inSet[(ch >= 'a' && ch <= 'z') ? ch - ('a' - 'A') : ch] ? 1 : 0;
  return t;
}

// The caller must have sized counts to at least column.size(); nothing is checked here.
void CountInSet(std::string_view column, const TCharSetTable& inSet, TArrayOfInteger& counts) {
  for (std::size_t i = 0; i < column.size(); ++i) counts[i] += inSet[static_cast<unsigned char>(column[i])];
}

// A 64-bit hash of a column, eight bytes a step in four independent lanes.
uint64_t HashColumn(const char* p, std::size_t n) {
  constexpr uint64_t kMul = 0x9E3779B97F4A7C15ULL;
  uint64_t lane[4] = {n, 0x243F6A8885A308D3ULL, 0x13198A2E03707344ULL, 0xA4093822299F31D0ULL};
  std::size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    for (int k = 0; k < 4; ++k) {
      uint64_t w;
      std::memcpy(&w, p + i + 8 * k, 8);
      lane[k] = (lane[k] ^ w) * kMul;
      lane[k] ^= lane[k] >> 29;
    }
  }
  uint64_t h = lane[0] ^ (lane[1] * 3) ^ (lane[2] * 5) ^ (lane[3] * 7);
  // The 0 to 31 bytes left after the last full step are mixed in one at a time.
  for (; i < n; ++i) h = (h ^ static_cast<unsigned char>(p[i])) * 0x100000001B3ULL;
  // TPatternTable takes the slot from the low bits, so the high bits are folded down into them.
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDULL;
  h ^= h >> 33;
  return h;
}

// The distinct columns under an open-addressing index. Keys are kept in fixed chunks that never move, so the
// store grows without copying; chunks are small enough to come from (and return to) the ordinary heap.
class TPatternTable {
 public:
  // The slot count starts as a power of two and only doubles, which lets hash & mask stand in for
  // a modulo. A slot of -1 is free; others index FRecords.
  explicit TPatternTable(std::size_t keyLength) : FKeyLength(keyLength), FSlots(1024, -1) {}

  // Counts the column's key; true when it was not seen before.
  bool Add(const char* key, int32_t site) {
    const uint64_t h = HashColumn(key, FKeyLength);
    std::size_t mask = FSlots.size() - 1;
    // Linear probing ends at the first free slot. One always exists, since at most half the slots
    // are filled.
    for (std::size_t i = h & mask;; i = (i + 1) & mask) {
      const int32_t idx = FSlots[i];
      if (idx < 0) break;
      TPatternRecord& rec = FRecords[idx];
      // The hash only filters; the byte comparison decides, so two columns with equal hashes stay
      // separate patterns.
      if (rec.Hash == h && std::memcmp(rec.Key, key, FKeyLength) == 0) {
        ++rec.Count;
        return false;
      }
    }
    FRecords.push_back({StoreKey(key), h, site, 1});
    // The 513th pattern gives 1026 > 1024 and doubles the slots to 2048. Rehash places every
    // record, including the new one, so Place is called only on the other branch.
    if (FRecords.size() * 2 > FSlots.size()) {
      Rehash(FSlots.size() * 2);
    } else {
      Place(FRecords.size() - 1);
    }
    return true;
  }
  std::size_t Count() const { return FRecords.size(); }

 private:
  // Where a pattern first occurs (1-based site) and how many sites show it.
  struct TPatternRecord {
    const char* Key;
    uint64_t Hash;
    int32_t Number;
    int32_t Count;
  };
  const char* StoreKey(const char* key) {
    // A chunk holds about 64 KiB of keys: 257 keys of 255 bytes, or a single key when it is longer
    // than that.
    const std::size_t perChunk =
        std::max<std::size_t>(1, (std::size_t{1} << 16) / std::max<std::size_t>(1, FKeyLength));
    if (FUsedInChunk == perChunk || FChunks.empty()) {
      FChunks.push_back(std::make_unique_for_overwrite<char[]>(perChunk * FKeyLength + 1));
      FUsedInChunk = 0;
    }
    char* dst = FChunks.back().get() + FUsedInChunk * FKeyLength;
    std::memcpy(dst, key, FKeyLength);
    ++FUsedInChunk;
    return dst;
  }
  void Place(std::size_t idx) {
    const std::size_t mask = FSlots.size() - 1;
    std::size_t i = FRecords[idx].Hash & mask;
    while (FSlots[i] >= 0) i = (i + 1) & mask;
    FSlots[i] = static_cast<int32_t>(idx);
  }
  void Rehash(std::size_t size) {
    FSlots.assign(size, -1);
    for (std::size_t k = 0; k < FRecords.size(); ++k) Place(k);
  }
  std::size_t FKeyLength;
  std::vector<int32_t> FSlots;
  std::vector<TPatternRecord> FRecords;
  std::vector<std::unique_ptr<char[]>> FChunks;
  std::size_t FUsedInChunk = 0;
};

// Patterns are told apart by the first min(keyLength, m) rows, but counts are taken over all m
// rows of the column that first showed the pattern. Rows longer than the first are accepted and
// their tails ignored. The length check precedes the resize, so counts is unchanged when it
// throws.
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

  // Columns are gathered a block of sites at a time, so that each row is read in runs of whole cache lines.
  const std::size_t block = std::max<std::size_t>(64, std::min<std::size_t>(512, (std::size_t{1} << 19) / m));
  std::vector<char> columns(block * m);
  TPatternTable patterns(std::min(keyLength, m));
  for (std::size_t s0 = 0; s0 < n; s0 += block) {
    const std::size_t len = std::min(block, n - s0);
    char* const dst = columns.data();
    for (std::size_t r = 0; r < m; ++r) {
      const char* const row = alignment[r].data() + s0;
      // Site k of row r lands at k * m + r, which makes each column m contiguous bytes that can
      // serve directly as a key.
      for (std::size_t k = 0; k < len; ++k) dst[k * m + r] = row[k];
    }
    for (std::size_t k = 0; k < len; ++k) {
      const char* column = dst + k * m;
      if (patterns.Add(column, static_cast<int32_t>(s0 + k + 1))) CountInSet({column, m}, inSet, counts);
    }
  }
  return static_cast<int32_t>(patterns.Count());
}

}  // namespace

int32_t CountSitePatterns(const std::vector<std::string>& alignment, const std::string& charSet,
                          TArrayOfInteger& counts) {
  // npos exceeds any row count, so the key becomes the whole column.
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
  // For 10000 patterns this gives about 15.5 for amino acids, which is returned, and about 30.9
  // otherwise, which becomes 100 with the message. A count of 0 gives infinity and so also 100.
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
