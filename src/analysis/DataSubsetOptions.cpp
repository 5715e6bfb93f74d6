#include "analysis/DataSubsetOptions.h"

#include <algorithm>

namespace kest {

namespace {

using U128 = unsigned __int128;

constexpr U128 kOne = 1;

int BitLength(U128 v) {
  int bits = 0;
  while (v != 0) {
    v >>= 1;
    ++bits;
  }
  return bits;
}

// v rounded to 64 significant bits, halves to even: significand and the power of two that scales it.
void RoundTo64Bits(U128 v, uint64_t& significand, int& shift) {
  shift = BitLength(v) - 64;
  if (shift <= 0) {
    significand = static_cast<uint64_t>(v);
    shift = 0;
    return;
  }
  U128 kept = v >> shift;
  const U128 rest = v & ((kOne << shift) - 1);
  const U128 half = kOne << (shift - 1);
  if (rest > half || (rest == half && (kept & 1) != 0)) ++kept;
  if (kept >> 64 != 0) {
    kept >>= 1;
    ++shift;
  }
  significand = static_cast<uint64_t>(kept);
}

}  // namespace

int32_t SiteCoverageMinTaxa(int32_t coverage, int32_t taxa) {
  if (coverage <= 0 || taxa <= 0) return 1;
  // coverage / 100 = q x 2^-k with q holding exactly 64 bits, rounded to nearest, halves to even.
  const U128 top = kOne << 63;
  int k = 0;
  while ((static_cast<U128>(coverage) << k) / 100 < top) ++k;
  const U128 scaled = static_cast<U128>(coverage) << k;
  U128 q = scaled / 100;
  const U128 r = scaled % 100;
  if (2 * r > 100 || (2 * r == 100 && (q & 1) != 0)) ++q;
  if (q >> 64 != 0) {
    q >>= 1;
    --k;
  }
  // The product, rounded the same way: p x 2^(shift - k).
  uint64_t p = 0;
  int shift = 0;
  RoundTo64Bits(q * static_cast<U128>(taxa), p, shift);
  const int exponent = shift - k;
  int64_t ceiling = 0;
  if (exponent >= 0) {
    ceiling = static_cast<int64_t>(static_cast<U128>(p) << exponent);
  } else {
    const int down = -exponent;
    const U128 whole = down >= 128 ? 0 : static_cast<U128>(p) >> down;
    const bool fraction = down >= 128 ? p != 0 : (static_cast<U128>(p) & ((kOne << down) - 1)) != 0;
    ceiling = static_cast<int64_t>(whole) + (fraction ? 1 : 0);
  }
  return ceiling < 1 ? 1 : static_cast<int32_t>(ceiling);
}

std::vector<std::string> BlocksAsTexts(const TSeqBlockList& blocks, int32_t sites) {
  std::vector<std::string> texts;
  texts.reserve(blocks.size());
  for (const TSeqBlock& b : blocks) {
    const auto n = std::min<std::size_t>(b.size(), static_cast<std::size_t>(std::max(sites, 0)));
    texts.emplace_back(reinterpret_cast<const char*>(b.data()), n);
  }
  return texts;
}

}  // namespace kest
