/*
 * Tests sixteen bytes at once where SSE2 is available, then walks the remainder, or everything
 * without SSE2, byte by byte.
 */
#include "core/LineBreaks.h"

#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kest {

const char* FindLineBreak(const char* p, const char* end, char other) {
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n'), also = _mm_set1_epi8(other);
  for (; end - p >= 16; p += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i hit =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, cr), _mm_cmpeq_epi8(x, lf)), _mm_cmpeq_epi8(x, also));
    // Bit n of the mask stands for byte n, so the lowest set bit is the earliest hit: 0b1000 gives
    // p + 3.
    if (const auto bits = static_cast<unsigned>(_mm_movemask_epi8(hit))) return p + std::countr_zero(bits);
  }
#endif
  while (p < end && *p != '\r' && *p != '\n' && *p != other) ++p;
  return p;
}

}  // namespace kest
