#include "engine/passes/capitals_pass.h"

#include <array>
#include <span>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/passes/live_set.h"
#include "engine/passes/primitives.h"

// For each capital L from А to Я, in byte order, step 1.2 calls
//   RemovalS(L + ". ", 3), RemovalS(L + "."  , 2), RemovalC(" " + L), RemovalS("_", 1).
// Every one of these looks only at places that hold the letter L (or "_"),
// and no call ever makes an L, so each letter's work is done at the letter's
// own positions in the text, found once at the start, while a LiveSet tells
// which bytes are still there. Each loop goes over the positions left to
// right, as the calls find their occurrences, and after a deletion looks back
// only as far as the deletion can have formed a new occurrence.
//
// The "_" marks of RemovalC are not written: a marked letter is one that the
// loop has passed, and the loop never looks at it again; the letter's last
// call deletes them. Between the letters there are no marks, and a mark
// never stands before a space, so it never is the byte RemovalC looks at.

namespace orna {

namespace {

constexpr size_t kNone = LiveSet::kNone;

bool IsSentenceEnd(char c) { return c == '.' || c == '?' || c == '!'; }

}  // namespace

namespace {

void RemoveCapitalised(std::string& text, std::vector<std::uint32_t>* carried, KeptBytes* kept) {
  const size_t n = text.size();
  const char* const t = text.data();
  LiveSet live(n);

  // The positions of the capitals, letter by letter, and of the "_" bytes:
  // one sweep finds them (sixteen bytes at a time, most of which hold
  // neither), a counting sort puts them in order of letter.
  std::vector<std::uint32_t> found;
  found.reserve(n / 16 + 16);
  {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i high3 = _mm_set1_epi8(static_cast<char>(0xE0));
    const __m128i capital = _mm_set1_epi8(static_cast<char>(0xC0));
    const __m128i underscore = _mm_set1_epi8('_');
    for (; i + 16 <= n; i += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i));
      unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(
          _mm_or_si128(_mm_cmpeq_epi8(_mm_and_si128(v, high3), capital), _mm_cmpeq_epi8(v, underscore))));
      while (mask != 0) {
        found.push_back(static_cast<std::uint32_t>(i + static_cast<size_t>(__builtin_ctz(mask))));
        mask &= mask - 1;
      }
    }
#endif
    for (; i < n; ++i) {
      const auto c = static_cast<unsigned char>(t[i]);
      if ((c >= 0xC0 && c <= 0xDF) || c == '_') found.push_back(static_cast<std::uint32_t>(i));
    }
  }
  // Slot k < 32 for the letter 0xC0 + k, slot 32 for "_".
  const auto slot = [&](std::uint32_t at) {
    const auto c = static_cast<unsigned char>(t[at]);
    return c == '_' ? size_t{32} : size_t{c - 0xC0u};
  };
  std::array<size_t, 34> start{};
  for (const std::uint32_t at : found) ++start[slot(at) + 1];
  for (size_t k = 1; k < start.size(); ++k) start[k] += start[k - 1];
  std::vector<std::uint32_t> byLetter(found.size());
  {
    std::array<size_t, 34> fill = start;
    for (const std::uint32_t at : found) byLetter[fill[slot(at)]++] = at;
  }
  std::vector<std::uint32_t>().swap(found);
  const auto positions = [&](size_t k) {
    return std::span<const std::uint32_t>(byLetter.data() + start[k], start[k + 1] - start[k]);
  };

  const auto prev = [&](size_t i) { return i == 0 ? kNone : live.Prev(i - 1); };
  const auto next = [&](size_t i) { return live.Next(i + 1); };

  for (size_t k = 0; k < 32; ++k) {
    const char letter = static_cast<char>(0xC0 + k);
    const std::span<const std::uint32_t> at = positions(k);

    // RemovalS(L + tail, whole pattern): deletes the occurrence that starts
    // at x, when there is one.
    const auto take = [&](size_t x, bool withSpace) {
      if (x == kNone || !live.Live(x) || t[x] != letter) return false;
      const size_t dot = next(x);
      if (dot >= n || t[dot] != '.') return false;
      size_t end = dot;
      if (withSpace) {
        end = next(dot);
        if (end >= n || t[end] != ' ') return false;
      }
      live.Kill(x, end + 1);
      return true;
    };
    for (const bool withSpace : {true, false}) {
      for (const std::uint32_t x : at) {
        if (!take(x, withSpace)) continue;
        // The deletion joined the byte before x to the byte after the
        // occurrence; a new one starts at most (length - 1) bytes before.
        for (size_t j = x;;) {
          const size_t y1 = prev(j);
          const size_t y2 = withSpace && y1 != kNone ? prev(y1) : kNone;
          if (take(y2, withSpace))
            j = y2;
          else if (take(y1, withSpace))
            j = y1;
          else
            break;
        }
      }
    }

    // RemovalC(" " + L).
    for (const std::uint32_t x : at) {
      if (!live.Live(x)) continue;
      const size_t a = prev(x);
      if (a == kNone || t[a] != ' ') continue;
      const size_t before = prev(a);
      if (before != kNone && IsSentenceEnd(t[before])) continue;  // marked; the loop never comes back
      // The window: kRemovalCWindow bytes from the letter on; the deletion
      // takes the space and the window up to its first space, or all of it.
      size_t p = x, last = x, taken = 0;
      while (taken < kRemovalCWindow && p < n && t[p] != ' ') {
        last = p;
        ++taken;
        p = next(p);
      }
      live.Kill(a, taken < kRemovalCWindow && p < n ? p : last + 1);
    }

    // RemovalS("_", 1): the marks go; at the first letter so does every "_"
    // of the text itself, and none is left after it.
    if (k == 0)
      for (const std::uint32_t u : positions(32)) live.Kill(u, u + 1);
  }

  if (kept) kept->ResetFromGone(live.DeletedBits(), n);
  // Keep the live bytes.
  char* const b = text.data();
  size_t w = 0;
  for (size_t p = live.Next(0); p < n;) {
    const size_t q = live.NextDead(p);
    if (carried)
      std::copy(carried->begin() + static_cast<std::ptrdiff_t>(p), carried->begin() + static_cast<std::ptrdiff_t>(q),
                carried->begin() + static_cast<std::ptrdiff_t>(w));
    if (w != p) std::copy(b + p, b + q, b + w);
    w += q - p;
    p = live.Next(q);
  }
  text.resize(w);
  if (carried) carried->resize(w);
}

}  // namespace

void RemoveCapitalisedWords(std::string& text) { RemoveCapitalised(text, nullptr, nullptr); }

void RemoveCapitalisedWords(std::string& text, std::vector<std::uint32_t>& carried) {
  RemoveCapitalised(text, &carried, nullptr);
}

bool RemoveCapitalisedWords(std::string& text, KeptBytes& kept) {
  RemoveCapitalised(text, nullptr, &kept);
  return true;
}

}  // namespace orna
