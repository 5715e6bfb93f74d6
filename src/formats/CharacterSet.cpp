#include "formats/CharacterSet.h"

#include <algorithm>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace kest {

namespace {

#if defined(__x86_64__) || defined(__i386__)
// The lanes of 32 bytes at p that hold no member, one bit each: the byte's low nibble picks its row bits,
// its high nibble the bit of its row (none for bytes of 128 and above).
__attribute__((target("avx2"))) inline uint32_t NonMembers(const uint8_t* lowNibble, const char* p) {
  alignas(16) static constexpr uint8_t kRowBit[16] = {1, 2, 4, 8, 16, 32, 64, 128, 0, 0, 0, 0, 0, 0, 0, 0};
  const __m256i low =
      _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(lowNibble)));
  const __m256i rows = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(kRowBit)));
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i bits =
      _mm256_and_si256(_mm256_shuffle_epi8(low, _mm256_and_si256(x, nibble)),
                       _mm256_shuffle_epi8(rows, _mm256_and_si256(_mm256_srli_epi16(x, 4), nibble)));
  return static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bits, _mm256_setzero_si256())));
}

__attribute__((target("avx2"))) const char* RunEndAvx2(const uint8_t* lowNibble, const char* p) {
  for (;; p += 32)
    if (const uint32_t outside = NonMembers(lowNibble, p)) return p + __builtin_ctz(outside);
}

__attribute__((target("avx2"))) bool AllAvx2(const uint8_t* lowNibble, const char* p, const char* end) {
  for (; end - p >= 32; p += 32)
    if (NonMembers(lowNibble, p)) return false;
  return p == end || NonMembers(lowNibble, end - 32) == 0;
}
#endif

}  // namespace

void TCharacterSet::Assign(const bool (&members)[256]) {
  std::copy(members, members + 256, FMembers);
  FMembers[0] = false;
  std::fill(FLowNibble, FLowNibble + 16, uint8_t{0});
  bool high = false;
  for (int c = 1; c < 256; ++c) {
    if (!FMembers[c]) continue;
    if (c >= 128)
      high = true;
    else
      FLowNibble[c & 15] = static_cast<uint8_t>(FLowNibble[c & 15] | (1u << (c >> 4)));
  }
#if defined(__x86_64__) || defined(__i386__)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  FVectorised = avx2 && !high;
#else
  FVectorised = false;
#endif
}

const char* TCharacterSet::RunEnd(const char* p) const {
#if defined(__x86_64__) || defined(__i386__)
  if (FVectorised) return RunEndAvx2(FLowNibble, p);
#endif
  while (Contains(*p)) ++p;
  return p;
}

bool TCharacterSet::All(std::string_view s) const {
#if defined(__x86_64__) || defined(__i386__)
  // Shorter texts have no 32 bytes to test at once, and the last step goes back from the end.
  if (FVectorised && s.size() >= 32) return AllAvx2(FLowNibble, s.data(), s.data() + s.size());
#endif
  return std::all_of(s.begin(), s.end(), [this](char c) { return Contains(c); });
}

}  // namespace kest
