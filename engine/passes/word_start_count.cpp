// The word count of stage 2: the three SearchWord calls in one pass.
#include <cstdint>
#include <string_view>

#include "engine/passes/list_passes.h"
#include "engine/passes/primitives.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orna {

namespace {

// One SearchWord call with a one-byte separator, fed the bytes of its text one
// by one: each separator is judged by the byte after it, and the bytes that
// are not separators go on to the next call.
struct WordStage {
  char separator;
  std::int64_t words = 0;
  bool judging = false;  // the byte before was a separator
  int first = -1;        // the first byte left once every separator is gone

  // Returns whether c goes on.
  bool Feed(char c) {
    if (judging) words += c != separator && !StartsNoWord(static_cast<unsigned char>(c));
    judging = c == separator;
    if (judging) return false;
    if (first < 0) first = static_cast<unsigned char>(c);
    return true;
  }
  // The end of the text (a separator there meets byte 0) and the last,
  // empty-handed iteration with the first byte left, less the one taken back.
  std::int64_t Finish() {
    if (judging) ++words;  // byte 0 is never a separator here and may start a word
    const auto e = static_cast<unsigned char>(first < 0 ? 0 : first);
    return words + (StartsNoWord(e) ? 0 : 1) - 1;
  }
};

}  // namespace

// The word count counts bits sixteen at a time: with the processor's popcnt
// where it has one, chosen when the program starts, and libgcc's routine on
// the x86-64 processors without it. ThreadSanitizer's builds take the plain
// one: the clones' resolver runs while the program is being linked, before
// the sanitizer's runtime is up, and its instrumented entry crashes there.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__EMSCRIPTEN__) && !defined(__SANITIZE_THREAD__)
__attribute__((target_clones("popcnt", "default")))
#endif
std::int32_t
CountWordStarts(std::string_view text) {
  // The CR LF call deletes every CR LF, and the pairs a deletion brings
  // together: what it leaves is the text with matched CR LF pairs taken out
  // as brackets are, and each pair taken out counts (the byte examined is the
  // LF). Of what is left only a run of CRs at its end can still lose a CR to
  // a later LF; it waits, and the rest goes on to the LF call, whose leftover
  // goes on to the space call.
  std::int64_t pairs = 0;
  size_t waitingCr = 0;
  int first = -1;  // the first byte the CR LF call leaves
  WordStage lf{'\n'}, space{' '};
  const auto pass = [&](char c) {
    if (first < 0) first = static_cast<unsigned char>(c);
    if (lf.Feed(c)) space.Feed(c);
  };
  const auto feed = [&](char c) {
    if (c == '\r') {
      ++waitingCr;
    } else if (c == '\n' && waitingCr > 0) {
      --waitingCr;
      ++pairs;
    } else {
      for (; waitingCr > 0; --waitingCr) pass('\r');
      pass(c);
    }
  };
  const char* const b = text.data();
  const size_t n = text.size();
  size_t i = 0;
#if defined(__SSE2__)
  // Between line breaks, with no CR waiting and the LF call not judging a
  // byte, every byte goes through the CR LF and LF calls unchanged and the
  // space call counts each space followed by a byte that starts a word:
  // sixteen bytes at a time, the line breaks and the first bytes of each
  // call one by one as above.
  const __m128i spaceByte = _mm_set1_epi8(' '), cr = _mm_set1_epi8('\r'), lfByte = _mm_set1_epi8('\n');
  const __m128i zero = _mm_set1_epi8('0'), nine = _mm_set1_epi8(9), hyphen = _mm_set1_epi8('-');
  const __m128i enDash = _mm_set1_epi8(static_cast<char>(0x96)), emDash = _mm_set1_epi8(static_cast<char>(0x97));
  const __m128i softHyphen = _mm_set1_epi8(static_cast<char>(0xAD));
  while (i + 16 <= n) {
    if (waitingCr != 0 || lf.judging || first < 0 || lf.first < 0 || space.first < 0) {
      feed(b[i++]);
      continue;
    }
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
    const unsigned breaks =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lfByte))));
    const __m128i digit = _mm_sub_epi8(v, zero);
    const __m128i noWord =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(digit, nine), digit), _mm_cmpeq_epi8(v, hyphen)),
                     _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, enDash), _mm_cmpeq_epi8(v, emDash)),
                                  _mm_cmpeq_epi8(v, softHyphen)));
    const __m128i isSpace = _mm_cmpeq_epi8(v, spaceByte);
    const unsigned spaces = static_cast<unsigned>(_mm_movemask_epi8(isSpace));
    const unsigned starts = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(noWord, isSpace))) & 0xFFFFu;
    // The bytes before the first line break, or all sixteen.
    const size_t plain = breaks == 0 ? 16 : static_cast<size_t>(__builtin_ctz(breaks));
    const unsigned keep = plain == 16 ? 0xFFFFu : (1u << plain) - 1;
    const unsigned judged = ((spaces << 1) | (space.judging ? 1u : 0u)) & keep;
    space.words += __builtin_popcount(judged & starts);
    if (plain > 0) space.judging = (spaces >> (plain - 1)) & 1;
    i += plain;
    if (plain < 16) feed(b[i++]);
  }
#endif
  for (; i < n; ++i) feed(b[i]);
  for (; waitingCr > 0; --waitingCr) pass('\r');
  const auto e = static_cast<unsigned char>(first < 0 ? 0 : first);
  const std::int64_t crLf = pairs + (StartsNoWord(e) ? 0 : 1) - 1;
  return static_cast<std::int32_t>(crLf + lf.Finish() + space.Finish());
}

}  // namespace orna
