// Whether a text looks like Russian prose at all. The analysis judges any
// bytes it is given; a text in another language, random bytes or a text read
// in the wrong encoding still get a verdict. These warnings stand beside the
// run (in the window, on standard error, in the JSON report) and change
// nothing in it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/run/analysis.h"

namespace orna::report {

// What the letters of a text are, counted over its Windows-1251 bytes.
struct LetterCounts {
  std::uint64_t visible = 0;   // every byte but spaces, tabs and line breaks
  std::uint64_t letters = 0;   // Latin and Cyrillic letters
  std::uint64_t cyrillic = 0;  // the Cyrillic ones (а–я, ё and the other letters of the code page)
  std::uint64_t cyrillicCapitals = 0;
};
LetterCounts CountLetters(std::string_view cp1251Text);

// The limits, with room to spare over the labelled corpus (Cyrillic at least
// 87 % of the letters, letters at least 71 % of the visible characters,
// capitals at most 11 % of the Cyrillic letters, words of 4.5 to 8.4 letters
// on average).
inline constexpr int kMinCyrillicPercent = 50;
inline constexpr int kMinLetterPercent = 50;
inline constexpr int kMaxCapitalPercent = 50;
inline constexpr Fixed4 kMaxProseAvgWordLength = 120000;  // 12.0

// The warnings for a run over the text, in Windows-1251, each one sentence
// ending in a full stop; empty when the text looks like Russian prose or the
// run stopped at its input checks (a text it did not analyse needs none).
// forcedEncoding: the encoding the user chose by hand to read the file in,
// empty when the bytes chose it; a warning then names it.
std::vector<std::string> ProseWarnings(const LetterCounts& counts, const RunOutcome& outcome,
                                       std::string_view forcedEncoding = {});

// The table's short mark for a row with warnings.
std::string ProseMark();

}  // namespace orna::report
