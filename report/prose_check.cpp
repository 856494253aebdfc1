/*
 * Judges from byte counts whether a text passes for Russian prose. CountLetters sorts each
 * Windows-1251 byte into one of five kinds and returns totals, using a table from ByteKinds and,
 * where SSE2 is available, a vector loop that must agree with that table. ProseWarnings takes
 * these totals with the run's outcome, compares rounded percentages and the average word length
 * with the limits, and words the warnings. The messages are composed in UTF-8 and converted to
 * Windows-1251 last.
 */
#include "report/prose_check.h"

#include <array>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/run/fixed4.h"
#include "platform/cp1251.h"

namespace orna::report {
namespace {

// The values index the seen array in CountLetters, so a new kind needs a larger array there.
enum ByteKind : unsigned char { kSpace, kOther, kLatin, kCyrillicSmall, kCyrillicCapital };

std::array<unsigned char, 256> ByteKinds() {
  std::array<unsigned char, 256> kinds{};
  for (int b = 0; b < 256; ++b) {
    const char32_t cp = cp1251::ToUnicode(static_cast<unsigned char>(b));
    unsigned char kind = kOther;
    // The no-break space (0xA0) counts as a space here, so it stays out of the visible total.
    if (b == ' ' || b == '\t' || b == '\r' || b == '\n' || cp == 0xA0)
      kind = kSpace;
    else if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z'))
      kind = kLatin;
    else if (cp >= 0x0400 && cp <= 0x04FF) {
      // A capital is a letter that LowerByte changes, which also covers capitals lying outside
      // 0xC0 to 0xDF, such as Ё.
      const bool capital = cp1251::LowerByte(static_cast<unsigned char>(b)) != b;
      kind = capital ? kCyrillicCapital : kCyrillicSmall;
    }
    kinds[static_cast<size_t>(b)] = kind;
  }
  return kinds;
}

// Rounds half up, so a limit is compared with the figure the warning prints: 99 of 200 is 49.5 %,
// gives (9900 + 100) / 200 = 50 and passes a minimum of 50. An empty whole gives 0 instead of
// dividing by zero.
std::uint64_t Percent(std::uint64_t part, std::uint64_t whole) {
  return whole == 0 ? 0 : (part * 100 + whole / 2) / whole;
}

std::string Number(std::uint64_t n) { return std::to_string(n); }

}  // namespace

LetterCounts CountLetters(std::string_view text) {
  static const std::array<unsigned char, 256> kinds = ByteKinds();
  std::array<std::uint64_t, 5> seen{};
  const char* const b = text.data();
  const size_t n = text.size();
  size_t i = 0;
#if defined(__SSE2__)
  // Most bytes are Cyrillic letters (0xC0 to 0xDF capitals, 0xE0 on small
  // ones) and spaces: those are counted sixteen at a time in byte counters,
  // summed before they can overflow; the other bytes one by one.
  const __m128i high = _mm_set1_epi8(static_cast<char>(0xC0)), small = _mm_set1_epi8(static_cast<char>(0xE0));
  const __m128i space = _mm_set1_epi8(' '), zero = _mm_setzero_si128();
  const auto sum = [&](__m128i counters) {
    // Adds the sixteen byte counters in two groups of eight, each at most 8 × 255 = 2040, so
    // reading the low 16 bits of each half loses nothing.
    const __m128i sums = _mm_sad_epu8(counters, zero);
    return static_cast<std::uint64_t>(_mm_cvtsi128_si32(sums)) + static_cast<std::uint64_t>(_mm_extract_epi16(sums, 4));
  };
  while (i + 16 <= n) {
    __m128i letters = zero, smalls = zero, spaces = zero;
    // A byte counter grows by at most 1 a round, so 255 rounds (4080 bytes) is the most it can
    // hold before wrapping to 0.
    for (int k = 0; k < 255 && i + 16 <= n; ++k, i += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
      const __m128i isLetter = _mm_cmpeq_epi8(_mm_and_si128(v, high), high);
      const __m128i isSmall = _mm_cmpeq_epi8(_mm_and_si128(v, small), small);
      const __m128i isSpace = _mm_cmpeq_epi8(v, space);
      // A match is 0xFF, that is −1, so subtracting the mask adds 1 to the counter.
      letters = _mm_sub_epi8(letters, isLetter);
      smalls = _mm_sub_epi8(smalls, isSmall);
      spaces = _mm_sub_epi8(spaces, isSpace);
      // One bit for each byte that is neither in 0xC0 to 0xFF nor a plain space; these go through
      // the table, among them Latin letters, digits, line breaks and Ё and ё.
      unsigned rest = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(isLetter, isSpace))) & 0xFFFFu;
      while (rest != 0) {
        ++seen[kinds[static_cast<unsigned char>(b[i + static_cast<size_t>(__builtin_ctz(rest))])]];
        // Clears the lowest set bit, so the loop runs once for each leftover byte.
        rest &= rest - 1;
      }
    }
    const std::uint64_t all = sum(letters), smallOnes = sum(smalls);
    seen[kCyrillicSmall] += smallOnes;
    // The small-letter mask is a subset of the letter mask, so the difference is the capitals and
    // cannot go below zero.
    seen[kCyrillicCapital] += all - smallOnes;
    seen[kSpace] += sum(spaces);
  }
#endif
  // Takes the last bytes, fewer than sixteen, or the whole text where there is no SSE2.
  for (; i < n; ++i) ++seen[kinds[static_cast<unsigned char>(b[i])]];
  LetterCounts counts;
  counts.cyrillicCapitals = seen[kCyrillicCapital];
  counts.cyrillic = seen[kCyrillicSmall] + seen[kCyrillicCapital];
  counts.letters = counts.cyrillic + seen[kLatin];
  counts.visible = counts.letters + seen[kOther];
  return counts;
}

std::vector<std::string> ProseWarnings(const LetterCounts& c, const RunOutcome& outcome,
                                       std::string_view forcedEncoding) {
  std::vector<std::string> warnings;
  if (!outcome.passedChecks) return warnings;
  const std::string notProse = "текст не похож на русскую прозу: ";
  // At most one of these three warnings is given, the broadest first. Each later test relies on
  // the one before it having passed, so its percentage has a whole that is not zero.
  if (Percent(c.letters, c.visible) < kMinLetterPercent)
    warnings.push_back(notProse + "буквы составляют лишь " + Number(Percent(c.letters, c.visible)) + " % его знаков");
  else if (Percent(c.cyrillic, c.letters) < kMinCyrillicPercent)
    warnings.push_back(notProse + "лишь " + Number(Percent(c.cyrillic, c.letters)) + " % его букв — кириллица");
  else if (Percent(c.cyrillicCapitals, c.cyrillic) > kMaxCapitalPercent)
    warnings.push_back(notProse + Number(Percent(c.cyrillicCapitals, c.cyrillic)) +
                       " % его русских букв — прописные: так бывает, когда текст прочитан не в той кодировке");
  if (outcome.steps.avgWordLength && *outcome.steps.avgWordLength > kMaxProseAvgWordLength)
    warnings.push_back(
        notProse + "средняя длина слова " + cp1251::ToUtf8(Fixed4ToText(*outcome.steps.avgWordLength, ",")) +
        ", а у русских текстов она не больше " + cp1251::ToUtf8(Fixed4ToText(kMaxProseAvgWordLength, ",")));
  for (std::string& w : warnings) {
    // Sentence case; the first byte is the Cyrillic т.
    w = "Т" + w.substr(std::string("т").size());
    if (!forcedEncoding.empty())
      w += "; кодировка " + std::string(forcedEncoding) + " выбрана вручную — возможно, она не та";
    w = cp1251::W(w + ".");
  }
  return warnings;
}

std::string ProseMark() { return cp1251::W("не похож на русскую прозу"); }

}  // namespace orna::report
