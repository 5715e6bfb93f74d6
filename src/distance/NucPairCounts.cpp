/*
 * Counts how often each pair of states meets at the sites of two sequences, either by walking the
 * sites or by intersecting bit masks. Build turns a list of sequences into masks and base totals
 * once; CountNucPairsBitPlanes then needs population counts for the 16 base pairs only and gets
 * the fifth row and column by subtraction from the totals. Both counting routines clear the table
 * first and return false on a state above 4.
 */
#include "distance/NucPairCounts.h"

#include <bit>
#include <cstring>

namespace kest {

void TNucPairTable::Clear() {
  std::memset(t, 0, sizeof(t));
}

bool CountNucPairsScalar(const uint8_t* a, const uint8_t* b, int sites, const int32_t* weights,
                         TNucPairTable& table) {
  table.Clear();
  int64_t* cells = &table.t[0][0];
  for (int k = 0; k < sites; ++k) {
    const unsigned x = a[k];
    const unsigned y = b[k];
    // Checked before the index is formed, so x * 5 + y stays within 0 to 24.
    if (x > 4 || y > 4) return false;
    cells[x * 5 + y] += weights ? weights[k] : 1;
  }
  return true;
}

void TNucBitPlanes::Build(const TDistSeqList& seqs, int count, int sites) {
  FSites = sites;
  // Rounds up, so 65 sites take 2 words; the spare high bits stay zero and add nothing to a count.
  FWords = (sites + 63) / 64;
  const std::size_t n = static_cast<std::size_t>(count);
  FPlanes.assign(n * static_cast<std::size_t>(FWords) * 4, 0);
  FBaseTotals.assign(n * 4, 0);
  FHasInvalid.assign(n, 0);
  for (std::size_t s = 0; s < n; ++s) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(seqs[s].data());
    uint64_t* planes = FPlanes.data() + s * FWords * 4;
    int64_t* totals = FBaseTotals.data() + s * 4;
    for (int k = 0; k < sites; ++k) {
      const uint8_t x = bytes[k];
      if (x < 4) {
        // Site 70 in state 2 sets bit 6 of planes[1 * 4 + 2]. State 4 sets no bit in the four
        // masks.
        planes[(k >> 6) * 4 + x] |= uint64_t{1} << (k & 63);
        ++totals[x];
      } else if (x > 4) {
        FHasInvalid[s] = 1;
      }
    }
  }
}

namespace {

// The 16 base-pair counts; inlined into each caller so that it is compiled for the caller's instruction set.
__attribute__((always_inline)) inline void CountBasePairs(const uint64_t* p, const uint64_t* q, int words,
                                                          int64_t out[16]) {
  int64_t c[16] = {};
  for (int w = 0; w < words; ++w) {
    const uint64_t* a = p + w * 4;
    const uint64_t* b = q + w * 4;
    for (int x = 0; x < 4; ++x)
      for (int y = 0; y < 4; ++y) c[x * 4 + y] += std::popcount(a[x] & b[y]);
  }
  for (int k = 0; k < 16; ++k) out[k] = c[k];
}

void CountBasePairsGeneric(const uint64_t* p, const uint64_t* q, int words, int64_t out[16]) {
  CountBasePairs(p, q, words, out);
}

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("popcnt"))) void CountBasePairsPopcnt(const uint64_t* p, const uint64_t* q, int words,
                                                            int64_t out[16]) {
  CountBasePairs(p, q, words, out);
}
using TBasePairCounter = void (*)(const uint64_t*, const uint64_t*, int, int64_t*);
// The choice is made once, when BasePairCounter is initialized; later calls go through the
// pointer.
TBasePairCounter ChooseBasePairCounter() {
  return __builtin_cpu_supports("popcnt") ? CountBasePairsPopcnt : CountBasePairsGeneric;
}
const TBasePairCounter BasePairCounter = ChooseBasePairCounter();
#else
constexpr auto BasePairCounter = CountBasePairsGeneric;
#endif

}  // namespace

bool CountNucPairsBitPlanes(const TNucBitPlanes& planes, int i, int j, TNucPairTable& table) {
  table.Clear();
  if (planes.HasInvalidState(i) || planes.HasInvalidState(j)) return false;
  int64_t c[16];
  BasePairCounter(planes.Planes(i), planes.Planes(j), planes.Words(), c);
  const int64_t* ti = planes.BaseTotals(i);
  const int64_t* tj = planes.BaseTotals(j);
  int64_t bases = 0;
  for (int x = 0; x < 4; ++x) {
    int64_t row = 0, col = 0;
    for (int y = 0; y < 4; ++y) {
      table.t[x][y] = c[x * 4 + y];
      row += c[x * 4 + y];
      col += c[y * 4 + x];
    }
    // Sites where the first sequence holds x and the second no base: 10 sites with x, 7 of them
    // facing a base, leave 3.
    table.t[x][4] = ti[x] - row;
    table.t[4][x] = tj[x] - col;
    bases += row;
  }
  int64_t withBase = bases;
  for (int x = 0; x < 4; ++x) withBase += table.t[x][4] + table.t[4][x];
  // What remains is the sites where neither sequence holds a base.
  table.t[4][4] = planes.Sites() - withBase;
  return true;
}

}  // namespace kest
