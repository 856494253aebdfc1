// Finding the leftmost occurrence of a short pattern in a byte range fast.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orna {

inline constexpr size_t kNotFound = static_cast<size_t>(-1);

// The offset of the leftmost occurrence of p in s[0, n), or kNotFound. An
// empty pattern is never found. Patterns of two bytes or more are looked for
// by their first two bytes together, sixteen positions at a time, which keeps
// a pattern that starts with a common byte (a space) fast.
inline size_t FindPattern(const char* s, size_t n, std::string_view p) {
  const size_t m = p.size();
  if (m == 0 || m > n) return kNotFound;
  if (m == 1) {
    const void* hit = std::memchr(s, p[0], n);
    return hit ? static_cast<size_t>(static_cast<const char*>(hit) - s) : kNotFound;
  }
  const size_t last = n - m;  // the last possible start
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i first = _mm_set1_epi8(p[0]);
  const __m128i second = _mm_set1_epi8(p[1]);
  // Blocks of 16 starts need 17 readable bytes.
  while (i + 16 <= last + 1 && i + 17 <= n) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 1));
    unsigned mask =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, second))));
    while (mask != 0) {
      const unsigned bit = static_cast<unsigned>(__builtin_ctz(mask));
      const size_t at = i + bit;
      if (m == 2 || std::memcmp(s + at + 2, p.data() + 2, m - 2) == 0) return at;
      mask &= mask - 1;
    }
    i += 16;
  }
#endif
  for (; i <= last; ++i) {
    if (s[i] == p[0] && s[i + 1] == p[1] && std::memcmp(s + i + 2, p.data() + 2, m - 2) == 0) return i;
  }
  return kNotFound;
}

}  // namespace orna
