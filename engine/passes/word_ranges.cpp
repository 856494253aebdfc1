#include "engine/passes/word_ranges.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orna {

namespace {

// The spaces of a text, sixteen bytes at a time: each block adds its matches
// to byte counters, which are summed before any of them can overflow.
size_t CountSpaces(std::string_view text) {
  const char* const b = text.data();
  const size_t n = text.size();
  size_t count = 0, i = 0;
#if defined(__SSE2__)
  const __m128i space = _mm_set1_epi8(' '), zero = _mm_setzero_si128();
  while (i + 16 <= n) {
    __m128i counters = zero;
    for (int k = 0; k < 255 && i + 16 <= n; ++k, i += 16)
      counters =
          _mm_sub_epi8(counters, _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i)), space));
    const __m128i sums = _mm_sad_epu8(counters, zero);
    count += static_cast<size_t>(_mm_cvtsi128_si32(sums)) + static_cast<size_t>(_mm_extract_epi16(sums, 4));
  }
#endif
  for (; i < n; ++i) count += b[i] == ' ';
  return count;
}

}  // namespace

LargeArray<std::uint32_t> FindRangeBegins(std::string_view text, std::uint32_t& last) {
  const auto n = static_cast<std::uint32_t>(text.size());
  const char* const base = text.data();
  const size_t spaces = CountSpaces(text);
  LargeArray<std::uint32_t> begin = NewLargeArray<std::uint32_t>(spaces + 2);
  begin[0] = 0;
  std::uint32_t k = 1;
  std::uint32_t i = 0;
#if defined(__SSE2__)
  const __m128i space = _mm_set1_epi8(' ');
  for (; i + 16 <= n; i += 16) {
    unsigned mask = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(base + i)), space)));
    while (mask != 0) {
      begin[k++] = i + static_cast<std::uint32_t>(__builtin_ctz(mask)) + 1;
      mask &= mask - 1;
    }
  }
#endif
  for (; i < n; ++i)
    if (base[i] == ' ') begin[k++] = i + 1;
  last = k - 1;
  begin[last + 1] = n + 1;
  return begin;
}

WordStartIndex::WordStartIndex(std::string_view text) : text_(text) {}
WordStartIndex::~WordStartIndex() = default;

bool WordStartIndex::ShortRanges() const {
  if (shortRanges_ == 0) {
    std::uint32_t spaces = 0;
    const std::uint32_t* const begin = RangeBegins(spaces);
    shortRanges_ = AllRangesShort(begin, spaces, static_cast<std::uint32_t>(text_.size())) ? 1 : 2;
  }
  return shortRanges_ == 1;
}

const std::uint32_t* WordStartIndex::RangeBegins(std::uint32_t& spaces) const {
  if (!begins_) begins_ = FindRangeBegins(text_, spaces_);
  spaces = spaces_;
  return begins_.get();
}

bool AllRangesShort(const std::uint32_t* begin, std::uint32_t last, std::uint32_t n) {
  if (n < 0xFFFF) return true;
  // A range with its space takes at most 65 535 bytes where no difference
  // of begins has a bit above the low 16: an OR the compiler does sixteen
  // bytes at a time (a maximum of unsigned numbers it could not on SSE2).
  std::uint32_t high = 0;
  const size_t ranges = size_t{last} + 1;
  for (size_t i = 0; i < ranges; ++i) high |= (begin[i + 1] - begin[i]) >> 16;
  return high == 0;
}

bool Ranges::ShortRanges() const { return index ? index->ShortRanges() : AllRangesShort(begin, last, n); }

namespace {

template <class Skip>
void WriteRanges(const Ranges& r, std::string& text, const Skip* skip, bool wholeWords) {
  const std::uint32_t* const begin = r.begin;
  const std::uint32_t last = r.last, n = r.n;
  char* const b = text.data();
  size_t w = 0, from = 0;  // the bytes [from, gap) stay
  const auto gap = [&](size_t at, size_t length) {
    if (at > from) {
      if (w != from) std::memmove(b + w, b + from, at - from);
      w += at - from;
    }
    from = at + length;
  };
  for (std::uint32_t i = 1; i <= last; ++i) {
    const std::uint32_t cut = skip ? skip[i] : 0;
    if (r.Alive(i)) {
      if (cut != 0) gap(begin[i], cut);
    } else if (wholeWords) {
      gap(begin[i] - 1, r.End(i) - begin[i] + 1);
    } else {
      gap(begin[i] - 1, 1 + cut);
    }
  }
  gap(n, 0);
  text.resize(w);
}

}  // namespace

void Ranges::Write(std::string& text, const std::uint32_t* skip, bool wholeWords) const {
  WriteRanges(*this, text, skip, wholeWords);
}
void Ranges::Write(std::string& text, const std::uint16_t* skip, bool wholeWords) const {
  WriteRanges(*this, text, skip, wholeWords);
}

}  // namespace orna
