#include "engine/passes/normalisation.h"

#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orna {

namespace {

// What one byte of the input does. The steps are defined one after another
// over the whole text (delete every "¬", then every tab, then the hyphenated
// line ends, then the three replacements), but none of the later steps can
// make a byte an earlier one deletes, so one pass does them all: "¬" and tabs
// go as they come, a CR looks back at the end of the result for a hyphen,
// and the replacements are a table lookup.
enum class Action : unsigned char { Keep, Drop, CarriageReturn };

struct Table {
  std::array<Action, 256> action{};
  std::array<char, 256> to{};
  bool replaces = false;  // whether to[] changes any byte
};

constexpr Table MakeTable(bool replace) {
  Table t;
  for (int c = 0; c < 256; ++c) t.to[static_cast<size_t>(c)] = static_cast<char>(c);
  t.action[0xAC] = Action::Drop;
  t.action['\t'] = Action::Drop;
  t.action['\r'] = Action::CarriageReturn;
  if (replace) {
    t.to[0xB8] = '\xE5';  // ё to е
    t.to[0xA8] = '\xC5';  // Ё to Е
    t.to[0x85] = '.';     // … to .
    t.replaces = true;
  }
  return t;
}

constexpr Table kClean = MakeTable(false);
constexpr Table kNormalise = MakeTable(true);

// The offset of the first byte from `from` on that the table does anything
// with, or n. Most of a text is ordinary letters and spaces, skipped sixteen
// at a time.
size_t NextSpecial(const char* b, size_t from, size_t n, const Table& t) {
  size_t i = from;
#if defined(__SSE2__)
  const __m128i notSign = _mm_set1_epi8(static_cast<char>(0xAC));
  const __m128i tab = _mm_set1_epi8('\t');
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i yo = _mm_set1_epi8(static_cast<char>(0xB8));
  const __m128i capitalYo = _mm_set1_epi8(static_cast<char>(0xA8));
  const __m128i ellipsis = _mm_set1_epi8(static_cast<char>(0x85));
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
    __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, notSign), _mm_cmpeq_epi8(v, tab)), _mm_cmpeq_epi8(v, cr));
    if (t.replaces)
      hit = _mm_or_si128(hit, _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, yo), _mm_cmpeq_epi8(v, capitalYo)),
                                           _mm_cmpeq_epi8(v, ellipsis)));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
    if (mask != 0) return i + static_cast<size_t>(__builtin_ctz(mask));
  }
#endif
  for (; i < n; ++i) {
    const auto c = static_cast<unsigned char>(b[i]);
    if (t.action[c] != Action::Keep || t.to[c] != b[i]) return i;
  }
  return n;
}

// The text rewritten over itself; it never grows. kept, when given, learns
// which bytes of the text stayed.
void Rewrite(std::string& text, const Table& t, KeptBytes* kept) {
  char* const b = text.data();
  const size_t n = text.size();
  size_t w = 0, r = 0;
  bool skipNext = false;  // a hyphenated line end takes the next byte that stays
  if (kept) kept->Reset(n);
  while (r < n) {
    if (!skipNext) {
      const size_t j = NextSpecial(b, r, n, t);
      if (w != r) std::memmove(b + w, b + r, j - r);
      w += j - r;
      r = j;
      if (r == n) break;
    }
    const char c = b[r++];
    const Action a = t.action[static_cast<unsigned char>(c)];
    if (a == Action::Drop || skipNext) {
      if (kept) kept->Drop(r - 1);
      if (a != Action::Drop) skipNext = false;
      continue;
    }
    if (a == Action::CarriageReturn && w > 0 && b[w - 1] == '-') {
      --w;  // the hyphen goes, and the CR, and the byte after it
      if (kept) {
        kept->Drop(kept->LastKeptBefore(r - 1));  // the hyphen: the last byte kept so far
        kept->Drop(r - 1);
      }
      skipNext = true;
      continue;
    }
    b[w++] = t.to[static_cast<unsigned char>(c)];
  }
  text.resize(w);
}

}  // namespace

void CleanText(std::string& text) { Rewrite(text, kClean, nullptr); }

void NormaliseText(std::string& text, KeptBytes* kept) { Rewrite(text, kNormalise, kept); }

}  // namespace orna
