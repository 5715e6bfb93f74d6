#pragma once
// Text routines shared by the converters of the foreign formats. The blank scans are inline: the PHYLIP
// and CLUSTAL converters run them over every residue of large files.
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kest::convert {

inline bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// The trimmed text before the first blank.
std::string FirstWord(const std::string& line);
// The trimmed text after the first word.
std::string AfterFirstWord(const std::string& line);

// The place of the first blank or control character of s at or after from; s.size() when none. Rows are
// long and mostly without one, so sixteen bytes are tested at a time (eight without SSE2), the last sixteen
// of a text looked at once more rather than byte by byte.
inline size_t NextBlank(std::string_view s, size_t from) {
#if defined(__SSE2__)
  const size_t n = s.size();
  const __m128i space = _mm_set1_epi8(' ');
  auto blanks = [&](size_t at) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + at));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(x, space), x)));
  };
  if (n >= 16) {
    for (; from + 16 <= n; from += 16)
      if (const unsigned m = blanks(from)) return from + static_cast<size_t>(std::countr_zero(m));
    if (from >= n) return from;
    const unsigned m = blanks(n - 16) >> (from - (n - 16));
    return m ? from + static_cast<size_t>(std::countr_zero(m)) : n;
  }
#endif
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  for (; from + 8 <= s.size(); from += 8) {
    uint64_t x;
    std::memcpy(&x, s.data() + from, 8);
    // A byte below 0x21 sets its high bit here (bytes of 0x80 and above never do).
    if (((x - 0x21 * kOnes) & ~x & 0x80 * kOnes) != 0) break;
  }
  while (from < s.size() && static_cast<unsigned char>(s[from]) > ' ') ++from;
  return from;
}

// Each run of s between blanks or control characters (some empty), to add(data, size).
template <class Add>
inline void ForEachRun(std::string_view s, Add add) {
  for (size_t from = 0; from < s.size();) {
    const size_t stop = NextBlank(s, from);
    add(s.data() + from, stop - from);
    from = stop + 1;
  }
}

// Appends s to out without its blanks and control characters.
inline void AppendWithoutBlanks(std::string& out, std::string_view s) {
  ForEachRun(s, [&](const char* data, size_t size) { out.append(data, size); });
}

inline std::string WithoutBlanks(std::string_view s) {
  std::string r;
  r.reserve(s.size());
  AppendWithoutBlanks(r, s);
  return r;
}

}  // namespace kest::convert
