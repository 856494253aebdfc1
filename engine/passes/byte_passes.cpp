// The passes of lists of single bytes and the marks of step 1.1: each byte
// of the text is looked at once, whatever the list holds.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/passes/list_passes.h"
#include "engine/passes/ordered_removal.h"
#include "engine/passes/primitives.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orna {

void SearchEach(RunState& state, const std::vector<std::string>& patterns) {
  bool oneByte = true;
  for (const std::string& p : patterns) oneByte = oneByte && p.size() <= 1;
  if (!oneByte) {
    // Longer patterns: all the calls in one ordered pass.
    std::vector<std::string_view> views(patterns.begin(), patterns.end());
    std::vector<std::uint32_t> counts;
    for (const std::string& p : patterns) counts.push_back(static_cast<std::uint32_t>(p.size()));
    std::int64_t hits = 0;
    for (const std::int64_t h : RemoveEachInOrder(state.ScanText, views, counts)) hits += h;
    state.HitCount += static_cast<std::int32_t>(hits);
    return;
  }
  for (size_t i = 0; i < patterns.size();) {
    if (patterns[i].size() != 1) {
      Search(state, patterns[i]);
      ++i;
      continue;
    }
    // A run of one-byte patterns: deleting a byte never forms another, so
    // each pattern counts the bytes of its kind and the run erases them all.
    std::array<bool, 256> in{};
    for (; i < patterns.size() && patterns[i].size() == 1; ++i) in[static_cast<unsigned char>(patterns[i][0])] = true;
    std::string& s = state.ScanText;
    size_t w = 0;
    std::int64_t hits = 0;
    for (const char c : s) {
      const bool hit = in[static_cast<unsigned char>(c)];
      s[w] = c;
      w += !hit;
      hits += hit;
    }
    s.resize(w);
    state.HitCount += static_cast<std::int32_t>(hits);
  }
}

void CountEach(RunState& state, std::string_view text, const std::vector<std::string>& patterns) {
  // Deleting one byte never forms another, so a list of one-byte patterns
  // counts the bytes of its kinds; any other list needs its copy to consume.
  std::array<bool, 256> in{};
  for (const std::string& p : patterns) {
    if (p.size() != 1) {
      RunState scratch;
      scratch.ScanText = text;
      SearchEach(scratch, patterns);
      state.HitCount += scratch.HitCount;
      return;
    }
    in[static_cast<unsigned char>(p[0])] = true;
  }
  std::int64_t hits = 0;
  size_t i = 0;
  const char* const b = text.data();
  const size_t n = text.size();
#if defined(__SSE2__)
  // Most bytes of a text are letters from 0xC0 on, and most others spaces:
  // when no pattern is a letter of those, the spaces are counted sixteen at
  // a time and only the other bytes looked up one by one.
  bool noLetters = true;
  for (int c = 0xC0; c < 256; ++c) noLetters = noLetters && !in[static_cast<size_t>(c)];
  if (noLetters) {
    const __m128i high = _mm_set1_epi8(static_cast<char>(0xC0)), space = _mm_set1_epi8(' '), zero = _mm_setzero_si128();
    const int spaceCounts = in[' '] ? 1 : 0;
    while (i + 16 <= n) {
      __m128i spaces = zero;
      for (int k = 0; k < 255 && i + 16 <= n; ++k, i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        const __m128i isSpace = _mm_cmpeq_epi8(v, space);
        spaces = _mm_sub_epi8(spaces, isSpace);
        unsigned rest = ~static_cast<unsigned>(
                            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(_mm_and_si128(v, high), high), isSpace))) &
                        0xFFFFu;
        while (rest != 0) {
          hits += in[static_cast<unsigned char>(b[i + static_cast<size_t>(__builtin_ctz(rest))])];
          rest &= rest - 1;
        }
      }
      const __m128i sums = _mm_sad_epu8(spaces, zero);
      hits += spaceCounts * (static_cast<std::int64_t>(_mm_cvtsi128_si32(sums)) + _mm_extract_epi16(sums, 4));
    }
  }
#endif
  for (; i < n; ++i) hits += in[static_cast<unsigned char>(b[i])];
  state.HitCount += static_cast<std::int32_t>(hits);
}

void RemoveBytes(RunState& state, const std::vector<std::string>& bytes) {
  std::array<bool, 256> in{};
  bool any = false;
  for (const std::string& b : bytes) {
    if (b.size() != 1) {
      // Not a one-byte list: the calls in one ordered pass.
      RemoveEachInOrder(state.WorkText, std::vector<std::string_view>(bytes.begin(), bytes.end()),
                        std::vector<std::uint32_t>(bytes.size(), 1));
      return;
    }
    in[static_cast<unsigned char>(b[0])] = any = true;
  }
  if (!any) return;
  std::string& s = state.WorkText;
  size_t w = 0;
  for (const char c : s) {
    s[w] = c;
    w += !in[static_cast<unsigned char>(c)];
  }
  s.resize(w);
}

void RemoveMarksAndLineBreaks(RunState& state, const std::vector<std::string>& marks) {
  // What each byte does: 0 stays, 1 a space (a space, or an LF that becomes
  // one), 2 goes. One left-to-right pass gives what the three steps give one
  // after another: the marks go first, so the spaces that an LF makes meet
  // across them; a run of spaces ends as one space; and the two steps with
  // replace each put a space at the very start, which with the text's own
  // leading spaces shrinks to the two spaces that begin the result.
  std::array<std::uint8_t, 256> kind{};
  kind[' '] = kind['\n'] = 1;
  for (const std::string& m : marks) {
    if (m.size() != 1) {
      // Longer marks: their calls in one ordered pass.
      RemoveEachInOrder(state.WorkText, std::vector<std::string_view>(marks.begin(), marks.end()),
                        std::vector<std::uint32_t>(marks.size(), 1));
      RemovalS(state, "\n", 1, true);
      RemovalS(state, "  ", 2, true);
      return;
    }
    kind[static_cast<unsigned char>(m[0])] = 2;
  }
  std::string& text = state.WorkText;
  char* const b = text.data();
  const size_t n = text.size();
  size_t w = 0;
  bool afterSpace = true;  // the result starts with the two spaces
  for (size_t r = 0; r < n; ++r) {
    const char c = b[r];
    const std::uint8_t k = kind[static_cast<unsigned char>(c)];
    b[w] = k == 1 ? ' ' : c;
    const bool keep = k == 0 || (k == 1 && !afterSpace);
    w += keep;
    if (k != 2) afterSpace = k == 1;
  }
  text.resize(w);
  text.insert(0, "  ");
}

namespace {

// Step 1.1's one pass from source into text behind the two leading spaces;
// with Track, kept learns which bytes of source stayed.
template <bool Track>
void MarksAndLineBreaksFrom(std::string& text, std::string_view source, const std::array<std::uint8_t, 256>& kind,
                            KeptBytes* kept) {
  const size_t n = source.size();
  if constexpr (Track) kept->Reset(n);
  text.resize(n + 2);
  char* const out = text.data();
  const char* const in = source.data();
  out[0] = out[1] = ' ';
  size_t w = 2, r = 0;
  bool afterSpace = true;
  const auto one = [&](char c) {
    const std::uint8_t k = kind[static_cast<unsigned char>(c)];
    out[w] = k == 1 ? ' ' : c;
    const bool keep = k == 0 || (k == 1 && !afterSpace);
    w += keep;
    if constexpr (Track)
      if (!keep) kept->Drop(r);
    if (k != 2) afterSpace = k == 1;
  };
#if defined(__SSE2__)
  // Most of a text is words of letters from 0xC0 on, each after one space,
  // and what else there is mostly stays (full stops, digits): a block of
  // sixteen bytes is looked at byte by byte only where it holds a mark, a
  // line break, or a space after a space or a mark, and what lies between
  // those goes over in one piece. The pieces are copied sixteen bytes at a
  // time (what lands past a piece is written over by the next), so a block
  // needs sixteen more readable bytes after it.
  bool lettersStay = kind[' '] == 1;
  for (int c = 0xC0; c < 256; ++c) lettersStay = lettersStay && kind[static_cast<size_t>(c)] == 0;
  if (lettersStay) {
    const __m128i high = _mm_set1_epi8(static_cast<char>(0xC0)), space = _mm_set1_epi8(' ');
    const auto copy = [&](size_t from, size_t to) {
      if (to == from) return;
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + w),
                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + from)));
      w += to - from;
      afterSpace = in[to - 1] == ' ';
    };
    while (r + 32 <= n) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + r));
      const __m128i isSpace = _mm_cmpeq_epi8(v, space);
      const unsigned spaces = static_cast<unsigned>(_mm_movemask_epi8(isSpace));
      unsigned special = 0;  // the marks and line breaks
      for (unsigned odd = ~static_cast<unsigned>(
                              _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(_mm_and_si128(v, high), high), isSpace))) &
                          0xFFFFu;
           odd != 0; odd &= odd - 1) {
        const unsigned bit = static_cast<unsigned>(__builtin_ctz(odd));
        if (kind[static_cast<unsigned char>(in[r + bit])] != 0) special |= 1u << bit;
      }
      // A space may go when the byte before it is a space, a mark or a line
      // break, or, for the first, when the text so far ends with a space.
      const unsigned events = special | (spaces & ((spaces << 1) | (special << 1) | (afterSpace ? 1u : 0u)));
      if (events == 0) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + w), v);
        w += 16;
        r += 16;
        afterSpace = (spaces >> 15) & 1;
        continue;
      }
      size_t from = r;
      for (unsigned e = events; e != 0; e &= e - 1) {
        const size_t at = r + static_cast<size_t>(__builtin_ctz(e));
        copy(from, at);
        const size_t keepR = r;
        r = at;
        one(in[at]);
        r = keepR;
        from = at + 1;
      }
      copy(from, r + 16);
      r += 16;
    }
  }
#endif
  for (; r < n; ++r) one(in[r]);
  text.resize(w);
}

}  // namespace

bool RemoveMarksAndLineBreaks(RunState& state, std::string_view source, const std::vector<std::string>& marks,
                              KeptBytes* kept) {
  // The same table and the same pass as above, from source into WorkText
  // behind the two leading spaces: no copy first and no move of the whole
  // text to make room for them.
  std::array<std::uint8_t, 256> kind{};
  kind[' '] = kind['\n'] = 1;
  for (const std::string& m : marks) {
    if (m.size() != 1) {
      state.WorkText = source;
      RemoveMarksAndLineBreaks(state, marks);
      return false;
    }
    kind[static_cast<unsigned char>(m[0])] = 2;
  }
  if (kept)
    MarksAndLineBreaksFrom<true>(state.WorkText, source, kind, kept);
  else
    MarksAndLineBreaksFrom<false>(state.WorkText, source, kind, nullptr);
  return true;
}

}  // namespace orna
